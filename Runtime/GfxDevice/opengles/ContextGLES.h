// What the OpenGL ES devices need of the application shell: the rendering
// interface it selected, its context (made current, main-screen rendering
// set up) and presentation, and what the device and the system report.
// The shell defines these; the device only calls them.
//
// The shell must have made its context current and bound its back-buffer
// framebuffer object before it calls InitializeGfxDevice, and then reports
// that framebuffer to the device (the external-surface functions of
// RenderTextureGLES20.h and RenderTextureGLES30.h).
#pragma once

#include "Platform/Host/DeviceInfo.h"

// 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal; any other value: none.
extern "C" int VexelGetSelectedGLESVersion();

namespace ContextGLES
{
// Sets up the engine's context (argument unused); true when the shell has one.
bool Create(int version);
bool IsValid();
// Writes whether resources must be reloaded; false when the context
// cannot be restored.
bool HandleInvalidState(bool* needsReload);
}

// Presents the frame: the frame statistics go to the shell's present step.
void PresentContextGLES();
void AcquireGLES20Context();
void ReleaseGLES20Context();
void AcquireGLES30Context();
void ReleaseGLES30Context();
void ShutdownGLES30();

namespace systeminfo
{
int GetProcessorCount();
// 0 when not available.
int GetPhysicalMemoryMB();
}

namespace iphone
{
// True when the system version is at least from and below before.
bool isIOSVersionOrNewerButBefore(const char* from, const char* before);
}
