// The engine services behind Application that have no other home yet:
// resolving a level against the build settings and handing the load to
// the level loader, the player's run-in-background switch, and the quit
// request. Kept apart from the native bodies because they reach the
// engine's managers, whose headers and the scripting layer's cannot share
// a translation unit.
#pragma once

#include <string>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Misc/Player.h"  // SetPlayerRunInBackground

// What the level loader is asked to queue.
struct LevelLoadRequest
{
    std::string levelPath;  // the level's file in the data folder
    std::string assetPath;  // its companion asset file
    int levelIndex = -1;
    int loadingMode = 0;    // 0 replaces the open scene, 1 adds to it
    bool mustCompleteNextFrame = false;
};

// Filled by the level loader. Without one, a level counts as present when
// the build settings list it, and nothing is queued.
struct LevelLoaderSeam
{
    // Whether the level's file exists in the data folder.
    bool (*levelFileExists)(const std::string& levelPath) = nullptr;
    // Queues the load; the asynchronous-operation script object that tracks
    // it, or null.
    vx::Ref<vx::ScriptObject> (*loadLevel)(const LevelLoadRequest& request) = nullptr;
};
// Not owned; null removes it.
void SetLevelLoaderSeam(const LevelLoaderSeam* seam);

// Resolves a level by name (index -1) or by build index into its file and
// companion asset file. When it cannot, logs the level error with the name
// and index as given and returns false.
bool GetLevelAndAssetPath(const std::string& levelName, int levelIndex, std::string& levelPath,
                          std::string& assetPath, int& resolvedIndex);

// Resolves the level and queues its load; null when the level cannot be
// resolved (the error is logged) or no loader is installed.
vx::Ref<vx::ScriptObject> QueueLevelLoad(const std::string& levelName, int levelIndex, bool additive,
                                         bool mustCompleteNextFrame);


// Sets the input manager's quit request (once set, never taken back).
void RequestPlayerQuit();
bool IsPlayerWorldPlaying();
