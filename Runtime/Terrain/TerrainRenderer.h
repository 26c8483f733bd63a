// TerrainRenderer: the level-of-detail quad tree of one terrain for one
// camera. Each frame it chooses the patches to draw from a screen-space
// error bound, keeps drawn neighbours within one level of each other (also
// across neighbouring terrains), and hands the drawn patches to the
// camera's render loop.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Terrain/SplatMaterials.h"

class Camera;
class TerrainData;
class VBO;
namespace Vexel
{
class Material;
}

struct QuadTreeNode
{
    enum Visibility
    {
        kHidden = 0,
        kSplit = 1,
        kDrawn = 2,
    };
    enum Flags : uint8_t
    {
        kNear = 1,
        kVerticesStale = 2,
        kIndicesStale = 4,
    };

    VBO* vbo = nullptr;
    SubMesh subMesh;
    AABB localBounds;
    int edgeMask = -1;
    float precomputedError = 1.0f;
    int visibility = kHidden;
    int previousVisibility = kHidden;
    int x = 0, y = 0, level = 0;
    AABB worldBounds;
    uint8_t flags = 0;
};

class TerrainRenderer
{
public:
    // Directions: 0 left (x − 1), 1 right (x + 1), 2 top (y + 1), 3 bottom
    // (y − 1); edge-mask bit i belongs to direction i.
    enum Direction
    {
        kLeft = 0,
        kRight = 1,
        kTop = 2,
        kBottom = 3,
    };

    TerrainRenderer(int instanceID, PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    ~TerrainRenderer();
    TerrainRenderer(const TerrainRenderer&) = delete;
    TerrainRenderer& operator=(const TerrainRenderer&) = delete;

    void SetNeighbors(TerrainRenderer* left, TerrainRenderer* top, TerrainRenderer* right, TerrainRenderer* bottom);

    void RenderStep1(Camera& camera, int maximumLOD, float pixelError, float basemapDistance);
    void RenderStep2();
    // Hands the drawn patches to the camera: near ones with the splat
    // materials made for the template material (none: the built-in
    // shaders), far ones with the base map.
    void RenderStep3(Camera& camera, int layer, bool castShadows, Vexel::Material* templateMaterial);
    SplatMaterials& GetSplatMaterials() { return m_Materials; }

    // The choice of step 1 from its inputs: finest level, level-of-detail
    // scale, camera position and the base-map distance squared.
    void CalculateLod(const Vector3f& cameraPosition, int finestLevel, float lodScale, float basemapDistanceSqr);
    static float CalculateLodScale(float fieldOfView, float pixelRectHeight, float nearClip, float pixelError);

    QuadTreeNode* GetNode(int x, int y, int level);
    QuadTreeNode* GetNodeAndRenderer(int x, int y, int level, TerrainRenderer*& renderer);
    QuadTreeNode* FindNeighbor(const QuadTreeNode& node, int direction);
    QuadTreeNode* FindNeighborAndRenderer(const QuadTreeNode& node, int direction, TerrainRenderer*& renderer);
    QuadTreeNode* FindChild(const QuadTreeNode& node, int child);
    int CalculateEdgeMask(const QuadTreeNode& node);
    static float CalculateSqrDistance(const Vector3f& point, const AABB& bounds);

    void ReloadAll();
    void ReloadPrecomputedError();
    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    int GetLightmapIndex() const { return m_LightmapIndex; }
    void ReloadBounds();
    void CleanupMeshes();
    void UnloadVBOFromGfxDevice();
    void ReloadVBOToGfxDevice() {}

    // The mesh bookkeeping and emission of the third step: buffers follow
    // the nodes that start or stop being drawn, and every drawn node is
    // handed to the camera once per splat material when near, else once
    // with the base-map material.
    void RenderMeshes(Camera* camera, int layer, bool castShadows, Vexel::Material* const* splatMaterials,
                      int splatMaterialCount, Vexel::Material* basemapMaterial);

    VBO* CreateVBO();
    void RemoveMesh(QuadTreeNode& node);
    size_t GetFreeVBOCount() const { return m_FreeVBOs.size(); }

    TerrainData* GetTerrainData() const;
    int GetLevels() const { return m_Levels; }
    const std::vector<QuadTreeNode>& GetNodes() const { return m_Nodes; }
    TerrainRenderer* GetNeighbor(int direction) const { return m_Neighbors[direction]; }

private:
    void RebuildNodes();
    int NodeIndex(int x, int y, int level) const;
    QuadTreeNode& Root() { return m_Nodes.back(); }
    void RecursiveCalculateLod(QuadTreeNode& node);
    void MarkDrawn(QuadTreeNode& node);
    void MarkChildVisibilityRecurse(QuadTreeNode& node, int visibility);
    void EnforceLodTransitions(QuadTreeNode& node);
    void ForceSplitParent(QuadTreeNode& node);
    void RecursiveRenderMeshes(QuadTreeNode& node);
    void RecursiveRemoveMeshes(QuadTreeNode& node);
    void BuildRenderer(QuadTreeNode& node, int edgeMask);
    void RenderNode(QuadTreeNode& node);

    // Indexed by direction.
    TerrainRenderer* m_Neighbors[4] = {nullptr, nullptr, nullptr, nullptr};
    std::vector<QuadTreeNode> m_Nodes;
    int m_Levels = 0;
    Vector3f m_Position;
    Vector3f m_CameraPosition{0.0f, 0.0f, 0.0f};
    int m_FinestLevel = 0;
    float m_LodScale = 1.0f;
    float m_BasemapDistanceSqr = 0.0f;
    PPtr<TerrainData> m_TerrainData;
    int m_LightmapIndex;
    bool m_CastShadows = false;
    int m_Layer = 0;
    Camera* m_Camera = nullptr;
    Vexel::Material* m_BasemapMaterial = nullptr;
    Vexel::Material* const* m_SplatMaterials = nullptr;
    int m_SplatMaterialCount = 0;
    SplatMaterials m_Materials;
    // Buffers of nodes that stopped being drawn, reused last-in first-out.
    std::vector<VBO*> m_FreeVBOs;
};
