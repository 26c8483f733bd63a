// MonoScript (class 115): the script asset that names the script class a
// script component runs (class name, namespace, assembly) and holds one
// reference to that class's method cache. MonoScriptManager keeps the
// project's script assets in the script manager's set.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Misc/TextAsset.h"
#include "Runtime/Scripting/ScriptingHandles.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class MonoScriptCache;

// A script asset is a text asset whose text the player never needs: its
// stored form holds the name and the script's own fields, not the text.
class MonoScript : public TextAsset
{
    VX_DECLARE_OBJECT(MonoScript, TextAsset, 115, false)
    VX_DECLARE_TRANSFER_REDIRECTS(MonoScript)
public:
    MonoScript(MemLabelId label, ObjectCreationMode mode);
    // Releases the cache reference.
    ~MonoScript() override;

    // Builds the cache, unless the loading thread already did (mode bit 2).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // The asset's text (set through TextAsset::SetScript).
    const std::string& GetScriptText() const { return GetScript(); }

    const std::string& GetScriptClassName() const override { return m_ClassName; }
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    // "Namespace.ClassName", or the class name alone without namespace.
    std::string GetScriptFullClassName() const;
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
    bool IsEditorScript() const { return m_IsEditorScript; }

    // Sets the text and names, clears the properties hash and registers the
    // script in the script manager's set.
    void Init(const std::string& scriptText, const std::string& className, const std::string& nameSpace,
              const std::string& assemblyName, bool isEditorScript);
    // The same from a script class, with an empty text.
    void Init(ScriptingClassPtr klass);

    // Takes the class's (possibly shared) cache in place of the current one.
    void Rebuild(ScriptingClassPtr klass);
    // Rebuild with the class the script's names find (null when missing).
    void RebuildFromAwake();

    // The cache's class; null without a cache.
    ScriptingClassPtr GetClass() const;
    // The cache's script type; -1 without a cache.
    int GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    void ReleaseScriptCache();

    // Meta flag of the stored names and numbers (kept out of the editor's view).
    static constexpr TransferMetaFlags kHiddenField = 16;

    int32_t m_ExecutionOrder = 0;
    uint32_t m_PropertiesHash = 0;
    MonoScriptCache* m_ScriptCache = nullptr;
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;
    bool m_IsEditorScript = false;
};

template <class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    // The text asset's text and path are not stored with a script.
    NamedObject::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kHiddenField);
    transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", kHiddenField);
    transfer.Transfer(m_ClassName, "m_ClassName", kHiddenField);
    transfer.Align();
    transfer.Transfer(m_Namespace, "m_Namespace", kHiddenField);
    transfer.Align();
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kHiddenField);
    transfer.Align();
    transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", 1);
}

// A new script asset for the class (base-object label, fresh instance id,
// reset, initialised from the class, woken with mode 4).
MonoScript* CreateMonoScriptFromScriptingType(ScriptingClassPtr klass);

// The project's script assets: the script manager's m_Scripts. Both
// searches drop, as they pass, every entry whose script no longer exists.
class MonoScriptManager
{
public:
    static void RegisterRuntimeScript(MonoScript& script);
    // The first script in set order of exactly that class name; null when none.
    static MonoScript* FindRuntimeScript(const std::string& className);
    // The first script whose class is klass; null for null or none.
    static MonoScript* FindRuntimeScript(ScriptingClassPtr klass);
    // "Assembly:Namespace.Class" of each script whose class the program
    // does not have (loading the scripts that are not loaded yet).
    static std::vector<std::string> ScriptsWithoutClass();
    // The start-up check of the data: one error listing those scripts, so
    // that a library of script classes left out of the program is noticed
    // before its behaviours silently do nothing. False when it logged.
    static bool ReportScriptsWithoutClass();
};
