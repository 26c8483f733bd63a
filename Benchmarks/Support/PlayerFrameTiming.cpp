// Timing a frame of the running player in its stages (see
// PlayerFrameTiming.h).
#include "Benchmarks/Support/PlayerFrameTiming.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Classes/VexelAppController.h"
#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Tools/DataBuilder/DataFolder.h"
#include "Tools/DataBuilder/ToolEngine.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/VexelEngine/GameObject.h"

namespace PlayerFrameScripts
{
std::function<void(int frame)> gFrame;

void PlayerFrameDriver::Start()
{
    VexelEngine::Object::DontDestroyOnLoad(vx::RefCast<VexelEngine::Object>(get_gameObject()));
}

void PlayerFrameDriver::Update()
{
    if (gFrame)
        gFrame(++m_Frame);
}

VX_REGISTER_CLASS(PlayerFrameDriver, "Benchmarks", "PlayerFrameBenchmarks.dll")
{
    VX_METHOD(Start);
    VX_METHOD(Update);
}
}  // namespace PlayerFrameScripts

namespace playerframe
{
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double TimeAnimationPass()
{
    const auto start = std::chrono::steady_clock::now();
    if (gPlayerLoopCallbacks.LegacyAnimationUpdate != nullptr)
        gPlayerLoopCallbacks.LegacyAnimationUpdate();
    return Seconds(start);
}

CameraTimes TimeCameras(const std::function<void()>& beforeFinish)
{
    CameraTimes times;
    PlayerLoopGfxDevice* device = GetPlayerLoopGfxDevice();
    const bool beganFrame = device != nullptr && !device->IsInsideFrame();
    if (beganFrame)
        device->BeginFrame();
    auto start = std::chrono::steady_clock::now();
    Vexel::Scene& scene = Vexel::GetScene();
    scene.NotifyInvisible();
    RenderManager::UpdateAllRenderers();
    times.culling = Seconds(start);
    RenderManager& manager = GetRenderManager();
    for (const PPtr<Camera>& entry : manager.GetOnscreenCameras())
    {
        Camera* camera = entry;
        if (camera == nullptr || !camera->GetEnabled())
            continue;
        scene.BeginCameraRender();
        start = std::chrono::steady_clock::now();
        CullResults results;
        camera->Cull(results);
        times.culling += Seconds(start);
        start = std::chrono::steady_clock::now();
        camera->Render(results, kRenderFlagSetTarget);
        times.drawing += Seconds(start);
        scene.EndCameraRender();
    }
    start = std::chrono::steady_clock::now();
    manager.EndCameraPass();
    times.drawing += Seconds(start);
    if (beforeFinish)
        beforeFinish();
    start = std::chrono::steady_clock::now();
    gGL.glFinish();
    times.drawing += Seconds(start);
    scene.ClearIntermediateRenderers();
    if (beganFrame)
        device->EndFrame();
    return times;
}

std::optional<int> RunPlayerOverDataFolder(const char* folderPattern, long frames, int width, int height,
                                           const std::function<void(int frame)>& frame)
{
    std::string pattern = folderPattern;
    if (mkdtemp(pattern.data()) == nullptr)
    {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return std::nullopt;
    }
    const std::string folder = pattern;
    const std::string data = folder + "/data", prefs = folder + "/prefs";
    std::filesystem::create_directories(prefs);
    // The game's preferences stay in the run's own folder.
    setenv("VEXEL_PERSISTENT_DATA_PATH", prefs.c_str(), 1);
    std::string error;
    {
        ScopedToolEngine engine;
        error = WriteDataFolder(data, {{kDriver[0], kDriver[1], kDriver[2], kDriver[3]}});
    }
    std::optional<int> exitCode;
    if (!error.empty())
        std::fprintf(stderr, "the data folder was not written: %s\n", error.c_str());
    RuntimeInitialize();
    InstallEngineAreas();
    PlayerFrameScripts::gFrame = frame;
    if (error.empty())
    {
        // What the player's process entry reads of the system before its
        // run: the device it emulates picks its OpenGL ES version.
        InitSystemVersionFlags();
        PlayerRunOptions options;
        options.dataFolder = data;
        options.batchMode = true;
        options.frames = frames;
        options.screenWidth = width;
        options.screenHeight = height;
        exitCode = RunPlayer(options, data);
    }
    PlayerFrameScripts::gFrame = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return exitCode;
}
}  // namespace playerframe
