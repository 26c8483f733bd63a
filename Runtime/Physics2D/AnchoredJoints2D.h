// The five concrete 2D joints, each mapping its settings onto one Box2D
// joint: SpringJoint2D and DistanceJoint2D (distance joint, or a rope when
// only a maximum applies), HingeJoint2D (revolute), SliderJoint2D
// (prismatic) and WheelJoint2D. Angles are stored in degrees.
#pragma once

#include "Runtime/Physics2D/Joint2D.h"

// The motor settings shared by the hinge, slider and wheel. They take effect only while the owning
// joint's m_UseMotor is set, and the owner's CheckConsistency keeps them in range through
// ClampMotor2D.
struct JointMotor2D
{
    static const char* GetTypeString() { return "JointMotor2D"; }
    // Signed, and held within -1000000 to 1000000. For the hinge and wheel it is in degrees per
    // second, so 360 reaches Box2D as about 6.283.
    float m_MotorSpeed = 0.f;
    // The most the motor may apply to reach its speed, from 0 to 1000000. The hinge and wheel pass
    // it on as a torque, the slider as a force.
    float m_MaximumMotorForce = 10000.f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
        transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
    }
};

// The pair may be stored in either order: 90 and 0 stay as they are through CheckConsistency, and
// the hinge's Create turns them into the range 0 to 90.
struct JointAngleLimits2D
{
    static const char* GetTypeString() { return "JointAngleLimit2D"; }
    float m_LowerAngle = 0.f;
    // With the lower default of 0 this allows just under a full turn, about 6.266 radians.
    float m_UpperAngle = 359.f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerAngle, "m_LowerAngle");
        transfer.Transfer(m_UpperAngle, "m_UpperAngle");
    }
};

// Distances along the slider's axis, measured from the joint's zero position. Unlike the angle
// limits, a reversed pair is changed in the stored values when the slider checks them.
struct JointTranslationLimits2D
{
    static const char* GetTypeString() { return "JointTranslationLimits2D"; }
    float m_LowerTranslation = 0.f;
    // Both defaults are 0, so turning on the limits without setting them leaves the slider no
    // travel.
    float m_UpperTranslation = 0.f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
        transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
    }
};

// The spring along the wheel's axis. Box2D gets it as stiffness and damping worked out from the
// bodies' masses, so the same settings feel alike on light and heavy bodies.
struct JointSuspension2D
{
    static const char* GetTypeString() { return "JointSuspension2D"; }
    // Held to 0..1: at 0 the spring keeps swinging, at 1 it is critically damped and settles
    // without overshoot.
    float m_DampingRatio = 0.7f;
    // Oscillations per second; never negative after CheckConsistency.
    float m_Frequency = 2.f;
    // The direction of travel in degrees in body A's frame; 90 is its local y axis.
    float m_Angle = 90.f;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
        transfer.Transfer(m_Angle, "m_Angle");
    }
    // Run by the wheel's own CheckConsistency; call it there after adding a field that needs a
    // range.
    void CheckConsistency();
};

// A soft link that pulls the two anchors towards m_Distance. It shares its mapping with
// DistanceJoint2D, and at frequency 0 it becomes that joint's rigid form.
class SpringJoint2D : public AnchoredJoint2D
{
    VX_DECLARE_OBJECT(SpringJoint2D, AnchoredJoint2D, 231, false)
    VX_DECLARE_TRANSFER_REDIRECTS(SpringJoint2D)
public:
    SpringJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Distance, "m_Distance");
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
    }
    void CheckConsistency() override;
    void Reset() override;

    // The rest length, at least 0.005 after CheckConsistency, so a stored 0 or NaN becomes 0.005.
    float m_Distance = 1.f;
    float m_DampingRatio = 0.f;
    float m_Frequency = 1.f;

protected:
    // Makes nothing when the anchors cannot be prepared or either body is missing.
    void Create() override;
};

class DistanceJoint2D : public AnchoredJoint2D
{
    VX_DECLARE_OBJECT(DistanceJoint2D, AnchoredJoint2D, 232, false)
    VX_DECLARE_TRANSFER_REDIRECTS(DistanceJoint2D)
public:
    DistanceJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Distance, "m_Distance");
        transfer.Transfer(m_MaxDistanceOnly, "m_MaxDistanceOnly");
        transfer.Align();
    }
    void CheckConsistency() override;
    void Reset() override;

    float m_Distance = 1.f;
    // When set, m_Distance is only an upper bound and the anchors may come closer; otherwise it is
    // the exact length.
    bool m_MaxDistanceOnly = false;

protected:
    void Create() override;
};

// The hinge and the slider keep the rest angle they were first made with
// across rebuilds, until a clean-up that forgets it.
class HingeJoint2D : public AnchoredJoint2D
{
    VX_DECLARE_OBJECT(HingeJoint2D, AnchoredJoint2D, 233, false)
    VX_DECLARE_TRANSFER_REDIRECTS(HingeJoint2D)
public:
    HingeJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        // Align follows the bool before the next field is transferred; keep the two together when
        // adding or moving fields.
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_AngleLimits, "m_AngleLimits");
    }
    void CheckConsistency() override;
    void Reset() override;
    // With forget false the live joint's rest angle is carried over to the next Create; with true
    // the next Create measures it afresh from the bodies.
    void Cleanup(bool forget) override;

    bool m_UseMotor = false;
    JointMotor2D m_Motor;
    bool m_UseLimits = false;
    JointAngleLimits2D m_AngleLimits;

protected:
    void Create() override;

private:
    // In radians, as Box2D reports it, and meaningful only while the flag below is set. Neither is
    // transferred, so a newly loaded hinge starts from its bodies' current angles.
    float m_SavedReferenceAngle = 0.f;
    bool m_HasSavedReferenceAngle = false;
};

class SliderJoint2D : public AnchoredJoint2D
{
    VX_DECLARE_OBJECT(SliderJoint2D, AnchoredJoint2D, 234, false)
    VX_DECLARE_TRANSFER_REDIRECTS(SliderJoint2D)
public:
    SliderJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Transfer(m_Angle, "m_Angle");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_TranslationLimits, "m_TranslationLimits");
    }
    void CheckConsistency() override;
    void Reset() override;
    void Cleanup(bool forget) override;

    // The direction of the sliding axis in degrees in body A's frame, not a rotation of the
    // bodies.
    float m_Angle = 0.f;
    bool m_UseMotor = false;
    JointMotor2D m_Motor;
    bool m_UseLimits = false;
    JointTranslationLimits2D m_TranslationLimits;

protected:
    void Create() override;

private:
    // Kept as in the hinge; a slider holds its bodies at this relative angle, so measuring it anew
    // on a rebuild would lock in any drift.
    float m_SavedReferenceAngle = 0.f;
    bool m_HasSavedReferenceAngle = false;
};

// Lets the wheel turn freely while it travels on a sprung axis. It saves no reference angle across
// rebuilds, as Box2D's wheel definition has none.
class WheelJoint2D : public AnchoredJoint2D
{
    VX_DECLARE_OBJECT(WheelJoint2D, AnchoredJoint2D, 235, false)
    VX_DECLARE_TRANSFER_REDIRECTS(WheelJoint2D)
public:
    WheelJoint2D(MemLabelId label, ObjectCreationMode mode) : AnchoredJoint2D(label, mode) {}
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Suspension, "m_Suspension");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
    }
    void CheckConsistency() override;
    void Reset() override;

    JointSuspension2D m_Suspension;
    bool m_UseMotor = false;
    JointMotor2D m_Motor;

protected:
    void Create() override;
};
