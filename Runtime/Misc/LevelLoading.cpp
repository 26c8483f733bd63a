// Scene replacement with the objects kept across levels, level file
// resolution and the loader's idle step.
#include "Runtime/Misc/LevelLoading.h"

#include <algorithm>
#include <limits>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectTableEpoch.h"
#include "Runtime/Core/Callbacks.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Threads/MonotonicTime.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The line the missing-level error has always named.
constexpr int kLevelNotInBuildMessageLine = 276;

// The entries follow the order of the struct's fields. The functions here that call through this
// table test an entry for null first.
LevelLoadingServices gServices = {nullptr, &UnloadGameSceneKeepingMarked, nullptr, nullptr};

// Changes the mark on this one object only: a game object would pass its
// flags on to its components, whose own marks must stay as they were.
void SetDontSaveMark(Object& object, bool set)
{
    const int flags = object.GetHideFlags();
    object.Object::SetHideFlags(set ? (flags | LevelLoading::kDontSaveHideFlag)
                                    : (flags & ~LevelLoading::kDontSaveHideFlag));
}

bool IsSceneGameObject(const Object& object)
{
    return !object.IsPersistent() && (object.GetHideFlags() & LevelLoading::kDontSaveHideFlag) == 0;
}

bool IsRootGameObject(Vexel::GameObject& gameObject)
{
    // A game object without a transform counts as a root: it has no parent whose destruction could
    // take it along.
    const Transform* transform = static_cast<Transform*>(gameObject.QueryComponentTransform());
    return transform == nullptr || transform->GetParent() == nullptr;
}
} // namespace

void LevelLoading::DontDestroyOnLoad(Object& object)
{
    // The list holds PPtrs rather than raw pointers, so an object destroyed later reads as null
    // and UnloadRunningScene can drop its entry. An object added twice is listed twice, which the
    // set of kept ids there absorbs.
    m_KeepList.push_back(PPtr<Object>(&object));
}

void LevelLoading::ResetLoadLevel(int)
{
    m_KeepList.clear();
    m_AssetBundleLevelName.clear();
}

void LevelLoading::LoadLevel(int levelIndex, const std::string& path, AwakeFromLoadQueue* awakeQueue)
{
    UnloadRunningScene();
    CompleteLoadLevel(levelIndex, path, awakeQueue);
}

void UnloadTimeEstimate::Note(double seconds, size_t objects)
{
    // The negated comparison also turns away NaN, for which seconds >= 0.0 is false; infinity
    // passes it and needs its own test. No objects would mean a division by zero in Estimate.
    if (objects == 0 || !(seconds >= 0.0) || seconds == std::numeric_limits<double>::infinity())
        return;
    // The records form a ring, m_Next being the slot to write. With four slots, the fifth unload
    // noted overwrites the first and m_Count stays at 4.
    m_Recent[m_Next] = Unload{seconds, objects};
    m_Next = (m_Next + 1) % kRecentUnloads;
    m_Count = std::min(m_Count + 1, kRecentUnloads);
}

double UnloadTimeEstimate::Estimate(size_t objects) const
{
    if (m_Count == 0 || objects == 0)
        return 0.0;
    const double now = static_cast<double>(objects);
    // Noted times are never negative, so a value below 0 after the loop can only mean that no
    // unload was comparable in size.
    double largest = -1.0;
    for (int i = 0; i < m_Count; ++i)
    {
        const Unload& unload = m_Recent[i];
        // For example, with 1000 objects now and recent unloads of 0.2 s for 1000 objects and 0.1
        // s for 100, only the first reaches the 500 objects required. Its rate of 0.0002 s per
        // object gives 0.0002 * 1.2 * 1000 = 0.24 s; the small unload's higher rate is ignored.
        if (static_cast<double>(unload.objects) >= kComparableShare * now)
            largest = std::max(largest, unload.seconds / static_cast<double>(unload.objects));
    }
    if (largest < 0.0)
    {
        // The newest record lies one slot before m_Next. Adding kRecentUnloads - 1 steps back
        // without going negative: an m_Next of 0 gives slot 3.
        const Unload& latest = m_Recent[(m_Next + kRecentUnloads - 1) % kRecentUnloads];
        largest = latest.seconds / static_cast<double>(latest.objects);
    }
    return largest * kMargin * now;
}

double LevelLoading::EstimateUnloadSeconds() const
{
    const InstanceIdToObjectPtrHashMap* table = Object::GetIDToPointerMap();
    // The size of the whole table is the same measure that UnloadRunningScene notes, so the stored
    // rates apply to it directly.
    return table == nullptr ? 0.0 : m_UnloadTimeEstimate.Estimate(table->size());
}

// Kept objects survive by a temporary mark: each object reached from the keep list gets
// kDontSaveHideFlag, the unload service passes over marked game objects, and the marks set here
// are then taken off again. A replacement service must honour the flag too, or the keep list has
// no effect.
void LevelLoading::UnloadRunningScene()
{
    LevelLoadingServices& services = gServices;
    if (services.HideOnScreenKeyboard != nullptr)
        services.HideOnScreenKeyboard();

    // Everything the kept objects reach survives with them; entries whose
    // object is gone are dropped by moving the last entry into their place.
    std::set<int> keptIDs;
    for (size_t i = 0; i < m_KeepList.size();)
    {
        Object* object = m_KeepList[i];
        if (object == nullptr)
        {
            // The index does not advance, so the entry moved in is examined next. When the dead
            // entry is itself the last, it is copied onto itself and then popped.
            m_KeepList[i] = m_KeepList[m_KeepList.size() - 1];
            m_KeepList.pop_back();
            continue;
        }
        CollectPPtrs(*object, &keptIDs);
        ++i;
    }

    std::vector<int> markedIDs;
    for (int instanceID : keptIDs)
    {
        Object* object = PPtr<Object>(instanceID);
        // An object that carries the flag already stays out of markedIDs; otherwise the last loop
        // would strip a mark that was not set here, and the next unload would destroy the object.
        if (object == nullptr || (object->GetHideFlags() & kDontSaveHideFlag) != 0)
            continue;
        markedIDs.push_back(instanceID);
        SetDontSaveMark(*object, true);
    }

    if (IAudio* audio = GetIAudio())
        audio->PauseVideoTextures();
    if (services.UnloadGameScene != nullptr)
    {
        // The count is taken before the unload because the unload itself empties much of the
        // table, and the time per object has to refer to what was there at the start.
        const InstanceIdToObjectPtrHashMap* table = Object::GetIDToPointerMap();
        const size_t objects = table == nullptr ? 0 : table->size();
        const double start = GetMonotonicTimeInSeconds();
        services.UnloadGameScene();
        m_UnloadTimeEstimate.Note(GetMonotonicTimeInSeconds() - start, objects);
    }

    // The objects are looked up again by id, since one of them may have been destroyed during the
    // unload and a pointer saved earlier would then dangle.
    for (int instanceID : markedIDs)
        if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
            SetDontSaveMark(*object, false);
}

void LevelLoading::CompleteLoadLevel(int levelIndex, const std::string& path, AwakeFromLoadQueue* awakeQueue)
{
    LevelLoadingServices& services = gServices;
    // GetLevelAndAssetPath reports a level from an asset bundle with index -1, so a negative index
    // marks the pending bundle level as the one now being completed, and its name is forgotten.
    if (levelIndex < 0)
        m_AssetBundleLevelName.clear();

    if (services.CompletePreloadManagerLoadLevel != nullptr)
        services.CompletePreloadManagerLoadLevel(path, awakeQueue);

    // The message goes out after the service has awakened the level, so the new objects receive it
    // as well as the kept ones. The callbacks come next, and the time manager is told last, once
    // the handlers have run.
    MessageData data;
    data.SetInt(levelIndex);
    Vexel::SendMessageToEveryone(kLevelWasLoaded, data);
    GlobalCallbacks::Get().afterLevelLoad.Invoke();
    if (TimeManager* time = static_cast<TimeManager*>(GetManagerPtrFromContext(ManagerContext::kTimeManager)))
        time->DidFinishLoadingLevel();
}

LevelLoading& GetLevelLoading()
{
    static LevelLoading levelLoading;
    return levelLoading;
}

void DontDestroyOnLoad(Object& object) { GetLevelLoading().DontDestroyOnLoad(object); }

void PlayerLoadLevelFromThread(int levelIndex, const std::string& path, AwakeFromLoadQueue* awakeQueue,
                               bool sceneUnloaded)
{
    if (sceneUnloaded)
        GetLevelLoading().CompleteLoadLevel(levelIndex, path, awakeQueue);
    else
        GetLevelLoading().LoadLevel(levelIndex, path, awakeQueue);
}

LevelLoadingServices& GetLevelLoadingServices() { return gServices; }

void UnloadGameSceneKeepingMarked()
{
    const uint64_t start = GetAbsoluteTimeTicks();
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(Vexel::GameObject::kClassID, &gameObjects, false);
    // The two lists run in parallel: the same index stands for the same object in both. Destroying
    // one object can take others with it, so the pointers hold only while the table is unchanged,
    // whereas an id can be looked up at any time.
    std::vector<int> ids;
    std::vector<Vexel::GameObject*> scene;
    for (Object* object : gameObjects)
        if (IsSceneGameObject(*object))
        {
            ids.push_back(object->GetInstanceID());
            scene.push_back(static_cast<Vexel::GameObject*>(object));
        }

    // Roots first, so each hierarchy goes with its root; then whatever is
    // left (game objects whose root was not listed).
    // While no object has left the table since the list was taken, every
    // pointer in it is still its id's object and the table need not be
    // asked. Telling a root takes a game object, its component list and
    // its transform, which lie scattered in memory for a large scene: the
    // game objects ahead are read in advance, and their component lists a
    // few steps later, so that the misses overlap.
    constexpr size_t kReadAhead = 16;
    const uint64_t epoch = GetObjectTableEpoch();
    for (size_t i = 0; i < ids.size(); ++i)
    {
        // Once an object has left the table the epochs differ, and the remaining steps look up
        // each id instead. The fast path thus serves the scan up to the first destruction, and
        // again in full when nothing is destroyed.
        const bool unchanged = GetObjectTableEpoch() == epoch;
        if (unchanged && i + kReadAhead < scene.size())
            __builtin_prefetch(scene[i + kReadAhead]);
        // At step i the object at i + 16 is requested and the component list of the one at i + 8
        // is read through its pointer. That object was itself requested eight steps earlier, once
        // the loop is under way. The read is a real dereference, so it must not happen after the
        // table has changed.
        if (unchanged && i + kReadAhead / 2 < scene.size())
            __builtin_prefetch(scene[i + kReadAhead / 2]->GetComponentContainerInternal().data());
        Object* object = unchanged ? scene[i] : Object::IDToPointerNoThreadCheck(ids[i]);
        if (object != nullptr && IsRootGameObject(static_cast<Vexel::GameObject&>(*object)))
            Vexel::DestroyObjectHighLevel(object, false);
    }
    // Objects that went with their root now come back null and are skipped, so nothing is
    // destroyed twice.
    for (int instanceID : ids)
        if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
            Vexel::DestroyObjectHighLevel(object, false);

    // The level managers go after the game objects, and again by id, so that one which has gone in
    // the meantime is skipped.
    std::vector<int> managers;
    CollectLevelGameManagers(managers);
    for (int instanceID : managers)
        if (Object* manager = Object::IDToPointerNoThreadCheck(instanceID))
            Vexel::DestroyObjectHighLevel(manager, false);

    GlobalCallbacks::Get().didUnloadScene.Invoke();
    // The division gives milliseconds for ticks of one nanosecond: 2500000 ticks print as 2.5. The
    // time includes the didUnloadScene callbacks.
    printf_console("UnloadTime: %f ms\n", static_cast<double>(GetAbsoluteTimeTicks() - start) / 1e6);
}

bool GetHasLateBoundLevelFromAssetBundle(const std::string& levelName)
{
    PersistentManager* manager = GetPersistentManagerPtr();
    // A level named Arena is looked up as BuildPlayer-Arena, the same string that
    // GetLevelAndAssetPath hands out as its path.
    return manager != nullptr && manager->HasMemoryOrCachedSerializedFile(Format("BuildPlayer-%s", levelName.c_str()));
}

bool GetLevelAndAssetPath(const std::string& levelName, int levelIndex, std::string* path, std::string* assetPath,
                          int* outLevelIndex)
{
    // The outputs are reset first, so a failed call leaves empty paths and index -1 rather than
    // the caller's old values.
    path->clear();
    assetPath->clear();
    *outLevelIndex = -1;

    const BuildSettings* buildSettings = GetBuildSettingsPtr();
    std::string candidate;
    if (levelIndex == -1)
    {
        // Bundles are asked before the build settings, so a bundle level hides a built-in one of
        // the same name. This applies to lookups by name only; an explicit index goes straight to
        // the build settings.
        if (GetHasLateBoundLevelFromAssetBundle(levelName))
        {
            *path = Format("BuildPlayer-%s", levelName.c_str());
            *assetPath = Format("BuildPlayer-%s.sharedAssets", levelName.c_str());
            GetLevelLoading().SetAssetBundleLevelName(levelName);
            return true;
        }
        levelIndex = buildSettings != nullptr ? buildSettings->GetLevelIndex(levelName) : -1;
    }
    if (buildSettings != nullptr)
        candidate = buildSettings->GetLevelPathName(levelIndex);

    // Without build settings the candidate stays empty and the call ends in the error below.
    // Otherwise the file must exist as well: index 3 then yields its level path together with
    // sharedassets3.assets.
    if (!candidate.empty() && IsFileCreated(candidate))
    {
        *path = candidate;
        *outLevelIndex = levelIndex;
        *assetPath = Format("sharedassets%d.assets", levelIndex);
        return true;
    }
    const std::string message = Format("Level '%s' (%d) couldn't be loaded because it has not been added to the "
                                       "build settings.\nTo add a level to the build settings use the menu "
                                       "File->Build Settings...",
                                       levelName.c_str(), levelIndex);
    DebugStringToFile(message.c_str(), 0, "", kLevelNotInBuildMessageLine, kLogModeError);
    return false;
}

void LevelLoadingLoop()
{
    // The interval is a single-precision 0.02 widened to double.
    Thread::Sleep(static_cast<double>(0.02f));
}
