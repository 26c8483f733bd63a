// The reference screen both GUI frame benchmarks compare against: rows of
// label-and-button pairs built in Dear ImGui, the frame ended with its
// draw lists written (vertices counted), and, on the calling thread's
// OpenGL ES 3 context, drawn by Dear ImGui's own OpenGL ES 3 renderer. The
// screen's texts are "Label n" and "Button n", n counting the pairs from 0.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace guibench
{
constexpr int kRows = 50;

// A button background as a game skin draws it: nine quads of a nine-sliced
// texture (a GL texture name on the current context), the corners as they
// are, the edges and the middle stretched.
struct NineSlicedBackground
{
    unsigned textureName = 0;
    // The texture's size in texels and its slices' borders in pixels.
    float width = 0, height = 0;
    float left = 0, right = 0, top = 0, bottom = 0;
};

// The screen: rows x pairsPerRow pairs on a display of width x height, in
// Dear ImGui's own font, or in the face at fontPath at fontSize pixels
// (with frame backgrounds on the buttons and no window background, as a
// game skin draws them). With buttonBackground the buttons' frames are its
// nine quads instead of Dear ImGui's one, drawn under the texts (the draw
// list split in two channels, backgrounds and texts, as Dear ImGui sorts
// draws of two textures into runs).
struct ReferenceLayout
{
    int rows = kRows;
    int pairsPerRow = 1;
    float width = 960.0f, height = 640.0f;
    const char* fontPath = nullptr;
    float fontSize = 16.0f;
    const NineSlicedBackground* buttonBackground = nullptr;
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

// What one frame drawn by Dear ImGui's renderer did.
struct RenderedFrame
{
    // The vertices its draw lists held, the renderer's draw calls, the
    // GL error after the frame (GL_NO_ERROR is 0) and the clicks seen.
    int vertices = 0;
    int draws = 0;
    unsigned glError = 0;
    int clicks = 0;
    // Empty, or why the renderer could not start (its shaders, its font).
    std::string failure;
};

// One frame of the reference drawn on the current context's bound target
// by the renderer, in a context of its own (the check before timing).
RenderedFrame DearImGuiRenderedFrame(const ReferenceLayout& layout);
// Runs the reference drawn by the renderer for the state's iterations, as
// the player's loop runs the engine's frame: before each frame `prepare`
// binds and clears the target, after it `drain` waits for the driver, both
// outside the frame's time. Each iteration's time is the thread's CPU time
// of building the frame and of the renderer's draws. Fails the state when
// a frame drew nothing, saw a click or left a GL error; counters: vertices
// and draws per frame.
void DearImGuiRenderedFrames(benchmark::State& state, const ReferenceLayout& layout,
                             const std::function<void()>& prepare, const std::function<void()>& drain);
}
