// The engine's graphics device in the player: made for the interface the
// shell selected (the device sets up the shell's context through
// ContextGLES::Create), driven by the frame loop, read for screenshots, and
// destroyed at clean-up once the displays have given their surfaces back.
#pragma once

// Whether the next InitializePlayerGfxDevice makes the threaded device (a
// client whose worker drives the real device on a render thread) in place
// of the real device itself.
void SetPlayerThreadedGfxDevice(bool threaded);

// Makes the device and lets the frame loop and the screenshot reader use
// it; false when none could be made.
bool InitializePlayerGfxDevice();
// The frame loop and the screenshots let go of the device, which goes.
void ShutdownPlayerGfxDevice();
