// Variant: one dynamically typed script value (nothing, a boolean, a
// number, a string or an object), for the places where game code and the
// engine pass values whose type is known only at run time. Values cross to
// and from objects by boxing.
#pragma once

#include <variant>

#include "Platform/ScriptRuntime/ScriptTypeOf.h"

namespace vx
{
class Variant
{
public:
    enum Type
    {
        kNull,
        kBoolean,
        kInt32,
        kInt64,
        kSingle,
        kDouble,
        kString,
        kObject,
    };

    Variant() = default;
    Variant(bool value) : m_Value(value) {}
    Variant(int32_t value) : m_Value(value) {}
    Variant(int64_t value) : m_Value(value) {}
    Variant(float value) : m_Value(value) {}
    Variant(double value) : m_Value(value) {}
    Variant(const char* utf8) : Variant(String(utf8)) {}
    // A null string is the null value.
    Variant(String value);
    // Boxed values and strings are unboxed; null is the null value.
    Variant(Ref<ScriptObject> object);

    Type GetType() const { return Type(m_Value.index()); }
    bool IsNull() const { return GetType() == kNull; }
    bool IsNumber() const { return GetType() >= kInt32 && GetType() <= kDouble; }

    bool GetBoolean() const;
    // Numbers convert among themselves, toward zero into integers
    // (saturating, NaN gives 0); anything else gives 0.
    int32_t ToInt32() const;
    int64_t ToInt64() const;
    double ToDouble() const;
    float ToSingle() const { return float(ToDouble()); }
    // The string, null for anything else.
    String GetString() const;
    // The value as an object: boxed for booleans and numbers, null for null.
    Ref<ScriptObject> ToObject() const;

    using Storage = std::variant<std::monostate, bool, int32_t, int64_t, float, double, String, Ref<ScriptObject>>;

private:
    Storage m_Value;
};
}
