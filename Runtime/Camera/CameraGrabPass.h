// What grab passes need of the cameras: the current camera's sizes and
// projection, temporary render textures from the pool, and the copy of the
// screen into them. Installed with the render manager.
#pragma once

void InstallCameraGrabPassServices();
void RemoveCameraGrabPassServices();
