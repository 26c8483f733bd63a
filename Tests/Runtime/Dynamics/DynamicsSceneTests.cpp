// The main scene's set-up and the settings pushed into the kit, checked on
// the recording scene: the calls made, their values, and what the scene
// then answers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/RecordingScene.h"
#include "Runtime/Dynamics/DynamicsScene.h"

TEST(DynamicsSceneTests, SetupGivesGravityGroupPairFlagsAndTwoMaterials)
{
    PhysicsKit::RecordingScene scene;
    SetupDynamicsScene(scene);
    // The order is part of the expectation. Each pair of groups 0 to 2 is set in both orders with
    // the same value: 0 for the pair 0 0, 14 where group 2 takes part, and 6 for the rest.
    const std::vector<std::string> expected = {
        "setGravity (0,-9.81,0)",
        "setActorGroupPairFlags 0 0 0",
        "setActorGroupPairFlags 0 1 6",
        "setActorGroupPairFlags 0 2 14",
        "setActorGroupPairFlags 1 0 6",
        "setActorGroupPairFlags 1 1 6",
        "setActorGroupPairFlags 1 2 14",
        "setActorGroupPairFlags 2 0 14",
        "setActorGroupPairFlags 2 1 14",
        "setActorGroupPairFlags 2 2 14",
        "setGroupCollisionFlag 3 3 0",
        "createMaterial 0 0 0 V 0 0 dir (1,0,0) flags 0x0 combine 0 0",
        "createMaterial 0 0 0 V 0 0 dir (1,0,0) flags 0x10 combine 0 0",
    };
    EXPECT_EQ(scene.calls, expected);
    PhysicsKit::MaterialDesc wheel;
    // Created materials are numbered from 1 in the order of the calls, since 0 is the default
    // material. The second one is therefore the one with flag 0x10, and swapping the two calls
    // would swap their roles.
    ASSERT_TRUE(scene.saveToDesc(2, wheel));
    EXPECT_EQ(wheel.flags, PhysicsKit::kMaterialDisableFriction);
    PhysicsKit::MaterialDesc still;
    ASSERT_TRUE(scene.saveToDesc(1, still));
    EXPECT_EQ(still.flags, 0u);
    EXPECT_FALSE(scene.getGroupCollisionFlag(3, 3));
}

TEST(DynamicsSceneTests, LayerMatrixReadsOnlyTheUpperTriangle)
{
    // One row for each of the 32 layers, with one bit in it for each layer it may meet.
    std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
    matrix[3] &= ~(1u << 5);  // row 3 bit 5 cleared: the upper triangle says apart
    matrix[5] |= 1u << 3;     // row 5 bit 3 set: the lower triangle is not read
    matrix[7] &= ~(1u << 2);  // lower triangle only: 2 and 7 still collide
    PhysicsKit::RecordingScene scene;
    SetupCollisionLayerMatrix(scene, matrix);
    // Each unordered pair is set once, the diagonal included: 32 * 33 / 2 = 528 calls, from 0 0 to
    // 31 31.
    EXPECT_EQ(scene.CallsOf("setGroupCollisionFlag").size(), 32u * 33u / 2u);
    EXPECT_EQ(scene.calls.front(), "setGroupCollisionFlag 0 0 1");
    EXPECT_EQ(scene.calls.back(), "setGroupCollisionFlag 31 31 1");
    EXPECT_FALSE(scene.getGroupCollisionFlag(3, 5));
    // One call answers for both orders, so the bit set in row 5 cannot bring the pair back.
    EXPECT_FALSE(scene.getGroupCollisionFlag(5, 3));
    EXPECT_TRUE(scene.getGroupCollisionFlag(2, 7));
    EXPECT_TRUE(scene.getGroupCollisionFlag(3, 3));
}

TEST(DynamicsSceneTests, MissingMatrixRowsCollideWithEverything)
{
    PhysicsKit::RecordingScene scene;
    // The pair starts switched off, so the true expected below can only come from a call made for
    // the missing row 20.
    scene.setGroupCollisionFlag(20, 21, false);
    // Rows 0 and 1 are present and empty, so those layers meet nothing, not even layer 31. Rows 2
    // to 31 are absent and count as full.
    SetupCollisionLayerMatrix(scene, {0u, 0u});
    EXPECT_FALSE(scene.getGroupCollisionFlag(0, 0));
    EXPECT_FALSE(scene.getGroupCollisionFlag(1, 31));
    EXPECT_TRUE(scene.getGroupCollisionFlag(20, 21));
    EXPECT_TRUE(scene.getGroupCollisionFlag(2, 2));
}

TEST(DynamicsSceneTests, BuiltinDefaultMaterialAndSolverBounds)
{
    PhysicsKit::RecordingScene scene;
    LoadBuiltinDefaultMaterial(scene);
    // The values are loaded into material 0 and no new one is created.
    EXPECT_EQ(scene.calls,
              std::vector<std::string>{"loadFromDesc 0 0.6 0.6 0 V 0 0 dir (1,0,0) flags 0x0 combine 0 0"});
    PhysicsKit::MaterialDesc desc;
    ASSERT_TRUE(scene.saveToDesc(0, desc));
    EXPECT_FLOAT_EQ(desc.dynamicFriction, 0.6f);

    // Pairs of input and expected result: counts are held between 1 and 100, so 0 and negative
    // values still give one iteration.
    const int counts[][2] = {{0, 1}, {-5, 1}, {1, 1}, {6, 6}, {100, 100}, {500, 100}};
    for (const auto& c : counts)
        EXPECT_EQ(ClampSolverIterationCount(c[0]), c[1]) << c[0];
}

TEST(DynamicsSceneTests, PhysicMaterialValuesBecomeTheKitDescription)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct MaterialCase
    {
        const char* name;
        float bounciness;
        PhysicsKit::Vec3 direction;
        float expectedRestitution;
        bool anisotropic;
        PhysicsKit::Vec3 expectedDirection;
    };
    // Bounce is held between 0 and 1, with NaN taken as 0. A direction counts from a length of
    // about 0.1: 0.05 is dropped, while 0.1 is kept and scaled to unit length, as (0, 2, 0)
    // becomes (0, 1, 0). A dropped direction leaves the flag off and the vector zero.
    const MaterialCase cases[] = {
        {"bounce above one", 1.5f, {0, 0, 0}, 1.0f, false, {0, 0, 0}},
        {"negative bounce", -0.2f, {0, 0, 0}, 0.0f, false, {0, 0, 0}},
        {"NaN bounce", nan, {0, 0, 0}, 0.0f, false, {0, 0, 0}},
        {"short direction", 0.5f, {0, 0.05f, 0}, 0.5f, false, {0, 0, 0}},
        {"long direction", 0.5f, {0, 2, 0}, 0.5f, true, {0, 1, 0}},
        {"just long enough", 0.5f, {0.1f, 0, 0}, 0.5f, true, {1, 0, 0}},
        {"NaN direction", 0.5f, {nan, 1, 0}, 0.5f, false, {0, 0, 0}},
    };
    for (const MaterialCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        PhysicMaterialValues values;
        values.bounciness = c.bounciness;
        values.frictionDirection2 = c.direction;
        values.dynamicFriction = 0.3f;
        values.staticFriction = 0.7f;
        values.dynamicFriction2 = 0.1f;
        values.staticFriction2 = 0.2f;
        values.frictionCombine = 1;
        values.bounceCombine = 3;
        const PhysicsKit::MaterialDesc desc = MakeKitMaterialDesc(values);
        EXPECT_EQ(desc.restitution, c.expectedRestitution);
        EXPECT_EQ((desc.flags & PhysicsKit::kMaterialAnisotropic) != 0, c.anisotropic);
        EXPECT_NEAR(desc.dirOfAnisotropy.x, c.expectedDirection.x, 1e-6f);
        EXPECT_NEAR(desc.dirOfAnisotropy.y, c.expectedDirection.y, 1e-6f);
        EXPECT_NEAR(desc.dirOfAnisotropy.z, c.expectedDirection.z, 1e-6f);
        // Friction values and combine modes pass through unchanged in all cases. The second pair
        // goes to the V fields even when the material is not anisotropic.
        EXPECT_EQ(desc.dynamicFriction, 0.3f);
        EXPECT_EQ(desc.staticFriction, 0.7f);
        EXPECT_EQ(desc.dynamicFrictionV, 0.1f);
        EXPECT_EQ(desc.staticFrictionV, 0.2f);
        EXPECT_EQ(desc.frictionCombine, 1);
        EXPECT_EQ(desc.restitutionCombine, 3);
    }
}
