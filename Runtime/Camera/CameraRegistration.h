// The scene's classes: cameras, lights, flares, halos, the render, scene
// and lightmap settings, and the GUI layer and its elements.
#pragma once

void RegisterCameraClasses();
