// Platform text conversions and the MD5 digest (see PlatformText.h).
#include "PlatformDependent/CommonApple/PlatformText.h"

#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "Runtime/Misc/UTF8.h"

// Turns C strings and byte ranges into strings that are never null, and digests bytes with MD5;
// both MakeNSString overloads end in the C string one, which copies only what IsValidUTF8 accepts.
std::string MakeString(const PlatformString* text)
{
    return text != nullptr ? *text : std::string();
}

PlatformString MakeNSString(const std::string& text)
{
    return MakeNSString(text.c_str());
}

PlatformString MakeNSString(const char* text)
{
    if (text == nullptr)
        return PlatformString();
    const size_t length = std::strlen(text);
    return IsValidUTF8(text, length) ? PlatformString(text, length) : PlatformString();
}

bool IsValidUTF8(const char* bytes, size_t length)
{
    // UTF-8 never yields more UTF-16 units than it has bytes (four bytes give two units), so the
    // target cannot run out; the extra unit keeps the buffer non-empty for empty text.
    std::vector<UTF16> units(length + 1);
    const UTF8* source = reinterpret_cast<const UTF8*>(bytes);
    UTF16* target = units.data();
    return ConvertUTF8toUTF16(&source, source + length, &target, target + units.size(), strictConversion) ==
           conversionOK;
}

bool ComputeMD5Hash(const void* data, unsigned long size, uint8_t digest[16])
{
    unsigned int written = 0;
    EVP_Digest(data, size, digest, &written, EVP_md5(), nullptr);
    return true;
}
