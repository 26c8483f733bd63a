// The rect transform's rectangle, its consistency with the transform's
// local position, and the notifications of changed dimensions.
#include "Runtime/UI/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Interfaces/IRectTransforms.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Serialize/TransferFunctions/TypeTree.h"

namespace UI
{
namespace
{
void OnRectTransformTransformChanged(void* receiver, int, MessageData& data)
{
    static_cast<RectTransform*>(static_cast<Object*>(receiver))->OnTransformChanged(static_cast<int>(data.data));
}

bool NearlyEqual(float a, float b)
{
    const float difference = std::fabs(b - a);
    // A NaN difference fails the comparison and so counts as a change.
    return difference < std::max(8e-5f, 1e-6f * std::max(std::fabs(a), std::fabs(b)));
}

RectTransform* AsRectTransform(Transform* transform)
{
    return transform != nullptr && transform->IsDerivedFrom(RectTransform::kClassID)
               ? static_cast<RectTransform*>(transform)
               : nullptr;
}

// Re-parenting in the core reaches the rectangle through this.
class RectTransformWorldSpace : public IRectTransforms
{
public:
    void GetWorldSpace(Transform& rectTransform, Vector3f& position, Rectf& rect) override
    {
        static_cast<RectTransform&>(rectTransform).GetWorldSpace(position, rect);
    }
    void SetWorldSpace(Transform& rectTransform, const Vector3f& position, const Rectf& rect) override
    {
        static_cast<RectTransform&>(rectTransform).SetWorldSpace(position, rect);
    }
    void SetAnchoredPosition(Transform& rectTransform, const Vector2f& position) override
    {
        static_cast<RectTransform&>(rectTransform).SetAnchoredPosition(position);
    }
};

constexpr int kAnnouncedOwnPosition = Transform::kPositionChanged | Transform::kAwakeChanged;
}  // namespace

RectTransform::RectTransform(MemLabelId label, ObjectCreationMode mode) : Transform(label, mode)
{
    SetDefaultLayout();
}

void RectTransform::SetDefaultLayout()
{
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0, 0);
    m_SizeDelta = Vector2f(100, 100);
    m_Pivot = Vector2f(0.5f, 0.5f);
    Transform::SupportedMessagesDidChange(Vexel::kTransformChangedMessage);
}

void RectTransform::InitializeClass()
{
    RegisterAllowNameConversion("RectTransform", "m_Position", "m_AnchoredPosition");
    Vexel::GameObject::RegisterMessageHandler(kClassID, kTransformChanged, &OnRectTransformTransformChanged,
                                              kMessageParamInt);
    static RectTransformWorldSpace worldSpace;
    SetIRectTransforms(&worldSpace);
}

bool RectTransform::CompareIgnoreLeastSignificantBits(const Vector2f& a, const Vector2f& b)
{
    return NearlyEqual(a.x, b.x) && NearlyEqual(a.y, b.y);
}

void RectTransform::Reset()
{
    Transform::Reset();
    SetDefaultLayout();
}

void RectTransform::CheckConsistency()
{
    Transform::CheckConsistency();
    for (Vector2f* v : {&m_AnchorMin, &m_AnchorMax, &m_AnchoredPosition, &m_SizeDelta, &m_Pivot})
    {
        v->x = std::isfinite(v->x) ? v->x : 0.0f;
        v->y = std::isfinite(v->y) ? v->y : 0.0f;
    }
}

void RectTransform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Transform::AwakeFromLoad(mode);
    DirtyRect();
    SendReapplyDrivenProperties();
}

// A rect transform must hear its own transform changes whoever else does.
void RectTransform::SupportedMessagesDidChange(int mask)
{
    Transform::SupportedMessagesDidChange(mask | Vexel::kTransformChangedMessage);
}

void RectTransform::Deactivate(Vexel::DeactivateOperation operation)
{
    if (operation == Vexel::kWillDestroySingleComponentDeactivate)
    {
        MessageData data;
        BroadcastMessageAny(kOnRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

Rectf RectTransform::GetRect()
{
    if (m_CachedRect.x == 0 && m_CachedRect.y == 0 && m_CachedRect.width == 0 && m_CachedRect.height == 0)
        UpdateCachedRect();
    return m_CachedRect;
}

void RectTransform::SetVector(Vector2f& field, const Vector2f& value)
{
    if (CompareIgnoreLeastSignificantBits(field, value))
        return;
    field = value;
    DirtyRect();
}

void RectTransform::SetAnchorMin(const Vector2f& value) { SetVector(m_AnchorMin, value); }
void RectTransform::SetAnchorMax(const Vector2f& value) { SetVector(m_AnchorMax, value); }
void RectTransform::SetAnchoredPosition(const Vector2f& value) { SetVector(m_AnchoredPosition, value); }
void RectTransform::SetSizeDelta(const Vector2f& value) { SetVector(m_SizeDelta, value); }
void RectTransform::SetPivot(const Vector2f& value) { SetVector(m_Pivot, value); }

Rectf RectTransform::CalculateRectInParentSpace()
{
    Rectf parent;
    if (RectTransform* parentRect = AsRectTransform(GetParent()))
        parent = parentRect->GetRect();
    const float loX = parent.x + parent.width * m_AnchorMin.x;
    const float hiX = parent.x + parent.width * m_AnchorMax.x;
    const float loY = parent.y + parent.height * m_AnchorMin.y;
    const float hiY = parent.y + parent.height * m_AnchorMax.y;
    return Rectf(loX + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x,
                 loY + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y, (hiX - loX) + m_SizeDelta.x,
                 (hiY - loY) + m_SizeDelta.y);
}

Vector3f RectTransform::CalculateLocalPosition()
{
    const Rectf r = CalculateRectInParentSpace();
    return Vector3f(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, GetLocalPosition().z);
}

int RectTransform::UpdateCachedRect()
{
    const Rectf r = CalculateRectInParentSpace();
    const Vector3f p(r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, GetLocalPosition().z);
    int flags = 0;
    const Vector3f before = GetLocalPosition();
    if (p.x != before.x || p.y != before.y || p.z != before.z)
    {
        // The transform keeps differences below its own comparison
        // tolerance. The announcement carries bit 64 so that the handler
        // below does not take the rect transform's own move for a write.
        SetLocalPositionOnCompareWithoutNotification(p);
        const Vector3f& after = GetLocalPosition();
        if (after.x != before.x || after.y != before.y || after.z != before.z)
        {
            SendTransformChanged(kAnnouncedOwnPosition);
            flags |= kLocalPositionChanged;
        }
    }
    const Rectf local(r.x - p.x, r.y - p.y, r.width, r.height);
    if (!(local == m_CachedRect))
    {
        m_CachedRect = local;
        flags |= kRectChanged;
    }
    return flags;
}

void RectTransform::SendDimensionsChanged()
{
    if (GetGameObjectPtr() == nullptr)
        return;
    MessageData data;
    SendMessageAny(kOnRectTransformDimensionsChange, data);
}

void RectTransform::DirtyRect()
{
    if ((UpdateCachedRect() & kRectChanged) == 0)
        return;
    DirtyRectRecurse(*this);
    SendDimensionsChanged();
}

void RectTransform::DirtyRectRecurse(Transform& parent)
{
    const int count = parent.GetChildrenCount();
    for (int i = 0; i < count && i < parent.GetChildrenCount(); ++i)
    {
        RectTransform* child = AsRectTransform(parent.GetChild(i));
        if (child == nullptr || (child->UpdateCachedRect() & kRectChanged) == 0)
            continue;
        child->DirtyRectRecurse(*child);
        child->SendDimensionsChanged();
    }
}

void RectTransform::OnTransformChanged(int mask)
{
    if (mask & kParentingChanged)
    {
        DirtyRect();
        return;
    }
    // A mask with kAwakeChanged is a rect transform's own move (or an
    // awakening), never a write to this one's position: Transform skips
    // quiet subtrees of rect transforms for such masks on this promise.
    if ((mask & (kPositionChanged | kAwakeChanged | kSiblingOrderChanged)) != kPositionChanged)
        return;
    const Rectf r = CalculateRectInParentSpace();
    const Vector3f& local = GetLocalPosition();
    const Vector2f offset(local.x - (r.x + r.width * m_Pivot.x), local.y - (r.y + r.height * m_Pivot.y));
    SetAnchoredPosition(Vector2f(m_AnchoredPosition.x + offset.x, m_AnchoredPosition.y + offset.y));
}

void RectTransform::GetWorldSpace(Vector3f& position, Rectf& rect)
{
    rect = GetRect();
    position = GetPosition();
}

void RectTransform::SetWorldSpace(const Vector3f& position, const Rectf& rect)
{
    UpdateCachedRect();
    m_SizeDelta.x += rect.width - m_CachedRect.width;
    m_SizeDelta.y += rect.height - m_CachedRect.height;
    UpdateCachedRect();
    const Vector3f d = position - GetPosition();
    const Matrix4x4f m = GetParent() != nullptr ? GetParent()->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    m_AnchoredPosition.x += m.Get(0, 0) * d.x + m.Get(0, 1) * d.y + m.Get(0, 2) * d.z;
    m_AnchoredPosition.y += m.Get(1, 0) * d.x + m.Get(1, 1) * d.y + m.Get(1, 2) * d.z;
    DirtyRect();
}

void RectTransform::SendReapplyDrivenProperties()
{
    if (!IsManagerContextAvailable(ManagerContext::kMonoManager))
        return;
    ScriptingMethodPtr method = GetScriptingMethodRegistry().GetMethod(
        "VexelEngine.dll", "VexelEngine", "RectTransform", "SendReapplyDrivenProperties");
    if (!method)
        return;
    ScriptingInvocation invocation(method);
    invocation.AddObject(Scripting::ScriptingWrapperFor(this));
    invocation.Invoke();
}
}  // namespace UI
