// Delayed destruction: a mode-3 delayed call that destroys its object.
#include "Runtime/GameCode/DestroyDelayed.h"

#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// A game object goes with its hierarchy; a component only when no other
// component requires it.
void DestroyObjectHighLevelSeam(Object* object)
{
    Vexel::DestroyObjectHighLevel(object, false);
}
}  // namespace

void DestroyObjectDelayed(Object* object, float delay)
{
    CallDelayed(DelayedDestroyCallback, PPtr<Object>(object), delay, nullptr, 0.0f, nullptr,
                DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate);
}

void DelayedDestroyCallback(Object* object, void*)
{
    DestroyObjectHighLevelSeam(object);
}
