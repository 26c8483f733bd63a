// TerrainManager: the list of enabled terrains, the per-camera drawing
// passes, and the height queries of other modules.
#include "Runtime/Terrain/TerrainManager.h"

#include <algorithm>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
// Draws the enabled terrains for the current camera and answers height queries against one
// terrain. CullAllTerrains works in passes over m_Culled, which its first pass fills by layer:
// choose levels of detail, link neighbours, even out the level steps, then emit ground, details
// and trees. Each pass finishes for the whole list before the next begins, because terrains read
// and change each other's nodes. Terrains are held as raw pointers, so one that goes away has to
// pass through RemoveTerrain first.
bool TerrainLayerIn(const TerrainInstance& terrain, int mask)
{
    const Vexel::GameObject* gameObject = terrain.GetGameObject();
    // Layer 8 is bit 256, so a mask of 0x100 lets the terrain through and 0xFF does not. A terrain
    // without a game object is in no layer.
    return gameObject != nullptr && (static_cast<unsigned>(mask) & (1u << gameObject->GetLayer())) != 0;
}
}

// What terrain colliders in the physics library ask of a height map.
NxHeightField* TerrainManager::Heightmap_GetNxHeightField(Heightmap& heightmap)
{
    return heightmap.GetNxHeightField();
}

int TerrainManager::Heightmap_GetMaterialIndex(Heightmap& heightmap) { return heightmap.GetMaterialIndex(); }

Vector3f TerrainManager::Heightmap_GetSize(Heightmap& heightmap) { return heightmap.GetSize(); }

// Returns the world height of the ground under position, whose y plays no part. The output is
// written only on success; a null object, an object of another class or a point outside the
// terrain returns false and leaves it as it was.
bool TerrainManager::GetInterpolatedHeight(const Object* object, const Vector3f& terrainPosition,
                                           const Vector3f& position, float& height)
{
    if (object == nullptr || !object->IsDerivedFrom(TerrainData::kClassID))
        return false;
    const Heightmap& heightmap = const_cast<TerrainData*>(static_cast<const TerrainData*>(object))->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    // Normalised position along the terrain: with the terrain at x = 100 and 200 wide, a point at
    // x = 150 gives u = 0.25. Both ends, 0 and 1, still count as inside.
    const float u = (position.x - terrainPosition.x) / size.x;
    const float v = (position.z - terrainPosition.z) / size.z;
    // Written so that NaN (a terrain of no size) fails too.
    if (!(u >= 0.0f && u <= 1.0f && v >= 0.0f && v <= 1.0f))
        return false;
    // The height map answers relative to the terrain's base, so the terrain's own y is added to
    // get a world height.
    height = terrainPosition.y + heightmap.GetInterpolatedHeight(u, v);
    return true;
}

// Needs a current camera and returns without one, leaving m_Culled as the last call left it.
void TerrainManager::CullAllTerrains(int cameraLayerMask)
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;
    m_Culled.clear();
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        if (!TerrainLayerIn(*terrain, cameraLayerMask))
            continue;
        m_Culled.push_back(terrain);
        const Vector3f position = terrain->GetPosition();
        if (position.x != terrain->cachedPosition.x || position.y != terrain->cachedPosition.y ||
            position.z != terrain->cachedPosition.z)
        {
            // Every renderer was built for the old position.
            terrain->cachedPosition = position;
            terrain->Flush();
        }
        terrain->GarbageCollectRenderers();
        terrain->FlushDirty();
        TerrainInstance::Renderer* set = terrain->GetRenderer();
        // The terrain stays in m_Culled even without a renderer set, which is why the later passes
        // test for null again.
        if (set == nullptr)
            continue;
        terrain->GetTerrainData()->GetSplatDatabase().RecalculateBasemapIfDirty();
        // Bits of editorRenderFlags as used here and below: 1 draws the ground, 2 the trees, 4 the
        // detail objects.
        if ((terrain->editorRenderFlags & 1) != 0)
        {
            // With the ground alone selected (flags exactly 1) the basemap is kept out:
            // RenderStep1 squares the largest float to infinity, and any finite distance is below
            // that, so all drawn nodes count as near. Flags of 7 use the terrain's own distance.
            const float basemapDistance =
                terrain->editorRenderFlags == 1 ? std::numeric_limits<float>::max() : terrain->basemapDistance;
            set->terrain->RenderStep1(*camera, terrain->heightmapMaximumLOD, terrain->heightmapPixelError,
                                      basemapDistance);
        }
    }
    // Every terrain's choice is made before neighbours are linked, so that
    // a transition may split nodes of a neighbour whose choice is done.
    for (TerrainInstance* terrain : m_Culled)
    {
        TerrainRenderer* renderer = terrain->GetTerrainRendererDontCreate();
        if (renderer == nullptr || (terrain->editorRenderFlags & 1) == 0)
            continue;
        auto neighbour = [](TerrainInstance* other) {
            return other != nullptr ? other->GetTerrainRendererDontCreate() : nullptr;
        };
        // The links are raw pointers and are set again on each call, before RenderStep2 and
        // RenderStep3 follow them. A side without a terrain or without a renderer gets null.
        renderer->SetNeighbors(neighbour(terrain->GetLeft()), neighbour(terrain->GetTop()),
                               neighbour(terrain->GetRight()), neighbour(terrain->GetBottom()));
    }
    for (TerrainInstance* terrain : m_Culled)
    {
        TerrainRenderer* renderer = terrain->GetTerrainRendererDontCreate();
        if (renderer != nullptr && (terrain->editorRenderFlags & 1) != 0)
            renderer->RenderStep2();
    }
    // Starts only after RenderStep2 has run for the whole list: a split forced by one terrain can
    // change nodes of another, and the ground's edge masks read the neighbours' final visibility.
    for (TerrainInstance* terrain : m_Culled)
    {
        TerrainInstance::Renderer* set = terrain->GetRenderer();
        if (set == nullptr)
            continue;
        // The game object is not null here, as TerrainLayerIn kept terrains without one out of
        // m_Culled.
        const int layer = terrain->GetGameObject()->GetLayer();
        const std::vector<Light*> lights = GetLightManager().GetLights(kLightDirectional, layer);
        if ((terrain->editorRenderFlags & 1) != 0)
            set->terrain->RenderStep3(*camera, layer, terrain->castShadows, terrain->materialTemplate);
        // A distance of 0.001 or less switches the details off; the trees below follow the same
        // rule with their own distance.
        if ((terrain->editorRenderFlags & 4) != 0 && terrain->drawTreesAndFoliage &&
            terrain->detailObjectDistance > 0.001f)
            set->details->Render(camera, terrain->detailObjectDistance, layer, terrain->GetDetailObjectDensity(),
                                 terrain->collectDetailPatches);
        if ((terrain->editorRenderFlags & 2) != 0 && terrain->drawTreesAndFoliage && terrain->treeDistance > 0.001f)
            set->trees->Render(*camera, lights, terrain->treeBillboardDistance, terrain->treeDistance,
                               terrain->treeCrossFadeLength, terrain->treeMaximumFullLODCount, layer);
    }
}

void TerrainManager::SetLightmapIndexOnAllTerrains(int lightmapIndex)
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
        terrain->SetLightmapIndex(lightmapIndex);
}

// Adding a terrain that is already listed does not list it twice, but still makes it the active
// one.
void TerrainManager::AddTerrainAndSetActive(TerrainInstance* terrain)
{
    if (std::find(m_ActiveTerrains.begin(), m_ActiveTerrains.end(), terrain) == m_ActiveTerrains.end())
        m_ActiveTerrains.push_back(terrain);
    m_ActiveTerrain = terrain;
}

void TerrainManager::RemoveTerrain(TerrainInstance* terrain)
{
    m_ActiveTerrains.remove(terrain);
    // A terrain removed while a camera culls leaves no dangling entry.
    m_Culled.erase(std::remove(m_Culled.begin(), m_Culled.end(), terrain), m_Culled.end());
    // No other terrain takes its place: the active terrain stays null until the next
    // AddTerrainAndSetActive, even while others are enabled.
    if (m_ActiveTerrain == terrain)
        m_ActiveTerrain = nullptr;
}

// Covers all renderer sets of all enabled terrains, whether or not a camera culled them, and
// touches only the ground renderers.
void TerrainManager::UnloadTerrainsFromGfxDevice()
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        const std::vector<TerrainInstance::Renderer> renderers = terrain->GetRenderers();
        for (const TerrainInstance::Renderer& renderer : renderers)
            renderer.terrain->UnloadVBOFromGfxDevice();
    }
}

void TerrainManager::ReloadTerrainsToGfxDevice()
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        const std::vector<TerrainInstance::Renderer> renderers = terrain->GetRenderers();
        for (const TerrainInstance::Renderer& renderer : renderers)
            renderer.terrain->ReloadVBOToGfxDevice();
    }
}

void TerrainManager::CollectTreeRenderers(std::vector<SceneNode>& sceneNodes, std::vector<AABB>& boundingBoxes) const
{
    for (TerrainInstance* terrain : m_ActiveTerrains)
    {
        // The same conditions as the tree drawing in CullAllTerrains, but with no layer mask. The
        // negated comparison also skips a distance that is NaN.
        if ((terrain->editorRenderFlags & 2) == 0 || !terrain->drawTreesAndFoliage || !(terrain->treeDistance > 0.001f))
            continue;
        TerrainInstance::Renderer* set = terrain->GetRenderer();
        if (set != nullptr && set->trees != nullptr)
            set->trees->CollectTreeRenderers(sceneNodes, boundingBoxes);
    }
}

void TerrainManager::InitializeClass()
{
    // Class initialisation may run again before the clean-up (tests bring
    // the object model up in steps); the manager is made once.
    if (GetITerrainManager() == nullptr)
        SetITerrainManager(VX_NEW(TerrainManager, kMemTerrain)());
}

void TerrainManager::CleanupClass()
{
    ITerrainManager* manager = GetITerrainManager();
    // Cleared before the delete, so that nothing reached from the destructor can fetch a manager
    // that is half gone.
    SetITerrainManager(nullptr);
    VX_DELETE(manager, kMemTerrain);
}
