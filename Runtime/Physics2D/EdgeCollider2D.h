// EdgeCollider2D: an open line of points. Box2D 2.4's chains collide on
// one side only, so the line becomes two-sided edge shapes, one per
// segment, which is how an open line collides from either side.
#pragma once

#include <vector>

#include "Runtime/Physics2D/Collider2D.h"

class EdgeCollider2D : public Collider2D
{
    VX_DECLARE_OBJECT(EdgeCollider2D, Collider2D, 68, false)
    VX_DECLARE_TRANSFER_REDIRECTS(EdgeCollider2D)
public:
    EdgeCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        TransferWithElementFlags(transfer, m_Points, "m_Points", 0, 0x200000);
    }

    void Reset() override;
    // A line across the game object's own bounds.
    void SmartReset() override;
    // False, changing nothing, for fewer than 2 points; otherwise replaces
    // the points and rebuilds at once.
    bool SetPoints(const Vector2f* points, int count);
    const std::vector<Vector2f>& GetPoints() const { return m_Points; }
    // Maps the points into body space, dropping points within the weld
    // distance of the last written one.
    static int TransformPoints(const std::vector<Vector2f>& points, const Matrix4x4f& matrix, std::vector<b2Vec2>& out);

protected:
    void CreateInternal(Rigidbody2D* ignoreRigidbody) override;

private:
    std::vector<Vector2f> m_Points;
};
