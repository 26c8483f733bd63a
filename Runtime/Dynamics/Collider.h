// Collider: the abstract base of the 3D collision components. It owns the
// collider's kit shape: on a static actor of its own, or as one shape of
// the actor of the rigid body it belongs to (its own game object's, else
// the nearest active ancestor's). A concrete class says which shape it is
// (FillShapeDesc) and where its frame sits in the world (GetWorldShapePose);
// the base makes, poses and releases it. Sizes the kit cannot take in place
// are applied by making the shape again.
#pragma once

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

class Rigidbody;
class Transform;

class Collider : public Vexel::Component
{
    VX_DECLARE_OBJECT(Collider, Vexel::Component, 56, true)
    VX_DECLARE_TRANSFER_REDIRECTS(Collider)
public:
    Collider(MemLabelId label, ObjectCreationMode mode);
    ~Collider() override;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        if (SupportsMaterial())
            transfer.Transfer(m_Material, "m_Material");
        transfer.Transfer(m_IsTrigger, "m_IsTrigger");
        transfer.Transfer(m_Enabled, "m_Enabled");
        transfer.Align();
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(Vexel::DeactivateOperation operation) override;
    void SupportedMessagesDidChange(int mask) override;

    static void InitializeClass();
    // The collider's message handlers for a concrete class.
    static void RegisterMessages(int classID);

    virtual void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    virtual bool SupportsMaterial() const { return true; }
    virtual void SetIsTrigger(bool trigger);
    bool GetIsTrigger() const { return m_IsTrigger; }
    virtual AABB GetBounds() const;
    virtual void TransformChanged(int changes);

    // Makes the shape (releasing one that exists) unless the game object is
    // missing or inactive or the collider is disabled.
    virtual void Create(Rigidbody* ignoreRigidbody);
    virtual void Cleanup();
    // Cleanup, then Create, only when a shape exists.
    virtual void ReCreate();
    void CreateShapeIfNeeded();
    void RecreateCollider(Rigidbody* ignoreRigidbody) { Create(ignoreRigidbody); }

    Rigidbody* FindNewAttachedRigidbody(const Rigidbody* ignoreRigidbody) const;
    // The rigid body whose actor holds the shape, or null (static or none).
    Rigidbody* GetRigidbody() const { return m_Shape != nullptr ? m_AttachedBody : nullptr; }
    PhysicsKit::Shape* GetShape() const { return m_Shape; }

    PhysicMaterial* GetMaterial() const { return m_Material; }
    PPtr<PhysicMaterial> GetMaterialReference() const { return m_Material; }
    void SetMaterial(PhysicMaterial* material);
    int GetMaterialIndex() const;
    void SetupLayer();

    // The closed mesh, inside the shape and in its frame (scale times the
    // shape's size), that a body using continuous collision detection
    // sweeps; none by default.
    virtual std::shared_ptr<const PhysicsKit::CCDSkeleton> CreateCCDSkeleton(float scale) const;

    // For the rigid body that builds its actor from its colliders: the full
    // kit description of this collider's shape with its pose relative to
    // the body's transform, and the body's collision detection mode (a
    // skeleton at half the shape's size, dynamic sweeps for mode 2); false
    // (with a message) when it has none.
    bool MakeShapeDescForBody(const Rigidbody& body, PhysicsKit::ShapeDesc& desc);
    // The body made its actor again; index is this collider's shape there.
    void BodyActorRebuilt(PhysicsKit::Actor* actor, int index);
    // The body let go of this collider (it went away): no shape, no body.
    void DetachedFromBody()
    {
        m_AttachedBody = nullptr;
        m_Shape = nullptr;
    }

protected:
    // The geometry: shape type and sizes in world units. False when the
    // collider's values give no shape.
    virtual bool FillShapeDesc(PhysicsKit::ShapeDesc& desc) = 0;
    // The world pose of the shape's frame (centre and axes, no scale).
    virtual void GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const = 0;
    // A size or a centre changed: the live shape takes it, in place on a
    // static actor when the class can resize its shape (ScaleChanged), else
    // by making it again.
    void GeometryChanged();
    // Gives the live shape the sizes the values and the scale now give;
    // false when the class cannot resize its shape in place.
    virtual bool ScaleChanged() { return false; }
    // On a body: whether the shape's pose relative to it is no longer the
    // one its actor was built with.
    bool PoseOnBodyMoved();
    // For a collider whose shape belongs to an actor it does not make
    // through the base (a character controller's).
    void SetForeignShape(PhysicsKit::Shape* shape) { m_Shape = shape; }
    Transform* GetTransformPtr() const;
    // A static actor takes the shape's world pose.
    void FetchPoseFromTransform();

    PPtr<PhysicMaterial> m_Material;
    bool m_IsTrigger = false;
    bool m_Enabled = true;

private:
    bool FinalizeShapeDesc(PhysicsKit::ShapeDesc& desc);
    void UpdateStaticActorGroup(int mask);

    PhysicsKit::Shape* m_Shape = nullptr;
    // The actor this collider made and owns, when it is static.
    PhysicsKit::Actor* m_StaticActor = nullptr;
    Rigidbody* m_AttachedBody = nullptr;
    // The local pose on the body last given to the kit.
    PhysicsKit::Pose m_LocalPose;
};
