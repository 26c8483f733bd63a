// The race entry once the racing server has accepted it: the race run is
// the one chosen on the race list, with that race's class and
// international mark, whatever race the game ran before.
#include "Game/ComHorseF.h"
#include "Game/DataProcF.h"
#include "Game/MsgBoxF.h"
#include "Game/RaceListF.h"
#include "Game/RunV.h"
#include "Game/TxtF.h"
#include "Tests/Game/StableTestSupport.h"

namespace
{
class RaceEntryTest : public StableTest
{
protected:
    void SetUp() override
    {
        StableTest::SetUp();
        StartRacesInEnglish();
        SaveStable({11}, 5000);
        H::gCurHORNo = 1;
    }
    void TearDown() override
    {
        RaceListF::ClassInit();
        MsgBoxF::ClassInit();
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
        RunV::ClassInit();
        StableTest::TearDown();
    }
    static int32_t TableNumber(int32_t race, int32_t field)
    {
        return int32_t(PubF::Val(ComHorseF::getRaceListValue(race, field)));
    }
};

TEST_F(RaceEntryTest, TheAcceptedEntryRunsTheChosenRaceByItsOwnClassNotTheLastRaces)
{
    struct Case
    {
        const char* what;
        int32_t race;
        // The class and mark the race run before left behind.
        int32_t leftClass, leftINT;
        // 2 the player rides, 1 a hired jockey.
        int32_t ride;
    };
    const Case cases[] = {
        {"an international race ridden after a local one", 48, 6, 0, 2},
        {"a local race with a hired jockey after an international one", 5, 8, 1, 1},
        {"a class 7 race with a hired jockey after a class 8 one", 20, 8, 0, 1},
        {"an online class 8 race with a hired jockey after a local one", 40, 6, 0, 1},
    };
    for (const Case& c : cases)
    {
        RaceListF::ClassInit();
        MsgBoxF::ClassInit();
        DataProcF::gShowConnectBar = false;
        DataProcF::gConnectType = "";
        // The list was entered again with the race of an earlier visit still
        // chosen; the race run since left its own class in the race values.
        RaceListF::gRaceNoListValue = c.race;
        RunV::gRacNo = 0;
        RunV::gRacClass = c.leftClass;
        RunV::gRacINT = c.leftINT;
        RunV::gRaceListSelectJockeyAI = c.ride;
        RaceListF::ConfirmCheckData();
        const int32_t raceClass = TableNumber(c.race, 6);
        const int32_t international = TableNumber(c.race, 7);
        EXPECT_EQ(RunV::gRacNo, c.race) << c.what;
        EXPECT_EQ(RunV::gRacClass, raceClass) << c.what;
        EXPECT_EQ(RunV::gRacINT, international) << c.what;
        if (c.ride == 2)
        {
            // Ridden at once: the field is that of the race's own class (an
            // international class 8 race is the handicapped kind).
            EXPECT_TRUE(RaceListF::gStartRaceCard) << c.what;
            EXPECT_EQ(RunV::gRacType, raceClass == 8 && international == 1 ? 1 : 0) << c.what;
            continue;
        }
        ASSERT_TRUE(RaceListF::gSelectChooseJockey) << c.what;
        // The jockey chosen: the local classes start at once, the others
        // look for online opponents.
        RaceListF::ReadyRun();
        const bool local = raceClass == 6 || raceClass == 7;
        EXPECT_EQ(RaceListF::gStartRaceCard, local) << c.what;
        EXPECT_EQ(RaceListF::gFindPlayer, !local) << c.what;
        EXPECT_EQ(DataProcF::gConnectType.ToUTF8(), local ? "" : "R11") << c.what;
    }
}
// The race card's BACK, pressed twice (or after the race was started):
// the entry fee comes back once, and the horse is no longer racing.
TEST_F(RaceEntryTest, AnEntryGivenUpTwiceGetsItsFeeBackOnce)
{
    RaceListF::gRaceNoListValue = 5;
    RunV::gRaceListSelectJockeyAI = 1;
    H::getUserCredits();
    const int64_t before = H::gCredits;
    RaceListF::ConfirmCheckData();
    H::getUserCredits();
    const int64_t fee = TableNumber(5, 9);
    ASSERT_GT(fee, 0);
    EXPECT_EQ(H::gCredits, before - fee);
    EXPECT_EQ((*H::gHORisRacing)[1], 1);
    RaceListF::WithdrawEntry();
    RaceListF::WithdrawEntry();
    H::getUserCredits();
    EXPECT_EQ(H::gCredits, before);
    EXPECT_EQ((*H::gHORisRacing)[1], 0);
}

// The entry conditions the race list holds a horse to: the distance
// first, then the race's conditions in their stored order, the first one
// failed deciding the reason; a condition passed leaves the next to
// decide, and a horse that passes them all may enter.
TEST_F(RaceEntryTest, TheFirstConditionAHorseFailsIsTheReasonItMayNotEnter)
{
    struct Horse
    {
        int32_t distance = 1200, g1 = 0, g3 = 0, first = 0, point = 60, age = 3, derby = 0;
        int32_t minDistance = 1000, maxDistance = 1400;
        const char* won = "";
    };
    struct Case
    {
        const char* what;
        int32_t race;
        Horse horse;
        TxtF::TextArray* reason;  // none: it may enter
    };
    const Case cases[] = {
        {"a G III race of its distance", 3, {}, nullptr},
        {"a G III race of another distance", 1, {}, &TxtF::IRE_NoValidDistance},
        // The horse's best distance decides, not its range: training moves
        // the distance within the range.
        {"a race inside the range but not at the distance", 3, {.distance = 1000}, &TxtF::IRE_NoValidDistance},
        {"a race at the distance at the range's end", 1, {.distance = 1000, .maxDistance = 1000}, nullptr},
        {"a G II race without a G III win", 17, {}, &TxtF::IRE_Win1G3},
        {"a G II race with one", 17, {.g3 = 1}, nullptr},
        {"the distance before the conditions", 15, {}, &TxtF::IRE_NoValidDistance},
        {"three wins before the rating", 34, {.point = 50}, &TxtF::IRE_Win3W},
        {"the rating once three races are won", 34, {.first = 3, .point = 99}, &TxtF::IRE_Point100},
        {"a G I race met", 34, {.first = 3, .point = 100}, nullptr},
        {"race 16 among the won races", 35, {.g1 = 1, .point = 100, .won = "0516"}, nullptr},
        {"a won race read two digits at a time", 35, {.g1 = 1, .point = 100, .won = "0160"}, &TxtF::IRE_WinRace16},
        {"no races won", 35, {.g1 = 1, .point = 100}, &TxtF::IRE_WinRace16},
        {"the Derby at three", 45, {.distance = 2000, .first = 3, .point = 100}, &TxtF::IRE_Age4},
        {"the Derby run once",
         45,
         {.distance = 2000, .first = 3, .point = 100, .age = 4, .derby = 1},
         &TxtF::IRE_RunDerby},
        {"the Derby at four, first time", 45, {.distance = 2000, .first = 3, .point = 100, .age = 4}, nullptr},
        {"the 1650 m race for a 1600 m horse", 59, {.distance = 1600, .g1 = 3, .point = 130}, nullptr},
        {"the 1650 m race for an 1800 m horse", 59, {.distance = 1800, .g1 = 2, .point = 130}, &TxtF::IRE_Win3G1},
        {"the 1650 m race for a 1400 m horse",
         59,
         {.distance = 1400, .g1 = 3, .point = 130},
         &TxtF::IRE_NoValidDistance},
        {"an international race's rating", 49, {.g1 = 1, .point = 129}, &TxtF::IRE_Point130},
        {"an international race won race 22 wanted",
         53,
         {.distance = 1600, .g1 = 3, .point = 130, .won = "15"},
         &TxtF::IRE_WinRace22},
    };
    for (const Case& c : cases)
    {
        (*H::gHORDistance)[1] = c.horse.distance;
        (*H::gHORMinDistance)[1] = c.horse.minDistance;
        (*H::gHORMaxDistance)[1] = c.horse.maxDistance;
        (*H::gHORG1)[1] = c.horse.g1;
        (*H::gHORG3)[1] = c.horse.g3;
        (*H::gHORFirst)[1] = c.horse.first;
        (*H::gHORPoint)[1] = c.horse.point;
        (*H::gHORAge)[1] = c.horse.age;
        (*H::gHORRunDerby)[1] = c.horse.derby;
        (*H::gHORWinCupRace)[1] = c.horse.won;
        const TxtF::TextArray reason = RaceListF::RaceCondition(c.race);
        if (c.reason == nullptr)
            EXPECT_FALSE(reason) << c.what << ": " << (reason ? (*reason)[0].ToUTF8() : "");
        else
            EXPECT_EQ(reason, *c.reason) << c.what << ": " << (reason ? (*reason)[0].ToUTF8() : "no reason");
    }
    // The conditions as the rows show them.
    EXPECT_EQ(RaceListF::getConditionDesc(1).ToUTF8(), "");
    EXPECT_EQ(RaceListF::getConditionDesc(15).ToUTF8(), "1 GIII");
    EXPECT_EQ(RaceListF::getConditionDesc(45).ToUTF8(), "Win(3) / Rating 100 / Age 4");
    EXPECT_EQ(RaceListF::getConditionDesc(53).ToUTF8(), "3 GI / Rating 130 / Win R22");
}
}  // namespace
