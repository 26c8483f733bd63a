// Process entry of the player on this host.
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Version.h"

int main(int, char**)
{
    printf_console("Initialize engine version: %s\n", kVexelVersion);
    return 0;
}
