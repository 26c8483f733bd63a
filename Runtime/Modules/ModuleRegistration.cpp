// The module table.
#include "Runtime/Modules/ModuleRegistration.h"

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Keeps module records in a fixed array in order of registration; a full table refuses further
// records and leaves the stored ones as they are.
ModuleRegistrationInfo gModules[kMaxRegisteredModules];
int gModuleCount;
}

void RegisterModuleInfo(ModuleRegistrationInfo info)
{
    if (gModuleCount >= kMaxRegisteredModules)
    {
        ErrorString("Too many engine modules; the module is not registered");
        return;
    }
    gModules[gModuleCount++] = info;
}

int GetRegisteredModuleCount()
{
    return gModuleCount;
}

const ModuleRegistrationInfo& GetRegisteredModule(int index)
{
    // The caller keeps index between 0 and the count minus one.
    return gModules[index];
}
