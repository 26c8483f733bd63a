// Toggle and ToggleGroup: an on/off switch that flips on a left click or a
// submit and fades its check mark in or out, and the group that makes its
// toggles exclusive. Listeners may disable or destroy toggles and groups
// from inside a change: the group walks a copy of its list and skips what
// has left it.
#pragma once

#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

#include "ScriptAPI/VexelEngine/VexelEvent.h"
#include "UI/Controls/CanvasUpdateRegistry.h"
#include "UI/Controls/Selectable.h"

namespace VexelEngine::UI
{
class ToggleGroup;

enum class ToggleTransition : int32_t
{
    None = 0,
    Fade = 1,
};
VX_SCRIPT_ENUM(ToggleTransition)

class ToggleEvent : public Events::VexelEvent<bool>
{
    VX_SCRIPT_CLASS(ToggleEvent, Events::VexelEvent<bool>)
};

class Toggle : public Selectable,
               public EventSystems::IPointerClickHandler,
               public EventSystems::ISubmitHandler,
               public ICanvasElement
{
    VX_SCRIPT_CLASS(Toggle, Selectable)
    using ToggleTransition = UI::ToggleTransition;
    using ToggleEvent = UI::ToggleEvent;

    ToggleTransition toggleTransition = ToggleTransition::Fade;
    // The check mark.
    vx::Ref<Component> graphic;
    vx::Ref<ToggleEvent> onValueChanged = vx::New<ToggleEvent>();

    vx::Ref<ToggleGroup> get_group() const { return m_Group; }
    void set_group(vx::Ref<ToggleGroup> value);
    bool get_isOn() const { return m_IsOn; }
    void set_isOn(bool value) { Set(value, true); }

    void Rebuild(CanvasUpdate) override {}
    vx::Ref<Transform> get_transform() override { return Component::get_transform(); }
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }
    virtual void OnPointerClick(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void OnSubmit(vx::Ref<EventSystems::BaseEventData> eventData) override;

    void OnEnable() override;
    void OnDisable() override;
    void Start() override { PlayEffect(true); }

private:
    friend struct VxClassMembers_Toggle;
    void Set(bool value, bool sendCallback = true);
    void SetToggleGroup(const vx::Ref<ToggleGroup>& newGroup, bool setMemberValue);
    void PlayEffect(bool instant);
    void InternalToggle();

    vx::Ref<ToggleGroup> m_Group;
    bool m_IsOn = false;
};

class ToggleGroup;

// The toggles of a group that are on, in list order, read as the walk goes
// rather than when the sequence was asked for: a sequence kept across
// changes yields the group's list as it stands at each walk.
class ActiveToggleSequence
{
public:
    class Iterator
    {
    public:
        using value_type = vx::Ref<Toggle>;
        using difference_type = std::ptrdiff_t;

        Iterator() = default;
        Iterator(const ToggleGroup* group, size_t index);
        vx::Ref<Toggle> operator*() const;
        Iterator& operator++();
        void operator++(int) { ++*this; }
        bool operator==(std::default_sentinel_t) const;

    private:
        // Moves on to the next toggle that is on, or past the list's end.
        void SkipOff();

        const ToggleGroup* m_Group = nullptr;
        size_t m_Index = 0;
    };

    explicit ActiveToggleSequence(vx::Ref<ToggleGroup> group) : m_Group(std::move(group)) {}
    Iterator begin() const { return Iterator(m_Group.Get(), 0); }
    std::default_sentinel_t end() const { return std::default_sentinel; }
    bool empty() const { return begin() == end(); }

private:
    vx::Ref<ToggleGroup> m_Group;
};

class ToggleGroup : public EventSystems::UIBehaviour
{
    VX_SCRIPT_CLASS(ToggleGroup, EventSystems::UIBehaviour)

    bool get_allowSwitchOff() const { return m_AllowSwitchOff; }
    void set_allowSwitchOff(bool value) { m_AllowSwitchOff = value; }

    // Turns every other registered toggle off; a toggle not registered
    // raises the argument error.
    void NotifyToggleOn(const vx::Ref<Toggle>& toggle);
    void RegisterToggle(const vx::Ref<Toggle>& toggle);
    void UnregisterToggle(const vx::Ref<Toggle>& toggle);
    bool AnyTogglesOn();
    // The toggles that are on, in list order, as the list stands when the
    // sequence is walked.
    ActiveToggleSequence ActiveToggles();
    void SetAllTogglesOff();
    const std::vector<vx::Ref<Toggle>>& Toggles() const { return m_Toggles; }
    // A group that goes lets go of its toggles: its list is out of the
    // script runtime's sight, so a toggle that still names the group would
    // keep the two alive for good.
    void OnDestroy() override;

private:
    friend struct VxClassMembers_ToggleGroup;
    void ValidateToggleIsInGroup(const vx::Ref<Toggle>& toggle);
    bool Contains(const Toggle* toggle) const;
    // Sets isOn on each listed toggle other than except, in index order.
    void SetOthers(const Toggle* except, bool value);

    bool m_AllowSwitchOff = false;
    std::vector<vx::Ref<Toggle>> m_Toggles;
};
}
