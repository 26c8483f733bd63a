// Light: the scene component that lights objects. It keeps the stored
// light description, derives what shading needs whenever it changes (final
// colour, cone values, light texture and keyword, the fixed-function light
// record) and joins the light manager while it is enabled on an active
// game object, together with its halo and lens flare records.
#pragma once

#include <cstdint>

#include "Runtime/Camera/BitField.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class Flare;
class GfxDevice;

enum LightType
{
    kLightSpot = 0,
    kLightDirectional = 1,
    kLightPoint = 2,
    kLightArea = 3,
};

enum LightRenderMode
{
    kLightRenderModeAuto = 0,
    kLightRenderModeImportant = 1,
    kLightRenderModeNotImportant = 2,
};

enum LightmappingMode
{
    kLightmappingRealtimeOnly = 0,
    kLightmappingAuto = 1,
    kLightmappingBakedOnly = 2,
};

struct ShadowSettings
{
    int m_Type = 0;
    int m_Resolution = -1;
    float m_Strength = 1.0f;
    float m_Bias = 0.05f;
    float m_Softness = 4.0f;
    float m_SoftnessFade = 1.0f;

    void Reset() { *this = ShadowSettings(); }

    static const char* GetTypeString() { return "ShadowSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Type, "m_Type");
        transfer.Transfer(m_Resolution, "m_Resolution");
        transfer.Transfer(m_Strength, "m_Strength");
        transfer.Transfer(m_Bias, "m_Bias");
        transfer.Transfer(m_Softness, "m_Softness");
        transfer.Transfer(m_SoftnessFade, "m_SoftnessFade");
    }
};

class Light : public Behaviour
{
    VX_DECLARE_OBJECT(Light, Behaviour, 108, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Light)
public:
    Light(MemLabelId label, ObjectCreationMode mode);
    ~Light() override;

    static void InitializeClass();
    static void CleanupClass() {}

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // Recomputes the derived values from the stored description.
    void Precalc();

    static float CalcQuadFac(float range) { return 25.0f / (range * range); }
    // Attenuation at x = (distance / range)^2: 1 / (1 + 25x), faded to 0
    // over the last fifth of the range.
    static float AttenuateNormalized(float x);
    float AttenuateApprox(float sqrDistance) const { return 1.0f / (1.0f + sqrDistance * 25.0f / (m_Range * m_Range)); }

    // The light-texture projection times worldToLight; a directional light
    // without cookie leaves out untouched.
    void GetMatrix(const Matrix4x4f* worldToLight, Matrix4x4f* out) const;
    void ComputeGfxLight(GfxVertexLight& light) const;
    void SetupVertexLight(int index, float blend);
    void SetLightKeyword() const;
    // "_LightColor0" = the final colour times blend, and the light texture
    // as "_LightTexture0".
    void SetPropsToFacetry(float blend) const;
    bool IsValidToRender() const;
    // Creates, updates or deletes the light's record in the halo manager
    // and in the flare manager: a record exists while the light is enabled
    // on an active game object and shows a halo (has a flare).
    void SetupHalo();
    void SetupFlare();

    LightType GetType() const { return static_cast<LightType>(m_Type); }
    // A stored type, render or lightmapping mode outside its values gets
    // the default, with an error (the type is cast and switched on).
    void CheckStoredModes();
    void SetType(LightType type);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color);
    float GetIntensity() const { return m_Intensity; }
    void SetIntensity(float intensity);
    float GetRange() const { return m_Range; }
    void SetRange(float range);
    float GetSpotAngle() const { return m_SpotAngle; }
    void SetSpotAngle(float angle);
    float GetCookieSize() const { return m_CookieSize; }
    void SetCookieSize(float size);
    Texture* GetCookie() const { return m_Cookie; }
    void SetCookie(Texture* cookie);
    ShadowSettings& GetShadowSettings() { return m_Shadows; }
    const ShadowSettings& GetShadowSettings() const { return m_Shadows; }
    // The light's own shadow resolution level, or the quality level's when
    // the light asks for it (-1).
    int GetFinalShadowResolution() const;
    int GetRenderMode() const { return m_RenderMode; }
    void SetRenderMode(int mode) { m_RenderMode = mode; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    int GetLightmappingMode() const { return m_Lightmapping; }
    void SetLightmappingMode(int mode) { m_Lightmapping = mode; }
    bool GetActuallyLightmapped() const { return m_ActuallyLightmapped != 0; }
    void SetActuallyLightmapped(bool baked) { m_ActuallyLightmapped = baked ? 1 : 0; }
    int GetShadowType() const { return m_Shadows.m_Type; }
    bool GetDrawHalo() const { return m_DrawHalo != 0; }
    void SetDrawHalo(bool halo);
    Flare* GetFlare() const;
    void SetFlare(Flare* flare);
    // 0 without a halo record, -1 without a flare record.
    int GetHaloHandle() const { return m_HaloHandle; }
    int GetFlareHandle() const { return m_FlareHandle; }
    // The local-to-world matrix without scale (identity without a transform).
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;

    const ColorRGBAf& GetConvertedFinalColor() const { return m_ConvertedFinalColor; }
    const Vector3f& GetWorldPosition() const { return m_WorldPosition; }
    const Matrix4x4f& GetWorldToLocalMatrix() const { return m_WorldToLocalMatrix; }
    float GetCotanHalfSpotAngle() const { return m_CotanHalfSpotAngle; }
    float GetInvCosHalfSpotAngle() const { return m_InvCosHalfSpotAngle; }
    Texture* GetLightTexture() const { return m_LightTexture; }
    int GetTextureMatrixMode() const { return m_TextureMatrixMode; }
    int GetKeywordIndex() const { return m_KeywordIndex; }

    // The light manager's intrusive list.
    Light* m_ListPrev = nullptr;
    Light* m_ListNext = nullptr;
    bool IsInLightList() const { return m_InLightList; }
    void SetInLightList(bool listed) { m_InLightList = listed; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    static void OnTransformChanged(void* receiver, int messageID, MessageData& data);
    void UpdateWorldData();
    void LogErrorForThis(const char* message) const;
    void DeleteHaloAndFlare();

    int m_Type = kLightPoint;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    float m_Intensity = 1.0f;
    float m_Range = 10.0f;
    float m_SpotAngle = 30.0f;
    float m_CookieSize = 10.0f;
    ShadowSettings m_Shadows;
    PPtr<Texture> m_Cookie;
    uint8_t m_DrawHalo = 0;
    uint8_t m_ActuallyLightmapped = 0;
    PPtr<Object> m_Flare;
    int m_RenderMode = kLightRenderModeAuto;
    BitField m_CullingMask{0xFFFFFFFFu};
    int m_Lightmapping = kLightmappingAuto;

    Matrix4x4f m_WorldToLocalMatrix;
    Vector3f m_WorldPosition = Vector3f::zero;
    ColorRGBAf m_ConvertedFinalColor{1.0f, 1.0f, 1.0f, 1.0f};
    float m_CotanHalfSpotAngle = 3.7320508f;
    float m_InvCosHalfSpotAngle = 1.0352762f;
    PPtr<Texture> m_LightTexture;
    int m_TextureMatrixMode = 3;
    int m_KeywordIndex = 1;
    int m_HaloHandle = 0;
    int m_FlareHandle = -1;
    GfxVertexLight m_CachedGfxLight{};
    bool m_GfxLightValid = false;
    bool m_InLightList = false;
};

template <class TransferFunction>
void Light::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Type, "m_Type", 2048);
    transfer.Transfer(m_Color, "m_Color", 2048);
    transfer.Transfer(m_Intensity, "m_Intensity");
    transfer.Transfer(m_Range, "m_Range", 2048);
    transfer.Transfer(m_SpotAngle, "m_SpotAngle", 2048);
    transfer.Transfer(m_CookieSize, "m_CookieSize");
    transfer.Transfer(m_Shadows, "m_Shadows");
    transfer.Transfer(m_Cookie, "m_Cookie");
    transfer.Transfer(m_DrawHalo, "m_DrawHalo", 2048);
    transfer.Transfer(m_ActuallyLightmapped, "m_ActuallyLightmapped", 8388608);
    transfer.Align();
    transfer.Transfer(m_Flare, "m_Flare");
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_CullingMask, "m_CullingMask");
    transfer.Transfer(m_Lightmapping, "m_Lightmapping");
    if (transfer.IsReading())
        CheckStoredModes();
}

// Scissors the device to a light's rectangle (normalised in the viewport);
// the viewport's corner is added unless rendering to a texture.
void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, bool renderingToTexture, GfxDevice& device);
// Restores the previous scissor rectangle, or turns scissoring off.
void ClearScissorRect(bool restore, const int* previous, GfxDevice& device);
