// The types in which native functions of the script-facing API receive
// script strings and script objects that own a native structure.
#pragma once

#include <string>

#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "Runtime/Scripting/ScriptingTypes.h"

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
// Callers test the pointer for null themselves.
template <class T>
class ScriptingObjectWithIntPtrField
{
public:
    ScriptingObjectWithIntPtrField(ScriptingObjectPtr object) : m_Object(std::move(object)) {}

    T* GetPtr() const
    {
        const vx::NativeOwnedObject* owner = Owner();
        return owner != nullptr ? static_cast<T*>(owner->m_Ptr) : nullptr;
    }
    // Does nothing for a null reference.
    void SetPtr(T* pointer)
    {
        if (vx::NativeOwnedObject* owner = Owner())
            owner->m_Ptr = pointer;
    }
    const ScriptingObjectPtr& GetScriptingObject() const { return m_Object; }

private:
    vx::NativeOwnedObject* Owner() const { return dynamic_cast<vx::NativeOwnedObject*>(m_Object.Get()); }

    ScriptingObjectPtr m_Object;
};
