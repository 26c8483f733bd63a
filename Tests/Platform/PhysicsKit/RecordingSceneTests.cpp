// The recording scene: what it writes for each call, and that the wrapped
// scene still answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/PhysicsKit/RecordingScene.h"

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
    box.flags = PhysicsKit::kTriggerEnable | PhysicsKit::kDisableRaycasting;
    desc.shapes.push_back(box);
    PhysicsKit::ShapeDesc capsule;
    capsule.type = PhysicsKit::kShapeCapsule;
    capsule.radius = 0.25f;
    capsule.height = 1e-5f;
    desc.shapes.push_back(capsule);
    PhysicsKit::Actor* actor = scene.createActor(desc);
    ASSERT_NE(actor, nullptr);
    scene.simulate(0.02f);
    scene.fetchResults();
    PhysicsKit::RaycastHit hit;
    scene.raycastClosestShape(PhysicsKit::Ray{{0, 5, 0}, {0, -1, 0}}, PhysicsKit::kAllShapes, hit, 0xFFFFFFFFu, 10);
    scene.releaseActor(*actor);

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
    EXPECT_TRUE(scene.CallsOf("simul").empty());
    // The wrapped scene did the work.
    EXPECT_FALSE(scene.getGroupCollisionFlag(5, 3));
    EXPECT_EQ(scene.getActorGroupPairFlags(2, 1), 6u);
    EXPECT_EQ(scene.getNbActors(), 0);
}
