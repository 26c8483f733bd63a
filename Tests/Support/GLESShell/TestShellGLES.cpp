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

// Handing the device to another thread moves the test's context with it,
// as the shell's own context functions do: releasing takes it off the
// calling thread, acquiring makes the last released one current there.
namespace
{
EGLDisplay s_ReleasedDisplay = EGL_NO_DISPLAY;
EGLContext s_ReleasedContext = EGL_NO_CONTEXT;

void ReleaseTestContext()
{
    const EGLContext context = eglGetCurrentContext();
    if (context == EGL_NO_CONTEXT)
        return;
    s_ReleasedDisplay = eglGetCurrentDisplay();
    s_ReleasedContext = context;
    eglMakeCurrent(s_ReleasedDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void AcquireTestContext()
{
    if (s_ReleasedContext == EGL_NO_CONTEXT)
        return;
    eglMakeCurrent(s_ReleasedDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, s_ReleasedContext);
    // Forgotten once taken, so that no later test makes a context current
    // that is gone.
    s_ReleasedDisplay = EGL_NO_DISPLAY;
    s_ReleasedContext = EGL_NO_CONTEXT;
}
} // namespace

namespace
{
class TestShellContextGLES final : public IContextGLES
{
public:
    int GetSelectedGLESVersion() override { return s_SelectedVersion; }
    bool Create(int) override { return HasCurrentContext() && LoadGLESFunctions(); }
    bool IsValid() override { return HasCurrentContext(); }
    bool HandleInvalidState(bool* needsReload) override
    {
        if (needsReload != nullptr)
            *needsReload = s_NeedsReload;
        return HasCurrentContext();
    }
    void Present() override { ++s_PresentCount; }
    void AcquireGLES20Context() override { AcquireTestContext(); }
    void ReleaseGLES20Context() override { ReleaseTestContext(); }
    void AcquireGLES30Context() override { AcquireTestContext(); }
    void ReleaseGLES30Context() override { ReleaseTestContext(); }
    void ShutdownGLES30() override {}
};

TestShellContextGLES s_TestShellContext;
// Every test program with the tests' shell links this file (an object
// library): the devices find it before any test runs.
const bool s_TestShellInstalled = (SetIContextGLES(&s_TestShellContext), true);
} // namespace
