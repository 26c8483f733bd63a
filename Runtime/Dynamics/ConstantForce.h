// ConstantForce: pushes its game object's rigid body with four fixed
// vectors on every fixed step, before the physics step.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class ConstantForce : public Behaviour
{
    VX_DECLARE_OBJECT(ConstantForce, Behaviour, 75, false)
    VX_DECLARE_TRANSFER_REDIRECTS(ConstantForce)
public:
    ConstantForce(MemLabelId label, ObjectCreationMode mode);
    ~ConstantForce() override;

    // Only the four vectors are stored; the list node is runtime state and is left out.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Force, "m_Force");
        transfer.Transfer(m_RelativeForce, "m_RelativeForce");
        transfer.Transfer(m_Torque, "m_Torque");
        transfer.Transfer(m_RelativeTorque, "m_RelativeTorque");
    }

    void Reset() override;
    void FixedUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // The plain vectors go to AddForce and AddTorque, the relative ones to AddRelativeForce and
    // AddRelativeTorque. FixedUpdate reads them afresh, so an assignment takes effect on the next
    // step.
    Vector3f m_Force = Vector3f::zero;
    Vector3f m_RelativeForce = Vector3f::zero;
    Vector3f m_Torque = Vector3f::zero;
    Vector3f m_RelativeTorque = Vector3f::zero;

private:
    // It lives inside the component, so it has to leave the manager's list before the component's
    // memory goes away.
    BehaviourListNode m_FixedUpdateNode;
};
