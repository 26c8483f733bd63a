// The tessellator's state, shared by the sweep and the output stages.
#pragma once

#include "External/libtess2/Tessellator.h"

struct TESSmesh;
struct TESSvertex;
struct Dict;
struct PriorityQ;
struct BucketAlloc;

struct TESStesselator
{
    TESSmesh* mesh; // the contours added since the last tessellation
    int outOfMemory;

    double normal[3]; // given by the caller; (0,0,0) means compute it
    double sUnit[3];  // projection axes
    double tUnit[3];
    double bmin[2]; // box of the projected vertices
    double bmax[2];

    int windingRule;

    Dict* dict;         // active regions, ordered along the sweep line
    PriorityQ* pq;      // events to come
    TESSvertex* event;  // the vertex the sweep is at
    BucketAlloc* regionPool;

    TESSindex vertexIndexCounter;

    TESSreal* vertices;
    TESSindex* vertexIndices;
    int vertexCount;
    TESSindex* elements;
    int elementCount;

    TESSalloc alloc;
};

// Thrown from deep inside a tessellation when an allocation fails (or the
// input cannot be swept); tessTesselate catches it, frees the half-built
// state and returns 0.
struct TessOutOfMemory
{
};
