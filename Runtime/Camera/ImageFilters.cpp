// A camera's image filters: ordered registration, the frame's temporary
// targets, the ping-pong chain with its switch to low dynamic range, and
// the full-screen blits the filters draw with.
#include "Runtime/Camera/ImageFilters.h"

#include <algorithm>

#include "External/facetry/Library/CachedPropertyName.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/MaterialHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

// Runs a camera's full-screen filters in two stages, after the opaque geometry and at the end.
// Prepare takes two temporary targets, GetTargetAfterOpaque tells which of them is in use once the
// first stage is done, and DoRender must run the after-opaque stage before the final one, which
// releases both targets. Within a stage a filter callback reads one buffer and writes another, and
// the two normally swap roles for the next filter. This global describes the running step, so that
// a target lookup made inside a callback can pair the output with the source's depth.
ImageFilterRedirect gImageFilterRedirect;

namespace
{
const int kDataSizeUsageMode = 6;
HiddenMaterial gBlitMaterial("Hidden/BlitCopy");
bool gReportedNoNPOT = false;

bool HasNPOTRenderTextures()
{
    return gGraphicsCaps.npotRenderTextureSupport != 0;
}

bool IsLinear()
{
    return GetActiveColorSpace() == 1;
}

// A filter is identified by its component and function alone. The afterOpaque flag does not count,
// which is why RemoveImageFilter searches both lists.
bool SameFilter(const ImageFilter& a, const ImageFilter& b)
{
    return a.component == b.component && a.renderFunc == b.renderFunc;
}

// Ends the frame Blit had to begin, also when unwinding.
class FrameScope
{
public:
    // Inside a running frame this begins nothing and therefore ends nothing, so Blit works both
    // within a frame and outside one.
    explicit FrameScope(GfxDevice& device) : m_Device(device), m_Began(!device.IsInsideFrame())
    {
        if (m_Began)
            m_Device.BeginFrame();
    }
    ~FrameScope()
    {
        if (m_Began)
            m_Device.EndFrame();
    }
    FrameScope(const FrameScope&) = delete;
    FrameScope& operator=(const FrameScope&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Began;
};
}  // namespace

int GetImageFilterSortIndex(Vexel::Component* component)
{
    // A filter without a component or game object gets -1 and so sorts ahead of components whose
    // index is 0 or more.
    if (component == nullptr)
        return -1;
    Vexel::GameObject* gameObject = component->GetGameObjectPtr();
    if (gameObject == nullptr)
        return -1;
    return gameObject->GetComponentIndex(component);
}

ImageFilters::~ImageFilters()
{
    // ReleaseTarget needs the buffer manager, so without one the targets are left alone. Otherwise
    // this returns the targets of a Prepare that no final stage followed.
    if (GetRenderBufferManagerPtr() == nullptr)
        return;
    ReleaseTarget(m_TargetBeforeOpaque);
    ReleaseTarget(m_TargetAfterOpaque);
}

void ImageFilters::AddImageFilter(const ImageFilter& filter)
{
    std::vector<ImageFilter>& list = filter.afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    const int index = GetImageFilterSortIndex(filter.component);
    auto position = list.begin();
    // Searches from the back for the last entry whose index is not greater, so filters with equal
    // indices keep their order of registration. Adding index 2 to 0, 2, 2, 5 puts it just before
    // the 5; with no such entry it goes to the front.
    for (auto it = list.end(); it != list.begin();)
    {
        --it;
        if (GetImageFilterSortIndex(it->component) <= index)
        {
            position = it + 1;
            break;
        }
    }
    list.insert(position, filter);
}

void ImageFilters::RemoveImageFilter(const ImageFilter& filter)
{
    for (std::vector<ImageFilter>* list : {&m_AfterOpaqueFilters, &m_FinalFilters})
    {
        list->erase(std::remove_if(list->begin(), list->end(),
                                   [&](const ImageFilter& entry) { return SameFilter(entry, filter); }),
                    list->end());
    }
}

bool ImageFilters::IsRegistered(const ImageFilter& filter) const
{
    const std::vector<ImageFilter>& list = filter.afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    return std::any_of(list.begin(), list.end(), [&](const ImageFilter& entry) { return SameFilter(entry, filter); });
}

void ImageFilters::ForgetChainBuffer(RenderTexture* texture)
{
    m_ChainBuffers.erase(std::remove(m_ChainBuffers.begin(), m_ChainBuffers.end(), texture), m_ChainBuffers.end());
}

void ImageFilters::ReleaseTarget(RenderTexture* texture)
{
    if (texture != nullptr)
        GetRenderBufferManager().ReleaseTempBuffer(texture);
}

RenderTexture* ImageFilters::GetTemporaryRT(bool depth, bool hdr, bool linear, int antiAliasing, bool fullWidth,
                                            bool fullHeight)
{
    GfxDevice& device = GetGfxDevice();
    const RenderTextureFormat format = hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
    // Only a low-range target in linear colour space asks for sRGB conversion; a high-range one
    // stays linear in either colour space.
    const RenderTextureReadWrite readWrite = linear && !hdr ? kRTReadWriteSRGB : kRTReadWriteLinear;
    RenderTexture* texture =
        GetRenderBufferManager().GetTempBuffer(fullWidth ? -2 : -1, fullHeight ? -2 : -1,
                                               depth ? kDepthFormat24 : kDepthFormatNone, format, 0, readWrite,
                                               antiAliasing);
    if (texture != nullptr)
        texture->CorrectVerticalTexelSize(true);
    return texture;
}

void ImageFilters::Prepare(bool needsRenderTexture, bool hdr, int antiAliasing)
{
    if (!HasAnyFilters() && !needsRenderTexture)
        return;
    if (!HasNPOTRenderTextures())
    {
        // Prepare may run every frame, so the message is logged once, until CleanupClass resets
        // the flag.
        if (!gReportedNoNPOT)
        {
            gReportedNoNPOT = true;
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        }
        return;
    }
    const bool linear = IsLinear();
    m_TargetBeforeOpaque = GetTemporaryRT(true, hdr, linear, antiAliasing, false, false);
    // One after-opaque filter that converts to low range is enough to make this target low range,
    // since it receives the result of the whole stage.
    const bool hdrAfter =
        hdr && std::none_of(m_AfterOpaqueFilters.begin(), m_AfterOpaqueFilters.end(),
                            [](const ImageFilter& filter) { return filter.transformsToLDR; });
    m_TargetAfterOpaque = GetTemporaryRT(false, hdrAfter, linear, antiAliasing, false, false);
}

RenderTexture* ImageFilters::GetTargetAfterOpaque(bool needsRenderTexture, bool usesScreen) const
{
    // DoRender applies the same rule in other forms to choose the after-opaque stage's destination
    // and the final stage's source. The three must change together, or the final stage would read
    // a target that was not written. With filters in both stages, the screen in use and no render
    // texture needed, for example, all three leave m_TargetAfterOpaque out.
    if (m_AfterOpaqueFilters.empty() || (m_FinalFilters.empty() && !needsRenderTexture) ||
        (usesScreen && !needsRenderTexture))
        return m_TargetBeforeOpaque;
    return m_TargetAfterOpaque;
}

RenderTexture* ImageFilters::SwitchTargetToLDR(RenderTexture* texture, bool linear)
{
    if (texture == nullptr)
        return nullptr;
    // The new buffer takes over the old one's role: the member that named the old buffer now names
    // the new one, and a buffer that was neither target is listed in m_ChainBuffers. This way each
    // is returned once. For a null input nothing is allocated here; DoRender then takes a buffer
    // itself.
    RenderTexture* ldr = GetTemporaryRT(false, false, linear, 1, false, false);
    ReleaseTarget(texture);
    ForgetChainBuffer(texture);
    if (m_TargetBeforeOpaque == texture)
        m_TargetBeforeOpaque = ldr;
    else if (m_TargetAfterOpaque == texture)
        m_TargetAfterOpaque = ldr;
    else if (ldr != nullptr)
        m_ChainBuffers.push_back(ldr);
    return ldr;
}

void ImageFilters::ReleaseTargetForLDR(RenderTexture** slot)
{
    if (*slot == nullptr)
        return;
    // Every reference goes along with the buffer, in the chain list, the two members and the
    // caller's slot, so that the end of the stage cannot release it again.
    ReleaseTarget(*slot);
    ForgetChainBuffer(*slot);
    if (m_TargetBeforeOpaque == *slot)
        m_TargetBeforeOpaque = nullptr;
    if (m_TargetAfterOpaque == *slot)
        m_TargetAfterOpaque = nullptr;
    *slot = nullptr;
}

void ImageFilters::DoRender(RenderTexture* destination, bool needsRenderTexture, bool afterOpaque, bool usesScreen,
                            bool hdr)
{
    if (!HasNPOTRenderTextures())
        return;
    GfxDevice& device = GetGfxDevice();
    const bool linear = IsLinear();
    m_TargetFinal = device.GetActiveRenderTexture();

    RenderTexture* source;
    if (afterOpaque)
    {
        source = m_TargetBeforeOpaque;
        if ((!m_FinalFilters.empty() && !usesScreen) || needsRenderTexture)
            destination = m_TargetAfterOpaque;
    }
    else
    {
        const bool fromAfterOpaque = !m_AfterOpaqueFilters.empty() && (!m_FinalFilters.empty() || needsRenderTexture) &&
                                     (needsRenderTexture || !usesScreen);
        source = fromAfterOpaque ? m_TargetAfterOpaque : m_TargetBeforeOpaque;
    }

    // Saved here and restored at the end, so a stage started from within a callback leaves the
    // outer stage's redirect intact.
    const ImageFilterRedirect savedRedirect = gImageFilterRedirect;
    gImageFilterRedirect = ImageFilterRedirect{false, source, destination};

    // A callback may add or remove filters (its own or others'): the walk
    // goes over a copy, and a filter removed meanwhile is not called.
    const std::vector<ImageFilter> chain = afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    RenderTexture* spare = nullptr;
    bool hdrNow = hdr;
    bool ranAny = false;
    for (size_t i = 0; i < chain.size(); ++i)
    {
        const ImageFilter& filter = chain[i];
        if (!IsRegistered(filter))
            continue;
        bool last = true;
        // Looks ahead for a filter that is still registered; if there is none, this one writes the
        // destination directly. It is worked out anew at each step because an earlier callback may
        // have removed the rest.
        for (size_t j = i + 1; j < chain.size() && last; ++j)
            last = !IsRegistered(chain[j]);

        RenderTexture* output;
        if (last)
            output = destination;
        else
        {
            // The output of a converting filter must be low range, so a high-range spare is
            // replaced first, and buffers taken later in the stage follow hdrNow. The last filter
            // needs no switch, as it writes the destination.
            if (filter.transformsToLDR && hdrNow)
            {
                spare = SwitchTargetToLDR(spare, linear);
                hdrNow = false;
            }
            if (spare == nullptr)
            {
                spare = GetTemporaryRT(false, hdrNow, linear, 1, false, false);
                if (spare != nullptr)
                    m_ChainBuffers.push_back(spare);
            }
            output = spare;
        }

        gImageFilterRedirect.source = source;
        gImageFilterRedirect.destination = output;
        // Must be set before the lookup below, which lends the source's depth surface to the
        // output only while the redirect is active.
        gImageFilterRedirect.active = true;
        RenderSurfaceHandle color, depth;
        GetDestRenderTargetSurfaces(output, color, depth);
        if (color != device.GetBackBufferColorSurface())
            device.DiscardContents(color);
        const RenderSurfaceHandle sourceDepth =
            source != nullptr ? source->GetDepthSurfaceHandle() : RenderSurfaceHandle();
        // Depth shared with the source, or belonging to the back buffer, is not discarded, because
        // it does not belong to this output alone.
        if ((depth.IsValid() && depth == sourceDepth) || depth == device.GetBackBufferDepthSurface())
            device.IgnoreNextUnresolveOnRS(depth);
        else
            device.DiscardContents(depth);

        filter.renderFunc(filter.component, source, output);
        gImageFilterRedirect.active = false;
        ranAny = true;

        // With three filters, source S and destination D, the first draws from S to a new buffer
        // T, the second from T back to S, and the third from S to D. While the range stays the
        // same, one extra buffer thus serves a chain of any length.
        RenderTexture* old = source;
        source = output;
        // The source just read may be high range and must not become the next output. It is
        // released, and the next filter that needs a buffer takes a fresh low-range one.
        if (filter.transformsToLDR && hdr && !hdrNow)
        {
            ReleaseTargetForLDR(&old);
            spare = nullptr;
        }
        else
            spare = old;
        if (spare != nullptr)
            spare->CorrectVerticalTexelSize(true);
    }

    // The copy when the stage has nothing to do, and when a callback
    // removed the filter that was to write the destination.
    const bool copy = (!afterOpaque && needsRenderTexture && chain.empty()) || (ranAny && source != destination);
    if (copy)
        Blit(source, destination);
    // If the stage neither ran a chain nor copied, m_TargetFinal stays the texture that was active
    // on entry.
    if (!chain.empty() || copy)
        m_TargetFinal = destination;

    // Every buffer the chain took goes back, also one a filter no longer
    // reads after the ping-pong moved on.
    for (RenderTexture* texture : m_ChainBuffers)
    {
        // The two targets are left out because they outlive the after-opaque stage and are
        // released separately below, in the final one.
        if (texture != m_TargetBeforeOpaque && texture != m_TargetAfterOpaque)
            ReleaseTarget(texture);
    }
    m_ChainBuffers.clear();

    if (!afterOpaque)
    {
        // m_TargetFinal must not go on pointing at a target that is about to be released.
        if (m_TargetFinal == m_TargetAfterOpaque)
            m_TargetFinal = nullptr;
        ReleaseTarget(m_TargetBeforeOpaque);
        ReleaseTarget(m_TargetAfterOpaque);
        m_TargetBeforeOpaque = nullptr;
        m_TargetAfterOpaque = nullptr;
    }
    device.SetSRGBWrite(false);
    gImageFilterRedirect = savedRedirect;
}

void ImageFilters::GetDestRenderTargetSurfaces(RenderTexture* texture, RenderSurfaceHandle& color,
                                               RenderSurfaceHandle& depth)
{
    if (texture == nullptr)
    {
        GfxDevice& device = GetGfxDevice();
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        return;
    }
    if (!texture->IsCreated())
        texture->Create();
    RenderTexture* source = gImageFilterRedirect.source;
    // The output borrows its source's depth only when both have the same size, since colour and
    // depth are bound together. Other textures, and lookups outside a callback, get their own
    // depth surface.
    if (gImageFilterRedirect.active && texture == gImageFilterRedirect.destination && source != nullptr &&
        source->GetWidth() == texture->GetWidth() && source->GetHeight() == texture->GetHeight())
    {
        if (!source->IsCreated())
            source->Create();
        color = texture->GetColorSurfaceHandle();
        depth = source->GetDepthSurfaceHandle();
        return;
    }
    color = texture->GetColorSurfaceHandle();
    depth = texture->GetDepthSurfaceHandle();
}

void ImageFilters::SetCurrentRenderTarget(RenderTexture* texture, uint32_t flags)
{
    RenderSurfaceHandle color, depth;
    GetDestRenderTargetSurfaces(texture, color, depth);
    RenderTexture::SetActive(1, &color, depth, texture, 0, kCubeFaceUnknown, flags);
    // Follows the new target, so sRGB writing can be left on; DoRender switches it off when its
    // stage ends.
    RenderTexture::FindAndSetSRGBWrite(texture);
}

Vexel::Material* ImageFilters::GetBlitCopyMaterial()
{
    return gBlitMaterial.Get();
}

void ImageFilters::Blit(Texture* source, RenderTexture* destination)
{
    Vexel::Material* material = gBlitMaterial.Get();
    if (material != nullptr)
        Blit(source, destination, material, -1, true);
}

void ImageFilters::Blit(Texture* source, RenderTexture* destination, Vexel::Material* material, int pass,
                        bool setRenderTarget)
{
    if (material == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    // Declared before savedMatrices and therefore destroyed after it, so the frame is still open
    // when that object goes.
    FrameScope frame(device);
    RenderTexture* active = device.GetActiveRenderTexture();
    const bool multisampled = active != nullptr && active->GetAntiAliasing() > 1;
    // When a multisampled target is active, the destination is set even if the caller asked not
    // to, with the flag that forces a resolve.
    if (setRenderTarget || multisampled)
        SetCurrentRenderTarget(destination, multisampled ? RenderTexture::kFlagForceResolve : 0);

    bool flip = false;
    float u = 1.0f, v = 1.0f;
    if (source != nullptr)
    {
        static const Facetry::CachedPropertyName kMainTex("_MainTex");
        if (material->HasProperty(kMainTex))
            SetMaterialTexture(*material, kMainTex, source);
        // A negative vertical texel size marks an upside-down source; the quad then swaps its top
        // and bottom texture coordinates.
        flip = source->GetTexelSizeY() < 0.0f;
        // In this mode the image may fill only part of the texture: 100 of 128 texels across gives
        // u = 0.78125. The size checks also keep the divisions away from zero.
        if (source->GetUsageMode() == kDataSizeUsageMode && source->GetGLWidth() > 0 && source->GetGLHeight() > 0)
        {
            u = static_cast<float>(source->GetDataWidth()) / static_cast<float>(source->GetGLWidth());
            v = static_cast<float>(source->GetDataHeight()) / static_cast<float>(source->GetGLHeight());
        }
    }

    DeviceMVPMatricesState savedMatrices(device);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, false, device);
    const int passCount = material->GetPassCount();
    // A pass of -1 draws every pass in order, one quad each. Other values outside 0 to passCount -
    // 1 are logged and draw nothing, although the target may already have been switched. A pass
    // whose SetPass returns null is skipped silently.
    if (pass == -1)
    {
        for (int p = 0; p < passCount; ++p)
        {
            if (material->SetPass(p, 0, true) != nullptr)
                DrawQuadNoGPUTimestamp(device, flip, u, v);
        }
    }
    else if (pass < 0 || pass >= passCount)
        ErrorString("Invalid pass number for Graphics.Blit");
    else if (material->SetPass(pass, 0, true) != nullptr)
        DrawQuadNoGPUTimestamp(device, flip, u, v);
}

void ImageFilters::DrawQuadNoGPUTimestamp(GfxDevice& device, bool flip, float u, float v)
{
    device.ImmediateBegin(kPrimitiveQuads);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    // Each texture coordinate applies to the vertex that follows it, so the pairs must stay in
    // order. With flip and v = 0.75, the corner at y = 0 reads 0.75 and the one at y = 1 reads 0.
    device.ImmediateTexCoordAll(0.0f, flip ? v : 0.0f, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, flip ? 0.0f : v, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u, flip ? 0.0f : v, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u, flip ? v : 0.0f, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

void ImageFilters::CleanupClass()
{
    // The material is an object of the object model, which frees it with
    // everything else; only the reference is forgotten.
    gBlitMaterial.Forget();
    gReportedNoNPOT = false;
}
