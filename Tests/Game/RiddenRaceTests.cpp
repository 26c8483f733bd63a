// The race the player rides: the pace hint's bands, a press of faster on
// "too slow", the whip every other round, and a rider who only does what
// the race screen tells him (the gate stopped in its zone, faster on "too
// slow", slower on "too fast", the whip in the final stretch) over the
// programme's distances, against the computer rider on the same horse.
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "Game/MainF.h"
#include "Game/RaceListF.h"
#include "Tests/Game/RaceTestSupport.h"
#include "Tests/Game/StarterHorse.h"
#include "Tools/Race/RaceDriver.h"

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

// A rider who does what the race screen tells him and nothing else, every
// tap at most once a given interval of frame time: the gate's marker
// stopped in its perfect zone, faster while the bar says "too slow",
// slower while it says "too fast", the whip while the whip buttons show.
struct HintRider
{
    int32_t gate = 0;
    float interval = 300;
    float sinceTap = 1e9f;

    void Gate() const
    {
        // A stop of the marker between 593 and 595 is rated perfect: no
        // start delay (the gate control writes it on every pass).
        (*RunV::gRacRunGateDelate)[gate] = 0;
        (*RunV::gRacRunStoreGateDelate)[gate] = 0;
    }
    void Frame(float frameMs)
    {
        sinceTap += frameMs;
        if (RunV::gRacStatus != 8 || sinceTap < interval)
            return;
        const float d = (*RunV::gRacRunHor)[gate];
        bool up = false, down = false;
        if (d > RunV::gRacControlLFEnd)
            up = true;  // the whip buttons
        else if (MainF::PaceHintOf(gate) == MainF::PaceHint::kTooSlow)
            up = true;
        else if (MainF::PaceHintOf(gate) == MainF::PaceHint::kTooFast)
            down = true;
        if (!up && !down)
            return;
        // What a release on the up or down button appends.
        const bool whip = !(d < (*RunV::gRacRunDistance)[4]);
        const char* code = up ? (whip ? "5" : "1") : (whip ? "6" : "4");
        vx::String& queue = (*RunV::gRacUserAction)[gate];
        queue = queue + vx::String(code);
        sinceTap = 0;
    }
};

// The programme's single-player races, each distance in turn: 1000, 1200,
// 1400, 1600, 1800, 2000 and 2400 m on turf.
constexpr int32_t kProgramme[] = {1, 3, 6, 9, 12, 29, 31, 2, 4, 7, 10, 13, 30, 32};

class RiderAgainstJockey : public RaceTest
{
protected:
    void TearDown() override
    {
        HorseInfoF::ClassInit();
        RaceListF::ClassInit();
        RaceTest::TearDown();
    }

    // The starter horse, of the race's distance.
    static void StarterHorse(int32_t race)
    {
        racedriver::SetDefaultPlayerHorse();
        GiveStarterHorse(1, int32_t(PubF::Val(ComHorseF::getRaceListValue(race, 4))));
    }

    struct Outcome
    {
        int32_t place = 0;
        int64_t time = 0;
    };
    // Race k of the table with the player riding (a rider given) or the
    // hired jockey.
    static Outcome Ride(int32_t race, const std::string& seed, HintRider* rider)
    {
        StarterHorse(race);
        racedriver::RaceSetup setup;
        setup.race = race;
        setup.seed = seed;
        setup.jockey = rider ? 0 : 1;
        racedriver::SetUp(setup);
        const int32_t g = RunV::gRacUserControlHorse;
        MainF main;
        if (!MainF::getRacingHorseFromCheckStr())
            return {};
        main.StartRace();
        if (rider)
        {
            rider->gate = g;
            rider->Gate();
        }
        for (int64_t frames = 0; RunV::gRacMode == 1 && frames < 20000; ++frames)
        {
            if (rider)
                rider->Frame(45);
            main.Step(45);
        }
        Outcome outcome;
        for (int32_t p = 1; p <= 8; ++p)
            if ((*RunV::gRacRunResult)[p] == g)
                outcome.place = p;
        outcome.time = (*RunV::gRacRunTime)[g];
        return outcome;
    }
};

// Twenty seeded races over every distance of the programme: the rider who
// does what the screen tells him finishes each within its time limit with
// a time on the board, and places no worse than the computer rider on the
// same horse in at least half of them. The table goes to the output.
TEST_F(RiderAgainstJockey, TheHintFollowingRiderFinishesEveryDistanceAndPlacesAsTheJockey)
{
    int32_t noWorse = 0;
    std::printf("%-8s %-5s %-5s %-18s %-18s\n", "distance", "race", "seed", "ridden", "hired jockey");
    for (int32_t k = 1; k <= 20; ++k)
    {
        const int32_t race = kProgramme[(k - 1) % std::size(kProgramme)];
        const std::string seed = "ridden" + std::to_string(k);
        HintRider rider;
        const Outcome ridden = Ride(race, seed, &rider);
        const int64_t limit = RunV::gRacLastTime;
        const Outcome jockey = Ride(race, seed, nullptr);
        const auto shown = [](const Outcome& o) {
            return (o.time > 0 ? RunF::DispRacTime(o.time, 2).ToUTF8() : std::string("no time")) + " place " +
                   std::to_string(o.place);
        };
        std::printf("%-8g %-5d %-5d %-18s %-18s\n", double(RunV::gRacDistance), race, k, shown(ridden).c_str(),
                    shown(jockey).c_str());
        EXPECT_GT(ridden.time, 0) << "race " << race << " seed " << seed << ": no time on the board";
        EXPECT_LE(ridden.time, limit) << "race " << race << " seed " << seed;
        EXPECT_GE(ridden.place, 1);
        noWorse += ridden.place >= 1 && ridden.place <= jockey.place ? 1 : 0;
    }
    std::printf("no worse than the hired jockey in %d of 20\n", noWorse);
    EXPECT_GE(noWorse, 10);
}
}  // namespace
