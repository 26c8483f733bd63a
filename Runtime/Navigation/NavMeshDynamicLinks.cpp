// Run-time off-mesh links of the navigation mesh: the per-slot stores that
// hold them beside the tile data, creating and removing a link with its
// landing links, and the look-ups the queries walk. Sections: free lists;
// slot stores; adding and removing; look-ups.
#include <cstring>

#include "Runtime/Navigation/NavMesh.h"
#include "Runtime/Navigation/NavMeshMath.h"

namespace
{
// A free list whose items chain through their own next field; it only
// grows, doubling from 4, so indices handed out stay valid for the mesh.
template <class T> struct NavDynFreeList
{
    // Index of the first free item, or -1 when none is free.
    int head;
    unsigned int capacity;
    T* items;
};

// dtLink keeps next unsigned, so the end mark -1 is stored as the largest unsigned value and comes
// back as -1 through this cast. The overloads let one free list serve both item types.
int NavDynNext(const dtLink& link) { return static_cast<int>(link.next); }
void NavDynSetNext(dtLink& link, int next) { link.next = static_cast<unsigned int>(next); }
int NavDynNext(const dtDynamicOffMeshLinkData& record) { return record.next; }
void NavDynSetNext(dtDynamicOffMeshLinkData& record, int next) { record.next = next; }

// Makes every item free again in index order: a capacity of 4 gives 0, 1, 2, 3, then -1. Only next
// is written. Chains that still lead to these items must be dropped by the caller.
template <class T> void NavDynRechain(NavDynFreeList<T>& list)
{
    for (unsigned int i = 0; i < list.capacity; ++i)
        NavDynSetNext(list.items[i], i + 1 < list.capacity ? static_cast<int>(i + 1) : -1);
    list.head = list.capacity > 0 ? 0 : -1;
}

// Grows to n items and puts the new ones before the old free list: from 4 to 8 the chain runs 4,
// 5, 6, 7 and then the former head. If the allocation fails the list is unchanged, which
// NavDynAlloc sees from its head still being -1. Growing may move the items, so pointers into them
// do not survive it, while indices do.
template <class T> void NavDynGrow(NavDynFreeList<T>& list, unsigned int n)
{
    if (list.capacity >= n)
        return;
    T* items = static_cast<T*>(dtRealloc(list.items, sizeof(T) * static_cast<size_t>(n)));
    if (items == nullptr)
        return;
    std::memset(static_cast<void*>(items + list.capacity), 0, sizeof(T) * static_cast<size_t>(n - list.capacity));
    for (unsigned int i = list.capacity; i < n; ++i)
        NavDynSetNext(items[i], i + 1 < n ? static_cast<int>(i + 1) : list.head);
    list.items = items;
    list.head = static_cast<int>(list.capacity);
    list.capacity = n;
}

// Takes the first free item, growing the list when there is none; -1 means that growing failed.
// Next is left at 0, which is a valid index and not an end mark, so the caller must set it before
// the item joins a chain.
template <class T> int NavDynAlloc(NavDynFreeList<T>& list)
{
    if (list.head == -1)
        NavDynGrow(list, list.capacity == 0 ? 4u : list.capacity * 2u);
    if (list.head == -1)
        return -1;
    const int i = list.head;
    list.head = NavDynNext(list.items[i]);
    NavDynSetNext(list.items[i], 0);
    return i;
}

// The item must already be out of its chain, because its next is overwritten here. Released items
// are handed out again last in, first out.
template <class T> void NavDynRelease(NavDynFreeList<T>& list, int i)
{
    NavDynSetNext(list.items[i], list.head);
    list.head = i;
}
} // namespace

// The run-time links of one tile slot, kept beside the tile's own data. Chains start from a
// polygon, through firstDynamicLink, or from a record, through its firstLink; both kinds draw on
// the same links pool, and their indices mean nothing in another slot.
struct dtTileDynamicLinks
{
    // Length of firstDynamicLink, and also the polygon index at which records begin: with 100
    // polygons, record 3 is addressed as polygon 103. It is 0 while the slot takes no links.
    int polyCount;
    int* firstDynamicLink;
    NavDynFreeList<dtLink> links;
    NavDynFreeList<dtDynamicOffMeshLinkData> records;
    // First record in use, chained through next, the same field that chains the free ones; a
    // record is thus in one list or the other.
    int usedHead;
};

namespace
{
// Unlinks every link of the chain starting at head that select picks, and
// gives it back to the slot's link list.
template <class Select> void NavDynUnlinkWhere(dtTileDynamicLinks& store, int& head, Select select)
{
    // Points at the index that leads to the current link, be it the head or a next field, so
    // removing the first link needs no special case.
    int* at = &head;
    while (*at != -1)
    {
        // On removal the chain is closed before the link is released, since releasing overwrites
        // next. The pointer then stays put, and the link that moved up is tested in turn.
        const int i = *at;
        if (select(store.links.items[i]))
        {
            *at = NavDynNext(store.links.items[i]);
            NavDynRelease(store.links, i);
        }
        else
            at = reinterpret_cast<int*>(&store.links.items[i].next);
    }
}

// Puts link i at the front of the chain, so the link pushed last is found first. Edge tells which
// end of the off-mesh link is meant, 0 for the start and 1 for the end; side is 0xff unless the
// link came over a tile border.
void NavDynPushLink(dtTileDynamicLinks& store, int& head, int i, dtPolyRef ref, unsigned char edge,
                    unsigned char side)
{
    dtLink& link = store.links.items[i];
    link.ref = ref;
    link.edge = edge;
    link.side = side;
    link.bmin = 0;
    link.bmax = 0;
    NavDynSetNext(link, head);
    head = i;
}
} // namespace

// ---------------------------------------------------------------- slot stores

bool dtNavMesh::AllocDynamicLinks()
{
    m_dynamicLinks =
        static_cast<dtTileDynamicLinks*>(dtAlloc(sizeof(dtTileDynamicLinks) * static_cast<size_t>(m_maxTiles)));
    if (m_dynamicLinks == nullptr)
        return false;
    // The memory comes raw from dtAlloc, without constructors, so each field is set here. A head
    // of -1 with capacity 0 makes the first NavDynAlloc grow the pool.
    for (int i = 0; i < m_maxTiles; ++i)
    {
        dtTileDynamicLinks& store = m_dynamicLinks[i];
        store.polyCount = 0;
        store.firstDynamicLink = nullptr;
        store.links = {-1, 0, nullptr};
        store.records = {-1, 0, nullptr};
        store.usedHead = -1;
    }
    return true;
}

// Frees the three arrays of each slot before the array that holds the slots.
void dtNavMesh::FreeDynamicLinks()
{
    if (m_dynamicLinks == nullptr)
        return;
    for (int i = 0; i < m_maxTiles; ++i)
    {
        dtFree(m_dynamicLinks[i].firstDynamicLink);
        dtFree(m_dynamicLinks[i].links.items);
        dtFree(m_dynamicLinks[i].records.items);
    }
    dtFree(m_dynamicLinks);
    m_dynamicLinks = nullptr;
}

// Readies a slot for a tile with polyCount polygons, each with an empty chain. The pools keep
// their memory, but all their items become free, so every earlier link and record of the slot is
// gone. The count must match the tile's header, since record references are numbered from it.
void dtNavMesh::ResetDynamicTile(int slotIndex, int polyCount)
{
    if (m_dynamicLinks == nullptr)
        return;
    dtTileDynamicLinks& store = m_dynamicLinks[slotIndex];
    dtFree(store.firstDynamicLink);
    store.firstDynamicLink = nullptr;
    store.polyCount = 0;
    if (polyCount > 0)
    {
        store.firstDynamicLink = static_cast<int*>(dtAlloc(sizeof(int) * static_cast<size_t>(polyCount)));
        // Without the array the tile simply takes no run-time links.
        if (store.firstDynamicLink != nullptr)
        {
            store.polyCount = polyCount;
            for (int i = 0; i < polyCount; ++i)
                store.firstDynamicLink[i] = -1;
        }
    }
    if (store.links.capacity > 0)
        NavDynRechain(store.links);
    if (store.records.capacity > 0)
        NavDynRechain(store.records);
    store.usedHead = -1;
}

// Detaches a slot's run-time links, first from the neighbours and then from the slot itself. It
// needs the tile's header still in place, because the neighbours are found from its x and y. The
// pools are not rechained here; ResetDynamicTile does that.
void dtNavMesh::ClearDynamicTile(int slotIndex)
{
    if (m_dynamicLinks == nullptr || slotIndex < 0 || slotIndex >= m_maxTiles)
        return;
    if (const dtMeshHeader* header = m_tiles[slotIndex].header)
    {
        const int MAX_NEIS = 32;
        dtMeshTile* neis[MAX_NEIS];
        for (int i = 0; i < 8; ++i)
        {
            const int nneis = getNeighbourTilesAt(header->x, header->y, i, neis, MAX_NEIS);
            // A landing link carries the side as seen from its own tile: for the neighbour on side
            // 2 those to remove are marked (2 + 4) & 7 = 6.
            for (int j = 0; j < nneis; ++j)
                RemoveExtDynamicLinks(static_cast<int>(neis[j] - m_tiles), (i + 4) & 7);
        }
    }
    dtTileDynamicLinks& store = m_dynamicLinks[slotIndex];
    store.polyCount = 0;
    dtFree(store.firstDynamicLink);
    store.firstDynamicLink = nullptr;
    store.usedHead = -1;
}

// Takes the links to targetRef out of one polygon's chain. A reference to a record is ignored,
// because its index is not below polyCount.
void dtNavMesh::RemoveDynamicPolyLink(dtPolyRef polyRef, dtPolyRef targetRef)
{
    const int slot = static_cast<int>(decodePolyIdTile(polyRef));
    const int ip = static_cast<int>(decodePolyIdPoly(polyRef));
    if (m_dynamicLinks == nullptr || slot >= m_maxTiles)
        return;
    dtTileDynamicLinks& store = m_dynamicLinks[slot];
    if (ip >= store.polyCount)
        return;
    NavDynUnlinkWhere(store, store.firstDynamicLink[ip], [targetRef](const dtLink& l) { return l.ref == targetRef; });
}

// Removes the links that came over the given border. Links marked 0xff, whose start lies in the
// same tile, never match a side from 0 to 7.
void dtNavMesh::RemoveExtDynamicLinks(int slotIndex, int side)
{
    if (m_dynamicLinks == nullptr || slotIndex < 0 || slotIndex >= m_maxTiles)
        return;
    dtTileDynamicLinks& store = m_dynamicLinks[slotIndex];
    for (int p = 0; p < store.polyCount; ++p)
        NavDynUnlinkWhere(store, store.firstDynamicLink[p], [side](const dtLink& l) { return l.side == side; });
}

// Empties all slots at once, so no chain can be left leading to a link in another slot. The pools
// and the head arrays keep their memory for later links.
void dtNavMesh::ClearDynamicOffMeshLinks()
{
    if (m_dynamicLinks == nullptr)
        return;
    for (int i = 0; i < m_maxTiles; ++i)
    {
        dtTileDynamicLinks& store = m_dynamicLinks[i];
        NavDynRechain(store.links);
        NavDynRechain(store.records);
        store.usedHead = -1;
        for (int p = 0; p < store.polyCount; ++p)
            store.firstDynamicLink[p] = -1;
    }
}

// ------------------------------------------------------- adding and removing

dtPolyRef dtNavMesh::AddDynamicOffMeshLink(const float* start, const float* end, int instanceID, bool bidirectional,
                                           unsigned char area)
{
    // Returns the new link's reference, or 0 when it cannot be placed. Both ends must land on
    // polygons, the start in layer 0 of its tile and the end in that same tile or in layer 0 of a
    // direct neighbour.
    if (m_tileCount == 0 || m_dynamicLinks == nullptr)
        return 0;
    // Positions come from scene transforms: one that is not finite lands
    // nowhere.
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(start[k]) || !std::isfinite(end[k]))
            return 0;
    int tx = 0, ty = 0;
    calcTileLoc(start, &tx, &ty);
    const dtMeshTile* startTile = getTileAt(tx, ty, 0);
    if (startTile == nullptr)
        return 0;
    const dtMeshHeader& sh = *startTile->header;
    // 0xff means the end lies within the start tile's bounds; otherwise this is the side on which
    // the neighbour is looked up.
    const unsigned char side = classifyPoint(end, sh.bmin, sh.bmax);
    const dtMeshTile* endTile = startTile;
    if (side != 0xff)
    {
        const int MAX_NEIS = 32;
        dtMeshTile* neis[MAX_NEIS];
        const int nneis = getNeighbourTilesAt(tx, ty, side, neis, MAX_NEIS);
        endTile = nullptr;
        for (int j = 0; j < nneis && endTile == nullptr; ++j)
            if (neis[j]->header->layer == 0)
                endTile = neis[j];
        if (endTile == nullptr)
            return 0;
    }

    const float extents[3] = {sh.walkableRadius, sh.walkableClimb, sh.walkableRadius};
    float startPos[3], endPos[3];
    const dtPolyRef startRef = findNearestPolyInTile(startTile, start, extents, startPos);
    const dtPolyRef endRef = findNearestPolyInTile(endTile, end, extents, endPos);
    if (startRef == 0 || endRef == 0)
        return 0;
    // The search box is square, so its corners reach further than the radius. With a radius of
    // 0.5, a landing 0.4 off in both x and z is inside the box, but 0.32 exceeds 0.25 and the link
    // is refused.
    const float r2 = dtSqr(sh.walkableRadius);
    if (dtVdist2DSqr(startPos, start) > r2 || dtVdist2DSqr(endPos, end) > r2 ||
        std::fabs(startPos[1] - start[1]) > sh.walkableClimb || std::fabs(endPos[1] - end[1]) > sh.walkableClimb)
        return 0;

    const int startSlot = static_cast<int>(startTile - m_tiles);
    const int endSlot = static_cast<int>(endTile - m_tiles);
    dtTileDynamicLinks& ss = m_dynamicLinks[startSlot];
    dtTileDynamicLinks& es = m_dynamicLinks[endSlot];
    const int startPoly = static_cast<int>(decodePolyIdPoly(startRef));
    const int endPoly = static_cast<int>(decodePolyIdPoly(endRef));
    // Also refuses a slot without a head array, whose polyCount is 0.
    if (startPoly >= ss.polyCount || endPoly >= es.polyCount)
        return 0;

    // Everything the link needs is taken first, so that a failure leaves
    // the mesh as it was.
    const int r = NavDynAlloc(ss.records);
    if (r == -1)
        return 0;
    const unsigned int ip = static_cast<unsigned int>(ss.polyCount + r);
    // Three links come from the start slot: two for the record and one for the start polygon. The
    // fourth, for a two-way link, lies in the end slot's pool, because a chain cannot cross slots.
    int taken[4] = {-1, -1, -1, -1};
    const int needed = bidirectional ? 4 : 3;
    // The record's polygon index must fit the reference beside the tile's.
    bool ok = decodePolyIdPoly(ip) == ip;
    for (int k = 0; k < 3 && ok; ++k)
        ok = (taken[k] = NavDynAlloc(ss.links)) != -1;
    if (ok && needed == 4)
        ok = (taken[3] = NavDynAlloc(es.links)) != -1;
    // A failed NavDynAlloc leaves -1 in taken, so just the links really obtained go back, each to
    // its own pool.
    if (!ok)
    {
        for (int k = 0; k < 3; ++k)
            if (taken[k] != -1)
                NavDynRelease(ss.links, taken[k]);
        if (taken[3] != -1)
            NavDynRelease(es.links, taken[3]);
        NavDynRelease(ss.records, r);
        return 0;
    }

    // Taken only after the last allocation, as growing a pool may move its items. The pushes below
    // do not allocate, so the reference holds.
    dtDynamicOffMeshLinkData& record = ss.records.items[r];
    dtVcopy(&record.pos[0], start);
    dtVcopy(&record.pos[3], end);
    record.rad = sh.walkableRadius;
    record.costOverride = -1.0f;
    record.poly = 0;
    record.linkFlags = bidirectional ? DT_OFFMESH_CON_BIDIR : 0;
    record.side = side;
    record.instanceID = instanceID;
    record.firstLink = -1;
    dtVcopy(record.startPos, startPos);
    dtVcopy(record.endPos, endPos);
    record.reserved = 0;
    // One bit for the area: area 5 gives 32. From 32 on the shift would be undefined for a 32-bit
    // value, so the flags are 0.
    record.flags = area < 32 ? 1u << area : 0u;
    record.area = area;
    record.next = ss.usedHead;
    ss.usedHead = r;

    // The tile part of the reference with the record's index counted after the polygons;
    // GetDynamicOffMeshLinkTileAndIndex subtracts the count again.
    const dtPolyRef linkRef = getPolyRefBase(startTile) | ip;
    NavDynPushLink(ss, record.firstLink, taken[0], startRef, 0, 0xff);
    NavDynPushLink(ss, record.firstLink, taken[1], endRef, 1, 0xff);
    NavDynPushLink(ss, ss.firstDynamicLink[startPoly], taken[2], linkRef, 0, 0xff);
    // Without this link the end polygon does not lead to the record, which is what makes a link
    // one-way. For an end tile on side 6 the mark is (6 + 4) & 7 = 2, the side that
    // RemoveExtDynamicLinks looks for.
    if (bidirectional)
        NavDynPushLink(es, es.firstDynamicLink[endPoly], taken[3], linkRef, 1,
                       side < 8 ? static_cast<unsigned char>((side + 4) & 7) : 0xff);
    RaiseTimeStamp();
    return linkRef;
}

// Undoes AddDynamicOffMeshLink: finds the record in the used list, removes the polygons' links to
// it, then frees its own links and the record. A reference that leads to no record in use changes
// nothing.
void dtNavMesh::RemoveDynamicOffMeshLink(dtPolyRef ref)
{
    int slot = 0, r = 0;
    if (!GetDynamicOffMeshLinkTileAndIndex(ref, &slot, &r))
        return;
    dtTileDynamicLinks& store = m_dynamicLinks[slot];
    // Only a live record is taken apart: a stale reference to a freed one
    // must not put it on the free list twice.
    int* at = &store.usedHead;
    while (*at != -1 && *at != r)
        at = &store.records.items[*at].next;
    if (*at == -1)
        return;
    dtDynamicOffMeshLinkData& record = store.records.items[r];
    // The record's links name the polygons that may point back. This must run before they are
    // released below. For a one-way link the end polygon has nothing to remove, and the call does
    // nothing.
    for (int i = record.firstLink; i != -1; i = NavDynNext(store.links.items[i]))
        RemoveDynamicPolyLink(store.links.items[i].ref, ref);
    while (record.firstLink != -1)
    {
        const int i = record.firstLink;
        // Next is read before the release, which overwrites it with the free list's head.
        record.firstLink = NavDynNext(store.links.items[i]);
        NavDynRelease(store.links, i);
    }
    *at = record.next;
    // Only after the used list has been closed over the record, as its next now joins the free
    // list.
    NavDynRelease(store.records, r);
    RaiseTimeStamp();
}

// ------------------------------------------------------------------ look-ups

bool dtNavMesh::GetDynamicOffMeshLinkTileAndIndex(dtPolyRef ref, int* slot, int* index) const
{
    // Splits a reference into slot and record index; both outputs are written only on success.
    // True means that the index lies within the pool, not that the record is in use, which is why
    // RemoveDynamicOffMeshLink also walks the used list.
    const dtMeshTile* tile = getTileByRef(ref);
    if (tile == nullptr || tile->header == nullptr || m_dynamicLinks == nullptr)
        return false;
    const int ip = static_cast<int>(decodePolyIdPoly(ref));
    if (ip < tile->header->polyCount)
        return false;
    const int s = static_cast<int>(tile - m_tiles);
    // With 100 polygons in the tile, index 103 is record 3, while 99 was turned away above as an
    // ordinary polygon.
    const int r = ip - tile->header->polyCount;
    if (static_cast<unsigned int>(r) >= m_dynamicLinks[s].records.capacity)
        return false;
    *slot = s;
    *index = r;
    return true;
}

// The pointer leads into the slot's pool, so it may dangle once a later AddDynamicOffMeshLink
// makes that pool grow. Null means the reference is no record's.
const dtDynamicOffMeshLinkData* dtNavMesh::GetDynamicOffMeshLinkData(dtPolyRef ref) const
{
    int slot = 0, r = 0;
    if (!GetDynamicOffMeshLinkTileAndIndex(ref, &slot, &r))
        return nullptr;
    return &m_dynamicLinks[slot].records.items[r];
}

dtDynamicOffMeshLinkData* dtNavMesh::GetDynamicOffMeshLink(dtPolyRef ref)
{
    return const_cast<dtDynamicOffMeshLinkData*>(GetDynamicOffMeshLinkData(ref));
}

// Orders the end points by the polygon the path comes from: from the start polygon they are given
// as stored, from the end polygon swapped. Slot must be the one holding the record, because
// firstLink indexes that slot's pool. On failure the outputs are untouched.
dtStatus dtNavMesh::GetDynamicOffMeshConnectionPolyEndPoints(dtPolyRef prevRef,
                                                             const dtDynamicOffMeshLinkData* record, int slot,
                                                             float* startPos, float* endPos) const
{
    if (record == nullptr || m_dynamicLinks == nullptr || slot < 0 || slot >= m_maxTiles)
        return DT_FAILURE;
    const dtTileDynamicLinks& store = m_dynamicLinks[slot];
    for (int i = record->firstLink; i != -1; i = NavDynNext(store.links.items[i]))
    {
        const dtLink& link = store.links.items[i];
        if (link.ref != prevRef)
            continue;
        if (link.edge == 0)
        {
            dtVcopy(startPos, record->startPos);
            dtVcopy(endPos, record->endPos);
            return DT_SUCCESS;
        }
        if (link.edge == 1)
        {
            dtVcopy(startPos, record->endPos);
            dtVcopy(endPos, record->startPos);
            return DT_SUCCESS;
        }
        return DT_FAILURE;
    }
    return DT_FAILURE;
}

// Serves polygons and records alike: an index below polyCount gives the polygon's chain, a higher
// one the chain of that record. Only the polygon part of ref is used, so tile must be the tile ref
// belongs to. Null means no links.
const dtLink* dtNavMesh::GetFirstDynamicLink(const dtMeshTile* tile, dtPolyRef ref) const
{
    if (m_dynamicLinks == nullptr || tile == nullptr)
        return nullptr;
    const dtTileDynamicLinks& store = m_dynamicLinks[tile - m_tiles];
    const int ip = static_cast<int>(decodePolyIdPoly(ref));
    int head = -1;
    if (ip < store.polyCount)
        head = store.firstDynamicLink[ip];
    else if (store.polyCount > 0 && static_cast<unsigned int>(ip - store.polyCount) < store.records.capacity)
        head = store.records.items[ip - store.polyCount].firstLink;
    return head == -1 ? nullptr : &store.links.items[head];
}

// Tile must be the one the link was obtained from, since next is an index into that slot's pool.
const dtLink* dtNavMesh::GetNextDynamicLink(const dtMeshTile* tile, const dtLink* link) const
{
    if (m_dynamicLinks == nullptr || tile == nullptr || link == nullptr)
        return nullptr;
    const dtTileDynamicLinks& store = m_dynamicLinks[tile - m_tiles];
    const int next = NavDynNext(*link);
    return next == -1 || static_cast<unsigned int>(next) >= store.links.capacity ? nullptr
                                                                                  : &store.links.items[next];
}

// Really checks only the step from an ordinary polygon to a run-time link. It returns true when
// linkRef is no such link or when polyRef is one itself. For a one-way link it is true from the
// start polygon and false from the end polygon.
bool dtNavMesh::IsPolyConnectedToDynamicOffMeshLink(dtPolyRef polyRef, dtPolyRef linkRef) const
{
    int slot = 0, r = 0;
    if (!GetDynamicOffMeshLinkTileAndIndex(linkRef, &slot, &r) ||
        GetDynamicOffMeshLinkTileAndIndex(polyRef, &slot, &r))
        return true;
    const dtMeshTile* tile = getTileByRef(polyRef);
    for (const dtLink* l = GetFirstDynamicLink(tile, polyRef); l != nullptr; l = GetNextDynamicLink(tile, l))
        if (l->ref == linkRef)
            return true;
    return false;
}

// Asks the run-time records first and then the baked connections, so callers need not know which
// kind ref is. The output is written only on success.
dtStatus dtNavMesh::getOffMeshLinkInstanceIDByRef(dtPolyRef ref, int* instanceID) const
{
    if (const dtDynamicOffMeshLinkData* record = GetDynamicOffMeshLinkData(ref))
    {
        *instanceID = record->instanceID;
        return DT_SUCCESS;
    }
    const dtOffMeshConnection* con = nullptr;
    if (!getOffMeshConnectionAndPoly(ref, &con, nullptr))
        return DT_FAILURE | DT_INVALID_PARAM;
    *instanceID = con->instanceID;
    return DT_SUCCESS;
}
