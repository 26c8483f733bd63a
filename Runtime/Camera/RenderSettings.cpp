// Render settings: fog to the device and the shader system, the ambient
// light, the fog factor of flares, the default spot cookie and the
// consistency of stored values.
#include "Runtime/Camera/RenderSettings.h"

#include <algorithm>
#include <cmath>

#include "External/facetry/Library/CachedPropertyName.h"
#include "External/facetry/Library/ShaderState.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/ComponentHelpers.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/MaterialHelpers.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

namespace
{
// Holds a level's fog, ambient, halo and cookie values and passes them on to the places that
// rendering reads. After a load AwakeFromLoad binds the shared light textures and applies the fog;
// for changes that do not come from disk it also has the lights build their halos and flares
// again. Each fog setter stores its value and then runs ApplyFog, which sends the whole fog state
// anew. The ambient light goes out when SetupAmbient is called. The built-in textures belong to
// the class, made in PostInitializeClass and let go in CleanupClass.
Vector4f Splat(float v)
{
    return Vector4f(v, v, v, v);
}
}  // namespace

RenderSettings* GetRenderSettingsPtr()
{
    return static_cast<RenderSettings*>(GetManagerPtrFromContext(ManagerContext::kRenderSettings));
}

RenderSettings& GetRenderSettings()
{
    return *GetRenderSettingsPtr();
}

namespace
{
// Cached by persistent pointer: an unloaded texture is looked up again. The
// class clean-up forgets it, so an engine started again in this process never
// follows an identifier that a new object may have taken.
PPtr<Texture2D> s_BuiltinSpotCookie;
}

Texture2D* RenderSettings::GetDefaultSpotCookie() const
{
    if (Texture2D* cookie = m_SpotCookie)
        return cookie;
    Texture2D* builtin = s_BuiltinSpotCookie;
    if (builtin == nullptr)
    {
        BuiltinResourceManager* resources = GetBuiltinResourceManagerPtr();
        builtin = resources != nullptr
                      ? static_cast<Texture2D*>(resources->GetResource(Texture2D::kClassID, "Soft.psd"))
                      : nullptr;
        // A failed lookup stores null here, so the next call simply tries again.
        s_BuiltinSpotCookie = builtin;
    }
    return builtin;
}

void RenderSettings::InitializeClass()
{
    // Transfer knows the ambient light as m_AmbientLight; this ties the stored name m_Ambient to
    // it.
    RegisterAllowNameConversion("RenderSettings", "m_Ambient", "m_AmbientLight");
}

void RenderSettings::PostInitializeClass()
{
    builtintex::GenerateBuiltinTextures();
}

void RenderSettings::CleanupClass()
{
    builtintex::ReleaseBuiltinTextures();
    s_BuiltinSpotCookie = PPtr<Texture2D>();
}

// These values repeat the member initialisers in the header, so a changed default has to be
// changed in both places.
void RenderSettings::Reset()
{
    Super::Reset();
    m_Fog = 0;
    m_FogColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    m_FogMode = 3;
    m_FogDensity = 0.01f;
    m_LinearFogStart = 0.0f;
    m_LinearFogEnd = 300.0f;
    m_AmbientLight = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
    m_SkyboxMaterial = PPtr<Vexel::Material>();
    m_HaloStrength = 0.5f;
    m_FlareStrength = 1.0f;
    m_FlareFadeSpeed = 3.0f;
    m_HaloTexture = PPtr<Texture2D>();
    m_SpotCookie = PPtr<Texture2D>();
}

void RenderSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Written as negated tests so that NaN ends at a bound too.
    m_FogDensity = !(m_FogDensity > 0.0f) ? 0.0f : std::min(m_FogDensity, 1.0f);
    // A stored 1.7 becomes 1, while -0.2 and NaN become 0.
    m_HaloStrength = !(m_HaloStrength > 0.0f) ? 0.0f : std::min(m_HaloStrength, 1.0f);
}

void RenderSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    static const Facetry::CachedPropertyName lightTextureB0("_LightTextureB0");
    SetGlobalTexture(lightTextureB0, builtintex::GetAttenuationTexture());
    ApplyFog();
    ApplyHaloTexture();
    if (IsGfxDevice())
        GetGfxDevice().DisableLights(0);
    // Tests the one bit, as the mode may carry other flags as well.
    if ((mode & kDidLoadFromDisk) == 0)
        ApplyFlareAndHaloStrength();
}

void RenderSettings::ApplyHaloTexture() const
{
    static const Facetry::CachedPropertyName haloFalloff("_HaloFalloff");
    Texture2D* texture = m_HaloTexture;
    // The built-in texture stands in both for a level that sets none and for one whose texture
    // cannot be found.
    SetGlobalTexture(haloFalloff, texture != nullptr ? texture : builtintex::GetHaloTexture());
}

void RenderSettings::ApplyFlareAndHaloStrength()
{
    std::vector<Object*> lights;
    Object::FindObjectsOfType(Light::kClassID, &lights, false);
    for (Object* object : lights)
    {
        // The cast is unchecked: it relies on the search by Light's class id giving nothing but
        // lights.
        Light& light = static_cast<Light&>(*object);
        light.SetupHalo();
        light.SetupFlare();
    }
}

void RenderSettings::ApplyFog() const
{
    // The stored mode survives while fog is off: with m_FogMode 3 and m_Fog 0 the value sent is 0,
    // and turning fog on again brings back 3.
    const int mode = m_Fog ? m_FogMode : 0;
    // Set before the device test, so the shader system has the right mode even when there is no
    // device.
    Facetry::g_GlobalFogMode = mode;
    if (!IsGfxDevice())
        return;
    BuiltinShaderParamValues& values = GetGfxDevice().GetBuiltinParamValues();
    // Fog-off values that are harmless to a shader still reading them: with the usual (end - d) /
    // (end - start), a distance of 300 gives 1.97, above the 1 that means no fog.
    values.SetVectorParam(kShaderVecFogStart, Splat(mode == 0 ? 10000.0f : m_LinearFogStart));
    values.SetVectorParam(kShaderVecFogEnd, Splat(mode == 0 ? 20000.0f : m_LinearFogEnd));
    values.SetVectorParam(kShaderVecFogDensity, Splat(mode == 0 ? 0.0f : m_FogDensity));
    // The field keeps the gamma colour. Converting at each push makes the device's value follow
    // the colour space active at that moment.
    const ColorRGBAf color = GammaToActiveColorSpace(m_FogColor);
    values.SetVectorParam(kShaderVecFogColor, Vector4f(color.r, color.g, color.b, color.a));
}

void RenderSettings::SetupAmbient() const
{
    const ColorRGBAf color = GammaToActiveColorSpace(m_AmbientLight);
    // Halved after the conversion, since halving a gamma value first would give a darker result in
    // linear space. With no conversion the default 0.2 goes out as 0.1.
    const float ambient[4] = {color.r * 0.5f, color.g * 0.5f, color.b * 0.5f, color.a * 0.5f};
    GetGfxDevice().SetAmbient(ambient);
}

float RenderSettings::CalcFogFactor(float distance) const
{
    if (!m_Fog)
        return 0.0f;
    // At the default density 0.01 and distance 100 the exponent is -1 and the factor about 0.63.
    // The fog mode plays no part here, so linear fog gives the same curve.
    return 1.0f - std::exp(-(m_FogDensity * m_FogDensity * distance * distance));
}

void RenderSettings::SetUseFog(bool fog)
{
    m_Fog = fog ? 1 : 0;
    ApplyFog();
}

void RenderSettings::SetFogMode(int mode)
{
    CheckEnumRange(mode, kFogDisabled, kFogExp2, kFogExp2, "Fog mode");
    m_FogMode = mode;
    ApplyFog();
}

void RenderSettings::SetFogColor(const ColorRGBAf& color)
{
    m_FogColor = color;
    ApplyFog();
}

void RenderSettings::SetFogDensity(float density)
{
    m_FogDensity = density;
    ApplyFog();
}

void RenderSettings::SetLinearFogStart(float start)
{
    m_LinearFogStart = start;
    ApplyFog();
}

void RenderSettings::SetLinearFogEnd(float end)
{
    m_LinearFogEnd = end;
    ApplyFog();
}
