/*
 * Maps twist and swing limits in degrees, two joint axes and a rotation drive onto a six-axis kit
 * joint. CalculateGlobalHingeSpace turns the anchor and axes into world space and, although const,
 * also leaves m_ConfigurationRotation behind, which UpdateTargetRotation later reads to express
 * the drive target in the joint's frame. The axes therefore have to be worked out before a target
 * rotation is applied. Setters store their value in the member before they touch the kit joint.
 */
#include "Runtime/Dynamics/CharacterJoint.h"

#include <algorithm>
#include <utility>

#include "Runtime/Dynamics/KitConversions.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Matrix3x3.h"

namespace
{
void CharacterAngularLimited(PhysicsKit::JointDesc& desc)
{
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = PhysicsKit::kMotionLimited;
}

PhysicsKit::SoftLimitDesc CharacterKitLimit(const SoftJointLimit& limit)
{
    return {JointRadians(limit.limit), limit.bounciness, limit.spring, limit.damper};
}
}  // namespace

namespace Vexel
{
CharacterJoint::CharacterJoint(MemLabelId label, ObjectCreationMode mode) : Joint(label, mode)
{
    m_LowTwistLimit.limit = -20.0f;
    m_HighTwistLimit.limit = 70.0f;
    m_Swing1Limit.limit = 40.0f;
}

void CharacterJoint::CheckConsistency()
{
    Super::CheckConsistency();
    // Each limit is clamped alone. A lower twist limit above the upper one passes here and is put
    // in order by WriteSettings.
    m_LowTwistLimit.limit = std::clamp(m_LowTwistLimit.limit, -180.0f, 180.0f);
    m_HighTwistLimit.limit = std::clamp(m_HighTwistLimit.limit, -180.0f, 180.0f);
    m_Swing1Limit.limit = std::clamp(m_Swing1Limit.limit, 0.0f, 180.0f);
    m_Swing2Limit.limit = std::clamp(m_Swing2Limit.limit, 0.0f, 180.0f);
}

void CharacterJoint::Reset()
{
    Super::Reset();
    m_RotationDriveSpring = 50.0f;
    m_RotationDriveDamper = 5.0f;
    m_RotationDriveForceLimit = 20.0f;
    // Whole structs are assigned, so bounciness, spring and damper are cleared too; the angles
    // must be written afterwards.
    m_LowTwistLimit = m_HighTwistLimit = m_Swing1Limit = m_Swing2Limit = SoftJointLimit{};
    m_LowTwistLimit.limit = -20.0f;
    m_HighTwistLimit.limit = 70.0f;
    m_Swing1Limit.limit = 40.0f;
    m_Swing2Limit.limit = 0.0f;
}

void CharacterJoint::CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const
{
    // The threshold is on the squared length: an axis of (0.003, 0, 0) gives 0.000009, counts as
    // zero and becomes the x axis.
    Vector3f twist = SqrMagnitude(m_Axis) < 0.00001f ? Vector3f(1.0f, 0.0f, 0.0f) : m_Axis;
    Vector3f swing = m_SwingAxis;
    // The basis below takes the cross product of the two directions as its third axis, so they
    // must be perpendicular and of unit length first.
    OrthoNormalize(&twist, &swing);
    const Transform* t = OwnTransform();
    anchor = t != nullptr ? t->TransformPoint(m_Anchor) : m_Anchor;
    axis = t != nullptr ? t->TransformDirection(twist) : twist;
    normal = t != nullptr ? t->TransformDirection(swing) : swing;
    Matrix3x3f basis;
    basis.SetOrthoNormalBasisInverse(axis, normal, Cross(axis, normal));
    Quaternionf q;
    MatrixToQuaternion(basis, q);
    const Quaternionf r = t != nullptr ? t->GetRotation() : Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    m_ConfigurationRotation = q * Conjugate(r);
}

void CharacterJoint::WriteSettings(PhysicsKit::JointDesc& desc)
{
    desc.xMotion = desc.yMotion = desc.zMotion = PhysicsKit::kMotionLocked;
    CharacterAngularLimited(desc);
    desc.twistLimitLow = CharacterKitLimit(m_LowTwistLimit);
    desc.twistLimitHigh = CharacterKitLimit(m_HighTwistLimit);
    // The whole limits change places, so spring and damper travel with their angle: low 30 and
    // high -10 reach the kit as low -10 and high 30. The members keep the order they were given.
    if (desc.twistLimitLow.value > desc.twistLimitHigh.value)
        std::swap(desc.twistLimitLow, desc.twistLimitHigh);
    desc.swing1Limit = CharacterKitLimit(m_Swing1Limit);
    desc.swing2Limit = CharacterKitLimit(m_Swing2Limit);
    desc.driveAngularVelocity = ToKit(m_TargetAngularVelocity);
    desc.flags = PhysicsKit::kD6SlerpDrive;
    for (PhysicsKit::DriveDesc* drive : {&desc.swingDrive, &desc.twistDrive, &desc.slerpDrive})
        *drive = {m_RotationDriveType, m_RotationDriveSpring, m_RotationDriveDamper, m_RotationDriveForceLimit};
}

void CharacterJoint::Create()
{
    CreateFrom(JointDefaultDesc(PhysicsKit::kJointD6), false);
    if (const Transform* t = OwnTransform())
        SetTargetRotation(t->GetRotation());
}

void CharacterJoint::ApplySetupAxesToDesc(int flags)
{
    ApplySetupAxesWith(JointDefaultDesc(PhysicsKit::kJointD6), flags, &CharacterAngularLimited, false);
}

void CharacterJoint::SetEnableCollision(bool enable)
{
    SetEnableCollisionFlag(JointDefaultDesc(PhysicsKit::kJointD6), enable, &CharacterAngularLimited);
    Joint::SetEnableCollision(enable);
}

void CharacterJoint::SetSwingAxis(const Vector3f& axis)
{
    // Stored first, because the hinge space is computed from the member.
    m_SwingAxis = axis;
    ApplySetupAxesToDesc(1);
}

// Without a kit joint the call changes nothing. A zero or non-finite rotation becomes identity,
// and others are scaled to unit length: (0, 0, 0, 2) has length 2 and is kept as (0, 0, 0, 1).
void CharacterJoint::SetTargetRotation(const Quaternionf& rotation)
{
    if (m_Joint != nullptr)
    {
        const float length = Magnitude(rotation);
        m_TargetRotation = length < 0.00001f || !IsFiniteQuaternion(rotation) ? Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)
                                                                               : rotation / length;
    }
    UpdateTargetRotation();
}

void CharacterJoint::UpdateTargetRotation()
{
    if (m_Joint == nullptr)
        return;
    // The live joint's settings are read back over the default description, so that loading it
    // again changes the drive orientation alone.
    PhysicsKit::JointDesc desc = JointDefaultDesc(PhysicsKit::kJointD6);
    m_Joint->saveToDesc(desc);
    // The target is inverted and carried into the joint's frame. With an identity configuration
    // rotation, a target of 30 degrees about an axis becomes -30 degrees about it.
    desc.driveOrientation = ToKit(m_ConfigurationRotation * Conjugate(m_TargetRotation) * Conjugate(m_ConfigurationRotation));
    m_Joint->loadFromDesc(desc);
}
}  // namespace Vexel
