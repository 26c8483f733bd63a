// Camera culling: the per-node scene test as a table (frustum, layers,
// LOD levels, layer distances, odd boxes), culling parameters, the
// rendering path, camera validity, and a camera's whole culling pass with
// callbacks that destroy renderers while the lists are walked.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/DestroyAllObjects.h"
#include "Runtime/Camera/Culling/SceneCulling.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Camera/CullingTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Each test gets its own object model, scene and LOD manager from SetUp, so renderers and cameras
// do not carry over from one test to the next.
class CullingTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Objects.Start(); }
    void TearDown() override { m_Objects.Stop(); }

    // The culling parameters of the default camera of the object model.
    SceneCullingParameters CameraParameters()
    {
        // Each call adds another camera to the object model. The parameters are returned by value,
        // so a caller can alter its copy.
        Camera& camera = m_Objects.MakeCullingCamera();
        SceneCullingParameters parameters;
        camera.CalculateCullingParameters(parameters);
        return parameters;
    }
    // Runs the frustum path over one dynamic list holding the nodes and
    // returns the visible indices.
    static std::vector<int> Cull(SceneCullingParameters parameters, const std::vector<SceneNode>& nodes,
                                 const std::vector<AABB>& bounds)
    {
        // The parameters only borrow the caller's vectors, which must outlive this call;
        // temporaries written in the call's arguments do. The parameters came in by value, so the
        // caller's own copy keeps its lists.
        parameters.renderers[kDynamicRenderers].nodes = nodes.data();
        parameters.renderers[kDynamicRenderers].bounds = bounds.data();
        parameters.renderers[kDynamicRenderers].rendererCount = static_cast<int>(nodes.size());
        CullResults results;
        // Init is handed the renderer lists, so their pointers and counts must be filled in before
        // it.
        results.Init(nullptr, parameters.renderers);
        CullSceneWithoutUmbra(parameters, results.sceneCullingOutput);
        const IndexList& list = results.sceneCullingOutput.visible[kDynamicRenderers];
        // No static list was supplied, so an index here would mean a dynamic node was filed under
        // the wrong type.
        EXPECT_EQ(0, results.sceneCullingOutput.visible[kStaticRenderers].size);
        // The indices are copied out because results ends with this call.
        return std::vector<int>(list.indices, list.indices + list.size);
    }
    CullingObjectModel m_Objects;
};

// One row of the table: box serves both as the renderer's box and as the bounds entry of the node,
// and name labels a failure.
struct NodeCase
{
    const char* name;
    AABB box;
    uint32_t layer;
    uint32_t cullingMask;
    bool visible;
};

// Rows with a full mask and layer 0 test geometry alone. The box straddling the left plane spans
// -11.5 to -9.5 on x and crosses the edge at -10; the one beyond the far plane starts at z 101,
// past 100, while the one straddling it starts at 99.5. The layer rows all use a box well inside,
// so the mask decides. Layer 40 lies past the 32 bits of the mask and must be culled even when
// every bit is set.
TEST_F(CullingTest, EachNodeIsKeptOrCulledByFrustumAndLayer)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    // The camera sits at the origin looking along +z (its forward axis)
    // with a 90 degree cone: at depth 10 the frustum spans -10..10 on x
    // and y.
    const NodeCase cases[] = {
        {"inside", Box(0, 0, 10, 1), 0, ~0u, true},
        {"behind the camera", Box(0, 0, -10, 1), 0, ~0u, false},
        {"left of the frustum", Box(-50, 0, 10, 1), 0, ~0u, false},
        {"straddling the left plane", Box(-10.5f, 0, 10, 1), 0, ~0u, true},
        {"straddling the near plane", Box(0, 0, 1, 0.5f), 0, ~0u, true},
        {"beyond the far plane", Box(0, 0, 102, 1), 0, ~0u, false},
        {"straddling the far plane", Box(0, 0, 100.5f, 1), 0, ~0u, true},
        {"zero size inside", Box(0, 0, 10, 0), 0, ~0u, true},
        {"zero size outside", Box(0, 0, -10, 0), 0, ~0u, false},
        {"huge", Box(0, 0, -1000, 1e30f), 0, ~0u, true},
        {"infinite", AABB(Vector3f::zero, Vector3f(inf, inf, inf)), 0, ~0u, true},
        {"NaN centre", AABB(Vector3f(nan, 0, 10), Vector3f(1, 1, -1)), 0, ~0u, false},
        {"NaN extent", AABB(Vector3f(0, 0, 10), Vector3f(1, nan, 1)), 0, ~0u, false},
        {"layer 31, only the top bit drawn", Box(0, 0, 10, 1), 31, 0x80000000u, true},
        {"layer 31, all but the top bit drawn", Box(0, 0, 10, 1), 31, 0x7FFFFFFFu, false},
        {"layer 3 not in the mask", Box(0, 0, 10, 1), 3, ~(1u << 3), false},
        {"layer 40 names no bit", Box(0, 0, 10, 1), 40, ~0u, false},
    };
    const SceneCullingParameters base = CameraParameters();
    for (const NodeCase& c : cases)
    {
        BoxRenderer renderer(c.box, static_cast<int>(c.layer));
        // Each row starts from a fresh copy, so one row's mask does not leak into the next, and a
        // single camera serves the whole table.
        SceneCullingParameters parameters = base;
        parameters.cullingMask = c.cullingMask;
        const std::vector<int> visible = Cull(parameters, {SceneNode(&renderer, c.layer)}, {c.box});
        // The list holds one node, so a size of 1 means kept and 0 means culled.
        EXPECT_EQ(c.visible, visible.size() == 1) << c.name;
    }
}

// All four nodes share one renderer and one box inside the frustum, so the missing renderer and
// the pending removal are the only reasons to drop nodes 1 and 2. The result holds positions in
// the input list, hence 0 and 3 and not 0 and 1.
TEST_F(CullingTest, NodesWithoutRendererOrAwaitingRemovalAreNeverVisible)
{
    BoxRenderer renderer(Box(0, 0, 10, 1));
    std::vector<SceneNode> nodes(4, SceneNode(&renderer, 0));
    nodes[1].renderer = nullptr;
    nodes[2].removalPending = true;
    const std::vector<AABB> bounds(4, Box(0, 0, 10, 1));
    EXPECT_EQ((std::vector<int>{0, 3}), Cull(CameraParameters(), nodes, bounds));
}

// A node is kept when its level mask shares a bit with the mask of its group: 0x02 & 0x03 is 0x02,
// so it is drawn; 0x02 & 0x01 is 0, so it is not.
TEST_F(CullingTest, LodLevelBitMustBeInTheGroupsMask)
{
    // A renderer of LOD level 1 of group 3.
    const struct
    {
        uint8_t mask;
        bool visible;
    } cases[] = {{0x01, false}, {0x02, true}, {0x03, true}, {0x00, false}};
    BoxRenderer renderer(Box(0, 0, 10, 1));
    SceneNode node(&renderer, 0);
    node.lodGroupIndex = 3;
    node.lodLevelMask = 0x02;
    for (const auto& c : cases)
    {
        // The node belongs to group 3, the last entry. The neighbours differ from it on purpose:
        // reading group 2 with its full mask would make the 0x01 and 0x00 rows visible, and
        // reading entry 0 would hide the 0x02 row.
        const uint8_t masks[4] = {0, 0xFF, 0xFF, c.mask};
        SceneCullingParameters parameters = CameraParameters();
        // Only the pointer is stored, so the array must live until Cull returns.
        parameters.lodMasks = masks;
        parameters.lodGroupCount = 4;
        EXPECT_EQ(c.visible, Cull(parameters, {node}, {Box(0, 0, 10, 1)}).size() == 1) << int(c.mask);
    }
    // A group the camera has no mask for is not drawn (and not read).
    node.lodGroupIndex = 9;
    // Index 9 against a count of 1: the count has to be checked before the mask is looked up, or
    // the read would run past the array.
    SceneCullingParameters parameters = CameraParameters();
    const uint8_t masks[1] = {0};
    parameters.lodMasks = masks;
    parameters.lodGroupCount = 1;
    EXPECT_TRUE(Cull(parameters, {node}, {Box(0, 0, 10, 1)}).empty());
}

TEST_F(CullingTest, EmptyListsGiveEmptyOutputs)
{
    // An empty vector may return a null data pointer, so the pass has to go by the count of 0.
    EXPECT_TRUE(Cull(CameraParameters(), {}, {}).empty());
}

// The boxes reach 1 to each side: on layer 5 the one at 52 starts at 51 and is culled, while the
// one at 50.5 starts at 49.5 and still crosses the plane at 50. The same z of 52 on layer 0 stays
// visible, so the shorter distance applies to its own layer alone.
TEST_F(CullingTest, PlanarLayerDistancesMoveTheFarPlane)
{
    Camera& camera = m_Objects.MakeCullingCamera();
    // The distance must be set before the parameters are calculated, as they hold the values
    // worked out at that moment.
    camera.GetLayerCullDistances()[5] = 50.0f;
    SceneCullingParameters parameters;
    camera.CalculateCullingParameters(parameters);
    EXPECT_EQ(kLayerCullPlanar, parameters.layerCull);
    // Camera at the origin looking along +z: the far plane of layer 5 lies
    // 50 in front, the others at the far clip distance.
    EXPECT_FLOAT_EQ(50.0f, parameters.layerFarCullDistances[5]);
    // Layer 0 was given no distance of its own and takes the camera's far clip distance.
    EXPECT_FLOAT_EQ(100.0f, parameters.layerFarCullDistances[0]);
    // A layer distance adds no plane: the count stays at the six of the frustum.
    EXPECT_EQ(6, parameters.cullingPlaneCount);

    const struct
    {
        float z;
        uint32_t layer;
        bool visible;
    } cases[] = {{48, 5, true}, {52, 5, false}, {50.5f, 5, true}, {98, 0, true}, {52, 0, true}};
    for (const auto& c : cases)
    {
        BoxRenderer renderer(Box(0, 0, c.z, 1), static_cast<int>(c.layer));
        EXPECT_EQ(c.visible, Cull(parameters, {SceneNode(&renderer, c.layer)}, {Box(0, 0, c.z, 1)}).size() == 1)
            << c.z << " layer " << c.layer;
    }
}

// The boxes reach 0.5 to each side, so the one at 21 starts at 20.5 and lies wholly outside the
// radius of 20. The point (12, 0, 16) is off the axis but inside the 90 degree cone, since 12 is
// less than 16; its depth is only 16, yet its distance is exactly 20.
TEST_F(CullingTest, SphericalLayerDistancesMeasureFromTheCamera)
{
    Camera& camera = m_Objects.MakeCullingCamera();
    // Without this flag the same distances would be applied as planes, as in the planar test.
    camera.SetLayerCullSpherical(true);
    camera.GetLayerCullDistances()[2] = 20.0f;
    SceneCullingParameters parameters;
    camera.CalculateCullingParameters(parameters);
    EXPECT_EQ(kLayerCullSpherical, parameters.layerCull);
    const struct
    {
        Vector3f centre;
        uint32_t layer;
        bool visible;
    } cases[] = {
        {Vector3f(0, 0, 19), 2, true},
        {Vector3f(0, 0, 21), 2, false},
        // 12^2 + 16^2 = 20^2: on the sphere counts as inside.
        {Vector3f(12, 0, 16), 2, true},
        // Distance 0 never culls its layer.
        {Vector3f(0, 0, 90), 0, true},
    };
    for (const auto& c : cases)
    {
        const AABB box(c.centre, Vector3f(0.5f, 0.5f, 0.5f));
        BoxRenderer renderer(box, static_cast<int>(c.layer));
        EXPECT_EQ(c.visible, Cull(parameters, {SceneNode(&renderer, c.layer)}, {box}).size() == 1) << c.centre.z;
    }
}

TEST_F(CullingTest, FrustumPlanesFollowTheViewSetFromOutside)
{
    Camera& camera = m_Objects.MakeCullingCamera();
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0, 0, -5));  // the world moved 5 along -z
    // This replaces the view matrix but leaves the transform at the origin, so the two sources of
    // the planes now disagree and the test can tell which one was used.
    camera.SetWorldToCameraMatrix(view);
    Plane planes[6];
    float baseFar = 0.0f;
    camera.CalculateFrustumPlanes(planes, camera.GetWorldToClipMatrix(), 100.0f, baseFar, false);
    // The far plane is taken from the matrix: its distance minus the far
    // distance is the base.
    EXPECT_NEAR(planes[kPlaneFrustumFar].distance - 100.0f, baseFar, 1e-3f);
    // The far plane comes out with distance 95, and 95 - 100 = -5.
    EXPECT_NEAR(-5.0f, baseFar, 1e-3f);
    // Forced exact: rebuilt from the transform (still at the origin).
    camera.CalculateFrustumPlanes(planes, camera.GetWorldToClipMatrix(), 100.0f, baseFar, true);
    // With the camera at the origin the far plane's distance is the far distance itself, so
    // nothing is left for the base.
    EXPECT_NEAR(0.0f, baseFar, 1e-5f);
    EXPECT_NEAR(100.0f, planes[kPlaneFrustumFar].distance, 1e-4f);
    // Distances are signed with the inside of the frustum positive: the origin lies 1 short of the
    // near plane, giving -1, and 100 inside the far plane, giving 100.
    EXPECT_NEAR(-1.0f, planes[kPlaneFrustumNear].distance, 1e-5f);
}

// Path 2 needs the pre-pass loop and a perspective camera, and drops to 1 when either is missing.
// At shader level 10 both 2 and 1 drop to 0. Path 0 stays 0 even where the device could do more.
TEST_F(CullingTest, RenderingPathFallsBackByDeviceAndProjection)
{
    // The rows overwrite global capabilities that other tests read, so they are put back at the
    // end. The checks are EXPECT and not ASSERT, which lets a failing row still reach that line.
    const GraphicsCaps saved = gGraphicsCaps;
    const struct
    {
        int path;
        bool prePass;
        bool orthographic;
        int shaderLevel;
        int expected;
    } cases[] = {
        {2, true, false, 30, 2}, {2, false, false, 30, 1}, {2, true, true, 30, 1}, {1, true, false, 30, 1},
        {1, true, false, 10, 0}, {2, false, false, 10, 0}, {0, true, false, 30, 0},
    };
    Camera& camera = m_Objects.MakeCullingCamera();
    for (const auto& c : cases)
    {
        gGraphicsCaps.hasPrePassRenderLoop = c.prePass;
        gGraphicsCaps.shaderLevel = c.shaderLevel;
        camera.SetRenderingPath(c.path);
        camera.SetOrthographic(c.orthographic);
        EXPECT_EQ(c.expected, camera.CalculateRenderingPath()) << c.path << c.prePass << c.orthographic;
    }
    gGraphicsCaps = saved;
}

// Each row makes a new camera and changes its settings after MakeCullingCamera has set the
// defaults.
TEST_F(CullingTest, InvalidCamerasAreNotCulledAndHearNoPreCull)
{
    // The two viewports beside the screen only touch it: one begins at x = 1, where the screen
    // ends, and the other ends at x = 0, where it begins. An edge in common does not count as
    // overlap.
    const struct
    {
        const char* name;
        Rectf viewport;
        float nearClip, farClip, fov;
        bool valid;
    } cases[] = {
        {"plain", Rectf(0, 0, 1, 1), 1, 100, 60, true},
        {"near at far", Rectf(0, 0, 1, 1), 100, 100, 60, false},
        {"near beyond far", Rectf(0, 0, 1, 1), 200, 100, 60, false},
        {"zero field of view", Rectf(0, 0, 1, 1), 1, 100, 0, false},
        {"viewport right of the screen", Rectf(1, 0, 1, 1), 1, 100, 60, false},
        {"viewport left of the screen", Rectf(-1, 0, 1, 1), 1, 100, 60, false},
        {"viewport without height", Rectf(0, 0, 1, 0), 1, 100, 60, false},
        {"near at zero", Rectf(0, 0, 1, 1), 0, 100, 60, false},
        {"NaN field of view", Rectf(0, 0, 1, 1), 1, 100, std::nanf(""), false},
    };
    for (const auto& c : cases)
    {
        Camera& camera = m_Objects.MakeCullingCamera(c.name);
        // The recorder sits on the camera's own game object, so that it hears the messages sent
        // there.
        RecordingComponent& recorder = m_Objects.AddRecorder<RecordingComponent>(camera.GetGameObject(), "cam");
        camera.SetNormalizedViewportRect(c.viewport);
        camera.SetNear(c.nearClip);
        camera.SetFar(c.farClip);
        camera.SetFov(c.fov);
        // Cleared after the set-up, so that whatever is logged comes from the Cull below.
        SceneEventLog().clear();
        CullResults results;
        camera.Cull(results);
        EXPECT_EQ(c.valid, camera.IsValidToRender()) << c.name;
        EXPECT_EQ(c.valid, results.isValid) << c.name;
        // A valid camera logs exactly one event, the pre-cull message; an invalid one must give up
        // before sending it.
        EXPECT_EQ(c.valid ? 1u : 0u, SceneEventLog().size()) << c.name;
        (void)recorder;
    }
}

// Cull leaves the results invalid for a disabled camera, while StandaloneCull runs the pass
// regardless of the enabled state.
TEST_F(CullingTest, DisabledCameraIsCulledOnlyStandalone)
{
    Camera& camera = m_Objects.MakeCullingCamera();
    camera.SetEnabled(false);
    CullResults first;
    camera.Cull(first);
    EXPECT_FALSE(first.isValid);
    CullResults second;
    camera.StandaloneCull(nullptr, "", second);
    EXPECT_TRUE(second.isValid);
    // A null shader passed to StandaloneCull means no replacement, and the results show it as
    // null.
    EXPECT_EQ(nullptr, second.shaderReplaceData.replacementShader);
}

// Follows three renderers through a full Cull: the one behind the camera must be missing from the
// nodes, and the other two appear in the order in which they were registered.
TEST_F(CullingTest, WholePassGathersVisibleNodesWithTheirTransforms)
{
    Camera& camera = m_Objects.MakeCullingCamera();
    CallbackRenderer& inside = m_Objects.MakeCallbackRenderer("inside", Box(0, 0, 10, 1));
    m_Objects.MakeCallbackRenderer("outside", Box(0, 0, -10, 1));
    CallbackRenderer& far = m_Objects.MakeCallbackRenderer("far", Box(3, 0, 50, 2));
    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isValid);
    ASSERT_EQ(2u, results.nodes.size());
    EXPECT_EQ(&inside, static_cast<CallbackRenderer*>(results.nodes[0].renderer));
    EXPECT_EQ(&far, static_cast<CallbackRenderer*>(results.nodes[1].renderer));
    // Centre and extent match the box given at registration, which shows that the node carries its
    // own renderer's transform and not its neighbour's.
    EXPECT_FLOAT_EQ(50.0f, results.nodes[1].worldAABB.m_Center.z);
    EXPECT_FLOAT_EQ(2.0f, results.nodes[1].worldAABB.m_Extent.x);
    EXPECT_EQ(0.0f, results.nodes[1].lodFade);
    // One pass sends one OnWillRenderObject to a visible renderer.
    EXPECT_EQ(1, inside.willRenderCalls);
    EXPECT_TRUE(inside.IsVisibleInScene());
    // Forward rendering culls per-object lights: one offset per node plus
    // the total, here with no lights.
    EXPECT_EQ(3u, results.forwardLightOffsets.size());
    EXPECT_EQ(0u, results.forwardLightIndices.size());
    // Only the reserved LOD entry exists.
    ASSERT_EQ(1u, results.lodMasks.size());
    EXPECT_EQ(0, results.lodMasks[0]);
    EXPECT_NE(nullptr, results.shadowCullData);
    // Its shadow casters are culled by the same choice of levels.
    EXPECT_EQ(results.lodMasks.data(), results.shadowSceneCullParameters.lodMasks);
    EXPECT_EQ(1, results.shadowSceneCullParameters.lodGroupCount);
}

// Finding nothing is still a valid result. With 0 nodes the offsets hold 0 + 1 entries, the single
// total of 0, so code that reads the entry after the last node still finds one.
TEST_F(CullingTest, EmptySceneCullsToNothing)
{
    Camera& camera = m_Objects.MakeCullingCamera();
    CullResults results;
    camera.Cull(results);
    EXPECT_TRUE(results.isValid);
    EXPECT_TRUE(results.nodes.empty());
    EXPECT_TRUE(results.activeLights.lights.empty());
    ASSERT_EQ(1u, results.forwardLightOffsets.size());
    EXPECT_EQ(0u, results.forwardLightOffsets[0]);
}

TEST_F(CullingTest, CameraCannotCullItselfFromItsCallbacks)
{
    Camera& camera = m_Objects.MakeCullingCamera();
    static Camera* s_Camera;
    static bool s_InnerCulled;
    s_Camera = &camera;
    // Starts as true, so the false expected at the end also proves that the callback ran and
    // stored its answer.
    s_InnerCulled = true;
    CallbackRenderer& renderer = m_Objects.MakeCallbackRenderer("r", Box(0, 0, 10, 1));
    // The lambda captures nothing and reaches the camera through the statics. Its nested Cull gets
    // its own results, so the outer ones are not disturbed.
    renderer.onWillRender = [](CallbackRenderer&) {
        CullResults inner;
        s_Camera->Cull(inner);
        s_InnerCulled = inner.isValid;
    };
    ScopedLogCapture log;
    CullResults results;
    camera.Cull(results);
    EXPECT_TRUE(results.isValid);
    EXPECT_FALSE(s_InnerCulled);
    // One visible renderer gives one callback, one nested attempt and so one message.
    EXPECT_EQ(1, log.Count("Recursive culling with the same camera is not possible."));
    // Once done, the camera culls again.
    renderer.onWillRender = nullptr;
    CullResults again;
    camera.Cull(again);
    EXPECT_TRUE(again.isValid);
}

TEST_F(CullingTest, WillRenderCallbacksThatDestroyRenderersAreSafe)
{
    Camera& camera = m_Objects.MakeCullingCamera();
    std::vector<CallbackRenderer*> renderers;
    // The centres run from 0 to 4 on x at depth 10, where the frustum reaches 10, so all five are
    // visible before the callbacks start.
    for (int i = 0; i < 5; ++i)
        renderers.push_back(&m_Objects.MakeCallbackRenderer("r", Box(static_cast<float>(i), 0, 10, 1)));
    static std::vector<CallbackRenderer*>* s_Renderers;
    // The statics point at a local vector, which outlives the one Cull below. That pass must not
    // be repeated: the first hook would then reach for renderers already destroyed.
    s_Renderers = &renderers;
    // The first destroys the last and the second, both still waiting for
    // their calls; the third destroys itself.
    renderers[0]->onWillRender = [](CallbackRenderer&) {
        Vexel::DestroyObjectHighLevel(&(*s_Renderers)[4]->GetGameObject());
        Vexel::DestroyObjectHighLevel(&(*s_Renderers)[1]->GetGameObject());
    };
    renderers[2]->onWillRender = [](CallbackRenderer& self) { Vexel::DestroyObjectHighLevel(&self.GetGameObject()); };
    // Taken before the pass, because afterwards entries 1, 2 and 4 of the vector point to
    // destroyed objects.
    CallbackRenderer* survivor0 = renderers[0];
    CallbackRenderer* survivor3 = renderers[3];

    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isValid);
    // The destroyed renderers are gone from the visible nodes; the others
    // kept their transforms.
    ASSERT_EQ(2u, results.nodes.size());
    EXPECT_EQ(survivor0, static_cast<CallbackRenderer*>(results.nodes[0].renderer));
    EXPECT_EQ(survivor3, static_cast<CallbackRenderer*>(results.nodes[1].renderer));
    // Renderer 3 was made at x = 3. Finding that centre at index 1 shows that the transform moved
    // up together with its renderer when the gaps were closed.
    EXPECT_FLOAT_EQ(3.0f, results.nodes[1].worldAABB.m_Center.x);
    EXPECT_EQ(1, survivor3->willRenderCalls);
    // Per-object light offsets stay parallel to the nodes.
    EXPECT_EQ(3u, results.forwardLightOffsets.size());
    // The scene removes the waiting nodes once the camera is done.
    Vexel::GetScene().EndCameraRender();
    // Three of the five were destroyed during the pass, so two remain.
    EXPECT_EQ(2, Vexel::GetScene().GetRendererCount());
}

// Destroys a renderer one step earlier than the test before: b is already in the visible list when
// a hears that it became visible, and b has yet to get its own calls.
TEST_F(CullingTest, RendererDestroyedWhenItBecomesVisibleIsDropped)
{
    Camera& camera = m_Objects.MakeCullingCamera();
    CallbackRenderer& a = m_Objects.MakeCallbackRenderer("a", Box(0, 0, 10, 1));
    CallbackRenderer& b = m_Objects.MakeCallbackRenderer("b", Box(1, 0, 10, 1));
    static CallbackRenderer* s_Victim;
    s_Victim = &b;
    a.onBecameVisible = [](CallbackRenderer&) { Vexel::DestroyObjectHighLevel(&s_Victim->GetGameObject()); };
    CullResults results;
    camera.Cull(results);
    ASSERT_EQ(1u, results.nodes.size());
    EXPECT_EQ(&a, static_cast<CallbackRenderer*>(results.nodes[0].renderer));
    // The survivor still gets its will-render call after the other one was dropped.
    EXPECT_EQ(1, a.willRenderCalls);
    Vexel::GetScene().EndCameraRender();
    EXPECT_EQ(1, Vexel::GetScene().GetRendererCount());
}
}  // namespace
