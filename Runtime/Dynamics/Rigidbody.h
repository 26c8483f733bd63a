// Rigidbody: makes its game object a simulated body. The kit builds an
// actor with all its shapes at once, so the body holds the colliders that
// belong to it (its own game object's and those below it down to the next
// body) and makes its dynamic actor again from all of them whenever one
// comes, goes or changes; the velocities carry over. A body without solid
// or trigger shapes has no actor and keeps its values until one comes.
#pragma once

#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class Collider;
struct RootMotionData;

class Rigidbody : public Vexel::Component
{
    VX_DECLARE_OBJECT(Rigidbody, Vexel::Component, 54, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Rigidbody)
public:
    // The frozen-axis bits a body keeps.
    static constexpr int kConstraintsMask = 0x7e;

    Rigidbody(MemLabelId label, ObjectCreationMode mode);
    ~Rigidbody() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Mass, "m_Mass", 2048);
        transfer.Transfer(m_Drag, "m_Drag", 2048);
        transfer.Transfer(m_AngularDrag, "m_AngularDrag", 2048);
        transfer.Transfer(m_UseGravity, "m_UseGravity", 2048);
        transfer.Transfer(m_IsKinematic, "m_IsKinematic");
        transfer.Transfer(m_Interpolate, "m_Interpolate");
        transfer.Align();
        transfer.Transfer(m_Constraints, "m_Constraints", 0x400001);
        transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(Vexel::DeactivateOperation operation) override;
    void SupportedMessagesDidChange(int mask) override;

    static void InitializeClass();

    // The colliders that build the actor.
    void AttachCollider(Collider& collider);
    void DetachCollider(Collider& collider);
    const std::vector<Collider*>& GetColliders() const { return m_Colliders; }
    // Makes the actor again from the attached colliders.
    void RebuildActor();
    void UpdateMassDistribution() { RebuildActor(); }
    PhysicsKit::Actor* GetActor() const { return m_Actor; }

    void FetchPoseFromTransform();
    void TransformChanged(int changes);

    float GetMass() const;
    void SetMass(float mass);
    void SetDrag(float drag);
    void SetAngularDrag(float drag);
    bool GetIsKinematic() const { return m_IsKinematic; }
    void SetIsKinematic(bool kinematic);
    bool GetUseGravity() const { return m_UseGravity; }
    void SetUseGravity(bool useGravity);
    int GetConstraints() const { return m_Constraints; }
    void SetConstraints(int constraints);
    // 0 discrete; 1 continuous: the body's motion is swept against static
    // colliders, so that it cannot pass through them between two steps;
    // 2 continuous dynamic: against other bodies as well. A mode other
    // than the one the actor was made with makes it again (the velocities
    // carry over).
    int GetCollisionDetectionMode() const { return m_CollisionDetection; }
    void SetCollisionDetectionMode(int mode);

    Vector3f GetVelocity() const;
    void SetVelocity(const Vector3f& velocity);
    Vector3f GetAngularVelocity() const;
    void SetAngularVelocity(const Vector3f& velocity);
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void SetPosition(const Vector3f& position);
    void SetRotation(const Quaternionf& rotation);
    // Turns the actor without marking the step as moved by hand.
    void MoveRotation(const Quaternionf& rotation);
    bool IsSleeping() const;
    // Pose write-back after a step is off while a kinematic body's pose
    // comes from its transform.
    bool GetDisableReadback() const { return m_DisableReadback; }

    // Files the body with the manager's interpolated bodies while
    // m_Interpolate is 1 (interpolate) or 2 (extrapolate) and it has an
    // actor; takes it out otherwise.
    void UpdateInterpolationNode();
    // The manager's fixed step: interpolation from the pose before it.
    void BeginInterpolationStep();
    // The pose between the steps for the frame: t of the way from the pose
    // before the last step, or run ahead by dt at the velocities.
    void InterpolateTransform(float t, float dt);
    bool IsInterpolationDisabled() const { return m_InterpolationDisabled; }

    // Mode as PhysicsKit::ForceMode; nothing on a kinematic body.
    void AddForce(const Vector3f& force, int mode);
    void AddRelativeForce(const Vector3f& force, int mode);
    void AddTorque(const Vector3f& torque, int mode);
    void AddRelativeTorque(const Vector3f& torque, int mode);

    // The animator's root motion: a kinematic body is moved by the delta
    // and turned; a dynamic one gets the delta as its velocity over this
    // step, its own vertical speed kept by the gravity weight (and gravity
    // cancelled by the rest), and is turned. Sets didApply; nothing
    // without an actor or when another component applied it first.
    void ApplyRootMotionBuiltin(RootMotionData& motion);

    float m_Mass = 1.0f;
    float m_Drag = 0.0f;
    float m_AngularDrag = 0.05f;
    bool m_UseGravity = true;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = 0;
    int m_Constraints = 0;
    int m_CollisionDetection = 0;

private:
    void ReleaseActor();
    // A new actor pose; a dynamic body moved by hand skips interpolation
    // until the next step.
    void SetActorPose(const Vector3f* position, const Quaternionf* rotation, bool byHand);
    void UpdateSortedBody();
    uint32_t BodyFlags() const;
    PhysicsKit::Pose WorldPose() const;

    PhysicsKit::Actor* m_Actor = nullptr;
    std::vector<Collider*> m_Colliders;
    // Kept while the body has no actor, and carried into the next one.
    Vector3f m_Velocity = Vector3f::zero;
    Vector3f m_AngularVelocity = Vector3f::zero;
    bool m_DisableReadback = false;
    // Set when the body was moved by hand in this step: no interpolation
    // until the next step.
    bool m_InterpolationDisabled = true;
    Vector3f m_PreviousPosition = Vector3f::zero;
    Quaternionf m_PreviousRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    // Set while the actor is being made, so that colliders asked to attach
    // during it do not start another build.
    bool m_Building = false;
    // The collision detection mode the actor was last made with.
    int m_AppliedCollisionDetection = 0;
};
