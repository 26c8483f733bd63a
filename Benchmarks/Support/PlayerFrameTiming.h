// Timing a frame of the running player in its stages, as the player's loop
// runs them: the animation pass, then every on-screen camera's culling and
// drawing inside a device frame, the GPU waited for before the drawing's
// clock stops. The frame benchmarks of the game's scenes share it.
#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "ScriptAPI/VexelEngine/Behaviour.h"

// A behaviour that stays across scene changes and runs gFrame in every
// player frame (counting from 1): a benchmark's data folder puts it on an
// object of the first scene (DriverScript) and sets the benchmark up from
// it.
namespace PlayerFrameScripts
{
extern std::function<void(int frame)> gFrame;

class PlayerFrameDriver : public VexelEngine::MonoBehaviour
{
    VX_SCRIPT_CLASS(PlayerFrameDriver, VexelEngine::MonoBehaviour)
    void Start();
    void Update();
    int m_Frame = 0;
};
}  // namespace PlayerFrameScripts

namespace playerframe
{
// The driver's entry of a data folder's scene scripts: object, class,
// namespace, assembly.
inline const char* const kDriver[4] = {"PlayerFrameDriver", "PlayerFrameDriver", "Benchmarks",
                                       "PlayerFrameBenchmarks.dll"};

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

// The headless player at width x height for at most `frames` frames over a
// data folder written (with the driver) into a fresh temporary folder
// named from `folderPattern` (mkdtemp's, ending in XXXXXX), the game's
// preferences kept inside it; `frame` is the driver's gFrame for the run.
// The folder is removed afterwards. The player's exit code; none when the
// folder or the data folder could not be written (what failed is printed)
// and the player did not run.
std::optional<int> RunPlayerOverDataFolder(const char* folderPattern, long frames, int width, int height,
                                           const std::function<void(int frame)>& frame);
}  // namespace playerframe
