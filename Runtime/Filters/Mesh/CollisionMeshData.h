// CollisionMeshData: the physics module's shared cooked forms of one mesh,
// a triangle mesh and a convex mesh, built on first request or cooked on
// the loading thread when the mesh's usage flags ask for it. Between the
// loading-thread step and the main-thread awake a slot holds the cooked
// memory stream instead of the mesh.
#pragma once

#include "Runtime/BaseClasses/BaseObject.h"

class Mesh;
class MemoryStream;

class CollisionMeshData
{
public:
    // Usage flag bits of a mesh.
    enum
    {
        kUsedAsConvexCollider = 2,
        kUsedAsMeshCollider = 4,
    };

    CollisionMeshData() = default;
    ~CollisionMeshData() { Cleanup(); }
    CollisionMeshData(const CollisionMeshData&) = delete;
    CollisionMeshData& operator=(const CollisionMeshData&) = delete;

    void Cleanup();
    void VertexDataHasChanged();
    void* GetSharedNxMesh(Mesh& mesh);
    void* GetSharedNxConvexMesh(Mesh& mesh);
    void AwakeFromLoadThreaded(Mesh& mesh);
    void AwakeFromLoad(AwakeFromLoadMode mode);
    bool HasVertexDataChanged() const { return m_VertexDataChanged; }

private:
    void* m_SharedConvexMesh = nullptr;
    void* m_SharedTriangleMesh = nullptr;
    bool m_ConvexIsStream = false;
    bool m_TriangleIsStream = false;
    bool m_VertexDataChanged = false;
};
