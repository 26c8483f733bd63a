// Conversion between UTF-8 and UTF-16 text, for fonts, audio and the
// scripting bridge. The core functions stop at the first problem and leave
// both cursors there; the wrappers always convert leniently.
#pragma once

#include <cstdint>
#include <string>
#include "Runtime/Allocator/dynamic_array.h"

typedef uint8_t UTF8;
typedef uint16_t UTF16;
typedef uint32_t UTF32;

enum ConversionResult
{
    conversionOK = 0,     // the whole source was converted
    sourceExhausted = 1,  // the source ends inside a multi-byte sequence
    targetExhausted = 2,  // no room for the next code point
    sourceIllegal = 3,    // the source is malformed
};

enum ConversionFlags
{
    strictConversion = 0,
    lenientConversion = 1,  // ill-formed code points become U+FFFD instead of failing
};

ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
                                    UTF16* targetEnd, ConversionFlags flags);
ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart,
                                    UTF8* targetEnd, ConversionFlags flags);

// output must hold byteCount units. Malformed input gives false and a
// count of 0; a sequence cut off at the end is left out.
bool ConvertUTF8toUTF16(const char* source, int byteCount, UTF16* output, int& outUnitCount);
bool ConvertUTF8toUTF16(const std::string& source, dynamic_array<UTF16>& output);
// output must hold four bytes per unit.
bool ConvertUTF16toUTF8(const UTF16* source, int unitCount, char* output, int& outByteCount);
