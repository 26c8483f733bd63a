// Composite formatting of the script runtime: a format text with items
// "{index[,alignment][:formatString]}" replaced by the texts of the
// arguments, "{{" and "}}" standing for single braces.
//
// An argument's text: numbers through their standard numeric format
// strings (NumberFormat.h); booleans "True" or "False"; strings as they
// are; null as the empty text; any other object through its script ToString
// (a registered instance method "ToString" without parameters returning a
// string), else its type's full name, with ": " and the message for an
// exception that has one. Only numbers read the format string. A positive
// alignment pads with spaces on the left to that width, a negative one on
// the right.
//
// A malformed item, an index past the arguments or a format string a number
// does not understand raise FormatException; indices and alignments stop
// at a million.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "Platform/ScriptRuntime/Variant.h"

namespace vx
{
// The text of one value with a format string, as one format item shows it
// before alignment (value.ToString(format) for a number).
String FormatValue(const Variant& value, std::u16string_view format = {});

// FormatComposite(null, ...) raises ArgumentNullException for "format".
String FormatComposite(const String& format, std::span<const Variant> args);
inline String FormatComposite(const String& format, std::initializer_list<Variant> args)
{
    return FormatComposite(format, std::span<const Variant>(args.begin(), args.size()));
}
}
