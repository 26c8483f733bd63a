// Drawing a mesh, or one of its sub-meshes, through the mesh's shared
// vertex buffer: raw (every matrix already set) or with an object matrix
// under the current camera's view.
#pragma once

#include <cstdint>

class ChannelAssigns;
class Matrix4x4f;
class Mesh;
struct Quaternionf;
struct Vector3f;
class VBO;

namespace DrawUtil
{
// Draws one sub-mesh from the buffer; an index past the last sub-mesh
// (negative ones included) selects the last. Nothing is drawn for a mesh
// without sub-meshes. The flags have no effect.
void DrawVBOMeshRaw(VBO& buffer, Mesh& mesh, const ChannelAssigns& channels, int subMeshIndex, uint32_t flags = 0);
// Through the mesh's shared buffer for the channels' sources; nothing
// when the mesh has none.
void DrawMeshRaw(const ChannelAssigns& channels, Mesh& mesh, int subMeshIndex);
// Under the current camera's view with the object matrix (uniform scale);
// index -1 draws every sub-mesh. The device's view and world matrices are
// restored afterwards.
void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Matrix4x4f& matrix, int subMeshIndex);
// As above with the rotation and the position as translation (no scale).
void DrawMesh(const ChannelAssigns& channels, Mesh& mesh, const Vector3f& position, const Quaternionf& rotation,
              int subMeshIndex = -1);

// What the render loop lends: the current camera's world-to-camera matrix
// (false without a current camera) and the set-up of an object matrix of a
// transform type. Unset, there is no camera and the object matrix is the
// device's world matrix.
struct Services
{
    bool (*currentCameraWorldToCamera)(Matrix4x4f& out) = nullptr;
    void (*setupObjectMatrix)(const Matrix4x4f& matrix, int transformType) = nullptr;
};
void SetServices(const Services& services);
} // namespace DrawUtil
