// The ranking pages' side and block rule as the screen meets it: a new
// screen on the jockey side, the side change that starts at rank 1, paging
// inside a fetched block without a request and into the next block with
// one, the hour of freshness, a failed reply that leaves the block due,
// the jockey championship's diagnostic line; and the cup championship's
// points per race from a side's result string.
#include <string>
#include <vector>

#include "Game/ComHorseF.h"
#include "Game/DataProcF.h"
#include "Tests/Game/ServerMessageTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using UI = UserInfoF;

class RankingPageRequestTest : public ServerMessageTest
{
protected:
    void SetUp() override
    {
        ServerMessageTest::SetUp();
        HoldClock();
        DataProcF::gShowConnectBar = false;
    }
    // Whether the starter asked for a page, and with which code; the bar
    // is lowered again for the next step.
    static std::string Asked()
    {
        const std::string code = DataProcF::gShowConnectBar ? DataProcF::gConnectType.ToUTF8() : "";
        DataProcF::gShowConnectBar = false;
        return code;
    }
    static void SetClock(int hour, int minute, int second)
    {
        const DateTime at = *DateTime::FromParts(2024, 6, 11, hour, minute, second);
        GetGameEngine().localNowTicks = [at] { return at.ticks; };
    }
};

TEST_F(RankingPageRequestTest, ANewScreenShowsTheJockeySideSoEnteringItKeepsThePageStart)
{
    UI screen;
    EXPECT_EQ(screen.lWorldScreen, 2);
    EXPECT_EQ(screen.lChampScreen, 2);
    EXPECT_EQ(screen.lCupChampScreen, 2);
    EXPECT_EQ(screen.lHorseChampScreen, 2);
    UI::gRankingStart = 61;
    screen.getChampRanking(2);
    EXPECT_EQ(UI::gRankingStart, 61);
    EXPECT_EQ(Asked(), "R04");
    // The other side starts again at rank 1 and decides on its block 1.
    screen.getChampRanking(1);
    EXPECT_EQ(UI::gRankingStart, 1);
    EXPECT_EQ(screen.lChampScreen, 1);
    EXPECT_EQ(Asked(), "R03");
    // Any side value but 1 is the jockey side.
    UI::gRankingStart = 1;
    screen.getCupChampRanking(7);
    EXPECT_EQ(Asked(), "R07");
    EXPECT_EQ(UI::gJCupChampUserID->Length(), 501);
    EXPECT_EQ(UI::gCupChampUserID->Length(), 0);
}

TEST_F(RankingPageRequestTest, PagingInsideAFetchedBlockSendsNothingUntilTheNextBlockOrTheHourIsOver)
{
    UI screen;
    screen.getRanking(1);
    ASSERT_EQ(Asked(), "R01");
    Parse("R01", {});
    for (int32_t start = 11; start <= 91; start += 10)
    {
        UI::gRankingStart = start;
        screen.getRanking(1);
        EXPECT_EQ(Asked(), "") << start;
    }
    UI::gRankingStart = 101;
    screen.getRanking(1);
    EXPECT_EQ(Asked(), "R01");
    // A failed reply leaves block 2 due: the same page asks again.
    Parse("R01", {}, "C");
    screen.getRanking(1);
    EXPECT_EQ(Asked(), "R01");

    // Block 1 is fresh for 59 minutes and due one hour and a second on.
    UI::gRankingStart = 1;
    SetClock(11, 19, 30);
    screen.getRanking(1);
    EXPECT_EQ(Asked(), "");
    SetClock(11, 20, 31);
    screen.getRanking(1);
    EXPECT_EQ(Asked(), "R01");
    // A clock set back keeps the block fresh.
    SetClock(9, 0, 0);
    screen.getRanking(1);
    EXPECT_EQ(Asked(), "");
}

// The block of a page start is rounded down: a start below 1 (which no
// button makes, but a damaged field can hold) lies before block 1 and is
// always asked for, even while block 1 is fresh.
TEST_F(RankingPageRequestTest, APageStartBelowOneLiesBeforeTheFirstBlockAndIsAlwaysDue)
{
    UI screen;
    screen.getRanking(1);
    ASSERT_EQ(Asked(), "R01");
    Parse("R01", {});
    screen.getRanking(1);
    ASSERT_EQ(Asked(), "") << "block 1 is fresh";
    for (int32_t start : {0, -5, -99, -100, -101})
    {
        UI::gRankingStart = start;
        screen.getRanking(1);
        EXPECT_EQ(Asked(), "R01") << start;
    }
    UI::gRankingStart = 1;
    screen.getRanking(1);
    EXPECT_EQ(Asked(), "");
}

TEST_F(RankingPageRequestTest, TheHistorySidesShareOneRefreshTime)
{
    UI screen;
    screen.getCupChampHistory();
    EXPECT_EQ(Asked(), "R08");
    Parse("R08", {"0", "0"});
    screen.getCupChampHistory();
    EXPECT_EQ(Asked(), "");
    screen.getChampHistory();
    EXPECT_EQ(Asked(), "R05");
}

TEST_F(RankingPageRequestTest, OnlyTheJockeyChampionshipWritesItsDiagnosticLineOnEveryCall)
{
    UI screen;
    ScopedLogCapture log;
    screen.getChampRanking(2);
    screen.getChampRanking(2);
    EXPECT_EQ(log.Count("Define VAr"), 2);
    screen.getChampRanking(1);
    screen.getCupChampRanking(2);
    screen.getHorseChampRanking(2);
    screen.getRanking(2);
    EXPECT_EQ(log.Count("Define VAr"), 2);
}

TEST_F(RankingPageRequestTest, ACupRaceScoresByPlaceDigitAndRaceGroupOnlyInAWholeResultString)
{
    ComHorseF::ClassInit();
    ComHorseF::LoadAll();
    // Races of the built-in table: 1 to 14 G3, 15 to 32 G2, 33 to 47 G1,
    // 48 to 60 international.
    auto with = [](int32_t race, char digit) {
        std::string s(60, '0');
        s[size_t(race - 1)] = digit;
        return vx::String(s);
    };
    struct Case
    {
        int32_t race;
        char digit;
        int32_t score;
    };
    const Case cases[] = {
        {1, '1', 10},  {14, '2', 6},  {15, '1', 15}, {20, '5', 2},  {33, '4', 4},  {40, '1', 25},
        {48, '9', 5},  {60, '1', 40}, {55, '3', 12}, {10, '4', 2},  {30, '3', 6},  {47, '2', 12},
        {5, '0', 0},   {5, 'x', 0},   {5, '-', 0},   {32, '7', 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UI::CalCupChampScore(with(c.race, c.digit), c.race), c.score) << c.race << c.digit;
    // Only the race's own digit counts.
    EXPECT_EQ(UI::CalCupChampScore(with(1, '1'), 2), 0);
    // A string of any other length scores nothing anywhere.
    for (size_t length : {0, 59, 61})
        EXPECT_EQ(UI::CalCupChampScore(vx::String(std::string(length, '1')), 1), 0) << length;
    EXPECT_EQ(UI::CalCupChampScore(vx::String(), 1), 0);
    // Races outside the table read no digit.
    for (int32_t race : {0, -3, 61, 1000})
        EXPECT_EQ(UI::CalCupChampScore(vx::String(std::string(60, '1')), race), 0) << race;
}
}  // namespace
