// The class library's float formatting for the value types' text forms.
#include "ScriptAPI/VexelEngine/ValueTypeSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace VexelEngine
{
namespace
{
// A finite value as sign, decimal digits and exponent: |value| is
// 0.digits times ten to the power exponent. Zero has no digits.
struct Decimal
{
    // Taken from the sign bit, so it is also set for negative zero; Sign decides whether a minus
    // is printed.
    bool negative = false;
    std::string digits;
    // Counts the digits left of the decimal point when positive: 12.5 is digits 125 with exponent
    // 2, and 0.05 is digit 5 with exponent -1.
    int exponent = 0;
};

// Needs a finite value, because infinity and NaN print without the exponent that the digit loop
// stops at. FormatFloat handles both before calling.
Decimal ToDecimal(float value, int significantDigits)
{
    Decimal d;
    d.negative = std::signbit(value);
    if (value == 0.0f)
        return d;
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "%.*e", significantDigits - 1, std::fabs(static_cast<double>(value)));
    const char* p = buffer;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            d.digits.push_back(*p);
    // printf puts one digit before the point while Decimal puts none, hence the extra 1: 12.5
    // prints as 1.250000e+01 and gets exponent 2.
    d.exponent = std::atoi(p + 1) + 1;
    return d;
}

// Keeps the first `count` digits, rounding half away from zero on the
// first dropped digit; trailing zeros are removed.
void RoundTo(Decimal& d, int count)
{
    // A negative count means the value is too small to reach even the rounding digit, so it
    // becomes zero: 0.004 with one decimal gives -2 + 1 = -1. A count past the end has nothing to
    // drop.
    if (count < 0 || static_cast<size_t>(count) >= d.digits.size())
    {
        if (count < 0)
            d.digits.clear();
    }
    else
    {
        const bool up = d.digits[count] >= '5';
        d.digits.resize(count);
        if (up)
        {
            // Carries through trailing nines. For 9.96 with one decimal, 99 turns into 00, a 1
            // goes in front and the exponent rises from 1 to 2, giving 10.0. With a count of 0 the
            // loop is skipped, and 0.06 becomes 0.1.
            int i = count - 1;
            while (i >= 0 && d.digits[i] == '9')
                d.digits[i--] = '0';
            if (i >= 0)
                ++d.digits[i];
            else
            {
                d.digits.insert(d.digits.begin(), '1');
                ++d.exponent;
            }
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

// Positions outside the stored digits read as zero, which supplies both the zeros after the point
// of a small number and the padding behind the last digit.
char DigitAt(const Decimal& d, int index)
{
    return index >= 0 && static_cast<size_t>(index) < d.digits.size() ? d.digits[index] : '0';
}

// Call it after RoundTo: a value rounded to zero has no digits left, so -0.04 with one decimal
// prints 0.0 without a minus.
std::string Sign(const Decimal& d) { return d.negative && !d.digits.empty() ? "-" : ""; }

std::string Fixed(Decimal d, int decimals, bool groups)
{
    // Digits before the point plus the wanted decimals: 12.345 with two decimals keeps 2 + 2 = 4
    // digits.
    RoundTo(d, d.exponent + decimals);
    std::string integer;
    for (int i = 0; i < std::max(d.exponent, 1); ++i)
        integer.push_back(d.exponent > 0 ? DigitAt(d, i) : '0');
    // Works from the right so that earlier insertions don't shift later positions: 1234567 becomes
    // 1234,567 and then 1,234,567.
    if (groups)
        for (int i = static_cast<int>(integer.size()) - 3; i > 0; i -= 3)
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
    digits.insert(0, std::max(0, minimumDigits - static_cast<int>(digits.size())), '0');
    return std::string(1, letter) + (exponent < 0 ? "-" : "+") + digits;
}

// Keeps one digit before the point plus the decimals: 12345 with two decimals gives 1.23E+004.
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
    const int count = static_cast<int>(d.digits.size());
    std::string text = Sign(d);
    // Tested after rounding. With precision 7, 0.0001 stays plain, while 0.00001 becomes 1E-05 and
    // 12345678 becomes 1.234568E+07. Zero has exponent 0 and lands here, so the scientific branch
    // below can rely on a first digit.
    if (exponent > -5 && exponent < precision)
    {
        // Plain notation with only the significant digits.
        if (d.exponent <= 0)
        {
            text += "0";
            if (count > 0)
                text += "." + std::string(-d.exponent, '0') + d.digits;
        }
        else
        {
            for (int i = 0; i < d.exponent; ++i)
                text.push_back(DigitAt(d, i));
            if (count > d.exponent)
                text += "." + d.digits.substr(d.exponent);
        }
        return text;
    }
    text.push_back(d.digits[0]);
    if (count > 1)
        text += "." + d.digits.substr(1);
    return text + ExponentText(letter, exponent, 2);
}
}

// The format is checked before the value, so an invalid one throws even for NaN or infinity. An
// empty format acts as G.
std::string FormatFloat(float value, std::string_view format)
{
    const char kind = format.empty() ? 'G' : format[0];
    int precision = -1;
    if (format.size() > 1)
    {
        if (format.size() > 3)
            throw FormatException("Format specifier was invalid.");
        // Replaces -1, which stands for no precision given; F0 therefore prints no decimals while
        // a bare F prints two.
        precision = 0;
        for (char c : format.substr(1))
        {
            if (c < '0' || c > '9')
                throw FormatException("Format specifier was invalid.");
            precision = precision * 10 + (c - '0');
        }
    }
    if (std::string_view("FfNnEeGg").find(kind) == std::string_view::npos)
        throw FormatException("Format specifier was invalid.");

    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";

    // Digits past the seventh are filled with zeros in the F, N and E forms: 16777216 with F2
    // prints 16777220.00.
    constexpr int kFloatDigits = 7;
    switch (kind)
    {
    case 'F':
    case 'f':
        return Fixed(ToDecimal(value, kFloatDigits), precision < 0 ? 2 : precision, false);
    case 'N':
    case 'n':
        return Fixed(ToDecimal(value, kFloatDigits), precision < 0 ? 2 : precision, true);
    case 'E':
    case 'e':
        return Scientific(ToDecimal(value, kFloatDigits), precision < 0 ? 6 : precision, kind);
    default:
    {
        // G0 behaves like a bare G. Only a G precision above seven makes ToDecimal produce more
        // digits.
        const int digits = precision <= 0 ? kFloatDigits : precision;
        return General(ToDecimal(value, std::max(digits, kFloatDigits)), digits, kind == 'g' ? 'e' : 'E');
    }
    }
}

std::string FormatComponents(std::initializer_list<float> components, std::string_view format)
{
    std::string text = "(";
    for (float component : components)
    {
        // The opening bracket alone has length 1, so the separator is skipped before the first
        // component; an empty list gives ().
        if (text.size() > 1)
            text += ", ";
        text += FormatFloat(component, format);
    }
    return text + ")";
}
}
