// ScrollRect's bounds, offsets back into the view, drags, wheel, coasting
// and the two-way link with its scrollbars.
#include "UI/Controls/ScrollRect.h"

#include <cmath>
#include <limits>

#include "ScriptAPI/VexelEngine/Canvas.h"
#include "ScriptAPI/VexelEngine/Mathf.h"
#include "ScriptAPI/VexelEngine/Matrix4x4.h"
#include "ScriptAPI/VexelEngine/RectTransformUtility.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

namespace VexelEngine::UI
{
namespace
{
bool IsFiniteVector(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }
}

ScrollRect::ScrollRect() : m_Corners(vx::New<vx::Array<Vector3>>(4)) {}

void ScrollRect::Link(const vx::Ref<Scrollbar>& bar, const char* method, bool add)
{
    if (!bar)
        return;
    vx::Ref<Events::VexelAction<float>> listener = vx::New<Events::VexelAction<float>>(
        vx::Ref<vx::ScriptObject>(this), ScrollRect::StaticScriptClass().FindMethod(method, 1));
    if (add)
        bar->get_onValueChanged()->AddListener(listener);
    else
        bar->get_onValueChanged()->RemoveListener(listener);
}

void ScrollRect::set_horizontalScrollbar(vx::Ref<Scrollbar> value)
{
    Link(m_HorizontalScrollbar, "SetHorizontalNormalizedPosition", false);
    m_HorizontalScrollbar = std::move(value);
    Link(m_HorizontalScrollbar, "SetHorizontalNormalizedPosition", true);
}

void ScrollRect::set_verticalScrollbar(vx::Ref<Scrollbar> value)
{
    Link(m_VerticalScrollbar, "SetVerticalNormalizedPosition", false);
    m_VerticalScrollbar = std::move(value);
    Link(m_VerticalScrollbar, "SetVerticalNormalizedPosition", true);
}

void ScrollRect::LinkScrollbars(bool add)
{
    Link(m_HorizontalScrollbar, "SetHorizontalNormalizedPosition", add);
    Link(m_VerticalScrollbar, "SetVerticalNormalizedPosition", add);
}

vx::Ref<RectTransform> ScrollRect::get_viewRect()
{
    if (!m_ViewRect)
        m_ViewRect = vx::RefCast<RectTransform>(Component::get_transform());
    return m_ViewRect;
}

void ScrollRect::Rebuild(CanvasUpdate executing)
{
    if (executing != CanvasUpdate::PostLayout)
        return;
    UpdateBounds();
    UpdateScrollbars(Vector2(0.0f, 0.0f));
    UpdatePrevData();
    m_HasRebuiltLayout = true;
}

void ScrollRect::OnEnable()
{
    UIBehaviour::OnEnable();
    LinkScrollbars(true);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(vx::Ref<ScrollRect>(this));
}

void ScrollRect::OnDisable()
{
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(vx::Ref<ScrollRect>(this));
    LinkScrollbars(false);
    m_HasRebuiltLayout = false;
    UIBehaviour::OnDisable();
}

bool ScrollRect::IsActive() { return UIBehaviour::IsActive() && m_Content; }

void ScrollRect::EnsureLayoutHasRebuilt()
{
    if (!m_HasRebuiltLayout && !CanvasUpdateRegistry::IsRebuildingLayout())
        Canvas::ForceUpdateCanvases();
}

void ScrollRect::OnScroll(vx::Ref<EventSystems::PointerEventData> data)
{
    if (!IsActive())
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    Vector2 delta = data->scrollDelta;
    // Wheels report down as positive; content moves up for it.
    delta.y *= -1.0f;
    if (m_Vertical && !m_Horizontal)
    {
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0.0f;
    }
    if (m_Horizontal && !m_Vertical)
    {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0.0f;
    }
    const Vector2 current = m_Content->get_anchoredPosition();
    Vector2 position = current + delta * m_ScrollSensitivity;
    if (m_MovementType == MovementType::Clamped)
        position = position + CalculateOffset(position - current);
    SetContentAnchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::OnInitializePotentialDrag(vx::Ref<EventSystems::PointerEventData>)
{
    m_Velocity = Vector2(0.0f, 0.0f);
}

void ScrollRect::OnBeginDrag(vx::Ref<EventSystems::PointerEventData> eventData)
{
    if (eventData->button != EventSystems::InputButton::Left || !IsActive())
        return;
    UpdateBounds();
    m_PointerStartLocalCursor = Vector2(0.0f, 0.0f);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(
        get_viewRect(), eventData->position, vx::RefCast<Camera>(eventData->get_pressEventCamera()),
        m_PointerStartLocalCursor);
    m_ContentStartPosition = m_Content->get_anchoredPosition();
    m_Dragging = true;
}

void ScrollRect::OnEndDrag(vx::Ref<EventSystems::PointerEventData> eventData)
{
    if (eventData->button != EventSystems::InputButton::Left)
        return;
    m_Dragging = false;
}

void ScrollRect::OnDrag(vx::Ref<EventSystems::PointerEventData> eventData)
{
    if (eventData->button != EventSystems::InputButton::Left || !IsActive())
        return;
    Vector2 localCursor;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
            get_viewRect(), eventData->position, vx::RefCast<Camera>(eventData->get_pressEventCamera()), localCursor))
        return;
    UpdateBounds();
    Vector2 position = m_ContentStartPosition + (localCursor - m_PointerStartLocalCursor);
    const Vector2 offset = CalculateOffset(position - m_Content->get_anchoredPosition());
    position = position + offset;
    if (m_MovementType == MovementType::Elastic)
    {
        if (offset.x != 0.0f)
            position.x = position.x - RubberDelta(offset.x, m_ViewBounds.size().x);
        if (offset.y != 0.0f)
            position.y = position.y - RubberDelta(offset.y, m_ViewBounds.size().y);
    }
    SetContentAnchoredPosition(position);
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position)
{
    const Vector2 current = m_Content->get_anchoredPosition();
    if (!m_Horizontal)
        position.x = current.x;
    if (!m_Vertical)
        position.y = current.y;
    // A position that is not a number (a NaN view size or setting from
    // data) would stick to the content for good: the content stays.
    if (!IsFiniteVector(position))
        return;
    if (position == current)
        return;
    m_Content->set_anchoredPosition(position);
    UpdateBounds();
}

void ScrollRect::LateUpdate()
{
    if (!m_Content)
        return;
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    const float deltaTime = Time::unscaledDeltaTime();
    Vector2 offset = CalculateOffset(Vector2(0.0f, 0.0f));
    const Vector2 zero(0.0f, 0.0f);
    if (!m_Dragging && (!(offset == zero) || !(m_Velocity == zero)))
    {
        Vector2 position = m_Content->get_anchoredPosition();
        for (int axis = 0; axis < 2; ++axis)
        {
            if (m_MovementType == MovementType::Elastic && offset[axis] != 0.0f)
            {
                float speed = m_Velocity[axis];
                const float current = m_Content->get_anchoredPosition()[axis];
                position[axis] = Mathf::SmoothDamp(current, current + offset[axis], speed, m_Elasticity,
                                                   std::numeric_limits<float>::infinity(), deltaTime);
                m_Velocity[axis] = speed;
            }
            else if (m_Inertia)
            {
                m_Velocity[axis] *= std::pow(m_DecelerationRate, deltaTime);
                if (std::fabs(m_Velocity[axis]) < 1.0f)
                    m_Velocity[axis] = 0.0f;
                position[axis] += m_Velocity[axis] * deltaTime;
            }
            else
            {
                m_Velocity[axis] = 0.0f;
            }
        }
        // A speed that is not a number (a deceleration rate from data that
        // is none) would coast for ever without moving: it stops.
        if (!IsFiniteVector(m_Velocity))
            m_Velocity = zero;
        if (!(m_Velocity == zero))
        {
            if (m_MovementType == MovementType::Clamped)
            {
                offset = CalculateOffset(position - m_Content->get_anchoredPosition());
                position = position + offset;
            }
            SetContentAnchoredPosition(position);
        }
    }
    // A frame of no time measures no speed: the previous one is kept.
    if (m_Dragging && m_Inertia && deltaTime > 0.0f)
    {
        const Vector3 measured = (m_Content->get_anchoredPosition() - m_PrevPosition) / deltaTime;
        m_Velocity = Vector3::Lerp(m_Velocity, measured, deltaTime * 10.0f);
    }
    if (!(m_ViewBounds == m_PrevViewBounds) || !(m_ContentBounds == m_PrevContentBounds) ||
        !(m_Content->get_anchoredPosition() == m_PrevPosition))
    {
        UpdateScrollbars(offset);
        m_OnValueChanged->Invoke(get_normalizedPosition());
        UpdatePrevData();
    }
}

void ScrollRect::UpdatePrevData()
{
    m_PrevPosition = m_Content ? m_Content->get_anchoredPosition() : Vector2(0.0f, 0.0f);
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

void ScrollRect::UpdateScrollbars(Vector2 offset)
{
    if (m_HorizontalScrollbar)
    {
        const float contentWidth = m_ContentBounds.size().x;
        const float visible = m_ViewBounds.size().x - std::fabs(offset.x);
        m_HorizontalScrollbar->set_size(contentWidth > 0.0f ? Mathf::Clamp01(visible / contentWidth) : 1.0f);
        // The size's setter may have raised an event whose listener
        // destroyed the bar or unlinked it.
        if (m_HorizontalScrollbar)
            m_HorizontalScrollbar->set_value(get_horizontalNormalizedPosition());
    }
    if (m_VerticalScrollbar)
    {
        const float contentHeight = m_ContentBounds.size().y;
        const float visible = m_ViewBounds.size().y - std::fabs(offset.y);
        m_VerticalScrollbar->set_size(contentHeight > 0.0f ? Mathf::Clamp01(visible / contentHeight) : 1.0f);
        if (m_VerticalScrollbar)
            m_VerticalScrollbar->set_value(get_verticalNormalizedPosition());
    }
}

Vector2 ScrollRect::get_normalizedPosition()
{
    const float x = get_horizontalNormalizedPosition();
    return Vector2(x, get_verticalNormalizedPosition());
}

void ScrollRect::set_normalizedPosition(Vector2 value)
{
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

float ScrollRect::get_horizontalNormalizedPosition() { return NormalizedPositionOf(0); }

float ScrollRect::get_verticalNormalizedPosition() { return NormalizedPositionOf(1); }

float ScrollRect::NormalizedPositionOf(int32_t axis)
{
    UpdateBounds();
    const float contentSize = m_ContentBounds.size()[axis];
    const float viewSize = m_ViewBounds.size()[axis];
    const float viewMin = m_ViewBounds.min()[axis];
    const float contentMin = m_ContentBounds.min()[axis];
    // Written as "not larger" so a NaN size lands here, not in a division.
    if (!(contentSize > viewSize))
        return viewMin > contentMin ? 1.0f : 0.0f;
    return (viewMin - contentMin) / (contentSize - viewSize);
}

void ScrollRect::SetNormalizedPosition(float value, int32_t axis)
{
    EnsureLayoutHasRebuilt();
    UpdateBounds();
    if (!m_Content)
        return;
    const float hiddenLength = m_ContentBounds.size()[axis] - m_ViewBounds.size()[axis];
    const float contentMinPosition = m_ViewBounds.min()[axis] - value * hiddenLength;
    Vector3 localPosition = m_Content->get_localPosition();
    const float newLocalPosition = localPosition[axis] + contentMinPosition - m_ContentBounds.min()[axis];
    // Also refuses a NaN value, whose difference compares false.
    if (std::fabs(localPosition[axis] - newLocalPosition) > 0.01f)
    {
        localPosition[axis] = newLocalPosition;
        m_Content->set_localPosition(localPosition);
        m_Velocity[axis] = 0.0f;
        UpdateBounds();
    }
}

float ScrollRect::RubberDelta(float overStretching, float viewSize)
{
    return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize *
           Mathf::Sign(overStretching);
}

void ScrollRect::UpdateBounds()
{
    const vx::Ref<RectTransform> view = get_viewRect();
    if (view)
    {
        const Rect rect = view->get_rect();
        m_ViewBounds = Bounds(Vector3(rect.center()), Vector3(rect.size()));
    }
    m_ContentBounds = GetBounds();
    if (!m_Content)
        return;
    Vector3 contentSize = m_ContentBounds.size();
    Vector3 contentPosition = m_ContentBounds.center();
    const Vector2 pivot = m_Content->get_pivot();
    const Vector3 excess = m_ViewBounds.size() - contentSize;
    for (int axis = 0; axis < 2; ++axis)
    {
        if (excess[axis] > 0.0f)
        {
            contentPosition[axis] -= excess[axis] * (pivot[axis] - 0.5f);
            contentSize[axis] = m_ViewBounds.size()[axis];
        }
    }
    m_ContentBounds.set_size(contentSize);
    m_ContentBounds.set_center(contentPosition);
}

Bounds ScrollRect::GetBounds()
{
    if (!m_Content)
        return Bounds();
    const vx::Ref<RectTransform> view = get_viewRect();
    if (!view)
        return Bounds();
    const float largest = std::numeric_limits<float>::max();
    Vector3 vMin(largest, largest, largest);
    Vector3 vMax(-largest, -largest, -largest);
    m_Content->GetWorldCorners(m_Corners);
    const Matrix4x4 toLocal = view->get_worldToLocalMatrix();
    vx::Array<Vector3>& corners = *m_Corners;
    for (int j = 0; j < 4; ++j)
    {
        const Vector3 v = toLocal.MultiplyPoint3x4(corners[j]);
        vMin = Vector3::Min(v, vMin);
        vMax = Vector3::Max(v, vMax);
    }
    Bounds bounds(vMin, Vector3(0.0f, 0.0f, 0.0f));
    bounds.Encapsulate(vMax);
    return bounds;
}

Vector2 ScrollRect::CalculateOffset(Vector2 delta)
{
    Vector2 offset(0.0f, 0.0f);
    if (m_MovementType == MovementType::Unrestricted)
        return offset;
    Vector2 min = m_ContentBounds.min();
    Vector2 max = m_ContentBounds.max();
    const Vector3 viewMin = m_ViewBounds.min();
    const Vector3 viewMax = m_ViewBounds.max();
    if (m_Horizontal)
    {
        min.x += delta.x;
        max.x += delta.x;
        if (min.x > viewMin.x)
            offset.x = viewMin.x - min.x;
        else if (max.x < viewMax.x)
            offset.x = viewMax.x - max.x;
    }
    if (m_Vertical)
    {
        min.y += delta.y;
        max.y += delta.y;
        if (max.y < viewMax.y)
            offset.y = viewMax.y - max.y;
        else if (min.y > viewMin.y)
            offset.y = viewMin.y - min.y;
    }
    return offset;
}

VX_REGISTER_ENUM(ScrollRectMovementType, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_CLASS(ScrollRectEvent, "VexelEngine.UI", EventSystems::kUIAssembly) {}
VX_REGISTER_CLASS(ScrollRect, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_ATTRIBUTE(RequireComponent, vx::TypeObjectOf<RectTransform>());
    VX_FIELD(m_Content, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_Horizontal, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_Vertical, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_MovementType, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_Elasticity, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_Inertia, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_DecelerationRate, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_ScrollSensitivity, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_HorizontalScrollbar, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_VerticalScrollbar, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_OnValueChanged, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_METHOD(get_content);
    VX_METHOD(set_content);
    VX_METHOD(get_horizontalScrollbar);
    VX_METHOD(set_horizontalScrollbar);
    VX_METHOD(get_verticalScrollbar);
    VX_METHOD(set_verticalScrollbar);
    VX_METHOD(get_normalizedPosition);
    VX_METHOD(set_normalizedPosition);
    VX_METHOD(get_horizontalNormalizedPosition);
    VX_METHOD(set_horizontalNormalizedPosition);
    VX_METHOD(get_verticalNormalizedPosition);
    VX_METHOD(set_verticalNormalizedPosition);
    VX_METHOD(SetHorizontalNormalizedPosition);
    VX_METHOD(SetVerticalNormalizedPosition);
    VX_METHOD(StopMovement);
    VX_METHOD(OnScroll);
    VX_METHOD(OnInitializePotentialDrag);
    VX_METHOD(OnBeginDrag);
    VX_METHOD(OnEndDrag);
    VX_METHOD(OnDrag);
    VX_METHOD(LateUpdate);
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
}
}
