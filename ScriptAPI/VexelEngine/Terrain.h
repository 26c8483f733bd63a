// The script side of terrains: VexelEngine.Terrain, the script component
// that stands for a terrain in a scene (its stored settings, the native
// terrain instance it owns, its life cycle and the static queries),
// VexelEngine.TerrainData's one member, the TreeInstance value and the
// change and render flags.
#pragma once

#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/Material.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
class GameObject;

enum TerrainChangedFlags : int32_t
{
    TerrainChangedFlags_NoChange = 0,
    TerrainChangedFlags_Heightmap = 1,
    TerrainChangedFlags_TreeInstances = 2,
    TerrainChangedFlags_DelayedHeightmapUpdate = 4,
    TerrainChangedFlags_FlushEverythingImmediately = 8,
    TerrainChangedFlags_RemoveDirtyDetailsImmediately = 16,
    TerrainChangedFlags_WillBeDestroyed = 256,
};
VX_SCRIPT_ENUM(TerrainChangedFlags)

enum TerrainRenderFlags : int32_t
{
    TerrainRenderFlags_heightmap = 1,
    TerrainRenderFlags_trees = 2,
    TerrainRenderFlags_details = 4,
    TerrainRenderFlags_all = 7,
};
VX_SCRIPT_ENUM(TerrainRenderFlags)

struct TreeInstance
{
    VX_SCRIPT_STRUCT(TreeInstance)

    Vector3 m_Position;
    float m_WidthScale = 0.0f;
    float m_HeightScale = 0.0f;
    Color32 m_Color;
    Color32 m_LightmapColor;
    int32_t m_Index = 0;
    float m_TemporaryDistance = 0.0f;
};

class TerrainData : public Object
{
    VX_SCRIPT_CLASS(TerrainData, Object)

    // Null or destroyed terrain data raises the null-reference exception.
    bool HasUser(vx::Ref<GameObject> user);
};

class Terrain : public MonoBehaviour
{
    VX_SCRIPT_CLASS(Terrain, MonoBehaviour)

    // The native instance, made and given every setting on first use.
    void* get_InstanceObject();
    void set_InstanceObject(void* value) { m_TerrainInstance = value; }
    void MakeSureObjectIsAlive();
    void* Construct();

    void OnEnable();
    void OnDisable();
    void OnDestroy();
    void OnTerrainChanged(TerrainChangedFlags flags);
    void Flush();

    // Each getter restores the stored value when the instance's differs.
    vx::Ref<TerrainData> get_terrainData();
    void set_terrainData(vx::Ref<TerrainData> value);
    float get_treeDistance();
    void set_treeDistance(float value);
    float get_treeBillboardDistance();
    void set_treeBillboardDistance(float value);
    float get_treeCrossFadeLength();
    void set_treeCrossFadeLength(float value);
    int32_t get_treeMaximumFullLODCount();
    void set_treeMaximumFullLODCount(int32_t value);
    float get_detailObjectDistance();
    void set_detailObjectDistance(float value);
    float get_detailObjectDensity();
    void set_detailObjectDensity(float value);
    float get_heightmapPixelError();
    void set_heightmapPixelError(float value);
    int32_t get_heightmapMaximumLOD();
    void set_heightmapMaximumLOD(int32_t value);
    float get_basemapDistance();
    void set_basemapDistance(float value);
    float get_splatmapDistance() { return get_basemapDistance(); }
    void set_splatmapDistance(float value) { set_basemapDistance(value); }
    bool get_castShadows();
    void set_castShadows(bool value);
    int32_t get_lightmapIndex();
    void set_lightmapIndex(int32_t value);
    void SetLightmapIndex(int32_t value) { set_lightmapIndex(value); }
    void ShiftLightmapIndex(int32_t offset) { set_lightmapIndex(get_lightmapIndex() + offset); }
    int32_t get_lightmapSize();
    void set_lightmapSize(int32_t value);
    bool get_drawTreesAndFoliage();
    void set_drawTreesAndFoliage(bool value);
    bool get_collectDetailPatches();
    void set_collectDetailPatches(bool value);
    vx::Ref<Material> get_materialTemplate();
    void set_materialTemplate(vx::Ref<Material> value);
    TerrainRenderFlags get_editorRenderFlags();
    void set_editorRenderFlags(TerrainRenderFlags value);

    float SampleHeight(Vector3 worldPosition);
    void ApplyDelayedHeightmapModification();
    void AddTreeInstance(TreeInstance instance);
    void RemoveTrees(Vector2 position, float radius, int32_t prototypeIndex);
    // Null neighbours pass no instance; the others are made if needed.
    void SetNeighbors(vx::Ref<Terrain> left, vx::Ref<Terrain> top, vx::Ref<Terrain> right, vx::Ref<Terrain> bottom);
    Vector3 GetPosition();

    static vx::Ref<Terrain> get_activeTerrain();
    static vx::Ref<vx::Array<vx::Ref<Terrain>>> get_activeTerrains();
    // Disables the active terrains without data and re-enables those whose
    // data does not list them as users.
    static void ReconnectTerrainData();
    // An active, static game object named "Terrain" with a Terrain and a
    // TerrainCollider, both given the data, its terrain enabled.
    static vx::Ref<GameObject> CreateTerrainGameObject(vx::Ref<TerrainData> assignTerrain);

    vx::Ref<TerrainData> m_TerrainData;
    float m_TreeDistance = 5000.0f;
    float m_TreeBillboardDistance = 50.0f;
    float m_TreeCrossFadeLength = 5.0f;
    int32_t m_TreeMaximumFullLODCount = 50;
    float m_DetailObjectDistance = 80.0f;
    float m_DetailObjectDensity = 1.0f;
    float m_HeightmapPixelError = 5.0f;
    float m_SplatMapDistance = 1000.0f;
    int32_t m_HeightmapMaximumLOD = 0;
    bool m_CastShadows = true;
    int32_t m_LightmapIndex = -1;
    int32_t m_LightmapSize = 1024;
    bool m_DrawTreesAndFoliage = true;
    bool m_CollectDetailPatches = true;
    vx::Ref<Material> m_MaterialTemplate;
    void* m_TerrainInstance = nullptr;

private:
    void PushSettings(void* instance);
};
}
