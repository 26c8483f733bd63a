// Application members that reach the engine's managers: level loads
// resolved against the build settings and queued on the preload manager,
// the quit request and run-in-background.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/ApplicationServices.h"
#include "Tests/ScriptAPI/VexelEngine/ScriptOperationTestSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedTempFolder.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_ApplicationManagerTests
{
using namespace VexelEngine;

namespace
{
// The current directory for the life of the object.
class ScopedCurrentDirectory
{
public:
    explicit ScopedCurrentDirectory(const std::string& path) : m_Saved(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~ScopedCurrentDirectory() { std::filesystem::current_path(m_Saved); }

private:
    std::filesystem::path m_Saved;
};

using scriptoperationtest::ReleaseScriptReference;

// The level load a script AsyncOperation tracks, or null.
PreloadLevelOperation* LevelOperationOf(const vx::Ref<vx::ScriptObject>& operation)
{
    return dynamic_cast<PreloadLevelOperation*>(scriptoperationtest::NativeOperationOf(operation));
}

class ApplicationManagerTest : public ObjectModelTest
{
protected:
    static void SetUpTestSuite() { RegisterAllInternalCalls(); }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        BuildSettings* settings = NewObject<BuildSettings>();
        settings->levels = {"Assets/Scenes/Title.unity", "Assets/Scenes/Race.unity", "Assets/Scenes/Stable.unity"};
        settings->AwakeFromLoad(kDidLoadFromDisk);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);
        // Title is mainData, Race level0; Stable's file (level1) is missing.
        for (const char* file : {"mainData", "level0"})
            std::ofstream(m_Data / file) << "x";
    }
    void TearDown() override
    {
        ReleasePreloadManager();
        SetPlayerPause(kPlayerRunning);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        ObjectModelTest::TearDown();
    }
    static std::string LevelError(const std::string& name, int index)
    {
        return "Level '" + name + "' (" + std::to_string(index) +
               ") couldn't be loaded because it has not been added to the build settings.\nTo add a level to the "
               "build settings use the menu File->Build Settings...";
    }

    ScopedTempFolder m_Data;
    ScopedCurrentDirectory m_InData{m_Data.Path()};
};

TEST_F(ApplicationManagerTest, LoadLevelAsyncQueuesTheLevelAndReturnsItsOperation)
{
    const struct
    {
        const char* name;
        int index;
        bool additive;
        bool mustCompleteNextFrame;
    } cases[] = {{"race", -1, false, true}, {"", 0, true, false}, {"TITLE", -1, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScopedLogCapture log;
        const vx::Ref<vx::ScriptObject> operation =
            Application::LoadLevelAsync(vx::String(c.name), c.index, c.additive, c.mustCompleteNextFrame);
        EXPECT_TRUE(log.lines.empty());
        PreloadLevelOperation* level = LevelOperationOf(operation);
        ASSERT_NE(nullptr, level);
        EXPECT_EQ(c.mustCompleteNextFrame, level->MustCompleteNextFrame());
        EXPECT_TRUE(level->HasIntegrateMainThread());
        EXPECT_FALSE(level->IsDone());
        // One reference for the preload manager's queue, one for the script.
        EXPECT_EQ(2, level->GetRefCount());
        EXPECT_TRUE(GetPreloadManager().IsLoadingOrQueued());
        ReleaseScriptReference(operation);
    }
}

TEST_F(ApplicationManagerTest, LevelNotInTheBuildLogsTheLevelErrorAndLoadsNothing)
{
    struct Case
    {
        const char* name;
        int index;
        int logged;
    };
    // Unknown name; index past the list or below it; a listed level whose
    // file is missing (logged with the index it was found at).
    const Case cases[] = {{"Paddock", -1, -1}, {"", 7, 7}, {"", -2, -2}, {"Stable", -1, 2}, {"x", 3, 3}};
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        vx::Ref<vx::ScriptObject> operation = Application::LoadLevelAsync(vx::String(c.name), c.index, false, true);
        EXPECT_FALSE(operation) << c.name;
        ASSERT_EQ(1u, log.lines.size()) << c.name;
        EXPECT_EQ(LogType_Error, log.lines[0].type);
        EXPECT_EQ(0u, log.lines[0].text.find(LevelError(c.name, c.logged))) << log.lines[0].text;
    }
    ScopedLogCapture log;
    Application::LoadLevel(vx::String("Paddock"));
    EXPECT_EQ(1, log.Count(LevelError("Paddock", -1)));
    EXPECT_FALSE(GetPreloadManager().IsLoadingOrQueued());
}

TEST_F(ApplicationManagerTest, QuitSetsTheInputManagersQuitRequest)
{
    InputManager* input = NewObject<InputManager>();
    SetManagerPtrInContext(ManagerContext::kInputManager, input);
    EXPECT_FALSE(input->ShouldQuit());
    Application::Quit();
    EXPECT_TRUE(input->ShouldQuit());
}

TEST_F(ApplicationManagerTest, RunInBackgroundIsStoredAndSwitchingItOnUnpauses)
{
    PlayerSettings* settings = NewObject<PlayerSettings>();
    settings->runInBackground = false;
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, settings);
    SetPlayerPause(kPlayerPaused);
    ASSERT_EQ(kPlayerPaused, GetPlayerPause());

    Application::runInBackground(true);
    EXPECT_TRUE(settings->runInBackground);
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    SetPlayerPause(kPlayerPaused);
    Application::runInBackground(true);  // unchanged: nothing happens
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    Application::runInBackground(false);
    EXPECT_FALSE(settings->runInBackground);
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
}
}
}  // namespace file_ScriptAPI_VexelEngine_ApplicationManagerTests
