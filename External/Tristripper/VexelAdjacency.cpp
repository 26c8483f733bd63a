// Building the adjacency: the edges of all faces are sorted by their
// vertex pair with chained radix sorts, so that faces sharing an edge end
// up side by side.
#include "External/Tristripper/VexelAdjacency.h"

#include "External/Tristripper/VexelRevisitedRadix.h"

namespace Vexel
{
// Finds, for the edges of a triangle mesh, which face lies on the other side. Init copies the
// indices into triangle records, sorts the three edges of each face by vertex pair, and turns a
// run of two equal pairs into two links that point at each other. FindEdge supplies the edge
// numbers packed into those links, so its numbering has to match the vertex table in Init. The
// results reach the members only after the whole mesh has passed.
uint8_t AdjTriangle::FindEdge(uint32_t a, uint32_t b) const
{
    if ((vertex[0] == a && vertex[1] == b) || (vertex[0] == b && vertex[1] == a))
        return 0;
    if ((vertex[0] == a && vertex[2] == b) || (vertex[0] == b && vertex[2] == a))
        return 1;
    if ((vertex[1] == a && vertex[2] == b) || (vertex[1] == b && vertex[2] == a))
        return 2;
    return kNoEdge;
}

uint8_t AdjTriangle::FindEdgeDirectional(uint32_t a, uint32_t b, bool reversed) const
{
    // Along the winding 0-1-2-0, edge 1 runs from vertex 2 to vertex 0, against the order of its
    // number pair. For the triangle 7, 8, 9 the call (9, 7, false) gives 1, while (7, 9, false)
    // gives kNoEdge.
    const uint32_t from = reversed ? b : a;
    const uint32_t to = reversed ? a : b;
    if (vertex[0] == from && vertex[1] == to)
        return 0;
    if (vertex[2] == from && vertex[0] == to)
        return 1;
    if (vertex[1] == from && vertex[2] == to)
        return 2;
    return kNoEdge;
}

uint32_t AdjTriangle::OppositeVertex(uint32_t a, uint32_t b) const
{
    switch (FindEdge(a, b))
    {
    case 0: return vertex[2];
    case 1: return vertex[1];
    case 2: return vertex[0];
    default: return kBoundary;
    }
}

bool Adjacencies::Init(const uint16_t* faces16, const uint32_t* faces32, uint32_t count)
{
    numFaces = 0;
    faces.clear();
    // The face limit also keeps count * 3 within 32 bits: 2^30 faces give 3221225472 edges.
    if ((!faces16 && !faces32 && count > 0) || count > kLinkFaceMask + 1)
        return false;

    // The edge list: (smaller vertex, larger vertex, face), one key array each.
    const uint32_t numEdges = count * 3;
    std::vector<uint32_t> smaller(numEdges), larger(numEdges), edgeFace(numEdges);
    std::vector<AdjTriangle> triangles(count);
    for (uint32_t f = 0; f < count; ++f)
    {
        AdjTriangle& t = triangles[f];
        for (int i = 0; i < 3; ++i)
        {
            t.vertex[i] = faces16 ? faces16[f * 3 + i] : faces32[f * 3 + i];
            t.link[i] = kBoundary;
        }
        static const int kEdgeVertices[3][2] = {{0, 1}, {0, 2}, {1, 2}};
        for (int e = 0; e < 3; ++e)
        {
            const uint32_t a = t.vertex[kEdgeVertices[e][0]], b = t.vertex[kEdgeVertices[e][1]];
            smaller[f * 3 + e] = a < b ? a : b;
            larger[f * 3 + e] = a < b ? b : a;
            edgeFace[f * 3 + e] = f;
        }
    }

    // Each sort starts from the order of the one before: the result is
    // ordered by larger vertex, then smaller vertex, then face.
    RadixSorter sorter;
    sorter.Sort(edgeFace.data(), numEdges, true);
    sorter.Sort(smaller.data(), numEdges, true);
    const uint32_t* order = sorter.Sort(larger.data(), numEdges, true).GetRanks();

    for (uint32_t first = 0; first < numEdges;)
    {
        const uint32_t e0 = order[first];
        uint32_t end = first + 1;
        while (end < numEdges && smaller[order[end]] == smaller[e0] && larger[order[end]] == larger[e0])
            ++end;
        // Failing here leaves the object empty, because triangles is still a local.
        if (end - first >= 3)
            return false;
        // A run of one is a border edge and keeps the kBoundary set above.
        if (end - first == 2)
        {
            const uint32_t e1 = order[first + 1];
            AdjTriangle& t0 = triangles[edgeFace[e0]];
            AdjTriangle& t1 = triangles[edgeFace[e1]];
            const uint8_t edge0 = t0.FindEdge(smaller[e0], larger[e0]);
            const uint8_t edge1 = t1.FindEdge(smaller[e0], larger[e0]);
            if (edge0 == kNoEdge || edge1 == kNoEdge)
                return false;
            // Edge 2 of face 5 is stored as 0x80000005. As edge numbers end at 2, a link is at
            // most 0xBFFFFFFF and cannot be mistaken for kBoundary.
            t0.link[edge0] = edgeFace[e1] | (uint32_t(edge1) << 30);
            t1.link[edge1] = edgeFace[e0] | (uint32_t(edge0) << 30);
        }
        first = end;
    }

    numFaces = count;
    faces = std::move(triangles);
    return true;
}
} // namespace Vexel
