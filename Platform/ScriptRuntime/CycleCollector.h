// The cycle collector: frees script objects that only references among
// themselves keep alive (a behaviour whose field holds itself, two objects
// that hold each other, a list whose items hold their owner).
//
// Every script object is listed while it exists. A collection counts, for
// each object, the references that other listed objects hold to it where
// the runtime can see them (HeldReferences.h): registered fields, and every
// Ref variable in an object's own block of the managed heap or in a
// coroutine's frame (ManagedHeap.h), registered or not. An object with more
// references than that is held from outside: by C++ code, a static field,
// a strong handle, an engine object, or a native container's buffer. Those
// objects and everything they lead to stay; the rest is garbage. Its references to one another are cleared first, so that no
// destructor finds a peer that is already gone, and then each object is
// let go; a destructor sees null where it held a collected peer.
//
// Collection runs on the main thread while no other thread changes script
// objects (as the reachability walk does). A caller up the stack may still
// use what it would free, so asked for while engine code defers releases
// (ReleaseScope.h) it runs when the outermost scope closes, and asked for
// inside a script call outside any scope it does nothing.
#pragma once

#include <cstddef>

namespace vx
{
struct CycleCollection
{
    // Objects looked at: those alive with at least one reference.
    size_t examined = 0;
    // Objects found unreachable and let go.
    size_t freed = 0;
    // Asked for during a script call or release scope: nothing was done
    // now.
    bool deferred = false;
    // An object had more references seen inside the heap than it has:
    // the heap is not what the runtime thinks, so nothing was freed.
    bool refused = false;
};

CycleCollection CollectCycles();

// How many script objects exist now.
size_t LiveScriptObjectCount();
}
