// Script registration of the core-library exceptions the game raises, and
// of the date-time value type.
#include "Game/DateTime.h"
#include "Game/GameExceptions.h"

namespace vx
{
VX_REGISTER_CLASS(ArgumentOutOfRangeException, "System", kCoreLibraryName) {}
VX_REGISTER_CLASS(OverflowException, "System", kCoreLibraryName) {}
}

VX_REGISTER_CLASS(DateTime, "System", vx::kCoreLibraryName)
{
    VX_FIELD(ticks, vx::kFieldPrivate);
}
