// Engine set-up, level completion and clean-up (see EngineSetup.h).
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/EngineSetup.h"

#include <vector>

#include "Runtime/BaseClasses/Cursor.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Callbacks.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Interfaces/IEngineAreas.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Version.h"

namespace
{
bool gEngineGraphicsInitialized = false;
// Whether the job scheduler is the engine's own (made by its graphics
// start), which its clean-up destroys.
bool gEngineMadeJobScheduler = false;

constexpr int kScriptBehaviourClassID = 114;
constexpr int kScriptClassID = 115;
constexpr int kAssetBundleClassID = 142;
// The delayed calls that run only after a level load.
constexpr int kAfterLoadingCompletedDelayedCalls = 16;

void UpdatePreloadingEachFrame() { GetPreloadManager().UpdatePreloading(); }

void CompleteLevelLoadingReplacement(const std::string& path, AwakeFromLoadQueue* queue)
{
    CompletePreloadManagerLoadLevel(path, *queue);
}

void ResetInput()
{
    if (InputManager* input = static_cast<InputManager*>(GetManagerPtrFromContext(ManagerContext::kInputManager)))
        input->ResetInputAxes();
}

bool IsDontSave(const Object& object) { return (object.GetHideFlags() & LevelLoading::kDontSaveHideFlag) != 0; }

// One sweep over every object alive when it starts: the ids are listed
// afresh and each is looked up again, since earlier deletions may have
// taken it.
template <class Predicate, class Action>
void Sweep(Predicate shouldGo, Action destroy)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(0, &ids, false);
    for (int instanceID : ids)
        if (Object* object = Object::IDToPointerNoThreadCheck(instanceID))
            if (shouldGo(*object))
                destroy(object);
}

void DestroyHighLevel(Object* object) { Vexel::DestroyObjectHighLevel(object, false); }

// Destroys the game objects shouldGo names, the roots of hierarchies first:
// a hierarchy then goes with its root in one batch, where a child destroyed
// on its own first leaves its parent's list with a search and a shift (for
// a parent of many children, a cost that grows with their square). Then
// what is left: game objects under a parent that stays.
template <class Predicate>
void SweepGameObjects(Predicate shouldGo)
{
    const auto isGameObject = [](Object& object) {
        return object.IsDerivedFrom(Vexel::GameObject::kClassID);
    };
    const auto isRoot = [](Object& object) {
        const Vexel::Component* transform = static_cast<Vexel::GameObject&>(object).QueryComponentTransform();
        return transform == nullptr || static_cast<const Transform*>(transform)->GetParent() == nullptr;
    };
    Sweep([&](Object& o) { return isGameObject(o) && shouldGo(o) && isRoot(o); }, DestroyHighLevel);
    Sweep([&](Object& o) { return isGameObject(o) && shouldGo(o); }, DestroyHighLevel);
}
void FreeObject(Object* object) { delete_object_internal(object); }

void CommonTailAfterLoad()
{
    if (Object* physics = GetManagerPtrFromContext(ManagerContext::kPhysicsManager))
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    if (IsManagerContextAvailable(ManagerContext::kDelayedCallManager))
        GetDelayedCallManager().Update(kAfterLoadingCompletedDelayedCalls);
    if (QualitySettings* quality = GetQualitySettingsPtr())
        quality->ApplySettings(-1, false);
}
}  // namespace

bool InitializeEngineNoGraphics()
{
    Thread::mainThreadId = pthread_self();
    IEngineAreas* areas = GetIEngineAreas();
    if (areas == nullptr)
    {
        ErrorString("The engine cannot start: no engine areas are installed (InstallEngineAreas)");
        return false;
    }
    areas->RegisterClasses();
    Object::InitializeAllClasses();
    Vexel::GameObject::InitializeMessageIdentifiers();
    ManagerContextInitializeClasses();
    Object::CallInitializeClass();

    if (PersistentManager* manager = GetPersistentManagerPtr())
        SetPersistentManagerHook(manager);
    if (!areas->Start())
        return false;
    GetPlayerLoopServices().UpdatePreloading = &UpdatePreloadingEachFrame;
    GetLevelLoadingServices().CompletePreloadManagerLoadLevel = &CompleteLevelLoadingReplacement;
    return true;
}

bool InitializeEngineGraphics(bool)
{
    if (gEngineGraphicsInitialized)
        return true;
    printf_console("Initialize engine version: %s\n", kVexelVersion);
    // One a host made before the engine (a tool, a test) is kept.
    if (GetJobScheduler() == nullptr)
    {
        CreateJobScheduler();
        gEngineMadeJobScheduler = true;
    }
    Object::CallPostInitializeClass();
    Vexel::GameObject::InitializeMessageHandlers();
    // The built-in shaders, font and GUI skin are found by name from now on.
    InitializeAllResources();
    if (IEngineAreas* areas = GetIEngineAreas())
        areas->StartGraphics();
    gEngineGraphicsInitialized = true;
    GlobalCallbacks::Get().afterEngineGraphicsInit.Invoke();
    return true;
}

bool IsEngineGraphicsInitialized() { return gEngineGraphicsInitialized; }

void CleanupEngine()
{
    IEngineAreas* areas = GetIEngineAreas();
    if (areas != nullptr)
    {
        areas->FinishRendering();
        areas->ReleaseObjectCaches();
    }
    CleanupAllObjects(false);
    if (areas != nullptr)
        areas->Cleanup();
    MessageIdentifier::Cleanup();
    Object::CleanupAllClasses();
    if (gEngineMadeJobScheduler)
        DestroyJobScheduler();
    gEngineMadeJobScheduler = false;
    Cursors::CleanupCursors();
    SetPreloadManagerHook(nullptr);
    // The scripts' log hooks end with the scripts; a restarted engine
    // installs them again.
    ReleaseLogHandlers();
    gEngineGraphicsInitialized = false;
}

void CleanupAllObjects(bool keepDontSaveObjects)
{
    SweepGameObjects([](Object& o) { return !o.IsPersistent() && !IsDontSave(o); });
    SweepGameObjects([](Object& o) { return !o.IsPersistent(); });

    // The loader reads under its own mutex and takes the creation lock
    // inside it; the managers below are detached from their files while
    // creation is locked, so both locks are taken here in that same order.
    // Taking them the other way round could deadlock with a load that is
    // still running on the loading thread.
    PersistentManager* loader = GetPersistentManagerPtr();
    if (loader != nullptr)
        loader->Lock();
    LockObjectCreation();
    // The cached text meshes are objects the sweeps below free: the cache
    // lets go of them first.
    if (IEngineAreas* areas = GetIEngineAreas())
    {
        areas->ReleaseObjectCaches();
        areas->ReleaseTemporaryRenderTextures();
    }
    auto isManager = [](Object& object) { return object.IsDerivedFrom(GameManager::kClassID); };
    Sweep([&](Object& o) { return !IsDontSave(o) && !isManager(o); }, FreeObject);
    Sweep(
        [&](Object& o) {
            if (isManager(o))
                return false;
            if (!keepDontSaveObjects || !IsDontSave(o))
                return true;
            const int classID = o.GetClassID();
            return classID == kScriptBehaviourClassID || classID == kScriptClassID || classID == kAssetBundleClassID;
        },
        FreeObject);

    // Slot 0 is emptied too: the player settings are freed by the last
    // sweep, and nothing may reach them through the context afterwards.
    for (int slot = ManagerContext::kManagerCount - 1; slot >= 0; --slot)
    {
        Object* manager = GetManagerPtrFromContext(slot);
        if (manager == nullptr)
            continue;
        if (slot == 0)
        {
            SetManagerPtrInContext(slot, nullptr);
            continue;
        }
        if (PersistentManagerHook* loader = GetPersistentManagerHook())
            loader->MakeObjectUnpersistent(manager->GetInstanceID(), kDontDestroyFromFile);
        delete_object_internal(manager);
        SetManagerPtrInContext(slot, nullptr);
    }
    Sweep([&](Object& o) { return !keepDontSaveObjects || !IsDontSave(o); }, FreeObject);
    if (IEngineAreas* areas = GetIEngineAreas())
        areas->ClearMaterialProperties();
    UnlockObjectCreation();
    if (loader != nullptr)
        loader->Unlock();
    FinishAllCaptureScreenshot();
}

void CleanupAfterLoad()
{
    GarbageCollectSharedAssets(true);
    const PlayerLoopServices& services = GetPlayerLoopServices();
    IEngineAreas* areas = GetIEngineAreas();
    if (areas != nullptr)
        areas->ReleaseObjectCaches();
    // The old scene's idle temporary render textures go now, not frames
    // later.
    if (services.GarbageCollectRenderBuffers != nullptr)
        services.GarbageCollectRenderBuffers(0);
    if (areas != nullptr)
        areas->InvalidateDeviceState();
    // One particle frame, so that the loaded particle systems and emitters
    // hold their first particles before anything draws them, then the
    // renderers take their new places.
    for (void (*step)() : {services.BeginUpdateAllParticleSystems, services.EndUpdateAllParticleSystems,
                           services.UpdateAllLegacyParticleSystems, services.UpdateAllRenderers})
        if (step != nullptr)
            step();
    CommonTailAfterLoad();
}

void CompleteAwakeSequence(const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    PersistentManager& manager = GetPersistentManager();
    if (!manager.HasMemoryOrCachedSerializedFile(levelPath))
        manager.UnloadStream(levelPath);
    manager.IntegrateAllThreadedObjectsStep2(queue);
}

void CompletePreloadManagerLoadLevel(const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    ResetInput();
    queue.RegisterObjectInstanceIDs();
    LoadManagers(&queue);
    CompleteAwakeSequence(levelPath, queue);
    CleanupAfterLoad();
}

void PostLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    queue.RegisterObjectInstanceIDs();
    CompleteAwakeSequence(levelPath, queue);
    if (void (*merge)(AwakeFromLoadQueue&) = GetLevelLoadingServices().MergeLightmapData)
        merge(queue);
}

void PostEditorLoadLevelAdditive(const std::string& levelPath, AwakeFromLoadQueue& queue)
{
    PostLoadLevelAdditive(levelPath, queue);
}

void CompletePreloadMainData(AwakeFromLoadQueue& queue)
{
    ResetInput();
    DestroyLevelManagers();
    queue.RegisterObjectInstanceIDs();
    LoadManagers(&queue);
    CompleteAwakeSequence("mainData", queue);
    CommonTailAfterLoad();
}

void CollectSceneGameObjects(dynamic_array<int>& ids)
{
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(Vexel::GameObject::kClassID, &gameObjects, false);
    for (Object* object : gameObjects)
        if (!object->IsPersistent() && !IsDontSave(*object))
            ids.push_back(object->GetInstanceID());
}
