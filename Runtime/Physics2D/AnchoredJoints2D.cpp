// The concrete 2D joints: clamps of stored values and their Box2D joint
// definitions. Box2D 2.4 has no rope joint and takes springs as stiffness
// and damping; the old frequency and damping ratio are converted here.
#include "Runtime/Physics2D/AnchoredJoints2D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

namespace
{
// Pi / 180: angles are stored in degrees while Box2D takes radians, so 90 becomes about 1.5708.
constexpr float kJointDegreesToRadians2D = 0.017453292f;

// The lower test is negated so that NaN, for which every comparison is false, ends at lo instead
// of passing through: clamping NaN to 0..1 gives 0.
float ClampJoint2D(float value, float lo, float hi) { return !(value >= lo) ? lo : std::min(hi, value); }

// The hinge's and slider's clean-up: forget the rest angle, or keep the
// live joint's for the next rebuild.
template <class BoxJoint>
void KeepReferenceAngle2D(b2Joint* joint, bool forget, float& saved, bool& valid)
{
    // Only the flag is dropped; the number in saved stays but is not read while valid is false.
    // With no joint and no forget nothing changes, so an angle saved by an earlier clean-up
    // survives a second one.
    if (forget)
        valid = false;
    else if (joint != nullptr)
    {
        // The cast is unchecked, so BoxJoint has to match the definition the caller's Create uses:
        // revolute for the hinge, prismatic for the slider.
        saved = static_cast<BoxJoint*>(joint)->GetReferenceAngle();
        valid = true;
    }
}

float BodyAngleDifference2D(b2Body* bodyA, b2Body* bodyB)
{
    // The angle of B relative to A in radians, or 0 when either body is missing.
    return bodyA != nullptr && bodyB != nullptr ? bodyB->GetAngle() - bodyA->GetAngle() : 0.f;
}

void ClampMotor2D(JointMotor2D& motor)
{
    motor.m_MotorSpeed = ClampJoint2D(motor.m_MotorSpeed, -1000000.f, 1000000.f);
    // A negative maximum is raised to 0, while the speed above keeps its sign because that sets
    // the direction.
    motor.m_MaximumMotorForce = ClampJoint2D(motor.m_MaximumMotorForce, 0.f, 1000000.f);
}

// A spring of the given frequency and damping ratio between the two
// bodies; frequency 0 means a rigid link.
void SetDistanceSpring2D(b2DistanceJointDef& definition, float length, float frequency, float dampingRatio)
{
    definition.length = length;
    // The bodies are read only on the spring path, so bodyA and bodyB must be set beforehand just
    // when frequency is above 0.
    if (frequency > 0.f)
    {
        definition.minLength = 0.f;
        definition.maxLength = FLT_MAX;
        // Both values scale with the bodies' masses. Two bodies of mass 1 have an effective mass
        // of 0.5, so frequency 1 with damping ratio 0 gives a stiffness of about 0.5 * 6.283 *
        // 6.283 = 19.7 and no damping.
        b2LinearStiffness(definition.stiffness, definition.damping, frequency, dampingRatio, definition.bodyA,
                          definition.bodyB);
    }
    else
    {
        // Equal limits are what make the link rigid; with zero stiffness and the definition's wide
        // default range it would hold nothing.
        definition.minLength = definition.maxLength = length;
        definition.stiffness = definition.damping = 0.f;
    }
}
}

void JointSuspension2D::CheckConsistency()
{
    m_DampingRatio = ClampJoint2D(m_DampingRatio, 0.f, 1.f);
    m_Frequency = ClampJoint2D(m_Frequency, 0.f, 1000000.f);
    m_Angle = ClampJoint2D(m_Angle, -1000000.f, 1000000.f);
}

// ---- spring ----

void SpringJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.f;
    m_DampingRatio = 0.f;
    m_Frequency = 1.f;
}

void SpringJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampJoint2D(m_Distance, 0.005f, 1000000.f);
    m_Frequency = ClampJoint2D(m_Frequency, 0.f, 1000000.f);
    m_DampingRatio = ClampJoint2D(m_DampingRatio, 0.f, 1.f);
}

void SpringJoint2D::Create()
{
    b2DistanceJointDef definition;
    if (!PrepareAnchors(definition.localAnchorA, definition.localAnchorB))
        return;
    // The stiffness depends on the bodies' masses, known once they exist.
    definition.bodyA = FetchBodyA();
    definition.bodyB = FetchBodyB();
    // b2LinearStiffness dereferences both bodies for their masses, so a spring with a missing side
    // is not created.
    if (definition.bodyA == nullptr || definition.bodyB == nullptr)
        return;
    SetDistanceSpring2D(definition, m_Distance, m_Frequency, m_DampingRatio);
    FinalizeCreateJoint(definition);
}

// ---- distance ----

void DistanceJoint2D::Reset()
{
    Super::Reset();
    m_Distance = 1.f;
    m_MaxDistanceOnly = false;
}

void DistanceJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Distance = ClampJoint2D(m_Distance, 0.005f, 1000000.f);
}

void DistanceJoint2D::Create()
{
    b2DistanceJointDef definition;
    if (!PrepareAnchors(definition.localAnchorA, definition.localAnchorB))
        return;
    if (m_MaxDistanceOnly)
    {
        // A rope: the bodies may come closer, never farther.
        definition.length = m_Distance;
        // With zero stiffness only the limits act: at distance 3 the bodies move freely between 0
        // and 3 apart.
        definition.minLength = 0.f;
        definition.maxLength = m_Distance;
        definition.stiffness = definition.damping = 0.f;
    }
    else
        SetDistanceSpring2D(definition, m_Distance, 0.f, 1.f);
    FinalizeCreateJoint(definition);
}

// ---- hinge ----

void HingeJoint2D::Reset()
{
    Super::Reset();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_AngleLimits = JointAngleLimits2D();
}

void HingeJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    ClampMotor2D(m_Motor);
    // The limits are clamped one by one and may stay in reverse order; Create sorts them.
    m_AngleLimits.m_LowerAngle = ClampJoint2D(m_AngleLimits.m_LowerAngle, -1000000.f, 1000000.f);
    m_AngleLimits.m_UpperAngle = ClampJoint2D(m_AngleLimits.m_UpperAngle, -1000000.f, 1000000.f);
}

void HingeJoint2D::Cleanup(bool forget)
{
    // The angle is read off the joint before the base clean-up runs, so it does not depend on what
    // that does with m_Joint.
    KeepReferenceAngle2D<b2RevoluteJoint>(m_Joint, forget, m_SavedReferenceAngle, m_HasSavedReferenceAngle);
    Super::Cleanup(forget);
}

void HingeJoint2D::Create()
{
    b2RevoluteJointDef definition;
    if (!PrepareAnchors(definition.localAnchorA, definition.localAnchorB))
        return;
    // The reference angle is the relative rotation that counts as joint angle 0, from which the
    // limits are measured. If B stood at 10 degrees to A when first made and has since swung to
    // 40, taking the current difference on a rebuild would shift the limits by 30 degrees; the
    // saved angle prevents that.
    definition.referenceAngle =
        m_HasSavedReferenceAngle ? m_SavedReferenceAngle : BodyAngleDifference2D(FetchBodyA(), FetchBodyB());
    definition.enableLimit = m_UseLimits;
    float lower = m_AngleLimits.m_LowerAngle * kJointDegreesToRadians2D;
    float upper = m_AngleLimits.m_UpperAngle * kJointDegreesToRadians2D;
    // Box2D expects lower <= upper: stored limits of 90 and -30 degrees become the range -0.524 to
    // 1.571.
    if (lower > upper)
        std::swap(lower, upper);
    definition.lowerAngle = lower;
    definition.upperAngle = upper;
    definition.enableMotor = m_UseMotor;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kJointDegreesToRadians2D;
    definition.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    FinalizeCreateJoint(definition);
}

// ---- slider ----

void SliderJoint2D::Reset()
{
    Super::Reset();
    m_Angle = 0.f;
    m_UseMotor = false;
    m_Motor = JointMotor2D();
    m_UseLimits = false;
    m_TranslationLimits = JointTranslationLimits2D();
}

void SliderJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    ClampMotor2D(m_Motor);
    JointTranslationLimits2D& limits = m_TranslationLimits;
    limits.m_LowerTranslation = ClampJoint2D(limits.m_LowerTranslation, -1000000.f, 1000000.f);
    limits.m_UpperTranslation = ClampJoint2D(limits.m_UpperTranslation, -1000000.f, 1000000.f);
    // Here a reversed pair is levelled, not swapped: 5 and 2 become 5 and 5. It has to follow the
    // two clamps so that it compares values already in range.
    limits.m_UpperTranslation = std::max(limits.m_UpperTranslation, limits.m_LowerTranslation);
    m_Angle = ClampJoint2D(m_Angle, -1000000.f, 1000000.f);
    AnchoredJoint2D::CheckConsistency();
}

void SliderJoint2D::Cleanup(bool forget)
{
    KeepReferenceAngle2D<b2PrismaticJoint>(m_Joint, forget, m_SavedReferenceAngle, m_HasSavedReferenceAngle);
    Super::Cleanup(forget);
}

void SliderJoint2D::Create()
{
    b2PrismaticJointDef definition;
    if (!PrepareAnchors(definition.localAnchorA, definition.localAnchorB))
        return;
    const float a = m_Angle * kJointDegreesToRadians2D;
    // The sliding axis is a unit vector in body A's frame: 0 degrees gives (1, 0) and 90 degrees
    // gives (0, 1).
    definition.localAxisA.Set(std::cos(a), std::sin(a));
    definition.referenceAngle =
        m_HasSavedReferenceAngle ? m_SavedReferenceAngle : BodyAngleDifference2D(FetchBodyA(), FetchBodyB());
    definition.enableLimit = m_UseLimits;
    float lower = m_TranslationLimits.m_LowerTranslation, upper = m_TranslationLimits.m_UpperTranslation;
    // The limits are public fields, so a reversed pair can arrive here without having passed
    // through CheckConsistency.
    if (lower > upper)
        std::swap(lower, upper);
    definition.lowerTranslation = lower;
    definition.upperTranslation = upper;
    definition.enableMotor = m_UseMotor;
    definition.maxMotorForce = m_Motor.m_MaximumMotorForce;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kJointDegreesToRadians2D;
    FinalizeCreateJoint(definition);
}

// ---- wheel ----

void WheelJoint2D::Reset()
{
    Super::Reset();
    m_Suspension = JointSuspension2D();
    m_UseMotor = false;
    m_Motor = JointMotor2D();
}

void WheelJoint2D::CheckConsistency()
{
    Super::CheckConsistency();
    ClampMotor2D(m_Motor);
    m_Suspension.CheckConsistency();
}

void WheelJoint2D::Create()
{
    // A wheel without a connected body gets no joint; the other joints here make no such test.
    if (m_ConnectedRigidBody.IsNull())
        return;
    b2WheelJointDef definition;
    if (!PrepareAnchors(definition.localAnchorA, definition.localAnchorB))
        return;
    const float w = (m_Suspension.m_Angle / 360.f) * 2.f * 3.1415927f;
    definition.localAxisA.Set(std::cos(w), std::sin(w));
    definition.enableMotor = m_UseMotor;
    definition.maxMotorTorque = m_Motor.m_MaximumMotorForce;
    definition.motorSpeed = m_Motor.m_MotorSpeed * kJointDegreesToRadians2D;
    definition.bodyA = FetchBodyA();
    definition.bodyB = FetchBodyB();
    if (definition.bodyA == nullptr || definition.bodyB == nullptr)
        return;
    // The default frequency 2 and ratio 0.7 between two bodies of mass 1 give a stiffness of about
    // 79 and a damping of about 8.8. Frequency 0 gives 0 for both, so there is no spring along the
    // axis, whereas in SetDistanceSpring2D it means a rigid link.
    b2LinearStiffness(definition.stiffness, definition.damping, m_Suspension.m_Frequency, m_Suspension.m_DampingRatio,
                      definition.bodyA, definition.bodyB);
    FinalizeCreateJoint(definition);
}
