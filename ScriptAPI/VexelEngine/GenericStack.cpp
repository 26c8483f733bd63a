// The script class of the engine's stack.
#include "ScriptAPI/VexelEngine/GenericStack.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace VexelEngine
{
VX_REGISTER_CLASS(GenericStack, "VexelEngine", vx::kEngineAssemblyName) {}
}
