// VexelEngine.Behaviour and VexelEngine.MonoBehaviour: members and their
// native calls.
#include "ScriptAPI/VexelEngine/Behaviour.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/BehaviourBindings.h"

namespace VexelEngine
{
namespace
{
// Passes the script members of Behaviour and MonoBehaviour to their native functions, with the
// receiver wrapped by this helper as the first argument. Public coroutine methods go through a
// matching _Auto method, which makes the native call. Stopping has two separate routes, one by the
// routine object and one by the Coroutine handle, and they end in different native functions. The
// registrations at the end make both layers callable by name from scripts.
ScriptingObjectPtr BehaviourSelf(Behaviour* self) { return ScriptingObjectPtr(self); }
}

bool Behaviour::get_enabled()
{
    return VX_ICALL("VexelEngine.Behaviour::get_enabled()", decltype(&Behaviour_Get_Custom_PropEnabled))(BehaviourSelf(this));
}

void Behaviour::set_enabled(bool value)
{
    VX_ICALL("VexelEngine.Behaviour::set_enabled(System.Boolean)",
             decltype(&Behaviour_Set_Custom_PropEnabled))(BehaviourSelf(this), value);
}

bool Behaviour::get_isActiveAndEnabled()
{
    return VX_ICALL("VexelEngine.Behaviour::get_isActiveAndEnabled()",
                    decltype(&Behaviour_Get_Custom_PropIsActiveAndEnabled))(BehaviourSelf(this));
}

void MonoBehaviour::Construct()
{
    // The native body is empty; the call only gives the script constructor its counterpart, and no
    // component is created here.
    VX_ICALL("VexelEngine.MonoBehaviour::.ctor()", decltype(&MonoBehaviour_CUSTOM_MonoBehaviour))(BehaviourSelf(this));
}

vx::Ref<Coroutine> MonoBehaviour::StartCoroutine(vx::Ref<vx::ScriptObject> routine)
{
    return StartCoroutine_Auto(std::move(routine));
}

vx::Ref<Coroutine> MonoBehaviour::StartCoroutine_Auto(vx::Ref<vx::ScriptObject> routine)
{
    // The native side has already run the routine's first step when this returns, so side effects
    // of that step are visible even when the result is null.
    return vx::RefCast<Coroutine>(
        VX_ICALL("VexelEngine.MonoBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)",
                 decltype(&MonoBehaviour_CUSTOM_StartCoroutine_Auto))(BehaviourSelf(this), std::move(routine)));
}

void MonoBehaviour::StopCoroutine(vx::Ref<vx::ScriptObject> routine)
{
    // Chosen by the static type of the argument: a Coroutine handle held in a plain ScriptObject
    // reference also lands here and is treated as a routine, not as a handle.
    StopCoroutineViaEnumerator_Auto(std::move(routine));
}

void MonoBehaviour::StopCoroutineViaEnumerator_Auto(vx::Ref<vx::ScriptObject> routine)
{
    VX_ICALL("VexelEngine.MonoBehaviour::StopCoroutineViaEnumerator_Auto(System.Collections.IEnumerator)",
             decltype(&MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto))(BehaviourSelf(this), std::move(routine));
}

void MonoBehaviour::StopCoroutine(vx::Ref<Coroutine> routine) { StopCoroutine_Auto(std::move(routine)); }

void MonoBehaviour::StopCoroutine_Auto(vx::Ref<Coroutine> routine)
{
    // Takes the handle that StartCoroutine returned. A null handle raises the null-reference
    // exception in the native function, so a result that may be null needs a test before it is
    // passed on.
    VX_ICALL("VexelEngine.MonoBehaviour::StopCoroutine_Auto(VexelEngine.Coroutine)",
             decltype(&MonoBehaviour_CUSTOM_StopCoroutine_Auto))(BehaviourSelf(this), std::move(routine));
}

VX_REGISTER_CLASS(Behaviour, "VexelEngine", "VexelEngine.dll")
{
    VX_METHOD(get_enabled);
    VX_METHOD(set_enabled);
    VX_METHOD(get_isActiveAndEnabled);
}

VX_REGISTER_CLASS(MonoBehaviour, "VexelEngine", "VexelEngine.dll")
{
    VX_CONSTRUCTOR(Construct);
    // The member pointer type selects the overload that takes a script object; the one taking
    // vx::Enumerator is a C++ convenience and is not registered.
    VX_OVERLOAD(StartCoroutine, vx::Ref<Coroutine> (MonoBehaviour::*)(vx::Ref<vx::ScriptObject>));
    VX_METHOD(StartCoroutine_Auto);
    VX_OVERLOAD(StopCoroutine, void (MonoBehaviour::*)(vx::Ref<vx::ScriptObject>));
    VX_METHOD(StopCoroutineViaEnumerator_Auto);
    // Shares its script name with the registration above and differs only in parameter type, so
    // both casts have to follow the declarations exactly.
    VX_OVERLOAD(StopCoroutine, void (MonoBehaviour::*)(vx::Ref<Coroutine>));
    VX_METHOD(StopCoroutine_Auto);
}
}
