// The light textures of the render settings on both OpenGL ES devices:
// "_LightTextureB0" (the built-in attenuation texture) and "_HaloFalloff"
// (the built-in halo texture) are set for shaders when the settings awake,
// and the built-in textures are made again, and sampled again, when the
// object model is shut down and started anew in the same process, also
// when the runtime's clean-up freed the property names in between.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <memory>

#include "External/facetry/Library/Facetry.h"
#include "External/facetry/Library/FastPropertyName.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"
#include "Tests/Runtime/Camera/ScreenProgramText.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

namespace
{
// Red: the attenuation at distance 0 (1); green: the halo's centre (1);
// blue: the attenuation at the far end of the texture (0).
std::string ShowLightTexturesShaderText()
{
    return "Shader \"Test/ShowLightTextures\" { SubShader { ZTest Always ZWrite Off Cull Off Pass {\n" +
           ScreenSpaceProgram("gl_FragColor = vec4(texture2D(_LightTextureB0, vec2(0.0, 0.5)).a, "
                              "texture2D(_HaloFalloff, vec2(0.5, 0.5)).a, "
                              "texture2D(_LightTextureB0, vec2(0.999, 0.5)).a, 1.0);",
                              "color = vec4(texture(_LightTextureB0, vec2(0.0, 0.5)).a, "
                              "texture(_HaloFalloff, vec2(0.5, 0.5)).a, "
                              "texture(_LightTextureB0, vec2(0.999, 0.5)).a, 1.0);",
                              "uniform highp sampler2D _LightTextureB0;\nuniform highp sampler2D _HaloFalloff;\n") +
           " } } Fallback Off }";
}

TextureID GlobalTextureID(const char* name)
{
    const Facetry::TexEnv* texEnv = Facetry::g_GlobalProperties != nullptr
                                        ? Facetry::g_GlobalProperties->GetTexEnv(Facetry::FastPropertyName(name))
                                        : nullptr;
    return texEnv != nullptr ? texEnv->GetTextureID() : TextureID();
}

class RenderSettingsTextureTest : public InFrame<GLESDeviceTest>
{
protected:
    void TearDown() override
    {
        if (m_Running)
            StopEngineObjects();
        InFrame<GLESDeviceTest>::TearDown();
    }

    // The object model as the engine brings it up, with the render settings'
    // class hook that generates the built-in textures.
    void StartEngineObjects()
    {
        m_Objects = std::make_unique<CameraObjectModel>();
        m_Objects->Start();
        Texture2D::InitializeClass();
        RenderTexture::InitializeClass();
        m_Library = std::make_unique<ShaderLibraryScope>();
        m_Library->InstallErrorShader(m_Objects->persistentManager,
                                      FindDataFolderShader("Internal-ErrorShader.shader")->text);
        RenderSettings::PostInitializeClass();
        m_Running = true;
    }
    // Shut down as the engine does: every object goes, then the classes'
    // clean-up hooks run. The built-in textures are not released here.
    void StopEngineObjects()
    {
        RenderTexture::SetActive(nullptr);
        ImageFilters::CleanupClass();
        m_Library.reset();
        RenderTexture::CleanupClass();
        Texture2D::CleanupClass();
        m_Objects->Stop();
        m_Objects.reset();
        Texture::ResetStaticState();
        m_Running = false;
    }

    // Both starts: the settings' textures reach the shader and the device.
    void ExpectLightTexturesAcrossTwoStarts(bool freeNamesBetween)
    {
        for (int run = 0; run < 2; ++run)
        {
            SCOPED_TRACE(run == 0 ? "first start" : "restart");
            if (run == 1 && freeNamesBetween)
            {
                // As the runtime's clean-up does: the next start numbers
                // the names anew, after another name comes first.
                Facetry::CleanupFastPropertyNames();
                (void)Facetry::FastPropertyName("_InternedBeforeTheSettings");
            }
            ExpectLightTexturesInOneStart();
            if (HasFatalFailure())
                return;
        }
    }
    void ExpectLightTexturesInOneStart()
    {
        StartEngineObjects();
        Texture2D* attenuation = builtintex::GetAttenuationTexture();
        Texture2D* halo = builtintex::GetHaloTexture();
        ASSERT_NE(attenuation, nullptr);
        ASSERT_NE(halo, nullptr);

        RenderSettings* settings = m_Objects->Make<RenderSettings>();
        settings->Reset();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, settings);
        settings->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(GlobalTextureID("_LightTextureB0"), attenuation->GetTextureID());
        EXPECT_EQ(GlobalTextureID("_HaloFalloff"), halo->GetTextureID());

        // The textures the shaders get are alive on the device.
        Vexel::Material* material =
            Vexel::Material::CreateMaterial(m_Library->RegisterShader(ShowLightTexturesShaderText()), 0);
        const float black[4] = {0, 0, 0, 1};
        RenderTexture::SetActive(nullptr);
        Device().Clear(kGfxClearAll, black, 1.0f, 0);
        ImageFilters::Blit(nullptr, nullptr, material, 0, true);
        EXPECT_TRUE(ReadBackBuffer(32, 32).Near(Pixel(255, 255, 0, 255), 1)) << ReadBackBuffer(32, 32);
        EXPECT_TRUE(CheckNoGLErrors());
        StopEngineObjects();
    }

    std::unique_ptr<CameraObjectModel> m_Objects;
    std::unique_ptr<ShaderLibraryScope> m_Library;
    bool m_Running = false;
};

TEST_P(RenderSettingsTextureTest, LightTexturesAreSetForShadersAgainAfterARestart)
{
    ExpectLightTexturesAcrossTwoStarts(false);
}

// The settings keep the two names in statics from the first start.
TEST_P(RenderSettingsTextureTest, LightTexturesReachTheShadersAfterTheNamesAreNumberedAnew)
{
    ExpectLightTexturesAcrossTwoStarts(true);
}

// A built-in texture that the next start cannot make (no 3D textures) leaves
// its environment unbound, not bound to the texture of the earlier start.
TEST_P(RenderSettingsTextureTest, ABuiltinTextureNotMadeAgainLeavesItsEnvironmentUnbound)
{
    const Facetry::TexEnv& dither = GetBuiltinShaderParamValues().GetTexEnvParam(kShaderTexEnvDitherMaskLOD);
    StartEngineObjects();
    const bool had3D = gGraphicsCaps.has3DTexture;
    const TextureID first = dither.GetTextureID();
    StopEngineObjects();
    if (!had3D)
        GTEST_SKIP() << "this device makes no 3D textures";
    EXPECT_NE(first, TextureID());
    gGraphicsCaps.has3DTexture = false;
    StartEngineObjects();
    EXPECT_EQ(dither.GetTextureID(), TextureID());
    EXPECT_EQ(dither.GetBoundDimension(), kTexDimNone);
    StopEngineObjects();
    gGraphicsCaps.has3DTexture = had3D;
}

// A built-in environment is on its texture's user list once, however often
// the built-ins are bound again: a second entry would outlive the
// environment's leaving and leave the texture walking a stale user.
TEST_P(RenderSettingsTextureTest, BuiltinEnvironmentsAreTheirTexturesUsersOnce)
{
    StartEngineObjects();
    const Facetry::TexEnv& white = GetBuiltinShaderParamValues().GetTexEnvParam(kShaderTexEnvWhite);
    for (int round = 0; round < 2; ++round)
    {
        const Texture* texture = white.GetTexture();
        ASSERT_NE(texture, nullptr);
        const std::vector<Facetry::TexEnv*>& users = texture->GetTexEnvUsers();
        EXPECT_EQ(std::count(users.begin(), users.end(), &white), 1) << "round " << round;
        ASSERT_LT(white.GetUserIndex(), users.size());
        EXPECT_EQ(users[white.GetUserIndex()], &white);
        builtintex::ReinitBuiltinTextures();
    }
    StopEngineObjects();
}

INSTANTIATE_TEST_SUITE_P(Devices, RenderSettingsTextureTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
