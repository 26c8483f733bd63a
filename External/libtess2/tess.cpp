// The tessellator's entry points: contour input, projection onto the sweep
// plane, the tessellation steps and the output arrays.
#include "External/libtess2/tess.h"

#include "External/libtess2/bucketalloc.h"
#include "External/libtess2/dict.h"
#include "External/libtess2/mesh.h"
#include "External/libtess2/priorityq.h"
#include "External/libtess2/sweep.h"

#include <cmath>
#include <cstdlib>
#include <cstring>


namespace
{
// The user data argument goes unused: the C heap keeps no per-caller state. tessNewTess installs
// these three functions when the caller supplies no allocator.
void* HeapAlloc(void*, size_t size)
{
    return std::malloc(size);
}

void* HeapRealloc(void*, void* block, size_t size)
{
    return std::realloc(block, size);
}

void HeapFree(void*, void* block)
{
    std::free(block);
}

// Index of the component with the largest magnitude, sign ignored. The comparisons are strict, so
// a tie goes to the lower index: (1, -3, 3) gives 1, and a zero vector gives 0.
int LongAxis(const double v[3])
{
    int i = 0;
    if (std::fabs(v[1]) > std::fabs(v[0]))
        i = 1;
    if (std::fabs(v[2]) > std::fabs(v[i]))
        i = 2;
    return i;
}

double Dot(const double u[3], const double v[3])
{
    return u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
}

// Normal of the contours' plane: the diagonal between the extreme vertices
// along the axis of largest extent, crossed with the vertex that makes the
// largest triangle with it.
void ComputeNormal(TESStesselator* tess, double norm[3])
{
    TESSvertex* vHead = &tess->mesh->vHead;
    TESSvertex* v = vHead->next;
    double minVal[3], maxVal[3];
    TESSvertex* minVert[3];
    TESSvertex* maxVert[3];
    for (int i = 0; i < 3; ++i)
    {
        // Start from a real vertex, so that each extreme always has a vertex behind it, even when
        // no later one beats it.
        minVal[i] = maxVal[i] = v->coords[i];
        minVert[i] = maxVert[i] = v;
    }
    for (v = vHead->next; v != vHead; v = v->next)
    {
        for (int i = 0; i < 3; ++i)
        {
            const double c = v->coords[i];
            if (c < minVal[i])
            {
                minVal[i] = c;
                minVert[i] = v;
            }
            if (c > maxVal[i])
            {
                maxVal[i] = c;
                maxVert[i] = v;
            }
        }
    }

    // Choose the axis of greatest extent, which puts the two ends of the diagonal as far apart as
    // possible and keeps the cross products below well away from zero.
    int i = 0;
    if (maxVal[1] - minVal[1] > maxVal[0] - minVal[0])
        i = 1;
    if (maxVal[2] - minVal[2] > maxVal[i] - minVal[i])
        i = 2;
    if (minVal[i] >= maxVal[i])
    {
        // All vertices coincide: any normal will do.
        norm[0] = 0;
        norm[1] = 0;
        norm[2] = 1;
        return;
    }

    const TESSvertex* v1 = minVert[i];
    const TESSvertex* v2 = maxVert[i];
    const double d1[3] = {v1->coords[0] - v2->coords[0], v1->coords[1] - v2->coords[1],
                          v1->coords[2] - v2->coords[2]};
    // The squared length of the cross product grows with the triangle's area, so comparing squares
    // is enough and no root is taken. With v1 = (0,0,0) and v2 = (4,0,0), d1 is (-4,0,0); the
    // vertex (0,3,0) gives d2 = (-4,3,0) and the normal (0,0,-12). The result isn't scaled to unit
    // length, as ProjectPolygon uses only its longest axis and that component's sign.
    double maxLen2 = 0;
    for (v = vHead->next; v != vHead; v = v->next)
    {
        const double d2[3] = {v->coords[0] - v2->coords[0], v->coords[1] - v2->coords[1],
                              v->coords[2] - v2->coords[2]};
        const double tNorm[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2],
                                 d1[0] * d2[1] - d1[1] * d2[0]};
        const double tLen2 = Dot(tNorm, tNorm);
        if (tLen2 > maxLen2)
        {
            maxLen2 = tLen2;
            norm[0] = tNorm[0];
            norm[1] = tNorm[1];
            norm[2] = tNorm[2];
        }
    }
    if (maxLen2 <= 0)
    {
        // All vertices on one line: project along it, so that the line
        // collapses and nothing is filled.
        norm[0] = norm[1] = norm[2] = 0;
        norm[LongAxis(d1)] = 1;
    }
}

// With a computed normal the sign of t is arbitrary; make the contours'
// total signed area positive.
void CheckOrientation(TESStesselator* tess)
{
    TESSmesh* mesh = tess->mesh;
    double area = 0;
    for (TESSface* f = mesh->fHead.next; f != &mesh->fHead; f = f->next)
    {
        TESShalfEdge* e = f->anEdge;
        // A contour's loop has a face on either side, with winding 1 on the edges of one and -1 on
        // the edges of the other. Taking only the positive side counts each contour once; adding
        // both would cancel to zero.
        if (e->winding <= 0)
            continue;
        do
        {
            // Trapezoid sum that yields twice the signed area. For the unit square (0,0), (1,0),
            // (1,1), (0,1) only the edge from (1,1) to (0,1) contributes, (1 - 0) * (1 + 1) = 2.
            area += (e->Org->s - e->Dst()->s) * (e->Org->t + e->Dst()->t);
            e = e->Lnext;
        } while (e != f->anEdge);
    }
    if (area < 0)
    {
        // Mirroring t reverses the orientation of all contours together, so holes keep their
        // direction relative to the outlines around them.
        for (TESSvertex* v = mesh->vHead.next; v != &mesh->vHead; v = v->next)
            v->t = -v->t;
    }
}

// Fills in s and t, the coordinates the sweep works in, and their bounds. It drops the axis
// nearest the normal and keeps the other two unscaled; coords stays untouched for the output.
void ProjectPolygon(TESStesselator* tess)
{
    double norm[3] = {tess->normal[0], tess->normal[1], tess->normal[2]};
    bool computedNormal = false;
    // An all-zero normal means that none was given, so one is derived from the vertices.
    if (norm[0] == 0 && norm[1] == 0 && norm[2] == 0)
    {
        ComputeNormal(tess, norm);
        computedNormal = true;
    }

    // Project perpendicular to a coordinate axis: better numerically.
    const int i = LongAxis(norm);
    double* sUnit = tess->sUnit;
    double* tUnit = tess->tUnit;
    // The two axes after i, taken cyclically, become s and t, which keeps the orientation
    // right-handed. A normal of (0,0,1) gives s = x, t = y; (0,0,-1) gives s = x, t = -y, so the
    // contours are seen from the side the normal points to.
    sUnit[i] = 0;
    sUnit[(i + 1) % 3] = 1;
    sUnit[(i + 2) % 3] = 0;
    tUnit[i] = 0;
    tUnit[(i + 1) % 3] = 0;
    tUnit[(i + 2) % 3] = norm[i] > 0 ? 1 : -1;

    TESSvertex* vHead = &tess->mesh->vHead;
    for (TESSvertex* v = vHead->next; v != vHead; v = v->next)
    {
        v->s = Dot(v->coords, sUnit);
        v->t = Dot(v->coords, tUnit);
    }
    // A normal given by the caller fixes the orientation and must not be overridden, so only a
    // computed one is checked.
    if (computedNormal)
        CheckOrientation(tess);

    // The bounds are taken after the possible flip of t, since a flip would make earlier ones
    // wrong.
    bool first = true;
    for (TESSvertex* v = vHead->next; v != vHead; v = v->next)
    {
        if (first)
        {
            tess->bmin[0] = tess->bmax[0] = v->s;
            tess->bmin[1] = tess->bmax[1] = v->t;
            first = false;
            continue;
        }
        tess->bmin[0] = std::fmin(tess->bmin[0], v->s);
        tess->bmax[0] = std::fmax(tess->bmax[0], v->s);
        tess->bmin[1] = std::fmin(tess->bmin[1], v->t);
        tess->bmax[1] = std::fmax(tess->bmax[1], v->t);
    }
}

template <class T>
T* AllocOutput(TESStesselator* tess, size_t count)
{
    // Never ask for 0 bytes, so that an empty result is not taken for a failure.
    return static_cast<T*>(tess->alloc.allocate(tess->alloc.userData, (count ? count : 1) * sizeof(T)));
}

// Clearing the pointers and counts makes a repeated call harmless, and leaves the getters
// reporting an empty result rather than freed memory.
void FreeOutput(TESStesselator* tess)
{
    TESSalloc& a = tess->alloc;
    if (tess->vertices)
        a.free(a.userData, tess->vertices);
    if (tess->vertexIndices)
        a.free(a.userData, tess->vertexIndices);
    if (tess->elements)
        a.free(a.userData, tess->elements);
    tess->vertices = nullptr;
    tess->vertexIndices = nullptr;
    tess->elements = nullptr;
    tess->vertexCount = 0;
    tess->elementCount = 0;
}

// Allocates the three output arrays; on failure flags it and leaves them empty.
bool AllocOutputArrays(TESStesselator* tess, int vertexSize, size_t elementEntries)
{
    // vertexCount must already be set by the caller, as two of the sizes come from it. All three
    // requests are made before the test, and FreeOutput then releases whichever succeeded.
    tess->vertices = AllocOutput<TESSreal>(tess, static_cast<size_t>(tess->vertexCount) * vertexSize);
    tess->vertexIndices = AllocOutput<TESSindex>(tess, static_cast<size_t>(tess->vertexCount));
    tess->elements = AllocOutput<TESSindex>(tess, elementEntries);
    if (tess->vertices && tess->vertexIndices && tess->elements)
        return true;
    tess->outOfMemory = 1;
    FreeOutput(tess);
    return false;
}

void WriteVertex(TESSreal* out, const TESSvertex* v, int vertexSize)
{
    for (int i = 0; i < vertexSize; ++i)
        out[i] = static_cast<TESSreal>(v->coords[i]);
}

// Number of the inside face across the edge, or TESS_UNDEF on the outer border. It reads the
// face's n, so all faces must be numbered before the first call.
TESSindex GetNeighbourFace(TESShalfEdge* edge)
{
    TESSface* r = edge->Rface();
    return (r && r->inside) ? r->n : TESS_UNDEF;
}

// Works in two passes: the first numbers vertices and faces and gives the array sizes, the second
// writes. Vertices shared between faces are stored once and referred to by number.
void OutputPolymesh(TESStesselator* tess, TESSmesh* mesh, int elementType, int polySize, int vertexSize)
{
    if (polySize > 3 && !tessMeshMergeConvexFaces(mesh, polySize))
        throw TessOutOfMemory{};

    // Number the vertices of inside faces in order of first use.
    for (TESSvertex* v = mesh->vHead.next; v != &mesh->vHead; v = v->next)
        v->n = TESS_UNDEF;
    int vertexCount = 0;
    int faceCount = 0;
    for (TESSface* f = mesh->fHead.next; f != &mesh->fHead; f = f->next)
    {
        f->n = TESS_UNDEF;
        if (!f->inside)
            continue;
        TESShalfEdge* edge = f->anEdge;
        do
        {
            TESSvertex* v = edge->Org;
            if (v->n == TESS_UNDEF)
                v->n = vertexCount++;
            edge = edge->Lnext;
        } while (edge != f->anEdge);
        f->n = faceCount++;
    }

    tess->vertexCount = vertexCount;
    tess->elementCount = faceCount;
    // Connected polygons take two runs of polySize entries, vertex numbers and then neighbours.
    // With polySize 4, a triangle takes 8 entries: three vertices, one TESS_UNDEF, three
    // neighbours, one TESS_UNDEF.
    const size_t entriesPerFace = static_cast<size_t>(polySize) * (elementType == TESS_CONNECTED_POLYGONS ? 2 : 1);
    if (!AllocOutputArrays(tess, vertexSize, faceCount * entriesPerFace))
        return;

    for (TESSvertex* v = mesh->vHead.next; v != &mesh->vHead; v = v->next)
    {
        if (v->n == TESS_UNDEF)
            continue;
        // The slot comes from v->n and not from the list position, so the order of the mesh's
        // vertex list need not match the numbering.
        WriteVertex(&tess->vertices[v->n * vertexSize], v, vertexSize);
        tess->vertexIndices[v->n] = v->idx;
    }

    TESSindex* elements = tess->elements;
    for (TESSface* f = mesh->fHead.next; f != &mesh->fHead; f = f->next)
    {
        if (!f->inside)
            continue;
        TESShalfEdge* edge = f->anEdge;
        int faceVerts = 0;
        do
        {
            *elements++ = edge->Org->n;
            ++faceVerts;
            edge = edge->Lnext;
        } while (edge != f->anEdge);
        // Padding keeps each polygon's record the same length, so a reader can find polygon k by
        // multiplication.
        for (int i = faceVerts; i < polySize; ++i)
            *elements++ = TESS_UNDEF;

        if (elementType == TESS_CONNECTED_POLYGONS)
        {
            edge = f->anEdge;
            do
            {
                *elements++ = GetNeighbourFace(edge);
                edge = edge->Lnext;
            } while (edge != f->anEdge);
            for (int i = faceVerts; i < polySize; ++i)
                *elements++ = TESS_UNDEF;
        }
    }
}

// Writes each inside face as its own run of vertices. Nothing is shared here: a vertex on two
// contours is written twice. The counting pass and the writing pass must select the same faces, or
// the writes would run past the arrays.
void OutputContours(TESStesselator* tess, TESSmesh* mesh, int vertexSize)
{
    int vertexCount = 0;
    int contourCount = 0;
    for (TESSface* f = mesh->fHead.next; f != &mesh->fHead; f = f->next)
    {
        if (!f->inside)
            continue;
        TESShalfEdge* edge = f->anEdge;
        do
        {
            ++vertexCount;
            edge = edge->Lnext;
        } while (edge != f->anEdge);
        ++contourCount;
    }

    tess->vertexCount = vertexCount;
    tess->elementCount = contourCount;
    if (!AllocOutputArrays(tess, vertexSize, static_cast<size_t>(contourCount) * 2))
        return;

    TESSreal* verts = tess->vertices;
    TESSindex* vertInds = tess->vertexIndices;
    TESSindex* elements = tess->elements;
    int startVert = 0;
    for (TESSface* f = mesh->fHead.next; f != &mesh->fHead; f = f->next)
    {
        if (!f->inside)
            continue;
        int vertCount = 0;
        TESShalfEdge* edge = f->anEdge;
        do
        {
            WriteVertex(verts, edge->Org, vertexSize);
            verts += vertexSize;
            *vertInds++ = edge->Org->idx;
            ++vertCount;
            edge = edge->Lnext;
        } while (edge != f->anEdge);
        // Each element is a pair of first vertex and vertex count. Contours of 4 and 3 vertices
        // give 0, 4 and then 4, 3.
        elements[0] = startVert;
        elements[1] = vertCount;
        elements += 2;
        startVert += vertCount;
    }
}

// The sweep's ordering breaks down on NaN and infinite coordinates, so
// such input is refused rather than allowed to corrupt the mesh.
bool AllCoordinatesFinite(const TESSmesh* mesh)
{
    for (const TESSvertex* v = mesh->vHead.next; v != &mesh->vHead; v = v->next)
    {
        if (!std::isfinite(v->coords[0]) || !std::isfinite(v->coords[1]) || !std::isfinite(v->coords[2]))
            return false;
    }
    return true;
}

// Frees everything a tessellation had built: the sweep's dictionary and
// queue if they are still there, and the mesh, which the call consumes.
void ReleaseWork(TESStesselator* tess)
{
    if (tess->dict)
        dictDeleteDict(&tess->alloc, tess->dict);
    if (tess->pq)
        pqDeletePriorityQ(&tess->alloc, tess->pq);
    if (tess->mesh)
        tessMeshDeleteMesh(&tess->alloc, tess->mesh);
    // Null pointers let this run again from tessDeleteTess without a double free, and a null mesh
    // tells tessAddContour to start a new one.
    tess->dict = nullptr;
    tess->pq = nullptr;
    tess->mesh = nullptr;
}
} // namespace

// Returns null when either the tessellator or its region pool can't be allocated. The allocator
// settings are copied, so the caller's struct need not outlive the call, though whatever userData
// points to must.
TESStesselator* tessNewTess(const TESSalloc* alloc)
{
    static const TESSalloc kDefaultAlloc = {HeapAlloc, HeapRealloc, HeapFree, nullptr, 0, 0, 0, 0, 0, 0};
    if (!alloc)
        alloc = &kDefaultAlloc;

    void* block = alloc->allocate(alloc->userData, sizeof(TESStesselator));
    if (!block)
        return nullptr;
    TESStesselator* tess = static_cast<TESStesselator*>(block);
    // The zeroed block is what lets FreeOutput and ReleaseWork test for null pointers before
    // anything has been built; a zero normal also stands for "compute one".
    std::memset(tess, 0, sizeof(*tess));
    tess->alloc = *alloc;
    // Defaults replace zero bucket sizes in the tessellator's own copy, leaving the caller's
    // settings alone.
    TESSalloc& a = tess->alloc;
    if (a.meshEdgeBucketSize == 0)
        a.meshEdgeBucketSize = 512;
    if (a.meshVertexBucketSize == 0)
        a.meshVertexBucketSize = 512;
    if (a.meshFaceBucketSize == 0)
        a.meshFaceBucketSize = 256;
    if (a.dictNodeBucketSize == 0)
        a.dictNodeBucketSize = 512;
    if (a.regionBucketSize == 0)
        a.regionBucketSize = 256;
    tess->windingRule = TESS_WINDING_ODD;

    // The pool gets the address of the copy inside the tessellator, not of the caller's struct.
    tess->regionPool = createBucketAlloc(&tess->alloc, "Regions", tessActiveRegionSize(), a.regionBucketSize);
    if (!tess->regionPool)
    {
        alloc->free(alloc->userData, tess);
        return nullptr;
    }
    return tess;
}

// Accepts null. The pool goes before the tessellator's block, because it was created with the
// allocator settings stored there.
void tessDeleteTess(TESStesselator* tess)
{
    if (!tess)
        return;
    FreeOutput(tess);
    ReleaseWork(tess);
    deleteBucketAlloc(tess->regionPool);
    // Copy the settings out: they live inside the block being freed.
    const TESSalloc alloc = tess->alloc;
    alloc.free(alloc.userData, tess);
}

// Adds one closed contour to the pending mesh, which is created on the first call. The stride is
// in bytes, so coordinates can sit inside larger vertex records. A failure is only flagged: the
// vertices added so far stay in the mesh, and the next tessTesselate returns 0.
void tessAddContour(TESStesselator* tess, int size, const void* vertices, int stride, int numVertices)
{
    if (!tess->mesh)
        tess->mesh = tessMeshNewMesh(&tess->alloc);
    if (!tess->mesh)
    {
        tess->outOfMemory = 1;
        return;
    }
    if (size < 2)
        size = 2;
    if (size > 3)
        size = 3;

    const unsigned char* src = static_cast<const unsigned char*>(vertices);
    TESShalfEdge* e = nullptr;
    for (int i = 0; i < numVertices; ++i, src += stride)
    {
        const TESSreal* coords = reinterpret_cast<const TESSreal*>(src);
        if (!e)
        {
            // The first vertex: a loop of one edge around one vertex.
            e = tessMeshMakeEdge(tess->mesh);
            if (!e || !tessMeshSplice(tess->mesh, e, e->Sym))
            {
                tess->outOfMemory = 1;
                return;
            }
        }
        else
        {
            // Each further vertex splits the loop's last edge.
            if (!tessMeshSplitEdge(tess->mesh, e))
            {
                tess->outOfMemory = 1;
                return;
            }
            // Step on to the new half of the split edge, whose origin is the vertex just made;
            // without this the next lines would overwrite the previous vertex.
            e = e->Lnext;
        }

        // The new vertex is e->Org.
        e->Org->coords[0] = coords[0];
        e->Org->coords[1] = coords[1];
        e->Org->coords[2] = size > 2 ? coords[2] : 0;
        // Numbers run on across contours, so a second contour after one of 4 vertices starts at 4.
        // tessTesselate sets the counter back to 0.
        e->Org->idx = tess->vertexIndexCounter++;

        // Crossing from the right face to the left adds the winding, so a
        // counter-clockwise contour adds +1 inside itself.
        e->winding = 1;
        e->Sym->winding = -1;
    }
}

// Consumes the contours added so far and returns 1 with output ready, or 0 with empty output.
// Earlier results are freed first, even if this call then fails, so pointers from the getters
// don't survive it.
int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                  const TESSreal* normal)
{
    FreeOutput(tess);
    tess->vertexIndexCounter = 0;
    // With a null normal the stored one stays in force, be it the initial zero or one from an
    // earlier call.
    if (normal)
    {
        tess->normal[0] = normal[0];
        tess->normal[1] = normal[1];
        tess->normal[2] = normal[2];
    }
    tess->windingRule = windingRule;
    vertexSize = vertexSize < 2 ? 2 : (vertexSize > 3 ? 3 : vertexSize);
    // Every output polygon has at least three vertices, so a smaller size
    // would write past the elements array.
    if (polySize < 3)
        polySize = 3;

    if (!tess->mesh)
    {
        tess->outOfMemory = 0; // nothing was added, or the mesh itself could not be made
        return 0;
    }

    try
    {
        // Checked before projection, while the mesh still holds just the input. The throw sends
        // bad coordinates down the same path as a failed allocation, so the caller sees 0 in both
        // cases.
        if (!AllCoordinatesFinite(tess->mesh))
            throw TessOutOfMemory{};
        // Projection has to come first: the sweep orders vertices by the s and t it sets.
        ProjectPolygon(tess);
        tessComputeInterior(tess);

        TESSmesh* mesh = tess->mesh;
        if (elementType == TESS_BOUNDARY_CONTOURS)
        {
            if (!tessMeshSetWindingNumber(mesh, 1, true))
                throw TessOutOfMemory{};
            OutputContours(tess, mesh, vertexSize);
        }
        else
        {
            if (!tessMeshTessellateInterior(mesh))
                throw TessOutOfMemory{};
            OutputPolymesh(tess, mesh, elementType, polySize, vertexSize);
        }
    }
    catch (const TessOutOfMemory&)
    {
        tess->outOfMemory = 1;
    }
    // Runs on success and failure alike, and only after the output is written, because the output
    // functions read the mesh.
    ReleaseWork(tess);

    // The flag belongs to the contours this call consumed; the next set of
    // contours starts clean.
    const bool failed = tess->outOfMemory != 0;
    tess->outOfMemory = 0;
    if (failed)
    {
        FreeOutput(tess);
        return 0;
    }
    return 1;
}

int tessGetVertexCount(const TESStesselator* tess)
{
    return tess->vertexCount;
}

// The array belongs to the tessellator and lasts until the next tessTesselate or tessDeleteTess.
// It holds vertexSize values per vertex, after clamping to 2 or 3, and is null when there is no
// result.
const TESSreal* tessGetVertices(const TESStesselator* tess)
{
    return tess->vertices;
}

// One entry per output vertex, parallel to the vertex array, giving the idx of the mesh vertex it
// came from.
const TESSindex* tessGetVertexIndices(const TESStesselator* tess)
{
    return tess->vertexIndices;
}

// Counts polygons or contours, not array entries: two contours give 2, though the element array
// then holds four numbers.
int tessGetElementCount(const TESStesselator* tess)
{
    return tess->elementCount;
}

// The layout depends on the element type passed to tessTesselate: start and count pairs for
// contours, otherwise fixed-length records padded with TESS_UNDEF.
const TESSindex* tessGetElements(const TESStesselator* tess)
{
    return tess->elements;
}
