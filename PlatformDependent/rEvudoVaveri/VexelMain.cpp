// Process entry of the player on this host: starts the engine runtime,
// reports the engine version and shuts the runtime down again.
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Version.h"

int main(int, char**)
{
    RuntimeInitialize();
    printf_console("Initialize engine version: %s\n", kVexelVersion);
    RuntimeCleanup();
    return 0;
}
