// UTF-8 <-> UTF-16 conversion with the legality rules of Unicode: no
// overlong forms, no encoded surrogates, nothing above U+10FFFF.
#include "Runtime/Misc/UTF8.h"

namespace
{
// Converts in both directions, one code point at a time, between buffers that the caller owns.
// Towards UTF-16, the lead byte gives the sequence length, the legality test checks the bytes, and
// only then are they decoded and written. Towards UTF-8, a surrogate pair is joined first and the
// code point is then split into bytes. The cursor functions work on local copies and store both
// back at the end, so after a stop they sit before the code point that was not converted. The
// short wrappers run them leniently and turn the cursors into counts.
const UTF32 kReplacementChar = 0xFFFD;
const UTF32 kMaxBMP = 0xFFFF;
const UTF32 kMaxUTF16 = 0x10FFFF;
const UTF32 kHighSurrogateStart = 0xD800;
const UTF32 kHighSurrogateEnd = 0xDBFF;
const UTF32 kLowSurrogateStart = 0xDC00;
const UTF32 kLowSurrogateEnd = 0xDFFF;

inline bool IsSurrogate(UTF32 c) { return c >= kHighSurrogateStart && c <= kLowSurrogateEnd; }
inline bool IsHighSurrogate(UTF32 c) { return c >= kHighSurrogateStart && c <= kHighSurrogateEnd; }
inline bool IsLowSurrogate(UTF32 c) { return c >= kLowSurrogateStart && c <= kLowSurrogateEnd; }

// Trailing bytes announced by a lead byte (0 to 5). Continuation bytes as
// lead count 0 and are then rejected by the legality test.
int TrailingBytesForLead(UTF8 lead)
{
    if (lead < 0xC0) return 0;
    if (lead < 0xE0) return 1;
    if (lead < 0xF0) return 2;
    if (lead < 0xF8) return 3;
    if (lead < 0xFC) return 4;
    return 5;
}

// The second byte is held to a range that depends on the lead, the later ones to 0x80 through
// 0xBF. The caller has to make sure that length bytes are readable; lengths of 5 and 6 fail before
// any byte is read.
bool IsLegalUTF8(const UTF8* sequence, int length)
{
    if (length > 4)
        return false;
    const UTF8 lead = sequence[0];
    for (int i = length - 1; i >= 2; --i)
    {
        if (sequence[i] < 0x80 || sequence[i] > 0xBF)
            return false;
    }
    if (length >= 2)
    {
        const UTF8 second = sequence[1];
        // Tested ahead of the switch, because the cases for 0xE0 and 0xF0 check only the lower
        // bound.
        if (second > 0xBF)
            return false;
        // Only these four leads narrow the range. E0 9F 80 is refused since 0x9F is below 0xA0,
        // while E0 A0 80 passes as U+0800, the first code point that needs three bytes.
        switch (lead)
        {
            case 0xE0: if (second < 0xA0) return false; break;  // overlong three-byte form
            case 0xED: if (second > 0x9F) return false; break;  // encoded surrogate
            case 0xF0: if (second < 0x90) return false; break;  // overlong four-byte form
            case 0xF4: if (second > 0x8F) return false; break;  // above U+10FFFF
            default: if (second < 0x80) return false; break;
        }
    }
    // Continuation bytes, overlong two-byte leads and leads above U+10FFFF.
    if (lead >= 0x80 && lead < 0xC2)
        return false;
    if (lead > 0xF4)
        return false;
    return true;
}

// Expects a sequence that passed the legality test, so length is 1 to 4 and indexes the mask
// table. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
UTF32 DecodeUTF8(const UTF8* sequence, int length)
{
    static const UTF8 kLeadMask[4] = {0x7F, 0x1F, 0x0F, 0x07};
    UTF32 c = sequence[0] & kLeadMask[length - 1];
    for (int i = 1; i < length; ++i)
        c = (c << 6) | (sequence[i] & 0x3F);
    return c;
}
}

ConversionResult ConvertUTF8toUTF16(const UTF8** sourceStart, const UTF8* sourceEnd, UTF16** targetStart,
                                    UTF16* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const UTF8* source = *sourceStart;
    UTF16* target = *targetStart;
    while (source < sourceEnd)
    {
        const int length = TrailingBytesForLead(*source) + 1;
        // Comes before the legality test, which reads length bytes and would run past the end of a
        // truncated sequence.
        if (length > sourceEnd - source)
        {
            result = sourceExhausted;
            break;
        }
        if (!IsLegalUTF8(source, length))
        {
            result = sourceIllegal;
            break;
        }
        const UTF32 c = DecodeUTF8(source, length);

        if (c <= kMaxBMP)
        {
            if (target >= targetEnd)
            {
                result = targetExhausted;
                break;
            }
            if (IsSurrogate(c))
            {
                if (flags == strictConversion)
                {
                    result = sourceIllegal;
                    break;
                }
                *target++ = UTF16(kReplacementChar);
            }
            else
            {
                *target++ = UTF16(c);
            }
        }
        else if (c > kMaxUTF16)
        {
            if (flags == strictConversion)
            {
                result = sourceIllegal;
                break;
            }
            if (target >= targetEnd)
            {
                result = targetExhausted;
                break;
            }
            *target++ = UTF16(kReplacementChar);
        }
        else
        {
            // A pair is written whole or not at all, so the output never ends in half a code
            // point.
            if (targetEnd - target < 2)
            {
                result = targetExhausted;
                break;
            }
            // U+1F600 leaves 0xF600: the upper ten bits, 0x3D, give 0xD83D and the lower ten,
            // 0x200, give 0xDE00.
            const UTF32 v = c - 0x10000;
            *target++ = UTF16((v >> 10) + kHighSurrogateStart);
            *target++ = UTF16((v & 0x3FF) + kLowSurrogateStart);
        }
        // Reached only once the code point is written; each break above leaves source on the lead
        // byte.
        source += length;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

ConversionResult ConvertUTF16toUTF8(const UTF16** sourceStart, const UTF16* sourceEnd, UTF8** targetStart,
                                    UTF8* targetEnd, ConversionFlags flags)
{
    ConversionResult result = conversionOK;
    const UTF16* source = *sourceStart;
    UTF8* target = *targetStart;
    while (source < sourceEnd)
    {
        // The unit, or both units of a pair, are consumed before it is known whether the result
        // fits, so a stop has to step back to here.
        const UTF16* sequenceStart = source;
        UTF32 c = *source++;
        if (IsHighSurrogate(c))
        {
            // A high surrogate that is the last unit is written unchanged.
            if (source < sourceEnd)
            {
                const UTF32 next = *source;
                if (IsLowSurrogate(next))
                {
                    // 0xD83D with 0xDE00 gives 0xF400 + 0x200 + 0x10000, which is U+1F600.
                    c = ((c - kHighSurrogateStart) << 10) + (next - kLowSurrogateStart) + 0x10000;
                    ++source;
                }
                else if (flags == strictConversion)
                {
                    source = sequenceStart;
                    result = sourceIllegal;
                    break;
                }
            }
        }
        else if (IsLowSurrogate(c) && flags == strictConversion)
        {
            source = sequenceStart;
            result = sourceIllegal;
            break;
        }

        const int length = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        if (targetEnd - target < length)
        {
            source = sequenceStart;
            result = targetExhausted;
            break;
        }
        static const UTF8 kLeadMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};
        // Filled from the back, since each step takes the lowest six bits: 0x20AC writes AC, then
        // 82, and the remaining 2 joins the lead mark as E2.
        for (int i = length - 1; i > 0; --i)
        {
            target[i] = UTF8(0x80 | (c & 0x3F));
            c >>= 6;
        }
        target[0] = UTF8(c | kLeadMark[length]);
        target += length;
    }
    *sourceStart = source;
    *targetStart = target;
    return result;
}

bool ConvertUTF8toUTF16(const char* source, int byteCount, UTF16* output, int& outUnitCount)
{
    const UTF8* sourceStart = reinterpret_cast<const UTF8*>(source);
    UTF16* target = output;
    // One unit per byte is enough room: sequences of one to three bytes give one unit, four bytes
    // give two.
    const ConversionResult result =
        ConvertUTF8toUTF16(&sourceStart, sourceStart + byteCount, &target, output + byteCount, lenientConversion);
    if (result == sourceIllegal)
    {
        outUnitCount = 0;
        return false;
    }
    outUnitCount = int(target - output);
    return true;
}

bool ConvertUTF8toUTF16(const std::string& source, dynamic_array<UTF16>& output)
{
    // Sized for the worst case and then cut to the real count, so malformed input leaves the array
    // empty.
    output.resize_uninitialized(source.size());
    int unitCount = 0;
    const bool ok = ConvertUTF8toUTF16(source.data(), int(source.size()), output.data(), unitCount);
    output.resize_uninitialized(size_t(unitCount));
    return ok;
}

bool ConvertUTF16toUTF8(const UTF16* source, int unitCount, char* output, int& outByteCount)
{
    const UTF16* sourceStart = source;
    UTF8* target = reinterpret_cast<UTF8*>(output);
    // Four bytes per unit cannot run out: a single unit takes at most three, and a pair takes four
    // for its two units.
    const ConversionResult result = ConvertUTF16toUTF8(&sourceStart, source + unitCount, &target,
                                                       target + 4 * unitCount, lenientConversion);
    if (result == sourceIllegal)
    {
        outByteCount = 0;
        return false;
    }
    outByteCount = int(target - reinterpret_cast<UTF8*>(output));
    return true;
}
