// A recording scene for engine-side tests: every call is written to a list
// of lines, in order, with the values it carried (descriptions in full),
// and passed on to the scene it wraps, whose answers it returns. Tests
// check what the engine asked of the kit, and still get a working world.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace PhysicsKit
{
class RecordingScene final : public Scene
{
public:
    // Without a scene to wrap, the kit's own scene of a default description.
    explicit RecordingScene(std::unique_ptr<Scene> inner = nullptr);

    // The calls so far, one line each, e.g.
    // "setGroupCollisionFlag 3 5 0" or "simulate 0.02".
    std::vector<std::string> calls;
    // The lines that begin with the call's name.
    std::vector<std::string> CallsOf(const std::string& name) const;

    Scene& Inner() { return *m_Inner; }

    Actor* createActor(const ActorDesc& desc) override;
    void releaseActor(Actor& actor) override;
    int getNbActors() const override { return m_Inner->getNbActors(); }
    int createMaterial(const MaterialDesc& desc) override;
    void releaseMaterial(int index) override;
    bool saveToDesc(int index, MaterialDesc& desc) const override { return m_Inner->saveToDesc(index, desc); }
    bool loadFromDesc(int index, const MaterialDesc& desc) override;
    void setGravity(const Vec3& gravity) override;
    Vec3 getGravity() const override { return m_Inner->getGravity(); }
    void setGroupCollisionFlag(uint16_t group1, uint16_t group2, bool collide) override;
    bool getGroupCollisionFlag(uint16_t group1, uint16_t group2) const override
    {
        return m_Inner->getGroupCollisionFlag(group1, group2);
    }
    void setActorGroupPairFlags(uint16_t group1, uint16_t group2, uint32_t flags) override;
    uint32_t getActorGroupPairFlags(uint16_t group1, uint16_t group2) const override
    {
        return m_Inner->getActorGroupPairFlags(group1, group2);
    }
    void setUserTriggerReport(UserTriggerReport* report) override;
    void setUserContactReport(UserContactReport* report) override;
    void simulate(float dt) override;
    void fetchResults() override;
    Shape* raycastClosestShape(const Ray& ray, ShapesType type, RaycastHit& hit, uint32_t groupMask,
                               float maxDistance) override;
    int raycastAllShapes(const Ray& ray, UserRaycastReport& report, ShapesType type, uint32_t groupMask,
                         float maxDistance) override;
    int overlapAABBShapes(const Vec3& min, const Vec3& max, ShapesType type, int maxShapes, Shape** shapes,
                          uint32_t groupMask) override;
    Joint* createJoint(const JointDesc& desc) override;
    void releaseJoint(Joint& joint) override;
    int getNbJoints() const override { return m_Inner->getNbJoints(); }
    void setUserNotify(UserNotify* notify) override;
    bool sweepCapsule(const Vec3& centre, float radius, float height, const Vec3& motion, uint32_t groupMask,
                      const Actor* ignore, RaycastHit& hit) override;
    Cloth* createCloth(const ClothDesc& desc) override;
    void releaseCloth(Cloth& cloth) override;
    int getNbCloths() const override { return m_Inner->getNbCloths(); }

private:
    void Record(std::string line) { calls.push_back(std::move(line)); }
    std::unique_ptr<Scene> m_Inner;
};

// The text the recording scene writes for a value.
std::string DescribeVec3(const Vec3& v);
std::string DescribeShape(const ShapeDesc& shape);
std::string DescribeActor(const ActorDesc& actor);
std::string DescribeJoint(const JointDesc& joint);
std::string DescribeCloth(const ClothDesc& cloth);
}  // namespace PhysicsKit
