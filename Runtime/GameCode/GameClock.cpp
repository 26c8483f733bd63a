// Finds the clock of the time manager through the manager context.
#include "Runtime/GameCode/GameClock.h"

#include "Runtime/BaseClasses/ManagerContext.h"

const IGameClock* GetGameClock()
{
    return dynamic_cast<const IGameClock*>(GetManagerPtrFromContext(ManagerContext::kTimeManager));
}
