// The reference screen both GUI frame benchmarks compare against: rows of
// label-and-button pairs built in Dear ImGui, the frame ended with its
// draw lists written (vertices counted). The screen's texts are "Label n"
// and "Button n", n counting the pairs from 0.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace guibench
{
constexpr int kRows = 50;

// The screen: rows x pairsPerRow pairs on a display of width x height, in
// Dear ImGui's own font, or in the face at fontPath at fontSize pixels
// (with frame backgrounds on the buttons and no window background, as a
// game skin draws them).
struct ReferenceLayout
{
    int rows = kRows;
    int pairsPerRow = 1;
    float width = 960.0f, height = 640.0f;
    const char* fontPath = nullptr;
    float fontSize = 16.0f;
};

// The text of the label or button of pair n.
std::string LabelText(int pair);
std::string ButtonText(int pair);
// The glyphs of a text that leave ink (every character but spaces).
int InkedGlyphs(const std::string& text);

// CPU nanoseconds of the calling thread.
double ThreadCPUNanoseconds();

// One frame of the reference in a context of its own: whether it drew
// and saw no click (the check before timing).
bool DearImGuiScreenDraws(const ReferenceLayout& layout = ReferenceLayout());
// The vertices one frame of the reference writes.
int DearImGuiScreenVertices(const ReferenceLayout& layout);
// Runs the reference for the state's iterations; fails the state when the
// screen drew nothing or saw a click. Returns CPU nanoseconds per frame;
// with manualTime each iteration's CPU time is the state's iteration time.
double DearImGuiScreenFrames(benchmark::State& state, const ReferenceLayout& layout = ReferenceLayout(),
                             bool manualTime = false);
}
