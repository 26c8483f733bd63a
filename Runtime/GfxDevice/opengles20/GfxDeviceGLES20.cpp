// The OpenGL ES 2 device.
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GLESUtils.h"
#include "Runtime/GfxDevice/opengles20/RenderTextureGLES20.h"
#include "Runtime/GfxDevice/opengles20/TexturesGLES20.h"
#include "Runtime/GfxDevice/opengles20/VBOGLES20.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Implements the graphics device on OpenGL ES 2, on top of the GLES base class that receives
// m_State20 in its constructor. That state also holds GL objects made on first need, such as the
// quad index buffer, the helper framebuffers and the dynamic VBO, where 0 or null means not made
// yet. Target switches, texture uploads and readbacks flush the deferred draws first, so that
// those draws still meet the targets and textures they were issued for. When the context is lost,
// ReloadResources forgets the old names before anything is created again.
const int kImmediateQuads = 2048;
// The quads of the immediate quad index buffer (the first half of the
// array).
const int kImmediateQuadsInBuffer = 1024;

// Quad q uses vertices 4q..4q+3 as the triangles (4q+1, 4q+2, 4q) and
// (4q+2, 4q+3, 4q).
const uint16_t* ImmediateQuadIndices()
{
    // Built once, on the first call, and kept for the life of the process. The 2048 quads take
    // 12288 indices, or 24576 bytes, and the highest vertex index is 8191, which fits 16 bits.
    static uint16_t* s_Indices = [] {
        uint16_t* indices = static_cast<uint16_t*>(VX_MALLOC(kMemGeometry, kImmediateQuads * 6 * sizeof(uint16_t)));
        FillQuadArrayIndices(indices, kImmediateQuads);
        return indices;
    }();
    return s_Indices;
}
} // namespace

GfxDevice* CreateGLES20GfxDevice()
{
    // The context comes first because GL calls need a current one; if it cannot be made, the
    // caller gets null and no device is built. The caps are filled before the constructor runs.
    if (!ContextGLES::Create(2))
        return nullptr;
    gGraphicsCaps.InitGLES20();
    return new GfxDeviceGLES20();
}

GfxDeviceGLES20::GfxDeviceGLES20() : GfxDeviceGLES(m_State20, false, 8)
{
    printf_console("Creating OpenGLES2.0 graphics device\n");
    // Another device may have used the context before.
    InvalidateVertexInputCacheGLES20();
    InitializeCommon();
    m_Renderer = kGfxRendererOpenGLES20;
    m_State20.currentBlendState = nullptr;
    m_State20.currentStencilState = nullptr;
    m_State20.currentRasterState = nullptr;
    // Zero is the mark by which EnsureHelperFBOs and SetRenderTargets know that a framebuffer must
    // still be generated.
    m_State20.helperFBO[0] = m_State20.helperFBO[1] = 0;
    InitBackBufferGLES2(&m_BackBufferColorSurface, &m_BackBufferDepthSurface);
}

GfxDeviceGLES20::~GfxDeviceGLES20()
{
    // Released by hand because member destruction would come only after the whole body, when the
    // framebuffer mapping is already shut down.
    m_State20.dynamicVBO.reset();
    if (m_State20.immediateQuadIndexBuffer != 0)
    {
        // The memory record is keyed by the buffer's name, so it goes before the deletion, after
        // which GL may hand the same name to another buffer.
        UnregisterBufferMemory(m_State20.immediateQuadIndexBuffer);
        DeleteBuffersGLES20(1, &m_State20.immediateQuadIndexBuffer);
    }
    m_FfpPrograms.Clear();
    for (GLuint framebuffer : m_State20.helperFBO)
        if (framebuffer != 0)
            gGL.glDeleteFramebuffers(1, &framebuffer);
    internal::ShutdownFBMapping();
}

void GfxDeviceGLES20::InvalidateDeviceState()
{
    if (m_State20.immediateQuadIndexBuffer != 0)
    {
        UnregisterBufferMemory(m_State20.immediateQuadIndexBuffer);
        DeleteBuffersGLES20(1, &m_State20.immediateQuadIndexBuffer);
        // Zero makes the next ImmediateEnd that draws quads generate and fill a new buffer.
        m_State20.immediateQuadIndexBuffer = 0;
    }
    InvalidateVertexInputCacheGLES20();
    if (IsGfxDevice())
        internal::PrepareDrawIntoActiveFBO();
}

const GLenum* GfxDeviceGLES20::CompareFunctionTable() const
{
    return kCompareFunctionGLES20;
}

void GfxDeviceGLES20::BeforePluginRender()
{
    internal::PrepareDrawIntoActiveFBO();
}

void GfxDeviceGLES20::PrepareForClear()
{
    EnsureDefaultFBInitedGLES2();
    internal::PrepareDrawIntoActiveFBO();
}

bool GfxDeviceGLES20::ActiveTargetHasColorForClear() const
{
    return IsActiveRenderTargetWithColorGLES2();
}

// Gives the colour mask that is really applied. Without a colour target it is 0. On drivers
// flagged colorMaskFailsWithMSAA, a partial mask combined with blending on a multisampled target
// is widened to all channels: 7 becomes 15, while 0 and 15 stay as they are, and 7 without
// blending stays 7.
int GfxDeviceGLES20::AdjustColorWriteMask(int mask, bool blending) const
{
    if (!IsActiveRenderTargetWithColorGLES2())
        return 0;
    if (mask != 0 && mask != 15 && blending && gGraphicsCaps.gles.colorMaskFailsWithMSAA &&
        IsActiveMSAARenderTargetGLES2())
        return 15;
    return mask;
}

void GfxDeviceGLES20::ApplyViewport()
{
    internal::SetActiveFBOViewport(m_State20.viewport[0], m_State20.viewport[1], m_State20.viewport[2],
                                   m_State20.viewport[3]);
}

void GfxDeviceGLES20::ApplyScissor()
{
    internal::SetActiveFBOScissor(m_State20.scissorRect[0], m_State20.scissorRect[1], m_State20.scissorRect[2],
                                  m_State20.scissorRect[3]);
}

GLenum GfxDeviceGLES20::TextureTarget(TextureDimension dimension) const
{
    return GetTextureTargetGLES20(dimension);
}

void GfxDeviceGLES20::FinishTextureParams()
{
    // Unbinding through SetTexture rather than by a bare glBindTexture keeps the record of bound
    // textures in step with GL. The trailing INFINITY is a parameter that SetTexture ignores here.
    GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, 0, kTexDim2D, INFINITY);
}

void GfxDeviceGLES20::PrepareDrawTarget()
{
    internal::PrepareDrawIntoActiveFBO();
}

void GfxDeviceGLES20::SetTexture(ShaderType, int unit, int, TextureID texture, TextureDimension dimension, float)
{
    if (unit < 0 || unit >= kMaxSupportedTextureUnitsGLES)
        return;
    const GLuint name = static_cast<GLuint>(TextureIdMap::QueryNativeTexture(texture));
    // The unit is made active even when the bind below is skipped, so texture calls that follow
    // act on this unit in both cases.
    ActivateTextureUnit(unit);
    // Only units below textureCount have a record to compare with. The name is enough for the
    // comparison, since a GL texture keeps the target it was first bound to.
    if (unit < m_State20.textureCount && m_State20.textures[unit].texID == static_cast<int>(name))
        return;
    if (dimension == kTexDimCUBE)
        gGL.glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    else if (dimension == kTexDim2D)
        gGL.glBindTexture(GL_TEXTURE_2D, name);
    RecordBoundTexture(unit, static_cast<int>(name), dimension);
}

void GfxDeviceGLES20::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                                       int mipLevel, CubemapFace face)
{
    // Draws still waiting belong to the old target and must be issued before it is replaced.
    FlushDeferredDraws();
    if (gGraphicsCaps.hasRenderToTexture && m_State20.helperFBO[0] == 0)
        gGL.glGenFramebuffers(1, &m_State20.helperFBO[0]);
    // The colour mask depends on the target, as AdjustColorWriteMask shows, so the current blend
    // state is forgotten and the next one set is not mistaken for one already applied.
    if (SetRenderTargetGLES2(count, colorHandles, depthHandle, mipLevel, face, 0))
        m_State20.currentBlendState = nullptr;
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                              int, TextureDimension dimension,
                                                              RenderTextureFormat format, uint32_t createFlags)
{
    return RenderSurfaceHandle(
        CreateRenderColorSurfaceGLES2(texture, 0, width, height, dimension, createFlags, format, samples));
}

RenderSurfaceHandle GfxDeviceGLES20::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                              TextureDimension, DepthBufferFormat depthFormat,
                                                              uint32_t createFlags)
{
    return RenderSurfaceHandle(
        CreateRenderDepthSurfaceGLES2(texture, 0, width, height, createFlags, depthFormat, samples));
}

void GfxDeviceGLES20::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    if (!surface.IsValid())
        return;
    DestroyRenderSurfaceGLES2(surface);
    // GL resets a binding to 0 when the bound object is deleted, so the state remembered for it
    // may no longer be true. An invalid handle returns above and costs no such reset.
    InvalidateState();
}

void GfxDeviceGLES20::EnsureHelperFBOs()
{
    // The loop runs by reference so that the new names land in m_State20. Without
    // render-to-texture support they stay 0.
    for (GLuint& framebuffer : m_State20.helperFBO)
        if (framebuffer == 0 && gGraphicsCaps.hasRenderToTexture)
            gGL.glGenFramebuffers(1, &framebuffer);
}

void GfxDeviceGLES20::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    EnsureHelperFBOs();
    ResolveColorSurfaceGLES2(source, destination, m_State20.helperFBO[0], m_State20.helperFBO[1]);
}

void GfxDeviceGLES20::DiscardContents(RenderSurfaceHandle& surface)
{
    DiscardContentsGLES2(surface);
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderColorSurface(int)
{
    return GetActiveRenderColorSurfaceGLES2();
}

RenderSurfaceHandle GfxDeviceGLES20::GetActiveRenderDepthSurface()
{
    return GetActiveRenderDepthSurfaceGLES2();
}

// On drivers that need it, waits for the GPU before a texture is overwritten. One glFinish serves
// the whole frame, because the flag stays set until EndFrame clears it. A texture without a GL
// name yet has no earlier contents a draw could be reading, so it neither waits nor uses up the
// frame's finish.
void GfxDeviceGLES20::PrepareTextureUpload(TextureID texture)
{
    if (!gGraphicsCaps.gles.textureUploadNeedsFinish || m_State20.textureUploadFinishIssued)
        return;
    if (TextureIdMap::QueryNativeTexture(texture) != 0)
    {
        gGL.glFinish();
        m_State20.textureUploadFinishIssued = true;
    }
}

void GfxDeviceGLES20::UploadTexture2D(TextureID texture, TextureDimension dimension, uint8_t* data, int, int width,
                                      int height, TextureFormat format, int mipCount, uint32_t uploadFlags,
                                      int skipMipLevels, TextureUsageMode, TextureColorSpace colorSpace)
{
    // Deferred draws that sample this texture must run while it still has its old contents.
    FlushDeferredDraws();
    PrepareTextureUpload(texture);
    UploadTexture2DGLES2(texture, dimension, data, width, height, format, mipCount, uploadFlags, skipMipLevels,
                         colorSpace);
}

void GfxDeviceGLES20::UploadTextureSubData2D(TextureID texture, uint8_t* data, int, int mipLevel, int x, int y,
                                             int width, int height, TextureFormat format, TextureColorSpace colorSpace)
{
    FlushDeferredDraws();
    PrepareTextureUpload(texture);
    UploadTextureSubData2DGLES2(texture, data, mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceGLES20::UploadTextureCube(TextureID texture, uint8_t* data, int, int faceDataSize, int size,
                                        TextureFormat format, int mipCount, uint32_t uploadFlags,
                                        TextureColorSpace colorSpace)
{
    FlushDeferredDraws();
    PrepareTextureUpload(texture);
    UploadTextureCubeGLES2(texture, data, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
}

void GfxDeviceGLES20::UploadTexture3D(TextureID, uint8_t*, int, int, int, int, TextureFormat, int, uint32_t)
{
    FlushDeferredDraws();
    // Nothing is uploaded: core OpenGL ES 2 has no 3D textures, so the call only reports the
    // error.
    ErrorString("3D textures are not supported by OpenGLES!");
}

VBO* GfxDeviceGLES20::CreateVBO()
{
    VBO* vbo = new GLES2VBO();
    OnCreateVBO(vbo);
    return vbo;
}

DynamicVBO& GfxDeviceGLES20::GetDynamicVBO()
{
    // Created on first use, which may also be the call from ReloadResources. ImmediateEnd and
    // ReloadResources cast the result to DynamicGLES2VBO without a check, so the object made here
    // must stay of that type.
    if (!m_State20.dynamicVBO)
        m_State20.dynamicVBO.reset(new DynamicGLES2VBO());
    return *m_State20.dynamicVBO;
}

void GfxDeviceGLES20::BeginFrame()
{
    m_InsideFrame = true;
    SetBackBufferGLES2(true);
}

void GfxDeviceGLES20::EndFrame()
{
    DiscardDefaultFBODepthIfCurrent();
    // Lets the next frame issue its own glFinish in PrepareTextureUpload.
    m_State20.textureUploadFinishIssued = false;
    m_InsideFrame = false;
}

void GfxDeviceGLES20::AcquireThreadOwnership()
{
    AcquireGLES20Context();
}

void GfxDeviceGLES20::ReleaseThreadOwnership()
{
    ReleaseGLES20Context();
}

void GfxDeviceGLES20::ReloadResources()
{
    // Names of the lost context are forgotten, never deleted.
    if (m_State20.immediateQuadIndexBuffer != 0)
        UnregisterBufferMemory(m_State20.immediateQuadIndexBuffer);
    // A name left here would be deleted by InvalidateDeviceState, and in the new context it could
    // belong to some other buffer.
    m_State20.immediateQuadIndexBuffer = 0;
    MarkAllVBOsLost();
    static_cast<DynamicGLES2VBO&>(GetDynamicVBO()).Recreate();
    CommonReloadResources(kReloadTextures | kReloadShaders | kReleaseRenderTextures);
    ForgetFixedFunctionPrograms();
    internal::ClearFBMapping();
    // Zeroed without a delete call, so that the helpers are generated afresh in the new context
    // when next needed.
    m_State20.helperFBO[0] = m_State20.helperFBO[1] = 0;
    InvalidateState();
}

// Draws the vertices gathered in m_ImmediateVertices: copies them into the shared vertex buffer,
// points the attributes at them, draws, and leaves both buffer bindings at 0. An empty batch
// returns before touching GL.
void GfxDeviceGLES20::ImmediateEnd()
{
    const uint32_t vertexCount = static_cast<uint32_t>(GetImmediateVertexCount());
    if (vertexCount == 0)
        return;
    // The attribute calls below go straight to GL, past the vertex input cache, so what the cache
    // remembers is dropped here and once more after the draw.
    InvalidateVertexInputCacheGLES20();
    const int bytes = static_cast<int>(m_ImmediateVertices.size());
    void* target = LockSharedBufferGLES20(GL_ARRAY_BUFFER, bytes, false);
    if (target == nullptr)
    {
        // Without memory to copy into, the batch is dropped, so that its vertices do not turn up
        // in the next one.
        m_ImmediateVertices.clear();
        return;
    }
    std::memcpy(target, m_ImmediateVertices.data(), static_cast<size_t>(bytes));
    const GLuint vertexBuffer = UnlockSharedBufferGLES20(bytes, false);

    // The quad indices never change, so they are uploaded once and reused. The buffer covers 1024
    // quads, that is 6144 indices or 12288 bytes, and is drawn from 4096 vertices.
    if (m_ImmediateMode == kPrimitiveQuads && m_State20.immediateQuadIndexBuffer == 0)
    {
        gGL.glGenBuffers(1, &m_State20.immediateQuadIndexBuffer);
        BindBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, m_State20.immediateQuadIndexBuffer);
        const int size = kImmediateQuadsInBuffer * 6 * static_cast<int>(sizeof(uint16_t));
        gGL.glBufferData(GL_ELEMENT_ARRAY_BUFFER, size, ImmediateQuadIndices(), GL_STATIC_DRAW);
        RegisterBufferMemory(m_State20.immediateQuadIndexBuffer, size, this);
    }
    BindBufferGLES20(GL_ARRAY_BUFFER, vertexBuffer);
    // Modes other than quads unbind the element buffer, so one left by an earlier draw cannot be
    // used.
    BindBufferGLES20(GL_ELEMENT_ARRAY_BUFFER,
                     m_ImmediateMode == kPrimitiveQuads ? m_State20.immediateQuadIndexBuffer : 0);
    // GL reads an attribute address as an offset when an array buffer is bound and as a pointer
    // when none is. A null base therefore yields plain offsets, while geometry in client memory
    // needs its real address.
    const uint8_t* base = gGraphicsCaps.gles.dynamicGeometryFromClientMemory
                              ? static_cast<const uint8_t*>(static_cast<DynamicGLES2VBO&>(GetDynamicVBO()).GetVertexMemory())
                              : nullptr;
    const GLsizei stride = static_cast<GLsizei>(m_ImmediateStride);
    // The attribute slots are fixed: 0 for position, 1 for colour, 2 for normal and 3 onwards for
    // texture coordinates. Shader programs drawn this way must have their inputs bound to the same
    // numbers.
    gGL.glEnableVertexAttribArray(0);
    gGL.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, base + offsetof(ImmediateVertexGLES, position));
    gGL.glEnableVertexAttribArray(2);
    gGL.glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, stride, base + offsetof(ImmediateVertexGLES, normal));
    gGL.glEnableVertexAttribArray(1);
    // Colour is four bytes that GL_TRUE scales to the range 0 to 1, so 255 arrives in the shader
    // as 1.0.
    gGL.glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, base + offsetof(ImmediateVertexGLES, color));
    const int texCoords = std::min(gGraphicsCaps.maxTexUnits, 8);
    // Stops at whichever limit comes first. With 8 texture units and 8 attributes, k runs from 0
    // to 4 and fills slots 3 to 7.
    for (int k = 0; k < texCoords && 3 + k < gGraphicsCaps.gles.maxAttributes; ++k)
    {
        gGL.glEnableVertexAttribArray(3 + k);
        // Each set is three floats, so set 2 starts 24 bytes after the first.
        gGL.glVertexAttribPointer(3 + k, 3, GL_FLOAT, GL_FALSE, stride,
                                  base + offsetof(ImmediateVertexGLES, texCoords) + 12 * k);
    }
    // Immediate vertices always carry their colour.
    m_State20.vertexColorsFromVBO = true;
    // Must follow the line that records the colour source, so that the state prepared for this
    // draw can take it into account.
    BeforeDrawCall(true);
    DrawImmediateArrays(vertexCount);
    // A buffer left bound would turn a client memory address given to a later attribute call into
    // an offset.
    BindBufferGLES20(GL_ARRAY_BUFFER, 0);
    BindBufferGLES20(GL_ELEMENT_ARRAY_BUFFER, 0);
    InvalidateVertexInputCacheGLES20();
    m_ImmediateVertices.clear();
}

bool GfxDeviceGLES20::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    FlushDeferredDraws();
    // glReadPixels reads the bound framebuffer, so the active target has to be bound first.
    internal::PrepareDrawIntoActiveFBO();
    gGL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // rgba32 must hold width * height * 4 bytes: 100 by 50 pixels need 20000. GL delivers the
    // bottom row first.
    gGL.glReadPixels(left, bottom, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba32);
    return true;
}

bool GfxDeviceGLES20::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                    int destY)
{
    FlushDeferredDraws();
    EnsureHelperFBOs();
    return ReadbackTextureGLES2(image, left, bottom, width, height, destX, destY, m_State20.helperFBO[0],
                                m_State20.helperFBO[1]);
}

void GfxDeviceGLES20::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y,
                                            int width, int height)
{
    // The copy reads the bound framebuffer: bind the current target first.
    internal::PrepareDrawIntoActiveFBO();
    EnsureHelperFBOs();
    GrabIntoRenderTextureGLES2(color, depth, x, y, width, height);
}

RenderTextureFormat GfxDeviceGLES20::GetDefaultRTFormat() const
{
    const RenderTextureFormat format = GetCurrentFBColorFormatGLES20();
    // The framebuffer's own format is used only when render textures support it too; otherwise
    // ARGB32 stands in.
    return gGraphicsCaps.supportsRenderTextureFormat[format] ? format : kRTFormatARGB32;
}

RenderTextureFormat GfxDeviceGLES20::GetDefaultHDRRTFormat() const
{
    // Without half-float targets, HDR rendering gets the same format as ordinary rendering.
    return gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGBHalf] ? kRTFormatARGBHalf : GetDefaultRTFormat();
}

void GfxDeviceGLES20::InitFramebufferDepthFormat()
{
    GLint bits = 0;
    // The query answers for the framebuffer bound at the time, so the one to be described must be
    // bound before the call.
    gGL.glGetIntegerv(GL_DEPTH_BITS, &bits);
    // 0 bits gives no depth and 16 gives the 16-bit format; any other count, such as 24 or 32, is
    // taken as 24-bit.
    m_FramebufferDepthFormat = bits == 0 ? kDepthFormatNone : bits == 16 ? kDepthFormat16 : kDepthFormat24;
}

void GfxDeviceGLES20_InitFramebufferDepthFormat()
{
    // The cast is unchecked, so this may be called only while the real device is a
    // GfxDeviceGLES20.
    static_cast<GfxDeviceGLES20&>(GetRealGfxDevice()).InitFramebufferDepthFormat();
}

void VBOContainsColorGLES20(bool fromVBO)
{
    // For callers that hold no device pointer. ImmediateEnd does not come through here: it sets
    // the flag in m_State20 itself.
    GetRealGfxDeviceGLES().SetVertexColorsFromVBO(fromVBO);
}
