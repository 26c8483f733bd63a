// The sweep that turns the mesh of contours into a planar arrangement of
// faces, each monotone in s and marked inside or outside by the winding
// rule.
#pragma once

#include <cstddef>

struct TESStesselator;

// Throws TessOutOfMemory when an allocation fails. The dictionary and the
// event queue it builds are freed here on success and by the caller
// (through tess->dict and tess->pq) on failure.
void tessComputeInterior(TESStesselator* tess);

// Size of one active region, for the pool the tessellator keeps for them.
size_t tessActiveRegionSize();
