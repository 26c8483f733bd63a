// The scene registry of renderers (see Scene.h).
#include "Runtime/Camera/Scene.h"

#include <algorithm>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace Vexel
{
namespace
{
// Owns the single scene and keeps its node, bounds and visibility arrays in step, so one index
// means the same renderer in all three. BeginCameraRender builds the static block if that was
// requested, NotifyVisible takes the culling result, and EndCameraRender carries out the removals
// that waited for the lock. NotifyInvisible closes a frame by turning this frame's visibility into
// last frame's, so it has to follow the frame's NotifyVisible calls.
Scene* gScene = nullptr;
// A function rather than a pointer to settings, so each build asks for the settings current at
// that time.
SceneOcclusionSettingsLookup gOcclusionSettings = nullptr;
}

void SetSceneOcclusionSettingsLookup(SceneOcclusionSettingsLookup lookup)
{
    gOcclusionSettings = lookup;
}

void Scene::InitializeClass()
{
    if (gScene == nullptr)
        gScene = new Scene();
}

void Scene::CleanupClass()
{
    delete gScene;
    gScene = nullptr;
}

Scene& GetScene()
{
    return *gScene;
}

Scene* GetScenePtr()
{
    return gScene;
}

Scene::Scene()
    : m_PendingRemoval(kMemRenderer), m_RendererNodes(kMemRenderer), m_BoundingBoxes(kMemRenderer),
      m_VisibilityBits(kMemRenderer), m_DirtyAABBList(kMemRenderer)
{
}

Scene::~Scene()
{
    m_IntermediateRenderers.Clear(0);
    CleanupUmbra();
}

int Scene::AddRenderer(BaseRenderer* renderer)
{
    if (m_PreventAddRemoveRenderer > 0)
        return -1;
    // Appending puts the node in the dynamic block, which leaves the static indices untouched.
    m_RendererNodes.push_back(SceneNode(renderer, static_cast<uint32_t>(renderer->GetLayer())));
    m_BoundingBoxes.push_back(renderer->GetWorldAABB());
    m_VisibilityBits.push_back(0);
    return GetRendererCount() - 1;
}

BaseRenderer* Scene::RemoveRenderer(int handle)
{
    if (handle < 0 || handle >= GetRendererCount())
    {
        ErrorString("Invalid SceneHandle");
        return nullptr;
    }
    BaseRenderer* renderer = m_RendererNodes[handle].renderer;
    if (m_PreventAddRemoveRenderer > 0)
    {
        m_PendingRemoval.push_back(handle);
        // The other passes step over a node with this flag, because its renderer pointer may go
        // stale before the removal is done.
        m_RendererNodes[handle].removalPending = true;
        return renderer;
    }
    RemoveRendererNow(handle);
    return renderer;
}

void Scene::RemoveRendererNow(int handle)
{
    // A static index stands for an object of the occlusion data, so the slot is emptied in place
    // and nothing moves into it.
    if (handle < m_StaticObjectCount)
    {
        m_VisibilityBits[handle] = 0;
        m_RendererNodes[handle].renderer = nullptr;
        m_RendererNodes[handle].boundsDirty = false;
        return;
    }
    const int last = GetRendererCount() - 1;
    // Removing 2 of nodes 0 to 4 moves node 4 into slot 2. If the last node is itself empty it is
    // just dropped and the slot stays empty; CleanupUmbra copes by testing the same index again.
    if (handle != last && m_RendererNodes[last].renderer != nullptr)
    {
        m_RendererNodes[handle] = m_RendererNodes[last];
        m_BoundingBoxes[handle] = m_BoundingBoxes[last];
        // Any set bit becomes kVisibleThisFrame alone, which NotifyInvisible needs. When a
        // callback there frees slot i and a node with just kVisibleLastFrame moves in, the step
        // that follows turns 1 into 2. Copied unchanged, 2 would turn into 0 and the node's
        // invisible call would be lost.
        m_VisibilityBits[handle] = m_VisibilityBits[last] != 0 ? kVisibleThisFrame : 0;
        // The queue holds handles, so the entry under the old index no longer finds this node.
        if (m_RendererNodes[handle].boundsDirty)
            m_DirtyAABBList.push_back(handle);
        m_RendererNodes[handle].renderer->NotifySceneHandleChange(handle);
    }
    m_RendererNodes.resize_uninitialized(last);
    m_BoundingBoxes.resize_uninitialized(last);
    m_VisibilityBits.resize_uninitialized(last);
}

void Scene::SetPreventAddRemoveRenderer(bool prevent)
{
    // A count, so locks may nest; each true needs its matching false.
    m_PreventAddRemoveRenderer += prevent ? 1 : -1;
}

void Scene::EndCameraRender()
{
    if (m_PendingRemoval.empty())
        return;
    // Highest first, so a swap never moves a node still waiting to go.
    std::sort(m_PendingRemoval.begin(), m_PendingRemoval.end());
    // With 5 nodes and 1 and 3 waiting, 3 goes first and node 4 takes its slot; then 1 goes and
    // that same node moves on to slot 1.
    for (size_t i = m_PendingRemoval.size(); i-- > 0;)
        RemoveRendererNow(m_PendingRemoval[i]);
    m_PendingRemoval.clear();
}

void Scene::BeginCameraRender()
{
    if (!m_RequestStaticPVSRebuild)
        return;
    // One build answers all requests made since the last camera.
    m_RequestStaticPVSRebuild = false;
    InitializeUmbra();
}

void Scene::SetDirtyAABB(int handle)
{
    SceneNode& node = m_RendererNodes[handle];
    if (node.boundsDirty)
        return;
    node.boundsDirty = true;
    m_DirtyAABBList.push_back(handle);
}

void Scene::RecalculateDirtyBounds()
{
    for (size_t i = 0; i < m_DirtyAABBList.size(); ++i)
    {
        const int handle = m_DirtyAABBList[i];
        // Removals leave old handles in the queue. Those past the end are skipped here, those
        // whose node is already clean by the flag test below.
        if (handle >= GetRendererCount())
            continue;
        SceneNode& node = m_RendererNodes[handle];
        if (!node.boundsDirty || node.removalPending)
            continue;
        if (node.renderer != nullptr)
            m_BoundingBoxes[handle] = node.renderer->GetWorldAABB();
        node.boundsDirty = false;
    }
    m_DirtyAABBList.clear();
}

void Scene::CleanupPVSAndRequestRebuild()
{
    // Callers free the data right after this call, so the scene must hold neither the data nor its
    // query on return.
    CleanupUmbra();
    m_RequestStaticPVSRebuild = true;
}

void Scene::InitializeUmbra()
{
    // The swaps below move nodes without queuing their new handles, so the dirty queue is emptied
    // first.
    RecalculateDirtyBounds();
    // In an unlocked scene this leaves no empty nodes and every object index at -1, which the
    // claim test below relies on.
    CleanupUmbra();
    const SceneOcclusionSettings* settings = gOcclusionSettings != nullptr ? gOcclusionSettings() : nullptr;
    const OcclusionKit::Tome* tome = settings != nullptr ? settings->GetUmbraTome() : nullptr;
    if (tome == nullptr || m_PreventAddRemoveRenderer > 0)
        return;

    // Every object of the data gets its node: its renderer's, when that is
    // in memory and not claimed by an earlier object, else a placeholder
    // that is never visible. So the static block holds exactly one node per
    // object whatever the tables say.
    const uint32_t tableSize = settings->GetPVSObjectCount();
    const int objectCount = tome->getObjectCount();
    for (int i = 0; i < objectCount; ++i)
    {
        const uint32_t userID = tome->getObjectUserID(i);
        int handle = -1;
        if (userID < tableSize)
        {
            Renderer* renderer =
                dynamic_cast<Renderer*>(Object::IDToPointerNoThreadCheck(settings->GetPVSObjectInstanceID(userID)));
            const int stored = renderer != nullptr ? renderer->GetSceneHandle() : -1;
            // The handle counts only if its node names this very renderer and is unclaimed. When
            // two objects name one renderer, the first gets its node and the second a placeholder.
            if (stored >= 0 && stored < GetRendererCount() &&
                m_RendererNodes[stored].renderer == static_cast<BaseRenderer*>(renderer) &&
                m_RendererNodes[stored].occlusionObjectIndex == -1)
                handle = stored;
        }
        if (handle == -1)
        {
            m_RendererNodes.push_back(SceneNode(nullptr, 0));
            m_BoundingBoxes.push_back(AABB(Vector3f::zero, Vector3f::zero));
            m_VisibilityBits.push_back(0);
            handle = GetRendererCount() - 1;
        }
        m_RendererNodes[handle].occlusionObjectIndex = i;
    }
    // Each swap puts one node where its object index says.
    for (int i = 0; i < GetRendererCount(); ++i)
    {
        // Nodes with object indices -1, 0, 1 end up as 0, 1, -1 after two swaps. The loop ends
        // because the indices are distinct: a node that has reached its place is never swapped out
        // again.
        for (int p = m_RendererNodes[i].occlusionObjectIndex; p != -1 && p != i;
             p = m_RendererNodes[i].occlusionObjectIndex)
        {
            std::swap(m_RendererNodes[i], m_RendererNodes[p]);
            std::swap(m_BoundingBoxes[i], m_BoundingBoxes[p]);
            std::swap(m_VisibilityBits[i], m_VisibilityBits[p]);
            if (BaseRenderer* renderer = m_RendererNodes[i].renderer)
                renderer->NotifySceneHandleChange(i);
            if (BaseRenderer* renderer = m_RendererNodes[p].renderer)
                renderer->NotifySceneHandleChange(p);
        }
    }
    // Set after the sorting, when slots 0 to objectCount - 1 really hold the objects' nodes.
    m_StaticObjectCount = objectCount;
    m_UmbraTome = tome;
    m_UmbraQuery = std::make_unique<OcclusionKit::QueryExt>(tome);

    const uint32_t portals = settings->GetPVSPortalCount();
    if (tome->getGateCount() == 0 || portals == 0)
        return;
    // All gates start shut, and one whose portal is not in memory stays so.
    m_GateState.assign(tome->getGateStateSize(), 0);
    m_UmbraQuery->setGateStates(m_GateState.data());
    for (int g = 0; g < tome->getGateCount(); ++g)
    {
        // Compared unsigned: a user id below the objects' is no portal.
        const uint32_t portalIndex = tome->getGateUserID(g) - tableSize;
        bool enabled = false;
        // With 10 objects, user id 12 is portal 2, while id 7 wraps round to a huge number and
        // fails the test.
        if (portalIndex < portals && settings->BindPVSPortal(portalIndex, g, enabled))
            SetGateState(g, enabled);
    }
}

void Scene::SetGateState(int gate, bool open)
{
    if (gate < 0 || static_cast<size_t>(gate / 8) >= m_GateState.size())
        return;
    // Gate 10 is bit 2 of byte 1.
    const uint8_t bit = static_cast<uint8_t>(1u << (gate % 8));
    if (open)
        m_GateState[static_cast<size_t>(gate / 8)] |= bit;
    else
        m_GateState[static_cast<size_t>(gate / 8)] &= static_cast<uint8_t>(~bit);
}

bool Scene::IsGateOpen(int gate) const
{
    return m_UmbraQuery != nullptr && gate >= 0 && gate < (m_UmbraTome != nullptr ? m_UmbraTome->getGateCount() : 0) &&
           m_UmbraQuery->isGateOpen(gate);
}

void Scene::CleanupUmbra()
{
    // The data may be going away: it is forgotten at once, and the nodes of
    // its static block are let go as soon as no callback holds the scene.
    m_UmbraTome = nullptr;
    m_UmbraQuery.reset();
    m_GateState.clear();
    if (m_PreventAddRemoveRenderer > 0)
        return;
    // Must be 0 before the removals: for a static handle RemoveRendererNow only empties the slot,
    // and the loop below would never get past it.
    m_StaticObjectCount = 0;
    for (size_t i = 0; i < m_RendererNodes.size(); ++i)
        m_RendererNodes[i].occlusionObjectIndex = -1;
    for (int i = 0; i < GetRendererCount();)
    {
        if (m_RendererNodes[i].renderer == nullptr)
            RemoveRendererNow(i);
        else
            ++i;
    }
}

void Scene::NotifyVisible(const CullingOutput& output)
{
    const IndexList& statics = output.visible[kStaticRenderers];
    for (int i = 0; i < statics.size; ++i)
        m_VisibilityBits[statics[i]] |= kVisibleThisFrame;
    const IndexList& dynamics = output.visible[kDynamicRenderers];
    // Dynamic indices count from the start of their block: with 100 static nodes, index 3 is node
    // 103.
    for (int i = 0; i < dynamics.size; ++i)
        m_VisibilityBits[m_StaticObjectCount + dynamics[i]] |= kVisibleThisFrame;

    SetPreventAddRemoveRenderer(true);
    for (int i = 0; i < GetRendererCount(); ++i)
    {
        // A node waiting for removal may name a renderer already gone (a
        // callback above may have destroyed it).
        if (m_VisibilityBits[i] != kVisibleThisFrame || m_RendererNodes[i].removalPending)
            continue;
        if (BaseRenderer* renderer = m_RendererNodes[i].renderer)
            renderer->RendererBecameVisible();
        // Keeps a second camera in the same frame from calling again, as the bits then read 5. A
        // node also seen last frame reads 3 and gets no call either.
        m_VisibilityBits[i] |= kBecameVisibleSent;
    }
    SetPreventAddRemoveRenderer(false);
}

void Scene::NotifyInvisible()
{
    // The scene is not locked here: a renderer told it became invisible may
    // leave (and another node move into its slot), so nothing is held
    // across the call and the count is read again every step.
    for (int i = 0; i < GetRendererCount(); ++i)
    {
        // Exactly this value means seen last frame and not in this one.
        if (m_VisibilityBits[i] == kVisibleLastFrame && !m_RendererNodes[i].removalPending)
            if (BaseRenderer* renderer = m_RendererNodes[i].renderer)
                renderer->RendererBecameInvisible();
        // The callback may have removed the last node, hence the range test. Values 1, 3 and 5
        // become 2, and 2 becomes 0, which also clears the sent bit.
        if (i < GetRendererCount())
            m_VisibilityBits[i] = (m_VisibilityBits[i] & kVisibleThisFrame) ? kVisibleLastFrame : 0;
    }
}
} // namespace Vexel
