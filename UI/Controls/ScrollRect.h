// ScrollRect: moves a content rect transform inside its own rectangle (the
// view) under drags and the scroll wheel, springs or clamps it back into
// the view, lets it coast after a drag, and keeps two optional scrollbars
// and the content in step both ways. Main thread only.
#pragma once

#include "ScriptAPI/VexelEngine/Bounds.h"
#include "ScriptAPI/VexelEngine/RectTransform.h"
#include "ScriptAPI/VexelEngine/VexelEvent.h"
#include "UI/Controls/CanvasUpdateRegistry.h"
#include "UI/Controls/Scrollbar.h"
#include "UI/EventSystems/EventData.h"

namespace VexelEngine::UI
{
// Declares the scrolling control together with its movement modes and its change event. Input
// reaches it through the event system's handler interfaces, while LateUpdate and Rebuild are entry
// points of their own. Settings such as elasticity are plain stored values, so a new one takes
// effect when later code reads it. Positions are handled per axis: the horizontal and vertical
// setters both end in SetNormalizedPosition, with 0 for horizontal and 1 for vertical. The
// velocity, the drag flag and the current and previous bounds are members that the methods share.
enum class ScrollRectMovementType : int32_t
{
    Unrestricted = 0,
    Elastic = 1,
    Clamped = 2,
};
VX_SCRIPT_ENUM(ScrollRectMovementType)

class ScrollRectEvent : public Events::VexelEvent<Vector2>
{
    VX_SCRIPT_CLASS(ScrollRectEvent, Events::VexelEvent<Vector2>)
};

// The handler interfaces let the event system deliver drags and wheel input to this object, and
// ICanvasElement lets a canvas update call Rebuild and ask whether the object still exists.
class ScrollRect : public EventSystems::UIBehaviour,
                   public EventSystems::IBeginDragHandler,
                   public EventSystems::IInitializePotentialDragHandler,
                   public EventSystems::IDragHandler,
                   public EventSystems::IEndDragHandler,
                   public EventSystems::IScrollHandler,
                   public ICanvasElement
{
    VX_SCRIPT_CLASS(ScrollRect, EventSystems::UIBehaviour)
    using MovementType = ScrollRectMovementType;
    using ScrollRectEvent = UI::ScrollRectEvent;

    ScrollRect();

    vx::Ref<RectTransform> get_content() const { return m_Content; }
    // Only swaps the reference: neither the velocity nor the stored bounds are touched, so those
    // still describe the former content until they are next computed.
    void set_content(vx::Ref<RectTransform> value) { m_Content = std::move(value); }
    bool get_horizontal() const { return m_Horizontal; }
    void set_horizontal(bool value) { m_Horizontal = value; }
    bool get_vertical() const { return m_Vertical; }
    void set_vertical(bool value) { m_Vertical = value; }
    MovementType get_movementType() const { return m_MovementType; }
    void set_movementType(MovementType value) { m_MovementType = value; }
    float get_elasticity() const { return m_Elasticity; }
    // Stored without a range check, as are the deceleration rate and the scroll sensitivity.
    void set_elasticity(float value) { m_Elasticity = value; }
    bool get_inertia() const { return m_Inertia; }
    void set_inertia(bool value) { m_Inertia = value; }
    float get_decelerationRate() const { return m_DecelerationRate; }
    void set_decelerationRate(float value) { m_DecelerationRate = value; }
    float get_scrollSensitivity() const { return m_ScrollSensitivity; }
    void set_scrollSensitivity(float value) { m_ScrollSensitivity = value; }
    vx::Ref<Scrollbar> get_horizontalScrollbar() const { return m_HorizontalScrollbar; }
    void set_horizontalScrollbar(vx::Ref<Scrollbar> value);
    vx::Ref<Scrollbar> get_verticalScrollbar() const { return m_VerticalScrollbar; }
    void set_verticalScrollbar(vx::Ref<Scrollbar> value);
    vx::Ref<ScrollRectEvent> get_onValueChanged() const { return m_OnValueChanged; }
    // Replaces the whole event object. Listeners added to the former one do not carry over, and
    // after a null value get_onValueChanged returns null.
    void set_onValueChanged(vx::Ref<ScrollRectEvent> value) { m_OnValueChanged = std::move(value); }
    Vector2 get_velocity() const { return m_Velocity; }
    void set_velocity(Vector2 value) { m_Velocity = value; }
    // Not const, unlike the plain getters above, so it may change members such as m_ViewRect,
    // which has no setter.
    vx::Ref<RectTransform> get_viewRect();

    // The position getters are not const either: do not count on a read leaving the object
    // unchanged.
    Vector2 get_normalizedPosition();
    void set_normalizedPosition(Vector2 value);
    float get_horizontalNormalizedPosition();
    void set_horizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float get_verticalNormalizedPosition();
    void set_verticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    // Does the same as the property setter. Link takes its listener by method name, so renaming a
    // position setter also means changing the name passed there.
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }

    virtual void Rebuild(CanvasUpdate executing) override;
    // Clears only the velocity. The content stays where it is and a drag in progress goes on,
    // since m_Dragging is not touched.
    virtual void StopMovement() { m_Velocity = Vector2(0.0f, 0.0f); }
    virtual void OnScroll(vx::Ref<EventSystems::PointerEventData> data) override;
    virtual void OnInitializePotentialDrag(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void OnBeginDrag(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void OnEndDrag(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void OnDrag(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void SetContentAnchoredPosition(Vector2 position);
    virtual void LateUpdate();
    // UIBehaviour and ICanvasElement both have this question, so one override answers for both
    // with UIBehaviour's result.
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
    vx::Ref<Transform> get_transform() override { return Component::get_transform(); }

    void OnEnable() override;
    void OnDisable() override;
    bool IsActive() override;

    static float RubberDelta(float overStretching, float viewSize);

protected:
    void SetNormalizedPosition(float value, int32_t axis);
    void EnsureLayoutHasRebuilt();
    void UpdatePrevData();
    void UpdateScrollbars(Vector2 offset);
    void UpdateBounds();
    Bounds GetBounds();
    Vector2 CalculateOffset(Vector2 delta);

private:
    // Gives the class registration access to the private members.
    friend struct VxClassMembers_ScrollRect;
    // Adds or removes the named position setter as a listener of the bar.
    void Link(const vx::Ref<Scrollbar>& bar, const char* method, bool add);
    void LinkScrollbars(bool add);
    float NormalizedPositionOf(int32_t axis);

    vx::Ref<RectTransform> m_Content;
    bool m_Horizontal = true;
    bool m_Vertical = true;
    MovementType m_MovementType = MovementType::Elastic;
    float m_Elasticity = 0.1f;
    bool m_Inertia = true;
    float m_DecelerationRate = 0.135f;
    float m_ScrollSensitivity = 1.0f;
    vx::Ref<Scrollbar> m_HorizontalScrollbar;
    vx::Ref<Scrollbar> m_VerticalScrollbar;
    // Made with each instance, so listeners can be added without creating the event first.
    vx::Ref<ScrollRectEvent> m_OnValueChanged = vx::New<ScrollRectEvent>();
    Vector2 m_PointerStartLocalCursor;
    Vector2 m_ContentStartPosition;
    vx::Ref<RectTransform> m_ViewRect;
    Bounds m_ContentBounds;
    Bounds m_ViewBounds;
    Vector2 m_Velocity;
    bool m_Dragging = false;
    // This position and the two previous bounds belong to one moment: refresh them together, or a
    // later comparison mixes two moments.
    Vector2 m_PrevPosition;
    Bounds m_PrevContentBounds;
    Bounds m_PrevViewBounds;
    bool m_HasRebuiltLayout = false;
    // Starts null: the array has to be created before corners are read from it.
    vx::Ref<vx::Array<Vector3>> m_Corners;
};
}
