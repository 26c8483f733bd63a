// The manager context's table and the loading and checking of managers.
#include "Runtime/BaseClasses/ManagerContext.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
ManagerContext gContext;
const bool kWorldPlaying = true;

const char* const kManagerClassNames[ManagerContext::kManagerCount] = {
    "PlayerSettings",  "InputManager",   "TagManager",      "AudioManager",       "ScriptMapper",
    "MonoManager",     "GraphicsSettings", "TimeManager",   "DelayedCallManager", "PhysicsManager",
    "BuildSettings",   "QualitySettings", "ResourceManager", "NetworkManager",    "MasterServerInterface",
    "NavMeshLayers",   "Physics2DSettings", "SceneSettings", "RenderSettings",    "HaloManager",
    "LightmapSettings", "NavMeshSettings"};

// A manager made from code when the file has none of the class.
Object* CreateManagerFromCode(int classID)
{
    Object* manager = Object::Produce(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (manager == nullptr)
        return nullptr;
    manager->Reset();
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    manager->SetName(Object::ClassIDToString(classID).c_str());
    return manager;
}
}  // namespace

void ManagerContext::InitializeClasses()
{
    for (int i = 0; i < kManagerCount; ++i)
        m_ManagerClassIDs[i] = -1;
    for (int i = 0; i < kManagerCount; ++i)
        m_ManagerClassIDs[i] = Object::StringToClassID(kManagerClassNames[i]);
}

void ManagerContextInitializeClasses() { gContext.InitializeClasses(); }
ManagerContext& GetManagerContext() { return gContext; }
Object& GetManagerFromContext(int slot) { return *gContext.m_Managers[slot]; }
Object* GetManagerPtrFromContext(int slot) { return gContext.m_Managers[slot]; }
Object* GetGameManagerIfExists(int slot) { return gContext.m_Managers[slot]; }
void SetManagerPtrInContext(int slot, Object* manager) { gContext.m_Managers[slot] = manager; }
bool IsManagerContextAvailable(int slot) { return gContext.m_Managers[slot] != nullptr; }
bool IsWorldPlaying() { return kWorldPlaying; }

void ExtractGlobalManagers(const std::string& path, ManagerList& managers)
{
    PersistentManagerHook* loader = GetPersistentManagerHook();
    std::vector<SerializedFileObject> objects;
    if (loader == nullptr || !loader->GetFileObjects(path, objects))
        return;
    for (const SerializedFileObject& object : objects)
        if (Object::IsDerivedFromClassID(object.classID, GlobalGameManager::kClassID))
            managers.push_back(std::make_pair(
                object.classID, loader->GetInstanceIDFromPathAndFileID(path, object.localIdentifierInFile)));
    std::stable_sort(managers.begin(), managers.end(),
                     [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
}

Object* LoadManager(const ManagerList& managers, int classID)
{
    ManagerList::const_iterator it =
        std::lower_bound(managers.begin(), managers.end(), classID,
                         [](const std::pair<int, int>& entry, int id) { return entry.first < id; });
    if (it == managers.end() || it->first != classID)
        return nullptr;
    return PersistentIDToObject(it->second);
}

std::string PlayerLoadSettingsAndInput(const std::string& path)
{
    ManagerList managers;
    ExtractGlobalManagers(path, managers);
    const int kSlots[] = {ManagerContext::kPlayerSettings, ManagerContext::kInputManager,
                          ManagerContext::kBuildSettings, ManagerContext::kGraphicsSettings,
                          ManagerContext::kQualitySettings};
    for (int i = 0; i < 5; ++i)
    {
        const int slot = kSlots[i];
        const int classID = gContext.m_ManagerClassIDs[slot];
        Object* manager = LoadManager(managers, classID);
        gContext.m_Managers[slot] = manager;
        if (manager == nullptr || !manager->IsDerivedFrom(classID))
            return Format("Could..... not preload global game manager #%i   i=%i", slot, i);
    }
    return std::string();
}

std::string PlayerLoadGlobalManagers(const std::string& path)
{
    ManagerList managers;
    ExtractGlobalManagers(path, managers);
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
    {
        const int classID = gContext.m_ManagerClassIDs[slot];
        Object* manager = nullptr;
        if (classID != -1)
        {
            manager = LoadManager(managers, classID);
            if (manager == nullptr)
            {
                manager = CreateManagerFromCode(classID);
                printf_console("Loading manager failed, creating from code %d\n", classID);
            }
        }
        gContext.m_Managers[slot] = manager;
    }

    const std::string error = ResetManagerContextFromLoaded();
    if (!error.empty())
        return Format("PlayerLoadGlobalManagers: %s\n", error.c_str());
    if (PersistentManagerHook* loader = GetPersistentManagerHook())
        loader->DoneLoadingManagers();
    else
        Object::DoneLoadingManagers();
    return std::string();
}

std::string ResetManagerContextFromLoaded()
{
    std::string error;
    std::vector<Object*> loaded;
    Object::FindObjectsOfType(GameManager::kClassID, &loaded, false);
    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        gContext.m_Managers[slot] = nullptr;
        const int classID = gContext.m_ManagerClassIDs[slot];
        if (classID == -1)
            continue;
        Object* found = nullptr;
        int matches = 0;
        for (Object* manager : loaded)
            if (manager->IsDerivedFrom(classID))
            {
                found = manager;
                ++matches;
            }
        if (matches == 1)
            gContext.m_Managers[slot] = found;
        else if (slot < ManagerContext::kGlobalManagerCount)
            error += (matches == 0 ? " Missing " : " Too many instances of ") + Object::ClassIDToString(classID);
    }
    return error;
}

namespace
{
typedef std::map<int, std::set<Object*>> ManagersByClass;

// The ids of the managers known without a walk over the object table: the
// ones in the context's slots and the ones in the queue's managers part
// (an id may come twice).
std::vector<int> KnownManagerIDs(const AwakeFromLoadQueue* awakeQueue)
{
    std::vector<int> ids;
    for (Object* manager : gContext.m_Managers)
        if (manager != nullptr)
            ids.push_back(manager->GetInstanceID());
    if (awakeQueue != nullptr)
        for (const AwakeFromLoadQueue::Item& item : awakeQueue->GetItemArray(AwakeFromLoadQueue::kManagersQueue))
            ids.push_back(item.instanceID);
    return ids;
}

// The table's game managers of every slot's class, taken from the known
// ids when the table's count of each slot class shows that they are all
// of them (an awake may have made or destroyed one, and a manager may have
// been made outside both); otherwise found by a walk over the table. A
// level of many objects holds few managers: the walk, a cache miss per
// object, is the cost this saves.
ManagersByClass FindLoadedManagers(const std::vector<int>& knownIDs)
{
    ManagersByClass byClass;
    for (int instanceID : knownIDs)
    {
        Object* manager = Object::IDToPointerNoThreadCheck(instanceID);
        if (manager != nullptr && manager->IsDerivedFrom(GameManager::kClassID))
            byClass[manager->GetClassID()].insert(manager);
    }
    bool complete = true;
    for (int classID : gContext.m_ManagerClassIDs)
    {
        if (classID == -1)
            continue;
        const ManagersByClass::const_iterator known = byClass.find(classID);
        const int count = Object::CountObjectsOfExactClass(classID);
        if (count != (known == byClass.end() ? 0 : static_cast<int>(known->second.size())))
        {
            complete = false;
            break;
        }
    }
    if (complete)
        return byClass;

    byClass.clear();
    std::vector<Object*> loaded;
    Object::FindObjectsOfType(GameManager::kClassID, &loaded, false);
    for (Object* manager : loaded)
        byClass[manager->GetClassID()].insert(manager);
    return byClass;
}
}  // namespace

void LoadManagers(AwakeFromLoadQueue* awakeQueue)
{
    // Taken before the awakes, which empty the queue's managers part.
    const std::vector<int> knownIDs = KnownManagerIDs(awakeQueue);
    if (PersistentManagerHook* loader = GetPersistentManagerHook())
        loader->AwakeGameManagerGroup(awakeQueue);

    ManagersByClass byClass = FindLoadedManagers(knownIDs);

    for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
    {
        gContext.m_Managers[slot] = nullptr;
        const int classID = gContext.m_ManagerClassIDs[slot];
        if (classID == -1)
            continue;
        const std::set<Object*>& group = byClass[classID];
        if (group.size() > 1)
            ErrorString("Multiple managers are loaded of type: " + Object::ClassIDToString(classID));
        gContext.m_Managers[slot] = group.empty() ? CreateManagerFromCode(classID) : *group.begin();
    }
}

void CollectLevelGameManagers(std::vector<int>& instanceIDs)
{
    for (Object* manager : gContext.m_Managers)
        if (manager != nullptr && manager->IsDerivedFrom(LevelGameManager::kClassID))
            instanceIDs.push_back(manager->GetInstanceID());
}

void DestroyLevelManagers()
{
    std::vector<int> instanceIDs;
    CollectLevelGameManagers(instanceIDs);
    for (int instanceID : instanceIDs)
        Vexel::DestroyObjectHighLevel(Object::IDToPointerNoThreadCheck(instanceID), false);
}
