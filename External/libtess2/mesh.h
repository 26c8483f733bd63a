// The half-edge mesh the sweep works on: circular lists of vertices, faces
// and edge pairs, where every half-edge knows its twin (Sym), the next edge
// counter-clockwise around its origin (Onext) and the next edge
// counter-clockwise around its left face (Lnext).
//
// Index of this file: the records; the mesh operations (make, splice,
// delete, split, connect); the operations on finished meshes (monotone
// triangulation, convex merge, boundary winding).
#pragma once

#include "External/libtess2/Tessellator.h"

struct BucketAlloc;
struct ActiveRegion;
struct TESShalfEdge;

struct TESSvertex
{
    TESSvertex* next; // circular list of all vertices
    TESSvertex* prev;
    TESShalfEdge* anEdge; // an edge whose origin is this vertex
    double coords[3];
    double s, t;     // projected sweep coordinates
    int pqHandle;    // place in the event queue
    TESSindex n;     // output number
    TESSindex idx;   // insertion number, TESS_UNDEF when made by the sweep
};

struct TESSface
{
    TESSface* next; // circular list of all faces
    TESSface* prev;
    TESShalfEdge* anEdge; // an edge with this face on its left
    TESSindex n;          // output number
    bool marked;
    bool inside; // the region belongs to the polygon
};

struct TESShalfEdge
{
    TESShalfEdge* next; // edge list; a pair's second half keeps the previous link
    TESShalfEdge* Sym;
    TESShalfEdge* Onext;
    TESShalfEdge* Lnext;
    TESSvertex* Org;
    TESSface* Lface;
    ActiveRegion* activeRegion; // the region this edge bounds from above during the sweep
    int winding;                // change in winding number from the right face to the left

    TESSface*& Rface() { return Sym->Lface; }
    TESSvertex*& Dst() { return Sym->Org; }
    TESShalfEdge* Oprev() const { return Sym->Lnext; }
    TESShalfEdge* Lprev() const { return Onext->Sym; }
    TESShalfEdge* Dprev() const { return Lnext->Sym; }
    TESShalfEdge* Rprev() const { return Sym->Onext; }
    TESShalfEdge* Dnext() const { return Sym->Onext->Sym; }
    TESShalfEdge* Rnext() const { return Sym->Lnext->Sym; }
};

struct TESSmesh
{
    TESSvertex vHead; // list heads: dummy records
    TESSface fHead;
    TESShalfEdge eHead;    // the two halves stay together so that eHead < eHeadSym
    TESShalfEdge eHeadSym;
    BucketAlloc* edgeBucket;
    BucketAlloc* vertexBucket;
    BucketAlloc* faceBucket;
};

// Every operation returning a pointer or bool gives null/false when out of
// memory; the mesh is then left as it was or still consistent.
TESSmesh* tessMeshNewMesh(TESSalloc* alloc);
void tessMeshDeleteMesh(TESSalloc* alloc, TESSmesh* mesh);

// A loop of one edge with two new vertices and one new face.
TESShalfEdge* tessMeshMakeEdge(TESSmesh* mesh);
// Joins or splits the origin rings and face loops of eOrg and eDst.
bool tessMeshSplice(TESSmesh* mesh, TESShalfEdge* eOrg, TESShalfEdge* eDst);
// Removes eDel, joining or splitting the faces and vertices it separated.
bool tessMeshDelete(TESSmesh* mesh, TESShalfEdge* eDel);
// A new edge eNew = eOrg->Lnext ending at a new vertex.
TESShalfEdge* tessMeshAddEdgeVertex(TESSmesh* mesh, TESShalfEdge* eOrg);
// Splits eOrg at a new vertex; returns the second half, eOrg->Lnext.
TESShalfEdge* tessMeshSplitEdge(TESSmesh* mesh, TESShalfEdge* eOrg);
// A new edge from eOrg->Dst to eDst->Org; splits their face when they share it.
TESShalfEdge* tessMeshConnect(TESSmesh* mesh, TESShalfEdge* eOrg, TESShalfEdge* eDst);

// Triangulates one face that is monotone in s.
bool tessMeshTessellateMonoRegion(TESSmesh* mesh, TESSface* face);
// Triangulates every inside face.
bool tessMeshTessellateInterior(TESSmesh* mesh);
// Merges inside neighbours while the result stays convex and small enough.
bool tessMeshMergeConvexFaces(TESSmesh* mesh, int maxVertsPerFace);
// Gives boundary edges +value / -value by the side the inside is on; the
// other edges get 0 or, with keepOnlyBoundary, are deleted.
bool tessMeshSetWindingNumber(TESSmesh* mesh, int value, bool keepOnlyBoundary);
