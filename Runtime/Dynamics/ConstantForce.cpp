/*
 * Applies four stored vectors to the rigid body of the same game object on each fixed step. A list
 * node in the component ties it to the fixed update manager: AddToManager links it, and both
 * RemoveFromManager and the destructor unlink it.
 */
#include "Runtime/Dynamics/ConstantForce.h"

#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Utilities/LogAssert.h"

ConstantForce::ConstantForce(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_FixedUpdateNode(this)
{
}

ConstantForce::~ConstantForce() { BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode); }

void ConstantForce::Reset()
{
    Super::Reset();
    m_Force = m_RelativeForce = m_Torque = m_RelativeTorque = Vector3f::zero;
}

void ConstantForce::FixedUpdate()
{
    // Looked up on every step, so a body added or removed later is noticed.
    Rigidbody* body = GetGameObjectPtr() != nullptr ? GetGameObject().QueryComponent<Rigidbody>() : nullptr;
    if (body == nullptr)
    {
        ErrorStringObject("ConstantForce requires a Rigidbody component, but non is present.", this);
        return;
    }
    body->AddForce(m_Force, 0);
    body->AddRelativeForce(m_RelativeForce, 0);
    body->AddTorque(m_Torque, 0);
    body->AddRelativeTorque(m_RelativeTorque, 0);
}

void ConstantForce::AddToManager() { GetFixedBehaviourManager().AddBehaviour(m_FixedUpdateNode, -1); }

void ConstantForce::RemoveFromManager() { BaseBehaviourManager::RemoveBehaviour(m_FixedUpdateNode); }
