// What the application shell calls of the engine's graphics device, as a
// table the device fills when it registers itself (the shell and the
// engine meet only through such entry points). Any entry may stay null:
// with no InitializeGfxDevice the shell draws each frame itself as a plain
// clear colour into its back buffer and presents it, so that windows,
// screenshots and the frame loop work before the device exists.
//
// The shell's side of the contract, for the device:
// - The shell owns every OpenGL ES context and the back buffers. When the
//   device is created (InitializeGfxDevice) it calls ContextGLES::Create
//   (PlatformDependent/rEvudoVaveri/ContextGLES.h), which makes the main
//   display's context current, builds the back buffer at the rendering
//   size and reports it through RenderManager::SetWindowRect. The selected
//   interface is VexelGetSelectedGLESVersion() (2 or 3; OpenGL ES 2
//   contexts on this host are OpenGL ES 3.2 contexts).
// - The back buffer is always a framebuffer object (never framebuffer 0):
//   the shell hands its colour and depth buffers to the device as external
//   surfaces (CreateUpdateExternalColorSurface/DepthSurface with the GL
//   names), registers the framebuffer (RegisterExternalFBO) and makes it
//   the device's default target (SetExternalDefaultFBO) at the start of
//   every frame. The device draws into whatever framebuffer it was given.
// - The device presents by calling PresentContextGLES once per rendered
//   frame; the shell then resolves, captures a queued screenshot
//   (CaptureScreenshot reads the framebuffer the shell bound), blits a
//   lower-resolution target to the screen (BlitToSystemFB) and shows it.
#pragma once

#include <cstdint>

struct GfxDeviceEntryPoints
{
    // Creates the device for the selected interface; false ends start-up.
    bool (*InitializeGfxDevice)();
    // Waits for the device's pending work.
    void (*FinishRendering)();
    // Starts the device's frame statistics (once, after the first scene).
    void (*BeginFrameStats)();
    // Whether the driver lists the extension.
    bool (*QueryExtension)(const char* name);

    // External surfaces over the shell's buffers, in the OpenGL ES 2 layer
    // and in the OpenGL ES 3 layer: the surface to update (null: a new
    // one), the GL texture or renderbuffer name (0 for none), size, 32-bit
    // colour (24-bit depth), sample count and the back-buffer flag; the
    // result is the surface to keep.
    void* (*CreateUpdateExternalColorSurfaceGLES2)(void* surface, unsigned texture, unsigned renderbuffer, int width,
                                                   int height, bool is32bit, int samples, bool backBuffer);
    void* (*CreateUpdateExternalColorSurfaceGLES30)(void* surface, unsigned texture, unsigned renderbuffer, int width,
                                                    int height, bool is32bit, int samples, bool backBuffer);
    void* (*CreateUpdateExternalDepthSurfaceGLES2)(void* surface, unsigned texture, unsigned renderbuffer, int width,
                                                   int height, bool is24bit, int samples, bool backBuffer);
    void* (*CreateUpdateExternalDepthSurfaceGLES30)(void* surface, unsigned texture, unsigned renderbuffer, int width,
                                                    int height, bool is24bit, int samples, bool backBuffer);
    void (*DestroyExternalColorSurfaceGLES2)(void* surface);
    void (*DestroyExternalColorSurfaceGLES30)(void* surface);
    void (*DestroyExternalDepthSurfaceGLES2)(void* surface);
    void (*DestroyExternalDepthSurfaceGLES30)(void* surface);
    void (*RegisterExternalFBO)(void* color, void* depth, unsigned framebuffer);
    void (*RegisterExternalFBOGLES30)(void* color, void* depth, unsigned framebuffer);
    void (*SetExternalDefaultFBO)(void* color, void* depth);
    void (*SetExternalDefaultFBOGLES30)(void* color, void* depth);

    // Draws the texture over the whole bound system framebuffer (window
    // set to the system size, colour cleared, depth off, image-filter blit,
    // window restored).
    void (*BlitToSystemFB)(unsigned texture, int textureWidth, int textureHeight, int systemWidth, int systemHeight);
    // Detaches every camera that renders into these surfaces.
    void (*DisableRenderBuffers)(void* color, void* depth);
    // Reads a rectangle of the bound framebuffer as 8-bit RGBA, rows bottom
    // first.
    bool (*CaptureScreenshot)(int x, int y, int width, int height, uint8_t* rgba);
    // The device's draw counters for the frame-statistics record.
    void (*GetDrawCounters)(int* drawCalls, int* batches, int* triangles, int* vertices);
};

// The device's table (null: no device registered).
void SetGfxDeviceEntryPoints(const GfxDeviceEntryPoints* entryPoints);
const GfxDeviceEntryPoints* GetGfxDeviceEntryPoints();
