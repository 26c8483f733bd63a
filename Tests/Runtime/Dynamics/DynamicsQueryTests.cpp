// Ray casts and batched segment casts through the manager and the engine's
// ray cast interface, against hits worked out by hand.
#include <algorithm>
#include <cmath>
#include <functional>

#include "Runtime/Dynamics/PhysicsRaycast.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"
#include "Tests/Runtime/Dynamics/DynamicsComponentFixture.h"

namespace
{
// The direction is normalized before it enters the ray, so callers may pass any non-zero length
// and still compare m_Distance in world units.
Ray RayAlong(const Vector3f& origin, const Vector3f& direction) { return Ray(origin, Normalize(direction)); }
}  // namespace

TEST_F(DynamicsComponentTest, RayHitsEachShapeKindAtTheHandComputedPoint)
{
    BoxCollider& box = MakeBox("Box", Vector3f(5, 0, 0), Vector3f(2, 2, 2));  // x from 4 to 6
    SphereCollider& sphere = MakeSphere("Sphere", Vector3f(0, 0, 10), 1.5f);   // z from 8.5
    Vexel::GameObject& upright = MakeNode("Upright", Vector3f(0, 5, 0));
    CapsuleCollider& capsuleY = Add<CapsuleCollider>(upright);
    // The height counts the round caps: half of 3 on each side of the centre at y = 5 gives 3.5
    // and 6.5, so a ray going up from the origin travels 3.5.
    capsuleY.SetHeight(3.0f);  // caps' ends at y 3.5 and 6.5
    Vexel::GameObject& lying = MakeNode("Lying", Vector3f(0, 0, -10));
    CapsuleCollider& capsuleX = Add<CapsuleCollider>(lying);
    // Direction 0 lays the capsule along x. ReCreate comes after both setters, so the shape that
    // the rays meet has the new direction as well as the new height.
    capsuleX.SetDirectionForLoad(0);
    capsuleX.SetHeight(4.0f);  // along x from -2 to 2
    capsuleX.ReCreate();

    struct Case
    {
        Vector3f origin, direction;
        Collider* expected;
        Vector3f point, normal;
        float distance;
    };
    // All the shapes stand in the world for each case, so the rays are laid out to meet only the
    // expected one. Each normal points back against its ray. In the last row the ray starts at y =
    // 3 and meets the lying capsule's side at its radius, y = 0.5, which makes the distance 2.5.
    const Case cases[] = {
        {{0, 0, 0}, {1, 0, 0}, &box, {4, 0, 0}, {-1, 0, 0}, 4.0f},
        {{5, 5, 0}, {0, -1, 0}, &box, {5, 1, 0}, {0, 1, 0}, 4.0f},
        {{0, 0, 0}, {0, 0, 1}, &sphere, {0, 0, 8.5f}, {0, 0, -1}, 8.5f},
        {{0, 0, 0}, {0, 1, 0}, &capsuleY, {0, 3.5f, 0}, {0, -1, 0}, 3.5f},
        {{-10, 0, -10}, {1, 0, 0}, &capsuleX, {-2, 0, -10}, {-1, 0, 0}, 8.0f},
        {{0, 3, -10}, {0, -1, 0}, &capsuleX, {0, 0.5f, -10}, {0, 1, 0}, 2.5f},
    };
    for (const Case& c : cases)
    {
        RaycastHit hit;
        // An assertion rather than an expectation: after a miss the fields compared below would
        // hold no hit.
        ASSERT_TRUE(manager->Raycast(RayAlong(c.origin, c.direction), 100.0f, hit, -1)) << c.expected->GetClassName();
        EXPECT_EQ(hit.m_Collider, c.expected);
        EXPECT_NEAR(hit.m_Point.x, c.point.x, 1e-3f);
        EXPECT_NEAR(hit.m_Point.y, c.point.y, 1e-3f);
        EXPECT_NEAR(hit.m_Point.z, c.point.z, 1e-3f);
        EXPECT_NEAR(hit.m_Normal.x, c.normal.x, 1e-3f);
        EXPECT_NEAR(hit.m_Normal.y, c.normal.y, 1e-3f);
        EXPECT_NEAR(hit.m_Normal.z, c.normal.z, 1e-3f);
        EXPECT_NEAR(hit.m_Distance, c.distance, 1e-3f);
    }
}

TEST_F(DynamicsComponentTest, LayerMasksSelectShapesByTheirGameObjectsLayer)
{
    // Both boxes lie on the ray, Near from x = 2.5 and Far from x = 8.5. Far can therefore be the
    // answer only when the mask leaves Near out.
    BoxCollider& near = MakeBox("Near", Vector3f(3, 0, 0), Vector3f(1, 1, 1), 8);
    BoxCollider& far = MakeBox("Far", Vector3f(9, 0, 0), Vector3f(1, 1, 1), 31);
    const Ray ray = RayAlong(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    struct Case
    {
        // One bit for each layer: -1 selects all 32, 1 << 31 is the sign bit and must still select
        // layer 31, and 1 selects layer 0, where this test has no shape.
        int mask;
        Collider* expected;
    } const cases[] = {{-1, &near}, {1 << 8, &near}, {1 << 31, &far}, {~(1 << 8), &far}, {0, nullptr}, {1, nullptr}};
    for (const Case& c : cases)
    {
        // A fresh hit for each case, because the null collider expected on a miss would otherwise
        // be hidden by the collider of the case before.
        RaycastHit hit;
        EXPECT_EQ(manager->Raycast(ray, 100.0f, hit, c.mask), c.expected != nullptr) << c.mask;
        EXPECT_EQ(hit.m_Collider, c.expected) << c.mask;
    }

    // A layer change reaches the live shape.
    near.GetGameObject().SetLayer(4);
    RaycastHit hit;
    // The length of 5 ends before Far at 8.5, so the old layer's bit must now find nothing and the
    // new bit can only find Near.
    EXPECT_FALSE(manager->Raycast(ray, 5.0f, hit, 1 << 8));
    EXPECT_TRUE(manager->Raycast(ray, 5.0f, hit, 1 << 4));
    EXPECT_EQ(hit.m_Collider, &near);
}

TEST_F(DynamicsComponentTest, DistancesZeroInfiniteAndUnusableRays)
{
    MakeBox("Box", Vector3f(5, 0, 0), Vector3f(2, 2, 2));
    const Ray ray = RayAlong(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    RaycastHit hit;
    // A ray of no length is a miss, not an error. The next one stops at 3.9, just short of the
    // face at x = 4.
    EXPECT_FALSE(manager->Raycast(ray, 0.0f, hit, -1));
    EXPECT_FALSE(manager->Raycast(ray, 3.9f, hit, -1));
    // Infinity is accepted as "no limit", and the distance reported is still the finite one to the
    // face.
    EXPECT_TRUE(manager->Raycast(ray, INFINITY, hit, -1));
    EXPECT_NEAR(hit.m_Distance, 4.0f, 1e-3f);
    // A NaN or negative length gives false, although the same ray hits the box when its length is
    // usable.
    EXPECT_FALSE(manager->Raycast(ray, NAN, hit, -1));
    EXPECT_FALSE(manager->Raycast(ray, -1.0f, hit, -1));
    // The direction is already a unit vector, so the non-finite origin alone makes this ray
    // unusable. RaycastAll answers the same kind of ray with an empty list.
    EXPECT_FALSE(manager->Raycast(Ray(Vector3f(NAN, 0, 0), Vector3f(1, 0, 0)), 10.0f, hit, -1));
    EXPECT_TRUE(manager->RaycastAll(Ray(Vector3f(0, INFINITY, 0), Vector3f(1, 0, 0)), 10.0f, -1).empty());
}

TEST_F(DynamicsComponentTest, RaycastAllReportsEveryBoxInARow)
{
    // The faces towards the origin are at x = 1.5, 3.5 and 5.5, half a unit before each centre.
    BoxCollider* boxes[3] = {&MakeBox("A", Vector3f(2, 0, 0), Vector3f(1, 1, 1)),
                             &MakeBox("B", Vector3f(4, 0, 0), Vector3f(1, 1, 1)),
                             &MakeBox("C", Vector3f(6, 0, 0), Vector3f(1, 1, 1))};
    const std::vector<RaycastHit>& hits = manager->RaycastAll(RayAlong(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 100.0f, -1);
    ASSERT_EQ(hits.size(), 3u);
    // The kit's order, not by distance: match by collider.
    for (BoxCollider* box : boxes)
    {
        int found = 0;
        for (const RaycastHit& hit : hits)
            if (hit.m_Collider == box)
            {
                ++found;
                EXPECT_NEAR(hit.m_Distance, TransformOf(*box).GetPosition().x - 0.5f, 1e-3f);
            }
        // Exactly one hit for each box: together with the size of 3 this rules out duplicates as
        // well as gaps.
        EXPECT_EQ(found, 1);
    }
    // A length of 4 passes the faces at 1.5 and 3.5 and ends before 5.5, so the third box drops
    // out.
    EXPECT_EQ(manager->RaycastAll(RayAlong(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 4.0f, -1).size(), 2u);
}

TEST_F(DynamicsComponentTest, TriggersAreHitOnlyWhenTheManagerSaidSoAtTheirCreation)
{
    BoxCollider& trigger = MakeBox("Trigger", Vector3f(3, 0, 0), Vector3f(1, 1, 1));
    trigger.SetIsTrigger(true);
    const Ray ray = RayAlong(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
    RaycastHit hit;
    // No setting has been touched yet, so this shows the default: triggers are hit.
    EXPECT_TRUE(manager->Raycast(ray, 10.0f, hit, -1));

    // The setting does not reach shapes that already exist. It is taken up when the trigger flag
    // is next set on a collider.
    manager->SetRaycastsHitTriggers(false);
    EXPECT_TRUE(manager->Raycast(ray, 10.0f, hit, -1)) << "an existing shape keeps its flags";
    // The value does not change here, but the call still has to go through to the shape: it is
    // what applies the manager's new setting.
    trigger.SetIsTrigger(true);
    EXPECT_FALSE(manager->Raycast(ray, 10.0f, hit, -1));
    trigger.SetIsTrigger(false);
    EXPECT_TRUE(manager->Raycast(ray, 10.0f, hit, -1)) << "a solid collider is always hit";
}

TEST_F(DynamicsComponentTest, ScaledTransformsScaleTheShapes)
{
    // Radius 0.5 on scale (1, 3, -2): the largest absolute scale, 3.
    SphereCollider& sphere = MakeSphere("Sphere", Vector3f(10, 0, 0), 0.5f);
    // The sign of a scale does not matter and the axes are not mixed: 0.5 times the 3 of y gives
    // 1.5. The surface then lies at 10 - 1.5 = 8.5 on the ray.
    TransformOf(sphere).SetLocalScale(Vector3f(1, 3, -2));
    EXPECT_FLOAT_EQ(sphere.GetScaledRadius(), 1.5f);
    RaycastHit hit;
    ASSERT_TRUE(manager->Raycast(RayAlong(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 100.0f, hit, -1));
    EXPECT_NEAR(hit.m_Distance, 8.5f, 1e-3f);

    // A box with size (0, 1, 1) is flat on x, and is still found from above.
    BoxCollider& flat = MakeBox("Flat", Vector3f(0, 0, 20), Vector3f(0, 1, 1));
    // No thickness on x is kept as zero, and the shape must still be created and be hit on a face
    // that has an area only through the kit's handling of it.
    EXPECT_EQ(flat.GetGlobalExtents().x, 0.0f);
    ASSERT_TRUE(manager->Raycast(RayAlong(Vector3f(0, 5, 20), Vector3f(0, -1, 0)), 100.0f, hit, -1));
    EXPECT_EQ(hit.m_Collider, &flat);

    // The capsule: height takes y, radius the larger of x and z.
    Vexel::GameObject& go = MakeNode("Capsule", Vector3f(0, 0, -30));
    CapsuleCollider& capsule = Add<CapsuleCollider>(go);
    EXPECT_FLOAT_EQ(capsule.GetGlobalExtents().x, 0.5f);
    // The extent is a tiny positive length where one might expect zero. It stays at this value
    // below too, when the scale makes the radius larger.
    EXPECT_FLOAT_EQ(capsule.GetGlobalExtents().y, 0.00001f);
    capsule.SetDirectionForLoad(0);
    // Although the capsule now lies along x, the x scale of 2 still goes to the radius, 0.5 to
    // 1.0, and not to the height. The roles of the scale's axes do not follow the direction.
    TransformOf(capsule).SetLocalScale(Vector3f(2, 1, 1));
    EXPECT_FLOAT_EQ(capsule.GetGlobalExtents().x, 1.0f);
    EXPECT_FLOAT_EQ(capsule.GetGlobalExtents().y, 0.00001f);
}

TEST_F(DynamicsComponentTest, MovingAStaticColliderMovesItsShape)
{
    BoxCollider& box = MakeBox("Box", Vector3f(5, 0, 0), Vector3f(1, 1, 1));
    // No step runs between the move and the queries, so the shape must follow its transform at
    // once: the old line at y = 0 is empty and the new one is hit at 5 - 0.5 = 4.5.
    TransformOf(box).SetPosition(Vector3f(5, 10, 0));
    RaycastHit hit;
    EXPECT_FALSE(manager->Raycast(RayAlong(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 100.0f, hit, -1));
    ASSERT_TRUE(manager->Raycast(RayAlong(Vector3f(0, 10, 0), Vector3f(1, 0, 0)), 100.0f, hit, -1));
    EXPECT_NEAR(hit.m_Point.x, 4.5f, 1e-3f);

    // Disabled: no shape; enabled again: a new one.
    box.SetEnabled(false);
    // GetShape returns null while the collider is disabled, so callers must be ready for that.
    EXPECT_EQ(box.GetShape(), nullptr);
    EXPECT_FALSE(manager->Raycast(RayAlong(Vector3f(0, 10, 0), Vector3f(1, 0, 0)), 100.0f, hit, -1));
    box.SetEnabled(true);
    EXPECT_NE(box.GetShape(), nullptr);
    // The new shape must stand where the transform is now, at y = 10, and not where the box was
    // first made.
    EXPECT_TRUE(manager->Raycast(RayAlong(Vector3f(0, 10, 0), Vector3f(1, 0, 0)), 100.0f, hit, -1));
}

TEST_F(DynamicsComponentTest, RaycastInterfaceAndBatchesGoThroughTheManager)
{
    ASSERT_NE(GetRaycastInterface(), nullptr);
    BoxCollider& solid = MakeBox("Solid", Vector3f(5, 0, 0), Vector3f(2, 2, 2));
    BoxCollider& trigger = MakeBox("Trigger", Vector3f(2, 0, 0), Vector3f(1, 1, 1));
    trigger.SetIsTrigger(true);

    RaycastHit hit;
    // The interface takes the mask before the hit, while the manager's Raycast takes it last. The
    // trigger's face at x = 1.5 comes before the solid box's at x = 4.
    ASSERT_TRUE(GetRaycastInterface()->Raycast(RayAlong(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), 100.0f, -1, hit));
    EXPECT_EQ(hit.m_Collider, &trigger) << "single ray casts hit triggers";

    // The first number of each entry is the caller's own. The values 7 to 10 differ from the
    // positions 0 to 3 so that the checks below can tell which of the two a result reports.
    const BatchedRaycast batch[] = {
        {7, Vector3f(0, 0, 0), Vector3f(10, 0, 0)},   // through the trigger into the solid box
        {8, Vector3f(0, 5, 0), Vector3f(10, 5, 0)},   // above both
        {9, Vector3f(5, 5, 0), Vector3f(5, 5, 0)},    // no length
        {10, Vector3f(5, 5, 0), Vector3f(5, -5, 0)},  // down through the solid box
    };
    BatchedRaycastResult results[4];
    // The return value counts the hits, and the results are packed at the front: entries 1 and 2
    // miss, so entry 3 lands in results[1]. Its index names the position in the batch, 3, not the
    // caller's 10.
    ASSERT_EQ(GetRaycastInterface()->BatchIntersect(batch, results, 4, 0xFFFFFFFFu, false), 2);
    EXPECT_EQ(results[0].index, 0u);
    EXPECT_EQ(results[0].hit.m_Collider, &solid) << "batches never hit triggers";
    EXPECT_NEAR(results[0].hit.m_Point.x, 4.0f, 1e-3f);
    EXPECT_EQ(results[1].index, 3u);
    EXPECT_NEAR(results[1].hit.m_Point.y, 1.0f, 1e-3f);
    // Without a rigid body the collider stands for itself.
    EXPECT_EQ(results[0].colliderInstanceID, solid.GetInstanceID());
    EXPECT_EQ(results[0].otherInstanceID, solid.GetInstanceID());
}

TEST_F(DynamicsComponentTest, BatchesKeepToTheLayerMaskAndNameTheRigidBody)
{
    BoxCollider& wall = MakeBox("Wall", Vector3f(5, 0, 0), Vector3f(2, 2, 2), 3);
    Rigidbody& ball = MakeBall("Ball", Vector3f(0, -5, 0), 1.0f);
    // A kinematic body still counts as a body, as the static-only batch at the end shows.
    ball.SetIsKinematic(true);
    const BatchedRaycast batch[] = {
        {0, Vector3f(0, 0, 0), Vector3f(10, 0, 0)},    // into the wall on layer 3
        {1, Vector3f(0, 0, 0), Vector3f(0, -10, 0)},  // into the ball on layer 0
    };
    BatchedRaycastResult results[2];
    // The mask leaves out the ball on layer 0, so only the first segment gives a result.
    ASSERT_EQ(GetRaycastInterface()->BatchIntersect(batch, results, 2, 1u << 3, false), 1);
    EXPECT_EQ(results[0].index, 0u);
    EXPECT_EQ(results[0].colliderInstanceID, wall.GetInstanceID());

    // The same buffer is filled again from its start: the only hit is entry 1, and it is found in
    // slot 0.
    ASSERT_EQ(GetRaycastInterface()->BatchIntersect(batch, results, 2, 1u << 0, false), 1);
    EXPECT_EQ(results[0].index, 1u);
    const Collider* sphere = ball.GetGameObject().QueryComponent<Collider>();
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(results[0].colliderInstanceID, sphere->GetInstanceID());
    EXPECT_EQ(results[0].otherInstanceID, ball.GetInstanceID()) << "the body stands for its colliders";

    // Both entries fail for different reasons: the wall is static but not on layer 0, and the ball
    // is on layer 0 but has a body.
    EXPECT_EQ(GetRaycastInterface()->BatchIntersect(batch, results, 2, 1u << 0, true), 0)
        << "a static-only batch skips bodies";
}

// A static trigger through a floating ball takes new sizes, centres and
// scales in place: the same actor, the new bounds, and no second enter (a
// remade shape would meet the ball anew).
TEST_F(DynamicsComponentTest, StaticPrimitiveCollidersAreResizedInPlace)
{
    struct Case
    {
        const char* what;
        // Making and changing are kept apart so that the ball can enter the trigger between them.
        // The change then acts on a live shape with an overlap.
        std::function<Collider&(Vexel::GameObject&)> make;
        std::function<void(Collider&)> change;
        float top;  // the world bounds' top after the change
    };
    // The tops are half heights about the origin. A box of height 3 gives 1.5, a centre raised by
    // 0.25 gives 0.25 + 0.5 = 0.75, a capsule of height 4 gives 2, and a y scale of 4 on a unit
    // box gives 2. After each change the ball of radius 0.2 at the origin still overlaps the zone,
    // so no exit is due.
    const Case cases[] = {
        {"box size", [&](Vexel::GameObject& go) -> Collider& { return Add<BoxCollider>(go); },
         [](Collider& c) { static_cast<BoxCollider&>(c).SetSize(Vector3f(1, 3, 1)); }, 1.5f},
        {"box centre", [&](Vexel::GameObject& go) -> Collider& { return Add<BoxCollider>(go); },
         [](Collider& c) { static_cast<BoxCollider&>(c).SetCenter(Vector3f(0, 0.25f, 0)); }, 0.75f},
        {"sphere radius", [&](Vexel::GameObject& go) -> Collider& { return Add<SphereCollider>(go); },
         [](Collider& c) { static_cast<SphereCollider&>(c).SetRadius(2.0f); }, 2.0f},
        {"capsule height", [&](Vexel::GameObject& go) -> Collider& { return Add<CapsuleCollider>(go); },
         [](Collider& c) { static_cast<CapsuleCollider&>(c).SetHeight(4.0f); }, 2.0f},
        {"capsule radius", [&](Vexel::GameObject& go) -> Collider& { return Add<CapsuleCollider>(go); },
         [](Collider& c) { static_cast<CapsuleCollider&>(c).SetRadius(0.8f); }, 0.8f},
        {"scale", [&](Vexel::GameObject& go) -> Collider& { return Add<BoxCollider>(go); },
         [this](Collider& c) { TransformOf(c).SetLocalScale(Vector3f(1, 4, 1)); }, 2.0f},
    };
    for (const Case& c : cases)
    {
        // Each case starts in a new world with an empty log, since the counts below are totals.
        // References from the previous pass must not be used after this.
        TearDown();
        SetUp();
        Vexel::GameObject& go = MakeNode("Zone", Vector3f(0, 0, 0));
        Collider& collider = c.make(go);
        collider.SetIsTrigger(true);
        // Recording starts before the first step, or the enter message would be missed.
        Record(go);
        Rigidbody& ball = MakeBall("Ball", Vector3f(0, 0, 0), 0.2f);
        // Without gravity the ball stays inside the zone, so any exit or second enter could only
        // come from the change.
        ball.SetUseGravity(false);
        Step(2);
        ASSERT_EQ(LogOf("Zone:OnTriggerEnter").size(), 1u) << c.what;
        ASSERT_NE(collider.GetShape(), nullptr) << c.what;
        // Only the address is kept, to compare it after the change.
        const PhysicsKit::Actor* actor = &collider.GetShape()->getActor();
        c.change(collider);
        ASSERT_NE(collider.GetShape(), nullptr) << c.what;
        EXPECT_EQ(&collider.GetShape()->getActor(), actor) << c.what;
        PhysicsKit::Vec3 min, max;
        // The bounds are read before the next step, so the change must have reached the shape
        // directly.
        collider.GetShape()->getWorldBounds(min, max);
        EXPECT_NEAR(max.y, c.top, 0.01f) << c.what;
        Step(2);
        // The log has not been cleared since the first steps, so 1 means that no enter was added.
        EXPECT_EQ(LogOf("Zone:OnTriggerEnter").size(), 1u) << c.what;
        EXPECT_EQ(LogOf("Zone:OnTriggerExit").size(), 0u) << c.what;
    }
}

// The stored type trees mark sizes (2048) and vector nodes (0x200000).
TEST_F(DynamicsComponentTest, PrimitiveColliderTypeTreesCarryTheirFieldFlags)
{
    struct Case
    {
        Object* collider;
        const char* field;
        uint32_t flags;
    };
    // One object of each kind serves all its cases. They have no game object, as only their
    // serialized fields are looked at.
    Object* box = NewObject<BoxCollider>();
    Object* sphere = NewObject<SphereCollider>();
    Object* capsule = NewObject<CapsuleCollider>();
    // A vector that is also a size carries both marks, a scalar size only 2048, and a centre only
    // the vector mark. The direction is neither and must carry none.
    const Case cases[] = {
        {box, "m_Size", 2048 | 0x200000}, {box, "m_Center", 0x200000}, {sphere, "m_Radius", 2048},
        {sphere, "m_Center", 0x200000},   {capsule, "m_Radius", 2048}, {capsule, "m_Height", 2048},
        {capsule, "m_Center", 0x200000},  {capsule, "m_Direction", 0},
    };
    for (const Case& c : cases)
    {
        TypeTree tree;
        GenerateTypeTree(*c.collider, &tree);
        // Only direct children of the root are searched, so each field must sit at the top level
        // of its tree.
        const auto node = std::find_if(tree.m_Children.begin(), tree.m_Children.end(),
                                       [&](const TypeTree& child) { return child.m_Name == c.field; });
        ASSERT_NE(node, tree.m_Children.end()) << c.field;
        // Other bits are masked out first, so the check does not depend on flags outside these
        // two.
        EXPECT_EQ(node->m_MetaFlag & (2048u | 0x200000u), c.flags) << c.collider->GetClassName() << " " << c.field;
    }
}

// A static collider turned into a trigger keeps its actor and stops holding
// a body up at once; the ray-cast exclusion follows the manager's setting
// when the trigger flag is set again.
TEST_F(DynamicsComponentTest, AStaticColliderBecomesATriggerInPlace)
{
    // The floor's top is at -0.5 + 0.5 = 0, so a ball resting on it has its centre at 0.5.
    BoxCollider& floor = MakeBox("Floor", Vector3f(0, -0.5f, 0), Vector3f(10, 1, 10));
    Rigidbody& ball = MakeBall("Ball", Vector3f(0, 0.5f, 0));
    Step(20);
    ASSERT_NEAR(TransformOf(ball).GetPosition().y, 0.5f, 0.05f) << "resting on the floor";
    const PhysicsKit::Actor* actor = &floor.GetShape()->getActor();
    floor.SetIsTrigger(true);
    ASSERT_NE(floor.GetShape(), nullptr);
    EXPECT_EQ(&floor.GetShape()->getActor(), actor);
    EXPECT_NE(floor.GetShape()->getFlags() & PhysicsKit::kTriggerEnable, 0u);
    // No force is added: gravity alone must pull the ball below the old surface, which needs a
    // body at rest to take notice of the lost support.
    Step(30);
    EXPECT_LT(TransformOf(ball).GetPosition().y, 0.0f) << "fell through the trigger";

    RaycastHit hit;
    // The ray goes down at x = z = 3, inside the floor's half width of 5 and away from the ball's
    // column at the origin, so only the floor can answer.
    const Ray down(Vector3f(3, 10, 3), Vector3f(0, -1, 0));
    EXPECT_TRUE(manager->Raycast(down, 100.0f, hit, -1)) << "triggers are hit by default";
    manager->SetRaycastsHitTriggers(false);
    EXPECT_TRUE(manager->Raycast(down, 100.0f, hit, -1)) << "an existing shape keeps its flags";
    floor.SetIsTrigger(true);
    EXPECT_FALSE(manager->Raycast(down, 100.0f, hit, -1));
    // Back to solid in place: the actor is still the first one, and the exclusion from ray casts
    // is lifted although the manager's setting stays false.
    floor.SetIsTrigger(false);
    EXPECT_EQ(&floor.GetShape()->getActor(), actor);
    EXPECT_TRUE(manager->Raycast(down, 100.0f, hit, -1));
}

// Setting the trigger flag again on a static trigger (to take up the
// manager's ray-cast setting) keeps its overlaps: no exit and no second
// enter, as a remade shape would give.
TEST_F(DynamicsComponentTest, SettingTheTriggerFlagAgainKeepsTheOverlaps)
{
    BoxCollider& zone = MakeBox("Zone", Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    zone.SetIsTrigger(true);
    Record(zone.GetGameObject());
    Rigidbody& ball = MakeBall("Ball", Vector3f(0, 0, 0), 0.2f);
    ball.SetUseGravity(false);
    Step(2);
    ASSERT_EQ(LogOf("Zone:OnTriggerEnter").size(), 1u);
    manager->SetRaycastsHitTriggers(false);
    zone.SetIsTrigger(true);
    // The flag is read from the shape itself, which proves that the second call was not skipped
    // for having the same value.
    EXPECT_NE(zone.GetShape()->getFlags() & PhysicsKit::kDisableRaycasting, 0u);
    Step(2);
    EXPECT_EQ(LogOf("Zone:OnTriggerEnter").size(), 1u);
    EXPECT_EQ(LogOf("Zone:OnTriggerExit").size(), 0u);
    // Stay messages show that the overlap is still being reported, so the missing exit is not just
    // silence.
    EXPECT_FALSE(LogOf("Zone:OnTriggerStay").empty());
}
