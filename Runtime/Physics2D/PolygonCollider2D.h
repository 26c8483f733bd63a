// PolygonColliderBase2D and PolygonCollider2D: closed paths whose enclosed
// area (odd winding rule) is cut by the tessellator into convex pieces of
// at most eight vertices, one fixture per piece. The base also holds the
// polygon check every polygon shape passes before Box2D sees it.
#pragma once

#include <vector>

#include "Runtime/Physics2D/Collider2D.h"

class PolygonColliderBase2D : public Collider2D
{
    VX_DECLARE_OBJECT(PolygonColliderBase2D, Collider2D, 69, true)
public:
    typedef std::vector<std::vector<Vector2f>> Paths;

    PolygonColliderBase2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode) {}

    // True when Box2D's polygon builder accepts the points.
    static bool ValidatePolygonShape(const b2Vec2* points, int count);
    // Maps a path into body space, dropping points within the weld
    // distance of the last; returns 0 for the whole path when a point is
    // not finite or farther than 10^6 from the body.
    static int TransformPoints(const std::vector<Vector2f>& path, const Matrix4x4f& matrix, std::vector<b2Vec2>& out);
    // The convex pieces of the paths; sets the shape-invalid flag to 2 when
    // pieces were dropped.
    std::vector<b2PolygonShape> ExtractConvexShapes(const Matrix4x4f& matrix);

    virtual const Paths& GetPoly() const = 0;

protected:
    void CreateInternal(Rigidbody2D* ignoreRigidbody) override;
};

class PolygonCollider2D : public PolygonColliderBase2D
{
    VX_DECLARE_OBJECT(PolygonCollider2D, PolygonColliderBase2D, 60, false)
    VX_DECLARE_TRANSFER_REDIRECTS(PolygonCollider2D)
public:
    PolygonCollider2D(MemLabelId label, ObjectCreationMode mode) : PolygonColliderBase2D(label, mode) {}

    // The stored outline: the paths inside their polygon. A polygon adds
    // no bytes of its own to the stream.
    struct Polygon
    {
        Paths m_Paths;

        static const char* GetTypeString() { return "Polygon2D"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            // The flag marks each point, not the lists that hold them.
            TransferWithElementFlags(transfer, m_Paths, "m_Paths", 0, 0x200000);
        }
    };

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Poly, "m_Poly");
    }

    void Reset() override;
    // A pentagon fitted to the game object's own bounds.
    void SmartReset() override;
    static void CreateNgon(int sides, const Vector2f& scale, const Vector2f& offset, Paths& poly);

    const Paths& GetPoly() const override { return m_Poly.m_Paths; }
    void SetPaths(const Paths& paths) { m_Poly.m_Paths = paths; }

private:
    Polygon m_Poly;
};
