// UI::CanvasRenderer: what one graphic of the retained UI draws (vertices,
// colour, material, texture, mask flag). It draws nothing itself: setters
// only mark dirty bits, and once a frame its canvas has it copy the dirty
// parts into the draw records the canvas keeps for it.
#pragma once

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/UI/CanvasData.h"

class Texture;
namespace Vexel
{
class Material;
}

namespace UI
{
class Canvas;

class CanvasRenderer : public Vexel::Component
{
    VX_DECLARE_OBJECT(CanvasRenderer, Vexel::Component, 222, false)
    VX_DECLARE_TRANSFER_REDIRECTS(CanvasRenderer)
public:
    enum DirtyFlags
    {
        kDirtyWorldRect = 0x1,
        kDirtyTransform = 0x2,
        kDirtyBounds = 0x4,
        kDirtyMaterial = 0x8,
        kDirtyMaskMode = 0x10,
        kDirtyVertexPtr = 0x20,
        kDirtyColor = 0x40,
        kDirtyInheritedAlpha = 0x80,
        kDirtyDepth = 0x100,
        kDirtySyncWhenInactive = 0x200,
        kDirtyRebatch = 0x400,
        kDirtyAllButInactive = 0x5ff,
        kDirtyAfterClear = 0x66d,
    };
    enum SyncFlag
    {
        kSyncPrimary = 1,
        kSyncMaskEnd = 2,
    };

    CanvasRenderer(MemLabelId label, ObjectCreationMode mode) : Vexel::Component(label, mode) {}
    ~CanvasRenderer() override;

    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    void SetColor(const ColorRGBAf& color);
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetVertices(const UIVertex* vertices, int count);
    void SetMaterial(Vexel::Material* material, Texture* texture);
    void SetIsMask(bool isMask);
    bool GetIsMask() const { return m_IsMask; }
    void Clear();
    Canvas* AttachToCanvas(Canvas* canvas, MaskMode mode);
    void SetNextTransformChangedTriggeredByCanvas() { m_NextTransformChangedTriggeredByCanvas = true; }
    void SyncDirtyElements();
    void OnTransformChanged(int mask);
    void OnCanvasGroupChanged();
    void CreateMaskMaterials();
    void CleanupMaskMaterials();

    // The drawing order the canvas assigned, -1 while not attached.
    int GetAbsoluteDepth() const;
    int GetDirtyFlags() const { return m_DirtyFlags; }
    int GetVertexCount() const { return static_cast<int>(m_Vertices.size()); }
    const UIVertex* GetVertexBuffer() const { return m_Vertices.empty() ? nullptr : m_Vertices.data(); }
    int GetMaterialID() const { return m_Material; }
    int GetMaskMaterialID(int index) const { return m_MaskMaterials[index]; }
    // The nearest canvas found at the last look-up, when it still exists.
    Canvas* GetCanvas() const;
    const CanvasHandle& GetPrimaryHandle() const { return m_PrimaryHandle; }
    const CanvasHandle& GetMaskEndHandle() const { return m_MaskEndHandle; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
    }

private:
    Canvas* FindCanvas() const;
    void MarkDirty(int flags);
    void MarkCanvasChainBatchOrderDirty(Canvas* canvas);
    bool InPixelPerfectCanvas() const;
    void SyncRecord(UIInstruction& record, bool maskEnd, int flags);

    ColorRGBAf m_Color = ColorRGBAf(1, 1, 1, 1);
    std::vector<UIVertex> m_Vertices;
    int m_Material = 0;
    int m_MaskMaterials[2] = {0, 0};
    int m_Texture = 0;
    uint16_t m_DirtyFlags = 0;
    bool m_IsMask = false;
    // By id: a canvas destroyed under a live renderer must not be reached
    // through a stale address.
    PPtr<Canvas> m_Canvas;
    bool m_NextTransformChangedTriggeredByCanvas = false;
    CanvasHandle m_PrimaryHandle;
    CanvasHandle m_MaskEndHandle;
};
}  // namespace UI
