// The stable screen's frames in a real window, as a person sees them: the
// same stable of fifty horses with its list open and down as the headless
// stable frame benchmark (StableFrameBenchmark.cpp says what each stage
// holds), in the player as `./run` starts it on a display (the SDL host at
// the default 1136x640, sound off), so that each frame's present shows it
// in the window. Run it on a display; without one, under a virtual
// display:
//   xvfb-run -a -s "-screen 0 1280x800x24" taskset -c 8-11 StableWindowFrameBenchmark
// The run fails when the player did not get a window.
#include "Benchmarks/StableFrame/StableScreenFrames.h"
#include "Benchmarks/Support/PlayerFrameTiming.h"

int main(int argc, char** argv)
{
    if (!playerframe::DisplayForWindow(argv[0]))
        return 1;
    return RunStableFrameBenchmarks(argc, argv, true);
}
