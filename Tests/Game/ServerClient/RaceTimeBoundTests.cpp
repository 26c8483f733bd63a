// The server's fastest race time against the game's race model: the
// fastest horse the game can hold, with every bonus of the start, runs each
// surface and distance of the programme among the table's computer horses,
// and no runner finishes faster than the server's bound; the bound stays
// near enough to the model to mean something.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Game/MainF.h"
#include "Game/RaceListF.h"
#include "Game/WinHorseF.h"
#include "Tests/Game/RaceTestSupport.h"
#include "Tools/GameServer/ServerRaces.h"
#include "Tools/Race/RaceDriver.h"

namespace
{
class RaceTimeBoundTest : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        RaceListF::ClassInit();
        WinHorseF::ClassInit();
    }
    void TearDown() override
    {
        HorseInfoF::ClassInit();
        RaceListF::ClassInit();
        WinHorseF::ClassInit();
        PubF::gRndSeed = "";
        RaceTest::TearDown();
    }

    // The fastest horse a stable holds, fit for the distance alone: the
    // highest maximum speed and its bonus, top power and skills, a weight at
    // its best, the good foot, and the running method of the largest spurt.
    static std::string FastestHorse(int32_t distance)
    {
        racedriver::SetDefaultPlayerHorse();
        const auto split = PubF::getData2(HorseInfoF::getOnlineHorseStr(), "/");
        std::vector<std::string> fields;
        for (int32_t k = 0; k < split->Count(); ++k)
            fields.push_back(PubF::ArrayStr(split, k, false).ToUTF8());
        const std::string d = std::to_string(distance);
        const std::pair<size_t, std::string> best[] = {
            {15, "6"},   {23, "990"}, {24, "990"}, {25, "2"},   {26, "382"}, {27, "382"}, {28, "50"},
            {29, "100"}, {30, "100"}, {31, "100"}, {35, "450"}, {36, "450"}, {37, "450"}, {38, d},
            {39, d},     {40, d},     {44, "4"},   {45, "4"},   {46, "1"},   {47, "1"}};
        for (const auto& [field, value] : best)
            if (field < fields.size())
                fields[field] = value;
        std::string text;
        for (const std::string& field : fields)
            text += field + "/";
        return text;
    }
};

TEST_F(RaceTimeBoundTest, NoRunnerFinishesFasterThanTheServersBound)
{
    // One race of each surface and distance of the programme.
    std::map<std::pair<int32_t, int32_t>, int32_t> kinds;
    for (int32_t number = 1; number <= 60; ++number)
    {
        const gameserver::ProgrammeRace race = *gameserver::ProgrammeRaceOf(number);
        kinds.emplace(std::make_pair(race.land, race.distance), number);
    }
    ASSERT_GE(kinds.size(), 8u);
    for (const auto& [kind, number] : kinds)
    {
        const auto [land, distance] = kind;
        const int64_t bound = gameserver::FastestRaceTime(land, distance);
        int64_t fastest = INT64_MAX;
        for (const char* seed : {"1", "22", "333"})
        {
            std::string error;
            ASSERT_TRUE(racedriver::SetPlayerHorse(FastestHorse(distance), error)) << error;
            racedriver::RaceSetup setup;
            setup.race = number;
            setup.seed = seed;
            racedriver::SetUp(setup);
            MainF main;
            const racedriver::RaceRun run = racedriver::Run(main);
            ASSERT_TRUE(run.finished) << number;
            for (int32_t gate = 1; gate <= RunV::gNoofRacingHorse; ++gate)
            {
                const int64_t time = (*RunV::gRacRunTime)[gate];
                if (time > 0)
                    fastest = std::min(fastest, time);
            }
        }
        ASSERT_NE(fastest, INT64_MAX) << number;
        EXPECT_GE(fastest, bound) << "race " << number << ": " << distance << " m on surface " << land;
        // The bound leaves out stamina and top power, which slow the long
        // races most: it lies within half as much again as the fastest run.
        EXPECT_GT(bound * 3, fastest * 2) << "race " << number << ": bound " << bound << ", fastest " << fastest;
    }
}
}
