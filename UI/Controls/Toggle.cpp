// Toggle's value, group membership and check-mark effect, and the group's
// exclusivity.
#include "UI/Controls/Toggle.h"

#include <algorithm>

#include "Platform/ScriptRuntime/StringFormat.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

namespace VexelEngine::UI
{
// Keeps a toggle's on state, its check-mark graphic and its group consistent with one another.
// Clicks and submits pass through InternalToggle, and Set then stores the state, lets the group
// object or switch the other members off, fades the graphic and calls the listeners. Toggles enter
// the group's list when enabled and leave it when disabled, and a toggle must be in that list
// before it calls NotifyToggleOn. ActiveToggles walks the same list lazily, stopping at the
// members that are on.
void Toggle::set_group(vx::Ref<ToggleGroup> value)
{
    SetToggleGroup(value, true);
    PlayEffect(true);
}

void Toggle::Set(bool value, bool sendCallback)
{
    if (m_IsOn == value)
        return;
    // Stored before the group is consulted, so that when the others are switched off, AnyTogglesOn
    // already finds this one on and lets them stay off.
    m_IsOn = value;
    if (m_Group && IsActive())
    {
        // The last toggle on in a group that forbids switching off is turned back on. With only A
        // on, Set(false) clears A, finds no toggle on and restores true.
        if (m_IsOn || (!m_Group->AnyTogglesOn() && !m_Group->get_allowSwitchOff()))
        {
            m_IsOn = true;
            m_Group->NotifyToggleOn(vx::Ref<Toggle>(this));
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    // Passes the settled state, not the requested one, so a refused switch-off reports true.
    if (sendCallback)
        onValueChanged->Invoke(m_IsOn);
}

// Moves the toggle from its current group to newGroup. With setMemberValue false m_Group is left
// alone, which lets OnDisable leave the list yet remember the group for the next OnEnable.
void Toggle::SetToggleGroup(const vx::Ref<ToggleGroup>& newGroup, bool setMemberValue)
{
    vx::Ref<ToggleGroup> oldGroup = m_Group;
    // Left even when the group's engine object is gone (it tests as null
    // then): the group's script object would hold this toggle otherwise.
    if (!m_Group.IsNull())
        m_Group->UnregisterToggle(vx::Ref<Toggle>(this));
    if (setMemberValue)
        m_Group = newGroup;
    // In OnDisable m_Group is still set here, so the IsActive test is what keeps the toggle from
    // joining again.
    if (m_Group && IsActive())
        m_Group->RegisterToggle(vx::Ref<Toggle>(this));
    // Joining a different group while on switches its other members off. It must follow the
    // registration, since NotifyToggleOn throws for a toggle that is not in the list.
    if (newGroup && !(newGroup == oldGroup) && m_IsOn && IsActive())
        m_Group->NotifyToggleOn(vx::Ref<Toggle>(this));
}

void Toggle::PlayEffect(bool instant)
{
    if (!graphic)
        return;
    // A graphic that does not implement ICrossFadeTarget is left as it is. Otherwise alpha goes to
    // 1 or 0, at once or over a duration of 0.1.
    if (auto* target = dynamic_cast<ICrossFadeTarget*>(graphic.Get()))
        target->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::InternalToggle()
{
    if (!IsActive() || !IsInteractable())
        return;
    set_isOn(!get_isOn());
}

void Toggle::OnPointerClick(vx::Ref<EventSystems::PointerEventData> eventData)
{
    if (eventData->button != EventSystems::InputButton::Left)
        return;
    InternalToggle();
}

void Toggle::OnSubmit(vx::Ref<EventSystems::BaseEventData>) { InternalToggle(); }

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    SetToggleGroup(m_Group, false);
    // Instant, so the check mark shows the stored state without a fade when the toggle appears.
    PlayEffect(true);
}

void Toggle::OnDisable()
{
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

void ToggleGroup::OnDestroy()
{
    m_Toggles.clear();
    UIBehaviour::OnDestroy();
}

// Compares script objects by address, so an entry can still be found after its engine object is
// gone. UnregisterToggle matches the same way.
bool ToggleGroup::Contains(const Toggle* toggle) const
{
    return std::any_of(m_Toggles.begin(), m_Toggles.end(),
                       [toggle](const vx::Ref<Toggle>& entry) { return entry.Get() == toggle; });
}

void ToggleGroup::ValidateToggleIsInGroup(const vx::Ref<Toggle>& toggle)
{
    if (toggle.IsNull() || !Contains(toggle.Get()))
        throw vx::ArgumentException(vx::FormatComposite(vx::String("Toggle {0} is not part of ToggleGroup {1}"),
                                                        {vx::Variant(vx::Ref<vx::ScriptObject>(toggle)),
                                                         vx::Variant(vx::Ref<vx::ScriptObject>(this))}));
}

// Sets each listed toggle but except to value. A null except spares no live member, which
// SetAllTogglesOff relies on.
void ToggleGroup::SetOthers(const Toggle* except, bool value)
{
    // A copy, kept alive: listeners may disable or destroy toggles, or this
    // group, on the way. What has left the list meanwhile is passed over.
    vx::Ref<ToggleGroup> self(this);
    const std::vector<vx::Ref<Toggle>> toggles = m_Toggles;
    for (const vx::Ref<Toggle>& toggle : toggles)
    {
        if (toggle.Get() == except || !toggle || !Contains(toggle.Get()))
            continue;
        toggle->set_isOn(value);
    }
}

void ToggleGroup::NotifyToggleOn(const vx::Ref<Toggle>& toggle)
{
    ValidateToggleIsInGroup(toggle);
    SetOthers(toggle.Get(), false);
}

void ToggleGroup::RegisterToggle(const vx::Ref<Toggle>& toggle)
{
    // Keeps the list free of duplicates, so the single erase in UnregisterToggle is enough to
    // remove a toggle.
    if (!Contains(toggle.Get()))
        m_Toggles.push_back(toggle);
}

void ToggleGroup::UnregisterToggle(const vx::Ref<Toggle>& toggle)
{
    auto found = std::find_if(m_Toggles.begin(), m_Toggles.end(),
                              [&](const vx::Ref<Toggle>& entry) { return entry.Get() == toggle.Get(); });
    if (found != m_Toggles.end())
        m_Toggles.erase(found);
}

bool ToggleGroup::AnyTogglesOn()
{
    for (const vx::Ref<Toggle>& toggle : m_Toggles)
        if (!toggle.IsNull() && toggle->get_isOn())
            return static_cast<bool>(toggle);
    return false;
}

ActiveToggleSequence ToggleGroup::ActiveToggles()
{
    return ActiveToggleSequence(vx::Ref<ToggleGroup>(this));
}

// Starts on the first toggle that is on. For a list of off, on, off, on the iterator stops at
// indexes 1 and 3 and ends at 4.
ActiveToggleSequence::Iterator::Iterator(const ToggleGroup* group, size_t index) : m_Group(group), m_Index(index)
{
    SkipOff();
}

// Valid only before the end is reached, as the index is not checked here.
vx::Ref<Toggle> ActiveToggleSequence::Iterator::operator*() const
{
    return m_Group->Toggles()[m_Index];
}

ActiveToggleSequence::Iterator& ActiveToggleSequence::Iterator::operator++()
{
    ++m_Index;
    SkipOff();
    return *this;
}

bool ActiveToggleSequence::Iterator::operator==(std::default_sentinel_t) const
{
    // Measured against the list's present size, so a list that shrinks during the walk ends it. A
    // null group counts as the end at once.
    return m_Group == nullptr || m_Index >= m_Group->Toggles().size();
}

void ActiveToggleSequence::Iterator::SkipOff()
{
    // The list is read afresh at every step: a toggle's handler may have
    // changed it since the last one.
    while (m_Group != nullptr && m_Index < m_Group->Toggles().size())
    {
        const vx::Ref<Toggle>& toggle = m_Group->Toggles()[m_Index];
        if (!toggle.IsNull() && toggle->get_isOn())
            return;
        ++m_Index;
    }
}

void ToggleGroup::SetAllTogglesOff()
{
    const bool oldAllowSwitchOff = m_AllowSwitchOff;
    // Without this, Set would turn the last toggle back on in a group that forbids switching off.
    // The group's own setting returns once all have been visited.
    m_AllowSwitchOff = true;
    SetOthers(nullptr, false);
    m_AllowSwitchOff = oldAllowSwitchOff;
}

VX_REGISTER_ENUM(ToggleTransition, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_CLASS(ToggleEvent, "VexelEngine.UI", EventSystems::kUIAssembly) {}
VX_REGISTER_CLASS(Toggle, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_FIELD(toggleTransition);
    VX_FIELD(graphic);
    VX_FIELD(m_Group, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(onValueChanged);
    VX_FIELD(m_IsOn, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    // Lets data saved under the earlier field name load into m_IsOn.
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("m_IsActive"));
    VX_FIELD_ATTRIBUTE(TooltipAttribute, vx::String("Is the toggle currently on or off?"));
    VX_METHOD(get_group);
    VX_METHOD(set_group);
    VX_METHOD(get_isOn);
    VX_METHOD(set_isOn);
    VX_METHOD(OnPointerClick);
    VX_METHOD(OnSubmit);
    VX_METHOD(OnEnable);
    VX_METHOD(OnDisable);
    VX_METHOD(Start);
}
VX_REGISTER_CLASS(ToggleGroup, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    // The member list is not registered as a field; it is filled at run time as toggles register
    // themselves.
    VX_FIELD(m_AllowSwitchOff, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_METHOD(get_allowSwitchOff);
    VX_METHOD(set_allowSwitchOff);
    VX_METHOD(AnyTogglesOn);
    VX_METHOD(SetAllTogglesOff);
    VX_METHOD(OnDestroy);
}
}
