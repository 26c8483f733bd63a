// VexelEngine.SocialPlatforms.GameCenter.GameCenterPlatform: the script
// side of the Game Center social platform. Each operation keeps its
// caller's callback in a class-level slot of its kind and hands the request
// to the Game Center bridge, which answers by calling the class-level result
// handlers below by name (some at once, some from its queue at the end of a
// frame). The handlers turn the bridge's transfer records into the script
// records, keep the results in class-level arrays and call the slot's
// callback. All state is class-level, shared by every instance.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptAPI/VexelEngine/ScriptDelegate.h"
#include "ScriptAPI/VexelEngine/SocialPlatforms.h"

namespace VexelEngine
{
namespace SocialPlatforms
{
// The platform interface: Authenticate and LoadFriends.
const vx::ScriptClass& ISocialPlatformClass();

typedef vx::Ref<vx::Array<vx::Ref<Impl::AchievementDescription>>> AchievementDescriptionArray;
typedef vx::Ref<vx::Array<vx::Ref<Impl::Achievement>>> AchievementArray;

// The callbacks the platform's operations take.
class SocialBooleanCallback final : public ScriptDelegate<SocialBooleanCallback, bool>
{
    VX_SCRIPT_CLASS(SocialBooleanCallback, vx::ScriptObject)
    using ScriptDelegate::ScriptDelegate;
};

class SocialAchievementDescriptionsCallback final
    : public ScriptDelegate<SocialAchievementDescriptionsCallback, AchievementDescriptionArray>
{
    VX_SCRIPT_CLASS(SocialAchievementDescriptionsCallback, vx::ScriptObject)
    using ScriptDelegate::ScriptDelegate;
};

class SocialAchievementsCallback final : public ScriptDelegate<SocialAchievementsCallback, AchievementArray>
{
    VX_SCRIPT_CLASS(SocialAchievementsCallback, vx::ScriptObject)
    using ScriptDelegate::ScriptDelegate;
};

class SocialScoresCallback final : public ScriptDelegate<SocialScoresCallback, Impl::ScoreArray>
{
    VX_SCRIPT_CLASS(SocialScoresCallback, vx::ScriptObject)
    using ScriptDelegate::ScriptDelegate;
};

class SocialUsersCallback final : public ScriptDelegate<SocialUsersCallback, Impl::UserProfileArray>
{
    VX_SCRIPT_CLASS(SocialUsersCallback, vx::ScriptObject)
    using ScriptDelegate::ScriptDelegate;
};

namespace GameCenter
{
class GameCenterPlatform : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(GameCenterPlatform, vx::ScriptObject)

    GameCenterPlatform() = default;

    // Creates the local user's record at its first read; fills it from the
    // bridge while the bridge says authenticated and the id is still "0".
    virtual vx::Ref<Impl::LocalUser> get_localUser();
    // The verified operations: before authentication they log "Must
    // authenticate first" and answer the callback at once (an empty array,
    // or false) without touching the slot or the bridge.
    virtual void LoadAchievementDescriptions(const vx::Ref<SocialAchievementDescriptionsCallback>& callback);
    virtual void ReportProgress(const vx::String& id, double progress, const vx::Ref<SocialBooleanCallback>& callback);
    virtual void LoadAchievements(const vx::Ref<SocialAchievementsCallback>& callback);
    virtual void ReportScore(int64_t score, const vx::String& board, const vx::Ref<SocialBooleanCallback>& callback);
    virtual void LoadScores(const vx::String& category, const vx::Ref<SocialScoresCallback>& callback);
    // The board must be the platform's own Leaderboard: another kind raises
    // InvalidCastException once the callback is stored.
    virtual void LoadScores(const vx::Ref<vx::ScriptObject>& board, const vx::Ref<SocialBooleanCallback>& callback);
    // The loading flag of the oldest load of that board; false for none.
    virtual bool GetLoading(const vx::Ref<vx::ScriptObject>& board);
    virtual void ShowAchievementsUI();
    virtual void ShowLeaderboardUI();
    virtual void LoadUsers(const vx::Ref<vx::Array<vx::String>>& userIds, const vx::Ref<SocialUsersCallback>& callback);
    virtual vx::Ref<Impl::Leaderboard> CreateLeaderboard();
    virtual vx::Ref<Impl::Achievement> CreateAchievement();

    static void ResetAllAchievements(const vx::Ref<SocialBooleanCallback>& callback);
    static void ShowDefaultAchievementCompletionBanner(bool value);
    static void ShowLeaderboardUI(const vx::String& leaderboardID, TimeScope timeScope);

    // Class-level state, in declaration order. A slot holds the callback of
    // the last accepted call of its kind; nothing clears it.
    static inline vx::Ref<SocialBooleanCallback> s_AuthenticateCallback;
    static inline vx::Ref<SocialBooleanCallback> s_FriendsCallback;
    static inline vx::Ref<SocialAchievementDescriptionsCallback> s_AchievementDescriptionLoaderCallback;
    static inline vx::Ref<SocialAchievementsCallback> s_AchievementLoaderCallback;
    static inline vx::Ref<SocialBooleanCallback> s_ProgressCallback;
    static inline vx::Ref<SocialBooleanCallback> s_ScoreCallback;
    static inline vx::Ref<SocialScoresCallback> s_ScoreLoaderCallback;
    static inline vx::Ref<SocialBooleanCallback> s_LeaderboardCallback;
    static inline vx::Ref<SocialUsersCallback> s_UsersCallback;
    static inline AchievementDescriptionArray s_adCache = vx::New<vx::Array<vx::Ref<Impl::AchievementDescription>>>(0);
    static inline Impl::UserProfileArray s_friends = vx::New<vx::Array<vx::Ref<Impl::UserProfile>>>(0);
    static inline Impl::UserProfileArray s_users = vx::New<vx::Array<vx::Ref<Impl::UserProfile>>>(0);
    static inline vx::Ref<SocialBooleanCallback> s_ResetAchievements;
    static inline vx::Ref<Impl::LocalUser> m_LocalUser;
    static inline vx::Ref<vx::List<vx::Ref<GcLeaderboard>>> m_GcBoards = vx::New<vx::List<vx::Ref<GcLeaderboard>>>();

private:
    // Reached only through ISocialPlatform; the user argument is ignored:
    // both act on the one local player.
    void Authenticate(const vx::Ref<vx::ScriptObject>& user, const vx::Ref<SocialBooleanCallback>& callback);
    void LoadFriends(const vx::Ref<vx::ScriptObject>& user, const vx::Ref<SocialBooleanCallback>& callback);

    bool VerifyAuthentication();
    static void PopulateLocalUser();

    // The result handlers the bridge calls by name.
    static void AuthenticateCallbackWrapper(int32_t result);
    static void ClearFriends(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t number);
    static void SetFriendImage(const vx::Ref<Texture2D>& texture, int32_t number);
    static void TriggerFriendsCallbackWrapper(int32_t result);
    static void ClearUsers(int32_t size);
    static void SetUser(GcUserProfileData data, int32_t number);
    static void SetUserImage(const vx::Ref<Texture2D>& texture, int32_t number);
    static void TriggerUsersCallbackWrapper();
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t number);
    static void SetAchievementDescriptionImage(const vx::Ref<Texture2D>& texture, int32_t number);
    static void TriggerAchievementDescriptionCallback();
    static void AchievementCallbackWrapper(const vx::Ref<vx::Array<GcAchievementData>>& result);
    static void ProgressCallbackWrapper(bool success);
    static void ScoreCallbackWrapper(bool success);
    static void ScoreLoaderCallbackWrapper(const vx::Ref<vx::Array<GcScoreData>>& result);
    static void LeaderboardCallbackWrapper(bool success);
    static void TriggerResetAchievementCallback(bool result);

    static void SafeClearArray(Impl::UserProfileArray& array, int32_t size);
    static void SafeSetUserImage(Impl::UserProfileArray& array, const vx::Ref<Texture2D>& texture, int32_t number);
};
}  // namespace GameCenter
}  // namespace SocialPlatforms
}  // namespace VexelEngine
