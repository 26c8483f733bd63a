// The text form of a digest (see DigestText.h).
#include "Runtime/Misc/DigestText.h"

std::string DigestToLowerHex(const uint8_t* digest, size_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex(length * 2, '0');
    for (size_t i = 0; i < length; ++i)
    {
        hex[i * 2] = kDigits[digest[i] >> 4];
        hex[i * 2 + 1] = kDigits[digest[i] & 15];
    }
    return hex;
}
