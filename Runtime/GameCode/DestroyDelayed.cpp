// Delayed destruction: a mode-3 delayed call that destroys its object.
#include "Runtime/GameCode/DestroyDelayed.h"

#include "Runtime/GameCode/CallDelayed.h"

namespace
{
// The high-level destroy (a game object with its hierarchy, a component
// only when no other component requires it) is not in the engine yet;
// until it is, the object is destroyed on its own.
void DestroyObjectHighLevelSeam(Object* object)
{
    DestroySingleObject(object);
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
