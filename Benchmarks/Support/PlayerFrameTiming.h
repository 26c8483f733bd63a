// Timing a frame of the running player in its stages, as the player's loop
// runs them: the animation pass, then every on-screen camera's culling and
// drawing inside a device frame, the GPU waited for before the drawing's
// clock stops. The frame benchmarks of the game's scenes share it.
#pragma once

#include <chrono>
#include <functional>

namespace playerframe
{
// Seconds since start.
double Seconds(std::chrono::steady_clock::time_point start);

// The legacy animation pass; its seconds.
double TimeAnimationPass();

struct CameraTimes
{
    double culling = 0, drawing = 0;
};
// The renderers brought up to date and each enabled on-screen camera
// culled (culling) and drawn (drawing), the camera pass ended; then
// beforeFinish (the caller takes its time, e.g. the GUI pass), then
// glFinish, counted as drawing.
CameraTimes TimeCameras(const std::function<void()>& beforeFinish = {});
}  // namespace playerframe
