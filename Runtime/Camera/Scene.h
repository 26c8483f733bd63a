// Vexel::Scene: the registry of everything that can be drawn. One node per
// registered renderer, with the renderer's layer, world bounds and
// visibility bits in parallel arrays so culling runs over plain arrays.
// A renderer's handle is the index of its node; when a removal moves the
// last node into the gap, the moved renderer is told its new handle.
//
// With the level's baked occlusion data in use (the scene settings', built
// into the scene at the first camera after they load), nodes 0..S-1 are the
// static block: node i stands for the data's object i (a placeholder
// without renderer when that object's renderer is not in memory, a slot
// emptied when it leaves) and S is the data's object count; the rest is the
// dynamic block. Without data S is 0. The scene also keeps the data's query
// and the gate states the level's portals drive.
//
// The scene is locked (SetPreventAddRemoveRenderer) while callbacks that
// may destroy renderers run during culling: additions then fail (the
// renderer retries at its next update) and removals wait for the end of
// the camera (EndCameraRender). It also tracks which renderers became
// visible or invisible from one frame to the next and calls them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/AABB.h"

class BaseRenderer;
struct CullingOutput;

namespace Vexel
{
// What the scene reads of the level's occlusion settings, which live a
// layer above it (the scene settings): the baked data, and the renderers
// and portals its object and gate user ids name.
class SceneOcclusionSettings
{
public:
    virtual const OcclusionKit::Tome* GetUmbraTome() const = 0;
    virtual uint32_t GetPVSObjectCount() const = 0;
    // The instance id the objects' table holds at the index (below the
    // count).
    virtual int GetPVSObjectInstanceID(uint32_t index) const = 0;
    virtual uint32_t GetPVSPortalCount() const = 0;
    // The portal at the index (below the count) takes the gate, and tells
    // the gate's state; false when no portal of the table is in memory.
    virtual bool BindPVSPortal(uint32_t index, int gate, bool& enabled) const = 0;

protected:
    ~SceneOcclusionSettings() = default;
};

// The current level's occlusion settings, or null; installed by their
// class.
typedef SceneOcclusionSettings* (*SceneOcclusionSettingsLookup)();
void SetSceneOcclusionSettingsLookup(SceneOcclusionSettingsLookup lookup);

class Scene
{
public:
    // Visibility bits of a node.
    enum
    {
        kVisibleThisFrame = 1,
        kVisibleLastFrame = 2,
        kBecameVisibleSent = 4,
    };

    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Made once; a second call does nothing. CleanupClass destroys it.
    static void InitializeClass();
    static void CleanupClass();

    // -1 while locked; else the new node's index.
    int AddRenderer(BaseRenderer* renderer);
    // The node's renderer, null (with an error) for an invalid handle. While
    // locked the node is only marked; its removal waits for EndCameraRender.
    BaseRenderer* RemoveRenderer(int handle);
    void SetPreventAddRemoveRenderer(bool prevent);
    bool IsPreventAddRemoveRenderer() const { return m_PreventAddRemoveRenderer > 0; }

    void BeginCameraRender();
    void EndCameraRender();
    void NotifyVisible(const CullingOutput& output);
    void NotifyInvisible();
    void RecalculateDirtyBounds();
    void CleanupPVSAndRequestRebuild();
    void ClearIntermediateRenderers() { m_IntermediateRenderers.Clear(0); }

    // --- node fields renderers write through their handle ---
    SceneNode& GetRendererNode(int handle) { return m_RendererNodes[handle]; }
    AABB& GetRendererAABB(int handle) { return m_BoundingBoxes[handle]; }
    // Queues the node for a bounds refresh before the next culling, once.
    void SetDirtyAABB(int handle);

    // --- for culling ---
    const SceneNode* GetStaticSceneNodes() const { return m_RendererNodes.data(); }
    const AABB* GetStaticBoundingBoxes() const { return m_BoundingBoxes.data(); }
    int GetStaticObjectCount() const { return m_StaticObjectCount; }
    const SceneNode* GetDynamicSceneNodes() const { return m_RendererNodes.data() + m_StaticObjectCount; }
    const AABB* GetDynamicBoundingBoxes() const { return m_BoundingBoxes.data() + m_StaticObjectCount; }
    int GetDynamicObjectCount() const { return GetRendererCount() - m_StaticObjectCount; }
    int GetRendererCount() const { return static_cast<int>(m_RendererNodes.size()); }
    uint8_t GetVisibilityBits(int handle) const { return m_VisibilityBits[handle]; }
    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    bool IsStaticRebuildRequested() const { return m_RequestStaticPVSRebuild; }

    // --- occlusion ---
    // The data the static block was built from, its query and the gate
    // states (null when the data has no gates the level's portals drive).
    const OcclusionKit::Tome* GetUmbraTome() const { return m_UmbraTome; }
    OcclusionKit::QueryExt* GetUmbraQuery() const { return m_UmbraQuery.get(); }
    const uint8_t* GetGateState() const { return m_GateState.empty() ? nullptr : m_GateState.data(); }
    // A portal's gate opens or shuts; gates the data does not have are
    // left alone.
    void SetGateState(int gate, bool open);
    bool IsGateOpen(int gate) const;

private:
    void InitializeUmbra();
    void CleanupUmbra();
    void RemoveRendererNow(int handle);

    IntermediateRenderers m_IntermediateRenderers;
    dynamic_array<int> m_PendingRemoval;
    dynamic_array<SceneNode> m_RendererNodes;
    dynamic_array<AABB> m_BoundingBoxes;
    dynamic_array<uint8_t> m_VisibilityBits;
    dynamic_array<int> m_DirtyAABBList;
    int m_StaticObjectCount = 0;
    int m_PreventAddRemoveRenderer = 0;
    bool m_RequestStaticPVSRebuild = false;
    const OcclusionKit::Tome* m_UmbraTome = nullptr;
    std::unique_ptr<OcclusionKit::QueryExt> m_UmbraQuery;
    std::vector<uint8_t> m_GateState;
};

Scene& GetScene();
// Null before InitializeClass and after CleanupClass.
Scene* GetScenePtr();
} // namespace Vexel
