// Frustum and light bounding helpers (see BoundingUtils.h).
#include "Runtime/Geometry/BoundingUtils.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Geometry/Intersection.h"

namespace
{
// Builds frustum corners by unprojecting the clip-space cube, then cuts, bounds and extends the
// shapes made from them. Polygon clipping is the shared step: the hull bounds clip each face once,
// and the light hull clips a closed solid by six planes in turn, feeding each pass with the faces
// of the last. The bounding sphere first tries cheap candidates and falls back on an exact
// solution by determinants. The corner order in this table is relied on by the slicing, the face
// table and the sphere's choice of corners, so they must change together.
const float kClipCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};

float Component(const Vector3f& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

double Det3(double a, double b, double c, double d, double e, double f, double g, double h, double i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Determinant of four rows of four columns, expanded along the last
// column.
double Det4(const double rows[4][4])
{
    double result = 0.0;
    for (int skip = 0; skip < 4; ++skip)
    {
        double minor[9];
        int n = 0;
        for (int r = 0; r < 4; ++r)
        {
            if (r == skip)
                continue;
            minor[n++] = rows[r][0];
            minor[n++] = rows[r][1];
            minor[n++] = rows[r][2];
        }
        // The sign alternates by row and starts negative, because row 0 and column 3 add up to an
        // odd number.
        const double sign = ((skip + 3) % 2 == 0) ? 1.0 : -1.0;
        result += sign * rows[skip][3] *
                  Det3(minor[0], minor[1], minor[2], minor[3], minor[4], minor[5], minor[6], minor[7], minor[8]);
    }
    return result;
}
} // namespace

Vector3f ProjectPoint(const Matrix4x4f& m, const Vector3f& p)
{
    // The elements are stored column by column, so d[12], d[13] and d[14] hold the translation and
    // d[3], d[7], d[11] and d[15] form the row that yields w.
    const float* d = m.GetPtr();
    const float x = d[0] * p.x + d[4] * p.y + d[8] * p.z + d[12];
    const float y = d[1] * p.x + d[5] * p.y + d[9] * p.z + d[13];
    const float z = d[2] * p.x + d[6] * p.y + d[10] * p.z + d[14];
    const float w = d[3] * p.x + d[7] * p.y + d[11] * p.z + d[15];
    if (std::fabs(w) <= 1e-7f)
        return Vector3f::zero;
    const float inv = 1.0f / w;
    return Vector3f(x * inv, y * inv, z * inv);
}

void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f outPoints[8])
{
    for (int k = 0; k < 8; ++k)
        outPoints[k] =
            ProjectPoint(clipToWorld, Vector3f(kClipCorners[k][0], kClipCorners[k][1], kClipCorners[k][2]));
}

void GetFrustumPortion(const Vector3f points[8], float nearFraction, float farFraction, Vector3f outPoints[8])
{
    for (int k = 0; k < 4; ++k)
    {
        // Both ends are copied before anything is written, so outPoints may be the same array as
        // points. Fractions 0.25 and 0.5 on an edge from depth 0 to 8 give depths 2 and 4.
        const Vector3f p = points[k];
        const Vector3f q = points[k + 4];
        outPoints[k] = p * (1.0f - nearFraction) + q * nearFraction;
        outPoints[k + 4] = p * (1.0f - farFraction) + q * farFraction;
    }
}

bool ClipPolysByPlane(int pointCount, const Vector3f* points, const Plane& plane, uint8_t& outCount,
                      Vector3f* outPoints, uint8_t& capCount, Vector3f* capPoints)
{
    // The output count restarts for each polygon, but capCount is left alone so that one cap list
    // can collect the crossings of many faces. The caller zeroes it.
    outCount = 0;
    if (pointCount < 3)
        return false;
    int written = 0;
    for (int i = 0; i < pointCount; ++i)
    {
        const Vector3f& a = points[i];
        const Vector3f& b = points[(i + 1) % pointCount];
        const bool aOut = plane.GetDistanceToPoint(a) < 0.0f;
        const bool bOut = plane.GetDistanceToPoint(b) < 0.0f;
        // Each edge emits its end point b and never its start a, which the previous edge has
        // already handled. A square with one corner outside gives one kept corner, a crossing, a
        // crossing with the next corner, and the last corner: five points in the original winding.
        if (!aOut && !bOut)
        {
            outPoints[written++] = b;
            continue;
        }
        if (aOut && bOut)
            continue;
        Vector3f crossing;
        if (IntersectSegmentPlane(a, b, plane, &crossing))
        {
            // When the edge comes back inside, the crossing must precede b to keep the points in
            // order around the polygon.
            outPoints[written++] = crossing;
            capPoints[capCount++] = crossing;
        }
        if (aOut)
            outPoints[written++] = b;
    }
    outCount = static_cast<uint8_t>(written);
    return outCount != 0;
}

void CalcHullBounds(const Vector3f* hullPoints, const uint8_t* hullCounts, int faceCount, const Plane& plane,
                    const Matrix4x4f& matrix, MinMaxAABB& bounds)
{
    Vector3f clipped[128];
    Vector3f caps[128];
    uint8_t capCount = 0;
    int clippedTotal = 0;
    // The faces lie end to end, so first advances by the size of the face just handled, even when
    // clipping removed that face entirely.
    for (int face = 0, first = 0; face < faceCount; first += hullCounts[face], ++face)
    {
        uint8_t count = 0;
        // The caps are not read afterwards: each crossing is also among the clipped points, so the
        // bounds already include it.
        if (ClipPolysByPlane(hullCounts[face], hullPoints + first, plane, count, clipped + clippedTotal, capCount,
                             caps))
            clippedTotal += count;
    }
    for (int i = 0; i < clippedTotal; ++i)
        bounds.Encapsulate(ProjectPoint(matrix, clipped[i]));
    // Depth is left unclamped. If no point survives and bounds came in empty, these limits leave
    // it empty, since +inf and -inf pass through them unchanged.
    bounds.m_Min.x = std::max(bounds.m_Min.x, -1.0f);
    bounds.m_Min.y = std::max(bounds.m_Min.y, -1.0f);
    bounds.m_Max.x = std::min(bounds.m_Max.x, 1.0f);
    bounds.m_Max.y = std::min(bounds.m_Max.y, 1.0f);
}

void CalculateFocusedLightHull(const Vector3f frustumPoints[8], const Vector3f& lightDirection,
                               const MinMaxAABB& sceneBounds, std::vector<Vector3f>& points)
{
    // Each row walks one side of the frustum as a closed loop: near, far, left, right, bottom, top
    // in clip space. Neighbours in a row must share a frustum edge, or clipping would cut across
    // the face.
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                     {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    Vector3f buffers[2][256];
    uint8_t counts[2][128];
    Vector3f caps[256];
    int faceCount = 6;
    int pointTotal = 24;
    for (int face = 0; face < 6; ++face)
    {
        counts[0][face] = 4;
        for (int k = 0; k < 4; ++k)
            buffers[0][face * 4 + k] = frustumPoints[kFaces[face][k]];
    }

    const Vector3f& mn = sceneBounds.m_Min;
    const Vector3f& mx = sceneBounds.m_Max;
    // The normals point into the scene box, so a signed distance >= 0 means inside. For a minimum
    // y of 2 the first plane gives y - 2.
    const Plane planes[6] = {Plane(Vector3f(0, 1, 0), -mn.y), Plane(Vector3f(0, -1, 0), mx.y),
                             Plane(Vector3f(1, 0, 0), -mn.x), Plane(Vector3f(-1, 0, 0), mx.x),
                             Plane(Vector3f(0, 0, 1), -mn.z), Plane(Vector3f(0, 0, -1), mx.z)};
    int current = 0;
    for (int pass = 0; pass < 6 && faceCount > 0; ++pass)
    {
        // The passes alternate between two buffers, because a clipped polygon can have more points
        // than its source and would overwrite faces not yet read.
        const int next = 1 - current;
        uint8_t capCount = 0;
        int newFaces = 0;
        int newTotal = 0;
        for (int face = 0, first = 0; face < faceCount; first += counts[current][face], ++face)
        {
            uint8_t count = 0;
            if (ClipPolysByPlane(counts[current][face], buffers[current] + first, planes[pass], count,
                                 buffers[next] + newTotal, capCount, caps))
            {
                counts[next][newFaces++] = count;
                newTotal += count;
            }
        }
        // The cut leaves the solid open, so the crossings become a new face for the following
        // planes to clip. After the last plane nothing clips again, and the crossings are already
        // in the clipped faces.
        if (pass < 5 && newFaces > 0 && capCount > 0)
        {
            std::copy(caps, caps + capCount, buffers[next] + newTotal);
            counts[next][newFaces++] = capCount;
            newTotal += capCount;
        }
        faceCount = newFaces;
        pointTotal = newTotal;
        current = next;
    }
    if (faceCount == 0)
        return;

    // Each remaining point adds itself and at most one more point on the way to the light.
    points.reserve(points.size() + 2 * static_cast<size_t>(pointTotal));
    const Vector3f toLight = -lightDirection;
    for (int i = 0; i < pointTotal; ++i)
    {
        const Vector3f& p = buffers[current][i];
        points.push_back(p);
        // The ray towards the light is narrowed to the interval where it lies between the scene
        // bounds on each axis. It starts at 0, so nothing behind the point counts.
        float smin = 0.0f;
        float smax = 1e30f;
        bool kept = true;
        for (int axis = 2; axis >= 0 && kept; --axis)
        {
            const float d = Component(toLight, axis);
            const float o = Component(p, axis);
            const float lo = Component(mn, axis);
            const float hi = Component(mx, axis);
            // A ray parallel to this pair of faces never crosses them, and dividing by d would be
            // meaningless. It stays if it already runs between them, bounds included.
            if (std::fabs(d) <= 1e-10f)
            {
                kept = o >= lo && o <= hi;
                continue;
            }
            float t1 = (lo - o) / d;
            float t2 = (hi - o) / d;
            if (t1 > t2)
                std::swap(t1, t2);
            smin = std::max(smin, t1);
            smax = std::min(smax, t2);
            kept = smin <= smax;
        }
        if (!kept)
            continue;
        // The far end of the interval is where the ray leaves the bounds. With the light straight
        // up, bounds from y = 0 to 10 and a point at y = 4, the interval is 0 to 6 and the added
        // point lies at y = 10.
        if (smax >= 0.0f)
            points.push_back(p - lightDirection * smax);
        else if (smin >= 0.0f)
            points.push_back(p - lightDirection * smin);
    }
}

void CalculateBoundingSphereFromFrustumPoints(const Vector3f points[8], Vector3f& outCenter, float& outRadius)
{
    // Corners 5 and 7 are opposite on the far face, and 0 and 3 share a near edge. In a frustum
    // symmetric about its axis, the sphere through these four passes through all eight corners.
    const Vector3f q[4] = {points[0], points[3], points[5], points[7]};
    const auto within = [](const Vector3f& p, const Vector3f& centre, float radiusSquared) {
        return SqrMagnitude(p - centre) <= radiusSquared;
    };
    // The first candidate has the far diagonal as its diameter. It suffices when the far face is
    // wide compared with the depth, so that the near corners fall within it.
    Vector3f centre = (q[2] + q[3]) * 0.5f;
    float radiusSquared = SqrMagnitude(q[3] - centre);
    if (within(q[0], centre, radiusSquared) && within(q[1], centre, radiusSquared))
    {
        outCenter = centre;
        outRadius = std::sqrt(radiusSquared);
        return;
    }
    centre = (q[0] + q[1]) * 0.5f;
    radiusSquared = SqrMagnitude(q[1] - centre);
    if (within(q[2], centre, radiusSquared) && within(q[3], centre, radiusSquared))
    {
        outCenter = centre;
        outRadius = std::sqrt(radiusSquared);
        return;
    }
    CalculateSphereFrom4Points(q, outCenter, outRadius);
}

void CalculateSphereFrom4Points(const Vector3f points[4], Vector3f& outCenter, float& outRadius)
{
    // Cramer's rule on the sphere equation through the four points.
    double a[4][4], dx[4][4], dy[4][4], dz[4][4], c[4][4];
    // Every point satisfies s = 2*cx*x + 2*cy*y + 2*cz*z + k, where k is the squared radius minus
    // the squared length of the centre. Each matrix other than a has s in place of one unknown's
    // column, moved to the front.
    for (int r = 0; r < 4; ++r)
    {
        const double x = points[r].x, y = points[r].y, z = points[r].z;
        const double s = x * x + y * y + z * z;
        const double rowA[4] = {x, y, z, 1.0};
        const double rowX[4] = {s, y, z, 1.0};
        const double rowY[4] = {s, x, z, 1.0};
        const double rowZ[4] = {s, x, y, 1.0};
        const double rowC[4] = {s, x, y, z};
        std::copy(rowA, rowA + 4, a[r]);
        std::copy(rowX, rowX + 4, dx[r]);
        std::copy(rowY, rowY + 4, dy[r]);
        std::copy(rowZ, rowZ + 4, dz[r]);
        std::copy(rowC, rowC + 4, c[r]);
    }
    const double detA = Det4(a);
    // The factor 0.5 turns the solved 2*cx, 2*cy and 2*cz into the centre. The y term is negated
    // below because moving s to the front takes one column swap there, against none for x and two
    // for z.
    const double half = 0.5 / detA;
    const double cx = Det4(dx) * half;
    const double cy = -Det4(dy) * half;
    const double cz = Det4(dz) * half;
    outCenter = Vector3f(static_cast<float>(cx), static_cast<float>(cy), static_cast<float>(cz));
    // Moving s past three columns flips the sign of k, hence the subtraction. For (1,0,0),
    // (-1,0,0), (0,1,0) and (0,0,1) the centre is 0 and k is 1, so the radius is 1.
    outRadius = static_cast<float>(std::sqrt(cx * cx + cy * cy + cz * cz - Det4(c) / detA));
}

void CalculateSpotLightBounds(float range, float cotanHalfSpotAngle, const Matrix4x4f& lightToWorld,
                              SpotLightBounds& outBounds)
{
    const float* m = lightToWorld.GetPtr();
    const Vector3f right(m[0], m[1], m[2]);
    const Vector3f up(m[4], m[5], m[6]);
    const Vector3f forward(m[8], m[9], m[10]);
    const Vector3f position(m[12], m[13], m[14]);
    // Dividing by the cotangent multiplies by the tangent: range 10 and cotangent 2 give a
    // half-side of 5. The axes are used at their matrix length, so scale in lightToWorld also
    // scales the pyramid.
    const float h = range / cotanHalfSpotAngle;
    const Vector3f far = position + forward * range;
    outBounds.points[0] = position;
    outBounds.points[1] = far - right * h - up * h;
    outBounds.points[2] = far + right * h - up * h;
    outBounds.points[3] = far + right * h + up * h;
    outBounds.points[4] = far - right * h + up * h;
}
