// Corridor-level queries: string pulling through portals, ray casts along
// the surface, sliding a point across polygons, the polygons around an
// agent and the walls of one polygon. All run per agent per frame, so they
// work in fixed stack buffers and the query's small node pool.
#include <cfloat>
#include <cstring>

#include "Runtime/Navigation/NavMeshMath.h"
#include "Runtime/Navigation/NavMeshQuery.h"

namespace
{
// Limits the polygons waiting in the breadth-first queues of moveAlongSurface and
// findLocalNeighbourhood. A full queue raises no error in either: the search just spreads less
// far.
const int NAV_MAX_STACK = 48;
// Counts the links on one polygon edge together with the two end markers that getPolyWallSegments
// adds.
const int NAV_MAX_INTERVAL = 16;

// A stretch of a polygon edge, measured from 0 at the edge's first vertex to 255 at its second,
// with the polygon behind it (0 for an end marker). The bounds are signed shorts because the end
// markers reach to -1 and 256, outside the range of a byte.
struct dtSegInterval
{
    dtPolyRef ref;
    short tmin, tmax;
};

// Keeps the array ordered along the edge, so that the gaps between neighbouring entries can be
// read off in one pass. The intervals are expected not to overlap, since only tmax is compared
// with the tmin of those already held. An interval that finds the array full is dropped without a
// report.
void insertInterval(dtSegInterval* ints, int& nints, int maxInts, short tmin, short tmax, dtPolyRef ref)
{
    if (nints + 1 > maxInts)
        return;
    int idx = 0;
    while (idx < nints)
    {
        // With [0,100] and [200,255] held, a new [100,200] passes the first entry (200 > 0) and
        // stops at the second (200 <= 200), so it lands between them. Intervals that only touch
        // therefore keep their order.
        if (tmax <= ints[idx].tmin)
            break;
        idx++;
    }
    // The source and target ranges overlap, which memmove allows and memcpy does not.
    if (nints - idx)
        std::memmove(ints + idx + 1, ints + idx, sizeof(dtSegInterval) * static_cast<size_t>(nints - idx));
    ints[idx].ref = ref;
    ints[idx].tmin = tmin;
    ints[idx].tmax = tmax;
    nints++;
}

// Appends one corner; an equal last corner takes the new flags and ref.
dtStatus NavAppendVertex(const float* pos, unsigned char flags, dtPolyRef ref, float* straightPath,
                         unsigned char* straightPathFlags, dtPolyRef* straightPathRefs, int* straightPathCount,
                         int maxStraightPath)
{
    // A repeated position adds no corner and still returns DT_IN_PROGRESS, even when the new flags
    // mark the end, so the caller carries on.
    if (*straightPathCount > 0 && dtVequal(&straightPath[(*straightPathCount - 1) * 3], pos))
    {
        if (straightPathFlags)
            straightPathFlags[*straightPathCount - 1] = flags;
        if (straightPathRefs)
            straightPathRefs[*straightPathCount - 1] = ref;
    }
    else
    {
        // Writes without checking for room: the caller must come in with fewer than
        // maxStraightPath corners. That holds because the call that fills the last slot returns
        // something other than DT_IN_PROGRESS, on which findStraightPath returns.
        dtVcopy(&straightPath[(*straightPathCount) * 3], pos);
        if (straightPathFlags)
            straightPathFlags[*straightPathCount] = flags;
        if (straightPathRefs)
            straightPathRefs[*straightPathCount] = ref;
        (*straightPathCount)++;
        if (*straightPathCount >= maxStraightPath)
            return DT_SUCCESS | DT_BUFFER_TOO_SMALL;
        if (flags == DT_STRAIGHTPATH_END)
            return DT_SUCCESS;
    }
    return DT_IN_PROGRESS;
}

// A polygon holds indices into its tile's shared vertex array; the geometry tests want its corners
// packed in order. The buffer must have room for DT_VERTS_PER_POLYGON points.
int NavGatherVerts(const dtMeshTile* tile, const dtPoly* poly, float* verts)
{
    for (int i = 0; i < poly->vertCount; ++i)
        dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    return poly->vertCount;
}
} // namespace

// Pulls a string through the corridor with a funnel: an apex and a left and right side that each
// portal between neighbouring polygons may narrow. When one side crosses the other, the crossed
// side's corner is a bend of the path and becomes the new apex. Each corner is stored with the
// polygon entered there, and the end with 0. The flag and ref arrays may be null, the position
// array may not.
dtStatus dtNavMeshQuery::findStraightPath(const float* startPos, const float* endPos, const dtPolyRef* path,
                                          int pathSize, float* straightPath, unsigned char* straightPathFlags,
                                          dtPolyRef* straightPathRefs, int* straightPathCount,
                                          int maxStraightPath) const
{
    *straightPathCount = 0;
    if (maxStraightPath <= 0 || pathSize <= 0 || path == nullptr || path[0] == 0)
        return DT_FAILURE | DT_INVALID_PARAM;

    // With room for a single corner this call already fills the buffer, and the path returned is
    // the start alone.
    dtStatus stat = NavAppendVertex(startPos, DT_STRAIGHTPATH_START, path[0], straightPath, straightPathFlags,
                                    straightPathRefs, straightPathCount, maxStraightPath);
    if (stat != DT_IN_PROGRESS)
        return stat;
    float closestEndPos[3];
    dtVcopy(closestEndPos, endPos);

    if (pathSize > 1)
    {
        float portalApex[3], portalLeft[3], portalRight[3];
        dtVcopy(portalApex, startPos);
        // The funnel starts with no width, both sides lying on the apex. The dtVequal tests below
        // recognise this state and accept the next portal's points whatever their direction.
        dtVcopy(portalLeft, portalApex);
        dtVcopy(portalRight, portalApex);
        int apexIndex = 0, leftIndex = 0, rightIndex = 0;
        unsigned char leftPolyType = 0, rightPolyType = 0;
        dtPolyRef leftPolyRef = path[0], rightPolyRef = path[0];
        // The funnel has closed over one side: its corner becomes the new
        // apex, is appended, and the walk starts again from there.
        const auto restartAtCorner = [&](const float* corner, int cornerIndex, dtPolyRef ref,
                                         unsigned char type) {
            // The corner argument points at portalLeft or portalRight itself, so it has to be
            // copied to the apex before both sides are collapsed onto the apex further down.
            dtVcopy(portalApex, corner);
            apexIndex = cornerIndex;
            unsigned char flags = 0;
            // A side carries ref 0 only when it was set in the last round, where no polygon
            // follows: its corner is the target.
            if (!ref)
                flags = DT_STRAIGHTPATH_END;
            else if (type == DT_POLYTYPE_OFFMESH_CONNECTION)
                flags = DT_STRAIGHTPATH_OFFMESH_CONNECTION;
            const dtStatus appended = NavAppendVertex(portalApex, flags, ref, straightPath, straightPathFlags,
                                                      straightPathRefs, straightPathCount, maxStraightPath);
            dtVcopy(portalLeft, portalApex);
            dtVcopy(portalRight, portalApex);
            leftIndex = apexIndex;
            rightIndex = apexIndex;
            return appended;
        };

        for (int i = 0; i < pathSize; ++i)
        {
            float left[3], right[3];
            unsigned char fromType = 0, toType = 0;
            if (i + 1 < pathSize)
            {
                if (dtStatusFailed(getPortalPoints(path[i], path[i + 1], left, right, fromType, toType)))
                {
                    // The corridor is broken here: end at the nearest point
                    // of the last polygon that can be reached.
                    if (dtStatusFailed(closestPointOnPolyBoundary(path[i], endPos, closestEndPos)))
                        return DT_FAILURE | DT_INVALID_PARAM;
                    // The corner gets no end flag; DT_PARTIAL_RESULT tells the caller that the
                    // path stops short of the target.
                    NavAppendVertex(closestEndPos, 0, path[i], straightPath, straightPathFlags, straightPathRefs,
                                    straightPathCount, maxStraightPath);
                    return DT_SUCCESS | DT_PARTIAL_RESULT |
                           ((*straightPathCount >= maxStraightPath) ? DT_BUFFER_TOO_SMALL : 0);
                }
                // A start within 0.001 of the first portal stands practically on it. Seen from
                // there the portal's ends give no usable funnel, so the walk begins with the
                // following portal.
                if (i == 0)
                {
                    float t;
                    if (dtDistancePtSegSqr2D(portalApex, left, right, t) < dtSqr(0.001f))
                        continue;
                }
            }
            else
            {
                // The target acts as a last portal of no width, which forces the funnel to close
                // and brings out the bends still pending.
                dtVcopy(left, closestEndPos);
                dtVcopy(right, closestEndPos);
                fromType = toType = DT_POLYTYPE_GROUND;
            }

            // The new right point counts only if it does not widen the funnel. If it also stays on
            // its own side of the left edge, it narrows the funnel; if it has crossed over, the
            // path must bend round the left corner first.
            if (dtTriArea2D(portalApex, portalRight, right) <= 0.0f)
            {
                if (dtVequal(portalApex, portalRight) || dtTriArea2D(portalApex, portalLeft, right) > 0.0f)
                {
                    dtVcopy(portalRight, right);
                    rightPolyRef = (i + 1 < pathSize) ? path[i + 1] : 0;
                    rightPolyType = toType;
                    rightIndex = i;
                }
                else
                {
                    stat = restartAtCorner(portalLeft, leftIndex, leftPolyRef, leftPolyType);
                    if (stat != DT_IN_PROGRESS)
                        return stat;
                    // Together with the loop's increment this resumes at the portal after the one
                    // the corner came from. If the corner was set at portal 2 and the crossing
                    // showed at portal 5, the walk goes back to portal 3, because the portals
                    // between must be measured again from the new apex.
                    i = apexIndex;
                    continue;
                }
            }

            // The mirror image of the right side, with the signs turned. It runs only if the right
            // side did not restart the walk, so it sees the right side already updated.
            if (dtTriArea2D(portalApex, portalLeft, left) >= 0.0f)
            {
                if (dtVequal(portalApex, portalLeft) || dtTriArea2D(portalApex, portalRight, left) < 0.0f)
                {
                    dtVcopy(portalLeft, left);
                    leftPolyRef = (i + 1 < pathSize) ? path[i + 1] : 0;
                    leftPolyType = toType;
                    leftIndex = i;
                }
                else
                {
                    stat = restartAtCorner(portalRight, rightIndex, rightPolyRef, rightPolyType);
                    if (stat != DT_IN_PROGRESS)
                        return stat;
                    i = apexIndex;
                    continue;
                }
            }
        }
    }

    // A last corner equal to the target is taken off and written again, so that it carries the end
    // flag and ref 0. For a path of one polygon whose start equals its end, the single corner left
    // is the end, not the start.
    if (*straightPathCount > 0 && dtVequal(&straightPath[(*straightPathCount - 1) * 3], closestEndPos))
        (*straightPathCount)--;
    if (*straightPathCount < maxStraightPath)
    {
        dtVcopy(&straightPath[(*straightPathCount) * 3], closestEndPos);
        if (straightPathFlags)
            straightPathFlags[*straightPathCount] = DT_STRAIGHTPATH_END;
        if (straightPathRefs)
            straightPathRefs[*straightPathCount] = 0;
        (*straightPathCount)++;
    }
    // The flag means that the buffer is full, which includes a path whose end exactly took the
    // last slot.
    return DT_SUCCESS | ((*straightPathCount >= maxStraightPath) ? DT_BUFFER_TOO_SMALL : 0);
}

// Follows the segment from polygon to polygon through the edge where it leaves each one, until it
// ends inside a polygon or no link lets it through. On a wall t is the fraction of the segment
// travelled; on reaching the end it is FLT_MAX, so test it before using it to interpolate. hitPos
// is written only on a wall hit, and hitNormal stays zero otherwise. The start polygon is not
// tested against the filter.
dtStatus dtNavMeshQuery::raycast(dtPolyRef startRef, const float* startPos, const float* endPos,
                                 const dtQueryFilter* filter, float* t, float* hitPos, float* hitNormal,
                                 dtPolyRef* path, int* pathCount, int maxPath) const
{
    *t = 0;
    if (pathCount)
        *pathCount = 0;
    if (startRef == 0 || !m_nav->isValidPolyRef(startRef))
        return DT_FAILURE | DT_INVALID_PARAM;
    dtPolyRef curRef = startRef;
    float verts[DT_VERTS_PER_POLYGON * 3];
    int n = 0;
    hitNormal[0] = hitNormal[1] = hitNormal[2] = 0;
    dtStatus status = DT_SUCCESS;
    // A line crosses each polygon once: a walk longer than the mesh has
    // polygons goes round a loop of links that damaged data made.
    for (int steps = 0; curRef; ++steps)
    {
        if (steps > m_nav->getPolyCount())
        {
            // Nothing of such a walk is an answer: the ray stops where it
            // starts.
            *t = 0;
            if (pathCount)
                *pathCount = 0;
            return DT_FAILURE | DT_INVALID_PARAM;
        }
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        // The unchecked lookup relies on curRef being verified: the start by isValidPolyRef, each
        // later one by getTileAndPolyByRef when its link was chosen.
        m_nav->getTileAndPolyByRefUnsafe(curRef, &tile, &poly);
        const int nv = NavGatherVerts(tile, poly, verts);
        float tmin, tmax;
        int segMin, segMax;
        // Only a miss that names an exit edge stops here, with t left as the earlier polygons set
        // it. A failed test with segMax at -1 goes on and is answered below as a ray that ends in
        // this polygon.
        if (!dtIntersectSegmentPoly2D(startPos, endPos, verts, nv, tmin, tmax, segMin, segMax) && segMax != -1)
        {
            if (pathCount)
                *pathCount = n;
            return status;
        }
        if (tmax > *t)
            *t = tmax;
        // A full path buffer does not stop the ray: t and the normal are still worked out, and
        // only the flag reports the polygons left out. Passing no path sets the flag as well.
        if (path != nullptr && n < maxPath)
            path[n++] = curRef;
        else
            status |= DT_BUFFER_TOO_SMALL;
        if (segMax == -1)
        {
            *t = FLT_MAX;
            if (pathCount)
                *pathCount = n;
            return status;
        }
        dtPolyRef nextRef = 0;
        // An edge on a tile border can have several links, each covering a part of it, so the
        // search goes on until one both passes the filter and covers the crossing point.
        for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next)
        {
            const dtLink* link = &tile->links[i];
            if (static_cast<int>(link->edge) != segMax)
                continue;
            const dtMeshTile* nextTile = nullptr;
            const dtPoly* nextPoly = nullptr;
            if (dtStatusFailed(m_nav->getTileAndPolyByRef(link->ref, &nextTile, &nextPoly)))
                continue;
            if (nextPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION || !filter->passFilter(nextPoly))
                continue;
            // A link inside the tile, or one that covers its whole edge from 0 to 255, needs no
            // test of where the ray crosses.
            if (link->side == 0xff || (link->bmin == 0 && link->bmax == 255))
            {
                nextRef = link->ref;
                break;
            }
            const int v0 = poly->verts[link->edge];
            const int v1 = poly->verts[(link->edge + 1) % poly->vertCount];
            const float* left = &tile->verts[v0 * 3];
            const float* right = &tile->verts[v1 * 3];
            const float s = 1.0f / 255.0f;
            int axis = -1;
            if (link->side == 0 || link->side == 4)
                axis = 2;
            else if (link->side == 2 || link->side == 6)
                axis = 0;
            if (axis < 0)
                continue;
            // Turns the link's byte range into coordinates along the border. For an edge from z =
            // 10 to z = 20 with bmin 51 and bmax 204 the opening runs from 12 to 18, so a ray
            // crossing at z = 15 passes and one at z = 19 does not.
            float lmin = left[axis] + (right[axis] - left[axis]) * (link->bmin * s);
            float lmax = left[axis] + (right[axis] - left[axis]) * (link->bmax * s);
            // The edge may run towards smaller coordinates, while the range test needs the lower
            // bound first.
            if (lmin > lmax)
                dtSwap(lmin, lmax);
            const float x = startPos[axis] + (endPos[axis] - startPos[axis]) * tmax;
            if (x >= lmin && x <= lmax)
            {
                nextRef = link->ref;
                break;
            }
        }
        if (!nextRef)
        {
            const float* va = &verts[segMax * 3];
            const float* vb = &verts[((segMax + 1) % nv) * 3];
            const float dx = vb[0] - va[0];
            const float dz = vb[2] - va[2];
            hitNormal[0] = dz;
            hitNormal[1] = 0;
            hitNormal[2] = -dx;
            dtVnormalize(hitNormal);
            if (hitPos != nullptr)
            {
                // The interpolated height is that of the straight line, not of the ground. It is
                // replaced by the wall edge's height at the hit, found by projecting the point
                // onto the edge; an edge with no length in the plane keeps the line's height.
                dtVlerp(hitPos, startPos, endPos, *t);
                const float len2 = dx * dx + dz * dz;
                if (len2 > 0.0f)
                {
                    const float u = ((hitPos[0] - va[0]) * dx + (hitPos[2] - va[2]) * dz) / len2;
                    hitPos[1] = va[1] + (vb[1] - va[1]) * u;
                }
            }
            if (pathCount)
                *pathCount = n;
            return status;
        }
        curRef = nextRef;
    }
    if (pathCount)
        *pathCount = n;
    return status;
}

// A ray cast that reports no polygon list but can give the cost, the flags of the last polygon and
// the ground height at the stop. Unlike raycast it sets t to 1 when the end is reached, and it
// tests the start polygon against the filter too. t and hitFlags must be given; the outputs after
// them may be null, apart from these two.
dtStatus dtNavMeshQuery::simpleRaycast(dtPolyRef startRef, const float* startPos, const float* endPos,
                                       const dtQueryFilter* filter, float* t, float* hitNormal,
                                       unsigned int* hitFlags, float* pathCost, float* hitHeight) const
{
    // Returns before any output is written, so the caller must look at the status first.
    if (startRef == 0 || !m_nav->isValidPolyRef(startRef))
        return DT_FAILURE | DT_INVALID_PARAM;
    // The ray is followed in the ground plane, and the cost counts horizontal distance only.
    const float dir[3] = {endPos[0] - startPos[0], 0.0f, endPos[2] - startPos[2]};
    const float lenSq = dtVdot2D(dir, dir);
    const float len = std::sqrt(lenSq);
    float tEnter = 0.0f;
    float cost = 0.0f;
    dtPolyRef cur = startRef, prev = 0, result = 0;
    float edgeA[3] = {0, 0, 0}, edgeB[3] = {0, 0, 0};
    bool haveFlags = true;
    *hitFlags = 0;
    for (int steps = 0;; ++steps)
    {
        // As in raycast: more steps than polygons is a loop of links.
        if (steps > m_nav->getPolyCount())
        {
            *t = 0.0f;
            if (hitNormal != nullptr)
                dtVset(hitNormal, 0, 0, 0);
            if (pathCost != nullptr)
                *pathCost = FLT_MAX;
            if (hitHeight != nullptr)
                *hitHeight = startPos[1];
            return DT_FAILURE | DT_INVALID_PARAM;
        }
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        m_nav->getTileAndPolyByRefUnsafe(cur, &tile, &poly);
        // The filter is tested on entering a polygon, so a refused one stops the ray at the edge
        // just crossed. The result is then the polygon before it, while the cost becomes FLT_MAX
        // to mark the way as blocked.
        if (!filter->passFilter(poly))
        {
            *t = tEnter;
            cost = FLT_MAX;
            // With no polygon passed yet the start polygon itself is the
            // answer, so the caller still learns where the ray stood.
            result = prev ? prev : cur;
            break;
        }
        float verts[DT_VERTS_PER_POLYGON * 3];
        const int nv = poly->vertCount;
        float side[DT_VERTS_PER_POLYGON];
        float along[DT_VERTS_PER_POLYGON];
        for (int i = 0; i < nv; ++i)
        {
            dtVsub(&verts[i * 3], &tile->verts[poly->verts[i] * 3], startPos);
            // With the corners taken relative to the start, side tells on which side of the ray a
            // corner lies and along how far it lies in the ray's direction, both scaled by the
            // ray's length.
            side[i] = dir[0] * verts[i * 3 + 2] - dir[2] * verts[i * 3 + 0];
            along[i] = dtVdot2D(dir, &verts[i * 3]);
        }
        float tExit = 1.0f;
        dtPolyRef next = 0;
        int exitEdge = -1;
        for (int i = 0, j = nv - 1; i < nv; j = i++)
        {
            // The ray leaves through an edge whose corners go from the positive side to the
            // negative. One of them must be clear of the line by 1e-4, which skips edges lying
            // along the ray and keeps the divisor below above zero. A ray of no length leaves
            // through no edge and ends at once with t = 1.
            const bool leaves = (side[j] > 1e-4f && side[i] <= 0.0f) || (side[j] >= 0.0f && side[i] < -1e-4f);
            if (!leaves || lenSq <= 0.0f)
                continue;
            // For a ray of (10, 0) in x and z and an edge from (5, 3) to (5, -1), relative to the
            // start, the sides are 30 and -10 and both along values 50. That gives (30 * 50 + 10 *
            // 50) / 40 / 100 = 0.5, halfway.
            const float tc = (side[j] * along[i] - side[i] * along[j]) / (side[j] - side[i]) / lenSq;
            // The earliest exit wins. When two edges tie, as they can at a shared corner, the
            // later one replaces an edge that has no link, so the ray can still go on.
            if (tc < tExit || (tc == tExit && next == 0))
            {
                tExit = tc;
                next = 0;
                for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
                    if (tile->links[k].edge == j)
                    {
                        next = tile->links[k].ref;
                        break;
                    }
                exitEdge = j;
                dtVcopy(edgeA, &tile->verts[poly->verts[j] * 3]);
                dtVcopy(edgeB, &tile->verts[poly->verts[i] * 3]);
            }
        }
        (void)exitEdge;
        // Charges the share of the ray inside this polygon, before the end test so that the last
        // polygon is counted too. With an area cost of 2, a length of 10 and a stretch from 0.3 to
        // 0.5 it adds 4.
        cost += filter->getAreaCost(poly->getArea()) * len * (tExit - tEnter);
        if (tExit > 0.9999f)
        {
            *t = 1.0f;
            result = cur;
            break;
        }
        // A start slightly outside its polygon can give an exit behind it, and t must not go
        // negative.
        tEnter = dtMax(0.0f, tExit);
        prev = cur;
        if (next != 0 && m_nav->isValidPolyRef(next))
        {
            cur = next;
            continue;
        }
        *t = tEnter;
        // The ray stopped at an edge with no usable neighbour; hitFlags then stays 0, although the
        // result polygon is known.
        result = cur;
        haveFlags = false;
        break;
    }
    if (haveFlags)
    {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        *hitFlags = dtStatusSucceed(m_nav->getTileAndPolyByRef(result, &tile, &poly)) ? poly->flags : 0;
    }
    if (hitNormal != nullptr)
    {
        dtVset(hitNormal, 0, 0, 0);
        if (*t != 1.0f)
        {
            // The normal is the edge turned a quarter, facing back against the ray. For the edge
            // from (5, 3) to (5, -1), hit by a ray along x, it is (-4, 0, 0) before normalising.
            dtVset(hitNormal, edgeB[2] - edgeA[2], 0.0f, edgeA[0] - edgeB[0]);
            dtVnormalize(hitNormal);
        }
    }
    if (pathCost != nullptr)
        *pathCost = cost;
    if (hitHeight != nullptr)
    {
        float p[3];
        dtVlerp(p, startPos, endPos, *t);
        float h = p[1];
        // Without a polygon height the height of the straight line at the stop is used.
        if (dtStatusFailed(getPolyHeight(result, p, &h)))
            h = p[1];
        *hitHeight = h;
    }
    return DT_SUCCESS;
}

// Searches breadth first from the start polygon for one that contains endPos. If none is reached,
// the result is the point nearest to endPos on the edges of the polygons visited, which makes a
// move into a wall slide along it. visited receives the chain of polygons from the start to the
// one chosen. The method is const but clears the small node pool that findLocalNeighbourhood uses
// too, so the two must not run at once on one query object.
dtStatus dtNavMeshQuery::moveAlongSurface(dtPolyRef startRef, const float* startPos, const float* endPos,
                                          const dtQueryFilter* filter, float* resultPos, dtPolyRef* visited,
                                          int* visitedCount, int maxVisitedSize) const
{
    *visitedCount = 0;
    if (startRef == 0 || !m_nav->isValidPolyRef(startRef))
        return DT_FAILURE | DT_INVALID_PARAM;
    {
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        m_nav->getTileAndPolyByRefUnsafe(startRef, &tile, &poly);
        if (!filter->passFilter(poly))
            return DT_FAILURE;
    }
    dtStatus status = DT_SUCCESS;
    dtNode* stack[NAV_MAX_STACK];
    int nstack = 0;
    m_tinyNodePool->clear();
    dtNode* startNode = m_tinyNodePool->getNode(startRef);
    // Closed here means already queued, not finished: it keeps a polygon from entering the queue
    // twice.
    startNode->pidxAndFlags = DT_NODE_CLOSED;
    startNode->cost = 0;
    startNode->total = 0;
    startNode->id = startRef;
    stack[nstack++] = startNode;

    float bestPos[3];
    float bestDist = FLT_MAX;
    dtNode* bestNode = nullptr;
    dtVcopy(bestPos, startPos);
    float searchPos[3];
    // The search stays within a circle around the middle of the move. From (0, 0, 0) to (4, 0, 0)
    // the centre is (2, 0, 0) and the radius 2.001, just enough to hold both ends.
    dtVlerp(searchPos, startPos, endPos, 0.5f);
    const float searchRadSqr = dtSqr(dtVdist(startPos, endPos) / 2.0f + 0.001f);
    float verts[DT_VERTS_PER_POLYGON * 3];

    while (nstack)
    {
        // Taking from the front and shifting the rest keeps the order first in, first out, so
        // polygons fewer steps from the start come first.
        dtNode* curNode = stack[0];
        for (int i = 0; i < nstack - 1; ++i)
            stack[i] = stack[i + 1];
        nstack--;
        const dtPolyRef curRef = curNode->id;
        const dtMeshTile* curTile = nullptr;
        const dtPoly* curPoly = nullptr;
        m_nav->getTileAndPolyByRefUnsafe(curRef, &curTile, &curPoly);
        const int nverts = NavGatherVerts(curTile, curPoly, verts);
        if (dtPointInPolygon(endPos, verts, nverts))
        {
            bestNode = curNode;
            dtVcopy(bestPos, endPos);
            break;
        }
        for (int i = 0, j = nverts - 1; i < nverts; j = i++)
        {
            const int MAX_NEIS = 8;
            int nneis = 0;
            dtPolyRef neis[MAX_NEIS];
            // A border edge finds its neighbours through links, possibly several. An inner edge
            // stores its one neighbour as index plus one, so 7 means polygon 6 of the same tile
            // and 0 means a wall.
            if (curPoly->neis[j] & DT_EXT_LINK)
            {
                for (unsigned int k = curPoly->firstLink; k != DT_NULL_LINK; k = curTile->links[k].next)
                {
                    const dtLink* link = &curTile->links[k];
                    if (link->edge == j && link->ref != 0)
                    {
                        const dtMeshTile* neiTile = nullptr;
                        const dtPoly* neiPoly = nullptr;
                        if (dtStatusFailed(m_nav->getTileAndPolyByRef(link->ref, &neiTile, &neiPoly)))
                            continue;
                        if (filter->passFilter(neiPoly) && nneis < MAX_NEIS)
                            neis[nneis++] = link->ref;
                    }
                }
            }
            else if (curPoly->neis[j])
            {
                const unsigned int idx = static_cast<unsigned int>(curPoly->neis[j] - 1);
                const dtPolyRef ref = m_nav->getPolyRefBase(curTile) | idx;
                if (filter->passFilter(&curTile->polys[idx]))
                    neis[nneis++] = ref;
            }
            const float* vj = &verts[j * 3];
            const float* vi = &verts[i * 3];
            float tseg;
            const float distSqr = dtDistancePtSegSqr2D(endPos, vj, vi, tseg);
            // The strict comparison keeps the polygon found first when two share the nearest
            // point, and with it the shorter chain.
            if (distSqr < bestDist)
            {
                dtVlerp(bestPos, vj, vi, tseg);
                bestDist = distSqr;
                bestNode = curNode;
            }
            for (int k = 0; k < nneis; ++k)
            {
                dtNode* neighbourNode = m_tinyNodePool->getNode(neis[k]);
                if (neighbourNode == nullptr || neighbourNode->isClosed())
                    continue;
                float tt;
                // A neighbour whose edge lies outside the circle is not closed, so it can still be
                // entered through another edge.
                if (dtDistancePtSegSqr2D(searchPos, vj, vi, tt) > searchRadSqr)
                    continue;
                if (nstack < NAV_MAX_STACK)
                {
                    // The parent index lets the chain be walked back from the best polygon. The
                    // node is closed only once it has a place in the queue, so one turned away by
                    // a full queue can be tried again later.
                    neighbourNode->setPidx(m_tinyNodePool->getNodeIdx(curNode));
                    neighbourNode->pidxAndFlags |= DT_NODE_CLOSED;
                    stack[nstack++] = neighbourNode;
                }
            }
        }
    }
    if (bestNode != nullptr && visited != nullptr && maxVisitedSize > 0)
        status |= WriteReversedChain(m_tinyNodePool, bestNode, visited, visitedCount, maxVisitedSize);
    dtVcopy(resultPos, bestPos);
    return status;
}

// Gathers the polygons around a point breadth first, through portals that come within the radius,
// and keeps only those that do not overlap in the ground plane. The set can therefore be treated
// as a flat map, even where floors lie above each other. The start polygon comes first, with
// parent 0, and is not tested against the filter; each other entry names the polygon it was
// reached from.
dtStatus dtNavMeshQuery::findLocalNeighbourhood(dtPolyRef startRef, const float* centerPos, float radius,
                                                const dtQueryFilter* filter, dtPolyRef* resultRef,
                                                dtPolyRef* resultParent, int* resultCount, int maxResult) const
{
    *resultCount = 0;
    if (startRef == 0 || !m_nav->isValidPolyRef(startRef))
        return DT_FAILURE | DT_INVALID_PARAM;
    dtNode* stack[NAV_MAX_STACK];
    int nstack = 0;
    m_tinyNodePool->clear();
    dtNode* startNode = m_tinyNodePool->getNode(startRef);
    startNode->pidxAndFlags = DT_NODE_CLOSED;
    stack[nstack++] = startNode;
    const float radiusSqr = dtSqr(radius);
    float pa[DT_VERTS_PER_POLYGON * 3];
    float pb[DT_VERTS_PER_POLYGON * 3];
    dtStatus status = DT_SUCCESS | DT_BUFFER_TOO_SMALL;
    int n = 0;
    if (maxResult > 0)
    {
        resultRef[n] = startRef;
        if (resultParent)
            resultParent[n] = 0;
        ++n;
        status = DT_SUCCESS;
    }
    while (nstack)
    {
        dtNode* curNode = stack[0];
        for (int i = 0; i < nstack - 1; ++i)
            stack[i] = stack[i + 1];
        nstack--;
        const dtPolyRef curRef = curNode->id;
        const dtMeshTile* curTile = nullptr;
        const dtPoly* curPoly = nullptr;
        m_nav->getTileAndPolyByRefUnsafe(curRef, &curTile, &curPoly);
        for (unsigned int i = curPoly->firstLink; i != DT_NULL_LINK; i = curTile->links[i].next)
        {
            const dtLink* link = &curTile->links[i];
            const dtPolyRef neighbourRef = link->ref;
            if (!neighbourRef)
                continue;
            // The node is taken from the pool before the tests below, so a refused neighbour uses
            // up a slot as well. An exhausted pool makes getNode return null, and the neighbour is
            // passed over.
            dtNode* neighbourNode = m_tinyNodePool->getNode(neighbourRef);
            if (neighbourNode == nullptr || neighbourNode->isClosed())
                continue;
            const dtMeshTile* neighbourTile = nullptr;
            const dtPoly* neighbourPoly = nullptr;
            if (dtStatusFailed(m_nav->getTileAndPolyByRef(neighbourRef, &neighbourTile, &neighbourPoly)))
                continue;
            if (neighbourPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION || !filter->passFilter(neighbourPoly))
                continue;
            float va[3], vb[3];
            if (dtStatusFailed(getPortalPoints(curRef, curPoly, curTile, neighbourRef, neighbourPoly, neighbourTile,
                                               va, vb)))
                continue;
            float tseg;
            if (dtDistancePtSegSqr2D(centerPos, va, vb, tseg) > radiusSqr)
                continue;
            // Closed before the overlap test, so a polygon refused for overlapping is not weighed
            // again from another side.
            neighbourNode->pidxAndFlags |= DT_NODE_CLOSED;
            neighbourNode->setPidx(m_tinyNodePool->getNodeIdx(curNode));
            const int npa = NavGatherVerts(neighbourTile, neighbourPoly, pa);
            bool overlap = false;
            for (int j = 0; j < n; ++j)
            {
                const dtPolyRef pastRef = resultRef[j];
                bool connected = false;
                // Earlier results that the current polygon links to are exempt from the overlap
                // test.
                for (unsigned int k = curPoly->firstLink; k != DT_NULL_LINK; k = curTile->links[k].next)
                    if (curTile->links[k].ref == pastRef)
                    {
                        connected = true;
                        break;
                    }
                if (connected)
                    continue;
                const dtMeshTile* pastTile = nullptr;
                const dtPoly* pastPoly = nullptr;
                m_nav->getTileAndPolyByRefUnsafe(pastRef, &pastTile, &pastPoly);
                const int npb = NavGatherVerts(pastTile, pastPoly, pb);
                if (dtOverlapPolyPoly2D(pa, npa, pb, npb))
                {
                    overlap = true;
                    break;
                }
            }
            // An overlapping polygon is not queued either, so the search does not spread through
            // it onto another level.
            if (overlap)
                continue;
            if (n < maxResult)
            {
                resultRef[n] = neighbourRef;
                if (resultParent)
                    resultParent[n] = curRef;
                ++n;
            }
            else
                status |= DT_BUFFER_TOO_SMALL;
            // A polygon left out of a full result is still queued, while one that meets a full
            // queue stays in the result but is not expanded.
            if (nstack < NAV_MAX_STACK)
                stack[nstack++] = neighbourNode;
        }
    }
    *resultCount = n;
    return status;
}

// Writes the polygon's edges as segments of six floats, two end points each. With segmentRefs null
// only walls are wanted; with it set, openings are written too, each with the polygon behind it,
// and walls have ref 0.
dtStatus dtNavMeshQuery::getPolyWallSegments(dtPolyRef ref, const dtQueryFilter* filter, float* segmentVerts,
                                             dtPolyRef* segmentRefs, int* segmentCount, int maxSegments) const
{
    *segmentCount = 0;
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(m_nav->getTileAndPolyByRef(ref, &tile, &poly)))
        return DT_FAILURE | DT_INVALID_PARAM;
    int n = 0;
    dtSegInterval ints[NAV_MAX_INTERVAL];
    const bool storePortals = segmentRefs != nullptr;
    dtStatus status = DT_SUCCESS;
    auto emit = [&](const float* a, const float* b, dtPolyRef r) {
        if (n < maxSegments)
        {
            dtVcopy(&segmentVerts[n * 6], a);
            dtVcopy(&segmentVerts[n * 6 + 3], b);
            if (storePortals)
                segmentRefs[n] = r;
            n++;
        }
        else
            status |= DT_BUFFER_TOO_SMALL;
    };
    for (int i = 0, j = static_cast<int>(poly->vertCount) - 1; i < static_cast<int>(poly->vertCount); j = i++)
    {
        const float* vj = &tile->verts[poly->verts[j] * 3];
        const float* vi = &tile->verts[poly->verts[i] * 3];
        if (poly->neis[j] & DT_EXT_LINK)
        {
            int nints = 0;
            for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
            {
                const dtLink* link = &tile->links[k];
                if (link->edge != j || link->ref == 0)
                    continue;
                const dtMeshTile* neiTile = nullptr;
                const dtPoly* neiPoly = nullptr;
                if (dtStatusFailed(m_nav->getTileAndPolyByRef(link->ref, &neiTile, &neiPoly)))
                    continue;
                if (filter->passFilter(neiPoly))
                    insertInterval(ints, nints, NAV_MAX_INTERVAL, link->bmin, link->bmax, link->ref);
            }
            // End markers just outside the edge make the stretches before the first link and after
            // the last look like ordinary gaps. With no links at all, the one gap from 0 to 255
            // gives the whole edge as a wall.
            insertInterval(ints, nints, NAV_MAX_INTERVAL, -1, 0, 0);
            insertInterval(ints, nints, NAV_MAX_INTERVAL, 255, 256, 0);
            // Starts at the second entry, since each step looks back at the one before. A single
            // link [51,204] gives a portal from 0.2 to 0.8 of the edge and walls from 0 to 0.2 and
            // from 0.8 to 1.
            for (int k = 1; k < nints; ++k)
            {
                if (storePortals && ints[k].ref)
                {
                    float a[3], b[3];
                    dtVlerp(a, vj, vi, ints[k].tmin / 255.0f);
                    dtVlerp(b, vj, vi, ints[k].tmax / 255.0f);
                    emit(a, b, ints[k].ref);
                }
                // Links that meet exactly, one ending where the next begins, leave no wall between
                // them.
                if (ints[k - 1].tmax != ints[k].tmin)
                {
                    float a[3], b[3];
                    dtVlerp(a, vj, vi, ints[k - 1].tmax / 255.0f);
                    dtVlerp(b, vj, vi, ints[k].tmin / 255.0f);
                    emit(a, b, 0);
                }
            }
        }
        else
        {
            dtPolyRef neiRef = 0;
            if (poly->neis[j])
            {
                const unsigned int idx = static_cast<unsigned int>(poly->neis[j] - 1);
                neiRef = m_nav->getPolyRefBase(tile) | idx;
                // When only walls are wanted, an inner edge with a neighbour the filter accepts is
                // open and is left out.
                if (!storePortals && filter->passFilter(&tile->polys[idx]))
                    continue;
            }
            emit(vj, vi, neiRef);
        }
    }
    *segmentCount = n;
    return status;
}
