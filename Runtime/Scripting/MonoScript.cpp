// The script asset, its method cache, and the set of script assets.
#include "Runtime/Scripting/MonoScript.h"

#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingManager.h"

// Connects a script asset's stored names to the method cache of the class they find. The names
// arrive through loading or Init, RebuildFromAwake looks the class up by them, and Rebuild swaps
// the held cache reference; GetClass and GetScriptType then answer from that cache alone. Init
// also enters the script in the manager's set, which the MonoScriptManager searches walk. Names
// must therefore be in place before a script is woken.
MonoScript::MonoScript(MemLabelId label, ObjectCreationMode mode) : TextAsset(label, mode) {}

MonoScript::~MonoScript() { ReleaseScriptCache(); }

void MonoScript::ReleaseScriptCache()
{
    if (m_ScriptCache != nullptr)
        m_ScriptCache->Release();
    // Cleared so that a later call, such as the destructor's, does not give the same reference
    // back twice.
    m_ScriptCache = nullptr;
}

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if ((mode & 2) == 0)
        RebuildFromAwake();
}

void MonoScript::AwakeFromLoadThreaded() { RebuildFromAwake(); }

std::string MonoScript::GetScriptFullClassName() const
{
    return m_Namespace.empty() ? m_ClassName : m_Namespace + "." + m_ClassName;
}

void MonoScript::Init(const std::string& scriptText, const std::string& className, const std::string& nameSpace,
                      const std::string& assemblyName, bool isEditorScript)
{
    SetScript(scriptText);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_IsEditorScript = isEditorScript;
    m_PropertiesHash = 0;
    // The set stores a PPtr, so the script needs its instance ID before Init runs. Without a
    // manager nothing is registered.
    MonoScriptManager::RegisterRuntimeScript(*this);
}

void MonoScript::Init(ScriptingClassPtr klass)
{
    // The runtime's assembly names carry their extension already.
    std::string assemblyName = klass->AssemblyName();
    // The length test keeps size() - 4 from wrapping below zero. "Game" becomes "Game.dll" and
    // "Game.dll" stays; the comparison is case-sensitive. Unlike Rebuild, this overload needs a
    // class that is not null.
    if (assemblyName.size() < 4 || assemblyName.compare(assemblyName.size() - 4, 4, ".dll") != 0)
        assemblyName += ".dll";
    Init(std::string(), klass->name, klass->nameSpace, assemblyName, false);
}

void MonoScript::Rebuild(ScriptingClassPtr klass)
{
    ReleaseScriptCache();
    // The returned cache carries no reference for this script, so Retain has to follow. A null
    // class still yields a cache, one whose type says that nothing is assigned.
    m_ScriptCache = FindOrCreateMonoScriptCache(klass, m_IsEditorScript, this);
    m_ScriptCache->Retain();
}

void MonoScript::RebuildFromAwake()
{
    MonoManager* manager = GetMonoManagerPtr();
    // With no manager or no matching class the script still gets a cache: GetClass is null, but
    // GetScriptType is no longer the "not initialized" value.
    Rebuild(manager != nullptr ? manager->GetScriptingClass(m_AssemblyName.c_str(), m_Namespace.c_str(),
                                                            GetScriptClassName().c_str())
                               : nullptr);
}

ScriptingClassPtr MonoScript::GetClass() const { return m_ScriptCache != nullptr ? m_ScriptCache->klass : nullptr; }

int MonoScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->scriptType : kScriptTypeNotInitialized;
}

MonoScript* CreateMonoScriptFromScriptingType(ScriptingClassPtr klass)
{
    MonoScript* script = VX_NEW(MonoScript, kMemBaseObject)(kMemBaseObject, kCreateObjectDefault);
    Object::AllocateAndAssignInstanceID(script);
    script->Reset();
    script->Init(klass);
    // Last, because waking looks the class up again by the names Init has just written; klass
    // itself is not passed on.
    script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}

// ---- MonoScriptManager ----------------------------------------------------------

void MonoScriptManager::RegisterRuntimeScript(MonoScript& script)
{
    if (MonoManager* manager = GetMonoManagerPtr())
        manager->m_Scripts.insert(PPtr<MonoScript>(&script));
}

namespace
{
// The first live script of the set that matches; dead entries met on the
// way are dropped.
template <class Matches>
MonoScript* FindInScripts(Matches matches)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    MonoScriptSet& scripts = manager->m_Scripts;
    for (MonoScriptSet::iterator it = scripts.begin(); it != scripts.end();)
    {
        Object* object = PersistentIDToObject(it->GetInstanceID());
        if (!IsDerivedFromClass<MonoScript>(object))
        {
            // erase returns the following entry, so the loop continues without advancing. Entries
            // after a match are not visited and may still be dead.
            it = scripts.erase(it);
            continue;
        }
        MonoScript* script = static_cast<MonoScript*>(object);
        if (matches(*script))
            return script;
        ++it;
    }
    return nullptr;
}
}

MonoScript* MonoScriptManager::FindRuntimeScript(const std::string& className)
{
    // The namespace is not compared: with A.Door and B.Door in the set, "Door" finds whichever
    // comes first.
    return FindInScripts([&](const MonoScript& script) { return script.GetScriptClassName() == className; });
}

MonoScript* MonoScriptManager::FindRuntimeScript(ScriptingClassPtr klass)
{
    // Without this test null would match the first script whose class is missing, since its
    // GetClass is null too.
    if (klass == nullptr)
        return nullptr;
    return FindInScripts([&](const MonoScript& script) { return script.GetClass() == klass; });
}

std::vector<std::string> MonoScriptManager::ScriptsWithoutClass()
{
    std::vector<std::string> missing;
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return missing;
    // Loading a script may change the set: walk a copy.
    const std::vector<PPtr<MonoScript>> scripts(manager->m_Scripts.begin(), manager->m_Scripts.end());
    for (const PPtr<MonoScript>& pointer : scripts)
    {
        MonoScript* script = pointer;
        // A pointer that yields no script is passed over, so only scripts that exist but lack a
        // class are listed.
        if (script != nullptr && script->GetClass() == nullptr)
            missing.push_back(script->GetAssemblyName() + ":" + script->GetScriptFullClassName());
    }
    return missing;
}

bool MonoScriptManager::ReportScriptsWithoutClass()
{
    const std::vector<std::string> missing = ScriptsWithoutClass();
    if (missing.empty())
        return true;
    std::string names;
    for (const std::string& name : missing)
        names += (names.empty() ? "" : ", ") + name;
    ErrorString("The data names script classes that this program does not have (is the library that registers "
                "them linked in?): " +
                names);
    return false;
}
