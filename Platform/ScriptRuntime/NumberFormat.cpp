// Standard numeric format strings. Every number is first turned into a
// sign, a string of decimal digits and a decimal exponent; the formats then
// round and lay out those digits, so floats, doubles and integers share one
// rounding rule (half away from zero on the decimal digits).
#include "Platform/ScriptRuntime/NumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <type_traits>

#include "Platform/ScriptRuntime/ScriptException.h"

namespace vx
{
namespace
{
// |value| is 0.digits times ten to the power exponent. Zero has no digits.
struct Decimal
{
    bool negative = false;
    std::string digits;
    int exponent = 0;
};

[[noreturn]] void ThrowBadSpecifier() { throw FormatException(String("Format specifier was invalid.")); }

// A format string split into its letter (0 for the empty format) and its
// precision (-1 when none is given).
struct Specifier
{
    char letter = 0;
    int precision = -1;
};

Specifier ParseSpecifier(std::u16string_view format)
{
    Specifier specifier;
    if (format.empty())
        return specifier;
    const char16_t letter = format[0];
    if (format.size() > 3 || !((letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z')))
        ThrowBadSpecifier();
    specifier.letter = char(letter);
    if (format.size() > 1)
    {
        specifier.precision = 0;
        for (char16_t c : format.substr(1))
        {
            if (c < u'0' || c > u'9')
                ThrowBadSpecifier();
            specifier.precision = specifier.precision * 10 + (c - u'0');
        }
    }
    return specifier;
}

void StripTrailingZeros(Decimal& d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

Decimal FromMagnitude(uint64_t magnitude, bool negative)
{
    Decimal d;
    d.negative = negative;
    if (magnitude != 0)
    {
        d.digits = std::to_string(magnitude);
        d.exponent = int(d.digits.size());
    }
    StripTrailingZeros(d);
    return d;
}

// A finite value to `significantDigits` digits (correctly rounded from the
// exact binary value; the class library's own rounding comes afterwards).
Decimal FromFloating(double value, int significantDigits)
{
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0.0)
        return d;
    // Room for the most digits a format asks for (a two-digit precision),
    // the point and the longest exponent ("e-324"): a shorter buffer makes
    // to_chars fail and leaves nothing written to read digits from.
    char buffer[128];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof(buffer), std::fabs(value), std::chars_format::scientific, significantDigits - 1);
    const char* p = buffer;
    for (; p != result.ptr && *p != 'e'; ++p)
        if (*p != '.')
            d.digits.push_back(*p);
    int exponent = 0;
    if (p != result.ptr)
        std::from_chars(p + 1 + (p[1] == '+'), result.ptr, exponent);
    d.exponent = exponent + 1;
    StripTrailingZeros(d);
    return d;
}

// Keeps the first `count` digits, rounding half away from zero on the first
// dropped digit; trailing zeros are removed.
void RoundTo(Decimal& d, int count)
{
    if (count <= 0)
    {
        // Everything is dropped; only a first digit of 5 or more at the
        // position just kept rounds up to a single digit.
        const bool up = count == 0 && !d.digits.empty() && d.digits[0] >= '5';
        d.digits = up ? "1" : "";
        d.exponent += up ? 1 : 0;
    }
    else if (size_t(count) < d.digits.size())
    {
        const bool up = d.digits[size_t(count)] >= '5';
        d.digits.resize(size_t(count));
        if (up)
        {
            int i = count - 1;
            while (i >= 0 && d.digits[size_t(i)] == '9')
                d.digits[size_t(i--)] = '0';
            if (i >= 0)
                ++d.digits[size_t(i)];
            else
            {
                d.digits.insert(d.digits.begin(), '1');
                ++d.exponent;
            }
        }
    }
    StripTrailingZeros(d);
}

char DigitAt(const Decimal& d, int index)
{
    return index >= 0 && size_t(index) < d.digits.size() ? d.digits[size_t(index)] : '0';
}

std::string Sign(const Decimal& d) { return d.negative && !d.digits.empty() ? "-" : ""; }

std::string Fixed(Decimal d, int decimals, bool groups)
{
    RoundTo(d, d.exponent + decimals);
    std::string integer;
    for (int i = 0; i < std::max(d.exponent, 1); ++i)
        integer.push_back(d.exponent > 0 ? DigitAt(d, i) : '0');
    if (groups)
        for (int i = int(integer.size()) - 3; i > 0; i -= 3)
            integer.insert(integer.begin() + i, ',');
    std::string text = Sign(d) + integer;
    if (decimals > 0)
    {
        text.push_back('.');
        for (int k = 0; k < decimals; ++k)
            text.push_back(DigitAt(d, d.exponent + k));
    }
    return text;
}

std::string ExponentText(char letter, int exponent, int minimumDigits)
{
    std::string digits = std::to_string(std::abs(exponent));
    digits.insert(0, size_t(std::max(0, minimumDigits - int(digits.size()))), '0');
    return std::string(1, letter) + (exponent < 0 ? "-" : "+") + digits;
}

std::string Scientific(Decimal d, int decimals, char letter)
{
    RoundTo(d, decimals + 1);
    std::string text = Sign(d) + DigitAt(d, 0);
    if (decimals > 0)
    {
        text.push_back('.');
        for (int k = 1; k <= decimals; ++k)
            text.push_back(DigitAt(d, k));
    }
    return text + ExponentText(letter, d.digits.empty() ? 0 : d.exponent - 1, 3);
}

std::string General(Decimal d, int precision, char letter)
{
    RoundTo(d, precision);
    const int exponent = d.digits.empty() ? 0 : d.exponent - 1;
    const int count = int(d.digits.size());
    std::string text = Sign(d);
    if (exponent > -5 && exponent < precision)
    {
        if (d.exponent <= 0)
        {
            text += "0";
            if (count > 0)
                text += "." + std::string(size_t(-d.exponent), '0') + d.digits;
        }
        else
        {
            for (int i = 0; i < d.exponent; ++i)
                text.push_back(DigitAt(d, i));
            if (count > d.exponent)
                text += "." + d.digits.substr(size_t(d.exponent));
        }
        return text;
    }
    text.push_back(d.digits[0]);
    if (count > 1)
        text += "." + d.digits.substr(1);
    return text + ExponentText(letter, exponent, 2);
}

std::string Percent(Decimal d, int decimals)
{
    if (!d.digits.empty())
        d.exponent += 2;
    return Fixed(d, decimals, true) + " %";
}

int PrecisionOr(const Specifier& specifier, int fallback)
{
    return specifier.precision < 0 ? fallback : specifier.precision;
}

// F, N, P and E, the formats integers and floating-point values share;
// false when the letter is none of them.
bool FormatShared(const Decimal& d, const Specifier& specifier, std::string& text)
{
    switch (specifier.letter)
    {
    case 'F':
    case 'f':
        text = Fixed(d, PrecisionOr(specifier, 2), false);
        return true;
    case 'N':
    case 'n':
        text = Fixed(d, PrecisionOr(specifier, 2), true);
        return true;
    case 'P':
    case 'p':
        text = Percent(d, PrecisionOr(specifier, 2));
        return true;
    case 'E':
    case 'e':
        text = Scientific(d, PrecisionOr(specifier, 6), specifier.letter);
        return true;
    default:
        return false;
    }
}

char GeneralExponentLetter(char letter) { return letter == 'g' ? 'e' : 'E'; }

template <class Integer>
std::string FormatInteger(Integer value, std::u16string_view format)
{
    using Unsigned = std::make_unsigned_t<Integer>;
    const Specifier specifier = ParseSpecifier(format);
    const bool negative = value < 0;
    // Negating in the unsigned type keeps the most negative value exact.
    const uint64_t magnitude = negative ? uint64_t(Unsigned(0) - Unsigned(value)) : uint64_t(value);
    const Decimal d = FromMagnitude(magnitude, negative);
    std::string text;
    if (FormatShared(d, specifier, text))
        return text;
    switch (specifier.letter)
    {
    case 0:
    case 'G':
    case 'g':
    {
        const int digitCount = int(std::to_string(magnitude).size());
        const int precision = specifier.precision > 0 ? specifier.precision : digitCount;
        return General(d, precision, GeneralExponentLetter(specifier.letter));
    }
    case 'D':
    case 'd':
    {
        std::string digits = std::to_string(magnitude);
        const int width = PrecisionOr(specifier, 0);
        if (int(digits.size()) < width)
            digits.insert(0, size_t(width - int(digits.size())), '0');
        return (negative ? "-" : "") + digits;
    }
    case 'X':
    case 'x':
    {
        const char* hex = specifier.letter == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
        std::string digits;
        for (Unsigned bits = Unsigned(value); digits.empty() || bits != 0; bits >>= 4)
            digits.insert(digits.begin(), hex[bits & 0xF]);
        const int width = PrecisionOr(specifier, 0);
        if (int(digits.size()) < width)
            digits.insert(0, size_t(width - int(digits.size())), '0');
        return digits;
    }
    default:
        ThrowBadSpecifier();
    }
}

template <class Floating>
bool ReadsBackAs(const std::string& text, Floating value)
{
    Floating parsed{};
    const std::from_chars_result result = std::from_chars(text.data(), text.data() + text.size(), parsed);
    return result.ec == std::errc() && parsed == value;
}

// kDigits: the significant digits the value is taken to; kRoundTripDigits:
// the digits that always read back as the same value.
template <class Floating, int kDigits, int kRoundTripDigits>
std::string FormatFloating(Floating value, std::u16string_view format)
{
    const Specifier specifier = ParseSpecifier(format);
    if (std::string_view("FfNnPpEeGg").find(specifier.letter) == std::string_view::npos && specifier.letter != 0)
        ThrowBadSpecifier();
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";

    std::string text;
    if (FormatShared(FromFloating(value, kDigits), specifier, text))
        return text;
    if (specifier.letter == 0)
    {
        text = General(FromFloating(value, kDigits), kDigits, 'E');
        if (ReadsBackAs(text, value))
            return text;
        return General(FromFloating(value, kRoundTripDigits), kRoundTripDigits, 'E');
    }
    const int precision = specifier.precision <= 0 ? kDigits : specifier.precision;
    return General(FromFloating(value, std::max(precision, kDigits)), precision,
                   GeneralExponentLetter(specifier.letter));
}
}

std::string FormatNumber(int32_t value, std::u16string_view format) { return FormatInteger(value, format); }
std::string FormatNumber(int64_t value, std::u16string_view format) { return FormatInteger(value, format); }
std::string FormatNumber(float value, std::u16string_view format) { return FormatFloating<float, 7, 9>(value, format); }
std::string FormatNumber(double value, std::u16string_view format)
{
    return FormatFloating<double, 15, 17>(value, format);
}
}
