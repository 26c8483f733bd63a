// The canvas renderer's dirty bits, the once-a-frame copy into its records,
// its mask materials and its reactions to transform changes.
#include "Runtime/UI/CanvasRenderer.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"

namespace UI
{
namespace
{
// Gathers changes to a renderer's look and place as dirty bits and copies them into its canvas's
// draw records in one go. Setters store the new value and call MarkDirty, which queues the
// renderer with the canvas manager; the manager later calls SyncDirtyElements, which fills the
// primary record and, for a mask, a second mask-end record. Changes of parent or sibling order set
// batchOrderDirty on the canvas data instead, and attaching marks the new record for a full copy.
// Mask materials are copies made here, held by id and destroyed when the base material changes.
constexpr int kMoveBits = 1 | 2 | 8;
constexpr int kRendererParentChangedBit = 32;
constexpr int kRendererSiblingOrderBit = 128;
constexpr int kFromAncestorBit = 256;
constexpr int kMaskMaterialHideFlags = 13;

// The receiver arrives as an untyped Object pointer, so it is cast back to Object before being
// cast down. The message's integer carries the change bits.
void OnRendererTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<CanvasRenderer*>(static_cast<Object*>(receiver))->OnTransformChanged(static_cast<int>(data.data));
}

void OnRendererCanvasGroupChanged(void* receiver, int, MessageData&)
{
    static_cast<CanvasRenderer*>(static_cast<Object*>(receiver))->OnCanvasGroupChanged();
}

Transform* RendererTransformOf(const Vexel::Component& component)
{
    Vexel::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject != nullptr ? static_cast<Transform*>(gameObject->QueryComponentTransform()) : nullptr;
}

// An id that no longer resolves is just set to 0, so calling this again for the same slot does
// nothing more.
void DestroyMaterialID(int& id)
{
    if (Vexel::Material* material = PPtr<Vexel::Material>(id))
        Vexel::DestroyObjectHighLevel(material, false);
    id = 0;
}
}  // namespace

CanvasRenderer::~CanvasRenderer()
{
    // Both handles are members, so they must leave the canvas data before they die; otherwise its
    // slots would keep pointers to them.
    if (m_PrimaryHandle.canvasData != nullptr)
        RemoveCanvasRendererFromCanvas(m_PrimaryHandle, *m_PrimaryHandle.canvasData);
    if (m_MaskEndHandle.canvasData != nullptr)
        RemoveCanvasRendererFromCanvas(m_MaskEndHandle, *m_MaskEndHandle.canvasData);
    Clear();
    // This has to follow Clear, which ends in MarkDirty and puts this renderer back into the
    // queue.
    if (CanvasManager* manager = GetCanvasManager())
        manager->RemoveDirtyRenderer(GetCanvas(), this);
}

void CanvasRenderer::InitializeClass()
{
    Vexel::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &OnRendererTransformChanged,
                                              kMessageParamInt);
    Vexel::GameObject::RegisterMessageHandler(kClassID, kCanvasGroupChanged, &OnRendererCanvasGroupChanged, 0);
}

// Returns the cached canvas. FindCanvas refreshes it on attach, on a change of parent and on
// awake.
Canvas* CanvasRenderer::GetCanvas() const { return m_Canvas; }

Canvas* CanvasRenderer::FindCanvas() const
{
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr
               ? static_cast<Canvas*>(Vexel::FindAncestorComponentExactTypeImpl(*gameObject, Canvas::kClassID))
               : nullptr;
}

// Bits add up until a sync clears them. Without a manager or canvas they are kept but nothing is
// queued.
void CanvasRenderer::MarkDirty(int flags)
{
    m_DirtyFlags = static_cast<uint16_t>(m_DirtyFlags | flags);
    if (CanvasManager* manager = GetCanvasManager())
        manager->AddDirtyRenderer(GetCanvas(), this);
}

// Flags the canvas and its ancestors up to the first ancestor that has draw records. For a canvas
// C inside an empty B inside a filled A, all three are flagged and nothing above A is.
void CanvasRenderer::MarkCanvasChainBatchOrderDirty(Canvas* canvas)
{
    canvas->GetCanvasData().batchOrderDirty = true;
    for (Canvas* parent = canvas->GetParentCanvas(); parent != nullptr; parent = parent->GetParentCanvas())
    {
        parent->GetCanvasData().batchOrderDirty = true;
        if (parent->GetCanvasData().instructions.size() != 0)
            break;
    }
}

bool CanvasRenderer::InPixelPerfectCanvas() const
{
    Canvas* canvas = GetCanvas();
    return canvas != nullptr && canvas->GetRenderMode() != Canvas::kWorldSpace && canvas->GetPixelPerfect();
}

int CanvasRenderer::GetAbsoluteDepth() const
{
    return m_PrimaryHandle.canvasData != nullptr ? m_PrimaryHandle.absoluteDepth : -1;
}

void CanvasRenderer::SetColor(const ColorRGBAf& color)
{
    if (color.r != m_Color.r || color.g != m_Color.g || color.b != m_Color.b || color.a != m_Color.a)
        m_Color = color;
    MarkDirty(kDirtyColor | kDirtyRebatch);
}

void CanvasRenderer::SetVertices(const UIVertex* vertices, int count)
{
    // A negative count or a null pointer empties the renderer.
    if (count < 0 || vertices == nullptr)
        count = 0;
    if (count != static_cast<int>(m_Vertices.size()))
        m_Vertices = std::vector<UIVertex>(static_cast<size_t>(count));
    if (count != 0)
        std::memcpy(m_Vertices.data(), vertices, sizeof(UIVertex) * static_cast<size_t>(count));
    // The record refers to the vertex buffer by address, and a different count replaces that
    // buffer, so the pointer must be copied again along with the bounds and rectangle that depend
    // on it.
    MarkDirty(kDirtyRebatch | kDirtyVertexPtr | kDirtyBounds | kDirtyWorldRect);
}

void CanvasRenderer::SetMaterial(Vexel::Material* material, Texture* texture)
{
    const int materialID = material != nullptr ? material->GetInstanceID() : 0;
    const int textureID = texture != nullptr ? texture->GetInstanceID() : 0;
    bool changed = false;
    if (materialID != m_Material)
    {
        m_Material = materialID;
        // The old copies go first, because CreateMaskMaterials overwrites their ids and they could
        // not be found afterwards. A change of texture alone keeps them.
        CleanupMaskMaterials();
        if (m_IsMask)
            CreateMaskMaterials();
        changed = true;
    }
    if (textureID != m_Texture)
    {
        m_Texture = textureID;
        changed = true;
    }
    if (changed)
        MarkDirty(kDirtyRebatch | kDirtyMaterial);
}

void CanvasRenderer::SetIsMask(bool isMask)
{
    if (isMask == m_IsMask)
        return;
    m_IsMask = isMask;
    if (isMask)
        CreateMaskMaterials();
    else
        CleanupMaskMaterials();
    // Called with only the sibling-order bit to mark the batch order dirty, since a mask uses a
    // second record that is added by attaching.
    OnTransformChanged(kRendererSiblingOrderBit);
    // Still needed after the call above, which returns early once the batch order is dirty and
    // never sets the material bit.
    MarkDirty(kDirtyRebatch | kDirtyMaterial);
}

void CanvasRenderer::Clear()
{
    if (!m_Vertices.empty())
        std::vector<UIVertex>().swap(m_Vertices);
    const ColorRGBAf white(1, 1, 1, 1);
    if (m_Color.r != 1 || m_Color.g != 1 || m_Color.b != 1 || m_Color.a != 1)
        m_Color = white;
    const bool hadMaterial = m_Material != 0;
    // Zeroed before the mask materials are handled, so CreateMaskMaterials finds no base and both
    // mask ids stay 0. The mask switch itself is kept.
    m_Material = 0;
    if (hadMaterial)
    {
        CleanupMaskMaterials();
        if (m_IsMask)
            CreateMaskMaterials();
    }
    m_Texture = 0;
    MarkDirty(kDirtyAfterClear);
}

// Attaches only if the given canvas is the nearest one, and returns the nearest either way, so the
// caller can tell when the renderer belongs to another canvas. The mode picks which of the two
// handles gets the record.
Canvas* CanvasRenderer::AttachToCanvas(Canvas* canvas, MaskMode mode)
{
    m_Canvas = FindCanvas();
    Canvas* nearest = m_Canvas;
    if (nearest != nullptr && nearest == canvas)
    {
        AddCanvasRendererToCanvas((mode & kMaskEnd) ? m_MaskEndHandle : m_PrimaryHandle, canvas->GetCanvasData());
        // The appended record holds only defaults, so it needs a full copy.
        MarkDirty(kDirtyAllButInactive);
    }
    return nearest;
}

// Copies the flagged parts into one record. The order of the blocks matters: vertices feed the
// bounds, bounds and transform feed the world rectangle, and the mask mode decides the material.
void CanvasRenderer::SyncRecord(UIInstruction& record, bool maskEnd, int flags)
{
    CanvasData& data = maskEnd ? *m_MaskEndHandle.canvasData : *m_PrimaryHandle.canvasData;
    if (flags & kDirtyDepth)
    {
        // The mask-end record also takes the primary record's index, so both carry the same depth;
        // without a primary record it is -1.
        record.depth = m_PrimaryHandle.canvasData != nullptr ? m_PrimaryHandle.instructionIndex : -1;
        data.instructionsDirty = true;
    }
    if (flags & kDirtyTransform)
    {
        Matrix4x4f local;
        if (Transform* transform = RendererTransformOf(*this))
            transform->CalculateTransformMatrix(local);
        else
            local = Matrix4x4f::identity;
        MultiplyMatrices3x4(data.worldToCanvas, local, record.transform);
        // A move without the rebatch bit updates the matrix but leaves the instructions flag
        // alone.
        if (flags & kDirtyRebatch)
            data.instructionsDirty = true;
    }
    if (flags & kDirtyVertexPtr)
    {
        record.vertices = GetVertexBuffer();
        record.vertexCount = GetVertexCount();
        data.instructionsDirty = true;
    }
    if (flags & kDirtyBounds)
    {
        MinMaxAABB box;
        for (int i = 0; i < record.vertexCount; ++i)
        {
            const Vector3f& p = record.vertices[i].position;
            for (int axis = 0; axis < 3; ++axis)
            {
                // The two tests are independent, so a single vertex can set both ends. For x
                // values of 2, -1 and 5 the box ends at -1 and 5.
                if (p[axis] < box.m_Min[axis])
                    box.m_Min[axis] = p[axis];
                if (p[axis] > box.m_Max[axis])
                    box.m_Max[axis] = p[axis];
            }
        }
        record.bounds = box;
        data.instructionsDirty = true;
    }
    if (flags & kDirtyWorldRect)
    {
        AABB carried;
        TransformAABBSlow(AABB(record.bounds), record.transform, carried);
        const Vector3f low = carried.GetMin();
        const Vector3f high = carried.GetMax();
        // Depth is dropped. Corners at (10, 20) and (110, 50) give a rectangle at (10, 20) of size
        // 100 by 30, in canvas space because the record's transform already includes
        // worldToCanvas.
        record.worldRect = Rectf(low.x, low.y, high.x - low.x, high.y - low.y);
        if (flags & kDirtyRebatch)
            data.instructionsDirty = true;
    }
    if (flags & kDirtyMaskMode)
    {
        record.maskMode = maskEnd ? kMaskEnd : (m_IsMask ? kMaskBegin : kNoMask);
        data.instructionsDirty = true;
    }
    if (flags & kDirtyColor)
    {
        record.color = m_Color;
        data.instructionsDirty = true;
    }
    if (flags & kDirtyInheritedAlpha)
    {
        Canvas* canvas = GetCanvas();
        // The walk stops before the canvas's own object, so a group sitting on that object is not
        // counted here. With no canvas it goes up to the root.
        record.inheritedAlpha = CalculateNestedAlpha(RendererTransformOf(*this),
                                                     canvas != nullptr ? RendererTransformOf(*canvas) : nullptr, 1.0f);
        data.instructionsDirty = true;
    }
    if (flags & kDirtyMaterial)
    {
        // Reads the mask mode stored in the record, so a new mode has to be written before this
        // point.
        record.material = record.maskMode == kMaskEnd     ? m_MaskMaterials[1]
                          : record.maskMode == kMaskBegin ? m_MaskMaterials[0]
                                                          : m_Material;
        record.texture = m_Texture;
        data.instructionsDirty = true;
    }
}

void CanvasRenderer::SyncDirtyElements()
{
    int sync = 0;
    if (m_PrimaryHandle.canvasData != nullptr)
        sync |= kSyncPrimary;
    if (m_MaskEndHandle.canvasData != nullptr)
        sync |= kSyncMaskEnd;
    if (m_DirtyFlags == 0 || sync == 0)
        return;
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    // An inactive object keeps its bits unless one of them asks for a sync while inactive; they
    // are copied once it is queued again.
    if ((gameObject == nullptr || !gameObject->IsActive()) && (m_DirtyFlags & kDirtySyncWhenInactive) == 0)
        return;
    // Both records are synced from the same bits, which are cleared only after the second one.
    const int flags = m_DirtyFlags;
    // The handle's index comes from the data it was attached to; a record
    // it no longer names is left alone.
    auto recordOf = [](const CanvasHandle& handle) -> UIInstruction*
    {
        CanvasData& data = *handle.canvasData;
        return handle.instructionIndex >= 0 && static_cast<size_t>(handle.instructionIndex) < data.instructions.size()
                   ? &data.instructions[handle.instructionIndex]
                   : nullptr;
    };
    if (sync & kSyncPrimary)
        if (UIInstruction* record = recordOf(m_PrimaryHandle))
            SyncRecord(*record, false, flags);
    if (sync & kSyncMaskEnd)
        if (UIInstruction* record = recordOf(m_MaskEndHandle))
            SyncRecord(*record, true, flags);
    m_DirtyFlags = 0;
}

// Turns the change bits of a transform message into either a new batch order for the canvases
// concerned or a plain update of position.
void CanvasRenderer::OnTransformChanged(int mask)
{
    // The flag covers a single notification and is cleared whatever that one says. If the move
    // came from an ancestor and the canvas is not pixel perfect, only the transform and rectangle
    // are marked, without a rebatch.
    if (m_NextTransformChangedTriggeredByCanvas)
    {
        m_NextTransformChangedTriggeredByCanvas = false;
        if ((mask & kFromAncestorBit) && !InPixelPerfectCanvas())
        {
            MarkDirty(kDirtyTransform | kDirtyWorldRect);
            return;
        }
    }
    if (mask & kRendererParentChangedBit)
    {
        // Must run before m_Canvas changes, since the queue is found by the old canvas.
        if (CanvasManager* manager = GetCanvasManager())
            manager->RemoveDirtyRenderer(GetCanvas(), this);
        m_Canvas = FindCanvas();
        Canvas* canvas = m_Canvas;
        if (canvas != nullptr)
        {
            canvas->GetCanvasData().batchOrderDirty = true;
            // The data still holding the record is flagged too, because a move to another canvas
            // changes the order in both.
            if (m_PrimaryHandle.canvasData != nullptr && m_PrimaryHandle.canvasData != &canvas->GetCanvasData())
                m_PrimaryHandle.canvasData->batchOrderDirty = true;
            MarkCanvasChainBatchOrderDirty(canvas);
        }
        else if (m_PrimaryHandle.canvasData != nullptr)
            m_PrimaryHandle.canvasData->batchOrderDirty = true;
    }
    if ((mask & kRendererSiblingOrderBit) && m_PrimaryHandle.canvasData != nullptr)
        m_PrimaryHandle.canvasData->batchOrderDirty = true;
    // On a pixel-perfect canvas a mere move is also sent on as a change of dimensions, so that
    // listeners can react to the new position.
    if ((mask & kMoveBits) && InPixelPerfectCanvas())
    {
        MessageData data;
        SendMessageAny(kOnRectTransformDimensionsChange, data);
    }
    // Nothing is queued when the order is already dirty; attaching marks all of these bits again.
    if (m_PrimaryHandle.canvasData != nullptr && m_PrimaryHandle.canvasData->batchOrderDirty)
        return;
    MarkDirty(kDirtyRebatch | kDirtyTransform | kDirtyWorldRect);
}

void CanvasRenderer::OnCanvasGroupChanged() { MarkDirty(kDirtyInheritedAlpha | kDirtyRebatch); }

void CanvasRenderer::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Vexel::Component::AwakeFromLoad(mode);
    Vexel::GameObject* gameObject = GetGameObjectPtr();
    // Nothing to do for an inactive object, for a renderer that already has a record, or when the
    // mode's lowest bit is set.
    if (gameObject == nullptr || !gameObject->IsActive() || m_PrimaryHandle.canvasData != nullptr || (mode & 1))
        return;
    m_Canvas = FindCanvas();
    if (Canvas* canvas = m_Canvas)
        MarkCanvasChainBatchOrderDirty(canvas);
}

void CanvasRenderer::CheckConsistency()
{
    Vexel::Component::CheckConsistency();
    if (m_PrimaryHandle.canvasData != nullptr)
        m_PrimaryHandle.canvasData->batchOrderDirty = true;
}

// Makes two copies of the base material, one for the mask's own draw and one for the draw that
// closes it. Without a base material both ids stay as they are.
void CanvasRenderer::CreateMaskMaterials()
{
    Vexel::Material* found = PPtr<Vexel::Material>(m_Material);
    if (found == nullptr)
        return;
    Vexel::Material& base = *found;
    const Facetry::FastPropertyName stencil("_Stencil");
    const Facetry::FastPropertyName stencilOp("_StencilOp");
    const Facetry::FastPropertyName readMask("_StencilReadMask");
    const Facetry::FastPropertyName writeMask("_StencilWriteMask");
    const Facetry::FastPropertyName colorMask("_ColorMask");
    const bool hasStencil = base.HasProperty(stencil);
    const int s = hasStencil ? static_cast<int>(base.GetFloat(stencil)) : 0;
    // Sets the next bit above the base value when that value is a run of low bits: 0 gives 1, 1
    // gives 3 and 3 gives 7. A base without the stencil property counts as 0.
    const float reference = static_cast<float>((s + 1) | s);

    Vexel::Material& begin = *Vexel::Material::CreateMaterial(base, kMaskMaterialHideFlags, false);
    if (base.HasProperty(stencilOp))
        begin.SetFloat(stencilOp, 2);
    // With a base value of 3 the opening draw has reference 7 and read mask 3, so it compares only
    // the bits of the enclosing masks, while write mask 4 limits its writes to the new bit.
    if (hasStencil && base.HasProperty(readMask))
        begin.SetFloat(readMask, base.GetFloat(stencil));
    if (hasStencil && base.HasProperty(writeMask))
        begin.SetFloat(writeMask, static_cast<float>(s + 1));
    if (hasStencil)
        begin.SetFloat(stencil, reference);
    m_MaskMaterials[0] = begin.GetInstanceID();

    Vexel::Material& end = *Vexel::Material::CreateMaterial(base, kMaskMaterialHideFlags, false);
    end.SetFloat(stencilOp, 1);
    end.SetFloat(colorMask, 0);
    // The closing draw reads through the full reference, 7 in that example, so this mask's own bit
    // is compared as well; its writes again touch only bit 4.
    if (hasStencil && base.HasProperty(readMask))
        end.SetFloat(readMask, reference);
    if (hasStencil && base.HasProperty(writeMask))
        end.SetFloat(writeMask, static_cast<float>(s + 1));
    if (hasStencil)
        end.SetFloat(stencil, reference);
    m_MaskMaterials[1] = end.GetInstanceID();
}

void CanvasRenderer::CleanupMaskMaterials()
{
    // Slot 0 is the opening material and slot 1 the closing one, as SyncRecord reads them.
    DestroyMaterialID(m_MaskMaterials[0]);
    DestroyMaterialID(m_MaskMaterials[1]);
}
}  // namespace UI
