// Numbers that name a value of an enumeration, read from stored data or
// handed in by a script: they are checked before they are cast. A number
// outside an enumeration's values is undefined as that enumeration, and
// would reach switches, tables, the text generator and the graphics device
// as a value none of them knows; it is replaced by a fallback, with an
// error that names what was read.
#pragma once

// Whether first <= value <= last; else logs "<what> <value> is out of range
// (first to last); <fallback> is used", sets value to fallback and returns
// false.
bool CheckEnumRange(int& value, int first, int last, int fallback, const char* what);

// The enumeration's value for the number, or fallback (logged as above).
template <class Enum>
Enum CheckedEnum(int value, Enum first, Enum last, Enum fallback, const char* what)
{
    CheckEnumRange(value, static_cast<int>(first), static_cast<int>(last), static_cast<int>(fallback), what);
    return static_cast<Enum>(value);
}
