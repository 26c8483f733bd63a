// The Metal half of a display's surfaces: the layer's set-up, the textures
// at the rendering resolution (target, multisampled, depth and stencil),
// the engine surfaces over them, and the Metal frame: its index and start,
// a drawable per display, its present on the frame's command buffer, the
// commit with the completion notice. Colour is always BGRA8, depth a 32-bit
// float texture with a separate 8-bit stencil texture.
#pragma once

#include <cstdint>
#include <memory>

#include "Platform/MetalShim/MetalShim.h"

struct RenderSurfaceRecordMetal;

struct VexelDisplaySurfaceMTL
{
    // The display's sizes and sample count (the shared part of the record).
    int targetWidth = 0;
    int targetHeight = 0;
    int systemWidth = 0;
    int systemHeight = 0;
    int msaaSamples = 1;
    // Whether a requested screenshot may be taken from this display (the
    // shell sets it for the main display).
    int allowScreenshot = 0;

    // The engine surfaces.
    RenderSurfaceRecordMetal* vexelColorBuffer = nullptr;
    RenderSurfaceRecordMetal* vexelDepthBuffer = nullptr;
    RenderSurfaceRecordMetal* systemColorBuffer = nullptr;
    RenderSurfaceRecordMetal* systemDepthBuffer = nullptr;

    mtlshim::MetalLayer* layer = nullptr;  // the view's, not owned
    std::shared_ptr<mtlshim::Device> device;
    mtlshim::CommandQueue* commandQueue = nullptr;
    std::shared_ptr<mtlshim::Drawable> drawable;
    std::shared_ptr<mtlshim::Texture> systemColorTexture;
    std::shared_ptr<mtlshim::Texture> targetColorRT;
    std::shared_ptr<mtlshim::Texture> targetAAColorRT;
    std::shared_ptr<mtlshim::Texture> depthTexture;
    std::shared_ptr<mtlshim::Texture> stencilTexture;
    uint32_t colorFormat = 0;
    uint32_t depthFormat = 0;
};

// The engine's entry points for the shell's surfaces: each updates the
// surface it is given in place (or makes one) and returns it.
RenderSurfaceRecordMetal* VexelCreateExternalColorSurfaceMTL(RenderSurfaceRecordMetal* surface,
                                                             std::shared_ptr<mtlshim::Texture> texture,
                                                             std::shared_ptr<mtlshim::Texture> resolve, int width,
                                                             int height, int samples);
RenderSurfaceRecordMetal* VexelCreateExternalDepthSurfaceMTL(RenderSurfaceRecordMetal* surface,
                                                             std::shared_ptr<mtlshim::Texture> depth,
                                                             std::shared_ptr<mtlshim::Texture> stencil, int width,
                                                             int height, int samples);
RenderSurfaceRecordMetal* VexelCreateDummySurfaceMTL(RenderSurfaceRecordMetal* surface, bool isColor, int width,
                                                     int height);
void VexelDestroyExternalSurfaceMTL(RenderSurfaceRecordMetal* surface);
// The engine's default render target, and its current one.
void VexelSetAsDefaultFBOMetal(RenderSurfaceRecordMetal* color, RenderSurfaceRecordMetal* depth);
void VexelSetFBOMetal(RenderSurfaceRecordMetal* color, RenderSurfaceRecordMetal* depth);
// Draws the rendering (texture, at its own size) over the whole current
// target of the system size, with the engine's window at the system size
// for the draw; the target is finished after it.
void VexelBlitToSystemFBOMetal(mtlshim::Texture* texture, int textureWidth, int textureHeight, int systemWidth,
                               int systemHeight);

void CreateSystemRenderingSurfaceMTL(VexelDisplaySurfaceMTL& surface);
void DestroySystemRenderingSurfaceMTL(VexelDisplaySurfaceMTL& surface);
void CreateRenderingSurfaceMTL(VexelDisplaySurfaceMTL& surface);
void DestroyRenderingSurfaceMTL(VexelDisplaySurfaceMTL& surface);
void CreateSharedDepthbufferMTL(VexelDisplaySurfaceMTL& surface);
void DestroySharedDepthbufferMTL(VexelDisplaySurfaceMTL& surface);
void CreateVexelRenderBuffersMTL(VexelDisplaySurfaceMTL& surface);
void DestroyVexelRenderBuffersMTL(VexelDisplaySurfaceMTL& surface);

// Frame start with the main display's surfaces; returns the frame index.
uint32_t PrepareFrameRenderingMTL(VexelDisplaySurfaceMTL& mainSurface);
void PrepareRenderingMTL(VexelDisplaySurfaceMTL& surface);
void PresentMTL(VexelDisplaySurfaceMTL& surface);
// The present step before the drawable is presented: a requested
// screenshot of what the engine rendered, then, when the rendering has its
// own size, that rendering drawn over the whole drawable. The shell sends
// the render plug-ins' frame-resolved notice after it.
void PreparePresentMTL(VexelDisplaySurfaceMTL& surface);
void TeardownRenderingMTL(VexelDisplaySurfaceMTL& surface);
// Hands the frame's command buffer over, commits it with the completion
// notice; false when the engine had none.
bool TeardownFrameRenderingMTL();
uint32_t GetMetalFrameCounter();
