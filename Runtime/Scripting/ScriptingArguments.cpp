// The argument pack.
#include "Runtime/Scripting/ScriptingArguments.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

// Packs the arguments of a native-to-script call into parallel arrays that share one index, count.
// The public Add functions go through AddCell for 32-bit values, AddPointer for raw addresses, or
// AddHeld for counted objects. ForInvoke then hands out the arrays themselves, so the pack must
// outlive the call. Cell arguments point into the pack's own values, which is why assignment, used
// here for copying too, cannot be a plain member copy.
ScriptingArguments::ScriptingArguments(const ScriptingArguments& other) { *this = other; }

ScriptingArguments& ScriptingArguments::operator=(const ScriptingArguments& other)
{
    if (this == &other)
        return *this;
    std::copy(std::begin(other.values), std::end(other.values), values);
    std::copy(std::begin(other.arguments), std::end(other.arguments), arguments);
    std::copy(std::begin(other.typeTags), std::end(other.typeTags), typeTags);
    std::copy(std::begin(other.m_Held), std::end(other.m_Held), m_Held);
    count = other.count;
    // The copied pointers of cell arguments still lead into the other pack and would dangle once
    // it is gone. This test needs the cell tags numbered up to ARGTYPE_FLOAT and the pointer tags
    // above it.
    for (int i = 0; i < count; ++i)
        if (typeTags[i] <= ARGTYPE_FLOAT)
            arguments[i] = &values[i];
    return *this;
}

bool ScriptingArguments::Reserve()
{
    if (count < MAXARGS)
        return true;
    AssertString("ScriptingArguments holds at most 10 arguments; the argument was not added.");
    return false;
}

void ScriptingArguments::AddCell(uint32_t bits, Type type)
{
    if (!Reserve())
        return;
    values[count] = bits;
    arguments[count] = &values[count];
    typeTags[count] = type;
    ++count;
}

void ScriptingArguments::AddPointer(void* pointer, Type type)
{
    if (!Reserve())
        return;
    arguments[count] = pointer;
    typeTags[count] = type;
    ++count;
}

void ScriptingArguments::AddHeld(vx::Ref<vx::ScriptObject> object, Type type)
{
    if (!Reserve())
        return;
    // The reference is stored first, so the raw pointer below has an owner for as long as the pack
    // lives.
    m_Held[count] = std::move(object);
    AddPointer(m_Held[count].Get(), type);
}

void ScriptingArguments::AddBoolean(bool value) { AddCell(value ? 1 : 0, ARGTYPE_BOOLEAN); }
void ScriptingArguments::AddInt(int32_t value) { AddCell(uint32_t(value), ARGTYPE_INT); }

void ScriptingArguments::AddFloat(float value)
{
    uint32_t bits;
    // Copies the bit pattern: 1.0f is stored as 0x3F800000, where a cast would store 1.
    std::memcpy(&bits, &value, sizeof(bits));
    AddCell(bits, ARGTYPE_FLOAT);
}

void ScriptingArguments::AddString(const char* utf8) { AddHeld(vx::String(utf8).Object(), ARGTYPE_STRING); }
void ScriptingArguments::AddString(ScriptingStringPtr text) { AddHeld(text, ARGTYPE_STRING); }
void ScriptingArguments::AddObject(ScriptingObjectPtr object) { AddHeld(object, ARGTYPE_OBJECT); }
void ScriptingArguments::AddStruct(void* value) { AddPointer(value, ARGTYPE_STRUCT); }
void ScriptingArguments::AddArray(ScriptingArrayPtr array) { AddHeld(array, ARGTYPE_ARRAY); }

void ScriptingArguments::AdjustArgumentsToMatchMethod(ScriptingMethodPtr method)
{
    // Surplus arguments are dropped from the end: three arguments for a one-parameter method leave
    // count at 1.
    if (method.method != nullptr)
        count = std::min(count, int32_t(method.method->ParameterCount()));
}

bool ScriptingArguments::CheckArgumentsAgainstMethod(ScriptingMethodPtr method) const
{
    return method.method != nullptr && method.method->ParameterCount() == count;
}
