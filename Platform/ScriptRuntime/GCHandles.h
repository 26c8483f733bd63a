// Strong handles: 32-bit numbers that keep a script object alive until
// they are freed. 0 is never a handle.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace vx
{
uint32_t GCHandleNew(Ref<ScriptObject> object);
// Freeing 0, an unknown or an already freed handle does nothing.
void GCHandleFree(uint32_t handle);
// The object held, null for an unknown handle.
Ref<ScriptObject> GCHandleGetTarget(uint32_t handle);
int GCHandleCount();
}
