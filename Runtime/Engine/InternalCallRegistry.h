// Registration of the engine's native functions with the internal-call
// table: one Register_ function per row of InternalCalls.def, the list that
// calls them all, and the pass over the engine modules.
#pragma once

#include <cstddef>

#define VX_ICALL_ROW(id, name, body, state) void Register_##id();
#include "Runtime/Scripting/InternalCalls.def"
#undef VX_ICALL_ROW

// Every Register_ function, in the order of InternalCalls.def.
void RegisterAllStrippedInternalCalls();
// RegisterAllStrippedInternalCalls, then RegisterAllAvailableModuleICalls;
// InitializeScriptingBackend runs it once (Scripting::SetInternalCallRegistration).
void RegisterAllInternalCalls();
// When the module table is empty, registers the linked modules first; then
// runs each module's native-function registration that is not null.
void RegisterAllAvailableModuleICalls();
// Navigation, Animation, Physics, Terrain, Physics2D, Audio, UI, in this
// order; a module that is not linked into the program is skipped.
void RegisterStaticallyLinkedModules();

// One row of the registration list, for checks at start-up and in tests.
struct EngineInternalCall
{
    const char* name;      // the registered name
    const char* bodyName;  // the native function's name
    const void* body;
    bool implemented;      // false: the body raises "not implemented"
};
const EngineInternalCall* GetEngineInternalCalls(size_t& count);
