// Lightmap settings: the lightmap list and its texture-id cache, appends
// of additively loaded levels, and the per-object lightmap, matrix and
// render-option set-up of the render loops.
#include "Runtime/Camera/LightmapSettings.h"

#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/ShaderPass.h"
#include "External/facetry/Library/SubShader.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Interfaces/IScriptComponents.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Keeps a list of lightmaps beside a cache of their texture ids and binds one entry per drawn
// object. A change of the list has to be followed by Rebuild, because SetupObjectLightmaps takes
// both its bounds check and its ids from the cache alone. When a level is loaded additively,
// MergeLightmapData, reached through a callback set in InitializeClass, first shifts the indices
// of the loaded objects and then appends the loaded lightmaps. The last functions decide by the
// quality settings whether a shader pass is drawn.
struct LightmapKeywords
{
    int lightmapOff = keywords::Create("LIGHTMAP_OFF");
    int lightmapOn = keywords::Create("LIGHTMAP_ON");
    int dirLightmapOff = keywords::Create("DIRLIGHTMAP_OFF");
    int dirLightmapOn = keywords::Create("DIRLIGHTMAP_ON");
};

const LightmapKeywords& GetLightmapKeywords()
{
    static const LightmapKeywords instance;
    return instance;
}

void SelectKeyword(int on, int off)
{
    g_ShaderKeywords.Enable(on);
    g_ShaderKeywords.Disable(off);
}

TextureID ResolveID(const PPtr<Texture2D>& reference)
{
    Texture2D* texture = reference;
    return texture != nullptr ? texture->GetTextureID() : 0;
}
}  // namespace

LightmapSettings* GetLightmapSettingsPtr()
{
    return static_cast<LightmapSettings*>(GetManagerPtrFromContext(ManagerContext::kLightmapSettings));
}

LightmapSettings& GetLightmapSettings()
{
    return *GetLightmapSettingsPtr();
}

LightProbes* GetLightProbes()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

// The pointer given to SetLightProbes is not deleted here; whoever provides the probes owns them
// and keeps them alive while they are set.
LightmapSettings::~LightmapSettings() = default;

const char* const LightmapSettings::kLightmapsModeNames[4] = {"Single Lightmaps", "Dual Lightmaps",
                                                              "Directional Lightmaps", "RNM"};

const char* LightmapSettings::LightmapsModeName(int mode)
{
    return mode >= 0 && mode < 4 ? kLightmapsModeNames[mode] : "Unknown";
}

void LightmapSettings::InitializeClass() { GetLevelLoadingServices().MergeLightmapData = &MergeLightmapData; }

void LightmapSettings::CleanupClass()
{
    LevelLoadingServices& services = GetLevelLoadingServices();
    // The slot is cleared only if it still holds this function, so a different handler installed
    // since then stays in place.
    if (services.MergeLightmapData == &MergeLightmapData)
        services.MergeLightmapData = nullptr;
}

namespace
{
constexpr int kScriptBehaviourClassID = 114;
constexpr int kScriptClassID = 115;

void ShiftTerrainScripts(AwakeFromLoadQueue& queue, int offset)
{
    IScriptComponents* scripts = GetIScriptComponents();
    BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
    Object* terrain = resources != nullptr ? resources->GetResource(kScriptClassID, "Terrain") : nullptr;
    if (scripts == nullptr || terrain == nullptr)
        return;
    for (const AwakeFromLoadQueue::Item& item : queue.GetItemArray(AwakeFromLoadQueue::kMonoBehaviourQueue))
    {
        Object* object = Object::IDToPointerNoThreadCheck(item.instanceID);
        // The message goes only to script components whose script asset is the Terrain one; they
        // receive the offset and not a finished index.
        if (object == nullptr || !object->IsDerivedFrom(kScriptBehaviourClassID) ||
            scripts->ScriptAssetOf(*object) != terrain->GetInstanceID())
            continue;
        MessageData data;
        data.SetInt(offset);
        Vexel::SendMessageDirect(*object, kShiftLightmapIndex, data);
    }
}
}  // namespace

void PatchRendererLightmapIndices(AwakeFromLoadQueue& queue)
{
    const LightmapSettings* current = GetLightmapSettingsPtr();
    // The offset is the length of the list before the append, so this runs ahead of
    // AppendLightmaps. With 3 current lightmaps a loaded index 0 becomes 3, the place where the
    // first appended one lands.
    const int offset = current != nullptr ? static_cast<int>(current->GetLightmaps().size()) : 0;
    if (offset == 0)
        return;
    for (const AwakeFromLoadQueue::Item& item : queue.GetItemArray(AwakeFromLoadQueue::kGameObjectAndComponentQueue))
    {
        Object* object = Object::IDToPointerNoThreadCheck(item.instanceID);
        if (object == nullptr || !object->IsDerivedFrom(Renderer::kClassID))
            continue;
        Renderer& renderer = *static_cast<Renderer*>(object);
        if (!renderer.IsLightmappedForRendering())
            continue;
        const int shifted = renderer.GetLightmapIndexInt() + offset;
        // With an offset of 4, index 249 becomes 253 and is kept, while 250 would become 254 and
        // is replaced by -1.
        renderer.SetLightmapIndexInt(shifted < BaseRenderer::kLightmapShadowsOnly ? shifted : -1);
    }
    ShiftTerrainScripts(queue, offset);
}

void MergeLightmapData(AwakeFromLoadQueue& queue)
{
    LightmapSettings* loaded = nullptr;
    for (const AwakeFromLoadQueue::Item& item : queue.GetItemArray(AwakeFromLoadQueue::kManagersQueue))
    {
        Object* object = PPtr<Object>(item.instanceID);
        if (IsDerivedFromClass<LightmapSettings>(object))
        {
            loaded = static_cast<LightmapSettings*>(object);
            break;
        }
    }
    if (loaded == nullptr)
        return;
    LightmapSettings* current = GetLightmapSettingsPtr();
    if (current != nullptr && current != loaded && !loaded->GetLightmaps().empty())
    {
        if (loaded->GetLightmapsMode() != current->GetLightmapsMode())
        {
            const char* kept = LightmapSettings::LightmapsModeName(current->GetLightmapsMode());
            WarningString(Format("The loaded level has a different lightmaps mode than the current one. Current: %s. "
                                 "Loaded: %s. Will use: %s.",
                                 kept, LightmapSettings::LightmapsModeName(loaded->GetLightmapsMode()), kept));
        }
        // Patching comes first: once 2 lightmaps were appended to 3, the offset would read 5 and
        // the loaded indices would point 2 entries too far.
        PatchRendererLightmapIndices(queue);
        current->AppendLightmaps(loaded->GetLightmaps());
    }
    // The loaded level's own settings never become the current ones.
    if (current != loaded)
        Vexel::DestroyObjectHighLevel(loaded);
}

void LightmapSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A stored list longer than any append could make is cut like one.
    int allowed = 0;
    LimitLightmapCount(0, static_cast<int>(m_Lightmaps.size()), allowed);
    m_Lightmaps.resize(static_cast<size_t>(allowed));
    Rebuild();
}

void LightmapSettings::Rebuild()
{
    // The cache has one entry per lightmap, in the same order. Ids are read once here, so a
    // texture whose id changes later is still cached under its old id until the next rebuild.
    m_TextureIDs.assign(m_Lightmaps.size(), TextureIDs());
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        m_TextureIDs[i].ids[0] = ResolveID(m_Lightmaps[i].m_Lightmap);
        m_TextureIDs[i].ids[1] = ResolveID(m_Lightmaps[i].m_IndirectLightmap);
        m_TextureIDs[i].ids[2] = ResolveID(m_Lightmaps[i].m_ThirdLightmap);
    }
}

void LightmapSettings::SetLightmaps(const std::vector<LightmapData>& lightmaps)
{
    // The argument must not be this object's own list, as returned by GetLightmaps, because that
    // list is emptied before the argument is read.
    m_Lightmaps.clear();
    AppendLightmaps(lightmaps);
    // AppendLightmaps returns before its own rebuild when nothing is added, so this call is what
    // empties the cache for an empty list.
    Rebuild();
}

void LightmapSettings::LimitLightmapCount(int current, int adding, int& allowed) const
{
    allowed = adding;
    if (current + adding <= kMaxLightmaps)
        return;
    // With 250 lightmaps present and 10 to add, 260 exceeds 254 and 4 are allowed. The clamp to 0
    // covers a list that is already over the limit.
    allowed = kMaxLightmaps - current < 0 ? 0 : kMaxLightmaps - current;
    const std::string message =
        Format("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i "
               "lightmaps. Objects that use lightmaps past that limit won't get proper lightmaps.",
               adding, kMaxLightmaps, allowed);
    DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeError, GetInstanceID());
}

void LightmapSettings::AppendLightmaps(const std::vector<LightmapData>& incoming)
{
    const int current = static_cast<int>(m_Lightmaps.size());
    int adding = 0;
    LimitLightmapCount(current, static_cast<int>(incoming.size()), adding);
    if (adding <= 0)
        return;
    m_Lightmaps.insert(m_Lightmaps.end(), incoming.begin(), incoming.begin() + adding);
    Rebuild();
}

bool SetupObjectLightmaps(const LightmapSettings& settings, unsigned int lightmapIndex, const Vector4f& tilingOffset,
                          bool setMatrix)
{
    const LightmapKeywords& kw = GetLightmapKeywords();
    // The index is unsigned, so a -1 converted to it becomes huge and fails the first test, which
    // also guards the cache lookup. An entry whose main texture is missing counts as not
    // lightmapped.
    if (lightmapIndex < static_cast<unsigned int>(settings.GetCachedLightmapCount()) &&
        settings.GetCachedTextureIDs(static_cast<int>(lightmapIndex))[0] != 0)
    {
        SelectKeyword(kw.lightmapOn, kw.lightmapOff);
        if (settings.GetLightmapsMode() == kDirectionalLightmapsMode)
            SelectKeyword(kw.dirLightmapOn, kw.dirLightmapOff);
        else
            SelectKeyword(kw.dirLightmapOff, kw.dirLightmapOn);

        TextureID ids[3];
        for (int i = 0; i < 3; ++i)
            ids[i] = settings.GetCachedTextureIDs(static_cast<int>(lightmapIndex))[i];
        // Black replaces a missing second or third texture, so the slot does not keep what the
        // previous object bound. The third is not stored with a level and takes this path until
        // code sets it.
        for (int i = 1; i < 3; ++i)
            if (ids[i] == 0)
                ids[i] = builtintex::GetBlackTextureID();

        BuiltinShaderParamValues& values = GetBuiltinShaderParamValues();
        const int slots[3] = {kShaderTexEnvVexelLightmap, kShaderTexEnvVexelLightmapInd,
                              kShaderTexEnvVexelLightmapThird};
        for (int i = 0; i < 3; ++i)
            values.GetWritableTexEnvParam(slots[i]).SetTextureInfo(ids[i], kTexDim2D, nullptr, nullptr);
        values.SetVectorParam(kShaderVecLightmapST, tilingOffset);
        if (setMatrix)
        {
            // The matrix applies the tiling to a coordinate: scale 0.5, 0.5 with offset 0.25, 0
            // sends (1, 1) to (0.75, 0.5).
            Matrix4x4f matrix = Matrix4x4f::identity;
            matrix.Get(0, 0) = tilingOffset.x;
            matrix.Get(1, 1) = tilingOffset.y;
            matrix.Get(0, 3) = tilingOffset.z;
            matrix.Get(1, 3) = tilingOffset.w;
            values.SetMatrixParam(kShaderMatLightmapMatrix, matrix);
        }
        return true;
    }
    // Both pairs go to off, since the last lightmapped object may have left them on.
    SelectKeyword(kw.lightmapOff, kw.lightmapOn);
    SelectKeyword(kw.dirLightmapOff, kw.dirLightmapOn);
    return false;
}

int GetCurrentRenderOptions()
{
    QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr && quality->GetCurrent().softVegetation ? 1 : 0;
}

bool CheckShouldRenderPass(int pass, Vexel::Material& material)
{
    Shader* shader = material.GetShader();
    // The filter rejects only passes it can inspect; without a runtime shader, or with a pass
    // number out of range, the answer is to draw.
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return true;
    Facetry::SubShader& subShader = shader->GetRuntimeShader()->GetActiveSubShader();
    if (pass < 0 || pass >= subShader.GetTotalPassCount())
        return true;
    const int required = static_cast<int>(subShader.GetPass(pass)->GetOptions() & 0xFFFF);
    // A pass is drawn when all its required bits are among the current ones. For a required 1,
    // option 1 gives 1 & 0xFFFE = 0 and draws, while option 0 gives 1 & 0xFFFF = 1 and skips. A
    // required 0 draws under any options.
    return (required & (GetCurrentRenderOptions() ^ 0xFFFF)) == 0;
}
