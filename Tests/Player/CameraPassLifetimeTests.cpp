// The cameras' passes in the player's frame live as long as one run of the
// player: every way out of a run (the frame limit, a start that fails half
// way) shuts the engine down and leaves the frame's slots as it found them,
// so a second run or a later engine start in the same process installs its
// own and a test harness's pass survives the run.
#include "Tests/Player/PlayerTestSupport.h"

#include <string>
#include <vector>

#include "PlatformDependent/rEvudoVaveri/PlayerRun.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// The camera slots of the frame, by name, with their current value.
std::vector<std::pair<const char*, bool>> InstalledCameraSlots()
{
    const PlayerLoopServices& services = GetPlayerLoopServices();
    return {{"UpdateAllRenderers", services.UpdateAllRenderers != nullptr},
            {"RenderOffscreenCameras", services.RenderOffscreenCameras != nullptr},
            {"RenderCameras", services.RenderCameras != nullptr},
            {"NotifyInvisible", services.NotifyInvisible != nullptr},
            {"ClearIntermediateRenderers", services.ClearIntermediateRenderers != nullptr}};
}

void ExpectCameraSlots(bool installed)
{
    for (const auto& [name, isSet] : InstalledCameraSlots())
        EXPECT_EQ(installed, isSet) << name;
}

int gHarnessPasses = 0;
void HarnessPass() { ++gHarnessPasses; }

class CameraPassLifetimeTest : public PlayerTest
{
protected:
    int Run(long frames)
    {
        PlayerRunOptions options;
        options.dataFolder = m_Data.Path();
        options.batchMode = true;
        options.frames = frames;
        options.screenWidth = 64;
        options.screenHeight = 48;
        return RunPlayer(options, m_Data.Path());
    }
};

TEST_F(CameraPassLifetimeTest, EveryWayOutOfARunTakesTheCameraPassesOut)
{
    WriteFullDataFolder();
    std::string mainData;
    ASSERT_TRUE(ReadStringFromFile(&mainData, m_Data / "mainData"));
    struct Case
    {
        const char* name;
        // What is left of the main data file: its first bytes.
        size_t keep;
        int status;
    };
    // Twice in a row each: a pass left behind by the first run would be
    // seen by the second.
    const Case cases[] = {
        {"the frame limit", mainData.size(), 0},
        {"the frame limit again", mainData.size(), 0},
        {"settings that cannot be read", 64, 1},
        {"settings that cannot be read again", 64, 1},
        {"a good run after failed ones", mainData.size(), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(WriteBytesToFile(mainData.data(), int(c.keep), m_Data / "mainData"));
        ExpectCameraSlots(false);
        {
            ScopedLogCapture log;
            EXPECT_EQ(c.status, Run(3));
        }
        ExpectCameraSlots(false);
        // Nor is any of the engine left up (a start refused half way
        // included).
        EXPECT_EQ(nullptr, GetPersistentManagerPtr());
    }
}

TEST_F(CameraPassLifetimeTest, ARunLeavesAHarnessPassInPlaceAndDrawsWithIt)
{
    WriteFullDataFolder();
    gHarnessPasses = 0;
    GetPlayerLoopServices().RenderCameras = &HarnessPass;
    EXPECT_EQ(0, Run(3));
    EXPECT_EQ(&HarnessPass, GetPlayerLoopServices().RenderCameras);
    EXPECT_GT(gHarnessPasses, 0);
    GetPlayerLoopServices().RenderCameras = nullptr;
    // The player's own passes went; the harness put in only its own one.
    ExpectCameraSlots(false);
}

TEST_F(CameraPassLifetimeTest, TheEngineStartedAfterARunPutsItsPassesInAndItsShutDownTakesThemOut)
{
    WriteFullDataFolder();
    ASSERT_EQ(0, Run(2));
    ExpectCameraSlots(false);
    StartPlayer();
    ExpectCameraSlots(true);
    PlayerLoop(true, false, nullptr);
    PlayerCleanup(true, true);
    ExpectCameraSlots(false);
}
}  // namespace
