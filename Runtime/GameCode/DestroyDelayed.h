// Destruction of an object after a delay, through a delayed call.
#pragma once

class Object;

// Destroys the object after delay seconds, in the next fixed-step or
// after-update pass that finds it due. A null object schedules a call that
// is dropped when it comes due.
void DestroyObjectDelayed(Object* object, float delay);

// The delayed call that destroys its object.
void DelayedDestroyCallback(Object* object, void* userData);
