// String and formatting utilities.
#include "Runtime/Utilities/Word.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
inline char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

inline int CompareBytes(char a, char b)
{
    // Bytes from 0x80 up count as negative, so they sort before ASCII and even before the end of a
    // text: 0xE9 against a terminator gives -23 - 0 = -23.
    return int(static_cast<signed char>(a)) - int(static_cast<signed char>(b));
}

template <bool Fold>
int CompareTexts(const char* a, const char* b)
{
    // The difference is tested before the terminator, so a shorter text differs at its zero: "ab"
    // against "abc" gives 0 - 99 = -99. Neither pointer runs past the end of its text.
    for (;; ++a, ++b)
    {
        const char ca = Fold ? FoldAscii(*a) : *a;
        const char cb = Fold ? FoldAscii(*b) : *b;
        if (ca != cb)
            return CompareBytes(ca, cb);
        if (ca == '\0')
            return 0;
    }
}
}

bool BeginsWith(const char* str, const char* prefix)
{
    // An empty prefix matches every text. When str is the shorter one, its terminator differs from
    // the prefix character and ends the loop before anything behind it is read.
    for (; *prefix != '\0'; ++str, ++prefix)
    {
        if (*str != *prefix)
            return false;
    }
    return true;
}

int StrICmp(const char* a, const char* b)
{
    return CompareTexts<true>(a, b);
}

int StrCmp(const char* a, const char* b)
{
    return CompareTexts<false>(a, b);
}

std::string ToLower(const std::string& input)
{
    std::string result(input);
    for (char& c : result)
        c = FoldAscii(c);
    return result;
}

int StringToInt(const char* str)
{
    // atoi skips leading white space and stops at the first character that is no digit: "12px"
    // gives 12, and "abc" gives 0, just as "0" does.
    return atoi(str);
}

std::string IntToString(int value)
{
    return Format("%i", value);
}

float SimpleStringToFloat(const char* str, int* outLength)
{
    const char* p = str;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    // Digits are summed in double and narrowed to float only on return. "-1.5x" gives 1, then 1 +
    // 5 * 0.1 = 1.5, is negated and reports a length of 4. Leading white space is not skipped: "
    // 5" gives 0 with length 0.
    double value = 0.0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10.0 + (*p - '0');
    if (*p == '.')
    {
        // The point counts as consumed even when no digit follows, so "3." has length 2.
        ++p;
        double factor = 0.1;
        for (; *p >= '0' && *p <= '9'; ++p)
        {
            value += (*p - '0') * factor;
            factor *= 0.1;
        }
    }
    if (negative)
        value = -value;
    if (outLength != nullptr)
        *outLength = int(p - str);
    return float(value);
}

std::string Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string result = VFormat(format, args);
    va_end(args);
    return result;
}

std::string VFormat(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    // Only a negative result is a failure and gives an empty string. Text that is too long returns
    // the length it would have had, and the cut text in the buffer is used.
    if (VFormatBuffer(buffer, kFormatBufferSize, format, args) < 0)
        return std::string();
    return std::string(buffer);
}

int VFormatBuffer(char* buffer, int size, const char* format, va_list args)
{
    return vsnprintf(buffer, size_t(size), format, args);
}

const char kHexToLiteral[16] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'a', 'b', 'c', 'd', 'e', 'f'};

namespace
{
// Not validated: '0' to '9', 'A' to 'Z' from 10 on, any other character as
// if it were a lower-case letter.
int HexNibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // 55 is 'A' - 10 and the 87 below is 'a' - 10, so 'F' (70) and 'f' (102) both give 15.
    if (c >= 'A' && c <= 'Z')
        return c - 55;
    return c - 87;
}
}

void HexStringToBytes(const char* str, size_t byteCount, void* data)
{
    unsigned char* out = static_cast<unsigned char*>(data);
    for (size_t i = 0; i < byteCount; ++i)
        out[i] = static_cast<unsigned char>((HexNibble(str[2 * i]) * 16 + HexNibble(str[2 * i + 1])) & 0xFF);
}

void BytesToHexString(const void* data, size_t byteCount, char* str)
{
    const unsigned char* in = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < byteCount; ++i)
    {
        // The byte 0x3c becomes '3' and then 'c'.
        str[2 * i] = kHexToLiteral[in[i] >> 4];
        str[2 * i + 1] = kHexToLiteral[in[i] & 0xF];
    }
}

std::string BytesToHexString(const void* data, size_t byteCount)
{
    std::string result(byteCount * 2, '\0');
    // The string already has its full length, because the digits are written straight into it and
    // no terminator is added.
    BytesToHexString(data, byteCount, result.data());
    return result;
}

std::string Append(const char* a, const char* b)
{
    const size_t lengthA = strlen(a);
    const size_t lengthB = strlen(b);
    std::string result;
    result.reserve(lengthA + lengthB);
    result.append(a, lengthA);
    result.append(b, lengthB);
    return result;
}

std::string Append(const std::string& a, const char* b)
{
    const size_t lengthB = strlen(b);
    std::string result;
    result.reserve(a.size() + lengthB);
    result.append(a);
    result.append(b, lengthB);
    return result;
}

namespace
{
int VersionTypeCode(char type)
{
    // The codes rise in the order d, a, b, f, p, so a beta packs below a final build of the same
    // number. 'r' shares the code of 'f', and an unknown letter sorts below them all.
    switch (type)
    {
        case 'd': case 'D': return 0x2;
        case 'a': case 'A': return 0x4;
        case 'b': case 'B': return 0x6;
        case 'f': case 'F': return 0x8;
        case 'r': case 'R': return 0x8;
        case 'p': case 'P': return 0xa;
        default: return 0;
    }
}

// Minor number and revision: one digit after a '.' that has a character
// after it; otherwise 0 and the text goes on at the same place.
int ReadVersionDigitAfterDot(const std::string& version, size_t& pos)
{
    if (pos + 1 < version.size() && version[pos] == '.')
    {
        const int digit = version[pos + 1] - '0';
        pos += 2;
        return digit;
    }
    return 0;
}
}

int GetNumericVersion(const std::string& version)
{
    if (version.empty())
        return 0;

    size_t pos = 0;
    int majorTens = 0;
    // Reading the first character needs the empty check above.
    int majorUnits = version[pos++] - '0';
    // A '9' in second place is not a second digit: it is read as the type.
    if (pos < version.size() && version[pos] >= '0' && version[pos] <= '8')
    {
        // The digit read first moves up to the tens: "10.2" ends with tens 1 and units 0.
        majorTens = majorUnits;
        majorUnits = version[pos++] - '0';
    }
    const int minor = ReadVersionDigitAfterDot(version, pos);
    const int revision = ReadVersionDigitAfterDot(version, pos);
    // Text that ends after the numbers counts as type 'r' with build 0, so "2.1.3" gives
    // 0x02138000.
    const char type = pos < version.size() ? version[pos++] : 'r';

    int build = 0;
    // Stopping at three digits keeps build at 999 or less, so that build / 100 still fits one
    // field.
    for (int digits = 0; digits < 3 && pos < version.size() && version[pos] >= '0' && version[pos] <= '9'; ++digits)
        build = build * 10 + (version[pos++] - '0');

    // Each field is one hexadecimal digit; a stray character must not spill
    // into its neighbours.
    const int fields[8] = {majorTens, majorUnits, minor, revision, VersionTypeCode(type),
                           build / 100, (build / 10) % 10, build % 10};
    // The first field ends up in the top four bits, which makes the major number weigh most in a
    // comparison. "3.1.0f2" has the fields 0, 3, 1, 0, 8, 0, 0, 2 and gives 0x03108002.
    unsigned result = 0;
    for (int field : fields)
        result = (result << 4) | (unsigned(field) & 0xFu);
    return int(result);
}
