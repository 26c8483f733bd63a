// Texture: the abstract base of every texture. It owns the device texture
// id, the sampler settings every texture has (filter, anisotropy, mip bias,
// wrap) and the list of shader texture environments that reference it.
// Beside it stand the process-wide anisotropy limits, the master texture
// limit (how many top mip levels every upload skips) and the map from
// device texture id to texture.
//
// Without a graphics device (the tools, a headless player) a texture gets
// its device id when it first needs one, and uploads do nothing.
#pragma once

#include <map>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/TextureFormat.h"

class ImageReference;

namespace Facetry
{
class TexEnv;
}

// The sampler settings, stored as "GLTextureSettings".
struct TextureSettings
{
    int m_FilterMode = kTexFilterBilinear;
    int m_Aniso = 1;
    float m_MipBias = 0.0f;
    int m_WrapMode = kTexWrapRepeat;

    static const char* GetTypeString() { return "GLTextureSettings"; }

    void Reset() { *this = TextureSettings(); }
    // Filter mode to 0..2, wrap mode to 0..1.
    void CheckConsistency();
    // A filter or wrap mode read from stored data outside its modes gets
    // the default, with an error: the device takes only the modes it knows.
    void CheckStoredModes();
    // Sends the settings to the device; the last flag has no effect.
    void Apply(TextureID texture, TextureDimension dimension, bool hasMipMap, TextureColorSpace colorSpace,
               bool unused = false) const;
    // The anisotropy the device receives for these settings.
    int GetEffectiveAniso() const;

    // Stored as given; a minimum below 1 or a maximum above 16 is asserted.
    static void SetAnisoLimits(int minimum, int maximum);
    static void GetAnisoLimits(int& minimum, int& maximum);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
        if (transfer.IsReading())
            CheckStoredModes();
    }
};

class Texture : public NamedObject
{
    VX_DECLARE_OBJECT(Texture, NamedObject, 27, true)
public:
    // The texture id of procedural textures, which the texture-wide reloads
    // leave to their materials.
    static constexpr int kProceduralTextureClassID = 186;

    Texture(MemLabelId label, ObjectCreationMode mode);
    ~Texture() override;

    // --- operations of every texture kind ---
    virtual TextureDimension GetDimension() const = 0;
    // Copies mip 0 of one image into the view; false when it cannot.
    virtual bool ExtractImage(ImageReference* image, int imageIndex = 0) const = 0;
    virtual TextureID GetUnscaledTextureID() const { return m_TexID; }
    virtual int GetDataWidth() const = 0;
    virtual int GetDataHeight() const = 0;
    virtual bool IsNPOTAllowed() const { return false; }
    virtual int GetGLWidth() const { return GetDataWidth(); }
    virtual int GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const = 0;
    virtual int CountMipmaps() const = 0;
    virtual void ApplySettings();
    virtual void UnloadFromGfxDevice(bool forceUnloadAll) = 0;
    virtual void UploadToGfxDevice() = 0;

    // --- Object ---
    bool MainThreadCleanup() override;
    void CheckConsistency() override;
    void Reset() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }

    // --- settings; each setter applies only a changed value ---
    const TextureSettings& GetSettings() const { return m_TextureSettings; }
    TextureSettings& GetSettings() { return m_TextureSettings; }
    void SetFilterMode(int mode);
    int GetFilterMode() const { return m_TextureSettings.m_FilterMode; }
    void SetWrapMode(int mode);
    int GetWrapMode() const { return m_TextureSettings.m_WrapMode; }
    void SetMipMapBias(float bias);
    float GetMipMapBias() const { return m_TextureSettings.m_MipBias; }
    void SetAnisoLevel(int level);
    int GetAnisoLevel() const { return m_TextureSettings.m_Aniso; }
    void SetUsageMode(TextureUsageMode mode);
    TextureUsageMode GetUsageMode() const { return m_UsageMode; }
    void SetStoredColorSpace(TextureColorSpace space);
    void SetStoredColorSpaceNoDirtyNoApply(TextureColorSpace space) { m_ColorSpace = space; }
    TextureColorSpace GetStoredColorSpace() const { return m_ColorSpace; }
    // The stored colour space while the player renders in linear space, else
    // 0: what uploads and sampler settings receive.
    TextureColorSpace GetActiveTextureColorSpace() const;

    // The device texture id; made when a device exists and none was made.
    // Virtual so the property sheets of the device layer reach it through
    // the object rather than through this library.
    virtual TextureID GetTextureID() const;
    float GetUVScaleX() const { return m_UVScaleX; }
    float GetUVScaleY() const { return m_UVScaleY; }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    void SetUVScale(float x, float y);
    void SetTexelSize(float x, float y);

    // --- the shader texture environments that reference the texture ---
    void AddTexEnvUser(Facetry::TexEnv* texEnv);
    void RemoveTexEnvUser(Facetry::TexEnv* texEnv, int index);
    void ClearTexEnvUsers();
    const std::vector<Facetry::TexEnv*>& GetTexEnvUsers() const { return m_TexEnvUsers; }
    void NotifyMipBiasChanged();
    void NotifyUVScaleChanged();

    // --- process-wide state ---
    static void SetMasterTextureLimit(int limit, bool reloadTextures = true);
    static int GetMasterTextureLimit();
    static void ReloadAll(bool unload = true, bool load = true, bool forceUnloadAll = false);
    // 0 off, 1 per texture, 2 forced.
    static void SetAnisoLimit(int mode);
    static int GetAnisoLimit();
    // The map from device texture id to texture.
    static Texture* FindTextureByID(TextureID texture);
    static void RegisterTextureID(TextureID texture, Texture* owner);
    static void UnregisterTextureID(TextureID texture);
    // What the texture-wide reloads call for procedural materials after the
    // textures (sprites are told directly).
    static void SetProceduralReloadHook(void (*procedural)(bool unload, bool load));
    // Forgets the process-wide state (tests and engine shut-down).
    static void ResetStaticState();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

protected:
    TextureSettings m_TextureSettings;
    mutable TextureID m_TexID = 0;
    TextureUsageMode m_UsageMode = 0;
    TextureColorSpace m_ColorSpace = 0;
    float m_UVScaleX = 1.0f, m_UVScaleY = 1.0f;
    float m_TexelSizeX = 1.0f, m_TexelSizeY = 1.0f;

private:
    std::vector<Facetry::TexEnv*> m_TexEnvUsers;
    bool m_CleanedUp = false;
};

// Logs an error with the object as its context.
void ErrorStringForObject(const std::string& message, const Object& object);

// Whether the device accepts non-power-of-two sizes for a texture with or
// without mip maps (level 2, or above 0 without mip maps).
bool IsNPOTTextureAllowed(bool hasMipMap);
// Frees a device texture id (nothing without a device or for 0).
void FreeDeviceTextureID(TextureID texture);
// Every loaded object of the class or its subclasses, ascending ids.
template <class T>
std::vector<T*> FindLoadedObjectsOfType()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(T::kClassID, &objects, true);
    std::vector<T*> result;
    result.reserve(objects.size());
    for (Object* object : objects)
        result.push_back(static_cast<T*>(object));
    return result;
}

// An object of a registered class made at run time: a new instance id,
// reset, then awoken with mode; null when the class is not registered.
template <class T>
T* CreateObjectFromCode(AwakeFromLoadMode mode = kInstantiateOrCreateFromCodeAwakeFromLoad,
                        MemLabelId label = kMemBaseObject)
{
    T* object = static_cast<T*>(Object::Produce(T::kClassID, 0, label, kCreateObjectDefault));
    if (object == nullptr)
        return nullptr;
    object->Reset();
    object->AwakeFromLoad(mode);
    return object;
}
