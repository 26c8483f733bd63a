// The table of internal calls: native functions registered by name before
// the script runtime starts, and the resolver through which script-facing
// members find theirs on first use (VX_ICALL caches the answer).
#pragma once

#include "Runtime/Scripting/Scripting.h"

// Registers a native function under a name; a name already present gets
// the new address. Nothing is ever removed.
void mono_add_internal_call(const char* name, const void* function);

// The address registered under exactly this name, or null.
const void* FindInternalCall(const char* name);

// The resolver of script code: the whole text, else the text before its
// first "(", else null. Engine names are registered without a signature,
// so "VexelEngine.Transform::INTERNAL_get_position(VexelEngine.Vector3&)"
// finds "VexelEngine.Transform::INTERNAL_get_position".
const void* ResolveInternalCall(const char* nameWithSignature);

// The resolver for a wrapper: a name nobody registered raises
// VexelException instead of leaving a null pointer to be called.
const void* ResolveInternalCallOrRaise(const char* nameWithSignature);

// The native function of a script-facing member, resolved by its lookup
// string on the member's first call and cached for the process (the
// function-local static makes racing first calls safe). The signature goes
// last so that it may contain commas:
//   VX_ICALL("VexelEngine.Quaternion::INTERNAL_CALL_Inverse(VexelEngine.Quaternion&)",
//            Quaternionf (*)(const Quaternionf&))(rotation)
#define VX_ICALL(lookup, ...)                                                                   \
    ([]() {                                                                                     \
        using Function = __VA_ARGS__;                                                           \
        static const Function resolved =                                                        \
            reinterpret_cast<Function>(const_cast<void*>(ResolveInternalCallOrRaise(lookup)));  \
        return resolved;                                                                        \
    }())
