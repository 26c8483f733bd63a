// The OpenGL ES half of the display surfaces: the contexts (one per
// display, in the share group of the data context), the driver's
// capabilities, the framebuffers of a display (the system framebuffer over
// the screen's colour buffer, an optional target texture at the rendering
// resolution, an optional multisampled framebuffer, the shared depth
// buffer) handed to the engine as external surfaces, and the present step:
// multisample resolve, screenshot, blit of the target to the screen,
// discards, and showing the system framebuffer.
//
// On this host the screen's colour buffer is a renderbuffer of the system
// size; showing it copies it into the window (nothing headless).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Classes/Vexel/DisplayManager.h"

class HostGLContext;

// A new context of the parent's interface in its share group; without a
// parent, the highest interface the engine build accepts that the host can
// make (3, then 2). Null when none can be made.
std::unique_ptr<HostGLContext> CreateContext(HostGLContext* parent);

// The capabilities, once the graphics device is up.
void InitRenderingGLES();
bool SupportsMSAA();
bool SupportsDiscard();
bool SupportsPackedStencil();
// Back to the state before InitRenderingGLES (tests, restart).
void ResetRenderingGLES();

void CreateSystemRenderingSurfaceGLES(VexelDisplaySurfaceGLES* surface);
void DestroySystemRenderingSurfaceGLES(VexelDisplaySurfaceGLES* surface);
void CreateRenderingSurfaceGLES(VexelDisplaySurfaceGLES* surface);
void DestroyRenderingSurfaceGLES(VexelDisplaySurfaceGLES* surface);
void CreateSharedDepthbufferGLES(VexelDisplaySurfaceGLES* surface);
void DestroySharedDepthbufferGLES(VexelDisplaySurfaceGLES* surface);
void CreateVexelRenderBuffersGLES(VexelDisplaySurfaceGLES* surface);
void DestroyVexelRenderBuffersGLES(VexelDisplaySurfaceGLES* surface);
// Whether the engine's records of the surface own the GL objects handed to
// them (OpenGL ES 3): a rebuild then gives the records back first and
// builds every piece anew. Under OpenGL ES 2 the objects stay the shell's.
bool EngineOwnsHandedBuffersGLES(const VexelDisplaySurfaceGLES& surface);
void PrepareFrameRenderingGLES();
void PreparePresentGLES(VexelDisplaySurfaceGLES* surface);
void PresentGLES(VexelDisplaySurfaceGLES* surface);
// Shows what is in the system framebuffer now (a frame the shell drew
// itself, over the game: a full-screen movie), kept for the player's
// screenshot like any frame shown.
void ShowSystemFramebufferGLES(VexelDisplaySurfaceGLES* surface);

// The framebuffer the engine renders into: the multisampled one, else the
// target's, else the system framebuffer.
unsigned RenderingFramebuffer(const VexelDisplaySurfaceGLES& surface);

// Keeps a copy of every frame shown on the main display (RGBA, rows
// bottom first), for the player's own screenshot at the end of a run.
void SetKeepLastFrame(bool keep);
bool GetLastFrame(std::vector<uint8_t>& rgba, int& width, int& height);
// Reads the bound framebuffer (the plain read-back of screenshots until a
// graphics device offers its own).
bool ReadBoundFramebufferRGBA(int x, int y, int width, int height, uint8_t* rgba);
