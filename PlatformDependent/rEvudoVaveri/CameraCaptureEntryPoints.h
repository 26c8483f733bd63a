// The engine's camera texture over the shell's camera capture: the player
// layer installs the shell's capture functions as the camera layer of
// WebCamTexture. Here too the engine's side of a capture-authorization
// request: the operation a coroutine waits on until it is answered.
#pragma once

class AsyncOperation;

void InstallPlayerCameraCapture();

// The capture authorization was answered: the answer is noted, and the
// operation waiting for it (if one is) resumes its coroutine and is
// released. This host raises no such request, so nothing calls it but
// what would answer one.
void FireAVCaptureAuth();
bool WasAVCaptureAuthAnswered();
// The operation to resume on the answer (one reference passes to it).
void SetAVCaptureAuthWaitingOperation(AsyncOperation* operation);
