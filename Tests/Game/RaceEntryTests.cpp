// The race entry once the racing server has accepted it: the race run is
// the one chosen on the race list, with that race's class and
// international mark, whatever race the game ran before.
#include "Game/ComHorseF.h"
#include "Game/DataProcF.h"
#include "Game/MsgBoxF.h"
#include "Game/RaceListF.h"
#include "Game/RunV.h"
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
}  // namespace
