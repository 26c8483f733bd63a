// UI::Canvas: turns a subtree of game objects into one retained UI surface.
// A root canvas fits its rect transform to the screen or to its camera's
// view; a canvas below another enabled one sorts inside it unless it
// overrides sorting, in which case the canvas manager lists it as a root.
#pragma once

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/UI/BatchGeneration.h"
#include "Runtime/UI/CanvasData.h"

class Transform;

namespace UI
{
class Canvas : public Behaviour
{
    VX_DECLARE_OBJECT(Canvas, Behaviour, 223, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Canvas)
public:
    enum RenderMode
    {
        kScreenSpaceOverlay = 0,
        kScreenSpaceCamera = 1,
        kWorldSpace = 2,
    };
    static constexpr int kCameraMetaFlags = 2048;

    Canvas(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    ~Canvas() override;

    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    int GetRenderMode() const;
    bool GetPixelPerfect() const;
    void SyncTransformParent();
    void TransformChanged(int mask);
    void UpdateCanvasInvMatrix();
    void UpdateCanvasRectTransform(bool alignWithCamera);
    void AlignCanvasRectTransformWithCamera(int& changed);
    void AlignCanvasRectTransformWithCamera();
    void SendIgnoreNextTransformChanged();
    // Rebuilds the draw records in hierarchy order when the order is dirty.
    void UpdateBatchOrder();
    // Numbers every renderer record of the sorting root in drawing order.
    void UpdateEventIndexes();
    // The canvas groups' alpha down to this canvas, through its parents.
    float CalculateCanvasAlpha() const;
    // Records, dirty renderers and batches brought up to date; true when
    // the batches hold at least one draw.
    bool UpdateBatch();
    // Canvas units to clip space for an overlay drawn in screen pixels.
    const Matrix4x4f& GetProjectionMatrix();
    // Loads the overlay matrices into the graphics device.
    void SetupOverlayMatrices();
    // Draws this overlay canvas, its nested canvases at their records.
    void RenderOverlays();
    // Draws one batch of an output with the passes of its material that
    // draw in every light mode.
    void DrawRawMesh(const BatchOutput& output, int draw);
    // Hands this canvas's batches and its nested canvases' to the scene as
    // one-frame renderers, for camera or (null) every camera; counter is
    // the sort order shared by the canvases of one pass.
    void EmitWorldGeometry(Camera* camera, uint16_t& counter, bool updateRectTransform);
    void DrawIntermediateRenderer(const BatchOutput& output, const Matrix4x4f& matrix, int draw, int layer,
                                  Camera* camera, uint16_t sortOrder);
    AABB GetCanvasMeshBounds() const;
    // The cached union of this canvas's and its nested canvases' batch
    // bounds, each in its own space.
    AABB EncapsulateChildrenMeshBounds();
    const BatchOutputs& GetBatchOutputs() const { return m_BatchOutputs; }
    void SetScaleFactor(float value);
    void SetReferencePixelsPerUnit(float value);

    // The canvas at the top of the parent chain (this one for a root).
    const Canvas& GetRootCanvas() const;
    // The top canvas's camera when it still exists.
    Camera* GetRootCamera() const;

    int GetStoredRenderMode() const { return m_RenderMode; }
    void SetStoredRenderMode(int mode) { m_RenderMode = mode; }
    void SetCamera(Camera* camera);
    float GetPlaneDistance() const { return m_PlaneDistance; }
    void SetPlaneDistance(float value) { m_PlaneDistance = value; }
    void SetPixelPerfectFlag(bool value) { m_PixelPerfect = value; }
    bool GetOverrideSorting() const { return m_OverrideSorting; }
    void SetOverrideSortingFlag(bool value) { m_OverrideSorting = value; }
    bool GetOverridePixelPerfect() const { return m_OverridePixelPerfect; }
    void SetOverridePixelPerfect(bool value) { m_OverridePixelPerfect = value; }
    int16_t GetSortingOrder() const { return m_SortingOrder; }
    void SetSortingOrderValue(int16_t value) { m_SortingOrder = value; }
    int16_t GetCachedSortingLayerValue() const { return m_CachedSortingLayerValue; }
    float GetScaleFactor() const { return m_ScaleFactor; }
    float GetReferencePixelsPerUnit() const { return m_ReferencePixelsPerUnit; }
    Canvas* GetParentCanvas() const { return m_ParentCanvas; }
    const std::vector<Canvas*>& GetNestedCanvases() const { return m_NestedCanvases; }
    float GetNestedOrder() const { return m_NestedOrder; }
    void SetNestedOrder(float value) { m_NestedOrder = value; }
    CanvasData& GetCanvasData() { return m_CanvasData; }
    bool GetChildrenBoundsDirty() const { return m_ChildrenBoundsDirty; }
    void ClearChildrenBoundsDirty() { m_ChildrenBoundsDirty = false; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // The nearest enabled canvas above this one, passing disabled ones.
    Canvas* FindParentCanvas() const;
    void SendDimensionsChangedDown();
    void NumberEventIndexes(int& counter);
    void BroadcastDown(const MessageIdentifier& message);

    int m_RenderMode = kWorldSpace;
    PPtr<Camera> m_Camera;
    float m_PlaneDistance = 100;
    bool m_PixelPerfect = false;
    bool m_ReceivesEvents = true;
    bool m_OverrideSorting = false;
    bool m_OverridePixelPerfect = false;
    uint32_t m_SortingLayerID = 0;
    int16_t m_SortingOrder = 0;

    float m_ScaleFactor = 1;
    float m_ReferencePixelsPerUnit = 100;
    Canvas* m_ParentCanvas = nullptr;
    std::vector<Canvas*> m_NestedCanvases;
    float m_NestedOrder = 0;
    CanvasData m_CanvasData;
    BatchOutputs m_BatchOutputs;
    Matrix4x4f m_OverlayProjection;
    Vector3f m_ChildrenBoundsMin = Vector3f(INFINITY, INFINITY, INFINITY);
    Vector3f m_ChildrenBoundsMax = Vector3f(-INFINITY, -INFINITY, -INFINITY);
    bool m_ChildrenBoundsDirty = true;
    int16_t m_CachedSortingLayerValue = 0;
};

template <class TransferFunction>
void Canvas::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_RenderMode, "m_RenderMode");
    transfer.Transfer(m_Camera, "m_Camera", kCameraMetaFlags);
    transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
    transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
    transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
    transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
    transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
    transfer.Align();
    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", 1);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", 1);
}

// True when a comes before b among a parent's nested canvases.
bool CompareCanvasDepth(const Canvas* a, const Canvas* b);
// The record through which a parent draws its nested canvas.
void SetNestedCanvasInstruction(Canvas& nested, UIInstruction& record);
// Tells the renderers below transform, down to the next other canvas, that
// their next transform change is canvas's own move.
void SendIgnoreNextTransformChangedRecursive(Transform& transform, const Canvas& canvas);
}  // namespace UI
