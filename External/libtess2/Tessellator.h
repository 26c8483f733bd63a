// Public interface of the polygon tessellator: closed contours go in, and
// triangles, convex polygons of a bounded size or clean boundary contours
// come out, selected by a winding rule.
//
// Typical use: tessNewTess, one tessAddContour per outline, tessTesselate,
// then read tessGetVertices / tessGetElements, and tessDeleteTess.
#pragma once

#include <cstddef>

typedef float TESSreal;
typedef int TESSindex;

// Which regions count as inside, by their winding number n.
enum TessWindingRule
{
    TESS_WINDING_ODD = 0,         // n is odd
    TESS_WINDING_NONZERO = 1,     // n != 0
    TESS_WINDING_POSITIVE = 2,    // n > 0
    TESS_WINDING_NEGATIVE = 3,    // n < 0
    TESS_WINDING_ABS_GEQ_TWO = 4  // |n| >= 2
};

enum TessElementType
{
    TESS_POLYGONS = 0,           // polySize vertex numbers per polygon
    TESS_CONNECTED_POLYGONS = 1, // as above, then polySize neighbour numbers
    TESS_BOUNDARY_CONTOURS = 2   // (first vertex, vertex count) per contour
};

// Filler for unused polygon entries, missing neighbours and vertices made
// at intersections.
constexpr TESSindex TESS_UNDEF = -1;

// Allocator settings. A bucket size of 0 selects the default; sizes are
// clamped to 16..4096 items.
struct TESSalloc
{
    void* (*allocate)(void* userData, size_t size);
    void* (*reallocate)(void* userData, void* block, size_t size);
    void (*free)(void* userData, void* block);
    void* userData;
    int meshEdgeBucketSize;
    int meshVertexBucketSize;
    int meshFaceBucketSize;
    int dictNodeBucketSize;
    int regionBucketSize;
    int extraVertices; // room reserved in the event queue for intersections
};

struct TESStesselator;

// Returns null when the allocation fails. Null settings use the C heap.
TESStesselator* tessNewTess(const TESSalloc* alloc);
void tessDeleteTess(TESStesselator* tess);

// Adds one closed contour. size is the number of coordinates per vertex
// (fewer than 3 means x and y with z = 0); stride is in bytes.
void tessAddContour(TESStesselator* tess, int size, const void* vertices, int stride, int numVertices);

// Tessellates every contour added since the last call. normal may be null
// (keep the last one; (0,0,0) means compute it). Returns 1 on success and
// 0 on failure, after which the output is empty.
int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                  const TESSreal* normal);

int tessGetVertexCount(const TESStesselator* tess);
const TESSreal* tessGetVertices(const TESStesselator* tess);
// For each output vertex, the insertion number of the contour vertex it came
// from, or TESS_UNDEF for a vertex made where edges cross.
const TESSindex* tessGetVertexIndices(const TESStesselator* tess);
int tessGetElementCount(const TESStesselator* tess);
const TESSindex* tessGetElements(const TESStesselator* tess);
