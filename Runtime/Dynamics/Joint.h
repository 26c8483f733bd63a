// Joint: the abstract base of the 3D joint components. A joint lives on a
// game object with a Rigidbody and owns one kit joint between that body's
// actor and the actor of an optional connected body (the world without
// one). The base keeps the fields every joint shares, turns them into the
// kit's joint frames and runs the creation protocol each concrete class
// follows: start from the kind's defaults (or the live joint's settings),
// write the class's own settings, complete the description with the actors
// and frames, then reload the live joint or make a new one.
//
// The kit's actors are made again when a body's colliders change; a body
// tells its joints, which build their kit joints again against the new
// actors (a joint whose actor goes away without that holds nothing until
// its next Create).
#pragma once

#include <cfloat>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class Transform;

// Spring, damper and target position (degrees for a hinge).
struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;

    static const char* GetTypeString() { return "JointSpring"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring", 2048);
        transfer.Transfer(damper, "damper", 2048);
        transfer.Transfer(targetPosition, "targetPosition", 2048);
    }
};

// A soft limit: an angle in degrees (a distance for a linear limit), its
// bounciness, spring and damper.
struct SoftJointLimit
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float spring = 0.0f;
    float damper = 0.0f;

    static const char* GetTypeString() { return "SoftJointLimit"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit", 2048);
        transfer.Transfer(bounciness, "bounciness", 2048);
        transfer.Transfer(spring, "spring", 2048);
        transfer.Transfer(damper, "damper", 2048);
    }
};

// Degrees to the kit's radians.
inline float JointRadians(float degrees) { return degrees / 360.0f * 2.0f * 3.1415927f; }
// An infinite break limit reaches the kit as the largest float.
inline float JointKitLimit(float value) { return std::isinf(value) && value > 0.0f ? FLT_MAX : value; }

namespace Vexel
{
class Joint : public Component
{
    VX_DECLARE_OBJECT(Joint, Component, 57, true)
public:
    Joint(MemLabelId label, ObjectCreationMode mode);
    ~Joint() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void Deactivate(DeactivateOperation operation) override;

    virtual void SetAxis(const Vector3f& axis);
    virtual void SetAnchor(const Vector3f& anchor);
    virtual void SetConnectedAnchor(const Vector3f& anchor);
    virtual void SetAutoConfigureConnectedAnchor(bool autoConfigure);
    virtual void SetEnableCollision(bool enable) { m_EnableCollision = enable; }
    // The world anchor, axis and normal of the joint frame.
    virtual void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const;
    // Builds the kit joint, or reloads the live one, from the fields.
    virtual void Create() = 0;
    // Re-derives the frames of the live kit joint: 1 axes and normals,
    // 2 anchors, 3 both.
    virtual void ApplySetupAxesToDesc(int flags) = 0;

    void Cleanup();
    void SetConnectedBody(Rigidbody* body) { m_ConnectedBody = body; }
    Rigidbody* GetConnectedBody() const { return m_ConnectedBody; }
    const Vector3f& GetAnchor() const { return m_Anchor; }
    const Vector3f& GetAxis() const { return m_Axis; }
    const Vector3f& GetConnectedAnchor() const { return m_ConnectedAnchor; }
    void SetBreakForce(float force) { m_BreakForce = force; }
    void SetBreakTorque(float torque) { m_BreakTorque = torque; }
    PhysicsKit::Joint* GetKitJoint() const { return m_Joint; }
    // The kit broke the joint and releases it itself.
    void ForgetKitJoint() { m_Joint = nullptr; }

    // A body's actor was made (again): the joints on it, or connected to
    // it, build their kit joints against the new one.
    static void BodyActorRebuilt(Rigidbody& body);
    // The main scene goes with its kit joints: every joint forgets its own.
    static void ForgetAllKitJoints();

    template <class TransferFunction>
    void JointTransferPre(TransferFunction& transfer)
    {
        transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 2048);
        transfer.Transfer(m_Anchor, "m_Anchor", 2048);
        transfer.Transfer(m_Axis, "m_Axis", 2048 | 0x200000);
        transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", 2048);
        transfer.Align();
        transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", 2048);
    }
    template <class TransferFunction>
    void JointTransferPreNoAxis(TransferFunction& transfer)
    {
        transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 2048);
        transfer.Transfer(m_Anchor, "m_Anchor", 2048);
        transfer.Transfer(m_AutoConfigureConnectedAnchor, "m_AutoConfigureConnectedAnchor", 2048);
        transfer.Align();
        transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", 2048);
    }
    template <class TransferFunction>
    void JointTransferPost(TransferFunction& transfer)
    {
        transfer.Transfer(m_BreakForce, "m_BreakForce");
        transfer.Transfer(m_BreakTorque, "m_BreakTorque");
        transfer.Transfer(m_EnableCollision, "m_EnableCollision");
    }

    PPtr<Rigidbody> m_ConnectedBody;
    Vector3f m_Anchor = Vector3f::zero;
    Vector3f m_Axis = Vector3f(1.0f, 0.0f, 0.0f);
    bool m_AutoConfigureConnectedAnchor = true;
    Vector3f m_ConnectedAnchor = Vector3f::zero;
    float m_BreakForce = INFINITY;
    float m_BreakTorque = INFINITY;
    bool m_EnableCollision = false;

protected:
    // The steps every class's Create shares: the live joint's settings
    // when it simulates, the class's own (WriteSettings), the actors and
    // frames, then reload or create.
    void CreateFrom(PhysicsKit::JointDesc desc, bool ownIsSecond, bool remakeBroken = false);
    virtual void WriteSettings(PhysicsKit::JointDesc&) {}
    // True when the frames were derived (a new kit joint, or the first).
    bool FinalizeCreateImpl(PhysicsKit::JointDesc& desc, bool ownIsSecond);
    void SetupAxes(PhysicsKit::JointDesc& desc, int flags);
    Vector3f CalculateGlobalConnectedAnchor(bool autoConfigure);
    // The base re-derivation with a kind's default description; adjust
    // runs on the saved description before the frames.
    void ApplySetupAxesWith(PhysicsKit::JointDesc desc, int flags, void (*adjust)(PhysicsKit::JointDesc&),
                            bool swapFrames);
    // The collision flag of the live kit joint, saved and reloaded.
    void SetEnableCollisionFlag(PhysicsKit::JointDesc desc, bool enable, void (*adjust)(PhysicsKit::JointDesc&));
    static void SwapFrames(PhysicsKit::JointDesc& desc);

    Transform* OwnTransform() const;
    // The connected body when it exists and its game object is active.
    Rigidbody* ActiveConnectedBody() const;

    PhysicsKit::Joint* m_Joint = nullptr;
    bool m_DidSetupAxes = false;
};
}  // namespace Vexel

// Every joint's kind defaults as the kit gives them.
PhysicsKit::JointDesc JointDefaultDesc(PhysicsKit::JointType type);
