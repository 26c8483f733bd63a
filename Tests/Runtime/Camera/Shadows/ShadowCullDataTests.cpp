// What a camera freezes for its shadows: the shadow distance, the frustum
// planes at the far clip and at the shadow distance, the shadowed sphere
// of the stable projection, the projection test that rebuilds the cull
// matrix, the receivers inside the shadowed region and the fade values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Camera/Shadows/ShadowCullData.h"
#include "Tests/Runtime/Camera/Shadows/ShadowTestSupport.h"

namespace
{
// Fixture for the shadow cull tests. Each test changes the quality settings and a camera, takes a
// snapshot through CullDataOf, then checks its fields or passes it to IsObjectWithinShadowRange.
class ShadowCullDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        objects.Start();
        // The tests start from a shadow distance of 40 and projection 0, the close fit; projection
        // 1 selects the stable fit. A test that needs other values must set them before it takes
        // its snapshot.
        objects.Quality().shadowDistance = 40.0f;
        objects.Quality().shadowProjection = 0;
    }
    void TearDown() override { objects.Stop(); }

    // Returns a snapshot by value, so later changes to the camera or the quality settings need
    // another call to show up.
    ShadowCullData CullDataOf(Camera& camera)
    {
        ShadowCullData data;
        SetupShadowCullData(camera, camera.GetPosition(), ShaderReplaceData(), nullptr, data);
        return data;
    }

    ShadowObjects objects;
};

// Compares per axis, so a failure names the component that is off, though gtest reports the line
// in this helper rather than the caller's.
void ExpectNear(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

TEST_F(ShadowCullDataTest, CloseFitEndsTheShadowedRegionAtTheShadowDistance)
{
    Camera& camera = objects.MakeCamera(Vector3f(1, 2, 3));
    camera.SetFar(1000.0f);
    const ShadowCullData data = CullDataOf(camera);
    EXPECT_EQ(data.shadowDistance, 40.0f);
    EXPECT_FALSE(data.useSphereCulling);
    // The close fit does not cull by sphere: the centre stays at zero and the radius is so large
    // that it excludes nothing of practical size.
    EXPECT_EQ(data.shadowCullRadius, 1e15f);
    EXPECT_EQ(data.shadowCullCenter, Vector3f::zero);
    EXPECT_FLOAT_EQ(data.farPlaneScale, 40.0f / 1000.0f);
    ExpectNear(Vector3f(0, 0, 1), data.viewDir);
    // The camera position projected on the view direction: (1, 2, 3) dot (0, 0, 1) = 3. Plane
    // distances count from the world origin, so this 3 is part of the ones below: 3 + 40 = 43 and
    // 3 + 1000 = 1003. The near plane faces the other way, hence the minus sign in -3.3.
    EXPECT_FLOAT_EQ(data.baseFarDistance, 3.0f);
    EXPECT_EQ(data.eyePos, Vector3f(1, 2, 3));
    EXPECT_EQ(data.viewWidth, 800.0f);
    EXPECT_EQ(data.viewHeight, 600.0f);
    // The far planes: at 40 for shadows, at the far clip for the camera.
    EXPECT_FLOAT_EQ(data.shadowCullPlanes[kPlaneFrustumFar].distance, 43.0f);
    EXPECT_FLOAT_EQ(data.cameraCullPlanes[kPlaneFrustumFar].distance, 1003.0f);
    EXPECT_FLOAT_EQ(data.shadowCullPlanes[kPlaneFrustumNear].distance, -3.3f);

    // Receivers with an extent of 5, centred d ahead of the camera.
    const struct
    {
        float ahead;
        // The nearest face decides, not the centre: at 44 the box begins at 39 and is in, at 45.5
        // it begins at 40.5 and is out. The box at -10 lies wholly behind the camera and still
        // counts as in range.
        bool inRange;
    } receivers[] = {{50.0f, false}, {38.0f, true}, {44.0f, true}, {45.5f, false}, {-10.0f, true}};
    for (const auto& receiver : receivers)
        EXPECT_EQ(receiver.inRange,
                  IsObjectWithinShadowRange(data, AABB(Vector3f(1, 2, 3 + receiver.ahead), Vector3f(5, 5, 5))))
            << receiver.ahead;
}

TEST_F(ShadowCullDataTest, StableFitShadowsASphereAheadOfTheCamera)
{
    objects.Quality().shadowProjection = 1;
    Camera& camera = objects.MakeCamera(Vector3f(0, 0, 0), LookAlong(Vector3f(1, 0, 0)));
    camera.SetFar(1000.0f);
    const ShadowCullData data = CullDataOf(camera);
    // At the 60 degree field of view the offset is about 0.267. With a distance of 40 the centre
    // lies 10.67 ahead and the radius is 29.33, so the sphere's far end is again exactly 40 from
    // the camera.
    const float offset = 0.4f * (2.0f / 3.0f);
    EXPECT_TRUE(data.useSphereCulling);
    ExpectNear(Vector3f(offset * 40.0f, 0, 0), data.shadowCullCenter);
    EXPECT_NEAR(data.shadowCullRadius, (1.0f - offset) * 40.0f, 1e-4f);
    EXPECT_NEAR(data.shadowCullSquareRadius, data.shadowCullRadius * data.shadowCullRadius, 1e-2f);
    // Inside by the centre test, inside by touching, outside.
    EXPECT_TRUE(IsObjectWithinShadowRange(data, AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1))));
    // The centre is 30 from the sphere's centre, beyond the radius of 29.33, but the nearest face
    // is at 28. In the next check the nearest face is at 33, so that box is out.
    EXPECT_TRUE(IsObjectWithinShadowRange(data, AABB(Vector3f(offset * 40 + 30, 0, 0), Vector3f(2, 2, 2))));
    EXPECT_FALSE(IsObjectWithinShadowRange(data, AABB(Vector3f(offset * 40 + 35, 0, 0), Vector3f(2, 2, 2))));
    EXPECT_FALSE(IsObjectWithinShadowRange(data, AABB(Vector3f(-40, 0, 0), Vector3f(1, 1, 1))));
}

TEST_F(ShadowCullDataTest, SphereOffsetFollowsTheFieldOfView)
{
    const struct
    {
        float fov;
        // The offset is 0.4 * (1 - fov / 180), held between 0 and 0.4: 90 degrees gives 0.2, 200
        // stays at 0 and -30 stays at 0.4.
        float offset;
    } cases[] = {{60.0f, 0.4f * 2.0f / 3.0f}, {200.0f, 0.0f}, {180.0f, 0.0f}, {90.0f, 0.2f}, {0.0f, 0.4f}, {-30.0f, 0.4f}};
    Camera& camera = objects.MakeCamera(Vector3f::zero);
    for (const auto& c : cases)
    {
        camera.SetFov(c.fov);
        EXPECT_NEAR(CalculateShadowSphereOffset(camera), c.offset, 1e-6f) << c.fov;
    }
    // Close fit leaves centre and radius alone.
    Vector3f center(7, 8, 9);
    float radius = 3.0f;
    // On false the outputs are not written, so a caller must give centre and radius usable values
    // beforehand.
    EXPECT_FALSE(CalculateSphericalShadowRange(camera, center, radius));
    EXPECT_EQ(center, Vector3f(7, 8, 9));
    EXPECT_EQ(radius, 3.0f);
}

TEST_F(ShadowCullDataTest, ShadowDistanceIsTheSmallerOfFarClipAndQuality)
{
    const struct
    {
        float far;
        float quality;
        float expected;
    } cases[] = {
        {20.0f, 40.0f, 20.0f}, {1000.0f, 40.0f, 40.0f}, {1000.0f, 0.0f, 0.0f}, {1000.0f, 1e30f, 1000.0f},
    };
    Camera& camera = objects.MakeCamera(Vector3f::zero);
    for (const auto& c : cases)
    {
        camera.SetFar(c.far);
        objects.Quality().shadowDistance = c.quality;
        const ShadowCullData data = CullDataOf(camera);
        EXPECT_EQ(data.shadowDistance, c.expected) << c.far << " " << c.quality;
        // The camera sits at the origin, so the plane distance equals the shadow distance with
        // nothing added.
        EXPECT_FLOAT_EQ(data.shadowCullPlanes[kPlaneFrustumFar].distance, c.expected);
    }
    // With a shadow distance of 0 nothing ahead of the camera is in range.
    objects.Quality().shadowDistance = 0.0f;
    const ShadowCullData none = CullDataOf(camera);
    EXPECT_FALSE(IsObjectWithinShadowRange(none, AABB(Vector3f(0, 0, 5), Vector3f(1, 1, 1))));
    // This box spans z from -0.5 to 1.5 and so straddles the far plane at 0, which is enough to be
    // in range.
    EXPECT_TRUE(IsObjectWithinShadowRange(none, AABB(Vector3f(0, 0, 0.5f), Vector3f(1, 1, 1))));
}

TEST_F(ShadowCullDataTest, ProjectionsThatAreNotPlainPerspectivesAreRebuilt)
{
    Camera& camera = objects.MakeCamera(Vector3f(0, 1, 0));
    camera.SetNear(0.5f);
    camera.SetFar(100.0f);
    Matrix4x4f implicitProjection;
    // Taken before the loop sets custom projections; it is the perspective that the rebuilt case
    // must fall back to.
    camera.GetImplicitProjectionMatrix(0.5f, 100.0f, implicitProjection);
    Matrix4x4f implicitWorldToClip = implicitProjection;
    implicitWorldToClip *= camera.GetWorldToCameraMatrix();

    const struct
    {
        const char* name;
        Matrix4x4f projection;
        bool rebuilt;
    } cases[] = {
        {"orthographic", Matrix4x4f().SetOrtho(-4, 4, -3, 3, 0.5f, 100.0f), true},
        {"off-centre perspective", Matrix4x4f().SetPerspective(-0.2f, 0.6f, 0.3f, -0.3f, 0.5f, 100.0f), false},
    };
    for (const auto& c : cases)
    {
        camera.SetProjectionMatrix(c.projection);
        const ShadowCullData data = CullDataOf(camera);
        // The camera's own matrix is kept as it is in both cases; only the cull matrix may be
        // replaced.
        EXPECT_TRUE(CompareApproximately(data.cameraWorldToClip, camera.GetWorldToClipMatrix(), 1e-6f)) << c.name;
        const Matrix4x4f& expected = c.rebuilt ? implicitWorldToClip : camera.GetWorldToClipMatrix();
        EXPECT_TRUE(CompareApproximately(data.cullWorldToClip, expected, 1e-5f)) << c.name;
        Matrix4x4f product = data.cullWorldToClip;
        // clipToWorld must invert the cull matrix, not the camera's. The orthographic case tells
        // them apart, because there the two differ.
        product *= data.clipToWorld;
        EXPECT_TRUE(CompareApproximately(product, Matrix4x4f::identity, 1e-3f)) << c.name;
    }
}

TEST_F(ShadowCullDataTest, FadeRampsOverTheLastFifthOfTheRange)
{
    Camera& camera = objects.MakeCamera(Vector3f(1, 2, 3));
    camera.SetFar(1000.0f);
    objects.Quality().shadowDistance = 50.0f;
    Vector4f fade, sphere;
    EXPECT_FALSE(CalculateLightShadowFade(camera, 0.75f, fade, sphere));
    // x is 1 minus the strength of 0.75. y matches the far clip over the shadow distance, 1000 /
    // 50. The band is a fifth of 50, so z is 1 / 10 and w is -(50 - 10) / 10.
    EXPECT_FLOAT_EQ(fade.x, 0.25f);
    EXPECT_FLOAT_EQ(fade.y, 20.0f);
    EXPECT_FLOAT_EQ(fade.z, 0.1f);
    EXPECT_FLOAT_EQ(fade.w, -4.0f);
    EXPECT_EQ(sphere.x, 1.0f);
    EXPECT_EQ(sphere.w, 0.0f);
    // Distance R - band fades 0, R fades 1.
    EXPECT_NEAR(40.0f * fade.z + fade.w, 0.0f, 1e-5f);
    EXPECT_NEAR(50.0f * fade.z + fade.w, 1.0f, 1e-5f);

    objects.Quality().shadowProjection = 1;
    EXPECT_TRUE(CalculateLightShadowFade(camera, 1.0f, fade, sphere));
    EXPECT_EQ(sphere.w, 1.0f);
    EXPECT_NEAR(sphere.z, 3.0f + 0.4f * 2.0f / 3.0f * 50.0f, 1e-4f);
    // The band stays 10, a fifth of the shadow distance, while the ramp now ends at the sphere's
    // radius of 36.67. So w is about -2.67, and 36.67 * 0.1 - 2.67 gives 1 at the sphere's edge.
    EXPECT_NEAR(fade.w, -((1.0f - 0.4f * 2.0f / 3.0f) * 50.0f - 10.0f) / 10.0f, 1e-4f);

    // No shadowed range: no fade at all.
    objects.Quality().shadowDistance = 0.0f;
    // The return value still reports the stable fit, even with an empty range.
    EXPECT_TRUE(CalculateLightShadowFade(camera, 1.0f, fade, sphere));
    EXPECT_EQ(fade.y, std::numeric_limits<float>::infinity());
    // A scale of 0 with an offset of 1 gives 1 at every finite distance, the value the ramp
    // otherwise reaches only at the end of the range.
    EXPECT_EQ(fade.z, 0.0f);
    EXPECT_EQ(fade.w, 1.0f);
}
}  // namespace
