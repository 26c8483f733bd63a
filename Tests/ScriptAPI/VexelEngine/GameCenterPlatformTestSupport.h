// The social platform's class-level state for tests: put back as the
// class's first use sees it, and callbacks in every slot that record what
// the result handlers hand them ("slot value": a Boolean as True or False,
// an array as its length), with the thread each ran on.
#pragma once

#include <string>
#include <thread>
#include <vector>

#include "ScriptAPI/VexelEngine/GameCenterPlatform.h"

namespace GcPlatformTest
{
namespace SP = VexelEngine::SocialPlatforms;
using Platform = SP::GameCenter::GameCenterPlatform;

// Results flow into this list and Threads(). RecordIntoEverySlot fills the platform's static
// callback slots with recorders, a recorder called with a result calls Record, and Record appends
// a text line here and the calling thread's id there. Both lists are function-local statics of
// inline functions, so the test files that include this header share them, and their contents last
// from test to test until ResetPlatformState clears them.
inline std::vector<std::string>& Recorded()
{
    static std::vector<std::string> recorded;
    return recorded;
}

inline std::vector<std::thread::id>& Threads()
{
    static std::vector<std::thread::id> threads;
    return threads;
}

// Appends to both lists together, so entry i of Threads() is the thread that delivered line i of
// Recorded(). Slot "score" with value "True" gives the line "score True". Calls must come one at a
// time, because the lists are plain vectors.
inline void Record(const char* slot, const std::string& value)
{
    Recorded().push_back(std::string(slot) + " " + value);
    Threads().push_back(std::this_thread::get_id());
}

inline vx::Ref<SP::SocialBooleanCallback> BooleanRecorder(const char* slot)
{
    // The lambda keeps the pointer and not a copy of the text, so slot must outlive the callback.
    // String literals, as RecordIntoEverySlot passes, do.
    return vx::New<SP::SocialBooleanCallback>([slot](bool value) { Record(slot, value ? "True" : "False"); });
}

// Neither template argument can be deduced from slot, so callers name both. Array is the parameter
// type the callback is invoked with.
template <class Callback, class Array>
vx::Ref<Callback> ArrayRecorder(const char* slot)
{
    // A null array is recorded as "null", which keeps it apart from an empty one, recorded as "0".
    return vx::New<Callback>([slot](Array array) { Record(slot, array ? std::to_string(array->Length()) : "null"); });
}

inline vx::Ref<SP::SocialAchievementsCallback> AchievementsRecorder(const char* slot)
{
    return ArrayRecorder<SP::SocialAchievementsCallback, SP::AchievementArray>(slot);
}
inline vx::Ref<SP::SocialAchievementDescriptionsCallback> DescriptionsRecorder(const char* slot)
{
    return ArrayRecorder<SP::SocialAchievementDescriptionsCallback, SP::AchievementDescriptionArray>(slot);
}
inline vx::Ref<SP::SocialScoresCallback> ScoresRecorder(const char* slot)
{
    return ArrayRecorder<SP::SocialScoresCallback, SP::Impl::ScoreArray>(slot);
}
inline vx::Ref<SP::SocialUsersCallback> UsersRecorder(const char* slot)
{
    return ArrayRecorder<SP::SocialUsersCallback, SP::Impl::UserProfileArray>(slot);
}

// Empty slots, empty arrays and board list, no local user.
inline void ResetPlatformState()
{
    // The slots are static and outlive a test, so a recorder left in one could still write into a
    // later test's lists.
    Platform::s_AuthenticateCallback = nullptr;
    Platform::s_FriendsCallback = nullptr;
    Platform::s_AchievementDescriptionLoaderCallback = nullptr;
    Platform::s_AchievementLoaderCallback = nullptr;
    Platform::s_ProgressCallback = nullptr;
    Platform::s_ScoreCallback = nullptr;
    Platform::s_ScoreLoaderCallback = nullptr;
    Platform::s_LeaderboardCallback = nullptr;
    Platform::s_UsersCallback = nullptr;
    // A new zero-length array rather than null, so its length can be read straight after a reset.
    Platform::s_adCache = vx::New<vx::Array<vx::Ref<SP::Impl::AchievementDescription>>>(0);
    Platform::s_friends = vx::New<vx::Array<vx::Ref<SP::Impl::UserProfile>>>(0);
    Platform::s_users = vx::New<vx::Array<vx::Ref<SP::Impl::UserProfile>>>(0);
    Platform::s_ResetAchievements = nullptr;
    Platform::m_LocalUser = nullptr;
    Platform::m_GcBoards = vx::New<vx::List<vx::Ref<SP::GameCenter::GcLeaderboard>>>();
    // Both lists are cleared together, or their indices would no longer pair up.
    Recorded().clear();
    Threads().clear();
}

// Every slot records under the name of its kind.
inline void RecordIntoEverySlot()
{
    // Call this after ResetPlatformState, which would empty the slots again. The name given here
    // becomes the first word of the line: a users result of three profiles reads "users 3".
    Platform::s_AuthenticateCallback = BooleanRecorder("authenticate");
    Platform::s_FriendsCallback = BooleanRecorder("friends");
    Platform::s_AchievementDescriptionLoaderCallback = DescriptionsRecorder("descriptions");
    Platform::s_AchievementLoaderCallback = AchievementsRecorder("achievements");
    Platform::s_ProgressCallback = BooleanRecorder("progress");
    Platform::s_ScoreCallback = BooleanRecorder("score");
    Platform::s_ScoreLoaderCallback = ScoresRecorder("scores");
    Platform::s_LeaderboardCallback = BooleanRecorder("leaderboard");
    Platform::s_UsersCallback = UsersRecorder("users");
    Platform::s_ResetAchievements = BooleanRecorder("reset");
}
}
