// The native functions of GameCenterPlatform and GcLeaderboard (see
// GameCenterBindings.h).
#include "ScriptAPI/VexelEngine/GameCenterBindings.h"

#include <string>
#include <vector>

#include "External/GameKit/GameCenter.h"
#include "Runtime/Scripting/Scripting.h"
#include "ScriptAPI/VexelEngine/Texture.h"

namespace
{
// Implements the native half of the Game Center script classes by turning script arguments into
// UTF-8 strings and handing them to the bridge. Player requests go through the single GcLocalUser
// instance, while achievements, scores and the standard screens use static bridge calls.
// Leaderboard loads differ: NewBoard gives the script object a fresh native board, which the
// object then owns through its stored pointer. Loading needs that pointer, so it works only
// between a load and Dispose.
GameCenter::GcLocalUser& LocalUser() { return GameCenter::GcLocalUser::GetInstance(); }

ScriptingStringPtr ScriptText(const std::string& text) { return vx::String(text).Object(); }

std::vector<std::string> PlayerIDs(const vx::Ref<vx::Array<vx::String>>& userIds)
{
    // Dropping nulls closes the gaps, so positions may differ from the script array: {"a", null,
    // "b"} becomes {"a", "b"}. A null array gives an empty list.
    std::vector<std::string> ids;
    if (userIds)
        for (int i = 0; i < userIds->Length(); ++i)
            if (!(*userIds)[i].IsNull())
                ids.push_back((*userIds)[i].ToUTF8());
    return ids;
}

// A fresh native board for the script object, limited to the players when
// a list is given, answering to that object.
GameCenter::GcLeaderboard& NewBoard(ScriptGcLeaderboard self, const std::vector<std::string>* playerIDs)
{
    // The owner is checked before anything else, so a null script object raises before a board is
    // disposed or allocated.
    vx::ScriptObject* owner = self.GetScriptingObject().Get();
    if (owner == nullptr)
        Scripting::RaiseNullException("GcLeaderboard");
    // Any board from an earlier load is deleted first, because SetPtr below overwrites the only
    // pointer this object holds to it.
    GcLeaderboard_CUSTOM_Dispose(self);
    GameCenter::GcLeaderboard* board = new GameCenter::GcLeaderboard();
    board->Create(playerIDs);
    // The owner is registered and the pointer stored before the caller starts the load, so an
    // answer arriving during the load finds both in place.
    board->RegisterManagedSelf(owner);
    self.SetPtr(board);
    return *board;
}
}

void GameCenterPlatform_CUSTOM_Internal_Authenticate() { LocalUser().Authenticate(); }

bool GameCenterPlatform_CUSTOM_Internal_Authenticated() { return LocalUser().GetAuthenticated(); }

ScriptingStringPtr GameCenterPlatform_CUSTOM_Internal_UserName() { return ScriptText(LocalUser().GetUserName()); }

ScriptingStringPtr GameCenterPlatform_CUSTOM_Internal_UserID() { return ScriptText(LocalUser().GetUserID()); }

bool GameCenterPlatform_CUSTOM_Internal_Underage() { return LocalUser().GetIsUnderage(); }

ScriptingObjectPtr GameCenterPlatform_CUSTOM_Internal_UserImage()
{
    GameCenter::GcLocalUser& user = LocalUser();
    ScriptingObjectPtr image = user.GetUserImage();
    // A cached picture is returned as it is; only the first call without one goes on to create the
    // blank.
    if (image)
        return image;
    // The bridge sits below the engine's textures: the blank picture is
    // made here, the one place that may make a script texture.
    vx::Ref<VexelEngine::Texture2D> blank = vx::New<VexelEngine::Texture2D>();
    blank->Init(76, 76, VexelEngine::TextureFormat_ARGB32, false);
    user.SetUserImage(ScriptingObjectPtr(blank));
    return ScriptingObjectPtr(blank);
}

void GameCenterPlatform_CUSTOM_Internal_LoadFriends() { LocalUser().LoadFriends(); }

void GameCenterPlatform_CUSTOM_Internal_LoadAchievementDescriptions()
{
    GameCenter::GcAchievementDescription::LoadAchievementDescriptions();
}

void GameCenterPlatform_CUSTOM_Internal_LoadAchievements() { GameCenter::GcAchievement::LoadAchievements(); }

void GameCenterPlatform_CUSTOM_Internal_ReportProgress(ICallString id, double progress)
{
    GameCenter::GcAchievement::ReportProgress(id.AsUTF8(), progress);
}

void GameCenterPlatform_CUSTOM_Internal_ReportScore(int64_t score, ICallString category)
{
    GameCenter::GcScore::ReportScore(score, category.AsUTF8());
}

void GameCenterPlatform_CUSTOM_Internal_LoadScores(ICallString category)
{
    GameCenter::GcScore::LoadScores(category.AsUTF8());
}

void GameCenterPlatform_CUSTOM_Internal_ShowAchievementsUI() { GameCenter::GcAchievementDescription::ShowAchievementsUI(); }

void GameCenterPlatform_CUSTOM_Internal_ShowLeaderboardUI() { GameCenter::GcLeaderboard::ShowLeaderboardUI(); }

void GameCenterPlatform_CUSTOM_Internal_LoadUsers(vx::Ref<vx::Array<vx::String>> userIds)
{
    LocalUser().LoadUsers(PlayerIDs(userIds));
}

void GameCenterPlatform_CUSTOM_Internal_ResetAllAchievements() { GameCenter::GcAchievement::ResetAllAchievements(); }

void GameCenterPlatform_CUSTOM_Internal_ShowDefaultAchievementBanner(bool value)
{
    GameCenter::GcAchievement::ShowDefaultAchievementBanner(value);
}

void GameCenterPlatform_CUSTOM_Internal_ShowSpecificLeaderboardUI(ICallString leaderboardID, int32_t timeScope)
{
    // A null id is the empty category, as every string argument here is.
    const std::string category = leaderboardID.AsUTF8();
    // The bridge receives a pointer to the local string, which is valid only for the duration of
    // this call.
    GameCenter::GcLeaderboard::ShowLeaderboardUI(&category, timeScope);
}

void GcLeaderboard_CUSTOM_Internal_LoadScores(ScriptGcLeaderboard self, ICallString category, int32_t from,
                                              int32_t count, int32_t playerScope, int32_t timeScope)
{
    // The load's answers may run script code that disposes this object: the
    // board is not touched after the call.
    NewBoard(self, nullptr).LoadScores(category.AsUTF8(), from, count, playerScope, timeScope);
}

void GcLeaderboard_CUSTOM_Internal_LoadScoresWithUsers(ScriptGcLeaderboard self, ICallString category,
                                                       int32_t timeScope, vx::Ref<vx::Array<vx::String>> userIDs)
{
    // Kept in a named local because NewBoard takes a pointer to the list; it lives until the load
    // call has returned. An empty list is still passed as a list, unlike the null pointer of the
    // unrestricted load.
    const std::vector<std::string> ids = PlayerIDs(userIDs);
    NewBoard(self, &ids).LoadScores(category.AsUTF8(), 1, 10, 0, timeScope);
}

bool GcLeaderboard_CUSTOM_Loading(ScriptGcLeaderboard self)
{
    // The pointer is null before the first load and again after Dispose, so both cases raise.
    GameCenter::GcLeaderboard* board = self.GetPtr();
    if (board == nullptr)
        Scripting::RaiseNullException("GcLeaderboard has no scores loading");
    return board->Loading();
}

void GcLeaderboard_CUSTOM_Dispose(ScriptGcLeaderboard self)
{
    GameCenter::GcLeaderboard* board = self.GetPtr();
    // The handle is cleared before the delete, so the script object never points at a board being
    // destroyed. Disposing twice, or before any load, does nothing, since deleting a null pointer
    // has no effect.
    self.SetPtr(nullptr);
    delete board;
}
