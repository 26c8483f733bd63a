// Camera utilities: viewport rounding, frustum planes, projection and
// unprojection of points (also against where the GPU rasterises them) and
// the device matrix scopes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"

namespace
{
// A rectangle in float pixels and the integer x, y, width and height expected from it.
struct ViewportCase
{
    Rectf rect;
    int expected[4];
};

TEST(RectfToViewportTest, RoundsCornerAndFarEdges)
{
    // The corner and the far edge are rounded separately and the size is their difference, so
    // rectangles sharing an edge still meet. Halves round up: 0.5 gives 1 and -2.5 gives -2. In
    // the last row x runs from 10.2 to 15.8, giving 10 to 16 and width 6, while y runs from 20.7
    // to 20.9, both 21, giving height 0.
    const ViewportCase cases[] = {
        {Rectf(-0.5f, 10.4f, 100.2f, 20.6f), {0, 10, 100, 21}},
        {Rectf(-1.6f, 0.0f, 3.0f, 1.0f), {-2, 0, 3, 1}},
        {Rectf(0.0f, 0.0f, 64.0f, 64.0f), {0, 0, 64, 64}},
        {Rectf(0.5f, 1.5f, 1.0f, 1.0f), {1, 2, 1, 1}},
        {Rectf(-0.51f, -2.5f, 0.0f, 0.0f), {-1, -2, 1, 2}},
        {Rectf(-3.5f, -1.49f, 1.0f, 1.0f), {-3, -1, 3, 1}},
        // Far edges left of zero convert to 0 before the corner is taken.
        {Rectf(-10.0f, -10.0f, 2.0f, 2.0f), {-10, -10, 10, 10}},
        {Rectf(10.2f, 20.7f, 5.6f, 0.2f), {10, 21, 6, 0}},
    };
    for (const ViewportCase& c : cases)
    {
        int viewport[4];
        RectfToViewport(c.rect, viewport);
        EXPECT_EQ(viewport[0], c.expected[0]) << c.rect.x << "," << c.rect.y;
        EXPECT_EQ(viewport[1], c.expected[1]) << c.rect.x << "," << c.rect.y;
        EXPECT_EQ(viewport[2], c.expected[2]) << c.rect.x << "," << c.rect.y;
        EXPECT_EQ(viewport[3], c.expected[3]) << c.rect.x << "," << c.rect.y;
    }
}

TEST(RectfToViewportTest, NaNAndHugeRectanglesGiveDefinedViewports)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // NaN counts as 0, and large values stop at 16777216 in either direction. In the last row the
    // corner stops at -16777216 while the far edge, being left of zero, becomes 0, so the width is
    // 16777216.
    const ViewportCase cases[] = {
        {Rectf(nan, nan, nan, nan), {0, 0, 0, 0}},
        {Rectf(10.0f, nan, 20.0f, 5.0f), {10, 0, 20, 0}},
        {Rectf(0.0f, 0.0f, inf, 1e30f), {0, 0, 16777216, 16777216}},
        {Rectf(-inf, -1e30f, 1.0f, 1.0f), {-16777216, -16777216, 16777216, 16777216}},
    };
    for (const ViewportCase& c : cases)
    {
        int viewport[4];
        RectfToViewport(c.rect, viewport);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(viewport[i], c.expected[i]) << c.rect.x << "," << c.rect.y << "," << c.rect.width << "," << c.rect.height << " [" << i << "]";
    }
    EXPECT_EQ(0, RoundViewportCoordinate(nan));
    // 3e9 does not fit a 32-bit int, and converting it directly would be undefined, so the limit
    // has to apply before the conversion.
    EXPECT_EQ(16777216, RoundViewportCoordinate(3e9f));
}

TEST(CameraUtilTest, PixelMatrixMapsRectangleCornersToClipCorners)
{
    Matrix4x4f matrix;
    // The rectangle is given as corner and size, so it spans 10 to 110 in x and 20 to 70 in y.
    // These are the two corners tested below.
    CalcPixelMatrix(Rectf(10.0f, 20.0f, 100.0f, 50.0f), matrix);
    const Vector3f lowCorner = matrix.MultiplyPoint3(Vector3f(10.0f, 20.0f, 0.0f));
    const Vector3f highCorner = matrix.MultiplyPoint3(Vector3f(110.0f, 70.0f, 0.0f));
    EXPECT_NEAR(lowCorner.x, -1.0f, 1e-6f);
    EXPECT_NEAR(lowCorner.y, -1.0f, 1e-6f);
    EXPECT_NEAR(highCorner.x, 1.0f, 1e-6f);
    EXPECT_NEAR(highCorner.y, 1.0f, 1e-6f);
}

// A point in camera space and whether it should lie inside all the frustum planes.
struct PlaneCase
{
    Vector3f point;
    bool inside;
};

TEST(CameraUtilTest, ProjectionPlanesOfAnOrthoBoxAreItsFaces)
{
    Matrix4x4f matrix;
    matrix.SetOrtho(-1.0f, 3.0f, -2.0f, 2.0f, 1.0f, 10.0f);
    Plane planes[kPlaneFrustumNum];
    ExtractProjectionPlanes(matrix, planes);
    // The order is left, right, bottom, top, near, far, and the normals point into the box. A
    // point is inside when normal . point + distance is not negative: the right face at x = 3
    // gives -x + 3, and the near face at z = -1 gives -z - 1.
    const Vector3f normals[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                 Vector3f(0, -1, 0), Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
    // The eye looks down -z: near at z = -1, far at z = -10.
    const float distances[6] = {1.0f, 3.0f, 2.0f, 2.0f, -1.0f, 10.0f};
    for (int i = 0; i < kPlaneFrustumNum; ++i)
    {
        EXPECT_NEAR(planes[i].normal.x, normals[i].x, 1e-6f) << i;
        EXPECT_NEAR(planes[i].normal.y, normals[i].y, 1e-6f) << i;
        EXPECT_NEAR(planes[i].normal.z, normals[i].z, 1e-6f) << i;
        EXPECT_NEAR(planes[i].distance, distances[i], 1e-5f) << i;
    }
}

TEST(CameraUtilTest, PerspectivePlanesKeepTheFrustumInside)
{
    Matrix4x4f matrix;
    matrix.SetPerspective(60.0f, 1.5f, 0.3f, 100.0f);
    Plane planes[kPlaneFrustumNum];
    ExtractProjectionPlanes(matrix, planes);
    // At depth 10 the half height is 10 * tan(30) = 5.77 and the half width 1.5 times that, 8.66.
    // The pairs 5.7 / 5.8 and 8.6 / 8.7 therefore lie just on either side of the top and right
    // planes.
    const PlaneCase cases[] = {
        {Vector3f(0, 0, -1), true},       {Vector3f(0, 0, -99), true},   {Vector3f(0, 0, -0.2f), false},
        {Vector3f(0, 0, -101), false},    {Vector3f(0, 0, 1), false},    {Vector3f(0, 5.8f, -10), false},
        {Vector3f(0, 5.7f, -10), true},   {Vector3f(8.7f, 0, -10), false}, {Vector3f(8.6f, 0, -10), true},
    };
    for (const PlaneCase& c : cases)
    {
        bool inside = true;
        for (const Plane& plane : planes)
            inside = inside && plane.GetDistanceToPoint(c.point) >= 0.0f;
        EXPECT_EQ(inside, c.inside) << c.point.x << "," << c.point.y << "," << c.point.z;
    }
    // Unit normals make GetDistanceToPoint a real distance. The inside checks above look only at
    // its sign and would not notice a wrong length.
    for (const Plane& plane : planes)
        EXPECT_NEAR(Magnitude(plane.normal), 1.0f, 1e-6f);
}

// A camera as cameras build it: view = scale(1, 1, -1) times the inverse
// of its placement, so that it looks down its placement's +z.
struct TestCamera
{
    // The inverse of view, so it includes the z flip: points handed to it are in camera space,
    // where ahead is negative z.
    Matrix4x4f cameraToWorld;
    Matrix4x4f worldToClip;
    Matrix4x4f clipToWorld;
    Matrix4x4f projection;
    Matrix4x4f view;

    TestCamera(const Vector3f& position, const Vector3f& eulerDegrees, const Matrix4x4f& proj) : projection(proj)
    {
        const float toRadians = 3.14159265f / 180.0f;
        const Quaternionf rotation = EulerToQuaternion(eulerDegrees * toRadians);
        Matrix4x4f placement;
        placement.SetTR(position, rotation);
        Matrix4x4f worldToLocal;
        InvertMatrix4x4_Full(placement.GetPtr(), worldToLocal.GetPtr());
        // The flip stands to the left of the inverse placement and so acts last, after the point
        // has been brought into the camera's local space.
        view.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
        view *= worldToLocal;
        InvertMatrix4x4_Full(view.GetPtr(), cameraToWorld.GetPtr());
        // Projection times view, in that order, so a world point passes through the view first.
        // The inverse below is what CameraUnProject needs.
        worldToClip = projection;
        worldToClip *= view;
        InvertMatrix4x4_Full(worldToClip.GetPtr(), clipToWorld.GetPtr());
    }

    // The third column of cameraToWorld is camera-space +z in the world, which points backwards,
    // hence the minus.
    Vector3f Forward() const { return -Vector3f(cameraToWorld.Get(0, 2), cameraToWorld.Get(1, 2), cameraToWorld.Get(2, 2)); }
};

Matrix4x4f Perspective(float fov, float aspect)
{
    Matrix4x4f m;
    m.SetPerspective(fov, aspect, 0.3f, 1000.0f);
    return m;
}

// size is half the height of the view, and the half width is size times aspect. The planes match
// those of Perspective, so tests can swap the two.
Matrix4x4f Ortho(float size, float aspect)
{
    Matrix4x4f m;
    m.SetOrtho(-size * aspect, size * aspect, -size, size, 0.3f, 1000.0f);
    return m;
}

void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(CameraProjectTest, UnprojectReturnsTheProjectedPoint)
{
    // The corner away from zero exposes a conversion that forgets to add or subtract the
    // viewport's position.
    const int viewport[4] = {10, 20, 800, 600};
    const TestCamera cameras[] = {
        TestCamera(Vector3f(0, 0, 0), Vector3f(0, 0, 0), Perspective(60.0f, 800.0f / 600.0f)),
        TestCamera(Vector3f(3, -2, 5), Vector3f(20, 45, 10), Perspective(40.0f, 800.0f / 600.0f)),
        TestCamera(Vector3f(0, 10, -4), Vector3f(60, -30, 0), Ortho(5.0f, 800.0f / 600.0f)),
    };
    // z is the distance ahead. The last point, at 0.4, lies just beyond the near plane at 0.3.
    const Vector3f offsets[] = {Vector3f(0, 0, 5), Vector3f(1, 2, 20), Vector3f(-3, 1, 50), Vector3f(0.5f, -0.5f, 0.4f)};
    for (const TestCamera& camera : cameras)
    {
        for (const Vector3f& offset : offsets)
        {
            // A point ahead of the camera at depth offset.z, displaced sideways.
            const Vector3f world = camera.cameraToWorld.MultiplyPoint3(Vector3f(offset.x, offset.y, -offset.z));
            Vector3f screen;
            ASSERT_TRUE(CameraProject(world, camera.cameraToWorld, camera.worldToClip, viewport, screen));
            // Screen z is the distance along the view direction, not a normalised depth, and
            // CameraUnProject expects the same.
            EXPECT_NEAR(screen.z, offset.z, 1e-3f);
            Vector3f back;
            ASSERT_TRUE(CameraUnProject(screen, camera.cameraToWorld, camera.clipToWorld, viewport, back));
            // The tolerance grows with distance, since a small error in screen position spreads
            // along the view ray: 0.002 up to distance 1, and 0.1 at distance 50.
            ExpectNear(back, world, 2e-3f * std::max(1.0f, offset.z));
        }
    }
}

TEST(CameraProjectTest, PointInTheCameraPlaneDoesNotProject)
{
    const int viewport[4] = {0, 0, 100, 100};
    const TestCamera camera(Vector3f(1, 2, 3), Vector3f(0, 90, 0), Perspective(60.0f, 1.0f));
    // Camera-space z is 0 here, so the perspective w is 0 too and there is nothing to divide by.
    const Vector3f sideways = camera.cameraToWorld.MultiplyPoint3(Vector3f(2, 0, 0));
    // Starting from 7 shows that the failing call itself writes the zero point.
    Vector3f screen(7, 7, 7);
    EXPECT_FALSE(CameraProject(sideways, camera.cameraToWorld, camera.worldToClip, viewport, screen));
    EXPECT_EQ(screen, Vector3f::zero);
}

TEST(CameraProjectTest, OrthographicUnprojectLandsAtTheRequestedDistance)
{
    const int viewport[4] = {0, 0, 64, 32};
    const TestCamera camera(Vector3f(5, 0, 0), Vector3f(0, -90, 0), Ortho(4.0f, 2.0f));
    // An orthographic view has no divide by depth, so the camera plane at 0 and a point 3 behind
    // the camera must work as well as points between the planes.
    for (float distance : {0.0f, 0.3f, 7.5f, 900.0f, -3.0f})
    {
        Vector3f world;
        // The view is 16 by 8 units on 64 by 32 pixels, or 0.25 units per pixel. Pixel (16, 24) is
        // therefore 4 units left of the middle and 2 above it, at whatever distance is asked for.
        ASSERT_TRUE(CameraUnProject(Vector3f(16, 24, distance), camera.cameraToWorld, camera.clipToWorld, viewport,
                                    world));
        EXPECT_NEAR(Dot(world - camera.cameraToWorld.GetPosition(), camera.Forward()), distance, 1e-3f);
        Vector3f screen;
        ASSERT_TRUE(CameraProject(world, camera.cameraToWorld, camera.worldToClip, viewport, screen));
        EXPECT_NEAR(screen.x, 16.0f, 1e-3f);
        EXPECT_NEAR(screen.y, 24.0f, 1e-3f);
    }
}

TEST(CameraProjectTest, DegenerateInputsFailWithAZeroPoint)
{
    const TestCamera camera(Vector3f(0, 0, 0), Vector3f(0, 0, 0), Perspective(60.0f, 1.0f));
    const int emptyViewport[4] = {0, 0, 0, 0};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // out is set to ones before each call, so a zero left over from the previous failure cannot
    // pass for a new one.
    Vector3f out(1, 1, 1);
    EXPECT_FALSE(CameraUnProject(Vector3f(0, 0, 1), camera.cameraToWorld, camera.clipToWorld, emptyViewport, out));
    EXPECT_EQ(out, Vector3f::zero);
    const int viewport[4] = {0, 0, 10, 10};
    out = Vector3f(1, 1, 1);
    EXPECT_FALSE(CameraUnProject(Vector3f(nan, 0, 1), camera.cameraToWorld, camera.clipToWorld, viewport, out));
    EXPECT_EQ(out, Vector3f::zero);
    // With an all-zero matrix w is 0 even for a point well ahead of the camera, so the failure
    // comes from the matrix and not from the point.
    Matrix4x4f zero;
    for (float& v : zero.m_Data)
        v = 0.0f;
    out = Vector3f(1, 1, 1);
    EXPECT_FALSE(CameraProject(Vector3f(0, 0, -5), camera.cameraToWorld, zero, viewport, out));
    EXPECT_EQ(out, Vector3f::zero);
}

// Draws, for each point, a quad in the camera's plane through the point
// that reaches far right and up from it; the quad's lower-left pixel must
// be the one whose centre is nearest above and right of the projected
// point.
class CameraProjectOnDeviceTest : public InFrame<GLESDeviceTest>
{
};

TEST_P(CameraProjectOnDeviceTest, ProjectionMatchesWhereTheGPUDraws)
{
    // The viewport covers x 8 to 55 and y 4 to 59, which leaves a border. Pixel (60, 2), read at
    // the end of the loop, lies in it and must stay black.
    const int viewport[4] = {8, 4, 48, 56};
    const TestCamera cameras[] = {
        TestCamera(Vector3f(1, 2, -3), Vector3f(15, 30, 5), Perspective(50.0f, 48.0f / 56.0f)),
        TestCamera(Vector3f(0, 0, 0), Vector3f(-10, 0, 0), Ortho(3.0f, 48.0f / 56.0f)),
    };
    const Vector3f offsets[] = {Vector3f(-0.37f, -0.81f, 4.0f), Vector3f(0.21f, 0.33f, 9.5f),
                                Vector3f(-0.63f, 0.07f, 2.2f)};
    const float white[4] = {1, 1, 1, 1};
    const float black[4] = {0, 0, 0, 1};
    Device().SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    for (const TestCamera& camera : cameras)
    {
        Device().SetProjectionMatrix(camera.projection);
        Device().SetViewMatrix(camera.view.GetPtr());
        for (const Vector3f& offset : offsets)
        {
            // Cleared for each point, since the search for the lowest lit pixel would otherwise
            // find an earlier quad.
            Device().Clear(kGfxClearAll, black, 1.0f, 0);
            const Vector3f corner(offset.x, offset.y, -offset.z);
            const Vector3f world = camera.cameraToWorld.MultiplyPoint3(corner);
            // Far larger than the view at these distances, so the quad's right and upper edges
            // fall outside the viewport and only the left and lower ones are measured.
            const float reach = 100.0f;
            // Moving in camera-space x and y keeps the depth constant, so the quad's edges stay
            // parallel to the pixel rows and columns even under a rotated perspective camera.
            const Vector3f right = camera.cameraToWorld.MultiplyPoint3(corner + Vector3f(reach, 0, 0));
            const Vector3f up = camera.cameraToWorld.MultiplyPoint3(corner + Vector3f(0, reach, 0));
            const Vector3f both = camera.cameraToWorld.MultiplyPoint3(corner + Vector3f(reach, reach, 0));
            Device().ImmediateBegin(kPrimitiveQuads);
            Device().ImmediateColor(white[0], white[1], white[2], white[3]);
            // The corners go round the outline: corner, up, both, right. Any other sequence would
            // cross the quad over itself.
            Device().ImmediateVertex(world.x, world.y, world.z);
            Device().ImmediateVertex(up.x, up.y, up.z);
            Device().ImmediateVertex(both.x, both.y, both.z);
            Device().ImmediateVertex(right.x, right.y, right.z);
            Device().ImmediateEnd();

            Vector3f screen;
            ASSERT_TRUE(CameraProject(world, camera.cameraToWorld, camera.worldToClip, viewport, screen));
            const std::vector<PixelRGBA> pixels = ReadBackBuffer(0, 0, kBackBufferSize, kBackBufferSize);
            // Starting at the buffer size means that a quad which drew nothing fails the
            // comparison instead of looking like pixel 0.
            int minX = kBackBufferSize, minY = kBackBufferSize;
            for (int y = 0; y < kBackBufferSize; ++y)
                for (int x = 0; x < kBackBufferSize; ++x)
                    if (pixels[y * kBackBufferSize + x].r > 128)
                    {
                        minX = std::min(minX, x);
                        minY = std::min(minY, y);
                    }
            // A pixel is covered when its centre lies inside the quad.
            const int expectedX = static_cast<int>(std::ceil(screen.x - 0.5f));
            // The centre of pixel n is at n + 0.5, so the first covered pixel is the smallest n
            // with n + 0.5 >= screen. A projected 20.3 gives ceil(19.8) = 20, and 20.7 gives
            // ceil(20.2) = 21.
            const int expectedY = static_cast<int>(std::ceil(screen.y - 0.5f));
            EXPECT_EQ(minX, expectedX) << screen.x << " " << screen.y << " " << screen.z;
            EXPECT_EQ(minY, expectedY) << screen.y;
            EXPECT_NEAR(screen.z, offset.z, 1e-3f);
            // Nothing outside the viewport.
            EXPECT_EQ(pixels[2 * kBackBufferSize + 60].r, 0);
        }
    }
    EXPECT_TRUE(CheckNoGLErrors());
}

// Every test of the suite runs twice, with the device parameter 2 and then 3.
INSTANTIATE_TEST_SUITE_P(Devices, CameraProjectOnDeviceTest, ::testing::Values(2, 3), GLESVersionName);

// Not wrapped in InFrame like the suite above: these tests set and read back device state but draw
// nothing.
class CameraUtilDeviceTest : public GLESDeviceTest
{
};

TEST_P(CameraUtilDeviceTest, MatrixScopesRestoreMatricesAndPublishClipPlanes)
{
    GfxDevice& device = Device();
    const TestCamera camera(Vector3f(0, 1, 2), Vector3f(0, 45, 0), Perspective(60.0f, 1.0f));
    Matrix4x4f world;
    world.SetTranslate(Vector3f(4, 5, 6));
    device.SetProjectionMatrix(camera.projection);
    device.SetViewMatrix(camera.view.GetPtr());
    device.SetWorldMatrix(world.GetPtr());
    {
        // The matrices are saved here and put back when the block ends, so the changes below must
        // stay inside the braces.
        DeviceMVPMatricesState saved(device);
        LoadPixelMatrix(Rectf(0, 0, 64, 64), device, true, false);
        device.SetWorldMatrix(Matrix4x4f::identity.GetPtr());
        // Shows that the projection really was replaced. Otherwise the comparisons after the block
        // would hold even if nothing were restored.
        EXPECT_FALSE(CompareApproximately(Matrix4x4f(device.GetProjectionMatrix()), camera.projection, 1e-6f));
    }
    EXPECT_TRUE(CompareApproximately(Matrix4x4f(device.GetProjectionMatrix()), camera.projection, 1e-6f));
    EXPECT_TRUE(CompareApproximately(Matrix4x4f(device.GetViewMatrix()), camera.view, 1e-6f));
    EXPECT_TRUE(CompareApproximately(Matrix4x4f(device.GetWorldMatrix()), world, 1e-6f));

    // The published planes keep a point ahead of the camera inside and the
    // camera's own position behind the near plane.
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    const Vector3f ahead = camera.cameraToWorld.MultiplyPoint3(Vector3f(0, 0, -5));
    const Vector3f& eye = camera.cameraToWorld.GetPosition();
    for (int i = 0; i < kPlaneFrustumNum; ++i)
    {
        // The six planes lie in consecutive parameters, in the order of the frustum plane indices,
        // each with its normal in xyz and its distance in w.
        const Vector4f& p = values.GetVectorParam(kShaderVecCameraWorldClipPlanes0 + i);
        EXPECT_GT(p.x * ahead.x + p.y * ahead.y + p.z * ahead.z + p.w, 0.0f) << i;
        // Only the near plane can be tested this way. The four side planes meet at the eye, where
        // the distance is about 0 and its sign means nothing, and the eye is on the inner side of
        // the far plane.
        if (i == kPlaneFrustumNear)
        {
            EXPECT_LT(p.x * eye.x + p.y * eye.y + p.z * eye.z + p.w, 0.0f);
        }
    }
    {
        // This scope covers only view and projection, and both are compared again after the block.
        DeviceViewProjMatricesState saved(device);
        LoadFullScreenOrthoMatrix(-1.0f, 1.0f, false, device);
        EXPECT_TRUE(CompareApproximately(Matrix4x4f(device.GetViewMatrix()), Matrix4x4f::identity, 1e-6f));
    }
    EXPECT_TRUE(CompareApproximately(Matrix4x4f(device.GetViewMatrix()), camera.view, 1e-6f));
    EXPECT_TRUE(CompareApproximately(Matrix4x4f(device.GetProjectionMatrix()), camera.projection, 1e-6f));
}

TEST_P(CameraUtilDeviceTest, OpenGLESDevicesNeitherFlipNorOffset)
{
    int viewport[4] = {3, 5, 20, 30};
    FlipScreenRectIfNeeded(Device(), viewport);
    EXPECT_EQ(viewport[0], 3);
    EXPECT_EQ(viewport[1], 5);
    EXPECT_EQ(viewport[2], 20);
    EXPECT_EQ(viewport[3], 30);
    // Both start at 1, so the zeros below must have been written by the call.
    float x = 1, y = 1;
    GetHalfTexelOffsets(x, y);
    EXPECT_EQ(x, 0.0f);
    EXPECT_EQ(y, 0.0f);
    // The same rounding as in RectfToViewport reaches the device: x runs from 1.4 to 11.9, giving
    // 1 to 12 and width 11, and y from 2.5 to 22.9, giving 3 to 23 and height 20.
    SetGLViewport(Rectf(1.4f, 2.5f, 10.5f, 20.4f));
    int deviceViewport[4];
    Device().GetViewport(deviceViewport);
    EXPECT_EQ(deviceViewport[0], 1);
    EXPECT_EQ(deviceViewport[1], 3);
    EXPECT_EQ(deviceViewport[2], 11);
    EXPECT_EQ(deviceViewport[3], 20);
}

INSTANTIATE_TEST_SUITE_P(Devices, CameraUtilDeviceTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
