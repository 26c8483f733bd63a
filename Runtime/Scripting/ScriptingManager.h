// The script manager: the one global manager of the script side (slot 5
// of the manager context). ScriptingManager holds what does not depend on
// the assemblies: the project's script assets, the common script classes,
// the class-id <-> script-class tables and the registry of per-class
// method caches. MonoManager (class 116) adds the assembly list and wakes
// everything at start-up.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingHandles.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Threads/Mutex.h"

class MonoScriptCache;

// Script assets ordered by instance id.
struct PPtrInstanceIDLess
{
    template <class T>
    bool operator()(const PPtr<T>& a, const PPtr<T>& b) const
    {
        return a.GetInstanceID() < b.GetInstanceID();
    }
};
typedef std::set<PPtr<MonoScript>, PPtrInstanceIDLess> MonoScriptSet;

class ScriptingManager : public GlobalGameManager
{
public:
    // Puts the manager into its context slot.
    ScriptingManager(MemLabelId label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    virtual void RebuildClassIDToScriptingClass();
    virtual bool IsTrustedToken(const std::string&) { return false; }

    // The entry of a registered class id (not checked).
    ScriptingClassPtr ClassIDToScriptingClass(int classID) const { return m_ClassIDToScriptingClass[classID]; }
    // Whether the table has an entry for the id (the table is sized to the
    // classes registered when it was built).
    bool HasClassIDEntry(int classID) const
    {
        return classID >= 0 && static_cast<size_t>(classID) < m_ClassIDToScriptingClass.size();
    }
    // The engine class id whose own script class this is; -1 when none.
    int ClassIDForScriptingClass(ScriptingClassPtr klass) const;
    // A new instance without its script constructor run; null for null.
    vx::Ref<vx::ScriptObject> CreateInstance(ScriptingClassPtr klass);

    // The method-cache registry (safe to use from the loading thread).
    MonoScriptCache* GetMonoScriptCache(uint32_t key);
    // Keeps the cache unless its key already has one; returns the cache
    // registered for the key.
    MonoScriptCache* RegisterScriptCache(MonoScriptCache* cache);
    // Called by a cache that lost a holder: when only the registry's own
    // reference is left, the registry drops and releases it.
    void NotifyScriptCacheRelease(uint32_t key);

    CommonScriptingClasses& GetCommonClasses() { return m_CommonScriptingClasses; }
    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonScriptingClasses; }

    // The class lookup the manager's tables use; MonoManager searches its
    // assemblies.
    virtual ScriptingClassPtr GetScriptingClass(const char* assemblyName, const char* nameSpace,
                                                const char* name) = 0;

    MonoScriptSet m_Scripts;

protected:
    CommonScriptingClasses m_CommonScriptingClasses;
    std::vector<ScriptingClassPtr> m_ClassIDToScriptingClass;
    std::vector<std::pair<ScriptingClassPtr, int>> m_ScriptingClassToClassID;  // sorted by class, unique

private:
    Mutex m_ScriptCachesMutex;
    std::map<uint32_t, MonoScriptCache*> m_ScriptCaches;
};

class MonoManager : public ScriptingManager
{
    VX_DECLARE_OBJECT(MonoManager, GlobalGameManager, 116, false)
    VX_DECLARE_TRANSFER_REDIRECTS(MonoManager)
public:
    MonoManager(MemLabelId label, ObjectCreationMode mode);
    // Removes the log preprocessor.
    ~MonoManager() override;

    // Opens the assemblies, fills the common classes, builds the class-id
    // tables and installs the stack-trace log preprocessor.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void LoadAssemblies();

    // The core library first, then the assemblies in index order (missing
    // ones skipped); the assembly argument is not used.
    ScriptingClassPtr GetScriptingClass(const char* assemblyName, const char* nameSpace, const char* name) override;
    int GetAssemblyIndexFromImage(ScriptingImagePtr image) const;
    ScriptingImagePtr GetImageFromAssemblyIndex(int index) const { return m_AssemblyImages[index]; }
    int GetAssemblyCount() const { return static_cast<int>(m_AssemblyNames.size()); }
    // The class of namespace "VexelEngine" in the first assembly; logs
    // when missing unless optional.
    ScriptingClassPtr GetBuiltinMonoClass(const char* name, bool optional);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    std::vector<std::string> m_AssemblyNames;

private:
    std::vector<ScriptingImagePtr> m_AssemblyImages;
    bool m_InstalledStackTraceSupport = false;
};

template <class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (std::is_same_v<TransferFunction, RemapPPtrTransfer>)
    {
        // Remapped ids need not keep their order: the set is rebuilt from
        // the rewritten pointers rather than changed in place.
        std::vector<PPtr<MonoScript>> scripts(m_Scripts.begin(), m_Scripts.end());
        transfer.Transfer(scripts, "m_Scripts");
        m_Scripts = MonoScriptSet(scripts.begin(), scripts.end());
    }
    else
        transfer.Transfer(m_Scripts, "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
}

// The manager in slot 5; it must exist.
ScriptingManager& GetScriptingManager();
MonoManager& GetMonoManager();
// The manager, or null before it exists.
MonoManager* GetMonoManagerPtr();
// GetBuiltinMonoClass on the manager (null without one).
ScriptingClassPtr GetBuiltinScriptingClass(const char* name, bool optional);

namespace Scripting
{
// Declared for script-side callers in Scripting.h.
vx::Ref<vx::ScriptObject> InstantiateScriptingWrapperForClassID(int classID);
}
