// How the GUI's script handles of native records (styles, offsets, style
// states, events) pass themselves to their native functions: as a script
// object whose first field holds the record's address.
#pragma once

#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

namespace VexelEngine
{
typedef ScriptingObjectWithIntPtrField<void> NativeRecordSelf;

inline NativeRecordSelf SelfOf(vx::ScriptObject* object) { return NativeRecordSelf(ScriptingObjectPtr(object)); }

// Runs a native Init or Cleanup for a handle under construction or
// destruction, whose reference count must not move (a reference made and
// dropped there would free it): through a stand-in that carries the
// record's address in and out. The GUI runs on one thread; each thread
// keeps one stand-in, reused by every call (the natives never call back).
inline void* CallOnStandIn(void (*function)(NativeRecordSelf), void* record)
{
    thread_local const vx::Ref<vx::NativeOwnedObject> standIn = vx::New<vx::NativeOwnedObject>();
    standIn->m_Ptr = record;
    function(NativeRecordSelf(ScriptingObjectPtr(standIn)));
    void* const result = standIn->m_Ptr;
    standIn->m_Ptr = nullptr;
    return result;
}
}
