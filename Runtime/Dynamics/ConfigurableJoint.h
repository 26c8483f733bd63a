// ConfigurableJoint exposes the whole six-axis kit joint: locked, limited
// or free motion per axis, soft limits, position and velocity drives,
// projection, axes in world space and the two bodies' roles exchanged.
#pragma once

#include <cfloat>

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Math/Quaternion.h"

// A drive: mode bits (1 position, 2 velocity), spring, damper, largest force.
struct JointDrive
{
    // The default 0 sets neither bit; 3 sets both position and velocity.
    int mode = 0;
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    // The largest float, so by default the force is in effect not capped.
    float maximumForce = FLT_MAX;

    static const char* GetTypeString() { return "JointDrive"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(mode, "mode", 2048);
        transfer.Transfer(positionSpring, "positionSpring", 2048);
        transfer.Transfer(positionDamper, "positionDamper", 2048);
        transfer.Transfer(maximumForce, "maximumForce", 2048);
    }
};

namespace Vexel
{
// The settings are public plain members, so assigning one changes nothing but the stored value.
// SetSecondaryAxis is different: it stores the axis and also applies the setup axes through the
// base.
class ConfigurableJoint : public Joint
{
    VX_DECLARE_OBJECT(ConfigurableJoint, Joint, 153, false)
    VX_DECLARE_TRANSFER_REDIRECTS(ConfigurableJoint)
public:
    ConfigurableJoint(MemLabelId label, ObjectCreationMode mode) : Joint(label, mode) {}

    // The order of these calls and the name strings define the stored layout, so a reordered or
    // renamed entry no longer matches data written before. The base's fields come first, and
    // JointTransferPre and JointTransferPost enclose the joint's own.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(1);
        JointTransferPre(transfer);
        transfer.Transfer(m_SecondaryAxis, "m_SecondaryAxis", 0x200000);
        transfer.Transfer(m_XMotion, "m_XMotion");
        transfer.Transfer(m_YMotion, "m_YMotion");
        transfer.Transfer(m_ZMotion, "m_ZMotion");
        transfer.Transfer(m_AngularXMotion, "m_AngularXMotion");
        transfer.Transfer(m_AngularYMotion, "m_AngularYMotion");
        transfer.Transfer(m_AngularZMotion, "m_AngularZMotion");
        transfer.Transfer(m_LinearLimit, "m_LinearLimit");
        transfer.Transfer(m_LowAngularXLimit, "m_LowAngularXLimit");
        transfer.Transfer(m_HighAngularXLimit, "m_HighAngularXLimit");
        transfer.Transfer(m_AngularYLimit, "m_AngularYLimit");
        transfer.Transfer(m_AngularZLimit, "m_AngularZLimit");
        transfer.Transfer(m_TargetPosition, "m_TargetPosition", 0x200000);
        transfer.Transfer(m_TargetVelocity, "m_TargetVelocity", 0x200000);
        transfer.Transfer(m_XDrive, "m_XDrive");
        transfer.Transfer(m_YDrive, "m_YDrive");
        transfer.Transfer(m_ZDrive, "m_ZDrive");
        transfer.Transfer(m_TargetRotation, "m_TargetRotation", 0x200000);
        transfer.Transfer(m_TargetAngularVelocity, "m_TargetAngularVelocity", 0x200000);
        transfer.Transfer(m_RotationDriveMode, "m_RotationDriveMode");
        transfer.Transfer(m_AngularXDrive, "m_AngularXDrive");
        transfer.Transfer(m_AngularYZDrive, "m_AngularYZDrive");
        transfer.Transfer(m_SlerpDrive, "m_SlerpDrive");
        transfer.Transfer(m_ProjectionMode, "m_ProjectionMode");
        transfer.Transfer(m_ProjectionDistance, "m_ProjectionDistance");
        transfer.Transfer(m_ProjectionAngle, "m_ProjectionAngle");
        transfer.Transfer(m_ConfiguredInWorldSpace, "m_ConfiguredInWorldSpace");
        transfer.Transfer(m_SwapBodies, "m_SwapBodies");
        // The two bools just before take one byte each, so the stream is brought back to its
        // alignment before anything follows.
        transfer.Align();
        JointTransferPost(transfer);
    }

    void Reset() override;
    void SetEnableCollision(bool enable) override;
    // Gives the anchor and two perpendicular unit axes, in world space when the game object has a
    // transform.
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;
    virtual void SetSecondaryAxis(const Vector3f& axis);

    // It need not be perpendicular to m_Axis, because CalculateGlobalHingeSpace orthonormalizes
    // the pair and keeps the primary axis's direction.
    Vector3f m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
    int m_XMotion = PhysicsKit::kMotionFree;
    int m_YMotion = PhysicsKit::kMotionFree;
    int m_ZMotion = PhysicsKit::kMotionFree;
    // Angular x is the twist about the primary axis; y and z are the two swings.
    int m_AngularXMotion = PhysicsKit::kMotionFree;
    int m_AngularYMotion = PhysicsKit::kMotionFree;
    int m_AngularZMotion = PhysicsKit::kMotionFree;
    SoftJointLimit m_LinearLimit;
    // The low and high twist limits may be given in either order, since WriteSettings exchanges
    // them when low is the larger. The members themselves keep the order they were given.
    SoftJointLimit m_LowAngularXLimit;
    SoftJointLimit m_HighAngularXLimit;
    SoftJointLimit m_AngularYLimit;
    SoftJointLimit m_AngularZLimit;
    Vector3f m_TargetPosition = Vector3f::zero;
    Vector3f m_TargetVelocity = Vector3f::zero;
    JointDrive m_XDrive;
    JointDrive m_YDrive;
    JointDrive m_ZDrive;
    // The identity rotation, with components in x, y, z, w order.
    Quaternionf m_TargetRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Vector3f m_TargetAngularVelocity = Vector3f::zero;
    // Any value other than 0 sets the kit's slerp drive flag. All three angular drives are written
    // to the description either way.
    int m_RotationDriveMode = 0;
    JointDrive m_AngularXDrive;
    JointDrive m_AngularYZDrive;
    JointDrive m_SlerpDrive;
    int m_ProjectionMode = 0;
    // A distance, passed on as it is, whereas the angle below is converted with JointRadians.
    float m_ProjectionDistance = 0.1f;
    float m_ProjectionAngle = 5.0f;
    bool m_ConfiguredInWorldSpace = false;
    // Handed to the base when the joint is created and when its axes are applied; WriteSettings
    // does not use it.
    bool m_SwapBodies = false;

protected:
    void WriteSettings(PhysicsKit::JointDesc& desc) override;
};
}  // namespace Vexel
