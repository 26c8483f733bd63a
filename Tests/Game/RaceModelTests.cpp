// The race record and the rules that set a race up: defaults and start
// positions, course marks, start lanes, running order and replay frames,
// display offsets and camera smoothing, runner start values with their draw
// counts, racing speed, career phase, the generated computer horse and its
// random attributes, weight carried, stamina, time limit, preferred place
// and mane style.
#include <cstring>
#include <limits>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

#include "Tests/Game/RaceTestSupport.h"

namespace
{
using RaceRecord = RaceTest;
using RacePreparation = RaceTest;
using RunnerStart = RaceTest;
using GeneratedHorse = RaceTest;

// Compares the bits of two floats rather than their values. Plain equality takes 0.0f and -0.0f as
// equal and finds a NaN unequal to itself; here the signs of zero differ and a NaN matches the
// same NaN. Position checks use it, so a sum rounded in another order fails by its last bit.
bool SameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(RaceRecord, DefaultsBeforeTheFirstRace)
{
    // The arrays kept per runner have nine elements for eight runners because runners are numbered
    // from 1. Element 0 belongs to no runner, yet it must hold the default too, which is why the
    // loop below starts at 0.
    EXPECT_EQ(RunV::gNoofRacingHorse, 8);
    EXPECT_EQ(RunV::gRacRunCount, 10);
    EXPECT_EQ(RunV::gRacTimeFlag, 50);
    EXPECT_EQ(RunV::gRacRunHor->Length(), 9);
    EXPECT_EQ(RunV::gRacUserAction->Length(), 9);
    EXPECT_EQ(RunV::gRacTime->Length(), 7);
    EXPECT_EQ(RunV::gRacRunDistance->Length(), 5);
    EXPECT_EQ(RunV::gRacFirstDistance->Length(), 11);
    EXPECT_EQ(RunV::gRunHorseAction->Length(), 12);
    EXPECT_EQ(RunV::gRunJockeyAction->Length(), 18);
    for (int32_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ((*RunV::gRacRunSortHor)[i], 0);
        EXPECT_TRUE((*RunV::gRacUserAction)[i].IsNull());
        EXPECT_FALSE((*RunV::gRacRunFinish)[i]);
    }
    EXPECT_EQ(U8Text(RunV::gRacRunTimeStr1), "");
    // Null and empty text are separate defaults here: the elements of gRacUserAction start as
    // null, while this text must already be a string object before the first race.
    EXPECT_FALSE(RunV::gRacRunTimeStr6.IsNull());
    EXPECT_EQ(RunV::gRacReplayHorArr->Count(), 0);
    EXPECT_EQ(RunV::gRunGrass1000StartZ, 0.0f);
    EXPECT_EQ(RunV::gRunRaceCourseTop, 0.0f);
    EXPECT_EQ(RunV::gViewerMode, 0);
    EXPECT_FALSE(RunV::gMainViewOpen);
    EXPECT_TRUE(SameFloat(RunV::gPI, 3.1415927f));
}

// The record and the rules are behaviour classes only as the home of their
// class-level members: an instance's Main, called by the script registry as
// the engine calls it, leaves the race record as it was.
TEST_F(RaceRecord, RecordAndRulesAreBehaviourClassesWhoseMainDoesNothing)
{
    const vx::ScriptClass* classes[] = {&RunV::StaticScriptClass(), &RunF::StaticScriptClass()};
    // Gives the record values that can be recognised afterwards. Turf over 1600 m puts 115000 in
    // the fourth race mark, which is checked at the end with the distance and the clock set by
    // hand, so a Main that reset or prepared anything would show.
    Course(1600, 1);
    (*RunV::gRacRunHor)[2] = 1234.5f;
    RunV::gRacTotalTime = 77;
    for (const vx::ScriptClass* klass : classes)
    {
        ASSERT_NE(klass->parent, nullptr) << klass->name;
        EXPECT_EQ(klass->parent->name, "MonoBehaviour") << klass->name;
        const vx::MethodInfo* main = klass->FindMethod("Main", 0);
        ASSERT_NE(main, nullptr) << klass->name;
        ASSERT_NE(klass->factory, nullptr) << klass->name;
        // The reference keeps the instance alive for the length of the call below, which is handed
        // no more than the bare pointer.
        const vx::Ref<vx::ScriptObject> instance = klass->factory();
        EXPECT_EQ(main->invoke(*main, instance.Get(), vx::InvokeArguments{}).Get(), nullptr) << klass->name;
    }
    EXPECT_EQ((*RunV::gRacRunHor)[2], 1234.5f);
    EXPECT_EQ(RunV::gRacTotalTime, 77);
    EXPECT_EQ((*RunV::gRacRunDistance)[4], 115000.0f);
}

// Dirties the first and last places of several arrays, runs the class set-up again and expects
// defaults everywhere. An array somebody else still holds must be replaced and not cleared, so the
// check needs both views: a new array in the record, and the old one with its 7 intact.
TEST_F(RaceRecord, ANewRecordHasEveryElementAtItsDefaultAndLeavesHeldArraysAlone)
{
    for (int32_t i = 0; i < 9; ++i)
    {
        (*RunV::gRacRunHor)[i] = 100.0f + float(i);
        (*RunV::gRacUserAction)[i] = "5";
        (*RunV::gRacRunFinish)[i] = true;
        (*RunV::gRacRunTime)[i] = 7;
    }
    (*RunV::gRacTime)[6] = 9;
    (*RunV::gRunJockeyAction)[17] = "Run";
    // A script that keeps an array keeps its values; one the record holds
    // at another length is made again at the record's.
    const vx::Ref<vx::Array<float>> held = RunV::gRacRunVer;
    (*held)[4] = 7.0f;
    // Three elements cannot hold eight runners. Clearing the array where it is would leave it at
    // this length, so the check for nine at the end proves that the length is restored along with
    // the values.
    RunV::gRacRunCurSpeed = vx::New<vx::Array<float>>(3);
    RunV::ClassInit();
    for (int32_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ((*RunV::gRacRunHor)[i], 0.0f) << i;
        EXPECT_TRUE((*RunV::gRacUserAction)[i].IsNull()) << i;
        EXPECT_FALSE((*RunV::gRacRunFinish)[i]) << i;
        EXPECT_EQ((*RunV::gRacRunTime)[i], 0) << i;
        EXPECT_EQ((*RunV::gRacRunVer)[i], 0.0f) << i;
    }
    EXPECT_EQ((*RunV::gRacTime)[6], 0);
    EXPECT_TRUE((*RunV::gRunJockeyAction)[17].IsNull());
    // Compares identity and not contents: the record must point at another array than the one held
    // since before the set-up.
    EXPECT_NE(RunV::gRacRunVer.Get(), held.Get());
    EXPECT_EQ((*held)[4], 7.0f);
    EXPECT_EQ(RunV::gRacRunCurSpeed->Length(), 9);
}

// Start positions are compared bit by bit, since each is a sum of floats whose last bits depend on
// the order of adding. The turf values for 1200 to 1800 m rise by 20000 for every 200 m, while
// those for 2000 to 2400 m fall by as much.
TEST_F(RaceRecord, StartPositionsComputedInFloatLeftToRight)
{
    struct Case
    {
        float z, expected;
    };
    for (const Case& c : {Case{RunV::gRunGrass1200StartZ, 84757.296875f}, Case{RunV::gRunGrass1400StartZ, 104757.296875f},
                          Case{RunV::gRunGrass1600StartZ, 124757.296875f}, Case{RunV::gRunGrass1800StartZ, 144757.296875f},
                          Case{RunV::gRunGrass2000StartZ, 90485.40625f}, Case{RunV::gRunGrass2200StartZ, 70485.40625f},
                          Case{RunV::gRunGrass2400StartZ, 50485.40625f}, Case{RunV::gRunDirt1200StartZ, 98816.8984375f},
                          Case{RunV::gRunDirt1650StartZ, 97366.203125f}, Case{RunV::gRunDirt1800StartZ, 82366.203125f},
                          Case{RunV::gRunDirt2000StartZ, 62366.203125f}})
        EXPECT_TRUE(SameFloat(c.z, c.expected)) << c.z << " " << c.expected;
}

// Checks the marks that course set-up writes for each pair of surface and distance. Lengths are in
// hundredths of a metre, so 1600 m is 160000. The third running mark lies 80000 before the finish
// and the fourth 45000 on turf, which gives 80000 and 115000 for that race.
TEST_F(RacePreparation, CourseMarksForEveryRacedSurfaceAndDistance)
{
    struct Case
    {
        int32_t land;
        float distance;
        // The expected marks are numbered from 0 here but from 1 in the record. The window ends at
        // the fourth round mark and starts 12000 before it: 115000 and 103000 for 1600 m on turf.
        float run[4], round[4], window[2];
    };
    const Case cases[] = {
        {1, 1000, {20000, 40000, 20000, 55000}, {-85485.40625f, -40242.703125f, 9757.296875f, 55000}, {43000, 55000}},
        {1, 1200, {20000, 40000, 40000, 75000}, {-65485.40625f, -20242.703125f, 29757.296875f, 75000}, {63000, 75000}},
        {1, 1400, {20000, 40000, 60000, 95000}, {-45485.40625f, -242.703125f, 49757.296875f, 95000}, {83000, 95000}},
        {1, 1600, {20000, 40000, 80000, 115000}, {-25485.40625f, 19757.296875f, 69757.296875f, 115000}, {103000, 115000}},
        {1, 1800, {20000, 40000, 100000, 135000}, {-5485.40625f, 39757.296875f, 89757.296875f, 135000}, {123000, 135000}},
        {1, 2000, {20000, 40000, 120000, 155000}, {14514.59375f, 59757.296875f, 109757.296875f, 155000}, {143000, 155000}},
        {1, 2200, {20000, 40000, 140000, 175000}, {34514.59375f, 79757.296875f, 129757.296875f, 175000}, {163000, 175000}},
        {1, 2400, {20000, 40000, 160000, 195000}, {54514.59375f, 99757.296875f, 149757.296875f, 195000}, {183000, 195000}},
        {3, 1200, {20000, 40000, 40000, 75550}, {-37866.203125f, -5683.1015625f, 43316.8984375f, 75500}, {63500, 75500}},
        {3, 1650, {20000, 40000, 85000, 120550}, {7133.796875f, 39316.8984375f, 88316.8984375f, 120500}, {108500, 120500}},
        {3, 1800, {20000, 40000, 100000, 135550}, {22133.796875f, 54316.8984375f, 103316.8984375f, 135500}, {123500, 135500}},
        {3, 2000, {20000, 40000, 120000, 155550}, {42133.796875f, 74316.8984375f, 123316.8984375f, 155500}, {143500, 155500}},
    };
    for (const Case& c : cases)
    {
        Course(c.distance, c.land);
        for (int k = 0; k < 4; ++k)
        {
            // On surface 3 the fourth running mark and the fourth round mark differ by 50, for
            // example 75550 and 75500 over 1200 m. The two arrays are therefore compared
            // separately, and neither can stand in for the other.
            EXPECT_TRUE(SameFloat((*RunV::gRacRunDistance)[k + 1], c.run[k])) << c.land << "/" << c.distance << " " << k;
            EXPECT_TRUE(SameFloat((*RunV::gRacRoundDistance)[k + 1], c.round[k])) << c.land << "/" << c.distance << " " << k;
        }
        EXPECT_TRUE(SameFloat(RunV::gRacControlLFStart, c.window[0]));
        EXPECT_TRUE(SameFloat(RunV::gRacControlLFEnd, c.window[1]));
        for (int k = 1; k <= 10; ++k)
        {
            // The first array counts 100 m steps from the start and the last array counts them
            // back from the finish. For 1600 m and k = 4 that is 40000 from the start and 160000 -
            // 40000 = 120000 in the other.
            EXPECT_EQ((*RunV::gRacFirstDistance)[k], float(k * 10000));
            EXPECT_EQ((*RunV::gRacLastDistance)[k], c.distance * 100 - float(k * 10000));
        }
    }
    Course(1000, 1);
    // Ten steps of 100 m use up the whole of a 1000 m race, so the tenth mark from the finish is
    // exactly 0 and does not go negative at the shortest distance.
    EXPECT_EQ((*RunV::gRacLastDistance)[10], 0.0f);
    // An unknown surface sets only the 100 m marks.
    Course(1600, 2);
    // This 55000 was written by the 1000 m turf race just before. Surface 2 has no running marks
    // of its own, so the old one stays, while the 100 m mark below is already that of the 1600 m
    // race. The order of the two set-ups matters to this check.
    EXPECT_EQ((*RunV::gRacRunDistance)[4], 55000.0f);
    EXPECT_EQ((*RunV::gRacLastDistance)[4], 120000.0f);
}

// Checks that preparing a race places each runner in its lane and clears what the last race left.
// The clock, a time text and one replay frame are filled beforehand, because a check against
// values that were still at their defaults would prove nothing.
TEST_F(RacePreparation, StartLanesClockAndReplayReset)
{
    // Gives runner n the stand n, so that the lane expected below can be worked out from the
    // runner's own number.
    for (int32_t n = 1; n <= 8; ++n)
        (*RunV::gRacRunStandNo)[n] = n;
    RunV::gRacTotalTime = 999;
    (*RunV::gRacTimeStr)[3] = "1.00";
    RunF::StoreReplayStr();
    struct Case
    {
        int32_t land;
        float distance;
        float first;
    };
    // The wide first lane of 1400 needs turf and 1000 m together. Surface 3 at 1000 m and turf at
    // 1200 m both start from 200, so testing just one of the two conditions would fail here.
    for (const Case& c : {Case{1, 1000, 1400}, Case{3, 1000, 200}, Case{1, 1200, 200}, Case{3, 1650, 200}})
    {
        RunV::gRacLand = c.land;
        RunV::gRacDistance = c.distance;
        RunF::InitRunVariable();
        for (int32_t n = 1; n <= 8; ++n)
        {
            // Lanes are 96 apart, counted from the first. Runner 8 stands at 200 + 7 * 96 = 872 in
            // the usual case, or at 1400 + 672 = 2072 on turf over 1000 m.
            EXPECT_EQ((*RunV::gRacRunVer)[n], c.first + float(96 * (n - 1)));
            EXPECT_EQ((*RunV::gRacRunTempVer)[n], (*RunV::gRacRunVer)[n]);
            EXPECT_EQ((*RunV::gRacRunHor)[n], 0.0f);
            EXPECT_EQ((*RunV::gRacRunImageNo)[n], 1);
        }
    }
    EXPECT_EQ((*RunV::gRacRunVer)[8], 872.0f);
    EXPECT_EQ(RunV::gRacTotalTime, 0);
    EXPECT_EQ(U8Text((*RunV::gRacTimeStr)[3]), "");
    EXPECT_EQ(RunV::gRacReplayHorArr->Count(), 0);
    EXPECT_EQ(RunV::gRacReplayCurSpeedCount, 0);
}

// The greatest distance run comes first, and runners that are level keep the order of their
// numbers. Here 2 and 5 share 800 and 1 and 3 share 500, so the order is 8, 2, 5, 1, 3, 7, 4, 6.
TEST_F(RaceRecord, RunningOrderTiesAndTheFastest)
{
    const float hor[] = {0, 500, 800, 500, 100, 800, 0, 300, 900};
    for (int32_t n = 1; n <= 8; ++n)
        (*RunV::gRacRunHor)[n] = hor[n];
    RunF::SortHorse();
    const int32_t order[] = {0, 8, 2, 5, 1, 3, 7, 4, 6};
    for (int32_t k = 1; k <= 8; ++k)
    {
        EXPECT_EQ((*RunV::gRacRunSortHor)[k], order[k]) << k;
        // The two lookups are inverses: the first turns a runner into its place, the next turns a
        // place into its runner. Runner 5 gives place 3, and place 3 gives runner 5.
        EXPECT_EQ(RunF::SortHorseHOR(order[k]), k);
        EXPECT_EQ(RunF::FindHorsePos(k), order[k]);
    }
    // A place outside 1 to 8 answers 1. That is not the leader, who is runner 8 in this order, so
    // a caller cannot take the answer for a place as proof that the place exists.
    EXPECT_EQ(RunF::FindHorsePos(0), 1);
    EXPECT_EQ(RunF::FindHorsePos(9), 1);
    for (int32_t n = 1; n <= 8; ++n)
        (*RunV::gRacRunCurSpeed)[n] = 900;
    // With all speeds equal the lowest number wins. Below, runners 6 and 7 share the higher 901
    // and 6 is the answer, so a later runner must be strictly faster to take over.
    EXPECT_EQ(RunF::FindTheFastestHorseNo(), 1);
    (*RunV::gRacRunCurSpeed)[6] = 901;
    (*RunV::gRacRunCurSpeed)[7] = 901;
    EXPECT_EQ(RunF::FindTheFastestHorseNo(), 6);
    // Lane keys repeat as 1, 2, 0, which gives three runners the value 2. They lead in number
    // order as 2, 5, 8, then come 1, 4, 7 and last 3, 6.
    for (int32_t n = 1; n <= 8; ++n)
        (*RunV::gRacRunVer)[n] = float(n % 3);
    RunF::SortHorse();
    EXPECT_EQ((*RunV::gRacRunSortVer)[1], 2);
    EXPECT_EQ((*RunV::gRacRunSortVer)[2], 5);
    EXPECT_EQ((*RunV::gRacRunSortVer)[8], 6);
}

// The result is held against a reference bubble sort and not against a list written by hand.
// Comparisons with NaN are false both ways, so NaN keys have no natural order, and the places then
// depend on the exact sequence of exchanges. Another sorting method may agree on ordinary numbers
// and still fail here.
TEST_F(RaceRecord, RunningOrderIsTheBubbledOrderWhateverTheKeys)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Element 0 of each set is padding, as runners start at 1. The signed zeros compare equal and
    // so count as ties, while the infinities and the NaNs try the ends of the range and keys that
    // cannot be ordered.
    const std::vector<std::vector<float>> keys = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8},          {0, 8, 7, 6, 5, 4, 3, 2, 1},
        {0, 5, 5, 5, 5, 5, 5, 5, 5},          {0, 0.0f, -0.0f, 0.0f, -0.0f, 1, -1, 1, -1},
        {0, -inf, inf, 3, -inf, inf, 0, 2, 2}, {0, 500, nan, 800, 100, 800, nan, 300, 900},
        {0, nan, nan, nan, nan, nan, nan, nan, nan}, {0, 1, 2, 3, 4, nan, 6, 7, 8},
    };
    for (size_t c = 0; c < keys.size(); ++c)
    {
        for (int32_t n = 1; n <= 8; ++n)
        {
            (*RunV::gRacRunHor)[n] = keys[c][size_t(n)];
            (*RunV::gRacRunVer)[n] = keys[(c + 1) % keys.size()][size_t(n)];
        }
        RunF::SortHorse();
        // The lanes use the set after the one used for the distances, wrapping round at the end.
        // As the two arrays hold different keys, an order written to the wrong array cannot pass
        // unnoticed.
        const auto byHor = BubbledOrder(keys[c]), byVer = BubbledOrder(keys[(c + 1) % keys.size()]);
        for (int32_t k = 1; k <= 8; ++k)
        {
            EXPECT_EQ((*RunV::gRacRunSortHor)[k], byHor[size_t(k)]) << "case " << c << " place " << k;
            EXPECT_EQ((*RunV::gRacRunSortVer)[k], byVer[size_t(k)]) << "case " << c << " place " << k;
        }
    }
}

// The usual field's order kept is used only on arrays that hold the field:
// each of the order and key arrays in turn one element short (the checked
// sort then stops at the missing element), just long enough (the order as
// usual), or missing; the order kept for the arrays before is in place each
// time, as it would serve the next tick.
TEST_F(RaceRecord, RunningOrderOfTheUsualFieldOnlyOnArraysThatHoldIt)
{
    const std::vector<float> hor = {0, 500, 800, 500, 100, 800, 0, 300, 900};
    const std::vector<float> ver = {0, 2, 1, 0, 2, 1, 0, 2, 1};
    enum Which
    {
        kSortHor,
        kSortVer,
        kHor,
        kVer
    };
    struct Case
    {
        Which which;
        int32_t length;  // -1: no array
        bool throws;
    };
    // Elements 1 to 8 are used, so nine elements are the least that will do and eight lack the
    // last runner. Each of the four arrays is tried at both lengths and as null, while the other
    // three stay whole.
    const Case cases[] = {{kSortHor, 8, true}, {kSortHor, 9, false}, {kSortHor, -1, true},
                          {kSortVer, 8, true}, {kSortVer, 9, false}, {kSortVer, -1, true},
                          {kHor, 8, true},     {kHor, 9, false},     {kHor, -1, true},
                          {kVer, 8, true},     {kVer, 9, false},     {kVer, -1, true}};
    for (const Case& c : cases)
    {
        // Brings back all four arrays at their full length, since the case before may have left
        // one of them short or null.
        RunV::ClassInit();
        for (int32_t g = 1; g <= 8; ++g)
        {
            (*RunV::gRacRunHor)[g] = hor[size_t(g)];
            (*RunV::gRacRunVer)[g] = ver[size_t(g)];
        }
        RunF::SortHorse();
        // The second sort runs on unchanged keys, so that any order kept between ticks is in place
        // before one array is exchanged. A check of the arrays done just when that order was first
        // made would be caught by the third sort.
        RunF::SortHorse();
        // Serves both the float and the integer arrays by taking the element type from the array
        // it is given. A length of -1 stores null, and the filling loop then does not run;
        // otherwise the first values are copied as far as the new length allows.
        const auto replace = [&c](auto& array, const auto& values) {
            using Array = std::remove_reference_t<decltype(*array)>;
            array = c.length < 0 ? nullptr : vx::New<Array>(c.length);
            for (int32_t g = 0; g < c.length; ++g)
                (*array)[g] = typename std::remove_reference_t<decltype(values)>::value_type(values[size_t(g)]);
        };
        // The exchanged order arrays start at zero, which is no runner's number. A sort that
        // trusted the kept order and wrote nothing would leave these zeros to be found.
        const std::vector<int32_t> none(9, 0);
        if (c.which == kSortHor)
            replace(RunV::gRacRunSortHor, none);
        else if (c.which == kSortVer)
            replace(RunV::gRacRunSortVer, none);
        else if (c.which == kHor)
            replace(RunV::gRacRunHor, hor);
        else
            replace(RunV::gRacRunVer, ver);
        bool threw = false;
        // A short array and a null one must both end in an exception that can be caught, not in a
        // read or write outside the array. Its exact type is left open here.
        try
        {
            RunF::SortHorse();
        }
        catch (const std::exception&)
        {
            threw = true;
        }
        EXPECT_EQ(threw, c.throws) << int(c.which) << " length " << c.length;
        // After a throw the order may be half written or its array null, so there is nothing to
        // compare.
        if (threw)
            continue;
        const auto byHor = BubbledOrder(hor), byVer = BubbledOrder(ver);
        for (int32_t k = 1; k <= 8; ++k)
        {
            EXPECT_EQ((*RunV::gRacRunSortHor)[k], byHor[size_t(k)]) << int(c.which) << " place " << k;
            EXPECT_EQ((*RunV::gRacRunSortVer)[k], byVer[size_t(k)]) << int(c.which) << " place " << k;
        }
    }
}

// Runs all 36 pairs of six key sets, each set after itself included. Ties, signed zeros and a NaN
// are among them, because those are the keys for which starting from the last order instead of
// from 1 to 8 could give other places.
TEST_F(RaceRecord, RunningOrderDoesNotDependOnTheOrderBefore)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<float>> keys = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8}, {0, 5, 5, 5, 5, 5, 5, 5, 5}, {0, 8, 7, 6, 5, 4, 3, 2, 1},
        {0, 2, 2, 1, 1, 3, 3, 0.0f, -0.0f}, {0, 1, nan, 3, 4, 5, 6, 7, 8}, {0, 9, 1, 8, 2, 7, 3, 6, 4},
    };
    // Every set of keys sorted after every other: the order of the tick
    // before, whatever it was, leaves no trace.
    for (size_t before = 0; before < keys.size(); ++before)
        for (size_t now = 0; now < keys.size(); ++now)
        {
            for (const auto* set : {&keys[before], &keys[now]})
            {
                for (int32_t n = 1; n <= 8; ++n)
                    (*RunV::gRacRunHor)[n] = (*set)[size_t(n)];
                RunF::SortHorse();
            }
            const auto expected = BubbledOrder(keys[now]);
            for (int32_t k = 1; k <= 8; ++k)
                EXPECT_EQ((*RunV::gRacRunSortHor)[k], expected[size_t(k)]) << before << " then " << now << " place " << k;
        }
}

TEST_F(RaceRecord, RunningOrderNoticesEachPairOutOfPlace)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The order before is 8, 7, ..., 1 (runner g at 10 g). Then one pair of
    // places only is out of order, at every place of the field (within
    // each half and across them): the keys of its two runners exchanged,
    // or the runner behind drawn level while it has the lower number. And
    // the last place's key at the lowest float, at NaN and at -0.
    enum Change
    {
        kExchanged,
        kLevel,
        kLastAt
    };
    struct Case
    {
        Change change;
        int32_t place;
        float value;
    };
    // Makes 18 cases: two changes at each of the seven pairs of neighbours, and four values for
    // the last place. Positive infinity is the one of the four that carries runner 1 from last to
    // first, while negative infinity and -0 leave it last.
    std::vector<Case> cases;
    for (int32_t j = 1; j <= 7; ++j)
    {
        cases.push_back({kExchanged, j, 0.0f});
        cases.push_back({kLevel, j, 0.0f});
    }
    for (const float v : {-inf, nan, -0.0f, inf})
        cases.push_back({kLastAt, 8, v});
    for (const Case& c : cases)
    {
        std::vector<float> before(9), now(9);
        for (int32_t g = 1; g <= 8; ++g)
            before[size_t(g)] = now[size_t(g)] = float(10 * g);
        // The runners at places j and j + 1 of the order before.
        const int32_t ahead = 9 - c.place, behind = 8 - c.place;
        // At place 3 the runners are 6 and 5, with keys 60 and 50. Exchanged, 5 has 60 and moves
        // ahead. Drawn level, both have 60 and 5 still moves ahead, because its number is lower; a
        // check that looks just for a smaller key in front would miss this.
        if (c.change == kExchanged)
            std::swap(now[size_t(ahead)], now[size_t(behind)]);
        else if (c.change == kLevel)
            now[size_t(behind)] = now[size_t(ahead)];
        else
            now[1] = c.value;
        // The first pass sets up the old order and the second sorts the changed keys from it.
        // Distances and lanes get the same keys, so one expected order serves both arrays.
        for (const auto* set : {&before, &now})
        {
            for (int32_t g = 1; g <= 8; ++g)
            {
                (*RunV::gRacRunHor)[g] = (*set)[size_t(g)];
                (*RunV::gRacRunVer)[g] = (*set)[size_t(g)];
            }
            RunF::SortHorse();
        }
        const auto expected = BubbledOrder(now);
        for (int32_t k = 1; k <= 8; ++k)
        {
            EXPECT_EQ((*RunV::gRacRunSortHor)[k], expected[size_t(k)])
                << int(c.change) << " at " << c.place << " " << c.value << " place " << k;
            EXPECT_EQ((*RunV::gRacRunSortVer)[k], expected[size_t(k)])
                << int(c.change) << " at " << c.place << " " << c.value << " place " << k;
        }
    }
}

// Unchanged keys do not mean that the places are still right, since they can be written from
// outside. Every sort must therefore leave the full order in the arrays, for the usual eight
// runners as well as for fields of 5 and 12.
TEST_F(RaceRecord, RunningOrderIsWrittenAgainOnKeysThatStayed)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Keys sorted, then the places overwritten while the keys stay (a
    // script, a replay), then keys that differ only in bits (signed zeros),
    // a NaN and the first keys again; for the usual field and for others.
    for (const int32_t n : {8, 5, 12})
    {
        RunV::gNoofRacingHorse = n;
        RunV::gRacRunHor = vx::New<vx::Array<float>>(n + 1);
        RunV::gRacRunVer = vx::New<vx::Array<float>>(n + 1);
        RunV::gRacRunSortHor = vx::New<vx::Array<int32_t>>(n + 1);
        RunV::gRacRunSortVer = vx::New<vx::Array<int32_t>>(n + 1);
        std::vector<float> first(size_t(n) + 1), zeros(size_t(n) + 1), withNaN(size_t(n) + 1);
        for (int32_t g = 1; g <= n; ++g)
        {
            // These keys run 2, 4, 1, 3, 0 and then repeat, so a field of five has no ties while
            // the larger fields have several.
            first[size_t(g)] = float((g * 7) % 5);
            zeros[size_t(g)] = g % 3 == 0 ? -0.0f : g % 3 == 1 ? 0.0f : 1.0f;
            withNaN[size_t(g)] = g == 2 ? nan : float(g % 4);
        }
        // Each repeated set gives a step on which the keys stay the same, and those are the steps
        // on which the places are spoiled below. The last step returns to the first keys after a
        // NaN, which must leave nothing behind.
        const std::vector<float>* steps[] = {&first, &first, &zeros, &zeros, &withNaN, &first};
        for (size_t s = 0; s < std::size(steps); ++s)
        {
            const std::vector<float>& keys = *steps[s];
            for (int32_t g = 1; g <= n; ++g)
            {
                (*RunV::gRacRunHor)[g] = keys[size_t(g)];
                (*RunV::gRacRunVer)[g] = keys[size_t(n + 1 - g)];
            }
            // Spoils the places in two ways: zeros name no runner, while the reversed numbers look
            // like a proper order. A test for plausible contents would accept the second, so the
            // sort has to write both arrays again.
            if (s == 1 || s == 3)
                for (int32_t g = 1; g <= n; ++g)
                {
                    (*RunV::gRacRunSortHor)[g] = 0;
                    (*RunV::gRacRunSortVer)[g] = n + 1 - g;
                }
            RunF::SortHorse();
            // The reference needs its own copy of the lane keys, reversed in the same way as they
            // were put into the record: runner g has the key of runner n + 1 - g.
            std::vector<float> lanes(size_t(n) + 1);
            for (int32_t g = 1; g <= n; ++g)
                lanes[size_t(g)] = keys[size_t(n + 1 - g)];
            const auto byHor = BubbledOrder(keys, n), byVer = BubbledOrder(lanes, n);
            for (int32_t k = 1; k <= n; ++k)
            {
                EXPECT_EQ((*RunV::gRacRunSortHor)[k], byHor[size_t(k)]) << n << " step " << s << " place " << k;
                EXPECT_EQ((*RunV::gRacRunSortVer)[k], byVer[size_t(k)]) << n << " step " << s << " place " << k;
            }
        }
    }
}

// Each stored frame appends one value per runner to every list, so runner n of frame f lies at f *
// 8 + n - 1. Three frames give 24 entries, and entry 17 is runner 2 of frame 2: distance 2002.25,
// lane 3.0 and image 4. The fractions show that nothing is rounded to whole numbers.
TEST_F(RaceRecord, ReplayFramesKeepRunnerOrderAndCounts)
{
    for (int frame = 0; frame < 3; ++frame)
    {
        for (int32_t n = 1; n <= 8; ++n)
        {
            (*RunV::gRacRunHor)[n] = float(frame * 1000 + n) + 0.25f;
            (*RunV::gRacRunVer)[n] = float(n) * 1.5f;
            (*RunV::gRacRunImageNo)[n] = n + frame;
            (*RunV::gRacRunCurSpeed)[n] = 900.125f;
        }
        RunF::StoreReplayStr();
    }
    EXPECT_EQ(RunV::gRacReplayHorArr->Count(), 24);
    EXPECT_EQ(RunV::gRacReplayHorCount, 24);
    EXPECT_EQ(RunV::gRacReplayImageNoCount, 24);
    EXPECT_EQ((*RunV::gRacReplayHorArr)[17], 2002.25f);
    EXPECT_EQ((*RunV::gRacReplayVerArr)[17], 3.0f);
    EXPECT_EQ((*RunV::gRacReplayImageNoArr)[17], 4);
    EXPECT_EQ((*RunV::gRacReplayCurSpeedArr)[17], 900.125f);
}

// The first frame stored in empty lists must take room for 512 frames at once, so that later
// frames append without moving the storage. With eight runners that is 4096 entries. The test runs
// on to 700 frames to see that passing this room costs no data.
TEST_F(RaceRecord, AFewHundredReplayFramesFillTheRoomTheirFirstFrameTookAndMoreStillGrow)
{
    // New lists have no storage yet, which is what makes the next frame count as the first. Their
    // counters are separate fields and have to be put back to 0 by hand.
    RunV::gRacReplayHorArr = vx::New<vx::List<float>>();
    RunV::gRacReplayVerArr = vx::New<vx::List<float>>();
    RunV::gRacReplayImageNoArr = vx::New<vx::List<int32_t>>();
    RunV::gRacReplayCurSpeedArr = vx::New<vx::List<float>>();
    RunV::gRacReplayHorCount = RunV::gRacReplayVerCount = 0;
    RunV::gRacReplayImageNoCount = RunV::gRacReplayCurSpeedCount = 0;
    const int32_t frames = 700;
    const void* first[4] = {};
    for (int32_t frame = 0; frame < frames; ++frame)
    {
        for (int32_t n = 1; n <= 8; ++n)
        {
            (*RunV::gRacRunHor)[n] = float(frame * 10 + n) + 0.5f;
            (*RunV::gRacRunVer)[n] = float(n * 96 + frame % 7);
            (*RunV::gRacRunImageNo)[n] = (frame + n) % 23;
            (*RunV::gRacRunCurSpeed)[n] = 800.0f + float(frame) * 0.25f;
        }
        RunF::StoreReplayStr();
        // The address of the storage is watched because a list that grows takes another array. An
        // unchanged address means that no growth took place.
        const void* storage[4] = {RunV::gRacReplayHorArr->Items().Get(), RunV::gRacReplayVerArr->Items().Get(),
                                  RunV::gRacReplayImageNoArr->Items().Get(),
                                  RunV::gRacReplayCurSpeedArr->Items().Get()};
        if (frame == 0)
            std::copy(storage, storage + 4, first);
        // The frames of a race's end stay in the storage the first took.
        if (frame < 512)
        {
            for (int k = 0; k < 4; ++k)
                ASSERT_EQ(storage[k], first[k]) << "list " << k << " frame " << frame;
        }
    }
    // Beyond them the lists grow, and every frame is kept.
    EXPECT_NE(RunV::gRacReplayHorArr->Items().Get(), first[0]);
    ASSERT_EQ(RunV::gRacReplayHorArr->Count(), frames * 8);
    ASSERT_EQ(RunV::gRacReplayImageNoArr->Count(), frames * 8);
    EXPECT_EQ(RunV::gRacReplayCurSpeedCount, frames * 8);
    // Reads back all 5600 entries of each list, since growing copies the old ones. Every value is
    // formed from its frame and runner, so an entry lost or shifted in the copy is noticed.
    for (int32_t frame = 0; frame < frames; ++frame)
        for (int32_t n = 1; n <= 8; ++n)
        {
            const int32_t i = frame * 8 + n - 1;
            ASSERT_EQ((*RunV::gRacReplayHorArr)[i], float(frame * 10 + n) + 0.5f) << frame << " " << n;
            ASSERT_EQ((*RunV::gRacReplayVerArr)[i], float(n * 96 + frame % 7)) << frame << " " << n;
            ASSERT_EQ((*RunV::gRacReplayImageNoArr)[i], (frame + n) % 23) << frame << " " << n;
            ASSERT_EQ((*RunV::gRacReplayCurSpeedArr)[i], 800.0f + float(frame) * 0.25f) << frame << " " << n;
        }
}

// Room for 512 frames is taken just for fields of up to 64 runners. At 64 the capacity is 64 * 512
// = 32768, while at 65 it is exactly 65, so a huge field cannot make the first frame ask for a
// huge block.
TEST_F(RaceRecord, AFieldBeyondAnyRacesTakesRoomForItsFirstReplayFrameOnly)
{
    // Fields either side of the largest any race has: a few hundred frames
    // of a usual field, the first frame alone of one far beyond.
    struct Case
    {
        int32_t field;
        int32_t capacity;
    };
    for (const Case c : {Case{64, 64 * 512}, Case{65, 65}, Case{5000, 5000}})
    {
        RunV::gNoofRacingHorse = c.field;
        RunV::gRacRunHor = vx::New<vx::Array<float>>(c.field + 1);
        RunV::gRacRunVer = vx::New<vx::Array<float>>(c.field + 1);
        RunV::gRacRunImageNo = vx::New<vx::Array<int32_t>>(c.field + 1);
        RunV::gRacRunCurSpeed = vx::New<vx::Array<float>>(c.field + 1);
        for (int32_t n = 1; n <= c.field; ++n)
            (*RunV::gRacRunHor)[n] = float(n);
        RunV::gRacReplayHorArr = vx::New<vx::List<float>>();
        RunV::gRacReplayVerArr = vx::New<vx::List<float>>();
        RunV::gRacReplayImageNoArr = vx::New<vx::List<int32_t>>();
        RunV::gRacReplayCurSpeedArr = vx::New<vx::List<float>>();
        RunF::StoreReplayStr();
        ASSERT_EQ(RunV::gRacReplayHorArr->Count(), c.field) << c.field;
        // The last entry must be the last runner's distance, which was set to its number. This
        // shows that the smaller room still holds the whole first frame.
        EXPECT_EQ((*RunV::gRacReplayHorArr)[c.field - 1], float(c.field)) << c.field;
        EXPECT_EQ(RunV::gRacReplayHorArr->Capacity(), c.capacity) << c.field;
        EXPECT_EQ(RunV::gRacReplayImageNoArr->Capacity(), c.capacity) << c.field;
    }
}

// Covers frames whose lists and arrays overlap. Values have to be read and appended runner by
// runner, because copying a whole array at a time gives the same result for separate lists but
// another one for shared storage.
TEST_F(RaceRecord, ReplayFramesOverSharedListsKeepTheRunnerByRunnerOrder)
{
    for (int32_t n = 1; n <= 8; ++n)
    {
        (*RunV::gRacRunHor)[n] = 1000.0f + float(n);
        (*RunV::gRacRunVer)[n] = float(n);
        (*RunV::gRacRunImageNo)[n] = 20 + n;
        (*RunV::gRacRunCurSpeed)[n] = 900.0f + float(n);
    }
    // One list for the distances and the speeds: distance, speed, distance...
    RunV::gRacReplayCurSpeedArr = RunV::gRacReplayHorArr;
    RunF::StoreReplayStr();
    // Eight distances and eight speeds went into the one list. They must alternate, runner 1 at 0
    // and 1, runner 2 at 2 and 3; copied array by array, the eight speeds would all follow the
    // eight distances.
    ASSERT_EQ(RunV::gRacReplayHorArr->Count(), 16);
    for (int32_t n = 1; n <= 8; ++n)
    {
        EXPECT_EQ((*RunV::gRacReplayHorArr)[2 * n - 2], 1000.0f + float(n)) << n;
        EXPECT_EQ((*RunV::gRacReplayHorArr)[2 * n - 1], 900.0f + float(n)) << n;
        EXPECT_EQ((*RunV::gRacReplayVerArr)[n - 1], float(n)) << n;
    }
    // The counters count what was stored under each name and not the length of the list, so both
    // are 8 although the shared list holds 16.
    EXPECT_EQ(RunV::gRacReplayHorCount, 8);
    EXPECT_EQ(RunV::gRacReplayCurSpeedCount, 8);

    // The lane array as the storage of the distance list: each distance is
    // stored behind the lane read with it, and every lane is read as it was.
    RunV::gRacReplayHorArr = vx::New<vx::List<float>>();
    RunV::gRacReplayVerArr = vx::New<vx::List<float>>();
    RunV::gRacReplayCurSpeedArr = vx::New<vx::List<float>>();
    // The list starts empty on top of the lane array. Runner n's distance goes to element n - 1
    // while its lane is read from element n, so each write lands on a lane already read. Storing
    // all distances first would overwrite lanes 1 to 7 before they were read.
    RunV::gRacReplayHorArr->SetStorage(RunV::gRacRunVer, 0);
    RunF::StoreReplayStr();
    ASSERT_EQ(RunV::gRacReplayVerArr->Count(), 8);
    for (int32_t n = 1; n <= 8; ++n)
    {
        EXPECT_EQ((*RunV::gRacReplayVerArr)[n - 1], float(n)) << n;
        EXPECT_EQ((*RunV::gRacReplayHorArr)[n - 1], 1000.0f + float(n)) << n;
    }
    // The nine elements hold eight distances without growing. Had the list moved to storage of its
    // own, the overlap would have gone and the checks above would have shown nothing.
    EXPECT_EQ(RunV::gRacReplayHorArr->Items().Get(), RunV::gRacRunVer.Get());

    // A runner array shorter than the field faults as the checked read,
    // with the runners before it stored.
    RunV::gRacReplayHorArr = vx::New<vx::List<float>>();
    // Four elements hold the speeds of runners 1 to 3. Runner 4's distance is already stored when
    // the read of its speed throws, which is why the list ends at 4 and not at 3.
    RunV::gRacRunCurSpeed = vx::New<vx::Array<float>>(4);
    EXPECT_THROW(RunF::StoreReplayStr(), vx::IndexOutOfRangeException);
    EXPECT_EQ(RunV::gRacReplayHorArr->Count(), 4);
    // The counter went on from the two frames before: 8 + 8 + 4 = 20. It rises with each value
    // stored, so it stays in step even when a frame breaks off.
    EXPECT_EQ(RunV::gRacReplayHorCount, 20);
}

TEST_F(RaceRecord, DisplayOffsetAndCameraSmoothing)
{
    struct Case
    {
        int32_t image;
        float offset;
    };
    // The offset is looked up by the image the runner shows. Of the images listed, 9 to 12 and 19
    // to 22 have offsets of their own, and the rest, with 0 and 23 at the ends, give 215.
    for (const Case& c : {Case{0, 215}, Case{1, 215}, Case{8, 215}, Case{9, 221}, Case{10, 219}, Case{11, 216},
                          Case{12, 211}, Case{13, 215}, Case{19, 218}, Case{20, 209}, Case{21, 200}, Case{22, 205},
                          Case{23, 215}})
    {
        (*RunV::gRacRunImageNo)[3] = c.image;
        EXPECT_EQ(RunF::CalDispHor(3), c.offset) << c.image;
    }
    // The step is the gap between the two values divided by the third argument, without a sign: 6
    // / 2 = 3 in both directions. A divisor of 0 gives a step of 0 instead of infinity.
    EXPECT_EQ(RunF::CalFlagBySecond(10, 4, 2), 3.0f);
    EXPECT_EQ(RunF::CalFlagBySecond(4, 10, 2), 3.0f);
    EXPECT_EQ(RunF::CalFlagBySecond(4, 10, 0), 0.0f);
    // Moves the value towards the target by the step of 3, so 10 becomes 7 on the way to 4. With 9
    // as the target the gap of 1 is smaller than the step, and the value stays at 10 rather than
    // passing the target.
    EXPECT_EQ(RunF::CalNewCur(10, 4, 3, 2, 1000), 7.0f);
    EXPECT_EQ(RunF::CalNewCur(10, 9, 3, 2, 1000), 10.0f);
    EXPECT_EQ(RunF::CalNewCur(4, 10, 3, 2, 1000), 7.0f);
    EXPECT_EQ(RunF::CalNewCur(4, 5, 3, 2, 1000), 4.0f);
    // The two zeros act differently. A fourth argument of 0 leaves the value where it is, at 4,
    // while a step of 0 in the next check gives the target at once, 4 instead of 10.
    EXPECT_EQ(RunF::CalNewCur(4, 10, 3, 0, 1000), 4.0f);
    EXPECT_EQ(RunF::CalNewCur(10, 4, 0, 2, 1000), 4.0f);
    EXPECT_EQ(RunF::CalNewCur(10, 10, 3, 2, 1000), 10.0f);
}

// A runner of the given kind, filled as the race set-up leaves it.
void Runner(int32_t n, bool computer, int64_t owner = 0)
{
    (*RunV::gRacComputerControl)[n] = computer;
    (*RunV::gRacUserID)[n] = owner;
    (*RunV::gRacHORAcceptHit)[n] = 100;
    (*RunV::gRacHORDistance)[n] = RunV::gRacDistance;
    (*RunV::gRacHORMaxSpeed)[n] = 1000;
    (*RunV::gRacHORStarting)[n] = 100;
    (*RunV::gRacHORControl)[n] = 100;
    (*RunV::gRacHORTurnRound)[n] = 100;
    (*RunV::gRacHORRunningMethod)[n] = 2;
    (*RunV::gRacHORBRunningMethod)[n] = "2";
    (*RunV::gRacUserJockeyGrade)[n] = 1;
    (*RunV::gRacRunTopPower)[n] = 350;
    (*RunV::gRacHORMaxPower)[n] = 135000;
    (*RunV::gRacHORWeight)[n] = 1000;
    (*RunV::gRacHORBWeight1)[n] = 900;
    (*RunV::gRacHORBWeight2)[n] = 1100;
}

// Each computer runner takes five random draws and the player's runner none. The count matters as
// much as the values, because all runners draw from one sequence: a draw added or dropped for one
// of them would change the start of everyone behind it.
TEST_F(RunnerStart, EightComputerRunnersTakeFortyDrawsInRunnerOrder)
{
    Course(1200, 1);
    RunV::gRacWeather = 3;
    for (int32_t n = 1; n <= 8; ++n)
        Runner(n, true);
    CountDraws(0.5f);
    for (int32_t n = 1; n <= 8; ++n)
        RunF::CalHorseRunningValue(n);
    EXPECT_EQ(draws(), 40);

    // With the player riding runner 3: 35 draws, runner 4's first is the 11th.
    Runner(3, false, 77);
    std::deque<float> values(40, 0.5f);
    values[10] = 0.999f;  // the 11th value: runner 4's start delay
    PlayDraws(values);
    // Runners 1 and 2 use the first ten values and runner 3 uses none, so the 0.999 falls to
    // runner 4. Its delay is the whole part of 0.999 * 80, which is 79, while runner 2 gets 40
    // from its 0.5.
    for (int32_t n = 1; n <= 8; ++n)
        RunF::CalHorseRunningValue(n);
    EXPECT_EQ(draws(), 35);
    EXPECT_EQ((*RunV::gRacRunGateDelate)[4], 79);
    EXPECT_EQ((*RunV::gRacRunGateDelate)[3], 300);
    EXPECT_EQ((*RunV::gRacRunGateDelate)[2], 40);
}

// A weaker starter gets a higher lowest delay, and the draw is added to it. With ability 60 the
// delay starts at 20, and a draw of 0.999 adds 79 to make 99. The abilities 80 and 79, 60 and 59,
// and 20 and 19 sit on both sides of the band edges, and a negative one falls in the lowest band.
TEST_F(RunnerStart, StartDelayByStartAbility)
{
    Course(1200, 1);
    struct Case
    {
        int32_t starting;
        float r;
        int32_t delay;
    };
    for (const Case& c : {Case{100, 0.0f, 0}, Case{100, 0.999f, 79}, Case{80, 0.5f, 40}, Case{79, 0.0f, 20},
                          Case{60, 0.999f, 99}, Case{59, 0.0f, 40}, Case{20, 0.999f, 139}, Case{19, 0.0f, 80},
                          Case{19, 0.999f, 159}, Case{-5, 0.0f, 80}})
    {
        Runner(1, true);
        (*RunV::gRacHORStarting)[1] = c.starting;
        // One value is enough here because the delay is the first of the runner's five draws.
        PlayDraws({c.r});
        RunF::CalHorseRunningValue(1);
        EXPECT_EQ((*RunV::gRacRunGateDelate)[1], c.delay) << c.starting << " " << c.r;
    }
}

TEST_F(RunnerStart, AllowancesByBandAndJockeyBonus)
{
    Course(1200, 1);
    Runner(1, true);
    // Band 1 of all three with skills 100 and a bonus of 0 or more.
    PlayDraws({0.5f, 0.0f, 0.999f, 0.5f, 0.0f});
    RunF::CalHorseRunningValue(1);
    // The second to fifth draws give the three allowances and the left move, in that order. From a
    // base of 125, the draws 0, 0.999 and 0.5 add 0, 10 and 5, and the last draw of 0 leaves the
    // left move at the start of its window.
    EXPECT_EQ((*RunV::gRacHorRunningMethodAdj1)[1], 125.0f);
    EXPECT_EQ((*RunV::gRacHorRunningMethodAdj2)[1], 135.0f);
    EXPECT_EQ((*RunV::gRacHorRunningMethodAdj3)[1], 130.0f);
    EXPECT_EQ((*RunV::gRacHorRunningMethodLeftMove)[1], RunV::gRacControlLFStart);
    EXPECT_EQ((*RunV::gRacComputerDefaultHitLR)[1], 1);
    EXPECT_EQ((*RunV::gRacUserActionClickFlag)[1], 30.0f);

    // Band 4 of A2 draws below 16; band 4 of A1 and A3 below 10.
    (*RunV::gRacHORControl)[1] = 0;
    (*RunV::gRacHORStarting)[1] = 0;
    (*RunV::gRacHORTurnRound)[1] = 0;
    (*RunV::gRacHORAcceptHit)[1] = 99;
    // In the lowest band the base is 115. The draw of 0.999 then adds 9 to the first and third
    // allowances and 15 to the second, giving 124, 130 and 124, and it moves the left move 4995
    // into the window.
    PlayDraws({0.5f, 0.999f, 0.999f, 0.999f, 0.999f});
    RunF::CalHorseRunningValue(1);
    EXPECT_EQ((*RunV::gRacHorRunningMethodAdj1)[1], 124.0f);
    EXPECT_EQ((*RunV::gRacHorRunningMethodAdj2)[1], 130.0f);
    EXPECT_EQ((*RunV::gRacHorRunningMethodAdj3)[1], 124.0f);
    EXPECT_EQ((*RunV::gRacHorRunningMethodLeftMove)[1], RunV::gRacControlLFStart + 4995.0f);
    EXPECT_EQ((*RunV::gRacUserActionClickFlag)[1], 10.0f);

    // The jockey bonus moves a sum across a band edge: c + J = 90 - 10 for
    // another player's horse without a rating, 90 + 5 with one.
    struct Case
    {
        int64_t owner;
        int32_t rating, neighbour, foot;
        float a2Base;
    };
    // The control skill is 90 throughout and the riding method 4. A rating for the neighbouring
    // method 3 counts just when the foot value is 1: with it the base is 125, without it 115. A
    // computer horse, owner 0, has a middle base of 120 that a rating of -2 lowers to 115.
    for (const Case& c : {Case{5, 0, 0, 0, 115}, Case{5, 1, 0, 0, 125}, Case{5, 0, 1, 1, 125}, Case{5, 0, 1, 0, 115},
                          Case{0, 0, 0, 0, 120}, Case{0, -2, 0, 0, 115}})
    {
        Runner(1, true, c.owner);
        (*RunV::gRacHORControl)[1] = 90;
        (*RunV::gRacHORRunningMethod)[1] = 4;
        (*RunV::gRacUserJockeyRM4)[1] = c.rating;
        (*RunV::gRacUserJockeyRM3)[1] = c.neighbour;
        (*RunV::gRacHORFoot)[1] = c.foot;
        // All draws are 0, so the allowance checked below is the bare base of its band.
        PlayDraws({0.0f, 0.0f, 0.0f, 0.0f, 0.0f});
        RunF::CalHorseRunningValue(1);
        EXPECT_EQ((*RunV::gRacHorRunningMethodAdj2)[1], c.a2Base) << c.owner << c.rating << c.neighbour << c.foot;
    }
}

// The player's runner gets the fixed delay of 300 and no drawn riding values. Whatever the last
// race left in those fields stays, here the 77, so they must not be read as if they belonged to
// this race.
TEST_F(RunnerStart, ThePlayersRunnerDrawsNothingAndKeepsOldRidingValues)
{
    Course(1200, 1);
    Runner(2, false);
    (*RunV::gRacHorRunningMethodAdj1)[2] = 77;
    CountDraws(0.5f);
    RunF::CalHorseRunningValue(2);
    EXPECT_EQ(draws(), 0);
    EXPECT_EQ((*RunV::gRacHorRunningMethodAdj1)[2], 77.0f);
    EXPECT_EQ((*RunV::gRacRunGateDelate)[2], 300);
}

// Fields are given leftovers from an earlier race, and setting up one runner must clear them. The
// texts become empty and not null. The time text and the user's time belong to the whole race, yet
// this call for a single runner resets them as well.
TEST_F(RunnerStart, ResetsAndStartValues)
{
    Course(1200, 1);
    RunV::gRacWeather = 3;
    Runner(1, true);
    (*RunV::gRacRunHor)[1] = 5;
    (*RunV::gRacRunFinish)[1] = true;
    (*RunV::gRacRunTime3)[1] = 400;
    (*RunV::gRacUserAction)[1] = "11";
    (*RunV::gRacRunRemindLeftNext)[1] = 30;
    (*RunV::gRacRunAvgPos6)[1] = 3;
    (*RunV::gRacHorTempLastClickLR)[1] = "5";
    RunV::gRacRunTimeStr4 = "9.99";
    RunV::gRacRunUserTime = 1234;
    RunF::CalHorseRunningValue(1);
    EXPECT_FALSE((*RunV::gRacRunFinish)[1]);
    EXPECT_EQ((*RunV::gRacRunTime3)[1], 0);
    EXPECT_EQ(U8Text((*RunV::gRacUserAction)[1]), "");
    EXPECT_EQ((*RunV::gRacRunRemindLeftNext)[1], 0);
    EXPECT_EQ((*RunV::gRacRunAvgPos6)[1], 0.0f);
    EXPECT_EQ(U8Text((*RunV::gRacHorTempLastClickLR)[1]), "");
    EXPECT_EQ(U8Text(RunV::gRacRunTimeStr4), "");
    EXPECT_EQ(RunV::gRacRunUserTime, 0);
    // Maximum speed 1000, turf 1200 (no factor), band 900-1100 +1, "2" in
    // "2" no change: 1001.
    EXPECT_EQ((*RunV::gRacHORMaxSpeed)[1], 1001);
    // The runner starts at 701, which is 300 below its maximum of 1001. The adjusted maximum is
    // used and not the 1000 it was given, so the adjustments have to be made before this value is
    // formed.
    EXPECT_EQ((*RunV::gRacRunCurSpeed)[1], 701.0f);
    EXPECT_EQ((*RunV::gRacRunCurMaxSpeed)[1], 1001);
    EXPECT_EQ((*RunV::gRacRunCurTopPower)[1], 350.0f);
    EXPECT_EQ((*RunV::gRacRunCurPower)[1], 135000.0f);
}

TEST_F(RunnerStart, TheLongerOfTheHorsesAndTheRaceDistanceScales)
{
    struct Case
    {
        float raceDistance, ownDistance;
        int32_t expected;
    };
    // The expected values are those of a speed of 1000 over the longer distance: 959 for 1600 m,
    // 915 for 2000 m and no change for 1200 m. A horse suited to 1600 m is thus slowed by 1600 m
    // even in a 1200 m race.
    for (const Case& c : {Case{1200, 1600, 959}, Case{2000, 1600, 915}, Case{1200, 1200, 1000}})
    {
        Course(c.raceDistance, 1);
        RunV::gRacWeather = 3;
        Runner(1, true);
        (*RunV::gRacHORDistance)[1] = c.ownDistance;
        (*RunV::gRacHORBWeight1)[1] = 1100;
        (*RunV::gRacHORBWeight2)[1] = 1100;  // 100 below the band: -2
        (*RunV::gRacHORFoot)[1] = 1;         // +1
        RunF::CalHorseRunningValue(1);
        // The weight and foot adjustments come to -2 + 1 = -1 and are the same in all three cases,
        // which leaves the distance factor as the one thing that differs.
        EXPECT_EQ((*RunV::gRacHORMaxSpeed)[1], c.expected - 1) << c.raceDistance << "/" << c.ownDistance;
    }
}

// The scaled speed is cut to a whole number and not rounded: at 1400 m on turf a speed of 975
// comes to about 943.8 and gives 943. Pairs without a factor, such as 1500 m on turf or 1000 m on
// surface 2, return the speed unchanged.
TEST_F(RunnerStart, DistanceFactorsInSinglePrecision)
{
    struct Case
    {
        int32_t land, distance, speed, expected;
    };
    const Case cases[] = {{1, 1400, 1000, 968}, {1, 1400, 975, 943}, {3, 1200, 1000, 1011}, {2, 1800, 980, 931},
                          {1, 1200, 977, 977},  {1, 1500, 990, 990}, {2, 1000, 990, 990},   {1, 1000, 1000, 1005},
                          {1, 1600, 1000, 959}, {1, 1800, 1000, 937}, {1, 2000, 1000, 915}, {1, 2200, 1000, 902},
                          {1, 2400, 1000, 890}, {2, 1650, 1000, 970}, {2, 2200, 1000, 902}, {3, 1650, 1000, 960},
                          {3, 1800, 1000, 950}, {3, 2000, 1000, 940}};
    for (const Case& c : cases)
        EXPECT_EQ(RunF::CalMaxSpeedDependDistance(c.land, c.distance, c.speed), c.expected)
            << c.land << "/" << c.distance << "/" << c.speed;
}

TEST_F(RunnerStart, RacingSpeedAdjustments)
{
    // The rows with a shortest and longest distance are judged against this race distance. The
    // distance factor is not part of this rule, since the results below stay within a few points
    // of 980.
    RunV::gRacDistance = 1600;
    struct Case
    {
        int32_t weight, low, high, foot;
        const char* good;
        int32_t method, minDistance, maxDistance, weather;
        int32_t change;
    };
    // Most rows change one thing from the second, which gives +1. A weight up to 50 outside the
    // band costs that point and 51 outside costs more: with a weight of 1000, a band ending at 950
    // gives 0 and one ending at 949 gives -2. A band of a single weight gives +3.
    const Case cases[] = {
        {1000, 1000, 1000, 0, "2", 2, 0, 0, 3, 3},    {1000, 980, 1020, 0, "2", 2, 0, 0, 3, 1},
        {1000, 1040, 1100, 0, "2", 2, 0, 0, 3, 0},    {1000, 1051, 1100, 0, "2", 2, 0, 0, 3, -2},
        {1000, 900, 950, 0, "2", 2, 0, 0, 3, 0},      {1000, 900, 949, 0, "2", 2, 0, 0, 3, -2},
        {1000, 900, 949, 1, "2", 2, 0, 0, 3, -1},     {1000, 980, 1020, 0, "23", 2, 0, 0, 3, 1},
        {1000, 980, 1020, 0, "34", 2, 0, 0, 3, 0},    {1000, 980, 1020, 0, "", 2, 0, 0, 3, 0},
        {1000, 980, 1020, 0, "2", 2, 1600, 1600, 3, 2}, {1000, 980, 1020, 0, "2", 2, 1400, 1800, 3, 1},
        {1000, 980, 1020, 0, "2", 2, 0, 0, 1, 3},     {1000, 980, 1020, 0, "2", 2, 0, 0, 2, 2},
        {1000, 980, 1020, 0, "2", 2, 0, 0, 4, -1},    {1000, 980, 1020, 0, "2", 2, 0, 0, 5, -2},
        {1000, 980, 1020, 0, "2", 2, 0, 0, 6, -4},    {1000, 980, 1020, 0, "2", 2, 0, 0, 7, 1},
    };
    // The rule changes the maximum speed in place, so every case has to start from 980 again;
    // otherwise the changes would add up from row to row.
    for (const Case& c : cases)
    {
        (*RunV::gRacComputerControl)[1] = true;
        (*RunV::gRacUserID)[1] = 0;
        (*RunV::gRacHORMaxSpeed)[1] = 980;
        (*RunV::gRacHORWeight)[1] = c.weight;
        (*RunV::gRacHORBWeight1)[1] = c.low;
        (*RunV::gRacHORBWeight2)[1] = c.high;
        (*RunV::gRacHORFoot)[1] = c.foot;
        (*RunV::gRacHORBRunningMethod)[1] = c.good;
        (*RunV::gRacHORRunningMethod)[1] = c.method;
        (*RunV::gRacHORMinDistance)[1] = c.minDistance;
        (*RunV::gRacHORMaxDistance)[1] = c.maxDistance;
        RunV::gRacWeather = c.weather;
        RunF::CalHorseRacingSpeedTopPower(1);
        EXPECT_EQ((*RunV::gRacHORMaxSpeed)[1], 980 + c.change)
            << c.weight << " " << c.low << "-" << c.high << " " << c.good << " " << c.weather;
    }
    // The declining phase: -10 ridden by the player, -3 under a hired
    // jockey; a computer horse is never checked.
    RunV::gRacWeather = 3;
    struct Rider
    {
        bool computer;
        int64_t owner;
        int32_t change;
    };
    // An empty period with five races behind it counts as declining. The base is 981 because the
    // weight lies in its band, so the results are 971 for the player, 978 for the hired jockey and
    // 981 for the computer horse, which has the same period and races.
    for (const Rider& r : {Rider{false, 5, -10}, Rider{true, 5, -3}, Rider{true, 0, 0}})
    {
        (*RunV::gRacComputerControl)[1] = r.computer;
        (*RunV::gRacUserID)[1] = r.owner;
        (*RunV::gRacHORMaxSpeed)[1] = 980;
        (*RunV::gRacHORWeight)[1] = 1000;
        (*RunV::gRacHORBWeight1)[1] = 1000;
        (*RunV::gRacHORBWeight2)[1] = 1001;
        (*RunV::gRacHORFoot)[1] = 0;
        (*RunV::gRacHORBRunningMethod)[1] = "2";
        (*RunV::gRacHORPeriod)[1] = "";
        (*RunV::gRacHORNoofRace)[1] = 5;
        (*RunV::gRacHORMinDistance)[1] = 0;
        RunF::CalHorseRacingSpeedTopPower(1);
        EXPECT_EQ((*RunV::gRacHORMaxSpeed)[1], 981 + r.change) << r.computer << " " << r.owner;
    }
}

// The phase is 1, 2 or 3, and the races sit on the edges: with "21005", 10 races are still phase
// 1, 11 and 15 are phase 2 and 16 is phase 3. Age can decide alone: at 9 the same horse is in
// phase 3 without a single race.
TEST_F(RunnerStart, CareerPhase)
{
    struct Case
    {
        int32_t races;
        const char* period;
        int32_t age, phase;
    };
    const Case cases[] = {
        {0, "21005", 5, 1},  {10, "21005", 5, 1}, {11, "21005", 5, 2}, {15, "21005", 8, 2}, {16, "21005", 8, 3},
        {0, "21005", 9, 3},  {0, "10000", 5, 1},  {1, "10000", 5, 3},  {0, "10000", 8, 3},  {3, "30510", 9, 1},
        {3, "30510", 10, 3}, {0, "40000", 20, 1}, {0, "a0500", 20, 1}, {0, "", 3, 1},       {1, "", 3, 3},
        {4, "205", 3, 1},    {6, "205", 3, 3},    {6, "2", 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunF::CheckHorseStatus(c.races, c.period, c.age), c.phase)
            << c.period << " " << c.races << " " << c.age;
}

// Generates horses at the lowest draw, near the highest and at one between, and checks the range
// of every attribute. Each computer horse also carries 126 and has the race distance as its own,
// so it is scaled by the race distance alone.
TEST_F(GeneratedHorse, DefaultsRangesAndDrawsByClass)
{
    struct Case
    {
        int32_t raceClass;
        int32_t points, speedLow, powerLow, dirtLow, rainLow;
        // The count varies by one because the preferred place takes one draw or two. Between the
        // classes it varies because an attribute whose lowest value is already 3 is fixed and not
        // drawn: class 8 fixes both dirt and rain, class 7 just dirt, classes 6 and 9 neither.
        int32_t minDraws, maxDraws;
    };
    for (const Case& c : {Case{8, 110, 976, 350, 3, 3, 7, 8}, Case{9, 110, 976, 350, 2, 1, 9, 10},
                          Case{7, 90, 972, 300, 3, 2, 8, 9}, Case{6, 70, 970, 280, 2, 1, 9, 10}})
    {
        RunV::gRacClass = c.raceClass;
        RunV::gRacDistance = 1650;
        for (float r : {0.0f, 0.3f, 0.999f})
        {
            CountDraws(r);
            RunF::getComputerHorse(1, 0, 0);
            EXPECT_GE(draws(), c.minDraws);
            EXPECT_LE(draws(), c.maxDraws);
            EXPECT_EQ((*RunV::gRacHORPoint)[1], c.points);
            const int32_t speed = (*RunV::gRacHORMaxSpeed)[1];
            EXPECT_TRUE(speed >= c.speedLow && speed <= c.speedLow + 3) << speed;
            EXPECT_EQ((*RunV::gRacHORBMaxSpeed)[1], speed);
            const int32_t power = (*RunV::gRacHORTopPower)[1];
            EXPECT_TRUE(power >= c.powerLow && power <= c.powerLow + 49) << power;
            EXPECT_EQ((*RunV::gRacRunTopPower)[1], power);
            EXPECT_EQ((*RunV::gRacHORGreen)[1], 3);
            EXPECT_TRUE((*RunV::gRacHORDirt)[1] >= c.dirtLow && (*RunV::gRacHORDirt)[1] <= 3);
            EXPECT_TRUE((*RunV::gRacHORRain)[1] >= c.rainLow && (*RunV::gRacHORRain)[1] <= 3);
            EXPECT_TRUE((*RunV::gRacHORAge)[1] >= 3 && (*RunV::gRacHORAge)[1] <= 6);
            EXPECT_EQ((*RunV::gRacHORWT)[1], 126);
            EXPECT_EQ((*RunV::gRacHORMaxPower)[1], 200000.0f);
            EXPECT_EQ((*RunV::gRacHORDistance)[1], 1650.0f);
            EXPECT_EQ((*RunV::gRacHORWeight)[1], (*RunV::gRacHORBWeight1)[1] + 10);
            EXPECT_EQ(U8Text((*RunV::gRacHORName)[1]), "Computer");
            EXPECT_EQ(U8Text((*RunV::gRacUserName)[1]), "Computer");
            EXPECT_EQ(U8Text((*RunV::gRacHORSex)[1]), "M");
            EXPECT_TRUE((*RunV::gRacComputerControl)[1]);
            EXPECT_EQ((*RunV::gRacHORAcceptHit)[1], 100);
            EXPECT_EQ((*RunV::gRacHORBoomLR)[1], 100);
        }
    }
    // A class with no rating row keeps the previous rating.
    (*RunV::gRacHORPoint)[2] = 55;
    // Class 5 writes no points, so the 55 set just before survives. A slot used again for such a
    // class keeps the points of the horse that was there.
    RunV::gRacClass = 5;
    RunF::getComputerHorse(2, 8, 1000);
    EXPECT_EQ((*RunV::gRacHORPoint)[2], 55);
}

TEST_F(GeneratedHorse, TheDrawOrderOfOneHorse)
{
    // Class 6, 1200 m: method, place (first draw 1 of 6 ends it), speed,
    // power, dirt, wet, age, weight low, weight high.
    RunV::gRacClass = 6;
    RunV::gRacDistance = 1200;
    // Every value is chosen to show which attribute used it. The 0.5 gives method 3, the 0.25
    // gives age 3 + 1 = 4, and 0.999 gives the top speed 973. The second value lies just above one
    // sixth, so that rounding cannot bring it below the edge and cause another draw.
    PlayDraws({0.5f, 1.0f / 6.0f + 0.001f, 0.999f, 0.0f, 0.0f, 0.999f, 0.25f, 0.0f, 0.0f});
    RunF::getComputerHorse(4, 0, 0);
    EXPECT_EQ(draws(), 9);
    EXPECT_EQ((*RunV::gRacHORRunningMethod)[4], 3);
    EXPECT_EQ((*RunV::gRacHORRMPos)[4], 4);
    EXPECT_EQ((*RunV::gRacHORMaxSpeed)[4], 973);
    EXPECT_EQ((*RunV::gRacHORTopPower)[4], 280);
    EXPECT_EQ((*RunV::gRacHORDirt)[4], 2);
    EXPECT_EQ((*RunV::gRacHORRain)[4], 3);
    EXPECT_EQ((*RunV::gRacHORAge)[4], 4);
    EXPECT_EQ((*RunV::gRacHORBWeight1)[4], 950);
    EXPECT_EQ((*RunV::gRacHORBWeight2)[4], 1000);
    // The weight takes no draw of its own. It is the low end of the weight band plus 10, so it has
    // to be formed after that end is drawn.
    EXPECT_EQ((*RunV::gRacHORWeight)[4], 960);
}

TEST_F(GeneratedHorse, RandomAttributeMembers)
{
    // Speed and power: derived values by life class, copies for other modes.
    struct Case
    {
        int32_t flag;
        const char* period;
        float r;
        int32_t speed, power;
        int draws;
    };
    // In mode 2 the values are worked down from the best ones, 1000 and 980, and a higher draw
    // means a larger drop: with no period the speed is 990 at a draw of 0 and 985 near 1. In modes
    // 4 and 0 the given 777 and 666 are copied and nothing is drawn.
    for (const Case& c : {Case{2, "", 0.0f, 990, 890, 1}, Case{2, "", 0.999f, 985, 860, 1},
                          Case{2, "1", 0.0f, 994, 930, 1}, Case{2, "2", 0.0f, 992, 910, 1},
                          Case{4, "1", 0.0f, 777, 666, 0}, Case{0, "", 0.0f, 777, 666, 0}})
    {
        CountDraws(c.r);
        RunF::getRNDHorseSpeed(c.flag, 3, c.period, 6, 777, 1000);
        EXPECT_EQ((*RunV::gRacHORMaxSpeed)[3], c.speed) << c.flag << c.period;
        EXPECT_EQ((*RunV::gRacHORBMaxSpeed)[3], c.flag == 2 ? 1000 : 1000);
        RunF::getRNDHorsePower(c.flag, 3, c.period, 6, 666, 980);
        EXPECT_EQ((*RunV::gRacHORTopPower)[3], c.power) << c.flag << c.period;
        // Both calls share one counter, and each takes the number of draws given in the row.
        EXPECT_EQ(draws(), 2 * c.draws);
    }
    // Weight.
    int32_t weight = 1000, low = 1050, high = 1100;
    // The counter runs on through the three calls. The first leaves the weight alone without a
    // draw, the second takes one and gives 1050 - 39 = 1011, and the third must not raise the
    // count again.
    CountDraws(0.999f);
    RunF::getRNDWeight(2, "", weight, low, high);
    EXPECT_EQ(draws(), 0);
    EXPECT_EQ(weight, 1000);
    RunF::getRNDWeight(1, "3", weight, low, high);
    EXPECT_EQ(weight, 1050 - 39);
    EXPECT_EQ(draws(), 1);
    RunF::getRNDWeight(5, "1", weight, low, high);
    EXPECT_EQ(draws(), 1);
    // Age by entry code, sex, and the four numbers by class.
    struct Age
    {
        const char* code;
        float r;
        int32_t age;
        int draws;
    };
    // "A3" and "A4" fix the age without a draw. The code also shifts the drawn range: at a draw of
    // 0, "G1" gives 4 while an unknown code gives 3. Null and empty text are treated as unknown
    // codes and do not fault.
    for (const Age& a : {Age{"A3", 0.9f, 3, 0}, Age{"A4", 0.9f, 4, 0}, Age{"W2", 0.999f, 6, 1}, Age{"G1", 0.0f, 4, 1},
                         Age{"W3", 0.5f, 5, 1}, Age{"", 0.999f, 6, 1}, Age{"X", 0.0f, 3, 1},
                         // Only the whole code counts: no part, longer text,
                         // other case or null text is one.
                         Age{nullptr, 0.999f, 6, 1}, Age{"A", 0.0f, 3, 1}, Age{"A33", 0.0f, 3, 1},
                         Age{"a3", 0.999f, 6, 1}, Age{"A4 ", 0.0f, 3, 1}, Age{"G", 0.0f, 3, 1},
                         Age{"G1G1", 0.0f, 3, 1}, Age{"W", 0.0f, 3, 1}})
    {
        CountDraws(a.r);
        EXPECT_EQ(RunF::getRNDAge(a.code), a.age) << (a.code ? a.code : "(null)");
        EXPECT_EQ(draws(), a.draws);
    }
    PlayDraws({0.0f, 0.5f});
    EXPECT_EQ(U8Text(RunF::getRNDSex()), "F");
    EXPECT_EQ(U8Text(RunF::getRNDSex()), "M");
    int32_t ha = 9, hb = 9, hc = 9, hd = 9;
    PlayDraws({0.999f, 0.999f, 0.999f, 0.999f});
    // Near the top of the draw each number shows its highest value, 1 and 10 in class 7 against 3
    // and 20 in class 9. The variables start at 9 so that one left unwritten would be noticed.
    RunF::getRNDHA(7, ha, hb, hc, hd);
    EXPECT_EQ(std::vector<int32_t>({ha, hb, hc, hd}), std::vector<int32_t>({1, 10, 10, 1}));
    PlayDraws({0.999f, 0.999f, 0.999f, 0.999f});
    RunF::getRNDHA(9, ha, hb, hc, hd);
    EXPECT_EQ(std::vector<int32_t>({ha, hb, hc, hd}), std::vector<int32_t>({3, 20, 20, 3}));
    CountDraws(0.5f);
    // Class 5 draws nothing and writes nothing, so the 3 from the class 9 call is still there. A
    // caller has to give its variables a value before asking.
    RunF::getRNDHA(5, ha, hb, hc, hd);
    EXPECT_EQ(draws(), 0);
    EXPECT_EQ(ha, 3);
    // The derived values are formed in single precision: a best value
    // beyond the float's whole numbers comes out rounded before the drop.
    constexpr int32_t kBeyondFloat = (1 << 24) + 1;
    CountDraws(0.0f);
    RunF::getRNDHorseSpeed(2, 3, "", 6, 777, kBeyondFloat);
    // The best value is 16777217, which a float cannot hold, so it becomes 16777216 before 10 is
    // taken off. Whole-number arithmetic would give 16777207, one more than the 16777206 expected
    // here.
    EXPECT_EQ((*RunV::gRacHORMaxSpeed)[3], (1 << 24) - 10);
    RunF::getRNDHorsePower(2, 3, "1", 6, 666, kBeyondFloat);
    EXPECT_EQ((*RunV::gRacHORTopPower)[3], (1 << 24) - 50);
    weight = 0, low = kBeyondFloat, high = kBeyondFloat;
    RunF::getRNDWeight(2, "1", weight, low, high);
    EXPECT_EQ(weight, (1 << 24) - 10);
    // Speed, power and weight took one draw each, although the last two calls changed no counter
    // of their own.
    EXPECT_EQ(draws(), 3);
    // Seeded: a draw below 4 is 1 for the digits 250 to 499, never 4.
    PubF::gRndSeed = DigitSeed(120, "250");
    // The method is one more than a whole draw below 4. The digits 250 stand for 0.25, and 0.25 *
    // 4 = 1 makes method 2; the result comes back as a float.
    EXPECT_EQ(RunF::getRNDRunningMethod(), 2.0f);
}

TEST_F(GeneratedHorse, WeightCarriedStaminaAndTimeLimit)
{
    struct Weight
    {
        int32_t raceClass, points, weight;
    };
    // Each point above or below the usual rating of the class moves the weight by one, held
    // between 116 and 135. In class 6 the usual rating is 70, so 79 gives 126 + 9 = 135, and 80
    // gives no more. Classes 8 and 9 carry 126 at the ratings tried, and a huge rating meets the
    // upper limit without overflowing.
    for (const Weight& w : {Weight{6, 70, 126}, Weight{6, 79, 135}, Weight{6, 80, 135}, Weight{6, 60, 116},
                            Weight{6, 50, 116}, Weight{7, 90, 126}, Weight{7, 100, 135}, Weight{7, 80, 116},
                            Weight{8, 40, 126}, Weight{9, 140, 126}, Weight{6, 2000000000, 135}})
    {
        RunV::gRacClass = w.raceClass;
        (*RunV::gRacHORPoint)[5] = w.points;
        EXPECT_EQ(RunF::CalHorseWT(5), w.weight) << w.raceClass << " " << w.points;
    }
    struct Distance
    {
        float metres, stamina;
        int64_t limit;
    };
    // The last row has no entry of its own: an unlisted distance gives a stamina of 0 and the
    // longest time limit, the one for 2400 m. Callers therefore get a usable limit but no stamina.
    for (const Distance& d : {Distance{1000, 135000, 62000}, Distance{1200, 135000, 73000},
                              Distance{1400, 150000, 88000}, Distance{1600, 178000, 105000},
                              Distance{1650, 200000, 110000}, Distance{1800, 200000, 118000},
                              Distance{2000, 220000, 135000}, Distance{2200, 243000, 150000},
                              Distance{2400, 265000, 165000}, Distance{1300, 0, 165000}})
    {
        EXPECT_EQ(RunF::getDefaultMaxPower(d.metres), d.stamina) << d.metres;
        // The time limit takes the weather as an argument, yet the same limit is expected in all
        // three kinds.
        for (int32_t weather : {1, 3, 6})
            EXPECT_EQ(RunF::getRacLastTime(d.metres, weather), d.limit) << d.metres;
    }
}

// The in/out members are reached by name like every other rule: a script
// passes its variables, and the rule writes them.
TEST_F(GeneratedHorse, TheInOutMembersAreCalledByNameWithTheCallersVariables)
{
    // Builds the argument list that a call by name expects: one array of pointers and one of type
    // tags, matched by position. It stores addresses and owns nothing, so the variables handed
    // over must live until the call is made.
    struct Call
    {
        std::vector<void*> pointers;
        std::vector<int32_t> tags;
        void Int(int32_t& value) { Add(&value, vx::kArgumentInt); }
        // Passes the address of the caller's variable under the struct tag. That is how the rule
        // can write its result back, whereas the variables under the integer tag are inputs.
        void Ref(void* variable) { Add(variable, vx::kArgumentStruct); }
        void Add(void* pointer, int32_t tag)
        {
            pointers.push_back(pointer);
            tags.push_back(tag);
        }
        // Finds the rule by its name and number of arguments and calls it without an instance, as
        // it is a class-level member. It returns nothing because a fatal assertion can only be
        // used in a function returning void.
        void To(const char* name)
        {
            const vx::MethodInfo* method = RunF::StaticScriptClass().FindMethod(name, int(pointers.size()));
            ASSERT_NE(method, nullptr) << name;
            method->invoke(*method, nullptr, {pointers.data(), tags.data(), int(pointers.size()), false});
        }
    };
    int32_t flag = 3, weight = 0, low = 0, high = 0;
    vx::String period("");
    Call weightCall;
    weightCall.Int(flag);
    // Text is passed as the string object itself and not as the address of the variable. The local
    // string keeps that object alive during the call.
    weightCall.Add(period.Object().Get(), vx::kArgumentString);
    for (int32_t* value : {&weight, &low, &high})
        weightCall.Ref(value);
    // The two draws set the band: 0 gives its low end 950 and 0.999 its high end 1150. The weight
    // follows from the low end as 960, so it takes no third draw.
    PlayDraws({0.0f, 0.999f});
    weightCall.To("getRNDWeight");
    EXPECT_EQ(std::vector<int32_t>({weight, low, high}), std::vector<int32_t>({960, 950, 1150}));
    EXPECT_EQ(draws(), 2);

    int32_t raceClass = 8, ha = 0, hb = 0, hc = 0, hd = 0;
    Call codeCall;
    codeCall.Int(raceClass);
    for (int32_t* value : {&ha, &hb, &hc, &hd})
        codeCall.Ref(value);
    // In class 8 the first and last numbers reach 3 and the middle ones 20, so 0.999 gives 3, 0.5
    // gives 10, 0 gives 0 and 0.25 gives 1. Four different draws also show that the results reach
    // the variables in the right order.
    PlayDraws({0.999f, 0.5f, 0.0f, 0.25f});
    codeCall.To("getRNDHA");
    EXPECT_EQ(std::vector<int32_t>({ha, hb, hc, hd}), std::vector<int32_t>({3, 10, 0, 1}));
    EXPECT_EQ(draws(), 4);
}

TEST_F(GeneratedHorse, PreferredPlaceAndManeStyle)
{
    struct Place
    {
        int32_t grade, method;
        std::deque<float> values;
        int32_t place;
        int draws;
    };
    // For method 4 in grade 4, a first draw just above one sixth settles on place 6. A first draw
    // of 0 asks for a second, which picks 7 or 8. Methods 1 and 3 settle with one draw even at 0,
    // so the number of draws depends on the method as well as on the value.
    const Place places[] = {
        {4, 4, {1.0f / 6.0f + 0.001f}, 6, 1}, {4, 4, {0.0f, 0.0f}, 7, 2}, {4, 4, {0.0f, 0.999f}, 8, 2},
        {6, 1, {0.5f}, 1, 1},                  {6, 1, {0.0f}, 2, 1},       {7, 3, {0.0f}, 5, 1},
        {5, 2, {0.25f}, 2, 1},                 {3, 0, {0.125f}, 1, 1},     {9, 5, {0.0f, 0.999f}, 3, 2},
    };
    for (const Place& p : places)
    {
        PlayDraws(p.values);
        EXPECT_EQ(RunF::getRNDRMPos(p.grade, p.method), p.place) << p.grade << " " << p.method;
        EXPECT_EQ(draws(), p.draws);
    }
    struct Hair
    {
        int32_t coat;
        std::set<int32_t> styles;
    };
    for (const Hair& h : {Hair{1, {1, 2, 3, 4, 5}}, Hair{4, {1, 2, 3, 4}}, Hair{5, {2, 3}}, Hair{7, {2, 3, 4}},
                          Hair{12, {3, 6}}})
    {
        std::set<int32_t> seen;
        // Steps through the range of the draw in fortieths, from 0 to 0.975, so a style is seen if
        // its share is at least one fortieth. This finds every expected style without relying on
        // chance.
        for (int i = 0; i < 40; ++i)
        {
            PlayDraws({float(i) / 40.0f});
            seen.insert(RunF::getHorseHair(h.coat));
            EXPECT_EQ(draws(), 1);
        }
        // Comparing whole sets catches a style that never appears as well as one that should not
        // appear for this coat.
        EXPECT_EQ(seen, h.styles) << h.coat;
    }
    // Coats just outside 1 to 12 give style 0 and take no draw, so an unknown coat does not shift
    // the random values of whatever is generated next.
    for (int32_t coat : {0, 13, -1})
    {
        CountDraws(0.5f);
        EXPECT_EQ(RunF::getHorseHair(coat), 0);
        EXPECT_EQ(draws(), 0);
    }
}
}
