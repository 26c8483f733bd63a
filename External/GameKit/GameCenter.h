// The Game Center bridge: the native half of the script API's social
// platform (the script class GameCenterPlatform of the namespace
// "VexelEngine.SocialPlatforms.GameCenter"). Results reach scripts by
// calling that class's static methods by name, at once or through a queue
// that the player loop empties one result per frame on the main thread.
//
// Game Kit does not exist on this host, so Game Center is not supported:
// authentication answers 0 at once, the local user's name and id are
// empty, and every load, report and reset answers as the failed request
// does (empty record arrays at once, 0 or an empty trigger queued). The system's
// achievement and leaderboard screens show nothing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

namespace GameCenter
{
class GcLocalUser
{
public:
    static GcLocalUser& GetInstance();

    void Authenticate();
    bool GetAuthenticated() const { return m_Supported && m_Authenticated; }
    std::string GetUserName() const { return std::string(); }
    std::string GetUserID() const { return std::string(); }
    bool GetIsUnderage() const { return false; }
    // The local player's cached picture; null until one is cached.
    ScriptingObjectPtr GetUserImage();
    void SetUserImage(ScriptingObjectPtr image) { m_UserImage = std::move(image); }
    void LoadFriends();
    void LoadUsers(const std::vector<std::string>& userIDs);
    bool IsSupported() const { return m_Supported; }

private:
    GcLocalUser();
    void SetGameCenterSupported();

    bool m_Supported = false;
    bool m_Authenticated = false;
    ScriptingObjectPtr m_UserImage;
};

namespace GcAchievementDescription
{
void LoadAchievementDescriptions();
void ShowAchievementsUI();
}

namespace GcAchievement
{
void LoadAchievements();
void ReportProgress(const std::string& identifier, double percent);
void ResetAllAchievements();
void ShowDefaultAchievementBanner(bool show);
bool ShowsBanner();
}

namespace GcScore
{
void ReportScore(int64_t value, const std::string& category);
void LoadScores(const std::string& category);
}

// The native leaderboard of a script GcLeaderboard object. It keeps what
// its load asked for, as the platform's leaderboard object holds its
// request: the players it is limited to, the category, the range and the
// scopes.
class GcLeaderboard
{
public:
    struct Request
    {
        // Without a player list the board covers every player.
        bool limitedToPlayers = false;
        std::vector<std::string> playerIDs;
        std::string category;
        int rangeStart = 0;
        int rangeLength = 0;
        int playerScope = 0;
        int timeScope = 0;
    };

    void Create(const std::vector<std::string>* playerIDs = nullptr);
    // The script object owns this leaderboard (through its handle) and
    // frees it when disposed, so the way back holds no count: the script
    // object stays free to go when scripts let go of it.
    void RegisterManagedSelf(vx::ScriptObject* self) { m_ManagedSelf = self; }
    void LoadScores(const std::string& category, int rangeStart, int rangeLength, int playerScope, int timeScope);
    bool Loading() const { return false; }
    static void ShowLeaderboardUI(const std::string* category = nullptr, int timeScope = 2);
    const Request& GetRequest() const { return m_Request; }

private:
    vx::ScriptObject* m_ManagedSelf = nullptr;
    Request m_Request;
};

// A result for the main thread: a static method of GameCenterPlatform by
// name, with an integer (-1000: none). Any thread.
void TriggerCallbackOnMainThread(const char* name, int value = -1000);
// The player loop's step: delivers at most one queued result.
void ExecuteGameCenterCallbacks();
int QueuedCallbackCount();
// Calls the static method now (the calling thread attached to the script
// runtime when it is not the main thread).
void InvokeGameCenterCallback(const char* name);
// A handler that takes a Boolean gets (value != 0).
void InvokeGameCenterCallback(const char* name, int value);
// An array of the handler's record class (GcAchievementData, GcScoreData).
void InvokeGameCenterCallback(const char* name, ScriptingArrayPtr array);
// Makes the player loop's step run ExecuteGameCenterCallbacks.
void InstallGameCenterCallbackDelivery();
// Forgets the queue and the local user's state (tests, restart).
void ResetGameCenter();
}
