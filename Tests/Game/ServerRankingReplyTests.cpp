// The ranking and history replies: rows to the slots their ranks name,
// the page's other ranks emptied, ranks outside a table passed over with
// their row, the page's refresh slot, rows cut short, 64-bit ids, decoded
// names, the side chosen by the code; histories rebuilt from their counts
// with the jockey side's 1 to 100 limit; the screen routines that size the
// tables and ask for a page only when it is due.
#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "Game/DataProcF.h"
#include "Tests/Game/ServerMessageTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using D = DataProcF;
using U = UserInfoF;

// Shared base of the ranking tests. Each test drives the real screen routines and reply parser,
// which keep their state in static tables, so the order of opening, setting the start rank and
// parsing matters within a test.
class RankingReplyTest : public ServerMessageTest
{
protected:
    void SetUp() override
    {
        ServerMessageTest::SetUp();
        // With the clock standing still, the time stamped on a page can be compared as a fixed
        // string, kHourAhead.
        HoldClock();
    }
    static constexpr const char* kHourAhead = kHeldHourAhead;

    // A name as the server sends names.
    static std::string Digits(const char* name) { return PubF::gStrToUTF8(name).ToUTF8(); }

    // The screen's request starter had run for the table's side.
    static void Open(const char* code)
    {
        // Opening a table through the screen routine is what gives its arrays their size; a reply
        // for a side never opened stores no row. Codes not named in the chain fall to the horse
        // championship, so this helper suits the ranking codes only, not the history ones.
        U screen;
        const std::string c = code;
        const int32_t side = (c == "R01" || c == "R03" || c == "R06" || c == "R13") ? 1 : 2;
        // Opening a different side sets the start rank back to 1, so the value is saved here and
        // put back afterwards. That lets a test open several sides without moving its page.
        const int32_t start = U::gRankingStart;
        if (c == "R01" || c == "R02")
            screen.getRanking(side);
        else if (c == "R03" || c == "R04")
            screen.getChampRanking(side);
        else if (c == "R06" || c == "R07")
            screen.getCupChampRanking(side);
        else
            screen.getHorseChampRanking(side);
        U::gRankingStart = start;
        D::gShowConnectBar = false;
    }


    // The log lines that begin with text, not followed by another digit.
    static int Lines(const ScopedLogCapture& log, const std::string& text)
    {
        // The digit check keeps counts apart: a search for "OK1" must not count a line ending in
        // "OK100". Matching only at the start of the line also keeps "Champ History" from counting
        // the "JChamp History" lines.
        int count = 0;
        for (const std::string& line : log.Lines())
            count += line.rfind(text, 0) == 0 && (line.size() == text.size() || !std::isdigit(line[text.size()]));
        return count;
    }

    // The slots of a refresh array that hold a time.
    static std::vector<int32_t> Stamped(const vx::Ref<vx::Array<vx::String>>& refresh)
    {
        std::vector<int32_t> slots;
        // Null and empty strings both count as no time. The slots come out in ascending order, so
        // the result compares directly with an expected list.
        for (int32_t k = 0; k < refresh->Length(); ++k)
            if (!(*refresh)[k].IsNull() && (*refresh)[k].Length() > 0)
                slots.push_back(k);
        return slots;
    }
};

TEST_F(RankingReplyTest, TheScreenSizesATableOnFirstUseAndAsksForAPageOnlyWhenItIsDue)
{
    U screen;
    screen.getRanking(1);
    EXPECT_TRUE(D::gShowConnectBar);
    EXPECT_EQ(D::gConnectType.ToUTF8(), "R01");
    // Ranks index the arrays directly and slot 0 is spare, so 1000 ranks need 1001 slots. The
    // refresh array follows the same pattern: ten pages of 100 ranks make 11 slots.
    EXPECT_EQ(U::gTrainerUserID->Length(), 1001);
    EXPECT_EQ(U::gTrainerRankRace->Length(), 1001);
    EXPECT_EQ(U::gTrainerRefreshTime->Length(), 11);
    EXPECT_EQ(U::gJockeyUserID->Length(), 0);

    // Page 1 fetched: asked again only once its hour has passed.
    Parse("R01", {});
    // The flag is lowered by hand before each call, so its value afterwards tells whether that
    // call asked for a page.
    D::gShowConnectBar = false;
    screen.getRanking(1);
    EXPECT_FALSE(D::gShowConnectBar);
    const DateTime later = *DateTime::FromParts(2024, 6, 11, 11, 20, 31);
    // The clock now reads a time past the stamped hour, and it stays there for the rest of this
    // test.
    GetGameEngine().localNowTicks = [later] { return later.ticks; };
    screen.getRanking(1);
    EXPECT_TRUE(D::gShowConnectBar);

    // Another page, another side (which starts at rank 1 again).
    D::gShowConnectBar = false;
    // Rank 101 is the first of the second page, whose refresh slot holds no time yet, so the page
    // is due.
    U::gRankingStart = 101;
    screen.getRanking(1);
    EXPECT_TRUE(D::gShowConnectBar);
    D::gShowConnectBar = false;
    screen.getRanking(2);
    EXPECT_EQ(U::gRankingStart, 1);
    EXPECT_EQ(D::gConnectType.ToUTF8(), "R02");
    EXPECT_EQ(U::gJockeyUserID->Length(), 1001);

    struct Case
    {
        void (U::*open)(int32_t);
        int32_t side;
        const char* code;
        // A pointer to the static reference, not a copy of it: the length is read after the screen
        // routine has run, from the array the reference then holds.
        vx::Ref<vx::Array<int64_t>>* ids;
        int32_t rows;
        vx::Ref<vx::Array<vx::String>>* refresh;
        int32_t slots;
    };
    // Championship and cup tables hold 500 ranks at 50 a page, giving 501 rows and 11 refresh
    // slots. The horse championship holds 100 ranks at 50 a page, giving 101 rows and 3 slots.
    const Case cases[] = {
        {&U::getChampRanking, 1, "R03", &U::gChampUserID, 501, &U::gChampRefreshTime, 11},
        {&U::getChampRanking, 2, "R04", &U::gJChampUserID, 501, &U::gJChampRefreshTime, 11},
        {&U::getCupChampRanking, 1, "R06", &U::gCupChampUserID, 501, &U::gCupChampRefreshTime, 11},
        {&U::getCupChampRanking, 2, "R07", &U::gJCupChampUserID, 501, &U::gJCupChampRefreshTime, 11},
        {&U::getHorseChampRanking, 1, "R13", &U::gHorseChampUserID, 101, &U::gHorseChampRefreshTime, 3},
        {&U::getHorseChampRanking, 2, "R14", &U::gJHorseChampUserID, 101, &U::gJHorseChampRefreshTime, 3},
    };
    for (const Case& c : cases)
    {
        D::gShowConnectBar = false;
        (screen.*c.open)(c.side);
        EXPECT_TRUE(D::gShowConnectBar) << c.code;
        EXPECT_EQ(D::gConnectType.ToUTF8(), c.code);
        EXPECT_EQ((*c.ids)->Length(), c.rows) << c.code;
        EXPECT_EQ((*c.refresh)->Length(), c.slots) << c.code;
    }

    // The histories: once an hour.
    D::gShowConnectBar = false;
    screen.getChampHistory();
    EXPECT_EQ(D::gConnectType.ToUTF8(), "R05");
    // Even a reply with no fields stamps the history's refresh time, which is why the next call
    // stays quiet.
    Parse("R05", {});
    D::gShowConnectBar = false;
    screen.getChampHistory();
    EXPECT_FALSE(D::gShowConnectBar);
    // The cup history has a refresh time of its own, so it is asked for although the championship
    // history is not yet due.
    screen.getCupChampHistory();
    EXPECT_EQ(D::gConnectType.ToUTF8(), "R08");
}

TEST_F(RankingReplyTest, EachPageStampsTheRefreshSlotThatHoldsTheFirstRankShown)
{
    struct Case
    {
        const char* code;
        int32_t start;
        std::vector<int32_t> slots;
    };
    // The expected slot is (start - 1) / page size + 1 in whole numbers, with 100 ranks a page for
    // R01 and 50 for the others. R01 from 991 gives 990 / 100 + 1 = 10, while 1001 gives 11, past
    // the last slot, so nothing is stamped. R14 from 51 gives 2, and from 101 gives 3, again
    // outside.
    const Case cases[] = {
        {"R01", 1, {1}},   {"R01", 11, {1}},  {"R01", 91, {1}},  {"R01", 101, {2}}, {"R01", 991, {10}},
        {"R01", 1001, {}}, {"R03", 1, {1}},   {"R03", 41, {1}},  {"R03", 51, {2}},  {"R04", 491, {10}},
        {"R04", 501, {}},  {"R06", 50, {1}},  {"R07", 451, {10}}, {"R06", 501, {}}, {"R13", 50, {1}},
        {"R14", 51, {2}},  {"R13", 100, {2}}, {"R14", 101, {}},
    };
    // Only the codes used in the cases are listed, and at() throws for any other, so a case with a
    // new code needs an entry here too.
    const std::map<std::string, vx::Ref<vx::Array<vx::String>>*> refresh = {
        {"R01", &U::gTrainerRefreshTime}, {"R03", &U::gChampRefreshTime}, {"R04", &U::gJChampRefreshTime},
        {"R06", &U::gCupChampRefreshTime}, {"R07", &U::gJCupChampRefreshTime}, {"R13", &U::gHorseChampRefreshTime},
        {"R14", &U::gJHorseChampRefreshTime}};
    for (const Case& c : cases)
    {
        // Stamps from the case before would otherwise remain and appear in the list. The tables
        // are then sized again by Open, and the start rank must be in place before the reply is
        // parsed, because it chooses the slot.
        U::ClassInit();
        Open(c.code);
        U::gRankingStart = c.start;
        Parse(c.code, {});
        const auto& array = *refresh.at(c.code);
        EXPECT_EQ(Stamped(array), c.slots) << c.code << " from " << c.start;
        for (int32_t slot : c.slots)
            EXPECT_EQ((*array)[slot].ToUTF8(), kHourAhead);
    }
}

TEST_F(RankingReplyTest, WorldRowsGoToTheirRanksAndARankOutsideTheTablePassesItsRowOver)
{
    Open("R01");
    ScopedLogCapture log;
    // Larger than 32 bits can hold: cut to 32 bits it would read 705032704, so the checks on rank
    // 1000 show that both the id and the first number keep their full width.
    const std::string big = "5000000000";
    Parse("R01", {"5", "11", Digits("Ann"), "1", "2", "3", "4", "5",               //
                  "0", "99", "x", "9", "9", "9", "9", "9",                           // rank 0: passed over
                  "1001", "99", "x", "9", "9", "9", "9", "9",                        // beyond the table
                  "-3", "99", "x", "9", "9", "9", "9", "9",                          //
                  "1000", big, "Plain", big, "0", "0", "0", "7",                     //
                  "5", "12", Digits("Bob"), "6", "7", "8", "9", "10",                // rank 5 again: the later wins
                  "7", "13", Digits("Cut")});                                        // cut short
    // A world row is eight fields: rank, id, name and five numbers, the last being the race count.
    // Bob's row is found only if each row passed over is skipped by all eight of its fields;
    // skipping fewer would read a name or a number as the next rank.
    EXPECT_EQ((*U::gTrainerUserID)[5], 12);
    EXPECT_EQ((*U::gTrainerRankName)[5].ToUTF8(), "Bob");
    EXPECT_EQ((*U::gTrainerRankRace)[5], 10);
    EXPECT_EQ((*U::gTrainerUserID)[1000], 5000000000LL);
    EXPECT_EQ((*U::gTrainerRankINT)[1000], 5000000000LL);
    EXPECT_EQ((*U::gTrainerRankName)[1000].ToUTF8(), "Plain");
    // The row ends after its name. The fields that did arrive are stored, and the missing numbers
    // read as 0.
    EXPECT_EQ((*U::gTrainerUserID)[7], 13);
    EXPECT_EQ((*U::gTrainerRankName)[7].ToUTF8(), "Cut");
    EXPECT_EQ((*U::gTrainerRankG1)[7], 0);
    EXPECT_EQ((*U::gTrainerUserID)[0], 0);
    // Shows that the rows with user 99 did not land in some other slot. The assertion stops at the
    // first wrong rank instead of reporting hundreds.
    for (int32_t rank = 1; rank <= 1000; ++rank)
    {
        if (rank != 5 && rank != 7 && rank != 1000)
        {
            ASSERT_EQ((*U::gTrainerUserID)[rank], 0) << rank;
        }
    }
    EXPECT_EQ(U::gJockeyUserID->Length(), 0);
    EXPECT_EQ(log.Count(kHourAhead), 1);

    // A side never opened takes no row and no time; "C" and other statuses
    // change nothing.
    Parse("R02", {"1", "5", "x", "1", "1", "1", "1", "1"});
    EXPECT_EQ(U::gJockeyUserID->Length(), 0);
    Parse("R01", {"5", "77", "x", "1", "1", "1", "1", "1"}, "X");
    EXPECT_EQ((*U::gTrainerUserID)[5], 12);
    // Status "X" is dropped without a message, unlike "C" below. This has to be checked before the
    // "C" reply puts its text on the screen.
    EXPECT_EQ(Shown(), "");
    Parse("R01", {}, "C");
    EXPECT_EQ(Shown(), "Connection failed, please check network status.");
    EXPECT_EQ((*U::gTrainerUserID)[5], 12);
}

TEST_F(RankingReplyTest, APageFetchedAgainHoldsOnlyTheRowsOfItsNewReply)
{
    // Page 1 and page 2 of the world ranking, then page 1 again after a
    // player left it (blocked): its last rank is empty, page 2 is as it was.
    Open("R01");
    // Race count 3 is deliberately not zero, so a row left behind from an earlier reply would show
    // in the checks.
    auto row = [](int32_t rank, int64_t user) {
        return std::vector<std::string>{std::to_string(rank), std::to_string(user), Digits("Rider"), "1", "0", "0",
                                        "0", "3"};
    };
    auto rows = [&](std::initializer_list<std::pair<int32_t, int64_t>> ranks) {
        std::vector<std::string> fields;
        for (const auto& [rank, user] : ranks)
            for (const std::string& field : row(rank, user))
                fields.push_back(field);
        return fields;
    };
    Parse("R01", rows({{1, 11}, {2, 12}, {3, 13}}));
    // The start rank tells the parser which page a reply replaces. At 101 the ranks of page 1 are
    // left alone; set back to 1 below, ranks 1 to 100 are emptied before the new rows go in, so
    // rank 3 vanishes and rank 101 stays.
    U::gRankingStart = 101;
    Parse("R01", rows({{101, 21}}));
    U::gRankingStart = 1;
    Parse("R01", rows({{1, 11}, {2, 13}}));
    EXPECT_EQ((*U::gTrainerUserID)[2], 13);
    EXPECT_EQ((*U::gTrainerUserID)[3], 0);
    EXPECT_EQ((*U::gTrainerRankRace)[3], 0);
    EXPECT_TRUE((*U::gTrainerRankName)[3].IsNull() || (*U::gTrainerRankName)[3].Length() == 0);
    EXPECT_EQ((*U::gTrainerUserID)[101], 21);

    // A championship's new season: its page 1 has one row where the last
    // season's had two.
    Open("R03");
    // Two dates, then ten fields a row: rank, id, name, three numbers, credits, coins, horse count
    // and horse list. Ann's row fills fields 2 to 11 and Bob's starts at field 12.
    const std::vector<std::string> last = {"2024/06/01", "2024/06/30", "1", "31", Digits("Ann"), "4", "5", "6",
                                           "7",          "8",          "2", "12~34~", "2", "32", Digits("Bob"), "1",
                                           "1",          "1",          "1", "1",      "1", "9~"};
    Parse("R03", last);
    ASSERT_EQ((*U::gChampUserID)[2], 32);
    Parse("R03", {"2024/07/01", "2024/07/31", "1", "33", Digits("Cy"), "1", "0", "0", "5", "6", "1", "3~"});
    EXPECT_EQ((*U::gChampUserID)[1], 33);
    EXPECT_EQ((*U::gChampUserID)[2], 0);
    EXPECT_EQ((*U::gChampNoofHorse)[2], 0);
    EXPECT_TRUE((*U::gChampHorseList)[2].IsNull() || (*U::gChampHorseList)[2].Length() == 0);
}

TEST_F(RankingReplyTest, ChampionshipAndCupRowsCarryDatesCreditsBeforeCoinsAndHorseListsAsSent)
{
    Open("R03");
    // One side of each competition is opened, the trainer side of the championship and the jockey
    // side of the cup, so the other two sides stay at length 0 for the checks below.
    Open("R07");
    Parse("R03", {"2024/06/01", "2024/06/30", "3", "5000000000", Digits("Ann"), "4", "5", "6", "7000000000", "8", "2",
                  "12~34~"});
    EXPECT_EQ(U::gChampStartDate.ToUTF8(), "2024/06/01");
    EXPECT_EQ(U::gChampEndDate.ToUTF8(), "2024/06/30");
    EXPECT_EQ((*U::gChampUserID)[3], 5000000000LL);
    EXPECT_EQ((*U::gChampRankName)[3].ToUTF8(), "Ann");
    EXPECT_EQ((*U::gChampRankG3)[3], 6);
    EXPECT_EQ((*U::gChampCredits)[3], 7000000000LL);
    EXPECT_EQ((*U::gChampCoin)[3], 8);
    EXPECT_EQ((*U::gChampNoofHorse)[3], 2);
    EXPECT_EQ((*U::gChampHorseList)[3].ToUTF8(), "12~34~");

    // The jockey side writes the dates too; a side never opened (R04 here)
    // takes the dates but no row.
    Parse("R04", {"A", "B", "1", "9", "x", "1", "1", "1", "1", "1", "1", ""});
    EXPECT_EQ(U::gChampStartDate.ToUTF8(), "A");
    EXPECT_EQ(U::gJChampUserID->Length(), 0);
    // A cup row has eleven fields, one more than a championship row: an extra number stands ahead
    // of the three grades. Here 1 is that number, 2, 3 and 4 are the grades, 99 the credits and 5
    // the coins.
    Parse("R07", {"2024/07/01", "2024/07/31", "2", "21", Digits("Cy"), "1", "2", "3", "4", "99", "5", "6", "7~"});
    EXPECT_EQ(U::gCupChampStartDate.ToUTF8(), "2024/07/01");
    EXPECT_EQ((*U::gJCupChampRankINT)[2], 1);
    EXPECT_EQ((*U::gJCupChampRankG3)[2], 4);
    EXPECT_EQ((*U::gJCupChampCredits)[2], 99);
    EXPECT_EQ((*U::gJCupChampCoin)[2], 5);
    EXPECT_EQ((*U::gJCupChampHorseList)[2].ToUTF8(), "7~");
    EXPECT_EQ(U::gCupChampUserID->Length(), 0);

    // An empty success empties the dates and still stamps the page.
    Parse("R03", {});
    EXPECT_EQ(U::gChampStartDate.ToUTF8(), "");
    EXPECT_EQ(Stamped(U::gChampRefreshTime), std::vector<int32_t>{1});
}

TEST_F(RankingReplyTest, HorseChampionshipRowsCarryTheTypeAndTwoDecodedNames)
{
    Open("R14");
    // Three leading fields, the dates and the type, come before rows of eight fields with two
    // names each. Rank 100 is the last slot of the table; the row for rank 101 falls outside and
    // is passed over.
    Parse("R14", {"S", "E", "12", "100", "31", Digits("Dee"), Digits("1Fast Star"), "40", "6", "3", "1~2~3~",
                  "101", "32", "x", "x", "1", "1", "1", ""});
    EXPECT_EQ(U::gHorseChampType, 12);
    EXPECT_EQ((*U::gJHorseChampUserName)[100].ToUTF8(), "Dee");
    EXPECT_EQ((*U::gJHorseChampHorseName)[100].ToUTF8(), "1Fast Star");
    EXPECT_EQ((*U::gJHorseChampTotal)[100], 40);
    EXPECT_EQ((*U::gJHorseChampNoofHorse)[100], 3);
    EXPECT_EQ((*U::gJHorseChampHorseList)[100].ToUTF8(), "1~2~3~");
    // The type and dates are shared by both sides, so an empty reply for side 1 clears what the
    // R14 reply had set, even though side 1 was not opened.
    Parse("R13", {});
    EXPECT_EQ(U::gHorseChampType, 0);
    EXPECT_EQ(U::gHorseChampStartDate.ToUTF8(), "");
}

TEST_F(RankingReplyTest, HistoriesAreRebuiltFromTheirCountsWithTheJockeySideTakenForOneToAHundred)
{
    // A row of a history: date, id, name and four numbers (five for the
    // cup history).
    auto rows = [](int count, int numbers, const std::string& tag) {
        std::vector<std::string> fields;
        for (int k = 1; k <= count; ++k)
        {
            fields.push_back(tag + std::to_string(k));
            fields.push_back(std::to_string(1000 + k));
            fields.push_back(Digits("Name"));
            // Each number tells its row and column: 23 is the fourth number of row 2. A field read
            // from the wrong place therefore gives a recognisably wrong value.
            for (int n = 0; n < numbers; ++n)
                fields.push_back(std::to_string(10 * k + n));
        }
        return fields;
    };
    auto join = [](std::vector<std::string> a, const std::vector<std::string>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    struct Case
    {
        const char* name;
        std::vector<std::string> fields;
        // Rows are stored from slot 1, so a rebuilt table is one longer than its count.
        int32_t trainerSlots;
        int32_t jockeySlots;  // 4: the three rows set before stay
        const char* jockeyLine;
    };
    // The jockey count follows the trainer rows, at field 1 + 7 * trainer count. With trainer 3
    // but two rows sent, that is field 22 of a 15-field reply, so it reads 0. Trainer -5 counts as
    // no rows, so field 1 gives jockey 2 and three slots. The trainer side has no limit of 100,
    // only kMaxHistoryRows. A jockey count of 0, 101 or -1 leaves the old table standing, though
    // the count is still logged.
    const Case cases[] = {
        {"empty", {}, 1, 4, "JChamp History OK0"},
        {"trainer 0, jockey 3", join({"0", "3"}, rows(3, 4, "J")), 1, 4, "JChamp History OK3"},
        {"trainer 2", join(join({"2"}, rows(2, 4, "T")), join({"1"}, rows(1, 4, "J"))), 3, 2, "JChamp History OK1"},
        {"jockey 100", join({"0", "100"}, rows(100, 4, "J")), 1, 101, "JChamp History OK100"},
        {"jockey 101", join({"0", "101"}, rows(101, 4, "J")), 1, 4, "JChamp History OK101"},
        {"jockey -1", {"0", "-1"}, 1, 4, "JChamp History OK-1"},
        {"trainer 3, two rows", join({"3"}, rows(2, 4, "T")), 4, 4, "JChamp History OK0"},
        {"trainer -5", {"-5", "2"}, 1, 3, "JChamp History OK2"},
        {"trainer 150", join({"150"}, rows(150, 4, "T")), 151, 4, "JChamp History OK0"},
        {"trainer beyond the limit", {"99999999", "1"}, D::kMaxHistoryRows + 1, 4, "JChamp History OK0"},
    };
    for (const Case& c : cases)
    {
        U::ClassInit();
        // The reset is followed by a four-slot jockey table, so that a reply whose jockey count is
        // refused has something to leave in place.
        U::NewTable(U::Ranking::JChampHistory, 4);
        ScopedLogCapture log;
        Parse("R05", c.fields);
        EXPECT_EQ(U::gChampHistoryDate->Length(), c.trainerSlots) << c.name;
        EXPECT_EQ(U::gChampHistoryRace->Length(), c.trainerSlots) << c.name;
        EXPECT_EQ(U::gJChampHistoryDate->Length(), c.jockeySlots) << c.name;
        EXPECT_EQ(Lines(log, c.jockeyLine), 1) << c.name;
        // The two labels carry different figures: the trainer line logs the length of the array,
        // the jockey line the count as sent. Trainer 2 with jockey 1 therefore logs 3 and 1.
        EXPECT_EQ(Lines(log, "Champ History OK" + std::to_string(c.trainerSlots)), 1) << c.name;
        // The time is stamped in all the cases, including those whose counts are refused or cut
        // down.
        EXPECT_EQ(U::gChampHistoryRefreshTime.ToUTF8(), kHourAhead) << c.name;
    }

    // The values: trainer count 2 puts the jockey count at field 15.
    U::ClassInit();
    Parse("R05", join(join({"2"}, rows(2, 4, "T")), join({"2"}, rows(2, 4, "J"))));
    EXPECT_EQ((*U::gChampHistoryDate)[2].ToUTF8(), "T2");
    EXPECT_EQ((*U::gChampHistoryUserID)[2], 1002);
    EXPECT_EQ((*U::gChampHistoryName)[2].ToUTF8(), "Name");
    EXPECT_EQ((*U::gChampHistoryRace)[2], 23);
    EXPECT_EQ((*U::gJChampHistoryDate)[1].ToUTF8(), "J1");
    // The first number of jockey row 2, 10 * 2 + 0.
    EXPECT_EQ((*U::gJChampHistoryG1)[2], 20);
    EXPECT_TRUE((*U::gChampHistoryDate)[0].IsNull());

    // The cup history: eight fields a row, its own labels and time.
    ScopedLogCapture log;
    // With eight fields a row and one trainer row, the jockey count stands at field 9. The five
    // numbers run from the total, 10, to the third grade, 14.
    Parse("R08", join(join({"1"}, rows(1, 5, "C")), join({"1"}, rows(1, 5, "D"))));
    EXPECT_EQ((*U::gCupChampHistoryTotal)[1], 10);
    EXPECT_EQ((*U::gCupChampHistoryG3)[1], 14);
    EXPECT_EQ((*U::gJCupChampHistoryDate)[1].ToUTF8(), "D1");
    EXPECT_EQ(Lines(log, "Cup J Champ History OK1"), 1);
    // The array length again, one row plus the spare slot, while the jockey line above gives the
    // count itself.
    EXPECT_EQ(Lines(log, "Cup Champ History OK2"), 1);
    EXPECT_EQ(U::gCupChampHistoryRefreshTime.ToUTF8(), kHourAhead);

    // "C": the message, the tables and time as they were.
    Parse("R08", {}, "C");
    EXPECT_EQ(Shown(), "Connection failed, please check network status.");
    EXPECT_EQ(U::gCupChampHistoryDate->Length(), 2);
}
}
