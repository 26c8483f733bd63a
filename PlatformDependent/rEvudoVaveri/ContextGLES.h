// The engine's OpenGL ES context functions, which the OpenGL ES graphics
// devices call: the context set-up when a device is made, the validity
// checks, and making the engine's context current on a thread. The
// contexts themselves are the shell's (the data context made when OpenGL
// ES support was tested, and the main display's context in its share
// group); the engine renders with the main display's context current.
#pragma once

class HostGLContext;

namespace ContextGLES
{
// Takes the shell's data context, has the shell set up the main screen's
// rendering (which gives its width and height), makes the main screen's
// context current and sets the render manager's window to the screen;
// true when the data context exists. The argument is not used.
bool Create(int api);
bool IsValid();
// Contexts are never lost on this host: nothing to reload.
bool HandleInvalidState(bool* needsReload);
// Makes the main screen's context current.
void Acquire();
// Forgets the cached contexts (engine clean-up).
void Reset();
}

void AcquireGLES20Context();
void AcquireGLES30Context();
void ReleaseGLES20Context();
void ReleaseGLES30Context();
void ShutdownGLES30();
