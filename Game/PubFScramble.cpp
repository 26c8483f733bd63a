// PubF payload scrambler: a running-key substitution over the character
// codes 28 to 126 with one of the 50 keys, a random start in the key, and a
// trailer with the key number, the body's code sum and the start. The game
// server reads and writes the same form.
#include <cstdint>
#include <string>
#include <string_view>

#include "Game/PubF.h"
#include "Game/ScrambleKeys.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
constexpr int32_t kFirstCode = 28;
constexpr int32_t kLastCode = 126;
constexpr int32_t kAlphabetSize = kLastCode - kFirstCode + 1;

int32_t Scramble(int32_t plain, int32_t key)
{
    int32_t c = plain + key;
    if (c > kLastCode)
        c -= kAlphabetSize * ((c - kLastCode + kAlphabetSize - 1) / kAlphabetSize);
    return c;
}

int32_t Unscramble(int32_t body, int32_t key)
{
    int32_t c = body - key;
    if (c < kFirstCode)
        c += kAlphabetSize * ((kFirstCode - c + kAlphabetSize - 1) / kAlphabetSize);
    return c;
}

// Key positions are one-based and wrap from the key's last character to
// its first.
size_t NextKeyPosition(size_t j) { return j == size_t(ScrambleKeys::kKeyLength) ? 1 : j + 1; }

// A trailer field: decimal digits only, as the writer writes them (its
// number fields are never negative and never in another form). Anything
// else, "-1e300" say, which the game's Val would take, is no trailer;
// -1 then, a value no field takes.
int64_t FieldValue(const vx::String& text)
{
    const std::u16string_view digits = text.View();
    if (digits.empty() || digits.size() > 18)
        return -1;
    int64_t value = 0;
    for (char16_t c : digits)
    {
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}
}

vx::String PubF::getEncodeRndNo(int32_t lRndNo)
{
    if (lRndNo < 1 || lRndNo > ScrambleKeys::kKeyCount)
        return "";
    return ScrambleKeys::Current()[size_t(lRndNo - 1)];
}

vx::String PubF::EncodeStr(const vx::String& lOldStr)
{
    const int32_t keyNumber = RndPick(ScrambleKeys::kKeyCount);
    const int32_t start = RndPick(60);
    return EncodeWith(lOldStr, keyNumber, start);
}

vx::String PubF::EncodeWith(const vx::String& lOldStr, int32_t lKeyNumber, int32_t lStart)
{
    if ((!lOldStr.IsNull() && lOldStr.Length() == 0) || lKeyNumber < 1 ||
        lKeyNumber > ScrambleKeys::kKeyCount || lStart < 1 || lStart > 60)
        return "";
    const std::string& key = ScrambleKeys::Current()[size_t(lKeyNumber - 1)];
    size_t j = size_t(lStart);
    int64_t checksum = 0;
    std::u16string body;
    body.reserve(size_t(lOldStr.Length()));
    for (char16_t unit : lOldStr.View())
    {
        const int32_t code = Scramble(unit, key[j - 1]);
        checksum += code;
        body += char16_t(code);
        j = NextKeyPosition(j);
    }
    const vx::String sum = CStr(checksum);
    return vx::String("M ") + vx::String(std::move(body)) + TwoDigits(lKeyNumber) + sum + CStr(Len(sum)) +
           TwoDigits(lStart);
}

vx::String PubF::DecodeStr(const vx::String& lEncodeStr) { return Decode(lEncodeStr, true); }

vx::String PubF::DecodeStrQuietly(const vx::String& lEncodeStr) { return Decode(lEncodeStr, false); }

vx::String PubF::Decode(const vx::String& lEncodeStr, bool lLogSumError)
{
    vx::String rest = lEncodeStr;
    if (Len(rest) < 7 || Left(rest, 2) != vx::String("M "))
        return "";
    rest = Right(rest, Len(rest) - 2);

    const int64_t start = FieldValue(Right(rest, 2));
    rest = Left(rest, Len(rest) - 2);
    if (start < 1 || start > 60)
        return "";

    const int64_t digits = FieldValue(Right(rest, 1));
    rest = Left(rest, Len(rest) - 1);
    if (digits <= 0 || digits >= Len(rest))
        return "";

    int64_t expected = FieldValue(Right(rest, int32_t(digits)));
    rest = Left(rest, Len(rest) - int32_t(digits));
    if (expected < 0 || Len(rest) < 3)
        return "";
    const int64_t keyNumber = FieldValue(Right(rest, 2));
    rest = Left(rest, Len(rest) - 2);
    if (keyNumber < 1 || keyNumber > ScrambleKeys::kKeyCount)
        return "";

    const std::string& key = ScrambleKeys::Current()[size_t(keyNumber - 1)];
    size_t j = size_t(start);
    std::u16string plain;
    plain.reserve(size_t(Len(rest)));
    for (char16_t unit : rest.View())
    {
        expected -= unit;
        plain += char16_t(Unscramble(unit, key[j - 1]));
        j = NextKeyPosition(j);
    }
    if (expected != 0)
    {
        if (lLogSumError)
            LogString("Checksum error" + std::to_string(expected));
        return "";
    }
    return vx::String(std::move(plain));
}
