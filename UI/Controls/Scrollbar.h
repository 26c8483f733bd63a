// Scrollbar: a selectable whose handle spans size of its container at a
// place given by a value in 0 to 1, moved by drags and by move events
// along its axis.
//
// The bar drives its handle rect transform's anchors from the value and
// size, and maps drags through the handle's parent, its container. Main
// thread only.
#pragma once

#include "Platform/ScriptRuntime/Enumerator.h"
#include "UI/Controls/Slider.h"

namespace VexelEngine::UI
{
enum class ScrollbarDirection : int32_t
{
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3,
};
VX_SCRIPT_ENUM(ScrollbarDirection)

class ScrollEvent : public Events::VexelEvent<float>
{
    VX_SCRIPT_CLASS(ScrollEvent, Events::VexelEvent<float>)
};

class Scrollbar : public Selectable,
                  public EventSystems::IBeginDragHandler,
                  public EventSystems::IInitializePotentialDragHandler,
                  public EventSystems::IDragHandler,
                  public ICanvasElement
{
    VX_SCRIPT_CLASS(Scrollbar, Selectable)
    using Direction = ScrollbarDirection;
    using ScrollEvent = UI::ScrollEvent;
    using Anchors = Slider::Anchors;

    vx::Ref<RectTransform> get_handleRect() const { return m_HandleRect; }
    void set_handleRect(vx::Ref<RectTransform> value);
    Direction get_direction() const { return m_Direction; }
    void set_direction(Direction value) { SetPropertyDirection(value); }
    // As the slider's: the rectangles below follow with includeRectLayouts.
    void SetDirection(Direction direction, bool includeRectLayouts);
    float get_value() const;
    void set_value(float value) { Set(value, true); }
    float get_size() const { return m_Size; }
    void set_size(float value);
    int32_t get_numberOfSteps() const { return m_NumberOfSteps; }
    void set_numberOfSteps(int32_t value);
    vx::Ref<ScrollEvent> get_onValueChanged() const { return m_OnValueChanged; }
    void set_onValueChanged(vx::Ref<ScrollEvent> value) { m_OnValueChanged = std::move(value); }

    Anchors HandleAnchors() const;

    void Rebuild(CanvasUpdate) override {}
    vx::Ref<Transform> get_transform() override { return Component::get_transform(); }
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
    virtual void OnBeginDrag(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void OnDrag(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void OnInitializePotentialDrag(vx::Ref<EventSystems::PointerEventData> eventData) override;
    void OnPointerDown(vx::Ref<EventSystems::PointerEventData> eventData) override;
    void OnPointerUp(vx::Ref<EventSystems::PointerEventData> eventData) override;
    void OnMove(vx::Ref<EventSystems::AxisEventData> eventData) override;
    vx::Ref<Selectable> FindSelectableOnLeft() override;
    vx::Ref<Selectable> FindSelectableOnRight() override;
    vx::Ref<Selectable> FindSelectableOnUp() override;
    vx::Ref<Selectable> FindSelectableOnDown() override;
    void OnEnable() override;
    void OnRectTransformDimensionsChange() override;

private:
    friend struct VxClassMembers_Scrollbar;
    bool horizontal() const { return m_Direction == Direction::LeftToRight || m_Direction == Direction::RightToLeft; }
    bool reverseValue() const { return m_Direction == Direction::RightToLeft || m_Direction == Direction::TopToBottom; }
    float stepSize() const { return m_NumberOfSteps > 1 ? 1.0f / static_cast<float>(m_NumberOfSteps - 1) : 0.1f; }
    void SetPropertyDirection(Direction value);
    void Set(float input, bool sendCallback);
    bool MayDrag(const vx::Ref<EventSystems::PointerEventData>& eventData);
    void UpdateDrag(const vx::Ref<EventSystems::PointerEventData>& eventData);
    void UpdateCachedReferences();
    void UpdateVisuals();
    // While a press outside the handle is held: a handle size towards the
    // press each frame.
    vx::Enumerator ClickRepeat(vx::Ref<EventSystems::PointerEventData> eventData);

    vx::Ref<RectTransform> m_HandleRect;
    vx::Ref<RectTransform> m_ContainerRect;
    Direction m_Direction = Direction::LeftToRight;
    float m_Value = 1.0f;
    float m_Size = 0.2f;
    int32_t m_NumberOfSteps = 0;
    vx::Ref<ScrollEvent> m_OnValueChanged = vx::New<ScrollEvent>();
    Vector2 m_Offset;
    vx::Ref<Coroutine> m_PointerDownRepeat;
    bool isPointerDownAndNotDragging = false;
};
}
