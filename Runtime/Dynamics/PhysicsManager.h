// PhysicsManager: the world settings of 3D physics, the fixed step of the
// main kit scene with the write-back of body poses, the delivery of the
// step's trigger and contact reports as component messages, and the ray
// casts every 3D query goes through. The module state (the main kit scene
// and its report receivers) lives from class initialisation to clean-up
// and is rebuilt empty after a scene unload.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Dynamics/DynamicsScene.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Interfaces/RaycastHit.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class Collider;
class Rigidbody;

// The main kit scene; null before class initialisation and after clean-up.
PhysicsKit::Scene* GetDynamicsScene();
namespace Vexel
{
class Joint;
}

// One contact pair's report as the collision messages carry it. The
// receivers of side 0 see the pair as it is; side says which side is
// being told. The kit reports no contact points, so the list stays empty.
struct ContactPoint
{
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
    Vector3f point = Vector3f::zero;
    Vector3f normal = Vector3f::zero;
};

struct Collision
{
    uint32_t events = 0;
    uint8_t side = 0;
    Rigidbody* rigidbodies[2] = {nullptr, nullptr};
    Collider* colliders[2] = {nullptr, nullptr};
    Vector3f impactForceSum = Vector3f::zero;
    Vector3f frictionForceSum = Vector3f::zero;
    // Linear velocity of actor 0 less that of actor 1 (static counts zero).
    Vector3f relativeVelocity = Vector3f::zero;
    std::vector<ContactPoint> contacts;
};

class PhysicsManager : public GlobalGameManager
{
    VX_DECLARE_OBJECT(PhysicsManager, GlobalGameManager, 55, false)
    VX_DECLARE_TRANSFER_REDIRECTS(PhysicsManager)
public:
    static constexpr int kDepthListCount = 64;

    // Reports are kept by instance id: a receiver may destroy any object
    // of a later record, which then resolves to none.
    struct RecordedTrigger
    {
        uint32_t status = 0;
        PPtr<Collider> trigger;
        PPtr<Collider> other;
    };
    struct RecordedCollision
    {
        uint32_t events = 0;
        PPtr<Rigidbody> rigidbodies[2];
        PPtr<Collider> colliders[2];
        Vector3f impactForceSum = Vector3f::zero;
        Vector3f frictionForceSum = Vector3f::zero;
        Vector3f relativeVelocity = Vector3f::zero;
        struct Point
        {
            PPtr<Collider> colliders[2];
            Vector3f point = Vector3f::zero;
            Vector3f normal = Vector3f::zero;
        };
        std::vector<Point> contacts;
    };

    struct RecordedJointBreak
    {
        float force = 0.0f;
        PPtr<Vexel::Joint> joint;
    };

    PhysicsManager(MemLabelId label, ObjectCreationMode mode);
    ~PhysicsManager() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    static void InitializeClass();
    static void CleanupClass();

    void FixedUpdate();
    // Once a frame after the fixed steps: interpolated bodies' transforms
    // between the steps.
    void Update();
    // Before the first fixed step of a frame: interpolated bodies' transforms
    // back at their bodies' poses, without change messages.
    void ResetInterpolatedTransformPosition();
    void RefreshWhenPaused();
    void ProcessRecordedReports();

    const Vector3f& GetGravity() const { return m_Gravity; }
    void SetGravity(const Vector3f& gravity);
    bool GetRaycastsHitTriggers() const { return m_RaycastsHitTriggers; }
    void SetRaycastsHitTriggers(bool hit) { m_RaycastsHitTriggers = hit; }
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    bool IsTransformMessageEnabled() const { return m_TransformMessageEnabled; }
    void SetTransformMessageEnabled(bool enabled) { m_TransformMessageEnabled = enabled; }
    void SetLayerCollisionRow(int layer, uint32_t bits);
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    void SetupCollisionLayerMatrix();
    void SetupDefaultMaterial();
    void SetDefaultMaterial(PhysicMaterial* material) { m_DefaultMaterial = material; }
    PhysicMaterial* GetCachedDefaultMaterial() const { return m_DefaultMaterialCache; }

    // The nearest hit on a layer of the mask within maxDistance (+infinity
    // counts as the largest float).
    bool Raycast(const Ray& ray, float maxDistance, RaycastHit& hit, int layerMask);
    // Every hit in the kit's order; the vector is the manager's and valid
    // until the next call.
    const std::vector<RaycastHit>& RaycastAll(const Ray& ray, float maxDistance, int layerMask);

    // Bodies filed by hierarchy depth, parents' poses written first.
    void AddBody(int depth, Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    const std::vector<Rigidbody*>& GetDepthList(int depth) const { return m_Bodies[depth]; }
    void SetInterpolated(Rigidbody& body, bool interpolated);
    bool IsInterpolated(const Rigidbody& body) const;

    std::vector<RecordedTrigger>& GetRecordedTriggers() { return m_RecordedTriggers; }
    std::vector<RecordedCollision>& GetRecordedCollisions() { return m_RecordedCollisions; }
    std::vector<RecordedJointBreak>& GetRecordedJointBreaks() { return m_RecordedJointBreaks; }

    Vector3f m_Gravity;
    PPtr<PhysicMaterial> m_DefaultMaterial;
    int m_SolverIterationCount;
    bool m_RaycastsHitTriggers;
    std::vector<uint32_t> m_LayerCollisionMatrix;

private:
    void InitializeDefaults();
    void WriteBackBodyPoses();

    PhysicMaterial* m_DefaultMaterialCache = nullptr;
    bool m_TransformMessageEnabled = true;
    std::vector<RecordedTrigger> m_RecordedTriggers;
    std::vector<RecordedCollision> m_RecordedCollisions;
    std::vector<RecordedJointBreak> m_RecordedJointBreaks;
    std::vector<Rigidbody*> m_Bodies[kDepthListCount];
    std::vector<Rigidbody*> m_InterpolatedBodies;
    std::vector<RaycastHit> m_RaycastAllHits;
};

// The bounce threshold, sleep velocities, spin limit and skin width as
// stored: the kit keeps them (the threshold negated, the velocities
// squared), and they are read from and written to it.
struct PhysicsKitSettings
{
    float bounceThreshold = 0.0f;
    float sleepVelocity = 0.0f;
    float sleepAngularVelocity = 0.0f;
    float maxAngularVelocity = 0.0f;
    float minPenetrationForPenalty = 0.0f;
};
// Without a kit the skin width reads as 1.
PhysicsKitSettings ReadPhysicsKitSettings();
// Does nothing without a kit.
void WritePhysicsKitSettings(const PhysicsKitSettings& settings);

template <class TransferFunction>
void PhysicsManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    PhysicsKitSettings kit;
    if (transfer.IsWriting())
        kit = ReadPhysicsKitSettings();
    transfer.Transfer(kit.bounceThreshold, "m_BounceThreshold");
    transfer.Transfer(kit.sleepVelocity, "m_SleepVelocity");
    transfer.Transfer(kit.sleepAngularVelocity, "m_SleepAngularVelocity");
    transfer.Transfer(kit.maxAngularVelocity, "m_MaxAngularVelocity");
    transfer.Transfer(kit.minPenetrationForPenalty, "m_MinPenetrationForPenalty");
    int solverIterationCount = m_SolverIterationCount;
    transfer.Transfer(solverIterationCount, "m_SolverIterationCount");
    if (transfer.IsReading())
    {
        WritePhysicsKitSettings(kit);
        if (GetDynamicsScene() != nullptr)
            m_SolverIterationCount = ClampSolverIterationCount(solverIterationCount);
    }
    transfer.Transfer(m_RaycastsHitTriggers, "m_RaycastsHitTriggers");
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
}

// The manager in its context slot, or null.
PhysicsManager* GetPhysicsManagerPtr();
// Replaces the main scene by an empty one when nothing is left in it (after
// a scene unload); materials are made again from their values.
void RecreateDynamicsScene();
