// The social platform's records: the enumerations, the rank range and the
// record interfaces scripts see; the profiles, achievements, descriptions,
// scores and leaderboards they receive in callbacks; the transfer records
// the Game Center bridge fills; and GcLeaderboard, which ties one script
// leaderboard to one native leaderboard while its scores load. Each record
// converts, prints itself and holds its values.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/DateTime.h"
#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "ScriptAPI/VexelEngine/Texture.h"

namespace VexelEngine
{
namespace SocialPlatforms
{
enum UserState : int32_t
{
    UserState_Online = 0,
    UserState_OnlineAndAway = 1,
    UserState_OnlineAndBusy = 2,
    UserState_Offline = 3,
    UserState_Playing = 4,
};
VX_SCRIPT_ENUM(UserState)

enum UserScope : int32_t
{
    UserScope_Global = 0,
    UserScope_FriendsOnly = 1,
};
VX_SCRIPT_ENUM(UserScope)

enum TimeScope : int32_t
{
    TimeScope_Today = 0,
    TimeScope_Week = 1,
    TimeScope_AllTime = 2,
};
VX_SCRIPT_ENUM(TimeScope)

// The member names scripts print.
const char* UserStateName(UserState state);
const char* UserScopeName(UserScope scope);
const char* TimeScopeName(TimeScope scope);

struct Range
{
    VX_SCRIPT_STRUCT(Range)

    Range() = default;
    Range(int32_t fromValue, int32_t valueCount) : from(fromValue), count(valueCount) {}

    int32_t from = 0;   // first rank, counted from 1
    int32_t count = 0;  // number of ranks
};

// The record interfaces' script classes.
const vx::ScriptClass& ILocalUserClass();
const vx::ScriptClass& ILeaderboardClass();
const vx::ScriptClass& IUserProfileClass();
const vx::ScriptClass& IAchievementClass();
const vx::ScriptClass& IAchievementDescriptionClass();
const vx::ScriptClass& IScoreClass();

namespace Impl
{
class UserProfile : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(UserProfile, vx::ScriptObject)

    // "Uninitialized", id "0", not a friend, offline, a new 32 by 32 image.
    UserProfile();
    UserProfile(const vx::String& name, const vx::String& id, bool isFriend, UserState state,
                const vx::Ref<Texture2D>& image);

    vx::String get_userName() { return m_UserName; }
    vx::String get_id() { return m_ID; }
    bool get_isFriend() { return m_IsFriend; }
    UserState get_state() { return m_State; }
    void SetUserName(const vx::String& name) { m_UserName = name; }
    void SetUserID(const vx::String& id) { m_ID = id; }
    void SetImage(const vx::Ref<Texture2D>& image) { m_Image = image; }
    vx::String ToString();

    vx::String m_UserName;
    vx::String m_ID;
    bool m_IsFriend = false;
    UserState m_State = UserState_Offline;
    vx::Ref<Texture2D> m_Image;
};

typedef vx::Ref<vx::Array<vx::Ref<UserProfile>>> UserProfileArray;

class LocalUser : public UserProfile
{
    VX_SCRIPT_CLASS(LocalUser, UserProfile)

    LocalUser();

    bool get_authenticated() { return m_Authenticated; }
    // Keeps the array itself: a later load of as many friends fills it in
    // place.
    void SetFriends(const UserProfileArray& friends) { m_Friends = friends; }
    void SetAuthenticated(bool value) { m_Authenticated = value; }
    void SetUnderage(bool value) { m_Underage = value; }

    UserProfileArray m_Friends;
    bool m_Authenticated = false;
    bool m_Underage = false;
};

class Achievement : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Achievement, vx::ScriptObject)

    // Id "unknown", no progress.
    Achievement();
    // Not completed, not hidden, last reported at the minimum date.
    Achievement(const vx::String& id, double percent);
    Achievement(const vx::String& id, double percentCompleted, bool completed, bool hidden,
                const vx::DateTime& lastReportedDate);

    vx::String get_id() { return id; }
    void set_id(const vx::String& value) { id = value; }
    double get_percentCompleted() { return percentCompleted; }
    void set_percentCompleted(double value) { percentCompleted = value; }
    bool get_completed() { return m_Completed; }
    bool get_hidden() { return m_Hidden; }
    vx::DateTime get_lastReportedDate() { return m_LastReportedDate; }
    vx::String ToString();

    bool m_Completed = false;
    bool m_Hidden = false;
    vx::DateTime m_LastReportedDate;
    vx::String id;
    double percentCompleted = 0.0;
};

class AchievementDescription : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(AchievementDescription, vx::ScriptObject)

    AchievementDescription(const vx::String& id, const vx::String& title, const vx::Ref<Texture2D>& image,
                           const vx::String& achievedDescription, const vx::String& unachievedDescription,
                           bool hidden, int32_t points);

    vx::String get_id() { return id; }
    void set_id(const vx::String& value) { id = value; }
    vx::String get_title() { return m_Title; }
    vx::String get_achievedDescription() { return m_AchievedDescription; }
    vx::String get_unachievedDescription() { return m_UnachievedDescription; }
    bool get_hidden() { return m_Hidden; }
    int32_t get_points() { return m_Points; }
    void SetImage(const vx::Ref<Texture2D>& image) { m_Image = image; }
    vx::String ToString();

    vx::String m_Title;
    vx::Ref<Texture2D> m_Image;
    vx::String m_AchievedDescription;
    vx::String m_UnachievedDescription;
    bool m_Hidden = false;
    int32_t m_Points = 0;
    vx::String id;
};

class Score : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Score, vx::ScriptObject)

    // User id "0", dated now, no formatted value, rank -1.
    Score(const vx::String& leaderboardID, int64_t value);
    Score(const vx::String& leaderboardID, int64_t value, const vx::String& userID, const vx::DateTime& date,
          const vx::String& formattedValue, int32_t rank);

    vx::String get_leaderboardID() { return leaderboardID; }
    void set_leaderboardID(const vx::String& id) { leaderboardID = id; }
    int64_t get_value() { return value; }
    void set_value(int64_t newValue) { value = newValue; }
    vx::String ToString();

    vx::DateTime m_Date;
    vx::String m_FormattedValue;
    vx::String m_UserID;
    int32_t m_Rank = -1;
    vx::String leaderboardID;
    int64_t value = 0;
};

typedef vx::Ref<vx::Array<vx::Ref<Score>>> ScoreArray;

class Leaderboard : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(Leaderboard, vx::ScriptObject)

    // Id "Invalid", ranks 1 to 10, global, all time, no scores.
    Leaderboard();

    vx::String get_id() { return id; }
    UserScope get_userScope() { return userScope; }
    Range get_range() { return range; }
    TimeScope get_timeScope() { return timeScope; }
    void set_id(const vx::String& value) { id = value; }
    void set_userScope(UserScope value) { userScope = value; }
    void set_range(Range value) { range = value; }
    void set_timeScope(TimeScope value) { timeScope = value; }
    void SetLocalUserScore(const vx::Ref<Score>& score) { m_LocalUserScore = score; }
    void SetMaxRange(uint32_t maxRange) { m_MaxRange = maxRange; }
    // Keeps the array itself.
    void SetScores(const ScoreArray& scores) { m_Scores = scores; }
    void SetTitle(const vx::String& title) { m_Title = title; }
    vx::Ref<vx::Array<vx::String>> GetUserFilter() { return m_UserIDs; }
    vx::String ToString();

    bool m_Loading = false;
    vx::Ref<Score> m_LocalUserScore;
    uint32_t m_MaxRange = 0;
    ScoreArray m_Scores;
    vx::String m_Title;
    vx::Ref<vx::Array<vx::String>> m_UserIDs;
    vx::String id;
    UserScope userScope = UserScope_Global;
    Range range;
    TimeScope timeScope = TimeScope_AllTime;
};
}  // namespace Impl

namespace GameCenter
{
// The transfer records, written field by field by the bridge.
struct GcUserProfileData
{
    VX_SCRIPT_STRUCT(GcUserProfileData)

    // Only 1 makes a friend.
    vx::Ref<Impl::UserProfile> ToUserProfile() const;
    // Stores the profile at number when it lies in the array; otherwise
    // logs and stores nothing (the array is never resized).
    void AddToArray(Impl::UserProfileArray& array, int32_t number) const;

    vx::String userName;
    vx::String userID;
    int32_t isFriend = 0;
    vx::Ref<Texture2D> image;
};

struct GcAchievementDescriptionData
{
    VX_SCRIPT_STRUCT(GcAchievementDescriptionData)

    vx::Ref<Impl::AchievementDescription> ToAchievementDescription() const;

    vx::String m_Identifier;
    vx::String m_Title;
    vx::Ref<Texture2D> m_Image;
    vx::String m_AchievedDescription;
    vx::String m_UnachievedDescription;
    int32_t m_Hidden = 0;
    int32_t m_Points = 0;
};

struct GcAchievementData
{
    VX_SCRIPT_STRUCT(GcAchievementData)

    vx::Ref<Impl::Achievement> ToAchievement() const;

    vx::String m_Identifier;
    double m_PercentCompleted = 0.0;
    int32_t m_Completed = 0;
    int32_t m_Hidden = 0;
    int32_t m_LastReportedDate = 0;  // whole seconds since 1970-01-01 00:00:00
};

struct GcScoreData
{
    VX_SCRIPT_STRUCT(GcScoreData)

    vx::Ref<Impl::Score> ToScore() const;

    vx::String m_Category;
    int32_t m_ValueLow = 0;
    int32_t m_ValueHigh = 0;
    int32_t m_Date = 0;  // whole seconds since 1970-01-01 00:00:00
    vx::String m_FormattedValue;
    vx::String m_PlayerID;
    int32_t m_Rank = 0;
};

// 1970-01-01 00:00:00 plus a signed count of seconds.
vx::DateTime EpochDatePlusSeconds(int32_t seconds);

class GcLeaderboard : public vx::NativeOwnedObject
{
    VX_SCRIPT_CLASS(GcLeaderboard, vx::NativeOwnedObject)

    explicit GcLeaderboard(const vx::Ref<Impl::Leaderboard>& board) : m_GenericLeaderboard(board) {}
    // The finaliser: gives the native leaderboard back.
    ~GcLeaderboard() override;

    // Identity, not equal settings.
    bool Contains(const vx::Ref<Impl::Leaderboard>& board) { return board && board == m_GenericLeaderboard; }
    void SetScores(const vx::Ref<vx::Array<GcScoreData>>& scoreDatas);
    void SetLocalScore(GcScoreData scoreData);
    void SetMaxRange(uint32_t maxRange);
    void SetTitle(const vx::String& title);
    void Internal_LoadScores(const vx::String& category, int32_t from, int32_t count, int32_t playerScope,
                             int32_t timeScope);
    bool Loading();
    void Dispose();

    vx::Ref<Impl::Leaderboard> m_GenericLeaderboard;
};
}  // namespace GameCenter
}  // namespace SocialPlatforms
}  // namespace VexelEngine
