// The free functions that bracket the engine and each scene: engine set-up
// without and with graphics, tear-down and destruction of every object,
// the main-thread completion of a level load (instance ids, managers,
// awaking in queue order, unloading what nothing references any more), and
// listing the running scene's game objects.
#pragma once

#include <string>

#include "Runtime/Allocator/dynamic_array.h"

class AwakeFromLoadQueue;

bool InitializeEngineNoGraphics();
// Runs once; later calls return true at once. The argument has no effect.
bool InitializeEngineGraphics(bool batchMode = false);
bool IsEngineGraphicsInitialized();
void CleanupEngine();
void CleanupAllObjects(bool keepDontSaveObjects);

void CleanupAfterLoad();
void CompleteAwakeSequence(const std::string& levelPath, AwakeFromLoadQueue& queue);
void CompletePreloadManagerLoadLevel(const std::string& levelPath, AwakeFromLoadQueue& queue);
void PostLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue);
void PostEditorLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue);
void CompletePreloadMainData(AwakeFromLoadQueue& queue);

// Every game object that is neither persistent nor marked DontSave.
void CollectSceneGameObjects(dynamic_array<int>& ids);
