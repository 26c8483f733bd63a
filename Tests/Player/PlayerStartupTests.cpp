// Player start-up on generated data folders: the refusals of a folder
// without main data or without a required manager, the first scene loaded
// before start-up returns, frames, pause and shut-down.
#include "Tests/Player/PlayerTestSupport.h"

#include <algorithm>

#include "Platform/Host/TouchInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IEngineAreas.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GraphicsSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Navigation/NavMeshLayers.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/LogCapture.h"

namespace
{
TEST_F(PlayerTest, FolderWithoutMainDataIsRefusedBeforeAnyClassIsRegistered)
{
    RuntimeInitialize();
    StdoutCapture output;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(m_Data.Path(), m_Data.Root()));
    EXPECT_EQ("No mainData file was found, quitting player!\n", output.Finish());
    EXPECT_EQ(-1, Object::StringToClassID("GameObject"));
    EXPECT_EQ(nullptr, GetPersistentManagerPtr());
}

// A program that starts the engine without the areas above the core gets a
// refusal and a reason, not an engine without script bridge, GUI or
// cameras.
TEST_F(PlayerTest, EngineWithoutItsAreasRefusesToStart)
{
    WriteFullDataFolder();
    SetIEngineAreas(nullptr);
    StdoutCapture output;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(m_Data.Path(), m_Data.Root()));
    const std::string printed = output.Finish();
    EXPECT_NE(std::string::npos, printed.find("no engine areas are installed")) << printed;
    EXPECT_NE(std::string::npos, printed.find("PlayerInitEngineNoGraphics: InitializeEngine failed")) << printed;
    EXPECT_EQ(-1, Object::StringToClassID("GameObject"));
}

struct MissingManagerCase
{
    int classID;
    const char* expectedLine;
};

class PlayerMissingManagerTest : public PlayerTest, public ::testing::WithParamInterface<MissingManagerCase>
{
};

TEST_P(PlayerMissingManagerTest, MainDataWithoutARequiredManagerIsRefused)
{
    const int missing = GetParam().classID;
    WriteData([missing](const std::string& folder) {
        std::vector<int> classes = {PlayerSettings::kClassID,   InputManager::kClassID,    TagManager::kClassID,
                                    GraphicsSettings::kClassID, BuildSettings::kClassID,   QualitySettings::kClassID,
                                    TimeManager::kClassID,      ResourceManager::kClassID};
        classes.erase(std::find(classes.begin(), classes.end(), missing));
        ASSERT_EQ("", WriteMainDataFile(folder + "/mainData", classes));
    });
    StdoutCapture output;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(m_Data.Path(), m_Data.Root()));
    EXPECT_EQ(GetParam().expectedLine, output.Finish());
}

INSTANTIATE_TEST_SUITE_P(
    RequiredManagers, PlayerMissingManagerTest,
    ::testing::Values(
        MissingManagerCase{129, "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #0   i=0\n"},
        MissingManagerCase{13, "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #1   i=1\n"},
        MissingManagerCase{141, "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #10   i=2\n"},
        MissingManagerCase{30, "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #6   i=3\n"},
        MissingManagerCase{47, "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #11   i=4\n"}));

TEST_F(PlayerTest, StartUpLoadsTheGlobalManagersAndTheFirstSceneBeforeItReturns)
{
    WriteFullDataFolder();
    StdoutCapture output;
    StartPlayer();
    const std::string text = output.Finish();
    EXPECT_NE(std::string::npos, text.find("Initialize engine version: ")) << text;

    // The first scene was waited for: nothing is left queued and its game
    // objects are live scene objects.
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
    Vexel::GameObject* root = FindGameObject("GameRoot");
    ASSERT_NE(nullptr, root);
    EXPECT_FALSE(root->IsPersistent());
    ASSERT_NE(nullptr, FindGameObject("MainCamera"));
    const Transform* camera = static_cast<Transform*>(FindGameObject("MainCamera")->QueryComponentTransform());
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(root->QueryComponentTransform(), camera->GetParent());

    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    ASSERT_NE(nullptr, buildSettings);
    EXPECT_EQ("level1", buildSettings->GetLevelPathName(2));
    for (int slot : {ManagerContext::kPlayerSettings, ManagerContext::kInputManager, ManagerContext::kTagManager,
                     ManagerContext::kGraphicsSettings, ManagerContext::kTimeManager,
                     ManagerContext::kDelayedCallManager, ManagerContext::kQualitySettings,
                     ManagerContext::kResourceManager, ManagerContext::kNavMeshLayers})
    {
        ASSERT_NE(nullptr, GetManagerPtrFromContext(slot)) << slot;
        EXPECT_TRUE(GetManagerPtrFromContext(slot)->IsPersistent()) << slot;
    }
    // The navigation layer table comes from the data with its built-in layers.
    const NavMeshLayers* layers = GetNavMeshLayersPtr();
    ASSERT_NE(nullptr, layers);
    EXPECT_EQ("Jump", layers->GetLayer(2).name);
    EXPECT_EQ(2.0f, layers->GetLayerCost(2));
    EXPECT_EQ(std::string::npos, text.find("Missing")) << text;
}

// Old data names some fields as earlier versions stored them: once the
// engine has started, every class the player registers has told the
// transfer system those names (the physic material is not one of them).
TEST_F(PlayerTest, StartUpRegistersTheFormerNamesOfEveryRenamedField)
{
    WriteFullDataFolder();
    StartPlayer();
    struct Rename
    {
        const char* typeName;
        const char* oldName;
        const char* newName;
    };
    const Rename renames[] = {
        {"Camera", "is ortho graphic", "orthographic"},
        {"RenderSettings", "m_Ambient", "m_AmbientLight"},
        {"SkinnedMeshRenderer", "m_LodMesh", "m_Mesh"},
        {"SkinnedMeshRenderer", "m_Animation", "m_DisableAnimationWhenOffscreen"},
        {"MeshFilter", "m_LodMesh", "m_Mesh"},
        {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
        {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
        {"GUISkin", "customStyles", "m_CustomStyles"},
        {"MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
        {"RectTransform", "m_Position", "m_AnchoredPosition"},
        {"Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics"},
        {"Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible"},
        {"AnimationClip", "m_UseCompression", "m_Compressed"},
        {"AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings"},
        {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
        {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
        {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
        {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
        {"StateConstant", "m_ID", "m_PathID"},
        {"Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks"},
        {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
    };
    const AllowNameConversions* registry = GetAllowNameConversions();
    ASSERT_NE(nullptr, registry);
    for (const Rename& rename : renames)
    {
        const AllowNameConversions::OldNames* oldNames = registry->Find(rename.typeName, rename.newName);
        EXPECT_NE(nullptr, oldNames) << rename.typeName << "." << rename.newName;
        if (oldNames != nullptr)
        {
            EXPECT_EQ(1u, oldNames->count(rename.oldName)) << rename.typeName << "." << rename.newName;
        }
    }
}

namespace
{
int gScriptLogLines = 0;
void CountScriptLogLine(const std::string&, const std::string&, LogType)
{
    ++gScriptLogLines;
}
}

// The graphics start makes the job scheduler that skinning, particles, the
// animator and the crowds share, and looks the error shader up before any
// scene's shader is read, so that a shader that fails falls back to it;
// the clean-up ends the scheduler and the scripts' log hook with them.
TEST_F(PlayerTest, GraphicsStartMakesTheJobsAndTheDefaultShaderAndCleanupEndsThem)
{
    WriteFullDataFolder();
    ASSERT_TRUE(PlayerInitEngineNoGraphics(m_Data.Path(), m_Data.Root()));
    EXPECT_EQ(GetJobScheduler(), nullptr);
    ASSERT_TRUE(PlayerInitEngineGraphics(true));
    EXPECT_NE(GetJobScheduler(), nullptr);
    EXPECT_NE(Shader::GetDefaultRuntimeShader(), nullptr);
    RegisterLogCallback(&CountScriptLogLine, false);
    gScriptLogLines = 0;
    ASSERT_TRUE(PlayerCleanup(true, true));
    EXPECT_EQ(GetJobScheduler(), nullptr);
    const int linesDuringCleanup = gScriptLogLines;
    ErrorString("a line after the engine's clean-up");
    EXPECT_EQ(gScriptLogLines, linesDuringCleanup);
    RegisterLogCallback(nullptr, false);
}

// The engine's areas as the player's, but on a device that cannot run it.
class UnsupportedGPUAreas : public IEngineAreas
{
public:
    explicit UnsupportedGPUAreas(IEngineAreas& areas) : m_Areas(areas) {}
    void RegisterClasses() override { m_Areas.RegisterClasses(); }
    bool Start() override { return m_Areas.Start(); }
    void ReleaseObjectCaches() override { m_Areas.ReleaseObjectCaches(); }
    void StartGraphics() override { m_Areas.StartGraphics(); }
    std::string CheckGPUSupported() override { return "no programmable shaders"; }
    void FinishRendering() override { m_Areas.FinishRendering(); }
    void ReleaseTemporaryRenderTextures() override { m_Areas.ReleaseTemporaryRenderTextures(); }
    void ClearMaterialProperties() override { m_Areas.ClearMaterialProperties(); }
    void InvalidateDeviceState() override { m_Areas.InvalidateDeviceState(); }
    void ReportScriptsWithoutClass() override { m_Areas.ReportScriptsWithoutClass(); }
    void ResetDefaultFont() override { m_Areas.ResetDefaultFont(); }
    void InputShutdown() override { m_Areas.InputShutdown(); }
    void Cleanup() override { m_Areas.Cleanup(); }

private:
    IEngineAreas& m_Areas;
};

TEST_F(PlayerTest, ADeviceThatCannotRunThePlayerEndsTheGraphicsStartWithItsReason)
{
    WriteFullDataFolder();
    UnsupportedGPUAreas areas(*GetIEngineAreas());
    SetIEngineAreas(&areas);
    ASSERT_TRUE(PlayerInitEngineNoGraphics(m_Data.Path(), m_Data.Root()));
    StdoutCapture output;
    EXPECT_FALSE(PlayerInitEngineGraphics(true));
    const std::string printed = output.Finish();
    EXPECT_NE(std::string::npos, printed.find("PlayerInitEngineGraphics: GPU not supported; no programmable shaders\n"))
        << printed;
    // Nothing of the main data's global managers beyond the settings.
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(ManagerContext::kTagManager));
    PlayerCleanup(true, true);
    InstallEngineAreas();
}

// Serialized data names the built-in resources by a library path: the
// engine reads them from the application folder's "Data", wherever the data
// folder it was started on lies.
TEST_F(PlayerTest, BuiltinResourcesAreReadFromTheApplicationFoldersData)
{
    WriteFullDataFolder();
    ScopedTempFolder application;
    ASSERT_TRUE(PlayerInitEngineNoGraphics(m_Data.Path(), application.Path()));
    PersistentManager& manager = GetPersistentManager();
    EXPECT_EQ(application.Path() + "/Data/vexel default resources", manager.RemapToAbsolutePath(kResourcePath));
    EXPECT_EQ("Resources/vexel_builtin_extra", manager.RemapToAbsolutePath("resources/vexel_builtin_extra"));
}

// The GUI draws with the built-in font once the engine's graphics started,
// whatever font was the default before.
TEST_F(PlayerTest, GraphicsStartMakesTheBuiltinFontTheGUIsDefault)
{
    WriteFullDataFolder();
    StartPlayer();
    Font* builtin = GUIStyle::GetBuiltinFont();
    ASSERT_NE(nullptr, builtin);
    EXPECT_EQ(builtin, GUIStyle::GetDefaultFont());
}

// Shut-down stops the platform's input: no sensor sample or touch of the
// old run is left for a later one.
TEST_F(PlayerTest, ShutDownDropsTheQueuedSensorSamples)
{
    WriteFullDataFolder();
    StartPlayer();
    iphone::OnDidAccelerate(Vector3f(0, -1, 0), 1.0);
    ASSERT_FALSE(iphone::GetAccelerations().empty());
    EXPECT_TRUE(PlayerCleanup(true, true));
    EXPECT_TRUE(iphone::GetAccelerations().empty());
}

TEST_F(PlayerTest, FramesRunAndShutDownLeavesNoObjectAndThePlayerPaused)
{
    WriteFullDataFolder();
    StartPlayer();
    for (int frame = 0; frame < 5; ++frame)
        EXPECT_TRUE(PlayerLoop(true, false, nullptr));

    EXPECT_TRUE(PlayerCleanup(true, true));
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    std::vector<int> left;
    EXPECT_EQ(0, Object::FindAllDerivedObjects(0, &left, false));
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
        EXPECT_EQ(nullptr, GetManagerPtrFromContext(slot)) << slot;
    EXPECT_EQ(nullptr, GetPersistentManagerPtr());
}
}  // namespace

namespace
{
// Records the cursor calls a screen manager gets.
class CursorRecordingScreen : public ScreenManager
{
public:
    void SetShowCursor(bool show) override { calls += show ? " show" : " hide"; }
    void SetLockCursor(bool lock) override { calls += lock ? " lock" : " unlock"; }
    void SetCursorInsideWindow(bool inside) override { calls += inside ? " inside" : " outside"; }
    std::string calls;
};

// Going to the background lets the cursor go; quitting also shows it and
// unlocks it.
TEST_F(PlayerTest, PauseAndQuitLetTheCursorGo)
{
    WriteFullDataFolder();
    StartPlayer();
    ScreenManager* engineScreen = GetScreenManagerPtr();
    CursorRecordingScreen screen;
    SetScreenManager(&screen);

    // Disallowing the lock unlocks the cursor.
    SetPlayerPause(kPlayerPaused);
    EXPECT_EQ(" outside unlock", screen.calls);
    EXPECT_FALSE(screen.GetAllowCursorLock());

    SetPlayerPause(kPlayerRunning);
    screen.SetAllowCursorLock(true);
    screen.calls.clear();
    EXPECT_TRUE(NotifyPlayerQuit(true));
    EXPECT_EQ(" show outside unlock unlock", screen.calls);
    EXPECT_FALSE(screen.GetAllowCursorLock());
    SetScreenManager(engineScreen);
}

TEST_F(PlayerTest, PauseIsIgnoredBeforeTheBuildSettingsAndMovesBetweenRunningAndPausedAfter)
{
    RuntimeInitialize();
    const PlayerPause before = GetPlayerPause();
    SetPlayerPause(before == kPlayerPaused ? kPlayerRunning : kPlayerPaused);
    EXPECT_EQ(before, GetPlayerPause());

    WriteFullDataFolder();
    StartPlayer();
    SetPlayerPause(kPlayerRunning);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    struct Step
    {
        PlayerPause request;
        PlayerPause expected;
    };
    // A half pause request while paused keeps the full pause.
    const Step steps[] = {{kPlayerPaused, kPlayerPaused},   {kPlayerPaused, kPlayerPaused},
                          {kPlayerPausing, kPlayerPaused},  {kPlayerRunning, kPlayerRunning},
                          {kPlayerPausing, kPlayerPausing}, {kPlayerRunning, kPlayerRunning}};
    for (const Step& step : steps)
    {
        SetPlayerPause(step.request);
        EXPECT_EQ(step.expected, GetPlayerPause()) << step.request;
    }
}
}  // namespace
