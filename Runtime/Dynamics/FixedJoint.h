// FixedJoint glues its body to the connected body (or the world) with every
// motion of a six-axis kit joint locked; SpringJoint keeps the two anchors
// between a smallest and a largest distance with a spring.
#pragma once

#include "Runtime/Dynamics/Joint.h"

namespace Vexel
{
class FixedJoint : public Joint
{
    VX_DECLARE_OBJECT(FixedJoint, Joint, 138, false)
    VX_DECLARE_TRANSFER_REDIRECTS(FixedJoint)
public:
    FixedJoint(MemLabelId label, ObjectCreationMode mode) : Joint(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_ConnectedBody, "m_ConnectedBody", 2048);
        JointTransferPost(transfer);
    }

    void SetEnableCollision(bool enable) override;
    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;
};

class SpringJoint : public Joint
{
    VX_DECLARE_OBJECT(SpringJoint, Joint, 145, false)
    VX_DECLARE_TRANSFER_REDIRECTS(SpringJoint)
public:
    SpringJoint(MemLabelId label, ObjectCreationMode mode) : Joint(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        JointTransferPreNoAxis(transfer);
        transfer.Transfer(m_Spring, "m_Spring", 2048);
        transfer.Transfer(m_Damper, "m_Damper", 2048);
        transfer.Transfer(m_MinDistance, "m_MinDistance", 2048);
        transfer.Transfer(m_MaxDistance, "m_MaxDistance", 2048);
        JointTransferPost(transfer);
    }

    void Reset() override;
    void SetEnableCollision(bool enable) override;
    void Create() override;
    void ApplySetupAxesToDesc(int flags) override;

    // The values Reset gives, also for a joint made from code without it.
    float m_Spring = 2.0f;
    float m_Damper = 0.2f;
    float m_MinDistance = 0.0f;
    float m_MaxDistance = 0.5f;

protected:
    void WriteSettings(PhysicsKit::JointDesc& desc) override;
};
}  // namespace Vexel
