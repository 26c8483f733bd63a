/*
 * Turns the hinge's fields, kept in degrees, into a revolute description for the kit. Creation,
 * frame re-derivation and the collision switch each start from the revolute defaults and hand over
 * to the shared Joint steps; of these, only creation calls WriteSettings back.
 */
#include "Runtime/Dynamics/HingeJoint.h"

#include <utility>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The kit takes a hinge's limits within a full turn either way; the stored
// fields keep what they hold.
float HingeLimitWithinTurn(float degrees)
{
    if (degrees < -360.0f || degrees > 360.0f)
    {
        ErrorString("Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.");
        return degrees < -360.0f ? -360.0f : 360.0f;
    }
    return degrees;
}
}  // namespace

namespace Vexel
{
void HingeJoint::WriteSettings(PhysicsKit::JointDesc& desc)
{
    desc.motor.velTarget = JointRadians(m_Motor.targetVelocity);
    desc.motor.maxForce = m_Motor.force;
    desc.motor.freeSpin = m_Motor.freeSpin;

    const float low = HingeLimitWithinTurn(m_Limits.min);
    const float high = HingeLimitWithinTurn(m_Limits.max);
    desc.limitLow = {JointRadians(low), m_Limits.minBounce, m_Limits.minHardness};
    desc.limitHigh = {JointRadians(high), m_Limits.maxBounce, m_Limits.maxHardness};
    // Whole limits swap, so each angle keeps its own bounce and hardness: min 30 and max -10
    // become a low of -10 with maxBounce and a high of 30 with minBounce.
    if (desc.limitLow.value > desc.limitHigh.value)
        std::swap(desc.limitLow, desc.limitHigh);

    desc.spring.spring = m_Spring.spring;
    desc.spring.damper = m_Spring.damper;
    desc.spring.targetValue = JointRadians(m_Spring.targetPosition);

    // Assigned rather than or-ed, so a limit, motor or spring turned off since the live joint was
    // saved does not stay on.
    desc.flags = (m_UseLimits ? PhysicsKit::kRevoluteLimitEnabled : 0u) |
                 (m_UseMotor ? PhysicsKit::kRevoluteMotorEnabled : 0u) |
                 (m_UseSpring ? PhysicsKit::kRevoluteSpringEnabled : 0u);
}

void HingeJoint::Create() { CreateFrom(JointDefaultDesc(PhysicsKit::kJointRevolute), false); }

void HingeJoint::ApplySetupAxesToDesc(int flags)
{
    ApplySetupAxesWith(JointDefaultDesc(PhysicsKit::kJointRevolute), flags, nullptr, false);
}

void HingeJoint::SetEnableCollision(bool enable)
{
    SetEnableCollisionFlag(JointDefaultDesc(PhysicsKit::kJointRevolute), enable, nullptr);
    Joint::SetEnableCollision(enable);
}
}  // namespace Vexel
