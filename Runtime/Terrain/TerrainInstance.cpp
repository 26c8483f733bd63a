// TerrainInstance: settings, users of the terrain data, and the renderer
// sets kept per camera.
#include "Runtime/Terrain/TerrainInstance.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"

namespace
{
// Sets of cameras that skip frames survive this long.
constexpr unsigned kRendererLifetimeFrames = 100;

// Every instance alive, so that one going can be taken out of the others'
// neighbours (scripts link terrains, enabled or not, and the culling
// follows the links every frame).
std::vector<TerrainInstance*>& LiveInstances()
{
    // Created on the first call, so an instance constructed during static initialisation still
    // finds the list.
    static std::vector<TerrainInstance*> instances;
    return instances;
}
}

TerrainInstance::TerrainInstance(Vexel::GameObject* gameObject) : m_GameObject(gameObject)
{
    // The list does not own the instances; the destructor takes the entry out again.
    LiveInstances().push_back(this);
}

TerrainInstance::~TerrainInstance()
{
    // The component flushes before it destroys the instance; a set left
    // here would keep its buffers for ever.
    Flush();
    std::vector<TerrainInstance*>& live = LiveInstances();
    // Removed before the walk, so the loop below visits just the other instances.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
    // All four links are tested because another terrain may name this one on more than one side.
    for (TerrainInstance* other : live)
        for (TerrainInstance** link : {&other->m_Left, &other->m_Top, &other->m_Right, &other->m_Bottom})
            if (*link == this)
                *link = nullptr;
}

void TerrainInstance::OnEnable()
{
    // Registers the game object, not this instance, for the messages of TerrainData::UpdateUsers.
    // The users are a set of ids, so enabling twice leaves one entry.
    if (TerrainData* terrainData = GetTerrainData())
        terrainData->AddUser(m_GameObject);
}

void TerrainInstance::OnDisable()
{
    if (TerrainData* terrainData = GetTerrainData())
        terrainData->RemoveUser(m_GameObject);
}

Vector3f TerrainInstance::GetPosition() const
{
    // Without a game object or a transform the terrain counts as standing at the origin.
    const Transform* transform = m_GameObject != nullptr ? m_GameObject->QueryComponent<Transform>() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

// Resolved anew from the PPtr on each call; callers test for null because the data can go away
// between calls.
TerrainData* TerrainInstance::GetTerrainData() const { return m_TerrainData; }

bool TerrainInstance::CameraSeesTerrain(const Camera* camera) const
{
    if (camera == nullptr || m_GameObject == nullptr)
        return false;
    // The layer number selects one bit of the mask: layer 3 tests bit value 8.
    return (camera->GetCullingMask() & (1u << m_GameObject->GetLayer())) != 0;
}

// Looks up the current camera's set, refreshes its frame stamp, and builds a set when none is
// found. The returned pointer leads into m_Renderers, so it holds only until a set is added or
// removed.
TerrainInstance::Renderer* TerrainInstance::GetRenderer()
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (!CameraSeesTerrain(camera))
        return nullptr;
    const int frame = GetTimeManager().GetFrameCount();
    for (Renderer& renderer : m_Renderers)
    {
        if (renderer.camera != camera)
            continue;
        if (renderer.terrain != nullptr && renderer.terrain->GetTerrainData() != nullptr)
        {
            // This stamp is what keeps the set from GarbageCollectRenderers.
            renderer.lastUsedFrame = frame;
            return &renderer;
        }
        // Its terrain data is gone: every set was built for it.
        Flush();
        // Flush has emptied the vector being walked, so the loop must end here; a new set is then
        // built below if there is terrain data.
        break;
    }
    TerrainData* terrainData = GetTerrainData();
    if (terrainData == nullptr)
        return nullptr;
    Renderer renderer;
    renderer.camera = camera;
    renderer.terrain = VX_NEW(TerrainRenderer, kMemTerrain)(m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0,
                                                             terrainData, GetPosition(), m_LightmapIndex);
    renderer.trees = VX_NEW(TreeRenderer, kMemTerrain)(terrainData->GetTreeDatabase(), GetPosition(), m_LightmapIndex);
    renderer.details = VX_NEW(DetailRenderer, kMemTerrain)(terrainData, GetPosition(), m_LightmapIndex);
    renderer.lastUsedFrame = frame;
    // Copies the raw pointers. Renderer has no destructor, so the local going out of scope frees
    // nothing.
    m_Renderers.push_back(renderer);
    return &m_Renderers.back();
}

// Unlike GetRenderer it builds nothing and leaves lastUsedFrame alone, so asking here does not
// prolong a set's life.
TerrainRenderer* TerrainInstance::GetTerrainRendererDontCreate()
{
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (!CameraSeesTerrain(camera))
        return nullptr;
    for (Renderer& renderer : m_Renderers)
        if (renderer.camera == camera)
            return renderer.terrain;
    return nullptr;
}

// Renderer holds raw pointers and does not free them itself, so Flush and GarbageCollectRenderers
// call this before dropping an entry.
void TerrainInstance::DestroyRenderer(Renderer& renderer)
{
    VX_DELETE(renderer.trees, kMemTerrain);
    renderer.trees = nullptr;
    VX_DELETE(renderer.terrain, kMemTerrain);
    renderer.terrain = nullptr;
    VX_DELETE(renderer.details, kMemTerrain);
    renderer.details = nullptr;
}

void TerrainInstance::Flush()
{
    for (Renderer& renderer : m_Renderers)
        DestroyRenderer(renderer);
    m_Renderers.clear();
}

void TerrainInstance::FlushIfTerrainDataGone()
{
    for (const Renderer& renderer : m_Renderers)
        if (renderer.terrain->GetTerrainData() == nullptr)
        {
            Flush();
            // Flush has cleared the vector under the loop; going on would use invalid iterators.
            return;
        }
}

void TerrainInstance::GarbageCollectRenderers()
{
    const unsigned frame = static_cast<unsigned>(GetTimeManager().GetFrameCount());
    auto stale = [frame](Renderer& renderer) {
        // The unsigned difference stays right when the frame counter wraps. A set last used in
        // frame 500 is kept in frame 600 and dropped in frame 601.
        if (renderer.camera != nullptr && frame - static_cast<unsigned>(renderer.lastUsedFrame) <= kRendererLifetimeFrames)
            return false;
        DestroyRenderer(renderer);
        return true;
    };
    // remove_if calls the predicate once per element, so a stale set is freed once, before later
    // entries are moved over it.
    m_Renderers.erase(std::remove_if(m_Renderers.begin(), m_Renderers.end(), stale), m_Renderers.end());
}

// Carries out the reloads that OnTerrainChanged has collected. With flags 6 (TreeInstances and
// DelayedHeightmapUpdate) it reloads the precomputed error and the trees but leaves details and
// full terrain alone.
void TerrainInstance::FlushDirty()
{
    const int flags = m_DirtyFlags;
    // Cleared before the work, so a change reported while the reloads run stays pending for the
    // next call.
    m_DirtyFlags = 0;
    // Must come before the reloads, which would otherwise run on renderers whose terrain data is
    // gone.
    FlushIfTerrainDataGone();
    if ((flags & TerrainData::DelayedHeightmapUpdate) != 0)
        for (Renderer& renderer : m_Renderers)
            renderer.terrain->ReloadPrecomputedError();
    // A height change reloads the trees too, since their stored y comes from the height map.
    if ((flags & (TerrainData::Heightmap | TerrainData::TreeInstances)) != 0)
        for (Renderer& renderer : m_Renderers)
            renderer.trees->ReloadTrees();
    if ((flags & TerrainData::Heightmap) != 0)
    {
        for (Renderer& renderer : m_Renderers)
            renderer.details->ReloadAllDetails();
        for (Renderer& renderer : m_Renderers)
            renderer.terrain->ReloadAll();
    }
}

// Acts at once on the two immediate flags and leaves the others to FlushDirty.
void TerrainInstance::OnTerrainChanged(int flags)
{
    if ((flags & TerrainData::RemoveDirtyDetailsImmediately) != 0)
        for (Renderer& renderer : m_Renderers)
            renderer.details->ReloadDirtyDetails();
    if ((flags & TerrainData::FlushEverythingImmediately) != 0)
    {
        Flush();
        // New sets are built from current data, so this change needs no pending flag.
        return;
    }
    // Changes add up until FlushDirty: 1 followed by 2 leaves 3.
    m_DirtyFlags |= flags;
}

void TerrainInstance::SetLightmapIndex(int index)
{
    // Kept for sets built later; the loop passes it to those that exist.
    m_LightmapIndex = index;
    for (Renderer& renderer : m_Renderers)
    {
        renderer.terrain->SetLightmapIndex(index);
        renderer.trees->SetLightmapIndex(index);
        renderer.details->SetLightmapIndex(index);
    }
}

// Links one way: the neighbours' own links are not touched. Null means no neighbour, and the
// destructors of the linked terrains reset these pointers.
void TerrainInstance::SetNeighbors(TerrainInstance* left, TerrainInstance* top, TerrainInstance* right,
                                   TerrainInstance* bottom)
{
    m_Left = left;
    m_Top = top;
    m_Right = right;
    m_Bottom = bottom;
}

float TerrainInstance::SampleHeight(const Vector3f& worldPosition) const
{
    TerrainData* terrainData = GetTerrainData();
    if (terrainData == nullptr)
        return 0.0f;
    const Heightmap& heightmap = terrainData->GetHeightmap();
    const Vector3f size = heightmap.GetSize();
    const Vector3f position = GetPosition();
    // A height map without extent would divide by zero below.
    if (size.x == 0.0f || size.z == 0.0f)
        return 0.0f;
    // Turns the world position into fractions of the terrain: at x = 100 with size 200, world x
    // 150 gives 0.25. The terrain's own y is not added to the result.
    return heightmap.GetInterpolatedHeight((worldPosition.x - position.x) / size.x,
                                           (worldPosition.z - position.z) / size.z);
}

void TerrainInstance::ApplyDelayedHeightmapModification()
{
    TerrainData* terrainData = GetTerrainData();
    if (terrainData == nullptr)
        return;
    std::vector<int> recomputed;
    terrainData->GetHeightmap().RecomputeInvalidPatches(recomputed);
    // No patch was out of date, so trees and renderers still match the heights.
    if (recomputed.empty())
        return;
    // Runs after the heights are settled because it seats the trees on them. It reports
    // TreeInstances to the data's users, and that flag is what makes FlushDirty reload the tree
    // renderers, which the loop below leaves out.
    terrainData->GetTreeDatabase().RecalculateTreePositions();
    for (Renderer& renderer : m_Renderers)
    {
        renderer.terrain->ReloadPrecomputedError();
        renderer.terrain->ReloadBounds();
        renderer.details->ReloadAllDetails();
    }
}

bool TerrainInstance::AddTreeInstance(const TreeInstance& tree)
{
    TerrainData* terrainData = GetTerrainData();
    if (terrainData == nullptr)
        return false;
    // The loop below works on the tree renderers, so sets made for lost data have to go first.
    FlushIfTerrainDataGone();
    TreeDatabase& trees = terrainData->GetTreeDatabase();
    // Read before AddTree, after which the list is no longer empty.
    const bool wasEmpty = trees.m_TreeInstances.empty();
    if (!trees.AddTree(tree))
        return false;
    // The renderers receive the stored record, with its seated height and clamped position, not
    // the caller's. It is still the last one, because its index was checked and validation keeps
    // the order.
    for (Renderer& renderer : m_Renderers)
    {
        if (wasEmpty)
        {
            // No spatial tree to file the tree into: the renderer is made anew.
            VX_DELETE(renderer.trees, kMemTerrain);
            renderer.trees = VX_NEW(TreeRenderer, kMemTerrain)(trees, GetPosition(), m_LightmapIndex);
        }
        else
            renderer.trees->InjectTree(trees.m_TreeInstances.back());
    }
    return true;
}

int TerrainInstance::RemoveTrees(const Vector2f& position, float radius, int prototypeIndex)
{
    TerrainData* terrainData = GetTerrainData();
    if (terrainData == nullptr)
        return 0;
    FlushIfTerrainDataGone();
    // The data decides first; if it removed nothing, the renderers are left as they are.
    const int removed = terrainData->GetTreeDatabase().RemoveTrees(position, radius, prototypeIndex);
    if (removed > 0)
        for (Renderer& renderer : m_Renderers)
            renderer.trees->RemoveTrees(Vector3f(position.x, position.y, 0.0f), radius, prototypeIndex);
    return removed;
}

void TerrainInstance::SetDetailObjectDensity(float density)
{
    // NaN as well as negative values store 0: a NaN fraction of the details
    // would be no count at all.
    const float clamped = density > 0.0f ? std::min(density, 1.0f) : 0.0f;
    // Compares the clamped value: with 1 stored, a request for 2 changes nothing and spares the
    // rebuild of the detail meshes.
    if (clamped == m_DetailObjectDensity)
        return;
    m_DetailObjectDensity = clamped;
    // Cached patch meshes keep the density they were built with.
    for (Renderer& renderer : m_Renderers)
        renderer.details->ReloadAllDetails();
}
