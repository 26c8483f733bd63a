// What the OpenGL ES devices need of the application shell: the rendering
// interface it selected, its context (made current, main-screen rendering
// set up) and presentation, and what the device and the system report.
// The layer that owns the context (the player layer, or a test's shell)
// lies above the device: it implements IContextGLES and installs it at
// start-up, and the device reaches it only through the functions below,
// which forward to it.
//
// The shell must have made its context current and bound its back-buffer
// framebuffer object before it calls InitializeGfxDevice, and then reports
// that framebuffer to the device (the external-surface functions of
// RenderTextureGLES20.h and RenderTextureGLES30.h).
#pragma once

#include "Platform/Host/DeviceInfo.h"

class IContextGLES
{
public:
    // 2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal; any other value: none.
    virtual int GetSelectedGLESVersion() = 0;
    virtual bool Create(int version) = 0;
    virtual bool IsValid() = 0;
    virtual bool HandleInvalidState(bool* needsReload) = 0;
    virtual void Present() = 0;
    virtual void AcquireGLES20Context() = 0;
    virtual void ReleaseGLES20Context() = 0;
    virtual void AcquireGLES30Context() = 0;
    virtual void ReleaseGLES30Context() = 0;
    virtual void ShutdownGLES30() = 0;

protected:
    ~IContextGLES() = default;
};

// Null until installed; with none, there is no context: no interface is
// selected, creating a context and restoring one fail, and the rest does
// nothing.
void SetIContextGLES(IContextGLES* context);
IContextGLES* GetIContextGLES();

// The shell's player-layer entry point of the same answer (see
// PlatformDependent/rEvudoVaveri/LibEntryPoint.cpp).
extern "C" int VexelGetSelectedGLESVersion();

namespace ContextGLES
{
// The rendering interface the shell selected (see IContextGLES).
int GetSelectedVersion();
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
