// QuadTreeNodeRenderer: its pool, adding one to a list, and drawing a node.
#include "Runtime/Terrain/QuadTreeNodeRenderer.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"

namespace
{
// Null before StaticInitialize and after StaticDestroy; both operators check for that.
MemoryPool* gQuadTreeNodePool = nullptr;

RegisterRuntimeInitializeAndCleanup gQuadTreeNodePoolRegistration(QuadTreeNodeRenderer::StaticInitialize,
                                                                  QuadTreeNodeRenderer::StaticDestroy, 0);
}

// Because the operator is noexcept, a null result makes the new expression yield null without
// running the constructor. The null check in AddQuadTreeNodeRenderer depends on this.
void* QuadTreeNodeRenderer::operator new(size_t size) noexcept
{
    return gQuadTreeNodePool != nullptr ? gQuadTreeNodePool->Allocate(size) : nullptr;
}

void QuadTreeNodeRenderer::operator delete(void* block)
{
    if (gQuadTreeNodePool != nullptr)
        gQuadTreeNodePool->Deallocate(block);
}

void QuadTreeNodeRenderer::StaticInitialize()
{
    // A repeated call keeps the existing pool, and with it the renderers that live there.
    if (gQuadTreeNodePool == nullptr)
        gQuadTreeNodePool = VX_NEW(MemoryPool, kMemPoolAlloc)(true, "QuadTreeNodeRenderer",
                                                              sizeof(QuadTreeNodeRenderer), s_PoolSize, kMemPoolAlloc);
}

void QuadTreeNodeRenderer::StaticDestroy()
{
    VX_DELETE(gQuadTreeNodePool, kMemPoolAlloc);
    // Cleared so that a later allocation returns null and StaticInitialize can build a new pool.
    gQuadTreeNodePool = nullptr;
}

// Must be called before the renderer is drawn, as Render does nothing without both pointers.
// Neither is owned, and the node has to stay alive until the draw, which writes to it.
void QuadTreeNodeRenderer::Setup(TerrainRenderer* terrainRenderer, QuadTreeNode* node)
{
    m_TerrainRenderer = terrainRenderer;
    m_Node = node;
}

void QuadTreeNodeRenderer::Render(int, const ChannelAssigns& channels)
{
    if (m_TerrainRenderer == nullptr || m_Node == nullptr)
        return;
    TerrainData* terrainData = m_TerrainRenderer->GetTerrainData();
    if (terrainData == nullptr)
        return;
    QuadTreeNode& node = *m_Node;
    // The buffer is made at the first draw and kept in the node, so it outlasts this one-frame
    // renderer and later frames reuse it.
    if (node.vbo == nullptr)
        node.vbo = m_TerrainRenderer->CreateVBO();
    if (node.vbo == nullptr)
        return;
    const Heightmap& heightmap = terrainData->GetHeightmap();
    // Each flag is cleared once its data is rebuilt, so further draws of an unchanged patch skip
    // the work. Both updates take node.subMesh, so its ranges are read for the draw after them.
    if (node.flags & QuadTreeNode::kVerticesStale)
    {
        heightmap.UpdatePatchMesh(*node.vbo, node.subMesh, node.x, node.y, node.level, node.edgeMask,
                                  m_TerrainRenderer);
        node.flags &= ~QuadTreeNode::kVerticesStale;
    }
    if (node.flags & QuadTreeNode::kIndicesStale)
    {
        heightmap.UpdatePatchIndices(*node.vbo, node.subMesh, node.x, node.y, node.level, node.edgeMask);
        node.flags &= ~QuadTreeNode::kIndicesStale;
    }
    // Set right before the draw, so that the properties apply to this patch.
    if (m_CustomProperties != nullptr)
        GetGfxDevice().SetMaterialProperties(*m_CustomProperties);
    node.vbo->DrawVBO(channels, node.subMesh.firstByte, node.subMesh.indexCount,
                      static_cast<GfxPrimitiveType>(node.subMesh.topology), node.subMesh.firstVertex,
                      node.subMesh.vertexCount);
}

QuadTreeNodeRenderer* AddQuadTreeNodeRenderer(const Matrix4x4f& matrix, const AABB& bounds,
                                              PPtr<Vexel::Material> material, int layer, bool castShadows,
                                              bool receiveShadows, Camera* camera)
{
    IntermediateRenderers* list = nullptr;
    if (camera != nullptr)
        list = &camera->GetIntermediateRenderers();
    else if (Vexel::Scene* scene = Vexel::GetScenePtr())
        list = &scene->GetIntermediateRenderers();
    if (list == nullptr)
        return nullptr;
    QuadTreeNodeRenderer* renderer = new QuadTreeNodeRenderer();
    if (renderer == nullptr)
        return nullptr;
    // No mesh is passed, since Render draws from the node's own buffer. The layer is handed over
    // here before GetLayer is read for the list.
    renderer->Initialize(matrix, nullptr, bounds, material, layer, castShadows, receiveShadows, 0);
    list->Add(renderer, renderer->GetLayer());
    return renderer;
}
