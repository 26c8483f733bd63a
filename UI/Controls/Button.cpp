// Button's press, click, submit and the submit flash.
#include "UI/Controls/Button.h"

#include "ScriptAPI/VexelEngine/ScriptAttributes.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

namespace VexelEngine::UI
{
// Invokes the click listeners for a left click or a submit. Both handlers go through Press, which
// does nothing while the button is inactive or not interactable. A submit then shows the pressed
// state and starts a coroutine that ends it after the fade time.
void Button::Press()
{
    if (!IsActive() || !IsInteractable())
        return;
    m_OnClick->Invoke();
}

void Button::OnPointerClick(vx::Ref<EventSystems::PointerEventData> eventData)
{
    if (eventData->button != EventSystems::InputButton::Left)
        return;
    Press();
}

void Button::OnSubmit(vx::Ref<EventSystems::BaseEventData>)
{
    Press();
    // A listener may have disabled the button.
    if (!IsActive() || !IsInteractable())
        return;
    DoStateTransition(SelectionState::Pressed, false);
    StartCoroutine(OnFinishSubmit());
}

vx::Enumerator Button::OnFinishSubmit()
{
    const float fadeTime = m_Colors.m_FadeDuration;
    float elapsedTime = 0.0f;
    // Waits one frame per pass; a fade duration of zero skips the wait.
    while (elapsedTime < fadeTime)
    {
        elapsedTime += Time::unscaledDeltaTime();
        co_yield nullptr;
    }
    // The state is read now, not saved before the wait, so changes made meanwhile are respected.
    DoStateTransition(get_currentSelectionState(), false);
}

VX_REGISTER_CLASS(ButtonClickedEvent, "VexelEngine.UI", EventSystems::kUIAssembly) {}
VX_REGISTER_CLASS(Button, "VexelEngine.UI", EventSystems::kUIAssembly)
{
    VX_FIELD(m_OnClick, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD_ATTRIBUTE(FormerlySerializedAsAttribute, vx::String("onClick"));
    VX_METHOD(get_onClick);
    VX_METHOD(set_onClick);
    VX_METHOD(OnPointerClick);
    VX_METHOD(OnSubmit);
}
}
