// One whole frame of the stable screen "HorseInfo" as the headless player on the
// Mesa OpenGL ES device draws it at 1136x640: a stable of fifty horses
// (slots 1 to 50, each with a name, all idle), the scene loaded by its
// name, its behaviour started, the horse list opened as its button opens
// it and left to slide all the way down. Then, from inside a player frame
// (the player's loop times none of its stages on its own), each iteration
// runs one frame's stages in the loop's order and times each:
//   scroll     the list's step to the next horse, as its arrow does (the
//              current horse changes and, every ten horses, the page), so
//              that every frame draws another part of the fifty;
//   update     the screen's Update (the stable's models and camera, the
//              training runs, the shirt texture);
//   animation  the engine's animation pass;
//   skinning   the particle systems' update and the skinned meshes';
//   culling    the renderers brought up to date and each camera's cull;
//   drawing    each camera's render and the overlays, as the main thread
//              hands them to the rasteriser;
//   gui        the GUI pass: OnGUI for the layout event, then for the
//              repaint event, which draws the screen and the open list;
//   present    the device frame ended and presented;
//   raster     the wait for the rasteriser's threads to finish the frame
//              (the cameras', the GUI's and the present's draws).
// Before timing, the run checks that the fifty horses are in the stable,
// that the list is open and down, that the steps visit every horse and
// every page, and that the frame drawn holds more than the clear colour,
// with the list's names drawn and another page drawing other names.
// Counters: each stage's mean in milliseconds per repetition, the
// repetition's median and 90th-percentile frame and its frames per second;
// the program prints the medians of the repetitions and the
// 90th-percentile frame against the 30 frames a second budget.
#include "Benchmarks/StableFrame/StableScreenFrames.h"

int main(int argc, char** argv) { return RunStableFrameBenchmarks(argc, argv, false); }
