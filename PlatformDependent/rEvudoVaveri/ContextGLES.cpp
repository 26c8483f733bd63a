// The engine's OpenGL ES context functions, the devices' IContextGLES in
// the player (see ContextGLES.h).
#include "PlatformDependent/rEvudoVaveri/ContextGLES.h"

#include "Classes/ShellEntryPoints.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Graphics/ScreenManager.h"

namespace
{
HostGLContext* gDataContext = nullptr;
HostGLContext* gMainScreenContext = nullptr;
}

namespace
{
bool CreatePlayerContext()
{
    gDataContext = VexelGetDataContextEAGL();
    int width = 0, height = 0;
    // The shell reports the main display's size here, before its context is fetched and made
    // current. The size then becomes the engine's window rectangle, with its origin at 0, 0.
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
}

namespace ContextGLES
{
void Acquire()
{
    // After Reset the cached pointer is null, so the next acquire asks the shell again; otherwise
    // the cached context is used.
    if (gMainScreenContext == nullptr)
        gMainScreenContext = VexelGetMainScreenContextGLES();
    VexelMakeCurrentContextEAGL(gMainScreenContext);
}

void Reset()
{
    // Only the pointers are dropped. The contexts belong to the shell and are not destroyed here.
    gDataContext = nullptr;
    gMainScreenContext = nullptr;
}
}

namespace
{
class PlayerContextGLES final : public IContextGLES
{
public:
    int GetSelectedGLESVersion() override { return VexelGetSelectedGLESVersion(); }
    // The requested version is ignored; the shell has already chosen the contexts.
    bool Create(int) override { return CreatePlayerContext(); }
    bool IsValid() override { return true; }
    // Reports a valid state with nothing to reload. A caller that does not want the reload flag
    // may pass null.
    bool HandleInvalidState(bool* needsReload) override
    {
        if (needsReload != nullptr)
            *needsReload = false;
        return true;
    }
    void Present() override { PresentPlayerFrameGLES(); }
    void AcquireGLES20Context() override { ContextGLES::Acquire(); }
    // Passing null leaves the calling thread with no current context, so GL calls on it need an
    // acquire first. The ES 2 and ES 3 pairs do the same work.
    void ReleaseGLES20Context() override { VexelMakeCurrentContextEAGL(nullptr); }
    void AcquireGLES30Context() override { ContextGLES::Acquire(); }
    void ReleaseGLES30Context() override { VexelMakeCurrentContextEAGL(nullptr); }
    void ShutdownGLES30() override {}
};

// The devices keep using this object through the pointer given to SetIContextGLES, so it has
// static lifetime.
PlayerContextGLES gPlayerContextGLES;
}

void InstallPlayerContextGLES() { SetIContextGLES(&gPlayerContextGLES); }
