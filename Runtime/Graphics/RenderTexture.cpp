// RenderTexture: description, lazy surface creation, activation, grabs and
// the memory estimate.
#include "Runtime/Graphics/RenderTexture.h"

#include <algorithm>
#include <cmath>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/FastPropertyName.h"
#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Bytes per pixel, indexed by RenderTextureFormat. The table has one entry more than
// kRTFormatCount, so a lookup has to pass IsKnownRTFormat first to stay within the range the code
// treats as real formats.
const int kRenderTextureFormatBPP[kRTFormatCount + 1] = {4, 4, 8, 4, 2, 2, 2, 4, 4, 8, 8,
                                                         16, 8, 4, 4, 2, 1, 16, 8, 4, 4};
const int kDepthFormatBPP[3] = {0, 2, 4};

// Head and tail of the list threaded through m_Previous and m_Next. The list doesn't own its
// textures: they join in AwakeFromLoad and leave in the destructor.
RenderTexture* gFirstRenderTexture = nullptr;
RenderTexture* gLastRenderTexture = nullptr;
void (*gWindowRectProvider)(int rect[4]) = nullptr;

bool IsPow2(int value)
{
    // The sign test must come before the cast: the lowest negative int would turn into 0x80000000,
    // a single set bit, and pass as a power of two.
    return value > 0 && IsPowerOfTwo(static_cast<uint32_t>(value));
}

bool IsKnownRTFormat(RenderTextureFormat format)
{
    return format >= 0 && format < kRTFormatCount;
}

// Whether a colour format is rendered as a native depth target.
bool IsNativeDepthTarget(RenderTextureFormat format)
{
    // The answer depends on the device as well as the format: without the matching capability the
    // same format is handled as a colour target. A native depth target costs no colour bytes in
    // the estimate, and its main texture id goes to the depth surface.
    return (format == kRTFormatDepth && gGraphicsCaps.hasDepthTexture) ||
           (format == kRTFormatShadowMap && gGraphicsCaps.hasNativeShadowMap);
}

// No device here has mipmapped cube or volume render textures, nor forbids
// depth-stencil textures as render-texture depth.
constexpr bool kHasMipMappedCubeRenderTextures = false;
// SetMipMap and Create both test these two constants, so the stored flag and the surfaces follow
// the same rule.
constexpr bool kHasMipMappedVolumeRenderTextures = false;
constexpr bool kForbidsDepthStencilTextureDepth = false;

// Shared guard of the description setters. It writes refused on every path, so callers may pass an
// uninitialised bool, and they must leave the description alone when it comes back true.
void RefuseWhileCreated(const RenderTexture& texture, const char* message, bool& refused)
{
    refused = texture.IsCreated();
    if (refused)
        ErrorStringForObject(message, texture);
}
} // namespace

void GetBackBufferWindowRect(int rect[4])
{
    if (gWindowRectProvider != nullptr)
    {
        gWindowRectProvider(rect);
        return;
    }
    // Zeroed first, so that a missing device or back buffer surface gives an empty rectangle
    // rather than uninitialised values.
    rect[0] = rect[1] = rect[2] = rect[3] = 0;
    if (!IsGfxDevice())
        return;
    if (RenderSurfaceBase* back = GetGfxDevice().GetBackBufferColorSurface().object)
    {
        rect[2] = back->width;
        rect[3] = back->height;
    }
}

void SetBackBufferWindowRectProvider(void (*provider)(int rect[4]))
{
    gWindowRectProvider = provider;
}

// Follows the texture the device has recorded as active, which the multi-target SetActive sets
// after switching surfaces. Only the size of the window is returned, not its origin.
void GetCurrentTargetSize(int& width, int& height)
{
    if (const RenderTexture* active = RenderTexture::GetActive())
    {
        width = active->GetWidth();
        height = active->GetHeight();
        return;
    }
    int rect[4];
    GetBackBufferWindowRect(rect);
    width = rect[2];
    height = rect[3];
}

// Estimate for a single sample; GetRuntimeMemorySize multiplies it by the sample count. With 4
// colour bytes and 4 depth bytes, 256x256 with mips gives 262144 + 87381 + 262144 = 611669.
int EstimateRenderTextureSize(int width, int height, int depth, RenderTextureFormat colorFormat,
                              DepthBufferFormat depthFormat, TextureDimension dimension, bool mipmap)
{
    // A native depth target keeps its content in the depth surface, so its colour part counts as
    // nothing. An unknown format also counts as 0 instead of reading outside the table.
    const int colorBPP = IsNativeDepthTarget(colorFormat) || !IsKnownRTFormat(colorFormat)
                             ? 0
                             : kRenderTextureFormatBPP[colorFormat];
    // Widened before multiplying, because the pixel count times the bytes per pixel can exceed 32
    // bits.
    int64_t colorBytes = static_cast<int64_t>(width) * height * colorBPP;
    if (dimension == kTexDimCUBE)
        colorBytes *= 6;
    else if (dimension == kTexDim3D)
        colorBytes *= depth;
    // Each mip level has a quarter of the texels of the one above, and 1/4 + 1/16 + ... approaches
    // 1/3.
    if (mipmap && gGraphicsCaps.renderTextureMipFlag)
        colorBytes += colorBytes / 3;
    const int depthBPP = depthFormat >= 0 && depthFormat <= 2 ? kDepthFormatBPP[depthFormat] : 0;
    // Depth is counted once even for cube and volume textures; only the colour part grows with
    // faces or slices.
    const int64_t total = colorBytes + static_cast<int64_t>(width) * height * depthBPP;
    return static_cast<int>(std::min<int64_t>(total, 0x7FFFFFFF));
}

void RenderTexture::InitializeClass()
{
    RenderBufferManager::InitRenderBufferManager();
    // The callback looks the pool up on each call instead of capturing it, so a call after
    // clean-up finds null and does nothing.
    GetPlayerLoopServices().GarbageCollectRenderBuffers = [](int framesUnused) {
        if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
            pool->GarbageCollect(framesUnused);
    };
    GetGfxReloadCallbacks().releaseAllRenderTextures = &RenderTexture::ReleaseAll;
}

void RenderTexture::CleanupClass()
{
    // The pooled textures have to go while the manager still exists; the next call removes the
    // manager itself.
    if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
        pool->Cleanup();
    RenderBufferManager::CleanupRenderBufferManager();
    GetPlayerLoopServices().GarbageCollectRenderBuffers = nullptr;
    GetGfxReloadCallbacks().releaseAllRenderTextures = nullptr;
}

RenderTexture::RenderTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode)
{
    m_TextureSettings.m_WrapMode = kTexWrapClamp;
    // Without a device the secondary id stays 0, and Create makes one when a depth texture first
    // needs it.
    if (IsGfxDevice())
        m_SecondaryTexID = GetGfxDevice().CreateTextureID();
}

RenderTexture::~RenderTexture()
{
    // The surfaces go first, since the depth surface may be using the secondary id that is freed
    // at the end. The id is also unregistered before it is freed, so the registry doesn't map a
    // freed id to this object.
    Release();
    Unlink();
    UnregisterTextureID(m_SecondaryTexID);
    FreeDeviceTextureID(m_SecondaryTexID);
}

int RenderTexture::GetRuntimeMemorySize() const
{
    // Both colour and depth scale with the requested sample count: the 611669 bytes of a 256x256
    // example become 2446676 at 4 samples. The product is formed in 64 bits and clamped to the int
    // range below.
    const int64_t bytes = static_cast<int64_t>(EstimateRenderTextureSize(m_Width, m_Height, m_VolumeDepth,
                                                                         m_ColorFormat, m_DepthFormat, m_Dimension,
                                                                         m_MipMap)) *
                          m_AntiAliasing;
    return static_cast<int>(std::clamp<int64_t>(bytes, 0, 0x7FFFFFFF));
}

// --- list of render textures ---

void RenderTexture::LinkLast()
{
    // Unlinking first makes a second awake move the texture to the end instead of entering it
    // twice.
    Unlink();
    m_Previous = gLastRenderTexture;
    m_Next = nullptr;
    if (gLastRenderTexture != nullptr)
        gLastRenderTexture->m_Next = this;
    else
        gFirstRenderTexture = this;
    gLastRenderTexture = this;
    m_Linked = true;
}

void RenderTexture::Unlink()
{
    // Null neighbours can't serve as the test, because the only texture on the list has none
    // either. Without the flag, unlinking a texture that was never linked would set both list ends
    // to null and lose every other entry.
    if (!m_Linked)
        return;
    (m_Previous != nullptr ? m_Previous->m_Next : gFirstRenderTexture) = m_Next;
    (m_Next != nullptr ? m_Next->m_Previous : gLastRenderTexture) = m_Previous;
    m_Previous = m_Next = nullptr;
    m_Linked = false;
}

int RenderTexture::GetRenderTextureCount()
{
    int count = 0;
    for (RenderTexture* texture = gFirstRenderTexture; texture != nullptr; texture = texture->m_Next)
        ++count;
    return count;
}

// Walks from the head, so the cost grows with the index. An index at or past the count gives null;
// a negative one gives the first texture.
RenderTexture* RenderTexture::GetRenderTextureAt(int index)
{
    RenderTexture* texture = gFirstRenderTexture;
    for (; texture != nullptr && index > 0; --index)
        texture = texture->m_Next;
    return texture;
}

// --- description ---

void RenderTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Texture::AwakeFromLoad(mode);
    // Loaded values are brought into range here because Transfer writes the fields directly,
    // without passing through the setters.
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    if (IsDepthRTFormat(m_ColorFormat))
        m_MipMap = false;
    // Cube faces are square, so the width wins. This comes before the power-of-two test below,
    // which then sees the final height.
    if (m_Dimension == kTexDimCUBE)
        m_Height = m_Width;
    // Repeat wrapping is kept only for power-of-two sizes; a 640x480 texture is switched to clamp.
    if ((!IsPow2(m_Width) || !IsPow2(m_Height)) && m_TextureSettings.m_WrapMode == kTexWrapRepeat)
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    if (IsDepthRTFormat(m_ColorFormat))
        m_TextureSettings.m_WrapMode = kTexWrapClamp;
    // Falls back to point sampling where the device cannot filter half-float textures linearly.
    if (IsHalfRTFormat(m_ColorFormat) && !gGraphicsCaps.gles.hasHalfFloatLinear)
        m_TextureSettings.m_FilterMode = kTexFilterNearest;
    LinkLast();
    UpdateTexelSize();
}

// The value isn't range-checked here; Create rejects sizes below 1. The texel size is derived from
// the dimensions and has to be refreshed with them.
void RenderTexture::SetWidth(int width)
{
    bool refused;
    RefuseWhileCreated(*this, "Resizing of render texture that is loaded not supported!", refused);
    if (refused)
        return;
    m_Width = width;
    UpdateTexelSize();
}

void RenderTexture::SetHeight(int height)
{
    bool refused;
    RefuseWhileCreated(*this, "Resizing of render texture that is loaded not supported!", refused);
    if (refused)
        return;
    m_Height = height;
    UpdateTexelSize();
}

void RenderTexture::SetDepthFormat(DepthBufferFormat format)
{
    bool refused;
    RefuseWhileCreated(*this, "Setting depth of render texture that is loaded not supported!", refused);
    if (!refused)
        m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(RenderTextureFormat format)
{
    bool refused;
    RefuseWhileCreated(*this, "Changing format of render texture that is loaded not supported!", refused);
    if (refused)
        return;
    // The default placeholder is resolved to a concrete format before it is stored, since the
    // later capability checks and size lookup index tables by m_ColorFormat.
    if (format == kRTFormatDefault)
        format = IsGfxDevice() ? GetGfxDevice().GetDefaultRTFormat() : kRTFormatARGB32;
    m_ColorFormat = format;
    if (IsDepthRTFormat(format))
        m_TextureSettings.m_Aniso = 0;
}

void RenderTexture::SetDimension(TextureDimension dimension)
{
    // Setting the current value again returns before the guard, so it logs nothing even on a
    // created texture. SetAntiAliasing and SetMipMap do the same.
    if (dimension == m_Dimension)
        return;
    bool refused;
    RefuseWhileCreated(*this, "Setting dimension of already created render texture is not supported!", refused);
    if (!refused)
        m_Dimension = dimension;
}

void RenderTexture::SetAntiAliasing(int samples)
{
    if (samples == m_AntiAliasing)
        return;
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8)
    {
        ErrorStringForObject("Invalid antiAliasing value (must be 1, 2, 4 or 8)", *this);
        return;
    }
    bool refused;
    RefuseWhileCreated(*this, "Setting anti-aliasing of already created render texture is not supported!", refused);
    if (!refused)
        m_AntiAliasing = samples;
}

void RenderTexture::SetMipMap(bool mipmap)
{
    // The request is reduced to what can be honoured before it is compared, so asking for mips on
    // a cube map counts as asking for none. The result depends on the dimension at this moment, so
    // the dimension should be set first; Create tests the conditions again.
    const bool value = mipmap && gGraphicsCaps.renderTextureMipFlag &&
                       !(m_Dimension == kTexDimCUBE && !kHasMipMappedCubeRenderTextures) &&
                       !(m_Dimension == kTexDim3D && !kHasMipMappedVolumeRenderTextures);
    if (value == m_MipMap)
        return;
    bool refused;
    RefuseWhileCreated(*this, "Setting mipmap mode of render texture that is loaded not supported!", refused);
    if (!refused)
        m_MipMap = value;
}

void RenderTexture::SetSRGBReadWrite(bool sRGB)
{
    bool refused;
    RefuseWhileCreated(*this, "Changing srgb mode of render texture that is loaded not supported!", refused);
    if (refused)
        return;
    const RenderTextureFormat hdr = IsGfxDevice() ? GetGfxDevice().GetDefaultHDRRTFormat() : kRTFormatARGBHalf;
    // An sRGB request is dropped without a message when the active colour space is not 1 or the
    // format is the device's default HDR one. The colour format is read now, so it has to be set
    // before this call.
    m_SRGB = sRGB && GetActiveColorSpace() == 1 && m_ColorFormat != hdr;
}

// --- device surfaces ---

bool RenderTexture::IsEnabled()
{
    return IsGfxDevice() && gGraphicsCaps.hasRenderToTexture;
}

// Checks and adjusts the description, chooses which surface receives the main texture id, creates
// the surfaces, then registers ids and applies sampler settings. A failure returns false with no
// surfaces held, though adjustments to size or depth format stay in the description.
bool RenderTexture::Create()
{
    if (!IsEnabled())
        return false;
    // Old surfaces must be destroyed before their handles are overwritten below; this also takes
    // their bytes back out of the frame statistics.
    DestroySurfaces();
    if (m_Width < 1 || m_Height < 1)
    {
        ErrorStringForObject("RenderTexture.Create failed: width & height must be larger than 0", *this);
        return false;
    }
    const bool cube = m_Dimension == kTexDimCUBE, volume = m_Dimension == kTexDim3D;
    if (cube && (!IsPow2(m_Width) || !IsPow2(m_Height) || m_Width != m_Height))
    {
        ErrorStringForObject("RenderTexture.Create failed: cube maps must be power of two and width must match height",
                             *this);
        return false;
    }
    GfxDevice& device = GetGfxDevice();
    // Halves the stored size until the device accepts it, so the texture may end up smaller than
    // requested. For example, 8192x16 goes to 4096x8, 2048x4 and then 1024x4, as neither side is
    // reduced below 4.
    while (!device.IsRenderTargetConfigValid(static_cast<uint32_t>(m_Width), static_cast<uint32_t>(m_Height),
                                             m_ColorFormat, m_DepthFormat))
    {
        // Only power-of-two sizes are shrunk; any other size that the device rejects fails at
        // once.
        if (!IsPow2(m_Width) || !IsPow2(m_Height))
        {
            ErrorStringForObject("RenderTexture.Create failed: requested size is too large.", *this);
            return false;
        }
        if (gGraphicsCaps.maxRenderTextureSize < 4)
        {
            ErrorStringForObject("RenderTexture.Create failed: maxRenderTextureSize is too small", *this);
            return false;
        }
        m_Width = std::max(m_Width / 2, 4);
        m_Height = std::max(m_Height / 2, 4);
    }
    // The known-format test must stay first, because it guards the index into the capability
    // array.
    if (!IsKnownRTFormat(m_ColorFormat) || !gGraphicsCaps.supportsRenderTextureFormat[m_ColorFormat])
    {
        ErrorStringForObject("RenderTexture.Create failed: format unsupported.", *this);
        return false;
    }
    if ((!IsPow2(m_Width) || !IsPow2(m_Height)) && gGraphicsCaps.npotRenderTextureSupport == 0)
    {
        ErrorStringForObject("RenderTexture.Create failed: non-power-of-two sizes not supported.", *this);
        return false;
    }
    if (cube && (!gGraphicsCaps.hasRenderToCubemap || IsDepthRTFormat(m_ColorFormat)))
    {
        ErrorStringForObject("RenderTexture.Create failed: cubemap not supported.", *this);
        return false;
    }
    if (volume && (!gGraphicsCaps.has3DTexture || !gGraphicsCaps.hasRenderTo3D))
    {
        ErrorStringForObject("RenderTexture.Create failed: volume texture not supported.", *this);
        return false;
    }
    const bool nativeDepth = IsNativeDepthTarget(m_ColorFormat);
    // The depth surface is the actual content of such a texture, so it can't go without a depth
    // format. The replacement is written to the description and remains after Release.
    if (nativeDepth && m_DepthFormat == kDepthFormatNone)
    {
        DebugStringToFile("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                          "Changing to a 16 bit depth buffer.",
                          0, "", __LINE__, kLogModeWarning, GetInstanceID());
        m_DepthFormat = kDepthFormat16;
    }
    // The count actually used can be lower than m_AntiAliasing, which keeps the requested value:
    // cube maps, volumes and devices without multisampling get 1.
    const int samples = (cube || volume || !gGraphicsCaps.hasMultiSample) ? 1 : std::clamp(m_AntiAliasing, 1, 8);
    // Mips are dropped here for non-power-of-two or multisampled textures while m_MipMap stays
    // set. The size test uses the dimensions left by the shrinking loop.
    const bool mipmapped = m_MipMap && gGraphicsCaps.renderTextureMipFlag &&
                           !(cube && !kHasMipMappedCubeRenderTextures) &&
                           !(volume && !kHasMipMappedVolumeRenderTextures) && IsPow2(m_Width) && IsPow2(m_Height) &&
                           samples < 2;
    // Only a device that doesn't resolve by itself needs a second, single-sample colour surface.
    const bool explicitResolve = samples > 1 && !gGraphicsCaps.hasMultiSampleAutoResolve;

    const TextureID textureID = GetTextureID();
    // At most one surface gets the main id, the one shaders are to sample: depth for a native
    // depth target, the resolve surface when there is one, otherwise colour.
    TextureID colorID = 0, resolveID = 0, depthID = 0;
    if (nativeDepth)
    {
        depthID = samples == 1 ? textureID : 0;
        m_DepthIsTexture = false;
    }
    else
    {
        (explicitResolve ? resolveID : colorID) = textureID;
        // Depth becomes a separately sampled texture only for a single-sample 2D target with a
        // depth format, on a device that can render to depth textures.
        m_DepthIsTexture = m_Dimension == kTexDim2D && m_DepthFormat != kDepthFormatNone && samples == 1 &&
                           gGraphicsCaps.hasRenderToDepthTexture && !kForbidsDepthStencilTextureDepth;
        if (m_DepthIsTexture)
        {
            if (m_SecondaryTexID == 0)
                m_SecondaryTexID = device.CreateTextureID();
            depthID = m_SecondaryTexID;
        }
    }

    uint32_t colorFlags = 0;
    if (mipmapped)
        colorFlags |= kSurfaceCreateMipmap;
    if (m_GenerateMips)
        colorFlags |= kSurfaceCreateAutoGenMips;
    if (m_SRGB)
        colorFlags |= kSurfaceCreateSRGB;
    // A colour surface is created even for a native depth target, flagged as never used, so the
    // validity check below can require both handles.
    if (nativeDepth)
        colorFlags |= kSurfaceCreateNeverUsed;
    m_ColorHandle = device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth, m_Dimension,
                                                    m_ColorFormat, colorFlags);
    if (explicitResolve)
        m_ResolvedColorHandle = device.CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth,
                                                                m_Dimension, m_ColorFormat, colorFlags);
    uint32_t depthFlags = 0;
    if (m_ColorFormat == kRTFormatShadowMap)
        depthFlags |= kSurfaceCreateShadowmap;
    if (m_DepthSurfaceFlag)
        depthFlags |= 0x20;
    // Likewise, a texture without depth still gets a depth surface, marked as never used.
    if (depthID == 0 && m_DepthFormat == kDepthFormatNone)
        depthFlags |= kSurfaceCreateNeverUsed;
    m_DepthHandle =
        device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, m_Dimension, m_DepthFormat, depthFlags);
    // One failed surface undoes all of them. The registered byte count is still 0 here, so
    // DestroySurfaces leaves the statistics unchanged.
    if (!m_ColorHandle.IsValid() || !m_DepthHandle.IsValid() || (explicitResolve && !m_ResolvedColorHandle.IsValid()))
    {
        ErrorStringForObject("RenderTexture.Create failed", *this);
        DestroySurfaces();
        return false;
    }
    // The amount is remembered so that DestroySurfaces subtracts exactly what was added.
    // Recomputing it there could differ, since SetVolumeDepth, for one, is accepted while the
    // surfaces exist.
    m_RegisteredSizeForStats = GetRuntimeMemorySize();
    device.GetFrameStats().ChangeRenderTextureBytes(m_RegisteredSizeForStats);
    if (m_SurfaceHint)
    {
        device.SetSurfaceFlags(m_ColorHandle, 2, ~3u);
        device.SetSurfaceFlags(m_DepthHandle, 2, ~3u);
    }
    RegisterTextureID(textureID, this);
    if (m_DepthIsTexture)
        RegisterTextureID(m_SecondaryTexID, this);
    SetStoredColorSpaceNoDirtyNoApply(m_SRGB ? 1 : 0);
    ApplySettings();
    // The size may have been halved above, so the texel size set earlier can be out of date.
    UpdateTexelSize();
    return true;
}

void RenderTexture::DestroySurfaces()
{
    // Without a device nothing can be destroyed, and the handles are left as they are.
    if (!IsCreated() || !IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.GetFrameStats().ChangeRenderTextureBytes(-static_cast<int64_t>(m_RegisteredSizeForStats));
    m_RegisteredSizeForStats = 0;
    // Each handle is tested by itself, because a creation that failed part way leaves only some of
    // them valid.
    if (m_ColorHandle.IsValid())
        device.DestroyRenderSurface(m_ColorHandle);
    if (m_ResolvedColorHandle.IsValid())
        device.DestroyRenderSurface(m_ResolvedColorHandle);
    if (m_DepthHandle.IsValid())
        device.DestroyRenderSurface(m_DepthHandle);
    // Clearing the handles makes IsCreated false, which unlocks the description setters and lets
    // the next activation create the surfaces again.
    m_ColorHandle.Reset();
    m_ResolvedColorHandle.Reset();
    m_DepthHandle.Reset();
}

void RenderTexture::Release()
{
    // Releasing the active texture is logged but still carried out. The device's record is cleared
    // first, so it doesn't go on naming a texture whose surfaces are gone.
    if (IsGfxDevice() && GetGfxDevice().GetActiveRenderTexture() == this)
    {
        ErrorStringForObject("Releasing render texture that is set to be RenderTexture.active!", *this);
        GetGfxDevice().SetActiveRenderTexture(nullptr);
    }
    DestroySurfaces();
}

void RenderTexture::ReleaseAll()
{
    // Switching to the back buffer first keeps Release from finding its own texture active and
    // logging an error.
    SetActive(nullptr, 0, kCubeFaceUnknown, 0);
    // Release leaves the texture linked, so m_Next can still be followed and the texture can be
    // created again on its next use.
    for (RenderTexture* texture = gFirstRenderTexture; texture != nullptr; texture = texture->m_Next)
        texture->Release();
}

void RenderTexture::ResolveAntiAliasedSurface()
{
    // The resolve handle is valid only where Create chose an explicit resolve, so this does
    // nothing for other textures.
    if (m_ResolvedColorHandle.IsValid() && IsGfxDevice())
        GetGfxDevice().ResolveColorSurface(m_ColorHandle, m_ResolvedColorHandle);
}

void RenderTexture::DiscardContents()
{
    if (IsCreated())
        RenderTextureDiscardContents(this, true, true);
}

void RenderTextureDiscardContents(RenderTexture* texture, bool discardColor, bool discardDepth)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle color = texture ? texture->GetColorSurfaceHandle() : device.GetBackBufferColorSurface();
    // The back buffer has no separate resolve surface here; the empty handle fails the validity
    // test below.
    RenderSurfaceHandle resolve = texture ? texture->GetResolvedColorSurfaceHandle() : RenderSurfaceHandle();
    RenderSurfaceHandle depth = texture ? texture->GetDepthSurfaceHandle() : device.GetBackBufferDepthSurface();
    if (discardColor)
    {
        if (color.IsValid())
            device.DiscardContents(color);
        if (resolve.IsValid())
            device.DiscardContents(resolve);
    }
    if (discardDepth && depth.IsValid())
        device.DiscardContents(depth);
}

RenderTexture* EnsureRenderTextureIsCreated(RenderTexture* texture)
{
    if (texture == nullptr || !RenderTexture::IsEnabled())
        return nullptr;
    if (texture->GetColorSurfaceHandle().IsValid())
        return texture;
    // A texture that has only a depth surface is not created again, because Create would first
    // destroy that surface. It counts as created at the end.
    if (!texture->GetDepthSurfaceHandle().IsValid())
    {
        texture->Create();
        if (texture->GetColorSurfaceHandle().IsValid())
            return texture;
    }
    return texture->GetDepthSurfaceHandle().IsValid() ? texture : nullptr;
}

void RenderTexture::GrabPixels(int x, int y, int width, int height)
{
    if (!IsCreated())
        Create();
    if (!IsGfxDevice())
        return;
    const RenderSurfaceHandle target = m_AntiAliasing > 1 ? m_ResolvedColorHandle : m_ColorHandle;
    if (!target.IsValid())
        return;
    // A negative origin is cut off rather than shifted: x = -10 with width 100 becomes x = 0 with
    // width 90. The same is done for y and height.
    if (x < 0)
    {
        width += x;
        x = 0;
    }
    if (y < 0)
    {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(target, m_DepthHandle, x, y, width, height);
    device.IncrementGrabCount();
}

// --- activation ---

RenderTexture* RenderTexture::GetActive()
{
    return IsGfxDevice() ? GetGfxDevice().GetActiveRenderTexture() : nullptr;
}

bool RenderTexture::SetActive(RenderTexture* texture, int mipLevel, CubemapFace face, uint32_t flags)
{
    if (!IsGfxDevice())
        return false;
    GfxDevice& device = GetGfxDevice();
    // Null selects the back buffer, and so does a texture whose creation failed: the call then
    // goes on with the back buffer's surfaces and a null texture.
    RenderTexture* created = EnsureRenderTextureIsCreated(texture);
    RenderSurfaceHandle color, depth;
    if (created != nullptr)
    {
        color = created->m_ColorHandle;
        depth = created->m_DepthHandle;
        // Without mip maps there is only level 0 to render into.
        if (!created->HasMipMap())
            mipLevel = 0;
    }
    else
    {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        mipLevel = 0;
    }
    return SetActive(1, &color, depth, created, mipLevel, face, flags);
}

bool RenderTexture::SetActive(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                              RenderTexture* texture, int mipLevel, CubemapFace face, uint32_t flags)
{
    if (!IsGfxDevice() || count < 1)
        return false;
    GfxDevice& device = GetGfxDevice();
    if (!IsEnabled())
    {
        // Without render-to-texture support every call is redirected to the back buffer. This
        // overwrites the caller's array of surfaces.
        for (int i = 0; i < count; ++i)
            colorSurfaces[i].Reset();
        colorSurfaces[0] = device.GetBackBufferColorSurface();
        depthSurface = device.GetBackBufferDepthSurface();
    }
    RenderSurfaceBase* first = colorSurfaces[0].object;
    const bool renderTextureSurface = first != nullptr && !first->backBuffer;
    // The back buffer counts as 1x1, so the clamp below leaves it only mip level 0.
    const int width = renderTextureSurface ? first->width : 1, height = renderTextureSurface ? first->height : 1;
    mipLevel = std::clamp(mipLevel, 0, CalculateMipMapCount3D(width, height, 1) - 1);

    const RenderSurfaceHandle previousColor = device.GetActiveRenderColorSurface(0);
    const RenderSurfaceHandle previousDepth = device.GetActiveRenderDepthSurface();
    // The outgoing multisampled texture must be resolved while the device still records it as
    // active. Staying on the same colour surface skips this unless the resolve is forced.
    if (colorSurfaces[0] != previousColor || (flags & kFlagForceResolve) != 0)
    {
        RenderTexture* previous = device.GetActiveRenderTexture();
        if (previous != nullptr && previous->GetAntiAliasing() >= 2)
            previous->ResolveAntiAliasedSurface();
    }
    // The public flags and the device's bits have different values, so they are translated one by
    // one: 4 and 8 together (12) become 1 and 2 (3), while 2 becomes 8.
    uint32_t deviceFlags = 0;
    if (flags & kFlagForceResolve)
        deviceFlags |= 8;
    if (flags & kFlagDontRestoreColor)
        deviceFlags |= 1;
    if (flags & kFlagDontRestoreDepth)
        deviceFlags |= 2;
    // Called even when the surfaces are unchanged, because the mip level, face or flags may
    // differ.
    device.SetRenderTargets(count, colorSurfaces, depthSurface, mipLevel, face, deviceFlags);
    // False here means that the same render texture surfaces were already current, not that the
    // call failed; the viewport is then left alone too. The back buffer never takes this exit, so
    // its viewport follows the current window rectangle unless kFlagDontSetViewport is given.
    if (colorSurfaces[0] == previousColor && depthSurface == previousDepth && renderTextureSurface)
        return false;
    device.SetActiveRenderTexture(texture);
    // A device whose textures start at the top row (Metal) renders into
    // textures upside down; OpenGL ES textures start at the bottom.
    device.SetInvertProjectionMatrix(renderTextureSurface && !device.UsesOpenGLTextureCoords());
    if ((flags & kFlagDontSetViewport) == 0)
    {
        // The viewport covers the chosen mip level and never falls below one pixel: 256x64 at
        // level 7 gives 2x1, since 64 >> 7 is 0.
        if (renderTextureSurface)
            device.SetViewport(0, 0, std::max(1, width >> mipLevel), std::max(1, height >> mipLevel));
        else
        {
            int window[4];
            GetBackBufferWindowRect(window);
            device.SetViewport(window[0], window[1], window[2], window[3]);
        }
    }
    return true;
}

void RenderTexture::FindAndSetSRGBWrite(RenderTexture* texture)
{
    // Conversion on write needs active colour space 1. Null stands for the back buffer, which then
    // always converts, while a texture does so only if it was set up as sRGB.
    if (IsGfxDevice())
        GetGfxDevice().SetSRGBWrite(GetActiveColorSpace() == 1 && (texture == nullptr || texture->m_SRGB));
}

// --- shader side ---

void RenderTexture::ApplySettings()
{
    if (IsDepthRTFormat(m_ColorFormat) || m_DepthIsTexture)
        m_TextureSettings.m_Aniso = 0;
    const TextureColorSpace colorSpace = GetActiveTextureColorSpace();
    m_TextureSettings.Apply(GetTextureID(), GetDimension(), HasMipMap(), colorSpace, false);
    // The depth texture has its own id, so filter and wrap settings have to be applied to it
    // separately.
    if (m_DepthIsTexture)
        m_TextureSettings.Apply(m_SecondaryTexID, GetDimension(), HasMipMap(), colorSpace, false);
    NotifyMipBiasChanged();
}

void RenderTexture::UpdateTexelSize()
{
    SetUVScale(1.0f, 1.0f);
    NotifyUVScaleChanged();
    // With a zero dimension the previous texel size stays, which avoids a division by zero. A
    // 256x128 texture gets 0.00390625 by 0.0078125.
    if (m_Width != 0 && m_Height != 0)
        SetTexelSize(1.0f / static_cast<float>(m_Width), 1.0f / static_cast<float>(m_Height));
}

void RenderTexture::CorrectVerticalTexelSize(bool shouldBePositive)
{
    // Only textures addressed from the top row are read upside down.
    if (!IsGfxDevice() || GetGfxDevice().UsesOpenGLTextureCoords())
        return;
    // Starting from the absolute value makes repeated calls give the same result instead of
    // flipping the sign each time. For a height of 128, false gives -0.0078125; a zero size stays
    // plain zero.
    const float size = std::fabs(GetTexelSizeY());
    SetTexelSize(GetTexelSizeX(), shouldBePositive || size == 0.0f ? size : -size);
}

void RenderTexture::SetGlobalProperty(const char* propertyName)
{
    SetGlobalProperty(Facetry::FastPropertyName(propertyName));
}

Facetry::TexEnv* RenderTexture::SetGlobalProperty(Facetry::FastPropertyName name)
{
    if (Facetry::g_GlobalProperties == nullptr)
        return nullptr;
    // Size, texel size and UV scale are passed as they are now, so a later resize or
    // CorrectVerticalTexelSize needs another call to reach the global sheet.
    Facetry::TexEnv* texEnv =
        Facetry::g_GlobalProperties->SetRectTextureID(name, GetTextureID(), m_Width, m_Height, GetTexelSizeX(),
                                                       GetTexelSizeY(), GetUVScaleX(), GetUVScaleY());
    if (texEnv == nullptr)
        return nullptr;
    // Identity matrix, no matrix name, unit scale and zero offset: a global render texture is
    // sampled with unmodified coordinates.
    texEnv->SetTextureMatrix(Matrix4x4f::identity);
    texEnv->SetMatrixName(Facetry::FastPropertyName());
    texEnv->SetTextureScale(1.0f, 1.0f);
    texEnv->SetTextureOffset(0.0f, 0.0f);
    return texEnv;
}
