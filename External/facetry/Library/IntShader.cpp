// Run-time shaders: construction from the parse, fallback, linking,
// post-load choices, tags and queues.
#include "External/facetry/Library/IntShader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/IShaderLookup.h"
#include "External/facetry/Library/ParseDriver.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/ShaderErrors.h"
#include "External/facetry/Library/ShaderPass.h"
#include "External/facetry/Library/SubShader.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Facetry
{
namespace
{
// Turns a parsed shader into its run-time form and picks what to draw with. CreateFromParsedShader
// builds the default properties, then the shader's own sub-shaders, appends copies of the
// fallback's, and lets LinkShader drop the unsupported ones. PostLoad then chooses the active
// sub-shader and one per rendering path by level of detail, and reads queue and projector tags
// from the active one. List order is priority throughout, and the tag and queue queries rely on
// the indices PostLoad has set.
struct QueueName
{
    const char* name;
    int queue;
};
const QueueName kQueueNames[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000}};

FastPropertyName Intern(const std::string& text)
{
    FastPropertyName name;
    name.Init(text.c_str());
    return name;
}

// Fills a new sheet with the declared defaults; the caller takes over the reference. A float or
// range uses only the first component of defaultValue.
PropertySheet* BuildDefaultProperties(const ParserShader& parsed)
{
    PropertySheet* sheet = new PropertySheet();
    for (const ParserProperty& property : parsed.properties)
    {
        const FastPropertyName name = Intern(property.name);
        switch (property.type)
        {
        case ParserProperty::kColor:
            sheet->SetColorTag(name);
            sheet->SetVector(name, property.defaultValue);
            break;
        case ParserProperty::kVector:
            sheet->SetVector(name, property.defaultValue);
            break;
        case ParserProperty::kFloat:
        case ParserProperty::kRange:
            sheet->SetFloat(name, property.defaultValue[0]);
            break;
        case ParserProperty::kTexture:
        {
            const ParserTextureProperty& texture = property.texture;
            // A dimension outside the enumeration becomes kTexDimAny, so the cast cannot yield an
            // unknown value.
            const TextureDimension dimension =
                texture.dimension >= kTexDimNone && texture.dimension < kTexDimCount
                    ? static_cast<TextureDimension>(texture.dimension)
                    : kTexDimAny;
            TexEnv* env = new TexEnv(dimension);
            env->SetDefaultTexture(Intern(texture.defaultTextureName));
            if (!texture.matrixName.empty())
                env->SetMatrixName(Intern(texture.matrixName));
            env->SetTexGen(static_cast<TexGenMode>(texture.texGen));
            sheet->AddTextureProperty(name, env);
            break;
        }
        }
    }
    return sheet;
}
}  // namespace

// Matches a queue name at the start of the text, ignoring ASCII case, with an optional signed
// offset: "Geometry+10" gives 2010 and "Transparent-5" gives 2995. On failure queue is left as it
// was, which PostLoad relies on to keep its default.
bool ParseQueueAndOffset(const std::string& text, int& queue)
{
    std::string upper = text;
    for (char& c : upper)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    for (const QueueName& entry : kQueueNames)
    {
        const size_t length = std::strlen(entry.name);
        if (upper.compare(0, length, entry.name) != 0)
            continue;
        if (upper.size() == length)
        {
            queue = entry.queue;
            return true;
        }
        const char* rest = upper.c_str() + length;
        char* end = nullptr;
        errno = 0;
        const long offset = std::strtol(rest, &end, 10);
        // No number follows the name, as in "GeometryX", so this entry does not match. Text after
        // a number is not looked at.
        if (end == rest)
            continue;
        // Offsets beyond the int range saturate instead of wrapping.
        const long long sum = static_cast<long long>(entry.queue) + offset;
        queue = sum > INT_MAX ? INT_MAX : sum < INT_MIN ? INT_MIN : static_cast<int>(sum);
        return true;
    }
    return false;
}

IntShader::IntShader() = default;

// The property sheet is shared by reference count and only released, while the sub-shaders belong
// to this object alone.
IntShader::~IntShader()
{
    if (m_Properties != nullptr)
        m_Properties->Release();
    for (SubShader* subShader : m_SubShaders)
        delete subShader;
}

void IntShader::MainThreadCleanup()
{
    for (SubShader* subShader : m_SubShaders)
        subShader->MainThreadCleanup();
}

IntShader* IntShader::CreateFromParsedShader(const ParserShader& parsed, std::vector<PPtr<Shader>>& dependencies,
                                             bool baked, ShaderErrors& errors, Shader* shader)
{
    // A baked shader finds its named shaders through this list, so it must survive; otherwise the
    // lookups below fill it afresh.
    if (!baked)
        dependencies.clear();
    IntShader* runtime = new IntShader();
    // A shader naming itself is reported and m_FallbackName stays unset, so ResolveFallback has no
    // fallback to look up.
    if (!parsed.fallbackName.empty() && parsed.fallbackName == parsed.name)
        errors.AddShaderError(Format("can't fallback to the same shader name '%s'", parsed.fallbackName.c_str()), 0,
                              true, false);
    else
        runtime->m_FallbackName = parsed.fallbackName;
    runtime->m_CustomEditorName = parsed.customEditorName;
    runtime->m_Dependencies = parsed.dependencies;
    runtime->m_Properties = BuildDefaultProperties(parsed);
    for (const ParserSubShader* parsedSubShader : parsed.subShaders)
    {
        SubShader* subShader = SubShader::CreateFromParsedSubShader(*parsedSubShader, dependencies, baked, errors, shader);
        if (subShader != nullptr)
            runtime->m_SubShaders.push_back(subShader);
    }
    runtime->ResolveFallback(parsed, shader, dependencies, baked, errors);
    runtime->LinkShader(dependencies, baked, errors);
    return runtime;
}

// Appends copies of the fallback's sub-shaders behind the shader's own, so they win only where no
// own one qualifies. The fallback's list already holds what it took from its own fallback, so one
// level is enough here. A missing fallback is logged and is not an error.
void IntShader::ResolveFallback(const ParserShader&, Shader*, std::vector<PPtr<Shader>>& dependencies, bool baked,
                                ShaderErrors&)
{
    if (m_FallbackName.empty())
        return;
    Shader* fallback = FindNamedShader(m_FallbackName, dependencies, baked);
    IntShader* fallbackRuntime = fallback != nullptr ? fallback->GetRuntimeShader() : nullptr;
    if (fallbackRuntime == nullptr)
    {
        printf_console("Shader '%s': fallback shader '%s' not found\n", g_LastParsedShaderName.c_str(),
                       m_FallbackName.c_str());
        return;
    }
    m_SubShaders.reserve(m_SubShaders.size() + fallbackRuntime->m_SubShaders.size());
    // Copies are needed because each run-time shader deletes the sub-shaders in its list.
    for (const SubShader* subShader : fallbackRuntime->m_SubShaders)
        m_SubShaders.push_back(SubShader::CreateFromSubShader(*subShader));
}

void IntShader::LinkShader(std::vector<PPtr<Shader>>& dependencies, bool baked, ShaderErrors&)
{
    for (const std::pair<std::string, std::string>& dependency : m_Dependencies)
    {
        // The shader found is not used here; the call records it in the dependency list and shows
        // whether it exists.
        if (FindNamedShader(dependency.second, dependencies, baked) == nullptr)
            printf_console("Shader '%s': dependency '%s' shader '%s' not found\n", g_LastParsedShaderName.c_str(),
                           dependency.first.c_str(), dependency.second.c_str());
    }
    // Walking backwards keeps the indices still to be visited valid: erasing entry 1 of 3 moves
    // only entry 2, which was already checked.
    for (size_t i = m_SubShaders.size(); i-- > 0;)
    {
        if (!m_SubShaders[i]->IsSubShaderSupported(m_Properties))
        {
            delete m_SubShaders[i];
            m_SubShaders.erase(m_SubShaders.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Runs after the removal, so only supported sub-shaders add channels and state-affecting
    // properties.
    for (SubShader* subShader : m_SubShaders)
    {
        subShader->CollectChannels(m_Properties);
        for (int pass = 0; pass < subShader->GetValidPassCount(); ++pass)
            subShader->GetPass(pass)->GetState().FindPropsAffectingStateBlocks(*m_Properties, m_PropsAffectingStateBlocks);
    }
}

void IntShader::PostLoad()
{
    for (SubShader* subShader : m_SubShaders)
        subShader->PostLoad();
    // A limit of the shader's own replaces the global one, even when it is higher; -1 means it has
    // none.
    const int limit = m_MaximumLOD != -1 ? m_MaximumLOD : g_GlobalMaximumShaderLOD;
    static const unsigned kPathBits[4] = {kPathVertexLit, kPathVertexLitLightmaps, kPathForward, kPathPrePass};
    m_ActiveSubShader = -1;
    for (int path = 0; path < 4; ++path)
    {
        m_SubShaderIndexForPath[path] = -1;
        for (size_t i = 0; i < m_SubShaders.size(); ++i)
        {
            if (m_SubShaders[i]->GetLOD() > limit)
                continue;
            // Becomes the first sub-shader within the limit, whatever paths it supports. The first
            // path's scan starts at the front, so it is already settled there.
            if (m_ActiveSubShader == -1)
                m_ActiveSubShader = static_cast<int>(i);
            if ((m_SubShaders[i]->GetRenderingPaths() & kPathBits[path]) != 0)
            {
                m_SubShaderIndexForPath[path] = static_cast<int>(i);
                break;
            }
        }
    }
    // Forward is used only when no vertex-lit path has an earlier
    // sub-shader, pre-pass only when none of the others has; the
    // light-mapped vertex-lit path is never cleared.
    for (int path : {0, 2, 3})
    {
        // With vertex-lit at 0 and forward at 1, forward is cleared; when both are at 0, both
        // stay. Path 0 has no earlier path to compare with and is kept too. Clearing forward
        // cannot let pre-pass through wrongly, since whatever came before forward also comes
        // before a later pre-pass.
        const int index = m_SubShaderIndexForPath[path];
        if (index == -1)
            continue;
        for (int earlier = 0; earlier < path; ++earlier)
        {
            const int other = m_SubShaderIndexForPath[earlier];
            if (other != -1 && other < index)
            {
                m_SubShaderIndexForPath[path] = -1;
                break;
            }
        }
    }
    // When all sub-shaders exceed the limit, the first is active all the same, though the path
    // indices stay -1.
    if (m_ActiveSubShader == -1)
        m_ActiveSubShader = 0;

    // The defaults are set before the tags are read, so a repeated PostLoad keeps nothing from the
    // last one and a missing or unknown queue means 2000.
    m_RenderQueue = 2000;
    m_IgnoreProjector = false;
    if (m_SubShaders.empty())
        return;
    const SubShader& active = *m_SubShaders[m_ActiveSubShader];
    const int queue = active.GetTag(GetShaderTagID("QUEUE"));
    if (queue != -1)
    {
        const std::string text = GetShaderTagName(queue);
        if (!ParseQueueAndOffset(text, m_RenderQueue))
            ErrorString("Undefined Queue: '" + text + "'");
    }
    m_IgnoreProjector = active.GetTag(GetShaderTagID("IGNOREPROJECTOR")) == GetShaderTagID("true");
}

// Without activeSubShaderOnly, the first sub-shader that has the tag answers, even one above the
// level-of-detail limit. The result is a value id, or -1 when there is none.
int IntShader::GetTag(int tagID, bool activeSubShaderOnly) const
{
    if (m_SubShaders.empty())
        return -1;
    if (activeSubShaderOnly)
        return m_SubShaders[m_ActiveSubShader]->GetTag(tagID);
    for (const SubShader* subShader : m_SubShaders)
    {
        const int value = subShader->GetTag(tagID);
        if (value != -1)
            return value;
    }
    return -1;
}

// Points into m_Dependencies, so the result lasts only as long as that list is unchanged. Of
// duplicate names, the first counts.
const std::string* IntShader::GetDependency(const std::string& name) const
{
    for (const std::pair<std::string, std::string>& dependency : m_Dependencies)
    {
        if (dependency.first == name)
            return &dependency.second;
    }
    return nullptr;
}

// The index is not checked and must name an existing sub-shader. One without a queue of its own
// (-1) takes the shader's, which PostLoad read from the active sub-shader.
int IntShader::GetRenderQueue(int subShaderIndex) const
{
    const int queue = m_SubShaders[subShaderIndex]->GetRenderQueue();
    return queue != -1 ? queue : m_RenderQueue;
}

// The caller gets a new copy to own and change; the shader's defaults stay as they are.
// m_Properties must already be set.
PropertySheet* IntShader::MakeProperties() const { return new PropertySheet(*m_Properties); }

// Covers the valid passes of all sub-shaders, not just the active one, so the states exist
// whichever one PostLoad selects.
void IntShader::CreateStateBlocksForKey(uint32_t key, const PropertySheet* sheet)
{
    for (SubShader* subShader : m_SubShaders)
    {
        for (int pass = 0; pass < subShader->GetValidPassCount(); ++pass)
            subShader->GetPass(pass)->GetState().BuildDeviceStates(key, sheet);
    }
}
}  // namespace Facetry
