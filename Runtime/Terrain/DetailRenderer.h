// DetailRenderer: the grass and detail meshes of one terrain for one
// camera. Patch meshes are built by the detail database once per render
// mode and kept; each culling hands the visible ones to the camera as
// one-frame renderers.
#pragma once

#include <map>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Math/Vector3.h"

class Camera;
class Mesh;
class TerrainData;
namespace Vexel
{
class Material;
}

struct DetailPatchRender
{
    Mesh* mesh = nullptr;
    bool isCulledVisible = false;
    bool isMeshNull = false;
    bool inited = false;
    int lastUsed = 0;
    int x = 0;
    int y = 0;
};

class DetailRenderer
{
public:
    static constexpr int kRenderModeCount = 3;

    DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position, int lightmapIndex);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    void Render(Camera* camera, float viewDistance, int layer, float detailDensity, bool collectPatches);
    DetailPatchRender& GrabCachedPatch(int x, int y, int renderMode, float density);
    void ReloadAllDetails();
    void ReloadDirtyDetails();
    void Cleanup();

    void SetLightmapIndex(int index) { m_LightmapIndex = index; }
    int GetLightmapIndex() const { return m_LightmapIndex; }
    Vexel::Material* GetMaterial(int renderMode) const { return m_Materials[renderMode]; }
    const std::map<int, DetailPatchRender>& GetPatches(int renderMode) const { return m_Patches[renderMode]; }
    int GetRenderCount() const { return m_RenderCount; }
    float GetWaveTime() const { return m_WaveTime; }

private:
    Vexel::Material* m_Materials[kRenderModeCount] = {nullptr, nullptr, nullptr};
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize{0.0f, 0.0f, 0.0f};
    int m_LightmapIndex = -1;
    std::map<int, DetailPatchRender> m_Patches[kRenderModeCount];
    Vector3f m_Position;
    int m_RenderCount = 0;
    float m_WaveTime = 0.0f;
};
