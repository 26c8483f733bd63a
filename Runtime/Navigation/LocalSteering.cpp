// Local boundary, proximity grid and obstacle-avoidance sampling.
#include "Runtime/Navigation/LocalSteering.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

#include "Runtime/Navigation/NavMeshMath.h"

namespace
{
// Grid items keep their cell in 16 bits: coordinates beyond that (and NaN)
// are held at the range's edge instead of wrapping into another cell.
int NavGridCell(float v, float inv)
{
    // floor, not a plain cast, keeps negative coordinates in their own cells: -0.5 goes to cell
    // -1, while a cast would fold it into cell 0.
    const float c = std::floor(v * inv);
    // The negated comparison is also true for NaN, which the next line then sends to cell 0.
    // Without it NaN would reach the integer cast, whose result is undefined.
    if (!(c >= -32767.0f))
        return c != c ? 0 : -32767;
    return c > 32767.0f ? 32767 : static_cast<int>(c);
}

inline int NavGridHash(int x, int y, int n)
{
    // Masking with n - 1 only covers every bucket when n is a power of two, which init ensures.
    // The unsigned casts let negative cells and overflowing products wrap in a defined way.
    return static_cast<int>((static_cast<unsigned int>(x) * 73856093u ^ static_cast<unsigned int>(y) * 19349663u) &
                            static_cast<unsigned int>(n - 1));
}
} // namespace

dtLocalBoundary::dtLocalBoundary() : m_nsegs(0) { reset(); }

void dtLocalBoundary::reset()
{
    dtVset(m_center, FLT_MAX, FLT_MAX, FLT_MAX);
    m_nsegs = 0;
}

// Keeps the segments sorted by ascending distance, nearest first. When the list is full a nearer
// segment pushes out the furthest one, and a segment no nearer than the last is dropped. s holds
// six floats, the two end points.
void dtLocalBoundary::addSegment(float dist, const float* s)
{
    Segment* seg = nullptr;
    if (m_nsegs == 0)
        seg = &m_segs[0];
    else if (dist >= m_segs[m_nsegs - 1].d)
    {
        if (m_nsegs >= MAX_LOCAL_SEGS)
            return;
        seg = &m_segs[m_nsegs];
    }
    else
    {
        int i = 0;
        for (; i < m_nsegs; ++i)
            if (dist <= m_segs[i].d)
                break;
        // A distance that is not a number is below none of the kept ones:
        // it would go after the last, and with every slot taken that is
        // past the list.
        if (i >= MAX_LOCAL_SEGS)
            return;
        const int tgt = i + 1;
        // With distances 1, 4, 9 and a new 3, i is 1 and the entries 4 and 9 move up one slot. In
        // a full list the second limit is the smaller one, so the last entry is overwritten
        // instead of being moved past the array.
        const int n = dtMin(m_nsegs - i, MAX_LOCAL_SEGS - tgt);
        if (n > 0)
            std::memmove(&m_segs[tgt], &m_segs[i], sizeof(Segment) * static_cast<size_t>(n));
        seg = &m_segs[i];
    }
    seg->d = dist;
    std::memcpy(seg->s, s, sizeof(float) * 6);
    if (m_nsegs < MAX_LOCAL_SEGS)
        m_nsegs++;
}

// Rebuilds the boundary from scratch around pos. A zero ref empties it and puts the centre back at
// FLT_MAX, so the centre cannot be mistaken for a real position.
void dtLocalBoundary::update(dtPolyRef ref, const float* pos, float collisionQueryRange,
                             const dtNavMeshQuery* query, const dtQueryFilter* filter)
{
    const int MAX_POLYS = 16;
    const int MAX_SEGS_PER_POLY = 18;
    if (!ref)
    {
        reset();
        return;
    }
    dtVcopy(m_center, pos);
    dtPolyRef polys[MAX_POLYS];
    int npolys = 0;
    query->findLocalNeighbourhood(ref, pos, collisionQueryRange, filter, polys, nullptr, &npolys, MAX_POLYS);
    m_nsegs = 0;
    float segs[MAX_SEGS_PER_POLY * 6];
    dtPolyRef segRefs[MAX_SEGS_PER_POLY];
    for (int j = 0; j < npolys; ++j)
    {
        int nsegs = 0;
        query->getPolyWallSegments(polys[j], filter, segs, segRefs, &nsegs, MAX_SEGS_PER_POLY);
        for (int k = 0; k < nsegs; ++k)
        {
            // A segment with a neighbour that the filter lets through is an opening, not a wall.
            // Those with no neighbour, or with one the filter rejects, are kept as obstacles.
            if (segRefs[k] != 0 && query->passRef(segRefs[k], filter))
                continue;
            const float* s = &segs[k * 6];
            float tseg;
            const float distSqr = dtDistancePtSegSqr2D(pos, s, s + 3, tseg);
            if (distSqr > dtSqr(collisionQueryRange))
                continue;
            // The stored distance is squared, as is the range it was tested against. The order is
            // the same as for real distances, but readers of d must not take it for a length.
            addSegment(distSqr, s);
        }
    }
}

dtProximityGrid* dtAllocProximityGrid()
{
    // The memory comes from dtAlloc and the object is built in place, so it must be released
    // through dtFreeProximityGrid, never with delete.
    void* mem = dtAlloc(sizeof(dtProximityGrid));
    return mem ? new (mem) dtProximityGrid : nullptr;
}

void dtFreeProximityGrid(dtProximityGrid* grid)
{
    if (grid == nullptr)
        return;
    grid->~dtProximityGrid();
    dtFree(grid);
}

dtProximityGrid::dtProximityGrid()
    : m_invCellSizeX(1), m_invCellSizeY(1), m_pool(nullptr), m_poolHead(0), m_poolSize(0), m_buckets(nullptr),
      m_bucketsSize(0)
{
    m_bounds[0] = m_bounds[1] = 0xffff;
    m_bounds[2] = m_bounds[3] = -0xffff;
}

dtProximityGrid::~dtProximityGrid()
{
    dtFree(m_buckets);
    dtFree(m_pool);
}

// Allocates the item pool and the hash buckets, replacing any earlier ones, and leaves the grid
// empty with a cell size of 1. If either allocation fails, both are released and the pointers
// nulled, which addItem and queryItems treat as an empty grid.
bool dtProximityGrid::init(int poolSize)
{
    // Pool indices are 16 bits wide and 0xffff marks the end of a chain. With at most 65535 items
    // the highest index is 65534, so no item can be taken for the end mark.
    poolSize = dtClamp(poolSize, 1, 65535);
    m_bucketsSize = static_cast<int>(dtNextPow2(static_cast<unsigned int>(poolSize)));
    m_poolSize = poolSize;
    dtFree(m_buckets);
    dtFree(m_pool);
    m_buckets = static_cast<unsigned short*>(dtAlloc(sizeof(unsigned short) * static_cast<size_t>(m_bucketsSize)));
    m_pool = static_cast<Item*>(dtAlloc(sizeof(Item) * static_cast<size_t>(m_poolSize)));
    if (m_buckets == nullptr || m_pool == nullptr)
    {
        dtFree(m_buckets);
        dtFree(m_pool);
        m_buckets = nullptr;
        m_pool = nullptr;
        m_poolSize = m_bucketsSize = 0;
        return false;
    }
    clear();
    m_invCellSizeX = m_invCellSizeY = 1.0f;
    return true;
}

void dtProximityGrid::clear()
{
    // Filling with 0xff bytes sets every bucket to 0xffff, the empty chain. The pool needs no
    // wiping, since its items are reached only through the buckets.
    if (m_buckets != nullptr)
        std::memset(m_buckets, 0xff, sizeof(unsigned short) * static_cast<size_t>(m_bucketsSize));
    m_poolHead = 0;
    // The inverted bounds make the first addItem set all four sides, and they leave a query of an
    // empty grid with no cells to visit.
    m_bounds[0] = m_bounds[1] = 0xffff;
    m_bounds[2] = m_bounds[3] = -0xffff;
}

// Chains are linked by index, not by pointer, so raw copies of the buckets and of the used part of
// the pool stay valid here. Buffers are reallocated only when the sizes differ. A source without
// buffers leaves this grid unchanged.
bool dtProximityGrid::copyFrom(const dtProximityGrid& other)
{
    if (other.m_pool == nullptr || other.m_buckets == nullptr)
        return false;
    if ((m_poolSize != other.m_poolSize || m_bucketsSize != other.m_bucketsSize) &&
        (!init(other.m_poolSize) || m_bucketsSize != other.m_bucketsSize))
        return false;
    std::memcpy(m_buckets, other.m_buckets, sizeof(unsigned short) * static_cast<size_t>(m_bucketsSize));
    std::memcpy(m_pool, other.m_pool, sizeof(Item) * static_cast<size_t>(other.m_poolHead));
    m_poolHead = other.m_poolHead;
    for (int k = 0; k < 4; ++k)
        m_bounds[k] = other.m_bounds[k];
    m_invCellSizeX = other.m_invCellSizeX;
    m_invCellSizeY = other.m_invCellSizeY;
    return true;
}

void dtProximityGrid::resetCellSize(float cellSizeX, float cellSizeY)
{
    // Stored items carry cell numbers computed with the old size, so they have to go before the
    // size changes. Call this after init, which puts the size back to 1, and before adding items.
    clear();
    m_invCellSizeX = 1.0f / cellSizeX;
    m_invCellSizeY = 1.0f / cellSizeY;
}

// Enters the id once in every cell its bounds (min x, min y, max x, max y) touch. With cells of
// size 2, a box from 1 to 5 in x and within one row covers cells 0 to 2 and uses three pool items.
// When the pool runs out, the remaining cells are left without the id.
void dtProximityGrid::addItem(unsigned short id, const float* bounds)
{
    if (m_pool == nullptr)
        return;
    const int iminx = NavGridCell(bounds[0], m_invCellSizeX);
    const int iminy = NavGridCell(bounds[1], m_invCellSizeY);
    const int imaxx = NavGridCell(bounds[2], m_invCellSizeX);
    const int imaxy = NavGridCell(bounds[3], m_invCellSizeY);
    m_bounds[0] = dtMin(m_bounds[0], iminx);
    m_bounds[1] = dtMin(m_bounds[1], iminy);
    m_bounds[2] = dtMax(m_bounds[2], imaxx);
    m_bounds[3] = dtMax(m_bounds[3], imaxy);
    for (int y = iminy; y <= imaxy; ++y)
        for (int x = iminx; x <= imaxx; ++x)
        {
            if (m_poolHead >= m_poolSize)
                return;
            const int h = NavGridHash(x, y, m_bucketsSize);
            const unsigned short idx = static_cast<unsigned short>(m_poolHead);
            m_poolHead++;
            Item& item = m_pool[idx];
            item.x = static_cast<short>(x);
            item.y = static_cast<short>(y);
            item.id = id;
            // The new item becomes the head of its chain, so a bucket is walked from the latest
            // addition to the earliest.
            item.next = m_buckets[h];
            m_buckets[h] = idx;
        }
}

// Collects the distinct ids in the cells under bounds and returns how many were written, at most
// maxIds. The match is by cell, not by exact box, so callers may get ids whose own bounds lie
// outside the query.
int dtProximityGrid::queryItems(const float* bounds, unsigned short* ids, int maxIds, int flags) const
{
    if (m_pool == nullptr || maxIds <= 0)
        return 0;
    // Clamping to the occupied range stops a large query from walking cells that never received an
    // item.
    const int iminx = dtMax(NavGridCell(bounds[0], m_invCellSizeX), m_bounds[0]);
    const int iminy = dtMax(NavGridCell(bounds[1], m_invCellSizeY), m_bounds[1]);
    const int imaxx = dtMin(NavGridCell(bounds[2], m_invCellSizeX), m_bounds[2]);
    const int imaxy = dtMin(NavGridCell(bounds[3], m_invCellSizeY), m_bounds[3]);
    int n = 0;
    auto walkCell = [&](int x, int y, bool checkDuplicates, int gatheredBefore) {
        const int h = NavGridHash(x, y, m_bucketsSize);
        for (unsigned short idx = m_buckets[h]; idx != 0xffff; idx = m_pool[idx].next)
        {
            const Item& item = m_pool[idx];
            // Different cells can share a bucket, so the stored coordinates decide whether an item
            // belongs to this cell.
            if (item.x != x || item.y != y)
                continue;
            bool seen = false;
            // Only ids gathered before this cell are compared, because one addItem call enters its
            // id just once per cell.
            for (int k = 0; checkDuplicates && k < gatheredBefore; ++k)
                if (ids[k] == item.id)
                {
                    seen = true;
                    break;
                }
            if (seen)
                continue;
            ids[n++] = item.id;
            if (n >= maxIds)
                return true;
        }
        return false;
    };
    if (iminx == imaxx && iminy == imaxy)
    {
        // With a single cell no id can come from a second one, so the duplicate search is skipped.
        walkCell(iminx, iminy, false, 0);
        return n;
    }
    // The flags reverse the walk, which matters when maxIds cuts the result short, as the cells
    // visited first win. With flag 1 and columns 3 to 5 the order is 5, 4, 3.
    const bool downY = (flags & 2) != 0, downX = (flags & 1) != 0;
    for (int yi = iminy; yi <= imaxy; ++yi)
    {
        const int y = downY ? imaxy - (yi - iminy) : yi;
        for (int xi = iminx; xi <= imaxx; ++xi)
        {
            const int x = downX ? imaxx - (xi - iminx) : xi;
            if (walkCell(x, y, true, n))
                return n;
        }
    }
    return n;
}

dtObstacleAvoidanceQuery* dtAllocObstacleAvoidanceQuery()
{
    void* mem = dtAlloc(sizeof(dtObstacleAvoidanceQuery));
    return mem ? new (mem) dtObstacleAvoidanceQuery : nullptr;
}

void dtFreeObstacleAvoidanceQuery(dtObstacleAvoidanceQuery* query)
{
    if (query == nullptr)
        return;
    query->~dtObstacleAvoidanceQuery();
    dtFree(query);
}

dtObstacleAvoidanceQuery::dtObstacleAvoidanceQuery() : m_invHorizTime(0), m_invVmax(0), m_ncircles(0), m_nsegments(0)
{
    std::memset(&m_params, 0, sizeof(m_params));
}

void dtObstacleAvoidanceQuery::reset()
{
    m_ncircles = 0;
    m_nsegments = 0;
}

// Stores the obstacle for the next sampling; circles beyond MAX_CIRCLES are ignored. The
// directions dp and np are not set here: prepare derives them once the agent's position is known.
void dtObstacleAvoidanceQuery::addCircle(const float* pos, float rad, float weight, const float* vel,
                                         const float* dvel)
{
    if (m_ncircles >= MAX_CIRCLES)
        return;
    dtObstacleCircle& c = m_circles[m_ncircles++];
    dtVcopy(c.p, pos);
    c.rad = rad;
    c.weight = weight;
    dtVcopy(c.vel, vel);
    dtVcopy(c.dvel, dvel);
}

void dtObstacleAvoidanceQuery::addSegment(const float* p, const float* q)
{
    if (m_nsegments >= MAX_SEGMENTS)
        return;
    dtObstacleSegment& s = m_segments[m_nsegments++];
    dtVcopy(s.p, p);
    dtVcopy(s.q, q);
}

// Computes per obstacle what does not depend on the candidate velocity, so it must run after the
// obstacles are added and before processSample. vmax and horizTime are divided by and must not be
// zero.
void dtObstacleAvoidanceQuery::prepare(const float* pos, const float* dvel, float vmax,
                                       const dtObstacleAvoidanceParams* params)
{
    for (int i = 0; i < m_ncircles; ++i)
    {
        dtObstacleCircle& c = m_circles[i];
        dtVsub(c.dp, c.p, pos);
        // An obstacle at the agent's own position gives no direction, so x is taken, which keeps
        // the normalisation from dividing by zero.
        if (dtVlenSqr(c.dp) < 1e-5f)
            c.dp[0] = 1.0f;
        dtVnormalize(c.dp);
        float dv[3];
        dtVsub(dv, c.dvel, dvel);
        // The sign tells to which side the circle wants to move relative to the agent, and np is
        // the perpendicular on that side. For dp = (1,0,0) and a desired velocity difference of
        // (0,0,1), a is -1 and np becomes (0,0,1).
        const float a = dv[0] * c.dp[2] - dv[2] * c.dp[0];
        if (a < 0.01f)
        {
            c.np[0] = -c.dp[2];
            c.np[2] = c.dp[0];
        }
        else
        {
            c.np[0] = c.dp[2];
            c.np[2] = -c.dp[0];
        }
        c.np[1] = 0.0f;
    }
    for (int i = 0; i < m_nsegments; ++i)
    {
        dtObstacleSegment& s = m_segments[i];
        float t;
        // The limit is squared: a wall closer than 0.01 counts as touched.
        s.touch = dtDistancePtSegSqr2D(pos, s.p, s.q, t) < 1e-4f;
    }
    m_params = *params;
    m_invHorizTime = 1.0f / m_params.horizTime;
    m_invVmax = 1.0f / vmax;
}

// Scores one candidate velocity, lower being better. It finds the earliest hit with any circle or
// wall, capped at horizTime, and adds penalties for leaving the desired and current velocities,
// for the passing side and for an early hit.
float dtObstacleAvoidanceQuery::processSample(const float* vcand, float, const float* pos, float rad,
                                              const float* vel, const float* dvel, const float*)
{
    float tmin = m_params.horizTime;
    float side = 0.0f;
    for (int i = 0; i < m_ncircles; ++i)
    {
        const dtObstacleCircle& c = m_circles[i];
        float vab[3];
        vab[0] = vcand[0] - (vel[0] + c.weight * (c.vel[0] - vel[0]));
        vab[1] = 0.0f;
        vab[2] = vcand[2] - (vel[2] + c.weight * (c.vel[2] - vel[2]));
        // Moving towards np costs, moving the other way does not. With dp = (1,0,0) and np =
        // (0,0,1), a relative velocity of (0,0,0.25) adds 0.5, and (0,0,-0.25) is clamped to 0.
        side += dtClamp(dtMin(dtVdot2D(c.dp, vab) * 0.5f + 0.5f, dtVdot2D(c.np, vab) * 2.0f), 0.0f, 1.0f);
        float s[3];
        dtVsub(s, c.p, pos);
        const float r = rad + c.rad;
        const float a = dtVdot2D(vab, vab);
        if (a < 0.0001f)
            continue;
        // Solves for the times at which the centres are r apart. A circle 4 ahead with r = 1 and
        // closing speed 2 gives a = 4, b = 8, cc = 15 and d = 4, so contact starts at (8 - 2) / 4
        // = 1.5.
        const float b = dtVdot2D(vab, s);
        const float cc = dtVdot2D(s, s) - r * r;
        const float d = b * b - a * cc;
        if (d < 0.0f)
            continue;
        const float rd = std::sqrt(d);
        float htmin = (b - rd) / a;
        const float htmax = (b + rd) / a;
        // The circles already overlap. Half the time since entry stands in for the hit time, so
        // moving deeper scores worse than backing out: at distance 0.5 with r = 1 and speed 1 it
        // is 0.25 going in and 0.75 going out.
        if (htmin < 0.0f && htmax > 0.0f)
            htmin = -htmin * 0.5f;
        if (htmin >= 0.0f && htmin < tmin)
            tmin = htmin;
    }
    if (m_ncircles > 0)
        side /= static_cast<float>(m_ncircles);
    float segMin = m_params.horizTime;
    for (int i = 0; i < m_nsegments; ++i)
    {
        const dtObstacleSegment& seg = m_segments[i];
        if (seg.touch)
        {
            float sdir[3];
            dtVsub(sdir, seg.q, seg.p);
            // The side test depends on the order of p and q. For p to q along +x, only candidates
            // with negative z leave the wall; the rest, including a zero velocity, count as an
            // immediate hit.
            if (sdir[2] * vcand[0] - sdir[0] * vcand[2] > 0.0f)
                continue;
            segMin = 0.0f;
            break;
        }
        float v[3], w[3];
        dtVsub(v, seg.q, seg.p);
        dtVsub(w, pos, seg.p);
        const float dd = vcand[2] * v[0] - vcand[0] * v[2];
        if (std::fabs(dd) < 1e-6f)
            continue;
        // t is the time at which the path meets the wall's line, and sParam the place along the
        // wall from 0 to 1. From the origin at velocity (0,0,1), a wall from (-1,0,2) to (1,0,2)
        // gives t = 2 and sParam = 0.5.
        const float t = (v[2] * w[0] - v[0] * w[2]) / dd;
        if (t < 0.0f)
            continue;
        const float sParam = (vcand[2] * w[0] - vcand[0] * w[2]) / dd;
        if (sParam < 0.0f || sParam > 1.0f)
            continue;
        segMin = dtMin(segMin, t);
    }
    // Doubling makes walls weigh less than circles: a wall reached after 1 counts like a circle
    // reached after 2.
    tmin = dtMin(tmin, segMin * 2.0f);
    const float vpen = m_params.weightDesVel * (dtVdist2D(vcand, dvel) * m_invVmax);
    const float vcpen = m_params.weightCurVel * (dtVdist2D(vcand, vel) * m_invVmax);
    const float spen = m_params.weightSide * side;
    // The 0.1 keeps the division finite for an immediate hit, which costs 10 times the weight,
    // against about 0.91 times when nothing is hit within horizTime.
    const float tpen = m_params.weightToi * (1.0f / (tmin * m_invHorizTime + 0.1f));
    return vpen + vcpen + spen + tpen;
}

// Searches for the cheapest velocity by scoring a ring pattern, moving to the best sample and
// repeating at half the scale. Returns the number of samples scored. With no obstacles it hands
// back dvel unscored, and with almost no vmax it gives zero.
int dtObstacleAvoidanceQuery::sampleVelocityAdaptive(const float* pos, float rad, float vmax, const float* vel,
                                                     const float* dvel, const float* target, float* nvel,
                                                     const dtObstacleAvoidanceParams* params)
{
    if (m_ncircles == 0 && m_nsegments == 0)
    {
        dtVcopy(nvel, dvel);
        return 0;
    }
    dtVset(nvel, 0, 0, 0);
    if (vmax < 1e-5f)
        return 0;
    prepare(pos, dvel, vmax, params);
    const int MAX_PATTERN_DIVS = 32;
    const int MAX_PATTERN_RINGS = 4;
    float pat[(MAX_PATTERN_DIVS * MAX_PATTERN_RINGS + 1) * 2];
    int npat = 0;
    // The clamps keep the pattern inside pat and stop the divisions below from meeting a zero.
    const int ndivs = dtClamp(static_cast<int>(m_params.adaptiveDivs), 1, MAX_PATTERN_DIVS);
    const int nrings = dtClamp(static_cast<int>(m_params.adaptiveRings), 1, MAX_PATTERN_RINGS);
    const int depth = static_cast<int>(m_params.adaptiveDepth);
    const float da = (1.0f / static_cast<float>(ndivs)) * 3.14159265f * 2.0f;
    const float dang = std::atan2(dvel[2], dvel[0]);
    pat[npat * 2 + 0] = 0;
    pat[npat * 2 + 1] = 0;
    npat++;
    for (int j = 0; j < nrings; ++j)
    {
        const float r = static_cast<float>(nrings - j) / static_cast<float>(nrings);
        // Every ring starts in the direction of dvel, with odd ones turned by half a step so that
        // their samples fall between those of the neighbouring rings.
        float a = dang + ((j & 1) ? 0.5f * da : 0.0f);
        for (int i = 0; i < ndivs; ++i)
        {
            pat[npat * 2 + 0] = std::cos(a) * r;
            pat[npat * 2 + 1] = std::sin(a) * r;
            npat++;
            a += da;
        }
    }
    // The first round is centred on a share of dvel. With vmax 2, velBias 0.4 and dvel at full
    // speed, the centre is at 0.8 and the radius is 1.2, so the outer ring reaches dvel itself.
    float cr = vmax * (1.0f - m_params.velBias);
    float res[3] = {dvel[0] * m_params.velBias, 0, dvel[2] * m_params.velBias};
    int ns = 0;
    for (int k = 0; k < depth; ++k)
    {
        float minPenalty = FLT_MAX;
        float bvel[3] = {0, 0, 0};
        for (int i = 0; i < npat; ++i)
        {
            const float vcand[3] = {res[0] + pat[i * 2 + 0] * cr, 0.0f, res[2] + pat[i * 2 + 1] * cr};
            // The small margin keeps candidates that lie exactly at vmax from being lost to
            // rounding.
            if (dtSqr(vcand[0]) + dtSqr(vcand[2]) > dtSqr(vmax + 0.001f))
                continue;
            const float penalty = processSample(vcand, cr / 10, pos, rad, vel, dvel, target);
            ns++;
            // The strict comparison lets the earlier sample win a tie, beginning with the centre
            // of the pattern.
            if (penalty < minPenalty)
            {
                minPenalty = penalty;
                dtVcopy(bvel, vcand);
            }
        }
        dtVcopy(res, bvel);
        cr *= 0.5f;
    }
    dtVcopy(nvel, res);
    return ns;
}
