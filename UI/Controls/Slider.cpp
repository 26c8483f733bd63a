// Slider's value, its drags over the track and its steps.
#include "UI/Controls/Slider.h"

#include <algorithm>
#include <cmath>

#include "ScriptAPI/VexelEngine/Camera.h"
#include "ScriptAPI/VexelEngine/Mathf.h"
#include "ScriptAPI/VexelEngine/RectTransformUtility.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "UI/Controls/Image.h"
#include "UI/Controls/SetPropertyUtility.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"

namespace VexelEngine::UI
{
namespace
{
// Keeps a number between two bounds and mirrors it in the anchors of a fill and a handle
// rectangle. Move events step the value through Set, which clamps, rounds, stores, redraws and
// then notifies; presses and drags turn a pointer position into a fraction of the track first.
// Drawing depends on the normalized value and on cached container references, so the caches have
// to be refreshed before UpdateVisuals when a rectangle is assigned. The direction picks the axis
// and whether the fraction is mirrored, and input and drawing must mirror alike or the handle
// would leave the pointer.
float& AxisOf(Vector2& v, bool vertical) { return vertical ? v.y : v.x; }

// The rect transform of a transform's parent, or null.
vx::Ref<RectTransform> SliderParentRect(const vx::Ref<Transform>& t)
{
    vx::Ref<Transform> parent = t ? t->get_parent() : vx::Ref<Transform>();
    return vx::RefCast<RectTransform>(parent);
}
}

void Slider::set_fillRect(vx::Ref<RectTransform> value)
{
    if (!SetPropertyUtility::SetClass(m_FillRect, std::move(value)))
        return;
    // The container and image come from the new rectangle, so they are looked up before anything
    // is drawn with them.
    UpdateCachedReferences();
    UpdateVisuals();
}

void Slider::set_handleRect(vx::Ref<RectTransform> value)
{
    if (!SetPropertyUtility::SetClass(m_HandleRect, std::move(value)))
        return;
    UpdateCachedReferences();
    UpdateVisuals();
}

void Slider::set_direction(Direction value)
{
    if (SetPropertyUtility::SetStruct(m_Direction, value))
        UpdateVisuals();
}

void Slider::set_minValue(float value)
{
    if (SetPropertyUtility::SetStruct(m_MinValue, value))
    {
        // Re-clamps the stored value to the new bound and notifies if that changed it.
        Set(m_Value, true);
        // Still needed when Set returns early: value 5 in 0 to 10 sits at 0.5, and raising the
        // maximum to 20 leaves the value alone but moves it to 0.25.
        UpdateVisuals();
    }
}

void Slider::set_maxValue(float value)
{
    if (SetPropertyUtility::SetStruct(m_MaxValue, value))
    {
        Set(m_Value, true);
        UpdateVisuals();
    }
}

void Slider::set_wholeNumbers(bool value)
{
    if (SetPropertyUtility::SetStruct(m_WholeNumbers, value))
    {
        // Turning whole numbers on rounds a stored 2.4 to 2 and notifies; turning them off leaves
        // the value as it is.
        Set(m_Value, true);
        UpdateVisuals();
    }
}

// Rounds on reading too, because the field itself can hold a fraction that did not pass through
// Set.
float Slider::get_value() const { return m_WholeNumbers ? std::round(m_Value) : m_Value; }

float Slider::get_normalizedValue() const
{
    // Bounds that nearly coincide leave no span to divide by, so the position is the start of the
    // track.
    if (Mathf::Approximately(m_MinValue, m_MaxValue))
        return 0.0f;
    // Uses the rounded value, so with whole numbers a stored 2.4 in 0 to 4 is drawn at 0.5, not
    // 0.6.
    return Mathf::InverseLerp(m_MinValue, m_MaxValue, get_value());
}

void Slider::set_normalizedValue(float value) { set_value(Mathf::Lerp(m_MinValue, m_MaxValue, value)); }

void Slider::Set(float input, bool sendCallback)
{
    // Not a number is no position on the track: refused, and a stored one
    // (from data) falls to the minimum when the slider is enabled.
    if (std::isnan(input))
        return;
    // The minimum is tested first, so bounds given the wrong way round
    // still give one of them.
    float num = input < m_MinValue ? m_MinValue : (input > m_MaxValue ? m_MaxValue : input);
    if (m_WholeNumbers)
        num = std::round(num);
    // Compared after clamping and rounding: pushing past a bound already reached neither redraws
    // nor notifies, and a listener that sets the same value again does not recurse.
    if (m_Value == num)
        return;
    // Stored and drawn before the callback, so a listener that reads the slider sees the new
    // state.
    m_Value = num;
    UpdateVisuals();
    if (sendCallback)
        m_OnValueChanged->Invoke(num);
}

Slider::Anchors Slider::FillAnchors() const
{
    Anchors anchors{Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f)};
    const bool vertical = axis() == Axis::Vertical;
    // The end that moves depends on the direction. At 0.3 the fill spans 0 to 0.3, or 0.7 to 1
    // when reversed; the other axis keeps the full 0 to 1.
    if (reverseValue())
        AxisOf(anchors.min, vertical) = 1.0f - get_normalizedValue();
    else
        AxisOf(anchors.max, vertical) = get_normalizedValue();
    return anchors;
}

Slider::Anchors Slider::HandleAnchors() const
{
    Anchors anchors{Vector2(0.0f, 0.0f), Vector2(1.0f, 1.0f)};
    const bool vertical = axis() == Axis::Vertical;
    const float at = reverseValue() ? 1.0f - get_normalizedValue() : get_normalizedValue();
    // Both anchors meet in one point along the axis, so the handle is placed by the value and not
    // stretched: 0.3 gives 0.3 and 0.3, or 0.7 and 0.7 when reversed.
    AxisOf(anchors.min, vertical) = at;
    AxisOf(anchors.max, vertical) = at;
    return anchors;
}

void Slider::UpdateCachedReferences()
{
    if (m_FillRect)
    {
        m_FillImage = m_FillRect->get_gameObject()->GetComponent<Image>();
        // A parent with a rect transform becomes the container and any other parent clears it, but
        // with no parent at all the earlier container is kept. The handle below follows the same
        // rule.
        if (vx::Ref<RectTransform> container = SliderParentRect(m_FillRect))
            m_FillContainerRect = container;
        else if (m_FillRect->get_parent())
            m_FillContainerRect = nullptr;
    }
    else
    {
        m_FillContainerRect = nullptr;
        m_FillImage = nullptr;
    }
    if (m_HandleRect)
    {
        if (m_HandleRect->get_parent())
            m_HandleContainerRect = SliderParentRect(m_HandleRect);
    }
    else
    {
        m_HandleContainerRect = nullptr;
    }
}

void Slider::UpdateVisuals()
{
    if (m_FillContainerRect && m_FillRect)
    {
        // A filled image shows the value by its fill amount, so its rectangle is stretched over
        // the whole container; anchors left at 0.3 would shorten it a second time.
        if (m_FillImage && m_FillImage->get_type() == ImageType::Filled)
        {
            m_FillImage->set_fillAmount(get_normalizedValue());
            m_FillRect->set_anchorMin(Vector2(0.0f, 0.0f));
            m_FillRect->set_anchorMax(Vector2(1.0f, 1.0f));
        }
        else
        {
            const Anchors fill = FillAnchors();
            m_FillRect->set_anchorMin(fill.min);
            m_FillRect->set_anchorMax(fill.max);
        }
    }
    if (m_HandleContainerRect && m_HandleRect)
    {
        const Anchors handle = HandleAnchors();
        m_HandleRect->set_anchorMin(handle.min);
        m_HandleRect->set_anchorMax(handle.max);
    }
}

bool Slider::MayDrag(const vx::Ref<EventSystems::PointerEventData>& eventData)
{
    // Asked on each drag event as well as on the press, so a slider that becomes inactive or not
    // interactable stops following the pointer.
    return IsActive() && IsInteractable() && eventData->button == EventSystems::InputButton::Left;
}

void Slider::UpdateDrag(const vx::Ref<EventSystems::PointerEventData>& eventData, const vx::Ref<Camera>& cam)
{
    // The handle's container whenever one is held, even one since
    // destroyed: such a slider takes no presses rather than the fill's.
    const vx::Ref<RectTransform> clickRect =
        !m_HandleContainerRect.IsNull() ? m_HandleContainerRect : m_FillContainerRect;
    if (!clickRect)
        return;
    const bool vertical = axis() == Axis::Vertical;
    const Rect rect = clickRect->get_rect();
    const float size = vertical ? rect.m_Height : rect.m_Width;
    // Also refuses a NaN size.
    if (!(size > 0.0f))
        return;
    Vector2 local;
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(clickRect, eventData->position, cam, local))
        return;
    // Measures from the rectangle's minimum corner, less the grab offset. With a minimum of -100,
    // a width of 200 and a local x of 50, the distance is 150 and the fraction 0.75; a grab offset
    // of 10 makes it 0.7.
    local = Vector2(local.x - rect.m_XMin - m_Offset.x, local.y - rect.m_YMin - m_Offset.y);
    const float fraction = Mathf::Clamp01(AxisOf(local, vertical) / size);
    if (std::isnan(fraction))
        return;
    // Mirrored as in HandleAnchors, so the handle lands under the pointer.
    set_normalizedValue(reverseValue() ? 1.0f - fraction : fraction);
}

void Slider::OnPointerDown(vx::Ref<EventSystems::PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // Drops the last grab's offset, which would otherwise shift a press on the bare track.
    m_Offset = Vector2(0.0f, 0.0f);
    const vx::Ref<Camera> pressCamera = vx::RefCast<Camera>(eventData->get_pressEventCamera());
    if (m_HandleContainerRect && m_HandleRect &&
        RectTransformUtility::RectangleContainsScreenPoint(
            m_HandleRect, eventData->position, vx::RefCast<Camera>(eventData->get_enterEventCamera())))
    {
        // Grabbed off-centre: later drags keep the grab point (relative to
        // the handle's pivot) under the pointer.
        Vector2 local;
        // Grabbing the handle leaves the value unchanged until a drag follows. If the conversion
        // fails, the offset stays zero.
        if (RectTransformUtility::ScreenPointToLocalPointInRectangle(m_HandleRect, eventData->position, pressCamera,
                                                                     local))
            m_Offset = local;
    }
    else
    {
        // A press beside the handle, or without one, moves the value to that point at once.
        UpdateDrag(eventData, pressCamera);
    }
}

void Slider::OnDrag(vx::Ref<EventSystems::PointerEventData> eventData)
{
    if (!MayDrag(eventData))
        return;
    // The press camera again, so drags are measured the same way as the grab offset.
    UpdateDrag(eventData, vx::RefCast<Camera>(eventData->get_pressEventCamera()));
}

void Slider::OnInitializePotentialDrag(vx::Ref<EventSystems::PointerEventData> eventData)
{
    // Without the threshold, even a small movement starts the drag.
    eventData->useDragThreshold = false;
}

void Slider::OnMove(vx::Ref<EventSystems::AxisEventData> eventData)
{
    // A slider that can't be used does not step; the base alone handles the move.
    if (!IsActive() || !IsInteractable())
    {
        Selectable::OnMove(eventData);
        return;
    }
    const bool horizontal = axis() == Axis::Horizontal;
    const float step = stepSize();
    const bool reversed = reverseValue();
    switch (eventData->moveDir)
    {
        case EventSystems::MoveDirection::Left:
            // A move along the axis steps the value only if no neighbour is found that way;
            // otherwise the base handles it. Reversed, left adds: 3 with a step of 1 becomes 4,
            // which is drawn further left.
            if (horizontal && FindSelectableOnLeft().IsNull())
                Set(reversed ? get_value() + step : get_value() - step, true);
            else
                Selectable::OnMove(eventData);
            break;
        case EventSystems::MoveDirection::Right:
            if (horizontal && FindSelectableOnRight().IsNull())
                Set(reversed ? get_value() - step : get_value() + step, true);
            else
                Selectable::OnMove(eventData);
            break;
        case EventSystems::MoveDirection::Up:
            if (!horizontal && FindSelectableOnUp().IsNull())
                Set(reversed ? get_value() - step : get_value() + step, true);
            else
                Selectable::OnMove(eventData);
            break;
        case EventSystems::MoveDirection::Down:
            if (!horizontal && FindSelectableOnDown().IsNull())
                Set(reversed ? get_value() + step : get_value() - step, true);
            else
                Selectable::OnMove(eventData);
            break;
        case EventSystems::MoveDirection::None: break;
    }
}

vx::Ref<Selectable> Slider::FindSelectableOnLeft()
{
    // Automatic navigation gives up the slider's own axis, so that OnMove finds no neighbour and
    // steps instead. The other modes, Horizontal included, still ask the base. The three overrides
    // below do the same for their directions.
    if (get_navigation().m_Mode == NavigationMode::Automatic && axis() == Axis::Horizontal)
        return nullptr;
    return Selectable::FindSelectableOnLeft();
}

vx::Ref<Selectable> Slider::FindSelectableOnRight()
{
    if (get_navigation().m_Mode == NavigationMode::Automatic && axis() == Axis::Horizontal)
        return nullptr;
    return Selectable::FindSelectableOnRight();
}

vx::Ref<Selectable> Slider::FindSelectableOnUp()
{
    if (get_navigation().m_Mode == NavigationMode::Automatic && axis() == Axis::Vertical)
        return nullptr;
    return Selectable::FindSelectableOnUp();
}

vx::Ref<Selectable> Slider::FindSelectableOnDown()
{
    if (get_navigation().m_Mode == NavigationMode::Automatic && axis() == Axis::Vertical)
        return nullptr;
    return Selectable::FindSelectableOnDown();
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    UpdateCachedReferences();
    // Set refuses NaN as input, so it could not repair a stored one; the field is written
    // directly.
    if (std::isnan(m_Value))
        m_Value = m_MinValue;
    // Brings a loaded value within the bounds without notifying listeners.
    Set(m_Value, false);
    // Set draws nothing when the value was already valid, yet the references have just been looked
    // up, so the visuals are drawn regardless.
    UpdateVisuals();
}

void Slider::OnRectTransformDimensionsChange()
{
    Selectable::OnRectTransformDimensionsChange();
    // Skipped while inactive, since OnEnable redraws.
    if (IsActive())
        UpdateVisuals();
}

void FlipRectLayoutsForDirection(const vx::Ref<Transform>& transform, bool axisChanged, bool reverseChanged,
                                 int32_t newAxis)
{
    vx::Ref<RectTransform> rect = vx::RefCast<RectTransform>(transform);
    // The axes are swapped first, because the mirroring below works along the new axis.
    if (axisChanged)
        RectTransformUtility::FlipLayoutAxes(rect, true, true);
    if (reverseChanged)
        RectTransformUtility::FlipLayoutOnAxis(rect, newAxis, true, true);
}

void Slider::SetDirection(Direction direction, bool includeRectLayouts)
{
    // Read before the direction changes; afterwards there would be nothing to compare with.
    // Setting the same direction again therefore flips no layout.
    const Axis oldAxis = axis();
    const bool oldReverse = reverseValue();
    set_direction(direction);
    if (includeRectLayouts)
        FlipRectLayoutsForDirection(get_transform(), axis() != oldAxis, reverseValue() != oldReverse,
                                    static_cast<int32_t>(axis()));
}

VX_REGISTER_ENUM(SliderDirection, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_CLASS(SliderEvent, "VexelEngine.UI", EventSystems::kUIAssembly) {}
VX_REGISTER_CLASS(Slider, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_FIELD(m_FillRect, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_HandleRect, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_Direction, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_MinValue, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_MaxValue, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_WholeNumbers, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    // Registered as the raw field, so loaded data bypasses Set; OnEnable is where such a value is
    // brought into range.
    VX_FIELD(m_Value, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_OnValueChanged, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_METHOD(get_value);
    VX_METHOD(set_value);
    VX_METHOD(get_normalizedValue);
    VX_METHOD(set_normalizedValue);
    VX_METHOD(get_minValue);
    VX_METHOD(set_minValue);
    VX_METHOD(get_maxValue);
    VX_METHOD(set_maxValue);
    VX_METHOD(get_wholeNumbers);
    VX_METHOD(set_wholeNumbers);
    VX_METHOD(SetDirection);
    VX_METHOD(OnPointerDown);
    VX_METHOD(OnDrag);
    VX_METHOD(OnInitializePotentialDrag);
    VX_METHOD(OnMove);
    VX_METHOD(OnEnable);
    VX_METHOD(OnRectTransformDimensionsChange);
}
}
