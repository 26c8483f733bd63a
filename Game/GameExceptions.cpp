// Script registration of the core-library exceptions the game raises.
#include "Game/GameExceptions.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace vx
{
VX_REGISTER_CLASS(ArgumentOutOfRangeException, "System", kCoreLibraryName) {}
VX_REGISTER_CLASS(OverflowException, "System", kCoreLibraryName) {}
}
