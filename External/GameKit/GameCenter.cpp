// The Game Center bridge's unsupported path (see GameCenter.h).
#include "External/GameKit/GameCenter.h"

#include <deque>
#include <memory>
#include <mutex>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingThreadAttach.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

namespace GameCenter
{
namespace
{
// Answers the script API's Game Center requests as failed ones and carries each answer to a static
// script method found by name. An answer goes out at once through InvokeGameCenterCallback, or
// waits in s_callbackQueue until ExecuteGameCenterCallbacks takes it, one per call and oldest
// first. Both ways end in Invoke, which attaches the thread if needed and looks the method up. The
// queue has its own lock and holds only a name and an integer, so array results must take the
// direct way.
const char* const kNamespace = "VexelEngine.SocialPlatforms.GameCenter";
const char* const kNotAvailable = "Game Center is not available on this device";

struct GcCallback
{
    // Only the pointer is kept, so the text must outlive its stay in the queue; the calls in this
    // code pass literals.
    const char* name;
    int value;
};

// Recursive because a handler runs while ExecuteGameCenterCallbacks holds the lock, and may itself
// queue another result on the same thread.
std::recursive_mutex s_callbackQueueMutex;
std::deque<GcCallback> s_callbackQueue;
bool s_ShowBanner = false;
std::unique_ptr<GcLocalUser> s_Instance;

// Calls the static method, attached to the script runtime for the span of
// the call when it is made off the main thread.
template <class AddArguments>
void Invoke(const char* name, AddArguments addArguments)
{
    // Declared before the invocation, so it is destroyed after it and the thread stays attached
    // until the call is fully done.
    std::unique_ptr<ScopedThreadAttach> attach;
    if (!Thread::CurrentThreadIsMainThread())
    {
        attach = std::make_unique<ScopedThreadAttach>(scripting_domain_get());
        // Without a slot the script runtime cannot be entered from this thread, so the result is
        // lost, with a log entry as its only trace.
        if (!attach->IsAttached())
        {
            ErrorString(std::string("Game Center result '") + name + "' dropped: no script thread slot is free");
            return;
        }
    }
    ScriptingInvocation invocation(vx::kEngineAssemblyName, kNamespace, "GameCenterPlatform", name);
    // A class or method that is not found ends the call quietly.
    if (invocation.method.IsNull())
        return;
    // Arguments are added after the lookup, because TakesBoolean reads the signature of the method
    // found.
    addArguments(invocation);
    invocation.Invoke();
}

// The handlers read their records straight from the array's elements, so
// the array is made of the record class itself, found by name: the bridge
// sits below the script API that defines it.
ScriptingArrayPtr EmptyRecordArray(const char* recordClass)
{
    ScriptingClassPtr klass = scripting_class_from_fullname(vx::kEngineAssemblyName, kNamespace, recordClass);
    if (klass == nullptr)
        ErrorString(std::string("Game Center record class '") + recordClass + "' is not registered");
    return scripting_array_new(klass, 0, 0);
}

// A handler's parameter is Boolean or Int32; the queue keeps an integer for
// both, and the runtime takes a Boolean only as a Boolean.
bool TakesBoolean(const ScriptingInvocation& invocation)
{
    return scripting_method_get_argument_count(invocation.method) == 1 &&
           scripting_type_get_type(scripting_method_get_nth_argumenttype(invocation.method, 0)) == vx::kTypeBoolean;
}
}

// Made on first use. The reference holds until ResetGameCenter, after which the next call makes a
// fresh user.
GcLocalUser& GcLocalUser::GetInstance()
{
    if (!s_Instance)
        s_Instance.reset(new GcLocalUser());
    return *s_Instance;
}

GcLocalUser::GcLocalUser() { SetGameCenterSupported(); }

// Game Kit's local player class does not exist on this host.
void GcLocalUser::SetGameCenterSupported() { m_Supported = false; }

void GcLocalUser::Authenticate()
{
    if (!m_Supported || m_Authenticated)
    {
        // GetAuthenticated needs both flags, so an unsupported user answers 0. The handler runs
        // inside this call, on the caller's thread.
        InvokeGameCenterCallback("AuthenticateCallbackWrapper", GetAuthenticated() ? 1 : 0);
        return;
    }
}

ScriptingObjectPtr GcLocalUser::GetUserImage() { return m_UserImage; }

void GcLocalUser::LoadFriends()
{
    if (!GetAuthenticated())
        InvokeGameCenterCallback("TriggerFriendsCallbackWrapper", 0);
}

void GcLocalUser::LoadUsers(const std::vector<std::string>&)
{
    // No players can be loaded: the users' trigger comes without any.
    TriggerCallbackOnMainThread("TriggerUsersCallbackWrapper");
}

namespace GcAchievementDescription
{
void LoadAchievementDescriptions()
{
    printf_console("Failed to load achievement descriptions %s\n", kNotAvailable);
    // The two results keep their order and are delivered by separate steps: the clearing with
    // argument 0 first, then the trigger without an argument.
    TriggerCallbackOnMainThread("ClearAchievementDescriptions", 0);
    TriggerCallbackOnMainThread("TriggerAchievementDescriptionCallback");
}

void ShowAchievementsUI() {}
}

namespace GcAchievement
{
void LoadAchievements()
{
    printf_console("Failed to load achievements %s\n", kNotAvailable);
    ScriptingArrayPtr none = EmptyRecordArray("GcAchievementData");
    // No array, no call: the handler would read its records from it.
    if (none)
        InvokeGameCenterCallback("AchievementCallbackWrapper", none);
}

// The achievements cannot be loaded for the report: nothing is sent.
void ReportProgress(const std::string&, double) {}

// The 0 arrives as false if the handler takes a Boolean.
void ResetAllAchievements() { TriggerCallbackOnMainThread("TriggerResetAchievementCallback", 0); }

void ShowDefaultAchievementBanner(bool show) { s_ShowBanner = show; }

bool ShowsBanner() { return s_ShowBanner; }
}

namespace GcScore
{
void ReportScore(int64_t, const std::string&) { TriggerCallbackOnMainThread("ScoreCallbackWrapper", 0); }

void LoadScores(const std::string&)
{
    printf_console("Failed to load scores %s\n", kNotAvailable);
    ScriptingArrayPtr none = EmptyRecordArray("GcScoreData");
    if (none)
        InvokeGameCenterCallback("ScoreLoaderCallbackWrapper", none);
}
}

// A null list and an empty one differ: null leaves the board open to everyone, while an empty list
// limits it to no players. The ids are copied, so the caller may drop its list.
void GcLeaderboard::Create(const std::vector<std::string>* playerIDs)
{
    m_Request.limitedToPlayers = playerIDs != nullptr;
    m_Request.playerIDs = playerIDs != nullptr ? *playerIDs : std::vector<std::string>();
}

// Fills in the rest of the request and leaves the players from Create alone. The request can still
// be read after the failed answer is queued.
void GcLeaderboard::LoadScores(const std::string& category, int rangeStart, int rangeLength, int playerScope,
                               int timeScope)
{
    m_Request.category = category;
    m_Request.rangeStart = rangeStart;
    m_Request.rangeLength = rangeLength;
    m_Request.playerScope = playerScope;
    m_Request.timeScope = timeScope;
    printf_console("Failed to load scores %s\n", kNotAvailable);
    TriggerCallbackOnMainThread("LeaderboardCallbackWrapper", 0);
}

void GcLeaderboard::ShowLeaderboardUI(const std::string*, int) {}

// Equal results are not merged; each one queued is delivered separately.
void TriggerCallbackOnMainThread(const char* name, int value)
{
    std::lock_guard<std::recursive_mutex> lock(s_callbackQueueMutex);
    s_callbackQueue.push_back({name, value});
}

void ExecuteGameCenterCallbacks()
{
    std::lock_guard<std::recursive_mutex> lock(s_callbackQueueMutex);
    if (s_callbackQueue.empty())
        return;
    const GcCallback callback = s_callbackQueue.front();
    // Taken off before the handler runs, so a handler that triggers this step again does not get
    // the same result twice.
    s_callbackQueue.pop_front();
    // An entry without a name still uses up this step.
    if (callback.name == nullptr)
        return;
    // -1000 marks a call without arguments, so it cannot be passed on as a value through the
    // queue.
    if (callback.value == -1000)
        InvokeGameCenterCallback(callback.name);
    else
        InvokeGameCenterCallback(callback.name, callback.value);
}

int QueuedCallbackCount()
{
    std::lock_guard<std::recursive_mutex> lock(s_callbackQueueMutex);
    return int(s_callbackQueue.size());
}

void InvokeGameCenterCallback(const char* name)
{
    Invoke(name, [](ScriptingInvocation&) {});
}

// One integer serves both kinds of handler: 2 reaches a Boolean handler as true and an Int32
// handler as 2.
void InvokeGameCenterCallback(const char* name, int value)
{
    Invoke(name, [value](ScriptingInvocation& invocation) {
        if (TakesBoolean(invocation))
            invocation.AddBoolean(value != 0);
        else
            invocation.AddInt(value);
    });
}

void InvokeGameCenterCallback(const char* name, ScriptingArrayPtr array)
{
    // Capturing by reference is enough, since Invoke uses the lambda before it returns.
    Invoke(name, [&array](ScriptingInvocation& invocation) { invocation.AddArray(array); });
}

// Queued results wait until the delivery step runs, and this hooks it into the player loop.
void InstallGameCenterCallbackDelivery() { GetPlayerLoopServices().ExecuteGameCenterCallbacks = &ExecuteGameCenterCallbacks; }

// Undelivered results are dropped without a call. The player loop hook stays installed.
void ResetGameCenter()
{
    std::lock_guard<std::recursive_mutex> lock(s_callbackQueueMutex);
    s_callbackQueue.clear();
    s_Instance.reset();
    s_ShowBanner = false;
}
}  // namespace GameCenter
