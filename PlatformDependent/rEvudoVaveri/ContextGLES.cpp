// The engine's OpenGL ES context functions (see ContextGLES.h).
#include "PlatformDependent/rEvudoVaveri/ContextGLES.h"

#include "Classes/ShellEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Graphics/ScreenManager.h"

namespace
{
HostGLContext* gDataContext = nullptr;
HostGLContext* gMainScreenContext = nullptr;
}

namespace ContextGLES
{
bool Create(int)
{
    gDataContext = VexelGetDataContextEAGL();
    int width = 0, height = 0;
    VexelInitMainScreenRenderingCallback(&width, &height);
    gMainScreenContext = VexelGetMainScreenContextGLES();
    if (gMainScreenContext == nullptr)
        gMainScreenContext = VexelGetMainScreenContextGLES();
    VexelMakeCurrentContextEAGL(gMainScreenContext);
    SetRenderManagerWindowRect(0.0f, 0.0f, float(width), float(height));
    // The device reaches GL through EGL's entry points: a context they do
    // not reach is no context for it.
    return gDataContext != nullptr && LoadGLESFunctions();
}

bool IsValid() { return true; }

bool HandleInvalidState(bool* needsReload)
{
    if (needsReload != nullptr)
        *needsReload = false;
    return true;
}

void Acquire()
{
    if (gMainScreenContext == nullptr)
        gMainScreenContext = VexelGetMainScreenContextGLES();
    VexelMakeCurrentContextEAGL(gMainScreenContext);
}

void Reset()
{
    gDataContext = nullptr;
    gMainScreenContext = nullptr;
}
}

void AcquireGLES20Context() { ContextGLES::Acquire(); }
void AcquireGLES30Context() { ContextGLES::Acquire(); }
void ReleaseGLES20Context() { VexelMakeCurrentContextEAGL(nullptr); }
void ReleaseGLES30Context() { VexelMakeCurrentContextEAGL(nullptr); }
void ShutdownGLES30() {}
