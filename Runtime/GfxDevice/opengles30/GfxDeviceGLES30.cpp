// The OpenGL ES 3 device.
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GLESUtils.h"
#include "Runtime/GfxDevice/opengles30/DataBuffersGLES30.h"
#include "Runtime/GfxDevice/opengles30/RenderTextureGLES30.h"
#include "Runtime/GfxDevice/opengles30/TexturesGLES30.h"
#include "Runtime/GfxDevice/opengles30/TransformFeedbackSkinnedMesh.h"
#include "Runtime/GfxDevice/opengles30/UtilsGLES30.h"
#include "Runtime/GfxDevice/opengles30/VBOGLES30.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// 512 quads of the pattern (4q+1, 4q+2, 4q), (4q+2, 4q+3, 4q).
const int kImmediateQuads = 512;
const int kImmediateClientLimit = 2048;

GfxDeviceGLES30& RealDevice()
{
    return static_cast<GfxDeviceGLES30&>(GetRealGfxDevice());
}

RenderSurfaceGLES30* Surface(RenderSurfaceHandle handle)
{
    return static_cast<RenderSurfaceGLES30*>(handle.object);
}

bool IsScreenshotFormat(GLenum format)
{
    switch (format)
    {
    case GL_RGB8:
    case GL_RGBA4:
    case GL_RGB5_A1:
    case GL_RGBA8:
    case GL_RGB10_A2:
    case GL_R8:
    case GL_RG8:
    case GL_SRGB8:
    case GL_SRGB8_ALPHA8:
    case GL_RGB565: return true;
    default: return false;
    }
}

// Whether the framebuffer GL reads from when the device has no current
// object is multisampled.
bool IsBoundFramebufferMultisampled()
{
    GLint sampleBuffers = 0, samples = 0;
    gGL.glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    gGL.glGetIntegerv(GL_SAMPLES, &samples);
    return sampleBuffers > 0 || samples > 1;
}

// The colour buffer to read from the framebuffer bound for reading: the
// back buffer of GL's framebuffer 0, else the first attachment.
void SetDefaultReadBuffer()
{
    GLint bound = 0;
    gGL.glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &bound);
    gGL.glReadBuffer(bound == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
}

// The read buffer of colour attachment index of an object (the back
// buffer when the object stands for GL's framebuffer 0).
GLenum ReadBufferOf(const FramebufferObjectGLES30* object, int index)
{
    return object->name == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0 + index;
}

int ClampSamples(int samples)
{
    return std::clamp(samples, 1, std::max(1, gGraphicsCaps.gles.maxSamples));
}

RenderSurfaceGLES30* MakeRenderBuffer(GLenum format, int width, int height, int samples, TextureDimension dimension)
{
    if (dimension == kTexDim2D)
        return new RenderBufferGLES30(format, width, height, ClampSamples(samples), 0);
    if (dimension == kTexDimCUBE)
        return new RenderBufferCubeGLES30(format, width, height, ClampSamples(samples));
    return nullptr;
}

RenderSurfaceGLES30* MakeRenderTexture(TextureID texture, GLenum format, int width, int height,
                                       TextureDimension dimension)
{
    if (dimension == kTexDim2D)
        return new RenderTexture2DGLES30(texture, format, width, height, false);
    if (dimension == kTexDimCUBE)
        return new RenderTextureCubeGLES30(texture, format, width, height);
    return nullptr;
}
} // namespace

DeviceStateGLES30::~DeviceStateGLES30() = default;

GfxDevice* CreateGLES30GfxDevice()
{
    if (!ContextGLES::Create(2))
        return nullptr;
    gGraphicsCaps.InitGLES30();
    return new GfxDeviceGLES30();
}

GfxDeviceGLES30::GfxDeviceGLES30() : GfxDeviceGLES(m_State30, true, 32)
{
    printf_console("Creating OpenGL ES 3.0 graphics device\n");
    // Another device may have used the context before.
    InvalidateVertexInputCacheGLES30();
    InitializeCommon();
    m_Renderer = kGfxRendererOpenGLES30;
    m_State30.currentBlendState = nullptr;
    m_State30.currentStencilState = nullptr;
    m_State30.currentRasterState = nullptr;
    SetBackBufferColorSurface(CreateBackBufferColorSurfaceGLES3());
    SetBackBufferDepthSurface(CreateBackBufferDepthSurfaceGLES3());
}

GfxDeviceGLES30::~GfxDeviceGLES30()
{
    TransformFeedbackSkinningInfo::CleanupTransformFeedbackShaders();
    ClearFixedFunctionPrograms();
    m_State30.constantBuffers.Clear();
    m_State30.dynamicVBO.reset();
    if (m_State30.immediateQuadIndexBuffer != nullptr)
        m_State30.immediateQuadIndexBuffer->Release();
    m_State30.immediateQuadIndexBuffer = nullptr;
    m_State30.fboManager.reset();
    m_State30.currentFBO = m_State30.defaultFBO = nullptr;
    DestroyBufferManagerGLES30();
    ShutdownBackBufferGLES3();
    SetBackBufferColorSurface(nullptr);
    SetBackBufferDepthSurface(nullptr);
    ShutdownGLES30();
}

FramebufferObjectManagerGLES30& GfxDeviceGLES30::GetFBOManager()
{
    if (!m_State30.fboManager)
        m_State30.fboManager.reset(new FramebufferObjectManagerGLES30());
    return *m_State30.fboManager;
}

void GfxDeviceGLES30::InvalidateDeviceState()
{
    if (m_State30.immediateQuadIndexBuffer != nullptr)
        m_State30.immediateQuadIndexBuffer->Release();
    m_State30.immediateQuadIndexBuffer = nullptr;
    m_State30.currentFBO = nullptr;
    InvalidateVertexInputCacheGLES30();
}

const GLenum* GfxDeviceGLES30::CompareFunctionTable() const
{
    return kCompareFunctionGLES30;
}

GLenum GfxDeviceGLES30::TextureTarget(TextureDimension dimension) const
{
    return GetTextureTargetGLES30(dimension);
}

bool HasColorAttachmentGLES30(const FramebufferObjectGLES30* object)
{
    if (object == nullptr)
        return false;
    for (int i = 0; i < object->attachments.colorCount && i < 4; ++i)
    {
        const RenderSurfaceGLES30* surface = object->attachments.color[i];
        if (surface != nullptr && surface->type != RenderSurfaceGLES30::kPlaceholder)
            return true;
    }
    return false;
}

bool GfxDeviceGLES30::ActiveTargetHasColorForClear() const
{
    return m_State30.currentFBO == nullptr || HasColorAttachmentGLES30(m_State30.currentFBO);
}

int GfxDeviceGLES30::AdjustColorWriteMask(int mask, bool) const
{
    if (m_State30.currentFBO != nullptr && !HasColorAttachmentGLES30(m_State30.currentFBO))
        return 0;
    return mask;
}

void GfxDeviceGLES30::ApplyViewport()
{
    gGL.glViewport(m_State30.viewport[0], m_State30.viewport[1], m_State30.viewport[2], m_State30.viewport[3]);
}

void GfxDeviceGLES30::ApplyScissor()
{
    gGL.glScissor(m_State30.scissorRect[0], m_State30.scissorRect[1], m_State30.scissorRect[2],
                  m_State30.scissorRect[3]);
}

void GfxDeviceGLES30::OnTextureDeleted()
{
    if (!gGraphicsCaps.gles.isMaliEmulator)
        return;
    GLuint dropped = 0;
    gGL.glGenTextures(1, &dropped);
}

// --- textures ---

void GfxDeviceGLES30::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dimension, float bias)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
        return;
    const GLuint name = static_cast<GLuint>(TextureIdMap::QueryNativeTexture(texture));
    if (dimension == kTexDim1D || name == 0)
        return;
    // Uploads, settings and grabs bind on a unit and then work on the
    // active one, so the unit becomes active even when it already holds the
    // texture.
    ActivateTextureUnit(unit);
    if (unit < m_State30.textureCount && m_State30.textures[unit].texID == static_cast<int>(name))
        return;
    gGL.glBindTexture(GetTextureTargetGLES30(dimension), name);
    RecordBoundTexture(unit, static_cast<int>(name), dimension);
    if (bias != INFINITY)
        m_State30.textures[unit].mipBias = bias;
}

void GfxDeviceGLES30::SetConstantBufferInfo(int id, int size)
{
    m_State30.constantBuffers.SetCBInfo(id, size);
}

void GfxDeviceGLES30::UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* data, int, int width,
                                      int height, TextureFormat format, int mipCount, uint32_t uploadFlags,
                                      int skipMipLevels, TextureUsageMode, TextureColorSpace colorSpace)
{
    FlushDeferredDraws();
    UploadTexture2DGLES3(texture, dimension, data, width, height, format, mipCount, uploadFlags, skipMipLevels,
                         colorSpace);
}

void GfxDeviceGLES30::UploadTextureSubData2D(TextureID texture, uint8_t* data, int, int mipLevel, int x, int y,
                                             int width, int height, TextureFormat format, TextureColorSpace colorSpace)
{
    FlushDeferredDraws();
    UploadTextureSubData2DGLES3(texture, data, mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceGLES30::UploadTextureCube(TextureID texture, uint8_t* data, int, int faceDataSize, int size,
                                        TextureFormat format, int mipCount, uint32_t uploadFlags,
                                        TextureColorSpace colorSpace)
{
    FlushDeferredDraws();
    UploadTextureCubeGLES3(texture, data, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
}

void GfxDeviceGLES30::UploadTexture3D(TextureID texture, uint8_t* data, int dataSize, int width, int height, int depth,
                                      TextureFormat format, int mipCount, uint32_t uploadFlags)
{
    FlushDeferredDraws();
    UploadTexture3DGLES3(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
}

// --- render surfaces ---

RenderSurfaceHandle GfxDeviceGLES30::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                              int, TextureDimension dimension,
                                                              RenderTextureFormat format, uint32_t createFlags)
{
    RenderSurfaceGLES30* surface;
    if (createFlags & kSurfaceCreateNeverUsed)
        surface = new DummyRenderSurfaceGLES30(width, height);
    else
    {
        const GLenum glFormat = (createFlags & kSurfaceCreateSRGB) ? GL_SRGB8_ALPHA8 : GetColorFormatGLES30(format);
        if (texture != 0 && samples < 2)
            surface = MakeRenderTexture(texture, glFormat, width, height, dimension);
        else
            surface = MakeRenderBuffer(glFormat, width, height, samples, dimension);
    }
    if (surface != nullptr)
    {
        surface->colorSurface = true;
        if (surface->textureID == 0)
            surface->textureID = texture;
    }
    return RenderSurfaceHandle(surface);
}

RenderSurfaceHandle GfxDeviceGLES30::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                              TextureDimension dimension,
                                                              DepthBufferFormat depthFormat, uint32_t createFlags)
{
    if (depthFormat == kDepthFormatNone || (createFlags & kSurfaceCreateNeverUsed))
        return RenderSurfaceHandle(new DummyRenderSurfaceGLES30(width, height));
    const bool shadowMap = (createFlags & kSurfaceCreateShadowmap) != 0;
    const GLenum glFormat = shadowMap ? GetDepthOnlyFormatGLES30(depthFormat) : GetDepthStencilFormatGLES30(depthFormat);
    RenderSurfaceGLES30* surface;
    if (texture == 0 || samples >= 2)
        surface = MakeRenderBuffer(glFormat, width, height, samples, dimension);
    else
    {
        surface = MakeRenderTexture(texture, glFormat, width, height, dimension);
        if (surface != nullptr && shadowMap)
        {
            // The texture is still bound on unit 0 after its creation.
            const GLenum target = GetTextureTargetGLES30(dimension);
            gGL.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            gGL.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
    }
    if (surface != nullptr && surface->textureID == 0)
        surface->textureID = texture;
    return RenderSurfaceHandle(surface);
}

void GfxDeviceGLES30::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES30* surface = Surface(handle);
    if (surface == nullptr)
        return;
    if (surface->backBuffer)
    {
        handle.Reset();
        return;
    }
    DetachSurface(surface);
    delete surface;
    handle.Reset();
}

void GfxDeviceGLES30::DetachSurface(RenderSurfaceGLES30* surface)
{
    if (m_State30.currentFBO != nullptr && IsInFramebufferAttachmentsGLES30(m_State30.currentFBO->attachments, surface))
    {
        BindDefaultFramebufferGLES30();
        m_State30.currentFBO = m_State30.defaultFBO;
    }
    if (m_State30.fboManager)
        m_State30.fboManager->InvalidateSurface(surface);
    // The default framebuffer object itself may have gone with the surface.
    if (m_State30.defaultFBO != nullptr && GetDefaultFramebufferObjectGLES30() == nullptr)
    {
        if (m_State30.currentFBO == m_State30.defaultFBO)
            m_State30.currentFBO = nullptr;
        m_State30.defaultFBO = nullptr;
    }
}

void GfxDeviceGLES30::BindDefaultFBOIfNotCurrent()
{
    if (m_State30.currentFBO != nullptr && m_State30.currentFBO == m_State30.defaultFBO)
        return;
    if (m_State30.defaultFBO != nullptr)
        BindFramebufferObjectGLES30(m_State30.defaultFBO);
    else
        BindDefaultFramebufferGLES30();
    m_State30.currentFBO = m_State30.defaultFBO;
}

void GfxDeviceGLES30::RebindCurrentFBO()
{
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, m_State30.currentFBO != nullptr ? m_State30.currentFBO->name : 0);
}

void GfxDeviceGLES30::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                                       int, CubemapFace face)
{
    FlushDeferredDraws();
    FramebufferObjectGLES30* const previous = m_State30.currentFBO;
    if (colorHandles[0].object == m_BackBufferColorSurface && depthHandle.object == m_BackBufferDepthSurface)
    {
        if (m_State30.currentFBO != m_State30.defaultFBO || m_State30.currentFBO == nullptr)
        {
            if (m_State30.defaultFBO != nullptr)
                BindFramebufferObjectGLES30(m_State30.defaultFBO);
            else
                BindDefaultFramebufferGLES30();
            m_State30.currentFBO = m_State30.defaultFBO;
        }
    }
    else
    {
        FramebufferAttachmentsGLES30 attachments;
        attachments.colorCount = std::clamp(count, 0, 4);
        for (int i = 0; i < attachments.colorCount; ++i)
            attachments.color[i] = Surface(colorHandles[i]);
        attachments.depth = Surface(depthHandle);
        attachments.face = static_cast<int>(face);
        FramebufferObjectGLES30* object = GetFBOManager().GetFramebufferObject(attachments, ~0u);
        if (object != m_State30.currentFBO)
        {
            BindFramebufferObjectGLES30(object);
            m_State30.currentFBO = object;
        }
    }
    if (m_State30.currentFBO != previous)
        RealDevice().GetFrameStats().AddRenderTargetChange();
}

void GfxDeviceGLES30::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    RenderSurfaceGLES30* from = Surface(source);
    RenderSurfaceGLES30* to = Surface(destination);
    if (from == nullptr || to == nullptr)
        return;
    FramebufferAttachmentsGLES30 sourceKey, destinationKey;
    sourceKey.colorCount = destinationKey.colorCount = 1;
    sourceKey.color[0] = from;
    destinationKey.color[0] = to;
    FramebufferObjectManagerGLES30& manager = GetFBOManager();
    FramebufferObjectGLES30* read = manager.GetFramebufferObject(sourceKey, ~0u);
    FramebufferObjectGLES30* draw = manager.GetFramebufferObject(destinationKey, ~0u);
    gGL.glBindFramebuffer(GL_READ_FRAMEBUFFER, read->name);
    gGL.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, draw->name);
    gGL.glBlitFramebuffer(0, 0, to->width, to->height, 0, 0, to->width, to->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    RebindCurrentFBO();
}

void GfxDeviceGLES30::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    RenderSurfaceGLES30* depthSurface = Surface(depth);
    if (depthSurface == nullptr)
        return;
    FramebufferAttachmentsGLES30 key;
    key.colorCount = 1;
    key.color[0] = Surface(color);
    key.depth = depthSurface;
    FramebufferObjectGLES30* target = GetFBOManager().GetFramebufferObject(key, ~0u);
    gGL.glBindFramebuffer(GL_FRAMEBUFFER, target->name);
    gGL.glReadBuffer(GL_NONE);
    gGL.glBindFramebuffer(GL_READ_FRAMEBUFFER, m_State30.currentFBO != nullptr ? m_State30.currentFBO->name : 0);
    gGL.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->name);
    const int w = depthSurface->width, h = depthSurface->height;
    gGL.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    RebindCurrentFBO();
}

void GfxDeviceGLES30::DiscardContents(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES30* surface = Surface(handle);
    if (surface == nullptr)
        return;
    if (m_State30.currentFBO != nullptr)
    {
        const FramebufferAttachmentsGLES30& attachments = m_State30.currentFBO->attachments;
        GLenum list[5];
        GLsizei count = 0;
        for (int i = 0; i < attachments.colorCount && i < 4; ++i)
            if (attachments.color[i] == surface)
                list[count++] = GL_COLOR_ATTACHMENT0 + i;
        if (attachments.depth == surface)
            list[count++] = GL_DEPTH_STENCIL_ATTACHMENT;
        if (count > 0)
        {
            gGL.glInvalidateFramebuffer(GL_FRAMEBUFFER, count, list);
            return;
        }
    }
    surface->pendingFlags |= RenderSurfaceGLES30::kPendingDiscard;
}

RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderColorSurface(int index)
{
    if (m_State30.currentFBO == nullptr || index < 0 || index >= 4)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(m_State30.currentFBO->GetColorAttachment(index));
}

RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderDepthSurface()
{
    if (m_State30.currentFBO == nullptr)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(m_State30.currentFBO->GetDepthStencilAttachment());
}

// --- vertex buffers and skinning ---

VBO* GfxDeviceGLES30::CreateVBO()
{
    VBO* vbo = new GLES3VBO();
    OnCreateVBO(vbo);
    return vbo;
}

DynamicVBO& GfxDeviceGLES30::GetDynamicVBO()
{
    if (!m_State30.dynamicVBO)
        m_State30.dynamicVBO.reset(new DynamicGLES3VBO());
    return *m_State30.dynamicVBO;
}

GPUSkinningInfo* GfxDeviceGLES30::CreateGPUSkinningInfo()
{
    if (!gGraphicsCaps.gles.hasTransformFeedbackSkinning)
        return nullptr;
    TransformFeedbackSkinningInfo* info = new TransformFeedbackSkinningInfo();
    info->SetBonesPerVertex(4);
    return info;
}

void GfxDeviceGLES30::DeleteGPUSkinningInfo(GPUSkinningInfo* info)
{
    delete info;
}

void GfxDeviceGLES30::SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame)
{
    if (info != nullptr)
        info->SkinMesh(lastThisFrame);
}

void GfxDeviceGLES30::UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices,
                                           const BoneInfluence* influences, bool dirty)
{
    if (info != nullptr)
        info->UpdateSourceData(vertices, influences, dirty);
}

void GfxDeviceGLES30::UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses)
{
    if (info != nullptr)
        info->UpdateSourceBones(boneCount, poses);
}

// --- frames ---

void GfxDeviceGLES30::BeginFrame()
{
    m_InsideFrame = true;
    if (!gGraphicsCaps.clearOnFrameStart)
        return;
    BindDefaultFBOIfNotCurrent();
    if (m_State30.scissor == 1)
        gGL.glDisable(GL_SCISSOR_TEST);
    gGL.glViewport(0, 0, 4096, 4096);
    gGL.glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gGL.glClearStencil(0);
    gGL.glClearDepthf(1.0f);
    gGL.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    ApplyViewport();
    if (m_State30.scissor == 1)
        gGL.glEnable(GL_SCISSOR_TEST);
}

void GfxDeviceGLES30::EndFrame()
{
    if (m_State30.currentFBO == nullptr)
    {
        const GLenum depth = GL_DEPTH_ATTACHMENT;
        gGL.glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &depth);
    }
    GetBufferManagerGLES30().AdvanceFrame();
    m_InsideFrame = false;
}

void GfxDeviceGLES30::AcquireThreadOwnership()
{
    AcquireGLES30Context();
}

void GfxDeviceGLES30::ReleaseThreadOwnership()
{
    ReleaseGLES30Context();
}

void GfxDeviceGLES30::ReloadResources()
{
    // Buffers the device itself holds go back to the pool first, so that
    // the pool's invalidation forgets their names too.
    if (m_State30.immediateQuadIndexBuffer != nullptr)
        m_State30.immediateQuadIndexBuffer->Release();
    m_State30.immediateQuadIndexBuffer = nullptr;
    if (m_State30.dynamicVBO)
        m_State30.dynamicVBO->Recreate();
    GetBufferManagerGLES30().InvalidateAll();
    RecreateAllVBOs();
    CommonReloadResources(kReleaseRenderTextures | kReloadShaders | kReloadTextures);
    ForgetFixedFunctionPrograms();
    if (m_State30.fboManager)
        m_State30.fboManager->InvalidateObjects();
    m_State30.currentFBO = m_State30.defaultFBO = nullptr;
    InvalidateState();
}

// --- immediate mode ---

void GfxDeviceGLES30::ImmediateEnd()
{
    const uint32_t vertexCount = static_cast<uint32_t>(GetImmediateVertexCount());
    if (vertexCount == 0)
        return;
    const int bytes = static_cast<int>(m_ImmediateVertices.size());
    BufferManagerGLES30& pool = GetBufferManagerGLES30();
    DataBufferGLES30* vertexBuffer = nullptr;
    if (bytes >= kImmediateClientLimit)
    {
        vertexBuffer = pool.AcquireBuffer(bytes, DataBufferGLES30::kBufferUsageDynamic);
        vertexBuffer->Upload(0, bytes, m_ImmediateVertices.data());
    }
    if (m_ImmediateMode == kPrimitiveQuads && m_State30.immediateQuadIndexBuffer == nullptr)
    {
        std::vector<uint16_t> indices(kImmediateQuads * 6);
        FillQuadArrayIndices(indices.data(), kImmediateQuads);
        const int size = static_cast<int>(indices.size() * sizeof(uint16_t));
        m_State30.immediateQuadIndexBuffer = pool.AcquireBuffer(size, DataBufferGLES30::kBufferUsageStaticIndex);
        m_State30.immediateQuadIndexBuffer->RecreateWithData(size, indices.data());
    }

    VertexArrayInfoGLES30 info;
    const GLuint buffer = vertexBuffer != nullptr ? vertexBuffer->GetBuffer() : 0;
    const uint8_t* base = vertexBuffer != nullptr ? nullptr : m_ImmediateVertices.data();
    const int stride = static_cast<int>(m_ImmediateStride);
    const int maxAttributes = gGraphicsCaps.gles.maxAttributes;
    const auto add = [&](int attribute, size_t offset, int format, int dimension) {
        if (attribute < maxAttributes)
            // In a buffer the pointer is an offset into it (base is null).
            info.Set(attribute, buffer, reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(base) + offset),
                     format, dimension, stride);
    };
    add(0, offsetof(ImmediateVertexGLES, position), kChannelFormatFloat, 3);
    add(1, offsetof(ImmediateVertexGLES, color), kChannelFormatColor, 4);
    add(2, offsetof(ImmediateVertexGLES, normal), kChannelFormatFloat, 3);
    for (int k = 0; k < 8; ++k)
        add(3 + k, offsetof(ImmediateVertexGLES, texCoords) + 12 * static_cast<size_t>(k), kChannelFormatFloat, 3);

    // Immediate vertices always carry their colour.
    m_State30.vertexColorsFromVBO = true;
    BeforeDrawCall(true);
    SetupDefaultVertexArrayStateGLES30(info);
    if (m_ImmediateMode == kPrimitiveQuads)
    {
        BindBufferGLES30(GL_ELEMENT_ARRAY_BUFFER, m_State30.immediateQuadIndexBuffer->GetBuffer());
        DrawImmediateArrays(vertexCount);
        BindBufferGLES30(GL_ELEMENT_ARRAY_BUFFER, 0);
        m_State30.immediateQuadIndexBuffer->RecordRender();
    }
    else
        DrawImmediateArrays(vertexCount);
    if (vertexBuffer != nullptr)
    {
        vertexBuffer->RecordRender();
        vertexBuffer->Release();
    }
    m_ImmediateVertices.clear();
}

// --- read-back ---

bool GfxDeviceGLES30::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    FlushDeferredDraws();
    FramebufferObjectGLES30* current = m_State30.currentFBO;
    if (current != nullptr)
    {
        const int index = GetFirstValidColorAttachmentNdx(current);
        const RenderSurfaceGLES30* attachment = index >= 0 ? current->GetColorAttachment(index) : nullptr;
        if (attachment == nullptr || !IsScreenshotFormat(attachment->internalFormat))
        {
            ErrorString("Active FBO is not compatible with screenshots");
            return false;
        }
        if (attachment->samples < 2)
        {
            gGL.glReadBuffer(ReadBufferOf(current, index));
            gGL.glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
            return true;
        }
        FramebufferObjectGLES30* resolve = GetResolveFramebufferObjectGLES30(
            &GetFBOManager(), attachment->internalFormat, 0, attachment->width, attachment->height);
        const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
        gGL.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve->name);
        gGL.glDrawBuffers(1, &drawBuffer);
        gGL.glReadBuffer(ReadBufferOf(current, index));
        gGL.glBlitFramebuffer(0, 0, left + width, bottom + height, 0, 0, left + width, bottom + height,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        gGL.glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve->name);
        gGL.glReadBuffer(GL_COLOR_ATTACHMENT0);
        gGL.glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
        BindFramebufferObjectGLES30(current);
        return true;
    }
    if (!IsBoundFramebufferMultisampled())
    {
        gGL.glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
        return true;
    }
    FramebufferObjectGLES30* resolve = GetResolveFramebufferObjectGLES30(
        &GetFBOManager(), GetDefaultFramebufferColorFormatGLES30(), 0, left + width, bottom + height);
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    gGL.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve->name);
    gGL.glDrawBuffers(1, &drawBuffer);
    gGL.glBlitFramebuffer(0, 0, left + width, bottom + height, 0, 0, left + width, bottom + height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
    gGL.glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve->name);
    gGL.glReadBuffer(GL_COLOR_ATTACHMENT0);
    gGL.glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    BindDefaultFramebufferGLES30();
    SetDefaultReadBuffer();
    return true;
}

bool GfxDeviceGLES30::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
    FlushDeferredDraws();
    if (image.GetFormat() == kTexFormatRGBA32 && destX == 0 && image.GetRowBytes() == width * 4)
        return CaptureScreenshot(left, bottom, width, height, image.GetRowPtr(destY));
    std::vector<uint8_t> scratch(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    if (!CaptureScreenshot(left, bottom, width, height, scratch.data()))
        return false;
    ImageReference read(width, height, width * 4, kTexFormatRGBA32, scratch.data());
    image.BlitImage(destX, destY, read);
    return true;
}

bool GfxDeviceGLES30::IsSourceMultisampled() const
{
    const FramebufferObjectGLES30* current = m_State30.currentFBO;
    if (current != nullptr)
    {
        const int index = GetFirstValidColorAttachmentNdx(current);
        return index >= 0 && current->GetColorAttachment(index)->samples > 1;
    }
    return IsBoundFramebufferMultisampled();
}

void GfxDeviceGLES30::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                                            int height)
{
    RenderSurfaceGLES30* destination = Surface(color);
    if (destination == nullptr)
        return;
    if (destination->samples >= 2)
    {
        ErrorString("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported");
        return;
    }
    FramebufferObjectGLES30* current = m_State30.currentFBO;
    const bool multisampled = IsSourceMultisampled();
    if (destination->type == RenderSurfaceGLES30::kTexture2D && current == nullptr && !multisampled)
    {
        RealDevice().SetTexture(kShaderFragment, 0, 0, destination->textureID, kTexDim2D, INFINITY);
        gGL.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
        return;
    }

    FramebufferObjectManagerGLES30& manager = GetFBOManager();
    FramebufferAttachmentsGLES30 key;
    key.colorCount = 1;
    key.color[0] = destination;
    FramebufferObjectGLES30* target = manager.GetFramebufferObject(key, ~0u);

    GLenum sourceFormat;
    int sourceWidth, sourceHeight;
    GLenum readBuffer = GL_COLOR_ATTACHMENT0;
    const int index = GetFirstValidColorAttachmentNdx(current);
    if (current != nullptr && index >= 0)
    {
        const RenderSurfaceGLES30* attachment = current->GetColorAttachment(index);
        sourceFormat = attachment->internalFormat;
        sourceWidth = attachment->width;
        sourceHeight = attachment->height;
        readBuffer = ReadBufferOf(current, index);
    }
    else
    {
        sourceFormat = GetDefaultFramebufferColorFormatGLES30();
        sourceWidth = x + width;
        sourceHeight = y + height;
    }
    const GLenum drawBuffer = GL_COLOR_ATTACHMENT0;
    if (current != nullptr)
        gGL.glReadBuffer(readBuffer);
    else
        SetDefaultReadBuffer();
    if (sourceFormat != destination->internalFormat || x != 0 || y != 0)
    {
        FramebufferObjectGLES30* resolve =
            GetResolveFramebufferObjectGLES30(&manager, sourceFormat, 0, sourceWidth, sourceHeight);
        gGL.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve->name);
        gGL.glDrawBuffers(1, &drawBuffer);
        gGL.glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, sourceWidth, sourceHeight, GL_COLOR_BUFFER_BIT,
                              GL_NEAREST);
        gGL.glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve->name);
        gGL.glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    gGL.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->name);
    gGL.glDrawBuffers(1, &drawBuffer);
    gGL.glBlitFramebuffer(x, y, x + width, y + height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    if (current != nullptr)
    {
        BindFramebufferObjectGLES30(current);
        gGL.glReadBuffer(ReadBufferOf(current, 0));
    }
    else
    {
        BindDefaultFramebufferGLES30();
        SetDefaultReadBuffer();
    }
}

// --- free functions ---

void ActivateTextureUnitGLES3(int unit)
{
    RealDevice().ActivateTextureUnitShadowed(unit);
}

void GLSLUseProgramGLES30(unsigned program)
{
    gles::UseGLSLProgram(RealDevice().GetState(), program);
}

void DetachRenderSurfaceGLES30(RenderSurfaceBase* surface)
{
    GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device != nullptr && device->GetRenderer() == kGfxRendererOpenGLES30 && surface != nullptr)
        static_cast<GfxDeviceGLES30*>(device)->DetachSurface(static_cast<RenderSurfaceGLES30*>(surface));
}

void GfxDeviceGLES30_SetDefaultFBO(FramebufferObjectGLES30* object)
{
    RealDevice().SetDefaultFBO(object);
}

FramebufferObjectManagerGLES30& GetFBOManagerGLES30()
{
    return RealDevice().GetFBOManager();
}

void VBOContainsColorGLES30(bool fromVBO)
{
    RealDevice().SetVertexColorsFromVBO(fromVBO);
}
