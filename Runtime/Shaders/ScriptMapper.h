// ScriptMapper: the shader name registry, the global manager in slot 4 of
// the manager context. It holds the built game's shaders under their names
// for Shader.Find and the engine's own lookups ("Diffuse",
// "Hidden/Internal-Flare" ...), renaming legacy names to current ones.
// FindFacetryShader is the lookup the parse side uses: it honours baked
// shaders (which resolve names only through their own dependency list),
// parses a found shader on demand and records what it found.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Shader.h"

class NameToObjectMap
{
public:
    typedef std::map<PPtr<Shader>, std::string, bool (*)(const PPtr<Shader>&, const PPtr<Shader>&)> ObjectToName;
    typedef std::multimap<std::string, PPtr<Shader>> NameToObject;

    NameToObjectMap();

    static const char* GetTypeString() { return "NameToObjectMap"; }

    // The last resolving shader of the name whose hide flags lack one of the
    // bits of 13 (the engine's own hidden objects), else the first resolving
    // one; null when none resolves.
    Shader* Find(const std::string& name) const;
    void Rebuild();
    // Registers a shader under a name (the data builder's side).
    void Add(Shader* shader, const std::string& name);

    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ObjectToName, "m_ObjectToName");
        if (transfer.IsReading())
            Rebuild();
    }

private:
    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
};

class ScriptMapper : public GlobalGameManager
{
    VX_DECLARE_OBJECT(ScriptMapper, GlobalGameManager, 94, false)
    VX_DECLARE_TRANSFER_REDIRECTS(ScriptMapper)
public:
    ScriptMapper(MemLabelId label, ObjectCreationMode mode);

    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // By name; else by the current name of a legacy name; else null.
    Shader* FindShader(const std::string& name) const;
    void AddShader(Shader* shader, const std::string& name) { m_Shaders.Add(shader, name); }
    const NameToObjectMap& GetShaders() const { return m_Shaders; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Shaders, "m_Shaders");
    }

private:
    NameToObjectMap m_Shaders;
};

// The manager in slot 4, or null when there is none.
ScriptMapper* GetScriptMapperPtr();
// The current name of a legacy shader name, or null.
const char* GetNonLegacyShaderName(const std::string& name);
// The shader a parse names (fallback, dependency, used pass): from the
// dependency list when baked, else from the registry (then recorded in
// the list); parsed on the spot when it waits for its parse.
Shader* FindFacetryShader(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked);
void ParseShaderIfNeeded(Shader* shader);
