// The Metal graphics device (see GfxDeviceMetal.h).
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/ShaderProps.h"
#include "External/facetry/Library/SubProgram.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/MetalTextureEntry.h"
#include "Runtime/GfxDevice/metal/FfpShaderGeneratorMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/VBOMetal.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The device that the shell's hooks act on. The constructor sets it, and the destructor clears it
// only while it still points at the device being destroyed, so a newer device stays registered.
// The hooks can run with no device at all, which is why they test it for null.
GfxDeviceMetal* s_MetalDevice = nullptr;

// Null for an empty handle. The cast is unchecked, so the handle must hold a
// RenderSurfaceRecordMetal.
RenderSurfaceMetal* MetalSurfaceOf(RenderSurfaceHandle handle)
{
    return handle.object != nullptr ? &static_cast<RenderSurfaceRecordMetal*>(handle.object)->metal : nullptr;
}

// The engine's view of a record follows the device's.
void SyncSurfaceBaseMetal(RenderSurfaceRecordMetal& record)
{
    // The copy goes one way, from the metal part to the base fields. Run it again after a change
    // to the metal part's size, texture ID, samples or flags, or readers of the base record see
    // old values.
    record.textureID = static_cast<TextureID>(record.metal.textureID);
    record.width = record.metal.width;
    record.height = record.metal.height;
    record.samples = record.metal.samples;
    record.flags = static_cast<uint32_t>(record.metal.flags);
    record.colorSurface = record.metal.colorSurface;
    record.backBuffer = record.metal.backBuffer;
}

// Returns a times b, so b acts on a point first: MulMetal(m_View, m_World) takes object space to
// view space.
Matrix4x4f MulMetal(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out = a;
    out *= b;
    return out;
}
}  // namespace

// ---- globals and shell hooks ---------------------------------------------------

namespace metal
{
// A plain pointer fetched from the shell at each StartFrameRendering. It can be null, and then no
// command buffer is made.
mtlshim::CommandQueue* g_CommandQueue = nullptr;
// The buffer the passes are encoded into. It is null from PrepareEndFrame until the next
// StartFrameRendering, so users test it first.
std::shared_ptr<mtlshim::CommandBuffer> g_CurrentCommandBuffer;
// The two back-buffer records keep their addresses for the life of the process, while their
// contents change with each drawable. Handles and attachments that point at them therefore stay
// valid from frame to frame.
RenderSurfaceRecordMetal g_BackBufferColorSurface;
RenderSurfaceRecordMetal g_BackBufferDepthSurface;

// May run more than once in a frame, since both StartFrame and BeginFrame call it. A command
// buffer that is already in place is kept; a new one is made only when PrepareEndFrame has taken
// the last one. The device's targets are given the current buffer either way.
void StartFrameRendering()
{
    g_CommandQueue = VexelGetMetalCommandQueue();
    if (!g_CurrentCommandBuffer && g_CommandQueue != nullptr)
        g_CurrentCommandBuffer = g_CommandQueue->commandBuffer();
    if (s_MetalDevice != nullptr)
        s_MetalDevice->GetRenderTargets().SetCommandBuffer(g_CurrentCommandBuffer);
}

// Changes what the two global records hold, not which records are used, so existing handles go on
// working. A null argument leaves that record's contents alone, though both are marked as back
// buffer and synced again in any case.
void SetAsDefaultFBO(const RenderSurfaceRecordMetal* color, const RenderSurfaceRecordMetal* depth)
{
    // The copies keep their own load and store marks: a frame's discard
    // mark must survive the drawable being attached after the frame start.
    auto copyKeepingActions = [](RenderSurfaceRecordMetal& global, const RenderSurfaceRecordMetal& from) {
        // Both marks have to be read before the assignment below, which overwrites the whole
        // record with its metal part.
        const uint8_t load = global.metal.loadAction, store = global.metal.storeAction;
        global = from;
        global.metal.loadAction = load;
        global.metal.storeAction = store;
    };
    if (color != nullptr)
        copyKeepingActions(g_BackBufferColorSurface, *color);
    if (depth != nullptr)
        copyKeepingActions(g_BackBufferDepthSurface, *depth);
    g_BackBufferColorSurface.metal.backBuffer = g_BackBufferDepthSurface.metal.backBuffer = true;
    SyncSurfaceBaseMetal(g_BackBufferColorSurface);
    SyncSurfaceBaseMetal(g_BackBufferDepthSurface);
}

// Brings up a frame in a fixed order: the command buffer, the drawables, the load marks, the back
// buffer as target, and last the device's per-frame pools. The first three steps also happen when
// there is no device yet.
void StartFrame(RenderSurfaceRecordMetal* color, RenderSurfaceRecordMetal* depth, int frameIndex)
{
    StartFrameRendering();
    SetAsDefaultFBO(color, depth);
    // Set after SetAsDefaultFBO, which keeps whatever marks the globals had. With the discard mark
    // the first pass of the frame does not load the drawable's earlier contents.
    g_BackBufferColorSurface.metal.loadAction = RenderSurfaceMetal::kLoadDiscard;
    g_BackBufferDepthSurface.metal.loadAction = RenderSurfaceMetal::kLoadDiscard;
    if (s_MetalDevice == nullptr)
        return;
    RenderSurfaceHandle colorHandle(&g_BackBufferColorSurface);
    // The handles point at the same two globals each frame. If the back buffer is still the
    // current target, the attachments compare equal and SetRenderTargets returns early without
    // resetting any bound state.
    s_MetalDevice->SetRenderTargets(1, &colorHandle, RenderSurfaceHandle(&g_BackBufferDepthSurface), 0, kCubeFacePX);
    s_MetalDevice->StartFrameRendering(frameIndex);
}

// Hands the frame's command buffer to the caller and takes it away from both the global and the
// device's targets, so nothing later is encoded into it. The result is null if no frame was
// started.
std::shared_ptr<mtlshim::CommandBuffer> PrepareEndFrame()
{
    std::shared_ptr<mtlshim::CommandBuffer> buffer = std::move(g_CurrentCommandBuffer);
    g_CurrentCommandBuffer.reset();
    if (s_MetalDevice != nullptr)
        s_MetalDevice->GetRenderTargets().SetCommandBuffer(nullptr);
    return buffer;
}

// Reports a completed frame. Without a device the shared counter is still stored, so it does not
// fall behind; the release order lets a thread that reads it with acquire also see what was
// written before the store.
void FinishedFrame(int frameIndex)
{
    if (s_MetalDevice != nullptr)
        s_MetalDevice->FrameFinishedRendering(frameIndex);
    else
        buffer::g_SafeFrame.store(frameIndex, std::memory_order_release);
}

void FinishCurrentRenderTarget()
{
    if (s_MetalDevice != nullptr)
        s_MetalDevice->GetRenderTargets().FinishCurrentRenderTarget();
}
}  // namespace metal

// The pointer is borrowed. It may dangle once PrepareEndFrame or NewCommandBuffer has replaced the
// global, so fetch it again for each use.
mtlshim::CommandBuffer* VexelGetCommandBufferMetal()
{
    return metal::g_CurrentCommandBuffer.get();
}

GfxDeviceMetal* GetMetalDevice()
{
    return s_MetalDevice;
}

// ---- capabilities and creation ---------------------------------------------------

void GraphicsCaps::InitMetal(const std::string& deviceName)
{
    // The limits below are fixed values; of the strings, only the renderer name comes from the
    // device. Format support is worked out with the same conversion functions that the texture
    // code uses.
    printf_console("Initializing Metal device caps\n");
    rendererString = deviceName;
    vendorString = "Apple";
    versionString = driverVersionString = fixedVersionString = "Metal";
    shaderLevel = 30;
    maxLights = 8;
    maxAnisoLevel = 16;
    hasAnisoFilter = true;
    // This is more than the fixed-function path handles: the combiner code limits its units to the
    // smaller of this value and kFFUnits.
    maxTexUnits = maxTexCoords = maxTexImageUnits = 16;
    // UploadTexture2D drops top mip levels until an image fits this size, so changing the value
    // changes which level is uploaded.
    maxTextureSize = maxCubeMapSize = maxRenderTextureSize = 4096;
    maxMRTs = 4;
    videoMemoryMB = 128.0f;
    // A format counts as supported exactly when it maps to a valid pixel format, which keeps the
    // caps and the upload path in agreement.
    for (uint32_t format = 0; format < kTexFormatCount; ++format)
        supportsTextureFormat[format] = metal::PixelFormat(format, false, nullptr) != metal::kPixelInvalid;
    for (int format = 0; format < kRTFormatCount; ++format)
        supportsRenderTextureFormat[format] = metal::RenderTexturePixelFormat(format, false) != metal::kPixelInvalid;
    hasMultiSample = hasMultiSampleAutoResolve = true;
    hasSeparateAlphaBlend = hasBlendSub = hasBlendMinMax = hasBlendSquare = true;
    hasRenderToTexture = hasRenderToCubemap = true;
    hasStencil = true;
    hasMipLevelBias = hasMipMaxLevel = true;
    npotSupport = npotRenderTextureSupport = 2;
    has3DTexture = true;
    hasVertexHalfFloat = true;
}

GfxDevice* CreateMetalGfxDevice()
{
    // Width and height stay 0 when there is no host. The host is asked to start the main screen
    // before the Metal device is fetched, and a missing device makes the whole creation return
    // null.
    int width = 0, height = 0;
    IMetalDeviceHost* host = GetIMetalDeviceHost();
    if (host != nullptr)
        host->InitMainScreenRendering(&width, &height);
    mtlshim::Device* device = VexelGetMetalDevice();
    printf_console("Init: screen size %ix%i\n", width, height);
    Rectf window;
    if (host != nullptr && host->GetWindowRect(window))
        host->SetWindowRect(Rectf(0.0f, 0.0f, float(width), float(height)));
    if (device == nullptr)
        return nullptr;
    // The caps are filled before the device is built, because device code takes its light,
    // texture-unit and texture-size limits from gGraphicsCaps.
    gGraphicsCaps.InitMetal(device->name);
    // shared_from_this turns the borrowed pointer into a share in the Metal device, which keeps it
    // alive as long as the graphics device. It needs an object that a shared_ptr already owns, and
    // throws otherwise. The caller owns the returned device.
    return new GfxDeviceMetal(device->shared_from_this());
}

// ---- texture units ---------------------------------------------------------------

void TextureUnitFFStateMetal::Invalidate()
{
    matrix.SetIdentity();
    // The -1 values here and in the combiners mark entries that nothing has set yet;
    // SetTextureCombinersThreadable overwrites them for the units in use.
    std::fill(color, color + 4, -1.0f);
    colorCombiner = alphaCombiner = -1;
    dimension = 0;
    // 255 marks a mode that was not set. SetupFixedFunctionPrograms turns it into 0 when it fills
    // the program state.
    texGen = 255;
    identity = true;
    projected = needsPosition = needsNormal = false;
}

// Also works out which mesh channel the mode reads: object and eye-linear generation start from
// the position, the sphere and cube modes from the normal. SetTextureTransform gathers the two
// flags into per-unit masks.
void TextureUnitFFStateMetal::SetTexGen(int mode)
{
    texGen = static_cast<uint8_t>(mode);
    needsPosition = mode == kTexGenObject || mode == kTexGenEyeLinear;
    needsNormal = mode == kTexGenSphereMap || mode == kTexGenCubeReflect || mode == kTexGenCubeNormal;
}

// ---- the device ------------------------------------------------------------------

GfxDeviceMetal::GfxDeviceMetal(std::shared_ptr<mtlshim::Device> device)
    : m_MetalDevice(std::move(device)),
      m_RenderState(*m_MetalDevice),
      m_Textures(*m_MetalDevice),
      m_Immediate([this](int primitive, const ImmediateVertexMetal* vertices, int count) {
          // m_Immediate calls back here with finished runs of vertices. The captured pointer stays
          // good because m_Immediate is a member of this device, and for the same reason the
          // device must not be copied or moved.
          DrawImmediate(primitive, vertices, count);
      })
{
    metal::InitMetalSupport();
    metal::g_Device = m_MetalDevice;
    // No frame of this device has been completed yet.
    metal::buffer::g_CurFrame = 0;
    metal::buffer::g_SafeFrame.store(-1, std::memory_order_release);
    s_MetalDevice = this;
    // Fresh records drop whatever an earlier device left attached, such as its textures. The
    // back-buffer mark must be put back afterwards, since DestroyRenderSurface relies on it to
    // leave these globals alone.
    metal::g_BackBufferColorSurface = RenderSurfaceRecordMetal();
    metal::g_BackBufferDepthSurface = RenderSurfaceRecordMetal();
    metal::g_BackBufferColorSurface.metal.backBuffer = metal::g_BackBufferDepthSurface.metal.backBuffer = true;
    // Tells the colour record from the depth record. ReadPixels uses this flag to decide what a
    // surface's second texture means.
    metal::g_BackBufferColorSurface.metal.colorSurface = true;
    SyncSurfaceBaseMetal(metal::g_BackBufferColorSurface);
    SyncSurfaceBaseMetal(metal::g_BackBufferDepthSurface);
    SetBackBufferColorSurface(&metal::g_BackBufferColorSurface);
    SetBackBufferDepthSurface(&metal::g_BackBufferDepthSurface);
    // Opens frame 0 right away, in step with g_CurFrame above, so the constant buffers have a
    // current frame before the shell starts the first one.
    m_ConstantBuffers.NewFrame(0);
    OnCreate();
    InvalidateState();
    ResetFrameStats();
    m_Renderer = kGfxRendererMetal;
    m_World.SetIdentity();
    m_View.SetIdentity();
    m_Projection.SetIdentity();
    m_DeviceProjection.SetIdentity();
    m_ViewProjection.SetIdentity();
    m_ModelView.SetIdentity();
    // One vector of ones, 16 bytes. SetupDummyVertexStream binds it in the constant stream's slot,
    // so what a vertex attribute reads from there is 1.0 in each component.
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    m_DummyVertexBuffer = m_MetalDevice->newBufferWithBytes(ones, sizeof(ones));
    m_FogBuffer.Create(*m_MetalDevice);
    // The callback looks the device up through s_MetalDevice instead of capturing this. It is
    // registered outside the device, and the destructor takes it back with a null.
    SetMetalDummyTextureRegistration([](TextureID id) {
        if (s_MetalDevice != nullptr)
            s_MetalDevice->GetTextures().RegisterDummyTexture2D(id);
    });
}

GfxDeviceMetal::~GfxDeviceMetal()
{
    // The open pass is ended before anything else is released, because its encoder may still refer
    // to the buffers and textures that the next steps free.
    m_Targets.FinishCurrentRenderTarget();
    MetalVBO::CleanupSharedBuffers();
    m_DynamicVBO.reset();
    m_VertexDecls.Clear();
    m_ConstantBuffers.Clear();
    // These combiners exist only if DrawTextureOverTarget has run; it makes them on first use.
    if (m_OverTargetCombiners.IsValid())
        DeleteTextureCombiners(m_OverTargetCombiners);
    m_Textures.ClearTextureResources();
    m_Textures.DeleteAllTextures();
    m_Immediate.Clear();
    m_FfpPrograms.clear();
    OnDelete();
    // Skipped if another device has registered itself since. Clearing the pointer and the callback
    // would then cut off that newer device.
    if (s_MetalDevice == this)
    {
        s_MetalDevice = nullptr;
        SetMetalDummyTextureRegistration(nullptr);
    }
    metal::g_CurrentCommandBuffer.reset();
    metal::g_BackBufferColorSurface = RenderSurfaceRecordMetal();
    metal::g_BackBufferDepthSurface = RenderSurfaceRecordMetal();
}

// Moves each per-frame pool to the same frame index. They must stay in step, since
// FrameFinishedRendering later reports completion with that one number. The dynamic buffer is made
// on demand and may not exist yet.
void GfxDeviceMetal::StartFrameRendering(int frameIndex)
{
    m_FrameIndex = frameIndex;
    m_ConstantBuffers.NewFrame(frameIndex);
    metal::buffer::g_CurFrame = frameIndex;
    MetalVBO::NewFrame(frameIndex);
    if (m_DynamicVBO)
        m_DynamicVBO->NewFrame(frameIndex);
}

// Tells the constant buffers and the shared vertex-buffer counter that the given frame is
// complete, so both judge by the same number which memory is no longer in use. The shell reaches
// it through metal::FinishedFrame.
void GfxDeviceMetal::FrameFinishedRendering(int frameIndex)
{
    m_ConstantBuffers.SetSafeFrame(frameIndex);
    metal::buffer::g_SafeFrame.store(frameIndex, std::memory_order_release);
}

void GfxDeviceMetal::BeginFrame()
{
    // The shell is told once per frame index, however many times BeginFrame runs in that frame:
    // two calls while m_FrameIndex is 5 notify it once.
    if (m_FrameIndex != m_LastNotifiedFrame)
    {
        VexelStartFrameRendering();
        // Stored after the call, not before. If the shell calls metal::StartFrame from its hook,
        // m_FrameIndex has moved on by now and the new index is the one to remember.
        m_LastNotifiedFrame = m_FrameIndex;
    }
    m_InsideFrame = true;
    // Makes sure there is a command buffer even where the shell's hook did not start one; an
    // existing buffer is kept.
    metal::StartFrameRendering();
}

void GfxDeviceMetal::EndFrame()
{
    m_InsideFrame = false;
}

// Metal wants a pass ended before its command buffer is committed, so the encoder is closed ahead
// of the present. The next frame draws with a new encoder, and the cached state is dropped for
// that reason.
void GfxDeviceMetal::PresentFrame()
{
    m_Targets.FinishCurrentRenderTarget();
    PresentContextGLES();
    InvalidateState();
}

// Forgets what is bound, so the next draw sets everything again. Programs are forgotten too:
// callers have to set their shaders again afterwards. Matrices, lights, fog, material, viewport
// and scissor are kept.
void GfxDeviceMetal::InvalidateState()
{
    m_Immediate.Clear();
    m_RenderState.InvalidateState();
    ClearProgramSlots();
    for (int stage = 0; stage < kStageCount; ++stage)
        std::fill(m_StageTextures[stage], m_StageTextures[stage] + kStageTextures, -1);
    for (int s = 0; s < kVertexStreams; ++s)
    {
        m_BoundStreams[s] = nullptr;
        // An offset no real binding has. With a null buffer alone, a later request for a null
        // buffer at offset 0 would look as if it were already bound.
        m_BoundStreamOffsets[s] = static_cast<size_t>(-1);
    }
    // The units and the masks are reset together. Left-over mask bits would make the device ask
    // for positions or normals on behalf of units that are no longer in use.
    m_ActiveTextureUnits = 0;
    for (TextureUnitFFStateMetal& unit : m_Units)
        unit.Invalidate();
    m_TexGenPositionMask = m_TexGenNormalMask = 0;
}

// ---- render state ------------------------------------------------------------------

void GfxDeviceMetal::Clear(uint32_t clearFlags, const float* color, float depth, int stencil)
{
    // Draws still waiting belong before the clear; flushed later, they would land on top of it.
    FlushDeferredDraws();
    const float none[4] = {0, 0, 0, 0};
    // A null colour clears to zero in all four components, alpha included.
    const float* c = color != nullptr ? color : none;
    // The targets report false when they cannot do this clear themselves. The host then draws a
    // quad instead, and without a host nothing is cleared.
    if (!m_Targets.ClearRenderTarget(static_cast<int>(clearFlags), c, depth, stencil))
        if (IMetalDeviceHost* host = GetIMetalDeviceHost())
            host->ClearByDrawingQuad(clearFlags, c, depth, stencil);
}

DeviceBlendState* GfxDeviceMetal::CreateBlendState(const GfxBlendState& state)
{
    // m_RenderState hands its states out as const, while this interface returns them without it.
    // Treat them as read-only all the same: the blend state's address is part of the pipeline key,
    // so a change made in place would not lead to a new pipeline.
    return const_cast<DeviceBlendState*>(m_RenderState.CreateBlendState(state));
}
DeviceDepthState* GfxDeviceMetal::CreateDepthState(const GfxDepthState& state)
{
    return const_cast<DeviceDepthState*>(m_RenderState.CreateDepthState(state));
}
DeviceStencilState* GfxDeviceMetal::CreateStencilState(const GfxStencilState& state)
{
    return const_cast<DeviceStencilState*>(m_RenderState.CreateStencilState(state));
}
DeviceRasterState* GfxDeviceMetal::CreateRasterState(const GfxRasterState& state)
{
    return const_cast<DeviceRasterState*>(m_RenderState.CreateRasterState(state));
}

void GfxDeviceMetal::SetBlendState(const DeviceBlendState* state, float alphaRef)
{
    m_RenderState.SetBlendState(state, alphaRef);
    // The reference value also goes into built-in vector 115, repeated in each component, so a
    // program that takes this built-in can compare against it whichever component it reads.
    GetBuiltinParamValues().SetVectorParam(115, Vector4f(alphaRef, alphaRef, alphaRef, alphaRef));
}
void GfxDeviceMetal::SetRasterState(const DeviceRasterState* state) { m_RenderState.SetRasterState(state); }
void GfxDeviceMetal::SetDepthState(const DeviceDepthState* state) { m_RenderState.SetDepthState(state); }
void GfxDeviceMetal::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    m_RenderState.SetStencilState(state, stencilRef);
}
void GfxDeviceMetal::SetUserBackfaceMode(bool enable) { m_RenderState.SetUserBackfaceMode(enable); }
void GfxDeviceMetal::SetWireframe(bool wireframe) { m_RenderState.SetWireframe(wireframe); }
bool GfxDeviceMetal::GetWireframe() const { return m_RenderState.GetWireframe(); }

// Returns early if nothing changes, which avoids setting the raster state up again for no reason.
void GfxDeviceMetal::SetInvertProjectionMatrix(bool enable)
{
    if (m_InvertProjectionMatrix == enable)
        return;
    m_InvertProjectionMatrix = enable;
    // Starts again from the projection as it was given. The conversion works in place, so running
    // it on the matrix that is already converted would apply it twice.
    m_DeviceProjection = m_Projection;
    CalculateDeviceProjectionMatrix(m_DeviceProjection, m_UsesOpenGLTextureCoords, m_InvertProjectionMatrix);
    m_MatrixDirty |= 4;
    // Winding and the stencil faces follow the projection's flip: both are
    // set again on the next draw (the current states stay).
    m_RenderState.NewEncoder();
}

// ---- matrices, material, viewport -------------------------------------------------

void GfxDeviceMetal::DoSetWorldMatrix(const float* matrix)
{
    // m_MatrixDirty has bit 1 for the world matrix, bit 2 for the view and bit 4 for the
    // projection. The model-view product is only made when it is asked for and either of the two
    // low bits is set, so several changes in a row cost one multiplication.
    std::memcpy(m_World.GetPtr(), matrix, sizeof(float) * 16);
    m_MatrixDirty |= 1;
}

// Setting the view also resets the world matrix to identity, hence both low bits (3 = 1 + 2). A
// world matrix therefore has to be set after the view, not before.
void GfxDeviceMetal::DoSetViewMatrix(const float* matrix)
{
    m_MatrixDirty |= 3;
    std::memcpy(m_View.GetPtr(), matrix, sizeof(float) * 16);
    // Uses the projection in force at this moment, so set the projection before the view, as
    // DrawTextureOverTarget does.
    m_ViewProjection = MulMetal(m_DeviceProjection, m_View);
    m_World.SetIdentity();
    GetBuiltinParamValues().SetMatrixParam(kShaderMatView, m_View);
}

// Keeps two matrices: m_Projection as the caller gave it, and m_DeviceProjection converted for
// this device. SetInvertProjectionMatrix needs the first to build the second afresh.
void GfxDeviceMetal::DoSetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    m_DeviceProjection = matrix;
    CalculateDeviceProjectionMatrix(m_DeviceProjection, m_UsesOpenGLTextureCoords, m_InvertProjectionMatrix);
    m_MatrixDirty |= 4;
}

// Returns the model-view product, not the world matrix, and brings it up to date first. Only the
// bits for world and view are cleared: a value of 7 becomes 4, and the projection's bit stays.
void GfxDeviceMetal::GetMatrix(float* outMatrix) const
{
    if (m_MatrixDirty & 3)
    {
        m_ModelView = MulMetal(m_View, m_World);
        m_MatrixDirty &= ~3;
    }
    std::memcpy(outMatrix, m_ModelView.GetPtr(), sizeof(float) * 16);
}

void GfxDeviceMetal::SetNormalizationBackface(NormalizationMode mode, bool backface)
{
    // Kept here as well because BeforeDrawCall chooses by it whether the normals' matrices are
    // corrected for scale.
    m_NormalizationMode = mode;
    m_RenderState.SetNormalizationBackface(mode, backface);
}

// Only stores the settings. They take effect at the next fixed-function draw, when
// SetupFixedFunctionPrograms turns them into the state that selects a program.
void GfxDeviceMetal::SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial)
{
    m_Lighting = on;
    m_SeparateSpecular = separateSpecular;
    m_ColorMaterial = colorMaterial;
}

void GfxDeviceMetal::SetMaterial(const float* ambient, const float* diffuse, const float* specular,
                                 const float* emissive, float shininess)
{
    std::copy(ambient, ambient + 4, m_MatAmbient);
    std::copy(diffuse, diffuse + 4, m_MatDiffuse);
    std::copy(specular, specular + 4, m_MatSpecular);
    std::copy(emissive, emissive + 4, m_MatEmissive);
    // Only the diffuse colour keeps the caller's alpha; the other three are forced to 1.
    m_MatAmbient[3] = m_MatSpecular[3] = m_MatEmissive[3] = 1.0f;
    // NaN from data gives 0, as the clamp would for a negative value.
    const float s = std::isnan(shininess) ? 0.0f : std::clamp(shininess, 0.0f, 1.0f);
    // Maps the range 0 to 1 onto exponents from 0 to 128: 0.5 gives 64, and a value of 3 is first
    // clamped to 1 and gives 128.
    m_MatShininess = s * 128.0f;
}

void GfxDeviceMetal::SetColor(const float* color)
{
    // Only the built-in value changes here. A draw sees it when a program's constants are next
    // filled from the built-ins.
    GetBuiltinParamValues().SetVectorParam(101, Vector4f(color[0], color[1], color[2], color[3]));
}

void GfxDeviceMetal::SetAmbient(const float* ambient)
{
    GetBuiltinParamValues().SetVectorParam(kShaderVecLightModelAmbient,
                                           Vector4f(ambient[0], ambient[1], ambient[2], ambient[3]));
}

void GfxDeviceMetal::SetViewport(int x, int y, int width, int height)
{
    const int rect[4] = {x, y, width, height};
    std::copy(rect, rect + 4, m_ViewportRect);
    // The targets hold the viewport that counts. GetViewport reads it back from them, not from
    // m_ViewportRect.
    m_Targets.SetActiveViewport(rect);
}

void GfxDeviceMetal::GetViewport(int* outValues) const
{
    std::copy(m_Targets.GetViewport(), m_Targets.GetViewport() + 4, outValues);
}

void GfxDeviceMetal::SetScissorRect(int x, int y, int width, int height)
{
    const int rect[4] = {x, y, width, height};
    std::copy(rect, rect + 4, m_ScissorRect);
    m_Targets.SetActiveScissor(rect);
}

void GfxDeviceMetal::DisableScissor()
{
    // Leaves m_ScissorRect as it was; GetScissorRect asks the targets as well.
    m_Targets.DisableScissor();
}

void GfxDeviceMetal::GetScissorRect(int* outValues) const
{
    std::copy(m_Targets.GetScissor(), m_Targets.GetScissor() + 4, outValues);
}

// ---- combiners, textures, programs -------------------------------------------------

TextureCombinersHandle GfxDeviceMetal::CreateTextureCombiners(int count, const Facetry::TextureBinding* texEnvs,
                                                              const Facetry::PropertySheet* props, bool, bool)
{
    // A negative count, or a count without environments, gives an empty handle. Zero stages are
    // allowed and give a valid handle.
    if (count < 0 || (count > 0 && texEnvs == nullptr))
        return TextureCombinersHandle();
    auto* combiners = new TextureCombinersMetal();
    combiners->count = count;
    // Only the pointer is stored. The array has to outlive the handle, since setting the combiners
    // reads the bindings again each time.
    combiners->bindings = texEnvs;
    // Dimensions are recorded for the first kFFUnits stages, although count keeps the full number;
    // the functions that apply the combiners limit it again.
    for (int i = 0; i < std::min(count, int(kFFUnits)); ++i)
    {
        TextureDimension dimension = kTexDimUnknown;
        TexGenMode texGen = kTexGenNone;
        // Without a property sheet only a built-in texture name can be looked up. For other names
        // the dimension stays unknown and is settled when the combiners are set.
        if (props != nullptr || texEnvs[i].texName.IsBuiltin())
            Facetry::shaderprops::GetTexEnvInfo(props, texEnvs[i].texName, dimension, texGen);
        combiners->SetDimension(i, dimension);
    }
    return TextureCombinersHandle(combiners);
}

// Packs one dimension into four bits per unit: dimension 3 for unit 2 clears bits 8 to 11 and puts
// 0x300 there. Anything outside 0 to 14 is stored as 15, which stands for "not known". The unit
// must be below 8, or the shift runs past 32 bits.
void TextureCombinersMetal::SetDimension(int unit, int dimension)
{
    const uint32_t nibble = dimension >= 0 && dimension < 15 ? static_cast<uint32_t>(dimension) : 15u;
    dimensions = (dimensions & ~(15u << (4 * unit))) | (nibble << (4 * unit));
}

int TextureCombinersMetal::GetDimension(int unit) const
{
    return static_cast<int>((dimensions >> (4 * unit)) & 15u);
}

// An empty handle is fine here, as deleting null does nothing. The handle is reset so that a
// second call cannot delete the same object again.
void GfxDeviceMetal::DeleteTextureCombiners(TextureCombinersHandle& textureCombiners)
{
    delete static_cast<TextureCombinersMetal*>(textureCombiners.object);
    textureCombiners.Reset();
}

// Looks all property values up now and passes plain records on, so SetTextureCombinersThreadable
// needs no property sheet. An empty handle changes nothing, and the units keep their former
// combiners.
void GfxDeviceMetal::SetTextureCombiners(TextureCombinersHandle textureCombiners, const Facetry::PropertySheet* props)
{
    const TextureCombinersMetal* combiners = static_cast<const TextureCombinersMetal*>(textureCombiners.object);
    if (combiners == nullptr)
        return;
    const int count = std::clamp(std::min(combiners->count, gGraphicsCaps.maxTexUnits), 0, int(kFFUnits));
    TexEnvData records[kFFUnits];
    Vector4f colors[kFFUnits];
    for (int i = 0; i < count; ++i)
    {
        const Facetry::TextureBinding& binding = combiners->bindings[i];
        Facetry::GetTexEnvForBinding(binding, props)
            ->PrepareData(binding.texName.index, binding.matrixName, props, &records[i]);
        // The dimension the pass was made for wins over the one found now.
        const int dimension = combiners->GetDimension(i);
        // The low four bits of the flags hold the dimension. With a stored dimension of 2, flags
        // of 0x0105 become 0x0102; a stored 15 means it was not known, and the one just found is
        // left in place.
        if (dimension != 15)
            records[i].flags = static_cast<uint16_t>((records[i].flags & ~15u) | static_cast<uint32_t>(dimension));
        Facetry::shaderprops::PropertyLocation location;
        Vector4f& color = colors[i];
        // A name for the whole colour wins. Otherwise each component is settled alone, so one
        // colour can mix fixed numbers with named float properties.
        if (binding.texColor.name.IsValid())
            std::memcpy(&color, Facetry::shaderprops::GetVector(props, binding.texColor.name, location), sizeof(color));
        else
        {
            float* components = &color.x;
            for (int c = 0; c < 4; ++c)
            {
                const Facetry::FloatVal& value = binding.texColor.val[c];
                components[c] = value.name.IsValid() ? *Facetry::shaderprops::GetFloat(props, value.name, location)
                                                     : value.val;
            }
        }
    }
    // The callee works out its count from the same three limits, so it reads no further into the
    // two local arrays than they were filled.
    SetTextureCombinersThreadable(textureCombiners, records, colors);
}

void GfxDeviceMetal::SetTextureCombinersThreadable(TextureCombinersHandle textureCombiners,
                                                   const TexEnvData* texEnvData, const Vector4f* texColors)
{
    const TextureCombinersMetal* combiners = static_cast<const TextureCombinersMetal*>(textureCombiners.object);
    if (combiners == nullptr)
        return;
    const int count = std::min({combiners->count, gGraphicsCaps.maxTexUnits, int(kFFUnits)});
    // This count decides how many stages the generated programs have and which units the
    // texture-generation queries answer for. It is set before the loop, which runs up to it.
    m_ActiveTextureUnits = std::max(count, 0);
    for (int i = 0; i < m_ActiveTextureUnits; ++i)
    {
        // Each stage uses its own index both as texture unit and as sampler unit.
        ApplyTexEnvData(static_cast<unsigned>(i), static_cast<unsigned>(i), texEnvData[i]);
        TextureUnitFFStateMetal& unit = m_Units[i];
        std::memcpy(unit.color, &texColors[i], sizeof(unit.color));
        unit.colorCombiner = static_cast<int32_t>(combiners->bindings[i].combColor);
        unit.alphaCombiner = static_cast<int32_t>(combiners->bindings[i].combAlpha);
        unit.dimension = static_cast<uint8_t>(texEnvData[i].flags & 15);
    }
    // Units past the last stage lose their mask bits, so a mode left over from an earlier pass no
    // longer makes the mesh supply positions or normals.
    for (int i = m_ActiveTextureUnits; i < kFFUnits; ++i)
    {
        m_TexGenPositionMask &= static_cast<uint8_t>(~(1u << i));
        m_TexGenNormalMask &= static_cast<uint8_t>(~(1u << i));
    }
}

void GfxDeviceMetal::SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture,
                                TextureDimension, float)
{
    // Stage and unit index m_StageTextures below, so a call outside its bounds is dropped here.
    if (int(shaderType) < 0 || int(shaderType) >= int(kStageCount) || unit < 0 || unit >= kStageTextures)
        return;
    // Has to come before the cache test. PrepareEncoder empties m_StageTextures when a new encoder
    // has begun; tested first, the old entry would suppress a bind that the new encoder still
    // needs.
    mtlshim::RenderCommandEncoder* encoder = PrepareEncoder();
    if (encoder != nullptr && m_StageTextures[shaderType][unit] == static_cast<int>(texture))
        return;
    // The cache is updated only after a bind that worked, so a texture that could not be bound is
    // tried again next time.
    if (encoder != nullptr && m_Textures.SetTexture(shaderType, unit, samplerUnit, texture, *encoder))
        m_StageTextures[shaderType][unit] = static_cast<int>(texture);
}

void GfxDeviceMetal::SetTextureParams(TextureID texture, TextureDimension, TextureFilterMode filter,
                                      TextureWrapMode wrap, int anisoLevel, bool hasMipMap, TextureColorSpace)
{
    m_Textures.SetTextureParams(texture, filter, wrap, anisoLevel, hasMipMap);
}

void GfxDeviceMetal::SetTextureTransform(int unit, TextureDimension dimension, TexGenMode texGen, bool identity,
                                         const float* matrix)
{
    if (unit < 0 || unit >= kFFUnits)
        return;
    TextureUnitFFStateMetal& state = m_Units[unit];
    // SetTexGen updates the needsPosition and needsNormal flags that the masks at the end are
    // built from, so it has to run first.
    state.SetTexGen(texGen);
    if (matrix != nullptr && !identity)
        std::memcpy(state.matrix.GetPtr(), matrix, sizeof(float) * 16);
    else
        state.matrix.SetIdentity();
    // A missing matrix counts as identity, whatever the caller's flag says.
    state.identity = identity || matrix == nullptr;
    // True for a 2D texture whose matrix has a last row other than (0, 0, 0, 1). The fourth
    // coordinate is then not fixed at 1 and has to be divided out: a last row of (0, 0, 0.5, 1) is
    // projected, a plain scale and offset is not.
    state.projected = dimension == kTexDim2D && !state.identity &&
                      (state.matrix.Get(3, 0) != 0.0f || state.matrix.Get(3, 1) != 0.0f ||
                       state.matrix.Get(3, 2) != 0.0f || state.matrix.Get(3, 3) != 1.0f);
    // One bit per unit in masks of eight bits, so they have room for units 0 to 7. The device-wide
    // queries can then test for zero instead of looping over the units.
    const uint8_t bit = static_cast<uint8_t>(1u << unit);
    m_TexGenPositionMask = static_cast<uint8_t>(state.needsPosition ? m_TexGenPositionMask | bit
                                                                    : m_TexGenPositionMask & ~bit);
    m_TexGenNormalMask = static_cast<uint8_t>(state.needsNormal ? m_TexGenNormalMask | bit : m_TexGenNormalMask & ~bit);
}

void GfxDeviceMetal::SetTextureName(TextureID texture, const char* name)
{
    // Does nothing for a texture with no native object; a null name clears the label.
    if (mtlshim::Texture* native = m_Textures.GetNativeTexture(texture))
        native->label = name != nullptr ? name : "";
}

void GfxDeviceMetal::SetShadersThreadable(const ChannelAssigns*, GpuProgram* programs[kShaderTypeCount],
                                          const GpuProgramParameters* params[kShaderTypeCount],
                                          const uint8_t* const paramsBuffers[kShaderTypeCount])
{
    PrepareEncoder();
    // Room for all stages is taken in one go and closed with EndAllocConstants before any value is
    // written, since the writes below depend on where each stage's part of the block starts.
    m_ConstantBuffers.BeginAllocConstants();
    // Slot 0 holds no program, which is why the program loops of this device start at 1.
    for (int stage = 1; stage < kStageCount; ++stage)
    {
        // Only programs of this device are taken (another device's would
        // have no Metal functions).
        m_Programs[stage] = dynamic_cast<GpuProgramMetal*>(programs[stage]);
        // Remembered apart from m_Programs, where SetupMetalPipeline may later put generated
        // programs. This array still tells whether the material brought its own.
        m_MaterialPrograms[stage] = m_Programs[stage];
        // Programs and parameters are kept as plain pointers, not copies. Both have to stay alive
        // until the slots are set again or cleared.
        m_Params[stage] = m_Programs[stage] != nullptr ? params[stage] : nullptr;
        // Only the first constant block of a program gets space. A negative size in the shader
        // data is treated as 0.
        if (m_Programs[stage] != nullptr && m_Params[stage] != nullptr && !m_Params[stage]->GetConstantBuffers().empty())
            m_ConstantBuffers.AllocConstantSpace(stage, std::max(m_Params[stage]->GetConstantBuffers()[0].m_Size, 0));
    }
    m_ConstantBuffers.EndAllocConstants();
    for (int stage = 1; stage < kStageCount; ++stage)
        if (m_Programs[stage] != nullptr && m_Params[stage] != nullptr)
            m_Programs[stage]->ApplyGpuProgram(*m_Params[stage], paramsBuffers[stage]);
}

// The program's side of the call made in SetShadersThreadable. It goes back through the registered
// device because the constant memory belongs to the device; without a device it does nothing.
void GpuProgramMetal::ApplyGpuProgram(const GpuProgramParameters& params, const unsigned char* buffer)
{
    if (GfxDeviceMetal* device = GetMetalDevice())
        device->ApplyProgramValues(*this, params, buffer);
}

// Same route for generated programs, with the values taken from the built-ins. The null buffer is
// what selects that source in ApplyValueParams.
void GpuProgramMetal::ApplyFFPGpuProgram(const GpuProgramParameters& params, const BuiltinShaderParamValues& builtins)
{
    if (GfxDeviceMetal* device = GetMetalDevice())
        device->ApplyValueParams(*this, params, &builtins, nullptr);
}

// Copies the parameters' values into the stage's part of the current constant block. With a
// prepared buffer it returns the position after the last value, which is where ApplyProgramValues
// finds the texture records. The walk must therefore step over each value, including those that
// are not written.
const unsigned char* GfxDeviceMetal::ApplyValueParams(const GpuProgramMetal& program,
                                                      const GpuProgramParameters& params,
                                                      const BuiltinShaderParamValues* builtins,
                                                      const unsigned char* buffer)
{
    if (buffer == nullptr && builtins == nullptr)
        return nullptr;
    const int stage = program.GetType() == GpuProgramMetal::kProgramVertex ? kShaderVertex : kShaderFragment;
    // Null when there is no constant memory. The walk through the buffer still has to be done
    // then, to reach the texture records.
    uint8_t* block = m_ConstantBuffers.GetContents() != nullptr
                         ? m_ConstantBuffers.GetContents() + m_ConstantBuffers.GetBlockOffset() +
                               m_ConstantBuffers.GetStageOffset(stage)
                         : nullptr;
    const unsigned char* p = buffer;
    // Each prepared value: an array or matrix as its float count and the
    // floats, anything else as four floats. Without a buffer the value is
    // the built-in one the parameter's name stands for (none for a name
    // that is no built-in vector or matrix).
    auto next = [&p, builtins](const GpuProgramParameters::ValueParameter& param, const float*& values, int& count) {
        if (p == nullptr)
        {
            values = nullptr;
            count = 0;
            // The index comes from shader data, so it is checked against the table's size before
            // it is used.
            if (param.m_Name.IsBuiltinVector() && param.m_Name.BuiltinIndex() < kShaderVecCount)
            {
                values = &builtins->GetVectorParam(param.m_Name.BuiltinIndex()).x;
                count = 4;
            }
            else if (param.m_Name.IsBuiltinMatrix() && param.m_Name.BuiltinIndex() < kShaderMatCount)
            {
                values = builtins->GetMatrixParam(param.m_Name.BuiltinIndex()).GetPtr();
                count = 16;
            }
        }
        else if (param.m_RowCount > 1 || param.m_ArraySize > 1)
        {
            // Copied out byte by byte because the buffer promises no alignment for the integer. A
            // negative stored count is read as 0, and the position still moves past the count
            // itself.
            int32_t stored = 0;
            std::memcpy(&stored, p, sizeof(stored));
            count = std::max(stored, 0);
            values = reinterpret_cast<const float*>(p + sizeof(stored));
            p += sizeof(stored) + sizeof(float) * static_cast<size_t>(count);
        }
        else
        {
            // A single value takes 16 bytes in the buffer whatever its width; a scalar uses the
            // first float and the other three are stepped over.
            values = reinterpret_cast<const float*>(p);
            count = param.m_ColCount == 1 ? 1 : 4;
            p += sizeof(float) * 4;
        }
    };
    const float* values = nullptr;
    int count = 0;
    // Walked only to move the position along, since the values of the constant blocks follow these
    // in the buffer.
    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
        next(param, values, count);  // no constant block holds the main list
    const std::vector<GpuProgramParameters::ConstantBuffer>& buffers = params.GetConstantBuffers();
    for (size_t cb = 0; cb < buffers.size(); ++cb)
        for (const GpuProgramParameters::ValueParameter& param : buffers[cb].m_ValueParams)
        {
            next(param, values, count);
            // Tested after next has run, so that skipped values still move the position. Only the
            // first block has memory behind it.
            if (cb != 0 || block == nullptr || values == nullptr)
                continue;
            // Matrices count as 16 floats per element, so a single one writes 16 components or 64
            // bytes. Other values use their column count: a three-component vector writes 3 floats
            // although four were stored. The stored count is a further limit.
            const int components = param.m_RowCount > 1 ? std::min(count, 16 * std::max(param.m_ArraySize, 1))
                                                        : std::min(count, int(param.m_ColCount) * std::max(param.m_ArraySize, 1));
            // A value placed beyond its block (damaged shader data) is not
            // written: it would land in another draw's constants.
            const int bytes = components * 4;
            // In a block of 64 bytes, four components at offset 48 end at 64 and are written; at
            // offset 52 they would end at 68 and are left out.
            if (param.m_Index < 0 || param.m_Index + bytes > buffers[0].m_Size)
                continue;
            WriteToCB(param.m_Type, values, components, block + param.m_Index);
        }
    return p;
}

void GfxDeviceMetal::ApplyProgramValues(const GpuProgramMetal& program, const GpuProgramParameters& params,
                                        const unsigned char* buffer)
{
    if (buffer == nullptr)
        return;
    // The buffer holds all values first and then one record per texture, in the order of
    // GetTextureParams. This call has to come first, as its result marks where those records
    // begin.
    const unsigned char* p = ApplyValueParams(program, params, nullptr, buffer);
    const int stage = program.GetType() == GpuProgramMetal::kProgramVertex ? kShaderVertex : kShaderFragment;
    for (const GpuProgramParameters::TextureParameter& param : params.GetTextureParams())
    {
        TexEnvData entry;
        // Copied into a local object because a position in the byte buffer need not be aligned for
        // this type.
        std::memcpy(static_cast<void*>(&entry), p, sizeof(entry));
        p += sizeof(entry);
        // The flags pack the dimension in bits 0 to 3, the texture-generation mode in bits 4 to 7
        // and the identity mark in bit 8. A value of 0x112 reads as dimension 2, mode 1, identity
        // matrix.
        const TextureDimension dimension = static_cast<TextureDimension>(entry.flags & 15);
        SetTexture(static_cast<ShaderType>(stage), param.m_Index, param.m_SamplerIndex, entry.textureID, dimension,
                   stage == kShaderFragment ? entry.mipBias : 0.0f);
        // Only fragment textures 0 to 7 pass their transform on to a fixed-function unit.
        // SetTextureTransform checks the index against kFFUnits again.
        if (stage == kShaderFragment && param.m_Index >= 0 && param.m_Index <= 7)
            SetTextureTransform(param.m_Index, dimension, static_cast<TexGenMode>((entry.flags >> 4) & 15),
                                ((entry.flags >> 8) & 1) != 0, entry.matrix.GetPtr());
    }
}

GpuProgram* GfxDeviceMetal::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    // The whole text, marker included: the program reads its type from it.
    // A text that does not compile still gives a program, marked not
    // supported, so the shader falls back as for any unsupported program.
    if (source.compare(0, 8, "metal_vs") == 0 || source.compare(0, 8, "metal_fs") == 0)
        return CreateMetalShaderFacetry(source).release();
    // Text with neither marker goes to the general factory. The leading :: is needed, because the
    // member of the same name would otherwise hide the free function.
    return ::CreateGpuProgram(source, output);
}

// Asks about the material's programs, not about what is bound: after a fixed-function draw
// m_Programs holds generated programs, but this still answers false.
bool GfxDeviceMetal::IsShaderActive(ShaderType type) const
{
    return int(type) > 0 && int(type) < int(kStageCount) && m_MaterialPrograms[type] != nullptr;
}

// Only forgets pointers and deletes nothing. The generated programs stay in m_FfpPrograms for
// later draws.
void GfxDeviceMetal::ClearProgramSlots()
{
    for (int stage = 0; stage < kStageCount; ++stage)
    {
        m_Programs[stage] = nullptr;
        m_Params[stage] = nullptr;
        m_MaterialPrograms[stage] = nullptr;
    }
}

void GfxDeviceMetal::DestroySubProgram(Facetry::SubProgram* subProgram)
{
    delete subProgram;
}

// ---- lights and fog ------------------------------------------------------------------

void GfxDeviceMetal::DisableLights(int startLight)
{
    const int limit = std::min(gGraphicsCaps.maxLights, int(kMaxLights));
    // The first light to switch off is also the number left on: a start of 2 with a limit of 8
    // leaves lights 0 and 1 and resets 2 to 7.
    m_LightCount = std::clamp(startLight, 0, limit);
    for (int light = m_LightCount; light < limit; ++light)
    {
        // An unused light gets a black colour, so a program that still reads it adds nothing. Its
        // position is not the zero vector, so it can be normalised without dividing by zero.
        GetBuiltinParamValues().SetVectorParam(kShaderVecLightColor0 + light, Vector4f(0, 0, 0, 0));
        GetBuiltinParamValues().SetVectorParam(kShaderVecLightPosition0 + light, Vector4f(0, 0, 1, 0));
    }
}

// Stores the type for the program state and the values for the constants. It does not change the
// number of active lights, which DisableLights sets.
void GfxDeviceMetal::SetLight(int light, const GfxVertexLight& data)
{
    if (light < 0 || light >= std::min(gGraphicsCaps.maxLights, int(kMaxLights)))
        return;
    m_LightTypes[light] = data.type;
    SetupVertexLightParams(light, data);
}

// Fog reaches the draws in two ways: generated programs take it from built-in vectors 116 and 117,
// and a material's programs from m_FogBuffer. Both are filled here because it is not known yet
// which kind of draw comes next.
void GfxDeviceMetal::EnableFog(const GfxFogParams& fog)
{
    m_FogParams = fog;
    float params[4];
    FogBufferMetal::ComputeFogParams(fog, params);
    GetBuiltinParamValues().SetVectorParam(116, Vector4f(fog.color[0], fog.color[1], fog.color[2], fog.color[3]));
    GetBuiltinParamValues().SetVectorParam(117, Vector4f(params[0], params[1], params[2], params[3]));
    m_FogBuffer.Write(params, fog.color);
}

// The fog record and the built-in vectors keep their old contents. Nothing uses them while the
// mode is off, as both draw paths test for a mode above 0.
void GfxDeviceMetal::DisableFog()
{
    m_FogParams.mode = kFogDisabled;
    m_FogParams.density = 0.0f;
}

// ---- vertex buffers --------------------------------------------------------------------

VBO* GfxDeviceMetal::CreateVBO()
{
    MetalVBO* vbo = new MetalVBO();
    OnCreateVBO(vbo);
    return vbo;
}

void GfxDeviceMetal::DeleteVBO(VBO* vbo)
{
    if (vbo == nullptr)
        return;
    // The base class is told while the object still exists, so it is not left with a pointer to
    // freed memory.
    OnDeleteVBO(vbo);
    delete vbo;
}

// Made at the first request. Callers that use m_DynamicVBO directly have to come through here
// first, as DrawImmediate does.
DynamicVBO& GfxDeviceMetal::GetDynamicVBO()
{
    if (!m_DynamicVBO)
        m_DynamicVBO = std::make_unique<DynamicMetalVBO>(1048576, 65536);
    return *m_DynamicVBO;
}

void GfxDeviceMetal::SetupVertexStream(const mtlshim::Buffer* buffer, size_t offset, int stream)
{
    if (stream < 0 || stream >= kVertexStreams)
        return;
    // Comes before the cache test for the same reason as in SetTexture: a new encoder empties the
    // cached streams.
    mtlshim::RenderCommandEncoder* encoder = PrepareEncoder();
    if (m_BoundStreams[stream] == buffer && m_BoundStreamOffsets[stream] == offset)
        return;
    if (encoder != nullptr)
    {
        // Stream 0 goes to buffer slot 1, stream 1 to slot 2, and so on; slot 0 is not used for
        // mesh data here. The cache is written only along with a real bind.
        encoder->setVertexBuffer(buffer, offset, stream + 1);
        m_BoundStreams[stream] = buffer;
        m_BoundStreamOffsets[stream] = offset;
    }
}

void GfxDeviceMetal::SetupDummyVertexStream()
{
    // Uses the encoder that is already open and does not open one. Without an encoder nothing is
    // bound, so call this after PrepareEncoder.
    if (mtlshim::RenderCommandEncoder* encoder = m_Targets.GetEncoder())
        encoder->setVertexBuffer(m_DummyVertexBuffer.get(), 0, VertexDeclarationsMetal::kConstantStreamBuffer);
}

void GfxDeviceMetal::AddDrawStats(int primitives, int vertices)
{
    m_Stats.AddDrawCall(primitives, vertices);
}

// Fills a rectangle of the current target with a texture by an ordinary fixed-function quad. It
// replaces the matrices, viewport, fog, lighting and render states and does not put the old ones
// back, so callers must set up their own state again.
void GfxDeviceMetal::DrawTextureOverTarget(mtlshim::Texture* texture, int width, int height)
{
    if (texture == nullptr || width <= 0 || height <= 0)
        return;
    // The ID is taken once and used again by later calls; the texture behind it is registered and
    // removed on each call.
    if (m_OverTargetTexture == 0)
        m_OverTargetTexture = CreateTextureID();
    if (!m_OverTargetCombiners.IsValid())
    {
        // One stage that takes the texture as it is (replace, source texture).
        m_OverTargetBinding = std::make_unique<Facetry::TextureBinding>();
        m_OverTargetBinding->combColor = m_OverTargetBinding->combAlpha = 0x01010000u;
        // The combiners point at the binding and do not copy it, which is why the binding is kept
        // in a member next to them.
        m_OverTargetCombiners = CreateTextureCombiners(1, m_OverTargetBinding.get(), nullptr, false, false);
    }
    RegisterNativeTexture(m_OverTargetTexture, reinterpret_cast<intptr_t>(texture));
    // Filtered, so a smaller rendering is scaled up smoothly.
    SetTextureParams(m_OverTargetTexture, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, 0);
    // With no material programs in the slots, SetupMetalPipeline takes the generated ones.
    ClearProgramSlots();
    SetViewport(0, 0, width, height);
    const float black[4] = {0, 0, 0, 1};
    Clear(kGfxClearColor, black, 1.0f, 0);
    GfxBlendState blend{};
    blend.srcBlend = blend.srcBlendAlpha = kBlendOne;
    blend.dstBlend = blend.dstBlendAlpha = kBlendZero;
    blend.renderTargetWriteMask = 15;
    blend.alphaTest = kFuncDisabled;
    SetBlendState(CreateBlendState(blend), 0.0f);
    SetDepthState(CreateDepthState(GfxDepthState{false, kFuncAlways}));
    SetRasterState(CreateRasterState(GfxRasterState{kCullOff, 0, 0.0f}));
    SetFFLighting(false, false, kColorMatDisabled);
    DisableFog();
    Matrix4x4f ortho;
    // Maps the unit square onto the whole viewport, so the quad below can use corners at 0 and 1
    // whatever the size.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    SetProjectionMatrix(ortho);
    SetViewMatrix(Matrix4x4f::identity.GetPtr());
    // A hand-made record of the kind SetTextureCombiners would fill. It goes straight to the
    // threadable call, so no property sheet is needed.
    TexEnvData unit = {};
    unit.textureID = m_OverTargetTexture;
    unit.flags = static_cast<uint16_t>(kTexDim2D | kTexEnvFlagIdentityMatrix);
    unit.matrix.SetIdentity();
    const Vector4f white(1.0f, 1.0f, 1.0f, 1.0f);
    SetTextureCombinersThreadable(m_OverTargetCombiners, &unit, &white);
    // A Metal texture's first row is its top: the bottom of the target
    // reads the texture's last row.
    ImmediateBegin(kPrimitiveQuads);
    ImmediateTexCoordAll(0.0f, 1.0f, 0.0f);
    ImmediateVertex(0.0f, 0.0f, 0.0f);
    ImmediateTexCoordAll(0.0f, 0.0f, 0.0f);
    ImmediateVertex(0.0f, 1.0f, 0.0f);
    ImmediateTexCoordAll(1.0f, 0.0f, 0.0f);
    ImmediateVertex(1.0f, 1.0f, 0.0f);
    ImmediateTexCoordAll(1.0f, 1.0f, 0.0f);
    ImmediateVertex(1.0f, 0.0f, 0.0f);
    ImmediateEnd();
    // The texture stays the shell's: no record of it outlives the draw.
    UnregisterNativeTexture(m_OverTargetTexture);
    // Also clears the cached texture binding for the ID, so that the next texture registered under
    // the same ID is bound afresh.
    InvalidateState();
}

void GfxDeviceMetal::DrawImmediate(int primitive, const ImmediateVertexMetal* vertices, int count)
{
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, kVertexCompVertex);
    // Called for its effect: it makes the buffer that the next line uses through the member.
    GetDynamicVBO();
    m_DynamicVBO->DrawImmediateChunk(primitive, m_ActiveTextureUnits, channels, count, vertices);
}

// ---- draw set-up --------------------------------------------------------------------------

mtlshim::RenderCommandEncoder* GfxDeviceMetal::PrepareEncoder()
{
    // Opens a pass if a target is chosen but none is running. The result can still be null, so
    // callers have to test it.
    m_Targets.PrepareRenderTargetIfNeeded();
    mtlshim::RenderCommandEncoder* encoder = m_Targets.GetEncoder();
    // A new Metal encoder starts with nothing bound, so everything remembered from the last one is
    // void. The serial number is compared and not the pointer, since a new encoder can get the
    // address of a freed one.
    if (encoder != nullptr && m_Targets.GetEncoderSerial() != m_LastEncoderSerial)
    {
        // After a read-back the next pass is a new encoder even where the
        // target stayed the same.
        for (int s = 0; s < kVertexStreams; ++s)
        {
            m_BoundStreams[s] = nullptr;
            m_BoundStreamOffsets[s] = static_cast<size_t>(-1);
        }
        for (int stage = 0; stage < kStageCount; ++stage)
            std::fill(m_StageTextures[stage], m_StageTextures[stage] + kStageTextures, -1);
        // Makes the render state set its values again on the new encoder. The current states
        // themselves are kept.
        m_RenderState.NewEncoder();
        m_LastEncoderSerial = m_Targets.GetEncoderSerial();
    }
    return encoder;
}

namespace
{
// Where each built-in goes in the generated programs' blocks. The layout
// is the same for every generated program, so one pair serves the whole
// process, made on the first fixed-function draw and kept (a device made
// again later takes the same pair).
struct FfpProgramTablesMetal
{
    GpuProgramParameters vertex;
    GpuProgramParameters fragment;
};

const FfpProgramTablesMetal& GetFfpProgramTablesMetal()
{
    // A local static is initialised once even if several threads arrive together. The object is
    // not freed, so no destructor for it runs at exit.
    static const FfpProgramTablesMetal* const tables = [] {
        auto* made = new FfpProgramTablesMetal;
        ffp::metal::FillProgramParams(made->vertex, made->fragment);
        return made;
    }();
    return *tables;
}
}  // namespace

// Turns the current settings into an FfpState, uses its bytes as the key of a program cache, and
// compiles a pair on a miss. Leaves the result in m_FfpVertex and m_FfpFragment and returns false
// if either is missing. m_ColorFromVertex has to be up to date before the call.
bool GfxDeviceMetal::SetupFixedFunctionPrograms(const ChannelAssigns& channels)
{
    FfpState state;
    // The raw bytes of the whole struct become the key, padding included. Without the memset,
    // left-over bytes in the padding could make equal states look different and compile the same
    // programs again.
    std::memset(static_cast<void*>(&state), 0, sizeof(state));
    state.ffpFlags = m_Lighting ? kFfpLighting : 0;
    if (m_Lighting)
    {
        state.lightCount = static_cast<uint8_t>(m_LightCount);
        bool allDirectional = true;
        for (int i = 0; i < m_LightCount; ++i)
        {
            // Four bits per light: types 1 and 2 for lights 0 and 1 give 0x21.
            state.lightTypes |= static_cast<uint32_t>(m_LightTypes[i] & 15) << (4 * i);
            // Starts as true, so lighting without any light also counts as all directional.
            allDirectional = allDirectional && m_LightTypes[i] == 1;
        }
        if (allDirectional)
            state.ffpFlags |= kFfpAllDirectional;
        if (m_SeparateSpecular)
            state.ffpFlags |= kFfpSeparateSpecular;
        // Two modes have a flag of their own. The disabled mode sets none, and any other mode logs
        // an error and is drawn as if disabled.
        if (m_ColorMaterial == kColorMatEmission)
            state.ffpFlags |= kFfpColorMaterialEmission;
        else if (m_ColorMaterial == kColorMatAmbientAndDiffuse)
            state.ffpFlags |= kFfpColorMaterialAmbientDiffuse;
        else if (m_ColorMaterial != kColorMatDisabled)
            ErrorString("Unsupported color material mode");
    }
    if (!m_ColorFromVertex)
        state.ffpFlags |= kFfpConstantColor;
    if (channels.GetSourceForTarget(kVertexCompNormal) == kShaderChannelNormal)
        state.ffpFlags |= ffp::metal::kFfpMetalNormals;
    state.stageCount = static_cast<uint8_t>(m_ActiveTextureUnits);
    for (int i = 0; i < m_ActiveTextureUnits; ++i)
    {
        // Only the active units go into the state. The entries above them stay zero from the
        // memset, so left-over settings of unused units do not split the cache.
        const TextureUnitFFStateMetal& unit = m_Units[i];
        if (unit.dimension == kTexDimCUBE)
            state.cubeMapStages |= static_cast<uint8_t>(1u << i);
        state.colorCombiners[i] = static_cast<uint32_t>(unit.colorCombiner);
        state.alphaCombiners[i] = static_cast<uint32_t>(unit.alphaCombiner);
        state.texGen[i] = unit.texGen == 255 ? 0 : unit.texGen;
        // Two bits per unit: the even one for a coordinate that goes through a matrix or is
        // generated, the odd one for a projected one. Unit 1 with both gives 4 + 8 = 12.
        if (!unit.identity || state.texGen[i] > 0)
            state.texCoordFlags |= 1u << (2 * i);
        if (unit.projected)
            state.texCoordFlags |= 1u << (2 * i + 1);
    }
    state.fogMode = static_cast<int8_t>(m_FogParams.mode > 0 ? m_FogParams.mode : 0);
    const DeviceBlendState* blend = m_RenderState.GetCurrentBlendState();
    // The comparison comes from the blend state that is bound now, so the blend state must be set
    // before the draw's programs are chosen.
    const int alphaTest = blend != nullptr ? blend->sourceState.alphaTest : 0;
    // Modes that let each pixel pass are folded into 0. Draws without a real alpha test then share
    // one program, which needs no test in it.
    state.alphaTest = static_cast<int8_t>(alphaTest == kFuncDisabled || alphaTest == kFuncAlways ||
                                                  alphaTest == kFuncUnknown ? 0 : alphaTest);

    // The length is passed explicitly because the bytes contain zeros, which would otherwise end
    // the string early. Colours and other values are not part of the key; they travel as
    // constants.
    const std::string key(reinterpret_cast<const char*>(&state), sizeof(state));
    // Both kinds share one map, told apart by the first letter of the key.
    auto vertexFound = m_FfpPrograms.find("v" + key);
    auto fragmentFound = m_FfpPrograms.find("f" + key);
    if (vertexFound == m_FfpPrograms.end() || fragmentFound == m_FfpPrograms.end())
    {
        // A failed compile is kept as null: neither retried nor logged again.
        std::shared_ptr<mtlshim::Library> library = CreateMTLLibraryFromSource(ffp::metal::BuildShaderSource(state));
        std::unique_ptr<GpuProgramMetal> vertex, fragment;
        if (library)
        {
            vertex = CreateMetalShaderFromLibrary(GpuProgramMetal::kProgramVertex, *library, "ffpMtlVProgMain");
            fragment = CreateMetalShaderFromLibrary(GpuProgramMetal::kProgramFragment, *library, "ffpMtlFShaderMain");
        }
        // If there was no library the pointer is null here, and the entry is made all the same.
        vertexFound = m_FfpPrograms.emplace("v" + key, std::move(vertex)).first;
        fragmentFound = m_FfpPrograms.emplace("f" + key, std::move(fragment)).first;
    }
    // The map owns the programs and is emptied only when the device is destroyed, so these
    // pointers hold between draws.
    m_FfpVertex = vertexFound->second.get();
    m_FfpFragment = fragmentFound->second.get();
    return m_FfpVertex != nullptr && m_FfpFragment != nullptr;
}

// Gets everything ready for one draw: encoder, programs, constants, pipeline and state. Returns 1
// when the draw can be issued and 0 when it must be skipped.
int GfxDeviceMetal::SetupMetalPipeline(const MetalVertexDecl* decl, const ChannelAssigns& channels)
{
    if (decl == nullptr)
        return 0;
    // Set before the programs are chosen, because SetupFixedFunctionPrograms reads it to decide
    // between vertex colours and the constant colour.
    m_ColorFromVertex = channels.GetSourceForTarget(kVertexCompColor) == kShaderChannelColor;
    mtlshim::RenderCommandEncoder* encoder = PrepareEncoder();
    if (encoder == nullptr)
        return 0;
    // Both programs are needed. If a material supplies only one of them, the draw uses the
    // generated pair for both stages.
    const bool material =
        m_MaterialPrograms[kShaderVertex] != nullptr && m_MaterialPrograms[kShaderFragment] != nullptr;
    // Generated programs compute fog themselves; a material's takes the
    // fogged variant and the fog record.
    const int fogMode = material && m_FogParams.mode > 0 ? m_FogParams.mode : 0;
    if (!material)
    {
        const bool made = SetupFixedFunctionPrograms(channels);
        const FfpProgramTablesMetal& tables = GetFfpProgramTablesMetal();
        // Overwrites the slots that SetShadersThreadable filled, but leaves m_MaterialPrograms
        // alone. The next draw therefore decides again whether it needs generated programs.
        m_Programs[kShaderVertex] = m_FfpVertex;
        m_Programs[kShaderFragment] = m_FfpFragment;
        m_Params[kShaderVertex] = &tables.vertex;
        m_Params[kShaderFragment] = &tables.fragment;
        // Without a program of the draw's own nothing can be encoded: the
        // draw is skipped (a failed compile was logged where it happened).
        if (!made)
            return 0;
        // Sizes the block for the generated programs. It has to be complete before
        // ApplyFFPGpuProgram writes into it further down.
        m_ConstantBuffers.BeginAllocConstants();
        m_ConstantBuffers.AllocConstantSpace(kShaderVertex, tables.vertex.GetConstantBuffers()[0].m_Size);
        m_ConstantBuffers.AllocConstantSpace(kShaderFragment, tables.fragment.GetConstantBuffers()[0].m_Size);
        m_ConstantBuffers.EndAllocConstants();

        // The unit colours and the material go into the built-ins first, as ApplyFFPGpuProgram
        // copies its values from there. Anything stored after that copy would miss this draw.
        BuiltinShaderParamValues& values = GetBuiltinParamValues();
        for (int unit = 0; unit < m_ActiveTextureUnits; ++unit)
            values.SetVectorParam(kShaderVecFFTextureEnvColor0 + unit,
                                  Vector4f(m_Units[unit].color[0], m_Units[unit].color[1], m_Units[unit].color[2],
                                           m_Units[unit].color[3]));
        // With lighting off the material built-ins are left as they are, which saves five writes
        // per draw.
        if (m_Lighting)
        {
            values.SetVectorParam(kShaderVecFFMatEmission,
                                  Vector4f(m_MatEmissive[0], m_MatEmissive[1], m_MatEmissive[2], m_MatEmissive[3]));
            values.SetVectorParam(kShaderVecFFMatAmbient,
                                  Vector4f(m_MatAmbient[0], m_MatAmbient[1], m_MatAmbient[2], m_MatAmbient[3]));
            values.SetVectorParam(kShaderVecFFMatDiffuse,
                                  Vector4f(m_MatDiffuse[0], m_MatDiffuse[1], m_MatDiffuse[2], m_MatDiffuse[3]));
            values.SetVectorParam(kShaderVecFFMatSpecular,
                                  Vector4f(m_MatSpecular[0], m_MatSpecular[1], m_MatSpecular[2], m_MatSpecular[3]));
            values.SetVectorParam(kShaderVecFFMatShininess,
                                  Vector4f(m_MatShininess, m_MatShininess, m_MatShininess, m_MatShininess));
        }
        // The per-draw matrices of the tables are written with the draw's
        // other built-ins, once the pipeline is known (BeforeDrawCall).
        m_FfpVertex->ApplyFFPGpuProgram(tables.vertex, values);
        m_FfpFragment->ApplyFFPGpuProgram(tables.fragment, values);
    }

    const FramebufferAttachmentsMetal& fbo = m_Targets.GetAttachments();
    // Collects all that a Metal pipeline depends on. Fields that are not set below, such as the
    // depth formats without a depth texture, keep what MakePipeKey gave them.
    RenderStateMetal::PipeKey key = RenderStateMetal::MakePipeKey();
    key.vertexProgram = m_Programs[kShaderVertex];
    key.fragmentProgram = m_Programs[kShaderFragment];
    key.vertexDecl = decl;
    key.blendState = m_RenderState.GetCurrentBlendState();
    key.colorCount = fbo.colorCount;
    // The key has room for four colour formats. A missing attachment or texture is entered as 0.
    for (int i = 0; i < fbo.colorCount && i < 4; ++i)
        key.colorFormats[i] = fbo.color[i] != nullptr && fbo.color[i]->texture ? fbo.color[i]->texture->descriptor.pixelFormat : 0;
    const RenderSurfaceMetal* first = fbo.colorCount > 0 ? fbo.color[0] : nullptr;
    // A target without a colour surface counts as having one sample.
    key.sampleCount = first != nullptr ? first->samples : 1;
    if (fbo.depth != nullptr && fbo.depth->texture)
    {
        key.depthFormat = fbo.depth->texture->descriptor.pixelFormat;
        // On a depth surface the second texture is the stencil; on a colour surface it is the
        // resolved image, which ResolveColorSurface and ReadPixels use.
        key.hasStencil = fbo.depth->secondTexture ? 1 : 0;
        key.stencilFormat = fbo.depth->secondTexture ? fbo.depth->secondTexture->descriptor.pixelFormat : 0;
    }
    key.fogMode = fogMode;
    const DeviceDepthState* depth = m_RenderState.GetCurrentDepthState();
    key.depthWrite = depth != nullptr && depth->sourceState.depthWrite ? 1 : 0;
    // BeforeDrawCall is passed as a callback, so ApplyState chooses when the per-draw constants
    // are written. If it fails the draw is dropped. The fog buffer goes along only for material
    // programs with fog on.
    if (!m_RenderState.ApplyState(*encoder, key, m_InvertProjectionMatrix, fogMode != 0 ? &m_FogBuffer : nullptr,
                                  [this] { BeforeDrawCall(false); }))
        return 0;
    return 1;
}

// Writes the values that change from draw to draw: the built-in matrices, the object scale, and
// last the material properties set for this draw.
void GfxDeviceMetal::BeforeDrawCall(bool)
{
    // Brought up to date first, because BuiltinMatrixMetal is const and reads m_ModelView as it
    // finds it.
    if (m_MatrixDirty & 3)
    {
        m_ModelView = MulMetal(m_View, m_World);
        m_MatrixDirty &= ~3;
    }
    const Vector4f& scale = GetBuiltinParamValues().GetInstanceVectorParam(kShaderInstanceVecScale);
    // Normalisation by scale: the normals' matrices undo the object's
    // uniform scale, which the mesh's normals were not scaled by.
    const bool scaled = m_NormalizationMode == kNormalizationScale;
    mtlshim::RenderCommandEncoder* encoder = m_Targets.GetEncoder();
    for (int stage = 1; stage < kStageCount; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_Params[stage] == nullptr)
            continue;
        const GpuProgramParameters& params = *m_Params[stage];
        // A program without a constant block has size 0, and then none of the size tests below
        // lets a write through.
        const int blockSize = params.GetConstantBuffers().empty() ? 0 : params.GetConstantBuffers()[0].m_Size;
        uint8_t* block = m_ConstantBuffers.GetContents();
        if (block != nullptr)
        {
            block += m_ConstantBuffers.GetBlockOffset() + m_ConstantBuffers.GetStageOffset(stage);
            const BuiltinShaderParamIndices& builtins = params.GetBuiltinParams();
            for (int i = 0; i < kShaderInstanceMatCount; ++i)
            {
                const int location = builtins.mat[i].location;
                // A negative location means the program does not use this matrix. One matrix is 16
                // floats or 64 bytes, so in a block of 128 bytes the last place it fits is 64.
                if (location < 0 || location + 64 > blockSize)
                    continue;
                Matrix4x4f m;
                // When the function returns false the old contents of the block are left as they
                // are.
                if (BuiltinMatrixMetal(i, scaled, scale.w, m))
                    std::memcpy(block + location, m.GetPtr(), 64);
            }
            const BuiltinShaderParamIndices::VectorParamData& scaleParam = builtins.vec[kShaderInstanceVecScale];
            // Dimensions 1 and 2 are written at that width and any other as four floats, 16 bytes.
            // The size test uses the same count.
            const int components = scaleParam.dim == 1 ? 1 : scaleParam.dim == 2 ? 2 : 4;
            if (scaleParam.location >= 0 && scaleParam.location + components * 4 <= blockSize)
                std::memcpy(block + scaleParam.location, &scale.x, static_cast<size_t>(components) * 4);
        }
        if (encoder != nullptr)
            m_ConstantBuffers.BindBuffer(stage, *encoder);
    }
    // Runs after the built-ins so that a property of the same place wins, and before the block is
    // copied for the next draw.
    ApplyMaterialPropertyBlockValuesMetal();
    // Comes last, when the block is complete: the next draw starts from a copy of it and has to
    // change only the values that differ.
    m_ConstantBuffers.CopyPreviousBlockForNewDrawCall();
}

bool GfxDeviceMetal::BuiltinMatrixMetal(int index, bool scaled, float inverseScale, Matrix4x4f& m) const
{
    // Scales the rotation part alone; the translation in the fourth column is left as it is.
    auto scaleUpper = [](Matrix4x4f& matrix, float factor) {
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                matrix.Get(r, c) *= factor;
    };
    m = Matrix4x4f::identity;
    switch (index)
    {
    // Reads the product straight from m_ModelView, so the caller must have refreshed it.
    case kShaderInstanceMatMVP: m = MulMetal(m_DeviceProjection, m_ModelView); return true;
    case kShaderInstanceMatMV: m = m_ModelView; return true;
    case kShaderInstanceMatM: m = m_World; return true;
    case kShaderInstanceMatInvM:
    {
        Matrix4x4f world = m_World;
        // For an object scaled by 2 the inverse scale is 0.5. The upper part 2R becomes R again,
        // and its inverse is a pure rotation that leaves the length of normals alone.
        if (scaled)
            scaleUpper(world, inverseScale);
        InvertMatrix4x4_General3D(world.GetPtr(), m.GetPtr());
        return true;
    }
    case kShaderInstanceMatTransMV:
        m = m_ModelView;
        m.Transpose();
        return true;
    case kShaderInstanceMatInvTransMV:
    {
        // Same correction as for the inverse world matrix, made on a copy so that m_ModelView
        // keeps its scale for the position matrices.
        Matrix4x4f modelView = m_ModelView;
        if (scaled)
            scaleUpper(modelView, inverseScale);
        InvertMatrix4x4_General3D(modelView.GetPtr(), m.GetPtr());
        m.Transpose();
        return true;
    }
    case kShaderInstanceMatNormalMatrix:
        // Takes the upper 3x3 of the model-view itself, with no inversion, which gives the right
        // directions for rotation and uniform scale. The fourth row and column stay those of the
        // identity.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m.Get(r, c) = m_ModelView.Get(r, c) * (scaled ? inverseScale : 1.0f);
        return true;
    default: break;
    }
    // The texture matrices are numbered in a row, so the difference gives the unit. A unit that is
    // not active gets the identity and still counts as known.
    const int unit = index - kShaderInstanceMatTexture0;
    if (unit < 0 || unit >= m_ActiveTextureUnits || unit >= kFFUnits)
        return true;
    const TextureUnitFFStateMetal& state = m_Units[unit];
    switch (state.texGen)
    {
    // The position goes through the model-view matrix first and then through the unit's own
    // matrix, so the program can feed it the object-space position.
    case kTexGenEyeLinear: m = MulMetal(state.matrix, m_ModelView); return true;
    case kTexGenCubeReflect:
    case kTexGenCubeNormal:
    {
        // Reflections are taken in view space without the object's scale.
        const float length = std::sqrt(m_World.Get(0, 0) * m_World.Get(0, 0) + m_World.Get(1, 0) * m_World.Get(1, 0) +
                                       m_World.Get(2, 0) * m_World.Get(2, 0));
        m = m_ModelView;
        // The length of the world matrix's first column is the object's scale along x: a column of
        // (0, 3, 0) gives 3 and a factor of 1/3. A length of 0 leaves the matrix unscaled and
        // avoids the division.
        scaleUpper(m, length > 0.0f ? 1.0f / length : 1.0f);
        // The translation is removed because these modes work on directions, which do not depend
        // on where the object is.
        m.Get(0, 3) = m.Get(1, 3) = m.Get(2, 3) = 0.0f;
        m.Get(3, 3) = 1.0f;
        return true;
    }
    case kTexGenNone:
    case kTexGenSphereMap:
    case kTexGenObject: m = state.identity ? Matrix4x4f::identity : state.matrix; return true;
    default: printf_console("Unknown TexGen mode %d\n", state.texGen); return false;
    }
}

// Writes the properties set for one draw over the constants and textures that are already in
// place. Names a stage does not know are passed over, so one set of properties can serve both
// stages.
void GfxDeviceMetal::ApplyMaterialPropertyBlockValuesMetal()
{
    uint8_t* contents = m_ConstantBuffers.GetContents();
    for (int stage = 1; stage < kStageCount; ++stage)
    {
        if (m_Programs[stage] == nullptr || m_Params[stage] == nullptr)
            continue;
        const GpuProgramParameters& params = *m_Params[stage];
        const int blockSize = params.GetConstantBuffers().empty() ? 0 : params.GetConstantBuffers()[0].m_Size;
        uint8_t* block = contents != nullptr
                             ? contents + m_ConstantBuffers.GetBlockOffset() + m_ConstantBuffers.GetStageOffset(stage)
                             : nullptr;
        for (const MaterialPropertyBlock::Property& property : m_MaterialProperties)
        {
            const Facetry::FastPropertyName name(Facetry::FastPropertyName::FromIndex(property.nameIndex));
            // All values lie in one flat float array; a property stores only its offset into it.
            const float* slot = m_MaterialPropertyValues.data() + property.offset;
            if (property.texDim != 0)
            {
                // Takes the texture only if the program has one under this name with the same
                // dimension. The ID itself is read out of the property's float slot.
                if (const GpuProgramParameters::TextureParameter* texture =
                        params.FindTextureParam(name, static_cast<TextureDimension>(property.texDim)))
                    SetTexture(static_cast<ShaderType>(stage), texture->m_Index, texture->m_SamplerIndex,
                               GetTextureIDFromPropertySlot(slot), texture->m_Dim, INFINITY);
                continue;
            }
            // Only the stage's constant block holds a Metal program's values.
            int cbIndex = -1;
            const GpuProgramParameters::ValueParameter* param = params.FindParam(name, &cbIndex);
            // The row count has to match, so a vector is not written over a matrix or the other
            // way round. Values outside the first constant block have no memory here.
            if (param == nullptr || cbIndex != 0 || block == nullptr || param->m_RowCount != property.rows)
                continue;
            // Halves take 2 bytes, so a matrix needs 32 bytes instead of 64, and the size test has
            // to follow.
            const bool half = param->m_Type == kShaderParamHalf;
            if (property.rows == 4)
            {
                // A value placed past its block (damaged data) is not written.
                if (param->m_Index >= 0 && param->m_Index + 16 * (half ? 2 : 4) <= blockSize)
                    WriteToCB(half ? kShaderParamHalf : kShaderParamFloat, slot, 16, block + param->m_Index);
            }
            else if (property.rows == 1)
            {
                const int count = param->m_ColCount == 1 ? 1 : 4;
                if (param->m_Index >= 0 && param->m_Index + count * 4 <= blockSize)
                    WriteToCB(param->m_Type, slot, count, block + param->m_Index);
            }
        }
    }
    // Cleared after both stages have read them, so the properties apply to this draw alone.
    m_MaterialProperties.clear();
    m_MaterialPropertyValues.clear();
}

// False as soon as the material has its own vertex program, since that makes its own coordinates.
// The mesh then need not supply the extra channel for the unit.
bool GfxDeviceMetal::IsPositionRequiredForTexGen(int unit) const
{
    if (unit < 0 || unit >= m_ActiveTextureUnits || IsShaderActive(kShaderVertex))
        return false;
    return m_Units[unit].needsPosition;
}

bool GfxDeviceMetal::IsNormalRequiredForTexGen(int unit) const
{
    if (unit < 0 || unit >= m_ActiveTextureUnits || IsShaderActive(kShaderVertex))
        return false;
    return m_Units[unit].needsNormal;
}

// The same question for all units at once, answered from the mask without a loop.
bool GfxDeviceMetal::IsPositionRequiredForTexGen() const
{
    return m_TexGenPositionMask != 0 && !IsShaderActive(kShaderVertex);
}

bool GfxDeviceMetal::IsNormalRequiredForTexGen() const
{
    return m_TexGenNormalMask != 0 && !IsShaderActive(kShaderVertex);
}

// ---- render surfaces ------------------------------------------------------------------------

RenderSurfaceHandle GfxDeviceMetal::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                             int, TextureDimension dimension,
                                                             RenderTextureFormat format, uint32_t createFlags)
{
    auto* record = new RenderSurfaceRecordMetal();
    RenderSurfaceDescMetal desc;
    desc.width = width;
    desc.height = height;
    desc.samples = samples;
    std::unique_ptr<RenderSurfaceMetal> surface =
        CreateUpdateRenderSurfaceMetal(nullptr, true, static_cast<int>(texture), static_cast<int>(createFlags), desc);
    // The surface is moved into the record and not kept on its own, because RecordOfMetal finds
    // the record from the address of its metal member.
    record->metal = std::move(*surface);
    const int pixel = metal::RenderTexturePixelFormat(format, (createFlags & kSurfaceCreateSRGB) != 0);
    InitRenderSurfaceMetal(*m_MetalDevice, record->metal, pixel, dimension == kTexDimCUBE, 0);
    // A surface with a texture ID is entered in the texture table, so that shaders can sample it
    // by that ID. The table and the surface share the texture.
    if (record->metal.texture && texture != 0)
        m_Textures.AddCreatedTexture(texture, record->metal.texture, false);
    // Comes last, so the base fields show the surface as it was finally set up. The caller owns
    // the record and frees it with DestroyRenderSurface.
    SyncSurfaceBaseMetal(*record);
    return RenderSurfaceHandle(record);
}

RenderSurfaceHandle GfxDeviceMetal::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                             TextureDimension dimension, DepthBufferFormat depthFormat,
                                                             uint32_t createFlags)
{
    auto* record = new RenderSurfaceRecordMetal();
    RenderSurfaceDescMetal desc;
    desc.width = width;
    desc.height = height;
    desc.samples = samples;
    std::unique_ptr<RenderSurfaceMetal> surface =
        CreateUpdateRenderSurfaceMetal(nullptr, false, static_cast<int>(texture), static_cast<int>(createFlags), desc);
    record->metal = std::move(*surface);
    // A depth format of 0 gives a surface without any texture. The record is still made, so the
    // handle is valid and carries the size.
    if (depthFormat != 0)
        InitRenderSurfaceMetal(*m_MetalDevice, record->metal, metal::DepthPixelFormat(depthFormat),
                               dimension == kTexDimCUBE, metal::StencilPixelFormat(depthFormat));
    if (record->metal.texture && texture != 0)
        m_Textures.AddCreatedTexture(texture, record->metal.texture, false);
    SyncSurfaceBaseMetal(*record);
    return RenderSurfaceHandle(record);
}

void GfxDeviceMetal::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    // The back-buffer records are globals and were not made with new, so they must not reach the
    // delete below. An empty handle is ignored as well.
    if (!surface.IsValid() || surface.object->backBuffer)
        return;
    auto* record = static_cast<RenderSurfaceRecordMetal*>(surface.object);
    // A surface still attached to the current target is detached first, so
    // the encoder never refers to a freed record.
    const FramebufferAttachmentsMetal& fbo = m_Targets.GetAttachments();
    bool attached = fbo.depth == &record->metal;
    for (int i = 0; i < fbo.colorCount; ++i)
        attached = attached || fbo.color[i] == &record->metal;
    // Switching to the back buffer goes through SetRenderTargets, which also drops the bound state
    // and shaders; callers that go on drawing have to set them again.
    if (attached)
    {
        RenderSurfaceHandle color(&metal::g_BackBufferColorSurface);
        SetRenderTargets(1, &color, RenderSurfaceHandle(&metal::g_BackBufferDepthSurface), 0, kCubeFacePX);
    }
    // The table holds its own share of the texture. Left in place, the entry would keep the memory
    // alive and the old ID usable.
    if (record->metal.textureID != 0)
        m_Textures.RemoveCreatedTexture(static_cast<uint32_t>(record->metal.textureID));
    delete record;
    surface.Reset();
}

void GfxDeviceMetal::SetRenderTargets(int count, RenderSurfaceHandle* colorHandles, RenderSurfaceHandle depthHandle,
                                      int mipLevel, CubemapFace face)
{
    // Waiting draws were meant for the old target, so they go out before the switch.
    FlushDeferredDraws();
    RenderSurfaceMetal* colors[4] = {};
    // Takes at most four colour surfaces and ignores the rest.
    const int n = std::clamp(count, 0, 4);
    for (int i = 0; i < n; ++i)
        colors[i] = colorHandles != nullptr ? MetalSurfaceOf(colorHandles[i]) : nullptr;
    const FramebufferAttachmentsMetal fbo =
        RenderTargetsMetal::MakeAttachments(n, colors, MetalSurfaceOf(depthHandle), mipLevel, face);
    // Compares the attachments byte by byte and returns if they are the same, which keeps the open
    // pass and all bound state. Otherwise a new pass would have to load the whole target again.
    if (std::memcmp(&fbo, &m_Targets.GetAttachments(), sizeof(fbo)) == 0)
        return;
    m_Stats.AddRenderTargetChange();
    // Drops the shaders and bindings along with the old target. Programs must therefore be set
    // after the render target, not before it.
    InvalidateState();
    m_Targets.SetRenderTarget(fbo);
}

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    RenderSurfaceMetal* src = MetalSurfaceOf(source);
    RenderSurfaceMetal* dst = MetalSurfaceOf(destination);
    // Only a source with a second texture, the resolved image, has something to hand over.
    if (src == nullptr || dst == nullptr || !src->secondTexture)
        return;
    // No pixels are copied: the destination now shares the source's resolved texture, so later
    // resolves into the source show up there too. The table entry is then renewed, since it still
    // refers to the destination's former texture.
    dst->texture = src->secondTexture;
    if (dst->textureID != 0)
        m_Textures.AddCreatedTexture(static_cast<uint32_t>(dst->textureID), dst->texture, false);
}

void GfxDeviceMetal::DiscardContents(RenderSurfaceHandle& surface)
{
    // Only marks the surface. The old contents are dropped when the next pass on it opens.
    if (RenderSurfaceMetal* s = MetalSurfaceOf(surface))
        s->loadAction = RenderSurfaceMetal::kLoadDiscard;
}

namespace
{
// The engine record a device part belongs to.
RenderSurfaceRecordMetal* RecordOfMetal(RenderSurfaceMetal* surface)
{
    // Measures how far the metal member lies inside a record, and steps back by that distance. The
    // result is good only for a surface that really is part of such a record, as those made by
    // this device and the two globals are.
    static const RenderSurfaceRecordMetal probe;
    const std::ptrdiff_t offset =
        reinterpret_cast<const char*>(&probe.metal) - reinterpret_cast<const char*>(&probe);
    return surface != nullptr ? reinterpret_cast<RenderSurfaceRecordMetal*>(reinterpret_cast<char*>(surface) - offset)
                              : nullptr;
}
}  // namespace

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderColorSurface(int index)
{
    const FramebufferAttachmentsMetal& fbo = m_Targets.GetAttachments();
    // An index past the attached surfaces, or an empty slot, gives an empty handle rather than an
    // error.
    if (index < 0 || index >= fbo.colorCount || fbo.color[index] == nullptr)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(RecordOfMetal(fbo.color[index]));
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderDepthSurface()
{
    const FramebufferAttachmentsMetal& fbo = m_Targets.GetAttachments();
    if (fbo.depth == nullptr)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(RecordOfMetal(fbo.depth));
}

int GfxDeviceMetal::GetCurrentTargetWidth() const
{
    const FramebufferAttachmentsMetal& fbo = m_Targets.GetAttachments();
    // Only the first colour surface is asked; a target with depth alone reports 0.
    return fbo.colorCount > 0 && fbo.color[0] != nullptr ? fbo.color[0]->width : 0;
}

int GfxDeviceMetal::GetCurrentTargetHeight() const
{
    const FramebufferAttachmentsMetal& fbo = m_Targets.GetAttachments();
    return fbo.colorCount > 0 && fbo.color[0] != nullptr ? fbo.color[0]->height : 0;
}

// ---- textures ----------------------------------------------------------------------------------

void GfxDeviceMetal::UploadTexture2D(TextureID texture, TextureDimension, uint8_t* data, int, int width, int height,
                                     TextureFormat format, int mipCount, uint32_t, int skipMipLevels,
                                     TextureUsageMode, TextureColorSpace colorSpace)
{
    FlushDeferredDraws();
    if (width <= 0 || height <= 0 || data == nullptr)
        return;
    // Zero or fewer levels count as one, so the loops below have at least the top level to work
    // with.
    mipCount = std::max(mipCount, 1);
    int skip = 0;
    // Looks for the largest skip up to the requested one that leaves both sides at least 8. For
    // 64x16 with a skip of 2, two levels down gives 16x4, which is too small, while one level
    // gives 32x8, so skip is 1. If none fits, nothing is skipped.
    for (int n = std::min(std::max(skipMipLevels, 0), mipCount - 1); n > 0; --n)
        if ((width >> n) >= 8 && (height >> n) >= 8)
        {
            skip = n;
            break;
        }
    // Skips further levels while a side is over the limit: 8192 wide with a limit of 4096 drops
    // one more. The last level is not dropped.
    while (skip < mipCount - 1 && (std::max(width >> skip, 1) > gGraphicsCaps.maxTextureSize ||
                                   std::max(height >> skip, 1) > gGraphicsCaps.maxTextureSize))
        ++skip;
    // The levels lie one after the other in the data, so the pointer moves past those that are
    // left out.
    for (int level = 0; level < skip; ++level)
        data += CalculateImageSize(std::max(width >> level, 1), std::max(height >> level, 1), format);
    const int w = std::max(width >> skip, 1);
    const int h = std::max(height >> skip, 1);
    if (w > gGraphicsCaps.maxTextureSize || h > gGraphicsCaps.maxTextureSize)
    {
        static uint8_t kDummyTextureData[4] = {255, 128, 128, 255};
        UploadTexture2DMetal(m_Textures, *m_MetalDevice, texture, kDummyTextureData, 1, 1, kTexFormatARGB32, 1, false);
        return;
    }
    UploadTexture2DMetal(m_Textures, *m_MetalDevice, texture, data, w, h, format, mipCount - skip, colorSpace == 1);
}

void GfxDeviceMetal::UploadTextureSubData2D(TextureID texture, uint8_t* data, int, int mipLevel, int x, int y,
                                            int width, int height, TextureFormat format, TextureColorSpace)
{
    FlushDeferredDraws();
    TexturesMetal::TextureRecord* record = m_Textures.Find(texture);
    // The texture must have been uploaded before; an unknown ID is ignored.
    if (record == nullptr || !record->texture || data == nullptr)
        return;
    uint32_t uploadFormat = format;
    // Called for its third argument, which receives the format the pixels have to be in for
    // upload.
    metal::PixelFormat(format, false, &uploadFormat);
    const uint8_t* bytes = data;
    std::vector<uint8_t> converted;
    // Formats the device does not take directly are converted in a temporary copy. Compressed data
    // cannot be converted by a blit and is passed through as it is.
    if (uploadFormat != format && !IsCompressedTextureFormat(format))
    {
        converted.assign(static_cast<size_t>(CalculateImageSize(width, height, uploadFormat)), 0);
        ImageReference source(width, height, GetRowBytesFromWidthAndFormat(width, format), format, data);
        ImageReference dest(width, height, GetRowBytesFromWidthAndFormat(width, uploadFormat), uploadFormat,
                            converted.data());
        dest.BlitImage(source);
        bytes = converted.data();
    }
    // The row size is worked out from the upload format, because the bytes may be the converted
    // ones and no longer in the caller's format.
    record->texture->replaceRegion(x, y, width, height, mipLevel, 0, bytes,
                                   GetRowBytesFromWidthAndFormat(width, uploadFormat));
}

void GfxDeviceMetal::UploadTextureCube(TextureID texture, uint8_t* data, int, int, int size, TextureFormat format,
                                       int mipCount, uint32_t, TextureColorSpace colorSpace)
{
    FlushDeferredDraws();
    UploadTexture2DMetal(m_Textures, *m_MetalDevice, texture, data, size, size, format, mipCount, colorSpace == 1, 5,
                         6);
}

void GfxDeviceMetal::UploadTexture3D(TextureID texture, uint8_t* data, int, int width, int height, int depth,
                                     TextureFormat format, int mipCount, uint32_t)
{
    FlushDeferredDraws();
    UploadTexture2DMetal(m_Textures, *m_MetalDevice, texture, data, width, height, format, mipCount, false, 7,
                         std::max(depth, 1));
}

void GfxDeviceMetal::DeleteTexture(TextureID texture)
{
    // Draws still waiting may use this texture, so they have to go out before it disappears.
    FlushDeferredDraws();
    m_Textures.DeleteTexture(texture);
    // Clears the cached bindings of this ID. Otherwise a new texture given the same ID would look
    // as if it were already bound and would be skipped by SetTexture.
    for (int stage = 0; stage < kStageCount; ++stage)
        for (int unit = 0; unit < kStageTextures; ++unit)
            if (m_StageTextures[stage][unit] == static_cast<int>(texture))
                m_StageTextures[stage][unit] = -1;
}

intptr_t GfxDeviceMetal::GetNativeTexturePointer(TextureID texture)
{
    // A borrowed pointer. It is 0 when the ID has no texture.
    return reinterpret_cast<intptr_t>(m_Textures.GetNativeTexture(texture));
}

void GfxDeviceMetal::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
    auto* native = reinterpret_cast<mtlshim::Texture*>(nativeTexture);
    // Null is ignored and leaves any earlier entry in place; UnregisterNativeTexture is the way to
    // remove one.
    if (native == nullptr)
        return;
    // The record does not own a native texture: whoever made it keeps it
    // alive while it is registered.
    m_Textures.AddCreatedTexture(texture, std::shared_ptr<mtlshim::Texture>(std::shared_ptr<mtlshim::Texture>(), native),
                                 false);
}

void GfxDeviceMetal::UnregisterNativeTexture(TextureID texture)
{
    m_Textures.RemoveCreatedTexture(texture);
}

// ---- read-back ----------------------------------------------------------------------------------

void GfxDeviceMetal::ResetCurrentSurfaceActions()
{
    // Marks of 0 neither discard on load nor drop on store. Without this, a discard mark left from
    // the start of the frame would throw away what was drawn once the pass is closed and opened
    // again.
    const FramebufferAttachmentsMetal& fbo = m_Targets.GetAttachments();
    if (fbo.colorCount > 0 && fbo.color[0] != nullptr)
        fbo.color[0]->loadAction = fbo.color[0]->storeAction = 0;
    if (fbo.depth != nullptr)
        fbo.depth->loadAction = fbo.depth->storeAction = 0;
}

// A committed Metal command buffer takes no more encoders, so work after a read-back needs a new
// one. ReadPixels commits but does not replace it, which is why its callers do so right
// afterwards.
void GfxDeviceMetal::NewCommandBuffer()
{
    metal::g_CurrentCommandBuffer = metal::g_CommandQueue != nullptr ? metal::g_CommandQueue->commandBuffer() : nullptr;
    m_Targets.SetCommandBuffer(metal::g_CurrentCommandBuffer);
}

// Reads a rectangle of a surface as RGBA with 4 bytes per pixel, bottom row first. It closes the
// current pass and waits for the GPU, so it is slow. Returns false for an empty or out-of-range
// rectangle.
bool GfxDeviceMetal::ReadPixels(RenderSurfaceMetal* surface, int x, int y, int w, int h, std::vector<uint8_t>& out)
{
    if (surface == nullptr || w <= 0 || h <= 0)
        return false;
    ResetCurrentSurfaceActions();
    // The target's state goes back to chosen: the next draw opens a pass
    // that loads what was rendered so far.
    const FramebufferAttachmentsMetal fbo = m_Targets.GetAttachments();
    m_Targets.FinishCurrentRenderTarget();
    // Chooses the same target again from a copy of the attachments, taken before the pass was
    // closed.
    m_Targets.SetRenderTarget(fbo);
    if (metal::g_CurrentCommandBuffer)
    {
        // The CPU can see the rendered pixels only when the GPU has finished, so the frame's work
        // so far is submitted and waited for.
        metal::g_CurrentCommandBuffer->commit();
        metal::g_CurrentCommandBuffer->waitUntilCompleted();
    }
    // A colour surface with a second texture is read from that one, which holds the resolved
    // image. On a depth surface the second texture is the stencil, hence the test of colorSurface.
    const mtlshim::Texture* texture = surface->secondTexture && surface->colorSurface ? surface->secondTexture.get()
                                                                                     : surface->texture.get();
    if (texture == nullptr)
        return false;
    const int height = texture->descriptor.height;
    // A rectangle that reaches over the edge is refused as a whole, not clipped.
    if (x < 0 || y < 0 || x + w > texture->descriptor.width || y + h > height)
        return false;
    const uint32_t format = metal::VexelTextureFormat(texture->descriptor.pixelFormat);
    const int rowBytes = GetRowBytesFromWidthAndFormat(w, format);
    std::vector<uint8_t> raw(static_cast<size_t>(rowBytes) * h);
    // The caller's y counts from the bottom and the texture's from the top. With a height of 100,
    // y = 10 and h = 20 the first row to read is 100 - 10 - 20 = 70.
    texture->getBytes(raw.data(), rowBytes, x, height - y - h, w, h, 0);
    // Rows come top first; the engine wants the bottom row first, as RGBA.
    out.assign(static_cast<size_t>(w) * h * 4, 0);
    ImageReference source(w, h, rowBytes, format, raw.data());
    ImageReference dest(w, h, w * 4, kTexFormatRGBA32, out.data());
    dest.BlitImage(source);
    // Blitting into out changes the format but keeps the row order, so the flip is still needed.
    dest.FlipImageY();
    return true;
}

bool GfxDeviceMetal::CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32)
{
    FlushDeferredDraws();
    std::vector<uint8_t> pixels;
    const bool ok = ReadPixels(&metal::g_BackBufferColorSurface.metal, left, bottom, width, height, pixels);
    // Comes before the success test so that a failed read also leaves a fresh command buffer.
    NewCommandBuffer();
    if (!ok || rgba32 == nullptr)
        return false;
    // The caller's memory must hold width * height * 4 bytes.
    std::memcpy(rgba32, pixels.data(), pixels.size());
    return true;
}

bool GfxDeviceMetal::ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                                   int destY)
{
    FlushDeferredDraws();
    const FramebufferAttachmentsMetal& fbo = m_Targets.GetAttachments();
    // Reads the first colour surface of the current target, which need not be the back buffer.
    // With no colour surface it is null and the read fails.
    RenderSurfaceMetal* first = fbo.colorCount > 0 ? fbo.color[0] : nullptr;
    std::vector<uint8_t> pixels;
    const bool ok = ReadPixels(first, left, bottom, width, height, pixels);
    // The order matters for the next draw: a new command buffer, then no cached state, on success
    // and failure alike.
    NewCommandBuffer();
    InvalidateState();
    if (!ok)
        return false;
    ImageReference source(width, height, width * 4, kTexFormatRGBA32, pixels.data());
    // Converts to the image's own format while placing the pixels at destX, destY.
    image.BlitImage(destX, destY, source);
    return true;
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width,
                                           int height)
{
    // Without an open pass there is nothing to copy from the current target, so the call does
    // nothing.
    if (m_Targets.GetState() != RenderTargetsMetal::kEncoderOpen)
        return;
    RenderSurfaceMetal* destination = MetalSurfaceOf(color);
    // Taken as a copy, since the target is finished and then set again from it below.
    const FramebufferAttachmentsMetal fbo = m_Targets.GetAttachments();
    RenderSurfaceMetal* first = fbo.colorCount > 0 ? fbo.color[0] : nullptr;
    if (destination == nullptr || !destination->texture || first == nullptr)
        return;
    // Prefers the resolved image, because a multisampled texture cannot be copied into one with a
    // single sample.
    const std::shared_ptr<mtlshim::Texture>& source = first->secondTexture ? first->secondTexture : first->texture;
    if (!source)
        return;
    // With equal formats the GPU copies the pixels and nobody has to wait; a blit does no format
    // conversion, so other formats take the slower way below.
    if (source->descriptor.pixelFormat == destination->texture->descriptor.pixelFormat)
    {
        ResetCurrentSurfaceActions();
        // Metal allows one open encoder per command buffer, so the render pass is ended before the
        // blit encoder is made. The marks were reset just before, so the next pass loads the
        // picture again.
        m_Targets.FinishCurrentRenderTarget();
        if (metal::g_CurrentCommandBuffer)
        {
            std::shared_ptr<mtlshim::BlitCommandEncoder> blit = metal::g_CurrentCommandBuffer->blitCommandEncoder();
            blit->copyFromTexture(source.get(), x, y, width, height, destination->texture.get());
            blit->endEncoding();
        }
        // Chooses the old target again, so that the next draw opens a new pass on it.
        m_Targets.SetRenderTarget(fbo);
    }
    else
    {
        std::vector<uint8_t> pixels;
        // Goes through CPU memory: read as RGBA, convert to texture format 17, then upload.
        // ReadPixels has already set the target again in this case.
        if (ReadPixels(first, x, y, width, height, pixels))
        {
            std::vector<uint8_t> half(static_cast<size_t>(CalculateImageSize(width, height, 17)));
            ImageReference src(width, height, width * 4, kTexFormatRGBA32, pixels.data());
            ImageReference dst(width, height, GetRowBytesFromWidthAndFormat(width, 17), 17, half.data());
            dst.BlitImage(src);
            destination->texture->replaceRegion(0, 0, width, height, 0, 0, half.data(),
                                                GetRowBytesFromWidthAndFormat(width, 17));
        }
        // Needed because ReadPixels committed the old buffer. The blit above commits nothing and
        // can go on with the current one.
        NewCommandBuffer();
    }
    // Either way the old encoder is gone, so bindings and shaders have to be set again before the
    // next draw.
    InvalidateState();
}
