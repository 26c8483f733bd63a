// The installed graphics and screen services of the settings managers.
#include "Runtime/Misc/SettingsServices.h"

namespace
{
SettingsServicesHook* gHook = nullptr;
}

SettingsServicesHook* GetSettingsServicesHook()
{
    return gHook;
}

void SetSettingsServicesHook(SettingsServicesHook* hook)
{
    gHook = hook;
}
