// The rigid-body backend's own types, shared by the kit's files over the
// library: shapes, actors, joints and the scene, with the conversions to
// and from the library's values and the kit's error output. Not a part of
// the kit's interface: callers use PhysicsKit.h.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <btBulletDynamicsCommon.h>

#include "Platform/PhysicsKit/PhysicsKit.h"

namespace PhysicsKit::Backend
{
// Writes a message to the installed error output (stderr without one).
void KitError(const std::string& message);

inline bool KitFinite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool KitFinite(const Pose& p)
{
    return KitFinite(p.position) && std::isfinite(p.rotation.x) && std::isfinite(p.rotation.y) &&
           std::isfinite(p.rotation.z) && std::isfinite(p.rotation.w);
}

inline btVector3 ToBt(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

inline Vec3 FromBt(const btVector3& v)
{
    return Vec3{v.x(), v.y(), v.z()};
}

inline btTransform ToBt(const Pose& p)
{
    btQuaternion q(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w);
    // A zero quaternion from data would give NaN when normalised.
    if (q.length2() < 1e-12f)
        q = btQuaternion::getIdentity();
    else
        q.normalize();
    return btTransform(q, ToBt(p.position));
}

inline Pose FromBt(const btTransform& t)
{
    const btQuaternion q = t.getRotation();
    return Pose{FromBt(t.getOrigin()), Quat{q.x(), q.y(), q.z(), q.w()}};
}

class BulletScene;
class BulletActor;
class BulletCloth;

class BulletShape final : public Shape
{
public:
    BulletActor* actor = nullptr;
    ShapeType type = kShapeBox;
    uint16_t group = 0;
    uint32_t flags = 0;
    int material = 0;
    uint64_t id = 0;  // creation order: reports are sorted by it
    Pose localPose;
    // A swept capsule's library shape sits this far along the shape's y
    // axis from its origin (-height / 2).
    float sweptOffset = 0.0f;
    uint32_t capsuleFlags = 0;
    std::unique_ptr<btCollisionShape> shape;
    // Meshes keep their data: the library's mesh refers to it, and hits
    // derive their barycentric coordinates from it.
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    // A smooth mesh's angles between neighbouring triangles, by which a
    // contact on an inner edge takes the surface's normal.
    std::unique_ptr<btTriangleInfoMap> edgeInfo;
    // A height field whose samples carry materials, and the high bits of its
    // triangles' material indices.
    std::shared_ptr<const HeightField> fieldMaterials;
    uint16_t materialHighBits = 0;
    // A static shape's own object; a body's shapes share the body.
    std::unique_ptr<btCollisionObject> object;
    // A wheel's values, and its suspension's compression after the last
    // step (negative before the first contact).
    WheelDesc wheel;
    float wheelRadius = 0.0f;
    float lastCompression = -1.0f;
    uint32_t meshFlags = 0;
    // A body's shape with a skeleton: the skeleton, and its hull that the
    // body's motion is swept with.
    std::shared_ptr<const CCDSkeleton> skeleton;
    std::unique_ptr<btConvexHullShape> sweepHull;

    Actor& getActor() override;
    ShapeType getType() const override { return type; }
    uint16_t getGroup() const override { return group; }
    void setGroup(uint16_t g) override;
    uint32_t getFlags() const override { return flags; }
    int getMaterial() const override { return material; }
    void setMaterial(int index) override { material = index; }
    Pose getGlobalPose() const override;
    void getWorldBounds(Vec3& min, Vec3& max) const override;
    const CCDSkeleton* getCCDSkeleton() const override { return skeleton.get(); }
    uint32_t getMeshFlags() const override { return meshFlags; }
    bool raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const override;
    bool setHeight(float height) override;
    bool setDimensions(const Vec3& halfExtents) override;
    bool setRadius(float radius) override;
    bool setFlags(uint32_t newFlags) override;
    // The library shape's size changed: the actor's bounds (and a body's
    // compound) take it.
    void LibraryShapeResized();

    // The library shape's frame in the world, and relative to its actor.
    btTransform WorldTransform() const;
    btTransform LibraryLocalTransform() const
    {
        return ToBt(localPose) * btTransform(btQuaternion::getIdentity(), btVector3(0, sweptOffset, 0));
    }
    // The material of a contact at a point in the shape's frame: a height
    // field's triangle's when its samples carry materials, else the shape's.
    int MaterialAt(const btVector3& local) const;
    bool IsTrigger() const { return (flags & kTriggerEnable) != 0; }
    void FillMeshHit(int triangle, const btVector3& point, RaycastHit& hit) const;
};

class BulletActor final : public Actor
{
public:
    BulletScene* scene = nullptr;
    bool dynamic = false;
    uint16_t group = 0;
    bool released = false;
    std::vector<std::unique_ptr<BulletShape>> shapes;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btDefaultMotionState> motion;
    std::unique_ptr<btRigidBody> body;
    float mass = 0.0f;
    uint32_t bodyFlags = 0;
    Pose pose;  // a static actor's pose
    // Some shape carries a skeleton: the body's motion is swept.
    bool continuous = false;
    float ccdMotionThreshold = 0.0f;
    int solverIterationCount = 0;

    bool isDynamic() const override { return dynamic; }
    int getNbShapes() const override { return static_cast<int>(shapes.size()); }
    Shape* getShape(int index) override
    {
        return index >= 0 && index < getNbShapes() ? shapes[static_cast<size_t>(index)].get() : nullptr;
    }
    uint16_t getGroup() const override { return group; }
    Pose getGlobalPose() const override { return body ? FromBt(body->getWorldTransform()) : pose; }
    bool setGlobalPose(const Pose& p) override;
    float getMass() const override { return body ? mass : 0.0f; }
    bool setMass(float m) override;
    Vec3 getLinearVelocity() const override { return body ? FromBt(body->getLinearVelocity()) : Vec3{}; }
    bool setLinearVelocity(const Vec3& v) override;
    Vec3 getAngularVelocity() const override { return body ? FromBt(body->getAngularVelocity()) : Vec3{}; }
    bool setAngularVelocity(const Vec3& v) override;
    bool addForce(const Vec3& force, ForceMode mode) override;
    bool addTorque(const Vec3& torque, ForceMode mode) override;
    void setLinearDamping(float d) override;
    void setAngularDamping(float d) override;
    uint32_t getBodyFlags() const override { return bodyFlags; }
    void setBodyFlags(uint32_t flags) override;
    bool isSleeping() const override { return body && !body->isActive(); }
    void wakeUp() override
    {
        if (body)
            body->activate(true);
    }
    void putToSleep() override
    {
        if (body)
        {
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->setActivationState(ISLAND_SLEEPING);
        }
    }

    int getSolverIterationCount() const override { return body ? solverIterationCount : 0; }

    void ApplyMassAndFlags();
    void ApplyFrozenAxes();
    // A dynamic, non-kinematic body and a finite value.
    bool AcceptsPush(const Vec3& value, const char* what) const;
};

class BulletJoint final : public Joint
{
public:
    BulletScene* scene = nullptr;
    JointDesc desc;
    std::unique_ptr<btTypedConstraint> constraint;
    JointState state = kJointSimulating;
    bool released = false;
    uint64_t id = 0;
    // The frames in the world at the last build, of a world or static side.
    btTransform frames[2];

    JointType getType() const override { return desc.type; }
    JointState getState() const override { return state; }
    void saveToDesc(JointDesc& out) const override { out = desc; }
    bool loadFromDesc(const JointDesc& in) override;
    float getAngle() const override;

    btTransform WorldFrame(int side) const;
};

class BulletScene final : public Scene
{
public:
    explicit BulletScene(const SceneDesc& desc);
    ~BulletScene() override;

    Actor* createActor(const ActorDesc& desc) override;
    void releaseActor(Actor& actor) override;
    int getNbActors() const override { return static_cast<int>(m_Actors.size()); }

    int createMaterial(const MaterialDesc& desc) override;
    void releaseMaterial(int index) override;
    bool saveToDesc(int index, MaterialDesc& desc) const override;
    bool loadFromDesc(int index, const MaterialDesc& desc) override;

    void setGravity(const Vec3& gravity) override;
    Vec3 getGravity() const override { return FromBt(m_World->getGravity()); }
    void setGroupCollisionFlag(uint16_t g1, uint16_t g2, bool collide) override;
    bool getGroupCollisionFlag(uint16_t g1, uint16_t g2) const override;
    void setActorGroupPairFlags(uint16_t g1, uint16_t g2, uint32_t flags) override
    {
        m_PairFlags[std::minmax(g1, g2)] = flags;
    }
    uint32_t getActorGroupPairFlags(uint16_t g1, uint16_t g2) const override
    {
        auto it = m_PairFlags.find(std::minmax(g1, g2));
        return it == m_PairFlags.end() ? 0u : it->second;
    }

    void setUserTriggerReport(UserTriggerReport* report) override { m_TriggerReport = report; }
    void setUserContactReport(UserContactReport* report) override { m_ContactReport = report; }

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
    int getNbJoints() const override;
    void setUserNotify(UserNotify* notify) override { m_Notify = notify; }
    bool sweepCapsule(const Vec3& centre, float radius, float height, const Vec3& motion, uint32_t groupMask,
                      const Actor* ignore, RaycastHit& hit) override;

    // Builds the joint's constraint from its description (the old one
    // removed first); false leaves the joint as it was.
    bool BuildJoint(BulletJoint& joint, const JointDesc& desc);

    Cloth* createCloth(const ClothDesc& desc) override;
    void releaseCloth(Cloth& cloth) override;
    int getNbCloths() const override { return static_cast<int>(m_Cloths.size()); }
    BulletShape* FindShape(uint64_t id) const { return LiveShape(id); }
    // Bodies whose motion is swept: the world's step looks for them only
    // while there is one.
    bool HasContinuousBodies() const { return m_ContinuousBodies > 0; }
    // The solver looks for anisotropic contacts only while a material in
    // use has the flag.
    bool HasAnisotropicMaterials() const { return m_AnisotropicMaterials > 0; }
    // The solid shapes a cloth of the group may meet inside the box, in
    // creation order: no triggers, no wheels, no group switched off.
    void ClothShapes(const btVector3& lo, const btVector3& hi, uint16_t group, std::vector<BulletShape*>& out);

    void DropFilteredPairs();
    void CountAnisotropicMaterials();
    // Static objects' boxes are otherwise refreshed only by the next step:
    // a query made before it would look where the shape was.
    void ApplyMove(btCollisionObject* object) { m_World->updateSingleAabb(object); }
    void ApplyGroupChange(btCollisionObject* object)
    {
        // Pairs already found would keep to the old groups.
        m_World->refreshBroadphaseProxy(object);
    }
    bool ShapesCollide(const BulletShape& a, const BulletShape& b) const
    {
        if (a.group > 31 || b.group > 31)
            return true;
        return (m_GroupCollision[a.group] >> b.group) & 1u;
    }
    const MaterialDesc& MaterialAt(int index) const
    {
        return index >= 0 && static_cast<size_t>(index) < m_Materials.size() && m_MaterialUsed[static_cast<size_t>(index)]
                   ? m_Materials[static_cast<size_t>(index)]
                   : m_Materials[0];
    }

private:
    struct Filter : btOverlapFilterCallback
    {
        BulletScene* scene = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };
    struct PairKey
    {
        uint64_t a, b;
        bool operator<(const PairKey& o) const { return a != o.a ? a < o.a : b < o.b; }
    };
    struct PendingTrigger
    {
        uint64_t trigger, other;
        uint32_t status;
    };
    struct PendingContactPoint
    {
        uint64_t shapes[2];
        Vec3 point;
        Vec3 normal;
    };
    struct PendingContact
    {
        uint64_t actors[2];
        uint32_t events;
        Vec3 normalForce, frictionForce;
        std::vector<PendingContactPoint> points;
    };

    BulletShape* BuildShape(const ShapeDesc& desc, bool dynamic);
    bool TypeWanted(const BulletShape& s, ShapesType type) const
    {
        return (s.actor->dynamic ? (type & kDynamicShapes) : (type & kStaticShapes)) != 0;
    }
    void GatherReports(float dt);
    // Before a step: the kit's global parameters and the bodies' solver
    // iterations into the library's world.
    void ApplyParameters();
    void ReleaseNow(BulletActor& actor);
    void RemoveConstraint(BulletJoint& joint);
    void ReleaseJointNow(BulletJoint& joint);
    // Before a step: breaking and motor impulses for the step's time, and
    // the forces of springs the library has no constraint for.
    void PrepareJoints(float dt);
    void ApplyJointForces(BulletJoint& joint, float dt);
    // Before a step: each wheel's suspension and grip as forces on its body.
    void ApplyWheelForces(float dt);
    void FindBrokenJoints(float dt);
    BulletShape* LiveShape(uint64_t id) const
    {
        auto it = m_ShapesById.find(id);
        return it == m_ShapesById.end() ? nullptr : it->second;
    }

    btDefaultCollisionConfiguration m_Config;
    btCollisionDispatcher m_Dispatcher{&m_Config};
    btDbvtBroadphase m_Broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_Solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_World;
    Filter m_Filter;
    std::vector<std::unique_ptr<BulletActor>> m_Actors;
    std::map<uint64_t, BulletShape*> m_ShapesById;
    std::map<uint64_t, BulletActor*> m_ActorsById;
    std::map<BulletActor*, uint64_t> m_ActorIds;
    uint64_t m_NextId = 1;
    std::vector<MaterialDesc> m_Materials;
    std::vector<bool> m_MaterialUsed;
    uint32_t m_GroupCollision[32];
    std::map<std::pair<uint16_t, uint16_t>, uint32_t> m_PairFlags;
    UserTriggerReport* m_TriggerReport = nullptr;
    UserContactReport* m_ContactReport = nullptr;
    std::set<PairKey> m_TriggerPairs;
    std::set<PairKey> m_ContactPairs;
    std::vector<PendingTrigger> m_PendingTriggers;
    std::vector<PendingContact> m_PendingContacts;
    bool m_Delivering = false;
    std::vector<BulletActor*> m_ReleaseLater;
    std::vector<std::unique_ptr<BulletJoint>> m_Joints;
    std::vector<BulletJoint*> m_ReleaseJointsLater;
    struct PendingBreak
    {
        uint64_t joint;
        float force;
    };
    std::vector<PendingBreak> m_PendingBreaks;
    UserNotify* m_Notify = nullptr;
    std::vector<std::unique_ptr<BulletCloth>> m_Cloths;
    int m_ContinuousBodies = 0;
    int m_AnisotropicMaterials = 0;
    // Of the description; the step's count while the scene has no bodies.
    int m_SolverIterations = 8;
};
}  // namespace PhysicsKit::Backend
