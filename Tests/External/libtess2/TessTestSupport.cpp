// Reference geometry for the tessellator tests, computed without the
// tessellator's own predicates.
#include "Tests/External/libtess2/TessTestSupport.h"

#include <algorithm>
#include <cmath>

namespace tesstest
{
// Connected polygons store polySize vertex numbers followed by polySize neighbour entries, so the
// stride doubles and only the first half is read. With polySize 3, polygon 2 starts at element 12
// instead of 6. Unused slots of smaller polygons are skipped.
std::vector<int> Result::Polygon(int i) const
{
    std::vector<int> out;
    const int stride = polySize * (elementType == TESS_CONNECTED_POLYGONS ? 2 : 1);
    for (int k = 0; k < polySize; ++k)
    {
        const int v = elements[i * stride + k];
        if (v != TESS_UNDEF)
            out.push_back(v);
    }
    return out;
}

Contour Result::Shape(int i) const
{
    Contour c;
    if (elementType == TESS_BOUNDARY_CONTOURS)
    {
        // A boundary element is a pair of first vertex and vertex count: the pair 4, 3 stands for
        // vertices 4, 5 and 6.
        for (int k = 0; k < elements[i * 2 + 1]; ++k)
            c.push_back(Vertex(elements[i * 2] + k));
        return c;
    }
    for (int v : Polygon(i))
        c.push_back(Vertex(v));
    return c;
}

Result ReadResult(const TESStesselator* tess, int rc, const Options& options)
{
    Result r;
    r.rc = rc;
    // The sizes are brought into range before they are used as strides, so the copied lengths here
    // and the later indexing in Vertex and Polygon agree. A vertexSize of 5 is read as 3.
    r.vertexSize = std::clamp(options.vertexSize, 2, 3);
    r.polySize = std::max(options.polySize, 3);
    r.elementType = options.elementType;
    const int vertexCount = tessGetVertexCount(tess);
    r.elementCount = tessGetElementCount(tess);
    // An empty output has no arrays to copy from, so the vectors simply stay empty.
    if (vertexCount > 0)
    {
        r.vertices.assign(tessGetVertices(tess), tessGetVertices(tess) + vertexCount * r.vertexSize);
        r.indices.assign(tessGetVertexIndices(tess), tessGetVertexIndices(tess) + vertexCount);
    }
    const int perElement = options.elementType == TESS_BOUNDARY_CONTOURS ? 2
                           : options.elementType == TESS_CONNECTED_POLYGONS ? 2 * r.polySize
                                                                            : r.polySize;
    if (r.elementCount > 0)
        r.elements.assign(tessGetElements(tess), tessGetElements(tess) + r.elementCount * perElement);
    return r;
}

int AddAndTessellate(TESStesselator* tess, const std::vector<Contour>& contours, const Options& options)
{
    for (const Contour& c : contours)
    {
        // Lives for one contour only, so the tessellator must have taken over the coordinates when
        // tessAddContour returns. Narrowing to float also means that results match the double
        // reference geometry only to float precision.
        std::vector<float> xy;
        for (const Point& p : c)
        {
            xy.push_back(static_cast<float>(p.x));
            xy.push_back(static_cast<float>(p.y));
        }
        tessAddContour(tess, 2, xy.data(), 2 * sizeof(float), static_cast<int>(c.size()));
    }
    return tessTesselate(tess, options.rule, options.elementType, options.polySize, options.vertexSize,
                         options.normal);
}

Result Tessellate(const std::vector<Contour>& contours, const Options& options, const TESSalloc* alloc)
{
    TessPtr tess(tessNewTess(alloc));
    // When no tessellator could be created the caller gets a default Result, with rc 0 and no
    // elements.
    if (!tess)
        return {};
    const int rc = AddAndTessellate(tess.get(), contours, options);
    return ReadResult(tess.get(), rc, options);
}

double SignedArea(const Contour& c)
{
    double a = 0;
    for (size_t i = 0; i < c.size(); ++i)
    {
        const Point& p = c[i];
        const Point& q = c[(i + 1) % c.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

double TotalSignedArea(const Result& r)
{
    double a = 0;
    for (int i = 0; i < r.elementCount; ++i)
        a += SignedArea(r.Shape(i));
    return a;
}

bool IsInside(int rule, int n)
{
    switch (rule)
    {
    case TESS_WINDING_ODD:
        // Compared with zero, not one, because the remainder of a negative odd number is -1 in
        // C++.
        return n % 2 != 0;
    case TESS_WINDING_NONZERO:
        return n != 0;
    case TESS_WINDING_POSITIVE:
        return n > 0;
    case TESS_WINDING_NEGATIVE:
        return n < 0;
    case TESS_WINDING_ABS_GEQ_TWO:
        return std::abs(n) >= 2;
    default:
        return false;
    }
}

int WindingNumber(const std::vector<Contour>& contours, Point p)
{
    int w = 0;
    for (const Contour& c : contours)
    {
        for (size_t i = 0; i < c.size(); ++i)
        {
            const Point& a = c[i];
            const Point& b = c[(i + 1) % c.size()];
            const double side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
            // Counts crossings of the ray from p towards +x. Taking the lower end as included and
            // the upper as excluded counts a vertex level with p once and ignores horizontal
            // edges.
            if (a.y <= p.y && b.y > p.y && side > 0)
                ++w; // upward edge with p on its left
            else if (b.y <= p.y && a.y > p.y && side < 0)
                --w; // downward edge with p on its right
        }
    }
    return w;
}

namespace
{
struct Segment
{
    Point a, b;
};

std::vector<Segment> Segments(const std::vector<Contour>& contours)
{
    std::vector<Segment> segs;
    for (const Contour& c : contours)
        for (size_t i = 0; i < c.size(); ++i)
            segs.push_back({c[i], c[(i + 1) % c.size()]});
    return segs;
}

// Needs a segment that is not vertical, or it divides by zero. ReferenceArea ensures this by its
// test on the slab's middle.
double YAt(const Segment& s, double x)
{
    return s.a.y + (s.b.y - s.a.y) * (x - s.a.x) / (s.b.x - s.a.x);
}
} // namespace

double ReferenceArea(const std::vector<Contour>& contours, int rule)
{
    const std::vector<Segment> segs = Segments(contours);
    std::vector<double> xs;
    for (const Segment& s : segs)
        xs.push_back(s.a.x);
    for (size_t i = 0; i < segs.size(); ++i)
    {
        for (size_t j = i + 1; j < segs.size(); ++j)
        {
            const Point p = segs[i].a, r = {segs[i].b.x - p.x, segs[i].b.y - p.y};
            const Point q = segs[j].a, s = {segs[j].b.x - q.x, segs[j].b.y - q.y};
            const double denom = r.x * s.y - r.y * s.x;
            // Parallel segments add no crossing; where collinear ones overlap, the overlap begins
            // and ends at vertices that are already in the list.
            if (denom == 0)
                continue;
            const double t = ((q.x - p.x) * s.y - (q.y - p.y) * s.x) / denom;
            const double u = ((q.x - p.x) * r.y - (q.y - p.y) * r.x) / denom;
            // Strictly inside both segments, as crossings at an end are vertices and already
            // listed.
            if (t > 0 && t < 1 && u > 0 && u < 1)
                xs.push_back(p.x + t * r.x);
        }
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

    double area = 0;
    for (size_t k = 0; k + 1 < xs.size(); ++k)
    {
        const double x0 = xs[k], x1 = xs[k + 1], xm = (x0 + x1) / 2;
        struct Crossing
        {
            double y0, ym, y1;
            int delta;
        };
        std::vector<Crossing> cross;
        for (const Segment& s : segs)
        {
            // Tested at the middle of the slab, which lies on no slab border. Vertical segments
            // have equal bounds and drop out.
            if (std::min(s.a.x, s.b.x) < xm && xm < std::max(s.a.x, s.b.x))
                cross.push_back({YAt(s, x0), YAt(s, xm), YAt(s, x1), s.b.x > s.a.x ? 1 : -1});
        }
        // Sorted by the height at the middle, since edges may meet at the slab's borders and tie
        // there.
        std::sort(cross.begin(), cross.end(), [](const Crossing& a, const Crossing& b) { return a.ym < b.ym; });
        int w = 0;
        for (size_t i = 0; i + 1 < cross.size(); ++i)
        {
            w += cross[i].delta;
            // Adds the trapezoid between two neighbouring edges. For a unit square the rightward
            // bottom edge makes w 1, and the area is 1 * ((1 + 1) - (0 + 0)) / 2 = 1.
            if (IsInside(rule, w))
                area += (x1 - x0) * ((cross[i + 1].y0 + cross[i + 1].y1) - (cross[i].y0 + cross[i].y1)) / 2;
        }
    }
    return area;
}

double SegmentDistance(Point p, Point a, Point b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // A segment of no length gives t = 0, so the distance is measured to a.
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

bool IsConvexCCW(const Contour& poly, double tolerance)
{
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i)
    {
        const Point& a = poly[i];
        const Point& b = poly[(i + 1) % n];
        const Point& c = poly[(i + 2) % n];
        // Signed distance of b to the left of the line from a to c: a
        // clockwise corner puts b on the left.
        const double length = std::hypot(c.x - a.x, c.y - a.y);
        if (length < tolerance)
            continue; // a spike of no width: nothing is folded over
        const double left = (c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x);
        // The cross product is the distance times the length, so the tolerance is scaled instead
        // of dividing. For a (0,0), b (1,0), c (1,1) it is -1, a left turn; with b at (0,1) it is
        // 1 and the polygon fails.
        if (left > tolerance * length)
            return false;
    }
    return true;
}
} // namespace tesstest
