// Sub-shaders: construction from the parse (with passes borrowed by name),
// the support test, rendering paths, shadow passes and channels.
#include "External/facetry/Library/SubShader.h"

#include <vector>

#include "External/facetry/Library/IShaderLookup.h"
#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/ParseDriver.h"
#include "External/facetry/Library/ShaderErrors.h"
#include "External/facetry/Library/ShaderPass.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace Facetry
{
namespace
{
// Builds a sub-shader from parsed passes, fits it to the device and summarises it for rendering.
// Passes are reference counted, so one pass can belong to several sub-shaders, and each list entry
// stands for one owned reference. The support test reorders the list so that usable passes come
// first, and m_ValidPassCount marks where they end. PostLoad then derives rendering paths, shadow
// pass indices and the queue from passes and tags, so it has to follow any change to the list.
struct SubShaderTags
{
    // Tag lookup ignores case, so this id also matches a tag written LightMode. Names not seen
    // before are registered, so every field gets a real id.
    int lightMode = GetShaderTagID("LIGHTMODE");
    int shadowCaster = GetShaderTagID("SHADOWCASTER");
    int shadowCollector = GetShaderTagID("SHADOWCOLLECTOR");
    int vertexLMRGBM = GetShaderTagID("VertexLMRGBM");
    int shadowSupport = GetShaderTagID("SHADOWSUPPORT");
    int forceNoShadowCasting = GetShaderTagID("ForceNoShadowCasting");
    int trueValue = GetShaderTagID("true");
    int queue = GetShaderTagID("QUEUE");
};

// Looked up at each use (load paths only): the tag registry may be emptied
// at clean-up and filled again, which would stale ids kept from before.
SubShaderTags Tags() { return SubShaderTags(); }

// True for shadow casters and collectors alike. A pass without a light mode tag is never a shadow
// pass.
bool IsShadowPass(const Pass& pass)
{
    const int value = pass.GetTag(Tags().lightMode);
    return value != -1 && (value == Tags().shadowCaster || value == Tags().shadowCollector);
}

void WarnUnsupportedInSubShader(const std::string& message)
{
    printf_console("WARNING: Shader ");
    // Passed as an argument and not as the format, so a percent sign in a shader or pass name
    // prints as it is.
    printf_console("%s", message.c_str());
}
}  // namespace

SubShader::SubShader() = default;

SubShader::SubShader(const SubShader& other)
    : m_Tags(other.m_Tags),
      m_Channels(other.m_Channels),
      m_LOD(other.m_LOD),
      m_CastsShadows(other.m_CastsShadows),
      m_ShadowCasterPass(other.m_ShadowCasterPass),
      m_ShadowCollectorPass(other.m_ShadowCollectorPass)
{
    for (Pass* pass : other.m_Passes)
    {
        // Both sub-shaders now hold a reference to the same pass, and each destructor gives back
        // its own.
        pass->Retain();
        m_Passes.push_back(pass);
    }
    m_ValidPassCount = static_cast<int>(m_Passes.size());
}

SubShader::~SubShader()
{
    // Walks the whole list, not just the counted passes, because unsupported shadow passes behind
    // the count are owned as well.
    for (Pass* pass : m_Passes)
        pass->Release();
}

SubShader* SubShader::CreateFromSubShader(const SubShader& other) { return new SubShader(other); }

// Meant for building the list, before the support test has moved shadow passes to the end.
// Appending after that would make the count cover one of those instead of the new pass.
void SubShader::AddPass(Pass* pass)
{
    m_Passes.push_back(pass);
    ++m_ValidPassCount;
}

int SubShader::GetTag(int tagID) const
{
    ShaderTagMap::const_iterator found = m_Tags.find(tagID);
    return found != m_Tags.end() ? found->second : -1;
}

// Keeps the passes in parse order, with the passes of a use-pass inserted where it stands. The
// caller owns the result; channels, paths and queue are not worked out here.
SubShader* SubShader::CreateFromParsedSubShader(const ParserSubShader& parsed, std::vector<PPtr<Shader>>& dependencies,
                                                bool baked, ShaderErrors& errors, Shader* shader)
{
    SubShader* subShader = new SubShader();
    subShader->m_Passes.reserve(parsed.passes.size());
    for (const ParserBasePass* parsedPass : parsed.passes)
    {
        // passType tells which record type this is, and the casts below rely on it.
        if (parsedPass->passType == ParserBasePass::kPassNormal)
            subShader->AddPass(Pass::CreateFromParsedPass(static_cast<const ParserPass&>(*parsedPass), errors,
                                                          subShader->m_CollectedProperties, shader));
        else if (parsedPass->passType == ParserBasePass::kPassGrab)
            subShader->AddPass(Pass::CreateFromParsedPass(static_cast<const ParserGrabPass&>(*parsedPass)));
        else if (parsedPass->passType == ParserBasePass::kPassUse)
        {
            const std::string& text = static_cast<const ParserUsePass&>(*parsedPass).passName;
            // The last slash separates the two parts, since shader names may contain slashes:
            // 'Effects/Glow/BLUR' gives shader 'Effects/Glow' and pass 'BLUR'. A slash only at the
            // very start would leave the shader name empty and is rejected.
            const size_t slash = text.rfind('/');
            if (slash == std::string::npos || slash == 0)
            {
                errors.AddShaderError("UsePass: unable to separate shader/passname part in '" + text + "'", -1, false,
                                      false);
                // Deleting the half-built sub-shader also releases the passes added so far.
                delete subShader;
                return nullptr;
            }
            dynamic_array<Pass*> found(kMemDynamicArray);
            Shader* other = FindNamedShader(text.substr(0, slash), dependencies, baked);
            IntShader* runtime = other != nullptr ? other->GetRuntimeShader() : nullptr;
            // Only the sub-shader at index 0 of the named shader is searched.
            if (runtime != nullptr && !runtime->GetSubShaders().empty())
                runtime->GetSubShader(0).FindNamedPasses(text.substr(slash + 1), found);
            // Covers an unknown shader, one without sub-shaders and an unknown pass name. No error
            // is recorded here; the null result is the only sign.
            if (found.empty())
            {
                delete subShader;
                return nullptr;
            }
            // FindNamedPasses has already taken a reference for each pass and AddPass takes it
            // over, so another Retain would leak.
            for (Pass* pass : found)
                subShader->AddPass(pass);
        }
    }
    subShader->m_Tags = parsed.tags;
    subShader->m_LOD = parsed.lod;
    return subShader;
}

void SubShader::MainThreadCleanup()
{
    for (Pass* pass : m_Passes)
        pass->MainThreadCleanup();
}

// The comparison is case-sensitive, and several passes may share the name; all of them are
// returned, in list order.
void SubShader::FindNamedPasses(const std::string& name, dynamic_array<Pass*>& out) const
{
    for (Pass* pass : m_Passes)
    {
        if (pass->GetName() == name)
        {
            pass->Retain();
            out.push_back(pass);
        }
    }
}

// Rebuilds the mask from nothing as the union of the channels of all passes, counted or not.
void SubShader::CollectChannels(const PropertySheet* sheet)
{
    m_Channels = 0;
    for (Pass* pass : m_Passes)
        m_Channels |= pass->CollectPassChannels(sheet);
}

// Changes the pass list as well as answering: passes may be released or moved, so indices taken
// earlier no longer hold.
bool SubShader::IsSubShaderSupported(const PropertySheet* sheet)
{
    if (m_Passes.empty())
        return true;
    // Unsupported shadow passes stay owned but move behind the counted
    // passes, so "the first pass-count passes" are always the usable ones.
    std::vector<Pass*> kept;
    std::vector<Pass*> unsupportedShadows;
    bool supported = true;
    bool removedAny = false;
    for (size_t i = 0; i < m_Passes.size(); ++i)
    {
        Pass* pass = m_Passes[i];
        // Once one pass has ruled the sub-shader out, the rest are kept untested so that they stay
        // owned.
        if (!supported)
        {
            kept.push_back(pass);
            continue;
        }
        if (pass->IsPassSupported(sheet))
            kept.push_back(pass);
        else if (IsShadowPass(*pass))
            unsupportedShadows.push_back(pass);
        else if (gGraphicsCaps.hasFixedFunction)
        {
            // With fixed-function hardware one unsupported pass rules out the whole sub-shader,
            // except a VertexLMRGBM pass, which is dropped silently and does not count as removed.
            if (pass->GetTag(Tags().lightMode) == Tags().vertexLMRGBM)
                pass->Release();
            else
            {
                kept.push_back(pass);
                supported = false;
            }
        }
        else
        {
            // The name is read before the Release below, which may destroy the pass.
            WarnUnsupportedInSubShader(Format("Unsupported: '%s' - Pass '%s' removed.\n", g_LastParsedShaderName.c_str(),
                                   pass->GetName().c_str()));
            pass->Release();
            removedAny = true;
        }
    }
    // Passes A, S, B with S an unsupported shadow pass become A, B, S with a count of 2. This
    // happens before any failure return, so the destructor still finds every remaining reference.
    m_Passes.clear();
    for (Pass* pass : kept)
        m_Passes.push_back(pass);
    m_ValidPassCount = static_cast<int>(kept.size());
    for (Pass* pass : unsupportedShadows)
        m_Passes.push_back(pass);
    if (!supported)
        return false;
    if (!removedAny)
        return true;
    if (m_ValidPassCount == 0)
    {
        WarnUnsupportedInSubShader(Format("Unsupported: '%s' - All passes removed\n", g_LastParsedShaderName.c_str()));
        return false;
    }
    // After a removal, the sub-shader survives only if shadow passes are all that is left; a
    // default pass then stands in for the removed ones. Any other remaining pass means a partly
    // working effect, and the sub-shader is refused.
    for (int i = 0; i < m_ValidPassCount; ++i)
    {
        if (!IsShadowPass(*m_Passes[i]))
        {
            WarnUnsupportedInSubShader(Format("Unsupported: '%s' - Has unsupported passes\n", g_LastParsedShaderName.c_str()));
            return false;
        }
    }
    m_NeedsDefaultPass = true;
    return true;
}

// Unlike AddPass, this takes its own reference and the caller keeps theirs. All other passes move
// up one index, so shadow pass indices found earlier become stale.
void SubShader::InsertDefaultPass(Pass* pass)
{
    pass->Retain();
    m_Passes.insert(m_Passes.begin(), pass);
    ++m_ValidPassCount;
}

void SubShader::PostLoad()
{
    m_RenderingPaths = 0;
    m_SupportsFullForwardShadows = false;
    bool sawAlways = false;
    for (Pass* pass : m_Passes)
    {
        switch (pass->SetupPassOptions())
        {
        case kPassVertex: m_RenderingPaths |= kPathVertexLit; break;
        case kPassVertexLM:
        case kPassVertexLMRGBM: m_RenderingPaths |= kPathVertexLitLightmaps; break;
        case kPassForwardBase: m_RenderingPaths |= kPathForward; break;
        case kPassPrepassBase:
        case kPassPrepassFinal: m_RenderingPaths |= kPathPrePass; break;
        // Full forward shadows are granted by the pass state or by the mere presence of the shadow
        // support tag, whatever its value; one such pass is enough.
        case kPassForwardAdd:
            m_HasForwardAddPass = true;
            m_SupportsFullForwardShadows = m_SupportsFullForwardShadows ||
                                           pass->GetState().GetSupportsFullForwardShadows() ||
                                           pass->GetTag(Tags().shadowSupport) != -1;
            break;
        case kPassAlways: sawAlways = true; break;
        default: break;
        }
    }
    // Passes marked always say nothing about a path, so they count only when no other pass named
    // one; the result is then 1 | 4 = 5.
    if (m_RenderingPaths == 0 && sawAlways)
        m_RenderingPaths = kPathVertexLit | kPathForward;
    // Searches the counted passes only, so an unsupported shadow pass yields -1.
    m_ShadowCasterPass = FindLightModePass(this, kPassShadowCaster);
    m_ShadowCollectorPass = FindLightModePass(this, kPassShadowCollector);
    // Compares value ids, so the case of 'true' does not matter. An absent tag gives -1, which no
    // registered id equals.
    if (GetTag(Tags().forceNoShadowCasting) == Tags().trueValue)
        m_CastsShadows = false;
    m_RenderQueue = -1;
    const int queue = GetTag(Tags().queue);
    if (queue != -1)
    {
        const std::string text = GetShaderTagName(queue);
        int parsed = 0;
        // An unreadable queue is logged and leaves the value at -1, the same as having no queue
        // tag.
        if (ParseQueueAndOffset(text, parsed))
            m_RenderQueue = parsed;
        else
            ErrorString("Undefined Queue: '" + text + "'");
    }
}

int FindLightModePass(const SubShader* subShader, int lightMode)
{
    // The range check protects the name table, which is indexed by lightMode below.
    if (subShader == nullptr || subShader->GetValidPassCount() <= 0 || lightMode < 0 || lightMode >= kShaderPassTypeCount)
        return -1;
    const int lightModeTag = Tags().lightMode;
    for (int i = 0; i < subShader->GetValidPassCount(); ++i)
    {
        const int value = subShader->GetPass(i)->GetTag(lightModeTag);
        // Compares the text of the tag value and not its id, so no tag has to be registered for
        // the light mode's name.
        if (value != -1 && StrICmp(GetShaderTagName(value), kPassLightModeTypeNames[lightMode]) == 0)
            return i;
    }
    return -1;
}
}  // namespace Facetry
