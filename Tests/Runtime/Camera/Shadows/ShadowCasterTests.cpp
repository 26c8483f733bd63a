// Shadow casters of one light: the planes of the caster volume, which
// renderers of a small scene become casters (in and out of view, between
// the light and the view, on excluded layers, lightmapped, with odd
// bounds, for each light type and shadow distance), their caster parts,
// and the cascades each caster is drawn into.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "External/facetry/Library/ShaderTags.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Geometry/BoundingUtils.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/Shadows/ShadowCasterCulling.h"
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"
#include "Runtime/Camera/Shadows/ShadowCasterDrawing.h"
#include "Runtime/Camera/Shadows/ForwardShadows.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Tests/Runtime/Camera/Shadows/ShadowTestSupport.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"

namespace
{
// The second pass, tagged ShadowCaster, is what makes objects with this shader cast. The
// RenderType tag matters too: replacement shaders are matched to an object by its value.
const char* const kCasterShader =
    "Shader \"Test/Caster\" { SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Color (1, 1, 1, 1) } "
    "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Color (1, 1, 1, 1) } } }";
// Lacks both the ShadowCaster pass and the RenderType tag, so an object with it casts nothing by
// itself, nor under a replacement chosen by tag. An untagged replacement still makes it cast.
const char* const kPlainShader = "Shader \"Test/Plain\" { SubShader { Pass { Color (1, 1, 1, 1) } } }";
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Runs caster selection over a small hand-built scene. The camera, quality settings, LOD masks and
// replacement data are read afresh by CullData() for each selection, so a test can change one of
// them between two Casters() calls and compare the results.
class ShadowCasterTest : public ::testing::Test
{
protected:
    // The order matters: the error shader is installed into the persistent manager that
    // objects.Start() brings up, the shaders are made while the library scope exists, and the
    // materials need their shaders.
    void SetUp() override
    {
        objects.Start();
        boxBatching = std::make_unique<ScopedBoxBatching>();
        caps = std::make_unique<ScopedGraphicsCaps>();
        device = std::make_unique<RecordingGfxDevice>();
        library = std::make_unique<ShaderLibraryScope>();
        ShaderLibraryScope::InstallErrorShader(objects.Model().persistentManager, TestErrorShaderText());
        casterShader = ShaderLibraryScope::MakeShader(kCasterShader);
        plainShader = ShaderLibraryScope::MakeShader(kPlainShader);
        casterMaterial = Vexel::Material::CreateMaterial(casterShader, 0);
        plainMaterial = Vexel::Material::CreateMaterial(plainShader, 0);
        // Shorter than the far clip of 100 set below, so the shadow distance is what ends the
        // caster volume unless a test changes it.
        objects.Quality().shadowDistance = 40.0f;
        // 0 selects close fit, where cascades are view slices; the stable fit test sets 1 to use
        // spheres instead.
        objects.Quality().shadowProjection = 0;
        camera = &objects.MakeCamera(Vector3f(0, 1, 0));
        camera->SetNear(0.3f);
        camera->SetFar(100.0f);
    }
    // The resets are explicit to fix the order. The shader library goes while the device and the
    // objects still exist, and the device outlives objects.Stop(). Left to the destructors, which
    // run in reverse order of declaration, the device would be gone before the objects.
    void TearDown() override
    {
        library.reset();
        boxBatching.reset();
        objects.Stop();
        device.reset();
        caps.reset();
    }

    // Gives the box one material slot with a caster pass. Tests hold the returned reference while
    // they add more boxes, so the scene has to keep its renderers at fixed addresses.
    BoxRenderer& AddCaster(const Vector3f& center, const Vector3f& extent, int layer = 0)
    {
        BoxRenderer& renderer = scene.Add(center, extent, layer);
        renderer.materials = {casterMaterial};
        return renderer;
    }
    // Built anew on each call and not cached. The result points at the scene's cull parameters, so
    // use it before the scene changes.
    ShadowCullData CullData()
    {
        ShadowCullData data;
        SetupShadowCullData(*camera, camera->GetPosition(), replace, &scene.Parameters(), data);
        return data;
    }
    // The indices (into the scene) of the casters the light selects, and
    // the bounds of those in view.
    std::vector<int> Casters(const Light& light, bool excludeLightmapped = false, MinMaxAABB* bounds = nullptr,
                             ShadowCasterParts* outParts = nullptr)
    {
        // The same two steps as in the real path: culling fills the output with candidate nodes,
        // then part generation turns them into casters, their drawable parts and the bounds.
        const ShadowCullData data = CullData();
        ShadowCullingOutput output(*data.sceneCullParameters);
        CullShadowCasters(light, data, excludeLightmapped, output.Get());
        MinMaxAABB casterBounds;
        ShadowCasters casters;
        ShadowCasterParts parts;
        GenerateShadowCasterParts(light, data, output.Get(), casterBounds, casters, parts);
        std::vector<int> result;
        // Maps casters back to scene indices by renderer address. The indices keep the order of
        // the casters and the tests compare them with ascending lists, so selection has to
        // preserve scene order.
        for (const ShadowCasterData& caster : casters)
        {
            for (size_t i = 0; i < scene.Size(); ++i)
            {
                if (caster.node->renderer == &scene[i])
                    result.push_back(static_cast<int>(i));
            }
        }
        // Both outputs are optional, and an earlier content of the caller's variable is
        // overwritten, not added to.
        if (bounds != nullptr)
            *bounds = casterBounds;
        if (outParts != nullptr)
            *outParts = parts;
        return result;
    }
    // Shines straight down, so the y axis cannot serve as the second direction of LookAlong, being
    // parallel to the first; z is used instead.
    Light& SunFromAbove() { return objects.MakeLight(kLightDirectional, Vector3f(0, 50, 0), LookAlong(Vector3f(0, -1, 0), Vector3f::zAxis)); }

    // Declared first and therefore destroyed last, after the members below that are built on top
    // of it.
    ShadowObjects objects;
    std::unique_ptr<ScopedBoxBatching> boxBatching;
    std::unique_ptr<ScopedGraphicsCaps> caps;
    std::unique_ptr<RecordingGfxDevice> device;
    std::unique_ptr<ShaderLibraryScope> library;
    // The shader, material and camera pointers are not owned here: TearDown() never deletes them,
    // and they must not be used after it.
    Shader* casterShader = nullptr;
    Shader* plainShader = nullptr;
    Vexel::Material* casterMaterial = nullptr;
    Vexel::Material* plainMaterial = nullptr;
    Camera* camera = nullptr;
    ShadowScene scene;
    // Left at its default, objects cast with their own shaders. A test that fills it in changes
    // the Casters() calls that follow.
    ShaderReplaceData replace;
};

// ----- caster volume -----

TEST_F(ShadowCasterTest, ALightAlongTheViewKeepsTheFarPlaneAndItsSilhouette)
{
    // The light direction passed is the view direction itself. A plane is kept when the light
    // leaves the volume through it, which here is the far plane alone: the side planes lean
    // outwards with depth, so a box behind the camera can still shadow into the view.
    const ShadowCullData data = CullData();
    ShadowCasterCull cull;
    CalculateShadowCasterCull(data.shadowCullPlanes, data.clipToWorld, data.eyePos, 1.0f, data.farPlaneScale,
                              kLightDirectional, data.viewDir, cull, s_AlreadyTestedNone);
    // The far plane and one plane through each far edge.
    ASSERT_EQ(cull.planeCount, 5);
    // Compared exactly, because a kept plane is taken over as it is and not recomputed.
    EXPECT_EQ(cull.planes[0].normal, data.shadowCullPlanes[kPlaneFrustumFar].normal);
    // A silhouette plane holds both its edge and the light direction, so its normal is at right
    // angles to the light and the dot product is 0.
    for (int i = 1; i < 5; ++i)
        EXPECT_NEAR(Dot(cull.planes[i].normal, data.viewDir), 0.0f, 1e-5f) << i;
    // Behind the camera along the light is inside; beside it is not.
    EXPECT_TRUE(IntersectAABBPlaneBounds(AABB(Vector3f(0, 1, -30), Vector3f(1, 1, 1)), cull.planes, cull.planeCount));
    EXPECT_FALSE(IntersectAABBPlaneBounds(AABB(Vector3f(60, 1, -30), Vector3f(1, 1, 1)), cull.planes, cull.planeCount));
    // This box spans z 44 to 46, past the shadow distance of 40, and light travelling forward from
    // there never comes back into the view.
    EXPECT_FALSE(IntersectAABBPlaneBounds(AABB(Vector3f(0, 1, 45), Vector3f(1, 1, 1)), cull.planes, cull.planeCount));
}

// Three positions of the light against the left plane: inside it, outside by a hair, and well
// outside. They give 6, 6 and 9 planes.
TEST_F(ShadowCasterTest, PointLightsInsideKeepTheFrustumAndOnTheEdgeMoveThePlane)
{
    const ShadowCullData data = CullData();
    ShadowCasterCull cull;
    CalculateShadowCasterCull(data.shadowCullPlanes, data.clipToWorld, data.eyePos, 1.0f, data.farPlaneScale,
                              kLightPoint, Vector3f(0, 1, 10), cull, s_AlreadyTestedNone);
    // The light is at eye height and 10 ahead, inside all six planes. None is dropped, so there is
    // no edge between a kept and a dropped plane and no silhouette plane is added.
    ASSERT_EQ(cull.planeCount, 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(cull.planes[i].normal, data.shadowCullPlanes[i].normal) << i;
        EXPECT_EQ(cull.planes[i].distance, data.shadowCullPlanes[i].distance) << i;
    }

    // 0.005 outside the left plane: kept, through the light, and no
    // silhouette edge starts from it.
    const Plane& left = data.shadowCullPlanes[kPlaneFrustumLeft];
    // Projects the light position onto the left plane by taking off its signed distance along the
    // normal. Normals point into the frustum, so subtracting more of the normal, as the next line
    // does, steps outside.
    const Vector3f onLeft = Vector3f(0, 1, 10) - left.normal * (left.GetDistanceToPoint(Vector3f(0, 1, 10)));
    const Vector3f outside = onLeft - left.normal * 0.005f;
    CalculateShadowCasterCull(data.shadowCullPlanes, data.clipToWorld, data.eyePos, 1.0f, data.farPlaneScale,
                              kLightPoint, outside, cull, s_AlreadyTestedNone);
    ASSERT_EQ(cull.planeCount, 6);
    // The unmoved plane would give -0.005 here, fifty times the tolerance, so the check does tell
    // a moved plane from one left in place.
    EXPECT_NEAR(cull.planes[0].GetDistanceToPoint(outside), 0.0f, 1e-4f);

    // Well outside the left plane: dropped, with silhouette planes through
    // the light instead.
    const Vector3f far = onLeft - left.normal * 5.0f;
    CalculateShadowCasterCull(data.shadowCullPlanes, data.clipToWorld, data.eyePos, 1.0f, data.farPlaneScale,
                              kLightPoint, far, cull, s_AlreadyTestedNone);
    // Five planes remain, and the dropped left plane has four neighbours (bottom, top, near and
    // far), each sharing one silhouette edge with it. The total of 9 stays below the limit of ten.
    EXPECT_EQ(cull.planeCount, 5 + 4);
    // Kept planes fill the front of the array and silhouette planes follow, so index 5 is the
    // first of the latter.
    for (int i = 5; i < cull.planeCount; ++i)
        EXPECT_NEAR(cull.planes[i].GetDistanceToPoint(far), 0.0f, 1e-3f) << i;
}

TEST_F(ShadowCasterTest, EdgesParallelToTheLightGiveNoPlaneAndTheCountStopsAtTen)
{
    const ShadowCullData data = CullData();
    Vector3f points[8];
    // These corners belong to the camera's whole range up to the far clip. To reach the shadow
    // volume, a far corner has to be pulled towards the eye by farPlaneScale, as done for corner 4
    // below.
    GetFrustumPoints(data.clipToWorld, points);
    Plane plane;
    // The left-bottom side edge runs from near corner 0 to far corner 4.
    const Vector3f edge = Normalize(data.eyePos + (points[4] - data.eyePos) * data.farPlaneScale - points[0]);
    // With the light running along the edge, the two directions that should span the plane are the
    // same, so no normal exists. The function has to report this and not return a degenerate
    // plane.
    EXPECT_FALSE(AddShadowCasterCullPlane(data.shadowCullPlanes, data.clipToWorld, data.eyePos, 1.0f,
                                          data.farPlaneScale, kPlaneFrustumLeft, kPlaneFrustumBottom,
                                          kPlaneFrustumFar, kLightDirectional, edge, plane));
    EXPECT_TRUE(AddShadowCasterCullPlane(data.shadowCullPlanes, data.clipToWorld, data.eyePos, 1.0f,
                                         data.farPlaneScale, kPlaneFrustumLeft, kPlaneFrustumBottom, kPlaneFrustumFar,
                                         kLightDirectional, Vector3f(0, -1, 0), plane));
    // Near corner 0 is an end of the edge, so a correct plane passes through it.
    EXPECT_NEAR(plane.GetDistanceToPoint(points[0]), 0.0f, 1e-4f);

    // Planes facing alternately towards and away from the light around the
    // side loop ask for eleven planes; ten are kept.
    const Vector3f light = Normalize(Vector3f(0.3f, 0.2f, -0.93f));
    // For this light, "in" gives a dot product near -0.93, so such a plane is kept; "away" gives
    // the opposite sign and is dropped.
    const Vector3f in(0, 0, 1), away(0, 0, -1);
    // Opposite planes sit in pairs: 0 and 1, 2 and 3, 4 and 5. Planes 0, 1 and 4 are kept. Each of
    // 0 and 1 borders three dropped planes (2, 3 and 5) and plane 4 borders two (2 and 3), so 3
    // kept planes plus 8 edges make eleven.
    const Plane alternating[6] = {Plane(in, 1), Plane(in, 1), Plane(away, 1), Plane(away, 1), Plane(in, 1), Plane(away, 1)};
    ShadowCasterCull cull;
    // The identity matrix, zero eye and unit scales reduce the volume to a plain cube. The light
    // is skew to its axes, so no edge is lost for being parallel and the count depends on the
    // facings alone.
    CalculateShadowCasterCull(alternating, Matrix4x4f::identity, Vector3f::zero, 1.0f, 1.0f, kLightDirectional, light,
                              cull, s_AlreadyTestedNone);
    EXPECT_EQ(cull.planeCount, ShadowCasterCull::kMaxPlanes);
    // Already-tested planes are neither kept nor start edges.
    const bool tested[6] = {true, true, true, true, false, false};
    CalculateShadowCasterCull(alternating, Matrix4x4f::identity, Vector3f::zero, 1.0f, 1.0f, kLightDirectional, light,
                              cull, tested);
    // Plane 4 is the one untested plane facing the light and is kept. Its edges with 2 and 3 give
    // two planes, and the edges of dropped plane 5 with 0 and 1 give two more. Tested planes still
    // count as neighbours, but an edge between two of them adds nothing.
    EXPECT_EQ(cull.planeCount, 1 + 2 + 2);
}

// ----- caster selection -----

TEST_F(ShadowCasterTest, ADirectionalLightSelectsWhatCanShadowTheView)
{
    struct Case
    {
        const char* name;
        Vector3f center;
        Vector3f extent;
        bool caster;
        // Tells which casters the returned bounds must enclose. The box above the view casts into
        // it but is not seen, so it does not count towards the bounds.
        bool inView;
    };
    // The light shines straight down, so a box shadows just what lies below it. At z -10 the
    // shadow stays behind the camera, at x 30 beside the view, and at z 59 to 61 beyond the
    // distance of 40. NaN and infinite bounds are rejected, while a huge but finite box and a box
    // of zero size are valid casters.
    const Case cases[] = {
        {"on the ground ahead", Vector3f(0, 0, 10), Vector3f(1, 1, 1), true, true},
        {"above the view, under the light", Vector3f(0, 20, 10), Vector3f(1, 1, 1), true, false},
        {"behind the camera", Vector3f(0, 1, -10), Vector3f(1, 1, 1), false, false},
        {"far to the side", Vector3f(30, 1, 10), Vector3f(1, 1, 1), false, false},
        {"beyond the shadow distance", Vector3f(0, 1, 60), Vector3f(1, 1, 1), false, false},
        {"not a number", Vector3f(kNaN, 0, 10), Vector3f(1, 1, 1), false, false},
        {"infinite extent", Vector3f(0, 0, 10), Vector3f(INFINITY, 1, 1), false, false},
        {"huge", Vector3f(0, 0, 0), Vector3f(1e30f, 1e30f, 1e30f), true, true},
        {"a point", Vector3f(0, 0.5f, 10), Vector3f(0, 0, 0), true, true},
    };
    // Added in table order, so that a scene index is also an index into cases.
    for (const Case& c : cases)
        AddCaster(c.center, c.extent);
    Light& light = SunFromAbove();
    MinMaxAABB bounds;
    const std::vector<int> casters = Casters(light, false, &bounds);
    std::vector<int> expected;
    MinMaxAABB expectedBounds;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        if (cases[i].caster)
            expected.push_back(static_cast<int>(i));
        if (cases[i].inView)
        {
            // For an axis-aligned box the lowest and highest corners are enough to enclose the
            // whole.
            expectedBounds.Encapsulate(cases[i].center - cases[i].extent);
            expectedBounds.Encapsulate(cases[i].center + cases[i].extent);
        }
    }
    EXPECT_EQ(casters, expected);
    EXPECT_EQ(bounds.m_Min, expectedBounds.m_Min);
    EXPECT_EQ(bounds.m_Max, expectedBounds.m_Max);
}

TEST_F(ShadowCasterTest, OnlyTheDetailLevelsTheCameraDrawsCastShadows)
{
    AddCaster(Vector3f(0, 0, 10), Vector3f(1, 1, 1));  // 0: in no LOD group
    AddCaster(Vector3f(1, 0, 10), Vector3f(1, 1, 1));  // 1: level 0 of group 1
    AddCaster(Vector3f(2, 0, 10), Vector3f(1, 1, 1));  // 2: level 1 of group 1
    AddCaster(Vector3f(3, 0, 10), Vector3f(1, 1, 1));  // 3: a group the camera has no mask for
    scene.SetLOD(1, 1, 0x01);
    scene.SetLOD(2, 1, 0x02);
    scene.SetLOD(3, 5, 0x01);
    // The list is indexed by group, and a node casts if its level bit is in its group's mask. Node
    // 1 gives 0x01 & 0x02 = 0 and is out; node 2 gives 0x02 & 0x02 and is in. Node 3 names group
    // 5, past the end of the list, and is out. Node 0 ignores the 0x00 of entry 0, as it belongs
    // to no group.
    scene.SetLODMasks({0x00, 0x02});
    // Every light type culls its casters by the camera's levels.
    EXPECT_EQ(Casters(SunFromAbove()), (std::vector<int>{0, 2}));
    Light& lamp = objects.MakeLight(kLightPoint, Vector3f(1, 3, 10));
    // A range of 20 reaches all four boxes, which lie within a few units of the lamp, so the
    // detail levels alone decide the result.
    lamp.SetRange(20.0f);
    EXPECT_EQ(Casters(lamp), (std::vector<int>{0, 2}));
    scene.SetLODMasks({0x00, 0x03});
    EXPECT_EQ(Casters(SunFromAbove()), (std::vector<int>{0, 1, 2}));
}

TEST_F(ShadowCasterTest, ShadowDistanceBoundsTheCasters)
{
    AddCaster(Vector3f(0, 5, 10), Vector3f(1, 1, 1));
    AddCaster(Vector3f(0, 5, 80), Vector3f(1, 1, 1));
    Light& light = SunFromAbove();
    // The boxes span z 9 to 11 and 79 to 81. A distance of 5 ends before the first, 40 lies
    // between them, and 1e30 is cut back to the far clip of 100, which still takes in both.
    const struct
    {
        float distance;
        std::vector<int> casters;
    } cases[] = {{0.0f, {}}, {5.0f, {}}, {40.0f, {0}}, {1e30f, {0, 1}},
                 // Not a number: the far clip is the smaller distance.
                 {kNaN, {0, 1}}};
    for (const auto& c : cases)
    {
        objects.Quality().shadowDistance = c.distance;
        EXPECT_EQ(Casters(light), c.casters) << c.distance;
    }
}

TEST_F(ShadowCasterTest, PerRendererRulesDecideWhoCasts)
{
    AddCaster(Vector3f(0, 0, 10), Vector3f(1, 1, 1), 5);              // 0: layer the light ignores
    AddCaster(Vector3f(1, 0, 10), Vector3f(1, 1, 1)).SetCastShadows(false);  // 1: casting off
    BoxRenderer& lightmapped = AddCaster(Vector3f(2, 0, 10), Vector3f(1, 1, 1));  // 2
    lightmapped.SetLightmapIndexIntNoDirty(3);
    BoxRenderer& twoSlots = AddCaster(Vector3f(3, 0, 10), Vector3f(1, 1, 1));  // 3: one casting slot of two
    // Only slot 1 can cast. The plain material before it and the empty slot after it must be
    // passed over without shifting the sub-mesh index of the part.
    twoSlots.materials = {plainMaterial, casterMaterial, nullptr};
    scene.Add(Vector3f(-1, 0, 10), Vector3f(1, 1, 1)).materials = {plainMaterial};  // 4: no caster pass
    // Spans z 25 to 27 against a layer distance of 20, though well within the shadow distance of
    // 40; the next box, at 14 to 16, passes both limits.
    AddCaster(Vector3f(-2, 0, 26), Vector3f(1, 1, 1), 3);             // 5: beyond its layer distance
    AddCaster(Vector3f(-3, 0, 15), Vector3f(1, 1, 1), 3);             // 6: within it
    Light& light = SunFromAbove();
    light.SetCullingMask(~(1u << 5));
    camera->GetLayerCullDistances()[3] = 20.0f;

    ShadowCasterParts parts;
    EXPECT_EQ(Casters(light, false, nullptr, &parts), (std::vector<int>{2, 3, 6}));
    ASSERT_EQ(parts.size(), 3u);
    // Parts follow the order of the casters, so entry 1 belongs to renderer 3. Its sub-mesh index
    // is the slot number 1, not a count of casting slots.
    EXPECT_EQ(parts[1].subMeshIndex, 1);
    EXPECT_EQ(parts[1].material, casterMaterial);
    EXPECT_EQ(parts[1].shader, casterShader);
    // With lightmapped renderers excluded, renderer 2 drops out; the lightmap index set above is
    // what marks it.
    EXPECT_EQ(Casters(light, true), (std::vector<int>{3, 6}));

    // Spherical layer distances measure from the eye.
    camera->SetLayerCullSpherical(true);
    // From the eye at (0, 1, 0) to the centre of box 5 at (-2, 0, 26) is the square root of 4 + 1
    // + 676, about 26.1, so a distance of 26.5 lets it back in.
    camera->GetLayerCullDistances()[3] = 26.5f;
    EXPECT_EQ(Casters(light), (std::vector<int>{2, 3, 5, 6}));
    camera->GetLayerCullDistances()[3] = 0.0f;
    // Boxes 5 and 6 are both on layer 3, which the light's own mask still allows. What the
    // camera's mask hides casts no shadow either.
    camera->SetCullingMask(~(1u << 3));
    EXPECT_EQ(Casters(light), (std::vector<int>{2, 3}));
}

TEST_F(ShadowCasterTest, ReplacementShadersCastByTheirTaggedSubShaders)
{
    AddCaster(Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    scene.Add(Vector3f(1, 0, 10), Vector3f(1, 1, 1)).materials = {plainMaterial};
    Light& light = SunFromAbove();
    Shader* replacement = ShaderLibraryScope::MakeShader(
        "Shader \"Test/Replace\" { SubShader { Tags { \"RenderType\" = \"Transparent\" } Pass { Color (1, 0, 0, 1) } } "
        "SubShader { Tags { \"RenderType\" = \"Opaque\" } Pass { Color (1, 0, 0, 1) } "
        "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Color (1, 1, 1, 1) } } }");
    replace.replacementShader = replacement;
    replace.replacementTagID = Facetry::GetShaderTagID("RenderType");
    replace.replacementTagSet = true;
    ShadowCasterParts parts;
    // Object 0 has RenderType "Opaque", which matches the second sub-shader of the replacement,
    // hence index 1. The plain object has no such tag and is left out.
    EXPECT_EQ(Casters(light, false, nullptr, &parts), (std::vector<int>{0}));
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].shader, replacement);
    EXPECT_EQ(parts[0].subShaderIndex, 1);
    // A tag the object's shader does not define casts nothing.
    replace.replacementTagID = Facetry::GetShaderTagID("NoSuchTag");
    EXPECT_TRUE(Casters(light).empty());
    // Without a tag every object casts with the replacement's first
    // sub-shader, whatever its own shader.
    replace.replacementTagSet = false;
    // The plain object now casts too: its missing tag and its missing caster pass no longer
    // matter.
    EXPECT_EQ(Casters(light, false, nullptr, &parts), (std::vector<int>{0, 1}));
    ASSERT_EQ(parts.size(), 2u);
    for (const ShadowCasterPartData& part : parts)
    {
        EXPECT_EQ(part.shader, replacement);
        EXPECT_EQ(part.subShaderIndex, 0);
    }
}

TEST_F(ShadowCasterTest, SpotAndPointLightsKeepCastersInsideTheirReach)
{
    AddCaster(Vector3f(0, 0, 10), Vector3f(0.5f, 0.5f, 0.5f));   // 0: under both lights
    AddCaster(Vector3f(0, 0, 25), Vector3f(0.5f, 0.5f, 0.5f));   // 1: in view, out of reach
    AddCaster(Vector3f(6, 0, 10), Vector3f(0.5f, 0.5f, 0.5f));   // 2: in view, outside the cone
    Light& spot = objects.MakeLight(kLightSpot, Vector3f(0, 5, 10), LookAlong(Vector3f(0, -1, 0), Vector3f::zAxis));
    spot.SetRange(12.0f);
    spot.SetSpotAngle(60.0f);
    // A spot angle of 60 means 30 degrees to each side. At floor level, 5 below the light, the
    // cone's radius is about 2.9, so box 2, starting at x 5.5, is outside it. Box 1 is about 15
    // away, past the range of 12.
    EXPECT_EQ(Casters(spot), (std::vector<int>{0}));
    spot.SetRange(4.0f);
    // A range of 4 ends at y 1, while the top of box 0 is at y 0.5.
    EXPECT_TRUE(Casters(spot).empty());

    Light& point = objects.MakeLight(kLightPoint, Vector3f(0, 3, 10));
    point.SetRange(8.0f);
    // The centre of box 2 is about 6.7 from the light, within 8, and there is no cone to shut it
    // out. Box 1, about 15 away, needs the larger range below.
    EXPECT_EQ(Casters(point), (std::vector<int>{0, 2}));
    point.SetRange(30.0f);
    EXPECT_EQ(Casters(point), (std::vector<int>{0, 1, 2}));
}

TEST_F(ShadowCasterTest, AnEmptySceneHasNoCasters)
{
    Light& light = SunFromAbove();
    EXPECT_TRUE(Casters(light).empty());
    ShadowCullData data = CullData();
    // Culling has to accept missing scene parameters and find nothing. Casters() cannot be used
    // for this, as it dereferences the pointer, so the steps are written out with the output sized
    // from the scene itself.
    data.sceneCullParameters = nullptr;
    ShadowCullingOutput output(scene.Parameters());
    CullShadowCasters(light, data, false, output.Get());
    MinMaxAABB bounds;
    ShadowCasters casters;
    ShadowCasterParts parts;
    GenerateShadowCasterParts(light, data, output.Get(), bounds, casters, parts);
    EXPECT_TRUE(casters.empty());
    // The bounds become valid when a first caster is enclosed, so callers must check this before
    // using them.
    EXPECT_FALSE(bounds.IsValid());
}

// ----- cascades -----

class CascadeVisibilityTest : public ShadowCasterTest
{
protected:
    // Enabled cascades over the PSSM slices of the shadow distance.
    void MakeCascades(int count, ShadowCascadeInfo cascades[4])
    {
        float distances[5] = {};
        float percentages[5] = {};
        // Fills count + 1 borders. For four cascades the 39.7 units from 0.3 to 40 are shared out
        // 1:2:4:8, giving borders at 0.3, 2.95, 8.24, 18.83 and 40.
        CalculatePSSMDistances(camera->GetNear(), 40.0f, count, distances, percentages);
        // Just the first count entries are written, and later ones keep what an earlier call left.
        // Pass the same count to Visible() so that these are not read.
        for (int i = 0; i < count; ++i)
        {
            cascades[i].enabled = true;
            cascades[i].minViewDistance = distances[i];
            cascades[i].maxViewDistance = distances[i + 1];
        }
    }
    std::vector<uint32_t> Visible(int count, const ShadowCascadeInfo cascades[4],
                                  const Vector3f& lightDirection = Vector3f(0, -1, 0))
    {
        const ShadowCullData data = CullData();
        std::vector<AABB> boxes;
        ShadowCasters casters;
        for (size_t i = 0; i < scene.Size(); ++i)
            boxes.push_back(scene[i].GetTransformInfo().worldAABB);
        // A second loop, because each caster points into boxes: adding a box can move the vector's
        // storage and would leave earlier pointers dangling.
        for (size_t i = 0; i < scene.Size(); ++i)
            casters.push_back(ShadowCasterData{nullptr, &boxes[i], 0, 1, 1});
        const Quaternionf rotation = LookAlong(lightDirection, Vector3f::zAxis);
        CullDirectionalCascades(casters, cascades, count, rotation, Normalize(lightDirection), data);
        std::vector<uint32_t> result;
        for (const ShadowCasterData& caster : casters)
            result.push_back(caster.visibleCascades);
        return result;
    }
};

TEST_F(CascadeVisibilityTest, CloseFitSlicesMarkTheCascadesACasterReaches)
{
    AddCaster(Vector3f(0, 0, 1.6f), Vector3f(0.2f, 0.2f, 0.2f));   // first slice only (0.3 .. 2.95)
    AddCaster(Vector3f(0, 0, 12.0f), Vector3f(1, 1, 1));          // third slice (8.24 .. 18.83)
    AddCaster(Vector3f(0, 0, 20.0f), Vector3f(25, 1, 25));        // all of them
    AddCaster(Vector3f(0, 0, 8.24f), Vector3f(0.5f, 0.5f, 0.5f)); // across the second and third
    AddCaster(Vector3f(0, 0, 25.0f), Vector3f(1, 1, 1));          // last slice
    ShadowCascadeInfo cascades[4];
    MakeCascades(4, cascades);
    // Bit i stands for cascade i. The fourth box spans z 7.74 to 8.74, across the border at 8.24,
    // and so gets bits 1 and 2. The third spans -5 to 45 and gets all four.
    EXPECT_EQ(Visible(4, cascades), (std::vector<uint32_t>{0b0001, 0b0100, 0b1111, 0b0110, 0b1000}));
    // Two cascades split at 13.53.
    MakeCascades(2, cascades);
    // The first, second and fourth boxes end before 13.53, the last starts after it, and the large
    // one lies on both sides.
    EXPECT_EQ(Visible(2, cascades), (std::vector<uint32_t>{0b01, 0b01, 0b11, 0b01, 0b10}));
    // One cascade with close fit leaves the casters as they are.
    MakeCascades(1, cascades);
    EXPECT_EQ(Visible(1, cascades), (std::vector<uint32_t>{1, 1, 1, 1, 1}));
    // A light shining back towards the camera keeps each slice's near
    // plane: what lies before a slice cannot shadow into it.
    MakeCascades(4, cascades);
    // Shadows now run towards the camera and sink by one unit per unit of depth. The box at z 12
    // also reaches the second slice and the one at 25 the third, but each shadow drops out of the
    // view before it gets a slice further.
    EXPECT_EQ(Visible(4, cascades, Vector3f(0, -1, -1)),
              (std::vector<uint32_t>{0b0001, 0b0110, 0b1111, 0b0110, 0b1100}));
    // A disabled cascade keeps its bit.
    MakeCascades(4, cascades);
    cascades[2].enabled = false;
    // The first box really reaches slice 0 alone, which gives 0b0001. Bit 2 of the disabled
    // cascade is not cleared, which adds 0b0100.
    EXPECT_EQ(Visible(4, cascades)[0], 0b0101u);
}

TEST_F(CascadeVisibilityTest, StableFitDropsCastersOutsideTheSpheresCylinder)
{
    objects.Quality().shadowProjection = 1;
    AddCaster(Vector3f(0, -30, 10), Vector3f(1, 1, 1));  // under the sphere, far down the light
    AddCaster(Vector3f(9, 0, 10), Vector3f(1, 1, 1));    // touching it across the light
    AddCaster(Vector3f(20, 0, 10), Vector3f(1, 1, 1));   // beside it
    ShadowCascadeInfo cascades[4];
    // With stable fit the sphere describes the cascade, so its centre and radius are set by hand
    // and MakeCascades() is not needed.
    cascades[0].enabled = true;
    cascades[0].sphereCenter = Vector3f(0, 0, 10);
    cascades[0].sphereRadius = 8.0f;
    // The cylinder runs along the light, here the y axis, so height does not matter and the box at
    // y -30 stays. The second box spans x 8 to 10 and just touches the radius of 8, which counts
    // as inside; the third starts at 19.
    EXPECT_EQ(Visible(1, cascades), (std::vector<uint32_t>{1, 1, 0}));
}
}  // namespace

// ----- caster drawing -----

namespace
{
// Takes casters through selection and then drawing on the recording device. Each box notes its own
// draw in a log or a trace, so tests can check the draw order and the grouping into batches.
class CasterDrawingTest : public ShadowCasterTest
{
protected:
    // Selects the scene's casters for the sun and draws cascade 0 of them.
    int Draw(uint32_t visibleCascades = 1, int cascade = 0)
    {
        Light& light = SunFromAbove();
        const ShadowCullData data = CullData();
        ShadowCullingOutput output(*data.sceneCullParameters);
        CullShadowCasters(light, data, false, output.Get());
        MinMaxAABB bounds;
        ShadowCasters casters;
        ShadowCasterParts parts;
        GenerateShadowCasterParts(light, data, output.Get(), bounds, casters, parts);
        // Sets the cascade mask by hand in place of cascade culling, so a test decides exactly
        // which cascades hold the casters.
        for (ShadowCasterData& caster : casters)
            caster.visibleCascades = visibleCascades;
        const ShadowCameraData cameraData(data);
        return RenderCasters(cascade, casters, parts, cameraData);
    }
    // The boxes differ in material, mesh id and depth alone, the three things that drawing sorts
    // by.
    BoxRenderer& Add(Vexel::Material* material, uint32_t mesh, float z)
    {
        BoxRenderer& renderer = AddCaster(Vector3f(0, 0, z), Vector3f(0.5f, 0.5f, 0.5f));
        renderer.materials = {material};
        renderer.meshID = mesh;
        renderer.drawLog = &log;
        return renderer;
    }
    std::vector<const BoxRenderer*> log;
};

TEST_F(CasterDrawingTest, PartsDrawGroupedByPassThenMeshThenDepth)
{
    // Same shader, but the extra keyword gives the material its own caster hash and so its own
    // group of draws.
    Vexel::Material* other = Vexel::Material::CreateMaterial(casterShader, 0);
    other->SetShaderKeywords({"OTHER_CASTER"});
    casterMaterial->GetProperties();
    other->GetProperties();
    // With equal hashes both materials would fall into one group, and the expected orders below
    // would not apply.
    ASSERT_NE(casterMaterial->GetShadowCasterHash(), other->GetShadowCasterHash());
    // In these names the letter is the material, the digit the mesh, and near or far the depth.
    // They are added out of order, so that the draw order has to come from sorting.
    BoxRenderer& a2near = Add(casterMaterial, 2, 5);
    BoxRenderer& b1far = Add(other, 1, 20);
    BoxRenderer& a1far = Add(casterMaterial, 1, 30);
    BoxRenderer& a2far = Add(casterMaterial, 2, 25);
    BoxRenderer& b1near = Add(other, 1, 3);
    const int before = device->GetFrameStats().GetClientStats().shadowCasters;
    // Copies the sixteen values, because drawing casters changes the device's matrix for a while
    // and a bare pointer would show the current one.
    const Matrix4x4f view(device->GetViewMatrix());
    EXPECT_EQ(Draw(), 5);
    EXPECT_EQ(device->GetFrameStats().GetClientStats().shadowCasters - before, 5);
    // Mesh outranks depth: a1far at z 30 comes before a2near at z 5, as mesh 1 sorts before mesh
    // 2. Within mesh 2, z 5 comes before 25.
    std::vector<const BoxRenderer*> groupA = {&a1far, &a2near, &a2far};
    std::vector<const BoxRenderer*> groupB = {&b1near, &b1far};
    std::vector<const BoxRenderer*> expected;
    // Groups are drawn in ascending order of hash. Which material has the lower one is not fixed
    // here, so the expected order is worked out from the hashes.
    const bool aFirst = casterMaterial->GetShadowCasterHash() < other->GetShadowCasterHash();
    for (const std::vector<const BoxRenderer*>* group : aFirst ? std::vector{&groupA, &groupB} : std::vector{&groupB, &groupA})
        expected.insert(expected.end(), group->begin(), group->end());
    EXPECT_EQ(log, expected);
    // The view the caller set is back after the draws.
    EXPECT_EQ(std::memcmp(device->GetViewMatrix(), view.GetPtr(), sizeof(float) * 16), 0);
}

// Batches of boxes, traced as "[a b]" by the first box's trace.
void TraceBatch(const BatchInstanceData* instances, size_t count, const ChannelAssigns&)
{
    std::string names;
    for (size_t i = 0; i < count; ++i)
        names += (i == 0 ? "" : " ") + static_cast<const BoxRenderer*>(instances[i].renderer)->name;
    // Needs at least one instance, and takes for granted that the boxes of a batch share the same
    // trace.
    static_cast<const BoxRenderer*>(instances[0].renderer)->drawTrace->push_back("[" + names + "]");
}

TEST_F(CasterDrawingTest, CastersOfOneMeshAndPassShareABatchUntilAPropertyBlockDiffers)
{
    // Nested inside the batching scope of the fixture; it ends with the test body, before
    // TearDown() resets the outer one.
    ScopedBoxBatching tracing(&TraceBatch);
    Vexel::Material* other = Vexel::Material::CreateMaterial(casterShader, 0);
    other->SetShaderKeywords({"OTHER_CASTER"});
    casterMaterial->GetProperties();
    other->GetProperties();
    ASSERT_NE(casterMaterial->GetShadowCasterHash(), other->GetShadowCasterHash());
    std::vector<std::string> trace;
    const struct
    {
        const char* name;
        Vexel::Material* material;
        uint32_t mesh;
        float z;
        uint32_t custom;
    } boxes[] = {
        {"b", casterMaterial, 1, 6, 0},   // beside a: one batch, nearest first
        {"c", casterMaterial, 1, 7, 99},  // its own property block: a batch of its own
        {"a", casterMaterial, 1, 5, 0},
        {"d", casterMaterial, 1, 8, 0},   // the block changes back: another batch
        {"e", casterMaterial, 2, 5, 0},   // another mesh
        {"f", other, 1, 5, 0},            // another caster pass
        {"g", other, 1, 6, 0},
    };
    for (const auto& box : boxes)
    {
        BoxRenderer& renderer = Add(box.material, box.mesh, box.z);
        renderer.name = box.name;
        renderer.drawTrace = &trace;
        renderer.SetCustomPropertiesHash(box.custom);
    }
    // Counts casters, not draws: seven boxes, although they leave just five entries in the trace.
    EXPECT_EQ(Draw(), 7);
    // By depth, mesh 1 gives a, b, c, d with hashes 0, 0, 99, 0. Batches join neighbours only, so
    // d cannot go back to a and b once c has come between. Brackets come from TraceBatch; a caster
    // left alone is drawn by itself and leaves its bare name.
    std::vector<std::string> ownPass = {"[a b]", "c", "d", "e"};
    std::vector<std::string> otherPass = {"[f g]"};
    std::vector<std::string> expected;
    const bool ownFirst = casterMaterial->GetShadowCasterHash() < other->GetShadowCasterHash();
    for (const std::vector<std::string>* group : ownFirst ? std::vector{&ownPass, &otherPass}
                                                          : std::vector{&otherPass, &ownPass})
        expected.insert(expected.end(), group->begin(), group->end());
    EXPECT_EQ(trace, expected);
}

TEST_F(CasterDrawingTest, ACascadeNoCasterIsInDrawsNothing)
{
    Add(casterMaterial, 1, 5);
    Add(casterMaterial, 1, 6);
    const int before = device->GetFrameStats().GetClientStats().shadowCasters;
    // The mask 0b0101 holds cascades 0 and 2. Cascade 1 is bit 0b0010, which is not in it, so
    // nothing is drawn; cascade 2 below is bit 0b0100 and draws both boxes.
    EXPECT_EQ(Draw(0b0101, 1), 0);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(device->GetFrameStats().GetClientStats().shadowCasters, before);
    EXPECT_EQ(Draw(0b0101, 2), 2);
    EXPECT_EQ(log.size(), 2u);
}
}  // namespace

// ----- screen-space collection order -----

namespace
{
// Checks the order in which receivers are collected: the pass hash comes first, then mesh id, then
// depth, with receivers that cannot be collected left out of the keys.
TEST_F(ShadowCasterTest, OnlyReceiversWithACollectorPassAreKeyedInMaterialThenMeshOrder)
{
    Shader* collecting = ShaderLibraryScope::MakeShader(
        "Shader \"Test/Collect\" { SubShader { Pass { Color (1, 1, 1, 1) } "
        "Pass { Tags { \"LightMode\" = \"ShadowCollector\" } Color (1, 1, 1, 1) } } }");
    Vexel::Material* first = Vexel::Material::CreateMaterial(collecting, 0);
    Vexel::Material* second = Vexel::Material::CreateMaterial(collecting, 0);
    second->SetShaderKeywords({"SECOND"});
    BoxRenderer& near = scene.Add(Vector3f(0, 0, 5), Vector3f(1, 1, 1));
    BoxRenderer& far = scene.Add(Vector3f(0, 0, 30), Vector3f(1, 1, 1));
    BoxRenderer& plain = scene.Add(Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    // The nearer box gets the higher mesh id, so sorting by depth before mesh would give a
    // different order from the expected one.
    near.meshID = 7;
    far.meshID = 3;
    const std::vector<ShadowReceiver> receivers = {
        {&near, near.GetTransformInfo().worldAABB, first},
        {&plain, plain.GetTransformInfo().worldAABB, plainMaterial},
        {&far, far.GetTransformInfo().worldAABB, first},
        {&near, near.GetTransformInfo().worldAABB, second},
        {nullptr, AABB(), first},
    };
    std::vector<CompactShadowCollectorSortData> keys;
    // Three of the five remain: entry 1 has no ShadowCollector pass and entry 4 has no renderer.
    ASSERT_EQ(SortShadowCollectorsCompact(receivers, camera->GetWorldToClipMatrix(), keys), 3);
    first->GetProperties();
    second->GetProperties();
    ASSERT_NE(first->GetShadowCollectorHash(), second->GetShadowCollectorHash());
    const bool firstFirst = first->GetShadowCollectorHash() < second->GetShadowCollectorHash();
    // Key indices refer to receivers, not to the sorted keys. Within the first material, entry 2
    // (mesh 3) precedes entry 0 (mesh 7) in spite of its greater depth; entry 3 stands alone with
    // the second material.
    const std::vector<int> expected = firstFirst ? std::vector<int>{2, 0, 3} : std::vector<int>{3, 2, 0};
    std::vector<int> order;
    for (const CompactShadowCollectorSortData& key : keys)
        order.push_back(key.index);
    EXPECT_EQ(order, expected);
    // The key carries mesh id and depth.
    for (const CompactShadowCollectorSortData& key : keys)
    {
        const BoxRenderer* renderer = static_cast<const BoxRenderer*>(receivers[key.index].renderer);
        // The mesh id sits above bit 16 and the depth in the low 14 bits, so comparing the keys as
        // plain numbers orders by mesh first.
        EXPECT_EQ(key.key >> 16, renderer->meshID);
        EXPECT_GT(key.key & 0x3FFF, 0u);
    }
}
// A renderer's block reaches its material only where the sub-shader's
// fixed-function state reads it, and only for colours, floats and
// matrices: a texture's record, a name the state does not read and a
// sub-shader that reads none leave the material as it was.
Vector4f Rgba(const ColorRGBAf& c) { return Vector4f(c.r, c.g, c.b, c.a); }

TEST_F(ShadowCasterTest, APropertyBlockReachesTheMaterialOnlyWhereTheFixedFunctionStateReadsIt)
{
    // The pass reads _Color, _Shininess and _Cutoff. _Other is declared as a property but no state
    // refers to it, so a block's value for it must not arrive.
    Shader* reading = ShaderLibraryScope::MakeShader(
        "Shader \"Test/Reading\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) _Shininess (\"S\", Float) = 0.5 "
        "_Other (\"O\", Color) = (1, 1, 1, 1) _Cutoff (\"A\", Float) = 0.5 } "
        "SubShader { Pass { Lighting On Material { Diffuse [_Color] Shininess [_Shininess] } "
        "AlphaTest Greater [_Cutoff] } } }");
    const Facetry::FastPropertyName color("_Color"), shininess("_Shininess"), other("_Other"), cutoff("_Cutoff");
    MaterialPropertyBlock block;
    block.AddPropertyColor(color, ColorRGBAf(1, 0, 0, 1));
    block.AddPropertyFloat(shininess, 0.25f);
    block.AddPropertyColor(other, ColorRGBAf(0, 1, 0, 1));
    // A texture's record under a name the state reads as a float.
    block.AddPropertyTexture(cutoff, kTexDim2D, 77);
    BoxRenderer& renderer = scene.Add(Vector3f::zero, Vector3f(1, 1, 1));

    Vexel::Material* material = Vexel::Material::CreateMaterial(reading, 0);
    renderer.ApplyCustomProperties(*material, reading, 0);
    EXPECT_EQ(Rgba(material->GetColor(color)), Vector4f(1, 1, 1, 1)) << "no block yet";
    renderer.SetCustomProperties(&block);
    renderer.ApplyCustomProperties(*material, reading, 0);
    // The block changes _Color from white to red and _Shininess from 0.5 to 0.25. _Other stays
    // white because nothing reads it, and _Cutoff stays 0.5 because the block's record under that
    // name is a texture, not a float.
    EXPECT_EQ(Rgba(material->GetColor(color)), Vector4f(1, 0, 0, 1));
    EXPECT_FLOAT_EQ(material->GetFloat(shininess), 0.25f);
    EXPECT_EQ(Rgba(material->GetColor(other)), Vector4f(1, 1, 1, 1));
    EXPECT_FLOAT_EQ(material->GetFloat(cutoff), 0.5f);
    // Sub-shader indices beyond the shader's, and none.
    Vexel::Material* untouched = Vexel::Material::CreateMaterial(reading, 0);
    // The shader has sub-shader 0 alone, so 1 and -1 are both out of range. A fresh material is
    // used, since the first one already carries the block's values.
    renderer.ApplyCustomProperties(*untouched, reading, 1);
    renderer.ApplyCustomProperties(*untouched, reading, -1);
    renderer.ApplyCustomProperties(*untouched, nullptr, 0);
    EXPECT_EQ(Rgba(untouched->GetColor(color)), Vector4f(1, 1, 1, 1));
    // A sub-shader whose state reads no property.
    Vexel::Material* plain = Vexel::Material::CreateMaterial(
        ShaderLibraryScope::MakeShader("Shader \"Test/Fixed\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) } "
                                       "SubShader { Pass { Color (1, 1, 1, 1) } } }"),
        0);
    // This shader declares _Color too, but its pass uses a constant colour, so the block still
    // attached to the renderer has nothing to fill in.
    renderer.ApplyCustomProperties(*plain, plain->GetShader(), 0);
    EXPECT_EQ(Rgba(plain->GetColor(color)), Vector4f(1, 1, 1, 1));
    // The renderer belongs to the fixture's scene and outlives the local block, so the block is
    // taken off before it goes out of scope.
    renderer.SetCustomProperties(nullptr);
}
}  // namespace
