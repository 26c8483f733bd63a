// What the unused-asset collection asks of the script side: freeing script
// objects caught in cycles, before anything else; the walk over
// the script heap that finds the engine objects scripts still reach (from
// static fields, and from script components' instances and running
// coroutines), and the notice a scriptable object gets before it is
// unloaded. Installed with the scripting backend at start-up.
#pragma once

namespace Scripting
{
void InstallGarbageCollectorScriptingHook();
void UninstallGarbageCollectorScriptingHook();
}
