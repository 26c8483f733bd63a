// Joins the cameras to the player's frame: the frame's renderer update,
// camera passes and one-frame renderer clean-up, the window rectangle the
// shell reports, and the screen height used to mirror rectangles.
#pragma once

#include "Runtime/GfxDevice/RenderSurface.h"

void InstallCameraPlayerLoopServices();
// Takes them out again (the engine shut down, or a start failed half way),
// so a later start or a test harness in the same process finds the slots
// empty.
void UninstallCameraPlayerLoopServices();

// Every camera drawing into one of these surfaces draws to the screen
// from now on (the shell is about to release them).
void DetachCamerasFromSurfaces(RenderSurfaceHandle color, RenderSurfaceHandle depth);
