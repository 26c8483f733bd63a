// Texture: sampler settings, device ids, texture environment users and the
// process-wide texture state.
#include "Runtime/Graphics/Texture.h"

#include <algorithm>

#include "External/facetry/Library/TexEnv.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Sprite.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StoredEnum.h"

namespace
{
// The range GetEffectiveAniso fits a texture's level into. The starting values are those
// SetAnisoLimit installs for mode 1, the initial gAnisoMode.
int gUserMinAniso = 1;
int gUserMaxAniso = 16;
int gAnisoMode = 1;
constexpr int kForcedMinAniso = 9;
constexpr int kForcedMaxAniso = 16;
int gMasterTextureLimit = 0;
// Borrowed pointers: a texture removes its id in MainThreadCleanup, so that a lookup does not
// return a destroyed one.
std::map<TextureID, Texture*> gTextureIDMap;
void (*gReloadProcedural)(bool, bool) = nullptr;

// Runs after the plain textures have been handled. Procedural textures are reloaded through the
// hook; while none is installed they are left as they are. Sprites come last and are reloaded
// whatever the two flags say.
void ReloadDependents(bool unload, bool load)
{
    if (gReloadProcedural != nullptr)
        gReloadProcedural(unload, load);
    Sprite::ReloadAll();
}

// The environments that bind a texture take its UV scale and mip bias and
// join its user list through this. Installed as soon as the texture classes
// are part of the program: an environment can only be given a texture once
// there is one.
class TextureUsers final : public Facetry::ITextureUsers
{
public:
    Vector2f GetUVScale(const Texture& texture) const override
    {
        return Vector2f(texture.GetUVScaleX(), texture.GetUVScaleY());
    }
    float GetMipBias(const Texture& texture) const override { return texture.GetMipMapBias(); }
    void AddUser(const Texture& texture, Facetry::TexEnv& env) const override
    {
        // The interface passes textures as const, but the user list is part of the texture, so the
        // cast is needed to change it.
        const_cast<Texture&>(texture).AddTexEnvUser(&env);
    }
    void RemoveUser(const Texture& texture, Facetry::TexEnv& env) const override
    {
        // The index is the one AddTexEnvUser gave the environment, which makes the removal a
        // direct access instead of a search.
        const_cast<Texture&>(texture).RemoveTexEnvUser(&env, static_cast<int>(env.GetUserIndex()));
    }
};
// Never destroyed: environments may leave their lists at the process's end.
[[maybe_unused]] const bool gTextureUsersInstalled = (Facetry::SetITextureUsers(new TextureUsers()), true);
} // namespace

// --- TextureSettings ---

void TextureSettings::CheckConsistency()
{
    // Out-of-range values go to the nearest valid one: a filter mode of 7 becomes 2, and -1
    // becomes 0.
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

void TextureSettings::CheckStoredModes()
{
    CheckEnumRange(m_FilterMode, kTexFilterNearest, kTexFilterTrilinear, kTexFilterBilinear, "Texture filter mode");
    CheckEnumRange(m_WrapMode, kTexWrapRepeat, kTexWrapClamp, kTexWrapRepeat, "Texture wrap mode");
}

// Level 0 and nearest filtering opt out before the limits apply, so a forced minimum does not
// touch them. With limits 9 and 16, level 0 gives 1, level 4 gives 9, level 12 stays 12 and level
// 20 gives 16.
int TextureSettings::GetEffectiveAniso() const
{
    if (m_Aniso == 0 || m_FilterMode == kTexFilterNearest)
        return 1;
    if (m_Aniso < gUserMinAniso)
        return gUserMinAniso;
    return std::min(m_Aniso, gUserMaxAniso);
}

void TextureSettings::Apply(TextureID texture, TextureDimension dimension, bool hasMipMap, TextureColorSpace colorSpace,
                            bool) const
{
    // Without a device or an id nothing is sent; the settings stay stored and reach the device
    // with a later ApplySettings.
    if (!IsGfxDevice() || texture == 0)
        return;
    GetGfxDevice().SetTextureParams(texture, dimension, static_cast<TextureFilterMode>(m_FilterMode),
                                    static_cast<TextureWrapMode>(m_WrapMode), GetEffectiveAniso(), hasMipMap,
                                    colorSpace);
}

// The values are stored before they are checked, and the checks report without clamping. Textures
// already set up keep their old level until their settings are applied again, which SetAnisoLimit
// does.
void TextureSettings::SetAnisoLimits(int minimum, int maximum)
{
    gUserMinAniso = minimum;
    gUserMaxAniso = maximum;
    if (minimum < 1)
        AssertString("gUserMinAniso < 1");
    if (maximum > 16)
        AssertString("gUserMaxAniso > 16");
}

void TextureSettings::GetAnisoLimits(int& minimum, int& maximum)
{
    minimum = gUserMinAniso;
    maximum = gUserMaxAniso;
}

// --- Texture ---

void ErrorStringForObject(const std::string& message, const Object& object)
{
    DebugStringToFile(message.c_str(), 0, "", __LINE__, kLogModeError, object.GetInstanceID());
}

bool IsNPOTTextureAllowed(bool hasMipMap)
{
    // Support level 1 admits such sizes only without mipmaps, level 2 with them as well, and level
    // 0 not at all.
    return hasMipMap ? gGraphicsCaps.npotSupport == 2 : gGraphicsCaps.npotSupport > 0;
}

void FreeDeviceTextureID(TextureID texture)
{
    if (texture != 0 && IsGfxDevice())
        GetGfxDevice().FreeTextureID(texture);
}

Texture::Texture(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    // Without a device the id stays 0, and GetTextureID makes one on first use.
    if (IsGfxDevice())
        m_TexID = GetGfxDevice().CreateTextureID();
}

Texture::~Texture()
{
    Texture::MainThreadCleanup();
    // An environment may have bound the texture after its clean-up.
    ClearTexEnvUsers();
}

bool Texture::MainThreadCleanup()
{
    if (m_CleanedUp)
        return false;
    // Set before the id is dropped, because GetTextureID creates a new id whenever it finds 0 on a
    // texture that is not cleaned up. The id leaves the map before it is freed, so the map does
    // not keep an id the device has taken back. The result tells whether this call did the work.
    m_CleanedUp = true;
    UnregisterTextureID(m_TexID);
    FreeDeviceTextureID(m_TexID);
    m_TexID = 0;
    ClearTexEnvUsers();
    return true;
}

void Texture::CheckConsistency()
{
    m_TextureSettings.CheckConsistency();
}

void Texture::Reset()
{
    NamedObject::Reset();
    m_UsageMode = 0;
    m_ColorSpace = 0;
}

TextureID Texture::GetTextureID() const
{
    // After the clean-up 0 is returned instead of a new id, since MainThreadCleanup does its work
    // only once and nothing would free that id.
    if (m_TexID == 0 && !m_CleanedUp && IsGfxDevice())
        m_TexID = GetGfxDevice().CreateTextureID();
    return m_TexID;
}

TextureColorSpace Texture::GetActiveTextureColorSpace() const
{
    // The stored colour space counts only while the active one is 1; otherwise 0 is used whatever
    // is stored.
    return GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

// The mip bias is not among the values sent to the device here. The bound environments hold it, so
// they are told separately.
void Texture::ApplySettings()
{
    m_TextureSettings.Apply(GetTextureID(), GetDimension(), HasMipMap(), GetActiveTextureColorSpace());
    NotifyMipBiasChanged();
}

void Texture::SetFilterMode(int mode)
{
    CheckEnumRange(mode, kTexFilterNearest, kTexFilterTrilinear, kTexFilterBilinear, "Texture filter mode");
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    CheckEnumRange(mode, kTexWrapRepeat, kTexWrapClamp, kTexWrapRepeat, "Texture wrap mode");
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetMipMapBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetAnisoLevel(int level)
{
    if (m_TextureSettings.m_Aniso == level)
        return;
    m_TextureSettings.m_Aniso = level;
    ApplySettings();
}

void Texture::SetUsageMode(TextureUsageMode mode)
{
    if (m_UsageMode == mode)
        return;
    m_UsageMode = mode;
    ApplySettings();
}

void Texture::SetStoredColorSpace(TextureColorSpace space)
{
    if (m_ColorSpace == space)
        return;
    m_ColorSpace = space;
    ApplySettings();
}

void Texture::SetUVScale(float x, float y)
{
    // Only stores the scale. Environments that are already bound learn of it through
    // NotifyUVScaleChanged, which the caller has to run.
    m_UVScaleX = x;
    m_UVScaleY = y;
}

void Texture::SetTexelSize(float x, float y)
{
    m_TexelSizeX = x;
    m_TexelSizeY = y;
}

void Texture::AddTexEnvUser(Facetry::TexEnv* texEnv)
{
    // The size before the append is the new user's position: 0 for the first, 1 for the second.
    // Each environment keeps its position so that RemoveTexEnvUser can find it directly.
    texEnv->SetTextureUser(this, static_cast<uint32_t>(m_TexEnvUsers.size()));
    m_TexEnvUsers.push_back(texEnv);
}

void Texture::RemoveTexEnvUser(Facetry::TexEnv* texEnv, int index)
{
    // A stale index, or one that belongs to another environment, changes nothing.
    if (index < 0 || index >= static_cast<int>(m_TexEnvUsers.size()) || m_TexEnvUsers[index] != texEnv)
        return;
    // The last user fills the gap, so removal takes constant time but does not keep the order.
    // Removing the first of three leaves the third at index 0 and the second at 1.
    Facetry::TexEnv* last = m_TexEnvUsers.back();
    m_TexEnvUsers[index] = last;
    last->SetTextureUser(this, static_cast<uint32_t>(index));
    m_TexEnvUsers.pop_back();
    // Has to come last: when the removed environment is itself the last one, the call above has
    // just given it this texture again.
    texEnv->SetTextureUser(nullptr, 0);
}

void Texture::ClearTexEnvUsers()
{
    for (Facetry::TexEnv* user : m_TexEnvUsers)
        user->SetTextureUser(nullptr, 0);
    // Swapping with an empty vector also releases the storage, which clear would keep.
    std::vector<Facetry::TexEnv*>().swap(m_TexEnvUsers);
}

void Texture::NotifyMipBiasChanged()
{
    for (Facetry::TexEnv* user : m_TexEnvUsers)
        user->TextureMipBiasChanged(m_TextureSettings.m_MipBias);
}

void Texture::NotifyUVScaleChanged()
{
    for (Facetry::TexEnv* user : m_TexEnvUsers)
        user->TextureUVScaleChanged(m_UVScaleX, m_UVScaleY);
}

void Texture::SetMasterTextureLimit(int limit, bool reloadTextures)
{
    if (limit == gMasterTextureLimit)
        return;
    gMasterTextureLimit = limit;
    // Without a reload the new limit is only stored; textures already on the device stay as they
    // were uploaded.
    if (!reloadTextures)
        return;
    for (Texture* texture : FindLoadedObjectsOfType<Texture>())
    {
        // Procedural textures are reloaded through the hook in ReloadDependents, not uploaded one
        // by one here.
        if (texture->GetClassID() == kProceduralTextureClassID)
            continue;
        texture->UnloadFromGfxDevice(false);
        texture->UploadToGfxDevice();
    }
    ReloadDependents(true, true);
}

int Texture::GetMasterTextureLimit()
{
    return gMasterTextureLimit;
}

void Texture::ReloadAll(bool unload, bool load, bool forceUnloadAll)
{
    for (Texture* texture : FindLoadedObjectsOfType<Texture>())
    {
        if (texture->GetClassID() == kProceduralTextureClassID)
            continue;
        if (unload)
        {
            texture->UnloadFromGfxDevice(forceUnloadAll);
            // Unlike SetMasterTextureLimit, this also detaches the environments, so they must be
            // given the texture again after the reload.
            texture->ClearTexEnvUsers();
        }
        if (load)
            texture->UploadToGfxDevice();
    }
    ReloadDependents(unload, load);
}

void Texture::SetAnisoLimit(int mode)
{
    if (mode == gAnisoMode)
        return;
    gAnisoMode = mode;
    // Mode 2 raises low levels to 9, mode 0 turns anisotropy off by fixing the range at 1, and
    // other values give the full range of 1 to 16.
    if (mode == 2)
        TextureSettings::SetAnisoLimits(kForcedMinAniso, kForcedMaxAniso);
    else if (mode == 0)
        TextureSettings::SetAnisoLimits(1, 1);
    else
        TextureSettings::SetAnisoLimits(1, 16);
    // The limits reach the device only through the texture parameters, so they are sent again for
    // every loaded texture, procedural ones included.
    for (Texture* texture : FindLoadedObjectsOfType<Texture>())
        texture->ApplySettings();
}

int Texture::GetAnisoLimit()
{
    return gAnisoMode;
}

Texture* Texture::FindTextureByID(TextureID texture)
{
    const auto it = gTextureIDMap.find(texture);
    return it == gTextureIDMap.end() ? nullptr : it->second;
}

void Texture::RegisterTextureID(TextureID texture, Texture* owner)
{
    // Id 0 means no id and is ignored. Registering an id again replaces its owner.
    if (texture != 0)
        gTextureIDMap[texture] = owner;
}

void Texture::UnregisterTextureID(TextureID texture)
{
    gTextureIDMap.erase(texture);
}

void Texture::SetProceduralReloadHook(void (*procedural)(bool unload, bool load))
{
    // There is one slot: a new hook replaces the old one, and null switches the procedural reload
    // off.
    gReloadProcedural = procedural;
}

void Texture::ResetStaticState()
{
    // Puts back the starting values without applying them to loaded textures. The reload hook is
    // kept.
    gUserMinAniso = 1;
    gUserMaxAniso = 16;
    gAnisoMode = 1;
    gMasterTextureLimit = 0;
    gTextureIDMap.clear();
}
