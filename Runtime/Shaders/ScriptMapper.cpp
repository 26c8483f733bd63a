// The shader name registry and the parse side's shader lookup.
#include "Runtime/Shaders/ScriptMapper.h"

#include <algorithm>
#include <cstring>

#include "External/facetry/Library/ParseDriver.h"
#include "Runtime/BaseClasses/ManagerContext.h"

namespace
{
// Resolves shader names to shaders, both for the registry and for shaders being parsed. A lookup
// tries the name as given and then its current name from the legacy table; the registry searches
// an index derived from its shader-to-name map, while a baked shader searches just its own
// dependency list. Shaders may still be waiting for their parse, so the parse-side lookup parses
// them on demand. Since such parses can nest, the global holding the last parsed name is saved and
// restored around them.
struct LegacyName
{
    const char* legacy;
    const char* current;
};

// Searched from the first row; several legacy names lead with a blank.
const LegacyName kLegacyShaderNames[] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
};
// Adding or removing a row stops the build until this count is changed with it.
static_assert(sizeof(kLegacyShaderNames) / sizeof(kLegacyShaderNames[0]) == 37, "the legacy table has 37 rows");

constexpr int kEngineHiddenFlags = 13;

// Orders the registry by instance id, which also settles the order of shaders sharing a name once
// Rebuild has copied them to the index.
bool ByInstanceID(const PPtr<Shader>& a, const PPtr<Shader>& b) { return a.GetInstanceID() < b.GetInstanceID(); }
}  // namespace

NameToObjectMap::NameToObjectMap() : m_ObjectToName(&ByInstanceID) {}

Shader* NameToObjectMap::Find(const std::string& name) const
{
    Shader* result = nullptr;
    std::pair<NameToObject::const_iterator, NameToObject::const_iterator> range = m_NameToObject.equal_range(name);
    for (NameToObject::const_iterator it = range.first; it != range.second; ++it)
    {
        Object* object = PersistentIDToObject(it->second.GetInstanceID());
        if (!IsDerivedFromClass<Shader>(object))
            continue;
        Shader* shader = static_cast<Shader*>(object);
        // The mask test needs all the bits of 13, so flags 13 and 15 match but 12 does not. For
        // shaders with flags 13, 0, 13 in that order, the first is taken, the second replaces it
        // and the third is passed over.
        if (result == nullptr || (shader->GetHideFlags() & kEngineHiddenFlags) != kEngineHiddenFlags)
            result = shader;
    }
    return result;
}

// The index is derived data and must be rebuilt after any change to m_ObjectToName. Entries are
// inserted in instance id order and a multimap keeps equal keys in insertion order, so Find's last
// shader of a name is the one with the highest id.
void NameToObjectMap::Rebuild()
{
    m_NameToObject.clear();
    for (const ObjectToName::value_type& entry : m_ObjectToName)
        m_NameToObject.emplace(entry.second, entry.first);
}

void NameToObjectMap::Add(Shader* shader, const std::string& name)
{
    // Adding a registered shader again replaces its name, and the rebuild drops the old one from
    // the index.
    m_ObjectToName[PPtr<Shader>(shader)] = name;
    Rebuild();
}

ScriptMapper::ScriptMapper(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

Shader* ScriptMapper::FindShader(const std::string& name) const
{
    // The given name goes first, so a shader registered under a legacy name hides the renamed one.
    if (Shader* shader = m_Shaders.Find(name))
        return shader;
    const char* current = GetNonLegacyShaderName(name);
    return current != nullptr ? m_Shaders.Find(current) : nullptr;
}

ScriptMapper* GetScriptMapperPtr()
{
    Object* manager = GetManagerPtrFromContext(ManagerContext::kScriptMapper);
    return IsDerivedFromClass<ScriptMapper>(manager) ? static_cast<ScriptMapper*>(manager) : nullptr;
}

// The match is exact, including case and leading blank: " Bumped" gives "Bumped Diffuse", while
// "Bumped" gives null. The result points to a string literal, so callers need not copy or free it.
const char* GetNonLegacyShaderName(const std::string& name)
{
    for (const LegacyName& row : kLegacyShaderNames)
    {
        if (name == row.legacy)
            return row.current;
    }
    return nullptr;
}

void ParseShaderIfNeeded(Shader* shader)
{
    if (shader == nullptr || !shader->GetNeedsParsing())
        return;
    // This may run inside another shader's parse, which still reads its own name from the global
    // afterwards; without the restore it would take this shader's name.
    const std::string saved = Facetry::g_LastParsedShaderName;
    shader->Parse(shader->GetScript().data(), shader->GetScript().size());
    shader->PostLoad();
    Facetry::g_LastParsedShaderName = saved;
}

Shader* FindFacetryShader(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked)
{
    const std::string saved = Facetry::g_LastParsedShaderName;
    Shader* result = nullptr;
    if (baked)
    {
        const char* current = GetNonLegacyShaderName(name);
        // A copy: parsing a dependency on demand may look further shaders up.
        const std::vector<PPtr<Shader>> list = dependencies;
        for (const PPtr<Shader>& reference : list)
        {
            Object* object = PersistentIDToObject(reference.GetInstanceID());
            if (!IsDerivedFromClass<Shader>(object))
                continue;
            Shader* shader = static_cast<Shader*>(object);
            // Must come before the comparison, because a shader gets its name from its parse.
            ParseShaderIfNeeded(shader);
            // Either name will do: a request for "Alpha/Diffuse" also accepts a dependency called
            // "Transparent/Diffuse".
            if (name == shader->GetName() || (current != nullptr && std::strcmp(current, shader->GetName()) == 0))
            {
                result = shader;
                break;
            }
        }
    }
    else if (ScriptMapper* mapper = GetScriptMapperPtr())
        result = mapper->FindShader(name);
    Facetry::g_LastParsedShaderName = saved;
    if (result == nullptr)
        return nullptr;
    ParseShaderIfNeeded(result);
    // Recorded once per instance id, so repeated lookups don't grow the list. A baked shader's
    // result came from the list already.
    if (!baked && std::none_of(dependencies.begin(), dependencies.end(), [&](const PPtr<Shader>& reference) {
            return reference.GetInstanceID() == result->GetInstanceID();
        }))
        dependencies.push_back(PPtr<Shader>(result));
    return result;
}
