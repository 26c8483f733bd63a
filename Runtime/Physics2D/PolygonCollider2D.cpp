// PolygonColliderBase2D and PolygonCollider2D: the polygon check, the
// mapping of paths into body space, and the cutting of the outline into
// convex pieces Box2D accepts.
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <algorithm>
#include <cmath>

#include "External/libtess2/Tessellator.h"
#include "Runtime/BaseClasses/GameObject.h"

namespace
{
// Squared so that no root is needed: 0.0025 is 0.05 * 0.05, so points nearer than 0.05 units count
// as one in the polygon check.
constexpr float kWeldDistanceSquared2D = 0.0025f;
constexpr float kEdgeLengthSquaredMin2D = 1.4210855e-14f;
constexpr float kMinPolygonArea2D = 1.1920929e-07f;
constexpr float kPathWeldSquared2D = 2.5e-05f;

float Cross2D(const b2Vec2& a, const b2Vec2& b) { return a.x * b.y - a.y * b.x; }
}

// Rehearses the hull on a copy and leaves the points alone: near duplicates are welded, the rest
// is wrapped counter-clockwise, and a hull with under three corners, a vanishing edge or almost no
// area is refused.
bool PolygonColliderBase2D::ValidatePolygonShape(const b2Vec2* points, int count)
{
    if (count < 3 || count > b2_maxPolygonVertices)
        return false;
    b2Vec2 kept[b2_maxPolygonVertices];
    int n = 0;
    for (int i = 0; i < count; ++i)
    {
        // A non-finite point has no place in a polygon; its distances are
        // NaN and would pass every weld test below.
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y))
            return false;
        bool unique = true;
        for (int j = 0; j < n && unique; ++j)
            unique = b2DistanceSquared(points[i], kept[j]) >= kWeldDistanceSquared2D;
        if (unique)
            kept[n++] = points[i];
    }
    if (n < 3)
        return false;

    int start = 0;
    // The rightmost point, the lowest on a tie, is sure to be a hull corner, so the walk can start
    // and end there.
    for (int i = 1; i < n; ++i)
        if (kept[i].x > kept[start].x || (kept[i].x == kept[start].x && kept[i].y < kept[start].y))
            start = i;
    int hull[b2_maxPolygonVertices];
    int hullCount = 0;
    int current = start;
    for (;;)
    {
        // Rounding could keep the walk from ever returning to its start; this stops it before hull
        // overflows.
        if (hullCount == b2_maxPolygonVertices)
            return false;
        hull[hullCount++] = current;
        int choice = current == 0 ? 1 : 0;
        for (int c = 0; c < n; ++c)
        {
            if (c == current || c == choice)
                continue;
            const b2Vec2 e = kept[choice] - kept[current];
            const b2Vec2 d = kept[c] - kept[current];
            const float cross = Cross2D(e, d);
            // A negative cross puts c to the right of the line from current to choice, so c is the
            // outer point. On one line the farther wins, which drops points inside an edge: from
            // (1,0), (1,2) replaces (1,1).
            if (cross < 0.f || (cross == 0.f && d.LengthSquared() > e.LengthSquared()))
                choice = c;
        }
        current = choice;
        if (current == start)
            break;
    }
    if (hullCount < 3)
        return false;
    float area = 0.f;
    for (int i = 0; i < hullCount; ++i)
    {
        const b2Vec2& a = kept[hull[i]];
        const b2Vec2& b = kept[hull[(i + 1) % hullCount]];
        if (b2DistanceSquared(a, b) <= kEdgeLengthSquaredMin2D)
            return false;
        area += Cross2D(a, b);
    }
    area *= 0.5f;
    // The shoelace sum is positive for counter-clockwise corners: the unit square adds up to 2 and
    // halves to 1.
    return std::isfinite(area) && area > kMinPolygonArea2D;
}

// Treats the points as lying at z = 0. One bad point rejects the whole path, giving 0 and an empty
// out.
int PolygonColliderBase2D::TransformPoints(const std::vector<Vector2f>& path, const Matrix4x4f& m,
                                           std::vector<b2Vec2>& out)
{
    out.clear();
    for (const Vector2f& p : path)
    {
        const float x = m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 3);
        const float y = m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 3);
        const float z = m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 3);
        // The limit is a distance of 1e6 from the origin; z counts here although it is dropped
        // afterwards.
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z) || x * x + y * y + z * z > 1e12f)
        {
            out.clear();
            return 0;
        }
        const b2Vec2 mapped(x, y);
        // Compares with the last point kept only, so a path whose end repeats its start keeps
        // both.
        if (!out.empty() && b2DistanceSquared(mapped, out.back()) <= kPathWeldSquared2D)
            continue;
        out.push_back(mapped);
    }
    return int(out.size());
}

// Feeds every usable path to one tessellator, then turns each resulting element into a Box2D
// polygon. An empty result means nothing usable came out.
std::vector<b2PolygonShape> PolygonColliderBase2D::ExtractConvexShapes(const Matrix4x4f& matrix)
{
    std::vector<b2PolygonShape> shapes;
    TESStesselator* tess = tessNewTess(nullptr);
    if (tess == nullptr)
        return shapes;
    bool added = false;
    std::vector<b2Vec2> mapped;
    for (const std::vector<Vector2f>& path : GetPoly())
    {
        if (path.size() < 3)
            continue;
        const int count = TransformPoints(path, matrix, mapped);
        // The tessellator copies the points, so mapped can be reused for the next path. A rejected
        // path arrives with a count of 0.
        tessAddContour(tess, 2, mapped.data(), sizeof(b2Vec2), count);
        added = true;
    }
    // Under the odd winding rule a path inside another cuts a hole, whichever way either one runs.
    if (!added || !tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, b2_maxPolygonVertices, 2, nullptr) ||
        tessGetElementCount(tess) == 0)
    {
        tessDeleteTess(tess);
        return shapes;
    }
    const int elementCount = tessGetElementCount(tess);
    const TESSindex* elements = tessGetElements(tess);
    const TESSreal* vertices = tessGetVertices(tess);
    shapes.reserve(size_t(elementCount));
    for (int e = 0; e < elementCount; ++e)
    {
        b2Vec2 piece[b2_maxPolygonVertices];
        int n = 0;
        for (int i = 0; i < b2_maxPolygonVertices; ++i)
        {
            // Each element takes b2_maxPolygonVertices slots, and a shorter one is filled up with
            // TESS_UNDEF.
            const TESSindex index = elements[e * b2_maxPolygonVertices + i];
            if (index == TESS_UNDEF)
                break;
            const b2Vec2 v(vertices[index * 2], vertices[index * 2 + 1]);
            if (n > 0 && b2DistanceSquared(v, piece[n - 1]) <= kPathWeldSquared2D)
                continue;
            piece[n++] = v;
        }
        if (n < 3 || !ValidatePolygonShape(piece, n))
        {
            // Only this piece is lost; the others still become shapes. CreateInternal overwrites
            // the 2 with 1 when none is left.
            m_ShapeInvalid = 2;
            continue;
        }
        b2PolygonShape shape;
        shape.Set(piece, n);
        shape.m_radius = GetBox2DTuning().polygonRadius;
        shapes.push_back(shape);
    }
    // elements and vertices point into the tessellator's memory, so it may go only after the last
    // piece is read.
    tessDeleteTess(tess);
    return shapes;
}

void PolygonColliderBase2D::CreateInternal(Rigidbody2D* ignoreRigidbody)
{
    const Paths& paths = GetPoly();
    // Only the first path can stop creation here; later paths that are too short are skipped one
    // by one in ExtractConvexShapes.
    if (paths.empty() || paths.front().size() < 3)
        return;
    b2Body* body = nullptr;
    Matrix4x4f matrix;
    if (!BeginCreate(ignoreRigidbody, body, matrix))
        return;
    std::vector<b2PolygonShape> pieces = ExtractConvexShapes(matrix);
    if (pieces.empty())
    {
        m_ShapeInvalid = 1;
        return;
    }
    std::vector<b2Shape*> list;
    // The list points into pieces, which must not grow or go away before FinalizeCreate returns.
    list.reserve(pieces.size());
    for (b2PolygonShape& piece : pieces)
        list.push_back(&piece);
    b2FixtureDef definition;
    FinalizeCreate(definition, body, &list);
}

void PolygonCollider2D::Reset()
{
    Super::Reset();
    CreateNgon(5, Vector2f(1.f, 1.f), Vector2f(0.f, 0.f), m_Poly.m_Paths);
}

void PolygonCollider2D::SmartReset()
{
    // Sprite outlines are not taken: this build has no sprite renderer.
    Vector3f c, e;
    if (GetLocalBounds(c, e))
    {
        float r = std::max(e.x, e.y);
        // Written as a negation so that NaN also becomes 1; a radius of 0 would put all five
        // corners on one spot.
        if (!(r > 0.f))
            r = 1.f;
        CreateNgon(5, Vector2f(r, r), Vector2f(c.x, c.y), m_Poly.m_Paths);
    }
    else
        CreateNgon(5, Vector2f(1.f, 1.f), Vector2f(0.f, 0.f), m_Poly.m_Paths);
}

// Replaces all paths with a single one. Sine for x and cosine for y put the first corner straight
// above the offset and run clockwise: with 5 sides and scale 1 the second lies near (0.95, 0.31).
void PolygonCollider2D::CreateNgon(int sides, const Vector2f& scale, const Vector2f& offset, Paths& poly)
{
    std::vector<Vector2f> path;
    float angle = 0.f;
    for (int i = 0; i < sides; ++i)
    {
        path.push_back(Vector2f(offset.x + scale.x * std::sin(angle), offset.y + scale.y * std::cos(angle)));
        angle += 6.2831855f / float(sides);
    }
    poly.assign(1, path);
}
