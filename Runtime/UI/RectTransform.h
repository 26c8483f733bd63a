// UI::RectTransform: the transform of every object of the retained UI. It
// adds a layout rectangle placed against the parent's by two normalised
// anchors, an anchored position, a size delta and a pivot, keeps the
// transform's local x and y in step with that rectangle, and announces
// "OnRectTransformDimensionsChange" where a rectangle really changed.
#pragma once

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

namespace UI
{
class RectTransform : public Transform
{
    VX_DECLARE_OBJECT(RectTransform, Transform, 224, false)
    VX_DECLARE_TRANSFER_REDIRECTS(RectTransform)
public:
    // Which properties another object drives; recorded nowhere here.
    typedef int DrivenProperties;
    // UpdateCachedRect's result bits.
    enum UpdateFlags
    {
        kLocalPositionChanged = 1,
        kRectChanged = 2,
    };
    static constexpr int kVectorMetaFlags = 0x200000;

    RectTransform(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    // Equal within the float noise that a round trip through a script or
    // a matrix leaves: |b - a| < max(8e-5, 1e-6 * max(|a|, |b|)) per axis.
    static bool CompareIgnoreLeastSignificantBits(const Vector2f& a, const Vector2f& b);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Non-finite stored values become 0, as the transform's own do: they
    // would otherwise reach the local position and everything below.
    void CheckConsistency() override;
    void Reset() override;
    void SupportedMessagesDidChange(int mask) override;
    void Deactivate(Vexel::DeactivateOperation operation) override;

    // The rectangle in the own local space (origin at the pivot).
    Rectf GetRect();
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    Rectf CalculateRectInParentSpace();
    Vector3f CalculateLocalPosition();
    int UpdateCachedRect();
    void DirtyRect();
    void DirtyRectRecurse(Transform& parent);
    void OnTransformChanged(int mask);

    // The world position and the rectangle before a re-parenting, and
    // their restoration after it.
    void GetWorldSpace(Vector3f& position, Rectf& rect);
    void SetWorldSpace(const Vector3f& position, const Rectf& rect);

    void SetDrivenByObject(Object*) {}
    void SetDrivenProperties(DrivenProperties) {}
    Object* GetDrivenByObject() const { return nullptr; }
    void SendReapplyDrivenProperties();

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    // The five layout values of a new rect transform, and its own
    // transform notifications on.
    void SetDefaultLayout();
    void SetVector(Vector2f& field, const Vector2f& value);
    void SendDimensionsChanged();

    Rectf m_CachedRect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
};

template <class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin", kVectorMetaFlags);
    transfer.Transfer(m_AnchorMax, "m_AnchorMax", kVectorMetaFlags);
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition", kVectorMetaFlags);
    transfer.Transfer(m_SizeDelta, "m_SizeDelta", kVectorMetaFlags);
    transfer.Transfer(m_Pivot, "m_Pivot", kVectorMetaFlags);
}
}  // namespace UI
