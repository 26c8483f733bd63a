// The query object, its node pool and open list, the point queries and the
// sliced A* path search.
#include "Runtime/Navigation/NavMeshQuery.h"

#include <cfloat>
#include <cstring>
#include <new>

#include "Runtime/Navigation/NavMeshMath.h"

namespace
{
const float H_SCALE = 0.999f;


// Takes raw memory from dtAlloc and constructs in place, so the object must go back through
// NavDelete and not through delete. When the allocation fails the constructor does not run and the
// result is null.
template <class T, class... Args> T* NavNew(Args... args)
{
    void* mem = dtAlloc(sizeof(T));
    return mem ? new (mem) T(args...) : nullptr;
}

// Null is accepted, which lets the query's destructor and initPools pass members that were not
// created yet.
template <class T> void NavDelete(T* p)
{
    if (p == nullptr)
        return;
    p->~T();
    dtFree(p);
}

// pos itself when inside the polygon (2D), else the nearest point of its
// nearest edge (the first of equals).
void NavClosestOnBoundary(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* closest)
{
    // The three buffers are on the stack with room for DT_VERTS_PER_POLYGON corners, so vertCount
    // must not exceed that.
    float verts[DT_VERTS_PER_POLYGON * 3];
    float edged[DT_VERTS_PER_POLYGON];
    float edget[DT_VERTS_PER_POLYGON];
    const int nv = poly->vertCount;
    for (int i = 0; i < nv; ++i)
        dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    // The answer starts as pos, which is already right for a point inside the polygon. For a point
    // outside, the call below has filled edged with the squared distance to each edge and edget
    // with the position along it.
    dtVcopy(closest, pos);
    if (nv == 0 || dtDistancePtPolyEdgesSqr(pos, verts, nv, edged, edget))
        return;
    float dmin = FLT_MAX;
    int imin = -1;
    for (int i = 0; i < nv; ++i)
        if (edged[i] < dmin)
        {
            dmin = edged[i];
            imin = i;
        }
    // Edge i runs from corner i to the next one and wraps round: in a polygon of four corners,
    // edge 3 joins corner 3 to corner 0. The interpolation covers the height too, so a point moved
    // to the boundary gets the edge's height.
    if (imin >= 0)
        dtVlerp(closest, &verts[imin * 3], &verts[((imin + 1) % nv) * 3], edget[imin]);
}

// Collects the nearest accepted polygon for findNearestPoly. The mesh hands over polygons in
// batches, so the best result lives in the members and carries over from one processPolygons call
// to the next. The query, filter and centre are borrowed pointers and must outlive the object.
class NavNearestPolyQuery : public dtQueryCallback
{
public:
    NavNearestPolyQuery(const dtNavMeshQuery* query, const dtQueryFilter* filter, const float* center)
        : m_query(query), m_filter(filter), m_center(center)
    {
    }
    void processPolygons(const dtMeshTile* tile, const dtPolyRef* refs, const dtPoly* const* polys,
                         int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            if (!m_filter->passFilter(polys[i]))
                continue;
            float closest[3] = {m_center[0], m_center[1], m_center[2]};
            m_query->closestPointOnPolyInTile(tile, polys[i], refs[i], m_center, closest);
            // The distance is taken in three dimensions after the height was looked up, so of two
            // floors above one another the one closer in height wins. On a tie the polygon seen
            // first stays.
            const float d = dtVdistSqr(m_center, closest);
            if (d < m_nearestDistanceSqr)
            {
                dtVcopy(m_nearestPoint, closest);
                m_nearestDistanceSqr = d;
                m_nearestRef = refs[i];
            }
        }
    }
    // These starting values are also the answer when no polygon was accepted: reference 0 and a
    // point at the origin.
    dtPolyRef m_nearestRef = 0;
    float m_nearestDistanceSqr = FLT_MAX;
    float m_nearestPoint[3] = {0, 0, 0};

private:
    const dtNavMeshQuery* m_query;
    const dtQueryFilter* m_filter;
    const float* m_center;
};
} // namespace

// Starts with all include bits set and a cost of 1 for each area, so path cost equals distance
// until the caller sets other values.
dtQueryFilter::dtQueryFilter() : m_includeFlags(0xffffffff)
{
    for (int i = 0; i < DT_MAX_AREAS; ++i)
        m_areaCost[i] = 1.0f;
}

// A hash table in three arrays: the nodes, the first node index of each bucket, and the next index
// in the chain of each node. Filling with 0xff bytes makes each 16-bit entry 0xffff, the end of a
// chain. A constructor cannot return a failure, so initPools has to ask valid() before the pool is
// used.
dtNodePool::dtNodePool(int maxNodes, int hashSize)
    : m_nodes(nullptr), m_first(nullptr), m_next(nullptr), m_maxNodes(maxNodes), m_hashSize(hashSize), m_nodeCount(0)
{
    m_nodes = static_cast<dtNode*>(dtAlloc(sizeof(dtNode) * static_cast<size_t>(m_maxNodes)));
    m_next = static_cast<unsigned short*>(dtAlloc(sizeof(unsigned short) * static_cast<size_t>(m_maxNodes)));
    m_first = static_cast<unsigned short*>(dtAlloc(sizeof(unsigned short) * static_cast<size_t>(hashSize)));
    if (m_next != nullptr)
        std::memset(m_next, 0xff, sizeof(unsigned short) * static_cast<size_t>(m_maxNodes));
    if (m_first != nullptr)
        std::memset(m_first, 0xff, sizeof(unsigned short) * static_cast<size_t>(m_hashSize));
}

dtNodePool::~dtNodePool()
{
    dtFree(m_nodes);
    dtFree(m_next);
    dtFree(m_first);
}

// Emptying the bucket heads is enough: the old nodes and their chain entries stay in memory but
// can no longer be reached by a look-up. Node pointers kept from an earlier search are stale after
// this.
void dtNodePool::clear()
{
    std::memset(m_first, 0xff, sizeof(unsigned short) * static_cast<size_t>(m_hashSize));
    m_nodeCount = 0;
}

// A binary heap with the smallest total at index 0. Its entries hold a copy of the node's total,
// so a change to the node does not reach the heap until modify is called.
dtNodeQueue::dtNodeQueue(int n) : m_heap(nullptr), m_capacity(n), m_size(0)
{
    m_heap = static_cast<Entry*>(dtAlloc(sizeof(Entry) * static_cast<size_t>(m_capacity + 1)));
}

dtNodeQueue::~dtNodeQueue() { dtFree(m_heap); }

// The queue must not be empty; updateSlicedFindPath tests empty() first. The last entry fills the
// gap at the root, and with a single entry it is just written back to index 0 of a heap whose size
// is now 0.
dtNode* dtNodeQueue::pop()
{
    dtNode* result = m_heap[0].node;
    m_size--;
    trickleDown(0, m_heap[m_size]);
    return result;
}

// There is no capacity check. The search keeps within bounds because the pool and the list are
// made for the same maxNodes and a node is pushed only while it is not open, so it is in the heap
// at most once.
void dtNodeQueue::push(dtNode* node)
{
    m_size++;
    bubbleUp(m_size - 1, Entry{node->total, node});
}

// Finds the node by a linear scan and moves it towards the root only, so its total must have
// fallen and not risen. updateNeighbourLink calls it just for a cheaper route. A node that is not
// in the heap is ignored.
void dtNodeQueue::modify(dtNode* node)
{
    for (int i = 0; i < m_size; ++i)
        if (m_heap[i].node == node)
        {
            bubbleUp(i, Entry{node->total, node});
            return;
        }
}

// Moves larger parents down into the gap and writes the entry once at the end. An entry of total 3
// at index 4 with parents of 5 at index 1 and 2 at index 0 pushes the 5 down to index 4 and lands
// at index 1.
void dtNodeQueue::bubbleUp(int i, Entry entry)
{
    int parent = (i - 1) / 2;
    while (i > 0 && m_heap[parent].total > entry.total)
    {
        m_heap[i] = m_heap[parent];
        i = parent;
        parent = (i - 1) / 2;
    }
    m_heap[i] = entry;
}

// Sinks the gap to a leaf along the smaller children without looking at the entry, then lets
// bubbleUp lift the entry to its place. Popping from totals 2, 4, 3, 9, 5 leaves 5 to be placed: 3
// moves to the root, the gap stops at index 2 and 5 stays there, giving 3, 4, 5, 9.
void dtNodeQueue::trickleDown(int i, Entry entry)
{
    int child = i * 2 + 1;
    while (child < m_size)
    {
        if (child + 1 < m_size && m_heap[child].total > m_heap[child + 1].total)
            child++;
        m_heap[i] = m_heap[child];
        i = child;
        child = i * 2 + 1;
    }
    bubbleUp(i, entry);
}

// The caller owns the result and returns it with dtFreeNavMeshQuery. With maxNodes 0 the query
// answers point queries but cannot search for paths. If a pool cannot be made, the half-built
// query is freed here and null is returned.
dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* navMesh, int maxNodes)
{
    dtNavMeshQuery* query = NavNew<dtNavMeshQuery>();
    if (query == nullptr)
        return nullptr;
    if (dtStatusFailed(query->initPools(navMesh, maxNodes)))
    {
        dtFreeNavMeshQuery(query);
        return nullptr;
    }
    return query;
}

void dtFreeNavMeshQuery(dtNavMeshQuery* query) { NavDelete(query); }

dtNavMeshQuery::dtNavMeshQuery() : m_nav(nullptr), m_heightQuery(nullptr), m_tinyNodePool(nullptr), m_nodePool(nullptr), m_openList(nullptr)
{
    std::memset(&m_query, 0, sizeof(m_query));
}

// The mesh and the height query are borrowed and are not freed here.
dtNavMeshQuery::~dtNavMeshQuery()
{
    NavDelete(m_tinyNodePool);
    NavDelete(m_nodePool);
    NavDelete(m_openList);
}

// May be called again on the same query. The small pool is then cleared and reused, while the main
// pool and the open list are replaced, so a sliced search begun before such a call must not be
// continued: its nodes belong to the old pool.
dtStatus dtNavMeshQuery::initPools(const dtNavMesh* nav, int maxNodes)
{
    // The pool's chains are 16-bit with 0xffff as their end, and the hash
    // needs at least one bucket.
    if (maxNodes < 0 || maxNodes > 65535 || (maxNodes > 0 && maxNodes < 4))
        return DT_FAILURE | DT_INVALID_PARAM;
    m_nav = nav;
    if (m_tinyNodePool == nullptr)
    {
        m_tinyNodePool = NavNew<dtNodePool>(64, 32);
        if (m_tinyNodePool == nullptr || !m_tinyNodePool->valid())
            return DT_FAILURE | DT_OUT_OF_MEMORY;
    }
    else
        m_tinyNodePool->clear();
    // Without nodes the main pool and the open list are left as they are, which on a new query
    // means null. initSlicedFindPath tests for that.
    if (maxNodes == 0)
        return DT_SUCCESS;
    // Both are rebuilt for the same maxNodes, which is what keeps push within its buffer. With 100
    // nodes the pool gets 32 buckets, the next power of two from 25.
    NavDelete(m_nodePool);
    NavDelete(m_openList);
    // A bucket for every four nodes.
    m_nodePool = NavNew<dtNodePool>(maxNodes, static_cast<int>(dtNextPow2(static_cast<unsigned int>(maxNodes / 4))));
    m_openList = NavNew<dtNodeQueue>(maxNodes);
    if (m_nodePool == nullptr || !m_nodePool->valid() || m_openList == nullptr || !m_openList->valid())
        return DT_FAILURE | DT_OUT_OF_MEMORY;
    return DT_SUCCESS;
}

// Either output may be null. The status is that of the box query and does not tell whether a
// polygon passed the filter, so callers must test the reference for 0.
dtStatus dtNavMeshQuery::findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter,
                                         dtPolyRef* nearestRef, float* nearestPt) const
{
    NavNearestPolyQuery query(this, filter, center);
    const dtStatus status = m_nav->queryPolygons(center, extents, &query);
    if (nearestRef != nullptr)
        *nearestRef = query.m_nearestRef;
    if (nearestPt != nullptr)
        dtVcopy(nearestPt, query.m_nearestPoint);
    return status;
}

// The tile and polygon are the reference's own: looking them up again for
// the height would only repeat the decoding.
void dtNavMeshQuery::closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef,
                                              const float* pos, float* closest) const
{
    // The boundary step settles the horizontal position, and the height is then looked up at that
    // place and not at pos. If no look-up succeeds, the height of this first step stays: pos's own
    // for a point inside, the edge's for a point outside.
    NavClosestOnBoundary(tile, poly, pos, closest);
    float h = 0.0f;
    if (getPolyHeight(tile, poly, closest, &h) == DT_SUCCESS)
        closest[1] = h;
    else if (tile->header->flags & DT_MESH_HEADER_USE_HEIGHT_MESH)
    {
        // Tiles with a height mesh are refused by the detail mesh look-up, so the flat surface of
        // the polygon serves as the fallback when no other height was found.
        if (getNavMeshPolyHeight(tile, poly, closest, &h) == DT_SUCCESS)
            closest[1] = h;
    }
}

dtStatus dtNavMeshQuery::closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    // On failure closest is not written, so callers must check the status before reading it.
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    closestPointOnResolvedPoly(tile, poly, ref, pos, closest);
    return DT_SUCCESS;
}

void dtNavMeshQuery::closestPointOnResolvedPoly(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref,
                                                const float* pos, float* closest) const
{
    // An off-mesh connection has no surface to stand on, so the answer is one of its two ends. At
    // equal distance the second end is taken.
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        dtVcopy(closest, dtVdistSqr(pos, v0) < dtVdistSqr(pos, v1) ? v0 : v1);
        return;
    }
    closestPointOnPolyInTile(tile, poly, ref, pos, closest);
}

dtStatus dtNavMeshQuery::closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    // No surface height is looked up here, unlike closestPointOnPoly. A point inside the polygon
    // comes back unchanged, and one outside gets the height interpolated along its nearest edge.
    NavClosestOnBoundary(tile, poly, pos, closest);
    return DT_SUCCESS;
}

dtStatus dtNavMeshQuery::getPolyHeight(dtPolyRef ref, const float* pos, float* height) const
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    return getPolyHeight(tile, poly, pos, height);
}

// Chooses the source of the height: the two ends of an off-mesh connection, else the attached
// height query, else the detail mesh. A null height is allowed and turns the call into a test of
// whether there is a height at pos.
dtStatus dtNavMeshQuery::getPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos,
                                       float* height) const
{
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        if (height == nullptr)
            return DT_SUCCESS;
        const float* v0 = &tile->verts[poly->verts[0] * 3];
        const float* v1 = &tile->verts[poly->verts[1] * 3];
        // The height is shared out by the distances to the two ends. With ends at heights 2 and 6
        // and distances 1 and 3, the result is 2 + 4 * 1 / 4 = 3.
        const float d0 = dtVdist(pos, v0);
        const float d1 = dtVdist(pos, v1);
        const float sum = d0 + d1;
        // Both ends on one point: its own height, not 0/0.
        *height = sum > 0.0f ? v0[1] + (v1[1] - v0[1]) * d0 / sum : v0[1];
        return DT_SUCCESS;
    }
    if (m_heightQuery != nullptr)
    {
        float h = 0.0f;
        const dtStatus status = m_heightQuery->getHeight(tile, poly, pos, &h);
        // Written whatever the status, so after a failure the caller's earlier value is gone.
        if (height != nullptr)
            *height = h;
        return status;
    }
    return getDetailMeshPolyHeight(tile, poly, pos, height);
}

dtStatus dtNavMeshQuery::getDetailMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos,
                                                 float* height) const
{
    // Failing here is the signal for closestPointOnPolyInTile to try the polygon's own triangles.
    if (tile->header->flags & DT_MESH_HEADER_USE_HEIGHT_MESH)
        return DT_FAILURE;
    // The detail meshes run parallel to the polygons, so the index comes from the pointer
    // difference. poly must therefore point into this tile's own array and not to a copy.
    const unsigned int ip = static_cast<unsigned int>(poly - tile->polys);
    const dtPolyDetail* pd = &tile->detailMeshes[ip];
    if (pd->triCount == 0)
        return DT_FAILURE | DT_INVALID_PARAM;
    for (int j = 0; j < pd->triCount; ++j)
    {
        // A triangle takes four entries, of which the first three are corner indices and the
        // fourth is not read here.
        const unsigned short* t = &tile->detailTris[(pd->triBase + static_cast<unsigned int>(j)) * 4];
        const float* v[3];
        for (int k = 0; k < 3; ++k)
        {
            // Indices below vertCount mean the polygon's own corners, the rest count on into the
            // detail vertices. With 4 corners and a vertBase of 100, index 6 is detail vertex 102.
            if (t[k] < poly->vertCount)
                v[k] = &tile->verts[poly->verts[t[k]] * 3];
            else
                v[k] = &tile->detailVerts[(pd->vertBase + (t[k] - poly->vertCount)) * 3];
        }
        float h = 0.0f;
        if (dtClosestHeightPointTriangle(pos, v[0], v[1], v[2], h))
        {
            if (height != nullptr)
                *height = h;
            return DT_SUCCESS;
        }
    }
    return DT_FAILURE | DT_INVALID_PARAM;
}

// Splits the polygon into a fan round its first corner: five corners give the triangles 0-1-2,
// 0-2-3 and 0-3-4. With fewer than three corners the loop does not run and the call fails. Unlike
// the detail mesh look-up, this one requires an output pointer.
dtStatus dtNavMeshQuery::getNavMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos,
                                              float* height) const
{
    if (height == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;
    const float* v0 = &tile->verts[poly->verts[0] * 3];
    for (int i = 2; i < poly->vertCount; ++i)
    {
        float h = 0.0f;
        if (dtClosestHeightPointTriangle(pos, v0, &tile->verts[poly->verts[i - 1] * 3],
                                         &tile->verts[poly->verts[i] * 3], h))
        {
            *height = h;
            return DT_SUCCESS;
        }
    }
    return DT_FAILURE;
}

// Run-time links are tried first because they have no polygon to give to the filter. Their record
// must share a flag with the filter and also have a first link; a reference that is neither link
// nor polygon does not pass.
bool dtNavMeshQuery::passRef(dtPolyRef ref, const dtQueryFilter* filter) const
{
    if (const dtDynamicOffMeshLinkData* record = m_nav->GetDynamicOffMeshLinkData(ref))
        return (filter->getIncludeFlags() & record->flags) != 0 && record->firstLink != -1;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return false;
    return filter->passFilter(poly);
}

// Gives the factor by which a distance across ref is multiplied. An override on a link replaces
// the area cost and is not multiplied with it: an override of 3 makes 4 units cost 12, whatever
// the area. The value -1 means no override, and FLT_MAX stands for a reference or area that cannot
// be priced.
float dtNavMeshQuery::GetCostModifier(const dtNavMesh* navMesh, const dtQueryFilter* filter, dtPolyRef ref)
{
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(navMesh->getTileAndPolyByRef(ref, &tile, &poly)))
    {
        const dtDynamicOffMeshLinkData* record = navMesh->GetDynamicOffMeshLinkData(ref);
        if (record == nullptr)
            return FLT_MAX;
        if (record->costOverride != -1.0f)
            return record->costOverride;
        return record->area < DT_MAX_AREAS ? filter->getAreaCost(record->area) : FLT_MAX;
    }
    if (poly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        const dtOffMeshConnection* con = nullptr;
        if (navMesh->getOffMeshConnectionAndPoly(ref, &con, nullptr) && con->costOverride != -1.0f)
            return con->costOverride;
    }
    return filter->getAreaCost(poly->getArea());
}

dtStatus dtNavMeshQuery::getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right,
                                         unsigned char& fromType, unsigned char& toType) const
{
    // A reference that names no polygon may be a run-time link of its tile.
    const dtMeshTile* fromTile = nullptr;
    const dtPoly* fromPoly = nullptr;
    // The types are written before the portal is looked for, so they may be set although the call
    // goes on to fail.
    if (dtStatusSucceed(m_nav->getTileAndPolyByRef(from, &fromTile, &fromPoly)))
        fromType = fromPoly->getType();
    else if ((fromTile = m_nav->getTileByRef(from)) != nullptr)
        fromType = DT_POLYTYPE_OFFMESH_CONNECTION;
    else
        return DT_FAILURE | DT_INVALID_PARAM;
    const dtMeshTile* toTile = nullptr;
    const dtPoly* toPoly = nullptr;
    if (dtStatusSucceed(m_nav->getTileAndPolyByRef(to, &toTile, &toPoly)))
        toType = toPoly->getType();
    else if ((toTile = m_nav->getTileByRef(to)) != nullptr)
        toType = DT_POLYTYPE_OFFMESH_CONNECTION;
    else
        return DT_FAILURE | DT_INVALID_PARAM;
    // The links stored with the polygons can answer only when both ends are polygons. With a
    // run-time link at either end the tile's dynamic links have to be walked.
    if (fromPoly != nullptr && toPoly != nullptr)
        return getPortalPoints(from, fromPoly, fromTile, to, toPoly, toTile, left, right);
    return getDynamicPortalPoints(from, fromTile, to, left, right);
}

dtStatus dtNavMeshQuery::getDynamicPortalPoints(dtPolyRef from, const dtMeshTile* fromTile, dtPolyRef to,
                                                float* left, float* right) const
{
    const dtLink* link = m_nav->GetFirstDynamicLink(fromTile, from);
    while (link != nullptr && link->ref != to)
        link = m_nav->GetNextDynamicLink(fromTile, link);
    if (link == nullptr)
        return DT_FAILURE;
    // Either end of the step may be the run-time link: from when leaving it, to when entering it.
    const dtDynamicOffMeshLinkData* record = m_nav->GetDynamicOffMeshLinkData(from);
    if (record == nullptr)
        record = m_nav->GetDynamicOffMeshLinkData(to);
    if (record == nullptr)
        return DT_FAILURE;
    // The portal is a single point, with left equal to right. Edge 0 selects the first end in the
    // record, any other edge the second, which starts at index 3.
    const float* end = &record->pos[link->edge == 0 ? 0 : 3];
    dtVcopy(left, end);
    dtVcopy(right, end);
    return DT_SUCCESS;
}

dtStatus dtNavMeshQuery::getPortalPoints(dtPolyRef from, const dtPoly* fromPoly, const dtMeshTile* fromTile,
                                         dtPolyRef to, const dtPoly* toPoly, const dtMeshTile* toTile, float* left,
                                         float* right) const
{
    const dtLink* link = nullptr;
    for (unsigned int i = fromPoly->firstLink; i != DT_NULL_LINK; i = fromTile->links[i].next)
        if (fromTile->links[i].ref == to)
        {
            link = &fromTile->links[i];
            break;
        }
    if (link == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM;

    // When leaving a connection, the edge of its own link tells which of its two ends is being
    // left.
    if (fromPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        const int v = link->edge == 0 ? 0 : 1;
        dtVcopy(left, &fromTile->verts[fromPoly->verts[v] * 3]);
        dtVcopy(right, &fromTile->verts[fromPoly->verts[v] * 3]);
        return DT_SUCCESS;
    }
    // When entering a connection, the link in hand belongs to the ground polygon and its edge is
    // an edge of that polygon. The end of the connection is known only from the connection's own
    // link back to from, and without one there is no portal.
    if (toPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION)
    {
        for (unsigned int i = toPoly->firstLink; i != DT_NULL_LINK; i = toTile->links[i].next)
            if (toTile->links[i].ref == from)
            {
                const int v = toTile->links[i].edge == 0 ? 0 : 1;
                dtVcopy(left, &toTile->verts[toPoly->verts[v] * 3]);
                dtVcopy(right, &toTile->verts[toPoly->verts[v] * 3]);
                return DT_SUCCESS;
            }
        return DT_FAILURE | DT_INVALID_PARAM;
    }
    EdgePortalOfLink(fromTile, fromPoly, link, left, right);
    return DT_SUCCESS;
}

// Gives the part of the edge that the link covers. A side of 0xff marks a link within the tile,
// which uses the whole edge. Across a tile border bmin and bmax give the shared part in 255ths: on
// an edge from 0 to 10, the values 51 and 204 give a portal from 2 to 8.
void dtNavMeshQuery::EdgePortalOfLink(const dtMeshTile* fromTile, const dtPoly* fromPoly, const dtLink* link,
                                      float* left, float* right)
{
    const int v0 = fromPoly->verts[link->edge];
    const int v1 = fromPoly->verts[(link->edge + 1) % fromPoly->vertCount];
    dtVcopy(left, &fromTile->verts[v0 * 3]);
    dtVcopy(right, &fromTile->verts[v1 * 3]);
    if (link->side != 0xff && !(link->bmin == 0 && link->bmax == 255))
    {
        const float s = 1.0f / 255.0f;
        const float tmin = dtMax(link->bmin * s, 0.0f);
        const float tmax = dtMin(link->bmax * s, 1.0f);
        dtVlerp(left, &fromTile->verts[v0 * 3], &fromTile->verts[v1 * 3], tmin);
        dtVlerp(right, &fromTile->verts[v0 * 3], &fromTile->verts[v1 * 3], tmax);
    }
}

// A status of 0 is not in progress, so updateSlicedFindPath returns at once after this. The node
// pool and open list are left for the next initSlicedFindPath to clear.
void dtNavMeshQuery::ClearQueryState()
{
    std::memset(&m_query, 0, sizeof(m_query));
}

// Starts a search that updateSlicedFindPath advances and one of the finalize methods reads out.
// There is one search state per query, so starting a new search drops the one before.
dtStatus dtNavMeshQuery::initSlicedFindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos,
                                            const float* endPos, const dtQueryFilter* filter)
{
    ClearQueryState();
    // Set before the checks so that an early return leaves a state which the update and finalize
    // methods refuse.
    m_query.status = DT_FAILURE;
    m_query.startRef = startRef;
    m_query.endRef = endRef;
    dtVcopy(m_query.startPos, startPos);
    dtVcopy(m_query.endPos, endPos);
    // The pointer is kept and not the filter itself, so the filter must live and stay unchanged
    // until the last updateSlicedFindPath call.
    m_query.filter = filter;
    if (m_nodePool == nullptr)
        return DT_FAILURE | DT_INVALID_PARAM; // a query made without nodes cannot search
    if (startRef == 0 || endRef == 0 || !m_nav->isValidPolyRef(startRef) || !m_nav->isValidPolyRef(endRef))
        return DT_FAILURE | DT_INVALID_PARAM;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    m_nav->getTileAndPolyByRefUnsafe(startRef, &tile, &poly);
    if (!filter->passFilter(poly))
        return DT_FAILURE;
    // Finished without making a node. lastBestNode stays null, so the finalize methods must handle
    // equal ends before they touch it.
    if (startRef == endRef)
    {
        m_query.status = DT_SUCCESS;
        return DT_SUCCESS;
    }
    m_nodePool->clear();
    m_openList->clear();
    // The estimate runs from the end position to the nearest point of the start polygon, not to
    // startPos. Neighbours are estimated in the same way, which keeps the values comparable.
    float p[3];
    closestPointOnPoly(startRef, endPos, p);
    const float h = H_SCALE * dtVdist(endPos, p);
    dtNode* startNode = m_nodePool->getNode(startRef);
    dtVcopy(startNode->pos, startPos);
    // Parent index 0 means no parent. It ends the chain that WriteReversedChain follows.
    startNode->setPidx(0);
    startNode->cost = 0;
    startNode->total = h;
    startNode->heuristic = h;
    startNode->id = startRef;
    startNode->pidxAndFlags = DT_NODE_OPEN;
    m_openList->push(startNode);
    m_query.status = DT_IN_PROGRESS;
    // The start is the best node so far, so even a search that gets nowhere has a path of one
    // polygon to return.
    m_query.lastBestNode = startNode;
    m_query.lastBestNodeCost = h;
    return m_query.status;
}

// Tries to improve one neighbour of the expanded node: it filters the neighbour, fixes its
// position on first contact, and records the expanded node as its parent if this route is cheaper.
// ownLink is true for a link from the polygon's own list and false for a dynamic link, whose edge
// does not name a polygon edge.
void dtNavMeshQuery::updateNeighbourLink(const dtLink* link, bool ownLink, dtPolyRef parentRef,
                                         const ExpandedNode& best)
{
    const dtPolyRef neighbourRef = link->ref;
    // Stepping straight back to the parent cannot give a cheaper route, so it is skipped before
    // any decoding.
    if (neighbourRef == 0 || neighbourRef == parentRef)
        return;
    const dtPolyRef bestRef = best.ref;
    dtNode* bestNode = best.node;
    // The neighbour's tile and polygon are decoded once for the filter,
    // the portal and the heuristic. A reference that names no polygon may
    // be a run-time link (passRef's other case).
    const dtMeshTile* neighbourTile = nullptr;
    const dtPoly* neighbourPoly = nullptr;
    const bool isPoly = dtStatusSucceed(m_nav->getTileAndPolyByRef(neighbourRef, &neighbourTile, &neighbourPoly));
    if (isPoly ? !m_query.filter->passFilter(neighbourPoly) : !passRef(neighbourRef, m_query.filter))
        return;
    dtNode* neighbourNode = m_nodePool->getNode(neighbourRef);
    if (neighbourNode == nullptr)
    {
        // Running out of nodes does not stop the search. It goes on with the nodes it has, and the
        // flag reaches the caller as a detail of the final status.
        m_query.status |= DT_OUT_OF_NODES;
        return;
    }
    // The crossing point and the estimate are settled on first contact and kept, even if a cheaper
    // parent turns up later. That is why the stored heuristic can be reused below.
    const bool firstReached = !neighbourNode->isOpen() && !neighbourNode->isClosed();
    if (firstReached)
    {
        float left[3], right[3];
        unsigned char fromType, toType;
        // Between two ground polygons the portal is the edge of the link in
        // hand: a polygon first reached is reached by the first of the
        // expanded polygon's links to it, which is the one the general
        // look-up would find.
        if (ownLink && isPoly && best.poly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION &&
            neighbourPoly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
            EdgePortalOfLink(best.tile, best.poly, link, left, right);
        else
        {
            const dtStatus portal =
                isPoly && best.poly != nullptr
                    ? getPortalPoints(bestRef, best.poly, best.tile, neighbourRef, neighbourPoly, neighbourTile,
                                      left, right)
                    : getPortalPoints(bestRef, neighbourRef, left, right, fromType, toType);
            if (dtStatusFailed(portal))
                return;
        }
        float edge[3];
        dtVsub(edge, right, left);
        const float len2 = dtVlenSqr(edge);
        // A portal shorter than about 0.01 units, such as the point of an off-mesh link, has no
        // usable direction, and dividing by its length would be unstable. Its left end is taken
        // instead.
        if (len2 > 0.0001f)
        {
            float d[3];
            dtVsub(d, bestNode->pos, left);
            // Projects the parent's position on the portal and keeps the crossing off its ends. On
            // a portal 10 units long, a projection at 12 gives t = 0.95 and a crossing at 9.5.
            const float t = dtClamp(dtVdot(d, edge) / len2, 0.05f, 0.95f);
            dtVmad(neighbourNode->pos, left, edge, t);
        }
        else
            dtVcopy(neighbourNode->pos, left);
    }
    float cost = bestNode->cost + dtVdist(neighbourNode->pos, bestNode->pos) * best.costModifier;
    float h = 0.0f;
    // The last leg from the crossing to the end position is charged at the end polygon's own cost,
    // and nothing remains to be estimated. A parent cost of 10, a step of 4 at factor 1 and a last
    // leg of 3 at factor 2 give 20.
    if (neighbourRef == m_query.endRef)
        cost += dtVdist(m_query.endPos, neighbourNode->pos) * GetCostModifier(m_nav, m_query.filter, neighbourRef);
    else if (!firstReached)
        h = neighbourNode->heuristic;
    else
    {
        float p[3];
        if (isPoly)
        {
            closestPointOnResolvedPoly(neighbourTile, neighbourPoly, neighbourRef, m_query.endPos, p);
            h = H_SCALE * dtVdist(m_query.endPos, p);
        }
        else if (const dtDynamicOffMeshLinkData* record = m_nav->GetDynamicOffMeshLinkData(neighbourRef))
            h = dtMin(dtVdist(m_query.endPos, &record->pos[0]), dtVdist(m_query.endPos, &record->pos[3]));
        neighbourNode->heuristic = h;
    }
    // Remembers the node with the smallest estimate as the goal of a partial path. This may come
    // before the cost tests because a node reached for the first time is neither open nor closed,
    // so it passes both and gets its parent.
    if (h < m_query.lastBestNodeCost)
    {
        m_query.lastBestNodeCost = h;
        m_query.lastBestNode = neighbourNode;
    }
    const float total = cost + h;
    if (neighbourNode->isOpen() && total >= neighbourNode->total)
        return;
    if (neighbourNode->isClosed() && total >= neighbourNode->total)
        return;
    const bool wasOpen = neighbourNode->isOpen();
    // Drops the old parent index and the closed flag and keeps the open flag. A closed node with a
    // cheaper route is thereby opened again and pushed below.
    neighbourNode->pidxAndFlags = (neighbourNode->pidxAndFlags & DT_NODE_OPEN);
    neighbourNode->setPidx(m_nodePool->getNodeIdx(bestNode));
    neighbourNode->id = neighbourRef;
    neighbourNode->cost = cost;
    neighbourNode->total = total;
    // An open node is already in the heap and just needs its new total there; pushing it again
    // would enter it twice.
    if (wasOpen)
        m_openList->modify(neighbourNode);
    else
    {
        neighbourNode->pidxAndFlags |= DT_NODE_OPEN;
        m_openList->push(neighbourNode);
    }
}

// Expands at most maxIter nodes and can be called again while the status is in progress. doneIters
// is not written when the search is not running or one of its end references has become invalid.
dtStatus dtNavMeshQuery::updateSlicedFindPath(int maxIter, int* doneIters)
{
    if (!dtStatusInProgress(m_query.status))
        return m_query.status;
    // The mesh may have changed since the last slice, so both ends are checked again each time.
    if (!m_nav->isValidPolyRef(m_query.startRef) || !m_nav->isValidPolyRef(m_query.endRef))
    {
        m_query.status = DT_FAILURE;
        return DT_FAILURE;
    }
    int iter = 0;
    while (iter < maxIter && !m_openList->empty())
    {
        dtNode* bestNode = m_openList->pop();
        bestNode->pidxAndFlags = (bestNode->pidxAndFlags & ~DT_NODE_OPEN) | DT_NODE_CLOSED;
        iter++;
        // The end counts as reached when it is taken from the open list, not when it is first
        // seen, since a cheaper route to it may still turn up before that.
        if (bestNode->id == m_query.endRef)
        {
            m_query.lastBestNode = bestNode;
            m_query.status = DT_SUCCESS | (m_query.status & DT_STATUS_DETAIL_MASK);
            if (doneIters != nullptr)
                *doneIters = iter;
            return m_query.status;
        }
        const dtPolyRef bestRef = bestNode->id;
        const dtMeshTile* bestTile = nullptr;
        const dtPoly* bestPoly = nullptr;
        // A node that is no polygon is a run-time link: only its tile.
        if (dtStatusFailed(m_nav->getTileAndPolyByRef(bestRef, &bestTile, &bestPoly)))
        {
            bestPoly = nullptr;
            bestTile = m_nav->getTileByRef(bestRef);
        }
        if (bestTile == nullptr)
        {
            m_query.status = DT_FAILURE;
            if (doneIters != nullptr)
                *doneIters = iter;
            return m_query.status;
        }
        dtPolyRef parentRef = 0;
        // The start has parent index 0, and its parentRef of 0 matches no neighbour that is
        // followed.
        if (bestNode->pidx())
            parentRef = m_nodePool->getNodeAtIdx(bestNode->pidx())->id;
        // A parent may be a polygon or a run-time link. If it is neither, the mesh has changed
        // under the search and the stored chain can no longer be relied on.
        if (parentRef != 0 && !m_nav->isValidPolyRef(parentRef) &&
            m_nav->GetDynamicOffMeshLinkData(parentRef) == nullptr)
        {
            m_query.status = DT_FAILURE;
            if (doneIters != nullptr)
                *doneIters = iter;
            return m_query.status;
        }
        // The step's cost factor is the expanded polygon's, the same for
        // every neighbour.
        const float costModifier = bestPoly != nullptr && bestPoly->getType() != DT_POLYTYPE_OFFMESH_CONNECTION
                                       ? m_query.filter->getAreaCost(bestPoly->getArea())
                                       : GetCostModifier(m_nav, m_query.filter, bestRef);
        const ExpandedNode best{bestNode, bestRef, bestTile, bestPoly, costModifier};
        // A run-time link has dynamic links alone, while a polygon may have both kinds, so the
        // stored links are followed only when there is a polygon.
        for (const dtLink* link = m_nav->GetFirstDynamicLink(bestTile, bestRef); link != nullptr;
             link = m_nav->GetNextDynamicLink(bestTile, link))
            updateNeighbourLink(link, false, parentRef, best);
        if (bestPoly != nullptr)
            for (unsigned int i = bestPoly->firstLink; i != DT_NULL_LINK; i = bestTile->links[i].next)
                updateNeighbourLink(&bestTile->links[i], true, parentRef, best);
    }
    // An exhausted open list is a success even though the end was not reached. The finalize
    // methods then mark the path as partial.
    if (m_openList->empty())
        m_query.status = DT_SUCCESS | (m_query.status & DT_STATUS_DETAIL_MASK);
    if (doneIters != nullptr)
        *doneIters = iter;
    return m_query.status;
}

// Turns the parent indices round in place and then writes the path from the start. For 1 <- 2 <- 3
// the first loop leaves 1 -> 2 -> 3 with prev at 1. The parents are destroyed by this, so it can
// run once per search.
dtStatus dtNavMeshQuery::WriteReversedChain(dtNodePool* pool, dtNode* endNode, dtPolyRef* path, int* pathCount,
                                            int maxPath) const
{
    dtStatus status = 0;
    dtNode* prev = nullptr;
    dtNode* node = endNode;
    do
    {
        dtNode* next = pool->getNodeAtIdx(node->pidx());
        node->setPidx(pool->getNodeIdx(prev));
        prev = node;
        node = next;
    } while (node != nullptr);
    node = prev;
    int n = 0;
    do
    {
        // Written before the size test, so maxPath must be at least 1, which both callers check. A
        // short buffer loses the far end of the path: 1, 2, 3 with maxPath 2 gives 1, 2.
        path[n++] = node->id;
        if (n >= maxPath)
        {
            status |= DT_BUFFER_TOO_SMALL;
            break;
        }
        node = pool->getNodeAtIdx(node->pidx());
    } while (node != nullptr);
    *pathCount = n;
    return status;
}

// Each exit clears the search state, so the path can be fetched once. Called while the search is
// still running, it returns the way to the best node so far.
dtStatus dtNavMeshQuery::finalizeSlicedFindPath(dtPolyRef* path, int* pathCount, int maxPath)
{
    *pathCount = 0;
    if (dtStatusFailed(m_query.status) || maxPath <= 0)
    {
        ClearQueryState();
        return DT_FAILURE;
    }
    if (m_query.startRef == m_query.endRef)
    {
        path[0] = m_query.startRef;
        *pathCount = 1;
        ClearQueryState();
        return DT_SUCCESS;
    }
    if (m_query.lastBestNode->id != m_query.endRef)
        m_query.status |= DT_PARTIAL_RESULT;
    m_query.status |= WriteReversedChain(m_nodePool, m_query.lastBestNode, path, pathCount, maxPath);
    // The details must be read before the state is cleared, because clearing sets the status to 0.
    const dtStatus details = m_query.status & DT_STATUS_DETAIL_MASK;
    ClearQueryState();
    return DT_SUCCESS | details;
}

// Ends the path at the furthest polygon of an existing path that the search has a node for,
// instead of at the node with the best estimate. If the existing path is 5, 6, 7, 8 and the search
// got as far as 7, the result leads from the start to 7 and is marked partial unless 7 is the end.
dtStatus dtNavMeshQuery::finalizeSlicedFindPathPartial(const dtPolyRef* existing, int existingSize,
                                                       dtPolyRef* path, int* pathCount, int maxPath)
{
    *pathCount = 0;
    if (existingSize <= 0 || maxPath <= 0)
        return DT_FAILURE;
    if (dtStatusFailed(m_query.status))
    {
        ClearQueryState();
        return DT_FAILURE;
    }
    if (m_query.startRef == m_query.endRef)
    {
        path[0] = m_query.startRef;
        *pathCount = 1;
        ClearQueryState();
        return DT_SUCCESS;
    }
    dtNode* node = nullptr;
    for (int i = existingSize - 1; i >= 0; --i)
    {
        node = m_nodePool->findNode(existing[i]);
        if (node != nullptr)
            break;
    }
    // The search state is kept in this case, so finalizeSlicedFindPath can still be called for the
    // best node's path.
    if (node == nullptr)
        return DT_FAILURE;
    if (node->id != m_query.endRef)
        m_query.status |= DT_PARTIAL_RESULT;
    m_query.status |= WriteReversedChain(m_nodePool, node, path, pathCount, maxPath);
    const dtStatus details = m_query.status & DT_STATUS_DETAIL_MASK;
    ClearQueryState();
    return DT_SUCCESS | details;
}
