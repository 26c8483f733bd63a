// The social platform's records: the transfer records' conversions (the
// score's two halves, the dates, the flags), the records' defaults and
// texts, the bounded array fill, the date type, and GcLeaderboard's fills
// and its native board's life, partly through script calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "External/GameKit/GameCenter.h"
#include "Platform/ScriptRuntime/DateTime.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "ScriptAPI/VexelEngine/SocialPlatforms.h"
#include "Tests/ScriptAPI/VexelEngine/SocialTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
namespace SP = VexelEngine::SocialPlatforms;

std::string SocialTextOf(const vx::String& text) { return text.ToUTF8(); }

SP::GameCenter::GcScoreData SocialScore(int32_t low, int32_t high, int32_t date)
{
    SP::GameCenter::GcScoreData data;
    data.m_Category = vx::String("wins");
    data.m_ValueLow = low;
    data.m_ValueHigh = high;
    data.m_Date = date;
    data.m_PlayerID = vx::String("G:7");
    data.m_Rank = 3;
    return data;
}
}

TEST(SocialDateTest, TheCalendarAndItsLimits)
{
    struct Case
    {
        int year, month, day;
        const char* text;
    };
    const Case cases[] = {
        {1970, 1, 1, "1970-01-01 00:00:00"}, {2000, 2, 29, "2000-02-29 00:00:00"},
        {1900, 2, 29, nullptr},  // no leap day in 1900
        {2024, 13, 1, nullptr}, {9999, 12, 31, "9999-12-31 00:00:00"},
        {0, 1, 1, nullptr},
    };
    for (const Case& c : cases)
    {
        const std::optional<vx::DateTime> date = vx::DateTime::FromParts(c.year, c.month, c.day);
        ASSERT_EQ(c.text != nullptr, date.has_value()) << c.year;
        if (date)
        {
            EXPECT_EQ(c.text, date->ToString()) << c.year;
        }
    }
    const vx::DateTime epoch = *vx::DateTime::FromParts(1970, 1, 1);
    EXPECT_EQ("1969-12-31 23:59:59", epoch.AddSeconds(-1).ToString());
    EXPECT_EQ("2038-01-19 03:14:07", epoch.AddSeconds(INT32_MAX).ToString());
    EXPECT_EQ("1901-12-13 20:45:52", epoch.AddSeconds(INT32_MIN).ToString());
    // Far outside the calendar: held at its ends, never wrapped.
    EXPECT_EQ(vx::DateTime::MinValue(), epoch.AddSeconds(INT64_MIN));
    EXPECT_EQ(vx::DateTime::kMaxTicks, epoch.AddSeconds(INT64_MAX).ticks);
    EXPECT_EQ(vx::DateTime::kMaxTicks, epoch.AddSeconds(int64_t(1) << 40).ticks);
}

// The records' dates are the script runtime's System.DateTime: scripts read
// an achievement's report date as that value type, and the score's date is
// one of its registered fields.
TEST(SocialDateTest, RecordDatesAreTheScriptDateTime)
{
    const vx::ScriptClass& date = vx::DateTime::StaticScriptClass();
    EXPECT_EQ("System", date.nameSpace);
    EXPECT_EQ("DateTime", date.name);
    const vx::DateTime reported = *vx::DateTime::FromParts(2011, 3, 4, 5, 6, 7);
    vx::Ref<SP::Impl::Achievement> achievement =
        vx::New<SP::Impl::Achievement>(vx::String("a"), 50.0, true, false, reported);
    ScriptingExceptionPtr thrown;
    ScriptingInvocation get(SP::Impl::Achievement::StaticScriptClass().FindMethod("get_lastReportedDate", 0));
    get.object = achievement;
    const vx::Ref<vx::ScriptObject> boxed = get.Invoke(&thrown);
    ASSERT_TRUE(thrown.IsNull());
    ASSERT_NE(nullptr, boxed.Get());
    EXPECT_EQ(&date, &boxed->GetScriptClass());
    EXPECT_EQ(reported, *static_cast<const vx::DateTime*>(static_cast<const vx::BoxedObject*>(boxed.Get())->Data()));
    bool scoreHasDate = false;
    for (const vx::FieldInfo& field : SP::Impl::Score::StaticScriptClass().fields)
        scoreHasDate = scoreHasDate || (field.name == "m_Date" && &field.type.Class() == &date);
    EXPECT_TRUE(scoreHasDate);
}

// Now and UtcNow tell the installed clock's time; without one, the machine's.
TEST(SocialDateTest, TheClockCanBeInstalledAndRemoved)
{
    vx::DateTime::SetClock([] { return int64_t(5) * vx::DateTime::kTicksPerDay; },
                           [] { return int64_t(2) * 3600 * vx::DateTime::kTicksPerSecond; });
    EXPECT_EQ(5 * vx::DateTime::kTicksPerDay, vx::DateTime::Now().ticks);
    EXPECT_EQ("0001-01-05 22:00:00", vx::DateTime::UtcNow().ToString());
    vx::DateTime::SetClock([] { return int64_t(7); }, nullptr);
    EXPECT_EQ(7, vx::DateTime::UtcNow().ticks);
    vx::DateTime::SetClock(nullptr, nullptr);
    EXPECT_GE(vx::DateTime::Now().Year(), 2024);
}

TEST_F(SocialTextureTest, ScoresJoinTheirHalvesBitForBitAndCountTheirDateFromTheEpoch)
{
    struct Case
    {
        int32_t low, high;
        int64_t value;
    };
    const Case cases[] = {{-1, 0, 4294967295LL}, {0, 1, 4294967296LL}, {-1, -1, -1}, {5, 0, 5}, {0, INT32_MIN, INT64_MIN}};
    for (const Case& c : cases)
        EXPECT_EQ(c.value, SocialScore(c.low, c.high, 0).ToScore()->get_value()) << c.low << " " << c.high;
    EXPECT_EQ("1970-01-01 00:00:00", SocialScore(0, 0, 0).ToScore()->m_Date.ToString());
    EXPECT_EQ("1970-01-02 00:00:00", SocialScore(0, 0, 86400).ToScore()->m_Date.ToString());
    EXPECT_EQ("1969-12-31 00:00:00", SocialScore(0, 0, -86400).ToScore()->m_Date.ToString());
    vx::Ref<SP::Impl::Score> score = SocialScore(7, 0, 86400).ToScore();
    EXPECT_EQ("Rank: '3' Value: '7' Category: 'wins' PlayerID: 'G:7' Date: '1970-01-02 00:00:00",
              SocialTextOf(score->ToString()));
}

TEST_F(SocialTextureTest, OnlyOneMakesAFriendAndAnyNonZeroValueSetsAnAchievementsFlags)
{
    SP::GameCenter::GcUserProfileData user;
    user.userName = vx::String("Ann");
    user.userID = vx::String("G:1");
    for (int32_t flag : {0, 1, 2, -1})
        EXPECT_EQ(flag == 1, [&] {
            user.isFriend = flag;
            return user.ToUserProfile()->get_isFriend();
        }()) << flag;
    EXPECT_EQ("G:1 - Ann - False - Offline", SocialTextOf(user.ToUserProfile()->ToString()));

    SP::GameCenter::GcAchievementData achieved;
    achieved.m_Identifier = vx::String("first-win");
    achieved.m_PercentCompleted = 50.5;
    achieved.m_Hidden = 2;
    achieved.m_Completed = -3;
    achieved.m_LastReportedDate = 86400;
    vx::Ref<SP::Impl::Achievement> achievement = achieved.ToAchievement();
    EXPECT_TRUE(achievement->get_hidden());
    EXPECT_TRUE(achievement->get_completed());
    EXPECT_EQ("first-win - 50.5 - True - True - 1970-01-02 00:00:00", SocialTextOf(achievement->ToString()));

    SP::GameCenter::GcAchievementDescriptionData described;
    described.m_Identifier = vx::String("d");
    described.m_Title = vx::String("T");
    described.m_UnachievedDescription = vx::String("u");
    described.m_Hidden = 2;
    described.m_Points = 10;
    vx::Ref<SP::Impl::AchievementDescription> description = described.ToAchievementDescription();
    EXPECT_TRUE(description->get_hidden());
    // The missing achieved text contributes nothing.
    EXPECT_EQ("d - T -  - u - 10 - True", SocialTextOf(description->ToString()));
}

TEST_F(SocialTextureTest, NewRecordsHoldTheirDefaults)
{
    vx::Ref<SP::Impl::UserProfile> profile = vx::New<SP::Impl::UserProfile>();
    EXPECT_EQ("0 - Uninitialized - False - Offline", SocialTextOf(profile->ToString()));
    ASSERT_TRUE(profile->m_Image);
    EXPECT_EQ(32, profile->m_Image->get_width());
    vx::Ref<SP::Impl::LocalUser> local = vx::New<SP::Impl::LocalUser>();
    EXPECT_EQ("0 - Uninitialized - False - Offline", SocialTextOf(local->ToString()));
    ASSERT_TRUE(local->m_Friends);
    EXPECT_EQ(0, local->m_Friends->Length());
    EXPECT_FALSE(local->get_authenticated());
    EXPECT_FALSE(local->m_Underage);

    vx::Ref<SP::Impl::Leaderboard> board = vx::New<SP::Impl::Leaderboard>();
    EXPECT_EQ("ID: 'Invalid' Title: 'Invalid' Loading: 'False' Range: [1,10] MaxRange: '0' Scores: '0' "
              "UserScope: 'Global' TimeScope: 'AllTime' UserFilter: '0",
              SocialTextOf(board->ToString()));
    ASSERT_TRUE(board->m_LocalUserScore);
    EXPECT_EQ("Invalid", SocialTextOf(board->m_LocalUserScore->get_leaderboardID()));

    vx::Ref<SP::Impl::Achievement> achievement = vx::New<SP::Impl::Achievement>();
    EXPECT_EQ("unknown - 0 - False - False - 0001-01-01 00:00:00", SocialTextOf(achievement->ToString()));
    vx::Ref<SP::Impl::Score> score = vx::New<SP::Impl::Score>(vx::String("wins"), int64_t(5));
    EXPECT_EQ(-1, score->m_Rank);
    EXPECT_EQ("0", SocialTextOf(score->m_UserID));
    EXPECT_EQ("", SocialTextOf(score->m_FormattedValue));
    EXPECT_FALSE(score->m_FormattedValue.IsNull());
    EXPECT_GT(score->m_Date.Year(), 2000);
}

TEST_F(SocialTextureTest, AProfileIsStoredOnlyAtAnIndexInsideTheArray)
{
    SP::GameCenter::GcUserProfileData user;
    user.userID = vx::String("G:2");
    SP::Impl::UserProfileArray friends = vx::New<vx::Array<vx::Ref<SP::Impl::UserProfile>>>(2);
    ScopedLogCapture log;
    user.AddToArray(friends, 1);
    EXPECT_TRUE(log.lines.empty());
    ASSERT_TRUE((*friends)[1]);
    EXPECT_EQ("G:2", SocialTextOf((*friends)[1]->get_id()));
    for (int32_t number : {2, -1, INT32_MAX, INT32_MIN})
        user.AddToArray(friends, number);
    SP::Impl::UserProfileArray none;
    user.AddToArray(none, 0);
    EXPECT_EQ(2, friends->Length());
    EXPECT_FALSE((*friends)[0]);
    ASSERT_EQ(5u, log.lines.size());
    for (const CapturedLine& line : log.lines)
        EXPECT_NE(std::string::npos, line.text.find("Index number out of bounds when setting user data"));
}

TEST_F(SocialTextureTest, ALeaderboardWrapperFillsOnlyItsOwnBoard)
{
    vx::Ref<SP::Impl::Leaderboard> board = vx::New<SP::Impl::Leaderboard>();
    vx::Ref<SP::Impl::Leaderboard> twin = vx::New<SP::Impl::Leaderboard>();
    vx::Ref<SP::GameCenter::GcLeaderboard> wrapper = vx::New<SP::GameCenter::GcLeaderboard>(board);
    EXPECT_TRUE(wrapper->Contains(board));
    EXPECT_FALSE(wrapper->Contains(twin));
    EXPECT_FALSE(wrapper->Contains(nullptr));

    vx::Ref<vx::Array<SP::GameCenter::GcScoreData>> loaded = vx::New<vx::Array<SP::GameCenter::GcScoreData>>(2);
    (*loaded)[0] = SocialScore(1, 0, 0);
    (*loaded)[1] = SocialScore(-1, 0, 0);
    wrapper->SetScores(loaded);
    wrapper->SetLocalScore(SocialScore(0, 1, 0));
    wrapper->SetMaxRange(4000000000u);
    wrapper->SetTitle(vx::String("Wins"));
    ASSERT_EQ(2, board->m_Scores->Length());
    EXPECT_EQ(4294967295LL, (*board->m_Scores)[1]->get_value());
    EXPECT_EQ(4294967296LL, board->m_LocalUserScore->get_value());
    EXPECT_EQ("ID: 'Invalid' Title: 'Wins' Loading: 'False' Range: [1,10] MaxRange: '4000000000' Scores: '2' "
              "UserScope: 'Global' TimeScope: 'AllTime' UserFilter: '0",
              SocialTextOf(board->ToString()));

    // Without a board nothing is filled and nothing fails.
    vx::Ref<SP::GameCenter::GcLeaderboard> empty = vx::New<SP::GameCenter::GcLeaderboard>(nullptr);
    empty->SetScores(loaded);
    empty->SetLocalScore(SocialScore(0, 0, 0));
    empty->SetMaxRange(1);
    empty->SetTitle(vx::String("x"));
    EXPECT_FALSE(empty->Contains(board));
    EXPECT_EQ("Wins", SocialTextOf(board->m_Title));
    EXPECT_EQ("Invalid", SocialTextOf(twin->m_Title));
}

TEST_F(SocialTextureTest, AWrapperGetsItsNativeBoardAtItsLoadAndGivesItBackOnceThroughScriptCalls)
{
    const vx::ScriptClass& klass = SP::GameCenter::GcLeaderboard::StaticScriptClass();
    EXPECT_EQ("VexelEngine.SocialPlatforms.GameCenter", klass.nameSpace);
    vx::Ref<SP::GameCenter::GcLeaderboard> wrapper =
        vx::New<SP::GameCenter::GcLeaderboard>(vx::New<SP::Impl::Leaderboard>());
    ScriptingExceptionPtr thrown;
    ScriptingInvocation dispose(klass.FindMethod("Dispose", 0));
    dispose.object = wrapper;
    dispose.Invoke(&thrown);
    EXPECT_TRUE(thrown.IsNull());
    EXPECT_EQ(nullptr, wrapper->m_Ptr);

    ScriptingInvocation load(klass.FindMethod("Internal_LoadScores", 5));
    load.object = wrapper;
    load.AddString("wins");
    for (int32_t value : {1, 10, 0, 2})
        load.AddInt(value);
    load.Invoke(&thrown);
    EXPECT_TRUE(thrown.IsNull());
    EXPECT_NE(nullptr, wrapper->m_Ptr);
    EXPECT_FALSE(wrapper->Loading());
    EXPECT_EQ(1, GameCenter::QueuedCallbackCount());

    // The loader hands the maximum range over as a boxed unsigned number.
    ScriptingInvocation maxRange(klass.FindMethod("SetMaxRange", 1));
    maxRange.object = wrapper;
    uint32_t range = 4000000000u;
    maxRange.AddStruct(&range);
    maxRange.Invoke(&thrown);
    EXPECT_TRUE(thrown.IsNull());

    ScriptingInvocation toString(SP::Impl::Leaderboard::StaticScriptClass().FindMethod("ToString", 0));
    toString.object = wrapper->m_GenericLeaderboard;
    const vx::Ref<vx::ScriptObject> text = toString.Invoke(&thrown);
    const std::string board = vx::String(vx::RefCast<vx::StringObject>(text)).ToUTF8();
    EXPECT_EQ(0u, board.find("ID: 'Invalid'"));
    EXPECT_NE(std::string::npos, board.find("MaxRange: '4000000000'")) << board;

    dispose.Invoke(&thrown);
    dispose.Invoke(&thrown);
    EXPECT_EQ(nullptr, wrapper->m_Ptr);
    // A loaded wrapper dropped without Dispose gives its board back in its
    // finaliser (the address pass sees a leak otherwise).
    wrapper->Internal_LoadScores(vx::String("wins"), 1, 10, 0, 2);
    EXPECT_NE(nullptr, wrapper->m_Ptr);
    wrapper = nullptr;
}

TEST_F(SocialTextureTest, TheRecordsClassesCarryTheirInterfacesAndFieldsInOrder)
{
    const auto fieldsOf = [](const vx::ScriptClass& klass) {
        std::vector<std::string> fields;
        for (const vx::FieldInfo& field : klass.fields)
            fields.push_back(field.name);
        return fields;
    };
    const vx::ScriptClass& board = SP::Impl::Leaderboard::StaticScriptClass();
    EXPECT_EQ((std::vector<std::string>{"m_Loading", "m_LocalUserScore", "m_MaxRange", "m_Scores", "m_Title",
                                        "m_UserIDs", "id", "userScope", "range", "timeScope"}),
              fieldsOf(board));
    EXPECT_EQ((std::vector<std::string>{"m_Completed", "m_Hidden", "m_LastReportedDate", "id", "percentCompleted"}),
              fieldsOf(SP::Impl::Achievement::StaticScriptClass()));
    EXPECT_EQ((std::vector<std::string>{"m_Date", "m_FormattedValue", "m_UserID", "m_Rank", "leaderboardID", "value"}),
              fieldsOf(SP::Impl::Score::StaticScriptClass()));
    EXPECT_TRUE(board.IsSubclassOf(SP::ILeaderboardClass()));
    EXPECT_TRUE(SP::Impl::LocalUser::StaticScriptClass().IsSubclassOf(SP::ILocalUserClass()));
    EXPECT_TRUE(SP::Impl::LocalUser::StaticScriptClass().IsSubclassOf(SP::IUserProfileClass()));
    EXPECT_EQ("VexelEngine.SocialPlatforms", SP::Range::StaticScriptClass().nameSpace);
    EXPECT_EQ("VexelEngine.SocialPlatforms.Impl", SP::Impl::Score::StaticScriptClass().nameSpace);
}
