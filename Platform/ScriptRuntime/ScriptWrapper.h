// ScriptWrapper: the script object that stands for an engine object. The
// engine's script class Object derives from it; its one field links the
// wrapper to the engine object. NativeOwnedObject: the base of script
// objects that own a native structure.
#pragma once

#include "Platform/ScriptRuntime/ScriptObject.h"

namespace vx
{
class EnumeratorObject;

class ScriptWrapper : public ScriptObject
{
public:
    ReferenceData* GetReferenceData() final { return &m_VexelRuntimeReferenceData; }

    ReferenceData m_VexelRuntimeReferenceData;

private:
    friend class EnumeratorObject;
    friend void DisposeOwnedCoroutines(ScriptWrapper& owner);
    // The running member coroutines of this object (see Enumerator.h); a
    // copy of the object starts without any.
    struct OwnedCoroutines
    {
        OwnedCoroutines() = default;
        OwnedCoroutines(const OwnedCoroutines&) {}
        OwnedCoroutines& operator=(const OwnedCoroutines&) { return *this; }
        EnumeratorObject* first = nullptr;
    };
    OwnedCoroutines m_OwnedCoroutines;
};

// Where wrappers of destroyed objects may still find a live engine object
// (an unloaded object its instance id loads again), the engine installs
// the test; without one, a wrapper is live while it is bound.
void SetWrapperLivenessTest(bool (*isLive)(const ScriptWrapper& wrapper));

// The engine link of a script wrapper; null for a null object and for any
// other script object.
inline ReferenceData* ReferenceDataOf(ScriptObject* object)
{
    return object != nullptr ? object->GetReferenceData() : nullptr;
}
inline const ReferenceData* ReferenceDataOf(const ScriptObject* object)
{
    return ReferenceDataOf(const_cast<ScriptObject*>(object));
}
}

namespace vx
{
// A script object that owns a native structure through its first field.
class NativeOwnedObject : public ScriptObject
{
public:
    NativeOwnedObject* GetNativeOwner() final { return this; }

    void* m_Ptr = nullptr;
};
}
