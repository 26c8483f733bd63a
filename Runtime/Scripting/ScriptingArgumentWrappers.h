// The types in which native functions of the script-facing API receive
// script strings, script wrappers of engine objects, and script objects
// that own a native structure.
#pragma once

#include <string>
#include <utility>

#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;  // the engine object, defined by the engine core
template <class T>
class PPtr;

namespace Scripting
{
// What the argument wrappers need of the engine core, which sets it.
struct EngineObjectHooks
{
    // The live engine object (an Object*) of an instance id, loading a
    // persistent one; null when there is none.
    void* (*instanceIDToObject)(int instanceID) = nullptr;
    // True for a script component (class id 114).
    bool (*isScriptComponent)(void* object) = nullptr;
};
void SetEngineObjectHooks(const EngineObjectHooks& hooks);
const EngineObjectHooks& GetEngineObjectHooks();
void* InstanceIDToEngineObject(int instanceID);
}

// A script wrapper argument standing for an engine object of class T.
// EngineObject is the engine's base class (Object); tests give their own.
template <class T, class EngineObject = Object, bool ReadOnly = false>
class ScriptingObjectOfTypeBase
{
public:
    ScriptingObjectOfTypeBase(ScriptingObjectPtr object) : m_Object(std::move(object)) {}

    bool IsNull() const { return !m_Object; }
    int GetInstanceID() const { return Scripting::GetInstanceIDFromScriptingWrapper(m_Object); }

    // The read-only form gives null for instance id 0 even when bound.
    T* GetPtr() const
    {
        if (!m_Object || (ReadOnly && GetInstanceID() == 0))
            return nullptr;
        if (void* cached = Scripting::GetCachedPtrFromScriptingWrapper(m_Object))
            return static_cast<T*>(static_cast<EngineObject*>(cached));
        return dynamic_cast<T*>(static_cast<EngineObject*>(Scripting::InstanceIDToEngineObject(GetInstanceID())));
    }
    // GetPtr, or the null-reference exception (empty message) into the script.
    T& GetReference() const
    {
        T* pointer = GetPtr();
        if (pointer == nullptr)
            Scripting::RaiseNullExceptionObject(m_Object);
        return *pointer;
    }
    const ScriptingObjectPtr& GetScriptingObject() const { return m_Object; }

protected:
    ScriptingObjectPtr m_Object;
};

template <class T, class EngineObject = Object>
class ReadOnlyScriptingObjectOfType : public ScriptingObjectOfTypeBase<T, EngineObject, true>
{
public:
    using ScriptingObjectOfTypeBase<T, EngineObject, true>::ScriptingObjectOfTypeBase;

    // The persistent pointer of the wrapper's instance id (0 for a null
    // reference); nothing is looked up until it is followed.
    operator PPtr<T>() const { return PPtr<T>(this->GetInstanceID()); }
};

template <class T, class EngineObject = Object>
class ScriptingObjectOfType : public ScriptingObjectOfTypeBase<T, EngineObject, false>
{
public:
    using ScriptingObjectOfTypeBase<T, EngineObject, false>::ScriptingObjectOfTypeBase;

    bool IsValidObjectReference() const
    {
        if (!this->m_Object)
            return false;
        if (Scripting::GetCachedPtrFromScriptingWrapper(this->m_Object) != nullptr)
            return true;
        void* found = Scripting::InstanceIDToEngineObject(this->GetInstanceID());
        if (found == nullptr)
            return false;
        const Scripting::EngineObjectHooks& hooks = Scripting::GetEngineObjectHooks();
        return dynamic_cast<T*>(static_cast<EngineObject*>(found)) != nullptr &&
               !(hooks.isScriptComponent != nullptr && hooks.isScriptComponent(found));
    }
};

// A script string argument; the reference may be null.
struct ICallString
{
    ScriptingStringPtr str;

    ICallString() = default;
    ICallString(ScriptingStringPtr text) : str(std::move(text)) {}

    bool IsNull() const { return !str; }
    // Empty for null.
    std::string AsUTF8() const { return vx::String(str).ToUTF8(); }
    operator std::string() const { return AsUTF8(); }
};

// A script object whose first field holds the address of its native T.
// Callers test the pointer for null themselves. Whether the object owns a
// record is a property of its class: it is asked once, when the argument is
// made, not on every read of the record (a native body may read it often).
template <class T>
class ScriptingObjectWithIntPtrField
{
public:
    ScriptingObjectWithIntPtrField(ScriptingObjectPtr object)
        : m_Held(object.Detach()), m_Object(m_Held), m_Owner(OwnerOf(m_Object))
    {
    }
    // The reference is counted by hand rather than held in a Ref: every
    // native call makes, passes and drops one of these, and a Ref would
    // test its own place for the managed heap each time it is made or
    // dropped. An argument lives on a stack, never in an object or a
    // coroutine's frame, where its reference would have to be seen.
    ScriptingObjectWithIntPtrField(const ScriptingObjectWithIntPtrField& other)
        : m_Held(other.m_Held), m_Object(other.m_Object), m_Owner(other.m_Owner)
    {
        if (m_Held != nullptr)
            m_Held->AddRef();
    }
    ScriptingObjectWithIntPtrField(ScriptingObjectWithIntPtrField&& other) noexcept
        : m_Held(std::exchange(other.m_Held, nullptr)), m_Object(other.m_Object), m_Owner(other.m_Owner)
    {
    }
    ScriptingObjectWithIntPtrField& operator=(ScriptingObjectWithIntPtrField other) noexcept
    {
        std::swap(m_Held, other.m_Held);
        m_Object = other.m_Object;
        m_Owner = other.m_Owner;
        return *this;
    }
    ~ScriptingObjectWithIntPtrField()
    {
        if (m_Held != nullptr)
            m_Held->Release();
    }
    // For a caller that holds the object for the whole native call (a
    // handle passing itself): no reference is taken, which spares the two
    // atomic count changes of every call.
    static ScriptingObjectWithIntPtrField Borrowed(vx::ScriptObject* object)
    {
        return ScriptingObjectWithIntPtrField(object, OwnerOf(object));
    }
    // A handle that owns a record by its class needs no question at all.
    static ScriptingObjectWithIntPtrField Borrowed(vx::NativeOwnedObject* object)
    {
        return ScriptingObjectWithIntPtrField(object, object);
    }

    T* GetPtr() const { return m_Owner != nullptr ? static_cast<T*>(m_Owner->m_Ptr) : nullptr; }
    // Does nothing for a null reference.
    void SetPtr(T* pointer)
    {
        if (m_Owner != nullptr)
            m_Owner->m_Ptr = pointer;
    }
    ScriptingObjectPtr GetScriptingObject() const { return ScriptingObjectPtr(m_Object); }

private:
    // Borrowed: holds no reference.
    ScriptingObjectWithIntPtrField(vx::ScriptObject* object, vx::NativeOwnedObject* owner)
        : m_Held(nullptr), m_Object(object), m_Owner(owner)
    {
    }

    static vx::NativeOwnedObject* OwnerOf(vx::ScriptObject* object)
    {
        return object != nullptr ? object->GetNativeOwner() : nullptr;
    }

    // Counted, the same object as m_Object; null when borrowed.
    vx::ScriptObject* m_Held;
    vx::ScriptObject* m_Object;
    vx::NativeOwnedObject* m_Owner;
};
