// The player's entry points: from a bare process to a running first scene
// and back (engine start without and with graphics, the first level, the
// shut-down), and the application's pause, focus and quit events carried to
// the scripts. All main thread.
#pragma once

#include <string>

enum PlayerPause
{
    kPlayerRunning = 0,
    kPlayerPausing = 1,
    kPlayerPaused = 2,
};

// The main data file and the name serialized data uses for the built-in
// resources.
extern const char* const kMainData;
extern const char* const kResourcePath;

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder);
void AddPathRemapsForBuiltinResources(const std::string& applicationFolder);
bool PlayerInitEngineGraphics(bool batchMode = false);
// False when the first scene could not be loaded (the log says why).
bool PlayerLoadFirstLevel();
bool PlayerStartFirstLevel();
// Replaces the running scene with the build's scene of that name, now;
// false (logged) when the build has no such scene or it fails to load.
bool PlayerLoadLevelNamed(const std::string& levelName);

void SetPlayerPause(PlayerPause pause);
PlayerPause GetPlayerPause();
void SetPlayerFocus(bool focus);
void SetPlayerRunInBackground(bool runInBackground);
bool NotifyPlayerQuit(bool forced);
bool PlayerCleanup(bool cleanupEngine, bool forced);

// The engine's preferences store lives outside the core; the shell installs
// its write-out, which PlayerCleanup calls. Null: nothing to write.
void SetPlayerPrefsSyncFunction(bool (*sync)());
