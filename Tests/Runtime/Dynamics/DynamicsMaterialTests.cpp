// Physic materials: their values in the kit, the default material, the
// combine modes two touching materials give, the manager's settings, and
// a box whose material grips across its friction direction and slides
// along it.
#include <cmath>
#include <cstdint>
#include <vector>

#include "Tests/Runtime/Dynamics/DynamicsComponentFixture.h"
#include "Tests/Support/StoredObjectStreams.h"

// One material object goes through all the rows, so a row has to undo what the previous one set:
// the third must clear the anisotropic flag that the second switched on. AwakeFromLoad is the step
// that carries the edited values to the kit, and saveToDesc reads back what arrived there.
TEST_F(DynamicsComponentTest, MaterialValuesReachTheKitClampedAndAnisotropyFollowsTheDirection)
{
    PhysicMaterial& material = *NewObject<PhysicMaterial>();
    material.Reset();
    struct Case
    {
        float bounciness;
        Vector3f direction;
        float restitution;
        bool anisotropic;
        // The direction is expected at unit length, or as zero when the material is isotropic. (3,
        // 0, 4) has length 5 and becomes (0.6, 0, 0.8), while (0, 0.05, 0) is too short to count
        // as a direction and leaves the flag off.
        PhysicsKit::Vec3 kitDirection;
    } const cases[] = {
        {1.5f, Vector3f(0, 0.05f, 0), 1.0f, false, {0, 0, 0}},
        {-0.2f, Vector3f(0, 2, 0), 0.0f, true, {0, 1, 0}},
        {NAN, Vector3f(NAN, 0, 0), 0.0f, false, {0, 0, 0}},
        {0.25f, Vector3f(3, 0, 4), 0.25f, true, {0.6f, 0, 0.8f}},
    };
    for (const Case& c : cases)
    {
        material.GetValues().bounciness = c.bounciness;
        material.SetFrictionDirection2(c.direction);
        material.AwakeFromLoad(kDefaultAwakeFromLoad);
        ASSERT_GT(material.GetMaterialIndex(), 2) << "indices 0 to 2 are the scene's own";
        PhysicsKit::MaterialDesc desc;
        // The assertion stops the test when the index is unknown to the scene, since desc would
        // then hold nothing worth comparing.
        ASSERT_TRUE(GetDynamicsScene()->saveToDesc(material.GetMaterialIndex(), desc));
        EXPECT_FLOAT_EQ(desc.restitution, c.restitution);
        EXPECT_EQ((desc.flags & PhysicsKit::kMaterialAnisotropic) != 0, c.anisotropic);
        EXPECT_NEAR(desc.dirOfAnisotropy.x, c.kitDirection.x, 1e-6f);
        EXPECT_NEAR(desc.dirOfAnisotropy.y, c.kitDirection.y, 1e-6f);
        EXPECT_NEAR(desc.dirOfAnisotropy.z, c.kitDirection.z, 1e-6f);
        // Clamping applies to the kit's copy alone, so 1.5 stays 1.5 in the material although the
        // kit gets 1. NaN is let through because it does not compare equal even to itself.
        EXPECT_TRUE(std::isnan(c.bounciness) || material.GetValues().bounciness == c.bounciness)
            << "the stored value is kept";
    }
    // Reloading keeps the index: one kit material per material.
    const int index = material.GetMaterialIndex();
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(material.GetMaterialIndex(), index);
}

TEST_F(DynamicsComponentTest, CollidersUseTheirMaterialsIndexAndTheDefaultMaterialFillsIndexZero)
{
    PhysicMaterial& ice = *NewObject<PhysicMaterial>();
    ice.Reset();
    ice.GetValues().dynamicFriction = 0.05f;
    ice.GetValues().staticFriction = 0.07f;
    ice.AwakeFromLoad(kDefaultAwakeFromLoad);
    BoxCollider& box = MakeBox("Box", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    // A collider with no material of its own points at index 0, and setting nullptr further down
    // must bring it back there.
    EXPECT_EQ(box.GetShape()->getMaterial(), 0);
    box.SetMaterial(&ice);
    EXPECT_EQ(box.GetShape()->getMaterial(), ice.GetMaterialIndex());
    box.SetMaterial(nullptr);
    EXPECT_EQ(box.GetShape()->getMaterial(), 0);

    PhysicsKit::MaterialDesc desc;
    // The built-in friction has to be read before ice becomes the default, because index 0 is
    // overwritten in place.
    ASSERT_TRUE(GetDynamicsScene()->saveToDesc(0, desc));
    EXPECT_FLOAT_EQ(desc.dynamicFriction, 0.6f) << "the built-in default";
    manager->SetDefaultMaterial(&ice);
    // SetDefaultMaterial names the material and this call follows it before index 0 is read again.
    // The friction there then changes from 0.6 to 0.05.
    manager->SetupDefaultMaterial();
    ASSERT_TRUE(GetDynamicsScene()->saveToDesc(0, desc));
    EXPECT_FLOAT_EQ(desc.dynamicFriction, 0.05f);
    // Changing the default material's values updates index 0 at once.
    ice.GetValues().dynamicFriction = 0.01f;
    // SetupDefaultMaterial is not repeated here, so waking the material must itself refresh index
    // 0 besides the material's own index.
    ice.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_TRUE(GetDynamicsScene()->saveToDesc(0, desc));
    EXPECT_FLOAT_EQ(desc.dynamicFriction, 0.01f);
}

// With frictions 0.2 and 0.8 the four modes give different results: average 0.5, minimum 0.2,
// product 0.16 and maximum 0.8. A wrongly chosen mode therefore shows in the number. The last row
// puts the larger mode first, so the choice cannot depend on the order of the two materials.
TEST_F(DynamicsComponentTest, CombineModesOfTwoMaterialsAsATable)
{
    // The larger mode of the two decides.
    struct Case
    {
        int modeA, modeB;
        float expected;
    } const cases[] = {
        {PhysicsKit::kCombineAverage, PhysicsKit::kCombineAverage, 0.5f},
        {PhysicsKit::kCombineAverage, PhysicsKit::kCombineMin, 0.2f},
        {PhysicsKit::kCombineMin, PhysicsKit::kCombineMultiply, 0.16f},
        {PhysicsKit::kCombineMultiply, PhysicsKit::kCombineMax, 0.8f},
        {PhysicsKit::kCombineMax, PhysicsKit::kCombineAverage, 0.8f},
    };
    for (const Case& c : cases)
    {
        PhysicMaterial& a = *NewObject<PhysicMaterial>();
        PhysicMaterial& b = *NewObject<PhysicMaterial>();
        a.Reset();
        b.Reset();
        a.GetValues().frictionCombine = c.modeA;
        b.GetValues().frictionCombine = c.modeB;
        a.GetValues().dynamicFriction = 0.2f;
        b.GetValues().dynamicFriction = 0.8f;
        a.AwakeFromLoad(kDefaultAwakeFromLoad);
        b.AwakeFromLoad(kDefaultAwakeFromLoad);
        PhysicsKit::MaterialDesc da, db;
        // Frictions and modes are taken from the scene's copy and not from the materials, so the
        // table also covers how the combine mode is handed to the kit.
        ASSERT_TRUE(GetDynamicsScene()->saveToDesc(a.GetMaterialIndex(), da));
        ASSERT_TRUE(GetDynamicsScene()->saveToDesc(b.GetMaterialIndex(), db));
        EXPECT_NEAR(PhysicsKit::CombineMaterialValues(da.dynamicFriction, da.frictionCombine, db.dynamicFriction,
                                                      db.frictionCombine),
                    c.expected, 1e-6f)
            << c.modeA << " " << c.modeB;
    }
}

TEST_F(DynamicsComponentTest, ManagerSettingsReachTheScene)
{
    // The layer matrix: layers 5 and 6 apart.
    BoxCollider& ground = MakeBox("Ground", Vector3f(0, -0.5f, 0), Vector3f(10, 1, 10), 5);
    Rigidbody& ball = MakeBall("Ball", Vector3f(0, 0.6f, 0));
    ball.GetGameObject().SetLayer(6);
    // The row is a bit mask with one bit per layer. Clearing bit 6 parts layer 5 from layer 6 and
    // leaves its other pairs colliding.
    manager->SetLayerCollisionRow(5, ~(1u << 6));
    EXPECT_FALSE(GetDynamicsScene()->getGroupCollisionFlag(5, 6));
    Step(30);
    // The ground's top is at y = 0, so a ball resting on it would keep its centre above 0. In 30
    // steps of 0.02 s free fall covers about 1.8 m, which takes the ball from 0.6 to about -1.2.
    EXPECT_LT(TransformOf(ball).GetPosition().y, 0.0f) << "fell through the ground";
    (void)ground;

    manager->SetGravity(Vector3f(0, 0, 2));
    EXPECT_FLOAT_EQ(GetDynamicsScene()->getGravity().z, 2.0f);
    // The field is written directly, so the limit of 100 has to be applied by AwakeFromLoad.
    manager->m_SolverIterationCount = 1000;
    manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(manager->GetSolverIterationCount(), 100);
}

TEST_F(DynamicsComponentTest, StoredKitSettingsGoToTheKitAndComeBackFromIt)
{
    // What the manager's construction gives the kit.
    EXPECT_FLOAT_EQ(PhysicsKit::GetParameter(PhysicsKit::kParamSkinWidth), 0.01f);
    EXPECT_EQ(PhysicsKit::GetParameter(PhysicsKit::kParamContinuousCD), 1.0f);
    EXPECT_FLOAT_EQ(PhysicsKit::GetParameter(PhysicsKit::kParamCCDEpsilon), 0.01f);

    // The kit holds some settings in another form: the bounce threshold 2 becomes -2, and the
    // sleep velocities 0.15 and 0.14 are squared to 0.0225 and 0.0196. The last value is the skin
    // width.
    WritePhysicsKitSettings({2.0f, 0.15f, 0.14f, 7.0f, 0.02f});
    auto expectKit = [](const char* when) {
        EXPECT_FLOAT_EQ(PhysicsKit::GetParameter(PhysicsKit::kParamBounceThreshold), -2.0f) << when;
        EXPECT_FLOAT_EQ(PhysicsKit::GetParameter(PhysicsKit::kParamDefaultSleepLinVelSquared), 0.15f * 0.15f) << when;
        EXPECT_FLOAT_EQ(PhysicsKit::GetParameter(PhysicsKit::kParamDefaultSleepAngVelSquared), 0.14f * 0.14f) << when;
        EXPECT_FLOAT_EQ(PhysicsKit::GetParameter(PhysicsKit::kParamMaxAngularVelocity), 7.0f) << when;
        EXPECT_FLOAT_EQ(PhysicsKit::GetParameter(PhysicsKit::kParamSkinWidth), 0.02f) << when;
    };
    expectKit("set");
    const std::vector<uint8_t> stored = WriteStoredObject(*manager);
    // Without this reset the kit would still hold the values set above, and the second check would
    // pass even if reading did nothing.
    PhysicsKit::ResetParameters();
    ReadStoredObject(stored, *manager);
    expectKit("read back");
    // Reading must undo the sign change and the squaring, or each save and load would alter the
    // settings.
    const PhysicsKitSettings read = ReadPhysicsKitSettings();
    EXPECT_FLOAT_EQ(read.bounceThreshold, 2.0f);
    EXPECT_FLOAT_EQ(read.sleepVelocity, 0.15f);
    EXPECT_FLOAT_EQ(read.sleepAngularVelocity, 0.14f);
    EXPECT_FLOAT_EQ(read.maxAngularVelocity, 7.0f);
    EXPECT_FLOAT_EQ(read.minPenetrationForPenalty, 0.02f);

    // A damaged value is refused by the kit, which keeps the one it has.
    WritePhysicsKitSettings({std::nanf(""), 0.15f, 0.14f, 7.0f, 0.02f});
    EXPECT_FLOAT_EQ(PhysicsKit::GetParameter(PhysicsKit::kParamBounceThreshold), -2.0f);

    manager->Reset();
    EXPECT_FLOAT_EQ(PhysicsKit::GetParameter(PhysicsKit::kParamSkinWidth), 0.01f);
}

TEST_F(DynamicsComponentTest, TheStoredSolverIterationCountIsKeptInRangeAndReachesNewBodies)
{
    // Each pair is the stored count and the count expected after loading, which is limited to 1 to
    // 100.
    const int cases[][2] = {{0, 1}, {500, 100}, {-3, 1}, {20, 20}};
    for (const auto& c : cases)
    {
        manager->m_SolverIterationCount = c[0];
        const std::vector<uint8_t> stored = WriteStoredObject(*manager);
        // 6 is none of the expected results, so a load that left the field alone would fail.
        manager->m_SolverIterationCount = 6;
        ReadStoredObject(stored, *manager);
        EXPECT_EQ(manager->GetSolverIterationCount(), c[1]) << c[0];
        Rigidbody& ball = MakeBall("Ball", Vector3f(0, 2.0f * float(c[1]), 0));
        ASSERT_NE(ball.GetActor(), nullptr);
        // The body is made after the load, so its actor must take the limited count and not the
        // stored one.
        EXPECT_EQ(ball.GetActor()->getSolverIterationCount(), c[1]) << c[0];
    }
}

TEST_F(DynamicsComponentTest, AGrainedBoxSlidesDownASlopeOnlyAlongItsMaterialsFrictionDirection)
{
    // A slope of tan 0.4 under the default material (0.6); a 0.5 m box with
    // friction 0.8, and 0.1 along its local x, combined by the smaller:
    // down the slope along its grain it slides at g (sin θ − 0.1 cos θ),
    // a dt² n (n + 1) / 2 in n steps; turned a quarter it holds (0.6 >
    // 0.4).
    const float slope = std::atan(0.4f);
    // The slope gives sin 0.371 and cos 0.928, so the acceleration is about 2.73 m/s². Times 0.02²
    // · 1275 = 0.51 this is a slide of about 1.39 m.
    const float slide = 0.02f * 0.02f * 50.0f * 51.0f / 2.0f * 9.81f * (std::sin(slope) - 0.1f * std::cos(slope));
    // The quaternion takes half the angle. Turning about z lifts the +x side, which makes the
    // slope's own -x the downhill direction used below.
    const Quaternionf tilt(0, 0, std::sin(0.5f * slope), std::cos(0.5f * slope));
    for (const float yaw : {0.0f, 0.5f * 3.14159265f})
    {
        // Each yaw gets a fresh scene, so the first box and ground cannot disturb the second run.
        // The fixture's own SetUp and TearDown calls stay paired.
        TearDown();
        SetUp();
        BoxCollider& ground = MakeBox("Ground", Vector3f(0, 0, 0), Vector3f(10, 1, 10));
        TransformOf(ground).SetRotation(tilt);
        PhysicMaterial& grain = *NewObject<PhysicMaterial>();
        grain.Reset();
        grain.GetValues().dynamicFriction = 0.8f;
        grain.GetValues().dynamicFriction2 = 0.1f;
        grain.GetValues().frictionCombine = PhysicsKit::kCombineMin;
        grain.SetFrictionDirection2(Vector3f(2, 0, 0));
        grain.AwakeFromLoad(kDefaultAwakeFromLoad);
        // The centre lies 0.75 m from the ground's centre along the slope's normal: half the
        // ground's thickness, 0.5, plus half the box, 0.25. The faces just touch at the start.
        BoxCollider& box = MakeBox("Box", RotateVectorByQuat(tilt, Vector3f(0, 0.75f, 0)), Vector3f(0.5f, 0.5f, 0.5f));
        // The yaw stands on the right, so it turns the box about its own up axis before the tilt.
        // A quarter turn points local x across the slope, and downhill motion then meets 0.8
        // instead of 0.1, which the ground's 0.6 limits.
        TransformOf(box).SetRotation(tilt * Quaternionf(0, std::sin(0.5f * yaw), 0, std::cos(0.5f * yaw)));
        box.SetMaterial(&grain);
        Add<Rigidbody>(box.GetGameObject());
        const Vector3f start = TransformOf(box).GetPosition();
        Step(50);
        const float down = Dot(TransformOf(box).GetPosition() - start, RotateVectorByQuat(tilt, Vector3f(-1, 0, 0)));
        if (yaw == 0.0f)
        {
            EXPECT_NEAR(down, slide, 0.01f * slide);
            continue;
        }
        // It first sinks into the contact skin (1 cm), shifting a few
        // millimetres on the way; from then on it holds.
        EXPECT_LT(std::fabs(down), 0.01f);
        const Vector3f settled = TransformOf(box).GetPosition();
        // The second 50 steps are measured from the settled position, so the early shift does not
        // count and the limit can be tightened from 10 mm to 2 mm. A slow creep would show here.
        Step(50);
        EXPECT_LT(
            std::fabs(Dot(TransformOf(box).GetPosition() - settled, RotateVectorByQuat(tilt, Vector3f(-1, 0, 0)))),
            0.002f);
    }
}
