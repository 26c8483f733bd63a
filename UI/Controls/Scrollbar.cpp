// Scrollbar's stepped value, handle placement, drags and moves.
#include "UI/Controls/Scrollbar.h"

#include <cmath>

#include "ScriptAPI/VexelEngine/Camera.h"
#include "ScriptAPI/VexelEngine/Mathf.h"
#include "ScriptAPI/VexelEngine/RectTransformUtility.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/YieldInstructions.h"
#include "UI/Controls/SetPropertyUtility.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

namespace VexelEngine::UI
{
namespace
{
// Turns drags, held presses and move events into a value from 0 to 1, and shows it by anchoring
// the handle inside its parent. The input paths end in Set, which clamps, redraws and reports to
// listeners. m_Value keeps the raw position while get_value rounds it to the steps, so readers
// should use the getter. The handle's parent is cached as the container; without it neither drags
// nor redraws do anything, so UpdateCachedReferences must run before UpdateVisuals. One flag ties
// presses to drags: it keeps ClickRepeat going until the press ends or a drag begins.
vx::Ref<Camera> ScrollbarCamera(const vx::Ref<Component>& camera) { return vx::RefCast<Camera>(camera); }
}

// The container is looked up again before the redraw, because the anchors place the new handle
// within its own parent. Passing the same handle again does nothing.
void Scrollbar::set_handleRect(vx::Ref<RectTransform> value)
{
    if (!SetPropertyUtility::SetClass(m_HandleRect, std::move(value)))
        return;
    UpdateCachedReferences();
    UpdateVisuals();
}

// A new direction moves the handle but keeps the value, so listeners are not called.
void Scrollbar::SetPropertyDirection(Direction value)
{
    if (SetPropertyUtility::SetStruct(m_Direction, value))
        UpdateVisuals();
}

float Scrollbar::get_value() const
{
    // With steps, the raw value snaps to the nearest one, both ends included: for 5 steps a raw
    // 0.3 gives round(1.2) / 4 = 0.25. With 1 step the divisor would be 0, so the raw value is
    // returned.
    if (m_NumberOfSteps > 1)
        return std::round(m_Value * static_cast<float>(m_NumberOfSteps - 1)) / static_cast<float>(m_NumberOfSteps - 1);
    return m_Value;
}

void Scrollbar::set_size(float value)
{
    if (SetPropertyUtility::SetStruct(m_Size, Mathf::Clamp01(value)))
        UpdateVisuals();
}

void Scrollbar::set_numberOfSteps(int32_t value)
{
    if (SetPropertyUtility::SetStruct(m_NumberOfSteps, value))
    {
        // The new spacing can change the value that is read although the raw one stays: raw 0.3
        // reads as 0.25 with 5 steps, and listeners hear of it. The redraw that follows covers the
        // case where Set returns early.
        Set(m_Value, true);
        UpdateVisuals();
    }
}

// The container is null when there is no handle, no parent, or a parent that is not a
// RectTransform. Only set_handleRect and OnEnable refresh it, so a handle moved under another
// parent keeps the former container until the bar is enabled again.
void Scrollbar::UpdateCachedReferences()
{
    m_ContainerRect = m_HandleRect && m_HandleRect->get_parent()
                          ? vx::RefCast<RectTransform>(m_HandleRect->get_parent())
                          : vx::Ref<RectTransform>();
}

void Scrollbar::UpdateVisuals()
{
    if (!m_ContainerRect || !m_HandleRect)
        return;
    const Anchors anchors = HandleAnchors();
    m_HandleRect->set_anchorMin(anchors.min);
    m_HandleRect->set_anchorMax(anchors.max);
}

// Stores the clamped raw value, then redraws and reports the stepped one. OnEnable passes false
// for sendCallback to settle stored data without telling listeners.
void Scrollbar::Set(float input, bool sendCallback)
{
    // Not a number is no place on the bar: refused.
    if (std::isnan(input))
        return;
    const float previous = m_Value;
    m_Value = Mathf::Clamp01(input);
    if (previous == get_value())
        return;
    UpdateVisuals();
    if (sendCallback)
        m_OnValueChanged->Invoke(get_value());
}

Scrollbar::Anchors Scrollbar::HandleAnchors() const
{
    // Across the bar's axis the handle fills its container: that pair of anchors stays at 0 and 1.
    Anchors anchors{Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f)};
    // The handle travels over the part it does not cover. Value 0.25 and size 0.2 give a movement
    // of 0.2, so the anchors are 0.2 and 0.4, or 0.6 and 0.8 when reversed.
    const float movement = get_value() * (1.0f - m_Size);
    float& low = horizontal() ? anchors.min.x : anchors.min.y;
    float& high = horizontal() ? anchors.max.x : anchors.max.y;
    if (reverseValue())
    {
        low = 1.0f - movement - m_Size;
        high = 1.0f - movement;
    }
    else
    {
        low = movement;
        high = movement + m_Size;
    }
    return anchors;
}

bool Scrollbar::MayDrag(const vx::Ref<EventSystems::PointerEventData>& eventData)
{
    return IsActive() && IsInteractable() && eventData->button == EventSystems::InputButton::Left;
}

void Scrollbar::OnPointerDown(vx::Ref<EventSystems::PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // Must be set before the coroutine starts, since ClickRepeat's loop tests it first and would
    // otherwise end at once.
    isPointerDownAndNotDragging = true;
    m_PointerDownRepeat = StartCoroutine(ClickRepeat(eventData));
}

void Scrollbar::OnPointerUp(vx::Ref<EventSystems::PointerEventData> eventData)
{
    Selectable::OnPointerUp(eventData);
    isPointerDownAndNotDragging = false;
}

// Steps once per frame while the press is held and no drag has begun. eventData is taken by value
// so that the reference lives across the yields. Its position is read again each time, and no step
// is taken while the handle lies under it.
vx::Enumerator Scrollbar::ClickRepeat(vx::Ref<EventSystems::PointerEventData> eventData)
{
    while (isPointerDownAndNotDragging)
    {
        Vector2 localPoint;
        if (m_HandleRect &&
            !RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->position,
                                                               ScrollbarCamera(eventData->get_enterEventCamera())) &&
            RectTransformUtility::ScreenPointToLocalPointInRectangle(
                m_HandleRect, eventData->position, ScrollbarCamera(eventData->get_pressEventCamera()), localPoint))
        {
            // The press in the handle's own space, relative to its pivot:
            // the same rule for every direction, so a reversed bar steps
            // away from the press.
            const float local = horizontal() ? localPoint.x : localPoint.y;
            if (local < 0.0f)
                set_value(get_value() - m_Size);
            else
                set_value(get_value() + m_Size);
        }
        co_yield vx::New<WaitForEndOfFrame>();
    }
    // Ends here by itself; stopping it from inside its own step would
    // free the frame that runs.
    m_PointerDownRepeat = nullptr;
}

void Scrollbar::OnBeginDrag(vx::Ref<EventSystems::PointerEventData> eventData)
{
    // Cleared before any check, so a held press stops stepping even when the drag itself is
    // refused.
    isPointerDownAndNotDragging = false;
    if (!MayDrag(eventData) || !m_ContainerRect)
        return;
    // A zero offset centres the handle on the pointer, which is what a drag begun outside the
    // handle gets.
    m_Offset = Vector2(0.0f, 0.0f);
    Vector2 local;
    if (m_HandleRect &&
        RectTransformUtility::RectangleContainsScreenPoint(m_HandleRect, eventData->position,
                                                           ScrollbarCamera(eventData->get_enterEventCamera())) &&
        RectTransformUtility::ScreenPointToLocalPointInRectangle(
            m_HandleRect, eventData->position, ScrollbarCamera(eventData->get_pressEventCamera()), local))
    {
        const Rect handle = m_HandleRect->get_rect();
        // Where the handle was grabbed, measured from its centre, so that it does not jump:
        // grabbed 10 units right of centre, it keeps its centre 10 units left of the pointer.
        m_Offset = Vector2(local.x - (handle.m_XMin + handle.m_Width * 0.5f),
                           local.y - (handle.m_YMin + handle.m_Height * 0.5f));
    }
}

void Scrollbar::OnDrag(vx::Ref<EventSystems::PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    UpdateDrag(eventData);
}

void Scrollbar::UpdateDrag(const vx::Ref<EventSystems::PointerEventData>& eventData)
{
    if (eventData->button != EventSystems::InputButton::Left || !m_ContainerRect)
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(
            m_ContainerRect, eventData->position, ScrollbarCamera(eventData->get_pressEventCamera()), local))
        return;
    const Rect container = m_ContainerRect->get_rect();
    // The handle's lower corner under the pointer, less the grab offset:
    // the part of the handle's size its anchors give (not its own size
    // delta) is what travels within the container.
    Vector2 corner(local.x - m_Offset.x - container.m_XMin, local.y - m_Offset.y - container.m_YMin);
    if (m_HandleRect)
    {
        const Rect handle = m_HandleRect->get_rect();
        const Vector2 delta = m_HandleRect->get_sizeDelta();
        corner = Vector2(corner.x - (handle.m_Width - delta.x) * 0.5f, corner.y - (handle.m_Height - delta.y) * 0.5f);
    }
    const bool isHorizontal = horizontal();
    const float parentSize = isHorizontal ? container.m_Width : container.m_Height;
    // The free travel. A container 200 wide and a size of 0.2 leave 160. With a handle 40 wide, no
    // size delta and no grab offset, a pointer 60 from the left edge puts the corner at 40, so the
    // value is 0.25, or 0.75 when reversed.
    const float remaining = parentSize * (1.0f - m_Size);
    // Also refuses a NaN extent.
    if (!(remaining > 0.0f))
        return;
    const float fraction = (isHorizontal ? corner.x : corner.y) / remaining;
    // A pointer beyond the container gives a fraction outside 0 to 1, which Set clamps.
    Set(reverseValue() ? 1.0f - fraction : fraction, true);
}

void Scrollbar::OnInitializePotentialDrag(vx::Ref<EventSystems::PointerEventData> eventData)
{
    eventData->useDragThreshold = false;
}

void Scrollbar::OnMove(vx::Ref<EventSystems::AxisEventData> eventData)
{
    // A bar that cannot be used still hands the move to navigation, so the selection can leave it.
    if (!IsActive() || !IsInteractable())
    {
        Selectable::OnMove(eventData);
        return;
    }
    // The distance between two steps, such as 0.25 for 5 steps, or 0.1 on a bar without steps.
    const float step = stepSize();
    const bool reversed = reverseValue();
    switch (eventData->moveDir)
    {
        case EventSystems::MoveDirection::Left:
            // A move along the axis changes the value only if no neighbour is found that way;
            // otherwise the base class moves the selection. A reversed bar adds on Left, so its
            // handle still goes left.
            if (horizontal() && FindSelectableOnLeft().IsNull())
                Set(reversed ? get_value() + step : get_value() - step, true);
            else
                Selectable::OnMove(eventData);
            break;
        case EventSystems::MoveDirection::Right:
            if (horizontal() && FindSelectableOnRight().IsNull())
                Set(reversed ? get_value() - step : get_value() + step, true);
            else
                Selectable::OnMove(eventData);
            break;
        case EventSystems::MoveDirection::Up:
            if (!horizontal() && FindSelectableOnUp().IsNull())
                Set(reversed ? get_value() - step : get_value() + step, true);
            else
                Selectable::OnMove(eventData);
            break;
        case EventSystems::MoveDirection::Down:
            if (!horizontal() && FindSelectableOnDown().IsNull())
                Set(reversed ? get_value() + step : get_value() - step, true);
            else
                Selectable::OnMove(eventData);
            break;
        case EventSystems::MoveDirection::None: break;
    }
}

// In automatic mode a horizontal bar reports no neighbour to its left or right, which is what lets
// OnMove spend those moves on the value. Up and down still navigate.
vx::Ref<Selectable> Scrollbar::FindSelectableOnLeft()
{
    if (get_navigation().m_Mode == NavigationMode::Automatic && horizontal())
        return nullptr;
    return Selectable::FindSelectableOnLeft();
}

vx::Ref<Selectable> Scrollbar::FindSelectableOnRight()
{
    if (get_navigation().m_Mode == NavigationMode::Automatic && horizontal())
        return nullptr;
    return Selectable::FindSelectableOnRight();
}

// The same rule for a vertical bar, which keeps up and down for itself.
vx::Ref<Selectable> Scrollbar::FindSelectableOnUp()
{
    if (get_navigation().m_Mode == NavigationMode::Automatic && !horizontal())
        return nullptr;
    return Selectable::FindSelectableOnUp();
}

vx::Ref<Selectable> Scrollbar::FindSelectableOnDown()
{
    if (get_navigation().m_Mode == NavigationMode::Automatic && !horizontal())
        return nullptr;
    return Selectable::FindSelectableOnDown();
}

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    UpdateCachedReferences();
    // Set refuses NaN, so a stored one would otherwise never leave the field.
    if (std::isnan(m_Value))
        m_Value = 0.0f;
    // Brings a stored value into 0 to 1 without calling listeners. Set returns early when nothing
    // changed, hence the separate redraw.
    Set(m_Value, false);
    UpdateVisuals();
}

void Scrollbar::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    // An inactive bar can skip this, as OnEnable redraws it.
    if (IsActive())
        UpdateVisuals();
}

void Scrollbar::SetDirection(Direction direction, bool includeRectLayouts)
{
    // Read before the change, since the layout flip is told which of the two differs: going from
    // LeftToRight to BottomToTop changes the axis but not the order.
    const bool oldHorizontal = horizontal();
    const bool oldReverse = reverseValue();
    set_direction(direction);
    if (includeRectLayouts)
        FlipRectLayoutsForDirection(get_transform(), horizontal() != oldHorizontal, reverseValue() != oldReverse,
                                    horizontal() ? 0 : 1);
}

VX_REGISTER_ENUM(ScrollbarDirection, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_CLASS(ScrollEvent, "VexelEngine.UI", EventSystems::kUIAssembly) {}
// Each attribute line belongs to the VX_FIELD above it. The container, the grab offset and the
// press state are not registered: they are set again while the bar runs.
VX_REGISTER_CLASS(Scrollbar, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_FIELD(m_HandleRect, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_Direction, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_Value, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_Size, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_NumberOfSteps, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_OnValueChanged, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_METHOD(get_value);
    VX_METHOD(set_value);
    VX_METHOD(get_size);
    VX_METHOD(set_size);
    VX_METHOD(get_numberOfSteps);
    VX_METHOD(set_numberOfSteps);
    VX_METHOD(SetDirection);
    VX_METHOD(OnPointerDown);
    VX_METHOD(OnPointerUp);
    VX_METHOD(OnBeginDrag);
    VX_METHOD(OnDrag);
    VX_METHOD(OnInitializePotentialDrag);
    VX_METHOD(OnMove);
    VX_METHOD(OnEnable);
    VX_METHOD(OnRectTransformDimensionsChange);
}
}
