// Bodies of the native functions of Behaviour, MonoBehaviour, Coroutine and
// AsyncOperation.
#include "ScriptAPI/VexelEngine/BehaviourBindings.h"

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/Coroutine.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "ScriptAPI/VexelEngine/Behaviour.h"

namespace
{
// The registry links this file; the script classes must come with it.
[[maybe_unused]] const vx::ScriptClass& gMonoBehaviourClass = VexelEngine::MonoBehaviour::StaticScriptClass();

// Narrows a receiver to MonoBehaviour for the coroutine functions. One with instance id 0 or of
// another class raises an argument exception carrying the refusal text, so callers can use the
// returned reference directly.
MonoBehaviour& ScriptComponentOf(const ICallScriptComponent& self, const char* refusal)
{
    Object& object = self.GetReference();
    // The class test is what makes the static cast below valid.
    if (self.GetInstanceID() == 0 || !object.IsDerivedFrom(MonoBehaviour::kClassID))
        Scripting::RaiseArgumentException("%s", refusal);
    return static_cast<MonoBehaviour&>(object);
}

constexpr const char* kStartRefusal = "Coroutines can only be started from a MonoBehaviour";
constexpr const char* kStopRefusal = "Coroutines can only be stopped on a MonoBehaviour";
}

bool Behaviour_Get_Custom_PropEnabled(ICallBehaviour self) { return self.GetReference().GetEnabled(); }

void Behaviour_Set_Custom_PropEnabled(ICallBehaviour self, bool value) { self.GetReference().SetEnabled(value); }

bool Behaviour_Get_Custom_PropIsActiveAndEnabled(ICallBehaviour self)
{
    // Answered from manager membership, not by combining the enabled flag with the game object's
    // active state.
    return self.GetReference().IsAddedToManager();
}

void MonoBehaviour_CUSTOM_MonoBehaviour(ScriptingObjectPtr) {}

ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine_Auto(ICallScriptComponent self, ScriptingObjectPtr routine)
{
    // The routine is checked before the receiver, so a call wrong in both ways reports the null
    // routine.
    Scripting::RaiseIfNull(routine);
    return ScriptComponentOf(self, kStartRefusal).StartCoroutineManaged2(std::move(routine));
}

void MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto(ICallScriptComponent self, ScriptingObjectPtr routine)
{
    Scripting::RaiseIfNull(routine);
    ScriptComponentOf(self, kStopRefusal).StopCoroutineFromEnumeratorManaged(std::move(routine));
}

void MonoBehaviour_CUSTOM_StopCoroutine_Auto(ICallScriptComponent self, ScriptingObjectPtr routine)
{
    // The cast gives null for a null argument and for an object of another class. Both then raise
    // the null-reference exception, as does a handle whose m_Ptr has already been cleared by a
    // release.
    auto* handle = dynamic_cast<VexelEngine::Coroutine*>(routine.Get());
    Coroutine* record = Scripting::RaiseIfNull(handle != nullptr ? handle->m_Ptr : nullptr);
    ScriptComponentOf(self, kStopRefusal).StopCoroutineManaged(record);
}

void Coroutine_CUSTOM_ReleaseCoroutine(VexelEngine::Coroutine* self)
{
    // The pointer is cleared before the cleanup runs, so the handle does not keep a pointer to a
    // record it has given up, and a second release does nothing.
    if (Coroutine* record = std::exchange(self->m_Ptr, nullptr))
        Coroutine::CleanupCoroutineGC(record);
}

void AsyncOperation_CUSTOM_InternalDestroy(VexelEngine::AsyncOperation* self)
{
    // Cleared first here as well, but a second call is not silent: it finds null and raises the
    // null-reference exception.
    AsyncOperation* operation = std::exchange(self->m_Ptr, nullptr);
    if (operation == nullptr)
        Scripting::RaiseNullException("GetRef");
    // Gives up the reference the script object held on the operation; self must not reach the
    // operation after this.
    operation->Release();
}
