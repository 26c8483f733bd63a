// Rigidbody2D: a Box2D body for its game object and the colliders below it.
// The body's mass is the component's (the fixtures' areas only place the
// centre of mass); kinematic bodies move only when told.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

enum RigidbodySleepMode2D
{
    kNeverSleep2D = 0,
    kStartAwake2D = 1,
    kStartAsleep2D = 2,
};

enum ForceMode2D
{
    kForceMode2DForce = 0,
    kForceMode2DImpulse = 1,
};

class Rigidbody2D;
struct RootMotionData;

// What the manager keeps of a rigidbody's poses for interpolation, and the
// angular move that turns its body to a target angle in one step.
struct RigidbodyMovementState2D
{
    Rigidbody2D* owner = nullptr;
    Vector3f previousPosition = Vector3f(0, 0, 0);
    Quaternionf previousRotation = Quaternionf(0, 0, 0, 1);
    Vector3f lastWrittenPosition = Vector3f(0, 0, 0);
    Quaternionf lastWrittenRotation = Quaternionf(0, 0, 0, 1);
    Vector3f currentPosition = Vector3f(0, 0, 0);
    Quaternionf currentRotation = Quaternionf(0, 0, 0, 1);
    float savedAngularVelocity = 0.f;  // radians a second, before the move
    bool writing = false;
    bool hasInterpolationState = false;
    bool angularMovePending = false;

    // The pose written at the last step becomes the previous pose.
    void SetInterpolationState()
    {
        previousPosition = currentPosition;
        previousRotation = currentRotation;
        hasInterpolationState = true;
    }

    // Turns the body towards the angle (radians) so that the coming step
    // reaches it: the angular velocity it had is kept, its damping is off
    // until the move ends.
    void SetAngularMoveState(float targetAngle);
    // Ends a pending move: the body's angular velocity and damping back.
    void ResetAngularMoveState();
};

enum RigidbodyInterpolation2D
{
    kNoInterpolation2D = 0,
    kInterpolate2D = 1,
    kExtrapolate2D = 2,
};

class Rigidbody2D : public Vexel::Component
{
    VX_DECLARE_OBJECT(Rigidbody2D, Vexel::Component, 50, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Rigidbody2D)
public:
    Rigidbody2D(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode)
    {
        m_MovementState.owner = this;
    }
    ~Rigidbody2D() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Mass, "m_Mass");
        transfer.Transfer(m_LinearDrag, "m_LinearDrag");
        transfer.Transfer(m_AngularDrag, "m_AngularDrag");
        transfer.Transfer(m_GravityScale, "m_GravityScale");
        transfer.Transfer(m_FixedAngle, "m_FixedAngle");
        transfer.Transfer(m_IsKinematic, "m_IsKinematic");
        transfer.Transfer(m_Interpolate, "m_Interpolate");
        transfer.Transfer(m_SleepingMode, "m_SleepingMode");
        transfer.Transfer(m_CollisionDetection, "m_CollisionDetection");
        transfer.Align();
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(Vexel::DeactivateOperation operation) override;

    static void InitializeClass();
    static void CleanupClass() {}

    void Create();
    void Cleanup(Vexel::DeactivateOperation operation);
    static Rigidbody2D* FindRigidbody(const Vexel::GameObject* gameObject, const Rigidbody2D* ignore);

    // Puts the mass rule into force: Box2D's own mass data is replaced
    // after every change of fixtures, type or fixed rotation.
    void ApplyMassRule();

    void SetGravityScale(float scale);
    void SetIsKinematic(bool kinematic);
    void SetSleepMode(int mode);
    void SetMass(float mass);
    void SetFixedAngle(bool fixedAngle);
    void AddForce(const Vector2f& force, int mode);
    Vector2f GetVelocity() const;
    float GetAngularVelocity() const;
    bool IsSleeping() const { return m_Body != nullptr && !m_Body->IsAwake(); }
    bool GetSimulated() const { return m_Body != nullptr && Box2DAdapter::IsActive(m_Body); }
    void CorrectBodyState();
    // Rebuilds every joint on the body from its settings.
    void RecreateJoints();
    void TransformChanged(int changes);
    // The animator's root motion: a kinematic body moves by it, another is
    // given the velocity that does and turns to its rotation in the step.
    void ApplyRootMotionBuiltin(RootMotionData& motion);

    b2Body* GetBody() const { return m_Body; }
    float GetMass() const { return m_Mass; }
    float GetAngularDrag() const { return m_AngularDrag; }
    float GetGravityScale() const { return m_GravityScale; }
    bool GetIsKinematic() const { return m_IsKinematic; }
    int GetDepthListIndex() const { return m_DepthListIndex; }
    void SetDepthListIndex(int index) { m_DepthListIndex = index; }
    int GetInterpolation() const { return m_Interpolate; }
    void SetInterpolation(int interpolation);
    RigidbodyMovementState2D& GetMovementState() { return m_MovementState; }
    // How long the body has rested, for the manager's sleeping.
    float GetRestTime() const { return m_RestTime; }
    void SetRestTime(float time) { m_RestTime = time; }
    // The last of the manager's island walks that took this body.
    uint32_t GetIslandWalk() const { return m_IslandWalk; }
    void SetIslandWalk(uint32_t walk) { m_IslandWalk = walk; }

private:
    void InformCollidersOfNewBody();

    float m_Mass = 1.f;
    float m_LinearDrag = 0.f;
    float m_AngularDrag = 0.05f;
    float m_GravityScale = 1.f;
    bool m_FixedAngle = false;
    bool m_IsKinematic = false;
    uint8_t m_Interpolate = 0;
    uint8_t m_SleepingMode = kStartAwake2D;
    uint8_t m_CollisionDetection = 0;

    b2Body* m_Body = nullptr;
    int m_DepthListIndex = -1;
    RigidbodyMovementState2D m_MovementState;
    float m_RestTime = 0.f;
    uint32_t m_IslandWalk = 0;
};
