// The shell's device answers that depend on the display: the target
// rendering resolution for the player setting targetResolution.
#pragma once

// The rendering resolution for the setting: 3 and 4 scale the main
// display's size (by generation), 5, 6, 7 are 320x480, 640x960, 768x1024,
// anything else the main display's size.
void QueryTargetResolution(int* width, int* height);
// The same for a given setting, generation and screen size in pixels.
void TargetResolutionFor(int setting, int generation, float screenWidth, float screenHeight, int* width, int* height);
