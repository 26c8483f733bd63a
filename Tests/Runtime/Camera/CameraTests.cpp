// Camera component: settings checks, cached matrices following the
// transform, viewport and aspect, point conversions, and the render
// manager's camera lists.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Tests/Runtime/BaseClasses/SceneTestSupport.h"

using Vexel::GameObject;

namespace
{
// Each test gets a fresh object model and render manager with an 800 by 600 window, and the
// expected pixel numbers are derived from that size. Tests make cameras through MakeCamera and
// then watch either the camera's own conversions or the manager's lists, which the cameras enter
// and leave as they are activated, enabled, disabled or given a target.
class CameraTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        RenderManager::InitializeClass();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 800, 600));
    }
    void TearDown() override
    {
        // The render manager goes after the scene, the reverse of SetUp, so whatever the scene
        // teardown removes can still reach the manager.
        SceneTest::TearDown();
        RenderManager::CleanupClass();
    }
    // The game object stays inactive until the camera has been reset and given its depth, so the
    // first listing by the render manager already sorts by the right depth. With active false, the
    // camera is made but its object is not activated.
    Camera& MakeCamera(const char* name, float depth = 0.0f, bool active = true)
    {
        GameObject& go = MakeNode(name, nullptr, false);
        Camera& camera = *NewObject<Camera>();
        camera.Reset();
        camera.SetDepth(depth);
        go.AddComponentInternal(&camera);
        if (active)
            go.Activate();
        return camera;
    }
    static Transform& TransformOfCamera(Camera& camera) { return TransformOf(camera.GetGameObject()); }
    std::vector<Camera*> ScreenCameras()
    {
        // A snapshot in raw pointers, so that a whole list can be compared with a literal in one
        // check, order included.
        std::vector<Camera*> result;
        for (const PPtr<Camera>& entry : GetRenderManager().GetOnscreenCameras())
            result.push_back(entry);
        return result;
    }
};

// One row holds the settings put into a camera and the values expected after CheckConsistency.
struct ConsistencyCase
{
    bool orthographic;
    float nearPlane, farPlane;
    int path;
    float expectedNear, expectedFar;
    int expectedPath;
};

TEST_F(CameraTest, ConsistencyCheckClampsPlanesAndPath)
{
    const float nan = std::nanf("");
    // A perspective near plane is raised to at least 0.01, while an orthographic one may be zero
    // or negative. The far plane must then lie at least 0.01 beyond the near plane, so 5.0 with
    // 5.005 gives 5.01, and 0 with 0 gives 0.01 and 0.02. NaN planes end at the same minimums. The
    // path is held to -1 through 2, so 3 becomes 2 and -5 becomes -1.
    const ConsistencyCase cases[] = {
        {false, 0.0f, 0.0f, 3, 0.01f, 0.02f, 2},
        {false, 0.3f, 1000.0f, -5, 0.3f, 1000.0f, -1},
        {true, 0.0f, 0.0f, 1, 0.0f, 0.01f, 1},
        {true, -2.0f, -1.0f, 0, -2.0f, -1.0f, 0},
        {false, 5.0f, 5.005f, 2, 5.0f, 5.01f, 2},
        {false, nan, nan, -1, 0.01f, 0.02f, -1},
    };
    for (const ConsistencyCase& c : cases)
    {
        Camera& camera = MakeCamera("c");
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearPlane);
        camera.SetFar(c.farPlane);
        camera.SetRenderingPath(c.path);
        camera.CheckConsistency();
        EXPECT_FLOAT_EQ(camera.GetNear(), c.expectedNear) << c.nearPlane;
        EXPECT_FLOAT_EQ(camera.GetFar(), c.expectedFar) << c.farPlane;
        EXPECT_EQ(camera.GetRenderingPath(), c.expectedPath) << c.path;
    }
}

TEST_F(CameraTest, ResetGivesTheDefaultsButKeepsTheMasks)
{
    Camera& camera = MakeCamera("c");
    // These three settings differ from the defaults, so the checks below can tell a value that
    // Reset restored from one it left alone: the mask stays 5, while the field of view returns
    // from 20 to 60.
    camera.SetCullingMask(5);
    camera.SetFov(20);
    camera.SetClearFlags(kCameraClearNothing);
    camera.Reset();
    EXPECT_EQ(camera.GetCullingMask(), 5u);
    EXPECT_EQ(camera.GetFov(), 60.0f);
    EXPECT_EQ(camera.GetNear(), 0.3f);
    EXPECT_EQ(camera.GetFar(), 1000.0f);
    EXPECT_EQ(camera.GetClearFlags(), kCameraClearSkybox);
    EXPECT_EQ(camera.GetBackgroundColor().g, 77.0f / 255.0f);
    EXPECT_EQ(camera.GetBackgroundColor().a, 5.0f / 255.0f);
}

TEST_F(CameraTest, ViewportRectangleAndAspectFollowTheWindow)
{
    Camera& camera = MakeCamera("c");
    // The rectangle runs from 0.5 to 1.5 of the window width and is cut at the right edge, which
    // leaves 0.5 to 1.0, or pixels 400 to 800.
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 1.0f, 1.0f));
    const Rectf rect = camera.GetCameraRect(true);
    EXPECT_EQ(rect, Rectf(400, 0, 400, 600));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 400.0f / 600.0f);
    // No camera setter is called here, so the new aspect must come from the window itself: half of
    // 300 is 150 wide, by 100 high.
    GetRenderManager().SetWindowRect(Rectf(10, 20, 300, 100));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 150.0f / 100.0f);
    // With false the window's own corner is included: x is 10 + 0.5 * 300 = 160 and y is 20.
    EXPECT_EQ(camera.GetCameraRect(false), Rectf(160, 20, 150, 100));
    // An aspect set by hand stays through window changes until ResetAspect, so the square window
    // below does not turn it into 1.
    camera.SetAspect(2.0f);
    GetRenderManager().SetWindowRect(Rectf(0, 0, 50, 50));
    EXPECT_EQ(camera.GetAspect(), 2.0f);
    // A zero-height window gives aspect 1.
    camera.ResetAspect();
    GetRenderManager().SetWindowRect(Rectf(0, 0, 50, 0));
    EXPECT_EQ(camera.GetAspect(), 1.0f);
}

TEST_F(CameraTest, ViewMatrixFollowsTheTransform)
{
    Camera& camera = MakeCamera("c");
    Transform& transform = TransformOfCamera(camera);
    const Vector3f ahead(0, 0, 10);
    EXPECT_NEAR(camera.WorldToScreenPoint(ahead).z, 10.0f, 1e-4f);
    // The camera stands at the origin looking along +z, so a point straight ahead falls on the
    // middle column, 800 / 2 = 400, and z is its distance from the camera.
    EXPECT_NEAR(camera.WorldToScreenPoint(ahead).x, 400.0f, 1e-3f);
    // The queries above have already filled the cached matrices. A stale view matrix would still
    // report 10 here, where the move must give 10 - 4 = 6.
    transform.SetPosition(Vector3f(0, 0, 4));
    EXPECT_NEAR(camera.WorldToScreenPoint(ahead).z, 6.0f, 1e-4f);
    // Looking back: the point is now behind the camera.
    transform.SetRotation(EulerToQuaternion(Vector3f(0, 3.14159265f, 0)));
    EXPECT_NEAR(camera.WorldToScreenPoint(ahead).z, -6.0f, 1e-4f);
    // Turning must leave the position alone, so the -6 above comes from the rotation only.
    EXPECT_NEAR(camera.GetPosition().z, 4.0f, 1e-6f);
}

TEST_F(CameraTest, PointConversionsAgree)
{
    Camera& camera = MakeCamera("c");
    Transform& transform = TransformOfCamera(camera);
    transform.SetPosition(Vector3f(1, 2, 3));
    transform.SetRotation(EulerToQuaternion(Vector3f(0.3f, 0.5f, 0.1f)));
    // The narrowed viewport keeps screen, viewport and window fractions distinct. It starts at
    // pixel 200 and is 400 wide, so viewport x 0.3 is screen x 200 + 0.3 * 400 = 320.
    camera.SetNormalizedViewportRect(Rectf(0.25f, 0.0f, 0.5f, 1.0f));
    // The same camera is switched between the two projections, so the second round also depends on
    // the first round's matrices being replaced.
    for (bool orthographic : {false, true})
    {
        camera.SetOrthographic(orthographic);
        // x and y are fractions of the camera's viewport, and z is the distance ahead of the
        // camera in world units, not a depth buffer value.
        const Vector3f viewport(0.3f, 0.8f, 12.0f);
        const Vector3f world = camera.ViewportToWorldPoint(viewport);
        const Vector3f back = camera.WorldToViewportPoint(world);
        EXPECT_NEAR(back.x, viewport.x, 1e-4f);
        EXPECT_NEAR(back.y, viewport.y, 1e-4f);
        EXPECT_NEAR(back.z, viewport.z, 1e-3f);
        const Vector3f screen = camera.WorldToScreenPoint(world);
        const Vector3f viaScreen = camera.ScreenToViewportPoint(screen);
        EXPECT_NEAR(viaScreen.x, viewport.x, 1e-4f);
        // The camera-space point lies on the same view ray at the same depth.
        const Vector3f cameraPoint = camera.ViewportToCameraPoint(viewport);
        const Vector3f expected = camera.GetWorldToCameraMatrix().MultiplyPoint3(world);
        EXPECT_NEAR(cameraPoint.x, expected.x, 1e-3f) << orthographic;
        EXPECT_NEAR(cameraPoint.y, expected.y, 1e-3f) << orthographic;
        // Camera space looks down -z, so a point 12 ahead has z = -12 there and the sign is turned
        // before comparing.
        EXPECT_NEAR(-expected.z, viewport.z, 1e-3f);
        // The ray through the screen point passes through the world point.
        const Ray ray = camera.ScreenPointToRay(Vector2f(screen.x, screen.y));
        // The vector to the point is split into its part along the ray and the rest. The rest is
        // the distance from the ray and must vanish. The split holds only for a unit direction,
        // which is why the length is checked as well.
        const Vector3f toPoint = world - ray.GetOrigin();
        const Vector3f along = ray.GetDirection() * Dot(toPoint, ray.GetDirection());
        EXPECT_LT(Magnitude(toPoint - along), 1e-3f) << orthographic;
        EXPECT_NEAR(Magnitude(ray.GetDirection()), 1.0f, 1e-5f);
    }
}

TEST_F(CameraTest, CustomProjectionKeepsTheSkyboxProjectionWithoutSkew)
{
    Camera& camera = MakeCamera("c");
    // A fixed aspect of 1 replaces the window's 800 / 600, so the matrices built by hand below can
    // use 1.0 too.
    camera.SetAspect(1.0f);
    Matrix4x4f custom;
    custom.SetPerspective(90.0f, 1.0f, 2.0f, 50.0f);
    camera.SetProjectionMatrix(custom);
    // The camera's own planes are still 0.3 and 1000 from Reset, so 2 and 50 can only have been
    // read back out of the custom matrix.
    EXPECT_NEAR(camera.GetProjectionNear(), 2.0f, 1e-4f);
    EXPECT_NEAR(camera.GetProjectionFar(), 50.0f, 1e-2f);
    Matrix4x4f oblique = custom;
    // A non-zero entry in the depth row makes depth depend on x, so no single near or far distance
    // can be read from the matrix.
    oblique.Get(2, 0) = 0.25f;
    camera.SetProjectionMatrix(oblique);
    // Skewed depth: the stored planes are reported.
    EXPECT_EQ(camera.GetProjectionNear(), 0.3f);
    Matrix4x4f sky, expected;
    // The sky projection keeps the custom 90 degree view but takes the near plane passed in and
    // the camera's far plane of 1000, and drops the skew.
    camera.GetSkyboxProjectionMatrix(0.3f, sky);
    expected.SetPerspective(90.0f, 1.0f, 0.3f, 1000.0f);
    EXPECT_TRUE(CompareApproximately(sky, expected, 1e-4f));
    camera.ResetProjectionMatrix();
    Matrix4x4f fromSettings;
    fromSettings.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    EXPECT_TRUE(CompareApproximately(camera.GetProjectionMatrix(), fromSettings, 1e-4f));
}

TEST_F(CameraTest, ProjectionSettersMarkTheMatricesDirty)
{
    Camera& camera = MakeCamera("c");
    camera.SetAspect(1.0f);
    // This read fills the cache, so the setter below must invalidate it. Entry (0, 0) is 1 /
    // tan(fov / 2) at aspect 1: about 1.73 for 60 degrees and 3.73 for 30.
    const float before = camera.GetWorldToClipMatrix().Get(0, 0);
    camera.SetFov(30.0f);
    EXPECT_GT(camera.GetWorldToClipMatrix().Get(0, 0), before);
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(2.0f);
    // With half height 2 and aspect 1 the half width is 2, so x is scaled by 1 / 2. Entry (3, 3)
    // is 1 for an orthographic matrix and 0 for a perspective one.
    EXPECT_FLOAT_EQ(camera.GetProjectionMatrix().Get(0, 0), 0.5f);
    EXPECT_FLOAT_EQ(camera.GetProjectionMatrix().Get(3, 3), 1.0f);
}

TEST_F(CameraTest, ScreenCamerasAreOrderedByDepthLaterEqualsLast)
{
    Camera& a = MakeCamera("a", 0.0f);
    Camera& b = MakeCamera("b", 0.0f);
    Camera& c = MakeCamera("c", -1.0f);
    EXPECT_EQ((std::vector<Camera*>{&c, &a, &b}), ScreenCameras());
    // Changing the depth of a listed camera must move it at once, without disabling and enabling
    // it.
    a.SetDepth(5.0f);
    EXPECT_EQ((std::vector<Camera*>{&c, &b, &a}), ScreenCameras());
    a.SetEnabled(false);
    EXPECT_EQ((std::vector<Camera*>{&c, &b}), ScreenCameras());
    Camera& d = MakeCamera("d", 0.0f);
    EXPECT_EQ((std::vector<Camera*>{&c, &b, &d}), ScreenCameras());
}

TEST_F(CameraTest, ChangesDuringAPassWaitForItsEnd)
{
    Camera& a = MakeCamera("a", 0.0f);
    Camera& b = MakeCamera("b", 1.0f);
    RenderManager& manager = GetRenderManager();
    // b is made current so that its removal at the end of the test can show who takes over.
    manager.SetCurrentCamera(&b);
    manager.BeginCameraPass();
    Camera& c = MakeCamera("c", -1.0f);
    a.SetEnabled(false);
    // Neither the new camera c nor the disabled a shows yet, so a loop over the list during the
    // pass is not disturbed.
    EXPECT_EQ((std::vector<Camera*>{&a, &b}), ScreenCameras());
    // Removing and adding again during the pass leaves the camera listed.
    b.SetEnabled(false);
    b.SetEnabled(true);
    manager.EndCameraPass();
    // The waiting changes are applied together: a leaves, and c goes in front of b because -1
    // sorts before 1.
    EXPECT_EQ((std::vector<Camera*>{&c, &b}), ScreenCameras());
    // Removing the current camera makes the first screen camera current.
    b.SetEnabled(false);
    EXPECT_EQ(manager.GetCurrentCamera(), &c);
}

TEST_F(CameraTest, ATargetTextureMovesTheCameraToTheTextureListInDepthOrder)
{
    Camera& a = MakeCamera("a", 0.0f);
    Camera& b = MakeCamera("b", 2.0f);
    Camera& c = MakeCamera("c", 1.0f);
    RenderTexture& target = *NewObject<RenderTexture>();
    // b gets its texture before c, yet the list below has c first: depth 1 comes before depth 2,
    // whatever the order of assignment.
    b.SetTargetTexture(&target);
    c.SetTargetTexture(&target);
    EXPECT_EQ((std::vector<Camera*>{&a}), ScreenCameras());
    std::vector<Camera*> offscreen;
    for (const PPtr<Camera>& entry : GetRenderManager().GetOffscreenCameras())
        offscreen.push_back(entry);
    EXPECT_EQ((std::vector<Camera*>{&c, &b}), offscreen);
    // And back: each camera is listed once, in one list.
    c.SetTargetTexture(nullptr);
    EXPECT_EQ((std::vector<Camera*>{&a, &c}), ScreenCameras());
    EXPECT_EQ(1u, GetRenderManager().GetOffscreenCameras().size());
}

TEST_F(CameraTest, WithoutCamerasThePassesOnlyToggleTheRenderingFlag)
{
    RenderManager& manager = GetRenderManager();
    manager.RenderOffscreenCameras();
    manager.RenderCameras();
    EXPECT_FALSE(manager.IsInsideCameraPass());
    EXPECT_EQ(nullptr, manager.GetCurrentCamera());
    // A camera added afterwards is listed at once.
    Camera& a = MakeCamera("a");
    EXPECT_EQ((std::vector<Camera*>{&a}), ScreenCameras());
}

TEST_F(CameraTest, UpdatingAllRenderersWaitsForTheFramesParticleJobs)
{
    // A camera rendered from a late update brings the renderers up to date
    // while the frame's particle jobs may still run.
    CreateJobScheduler(2);
    ParticleSystem::BeginUpdateAll(0.02f);
    // Without a pending job group the check after UpdateAllRenderers would pass even if nothing
    // had been waited for.
    ASSERT_NE(JobScheduler::kNoGroup, gParticleSystemManager.secondJobGroup);
    RenderManager::UpdateAllRenderers();
    EXPECT_EQ(JobScheduler::kNoGroup, gParticleSystemManager.secondJobGroup);
    // Closes the update begun above, although its jobs have already been waited for.
    ParticleSystem::EndUpdateAll(0.02f);
    // The particle manager is a global that outlives this test, so the flag is cleared for the
    // tests that follow.
    gParticleSystemManager.needSync = false;
    DestroyJobScheduler();
}

// OnRenderObject receivers stand in as list nodes; the hook below is what
// the script bridge installs, and here it acts out each receiver's
// callback.
struct RenderObjectReceivers
{
    static constexpr int kCount = 4;
    // The pointer serves only as an identity: it is the address of one char in tokens and is never
    // used as a real Behaviour. IndexOf turns it back into a number by subtracting the start of
    // the array.
    Behaviour* Token(int i) { return reinterpret_cast<Behaviour*>(&tokens[i]); }
    int IndexOf(Behaviour& behaviour) { return static_cast<int>(reinterpret_cast<char*>(&behaviour) - tokens); }
    char tokens[kCount] = {};
    RenderManager::BehaviourListNode nodes[kCount] = {
        RenderManager::BehaviourListNode(Token(0)), RenderManager::BehaviourListNode(Token(1)),
        RenderManager::BehaviourListNode(Token(2)), RenderManager::BehaviourListNode(Token(3))};
    std::vector<int> calls;
    // The hook is a plain function without a user pointer, so Invoke finds its receivers here. It
    // must be set before the callbacks run, because Invoke dereferences it unchecked.
    static RenderObjectReceivers* current;
    static void Invoke(Behaviour& behaviour)
    {
        RenderObjectReceivers& self = *current;
        const int index = self.IndexOf(behaviour);
        self.calls.push_back(index);
        if (index == 1)
        {
            // Receiver 1 leaves during its own call, receiver 2 leaves
            // before its turn, receiver 3 joins.
            self.nodes[1].RemoveFromList();
            self.nodes[2].RemoveFromList();
            GetRenderManager().AddOnRenderObject(self.nodes[3]);
        }
    }
};
RenderObjectReceivers* RenderObjectReceivers::current = nullptr;

TEST_F(CameraTest, OnRenderObjectReceiversThatLeaveOrJoinDuringThePass)
{
    RenderObjectReceivers receivers;
    RenderObjectReceivers::current = &receivers;
    RenderManager::SetInvokeOnRenderObjectFunction(&RenderObjectReceivers::Invoke);
    RenderManager& manager = GetRenderManager();
    // Node 3 is left out and joins only from within receiver 1's call.
    for (int i = 0; i < 3; ++i)
        manager.AddOnRenderObject(receivers.nodes[i]);
    manager.InvokeOnRenderObjectCallbacks();
    EXPECT_EQ((std::vector<int>{0, 1}), receivers.calls) << "2 left before its turn, 3 joined for the next pass";
    receivers.calls.clear();
    // Receiver 1 is no longer listed, so this pass changes nothing in the list and simply shows
    // what the first one left: 0, then the newcomer 3.
    manager.InvokeOnRenderObjectCallbacks();
    EXPECT_EQ((std::vector<int>{0, 3}), receivers.calls);
    // The hook and current are static, while receivers is local to this test, so neither may keep
    // pointing at it.
    RenderManager::SetInvokeOnRenderObjectFunction(nullptr);
    RenderObjectReceivers::current = nullptr;
    // The manager lets go of the nodes still listed when it goes.
    RenderManager::CleanupClass();
    EXPECT_FALSE(receivers.nodes[0].IsInList());
    EXPECT_FALSE(receivers.nodes[3].IsInList());
    // A manager must exist again, because TearDown cleans up the class once more.
    RenderManager::InitializeClass();
}

// Only the address matters in the order test, so drawing does nothing.
class FakeRenderable : public Renderable
{
public:
    void RenderRenderable(CullResults&) override {}
};

TEST_F(CameraTest, RenderablesKeepInsertionOrderWithinAKey)
{
    FakeRenderable first, second, third;
    RenderManager& manager = GetRenderManager();
    manager.AddCameraRenderable(&second, 3000);
    manager.AddCameraRenderable(&first, 2000);
    manager.AddCameraRenderable(&third, 3000);
    // The same renderable may be listed under several keys: second now has an entry at 3000 and
    // one at 4000.
    manager.AddCameraRenderable(&second, 4000);
    std::vector<Renderable*> order;
    for (const auto& entry : manager.GetRenderables())
        order.push_back(entry.second);
    EXPECT_EQ((std::vector<Renderable*>{&first, &second, &third, &second}), order);
    // One call drops both entries of second, not just the first found.
    manager.RemoveCameraRenderable(&second);
    order.clear();
    for (const auto& entry : manager.GetRenderables())
        order.push_back(entry.second);
    EXPECT_EQ((std::vector<Renderable*>{&first, &third}), order);
}
}  // namespace
