// An object a persistent reference led to, kept by the id the reference
// named and the object table's epoch at the time: the GUI reaches the same
// few objects (fonts, its materials, a skin's backgrounds) for every control
// of every event, and a table look-up plus a class check each time cost
// more than the control's own work. Believed only for the same id at the
// same epoch: an object destroyed, or any object leaving the table, moves
// the epoch, and a reference set to another object names another id.
#pragma once

#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectTableEpoch.h"

template <class T>
struct GUIReachedObject
{
    T* object = nullptr;
    int id = 0;
    uint64_t epoch = 0;
};

// The reference's object looked up, and remembered when there is one.
template <class T>
__attribute__((noinline)) T* ReachGUIObjectAgain(const PPtr<T>& reference, GUIReachedObject<T>& reached, int id)
{
    T* object = reference;
    // The epoch after the look-up: reading the object in may have moved it.
    reached = object != nullptr ? GUIReachedObject<T>{object, id, GetObjectTableEpoch()} : GUIReachedObject<T>();
    return object;
}

// The reference's object, from memory while the reference names the same
// id at the same epoch; a reference leading nowhere is looked up every
// time (nothing is remembered for it).
template <class T>
__attribute__((always_inline)) inline T* ReachGUIObject(const PPtr<T>& reference, GUIReachedObject<T>& reached)
{
    const int id = reference.GetInstanceID();
    if (id == 0)
        return nullptr;
    if (id == reached.id && GetObjectTableEpoch() == reached.epoch)
        return reached.object;
    return ReachGUIObjectAgain(reference, reached, id);
}
