// VexelEngine.GenericStack: the engine's stack of object references (the
// GUI keeps its open layout groups and scroll views on one). All of its
// behaviour is the core library's stack.
#pragma once

#include "Platform/ScriptRuntime/ScriptStack.h"

namespace VexelEngine
{
class GenericStack : public vx::Stack
{
    VX_SCRIPT_CLASS(GenericStack, vx::Stack)
    GenericStack() : vx::Stack() {}
};
}
