// UTF-8 digit strings and the splitting of records and replies into fields.
#include "GameTestSupport.h"

namespace
{
// Checks PubF's two text forms against literal results: the digit string, which carries UTF-8
// bytes as decimal numbers, and the delimited text that getData and getData2 cut up. A digit
// string is the index of the last byte, a space, three digits for each byte and kMarker, so "abc"
// becomes 2 and then 097098099. Encoding and decoding come first, then splitting, then ArrayStr
// and ArrayNum, which read one field of a split and can decode it on the way.
const std::string kMarker = "\x1d";

using PubFFields = GameTest;

TEST_F(PubFFields, DigitStringOfOneLetter)
{
    EXPECT_EQ(U8(PubF::gStrToUTF8("a")), "0 097" + kMarker);
    EXPECT_EQ(U8(PubF::gStrToUTF8("abc")), "2 097098099" + kMarker);
    EXPECT_EQ(U8(PubF::gStrToUTF8("")), "");
    EXPECT_EQ(U8(PubF::gStrToUTF8(nullptr)), "");
}

TEST_F(PubFFields, ThreeByteCharacterRoundTrips)
{
    const vx::String horse = vx::String(u"\x99AC");  // a Chinese character
    const vx::String digits = PubF::gStrToUTF8(horse);
    EXPECT_EQ(U8(digits), "2 233166172" + kMarker);
    EXPECT_EQ(PubF::gUTF8ToStr(digits), horse);
    // The space ends the hex escape; without it the b would be read as one more hex digit. The
    // last character is a surrogate pair in UTF-16 and four bytes in UTF-8.
    const vx::String mixed = vx::String(u"A\x99AC b\U0001F40E");
    EXPECT_EQ(PubF::gUTF8ToStr(PubF::gStrToUTF8(mixed)), mixed);
}

TEST_F(PubFFields, PlainTextsPassThrough)
{
    EXPECT_EQ(U8(PubF::gUTF8ToStr("12 345 678")), "12 345 678");
    EXPECT_EQ(U8(PubF::gUTF8ToStr("")), "");
    EXPECT_TRUE(PubF::gUTF8ToStr(vx::String()).IsNull());
}

TEST_F(PubFFields, TextAfterTheMarkerIsIgnored)
{
    EXPECT_EQ(U8(PubF::gUTF8ToStr("1 072105" + kMarker + "tail 9")), "Hi");
}

TEST_F(PubFFields, DecodingOverwritesTheSharedSplit)
{
    PubF::gGDArr = PubF::getData("left|right", "|");
    PubF::gUTF8ToStr("0 065" + kMarker);
    // gUTF8ToStr splits its own input at the space into gGDArr, so fields a caller still needs
    // have to be read before it decodes one.
    EXPECT_EQ(U8((*PubF::gGDArr)[0]), "0");
    EXPECT_EQ(U8((*PubF::gGDArr)[1]), "065" + kMarker);
}

TEST_F(PubFFields, MalformedDigitStrings)
{
    // Missing bytes read as 0, a negative count gives the empty text, bytes
    // keep their low 8 bits.
    EXPECT_EQ(PubF::gUTF8ToStr("2 065" + kMarker).View(), std::u16string_view(u"A\0\0", 3));
    EXPECT_EQ(U8(PubF::gUTF8ToStr("-1 065" + kMarker)), "");
    // 321 is 256 + 65, and the low 8 bits leave 65, the letter A.
    EXPECT_EQ(U8(PubF::gUTF8ToStr("0 321" + kMarker)), "A");
    // With no count the index reads as 0, which still means one byte, and that missing byte reads
    // as 0.
    EXPECT_EQ(U8(PubF::gUTF8ToStr(kMarker)), std::string(1, '\0'));
    // Invalid UTF-8 decodes to the replacement character.
    EXPECT_EQ(PubF::gUTF8ToStr("1 128065" + kMarker).View(), std::u16string_view(u"\xFFFD" u"A"));
}

TEST_F(PubFFields, ACountBeyondTheTextIsRefused)
{
    // A corrupt reply announcing a billion bytes must not claim that much
    // memory: the count cannot exceed what the text itself could hold.
    EXPECT_EQ(U8(PubF::gUTF8ToStr("999999999 065" + kMarker)), "");
    EXPECT_EQ(U8(PubF::gUTF8ToStr("1e300 065" + kMarker)), "");
}

TEST_F(PubFFields, GetDataSplitsAtTheFirstDelimiter)
{
    struct Case
    {
        vx::String data, delimiter;
        const char* first;
        const char* second;
    } cases[] = {
        {"a|b|c", "|", "a", "b|c"}, {"abc", "|", "", ""},       {"abc|", "|", "abc", ""}, {"|abc", "|", "", "abc"},
        {"a<>b", "<>", "a", "b"},   {"", "|", "", ""},          {"abc", "", "", ""},      {nullptr, "|", "", ""},
    };
    // Without the delimiter both parts are empty: "abc" does not come back as the first part.
    for (const Case& c : cases)
    {
        const auto parts = PubF::getData(c.data, c.delimiter);
        ASSERT_EQ(parts->Length(), 2);
        EXPECT_EQ(U8((*parts)[0]), c.first) << U8(c.data);
        EXPECT_EQ(U8((*parts)[1]), c.second) << U8(c.data);
        EXPECT_FALSE((*parts)[1].IsNull());
    }
}

std::vector<std::string> Fields(const vx::Ref<GameArray>& array)
{
    std::vector<std::string> texts;
    for (int i = 0; i < array->Count(); ++i)
        texts.push_back(U8(vx::Variant((*array)[i]).GetString()));
    return texts;
}

TEST_F(PubFFields, GetData2KeepsOnlyTerminatedFields)
{
    const std::string sep = "\x1f";
    using V = std::vector<std::string>;
    EXPECT_EQ(Fields(PubF::getData2("a" + sep + "b" + sep + "c" + sep, PubF::gSep)), (V{"a", "b", "c"}));
    // The c has no separator after it, so it is dropped; a cut-off last field is not taken for a
    // whole one.
    EXPECT_EQ(Fields(PubF::getData2("a" + sep + "b" + sep + "c", PubF::gSep)), (V{"a", "b"}));
    EXPECT_EQ(Fields(PubF::getData2("a" + sep + sep + "c" + sep, PubF::gSep)), (V{"a", "", "c"}));
    EXPECT_EQ(Fields(PubF::getData2("abc", PubF::gSep)), V{});
    EXPECT_EQ(Fields(PubF::getData2("", PubF::gSep)), V{});
    EXPECT_EQ(Fields(PubF::getData2("x--y--", "--")), (V{"x", "y"}));
}

TEST_F(PubFFields, ArrayStrAndArrayNumReadOneField)
{
    const std::string sep = "\x1f";
    auto fields = PubF::getData2("12.5" + sep + "0 072" + kMarker + sep + "word" + sep, PubF::gSep);
    fields->Add(vx::Variant(int32_t(7)).ToObject());
    EXPECT_EQ(U8(PubF::ArrayStr(fields, 0, false)), "12.5");
    EXPECT_EQ(U8(PubF::ArrayStr(fields, 1, true)), "H");
    EXPECT_EQ(U8(PubF::ArrayStr(fields, 1, false)), "0 072" + kMarker);
    EXPECT_EQ(U8(PubF::ArrayStr(fields, 2, true)), "word");
    EXPECT_EQ(U8(PubF::ArrayStr(fields, 3, false)), "7");
    // An index past the end reads as an empty text here and as 0 in ArrayNum, while a negative
    // index throws in both.
    EXPECT_EQ(U8(PubF::ArrayStr(fields, 4, false)), "");
    EXPECT_EQ(PubF::ArrayNum(fields, 0), 12.5);
    EXPECT_EQ(PubF::ArrayNum(fields, 2), 0);
    EXPECT_EQ(PubF::ArrayNum(fields, 3), 7);
    EXPECT_EQ(PubF::ArrayNum(fields, 4), 0);
    EXPECT_THROW(PubF::ArrayStr(fields, -1, false), vx::Exception);
    EXPECT_THROW(PubF::ArrayNum(fields, -1), vx::Exception);
}
}
