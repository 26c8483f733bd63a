// Slider: a selectable holding a float between a minimum and a maximum,
// set by pressing or dragging along its track and stepped by move events.
//
// The slider drives the anchors of its fill and handle rect transforms from
// its value, and maps drags through the handle's container (the fill's when
// there is no handle). Main thread only.
#pragma once

#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/RectTransform.h"
#include "ScriptAPI/VexelEngine/Vector.h"
#include "ScriptAPI/VexelEngine/VexelEvent.h"
#include "UI/Controls/CanvasUpdateRegistry.h"
#include "UI/Controls/Selectable.h"

namespace VexelEngine::UI
{
class Image;
}
namespace VexelEngine
{
class Camera;
}
namespace VexelEngine::UI
{

enum class SliderDirection : int32_t
{
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3,
};
VX_SCRIPT_ENUM(SliderDirection)

class SliderEvent : public Events::VexelEvent<float>
{
    VX_SCRIPT_CLASS(SliderEvent, Events::VexelEvent<float>)
};

// What a slider's or a scrollbar's new direction does to the rectangles
// from its own down: swapped across the axes when the axis changed (its own
// place kept), then mirrored along the new axis when the reversal changed.
void FlipRectLayoutsForDirection(const vx::Ref<Transform>& transform, bool axisChanged, bool reverseChanged,
                                 int32_t newAxis);

class Slider : public Selectable,
               public EventSystems::IInitializePotentialDragHandler,
               public EventSystems::IDragHandler,
               public ICanvasElement
{
    VX_SCRIPT_CLASS(Slider, Selectable)
    using Direction = SliderDirection;
    using SliderEvent = UI::SliderEvent;

    // An anchor pair of a driven rectangle.
    struct Anchors
    {
        Vector2 min;
        Vector2 max;
    };

    vx::Ref<RectTransform> get_fillRect() const { return m_FillRect; }
    void set_fillRect(vx::Ref<RectTransform> value);
    vx::Ref<RectTransform> get_handleRect() const { return m_HandleRect; }
    void set_handleRect(vx::Ref<RectTransform> value);
    Direction get_direction() const { return m_Direction; }
    void set_direction(Direction value);
    // The direction, and with includeRectLayouts the rectangles below turned
    // with it: swapped across the axes when the axis changed, mirrored along
    // the axis when the reversal changed.
    void SetDirection(Direction direction, bool includeRectLayouts);
    float get_minValue() const { return m_MinValue; }
    void set_minValue(float value);
    float get_maxValue() const { return m_MaxValue; }
    void set_maxValue(float value);
    bool get_wholeNumbers() const { return m_WholeNumbers; }
    void set_wholeNumbers(bool value);
    float get_value() const;
    void set_value(float value) { Set(value, true); }
    float get_normalizedValue() const;
    void set_normalizedValue(float value);
    vx::Ref<SliderEvent> get_onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(vx::Ref<SliderEvent> value) { m_OnValueChanged = std::move(value); }

    // The anchors the fill and the handle take at the current value (the
    // fill of a filled image keeps the full rectangle and takes the value as
    // its fill amount instead).
    Anchors FillAnchors() const;
    Anchors HandleAnchors() const;

    void Rebuild(CanvasUpdate) override {}
    vx::Ref<Transform> get_transform() override { return Component::get_transform(); }
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
    void OnPointerDown(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void OnDrag(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void OnInitializePotentialDrag(vx::Ref<EventSystems::PointerEventData> eventData) override;
    void OnMove(vx::Ref<EventSystems::AxisEventData> eventData) override;
    vx::Ref<Selectable> FindSelectableOnLeft() override;
    vx::Ref<Selectable> FindSelectableOnRight() override;
    vx::Ref<Selectable> FindSelectableOnUp() override;
    vx::Ref<Selectable> FindSelectableOnDown() override;
    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;

private:
    friend struct VxClassMembers_Slider;
    enum class Axis
    {
        Horizontal = 0,
        Vertical = 1,
    };
    Axis axis() const
    {
        return m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft ? Axis::Horizontal
                                                                                              : Axis::Vertical;
    }
    bool reverseValue() const { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }
    float stepSize() const { return m_WholeNumbers ? 1.0f : (m_MaxValue - m_MinValue) * 0.1f; }
    void Set(float input, bool sendCallback);
    void UpdateDrag(const vx::Ref<EventSystems::PointerEventData>& eventData, const vx::Ref<Camera>& cam);
    bool MayDrag(const vx::Ref<EventSystems::PointerEventData>& eventData);
    void UpdateCachedReferences();
    void UpdateVisuals();

    vx::Ref<RectTransform> m_FillRect;
    vx::Ref<RectTransform> m_HandleRect;
    Direction m_Direction = Direction::LeftToRight;
    float m_MinValue = 0.0f;
    float m_MaxValue = 1.0f;
    bool m_WholeNumbers = false;
    float m_Value = 1.0f;
    vx::Ref<SliderEvent> m_OnValueChanged = vx::New<SliderEvent>();
    Vector2 m_Offset;
    vx::Ref<Image> m_FillImage;
    vx::Ref<RectTransform> m_FillContainerRect;
    vx::Ref<RectTransform> m_HandleContainerRect;
};
}
