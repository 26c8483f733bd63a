// Lights: attenuation, stored-value checks, derived values per type, the
// light-texture matrix, the fixed-function record and the light list.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Tests/Runtime/Camera/CameraTestSupport.h"

namespace
{
// Checks what lights compute from their stored values and how enabling them changes the manager's
// list. The fixture starts a fresh object model for each of its tests; a test makes lights through
// it, sets range, angle, colour or transform, then reads the derived values back. Listed follows
// the links from the light manager, so comparisons cover the order of the lights as well as their
// presence. The attenuation test needs no objects, and the spot cookie test runs its own object
// model twice, because it needs two starts within one test.
class LightTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Objects.Start(); }
    void TearDown() override { m_Objects.Stop(); }
    std::vector<Light*> Listed()
    {
        std::vector<Light*> result;
        for (Light* l = GetLightManager().GetFirstLight(); l != nullptr; l = l->m_ListNext)
            result.push_back(l);
        return result;
    }
    CameraObjectModel m_Objects;
};

TEST(LightAttenuationTest, FallsToZeroOverTheLastFifthOfTheRange)
{
    // The expected values follow 1 / (1 + 25x), where x behaves as squared distance over squared
    // range. The last fifth of the range therefore starts at 0.8 * 0.8 = 0.64, which still gets
    // the full 1 / 17. From there a linear factor runs down to zero at 1: 0.82 lies halfway, so 1
    // / 21.5 is halved. Beyond the range the result stays zero.
    const struct
    {
        float x, expected;
    } cases[] = {
        {0.0f, 1.0f},
        {0.25f, 1.0f / 7.25f},
        {0.64f, 1.0f / 17.0f},
        {0.82f, 1.0f / 21.5f * 0.5f},
        {1.0f, 0.0f},
        {1.5f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Light::AttenuateNormalized(c.x), c.expected, 1e-6f) << c.x;
    // The quadratic factor is 25 over the squared range, so a range of 5 gives exactly 1.
    EXPECT_FLOAT_EQ(Light::CalcQuadFac(5.0f), 1.0f);
}

struct ClampCase
{
    float range, angle, bias, softness, fade;
    float expectedRange, expectedAngle, expectedBias, expectedSoftness, expectedFade;
};

TEST_F(LightTest, ConsistencyClampsRangesAndShadowValues)
{
    // Comparisons with NaN are false, so a clamp can let it through unless its tests are arranged
    // for it. The last row expects NaN to end at the lower limit of each shadow value.
    const float nan = std::nanf("");
    // Each row holds five inputs, then the five results. Between them the rows reach both ends of
    // the angle (1 to 179), bias (0 to 10), softness (1 to 8) and fade (0.1 to 5), while a
    // negative range becomes 0. The third row is within all limits and must come back unchanged.
    const ClampCase cases[] = {
        {10, 200, -1, 20, 0, 10, 179, 0, 8, 0.1f},
        {-3, 0.5f, 11, 0, 6, 0, 1, 10, 1, 5},
        {2, 45, 0.3f, 3, 2, 2, 45, 0.3f, 3, 2},
        {2, 45, nan, nan, nan, 2, 45, 0, 1, 0.1f},
    };
    for (const ClampCase& c : cases)
    {
        Light& light = m_Objects.MakeLight("l", kLightSpot);
        light.SetRange(c.range);
        light.SetSpotAngle(c.angle);
        // The shadow values are written straight into the fields, so nothing limits them before
        // CheckConsistency runs.
        light.GetShadowSettings().m_Bias = c.bias;
        light.GetShadowSettings().m_Softness = c.softness;
        light.GetShadowSettings().m_SoftnessFade = c.fade;
        light.CheckConsistency();
        EXPECT_EQ(light.GetRange(), c.expectedRange);
        EXPECT_EQ(light.GetSpotAngle(), c.expectedAngle);
        EXPECT_FLOAT_EQ(light.GetShadowSettings().m_Bias, c.expectedBias);
        EXPECT_FLOAT_EQ(light.GetShadowSettings().m_Softness, c.expectedSoftness);
        EXPECT_FLOAT_EQ(light.GetShadowSettings().m_SoftnessFade, c.expectedFade);
    }
}

TEST_F(LightTest, ValidityDependsOnTypeRangeAndAngle)
{
    // A directional or area light is valid even with a range of 0. A point light needs a range
    // above zero, and a spot light needs both range and angle above zero. The tiny values 0.001
    // and 1e-8 must pass, so rounding small numbers down to zero would break these rows.
    const struct
    {
        LightType type;
        float range, angle;
        bool valid;
    } cases[] = {
        {kLightDirectional, 0, 30, true}, {kLightPoint, 0, 30, false}, {kLightSpot, 0, 30, false},
        {kLightSpot, 1, 0, false},        {kLightSpot, 1, 0.001f, true}, {kLightPoint, 1e-8f, 30, true},
        {kLightArea, 0, 0, true},
    };
    for (const auto& c : cases)
    {
        Light& light = m_Objects.MakeLight("l", c.type);
        light.SetRange(c.range);
        light.SetSpotAngle(c.angle);
        EXPECT_EQ(light.IsValidToRender(), c.valid) << c.type << " " << c.range << " " << c.angle;
    }
}

TEST_F(LightTest, DerivedValuesPerType)
{
    const struct
    {
        LightType type;
        int textureMode, keyword;
    } cases[] = {{kLightSpot, 0, 0}, {kLightDirectional, 3, 1}, {kLightPoint, 1, 3}};
    for (const auto& c : cases)
    {
        Light& light = m_Objects.MakeLight("l", c.type);
        EXPECT_EQ(light.GetTextureMatrixMode(), c.textureMode) << c.type;
        EXPECT_EQ(light.GetKeywordIndex(), c.keyword) << c.type;
        light.SetLightKeyword();
        // All five keywords are checked, not just the expected one. The lights take turns in one
        // loop, so setting the keyword of one type must also switch off the keyword left on by the
        // type before it.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(g_ShaderKeywords.IsEnabled(i), i == c.keyword) << c.type << " " << i;
    }
    Light& light = m_Objects.MakeLight("l", kLightPoint);
    // Red lies above 1 and blue in the straight part of the sRGB curve near black, so both
    // branches of the conversion are covered.
    light.SetColor(ColorRGBAf(2.0f, 0.5f, 0.02f, 1.0f));
    light.SetIntensity(0.5f);
    const bool linear = GetActiveColorSpace() == 1;
    // Intensity multiplies after the colour conversion. Red is 2 * 0.5 = 1 without conversion, and
    // 2 to the power 2.4, then halved, in linear space. Alpha is scaled by intensity but not
    // converted.
    EXPECT_FLOAT_EQ(light.GetConvertedFinalColor().r, (linear ? std::pow(2.0f, 2.4f) : 2.0f) * 0.5f);
    EXPECT_FLOAT_EQ(light.GetConvertedFinalColor().b, (linear ? 0.02f / 12.92f : 0.02f) * 0.5f);
    EXPECT_FLOAT_EQ(light.GetConvertedFinalColor().a, 0.5f);
    light.SetSpotAngle(90.0f);
    // Half of 90 degrees is 45, whose cotangent is 1 and whose inverse cosine is the square root
    // of 2.
    EXPECT_NEAR(light.GetCotanHalfSpotAngle(), 1.0f, 1e-6f);
    EXPECT_NEAR(light.GetInvCosHalfSpotAngle(), std::sqrt(2.0f), 1e-6f);
}

TEST_F(LightTest, SpotMatrixMapsTheConeEdgeToHalf)
{
    Light& light = m_Objects.MakeLight("l", kLightSpot);
    light.SetSpotAngle(60.0f);
    light.SetRange(4.0f);
    // With an identity matrix, world coordinates are the light's own coordinates.
    const Matrix4x4f worldToLight = Matrix4x4f::identity;
    Matrix4x4f m;
    light.GetMatrix(&worldToLight, &m);
    // A point on the cone's edge at depth 2: x = 2 tan 30.
    const float z = 2.0f, x = z * std::tan(3.1415927f / 6.0f);
    const float* d = m.GetPtr();
    // The matrix is stored by columns, so elements 0, 8 and 12 belong to the x row and 3, 11 and
    // 15 to the w row. The y column is left out because the point has y = 0. After the divide the
    // cone edge must land at 0.5.
    const float px = d[0] * x + d[8] * z + d[12];
    const float pw = d[3] * x + d[11] * z + d[15];
    EXPECT_NEAR(px / pw, 0.5f, 1e-5f);

    Light& directional = m_Objects.MakeLight("d", kLightDirectional);
    Matrix4x4f untouched;
    // The fill value shows whether GetMatrix writes to its output: for a directional light the 7
    // must survive.
    for (float& v : untouched.m_Data)
        v = 7.0f;
    directional.GetMatrix(&worldToLight, &untouched);
    EXPECT_EQ(untouched.m_Data[5], 7.0f);

    Light& point = m_Objects.MakeLight("p", kLightPoint);
    point.SetRange(2.0f);
    Matrix4x4f pm;
    point.GetMatrix(&worldToLight, &pm);
    // A point light's matrix divides by the range, so with range 2 the point (2, 0, 1) becomes (1,
    // 0, 0.5).
    EXPECT_FLOAT_EQ(pm.MultiplyPoint3(Vector3f(2, 0, 1)).x, 1.0f);
    EXPECT_FLOAT_EQ(pm.MultiplyPoint3(Vector3f(2, 0, 1)).z, 0.5f);
}

TEST_F(LightTest, FixedFunctionRecordFollowsTheTransform)
{
    Light& directional = m_Objects.MakeLight("d", kLightDirectional);
    CameraObjectModel::TransformOf(directional.GetGameObject())
        .SetRotation(EulerToQuaternion(Vector3f(0, 3.1415927f * 0.5f, 0)));
    GfxVertexLight record{};
    directional.ComputeGfxLight(record);
    // A quarter turn about y carries the forward axis from +z to +x. The record holds that
    // direction in its position, with 0 in the fourth element; a point light stores its real
    // position and 1 there.
    EXPECT_NEAR(record.position[0], 1.0f, 1e-5f);
    EXPECT_NEAR(record.position[2], 0.0f, 1e-5f);
    EXPECT_EQ(record.position[3], 0.0f);
    EXPECT_EQ(record.spotAngle, -1.0f);
    EXPECT_EQ(record.quadAtten, 0.0f);

    Light& point = m_Objects.MakeLight("p", kLightPoint);
    point.SetRange(5.0f);
    CameraObjectModel::TransformOf(point.GetGameObject()).SetPosition(Vector3f(1, 2, 3));
    EXPECT_EQ(point.GetWorldPosition(), Vector3f(1, 2, 3));
    // The record is reused, so the directional light's values must be overwritten.
    point.ComputeGfxLight(record);
    EXPECT_EQ(record.position[1], 2.0f);
    EXPECT_EQ(record.position[3], 1.0f);
    EXPECT_FLOAT_EQ(record.quadAtten, 1.0f);
}

TEST_F(LightTest, EnabledLightsAreListed)
{
    Light& a = m_Objects.MakeLight("a", kLightPoint);
    Light& b = m_Objects.MakeLight("b", kLightSpot);
    Light& c = m_Objects.MakeLight("c", kLightDirectional);
    EXPECT_EQ((std::vector<Light*>{&a, &b, &c}), Listed());
    b.SetEnabled(false);
    EXPECT_EQ((std::vector<Light*>{&a, &c}), Listed());
    a.SetEnabled(false);
    c.SetEnabled(false);
    EXPECT_TRUE(Listed().empty());
    EXPECT_EQ(GetLightManager().GetLightCount(), 0);
    b.SetEnabled(true);
    a.SetEnabled(true);
    // A light enabled again joins at the end of the list instead of returning to its old place, so
    // b now comes before a.
    EXPECT_EQ((std::vector<Light*>{&b, &a}), Listed());
    // Moving a light that is not listed changes no world data.
    CameraObjectModel::TransformOf(c.GetGameObject()).SetPosition(Vector3f(9, 9, 9));
    // The light c was disabled above, so its stored world position keeps the value it had before
    // the move.
    EXPECT_EQ(c.GetWorldPosition(), Vector3f::zero);
}

// The built-in spot cookie is remembered by persistent pointer. A second
// start in the same process hands out the same identifiers again, so the
// first start's cookie identifier now names another texture: the settings
// must find the cookie anew.
TEST(RenderSettingsSpotCookieTest, TheBuiltinCookieIsFoundAnewAfterARestart)
{
    const char* const kResources = "Library/vexel default resources";
    const int kSoftCookieFileID = 10001;
    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run == 0 ? "first start" : "restart");
        CameraObjectModel objects;
        objects.Start();
        BuiltinResourceManager::StaticInitialize();
        // On the restart another texture takes the identifier the cookie had.
        if (run == 1)
            objects.persistentManager.AddFileObject("Library/other textures", 1, Texture2D::kClassID);
        // Identifiers are handed out in order of registration. On the second run the other texture
        // is registered first, so the cookie gets a different identifier from the one it had.
        const int cookieID = objects.persistentManager.AddFileObject(kResources, kSoftCookieFileID, Texture2D::kClassID);
        GetBuiltinResourceManager().InitializeResources();
        RenderSettings* settings = objects.Make<RenderSettings>();
        settings->Reset();

        Texture2D* cookie = settings->GetDefaultSpotCookie();
        ASSERT_NE(cookie, nullptr);
        EXPECT_EQ(cookie->GetInstanceID(), cookieID);

        // The resource manager is destroyed before the object model it was started on.
        RenderSettings::CleanupClass();
        BuiltinResourceManager::StaticDestroy();
        objects.Stop();
    }
}
}  // namespace
