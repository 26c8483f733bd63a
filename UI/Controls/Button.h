// Button: a selectable that raises its event when clicked with the left
// button or submitted; a submit also flashes the pressed look for the
// length of the colour fade, on unscaled time.
#pragma once

#include "Platform/ScriptRuntime/Enumerator.h"
#include "ScriptAPI/VexelEngine/VexelEvent.h"
#include "UI/Controls/Selectable.h"

namespace VexelEngine::UI
{
class ButtonClickedEvent : public Events::VexelEvent<>
{
    VX_SCRIPT_CLASS(ButtonClickedEvent, Events::VexelEvent<>)
};

class Button : public Selectable, public EventSystems::IPointerClickHandler, public EventSystems::ISubmitHandler
{
    VX_SCRIPT_CLASS(Button, Selectable)
    using ButtonClickedEvent = UI::ButtonClickedEvent;

    vx::Ref<ButtonClickedEvent> get_onClick() const { return m_OnClick; }
    void set_onClick(vx::Ref<ButtonClickedEvent> value) { m_OnClick = std::move(value); }

    virtual void OnPointerClick(vx::Ref<EventSystems::PointerEventData> eventData) override;
    virtual void OnSubmit(vx::Ref<EventSystems::BaseEventData> eventData) override;

private:
    friend struct VxClassMembers_Button;
    void Press();
    vx::Enumerator OnFinishSubmit();

    vx::Ref<ButtonClickedEvent> m_OnClick = vx::New<ButtonClickedEvent>();
};
}
