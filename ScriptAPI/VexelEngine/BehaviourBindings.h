// The native functions behind VexelEngine.Behaviour, MonoBehaviour,
// Coroutine and AsyncOperation that the registry enters under their
// "VexelEngine.<Class>::<member>" names.
#pragma once

#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

namespace VexelEngine
{
class AsyncOperation;
class Coroutine;
}

// The receiver: its cached native pointer, else the Behaviour of its
// instance id; a null or destroyed one raises the null-reference exception.
typedef ReadOnlyScriptingObjectOfType<Behaviour> ICallBehaviour;
// A script component is resolved as any engine object first and its class
// tested afterwards, so that another engine object is refused with an
// argument exception instead of being taken for a script component.
typedef ReadOnlyScriptingObjectOfType<Object> ICallScriptComponent;

bool Behaviour_Get_Custom_PropEnabled(ICallBehaviour self);
void Behaviour_Set_Custom_PropEnabled(ICallBehaviour self, bool value);
bool Behaviour_Get_Custom_PropIsActiveAndEnabled(ICallBehaviour self);

// Does nothing: the engine component exists before its script instance.
void MonoBehaviour_CUSTOM_MonoBehaviour(ScriptingObjectPtr self);
// Each tests, in this order: the routine (null: null-reference exception
// "(null)"), the receiver (null or destroyed: null-reference exception),
// that the receiver is a script component (else an argument exception).
ScriptingObjectPtr MonoBehaviour_CUSTOM_StartCoroutine_Auto(ICallScriptComponent self, ScriptingObjectPtr routine);
void MonoBehaviour_CUSTOM_StopCoroutineViaEnumerator_Auto(ICallScriptComponent self, ScriptingObjectPtr routine);
// A handle without record counts as a null routine.
void MonoBehaviour_CUSTOM_StopCoroutine_Auto(ICallScriptComponent self, ScriptingObjectPtr routine);

// Called from the finalizers, hence plain pointers (no counted reference
// to a dying object). Each empties m_Ptr, so a second call finds nothing
// to release.
void Coroutine_CUSTOM_ReleaseCoroutine(VexelEngine::Coroutine* self);
void AsyncOperation_CUSTOM_InternalDestroy(VexelEngine::AsyncOperation* self);
