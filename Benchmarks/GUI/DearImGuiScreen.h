// The reference screen both GUI frame benchmarks compare against: 50 rows of
// a label and a button built in Dear ImGui with its built-in font, the frame
// ended with its draw lists written (vertices counted).
#pragma once

#include <benchmark/benchmark.h>

namespace guibench
{
constexpr int kRows = 50;

// CPU nanoseconds of the calling thread.
double ThreadCPUNanoseconds();

// One frame of the reference in a context of its own: whether it drew
// and saw no click (the check before timing).
bool DearImGuiScreenDraws();
// Runs the reference for the state's iterations; fails the state when the
// screen drew nothing or saw a click. Returns CPU nanoseconds per frame.
double DearImGuiScreenFrames(benchmark::State& state);
}
