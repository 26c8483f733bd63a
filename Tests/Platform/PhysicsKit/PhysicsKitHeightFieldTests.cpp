// Height fields of the physics kit: the grid's frame (first sample at the
// shape's origin, rows along x, columns along z), rays down onto samples
// and onto a plane, scales, and the grids and descriptions it refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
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
    for (const ShapeCase& c :
         {ShapeCase{"no field", FieldShape(nullptr, 1, 1, 1), false},
          ShapeCase{"field of the wrong size", FieldShape(std::make_shared<Kit::HeightField>(unchecked), 1, 1, 1), false},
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
}
