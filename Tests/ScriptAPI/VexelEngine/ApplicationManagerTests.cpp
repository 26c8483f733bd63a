// Application members that reach the engine's managers: level loading
// against the build settings, the quit request and run-in-background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/InternalCallRegistry.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "ScriptAPI/VexelEngine/ApplicationServices.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

using namespace VexelEngine;

namespace
{
LevelLoadRequest gLastRequest;
int gLoadCalls = 0;
std::vector<std::string> gPresentFiles;
vx::Ref<vx::ScriptObject> gOperation;

bool FileExists(const std::string& path)
{
    for (const std::string& present : gPresentFiles)
        if (present == path)
            return true;
    return false;
}
vx::Ref<vx::ScriptObject> QueueLoad(const LevelLoadRequest& request)
{
    ++gLoadCalls;
    gLastRequest = request;
    return gOperation;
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
        gLoadCalls = 0;
        gLastRequest = LevelLoadRequest();
        gPresentFiles = {"mainData", "level0"};  // Stable's file is missing
        gOperation = vx::New<vx::ScriptObject>();
        SetLevelLoaderSeam(&m_Loader);
    }
    void TearDown() override
    {
        SetLevelLoaderSeam(nullptr);
        SetPlayerPause(kPlayerRunning);
        gOperation = nullptr;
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

    LevelLoaderSeam m_Loader{&FileExists, &QueueLoad};
};

TEST_F(ApplicationManagerTest, LoadLevelQueuesTheLevelNamedInTheBuild)
{
    ScopedLogCapture log;
    Application::LoadLevel(vx::String("race"));
    EXPECT_TRUE(log.lines.empty());
    ASSERT_EQ(1, gLoadCalls);
    EXPECT_EQ("level0", gLastRequest.levelPath);
    EXPECT_EQ("sharedassets1.assets", gLastRequest.assetPath);
    EXPECT_EQ(1, gLastRequest.levelIndex);
    EXPECT_EQ(0, gLastRequest.loadingMode);
    EXPECT_TRUE(gLastRequest.mustCompleteNextFrame);

    vx::Ref<vx::ScriptObject> operation = Application::LoadLevelAsync(vx::String(), 0, true, false);
    EXPECT_EQ(gOperation.Get(), operation.Get());
    EXPECT_EQ("mainData", gLastRequest.levelPath);
    EXPECT_EQ("sharedassets0.assets", gLastRequest.assetPath);
    EXPECT_EQ(1, gLastRequest.loadingMode);
    EXPECT_FALSE(gLastRequest.mustCompleteNextFrame);
}

TEST_F(ApplicationManagerTest, LevelNotInTheBuildLogsTheLevelErrorAndLoadsNothing)
{
    struct Case
    {
        const char* name;
        int index;
    };
    // Unknown name; index past the list; a listed level whose file is missing.
    const Case cases[] = {{"Paddock", -1}, {"", 7}, {"", -2}, {"Stable", -1}, {"x", 3}};
    for (const Case& c : cases)
    {
        ScopedLogCapture log;
        vx::Ref<vx::ScriptObject> operation = Application::LoadLevelAsync(vx::String(c.name), c.index, false, true);
        EXPECT_FALSE(operation) << c.name;
        ASSERT_EQ(1u, log.lines.size()) << c.name;
        EXPECT_EQ(LogType_Error, log.lines[0].type);
        EXPECT_EQ(0u, log.lines[0].text.find(LevelError(c.name, c.index))) << log.lines[0].text;
    }
    ScopedLogCapture log;
    Application::LoadLevel(vx::String("Paddock"));
    EXPECT_EQ(1, log.Count(LevelError("Paddock", -1)));
    EXPECT_EQ(0, gLoadCalls);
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
