// PubF text helpers: one-based substrings that cut counts back instead of
// failing, the number reader Val and the standard text form CStr in the
// invariant number format, and the rounding helpers Int and Round.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Game/GameExceptions.h"
#include "Game/PubF.h"

namespace
{
// Takes a zero-based start, unlike the public helpers. Left, Right and Mid bring start and count
// into range first, because substr throws on a start past the end.
vx::String Sub(const vx::String& text, int32_t start, int32_t count)
{
    return vx::String(std::u16string(text.View().substr(size_t(start), size_t(count))));
}

bool IsBlank(char16_t c) { return c == u' ' || (c >= 0x09 && c <= 0x0D); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads text as a whole against the number grammar of Val: blanks, sign,
// digits with group commas after the first digit, a point with digits, an
// exponent, blanks. Writes the number without commas into ascii.
bool MatchNumber(std::u16string_view text, std::string& ascii)
{
    size_t i = 0;
    const size_t n = text.size();
    auto take = [&](char16_t c) { return i < n && text[i] == c ? (++i, true) : false; };
    while (i < n && IsBlank(text[i]))
        ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ascii += char(text[i++]);
    size_t digits = 0;
    // Group sizes are not checked: "1,2,3" is read as 123, while ",5" fails because no digit came
    // before the comma.
    while (i < n && (IsDigit(text[i]) || (text[i] == u',' && digits > 0)))
    {
        if (text[i] != u',')
            ascii += char(text[i]), ++digits;
        ++i;
    }
    if (take(u'.'))
    {
        ascii += '.';
        size_t fraction = 0;
        while (i < n && IsDigit(text[i]))
            ascii += char(text[i++]), ++fraction;
        if (fraction == 0)
            return false;
        digits += fraction;
    }
    // Tested only after the fraction, so ".5" passes while a lone sign or blank text does not.
    if (digits == 0)
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E'))
    {
        ascii += char(text[i++]);
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ascii += char(text[i++]);
        size_t exponent = 0;
        while (i < n && IsDigit(text[i]))
            ascii += char(text[i++]), ++exponent;
        if (exponent == 0)
            return false;
    }
    while (i < n && IsBlank(text[i]))
        ++i;
    // Leftover text refuses the whole string, so Val gives 0 for "12abc", not 12.
    return i == n;
}

// The general text form with the given significant digits: halves away
// from zero, trailing zeros dropped, exponent form ("E", sign, two or more
// digits) from an exponent of `digits` upward or of -5 downward.
std::string FormatGeneral(double value, int digits)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0)
        return "0";
    // Enough exact digits to round half away from zero by the first
    // dropped digit.
    char buffer[128];
    // Yields 61 digits, so the index `digits` read below (7 or 15 from CStr) is always there. The
    // sign is left out here and put back when the text is built.
    std::snprintf(buffer, sizeof buffer, "%.60e", std::fabs(value));
    std::string mantissa;
    const char* p = buffer;
    for (; *p != 'e'; ++p)
        if (*p != '.')
            mantissa += *p;
    int exponent = std::atoi(p + 1);
    // Must be read before the resize cuts this digit off. At 7 digits 1234566.5 has 5 as its first
    // dropped digit and becomes 1234567.
    const bool roundUp = mantissa[size_t(digits)] >= '5';
    mantissa.resize(size_t(digits));
    if (roundUp)
    {
        int k = digits - 1;
        while (k >= 0 && mantissa[size_t(k)] == '9')
            mantissa[size_t(k--)] = '0';
        // All kept digits were nines: 9999999 has turned into 0000000, so a 1 goes in front, the
        // last zero goes, and the exponent rises by one.
        if (k < 0)
            mantissa.insert(mantissa.begin(), '1'), mantissa.pop_back(), ++exponent;
        else
            ++mantissa[size_t(k)];
    }
    while (mantissa.size() > 1 && mantissa.back() == '0')
        mantissa.pop_back();

    std::string text = value < 0 ? "-" : "";
    // Uses the exponent after rounding. The float nearest 0.00001 lies just below it, at exponent
    // -6, and the carry lifts it to -5, giving "1E-05". At 7 digits 1234567 stays plain and
    // 10000000 becomes "1E+07".
    if (exponent >= digits || exponent <= -5)
    {
        text += mantissa[0];
        if (mantissa.size() > 1)
            text += "." + mantissa.substr(1);
        char tail[16];
        std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        return text + tail;
    }
    if (exponent < 0)
        return text + "0." + std::string(size_t(-exponent - 1), '0') + mantissa;
    // Digits before the point. 1500 has mantissa "15" and exponent 3, so two zeros fill it to four
    // digits; 12.5 has "125" and exponent 1, so the point follows the second digit.
    const size_t whole = size_t(exponent) + 1;
    if (mantissa.size() <= whole)
        return text + mantissa + std::string(whole - mantissa.size(), '0');
    return text + mantissa.substr(0, whole) + "." + mantissa.substr(whole);
}
}

vx::String PubF::Left(const vx::String& lStr, int32_t lPos)
{
    if (lStr.Length() == 0 || lPos <= 0)
        return "";
    return Sub(lStr, 0, std::min(lPos, lStr.Length()));
}

vx::String PubF::Right(const vx::String& lStr, int32_t lPos)
{
    if (lStr.Length() == 0 || lPos <= 0)
        return "";
    const int32_t count = std::min(lPos, lStr.Length());
    return Sub(lStr, lStr.Length() - count, count);
}

vx::String PubF::Mid(const vx::String& lStr, int32_t lStart, int32_t lNoofChar)
{
    const int32_t length = lStr.Length();
    if (length == 0 || lStart < 1 || lStart > length)
        return "";
    // Characters left from lStart on, itself included: Mid("abcde", 4, 9) has 5 + 1 - 4 = 2 and
    // gives "de". A negative count throws here, where Left and Right return an empty string.
    const int32_t count = std::min(lNoofChar, length + 1 - lStart);
    if (count < 0)
        throw vx::ArgumentOutOfRangeException(vx::String("Length cannot be less than zero."));
    return Sub(lStr, lStart - 1, count);
}

int32_t PubF::Len(const vx::String& lStr) { return lStr.Length(); }

int32_t PubF::inStr(const vx::String& lStr, const vx::String& lDelimitor)
{
    if (lStr.Length() == 0 || lDelimitor.Length() == 0)
        return -1;
    const size_t at = lStr.View().find(lDelimitor.View());
    // One-based like Mid's start, but a miss is -1, not 0.
    return at == std::u16string_view::npos ? -1 : int32_t(at) + 1;
}

bool PubF::TryVal(const vx::String& lStr, double& value)
{
    const std::u16string_view text = lStr.View();
    size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    const std::u16string_view word = text.substr(first, last - first);
    // Matched with exact case, and reported as success, so Val can return NaN or an infinity;
    // SeedWindow relies on its own range check for that.
    if (word == u"NaN" || word == u"Infinity" || word == u"-Infinity")
    {
        value = word == u"NaN" ? NAN : word == u"Infinity" ? INFINITY : -INFINITY;
        return true;
    }
    std::string ascii;
    if (!MatchNumber(text, ascii))
        return false;
    value = std::strtod(ascii.c_str(), nullptr);
    // A number too large for a double, such as "1e400", counts as failure although value already
    // holds the infinity. Val then returns 0.
    return !std::isinf(value);
}

double PubF::Val(const vx::String& lStr)
{
    double value = 0;
    // Bad text and a real "0" look the same here; TryVal tells them apart.
    return TryVal(lStr, value) ? value : 0;
}

vx::String PubF::CStr(const vx::Variant& lVal)
{
    switch (lVal.GetType())
    {
        case vx::Variant::kNull:
            throw vx::NullReferenceException(vx::String("Object reference not set to an instance of an object"));
        case vx::Variant::kBoolean:
            return lVal.GetBoolean() ? "True" : "False";
        case vx::Variant::kInt32:
        case vx::Variant::kInt64:
            return std::to_string(lVal.ToInt64());
        case vx::Variant::kSingle:
            // Seven digits hide the float's widening error: 0.1f prints as "0.1", where 15 digits
            // would show 0.100000001490116.
            return FormatGeneral(double(lVal.ToSingle()), 7);
        case vx::Variant::kDouble:
            return FormatGeneral(lVal.ToDouble(), 15);
        case vx::Variant::kString:
            return lVal.GetString();
        case vx::Variant::kObject:
            break;
    }
    // Any other object: its class name, as its ToString gives it.
    return lVal.ToObject()->GetScriptClass().FullName();
}

float PubF::Int(const vx::Variant& lValue)
{
    if (!lValue.IsNumber())
        throw vx::InvalidCastException(vx::String("Cannot cast from source type to destination type."));
    // Rounds down, not toward zero: -1.5 gives -2. RndPick builds on this: a draw of 0.99 with n =
    // 6 gives 5, plus 1 is 6.
    return std::floor(lValue.ToSingle());
}

float PubF::Round(float lValue, int32_t lDigit)
{
    static const float kFactors[] = {1, 10, 100, 1000, 10000, 100000};
    const float factor = lDigit >= 0 && lDigit <= 5 ? kFactors[lDigit] : 0.0f;
    const float scaled = lValue * factor;
    // Halves go away from zero: Round(1.25, 1) scales to 12.5, rounds to 13 and returns 1.3.
    return std::round(scaled) / factor;
}

vx::String PubF::Chr(int32_t lAscii)
{
    if (lAscii < 0 || lAscii > 0xFFFF)
        throw vx::OverflowException(vx::String("Value was either too large or too small for a character."));
    return vx::String(std::u16string(1, char16_t(lAscii)));
}

int32_t PubF::Asc(const vx::String& lStr)
{
    if (lStr.Length() == 0)
        throw vx::IndexOutOfRangeException(vx::String("Index was outside the bounds of the array."));
    return lStr[0];
}

int64_t PubF::StrToAsc(const vx::String& lStr)
{
    // The order of characters does not count: "ab" and "ba" both give 195.
    int64_t total = 0;
    for (char16_t unit : lStr.View())
        total += unit;
    return total;
}

bool PubF::ValuesEqual(const vx::Variant& a, const vx::Variant& b)
{
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull();
    // Comes before the type check so that an integer 3 equals a float 3.0.
    if (a.IsNumber() && b.IsNumber())
        return a.ToDouble() == b.ToDouble();
    if (a.GetType() != b.GetType())
        return false;
    switch (a.GetType())
    {
        case vx::Variant::kBoolean:
            return a.GetBoolean() == b.GetBoolean();
        case vx::Variant::kString:
            return a.GetString() == b.GetString();
        default:
            // Objects are equal only when they are the same instance; strings above compare by
            // text.
            return a.ToObject().Get() == b.ToObject().Get();
    }
}

int32_t PubF::InArray(const vx::Ref<GameArray>& lArr, const vx::Variant& lValue)
{
    // Returns the zero-based index of the first match, unlike the one-based inStr.
    for (int32_t i = 0; i < lArr->Count(); ++i)
        if (ValuesEqual(vx::Variant((*lArr)[i]), lValue))
            return i;
    return -1;
}

// 7 becomes "07" and 12 goes through "012" to "12". Only 0 to 99 survive, as 100 would give "00";
// Decode reads the key number and the start back as exactly two characters.
vx::String PubF::TwoDigits(int32_t n) { return Right(vx::String("0") + CStr(n), 2); }
