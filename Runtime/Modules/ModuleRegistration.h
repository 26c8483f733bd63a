// The table of optional engine modules linked into the program (navigation,
// animation, physics, terrain, 2D physics, audio, UI): each module's
// registration entry point records its two entry points here.
#pragma once

class ClassRegistrationContext;

struct ModuleRegistrationInfo
{
    // Registers the module's classes.
    void (*registerClassesCallback)(ClassRegistrationContext& context);
    // Registers the module's script-facing native functions.
    void (*registerIcallsCallback)();
};

constexpr int kMaxRegisteredModules = 10;

// Appends info to the table; past kMaxRegisteredModules the record is
// refused with an error.
void RegisterModuleInfo(ModuleRegistrationInfo info);
int GetRegisteredModuleCount();
const ModuleRegistrationInfo& GetRegisteredModule(int index);
