// EdgeCollider2D: the line's points in body space and its edge fixtures.
#include "Runtime/Physics2D/EdgeCollider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <cmath>

#include "Runtime/BaseClasses/GameObject.h"

namespace
{
// A squared distance: two mapped points closer than about 0.0071 units count as one.
constexpr float kEdgeWeldSquared2D = 5.0249997e-05f;
}

void EdgeCollider2D::Reset()
{
    Super::Reset();
    m_Points = {Vector2f(-0.5f, 0.f), Vector2f(0.5f, 0.f)};
}

void EdgeCollider2D::SmartReset()
{
    Vector3f c, e;
    if (!GetLocalBounds(c, e))
        return;
    if (!(e.x >= kEdgeWeldSquared2D))
    {
        m_Points = {Vector2f(-0.5f, 0.f), Vector2f(0.5f, 0.f)};
        return;
    }
    // The line runs level through the centre of the bounds, so centre (1, 2) with half-width 3
    // gives (-2, 2) to (4, 2).
    const Vector2f line[] = {Vector2f(c.x - e.x, c.y), Vector2f(c.x + e.x, c.y)};
    SetPoints(line, 2);
}

// The range must not lie inside m_Points itself, because assign may overwrite or move the storage
// it is reading from.
bool EdgeCollider2D::SetPoints(const Vector2f* points, int count)
{
    if (points == nullptr || count < 2)
        return false;
    m_Points.assign(points, points + count);
    RecreateCollider(false, nullptr);
    return true;
}

int EdgeCollider2D::TransformPoints(const std::vector<Vector2f>& points, const Matrix4x4f& matrix,
                                    std::vector<b2Vec2>& out)
{
    out.clear();
    for (const Vector2f& p : points)
    {
        const b2Vec2 mapped = MapPoint(matrix, p.x, p.y);
        // The comparison is with the last kept point, not the last input point. Under an identity
        // matrix, x = 0, 0.004, 0.008 keeps 0 and 0.008. A NaN distance compares false, so such a
        // point is kept and CreateInternal rejects it.
        if (!out.empty() && b2DistanceSquared(mapped, out.back()) <= kEdgeWeldSquared2D)
            continue;
        out.push_back(mapped);
    }
    return int(out.size());
}

void EdgeCollider2D::CreateInternal(Rigidbody2D* ignoreRigidbody)
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    if (m_Points.size() < 2)
    {
        m_ShapeInvalid = 1;
        return;
    }
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    if (!BeginCreate(ignoreRigidbody, body, matrix))
        return;
    std::vector<b2Vec2> points;
    const int count = TransformPoints(m_Points, matrix, points);
    // Points that are distinct in m_Points can weld into one under a small scale, so the count is
    // tested again after mapping.
    bool usable = count >= 2;
    for (int i = 0; usable && i < count; ++i)
    {
        // Box2D asserts on degenerate edges and NaN reaches the broad phase.
        usable = std::isfinite(points[size_t(i)].x) && std::isfinite(points[size_t(i)].y) &&
                 (i == 0 || b2DistanceSquared(points[size_t(i)], points[size_t(i - 1)]) >= kEdgeWeldSquared2D);
    }
    if (!usable)
    {
        m_ShapeInvalid = 1;
        return;
    }
    // Sized once and never grown, because list keeps pointers to its elements until FinalizeCreate
    // has used them.
    std::vector<b2EdgeShape> edges(size_t(count - 1));
    std::vector<b2Shape*> list;
    for (int i = 0; i + 1 < count; ++i)
    {
        edges[size_t(i)].SetTwoSided(points[size_t(i)], points[size_t(i + 1)]);
        edges[size_t(i)].m_radius = GetBox2DTuning().polygonRadius;
        list.push_back(&edges[size_t(i)]);
    }
    b2FixtureDef definition;
    FinalizeCreate(definition, body, &list);
}
