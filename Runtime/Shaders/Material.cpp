// Materials: the run-time sheet from shader defaults and saved values, the
// keyword scope of pass set-up, the value hashes, creation and copies, and
// single-property access with colour-space conversion.
#include "Runtime/Shaders/Material.h"

#include <algorithm>

#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/ShaderPass.h"
#include "External/facetry/Library/SubShader.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Utilities/LogAssert.h"

using Facetry::FastPropertyName;
using Facetry::PropertySheet;

namespace Vexel
{
namespace
{
// Hide flags given to the two materials the engine makes for itself, in GetDefault and
// GetDefaultDiffuseMaterial.
constexpr int kEngineHiddenFlags = 13;

// Held by instance id and forgotten at the object model's shut-down (which
// destroys them with every other object): after a restart in the same
// process the id may name another object, which must not be taken for them.
PPtr<Material> s_DefaultMaterial;
PPtr<Material> s_DefaultDiffuseMaterial;

// The remembered material when it is still alive; no read through the
// loader (a material made by code has no file to come from).
Material* AliveMaterial(const PPtr<Material>& slot)
{
    // A cleared slot, a destroyed material and an id that now names an object of another class all
    // come out as null here, and the callers then make a new material.
    Object* object = Object::IDToPointerNoThreadCheck(slot.GetInstanceID());
    return IsDerivedFromClass<Material>(object) ? static_cast<Material*>(object) : nullptr;
}

// Installed through SetProceduralMaterialClone. While it is null, GetInstantiatedMaterial copies a
// procedural material into a plain Material instead.
Material::CloneFunction gProceduralMaterialClone = nullptr;

// Shared first step of the creation paths: produces an empty material, sets its defaults and wakes
// it as an object made by code. No shader is assigned yet, so any sheet it has afterwards was
// built from the default shader. Callers that assign a shader must therefore build or replace the
// sheet again.
Material* CreateMaterialFromCode()
{
    Object* object = Object::Produce(Material::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
    Material* material = static_cast<Material*>(object);
    if (material == nullptr)
        return nullptr;
    // Reset comes before AwakeFromLoad because waking builds the sheet and hashes from the saved
    // values and keywords, which must be in their default state by then.
    material->Reset();
    material->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return material;
}

// Decides whether colours tagged in the sheet are converted. The saved view holds colours as the
// caller gave them, and the run-time sheet holds them in linear space while this is true.
bool IsLinear() { return GetActiveColorSpace() == 1; }
}  // namespace

Material::Material(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

// The order matters: a deferred draw may still need the sheet and its state, so the flush has to
// come before the sheet is released.
Material::~Material()
{
    // Held draws of this material go out while it is whole.
    FlushDeferredDraws();
    ReleaseSheet();
    InvalidateDisplayLists();
}

// Gives up this material's reference to the run-time sheet and leaves the pointer null, which is
// the signal for EnsureProperties to rebuild. Calling it without a sheet does nothing, so callers
// need no check.
void Material::ReleaseSheet()
{
    if (m_PropertySheet != nullptr)
    {
        // A sheet someone else still holds must not point back here.
        m_PropertySheet->SetOwner(nullptr);
        // The owner is cleared first because this call may destroy the sheet, after which it must
        // not be touched.
        m_PropertySheet->Release();
    }
    m_PropertySheet = nullptr;
}

Shader* Material::ResolveShader() const
{
    Object* object = PersistentIDToObject(m_Shader.GetInstanceID());
    return IsDerivedFromClass<Shader>(object) ? static_cast<Shader*>(object) : nullptr;
}

// Drawing and sheet building go through here so that a material with a missing shader still shows
// something. The result can still be null when there is no default shader either, so callers test
// it.
Shader* Material::GetShaderOrDefault() const
{
    Shader* shader = ResolveShader();
    return shader != nullptr ? shader : Shader::GetDefault();
}

Shader* Material::GetShader() const { return GetShaderOrDefault(); }

// Rebuilds the sheet in layers: the shader's defaults first, then the saved values on top. Values
// that were set in the old sheet alone, such as matrices, are lost. Without a loaded shader the
// sheet stays null, which is why the users of m_PropertySheet test it even after EnsureProperties.
void Material::BuildProperties()
{
    ReleaseSheet();
    Shader* shader = GetShaderOrDefault();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return;
    m_PropertySheet = shader->MakeProperties();
    m_PropertySheet->SetOwner(this);
    // Properties the shader declares but the material does not save yet get an entry here, so that
    // later setters find one and their values survive the next rebuild.
    m_SavedProperties.AddNewFacetryProps(shader->GetRuntimeShader()->GetProperties());
    m_SavedProperties.AssignDefinedPropertiesTo(*m_PropertySheet);
    // Must come last, since the hashes are computed from the finished sheet.
    UpdateHashes();
}

// Drops the sheet without rebuilding it; the next access through EnsureProperties does that from
// the shader and the saved values. Use it after changing the saved view directly.
void Material::ClearProperties()
{
    ReleaseSheet();
    m_PropertiesChanged = true;
}

// Lazy build. If BuildProperties could not make a sheet, the pointer is still null and the next
// call tries again, so a shader that loads later is picked up.
void Material::EnsureProperties()
{
    if (m_PropertySheet == nullptr)
        BuildProperties();
}

const PropertySheet* Material::GetProperties()
{
    EnsureProperties();
    return m_PropertySheet;
}

// The caller writes after this returns, so the hashes and the state key still describe the old
// values. They follow once UpdateHashes or UpdateHashesOnPropertyChange runs.
PropertySheet* Material::GetWritableProperties()
{
    EnsureProperties();
    m_PropertiesChanged = true;
    return m_PropertySheet;
}

// Called by Transfer before writing, so that a file also holds properties whose values are still
// the shader's defaults. An existing sheet means BuildProperties has already added them.
// ResolveShader is used so that the error shader's properties are not written into the material.
void Material::AddDefaultShaderPropertiesToSavedProperties()
{
    if (m_PropertySheet != nullptr)
        return;
    Shader* shader = ResolveShader();
    if (shader != nullptr && shader->GetRuntimeShader() != nullptr)
        m_SavedProperties.AddNewFacetryProps(shader->GetRuntimeShader()->GetProperties());
}

// Turns the keyword names into the bit set used by the pass set-up and the hashes. It must run
// whenever m_ShaderKeywords changes and before UpdateHashes, or the hashes describe the old
// keywords.
void Material::BuildShaderKeywordSet()
{
    m_ShaderKeywordSet.Reset();
    for (const std::string& name : m_ShaderKeywords)
        m_ShaderKeywordSet.Enable(keywords::Create(name.c_str()));
}

void Material::SetShaderKeywords(const std::vector<std::string>& names)
{
    m_ShaderKeywords = names;
    BuildShaderKeywordSet();
    UpdateHashes();
}

// Recomputes all three hashes from the current keywords and sheet. They are zeroed first, so a
// material without a resolved shader, a loaded run-time shader or a sheet ends with 0 in each, as
// does a shadow hash whose pass the shader lacks.
void Material::UpdateHashes()
{
    m_ShadowCasterHash = m_ShadowCollectorHash = m_StateKey = 0;
    Shader* shader = ResolveShader();
    if (shader == nullptr || m_PropertySheet == nullptr || shader->GetRuntimeShader() == nullptr)
        return;
    if (Facetry::Pass* caster = shader->GetShadowCasterPass())
        m_ShadowCasterHash = caster->ComputePassValuesHash(m_ShaderKeywordSet, m_PropertySheet, shader);
    if (Facetry::Pass* collector = shader->GetShadowCollectorPass())
        m_ShadowCollectorHash = collector->ComputePassValuesHash(m_ShaderKeywordSet, m_PropertySheet, shader);
    Facetry::IntShader& runtime = *shader->GetRuntimeShader();
    // The key covers just the properties that the shader's state blocks depend on, so materials
    // that differ in other values, say a tint, can share a key.
    m_StateKey = Facetry::ComputeStateBlockValuesHash(runtime.GetPropsAffectingStateBlocks(), m_PropertySheet);
    // The blocks are made for this key now because SetPass and ApplyShadowPass hand over the key
    // later and expect state that matches it.
    runtime.CreateStateBlocksForKey(m_StateKey, m_PropertySheet);
}

// Cheaper form of UpdateHashes for one changed property: each hash is recomputed only if its pass
// or the state blocks read that property. For example, a float read by the caster pass alone
// changes the caster hash and leaves the collector hash and the state key as they are.
void Material::UpdateHashesOnPropertyChange(FastPropertyName name)
{
    Shader* shader = ResolveShader();
    if (shader == nullptr || m_PropertySheet == nullptr || shader->GetRuntimeShader() == nullptr)
        return;
    Facetry::Pass* caster = shader->GetShadowCasterPass();
    if (caster != nullptr && caster->GetPropertyNames().names.count(name.index) != 0)
        m_ShadowCasterHash = caster->ComputePassValuesHash(m_ShaderKeywordSet, m_PropertySheet, shader);
    Facetry::Pass* collector = shader->GetShadowCollectorPass();
    if (collector != nullptr && collector->GetPropertyNames().names.count(name.index) != 0)
        m_ShadowCollectorHash = collector->ComputePassValuesHash(m_ShaderKeywordSet, m_PropertySheet, shader);
    Facetry::IntShader& runtime = *shader->GetRuntimeShader();
    const dynamic_array<int>& stateProperties = runtime.GetPropsAffectingStateBlocks();
    if (std::find(stateProperties.begin(), stateProperties.end(), name.index) != stateProperties.end())
    {
        m_StateKey = Facetry::ComputeStateBlockValuesHash(stateProperties, m_PropertySheet);
        // A new value can give a key not met before, so its state blocks have to exist before the
        // next pass set-up uses it.
        runtime.CreateStateBlocksForKey(m_StateKey, m_PropertySheet);
    }
}

void Material::InvalidateDisplayLists()
{
    // No display lists are recorded for materials in this engine; what is
    // left is the change mark.
    m_PropertiesChanged = false;
}

// A custom queue of 0 or more wins over the shader's own. With -1, the value Reset sets, the
// shader's queue counts, and 2000 is the answer when no run-time shader is loaded.
int Material::GetActualRenderQueue() const
{
    if (m_CustomRenderQueue >= 0)
        return m_CustomRenderQueue;
    Shader* shader = GetShaderOrDefault();
    return shader != nullptr && shader->GetRuntimeShader() != nullptr ? shader->GetRuntimeShader()->GetRenderQueue()
                                                                      : 2000;
}

int Material::GetPassCount() const
{
    Shader* shader = GetShaderOrDefault();
    // The sub-shader list is tested before the active one is asked for, so a shader with no
    // sub-shaders counts as 0 passes.
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr || shader->GetRuntimeShader()->GetSubShaders().empty())
        return 0;
    return shader->GetRuntimeShader()->GetActiveSubShader().GetValidPassCount();
}

// Answers from the material's own shader and not from the error shader, so a missing shader gives
// defaultValue. A tag value id of 0 is valid; a negative one means the tag was not found.
std::string Material::GetTag(const std::string& tag, bool currentSubShaderOnly, const std::string& defaultValue) const
{
    Shader* shader = ResolveShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return defaultValue;
    const int value = shader->GetRuntimeShader()->GetTag(Facetry::GetShaderTagID(tag.c_str()), currentSubShaderOnly);
    return value >= 0 ? std::string(Facetry::GetShaderTagName(value)) : defaultValue;
}

void Material::SetShader(Shader* shader)
{
    // Held draws were set up for the passes of the shader it had.
    FlushDeferredDraws();
    if (shader == nullptr)
    {
        m_Shader = PPtr<Shader>();
        return;
    }
    m_Shader = PPtr<Shader>(shader);
    // The saved view is kept across the change, so a property that both shaders declare under the
    // same name carries its value over to the new shader.
    BuildProperties();
    InvalidateDisplayLists();
}

// Sets up one pass for drawing with this material's values. Null means nothing was set up, because
// no shader is loaded or no sheet could be built, and the caller should not draw with it.
const ChannelAssigns* Material::SetPass(int pass, int subShader, bool)
{
    // Opened before the shader is asked for its pass, because the global keywords must include the
    // material's while the pass is set up. The destructor puts the old set back on every return
    // path.
    KeywordScope scope(m_ShaderKeywordSet);
    Shader* shader = GetShaderOrDefault();
    EnsureProperties();
    if (m_PropertiesChanged)
        InvalidateDisplayLists();
    EnsureProperties();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr || m_PropertySheet == nullptr)
        return nullptr;
    return shader->SetPass(subShader, pass, m_StateKey, m_PropertySheet);
}

// Draws with another shader but with this material's sheet, keywords and state key. When shader is
// the material's own, SetPass does the work. That includes null for a material whose shader does
// not resolve, which then gets the default shader; any other null shader returns null.
const ChannelAssigns* Material::SetPassWithShader(int pass, Shader* shader, int subShader)
{
    if (shader == ResolveShader())
        return SetPass(pass, subShader);
    KeywordScope scope(m_ShaderKeywordSet);
    EnsureProperties();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr || m_PropertySheet == nullptr)
        return nullptr;
    return shader->SetPass(subShader, pass, m_StateKey, m_PropertySheet);
}

// Common path of the four shadow methods: the pass comes from the given shader, the values and
// keywords from this material. The pass is looked up inside the keyword scope, and a shader
// without a suitable pass gives null.
const ChannelAssigns* Material::ApplyShadowPass(Shader* shader, int subShader, bool caster)
{
    KeywordScope scope(m_ShaderKeywordSet);
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return nullptr;
    Facetry::Pass* pass =
        caster ? shader->GetShadowCasterPassToUse(subShader) : shader->GetShadowCollectorPassToUse(subShader);
    EnsureProperties();
    if (pass == nullptr || m_PropertySheet == nullptr)
        return nullptr;
    return pass->ApplyPass(m_StateKey, m_PropertySheet, shader);
}

const ChannelAssigns* Material::SetShadowCasterPass(int subShader)
{
    return ApplyShadowPass(GetShaderOrDefault(), subShader, true);
}

const ChannelAssigns* Material::SetShadowCasterPassWithShader(Shader* shader, int subShader)
{
    // Passing the material's own shader goes through the default lookup, so an unresolved shader
    // passed as null becomes the error shader, as in SetPassWithShader.
    return ApplyShadowPass(shader == ResolveShader() ? GetShaderOrDefault() : shader, subShader, true);
}

const ChannelAssigns* Material::SetShadowCollectorPass(int subShader)
{
    return ApplyShadowPass(GetShaderOrDefault(), subShader, false);
}

const ChannelAssigns* Material::SetShadowCollectorPassWithShader(Shader* shader, int subShader)
{
    return ApplyShadowPass(shader == ResolveShader() ? GetShaderOrDefault() : shader, subShader, false);
}

void Material::AwakeFromLoad(AwakeFromLoadMode mode)
{
    NamedObject::AwakeFromLoad(mode);
    // The keyword names have just been loaded, so the set is rebuilt before BuildProperties, whose
    // hashes depend on it.
    BuildShaderKeywordSet();
    // A sheet from before the load holds old values and must not outlive it.
    ReleaseSheet();
    m_PropertiesChanged = true;
    BuildProperties();
}

// Returns the queue and the saved values to their defaults but leaves the shader reference and the
// keyword names alone. Clearing the three saved maps before the rebuild is what makes the new
// sheet hold the shader's defaults.
void Material::Reset()
{
    NamedObject::Reset();
    m_CustomRenderQueue = -1;
    ReleaseSheet();
    m_PropertiesChanged = true;
    m_SavedProperties.m_TexEnvs.clear();
    m_SavedProperties.m_Floats.clear();
    m_SavedProperties.m_Colors.clear();
    // With neither a shader nor a default one there is nothing to build from. The material then
    // stays without a sheet until EnsureProperties is next called.
    if (ResolveShader() != nullptr || Shader::GetDefault() != nullptr)
    {
        BuildShaderKeywordSet();
        BuildProperties();
    }
}

// Counts the sheet if there is one and does not build it, so asking for the size has no side
// effects.
int Material::GetRuntimeMemorySize() const
{
    return NamedObject::GetRuntimeMemorySize() + (m_PropertySheet != nullptr ? m_PropertySheet->GetMemoryUsage() : 0);
}

Material* Material::CreateMaterial(Shader* shader, int hideFlags, bool)
{
    Material* material = CreateMaterialFromCode();
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    if (shader != nullptr)
    {
        material->SetName(shader->GetName());
        material->m_Shader = PPtr<Shader>(shader);
    }
    // The sheet that CreateMaterialFromCode left was built for the default shader, so it is
    // replaced once m_Shader is set.
    material->BuildProperties();
    return material;
}

// Copies the shader and the saved values, then builds a sheet of its own from them. Values that
// source holds in its run-time sheet alone do not come along; GetInstantiatedMaterial copies the
// sheet itself.
Material* Material::CreateMaterial(const Material& source, int hideFlags, bool)
{
    Material* material = CreateMaterialFromCode();
    if (material == nullptr)
        return nullptr;
    material->SetHideFlags(hideFlags);
    material->SetName(source.GetName());
    material->m_Shader = source.m_Shader;
    material->m_SavedProperties.AddNewSerializedProps(source.m_SavedProperties);
    material->BuildProperties();
    return material;
}

void Material::CleanupClass()
{
    s_DefaultMaterial = PPtr<Material>();
    s_DefaultDiffuseMaterial = PPtr<Material>();
}

// Makes the material on first use and again if the remembered one has been destroyed. It has no
// shader of its own, so it draws with the default shader.
Material* Material::GetDefault()
{
    Material* material = AliveMaterial(s_DefaultMaterial);
    if (material == nullptr)
    {
        material = CreateMaterialFromCode();
        if (material != nullptr)
            material->SetHideFlags(kEngineHiddenFlags);
        s_DefaultMaterial = PPtr<Material>(material);
    }
    return material;
}

Material* Material::GetDefaultDiffuseMaterial()
{
    if (Material* existing = AliveMaterial(s_DefaultDiffuseMaterial))
        return existing;
    Shader* shader = nullptr;
    if (ScriptMapper* mapper = GetScriptMapperPtr())
        shader = mapper->FindShader("Diffuse");
    // The script mapper may be absent, or may not know the shader; the default shader then takes
    // its place for as long as this material lives.
    if (shader == nullptr)
        shader = Shader::GetDefault();
    Material* material = CreateMaterial(shader, kEngineHiddenFlags);
    s_DefaultDiffuseMaterial = PPtr<Material>(material);
    return material;
}

void Material::SetProceduralMaterialClone(CloneFunction clone)
{
    gProceduralMaterialClone = clone;
}

// The owner is recorded in the copy, not in a table. With an owner of id 120, the first call on a
// shared material returns a new copy whose m_Owner is 120, and passing that copy back returns it
// unchanged. Passing the shared material again makes another copy, so the caller must store the
// result.
Material* Material::GetInstantiatedMaterial(Material* material, Object* owner, bool allowInEditMode)
{
    if (material == nullptr)
        material = GetDefaultDiffuseMaterial();
    if (material == nullptr)
        return nullptr;
    // A null owner counts as id 0, which is also m_Owner of a material that was never
    // instantiated, so such a material is returned as it is.
    const int ownerID = owner != nullptr ? owner->GetInstanceID() : 0;
    if (material->m_Owner == ownerID)
        return material;
    // The message is a report only; the copy is still made.
    if (!allowInEditMode && !IsWorldPlaying())
        DebugStringToFile("Instantiating material due to calling renderer.material during edit mode. This will leak "
                          "materials into the scene. You most likely want to use renderer.sharedMaterial instead.",
                          0, "", __LINE__, kLogModeError, ownerID);
    Material* copy = material->GetClassID() == kProceduralMaterialClassID && gProceduralMaterialClone != nullptr
                         ? gProceduralMaterialClone(*material)
                         : CreateMaterialFromCode();
    if (copy == nullptr)
        return nullptr;
    copy->SetName((std::string(material->GetName()) + " (Instance)").c_str());
    copy->m_Shader = material->m_Shader;
    copy->m_Owner = ownerID;
    // The sheet is cloned rather than rebuilt, so that values without a saved entry, such as
    // matrices, reach the copy. The sheet the copy got at creation is released first.
    if (material->m_PropertySheet != nullptr)
    {
        copy->ReleaseSheet();
        copy->m_PropertySheet = new PropertySheet(*material->m_PropertySheet);
        copy->m_PropertySheet->SetOwner(copy);
    }
    copy->m_CustomRenderQueue = material->m_CustomRenderQueue;
    copy->m_SavedProperties = material->m_SavedProperties;
    copy->m_ShaderKeywords = material->m_ShaderKeywords;
    copy->m_ShaderKeywordSet = material->m_ShaderKeywordSet;
    // The hashes can be taken over without recomputing because the shader, the keywords and the
    // sheet they were computed from are copied too.
    copy->m_ShadowCasterHash = material->m_ShadowCasterHash;
    copy->m_ShadowCollectorHash = material->m_ShadowCollectorHash;
    copy->m_StateKey = material->m_StateKey;
    return copy;
}

// Takes over the values of other but keeps this material's shader, keywords and queue. The sheet
// of other is built first if need be, then copied.
void Material::CopyPropertiesFromMaterial(Material& other)
{
    m_SavedProperties.m_TexEnvs = other.m_SavedProperties.m_TexEnvs;
    m_SavedProperties.m_Floats = other.m_SavedProperties.m_Floats;
    m_SavedProperties.m_Colors = other.m_SavedProperties.m_Colors;
    ReleaseSheet();
    other.EnsureProperties();
    if (other.m_PropertySheet != nullptr)
    {
        m_PropertySheet = new PropertySheet(*other.m_PropertySheet);
        m_PropertySheet->SetOwner(this);
    }
    m_PropertiesChanged = true;
    // The copied sheet is hashed with this material's own shader and keywords, so the hashes of
    // other cannot be reused.
    UpdateHashes();
}

// Pattern of the property setters: change the saved entry if there is one, make sure a sheet
// exists, mark the change, write the sheet, then refresh the hashes that read the property. The
// hashes come last because they are computed from the sheet.
void Material::SetFloat(FastPropertyName name, float value)
{
    VexelPropertySheet::FloatMap::iterator saved = m_SavedProperties.m_Floats.find(name);
    if (saved != m_SavedProperties.m_Floats.end())
        saved->second = value;
    EnsureProperties();
    m_PropertiesChanged = true;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetFloat(name, value);
    UpdateHashesOnPropertyChange(name);
}

float Material::GetFloat(FastPropertyName name)
{
    EnsureProperties();
    return m_PropertySheet != nullptr ? m_PropertySheet->GetFloat(name) : 0.0f;
}

void Material::SetColor(FastPropertyName name, const ColorRGBAf& color)
{
    VexelPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
        saved->second = VexelPropertySheet::SavedColor{color.r, color.g, color.b, color.a};
    EnsureProperties();
    m_PropertiesChanged = true;
    if (m_PropertySheet != nullptr)
    {
        ColorRGBAf value = color;
        // Only colours tagged in the sheet are converted; a plain vector set through this method
        // is stored as given. Alpha is not a colour channel and is left out. The saved entry above
        // keeps the unconverted colour.
        if (IsLinear() && m_PropertySheet->GetColorTag(name))
        {
            value.r = GammaToLinearSpace(value.r);
            value.g = GammaToLinearSpace(value.g);
            value.b = GammaToLinearSpace(value.b);
        }
        m_PropertySheet->SetVector(name, value.r, value.g, value.b, value.a);
    }
    UpdateHashesOnPropertyChange(name);
}

// Components 0 to 3 are r, g, b and a; others are ignored before anything is changed.
void Material::SetColorIndexed(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    VexelPropertySheet::ColorMap::iterator saved = m_SavedProperties.m_Colors.find(name);
    if (saved != m_SavedProperties.m_Colors.end())
    {
        float* components[] = {&saved->second.r, &saved->second.g, &saved->second.b, &saved->second.a};
        *components[component] = value;
    }
    EnsureProperties();
    m_PropertiesChanged = true;
    if (m_PropertySheet != nullptr)
    {
        // Component 3 is alpha and skips the conversion, matching SetColor.
        if (component < 3 && IsLinear() && m_PropertySheet->GetColorTag(name))
            value = GammaToLinearSpace(value);
        m_PropertySheet->SetVectorIndexed(name, component, value);
    }
    UpdateHashesOnPropertyChange(name);
}

// Undoes the conversion of SetColor, so callers get back the colour space they set. Without a
// sheet the result is transparent black.
ColorRGBAf Material::GetColor(FastPropertyName name)
{
    EnsureProperties();
    if (m_PropertySheet == nullptr)
        return ColorRGBAf(0, 0, 0, 0);
    const Vector4f& v = m_PropertySheet->GetVector(name);
    ColorRGBAf color(v.x, v.y, v.z, v.w);
    if (IsLinear() && m_PropertySheet->GetColorTag(name))
    {
        color.r = LinearToGammaSpace(color.r);
        color.g = LinearToGammaSpace(color.g);
        color.b = LinearToGammaSpace(color.b);
    }
    return color;
}

// The saved view has no map for matrices, so the value lives in the sheet alone and must be set
// again after a rebuild, for instance after SetShader or ClearProperties.
void Material::SetMatrix(FastPropertyName name, const Matrix4x4f& matrix)
{
    EnsureProperties();
    m_PropertiesChanged = true;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetValueProp(name, 16, matrix.GetPtr());
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTextureOffset(FastPropertyName name, const Vector2f& offset)
{
    VexelPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Offset = VexelPropertySheet::SavedVector2{offset.x, offset.y};
    EnsureProperties();
    m_PropertiesChanged = true;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetTextureOffset(name, offset.x, offset.y);
    UpdateHashesOnPropertyChange(name);
}

void Material::SetTextureScale(FastPropertyName name, const Vector2f& scale)
{
    VexelPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Scale = VexelPropertySheet::SavedVector2{scale.x, scale.y};
    EnsureProperties();
    m_PropertiesChanged = true;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetTextureScale(name, scale.x, scale.y);
    UpdateHashesOnPropertyChange(name);
}

// Components 0 and 1 are the scale's x and y, 2 and 3 the offset's. Component 2 with 0.5, for
// example, moves the texture by 0.5 in x and leaves the scale alone.
void Material::SetTextureScaleAndOffsetIndexed(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    VexelPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
    {
        float* placement[] = {&saved->second.m_Scale.x, &saved->second.m_Scale.y, &saved->second.m_Offset.x,
                              &saved->second.m_Offset.y};
        *placement[component] = value;
    }
    EnsureProperties();
    m_PropertiesChanged = true;
    if (m_PropertySheet != nullptr)
        m_PropertySheet->SetTextureScaleAndOffsetIndexed(name, component, value);
    UpdateHashesOnPropertyChange(name);
}

bool Material::HasProperty(FastPropertyName name)
{
    EnsureProperties();
    return m_PropertySheet != nullptr && m_PropertySheet->HasProperty(name);
}

// The saved entry is changed before the shader is looked at, so a material whose shader is not
// loaded still remembers the texture for a later sheet build.
void Material::SetTexture(FastPropertyName name, Texture* texture)
{
    VexelPropertySheet::TexEnvMap::iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    if (saved != m_SavedProperties.m_TexEnvs.end())
        saved->second.m_Texture = PPtr<Texture>(texture);
    Shader* shader = ResolveShader();
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return;
    EnsureProperties();
    if (m_PropertySheet == nullptr)
        return;
    m_PropertiesChanged = true;
    VexelPropertySheet::BindTexture(*m_PropertySheet, name, texture);
    UpdateHashesOnPropertyChange(name);
}

// Reads the saved view and does not build a sheet, so a texture bound in the sheet under a name
// without a saved entry is not found here.
Texture* Material::GetTexture(FastPropertyName name) const
{
    VexelPropertySheet::TexEnvMap::const_iterator saved = m_SavedProperties.m_TexEnvs.find(name);
    return saved != m_SavedProperties.m_TexEnvs.end() ? static_cast<Texture*>(saved->second.m_Texture) : nullptr;
}
}  // namespace Vexel
