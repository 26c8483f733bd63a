// Queries over one navigation mesh: nearest polygons, closest points and
// heights, portals, the sliced A* path search with its node pool and open
// list, and the corridor-level operations (straight paths, ray casts,
// sliding along the surface, local neighbourhoods and wall segments).
#pragma once

#include "Runtime/Navigation/NavMesh.h"

class dtQueryFilter
{
public:
    dtQueryFilter();
    bool passFilter(const dtPoly* poly) const { return (poly->flags & m_includeFlags) != 0; }
    float getAreaCost(int i) const { return m_areaCost[i]; }
    void setAreaCost(int i, float cost) { m_areaCost[i] = cost; }
    unsigned int getIncludeFlags() const { return m_includeFlags; }
    void setIncludeFlags(unsigned int flags) { m_includeFlags = flags; }

private:
    float m_areaCost[DT_MAX_AREAS];
    unsigned int m_includeFlags;
};

static const unsigned int DT_NODE_OPEN = 1u << 30;
static const unsigned int DT_NODE_CLOSED = 1u << 31;
static const unsigned int DT_NODE_PARENT_MASK = (1u << 30) - 1;
static const unsigned short DT_NULL_IDX = 0xffff;

struct dtNode
{
    float pos[3];
    float cost;
    float total;
    unsigned int pidxAndFlags;
    dtPolyRef id;
    // A path search's estimate from the node to the goal, set when the
    // search first reaches the node: it depends on the node and the goal
    // only, and costs a closest-point query, while a node is reached once
    // from each neighbour.
    float heuristic;

    unsigned int pidx() const { return pidxAndFlags & DT_NODE_PARENT_MASK; }
    void setPidx(unsigned int p) { pidxAndFlags = (pidxAndFlags & ~DT_NODE_PARENT_MASK) | (p & DT_NODE_PARENT_MASK); }
    bool isOpen() const { return (pidxAndFlags & DT_NODE_OPEN) != 0; }
    bool isClosed() const { return (pidxAndFlags & DT_NODE_CLOSED) != 0; }
};

class dtNodePool
{
public:
    dtNodePool(int maxNodes, int hashSize);
    ~dtNodePool();
    dtNodePool(const dtNodePool&) = delete;
    dtNodePool& operator=(const dtNodePool&) = delete;
    bool valid() const { return m_nodes != nullptr && m_first != nullptr && m_next != nullptr; }
    void clear();
    dtNode* getNode(dtPolyRef id);
    dtNode* findNode(dtPolyRef id);
    unsigned int getNodeIdx(const dtNode* node) const
    {
        return node ? static_cast<unsigned int>(node - m_nodes) + 1 : 0;
    }
    dtNode* getNodeAtIdx(unsigned int idx) { return idx ? &m_nodes[idx - 1] : nullptr; }
    const dtNode* getNodeAtIdx(unsigned int idx) const { return idx ? &m_nodes[idx - 1] : nullptr; }
    int getMaxNodes() const { return m_maxNodes; }
    int getNodeCount() const { return m_nodeCount; }
    // The hash chains, for a walk over every node: the first node index of
    // a bucket and the next index in a chain (DT_NULL_IDX ends both).
    int getHashSize() const { return m_hashSize; }
    unsigned short getFirst(int bucket) const { return m_first[bucket]; }
    unsigned short getNext(int i) const { return m_next[i]; }

private:
    static unsigned int HashRef(dtPolyRef a);
    dtNode* FindInBucket(dtPolyRef id, unsigned int bucket);
    dtNode* m_nodes;
    unsigned short* m_first;
    unsigned short* m_next;
    int m_maxNodes;
    int m_hashSize;
    int m_nodeCount;
};

// In the header: a path search looks a node up for every neighbour it
// weighs.
inline unsigned int dtNodePool::HashRef(dtPolyRef a)
{
    a += ~(a << 15);
    a ^= (a >> 10);
    a += (a << 3);
    a ^= (a >> 6);
    a += ~(a << 11);
    a ^= (a >> 16);
    return a;
}

inline dtNode* dtNodePool::FindInBucket(dtPolyRef id, unsigned int bucket)
{
    for (unsigned short i = m_first[bucket]; i != DT_NULL_IDX; i = m_next[i])
        if (m_nodes[i].id == id)
            return &m_nodes[i];
    return nullptr;
}

inline dtNode* dtNodePool::findNode(dtPolyRef id)
{
    return FindInBucket(id, HashRef(id) & static_cast<unsigned int>(m_hashSize - 1));
}

inline dtNode* dtNodePool::getNode(dtPolyRef id)
{
    const unsigned int bucket = HashRef(id) & static_cast<unsigned int>(m_hashSize - 1);
    if (dtNode* found = FindInBucket(id, bucket))
        return found;
    if (m_nodeCount >= m_maxNodes)
        return nullptr;
    const unsigned short i = static_cast<unsigned short>(m_nodeCount);
    m_nodeCount++;
    dtNode* node = &m_nodes[i];
    node->pidxAndFlags = 0;
    node->cost = 0;
    node->total = 0;
    node->heuristic = 0;
    node->id = id;
    m_next[i] = m_first[bucket];
    m_first[bucket] = i;
    return node;
}

class dtNodeQueue
{
public:
    explicit dtNodeQueue(int n);
    ~dtNodeQueue();
    dtNodeQueue(const dtNodeQueue&) = delete;
    dtNodeQueue& operator=(const dtNodeQueue&) = delete;
    bool valid() const { return m_heap != nullptr; }
    void clear() { m_size = 0; }
    dtNode* top() { return m_heap[0].node; }
    dtNode* pop();
    void push(dtNode* node);
    // Moves a node whose total fell to its new place.
    void modify(dtNode* node);
    bool empty() const { return m_size == 0; }

private:
    // Each entry keeps its node's total beside it, so that ordering the
    // heap reads the heap alone and not every node it compares.
    struct Entry
    {
        float total;
        dtNode* node;
    };
    void bubbleUp(int i, Entry entry);
    void trickleDown(int i, Entry entry);
    Entry* m_heap;
    int m_capacity;
    int m_size;
};

static const unsigned char DT_STRAIGHTPATH_START = 0x01;
static const unsigned char DT_STRAIGHTPATH_END = 0x02;
static const unsigned char DT_STRAIGHTPATH_OFFMESH_CONNECTION = 0x04;

class dtNavMeshQuery
{
public:
    dtNavMeshQuery();
    ~dtNavMeshQuery();
    dtNavMeshQuery(const dtNavMeshQuery&) = delete;
    dtNavMeshQuery& operator=(const dtNavMeshQuery&) = delete;

    dtStatus initPools(const dtNavMesh* nav, int maxNodes);

    dtStatus findNearestPoly(const float* center, const float* extents, const dtQueryFilter* filter,
                             dtPolyRef* nearestRef, float* nearestPt) const;
    dtStatus closestPointOnPoly(dtPolyRef ref, const float* pos, float* closest) const;
    dtStatus closestPointOnPolyBoundary(dtPolyRef ref, const float* pos, float* closest) const;
    void closestPointOnPolyInTile(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref, const float* pos,
                                  float* closest) const;
    dtStatus getPolyHeight(dtPolyRef ref, const float* pos, float* height) const;
    dtStatus getPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;
    dtStatus getDetailMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos,
                                     float* height) const;
    dtStatus getNavMeshPolyHeight(const dtMeshTile* tile, const dtPoly* poly, const float* pos, float* height) const;
    bool passRef(dtPolyRef ref, const dtQueryFilter* filter) const;
    static float GetCostModifier(const dtNavMesh* navMesh, const dtQueryFilter* filter, dtPolyRef ref);

    dtStatus getPortalPoints(dtPolyRef from, dtPolyRef to, float* left, float* right, unsigned char& fromType,
                             unsigned char& toType) const;
    dtStatus getPortalPoints(dtPolyRef from, const dtPoly* fromPoly, const dtMeshTile* fromTile, dtPolyRef to,
                             const dtPoly* toPoly, const dtMeshTile* toTile, float* left, float* right) const;
    // The portal of a step onto or off a run-time link: the link's end.
    dtStatus getDynamicPortalPoints(dtPolyRef from, const dtMeshTile* fromTile, dtPolyRef to, float* left,
                                    float* right) const;

    dtStatus initSlicedFindPath(dtPolyRef startRef, dtPolyRef endRef, const float* startPos, const float* endPos,
                                const dtQueryFilter* filter);
    dtStatus updateSlicedFindPath(int maxIter, int* doneIters);
    dtStatus finalizeSlicedFindPath(dtPolyRef* path, int* pathCount, int maxPath);
    dtStatus finalizeSlicedFindPathPartial(const dtPolyRef* existing, int existingSize, dtPolyRef* path,
                                           int* pathCount, int maxPath);

    dtStatus findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path, int pathSize,
                              float* straightPath, unsigned char* straightPathFlags, dtPolyRef* straightPathRefs,
                              int* straightPathCount, int maxStraightPath) const;
    dtStatus raycast(dtPolyRef startRef, const float* startPos, const float* endPos, const dtQueryFilter* filter,
                     float* t, float* hitPos, float* hitNormal, dtPolyRef* path, int* pathCount, int maxPath) const;
    dtStatus simpleRaycast(dtPolyRef startRef, const float* startPos, const float* endPos,
                           const dtQueryFilter* filter, float* t, float* hitNormal, unsigned int* hitFlags,
                           float* pathCost, float* hitHeight) const;
    dtStatus moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos,
                              const dtQueryFilter* filter, float* resultPos, dtPolyRef* visited, int* visitedCount,
                              int maxVisitedSize) const;
    dtStatus findLocalNeighbourhood(dtPolyRef startRef, const float* centerPos, float radius,
                                    const dtQueryFilter* filter, dtPolyRef* resultRef, dtPolyRef* resultParent,
                                    int* resultCount, int maxResult) const;
    dtStatus getPolyWallSegments(dtPolyRef ref, const dtQueryFilter* filter, float* segmentVerts,
                                 dtPolyRef* segmentRefs, int* segmentCount, int maxSegments) const;

    const dtNavMesh* getAttachedNavMesh() const { return m_nav; }
    // Heights of ground polygons come from q when it is set.
    void setHeightQuery(const dtHeightQuery* q) { m_heightQuery = q; }
    const dtHeightQuery* getHeightQuery() const { return m_heightQuery; }
    const dtNodePool* getNodePool() const { return m_nodePool; }

private:
    // The node a search step expands, with what every neighbour needs of
    // it: its tile and polygon (none for a run-time link) and the cost
    // factor of leaving it.
    struct ExpandedNode
    {
        dtNode* node;
        dtPolyRef ref;
        const dtMeshTile* tile;
        const dtPoly* poly;
        float costModifier;
    };
    // ownLink: the link is one of the expanded polygon's own (not a
    // run-time one).
    void updateNeighbourLink(const dtLink* link, bool ownLink, dtPolyRef parentRef, const ExpandedNode& best);
    // The portal of a ground polygon's link along its edge (the part of
    // the edge the link covers, for a link across a tile border).
    static void EdgePortalOfLink(const dtMeshTile* fromTile, const dtPoly* fromPoly, const dtLink* link, float* left,
                                 float* right);
    // closestPointOnPoly for a reference already decoded into tile and poly.
    void closestPointOnResolvedPoly(const dtMeshTile* tile, const dtPoly* poly, dtPolyRef ref, const float* pos,
                                    float* closest) const;
    void ClearQueryState();
    // Writes the parent chain that ends at endNode, start first, into path.
    dtStatus WriteReversedChain(dtNodePool* pool, dtNode* endNode, dtPolyRef* path, int* pathCount,
                                int maxPath) const;

    const dtNavMesh* m_nav;
    const dtHeightQuery* m_heightQuery;
    struct dtQueryData
    {
        dtStatus status;
        dtNode* lastBestNode;
        float lastBestNodeCost;
        dtPolyRef startRef, endRef;
        float startPos[3], endPos[3];
        const dtQueryFilter* filter;
    };
    dtQueryData m_query;
    dtNodePool* m_tinyNodePool;
    dtNodePool* m_nodePool;
    dtNodeQueue* m_openList;
};

dtNavMeshQuery* dtAllocNavMeshQuery(const dtNavMesh* navMesh, int maxNodes);
void dtFreeNavMeshQuery(dtNavMeshQuery* query);
