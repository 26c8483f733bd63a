// Welding of duplicate vertices: vertices at the same position (with the
// same bone influence, when influences are given) become one, and the
// 16-bit index buffer is rewritten to the kept vertices.
#pragma once

#include <cstdint>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/Math/Vector3.h"

// The skinning weights of a vertex are the mesh's BoneInfluence records
// (GPUSkinningInfo.h): four weights, then four bone indices. A second
// definition of the type here broke the one-definition rule.

// The bucket hash of a position, from the bit patterns of its coordinates;
// bit 31 of the sum is dropped, so the sign of a zero never changes it.
uint32_t WeldVertexHash(const Vector3f& position);

// Returns false, changing nothing but making remap the identity, when no
// two vertices match; otherwise keeps the first of each group of matching
// vertices in order, shrinks the arrays, rewrites indices and returns true.
// remap[i] is the kept vertex that stands for old vertex i. More vertices
// than 16-bit indices reach, or influences that do not match the vertices
// one to one, weld nothing and leave remap empty.
bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<BoneInfluence>& skin,
                     dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
bool WeldVertexArray(dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                     dynamic_array<uint16_t>& remap);
