// CharacterJoint: the ball-and-socket joint of jointed figures on a six-axis
// kit joint, the anchors held together, twist between a lower and an upper
// limit and swing within two symmetric limits. Its rotation drive is set up
// but off (drive type 0) in every state the class reaches.
#pragma once

#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Math/Quaternion.h"

namespace Vexel
{
class CharacterJoint : public Joint
{
    VX_DECLARE_OBJECT(CharacterJoint, Joint, 144, false)
    VX_DECLARE_TRANSFER_REDIRECTS(CharacterJoint)
public:
    CharacterJoint(MemLabelId label, ObjectCreationMode mode);

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(1);
        JointTransferPre(transfer);
        transfer.Transfer(m_SwingAxis, "m_SwingAxis", 0x200000);
        transfer.Transfer(m_LowTwistLimit, "m_LowTwistLimit");
        transfer.Transfer(m_HighTwistLimit, "m_HighTwistLimit");
        transfer.Transfer(m_Swing1Limit, "m_Swing1Limit");
        transfer.Transfer(m_Swing2Limit, "m_Swing2Limit");
        JointTransferPost(transfer);
    }

    void CheckConsistency() override;
    void Reset() override;
    void SetEnableCollision(bool enable) override;
    void CalculateGlobalHingeSpace(Vector3f& anchor, Vector3f& axis, Vector3f& normal) const override;
    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;
    virtual void SetSwingAxis(const Vector3f& axis);

    void SetTargetRotation(const Quaternionf& rotation);
    const Quaternionf& GetTargetRotation() const { return m_TargetRotation; }
    const Quaternionf& GetConfigurationRotation() const { return m_ConfigurationRotation; }

    Vector3f m_SwingAxis = Vector3f(0.0f, 1.0f, 0.0f);
    SoftJointLimit m_LowTwistLimit;
    SoftJointLimit m_HighTwistLimit;
    SoftJointLimit m_Swing1Limit;
    SoftJointLimit m_Swing2Limit;

protected:
    void WriteSettings(PhysicsKit::JointDesc& desc) override;

private:
    void UpdateTargetRotation();

    uint8_t m_RotationDriveType = 0;
    Quaternionf m_TargetRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Vector3f m_TargetAngularVelocity = Vector3f::zero;
    // Reset's values, also for a joint loaded without it.
    float m_RotationDriveSpring = 50.0f;
    float m_RotationDriveDamper = 5.0f;
    float m_RotationDriveForceLimit = 20.0f;
    mutable Quaternionf m_ConfigurationRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
};
}  // namespace Vexel
