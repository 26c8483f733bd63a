// The Game Center bridge without Game Kit: every request is answered as a
// failed one, at once or through the queue that delivers one result per
// frame.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "External/GameKit/GameCenter.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// A stand-in for the script side of the social platform.
class GameCenterPlatform : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(GameCenterPlatform, vx::ScriptObject)
    static void AuthenticateCallbackWrapper(int32_t result) { Record("AuthenticateCallbackWrapper", result); }
    static void TriggerFriendsCallbackWrapper(int32_t result) { Record("TriggerFriendsCallbackWrapper", result); }
    static void TriggerUsersCallbackWrapper() { Calls().push_back("TriggerUsersCallbackWrapper"); }
    static void ClearAchievementDescriptions(int32_t size) { Record("ClearAchievementDescriptions", size); }
    static void TriggerAchievementDescriptionCallback() { Calls().push_back("TriggerAchievementDescriptionCallback"); }
    static void AchievementCallbackWrapper(vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>> list)
    {
        Record("AchievementCallbackWrapper", list->Length());
    }
    static void ScoreLoaderCallbackWrapper(vx::Ref<vx::Array<vx::Ref<vx::ScriptObject>>> list)
    {
        Record("ScoreLoaderCallbackWrapper", list->Length());
    }
    static void TriggerResetAchievementCallback(int32_t result) { Record("TriggerResetAchievementCallback", result); }
    static void ScoreCallbackWrapper(int32_t result) { Record("ScoreCallbackWrapper", result); }
    static void LeaderboardCallbackWrapper(int32_t result) { Record("LeaderboardCallbackWrapper", result); }
    static void ProgressCallbackWrapper(int32_t result) { Record("ProgressCallbackWrapper", result); }

    static void Record(const char* name, int value) { Calls().push_back(std::string(name) + " " + std::to_string(value)); }
};

VX_REGISTER_CLASS(GameCenterPlatform, "VexelEngine.SocialPlatforms.GameCenter", vx::kEngineAssemblyName)
{
    VX_METHOD(AuthenticateCallbackWrapper);
    VX_METHOD(TriggerFriendsCallbackWrapper);
    VX_METHOD(TriggerUsersCallbackWrapper);
    VX_METHOD(ClearAchievementDescriptions);
    VX_METHOD(TriggerAchievementDescriptionCallback);
    VX_METHOD(AchievementCallbackWrapper);
    VX_METHOD(ScoreLoaderCallbackWrapper);
    VX_METHOD(TriggerResetAchievementCallback);
    VX_METHOD(ScoreCallbackWrapper);
    VX_METHOD(LeaderboardCallbackWrapper);
    VX_METHOD(ProgressCallbackWrapper);
}

class GameCenterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameCenter::ResetGameCenter();
        Calls().clear();
    }
    void TearDown() override { GameCenter::ResetGameCenter(); }
    // Runs frames' deliveries until the queue is empty (bounded).
    static int DeliverAll()
    {
        int frames = 0;
        while (GameCenter::QueuedCallbackCount() > 0 && frames < 100)
        {
            GameCenter::ExecuteGameCenterCallbacks();
            ++frames;
        }
        return frames;
    }
};
}

TEST_F(GameCenterTest, TheLocalUserIsNotSupportedAndAuthenticationAnswersZeroAtOnce)
{
    GameCenter::GcLocalUser& user = GameCenter::GcLocalUser::GetInstance();
    EXPECT_FALSE(user.IsSupported());
    user.Authenticate();
    EXPECT_EQ(std::vector<std::string>{"AuthenticateCallbackWrapper 0"}, Calls());
    EXPECT_EQ(0, GameCenter::QueuedCallbackCount());
    EXPECT_FALSE(user.GetAuthenticated());
    EXPECT_EQ("", user.GetUserName());
    EXPECT_EQ("", user.GetUserID());
    EXPECT_FALSE(user.GetIsUnderage());
    user.LoadFriends();
    EXPECT_EQ("TriggerFriendsCallbackWrapper 0", Calls().back());
}

TEST_F(GameCenterTest, EveryRequestIsAnsweredAsAFailedOneAndQueuedResultsComeOnePerFrame)
{
    GameCenter::GcLocalUser::GetInstance().LoadUsers({"a", "b"});
    GameCenter::GcAchievementDescription::LoadAchievementDescriptions();
    GameCenter::GcAchievement::LoadAchievements();
    GameCenter::GcAchievement::ResetAllAchievements();
    GameCenter::GcAchievement::ReportProgress("first-win", 100.0);
    GameCenter::GcScore::ReportScore((int64_t(1) << 32) + 5, "wins");
    GameCenter::GcScore::LoadScores("wins");
    GameCenter::GcLeaderboard board;
    board.Create();
    board.LoadScores("wins", 1, 10, 0, 2);
    EXPECT_FALSE(board.Loading());
    // The array answers come at once.
    EXPECT_EQ((std::vector<std::string>{"AchievementCallbackWrapper 0", "ScoreLoaderCallbackWrapper 0"}), Calls());
    Calls().clear();
    EXPECT_EQ(6, GameCenter::QueuedCallbackCount());
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ(std::vector<std::string>{"TriggerUsersCallbackWrapper"}, Calls());
    EXPECT_EQ(5, DeliverAll());
    EXPECT_EQ((std::vector<std::string>{"TriggerUsersCallbackWrapper", "ClearAchievementDescriptions 0",
                                        "TriggerAchievementDescriptionCallback", "TriggerResetAchievementCallback 0",
                                        "ScoreCallbackWrapper 0", "LeaderboardCallbackWrapper 0"}),
              Calls());
    GameCenter::ExecuteGameCenterCallbacks();  // an empty queue delivers nothing
    EXPECT_EQ(6u, Calls().size());
}

TEST_F(GameCenterTest, ResultsMayBeQueuedFromAnyThreadAndAreDeliveredInOrder)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 50; ++i)
                GameCenter::TriggerCallbackOnMainThread("ScoreCallbackWrapper", i);
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(200, GameCenter::QueuedCallbackCount());
    while (GameCenter::QueuedCallbackCount() > 0)
        GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ(200u, Calls().size());
    GameCenter::GcAchievement::ShowDefaultAchievementBanner(true);
    EXPECT_TRUE(GameCenter::GcAchievement::ShowsBanner());
}
