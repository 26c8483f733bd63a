// Light culling of a camera: which lights become active and in which
// order, off-screen fades, the per-object light lists, and the ranking of
// one object's lights into add, vertex and spherical-harmonics lights.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/LightManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Runtime/Camera/CullingTestSupport.h"

namespace
{
// Gives a test a running object model. A test makes a camera and lights, calls Cull and reads the
// CullResults: activeLights holds the lights in their sorted order, and forwardLightOffsets with
// forwardLightIndices hold the per-object lists, whose entries are positions in activeLights.
// Lights are compared by address, so results have to be read while m_Objects still runs.
class LightCullingTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Objects.Start(); }
    void TearDown() override { m_Objects.Stop(); }

    // The default range of 2 is part of the geometry in the tests: distances counted in ranges and
    // the expected box extents are worked out from it.
    Light& MakeLightAt(const char* name, LightType type, const Vector3f& position, float range = 2.0f)
    {
        Light& light = m_Objects.MakeLight(name, type);
        CameraObjectModel::TransformOf(light.GetGameObject()).SetPosition(position);
        light.SetRange(range);
        return light;
    }
    std::vector<const Light*> ActiveOrder(const CullResults& results)
    {
        std::vector<const Light*> order;
        for (const ActiveLight& active : results.activeLights.lights)
            order.push_back(active.light);
        return order;
    }
    // Null means that the light was culled away. Otherwise the pointer leads into the list inside
    // results, so it holds only while those results live and stay unchanged.
    const ActiveLight* Find(const CullResults& results, const Light& light)
    {
        for (const ActiveLight& active : results.activeLights.lights)
            if (active.light == &light)
                return &active;
        return nullptr;
    }
    // A node's indices run from its own offset up to the next node's, so there has to be one
    // offset more than there are nodes. The lists {0, 1} and {0} give the offsets 0, 2, 3; two
    // equal neighbours mean an empty list.
    std::vector<unsigned int> LightsOfNode(const CullResults& results, size_t node)
    {
        return std::vector<unsigned int>(results.forwardLightIndices.begin() + results.forwardLightOffsets[node],
                                         results.forwardLightIndices.begin() + results.forwardLightOffsets[node + 1]);
    }
    CullingObjectModel m_Objects;
};

TEST_F(LightCullingTest, ActiveLightsComeInTheirFixedOrder)
{
    Camera& camera = m_Objects.MakeCullingCamera();
    // The lights are made in another order than the expected one, the dim sun before the bright
    // one and a point before the spot, so creation order alone cannot give the expected result.
    Light& dim = MakeLightAt("dim sun", kLightDirectional, Vector3f::zero);
    dim.SetIntensity(0.5f);
    Light& point = MakeLightAt("point", kLightPoint, Vector3f(0, 0, 10));
    Light& bright = MakeLightAt("bright sun", kLightDirectional, Vector3f::zero);
    Light& spot = MakeLightAt("spot", kLightSpot, Vector3f(0, 0, 5), 10.0f);
    // 1.5 ranges outside the right plane (x = z): off screen, fade 0.5.
    Light& aside = MakeLightAt("aside", kLightPoint, Vector3f(10.0f + 3.0f * std::sqrt(2.0f), 0, 10));
    CullResults results;
    camera.Cull(results);
    ASSERT_TRUE(results.isValid);
    const ActiveLights& active = results.activeLights;
    EXPECT_TRUE(active.hasMainLight);
    EXPECT_EQ(2, active.numDirLights);
    EXPECT_EQ(1, active.numSpotLights);
    EXPECT_EQ(1, active.numPointLights);
    // Off-screen points are counted apart from the visible ones: the two point lights here give 1
    // and 1, not 2.
    EXPECT_EQ(1, active.numOffScreenPointLights);
    // The main light leads, followed by the other directional light, the spot, the visible point
    // and the off-screen point. The fixed indices used below rest on this order.
    EXPECT_EQ((std::vector<const Light*>{&bright, &dim, &spot, &point, &aside}), ActiveOrder(results));

    // The light stands 3 * sqrt(2) along x beyond the plane x = z. That plane is at 45 degrees, so
    // the distance to it is 3, and 3 / 2 gives the 1.5 ranges at which half of the light is left.
    const ActiveLight& off = active.lights[4];
    EXPECT_TRUE(off.isOffscreenVertexLight);
    EXPECT_FALSE(off.isVisibleInPrepass);
    EXPECT_NEAR(0.5f, off.visibilityFade, 1e-4f);
    const ActiveLight& visible = active.lights[3];
    EXPECT_FALSE(visible.isOffscreenVertexLight);
    // An exact comparison, because a light on the screen is not faded at all.
    EXPECT_EQ(1.0f, visible.visibilityFade);
    EXPECT_GT(visible.screenRect.width, 0.0f);
    // The extent is half the box's size, so for a point light it equals the range of 2.
    EXPECT_FLOAT_EQ(2.0f, visible.boundingBox.m_Extent.x);
    // Screen rectangles are in fractions of the screen; a directional light covers the whole of
    // it.
    EXPECT_EQ(Rectf(0, 0, 1, 1), active.lights[0].screenRect);
}

TEST_F(LightCullingTest, LightsThatCannotLightAnythingAreLeftOut)
{
    // One change to an otherwise plain point light and whether the light stays active. The change
    // is a plain function pointer, so the lambdas in the table cannot capture anything.
    struct Case
    {
        const char* name;
        void (*prepare)(Light&);
        bool active;
    };
    // The first case is the control: the unchanged light is active, so a missing light in a later
    // case comes from that case's change.
    const Case cases[] = {
        {"plain", [](Light&) {}, true},
        {"too dim", [](Light& l) { l.SetIntensity(0.005f); }, false},
        {"other layers", [](Light& l) { l.SetCullingMask(0); }, false},
        {"no range", [](Light& l) { l.SetRange(0.0f); }, false},
        {"baked only",
         [](Light& l) {
             // The flag alone does not drop a light, as the next case shows with the same flag and
             // another mode. It is the baked-only mode together with it that does.
             l.SetActuallyLightmapped(true);
             l.SetLightmappingMode(kLightmappingBakedOnly);
         },
         false},
        {"baked, kept for real time",
         [](Light& l) {
             l.SetActuallyLightmapped(true);
             l.SetLightmappingMode(kLightmappingAuto);
         },
         true},
        {"area", [](Light& l) { l.SetType(kLightArea); }, false},
        // 2.5 ranges outside the right plane.
        {"far outside",
         [](Light& l) {
             // 5 * sqrt(2) along x is a distance of 5 from the plane x = z, and 5 / 2 = 2.5
             // ranges. A light 1.5 ranges outside is still kept as an off-screen light; this one
             // is too far even for that.
             CameraObjectModel::TransformOf(l.GetGameObject()).SetPosition(Vector3f(10.0f + 5.0f * std::sqrt(2.0f), 0, 10));
         },
         false},
    };
    Camera& camera = m_Objects.MakeCullingCamera();
    for (const Case& c : cases)
    {
        Light& light = MakeLightAt(c.name, kLightPoint, Vector3f(0, 0, 10));
        c.prepare(light);
        CullResults results;
        camera.Cull(results);
        EXPECT_EQ(c.active, Find(results, light) != nullptr) << c.name;
        // The camera is shared by the cases, so the light is taken out before the next one;
        // otherwise the lights of earlier cases would be culled along with it.
        light.GetGameObject().Deactivate(Vexel::kNormalDeactivate);
    }
}

// A local light's reach of the near and far planes, and which of the
// active lights the pre-pass draws: not a spot light wholly beyond the far
// plane, not a baked light beyond the shadow distance.
TEST_F(LightCullingTest, LocalLightsKnowTheirPlanesAndWhetherThePrePassDrawsThem)
{
    // The last two cases differ in depth alone: a baked light at 90 is left out of the pre-pass
    // and one at 4 is drawn. The light at 99 is drawn although it is farther away, because it is
    // not baked and the shadow distance does not count for it.
    const struct
    {
        const char* name;
        LightType type;
        float z, range;
        bool baked, intersectsNear, intersectsFar, prepass;
    } cases[] = {
        {"middle", kLightPoint, 50.0f, 2.0f, false, false, false, true},
        // 1.5 - 1.27 x 2 is within the near plane's 1.001.
        {"at the near plane", kLightPoint, 1.5f, 2.0f, false, true, false, true},
        {"at the far plane", kLightPoint, 99.0f, 2.0f, false, false, true, true},
        {"spot beyond the far plane", kLightSpot, 101.0f, 10.0f, false, false, true, false},
        {"baked, beyond the shadows", kLightPoint, 90.0f, 2.0f, true, false, false, false},
        {"baked, within the shadows", kLightPoint, 4.0f, 2.0f, true, false, false, true},
    };
    Camera& camera = m_Objects.MakeCullingCamera();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Light& light = MakeLightAt(c.name, c.type, Vector3f(0, 0, c.z), c.range);
        // Baked here means lightmapped but kept for real time. With the baked-only mode the light
        // would not become active, and the check for null below would end the test.
        if (c.baked)
        {
            light.SetActuallyLightmapped(true);
            light.SetLightmappingMode(kLightmappingAuto);
        }
        CullResults results;
        camera.Cull(results);
        const ActiveLight* active = Find(results, light);
        ASSERT_NE(active, nullptr);
        // Even the spot beyond the far plane counts as an ordinary active light; it is not turned
        // into an off-screen vertex light.
        EXPECT_FALSE(active->isOffscreenVertexLight);
        EXPECT_EQ(active->intersectsNear, c.intersectsNear);
        EXPECT_EQ(active->intersectsFar, c.intersectsFar);
        EXPECT_EQ(active->isVisibleInPrepass, c.prepass);
        // A light that the pre-pass skips has an empty screen rectangle, so the rectangle and the
        // flag have to agree.
        if (!c.prepass)
        {
            EXPECT_EQ(active->screenRect, Rectf(0, 0, 0, 0));
        }
        else
        {
            EXPECT_GT(active->screenRect.width, 0.0f);
        }
        light.GetGameObject().Deactivate(Vexel::kNormalDeactivate);
    }
}

TEST_F(LightCullingTest, MainLightIsTheFirstHeaviestQualifyingDirectional)
{
    const struct
    {
        const char* name;
        float firstIntensity, secondIntensity;
        // Mode 0 lets a light qualify as the main light. In the third case the first light is
        // three times as bright but marked not important, so the second one leads.
        int firstMode, secondMode;
        int expectedMain;  // -1 none
    } cases[] = {
        {"equal weights: list order", 1, 1, 0, 0, 0},
        {"brighter second", 1, 2, 0, 0, 1},
        {"not important never leads", 3, 1, kLightRenderModeNotImportant, 0, 1},
        {"none qualifies", 1, 1, kLightRenderModeNotImportant, kLightRenderModeNotImportant, -1},
    };
    Camera& camera = m_Objects.MakeCullingCamera();
    for (const auto& c : cases)
    {
        Light& first = MakeLightAt("first", kLightDirectional, Vector3f::zero);
        Light& second = MakeLightAt("second", kLightDirectional, Vector3f::zero);
        first.SetIntensity(c.firstIntensity);
        second.SetIntensity(c.secondIntensity);
        first.SetRenderMode(c.firstMode);
        second.SetRenderMode(c.secondMode);
        CullResults results;
        camera.Cull(results);
        // The count includes the main light. Both lights stay active in each case, also when
        // neither of them may lead.
        ASSERT_EQ(2, results.activeLights.numDirLights) << c.name;
        EXPECT_EQ(c.expectedMain >= 0, results.activeLights.hasMainLight) << c.name;
        // The main light is moved to the front of the list. Without one the list order stands, so
        // the first light made is at index 0 while hasMainLight is false.
        if (c.expectedMain >= 0)
            EXPECT_EQ(c.expectedMain == 0 ? &first : &second, results.activeLights.lights[0].light) << c.name;
        else
            EXPECT_EQ(&first, results.activeLights.lights[0].light) << c.name;
        // Both have to go before the next case, which would otherwise find four directional lights
        // instead of two.
        first.GetGameObject().Deactivate(Vexel::kNormalDeactivate);
        second.GetGameObject().Deactivate(Vexel::kNormalDeactivate);
    }
}

TEST_F(LightCullingTest, PerObjectListsKeepOnlyTouchingLights)
{
    Camera& camera = m_Objects.MakeCullingCamera();
    MakeLightAt("sun", kLightDirectional, Vector3f::zero);
    MakeLightAt("on the object", kLightPoint, Vector3f(0, 0, 10));
    // With range 2 this light covers x from 3 to 7, while the object's box ends at x = 1. It also
    // misses the far object, whose box starts at z = 29 where the light ends at z = 12.
    MakeLightAt("beside the object", kLightPoint, Vector3f(5, 0, 10));
    Light& otherLayer = MakeLightAt("other layer", kLightPoint, Vector3f(0, 1, 10));
    // The mask leaves out layer 0, the layer of the object. The light overlaps the object's box,
    // so it is the mask and not the distance that keeps it off the list.
    otherLayer.SetCullingMask(~1u);
    CallbackRenderer& renderer = m_Objects.MakeCallbackRenderer("object", Box(0, 0, 10, 1));
    CallbackRenderer& far = m_Objects.MakeCallbackRenderer("far object", Box(5, 0, 30, 1));
    CullResults results;
    camera.Cull(results);
    // The count and the order of the nodes are settled first, because the lists below are looked
    // up by node index.
    ASSERT_EQ(2u, results.nodes.size());
    ASSERT_EQ(&renderer, static_cast<CallbackRenderer*>(results.nodes[0].renderer));
    ASSERT_EQ(&far, static_cast<CallbackRenderer*>(results.nodes[1].renderer));
    // Indices into the active lights: 0 the sun, 1.. the visible points in
    // light-manager order.
    EXPECT_EQ((std::vector<unsigned int>{0, 1}), LightsOfNode(results, 0));
    // The sun has no place to test against, so it is on the list of the far object too.
    EXPECT_EQ((std::vector<unsigned int>{0}), LightsOfNode(results, 1));

    // A lightmapped object keeps real-time-only lights and drops baked
    // lights that dual lightmaps do not keep.
    ActiveLights& lights = results.activeLights;
    // The culled result is edited by hand: the point light now passes for a baked one without a
    // second culling.
    lights.lights[1].lightmappingForRender = kLightmappingAuto;
    const VisibleNode& node = results.nodes[0];
    dynamic_array<unsigned int> indices(kMemTempAlloc);
    // The two flags before the output are what matters here. With true, false the point light is
    // dropped and the sun stays; with true, true both are kept.
    CullPerObjectLights(lights, node.worldAABB, node.localAABB, node.worldMatrix, node.invScale, kRendererMesh, 1u,
                        true, false, indices);
    EXPECT_EQ((std::vector<unsigned int>{0}), std::vector<unsigned int>(indices.begin(), indices.end()));
    // Emptied so that the count below is that of the second call alone.
    indices.clear();
    CullPerObjectLights(lights, node.worldAABB, node.localAABB, node.worldMatrix, node.invScale, kRendererMesh, 1u,
                        true, true, indices);
    EXPECT_EQ(2u, indices.size());
}

TEST_F(LightCullingTest, PointSphereIsTestedInTheRenderersSpaceExceptForSprites)
{
    Camera& camera = m_Objects.MakeCullingCamera();
    // The light's box touches the object's box, its sphere does not: the
    // corner of the object's box is farther than the range.
    MakeLightAt("corner", kLightPoint, Vector3f(2.6f, 2.6f, 12.6f), 2.0f);
    // The object's nearest corner is (1, 1, 11), 1.6 away from the light on each axis, so the
    // distance is 1.6 * sqrt(3), about 2.77, and more than the range of 2. The boxes do overlap,
    // as the light's begins at 0.6.
    m_Objects.MakeCallbackRenderer("object", Box(0, 0, 10, 1));
    CullResults results;
    camera.Cull(results);
    ASSERT_EQ(1u, results.nodes.size());
    // The light has to be active, or the empty list expected for the mesh would prove nothing.
    ASSERT_EQ(1, results.activeLights.numPointLights);
    const VisibleNode& node = results.nodes[0];
    // The same node is tested under two renderer types. The mesh gets the sphere test and loses
    // the light; the sprite stops at the box test and keeps it.
    for (const auto& c : {std::make_pair(kRendererMesh, 0u), std::make_pair(kRendererSprite, 1u)})
    {
        dynamic_array<unsigned int> indices(kMemTempAlloc);
        CullPerObjectLights(results.activeLights, node.worldAABB, node.localAABB, node.worldMatrix, node.invScale,
                            c.first, 1u, false, false, indices);
        EXPECT_EQ(c.second, indices.size()) << int(c.first);
    }
}

// Adds the ranking step to culling. CullFivePoints has to run before Rank, which takes the first
// five indices and node 0 for granted.
class LightRankingTest : public LightCullingTest
{
protected:
    // Five point lights around the object at (0, 0, 10), nearer ones first
    // in importance, culled for the object.
    void CullFivePoints(CullResults& results)
    {
        Camera& camera = m_Objects.MakeCullingCamera();
        m_Camera = &camera;
        // The lights stand at x = 0.5, 1, 1.5, 2 and 2.5 with range 10, so they all reach the
        // object and m_Lights[i] is the i-th in importance.
        for (int i = 0; i < 5; ++i)
            m_Lights.push_back(&MakeLightAt("p", kLightPoint, Vector3f(0.5f + 0.5f * i, 0, 10), 10.0f));
        m_Objects.MakeCallbackRenderer("object", Box(0, 0, 10, 1));
        camera.Cull(results);
        ASSERT_EQ(1u, results.nodes.size());
        // Node 0 has all five lights on its list. The literal 5 passed to the ranking functions
        // depends on this.
        ASSERT_EQ(5u, results.forwardLightOffsets[1]);
    }
    // The returned block is a view of the bytes in buffer, so buffer has to outlive it and must
    // not be filled again while the block is in use. A second ranking needs a buffer of its own.
    const ForwardLightsBlock& Rank(const CullResults& results, int pixelLights, dynamic_array<uint8_t>& buffer)
    {
        LightManager::FindForwardLightsForObject(buffer, results.forwardLightIndices.data(), 5, results.activeLights,
                                                 results.nodes[0], false, false, false, pixelLights, false,
                                                 ColorRGBAf(0.1f, 0.2f, 0.3f, 1.0f));
        return *reinterpret_cast<const ForwardLightsBlock*>(buffer.data());
    }
    std::vector<Light*> m_Lights;
    // Kept so that a test can change a light and cull again with the same camera.
    Camera* m_Camera = nullptr;
};

TEST_F(LightRankingTest, WithoutPixelLightsFourBecomeVertexLightsAndOneGoesToHarmonics)
{
    CullResults results;
    CullFivePoints(results);
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    const ForwardLightsBlock& block = Rank(results, 0, buffer);
    // The scene has point lights only, so there is no directional light to become the main one.
    EXPECT_EQ(nullptr, block.mainLight);
    EXPECT_EQ(0, block.addLightCount);
    EXPECT_EQ(4, block.vertexLightCount);
    // Vertex lights in importance order: the nearest first.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m_Lights[i], block.GetLights()[i]->light) << i;
    // Ambient alone would give 0.2 * 3.5449078 in band 0 of green; the
    // fifth light adds to it.
    EXPECT_GT(block.sh[0][1], 0.2f * 3.5449078f + 0.01f);
}

TEST_F(LightRankingTest, PixelLightsTakeTheMostImportantAndBlendAtTheCut)
{
    CullResults results;
    CullFivePoints(results);
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    const ForwardLightsBlock& block = Rank(results, 2, buffer);
    ASSERT_EQ(2, block.addLightCount);
    EXPECT_EQ(m_Lights[0], block.GetLights()[0]->light);
    EXPECT_EQ(m_Lights[1], block.GetLights()[1]->light);
    // Close importances around the cut: the second add light is faded and
    // also listed first among the vertex lights.
    EXPECT_GT(block.lastAddLightBlend, 0.0f);
    // A blend strictly between 0 and 1 means that the light at the cut is shared between the two
    // lists instead of jumping from one to the other.
    EXPECT_LT(block.lastAddLightBlend, 1.0f);
    ASSERT_GE(block.vertexLightCount, 1);
    // GetLights holds the add lights first and the vertex lights after them, so with two add
    // lights index 2 is the first vertex light.
    EXPECT_EQ(m_Lights[1], block.GetLights()[2]->light);

    // An important light leads whatever its distance; its gap to the rest
    // is too wide to blend.
    m_Lights[4]->SetRenderMode(kLightRenderModeImportant);
    // The render mode was changed after the first culling, so the lights are culled again into
    // fresh results before they are ranked.
    CullResults again;
    m_Camera->Cull(again);
    dynamic_array<uint8_t> second(kMemTempAlloc);
    const ForwardLightsBlock& ranked = Rank(again, 1, second);
    ASSERT_GE(ranked.addLightCount, 1);
    // This is the farthest light, at x = 2.5, which came last in importance before the change.
    EXPECT_EQ(m_Lights[4], ranked.GetLights()[0]->light);
}

TEST_F(LightRankingTest, VertexLitListTakesTheMostImportantFirst)
{
    // The list is as long as the device takes lights: a device made by a
    // test before (4 for OpenGL ES) leaves its count in the caps.
    struct MaxLights
    {
        // The member initialiser runs before the constructor's body, so the old count is saved
        // before 8 replaces it. The destructor puts it back however the test ends.
        int saved = gGraphicsCaps.maxLights;
        MaxLights() { gGraphicsCaps.maxLights = 8; }
        ~MaxLights() { gGraphicsCaps.maxLights = saved; }
    } maxLights;
    CullResults results;
    CullFivePoints(results);
    // Set after the culling and without a second one: the ranking works from the light's present
    // intensity, which outweighs the smaller distance of the first three.
    m_Lights[3]->SetIntensity(8.0f);
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    LightManager::FindVertexLightsForObject(buffer, results.forwardLightIndices.data(), 5, results.activeLights,
                                            results.nodes[0]);
    int count = 0;
    // The buffer starts with an int count, followed at once by the light pointers. A pointer
    // straight after an int may be misaligned, so both are copied out instead of read through a
    // cast.
    std::memcpy(&count, buffer.data(), sizeof(int));
    EXPECT_EQ(5, count);
    const ActiveLight* first = nullptr;
    std::memcpy(&first, buffer.data() + sizeof(int), sizeof(first));
    EXPECT_EQ(m_Lights[3], first->light);
}

TEST_F(LightRankingTest, LightsOfALayerComeInListOrder)
{
    Light& a = MakeLightAt("a", kLightPoint, Vector3f::zero);
    Light& b = MakeLightAt("b", kLightSpot, Vector3f::zero);
    Light& c = MakeLightAt("c", kLightPoint, Vector3f::zero);
    // Takes c off layer 4 and leaves it on the others.
    c.SetCullingMask(~(1u << 4));
    EXPECT_EQ((std::vector<Light*>{&a, &c}), GetLightManager().GetLights(kLightPoint, 0));
    EXPECT_EQ((std::vector<Light*>{&a}), GetLightManager().GetLights(kLightPoint, 4));
    EXPECT_EQ((std::vector<Light*>{&b}), GetLightManager().GetLights(kLightSpot, 31));
    // Layers run from 0 to 31, one for each bit of the mask. A number past the end gives an empty
    // list.
    EXPECT_TRUE(GetLightManager().GetLights(kLightPoint, 32).empty());
}
}  // namespace
