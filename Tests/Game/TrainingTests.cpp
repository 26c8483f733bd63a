// Training and the horse's career: the item table, the value rules at their
// limits, the outcome of an item under planned draws, starting a training
// (its cost, scene state, draws and finish time), its progress by the
// device's clock (ends, ageing, eating clips, the runs, a clock moved back,
// damaged finish times), the special-training code, the trainer's advice, the
// cup-win list, the dated events and the refresh after a retirement; the
// saved records are read back through the store.
#include <algorithm>
#include <cmath>
#include <climits>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Game/ComHorseF.h"
#include "Game/FBF.h"
#include "Game/FBFResultLogger.h"
#include "Game/LangF.h"
#include "Game/HorseInfoF.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Game/RunV.h"
#include "Game/TrainF.h"
#include "Game/TxtF.h"
#include "Tests/Game/StableTestSupport.h"
#include "Tests/Game/TxtFTestSupport.h"

namespace trainingtests
{
using H = HorseInfoF;

// The parts have to form a real date, because value() is taken without asking whether FromParts
// produced one.
DateTime At(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi, int32_t s)
{
    return DateTime::FromParts(y, mo, d, h, mi, s).value();
}

// Adds whole seconds in ticks, and a negative count goes back: Later(now, -5) is five seconds ago.
// Month and year ends need no care here, since the calendar is worked out only when the ticks are
// turned into text.
DateTime Later(DateTime date, int64_t seconds) { return DateTime{date.ticks + seconds * DateTime::kTicksPerSecond}; }

// Gives expected literals the same type as the fields under test, so that EXPECT_EQ compares two
// strings by their text.
vx::String Text(const char* text) { return vx::String(text); }

// --- Item table -----------------------------------------------------------

// Every column of one item in the table's order.
std::vector<int32_t> Row(int32_t n)
{
    // The item number indexes each column without a check, so callers keep to 0 to 18, the rows
    // the table has.
    std::vector<int32_t> row;
// The column list calls this macro once for each column name, so a column added to that list joins
// the row by itself. The expected rows below would then need a further value too, as they are
// compared by length as well.
#define TRAINING_TEST_COLUMN(name) row.push_back((*TrainF::name)[n]);
    VX_TRAINF_ITEM_COLUMNS(TRAINING_TEST_COLUMN)
#undef TRAINING_TEST_COLUMN
    return row;
}

// The item table is static and outlives a test, so it is cleared both before and after each one.
// Without that, a filled or half-cleared table would leak into the next test and the all-zero
// check would depend on the order of running.
class TrainingItemTable : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        TrainF::ClassInit();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the table first, the base fixture last.
        TrainF::ClassInit();
        GameTest::TearDown();
    }
};

TEST_F(TrainingItemTable, IsAllZeroUntilTheStableFillsIt)
{
    EXPECT_EQ(TrainF::gNoofTRH, 18);
    // Row 0 belongs to the table although no item has that number, hence nineteen rows for
    // eighteen items.
    for (int32_t n = 0; n <= 18; ++n)
        EXPECT_EQ(Row(n), std::vector<int32_t>(16, 0)) << n;
}

TEST_F(TrainingItemTable, HoldsTheEighteenItems)
{
    // group, number, kind, cost, energy, weight from, to, speed, speed bonus,
    // start, temper, cornering, stamina, stamina bonus, distance, style.
    const std::vector<std::vector<int32_t>> rows = {
        {},
        {1, 1, 2, 50, 8, 0, 0, 20, 2, 0, 0, 0, 100, 50, 0, 0},
        {1, 2, 2, 30, 0, 0, 0, 20, 1, 0, 0, 0, 0, 0, 0, 0},
        {1, 3, 2, 30, 0, 0, 0, 0, 0, 0, 0, 0, 100, 30, 0, 0},
        {2, 4, 2, 5, 2, 5, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {2, 5, 2, 20, 5, 10, 15, 0, 0, 0, 0, 0, 0, 0, 0, 0},
        {3, 6, 2, 10, 10, 20, 30, -3, 0, 0, 0, 0, -30, 0, 0, 0},
        {4, 7, 1, 5, -1, -5, -2, 3, 0, 0, 0, 0, 15, 0, 0, 0},
        {5, 8, 1, 15, -1, -8, -5, 4, 0, 0, 0, 0, 15, 0, -200, 0},
        {6, 9, 1, 15, -2, -15, -10, 2, 0, 0, 0, 0, 40, 0, 200, 0},
        {7, 10, 1, 20, -2, -5, -2, 0, 0, 0, 0, 0, 0, 0, 0, -1},
        {8, 11, 1, 20, -2, -5, -2, 0, 0, 0, 0, 0, 0, 0, 0, 1},
        {9, 12, 1, 15, -3, -30, -20, 0, 0, 3, 3, 3, 0, 0, 0, 0},
        {1, 13, 2, 30, 5, -2, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0},
        {1, 14, 2, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50, 0, 0},
        {1, 15, 2, 30, 10, -2, 0, 4, 0, 0, 0, 0, 30, 0, 0, 0},
        {1, 16, 2, 30, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0},
        {1, 17, 2, 30, 0, 0, 0, 5, 0, 0, 0, 0, 40, 30, 0, 0},
        {1, 18, 2, 30, 0, 0, 0, 0, 0, 8, 8, 8, 0, 0, 0, 0},
    };
    TrainF::SetTranHorseItem();
    // Row 0 is compared on its own because rows[0] is an empty placeholder, there only so that an
    // item's number is also its index in the list.
    EXPECT_EQ(Row(0), std::vector<int32_t>(16, 0));
    for (int32_t n = 1; n <= 18; ++n)
        EXPECT_EQ(Row(n), rows[size_t(n)]) << "item " << n;
    // A second fill changes nothing.
    TrainF::SetTranHorseItem();
    for (int32_t n = 1; n <= 18; ++n)
        EXPECT_EQ(Row(n), rows[size_t(n)]) << "item " << n;
}

TEST_F(TrainingItemTable, ClearingAnItemClearsOnlyItsRowAndAnOutsideNumberNothing)
{
    TrainF::SetTranHorseItem();
    // A copy of the filled table, so that the rows which must stay can be told from the one that
    // is cleared.
    std::vector<std::vector<int32_t>> before;
    for (int32_t n = 0; n <= 18; ++n)
        before.push_back(Row(n));
    // The number arrives as a floating-point variant, so the call has to turn 7.0 into row 7.
    TrainF::ClearTranHorseItem(vx::Variant(7.0));
    for (int32_t n = 0; n <= 18; ++n)
        EXPECT_EQ(Row(n), n == 7 ? std::vector<int32_t>(16, 0) : before[size_t(n)]) << n;
    // One below the table, one above it, a number too large for 32 bits, and one that is no number
    // at all. The last two have no valid 32-bit integer value, so the range must be judged before
    // any conversion. Row 7 stays zero from the step before.
    for (const double outside : {-1.0, 19.0, 1.0e12, std::nan("")})
    {
        TrainF::ClearTranHorseItem(vx::Variant(outside));
        for (int32_t n = 1; n <= 18; ++n)
            EXPECT_EQ(Row(n), n == 7 ? std::vector<int32_t>(16, 0) : before[size_t(n)]) << outside << " " << n;
    }
}

// --- Value rules ------------------------------------------------------------

TEST(TrainingValueRules, HoldEachValueInItsRange)
{
    // Each case holds the outcome of one call beside the value it must have. The calls run while
    // the list is built, and the text names the rule in the failure message.
    struct Case
    {
        const char* rule;
        int32_t result, expected;
    };
    // Speed 950 - 200 = 750 is held at 900, a hundred under the base of 1000, and 990 + 20 is held
    // at the base. A zero change leaves a speed of 1200 alone, whereas control 85 is pulled to 80
    // even without one. Where the upper limit is negative it wins over the floor of 0: top power
    // 10 + 1 with base -5 gives -5. Two INT32_MAX values must still give 80, so their sum may not
    // be formed in 32 bits.
    const Case cases[] = {
        {"speed -200 from 950", TrainF::AddHorseSpeed("", 0, 950, 1000, -200), 900},
        {"speed +20 from 990", TrainF::AddHorseSpeed("", 0, 990, 1000, 20), 1000},
        {"speed no change above its base", TrainF::AddHorseSpeed("", 0, 1200, 1000, 0), 1200},
        {"top power -30 from 10", TrainF::AddTopPower("", 0, 10, 400, -30), 0},
        {"top power above a negative base", TrainF::AddTopPower("", 0, 10, -5, 1), -5},
        {"control 85 without a change", TrainF::AddControl(85, 0), 80},
        {"control 5 - 15", TrainF::AddControl(5, -15), 0},
        {"control of a damaged value", TrainF::AddControl(INT32_MAX, INT32_MAX), 80},
        {"energy 9 + 8 of 10", TrainF::AddAllowTrain(9, 10, 8), 10},
        {"energy 1 - 3", TrainF::AddAllowTrain(1, 10, -3), 0},
        {"energy under a negative maximum", TrainF::AddAllowTrain(1, -1, 1), -1},
        {"distance 2000 + 200 in 1000-2400", TrainF::ChangeDistance(2000, 1000, 2400, 200), 2400},
        {"distance 2400 - 200 in 1000-2400", TrainF::ChangeDistance(2400, 1000, 2400, -200), 2000},
        {"distance 2000 + 200 in 1400-2200", TrainF::ChangeDistance(2000, 1400, 2200, 200), 2400},
        {"distance 1000 - 200 in 1000-2400", TrainF::ChangeDistance(1000, 1000, 2400, -200), 1000},
        {"distance without a change", TrainF::ChangeDistance(2200, 1000, 2400, 0), 2200},
        {"distance in a crossed range", TrainF::ChangeDistance(1000, 2000, 1800, 100), 2000},
        {"style 1 - 1", TrainF::ChangeRunningMethod(1, -1), 1},
        {"style 4 + 1", TrainF::ChangeRunningMethod(4, 1), 4},
        {"style 3 - 1", TrainF::ChangeRunningMethod(3, -1), 2},
        {"style 9 without a change", TrainF::ChangeRunningMethod(9, 0), 9},
    };
    // In the distance cases 2200 is stepped over in the direction of the change: 2000 + 200 gives
    // 2400 and 2400 - 200 gives 2000, even in a range that ends at 2200. In the crossed range 2000
    // to 1800 the lower bound wins. The style stays within 1 to 4 when it is changed, but a zero
    // change returns 9 as it is.
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.rule;
    // The arguments are the value before and the value after: 0 means equal, 1 a rise and 2 a
    // fall. The closing "~" lets the results be strung together, which is the form gTrainChange
    // has in the outcome tests.
    EXPECT_EQ(TrainF::CheckUpDown(5, 5), Text("0~"));
    EXPECT_EQ(TrainF::CheckUpDown(5, 7), Text("1~"));
    EXPECT_EQ(TrainF::CheckUpDown(7, 5), Text("2~"));
}

// Adds nothing to the base fixture; the rule needs it because it draws random numbers, which the
// plain value rules do not.
class TrainingWeightRule : public GameTest
{
};

TEST_F(TrainingWeightRule, DrawsOnceWithinItsBoundsAndHoldsTheWeight)
{
    PlayRandomValues({});
    EXPECT_EQ(TrainF::AddWeight(1000, 0, 0), 1000);  // no draw
    // Seven draws for the seven calls below, each spread over the whole numbers between the bounds
    // with both ends included. With -30 to -20, 0.0 gives -30 and 0.999 gives -20. With 5 to 10,
    // 0.5 gives 8, and 1395 + 8 = 1403 is held at 1400; 805 - 30 = 775 is held at 800.
    PlayRandomValues({0.0f, 0.999f, 0.5f, 0.0f, 0.999f, 0.0f, 0.999f});
    EXPECT_EQ(TrainF::AddWeight(1000, -30, -20), 970);
    EXPECT_EQ(TrainF::AddWeight(1000, -30, -20), 980);
    EXPECT_EQ(TrainF::AddWeight(1395, 5, 10), 1400);
    EXPECT_EQ(TrainF::AddWeight(805, -30, -20), 800);
    // Wheat's bounds: -2, -1 or 0.
    EXPECT_EQ(TrainF::AddWeight(1000, -2, 0), 1000);
    // The draw of 0.0 takes the lower bound -2, while 0.999 before and after it takes the upper
    // bound 0. A range that touches zero at one end still uses a draw, unlike 0 to 0 above.
    EXPECT_EQ(TrainF::AddWeight(1000, -2, 0), 998);
    EXPECT_EQ(TrainF::AddWeight(1000, -2, 0), 1000);
}

// --- Special-training code ----------------------------------------------------

TEST(TrainingSpecialCode, ReadsOnlyTheSixScrambledCodes)
{
    // The six codes are scrambled and read back, each giving its own number.
    for (const int32_t code : {1, 2, 3, 5, 13, 18})
        EXPECT_EQ(H::getSpecialTrain(PubF::EncodeStr(PubF::CStr(code))), code) << code;
    // Properly scrambled texts that are still refused. "4", "14" and "6" are items of the table
    // without a code, while "01" and " 5" have the value of a valid code but not its exact text,
    // so the match is by text and not by number.
    for (const char* plain : {"4", "14", "01", " 5", "6", "0", ""})
        EXPECT_EQ(H::getSpecialTrain(PubF::EncodeStr(Text(plain))), 0) << plain;
    EXPECT_EQ(H::getSpecialTrain(Text("")), 0);
    EXPECT_EQ(H::getSpecialTrain(Text("5")), 0);  // not scrambled
    // One character of the scrambled text changed: its check fails.
    std::u16string damaged(PubF::EncodeStr(Text("13")).View());
    // Picks whichever of two letters is not there already, so that the character is certain to
    // change whatever the scrambling produced.
    damaged[3] = damaged[3] == u'A' ? u'B' : u'A';
    EXPECT_EQ(H::getSpecialTrain(vx::String(damaged)), 0);
}

// --- The stable with a horse ---------------------------------------------------

class TrainingStable : public StableTest
{
protected:
    // Prepares a stable of three horses with 500 credits, a filled item table, the texts of
    // language 1 and a clock that stands still at noon on 10 May 2026. The expected credits and
    // finish texts in the tests are worked out from these numbers.
    void SetUp() override
    {
        StableTest::SetUp();
        // Has to come before any training is run: with the cleared table each item would cost
        // nothing and change nothing.
        TrainF::SetTranHorseItem();
        txtftest::Load(1);
        MsgBoxF::gMessageMode = 0;
        (*MsgBoxF::gMessage)[1] = "";
        SaveStable({101, 102, 103}, 500);
        H::gCurHORNo = 1;
        // Reset after SaveStable, whose own writing would otherwise be counted; from here the
        // counter shows the commits of the test alone.
        enginePrefs.saves = 0;
        SetClock(At(2026, 5, 10, 12, 0, 0));
        FillSceneTables();
    }
    // Puts back the statics that tests of this fixture change, since they outlive it: the message
    // mode, the display level, the frame time and the item table. The base fixture is taken down
    // last.
    void TearDown() override
    {
        MsgBoxF::gMessageMode = 0;
        PubF::gDisplayLevel = 0;
        RunV::gTimeElapsed = 0.0f;
        TrainF::ClassInit();
        StableTest::TearDown();
    }

    void SetClock(DateTime date)
    {
        now = date;
        // The function reads the member each time it is asked, so a later change of now is seen at
        // once. It holds a pointer to the fixture and must not be called after the fixture is
        // gone.
        GetGameEngine().localNowTicks = [this] { return now.ticks; };
    }
    // Moves on from the current value of now, so repeated calls add up.
    void Advance(int64_t seconds) { SetClock(Later(now, seconds)); }

    // The clip queues and clip names the stable scene set-up gives.
    void FillSceneTables()
    {
        // Each queue is a run of two-digit clip codes: "071320" is 07, 13 and 20. The position in
        // the list is the number by which the code under test looks a queue up, so the empty
        // places have to stay.
        const char* actions[21] = {"00", "", "", "", "", "", "", "", "20", "21", "22",
                                   "23", "24", "", "", "", "1320", "2408", "", "071320", "2408"};
        for (int32_t i = 0; i < 21; ++i)
            (*stable.lHorseAction)[i] = actions[i];
        (*stable.lRunHorseAction)[8] = "HRBigAddSp03";
        (*stable.lRunJockeyAction)[8] = "RdBigAddSp03";
    }

    // Runs frames of ms milliseconds for the given seconds of the clock.
    void Frames(int32_t count, float ms)
    {
        // The clock does not move here. The frame time drives the positions in the scene, while
        // the end of a training depends on now, so ten seconds' worth of frames end nothing until
        // Advance or SetClock is called.
        for (int32_t f = 0; f < count; ++f)
        {
            // Set again for each frame, because the step takes its length from this static and not
            // from an argument.
            RunV::gTimeElapsed = ms;
            stable.TrainingProcess();
        }
    }

    // Static so that the advice table can call it from lambdas that capture nothing and are stored
    // as plain function pointers.
    static void Energy(int32_t n, int32_t energy) { (*H::gHORAllowTrain)[n] = energy; }

    // The training's draws in order; the saves that follow draw their
    // records' fillers and keys, which take values of a fixed generator once
    // the planned values are used.
    void PlayRandomValues(std::deque<float> values)
    {
        // Held by a shared pointer because the engine keeps the function object and may copy it:
        // all copies then take from one queue, and no planned value is handed out twice.
        auto queue = std::make_shared<std::deque<float>>(std::move(values));
        // The fixed seed makes the values after the plan the same in each run.
        auto rest = std::make_shared<std::mt19937>(7u);
        // A plan that is too short does not fail by itself: the draws go on with the generator.
        // Tests that care about the number of draws therefore put a telling value at the place
        // where a shifted draw would show in the result.
        GetGameEngine().randomValue = [queue, rest] {
            if (queue->empty())
                return std::uniform_real_distribution<float>(0.0f, 0.999f)(*rest);
            const float value = queue->front();
            queue->pop_front();
            return value;
        };
    }

    // The time the device's clock shows to the code under test.
    DateTime now;
    // The object through which scenes are started and stepped. The horses' values are static
    // arrays of the class, so they are shared with the code that is called through H.
    HorseInfoF stable;
};

// --- Outcome -------------------------------------------------------------------

TEST_F(TrainingStable, AnExhaustedHorseSentToGallopLosesValuesAndPaysNothing)
{
    // An energy of 0 puts a gallop on the losing path. The gains in the item's row (speed +3, top
    // power +15) and its weight bounds of -5 to -2 are then replaced by the drawn losses.
    Energy(1, 0);
    (*H::gHORWeight)[1] = 1000;
    (*H::gHORMaxSpeed)[1] = 855;
    (*H::gHORBMaxSpeed)[1] = 950;
    (*H::gHORTopPower)[1] = 120;
    (*H::gHORAddMaxSpeed)[1] = 2;
    (*H::gHORAddTopPower)[1] = 0;
    (*H::gHORStarting)[1] = 41;
    // weight -30, speed -10 (held at 850), top power -149 (held at 0),
    // start -15, cornering -20, temper -10.
    PlayRandomValues({0.0f, 0.0f, 0.999f, 0.5f, 0.999f, 0.0f});
    // The six draws are used in the order listed above. Speed 855 - 10 = 845 is held at 850, a
    // hundred under the base of 950, and start 41 - 15 gives 26. Cornering and temper begin at the
    // fixture's 50 and 60.
    TrainF::HorseTraining(1, 7);
    EXPECT_EQ((*H::gHORWeight)[1], 970);
    EXPECT_EQ((*H::gHORMaxSpeed)[1], 850);
    EXPECT_EQ((*H::gHORTopPower)[1], 0);
    EXPECT_EQ((*H::gHORStarting)[1], 26);
    EXPECT_EQ((*H::gHORTurnRound)[1], 30);
    EXPECT_EQ((*H::gHORControl)[1], 50);
    EXPECT_EQ((*H::gHORAddMaxSpeed)[1], 0);
    EXPECT_EQ((*H::gHORAllowTrain)[1], 0);
    EXPECT_EQ((*H::gHORDistance)[1], 1600);
    EXPECT_EQ((*H::gHORCurTrain)[1], 7);
    // Eleven marks, one for each value compared before and after. The last two are energy and
    // weight: energy was 0 and stays 0, so its mark is 0, and weight fell, so its mark is 2.
    EXPECT_EQ((*H::gTrainChange)[1], Text("2~2~2~0~2~2~2~0~0~0~2~"));
    EXPECT_EQ(H::gCredits, 500);
    // The loss is saved although no credits were taken.
    EXPECT_EQ(enginePrefs.saves, 1);
}

TEST_F(TrainingStable, ACarrotFeedsAHorseWithNoEnergyAndIsCharged)
{
    // The same energy that makes a gallop fail does no harm here, because the item gives energy
    // instead of using it.
    Energy(1, 0);
    (*H::gHORWeight)[1] = 1000;
    PlayRandomValues({0.999f, 0.0f});  // weight +10, skill pair start and cornering
    TrainF::HorseTraining(1, 4);
    EXPECT_EQ((*H::gHORAllowTrain)[1], 2);
    EXPECT_EQ((*H::gHORWeight)[1], 1010);
    // The carrot's cost of 5 is taken from 500.
    EXPECT_EQ(H::gCredits, 495);
    // The last two marks are 1, for energy up from 0 to 2 and weight up from 1000 to 1010. The
    // pair draw was made, but the carrot's skill columns are 0, so no skill is marked.
    EXPECT_EQ((*H::gTrainChange)[1], Text("0~0~0~0~0~0~0~0~0~1~1~"));
    // Saved: a new start reads the fed horse and the charged credits back.
    StartAndLogIn();
    EXPECT_EQ((*H::gHORWeight)[1], 1010);
    EXPECT_EQ((*H::gHORAllowTrain)[1], 2);
    EXPECT_EQ((*H::gHORCurTrain)[1], 4);
    EXPECT_EQ(H::gCredits, 495);
}

TEST_F(TrainingStable, ABarrierTrialRaisesTheDrawnPairOfSkills)
{
    struct Case
    {
        float draw;
        int32_t start, cornering, temper;
    };
    // The second draw picks which two of the three skills gain the item's 3 points: a low value
    // start and cornering, a middle one cornering and temper, a high one start and temper.
    const Case cases[] = {{0.0f, 43, 53, 60}, {0.5f, 40, 53, 63}, {0.9f, 43, 50, 63}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.draw);
        // Must be above 0, or the horse would count as exhausted and lose values instead. The
        // trial uses 3, so 1 - 3 is held at 0, and the next round has to set it again.
        Energy(1, 1);
        (*H::gHORStarting)[1] = 40;
        (*H::gHORTurnRound)[1] = 50;
        (*H::gHORControl)[1] = 60;
        PlayRandomValues({0.0f, c.draw});
        TrainF::HorseTraining(1, 12);
        EXPECT_EQ((*H::gHORAllowTrain)[1], 0);
        EXPECT_EQ((*H::gHORStarting)[1], c.start);
        EXPECT_EQ((*H::gHORTurnRound)[1], c.cornering);
        EXPECT_EQ((*H::gHORControl)[1], c.temper);
    }
    // Held at 80, and the pair brought inside even by an item without skills.
    (*H::gHORStarting)[1] = 79;
    (*H::gHORTurnRound)[1] = 95;
    // The loop left the energy at 0, which would send this trial down the losing path.
    Energy(1, 5);
    PlayRandomValues({0.0f, 0.0f});
    // 79 + 3 = 82 and 95 + 3 = 98 are both held at 80.
    TrainF::HorseTraining(1, 12);
    EXPECT_EQ((*H::gHORStarting)[1], 80);
    EXPECT_EQ((*H::gHORTurnRound)[1], 80);
    (*H::gHORStarting)[1] = 95;
    PlayRandomValues({0.0f});  // Beer: no weight draw, one pair draw
    TrainF::HorseTraining(1, 2);
    EXPECT_EQ((*H::gHORStarting)[1], 80);
}

TEST_F(TrainingStable, DistanceStyleAndBonusesFollowTheirItems)
{
    (*H::gHORDistance)[1] = 2400;
    (*H::gHORMinDistance)[1] = 1600;
    (*H::gHORMaxDistance)[1] = 2400;
    PlayRandomValues({0.0f, 0.0f});
    TrainF::HorseTraining(1, 8);
    // The item takes off 200, and 2200 is stepped over, so 2400 becomes 2000.
    EXPECT_EQ((*H::gHORDistance)[1], 2000);

    // Lead Training on style 1: no draw for a running position.
    (*H::gHORRunningMethod)[1] = 1;
    (*H::gHORRMPos)[1] = 3;
    // Two draws are planned, for the weight and the skill pair. The style cannot go below 1, so it
    // does not change and the position of 3 must stay.
    PlayRandomValues({0.0f, 0.0f});
    TrainF::HorseTraining(1, 10);
    EXPECT_EQ((*H::gHORRunningMethod)[1], 1);
    EXPECT_EQ((*H::gHORRMPos)[1], 3);

    // On style 3 the style moves forward and a position is drawn for it.
    (*H::gHORRunningMethod)[1] = 3;
    // The running position is drawn from this seed text and not from the planned values. A known
    // seed lets the test work out the same position itself.
    PubF::gRndSeed = vx::String(std::string(120, '0'));
    TrainF::HorseTraining(1, 10);
    EXPECT_EQ((*H::gHORRunningMethod)[1], 2);
    // Set to the same text again, so that the test's own call starts where the training's call
    // started and must come to the same position.
    PubF::gRndSeed = vx::String(std::string(120, '0'));
    EXPECT_EQ((*H::gHORRMPos)[1], RunF::getRNDRMPos((*H::gHORGrade)[1], 2));
    PubF::gRndSeed = "";

    // Beer sets the speed bonus to its own value, not added.
    (*H::gHORAddMaxSpeed)[1] = 2;
    PlayRandomValues({0.0f});
    TrainF::HorseTraining(1, 2);
    // Beer's column holds 1. Adding would have given 3, and keeping the higher value would have
    // left 2.
    EXPECT_EQ((*H::gHORAddMaxSpeed)[1], 1);
}

// The horse's code names item 13, so feeding that item clears it. The cost of 30 is charged as for
// any other item, which leaves 470 of the 500 credits.
TEST_F(TrainingStable, FeedingTheSpecialItemUsesItUp)
{
    (*H::gHORSpecialTrain)[1] = PubF::EncodeStr(Text("13"));
    PlayRandomValues({0.0f, 0.0f});
    TrainF::HorseTraining(1, 13);
    EXPECT_EQ((*H::gHORSpecialTrain)[1], Text(""));
    EXPECT_EQ(H::gCredits, 470);
    StartAndLogIn();
    // Read after a new start, so the clearing must have reached the store and not just the arrays.
    EXPECT_EQ(H::getSpecialTrain((*H::gHORSpecialTrain)[1]), 0);
}

TEST_F(TrainingStable, AHorseOrItemOutsideTheArraysChangesAndChargesNothing)
{
    // A copy of the horse's whole record, so that a change to any of its fields shows.
    const auto before = Horse(1);
    PlayRandomValues({});
    // Horses just outside the slots on both sides, then items 0 and 19 on the two sides of the
    // table's 1 to 18. Both ways in are tried: the outcome alone, and the full start with its cost
    // check and scene.
    for (const auto& [horse, item] : std::vector<std::pair<int32_t, int32_t>>{{0, 4}, {51, 4}, {-1, 4}, {1, 0}, {1, 19}})
    {
        TrainF::HorseTraining(horse, item);
        stable.TrainingStart(horse, item, 10);
    }
    EXPECT_EQ(Horse(1), before);
    EXPECT_EQ(H::gCredits, 500);
    EXPECT_EQ(enginePrefs.saves, 0);
}

// --- Starting a training -------------------------------------------------------

TEST_F(TrainingStable, CreditsEqualToTheCostStartOneFewerOpenTheMessage)
{
    SaveStable({101}, 4);
    // SaveStable has just written the store, so the counter is cleared again.
    enginePrefs.saves = 0;
    stable.TrainingStart(1, 4, 10);
    EXPECT_EQ((*H::gHORCurTrain)[1], 0);
    EXPECT_EQ(MsgBoxF::gMessageMode, 1);
    // The number tells who speaks in the message box: 1 when credits are short, 2 when a piece of
    // gear cannot be raised, as the gear test shows.
    EXPECT_EQ(MsgBoxF::gMessagePeople, 1);
    EXPECT_EQ((*MsgBoxF::gMessage)[1], TxtF::MSG_NoCredit);
    EXPECT_EQ(enginePrefs.saves, 0);
    EXPECT_EQ(H::gCredits, 4);

    // Exactly the carrot's cost: the start is allowed and leaves 0, so the comparison refuses only
    // fewer credits than the cost.
    SaveStable({101}, 5);
    MsgBoxF::gMessageMode = 0;
    PlayRandomValues({0.0f, 0.0f});
    stable.TrainingStart(1, 4, 10);
    EXPECT_EQ((*H::gHORCurTrain)[1], 4);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    EXPECT_EQ(H::gCredits, 0);
}

TEST_F(TrainingStable, AFeedWalksTheHorseToItsFeedForLongerTheLessEnergyItHas)
{
    struct Case
    {
        int32_t energy;
        const char* queue;
        int32_t seconds;
    };
    // Ten seconds are asked for each time. The queue for energy 0 adds 5, the one for energy 3
    // adds 3, and the one for energy 5 adds nothing.
    for (const Case& c : {Case{0, "071320", 15}, Case{3, "1320", 13}, Case{5, "20", 10}})
    {
        SCOPED_TRACE(c.energy);
        (*H::gHORCurTrain)[1] = 0;
        (*H::gStableAction)[1] = "99";
        // The queue follows the energy the horse has before it is fed. With 3 the carrot brings it
        // to 5, and had the queue been chosen after that it would be "20" with 10 seconds, not
        // "1320" with 13.
        Energy(1, c.energy);
        PlayRandomValues({0.0f, 0.0f});
        stable.TrainingStart(1, 4, 10);
        EXPECT_EQ((*H::gStableAction)[1], Text(c.queue));
        EXPECT_EQ((*H::gHORTrainSecond)[1], c.seconds);
        // The finish time is counted with the lengthened duration, not with the ten seconds passed
        // in.
        EXPECT_EQ((*H::gHORTrainFinishTime)[1], PubF::DateToStr(Later(now, c.seconds)));
    }
    // The training state is saved with the horse.
    StartAndLogIn();
    EXPECT_EQ((*H::gHORCurTrain)[1], 4);
    // The last case of the loop, energy 5, is the one that was stored last.
    EXPECT_EQ((*H::gHORTrainSecond)[1], 10);
    EXPECT_EQ((*H::gHORTrainFinishTime)[1], Text("2026/05/10 12:00:10"));
}

TEST_F(TrainingStable, GrazingSendsTheHorseToTheMeadow)
{
    Energy(1, 0);
    (*H::gStable2Action)[1] = "1112";
    H::gHorseAnimationStop = false;
    PlayRandomValues({0.0f, 0.0f});
    stable.TrainingStart(1, 6, 15);
    // Energy is 0 here as in the first feeding case, yet grazing keeps the 15 seconds it was
    // given: the added walking time belongs to the feeds.
    EXPECT_EQ((*H::gHORTrainSecond)[1], 15);
    EXPECT_EQ((*H::gStable2Action)[1], Text(""));
    EXPECT_TRUE(H::gHorseAnimationStop);
    EXPECT_EQ(H::gRunHorsePos[1], VexelEngine::Vector3(2146.686f, -1087.168f, -127.537f));
}

TEST_F(TrainingStable, GallopsDrawTheirPaceAndNumbersBeforeTheOutcome)
{
    // Gallop in pairs: two horses' paces, four numbers, then the weight and
    // the skill pair of the outcome.
    PlayRandomValues({0.0f, 0.999f, 0.0f, 0.999f, 0.5f, 0.999f, 0.0f, 0.0f});
    // The first two draws go to the paces and the next four to the numbers below: 0.0 gives 5,
    // 0.999 gives 14 and 0.5 gives 10 in a range of 5 to 14, and the last 0.999 gives 1. Drawing
    // the outcome first would shift all of these.
    stable.TrainingStart(1, 7, 10);
    EXPECT_EQ((*H::gTrainRNDNo1)[1], 5);
    EXPECT_EQ((*H::gTrainRNDNo2)[1], 14);
    EXPECT_EQ((*H::gTrainRNDNo3)[1], 10);
    EXPECT_EQ((*H::gTrainRNDNo12)[1], 1);
    EXPECT_EQ((*H::gHORTrainSecond)[1], 10);
    EXPECT_EQ(H::gRunHorsePos[1], VexelEngine::Vector3(680.0f, 0.0f, -69.0f));
}

TEST_F(TrainingStable, LeadTrainingPreparesTwoHorsesAtTheLowLevelAndThreeAbove)
{
    for (const int32_t level : {0, 1})
    {
        SCOPED_TRACE(level);
        PubF::gDisplayLevel = level;
        (*H::gHORCurTrain)[1] = 0;
        (*H::gHORRunningMethod)[1] = 1;
        (*H::gHORWeight)[1] = 1000;
        (*H::gRunHorseDiff)[1] = 7.0f;
        // One draw for each horse prepared, two at level 0 and three at level 1. Style 1 is set so
        // that the outcome needs no draw for a new running position.
        std::deque<float> draws(size_t(level == 0 ? 2 : 3), 0.0f);
        draws.push_back(0.999f);  // the outcome's weight: -2
        draws.push_back(0.0f);
        PlayRandomValues(draws);
        stable.TrainingStart(1, 10, 10);
        // The weight shows whether the scene took exactly its share of the draws. One draw more or
        // fewer would hand a 0.0 to the weight, whose bounds are -5 to -2, and give 995 instead of
        // 998.
        EXPECT_EQ((*H::gHORWeight)[1], 998);
        EXPECT_EQ((*H::gRunHorseDiff)[1], 0.0f);
    }
}

TEST_F(TrainingStable, ABarrierTrialPreparesEverySlotOfTheScene)
{
    // Four places without models stand for the scene's horses and riders: the starting values must
    // be prepared even when there is no object to show.
    stable.lRunHorse.assign(4, nullptr);
    stable.lRunJockey.assign(4, nullptr);
    (*H::gHORWeight)[1] = 1000;
    // Eight draws go to the four places of the scene, then 0.999 to the weight and 0.0 to the
    // skill pair. The bounds are -30 to -20, so the weight loses 20; a draw out of step would give
    // 970.
    PlayRandomValues({0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.999f, 0.0f});
    stable.TrainingStart(1, 12, 10);
    EXPECT_EQ(H::gRunHorsePos[1], VexelEngine::Vector3(680.0f, 0.0f, -22.0f));
    EXPECT_EQ((*H::gHORWeight)[1], 980);
}

TEST_F(TrainingStable, AnItemNoButtonReachesChangesNoScene)
{
    (*H::gStableAction)[1] = "99";
    // Values that no scene uses, so that any touch by the start would show.
    H::gRunHorsePos[1] = VexelEngine::Vector3(1, 2, 3);
    H::gHorseAnimationStop = false;
    // The item's weight bounds are both 0, so no draw is made for the weight.
    PlayRandomValues({0.0f});  // the outcome's skill pair alone
    stable.TrainingStart(1, 14, 10);
    EXPECT_EQ((*H::gStableAction)[1], Text("99"));
    EXPECT_EQ(H::gRunHorsePos[1], VexelEngine::Vector3(1, 2, 3));
    EXPECT_FALSE(H::gHorseAnimationStop);
    EXPECT_EQ((*H::gHORTrainSecond)[1], 10);
}

TEST_F(TrainingStable, AFinishPastMidnightOnAMonthsLastDayIsTheNextMonthsFirst)
{
    // Five seconds before midnight, so a ten-second gallop ends five seconds into the next day,
    // month included.
    SetClock(At(2026, 1, 31, 23, 59, 55));
    PlayRandomValues({0, 0, 0, 0, 0, 0, 0, 0});
    stable.TrainingStart(1, 7, 10);
    EXPECT_EQ((*H::gHORTrainFinishTime)[1], Text("2026/02/01 00:00:05"));
}

// --- Progress -------------------------------------------------------------------

TEST_F(TrainingStable, ATrainingEndsInTheFirstSecondAfterItsFinishText)
{
    (*H::gHORCurTrain)[2] = 7;
    (*H::gHORTrainFinishTime)[2] = PubF::DateToStr(now);
    (*H::gHORTrainSecond)[2] = 10;
    (*H::gHORAgeTrain)[2] = 12;
    // The finish text has whole seconds and equals the clock, and that is not yet the end: the
    // clock must be past it.
    Frames(1, 20.0f);
    EXPECT_EQ((*H::gHORCurTrain)[2], 7);
    EXPECT_EQ(enginePrefs.saves, 0);
    Advance(1);
    // One second later the training is over: item, finish and duration are cleared, the ageing
    // counter goes from 12 to 13, and the horse is saved. Horse 2 is not the current one, so the
    // progress step has to look at the whole stable.
    Frames(1, 20.0f);
    EXPECT_EQ((*H::gHORCurTrain)[2], 0);
    EXPECT_EQ((*H::gHORTrainFinishTime)[2], Text(""));
    EXPECT_EQ((*H::gHORTrainSecond)[2], 0);
    EXPECT_EQ((*H::gHORAgeTrain)[2], 13);
    EXPECT_EQ(enginePrefs.saves, 1);
    // A rerun applies nothing twice.
    Frames(3, 20.0f);
    EXPECT_EQ((*H::gHORAgeTrain)[2], 13);
    EXPECT_EQ(enginePrefs.saves, 1);
    StartAndLogIn();
    EXPECT_EQ((*H::gHORCurTrain)[2], 0);
    EXPECT_EQ((*H::gHORAgeTrain)[2], 13);
    EXPECT_EQ((*H::gHORTrainFinishTime)[2], Text(""));
}

TEST_F(TrainingStable, TwoTrainingsEndingInOneFrameCommitTheStoreOnce)
{
    for (const int32_t n : {1, 3})
    {
        (*H::gHORCurTrain)[n] = 12;
        (*H::gHORTrainFinishTime)[n] = PubF::DateToStr(Later(now, -5));
    }
    (*H::gHORAgeTrain)[1] = 59;
    (*H::gHORAge)[1] = 3;
    (*H::gHORAgeTrain)[3] = 58;
    (*H::gHORAge)[3] = 3;
    // Both trainings ended five seconds ago, so a single frame has to finish them. The store is
    // committed after both and not once for each.
    Frames(1, 20.0f);
    EXPECT_EQ(enginePrefs.saves, 1);
    // The sixtieth training makes the horse a year older and starts the counter again: 59 + 1
    // turns age 3 into 4. Horse 3 reaches 59 and keeps its age.
    EXPECT_EQ((*H::gHORAge)[1], 4);
    EXPECT_EQ((*H::gHORAgeTrain)[1], 0);
    EXPECT_EQ((*H::gHORAge)[3], 3);
    EXPECT_EQ((*H::gHORAgeTrain)[3], 59);
    StartAndLogIn();
    EXPECT_EQ((*H::gHORAge)[1], 4);
    EXPECT_EQ((*H::gHORAgeTrain)[3], 59);
    EXPECT_EQ((*H::gHORCurTrain)[3], 0);
}

TEST_F(TrainingStable, TheEndOfAFeedPutsTheHorseBackToIdleByItsEnergy)
{
    struct Case
    {
        int32_t horse, energy;
        const char* queue;
    };
    // Energy 5 gives "24", energy 3 and 0 give "2408", and energy 8 gives "00". The energy is read
    // as it stands, since the feed added its share when the training was started and not at its
    // end.
    for (const Case& c : {Case{1, 5, "24"}, Case{1, 3, "2408"}, Case{1, 0, "2408"}, Case{2, 8, "00"}})
    {
        SCOPED_TRACE(c.energy);
        (*H::gHORCurTrain)[c.horse] = 4;
        (*H::gHORTrainFinishTime)[c.horse] = "";
        (*H::gStableAction)[c.horse] = "21";
        Energy(c.horse, c.energy);
        Frames(1, 20.0f);
        EXPECT_EQ((*H::gStableAction)[c.horse], Text(c.queue));
    }
}

TEST_F(TrainingStable, AFeedingHorseWithAnEmptyQueueGetsOneEatingClip)
{
    (*H::gHORCurTrain)[1] = 5;
    (*H::gHORTrainFinishTime)[1] = PubF::DateToStr(Later(now, 10));
    struct Case
    {
        std::deque<float> draws;
        const char* clip;
    };
    for (const Case& c : {Case{{0.25f}, "23"}, Case{{0.0f, 0.0f}, "21"}, Case{{0.9f, 0.9f}, "22"}})
    {
        (*H::gStableAction)[1] = "";
        // The draws choose among the eating clips: 0.25 gives "23", two low values "21" and two
        // high ones "22". The queue is emptied before each case, as a clip is added to an empty
        // queue only.
        PlayRandomValues(c.draws);
        Frames(1, 20.0f);
        EXPECT_EQ((*H::gStableAction)[1], Text(c.clip));
    }
    PlayRandomValues({});
    Frames(2, 20.0f);  // nothing while the queue is not empty
    EXPECT_EQ((*H::gStableAction)[1], Text("22"));
}

TEST_F(TrainingStable, GallopsRunTheStretchAndTheOthersFallBehind)
{
    // The four gallops whose scene is a run along the stretch, including the barrier trial on its
    // own lane.
    for (const int32_t item : {7, 10, 11, 12})
    {
        SCOPED_TRACE(item);
        (*H::gHORCurTrain)[1] = item;
        (*H::gHORTrainFinishTime)[1] = PubF::DateToStr(Later(now, 15));
        H::gRunHorsePos[1] = VexelEngine::Vector3(680.0f, 0.0f, item == 12 ? -22.0f : -69.0f);
        (*H::gRunHorseDiff)[1] = 0.0f;
        // A frame of 50 ms carries the horse 1.0667 further, which is about 21.33 a second.
        Frames(1, 50.0f);
        EXPECT_NEAR(H::gRunHorsePos[1].x, 681.0667f, 1e-3);
        // With the frame before, 200 frames of 50 ms: 680 + 213.33 = 893.33. The clock stands
        // still meanwhile, so the finish 15 seconds ahead does not arrive.
        Frames(199, 50.0f);  // 10 s in all
        EXPECT_NEAR(H::gRunHorsePos[1].x, 893.33f, 0.05);
        EXPECT_EQ(H::gRunHorsePos[1].z, item == 12 ? -22.0f : -69.0f);
        // The distance the others fall behind in ten seconds: 0.5 a second for item 10, 1.0 for
        // item 11, 0.3 for item 12, and nothing for a gallop in pairs.
        const float lag = item == 10 ? 5.0f : item == 11 ? 10.0f : item == 12 ? 3.0f : 0.0f;
        EXPECT_NEAR((*H::gRunHorseDiff)[1], lag, 1e-3);
    }
    // Past 1000 the run starts again from 680.
    H::gRunHorsePos[1].x = 999.5f;
    // 999.5 + 1.0667 passes 1000. The run begins again at exactly 680, and the part beyond 1000 is
    // dropped.
    Frames(1, 50.0f);
    EXPECT_EQ(H::gRunHorsePos[1].x, 680.0f);
}

TEST_F(TrainingStable, AGrazingHorseWalksTheMeadowAndStartsWhereItShould)
{
    (*H::gHORCurTrain)[1] = 6;
    (*H::gHORTrainFinishTime)[1] = PubF::DateToStr(Later(now, 15));
    (*H::gStableCurActionNo2)[1] = 11;
    H::gRunHorsePos[1] = VexelEngine::Vector3(2146.686f, -1087.168f, -117.25f);
    Frames(1, 100.0f);  // 0.016 further: not yet past
    EXPECT_NEAR(H::gRunHorsePos[1].z, -117.234f, 1e-4);
    // The second step of 0.016 would bring the horse to -117.218, which is past the end of the
    // walk, so it is put back to -133 exactly. The step after that, of a whole second, moves it by
    // 0.16.
    Frames(1, 100.0f);
    EXPECT_EQ(H::gRunHorsePos[1].z, -133.0f);
    Frames(1, 1000.0f);
    EXPECT_NEAR(H::gRunHorsePos[1].z, -132.84f, 1e-3);
    (*H::gStableCurActionNo2)[1] = 3;
    H::gRunHorsePos[1] = VexelEngine::Vector3(0.0f, 0.0f, 0.0f);
    // With another clip playing the horse is set to the starting place of the meadow, the same
    // position a grazing start gives, wherever it was before.
    Frames(1, 100.0f);
    EXPECT_EQ(H::gRunHorsePos[1], VexelEngine::Vector3(2146.686f, -1087.168f, -127.537f));
}

TEST_F(TrainingStable, AClockSetFarBackOrAFarFinishHoldsTheHorseNoLongerThanItsTraining)
{
    PlayRandomValues({0, 0, 0, 0, 0, 0, 0, 0});
    stable.TrainingStart(1, 7, 10);
    // Left alone, the finish of 2026 would keep the horse busy for a year.
    SetClock(At(2025, 5, 10, 12, 0, 0));  // a year back
    Frames(1, 20.0f);
    EXPECT_EQ((*H::gHORCurTrain)[1], 7);
    // The finish is set anew from the present clock and the training's own duration of 10 seconds,
    // so the horse waits one full training at most.
    EXPECT_EQ((*H::gHORTrainFinishTime)[1], Text("2025/05/10 12:00:10"));
    Advance(11);
    Frames(1, 20.0f);
    EXPECT_EQ((*H::gHORCurTrain)[1], 0);

    // A stored finish in the far future and a duration out of all range.
    (*H::gHORCurTrain)[2] = 9;
    (*H::gHORTrainFinishTime)[2] = "9999/12/31 23:59:59";
    (*H::gHORTrainSecond)[2] = INT32_MAX;
    Frames(1, 20.0f);
    // The stored duration is no use as a limit here, so the longest training there is takes its
    // place.
    EXPECT_EQ((*H::gHORTrainFinishTime)[2], PubF::DateToStr(Later(now, H::kLongestTrainingSecond)));
    // One second more than the limit, since a training does not end within its finish second
    // itself.
    Advance(H::kLongestTrainingSecond + 1);
    Frames(1, 20.0f);
    EXPECT_EQ((*H::gHORCurTrain)[2], 0);
}

TEST_F(TrainingStable, AnEmptyOrDamagedFinishEndsTheTrainingAndACounterAtItsLimitDoesNotWrap)
{
    // Besides a text that is no date, there is one with a month, day and hour out of range and one
    // that is a digit short. None gives a time to wait for, so the training ends in the first
    // frame.
    for (const char* finish : {"", "garbage", "2026/13/45 99:99:99", "2026/05/10 12:00:1"})
    {
        SCOPED_TRACE(finish);
        (*H::gHORCurTrain)[3] = 8;
        (*H::gHORTrainFinishTime)[3] = finish;
        (*H::gHORAgeTrain)[3] = 0;
        Frames(1, 20.0f);
        EXPECT_EQ((*H::gHORCurTrain)[3], 0);
    }
    (*H::gHORCurTrain)[3] = 8;
    (*H::gHORAgeTrain)[3] = INT32_MAX;
    (*H::gHORAge)[3] = INT32_MAX;
    // The counter passes its limit and returns to 0 without 1 being added to INT32_MAX, and the
    // age stays at the largest value instead of turning negative.
    Frames(1, 20.0f);
    EXPECT_EQ((*H::gHORAgeTrain)[3], 0);
    EXPECT_EQ((*H::gHORAge)[3], INT32_MAX);
}

// A stored training item below 0 (a damaged or edited record) was never
// ended, and the horse it held stayed busy for good: no training, race or
// retirement could be started on it again.
TEST_F(TrainingStable, ANegativeStoredItemEndsAsADamagedOneDoes)
{
    // A plain negative number, the barrier trial's number with its sign turned, and the lowest
    // value there is, which cannot be negated in 32 bits.
    for (const int32_t item : {-1, -12, INT32_MIN})
    {
        SCOPED_TRACE(item);
        (*H::gHORCurTrain)[3] = item;
        (*H::gHORTrainFinishTime)[3] = "";
        (*H::gHORAgeTrain)[3] = 20;
        H::SaveHorseInfo(3);
        SaveSequence();
        StartAndLogIn();
        // Proves that the negative item came through the store unchanged. If loading had already
        // cleared it, the check of the progress step below would show nothing.
        ASSERT_EQ((*H::gHORCurTrain)[3], item);
        // The saving just above raised the counter, and only the frame's own commit is to be
        // counted.
        enginePrefs.saves = 0;
        Frames(1, 20.0f);
        EXPECT_EQ((*H::gHORCurTrain)[3], 0);
        EXPECT_EQ((*H::gHORAgeTrain)[3], 21);
        EXPECT_EQ(enginePrefs.saves, 1);
        StartAndLogIn();
        EXPECT_EQ((*H::gHORCurTrain)[3], 0);
        // Ending the damaged training must not cost the player the horse.
        EXPECT_EQ(H::gUserNoofHorse, 3);
    }
}

TEST_F(TrainingStable, AHorseMovedByARetirementKeepsItsTrainingAndEndsItInItsNewSlot)
{
    (*H::gHORCurTrain)[3] = 11;
    const vx::String finish = PubF::DateToStr(Later(now, 10));
    (*H::gHORTrainFinishTime)[3] = finish;
    (*H::gHORAgeTrain)[3] = 20;
    H::gCurHORNo = 2;
    // Retires the current horse, number 2, so horse 3 moves down into its slot. Item, finish time
    // and ageing counter have to move together, or the training would end on the wrong horse or
    // not at all.
    H::RetireHorse();
    EXPECT_EQ((*H::gHORCurTrain)[2], 11);
    EXPECT_EQ((*H::gHORTrainFinishTime)[2], finish);
    Advance(11);
    Frames(1, 20.0f);
    EXPECT_EQ((*H::gHORCurTrain)[2], 0);
    EXPECT_EQ((*H::gHORAgeTrain)[2], 21);
}

// --- Trainer's advice --------------------------------------------------------------

TEST_F(TrainingStable, TheTrainerAdvisesByTheFirstRuleThatHolds)
{
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table can capture nothing; they change
        // the static arrays of horse 1 directly.
        void (*change)();
        int32_t status;
        std::string line0, line1;
    };
    // A horse that passes every rule: at its base speed and top power.
    auto fit = [] {
        (*H::gHORAge)[1] = 5;
        (*H::gHORAgeRace)[1] = 5;
        (*H::gHORPeriod)[1] = "30406";
        Energy(1, 5);
        (*H::gHORWeight)[1] = 470;
        (*H::gHORBWeight1)[1] = 450;
        (*H::gHORBWeight2)[1] = 480;
        (*H::gHORMaxSpeed)[1] = 950;
        (*H::gHORBMaxSpeed)[1] = 950;
        (*H::gHORTopPower)[1] = 350;
        (*H::gHORBTopPower)[1] = 350;
        (*H::gHORStarting)[1] = 70;
        (*H::gHORTurnRound)[1] = 70;
        (*H::gHORControl)[1] = 70;
    };
    // The case of age 10 also has no energy, which shows that retirement is judged before
    // exhaustion. Weight may lie 20 outside 450 to 480, so 430 and 500 pass while 429 and 501 do
    // not. The three skills must add up to 210, three times 70. With the damaged bounds, adding 20
    // to INT32_MAX or taking 20 from INT32_MIN must not wrap round and turn into advice.
    const Case cases[] = {
        {"fit", [] {}, 0, "Your horse is very fit", "You can enroll to race"},
        {"age 10", [] { (*H::gHORAge)[1] = 10; Energy(1, -1); }, 2, "Horse is 10yo, please retire", ""},
        {"past its peak", [] { (*H::gHORPeriod)[1] = "10406"; (*H::gHORAge)[1] = 8; }, 2,
         "Horse already past its peak, suggest to retire", ""},
        {"exhausted", [] { Energy(1, -1); }, 1, "Your horse is exhausted.", "Suggest to feed : Grazing"},
        {"energy 0", [] { Energy(1, 0); }, 1, "Your horse is lack of energy.", "Suggest to feed : Carrot"},
        {"energy 4", [] { Energy(1, 4); }, 1, "Your horse is lack of energy.", "Suggest to feed : Carrot"},
        {"20 under", [] { (*H::gHORWeight)[1] = 430; }, 0, "Your horse is very fit", "You can enroll to race"},
        {"21 under", [] { (*H::gHORWeight)[1] = 429; }, 1, "Your horse is underweight", "Suggest to feed : Carrot"},
        {"20 over", [] { (*H::gHORWeight)[1] = 500; }, 0, "Your horse is very fit", "You can enroll to race"},
        {"21 over", [] { (*H::gHORWeight)[1] = 501; }, 1, "Your horse is overweight", "Suggest to train : Barrier Trial"},
        {"below its speed", [] { (*H::gHORMaxSpeed)[1] = 949; }, 1, "Suggest to train : Gallop in pairs", ""},
        {"below its top power", [] { (*H::gHORTopPower)[1] = 349; }, 1, "Suggest to train : Gallop in pairs", ""},
        {"skills 210", [] { (*H::gHORControl)[1] = 70; }, 0, "Your horse is very fit", "You can enroll to race"},
        {"skills 209", [] { (*H::gHORControl)[1] = 69; }, 1, "Suggest to train : Barrier Trial", ""},
        {"above its base", [] { (*H::gHORMaxSpeed)[1] = 951; }, 0, "", ""},
        {"damaged weight bound", [] { (*H::gHORBWeight2)[1] = INT32_MAX; (*H::gHORBWeight1)[1] = INT32_MIN; }, 0,
         "Your horse is very fit", "You can enroll to race"},
    };
    H::gCurHORNo = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Called before each change because the arrays keep what the case before wrote, and two
        // changes at once would let the wrong rule answer.
        fit();
        c.change();
        H::getTrainerMsg();
        EXPECT_EQ(H::gTrainerStatus, c.status);
        EXPECT_EQ((*H::gTrainerMsg)[0].ToUTF8(), c.line0);
        EXPECT_EQ((*H::gTrainerMsg)[1].ToUTF8(), c.line1);
    }
    // In another language the same advice in its words.
    fit();
    Energy(1, 0);
    // The lines are put together from the texts loaded at the time of the call, so the language
    // has to be changed first.
    txtftest::Load(2);
    H::getTrainerMsg();
    EXPECT_EQ((*H::gTrainerMsg)[0], TxtF::TRM_Msg6);
    EXPECT_EQ((*H::gTrainerMsg)[1], TxtF::TRM_Msg1 + TxtF::BTN_Carrot);
    // Makes sure the second language really has other words; otherwise the comparison with the
    // loaded text would prove nothing.
    EXPECT_NE((*H::gTrainerMsg)[0].ToUTF8(), "Your horse is lack of energy.");
    txtftest::Load(1);
}

TEST_F(TrainingStable, ATrainingsEndAndARetirementRefreshTheAdviceOfTheCurrentHorse)
{
    H::gCurHORNo = 1;
    Energy(1, 0);
    (*H::gHORCurTrain)[1] = 7;
    (*H::gHORTrainFinishTime)[1] = "";
    // The test never calls getTrainerMsg itself: the end of the training has to refresh the
    // advice.
    Frames(1, 20.0f);
    EXPECT_EQ((*H::gTrainerMsg)[0], TxtF::TRM_Msg6);

    // Retiring horse 2 of 3 leaves slot 2 current, now the former horse 3.
    (*H::gHORAge)[3] = 11;
    // Horse 3 is 11 years old and moves into slot 2. The current number stays the same but names
    // another horse, so the advice has to be worked out again.
    H::gCurHORNo = 2;
    H::RetireHorse();
    EXPECT_EQ(H::gCurHORNo, 2);
    EXPECT_EQ((*H::gHORID)[2], 103);
    EXPECT_EQ(H::gTrainerStatus, 2);
    EXPECT_EQ((*H::gTrainerMsg)[0], TxtF::TRM_Msg3);

    // Retiring the last two leaves slot 0, whose empty record lacks energy.
    H::RetireHorse();
    EXPECT_EQ(H::gCurHORNo, 1);
    H::RetireHorse();
    EXPECT_EQ(H::gCurHORNo, 0);
    EXPECT_EQ(H::gTrainerStatus, 1);
    EXPECT_EQ((*H::gTrainerMsg)[0], TxtF::TRM_Msg6);
}

// --- Cup wins ---------------------------------------------------------------------

class TrainingCupWins : public TrainingStable
{
protected:
    void SetUp() override
    {
        TrainingStable::SetUp();
        // The races' classes and regions come from these tables, and both the list under test and
        // the helper below read them.
        ComHorseF::LoadAll();
    }
    void TearDown() override
    {
        // Tables and tab number are static, so both are put back for the tests that follow.
        ComHorseF::ClassInit();
        H::gHorseDetailClass = 1;
        TrainingStable::TearDown();
    }
    // The races of the programme in a class tab's group, in race order.
    static std::vector<int32_t> RacesOfTab(int32_t tab)
    {
        std::vector<int32_t> races;
        for (int32_t r = 1; r <= 60; ++r)
        {
            const int32_t raceClass = int32_t(PubF::Val(ComHorseF::getRaceListValue(r, 6)));
            const int32_t region = int32_t(PubF::Val(ComHorseF::getRaceListValue(r, 7)));
            // Tabs 1 and 2 share class 8 and are told apart by the region, 1 or 0. Tabs 3 and 4 go
            // by class alone, whatever the region.
            if ((tab == 1 && raceClass == 8 && region == 1) || (tab == 2 && raceClass == 8 && region == 0) ||
                (tab == 3 && raceClass == 7) || (tab == 4 && raceClass == 6))
                races.push_back(r);
        }
        return races;
    }
    static std::vector<int32_t> Listed()
    {
        std::vector<int32_t> listed;
        // The list counts from 1, and places above the count are not part of it.
        for (int32_t k = 1; k <= H::gHorseCupWinCount; ++k)
            listed.push_back((*H::gHorseCupWinList)[k]);
        return listed;
    }
    static vx::String Wins(const std::vector<int32_t>& races)
    {
        vx::String text = "";
        // Each race takes two digits, so race 5 is written "05"; without the zero the pairs after
        // it would be read wrongly.
        for (const int32_t r : races)
            text += vx::String((r < 10 ? "0" : "") + std::to_string(r));
        return text;
    }
};

TEST_F(TrainingCupWins, ListTheCurrentHorsesWinsOfTheTabInTheirOrder)
{
    // The tests take the first two races of a tab by index, so a tab with fewer would have them
    // read past the end.
    for (int32_t tab = 1; tab <= 4; ++tab)
        ASSERT_GE(RacesOfTab(tab).size(), 2u) << tab;
    const std::vector<int32_t> g2 = RacesOfTab(3), g3 = RacesOfTab(4), intl = RacesOfTab(1);
    H::gCurHORNo = 1;
    // A G3 race between two G2 wins, the later G2 first; one G2 won twice.
    (*H::gHORWinCupRace)[1] = Wins({g2[1], g3[0], g2[0], g2[1], intl[0]});
    H::gListStartNo = 10;
    H::gHorseDetailClass = 3;
    H::getWinCupList();
    // The list keeps the order of the wins, not that of the programme, and a race won twice
    // appears twice.
    EXPECT_EQ(Listed(), (std::vector<int32_t>{g2[1], g2[0], g2[1]}));
    EXPECT_EQ(H::gListStartNo, 1);
    H::gHorseDetailClass = 1;
    H::getWinCupList();
    EXPECT_EQ(Listed(), std::vector<int32_t>{intl[0]});
    // No tab has the number 5, so no race matches. The first place is also cleared, so no earlier
    // win is left behind.
    H::gHorseDetailClass = 5;
    H::getWinCupList();
    EXPECT_EQ(H::gHorseCupWinCount, 0);
    EXPECT_EQ((*H::gHorseCupWinList)[1], 0);
}

TEST_F(TrainingCupWins, SelectingAnotherHorseWorksOutItsListAdviceAndChampionship)
{
    const std::vector<int32_t> g3 = RacesOfTab(4);
    // The tab is chosen before the change of horse and applies to the new horse too, so its one
    // win of this tab is listed.
    H::gHorseDetailClass = 4;
    H::gCurHORNo = 1;
    (*H::gHORWinCupRace)[1] = "";
    (*H::gHORWinCupRace)[2] = Wins({g3[0]});
    (*H::gHORAge)[2] = 10;
    (*H::gHORSex)[2] = "F";
    (*H::gHORBornDate)[2] = "2023/03/01 00:00:00";
    (*H::gEventStartDate)[1] = "2023/01/01 00:00:00";
    (*H::gEventEndDate)[1] = "2023/12/31 00:00:00";
    (*H::gEventEvent)[1] = 10;
    (*H::gEventActualStartDate)[1] = Later(now, -60);
    (*H::gEventActualEndDate)[1] = Later(now, 60);
    H::gHorseAnimationStop = false;
    H::ChangeCurHORNo(2);
    EXPECT_TRUE(H::gHorseAnimationStop);
    EXPECT_EQ(Listed(), std::vector<int32_t>{g3[0]});
    EXPECT_EQ(H::gTrainerStatus, 2);
    // Code 10 asks for a mare born inside the event's window, and horse 2 was made one above.
    EXPECT_EQ(H::gHorseChamp, 10);
    EXPECT_EQ(H::gHorseDetailChamp, 1);
    // The same horse again changes nothing.
    (*H::gHORWinCupRace)[2] = "";
    // The win text was emptied just before, so the count of 1 shows that choosing the current
    // horse again works nothing out.
    H::ChangeCurHORNo(2);
    EXPECT_EQ(H::gHorseCupWinCount, 1);
}

// The championships a horse may enter: each code's entry rule, the birth
// window with both its ends, the opening and closing moments, and the
// first slot that qualifies the horse.
TEST_F(TrainingCupWins, ChampionshipsTakeTheFirstRunningEventWhoseRuleAndBirthWindowTheHorsePasses)
{
    // Computer-table entries of grade 5 and of grade 4.
    int32_t tableFive = 0, tableFour = 0;
    // Looks for one entry of each grade instead of naming fixed numbers, and stops as soon as both
    // are found.
    for (int32_t id = 1; id <= 862 && (tableFive == 0 || tableFour == 0); ++id)
    {
        const int32_t grade = int32_t(PubF::Val(ComHorseF::getHorseValue(id, 0)));
        if (grade == 5 && tableFive == 0)
            tableFive = id;
        if (grade == 4 && tableFour == 0)
            tableFour = id;
    }
    ASSERT_GT(tableFive, 0);
    ASSERT_GT(tableFour, 0);
    // Fills one event slot with a birth window of the whole of 2023 and with opening and closing
    // moments counted in seconds from now. Left out, they give an event that is running.
    const auto event = [this](int32_t i, int32_t code, int64_t opensIn = -60, int64_t closesIn = 60) {
        (*H::gEventStartDate)[i] = "2023/01/01 00:00:00";
        (*H::gEventEndDate)[i] = "2023/12/31 00:00:00";
        (*H::gEventEvent)[i] = code;
        (*H::gEventActualStartDate)[i] = Later(now, opensIn);
        (*H::gEventActualEndDate)[i] = Later(now, closesIn);
    };
    // Inside this test the name stands for this record and hides the fixture's helper of the same
    // name.
    struct Horse
    {
        int32_t grade, id, shortest, longest;
        const char* sex;
        const char* born;
    };
    // Passes the birth window but none of the entry rules: neither 5 nor 4 stars, not a mare, and
    // a distance range of a single value. Each case changes just what its rule looks at.
    const Horse plain{3, tableFour, 1200, 1200, "M", "2023/03/01 00:00:00"};
    struct Case
    {
        const char* name;
        Horse horse;
        std::vector<int32_t> codes;  // slots 1, 2, ...
        int32_t expected;
    };
    // The star codes 9 and 14 need the horse's own grade and that of its table entry to agree. A
    // distance code needs the horse's range to cover the whole of its own: 1000 to 1400 for 11,
    // 1600 to 1800 for 12, 1800 to 2400 for 13. That is why 1001 to 2400 is refused for the
    // sprint, though it reaches far beyond 1400.
    const Case cases[] = {
        {"5 stars", {5, tableFive, 1200, 1200, "M", plain.born}, {9}, 9},
        {"5 stars of a 4-star table entry", {5, tableFour, 1200, 1200, "M", plain.born}, {9}, 0},
        {"4 stars", {4, tableFour, 1200, 1200, "M", plain.born}, {14}, 14},
        {"4 stars of a 5-star table entry", {4, tableFive, 1200, 1200, "M", plain.born}, {14}, 0},
        {"a mare", {3, tableFour, 1200, 1200, "F", plain.born}, {10}, 10},
        {"a lower-case f", {3, tableFour, 1200, 1200, "f", plain.born}, {10}, 0},
        {"sprint, exactly 1000 to 1400", {3, tableFour, 1000, 1400, "M", plain.born}, {11}, 11},
        {"sprint from 1001", {3, tableFour, 1001, 2400, "M", plain.born}, {11}, 0},
        {"mile", {3, tableFour, 1600, 1800, "M", plain.born}, {12}, 12},
        {"mile short of 1800", {3, tableFour, 1600, 1799, "M", plain.born}, {12}, 0},
        {"stamina", {3, tableFour, 1800, 2400, "M", plain.born}, {13}, 13},
        {"stamina from 1801", {3, tableFour, 1801, 2400, "M", plain.born}, {13}, 0},
        {"an unknown code", plain, {15}, 0},
        {"born on the window's first day", {3, tableFour, 1200, 1200, "F", "2023/01/01 00:00:00"}, {10}, 10},
        {"born on its last", {3, tableFour, 1200, 1200, "F", "2023/12/31 00:00:00"}, {10}, 10},
        {"born a second after it", {3, tableFour, 1200, 1200, "F", "2023/12/31 00:00:01"}, {10}, 0},
        {"the first slot that qualifies", {3, tableFour, 1000, 1400, "F", plain.born}, {11, 10}, 11},
        {"a slot that does not, then one that does", {3, tableFour, 1000, 1400, "M", plain.born}, {10, 11}, 11},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears all ten slots, so that no event of the case before can qualify the horse.
        for (int32_t i = 1; i <= 10; ++i)
        {
            (*H::gEventStartDate)[i] = "";
            (*H::gEventEndDate)[i] = "";
            (*H::gEventEvent)[i] = 0;
        }
        for (size_t k = 0; k < c.codes.size(); ++k)
            event(int32_t(k) + 1, c.codes[k]);
        (*H::gHORGrade)[2] = c.horse.grade;
        (*H::gHORID)[2] = c.horse.id;
        (*H::gHORMinDistance)[2] = c.horse.shortest;
        (*H::gHORMaxDistance)[2] = c.horse.longest;
        (*H::gHORSex)[2] = c.horse.sex;
        (*H::gHORBornDate)[2] = c.horse.born;
        // Set to the opposite of what is expected, so the check below passes only if the call
        // writes the flag itself, in both directions.
        H::gHorseDetailChamp = c.expected > 0 ? 0 : 1;
        EXPECT_EQ(H::CheckHorseChamp(2), c.expected);
        EXPECT_EQ(H::gHorseDetailChamp, c.expected > 0 ? 1 : 0);
    }
    // A window that covers the birth date but has closed, or not opened yet.
    (*H::gEventStartDate)[2] = "";
    (*H::gHORSex)[2] = "F";
    (*H::gHORBornDate)[2] = plain.born;
    // The window closed one second ago; the next one opens in one second.
    event(1, 10, -120, -1);
    EXPECT_EQ(H::CheckHorseChamp(2), 0);
    event(1, 10, 1, 120);
    EXPECT_EQ(H::CheckHorseChamp(2), 0);
    event(1, 10, 0, 0);
    EXPECT_EQ(H::CheckHorseChamp(2), 10) << "both moments count as inside";
}

TEST_F(TrainingCupWins, EmptyOddDamagedAndOverlongWinTexts)
{
    H::gCurHORNo = 1;
    H::gHorseDetailClass = 4;
    (*H::gHORWinCupRace)[1] = "";
    H::getWinCupList();
    EXPECT_EQ(H::gHorseCupWinCount, 0);
    // An odd length ends with a one-digit race; "xx" and "99" name no race.
    const int32_t single = [] {
        // Takes the first race with a one-digit number. If the tab has none, the result is 0 and
        // the check of the odd length is left out.
        for (int32_t r : RacesOfTab(4))
            if (r < 10)
                return r;
        return 0;
    }();
    if (single > 0)
    {
        (*H::gHORWinCupRace)[1] = vx::String("xx99") + PubF::CStr(single);
        // The text is read in pairs, "xx", "99" and then the lone digit. The first two match no
        // race and are passed over without ending the reading.
        H::getWinCupList();
        EXPECT_EQ(Listed(), std::vector<int32_t>{single});
    }
    // More than 54 matching wins: the first 54.
    const std::vector<int32_t> g3 = RacesOfTab(4);
    std::vector<int32_t> many;
    for (int32_t k = 0; k < 70; ++k)
        many.push_back(g3[size_t(k) % g3.size()]);
    (*H::gHORWinCupRace)[1] = Wins(many);
    H::getWinCupList();
    // The list has room for 54 wins, and the other 16 must not be written beyond its end.
    EXPECT_EQ(H::gHorseCupWinCount, 54);
    EXPECT_EQ(Listed(), std::vector<int32_t>(many.begin(), many.begin() + 54));
}

// --- Dated events -------------------------------------------------------------------

TEST_F(TrainingStable, AnEventIsOnOnlyInsideTheWindowOfItsFirstRow)
{
    // No event row is filled yet, so no code may count as running.
    for (int32_t code = 1; code <= 15; ++code)
        EXPECT_FALSE(H::CheckEvent(code)) << code;
    // Fills one event row with its opening and closing moments in seconds from now. They are fixed
    // when the row is made and do not move when the clock is advanced afterwards.
    auto row = [this](int32_t i, int32_t code, int64_t opensIn, int64_t closesIn, const char* startText) {
        (*H::gEventStartDate)[i] = startText;
        (*H::gEventEndDate)[i] = "2026/06/01";
        (*H::gEventEvent)[i] = code;
        (*H::gEventActualStartDate)[i] = Later(now, opensIn);
        (*H::gEventActualEndDate)[i] = Later(now, closesIn);
    };
    row(1, 3, 60, 3600, "2026/05/01");
    EXPECT_FALSE(H::CheckEvent(3));
    // Exactly the opening moment, which already counts as inside.
    Advance(60);
    EXPECT_TRUE(H::CheckEvent(3));
    Advance(3540);  // exactly the closing moment
    EXPECT_TRUE(H::CheckEvent(3));
    // A single tick past the closing moment, the smallest step there is, ends the event.
    GetGameEngine().localNowTicks = [this] { return now.ticks + 1; };
    EXPECT_FALSE(H::CheckEvent(3));
    // Puts the plain clock back in place of the one that runs a tick ahead; otherwise the checks
    // below would be a tick off.
    SetClock(now);

    // A row without a start text is ignored; a later row with one counts.
    row(2, 4, -10, 10, "");
    EXPECT_FALSE(H::CheckEvent(4));
    row(6, 4, -10, 10, "2026/05/01");
    EXPECT_TRUE(H::CheckEvent(4));
    // Only the first row of a code: a closed row 2 hides an open row 5.
    row(2, 8, -100, -10, "2026/05/01");
    row(5, 8, -10, 10, "2026/05/01");
    // Row 5 is running, but the search stops at the first row with the code, and that one closed
    // ten seconds ago.
    EXPECT_FALSE(H::CheckEvent(8));
}

// --- Gear ----------------------------------------------------------------------------

TEST_F(TrainingStable, GearLevelsAreBoughtOneAtATimeUpToTheirCeiling)
{
    H::gCurHORNo = 1;
    // References to the horses' own arrays and not copies, so writing through them changes the
    // stable the prices are worked out from.
    const vx::Ref<vx::Array<int32_t>> owned[] = {H::gHORHA, H::gHORHB, H::gHORHC, H::gHORHD};
    const vx::Ref<vx::Array<int32_t>> ceilings[] = {H::gHORItemALevel, H::gHORItemBLevel, H::gHORItemCLevel,
                                                    H::gHORItemDLevel};
    for (int32_t k = 0; k < 4; ++k)
    {
        (*owned[k])[1] = 0;
        (*ceilings[k])[1] = 1;
        // The price of the first level is the same for all four kinds of gear while the level is
        // below its ceiling.
        EXPECT_EQ(H::getItemCredits(k + 1), Text("2")) << k;
    }
    // There are kinds 1 to 4, so the numbers on either side have no price.
    EXPECT_EQ(H::getItemCredits(0), Text("-"));
    EXPECT_EQ(H::getItemCredits(5), Text("-"));
    H::BuyItem(1);
    EXPECT_EQ((*H::gHORHA)[1], 1);
    // Level 1 is the ceiling set above, so nothing more is for sale and the price turns to "-".
    EXPECT_EQ(H::getItemCredits(1), Text("-"));
    EXPECT_EQ(H::gCredits, 498);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);

    // Nothing left under a ceiling below 5, and at the top.
    H::BuyItem(1);
    // A ceiling below 5 and a full level 5 give different messages, because only the first can
    // still be raised. Neither charges any credits.
    EXPECT_EQ((*MsgBoxF::gMessage)[1], TxtF::MSG_NotUpgradeItem);
    EXPECT_EQ(MsgBoxF::gMessagePeople, 2);
    EXPECT_EQ((*H::gHORHA)[1], 1);
    EXPECT_EQ(H::gCredits, 498);
    MsgBoxF::gMessageMode = 0;
    (*H::gHORItemBLevel)[1] = 5;
    // Added up from what each purchase really takes, to be compared with the prices shown: 2 + 5 +
    // 10 + 15 + 20 = 52.
    int64_t paid = 0;
    const char* prices[] = {"2", "5", "10", "15", "20"};
    for (int32_t level = 0; level < 5; ++level)
    {
        EXPECT_EQ(H::getItemCredits(2), Text(prices[level]));
        const int64_t before = H::gCredits;
        H::BuyItem(2);
        paid += before - H::gCredits;
    }
    EXPECT_EQ(paid, 52);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
    H::BuyItem(2);
    EXPECT_EQ((*MsgBoxF::gMessage)[1], TxtF::MSG_ItemIsTop);
    EXPECT_EQ((*H::gHORHB)[1], 5);
    // Saved with the horse and the credits.
    StartAndLogIn();
    EXPECT_EQ((*H::gHORHA)[1], 1);
    EXPECT_EQ((*H::gHORHB)[1], 5);
    // Both kinds of gear were paid for: 500 - 2 - 52 = 446.
    EXPECT_EQ(H::gCredits, 500 - 2 - 52);
}

TEST_F(TrainingStable, AGearLevelCostingExactlyTheCreditsIsBoughtOneMoreIsRefused)
{
    // One credit short of the 10 that the step from level 2 to level 3 costs.
    SaveStable({101}, 9);
    H::gCurHORNo = 1;
    (*H::gHORHC)[1] = 2;
    (*H::gHORItemCLevel)[1] = 4;
    EXPECT_EQ(H::getItemCredits(3), Text("10"));
    enginePrefs.saves = 0;
    H::BuyItem(3);
    EXPECT_EQ((*MsgBoxF::gMessage)[1], TxtF::MSG_NoCredit);
    EXPECT_EQ(MsgBoxF::gMessagePeople, 1);
    EXPECT_EQ((*H::gHORHC)[1], 2);
    EXPECT_EQ(enginePrefs.saves, 0);
    // The stable is stored anew with 10 credits, which is why the level and its ceiling are set
    // again afterwards.
    SaveStable({101}, 10);
    (*H::gHORHC)[1] = 2;
    (*H::gHORItemCLevel)[1] = 4;
    MsgBoxF::gMessageMode = 0;
    H::BuyItem(3);
    EXPECT_EQ((*H::gHORHC)[1], 3);
    EXPECT_EQ(H::gCredits, 0);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);
}

// --- Posting to the social network --------------------------------------------------

class TrainingPosting : public TrainingStable
{
protected:
    // Starts with no post under way, an idle service, no offer of credits and the jockey side
    // open. These are statics, so the same values are put back in TearDown.
    void SetUp() override
    {
        TrainingStable::SetUp();
        FBF::ClassInit();
        New_ResultLogger::gFBLoginStatus = 0;
        H::gPostStatus = 0;
        H::gPostFacebook = false;
        H::gPostFBProcessGet20Credits = false;
        LangF::gOpenJockey = true;
    }
    void TearDown() override
    {
        FBF::ClassInit();
        New_ResultLogger::gFBLoginStatus = 0;
        LangF::gOpenJockey = true;
        ComHorseF::ClassInit();
        TrainingStable::TearDown();
    }
    // One step of the posting; a request handed to the service (a new
    // log-in asked of the social network's plug-in) is kept as it went out.
    struct Request
    {
        int32_t type;
        vx::String message, link, linkName, linkToImage;
    };
    std::vector<Request> posts;
    size_t LogIns() const
    {
        const std::vector<std::string>& calls = FBF::SocialPlugin().calls;
        return size_t(std::count(calls.begin(), calls.end(), std::string("login")));
    }
    void Post(int32_t type, int32_t horse)
    {
        // A log-in that appears during the call is the sign that the request went out. A step that
        // only asks or waits adds none and leaves posts as it was.
        const size_t before = LogIns();
        H::PostToFacebook(type, horse);
        if (LogIns() > before)
            posts.push_back({FBF::gFBType, FBF::gFBPostMsg, FBF::gFBPostLink, FBF::gFBPostLinkName,
                             FBF::gFBPostLinkToImage});
    }
    // Steps the machine until it hands a request to the service.
    void StepToHandOver(int32_t type, int32_t horse)
    {
        // Status 4 means that the request has been handed over. The limit of five steps keeps a
        // machine that is stuck from hanging the test.
        for (int32_t step = 0; step < 5 && H::gPostStatus != 4; ++step)
            Post(type, horse);
    }
};

TEST_F(TrainingPosting, TheRecordLineListsOnlyTheClassesWon)
{
    (*H::gHORName)[2] = "1Flash";
    (*H::gHORINT)[2] = 1;
    (*H::gHORG2)[2] = 2;
    // Status 3 is the point after the question, so the next step hands the post over at once.
    H::gPostStatus = 3;
    Post(1, 2);
    ASSERT_EQ(posts.size(), 1u);
    // The request's type is not the number passed in: a horse's record is post type 1 but goes out
    // as request type 2.
    EXPECT_EQ(posts[0].type, 2);
    // The first character of the stored name is dropped, so "1Flash" appears as "Flash". Classes
    // without a win are left out, and with no wins at all only the blanks remain.
    EXPECT_EQ(posts[0].message.ToUTF8(), "Horse : Flash\nRecord : INT (1), GII (2) \n");
    EXPECT_EQ(posts[0].link, LangF::gFBiconDirectLink);
    EXPECT_EQ(posts[0].linkName, LangF::gFBDspName);
    EXPECT_EQ(posts[0].linkToImage, LangF::gFBiconLink);
    // The first post left the service at work. Without this the second one would wait instead of
    // going out, and posts[1] would not exist.
    New_ResultLogger::gFBLoginStatus = 0;
    (*H::gHORINT)[2] = 0;
    (*H::gHORG2)[2] = 0;
    H::gPostStatus = 3;
    Post(1, 2);
    EXPECT_EQ(posts[1].message.ToUTF8(), "Horse : Flash\nRecord :  \n");
}

TEST_F(TrainingPosting, ThePlayersRecordHasAJockeyLineOnlyWhileTheJockeySideIsOpen)
{
    H::gUserName = "1Owner";
    H::gUserG1 = 3;
    H::gUserJG3 = 4;
    LangF::gOpenJockey = false;
    H::gPostStatus = 3;
    Post(2, 0);
    EXPECT_EQ(posts[0].message.ToUTF8(), "Owner : Owner\nTrainer Record : GI (3) \n");
    New_ResultLogger::gFBLoginStatus = 0;
    LangF::gOpenJockey = true;
    H::gPostStatus = 3;
    Post(2, 0);
    EXPECT_EQ(posts[1].message.ToUTF8(),
              "Owner : Owner\nTrainer Record : GI (3) \nJockey Record : GIII (4) \n");
}

TEST_F(TrainingPosting, TheCupWinPostListsAllFourGroups)
{
    ComHorseF::LoadAll();
    int64_t races[4] = {0, 0, 0, 0};
    int32_t firstInternational = 0;
    for (int32_t r = 1; r <= 60; ++r)
    {
        // Region 1 puts a race in the international group whatever its class. The continue keeps
        // it from being counted a second time in its class group.
        if (ComHorseF::getRaceListValue(r, 7) == Text("1"))
        {
            ++races[0];
            if (firstInternational == 0)
                firstInternational = r;
            continue;
        }
        const vx::String c = ComHorseF::getRaceListValue(r, 6);
        if (c == Text("8"))
            ++races[1];
        else if (c == Text("7"))
            ++races[2];
        else if (c == Text("6"))
            ++races[3];
    }
    ASSERT_GT(firstInternational, 0);
    (*H::gUserRaceTime)[firstInternational] = 70000;
    H::gUserName = "1Owner";
    H::gPostStatus = 3;
    Post(3, 0);
    // Builds one line of the expected text. The totals are counted from the race table, so the
    // test does not depend on how many races each group has.
    auto groups = [&](int64_t internationalWins) {
        return "INT (" + std::to_string(internationalWins) + "/" + std::to_string(races[0]) + "), GI (0/" +
               std::to_string(races[1]) + "), G2 (0/" + std::to_string(races[2]) + "), G3 (0/" +
               std::to_string(races[3]) + ")";
    };
    EXPECT_EQ(posts[0].message.ToUTF8(), "Owner : Owner\nTrainer Record : " + groups(1) +
                                                          " \nJockey Record : " + groups(0) + " \n");
}

TEST_F(TrainingPosting, AcceptingTheCreditsOfferPostsAtOnceAndPaysOnSuccess)
{
    // Status 1 is the step that would ask the player. With the offer already accepted the machine
    // passes over the question and goes on to hand the post over.
    H::gPostStatus = 1;
    H::gPostFBProcessGet20Credits = true;
    StepToHandOver(1, 1);
    EXPECT_EQ(MsgBoxF::gMessageMode, 0);  // no question
    EXPECT_EQ(H::gPostStatus, 4);
    ASSERT_EQ(posts.size(), 1u);
    // A service that posted reports idle; the reward follows and is saved.
    New_ResultLogger::gFBLoginStatus = 0;
    Post(1, 1);
    EXPECT_EQ(H::gPostStatus, 0);
    // The reward is 20 credits on top of the 500, paid in the step that sees the service idle
    // again and not when the request went out.
    EXPECT_EQ(H::gCredits, 520);
    EXPECT_FALSE(H::gPostFBProcessGet20Credits);
    Post(1, 1);  // a rerun pays nothing
    EXPECT_EQ(H::gCredits, 520);
    StartAndLogIn();
    EXPECT_EQ(H::gCredits, 520);
}

TEST_F(TrainingPosting, WithoutTheNetworkAPostFailsAndPaysNothing)
{
    H::gPostStatus = 1;
    H::gPostFBProcessGet20Credits = true;
    StepToHandOver(1, 1);
    ASSERT_EQ(posts.size(), 1u);
    // The social network cannot be reached: the session's log-in fails.
    New_ResultLogger::gFBLoginStatus = -1;
    Post(1, 1);
    EXPECT_EQ(H::gPostStatus, 0);
    // The failure mark is taken away as well, so the next post finds the service free.
    EXPECT_EQ(New_ResultLogger::gFBLoginStatus, 0);
    EXPECT_FALSE(H::gPostFBProcessGet20Credits);
    EXPECT_EQ(MsgBoxF::gMessageMode, 1);
    EXPECT_EQ((*MsgBoxF::gMessage)[1].ToUTF8(), "Sharing failed, please try again");
    EXPECT_EQ(H::gCredits, 500);
}

TEST_F(TrainingPosting, APostWaitsWhileTheServiceIsBusyWithAnotherRequest)
{
    H::gPostStatus = 3;
    H::gPostFBProcessGet20Credits = true;
    New_ResultLogger::gFBLoginStatus = 4;  // another request in hand
    Post(1, 1);
    // The post keeps its place and hands nothing over, so the other request is not disturbed.
    EXPECT_EQ(H::gPostStatus, 3);
    EXPECT_TRUE(posts.empty());
    // That request ends: the end is not taken for our post.
    New_ResultLogger::gFBLoginStatus = 0;
    Post(1, 1);
    EXPECT_EQ(H::gPostStatus, 4);
    EXPECT_EQ(posts.size(), 1u);
    // The service turned idle because of the other request. Had that been taken for this post's
    // success, the 20 credits would have been paid before it was even sent.
    EXPECT_EQ(H::gCredits, 500);
}

TEST_F(TrainingPosting, ThePlayersAnswerToTheQuestionDecides)
{
    H::gPostStatus = 1;
    Post(2, 0);
    // The second step finds the question still open and has to leave it there, without asking
    // again or posting.
    Post(2, 0);
    EXPECT_EQ(MsgBoxF::gMessageMode, 2);
    EXPECT_EQ((*MsgBoxF::gMessage)[1], TxtF::MSG_PostUserFacebook);
    EXPECT_TRUE(H::gPostFacebook);
    EXPECT_EQ(H::gPostStatus, 2);
    // A type-2 post that succeeds never pays, and clears the offer.
    H::gPostFBProcessGet20Credits = true;
    // Goes on as if the player had agreed. The offer is set although this type of post earns
    // nothing, to show that success clears it without paying.
    H::gPostStatus = 3;
    Post(2, 0);
    New_ResultLogger::gFBLoginStatus = 0;
    Post(2, 0);
    EXPECT_EQ(H::gCredits, 500);
    EXPECT_FALSE(H::gPostFBProcessGet20Credits);
}
}
