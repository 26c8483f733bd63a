// What the script-facing value types share: the script exceptions their
// members raise, the float hash and equality rules of their GetHashCode and
// Equals members, the bit-exact crossing to the engine's twin types, and
// the class library's number formatting behind their ToString members.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace VexelEngine
{
// Thrown by the indexers; carries the script-visible message.
class IndexOutOfRangeException : public std::out_of_range
{
public:
    explicit IndexOutOfRangeException(const char* message) : std::out_of_range(message) {}
};

// Thrown for a numeric format string the formatter does not understand.
class FormatException : public std::invalid_argument
{
public:
    explicit FormatException(const char* message) : std::invalid_argument(message) {}
};

// A float's hash code: its IEEE bit pattern read as a signed 32-bit
// integer, so 0 and -0 hash differently.
inline int32_t FloatHash(float value) { return std::bit_cast<int32_t>(value); }

// Float equality of the Equals members: numerically equal (0 equals -0),
// or both NaN.
inline bool FloatEquals(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Value types cross into native functions by reference in their engine
// twin's layout; a bit copy between the two keeps that crossing free of
// aliasing tricks.
template <class To, class From>
inline To LayoutCast(const From& value)
{
    static_assert(sizeof(To) == sizeof(From), "script value and native twin must share their layout");
    return std::bit_cast<To>(value);
}

// value.ToString(format) of the class library for a float: the standard
// numeric formats F (fixed point), N (fixed point with digit groups),
// E (exponent) and G (general, also for an empty format), each optionally
// followed by a precision of up to two digits. The value is first taken
// to 7 significant digits (more only for a longer G precision), then
// rounded half away from zero to what the format shows; a value that shows
// only zeros loses its minus sign. NaN and the infinities print as "NaN",
// "Infinity" and "-Infinity". Any other format throws FormatException.
std::string FormatFloat(float value, std::string_view format);

// The text form "(a, b, ...)" of the vector-like types: each component
// with FormatFloat(component, format), joined by ", ".
std::string FormatComponents(std::initializer_list<float> components, std::string_view format);
}
