// UTF16String: owned and borrowed UTF-16 text.
#include "Runtime/Fonts/UTF16String.h"

#include <cstring>

#include "Platform/ScriptRuntime/ScriptString.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/UTF8.h"

UTF16String::UTF16String(const UTF16String& other)
{
    CopyUnits(other.text, other.length);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
        CopyString(other);
    return *this;
}

UTF16String::~UTF16String()
{
    Release();
}

void UTF16String::Release()
{
    if (owns)
        VX_FREE(kMemUTF16String, text);
    text = nullptr;
    length = 0;
    owns = false;
}

void UTF16String::CopyUnits(const uint16_t* units, int32_t count)
{
    if (count <= 0 || units == nullptr)
        return;
    text = static_cast<uint16_t*>(VX_MALLOC_ALIGNED(kMemUTF16String, sizeof(uint16_t) * size_t(count), 16));
    // Memory the manager could not give (it reports that) leaves the string
    // empty rather than writing through null.
    if (text == nullptr)
        return;
    memcpy(text, units, sizeof(uint16_t) * size_t(count));
    length = count;
    owns = true;
}

void UTF16String::InitFromCharPointer(const char* utf8)
{
    Release();
    const size_t bytes = utf8 != nullptr ? strlen(utf8) : 0;
    if (bytes == 0)
        return;
    // A UTF-8 text never needs more units than it has bytes.
    text = static_cast<uint16_t*>(VX_MALLOC_ALIGNED(kMemUTF16String, sizeof(uint16_t) * bytes, 16));
    if (text == nullptr)
        return;
    owns = true;
    // As script strings read UTF-8: each malformed byte is one U+FFFD and
    // the text goes on (one unit for one byte still), a sequence cut off at
    // the end is left out. A lone surrogate of a script string arrives in
    // its three-byte form, which is malformed; stopping there emptied the
    // whole text.
    const UTF8* source = reinterpret_cast<const UTF8*>(utf8);
    const UTF8* const end = source + bytes;
    UTF16* target = text;
    while (source < end &&
           ConvertUTF8toUTF16(&source, end, &target, text + bytes, lenientConversion) == sourceIllegal)
    {
        *target++ = 0xFFFD;
        ++source;
    }
    length = int32_t(target - text);
}

void UTF16String::CopyString(const UTF16String& other)
{
    if (this == &other)
        return;
    Release();
    CopyUnits(other.text, other.length);
}

bool UTF16String::operator==(const UTF16String& other) const
{
    if (length != other.length)
        return false;
    return length == 0 || memcmp(text, other.text, sizeof(uint16_t) * size_t(length)) == 0;
}
