// The shell functions the OpenGL ES devices call, for tests.
#include "Tests/Support/GLESShell/TestShellGLES.h"

#include <EGL/egl.h>

#include "Platform/Host/DeviceInfo.h"
#include "Runtime/GfxDevice/opengles/ContextGLES.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"

namespace
{
int s_SelectedVersion = 2;
bool s_NeedsReload = false;
int s_PresentCount = 0;

bool HasCurrentContext()
{
    return eglGetCurrentContext() != EGL_NO_CONTEXT;
}
} // namespace

namespace testshell
{
void SetSelectedGLESVersion(int version)
{
    s_SelectedVersion = version;
}

void SetPhysicalMemoryMB(int megabytes)
{
    systeminfo::SetPhysicalMemoryMBOverride(megabytes);
}

void SetProcessorCount(int processors)
{
    systeminfo::SetProcessorCountOverride(processors);
}

void SetNeedsReload(bool needsReload)
{
    s_NeedsReload = needsReload;
}

int GetPresentCount()
{
    return s_PresentCount;
}

void Reset()
{
    s_SelectedVersion = 2;
    SetPhysicalMemoryMB(1024);
    SetProcessorCount(2);
    s_NeedsReload = false;
    s_PresentCount = 0;
}
} // namespace testshell

extern "C" int VexelGetSelectedGLESVersion()
{
    return s_SelectedVersion;
}

namespace ContextGLES
{
bool Create(int)
{
    return HasCurrentContext() && LoadGLESFunctions();
}

bool IsValid()
{
    return HasCurrentContext();
}

bool HandleInvalidState(bool* needsReload)
{
    if (needsReload != nullptr)
        *needsReload = s_NeedsReload;
    return HasCurrentContext();
}
} // namespace ContextGLES

void PresentContextGLES()
{
    ++s_PresentCount;
}

void AcquireGLES20Context() {}
void ReleaseGLES20Context() {}
void AcquireGLES30Context() {}
void ReleaseGLES30Context() {}
void ShutdownGLES30() {}
