// The natives of the social platform and its leaderboard, reached through
// the engine's native table as the script classes reach them, over the
// Game Center bridge of a device without the service; result handlers are
// stand-ins that record what the bridge hands them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "External/GameKit/GameCenter.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/GameCenterBindings.h"
#include "ScriptAPI/VexelEngine/Texture.h"
#include "Tests/ScriptAPI/VexelEngine/ServiceTestSupport.h"
#include "Tests/ScriptAPI/VexelEngine/SocialTestSupport.h"

namespace
{
std::vector<std::string>& GcNativeCalls()
{
    static std::vector<std::string> calls;
    return calls;
}

// The leaderboard handle as scripts hold it: its finaliser disposes the
// native leaderboard.
class GcNativeTestBoard : public vx::NativeOwnedObject
{
    VX_SCRIPT_CLASS(GcNativeTestBoard, vx::NativeOwnedObject)
    ~GcNativeTestBoard() override
    {
        ++s_Finalised;
        GcLeaderboard_CUSTOM_Dispose(ScriptGcLeaderboard::Borrowed(this));
    }
    static int s_Finalised;
};
int GcNativeTestBoard::s_Finalised = 0;

VX_REGISTER_CLASS(GcNativeTestBoard, "VexelEngine.SocialPlatforms.GameCenter.Tests", vx::kEngineAssemblyName) {}

// What a board's load callback may hold: the last reference to its board.
vx::Ref<GcNativeTestBoard>& HeldBoard()
{
    static vx::Ref<GcNativeTestBoard> board;
    return board;
}

// The result handlers the bridge calls by name.
class GameCenterPlatform : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(GameCenterPlatform, vx::ScriptObject)
    static void AuthenticateCallbackWrapper(int32_t result) { Record("AuthenticateCallbackWrapper", result); }
    static void TriggerFriendsCallbackWrapper(int32_t result) { Record("TriggerFriendsCallbackWrapper", result); }
    static void TriggerUsersCallbackWrapper() { GcNativeCalls().push_back("TriggerUsersCallbackWrapper"); }
    static void ClearAchievementDescriptions(int32_t size) { Record("ClearAchievementDescriptions", size); }
    static void TriggerAchievementDescriptionCallback()
    {
        GcNativeCalls().push_back("TriggerAchievementDescriptionCallback");
    }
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
    static void LeaderboardCallbackWrapper(int32_t result)
    {
        Record("LeaderboardCallbackWrapper", result);
        HeldBoard() = nullptr;
    }

    static void Record(const char* name, int value)
    {
        GcNativeCalls().push_back(std::string(name) + " " + std::to_string(value));
    }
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
}

const char kPlatform[] = "VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::";
const char kBoard[] = "VexelEngine.SocialPlatforms.GameCenter.GcLeaderboard::";

typedef void (*GcLoadBoardFunction)(ScriptGcLeaderboard, ICallString, int32_t, int32_t, int32_t, int32_t);

void LoadBoard(vx::ScriptObject* board)
{
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GcLeaderboard::Internal_LoadScores(System.String,System.Int32,"
             "System.Int32,System.Int32,System.Int32)",
             GcLoadBoardFunction)(ScriptGcLeaderboard(ScriptingObjectPtr(board)), ICallString(vx::String("wins").Object()),
                                  1, 10, 0, 2);
}

void DisposeBoard(vx::ScriptObject* board)
{
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GcLeaderboard::Dispose()",
             decltype(&GcLeaderboard_CUSTOM_Dispose))(ScriptGcLeaderboard(ScriptingObjectPtr(board)));
}

int DeliverQueuedResults()
{
    int frames = 0;
    while (GameCenter::QueuedCallbackCount() > 0 && frames < 100)
    {
        GameCenter::ExecuteGameCenterCallbacks();
        ++frames;
    }
    return frames;
}

class GameCenterNativeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameCenter::ResetGameCenter();
        GcNativeCalls().clear();
        GcNativeTestBoard::s_Finalised = 0;
    }
    void TearDown() override
    {
        HeldBoard() = nullptr;
        GameCenter::ResetGameCenter();
    }
};

}

TEST_F(GameCenterNativeTest, EveryNativeOfThePlatformAndItsLeaderboardIsBuiltButTheUserFilteredLoad)
{
    size_t count = 0;
    const EngineInternalCall* rows = GetEngineInternalCalls(count);
    int platform = 0;
    int board = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const std::string name = rows[i].name;
        const bool isPlatform = name.rfind(kPlatform, 0) == 0;
        const bool isBoard = name.rfind(kBoard, 0) == 0;
        if (!isPlatform && !isBoard)
            continue;
        SCOPED_TRACE(name);
        EXPECT_EQ(name != std::string(kBoard) + "Internal_LoadScoresWithUsers", rows[i].implemented);
        EXPECT_NE(nullptr, ResolveInternalCallOrRaise(name.c_str()));
        platform += isPlatform && rows[i].implemented;
        board += isBoard && rows[i].implemented;
    }
    EXPECT_EQ(18, platform);
    EXPECT_EQ(3, board);
}

TEST_F(GameCenterNativeTest, TheLocalPlayerIsRefusedAtOnceAndReadsAsNobody)
{
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticate()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_Authenticate))();
    EXPECT_EQ(std::vector<std::string>{"AuthenticateCallbackWrapper 0"}, GcNativeCalls());
    EXPECT_FALSE(VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Authenticated()",
                          decltype(&GameCenterPlatform_CUSTOM_Internal_Authenticated))());
    EXPECT_FALSE(VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_Underage()",
                          decltype(&GameCenterPlatform_CUSTOM_Internal_Underage))());
    const vx::String name(VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName()",
                                   decltype(&GameCenterPlatform_CUSTOM_Internal_UserName))());
    const vx::String id(VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID()",
                                 decltype(&GameCenterPlatform_CUSTOM_Internal_UserID))());
    // Empty, not null: the script side compares the id with "0".
    EXPECT_FALSE(name.IsNull());
    EXPECT_EQ(0, name.Length());
    EXPECT_FALSE(id.IsNull());
    EXPECT_EQ(0, id.Length());
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadFriends()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_LoadFriends))();
    EXPECT_EQ("TriggerFriendsCallbackWrapper 0", GcNativeCalls().back());
    EXPECT_EQ(0, GameCenter::QueuedCallbackCount());
}

TEST_F(SocialTextureTest, TheUserImageIsABlankTextureMadeOnceAndThenCached)
{
    auto image = VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserImage()",
                          decltype(&GameCenterPlatform_CUSTOM_Internal_UserImage));
    const ScriptingObjectPtr first = image();
    vx::Ref<VexelEngine::Texture2D> texture = vx::RefCast<VexelEngine::Texture2D>(first);
    ASSERT_TRUE(texture);
    EXPECT_EQ(76, texture->get_width());
    EXPECT_EQ(76, texture->get_height());
    EXPECT_EQ(first.Get(), image().Get());
    // A restart of the bridge forgets the cache.
    GameCenter::ResetGameCenter();
    EXPECT_NE(first.Get(), image().Get());
}

TEST_F(GameCenterNativeTest, LoadsAndReportsAnswerAsFailedAtOnceOrOneQueuedResultAFrame)
{
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievements()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_LoadAchievements))();
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadScores(System.String)",
             decltype(&GameCenterPlatform_CUSTOM_Internal_LoadScores))(ICallString(vx::String("wins").Object()));
    EXPECT_EQ((std::vector<std::string>{"AchievementCallbackWrapper 0", "ScoreLoaderCallbackWrapper 0"}),
              GcNativeCalls());
    GcNativeCalls().clear();
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportScore(System.Int64,System.String)",
             decltype(&GameCenterPlatform_CUSTOM_Internal_ReportScore))(int64_t(1) << 40, ICallString());
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ReportProgress(System.String,System."
             "Double)",
             decltype(&GameCenterPlatform_CUSTOM_Internal_ReportProgress))(ICallString(), 1e300);
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ResetAllAchievements()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements))();
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadAchievementDescriptions()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions))();
    // A null id among the ids, and no array at all.
    vx::Ref<vx::Array<vx::String>> ids = vx::New<vx::Array<vx::String>>(2);
    (*ids)[0] = vx::String("G:1");
    auto loadUsers = VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers(System."
                              "String[])",
                              decltype(&GameCenterPlatform_CUSTOM_Internal_LoadUsers));
    loadUsers(ids);
    loadUsers(nullptr);
    EXPECT_TRUE(GcNativeCalls().empty());
    // The progress report gets no answer: the achievements it checks against
    // cannot be loaded.
    EXPECT_EQ(6, GameCenter::QueuedCallbackCount());
    GameCenter::ExecuteGameCenterCallbacks();
    EXPECT_EQ(std::vector<std::string>{"ScoreCallbackWrapper 0"}, GcNativeCalls());
    EXPECT_EQ(5, DeliverQueuedResults());
    EXPECT_EQ((std::vector<std::string>{"ScoreCallbackWrapper 0", "TriggerResetAchievementCallback 0",
                                        "ClearAchievementDescriptions 0", "TriggerAchievementDescriptionCallback",
                                        "TriggerUsersCallbackWrapper", "TriggerUsersCallbackWrapper"}),
              GcNativeCalls());
}

TEST_F(GameCenterNativeTest, TheScreensAndTheBannerSettingNeedNoPlayer)
{
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI))();
    VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI()",
             decltype(&GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI))();
    auto specific = VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::"
                             "Internal_ShowSpecificLeaderboardUI(System.String,System.Int32)",
                             decltype(&GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI));
    specific(ICallString(vx::String("wins").Object()), 0);
    specific(ICallString(), -7);
    auto banner = VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform::"
                           "Internal_ShowDefaultAchievementBanner(System.Boolean)",
                           decltype(&GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner));
    EXPECT_FALSE(GameCenter::GcAchievement::ShowsBanner());
    banner(true);
    EXPECT_TRUE(GameCenter::GcAchievement::ShowsBanner());
    banner(false);
    EXPECT_FALSE(GameCenter::GcAchievement::ShowsBanner());
    EXPECT_TRUE(GcNativeCalls().empty());
    EXPECT_EQ(0, GameCenter::QueuedCallbackCount());
}

TEST_F(GameCenterNativeTest, ALeaderboardGetsItsNativeBoardAtItsLoadAndDisposingTwiceIsHarmless)
{
    vx::Ref<GcNativeTestBoard> board = vx::New<GcNativeTestBoard>();
    auto loading = VX_ICALL("VexelEngine.SocialPlatforms.GameCenter.GcLeaderboard::Loading()",
                            decltype(&GcLeaderboard_CUSTOM_Loading));
    // No load yet: no native board to ask.
    EXPECT_THROW(loading(ScriptGcLeaderboard(ScriptingObjectPtr(board))), vx::NullReferenceException);
    DisposeBoard(board.Get());
    EXPECT_EQ(nullptr, board->m_Ptr);
    LoadBoard(board.Get());
    void* const first = board->m_Ptr;
    ASSERT_NE(nullptr, first);
    EXPECT_FALSE(loading(ScriptGcLeaderboard(ScriptingObjectPtr(board))));
    // A second load lets go of the first native board (the address pass
    // sees a leak otherwise).
    LoadBoard(board.Get());
    EXPECT_NE(nullptr, board->m_Ptr);
    EXPECT_EQ(2, GameCenter::QueuedCallbackCount());
    DisposeBoard(board.Get());
    EXPECT_EQ(nullptr, board->m_Ptr);
    DisposeBoard(board.Get());
    EXPECT_EQ(nullptr, board->m_Ptr);
    EXPECT_EQ(2, DeliverQueuedResults());
    EXPECT_EQ((std::vector<std::string>{"LeaderboardCallbackWrapper 0", "LeaderboardCallbackWrapper 0"}),
              GcNativeCalls());
}

TEST_F(GameCenterNativeTest, ALoadCallbackThatDropsTheLastReferenceToItsBoardFreesItOnce)
{
    HeldBoard() = vx::New<GcNativeTestBoard>();
    LoadBoard(HeldBoard().Get());
    ASSERT_NE(nullptr, HeldBoard()->m_Ptr);
    // The native board does not keep its script object: the callback's
    // reference is the last, and the finaliser frees the native board.
    EXPECT_EQ(1, DeliverQueuedResults());
    EXPECT_FALSE(HeldBoard());
    EXPECT_EQ(1, GcNativeTestBoard::s_Finalised);
    EXPECT_EQ(0, GameCenter::QueuedCallbackCount());
}
