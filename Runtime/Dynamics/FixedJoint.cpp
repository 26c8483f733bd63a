/*
 * Describes two joints to the kit: a fixed joint, made from a D6 joint with all its motions
 * locked, and a spring joint, made from a distance joint. Creation, axis changes and collision
 * switching go through shared helpers, which receive a description of the matching kit joint kind.
 */
#include "Runtime/Dynamics/FixedJoint.h"

#include <algorithm>

namespace
{
PhysicsKit::JointDesc LockedD6Desc()
{
    PhysicsKit::JointDesc desc = JointDefaultDesc(PhysicsKit::kJointD6);
    desc.xMotion = desc.yMotion = desc.zMotion = PhysicsKit::kMotionLocked;
    desc.swing1Motion = desc.swing2Motion = desc.twistMotion = PhysicsKit::kMotionLocked;
    return desc;
}
}  // namespace

namespace Vexel
{
void FixedJoint::Create() { CreateFrom(LockedD6Desc(), false); }

void FixedJoint::ApplySetupAxesToDesc(int flags)
{
    ApplySetupAxesWith(JointDefaultDesc(PhysicsKit::kJointD6), flags, nullptr, false);
}

void FixedJoint::SetEnableCollision(bool enable)
{
    SetEnableCollisionFlag(JointDefaultDesc(PhysicsKit::kJointD6), enable, nullptr);
    Joint::SetEnableCollision(enable);
}

void SpringJoint::Reset()
{
    Super::Reset();
    m_Spring = 2.0f;
    m_Damper = 0.2f;
    m_MinDistance = 0.0f;
    m_MaxDistance = 0.5f;
}

void SpringJoint::WriteSettings(PhysicsKit::JointDesc& desc)
{
    desc.spring.spring = m_Spring;
    desc.spring.damper = m_Damper;
    // Limits stored in reverse still give a valid range: 3 and 1 reach the kit as 1 and 3, while
    // the members keep their values.
    desc.minDistance = std::min(m_MinDistance, m_MaxDistance);
    desc.maxDistance = std::max(m_MinDistance, m_MaxDistance);
    // Both limits and the spring are enabled whatever the values, so a zero spring or distance
    // does not switch its part off here.
    desc.flags |= PhysicsKit::kDistanceMaxEnabled | PhysicsKit::kDistanceMinEnabled | PhysicsKit::kDistanceSpringEnabled;
}

void SpringJoint::Create() { CreateFrom(JointDefaultDesc(PhysicsKit::kJointDistance), false); }

void SpringJoint::ApplySetupAxesToDesc(int flags)
{
    ApplySetupAxesWith(JointDefaultDesc(PhysicsKit::kJointDistance), flags, nullptr, false);
}

void SpringJoint::SetEnableCollision(bool enable)
{
    SetEnableCollisionFlag(JointDefaultDesc(PhysicsKit::kJointDistance), enable, nullptr);
    Joint::SetEnableCollision(enable);
}
}  // namespace Vexel
