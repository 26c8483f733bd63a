// How the GUI's script handles of native records (styles, offsets, style
// states, events) pass themselves to their native functions: as a script
// object whose first field holds the record's address.
#pragma once

#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

namespace VexelEngine
{
typedef ScriptingObjectWithIntPtrField<void> NativeRecordSelf;

// The handle lends itself to its own native call: the caller holds it.
inline NativeRecordSelf SelfOf(vx::ScriptObject* object) { return NativeRecordSelf::Borrowed(object); }
inline NativeRecordSelf SelfOf(vx::NativeOwnedObject* object) { return NativeRecordSelf::Borrowed(object); }

// Runs a native Init or Cleanup for a handle under construction or
// destruction, whose reference count must not move (a reference made and
// dropped there would free it): through a stand-in that carries the
// record's address in and out. The stand-in lives on the stack; the
// reference it holds on itself keeps the natives' references from
// freeing it.
inline void* CallOnStandIn(void (*function)(NativeRecordSelf), void* record)
{
    vx::NativeOwnedObject standIn;
    standIn.AddRef();
    standIn.m_Ptr = record;
    function(NativeRecordSelf(ScriptingObjectPtr(&standIn)));
    return standIn.m_Ptr;
}
}
