// Shader assets: parsing at awake, the error-shader fallback, shadow
// passes, and the process-wide default, clear, reload and error handling.
#include "Runtime/Shaders/Shader.h"

#include <algorithm>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/ParseDriver.h"
#include "External/facetry/Library/ShaderErrors.h"
#include "External/facetry/Library/ShaderPass.h"
#include "External/facetry/Library/SubShader.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

using Facetry::IntShader;
using Facetry::Pass;

namespace
{
// Turns shader text into run-time shaders and swaps in the error shader's run-time shader where
// that fails. Parse builds the run-time shader and PostLoad, which must follow it, finds the
// shadow passes. GetDefault publishes the error shader's run-time shader here, and many shaders
// may then borrow it, so m_RuntimeShader is owned, borrowed or null. Code that releases one
// compares it with this pointer first; UnloadDefaultFacetryShader alone frees the shared one,
// after detaching its borrowers.
IntShader* s_DefaultRuntimeShader = nullptr;
// Plain pointers: a shader forgets itself here when it is destroyed.
Shader* s_DefaultShader = nullptr;
Shader* s_ClearShader = nullptr;
// Created by the first MarkShaderHasErrors. It holds references rather than plain pointers, so a
// shader destroyed before the end of the frame is skipped as null.
std::vector<PPtr<Shader>>* s_ShadersWithErrors = nullptr;

RegisterRuntimeInitializeAndCleanup s_ShaderLifetime(StaticInitializeShader, StaticDestroyShader);

// Nothing before the runtime made the built-in resources.
Object* FindBuiltinShader(const char* name)
{
    BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
    return resources != nullptr ? resources->GetResource(Shader::kClassID, name) : nullptr;
}

void WarnUnsupported(const std::string& message)
{
    printf_console("WARNING: Shader ");
    // Printed through "%s" because the message contains a shader name, where a percent sign would
    // otherwise be read as a format.
    printf_console("%s", message.c_str());
}

// Frees an owned run-time shader and ignores null or the shared one. The pointer comes by value,
// so the caller must reset or replace its own copy.
void DestroyRuntimeShader(IntShader* runtime)
{
    if (runtime != nullptr && runtime != s_DefaultRuntimeShader)
    {
        runtime->MainThreadCleanup();
        delete runtime;
    }
}

// Collects ids first and looks each one up again just before its visit, so an object that has gone
// in the meantime is skipped.
template <class Visit>
void ForEachLive(int classID, Visit visit)
{
    std::vector<int> ids;
    Object::FindAllDerivedObjects(classID, &ids, true);
    for (int id : ids)
    {
        if (Object* object = Object::IDToPointerNoThreadCheck(id))
            visit(*object);
    }
}
}  // namespace

// A device that lost its context rebuilds every shader's programs. Shaders
// whose programs failed are switched to the error shader at the end of
// every frame, also in frames that render no camera.
void StaticInitializeShader()
{
    GetGfxReloadCallbacks().reloadAllShaders = &Shader::ReloadAllShaders;
    GetPlayerLoopServices().HandleShadersWithErrors = &Shader::HandleShadersWithErrors;
}
void StaticDestroyShader()
{
    GfxReloadCallbacks& callbacks = GetGfxReloadCallbacks();
    // Cleared only if it is still this class's function; a callback installed by someone else
    // stays.
    if (callbacks.reloadAllShaders == &Shader::ReloadAllShaders)
        callbacks.reloadAllShaders = nullptr;
    PlayerLoopServices& services = GetPlayerLoopServices();
    if (services.HandleShadersWithErrors == &Shader::HandleShadersWithErrors)
        services.HandleShadersWithErrors = nullptr;
    delete s_ShadersWithErrors;
    s_ShadersWithErrors = nullptr;
    // The fallback belongs to this run's built-in error shader. Kept past
    // the end, a later start would hand it (with the property names of the
    // old run) to every shader it makes before its own error shader is
    // looked up, and their materials would lose their saved values.
    Shader::UnloadDefaultFacetryShader();
}

Shader::Shader(MemLabelId label, ObjectCreationMode mode) : TextAsset(label, mode)
{
    if (s_DefaultRuntimeShader == nullptr)
        Facetry::InitFacetry();
    m_RuntimeShader = s_DefaultRuntimeShader;
    // Off the main thread this step is left out; AwakeFromLoadThreaded then drops the borrowed
    // run-time shader and leaves the parse for later.
    if (mode != kCreateObjectFromNonMainThread)
        PostLoad();
}

Shader::~Shader()
{
    // Destroying the error shader leaves its published run-time shader alive, since other shaders
    // may be borrowing it.
    DestroyRuntimeShader(m_RuntimeShader);
    m_RuntimeShader = nullptr;
    if (s_DefaultShader == this)
        s_DefaultShader = nullptr;
    if (s_ClearShader == this)
        s_ClearShader = nullptr;
}

bool Shader::MainThreadCleanup()
{
    // A borrowed run-time shader is left alone because other shaders still use it.
    if (m_RuntimeShader != nullptr && m_RuntimeShader != s_DefaultRuntimeShader)
        m_RuntimeShader->MainThreadCleanup();
    return true;
}

void Shader::AwakeFromLoad(AwakeFromLoadMode mode)
{
    TextAsset::AwakeFromLoad(mode);
    Parse(GetScript().data(), GetScript().size());
    PostLoad();
}

void Shader::AwakeFromLoadThreaded()
{
    // Replaces the borrowed fallback by null and a mark, so that ParseShaderIfNeeded does the real
    // parse when a lookup reaches this shader. A shader that already has its own run-time shader
    // keeps it.
    if (m_RuntimeShader == s_DefaultRuntimeShader)
    {
        m_RuntimeShader = nullptr;
        m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
        m_NeedsParsing = true;
    }
}

bool Shader::SetScript(const std::string& script)
{
    SetScriptDontDirty(script);
    Parse(GetScript().data(), GetScript().size());
    PostLoad();
    return IsSupported();
}

void Shader::Parse(const char* text, size_t length)
{
    // Cleared before parsing starts, so a dependency lookup that leads back to this shader does
    // not begin a second parse of it.
    m_NeedsParsing = false;
    DestroyRuntimeShader(m_RuntimeShader);
    m_RuntimeShader = nullptr;

    Facetry::ParserShader* parsed = nullptr;
    ShaderErrors errors;
    const int renderer = IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull;
    // The parser takes an int length: 3,000,000,000 bytes would be passed as 2,147,483,647 instead
    // of turning negative.
    const int safeLength = length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(length);
    m_RuntimeShader =
        Facetry::ParseShader(text, safeLength, m_Dependencies, m_ShaderIsBaked, parsed, errors, renderer, this);
    Facetry::DestroyParserShader(parsed);
    // These pointed into the run-time shader destroyed above. They stay null until PostLoad
    // searches the new one.
    m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
    // ParseShader reports the name through this global, which is why nested parses have to restore
    // it.
    m_ShaderName = Facetry::g_LastParsedShaderName;

    // Without fixed-function hardware, a subshader that needs a default pass borrows pass 0 of the
    // error shader's active subshader. While no fallback has been published, as when the error
    // shader itself is first parsed, this is skipped.
    if (m_RuntimeShader != nullptr && s_DefaultRuntimeShader != nullptr && !gGraphicsCaps.hasFixedFunction)
    {
        Facetry::SubShader& active = m_RuntimeShader->GetActiveSubShader();
        Facetry::SubShader& defaultActive = s_DefaultRuntimeShader->GetActiveSubShader();
        if (active.GetNeedsDefaultPass() && defaultActive.GetValidPassCount() > 0)
        {
            WarnUnsupported(Format("Unsupported: '%s' - Inserting default pass.\n", m_ShaderName.c_str()));
            active.InsertDefaultPass(defaultActive.GetPass(0));
        }
    }
    if (m_RuntimeShader == nullptr)
    {
        // The reasons go to the log as well, so a broken shader text says
        // where it is broken.
        for (const ShaderErrors::ShaderError& record : errors.GetErrors())
            printf_console("Shader '%s': %s at line %d: %s\n", m_ShaderName.c_str(),
                           record.warning ? "warning" : "error", record.line, record.message.c_str());
        WarnUnsupported(Format("Unsupported: '%s' - Setting to default shader.\n", m_ShaderName.c_str()));
        // Borrowed, not copied. It is still null if GetDefault has not yet published a fallback.
        m_RuntimeShader = s_DefaultRuntimeShader;
    }
}

void Shader::PostLoad()
{
    if (m_RuntimeShader == nullptr || m_RuntimeShader->GetSubShaders().empty())
    {
        m_ShadowCasterPass = m_ShadowCollectorPass = nullptr;
        return;
    }
    m_RuntimeShader->PostLoad();
    // The first matching pass in the whole shader, kept as the fallback for subshaders that name
    // no shadow pass of their own.
    m_ShadowCasterPass = FindLightModePass(m_RuntimeShader, Facetry::kPassShadowCaster);
    m_ShadowCollectorPass = FindLightModePass(m_RuntimeShader, Facetry::kPassShadowCollector);
}

// Decided by pointer identity: a shader on the fallback counts as unsupported, and so does the
// error shader itself once GetDefault has published its run-time shader.
bool Shader::IsSupported() const { return m_RuntimeShader != s_DefaultRuntimeShader; }

Facetry::PropertySheet* Shader::MakeProperties() const { return m_RuntimeShader->MakeProperties(); }

// Neither the indices nor the run-time shader are checked here, so the caller needs a parsed
// shader and a subshader and pass that exist.
const ChannelAssigns* Shader::SetPass(int subShader, int pass, uint32_t stateKey, const Facetry::PropertySheet* sheet)
{
    return m_RuntimeShader->GetSubShader(subShader).GetPass(pass)->ApplyPass(stateKey, sheet, this);
}

int Shader::GetActiveSubShaderIndex() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->GetActiveSubShaderIndex() : 0;
}

Pass* Shader::GetShadowCasterPassToUse(int subShader) const
{
    const Facetry::SubShader& s = m_RuntimeShader->GetSubShader(subShader);
    if (!s.GetCastsShadows())
        return nullptr;
    // Index 2 picks the subshader's own pass 2; a negative index means it has none, and the pass
    // found by PostLoad is used, which may be null.
    return s.GetShadowCasterPassIndex() < 0 ? m_ShadowCasterPass : s.GetPass(s.GetShadowCasterPassIndex());
}

Pass* Shader::GetShadowCollectorPassToUse(int subShader) const
{
    const Facetry::SubShader& s = m_RuntimeShader->GetSubShader(subShader);
    // Unlike the caster, this does not depend on whether the subshader casts shadows.
    return s.GetShadowCollectorPassIndex() < 0 ? m_ShadowCollectorPass : s.GetPass(s.GetShadowCollectorPassIndex());
}

int Shader::GetSubShaderWithTagValue(int tagID, int valueID) const
{
    if (m_RuntimeShader == nullptr)
        return -1;
    const std::vector<Facetry::SubShader*>& subShaders = m_RuntimeShader->GetSubShaders();
    for (size_t i = 0; i < subShaders.size(); ++i)
    {
        if (subShaders[i]->GetTag(tagID) == valueID)
            return static_cast<int>(i);
    }
    return -1;
}

Shader* Shader::GetDependency(const std::string& name)
{
    if (m_RuntimeShader == nullptr)
        return nullptr;
    const std::string* shaderName = m_RuntimeShader->GetDependency(name);
    if (shaderName == nullptr || shaderName->empty())
        return nullptr;
    // The run-time shader maps the dependency's key to a shader name, and this resolves that name.
    // The lookup can parse the shader found and, for an unbaked shader, add it to m_Dependencies.
    return FindFacetryShader(*shaderName, m_Dependencies, m_ShaderIsBaked);
}

Shader* Shader::GetDefault()
{
    Shader* shader = s_DefaultShader;
    if (shader == nullptr)
    {
        Object* resource = FindBuiltinShader("Internal-ErrorShader.shader");
        shader = IsDerivedFromClass<Shader>(resource) ? static_cast<Shader*>(resource) : nullptr;
        if (shader != nullptr)
        {
            s_DefaultShader = shader;
            // Publishes the fallback. From here on the error shader's run-time shader is treated
            // as shared, so its destructor and the reload no longer free it. A failed lookup
            // stores nothing, and the next call tries again.
            s_DefaultRuntimeShader = shader->m_RuntimeShader;
        }
    }
    return shader;
}

IntShader* Shader::GetDefaultRuntimeShader() { return s_DefaultRuntimeShader; }

Shader* Shader::GetScreenClearShader()
{
    Shader* shader = s_ClearShader;
    if (shader == nullptr)
    {
        Object* resource = FindBuiltinShader("Internal-Clear.shader");
        shader = IsDerivedFromClass<Shader>(resource) ? static_cast<Shader*>(resource) : nullptr;
        s_ClearShader = shader;
    }
    return shader;
}

void Shader::UnloadDefaultFacetryShader()
{
    IntShader* runtime = s_DefaultRuntimeShader;
    // Cleared first, so a second call returns early; both StaticDestroyShader and CleanupShaders
    // call this.
    s_DefaultRuntimeShader = nullptr;
    if (runtime == nullptr)
        return;
    // Every shader that borrowed it lets go too, or it would later destroy
    // the freed run-time shader as its own.
    ForEachLive(kClassID, [runtime](Object& object) {
        Shader& shader = static_cast<Shader&>(object);
        if (shader.m_RuntimeShader == runtime)
        {
            shader.m_RuntimeShader = nullptr;
            shader.m_ShadowCasterPass = shader.m_ShadowCollectorPass = nullptr;
        }
    });
    runtime->MainThreadCleanup();
    delete runtime;
}

void Shader::DeleteAllShaders(std::vector<int>& ids)
{
    ids.clear();
    Object::FindAllDerivedObjects(kClassID, &ids, true);
    for (int id : ids)
    {
        Shader* shader = static_cast<Shader*>(Object::IDToPointerNoThreadCheck(id));
        // Borrowers are skipped here but their ids stay in the list, so RecreateAllShaders parses
        // them again and a shader that failed before gets another try.
        if (shader == nullptr || shader->m_RuntimeShader == s_DefaultRuntimeShader)
            continue;
        DestroyRuntimeShader(shader->m_RuntimeShader);
        shader->m_RuntimeShader = nullptr;
        shader->m_ShadowCasterPass = shader->m_ShadowCollectorPass = nullptr;
        // Lets a shader that is reached as a dependency before its own turn in RecreateAllShaders
        // be parsed on the spot.
        shader->m_NeedsParsing = true;
    }
    InvalidateAllDisplayLists();
}

void Shader::RecreateAllShaders(const std::vector<int>& ids)
{
    for (int id : ids)
    {
        Shader* shader = static_cast<Shader*>(Object::IDToPointerNoThreadCheck(id));
        // The error shader kept its run-time shader. Parsing it again would give it a separate one
        // while borrowers went on using the old one.
        if (shader == nullptr || shader == s_DefaultShader)
            continue;
        shader->Parse(shader->GetScript().data(), shader->GetScript().size());
        shader->PostLoad();
    }
    // Done last, when the shaders have been parsed again.
    ForEachLive(Vexel::Material::kClassID, [](Object& object) { static_cast<Vexel::Material&>(object).UpdateHashes(); });
}

void Shader::ReloadAllShaders()
{
    std::vector<int> ids;
    DeleteAllShaders(ids);
    RecreateAllShaders(ids);
}

void Shader::InvalidateAllDisplayLists()
{
    ForEachLive(Vexel::Material::kClassID,
                [](Object& object) { static_cast<Vexel::Material&>(object).InvalidateDisplayLists(); });
}

void Shader::MarkShaderHasErrors(Shader* shader)
{
    if (s_ShadersWithErrors == nullptr)
        s_ShadersWithErrors = new std::vector<PPtr<Shader>>();
    // Only queues the shader; the swap waits for HandleShadersWithErrors. Marking one twice is
    // harmless, as the second entry finds it already on the fallback.
    s_ShadersWithErrors->push_back(PPtr<Shader>(shader));
}

void Shader::HandleShadersWithErrors()
{
    if (s_ShadersWithErrors == nullptr || s_ShadersWithErrors->empty())
        return;
    for (const PPtr<Shader>& reference : *s_ShadersWithErrors)
    {
        Shader* shader = reference;
        if (shader == nullptr || shader->m_RuntimeShader == s_DefaultRuntimeShader)
            continue;
        DestroyRuntimeShader(shader->m_RuntimeShader);
        shader->m_RuntimeShader = s_DefaultRuntimeShader;
        shader->m_ShadowCasterPass = shader->m_ShadowCollectorPass = nullptr;
    }
    s_ShadersWithErrors->clear();
    InvalidateAllDisplayLists();
}

Pass* FindLightModePass(IntShader* runtime, int lightMode)
{
    // The light mode indexes the type name table below, so values outside it are turned away
    // first.
    if (runtime == nullptr || lightMode < 0 || lightMode >= Facetry::kShaderPassTypeCount)
        return nullptr;
    const int lightModeTag = Facetry::GetShaderTagID("LIGHTMODE");
    for (Facetry::SubShader* subShader : runtime->GetSubShaders())
    {
        for (int i = 0; i < subShader->GetTotalPassCount(); ++i)
        {
            Pass* pass = subShader->GetPass(i);
            const int value = pass->GetTag(lightModeTag);
            // A value of -1 means the pass has no such tag, and must be ruled out before its name
            // is looked up. Names are compared without regard to case.
            if (value != -1 &&
                StrICmp(Facetry::GetShaderTagName(value), Facetry::kPassLightModeTypeNames[lightMode]) == 0)
                return pass;
        }
    }
    return nullptr;
}

void CleanupShaders()
{
    // The shared run-time shader goes first, while the Facetry library it was built with is still
    // set up.
    Shader::UnloadDefaultFacetryShader();
    Facetry::CleanupFacetry();
}
