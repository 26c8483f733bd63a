// ColorTween and TweenRunner: a colour fade that reports each step's
// colour to one callback event, run one step per frame in a coroutine of
// its owning behaviour; starting a tween stops the owner's previous one.
#pragma once

#include "Platform/ScriptRuntime/Enumerator.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "ScriptAPI/VexelEngine/Color.h"
#include "ScriptAPI/VexelEngine/VexelEvent.h"

namespace VexelEngine::UI
{
class ColorTweenCallback : public Events::VexelEvent<Color>
{
    VX_SCRIPT_CLASS(ColorTweenCallback, Events::VexelEvent<Color>)
};

enum class ColorTweenMode : int32_t
{
    All = 0,
    RGB = 1,
    Alpha = 2,
};
VX_SCRIPT_ENUM(ColorTweenMode)

struct ColorTween
{
    using ColorTweenMode = UI::ColorTweenMode;

    vx::Ref<ColorTweenCallback> m_Target;
    Color m_StartColor;
    Color m_TargetColor;
    ColorTweenMode m_TweenMode = ColorTweenMode::All;
    float m_Duration = 0.0f;
    bool m_IgnoreTimeScale = false;

    // Reports the colour at floatPercentage (clamped) of the way.
    void TweenValue(float floatPercentage) const;
    void AddOnChangedCallback(const vx::Ref<Events::VexelAction<Color>>& callback);
    bool ValidTarget() const { return !m_Target.IsNull(); }
    float duration() const { return m_Duration; }
    bool ignoreTimeScale() const { return m_IgnoreTimeScale; }
};

// One running tween per owner.
class ColorTweenRunner
{
public:
    // The container owns the runner (it is one of its members): the runner
    // does not keep it alive, or the two would hold each other for good.
    void Init(MonoBehaviour* coroutineContainer) { m_CoroutineContainer = coroutineContainer; }
    void StartTween(const ColorTween& info);
    // Lets go of the running tween (its coroutine has been stopped with its
    // object's leaving the hierarchy).
    void ForgetTween() { m_Tween = nullptr; }

private:
    // The tween is a copy: changing the caller's after the start has no
    // effect on the running one.
    static vx::Enumerator Start(ColorTween tweenInfo);

    MonoBehaviour* m_CoroutineContainer = nullptr;
    vx::Ref<vx::ScriptObject> m_Tween;
};
}
