// Helpers shared by the tessellator tests: running one tessellation into
// plain vectors, and independent reference geometry (winding numbers,
// slab-decomposition areas, shoelace areas) to check the output against.
#pragma once

#include "External/libtess2/Tessellator.h"

#include <memory>
#include <vector>

namespace tesstest
{
struct Point
{
    double x, y;
};
using Contour = std::vector<Point>;

inline constexpr float kNormalZ[3] = {0, 0, 1};
inline constexpr float kNormalComputed[3] = {0, 0, 0};

struct TessDeleter
{
    void operator()(TESStesselator* t) const { tessDeleteTess(t); }
};
using TessPtr = std::unique_ptr<TESStesselator, TessDeleter>;

struct Options
{
    int rule = TESS_WINDING_ODD;
    int elementType = TESS_POLYGONS;
    int polySize = 3;
    int vertexSize = 2;
    const float* normal = kNormalZ;
};

struct Result
{
    int rc = 0;
    int vertexSize = 2;
    int polySize = 3;
    int elementType = TESS_POLYGONS;
    std::vector<float> vertices;
    std::vector<TESSindex> indices; // insertion numbers
    std::vector<TESSindex> elements;
    int elementCount = 0;

    int VertexCount() const { return static_cast<int>(indices.size()); }
    Point Vertex(int i) const { return {vertices[i * vertexSize], vertices[i * vertexSize + 1]}; }
    // Vertex numbers of polygon i (types 0 and 1), without the -1 fillers.
    std::vector<int> Polygon(int i) const;
    // Coordinates of polygon i (types 0 and 1) or contour i (type 2).
    Contour Shape(int i) const;
};

// Copies the tessellator's current output.
Result ReadResult(const TESStesselator* tess, int rc, const Options& options);
// Adds each contour as 2D float records and tessellates once.
int AddAndTessellate(TESStesselator* tess, const std::vector<Contour>& contours, const Options& options);
Result Tessellate(const std::vector<Contour>& contours, const Options& options = {},
                  const TESSalloc* alloc = nullptr);

// Signed shoelace area: positive for counter-clockwise.
double SignedArea(const Contour& c);
// Sum of signed areas of every output polygon or contour.
double TotalSignedArea(const Result& r);

bool IsInside(int rule, int winding);
// Winding number of p: crossing an edge from its right to its left adds 1.
int WindingNumber(const std::vector<Contour>& contours, Point p);
// Area of the region selected by the rule, by vertical slabs between all
// vertices and crossings, inside which edges do not cross.
double ReferenceArea(const std::vector<Contour>& contours, int rule);
// Distance from p to the segment ab.
double SegmentDistance(Point p, Point a, Point b);
// True when every corner of the polygon turns left or goes straight, up to
// the given distance (vertices made at crossings are rounded to float, so
// points that lie on one edge in exact arithmetic wobble a little).
bool IsConvexCCW(const Contour& poly, double tolerance = 1e-9);
} // namespace tesstest
