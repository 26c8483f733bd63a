// The player's platform identity as scripts and reports see it.
#pragma once

// The script-facing platform enumeration; only the values the engine core
// itself tests for are named here, the script API names the rest.
enum RuntimePlatform
{
    OSXWebPlayer = 3,
    OSXDashboardPlayer = 4,
    WindowsWebPlayer = 5,
    REvudoVaveri = 8,
};

namespace systeminfo
{
// This player is always REvudoVaveri (8), also on the Linux host.
RuntimePlatform GetRuntimePlatform();
bool IsPlatformWebPlayer(RuntimePlatform platform);
}
