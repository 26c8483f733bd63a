// The engine's small text functions: prefix and case-insensitive
// comparison, number to text and back, printf-style formatting into a new
// string, hexadecimal encoding, concatenation and the packing of a version
// text into one comparable integer. They work on plain byte strings; case
// folding touches only the ASCII letters A to Z.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

bool BeginsWith(const char* str, const char* prefix);
inline bool BeginsWith(const std::string& str, const std::string& prefix) { return BeginsWith(str.c_str(), prefix.c_str()); }

// At the first difference: the difference of the two (folded) bytes taken
// as signed bytes; 0 when both texts end together.
int StrICmp(const char* a, const char* b);
int StrCmp(const char* a, const char* b);

std::string ToLower(const std::string& input);

int StringToInt(const char* str);
std::string IntToString(int value);

// Sign, digits and an optional fraction; no exponent. outLength, when
// given, receives the number of characters consumed.
float SimpleStringToFloat(const char* str, int* outLength = nullptr);

// The result is cut to kFormatBufferSize - 1 characters.
constexpr int kFormatBufferSize = 10240;
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VFormat(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
int VFormatBuffer(char* buffer, int size, const char* format, va_list args) __attribute__((format(printf, 3, 0)));

extern const char kHexToLiteral[16];
// Reads 2 * byteCount hexadecimal digits (either case) into byteCount
// bytes; the digits are not validated.
void HexStringToBytes(const char* str, size_t byteCount, void* data);
// Writes 2 * byteCount lower-case digits, high nibble first, without a
// terminating zero.
void BytesToHexString(const void* data, size_t byteCount, char* str);
std::string BytesToHexString(const void* data, size_t byteCount);

std::string Append(const char* a, const char* b);
std::string Append(const std::string& a, const char* b);

// Packs "major.minor.revision<type><build>" into an integer that orders
// like the versions do, e.g. "2.1.3b4" gives 0x02136004.
int GetNumericVersion(const std::string& version);
