// A scene with a script component, end to end: the data builder writes the
// script assets, the script manager's list and a first scene whose game
// objects carry script components; the headless player's own run (start-up,
// frames, shut-down) runs their Start, Update and coroutine steps, and
// sends the mouse messages only when a script of the data answers one.
#include "Tests/Player/PlayerTestSupport.h"

#include <array>
#include <string>
#include <vector>

#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "Platform/ScriptRuntime/Enumerator.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/SendMouseEvents.h"
#include "Tests/Runtime/Scripting/ScriptManagerTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace PlayerScripts
{
const char* const kAssembly = "PlayerTests.dll";
const char* const kTracePrefix = "Pacer: ";

void Trace(const std::string& what) { VexelEngine::Debug::Log(vx::String(kTracePrefix + what)); }

// Logs its Start, every Update with the frame it counts, and the steps of
// its Start coroutine, which waits one frame between steps.
class Pacer : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Pacer, ScriptManagerTest::ScriptMonoBehaviour)
    vx::Enumerator Start()
    {
        Trace("Start");
        for (int step = 1; step <= 2; ++step)
        {
            co_yield nullptr;
            Trace("step " + std::to_string(step));
        }
        Trace("coroutine done");
    }
    void Update() { Trace("Update " + std::to_string(++m_Frames)); }

    int m_Frames = 0;
};

// Answers a mouse message, which asks the player for the mouse procedure.
class Clickable : public ScriptManagerTest::ScriptMonoBehaviour
{
    VX_SCRIPT_CLASS(Clickable, ScriptManagerTest::ScriptMonoBehaviour)
    void OnMouseDown() { Trace("clicked"); }
};

VX_REGISTER_CLASS(Pacer, "Tests", kAssembly)
{
    VX_METHOD(Start);
    VX_METHOD(Update);
}
VX_REGISTER_CLASS(Clickable, "Tests", kAssembly)
{
    VX_METHOD(OnMouseDown);
}
}  // namespace PlayerScripts

namespace
{
using PlayerScripts::kAssembly;

const SceneScript kPacer = {"Pacer", "Pacer", "Tests", kAssembly};
const SceneScript kClickable = {"Clickable", "Clickable", "Tests", kAssembly};
// Names classes this program does not have.
const SceneScript kGhost = {"Ghost", "Ghost", "Tests", kAssembly};
const SceneScript kPhantom = {"Phantom", "Phantom", "", "Elsewhere.dll"};
const char* const kMissingClasses = "The data names script classes that this program does not have";

// The mouse procedure's view of a scene without cameras; counts how often
// the procedure asked for the cameras.
class CountingMouseScene : public VexelEngine::MouseEventScene
{
public:
    int32_t allCamerasCount() override
    {
        ++calls;
        return 0;
    }
    int32_t GetAllCameras(vx::Array<VexelEngine::CameraRef>&) override { return 0; }
    bool HasTargetTexture(const VexelEngine::CameraRef&) override { return false; }
    VexelEngine::Rect pixelRect(const VexelEngine::CameraRef&) override { return VexelEngine::Rect(); }
    int32_t eventMask(const VexelEngine::CameraRef&) override { return 0; }
    int32_t cullingMask(const VexelEngine::CameraRef&) override { return 0; }
    int32_t clearFlags(const VexelEngine::CameraRef&) override { return 0; }
    float nearClipPlane(const VexelEngine::CameraRef&) override { return 0; }
    float farClipPlane(const VexelEngine::CameraRef&) override { return 0; }
    VexelEngine::Ray ScreenPointToRay(const VexelEngine::CameraRef&, VexelEngine::Vector3) override
    {
        return VexelEngine::Ray();
    }
    bool HasGUILayer(const VexelEngine::CameraRef&) override { return false; }
    vx::Ref<VexelEngine::GameObject> GUILayerHitTest(const VexelEngine::CameraRef&, VexelEngine::Vector3) override
    {
        return vx::Ref<VexelEngine::GameObject>();
    }
    bool Raycast(const VexelEngine::Ray&, float, int32_t, VexelEngine::MouseRayHit&) override { return false; }
    int32_t GetRayIntersectionNonAlloc(const VexelEngine::Ray&, std::array<VexelEngine::MouseRayHit, 1>&, float,
                                       int32_t) override
    {
        return 0;
    }

    int calls = 0;
};

class ScriptedSceneTest : public PlayerTest
{
protected:
    void WriteScriptedDataFolder(const std::vector<SceneScript>& scripts)
    {
        WriteData([&scripts](const std::string& folder) { ASSERT_EQ("", WriteDataFolder(folder, scripts)); });
    }

    int RunPlayer(long frames)
    {
        PlayerRunOptions options;
        options.dataFolder = m_Data.Path();
        options.batchMode = true;
        options.frames = frames;
        return ::RunPlayer(options, m_Data.Path());
    }

    // The pacer's log lines, without the prefix and anything after the
    // message's first line.
    static std::vector<std::string> PacerTrace(const ScopedLogCapture& log)
    {
        std::vector<std::string> trace;
        for (const std::string& line : log.Lines())
        {
            const size_t start = line.find(PlayerScripts::kTracePrefix);
            if (start == std::string::npos)
                continue;
            const std::string message = line.substr(start + std::string(PlayerScripts::kTracePrefix).size());
            trace.push_back(message.substr(0, message.find('\n')));
        }
        return trace;
    }
};

TEST_F(ScriptedSceneTest, ThePlayerRunsStartOnceUpdateEveryFrameAndTheCoroutineStepsInOrder)
{
    WriteScriptedDataFolder({kPacer});
    ScopedLogCapture log;
    ASSERT_EQ(0, RunPlayer(5));

    // Start runs before the first Update; each step of its coroutine
    // resumes after the Update of a later frame.
    EXPECT_EQ((std::vector<std::string>{"Start", "Update 1", "Update 2", "step 1", "Update 3", "step 2",
                                        "coroutine done", "Update 4", "Update 5"}),
              PacerTrace(log));
    EXPECT_EQ(0, log.Count("The referenced script on this Behaviour is missing!"));
    EXPECT_EQ(0, log.Count(kMissingClasses));
}

TEST_F(ScriptedSceneTest, StartUpListsTheScriptClassesTheDataNamesAndTheProgramLacks)
{
    WriteScriptedDataFolder({kPacer, kGhost, kPhantom});
    ScopedLogCapture log;
    ASSERT_EQ(0, RunPlayer(1));
    ASSERT_EQ(1, log.Count(kMissingClasses));
    for (const std::string& line : log.Lines())
        if (line.find(kMissingClasses) != std::string::npos)
        {
            EXPECT_NE(std::string::npos, line.find("PlayerTests.dll:Tests.Ghost")) << line;
            EXPECT_NE(std::string::npos, line.find("Elsewhere.dll:Phantom")) << line;
            EXPECT_EQ(std::string::npos, line.find("Pacer")) << line;
        }
    // The scripts that are there still run, for the one frame asked.
    EXPECT_EQ((std::vector<std::string>{"Start", "Update 1"}), PacerTrace(log));
}

TEST_F(ScriptedSceneTest, TheFrameLimitRunsThatManyFramesAndShowsTheLast)
{
    struct Case
    {
        const char* title;
        std::vector<SceneScript> scripts;
        long frames;
    };
    const Case cases[] = {
        {"one frame", {kPacer}, 1},
        {"one frame with missing classes", {kPacer, kGhost, kPhantom}, 1},
        {"two frames", {kPacer}, 2},
        {"three frames with a missing class", {kPacer, kGhost}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        WriteScriptedDataFolder(c.scripts);
        PlayerRunOptions options;
        options.dataFolder = m_Data.Path();
        options.batchMode = true;
        options.frames = c.frames;
        options.screenshot = m_Data.Path() + "/last.png";
        PlayerRunResult result;
        ScopedLogCapture log;
        ASSERT_EQ(0, ::RunPlayer(options, m_Data.Path(), &result));
        EXPECT_EQ(c.frames, result.frames);
        // The last frame that ran was presented.
        EXPECT_TRUE(result.screenshotWritten);
        std::vector<std::string> expected = {"Start"};
        for (long frame = 1; frame <= c.frames; ++frame)
            expected.push_back("Update " + std::to_string(frame));
        const std::vector<std::string> trace = PacerTrace(log);
        std::vector<std::string> updates;
        for (const std::string& line : trace)
            if (line == "Start" || line.rfind("Update ", 0) == 0)
                updates.push_back(line);
        EXPECT_EQ(expected, updates);
    }
}

TEST_F(ScriptedSceneTest, TheScriptComponentIsBoundToItsScriptAssetWhenTheSceneIsLoaded)
{
    WriteScriptedDataFolder({kPacer});
    StartPlayer();

    Vexel::GameObject* holder = FindGameObject("Pacer");
    ASSERT_NE(nullptr, holder);
    MonoBehaviour* behaviour = holder->QueryComponent<MonoBehaviour>();
    ASSERT_NE(nullptr, behaviour);
    MonoScript* script = behaviour->GetScript();
    ASSERT_NE(nullptr, script);
    EXPECT_EQ("Tests.Pacer", script->GetScriptFullClassName());
    EXPECT_EQ(kAssembly, script->GetAssemblyName());
    EXPECT_EQ(&PlayerScripts::Pacer::StaticScriptClass(), behaviour->GetClass());
    EXPECT_NE(nullptr, behaviour->GetInstance());
    EXPECT_TRUE(behaviour->DidAwake());

    // The script manager lists the asset and opened the engine's, the
    // game's, the UI library's and the scripts' assemblies, in that order.
    const MonoManager& manager = GetMonoManager();
    ASSERT_EQ(1u, manager.m_Scripts.size());
    EXPECT_EQ(script->GetInstanceID(), manager.m_Scripts.begin()->GetInstanceID());
    EXPECT_EQ((std::vector<std::string>{"VexelEngine.dll", "Assembly-CSharp.dll", "VexelEngine.UI.dll", kAssembly}),
              manager.m_AssemblyNames);
    EXPECT_NE(nullptr, manager.GetImageFromAssemblyIndex(0));
    EXPECT_NE(nullptr, manager.GetImageFromAssemblyIndex(3));
}

struct MouseCase
{
    const char* title;
    std::vector<SceneScript> scripts;
    bool usesOnMouseEvents;
};

TEST_F(ScriptedSceneTest, TheMouseProcedureRunsEachFrameOnlyForDataWithAMouseScript)
{
    const MouseCase cases[] = {
        {"no script", {}, false},
        {"a script without mouse messages", {kPacer}, false},
        {"a script that answers a mouse message", {kPacer, kClickable}, true},
    };
    const long kFrames = 3;
    for (const MouseCase& c : cases)
    {
        SCOPED_TRACE(c.title);
        WriteScriptedDataFolder(c.scripts);
        CountingMouseScene scene;
        VexelEngine::SetMouseEventScene(&scene);
        StartPlayer();
        ASSERT_NE(nullptr, GetBuildSettingsPtr());
        EXPECT_EQ(c.usesOnMouseEvents, GetBuildSettingsPtr()->usesOnMouseEvents);
        // Start-up installed the procedure as the player loop's service.
        EXPECT_NE(nullptr, GetPlayerLoopServices().DoSendMouseEvents);
        for (long frame = 0; frame < kFrames; ++frame)
            PlayerLoop(true, false, nullptr);
        EXPECT_EQ(c.usesOnMouseEvents ? kFrames : 0, scene.calls);
        PlayerCleanup(true, true);
        VexelEngine::SetMouseEventScene(nullptr);
        RuntimeCleanup();
    }
}
}  // namespace
