// Renderer: the abstract component that makes a game object drawable. It
// is both a component of its game object and the BaseRenderer that culling,
// render loops and batching read. It owns the material slots and the
// sub-set indices (non-empty when the renderer draws part of a combined
// static-batch mesh), computes its world matrix and bounds lazily from two
// dirty flags, registers in the scene while it should be drawn, and takes
// part in the once-per-frame renderer update pass (UpdateAllRenderersInternal).
//
// CalculateLocalAABB, the bounds of a game object in its own space, lives
// here too.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tags.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/LinkedList.h"


// Four floats under the stored name "Vector4f" (x, y, z, w).
struct SerializedVector4f
{
    Vector4f& value;
    static const char* GetTypeString() { return "Vector4f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value.x, "x");
        transfer.Transfer(value.y, "y");
        transfer.Transfer(value.z, "z");
        transfer.Transfer(value.w, "w");
    }
};

class Renderer : public Vexel::Component, public BaseRenderer
{
    VX_DECLARE_OBJECT(Renderer, Vexel::Component, 25, true)
    VX_DECLARE_TRANSFER_REDIRECTS(Renderer)
public:
    typedef ListNode<Renderer> RendererListNode;
    typedef std::vector<PPtr<Vexel::Material>> MaterialArray;
    typedef std::vector<uint32_t> IndexArray;

    Renderer(RendererType type, MemLabelId label, ObjectCreationMode mode);
    ~Renderer() override;

    // --- class hooks ---
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    // --- component ---
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void SmartReset() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(Vexel::DeactivateOperation operation) override;

    // --- virtual operations of the renderer, in table order ---
    void RendererBecameVisible() override;
    void RendererBecameInvisible() override;
    int GetLayer() const override;
    void UpdateTransformInfo() override;
    virtual void UpdateLocalAABB() {}
    int GetMaterialCount() const override { return static_cast<int>(m_Materials.size()); }
    PPtr<Vexel::Material> GetMaterial(int index) const override { return m_Materials[index]; }
    int GetSubsetIndex(int index) const override;
    virtual void SetSubsetIndex(int index, int subsetIndex);
    virtual void UpdateRenderer();
    void NotifySceneHandleChange(int handle) override { m_SceneHandle = handle; }

    // --- materials and sub-sets ---
    void SetMaterial(PPtr<Vexel::Material> material, int index) { m_Materials[index] = material; }
    void SetMaterialCount(int count);
    // The renderer's own copy of the material in slot index (the default
    // diffuse material for an empty or missing slot), made on first request
    // and stored in that slot, the list grown to hold it; the same copy on
    // later requests.
    Vexel::Material* GetAndAssignInstantiatedMaterial(int index, bool allowInEditMode);
    const MaterialArray& GetMaterialArray() const { return m_Materials; }
    const IndexArray& GetSubsetIndices() const { return m_SubsetIndices; }
    bool IsPartOfStaticBatch() const { return !m_SubsetIndices.empty(); }
    void ClearSubsetIndices();
    void HealSubsetIndices();
    void SetStaticBatchRoot(Transform* root);

    // --- scene membership and the update list ---
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return m_Enabled; }
    // The hierarchy's activity as last told through SetVisible.
    bool GetActiveFlag() const { return m_Active; }
    void SetVisible(bool visible);
    bool ShouldBeInScene() const;
    int GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    void RemoveFromScene();
    void UpdateManagerState(bool needsUpdate);
    bool IsInUpdateList() const { return m_RendererListNode.IsInList(); }
    void UpdateSceneHandle();
    void UpdateLODGroup();
    void BoundsChanged();
    void TransformChanged(int changeMask);
    void LayerMaskChanged();

    // The transform the renderer is drawn with: the static-batch root, or
    // the shared identity transform, for a statically batched renderer;
    // else the game object's.
    Transform& GetTransform() const;

    // --- shadows, lightmaps, probes, sorting ---
    void SetCastShadows(bool cast) { m_CastShadows = cast; }
    void SetReceiveShadows(bool receive) { m_ReceiveShadows = receive; }
    void SetLightmapIndexInt(int index) { SetLightmapIndexIntNoDirty(index); }
    void SetLightmapTilingOffset(const Vector4f& value) { m_LightmapTilingOffset = value; }
    bool GetUseLightProbes() const { return m_UseLightProbes; }
    void SetUseLightProbes(bool use) { m_UseLightProbes = use; }
    void SetLightProbeAnchor(Transform* anchor);
    Vector3f GetLightProbeInterpolationPosition(const AABB& worldBounds) const;
    int GetLastLightProbeTetIndex() const { return m_LastLightProbeTetIndex; }
    void SetLastLightProbeTetIndex(int index) { m_LastLightProbeTetIndex = index; }
    int GetSortingLayerUserID() const;
    void SetSortingLayerID(uint32_t uniqueID);
    uint32_t GetSortingLayerID() const { return m_SortingLayerID; }
    void SetSortingOrder(int16_t order) { m_SortingOrder = order; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    int16_t GetSortingLayerValue() const { return m_SortingLayer; }

    // The renderer's own property block, made on first use; whoever changes
    // it calls ComputeCustomPropertiesHash afterwards.
    MaterialPropertyBlock& GetPropertyBlockRememberToUpdateHash();

    // --- the update pass ---
    static void UpdateAllRenderersInternal();
    // The renderers waiting for the next pass, front first.
    static size_t GetRendererUpdateListSize();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

protected:
    // For statically batched renderers without a root.
    static Transform& GetIdentityTransform();

    int m_SceneHandle = -1;
    RendererListNode m_RendererListNode;
    MaterialArray m_Materials;
    IndexArray m_SubsetIndices;
    PPtr<Transform> m_StaticBatchRoot;
    MaterialPropertyBlock* m_OwnedCustomProperties = nullptr;
    bool m_Enabled = true;
    bool m_Active = true;
    bool m_UseLightProbes = false;
    PPtr<Transform> m_LightProbeAnchor;
    int m_LastLightProbeTetIndex = -1;
    uint32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;
    int16_t m_SortingLayer = 0;

private:
    static void OnTransformChangedMessage(void* receiver, int messageID, MessageData& data);
    static void OnLayerChangedMessage(void* receiver, int messageID, MessageData& data);
};

// The bounds of a game object in its own space: an active renderer's local
// bounds seen from the game object's transform, else a mesh filter's mesh
// bounds; else a zero box and false.
bool CalculateLocalAABB(Vexel::GameObject& gameObject, AABB& out);

template <class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 1);
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_ReceiveShadows, "m_ReceiveShadows");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", 0x800001);
    SerializedVector4f tilingOffset{m_LightmapTilingOffset};
    transfer.Transfer(tilingOffset, "m_LightmapTilingOffset", 0x800001);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(m_SubsetIndices, "m_SubsetIndices", 1);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", 1);
    transfer.Transfer(m_UseLightProbes, "m_UseLightProbes");
    transfer.Align();
    transfer.Transfer(m_LightProbeAnchor, "m_LightProbeAnchor");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
    transfer.Align();
    if (transfer.IsReading())
        m_SortingLayer = static_cast<int16_t>(GetSortingLayerValueFromUniqueID(static_cast<int>(m_SortingLayerID)));
}
