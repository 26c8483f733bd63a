// HingeJoint lets its body turn about one axis relative to the connected
// body (or the world) through a kit revolute joint, with an angle limit, a
// motor and a spring towards a target angle; angles are degrees here and
// radians in the kit.
#pragma once

#include "Runtime/Dynamics/Joint.h"

struct JointMotor
{
    float targetVelocity = 0.0f;  // degrees a second
    float force = 0.0f;
    int freeSpin = 0;

    static const char* GetTypeString() { return "JointMotor"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity", 2048);
        transfer.Transfer(force, "force");
        transfer.Transfer(freeSpin, "freeSpin", 256);
    }
};

// The two hardness values are not stored; they stay 0.
struct JointLimits
{
    float min = 0.0f;
    float minBounce = 0.0f;
    float minHardness = 0.0f;
    float max = 0.0f;
    float maxBounce = 0.0f;
    float maxHardness = 0.0f;

    static const char* GetTypeString() { return "JointLimits"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min", 2048);
        transfer.Transfer(max, "max", 2048);
        transfer.Transfer(minBounce, "minBounce", 2048);
        transfer.Transfer(maxBounce, "maxBounce", 2048);
    }
};

namespace Vexel
{
class HingeJoint : public Joint
{
    VX_DECLARE_OBJECT(HingeJoint, Joint, 59, false)
    VX_DECLARE_TRANSFER_REDIRECTS(HingeJoint)
public:
    HingeJoint(MemLabelId label, ObjectCreationMode mode) : Joint(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(1);
        JointTransferPre(transfer);
        transfer.Transfer(m_UseSpring, "m_UseSpring");
        transfer.Align();
        transfer.Transfer(m_Spring, "m_Spring");
        transfer.Transfer(m_UseMotor, "m_UseMotor");
        transfer.Align();
        transfer.Transfer(m_Motor, "m_Motor");
        transfer.Transfer(m_UseLimits, "m_UseLimits");
        transfer.Align();
        transfer.Transfer(m_Limits, "m_Limits");
        JointTransferPost(transfer);
    }

    void SetEnableCollision(bool enable) override;
    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;

    bool m_UseSpring = false;
    JointSpring m_Spring;
    bool m_UseMotor = false;
    JointMotor m_Motor;
    bool m_UseLimits = false;
    JointLimits m_Limits;

protected:
    void WriteSettings(PhysicsKit::JointDesc& desc) override;
};
}  // namespace Vexel
