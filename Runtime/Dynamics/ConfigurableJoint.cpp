/*
 * Turns the settings of a six-axis joint into the kit's joint description. Create, the axis
 * methods and the collision setter each start from a default D6 description and hand it to helpers
 * of the Joint base. WriteSettings supplies the motions, limits, drives and targets, and
 * CalculateGlobalHingeSpace the anchor and the two axes. Limit and projection angles go through
 * JointRadians on the way to the kit.
 */
#include "Runtime/Dynamics/ConfigurableJoint.h"

#include <utility>

#include "Runtime/Dynamics/KitConversions.h"
#include "Runtime/Graphics/Transform.h"

namespace
{
PhysicsKit::SoftLimitDesc ConfigurableKitLimit(const SoftJointLimit& limit, bool angle)
{
    // Only the limit itself is converted for an angular axis; bounciness, spring and damper pass
    // through unchanged in both cases.
    return {angle ? JointRadians(limit.limit) : limit.limit, limit.bounciness, limit.spring, limit.damper};
}

PhysicsKit::DriveDesc ConfigurableKitDrive(const JointDrive& drive)
{
    // The values are positional, and the cast is needed because braces reject a narrowing int to
    // uint32_t conversion.
    return {static_cast<uint32_t>(drive.mode), drive.positionSpring, drive.positionDamper, drive.maximumForce};
}
}  // namespace

namespace Vexel
{
void ConfigurableJoint::Reset()
{
    // Every value set below repeats the member's initializer in the header, so a default has to be
    // changed in both places.
    Super::Reset();
    m_XMotion = m_YMotion = m_ZMotion = PhysicsKit::kMotionFree;
    m_AngularXMotion = m_AngularYMotion = m_AngularZMotion = PhysicsKit::kMotionFree;
    m_LinearLimit = m_LowAngularXLimit = m_HighAngularXLimit = m_AngularYLimit = m_AngularZLimit = SoftJointLimit{};
    m_XDrive = m_YDrive = m_ZDrive = m_AngularXDrive = m_AngularYZDrive = m_SlerpDrive = JointDrive{};
    m_ProjectionMode = 0;
    m_ProjectionDistance = 0.1f;
    m_ProjectionAngle = 5.0f;
    m_RotationDriveMode = 0;
    m_TargetPosition = m_TargetVelocity = m_TargetAngularVelocity = Vector3f::zero;
    m_TargetRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_SecondaryAxis = Vector3f(0.0f, 1.0f, 0.0f);
    m_ConfiguredInWorldSpace = false;
    m_SwapBodies = false;
}

void ConfigurableJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    // An axis too short to give a direction falls back to x: (0.003, 0, 0) has a squared length of
    // 0.000009, below the threshold, while (0.004, 0, 0) gives 0.000016 and is kept.
    Vector3f primary = SqrMagnitude(m_Axis) < 0.00001f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    Vector3f secondary = m_SecondaryAxis;
    OrthoNormalize(&primary, &secondary);
    const Transform* t = OwnTransform();
    // The anchor goes through the transform even when the axes are configured in world space; that
    // flag affects the two directions only.
    anchor = t != nullptr ? t->TransformPoint(m_Anchor) : m_Anchor;
    if (m_ConfiguredInWorldSpace || t == nullptr)
    {
        axis = primary;
        normal = secondary;
        return;
    }
    axis = t->TransformDirection(primary);
    normal = t->TransformDirection(secondary);
}

void ConfigurableJoint::WriteSettings(PhysicsKit::JointDesc& desc)
{
    desc.xMotion = m_XMotion;
    desc.yMotion = m_YMotion;
    desc.zMotion = m_ZMotion;
    // The joint's x axis is the kit's twist axis, so angular y and z become swing 1 and swing 2.
    // The limits and drives below follow the same mapping.
    desc.swing1Motion = m_AngularYMotion;
    desc.swing2Motion = m_AngularZMotion;
    desc.twistMotion = m_AngularXMotion;
    desc.linearLimit = ConfigurableKitLimit(m_LinearLimit, false);
    desc.swing1Limit = ConfigurableKitLimit(m_AngularYLimit, true);
    desc.swing2Limit = ConfigurableKitLimit(m_AngularZLimit, true);
    desc.twistLimitLow = ConfigurableKitLimit(m_LowAngularXLimit, true);
    desc.twistLimitHigh = ConfigurableKitLimit(m_HighAngularXLimit, true);
    // Keeps low at or below high. Limits of 30 and -20 are exchanged to -20 and 30, and each takes
    // its own bounciness, spring and damper along.
    if (desc.twistLimitLow.value > desc.twistLimitHigh.value)
        std::swap(desc.twistLimitLow, desc.twistLimitHigh);
    desc.xDrive = ConfigurableKitDrive(m_XDrive);
    desc.yDrive = ConfigurableKitDrive(m_YDrive);
    desc.zDrive = ConfigurableKitDrive(m_ZDrive);
    desc.twistDrive = ConfigurableKitDrive(m_AngularXDrive);
    desc.swingDrive = ConfigurableKitDrive(m_AngularYZDrive);
    desc.slerpDrive = ConfigurableKitDrive(m_SlerpDrive);
    desc.projectionMode = m_ProjectionMode;
    desc.projectionDistance = m_ProjectionDistance;
    desc.projectionAngle = JointRadians(m_ProjectionAngle);
    desc.flags = m_RotationDriveMode != 0 ? PhysicsKit::kD6SlerpDrive : 0u;
    desc.driveAngularVelocity = ToKit(m_TargetAngularVelocity);
    desc.driveOrientation = ToKit(m_TargetRotation);
    desc.driveLinearVelocity = ToKit(m_TargetVelocity);
    desc.drivePosition = ToKit(m_TargetPosition);
}

void ConfigurableJoint::Create() { CreateFrom(JointDefaultDesc(PhysicsKit::kJointD6), m_SwapBodies, true); }

void ConfigurableJoint::ApplySetupAxesToDesc(int flags)
{
    ApplySetupAxesWith(JointDefaultDesc(PhysicsKit::kJointD6), flags, nullptr, m_SwapBodies);
}

void ConfigurableJoint::SetSecondaryAxis(const Vector3f& axis)
{
    m_SecondaryAxis = axis;
    ApplySetupAxesWith(JointDefaultDesc(PhysicsKit::kJointD6), 1, nullptr, m_SwapBodies);
}

void ConfigurableJoint::SetEnableCollision(bool enable)
{
    SetEnableCollisionFlag(JointDefaultDesc(PhysicsKit::kJointD6), enable, nullptr);
    Joint::SetEnableCollision(enable);
}
}  // namespace Vexel
