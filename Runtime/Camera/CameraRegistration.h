// The scene's classes: cameras, lights, flares, halos, the render, scene
// and lightmap settings, the GUI layer and its elements, and the graphics
// settings, whose class hooks make the render manager.
#pragma once

void RegisterCameraClasses();
