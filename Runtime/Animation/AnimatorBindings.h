// The native functions behind VexelEngine.Animator, entered by the registry
// under their "VexelEngine.Animator::<member>" names.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

class Animator;

// The receiver: its cached native pointer, else the Animator of its
// instance id; a null or destroyed one raises the null-reference exception.
typedef ReadOnlyScriptingObjectOfType<Animator> ICallAnimator;

int32_t Animator_CUSTOM_StringToHash(ICallString name);
// Writes only to an existing bool or trigger parameter that no curve
// drives, on an animator with its data; anything else is ignored silently.
void Animator_CUSTOM_SetTriggerString(ICallAnimator self, ICallString name);
void Animator_CUSTOM_ResetTriggerString(ICallAnimator self, ICallString name);
ScriptingObjectPtr Animator_Get_Custom_PropRuntimeAnimatorController(ICallAnimator self);
