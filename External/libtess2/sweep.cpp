// The sweep-line pass over the projected mesh.
//
// Vertices are processed in (s, t) order. The active regions between the
// edges that cross the sweep line are kept in a dictionary ordered from
// bottom to top; each region is named by its upper edge, directed right to
// left. At each event the regions that end there are closed (their faces
// learn whether they are inside), the edges leaving to the right are added,
// crossing edges are split at a new vertex, and temporary edges keep every
// inside region monotone.
//
// Index: region helpers; splicing and intersection checks; dirty-region
// walk; vertex events; set-up and tear-down; tessComputeInterior.
#include "External/libtess2/sweep.h"

#include "External/libtess2/bucketalloc.h"
#include "External/libtess2/dict.h"
#include "External/libtess2/geom.h"
#include "External/libtess2/mesh.h"
#include "External/libtess2/priorityq.h"
#include "External/libtess2/tess.h"

#include <algorithm>

struct ActiveRegion
{
    TESShalfEdge* eUp;  // upper edge, directed right to left
    DictNode* nodeUp;   // its dictionary node
    int windingNumber;
    bool inside;
    bool sentinel;      // one of the two edges beyond every input feature
    bool dirty;         // an edge changed; intersections not yet checked
    bool fixUpperEdge;  // eUp is a temporary edge made at a right vertex
};

namespace
{
[[noreturn]] void Fail()
{
    throw TessOutOfMemory{};
}

template <class T>
T* Check(T* p)
{
    if (!p)
        Fail();
    return p;
}

void Check(bool ok)
{
    if (!ok)
        Fail();
}

ActiveRegion* RegionBelow(ActiveRegion* r)
{
    return static_cast<ActiveRegion*>(dictKey(dictPred(r->nodeUp)));
}

ActiveRegion* RegionAbove(ActiveRegion* r)
{
    return static_cast<ActiveRegion*>(dictKey(dictSucc(r->nodeUp)));
}

void AddWinding(TESShalfEdge* eDst, TESShalfEdge* eSrc)
{
    eDst->winding += eSrc->winding;
    eDst->Sym->winding += eSrc->Sym->winding;
}

void SweepEvent(TESStesselator* tess, TESSvertex* vEvent);
void WalkDirtyRegions(TESStesselator* tess, ActiveRegion* regUp);
bool CheckForRightSplice(TESStesselator* tess, ActiveRegion* regUp);

// Dictionary order at the current event: the edge whose value at the
// event's s is lower comes first. Edges that both end at the event are
// ordered by slope.
bool EdgeLeq(void* frame, DictKey key1, DictKey key2)
{
    TESStesselator* tess = static_cast<TESStesselator*>(frame);
    TESSvertex* event = tess->event;
    TESShalfEdge* e1 = static_cast<ActiveRegion*>(key1)->eUp;
    TESShalfEdge* e2 = static_cast<ActiveRegion*>(key2)->eUp;

    if (e1->Dst() == event)
    {
        if (e2->Dst() == event)
        {
            if (tesvertLeq(e1->Org, e2->Org))
                return EdgeSign(e2->Dst(), e1->Org, e2->Org) <= 0;
            return EdgeSign(e1->Dst(), e2->Org, e1->Org) >= 0;
        }
        return EdgeSign(e2->Dst(), event, e2->Org) <= 0;
    }
    if (e2->Dst() == event)
        return EdgeSign(e1->Dst(), event, e1->Org) >= 0;
    // An edge that starts at the event: the same question, asked the same
    // way, so that rounding cannot answer it differently for the edges
    // that end there.
    if (e2->Org == event)
        return EdgeSign(e1->Dst(), event, e1->Org) >= 0;
    if (e1->Org == event)
        return EdgeSign(e2->Dst(), event, e2->Org) <= 0;

    const double t1 = EdgeEval(e1->Dst(), event, e1->Org);
    const double t2 = EdgeEval(e2->Dst(), event, e2->Org);
    return t1 >= t2;
}

void DeleteRegion(TESStesselator* tess, ActiveRegion* reg)
{
    reg->eUp->activeRegion = nullptr;
    dictDelete(tess->dict, reg->nodeUp);
    bucketFree(tess->regionPool, reg);
}

// Replaces a temporary upper edge by the real one.
void FixUpperEdge(TESStesselator* tess, ActiveRegion* reg, TESShalfEdge* newEdge)
{
    Check(tessMeshDelete(tess->mesh, reg->eUp));
    reg->fixUpperEdge = false;
    reg->eUp = newEdge;
    newEdge->activeRegion = reg;
}

// The region above the uppermost edge that shares reg's origin.
ActiveRegion* TopLeftRegion(TESStesselator* tess, ActiveRegion* reg)
{
    TESSvertex* org = reg->eUp->Org;
    do
    {
        reg = RegionAbove(reg);
    } while (reg->eUp->Org == org);

    // A temporary edge above can now be replaced by its real connection.
    if (reg->fixUpperEdge)
    {
        TESShalfEdge* e = Check(tessMeshConnect(tess->mesh, RegionBelow(reg)->eUp->Sym, reg->eUp->Lnext));
        FixUpperEdge(tess, reg, e);
        reg = RegionAbove(reg);
    }
    return reg;
}

// The region above the uppermost edge that shares reg's destination.
ActiveRegion* TopRightRegion(ActiveRegion* reg)
{
    TESSvertex* dst = reg->eUp->Dst();
    do
    {
        reg = RegionAbove(reg);
    } while (reg->eUp->Dst() == dst);
    return reg;
}

// A new region with upper edge eNewUp, placed somewhere below regAbove by
// the dictionary order. Its winding is left to the caller.
ActiveRegion* AddRegionBelow(TESStesselator* tess, ActiveRegion* regAbove, TESShalfEdge* eNewUp)
{
    ActiveRegion* regNew = static_cast<ActiveRegion*>(Check(bucketAlloc(tess->regionPool)));
    regNew->eUp = eNewUp;
    regNew->nodeUp = dictInsertBefore(tess->dict, regAbove->nodeUp, regNew);
    if (!regNew->nodeUp)
    {
        bucketFree(tess->regionPool, regNew);
        Fail();
    }
    regNew->windingNumber = 0;
    regNew->inside = false;
    regNew->fixUpperEdge = false;
    regNew->sentinel = false;
    regNew->dirty = false;
    eNewUp->activeRegion = regNew;
    return regNew;
}

bool IsWindingInside(const TESStesselator* tess, int n)
{
    switch (tess->windingRule)
    {
    case TESS_WINDING_ODD:
        return (n & 1) != 0;
    case TESS_WINDING_NONZERO:
        return n != 0;
    case TESS_WINDING_POSITIVE:
        return n > 0;
    case TESS_WINDING_NEGATIVE:
        return n < 0;
    case TESS_WINDING_ABS_GEQ_TWO:
        return n >= 2 || n <= -2;
    default:
        return false;
    }
}

void ComputeWinding(TESStesselator* tess, ActiveRegion* reg)
{
    reg->windingNumber = RegionAbove(reg)->windingNumber + reg->eUp->winding;
    reg->inside = IsWindingInside(tess, reg->windingNumber);
}

// Closes a region whose upper and lower chains meet at the event: its face
// now exists for good and takes the region's inside flag.
void FinishRegion(TESStesselator* tess, ActiveRegion* reg)
{
    TESShalfEdge* e = reg->eUp;
    TESSface* f = e->Lface;
    f->inside = reg->inside;
    f->anEdge = e; // the triangulation starts from here
    DeleteRegion(tess, reg);
}

// Walks down from regFirst closing every region whose two edges share the
// event as origin, stopping at regLast (or as far as possible when it is
// null), and relinks the mesh so that the order of edges around the event
// matches the dictionary. Returns the lowest left-going edge.
TESShalfEdge* FinishLeftRegions(TESStesselator* tess, ActiveRegion* regFirst, ActiveRegion* regLast)
{
    ActiveRegion* regPrev = regFirst;
    TESShalfEdge* ePrev = regFirst->eUp;
    while (regPrev != regLast)
    {
        regPrev->fixUpperEdge = false; // its placement held
        ActiveRegion* reg = RegionBelow(regPrev);
        TESShalfEdge* e = reg->eUp;
        if (e->Org != ePrev->Org)
        {
            if (!reg->fixUpperEdge)
            {
                // The last left-going edge. The vertex may have more of them
                // in the mesh, so the region is finished, not just deleted.
                FinishRegion(tess, regPrev);
                break;
            }
            // A temporary edge below: connect it for real now.
            e = Check(tessMeshConnect(tess->mesh, ePrev->Lprev(), e->Sym));
            FixUpperEdge(tess, reg, e);
        }

        if (ePrev->Onext != e)
        {
            Check(tessMeshSplice(tess->mesh, e->Oprev(), e));
            Check(tessMeshSplice(tess->mesh, ePrev, e));
        }
        FinishRegion(tess, regPrev); // may change reg->eUp
        ePrev = reg->eUp;
        regPrev = reg;
    }
    return ePrev;
}

// Adds the right-going edges of one vertex, from eFirst counter-clockwise
// up to (not including) eLast, below regUp; then walks all right-going
// edges of the vertex in dictionary order, setting windings and relinking
// the mesh to match. eTopLeft is the edge just above the vertex's
// left-going ones, or null when it has none processed.
void AddRightEdges(TESStesselator* tess, ActiveRegion* regUp, TESShalfEdge* eFirst, TESShalfEdge* eLast,
                   TESShalfEdge* eTopLeft, bool cleanUp)
{
    TESShalfEdge* e = eFirst;
    do
    {
        AddRegionBelow(tess, regUp, e->Sym);
        e = e->Onext;
    } while (e != eLast);

    if (!eTopLeft)
        eTopLeft = RegionBelow(regUp)->eUp->Rprev();
    ActiveRegion* regPrev = regUp;
    TESShalfEdge* ePrev = eTopLeft;
    bool firstTime = true;
    for (;;)
    {
        ActiveRegion* reg = RegionBelow(regPrev);
        e = reg->eUp->Sym;
        if (e->Org != ePrev->Org)
            break;

        if (e->Onext != ePrev)
        {
            // Move e to just below ePrev around the vertex.
            Check(tessMeshSplice(tess->mesh, e->Oprev(), e));
            Check(tessMeshSplice(tess->mesh, ePrev->Oprev(), e));
        }
        reg->windingNumber = regPrev->windingNumber - e->winding;
        reg->inside = IsWindingInside(tess, reg->windingNumber);

        // Two outgoing edges with the same slope are joined before any
        // intersection test.
        regPrev->dirty = true;
        if (!firstTime && CheckForRightSplice(tess, regPrev))
        {
            AddWinding(e, ePrev);
            DeleteRegion(tess, regPrev);
            Check(tessMeshDelete(tess->mesh, ePrev));
        }
        firstTime = false;
        regPrev = reg;
        ePrev = e;
    }
    regPrev->dirty = true;

    if (cleanUp)
        WalkDirtyRegions(tess, regPrev);
}

// Two vertices at the same place become one: e1->Org stays.
void SpliceMergeVertices(TESStesselator* tess, TESShalfEdge* e1, TESShalfEdge* e2)
{
    Check(tessMeshSplice(tess->mesh, e1, e2));
}

// Adds to isect's coordinates its share of org and dst: each of the two
// crossing edges gives half the weight, split between its ends by their
// L1 distance to the crossing (the nearer end weighs more).
void VertexWeights(TESSvertex* isect, const TESSvertex* org, const TESSvertex* dst)
{
    const double t1 = VertL1dist(org, isect);
    const double t2 = VertL1dist(dst, isect);
    const double sum = t1 + t2;
    const double w0 = sum > 0 ? 0.5 * t2 / sum : 0.25;
    const double w1 = sum > 0 ? 0.5 * t1 / sum : 0.25;
    for (int i = 0; i < 3; ++i)
        isect->coords[i] += w0 * org->coords[i] + w1 * dst->coords[i];
}

void GetIntersectData(TESSvertex* isect, const TESSvertex* orgUp, const TESSvertex* dstUp,
                      const TESSvertex* orgLo, const TESSvertex* dstLo)
{
    isect->coords[0] = isect->coords[1] = isect->coords[2] = 0;
    isect->idx = TESS_UNDEF;
    VertexWeights(isect, orgUp, dstUp);
    VertexWeights(isect, orgLo, dstLo);
}

// Makes sure that of regUp's edges, the one whose origin is further left
// has the other's origin on its correct side; where rounding has put it on
// the wrong side, the origin is spliced into the edge. Returns true when it
// changed the mesh.
bool CheckForRightSplice(TESStesselator* tess, ActiveRegion* regUp)
{
    ActiveRegion* regLo = RegionBelow(regUp);
    TESShalfEdge* eUp = regUp->eUp;
    TESShalfEdge* eLo = regLo->eUp;

    if (tesvertLeq(eUp->Org, eLo->Org))
    {
        if (EdgeSign(eLo->Dst(), eUp->Org, eLo->Org) > 0)
            return false;
        // eUp->Org appears to lie below eLo.
        if (!VertEq(eUp->Org, eLo->Org))
        {
            Check(tessMeshSplitEdge(tess->mesh, eLo->Sym));
            Check(tessMeshSplice(tess->mesh, eUp, eLo->Oprev()));
            regUp->dirty = regLo->dirty = true;
        }
        else if (eUp->Org != eLo->Org)
        {
            // Same place: merge, dropping eUp->Org from the queue.
            pqDelete(tess->pq, eUp->Org->pqHandle);
            SpliceMergeVertices(tess, eLo->Oprev(), eUp);
        }
    }
    else
    {
        if (EdgeSign(eUp->Dst(), eLo->Org, eUp->Org) < 0)
            return false;
        // eLo->Org appears to lie above eUp.
        RegionAbove(regUp)->dirty = regUp->dirty = true;
        Check(tessMeshSplitEdge(tess->mesh, eUp->Sym));
        Check(tessMeshSplice(tess->mesh, eLo->Oprev(), eUp));
    }
    return true;
}

// The same check at the destinations, which lie left of the sweep line.
bool CheckForLeftSplice(TESStesselator* tess, ActiveRegion* regUp)
{
    ActiveRegion* regLo = RegionBelow(regUp);
    TESShalfEdge* eUp = regUp->eUp;
    TESShalfEdge* eLo = regLo->eUp;

    if (tesvertLeq(eUp->Dst(), eLo->Dst()))
    {
        if (EdgeSign(eUp->Dst(), eLo->Dst(), eUp->Org) < 0)
            return false;
        // eLo->Dst lies above eUp: splice it into eUp.
        RegionAbove(regUp)->dirty = regUp->dirty = true;
        TESShalfEdge* e = Check(tessMeshSplitEdge(tess->mesh, eUp));
        Check(tessMeshSplice(tess->mesh, eLo->Sym, e));
        e->Lface->inside = regUp->inside;
    }
    else
    {
        if (EdgeSign(eLo->Dst(), eUp->Dst(), eLo->Org) > 0)
            return false;
        // eUp->Dst lies below eLo: splice it into eLo.
        regUp->dirty = regLo->dirty = true;
        TESShalfEdge* e = Check(tessMeshSplitEdge(tess->mesh, eLo));
        Check(tessMeshSplice(tess->mesh, eUp->Lnext, eLo->Sym));
        e->Rface()->inside = regUp->inside;
    }
    return true;
}

// Checks whether regUp's two edges cross right of the event and, if so,
// splits both at a new vertex queued as an event. Returns true when it had
// to process the event's edges again (then every dirty region has been
// walked and regUp may be gone).
bool CheckForIntersect(TESStesselator* tess, ActiveRegion* regUp)
{
    ActiveRegion* regLo = RegionBelow(regUp);
    TESShalfEdge* eUp = regUp->eUp;
    TESShalfEdge* eLo = regLo->eUp;
    TESSvertex* orgUp = eUp->Org;
    TESSvertex* orgLo = eLo->Org;
    TESSvertex* dstUp = eUp->Dst();
    TESSvertex* dstLo = eLo->Dst();

    if (orgUp == orgLo)
        return false; // same right end

    const double tMinUp = std::min(orgUp->t, dstUp->t);
    const double tMaxLo = std::max(orgLo->t, dstLo->t);
    if (tMinUp > tMaxLo)
        return false; // t ranges do not overlap

    if (tesvertLeq(orgUp, orgLo))
    {
        if (EdgeSign(dstLo, orgUp, orgLo) > 0)
            return false;
    }
    else
    {
        if (EdgeSign(dstUp, orgLo, orgUp) < 0)
            return false;
    }

    // The edges cross, at least marginally.
    TESSvertex isect{};
    tesedgeIntersect(dstUp, orgUp, dstLo, orgLo, &isect);

    if (tesvertLeq(&isect, tess->event))
    {
        // Rounding put the crossing left of the sweep line: use the event.
        isect.s = tess->event->s;
        isect.t = tess->event->t;
    }
    // A crossing right of the leftmost origin would make degenerate input
    // very slow: clamp it there.
    TESSvertex* orgMin = tesvertLeq(orgUp, orgLo) ? orgUp : orgLo;
    if (tesvertLeq(orgMin, &isect))
    {
        isect.s = orgMin->s;
        isect.t = orgMin->t;
    }

    if (VertEq(&isect, orgUp) || VertEq(&isect, orgLo))
    {
        // The crossing is at one of the right ends.
        CheckForRightSplice(tess, regUp);
        return false;
    }

    if ((!VertEq(dstUp, tess->event) && EdgeSign(dstUp, tess->event, &isect) >= 0) ||
        (!VertEq(dstLo, tess->event) && EdgeSign(dstLo, tess->event, &isect) <= 0))
    {
        // Rare: a new edge piece would pass on the wrong side of the event,
        // or through it, because of rounding in the crossing.
        if (dstLo == tess->event)
        {
            // Splice dstLo into eUp and process the new regions.
            Check(tessMeshSplitEdge(tess->mesh, eUp->Sym));
            Check(tessMeshSplice(tess->mesh, eLo->Sym, eUp));
            regUp = TopLeftRegion(tess, regUp);
            eUp = RegionBelow(regUp)->eUp;
            FinishLeftRegions(tess, RegionBelow(regUp), regLo);
            AddRightEdges(tess, regUp, eUp->Oprev(), eUp, eUp, true);
            return true;
        }
        if (dstUp == tess->event)
        {
            // Splice dstUp into eLo and process the new regions.
            Check(tessMeshSplitEdge(tess->mesh, eLo->Sym));
            Check(tessMeshSplice(tess->mesh, eUp->Lnext, eLo->Oprev()));
            regLo = regUp;
            regUp = TopRightRegion(regUp);
            TESShalfEdge* e = RegionBelow(regUp)->eUp->Rprev();
            regLo->eUp = eLo->Oprev();
            eLo = FinishLeftRegions(tess, regLo, nullptr);
            AddRightEdges(tess, regUp, eLo->Onext, eUp->Rprev(), e, true);
            return true;
        }
        // Reached from ConnectRightVertex: split an edge that passes on the
        // wrong side at the event, and leave the splice to the caller.
        if (EdgeSign(dstUp, tess->event, &isect) >= 0)
        {
            RegionAbove(regUp)->dirty = regUp->dirty = true;
            Check(tessMeshSplitEdge(tess->mesh, eUp->Sym));
            eUp->Org->s = tess->event->s;
            eUp->Org->t = tess->event->t;
        }
        if (EdgeSign(dstLo, tess->event, &isect) <= 0)
        {
            regUp->dirty = regLo->dirty = true;
            Check(tessMeshSplitEdge(tess->mesh, eLo->Sym));
            eLo->Org->s = tess->event->s;
            eLo->Org->t = tess->event->t;
        }
        return false;
    }

    // The general case: split both edges and join them at the new vertex.
    // The splice order keeps new faces on the processed side, where they
    // are small.
    Check(tessMeshSplitEdge(tess->mesh, eUp->Sym));
    Check(tessMeshSplitEdge(tess->mesh, eLo->Sym));
    Check(tessMeshSplice(tess->mesh, eLo->Oprev(), eUp));
    eUp->Org->s = isect.s;
    eUp->Org->t = isect.t;
    eUp->Org->pqHandle = pqInsert(&tess->alloc, tess->pq, eUp->Org);
    if (eUp->Org->pqHandle == INV_HANDLE)
        Fail();
    GetIntersectData(eUp->Org, orgUp, dstUp, orgLo, dstLo);
    RegionAbove(regUp)->dirty = regUp->dirty = regLo->dirty = true;
    return false;
}

// Restores the dictionary order around every dirty region, from the
// lowest one up; the fixes may make further regions dirty.
void WalkDirtyRegions(TESStesselator* tess, ActiveRegion* regUp)
{
    ActiveRegion* regLo = RegionBelow(regUp);
    for (;;)
    {
        while (regLo->dirty)
        {
            regUp = regLo;
            regLo = RegionBelow(regLo);
        }
        if (!regUp->dirty)
        {
            regLo = regUp;
            regUp = RegionAbove(regUp);
            if (!regUp || !regUp->dirty)
                return; // every dirty region is walked
        }
        regUp->dirty = false;
        TESShalfEdge* eUp = regUp->eUp;
        TESShalfEdge* eLo = regLo->eUp;

        if (eUp->Dst() != eLo->Dst())
        {
            if (CheckForLeftSplice(tess, regUp))
            {
                // A temporary edge is no longer needed once the vertex it
                // served has a real right-going edge.
                if (regLo->fixUpperEdge)
                {
                    DeleteRegion(tess, regLo);
                    Check(tessMeshDelete(tess->mesh, eLo));
                    regLo = RegionBelow(regUp);
                    eLo = regLo->eUp;
                }
                else if (regUp->fixUpperEdge)
                {
                    DeleteRegion(tess, regUp);
                    Check(tessMeshDelete(tess->mesh, eUp));
                    regUp = RegionAbove(regLo);
                    eUp = regUp->eUp;
                }
            }
        }
        if (eUp->Org != eLo->Org)
        {
            if (eUp->Dst() != eLo->Dst() && !regUp->fixUpperEdge && !regLo->fixUpperEdge &&
                (eUp->Dst() == tess->event || eLo->Dst() == tess->event))
            {
                // The crossing test may fall back on the event as the
                // crossing, which needs the event between the two edges and
                // neither edge temporary.
                if (CheckForIntersect(tess, regUp))
                    return; // the walk was done by a nested call
            }
            else
            {
                // No crossing test possible, but the origins may still be
                // out of order.
                CheckForRightSplice(tess, regUp);
            }
        }
        if (eUp->Org == eLo->Org && eUp->Dst() == eLo->Dst())
        {
            // A loop of two edges: drop one.
            AddWinding(eLo, eUp);
            DeleteRegion(tess, regUp);
            Check(tessMeshDelete(tess->mesh, eUp));
            regUp = RegionAbove(regLo);
        }
    }
}

// The event has only left-going edges, so the regions above and below it
// merge. A right-going edge is still needed: to keep an inside region
// monotone, and to keep the event in the dictionary so that features not
// yet seen can be spliced into it. Until the best vertex to connect to is
// known, the event is joined to the nearer origin of the two edges by an
// edge marked fixUpperEdge, to be replaced later.
void ConnectRightVertex(TESStesselator* tess, ActiveRegion* regUp, TESShalfEdge* eBottomLeft)
{
    TESShalfEdge* eTopLeft = eBottomLeft->Onext;
    ActiveRegion* regLo = RegionBelow(regUp);
    TESShalfEdge* eUp = regUp->eUp;
    TESShalfEdge* eLo = regLo->eUp;
    bool degenerate = false;

    if (eUp->Dst() != eLo->Dst())
        CheckForIntersect(tess, regUp);

    // The upper or lower edge may now pass through the event.
    if (VertEq(eUp->Org, tess->event))
    {
        Check(tessMeshSplice(tess->mesh, eTopLeft->Oprev(), eUp));
        regUp = TopLeftRegion(tess, regUp);
        eTopLeft = RegionBelow(regUp)->eUp;
        FinishLeftRegions(tess, RegionBelow(regUp), regLo);
        degenerate = true;
    }
    if (VertEq(eLo->Org, tess->event))
    {
        Check(tessMeshSplice(tess->mesh, eBottomLeft, eLo->Oprev()));
        eBottomLeft = FinishLeftRegions(tess, regLo, nullptr);
        degenerate = true;
    }
    if (degenerate)
    {
        AddRightEdges(tess, regUp, eBottomLeft->Onext, eTopLeft, eTopLeft, true);
        return;
    }

    TESShalfEdge* eNew = tesvertLeq(eLo->Org, eUp->Org) ? eLo->Oprev() : eUp;
    eNew = Check(tessMeshConnect(tess->mesh, eBottomLeft->Lprev(), eNew));

    // No clean-up yet: eNew must survive until it is marked temporary.
    AddRightEdges(tess, regUp, eNew, eNew->Onext, eNew->Onext, false);
    eNew->Sym->activeRegion->fixUpperEdge = true;
    WalkDirtyRegions(tess, regUp);
}

// True when the dictionary edge e runs exactly through v, between its ends.
bool PassesThrough(TESShalfEdge* e, TESSvertex* v)
{
    return !VertEq(e->Org, v) && !VertEq(e->Dst(), v) && EdgeSign(e->Dst(), v, e->Org) == 0;
}

// Splits the upper edge of reg where it passes through vEvent and joins the
// split point to vEvent.
void SpliceIntoUpperEdge(TESStesselator* tess, ActiveRegion* reg, TESSvertex* vEvent)
{
    TESShalfEdge* e = reg->eUp;
    Check(tessMeshSplitEdge(tess->mesh, e->Sym));
    if (reg->fixUpperEdge)
    {
        // The edge was temporary: drop the part no longer needed.
        Check(tessMeshDelete(tess->mesh, e->Onext));
        reg->fixUpperEdge = false;
    }
    Check(tessMeshSplice(tess->mesh, vEvent->anEdge, e));
}

// The event lies on an edge or vertex already processed: splice it in.
void ConnectLeftDegenerate(TESStesselator* tess, ActiveRegion* regUp, TESSvertex* vEvent)
{
    TESShalfEdge* e = regUp->eUp;
    if (VertEq(e->Org, vEvent))
    {
        // e->Org is not yet processed: merge and let it come out of the queue.
        SpliceMergeVertices(tess, e, vEvent->anEdge);
        return;
    }

    if (!VertEq(e->Dst(), vEvent))
    {
        // The general case: split the edge through vEvent and splice.
        SpliceIntoUpperEdge(tess, regUp, vEvent);
        // Rounding can leave nearly coincident edges, one above the other,
        // that both pass exactly through vEvent (exact arithmetic would
        // have merged them). vEvent joins each of them, or the edges it
        // adds would cross the ones above at once.
        for (ActiveRegion* reg = RegionAbove(regUp); !reg->sentinel && PassesThrough(reg->eUp, vEvent);
             reg = RegionAbove(reg))
        {
            SpliceIntoUpperEdge(tess, reg, vEvent);
        }
        SweepEvent(tess, vEvent);
        return;
    }

    // vEvent is e->Dst, already processed: add its right-going edges.
    regUp = TopRightRegion(regUp);
    ActiveRegion* reg = RegionBelow(regUp);
    TESShalfEdge* eTopRight = reg->eUp->Sym;
    TESShalfEdge* eTopLeft = eTopRight->Onext;
    TESShalfEdge* eLast = eTopLeft;
    if (reg->fixUpperEdge)
    {
        // The vertex's only right-going edge was temporary; real ones come now.
        DeleteRegion(tess, reg);
        Check(tessMeshDelete(tess->mesh, eTopRight));
        eTopRight = eTopLeft->Oprev();
    }
    Check(tessMeshSplice(tess->mesh, vEvent->anEdge, eTopRight));
    if (!EdgeGoesLeft(eTopLeft))
        eTopLeft = nullptr; // the vertex had no left-going edges
    AddRightEdges(tess, regUp, eTopRight->Onext, eLast, eTopLeft, true);
}

// The event has only right-going edges. Normally the region containing it
// is split by an edge to the rightmost processed vertex of its upper or
// lower chain; when the event lies on one of those chains it is merged in.
void ConnectLeftVertex(TESStesselator* tess, TESSvertex* vEvent)
{
    ActiveRegion tmp{};
    tmp.eUp = vEvent->anEdge->Sym;
    ActiveRegion* regUp = static_cast<ActiveRegion*>(dictKey(dictSearch(tess->dict, &tmp)));
    ActiveRegion* regLo = regUp ? RegionBelow(regUp) : nullptr;
    if (!regLo)
        return; // input on one line: its flat box puts the sentinels on it
    TESShalfEdge* eUp = regUp->eUp;
    TESShalfEdge* eLo = regLo->eUp;

    if (EdgeSign(eUp->Dst(), vEvent, eUp->Org) == 0)
    {
        ConnectLeftDegenerate(tess, regUp, vEvent);
        return;
    }

    // Connect to the nearer of the two chains' processed ends.
    ActiveRegion* reg = tesvertLeq(eLo->Dst(), eUp->Dst()) ? regUp : regLo;

    if (regUp->inside || reg->fixUpperEdge)
    {
        TESShalfEdge* eNew;
        if (reg == regUp)
            eNew = Check(tessMeshConnect(tess->mesh, vEvent->anEdge->Sym, eUp->Lnext));
        else
            eNew = Check(tessMeshConnect(tess->mesh, eLo->Dnext(), vEvent->anEdge))->Sym;
        if (reg->fixUpperEdge)
            FixUpperEdge(tess, reg, eNew);
        else
            ComputeWinding(tess, AddRegionBelow(tess, regUp, eNew));
        SweepEvent(tess, vEvent);
    }
    else
    {
        // Outside the polygon: the vertex needs no connection.
        AddRightEdges(tess, regUp, vEvent->anEdge, vEvent->anEdge, nullptr, true);
    }
}

void SweepEvent(TESStesselator* tess, TESSvertex* vEvent)
{
    tess->event = vEvent;

    // Is the vertex the right end of an edge already in the dictionary?
    // Then there is no need to search for where its edges go.
    TESShalfEdge* e = vEvent->anEdge;
    while (!e->activeRegion)
    {
        e = e->Onext;
        if (e == vEvent->anEdge)
        {
            // Every edge goes right.
            ConnectLeftVertex(tess, vEvent);
            return;
        }
    }

    // First close the regions that end here, which takes care of the
    // left-going edges; then add the right-going ones.
    ActiveRegion* regUp = TopLeftRegion(tess, e->activeRegion);
    ActiveRegion* reg = RegionBelow(regUp);
    TESShalfEdge* eTopLeft = reg->eUp;
    TESShalfEdge* eBottomLeft = FinishLeftRegions(tess, reg, nullptr);

    if (eBottomLeft->Onext == eTopLeft)
        ConnectRightVertex(tess, regUp, eBottomLeft);
    else
        AddRightEdges(tess, regUp, eBottomLeft->Onext, eTopLeft, eTopLeft, true);
}

// A horizontal edge beyond every input feature, so that the sweep never
// meets the top or bottom of the dictionary.
void AddSentinel(TESStesselator* tess, double smin, double smax, double t)
{
    ActiveRegion* reg = static_cast<ActiveRegion*>(Check(bucketAlloc(tess->regionPool)));
    TESShalfEdge* e = tessMeshMakeEdge(tess->mesh);
    if (!e)
    {
        bucketFree(tess->regionPool, reg);
        Fail();
    }
    e->Org->s = smax;
    e->Org->t = t;
    e->Dst()->s = smin;
    e->Dst()->t = t;
    tess->event = e->Dst();

    reg->eUp = e;
    reg->windingNumber = 0;
    reg->inside = false;
    reg->fixUpperEdge = false;
    reg->sentinel = true;
    reg->dirty = false;
    reg->nodeUp = dictInsert(tess->dict, reg);
    if (!reg->nodeUp)
    {
        bucketFree(tess->regionPool, reg);
        Fail();
    }
    e->activeRegion = reg;
}

void InitEdgeDict(TESStesselator* tess)
{
    tess->dict = Check(dictNewDict(&tess->alloc, tess, EdgeLeq));
    // The sentinels lie one box size beyond the box of the vertices.
    const double w = tess->bmax[0] - tess->bmin[0];
    const double h = tess->bmax[1] - tess->bmin[1];
    const double smin = tess->bmin[0] - w;
    const double smax = tess->bmax[0] + w;
    AddSentinel(tess, smin, smax, tess->bmin[1] - h);
    AddSentinel(tess, smin, smax, tess->bmax[1] + h);
}

void DoneEdgeDict(TESStesselator* tess)
{
    // Left are the two sentinels and at most one temporary edge.
    ActiveRegion* reg;
    while ((reg = static_cast<ActiveRegion*>(dictKey(dictMin(tess->dict)))) != nullptr)
        DeleteRegion(tess, reg);
    dictDeleteDict(&tess->alloc, tess->dict);
    tess->dict = nullptr;
}

// Contracts zero-length edges and removes loops of one or two edges.
void RemoveDegenerateEdges(TESStesselator* tess)
{
    TESShalfEdge* eHead = &tess->mesh->eHead;
    TESShalfEdge* eNext;
    for (TESShalfEdge* e = eHead->next; e != eHead; e = eNext)
    {
        eNext = e->next;
        TESShalfEdge* eLnext = e->Lnext;

        if (VertEq(e->Org, e->Dst()) && e->Lnext->Lnext != e)
        {
            // A zero-length edge in a loop of at least three.
            SpliceMergeVertices(tess, eLnext, e); // drops e->Org
            Check(tessMeshDelete(tess->mesh, e)); // e is now a self-loop
            e = eLnext;
            eLnext = e->Lnext;
        }
        if (eLnext->Lnext == e)
        {
            // A loop of one or two edges.
            if (eLnext != e)
            {
                if (eLnext == eNext || eLnext == eNext->Sym)
                    eNext = eNext->next;
                Check(tessMeshDelete(tess->mesh, eLnext));
            }
            if (e == eNext || e == eNext->Sym)
                eNext = eNext->next;
            Check(tessMeshDelete(tess->mesh, e));
        }
    }
}

void InitPriorityQ(TESStesselator* tess)
{
    TESSvertex* vHead = &tess->mesh->vHead;
    int vertexCount = 0;
    for (TESSvertex* v = vHead->next; v != vHead; v = v->next)
        ++vertexCount;
    // Room for the vertices that crossings will add.
    vertexCount += std::max(8, tess->alloc.extraVertices);

    tess->pq = Check(pqNewPriorityQ(&tess->alloc, vertexCount));
    for (TESSvertex* v = vHead->next; v != vHead; v = v->next)
    {
        v->pqHandle = pqInsert(&tess->alloc, tess->pq, v);
        if (v->pqHandle == INV_HANDLE)
            Fail();
    }
    Check(pqInit(&tess->alloc, tess->pq));
}

void DonePriorityQ(TESStesselator* tess)
{
    pqDeletePriorityQ(&tess->alloc, tess->pq);
    tess->pq = nullptr;
}

// Removes faces of two edges, which splices of processed edges can leave
// behind; deleting them during the sweep would be unsafe because callers
// up the stack may hold their edges.
void RemoveDegenerateFaces(TESStesselator* tess)
{
    TESSmesh* mesh = tess->mesh;
    TESSface* fNext;
    for (TESSface* f = mesh->fHead.next; f != &mesh->fHead; f = fNext)
    {
        fNext = f->next;
        TESShalfEdge* e = f->anEdge;
        if (e->Lnext->Lnext == e)
        {
            AddWinding(e->Onext, e);
            Check(tessMeshDelete(mesh, e));
        }
    }
}
} // namespace

void tessComputeInterior(TESStesselator* tess)
{
    RemoveDegenerateEdges(tess);
    InitPriorityQ(tess);
    InitEdgeDict(tess);

    while (TESSvertex* v = pqExtractMin(tess->pq))
    {
        // Vertices at exactly the same place are merged before the event:
        // simpler, and it keeps identical edges of different contours from
        // being split at slightly different points.
        for (;;)
        {
            TESSvertex* vNext = pqMinimum(tess->pq);
            if (!vNext || !VertEq(vNext, v))
                break;
            vNext = pqExtractMin(tess->pq);
            SpliceMergeVertices(tess, v->anEdge, vNext->anEdge);
        }
        SweepEvent(tess, v);
    }

    DoneEdgeDict(tess);
    DonePriorityQ(tess);
    RemoveDegenerateFaces(tess);
}

size_t tessActiveRegionSize()
{
    return sizeof(ActiveRegion);
}
