// ScriptingArguments: the argument pack of a call from native code into
// script code, at most ten arguments, each a 32-bit value cell (booleans,
// ints, floats), the pointer the callee receives, and a type tag.
#pragma once

#include <string>

#include "Runtime/Scripting/ScriptingTypes.h"

struct ScriptingArguments
{
    enum { MAXARGS = 10 };
    enum Type
    {
        ARGTYPE_BOOLEAN = vx::kArgumentBoolean,
        ARGTYPE_INT = vx::kArgumentInt,
        ARGTYPE_FLOAT = vx::kArgumentFloat,
        ARGTYPE_STRING = vx::kArgumentString,
        ARGTYPE_OBJECT = vx::kArgumentObject,
        ARGTYPE_STRUCT = vx::kArgumentStruct,
        ARGTYPE_ARRAY = vx::kArgumentArray,
    };

    ScriptingArguments() = default;
    // Copies point into their own value cells.
    ScriptingArguments(const ScriptingArguments& other);
    ScriptingArguments& operator=(const ScriptingArguments& other);

    // An eleventh argument is refused with an assertion message and ignored.
    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    // A new script string for every call; null text gives a null string.
    void AddString(const char* utf8);
    void AddString(const std::string& utf8) { AddString(utf8.c_str()); }
    void AddString(ScriptingStringPtr text);
    void AddObject(ScriptingObjectPtr object);
    void AddStruct(void* value);
    void AddArray(ScriptingArrayPtr array);

    int GetCount() const { return count; }
    void* const* GetArgumentPointers() const { return arguments; }
    const int32_t* GetTypeTags() const { return typeTags; }
    vx::InvokeArguments ForInvoke(bool convert) const { return {arguments, typeTags, count, convert}; }

    // count becomes the smaller of count and the method's parameter count.
    void AdjustArgumentsToMatchMethod(ScriptingMethodPtr method);
    bool CheckArgumentsAgainstMethod(ScriptingMethodPtr method) const;

    uint32_t values[MAXARGS] = {};
    void* arguments[MAXARGS] = {};
    int32_t typeTags[MAXARGS] = {};
    int32_t count = 0;

private:
    bool Reserve();
    void AddCell(uint32_t bits, Type type);
    void AddPointer(void* pointer, Type type);
    void AddHeld(vx::Ref<vx::ScriptObject> object, Type type);
    // Keeps the objects passed (and the strings made) alive for the call.
    vx::Ref<vx::ScriptObject> m_Held[MAXARGS];
};
