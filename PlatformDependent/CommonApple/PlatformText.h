// Text conversions between the engine's byte strings and the platform's
// string values, and the MD5 digest of a byte string.
//
// The platform string of this host is a std::string that always holds
// valid UTF-8: making one from bytes that are not UTF-8 (or from a null
// pointer) gives the empty string, never a missing one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

typedef std::string PlatformString;

// The string's text; empty for null.
std::string MakeString(const PlatformString* text);
// The platform string of the text's bytes up to its first NUL.
PlatformString MakeNSString(const std::string& text);
// The platform string of a UTF-8 C string; empty for null or for bytes
// that are not valid UTF-8.
PlatformString MakeNSString(const char* text);

// Whether the bytes are well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF).
bool IsValidUTF8(const char* bytes, size_t length);

// Writes the MD5 digest of the bytes into digest; always true.
bool ComputeMD5Hash(const void* data, unsigned long size, uint8_t digest[16]);
