// What the script-facing value types share: the script exceptions their
// members raise, the float hash and equality rules of their GetHashCode and
// Equals members, and the bit-exact crossing to the engine's twin types.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "Platform/ScriptRuntime/ScriptTypeOf.h"

namespace VexelEngine
{
// Thrown by the indexers; carries the script-visible message.
class IndexOutOfRangeException : public std::out_of_range
{
public:
    explicit IndexOutOfRangeException(const char* message) : std::out_of_range(message) {}
};

// A float's hash code: its IEEE bit pattern read as a signed 32-bit
// integer, so 0 and -0 hash differently.
inline int32_t FloatHash(float value) { return std::bit_cast<int32_t>(value); }

// Float equality of the Equals members: numerically equal (0 equals -0),
// or both NaN.
inline bool FloatEquals(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Equals(object) of a value type: false for null and for a box of any
// other type (even one with the same fields), otherwise the type's exact
// Equals against the boxed value.
template <class T>
inline bool BoxedEquals(const T& self, const vx::Ref<vx::ScriptObject>& other)
{
    if (other.IsNull() || &other->GetScriptClass() != &T::StaticScriptClass())
        return false;
    const auto* box = dynamic_cast<const vx::BoxedObject*>(other.Get());
    return box != nullptr && self.Equals(*static_cast<const T*>(box->Data()));
}

// Value types cross into native functions by reference in their engine
// twin's layout; a bit copy between the two keeps that crossing free of
// aliasing tricks.
template <class To, class From>
inline To LayoutCast(const From& value)
{
    static_assert(sizeof(To) == sizeof(From), "script value and native twin must share their layout");
    return std::bit_cast<To>(value);
}
}
