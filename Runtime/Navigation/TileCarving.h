// Carving one tile of the live mesh: obstacle boxes grown by an agent's
// extent become convex shapes, the tile goes through the carving mesh and
// comes back as new tile data in the same slot.
#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Navigation/DynamicMesh.h"
#include "Runtime/Navigation/NavMesh.h"

// The most ground polygons a converted tile may hold.
static const int kMaxCarvedTilePolys = 4096;

bool TileToDynamicMesh(const dtMeshTile* tile, DynamicMesh& mesh, const Vector3f& centre);
unsigned char* DynamicMeshToTile(int* outDataSize, const DynamicMesh& mesh, const dtMeshTile* tile,
                                 const Vector3f& centre);
// The carve shape of one obstacle relative to the tile centre; false when
// its transform is degenerate.
bool BuildCarveShape(DynamicMesh::Hull& shape, const Matrix4x4f& transform, const Vector3f& size,
                     const MinMaxAABB& worldBounds, const Vector3f& centre, float radius, float height);
void CarveNavMeshTile(const dtMeshTile* tile, dtNavMesh* mesh, unsigned long count, const Matrix4x4f* transforms,
                      const Vector3f* sizes, const MinMaxAABB* bounds);
