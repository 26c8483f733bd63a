// The renderer component (see Renderer.h).
#include "Runtime/Filters/Renderer.h"

#include "Runtime/Camera/Scene.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/RendererAnimationBinding.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

using Vexel::GameObject;

namespace
{
// Renderers whose transform info or scene node must be refreshed in the
// next update pass. The walk's next node lives here so a renderer may
// leave the list (itself or another) while the pass runs.
List<Renderer::RendererListNode> gRenderersToUpdate;
Renderer::RendererListNode* gUpdateWalkNext = nullptr;

// If the node leaving is the walk's next stop, the walk is moved on first, while the node still
// knows its successor. Code that takes a renderer off the list during a pass must come through
// here, or the pass would continue from an unlinked node.
void UnlinkFromUpdateList(Renderer::RendererListNode& node)
{
    if (&node == gUpdateWalkNext)
        gUpdateWalkNext = node.GetNext();
    node.RemoveFromList();
}

PPtr<Transform> gIdentityTransform;

constexpr int kEngineHideFlags = 13;
}

Renderer::Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode)
    : Vexel::Component(label, mode), BaseRenderer(type), m_RendererListNode(this)
{
}

Renderer::~Renderer()
{
    UnlinkFromUpdateList(m_RendererListNode);
    // A renderer normally leaves the scene when deactivated; one deleted
    // without that must not stay behind as a node.
    if (m_SceneHandle != -1)
        if (Vexel::Scene* scene = Vexel::GetScenePtr())
            scene->RemoveRenderer(m_SceneHandle);
    m_SceneHandle = -1;
    // Only the owned block is deleted. m_CustomProperties may point to that same block, so it is
    // cleared too.
    delete m_OwnedCustomProperties;
    m_OwnedCustomProperties = nullptr;
    m_CustomProperties = nullptr;
}

// --- class hooks ---

void Renderer::InitializeClass()
{
    Vexel::Scene::InitializeClass();
    GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &OnTransformChangedMessage, kMessageParamInt);
    GameObject::RegisterMessageHandler(kClassID, kLayerChanged, &OnLayerChangedMessage, 0);
    InitializeRendererAnimationBindingInterface();
}

void Renderer::PostInitializeClass()
{
    // The shared identity transform is made on first use (GetTransform of
    // a statically batched renderer without a root): a game object made
    // while classes are still being brought up would need the component
    // tables before they exist.
}

void Renderer::CleanupClass()
{
    gIdentityTransform = PPtr<Transform>();
    CleanupRendererAnimationBindingInterface();
    gRenderersToUpdate.clear();
    Vexel::Scene::CleanupClass();
}

Transform& Renderer::GetIdentityTransform()
{
    // The handle is resolved on each call, so if the shared transform is gone a new holder is made
    // instead of returning a dead one.
    if (Transform* transform = gIdentityTransform)
        return *transform;
    GameObject& holder = Vexel::CreateGameObjectWithHideFlags("", true, kEngineHideFlags, "Transform", nullptr);
    Transform* transform = static_cast<Transform*>(holder.QueryComponentTransform());
    gIdentityTransform = transform;
    return *transform;
}

void Renderer::OnTransformChangedMessage(void* receiver, int, MessageData& data)
{
    // The void pointer goes back to Object first and only then down to Renderer: with more than
    // one base class, a direct cast from void could give a wrong address.
    static_cast<Renderer*>(static_cast<Object*>(receiver))->TransformChanged(data.GetInt());
}

void Renderer::OnLayerChangedMessage(void* receiver, int, MessageData&)
{
    static_cast<Renderer*>(static_cast<Object*>(receiver))->LayerMaskChanged();
}

// --- component ---

void Renderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Reapplying the stored flag brings scene membership in line with the fields when the awake
    // does not follow a load from disk.
    if ((mode & kDidLoadFromDisk) == 0)
        SetVisible(m_Active);
    // A disabled renderer on an active game object is queued too; UpdateRenderer makes the final
    // decision about scene membership.
    UpdateManagerState(GetGameObjectPtr() != nullptr && IsActive());
    // Packs the order into the high 16 bits and the layer into the low 16. Going through uint16_t
    // keeps a negative layer from spilling into the order: order 1 and layer -1 give 0x0001FFFF.
    m_LayeringData = (static_cast<uint32_t>(static_cast<uint16_t>(m_SortingOrder)) << 16) |
                     static_cast<uint16_t>(m_SortingLayer);
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    // Loaded data may hold a subset table whose length differs from the material count.
    HealSubsetIndices();
}

void Renderer::SmartReset()
{
    Super::SmartReset();
    SetMaterialCount(1);
}

void Renderer::SupportedMessagesDidChange(int mask)
{
    // The scene node caches this flag. A renderer outside the scene needs no change, as
    // UpdateSceneHandle reads the mask when it joins.
    if (IsInScene())
        Vexel::GetScene().GetRendererNode(m_SceneHandle).wantsWillRenderCallback =
            (mask & Vexel::kHasOnWillRenderObject) != 0;
}

void Renderer::Deactivate(Vexel::DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // Leaving the scene comes with the invisible notifications if the renderer was visible; the
    // unlink after it cancels any update still pending.
    RemoveFromScene();
    UnlinkFromUpdateList(m_RendererListNode);
}

// --- visibility ---

void Renderer::RendererBecameVisible()
{
    BaseRenderer::RendererBecameVisible();
    InvokeEvent(0);
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessageAny(kBecameVisible, data);
    }
}

void Renderer::RendererBecameInvisible()
{
    BaseRenderer::RendererBecameInvisible();
    // The message goes out before the event here, the reverse of RendererBecameVisible.
    if (GameObject* gameObject = GetGameObjectPtr())
    {
        MessageData data;
        gameObject->SendMessageAny(kBecameInvisible, data);
    }
    InvokeEvent(1);
}

int Renderer::GetLayer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetLayer() : 0;
}

// --- transform info ---

Transform& Renderer::GetTransform() const
{
    // A filled subset table is what marks a renderer as statically batched. Its own transform is
    // then ignored in favor of the batch root, or of the identity when there is no root.
    if (!m_SubsetIndices.empty())
    {
        if (Transform* root = m_StaticBatchRoot)
            return *root;
        return GetIdentityTransform();
    }
    // Damaged data can leave a renderer without a game object or its game
    // object without a transform: it is drawn where the identity puts it.
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    Vexel::Component* transform = gameObject != nullptr ? gameObject->QueryComponentTransform() : nullptr;
    return transform != nullptr ? *static_cast<Transform*>(transform) : GetIdentityTransform();
}

void Renderer::UpdateTransformInfo()
{
    Transform& transform = GetTransform();
    TransformInfo& info = m_TransformInfo;
    if (m_TransformDirty)
    {
        info.invScale = 1.0f;
        info.transformType = transform.CalculateTransformMatrix(info.worldMatrix);
    }
    if (m_BoundsDirty)
        UpdateLocalAABB();
    // This must run while the world matrix still holds the full scale, because the matrix may be
    // replaced below.
    TransformAABB(info.localAABB, info.worldMatrix, info.worldAABB);
    if (info.transformType != kNoScaleTransform)
    {
        // The world matrix keeps only the uniform part of the scale; the
        // rest goes into the local bounds, so matrix and bounds together
        // still give the world bounds computed above.
        Matrix4x4f scaleMatrix;
        float uniformScale = 1.0f;
        const TransformType type =
            transform.CalculateTransformMatrixDisableNonUniformScale(info.worldMatrix, scaleMatrix, uniformScale);
        info.transformType = type;
        // For a uniform scale of 2 this gives 0.5.
        info.invScale = 1.0f / uniformScale;
        if ((type & kNonUniformScaleTransform) != 0)
        {
            // The local box is fetched afresh because it may still carry the scale from an earlier
            // call. Scaling by 3 twice would turn an extent of 1 into 9 instead of 3.
            UpdateLocalAABB();
            // The copy is needed because the result is written to the same field the box is read
            // from.
            const AABB local = info.localAABB;
            TransformAABB(local, scaleMatrix, info.localAABB);
        }
    }
}

// --- materials and sub-sets ---

int Renderer::GetSubsetIndex(int index) const
{
    // An empty table means each material draws the subset of its own index. With a table, index
    // must lie inside it, as nothing here checks.
    if (m_SubsetIndices.empty())
        return index;
    return static_cast<int>(m_SubsetIndices[index]);
}

void Renderer::SetSubsetIndex(int index, int subsetIndex)
{
    // The first call fills in the one-to-one mapping, so only the requested entry differs: with
    // three materials, setting index 1 to 5 gives {0, 5, 2}. An index out of range changes no
    // entry, but the table is still built, and GetTransform then treats the renderer as batched.
    if (m_SubsetIndices.empty())
    {
        m_SubsetIndices.resize(m_Materials.size());
        for (size_t i = 0; i < m_SubsetIndices.size(); ++i)
            m_SubsetIndices[i] = static_cast<uint32_t>(i);
    }
    if (index >= 0 && static_cast<size_t>(index) < m_SubsetIndices.size())
        m_SubsetIndices[index] = static_cast<uint32_t>(subsetIndex);
    BoundsChanged();
}

void Renderer::SetMaterialCount(int count)
{
    if (count < 0 || static_cast<size_t>(count) == m_Materials.size())
        return;
    m_Materials.resize(count);
    // Comes after the resize, because it fits the subset table to the new material count.
    HealSubsetIndices();
    BoundsChanged();
}

Vexel::Material* Renderer::GetAndAssignInstantiatedMaterial(int index, bool allowInEditMode)
{
    if (index < 0)
        return nullptr;
    Vexel::Material* material =
        static_cast<size_t>(index) < m_Materials.size() ? static_cast<Vexel::Material*>(m_Materials[index]) : nullptr;
    Vexel::Material* own = Vexel::Material::GetInstantiatedMaterial(material, this, allowInEditMode);
    // A null result, or the material already in the slot, leaves nothing to store.
    if (own == nullptr || own == material)
        return own;
    // The slot may lie past the end: with one material and index 3 the list grows to four.
    if (static_cast<size_t>(index) >= m_Materials.size())
        SetMaterialCount(index + 1);
    SetMaterial(PPtr<Vexel::Material>(own), index);
    return own;
}

// Keeps the entries that still fit and maps added ones to their own index: {4, 5} grown to four
// materials becomes {4, 5, 2, 3}. An empty table stays empty, so a renderer that is not batched
// does not become so here.
void Renderer::HealSubsetIndices()
{
    if (m_SubsetIndices.empty() || m_SubsetIndices.size() == m_Materials.size())
        return;
    const size_t old = m_SubsetIndices.size();
    m_SubsetIndices.resize(m_Materials.size());
    for (size_t i = old; i < m_SubsetIndices.size(); ++i)
        m_SubsetIndices[i] = static_cast<uint32_t>(i);
    BoundsChanged();
}

void Renderer::ClearSubsetIndices()
{
    // Swapping with a temporary releases the storage as well as the entries. With the table empty,
    // GetTransform goes back to the renderer's own transform.
    IndexArray().swap(m_SubsetIndices);
    BoundsChanged();
}

void Renderer::SetStaticBatchRoot(Transform* root)
{
    m_StaticBatchRoot = root;
    // A batched renderer takes its matrix from the root, so the cached matrix and bounds are out
    // of date.
    TransformChanged(Transform::kPositionRotationScale);
}

// --- scene membership ---

bool Renderer::ShouldBeInScene() const
{
    return m_Enabled && m_Active && GetGameObjectPtr() != nullptr && IsActive();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    // Passes the current flag back in just to have scene membership checked again.
    SetVisible(m_Active);
}

void Renderer::SetVisible(bool visible)
{
    m_Active = visible;
    const bool shouldBeInScene = ShouldBeInScene();
    // A renderer shown and then hidden before the next pass returns here while still queued. The
    // pass copes, because UpdateRenderer tests ShouldBeInScene again.
    if (shouldBeInScene == IsInScene())
        return;
    if (shouldBeInScene)
    {
        // The scene is not joined here: the renderer waits in the list, and UpdateRenderer adds it
        // during the next pass.
        if (!m_RendererListNode.IsInList())
            gRenderersToUpdate.push_front(m_RendererListNode);
        return;
    }
    RemoveFromScene();
    UnlinkFromUpdateList(m_RendererListNode);
    InvokeEvent(1);
}

void Renderer::RemoveFromScene()
{
    if (!IsInScene())
        return;
    Vexel::GetScene().RemoveRenderer(m_SceneHandle);
    // Cleared before the notification below, so its receivers already find the renderer outside
    // the scene.
    m_SceneHandle = -1;
    if (m_IsVisibleInScene)
        RendererBecameInvisible();
}

void Renderer::UpdateManagerState(bool needsUpdate)
{
    // False only cancels a pending update; it does not take the renderer out of the scene.
    if (!needsUpdate)
        UnlinkFromUpdateList(m_RendererListNode);
    else if (!m_RendererListNode.IsInList())
        gRenderersToUpdate.push_front(m_RendererListNode);
}

void Renderer::UpdateRenderer()
{
    // The state may have changed since the renderer was queued, so membership is decided now.
    if (!ShouldBeInScene())
    {
        RemoveFromScene();
        return;
    }
    if (m_SceneHandle == -1)
        m_SceneHandle = Vexel::GetScene().AddRenderer(this);
    UpdateSceneHandle();
}

void Renderer::UpdateSceneHandle()
{
    if (!IsInScene())
        return;
    Vexel::Scene& scene = Vexel::GetScene();
    // The box is refreshed before the node's dirty flag is cleared.
    scene.GetRendererAABB(m_SceneHandle) = GetWorldAABB();
    SceneNode& node = scene.GetRendererNode(m_SceneHandle);
    node.boundsDirty = false;
    // This needs a game object; UpdateRenderer gets here only after ShouldBeInScene has found one.
    node.wantsWillRenderCallback = (GetGameObject().GetSupportedMessages() & Vexel::kHasOnWillRenderObject) != 0;
    node.layer = static_cast<uint32_t>(GetLayer());
    UpdateLODGroup();
}

void Renderer::UpdateLODGroup()
{
    if (!IsInScene())
        return;
    // No level-of-detail group is ever made in this program (the class is
    // not registered), so no renderer belongs to one.
    SceneNode& node = Vexel::GetScene().GetRendererNode(m_SceneHandle);
    node.lodGroupIndex = 0;
    node.lodLevelMask = 0;
}

void Renderer::BoundsChanged()
{
    m_BoundsDirty = true;
    // A renderer outside the scene has no node to mark; its box is written when it joins.
    if (IsInScene())
        Vexel::GetScene().SetDirtyAABB(m_SceneHandle);
}

// The kind of change is ignored: a move, a turn and a new scale all make both the matrix and the
// bounds stale.
void Renderer::TransformChanged(int)
{
    m_TransformDirty = true;
    BoundsChanged();
}

void Renderer::LayerMaskChanged()
{
    // Outside the scene nothing is lost, as UpdateSceneHandle reads the layer when the renderer
    // joins.
    if (IsInScene())
        Vexel::GetScene().GetRendererNode(m_SceneHandle).layer = static_cast<uint32_t>(GetLayer());
}

void Renderer::UpdateAllRenderersInternal()
{
    // The list's end is itself a node, whose successor is the first entry, so the walk starts just
    // after it and stops on reaching it again.
    Renderer::RendererListNode* const end = &*gRenderersToUpdate.end();
    Renderer::RendererListNode* saved = gUpdateWalkNext;
    for (Renderer::RendererListNode* node = end->GetNext(); node != nullptr && node != end; node = gUpdateWalkNext)
    {
        gUpdateWalkNext = node->GetNext();
        // Removed before its update runs, so the renderer can queue itself again meanwhile. New
        // entries go to the front, behind the walk, and therefore wait for the next pass.
        node->RemoveFromList();
        (*node)->UpdateRenderer();
    }
    // After an outermost pass this puts null back, so later removals are not compared with a
    // leftover node.
    gUpdateWalkNext = saved;
}

size_t Renderer::GetRendererUpdateListSize()
{
    return gRenderersToUpdate.size();
}

// --- probes, sorting, property block ---

void Renderer::SetLightProbeAnchor(Transform* anchor)
{
    m_LightProbeAnchor = anchor;
}

Vector3f Renderer::GetLightProbeInterpolationPosition(const AABB& worldBounds) const
{
    // An anchor overrides the bounds; without one the center of the given box is used.
    if (Transform* anchor = m_LightProbeAnchor)
        return anchor->GetPosition();
    return worldBounds.m_Center;
}

int Renderer::GetSortingLayerUserID() const
{
    // Layer value 0 maps straight to id 0 without a lookup.
    return m_SortingLayer == 0 ? 0 : GetSortingLayerUserIDFromValue(m_SortingLayer);
}

void Renderer::SetSortingLayerID(uint32_t uniqueID)
{
    m_SortingLayerID = uniqueID;
    m_SortingLayer = static_cast<int16_t>(GetSortingLayerValueFromUniqueID(static_cast<int>(uniqueID)));
}

MaterialPropertyBlock& Renderer::GetPropertyBlockRememberToUpdateHash()
{
    // The block is made on first use and becomes the active one at that moment. The renderer owns
    // it, so the reference must not outlive the renderer.
    if (m_OwnedCustomProperties == nullptr)
    {
        m_OwnedCustomProperties = new MaterialPropertyBlock();
        m_CustomProperties = m_OwnedCustomProperties;
    }
    return *m_OwnedCustomProperties;
}

// --- local bounds of a game object ---

bool CalculateLocalAABB(GameObject& gameObject, AABB& out)
{
    Renderer* renderer = static_cast<Renderer*>(gameObject.QueryComponentImplementation(Renderer::kClassID));
    // A renderer switched off still knows its bounds: only its game object's
    // activity counts.
    if (renderer != nullptr && renderer->IsActive() && renderer->GetActiveFlag())
    {
        // Called for its effect on the cached transform info, which is read below; the returned
        // box is dropped.
        if (renderer->IsTransformDirty() || renderer->IsBoundsDirty())
            renderer->GetWorldAABB();
        // Without a transform the game object's space is the world's, as
        // the renderer takes it.
        const Vexel::Component* own = gameObject.QueryComponentTransform();
        Matrix4x4f toLocal =
            own != nullptr ? static_cast<const Transform*>(own)->GetWorldToLocalMatrix() : Matrix4x4f::identity;
        // Combines the renderer's space to world with world to the game object's space. For a
        // plain renderer moved to x = 5 the two cancel out and the local box comes back unchanged;
        // for a batched one they differ, as its matrix comes from the root.
        toLocal *= renderer->GetTransformInfo().worldMatrix;
        TransformAABB(renderer->GetTransformInfo().localAABB, toLocal, out);
        return true;
    }
    // With no renderer, or one that fails the activity test, the shared mesh's own box serves.
    if (MeshFilter* filter = static_cast<MeshFilter*>(gameObject.QueryComponentImplementation(MeshFilter::kClassID)))
        if (Mesh* mesh = filter->GetSharedMesh())
        {
            out = mesh->GetLocalAABB();
            return true;
        }
    // The box is set even on failure, so callers that ignore the result still read a defined
    // value.
    out = AABB::zero;
    return false;
}
