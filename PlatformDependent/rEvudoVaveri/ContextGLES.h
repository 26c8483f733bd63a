// The engine's OpenGL ES context functions, which the OpenGL ES graphics
// devices call (declared with the device): the context set-up when a
// device is made, the validity checks, and making the engine's context
// current on a thread. The contexts themselves are the shell's (the data
// context made when OpenGL ES support was tested, and the main display's
// context in its share group); the engine renders with the main display's
// context current. Contexts are never lost on this host: nothing to reload.
#pragma once

#include "Runtime/GfxDevice/opengles/ContextGLES.h"

namespace ContextGLES
{
// Makes the main screen's context current.
void Acquire();
// Forgets the cached contexts (engine clean-up).
void Reset();
}

// Makes these functions the devices' context (IContextGLES); done with the
// player layer's installation (InstallPlayerLayer).
void InstallPlayerContextGLES();
// The device's present step: the frame statistics go to the shell's
// present callback (LibEntryPoint.cpp).
void PresentPlayerFrameGLES();
