// The recording scene: what it writes for each call, and that the wrapped
// scene still answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/PhysicsKit/RecordingScene.h"

// Drives a recording scene through a list of calls and compares the text lines it keeps with exact
// expected ones, then asks the scene itself whether the calls took effect. The log keeps the order
// of the calls, and CallsOf picks out the lines of one call by name. DescribeShape writes the
// shape part of a createActor line and is also tested alone, because some of its parts appear only
// when a shape has them. A change to the wording or number format of a line breaks these tests.
TEST(RecordingSceneTests, RecordsCallsInOrderWithTheirValues)
{
    PhysicsKit::RecordingScene scene;
    scene.setGroupCollisionFlag(3, 5, false);
    scene.setActorGroupPairFlags(1, 2, 6);
    scene.setGravity({0, -9.81f, 0});
    PhysicsKit::ActorDesc desc;
    desc.globalPose.position = {1, 2, 3};
    desc.group = 1;
    PhysicsKit::ShapeDesc box;
    box.halfExtents = {0.5f, 1, 2};
    box.group = 7;
    // The two flags come out as one hexadecimal mask, 0x47, not as names.
    box.flags = PhysicsKit::kTriggerEnable | PhysicsKit::kDisableRaycasting;
    desc.shapes.push_back(box);
    PhysicsKit::ShapeDesc capsule;
    capsule.type = PhysicsKit::kShapeCapsule;
    capsule.radius = 0.25f;
    // So small a height shows the number format: it must appear as 1e-05, where six fixed decimals
    // would give 0.000010.
    capsule.height = 1e-5f;
    desc.shapes.push_back(capsule);
    PhysicsKit::Actor* actor = scene.createActor(desc);
    ASSERT_NE(actor, nullptr);
    scene.simulate(0.02f);
    scene.fetchResults();
    PhysicsKit::RaycastHit hit;
    scene.raycastClosestShape(PhysicsKit::Ray{{0, 5, 0}, {0, -1, 0}}, PhysicsKit::kAllShapes, hit, 0xFFFFFFFFu, 10);
    scene.releaseActor(*actor);

    // The comparison is exact and comes before the getters below, so it says nothing about whether
    // getters are recorded. The raycast line holds the ray, the shape selection (3), the group
    // mask and the distance, but not the hit structure.
    const std::vector<std::string> expected = {
        "setGroupCollisionFlag 3 5 0",
        "setActorGroupPairFlags 1 2 6",
        "setGravity (0,-9.81,0)",
        "createActor static at (1,2,3) group 1 [box(0.5,1,2) at (0,0,0) group 7 flags 0x47 material 0]"
        " [capsule(0.25,1e-05) at (0,0,0) group 0 flags 0x0 material 0]",
        "simulate 0.02",
        "fetchResults",
        "raycastClosestShape (0,5,0) (0,-1,0) 3 0xFFFFFFFF 10",
        "releaseActor static",
    };
    EXPECT_EQ(scene.calls, expected);
    EXPECT_EQ(scene.CallsOf("simulate"), std::vector<std::string>{"simulate 0.02"});
    // The whole call name must match: a prefix such as "simul" finds nothing although "simulate"
    // was recorded.
    EXPECT_TRUE(scene.CallsOf("simul").empty());
    // The wrapped scene did the work.
    EXPECT_FALSE(scene.getGroupCollisionFlag(5, 3));
    // The flags were set for (1, 2) and are read for (2, 1), so the order of the two groups does
    // not matter. The same holds for the collision flag above.
    EXPECT_EQ(scene.getActorGroupPairFlags(2, 1), 6u);
    EXPECT_EQ(scene.getNbActors(), 0);
}

TEST(RecordingSceneTests, ShapesWriteTheirSkeletonAndMeshFlagsWhenTheyHaveThem)
{
    PhysicsKit::ShapeDesc mesh;
    mesh.type = PhysicsKit::kShapeMesh;
    mesh.points = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    // Three indices make the one triangle of the expected text.
    mesh.triangles = {0, 2, 1};
    mesh.meshFlags = PhysicsKit::kMeshSmoothSphereCollisions;
    EXPECT_EQ(PhysicsKit::DescribeShape(mesh),
              "mesh(3 points,1 triangles) at (0,0,0) group 0 flags 0x0 material 0 meshFlags 0x1");
    PhysicsKit::ShapeDesc ball;
    ball.type = PhysicsKit::kShapeSphere;
    ball.flags = PhysicsKit::kDynamicDynamicCCD;
    // Twelve indices make four triangles over four points, but the description gives only the
    // point count. The 0.5 in the expected text is the default radius, as none is set here.
    ball.ccdSkeleton = PhysicsKit::CreateCCDSkeleton({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                                     {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3});
    EXPECT_EQ(PhysicsKit::DescribeShape(ball),
              "sphere(0.5) at (0,0,0) group 0 flags 0x2000 material 0 skeleton 4 points");
}

TEST(RecordingSceneTests, RecordsJointsAndSweepsAndPassesThemOn)
{
    PhysicsKit::RecordingScene scene;
    PhysicsKit::ActorDesc desc;
    desc.dynamic = true;
    desc.shapes.emplace_back();
    PhysicsKit::Actor* body = scene.createActor(desc);
    ASSERT_NE(body, nullptr);
    PhysicsKit::JointDesc joint = PhysicsKit::MakeJointDesc(PhysicsKit::kJointRevolute);
    // Only the first of the two actors is set, which the log writes as "a-": a letter for the
    // actor and a dash for the empty place.
    joint.actors[0] = body;
    joint.localAnchor[1] = {0, 2, 0};
    joint.flags = PhysicsKit::kRevoluteLimitEnabled;
    joint.limitLow.value = -0.5f;
    joint.limitHigh.value = 0.5f;
    joint.maxForce = 10.0f;
    PhysicsKit::Joint* made = scene.createJoint(joint);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(scene.getNbJoints(), 1);
    scene.setUserNotify(nullptr);
    PhysicsKit::RaycastHit hit;
    // The capsule starts at (5,5,5) and moves straight down, far to the side of the body at the
    // origin, so it hits nothing. The call is recorded even so.
    EXPECT_FALSE(scene.sweepCapsule({5, 5, 5}, 0.5f, 1.0f, {0, -1, 0}, 0xFFFFFFFFu, nullptr, hit));
    scene.releaseJoint(*made);
    EXPECT_EQ(scene.getNbJoints(), 0);

    const std::vector<std::string> joints = scene.CallsOf("createJoint");
    ASSERT_EQ(joints.size(), 1u);
    // Fragments are looked up one by one, so this check leaves the order of the fields and any
    // further fields open.
    for (const char* part : {"type=1", "actors=a-", "anchor1=(0,2,0)", "maxForce=10", "flags=1", "low=-0.5",
                             "high=0.5"})
        EXPECT_NE(joints[0].find(part), std::string::npos) << part << " in " << joints[0];
    EXPECT_EQ(scene.CallsOf("setUserNotify"), std::vector<std::string>{"setUserNotify none"});
    EXPECT_EQ(scene.CallsOf("sweepCapsule"), std::vector<std::string>{"sweepCapsule (5,5,5) 0.5 1 (0,-1,0) 0xFFFFFFFF"});
    EXPECT_EQ(scene.CallsOf("releaseJoint").size(), 1u);
}
