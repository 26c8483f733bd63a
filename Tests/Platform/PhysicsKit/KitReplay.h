// Replay determinism of a kit scene: the scene a function makes and steps,
// run twice from nothing, must leave its actors at the same poses, bit for
// bit.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

// run(scene) makes the scene's actors, steps it and answers the actors
// whose poses count; answers the first run's poses.
template <class Run>
std::vector<PhysicsKit::Pose> ExpectTheSamePosesTwice(Run run)
{
    auto poses = [&run]() {
        auto scene = PhysicsKit::CreateScene({});
        std::vector<PhysicsKit::Pose> out;
        for (PhysicsKit::Actor* actor : run(*scene))
            out.push_back(actor->getGlobalPose());
        return out;
    };
    const std::vector<PhysicsKit::Pose> first = poses();
    const std::vector<PhysicsKit::Pose> second = poses();
    EXPECT_EQ(first.size(), second.size());
    if (first.size() == second.size())
    {
        EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(PhysicsKit::Pose)), 0);
    }
    return first;
}
