// Level loading requests, run-in-background and quit.
#include "ScriptAPI/VexelEngine/ApplicationServices.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PreloadLevelOperation.h"
#include "ScriptAPI/VexelEngine/YieldInstructions.h"

// Connects script requests to the engine's managers. A level load passes through three steps in
// order: the name or index is resolved to paths, the preload operation is queued, and a script
// AsyncOperation is wrapped around it for the caller. Quit and the playing query keep no state
// here and go straight to the engine.
vx::Ref<vx::ScriptObject> QueueLevelLoad(const std::string& levelName, int levelIndex, bool additive,
                                         bool mustCompleteNextFrame)
{
    std::string levelPath;
    std::string assetPath;
    int resolvedIndex = -1;
    // Must succeed before anything is queued: the paths and resolvedIndex are usable only after
    // it, and a failure leaves the loader untouched.
    if (!GetLevelAndAssetPath(levelName, levelIndex, &levelPath, &assetPath, &resolvedIndex))
        return vx::Ref<vx::ScriptObject>();
    const PreloadLevelOperation::LoadingMode mode =
        additive ? PreloadLevelOperation::kLoadingModeAdditive : PreloadLevelOperation::kLoadingModeLevel;
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel(levelPath, assetPath, resolvedIndex, mode, mustCompleteNextFrame);
    return vx::New<VexelEngine::AsyncOperation>(operation);
}

void RequestPlayerQuit()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kInputManager);
    // The context returns a plain Object pointer, so the class is tested before the static cast;
    // if the test fails, the quit request is dropped silently.
    if (IsDerivedFromClass<InputManager>(manager))
        static_cast<InputManager*>(manager)->SetShouldQuit(true);
}

bool IsPlayerWorldPlaying()
{
    return IsWorldPlaying();
}
