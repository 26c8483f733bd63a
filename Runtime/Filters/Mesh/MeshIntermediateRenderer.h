// One-frame mesh renderers: a mesh (one sub-mesh of it) drawn with a
// material for the current frame, by every camera when added to the
// scene's list, by one camera when added to that camera's. They come from
// fixed-size pools and are destroyed when the list they are in is
// cleared; a mesh destroyed first leaves them drawing nothing.
#pragma once

#include "Runtime/Camera/IntermediateRenderer.h"

class Camera;
class Mesh;

class MeshIntermediateRenderer : public IntermediateRenderer
{
public:
    MeshIntermediateRenderer() = default;
    ~MeshIntermediateRenderer() override;

    // Joins the mesh's intermediate users; a sub-mesh index outside the
    // mesh's sub-meshes becomes 0.
    void Initialize(const Matrix4x4f& matrix, Mesh* mesh, const AABB& localBounds, PPtr<Vexel::Material> material,
                    int layer, bool castShadows, bool receiveShadows, int subMeshIndex);

    void Render(int subsetIndex, const ChannelAssigns& channels) override;
    int GetSubsetIndex(int) const override { return m_SubMeshIndex; }
    void OnAssetDeleted() override;
    Mesh* GetMesh() const { return m_Mesh; }

    // Blocks come from the kind's pool and go back to it; without the pool
    // (before start-up) the new-expression yields null.
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);
    static void StaticInitialize();
    static void StaticDestroy();

private:
    Mesh* m_Mesh = nullptr;
    int m_SubMeshIndex = 0;
};

class MeshIntermediateRendererWithDistanceSortingOrder : public MeshIntermediateRenderer
{
public:
    explicit MeshIntermediateRendererWithDistanceSortingOrder(uint16_t priority) : m_DistanceSortPriority(priority) {}

    int GetDistanceSortPriority() const override { return m_DistanceSortPriority; }

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);
    static void StaticInitialize();
    static void StaticDestroy();

private:
    uint16_t m_DistanceSortPriority;
};

// Sprites have no one-frame renderers in this program; their pool exists
// beside the others.
struct SpriteIntermediateRenderer
{
    static void StaticInitialize();
    static void StaticDestroy();
};

// Adds a one-frame renderer of the mesh's sub-mesh to the camera's list, or
// to the scene's without a camera; bounds are the mesh's own (a zero box
// without a mesh). Null when there is no list to add to or no memory.
MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh,
                                                      PPtr<Vexel::Material> material, int layer, bool castShadows,
                                                      bool receiveShadows, int subMeshIndex, Camera* camera);
MeshIntermediateRenderer* AddMeshIntermediateRenderer(const Matrix4x4f& matrix, Mesh* mesh, const AABB& bounds,
                                                      PPtr<Vexel::Material> material, int layer, bool castShadows,
                                                      bool receiveShadows, int subMeshIndex, Camera* camera);
MeshIntermediateRenderer* AddMeshIntermediateRendererWithDistanceSortOrder(
    const Matrix4x4f& matrix, Mesh* mesh, uint16_t distanceSortPriority, const AABB& bounds,
    PPtr<Vexel::Material> material, int layer, bool castShadows, bool receiveShadows, int subMeshIndex,
    Camera* camera);
