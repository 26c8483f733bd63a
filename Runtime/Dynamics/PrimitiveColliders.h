// The three primitive colliders: box, sphere and capsule. Their sizes follow
// the transform's lossy world scale, absolute per axis.
#pragma once

#include "Runtime/Dynamics/Collider.h"
#include "Runtime/Math/Vector2.h"

class BoxCollider : public Collider
{
    VX_DECLARE_OBJECT(BoxCollider, Collider, 65, false)
    VX_DECLARE_TRANSFER_REDIRECTS(BoxCollider)
public:
    BoxCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Align();
        transfer.Transfer(m_Size, "m_Size", 2048 | 0x200000);
        transfer.Transfer(m_Center, "m_Center", 0x200000);
    }

    void Reset() override;
    void SetSize(const Vector3f& size);
    void SetCenter(const Vector3f& center);
    const Vector3f& GetSize() const { return m_Size; }
    // The world half extents.
    Vector3f GetGlobalExtents() const;
    // The 8 corners of the box scaled about its centre.
    std::shared_ptr<const PhysicsKit::CCDSkeleton> CreateCCDSkeleton(float scale) const override;
    bool ScaleChanged() override;

protected:
    bool FillShapeDesc(PhysicsKit::ShapeDesc& desc) override;
    void GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const override;

private:
    Vector3f m_Size = Vector3f::zero;
    Vector3f m_Center = Vector3f::zero;
};

class SphereCollider : public Collider
{
    VX_DECLARE_OBJECT(SphereCollider, Collider, 135, false)
    VX_DECLARE_TRANSFER_REDIRECTS(SphereCollider)
public:
    SphereCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.SetVersion(2);
        transfer.Align();
        transfer.Transfer(m_Radius, "m_Radius", 2048);
        transfer.Transfer(m_Center, "m_Center", 0x200000);
    }

    void Reset() override;
    AABB GetBounds() const override;
    void SetRadius(float radius);
    void SetCenter(const Vector3f& center);
    float GetScaledRadius() const;
    Vector3f GetGlobalCenter() const;
    // An octahedron of scale times the radius.
    std::shared_ptr<const PhysicsKit::CCDSkeleton> CreateCCDSkeleton(float scale) const override;
    bool ScaleChanged() override;

protected:
    bool FillShapeDesc(PhysicsKit::ShapeDesc& desc) override;
    void GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const override;

private:
    float m_Radius = 0.5f;
    Vector3f m_Center = Vector3f::zero;
};

class CapsuleCollider : public Collider
{
    VX_DECLARE_OBJECT(CapsuleCollider, Collider, 136, false)
    VX_DECLARE_TRANSFER_REDIRECTS(CapsuleCollider)
public:
    CapsuleCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Align();
        transfer.Transfer(m_Radius, "m_Radius", 2048);
        transfer.Transfer(m_Height, "m_Height", 2048);
        transfer.Transfer(m_Direction, "m_Direction");
        transfer.Transfer(m_Center, "m_Center", 0x200000);
    }

    void Reset() override;
    AABB GetBounds() const override;
    void SetRadius(float radius);
    void SetHeight(float height);
    float GetHeight() const { return m_Height; }
    float GetRadius() const { return m_Radius; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetCenter() const { return m_Center; }
    // Loading alone changes the axis; tests and tools set it here.
    void SetDirectionForLoad(int direction) { m_Direction = direction; }
    // (radius, cylinder height between the caps' centres) in world units.
    Vector2f GetGlobalExtents() const;
    // Two squares of scale times the radius at the ends of the scaled
    // cylinder, and a tip beyond each.
    std::shared_ptr<const PhysicsKit::CCDSkeleton> CreateCCDSkeleton(float scale) const override;
    bool ScaleChanged() override;

protected:
    bool FillShapeDesc(PhysicsKit::ShapeDesc& desc) override;
    void GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const override;

private:
    float m_Radius = 0.5f;
    float m_Height = 1.0f;
    int m_Direction = 1;
    Vector3f m_Center = Vector3f::zero;
};
