// Light: lifecycle, derived values, attenuation, the light-texture matrix
// and the fixed-function light record.
#include "Runtime/Camera/Light.h"

#include <algorithm>
#include <cmath>

#include "External/facetry/Library/CachedPropertyName.h"
#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ComponentHelpers.h"
#include "Runtime/Camera/Flare.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/StoredEnum.h"

namespace
{
// Into [low, high]; NaN becomes low.
float ClampOrLow(float v, float low, float high)
{
    // A comparison with NaN is false, so the negated test sends NaN to low; testing v < low
    // instead would let it pass through std::min.
    return !(v >= low) ? low : std::min(v, high);
}

Vector3f ForwardOf(const Light& light)
{
    Transform* transform = GetTransformOf(light);
    return transform != nullptr ? transform->TransformDirection(Vector3f::zAxis) : Vector3f::zAxis;
}
}  // namespace

Light::Light(MemLabelId label, ObjectCreationMode mode) : Super(label, mode)
{
    // Gives the matrix a usable value until UpdateWorldData first finds a transform.
    m_WorldToLocalMatrix = Matrix4x4f::identity;
}

Light::~Light()
{
    GetLightManager().RemoveLight(this);
    // A light freed without leaving its managers first must not leave a
    // halo or flare behind at a place where no light is any more.
    DeleteHaloAndFlare();
}

void Light::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &Light::OnTransformChanged, 0);
}

void Light::OnTransformChanged(void* receiver, int, MessageData&)
{
    Light& light = *static_cast<Light*>(static_cast<Object*>(receiver));
    // A light outside the manager skips this work, because AddToManager reads the transform when
    // it joins.
    if (light.IsAddedToManager())
    {
        // Must come before Precalc, which places the halo and the flare at m_WorldPosition.
        light.UpdateWorldData();
        light.Precalc();
    }
    // The cached device record contains position and direction, so the next SetupVertexLight has
    // to rebuild it.
    light.m_GfxLightValid = false;
}

void Light::LogErrorForThis(const char* message) const
{
    DebugStringToFile(message, 0, "", __LINE__, kLogModeError, GetInstanceID());
}

void Light::UpdateWorldData()
{
    // Without a transform the previous matrix and position stay as they were.
    if (Transform* transform = GetTransformOf(*this))
    {
        m_WorldToLocalMatrix = transform->GetWorldToLocalMatrixNoScale();
        m_WorldPosition = transform->GetPosition();
    }
}

Matrix4x4f Light::GetLocalToWorldMatrixNoScale() const
{
    Transform* transform = GetTransformOf(*this);
    return transform != nullptr ? transform->GetLocalToWorldMatrixNoScale() : Matrix4x4f::identity;
}

void Light::Reset()
{
    Super::Reset();
    m_Type = kLightPoint;
    m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_Intensity = 1.0f;
    m_Range = 10.0f;
    m_SpotAngle = 30.0f;
    m_CookieSize = 10.0f;
    m_RenderMode = kLightRenderModeAuto;
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_Lightmapping = kLightmappingAuto;
    m_DrawHalo = 0;
    // This and the next value are the cotangent and the inverse cosine of 15 degrees, half the
    // spot angle set above; they must change together with it.
    m_CotanHalfSpotAngle = 3.7320508f;
    m_InvCosHalfSpotAngle = 1.0352762f;
    m_Shadows.Reset();
}

void Light::CheckConsistency()
{
    Super::CheckConsistency();
    if (Texture* cookie = m_Cookie)
    {
        const bool isCube = cookie->GetClassID() == Cubemap::kClassID;
        // A point light needs a cubemap and the other types must not have one. The comparison
        // catches both mismatches and drops the cookie without a message, while a spot cookie that
        // is not square is also logged.
        if ((m_Type == kLightPoint) != isCube)
        {
            m_Cookie = PPtr<Texture>();
        }
        else if (m_Type == kLightSpot && cookie->GetDataWidth() != cookie->GetDataHeight())
        {
            LogErrorForThis("Spotlight cookies must be square (width and height must be equal)");
            m_Cookie = PPtr<Texture>();
        }
    }
    // The argument order matters for NaN, as std::max and std::min return their first argument
    // when the comparison fails: a NaN range becomes 0 and a NaN spot angle 179. The angle limits
    // keep the half angle between 0.5 and 89.5 degrees, where Precalc can divide by its sine and
    // cosine.
    m_Range = std::max(0.0f, m_Range);
    m_SpotAngle = std::max(1.0f, std::min(179.0f, m_SpotAngle));
    m_CookieSize = std::max(0.0f, m_CookieSize);
    m_Shadows.m_Bias = ClampOrLow(m_Shadows.m_Bias, 0.0f, 10.0f);
    m_Shadows.m_Softness = ClampOrLow(m_Shadows.m_Softness, 1.0f, 8.0f);
    m_Shadows.m_SoftnessFade = ClampOrLow(m_Shadows.m_SoftnessFade, 0.1f, 5.0f);
}

void Light::CheckStoredModes()
{
    CheckEnumRange(m_Type, kLightSpot, kLightArea, kLightPoint, "Light type");
    CheckEnumRange(m_RenderMode, kLightRenderModeAuto, kLightRenderModeNotImportant, kLightRenderModeAuto,
                   "Light render mode");
    CheckEnumRange(m_Lightmapping, kLightmappingRealtimeOnly, kLightmappingBakedOnly, kLightmappingAuto,
                   "Light lightmapping mode");
}

void Light::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The world data is read here only for an enabled, active light and when bit 0 of the mode is
    // clear.
    if ((mode & 1) == 0 && GetEnabled() && IsActive())
    {
        UpdateWorldData();
        SetupHalo();
        SetupFlare();
    }
    m_GfxLightValid = false;
    // Runs in every case and comes last: it calls SetupHalo and SetupFlare again, now with the
    // freshly converted colour.
    Precalc();
}

void Light::AddToManager()
{
    // Comes first because the halo and the flare are placed from the position it stores.
    UpdateWorldData();
    GetLightManager().AddLight(this);
    SetupHalo();
    SetupFlare();
}

void Light::RemoveFromManager()
{
    GetLightManager().RemoveLight(this);
    DeleteHaloAndFlare();
}

// An unused halo handle is 0 and an unused flare handle is -1. Both are reset even when their
// manager no longer exists, so a second call does nothing.
void Light::DeleteHaloAndFlare()
{
    if (m_HaloHandle != 0)
    {
        if (HaloManager* halos = GetHaloManagerPtr())
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
    if (m_FlareHandle != -1)
    {
        if (FlareManager* flares = FlareManager::GetIfCreated())
            flares->DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

// Brings the halo in line with the light's present state: it adds one when needed, updates it, or
// deletes it once the light is inactive, disabled or has halos turned off. Calling it repeatedly
// is therefore fine.
void Light::SetupHalo()
{
    HaloManager* halos = GetHaloManagerPtr();
    if (m_DrawHalo && IsActive() && GetEnabled())
    {
        // Without the level's halo manager there is nowhere to show it.
        if (halos == nullptr)
            return;
        const RenderSettings* settings = GetRenderSettingsPtr();
        // Without render settings the strength is 0, which gives a black halo of size 0.
        const float strength = settings != nullptr ? settings->GetHaloStrength() : 0.0f;
        if (m_HaloHandle == 0)
        {
            m_HaloHandle = halos->AddHalo();
            // No halo was handed out; since the handle is still 0, the next call asks again.
            if (m_HaloHandle == 0)
                return;
        }
        // Alpha is part of the scale and also a channel being scaled. With strength 0.5, intensity
        // 2 and colour (1, 0.5, 0, 0.5) the scale is 0.5 and the halo gets (0.5, 0.25, 0, 0.25).
        // The stored colour is used, not the one converted to the active colour space.
        const float scale = strength * m_Intensity * m_Color.a;
        ColorRGBA32 color;
        color.Set(ColorRGBAf(m_Color.r * scale, m_Color.g * scale, m_Color.b * scale, m_Color.a * scale));
        halos->UpdateHalo(m_HaloHandle, m_WorldPosition, color, strength * m_Range,
                          1u << GetGameObject().GetLayer());
    }
    else if (m_HaloHandle != 0)
    {
        if (halos != nullptr)
            halos->DeleteHalo(m_HaloHandle);
        m_HaloHandle = 0;
    }
}

// Works like SetupHalo: adds, updates or deletes the flare to match the light. It reads
// m_ConvertedFinalColor and m_WorldPosition, so both must be current.
void Light::SetupFlare()
{
    Flare* flare = GetFlare();
    if (flare != nullptr && IsActive() && GetEnabled())
    {
        const bool infinite = m_Type == kLightDirectional;
        // A directional light has no place, so the position argument carries its forward direction
        // and the infinite flag tells the manager so.
        const Vector3f position = infinite ? ForwardOf(*this) : m_WorldPosition;
        FlareManager& flares = FlareManager::Get();
        if (m_FlareHandle == -1)
            m_FlareHandle = flares.AddFlare();
        const RenderSettings* settings = GetRenderSettingsPtr();
        const float brightness = settings != nullptr ? settings->GetFlareStrength() : 1.0f;
        const float fadeSpeed = settings != nullptr ? settings->GetFlareFadeSpeed() : 3.0f;
        // Layers 1 and 2 ("TransparentFX", "Ignore Raycast") never hide a flare.
        const unsigned ignoredLayers = (1u << 1) | (1u << 2);
        flares.UpdateFlare(m_FlareHandle, flare, position, infinite, brightness, m_ConvertedFinalColor, fadeSpeed,
                           1u << GetGameObject().GetLayer(), ignoredLayers);
    }
    else if (m_FlareHandle != -1)
    {
        if (FlareManager* flares = FlareManager::GetIfCreated())
            flares->DeleteFlare(m_FlareHandle);
        m_FlareHandle = -1;
    }
}

Flare* Light::GetFlare() const
{
    // The result is null when the reference is empty or names an object that is not a Flare;
    // SetupFlare then deletes a flare still shown.
    return dynamic_cast<Flare*>(static_cast<Object*>(m_Flare));
}

void Light::SetFlare(Flare* flare)
{
    m_Flare = flare;
    // Reaches SetupFlare through Precalc, so passing null removes the visible flare at once.
    Precalc();
}

void Light::SetDrawHalo(bool halo)
{
    m_DrawHalo = halo ? 1 : 0;
    Precalc();
}

// Derives what rendering reads from the stored settings: the texture, the matrix mode for
// GetMatrix, the index for SetLightKeyword, the final colour and the spot factors. It has to run
// after a change to any of these settings; the setters below do so themselves.
void Light::Precalc()
{
    Texture* cookie = m_Cookie;
    switch (m_Type)
    {
        case kLightSpot:
            if (cookie == nullptr)
            {
                // A spot light without its own cookie borrows the default one from the render
                // settings, and has no texture when there are no settings.
                RenderSettings* settings = GetRenderSettingsPtr();
                cookie = settings != nullptr ? settings->GetDefaultSpotCookie() : nullptr;
            }
            m_LightTexture = cookie;
            m_TextureMatrixMode = 0;
            m_KeywordIndex = 0;
            break;
        case kLightDirectional:
            m_LightTexture = cookie;
            // Mode 2 makes GetMatrix build a cookie matrix; mode 3 makes it leave its output
            // alone, as there is no texture to place.
            m_TextureMatrixMode = cookie != nullptr ? 2 : 3;
            m_KeywordIndex = cookie != nullptr ? 2 : 1;
            break;
        case kLightPoint:
            // Without a cookie the attenuation texture takes its place, and the keyword index
            // tells the two cases apart.
            m_LightTexture = cookie != nullptr ? cookie : static_cast<Texture*>(builtintex::GetAttenuationTexture());
            m_TextureMatrixMode = 1;
            m_KeywordIndex = cookie != nullptr ? 4 : 3;
            break;
        // Other types, such as area lights, keep the texture, mode and keyword index set earlier.
        default: break;
    }
    // The colour is converted before the intensity is applied, so the intensity scales the
    // converted value directly and doubling it doubles the result.
    const ColorRGBAf color = GammaToActiveColorSpace(m_Color);
    m_ConvertedFinalColor =
        ColorRGBAf(color.r * m_Intensity, color.g * m_Intensity, color.b * m_Intensity, color.a * m_Intensity);
    // Half the angle in radians: 30 degrees gives 0.2618, hence a cotangent of 3.732.
    const float half = m_SpotAngle * 0.5f / 360.0f * 2.0f * 3.1415927f;
    m_CotanHalfSpotAngle = std::cos(half) / std::sin(half);
    m_InvCosHalfSpotAngle = 1.0f / std::cos(half);
    // These come last because SetupFlare uses the final colour computed above.
    SetupHalo();
    SetupFlare();
}

// Falls from 1 at x = 0 to exactly 0 at x = 1. The plain curve is still 1/17 at 0.64, so from
// there a linear factor fades it out without a jump: at 0.82 the curve gives 0.0465, the factor is
// 0.5 and the result is about 0.023.
float Light::AttenuateNormalized(float x)
{
    if (x > 1.0f)
        return 0.0f;
    const float a = 1.0f / (1.0f + 25.0f * x);
    if (x < 0.64f)
        return a;
    return a * (1.0f - (x - 0.64f) / 0.36f);
}

void Light::GetMatrix(const Matrix4x4f* worldToLight, Matrix4x4f* out) const
{
    Matrix4x4f m;
    switch (m_TextureMatrixMode)
    {
        case 2:
            m.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            // The zero in z removes the depth along the light's axis, so a directional cookie
            // looks the same at every distance.
            m.Scale(Vector3f(1.0f / m_CookieSize, 1.0f / m_CookieSize, 0.0f));
            break;
        // Brings the light's range to length 1: with a range of 10, a point 5 away ends up at
        // length 0.5.
        case 1: m.SetScale(Vector3f(1.0f / m_Range, 1.0f / m_Range, 1.0f / m_Range)); break;
        case 0:
        {
            Matrix4x4f projection = Matrix4x4f::identity;
            // Makes w grow with z, to the full width of the cone at that depth. Before the range
            // scale, 30 degrees at z = 10 gives a w of 5.36 and a cone radius of 2.68, so dividing
            // x by w yields 0.5 at the cone's edge.
            projection.Get(3, 2) = 2.0f / m_CotanHalfSpotAngle;
            projection.Get(3, 3) = 0.0f;
            m = projection;
            m.Scale(Vector3f(1.0f / m_Range, 1.0f / m_Range, 1.0f / m_Range));
            break;
        }
        // Leaves out untouched, as for a directional light without a cookie, so the caller must
        // have given it a value.
        default: return;
    }
    *out = m;
    *out *= *worldToLight;
}

void Light::ComputeGfxLight(GfxVertexLight& light) const
{
    light.type = m_Type;
    // Reads the four channels through a pointer to the first, which relies on r, g, b and a lying
    // next to each other in that order.
    for (int i = 0; i < 4; ++i)
        light.color[i] = (&m_ConvertedFinalColor.r)[i];
    light.range = m_Range;
    const auto setVector = [](float* target, const Vector3f& v, float w) {
        target[0] = v.x;
        target[1] = v.y;
        target[2] = v.z;
        target[3] = w;
    };
    // The fourth component tells a position (1) from a direction (0). A spotAngle of -1 marks a
    // light without a cone, and a quadAtten of 0 gives a directional light no falloff.
    switch (m_Type)
    {
        case kLightSpot:
            setVector(light.position, m_WorldPosition, 1.0f);
            setVector(light.spotDirection, ForwardOf(*this), 0.0f);
            light.spotAngle = m_SpotAngle;
            light.quadAtten = CalcQuadFac(m_Range);
            break;
        case kLightDirectional:
            setVector(light.position, ForwardOf(*this), 0.0f);
            light.quadAtten = 0.0f;
            light.spotAngle = -1.0f;
            setVector(light.spotDirection, Vector3f::xAxis, 0.0f);
            break;
        case kLightPoint:
            setVector(light.position, m_WorldPosition, 1.0f);
            light.spotAngle = -1.0f;
            light.quadAtten = CalcQuadFac(m_Range);
            setVector(light.spotDirection, Vector3f::xAxis, 0.0f);
            break;
        case kLightArea: break;
        default: LogErrorForThis("Unsupported light type"); break;
    }
}

void Light::SetupVertexLight(int index, float blend)
{
    // The record is rebuilt only after a setter, a transform change or a load has cleared the
    // flag, which spares the transform lookup on other calls.
    if (!m_GfxLightValid)
    {
        ComputeGfxLight(m_CachedGfxLight);
        m_GfxLightValid = true;
    }
    // The blend changes from call to call, so the colour is rewritten each time. It starts from
    // the unblended final colour, so two calls with 0.5 both give half and do not add up to a
    // quarter. Alpha is not blended.
    m_CachedGfxLight.color[0] = m_ConvertedFinalColor.r * blend;
    m_CachedGfxLight.color[1] = m_ConvertedFinalColor.g * blend;
    m_CachedGfxLight.color[2] = m_ConvertedFinalColor.b * blend;
    m_CachedGfxLight.color[3] = m_ConvertedFinalColor.a;
    GetGfxDevice().SetLight(index, m_CachedGfxLight);
}

void Light::SetLightKeyword() const
{
    // The five indices are those Precalc can choose; clearing them first leaves just this light's
    // keyword on.
    for (int i = 0; i < 5; ++i)
        g_ShaderKeywords.Disable(i);
    g_ShaderKeywords.Enable(m_KeywordIndex);
}

void Light::SetPropsToFacetry(float blend) const
{
    const ColorRGBAf& c = m_ConvertedFinalColor;
    // Set before the texture check, so a light without a texture still passes on its colour. Here
    // alpha is blended as well, unlike in SetupVertexLight.
    GetGfxDevice().GetBuiltinParamValues().SetVectorParam(
        kShaderVecLightColor0Forward, Vector4f(c.r * blend, c.g * blend, c.b * blend, c.a * blend));
    Texture* texture = m_LightTexture;
    if (texture == nullptr || Facetry::g_GlobalProperties == nullptr)
        return;
    static const Facetry::CachedPropertyName lightTexture0("_LightTexture0");
    Facetry::PropertySheet& sheet = *Facetry::g_GlobalProperties;
    Facetry::PropertySheet::TextureProperty& property = sheet.GetOrCreateTextureProperty(lightTexture0);
    // The shaders also read the cookie's placement and texel size.
    sheet.SetupTextureProperties(lightTexture0, property);
    property.texEnv->SetTextureInfo(texture->GetTextureID(), texture->GetDimension(), texture,
                                    property.scaleOffsetValue);
    *property.texelSizeValue =
        Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), static_cast<float>(texture->GetGLWidth()),
                 static_cast<float>(texture->GetGLHeight()));
}

int Light::GetFinalShadowResolution() const
{
    // A resolution of -1 means that the light has none of its own: the current quality level
    // decides, or a default-constructed setting when there are no levels.
    if (m_Shadows.m_Resolution != -1)
        return m_Shadows.m_Resolution;
    QualitySettings* quality = GetQualitySettingsPtr();
    if (quality == nullptr || quality->GetQualitySettings().empty())
        return QualitySettings::QualitySetting().shadowResolution;
    return quality->GetCurrent().shadowResolution;
}

bool Light::IsValidToRender() const
{
    switch (m_Type)
    {
        // GetMatrix divides by the range, so a range near 0 rules the light out. A NaN range fails
        // the comparison and is ruled out too.
        case kLightPoint: return m_Range >= 1e-8f;
        case kLightSpot: return m_Range >= 0.001f && m_SpotAngle >= 0.001f;
        default: return true;
    }
}

void Light::SetType(LightType type)
{
    m_Type = type;
    // The device record contains the type, so it must be rebuilt; the setters for colour,
    // intensity, range and spot angle clear the flag for the same reason.
    m_GfxLightValid = false;
    Precalc();
}

void Light::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    m_GfxLightValid = false;
    Precalc();
}

void Light::SetIntensity(float intensity)
{
    m_Intensity = intensity;
    m_GfxLightValid = false;
    Precalc();
}

void Light::SetRange(float range)
{
    m_Range = range;
    m_GfxLightValid = false;
    Precalc();
}

void Light::SetSpotAngle(float angle)
{
    m_SpotAngle = angle;
    m_GfxLightValid = false;
    Precalc();
}

void Light::SetCookieSize(float size)
{
    m_CookieSize = size;
    // The device record has no cookie data, so its flag can stay set here and in SetCookie.
    Precalc();
}

void Light::SetCookie(Texture* cookie)
{
    m_Cookie = cookie;
    Precalc();
}

void SetLightScissorRect(const Rectf& lightRect, const Rectf& viewport, bool renderingToTexture, GfxDevice& device)
{
    // The light's rectangle is given in fractions of the viewport: x 0.25 and width 0.5 in a
    // viewport 800 wide become 200 and 400.
    Rectf rect(lightRect.x * viewport.width, lightRect.y * viewport.height, lightRect.width * viewport.width,
               lightRect.height * viewport.height);
    // Only the screen needs the viewport's offset: with a viewport starting at x = 100, the 200
    // above becomes 300. In a texture the rectangle counts from the target's own corner.
    if (!renderingToTexture)
    {
        rect.x += viewport.x;
        rect.y += viewport.y;
    }
    int scissor[4];
    RectfToViewport(rect, scissor);
    // Works on the finished integer rectangle, so it has to follow the conversion and come before
    // the device call.
    FlipScreenRectIfNeeded(device, scissor);
    device.SetScissorRect(scissor[0], scissor[1], scissor[2], scissor[3]);
}

void ClearScissorRect(bool restore, const int* previous, GfxDevice& device)
{
    // The previous rectangle is read only when restoring, so it may be null otherwise; it holds
    // four ints in the order SetScissorRect takes them.
    if (restore)
        device.SetScissorRect(previous[0], previous[1], previous[2], previous[3]);
    else
        device.DisableScissor();
}
