// The trees of a terrain for one camera: near trees drawn as their
// prototype's mesh through per-tree one-frame renderers that join the
// camera's scene culling, far trees as camera-facing billboards cut from
// the billboard texture. A binary spatial tree groups the trees; its leaves
// are the groups a far billboard batch covers, and the quads of the
// billboard meshes (one camera-facing quad per tree) are unfolded by the
// billboard shader from the tree's position and the corner offsets.
#pragma once

#include <memory>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Filters/Mesh/MeshIntermediateRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Network/ForwardLinearAllocator.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

class Camera;
class ImposterRenderTexture;
class Light;
class Mesh;
class TreeDatabase;
struct TreeInstance;

struct TreeBinaryTree
{
    explicit TreeBinaryTree(TreeDatabase* treeDatabase) : database(treeDatabase) {}
    ~TreeBinaryTree();
    TreeBinaryTree(const TreeBinaryTree&) = delete;
    TreeBinaryTree& operator=(const TreeBinaryTree&) = delete;

    TreeDatabase* database;
    std::vector<int> instances;
    AABB bounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    Mesh* batchMesh = nullptr;
    int sortedDirection = 0;
    int viewDirection = 0;
    int batchState = 0;
    Plane splitPlane;
    std::unique_ptr<TreeBinaryTree> plane[2];

    // The class (0 to 8) of a camera at (x, z) against the group's
    // rectangle: column by x, row by z, so a batch sorted for one class
    // stays back to front anywhere inside it.
    static int GetViewDirection(const AABB& bounds, float x, float z);
    // Rewrites the batch mesh's indices back to front for the class; the
    // vertices stay.
    void SortBatchIndices(int direction);
    void DestroyBatchMesh();
};

namespace TreeBinaryTreeBuilder
{
std::unique_ptr<TreeBinaryTree> Build(TreeDatabase& database, const Vector3f& position, const Vector3f& size,
                                      int leafSize);
void Split(TreeBinaryTree& node, const Vector3f& position, const Vector3f& size, int leafSize);
// Files the database's last tree into its leaf; false asks for a rebuild
// (the leaf would outgrow what 16-bit batch indices cover).
bool AddLastTree(TreeBinaryTree& node, const Vector3f& position, const Vector3f& size, int leafSize);
AABB CalculateBounds(const TreeDatabase& database, const std::vector<int>& indices, const Vector3f& position,
                     const Vector3f& size);
AABB CalculatePosBounds(const std::vector<TreeInstance>& trees, const std::vector<int>& indices,
                        const Vector3f& position, const Vector3f& size);
}

// World position and world box of a tree of the database.
Vector3f TreeWorldPosition(const TreeInstance& tree, const Vector3f& position, const Vector3f& size);
AABB TreeWorldBounds(const TreeDatabase& database, const TreeInstance& tree, const Vector3f& position,
                     const Vector3f& size);

// Fills the mesh with one billboard quad per listed tree, each cut from its
// prototype's area of the billboard texture (areas by prototype index).
void GenerateBillboardMesh(Mesh& mesh, const TreeDatabase& database, const Vector3f& position, const Vector3f& size,
                           const std::vector<Rectf>& areas, const std::vector<int>& indices, bool withIndices);

// One sub-mesh of one near tree. Its storage is the owning tree renderer's
// linear allocator: destroying one runs the destructor and frees nothing,
// the allocator takes the storage back when it is purged.
class TreeMeshIntermediateRenderer : public MeshIntermediateRenderer
{
public:
    TreeMeshIntermediateRenderer() = default;
    ~TreeMeshIntermediateRenderer() override = default;

    // Layer, both shadow flags, the lightmap index and a copy of the block
    // as the renderer's own custom properties.
    void Update(int layer, bool shadows, int lightmapIndex, const MaterialPropertyBlock& block);

    static void* operator new(size_t size) noexcept;
    static void operator delete(void*) {}

    // The allocator of the tree renderer that makes or destroys renderers;
    // null otherwise.
    static ForwardLinearAllocator* s_Allocator;
};

// The scene nodes of one tree: the first and how many; (-1, 0) for none.
struct TreeRendererRange
{
    int first;
    int count;
};

class TreeRenderer
{
public:
    TreeRenderer(TreeDatabase& database, const Vector3f& position, int lightmapIndex);
    ~TreeRenderer();
    TreeRenderer(const TreeRenderer&) = delete;
    TreeRenderer& operator=(const TreeRenderer&) = delete;

    // meshDistance: nearer trees are meshes; treeDistance: no tree beyond.
    // maxMeshTrees is accepted and not applied: every tree in the mesh
    // range is a mesh.
    void Render(Camera& camera, const std::vector<Light*>& lights, float meshDistance, float treeDistance,
                float crossFadeLength, int maxMeshTrees, int layer);
    // The mesh trees of the last Render, for the same camera's culling.
    void CollectTreeRenderers(std::vector<SceneNode>& nodes, std::vector<AABB>& bounds) const;
    // The database's last tree was just added.
    void InjectTree(const TreeInstance& tree);
    void RemoveTrees(const Vector3f& position, float radius, int prototypeIndex);
    void ReloadTrees(int leafSize = 500);
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }

    // The walk of one frame: mesh trees, single billboards, far batches.
    void RenderRecurse(TreeBinaryTree* node, const Plane* planes, std::vector<int>& billboards,
                       const Vector3f& cameraPosition);
    void RenderBatch(TreeBinaryTree& node);

    TreeDatabase* GetDatabase() const { return m_Database; }
    const TreeBinaryTree* GetTree() const { return m_TreeBinaryTree.get(); }
    float GetSqrBillboardTreeDistance() const { return m_SqrBillboardTreeDistance; }
    float GetSqrMeshTreeDistance() const { return m_SqrMeshTreeDistance; }
    float GetCrossFadeLength() const { return m_CrossFadeLength; }
    const std::vector<int>& GetMeshTreeIndices() const { return m_MeshTreeIndices; }
    const std::vector<TreeBinaryTree*>& GetRenderedBatches() const { return m_RenderedBatches; }
    const TreeRendererRange& GetInstanceRenderers(int instance) const
    {
        return m_InstanceRenderers[static_cast<size_t>(instance)];
    }
    size_t GetInstanceRendererCount() const { return m_InstanceRenderers.size(); }
    TreeMeshIntermediateRenderer* GetSceneRenderer(int node) const
    {
        return static_cast<TreeMeshIntermediateRenderer*>(m_TreeSceneNodes[static_cast<size_t>(node)].renderer);
    }
    const SceneNode& GetSceneNode(int node) const { return m_TreeSceneNodes[static_cast<size_t>(node)]; }
    Mesh* GetBillboardMesh() const { return m_BillboardMesh; }
    Vexel::Material* GetBillboardMaterial() const { return m_BillboardMaterial; }
    ImposterRenderTexture* GetImposterRenderTexture() const { return m_ImposterRenderTexture.get(); }

private:
    void CreateTreeRenderer(int instance);
    void DeleteTreeRenderers();
    void CleanupBillboardMeshes();
    void UpdateShaderProps(const Vector3f& cameraPosition);
    void RenderMeshTrees(Camera& camera, float meshDistance, float crossFade, int layer);
    void SetBillboardTexture();

    TreeDatabase* m_Database = nullptr;
    Vexel::Material* m_BillboardMaterial = nullptr;
    MaterialPropertyBlock m_PropertyBlock;
    Vector3f m_TerrainSize{0.0f, 0.0f, 0.0f};
    Vector3f m_Position{0.0f, 0.0f, 0.0f};
    std::unique_ptr<TreeBinaryTree> m_TreeBinaryTree;
    float m_SqrBillboardTreeDistance = 0.0f;
    float m_CrossFadeLength = 0.0f;
    float m_SqrMeshTreeDistance = 0.0f;
    int m_LightmapIndex = -1;
    Mesh* m_BillboardMesh = nullptr;
    std::vector<int> m_MeshTreeIndices;
    std::vector<TreeBinaryTree*> m_RenderedBatches;
    std::unique_ptr<ImposterRenderTexture> m_ImposterRenderTexture;
    ForwardLinearAllocator m_RendererAllocator;
    dynamic_array<SceneNode> m_TreeSceneNodes;
    dynamic_array<AABB> m_TreeSceneBounds;
    dynamic_array<TreeRendererRange> m_InstanceRenderers;
};
