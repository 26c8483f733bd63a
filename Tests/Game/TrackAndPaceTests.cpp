// The track mapping (the oval of turf and dirt, the straight course, the
// pull-up path, the lane-change yaw) and the race pacing by segment with
// its final-spurt grade.
#include <cmath>

#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "Game/MainF.h"
#include "Game/MainFSupport.h"
#include "Game/MainFTrackMap.h"
#include "Tests/Game/RaceTestSupport.h"

namespace
{
// Every member of two shapes alike, bit for bit.
bool SameShape(const mainf::TrackShape& a, const mainf::TrackShape& b)
{
    const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    return a.oval == b.oval && a.turf == b.turf && a.straight == b.straight && a.unmapped == b.unmapped &&
           a.farBendUsed == b.farBendUsed && a.otherCourse == b.otherCourse && bits(a.halfRound) == bits(b.halfRound) &&
           bits(a.home) == bits(b.home) && bits(a.back) == bits(b.back) && bits(a.farZ) == bits(b.farZ) &&
           bits(a.nearZ) == bits(b.nearZ) && bits(a.pullUp) == bits(b.pullUp) &&
           bits(a.backAfter) == bits(b.backAfter) && a.farCentre == b.farCentre && a.nearCentre == b.nearCentre &&
           bits(a.mapFrom) == bits(b.mapFrom) && bits(a.showFrom) == bits(b.showFrom) &&
           bits(a.pulledUp) == bits(b.pulledUp) && bits(a.halfHeight) == bits(b.halfHeight) &&
           bits(a.yawStep) == bits(b.yawStep);
}

class TrackMapping : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        main.Init_Variable();
    }
    // The point and heading of a distance and lane (position-only mode
    // for the point; the heading of a normal call).
    VexelEngine::Vector3 Point(float d, float w)
    {
        main.CalActualHorPosition(1, false, 0, 0, true, d, w);
        return main.lCCNewLookAt;
    }
    float Heading(float hor, float ver)
    {
        (*RunV::gRacRunHor)[1] = hor;
        (*RunV::gRacRunActualHor)[1] = hor;
        (*RunV::gRacRunVer)[1] = ver;
        (*RunV::gRacRunTempVer)[1] = ver;
        (*RunV::gRacRunTempHor)[1] = hor;
        main.CalActualHorPosition(1, false, 0, 0, false, 0, 0);
        return main.lHorseRot[1].y;
    }
    MainF main;
};

TEST_F(TrackMapping, StartsOfTheRaces)
{
    Course(2000, 1);
    auto p = Point(0, 41);
    EXPECT_FLOAT_EQ(p.x, 2980 - 41);
    EXPECT_FLOAT_EQ(p.z, 105000 - (*RunV::gRacRoundDistance)[1]);
    EXPECT_EQ(Heading(215, 0), 180.0f);
    Course(1800, 1);
    p = Point(0, 41);
    EXPECT_FLOAT_EQ(p.x, 31782.4f + 41);
    EXPECT_FLOAT_EQ(p.z, 55000 + (*RunV::gRacRoundDistance)[3]);
    EXPECT_GT(p.z, 105000.0f);
    EXPECT_EQ(Heading(215, 0), 0.0f);
    Course(1200, 3);
    p = Point(0, 41);
    EXPECT_FLOAT_EQ(p.x, 27625 + 41);
    for (float d : {1650.0f, 1800.0f, 2000.0f})
    {
        Course(d, 3);
        p = Point(0, 41);
        EXPECT_FLOAT_EQ(p.x, 7137 - 41) << d;
    }
    Course(1000, 1);
    p = Point(12345, 100);
    EXPECT_FLOAT_EQ(p.x, 2880);
    EXPECT_FLOAT_EQ(p.z, 12345);
}

TEST_F(TrackMapping, OnlyTheTurfDistancesOfTheOvalAreMapped)
{
    // 1,200 to 2,400 m in steps of 200 m are on the oval; any other turf
    // distance (but the 1,000 m straight) leaves a runner at the origin.
    struct Case
    {
        float distance;
        bool mapped;
    };
    const Case cases[] = {{1200, true},    {1400, true},  {1600, true},    {1800, true},  {2000, true},
                          {2200, true},    {2400, true},  {1300, false},   {1100, false}, {2600, false},
                          {1200.5f, false}, {2399.9f, false}, {800, false}, {std::nanf(""), false},
                          {2400, true},    {2400, true},  {-0.0f, false},  {1600, true}};
    for (const Case& c : cases)
    {
        Course(c.distance, 1);
        const VexelEngine::Vector3 p = Point(5000, 41);
        EXPECT_EQ(p.x != 0.0f || p.z != 0.0f, c.mapped) << c.distance;
    }
}

TEST_F(TrackMapping, TheSegmentsJoin)
{
    const float w = 41;
    Course(2000, 1);
    const auto& rd = *RunV::gRacRoundDistance;
    auto far = Point(rd[1], w);
    EXPECT_NEAR(far.x, 2980 - w, 0.01);
    EXPECT_NEAR(far.z, 105000, 0.01);
    auto nearStart = Point(rd[3], w);
    EXPECT_NEAR(nearStart.x, 31782.4f + w, 0.01);
    EXPECT_NEAR(nearStart.z, 55000, 0.01);
    auto nearEnd = Point(rd[4], w);
    EXPECT_NEAR(nearEnd.x, 2980 - w, 0.05);
    EXPECT_NEAR(nearEnd.z, 55000, 0.05);
    EXPECT_NEAR(Heading(rd[4] + 215, w - 41), 180.0f, 0.0001);
    auto backEnd = Point(rd[2], w);
    EXPECT_NEAR(backEnd.x, 31782.4f + w, 0.05);
    EXPECT_NEAR(backEnd.z, 105000, 0.05);
    // Dirt: the bends meet the home-straight line 0.4 inside it.
    Course(1800, 3);
    auto dirtEnd = Point((*RunV::gRacRoundDistance)[4], w);
    EXPECT_NEAR(dirtEnd.x, 7137 - w + 0.4, 0.05);
    EXPECT_NEAR(Heading((*RunV::gRacRoundDistance)[4] + 215, 0), 180.0f, 0.01);
}

TEST_F(TrackMapping, TheFinishLineAtZ100000ForEveryRace)
{
    const std::pair<int32_t, float> races[] = {{1, 1000}, {1, 1200}, {1, 1400}, {1, 1600}, {1, 1800}, {1, 2000},
                                               {1, 2200}, {1, 2400}, {3, 1200}, {3, 1650}, {3, 1800}, {3, 2000}};
    for (const auto& [land, d] : races)
    {
        Course(d, land);
        const auto p = Point(d * 100, 41);
        EXPECT_FLOAT_EQ(p.z, 100000) << land << "/" << d;
        EXPECT_FLOAT_EQ(p.x, (land == 1 ? 2980.0f : 7137.0f) - 41) << land << "/" << d;
    }
}

TEST_F(TrackMapping, PullUpPathAndTheGate)
{
    Course(1200, 1);
    const float pull = 1200 * 100 + 5000;
    main.lGateHide = false;
    auto at = Point(pull, 41);
    EXPECT_FLOAT_EQ(at.z, 105000);
    EXPECT_FALSE(main.lGateHide);
    Point(pull + 1, 41);
    EXPECT_TRUE(main.lGateHide);
    auto beyond = Point(pull + 45242.703125f + 50000 + 10000, 41);
    EXPECT_FLOAT_EQ(beyond.x, 31782.4f + 41);
    EXPECT_LT(beyond.z, 55000.0f);
    // An unknown turf length or surface maps to the origin.
    Course(1500, 1);
    at = Point(1000, 41);
    EXPECT_EQ(at.x, 0.0f);
    EXPECT_EQ(at.z, 0.0f);
    RunV::gRacLand = 2;
    at = Point(1000, 41);
    EXPECT_EQ(at.x, 0.0f);
}

// The frame's rows fill their shape in place over the last frame's: every
// member must come out as a shape made afresh has it, whichever course
// and distance the shape held before (an oval one before a course the
// oval does not hold, the other way round, the straight course, unknown
// distances and surfaces, a NaN distance).
TEST_F(TrackMapping, AShapeFilledOverAnotherIsTheShapeMadeAfresh)
{
    const std::pair<int32_t, float> courses[] = {{1, 2400}, {2, 1600}, {1, 1000}, {3, 1800}, {0, 1200},
                                                 {1, 1500}, {3, 2400}, {4, 2000}, {1, NAN}, {1, 2000}};
    mainf::TrackShape kept;
    for (const auto& before : courses)
        for (const auto& now : courses)
        {
            RunV::gRacLand = before.first;
            RunV::gRacDistance = before.second;
            RunV::gTimeElapsed = 45.0f;
            mainf::TrackShape::Fill(kept, main);
            RunV::gRacLand = now.first;
            RunV::gRacDistance = now.second;
            RunV::gTimeElapsed = 30.0f;
            mainf::TrackShape::Fill(kept, main);
            EXPECT_TRUE(SameShape(kept, mainf::TrackShape::Of(main)))
                << before.first << " " << before.second << " then " << now.first << " " << now.second;
        }
}

// The frame's rows keep their shape from frame to frame: each thing it is
// worked from, changed between two frames, must give the shape made afresh
// on the second (and the first frame the one made afresh as well).
TEST_F(TrackMapping, FrameRowsWorkTheirShapeAnewWhenItsSourceChanges)
{
    MainF other;
    other.Init_Variable();
    const MainF* game = &main;
    const struct
    {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"distance", [] { Course(1800, 1); }},
        {"surface", [] { Course(2000, 3); }},
        {"distance of no oval", [] { RunV::gRacDistance = 1500; }},
        {"negative zero distance", [] { RunV::gRacDistance = -0.0f; }},
        {"NaN distance", [] { RunV::gRacDistance = NAN; }},
        {"height", [] { RunV::gRunHorseActualHeight = 90.0f; }},
        {"turf half round", [] { RunV::gRunGrassHalfRoundLenght = 45000.0f; }},
        {"dirt half round", [] {
             RunV::gRacLand = 3;
             RunV::gRunDirtHalfRoundLenght = 32000.0f;
         }},
        {"frame time", [] { RunV::gTimeElapsed = 16.0f; }},
        {"game", [&] { game = &other; }},
        {"nothing", [] {}},
    };
    for (const auto& c : cases)
    {
        RunV::ClassInit();
        Course(2400, 1);
        RunV::gTimeElapsed = 33.0f;
        game = &main;
        mainf::FrameRows rows;
        rows.Take(8, *game);
        EXPECT_TRUE(SameShape(rows.shape, mainf::TrackShape::Of(*game))) << c.name;
        c.change();
        mainf::FrameRows next;
        next.Take(8, *game);
        EXPECT_TRUE(SameShape(next.shape, mainf::TrackShape::Of(*game))) << c.name;
    }
}

TEST_F(TrackMapping, TheLaneChangeYawStaysWithinTwoDegrees)
{
    Course(1200, 1);
    (*RunV::gRacRunHor)[1] = 30000;
    (*RunV::gRacRunVer)[1] = 500;
    (*RunV::gRacRunTempVer)[1] = 500;
    (*RunV::gRacRunTempHor)[1] = 30000;
    RunV::gTimeElapsed = 45;
    for (int i = 0; i < 10; ++i)
    {
        (*RunV::gRacRunVer)[1] -= 5;  // toward the rail
        main.CalActualHorPosition(1, false, 0, 0, false, 0, 0);
    }
    EXPECT_FLOAT_EQ(main.lHorseLRRotY[1], 2.0f);
    for (int i = 0; i < 3; ++i)
    {
        (*RunV::gRacRunVer)[1] += 5;
        main.CalActualHorPosition(1, false, 0, 0, false, 0, 0);
    }
    EXPECT_NEAR(main.lHorseLRRotY[1], 2.0f - 3 * 0.9f, 1e-5);
    // Running on in its lane: back toward 0; standing still: kept.
    const float kept = main.lHorseLRRotY[1];
    main.CalActualHorPosition(1, false, 0, 0, false, 0, 0);
    EXPECT_EQ(main.lHorseLRRotY[1], kept);
    (*RunV::gRacRunHor)[1] += 100;
    main.CalActualHorPosition(1, false, 0, 0, false, 0, 0);
    EXPECT_NEAR(main.lHorseLRRotY[1], std::min(0.0f, kept + 0.9f), 1e-5);
}

// The lane-change yaw's step worked by its rule, bit for bit: toward the
// rail (a smaller lane number) the yaw builds up to 2, away from it down to
// -2, running on in the lane it dies away to 0; standing still it is kept.
TEST_F(TrackMapping, TheLaneChangeYawMovesByItsRuleOnSpecialValues)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const auto rule = [](float yaw, float r, int move) {
        if (move < 0)
            return yaw + r > 2.0f ? 2.0f : yaw + r;
        if (move > 0)
            return yaw - r < -2.0f ? -2.0f : yaw - r;
        if (yaw > 0.0f)
            return yaw - r < 0.0f ? 0.0f : yaw - r;
        if (yaw < 0.0f)
            return yaw + r > 0.0f ? 0.0f : yaw + r;
        return yaw;
    };
    struct Case
    {
        float yaw, elapsed;
    };
    const Case cases[] = {{0.0f, 45.0f},   {-0.0f, 45.0f}, {1.99f, 45.0f}, {-1.99f, 45.0f}, {0.3f, 45.0f},
                          {-0.3f, 45.0f},  {0.9f, 45.0f},  {-0.9f, 45.0f}, {0.5f, nan},     {-0.5f, nan},
                          {nan, 45.0f},    {0.5f, inf},    {-0.5f, inf},   {0.5f, -inf},    {0.5f, -45.0f},
                          {-0.5f, -45.0f}, {0.0f, -0.0f},  {-0.0f, 0.0f},  {inf, 45.0f},    {-inf, 45.0f},
                          {2.0f, 0.0f},    {-2.0f, 0.0f},  {5.0f, 45.0f},  {-5.0f, 45.0f},  {1e-30f, 45.0f}};
    Course(1200, 1);
    for (const Case& c : cases)
        for (const int move : {-1, 1, 0})
        {
            (*RunV::gRacRunHor)[1] = 30000;
            (*RunV::gRacRunActualHor)[1] = 30000;
            (*RunV::gRacRunVer)[1] = 500.0f + 5.0f * float(move);
            (*RunV::gRacRunTempVer)[1] = 500;
            (*RunV::gRacRunTempHor)[1] = move == 0 ? 29900.0f : 30000.0f;
            RunV::gTimeElapsed = c.elapsed;
            main.lHorseLRRotY[1] = c.yaw;
            main.CalActualHorPosition(1, false, 0, 0, false, 0, 0);
            const float expected = rule(c.yaw, 20.0f * c.elapsed * 0.001f, move);
            EXPECT_EQ(std::bit_cast<uint32_t>(main.lHorseLRRotY[1]), std::bit_cast<uint32_t>(expected))
                << "yaw " << c.yaw << " elapsed " << c.elapsed << " move " << move;
        }
    // A NaN lane, read or kept, is no lane change: the runner runs on, and
    // the lane kept stays as it was.
    const float lanes[][2] = {{nan, 500.0f}, {500.0f, nan}, {nan, nan}};
    for (const Case& c : cases)
        for (const auto& lane : lanes)
        {
            (*RunV::gRacRunHor)[1] = 30000;
            (*RunV::gRacRunActualHor)[1] = 30000;
            (*RunV::gRacRunVer)[1] = lane[0];
            (*RunV::gRacRunTempVer)[1] = lane[1];
            (*RunV::gRacRunTempHor)[1] = 29900;
            RunV::gTimeElapsed = c.elapsed;
            main.lHorseLRRotY[1] = c.yaw;
            main.CalActualHorPosition(1, false, 0, 0, false, 0, 0);
            const float expected = rule(c.yaw, 20.0f * c.elapsed * 0.001f, 0);
            EXPECT_EQ(std::bit_cast<uint32_t>(main.lHorseLRRotY[1]), std::bit_cast<uint32_t>(expected))
                << "yaw " << c.yaw << " elapsed " << c.elapsed << " lanes " << lane[0] << " " << lane[1];
            EXPECT_EQ(std::bit_cast<uint32_t>((*RunV::gRacRunTempVer)[1]), std::bit_cast<uint32_t>(lane[1]));
            EXPECT_EQ((*RunV::gRacRunTempHor)[1], 30000.0f);
        }
}

// The yaw's limits give the comparison's value for every value, bit for
// bit, and the clip speed's limits the standard's maximum and minimum:
// NaNs, zeros of both signs, infinities, the limits and their neighbours,
// tiny and huge values and random bit patterns.
TEST(LaneYawLimits, AtMostAndAtLeastAreTheirComparisons)
{
    std::vector<float> values = {std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::quiet_NaN(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 0.0f,
                                 -0.0f,
                                 std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::max(),
                                 -std::numeric_limits<float>::max(),
                                 1e-30f,
                                 -1e-30f};
    const float limits[] = {2.0f, -2.0f, 0.0f, -0.0f, 1.05f, 1.25f, 1.35f};
    for (const float limit : limits)
    {
        values.push_back(limit);
        values.push_back(std::nextafter(limit, 10.0f));
        values.push_back(std::nextafter(limit, -10.0f));
    }
    std::mt19937 bits(78);
    for (int i = 0; i < 2000; ++i)
        values.push_back(std::bit_cast<float>(uint32_t(bits())));
    std::uniform_real_distribution<float> near(-3.0f, 3.0f);
    for (int i = 0; i < 2000; ++i)
        values.push_back(near(bits));
    for (const float limit : limits)
        for (const float value : values)
        {
            const float most = value > limit ? limit : value;
            const float least = value < limit ? limit : value;
            ASSERT_EQ(std::bit_cast<uint32_t>(mainf::AtMost(value, limit)), std::bit_cast<uint32_t>(most))
                << value << " at most " << limit;
            ASSERT_EQ(std::bit_cast<uint32_t>(mainf::AtLeast(value, limit)), std::bit_cast<uint32_t>(least))
                << value << " at least " << limit;
            ASSERT_EQ(std::bit_cast<uint32_t>(mainf::MaxWithLimit(limit, value)),
                      std::bit_cast<uint32_t>(std::max(limit, value)))
                << value << " max with " << limit;
            ASSERT_EQ(std::bit_cast<uint32_t>(mainf::MinWithLimit(limit, value)),
                      std::bit_cast<uint32_t>(std::min(limit, value)))
                << value << " min with " << limit;
        }
}

// A bend's angle with its whole turns taken off is, for every angle, the
// remainder of its whole degrees by 360 plus its fraction, bit for bit: the
// angles of a bend, zeros of both signs, small negative angles (whose
// fraction rounds), a full turn and its neighbours, many turns, infinities,
// NaN and random bit patterns.
TEST(BendAngle, InTurnIsTheWholeTurnsTakenOff)
{
    std::vector<float> angles = {0.0f,
                                 -0.0f,
                                 std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::denorm_min(),
                                 std::numeric_limits<float>::min(),
                                 1e-30f,
                                 -1e-30f,
                                 -1e-7f,
                                 -0.3f,
                                 -0.5f,
                                 -0.7f,
                                 -1.0f,
                                 0.5f,
                                 1.0f,
                                 90.0f,
                                 179.99f,
                                 180.0f,
                                 359.5f,
                                 360.0f,
                                 -360.0f,
                                 720.25f,
                                 -725.75f,
                                 1.0e7f,
                                 std::numeric_limits<float>::max(),
                                 -std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::quiet_NaN()};
    for (const float edge : {0.0f, 1.0f, 360.0f, -360.0f, 359.0f})
    {
        angles.push_back(std::nextafter(edge, 1000.0f));
        angles.push_back(std::nextafter(edge, -1000.0f));
    }
    std::mt19937 bits(81);
    for (int i = 0; i < 4000; ++i)
        angles.push_back(std::bit_cast<float>(uint32_t(bits())));
    std::uniform_real_distribution<float> bend(-10.0f, 400.0f);
    for (int i = 0; i < 20000; ++i)
        angles.push_back(bend(bits));
    for (const float a : angles)
    {
        const float whole = std::floor(a);
        const float turns = std::fabs(whole) < 360.0f ? whole : std::fmod(whole, 360.0f);
        const float expected = turns + (a - whole);
        ASSERT_EQ(std::bit_cast<uint32_t>(mainf::InTurn(a)), std::bit_cast<uint32_t>(expected)) << a;
    }
}

class RacePacing : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        ClearField();
        Course(1400, 1);
        for (int32_t n = 1; n <= 8; ++n)
        {
            (*RunV::gRacHORMaxSpeed)[n] = 1000;
            (*RunV::gRacRunCurMaxSpeed)[n] = 1000;
            (*RunV::gRacHORRMPos)[n] = 3;
            (*RunV::gRacHORRunningMethod)[n] = 2;
        }
        RunV::gRacWeather = 3;
    }
    MainF main;
};

TEST_F(RacePacing, SamplesByTheSegmentAndTheDeadZone)
{
    Place(1, 30000, 500);
    main.CalHorseRunAvgSpeed(1, 870);
    EXPECT_EQ((*RunV::gRacRunAvgSpeedCurPart)[1], 1);
    EXPECT_EQ((*RunV::gRacRunAvgSpeedCount)[1], 1.0f);
    EXPECT_EQ((*RunV::gRacRunAvgSpeed1)[1], 0.0f);
    EXPECT_EQ((*RunV::gRacRunAvgPos1)[1], 1.0f);
    main.CalHorseRunAvgSpeed(1, 880);
    EXPECT_EQ((*RunV::gRacRunAvgSpeed1)[1], 10.0f);
    EXPECT_EQ((*RunV::gRacRunAvgSpeedFast1)[1], 10.0f);
    // Into segment 2: segment 1 closes with its mean (5 above the line:
    // -4 points, no top power), and a sample goes to segment 2.
    (*RunV::gRacRunCurTopPower)[1] = 100;
    Place(1, 30001, 500);
    main.CalHorseRunAvgSpeed(1, 860);
    EXPECT_EQ((*RunV::gRacRunAvgSpeedCurPart)[1], 2);
    EXPECT_EQ((*RunV::gRacRunAvgSpeed1)[1], 5.0f);
    EXPECT_EQ((*RunV::gRacRunCurTopPower)[1], 100.0f);
    EXPECT_EQ((*RunV::gRacRunAvgSpeed2)[1], -10.0f);
    // The dead zone records nothing.
    const float count = (*RunV::gRacRunAvgSpeedCount)[1];
    Place(1, (*RunV::gRacRunDistance)[4], 500);
    main.CalHorseRunAvgSpeed(1, 860);
    Place(1, (*RunV::gRacLastDistance)[4], 500);
    main.CalHorseRunAvgSpeed(1, 860);
    EXPECT_EQ((*RunV::gRacRunAvgSpeedCount)[1], count);
    EXPECT_EQ((*RunV::gRacRunWind)[1], 0);
}

TEST_F(RacePacing, ClosedSegmentsRewardTopPower)
{
    // Just under the line without ever above it: 3 points, +20.
    Place(1, 25000, 500);
    main.CalHorseRunAvgSpeed(1, 869);
    (*RunV::gRacRunCurTopPower)[1] = 100;
    Place(1, 35000, 500);
    main.CalHorseRunAvgSpeed(1, 869);
    EXPECT_EQ((*RunV::gRacRunCurTopPower)[1], 120.0f);
    // Seven below in band 5 (s = 1 > K - 1? no: K = 3, s = 1 is band 3):
    // -7 is below -3 and not below -8: 1 point, +10.
    Place(1, 61000, 500);
    (*RunV::gRacRunAvgSpeed2)[1] = 0;
    (*RunV::gRacRunAvgPos2)[1] = 0;
    (*RunV::gRacRunAvgSpeedCount)[1] = 0;
    (*RunV::gRacRunAvgSpeedFast2)[1] = 0;
    (*RunV::gRacRunAvgSpeedCurPart)[1] = 2;
    Place(1, 55000, 500);
    main.CalHorseRunAvgSpeed(1, 863);
    Place(1, 61000, 500);
    main.CalHorseRunAvgSpeed(1, 863);
    EXPECT_EQ((*RunV::gRacRunCurTopPower)[1], 130.0f);
}

TEST_F(RacePacing, TheFinalSpurtGradeOnEnteringTheLast400)
{
    // A 1400 m race: three segments closed at the evaluation.
    auto evaluate = [&](float points3, int32_t blueFire, int32_t method, float leaderGap) {
        ClearField();
        for (int32_t j = 1; j <= 3; ++j)
        {
            // 3 points each for -1 (band 5), 1 point each for -7.
            (*RunV::gRacRunAvgSpeed1)[1] = points3 >= 9 ? -1.0f : -7.0f;
            (*RunV::gRacRunAvgSpeed2)[1] = points3 >= 9 ? -1.0f : -7.0f;
            (*RunV::gRacRunAvgSpeed3)[1] = points3 >= 9 ? -1.0f : -7.0f;
        }
        (*RunV::gRacRunAvgSpeedFast1)[1] = 0;
        (*RunV::gRacRunAvgSpeedFast2)[1] = 0;
        (*RunV::gRacRunAvgSpeedFast3)[1] = 0;
        (*RunV::gRacRunAvgPos1)[1] = 3;
        (*RunV::gRacRunAvgPos2)[1] = 3;
        (*RunV::gRacRunAvgPos3)[1] = 3;
        (*RunV::gRacRunAvgSpeedCurPart)[1] = 4;
        (*RunV::gRacRunAvgSpeedCount)[1] = 0;
        (*RunV::gRacRunWind)[1] = 0;
        (*RunV::gRacHORBlueFire)[1] = blueFire;
        (*RunV::gRacHORRunningMethod)[1] = method;
        (*RunV::gRacHORMaxSpeed)[1] = 1000;
        (*RunV::gRacRunCurTopPower)[1] = 0;
        const float at = (*RunV::gRacLastDistance)[4] + 1;
        Place(1, at, 500);
        if (leaderGap > 0)
            Place(2, at + leaderGap, 800);
        main.CalHorseRunAvgSpeed(1, 970);
        return std::pair{(*RunV::gRacRunWind)[1], (*RunV::gRacRunCurTopPower)[1]};
    };
    // Three segments of 3 points: P = 9 gives grade 4, 90 top power at
    // 1400 m; the leader's speed bonus is its base - 7 (method 2: 23) and
    // the place bonus for p = r = 3 is 5; field: six others of method 2 at
    // sum 14 and one of... (all others 2: sum 14, F = 7) no field bonus.
    auto [grade, power] = evaluate(9, 0, 2, 0);
    EXPECT_EQ(grade, 4);
    EXPECT_EQ((*RunV::gRacHORMaxSpeed)[1], 1000 + 23 + 3);
    EXPECT_EQ((*RunV::gRacRunCurMaxSpeed)[1], 1026);
    EXPECT_FLOAT_EQ(power, 90 + 5 + 0);
    // Points of 1 each: P = 3 gives grade 2 (60).
    std::tie(grade, power) = evaluate(3, 0, 2, 0);
    EXPECT_EQ(grade, 2);
    EXPECT_FLOAT_EQ(power, 60 + 5);
    // Blue fire: grade 4 whatever the points.
    std::tie(grade, power) = evaluate(3, 1, 2, 0);
    EXPECT_EQ(grade, 4);
    // A method-4 runner 200 m behind: gap bonus capped at 200, t at 8.
    std::tie(grade, power) = evaluate(3, 0, 4, 20000);
    EXPECT_EQ(grade, 2);
    EXPECT_FLOAT_EQ(power, 60 + 200 + 5 + 20);
    EXPECT_EQ((*RunV::gRacHORMaxSpeed)[1], 1000 + 50 + 8 + 3);
    // Evaluated once only.
    main.CalHorseRunAvgSpeed(1, 970);
    EXPECT_EQ((*RunV::gRacHORMaxSpeed)[1], 1061);
}

TEST_F(RacePacing, ADistanceOutsideTheTableRecordsAndGradesNothing)
{
    Course(1500, 1);
    Place(1, 30000, 500);
    main.CalHorseRunAvgSpeed(1, 870);
    EXPECT_EQ((*RunV::gRacRunAvgSpeedCount)[1], 0.0f);
    Place(1, (*RunV::gRacLastDistance)[4] + 10, 500);
    main.CalHorseRunAvgSpeed(1, 870);
    EXPECT_EQ((*RunV::gRacRunWind)[1], 1);
    EXPECT_EQ((*RunV::gRacHORMaxSpeed)[1], 1000);
}

// The segment rule as written: the first segment k of the distance's table
// whose start is reached and whose end is not passed, a -1 end naming none.
int32_t SegmentByRule(float raceDistance, float run)
{
    static const float kShortFirst[] = {20000, 30000, 60000, 100000, 140000, 180000, 220000};
    static const float kEven[] = {20000, 40000, 80000, 120000, 160000, 200000, 240000};
    static const float kMile[] = {20000, 45000, 85000, 125000, 165000, -1, -1};
    const float* bounds = nullptr;
    for (float d : {1000.0f, 1400.0f, 1800.0f, 2200.0f})
        if (raceDistance == d)
            bounds = kShortFirst;
    for (float d : {1200.0f, 1600.0f, 2000.0f, 2400.0f})
        if (raceDistance == d)
            bounds = kEven;
    if (raceDistance == 1650.0f)
        bounds = kMile;
    if (bounds == nullptr)
        return 0;
    for (int32_t k = 1; k <= 6; ++k)
        if (bounds[k] >= 0 && bounds[k - 1] <= run && run <= bounds[k])
            return k;
    return 0;
}

TEST(PaceSegment, AgreesWithTheRuleOnBoundsOddValuesAndRandomRuns)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float distances[] = {1000, 1200, 1400, 1600, 1650, 1800, 2000, 2200, 2400, 1500, 0, -2400, 2400.5f, inf, nan};
    std::vector<float> runs = {0.0f, -0.0f, -1.0f, 1.0f, inf, -inf, nan, std::numeric_limits<float>::max(),
                               -std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min()};
    for (float bound : {20000.0f, 30000.0f, 40000.0f, 45000.0f, 60000.0f, 80000.0f, 85000.0f, 100000.0f, 120000.0f,
                        125000.0f, 140000.0f, 160000.0f, 165000.0f, 180000.0f, 200000.0f, 220000.0f, 240000.0f})
    {
        runs.push_back(bound);
        runs.push_back(std::nextafter(bound, -inf));
        runs.push_back(std::nextafter(bound, inf));
    }
    std::mt19937 random(20261220);
    std::uniform_real_distribution<float> along(-1000.0f, 260000.0f);
    for (int32_t i = 0; i < 20000; ++i)
        runs.push_back(along(random));
    int32_t seen[7] = {};
    for (float d : distances)
        for (float run : runs)
        {
            const int32_t expected = SegmentByRule(d, run);
            ASSERT_EQ(mainf::PaceSegment(d, run), expected) << d << " " << run;
            ++seen[expected];
        }
    // Every segment, and none, came up.
    for (int32_t k = 0; k <= 6; ++k)
        EXPECT_GT(seen[k], 0) << k;
    EXPECT_EQ(mainf::PaceSegment(1650, 170000), 0);
    EXPECT_EQ(mainf::PaceSegment(2400, 240000), 6);
    EXPECT_EQ(mainf::PaceSegment(1000, 20000), 1);
}

TEST(PaceSegment, ADistanceAskedAfterAnotherHasItsOwnTable)
{
    // The table of the distance asked last is kept: a distance asked right
    // after another (with a table, without one, NaN, 0 after -0, the
    // neighbours of a table's distance) still answers by its own table.
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float distances[] = {1000, 1200, 1400, 1600, 1650, 1800, 2000, 2200, 2400, 0.0f, -0.0f, 1500,
                               std::nextafter(1650.0f, inf), std::nextafter(1000.0f, 0.0f), 2400.5f, inf, nan};
    const float runs[] = {20000, 30000, 35000, 42000, 45000, 50000, 70000, 82000, 90000, 110000, 124000, 130000,
                          150000, 162000, 170000, 190000, 210000, 230000, 240000, 250000, nan, -inf};
    std::mt19937 random(414);
    int32_t changes = 0, answered = 0;
    float previous = 1000.0f;
    for (int32_t i = 0; i < 60000; ++i)
    {
        const float d = distances[random() % std::size(distances)];
        const float run = runs[random() % std::size(runs)];
        const int32_t expected = SegmentByRule(d, run);
        ASSERT_EQ(mainf::PaceSegment(d, run), expected) << previous << " then " << d << " " << run;
        changes += !(d == previous);
        answered += expected != 0;
        previous = d;
    }
    EXPECT_GT(changes, 50000);
    EXPECT_GT(answered, 20000);
}
}
