// The scene's classes: cameras, lights, flares, halos, the render, scene
// and lightmap settings, the GUI layer and its elements, and the graphics
// settings, whose class hooks make the render manager.
#pragma once

void RegisterCameraClasses();
// The flare asset, which no scene of the game holds: code that makes
// flares registers it.
void RegisterCameraModuleOnlyClasses();
