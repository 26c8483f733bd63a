// RenderSettings: the per-level settings of fog, ambient light, the
// skybox material, halos, lens flares and the default spot cookie. It
// pushes the fog to the device and the shader system, gives the render
// loops the ambient light and the flares a fog factor.
#pragma once

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/StoredEnum.h"

class GfxDevice;

class RenderSettings : public LevelGameManager
{
    VX_DECLARE_OBJECT(RenderSettings, LevelGameManager, 104, false)
    VX_DECLARE_TRANSFER_REDIRECTS(RenderSettings)
public:
    RenderSettings(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

    static void InitializeClass();
    // Generates the built-in textures (the device exists by then).
    static void PostInitializeClass();
    // Forgets the built-in textures, which went with the other objects, so
    // that an engine started again in the same process makes them anew.
    static void CleanupClass();

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // Fog mode (0 when fog is off) to the shader system; start, end,
    // density and colour to the device's built-in values.
    void ApplyFog() const;
    // "_HaloFalloff" to the level's halo texture, else the built-in one.
    void ApplyHaloTexture() const;
    // Every light builds its halo and flare again from the strengths here.
    static void ApplyFlareAndHaloStrength();
    // The ambient light, linear in a linear colour space, halved.
    void SetupAmbient() const;
    // 1 - exp(-(density * distance)^2), 0 with fog off.
    float CalcFogFactor(float distance) const;

    bool GetUseFog() const { return m_Fog != 0; }
    void SetUseFog(bool fog);
    int GetFogMode() const { return m_FogMode; }
    void SetFogMode(int mode);
    void SetFogColor(const ColorRGBAf& color);
    void SetFogDensity(float density);
    void SetLinearFogStart(float start);
    void SetLinearFogEnd(float end);
    const ColorRGBAf& GetAmbientLight() const { return m_AmbientLight; }
    void SetAmbientLight(const ColorRGBAf& color) { m_AmbientLight = color; }
    Vexel::Material* GetSkyboxMaterial() const { return m_SkyboxMaterial; }
    void SetSkyboxMaterial(Vexel::Material* material) { m_SkyboxMaterial = material; }
    float GetHaloStrength() const { return m_HaloStrength; }
    float GetFlareStrength() const { return m_FlareStrength; }
    float GetFlareFadeSpeed() const { return m_FlareFadeSpeed; }
    // The level's spot cookie, else the built-in "Soft.psd" (null when the
    // built-in resources do not hold it).
    Texture2D* GetDefaultSpotCookie() const;
    void SetDefaultSpotCookie(Texture2D* cookie) { m_SpotCookie = cookie; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    uint8_t m_Fog = 0;
    ColorRGBAf m_FogColor{0.5f, 0.5f, 0.5f, 1.0f};
    int m_FogMode = 3;
    float m_FogDensity = 0.01f;
    float m_LinearFogStart = 0.0f;
    float m_LinearFogEnd = 300.0f;
    ColorRGBAf m_AmbientLight{0.2f, 0.2f, 0.2f, 1.0f};
    PPtr<Vexel::Material> m_SkyboxMaterial;
    float m_HaloStrength = 0.5f;
    float m_FlareStrength = 1.0f;
    float m_FlareFadeSpeed = 3.0f;
    PPtr<Texture2D> m_HaloTexture;
    PPtr<Texture2D> m_SpotCookie;
};

// The current level's render settings, or null before a level has them.
RenderSettings* GetRenderSettingsPtr();
RenderSettings& GetRenderSettings();

template <class TransferFunction>
void RenderSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Fog, "m_Fog");
    transfer.Align();
    transfer.Transfer(m_FogColor, "m_FogColor");
    transfer.Transfer(m_FogMode, "m_FogMode");
    // The device and the shaders' fog variants know only their modes.
    if (transfer.IsReading())
        CheckEnumRange(m_FogMode, kFogDisabled, kFogExp2, kFogExp2, "Fog mode");
    transfer.Transfer(m_FogDensity, "m_FogDensity");
    transfer.Transfer(m_LinearFogStart, "m_LinearFogStart");
    transfer.Transfer(m_LinearFogEnd, "m_LinearFogEnd");
    transfer.Transfer(m_AmbientLight, "m_AmbientLight");
    transfer.Transfer(m_SkyboxMaterial, "m_SkyboxMaterial");
    transfer.Transfer(m_HaloStrength, "m_HaloStrength");
    transfer.Transfer(m_FlareStrength, "m_FlareStrength");
    transfer.Transfer(m_FlareFadeSpeed, "m_FlareFadeSpeed");
    transfer.Transfer(m_HaloTexture, "m_HaloTexture");
    transfer.Transfer(m_SpotCookie, "m_SpotCookie");
}
