// QuadTreeNodeRenderer: the one-frame renderer through which a drawn
// terrain patch reaches a camera's render loop. Drawing it fills the
// patch's vertex buffer when its vertices or indices are stale.
#pragma once

#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"

class TerrainRenderer;
struct QuadTreeNode;

class QuadTreeNodeRenderer : public MeshIntermediateRenderer
{
public:
    QuadTreeNodeRenderer() = default;
    ~QuadTreeNodeRenderer() override = default;

    void Setup(TerrainRenderer* terrainRenderer, QuadTreeNode* node);
    void Render(int subsetIndex, const ChannelAssigns& channels) override;

    static void* operator new(size_t size) noexcept;
    static void operator delete(void* block);
    static void StaticInitialize();
    static void StaticDestroy();
    static constexpr int s_PoolSize = 65536;

private:
    TerrainRenderer* m_TerrainRenderer = nullptr;
    QuadTreeNode* m_Node = nullptr;
};

// A node renderer for this frame in the camera's list (the scene's without
// a camera); null when there is no list or no pool.
QuadTreeNodeRenderer* AddQuadTreeNodeRenderer(const Matrix4x4f& matrix, const AABB& bounds,
                                              PPtr<Vexel::Material> material, int layer, bool castShadows,
                                              bool receiveShadows, Camera* camera);
