// The class library's standard numeric format strings for the script
// runtime's numbers (int32, int64, float, double), in the invariant
// culture: "." as decimal point, "," between digit groups of three, "-" as
// sign, "NaN", "Infinity" and "-Infinity".
//
// A format string is a letter and an optional precision of one or two
// digits:
//   D  integers only: the digits, zero-padded to the precision.
//   X  integers only: two's-complement hexadecimal of the type's width,
//      zero-padded; "x" writes lower-case digits.
//   F  fixed point with `precision` decimals (default 2).
//   N  as F, with digit groups.
//   P  the value times 100 as N, followed by " %".
//   E  one digit, `precision` decimals (default 6), then "E", a sign and at
//      least three exponent digits; "e" writes a lower-case "e".
//   G  the shorter of plain and exponent notation with `precision`
//      significant digits (default: every digit of an integer, 7 for a
//      float, 15 for a double); the exponent has at least two digits.
// An empty format is G for integers; for a float or a double it is the
// round-trip form: G7 (float) or G15 (double) when that text reads back as
// the same value, else G9 or G17.
//
// A float is first taken to 7 significant digits and a double to 15 (more
// when G asks for more), then rounded half away from zero to what the
// format shows, so 0.25f with "F1" is "0.3". A value that shows only zeros
// loses its minus sign. Anything else (another letter, a longer precision,
// custom patterns such as "0.00") raises FormatException.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vx
{
std::string FormatNumber(int32_t value, std::u16string_view format);
std::string FormatNumber(int64_t value, std::u16string_view format);
std::string FormatNumber(float value, std::u16string_view format);
std::string FormatNumber(double value, std::u16string_view format);
}
