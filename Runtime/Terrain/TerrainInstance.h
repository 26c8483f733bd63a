// TerrainInstance: the native half of one terrain component. It holds the
// terrain's drawing settings, its terrain data, its four neighbours, and
// one terrain renderer per camera that sees it.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class DetailRenderer;
class TerrainData;
class TerrainRenderer;
class TreeRenderer;
struct TreeInstance;
namespace Vexel
{
class GameObject;
class Material;
}

class TerrainInstance
{
public:
    struct Renderer
    {
        Camera* camera = nullptr;
        TerrainRenderer* terrain = nullptr;
        TreeRenderer* trees = nullptr;
        DetailRenderer* details = nullptr;
        int lastUsedFrame = 0;
    };

    explicit TerrainInstance(Vexel::GameObject* gameObject);
    ~TerrainInstance();
    TerrainInstance(const TerrainInstance&) = delete;
    TerrainInstance& operator=(const TerrainInstance&) = delete;

    void OnEnable();
    void OnDisable();

    Vexel::GameObject* GetGameObject() const { return m_GameObject; }
    Vector3f GetPosition() const;
    TerrainData* GetTerrainData() const;
    void SetTerrainData(PPtr<TerrainData> terrainData) { m_TerrainData = terrainData; }

    // The renderer set of the render manager's current camera, made when
    // that camera first asks; null when the camera does not render the
    // terrain's layer or there is no terrain data.
    Renderer* GetRenderer();
    TerrainRenderer* GetTerrainRendererDontCreate();
    void Flush();
    void GarbageCollectRenderers();
    void FlushDirty();
    const std::vector<Renderer>& GetRenderers() const { return m_Renderers; }

    void OnTerrainChanged(int flags);
    int GetDirtyFlags() const { return m_DirtyFlags; }
    void SetNeighbors(TerrainInstance* left, TerrainInstance* top, TerrainInstance* right, TerrainInstance* bottom);
    TerrainInstance* GetLeft() const { return m_Left; }
    TerrainInstance* GetTop() const { return m_Top; }
    TerrainInstance* GetRight() const { return m_Right; }
    TerrainInstance* GetBottom() const { return m_Bottom; }

    // Relative to the terrain's position.
    float SampleHeight(const Vector3f& worldPosition) const;
    void ApplyDelayedHeightmapModification();
    // Trees go to and from the terrain data's tree layer; no terrain data,
    // nothing added or removed.
    bool AddTreeInstance(const TreeInstance& tree);
    int RemoveTrees(const Vector2f& position, float radius, int prototypeIndex);

    void SetLightmapIndex(int index);
    int GetLightmapIndex() const { return m_LightmapIndex; }
    void SetLightmapSize(int) {}
    int GetLightmapSize() const { return m_LightmapSize; }
    void SetDetailObjectDensity(float density);
    float GetDetailObjectDensity() const { return m_DetailObjectDensity; }

    float heightmapPixelError = 5.0f;
    int heightmapMaximumLOD = 0;
    float basemapDistance = 1000.0f;
    float treeDistance = 5000.0f;
    float treeBillboardDistance = 50.0f;
    float treeCrossFadeLength = 5.0f;
    int treeMaximumFullLODCount = 50;
    float detailObjectDistance = 80.0f;
    bool castShadows = true;
    bool drawTreesAndFoliage = true;
    bool collectDetailPatches = true;
    PPtr<Vexel::Material> materialTemplate;
    int editorRenderFlags = 7;

    // The position the renderers were built for.
    Vector3f cachedPosition{0.0f, 0.0f, 0.0f};

private:
    bool CameraSeesTerrain(const Camera* camera) const;
    static void DestroyRenderer(Renderer& renderer);
    // Flushes every set when one was made for terrain data that is gone:
    // its tree renderer holds that data's tree records by pointer.
    void FlushIfTerrainDataGone();

    Vexel::GameObject* m_GameObject;
    PPtr<TerrainData> m_TerrainData;
    int m_LightmapIndex = -1;
    int m_LightmapSize = 1024;
    float m_DetailObjectDensity = 1.0f;
    TerrainInstance* m_Left = nullptr;
    TerrainInstance* m_Top = nullptr;
    TerrainInstance* m_Right = nullptr;
    TerrainInstance* m_Bottom = nullptr;
    int m_DirtyFlags = 0;
    std::vector<Renderer> m_Renderers;
};
