// The physics kit over the rigid-body library: a static actor is one
// collision object per shape, a dynamic actor one rigid body whose shapes
// are the children of one compound. Sections: error output and checks;
// combining; shapes and actors; the scene; continuous collision detection
// (the world's step); anisotropic friction (the contact solver); cloth;
// filter, materials, shapes, actors, the step and its reports; queries;
// joints; sweeps; wheels; body operations.
#include "Platform/PhysicsKit/PhysicsKit.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btTriangleInfoMap.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <BulletSoftBody/btSoftBody.h>
#include <btBulletDynamicsCommon.h>

namespace PhysicsKit
{
// --- error output and checks ---------------------------------------------

namespace
{
std::mutex gKitOutputLock;
ErrorOutput gKitOutput;

void KitError(const std::string& message)
{
    ErrorOutput output;
    {
        std::lock_guard<std::mutex> lock(gKitOutputLock);
        output = gKitOutput;
    }
    if (output)
        output(message.c_str());
    else
        std::fprintf(stderr, "%s\n", message.c_str());
}

bool KitFinite(const Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool KitFinite(const Pose& p)
{
    return KitFinite(p.position) && std::isfinite(p.rotation.x) && std::isfinite(p.rotation.y) &&
           std::isfinite(p.rotation.z) && std::isfinite(p.rotation.w);
}

btVector3 ToBt(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}

Vec3 FromBt(const btVector3& v)
{
    return Vec3{v.x(), v.y(), v.z()};
}

btTransform ToBt(const Pose& p)
{
    btQuaternion q(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w);
    // A zero quaternion from data would give NaN when normalised.
    if (q.length2() < 1e-12f)
        q = btQuaternion::getIdentity();
    else
        q.normalize();
    return btTransform(q, ToBt(p.position));
}

Pose FromBt(const btTransform& t)
{
    const btQuaternion q = t.getRotation();
    return Pose{FromBt(t.getOrigin()), Quat{q.x(), q.y(), q.z(), q.w()}};
}

// Raises a size below the smallest simulated one; false for a non-finite one.
bool KitCheckSize(float& size, const char* what)
{
    if (!std::isfinite(size))
    {
        KitError(std::string("Physics: a shape's ") + what + " is not a finite number; the shape is refused");
        return false;
    }
    if (size < kMinShapeSize)
    {
        KitError(std::string("Physics: a shape's ") + what + " of " + std::to_string(size) +
                 " is below the smallest size; it is raised to " + std::to_string(kMinShapeSize));
        size = kMinShapeSize;
    }
    return true;
}

bool KitCheckMass(float& mass)
{
    if (!std::isfinite(mass) || mass <= 0.0f)
    {
        KitError("Physics: a body's mass must be a positive finite number; the mass is refused");
        return false;
    }
    if (mass > kMaxMass)
    {
        KitError("Physics: a body's mass of " + std::to_string(mass) + " is above the largest; it is lowered to " +
                 std::to_string(kMaxMass));
        mass = kMaxMass;
    }
    return true;
}
}  // namespace

void KitCookingError(const std::string& message)
{
    KitError(message);
}

void SetErrorOutput(ErrorOutput output)
{
    std::lock_guard<std::mutex> lock(gKitOutputLock);
    gKitOutput = std::move(output);
}

// --- combining -------------------------------------------------------------

float CombineMaterialValues(float a, int modeA, float b, int modeB)
{
    int mode = std::max(modeA, modeB);
    if (mode < kCombineAverage || mode > kCombineMax)
        mode = kCombineAverage;
    switch (mode)
    {
    case kCombineMin:
        return std::min(a, b);
    case kCombineMultiply:
        return a * b;
    case kCombineMax:
        return std::max(a, b);
    default:
        return (a + b) * 0.5f;
    }
}

// --- height fields ---------------------------------------------------------

namespace
{
// A field beyond this many samples a side is damaged data, not a terrain.
constexpr uint32_t kMaxHeightFieldSide = 1u << 13;
}

std::shared_ptr<const HeightField> CreateHeightField(const HeightFieldDesc& desc)
{
    if (desc.nbRows < 2 || desc.nbColumns < 2 || desc.nbRows > kMaxHeightFieldSide ||
        desc.nbColumns > kMaxHeightFieldSide)
    {
        KitError("Physics: a height field needs 2 to 8192 rows and columns; it is refused");
        return nullptr;
    }
    if (desc.samples.size() != size_t(desc.nbRows) * desc.nbColumns)
    {
        KitError("Physics: a height field's sample count is not rows times columns; it is refused");
        return nullptr;
    }
    auto field = std::make_shared<HeightField>();
    field->nbRows = desc.nbRows;
    field->nbColumns = desc.nbColumns;
    field->samples = desc.samples;
    return field;
}

// --- shapes and actors -----------------------------------------------------

namespace
{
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
    std::unique_ptr<btCollisionShape> shape;
    // Meshes keep their data: the library's mesh refers to it, and hits
    // derive their barycentric coordinates from it.
    std::vector<btVector3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    // A smooth mesh's angles between neighbouring triangles, by which a
    // contact on an inner edge takes the surface's normal.
    std::unique_ptr<btTriangleInfoMap> edgeInfo;
    // A height field's heights in the library's order, and the field itself
    // inside the shape: the library centres a field on its bounds, the kit's
    // frame starts at its first sample.
    std::vector<float> heights;
    std::unique_ptr<btCollisionShape> inner;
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

    btTransform WorldTransform() const;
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

    void ApplyMassAndFlags();
    // A dynamic, non-kinematic body and a finite value.
    bool AcceptsPush(const Vec3& value, const char* what) const;
};

Actor& BulletShape::getActor()
{
    return *actor;
}

btTransform BulletShape::WorldTransform() const
{
    if (actor->body)
        return actor->body->getWorldTransform() * ToBt(localPose);
    return object->getWorldTransform();
}

Pose BulletShape::getGlobalPose() const
{
    return FromBt(WorldTransform());
}

void BulletShape::getWorldBounds(Vec3& min, Vec3& max) const
{
    btVector3 lo, hi;
    shape->getAabb(WorldTransform(), lo, hi);
    min = FromBt(lo);
    max = FromBt(hi);
}

void BulletShape::FillMeshHit(int triangle, const btVector3& point, RaycastHit& hit) const
{
    hit.faceID = triangle;
    if (triangle < 0 || static_cast<size_t>(triangle) * 3 + 2 >= indices.size())
        return;
    // Barycentric u, v of the hit in the triangle's local frame.
    const btVector3 local = WorldTransform().invXform(point);
    const btVector3& a = vertices[static_cast<size_t>(indices[static_cast<size_t>(triangle) * 3])];
    const btVector3& b = vertices[static_cast<size_t>(indices[static_cast<size_t>(triangle) * 3 + 1])];
    const btVector3& c = vertices[static_cast<size_t>(indices[static_cast<size_t>(triangle) * 3 + 2])];
    const btVector3 e1 = b - a, e2 = c - a, p = local - a;
    const float d00 = e1.dot(e1), d01 = e1.dot(e2), d11 = e2.dot(e2);
    const float d20 = p.dot(e1), d21 = p.dot(e2);
    const float denom = d00 * d11 - d01 * d01;
    if (std::fabs(denom) < 1e-20f)
        return;
    hit.u = (d11 * d20 - d01 * d21) / denom;
    hit.v = (d00 * d21 - d01 * d20) / denom;
}

// The library's default convex ray test stops within a few millimetres of
// the surface; the exact one keeps points and distances as geometry says.
constexpr unsigned kKitRayFlags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;

// The longest ray the library is asked to cast: the float hit fraction
// loses the distance's precision on rays much longer than the scene.
float KitRayLength(const Ray& ray, float maxDistance, const btVector3& worldMin, const btVector3& worldMax)
{
    if (!(maxDistance > 0.0f))
        return 0.0f;
    float reach = 0.0f;
    for (int i = 0; i < 8; ++i)
    {
        const btVector3 corner((i & 1) ? worldMax.x() : worldMin.x(), (i & 2) ? worldMax.y() : worldMin.y(),
                               (i & 4) ? worldMax.z() : worldMin.z());
        reach = std::max(reach, (corner - ToBt(ray.origin)).length());
    }
    return std::min(maxDistance, reach + 1.0f);
}

bool KitRayUsable(const Ray& ray)
{
    return KitFinite(ray.origin) && KitFinite(ray.direction) &&
           ToBt(ray.direction).length2() > 1e-12f;
}

bool BulletShape::raycast(const Ray& ray, float maxDistance, RaycastHit& hit) const
{
    if (!KitRayUsable(ray) || !(maxDistance > 0.0f))
        return false;
    const btTransform world = WorldTransform();
    btVector3 lo, hi;
    shape->getAabb(world, lo, hi);
    const float length = KitRayLength(ray, maxDistance, lo, hi);
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = from + ToBt(ray.direction).normalized() * length;
    btCollisionWorld::ClosestRayResultCallback result(from, to);
    result.m_flags |= kKitRayFlags;
    btCollisionObject probe;
    probe.setCollisionShape(shape.get());
    probe.setWorldTransform(world);
    btCollisionObjectWrapper wrapper(nullptr, shape.get(), &probe, world, -1, -1);
    btCollisionWorld::rayTestSingleInternal(btTransform(btQuaternion::getIdentity(), from),
                                            btTransform(btQuaternion::getIdentity(), to), &wrapper, result);
    if (!result.hasHit())
        return false;
    hit = RaycastHit{};
    hit.shape = const_cast<BulletShape*>(this);
    hit.worldImpact = FromBt(result.m_hitPointWorld);
    hit.worldNormal = FromBt(result.m_hitNormalWorld.normalized());
    hit.distance = (result.m_hitPointWorld - from).length();
    return hit.distance <= maxDistance;
}
}  // namespace

// --- the scene -------------------------------------------------------------

namespace
{
// Which shape of an object a library callback means: a static object is its
// shape; a body's child index picks the shape.
BulletShape* KitShapeOf(const btCollisionObject* object, int childIndex)
{
    auto* owner = static_cast<BulletActor*>(object->getUserPointer());
    if (!owner || owner->released)
        return nullptr;
    if (!owner->body)
    {
        // A static shape's object holds the shape's index in its actor.
        const int index = object->getUserIndex();
        return index >= 0 && index < owner->getNbShapes() ? owner->shapes[static_cast<size_t>(index)].get() : nullptr;
    }
    if (childIndex < 0 || childIndex >= owner->getNbShapes())
        childIndex = 0;
    return owner->shapes[static_cast<size_t>(childIndex)].get();
}

bool KitMaterialCallback(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int, int index0,
                         const btCollisionObjectWrapper* wrap1, int, int index1);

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
};

// --- anisotropic friction ----------------------------------------------------

// The contact solver: the library's, with two friction directions at the
// contacts of an anisotropic material, along its direction and across it,
// each with its own combined friction.
class KitContactSolver final : public btSequentialImpulseConstraintSolver
{
public:
    explicit KitContactSolver(const BulletScene& scene) : m_Scene(scene) {}

protected:
    void convertContacts(btPersistentManifold** manifolds, int count, const btContactSolverInfo& info) override
    {
        m_Anisotropic.clear();
        if (!m_Scene.HasAnisotropicMaterials())
        {
            btSequentialImpulseConstraintSolver::convertContacts(manifolds, count, info);
            return;
        }
        // The library takes the friction directions a point was given only
        // when told to, and the second direction only with both.
        btContactSolverInfo twoWays = info;
        twoWays.m_solverMode |= SOLVER_USE_2_FRICTION_DIRECTIONS | SOLVER_ENABLE_FRICTION_DIRECTION_CACHING;
        std::vector<std::pair<const btManifoldPoint*, float>> along;
        for (int i = 0; i < count; ++i)
        {
            btPersistentManifold& manifold = *manifolds[i];
            along.clear();
            for (int c = 0; c < manifold.getNumContacts(); ++c)
            {
                btManifoldPoint& point = manifold.getContactPoint(c);
                float friction = 0.0f;
                if (AnisotropicPoint(manifold, point, friction))
                    along.emplace_back(&point, friction);
            }
            if (along.empty())
            {
                convertContact(&manifold, info);
                continue;
            }
            const int first = m_tmpSolverContactConstraintPool.size();
            convertContact(&manifold, twoWays);
            for (int k = first; k < m_tmpSolverContactConstraintPool.size(); ++k)
            {
                const btSolverConstraint& contact = m_tmpSolverContactConstraintPool[k];
                for (const auto& [point, friction] : along)
                {
                    if (point != contact.m_originalContactPoint)
                        continue;
                    // Its first friction row runs along the material's
                    // direction, the second across it.
                    m_tmpSolverContactFrictionConstraintPool[contact.m_frictionIndex].m_friction = friction;
                    m_Anisotropic.push_back(k);
                }
            }
        }
    }

    btScalar solveGroupCacheFriendlyFinish(btCollisionObject** bodies, int count,
                                           const btContactSolverInfo& info) override
    {
        // The library keeps a point's second friction impulse (for the next
        // step's warm start and the contact report) only when every point
        // has two directions.
        for (int k : m_Anisotropic)
        {
            const btSolverConstraint& contact = m_tmpSolverContactConstraintPool[k];
            auto* point = static_cast<btManifoldPoint*>(contact.m_originalContactPoint);
            point->m_appliedImpulseLateral2 =
                m_tmpSolverContactFrictionConstraintPool[contact.m_frictionIndex + 1].m_appliedImpulse;
        }
        m_Anisotropic.clear();
        return btSequentialImpulseConstraintSolver::solveGroupCacheFriendlyFinish(bodies, count, info);
    }

private:
    // Gives an anisotropic point its two friction directions, its friction
    // across and (in along) its friction along the direction; clears what
    // an earlier step gave a point that is no longer one.
    bool AnisotropicPoint(const btPersistentManifold& manifold, btManifoldPoint& point, float& along) const
    {
        point.m_contactPointFlags &= ~BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
        const auto* a0 = static_cast<const BulletActor*>(manifold.getBody0()->getUserPointer());
        const auto* a1 = static_cast<const BulletActor*>(manifold.getBody1()->getUserPointer());
        const BulletShape* s0 = KitShapeOf(manifold.getBody0(), a0 != nullptr && a0->body ? point.m_index0 : -1);
        const BulletShape* s1 = KitShapeOf(manifold.getBody1(), a1 != nullptr && a1->body ? point.m_index1 : -1);
        if (s0 == nullptr || s1 == nullptr)
            return false;
        const MaterialDesc& m0 = m_Scene.MaterialAt(s0->material);
        const MaterialDesc& m1 = m_Scene.MaterialAt(s1->material);
        const bool any0 = (m0.flags & kMaterialAnisotropic) != 0, any1 = (m1.flags & kMaterialAnisotropic) != 0;
        if (!any0 && !any1)
            return false;
        const BulletShape& owner = any0 && (!any1 || s0->id < s1->id) ? *s0 : *s1;
        const MaterialDesc& m = &owner == s0 ? m0 : m1;
        const btVector3 normal = point.m_normalWorldOnB;
        const btVector3 direction = owner.WorldTransform().getBasis() * ToBt(m.dirOfAnisotropy);
        btVector3 first = direction - normal * direction.dot(normal);
        if (first.length2() < 1e-6f)
            return false;
        first.normalize();
        point.m_lateralFrictionDir1 = first;
        point.m_lateralFrictionDir2 = first.cross(normal);
        point.m_contactPointFlags |= BT_CONTACT_FLAG_LATERAL_FRICTION_INITIALIZED;
        if ((m0.flags | m1.flags) & kMaterialDisableFriction)
        {
            point.m_combinedFriction = 0.0f;
            along = 0.0f;
            return true;
        }
        point.m_combinedFriction =
            CombineMaterialValues(m0.dynamicFriction, m0.frictionCombine, m1.dynamicFriction, m1.frictionCombine);
        along = CombineMaterialValues(any0 ? m0.dynamicFrictionV : m0.dynamicFriction, m0.frictionCombine,
                                      any1 ? m1.dynamicFrictionV : m1.dynamicFriction, m1.frictionCombine);
        return true;
    }

    const BulletScene& m_Scene;
    // The contact rows of this solve's anisotropic points.
    std::vector<int> m_Anisotropic;
};

// --- continuous collision detection ------------------------------------------

// The first solid shape a body's skeleton meets along the motion of its
// centre: static shapes, and other bodies' shapes for a skeleton whose shape
// asks for it; triggers, wheels and the groups its shape does not collide
// with are passed.
struct KitContinuousCallback final : btCollisionWorld::ClosestConvexResultCallback
{
    KitContinuousCallback(const BulletScene& scene_, const BulletShape& shape_, const btVector3& from,
                          const btVector3& to)
        : ClosestConvexResultCallback(from, to), scene(scene_), shape(shape_)
    {
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* owner = static_cast<const BulletActor*>(object->getUserPointer());
        if (owner == nullptr || owner->released || owner == shape.actor || !object->hasContactResponse())
            return false;
        return !owner->body || (shape.flags & kDynamicDynamicCCD) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        auto* owner = static_cast<const BulletActor*>(r.m_hitCollisionObject->getUserPointer());
        const int child = owner != nullptr && owner->body && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const BulletShape* s = KitShapeOf(r.m_hitCollisionObject, child);
        if (s == nullptr || s->IsTrigger() || s->type == kShapeWheel || !scene.ShapesCollide(shape, *s))
            return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    const BulletScene& scene;
    const BulletShape& shape;
};

// The rigid bodies' world: the library's step, in which a body that
// carries skeletons is moved only as far as they sweep freely.
class KitDynamicsWorld final : public btDiscreteDynamicsWorld
{
public:
    KitDynamicsWorld(const BulletScene& scene, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                     btConstraintSolver* solver, btCollisionConfiguration* config)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, config), m_Scene(scene)
    {
    }

protected:
    void integrateTransforms(btScalar dt) override
    {
        if (!m_Scene.HasContinuousBodies())
        {
            btDiscreteDynamicsWorld::integrateTransforms(dt);
            return;
        }
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
        {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            const auto* actor = static_cast<const BulletActor*>(body->getUserPointer());
            if (actor == nullptr || !actor->continuous)
            {
                integrateTransformsInternal(&body, 1, dt);
                continue;
            }
            body->setHitFraction(1.0f);
            if (!body->isActive() || body->isStaticOrKinematicObject())
                continue;
            btTransform predicted;
            body->predictIntegratedTransform(dt, predicted);
            const float fraction = FreeFraction(*actor, *body, predicted);
            if (fraction < 1.0f)
                body->predictIntegratedTransform(dt * fraction, predicted);
            body->proceedToTransform(predicted);
        }
    }

private:
    // How much of the step's motion the body's skeletons sweep without
    // meeting anything (1: all of it).
    float FreeFraction(const BulletActor& actor, const btRigidBody& body, const btTransform& predicted)
    {
        const btTransform& from = body.getWorldTransform();
        const float moved = (predicted.getOrigin() - from.getOrigin()).length();
        if (!(moved > actor.ccdMotionThreshold))
            return 1.0f;
        // Along the motion of the centre, as the turn within one step is
        // small beside it.
        btTransform to = from;
        to.setOrigin(predicted.getOrigin());
        float fraction = 1.0f;
        for (const auto& shape : actor.shapes)
        {
            if (!shape->sweepHull)
                continue;
            const btTransform local = ToBt(shape->localPose);
            const btTransform start = from * local, end = to * local;
            KitContinuousCallback callback(m_Scene, *shape, start.getOrigin(), end.getOrigin());
            convexSweepTest(shape->sweepHull.get(), start, end, callback, 0.0f);
            if (callback.hasHit())
                fraction = std::min(fraction, static_cast<float>(callback.m_closestHitFraction));
        }
        return fraction;
    }

    const BulletScene& m_Scene;
};

// --- cloth -------------------------------------------------------------------

// Boxes sorted into the cells of a uniform grid they cover, for the boxes
// that meet a box; one that covers very many cells (a fast part of a cloth)
// is kept aside and found by every query, and a query over very many cells
// finds every box.
struct ClothBoxGrid
{
    static constexpr int64_t kMostCells = 512;
    float cell = 1.0f;
    std::vector<std::pair<int64_t, int>> entries;  // cell key, box; sorted
    std::vector<int> large;

    void Build(const std::vector<btVector3>& lo, const std::vector<btVector3>& hi, float cellSize);
    // The boxes, ascending, whose cells meet the box's (all: the count).
    void Query(const btVector3& lo, const btVector3& hi, int all, std::vector<int>& out) const;
    bool Cells(const btVector3& lo, const btVector3& hi, int64_t from[3], int64_t to[3]) const;
    static int64_t Key(int64_t x, int64_t y, int64_t z)
    {
        return (x & 0x1FFFFF) | ((y & 0x1FFFFF) << 21) | ((z & 0x1FFFFF) << 42);
    }
};

// A cloth is a soft body of the library that the scene steps itself, after
// the rigid bodies: its vertices follow the shapes they are attached to,
// which have moved by then. Links are made from the triangles (stretching)
// and across each pair of triangles sharing an edge (bending); their rest
// lengths always come from the cooked mesh, so a tear that rebuilds them
// keeps the cloth's shape.
class BulletCloth final : public Cloth
{
public:
    BulletCloth(BulletScene& scene, const ClothDesc& desc);

    uint32_t getFlags() const override { return m_Flags; }
    void setFlags(uint32_t flags) override;
    void setThickness(float value) override
    {
        SetValue(m_Thickness, ClothThicknessInRange(value, "thickness"), "thickness");
    }
    float getThickness() const override { return m_Thickness; }
    void setSelfCollisionThickness(float value) override
    {
        SetValue(m_SelfCollisionThickness, ClothThicknessInRange(value, "self-collision thickness"),
                 "self-collision thickness");
    }
    float getSelfCollisionThickness() const override { return m_SelfCollisionThickness; }
    void setBendingStiffness(float value) override;
    float getBendingStiffness() const override { return m_Bending; }
    void setStretchingStiffness(float value) override;
    float getStretchingStiffness() const override { return m_Stretching; }
    void setDampingCoefficient(float value) override;
    float getDampingCoefficient() const override { return m_Damping; }
    void setFriction(float value) override { SetValue(m_Friction, value, "friction"); }
    float getFriction() const override { return m_Friction; }
    void setPressure(float value) override;
    float getPressure() const override { return m_Pressure; }
    void setTearFactor(float value) override;
    float getTearFactor() const override { return m_TearFactor; }
    void setAttachmentTearFactor(float value) override;
    void setAttachmentResponseCoefficient(float value) override
    {
        SetValue(m_AttachmentResponse, value, "attachment response");
    }
    void setCollisionResponseCoefficient(float value) override
    {
        SetValue(m_CollisionResponse, value, "collision response");
    }
    float getDensity() const override { return m_Density; }
    void setExternalAcceleration(const Vec3& acceleration) override;
    Vec3 getExternalAcceleration() const override { return m_Acceleration; }
    bool isSleeping() const override { return m_Sleeping; }
    void putToSleep() override;
    void wakeUp(float) override { m_Sleeping = false; }
    int attachToShape(Shape& shape, uint32_t attachmentFlags) override;
    void detachFromShape(Shape& shape) override;
    int getNbAttachedVertices() const override;
    const ClothMesh& getClothMesh() const override { return *m_Mesh; }
    int getNbVertices() const override { return m_Body->m_nodes.size(); }

    bool setConstrainPositions(const Vec3* positions, int count) override;
    bool setConstrainNormals(const Vec3* normals, int count) override;
    bool setConstrainCoefficients(const ClothConstrainCoefficients* coefficients, int count) override;
    bool setPositions(const Vec3* positions, int count) override;

    bool Usable() const { return m_Body != nullptr; }
    void Step(float dt, const btVector3& gravity);
    void WriteResults();

private:
    struct Attachment
    {
        uint64_t shape = 0;
        uint32_t flags = 0;
        std::vector<std::pair<int, btVector3>> vertices;  // vertex, place in the shape's frame
    };

    bool SetValue(float& member, float value, const char* what);
    // A thickness below 0 or above kMaxClothThickness is brought to the
    // nearer end with a message; one that is not finite passes unchanged
    // (SetValue refuses it).
    static float ClothThicknessInRange(float value, const char* what);
    void BuildLinks();
    // After the solve: vertices pushed out of the scene's shapes to the
    // thickness, their velocity into a shape removed and along it slowed
    // by friction; with mutual collision the shape's body takes back part
    // of what the cloth was given.
    void CollideWithScene(float dt);
    void CollideWithShape(const BulletShape& shape, float dt);
    // Pushes a vertex out of a shape; false when it was not within the
    // thickness of it.
    bool PushOut(int node, const btVector3& surfaceNormal, float distance, const BulletShape& shape, float dt);
    // Self collision, the last pass of a step that moves vertices: no
    // vertex ends the step on the other side of a triangle of the cloth's
    // other parts when it passed through that triangle on its way from
    // where it was at the step's start, and none ends nearer such a
    // triangle than the self-collision thickness. Parts closer than that in
    // the cooked mesh are neighbours, not layers.
    void CollideWithItself(float dt);
    // The vertex and triangle pairs whose motion in the step (from the
    // start to where they are now, grown by the thickness) may meet,
    // neighbours and a triangle's own corners left out; by vertex, then
    // triangle.
    void SelfCollisionPairs(float thickness, std::vector<std::pair<int, int>>& pairs);
    void FindRestNeighbours(float thickness);
    // Whether the vertex passed through the triangle's inside on its way in
    // the step and ended on the other side; when it did, side is the sign
    // of the side it started on (against the triangle's normal as its
    // corners run) and weights the corners' share of the point it passed.
    bool SelfCrossing(int node, int face, float& side, btVector3& weights) const;
    // Moves a vertex and a triangle apart: back to the side the vertex
    // started on, or out to the thickness.
    enum Separation
    {
        kApart,
        kNear,
        kPassed,
    };
    Separation SeparateFromTriangle(int node, int face, float thickness);
    void PushApart(int node, int face, const btVector3& normal, float depth, const btVector3& weights);
    bool AttachedTo(uint64_t shape) const;
    // The momentum of the vertices no shape holds.
    btVector3 FreeMomentum() const;
    // Two-way attachments: what the held vertices gave the rest of the
    // cloth in the solve (held: its momentum change short of gravity and
    // the acceleration) pulls their bodies the other way, together with
    // the held vertices' own weight and acceleration (ownStep a unit of
    // mass); clothVelocity is the free vertices' mean velocity.
    void PullTwoWayBodies(const btVector3& held, const btVector3& ownStep, const btVector3& clothVelocity, float dt);
    void ApplyMaterialValues();
    void HoldAttached();
    void HoldConstrained();
    bool ConstraintUsable(const void* values, int count, const char* what) const;
    void Release(int node);
    void ReleaseOverstretchedAttachments();
    void Tear();
    bool SplitVertex(int node, const btVector3& across);
    float RestLength(int a, int b) const
    {
        const Vec3& p = m_Mesh->points[static_cast<size_t>(m_Root[static_cast<size_t>(a)])];
        const Vec3& q = m_Mesh->points[static_cast<size_t>(m_Root[static_cast<size_t>(b)])];
        return (ToBt(p) - ToBt(q)).length();
    }
    int NodeIndex(const btSoftBody::Node* n) const { return static_cast<int>(n - &m_Body->m_nodes[0]); }

    BulletScene& m_Scene;
    std::shared_ptr<const ClothMesh> m_Mesh;
    ClothMeshData m_Data;
    btSoftBodyWorldInfo m_Info;
    std::unique_ptr<btSoftBody> m_Body;
    btSoftBody::Material* m_StretchMaterial = nullptr;
    btSoftBody::Material* m_BendMaterial = nullptr;
    int m_StructuralLinks = 0;
    std::vector<uint32_t> m_Root;     // per vertex: the mesh vertex it came from
    std::vector<uint16_t> m_Parents;  // per torn vertex, in order: the vertex it split from
    std::vector<float> m_Mass;        // per vertex, also while an attachment holds it
    std::vector<Attachment> m_Attachments;
    std::vector<btVector3> m_ConstrainPositions, m_ConstrainNormals;
    std::vector<ClothConstrainCoefficients> m_Coefficients;
    std::vector<BulletShape*> m_TouchedShapes;  // scratch of the collision pass
    std::vector<btVector3> m_Start;             // each vertex where the step found it
    // Self collision: by mesh vertex, the triangles (ascending) within the
    // thickness it was found for in the cooked mesh; and the scratch of the
    // pairs' search.
    std::vector<std::vector<int>> m_RestNeighbours;
    float m_RestNeighboursThickness = -1.0f;
    ClothBoxGrid m_SelfGrid;
    std::vector<btVector3> m_FaceLo, m_FaceHi;
    std::vector<int> m_SelfFound;
    uint32_t m_Flags = 0;
    uint16_t m_Group = 0;
    float m_Thickness, m_SelfCollisionThickness, m_Density, m_Bending, m_Stretching, m_Damping, m_Friction,
        m_Pressure, m_TearFactor, m_CollisionResponse, m_AttachmentResponse, m_AttachmentTearFactor;
    Vec3 m_Acceleration;
    bool m_Sleeping = false;
};

BulletCloth::BulletCloth(BulletScene& scene, const ClothDesc& desc)
    : m_Scene(scene),
      m_Mesh(desc.clothMesh),
      m_Data(desc.meshData),
      m_Flags(desc.flags),
      m_Group(desc.collisionGroup),
      m_Thickness(ClothThicknessInRange(desc.thickness, "thickness")),
      m_SelfCollisionThickness(ClothThicknessInRange(desc.selfCollisionThickness, "self-collision thickness")),
      m_Density(desc.density),
      m_Bending(desc.bendingStiffness),
      m_Stretching(desc.stretchingStiffness),
      m_Damping(desc.dampingCoefficient),
      m_Friction(desc.friction),
      m_Pressure(desc.pressure),
      m_TearFactor(desc.tearFactor),
      m_CollisionResponse(desc.collisionResponseCoefficient),
      m_AttachmentResponse(desc.attachmentResponseCoefficient),
      m_AttachmentTearFactor(desc.attachmentTearFactor),
      m_Acceleration(desc.externalAcceleration)
{
    userData = desc.userData;
    const size_t count = m_Mesh->points.size();
    // Each vertex weighs a third of its triangles' area times the density.
    m_Mass.assign(count, 0.0f);
    double area = 0.0;
    for (size_t t = 0; t + 2 < m_Mesh->triangles.size(); t += 3)
    {
        const uint32_t* v = &m_Mesh->triangles[t];
        const btVector3 a = ToBt(m_Mesh->points[v[0]]), b = ToBt(m_Mesh->points[v[1]]),
                        c = ToBt(m_Mesh->points[v[2]]);
        const float third = 0.5f * (b - a).cross(c - a).length() / 3.0f;
        area += 3.0 * third;
        for (int k = 0; k < 3; ++k)
            m_Mass[v[k]] += third * m_Density;
    }
    if (!(area > 1e-12))
    {
        KitError("Physics: a cloth mesh without area is refused");
        return;
    }
    const float fallback = static_cast<float>(area) * m_Density / static_cast<float>(count);
    for (float& m : m_Mass)
        m = m > 0.0f ? m : fallback;
    m_Info.air_density = 0;
    m_Info.m_gravity = btVector3(0, 0, 0);
    std::vector<btVector3> start(count);
    std::vector<btScalar> masses(count);
    for (size_t i = 0; i < count; ++i)
    {
        start[i] = ToBt(m_Mesh->points[i]);
        masses[i] = m_Mass[i];
    }
    m_Body = std::make_unique<btSoftBody>(&m_Info, static_cast<int>(count), start.data(), masses.data());
    m_StretchMaterial = m_Body->appendMaterial();
    m_BendMaterial = m_Body->appendMaterial();
    for (size_t t = 0; t + 2 < m_Mesh->triangles.size(); t += 3)
        m_Body->appendFace(static_cast<int>(m_Mesh->triangles[t]), static_cast<int>(m_Mesh->triangles[t + 1]),
                           static_cast<int>(m_Mesh->triangles[t + 2]));
    m_Root.resize(count);
    for (size_t i = 0; i < count; ++i)
        m_Root[i] = static_cast<uint32_t>(i);
    m_Body->m_cfg.piterations = std::clamp(desc.solverIterations, 1, 255);
    m_Body->m_cfg.kVCF = 1;
    BuildLinks();
    ApplyMaterialValues();
    if (desc.wakeUpCounter <= 0.0f)
        m_Sleeping = true;
    WriteResults();
}

bool BulletCloth::SetValue(float& member, float value, const char* what)
{
    if (!std::isfinite(value))
    {
        KitError(std::string("Physics: a cloth's ") + what + " is not finite; it is left as it was");
        return false;
    }
    member = value;
    return true;
}

void BulletCloth::setFlags(uint32_t flags)
{
    const bool relink = ((flags ^ m_Flags) & kClothBending) != 0;
    m_Flags = flags;
    if (relink)
        BuildLinks();
    ApplyMaterialValues();
}

void BulletCloth::setBendingStiffness(float value)
{
    if (SetValue(m_Bending, std::clamp(value, 0.0f, 1.0f), "bending stiffness"))
    {
        BuildLinks();
        ApplyMaterialValues();
    }
}

void BulletCloth::setStretchingStiffness(float value)
{
    // The library divides by the stiffness.
    if (SetValue(m_Stretching, std::clamp(value, 1e-4f, 1.0f), "stretching stiffness"))
        ApplyMaterialValues();
}

void BulletCloth::setDampingCoefficient(float value)
{
    if (SetValue(m_Damping, std::clamp(value, 0.0f, 1.0f), "damping"))
        ApplyMaterialValues();
}

void BulletCloth::setPressure(float value)
{
    if (SetValue(m_Pressure, std::max(value, 0.0f), "pressure"))
        ApplyMaterialValues();
}

void BulletCloth::setTearFactor(float value)
{
    SetValue(m_TearFactor, std::max(value, 1.0f), "tear factor");
}

void BulletCloth::setAttachmentTearFactor(float value)
{
    SetValue(m_AttachmentTearFactor, std::max(value, 1.0f), "attachment tear factor");
}

void BulletCloth::setExternalAcceleration(const Vec3& acceleration)
{
    if (!KitFinite(acceleration))
    {
        KitError("Physics: a cloth's acceleration is not finite; it is left as it was");
        return;
    }
    m_Acceleration = acceleration;
}

void BulletCloth::putToSleep()
{
    m_Sleeping = true;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        m_Body->m_nodes[i].m_v.setZero();
}

bool BulletCloth::ConstraintUsable(const void* values, int count, const char* what) const
{
    if (!values || count != m_Body->m_nodes.size())
    {
        KitError(std::string("Physics: a cloth's ") + what + " must be given for each of its vertices; they are refused");
        return false;
    }
    const float* f = static_cast<const float*>(values);
    const size_t floats = static_cast<size_t>(count) * (std::string(what) == "constrain coefficients" ? 4u : 3u);
    for (size_t i = 0; i < floats; ++i)
    {
        if (!std::isfinite(f[i]))
        {
            KitError(std::string("Physics: a cloth's ") + what + " hold a value that is not finite; they are refused");
            return false;
        }
    }
    return true;
}

bool BulletCloth::setConstrainPositions(const Vec3* positions, int count)
{
    if (!ConstraintUsable(positions, count, "constrain positions"))
        return false;
    m_ConstrainPositions.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        m_ConstrainPositions[static_cast<size_t>(i)] = ToBt(positions[i]);
    return true;
}

bool BulletCloth::setConstrainNormals(const Vec3* normals, int count)
{
    if (!ConstraintUsable(normals, count, "constrain normals"))
        return false;
    m_ConstrainNormals.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        m_ConstrainNormals[static_cast<size_t>(i)] = ToBt(normals[i]);
    return true;
}

bool BulletCloth::setConstrainCoefficients(const ClothConstrainCoefficients* coefficients, int count)
{
    static_assert(sizeof(ClothConstrainCoefficients) == 4 * sizeof(float), "four floats a vertex");
    if (!ConstraintUsable(coefficients, count, "constrain coefficients"))
        return false;
    m_Coefficients.assign(coefficients, coefficients + count);
    return true;
}

bool BulletCloth::setPositions(const Vec3* positions, int count)
{
    if (!ConstraintUsable(positions, count, "positions"))
        return false;
    for (int i = 0; i < count; ++i)
    {
        btSoftBody::Node& n = m_Body->m_nodes[i];
        n.m_x = n.m_q = ToBt(positions[i]);
        n.m_v.setZero();
    }
    return true;
}

void BulletCloth::HoldConstrained()
{
    const int count = m_Body->m_nodes.size();
    if (static_cast<int>(m_ConstrainPositions.size()) != count || static_cast<int>(m_Coefficients.size()) != count)
        return;
    for (int i = 0; i < count; ++i)
    {
        btSoftBody::Node& n = m_Body->m_nodes[i];
        const btVector3& p = m_ConstrainPositions[static_cast<size_t>(i)];
        const float reach = std::max(m_Coefficients[static_cast<size_t>(i)].maxDistance, 0.0f);
        const btVector3 away = n.m_x - p;
        const float distance = away.length();
        if (distance > reach)
        {
            const btVector3 outward = away / distance;
            n.m_x = p + outward * reach;
            // The velocity that would leave the sphere goes with the pull back.
            n.m_v -= outward * std::max(n.m_v.dot(outward), 0.0f);
        }
    }
}

void BulletCloth::ApplyMaterialValues()
{
    m_StretchMaterial->m_kLST = std::max(m_Stretching, 1e-4f);
    m_BendMaterial->m_kLST = std::max(m_Bending, 1e-4f);
    m_Body->m_cfg.kDP = (m_Flags & kClothDamping) ? m_Damping : 0.0f;
    m_Body->m_cfg.kPR = (m_Flags & kClothPressure) ? m_Pressure : 0.0f;
    m_Body->updateLinkConstants();
    // Pressure pushes on each vertex by its share of the area.
    m_Body->updateArea();
    m_Body->updateNormals();
}

void BulletCloth::BuildLinks()
{
    m_Body->m_links.resize(0);
    std::set<std::pair<int, int>> edges;
    std::map<std::pair<int, int>, std::vector<int>> opposite;  // edge → the third vertex of each triangle
    for (int f = 0; f < m_Body->m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = m_Body->m_faces[f];
        const int v[3] = {NodeIndex(face.m_n[0]), NodeIndex(face.m_n[1]), NodeIndex(face.m_n[2])};
        for (int k = 0; k < 3; ++k)
        {
            const auto edge = std::minmax(v[k], v[(k + 1) % 3]);
            edges.insert(edge);
            opposite[edge].push_back(v[(k + 2) % 3]);
        }
    }
    for (const auto& e : edges)
        m_Body->appendLink(e.first, e.second, m_StretchMaterial, false);
    m_StructuralLinks = m_Body->m_links.size();
    if ((m_Flags & kClothBending) && m_Bending > 0.0f)
    {
        std::set<std::pair<int, int>> across;
        for (const auto& [edge, third] : opposite)
        {
            for (size_t i = 0; i + 1 < third.size(); ++i)
            {
                for (size_t j = i + 1; j < third.size(); ++j)
                {
                    if (third[i] != third[j])
                        across.insert(std::minmax(third[i], third[j]));
                }
            }
        }
        for (const auto& e : across)
        {
            if (!edges.count(e))
                m_Body->appendLink(e.first, e.second, m_BendMaterial, false);
        }
    }
    for (int l = 0; l < m_Body->m_links.size(); ++l)
    {
        btSoftBody::Link& link = m_Body->m_links[l];
        link.m_rl = RestLength(NodeIndex(link.m_n[0]), NodeIndex(link.m_n[1]));
        link.m_c1 = link.m_rl * link.m_rl;
    }
    m_Body->updateLinkConstants();
}

float BulletCloth::ClothThicknessInRange(float value, const char* what)
{
    if (!std::isfinite(value))
        return value;
    if (value < 0.0f)
    {
        KitError(std::string("Physics: a cloth's ") + what + " of " + std::to_string(value) +
                 " is below 0; it is raised to 0");
        return 0.0f;
    }
    if (value > kMaxClothThickness)
    {
        KitError(std::string("Physics: a cloth's ") + what + " of " + std::to_string(value) +
                 " is above the largest; it is lowered to " + std::to_string(kMaxClothThickness));
        return kMaxClothThickness;
    }
    return value;
}

namespace
{
// The point of triangle abc nearest p, with its barycentric weights.
btVector3 ClothNearestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c,
                                 btVector3& weights)
{
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
    {
        weights.setValue(1, 0, 0);
        return a;
    }
    const btVector3 bp = p - b;
    const float d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0.0f && d4 <= d3)
    {
        weights.setValue(0, 1, 0);
        return b;
    }
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
    {
        const float v = d1 / (d1 - d3);
        weights.setValue(1 - v, v, 0);
        return a + ab * v;
    }
    const btVector3 cp = p - c;
    const float d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0.0f && d5 <= d6)
    {
        weights.setValue(0, 0, 1);
        return c;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
    {
        const float w = d2 / (d2 - d6);
        weights.setValue(1 - w, 0, w);
        return a + ac * w;
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
    {
        const float w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        weights.setValue(0, 1 - w, w);
        return b + (c - b) * w;
    }
    const float denom = 1.0f / (va + vb + vc);
    const float v = vb * denom, w = vc * denom;
    weights.setValue(1 - v - w, v, w);
    return a + ab * v + ac * w;
}

struct ClothTriangleCollector final : btTriangleCallback
{
    std::vector<btVector3> corners;
    void processTriangle(btVector3* triangle, int, int) override
    {
        corners.insert(corners.end(), {triangle[0], triangle[1], triangle[2]});
    }
};

// The signed distance of a local point from a box, sphere or capsule, and
// the outward normal there; false for other kinds.
bool ClothPrimitiveDistance(const btCollisionShape& shape, const btVector3& p, float& distance, btVector3& normal)
{
    if (auto* box = dynamic_cast<const btBoxShape*>(&shape))
    {
        const btVector3 e = box->getHalfExtentsWithMargin();
        const btVector3 q(std::fabs(p.x()) - e.x(), std::fabs(p.y()) - e.y(), std::fabs(p.z()) - e.z());
        if (q.x() > 0.0f || q.y() > 0.0f || q.z() > 0.0f)
        {
            const btVector3 nearest(std::clamp(p.x(), -e.x(), e.x()), std::clamp(p.y(), -e.y(), e.y()),
                                    std::clamp(p.z(), -e.z(), e.z()));
            const btVector3 away = p - nearest;
            distance = away.length();
            normal = away / distance;
            return true;
        }
        // Inside: out through the nearest face.
        const int axis = q.x() >= q.y() && q.x() >= q.z() ? 0 : (q.y() >= q.z() ? 1 : 2);
        distance = q[axis];
        normal.setZero();
        normal[axis] = p[axis] >= 0.0f ? 1.0f : -1.0f;
        return true;
    }
    btVector3 centre(0, 0, 0);
    float radius = 0.0f;
    if (auto* sphere = dynamic_cast<const btSphereShape*>(&shape))
        radius = sphere->getRadius();
    else if (auto* capsule = dynamic_cast<const btCapsuleShape*>(&shape))
    {
        const float h = capsule->getHalfHeight();
        centre.setY(std::clamp(p.y(), -h, h));
        radius = capsule->getRadius();
    }
    else
        return false;
    const btVector3 away = p - centre;
    const float length = away.length();
    // At the very centre any way out will do: up.
    normal = length > 1e-7f ? away / length : btVector3(0, 1, 0);
    distance = length - radius;
    return true;
}
}  // namespace

bool BulletCloth::AttachedTo(uint64_t shape) const
{
    for (const Attachment& a : m_Attachments)
    {
        if (a.shape == shape)
            return true;
    }
    return false;
}

bool BulletCloth::PushOut(int node, const btVector3& surfaceNormal, float distance, const BulletShape& shape,
                          float dt)
{
    if (!(distance < m_Thickness))
        return false;
    btSoftBody::Node& n = m_Body->m_nodes[node];
    const float depth = m_Thickness - distance;
    n.m_x += surfaceNormal * depth;
    btRigidBody* body = shape.actor->body.get();
    const bool moving = body && !(shape.actor->bodyFlags & kBodyKinematic);
    const btVector3 at = body ? n.m_x - body->getCenterOfMassPosition() : btVector3(0, 0, 0);
    const btVector3 carried = body ? body->getVelocityInLocalPoint(at) : btVector3(0, 0, 0);
    // Friction on the step's motion along the surface, relative to the
    // shape: held while it is within the friction's share of the depth the
    // vertex was pushed out by (which grows with the push on the surface),
    // else slowed by that share.
    const btVector3 moved = (n.m_x - n.m_q) - carried * dt;
    const btVector3 along = moved - surfaceNormal * moved.dot(surfaceNormal);
    const float slide = along.length();
    const float hold = m_Friction * depth;
    const float keep = slide > hold ? 1.0f - hold / slide : 0.0f;
    n.m_x -= along * (1.0f - keep);
    const btVector3 before = n.m_v;
    btVector3 relative = n.m_v - carried;
    const float into = std::min(relative.dot(surfaceNormal), 0.0f);
    const btVector3 normalPart = surfaceNormal * (relative.dot(surfaceNormal) - into);
    relative = normalPart + (relative - surfaceNormal * relative.dot(surfaceNormal)) * keep;
    n.m_v = carried + relative;
    if (moving && (m_Flags & kClothCollisionTwoWay) && m_CollisionResponse > 0.0f && dt > 0.0f)
    {
        const btVector3 impulse = (n.m_v - before) * (-m_Mass[static_cast<size_t>(node)] * m_CollisionResponse);
        body->activate(true);
        body->applyImpulse(impulse, at);
    }
    return true;
}

void BulletCloth::CollideWithShape(const BulletShape& shape, float dt)
{
    const btTransform frame = shape.WorldTransform();
    btVector3 lo, hi;
    shape.shape->getAabb(frame, lo, hi);
    const btVector3 reach(m_Thickness, m_Thickness, m_Thickness);
    lo -= reach;
    hi += reach;
    const int count = m_Body->m_nodes.size();
    const bool field = shape.type == kShapeHeightField;
    const bool mesh = shape.type == kShapeMesh || field;
    const btConcaveShape* concave = nullptr;
    btTransform concaveFrame = frame;
    if (mesh)
    {
        concave = static_cast<const btConcaveShape*>(field ? shape.inner.get() : shape.shape.get());
        if (field)
            concaveFrame = frame * static_cast<const btCompoundShape*>(shape.shape.get())->getChildTransform(0);
    }
    ClothTriangleCollector triangles;
    for (int i = 0; i < count; ++i)
    {
        btSoftBody::Node& n = m_Body->m_nodes[i];
        if (n.m_im <= 0.0f)
            continue;
        const btVector3& x = n.m_x;
        if (x.x() < lo.x() || x.y() < lo.y() || x.z() < lo.z() || x.x() > hi.x() || x.y() > hi.y() ||
            x.z() > hi.z())
            continue;
        float distance = 0.0f;
        btVector3 normal;
        if (shape.type == kShapeConvex)
        {
            const auto* convex = static_cast<const btConvexShape*>(shape.shape.get());
            btGjkEpaSolver2::sResults result;
            const float signedDistance = btGjkEpaSolver2::SignedDistance(x, 0.0f, convex, frame, result);
            // One witness is the vertex itself; the other lies on the hull.
            const btVector3 surface =
                (result.witnesses[0] - x).length2() >= (result.witnesses[1] - x).length2() ? result.witnesses[0]
                                                                                           : result.witnesses[1];
            const btVector3 away = x - surface;
            const float length = away.length();
            if (!std::isfinite(signedDistance) || length < 1e-7f || signedDistance >= SIMD_INFINITY)
                continue;
            // The library rounds a hull by its margin; the cloth meets the hull itself.
            distance = signedDistance + convex->getMargin();
            normal = signedDistance >= 0.0f ? away / length : -away / length;
            PushOut(i, normal, distance, shape, dt);
            continue;
        }
        if (!mesh)
        {
            if (ClothPrimitiveDistance(*shape.shape, frame.invXform(x), distance, normal))
                PushOut(i, frame.getBasis() * normal, distance, shape, dt);
            continue;
        }
        // Triangles: from the side the vertex came from (a height field
        // from above), so a fast vertex is not pushed on through.
        btVector3 p = concaveFrame.invXform(n.m_x);
        const btVector3 q = concaveFrame.invXform(n.m_q);
        btVector3 qlo = p, qhi = p;
        qlo.setMin(q);
        qhi.setMax(q);
        triangles.corners.clear();
        concave->processAllTriangles(&triangles, qlo - reach, qhi + reach);
        for (size_t t = 0; t + 2 < triangles.corners.size(); t += 3)
        {
            const btVector3& a = triangles.corners[t];
            const btVector3& b = triangles.corners[t + 1];
            const btVector3& c = triangles.corners[t + 2];
            btVector3 face = (b - a).cross(c - a);
            const float area = face.length();
            if (area < 1e-12f)
                continue;
            face /= area;
            float side = 1.0f;
            if (field)
                side = face.y() >= 0.0f ? 1.0f : -1.0f;
            else
            {
                const float before = (q - a).dot(face);
                side = (before != 0.0f ? before : (p - a).dot(face)) >= 0.0f ? 1.0f : -1.0f;
            }
            const btVector3 outward = face * side;
            btVector3 weights;
            const btVector3 nearest = ClothNearestOnTriangle(p, a, b, c, weights);
            const float height = (p - a).dot(outward);
            const btVector3 onPlane = p - outward * height;
            const bool over = (ClothNearestOnTriangle(onPlane, a, b, c, weights) - onPlane).length2() < 1e-12f;
            if (height < 0.0f && over)
            {
                distance = height;
                normal = outward;
            }
            else
            {
                const btVector3 away = p - nearest;
                distance = away.length();
                normal = distance > 1e-7f ? away / distance : outward;
            }
            if (PushOut(i, concaveFrame.getBasis() * normal, distance, shape, dt))
                p = concaveFrame.invXform(n.m_x);
        }
    }
}

void BulletCloth::CollideWithScene(float dt)
{
    const int count = m_Body->m_nodes.size();
    if (count == 0)
        return;
    btVector3 lo = m_Body->m_nodes[0].m_x, hi = lo;
    for (int i = 0; i < count; ++i)
    {
        lo.setMin(m_Body->m_nodes[i].m_x);
        hi.setMax(m_Body->m_nodes[i].m_x);
        lo.setMin(m_Body->m_nodes[i].m_q);
        hi.setMax(m_Body->m_nodes[i].m_q);
    }
    const btVector3 reach(m_Thickness, m_Thickness, m_Thickness);
    m_Scene.ClothShapes(lo - reach, hi + reach, m_Group, m_TouchedShapes);
    for (const BulletShape* shape : m_TouchedShapes)
    {
        if (!AttachedTo(shape->id))
            CollideWithShape(*shape, dt);
    }
}

namespace
{
// The passes that move layers apart before what is still crossed goes back
// to where the step found it, and the rounds of that.
constexpr int kSelfCollisionPasses = 4;
constexpr int kSelfCollisionRevertRounds = 16;

// The roots in [0, 1] of c0 + c1 t + c2 t² + c3 t³, ascending: the cubic is
// cut at its turning points, and in each piece that changes sign the root
// is closed in on by false position (with the stuck end's value halved, so
// that it does not crawl).
int ClothCubicRoots(const double c[4], double roots[3])
{
    auto f = [c](double t) { return ((c[3] * t + c[2]) * t + c[1]) * t + c[0]; };
    double cuts[4] = {0.0, 1.0, 1.0, 1.0};
    int count = 1;
    // Turning points: 3 c3 t² + 2 c2 t + c1 = 0.
    const double a = 3.0 * c[3], b = 2.0 * c[2];
    if (std::fabs(a) > 1e-300)
    {
        const double disc = b * b - 4.0 * a * c[1];
        if (disc >= 0.0)
        {
            const double r = std::sqrt(disc);
            double t1 = (-b - r) / (2.0 * a), t2 = (-b + r) / (2.0 * a);
            if (t1 > t2)
                std::swap(t1, t2);
            for (double t : {t1, t2})
                if (t > 0.0 && t < 1.0)
                    cuts[count++] = t;
        }
    }
    else if (std::fabs(b) > 1e-300)
    {
        const double t = -c[1] / b;
        if (t > 0.0 && t < 1.0)
            cuts[count++] = t;
    }
    cuts[count++] = 1.0;
    int found = 0;
    for (int i = 0; i + 1 < count; ++i)
    {
        double lo = cuts[i], hi = cuts[i + 1];
        double flo = f(lo), fhi = f(hi);
        if (flo == 0.0)
        {
            if (found == 0 || roots[found - 1] != lo)
                roots[found++] = lo;
            continue;
        }
        if ((flo < 0.0) == (fhi < 0.0) && fhi != 0.0)
            continue;
        int stuck = 0;
        for (int k = 0; k < 40 && hi - lo > 1e-9; ++k)
        {
            const double mid = fhi == flo ? 0.5 * (lo + hi) : std::clamp(lo - flo * (hi - lo) / (fhi - flo), lo, hi);
            const double fmid = f(mid);
            if (fmid == 0.0)
            {
                lo = hi = mid;
                break;
            }
            if ((fmid < 0.0) == (flo < 0.0))
            {
                lo = mid;
                flo = fmid;
                if (stuck == -1)
                    fhi *= 0.5;
                stuck = -1;
            }
            else
            {
                hi = mid;
                fhi = fmid;
                if (stuck == 1)
                    flo *= 0.5;
                stuck = 1;
            }
        }
        if (found == 0 || roots[found - 1] != hi)
            roots[found++] = hi;
        if (found == 3)
            break;
    }
    return found;
}

// Double precision for the crossing test: the cubic of a fast vertex near a
// large triangle loses its small roots in floats.
struct ClothPoint
{
    double x, y, z;
    ClothPoint(const btVector3& v) : x(v.x()), y(v.y()), z(v.z()) {}
    ClothPoint(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    ClothPoint operator-(const ClothPoint& o) const { return {x - o.x, y - o.y, z - o.z}; }
    ClothPoint operator+(const ClothPoint& o) const { return {x + o.x, y + o.y, z + o.z}; }
    ClothPoint operator*(double s) const { return {x * s, y * s, z * s}; }
    double dot(const ClothPoint& o) const { return x * o.x + y * o.y + z * o.z; }
    ClothPoint cross(const ClothPoint& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
};
}  // namespace

void ClothBoxGrid::Build(const std::vector<btVector3>& lo, const std::vector<btVector3>& hi, float cellSize)
{
    cell = cellSize;
    entries.clear();
    large.clear();
    for (size_t b = 0; b < lo.size(); ++b)
    {
        int64_t from[3], to[3];
        if (!Cells(lo[b], hi[b], from, to))
        {
            large.push_back(static_cast<int>(b));
            continue;
        }
        for (int64_t x = from[0]; x <= to[0]; ++x)
            for (int64_t y = from[1]; y <= to[1]; ++y)
                for (int64_t z = from[2]; z <= to[2]; ++z)
                    entries.emplace_back(Key(x, y, z), static_cast<int>(b));
    }
    std::sort(entries.begin(), entries.end());
}

bool ClothBoxGrid::Cells(const btVector3& lo, const btVector3& hi, int64_t from[3], int64_t to[3]) const
{
    int64_t cells = 1;
    for (int k = 0; k < 3; ++k)
    {
        // Far-off values stay within the integers (the cells wrap in the key).
        from[k] = static_cast<int64_t>(std::clamp(std::floor(lo[k] / cell), -1e15f, 1e15f));
        to[k] = static_cast<int64_t>(std::clamp(std::floor(hi[k] / cell), -1e15f, 1e15f));
        cells *= to[k] - from[k] + 1;
        if (cells > kMostCells)
            return false;
    }
    return true;
}

void ClothBoxGrid::Query(const btVector3& lo, const btVector3& hi, int all, std::vector<int>& out) const
{
    out = large;
    int64_t from[3], to[3];
    if (!Cells(lo, hi, from, to))
    {
        for (int b = 0; b < all; ++b)
            out.push_back(b);
    }
    else
    {
        for (int64_t x = from[0]; x <= to[0]; ++x)
            for (int64_t y = from[1]; y <= to[1]; ++y)
                for (int64_t z = from[2]; z <= to[2]; ++z)
                {
                    const int64_t key = Key(x, y, z);
                    auto it = std::lower_bound(entries.begin(), entries.end(), std::make_pair(key, -1));
                    for (; it != entries.end() && it->first == key; ++it)
                        out.push_back(it->second);
                }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

void BulletCloth::FindRestNeighbours(float h)
{
    // Triangles of the cooked mesh within the thickness of each of its
    // vertices: by mesh vertex and triangle, which tearing keeps.
    const size_t points = m_Mesh->points.size();
    const size_t faces = m_Mesh->triangles.size() / 3;
    std::vector<btVector3> lo(faces), hi(faces);
    float edges = 0.0f;
    for (size_t f = 0; f < faces; ++f)
    {
        const btVector3 a = ToBt(m_Mesh->points[m_Mesh->triangles[3 * f]]);
        const btVector3 b = ToBt(m_Mesh->points[m_Mesh->triangles[3 * f + 1]]);
        const btVector3 c = ToBt(m_Mesh->points[m_Mesh->triangles[3 * f + 2]]);
        lo[f] = a;
        hi[f] = a;
        lo[f].setMin(b);
        lo[f].setMin(c);
        hi[f].setMax(b);
        hi[f].setMax(c);
        lo[f] -= btVector3(h, h, h);
        hi[f] += btVector3(h, h, h);
        edges += (b - a).length() + (c - b).length() + (a - c).length();
    }
    ClothBoxGrid grid;
    grid.Build(lo, hi, std::max({h, edges / (3.0f * static_cast<float>(std::max<size_t>(faces, 1))), 1e-3f}));
    m_RestNeighbours.assign(points, {});
    std::vector<int> found;
    for (size_t v = 0; v < points; ++v)
    {
        const btVector3 p = ToBt(m_Mesh->points[v]);
        grid.Query(p, p, static_cast<int>(faces), found);
        for (int f : found)
        {
            btVector3 weights;
            const uint32_t* t = &m_Mesh->triangles[3 * static_cast<size_t>(f)];
            const btVector3 nearest = ClothNearestOnTriangle(p, ToBt(m_Mesh->points[t[0]]), ToBt(m_Mesh->points[t[1]]),
                                                             ToBt(m_Mesh->points[t[2]]), weights);
            if ((p - nearest).length2() < h * h)
                m_RestNeighbours[v].push_back(f);
        }
    }
    m_RestNeighboursThickness = h;
}

void BulletCloth::SelfCollisionPairs(float h, std::vector<std::pair<int, int>>& pairs)
{
    pairs.clear();
    if (m_RestNeighboursThickness != h)
        FindRestNeighbours(h);
    const int count = m_Body->m_nodes.size();
    const int faces = m_Body->m_faces.size();
    auto swept = [this](int node, btVector3& lo, btVector3& hi) {
        lo = m_Body->m_nodes[node].m_x;
        hi = lo;
        lo.setMin(m_Start[static_cast<size_t>(node)]);
        hi.setMax(m_Start[static_cast<size_t>(node)]);
    };
    // Cells of the mean swept box's largest side, the thickness added: a
    // triangle goes into the few cells its swept box covers, a vertex
    // looks into those of its own swept box.
    float sides = 0.0f;
    const btVector3 grow(h, h, h);
    m_FaceLo.resize(static_cast<size_t>(faces));
    m_FaceHi.resize(static_cast<size_t>(faces));
    for (int f = 0; f < faces; ++f)
    {
        const btSoftBody::Face& face = m_Body->m_faces[f];
        btVector3& lo = m_FaceLo[static_cast<size_t>(f)];
        btVector3& hi = m_FaceHi[static_cast<size_t>(f)];
        swept(NodeIndex(face.m_n[0]), lo, hi);
        for (int k = 1; k < 3; ++k)
        {
            btVector3 l, u;
            swept(NodeIndex(face.m_n[k]), l, u);
            lo.setMin(l);
            hi.setMax(u);
        }
        lo -= grow;
        hi += grow;
        const btVector3 extent = hi - lo;
        // A damaged box (a value far beyond the scene) does not set the
        // size for the others.
        sides += std::min(std::max({extent.x(), extent.y(), extent.z()}), 1e6f);
    }
    m_SelfGrid.Build(m_FaceLo, m_FaceHi, std::max(sides / static_cast<float>(faces), 1e-3f));
    for (int i = 0; i < count; ++i)
    {
        btVector3 lo, hi;
        swept(i, lo, hi);
        m_SelfGrid.Query(lo, hi, faces, m_SelfFound);
        const btSoftBody::Node* n = &m_Body->m_nodes[i];
        const std::vector<int>& neighbours = m_RestNeighbours[m_Root[static_cast<size_t>(i)]];
        for (int f : m_SelfFound)
        {
            const btVector3& flo = m_FaceLo[static_cast<size_t>(f)];
            const btVector3& fhi = m_FaceHi[static_cast<size_t>(f)];
            if (hi.x() < flo.x() || hi.y() < flo.y() || hi.z() < flo.z() || lo.x() > fhi.x() || lo.y() > fhi.y() ||
                lo.z() > fhi.z())
                continue;
            const btSoftBody::Face& face = m_Body->m_faces[f];
            if (face.m_n[0] == n || face.m_n[1] == n || face.m_n[2] == n)
                continue;
            if (n->m_im + face.m_n[0]->m_im + face.m_n[1]->m_im + face.m_n[2]->m_im <= 0.0f)
                continue;
            // Neighbours in the cooked mesh are not layers.
            if (std::binary_search(neighbours.begin(), neighbours.end(), f))
                continue;
            pairs.emplace_back(i, f);
        }
    }
}

bool BulletCloth::SelfCrossing(int node, int face, float& side, btVector3& weights) const
{
    const btSoftBody::Face& f = m_Body->m_faces[face];
    const int corner[3] = {NodeIndex(f.m_n[0]), NodeIndex(f.m_n[1]), NodeIndex(f.m_n[2])};
    auto start = [this](int k) { return ClothPoint(m_Start[static_cast<size_t>(k)]); };
    auto end = [this](int k) { return ClothPoint(m_Body->m_nodes[k].m_x); };
    // Everything from the first corner: p(t) = p0 + t dp, and so on.
    const ClothPoint a0 = start(corner[0]), da = end(corner[0]) - a0;
    const ClothPoint p0 = start(node) - a0, dp = end(node) - a0 - da - p0;
    const ClothPoint b0 = start(corner[1]) - a0, db = end(corner[1]) - a0 - da - b0;
    const ClothPoint c0 = start(corner[2]) - a0, dc = end(corner[2]) - a0 - da - c0;
    // (p − a) · ((b − a) × (c − a)) over the step.
    const ClothPoint n0 = b0.cross(c0), n1 = b0.cross(dc) + db.cross(c0), n2 = db.cross(dc);
    const double cubic[4] = {p0.dot(n0), p0.dot(n1) + dp.dot(n0), p0.dot(n2) + dp.dot(n1), dp.dot(n2)};
    const double atStart = cubic[0];
    const double atEnd = cubic[0] + cubic[1] + cubic[2] + cubic[3];
    // On the triangle's plane at the start, or back on its side at the
    // end: nothing passed (nearness is the thickness pass's business).
    if (atStart == 0.0 || (atStart < 0.0) == (atEnd < 0.0))
        return false;
    double roots[3];
    const int count = ClothCubicRoots(cubic, roots);
    const double scale = std::sqrt(std::max({b0.dot(b0), c0.dot(c0), (c0 - b0).dot(c0 - b0)}));
    for (int r = 0; r < count; ++r)
    {
        const double t = roots[r];
        const ClothPoint p = p0 + dp * t, b = b0 + db * t, c = c0 + dc * t;
        // The point on the plane at t, as weights of the corners.
        const ClothPoint n = b.cross(c);
        const double area = n.dot(n);
        if (!(area > 0.0))
            continue;
        const double wb = p.cross(c).dot(n) / area, wc = b.cross(p).dot(n) / area, wa = 1.0 - wb - wc;
        // Within a sliver of the edges: a vertex through the edge two
        // triangles share is met by one of them.
        const double slack = 1e-4 * scale / std::sqrt(area) * scale;
        if (wa < -slack || wb < -slack || wc < -slack)
            continue;
        side = atStart > 0.0 ? 1.0f : -1.0f;
        weights.setValue(static_cast<float>(std::max(wa, 0.0)), static_cast<float>(std::max(wb, 0.0)),
                         static_cast<float>(std::max(wc, 0.0)));
        weights /= std::max(weights.x() + weights.y() + weights.z(), 1e-12f);
        return true;
    }
    return false;
}

void BulletCloth::PushApart(int node, int face, const btVector3& normal, float depth, const btVector3& weights)
{
    btSoftBody::Node& n = m_Body->m_nodes[node];
    btSoftBody::Node* corner[3] = {m_Body->m_faces[face].m_n[0], m_Body->m_faces[face].m_n[1],
                                   m_Body->m_faces[face].m_n[2]};
    const float share = n.m_im + weights.x() * weights.x() * corner[0]->m_im +
                        weights.y() * weights.y() * corner[1]->m_im + weights.z() * weights.z() * corner[2]->m_im;
    if (share <= 0.0f)
        return;
    const float s = depth / share;
    n.m_x += normal * (s * n.m_im);
    for (int k = 0; k < 3; ++k)
        corner[k]->m_x -= normal * (s * corner[k]->m_im * weights[k]);
    // The speed at which they were closing is taken away the same way.
    const btVector3 faceVelocity =
        corner[0]->m_v * weights.x() + corner[1]->m_v * weights.y() + corner[2]->m_v * weights.z();
    const float approach = (n.m_v - faceVelocity).dot(normal);
    if (approach < 0.0f)
    {
        const float j = -approach / share;
        n.m_v += normal * (j * n.m_im);
        for (int k = 0; k < 3; ++k)
            corner[k]->m_v -= normal * (j * corner[k]->m_im * weights[k]);
    }
}

BulletCloth::Separation BulletCloth::SeparateFromTriangle(int node, int face, float h)
{
    const btSoftBody::Face& f = m_Body->m_faces[face];
    const btVector3& p = m_Body->m_nodes[node].m_x;
    const btVector3& a = f.m_n[0]->m_x;
    btVector3 plane = (f.m_n[1]->m_x - a).cross(f.m_n[2]->m_x - a);
    const float area = plane.length();
    if (area < 1e-12f)
        return kApart;
    plane /= area;
    float side = 0.0f;
    btVector3 weights;
    if (SelfCrossing(node, face, side, weights))
    {
        // Through the triangle: back to the side it came from, and out to
        // the thickness there.
        const btVector3 normal = plane * side;
        PushApart(node, face, normal, h - (p - a).dot(normal), weights);
        return kPassed;
    }
    const btVector3 nearest = ClothNearestOnTriangle(p, a, f.m_n[1]->m_x, f.m_n[2]->m_x, weights);
    const btVector3 away = p - nearest;
    const float distance = away.length();
    if (!(distance < h))
        return kApart;
    btVector3 normal;
    if (distance > 1e-7f)
        normal = away / distance;
    else
    {
        // On the triangle: back to the side the vertex came from.
        const btSoftBody::Face& face0 = m_Body->m_faces[face];
        const btVector3& s0 = m_Start[static_cast<size_t>(NodeIndex(face0.m_n[0]))];
        const btVector3 before = (m_Start[static_cast<size_t>(NodeIndex(face0.m_n[1]))] - s0)
                                     .cross(m_Start[static_cast<size_t>(NodeIndex(face0.m_n[2]))] - s0);
        normal = (m_Start[static_cast<size_t>(node)] - s0).dot(before) >= 0.0f ? plane : -plane;
    }
    PushApart(node, face, normal, h - distance, weights);
    return kNear;
}

void BulletCloth::CollideWithItself(float dt)
{
    const float h = m_SelfCollisionThickness;
    if (!(h > 0.0f) || m_Body->m_faces.size() == 0 || dt <= 0.0f ||
        m_Start.size() != static_cast<size_t>(m_Body->m_nodes.size()))
        return;
    std::vector<std::pair<int, int>> pairs;
    for (int pass = 0; pass < kSelfCollisionPasses; ++pass)
    {
        SelfCollisionPairs(h, pairs);
        Separation most = kApart;
        for (const auto& [node, face] : pairs)
            most = std::max(most, SeparateFromTriangle(node, face, h));
        // Nothing moved: nothing can have passed since the pairs were
        // checked.
        if (most == kApart)
            return;
        if (most == kNear)
            break;
    }
    // What the passes could not part (a layer caught between two others,
    // pushed through one by the other) stays where the step found it: a
    // vertex and a triangle that did not move did not pass each other.
    for (int round = 0;; ++round)
    {
        SelfCollisionPairs(h, pairs);
        std::set<int> crossed;
        for (const auto& [node, face] : pairs)
        {
            float side;
            btVector3 weights;
            if (!SelfCrossing(node, face, side, weights))
                continue;
            crossed.insert(node);
            for (int k = 0; k < 3; ++k)
                crossed.insert(NodeIndex(m_Body->m_faces[face].m_n[k]));
        }
        if (crossed.empty())
            return;
        // After as many rounds the whole cloth stays: its start had no
        // crossing.
        if (round == kSelfCollisionRevertRounds)
        {
            crossed.clear();
            for (int i = 0; i < m_Body->m_nodes.size(); ++i)
                crossed.insert(i);
        }
        bool reverted = false;
        for (int i : crossed)
        {
            btSoftBody::Node& n = m_Body->m_nodes[i];
            if (n.m_im <= 0.0f || n.m_x == m_Start[static_cast<size_t>(i)])
                continue;
            n.m_x = m_Start[static_cast<size_t>(i)];
            n.m_v.setZero();
            reverted = true;
        }
        // Only held vertices moved: the shapes that hold them have the say.
        if (!reverted)
            return;
    }
}

btVector3 BulletCloth::FreeMomentum() const
{
    btVector3 momentum(0, 0, 0);
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        if (m_Body->m_nodes[i].m_im > 0.0f)
            momentum += m_Body->m_nodes[i].m_v * m_Mass[static_cast<size_t>(i)];
    }
    return momentum;
}

void BulletCloth::PullTwoWayBodies(const btVector3& held, const btVector3& ownStep, const btVector3& clothVelocity,
                                   float dt)
{
    if (m_AttachmentResponse <= 0.0f || dt <= 0.0f)
        return;
    // Each held vertex takes a share of what holds the cloth by how far its
    // links to free vertices are stretched (equal shares when none is).
    std::map<int, float> share;
    for (const Attachment& a : m_Attachments)
    {
        for (const auto& v : a.vertices)
            share[v.first] = 0.0f;
    }
    if (share.empty())
        return;
    for (int l = 0; l < m_StructuralLinks; ++l)
    {
        const btSoftBody::Link& link = m_Body->m_links[l];
        const int a = NodeIndex(link.m_n[0]), b = NodeIndex(link.m_n[1]);
        const float stretch = std::max(0.0f, (link.m_n[0]->m_x - link.m_n[1]->m_x).length() / link.m_rl - 1.0f);
        if (link.m_rl <= 0.0f || !std::isfinite(stretch))
            continue;
        if (share.count(a) && !share.count(b))
            share[a] += stretch;
        if (share.count(b) && !share.count(a))
            share[b] += stretch;
    }
    float total = 0.0f;
    for (const auto& s : share)
        total += s.second;
    std::map<int, int> holders;
    for (const Attachment& a : m_Attachments)
    {
        for (const auto& v : a.vertices)
            ++holders[v.first];
    }
    for (const Attachment& a : m_Attachments)
    {
        const BulletShape* shape = m_Scene.FindShape(a.shape);
        if (!(a.flags & kClothAttachmentTwoWay) || !shape || !shape->actor->body ||
            (shape->actor->bodyFlags & kBodyKinematic))
            continue;
        btRigidBody* body = shape->actor->body.get();
        const btTransform frame = shape->WorldTransform();
        btVector3 impulse(0, 0, 0), at(0, 0, 0);
        float weight = 0.0f;
        for (const auto& v : a.vertices)
        {
            const float part = (total > 0.0f ? share[v.first] / total : 1.0f / static_cast<float>(share.size())) /
                               static_cast<float>(holders[v.first]);
            const btVector3 own = ownStep * (m_Mass[static_cast<size_t>(v.first)] / static_cast<float>(holders[v.first]));
            impulse += (held * part + own) * m_AttachmentResponse;
            at += frame(v.second) * (part + 1e-6f);
            weight += part + 1e-6f;
        }
        // The body and the cloth pull on each other one step apart, so a
        // body lighter than the cloth would be thrown past it and pulled
        // back harder each step. A cloth pulls only as fast as it falls:
        // the pull takes the body's point no faster along it than the cloth
        // moves plus what the step's own acceleration adds.
        const float length = impulse.length();
        if (!(length > 0.0f) || !std::isfinite(length))
            continue;
        const btVector3 along = impulse / length;
        const btVector3 point = at / weight - body->getCenterOfMassPosition();
        const float gap = (clothVelocity + ownStep - body->getVelocityInLocalPoint(point)).dot(along);
        const float most = std::max(0.0f, gap) / std::max(body->getInvMass(), 1e-12f);
        body->activate(true);
        body->applyImpulse(along * std::min(length, most), point);
    }
}

void BulletScene::ClothShapes(const btVector3& lo, const btVector3& hi, uint16_t group, std::vector<BulletShape*>& out)
{
    out.clear();
    if (m_ShapesById.empty())
        return;
    std::vector<Shape*> found(m_ShapesById.size());
    const uint32_t mask = group <= 31 ? m_GroupCollision[group] : 0xFFFFFFFFu;
    const int count =
        overlapAABBShapes(FromBt(lo), FromBt(hi), kAllShapes, static_cast<int>(found.size()), found.data(), mask);
    for (int i = 0; i < count; ++i)
    {
        auto* s = static_cast<BulletShape*>(found[static_cast<size_t>(i)]);
        if (!s->IsTrigger() && s->type != kShapeWheel)
            out.push_back(s);
    }
    // The tree's order depends on its history; the creation order does not.
    std::sort(out.begin(), out.end(), [](const BulletShape* x, const BulletShape* y) { return x->id < y->id; });
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

namespace
{
bool ClothPointInShape(const BulletShape& shape, const btVector3& world)
{
    const btVector3 local = shape.WorldTransform().invXform(world);
    constexpr float slack = 1e-4f;
    if (auto* box = dynamic_cast<const btBoxShape*>(shape.shape.get()))
    {
        const btVector3 e = box->getHalfExtentsWithMargin();
        return std::fabs(local.x()) <= e.x() + slack && std::fabs(local.y()) <= e.y() + slack &&
               std::fabs(local.z()) <= e.z() + slack;
    }
    if (auto* sphere = dynamic_cast<const btSphereShape*>(shape.shape.get()))
        return local.length() <= sphere->getRadius() + slack;
    if (auto* capsule = dynamic_cast<const btCapsuleShape*>(shape.shape.get()))
    {
        const float h = capsule->getHalfHeight();
        const btVector3 axis(0, std::clamp(local.y(), -h, h), 0);
        return (local - axis).length() <= capsule->getRadius() + slack;
    }
    btVector3 lo, hi;
    shape.shape->getAabb(shape.WorldTransform(), lo, hi);
    return world.x() >= lo.x() && world.y() >= lo.y() && world.z() >= lo.z() && world.x() <= hi.x() &&
           world.y() <= hi.y() && world.z() <= hi.z();
}
}  // namespace

int BulletCloth::attachToShape(Shape& shape, uint32_t attachmentFlags)
{
    auto& s = static_cast<BulletShape&>(shape);
    if (m_Scene.FindShape(s.id) != &s)
    {
        KitError("Physics: a cloth can only be attached to a shape of its own scene");
        return 0;
    }
    Attachment attachment;
    attachment.shape = s.id;
    attachment.flags = attachmentFlags;
    const btTransform frame = s.WorldTransform();
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        const btVector3& x = m_Body->m_nodes[i].m_x;
        if (ClothPointInShape(s, x))
        {
            attachment.vertices.emplace_back(i, frame.invXform(x));
            m_Body->setMass(i, 0);
            m_Body->m_nodes[i].m_v.setZero();
        }
    }
    const int count = static_cast<int>(attachment.vertices.size());
    if (count)
    {
        m_Attachments.push_back(std::move(attachment));
        m_Body->updateLinkConstants();
    }
    return count;
}

void BulletCloth::Release(int node)
{
    for (const Attachment& a : m_Attachments)
    {
        for (const auto& v : a.vertices)
        {
            if (v.first == node)
                return;  // another shape still holds it
        }
    }
    m_Body->setMass(node, m_Mass[static_cast<size_t>(node)]);
}

void BulletCloth::detachFromShape(Shape& shape)
{
    const uint64_t id = static_cast<BulletShape&>(shape).id;
    for (size_t i = 0; i < m_Attachments.size();)
    {
        if (m_Attachments[i].shape != id)
        {
            ++i;
            continue;
        }
        Attachment gone = std::move(m_Attachments[i]);
        m_Attachments.erase(m_Attachments.begin() + static_cast<std::ptrdiff_t>(i));
        for (const auto& v : gone.vertices)
            Release(v.first);
    }
    m_Body->updateLinkConstants();
}

int BulletCloth::getNbAttachedVertices() const
{
    std::set<int> held;
    for (const Attachment& a : m_Attachments)
    {
        for (const auto& v : a.vertices)
            held.insert(v.first);
    }
    return static_cast<int>(held.size());
}

void BulletCloth::HoldAttached()
{
    bool released = false;
    for (size_t i = 0; i < m_Attachments.size();)
    {
        const BulletShape* shape = m_Scene.FindShape(m_Attachments[i].shape);
        if (!shape)
        {
            Attachment gone = std::move(m_Attachments[i]);
            m_Attachments.erase(m_Attachments.begin() + static_cast<std::ptrdiff_t>(i));
            for (const auto& v : gone.vertices)
                Release(v.first);
            released = true;
            continue;
        }
        const btTransform frame = shape->WorldTransform();
        for (const auto& v : m_Attachments[i].vertices)
        {
            btSoftBody::Node& n = m_Body->m_nodes[v.first];
            n.m_x = n.m_q = frame(v.second);
            n.m_v.setZero();
        }
        ++i;
    }
    if (released)
        m_Body->updateLinkConstants();
}

void BulletCloth::ReleaseOverstretchedAttachments()
{
    std::set<int> over;
    for (int l = 0; l < m_StructuralLinks; ++l)
    {
        const btSoftBody::Link& link = m_Body->m_links[l];
        if ((link.m_n[0]->m_x - link.m_n[1]->m_x).length() > m_AttachmentTearFactor * link.m_rl)
        {
            over.insert(NodeIndex(link.m_n[0]));
            over.insert(NodeIndex(link.m_n[1]));
        }
    }
    if (over.empty())
        return;
    std::vector<int> freed;
    for (Attachment& a : m_Attachments)
    {
        if (!(a.flags & kClothAttachmentTearable))
            continue;
        for (size_t i = 0; i < a.vertices.size();)
        {
            if (over.count(a.vertices[i].first))
            {
                freed.push_back(a.vertices[i].first);
                a.vertices.erase(a.vertices.begin() + static_cast<std::ptrdiff_t>(i));
            }
            else
                ++i;
        }
    }
    for (int node : freed)
        Release(node);
    if (!freed.empty())
        m_Body->updateLinkConstants();
}

bool BulletCloth::SplitVertex(int node, const btVector3& across)
{
    // The triangles on the far side of a plane through the vertex, across
    // the overstretched link, take a new copy of it.
    const btVector3 at = m_Body->m_nodes[node].m_x;
    std::vector<int> far, near;
    for (int f = 0; f < m_Body->m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = m_Body->m_faces[f];
        int corner = -1;
        for (int k = 0; k < 3; ++k)
            corner = NodeIndex(face.m_n[k]) == node ? k : corner;
        if (corner < 0)
            continue;
        const btVector3 centre = (face.m_n[0]->m_x + face.m_n[1]->m_x + face.m_n[2]->m_x) / 3.0f;
        ((centre - at).dot(across) > 0.0f ? far : near).push_back(f);
    }
    if (far.empty() || near.empty())
        return false;
    const float half = m_Mass[static_cast<size_t>(node)] * 0.5f;
    const btVector3 velocity = m_Body->m_nodes[node].m_v;
    const bool held = m_Body->m_nodes[node].m_im == 0;
    m_Mass[static_cast<size_t>(node)] = half;
    m_Mass.push_back(half);
    m_Body->appendNode(at, held ? 0 : half);
    if (!held)
        m_Body->setMass(node, half);
    const int added = m_Body->m_nodes.size() - 1;
    m_Body->m_nodes[added].m_v = velocity;
    m_Root.push_back(m_Root[static_cast<size_t>(node)]);
    m_Parents.push_back(static_cast<uint16_t>(node));
    for (int f : far)
    {
        btSoftBody::Face& face = m_Body->m_faces[f];
        for (int k = 0; k < 3; ++k)
        {
            if (NodeIndex(face.m_n[k]) == node)
                face.m_n[k] = &m_Body->m_nodes[added];
        }
    }
    return true;
}

void BulletCloth::Tear()
{
    if (!(m_Flags & kClothTearable) || !m_Mesh->tearable)
        return;
    struct Over
    {
        int a, b;
    };
    std::vector<Over> over;
    for (int l = 0; l < m_StructuralLinks; ++l)
    {
        const btSoftBody::Link& link = m_Body->m_links[l];
        if ((link.m_n[0]->m_x - link.m_n[1]->m_x).length() > m_TearFactor * link.m_rl)
            over.push_back({NodeIndex(link.m_n[0]), NodeIndex(link.m_n[1])});
    }
    bool torn = false;
    std::set<int> split;
    for (const Over& o : over)
    {
        const uint32_t capacity = m_Data.parentIndices ? std::min(m_Data.maxVertices, m_Data.maxParentIndices) : 0u;
        if (static_cast<uint32_t>(m_Body->m_nodes.size()) >= std::min(capacity, kMaxClothVertices))
            break;
        if (split.count(o.a) || split.count(o.b))
            continue;
        const btVector3 across = m_Body->m_nodes[o.b].m_x - m_Body->m_nodes[o.a].m_x;
        if (SplitVertex(o.a, across) || SplitVertex(o.b, -across))
        {
            split.insert(o.a);
            split.insert(o.b);
            torn = true;
        }
    }
    if (torn)
    {
        BuildLinks();
        ApplyMaterialValues();
    }
}

void BulletCloth::Step(float dt, const btVector3& gravity)
{
    m_Start.resize(static_cast<size_t>(m_Body->m_nodes.size()));
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        m_Start[static_cast<size_t>(i)] = m_Body->m_nodes[i].m_x;
    HoldAttached();
    if (m_Sleeping || (m_Flags & kClothStatic))
        return;
    m_Info.m_gravity = (m_Flags & kClothGravity) ? gravity : btVector3(0, 0, 0);
    const btVector3 push = ToBt(m_Acceleration) * dt;
    float freeMass = 0.0f;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        freeMass += m_Body->m_nodes[i].m_im > 0.0f ? m_Mass[static_cast<size_t>(i)] : 0.0f;
    const btVector3 momentumBefore = FreeMomentum() + (m_Info.m_gravity * dt + push) * freeMass;
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
    {
        if (m_Body->m_nodes[i].m_im > 0)
            m_Body->m_nodes[i].m_v += push;
    }
    // Pressure acts on the enclosed volume: an open or flat cloth encloses
    // none, and the library would divide by it.
    const bool pressure = (m_Flags & kClothPressure) && m_Pressure > 0.0f;
    m_Body->m_cfg.kPR = pressure && std::fabs(m_Body->getVolume()) > 1e-6f ? m_Pressure : 0.0f;
    std::vector<btVector3> before(static_cast<size_t>(m_Body->m_nodes.size()));
    for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        before[static_cast<size_t>(i)] = m_Body->m_nodes[i].m_x;
    m_Body->predictMotion(dt);
    m_Body->solveConstraints();
    m_Body->integrateMotion();
    bool finite = true;
    for (int i = 0; i < m_Body->m_nodes.size() && finite; ++i)
        finite = std::isfinite(m_Body->m_nodes[i].m_x.length2()) && std::isfinite(m_Body->m_nodes[i].m_v.length2());
    if (!finite)
    {
        // Nothing non-finite stays in the scene: the step is undone.
        KitError("Physics: a cloth's step gave values that are not finite; the cloth is stopped where it was");
        for (int i = 0; i < m_Body->m_nodes.size(); ++i)
        {
            m_Body->m_nodes[i].m_x = m_Body->m_nodes[i].m_q = before[static_cast<size_t>(i)];
            m_Body->m_nodes[i].m_v.setZero();
            m_Body->m_nodes[i].m_f.setZero();
        }
    }
    if (finite)
    {
        const btVector3 momentum = FreeMomentum();
        PullTwoWayBodies(momentumBefore - momentum, m_Info.m_gravity * dt + push,
                         freeMass > 0.0f ? momentum / freeMass : btVector3(0, 0, 0), dt);
    }
    if (!(m_Flags & kClothDisableCollision))
        CollideWithScene(dt);
    HoldAttached();
    HoldConstrained();
    // Last, as a layer carried through another cannot be taken back by a
    // later step: what the shapes or the holds moved is checked too, and a
    // layer pushed into a shape comes out at the next step.
    if (m_Flags & kClothSelfCollision)
        CollideWithItself(dt);
    ReleaseOverstretchedAttachments();
    Tear();
}

void BulletCloth::WriteResults()
{
    const int nodes = m_Body->m_nodes.size();
    const uint32_t vertices = std::min(static_cast<uint32_t>(nodes), m_Data.maxVertices);
    std::vector<btVector3> normals(static_cast<size_t>(nodes), btVector3(0, 0, 0));
    for (int f = 0; f < m_Body->m_faces.size(); ++f)
    {
        const btSoftBody::Face& face = m_Body->m_faces[f];
        const btVector3 n = (face.m_n[1]->m_x - face.m_n[0]->m_x).cross(face.m_n[2]->m_x - face.m_n[0]->m_x);
        for (int k = 0; k < 3; ++k)
            normals[static_cast<size_t>(NodeIndex(face.m_n[k]))] += n;
    }
    for (uint32_t i = 0; i < vertices; ++i)
    {
        m_Data.verticesPos[i] = FromBt(m_Body->m_nodes[static_cast<int>(i)].m_x);
        if (m_Data.verticesNormal)
        {
            const btVector3& n = normals[i];
            m_Data.verticesNormal[i] = n.length2() > 1e-24f ? FromBt(n.normalized()) : Vec3{};
        }
    }
    *m_Data.numVertices = vertices;
    uint32_t indices = 0;
    for (int f = 0; f < m_Body->m_faces.size() && indices + 3 <= m_Data.maxIndices; ++f)
    {
        for (int k = 0; k < 3; ++k)
            m_Data.indices[indices++] = static_cast<uint16_t>(NodeIndex(m_Body->m_faces[f].m_n[k]));
    }
    *m_Data.numIndices = indices;
    if (m_Data.parentIndices && m_Data.numParentIndices)
    {
        const uint32_t original = static_cast<uint32_t>(m_Mesh->points.size());
        const uint32_t parents = std::min(vertices, m_Data.maxParentIndices);
        for (uint32_t i = 0; i < parents; ++i)
            m_Data.parentIndices[i] = i < original ? static_cast<uint16_t>(i) : m_Parents[i - original];
        *m_Data.numParentIndices = parents;
    }
}

Cloth* BulletScene::createCloth(const ClothDesc& desc)
{
    if (!desc.clothMesh || desc.clothMesh->points.empty() || desc.clothMesh->triangles.empty())
    {
        KitError("Physics: a cloth needs a cloth mesh; the cloth is refused");
        return nullptr;
    }
    const float values[] = {desc.thickness,
                            desc.selfCollisionThickness,
                            desc.density,
                            desc.bendingStiffness,
                            desc.stretchingStiffness,
                            desc.dampingCoefficient,
                            desc.friction,
                            desc.pressure,
                            desc.tearFactor,
                            desc.collisionResponseCoefficient,
                            desc.attachmentResponseCoefficient,
                            desc.attachmentTearFactor,
                            desc.wakeUpCounter};
    for (float v : values)
    {
        if (!std::isfinite(v))
        {
            KitError("Physics: a cloth description holds a value that is not finite; the cloth is refused");
            return nullptr;
        }
    }
    if (!KitFinite(desc.externalAcceleration) || !(desc.density > 0.0f) || !(desc.stretchingStiffness > 0.0f) ||
        desc.stretchingStiffness > 1.0f || desc.bendingStiffness < 0.0f || desc.bendingStiffness > 1.0f ||
        desc.dampingCoefficient < 0.0f || desc.dampingCoefficient > 1.0f || desc.pressure < 0.0f ||
        desc.tearFactor <= 1.0f || desc.attachmentTearFactor <= 1.0f)
    {
        KitError("Physics: a cloth description holds a value out of range; the cloth is refused");
        return nullptr;
    }
    const ClothMeshData& data = desc.meshData;
    if (!data.verticesPos || !data.numVertices || !data.indices || !data.numIndices ||
        data.maxVertices < desc.clothMesh->points.size() || data.maxIndices < desc.clothMesh->triangles.size())
    {
        KitError("Physics: a cloth's result buffers are missing or too small for its mesh; the cloth is refused");
        return nullptr;
    }
    auto cloth = std::make_unique<BulletCloth>(*this, desc);
    if (!cloth->Usable())
        return nullptr;
    m_Cloths.push_back(std::move(cloth));
    return m_Cloths.back().get();
}

void BulletScene::releaseCloth(Cloth& cloth)
{
    auto it = std::find_if(m_Cloths.begin(), m_Cloths.end(), [&](const auto& p) { return p.get() == &cloth; });
    if (it != m_Cloths.end())
        m_Cloths.erase(it);
}

bool BulletScene::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const
{
    auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
    auto* a0 = static_cast<BulletActor*>(o0->getUserPointer());
    auto* a1 = static_cast<BulletActor*>(o1->getUserPointer());
    if (!a0 || !a1 || a0 == a1)
        return false;
    if (!a0->dynamic && !a1->dynamic)
        return false;
    // A body's groups are its shapes'; it collides when any pair may.
    for (auto& s0 : a0->shapes)
    {
        if (!a0->body && s0->object.get() != o0)
            continue;
        for (auto& s1 : a1->shapes)
        {
            if (!a1->body && s1->object.get() != o1)
                continue;
            if (scene->ShapesCollide(*s0, *s1))
                return true;
        }
    }
    return false;
}

// The library's edge adjustment takes the mesh as the point's second side;
// for a mesh on the first side the point is seen from the other way round.
void KitSwapContactSides(btManifoldPoint& cp)
{
    std::swap(cp.m_localPointA, cp.m_localPointB);
    std::swap(cp.m_positionWorldOnA, cp.m_positionWorldOnB);
    std::swap(cp.m_partId0, cp.m_partId1);
    std::swap(cp.m_index0, cp.m_index1);
    cp.m_normalWorldOnB = -cp.m_normalWorldOnB;
}

// Gives a point between a smooth mesh (its second side) and another shape
// the surface's normal where it lies on an inner edge. For a sphere, or a
// capsule's end, the point also moves to where that normal meets the round
// shape, under its centre, at the distance of the centre along it: left on
// the edge, a spinning sphere's surface would run into the mesh there and
// be thrown up.
void KitSmoothMeshContact(btManifoldPoint& cp, const btCollisionObjectWrapper* mesh,
                          const btCollisionObjectWrapper* other, int partId, int index)
{
    const btVector3 onMesh = cp.m_positionWorldOnB;
    const btVector3 before = cp.m_normalWorldOnB;
    btAdjustInternalEdgeContacts(cp, mesh, other, partId, index);
    if (cp.m_normalWorldOnB == before)
        return;
    const btTransform& frame = other->getWorldTransform();
    btVector3 centre = frame.getOrigin();
    float radius = 0.0f;
    const btCollisionShape* shape = other->getCollisionShape();
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE)
        radius = static_cast<const btSphereShape*>(shape)->getRadius();
    else if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE)
    {
        const auto* capsule = static_cast<const btCapsuleShape*>(shape);
        btVector3 local = frame.invXform(onMesh);
        const int axis = capsule->getUpAxis();
        for (int k = 0; k < 3; ++k)
            local[k] = k == axis ? std::clamp(local[k], -capsule->getHalfHeight(), capsule->getHalfHeight()) : 0.0f;
        centre = frame(local);
        radius = capsule->getRadius();
    }
    else
        return;
    const btVector3& normal = cp.m_normalWorldOnB;
    cp.m_distance1 = (centre - onMesh).dot(normal) - radius;
    cp.m_positionWorldOnA = centre - normal * radius;
    cp.m_positionWorldOnB = cp.m_positionWorldOnA - normal * cp.m_distance1;
    cp.m_localPointA = frame.invXform(cp.m_positionWorldOnA);
    cp.m_localPointB = mesh->getWorldTransform().invXform(cp.m_positionWorldOnB);
}

bool KitMaterialCallback(btManifoldPoint& cp, const btCollisionObjectWrapper* wrap0, int partId0, int index0,
                         const btCollisionObjectWrapper* wrap1, int partId1, int index1)
{
    const BulletShape* s0 = KitShapeOf(wrap0->getCollisionObject(), index0);
    const BulletShape* s1 = KitShapeOf(wrap1->getCollisionObject(), index1);
    if (!s0 || !s1)
        return false;
    // The callback is the library's one for the process: each contact finds
    // its materials in the scene of its own shapes.
    const BulletScene* scene = s0->actor->scene;
    const MaterialDesc& m0 = scene->MaterialAt(s0->material);
    const MaterialDesc& m1 = scene->MaterialAt(s1->material);
    cp.m_combinedFriction = ((m0.flags | m1.flags) & kMaterialDisableFriction)
                                ? 0.0f
                                : CombineMaterialValues(m0.dynamicFriction, m0.frictionCombine, m1.dynamicFriction,
                                                        m1.frictionCombine);
    cp.m_combinedRestitution = CombineMaterialValues(m0.restitution, m0.restitutionCombine, m1.restitution,
                                                     m1.restitutionCombine);
    // On a smooth mesh a point on an edge between two triangles that meet
    // flat (or nearly) takes the normal the surface has there.
    if (s1->edgeInfo)
        KitSmoothMeshContact(cp, wrap1, wrap0, partId1, index1);
    else if (s0->edgeInfo)
    {
        KitSwapContactSides(cp);
        KitSmoothMeshContact(cp, wrap0, wrap1, partId0, index0);
        KitSwapContactSides(cp);
    }
    return true;
}

BulletScene::BulletScene(const SceneDesc& desc)
{
    m_Solver = std::make_unique<KitContactSolver>(*this);
    m_World = std::make_unique<KitDynamicsWorld>(*this, &m_Dispatcher, &m_Broadphase, m_Solver.get(), &m_Config);
    m_Filter.scene = this;
    m_World->getPairCache()->setOverlapFilterCallback(&m_Filter);
    m_World->getSolverInfo().m_numIterations = std::clamp(desc.solverIterations, 1, 255);
    setGravity(desc.gravity);
    for (uint32_t& row : m_GroupCollision)
        row = 0xFFFFFFFFu;
    m_Materials.push_back(MaterialDesc{});
    m_MaterialUsed.push_back(true);
    gContactAddedCallback = KitMaterialCallback;
}

BulletScene::~BulletScene()
{
    for (auto& j : m_Joints)
        RemoveConstraint(*j);
    while (!m_Actors.empty())
        ReleaseNow(*m_Actors.back());
}

void BulletScene::setGravity(const Vec3& gravity)
{
    if (!KitFinite(gravity))
    {
        KitError("Physics: the gravity is not finite; it is left as it was");
        return;
    }
    m_World->setGravity(ToBt(gravity));
}

void BulletScene::setGroupCollisionFlag(uint16_t g1, uint16_t g2, bool collide)
{
    if (g1 > 31 || g2 > 31)
        return;
    if (collide)
    {
        m_GroupCollision[g1] |= 1u << g2;
        m_GroupCollision[g2] |= 1u << g1;
    }
    else
    {
        m_GroupCollision[g1] &= ~(1u << g2);
        m_GroupCollision[g2] &= ~(1u << g1);
        DropFilteredPairs();
    }
}

void BulletScene::DropFilteredPairs()
{
    // The filter runs when a pair first overlaps; pairs found before the
    // change would keep touching without this.
    struct Drop : btOverlapCallback
    {
        const Filter* filter = nullptr;
        bool processOverlap(btBroadphasePair& pair) override
        {
            return !filter->needBroadphaseCollision(pair.m_pProxy0, pair.m_pProxy1);
        }
    } drop;
    drop.filter = &m_Filter;
    m_World->getPairCache()->processAllOverlappingPairs(&drop, &m_Dispatcher);
}

bool BulletScene::getGroupCollisionFlag(uint16_t g1, uint16_t g2) const
{
    if (g1 > 31 || g2 > 31)
        return true;
    return (m_GroupCollision[g1] >> g2) & 1u;
}

int BulletScene::createMaterial(const MaterialDesc& desc)
{
    for (size_t i = 1; i < m_Materials.size(); ++i)
    {
        if (!m_MaterialUsed[i])
        {
            m_MaterialUsed[i] = true;
            loadFromDesc(static_cast<int>(i), desc);
            return static_cast<int>(i);
        }
    }
    m_Materials.push_back(MaterialDesc{});
    m_MaterialUsed.push_back(true);
    loadFromDesc(static_cast<int>(m_Materials.size() - 1), desc);
    return static_cast<int>(m_Materials.size() - 1);
}

void BulletScene::releaseMaterial(int index)
{
    // Material 0 is the scene's default and stays.
    if (index <= 0 || static_cast<size_t>(index) >= m_Materials.size())
        return;
    m_MaterialUsed[static_cast<size_t>(index)] = false;
    CountAnisotropicMaterials();
    // The index goes to the next material made: the shapes still naming it
    // take the default rather than whatever comes to stand there.
    for (const auto& actor : m_Actors)
        for (const auto& shape : actor->shapes)
            if (shape->material == index)
                shape->material = 0;
}

bool BulletScene::saveToDesc(int index, MaterialDesc& desc) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Materials.size() || !m_MaterialUsed[static_cast<size_t>(index)])
        return false;
    desc = m_Materials[static_cast<size_t>(index)];
    return true;
}

bool BulletScene::loadFromDesc(int index, const MaterialDesc& desc)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Materials.size() || !m_MaterialUsed[static_cast<size_t>(index)])
        return false;
    MaterialDesc checked = desc;
    float* values[] = {&checked.dynamicFriction, &checked.staticFriction, &checked.restitution,
                       &checked.dynamicFrictionV, &checked.staticFrictionV};
    for (float* v : values)
    {
        if (!std::isfinite(*v) || *v < 0.0f)
        {
            KitError("Physics: a material value is negative or not finite; 0 is used");
            *v = 0.0f;
        }
    }
    checked.restitution = std::min(checked.restitution, 1.0f);
    if (!KitFinite(checked.dirOfAnisotropy))
    {
        KitError("Physics: a material's anisotropy direction is not finite; (1, 0, 0) is used");
        checked.dirOfAnisotropy = Vec3{1.0f, 0.0f, 0.0f};
    }
    m_Materials[static_cast<size_t>(index)] = checked;
    CountAnisotropicMaterials();
    return true;
}

void BulletScene::CountAnisotropicMaterials()
{
    m_AnisotropicMaterials = 0;
    for (size_t i = 0; i < m_Materials.size(); ++i)
        m_AnisotropicMaterials += m_MaterialUsed[i] && (m_Materials[i].flags & kMaterialAnisotropic) ? 1 : 0;
}

BulletShape* BulletScene::BuildShape(const ShapeDesc& desc, bool dynamic)
{
    auto s = std::make_unique<BulletShape>();
    s->type = desc.type;
    s->group = desc.group;
    s->flags = desc.flags;
    s->material = desc.materialIndex;
    s->userData = desc.userData;
    s->localPose = desc.localPose;
    if (!KitFinite(desc.localPose))
    {
        KitError("Physics: a shape's local pose is not finite; the shape is refused");
        return nullptr;
    }
    switch (desc.type)
    {
    case kShapeBox:
    {
        Vec3 e = desc.halfExtents;
        if (!KitCheckSize(e.x, "size") || !KitCheckSize(e.y, "size") || !KitCheckSize(e.z, "size"))
            return nullptr;
        auto box = std::make_unique<btBoxShape>(ToBt(e));
        // The library shrinks boxes by their margin; a margin beyond a tiny
        // box's size would move its faces.
        box->setMargin(std::min(0.04f, std::min({e.x, e.y, e.z}) * 0.1f));
        s->shape = std::move(box);
        break;
    }
    case kShapeSphere:
    {
        float r = desc.radius;
        if (!KitCheckSize(r, "radius"))
            return nullptr;
        s->shape = std::make_unique<btSphereShape>(r);
        break;
    }
    case kShapeCapsule:
    {
        float r = desc.radius;
        float h = desc.height;
        if (!KitCheckSize(r, "radius"))
            return nullptr;
        if (!std::isfinite(h))
        {
            KitError("Physics: a capsule's height is not finite; the shape is refused");
            return nullptr;
        }
        s->shape = std::make_unique<btCapsuleShape>(r, std::max(h, 0.0f));
        break;
    }
    case kShapeConvex:
    case kShapeMesh:
    {
        for (const Vec3& p : desc.points)
        {
            if (!KitFinite(p))
            {
                KitError("Physics: a mesh vertex is not finite; the shape is refused");
                return nullptr;
            }
            s->vertices.push_back(ToBt(p));
        }
        if (desc.type == kShapeConvex)
        {
            if (desc.points.empty())
            {
                KitError("Physics: a convex shape has no points; the shape is refused");
                return nullptr;
            }
            auto hull = std::make_unique<btConvexHullShape>();
            for (const btVector3& p : s->vertices)
                hull->addPoint(p, false);
            hull->recalcLocalAabb();
            s->shape = std::move(hull);
            break;
        }
        if (dynamic)
        {
            KitError("Physics: a triangle mesh cannot move with a body; the shape is refused");
            return nullptr;
        }
        if (desc.triangles.empty() || desc.triangles.size() % 3 != 0)
        {
            KitError("Physics: a triangle mesh needs whole triangles; the shape is refused");
            return nullptr;
        }
        for (uint32_t index : desc.triangles)
        {
            if (index >= desc.points.size())
            {
                KitError("Physics: a triangle mesh's vertex index is out of range; the shape is refused");
                return nullptr;
            }
        }
        for (size_t t = 0; t < desc.triangles.size(); t += 3)
        {
            s->indices.push_back(static_cast<int>(desc.triangles[t]));
            // Flipped normals reverse the winding.
            s->indices.push_back(static_cast<int>(desc.triangles[t + (desc.flipNormals ? 2 : 1)]));
            s->indices.push_back(static_cast<int>(desc.triangles[t + (desc.flipNormals ? 1 : 2)]));
        }
        s->meshArray = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(s->indices.size() / 3), s->indices.data(), static_cast<int>(3 * sizeof(int)),
            static_cast<int>(s->vertices.size()), reinterpret_cast<btScalar*>(s->vertices.data()),
            static_cast<int>(sizeof(btVector3)));
        s->shape = std::make_unique<btBvhTriangleMeshShape>(s->meshArray.get(), true);
        break;
    }
    case kShapeWheel:
    {
        const WheelDesc& w = desc.wheel;
        if (!dynamic)
        {
            KitError("Physics: a wheel needs a body; the shape is refused");
            return nullptr;
        }
        float radius = desc.radius;
        float travel = w.suspensionTravel;
        if (!KitCheckSize(radius, "wheel radius") || !KitCheckSize(travel, "suspension travel"))
            return nullptr;
        if (!std::isfinite(w.suspension.spring) || !std::isfinite(w.suspension.damper) ||
            !std::isfinite(w.suspension.targetValue) || w.suspension.spring < 0.0f || w.suspension.damper < 0.0f ||
            !std::isfinite(w.inverseWheelMass) || !w.longitudinal.IsValid() || !w.lateral.IsValid())
        {
            KitError("Physics: a wheel's spring, mass or tire functions are not usable; the shape is refused");
            return nullptr;
        }
        s->wheel = w;
        s->wheel.suspensionTravel = travel;
        s->wheelRadius = radius;
        // Nothing meets a wheel: its place in the body is held by a shape
        // without volume.
        s->shape = std::make_unique<btEmptyShape>();
        break;
    }
    case kShapeHeightField:
    {
        const HeightField* field = desc.heightField.get();
        if (field == nullptr || field->nbRows < 2 || field->nbColumns < 2 ||
            field->samples.size() != size_t(field->nbRows) * field->nbColumns)
        {
            KitError("Physics: a height-field shape has no usable height field; the shape is refused");
            return nullptr;
        }
        if (dynamic)
        {
            KitError("Physics: a height field cannot move with a body; the shape is refused");
            return nullptr;
        }
        float rowScale = desc.rowScale;
        float columnScale = desc.columnScale;
        if (!KitCheckSize(rowScale, "row scale") || !KitCheckSize(columnScale, "column scale"))
            return nullptr;
        if (!std::isfinite(desc.heightScale))
        {
            KitError("Physics: a height field's height scale is not finite; the shape is refused");
            return nullptr;
        }
        // The library reads the grid with x fastest: sample (row, column)
        // goes to column · rows + row.
        const uint32_t rows = field->nbRows;
        const uint32_t columns = field->nbColumns;
        s->heights.resize(field->samples.size());
        float low = FLT_MAX;
        float high = -FLT_MAX;
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < columns; ++c)
            {
                const float h = float(field->samples[size_t(r) * columns + c]) * desc.heightScale;
                s->heights[size_t(c) * rows + r] = h;
                low = std::min(low, h);
                high = std::max(high, h);
            }
        auto terrain = std::make_unique<btHeightfieldTerrainShape>(static_cast<int>(rows), static_cast<int>(columns),
                                                                   s->heights.data(), low, high, 1, false);
        terrain->setLocalScaling(btVector3(rowScale, 1.0f, columnScale));
        auto frame = std::make_unique<btCompoundShape>(false, 1);
        btTransform centre;
        centre.setIdentity();
        centre.setOrigin(btVector3(0.5f * float(rows - 1) * rowScale, 0.5f * (low + high),
                                   0.5f * float(columns - 1) * columnScale));
        frame->addChildShape(centre, terrain.get());
        s->inner = std::move(terrain);
        s->shape = std::move(frame);
        break;
    }
    }
    if (desc.type == kShapeMesh)
    {
        s->meshFlags = desc.meshFlags;
        if (desc.meshFlags & kMeshSmoothSphereCollisions)
        {
            s->edgeInfo = std::make_unique<btTriangleInfoMap>();
            btGenerateInternalEdgeInfo(static_cast<btBvhTriangleMeshShape*>(s->shape.get()), s->edgeInfo.get());
        }
    }
    // Only a body's solid shapes sweep; a trigger or a wheel meets nothing.
    if (dynamic && desc.ccdSkeleton && !s->IsTrigger() && desc.type != kShapeWheel)
    {
        const CCDSkeleton& skeleton = *desc.ccdSkeleton;
        bool usable = !skeleton.points.empty();
        for (const Vec3& p : skeleton.points)
            usable = usable && KitFinite(p);
        if (!usable)
        {
            KitError("Physics: a shape's skeleton has no points or one that is not finite; the shape is refused");
            return nullptr;
        }
        s->skeleton = desc.ccdSkeleton;
        s->sweepHull = std::make_unique<btConvexHullShape>();
        for (const Vec3& p : skeleton.points)
            s->sweepHull->addPoint(ToBt(p), false);
        s->sweepHull->recalcLocalAabb();
        // The hull is swept as it is: the library's rounding would grow a
        // skeleton by a margin larger than the shape around a small one.
        s->sweepHull->setMargin(0.0f);
    }
    return s.release();
}

Actor* BulletScene::createActor(const ActorDesc& desc)
{
    if (!KitFinite(desc.globalPose))
    {
        KitError("Physics: an actor's pose is not finite; the actor is refused");
        return nullptr;
    }
    if (desc.shapes.empty())
    {
        KitError("Physics: an actor needs at least one shape; the actor is refused");
        return nullptr;
    }
    auto actor = std::make_unique<BulletActor>();
    actor->scene = this;
    actor->dynamic = desc.dynamic;
    actor->group = desc.group;
    actor->userData = desc.userData;
    actor->pose = desc.globalPose;
    for (const ShapeDesc& sd : desc.shapes)
    {
        std::unique_ptr<BulletShape> shape(BuildShape(sd, desc.dynamic));
        if (!shape)
            return nullptr;
        shape->actor = actor.get();
        actor->shapes.push_back(std::move(shape));
    }
    const btTransform pose = ToBt(desc.globalPose);
    if (desc.dynamic)
    {
        BodyDesc body = desc.body;
        if (!(body.flags & kBodyKinematic) && !KitCheckMass(body.mass))
            return nullptr;
        if (!KitFinite(body.linearVelocity) || !KitFinite(body.angularVelocity))
        {
            KitError("Physics: a body's velocity is not finite; the actor is refused");
            return nullptr;
        }
        if (!std::isfinite(body.ccdMotionThreshold))
        {
            KitError("Physics: a body's motion threshold is not finite; the actor is refused");
            return nullptr;
        }
        actor->ccdMotionThreshold = std::max(body.ccdMotionThreshold, 0.0f);
        for (auto& s : actor->shapes)
            actor->continuous = actor->continuous || s->sweepHull != nullptr;
        if (actor->continuous)
            ++m_ContinuousBodies;
        actor->compound = std::make_unique<btCompoundShape>(false, static_cast<int>(actor->shapes.size()));
        for (auto& s : actor->shapes)
            actor->compound->addChildShape(ToBt(s->localPose), s->shape.get());
        actor->motion = std::make_unique<btDefaultMotionState>(pose);
        actor->mass = std::isfinite(body.mass) && body.mass > 0.0f ? std::min(body.mass, kMaxMass) : 1.0f;
        btVector3 inertia(0, 0, 0);
        actor->compound->calculateLocalInertia(actor->mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(actor->mass, actor->motion.get(), actor->compound.get(), inertia);
        actor->body = std::make_unique<btRigidBody>(info);
        actor->body->setUserPointer(actor.get());
        actor->body->setLinearVelocity(ToBt(body.linearVelocity));
        actor->body->setAngularVelocity(ToBt(body.angularVelocity));
        actor->setLinearDamping(body.linearDamping);
        actor->setAngularDamping(body.angularDamping);
        actor->bodyFlags = body.flags;
        bool allTriggers = true;
        for (auto& s : actor->shapes)
            allTriggers = allTriggers && s->IsTrigger();
        int objectFlags = actor->body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (allTriggers)
            objectFlags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        actor->body->setCollisionFlags(objectFlags);
        m_World->addRigidBody(actor->body.get());
        actor->ApplyMassAndFlags();
    }
    else
    {
        for (auto& s : actor->shapes)
        {
            s->object = std::make_unique<btCollisionObject>();
            s->object->setCollisionShape(s->shape.get());
            s->object->setWorldTransform(pose * ToBt(s->localPose));
            s->object->setUserPointer(actor.get());
            s->object->setUserIndex(static_cast<int>(&s - actor->shapes.data()));
            int flags = btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
            if (s->IsTrigger())
                flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
            s->object->setCollisionFlags(flags);
            m_World->addCollisionObject(s->object.get(), btBroadphaseProxy::StaticFilter,
                                        btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        }
    }
    for (auto& s : actor->shapes)
    {
        s->id = m_NextId++;
        m_ShapesById[s->id] = s.get();
    }
    const uint64_t actorId = m_NextId++;
    m_ActorsById[actorId] = actor.get();
    m_ActorIds[actor.get()] = actorId;
    m_Actors.push_back(std::move(actor));
    return m_Actors.back().get();
}

void BulletScene::releaseActor(Actor& actor)
{
    auto& a = static_cast<BulletActor&>(actor);
    if (a.released)
        return;
    a.released = true;
    for (auto& s : a.shapes)
        m_ShapesById.erase(s->id);
    auto id = m_ActorIds.find(&a);
    if (id != m_ActorIds.end())
    {
        m_ActorsById.erase(id->second);
        m_ActorIds.erase(id);
    }
    // A receiver up the stack may still hold a reference to the actor.
    if (m_Delivering)
        m_ReleaseLater.push_back(&a);
    else
        ReleaseNow(a);
}

void BulletScene::ReleaseNow(BulletActor& a)
{
    a.released = true;
    // A joint cannot hold a body that is gone: it breaks, without a report.
    for (auto& j : m_Joints)
    {
        for (Actor*& side : j->desc.actors)
        {
            if (side != &a)
                continue;
            RemoveConstraint(*j);
            side = nullptr;
            j->state = kJointBroken;
        }
    }
    for (auto& s : a.shapes)
    {
        m_ShapesById.erase(s->id);
        if (s->object)
            m_World->removeCollisionObject(s->object.get());
    }
    if (a.body)
        m_World->removeRigidBody(a.body.get());
    if (a.continuous)
    {
        a.continuous = false;
        --m_ContinuousBodies;
    }
    auto id = m_ActorIds.find(&a);
    if (id != m_ActorIds.end())
    {
        m_ActorsById.erase(id->second);
        m_ActorIds.erase(id);
    }
    auto it = std::find_if(m_Actors.begin(), m_Actors.end(), [&](const auto& p) { return p.get() == &a; });
    if (it != m_Actors.end())
        m_Actors.erase(it);
}

void BulletScene::simulate(float dt)
{
    if (!std::isfinite(dt) || dt < 0.0f)
    {
        KitError("Physics: a step must have a positive finite time; the step is skipped");
        return;
    }
    // A step of no time (a refresh while time stands still) moves nothing
    // but finds the pairs of what was made or moved since, so that their
    // reports still come.
    if (dt == 0.0f)
    {
        m_World->performDiscreteCollisionDetection();
        GatherReports(0.0f);
        return;
    }
    // One step of exactly dt, without the library's own sub-stepping.
    PrepareJoints(dt);
    ApplyWheelForces(dt);
    m_World->stepSimulation(dt, 0, dt);
    FindBrokenJoints(dt);
    for (auto& cloth : m_Cloths)
        cloth->Step(dt, m_World->getGravity());
    GatherReports(dt);
}

void BulletScene::GatherReports(float dt)
{
    std::set<PairKey> triggers;
    std::map<PairKey, PendingContact> contacts;
    const int count = m_Dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i)
    {
        btPersistentManifold* m = m_Dispatcher.getManifoldByIndexInternal(i);
        bool touching = false;
        for (int c = 0; c < m->getNumContacts(); ++c)
            touching = touching || m->getContactPoint(c).getDistance() <= 0.0f;
        if (!touching)
            continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        auto* a0 = static_cast<BulletActor*>(o0->getUserPointer());
        auto* a1 = static_cast<BulletActor*>(o1->getUserPointer());
        if (!a0 || !a1 || a0->released || a1->released)
            continue;
        // Trigger pairs per shape: the body's trigger shapes overlap too.
        for (int c = 0; c < m->getNumContacts(); ++c)
        {
            const btManifoldPoint& p = m->getContactPoint(c);
            if (p.getDistance() > 0.0f)
                continue;
            BulletShape* s0 = KitShapeOf(o0, a0->body ? p.m_index0 : -1);
            BulletShape* s1 = KitShapeOf(o1, a1->body ? p.m_index1 : -1);
            if (!s0 || !s1)
                continue;
            if (s0->IsTrigger())
                triggers.insert(PairKey{s0->id, s1->id});
            if (s1->IsTrigger())
                triggers.insert(PairKey{s1->id, s0->id});
        }
        if (o0->hasContactResponse() && o1->hasContactResponse() &&
            getActorGroupPairFlags(a0->group, a1->group) != 0)
        {
            uint64_t id0 = m_ActorIds[a0], id1 = m_ActorIds[a1];
            const bool swap = id1 < id0;
            PendingContact& pc = contacts[PairKey{std::min(id0, id1), std::max(id0, id1)}];
            pc.actors[0] = std::min(id0, id1);
            pc.actors[1] = std::max(id0, id1);
            btVector3 normal(0, 0, 0), friction(0, 0, 0);
            for (int c = 0; c < m->getNumContacts(); ++c)
            {
                const btManifoldPoint& p = m->getContactPoint(c);
                if (p.getDistance() <= 0.0f)
                {
                    BulletShape* s0 = KitShapeOf(o0, a0->body ? p.m_index0 : -1);
                    BulletShape* s1 = KitShapeOf(o1, a1->body ? p.m_index1 : -1);
                    if (s0 && s1)
                    {
                        // Kept in the pair's actor order: the normal from
                        // actor 1 towards actor 0.
                        const btVector3 at = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
                        const btVector3 towards0 = swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
                        pc.points.push_back(PendingContactPoint{{swap ? s1->id : s0->id, swap ? s0->id : s1->id},
                                                                FromBt(at), FromBt(towards0)});
                    }
                }
                // The normal points from body 1 to body 0.
                // A step of no time applied no impulse: no force either.
                if (dt <= 0.0f)
                    continue;
                normal += p.m_normalWorldOnB * (p.getAppliedImpulse() / dt);
                friction += (p.m_lateralFrictionDir1 * p.m_appliedImpulseLateral1 +
                             p.m_lateralFrictionDir2 * p.m_appliedImpulseLateral2) /
                            dt;
            }
            if (swap)
            {
                normal = -normal;
                friction = -friction;
            }
            pc.normalForce = FromBt(ToBt(pc.normalForce) + normal);
            pc.frictionForce = FromBt(ToBt(pc.frictionForce) + friction);
        }
    }

    // Enter for new pairs, stay for kept ones, leave for those gone; the
    // trigger shape's flags say which it reports.
    m_PendingTriggers.clear();
    for (const PairKey& k : triggers)
        m_PendingTriggers.push_back({k.a, k.b, m_TriggerPairs.count(k) ? kTriggerOnStay : kTriggerOnEnter});
    for (const PairKey& k : m_TriggerPairs)
    {
        if (!triggers.count(k))
            m_PendingTriggers.push_back({k.a, k.b, kTriggerOnLeave});
    }
    m_TriggerPairs = std::move(triggers);

    m_PendingContacts.clear();
    std::set<PairKey> touching;
    for (auto& [key, pc] : contacts)
    {
        touching.insert(key);
        pc.events = m_ContactPairs.count(key) ? kNotifyOnTouch : (kNotifyOnStartTouch | kNotifyOnTouch);
        m_PendingContacts.push_back(pc);
    }
    for (const PairKey& k : m_ContactPairs)
    {
        if (!touching.count(k))
            m_PendingContacts.push_back(PendingContact{{k.a, k.b}, kNotifyOnEndTouch, Vec3{}, Vec3{}, {}});
    }
    m_ContactPairs = std::move(touching);
}

void BulletScene::fetchResults()
{
    if (m_Delivering)
        return;
    m_Delivering = true;
    for (auto& cloth : m_Cloths)
        cloth->WriteResults();
    std::vector<PendingTrigger> triggers;
    triggers.swap(m_PendingTriggers);
    std::vector<PendingContact> contacts;
    contacts.swap(m_PendingContacts);
    for (const PendingTrigger& t : triggers)
    {
        BulletShape* trigger = LiveShape(t.trigger);
        BulletShape* other = LiveShape(t.other);
        if (!trigger || !other || !m_TriggerReport || !(trigger->flags & t.status))
            continue;
        m_TriggerReport->onTrigger(*trigger, *other, t.status);
    }
    for (const PendingContact& c : contacts)
    {
        auto a0 = m_ActorsById.find(c.actors[0]);
        auto a1 = m_ActorsById.find(c.actors[1]);
        if (a0 == m_ActorsById.end() || a1 == m_ActorsById.end() || !m_ContactReport)
            continue;
        const uint32_t events = c.events & getActorGroupPairFlags(a0->second->group, a1->second->group);
        if (!events)
            continue;
        ContactPair pair;
        pair.actors[0] = a0->second;
        pair.actors[1] = a1->second;
        pair.sumNormalForce = c.normalForce;
        pair.sumFrictionForce = c.frictionForce;
        for (const PendingContactPoint& point : c.points)
        {
            BulletShape* s0 = LiveShape(point.shapes[0]);
            BulletShape* s1 = LiveShape(point.shapes[1]);
            if (s0 && s1)
                pair.points.push_back(ContactPointReport{{s0, s1}, point.point, point.normal});
        }
        m_ContactReport->onContactNotify(pair, events);
    }
    std::vector<PendingBreak> breaks;
    breaks.swap(m_PendingBreaks);
    for (const PendingBreak& b : breaks)
    {
        auto it = std::find_if(m_Joints.begin(), m_Joints.end(),
                               [&](const auto& j) { return j->id == b.joint && !j->released; });
        if (it == m_Joints.end() || !m_Notify)
            continue;
        BulletJoint& joint = **it;
        if (m_Notify->onJointBreak(b.force, joint))
            releaseJoint(joint);
    }
    m_Delivering = false;
    std::vector<BulletActor*> later;
    later.swap(m_ReleaseLater);
    for (BulletActor* a : later)
        ReleaseNow(*a);
    std::vector<BulletJoint*> laterJoints;
    laterJoints.swap(m_ReleaseJointsLater);
    for (BulletJoint* j : laterJoints)
        ReleaseJointNow(*j);
}


// --- queries ---------------------------------------------------------------

struct KitRayCallback : btCollisionWorld::RayResultCallback
{
    ShapesType type = kAllShapes;
    uint32_t groupMask = 0;
    bool all = false;
    btVector3 from, to;
    struct Found
    {
        BulletShape* shape;
        float fraction;
        btVector3 normal;
        int triangle;
    };
    std::vector<Found> found;

    bool Wanted(const BulletShape* s) const
    {
        return s && !(s->flags & kDisableRaycasting) && s->group <= 31 && ((groupMask >> s->group) & 1u);
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* actor = static_cast<BulletActor*>(object->getUserPointer());
        if (!actor || actor->released)
            return false;
        if ((actor->dynamic ? (type & kDynamicShapes) : (type & kStaticShapes)) == 0)
            return false;
        // A static object is one shape: its filter runs before the geometry
        // test. A body's children are filtered in addSingleResult.
        if (!actor->body)
            return Wanted(KitShapeOf(object, -1));
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        const btCollisionObject* object = r.m_collisionObject;
        auto* actor = static_cast<BulletActor*>(object->getUserPointer());
        int child = -1, triangle = -1;
        if (r.m_localShapeInfo)
        {
            // A compound child reports its index in the triangle field; a mesh
            // its triangle.
            if (actor->body)
                child = r.m_localShapeInfo->m_triangleIndex;
            else
                triangle = r.m_localShapeInfo->m_triangleIndex;
        }
        BulletShape* s = KitShapeOf(object, child);
        if (!Wanted(s))
            return m_closestHitFraction;
        btVector3 normal = normalInWorldSpace ? r.m_hitNormalLocal
                                              : object->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        found.push_back({s, r.m_hitFraction, normal, triangle});
        m_collisionObject = object;
        if (!all)
            m_closestHitFraction = r.m_hitFraction;
        return all ? m_closestHitFraction : r.m_hitFraction;
    }
};

Shape* BulletScene::raycastClosestShape(const Ray& ray, ShapesType type, RaycastHit& hit, uint32_t groupMask,
                                        float maxDistance)
{
    if (!KitRayUsable(ray) || !(maxDistance > 0.0f) || groupMask == 0)
        return nullptr;
    if (std::isinf(maxDistance))
        maxDistance = FLT_MAX;
    btVector3 worldMin, worldMax;
    m_Broadphase.getBroadphaseAabb(worldMin, worldMax);
    const float length = KitRayLength(ray, maxDistance, worldMin, worldMax);
    // The closest-hit walk shortens the ray at each hit, so it tests fewer
    // shapes than collecting every hit would; the receiver-free path also
    // keeps the per-ray work free of allocations beyond the first hits.
    KitRayCallback cb;
    cb.m_flags |= kKitRayFlags;
    cb.type = type;
    cb.groupMask = groupMask;
    cb.from = ToBt(ray.origin);
    cb.to = cb.from + ToBt(ray.direction).normalized() * length;
    m_World->rayTest(cb.from, cb.to, cb);
    const KitRayCallback::Found* best = nullptr;
    for (const auto& f : cb.found)
    {
        if (!best || f.fraction < best->fraction)
            best = &f;
    }
    if (!best || best->fraction * length > maxDistance)
        return nullptr;
    hit = RaycastHit{};
    hit.shape = best->shape;
    hit.worldImpact = FromBt(cb.from.lerp(cb.to, best->fraction));
    hit.worldNormal = FromBt(best->normal.normalized());
    hit.distance = best->fraction * length;
    if (best->shape->type == kShapeMesh)
        best->shape->FillMeshHit(best->triangle, ToBt(hit.worldImpact), hit);
    return hit.shape;
}

int BulletScene::raycastAllShapes(const Ray& ray, UserRaycastReport& report, ShapesType type, uint32_t groupMask,
                                  float maxDistance)
{
    if (!KitRayUsable(ray) || !(maxDistance > 0.0f) || groupMask == 0)
        return 0;
    if (std::isinf(maxDistance))
        maxDistance = FLT_MAX;
    btVector3 worldMin, worldMax;
    m_Broadphase.getBroadphaseAabb(worldMin, worldMax);
    const float length = KitRayLength(ray, maxDistance, worldMin, worldMax);
    KitRayCallback cb;
    cb.m_flags |= kKitRayFlags;
    cb.type = type;
    cb.groupMask = groupMask;
    cb.all = true;
    cb.from = ToBt(ray.origin);
    const btVector3 dir = ToBt(ray.direction).normalized();
    cb.to = cb.from + dir * length;
    m_World->rayTest(cb.from, cb.to, cb);

    // A mesh or height field reports each of its triangles the ray crosses;
    // a shape is one hit, its nearest, as the closest-hit query sees it.
    std::vector<KitRayCallback::Found> nearest;
    for (const auto& f : cb.found)
    {
        auto same = std::find_if(nearest.begin(), nearest.end(),
                                 [&](const KitRayCallback::Found& n) { return n.shape == f.shape; });
        if (same == nearest.end())
            nearest.push_back(f);
        else if (f.fraction < same->fraction)
            *same = f;
    }

    // Hits go to the receiver after the walk, so that it may release actors.
    std::vector<RaycastHit> hits;
    for (const auto& f : nearest)
    {
        RaycastHit h;
        h.shape = f.shape;
        h.worldImpact = FromBt(cb.from.lerp(cb.to, f.fraction));
        h.worldNormal = FromBt(f.normal.normalized());
        h.distance = f.fraction * length;
        if (h.distance > maxDistance)
            continue;
        if (f.shape->type == kShapeMesh)
            f.shape->FillMeshHit(f.triangle, ToBt(h.worldImpact), h);
        hits.push_back(h);
    }
    std::vector<uint64_t> ids;
    for (const RaycastHit& h : hits)
        ids.push_back(static_cast<BulletShape*>(h.shape)->id);
    const bool outer = !m_Delivering;
    m_Delivering = true;
    int reported = 0;
    for (size_t i = 0; i < hits.size(); ++i)
    {
        if (!LiveShape(ids[i]))
            continue;
        ++reported;
        if (!report.onHit(hits[i]))
            break;
    }
    if (outer)
    {
        m_Delivering = false;
        std::vector<BulletActor*> later;
        later.swap(m_ReleaseLater);
        for (BulletActor* a : later)
            ReleaseNow(*a);
    }
    return reported;
}

int BulletScene::overlapAABBShapes(const Vec3& min, const Vec3& max, ShapesType type, int maxShapes, Shape** shapes,
                                   uint32_t groupMask)
{
    if (!KitFinite(min) || !KitFinite(max) || maxShapes <= 0 || !shapes)
        return 0;
    struct Collect : btBroadphaseAabbCallback
    {
        std::vector<btCollisionObject*> objects;
        bool process(const btBroadphaseProxy* proxy) override
        {
            objects.push_back(static_cast<btCollisionObject*>(proxy->m_clientObject));
            return true;
        }
    } collect;
    const btVector3 lo = ToBt(min), hi = ToBt(max);
    m_Broadphase.aabbTest(lo, hi, collect);
    int count = 0;
    for (btCollisionObject* object : collect.objects)
    {
        auto* actor = static_cast<BulletActor*>(object->getUserPointer());
        if (!actor || actor->released)
            continue;
        for (auto& s : actor->shapes)
        {
            if (!actor->body && s->object.get() != object)
                continue;
            if (!TypeWanted(*s, type) || s->group > 31 || !((groupMask >> s->group) & 1u))
                continue;
            Vec3 smin, smax;
            s->getWorldBounds(smin, smax);
            if (smin.x > hi.x() || smax.x < lo.x() || smin.y > hi.y() || smax.y < lo.y() || smin.z > hi.z() ||
                smax.z < lo.z())
                continue;
            shapes[count++] = s.get();
            if (count == maxShapes)
                return count;
        }
    }
    return count;
}

// --- joints ----------------------------------------------------------------

namespace
{
bool KitQuatFinite(const Quat& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool KitLimitFinite(const SoftLimitDesc& l)
{
    return std::isfinite(l.value) && std::isfinite(l.restitution) && std::isfinite(l.spring) &&
           std::isfinite(l.damping);
}

bool KitDriveFinite(const DriveDesc& d)
{
    return std::isfinite(d.spring) && std::isfinite(d.damping) && !std::isnan(d.forceLimit);
}

// NaN anywhere in what the library would simulate refuses the joint; the
// largest float stands for no limit where one is allowed.
bool KitJointValuesUsable(const JointDesc& d)
{
    for (int i = 0; i < 2; ++i)
    {
        if (!KitFinite(d.localAnchor[i]) || !KitFinite(d.localAxis[i]) || !KitFinite(d.localNormal[i]))
            return false;
    }
    if (std::isnan(d.maxForce) || std::isnan(d.maxTorque) || d.maxForce < 0.0f || d.maxTorque < 0.0f)
        return false;
    if (!std::isfinite(d.limitLow.value) || !std::isfinite(d.limitHigh.value) ||
        !std::isfinite(d.limitLow.restitution) || !std::isfinite(d.limitHigh.restitution))
        return false;
    if (std::isnan(d.motor.velTarget) || !std::isfinite(d.motor.maxForce) || !std::isfinite(d.spring.spring) ||
        !std::isfinite(d.spring.damper) || !std::isfinite(d.spring.targetValue))
        return false;
    if (!std::isfinite(d.minDistance) || !std::isfinite(d.maxDistance))
        return false;
    if (!KitLimitFinite(d.linearLimit) || !KitLimitFinite(d.swing1Limit) || !KitLimitFinite(d.swing2Limit) ||
        !KitLimitFinite(d.twistLimitLow) || !KitLimitFinite(d.twistLimitHigh))
        return false;
    for (const DriveDesc* drive : {&d.xDrive, &d.yDrive, &d.zDrive, &d.swingDrive, &d.twistDrive, &d.slerpDrive})
        if (!KitDriveFinite(*drive))
            return false;
    return KitFinite(d.drivePosition) && KitQuatFinite(d.driveOrientation) && KitFinite(d.driveLinearVelocity) &&
           KitFinite(d.driveAngularVelocity);
}

// A frame from an anchor, an axis and a normal (made orthogonal to the axis).
// The axis is column axisColumn, the normal the next one.
btTransform KitJointFrame(const Vec3& anchor, const Vec3& axis, const Vec3& normal, int axisColumn)
{
    btVector3 a = ToBt(axis);
    if (a.length2() < 1e-12f)
        a = btVector3(1, 0, 0);
    a.normalize();
    btVector3 n = ToBt(normal);
    n -= a * a.dot(n);
    if (n.length2() < 1e-12f)
    {
        btVector3 q;
        btPlaneSpace1(a, n, q);
    }
    n.normalize();
    const btVector3 third = a.cross(n);
    btVector3 columns[3];
    columns[axisColumn] = a;
    columns[(axisColumn + 1) % 3] = n;
    columns[(axisColumn + 2) % 3] = third;
    btMatrix3x3 basis(columns[0].x(), columns[1].x(), columns[2].x(), columns[0].y(), columns[1].y(),
                      columns[2].y(), columns[0].z(), columns[1].z(), columns[2].z());
    return btTransform(basis, ToBt(anchor));
}

// The library's own limits on what a number may be before it overflows in
// the solver.
float KitBounded(float value, float bound) { return std::clamp(value, -bound, bound); }

float KitImpulseLimit(float force, float dt)
{
    return force >= FLT_MAX ? SIMD_INFINITY : force * dt;
}

// Angles of a rotation taken as x, then y, then z about the moving axes.
btVector3 KitEulerXYZ(const Quat& q)
{
    btQuaternion bq(q.x, q.y, q.z, q.w);
    if (bq.length2() < 1e-12f)
        return btVector3(0, 0, 0);
    bq.normalize();
    const btMatrix3x3 m(bq);
    const float sy = std::clamp(static_cast<float>(m[0][2]), -1.0f, 1.0f);
    return btVector3(std::atan2(-m[1][2], m[2][2]), std::asin(sy), std::atan2(-m[0][1], m[0][0]));
}
}  // namespace

btTransform BulletJoint::WorldFrame(int side) const
{
    const auto* actor = static_cast<const BulletActor*>(desc.actors[side]);
    if (actor != nullptr && actor->body)
        return actor->body->getWorldTransform() * frames[side];
    return frames[side];
}

float BulletJoint::getAngle() const
{
    if (desc.type != kJointRevolute)
        return 0.0f;
    // The frames' axis is their third column, the normal the first.
    const btTransform f0 = WorldFrame(0);
    const btTransform f1 = WorldFrame(1);
    const btVector3 n0 = f0.getBasis().getColumn(0);
    const btVector3 n1 = f1.getBasis().getColumn(0);
    const btVector3 b1 = f1.getBasis().getColumn(1);
    return std::atan2(n0.dot(b1), n0.dot(n1));
}

bool BulletJoint::loadFromDesc(const JointDesc& in)
{
    if (released || scene == nullptr)
        return false;
    return scene->BuildJoint(*this, in);
}

void BulletScene::RemoveConstraint(BulletJoint& joint)
{
    if (!joint.constraint)
        return;
    m_World->removeConstraint(joint.constraint.get());
    joint.constraint.reset();
}

bool BulletScene::BuildJoint(BulletJoint& joint, const JointDesc& desc)
{
    if (desc.type != kJointRevolute && desc.type != kJointDistance && desc.type != kJointD6)
    {
        KitError("Physics: a joint of an unknown kind is refused");
        return false;
    }
    if (!KitJointValuesUsable(desc))
    {
        KitError("Physics: a joint's values are not finite (or a break limit is negative); the joint is refused");
        return false;
    }
    BulletActor* actors[2] = {static_cast<BulletActor*>(desc.actors[0]), static_cast<BulletActor*>(desc.actors[1])};
    bool anyBody = false;
    for (BulletActor* a : actors)
    {
        if (a == nullptr)
            continue;
        if (a->released || a->scene != this)
        {
            KitError("Physics: a joint names an actor that is released or of another scene; the joint is refused");
            return false;
        }
        anyBody = anyBody || a->body != nullptr;
    }
    if (!anyBody)
    {
        KitError("Physics: a joint needs a dynamic actor; the joint is refused");
        return false;
    }
    if (actors[0] != nullptr && actors[0] == actors[1])
    {
        KitError("Physics: a joint cannot join an actor to itself; the joint is refused");
        return false;
    }
    if (desc.type == kJointDistance && !(desc.flags & kDistanceSpringEnabled))
    {
        KitError("Physics: a distance joint is simulated with its spring only; the joint is refused");
        return false;
    }

    RemoveConstraint(joint);
    joint.desc = desc;
    joint.state = kJointSimulating;
    // The hinge turns about its frames' third column; the six-axis joint
    // twists about the first.
    const int axisColumn = desc.type == kJointRevolute ? 2 : 0;
    btRigidBody* bodies[2];
    for (int i = 0; i < 2; ++i)
    {
        btTransform local = KitJointFrame(desc.localAnchor[i], desc.localAxis[i], desc.localNormal[i], axisColumn);
        if (actors[i] != nullptr && actors[i]->body)
        {
            bodies[i] = actors[i]->body.get();
            joint.frames[i] = local;
            bodies[i]->activate(true);
        }
        else
        {
            // The world, or a static actor: a frame in the world.
            bodies[i] = &btTypedConstraint::getFixedBody();
            joint.frames[i] = actors[i] != nullptr ? ToBt(actors[i]->pose) * local : local;
        }
    }

    if (desc.type == kJointDistance)
        return true;  // forces of its own, applied before each step

    if (desc.type == kJointRevolute)
    {
        auto hinge = std::make_unique<btHingeConstraint>(*bodies[0], *bodies[1], joint.frames[0], joint.frames[1]);
        if (desc.flags & kRevoluteLimitEnabled)
        {
            hinge->setLimit(desc.limitLow.value, desc.limitHigh.value, 0.9f, 0.3f,
                            1.0f - std::clamp(std::max(desc.limitLow.restitution, desc.limitHigh.restitution), 0.0f,
                                              1.0f) * 0.5f);
        }
        else
        {
            hinge->setLimit(1.0f, -1.0f);
        }
        joint.constraint = std::move(hinge);
    }
    else
    {
        auto d6 = std::make_unique<btGeneric6DofSpring2Constraint>(*bodies[0], *bodies[1], joint.frames[0],
                                                                   joint.frames[1], RO_XYZ);
        const int linear[3] = {desc.xMotion, desc.yMotion, desc.zMotion};
        for (int i = 0; i < 3; ++i)
        {
            const float v = std::fabs(desc.linearLimit.value);
            if (linear[i] == kMotionLocked)
                d6->setLimit(i, 0.0f, 0.0f);
            else if (linear[i] == kMotionLimited)
                d6->setLimit(i, -v, v);
            else
                d6->setLimit(i, 1.0f, -1.0f);
            d6->getTranslationalLimitMotor()->m_bounce[i] = desc.linearLimit.restitution;
        }
        const int angular[3] = {desc.twistMotion, desc.swing1Motion, desc.swing2Motion};
        const SoftLimitDesc* lows[3] = {&desc.twistLimitLow, &desc.swing1Limit, &desc.swing2Limit};
        for (int i = 0; i < 3; ++i)
        {
            float lo = i == 0 ? desc.twistLimitLow.value : -std::fabs(lows[i]->value);
            float hi = i == 0 ? desc.twistLimitHigh.value : std::fabs(lows[i]->value);
            if (angular[i] == kMotionLocked)
                d6->setLimit(3 + i, 0.0f, 0.0f);
            else if (angular[i] == kMotionLimited)
                d6->setLimit(3 + i, std::min(lo, hi), std::max(lo, hi));
            else
                d6->setLimit(3 + i, 1.0f, -1.0f);
            d6->getRotationalLimitMotor(i)->m_bounce = lows[i]->restitution;
        }
        // Drives: a position drive is a spring towards the target, a
        // velocity drive a motor.
        const DriveDesc* linearDrives[3] = {&desc.xDrive, &desc.yDrive, &desc.zDrive};
        const float positions[3] = {desc.drivePosition.x, desc.drivePosition.y, desc.drivePosition.z};
        const float velocities[3] = {desc.driveLinearVelocity.x, desc.driveLinearVelocity.y,
                                     desc.driveLinearVelocity.z};
        const bool slerp = (desc.flags & kD6SlerpDrive) != 0;
        const DriveDesc* angularDrives[3] = {slerp ? &desc.slerpDrive : &desc.twistDrive,
                                             slerp ? &desc.slerpDrive : &desc.swingDrive,
                                             slerp ? &desc.slerpDrive : &desc.swingDrive};
        const btVector3 targetAngles = KitEulerXYZ(desc.driveOrientation);
        const float angularVelocities[3] = {desc.driveAngularVelocity.x, desc.driveAngularVelocity.y,
                                            desc.driveAngularVelocity.z};
        for (int i = 0; i < 6; ++i)
        {
            const DriveDesc& drive = i < 3 ? *linearDrives[i] : *angularDrives[i - 3];
            if ((drive.driveType & kDrivePosition) && drive.spring > 0.0f)
            {
                d6->enableSpring(i, true);
                d6->setStiffness(i, drive.spring);
                d6->setDamping(i, drive.damping);
                d6->setEquilibriumPoint(i, i < 3 ? positions[i] : static_cast<float>(targetAngles[i - 3]));
            }
            if (drive.driveType & kDriveVelocity)
            {
                d6->enableMotor(i, true);
                d6->setTargetVelocity(i, KitBounded(i < 3 ? velocities[i] : angularVelocities[i - 3], 1e6f));
                d6->setMaxMotorForce(i, std::min(drive.forceLimit, 1e12f));
            }
        }
        joint.constraint = std::move(d6);
    }
    joint.constraint->enableFeedback(true);
    joint.constraint->setUserConstraintPtr(&joint);
    m_World->addConstraint(joint.constraint.get(), (desc.jointFlags & kJointCollisionEnabled) == 0);
    return true;
}

Joint* BulletScene::createJoint(const JointDesc& desc)
{
    auto joint = std::make_unique<BulletJoint>();
    joint->scene = this;
    if (!BuildJoint(*joint, desc))
        return nullptr;
    joint->userData = desc.userData;
    joint->id = m_NextId++;
    m_Joints.push_back(std::move(joint));
    return m_Joints.back().get();
}

void BulletScene::releaseJoint(Joint& joint)
{
    auto& j = static_cast<BulletJoint&>(joint);
    if (j.released)
        return;
    j.released = true;
    RemoveConstraint(j);
    if (m_Delivering)
        m_ReleaseJointsLater.push_back(&j);
    else
        ReleaseJointNow(j);
}

void BulletScene::ReleaseJointNow(BulletJoint& joint)
{
    RemoveConstraint(joint);
    auto it = std::find_if(m_Joints.begin(), m_Joints.end(), [&](const auto& p) { return p.get() == &joint; });
    if (it != m_Joints.end())
        m_Joints.erase(it);
}

int BulletScene::getNbJoints() const
{
    int count = 0;
    for (const auto& j : m_Joints)
        count += j->released ? 0 : 1;
    return count;
}

void BulletScene::PrepareJoints(float dt)
{
    for (auto& j : m_Joints)
    {
        if (j->released || j->state != kJointSimulating)
            continue;
        if (j->constraint)
        {
            // One limit for the library: the smaller of force and torque.
            j->constraint->setBreakingImpulseThreshold(
                KitImpulseLimit(std::min(j->desc.maxForce, j->desc.maxTorque), dt));
            if (j->desc.type == kJointRevolute)
            {
                auto* hinge = static_cast<btHingeConstraint*>(j->constraint.get());
                const bool motor = (j->desc.flags & kRevoluteMotorEnabled) != 0;
                hinge->enableAngularMotor(motor, KitBounded(j->desc.motor.velTarget, 1e6f),
                                          std::min(j->desc.motor.maxForce, 1e12f) * dt);
            }
        }
        ApplyJointForces(*j, dt);
    }
}

void BulletScene::ApplyJointForces(BulletJoint& joint, float dt)
{
    const JointDesc& d = joint.desc;
    btRigidBody* bodies[2] = {nullptr, nullptr};
    for (int i = 0; i < 2; ++i)
    {
        auto* a = static_cast<BulletActor*>(d.actors[i]);
        if (a != nullptr && a->body && !(a->bodyFlags & kBodyKinematic))
            bodies[i] = a->body.get();
    }
    if (d.type == kJointRevolute && (d.flags & kRevoluteSpringEnabled) && d.spring.spring != 0.0f)
    {
        const btVector3 axis = joint.WorldFrame(0).getBasis().getColumn(2);
        btVector3 w(0, 0, 0);
        for (int i = 0; i < 2; ++i)
        {
            auto* a = static_cast<BulletActor*>(d.actors[i]);
            if (a != nullptr && a->body)
                w += (i == 0 ? 1.0f : -1.0f) * a->body->getAngularVelocity();
        }
        const float torque = d.spring.spring * (d.spring.targetValue - joint.getAngle()) - d.spring.damper * w.dot(axis);
        if (bodies[0])
            bodies[0]->applyTorque(axis * torque);
        if (bodies[1])
            bodies[1]->applyTorque(-axis * torque);
        return;
    }
    if (d.type != kJointDistance)
        return;
    const btVector3 p0 = joint.WorldFrame(0).getOrigin();
    const btVector3 p1 = joint.WorldFrame(1).getOrigin();
    const btVector3 gap = p1 - p0;
    const float distance = gap.length();
    float stretch = 0.0f;
    if ((d.flags & kDistanceMaxEnabled) && distance > d.maxDistance)
        stretch = distance - d.maxDistance;
    else if ((d.flags & kDistanceMinEnabled) && distance < d.minDistance)
        stretch = distance - d.minDistance;
    if (stretch == 0.0f || distance < 1e-6f)
        return;
    const btVector3 dir = gap / distance;
    btVector3 v0(0, 0, 0), v1(0, 0, 0);
    for (int i = 0; i < 2; ++i)
    {
        auto* a = static_cast<BulletActor*>(d.actors[i]);
        if (a == nullptr || !a->body)
            continue;
        const btVector3 at = (i == 0 ? p0 : p1) - a->body->getCenterOfMassPosition();
        (i == 0 ? v0 : v1) = a->body->getVelocityInLocalPoint(at);
    }
    // Positive pulls the anchors together.
    const float force = d.spring.spring * stretch + d.spring.damper * (v1 - v0).dot(dir);
    if (std::fabs(force) > d.maxForce)
    {
        joint.state = kJointBroken;
        m_PendingBreaks.push_back({joint.id, std::fabs(force)});
        return;
    }
    (void)dt;
    for (int i = 0; i < 2; ++i)
    {
        if (!bodies[i])
            continue;
        const btVector3 at = (i == 0 ? p0 : p1) - bodies[i]->getCenterOfMassPosition();
        bodies[i]->applyForce((i == 0 ? 1.0f : -1.0f) * force * dir, at);
        bodies[i]->activate(true);
    }
}

void BulletScene::FindBrokenJoints(float dt)
{
    for (auto& j : m_Joints)
    {
        if (j->released || j->state != kJointSimulating || !j->constraint || j->constraint->isEnabled())
            continue;
        j->state = kJointBroken;
        // The library stops a row at its threshold; the break is at least
        // the limit it passed.
        const float measured = dt > 0.0f ? std::fabs(j->constraint->getAppliedImpulse()) / dt : 0.0f;
        const float force = std::max(measured, std::min(j->desc.maxForce, j->desc.maxTorque));
        RemoveConstraint(*j);
        m_PendingBreaks.push_back({j->id, force});
    }
}


// --- sweeps ----------------------------------------------------------------

struct KitSweepCallback : btCollisionWorld::ClosestConvexResultCallback
{
    KitSweepCallback(const btVector3& from, const btVector3& to) : ClosestConvexResultCallback(from, to) {}
    uint32_t groupMask = 0;
    const Actor* ignore = nullptr;
    BulletShape* shape = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* owner = static_cast<BulletActor*>(object->getUserPointer());
        if (owner == nullptr || owner->released || owner == ignore || !object->hasContactResponse())
            return false;
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override
    {
        auto* owner = static_cast<const BulletActor*>(r.m_hitCollisionObject->getUserPointer());
        const int child = owner != nullptr && owner->body && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        BulletShape* s = KitShapeOf(r.m_hitCollisionObject, child);
        if (s == nullptr || s->IsTrigger() || s->group > 31 || ((groupMask >> s->group) & 1u) == 0)
            return m_closestHitFraction;
        const btScalar fraction = ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
        shape = s;
        return fraction;
    }
};

bool BulletScene::sweepCapsule(const Vec3& centre, float radius, float height, const Vec3& motion,
                               uint32_t groupMask, const Actor* ignore, RaycastHit& hit)
{
    if (!KitFinite(centre) || !KitFinite(motion) || !std::isfinite(radius) || !std::isfinite(height) ||
        !(radius > 0.0f) || height < 0.0f)
        return false;
    const btVector3 m = ToBt(motion);
    const float length = m.length();
    if (length < 1e-7f)
        return false;
    btCapsuleShape capsule(radius, height);
    const btVector3 from = ToBt(centre);
    const btVector3 to = from + m;
    KitSweepCallback callback(from, to);
    callback.groupMask = groupMask;
    callback.ignore = ignore;
    m_World->convexSweepTest(&capsule, btTransform(btQuaternion::getIdentity(), from),
                             btTransform(btQuaternion::getIdentity(), to), callback, 0.0f);
    if (!callback.hasHit() || callback.shape == nullptr)
        return false;
    hit = RaycastHit{};
    hit.shape = callback.shape;
    hit.worldImpact = FromBt(callback.m_hitPointWorld);
    btVector3 normal = callback.m_hitNormalWorld;
    // The normal points back against the motion.
    if (normal.dot(m) > 0.0f)
        normal = -normal;
    hit.worldNormal = FromBt(normal.length2() > 0.0f ? normal.normalized() : normal);
    hit.distance = callback.m_closestHitFraction * length;
    return true;
}

// --- wheels ----------------------------------------------------------------

struct KitWheelRayCallback : btCollisionWorld::ClosestRayResultCallback
{
    KitWheelRayCallback(const btVector3& from, const btVector3& to) : ClosestRayResultCallback(from, to) {}
    const BulletShape* wheel = nullptr;
    const BulletScene* scene = nullptr;

    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        auto* owner = static_cast<BulletActor*>(object->getUserPointer());
        return owner != nullptr && !owner->released && owner != wheel->actor && object->hasContactResponse();
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        auto* owner = static_cast<const BulletActor*>(r.m_collisionObject->getUserPointer());
        const int child = owner != nullptr && owner->body && r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const BulletShape* s = KitShapeOf(r.m_collisionObject, child);
        if (s == nullptr || s->IsTrigger() || !scene->ShapesCollide(*wheel, *s))
            return m_closestHitFraction;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

void BulletScene::ApplyWheelForces(float dt)
{
    for (auto& actor : m_Actors)
    {
        if (actor->released || !actor->body || (actor->bodyFlags & kBodyKinematic))
            continue;
        int wheels = 0;
        for (auto& s : actor->shapes)
            wheels += s->type == kShapeWheel ? 1 : 0;
        if (wheels == 0)
            continue;
        btRigidBody& body = *actor->body;
        for (auto& s : actor->shapes)
        {
            if (s->type != kShapeWheel)
                continue;
            const btTransform pose = body.getWorldTransform() * ToBt(s->localPose);
            const btVector3 up = pose.getBasis().getColumn(1).normalized();
            const float reach = s->wheel.suspensionTravel + s->wheelRadius;
            const btVector3 from = pose.getOrigin();
            const btVector3 to = from - up * reach;
            KitWheelRayCallback ray(from, to);
            ray.wheel = s.get();
            ray.scene = this;
            ray.m_flags |= kKitRayFlags;
            m_World->rayTest(from, to, ray);
            if (!ray.hasHit())
            {
                s->lastCompression = -1.0f;
                continue;
            }
            const float distance = ray.m_closestHitFraction * reach;
            const float compression = std::clamp(reach - distance, 0.0f, s->wheel.suspensionTravel);
            const float speed = s->lastCompression >= 0.0f ? (compression - s->lastCompression) / dt : 0.0f;
            s->lastCompression = compression;
            const SpringDesc& spring = s->wheel.suspension;
            const float rest = std::clamp(spring.targetValue, 0.0f, 1.0f) * s->wheel.suspensionTravel;
            const float load = std::max(spring.spring * (compression - rest) + spring.damper * speed, 0.0f);
            const btVector3 contact = ray.m_hitPointWorld;
            const btVector3 arm = contact - body.getCenterOfMassPosition();
            body.applyForce(up * load, arm);

            // Sideways grip against the slip speed across the wheel, never
            // more than stops that slip within the step.
            const btVector3 normal = ray.m_hitNormalWorld.normalized();
            btVector3 side = pose.getBasis().getColumn(0);
            side -= normal * normal.dot(side);
            if (side.length2() < 1e-8f)
                continue;
            side.normalize();
            const float slip = body.getVelocityInLocalPoint(arm).dot(side);
            // Applied level with the centre of mass, so that grip does not
            // roll the body over; the most that stops the slip there, shared
            // by the wheels.
            const btVector3 level = arm - up * arm.dot(up);
            const float denominator = body.computeImpulseDenominator(body.getCenterOfMassPosition() + level, side);
            const float stop = denominator > 0.0f
                                   ? std::fabs(slip) / (denominator * dt * static_cast<float>(wheels))
                                   : 0.0f;
            const float grip = std::min(s->wheel.lateral.Evaluate(slip), stop);
            body.applyForce(side * (slip > 0.0f ? -grip : grip), level);
            body.activate(true);
        }
    }
}

// --- body operations -------------------------------------------------------

void BulletActor::ApplyMassAndFlags()
{
    if (!body)
        return;
    int flags = body->getCollisionFlags();
    if (bodyFlags & kBodyKinematic)
    {
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        body->setMassProps(0.0f, btVector3(0, 0, 0));
        body->setActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
        btVector3 inertia(0, 0, 0);
        compound->calculateLocalInertia(mass, inertia);
        body->setMassProps(mass, inertia);
        body->forceActivationState(ACTIVE_TAG);
    }
    body->setCollisionFlags(flags);
    const btVector3 g = (bodyFlags & kBodyDisableGravity) ? btVector3(0, 0, 0) : ToBt(scene->getGravity());
    body->setFlags((bodyFlags & kBodyDisableGravity) ? (body->getFlags() | BT_DISABLE_WORLD_GRAVITY)
                                                     : (body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY));
    body->setGravity(g);
    body->updateInertiaTensor();
}

bool BulletActor::setGlobalPose(const Pose& p)
{
    if (!KitFinite(p))
    {
        KitError("Physics: an actor's new pose is not finite; the pose is left as it was");
        return false;
    }
    const btTransform t = ToBt(p);
    if (body)
    {
        body->setWorldTransform(t);
        // The library's box of a moving body spans its pose before the step
        // too: left there, a teleported body's box would cover the whole
        // jump and pair it with everything on the way for a step.
        body->setInterpolationWorldTransform(t);
        if (motion)
            motion->setWorldTransform(t);
        body->activate(true);
        // As for static shapes: queries before the next step find it here.
        if (scene != nullptr && body->getBroadphaseHandle())
            scene->ApplyMove(body.get());
    }
    else
    {
        pose = p;
        for (auto& s : shapes)
        {
            s->object->setWorldTransform(t * ToBt(s->localPose));
            if (scene != nullptr)
                scene->ApplyMove(s->object.get());
        }
    }
    return true;
}

bool BulletActor::setMass(float m)
{
    if (!body || !KitCheckMass(m))
        return false;
    mass = m;
    ApplyMassAndFlags();
    return true;
}

bool BulletActor::setLinearVelocity(const Vec3& v)
{
    if (!body)
        return false;
    if (!KitFinite(v))
    {
        KitError("Physics: a body's velocity is not finite; it is left as it was");
        return false;
    }
    body->setLinearVelocity(ToBt(v));
    body->activate(true);
    return true;
}

bool BulletActor::setAngularVelocity(const Vec3& v)
{
    if (!body)
        return false;
    if (!KitFinite(v))
    {
        KitError("Physics: a body's angular velocity is not finite; it is left as it was");
        return false;
    }
    body->setAngularVelocity(ToBt(v));
    body->activate(true);
    return true;
}

bool BulletActor::AcceptsPush(const Vec3& value, const char* what) const
{
    if (!body || (bodyFlags & kBodyKinematic))
        return false;
    if (!KitFinite(value))
    {
        KitError(std::string("Physics: a ") + what + " is not finite; it is ignored");
        return false;
    }
    return true;
}

bool BulletActor::addForce(const Vec3& force, ForceMode mode)
{
    if (!AcceptsPush(force, "force"))
        return false;
    const btVector3 f = ToBt(force);
    switch (mode)
    {
    case kForce:
        body->applyCentralForce(f);
        break;
    case kImpulse:
        body->applyCentralImpulse(f);
        break;
    case kVelocityChange:
        body->setLinearVelocity(body->getLinearVelocity() + f);
        break;
    case kAcceleration:
        body->applyCentralForce(f * mass);
        break;
    }
    body->activate(true);
    return true;
}

bool BulletActor::addTorque(const Vec3& torque, ForceMode mode)
{
    if (!AcceptsPush(torque, "torque"))
        return false;
    const btVector3 t = ToBt(torque);
    switch (mode)
    {
    case kForce:
        body->applyTorque(t);
        break;
    case kImpulse:
        body->applyTorqueImpulse(t);
        break;
    case kVelocityChange:
        body->setAngularVelocity(body->getAngularVelocity() + t);
        break;
    case kAcceleration:
        body->applyTorque(body->getInvInertiaTensorWorld().inverse() * t);
        break;
    }
    body->activate(true);
    return true;
}

void BulletActor::setLinearDamping(float d)
{
    if (body && std::isfinite(d))
        body->setDamping(std::clamp(d, 0.0f, 1.0f), body->getAngularDamping());
}

void BulletActor::setAngularDamping(float d)
{
    if (body && std::isfinite(d))
        body->setDamping(body->getLinearDamping(), std::clamp(d, 0.0f, 1.0f));
}

void BulletActor::setBodyFlags(uint32_t flags)
{
    bodyFlags = flags;
    ApplyMassAndFlags();
}

void BulletShape::setGroup(uint16_t g)
{
    group = g;
    btCollisionObject* object = actor->body ? static_cast<btCollisionObject*>(actor->body.get()) : this->object.get();
    if (object && object->getBroadphaseHandle())
        actor->scene->ApplyGroupChange(object);
}
}  // namespace

bool TireFunctionDesc::IsValid() const
{
    return std::isfinite(extremumSlip) && std::isfinite(extremumValue) && std::isfinite(asymptoteSlip) &&
           std::isfinite(asymptoteValue) && std::isfinite(stiffnessFactor) && extremumSlip > 0.0f &&
           extremumSlip < asymptoteSlip && extremumValue > 0.0f && asymptoteValue > 0.0f && stiffnessFactor >= 0.0f;
}

float TireFunctionDesc::Evaluate(float slip) const
{
    const float s = std::fabs(slip);
    float value = asymptoteValue;
    if (s < extremumSlip)
    {
        // Rising with the slope flattening out at the extremum.
        const float t = s / extremumSlip;
        value = extremumValue * t * (2.0f - t);
    }
    else if (s < asymptoteSlip)
    {
        const float u = (s - extremumSlip) / (asymptoteSlip - extremumSlip);
        value = extremumValue + (asymptoteValue - extremumValue) * u * u * (3.0f - 2.0f * u);
    }
    return value * stiffnessFactor;
}

JointDesc MakeJointDesc(JointType type)
{
    JointDesc desc;
    desc.type = type;
    if (type == kJointRevolute)
        desc.projectionDistance = 1.0f;
    return desc;
}

std::unique_ptr<Scene> CreateScene(const SceneDesc& desc)
{
    return std::make_unique<BulletScene>(desc);
}
}  // namespace PhysicsKit
