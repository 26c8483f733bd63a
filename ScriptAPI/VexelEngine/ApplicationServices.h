// The engine services behind Application that have no other home yet:
// handing a level load to the level loader, the player's run-in-background
// switch, and the quit request. Kept apart from the native bodies because
// they reach the engine's managers, whose headers and the scripting
// layer's cannot share a translation unit.
#pragma once

#include <string>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Misc/Player.h"  // SetPlayerRunInBackground

// Resolves the level against the build settings (or a loaded asset
// bundle's levels) and queues its load on the preload manager: additive
// adds it to the open scene, else it replaces it; mustCompleteNextFrame
// makes the next frame wait for it. The script AsyncOperation that
// tracks the load holds the caller's reference to the operation. Null when
// the level cannot be resolved (the level error is logged).
vx::Ref<vx::ScriptObject> QueueLevelLoad(const std::string& levelName, int levelIndex, bool additive,
                                         bool mustCompleteNextFrame);

// Sets the input manager's quit request (once set, never taken back).
void RequestPlayerQuit();
bool IsPlayerWorldPlaying();
