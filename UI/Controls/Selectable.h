// Selectable: the base of the interactive controls. Pointer and selection
// events set three flags; the flags and interactability give one of four
// selection states, shown by a colour tint of the target; directional move
// events pick the neighbour to select among all enabled selectables.
//
// Until the graphics land, the tint's target is any component that takes
// a cross-fade (ICrossFadeTarget), and navigation measures every
// control from its transform's origin, as it does a control without a
// rectangle. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "ScriptAPI/VexelEngine/Color.h"
#include "UI/EventSystems/ExecuteEvents.h"

namespace VexelEngine::UI
{
// What the controls fade until graphics land: a graphic's colour (the
// selectable's tint) and its alpha (a toggle's check mark).
class ICrossFadeTarget
{
public:
    virtual ~ICrossFadeTarget() = default;
    virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha) = 0;
    virtual void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) = 0;
};

struct ColorBlock
{
    Color m_NormalColor;
    Color m_HighlightedColor;
    Color m_PressedColor;
    Color m_DisabledColor;
    float m_ColorMultiplier = 0.0f;
    float m_FadeDuration = 0.0f;

    static ColorBlock defaultColorBlock();
    Color get_normalColor() const { return m_NormalColor; }
    void set_normalColor(Color value) { m_NormalColor = value; }
    Color get_highlightedColor() const { return m_HighlightedColor; }
    void set_highlightedColor(Color value) { m_HighlightedColor = value; }
    Color get_pressedColor() const { return m_PressedColor; }
    void set_pressedColor(Color value) { m_PressedColor = value; }
    Color get_disabledColor() const { return m_DisabledColor; }
    void set_disabledColor(Color value) { m_DisabledColor = value; }
    float get_colorMultiplier() const { return m_ColorMultiplier; }
    void set_colorMultiplier(float value) { m_ColorMultiplier = value; }
    float get_fadeDuration() const { return m_FadeDuration; }
    void set_fadeDuration(float value) { m_FadeDuration = value; }
    // Field by field, each by its own equality (two NaN floats are equal).
    bool operator==(const ColorBlock& other) const;
};

class Selectable;

// Navigation.Mode, Selectable.Transition and Selectable.SelectionState;
// values are stored by scene data. The mode is tested as bits: 1 allows
// left and right, 2 up and down.
enum class NavigationMode : int32_t
{
    None = 0,
    Horizontal = 1,
    Vertical = 2,
    Automatic = 3,
    Explicit = 4,
};
enum class Transition : int32_t
{
    None = 0,
    ColorTint = 1,
    SpriteSwap = 2,
    Animation = 3,
};
enum class SelectionState : int32_t
{
    Normal = 0,
    Highlighted = 1,
    Pressed = 2,
    Disabled = 3,
};
VX_SCRIPT_ENUM(NavigationMode)
VX_SCRIPT_ENUM(Transition)
VX_SCRIPT_ENUM(SelectionState)

struct Navigation
{
    using Mode = NavigationMode;
    Mode m_Mode = Mode::None;
    vx::Ref<Selectable> m_SelectOnUp;
    vx::Ref<Selectable> m_SelectOnDown;
    vx::Ref<Selectable> m_SelectOnLeft;
    vx::Ref<Selectable> m_SelectOnRight;

    static Navigation defaultNavigation();
    Mode get_mode() const { return m_Mode; }
    void set_mode(Mode value) { m_Mode = value; }
    bool operator==(const Navigation& other) const;
};

class Selectable : public EventSystems::UIBehaviour,
                   public EventSystems::IPointerEnterHandler,
                   public EventSystems::IPointerExitHandler,
                   public EventSystems::IPointerDownHandler,
                   public EventSystems::IPointerUpHandler,
                   public EventSystems::ISelectHandler,
                   public EventSystems::IDeselectHandler,
                   public EventSystems::IMoveHandler
{
    VX_SCRIPT_CLASS(Selectable, EventSystems::UIBehaviour)

    using Transition = UI::Transition;
    using SelectionState = UI::SelectionState;

    Selectable();

    // In the order they were enabled; the list itself.
    static std::vector<vx::Ref<Selectable>>& allSelectables() { return s_List; }

    Navigation get_navigation() const { return m_Navigation; }
    void set_navigation(Navigation value);
    Transition get_transition() const { return m_Transition; }
    void set_transition(Transition value);
    ColorBlock get_colors() const { return m_Colors; }
    void set_colors(ColorBlock value);
    vx::Ref<Component> get_targetGraphic() const { return m_TargetGraphic; }
    void set_targetGraphic(vx::Ref<Component> value);
    bool get_interactable() const { return m_Interactable; }
    void set_interactable(bool value);

    virtual bool IsInteractable();
    vx::Ref<Selectable> FindSelectable(Vector3 dir);
    virtual vx::Ref<Selectable> FindSelectableOnLeft();
    virtual vx::Ref<Selectable> FindSelectableOnRight();
    virtual vx::Ref<Selectable> FindSelectableOnUp();
    virtual vx::Ref<Selectable> FindSelectableOnDown();
    virtual void OnMove(vx::Ref<EventSystems::AxisEventData> eventData) override;
    virtual void OnPointerDown(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void OnPointerUp(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void OnPointerEnter(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void OnPointerExit(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void OnSelect(vx::Ref<EventSystems::BaseEventData> eventData) override;
    virtual void OnDeselect(vx::Ref<EventSystems::BaseEventData> eventData) override;
    virtual void Select();

    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override { OnSetProperty(); }

protected:
    friend struct VxClassMembers_Selectable;

    SelectionState get_currentSelectionState() const { return m_CurrentSelectionState; }
    virtual void InstantClearState();
    virtual void DoStateTransition(SelectionState state, bool instant);
    bool IsHighlighted(const vx::Ref<EventSystems::BaseEventData>& eventData);
    bool IsPressed();
    void UpdateSelectionState(const vx::Ref<EventSystems::BaseEventData>& eventData);

    Navigation m_Navigation;
    Transition m_Transition = Transition::ColorTint;
    ColorBlock m_Colors;
    bool m_Interactable = true;
    vx::Ref<Component> m_TargetGraphic;
    bool m_GroupsAllowInteraction = true;
    SelectionState m_CurrentSelectionState = SelectionState::Normal;

private:
    void OnSetProperty() { InternalEvaluateAndTransitionToSelectionState(false); }
    void EvaluateAndTransitionToSelectionState(const vx::Ref<EventSystems::BaseEventData>& eventData);
    void InternalEvaluateAndTransitionToSelectionState(bool instant);
    void StartColorTween(Color targetColor, bool instant);
    void Navigate(const vx::Ref<EventSystems::AxisEventData>& eventData, const vx::Ref<Selectable>& sel);

    bool isPointerInside = false;
    bool isPointerDown = false;
    bool hasSelection = false;
    static std::vector<vx::Ref<Selectable>> s_List;
};
}
