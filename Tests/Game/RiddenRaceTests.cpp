// The race the player rides: the pace hint's bands.
#include "Game/MainF.h"
#include "Tests/Game/RaceTestSupport.h"

namespace
{
// Runner 1 ridden by the player in a 1400 m turf race, the rest of the
// field far away.
class RiddenRunner : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        Course(1400, 1);
        RunV::gRacLastTime = 88000;
        ComputerFieldOfEight();
        main.StartRace();
        ClearField();
        (*RunV::gRacComputerControl)[1] = false;
        (*RunV::gRacHORMaxSpeed)[1] = 980;
        (*RunV::gRacRunTopPower)[1] = 350;
        (*RunV::gRacUserActionClickFlag)[1] = 30;
        (*RunV::gRacHORControl)[1] = 70;
    }
    MainF main;
};

TEST_F(RiddenRunner, ThePaceHintNamesTheBandsOfThePaceLine)
{
    struct Case
    {
        float below;  // units below the horse's maximum speed
        float hor;    // distance run
        MainF::PaceHint hint;
    };
    const float stretch = RunV::gRacControlLFEnd;
    const Case cases[] = {
        {0, 50000, MainF::PaceHint::kTooFast},      {129, 50000, MainF::PaceHint::kTooFast},
        {130, 50000, MainF::PaceHint::kGood},       {139, 50000, MainF::PaceHint::kGood},
        {140, 50000, MainF::PaceHint::kTooSlow},    {300, 10001, MainF::PaceHint::kTooSlow},
        {140, 10000, MainF::PaceHint::kNone},       {129, 5000, MainF::PaceHint::kTooFast},
        {200, stretch, MainF::PaceHint::kNone},     {0, stretch - 1, MainF::PaceHint::kTooFast},
    };
    for (const Case& c : cases)
    {
        Place(1, c.hor, 500, 980 - c.below);
        EXPECT_EQ(MainF::PaceHintOf(1), c.hint) << c.below << " below at " << c.hor;
    }
}
}  // namespace
