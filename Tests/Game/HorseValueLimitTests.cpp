// The limits a loaded horse is pulled back into, with their replacement
// values, applied in order on one slot only.
#include <functional>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "Tests/Game/GameTestSupport.h"

namespace
{
using H = HorseInfoF;
// Neighbours on both sides are needed, as one test checks that slots 11 and 13 stay untouched.
constexpr int kSlot = 12;

// Gives a reference, so the same call sets a value before the check and reads it afterwards.
int32_t& At(vx::Ref<vx::Array<int32_t>>& array) { return (*array)[kSlot]; }

// SetUp builds a horse that CheckHorseValid leaves alone. A test then spoils only the values it is
// about, so a change it sees comes from those.
class HorseValueLimitTest : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        H::ClassInit();
        // A horse inside every limit.
        At(H::gHORGrade) = 4;
        At(H::gHORStarting) = At(H::gHORTurnRound) = At(H::gHORControl) = 50;
        At(H::gHORBMaxSpeed) = 970;
        At(H::gHORMaxSpeed) = 960;
        At(H::gHORBTopPower) = 340;
        At(H::gHORTopPower) = 300;
        At(H::gHORMinDistance) = 1200;
        At(H::gHORMaxDistance) = 2000;
        At(H::gHORDistance) = 1600;
        At(H::gHORRunningMethod) = 2;
        (*H::gHORGoodRM)[kSlot] = "23";
        At(H::gHORRMPos) = 3;
        At(H::gHORBAllowTrain) = 10;
        At(H::gHORAllowTrain) = 8;
        At(H::gHORItemALevel) = At(H::gHORItemBLevel) = At(H::gHORItemCLevel) = At(H::gHORItemDLevel) = 3;
        At(H::gHORHA) = At(H::gHORHB) = At(H::gHORHC) = At(H::gHORHD) = 2;
    }
    void TearDown() override
    {
        H::ClassInit();
        GameTest::TearDown();
    }
};

TEST_F(HorseValueLimitTest, AValidHorseIsLeftAsItIs)
{
    H::CheckHorseValid(kSlot);
    EXPECT_EQ(At(H::gHORGrade), 4);
    EXPECT_EQ(At(H::gHORMaxSpeed), 960);
    EXPECT_EQ(At(H::gHORDistance), 1600);
    EXPECT_EQ(U8((*H::gHORGoodRM)[kSlot]), "23");
    EXPECT_EQ(At(H::gHORRMPos), 3);
}

TEST_F(HorseValueLimitTest, GradeOutsideThreeToSixBecomesThreeWithItsCeilings)
{
    for (int grade : {2, 7})
    {
        At(H::gHORGrade) = grade;
        // 986 is too high for grade 3 but would pass for grade 6. The expected 979 therefore shows
        // that the grade is repaired first and the speed is then judged by the new grade.
        At(H::gHORBMaxSpeed) = 986;
        H::CheckHorseValid(kSlot);
        EXPECT_EQ(At(H::gHORGrade), 3);
        EXPECT_EQ(At(H::gHORBMaxSpeed), 979);
    }
}

TEST_F(HorseValueLimitTest, BaseSpeedAndPowerCeilingsUseTheirReplacementValues)
{
    struct Case
    {
        int grade, baseSpeed, basePower, expectedSpeed, expectedPower;
    };
    // The replacement lies below the ceiling and is not the ceiling itself: in grade 3 a base
    // speed of 984 stays, while 985 drops to 979.
    const Case cases[] = {{3, 984, 375, 984, 375}, {3, 985, 376, 979, 345}, {4, 988, 376, 982, 345},
                          {5, 988, 381, 982, 350},  {5, 987, 380, 987, 380}, {6, 995, 383, 983, 352},
                          {6, 990, 382, 990, 382}};
    for (const Case& c : cases)
    {
        At(H::gHORGrade) = c.grade;
        At(H::gHORBMaxSpeed) = c.baseSpeed;
        At(H::gHORBTopPower) = c.basePower;
        // Both current values start above their base, so they must come down to the base as it is
        // after its own repair: with grade 3 and base 985, the 994 ends at 979.
        At(H::gHORMaxSpeed) = 994;
        At(H::gHORTopPower) = 400;
        H::CheckHorseValid(kSlot);
        EXPECT_EQ(At(H::gHORBMaxSpeed), c.expectedSpeed) << c.grade << " " << c.baseSpeed;
        EXPECT_EQ(At(H::gHORMaxSpeed), c.expectedSpeed) << c.grade;
        EXPECT_EQ(At(H::gHORBTopPower), c.expectedPower) << c.grade << " " << c.basePower;
        EXPECT_EQ(At(H::gHORTopPower), c.expectedPower) << c.grade;
    }
}

TEST_F(HorseValueLimitTest, SpeedEqualToTheBaseStays)
{
    At(H::gHORMaxSpeed) = 970;
    H::CheckHorseValid(kSlot);
    EXPECT_EQ(At(H::gHORMaxSpeed), 970);
}

TEST_F(HorseValueLimitTest, OverLargeBonusesBecomeZeroAndAbilitiesAreCappedAtEighty)
{
    // A bonus that is too large is dropped to 0, not cut to its limit, whereas an ability of 81 is
    // cut to 80. Neither has a lower limit here, so -4, -5 and -9 stay.
    At(H::gHORAddMaxSpeed) = 3;
    At(H::gHORAddTopPower) = 51;
    At(H::gHORStarting) = 81;
    At(H::gHORTurnRound) = -4;
    At(H::gHORControl) = 81;
    H::CheckHorseValid(kSlot);
    EXPECT_EQ(At(H::gHORAddMaxSpeed), 0);
    EXPECT_EQ(At(H::gHORAddTopPower), 0);
    EXPECT_EQ(At(H::gHORStarting), 80);
    EXPECT_EQ(At(H::gHORTurnRound), -4);
    EXPECT_EQ(At(H::gHORControl), 80);

    At(H::gHORAddMaxSpeed) = 2;
    At(H::gHORAddTopPower) = -9;
    H::CheckHorseValid(kSlot);
    EXPECT_EQ(At(H::gHORAddMaxSpeed), 2);
    EXPECT_EQ(At(H::gHORAddTopPower), -9);
    At(H::gHORAddMaxSpeed) = -5;
    H::CheckHorseValid(kSlot);
    EXPECT_EQ(At(H::gHORAddMaxSpeed), -5);
}

TEST_F(HorseValueLimitTest, DistanceRangesAreRepairedInOrder)
{
    struct Case
    {
        int minimum, maximum, distance, expectedMin, expectedMax, expectedDistance;
    };
    // A bad minimum takes the maximum (1100-2000 gives 2000-2000), a bad maximum takes the minimum
    // (1400-2100 gives 1400-1400), and 0-2500, bad at both ends, becomes 1000-1200. 2000 is
    // accepted as a maximum but not as a minimum. In the repaired rows the distance ends at the
    // new minimum, while the intact range 1000-1200 leaves a distance of 2400 alone.
    const Case cases[] = {{1100, 2000, 1600, 2000, 2000, 2000}, {1800, 1400, 1600, 1400, 1400, 1400},
                          {0, 2500, 1600, 1000, 1200, 1000},    {1000, 1200, 2400, 1000, 1200, 2400},
                          {1400, 2100, 1600, 1400, 1400, 1400}, {2000, 2400, 1600, 2400, 2400, 2400}};
    for (const Case& c : cases)
    {
        At(H::gHORMinDistance) = c.minimum;
        At(H::gHORMaxDistance) = c.maximum;
        At(H::gHORDistance) = c.distance;
        H::CheckHorseValid(kSlot);
        EXPECT_EQ(At(H::gHORMinDistance), c.expectedMin) << c.minimum << "-" << c.maximum;
        EXPECT_EQ(At(H::gHORMaxDistance), c.expectedMax) << c.minimum << "-" << c.maximum;
        EXPECT_EQ(At(H::gHORDistance), c.expectedDistance) << c.minimum << "-" << c.maximum;
    }
}

TEST_F(HorseValueLimitTest, RunningMethodAndItsGoodTextsAreRepaired)
{
    At(H::gHORRunningMethod) = 0;
    (*H::gHORGoodRM)[kSlot] = "21";
    // The method is repaired before its text: 0 becomes 1, and the refused "21" then falls back to
    // that new method.
    H::CheckHorseValid(kSlot);
    EXPECT_EQ(At(H::gHORRunningMethod), 1);
    EXPECT_EQ(U8((*H::gHORGoodRM)[kSlot]), "1");

    At(H::gHORRunningMethod) = 3;
    (*H::gHORGoodRM)[kSlot] = "13";
    At(H::gHORRMPos) = 5;
    H::CheckHorseValid(kSlot);
    EXPECT_EQ(U8((*H::gHORGoodRM)[kSlot]), "3");

    (*H::gHORGoodRM)[kSlot] = vx::String();
    // An unset text is handled like a refused one and gives the method's own digit.
    H::CheckHorseValid(kSlot);
    EXPECT_EQ(U8((*H::gHORGoodRM)[kSlot]), "3");

    // These are the ten rising runs without a gap that 1 to 4 allow. They stay even when the
    // current method, 3 here, is not among their digits.
    for (const char* good : {"1", "12", "123", "1234", "2", "23", "234", "3", "34", "4"})
    {
        (*H::gHORGoodRM)[kSlot] = good;
        H::CheckHorseValid(kSlot);
        EXPECT_EQ(U8((*H::gHORGoodRM)[kSlot]), good);
    }
}

TEST_F(HorseValueLimitTest, RunningPositionHasALowestValuePerMethod)
{
    struct Case
    {
        int method, position, expected;
    };
    // A position that is too low goes one above the lowest allowed value: for method 4, 6 stays
    // but 5 becomes 7. Method 1 keeps 20, far above its lowest value.
    const Case cases[] = {{4, 5, 7}, {4, 6, 6}, {1, 0, 2}, {1, 20, 20}, {2, 1, 3}, {3, 3, 5}, {3, 4, 4}};
    for (const Case& c : cases)
    {
        At(H::gHORRunningMethod) = c.method;
        At(H::gHORRMPos) = c.position;
        H::CheckHorseValid(kSlot);
        EXPECT_EQ(At(H::gHORRMPos), c.expected) << c.method << " " << c.position;
    }
}

TEST_F(HorseValueLimitTest, TrainingAllowanceAndEquipmentAreCapped)
{
    At(H::gHORBAllowTrain) = 20;
    At(H::gHORAllowTrain) = 18;
    At(H::gHORItemALevel) = 7;
    At(H::gHORHA) = 6;
    // HD is held to the level of its own item, so 4 drops to 2 although 4 is below the general cap
    // of 5. HA ends at 5, the capped level of its item, and not at the 7 set above.
    At(H::gHORItemDLevel) = 2;
    At(H::gHORHD) = 4;
    H::CheckHorseValid(kSlot);
    EXPECT_EQ(At(H::gHORBAllowTrain), 15);
    EXPECT_EQ(At(H::gHORAllowTrain), 15);
    EXPECT_EQ(At(H::gHORItemALevel), 5);
    EXPECT_EQ(At(H::gHORHA), 5);
    EXPECT_EQ(At(H::gHORHD), 2);
    EXPECT_EQ(At(H::gHORHB), 2);
}

TEST_F(HorseValueLimitTest, OnlyTheGivenSlotChanges)
{
    (*H::gHORGrade)[kSlot + 1] = 9;
    (*H::gHORStarting)[kSlot - 1] = 99;
    // The bad grade in the slot itself proves that the check ran, while the equally bad values
    // beside it must stay.
    At(H::gHORGrade) = 9;
    H::CheckHorseValid(kSlot);
    EXPECT_EQ(At(H::gHORGrade), 3);
    EXPECT_EQ((*H::gHORGrade)[kSlot + 1], 9);
    EXPECT_EQ((*H::gHORStarting)[kSlot - 1], 99);
}
}
