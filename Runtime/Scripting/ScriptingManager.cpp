// The script manager: context slot, assemblies, class lookup, the
// class-id tables and the method-cache registry.
#include "Runtime/Scripting/ScriptingManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingManagerBackend.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

// ---- ScriptingManager -------------------------------------------------------

ScriptingManager::ScriptingManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    // The slot is filled from the base constructor, before the derived part of the manager has
    // been constructed.
    SetManagerPtrInContext(ManagerContext::kMonoManager, this);
}

ScriptingManager::~ScriptingManager()
{
    // Leave the slot first, so that the registry's releases below do not
    // call back; caches that scripts still hold live on without a registry.
    if (GetManagerPtrFromContext(ManagerContext::kMonoManager) == this)
        SetManagerPtrInContext(ManagerContext::kMonoManager, nullptr);
    // The map is emptied under the lock and its caches are released after the lock ends, so no
    // Release runs with the mutex held or while m_ScriptCaches itself is being walked.
    std::map<uint32_t, MonoScriptCache*> caches;
    {
        Mutex::AutoLock lock(m_ScriptCachesMutex);
        caches.swap(m_ScriptCaches);
    }
    for (const std::pair<const uint32_t, MonoScriptCache*>& entry : caches)
        if (entry.second != nullptr)
            entry.second->Release();
}

// Builds both directions of the class table. The first pass finds the classes with a script class
// of their own, the second lets the others inherit, and the reverse table gets the own classes
// alone, so an inherited class does not map back to several ids. It depends on GetScriptingClass,
// so the assemblies must be open.
void ScriptingManager::RebuildClassIDToScriptingClass()
{
    std::vector<int> classIDs;
    Object::FindAllDerivedClasses(Object::kClassID, classIDs, false);
    // Ids index the table directly, so it reaches up to the highest one: ids 0, 4 and 9 give 10
    // slots, with the unregistered ones left null. With no classes there is still a slot for id 0.
    const int tableSize = classIDs.empty() ? 1 : *std::max_element(classIDs.begin(), classIDs.end()) + 1;
    m_ClassIDToScriptingClass.assign(static_cast<size_t>(tableSize), nullptr);
    m_ScriptingClassToClassID.clear();

    // Without this root no class passes the test below, and both tables end up without any script
    // class.
    ScriptingClassPtr root = GetScriptingClass("VexelEngine.dll", "VexelEngine", "Object");
    // Each engine class's own script class: same name, in the engine
    // namespace or its audio namespace, derived from the script root.
    std::vector<ScriptingClassPtr> own(static_cast<size_t>(tableSize), nullptr);
    for (int classID : classIDs)
    {
        const char* name = Object::ClassIDToString(classID).c_str();
        ScriptingClassPtr klass = GetScriptingClass("VexelEngine.dll", "VexelEngine", name);
        if (klass == nullptr)
            klass = GetScriptingClass("VexelEngine.dll", "VexelEngine.Audio", name);
        // The subclass test drops a class that merely shares the name, such as one the core
        // library search might return first.
        if (klass != nullptr && root != nullptr && klass->IsSubclassOf(*root))
        {
            own[static_cast<size_t>(classID)] = klass;
            m_ScriptingClassToClassID.emplace_back(klass, classID);
        }
    }
    // Classes without one of their own take their nearest base's.
    for (int classID : classIDs)
    {
        // Climbs until a class is found or id 0 is reached. If 20 and its base 8 have none but
        // their base 2 does, slot 20 takes the class of 2. Results go to the member table and not
        // to own, and base ids must lie within the table because own is indexed unchecked.
        int id = classID;
        while (own[static_cast<size_t>(id)] == nullptr && id != 0)
            id = Object::GetSuperClassID(id);
        m_ClassIDToScriptingClass[static_cast<size_t>(classID)] = own[static_cast<size_t>(id)];
    }
    // Sorted by class; the lowest class id of a class stays.
    std::stable_sort(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                     [](const std::pair<ScriptingClassPtr, int>& a, const std::pair<ScriptingClassPtr, int>& b) {
                         // std::less orders unrelated pointers consistently, which the plain
                         // operator does not promise. ClassIDForScriptingClass must search with
                         // the same order.
                         return std::less<ScriptingClassPtr>()(a.first, b.first);
                     });
    // std::unique removes neighbours alone, hence the sort before it. Pairs (A,3), (B,5), (A,9)
    // sort to (A,3), (A,9), (B,5) if A orders before B, and (A,3), (B,5) remain.
    m_ScriptingClassToClassID.erase(
        std::unique(m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(),
                    [](const std::pair<ScriptingClassPtr, int>& a, const std::pair<ScriptingClassPtr, int>& b) {
                        return a.first == b.first;
                    }),
        m_ScriptingClassToClassID.end());
}

int ScriptingManager::ClassIDForScriptingClass(ScriptingClassPtr klass) const
{
    // The search gives the first entry not ordered before klass, which may be the end or another
    // class, so equality is tested afterwards. A script class derived from an engine class is not
    // in the table itself and gives -1, as does null.
    auto found = std::lower_bound(
        m_ScriptingClassToClassID.begin(), m_ScriptingClassToClassID.end(), klass,
        [](const std::pair<ScriptingClassPtr, int>& entry, ScriptingClassPtr key) {
            return std::less<ScriptingClassPtr>()(entry.first, key);
        });
    return found != m_ScriptingClassToClassID.end() && found->first == klass ? found->second : -1;
}

vx::Ref<vx::ScriptObject> ScriptingManager::CreateInstance(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingManagerBackend::NewObject(klass) : vx::Ref<vx::ScriptObject>();
}

MonoScriptCache* ScriptingManager::GetMonoScriptCache(uint32_t key)
{
    Mutex::AutoLock lock(m_ScriptCachesMutex);
    // The lock covers the lookup; no reference is added for the caller.
    auto found = m_ScriptCaches.find(key);
    return found != m_ScriptCaches.end() ? found->second : nullptr;
}

MonoScriptCache* ScriptingManager::RegisterScriptCache(MonoScriptCache* cache)
{
    Mutex::AutoLock lock(m_ScriptCachesMutex);
    // Indexing creates a null entry for a new key, and null counts as vacant. The first cache
    // wins: a second one with the same key is not stored, and the caller gets the first back. No
    // reference is added here although the registry later releases one, so a stored cache must
    // bring that reference with it.
    MonoScriptCache*& entry = m_ScriptCaches[cache->key];
    if (entry == nullptr)
        entry = cache;
    return entry;
}

void ScriptingManager::NotifyScriptCacheRelease(uint32_t key)
{
    MonoScriptCache* dropped = nullptr;
    {
        Mutex::AutoLock lock(m_ScriptCachesMutex);
        auto found = m_ScriptCaches.find(key);
        // A count of 1 is the registry's own reference; at 2 or more someone still holds the cache
        // and it stays registered.
        if (found == m_ScriptCaches.end() || found->second == nullptr || found->second->RefCount() > 1)
            return;
        dropped = found->second;
        // Erased before the release, under the same lock as the count test, so a lookup cannot
        // return the cache once it is being dropped.
        m_ScriptCaches.erase(found);
    }
    // Released outside the lock, so that nothing the release runs meets the held mutex.
    dropped->Release();
}

// ---- MonoManager ------------------------------------------------------------

MonoManager::MonoManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}

MonoManager::~MonoManager()
{
    // A manager that was destroyed before it woke installed nothing and must leave the log
    // preprocessor alone.
    if (m_InstalledStackTraceSupport)
        ScriptingManagerBackend::RemoveStackTraceSupport();
}

void MonoManager::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The order matters: class lookup walks the images opened here, so the class-id tables come
    // later, and the stack-trace support takes its methods from the common classes filled in
    // between.
    LoadAssemblies();
    FillCommonScriptingClasses(m_CommonScriptingClasses);
    RebuildClassIDToScriptingClass();
    const CommonScriptingClasses& common = m_CommonScriptingClasses;
    ScriptingManagerBackend::InstallStackTraceSupport(common.stackTraceUtility_SetProjectFolder,
                                                      common.stackTraceUtility_PostprocessStacktrace,
                                                      common.stackTraceUtility_ExtractStringFromExceptionInternal);
    m_InstalledStackTraceSupport = true;
}

void MonoManager::LoadAssemblies()
{
    // An assembly is the group of script classes registered under its name;
    // one with no classes does not open.
    (void)ScriptingManagerBackend::RootDomain();
    // Every entry is set again, so that loading a changed list keeps no
    // image of a name that is now empty.
    m_AssemblyImages.resize(m_AssemblyNames.size(), nullptr);
    // Image i belongs to name i, and a missing assembly keeps a null slot, so the indexes of the
    // others do not shift.
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
        m_AssemblyImages[i] = m_AssemblyNames[i].empty() ? nullptr : vx::ClassRegistry::FindImage(m_AssemblyNames[i]);
}

ScriptingClassPtr MonoManager::GetScriptingClass(const char*, const char* nameSpace, const char* name)
{
    // The first hit wins, so a core library class hides one of the same namespace and name in an
    // assembly, and a lower assembly index hides a higher one.
    if (ScriptingImagePtr core = vx::ClassRegistry::GetCoreLibrary())
        if (ScriptingClassPtr klass = vx::ClassRegistry::FindClass(*core, nameSpace, name))
            return klass;
    for (ScriptingImagePtr image : m_AssemblyImages)
        if (image != nullptr)
            if (ScriptingClassPtr klass = vx::ClassRegistry::FindClass(*image, nameSpace, name))
                return klass;
    return nullptr;
}

int MonoManager::GetAssemblyIndexFromImage(ScriptingImagePtr image) const
{
    // A null image would match the first slot whose assembly did not open, so a result is
    // meaningful for a real image.
    auto found = std::find(m_AssemblyImages.begin(), m_AssemblyImages.end(), image);
    return found != m_AssemblyImages.end() ? static_cast<int>(found - m_AssemblyImages.begin()) : -1;
}

ScriptingClassPtr MonoManager::GetBuiltinMonoClass(const char* name, bool optional)
{
    ScriptingClassPtr klass = nullptr;
    // Neither the core library nor the later assemblies are searched, unlike in GetScriptingClass.
    if (!m_AssemblyImages.empty() && m_AssemblyImages[0] != nullptr)
        klass = vx::ClassRegistry::FindClass(*m_AssemblyImages[0], "VexelEngine", name);
    // The error is just logged; the caller still receives null and has to cope with it.
    if (klass == nullptr && !optional)
        ErrorString(Format("Mono Class %s couldn't be found! This might lead to random crashes later on!", name));
    return klass;
}

// ---- Access -------------------------------------------------------------------

ScriptingManager& GetScriptingManager()
{
    return static_cast<ScriptingManager&>(GetManagerFromContext(ManagerContext::kMonoManager));
}

// The casts are unchecked, so the slot must hold a MonoManager; GetMonoManagerPtr is the form that
// tests.
MonoManager& GetMonoManager() { return static_cast<MonoManager&>(GetScriptingManager()); }

MonoManager* GetMonoManagerPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kMonoManager);
    // An object of another type in the slot is treated as no manager.
    return IsDerivedFromClass<MonoManager>(manager) ? static_cast<MonoManager*>(manager) : nullptr;
}

ScriptingClassPtr GetBuiltinScriptingClass(const char* name, bool optional)
{
    MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetBuiltinMonoClass(name, optional) : nullptr;
}

vx::Ref<vx::ScriptObject> Scripting::InstantiateScriptingWrapperForClassID(int classID)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return vx::Ref<vx::ScriptObject>();
    // Starts at the class itself and climbs to its bases, which also serves an id beyond the
    // table, such as a class registered after it was built. A negative id skips the loop and gives
    // null.
    for (int id = classID; id >= 0; id = Object::GetSuperClassID(id))
    {
        if (manager->HasClassIDEntry(id))
            if (ScriptingClassPtr klass = manager->ClassIDToScriptingClass(id))
                return manager->CreateInstance(klass);
        // Id 0 is the root, so the climb stops before asking for its base.
        if (id == 0)
            break;
    }
    return vx::Ref<vx::ScriptObject>();
}
