// Selectable's states, colour tint and navigation.
#include "UI/Controls/Selectable.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "ScriptAPI/VexelEngine/Animator.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Quaternion.h"
#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/RectTransform.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "UI/Controls/Graphic.h"
#include "UI/Controls/Image.h"
#include "UI/Controls/SetPropertyUtility.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"

namespace VexelEngine::UI
{
namespace
{
// Keeps a control's look in step with the pointer, the selection and its settings, and finds the
// neighbour a move should go to. Event handlers record what happened in three flags,
// UpdateSelectionState turns the flags into one state, and DoStateTransition shows it as a tint, a
// sprite or an animation trigger. Controls add themselves to the shared s_List when enabled, and
// FindSelectable searches that list by direction. OnEnable and OnDisable must stay paired, since
// they add and remove the entry, and OnDisable also clears the flags.
bool SameFloat(float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); }
// Compares channel by channel with NaN equal to NaN, so a colour holding NaN still equals its own
// copy, which plain == would deny.
bool SameColor(const Color& x, const Color& y)
{
    return SameFloat(x.r, y.r) && SameFloat(x.g, y.g) && SameFloat(x.b, y.b) && SameFloat(x.a, y.a);
}
// Modes are read as bit sets, so a mode that carries both axis bits navigates horizontally and
// vertically.
bool HasModeBit(NavigationMode mode, NavigationMode bit)
{
    return (static_cast<int32_t>(mode) & static_cast<int32_t>(bit)) != 0;
}
}

// The enabled selectables, in the order they were enabled; that order settles ties in
// FindSelectable.
std::vector<vx::Ref<Selectable>> Selectable::s_List;

// Disabled uses the same grey as pressed, but at about half alpha (128 / 255), which tells the two
// apart.
ColorBlock ColorBlock::defaultColorBlock()
{
    ColorBlock block;
    block.m_NormalColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    block.m_HighlightedColor = Color(245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f);
    block.m_PressedColor = Color(200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f);
    block.m_DisabledColor = Color(200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 128.0f / 255.0f);
    block.m_ColorMultiplier = 1.0f;
    block.m_FadeDuration = 0.1f;
    return block;
}

// The two plain numbers follow the same NaN rule as the colours. A field added to the block
// belongs here too, or a change to it alone would compare as equal.
bool ColorBlock::operator==(const ColorBlock& other) const
{
    return SameColor(m_NormalColor, other.m_NormalColor) && SameColor(m_HighlightedColor, other.m_HighlightedColor) &&
           SameColor(m_PressedColor, other.m_PressedColor) && SameColor(m_DisabledColor, other.m_DisabledColor) &&
           SameFloat(m_ColorMultiplier, other.m_ColorMultiplier) && SameFloat(m_FadeDuration, other.m_FadeDuration);
}

Navigation Navigation::defaultNavigation()
{
    Navigation navigation;
    navigation.m_Mode = NavigationMode::Automatic;
    return navigation;
}

// The neighbours count even when the mode does not use them: two automatic navigations with
// different m_SelectOnUp are unequal.
bool Navigation::operator==(const Navigation& other) const
{
    return m_Mode == other.m_Mode && m_SelectOnUp == other.m_SelectOnUp && m_SelectOnDown == other.m_SelectOnDown &&
           m_SelectOnLeft == other.m_SelectOnLeft && m_SelectOnRight == other.m_SelectOnRight;
}

Selectable::Selectable() : m_Navigation(Navigation::defaultNavigation()), m_Colors(ColorBlock::defaultColorBlock()) {}

// As in the setters that follow, up to set_animationTriggers, OnSetProperty runs only when the
// stored value really changed.
void Selectable::set_navigation(Navigation value)
{
    if (SetPropertyUtility::SetStruct(m_Navigation, value))
        OnSetProperty();
}

void Selectable::set_transition(Transition value)
{
    if (SetPropertyUtility::SetStruct(m_Transition, value))
        OnSetProperty();
}

void Selectable::set_colors(ColorBlock value)
{
    if (SetPropertyUtility::SetStruct(m_Colors, value))
        OnSetProperty();
}

void Selectable::set_targetGraphic(vx::Ref<Component> value)
{
    if (SetPropertyUtility::SetClass(m_TargetGraphic, value))
        OnSetProperty();
}

void Selectable::set_interactable(bool value)
{
    if (SetPropertyUtility::SetStruct(m_Interactable, value))
        OnSetProperty();
}

void Selectable::set_spriteState(SpriteState value)
{
    if (SetPropertyUtility::SetStruct(m_SpriteState, value))
        OnSetProperty();
}

void Selectable::set_animationTriggers(vx::Ref<AnimationTriggers> value)
{
    if (SetPropertyUtility::SetClass(m_AnimationTriggers, value))
        OnSetProperty();
}

// Null when the target graphic is some other kind of component, which DoSpriteSwap relies on to
// skip it.
vx::Ref<Image> Selectable::get_image() const { return vx::RefCast<Image>(m_TargetGraphic); }

// Assigns directly, without the OnSetProperty call of set_targetGraphic, so the new image takes on
// the state's look at the next transition.
void Selectable::set_image(vx::Ref<Image> value) { m_TargetGraphic = std::move(value); }

// Looked up on each call rather than cached, so an animator added later is found.
vx::Ref<Animator> Selectable::get_animator() { return GetComponent<Animator>(); }

// Needs both the control's own setting and the groups' answer, which is the one last cached by
// OnCanvasGroupChanged.
bool Selectable::IsInteractable() { return m_GroupsAllowInteraction && m_Interactable; }

// Keeps a graphic that is already assigned; otherwise the look is applied to one on the same game
// object, if there is one.
void Selectable::Awake()
{
    // A destroyed graphic counts as none.
    if (!m_TargetGraphic)
        m_TargetGraphic = GetComponent<Graphic>();
}

// Walks from this object towards the root and caches whether the groups allow interaction. A group
// that forbids it ends the walk with no, and one that ignores its parents ends it after its own
// object. So an interactable group with ignoreParentGroups shields the control from a forbidding
// group further up. With no groups at all the answer is yes.
void Selectable::OnCanvasGroupChanged()
{
    bool groupAllowInteraction = true;
    for (vx::Ref<Transform> t = get_transform(); t;)
    {
        // The same list is refilled for each level, so its entries count for this pass only.
        t->GetComponents<CanvasGroup>(m_CanvasGroupCache);
        // Every group of one game object counts, whatever their order.
        bool shouldBreak = false;
        for (int32_t i = 0; i < m_CanvasGroupCache->Count(); ++i)
        {
            const vx::Ref<CanvasGroup>& group = (*m_CanvasGroupCache)[i];
            if (!group->get_interactable())
            {
                groupAllowInteraction = false;
                shouldBreak = true;
            }
            if (group->get_ignoreParentGroups())
                shouldBreak = true;
        }
        if (shouldBreak)
            break;
        t = t->get_parent();
    }
    // A group change that makes no difference to this control starts no transition.
    if (groupAllowInteraction != m_GroupsAllowInteraction)
    {
        m_GroupsAllowInteraction = groupAllowInteraction;
        OnSetProperty();
    }
}

void Selectable::OnEnable()
{
    UIBehaviour::OnEnable();
    s_List.push_back(vx::Ref<Selectable>(this));
    // OnSelect records a selection even while the control is inactive, and this is where it gets
    // shown.
    m_CurrentSelectionState = hasSelection ? SelectionState::Highlighted : SelectionState::Normal;
    // Instant, so a control that appears does not fade in from an earlier tint.
    InternalEvaluateAndTransitionToSelectionState(true);
}

void Selectable::OnDisable()
{
    auto found = std::find_if(s_List.begin(), s_List.end(),
                              [this](const vx::Ref<Selectable>& entry) { return entry.Get() == this; });
    // Without an entry the list is left alone, so a disable with no enable before it removes
    // nothing.
    if (found != s_List.end())
        s_List.erase(found);
    InstantClearState();
    UIBehaviour::OnDisable();
}

// A press counts only while the pointer is over the control: dragging off ends Pressed though the
// button is still held, and dragging back restores it.
bool Selectable::IsPressed() { return IsActive() && isPointerInside && isPointerDown; }

// Being selected is enough on its own. Otherwise the pointer decides, and for pointer events it
// also matters which object holds the press. A pressed control is never highlighted as well.
bool Selectable::IsHighlighted(const vx::Ref<EventSystems::BaseEventData>& eventData)
{
    if (!IsActive() || IsPressed())
        return false;
    bool highlighted = hasSelection;
    if (vx::Ref<EventSystems::PointerEventData> pointer = vx::RefCast<EventSystems::PointerEventData>(eventData);
        !pointer.IsNull())
    {
        const vx::Ref<GameObject> pressed = pointer->get_pointerPress();
        const vx::Ref<GameObject> self = get_gameObject();
        // Three cases count: pressed here and dragged off, released here while the event still
        // names this object as pressed, and hovered with nothing pressed. Hovering while another
        // object holds the press fits none of them, so a drag that began elsewhere does not light
        // up this control.
        highlighted |= (isPointerDown && !isPointerInside && pressed == self) ||
                       (!isPointerDown && isPointerInside && pressed == self) ||
                       (!isPointerDown && isPointerInside && pressed == nullptr);
    }
    else
    {
        // Other events, such as selection, do not say who holds the press, so the pointer being
        // inside is enough.
        highlighted |= isPointerInside;
    }
    return highlighted;
}

// Pressed wins over Highlighted, and Highlighted over Normal. Disabled is not decided here but
// when the state is shown.
void Selectable::UpdateSelectionState(const vx::Ref<EventSystems::BaseEventData>& eventData)
{
    if (IsPressed())
        m_CurrentSelectionState = SelectionState::Pressed;
    else if (IsHighlighted(eventData))
        m_CurrentSelectionState = SelectionState::Highlighted;
    else
        m_CurrentSelectionState = SelectionState::Normal;
}

// Callers set their flag first. On an inactive control the flag stays recorded while the state and
// the look are left as they are.
void Selectable::EvaluateAndTransitionToSelectionState(const vx::Ref<EventSystems::BaseEventData>& eventData)
{
    if (!IsActive())
        return;
    UpdateSelectionState(eventData);
    InternalEvaluateAndTransitionToSelectionState(false);
}

void Selectable::InternalEvaluateAndTransitionToSelectionState(bool instant)
{
    SelectionState shown = m_CurrentSelectionState;
    // Disabled replaces only what is shown. m_CurrentSelectionState keeps the state underneath, so
    // it is still there when the control becomes interactable again.
    if (IsActive() && !IsInteractable())
        shown = SelectionState::Disabled;
    DoStateTransition(shown, instant);
}

// Gathers the tint, sprite and trigger name of the state, then applies the one that the transition
// mode asks for. The trigger names are read whatever the mode, so m_AnimationTriggers must be set
// even on a control that only tints.
void Selectable::DoStateTransition(SelectionState state, bool instant)
{
    Color tint(0.0f, 0.0f, 0.0f, 1.0f);
    vx::Ref<Sprite> transitionSprite;
    vx::String triggerName;
    switch (state)
    {
        // Normal names no sprite: the null that reaches DoSpriteSwap takes away the override of an
        // earlier state.
        case SelectionState::Normal:
            tint = m_Colors.m_NormalColor;
            triggerName = m_AnimationTriggers->get_normalTrigger();
            break;
        case SelectionState::Highlighted:
            tint = m_Colors.m_HighlightedColor;
            transitionSprite = m_SpriteState.m_HighlightedSprite;
            triggerName = m_AnimationTriggers->get_highlightedTrigger();
            break;
        case SelectionState::Pressed:
            tint = m_Colors.m_PressedColor;
            transitionSprite = m_SpriteState.m_PressedSprite;
            triggerName = m_AnimationTriggers->get_pressedTrigger();
            break;
        case SelectionState::Disabled:
            tint = m_Colors.m_DisabledColor;
            transitionSprite = m_SpriteState.m_DisabledSprite;
            triggerName = m_AnimationTriggers->get_disabledTrigger();
            break;
    }
    // An object inactive in the hierarchy shows no change; OnEnable applies the state when it
    // comes back.
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    switch (m_Transition)
    {
        case Transition::ColorTint:
        {
            // The multiplier scales alpha too: with 2, the default disabled alpha of 128 / 255
            // becomes about 1.004.
            const float k = m_Colors.m_ColorMultiplier;
            StartColorTween(Color(tint.r * k, tint.g * k, tint.b * k, tint.a * k), instant);
            break;
        }
        case Transition::SpriteSwap: DoSpriteSwap(transitionSprite); break;
        case Transition::Animation: TriggerAnimation(triggerName); break;
        case Transition::None: break;
    }
}

// Forgets the pointer and the selection and returns to a neutral look at once. It applies that
// look directly, because DoStateTransition returns early when the object is inactive in the
// hierarchy, as it can be while being disabled.
void Selectable::InstantClearState()
{
    isPointerInside = false;
    isPointerDown = false;
    hasSelection = false;
    const vx::String normalTrigger = m_AnimationTriggers->get_normalTrigger();
    switch (m_Transition)
    {
        // White rather than m_NormalColor: the control's tint is taken off, not set back to its
        // resting colour.
        case Transition::ColorTint: StartColorTween(Color(1.0f, 1.0f, 1.0f, 1.0f), true); break;
        case Transition::SpriteSwap: DoSpriteSwap(nullptr); break;
        case Transition::Animation: TriggerAnimation(normalTrigger); break;
        case Transition::None: break;
    }
}

// Sets only the override, so the image keeps its own sprite and shows it again once the override
// is null.
void Selectable::DoSpriteSwap(vx::Ref<Sprite> newSprite)
{
    if (vx::Ref<Image> target = get_image())
        target->set_overrideSprite(std::move(newSprite));
}

void Selectable::TriggerAnimation(const vx::String& triggername)
{
    vx::Ref<Animator> animator = get_animator();
    // Covers the cases with nothing to trigger: no animator, a disabled one, one without a
    // controller, or a state whose trigger name is empty.
    if (!animator || !animator->get_enabled() || !animator->get_isActiveAndEnabled() ||
        !animator->get_runtimeAnimatorController() || vx::String::IsNullOrEmpty(triggername))
        return;
    // An animator trigger stays set until a transition consumes it, so one left from an earlier
    // state could fire after the new one. All four are cleared before the new one is set.
    animator->ResetTrigger(m_AnimationTriggers->get_normalTrigger());
    animator->ResetTrigger(m_AnimationTriggers->get_pressedTrigger());
    animator->ResetTrigger(m_AnimationTriggers->get_highlightedTrigger());
    animator->ResetTrigger(m_AnimationTriggers->get_disabledTrigger());
    animator->SetTrigger(triggername);
}

void Selectable::StartColorTween(Color targetColor, bool instant)
{
    if (!m_TargetGraphic)
        return;
    // The target is held as a plain component, so one that cannot cross-fade is passed over. A
    // duration of 0 makes the change immediate.
    if (auto* target = dynamic_cast<ICrossFadeTarget*>(m_TargetGraphic.Get()))
        target->CrossFadeColor(targetColor, instant ? 0.0f : m_Colors.m_FadeDuration, true, true);
}

void Selectable::OnPointerDown(vx::Ref<EventSystems::PointerEventData> eventData)
{
    if (eventData->button != EventSystems::InputButton::Left)
        return;
    // Without a current event system there is nothing to select with.
    if (IsInteractable() && m_Navigation.m_Mode != NavigationMode::None && EventSystems::EventSystem::get_current())
        EventSystems::EventSystem::get_current()->SetSelectedGameObject(get_gameObject(), eventData);
    // Set even when the control is not interactable, and after the selection above, so the
    // evaluation that follows has the last word. An interactable control with the pointer inside
    // ends up Pressed, not just Highlighted.
    isPointerDown = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerUp(vx::Ref<EventSystems::PointerEventData> eventData)
{
    // Has to match the button test in OnPointerDown, or releasing another button would end a left
    // press.
    if (eventData->button != EventSystems::InputButton::Left)
        return;
    isPointerDown = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerEnter(vx::Ref<EventSystems::PointerEventData> eventData)
{
    isPointerInside = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnPointerExit(vx::Ref<EventSystems::PointerEventData> eventData)
{
    isPointerInside = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnSelect(vx::Ref<EventSystems::BaseEventData> eventData)
{
    hasSelection = true;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::OnDeselect(vx::Ref<EventSystems::BaseEventData> eventData)
{
    hasSelection = false;
    EvaluateAndTransitionToSelectionState(eventData);
}

void Selectable::Select()
{
    vx::Ref<EventSystems::EventSystem> system = EventSystems::EventSystem::get_current();
    // Selecting from within a selection change would nest one in the other, so a request made at
    // that time is dropped, not put off.
    if (!system || system->get_alreadySelecting())
        return;
    system->SetSelectedGameObject(get_gameObject());
}

// Scales dir until its larger component is 1, which puts the point on the rectangle's edge. For a
// rectangle of 100 by 40 centred on the origin, (0.6, 0.8) becomes (0.75, 1) and gives (37.5, 20),
// on the top edge. The result is in the rectangle's local space.
Vector3 Selectable::GetPointOnRectEdge(const vx::Ref<RectTransform>& rect, Vector2 dir)
{
    if (!rect)
        return Vector3(0.0f, 0.0f, 0.0f);
    // A zero direction would divide by zero; left as it is, it gives the centre.
    if (!(dir == Vector2(0.0f, 0.0f)))
    {
        const float larger = std::max(std::fabs(dir.x), std::fabs(dir.y));
        dir = Vector2(dir.x / larger, dir.y / larger);
    }
    const Rect area = rect->get_rect();
    const Vector2 point = area.center() + Vector2::Scale(area.size(), Vector2(dir.x * 0.5f, dir.y * 0.5f));
    return Vector3(point.x, point.y, 0.0f);
}

// Finds the best neighbour along a world direction, measuring from this control's edge to the
// centre of each candidate. Candidates that are not ahead are dropped and the highest score wins.
// Returns null when nothing qualifies.
vx::Ref<Selectable> Selectable::FindSelectable(Vector3 dir)
{
    dir = dir.normalized();
    vx::Ref<Transform> transform = get_transform();
    // The direction in the control's own frame, where its rectangle lies.
    const Vector3 localDir = Quaternion::Inverse(transform->get_rotation()) * dir;
    // Starting from the edge makes distances count from where the control ends, so its own width
    // or height does not distort the scores.
    const Vector3 start = transform->TransformPoint(
        GetPointOnRectEdge(vx::RefCast<RectTransform>(transform), Vector2(localDir.x, localDir.y)));
    // Lower than any real score, so the first candidate that qualifies is taken.
    float bestScore = -std::numeric_limits<float>::infinity();
    vx::Ref<Selectable> bestPick;
    // By index, the count read each step: a control's own IsInteractable
    // may enable or disable selectables on the way.
    for (size_t i = 0; i < s_List.size(); ++i)
    {
        // A copy, not a reference into the list: IsInteractable may make the list grow or shrink,
        // and a reference could then dangle.
        vx::Ref<Selectable> sel = s_List[i];
        // Mode None takes a control out as a target too, not only as a starting point.
        if (sel.Get() == this || !sel || !sel->IsInteractable() || sel->m_Navigation.m_Mode == NavigationMode::None)
            continue;
        vx::Ref<Transform> selTransform = sel->get_transform();
        // A candidate without a rectangle is measured from its origin.
        Vector3 center(0.0f, 0.0f, 0.0f);
        if (vx::Ref<RectTransform> selRect = vx::RefCast<RectTransform>(selTransform))
        {
            const Vector2 c = selRect->get_rect().center();
            center = Vector3(c.x, c.y, 0.0f);
        }
        const Vector3 position = selTransform->TransformPoint(center);
        const Vector3 offset(position.x - start.x, position.y - start.y, position.z - start.z);
        const float dot = Vector3::Dot(dir, offset);
        // Negated so that NaN is dropped as well. A candidate exactly at the start point also goes
        // here, before its zero distance could become the divisor.
        if (!(dot > 0.0f))
            continue;
        // Equals the cosine of the angle divided by the distance, so near and straight ahead both
        // help. Moving right, an offset of (100, 0) scores 100 / 10000 = 0.01 and one of (80, 60)
        // scores 0.008. One of (50, 50) scores 50 / 5000 = 0.01: being nearer makes up for the
        // angle.
        const float score = dot / offset.sqrMagnitude();
        // Strictly greater, so on a tie the control enabled earlier is kept.
        if (score > bestScore)
        {
            bestScore = score;
            bestPick = sel;
        }
    }
    return bestPick;
}

// Explicit mode returns the assigned neighbour as it is, null included, and does not fall back to
// a search. In other modes the horizontal bit decides whether to search at all.
vx::Ref<Selectable> Selectable::FindSelectableOnLeft()
{
    if (m_Navigation.m_Mode == NavigationMode::Explicit)
        return m_Navigation.m_SelectOnLeft;
    // Left is the control's own left turned into world space: with a rotation of 90 degrees about
    // z the search goes along (0, -1, 0), which is down.
    if (HasModeBit(m_Navigation.m_Mode, NavigationMode::Horizontal))
        return FindSelectable(get_transform()->get_rotation() * Vector3(-1.0f, 0.0f, 0.0f));
    return nullptr;
}

vx::Ref<Selectable> Selectable::FindSelectableOnRight()
{
    if (m_Navigation.m_Mode == NavigationMode::Explicit)
        return m_Navigation.m_SelectOnRight;
    if (HasModeBit(m_Navigation.m_Mode, NavigationMode::Horizontal))
        return FindSelectable(get_transform()->get_rotation() * Vector3(1.0f, 0.0f, 0.0f));
    return nullptr;
}

// Up and down follow the same pattern as left and right, with the vertical bit as the condition.
vx::Ref<Selectable> Selectable::FindSelectableOnUp()
{
    if (m_Navigation.m_Mode == NavigationMode::Explicit)
        return m_Navigation.m_SelectOnUp;
    if (HasModeBit(m_Navigation.m_Mode, NavigationMode::Vertical))
        return FindSelectable(get_transform()->get_rotation() * Vector3(0.0f, 1.0f, 0.0f));
    return nullptr;
}

vx::Ref<Selectable> Selectable::FindSelectableOnDown()
{
    if (m_Navigation.m_Mode == NavigationMode::Explicit)
        return m_Navigation.m_SelectOnDown;
    if (HasModeBit(m_Navigation.m_Mode, NavigationMode::Vertical))
        return FindSelectable(get_transform()->get_rotation() * Vector3(0.0f, -1.0f, 0.0f));
    return nullptr;
}

// The finders are virtual, so a subclass can hold back a direction by returning null, which leaves
// the selection where it is.
void Selectable::OnMove(vx::Ref<EventSystems::AxisEventData> eventData)
{
    switch (eventData->moveDir)
    {
        case EventSystems::MoveDirection::Left: Navigate(eventData, FindSelectableOnLeft()); break;
        case EventSystems::MoveDirection::Up: Navigate(eventData, FindSelectableOnUp()); break;
        case EventSystems::MoveDirection::Right: Navigate(eventData, FindSelectableOnRight()); break;
        case EventSystems::MoveDirection::Down: Navigate(eventData, FindSelectableOnDown()); break;
        case EventSystems::MoveDirection::None: break;
    }
}

void Selectable::Navigate(const vx::Ref<EventSystems::AxisEventData>& eventData, const vx::Ref<Selectable>& sel)
{
    // The finders do not test whether an assigned neighbour is active, so that is done here.
    if (sel && sel->IsActive())
        eventData->set_selectedObject(sel->get_gameObject());
}

VX_REGISTER_ENUM(NavigationMode, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(Transition, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(SelectionState, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_CLASS(AnimationTriggers, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    // Marks the class as storable, so that a control's m_AnimationTriggers can be saved along with
    // the control.
    VX_CLASS_FLAGS(vx::kClassSerializable);
    VX_FIELD(m_NormalTrigger, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    // A former name lets data saved under it still load into this field. Such strings have to
    // match that data exactly, so they do not change when the field is renamed.
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("normalTrigger"));
    VX_FIELD(m_HighlightedTrigger, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("highlightedTrigger"));
    // With two former names, data saved under either one ends up in the highlighted trigger.
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("m_SelectedTrigger"));
    VX_FIELD(m_PressedTrigger, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("pressedTrigger"));
    VX_FIELD(m_DisabledTrigger, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("disabledTrigger"));
}
VX_REGISTER_CLASS(ColorBlock, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_CLASS_FLAGS(vx::kClassSerializable);
    VX_FIELD(m_NormalColor, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("normalColor"));
    VX_FIELD(m_HighlightedColor, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("highlightedColor"));
    // Data saved as a selected colour loads as the highlighted one, as with the trigger above and
    // the sprite below.
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("m_SelectedColor"));
    VX_FIELD(m_PressedColor, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("pressedColor"));
    VX_FIELD(m_DisabledColor, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("disabledColor"));
    // Has no former name, so it loads only under its present one.
    VX_FIELD(m_ColorMultiplier, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_FadeDuration, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("fadeDuration"));
}
VX_REGISTER_CLASS(Navigation, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_CLASS_FLAGS(vx::kClassSerializable);
    VX_FIELD(m_Mode, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("mode"));
    // The four neighbours are stored whatever the mode, so switching away from explicit navigation
    // and back does not lose them.
    VX_FIELD(m_SelectOnUp, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("selectOnUp"));
    VX_FIELD(m_SelectOnDown, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("selectOnDown"));
    VX_FIELD(m_SelectOnLeft, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("selectOnLeft"));
    VX_FIELD(m_SelectOnRight, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("selectOnRight"));
}
VX_REGISTER_CLASS(SpriteState, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_CLASS_FLAGS(vx::kClassSerializable);
    VX_FIELD(m_HighlightedSprite, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("m_SelectedSprite"));
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("highlightedSprite"));
    VX_FIELD(m_PressedSprite, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("pressedSprite"));
    VX_FIELD(m_DisabledSprite, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("disabledSprite"));
}
// Registers settings, not running state: the pointer and selection flags, the cached group answer
// and s_List are left out and are built up again at run time.
VX_REGISTER_CLASS(Selectable, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_METHOD(OnDidApplyAnimationProperties);
    // Registration order is the stored order.
    VX_FIELD(m_Navigation, vx::kFieldPrivate);
    // An attribute line names no field and applies to the VX_FIELD above it, so the lines of one
    // field must stay together.
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("navigation"));
    VX_FIELD(m_Transition, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("transition"));
    VX_FIELD(m_Colors, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("colors"));
    VX_FIELD(m_SpriteState, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("spriteState"));
    VX_FIELD(m_AnimationTriggers, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("animationTriggers"));
    VX_FIELD(m_Interactable, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(TooltipAttribute, vx::String("Can the Selectable be interacted with?"));
    VX_FIELD(m_TargetGraphic, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("m_HighlightGraphic"));
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("highlightGraphic"));
    // Methods are registered under their own names, so renaming one in the class means renaming it
    // here.
    VX_METHOD(get_transition);
    VX_METHOD(set_transition);
    VX_METHOD(get_interactable);
    VX_METHOD(set_interactable);
    VX_METHOD(get_targetGraphic);
    VX_METHOD(set_targetGraphic);
    VX_METHOD(IsInteractable);
    VX_METHOD(FindSelectableOnLeft);
    VX_METHOD(FindSelectableOnRight);
    VX_METHOD(FindSelectableOnUp);
    VX_METHOD(FindSelectableOnDown);
    VX_METHOD(OnMove);
    VX_METHOD(OnPointerDown);
    VX_METHOD(OnPointerUp);
    VX_METHOD(OnPointerEnter);
    VX_METHOD(OnPointerExit);
    VX_METHOD(OnSelect);
    VX_METHOD(OnDeselect);
    VX_METHOD(Select);
    VX_METHOD(Awake);
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
    VX_METHOD(OnCanvasGroupChanged);
}
}
