// UTF-8 <-> UTF-16 conversion: valid text, surrogates, malformed input,
// cut-off input, full targets and the lenient wrappers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Misc/UTF8.h"

namespace
{
// Tests the conversions between UTF-8 and UTF-16 at two levels. The core functions go through Run,
// which turns their moving source and target pointers into a result code, the output written and
// the number of source units read. The tests compare all three at code point boundaries, on
// malformed or cut-off input and with too little room. The last two tests call the wrappers, which
// report only success and the converted text.
typedef std::vector<UTF8> Bytes;
typedef std::vector<UTF16> Units;

// Runs one core conversion over the whole input into room units and keeps
// what it wrote and how far it read.
template <class To>
struct Converted
{
    ConversionResult result;
    std::vector<To> out;
    // Counted in source units, bytes or UTF-16 units, not in code points.
    size_t consumed;
};

// The converter advances both pointers itself, so how far they moved gives the units written and
// read. Room limits the target, which lets a test make it run full at a chosen unit.
template <class From, class To>
Converted<To> Run(ConversionResult (*convert)(const From**, const From*, To**, To*, ConversionFlags),
                  const std::vector<From>& input, ConversionFlags flags, size_t room)
{
    std::vector<To> out(room);
    const From* source = input.data();
    To* target = out.data();
    const ConversionResult result = convert(&source, input.data() + input.size(), &target, out.data() + room, flags);
    // Cuts off the unused rest of the buffer, so that comparing out also checks the length
    // written.
    out.resize(size_t(target - out.data()));
    return {result, out, size_t(source - input.data())};
}

Converted<UTF16> ToUTF16(const Bytes& input, ConversionFlags flags, size_t room = 64)
{
    return Run<UTF8, UTF16>(ConvertUTF8toUTF16, input, flags, room);
}

Converted<UTF8> ToUTF8(const Units& input, ConversionFlags flags, size_t room = 64)
{
    return Run<UTF16, UTF8>(ConvertUTF16toUTF8, input, flags, room);
}
}

TEST(UTF8, ValidSequencesOfEveryLength)
{
    struct Case { Bytes utf8; Units utf16; };
    // The rows sit on both sides of each change in length (7F/80, 7FF/800, FFFF/10000) and of the
    // surrogate range (D7FF/E000). For a pair, take U+1F600: less 0x10000 it is 0xF600, whose
    // upper ten bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
    const Case cases[] = {
        {{0x41}, {0x0041}},
        {{0x7F}, {0x007F}},
        {{0xC2, 0x80}, {0x0080}},
        {{0xC3, 0xA9}, {0x00E9}},
        {{0xDF, 0xBF}, {0x07FF}},
        {{0xE0, 0xA0, 0x80}, {0x0800}},
        {{0xE2, 0x82, 0xAC}, {0x20AC}},
        {{0xED, 0x9F, 0xBF}, {0xD7FF}},
        {{0xEE, 0x80, 0x80}, {0xE000}},
        {{0xEF, 0xBF, 0xBF}, {0xFFFF}},
        {{0xF0, 0x90, 0x80, 0x80}, {0xD800, 0xDC00}},
        {{0xF0, 0x9F, 0x98, 0x80}, {0xD83D, 0xDE00}},
        {{0xF4, 0x8F, 0xBF, 0xBF}, {0xDBFF, 0xDFFF}},
        {{0x61, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 0x62}, {0x0061, 0x20AC, 0xD83D, 0xDE00, 0x0062}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        for (ConversionFlags flags : {strictConversion, lenientConversion})
        {
            const Converted<UTF16> forward = ToUTF16(c.utf8, flags);
            EXPECT_EQ(forward.result, conversionOK);
            EXPECT_EQ(forward.out, c.utf16);
            EXPECT_EQ(forward.consumed, c.utf8.size());

            const Converted<UTF8> back = ToUTF8(c.utf16, flags);
            EXPECT_EQ(back.result, conversionOK);
            EXPECT_EQ(back.out, c.utf8);
            EXPECT_EQ(back.consumed, c.utf16.size());
        }
    }
}

TEST(UTF8, MalformedSequencesStopAtTheirStartInBothModes)
{
    const Bytes cases[] = {
        {0xC0, 0xAF},              // overlong '/'
        {0xC1, 0xBF},              // overlong two-byte lead
        {0x80},                    // continuation byte as lead
        {0xBF, 0x41},
        {0xE0, 0x80, 0xAF},        // overlong three-byte form
        {0xED, 0xA0, 0x80},        // encoded surrogate D800
        {0xF0, 0x80, 0x80, 0xAF},  // overlong four-byte form
        {0xF4, 0x90, 0x80, 0x80},  // above U+10FFFF
        {0xF5, 0x80, 0x80, 0x80},  // lead above F4
        {0xC3, 0x41},              // missing continuation
        {0xE2, 0x82, 0xC0},        // bad third byte
        {0xF8, 0x88, 0x80, 0x80, 0x80},  // five-byte form
        {0xFC, 0x84, 0x80, 0x80, 0x80, 0x80},
    };
    for (const Bytes& bad : cases)
    {
        // Two good bytes come first, so a count of 2 shows that the source stops at the start of
        // the bad sequence. For E2 82 C0 the fault is in the third byte, yet none of the three is
        // consumed.
        Bytes input = {0x61, 0x62};
        input.insert(input.end(), bad.begin(), bad.end());
        for (ConversionFlags flags : {strictConversion, lenientConversion})
        {
            const Converted<UTF16> r = ToUTF16(input, flags);
            EXPECT_EQ(r.result, sourceIllegal) << std::hex << int(bad[0]);
            EXPECT_EQ(r.consumed, 2u);
            EXPECT_EQ(r.out, (Units{0x61, 0x62}));
        }
    }
}

TEST(UTF8, SequenceCutOffAtTheEndReportsSourceExhausted)
{
    // The tail F8 88 starts a five-byte form that is illegal when complete, but here running out
    // of input is reported first.
    const Bytes cases[] = {{0xE2}, {0xE2, 0x82}, {0xF0, 0x9F, 0x98}, {0xC3}, {0xF8, 0x88}};
    for (const Bytes& tail : cases)
    {
        Bytes input = {0x7A};
        input.insert(input.end(), tail.begin(), tail.end());
        const Converted<UTF16> r = ToUTF16(input, lenientConversion);
        EXPECT_EQ(r.result, sourceExhausted);
        EXPECT_EQ(r.consumed, 1u);
        EXPECT_EQ(r.out, (Units{0x7A}));
    }
}

TEST(UTF8, FullTargetStopsBeforeTheCodePoint)
{
    const Bytes input = {0x61, 0xF0, 0x9F, 0x98, 0x80};
    // Of two units of room 'a' takes one; the surrogate pair needs two, so neither half is written
    // and its four bytes stay unread.
    const Converted<UTF16> oneUnitLeft = ToUTF16(input, strictConversion, 2);
    EXPECT_EQ(oneUnitLeft.result, targetExhausted);
    EXPECT_EQ(oneUnitLeft.out, (Units{0x61}));
    EXPECT_EQ(oneUnitLeft.consumed, 1u);

    const Converted<UTF16> noRoom = ToUTF16({0x61, 0x62}, strictConversion, 1);
    EXPECT_EQ(noRoom.result, targetExhausted);
    EXPECT_EQ(noRoom.consumed, 1u);

    // After 'A' three bytes are left and the pair needs four. The high surrogate must stay unread
    // too, or a caller resuming from there would start in the middle of the pair.
    const Converted<UTF8> threeBytesLeft = ToUTF8({0x41, 0xD83D, 0xDE00}, strictConversion, 4);
    EXPECT_EQ(threeBytesLeft.result, targetExhausted);
    EXPECT_EQ(threeBytesLeft.out, (Bytes{0x41}));
    EXPECT_EQ(threeBytesLeft.consumed, 1u);

    const Converted<UTF8> twoBytesLeft = ToUTF8({0x41, 0x20AC}, strictConversion, 3);
    EXPECT_EQ(twoBytesLeft.result, targetExhausted);
    EXPECT_EQ(twoBytesLeft.consumed, 1u);
}

TEST(UTF8, UnpairedSurrogatesInUTF16)
{
    struct Case { Units input; ConversionResult strictResult; size_t strictConsumed; Bytes lenient; };
    // Lenient mode writes an unpaired surrogate as a plain three-byte form: DC00 becomes ED B0 80
    // and D83D becomes ED A0 BD. Strict mode stops in front of it, except when a high surrogate is
    // the last unit: that row expects conversionOK with both units read.
    const Case cases[] = {
        {{0x41, 0xDC00}, sourceIllegal, 1, {0x41, 0xED, 0xB0, 0x80}},                 // lone low
        {{0xD83D, 0x41}, sourceIllegal, 0, {0xED, 0xA0, 0xBD, 0x41}},                 // high, then no low
        {{0xD83D, 0xD83D, 0xDE00}, sourceIllegal, 0, {0xED, 0xA0, 0xBD, 0xF0, 0x9F, 0x98, 0x80}},
        {{0x41, 0xD83D}, conversionOK, 2, {0x41, 0xED, 0xA0, 0xBD}},                 // high as last unit
    };
    for (const Case& c : cases)
    {
        const Converted<UTF8> strict = ToUTF8(c.input, strictConversion);
        EXPECT_EQ(strict.result, c.strictResult);
        EXPECT_EQ(strict.consumed, c.strictConsumed);

        // Lenient output need not convert back: the UTF-8 reader refuses encoded surrogates such
        // as ED A0 80 in both modes.
        const Converted<UTF8> lenient = ToUTF8(c.input, lenientConversion);
        EXPECT_EQ(lenient.result, conversionOK);
        EXPECT_EQ(lenient.out, c.lenient);
        EXPECT_EQ(lenient.consumed, c.input.size());
    }
}

TEST(UTF8, WrapperUTF8ToUTF16)
{
    UTF16 out[16];
    // A start value no conversion can return, so a correct count must come from the call.
    int count = -1;
    EXPECT_TRUE(ConvertUTF8toUTF16("\xE2\x82\xAC", 3, out, count));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(out[0], 0x20AC);

    count = -1;
    // The valid 'a' before the bad bytes is dropped as well: on malformed input the count is 0,
    // not 1.
    EXPECT_FALSE(ConvertUTF8toUTF16("a\xC0\xAF", 3, out, count));
    EXPECT_EQ(count, 0);

    // Cut off in the middle of a three-byte sequence: the complete part.
    count = -1;
    // What the core function reports as sourceExhausted counts as success here.
    EXPECT_TRUE(ConvertUTF8toUTF16("ab\xE2\x82", 4, out, count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(out[0], 'a');
    EXPECT_EQ(out[1], 'b');

    dynamic_array<UTF16> units(kMemDynamicArray);
    // Old content of twelve units, longer than the result, shows that the wrapper replaces the
    // array and shrinks it to four.
    units.resize_initialized(12, 9);
    EXPECT_TRUE(ConvertUTF8toUTF16(std::string("x\xF0\x9F\x98\x80y"), units));
    EXPECT_EQ(std::vector<UTF16>(units.begin(), units.end()), (std::vector<UTF16>{'x', 0xD83D, 0xDE00, 'y'}));

    // The array still holds four units from the call before, so this shows that a failure empties
    // it.
    EXPECT_FALSE(ConvertUTF8toUTF16(std::string("\xED\xA0\x80"), units));
    EXPECT_TRUE(units.empty());

    EXPECT_TRUE(ConvertUTF8toUTF16(std::string(), units));
    EXPECT_TRUE(units.empty());
}

TEST(UTF8, WrapperUTF16ToUTF8)
{
    const UTF16 pair[] = {0xD83D, 0xDE00};
    // Four bytes for each of up to four units, the size the largest call below relies on.
    char out[4 * 4];
    int count = -1;
    EXPECT_TRUE(ConvertUTF16toUTF8(pair, 2, out, count));
    EXPECT_EQ(std::string(out, size_t(count)), "\xF0\x9F\x98\x80");

    const UTF16 lone[] = {0xDC00};
    // Succeeds because the wrapper converts leniently; strict conversion would stop at this unit.
    EXPECT_TRUE(ConvertUTF16toUTF8(lone, 1, out, count));
    EXPECT_EQ(std::string(out, size_t(count)), "\xED\xB0\x80");

    // The worst case of three bytes per unit fits the four-byte-per-unit rule.
    const UTF16 wide[] = {0xFFFF, 0x0800, 0xE000, 0x20AC};
    EXPECT_TRUE(ConvertUTF16toUTF8(wide, 4, out, count));
    EXPECT_EQ(count, 12);
}
