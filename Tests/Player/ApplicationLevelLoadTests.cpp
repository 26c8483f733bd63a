// Level loads that scripts start through Application, on a generated data
// folder: the load is queued and returns at once, the next frame replaces
// (or adds to) the running scene, and a level outside the build loads
// nothing.
#include "Tests/Player/PlayerTestSupport.h"

#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "Tests/ScriptAPI/VexelEngine/ScriptOperationTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using scriptoperationtest::NativeOperationOf;
using scriptoperationtest::ReleaseScriptReference;

// The data folder's build lists "Main" (mainData), "Paddock" (level0, not
// written) and "Track" (level1).
TEST_F(PlayerTest, LoadLevelReplacesTheSceneOnTheNextFrame)
{
    WriteFullDataFolder();
    StartPlayer();
    ASSERT_NE(nullptr, FindGameObject("GameRoot"));
    // What Application.LoadLevel("Track") asks for.
    const vx::Ref<vx::ScriptObject> operation = VexelEngine::Application::LoadLevelAsync(vx::String("Track"), -1, false, true);
    ::AsyncOperation* native = NativeOperationOf(operation);
    ASSERT_NE(nullptr, native);
    EXPECT_FALSE(native->IsDone());
    EXPECT_NE(nullptr, FindGameObject("GameRoot"));
    EXPECT_EQ(nullptr, FindGameObject("World"));

    PlayerLoop(true, false, nullptr);
    EXPECT_TRUE(native->IsDone());
    EXPECT_EQ(nullptr, FindGameObject("GameRoot"));
    EXPECT_EQ(nullptr, FindGameObject("MainCamera"));
    EXPECT_NE(nullptr, FindGameObject("World"));
    ReleaseScriptReference(operation);
}

TEST_F(PlayerTest, AdditiveLoadLevelAsyncKeepsTheRunningScene)
{
    WriteFullDataFolder();
    StartPlayer();
    const vx::Ref<vx::ScriptObject> operation = VexelEngine::Application::LoadLevelAsync(vx::String("track"), 2, true, true);
    ASSERT_NE(nullptr, NativeOperationOf(operation));
    PlayerLoop(true, false, nullptr);
    EXPECT_TRUE(NativeOperationOf(operation)->IsDone());
    EXPECT_NE(nullptr, FindGameObject("GameRoot"));
    EXPECT_NE(nullptr, FindGameObject("World"));
    ReleaseScriptReference(operation);
}

TEST_F(PlayerTest, LoadLevelOfALevelOutsideTheBuildLeavesTheScene)
{
    WriteFullDataFolder();
    StartPlayer();
    for (const char* name : {"Stable", "Paddock"})
    {
        SCOPED_TRACE(name);
        ScopedLogCapture log;
        VexelEngine::Application::LoadLevel(vx::String(name));
        EXPECT_EQ(1, log.Count("Level '" + std::string(name) + "' ("));
        EXPECT_EQ(1, log.Count("couldn't be loaded because it has not been added to the build settings."));
        PlayerLoop(true, false, nullptr);
        EXPECT_NE(nullptr, FindGameObject("GameRoot"));
        EXPECT_EQ(nullptr, FindGameObject("World"));
    }
}
}  // namespace
