// The race the player rides: the pace hint's bands, a press of faster on
// "too slow", the whip every other round.
#include <string>

#include "Game/MainF.h"
#include "Tests/Game/RaceTestSupport.h"

namespace
{
// Runner 1 ridden by the player in a 1400 m turf race, the rest of the
// field far away, at a cycle start of its own.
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
    // Runner 1 at hor with a speed, top power and stamina to spare, its
    // maximum its horse's, its last action previous and action given.
    void AtCycleStart(float hor, float speed, const char* previous, const char* action)
    {
        Place(1, hor, 500, speed);
        (*RunV::gRacRunCurMaxSpeed)[1] = 980;
        (*RunV::gRacRunCurTopPower)[1] = 350;
        (*RunV::gRacRunCurPower)[1] = 150000;
        (*RunV::gRacRunRemindCount)[1] = 0;
        (*RunV::gRacUserActionPrev)[1] = previous;
        (*RunV::gRacUserAction)[1] = action;
        main.getHorsePosition(1);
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

TEST_F(RiddenRunner, APressOfFasterOnTooSlowIsTheFullDrive)
{
    // Draws of 0.5: a full drive adds 19 + 2, a plain one 4 + 1.
    struct Case
    {
        float hor, below;
        const char* previous;
        float gain;
        int32_t image;
        const char* previousAfter;
    };
    const Case cases[] = {
        {30000, 150, " ", 21, 3, "11"},  // told "too slow": the full drive
        {30000, 140, "", 21, 3, "11"},   // on the edge of the good band
        {30000, 139, " ", 5, 2, ""},     // told "good": the plain push
        {30000, 120, " ", 5, 2, ""},     // told "too fast"
        {30000, 135, "11", 21, 3, "11"}, // after a full drive, as ever
        {5000, 250, " ", 21, 2, ""},     // the first 100 m, nothing told: as ever
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.below) + " below at " + std::to_string(c.hor));
        AtCycleStart(c.hor, 980 - c.below, c.previous, "1");
        EXPECT_EQ((*RunV::gRacRunImageNo)[1], c.image);
        EXPECT_EQ(U8Text((*RunV::gRacUserActionPrev)[1]), c.previousAfter);
        EXPECT_FLOAT_EQ((*RunV::gRacRunCurSpeed)[1], 980 - c.below + c.gain);
    }
}

TEST_F(RiddenRunner, ThePlayersWhipStrikesStrongEveryOtherRound)
{
    // In the home straight, tapped in every round: a strong stroke (the
    // whole gain up to the maximum, 10 of top power), then a round without
    // an action (the speed falls 20), then a strong stroke again.
    const float straight = (*RunV::gRacRunDistance)[4] + 2000;
    AtCycleStart(straight, 900, " ", "5");
    EXPECT_EQ((*RunV::gRacRunImageNo)[1], 10);
    EXPECT_EQ(U8Text((*RunV::gRacUserActionPrev)[1]), "55");
    EXPECT_FLOAT_EQ((*RunV::gRacRunCurSpeed)[1], 930);
    EXPECT_FLOAT_EQ((*RunV::gRacRunCurTopPower)[1], 340);

    AtCycleStart(straight, 930, "55", "5");
    EXPECT_EQ((*RunV::gRacRunImageNo)[1], 0);
    EXPECT_EQ(U8Text((*RunV::gRacUserActionPrev)[1]), " ");
    EXPECT_FLOAT_EQ((*RunV::gRacRunCurSpeed)[1], 910);
    EXPECT_FLOAT_EQ((*RunV::gRacRunCurTopPower)[1], 350);
    EXPECT_EQ(U8Text((*RunV::gRacUserAction)[1]), "");

    // The other hand right after a stroke waits too; then it strikes
    // strong, without the cost of a change of hand.
    AtCycleStart(straight, 910, "5", "66");
    EXPECT_EQ((*RunV::gRacRunImageNo)[1], 0);
    AtCycleStart(straight, 910, " ", "6");
    EXPECT_EQ((*RunV::gRacRunImageNo)[1], 12);
    EXPECT_EQ(U8Text((*RunV::gRacUserActionPrev)[1]), "66");
    EXPECT_FLOAT_EQ((*RunV::gRacRunCurSpeed)[1], 940);
    EXPECT_FLOAT_EQ((*RunV::gRacRunCurTopPower)[1], 340);
}

TEST_F(RiddenRunner, TheComputerRiderStillWhipsInEveryRoundItChooses)
{
    // Between the start of the home straight and 400 m out the computer
    // rider whips in every round: the rules of the player's whip leave a
    // computer-ridden runner alone, the player's own horse under a hired
    // jockey too.
    (*RunV::gRacComputerControl)[1] = true;
    const float straight = (*RunV::gRacRunDistance)[4];
    AtCycleStart(straight + 500, 900, " ", "");
    EXPECT_EQ(U8Text((*RunV::gRacUserActionPrev)[1]), "66");
    EXPECT_EQ((*RunV::gRacRunImageNo)[1], 12);
    AtCycleStart(straight + 1500, 900, "66", "");
    EXPECT_EQ((*RunV::gRacRunImageNo)[1], 12);
    EXPECT_FLOAT_EQ((*RunV::gRacRunCurSpeed)[1], 930);
}
}  // namespace
