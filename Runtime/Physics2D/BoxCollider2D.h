// BoxCollider2D and CircleCollider2D: one Box2D polygon of four corners, or
// one circle, in the attached body's frame.
#pragma once

#include "Runtime/Physics2D/Collider2D.h"

// Holds the geometry of two colliders, a size or a radius plus a center offset, and leaves
// fixtures, body choice, material and trigger flag to the Collider2D base. The base calls
// CreateInternal when fixtures have to be built, and that override is where these fields become
// shapes. The setters only store a value, so fixtures that already exist keep their geometry until
// the base rebuilds them.
class BoxCollider2D : public Collider2D
{
    VX_DECLARE_OBJECT(BoxCollider2D, Collider2D, 61, false)
    VX_DECLARE_TRANSFER_REDIRECTS(BoxCollider2D)
public:
    BoxCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The base's material and trigger flag go first; the order of these calls is the order of
        // the serialized fields.
        Super::Transfer(transfer);
        transfer.Transfer(m_Size, "m_Size", 0x200000);
        transfer.Transfer(m_Center, "m_Center", 0x200000);
    }

    void CheckConsistency() override;
    void Reset() override;
    // Fits the box to the game object's own bounds.
    void SmartReset() override;

    void SetSize(const Vector2f& size) { m_Size = size; }
    void SetCenter(const Vector2f& center) { m_Center = center; }
    const Vector2f& GetSize() const { return m_Size; }

protected:
    void CreateInternal(Rigidbody2D* ignoreRigidbody) override;

private:
    Vector2f m_Size = Vector2f(1.f, 1.f);
    Vector2f m_Center = Vector2f(0.f, 0.f);
};

class CircleCollider2D : public Collider2D
{
    VX_DECLARE_OBJECT(CircleCollider2D, Collider2D, 58, false)
    VX_DECLARE_TRANSFER_REDIRECTS(CircleCollider2D)
public:
    CircleCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Radius, "m_Radius");
        transfer.Transfer(m_Center, "m_Center", 0x200000);
    }

    void CheckConsistency() override;
    void Reset() override;
    // Fits the circle to the game object's own bounds.
    void SmartReset() override;

    void SetRadius(float radius) { m_Radius = radius; }
    void SetCenter(const Vector2f& center) { m_Center = center; }
    float GetRadius() const { return m_Radius; }

protected:
    void CreateInternal(Rigidbody2D* ignoreRigidbody) override;

private:
    // Half a unit, so a new circle is 1 across, like the default box of 1 by 1.
    float m_Radius = 0.5f;
    Vector2f m_Center = Vector2f(0.f, 0.f);
};
