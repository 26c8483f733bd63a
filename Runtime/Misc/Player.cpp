// The player's start-up, pause, focus and shut-down (see Player.h).
#include "Runtime/Misc/Player.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IEngineAreas.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineSetup.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/ReportHardware.h"
#include "Runtime/Utilities/Word.h"

// Takes the player from its data folder to a running first level, and down again at the end.
// Start-up goes through PlayerInitEngineNoGraphics, PlayerInitEngineGraphics and
// PlayerLoadFirstLevel in that order, each building on the state the one before left and returning
// false on failure. While the player runs, pause and focus changes are broadcast to every object,
// with gPlayerPause holding the current pause state. PlayerCleanup first asks through
// NotifyPlayerQuit whether the quit may go ahead, and only then takes the managers and the engine
// down.
const char* const kMainData = "mainData";
const char* const kResourcePath = "Library/vexel default resources";

namespace
{
PlayerPause gPlayerPause = kPlayerRunning;
bool gFocusGateComputed = false;
bool gFocusGate = false;
bool (*gPlayerPrefsSync)() = nullptr;

// Data built by engines up to this version gets no focus messages.
const char* const kFirstVersionWithoutFocusMessages = "2.6.1f3";

// The pause and focus messages carry a bool: a script method that takes
// one is called with it.
void SendToEveryone(MessageIdentifier& message, bool value)
{
    MessageData data;
    data.SetBool(value);
    Vexel::SendMessageToEveryone(message, data);
}

TimeManager* GetTimeManagerIfLoaded()
{
    return static_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
}
}  // namespace

void SetPlayerPrefsSyncFunction(bool (*sync)()) { gPlayerPrefsSync = sync; }

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder)
{
    // The full path is needed because the current directory has not been changed yet. Testing
    // before anything is set up means a missing file leaves nothing to undo.
    if (!IsFileCreated(AppendPathName(dataFolder, kMainData)))
    {
        printf_console("No mainData file was found, quitting player!\n");
        return false;
    }
    // A player started again in the same process starts running, not in
    // the pause its last clean-up left.
    gPlayerPause = kPlayerRunning;
    // The persistent manager must exist before the path remaps below are added to it.
    InitPathNamePersistentManager();
    // From here on relative names such as kMainData resolve inside dataFolder, which the loading
    // of settings and of the global managers relies on.
    File::SetCurrentDirectory(dataFolder);
    AddPathRemapsForBuiltinResources(applicationFolder);
    if (!InitializeEngineNoGraphics())
    {
        printf_console("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    const std::string error = PlayerLoadSettingsAndInput(kMainData);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    return true;
}

void AddPathRemapsForBuiltinResources(const std::string& applicationFolder)
{
    PersistentManager& manager = GetPersistentManager();
    // Both keys are in lower case, while the targets keep the spelling of the files. The first
    // target lies under applicationFolder; the second is relative.
    manager.SetPathRemap("library/vexel default resources",
                         AppendPathName(applicationFolder, "Data/vexel default resources"));
    manager.SetPathRemap(ToLower(std::string("Resources/vexel_builtin_extra")), "Resources/vexel_builtin_extra");
}

bool PlayerInitEngineGraphics(bool batchMode)
{
    if (!InitializeEngineGraphics(batchMode))
    {
        printf_console("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    // The engine started, so the areas are installed.
    IEngineAreas& areas = *GetIEngineAreas();
    // An empty string means the GPU is supported; other text is the reason it is not. The test
    // comes before the global managers are loaded.
    const std::string unsupported = areas.CheckGPUSupported();
    if (!unsupported.empty())
    {
        printf_console("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }
    HardwareInfoReporter::ReportHardwareInfo();
    const std::string error = PlayerLoadGlobalManagers(kMainData);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    areas.ReportScriptsWithoutClass();
    areas.ResetDefaultFont();
    return true;
}

bool PlayerLoadFirstLevel()
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    LoadManagers(&queue);
    // The result is held back so that the clock is reset whether or not the level loaded.
    const bool loaded = PlayerStartFirstLevel();
    if (TimeManager* time = GetTimeManagerIfLoaded())
        time->ResetTime();
    return loaded;
}

namespace
{
// Loads a level now, waiting for the loading thread, and starts the clock
// again from it.
bool LoadLevelAndWait(const std::string& path, const std::string& assetPath, int index,
                      PreloadLevelOperation::LoadingMode mode)
{
    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(path, assetPath, index, mode, true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    // The outcome must be read before Release gives up this function's reference to the operation.
    const bool loaded = !operation->GetLevelLoadFailed();
    operation->Release();
    if (TimeManager* time = GetTimeManagerIfLoaded())
        time->ResetTime();
    return loaded;
}
}

bool PlayerStartFirstLevel()
{
    // Emptying the keep list first means that objects marked earlier do not survive into the first
    // level.
    GetLevelLoading().ResetLoadLevel(0);
    return LoadLevelAndWait(kMainData, "sharedassets0.assets", 0, PreloadLevelOperation::kLoadingModeMainData);
}

bool PlayerLoadLevelNamed(const std::string& levelName)
{
    std::string levelPath;
    std::string assetPath;
    int levelIndex = -1;
    // The load starts only when the name was resolved, as the paths are filled in by then. A level
    // from an asset bundle is passed on with index -1.
    return GetLevelAndAssetPath(levelName, -1, &levelPath, &assetPath, &levelIndex) &&
           LoadLevelAndWait(levelPath, assetPath, levelIndex, PreloadLevelOperation::kLoadingModeLevel);
}

void SetPlayerPause(PlayerPause pause)
{
    // Asking for the current state again does nothing, and a paused player cannot go back to
    // kPlayerPausing: the only way out of the pause is kPlayerRunning.
    if (pause == gPlayerPause || (gPlayerPause == kPlayerPaused && pause == kPlayerPausing))
        return;
    // Until the build settings are loaded a request is dropped altogether, without being
    // remembered for later.
    if (GetBuildSettingsPtr() == nullptr)
        return;
    // Audio already stops at kPlayerPausing, but time stops only at kPlayerPaused, so the game
    // still advances silently in between.
    if (IAudio* audio = GetIAudio())
        audio->SetPause(pause != kPlayerRunning);
    if (TimeManager* time = GetTimeManagerIfLoaded())
        time->SetPause(pause == kPlayerPaused);
    // The intermediate state is recorded without a message. Going from running through pausing to
    // paused therefore sends one message, with true, at the last step.
    if (pause == kPlayerPausing)
    {
        gPlayerPause = kPlayerPausing;
        return;
    }
    if (pause == kPlayerPaused)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetCursorInsideWindow(false);
            screen->SetAllowCursorLock(false);
        }
    }
    // The state is stored before the message goes out, so a handler that calls GetPlayerPause sees
    // the new value.
    gPlayerPause = pause;
    SendToEveryone(kPlayerPause, pause == kPlayerPaused);
}

PlayerPause GetPlayerPause() { return gPlayerPause; }

void SetPlayerFocus(bool focus)
{
    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    if (buildSettings == nullptr)
        return;
    // The comparison needs the build settings, so it waits for the first focus change that finds
    // them; the answer is then kept for the rest of the process.
    if (!gFocusGateComputed)
    {
        gFocusGate = buildSettings->GetNumericVersion() >
                     static_cast<uint32_t>(GetNumericVersion(kFirstVersionWithoutFocusMessages));
        gFocusGateComputed = true;
    }
    if (gFocusGate)
        SendToEveryone(kPlayerFocus, focus);
}

void SetPlayerRunInBackground(bool runInBackground)
{
    PlayerSettings* settings = static_cast<PlayerSettings*>(GetManagerPtrFromContext(ManagerContext::kPlayerSettings));
    if (settings == nullptr || settings->runInBackground == runInBackground)
        return;
    settings->runInBackground = runInBackground;
    // Turning the setting on also resumes a paused player; turning it off leaves the pause state
    // alone.
    if (runInBackground)
        SetPlayerPause(kPlayerRunning);
}

bool NotifyPlayerQuit(bool forced)
{
    // Without player settings the quit is accepted at once and no message is sent.
    if (GetManagerPtrFromContext(ManagerContext::kPlayerSettings) == nullptr)
        return true;
    InputManager* input = static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager));
    // The flag is raised before the message so that a handler can lower it again to refuse the
    // quit; it is read back right after the message.
    if (input != nullptr)
        input->SetShouldQuit(true);
    MessageData data;
    Vexel::SendMessageToEveryone(kPlayerQuit, data);
    // A refusal returns before audio, cursor or preloading are touched, so the game can carry on.
    // A forced quit ignores the answer, and without an input manager there is none to read.
    if (!forced && input != nullptr && !input->ShouldQuit())
        return false;
    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetShowCursor(true);
        screen->SetCursorInsideWindow(false);
        screen->SetLockCursor(false);
        screen->SetAllowCursorLock(false);
    }
    StopPreloadManager();
    return true;
}

bool PlayerCleanup(bool cleanupEngine, bool forced)
{
    // The state is set directly rather than through SetPlayerPause, so objects get the quit
    // message but no pause message.
    gPlayerPause = kPlayerPaused;
    if (!NotifyPlayerQuit(forced))
    {
        gPlayerPause = kPlayerRunning;
        return false;
    }
    ReleasePreloadManager();
    if (gPlayerPrefsSync != nullptr)
        gPlayerPrefsSync();
    // Input shuts down before the engine is cleaned up; the areas may be absent here, unlike in
    // PlayerInitEngineGraphics.
    if (IEngineAreas* areas = GetIEngineAreas())
        areas->InputShutdown();
    if (cleanupEngine)
        CleanupEngine();
    // This runs even when cleanupEngine is false, and comes after CleanupEngine when it is true.
    CleanupPersistentManager();
    HardwareInfoReporter::Shutdown();
    return true;
}
