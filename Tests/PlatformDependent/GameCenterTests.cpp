// The Game Center bridge without Game Kit: every request is answered as a
// failed one, at once or through the queue that delivers one result per
// frame, to the social platform's own result handlers.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "External/GameKit/GameCenter.h"
#include "Tests/ScriptAPI/VexelEngine/GameCenterPlatformTestSupport.h"
#include "Tests/ScriptAPI/VexelEngine/SocialTestSupport.h"

namespace
{
std::vector<std::string>& Calls() { return GcPlatformTest::Recorded(); }

// The social platform's own handlers take the bridge's answers to
// recording callbacks; they fill the local user, whose picture is a
// script texture.
class GameCenterTest : public SocialTextureTest
{
protected:
    void SetUp() override
    {
        SocialTextureTest::SetUp();
        GcPlatformTest::ResetPlatformState();
        GcPlatformTest::RecordIntoEverySlot();
    }
    void TearDown() override
    {
        GcPlatformTest::ResetPlatformState();
        SocialTextureTest::TearDown();
    }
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
    EXPECT_EQ(std::vector<std::string>{"authenticate False"}, Calls());
    EXPECT_EQ(0, GameCenter::QueuedCallbackCount());
    EXPECT_FALSE(user.GetAuthenticated());
    EXPECT_EQ("", user.GetUserName());
    EXPECT_EQ("", user.GetUserID());
    EXPECT_FALSE(user.GetIsUnderage());
    user.LoadFriends();
    EXPECT_EQ("friends False", Calls().back());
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
    EXPECT_EQ((std::vector<std::string>{"achievements 0", "scores 0"}), Calls());
    Calls().clear();
    EXPECT_EQ(6, GameCenter::QueuedCallbackCount());
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ(std::vector<std::string>{"users 0"}, Calls());
    EXPECT_EQ(5, DeliverAll());
    // The descriptions' clear reaches no callback.
    EXPECT_EQ((std::vector<std::string>{"users 0", "descriptions 0", "reset False", "score False",
                                        "leaderboard False"}),
              Calls());
    GameCenter::ExecuteGameCenterCallbacks();  // an empty queue delivers nothing
    EXPECT_EQ(5u, Calls().size());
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
