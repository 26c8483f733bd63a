// The native functions behind the script classes GameCenterPlatform and
// GcLeaderboard: each hands its request to the Game Center bridge, which
// answers through the platform's class-level result handlers. A
// GcLeaderboard script object owns its native leaderboard through m_Ptr
// from its first load until Dispose.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

namespace GameCenter
{
class GcLeaderboard;
}

typedef ScriptingObjectWithIntPtrField<GameCenter::GcLeaderboard> ScriptGcLeaderboard;

void GameCenterPlatform_CUSTOM_Internal_Authenticate();
bool GameCenterPlatform_CUSTOM_Internal_Authenticated();
ScriptingStringPtr GameCenterPlatform_CUSTOM_Internal_UserName();
ScriptingStringPtr GameCenterPlatform_CUSTOM_Internal_UserID();
bool GameCenterPlatform_CUSTOM_Internal_Underage();
// The picture cached for the local player; the first read without one
// makes a blank 76 by 76 texture, which is then the cache.
ScriptingObjectPtr GameCenterPlatform_CUSTOM_Internal_UserImage();
void GameCenterPlatform_CUSTOM_Internal_LoadFriends();
void GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions();
void GameCenterPlatform_CUSTOM_Internal_LoadAchievements();
void GameCenterPlatform_CUSTOM_Internal_ReportProgress(ICallString id, double progress);
void GameCenterPlatform_CUSTOM_Internal_ReportScore(int64_t score, ICallString category);
void GameCenterPlatform_CUSTOM_Internal_LoadScores(ICallString category);
void GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI();
void GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI();
// A null id is dropped; the rest are loaded (none: only the trigger comes).
void GameCenterPlatform_CUSTOM_Internal_LoadUsers(vx::Ref<vx::Array<vx::String>> userIds);
void GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements();
void GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner(bool value);
void GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI(ICallString leaderboardID, int32_t timeScope);

// A second load on one object lets go of the first one's native
// leaderboard instead of losing it.
void GcLeaderboard_CUSTOM_Internal_LoadScores(ScriptGcLeaderboard self, ICallString category, int32_t from,
                                              int32_t count, int32_t playerScope, int32_t timeScope);
// The load of the first ten places, limited to the given players (null
// ids are dropped; no array at all is an empty list), by the time scope.
void GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers(ScriptGcLeaderboard self, ICallString category,
                                                       int32_t timeScope, vx::Ref<vx::Array<vx::String>> userIDs);
// Raises NullReferenceException when no load has started on the object.
bool GcLeaderboard_CUSTOM_Loading(ScriptGcLeaderboard self);
// Frees the native leaderboard when there is one; the handle is zero after.
void GcLeaderboard_CUSTOM_Dispose(ScriptGcLeaderboard self);
