// RaycastCollider: a collider that behaves like a downward ray of a given
// length, for example under a wheel: a swept kit capsule too thin to matter
// (thicker as a trigger, so that overlaps can be found) posed at the ray's
// lower end and turned upside down, so that its segment runs up to the
// ray's upper end along the transform's y axis. Length and scale changes
// resize the live capsule.
#pragma once

#include "Runtime/Dynamics/Collider.h"

class RaycastCollider : public Collider
{
    VX_DECLARE_OBJECT(RaycastCollider, Collider, 140, false)
    VX_DECLARE_TRANSFER_REDIRECTS(RaycastCollider)
public:
    RaycastCollider(MemLabelId label, ObjectCreationMode mode) : Collider(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Align();
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Length, "m_Length");
    }

    void Reset() override;
    void SmartReset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void TransformChanged(int changes) override;
    // A trigger ray is thicker, so that overlaps are found.
    void SetIsTrigger(bool trigger) override;
    // The capsule takes the length from the current scale.
    bool ScaleChanged() override;
    void SetLength(float length);
    void SetCenter(const Vector3f& center);
    float GetLength() const { return m_Length; }
    const Vector3f& GetCenter() const { return m_Center; }
    // |length · the y of the lossy scale|, at least 1e-5.
    float GetGlobalLength() const;

protected:
    bool FillShapeDesc(PhysicsKit::ShapeDesc& desc) override;
    void GetWorldShapePose(Vector3f& position, Quaternionf& rotation) const override;

private:
    Vector3f m_Center = Vector3f::zero;
    float m_Length = 1.0f;
};
