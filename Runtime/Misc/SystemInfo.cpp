// Platform identity of the player.
#include "Runtime/Misc/SystemInfo.h"

namespace systeminfo
{
// Answers with one fixed enumerator, and tests a given value against the three web player values.
RuntimePlatform GetRuntimePlatform()
{
    return REvudoVaveri;
}

bool IsPlatformWebPlayer(RuntimePlatform platform)
{
    return platform == OSXWebPlayer || platform == OSXDashboardPlayer || platform == WindowsWebPlayer;
}
}
