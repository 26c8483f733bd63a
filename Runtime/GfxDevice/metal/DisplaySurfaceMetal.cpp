// Metal display surfaces and the Metal frame (see DisplaySurfaceMetal.h).
#include "Runtime/GfxDevice/metal/DisplaySurfaceMetal.h"

#include <atomic>

#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Math/Rect.h"

namespace
{
// Builds the textures and engine surfaces a display renders into and drives one Metal frame over
// them. The set-up functions choose between drawing into textures of the rendering size and
// drawing straight into the drawable, and wrap the choice in engine surface records. A frame then
// runs in a fixed order: PrepareFrameRenderingMTL advances the shared counter, PrepareRenderingMTL
// takes a drawable and puts its texture into the records, PreparePresentMTL and PresentMTL finish
// the picture and queue it, and TeardownFrameRenderingMTL commits the command buffer. Records are
// updated in place, so pointers to them survive from frame to frame.
std::atomic<uint32_t> s_MetalFrameCounter{0};

// The texture type and the sample count follow the same test, so a count of 0 or 1 gives a plain
// texture with one sample. The result is null when the device makes no texture, hence the check
// before the label is set.
std::shared_ptr<mtlshim::Texture> NewDisplayTextureMTL(mtlshim::Device& device, int pixelFormat, int width,
                                                       int height, int samples, const char* label)
{
    mtlshim::TextureDescriptor desc;
    desc.textureType = samples > 1 ? 4 : 2;
    desc.width = width;
    desc.height = height;
    desc.depth = 1;
    desc.pixelFormat = pixelFormat;
    desc.arrayLength = 1;
    desc.mipmapLevelCount = 1;
    desc.sampleCount = samples > 1 ? samples : 1;
    std::shared_ptr<mtlshim::Texture> texture = device.newTextureWithDescriptor(desc);
    if (texture && label != nullptr)
        texture->label = label;
    return texture;
}

// Reuses the caller's record when there is one, so its address stays the same for whoever holds
// it; a null record is allocated and then belongs to the caller, to be freed with
// VexelDestroyExternalSurfaceMTL.
RenderSurfaceRecordMetal* SurfaceRecordMTL(RenderSurfaceRecordMetal* surface, bool isColor, int width, int height,
                                           int samples)
{
    if (surface == nullptr)
        surface = new RenderSurfaceRecordMetal();
    RenderSurfaceMetal& s = surface->metal;
    // Starting from a fresh value drops the old texture references and the dummy flag in this
    // half. Without it a record that changes from dummy to real, as happens when a drawable
    // arrives, would keep that flag.
    s = RenderSurfaceMetal();
    s.width = width;
    s.height = height;
    s.samples = samples > 1 ? samples : 1;
    s.colorSurface = isColor;
    s.backBuffer = true;
    surface->width = width;
    surface->height = height;
    surface->samples = s.samples;
    surface->colorSurface = isColor;
    surface->backBuffer = true;
    surface->textureID = 0;
    return surface;
}
}  // namespace

RenderSurfaceRecordMetal* VexelCreateExternalColorSurfaceMTL(RenderSurfaceRecordMetal* surface,
                                                             std::shared_ptr<mtlshim::Texture> texture,
                                                             std::shared_ptr<mtlshim::Texture> resolve, int width,
                                                             int height, int samples)
{
    surface = SurfaceRecordMTL(surface, true, width, height, samples);
    surface->metal.texture = std::move(texture);
    // The second texture of a colour surface is its resolve target; null means that nothing is
    // resolved. For depth surfaces the same member holds the stencil texture.
    surface->metal.secondTexture = std::move(resolve);
    return surface;
}

RenderSurfaceRecordMetal* VexelCreateExternalDepthSurfaceMTL(RenderSurfaceRecordMetal* surface,
                                                             std::shared_ptr<mtlshim::Texture> depth,
                                                             std::shared_ptr<mtlshim::Texture> stencil, int width,
                                                             int height, int samples)
{
    surface = SurfaceRecordMTL(surface, false, width, height, samples);
    surface->metal.texture = std::move(depth);
    surface->metal.secondTexture = std::move(stencil);
    return surface;
}

// A dummy has a size but no texture. It stands in for the drawable's surface until
// PrepareRenderingMTL fills the same record with the real texture.
RenderSurfaceRecordMetal* VexelCreateDummySurfaceMTL(RenderSurfaceRecordMetal* surface, bool isColor, int width,
                                                     int height)
{
    surface = SurfaceRecordMTL(surface, isColor, width, height, 1);
    surface->metal.flags = RenderSurfaceMetal::kSurfaceDummy;
    surface->flags = RenderSurfaceMetal::kSurfaceDummy;
    return surface;
}

void VexelDestroyExternalSurfaceMTL(RenderSurfaceRecordMetal* surface)
{
    // A null surface is fine here, which the set-up and teardown below rely on. The caller must
    // clear its own pointer afterwards.
    delete surface;
}

void VexelSetAsDefaultFBOMetal(RenderSurfaceRecordMetal* color, RenderSurfaceRecordMetal* depth)
{
    metal::SetAsDefaultFBO(color, depth);
}

void VexelSetFBOMetal(RenderSurfaceRecordMetal* color, RenderSurfaceRecordMetal* depth)
{
    // Without a device or a colour surface the current target is left as it was. A null depth
    // surface is passed on in its handle.
    GfxDeviceMetal* device = GetMetalDevice();
    if (device == nullptr || color == nullptr)
        return;
    RenderSurfaceHandle colorHandle(color);
    device->SetRenderTargets(1, &colorHandle, RenderSurfaceHandle(depth), 0, kCubeFacePX);
}

void VexelBlitToSystemFBOMetal(mtlshim::Texture* texture, int, int, int systemWidth, int systemHeight)
{
    GfxDeviceMetal* device = GetMetalDevice();
    if (device == nullptr || texture == nullptr)
        return;
    IMetalDeviceHost* host = GetIMetalDeviceHost();
    // The window rectangle is changed only if the host could report the present one, because
    // otherwise there would be nothing to put back after the draw.
    Rectf window;
    const bool hasWindow = host != nullptr && host->GetWindowRect(window);
    if (hasWindow)
        host->SetWindowRect(Rectf(0.0f, 0.0f, float(systemWidth), float(systemHeight)));
    device->DrawTextureOverTarget(texture, systemWidth, systemHeight);
    if (hasWindow)
        host->SetWindowRect(window);
    metal::FinishCurrentRenderTarget();
}

void DestroySystemRenderingSurfaceMTL(VexelDisplaySurfaceMTL& surface)
{
    surface.systemColorTexture.reset();
}

void CreateSystemRenderingSurfaceMTL(VexelDisplaySurfaceMTL& surface)
{
    // Drops the reference to the last drawable's texture before the layer is set up again, since
    // that texture has the old size. A new one comes with the next drawable.
    DestroySystemRenderingSurfaceMTL(surface);
    if (surface.layer != nullptr)
    {
        mtlshim::MetalLayer& layer = *surface.layer;
        layer.presentsWithTransaction = false;
        layer.drawsAsynchronously = true;
        const float opaqueBlack[4] = {0, 0, 0, 1};
        std::copy(opaqueBlack, opaqueBlack + 4, layer.backgroundColor);
        layer.device = surface.device;
        layer.pixelFormat = metal::kPixelBGRA8Unorm;
        // The drawable's texture is read by screenshots and the blit.
        layer.framebufferOnly = false;
        layer.width = surface.systemWidth;
        layer.height = surface.systemHeight;
    }
    surface.colorFormat = metal::kPixelBGRA8Unorm;
}

void DestroyRenderingSurfaceMTL(VexelDisplaySurfaceMTL& surface)
{
    surface.targetColorRT.reset();
    surface.targetAAColorRT.reset();
}

// Makes only the textures this configuration needs. A 1280x720 rendering on a 1920x1080 display
// with 4 samples gets both; at equal sizes with 4 samples only the multisampled one is made, and
// with 1 sample neither, so the drawable is rendered to directly. Run it before
// CreateVexelRenderBuffersMTL, which decides by which textures exist.
void CreateRenderingSurfaceMTL(VexelDisplaySurfaceMTL& surface)
{
    DestroyRenderingSurfaceMTL(surface);
    if (!surface.device)
        return;
    if (surface.targetWidth != surface.systemWidth || surface.targetHeight != surface.systemHeight)
        surface.targetColorRT = NewDisplayTextureMTL(*surface.device, metal::kPixelBGRA8Unorm, surface.targetWidth,
                                                     surface.targetHeight, 1, "targetColorRT");
    if (surface.msaaSamples > 1)
        surface.targetAAColorRT = NewDisplayTextureMTL(*surface.device, metal::kPixelBGRA8Unorm, surface.targetWidth,
                                                       surface.targetHeight, surface.msaaSamples, "targetAAColorRT");
}

void DestroySharedDepthbufferMTL(VexelDisplaySurfaceMTL& surface)
{
    surface.depthTexture.reset();
    surface.stencilTexture.reset();
}

void CreateSharedDepthbufferMTL(VexelDisplaySurfaceMTL& surface)
{
    DestroySharedDepthbufferMTL(surface);
    if (!surface.device)
        return;
    // Size and sample count are those of the colour target, as attachments of one Metal pass must
    // agree in sample count.
    surface.depthTexture = NewDisplayTextureMTL(*surface.device, metal::kPixelDepth32Float, surface.targetWidth,
                                                surface.targetHeight, surface.msaaSamples, nullptr);
    surface.stencilTexture = NewDisplayTextureMTL(*surface.device, metal::kPixelStencil8, surface.targetWidth,
                                                  surface.targetHeight, surface.msaaSamples, nullptr);
}

void CreateVexelRenderBuffersMTL(VexelDisplaySurfaceMTL& surface)
{
    const int tw = surface.targetWidth, th = surface.targetHeight, samples = surface.msaaSamples;
    // With a multisampled target the resolve goes to targetColorRT. If that is null, the sizes are
    // equal and PrepareRenderingMTL later supplies the drawable's texture as the resolve target.
    if (surface.targetAAColorRT)
        surface.vexelColorBuffer = VexelCreateExternalColorSurfaceMTL(surface.vexelColorBuffer, surface.targetAAColorRT,
                                                                      surface.targetColorRT, tw, th, samples);
    else if (surface.targetColorRT)
        surface.vexelColorBuffer =
            VexelCreateExternalColorSurfaceMTL(surface.vexelColorBuffer, surface.targetColorRT, nullptr, tw, th, samples);
    else
        surface.vexelColorBuffer =
            VexelCreateDummySurfaceMTL(surface.vexelColorBuffer, true, surface.systemWidth, surface.systemHeight);
    surface.vexelDepthBuffer = VexelCreateExternalDepthSurfaceMTL(surface.vexelDepthBuffer, surface.depthTexture,
                                                                  surface.stencilTexture, tw, th, samples);
    // A separate system pair is needed only when the rendering has its own texture and must be
    // drawn over the drawable. Otherwise the engine's own colour surface ends in the drawable, and
    // a pair left from an earlier configuration is freed.
    if (surface.targetColorRT)
    {
        surface.systemColorBuffer =
            VexelCreateDummySurfaceMTL(surface.systemColorBuffer, true, surface.systemWidth, surface.systemHeight);
        surface.systemDepthBuffer =
            VexelCreateDummySurfaceMTL(surface.systemDepthBuffer, false, surface.systemWidth, surface.systemHeight);
    }
    else
    {
        VexelDestroyExternalSurfaceMTL(surface.systemColorBuffer);
        VexelDestroyExternalSurfaceMTL(surface.systemDepthBuffer);
        surface.systemColorBuffer = surface.systemDepthBuffer = nullptr;
    }
}

void DestroyVexelRenderBuffersMTL(VexelDisplaySurfaceMTL& surface)
{
    VexelDestroyExternalSurfaceMTL(surface.vexelColorBuffer);
    VexelDestroyExternalSurfaceMTL(surface.systemColorBuffer);
    VexelDestroyExternalSurfaceMTL(surface.vexelDepthBuffer);
    VexelDestroyExternalSurfaceMTL(surface.systemDepthBuffer);
    // All four pointers are cleared so that a second call, or a later create, does not touch freed
    // records.
    surface.vexelColorBuffer = surface.systemColorBuffer = nullptr;
    surface.vexelDepthBuffer = surface.systemDepthBuffer = nullptr;
}

uint32_t PrepareFrameRenderingMTL(VexelDisplaySurfaceMTL& mainSurface)
{
    // fetch_add returns the old value, so one is added to get this frame's index: the first frame
    // is 1, and 0 means that no frame has started.
    const uint32_t frameIndex = s_MetalFrameCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
    if (mainSurface.vexelColorBuffer != nullptr && mainSurface.vexelDepthBuffer != nullptr)
        metal::StartFrame(mainSurface.vexelColorBuffer, mainSurface.vexelDepthBuffer, static_cast<int>(frameIndex));
    else
        metal::StartFrame(mainSurface.systemColorBuffer, mainSurface.systemDepthBuffer, static_cast<int>(frameIndex));
    return frameIndex;
}

void PrepareRenderingMTL(VexelDisplaySurfaceMTL& surface)
{
    // The previous drawable is released before the next is requested, because a Metal layer hands
    // out drawables from a small pool.
    surface.drawable.reset();
    surface.drawable = surface.layer != nullptr ? surface.layer->nextDrawable() : nullptr;
    // With no layer or no drawable the texture is null, and the records below are still updated,
    // so they do not keep the texture of the previous frame.
    surface.systemColorTexture = surface.drawable ? surface.drawable->texture : nullptr;
    // The drawable goes where the picture finally lands: into the system surface when there is a
    // separate target, as the resolve texture when only multisampling is on, or as the colour
    // texture itself.
    if (surface.targetColorRT)
        surface.systemColorBuffer = VexelCreateExternalColorSurfaceMTL(
            surface.systemColorBuffer, surface.systemColorTexture, nullptr, surface.systemWidth, surface.systemHeight, 1);
    else if (surface.targetAAColorRT)
        surface.vexelColorBuffer =
            VexelCreateExternalColorSurfaceMTL(surface.vexelColorBuffer, surface.targetAAColorRT,
                                               surface.systemColorTexture, surface.targetWidth, surface.targetHeight,
                                               surface.msaaSamples);
    else
        surface.vexelColorBuffer =
            VexelCreateExternalColorSurfaceMTL(surface.vexelColorBuffer, surface.systemColorTexture, nullptr,
                                               surface.targetWidth, surface.targetHeight, 1);
    if (surface.vexelColorBuffer != nullptr && surface.vexelDepthBuffer != nullptr)
        metal::SetAsDefaultFBO(surface.vexelColorBuffer, surface.vexelDepthBuffer);
    else
        metal::SetAsDefaultFBO(surface.systemColorBuffer, surface.systemDepthBuffer);
}

void PresentMTL(VexelDisplaySurfaceMTL& surface)
{
    if (!surface.drawable)
        return;
    // The present is queued on the frame's command buffer, so this must run before
    // TeardownFrameRenderingMTL commits it.
    if (mtlshim::CommandBuffer* buffer = VexelGetCommandBufferMetal())
        buffer->presentDrawable(surface.drawable.get());
}

void PreparePresentMTL(VexelDisplaySurfaceMTL& surface)
{
    IMetalDeviceHost* host = GetIMetalDeviceHost();
    // The capture comes before the blit, while the engine's own surfaces can still be made
    // current, so it is taken at the rendering's size.
    if (surface.allowScreenshot != 0 && host != nullptr && host->IsCaptureScreenshotRequested())
    {
        if (surface.vexelColorBuffer != nullptr && surface.vexelDepthBuffer != nullptr)
            VexelSetFBOMetal(surface.vexelColorBuffer, surface.vexelDepthBuffer);
        else
            VexelSetFBOMetal(surface.systemColorBuffer, surface.systemDepthBuffer);
        host->CaptureScreenshot();
    }
    if (surface.targetColorRT)
    {
        // A display with its own target texture always has the system pair
        // (CreateVexelRenderBuffersMTL makes both with the texture).
        if (surface.systemColorBuffer == nullptr || surface.systemDepthBuffer == nullptr)
            return;
        // Default and current target both move to the drawable's surface, since the blit draws
        // into whatever target is current.
        VexelSetAsDefaultFBOMetal(surface.systemColorBuffer, surface.systemDepthBuffer);
        VexelSetFBOMetal(surface.systemColorBuffer, surface.systemDepthBuffer);
        VexelBlitToSystemFBOMetal(surface.targetColorRT.get(), surface.targetWidth, surface.targetHeight,
                                  surface.systemWidth, surface.systemHeight);
    }
    // Under Metal the frame counts as resolved once it is in the drawable.
    if (host != nullptr)
        host->FrameResolved();
}

void TeardownRenderingMTL(VexelDisplaySurfaceMTL& surface)
{
    // Lets go of the drawable and its texture at the end of the display's frame; call it after
    // PresentMTL, which does nothing without a drawable.
    surface.systemColorTexture.reset();
    surface.drawable.reset();
}

bool TeardownFrameRenderingMTL()
{
    std::shared_ptr<mtlshim::CommandBuffer> buffer = metal::PrepareEndFrame();
    if (!buffer)
        return false;
    // This is the index PrepareFrameRenderingMTL returned, provided no further frame has started
    // since. It is copied into the handler because the counter may have moved on by the time the
    // GPU completes.
    const int frameIndex = static_cast<int>(s_MetalFrameCounter.load(std::memory_order_relaxed));
    // The handler runs on the queue's thread: it passes the index it holds
    // and touches no record.
    buffer->addCompletedHandler([frameIndex](mtlshim::CommandBuffer&) { metal::FinishedFrame(frameIndex); });
    // Metal accepts completion handlers only before the commit, so the order of these two calls
    // matters.
    buffer->commit();
    return true;
}

uint32_t GetMetalFrameCounter()
{
    return s_MetalFrameCounter.load();
}
