// Half-edge mesh operations. The low-level helpers only relink records;
// the public operations allocate everything they need first, so that a
// failed allocation leaves the mesh untouched.
#include "External/libtess2/mesh.h"

#include "External/libtess2/bucketalloc.h"
#include "External/libtess2/geom.h"

#include <new>

namespace
{
// The two halves of an edge are allocated together, e before eSym.
struct EdgePair
{
    TESShalfEdge e, eSym;
};

TESSvertex* AllocVertex(TESSmesh* mesh)
{
    void* item = bucketAlloc(mesh->vertexBucket);
    return item ? new (item) TESSvertex{} : nullptr;
}

TESSface* AllocFace(TESSmesh* mesh)
{
    void* item = bucketAlloc(mesh->faceBucket);
    return item ? new (item) TESSface{} : nullptr;
}

void InitEdge(TESShalfEdge* e, TESShalfEdge* sym)
{
    e->Sym = sym;
    e->Onext = e;
    e->Lnext = sym;
    e->Org = nullptr;
    e->Lface = nullptr;
    e->winding = 0;
    e->activeRegion = nullptr;
}

// Creates an edge pair and inserts it in the edge list before eNext.
TESShalfEdge* MakeEdge(TESSmesh* mesh, TESShalfEdge* eNext)
{
    void* item = bucketAlloc(mesh->edgeBucket);
    if (!item)
        return nullptr;
    EdgePair* pair = new (item) EdgePair{};
    TESShalfEdge* e = &pair->e;
    TESShalfEdge* eSym = &pair->eSym;

    // The list runs through the first halves; the second half holds the
    // link to the previous pair.
    if (eNext->Sym < eNext)
        eNext = eNext->Sym;
    TESShalfEdge* ePrev = eNext->Sym->next;
    eSym->next = ePrev;
    ePrev->Sym->next = e;
    e->next = eNext;
    eNext->Sym->next = eSym;

    InitEdge(e, eSym);
    InitEdge(eSym, e);
    return e;
}

// Exchanges a->Onext and b->Onext: joins two origin rings into one, or
// splits one into two, and does the opposite to the face loops.
void Splice(TESShalfEdge* a, TESShalfEdge* b)
{
    TESShalfEdge* aOnext = a->Onext;
    TESShalfEdge* bOnext = b->Onext;
    aOnext->Sym->Lnext = b;
    bOnext->Sym->Lnext = a;
    a->Onext = bOnext;
    b->Onext = aOnext;
}

// Makes vNew the origin of every edge around eOrig and lists it before vNext.
void MakeVertex(TESSvertex* vNew, TESShalfEdge* eOrig, TESSvertex* vNext)
{
    TESSvertex* vPrev = vNext->prev;
    vNew->prev = vPrev;
    vPrev->next = vNew;
    vNew->next = vNext;
    vNext->prev = vNew;
    vNew->anEdge = eOrig;
    vNew->idx = TESS_UNDEF;
    vNew->n = TESS_UNDEF;
    TESShalfEdge* e = eOrig;
    do
    {
        e->Org = vNew;
        e = e->Onext;
    } while (e != eOrig);
}

// Makes fNew the left face of every edge of eOrig's loop and lists it
// before fNext, whose inside flag it takes.
void MakeFace(TESSface* fNew, TESShalfEdge* eOrig, TESSface* fNext)
{
    TESSface* fPrev = fNext->prev;
    fNew->prev = fPrev;
    fPrev->next = fNew;
    fNew->next = fNext;
    fNext->prev = fNew;
    fNew->anEdge = eOrig;
    fNew->n = TESS_UNDEF;
    fNew->marked = false;
    fNew->inside = fNext->inside;
    TESShalfEdge* e = eOrig;
    do
    {
        e->Lface = fNew;
        e = e->Lnext;
    } while (e != eOrig);
}

void KillEdge(TESSmesh* mesh, TESShalfEdge* eDel)
{
    if (eDel->Sym < eDel)
        eDel = eDel->Sym;
    TESShalfEdge* eNext = eDel->next;
    TESShalfEdge* ePrev = eDel->Sym->next;
    eNext->Sym->next = ePrev;
    ePrev->Sym->next = eNext;
    bucketFree(mesh->edgeBucket, eDel);
}

// Removes vDel; the edges around it take newOrg as origin.
void KillVertex(TESSmesh* mesh, TESSvertex* vDel, TESSvertex* newOrg)
{
    TESShalfEdge* eStart = vDel->anEdge;
    TESShalfEdge* e = eStart;
    do
    {
        e->Org = newOrg;
        e = e->Onext;
    } while (e != eStart);
    vDel->prev->next = vDel->next;
    vDel->next->prev = vDel->prev;
    bucketFree(mesh->vertexBucket, vDel);
}

// Removes fDel; the edges of its loop take newLface as left face.
void KillFace(TESSmesh* mesh, TESSface* fDel, TESSface* newLface)
{
    TESShalfEdge* eStart = fDel->anEdge;
    TESShalfEdge* e = eStart;
    do
    {
        e->Lface = newLface;
        e = e->Lnext;
    } while (e != eStart);
    fDel->prev->next = fDel->next;
    fDel->next->prev = fDel->prev;
    bucketFree(mesh->faceBucket, fDel);
}

int CountFaceVerts(TESSface* f)
{
    TESShalfEdge* e = f->anEdge;
    int n = 0;
    do
    {
        ++n;
        e = e->Lnext;
    } while (e != f->anEdge);
    return n;
}
} // namespace

TESSmesh* tessMeshNewMesh(TESSalloc* alloc)
{
    void* block = alloc->allocate(alloc->userData, sizeof(TESSmesh));
    if (!block)
        return nullptr;
    TESSmesh* mesh = new (block) TESSmesh{};
    mesh->edgeBucket = createBucketAlloc(alloc, "Mesh Edges", sizeof(EdgePair), alloc->meshEdgeBucketSize);
    mesh->vertexBucket = createBucketAlloc(alloc, "Mesh Vertices", sizeof(TESSvertex), alloc->meshVertexBucketSize);
    mesh->faceBucket = createBucketAlloc(alloc, "Mesh Faces", sizeof(TESSface), alloc->meshFaceBucketSize);
    if (!mesh->edgeBucket || !mesh->vertexBucket || !mesh->faceBucket)
    {
        tessMeshDeleteMesh(alloc, mesh);
        return nullptr;
    }

    TESSvertex* v = &mesh->vHead;
    v->next = v->prev = v;
    TESSface* f = &mesh->fHead;
    f->next = f->prev = f;
    TESShalfEdge* e = &mesh->eHead;
    TESShalfEdge* eSym = &mesh->eHeadSym;
    e->next = e;
    e->Sym = eSym;
    eSym->next = eSym;
    eSym->Sym = e;
    return mesh;
}

void tessMeshDeleteMesh(TESSalloc* alloc, TESSmesh* mesh)
{
    if (mesh->edgeBucket)
        deleteBucketAlloc(mesh->edgeBucket);
    if (mesh->vertexBucket)
        deleteBucketAlloc(mesh->vertexBucket);
    if (mesh->faceBucket)
        deleteBucketAlloc(mesh->faceBucket);
    alloc->free(alloc->userData, mesh);
}

TESShalfEdge* tessMeshMakeEdge(TESSmesh* mesh)
{
    TESSvertex* v1 = AllocVertex(mesh);
    TESSvertex* v2 = AllocVertex(mesh);
    TESSface* f = AllocFace(mesh);
    TESShalfEdge* e = (v1 && v2 && f) ? MakeEdge(mesh, &mesh->eHead) : nullptr;
    if (!e)
    {
        if (v1)
            bucketFree(mesh->vertexBucket, v1);
        if (v2)
            bucketFree(mesh->vertexBucket, v2);
        if (f)
            bucketFree(mesh->faceBucket, f);
        return nullptr;
    }
    MakeVertex(v1, e, &mesh->vHead);
    MakeVertex(v2, e->Sym, &mesh->vHead);
    MakeFace(f, e, &mesh->fHead);
    return e;
}

bool tessMeshSplice(TESSmesh* mesh, TESShalfEdge* eOrg, TESShalfEdge* eDst)
{
    if (eOrg == eDst)
        return true;

    const bool joiningVertices = eDst->Org != eOrg->Org;
    const bool joiningLoops = eDst->Lface != eOrg->Lface;
    TESSvertex* newVertex = joiningVertices ? nullptr : AllocVertex(mesh);
    TESSface* newFace = joiningLoops ? nullptr : AllocFace(mesh);
    if ((!joiningVertices && !newVertex) || (!joiningLoops && !newFace))
    {
        if (newVertex)
            bucketFree(mesh->vertexBucket, newVertex);
        if (newFace)
            bucketFree(mesh->faceBucket, newFace);
        return false;
    }

    if (joiningVertices)
        KillVertex(mesh, eDst->Org, eOrg->Org); // two vertices become one: eDst's goes
    if (joiningLoops)
        KillFace(mesh, eDst->Lface, eOrg->Lface); // two loops become one: eDst's goes

    Splice(eDst, eOrg);

    if (!joiningVertices)
    {
        // One vertex became two: the new one is eDst->Org.
        MakeVertex(newVertex, eDst, eOrg->Org);
        eOrg->Org->anEdge = eOrg;
    }
    if (!joiningLoops)
    {
        // One loop became two: the new one is eDst->Lface.
        MakeFace(newFace, eDst, eOrg->Lface);
        eOrg->Lface->anEdge = eOrg;
    }
    return true;
}

bool tessMeshDelete(TESSmesh* mesh, TESShalfEdge* eDel)
{
    TESShalfEdge* eDelSym = eDel->Sym;
    const bool joiningLoops = eDel->Lface != eDel->Rface();
    TESSface* newFace = nullptr;
    if (!joiningLoops && eDel->Onext != eDel)
    {
        newFace = AllocFace(mesh);
        if (!newFace)
            return false;
    }

    if (joiningLoops)
        KillFace(mesh, eDel->Lface, eDel->Rface());

    if (eDel->Onext == eDel)
    {
        KillVertex(mesh, eDel->Org, nullptr);
    }
    else
    {
        // Keep eDel->Org and eDel->Rface pointing at edges that stay.
        eDel->Rface()->anEdge = eDel->Oprev();
        eDel->Org->anEdge = eDel->Onext;
        Splice(eDel, eDel->Oprev());
        if (!joiningLoops)
            MakeFace(newFace, eDel, eDel->Lface); // one loop became two
    }

    // Now only eDel->Dst may still hang on eDel.
    if (eDelSym->Onext == eDelSym)
    {
        KillVertex(mesh, eDelSym->Org, nullptr);
        KillFace(mesh, eDelSym->Lface, nullptr);
    }
    else
    {
        eDel->Lface->anEdge = eDelSym->Oprev();
        eDelSym->Org->anEdge = eDelSym->Onext;
        Splice(eDelSym, eDelSym->Oprev());
    }
    KillEdge(mesh, eDel);
    return true;
}

TESShalfEdge* tessMeshAddEdgeVertex(TESSmesh* mesh, TESShalfEdge* eOrg)
{
    TESSvertex* newVertex = AllocVertex(mesh);
    if (!newVertex)
        return nullptr;
    TESShalfEdge* eNew = MakeEdge(mesh, eOrg);
    if (!eNew)
    {
        bucketFree(mesh->vertexBucket, newVertex);
        return nullptr;
    }
    TESShalfEdge* eNewSym = eNew->Sym;
    Splice(eNew, eOrg->Lnext);
    eNew->Org = eOrg->Dst();
    MakeVertex(newVertex, eNewSym, eNew->Org);
    eNew->Lface = eNewSym->Lface = eOrg->Lface;
    return eNew;
}

TESShalfEdge* tessMeshSplitEdge(TESSmesh* mesh, TESShalfEdge* eOrg)
{
    TESShalfEdge* tempHalfEdge = tessMeshAddEdgeVertex(mesh, eOrg);
    if (!tempHalfEdge)
        return nullptr;
    TESShalfEdge* eNew = tempHalfEdge->Sym;

    // Move eOrg's destination end over to the new vertex.
    Splice(eOrg->Sym, eOrg->Sym->Oprev());
    Splice(eOrg->Sym, eNew);

    eOrg->Dst() = eNew->Org;
    eNew->Dst()->anEdge = eNew->Sym; // it may have pointed at eOrg->Sym
    eNew->Rface() = eOrg->Rface();
    eNew->winding = eOrg->winding;
    eNew->Sym->winding = eOrg->Sym->winding;
    return eNew;
}

TESShalfEdge* tessMeshConnect(TESSmesh* mesh, TESShalfEdge* eOrg, TESShalfEdge* eDst)
{
    const bool joiningLoops = eDst->Lface != eOrg->Lface;
    TESSface* newFace = nullptr;
    if (!joiningLoops)
    {
        newFace = AllocFace(mesh);
        if (!newFace)
            return nullptr;
    }
    TESShalfEdge* eNew = MakeEdge(mesh, eOrg);
    if (!eNew)
    {
        if (newFace)
            bucketFree(mesh->faceBucket, newFace);
        return nullptr;
    }
    TESShalfEdge* eNewSym = eNew->Sym;

    if (joiningLoops)
        KillFace(mesh, eDst->Lface, eOrg->Lface);

    Splice(eNew, eOrg->Lnext);
    Splice(eNewSym, eDst);

    eNew->Org = eOrg->Dst();
    eNewSym->Org = eDst->Org;
    eNew->Lface = eNewSym->Lface = eOrg->Lface;

    eOrg->Lface->anEdge = eNewSym; // the old face keeps an edge that stays in it
    if (!joiningLoops)
        MakeFace(newFace, eNew, eOrg->Lface);
    return eNew;
}

bool tessMeshTessellateMonoRegion(TESSmesh* mesh, TESSface* face)
{
    // The face is monotone in s: find its rightmost vertex, then walk the
    // upper chain (up) and the lower chain (lo) leftwards, cutting off
    // triangles from whichever chain reaches further left.
    TESShalfEdge* up = face->anEdge;
    if (up->Lnext == up || up->Lnext->Lnext == up)
        return true; // fewer than three edges: nothing to cut

    while (tesvertLeq(up->Dst(), up->Org))
        up = up->Lprev();
    while (tesvertLeq(up->Org, up->Dst()))
        up = up->Lnext;
    TESShalfEdge* lo = up->Lprev();

    while (up->Lnext != lo)
    {
        if (tesvertLeq(up->Dst(), lo->Org))
        {
            // up->Dst is on the left: triangles can be cut from lo->Org.
            // EdgeGoesLeft guarantees progress even where some triangles
            // come out clockwise.
            while (lo->Lnext != up &&
                   (EdgeGoesLeft(lo->Lnext) || EdgeSign(lo->Org, lo->Dst(), lo->Lnext->Dst()) <= 0))
            {
                TESShalfEdge* tempHalfEdge = tessMeshConnect(mesh, lo->Lnext, lo);
                if (!tempHalfEdge)
                    return false;
                lo = tempHalfEdge->Sym;
            }
            lo = lo->Lprev();
        }
        else
        {
            // lo->Org is on the left: cut counter-clockwise triangles from up->Dst.
            while (lo->Lnext != up &&
                   (EdgeGoesRight(up->Lprev()) || EdgeSign(up->Dst(), up->Org, up->Lprev()->Org) >= 0))
            {
                TESShalfEdge* tempHalfEdge = tessMeshConnect(mesh, up, up->Lprev());
                if (!tempHalfEdge)
                    return false;
                up = tempHalfEdge->Sym;
            }
            up = up->Lnext;
        }
    }

    // lo->Org == up->Dst is now the leftmost vertex: fan out the rest from it.
    while (lo->Lnext->Lnext != up)
    {
        TESShalfEdge* tempHalfEdge = tessMeshConnect(mesh, lo->Lnext, lo);
        if (!tempHalfEdge)
            return false;
        lo = tempHalfEdge->Sym;
    }
    return true;
}

bool tessMeshTessellateInterior(TESSmesh* mesh)
{
    TESSface* next;
    for (TESSface* f = mesh->fHead.next; f != &mesh->fHead; f = next)
    {
        // New triangles are listed before f, so they are not visited again.
        next = f->next;
        if (f->inside && !tessMeshTessellateMonoRegion(mesh, f))
            return false;
    }
    return true;
}

bool tessMeshMergeConvexFaces(TESSmesh* mesh, int maxVertsPerFace)
{
    for (TESSface* f = mesh->fHead.next; f != &mesh->fHead; f = f->next)
    {
        if (!f->inside)
            continue;
        TESShalfEdge* eCur = f->anEdge;
        TESSvertex* vStart = eCur->Org;
        for (;;)
        {
            TESShalfEdge* eNext = eCur->Lnext;
            TESShalfEdge* eSym = eCur->Sym;
            TESSface* other = eSym->Lface;
            if (other && other != f && other->inside &&
                CountFaceVerts(f) + CountFaceVerts(other) - 2 <= maxVertsPerFace &&
                tesvertCCW(eCur->Lprev()->Org, eCur->Org, eSym->Lnext->Lnext->Org) &&
                tesvertCCW(eSym->Lprev()->Org, eSym->Org, eCur->Lnext->Lnext->Org))
            {
                // Both corners at the ends of the shared edge stay convex.
                eNext = eSym->Lnext;
                if (!tessMeshDelete(mesh, eSym))
                    return false;
                eCur = nullptr;
            }
            if (eCur && eCur->Lnext->Org == vStart)
                break;
            eCur = eNext;
        }
    }
    return true;
}

bool tessMeshSetWindingNumber(TESSmesh* mesh, int value, bool keepOnlyBoundary)
{
    TESShalfEdge* eNext;
    for (TESShalfEdge* e = mesh->eHead.next; e != &mesh->eHead; e = eNext)
    {
        eNext = e->next;
        if (e->Rface()->inside != e->Lface->inside)
        {
            e->winding = e->Lface->inside ? value : -value;
        }
        else if (!keepOnlyBoundary)
        {
            e->winding = 0;
        }
        else if (!tessMeshDelete(mesh, e))
        {
            return false;
        }
    }
    return true;
}
