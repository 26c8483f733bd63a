// Selectable: the base of the interactive controls. Pointer and selection
// events set three flags; the flags and interactability (its own and the
// canvas groups' above it) give one of four selection states, shown by a
// colour tint of the target; directional move events pick the neighbour to
// select among all enabled selectables, measured from the edge of the
// control's rectangle to the centres of the others'.
//
// The tint's target is any component that takes a cross-fade
// (ICrossFadeTarget): a graphic, by default the game object's own. Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptAPI/VexelEngine/CanvasGroup.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/Sprite.h"
#include "ScriptAPI/VexelEngine/Vector.h"
#include "UI/EventSystems/ExecuteEvents.h"

namespace VexelEngine
{
class Animator;
class RectTransform;
}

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
    VX_SCRIPT_STRUCT(ColorBlock)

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

// The sprites a sprite swap shows; the normal state shows the image's own.
struct SpriteState
{
    VX_SCRIPT_STRUCT(SpriteState)

    vx::Ref<Sprite> m_HighlightedSprite;
    vx::Ref<Sprite> m_PressedSprite;
    vx::Ref<Sprite> m_DisabledSprite;

    vx::Ref<Sprite> get_highlightedSprite() const { return m_HighlightedSprite; }
    void set_highlightedSprite(vx::Ref<Sprite> value) { m_HighlightedSprite = std::move(value); }
    vx::Ref<Sprite> get_pressedSprite() const { return m_PressedSprite; }
    void set_pressedSprite(vx::Ref<Sprite> value) { m_PressedSprite = std::move(value); }
    vx::Ref<Sprite> get_disabledSprite() const { return m_DisabledSprite; }
    void set_disabledSprite(vx::Ref<Sprite> value) { m_DisabledSprite = std::move(value); }
    // Sprite by sprite, by the engine's object equality: a destroyed
    // sprite is the same as none.
    bool operator==(const SpriteState& other) const
    {
        return m_HighlightedSprite == other.m_HighlightedSprite && m_PressedSprite == other.m_PressedSprite &&
               m_DisabledSprite == other.m_DisabledSprite;
    }
};

// The animator triggers an animation transition sets, one per state.
class AnimationTriggers : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(AnimationTriggers, vx::ScriptObject)

    static constexpr const char* kDefaultNormalAnimName = "Normal";
    static constexpr const char* kDefaultSelectedAnimName = "Highlighted";
    static constexpr const char* kDefaultPressedAnimName = "Pressed";
    static constexpr const char* kDefaultDisabledAnimName = "Disabled";

    vx::String get_normalTrigger() const { return m_NormalTrigger; }
    void set_normalTrigger(vx::String value) { m_NormalTrigger = std::move(value); }
    vx::String get_highlightedTrigger() const { return m_HighlightedTrigger; }
    void set_highlightedTrigger(vx::String value) { m_HighlightedTrigger = std::move(value); }
    vx::String get_pressedTrigger() const { return m_PressedTrigger; }
    void set_pressedTrigger(vx::String value) { m_PressedTrigger = std::move(value); }
    vx::String get_disabledTrigger() const { return m_DisabledTrigger; }
    void set_disabledTrigger(vx::String value) { m_DisabledTrigger = std::move(value); }

private:
    friend struct VxClassMembers_AnimationTriggers;
    vx::String m_NormalTrigger = vx::String(kDefaultNormalAnimName);
    vx::String m_HighlightedTrigger = vx::String(kDefaultSelectedAnimName);
    vx::String m_PressedTrigger = vx::String(kDefaultPressedAnimName);
    vx::String m_DisabledTrigger = vx::String(kDefaultDisabledAnimName);
};

class Selectable;
class Image;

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
    VX_SCRIPT_STRUCT(Navigation)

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
    SpriteState get_spriteState() const { return m_SpriteState; }
    void set_spriteState(SpriteState value);
    vx::Ref<AnimationTriggers> get_animationTriggers() const { return m_AnimationTriggers; }
    void set_animationTriggers(vx::Ref<AnimationTriggers> value);
    // The target graphic when it is an image; set, it becomes the target.
    vx::Ref<Image> get_image() const;
    void set_image(vx::Ref<Image> value);
    vx::Ref<Animator> get_animator();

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

    // Without a target graphic, the game object's first graphic.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override { OnSetProperty(); }
    // Whether the canvas groups above allow interaction, walked up to the
    // first level with a group that forbids it or ignores its parents.
    void OnCanvasGroupChanged() override;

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
    SpriteState m_SpriteState;
    vx::Ref<AnimationTriggers> m_AnimationTriggers = vx::New<AnimationTriggers>();
    bool m_GroupsAllowInteraction = true;
    SelectionState m_CurrentSelectionState = SelectionState::Normal;

private:
    void OnSetProperty() { InternalEvaluateAndTransitionToSelectionState(false); }
    void EvaluateAndTransitionToSelectionState(const vx::Ref<EventSystems::BaseEventData>& eventData);
    void InternalEvaluateAndTransitionToSelectionState(bool instant);
    void StartColorTween(Color targetColor, bool instant);
    void DoSpriteSwap(vx::Ref<Sprite> newSprite);
    void TriggerAnimation(const vx::String& triggername);
    void Navigate(const vx::Ref<EventSystems::AxisEventData>& eventData, const vx::Ref<Selectable>& sel);
    // The point of the rectangle's border in the direction, in its local
    // space (its centre for no direction; the origin without a rectangle).
    static Vector3 GetPointOnRectEdge(const vx::Ref<RectTransform>& rect, Vector2 dir);

    bool isPointerInside = false;
    bool isPointerDown = false;
    bool hasSelection = false;
    vx::Ref<vx::List<vx::Ref<CanvasGroup>>> m_CanvasGroupCache = vx::New<vx::List<vx::Ref<CanvasGroup>>>();
    static std::vector<vx::Ref<Selectable>> s_List;
};
}
