// The OpenGL ES devices' calls into the shell's context, through the
// interface the layer above installs (see ContextGLES.h).
#include "Runtime/GfxDevice/opengles/ContextGLES.h"

namespace
{
// Constant-initialised, so that an installer run by a static initialiser
// finds it set whatever the order of the static initialisers.
IContextGLES* gContextGLES = nullptr;
}

void SetIContextGLES(IContextGLES* context) { gContextGLES = context; }
IContextGLES* GetIContextGLES() { return gContextGLES; }

namespace ContextGLES
{
int GetSelectedVersion() { return gContextGLES != nullptr ? gContextGLES->GetSelectedGLESVersion() : 0; }
bool Create(int version) { return gContextGLES != nullptr && gContextGLES->Create(version); }
bool IsValid() { return gContextGLES != nullptr && gContextGLES->IsValid(); }
bool HandleInvalidState(bool* needsReload)
{
    if (gContextGLES == nullptr)
    {
        if (needsReload != nullptr)
            *needsReload = false;
        return false;
    }
    return gContextGLES->HandleInvalidState(needsReload);
}
}

void PresentContextGLES()
{
    if (gContextGLES != nullptr)
        gContextGLES->Present();
}

void AcquireGLES20Context()
{
    if (gContextGLES != nullptr)
        gContextGLES->AcquireGLES20Context();
}

void ReleaseGLES20Context()
{
    if (gContextGLES != nullptr)
        gContextGLES->ReleaseGLES20Context();
}

void AcquireGLES30Context()
{
    if (gContextGLES != nullptr)
        gContextGLES->AcquireGLES30Context();
}

void ReleaseGLES30Context()
{
    if (gContextGLES != nullptr)
        gContextGLES->ReleaseGLES30Context();
}

void ShutdownGLES30()
{
    if (gContextGLES != nullptr)
        gContextGLES->ShutdownGLES30();
}
