// The generated content of the computer tables against every count,
// distribution and fixed row they must keep: horses, jockeys, silks and the
// names of the races in four languages.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Tests/Game/RaceTestSupport.h"

namespace
{
using Counts = std::map<int, int>;

// A record as its raw fields (digit strings not decoded).
std::vector<std::string> RawFields(const vx::String& record)
{
    // Every field must be ended by its own separator. What follows the last separator never
    // reaches the list, so a record without a closing separator comes out one field short and
    // fails the size checks in the tests.
    std::vector<std::string> fields;
    std::string field;
    for (char c : record.ToUTF8())
    {
        // 31 is the ASCII unit separator, a control character that cannot be mistaken for a digit,
        // a blank or a letter of a name.
        if (c == 31)
        {
            // An empty field is pushed too, so two separators in a row still take up a position
            // and the numbers of later fields do not shift.
            fields.push_back(field);
            field.clear();
        }
        else
            field += c;
    }
    return fields;
}

// Goes through the game's own number reader instead of std::stoi, so the tests see the value that
// Val gives for the text.
int Num(const std::string& text) { return int(PubF::Val(vx::String(text))); }

// The decoded name of a digit string; checks its leading byte count.
std::string Decoded(const std::string& field)
{
    // An empty field is a missing name and has no byte count to check. The horses from 776 on have
    // such a field for their Japanese name.
    if (field.empty())
        return "";
    const size_t blank = field.find(' ');
    EXPECT_NE(blank, std::string::npos) << field;
    // The number before the blank is the index of the last byte, one less than the count of bytes.
    const int last = std::stoi(field.substr(0, blank));
    // Each byte takes three digits. Taking off the prefix, its blank and the end mark leaves the
    // digits: "2 097098099" and its mark are 12 units with the blank at 1, so 12 - 1 - 2 = 9 = (2
    // + 1) * 3.
    EXPECT_EQ(size_t(last + 1) * 3, field.size() - blank - 2) << field;
    EXPECT_EQ(field.back(), char(29));
    return vx::String(PubF::gUTF8ToStr(vx::String(field))).ToUTF8();
}

// Unicode characters of a UTF-8 text.
size_t Characters(const std::string& text)
{
    // Bytes of the form 10xxxxxx continue a character, so counting the others counts the first
    // byte of each. A three-byte character thus counts once, where size() would give 3.
    return size_t(std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Cuts the three tables into raw fields once per test, so that the tests compare positions in
// plain vectors. Names stay as digit strings here, and a test that needs the text calls Decoded
// itself.
class TableContent : public RaceTest
{
protected:
    void SetUp() override
    {
        // The base set-up comes first, because the loops below read the tables and do not load
        // them.
        RaceTest::SetUp();
        // Slot 0 of a table holds no record, so reading starts at 1 and record n lands at index n
        // - 1. H undoes this shift, while jockeys and silks are indexed by hand in the tests.
        for (int n = 1; n <= 862; ++n)
            horses.push_back(RawFields((*ComHorseF::gComHorse)[n]));
        for (int n = 1; n <= 127; ++n)
            jockeys.push_back(RawFields((*ComHorseF::gComJockey)[n]));
        for (int n = 1; n <= 516; ++n)
            silks.push_back(RawFields((*ComHorseF::gComShirt)[n]));
    }
    // Field f of horse n (1-based numbers).
    const std::string& H(int n, int f) const { return horses[size_t(n - 1)][size_t(f)]; }
    // Parses the text at each call. An empty field or one that is no number gives whatever Val
    // makes of it, so tests that care about the exact text use H.
    int HN(int n, int f) const { return Num(H(n, f)); }
    // Counts of a numeric horse field over horses of a grade (0: all).
    Counts HorseCounts(int field, int grade = 0) const
    {
        // Only values that occur get an entry. Comparing the whole map with an expected one
        // therefore also proves that no other value is present. Grade 0 can stand for all because
        // the horses' grades run from 3 to 6.
        Counts counts;
        for (int n = 1; n <= 862; ++n)
            if (grade == 0 || HN(n, 0) == grade)
                ++counts[HN(n, field)];
        return counts;
    }
    std::vector<int> Silks(int n) const
    {
        // Twelve numbers in three groups of four: body from field 18, sleeves from 22, cap from
        // 26. Each group is a style followed by three colours, the same layout as a record of the
        // silk table.
        std::vector<int> s;
        for (int f = 18; f < 30; ++f)
            s.push_back(HN(n, f));
        return s;
    }

    // Outer index is the record number less one, inner index the field number from 0.
    std::vector<std::vector<std::string>> horses, jockeys, silks;
};

TEST_F(TableContent, HorseRecordsHaveThirtyAsciiFieldsAndTheirLengths)
{
    for (int n = 1; n <= 862; ++n)
    {
        const std::string text = (*ComHorseF::gComHorse)[n].ToUTF8();
        // An assertion that ends the test, since H indexes without a bounds check and a short
        // record would be read past its end.
        ASSERT_EQ(horses[size_t(n - 1)].size(), 30u) << n;
        EXPECT_TRUE(text.size() >= 117 && text.size() <= 316) << n << " " << text.size();
        // Names in the other languages are stored as decimal digits, so no byte of a record may
        // have its high bit set.
        EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; })) << n;
        // The grade is also read straight from the first character of a record, without cutting
        // it. It must therefore be one digit with nothing before it, which this line and the next
        // check together.
        EXPECT_EQ(text.substr(0, 1), H(n, 0)) << n;
        EXPECT_EQ(H(n, 0).size(), 1u);
    }
}

TEST_F(TableContent, HorseGradesSpeedsAndCoats)
{
    // The four sizes add up to 862. The means in the later tests divide by these same numbers, so
    // a change here has to be carried over to them.
    EXPECT_EQ(HorseCounts(0), (Counts{{3, 254}, {4, 286}, {5, 230}, {6, 92}}));
    EXPECT_EQ(HorseCounts(7, 3), (Counts{{975, 61}, {976, 38}, {977, 39}, {978, 42}, {979, 29}, {980, 34}, {981, 11}}));
    EXPECT_EQ(HorseCounts(7, 4), (Counts{{980, 21}, {981, 38}, {982, 77}, {983, 65}, {984, 35}, {985, 49}, {986, 1}}));
    EXPECT_EQ(HorseCounts(7, 5), (Counts{{983, 61}, {984, 53}, {985, 30}, {986, 86}}));
    EXPECT_EQ(HorseCounts(7, 6), (Counts{{985, 13}, {986, 31}, {987, 20}, {988, 11}, {989, 17}}));
    // Keyed by field 5, then by field 6. Comparing the nested maps checks each combination, which
    // two separate counts would not do.
    std::map<int, Counts> coats;
    for (int n = 1; n <= 862; ++n)
        ++coats[HN(n, 5)][HN(n, 6)];
    const std::map<int, Counts> expected = {
        {1, {{1, 4}, {4, 1}, {5, 34}}},  {2, {{1, 7}, {2, 2}, {3, 5}, {4, 7}, {5, 36}}},
        {3, {{2, 10}, {3, 31}, {4, 5}}}, {4, {{2, 3}, {3, 63}}}, {5, {{2, 1}, {3, 50}}},
        {6, {{1, 2}, {2, 47}, {3, 120}, {4, 9}}}, {7, {{2, 22}, {3, 101}, {4, 2}}},
        {8, {{1, 4}, {2, 3}, {3, 16}, {4, 12}, {5, 28}}}, {9, {{1, 1}, {2, 80}, {3, 71}, {4, 13}, {5, 3}}},
        {10, {{1, 3}, {2, 1}, {3, 10}, {4, 6}, {5, 11}}}, {11, {{2, 3}, {3, 8}, {6, 10}}},
        {12, {{1, 1}, {2, 2}, {3, 7}, {4, 1}, {6, 6}}}};
    EXPECT_EQ(coats, expected);
}

TEST_F(TableContent, HorseTopPowerRangesMeansAndTrends)
{
    // What field 8 must show within one grade: its exact lowest and highest value, and its mean to
    // within 0.05.
    struct Rule
    {
        int grade, low, high;
        double mean;
    };
    for (const Rule& r : {Rule{3, 310, 365, 328.0}, Rule{4, 320, 365, 347.9}, Rule{5, 345, 371, 357.5},
                          Rule{6, 353, 372, 365.0}})
    {
        // Field 8 grouped by field 7. The map is ordered, so its first and last keys are the
        // slowest and the fastest speed of the grade.
        std::map<int, std::vector<int>> bySpeed;
        // Starting values outside the real span of 310 to 372, so the first horse of the grade
        // replaces both.
        int low = 999, high = 0;
        double total = 0;
        for (int n = 1; n <= 862; ++n)
            if (HN(n, 0) == r.grade)
            {
                const int p = HN(n, 8);
                bySpeed[HN(n, 7)].push_back(p);
                low = std::min(low, p), high = std::max(high, p), total += p;
            }
        EXPECT_EQ(low, r.low) << r.grade;
        EXPECT_EQ(high, r.high) << r.grade;
        EXPECT_NEAR(total / (r.grade == 3 ? 254 : r.grade == 4 ? 286 : r.grade == 5 ? 230 : 92), r.mean, 0.05);
        // A speed without horses would give 0 / 0, which is not a number. Each comparison with it
        // fails, so a missing speed cannot slip through the trend checks.
        auto mean = [&](int speed) {
            double sum = 0;
            for (int p : bySpeed[speed])
                sum += p;
            return sum / double(bySpeed[speed].size());
        };
        const int slow = bySpeed.begin()->first, fast = bySpeed.rbegin()->first;
        // Grade 3 is the exception in the trend: its mean rises with every step of speed, whereas
        // in each other grade the fastest group has a lower mean than the slowest.
        if (r.grade == 3)
        {
            EXPECT_EQ(std::set<int>(bySpeed[975].begin(), bySpeed[975].end()), std::set<int>{310});
            EXPECT_EQ(std::set<int>(bySpeed[981].begin(), bySpeed[981].end()), std::set<int>{360});
            for (int s = 975; s < 981; ++s)
                EXPECT_LT(mean(s), mean(s + 1)) << s;
            // Nearly all values of grade 3 are whole tens. Exactly 8 of its 254 horses depart from
            // that.
            int offTens = 0;
            for (const auto& [speed, powers] : bySpeed)
                offTens += int(std::count_if(powers.begin(), powers.end(), [](int p) { return p % 10 != 0; }));
            EXPECT_EQ(offTens, 8);
        }
        else
            EXPECT_GT(mean(slow), mean(fast)) << r.grade;
        if (r.grade == 5)
        {
            // The falling trend in numbers: from 983 to 986 the mean drops by 12.7.
            EXPECT_NEAR(mean(983), 362.9, 0.05);
            EXPECT_NEAR(mean(986), 350.2, 0.05);
        }
    }
    // The ends of the ordered map are the extremes over all grades, matching the lowest and
    // highest limits in the rules above.
    EXPECT_EQ(HorseCounts(8).begin()->first, 310);
    EXPECT_EQ(HorseCounts(8).rbegin()->first, 372);
}

TEST_F(TableContent, HorseDistanceRangesAndCoverage)
{
    std::map<std::pair<int, int>, int> pairs;
    for (int n = 1; n <= 862; ++n)
    {
        // Strictly less, so no horse is tied to a single distance.
        EXPECT_LT(HN(n, 9), HN(n, 10)) << n;
        ++pairs[{HN(n, 9), HN(n, 10)}];
    }
    const std::map<std::pair<int, int>, int> expected = {
        {{1000, 1200}, 3}, {{1000, 1400}, 148}, {{1000, 1600}, 45}, {{1000, 1800}, 7}, {{1000, 2000}, 2},
        {{1000, 2400}, 3}, {{1200, 1400}, 11}, {{1200, 1600}, 89}, {{1200, 1800}, 33}, {{1200, 2000}, 11},
        {{1200, 2400}, 3}, {{1400, 1600}, 18}, {{1400, 1800}, 72}, {{1400, 2000}, 60}, {{1400, 2200}, 2},
        {{1400, 2400}, 29}, {{1600, 1800}, 1}, {{1600, 2000}, 57}, {{1600, 2200}, 11}, {{1600, 2400}, 93},
        {{1800, 2000}, 2}, {{1800, 2200}, 9}, {{1800, 2400}, 153}};
    EXPECT_EQ(pairs, expected);
    // For each grade, how many horses have 1000, 1200 and so on up to 2400 within their stored
    // range, both ends included. One horse counts at several distances, so a row adds up to more
    // than the size of its grade.
    const std::map<int, std::vector<int>> coverage = {{3, {103, 165, 220, 163, 86, 43, 20, 20}},
                                                      {4, {44, 90, 157, 175, 208, 163, 116, 95}},
                                                      {5, {50, 83, 118, 134, 175, 151, 110, 109}},
                                                      {6, {11, 17, 38, 64, 79, 78, 57, 57}}};
    for (const auto& [grade, counts] : coverage)
        for (int i = 0; i < 8; ++i)
        {
            const int d = 1000 + 200 * i;
            int stored = 0, widened = 0;
            for (int n = 1; n <= 862; ++n)
            {
                if (HN(n, 0) != grade)
                    continue;
                stored += HN(n, 9) <= d && d <= HN(n, 10);
                // The same widening that RandomHorse applies: a shortest distance of 1200 counts
                // as 1000 and a longest of 2000 as 2400. A horse stored as 1200 to 1400 is thus
                // missing from the stored count at 1000 but present in the widened one.
                const int lo = HN(n, 9) == 1200 ? 1000 : HN(n, 9), hi = HN(n, 10) == 2000 ? 2400 : HN(n, 10);
                widened += lo <= d && d <= hi;
            }
            EXPECT_EQ(stored, counts[size_t(i)]) << grade << " " << d;
            // A draw of eight distinct runners needs eight candidates at each distance, or some
            // places stay 0. Widening only adds horses, so this holds wherever the stored count is
            // 8 or more.
            EXPECT_GE(widened, 8);
        }
}

TEST_F(TableContent, HorseStylesAndTheFieldsNobodyReads)
{
    // Field 17 is compared as text, because it is a list of digits and not a number: "12" means 1
    // and 2. The lists that occur are runs of neighbouring digits, so one such as "13" would fail
    // here.
    const std::map<int, std::map<std::string, int>> styles = {
        {3, {{"1", 42}, {"2", 60}, {"3", 44}, {"4", 18}, {"12", 19}, {"23", 26}, {"34", 43}, {"123", 1}, {"1234", 1}}},
        {4, {{"1", 43}, {"2", 90}, {"3", 52}, {"4", 39}, {"12", 19}, {"23", 18}, {"34", 15}, {"1234", 10}}},
        {5, {{"1", 24}, {"2", 28}, {"3", 27}, {"4", 11}, {"12", 49}, {"23", 45}, {"34", 34}, {"123", 6},
             {"234", 2}, {"1234", 4}}},
        {6, {{"1", 3}, {"2", 12}, {"3", 7}, {"4", 5}, {"12", 22}, {"23", 13}, {"34", 19}, {"123", 2}, {"234", 6},
             {"1234", 3}}}};
    for (const auto& [grade, expected] : styles)
    {
        std::map<std::string, int> found;
        for (int n = 1; n <= 862; ++n)
            if (HN(n, 0) == grade)
                ++found[H(n, 17)];
        EXPECT_EQ(found, expected) << grade;
    }
    EXPECT_EQ(HorseCounts(13, 3), (Counts{{13, 244}, {9, 5}, {10, 3}, {11, 1}, {15, 1}}));
    EXPECT_EQ(HorseCounts(13, 4), (Counts{{13, 261}, {12, 18}, {11, 3}, {9, 2}, {10, 1}, {14, 1}}));
    EXPECT_EQ(HorseCounts(13, 5), (Counts{{14, 181}, {11, 18}, {12, 11}, {10, 9}, {13, 5}, {9, 3}, {15, 3}}));
    EXPECT_EQ(HorseCounts(13, 6), (Counts{{15, 92}}));
    // Each grade has a usual value in field 13: 13 for grades 3 and 4, 14 for 5 and 15 for 6. The
    // counts above leave 10, 25, 49 and 0 horses off it, which gives the 84 expected below. All of
    // them have numbers from 680 up.
    int departures = 0;
    for (int n = 1; n <= 862; ++n)
    {
        const int normal = HN(n, 0) <= 4 ? 13 : HN(n, 0) == 5 ? 14 : 15;
        if (HN(n, 13) != normal)
        {
            ++departures;
            EXPECT_GE(n, 680);
        }
    }
    EXPECT_EQ(departures, 84);
    EXPECT_EQ(HorseCounts(15, 3), (Counts{{0, 125}, {1, 56}, {2, 49}, {3, 14}, {4, 10}}));
    EXPECT_EQ(HorseCounts(15, 4), (Counts{{0, 9}, {1, 36}, {2, 94}, {3, 116}, {4, 31}}));
    EXPECT_EQ(HorseCounts(15, 5), (Counts{{0, 35}, {1, 23}, {2, 86}, {3, 76}, {4, 10}}));
    EXPECT_EQ(HorseCounts(15, 6), (Counts{{1, 6}, {2, 36}, {3, 42}, {4, 8}}));
    EXPECT_EQ(HorseCounts(16, 3), (Counts{{0, 127}, {1, 47}, {2, 74}, {3, 6}}));
    EXPECT_EQ(HorseCounts(16, 4), (Counts{{0, 5}, {1, 57}, {2, 190}, {3, 34}}));
    EXPECT_EQ(HorseCounts(16, 5), (Counts{{0, 7}, {1, 36}, {2, 145}, {3, 42}}));
    EXPECT_EQ(HorseCounts(16, 6), (Counts{{1, 11}, {2, 41}, {3, 38}, {4, 2}}));
    int early = 0, late = 0;
    for (int n = 1; n <= 862; ++n)
    {
        // The field knows two values, 0 and -1. Anything else enters this branch and fails the
        // comparison with 0.
        if (HN(n, 14) != -1)
        {
            EXPECT_EQ(HN(n, 14), 0);
            continue;
        }
        // The 13 horses with -1 lie in two separate stretches of the table. The upper bound of the
        // first stretch also decides which counter goes up.
        EXPECT_TRUE((n >= 77 && n <= 263) || (n >= 776 && n <= 851)) << n;
        (n <= 263 ? early : late) += 1;
    }
    EXPECT_EQ(early, 7);
    EXPECT_EQ(late, 6);
    EXPECT_EQ(HN(77, 14), -1);
}

TEST_F(TableContent, HorseWeightsAndTheirSecondFigure)
{
    std::vector<int> weights;
    // Sums are kept as doubles so that the means below are not cut to whole numbers.
    std::map<int, double> totals;
    Counts bands;
    for (int n = 1; n <= 862; ++n)
    {
        const int w = HN(n, 11);
        weights.push_back(w);
        totals[HN(n, 0)] += w;
        // Bands below 1000, 1100 and 1200, and the rest. A weight of exactly 1100 falls in band 2.
        ++bands[w < 1000 ? 0 : w < 1100 ? 1 : w < 1200 ? 2 : 3];
        const int second = HN(n, 12);
        // Only the 96 records from 680 to 775 carry a second figure, never below the first and at
        // most 101 above it. The other 862 - 96 = 766 hold 0, the number expected further down.
        if (n >= 680 && n <= 775)
        {
            EXPECT_TRUE(second >= 1040 && second <= 1291) << n;
            EXPECT_TRUE(second >= w && second - w <= 101) << n;
        }
        else
            EXPECT_EQ(second, 0) << n;
    }
    std::sort(weights.begin(), weights.end());
    EXPECT_EQ(weights.front(), 890);
    EXPECT_EQ(weights.back(), 1258);
    // With an even count the median is the mean of the two middle values, the 431st and 432nd of
    // the sorted 862. It depends on the sort above.
    EXPECT_EQ((weights[430] + weights[431]) / 2.0, 1073.0);
    EXPECT_EQ(bands, (Counts{{0, 68}, {1, 489}, {2, 276}, {3, 29}}));
    EXPECT_NEAR(totals[3] / 254, 1095.0, 0.05);
    EXPECT_NEAR(totals[4] / 286, 1073.9, 0.05);
    EXPECT_NEAR(totals[5] / 230, 1070.6, 0.05);
    EXPECT_NEAR(totals[6] / 92, 1070.8, 0.05);
    EXPECT_EQ(HorseCounts(12)[0], 766);
    int top = 0;
    for (int n = 680; n <= 775; ++n)
        top = std::max(top, HN(n, 12));
    EXPECT_EQ(top, 1291);
    EXPECT_EQ(HN(698, 12), 1291);
}

TEST_F(TableContent, HorseNamesInEveryLanguage)
{
    // Eight names occur twice, so the set ends at 862 - 8 = 854. The pairs are listed further
    // down.
    std::set<std::string> english;
    int apostrophes = 0, hyphens = 0, stops = 0;
    for (int n = 1; n <= 862; ++n)
    {
        const std::string name = H(n, 1);
        english.insert(name);
        EXPECT_TRUE(name.size() >= 4 && name.size() <= 19) << n << " " << name;
        // Adds one per name that contains the mark, however often it occurs in that name.
        apostrophes += name.find('\'') != std::string::npos;
        hyphens += name.find('-') != std::string::npos;
        stops += name.find('.') != std::string::npos;
        // Each word must start with a capital. Only a blank starts a new word, so a letter after a
        // hyphen or an apostrophe is not looked at, and trailing blanks do no harm.
        bool wordStart = true;
        for (char c : name)
        {
            if (wordStart && c != ' ')
            {
                EXPECT_TRUE(c >= 'A' && c <= 'Z') << name;
            }
            wordStart = c == ' ';
        }
        const std::string tc = Decoded(H(n, 2)), jp = Decoded(H(n, 3)), sc = Decoded(H(n, 4));
        // Both limits are needed: five characters of three bytes would be 15, above the limit of
        // 13. A name of five must include shorter ones, for instance four of three bytes and one
        // of a single byte.
        EXPECT_TRUE(Characters(tc) >= 2 && Characters(tc) <= 5 && tc.size() >= 6 && tc.size() <= 13) << n;
        EXPECT_TRUE(Characters(sc) >= 2 && Characters(sc) <= 5 && sc.size() >= 6 && sc.size() <= 13) << n;
        if (n >= 776)
            EXPECT_EQ(jp, "") << n;
        else
            EXPECT_TRUE(Characters(jp) >= 3 && Characters(jp) <= 15 && jp.size() >= 9 && jp.size() <= 45) << n;
    }
    EXPECT_EQ(english.size(), 854u);
    EXPECT_EQ(apostrophes, 17);
    EXPECT_EQ(hyphens, 4);
    EXPECT_EQ(stops, 2);
    // Record numbers of horses that share their English name, lower number first.
    const std::pair<int, int> duplicates[] = {{545, 761}, {554, 731}, {556, 574}, {559, 730},
                                              {577, 737}, {660, 680}, {698, 732}, {700, 729}};
    for (const auto& [a, b] : duplicates)
    {
        EXPECT_EQ(H(a, 1), H(b, 1));
        EXPECT_EQ(H(a, 2), H(b, 2));
        EXPECT_EQ(H(a, 4), H(b, 4));
        // The Japanese names agree within a pair as well, except for 660 and 680, where they must
        // differ.
        EXPECT_EQ(H(a, 3) == H(b, 3), a != 660) << a;
        // Two records of one name must still be different runners, in grade, in field 7 or in
        // field 8.
        EXPECT_TRUE(H(a, 0) != H(b, 0) || H(a, 7) != H(b, 7) || H(a, 8) != H(b, 8)) << a;
    }
    // Names stored with blanks at their end and how many. They belong to the data, so trimming
    // them anywhere would fail here.
    const std::map<int, int> blanks = {{618, 2}, {155, 1}, {516, 1}, {594, 1}, {637, 1},
                                       {639, 1}, {684, 1}, {749, 1}, {768, 1}};
    for (int n = 1; n <= 862; ++n)
    {
        const std::string name = H(n, 1);
        // For "Flame Hero  " the size is 12 and the last letter is at index 9, so 12 - 9 - 1 = 2
        // blanks.
        const size_t trailing = name.size() - name.find_last_not_of(' ') - 1;
        EXPECT_EQ(int(trailing), blanks.count(n) ? blanks.at(n) : 0) << n;
    }
    EXPECT_EQ(H(618, 1), "Flame Hero  ");
    // The name column of each language through the accessor.
    for (int lang = 1; lang <= 4; ++lang)
    {
        PubF::gLang = lang;
        // Called after each change of gLang, because the lookups below take their name column from
        // gHorseArrID.
        HorseInfoF::ChangeLang();
        // Record 862 is among those without a Japanese name, so language 3 reads empty. Record 1
        // has a name in all four.
        EXPECT_EQ(U8Text(ComHorseF::getHorseValue(862, PubF::gHorseArrID)).empty(), lang == 3);
        EXPECT_FALSE(U8Text(ComHorseF::getHorseValue(1, PubF::gHorseArrID)).empty());
    }
}

TEST_F(TableContent, HorseTellingRows)
{
    struct Row
    {
        // Fields 2 to 4 are left out because they are names stored as digit strings. That leaves
        // 27 texts per row, gathered in the same order in the loop below.
        int n;
        std::vector<std::string> fields;  // 0, 1, 5 to 29
    };
    const Row rows[] = {
        {2, {"4", "Top Gain", "8", "4", "982", "360", "1600", "2400", "1075", "0", "13", "0", "2", "2", "12",
             "41", "16", "5", "20", "0", "5", "0", "0", "9", "5", "16", "0"}},
        {220, {"3", "Loads Of Joy", "7", "2", "976", "310", "1000", "1400", "1246", "0", "13", "-1", "4", "1", "1",
               "14", "5", "1", "0", "13", "11", "15", "0", "5", "11", "15", "0"}},
        {545, {"3", "Rich Tapestry", "6", "4", "980", "360", "1000", "1600", "1080", "0", "13", "0", "4", "3",
               "123", "14", "15", "10", "0", "7", "8", "10", "0", "12", "15", "10", "0"}},
        {761, {"5", "Rich Tapestry", "6", "4", "983", "365", "1000", "1800", "1080", "1105", "14", "0", "4", "3",
               "123", "14", "15", "10", "0", "7", "8", "10", "0", "12", "15", "10", "0"}},
        {698, {"6", "Able Friend", "2", "5", "987", "365", "1000", "1600", "1235", "1291", "15", "0", "2", "3",
               "1234", "1", "20", "16", "0", "1", "20", "16", "0", "0", "16", "0", "0"}},
        {862, {"6", "Aerovelocity", "6", "3", "989", "365", "1200", "1400", "1192", "0", "15", "0", "2", "1", "12",
               "14", "4", "7", "0", "11", "7", "4", "0", "7", "13", "4", "0"}},
    };
    for (const Row& row : rows)
    {
        std::vector<std::string> found = {H(row.n, 0), H(row.n, 1)};
        for (int f = 5; f < 30; ++f)
            found.push_back(H(row.n, f));
        EXPECT_EQ(found, row.fields) << row.n;
    }
    EXPECT_EQ(H(1, 17), "234");
    EXPECT_EQ(H(732, 1), "Able Friend");
    EXPECT_EQ(H(732, 7), "988");
    // Read through the accessor, so the minus sign must survive that path too.
    EXPECT_EQ(U8Text(ComHorseF::getHorseValue(77, 14)), "-1");
}

TEST_F(TableContent, HorseSilks)
{
    // One part of the silks: its first field, the exact set of styles in use, and how many horses
    // have style 0, a first colour of 0, a second colour of 0 and a third colour other than 0.
    struct Part
    {
        int first;
        std::set<int> styles;
        int style0, colour0Zero, colour1Zero, colour2Set;
    };
    std::set<int> body;
    for (int s = 0; s <= 31; ++s)
        body.insert(s);
    body.insert({35, 36, 37, 38, 40, 41, 42, 43, 47, 48, 50, 54, 55, 58, 63, 64, 65});
    std::set<int> sleeves = {19, 23}, cap = {15, 18, 19};
    for (int s = 0; s <= 16; ++s)
        sleeves.insert(s);
    for (int s = 0; s <= 12; ++s)
        cap.insert(s);
    // The parts start four fields apart, at 18, 22 and 26, so first + 1 to first + 3 are always
    // the colours of the same part.
    const Part parts[] = {{18, body, 100, 6, 104, 56}, {22, sleeves, 329, 5, 327, 24}, {26, cap, 421, 4, 420, 11}};
    std::vector<std::pair<int, int>> exceptions;
    for (const Part& p : parts)
    {
        std::set<int> styles;
        int style0 = 0, c0 = 0, c1 = 0, c2 = 0;
        for (int n = 1; n <= 862; ++n)
        {
            styles.insert(HN(n, p.first));
            style0 += HN(n, p.first) == 0;
            c0 += HN(n, p.first + 1) == 0;
            c1 += HN(n, p.first + 2) == 0;
            c2 += HN(n, p.first + 3) != 0;
            // Colour codes end at 23, the last one for which the palette has an entry.
            for (int k = 1; k <= 3; ++k)
                EXPECT_TRUE(HN(n, p.first + k) >= 0 && HN(n, p.first + k) <= 23) << n;
            // Style 0 normally leaves the second and third colour at 0. The few horses that break
            // this are collected and named one by one.
            if (HN(n, p.first) == 0 && (HN(n, p.first + 2) != 0 || HN(n, p.first + 3) != 0))
                exceptions.push_back({p.first, n});
        }
        EXPECT_EQ(styles, p.styles) << p.first;
        EXPECT_EQ(style0, p.style0) << p.first;
        EXPECT_EQ(c0, p.colour0Zero) << p.first;
        EXPECT_EQ(c1, p.colour1Zero) << p.first;
        EXPECT_EQ(c2, p.colour2Set) << p.first;
    }
    // The order is that of the loops, by part and then by horse: {22, 831} means the sleeves of
    // horse 831.
    EXPECT_EQ(exceptions, (std::vector<std::pair<int, int>>{{18, 378}, {22, 831}, {22, 860}, {26, 344}}));
}

TEST_F(TableContent, SilksAreTheSortedDistinctSilksOfTheFirst659Horses)
{
    std::set<std::vector<int>> early;
    int plain = 0;
    for (int n = 1; n <= 659; ++n)
    {
        const std::vector<int> s = Silks(n);
        // Silks with all twelve fields 0 are counted but kept out of the set, so the table must
        // not hold such a record.
        if (s == std::vector<int>(12, 0))
            ++plain;
        else
            early.insert(s);
    }
    EXPECT_EQ(plain, 4);
    // Puts the four cap fields in front of body and sleeves. Records 1 and 2 have the same cap and
    // body, so the sleeve style decides, 0 before 5.
    auto key = [](const std::vector<int>& s) {
        std::vector<int> k(s.begin() + 8, s.end());
        k.insert(k.end(), s.begin(), s.begin() + 8);
        return k;
    };
    std::vector<std::vector<int>> sorted(early.begin(), early.end());
    // The key holds all twelve values and the silks are distinct, so no two are equal and the
    // order is fully determined.
    std::sort(sorted.begin(), sorted.end(), [&](const auto& a, const auto& b) { return key(a) < key(b); });
    std::vector<std::vector<int>> table;
    for (const auto& fields : silks)
    {
        std::vector<int> s;
        for (const auto& f : fields)
            s.push_back(Num(f));
        table.push_back(s);
    }
    // Compares content, order and length at once. A silk added to one of the first 659 horses must
    // therefore also enter the table at its sorted place.
    EXPECT_EQ(table, sorted);
    int inTable = 0;
    std::set<std::vector<int>> others;
    // Of the 203 later horses, 26 wear a silk from the table. The other 177 share 164 different
    // ones.
    for (int n = 660; n <= 862; ++n)
        if (early.count(Silks(n)))
            ++inTable;
        else
            others.insert(Silks(n));
    EXPECT_EQ(inTable, 26);
    EXPECT_EQ(others.size(), 164u);
}

TEST_F(TableContent, SilkFieldCountsAndRegularities)
{
    // One map per field of a silk record, in field order: styles at 0, 4 and 8, colours between
    // them. Each map adds up to the 516 records, so changing one record moves two counts in each
    // changed field.
    const std::vector<Counts> counts = {
        {{0, 43}, {1, 10}, {2, 13}, {3, 1}, {4, 9}, {5, 33}, {6, 4}, {7, 29}, {8, 13}, {9, 24}, {10, 8}, {11, 11},
         {12, 26}, {13, 16}, {14, 45}, {15, 5}, {16, 5}, {17, 3}, {18, 9}, {19, 2}, {20, 4}, {21, 15}, {22, 38},
         {23, 37}, {24, 1}, {25, 5}, {26, 14}, {27, 2}, {28, 13}, {29, 33}, {30, 6}, {31, 13}, {35, 1}, {36, 1},
         {37, 1}, {38, 1}, {40, 1}, {41, 1}, {42, 1}, {43, 7}, {47, 1}, {48, 1}, {50, 1}, {54, 1}, {55, 2},
         {58, 2}, {63, 3}, {65, 1}},
        {{0, 1}, {1, 71}, {2, 7}, {3, 4}, {4, 31}, {5, 63}, {6, 12}, {7, 34}, {8, 19}, {9, 5}, {10, 41}, {11, 28},
         {12, 21}, {13, 8}, {14, 25}, {15, 59}, {16, 20}, {17, 4}, {18, 21}, {19, 4}, {20, 25}, {21, 9}, {22, 1},
         {23, 3}},
        {{0, 46}, {1, 56}, {2, 7}, {3, 8}, {4, 17}, {5, 84}, {6, 6}, {7, 25}, {8, 6}, {9, 2}, {10, 30}, {11, 13},
         {12, 25}, {13, 10}, {14, 25}, {15, 55}, {16, 21}, {17, 4}, {18, 15}, {19, 7}, {20, 45}, {21, 4}, {22, 1},
         {23, 4}},
        {{0, 487}, {1, 3}, {2, 1}, {5, 2}, {7, 4}, {8, 3}, {10, 1}, {11, 3}, {13, 1}, {15, 5}, {17, 1}, {18, 2},
         {20, 1}, {21, 1}, {22, 1}},
        {{0, 182}, {1, 6}, {2, 26}, {3, 14}, {4, 59}, {5, 36}, {6, 20}, {7, 24}, {8, 28}, {9, 10}, {10, 38},
         {11, 13}, {12, 7}, {13, 32}, {14, 16}, {16, 1}, {19, 3}, {23, 1}},
        {{1, 98}, {2, 9}, {3, 8}, {4, 33}, {5, 76}, {6, 6}, {7, 35}, {8, 14}, {9, 4}, {10, 33}, {11, 22}, {12, 18},
         {13, 8}, {14, 22}, {15, 51}, {16, 12}, {17, 5}, {18, 14}, {19, 5}, {20, 31}, {21, 8}, {22, 1}, {23, 3}},
        {{0, 182}, {1, 40}, {2, 1}, {3, 4}, {4, 9}, {5, 61}, {6, 9}, {7, 20}, {8, 7}, {9, 2}, {10, 18}, {11, 14},
         {12, 19}, {13, 9}, {14, 18}, {15, 39}, {16, 23}, {17, 3}, {18, 12}, {19, 4}, {20, 16}, {21, 5}, {22, 1}},
        {{0, 498}, {1, 1}, {7, 4}, {8, 1}, {10, 2}, {11, 1}, {12, 3}, {15, 3}, {16, 1}, {20, 1}, {22, 1}},
        {{0, 223}, {1, 15}, {2, 10}, {3, 8}, {4, 21}, {5, 45}, {6, 23}, {7, 28}, {8, 35}, {9, 45}, {10, 29},
         {11, 6}, {12, 27}, {15, 1}},
        {{1, 67}, {2, 9}, {3, 7}, {4, 32}, {5, 86}, {6, 10}, {7, 28}, {8, 11}, {9, 2}, {10, 32}, {11, 28},
         {12, 23}, {13, 8}, {14, 22}, {15, 55}, {16, 22}, {17, 6}, {18, 20}, {19, 6}, {20, 30}, {21, 7}, {22, 2},
         {23, 3}},
        {{0, 222}, {1, 33}, {2, 3}, {3, 3}, {4, 15}, {5, 56}, {6, 4}, {7, 11}, {8, 4}, {9, 2}, {10, 18}, {11, 6},
         {12, 17}, {13, 7}, {14, 17}, {15, 37}, {16, 19}, {18, 11}, {19, 5}, {20, 20}, {21, 4}, {23, 2}},
        {{0, 509}, {5, 1}, {7, 1}, {10, 1}, {12, 1}, {13, 1}, {16, 1}, {20, 1}},
    };
    for (int f = 0; f < 12; ++f)
    {
        Counts found;
        for (const auto& s : silks)
            ++found[Num(s[size_t(f)])];
        EXPECT_EQ(found, counts[size_t(f)]) << f;
    }
    // For body, sleeves and cap, the styles that use a third colour.
    const std::set<int> second[] = {{10, 36, 37, 38, 40, 41, 42, 43, 47, 48, 54, 55, 58, 65}, {3, 16, 19}, {11, 15}};
    std::vector<int> capless, sleeveless;
    int allPlain = 0, allPatterned = 0;
    for (size_t i = 0; i < silks.size(); ++i)
    {
        const auto& s = silks[i];
        // Ends the test before a short record is indexed beyond its end.
        ASSERT_EQ(s.size(), 12u);
        const std::string text = (*ComHorseF::gComShirt)[int(i) + 1].ToUTF8();
        // Twelve fields and twelve separators: 24 units if each field has one digit, 36 if each
        // has two.
        EXPECT_TRUE(text.size() >= 24 && text.size() <= 36);
        // Works in both directions: a listed style must have a third colour and any other style
        // must not. Record 25 starts "65 18 0 2", where 65 is listed and the 2 is its third
        // colour.
        for (int part = 0; part < 3; ++part)
            EXPECT_EQ(Num(s[size_t(part * 4 + 3)]) != 0, second[part].count(Num(s[size_t(part * 4)])) == 1) << i + 1;
        // Record numbers with a body style but a second body colour of 0. The index is raised by
        // one to give the number used in the table.
        if (Num(s[0]) != 0 && Num(s[2]) == 0)
            capless.push_back(int(i) + 1);
        // The reverse case for the cap: style 0 with a second colour other than 0.
        if (Num(s[8]) == 0 && Num(s[10]) != 0)
            sleeveless.push_back(int(i) + 1);
        // Counts records where all three styles are 0, and on the next line those where none is.
        // The remaining 516 - 19 - 200 = 297 mix both.
        allPlain += Num(s[0]) == 0 && Num(s[4]) == 0 && Num(s[8]) == 0;
        allPatterned += Num(s[0]) != 0 && Num(s[4]) != 0 && Num(s[8]) != 0;
    }
    EXPECT_EQ(capless, (std::vector<int>{25, 197, 223, 455}));
    EXPECT_EQ(sleeveless, std::vector<int>{175});
    EXPECT_EQ(Num(silks[200][0]), 0);
    EXPECT_EQ(Num(silks[200][2]), 20);
    EXPECT_EQ(allPlain, 19);
    EXPECT_EQ(allPatterned, 200);
}

TEST_F(TableContent, SilkTellingRows)
{
    const std::map<int, std::string> rows = {{1, "0 1 0 0 0 6 0 0 0 1 0 0"},       {2, "0 1 0 0 5 1 7 0 0 1 0 0"},
                                             {4, "0 10 0 0 3 1 10 10 0 1 0 0"},    {25, "65 18 0 2 0 1 0 0 0 1 0 0"},
                                             {201, "0 0 20 0 0 20 0 0 0 20 0 0"},  {259, "9 1 14 0 2 14 1 0 4 1 14 0"},
                                             {488, "10 15 18 13 0 18 0 0 11 15 18 13"},
                                             {516, "40 11 12 15 19 15 11 12 15 11 15 12"}};
    for (const auto& [n, expected] : rows)
    {
        std::string found;
        // A blank goes before each field but the first, so the expected rows can be written
        // without the control character.
        for (const auto& f : silks[size_t(n - 1)])
            found += (found.empty() ? "" : " ") + f;
        EXPECT_EQ(found, expected) << n;
    }
    // The shortest and the longest possible record: row 1 has only one-digit fields, row 516 only
    // two-digit ones.
    EXPECT_EQ((*ComHorseF::gComShirt)[1].Length(), 24);
    EXPECT_EQ((*ComHorseF::gComShirt)[516].Length(), 36);
}

TEST_F(TableContent, JockeysByGradeFeeAndStyleRatings)
{
    // Per grade, the four ratings joined into one text and how often each occurs. The counts add
    // up to 25, 40, 40 and 22 jockeys. In grade 3 the digits of a pattern add up to 3 and in grade
    // 4 to 4.
    const std::map<int, std::map<std::string, int>> patterns = {
        {2, {{"1100", 9}, {"0110", 9}, {"2100", 3}, {"0011", 1}, {"1110", 1}, {"1200", 1}, {"0120", 1}}},
        {3, {{"0120", 13}, {"1200", 10}, {"2100", 8}, {"0012", 6}, {"1110", 2}, {"0210", 1}}},
        {4, {{"0112", 11}, {"1120", 8}, {"1210", 7}, {"0121", 7}, {"2110", 5}, {"0022", 1}, {"2200", 1}}},
        {5, {{"1221", 8}, {"1122", 7}, {"2211", 4}, {"0222", 1}, {"2222", 1}, {"2221", 1}}}};
    std::map<int, std::map<std::string, int>> found;
    std::set<std::string> names[4];
    int marked = 0;
    for (int j = 1; j <= 127; ++j)
    {
        const auto& f = jockeys[size_t(j - 1)];
        ASSERT_EQ(f.size(), 10u);
        const int grade = Num(f[0]);
        const std::string ratings = f[6] + f[7] + f[8] + f[9];
        ++found[grade][ratings];
        // The fee follows from the grade alone, so changing a jockey's grade means changing field
        // 5 with it.
        EXPECT_EQ(Num(f[5]), grade == 2 ? 10 : grade == 3 ? 20 : grade == 4 ? 30 : 50) << j;
        const std::string text = (*ComHorseF::gComJockey)[j].ToUTF8();
        EXPECT_TRUE(text.size() >= 100 && text.size() <= 191) << j;
        const std::string english = f[1];
        EXPECT_TRUE(english.size() >= 7 && english.size() <= 20) << english;
        // Words are counted by their blanks, so a doubled or trailing blank would count as one
        // more word.
        const int words = int(std::count(english.begin(), english.end(), ' ')) + 1;
        EXPECT_TRUE(words >= 2 && words <= 4) << english;
        // A name with several of these marks still counts once.
        marked += english.find_first_of("-.'") != std::string::npos;
        names[0].insert(english);
        const std::string tc = Decoded(f[2]), jp = Decoded(f[3]), sc = Decoded(f[4]);
        EXPECT_TRUE(Characters(tc) >= 2 && Characters(tc) <= 5 && tc.size() <= 15) << j;
        EXPECT_TRUE(Characters(jp) >= 3 && Characters(jp) <= 11 && jp.size() <= 27) << j;
        EXPECT_TRUE(Characters(sc) >= 2 && Characters(sc) <= 5 && sc.size() <= 15) << j;
        names[1].insert(tc), names[2].insert(jp), names[3].insert(sc);
    }
    // A grade outside 2 to 5 would add a key to the map and fail here.
    EXPECT_EQ(found, patterns);
    EXPECT_EQ(marked, 4);
    // Unlike the horses, no two jockeys share a name in any of the four languages.
    for (const auto& column : names)
        EXPECT_EQ(column.size(), 127u);
    // Grade, fee and ratings are held as texts, so the stored spelling is checked and not only the
    // value.
    struct Row
    {
        int n;
        std::string grade, fee, ratings;
    };
    for (const Row& r : {Row{1, "4", "30", "0112"}, Row{2, "3", "20", "0120"}, Row{4, "5", "50", "1122"},
                         Row{27, "2", "10", "1100"}, Row{28, "5", "50", "2222"}, Row{127, "4", "30", "0121"}})
    {
        const auto& f = jockeys[size_t(r.n - 1)];
        EXPECT_EQ(f[0], r.grade);
        EXPECT_EQ(f[5], r.fee);
        EXPECT_EQ(f[6] + f[7] + f[8] + f[9], r.ratings);
    }
}
}
