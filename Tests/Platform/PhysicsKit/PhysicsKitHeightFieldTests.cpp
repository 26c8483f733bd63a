// Height fields of the physics kit: the grid's frame (first sample at the
// shape's origin, rows along x, columns along z), rays down onto samples
// and onto a plane, the diagonal each cell is cut along, slanting rays,
// scales, the grids and descriptions it refuses, the materials its samples
// carry, and bodies sliding over its triangles' edges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace PhysicsKitHeightFieldTests
{
namespace Kit = PhysicsKit;

struct HeightFieldMessages
{
    std::vector<std::string> lines;
    HeightFieldMessages()
    {
        Kit::SetErrorOutput([this](const char* m) { lines.emplace_back(m); });
    }
    ~HeightFieldMessages() { Kit::SetErrorOutput(nullptr); }
};

// rows × columns samples of sample(row, column).
template <class F>
std::shared_ptr<const Kit::HeightField> MakeField(uint32_t rows, uint32_t columns, F sample)
{
    Kit::HeightFieldDesc desc;
    desc.nbRows = rows;
    desc.nbColumns = columns;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t c = 0; c < columns; ++c)
            desc.samples.push_back(static_cast<int16_t>(sample(r, c)));
    return Kit::CreateHeightField(desc);
}

Kit::ShapeDesc FieldShape(std::shared_ptr<const Kit::HeightField> field, float heightScale, float rowScale,
                          float columnScale)
{
    Kit::ShapeDesc shape;
    shape.type = Kit::kShapeHeightField;
    shape.heightField = std::move(field);
    shape.heightScale = heightScale;
    shape.rowScale = rowScale;
    shape.columnScale = columnScale;
    return shape;
}

Kit::Actor* AddField(Kit::Scene& scene, Kit::ShapeDesc shape, Kit::Vec3 position, bool dynamic = false)
{
    Kit::ActorDesc desc;
    desc.globalPose.position = position;
    desc.dynamic = dynamic;
    desc.shapes.push_back(std::move(shape));
    return scene.createActor(desc);
}

bool Down(Kit::Scene& scene, float x, float z, Kit::RaycastHit& hit)
{
    return scene.raycastClosestShape(Kit::Ray{{x, 100.0f, z}, {0.0f, -1.0f, 0.0f}}, Kit::kAllShapes, hit,
                                     0xFFFFFFFFu, 1000.0f) != nullptr;
}

TEST(PhysicsKitHeightFieldTests, RaysDownHitEverySampleAtItsHeightInTheFieldsFrame)
{
    // 5 rows (x) × 3 columns (z); distinct heights so a transposed grid shows.
    auto height = [](uint32_t r, uint32_t c) { return 100 * r + 10 * c + 5; };
    auto scene = Kit::CreateScene(Kit::SceneDesc{});
    ASSERT_NE(nullptr, AddField(*scene, FieldShape(MakeField(5, 3, height), 0.01f, 2.0f, 3.0f), {10, 1, -4}));
    for (uint32_t r = 0; r < 5; ++r)
        for (uint32_t c = 0; c < 3; ++c)
        {
            SCOPED_TRACE(testing::Message() << r << "," << c);
            Kit::RaycastHit hit;
            // Just inside the grid at its far edges.
            const float x = 10.0f + 2.0f * float(r) - (r == 4 ? 0.001f : 0.0f) + (r == 0 ? 0.001f : 0.0f);
            const float z = -4.0f + 3.0f * float(c) - (c == 2 ? 0.001f : 0.0f) + (c == 0 ? 0.001f : 0.0f);
            ASSERT_TRUE(Down(*scene, x, z, hit));
            EXPECT_NEAR(1.0f + 0.01f * float(height(r, c)), hit.worldImpact.y, 0.02f);
        }
    Kit::RaycastHit miss;
    EXPECT_FALSE(Down(*scene, 9.5f, 0.0f, miss));
    EXPECT_FALSE(Down(*scene, 12.0f, 2.5f, miss));
}

TEST(PhysicsKitHeightFieldTests, APlanarSlopeIsHitExactlyBetweenSamplesWithItsNormal)
{
    // Height rises 1 per row of 1 metre: the plane y = x, normal (-1, 1, 0)/√2.
    auto scene = Kit::CreateScene(Kit::SceneDesc{});
    ASSERT_NE(nullptr, AddField(*scene, FieldShape(MakeField(9, 9, [](uint32_t r, uint32_t) { return 100 * r; }),
                                                   0.01f, 1.0f, 1.0f),
                                {0, 0, 0}));
    for (float x : {0.25f, 3.5f, 6.75f})
        for (float z : {0.4f, 5.1f})
        {
            Kit::RaycastHit hit;
            ASSERT_TRUE(Down(*scene, x, z, hit));
            EXPECT_NEAR(x, hit.worldImpact.y, 1e-3f);
            EXPECT_NEAR(100.0f - x, hit.distance, 1e-3f);
            EXPECT_NEAR(-0.7071f, hit.worldNormal.x, 1e-3f);
            EXPECT_NEAR(0.7071f, hit.worldNormal.y, 1e-3f);
        }
}

TEST(PhysicsKitHeightFieldTests, EachCellIsCutAlongTheDiagonalItsFirstSamplesTessellationFlagNames)
{
    // Samples alternate 0 and 1 m like a chequerboard: a cell cut from its
    // first sample to the one a row and a column on has its diagonal at its
    // first sample's height, one cut the other way at the other height.
    // Flags: all set, none (empty, or all clear), and set on every other
    // row of cells.
    auto high = [](uint32_t r, uint32_t c) { return (r + c) % 2 == 1; };
    struct Case
    {
        const char* name;
        std::function<int(uint32_t, uint32_t)> flag;  // -1: no flags at all
    };
    for (const Case& c : {Case{"all set", [](uint32_t, uint32_t) { return 1; }},
                          Case{"all clear", [](uint32_t, uint32_t) { return 0; }},
                          Case{"none", [](uint32_t, uint32_t) { return -1; }},
                          Case{"every other row", [](uint32_t r, uint32_t) { return int(r % 2); }}})
    {
        SCOPED_TRACE(c.name);
        Kit::HeightFieldDesc desc;
        desc.nbRows = desc.nbColumns = 6;
        for (uint32_t r = 0; r < 6; ++r)
            for (uint32_t col = 0; col < 6; ++col)
            {
                desc.samples.push_back(high(r, col) ? 100 : 0);
                if (c.flag(r, col) >= 0)
                    desc.tessellation.push_back(static_cast<uint8_t>(c.flag(r, col) * (r + 1)));
            }
        auto scene = Kit::CreateScene(Kit::SceneDesc{});
        ASSERT_NE(nullptr, AddField(*scene, FieldShape(Kit::CreateHeightField(desc), 0.01f, 2.0f, 2.0f), {0, 0, 0}));
        for (uint32_t r = 0; r < 5; ++r)
            for (uint32_t col = 0; col < 5; ++col)
                for (const float u : {0.2f, 0.7f})
                    for (const float v : {0.15f, 0.6f})
                    {
                        SCOPED_TRACE(testing::Message() << r << "," << col << " at " << u << "," << v);
                        // The corner heights a (first), b (next row), c (next
                        // column), d (both) and the plane of the point's triangle.
                        const float a = high(r, col) ? 1.0f : 0.0f, b = 1.0f - a, cc = b, d = a;
                        float expected = 0.0f;
                        if (c.flag(r, col) > 0)
                            expected = u > v ? a + u * (b - a) + v * (d - b) : a + u * (d - cc) + v * (cc - a);
                        else
                            expected = u + v < 1.0f ? a + u * (b - a) + v * (cc - a)
                                                    : d + (1.0f - u) * (cc - d) + (1.0f - v) * (b - d);
                        Kit::RaycastHit hit;
                        ASSERT_TRUE(Down(*scene, 2.0f * (float(r) + u), 2.0f * (float(col) + v), hit));
                        EXPECT_NEAR(expected, hit.worldImpact.y, 1e-3f);
                    }
    }
}

TEST(PhysicsKitHeightFieldTests, SlantingRaysFromEverySideMeetTheFieldWhereTheyCrossItsSurface)
{
    // A field of 40 × 30 cells of 0.5 m rising 0.1 m a row: the plane
    // y = 0.2 x. Rays from all round, steep and shallow, start outside the
    // grid and cross many cells before they meet it.
    auto scene = Kit::CreateScene(Kit::SceneDesc{});
    ASSERT_NE(nullptr, AddField(*scene, FieldShape(MakeField(41, 31, [](uint32_t r, uint32_t) { return 10 * r; }),
                                                   0.01f, 0.5f, 0.5f),
                                {0, 0, 0}));
    const Kit::Vec3 target{11.3f, 0.2f * 11.3f, 7.9f};
    for (int azimuth = 0; azimuth < 360; azimuth += 30)
        for (const float elevation : {0.15f, 0.6f, 1.4f})
        {
            SCOPED_TRACE(testing::Message() << azimuth << " degrees round, " << elevation << " up");
            const float a = float(azimuth) * 3.14159265f / 180.0f;
            const Kit::Vec3 back{std::cos(a) * std::cos(elevation), std::sin(elevation),
                                 std::sin(a) * std::cos(elevation)};
            // From 40 m away along the reversed direction (above the plane
            // for every direction here, the plane rising at 11 degrees).
            const Kit::Vec3 from{target.x + 40.0f * back.x, target.y + 40.0f * back.y, target.z + 40.0f * back.z};
            if (from.y < 0.2f * from.x)
                continue;
            Kit::RaycastHit hit;
            ASSERT_NE(nullptr, scene->raycastClosestShape(Kit::Ray{from, {-back.x, -back.y, -back.z}}, Kit::kAllShapes,
                                                          hit, 0xFFFFFFFFu, 1000.0f));
            EXPECT_NEAR(target.x, hit.worldImpact.x, 2e-3f);
            EXPECT_NEAR(target.y, hit.worldImpact.y, 2e-3f);
            EXPECT_NEAR(target.z, hit.worldImpact.z, 2e-3f);
            EXPECT_NEAR(40.0f, hit.distance, 2e-3f);
        }
    // A ray over two ridges meets the nearer first, from either side.
    auto ridges = Kit::CreateScene(Kit::SceneDesc{});
    auto twoRidges = MakeField(21, 3, [](uint32_t r, uint32_t) { return r == 5 || r == 15 ? 100 : 0; });
    ASSERT_NE(nullptr, AddField(*ridges, FieldShape(twoRidges, 0.01f, 1.0f, 1.0f), {0, 0, 0}));
    for (const float direction : {1.0f, -1.0f})
    {
        Kit::RaycastHit hit;
        const Kit::Vec3 from{direction > 0 ? -2.0f : 22.0f, 0.5f, 1.0f};
        ASSERT_NE(nullptr, ridges->raycastClosestShape(Kit::Ray{from, {direction, 0, 0}}, Kit::kAllShapes, hit,
                                                       0xFFFFFFFFu, 1000.0f));
        EXPECT_NEAR(direction > 0 ? 4.5f : 15.5f, hit.worldImpact.x, 1e-3f);
        std::vector<float> all;
        struct Collect : Kit::UserRaycastReport
        {
            std::vector<float>* xs = nullptr;
            bool onHit(const Kit::RaycastHit& h) override
            {
                xs->push_back(h.worldImpact.x);
                return true;
            }
        } collect;
        collect.xs = &all;
        EXPECT_EQ(1, ridges->raycastAllShapes(Kit::Ray{from, {direction, 0, 0}}, collect, Kit::kAllShapes,
                                              0xFFFFFFFFu, 1000.0f));
        ASSERT_EQ(1u, all.size());
        EXPECT_NEAR(direction > 0 ? 4.5f : 15.5f, all[0], 1e-3f);
    }
}

TEST(PhysicsKitHeightFieldTests, AFlatFieldIsSolidAndANegativeHeightScaleTurnsItOver)
{
    auto scene = Kit::CreateScene(Kit::SceneDesc{});
    ASSERT_NE(nullptr, AddField(*scene, FieldShape(MakeField(3, 3, [](uint32_t, uint32_t) { return 0; }), 1.0f,
                                                   1.0f, 1.0f),
                                {0, 2, 0}));
    ASSERT_NE(nullptr, AddField(*scene, FieldShape(MakeField(3, 3, [](uint32_t, uint32_t) { return 200; }), -0.01f,
                                                   1.0f, 1.0f),
                                {5, 0, 0}));
    Kit::RaycastHit hit;
    ASSERT_TRUE(Down(*scene, 1.0f, 1.0f, hit));
    EXPECT_NEAR(2.0f, hit.worldImpact.y, 1e-4f);
    ASSERT_TRUE(Down(*scene, 6.0f, 1.0f, hit));
    EXPECT_NEAR(-2.0f, hit.worldImpact.y, 1e-3f);
}

TEST(PhysicsKitHeightFieldTests, DamagedGridsAndDescriptionsAreRefusedWithAMessage)
{
    struct GridCase
    {
        const char* name;
        uint32_t rows, columns;
        size_t samples;
    };
    for (const GridCase& c : {GridCase{"one row", 1, 4, 4}, GridCase{"no columns", 4, 0, 0},
                              GridCase{"short", 3, 3, 8}, GridCase{"long", 3, 3, 10},
                              GridCase{"huge", 1u << 20, 1u << 20, 4}})
    {
        SCOPED_TRACE(c.name);
        HeightFieldMessages messages;
        Kit::HeightFieldDesc desc;
        desc.nbRows = c.rows;
        desc.nbColumns = c.columns;
        desc.samples.assign(c.samples, 0);
        EXPECT_EQ(nullptr, Kit::CreateHeightField(desc));
        EXPECT_EQ(1u, messages.lines.size());
    }
    // Materials must come one pair a sample, or not at all.
    for (size_t first : {size_t{8}, size_t{10}, size_t{0}})
    {
        HeightFieldMessages messages;
        Kit::HeightFieldDesc desc;
        desc.nbRows = desc.nbColumns = 3;
        desc.samples.assign(9, 0);
        desc.materials0.assign(first, 1);
        desc.materials1.assign(9, 1);
        EXPECT_EQ(nullptr, Kit::CreateHeightField(desc)) << first;
        EXPECT_EQ(1u, messages.lines.size()) << first;
    }
    // Tessellation flags come one a sample, or not at all.
    for (size_t flags : {size_t{1}, size_t{8}, size_t{10}})
    {
        HeightFieldMessages messages;
        Kit::HeightFieldDesc desc;
        desc.nbRows = desc.nbColumns = 3;
        desc.samples.assign(9, 0);
        desc.tessellation.assign(flags, 1);
        EXPECT_EQ(nullptr, Kit::CreateHeightField(desc)) << flags;
        EXPECT_EQ(1u, messages.lines.size()) << flags;
    }
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    auto field = MakeField(3, 3, [](uint32_t r, uint32_t c) { return r + c; });
    struct ShapeCase
    {
        const char* name;
        Kit::ShapeDesc shape;
        bool dynamic;
    };
    Kit::HeightField unchecked;
    unchecked.nbRows = 3;
    unchecked.nbColumns = 3;
    unchecked.samples.assign(5, 0);
    Kit::HeightField unflagged;
    unflagged.nbRows = 3;
    unflagged.nbColumns = 3;
    unflagged.samples.assign(9, 0);
    unflagged.tessellation.assign(4, 1);
    Kit::HeightField unpaired;
    unpaired.nbRows = 3;
    unpaired.nbColumns = 3;
    unpaired.samples.assign(9, 0);
    unpaired.materials0.assign(9, 1);
    unpaired.materials1.assign(4, 1);
    for (const ShapeCase& c :
         {ShapeCase{"no field", FieldShape(nullptr, 1, 1, 1), false},
          ShapeCase{"field of the wrong size", FieldShape(std::make_shared<Kit::HeightField>(unchecked), 1, 1, 1), false},
          ShapeCase{"materials of the wrong size", FieldShape(std::make_shared<Kit::HeightField>(unpaired), 1, 1, 1),
                    false},
          ShapeCase{"flags of the wrong size", FieldShape(std::make_shared<Kit::HeightField>(unflagged), 1, 1, 1),
                    false},
          ShapeCase{"NaN height scale", FieldShape(field, nan, 1, 1), false},
          ShapeCase{"infinite row scale", FieldShape(field, 1, inf, 1), false},
          ShapeCase{"NaN column scale", FieldShape(field, 1, 1, nan), false},
          ShapeCase{"on a body", FieldShape(field, 1, 1, 1), true}})
    {
        SCOPED_TRACE(c.name);
        auto scene = Kit::CreateScene(Kit::SceneDesc{});
        HeightFieldMessages messages;
        EXPECT_EQ(nullptr, AddField(*scene, c.shape, {0, 0, 0}, c.dynamic));
        EXPECT_FALSE(messages.lines.empty());
    }
}

namespace
{
// A flat 9 × 9 field 1 m a cell whose samples all carry a material's low
// bits (or none), at y = 0 with its middle at the origin.
Kit::ShapeDesc FlatField(int material)
{
    Kit::HeightFieldDesc desc;
    desc.nbRows = desc.nbColumns = 9;
    desc.samples.assign(81, 0);
    if (material >= 0)
    {
        desc.materials0.assign(81, static_cast<uint8_t>(material & 0x7F));
        desc.materials1.assign(81, static_cast<uint8_t>(material & 0x7F));
    }
    Kit::ShapeDesc shape = FieldShape(Kit::CreateHeightField(desc), 1, 1, 1);
    shape.materialIndexHighBits = static_cast<uint16_t>(material >= 0 ? material >> 7 : 0);
    shape.localPose.position = {-4, 0, -4};
    return shape;
}

// How far a box (0.2 m, its top face at rest on the ground at y = 0)
// started sideways at 3 m/s goes in 2 s, and how high a ball dropped from
// 1 m comes back up.
struct GroundRun
{
    float slid = 0.0f;
    float bounced = 0.0f;
};

GroundRun RunOnGround(const std::function<Kit::ShapeDesc(Kit::Scene&)>& ground)
{
    GroundRun run;
    for (int kind = 0; kind < 2; ++kind)
    {
        auto scene = Kit::CreateScene(Kit::SceneDesc{});
        Kit::ActorDesc floor;
        floor.shapes.push_back(ground(*scene));
        EXPECT_NE(nullptr, scene->createActor(floor));
        Kit::ActorDesc thing;
        thing.dynamic = true;
        Kit::ShapeDesc shape;
        if (kind == 0)
        {
            shape.halfExtents = {0.2f, 0.2f, 0.2f};
            thing.globalPose.position = {-2, 0.2f, 0};
            thing.body.linearVelocity = {3, 0, 0};
            thing.body.angularDamping = 10.0f;
        }
        else
        {
            shape.type = Kit::kShapeSphere;
            shape.radius = 0.2f;
            thing.globalPose.position = {0, 1.2f, 0};
        }
        shape.materialIndex = 0;
        thing.shapes.push_back(shape);
        Kit::Actor* body = scene->createActor(thing);
        EXPECT_NE(nullptr, body);
        if (body == nullptr)
            return run;
        const float startX = body->getGlobalPose().position.x;
        bool landed = false;
        for (int step = 0; step < 100; ++step)
        {
            scene->simulate(0.02f);
            scene->fetchResults();
            const float y = body->getGlobalPose().position.y;
            landed = landed || y < 0.25f;
            if (kind == 1 && landed)
                run.bounced = std::max(run.bounced, y - 0.2f);
        }
        if (kind == 0)
            run.slid = body->getGlobalPose().position.x - startX;
    }
    return run;
}
}  // namespace

TEST(PhysicsKitHeightFieldTests, AFieldsContactsTakeTheMaterialsItsSamplesCarryAsAPlainColliderOfThemWould)
{
    // Ice (friction 0.02, the smaller combined) lets the box slide on; a
    // rough surface (friction 1, the larger) stops it; a bouncy one
    // (restitution 1, the larger) throws the ball back up, a dead one does
    // not. On a field whose samples carry the material, as on a box of it
    // and unlike a field of the default material. The materials are made
    // after 128 others, so their indices need the shape's high bits.
    struct Case
    {
        const char* name;
        Kit::MaterialDesc material;
    };
    Kit::MaterialDesc ice, rough, bouncy;
    ice.dynamicFriction = ice.staticFriction = 0.02f;
    ice.frictionCombine = Kit::kCombineMin;
    rough.dynamicFriction = rough.staticFriction = 1.0f;
    rough.frictionCombine = Kit::kCombineMax;
    bouncy.restitution = 1.0f;
    bouncy.restitutionCombine = Kit::kCombineMax;
    std::vector<GroundRun> onField, onBox;
    for (const Kit::MaterialDesc& m : {ice, rough, bouncy})
    {
        auto made = [&m](Kit::Scene& scene) {
            for (int i = 0; i < 128; ++i)
                scene.createMaterial(Kit::MaterialDesc{});
            return scene.createMaterial(m);
        };
        onField.push_back(RunOnGround([&](Kit::Scene& scene) {
            const int index = made(scene);
            EXPECT_GE(index, 128);
            return FlatField(index);
        }));
        onBox.push_back(RunOnGround([&](Kit::Scene& scene) {
            Kit::ShapeDesc box;
            box.halfExtents = {4, 0.5f, 4};
            box.localPose.position = {0, -0.5f, 0};
            box.materialIndex = made(scene);
            return box;
        }));
    }
    const GroundRun plain = RunOnGround([](Kit::Scene&) { return FlatField(0); });
    const char* names[] = {"ice", "rough", "bouncy"};
    // The field's triangles meet the box at more points than a box does
    // (its cells' edges), so it slows a little sooner.
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(onField[i].slid, onBox[i].slid, 0.25f) << names[i];
        EXPECT_NEAR(onField[i].bounced, onBox[i].bounced, 0.05f) << names[i];
    }
    EXPECT_GT(onField[0].slid, 4.0f) << "ice";
    EXPECT_LT(onField[1].slid, 0.6f) << "rough";
    EXPECT_GT(onField[2].bounced, 0.5f) << "bouncy";
    EXPECT_LT(plain.bounced, 0.05f) << "the default material";
    EXPECT_GT(plain.slid, onField[1].slid + 0.2f) << "the default material";
    EXPECT_LT(plain.slid, onField[0].slid - 1.0f) << "the default material";
}

TEST(PhysicsKitHeightFieldTests, ABoxSlidesOverTheEdgesBetweenAFlatFieldsTrianglesAsOverOneFace)
{
    // A 0.4 m box started at 3 m/s along x on ice (friction 0.02) slides
    // 5.6 m in 2 s on a box collider; on a flat field it crosses a cell
    // edge or a diagonal every few centimetres, and wherever it starts and
    // whichever way the cells are cut, none of them brakes or tips it.
    for (const bool cut : {false, true})
        for (const float startX : {-2.5f, -2.1f, -2.0f, -1.9f, -1.37f})
            for (const float startZ : {0.0f, 0.3f})
            {
                SCOPED_TRACE(testing::Message() << (cut ? "cut from first corners " : "") << startX << "," << startZ);
                auto scene = Kit::CreateScene(Kit::SceneDesc{});
                Kit::MaterialDesc ice;
                ice.dynamicFriction = ice.staticFriction = 0.02f;
                ice.frictionCombine = Kit::kCombineMin;
                Kit::HeightFieldDesc desc;
                desc.nbRows = desc.nbColumns = 9;
                desc.samples.assign(81, 0);
                if (cut)
                    desc.tessellation.assign(81, 1);
                Kit::ShapeDesc field = FieldShape(Kit::CreateHeightField(desc), 1, 1, 1);
                field.materialIndex = scene->createMaterial(ice);
                ASSERT_NE(nullptr, AddField(*scene, field, {-4, 0, -4}));
                Kit::ActorDesc thing;
                thing.dynamic = true;
                Kit::ShapeDesc box;
                box.halfExtents = {0.2f, 0.2f, 0.2f};
                thing.shapes.push_back(box);
                thing.globalPose.position = {startX, 0.2f, startZ};
                thing.body.linearVelocity = {3, 0, 0};
                thing.body.angularDamping = 10.0f;
                Kit::Actor* body = scene->createActor(thing);
                ASSERT_NE(nullptr, body);
                for (int step = 0; step < 100; ++step)
                {
                    scene->simulate(0.02f);
                    scene->fetchResults();
                }
                const Kit::Pose pose = body->getGlobalPose();
                EXPECT_NEAR(5.6f, pose.position.x - startX, 0.25f);
                // Each triangle gives a sliding box one point a step, not the
                // four a box's face gives: it rides a little lower than at
                // rest, but flat.
                EXPECT_NEAR(0.2f, pose.position.y, 0.035f);
                EXPECT_NEAR(startZ, pose.position.z, 0.05f);
                EXPECT_GT(std::fabs(pose.rotation.w), 0.999f) << "not tipped";
            }
}

TEST(PhysicsKitHeightFieldTests, AFieldWithoutSampleMaterialsTakesItsShapesOwnAndEachTriangleItsOwn)
{
    // Without sample materials the shape's material holds (ice: the box
    // slides on); with them each cell's triangles take their own: ice at
    // the sample's corner, rough across the diagonal (a box slid along
    // z = x + 0.5 keeps to the rough triangles, one along z = x − 0.5 to
    // the icy ones, off the cells' diagonals).
    Kit::MaterialDesc ice, rough;
    ice.dynamicFriction = ice.staticFriction = 0.02f;
    ice.frictionCombine = Kit::kCombineMin;
    rough.dynamicFriction = rough.staticFriction = 1.0f;
    rough.frictionCombine = Kit::kCombineMax;
    const GroundRun own = RunOnGround([&](Kit::Scene& scene) {
        Kit::ShapeDesc field = FlatField(-1);
        field.materialIndex = scene.createMaterial(ice);
        return field;
    });
    EXPECT_GT(own.slid, 4.0f);
    // A small box started at 0.5 m/s along x on the triangle at a cell's
    // first corner (u + v below 1) and on the one across its diagonal; on
    // cells cut from their first corner (tessellation flags set), on the
    // triangle towards the next row (u above v) and on the other.
    struct Start
    {
        float u, v;
        bool cutFromFirstCorner;
    };
    std::vector<float> moved;
    for (const Start at : {Start{0.15f, 0.6f, false}, Start{0.55f, 0.7f, false}, Start{0.6f, 0.15f, true},
                           Start{0.2f, 0.6f, true}})
    {
        auto scene = Kit::CreateScene(Kit::SceneDesc{});
        const int icy = scene->createMaterial(ice), grippy = scene->createMaterial(rough);
        Kit::HeightFieldDesc desc;
        desc.nbRows = desc.nbColumns = 9;
        desc.samples.assign(81, 0);
        desc.materials0.assign(81, static_cast<uint8_t>(icy));
        desc.materials1.assign(81, static_cast<uint8_t>(grippy));
        if (at.cutFromFirstCorner)
            desc.tessellation.assign(81, 1);
        ASSERT_NE(nullptr, AddField(*scene, FieldShape(Kit::CreateHeightField(desc), 1, 1, 1), {0, 0, 0}));
        Kit::ActorDesc thing;
        thing.dynamic = true;
        Kit::ShapeDesc box;
        box.halfExtents = {0.04f, 0.04f, 0.04f};
        thing.shapes.push_back(box);
        thing.globalPose.position = {4.0f + at.u, 0.04f, 4.0f + at.v};
        thing.body.linearVelocity = {0.5f, 0, 0};
        Kit::Actor* body = scene->createActor(thing);
        ASSERT_NE(nullptr, body);
        for (int step = 0; step < 10; ++step)
        {
            scene->simulate(0.02f);
            scene->fetchResults();
        }
        moved.push_back(body->getGlobalPose().position.x - (4.0f + at.u));
    }
    EXPECT_GT(moved[0], 0.07f) << "ice at the corner";
    EXPECT_LT(moved[1], 0.03f) << "rough across the diagonal";
    EXPECT_GT(moved[2], 0.07f) << "ice towards the next row";
    EXPECT_LT(moved[3], 0.03f) << "rough towards the next column";
}
}
