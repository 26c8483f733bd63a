// Edge adjacency of an indexed triangle mesh: for every triangle edge, the
// neighbouring triangle across it and that neighbour's edge number.
//
// Edge 0 joins vertices 0 and 1, edge 1 joins vertices 0 and 2, edge 2 joins
// vertices 1 and 2. A link holds the neighbour's face index in its low 30
// bits and the neighbour's edge number in its top 2 bits, or kBoundary; a
// mesh therefore has at most 2^30 faces.
#pragma once

#include <cstdint>
#include <vector>

namespace Vexel
{
constexpr uint32_t kBoundary = 0xFFFFFFFF;
constexpr uint32_t kLinkFaceMask = 0x3FFFFFFF;
constexpr uint8_t kNoEdge = 255;

struct AdjTriangle
{
    uint32_t vertex[3];  // in input order, which is the winding
    uint32_t link[3];

    // The edge joining a and b in either direction, or kNoEdge.
    uint8_t FindEdge(uint32_t a, uint32_t b) const;
    // The edge that runs from a to b (from b to a when reversed) in this
    // triangle's winding, or kNoEdge.
    uint8_t FindEdgeDirectional(uint32_t a, uint32_t b, bool reversed) const;
    // The third vertex of the edge a-b, or kBoundary when a-b is no edge.
    uint32_t OppositeVertex(uint32_t a, uint32_t b) const;
};

class Adjacencies
{
public:
    // Builds the adjacency of numFaces triangles, 3 indices each, read from
    // faces16 when it is given, else from faces32. False when no face
    // indices are given, when there are more than 2^30 faces, or when an
    // edge is shared by three or more faces (the mesh is not manifold).
    bool Init(const uint16_t* faces16, const uint32_t* faces32, uint32_t numFaces);

    uint32_t numFaces = 0;
    std::vector<AdjTriangle> faces;
};
} // namespace Vexel
