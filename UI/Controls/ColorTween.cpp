// The colour tween's steps and the runner's one coroutine per owner.
#include "UI/Controls/ColorTween.h"

#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/GameObject.h"
#include "ScriptAPI/VexelEngine/Mathf.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "UI/EventSystems/EventData.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

namespace VexelEngine::UI
{
void ColorTween::TweenValue(float floatPercentage) const
{
    if (!ValidTarget())
        return;
    // All four channels are blended, then those the mode leaves out are put back to the start. In
    // Alpha mode, from (1, 0, 0, 1) to (0, 0, 0, 0) at 0.25, the callback gets (1, 0, 0, 0.75).
    Color color = Color::Lerp(m_StartColor, m_TargetColor, floatPercentage);
    if (m_TweenMode == ColorTweenMode::Alpha)
    {
        color.r = m_StartColor.r;
        color.g = m_StartColor.g;
        color.b = m_StartColor.b;
    }
    else if (m_TweenMode == ColorTweenMode::RGB)
    {
        color.a = m_StartColor.a;
    }
    m_Target->Invoke(color);
}

void ColorTween::AddOnChangedCallback(const vx::Ref<Events::VexelAction<Color>>& callback)
{
    // Created with the first callback. A copy of the tween made afterwards shares this event,
    // because m_Target is a reference.
    if (m_Target.IsNull())
        m_Target = vx::New<ColorTweenCallback>();
    m_Target->AddListener(callback);
}

void ColorTweenRunner::StartTween(const ColorTween& info)
{
    if (!m_CoroutineContainer)
    {
        Debug::LogWarning(vx::String("Coroutine container not configured... did you forget to call Init?"));
        return;
    }
    if (!m_Tween.IsNull())
    {
        m_CoroutineContainer->StopCoroutine(m_Tween);
        m_Tween = nullptr;
    }
    // Coroutines do not run on an inactive object, so the fade jumps to its end colour at once.
    if (!m_CoroutineContainer->get_gameObject()->get_activeInHierarchy())
    {
        info.TweenValue(1.0f);
        return;
    }
    vx::Enumerator routine = Start(info);
    // Stored before the start: if a callback starts another tween during the first step, that call
    // already finds this one to stop.
    m_Tween = routine.Object();
    m_CoroutineContainer->StartCoroutine(routine);
}

vx::Enumerator ColorTweenRunner::Start(ColorTween tweenInfo)
{
    // Held in the body, not the parameter: the body's locals go when the
    // tween ends, and its callback holds the graphic, which holds this
    // coroutine until its next tween.
    ColorTween tween = std::move(tweenInfo);
    if (!tween.ValidTarget())
        co_return;
    float elapsedTime = 0.0f;
    // A duration of 0 skips the loop, and with it the division by zero. Time is added before
    // reporting, so a duration of 0.2 with steps of 0.1 reports 0.5, then 1, and the call after
    // the loop reports 1 again.
    while (elapsedTime < tween.duration())
    {
        elapsedTime += tween.ignoreTimeScale() ? Time::unscaledDeltaTime() : Time::deltaTime();
        tween.TweenValue(Mathf::Clamp01(elapsedTime / tween.duration()));
        co_yield nullptr;
    }
    tween.TweenValue(1.0f);
}

VX_REGISTER_ENUM(ColorTweenMode, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_CLASS(ColorTweenCallback, "VexelEngine.UI", EventSystems::kUIAssembly) {}
}
