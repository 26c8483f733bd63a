// Level resolution and loading requests, run-in-background and quit.
#include "ScriptAPI/VexelEngine/ApplicationServices.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const LevelLoaderSeam* gLevelLoader = nullptr;
}

void SetLevelLoaderSeam(const LevelLoaderSeam* seam)
{
    gLevelLoader = seam;
}

bool GetLevelAndAssetPath(const std::string& levelName, int levelIndex, std::string& levelPath,
                          std::string& assetPath, int& resolvedIndex)
{
    resolvedIndex = levelIndex;
    levelPath.clear();
    assetPath.clear();
    if (const BuildSettings* settings = GetBuildSettingsPtr())
    {
        if (resolvedIndex == -1)
            resolvedIndex = settings->GetLevelIndex(levelName);
        levelPath = settings->GetLevelPathName(resolvedIndex);
    }
    const bool exists = !levelPath.empty() && (gLevelLoader == nullptr || gLevelLoader->levelFileExists == nullptr ||
                                               gLevelLoader->levelFileExists(levelPath));
    if (!exists)
    {
        levelPath.clear();
        ErrorString(Format("Level '%s' (%d) couldn't be loaded because it has not been added to the build "
                           "settings.\nTo add a level to the build settings use the menu File->Build Settings...",
                           levelName.c_str(), levelIndex));
        return false;
    }
    assetPath = Format("sharedassets%d.assets", resolvedIndex);
    return true;
}

vx::Ref<vx::ScriptObject> QueueLevelLoad(const std::string& levelName, int levelIndex, bool additive,
                                         bool mustCompleteNextFrame)
{
    LevelLoadRequest request;
    if (!GetLevelAndAssetPath(levelName, levelIndex, request.levelPath, request.assetPath, request.levelIndex))
        return vx::Ref<vx::ScriptObject>();
    request.loadingMode = additive ? 1 : 0;
    request.mustCompleteNextFrame = mustCompleteNextFrame;
    if (gLevelLoader == nullptr || gLevelLoader->loadLevel == nullptr)
        return vx::Ref<vx::ScriptObject>();
    return gLevelLoader->loadLevel(request);
}

void RequestPlayerQuit()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kInputManager);
    if (IsDerivedFromClass<InputManager>(manager))
        static_cast<InputManager*>(manager)->SetShouldQuit(true);
}

bool IsPlayerWorldPlaying()
{
    return IsWorldPlaying();
}
