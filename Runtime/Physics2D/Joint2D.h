// Joint2D and AnchoredJoint2D: the abstract bases of the 2D joints. A joint
// joins its game object's Rigidbody2D to a connected rigid body, or to the
// world's ground body when none is set, through one Box2D joint that every
// change rebuilds from the stored settings.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Physics2D/Box2DAdapter.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class Joint2D : public Behaviour
{
    VX_DECLARE_OBJECT(Joint2D, Behaviour, 230, true)
    VX_DECLARE_TRANSFER_REDIRECTS(Joint2D)
public:
    Joint2D(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    ~Joint2D() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_CollideConnected, "m_CollideConnected");
        transfer.Align();
        transfer.Transfer(m_ConnectedRigidBody, "m_ConnectedRigidBody");
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Deactivate(Vexel::DeactivateOperation operation) override;
    void AddToManager() override { ReCreate(false); }
    void RemoveFromManager() override { Cleanup(false); }

    void ReCreate(bool forget);
    virtual void Cleanup(bool forget);

    void SetConnectedRigidBody(Rigidbody2D* rigidbody) { m_ConnectedRigidBody = rigidbody; }
    void SetCollideConnected(bool collide) { m_CollideConnected = collide; }
    b2Joint* GetJoint() const { return m_Joint; }

    static Joint2D* FromJoint(b2Joint* joint)
    {
        return joint != nullptr ? reinterpret_cast<Joint2D*>(joint->GetUserData().pointer) : nullptr;
    }

protected:
    virtual void Create() = 0;
    b2Body* FetchBodyA();
    b2Body* FetchBodyB();
    Rigidbody2D* GetConnectedRigidBody() const;
    void FinalizeCreateJoint(b2JointDef& definition);

    PPtr<Rigidbody2D> m_ConnectedRigidBody;
    bool m_CollideConnected = false;
    b2Joint* m_Joint = nullptr;
};

class AnchoredJoint2D : public Joint2D
{
    VX_DECLARE_OBJECT(AnchoredJoint2D, Joint2D, 229, true)
    VX_DECLARE_TRANSFER_REDIRECTS(AnchoredJoint2D)
public:
    AnchoredJoint2D(MemLabelId label, ObjectCreationMode mode) : Joint2D(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Anchor, "m_Anchor", 0x200000);
        transfer.Transfer(m_ConnectedAnchor, "m_ConnectedAnchor", 0x200000);
    }

    void CheckConsistency() override;
    void Reset() override;
    virtual void SetAnchor(const Vector2f& anchor);
    virtual void SetConnectedAnchor(const Vector2f& anchor);

protected:
    // The activity checks and the scaled anchors every concrete joint
    // starts with; false when no joint is to be made.
    bool PrepareAnchors(b2Vec2& localAnchorA, b2Vec2& localAnchorB);

    Vector2f m_Anchor = Vector2f(0.f, 0.f);
    Vector2f m_ConnectedAnchor = Vector2f(0.f, 0.f);
};
