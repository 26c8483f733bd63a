// The stable screen's frames, timed by stage, for the stable frame
// benchmarks: the stable of fifty horses with its list open and down, the
// checks before anything is timed, and the frames one after another
// inside a player frame (StableFrameBenchmark.cpp says what each stage
// holds). Headless, or in a window as `./run` opens one on a display,
// where the present shows each frame in the window.
#pragma once

// The benchmarks' program: its exit code. In a window, a run that did not
// get one fails.
int RunStableFrameBenchmarks(int argc, char** argv, bool window);
