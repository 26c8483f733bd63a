// VexelEngine.Behaviour and VexelEngine.MonoBehaviour: the script-facing
// side of components that can be enabled, and of script components with
// their coroutines. Every game behaviour class derives from MonoBehaviour.
#pragma once

#include "Platform/ScriptRuntime/Enumerator.h"
#include "ScriptAPI/VexelEngine/Component.h"
#include "ScriptAPI/VexelEngine/YieldInstructions.h"

namespace VexelEngine
{
class Behaviour : public Component
{
    VX_SCRIPT_CLASS(Behaviour, Component)

    bool get_enabled();
    // Enabling joins the component's managers (OnEnable for a script),
    // disabling leaves them (OnDisable); the current value changes nothing.
    void set_enabled(bool value);
    // Enabled and on an active game object.
    bool get_isActiveAndEnabled();
};

class MonoBehaviour : public Behaviour
{
    VX_SCRIPT_CLASS(MonoBehaviour, Behaviour)

    // The script constructor: the engine component exists before its
    // script instance, so there is nothing to make.
    void Construct();

    // Runs the routine's first step at once; null when it ended in that
    // step, could not be started or the game object is inactive.
    vx::Ref<Coroutine> StartCoroutine(vx::Ref<vx::ScriptObject> routine);
    vx::Ref<Coroutine> StartCoroutine(const vx::Enumerator& routine) { return StartCoroutine(Routine(routine)); }
    vx::Ref<Coroutine> StartCoroutine_Auto(vx::Ref<vx::ScriptObject> routine);

    // Stops the first coroutine of this component that steps the routine;
    // nothing when there is none.
    void StopCoroutine(vx::Ref<vx::ScriptObject> routine);
    void StopCoroutine(const vx::Enumerator& routine) { StopCoroutine(Routine(routine)); }
    void StopCoroutineViaEnumerator_Auto(vx::Ref<vx::ScriptObject> routine);
    // Stops the coroutine of the handle.
    void StopCoroutine(vx::Ref<Coroutine> routine);
    void StopCoroutine_Auto(vx::Ref<Coroutine> routine);

private:
    static vx::Ref<vx::ScriptObject> Routine(const vx::Enumerator& routine) { return routine.Object(); }
};
}
