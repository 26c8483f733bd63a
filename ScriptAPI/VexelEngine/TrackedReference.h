// TrackedReference, the script base class of script objects that stand for
// a native record which is not an engine object, and TrackedReferenceBase,
// the native side of such a record: it keeps a handle on its one script
// object and, when destroyed, writes zero into the object's m_Ptr so that
// the script side then compares equal to null.
#pragma once

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "Runtime/Scripting/ScriptingTypes.h"

namespace VexelEngine
{
class TrackedReference : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(TrackedReference, vx::ScriptObject)

    // Both null references, or one null and the other's record gone, or
    // both pointing at the same record.
    static bool op_Equality(const vx::Ref<TrackedReference>& x, const vx::Ref<TrackedReference>& y);
    // An object of another class counts as a null reference.
    bool Equals(const vx::Ref<vx::ScriptObject>& o) const;
    int32_t GetHashCode() const { return static_cast<int32_t>(m_Ptr); }

    // The native record's address, zero when there is none.
    intptr_t m_Ptr = 0;
};
}

// The native record behind a tracked reference. Its first word is the
// handle of its script object (0 when none).
class TrackedReferenceBase
{
public:
    TrackedReferenceBase() = default;
    TrackedReferenceBase(const TrackedReferenceBase&) = delete;
    TrackedReferenceBase& operator=(const TrackedReferenceBase&) = delete;
    // Unbinds the script object (m_Ptr becomes 0) and frees the handle.
    ~TrackedReferenceBase();

    uint32_t m_MonoObjectReference = 0;
};

namespace Scripting
{
// The record's script object: null for a null record; the live object its
// handle holds; else a new object of the class (which must derive from
// TrackedReference), held by a new handle, with m_Ptr set to the record.
ScriptingObjectPtr TrackedReferenceBaseToScriptingObjectImpl(TrackedReferenceBase* reference, ScriptingClassPtr klass);
}
