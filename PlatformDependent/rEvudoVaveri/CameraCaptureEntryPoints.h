// The engine's camera texture over the shell's camera capture: the player
// layer installs the shell's capture functions as the camera layer of
// WebCamTexture.
#pragma once

void InstallPlayerCameraCapture();
