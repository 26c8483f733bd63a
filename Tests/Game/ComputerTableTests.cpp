// The computer tables' store and field access, the race programme and the
// race choice, the silk palette, and the seeded draws of silks, horses and
// jockeys with their eligibility rules and draw counts.
#include <cstring>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

#include "ScriptAPI/VexelEngine/Behaviour.h"
#include "Tests/Game/RaceTestSupport.h"

namespace
{
using ComputerTables = RaceTest;

std::vector<int32_t> ToVector(const vx::Ref<vx::Array<int32_t>>& array)
{
    std::vector<int32_t> out;
    for (int32_t i = 0; i < array->Length(); ++i)
        out.push_back((*array)[i]);
    return out;
}

TEST_F(ComputerTables, RecordsOutsideTheTablesAndFieldsBeyondARecordReadEmpty)
{
    struct Case
    {
        vx::String (*read)(int32_t, int32_t);
        int32_t last, fields;
    };
    for (const Case& c : {Case{ComHorseF::getHorseValue, 862, 30}, Case{ComHorseF::getJockeyValue, 127, 10},
                          Case{ComHorseF::getRaceListValue, 60, 11}})
    {
        for (int32_t field = 0; field <= c.fields; ++field)
        {
            EXPECT_EQ(U8Text(c.read(0, field)), "");
            EXPECT_EQ(U8Text(c.read(c.last + 1, field)), "");
            EXPECT_EQ(U8Text(c.read(-5, field)), "");
        }
        EXPECT_NE(U8Text(c.read(c.last, c.fields - 1)), "") << c.last;
        EXPECT_EQ(U8Text(c.read(c.last, c.fields)), "");
        EXPECT_EQ(U8Text(c.read(1, -1)), "");
    }
}

// A behaviour class with no state of its own, whose Main does nothing.
TEST_F(ComputerTables, TheTableStoreIsABehaviourWithAMainThatDoesNothing)
{
    const vx::ScriptClass& klass = ComHorseF::StaticScriptClass();
    EXPECT_TRUE(klass.IsSubclassOf(VexelEngine::MonoBehaviour::StaticScriptClass()));
    EXPECT_NE(klass.FindMethod("Main", 0, vx::kMethodInstanceOnly), nullptr);
    for (const vx::FieldInfo& field : klass.fields)
        EXPECT_TRUE(field.IsStatic()) << field.name;
}

TEST_F(ComputerTables, BeforeLoadingEveryFieldReadsEmpty)
{
    ComHorseF::ClassInit();
    EXPECT_EQ(U8Text(ComHorseF::getHorseValue(2, 1)), "");
    EXPECT_EQ(U8Text(ComHorseF::getJockeyValue(1, 0)), "");
    EXPECT_EQ(U8Text(ComHorseF::getRaceListValue(1, 4)), "");
    EXPECT_TRUE((*ComHorseF::gComShirt)[1].IsNull());
}

TEST_F(ComputerTables, LoadingTwiceLeavesEveryReadAsItWas)
{
    const vx::String name = ComHorseF::getHorseValue(862, 2);
    const vx::String race = ComHorseF::getRaceListValue(45, 10);
    ComHorseF::LoadComHorse();
    ComHorseF::LoadAll();
    EXPECT_EQ(ComHorseF::getHorseValue(862, 2), name);
    EXPECT_EQ(ComHorseF::getRaceListValue(45, 10), race);
    EXPECT_TRUE((*ComHorseF::gComHorse)[0].IsNull());
    EXPECT_TRUE((*ComHorseF::gRaceList)[0].IsNull());
}

TEST_F(ComputerTables, AStoredRecordReplacedInItsSlotIsReadAnew)
{
    const vx::String before = ComHorseF::getHorseValue(5, 1);
    (*ComHorseF::gComHorse)[5] = vx::String("3") + PubF::gSep + "Replaced" + PubF::gSep;
    EXPECT_EQ(U8Text(ComHorseF::getHorseValue(5, 1)), "Replaced");
    ComHorseF::LoadComHorse();
    EXPECT_EQ(ComHorseF::getHorseValue(5, 1), before);
}

TEST_F(ComputerTables, DigitStringsDecodeAndPlainFieldsReadUnchanged)
{
    (*ComHorseF::gComHorse)[5] = vx::String("3") + PubF::gSep + "2 097098099" + PubF::gUTF8 + PubF::gSep +
                                 "12 34" + PubF::gSep;
    EXPECT_EQ(U8Text(ComHorseF::getHorseValue(5, 1)), "abc");
    EXPECT_EQ(U8Text(ComHorseF::getHorseValue(5, 2)), "12 34");
}

TEST_F(ComputerTables, RaceNameFollowsTheLanguageAndOtherColumnsDoNot)
{
    const std::string english = "Sha Tin Sprint Trophy";
    struct Case
    {
        int32_t lang;
        int32_t column;
    };
    for (const Case& c : {Case{0, 0}, Case{1, 0}, Case{5, 0}, Case{2, 1}, Case{3, 2}, Case{4, 3}, Case{9, 0}})
    {
        PubF::gLang = c.lang;
        const std::string expected = c.column == 0 ? english : U8Text(ComHorseF::getRaceListValue(1, c.column));
        EXPECT_EQ(U8Text(ComHorseF::getRaceListValue(1, 0)), expected) << c.lang;
        EXPECT_NE(U8Text(ComHorseF::getRaceListValue(1, 1)), english);
        EXPECT_EQ(U8Text(ComHorseF::getRaceListValue(1, 1)).empty(), false);
    }
    PubF::gLang = 3;
    EXPECT_EQ(U8Text(ComHorseF::getHorseValue(2, 0)), "4");
}

TEST_F(ComputerTables, TheProgrammeRowsAndTheirProperties)
{
    const char* race1[] = {"1000", "1", "6", "0", "60", "6", ""};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(U8Text(ComHorseF::getRaceListValue(1, 4 + i)), race1[i]);
    EXPECT_EQ(U8Text(ComHorseF::getRaceListValue(15, 0)), "Challenge Stakes");
    EXPECT_EQ(U8Text(ComHorseF::getRaceListValue(15, 10)), "1G3/");
    EXPECT_EQ(PubF::getData2(ComHorseF::getRaceListValue(15, 10), "/")->Count(), 1);
    auto tokens = PubF::getData2(ComHorseF::getRaceListValue(45, 10), "/");
    ASSERT_EQ(tokens->Count(), 3);
    EXPECT_EQ(U8Text(PubF::ArrayStr(tokens, 2, false)), "A4");
    EXPECT_EQ(U8Text(ComHorseF::getRaceListValue(60, 4)), "1800");
    EXPECT_EQ(U8Text(ComHorseF::getRaceListValue(60, 5)), "3");

    std::map<std::string, int> distances;
    for (int32_t r = 1; r <= 60; ++r)
    {
        const double prize = PubF::Val(ComHorseF::getRaceListValue(r, 8));
        EXPECT_EQ(prize, 10 * PubF::Val(ComHorseF::getRaceListValue(r, 9))) << r;
        EXPECT_NE(U8Text(ComHorseF::getRaceListValue(r, 5)), "2");
        ++distances[U8Text(ComHorseF::getRaceListValue(r, 4))];
        for (int32_t lang = 1; lang <= 4; ++lang)
            EXPECT_FALSE(U8Text(ComHorseF::getRaceListValue(r, lang - 1)).empty()) << r << " " << lang;
        const int32_t cls = int32_t(PubF::Val(ComHorseF::getRaceListValue(r, 6)));
        const int32_t region = int32_t(PubF::Val(ComHorseF::getRaceListValue(r, 7)));
        EXPECT_EQ(cls, r <= 14 ? 6 : r <= 32 ? 7 : 8) << r;
        EXPECT_EQ(region, r >= 48 ? 1 : 0) << r;
    }
    const std::map<std::string, int> expected = {{"1000", 6}, {"1200", 9}, {"1400", 10}, {"1600", 12},
                                                 {"1650", 1}, {"1800", 9}, {"2000", 7}, {"2400", 6}};
    EXPECT_EQ(distances, expected);
}

TEST_F(ComputerTables, RaceChoiceByClassRegionAndBand)
{
    struct Case
    {
        int32_t cls, region, band;
        std::vector<int32_t> entries;
    };
    const Case cases[] = {
        {6, 0, 1, {0, 1, 2, 3, 4, 0, 0, 0}},       {6, 0, 2, {0, 5, 6, 7, 8, 9, 10, 11}},
        {6, 0, 3, {0, 12, 13, 14, 0, 0, 0, 0}},    {7, 0, 1, {0, 15, 16, 17, 18, 19, 0, 0}},
        {7, 0, 2, {0, 20, 21, 22, 23, 24, 25, 0}}, {7, 0, 3, {0, 26, 27, 28, 29, 30, 31, 32}},
        {8, 0, 1, {0, 33, 34, 35, 0, 0, 0, 0}},    {8, 0, 2, {0, 36, 37, 38, 39, 40, 0, 0}},
        {8, 0, 3, {0, 41, 42, 43, 44, 45, 46, 47}}, {8, 1, 1, {0, 48, 49, 58, 0, 0, 0, 0}},
        {8, 1, 2, {0, 50, 51, 52, 53, 59, 0, 0}},  {8, 1, 3, {0, 54, 55, 56, 57, 60, 0, 0}},
        {8, 1, 0, {0, 0, 0, 0, 0, 0, 0, 0}},       {6, 0, 4, {0, 0, 0, 0, 0, 0, 0, 0}},
        {6, 1, 2, {0, 0, 0, 0, 0, 0, 0, 0}},       {0, 0, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToVector(ComHorseF::getRaceList(c.cls, c.region, c.band)), c.entries)
            << c.cls << "/" << c.region << "/" << c.band;
    auto first = ComHorseF::getRaceList(6, 0, 1);
    auto second = ComHorseF::getRaceList(6, 0, 1);
    EXPECT_NE(first.Get(), second.Get());
}

TEST_F(ComputerTables, RaceChoiceStopsAtSevenRowsWhenMoreWouldMatch)
{
    for (int32_t r = 1; r <= 14; ++r)
    {
        // Every G3 race made 1000 m long: eleven would match band 1.
        auto fields = PubF::getData2((*ComHorseF::gRaceList)[r], PubF::gSep);
        vx::String text;
        for (int32_t f = 0; f < fields->Count(); ++f)
            text += (f == 4 ? vx::String("1000") : PubF::ArrayStr(fields, f, false)) + PubF::gSep;
        (*ComHorseF::gRaceList)[r] = text;
    }
    EXPECT_EQ(ToVector(ComHorseF::getRaceList(6, 0, 1)), (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(ComputerTables, PaletteValuesAreTheNearestFloatsBitForBit)
{
    struct Case
    {
        int32_t code;
        float r, g, b;
    };
    const Case cases[] = {{1, 0, 0, 0},          {2, 0.29412f, 0.29412f, 0.2549f}, {7, 1, 0.21568f, 0.88235f},
                          {10, 0.84313f, 0.84313f, 0.19607f}, {15, 0, 0, 1}, {20, 0.72549f, 0.72549f, 0.72549f},
                          {22, 0.0902f, 0.26667f, 0.74118f},  {23, 0, 0.47451f, 0.28235f}, {0, 0, 0, 0},
                          {24, 0, 0, 0},         {-3, 0, 0, 0}};
    for (const Case& c : cases)
    {
        const VexelEngine::Color color = ComHorseF::getJockeyColor(c.code);
        EXPECT_EQ(std::memcmp(&color.r, &c.r, 4), 0) << c.code;
        EXPECT_EQ(std::memcmp(&color.g, &c.g, 4), 0) << c.code;
        EXPECT_EQ(std::memcmp(&color.b, &c.b, 4), 0) << c.code;
        EXPECT_EQ(color.a, 1.0f) << c.code;
    }
    EXPECT_NE(ComHorseF::getJockeyColor(2).r, 75.0f / 255.0f);
    EXPECT_NE(ComHorseF::getJockeyColor(10).b, 50.0f / 255.0f);
}

TEST_F(ComputerTables, RandomShirtTakesOneDrawAndMapsItToARecord)
{
    struct Case
    {
        float r;
        int32_t record;
    };
    for (const Case& c : {Case{0.0f, 1}, Case{0.5f, 259}, Case{0.999f, 516}, Case{0.001f, 1},
                          Case{0.99999994f, 516}, Case{1.0f, 516}})
    {
        PlayDraws({c.r});
        EXPECT_EQ(ComHorseF::RandomShirt(), (*ComHorseF::gComShirt)[c.record]) << c.r;
        EXPECT_EQ(draws(), 1);
    }
    PlayDraws({24.0f / 516.0f + 0.0001f});
    auto fields = PubF::getData2(ComHorseF::RandomShirt(), PubF::gSep);
    ASSERT_EQ(fields->Count(), 12);
    EXPECT_EQ(PubF::ArrayNum(fields, 0), 65);
    EXPECT_EQ(PubF::ArrayNum(fields, 1), 18);
    EXPECT_EQ(PubF::ArrayNum(fields, 2), 0);
    EXPECT_EQ(PubF::ArrayNum(fields, 3), 2);
}

// The eligibility of RandomHorse, checked on a small table of made-up
// records: the widening of 1200 and 2000, 1650 as 1600, inclusive ends.
class RandomHorseEligibility : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        const char* ranges[][3] = {{"3", "1200", "1400"}, {"3", "1200", "2000"}, {"3", "1400", "1800"},
                                   {"3", "1600", "2000"}, {"3", "1400", "2000"}, {"3", "1000", "1400"},
                                   {"5", "1600", "1800"}, {"6", "1600", "1800"}, {"x", "1000", "2400"}};
        ComHorseF::gComHorse = vx::New<vx::Array<vx::String>>(10);
        for (int i = 0; i < 9; ++i)
        {
            vx::String text = vx::String(ranges[i][0]) + PubF::gSep;
            for (int f = 1; f <= 8; ++f)
                text += vx::String("0") + PubF::gSep;
            text += vx::String(ranges[i][1]) + PubF::gSep + ranges[i][2] + PubF::gSep;
            (*ComHorseF::gComHorse)[i + 1] = text;
        }
    }
    void TearDown() override
    {
        ComHorseF::ClassInit();
        RaceTest::TearDown();
    }
    // All eligible record numbers: ask for as many as there are.
    std::set<int32_t> Eligible(int32_t minGrade, int32_t maxGrade, int32_t distance)
    {
        for (int32_t count = 9; count >= 0; --count)
        {
            CountDraws(0.3f);
            PlayDraws({});
            auto probe = ComHorseF::RandomHorse(count, minGrade, maxGrade, distance);
            std::set<int32_t> found(probe->begin(), probe->end());
            if (!found.count(0))
                return found;
        }
        return {};
    }
};

TEST_F(RandomHorseEligibility, WideningAndInclusiveEnds)
{
    EXPECT_EQ(Eligible(3, 3, 1000), (std::set<int32_t>{1, 2, 6}));
    EXPECT_EQ(Eligible(3, 3, 2400), (std::set<int32_t>{2, 4, 5}));
    EXPECT_EQ(Eligible(3, 3, 2200), (std::set<int32_t>{2, 4, 5}));
    EXPECT_EQ(Eligible(3, 3, 1400), (std::set<int32_t>{1, 2, 3, 5, 6}));
    EXPECT_EQ(Eligible(3, 3, 1401), (std::set<int32_t>{2, 3, 5}));
    EXPECT_EQ(Eligible(3, 3, 1650), Eligible(3, 3, 1600));
    EXPECT_EQ(Eligible(6, 6, 1700), (std::set<int32_t>{8}));
    EXPECT_EQ(Eligible(5, 6, 1700), (std::set<int32_t>{7, 8}));
    EXPECT_EQ(Eligible(6, 5, 1700), (std::set<int32_t>{}));
}

TEST_F(RandomHorseEligibility, ARecordStoredAnewIsReadAnew)
{
    EXPECT_EQ(Eligible(3, 3, 1000), (std::set<int32_t>{1, 2, 6}));
    // Record 7 becomes a grade 3 sprinter, record 1 a grade 5 stayer.
    vx::String sprinter = vx::String("3") + PubF::gSep, stayer = vx::String("5") + PubF::gSep;
    for (int f = 1; f <= 8; ++f)
    {
        sprinter += vx::String("0") + PubF::gSep;
        stayer += vx::String("0") + PubF::gSep;
    }
    (*ComHorseF::gComHorse)[7] = sprinter + "1000" + PubF::gSep + "1200" + PubF::gSep;
    (*ComHorseF::gComHorse)[1] = stayer + "2000" + PubF::gSep + "2400" + PubF::gSep;
    EXPECT_EQ(Eligible(3, 3, 1000), (std::set<int32_t>{2, 6, 7}));
    EXPECT_EQ(Eligible(5, 5, 2400), (std::set<int32_t>{1}));
}

// The distances are fields 9 and 10 as a record cut at its separators
// gives them: a field is only what a separator ends, one the record lacks
// reads as 0, a number reads as Val reads its text, and the separator is
// the one in force when the record is first read.
TEST_F(RandomHorseEligibility, TheDistancesAreTheNinthAndTenthFieldsEndedByTheSeparator)
{
    const vx::String sep = PubF::gSep;
    auto record = [&](const vx::String& separator, const char* shortest, const char* longest, bool ended) {
        vx::String text = vx::String("3") + separator;
        for (int f = 1; f <= 8; ++f)
            text += vx::String("0") + separator;
        text += vx::String(shortest) + separator + longest;
        return ended ? text + separator : text;
    };
    (*ComHorseF::gComHorse)[1] = record(sep, "1000", "1400", true);
    (*ComHorseF::gComHorse)[2] = record(sep, "1000", "1400", false);  // no field 10
    (*ComHorseF::gComHorse)[3] = record(sep, " 1000", "1400 m", true);
    (*ComHorseF::gComHorse)[4] = record(sep, "1000", "", true);
    (*ComHorseF::gComHorse)[5] = record(vx::String("/"), "1000", "1400", true);
    (*ComHorseF::gComHorse)[6] = vx::String();
    (*ComHorseF::gComHorse)[7] = vx::String("3") + sep;
    (*ComHorseF::gComHorse)[8] = record(sep, "1000", "1400", true) + "2400" + sep;
    (*ComHorseF::gComHorse)[9] = record(sep, "&H3E8", "1400", true);
    // Record 3's padded numbers read as the cut record's fields read.
    std::set<int32_t> at1000 = Eligible(3, 3, 1000), at1400 = Eligible(3, 3, 1400);
    const int32_t shortest3 = vx::Variant(ComHorseF::getHorseNumber(3, 9)).ToInt32();
    const int32_t longest3 = vx::Variant(ComHorseF::getHorseNumber(3, 10)).ToInt32();
    EXPECT_EQ(at1000.erase(3) == 1, shortest3 <= 1000 && 1000 <= longest3) << shortest3 << " " << longest3;
    EXPECT_EQ(at1400.erase(3) == 1, shortest3 <= 1400 && 1400 <= longest3) << shortest3 << " " << longest3;
    EXPECT_EQ(at1000, (std::set<int32_t>{1, 8, 9}));
    EXPECT_EQ(at1400, (std::set<int32_t>{1, 8, 9}));
    EXPECT_EQ(Eligible(3, 3, 1600), (std::set<int32_t>{}));

    // Read under another separator, record 5 is whole and the others are
    // one field each.
    ComHorseF::gComHorse = vx::New<vx::Array<vx::String>>(10);
    (*ComHorseF::gComHorse)[1] = record(sep, "1000", "1400", true);
    (*ComHorseF::gComHorse)[5] = record(vx::String("/"), "1000", "1400", true);
    PubF::gSep = "/";
    const std::set<int32_t> slashed = Eligible(3, 3, 1000);
    PubF::gSep = sep;
    EXPECT_EQ(slashed, (std::set<int32_t>{5}));
}

// The distance fields are found wherever the separators fall in the text
// and whatever stands beside them: code units next to the separator's
// value, with its high bit set or all bits set, a field of any length
// before them (so the separators fall at every place of a word of units).
TEST_F(RandomHorseEligibility, TheDistancesAreFoundWhereverTheSeparatorsFall)
{
    const vx::String sep = PubF::gSep;
    ASSERT_EQ(sep.Length(), 1);
    const char16_t near = sep[0];
    const std::u16string fillers[] = {u"x",
                                      std::u16string(1, char16_t(near - 1)),
                                      std::u16string(1, char16_t(near + 1)),
                                      std::u16string(1, char16_t(near | 0x8000)),
                                      std::u16string(1, char16_t(near | 0x0100)),
                                      std::u16string(1, char16_t(near << 8)),
                                      u"\uFFFF",
                                      u"\u0000"};
    for (const std::u16string& filler : fillers)
    {
        std::set<int32_t> expected;
        for (int32_t k = 1; k <= 9; ++k)
        {
            // Record k: a first field of k - 1 filler units, fields 2 to 8
            // that no distance reads as, and its distances in 9 and 10.
            std::u16string padding;
            for (int32_t u = 1; u < k; ++u)
                padding += filler;
            vx::String text = vx::String("3") + sep + vx::String(padding) + sep;
            for (int f = 2; f <= 8; ++f)
                text += vx::String("7777") + sep;
            const bool eligible = k % 3 != 0;
            text += vx::String(eligible ? "1000" : "1100") + sep + "1400" + sep;
            (*ComHorseF::gComHorse)[k] = text;
            if (eligible)
                expected.insert(k);
            // The cut record agrees with what the record was made of.
            const auto fields = PubF::getData2(text, sep);
            EXPECT_EQ(PubF::ArrayStr(fields, 9, false).ToUTF8(), eligible ? "1000" : "1100");
        }
        EXPECT_EQ(Eligible(3, 3, 1000), expected) << int(filler[0]);
        EXPECT_EQ(Eligible(3, 3, 1100), (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9})) << int(filler[0]);
    }
}

// The same choices asked again and again, with the horse table changed
// between them in every way a choice can be told apart by: a record stored
// anew with the same text and with another, a record emptied, the table
// replaced by one holding the same records, a longer and a shorter table,
// a table of one record and of none, the real table loaded: every answer
// is the one the records in the table at that moment give.
TEST_F(RandomHorseEligibility, ChoicesAskedAgainFollowTheTableAsItIsThen)
{
    const vx::String sep = PubF::gSep;
    auto record = [&](const char* grade, const char* shortest, const char* longest) {
        vx::String text = vx::String(grade) + sep;
        for (int f = 1; f <= 8; ++f)
            text += vx::String("0") + sep;
        return text + shortest + sep + longest + sep;
    };
    struct Choice
    {
        int32_t low, high, distance;
    };
    const Choice choices[] = {{3, 3, 1000}, {3, 3, 1600}, {5, 6, 1700}, {3, 6, 1400}, {3, 3, 1650}};
    // What the records in the table give, read through the cut record.
    auto expected = [&](const Choice& c) {
        std::set<int32_t> found;
        const int32_t distance = c.distance == 1650 ? 1600 : c.distance;
        for (int32_t r = 1; r < ComHorseF::gComHorse->Length(); ++r)
        {
            const auto fields = PubF::getData2((*ComHorseF::gComHorse)[r], sep);
            const double grade = PubF::Val(PubF::Left((*ComHorseF::gComHorse)[r], 1));
            int32_t shortest = vx::Variant(PubF::ArrayNum(fields, 9)).ToInt32();
            int32_t longest = vx::Variant(PubF::ArrayNum(fields, 10)).ToInt32();
            shortest = shortest == 1200 ? 1000 : shortest;
            longest = longest == 2000 ? 2400 : longest;
            if (c.low <= grade && grade <= c.high && shortest <= distance && distance <= longest)
                found.insert(r);
        }
        return found;
    };
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"the same text anew",
         [] {
             const vx::String same = vx::String(std::u16string((*ComHorseF::gComHorse)[2].View()));
             (*ComHorseF::gComHorse)[2] = same;
         }},
        {"a sprinter made a stayer", [&] { (*ComHorseF::gComHorse)[1] = record("3", "1600", "2400"); }},
        {"a stayer made a sprinter", [&] { (*ComHorseF::gComHorse)[4] = record("3", "1000", "1200"); }},
        {"a record emptied", [] { (*ComHorseF::gComHorse)[6] = vx::String(); }},
        {"the same records in another table",
         [] {
             auto copy = vx::New<vx::Array<vx::String>>(ComHorseF::gComHorse->Length());
             for (int32_t r = 0; r < copy->Length(); ++r)
                 (*copy)[r] = (*ComHorseF::gComHorse)[r];
             ComHorseF::gComHorse = copy;
         }},
        {"a longer table",
         [&] {
             auto longer = vx::New<vx::Array<vx::String>>(ComHorseF::gComHorse->Length() + 2);
             for (int32_t r = 0; r < ComHorseF::gComHorse->Length(); ++r)
                 (*longer)[r] = (*ComHorseF::gComHorse)[r];
             (*longer)[longer->Length() - 1] = record("6", "1000", "2400");
             ComHorseF::gComHorse = longer;
         }},
        {"a shorter table",
         [] {
             auto shorter = vx::New<vx::Array<vx::String>>(5);
             for (int32_t r = 0; r < 5; ++r)
                 (*shorter)[r] = (*ComHorseF::gComHorse)[r];
             ComHorseF::gComHorse = shorter;
         }},
        {"a table of one record", [&] { ComHorseF::gComHorse = vx::New<vx::Array<vx::String>>(1); }},
        {"a table of none", [] { ComHorseF::gComHorse = vx::New<vx::Array<vx::String>>(0); }},
        {"a table of two", [&] {
             ComHorseF::gComHorse = vx::New<vx::Array<vx::String>>(2);
             (*ComHorseF::gComHorse)[1] = record("3", "1000", "2400");
         }},
        {"the real table",
         [] {
             ComHorseF::ClassInit();
             ComHorseF::LoadAll();
         }},
        {"a real record changed", [&] { (*ComHorseF::gComHorse)[7] = record("3", "1000", "2400"); }},
    };
    for (const auto& [what, change] : changes)
    {
        change();
        for (int round = 0; round < 2; ++round)
            for (const Choice& c : choices)
            {
                const std::set<int32_t> want = expected(c);
                if (want.size() <= 9)
                {
                    EXPECT_EQ(Eligible(c.low, c.high, c.distance), want) << what << " " << c.distance;
                    continue;
                }
                // The real table's choices: every draw is one of them.
                CountDraws(0.5f);
                PubF::gRndSeed = DigitSeed(211, "2718281828459045");
                for (const int32_t h : ToVector(ComHorseF::RandomHorse(8, c.low, c.high, c.distance)))
                    EXPECT_EQ(want.count(h), 1u) << what << " " << h;
                PubF::gRndSeed = "";
            }
    }
}

// The distances are found past fields of every length around a block of
// eight units (none, a few, a block and one either side, several blocks),
// runs of separators with nothing between them, and records that end
// before field 10, or before field 9, or just after it: as the record cut
// at its separators reads its fields 9 and 10.
TEST_F(RandomHorseEligibility, TheDistancesArePassedToOverFieldsOfAnyLength)
{
    const vx::String sep = PubF::gSep;
    const int32_t lengths[] = {0, 1, 3, 7, 8, 9, 15, 16, 17, 24, 40};
    const int32_t count = int32_t(std::size(lengths));
    ComHorseF::gComHorse = vx::New<vx::Array<vx::String>>(count + 4);
    for (int32_t r = 1; r <= count + 3; ++r)
    {
        vx::String text = vx::String("3");
        for (int32_t f = 0; f <= 8; ++f)
        {
            const int32_t length = r <= count ? lengths[(r + f) % count] : r - count;
            text += vx::String(std::u16string(size_t(length), f % 2 ? u'7' : u'x')) + sep;
        }
        if (r == count + 1)
            text += "1000";  // field 9 not ended: neither distance is a field
        else if (r == count + 2)
            text += vx::String("1000") + sep;  // no field 10
        else
            text += vx::String(r % 3 ? "1000" : "1100") + sep + (r % 2 ? "1400" : "1050") + sep +
                    (r % 4 ? vx::String("2400") + sep : vx::String(""));  // some end with field 10
        (*ComHorseF::gComHorse)[r] = text;
    }
    for (const int32_t distance : {1000, 1100, 1400, 1500})
    {
        std::set<int32_t> expected;
        for (int32_t r = 1; r <= count + 3; ++r)
        {
            const auto fields = PubF::getData2((*ComHorseF::gComHorse)[r], sep);
            const int32_t shortest = vx::Variant(PubF::ArrayNum(fields, 9)).ToInt32();
            const int32_t longest = vx::Variant(PubF::ArrayNum(fields, 10)).ToInt32();
            if (shortest <= distance && distance <= longest)
                expected.insert(r);
        }
        EXPECT_EQ(Eligible(3, 3, distance), expected) << distance;
        // At most nine, all of which the probe finds.
        EXPECT_LE(expected.size(), 9u);
        if (distance == 1000)
        {
            EXPECT_GE(expected.size(), size_t(count / 2));
        }
    }
}

// A record's grade and distances are numbers as Val reads their texts,
// plain digits or not: leading zeros, as many digits as a double holds and
// more, blanks, signs, group commas, a point, an exponent, digits of
// another script, nothing at all, and a grade character that is no digit.
TEST_F(RandomHorseEligibility, GradesAndDistancesReadAsValReadsTheirTexts)
{
    const vx::String sep = PubF::gSep;
    auto record = [&](const vx::String& grade, const vx::String& shortest) {
        vx::String text = grade + sep;
        for (int f = 1; f <= 8; ++f)
            text += vx::String("0") + sep;
        return text + shortest + sep + "2400" + sep;
    };
    auto toInt = [](double value) { return vx::Variant(value).ToInt32(); };
    const std::vector<std::vector<vx::String>> batches = {
        {"900", "0900", "000000000001500", "0000000000001500", "12345678901234567890", " 900", "900 ", "+900",
         "-900"},
        {"9,00", "900.5", "9e2", u"\uFF19\uFF10\uFF10", "", "1200", "0001200", "2147483648", "1000"}};
    for (const auto& texts : batches)
    {
        ComHorseF::gComHorse = vx::New<vx::Array<vx::String>>(10);
        for (size_t k = 0; k < texts.size(); ++k)
            (*ComHorseF::gComHorse)[int32_t(k) + 1] = record("3", texts[k]);
        for (const int32_t distance : {850, 1000, 1500, 2400})
        {
            std::set<int32_t> expected;
            for (size_t k = 0; k < texts.size(); ++k)
            {
                int32_t shortest = toInt(PubF::Val(texts[k]));
                if (shortest == 1200)
                    shortest = 1000;
                if (shortest <= distance)
                    expected.insert(int32_t(k) + 1);
            }
            EXPECT_EQ(Eligible(3, 3, distance), expected) << distance;
        }
        for (size_t k = 0; k < texts.size(); ++k)
        {
            const double number = ComHorseF::getHorseNumber(int32_t(k) + 1, 9), val = PubF::Val(texts[k]);
            EXPECT_EQ(std::memcmp(&number, &val, sizeof number), 0) << U8Text(texts[k]);
        }
    }
    // The plain-digit cases above read as their numbers.
    EXPECT_EQ(ComHorseF::getHorseNumber(7, 9), 1200.0);  // the last batch's "0001200"
    EXPECT_EQ(ComHorseF::getHorseNumber(8, 9), 2147483648.0);

    // The grade is the record's first character as Val reads it.
    const std::vector<vx::String> grades = {"3", "7", "0", "x", " ", "-", "+", u"\uFF13", ""};
    ComHorseF::gComHorse = vx::New<vx::Array<vx::String>>(10);
    for (size_t k = 0; k < grades.size(); ++k)
        (*ComHorseF::gComHorse)[int32_t(k) + 1] = record(grades[k], "1000");
    for (const int32_t grade : {0, 3, 7})
    {
        std::set<int32_t> expected;
        for (size_t k = 0; k < grades.size(); ++k)
            if (toInt(PubF::Val(PubF::Left((*ComHorseF::gComHorse)[int32_t(k) + 1], 1))) == grade)
                expected.insert(int32_t(k) + 1);
        EXPECT_EQ(Eligible(grade, grade, 1000), expected) << grade;
    }
    EXPECT_EQ(Eligible(7, 7, 1000), (std::set<int32_t>{2}));

    // A jockey's grade alike.
    ComHorseF::gComJockey = vx::New<vx::Array<vx::String>>(int32_t(grades.size()) + 1);
    for (size_t k = 0; k < grades.size(); ++k)
        (*ComHorseF::gComJockey)[int32_t(k) + 1] = grades[k] + sep;
    for (const int32_t grade : {0, 3})
    {
        std::set<int32_t> expected;
        for (size_t k = 0; k < grades.size(); ++k)
            if (toInt(PubF::Val(PubF::Left((*ComHorseF::gComJockey)[int32_t(k) + 1], 1))) == grade)
                expected.insert(int32_t(k) + 1);
        std::set<int32_t> drawn;
        for (int32_t count = int32_t(grades.size()); count >= 0 && drawn.empty(); --count)
        {
            CountDraws(0.3f);
            PlayDraws({});
            auto probe = ComHorseF::RandomJockey(count, grade, grade);
            std::set<int32_t> found(probe->begin(), probe->end());
            if (!found.count(0))
                drawn = found;
        }
        EXPECT_EQ(drawn, expected) << grade;
    }
}

TEST_F(ComputerTables, RandomHorseDrawsTakeOneValuePerAttemptRepeatsIncluded)
{
    // Candidates for grade 6 at 2400 m; draws at 0.0 pick candidate 1 each
    // time, so every repeat is discarded until another value comes.
    PlayDraws({0.0f, 0.0f, 0.0f, 0.999f});
    auto picked = ComHorseF::RandomHorse(2, 6, 6, 2400);
    EXPECT_EQ(draws(), 4);
    EXPECT_NE((*picked)[0], (*picked)[1]);
    CountDraws(0.5f);
    EXPECT_EQ(ComHorseF::RandomHorse(0, 3, 3, 1000)->Length(), 0);
    EXPECT_EQ(draws(), 0);
}

TEST_F(ComputerTables, RandomDrawsGiveDistinctEligibleRecordsForEveryBandAndDistance)
{
    PubF::gRndSeed = DigitSeed(211, "3141592653589793238462643383279");
    const std::pair<int32_t, int32_t> bands[] = {{3, 3}, {4, 4}, {5, 5}, {5, 6}, {6, 6}};
    for (const auto& [low, high] : bands)
        for (int32_t d : {1000, 1200, 1400, 1600, 1650, 1800, 2000, 2200, 2400})
        {
            auto horses = ComHorseF::RandomHorse(8, low, high, d);
            std::set<int32_t> seen(horses->begin(), horses->end());
            EXPECT_EQ(seen.size(), 8u) << low << "-" << high << " " << d;
            for (int32_t h : seen)
            {
                const int32_t grade = int32_t(PubF::Val(ComHorseF::getHorseValue(h, 0)));
                EXPECT_TRUE(grade >= low && grade <= high) << h;
            }
        }
    for (const auto& [low, high] : {std::pair{5, 5}, std::pair{4, 5}, std::pair{2, 4}, std::pair{2, 3}})
    {
        auto jockeys = ComHorseF::RandomJockey(8, low, high);
        std::set<int32_t> seen(jockeys->begin(), jockeys->end());
        EXPECT_EQ(seen.size(), 8u);
        for (int32_t j : seen)
        {
            const int32_t grade = int32_t(PubF::Val(ComHorseF::getJockeyValue(j, 0)));
            EXPECT_TRUE(grade >= low && grade <= high) << j;
        }
    }
}

TEST_F(ComputerTables, SameSeedSameRunnersAndJockeys)
{
    const vx::String seed = DigitSeed(150, "8071562934");
    PubF::gRndSeed = seed;
    const auto horses = ToVector(ComHorseF::RandomHorse(8, 5, 6, 1650));
    const auto jockeys = ToVector(ComHorseF::RandomJockey(8, 4, 5));
    PubF::gRndSeed = seed;
    EXPECT_EQ(ToVector(ComHorseF::RandomHorse(8, 5, 6, 1650)), horses);
    EXPECT_EQ(ToVector(ComHorseF::RandomJockey(8, 4, 5)), jockeys);
}

TEST_F(ComputerTables, AllEligibleAskedForGivesEachOnce)
{
    std::vector<int32_t> grade2;
    for (int32_t j = 1; j <= 127; ++j)
        if (U8Text(ComHorseF::getJockeyValue(j, 0)) == "2")
            grade2.push_back(j);
    ASSERT_EQ(grade2.size(), 25u);
    auto all = ComHorseF::RandomJockey(25, 2, 2);
    std::vector<int32_t> drawn = ToVector(all);
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, grade2);
    CountDraws(0.5f);
    EXPECT_EQ(ComHorseF::RandomJockey(0, 2, 5)->Length(), 0);
    EXPECT_EQ(ComHorseF::RandomJockey(3, 5, 2)->Length(), 3);
    EXPECT_EQ(draws(), 0);
}

TEST_F(ComputerTables, NumbersReadAsTheFieldTextsAndAnewWhenARecordIsStoredAgain)
{
    struct Case
    {
        vx::String (*text)(int32_t, int32_t);
        double (*number)(int32_t, int32_t);
        int32_t last, fields;
    };
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    for (const Case& c : {Case{ComHorseF::getHorseValue, ComHorseF::getHorseNumber, 862, 30},
                          Case{ComHorseF::getJockeyValue, ComHorseF::getJockeyNumber, 127, 10}})
        for (int32_t record : {-1, 0, 1, c.last / 2, c.last, c.last + 1})
            for (int32_t field = -1; field <= c.fields; ++field)
                for (int pass = 0; pass < 2; ++pass)  // the first read and the kept one
                    EXPECT_TRUE(same(c.number(record, field), PubF::Val(c.text(record, field))))
                        << record << " " << field << " " << U8Text(c.text(record, field));

    const double speed = ComHorseF::getHorseNumber(5, 7);
    const double grade = ComHorseF::getJockeyNumber(3, 0);
    // The same record with two fields changed: as many fields as before.
    const auto fields = PubF::getData2((*ComHorseF::gComHorse)[5], PubF::gSep);
    vx::String horse = "";
    for (int32_t f = 0; f < fields->Count(); ++f)
        horse += (f == 7 ? vx::String(" 61.25") : f == 8 ? vx::String("x") : PubF::ArrayStr(fields, f, false)) +
                 PubF::gSep;
    (*ComHorseF::gComHorse)[5] = horse;
    (*ComHorseF::gComJockey)[3] = vx::String("9") + PubF::gSep;
    EXPECT_EQ(ComHorseF::getHorseNumber(5, 7), 61.25);
    EXPECT_EQ(ComHorseF::getHorseNumber(5, 8), 0.0);
    EXPECT_EQ(ComHorseF::getHorseNumber(5, 9), PubF::Val(ComHorseF::getHorseValue(5, 9)));
    EXPECT_EQ(ComHorseF::getJockeyNumber(3, 0), 9.0);
    ComHorseF::LoadComHorse();
    ComHorseF::LoadComJockey();
    EXPECT_EQ(ComHorseF::getHorseNumber(5, 7), speed);
    EXPECT_EQ(ComHorseF::getJockeyNumber(3, 0), grade);
}

// A record's fields read as texts and as numbers, in either order and
// again, as cutting the record into fields and reading each field gives
// them (the general reader), the decoding's parts left behind alike: over
// records with empty fields, text after the last separator, digit-string
// fields sound and damaged, long and signed numbers, no separator at all,
// nothing, null, a separator of two units, and a separator changed after
// the record was first read (its fields stay those of the first).
TEST_F(ComputerTables, FieldsReadAsTheCutRecordReadsThem)
{
    const vx::String sep = PubF::gSep, mark = PubF::gUTF8;
    const vx::String plain = (*ComHorseF::gComHorse)[5];
    struct Case
    {
        vx::String record;
        vx::String separator;  // in force at the first read
        vx::String later;      // in force at the reads after it
    };
    const std::vector<Case> cases = {
        {plain, sep, sep},
        {vx::String("3") + sep + sep + "12" + sep + "" + sep + "tail", sep, sep},
        {sep + sep + sep, sep, sep},
        {vx::String("2 097098099") + mark + sep + "1 0490" + mark + sep + "x" + mark + sep + mark + sep, sep, sep},
        {vx::String("9 123") + mark + sep + "4" + mark + "5" + sep + "0 057" + sep, sep, sep},
        {vx::String("123456789012345") + sep + "1234567890123456" + sep + "-12" + sep + " 7" + sep + "1e3" + sep,
         sep, sep},
        {vx::String("no separator at all"), sep, sep},
        {vx::String(""), sep, sep},
        {vx::String(), sep, sep},
        {vx::String("1/|22/|/|333/|x/"), vx::String("/|"), vx::String("/|")},
        {vx::String("4/5") + sep + "6/" + sep + "7", vx::String("/"), sep},
        {vx::String("4/5") + sep + "6/" + sep + "7", sep, vx::String("/")},
    };
    const auto keptParts = PubF::gGDArr;
    auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    auto parts = []() {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < PubF::gGDArr->Length(); ++i)
            texts.push_back((*PubF::gGDArr)[i].IsNull() ? "(null)" : U8Text((*PubF::gGDArr)[i]));
        return texts;
    };
    for (size_t c = 0; c < cases.size(); ++c)
        for (const bool numbersFirst : {true, false})
        {
            const Case& k = cases[c];
            // A text object of its own: the record is read anew.
            (*ComHorseF::gComHorse)[3] =
                k.record.IsNull() ? vx::String() : vx::String(std::u16string(k.record.View()));
            const auto cut = PubF::getData2(k.record, k.separator);
            PubF::gSep = k.separator;
            for (int32_t pass = 0; pass < 3; ++pass)
            {
                for (int32_t field = -1; field <= cut->Count() + 1; ++field)
                {
                    const vx::String expected = field >= 0 ? PubF::ArrayStr(cut, field, true) : vx::String("");
                    const auto expectedParts = parts();
                    for (const bool asNumber : {numbersFirst, !numbersFirst})
                    {
                        PubF::gGDArr = vx::New<vx::Array<vx::String>>(0);
                        if (asNumber)
                        {
                            const double number = ComHorseF::getHorseNumber(3, field);
                            EXPECT_TRUE(same(number, PubF::Val(expected)))
                                << c << " " << field << " " << number << " " << U8Text(expected);
                        }
                        else
                        {
                            const vx::String text = ComHorseF::getHorseValue(3, field);
                            EXPECT_FALSE(text.IsNull()) << c << " " << field;
                            EXPECT_EQ(U8Text(text), U8Text(expected)) << c << " " << field;
                        }
                        // A decoded field leaves the decoding's parts; any
                        // other leaves them as they were.
                        const bool decoded = field >= 0 && PubF::inStr(PubF::ArrayStr(cut, field, false), mark) >= 1;
                        if (decoded)
                            EXPECT_EQ(parts(), expectedParts) << c << " " << field;
                        else
                            EXPECT_EQ(PubF::gGDArr->Length(), 0) << c << " " << field;
                    }
                }
                PubF::gSep = k.later;
            }
            PubF::gSep = sep;
        }
    PubF::gGDArr = keptParts;
}

TEST_F(ComputerTables, AJockeyRecordStoredAnewIsDrawnByItsNewGrade)
{
    auto drawnOfGrade = [](int32_t grade) {
        auto drawn = ToVector(ComHorseF::RandomJockey(127, grade, grade));
        std::set<int32_t> found(drawn.begin(), drawn.end());
        found.erase(0);
        return found;
    };
    const std::set<int32_t> grade2 = drawnOfGrade(2);
    ASSERT_EQ(grade2.size(), 25u);
    const int32_t moved = *grade2.begin();
    (*ComHorseF::gComJockey)[moved] = vx::String("5") + PubF::gSep;
    std::set<int32_t> expected = grade2;
    expected.erase(moved);
    EXPECT_EQ(drawnOfGrade(2), expected);
    EXPECT_EQ(drawnOfGrade(5).count(moved), 1u);
    ComHorseF::LoadComJockey();
    EXPECT_EQ(drawnOfGrade(2), grade2);
}

TEST_F(ComputerTables, ADegenerateSeedEndsWithTheNextUnusedCandidates)
{
    // A seed of one digit gives the same value for ever: every attempt
    // after the first repeats, and the bounded draw takes the candidates
    // in list order instead of hanging.
    PubF::gRndSeed = DigitSeed(120, "0");
    auto horses = ToVector(ComHorseF::RandomHorse(8, 6, 6, 1000));
    std::set<int32_t> seen(horses.begin(), horses.end());
    EXPECT_EQ(seen.size(), 8u);
    PubF::gRndSeed = DigitSeed(120, "0");
    EXPECT_EQ(ToVector(ComHorseF::RandomHorse(8, 6, 6, 1000)), horses);
    // Fewer candidates than asked: the rest stay 0, and the draw ends.
    auto few = ToVector(ComHorseF::RandomHorse(8, 6, 6, 3000));
    EXPECT_EQ(few, std::vector<int32_t>(8, 0));
    auto jockeys = ToVector(ComHorseF::RandomJockey(30, 5, 5));
    EXPECT_EQ(std::count(jockeys.begin(), jockeys.end(), 0), 8);
}
}
