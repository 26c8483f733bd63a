// The race scene's step as the scene sees it: race-model points and
// headings turned into scene positions and yaws, the starting gate's place
// and turn for every surface and distance, the opening camera, the gate's
// removal, the user's chase camera with its bob, and the clips, clip speeds
// and whip sound of horses and riders.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <cstring>
#include <iterator>
#include <limits>

#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/MainFFieldMap.h"
#include "Game/MainFRecording.h"
#include "Game/RaceListF.h"
#include "Game/SoundF.h"
#include "Tests/Game/RaceTestSupport.h"
#include "Tools/Race/RaceDriver.h"

namespace
{
using VexelEngine::Vector3;

void ExpectNear(const Vector3& expected, const Vector3& actual, float tolerance = 1e-3f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

class RaceSceneStep : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        recorder = std::static_pointer_cast<RecordingRaceScene>(main.scene);
        MainF::FillActionTables();
        PubF::gDisplayLevel = 1;
    }
    void TearDown() override
    {
        PubF::gDisplayLevel = 0;
        RaceTest::TearDown();
    }
    // A race running (a replay at status 8 whose steps never come, so the
    // runners stay where the test puts them) with every gate at 10 m.
    void Running(float distance, int32_t land)
    {
        Course(distance, land);
        main.Init_Variable();
        main.lRunReplyInterval = 1.0e30f;
        RunV::gRacMode = 2;
        RunV::gRacStatus = 8;
        for (int32_t g = 1; g <= 8; ++g)
        {
            Place(g, 1000.0f, 300.0f * float(g));
            (*RunV::gRacRunSortHor)[g] = g;
        }
    }

    MainF main;
    std::shared_ptr<RecordingRaceScene> recorder;
};

TEST_F(RaceSceneStep, RaceModelPointsStandAtZYMinusXOverAHundredAndHeadingsTurnByMinus90)
{
    const struct
    {
        Vector3 model, scene;
    } points[] = {
        {{-30000, 8000, 100000}, {1000, 80, 300}},
        {{2980, 0, 55000}, {550, 0, -29.8f}},
        {{31782.4f, 32, 105000}, {1050, 0.32f, -317.824f}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const auto& p : points)
        ExpectNear(p.scene, MainF::ScenePoint(p.model));

    // A frame of the race: every horse stands where the track mapping puts
    // it, turned to its heading less 90 (the home straight runs at 180).
    Running(1200, 1);
    main.DevedaScr_RenderAll();
    for (int32_t g = 1; g <= 8; ++g)
    {
        ExpectNear(MainF::ScenePoint(main.lHorsePos[size_t(g)]), recorder->runnerPosition[size_t(g)]);
        EXPECT_FLOAT_EQ(main.lHorseRot[size_t(g)].y - 90.0f, recorder->runnerYaw[size_t(g)]) << g;
    }
    // On the home straight (heading 180, no lane change) the yaw is 90 and
    // the runners stand in their lanes: further out, further from x = 29.8.
    for (int32_t g = 1; g <= 8; ++g)
        Place(g, (*RunV::gRacRoundDistance)[4] + 2000.0f, 200.0f * float(g));
    main.DevedaScr_RenderAll();
    main.DevedaScr_RenderAll();
    for (int32_t g = 2; g <= 8; ++g)
    {
        EXPECT_NEAR(90.0f, recorder->runnerYaw[size_t(g)], 2.0f) << g;
        EXPECT_GT(recorder->runnerPosition[size_t(g)].z, recorder->runnerPosition[size_t(g - 1)].z) << g;
        EXPECT_FLOAT_EQ(recorder->runnerPosition[1].x, recorder->runnerPosition[size_t(g)].x) << g;
    }
}

// Every runner stands at the scene point of the place the mapping stored
// for it, bit for bit (its height a positive zero), on the plain recording
// scene's in-line calls and on a scene reached through its interface, on
// straights, bends and the pull-up path of both surfaces.
TEST_F(RaceSceneStep, EveryRunnerStandsAtTheScenePointOfItsMappedPlaceBitForBit)
{
    struct Derived : RecordingRaceScene
    {
    };
    const auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (const bool inLine : {true, false})
        for (const auto& [distance, land] : {std::pair{2400.0f, 1}, std::pair{1800.0f, 3}, std::pair{1200.0f, 1}})
        {
            Running(distance, land);
            std::shared_ptr<RecordingRaceScene> scene =
                inLine ? std::make_shared<RecordingRaceScene>() : std::make_shared<Derived>();
            main.scene = scene;
            const float spread = (distance * 100.0f + 20000.0f) / 8.0f;
            for (int32_t round = 0; round < 6; ++round)
            {
                for (int32_t g = 1; g <= 8; ++g)
                    Place(g, 1000.0f + spread * float(g - 1) + 3777.7f * float(round), 150.0f * float(g) + 7.3f);
                main.DevedaScr_RenderAll();
                for (int32_t g = 1; g <= 8; ++g)
                {
                    const Vector3 expected = MainF::ScenePoint(main.lHorsePos[size_t(g)]);
                    const Vector3& at = scene->runnerPosition[size_t(g)];
                    EXPECT_EQ(bits(expected.x), bits(at.x)) << inLine << " " << distance << " " << g;
                    EXPECT_EQ(bits(expected.y), bits(at.y)) << inLine << " " << distance << " " << g;
                    EXPECT_EQ(0u, bits(at.y)) << inLine << " " << distance << " " << g;
                    EXPECT_EQ(bits(expected.z), bits(at.z)) << inLine << " " << distance << " " << g;
                }
            }
        }
}

// The usual field of eight is mapped all at once on the plain recording
// scene's frames: every value stored (the shown distances, the kept lanes
// and distances, the lane-change yaws, the places and headings, the
// scene's places and yaws) is, bit for bit, the one the runner-by-runner
// mapping of a scene reached through its interface stores: on every part
// of both ovals, with and without the far bend, through lane changes both
// ways and yaws at and beyond their limits, with NaN, infinite, signed-zero
// and huge values. A frame it does not take (a course the marks do not map,
// a runner near the finish, an angle at a bend's start, a NaN distance, a
// runner's arrays that are one array) stores nothing and is mapped runner by
// runner.
// The usual field is mapped at once only where its vector mapping is built:
// a processor without the 256-bit integer instructions maps every field
// runner by runner.
#if defined(__AVX2__)
constexpr bool kFieldMappedAtOnce = true;
#else
constexpr bool kFieldMappedAtOnce = false;
#endif

TEST_F(RaceSceneStep, TheUsualFieldMappedAtOnceStoresWhatEachRunnersMappingStores)
{
    struct Derived : RecordingRaceScene
    {
    };
    struct Runner
    {
        float hor, ver, lastVer, lastHor, yaw;
    };
    using Field = std::array<Runner, 8>;
    using Marks = std::array<float, 5>;
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Runners on every part of the oval (the start before the mapping's
    // offset, the straight before the far bend, both bends, the back and
    // home straights), lanes changing out, in and not at all, yaws from -2
    // to 2 and a negative zero.
    const auto spread = [](const Marks& r) {
        const float hor[8] = {1000.0f,          r[1] - 2500.0f, r[1] + 900.0f,        (r[1] + r[2]) / 2.0f,
                              r[2] + 1300.0f,   r[3] + 800.0f,  (r[3] + r[4]) / 2.0f, r[4] + 2500.0f};
        const float yaw[8] = {0.0f, 1.3f, -1.7f, 2.0f, -2.0f, 0.01f, -0.0f, 1.99f};
        Field f;
        for (int32_t k = 0; k < 8; ++k)
        {
            const float ver = 150.0f * float(k + 1) + 7.3f;
            const float lastVer = k % 3 == 0 ? ver : k % 3 == 1 ? ver + 20.0f : ver - 20.0f;
            f[size_t(k)] = {hor[k], ver, lastVer, k % 2 == 0 ? hor[k] : hor[k] - 100.0f, yaw[k]};
        }
        return f;
    };
    // Special values where no bend angle comes of them: on the straights
    // (the home straight's runners 10 m and more past its start, where
    // their mapped distance, 2.15 m back, still is).
    const auto specials = [nan, inf](const Marks& r) {
        const float home = r[4] + 1000.0f;
        return Field{{{-inf, 300.0f, 300.0f, 0.0f, nan},
                      {-1.0e30f, nan, 500.0f, -1.0e30f, 1.0f},
                      {home + 100.0f, 400.0f, 500.0f, home + 100.0f, nan},
                      {home + 200.0f, -1.0e30f, 0.0f, nan, 0.5f},
                      {home + 300.0f, inf, inf, nan, inf},
                      {home + 400.0f, -0.0f, 10.0f, home + 400.0f, -inf},
                      {home + 500.0f, 600.0f, -0.0f, -0.0f, -0.0f},
                      {-0.0f, 700.0f, 600.0f, 0.0f, nan}}};
    };
    // spread, with one runner's distance changed: to hor, or to where its
    // mapped distance (2.15 m back) is the start of the bend at mark.
    const auto with = [spread](int32_t k, float hor, int32_t mark = 0) {
        return [spread, k, hor, mark](const Marks& r) {
            Field f = spread(r);
            f[size_t(k)].hor = mark == 0 ? hor : r[size_t(mark)] + 215.0f;
            return f;
        };
    };
    const struct
    {
        const char* name;
        float distance;
        int32_t land;
        std::function<Field(const Marks&)> field;
        void (*alias)();
        bool atOnce;
    } cases[] = {
        {"turf 2400", 2400, 1, spread, nullptr, true},
        {"turf 2000", 2000, 1, spread, nullptr, true},
        {"turf 1200, no far bend", 1200, 1, spread, nullptr, true},
        {"turf 1600", 1600, 1, spread, nullptr, true},
        {"dirt 1800", 1800, 3, spread, nullptr, true},
        {"dirt 1200", 1200, 3, spread, nullptr, true},
        {"specials, turf", 2400, 1, specials, nullptr, true},
        {"specials, dirt", 1200, 3, specials, nullptr, true},
        {"the far bend's start", 2400, 1, with(4, 0.0f, 1), nullptr, false},
        {"the near bend's start", 2400, 1, with(2, 0.0f, 3), nullptr, false},
        {"a NaN distance", 2400, 1, with(5, nan), nullptr, false},
        {"an infinite distance", 2400, 1, with(5, inf), nullptr, false},
        {"near the finish", 2400, 1, with(7, 2400.0f * 100.0f - 4000.0f), nullptr, false},
        {"pulled up", 1200, 3, with(7, 1200.0f * 100.0f + 6000.0f), nullptr, false},
        {"the straight course", 1000, 1, spread, nullptr, false},
        {"a turf distance the oval does not map", 1300, 1, spread, nullptr, false},
        {"the other surface", 1650, 2, spread, nullptr, false},
        {"shown and run distances one array", 2400, 1, spread, [] { RunV::gRacRunActualHor = RunV::gRacRunHor; },
         false},
        {"kept lanes and distances one array", 2400, 1, spread, [] { RunV::gRacRunTempHor = RunV::gRacRunTempVer; },
         false},
        {"kept lanes in the lanes", 2400, 1, spread, [] { RunV::gRacRunTempVer = RunV::gRacRunVer; }, false},
    };
    const auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    // Everything the mapping stores, after a frame on scene.
    const auto record = [&](const RecordingRaceScene& scene) {
        std::vector<uint32_t> values;
        for (int32_t g = 1; g <= 8; ++g)
        {
            const size_t k = size_t(g);
            const Vector3 &at = main.lHorsePos[k], &shown = scene.runnerPosition[k];
            for (const float v : {(*RunV::gRacRunActualHor)[g], (*RunV::gRacRunTempVer)[g], (*RunV::gRacRunTempHor)[g],
                                  main.lHorseLRRotY[k], at.x, at.y, at.z, main.lHorseRot[k].y, main.lHorseCamRot[k].y,
                                  shown.x, shown.y, shown.z, scene.runnerYaw[k]})
                values.push_back(bits(v));
        }
        return values;
    };
    const auto start = [&](const auto& c, std::shared_ptr<RecordingRaceScene> scene) {
        RunV::ClassInit();
        MainF::FillActionTables();
        Running(c.distance, c.land);
        main.scene = scene;
        if (c.alias != nullptr)
            c.alias();
        Marks marks;
        for (size_t k = 1; k <= 4; ++k)
            marks[k] = (*RunV::gRacRoundDistance)[int32_t(k)];
        const Field field = c.field(marks);
        for (int32_t g = 1; g <= 8; ++g)
        {
            const Runner& r = field[size_t(g - 1)];
            Place(g, r.hor, r.ver);
            (*RunV::gRacRunTempVer)[g] = r.lastVer;
            (*RunV::gRacRunTempHor)[g] = r.lastHor;
            main.lHorseLRRotY[size_t(g)] = r.yaw;
        }
    };
    for (const auto& c : cases)
    {
        const auto byRunner = std::make_shared<Derived>();
        start(c, byRunner);
        main.DevedaScr_RenderAll();
        const std::vector<uint32_t> expected = record(*byRunner);
        const bool hidden = main.lGateHide;

        const auto plain = std::make_shared<RecordingRaceScene>();
        start(c, plain);
        main.DevedaScr_RenderAll();
        EXPECT_EQ(expected, record(*plain)) << c.name;
        EXPECT_EQ(hidden, main.lGateHide) << c.name;

        // Taken at once, or nothing stored: against a frame without the
        // watching camera, whose mapping of the leader moves its lane-change
        // yaw once more.
        start(c, byRunner);
        RunV::gRacControlView = true;
        main.DevedaScr_RenderAll();
        const std::vector<uint32_t> mapped = record(*byRunner);
        start(c, plain);
        const std::vector<uint32_t> before = record(*plain);
        mainf::RecordingRows rows;
        ASSERT_TRUE(rows.Take(8, main)) << c.name;
        rows.calls.scene = plain.get();
        const bool atOnce = c.atOnce && kFieldMappedAtOnce;
        EXPECT_EQ(atOnce, main.MapUsualFieldOn(rows)) << c.name;
        if (atOnce)
            EXPECT_EQ(mapped, record(*plain)) << c.name;
        else
            EXPECT_EQ(before, record(*plain)) << c.name;
    }
    // Arrays found apart on one frame and then made one between frames (or
    // one put back in its place) are tested again on the next.
    start(cases[0], std::make_shared<RecordingRaceScene>());
    const auto taken = [&] {
        mainf::RecordingRows rows;
        EXPECT_TRUE(rows.Take(8, main));
        rows.calls.scene = static_cast<RecordingRaceScene*>(main.scene.get());
        return main.MapUsualFieldOn(rows);
    };
    EXPECT_EQ(kFieldMappedAtOnce, taken());
    const vx::Ref<vx::Array<float>> kept = RunV::gRacRunTempHor;
    for (vx::Ref<vx::Array<float>>* other : {&RunV::gRacRunTempVer, &RunV::gRacRunActualHor, &RunV::gRacRunHor})
    {
        RunV::gRacRunTempHor = *other;
        EXPECT_FALSE(taken());
        RunV::gRacRunTempHor = kept;
        EXPECT_EQ(kFieldMappedAtOnce, taken());
    }
    RunV::ClassInit();
    MainF::FillActionTables();
}

// A runner's shown distance is written before the track mapping reads its
// distance; where one array holds both (a script may make them one), the
// mapping takes the distance just written, as a fresh read of the array
// gives: each runner stands at the camera mapping's point of that distance.
TEST_F(RaceSceneStep, ARunnerMapsAtTheShownDistanceWrittenWhereOneArrayHoldsBoth)
{
    Running(1200, 1);
    RunV::gRacRunActualHor = RunV::gRacRunHor;
    const int32_t images[] = {1, 9, 10, 11, 12, 19, 21, 22};
    for (int32_t g = 1; g <= 8; ++g)
    {
        Place(g, 117000.0f + 40.0f * float(g), 150.0f * float(g));
        (*RunV::gRacRunImageNo)[g] = images[g - 1];
    }
    main.DevedaScr_RenderAll();
    for (int32_t g = 1; g <= 8; ++g)
    {
        const float shown = (*RunV::gRacRunHor)[g];
        EXPECT_LT(shown, 117000.0f + 40.0f * float(g) - 150.0f) << g;
        const Vector3 point = main.lHorsePos[size_t(g)];
        main.CalActualHorPosition(g, false, 0, 0, true, shown - 215.0f,
                                  (*RunV::gRacRunVer)[g] + RunV::gRunHorseActualHeight / 2.0f);
        EXPECT_EQ(main.lCCNewLookAt.x, point.x) << g;
        EXPECT_EQ(main.lCCNewLookAt.z, point.z) << g;
    }
}

// The frame step chooses the course's lines, bends and branches once a
// frame; every other mapping chooses them on each call. Both put a runner at
// the same point over every surface and distance, along the whole course
// from the start to beyond the pull-up's bend.
TEST_F(RaceSceneStep, TheFrameStepMapsEveryRunnerWhereTheMappingOfItsShownDistanceAndLaneDoes)
{
    const struct
    {
        int32_t land;
        float distance;
    } courses[] = {{1, 1000}, {1, 1200}, {1, 1300}, {1, 1800}, {1, 2000}, {1, 2400}, {2, 1650},
                   {3, 1200}, {3, 1650}, {3, 1800}, {3, 2000}};
    for (const auto& c : courses)
    {
        Running(c.distance, c.land);
        const float length = c.distance * 100.0f + 110000.0f;
        for (int32_t frame = 0; frame < 24; ++frame)
        {
            for (int32_t g = 1; g <= 8; ++g)
            {
                const float along = std::fmod(length * float(g - 1) / 8.0f + 4321.0f * float(frame), length);
                Place(g, along, 150.0f * float(g) + 40.0f * float(frame % 3));
            }
            main.lGateHide = false;
            main.DevedaScr_RenderAll();
            Vector3 points[9];
            for (int32_t g = 1; g <= 8; ++g)
                points[g] = main.lHorsePos[size_t(g)];
            for (int32_t g = 1; g <= 8; ++g)
            {
                const float hor = (*RunV::gRacRunHor)[g];
                const float d = hor < (c.distance - 10.0f) * 100.0f ? hor - 215.0f : (*RunV::gRacRunActualHor)[g];
                main.CalActualHorPosition(g, false, 0, 0, true, d,
                                          (*RunV::gRacRunVer)[g] + RunV::gRunHorseActualHeight / 2.0f);
                EXPECT_EQ(main.lCCNewLookAt.x, points[g].x) << c.land << " " << c.distance << " " << hor;
                EXPECT_EQ(main.lCCNewLookAt.z, points[g].z) << c.land << " " << c.distance << " " << hor;
            }
        }
    }
}

// The frame step reads the field's arrays without a check per element only
// where every array holds the field; an array too short for it (or for the
// race distances' fourth mark) faults at the runner that reads beyond it,
// after the runners before it were placed, and one whose missing mark no
// runner reads changes nothing.
template <class T>
void Shorten(vx::Ref<vx::Array<T>>& array, int32_t length)
{
    auto shorter = vx::Array<T>::MakeInBlock(length);
    for (int32_t k = 0; k < length; ++k)
        (*shorter)[k] = (*array)[k];
    array = shorter;
}

TEST_F(RaceSceneStep, AnArrayThatDoesNotHoldTheFieldFaultsAtTheRunnerThatReadsBeyondIt)
{
    const struct
    {
        const char* name;
        void (*shorten)();
        int32_t level;
        int32_t placed;  // runners placed before the fault; 8: no fault
    } cases[] = {
        {"distance", [] { Shorten(RunV::gRacRunHor, 6); }, 1, 5},
        {"shown distance", [] { Shorten(RunV::gRacRunActualHor, 6); }, 1, 5},
        {"lane", [] { Shorten(RunV::gRacRunVer, 6); }, 1, 5},
        {"last lane", [] { Shorten(RunV::gRacRunTempVer, 6); }, 1, 5},
        {"last distance", [] { Shorten(RunV::gRacRunTempHor, 6); }, 1, 5},
        {"first time", [] { Shorten(RunV::gHorseAnimationFirstTime, 6); }, 1, 6},
        {"image", [] { Shorten(RunV::gRacRunImageNo, 6); }, 1, 6},
        {"horse action", [] { Shorten(RunV::gRacRunHorseActionNo, 6); }, 1, 6},
        {"rider action", [] { Shorten(RunV::gRacRunJockeyActionNo, 6); }, 1, 6},
        {"speed", [] { Shorten(RunV::gRacRunCurSpeed, 6); }, 1, 6},
        {"round marks", [] { Shorten(RunV::gRacRoundDistance, 4); }, 1, 0},
        {"run marks", [] { Shorten(RunV::gRacRunDistance, 4); }, 1, 1},
        {"last marks, low level", [] { Shorten(RunV::gRacLastDistance, 4); }, 0, 1},
        {"last marks, unread", [] { Shorten(RunV::gRacLastDistance, 4); }, 1, 8},
        {"none", [] {}, 1, 8},
    };
    const Vector3 away(-1, -1, -1);
    for (const auto& c : cases)
    {
        PubF::gDisplayLevel = c.level;
        Running(1200, 1);
        RunV::gRacUserControlHorse = 0;
        for (int32_t g = 1; g <= 8; ++g)
        {
            (*RunV::gHorseAnimationFirstTime)[g] = false;
            (*RunV::gRacRunImageNo)[g] = 1;
        }
        // What every runner gets from a frame on whole arrays.
        main.DevedaScr_RenderAll();
        const std::vector<Vector3> whole = recorder->runnerPosition;
        const std::vector<float> speeds = recorder->horseSpeed;
        Running(1200, 1);
        for (int32_t g = 1; g <= 8; ++g)
            recorder->runnerPosition[size_t(g)] = away, recorder->horseSpeed[size_t(g)] = -1.0f;
        // The gate has gone and the riding screen has no horse to chase:
        // the gate's removal and the watching camera read marks of their own.
        main.lGateHide = true;
        RunV::gRacControlView = true;
        c.shorten();
        if (c.placed < 8)
            EXPECT_THROW(main.DevedaScr_RenderAll(), vx::IndexOutOfRangeException) << c.name;
        else
            EXPECT_NO_THROW(main.DevedaScr_RenderAll()) << c.name;
        for (int32_t g = 1; g <= 8; ++g)
        {
            const Vector3& at = recorder->runnerPosition[size_t(g)];
            if (g <= c.placed)
            {
                EXPECT_EQ(whole[size_t(g)].x, at.x) << c.name << " " << g;
                EXPECT_EQ(whole[size_t(g)].z, at.z) << c.name << " " << g;
            }
            else
                EXPECT_EQ(away.x, at.x) << c.name << " " << g;
            if (c.placed == 8)
            {
                EXPECT_EQ(speeds[size_t(g)], recorder->horseSpeed[size_t(g)]) << c.name << " " << g;
            }
        }
        RunV::ClassInit();
        MainF::FillActionTables();
    }
}

TEST_F(RaceSceneStep, TheGateStandsBesideTheStartOfItsSurfaceAndDistanceTurnedByTheTable)
{
    const struct
    {
        int32_t land;
        float distance;
        float x, z, yaw;
    } rows[] = {
        {1, 1000, RunV::gRunGrass1000StartX, RunV::gRunGrass1000StartZ - 140, 0},
        {1, 1200, RunV::gRunGrass1200StartX, RunV::gRunGrass1200StartZ + 140, 180},
        {1, 1800, RunV::gRunGrass1800StartX, RunV::gRunGrass1800StartZ + 140, 180},
        {1, 2400, RunV::gRunGrass2400StartX, RunV::gRunGrass2400StartZ - 140, 0},
        {3, 1200, RunV::gRunDirt1200StartX, RunV::gRunDirt1200StartZ + 140, 180},
        {3, 2000, RunV::gRunDirt2000StartX, RunV::gRunDirt2000StartZ - 140, 0},
    };
    for (const auto& row : rows)
    {
        MainF fresh;
        auto seen = std::static_pointer_cast<RecordingRaceScene>(fresh.scene);
        RunV::gRacLand = row.land;
        RunV::gRacDistance = row.distance;
        fresh.DevedaScr_Start();
        ExpectNear(Vector3(row.z / 100.0f, 0.0f, row.x / -100.0f), seen->gatePosition);
        EXPECT_EQ(row.yaw, std::fmod(seen->gateYawChange + 360.0f, 360.0f)) << row.land << " " << row.distance;
    }
    // No row: the gate keeps the origin and takes only the last turn; the
    // third surface has no axis swap and turns by 270.
    MainF noRow;
    RunV::gRacLand = 1;
    RunV::gRacDistance = 1650;
    noRow.DevedaScr_Start();
    ExpectNear(Vector3(0, 0, 0), std::static_pointer_cast<RecordingRaceScene>(noRow.scene)->gatePosition);
    EXPECT_EQ(-90.0f, std::static_pointer_cast<RecordingRaceScene>(noRow.scene)->gateYawChange);
    noRow.lGatePos = Vector3(1000, 200, -3000);
    RunV::gRacLand = 2;
    noRow.SetGatePos();
    ExpectNear(Vector3(10, 2, -30), std::static_pointer_cast<RecordingRaceScene>(noRow.scene)->gatePosition);
    EXPECT_EQ(270.0f, std::static_pointer_cast<RecordingRaceScene>(noRow.scene)->gateYawChange);
}

TEST_F(RaceSceneStep, TheOpeningCameraFollowsSurfaceAndDisplayLevel)
{
    RunV::gRacDistance = 1200;
    RunV::gRacLand = 3;
    PubF::gDisplayLevel = 0;
    main.DevedaScr_Start();
    ExpectNear(Vector3(1019.725f, 5.005312f, -19.280809f), recorder->cameraPosition);
    ExpectNear(Vector3(7.952269f, 250.5684f, 359.8602f), recorder->cameraEuler);
    EXPECT_EQ(25.0f, recorder->cameraFieldOfView);
    EXPECT_EQ(0.3f, recorder->nearPlane);
    EXPECT_EQ(1000.0f, recorder->farPlane);

    MainF high;
    auto seen = std::static_pointer_cast<RecordingRaceScene>(high.scene);
    PubF::gDisplayLevel = 1;
    RunV::gRacLand = 2;
    high.DevedaScr_Start();
    ExpectNear(Vector3(180.3656f, 4.086757f, -72.035027f), seen->cameraPosition);
    EXPECT_EQ(30.0f, seen->cameraFieldOfView);
    EXPECT_EQ(0.0f, seen->farPlane);
    // Another surface code leaves the pose as it was.
    RunV::gRacLand = 7;
    high.DevedaScr_Start();
    ExpectNear(Vector3(180.3656f, 4.086757f, -72.035027f), seen->cameraPosition);
}

TEST_F(RaceSceneStep, TheGateGoesOnceWhenTheLeaderPassesItsSurfacesMark)
{
    const struct
    {
        int32_t land;
        float distance, toGo;
    } rows[] = {{1, 2400, 160000}, {1, 1200, 40000}, {2, 1650, 120000}, {3, 1800, 160000}, {3, 1200, 40000}};
    for (const auto& row : rows)
    {
        Running(row.distance, row.land);
        RunV::gGateOpen = true;
        recorder->gateRemovals = 0;
        const float mark = row.distance * 100.0f - row.toGo;
        Place(1, mark, 300.0f);
        main.DevedaScr_RenderAll();
        EXPECT_EQ(0, recorder->gateRemovals) << row.land << " " << row.distance;
        Place(1, mark + 50.0f, 300.0f);
        main.DevedaScr_RenderAll();
        main.DevedaScr_RenderAll();
        EXPECT_EQ(1, recorder->gateRemovals) << row.land << " " << row.distance;
    }
    // A closed gate, an unknown surface or a gate already hidden: never.
    Running(1200, 1);
    recorder->gateRemovals = 0;
    Place(1, 119000.0f, 300.0f);
    main.DevedaScr_RenderAll();
    RunV::gGateOpen = true;
    RunV::gRacLand = 4;
    main.DevedaScr_RenderAll();
    RunV::gRacLand = 1;
    main.lGateHide = true;
    main.DevedaScr_RenderAll();
    EXPECT_EQ(0, recorder->gateRemovals);
}

TEST_F(RaceSceneStep, TheUsersChaseCameraStandsBehindItsHorseAtThreeMetresAndBobs)
{
    main.SetCamfocusVector(Vector3(1000, 0, 50000), 180.0f, -500.0f, 2.0f);
    ExpectNear(Vector3(505.0f, 3.02f, -10.0f), recorder->cameraPosition);
    ExpectNear(Vector3(10.0f, -90.0f, 0.0f), recorder->cameraEuler);
    EXPECT_EQ(30.0f, recorder->cameraFieldOfView);
    PubF::gDisplayLevel = 0;
    main.SetCamfocusVector(Vector3(1000, 0, 50000), 90.0f, -500.0f, 0.0f);
    ExpectNear(Vector3(500.0f, 3.0f, -5.0f), recorder->cameraPosition);
    EXPECT_EQ(12.0f, recorder->cameraEuler.x);
    EXPECT_EQ(25.0f, recorder->cameraFieldOfView);

    // In the race the bob rises and falls between 0 and 5 every half
    // second, once the user's horse moves.
    PubF::gDisplayLevel = 1;
    Running(1200, 1);
    RunV::gRacControlView = true;
    RunV::gRacUserControlHorse = 4;
    Place(4, 0.0f, 300.0f);
    RunV::gTimeElapsed = 100.0f;
    main.DevedaScr_RenderAll();
    EXPECT_EQ(0.0f, main.lScreenUpDown);
    Place(4, 1000.0f, 300.0f);
    float highest = 0.0f, lowest = 5.0f;
    for (int i = 0; i < 20; ++i)
    {
        main.DevedaScr_RenderAll();
        highest = std::max(highest, main.lScreenUpDown);
        lowest = std::min(lowest, main.lScreenUpDown);
        EXPECT_GE(recorder->cameraPosition.y, 3.0f);
        EXPECT_LE(recorder->cameraPosition.y, 3.05f + 1e-4f);
    }
    EXPECT_EQ(5.0f, highest);
    EXPECT_EQ(0.0f, lowest);
    EXPECT_EQ(50.0f, main.lCCCurViewFrustum);
}

TEST_F(RaceSceneStep, HorsesAndRidersTakeTheClipsOfWhatTheRaceModelSaysTheyDo)
{
    Running(1200, 1);
    // Before the start: a standing pair by the random value.
    const struct
    {
        float random;
        const char *horse, *rider;
    } standing[] = {{0.0f, "HRStandA", "RdStandA"}, {0.25f, "HRStandB", "RdStandB"}, {0.45f, "HRStandA", "RdStandC"},
                    {0.65f, "HRStandA", "RdStandD"}, {0.95f, "HRStandE", "RdStandE"}, {1.0f, "HRStandA", "RdStandA"}};
    for (const auto& s : standing)
    {
        Place(2, 0.0f, 300.0f);
        recorder->randomValue = s.random;
        main.ChangeAnimationAction(2);
        EXPECT_EQ(s.horse, recorder->horseClip[2]) << s.random;
        EXPECT_EQ(s.rider, recorder->riderClip[2]) << s.random;
    }
    // While a horse clip plays nothing changes.
    recorder->clipsPlaying = true;
    recorder->randomValue = 0.25f;
    main.ChangeAnimationAction(2);
    EXPECT_EQ("HRStandA", recorder->horseClip[2]);
    recorder->clipsPlaying = false;

    // Running: the first frame stops the standing clips; then by image.
    const struct
    {
        int32_t image, level;
        const char *horse, *rider;
        bool whip;
    } running[] = {
        {2, 1, "HRAddSp02", "RdAddSp02", false},      {3, 1, "HRBigAddSp03", "RdBigAddSp03", false},
        {4, 1, "HRStopSp00", "RdStopSp00", false},    {5, 1, "HRTurnLASp01", "RdTurnLASp01", false},
        {8, 1, "HRTurnRBSp01", "RdTurnRBSp01", false}, {9, 1, "HRBigAddSp03", "RdRFGBSp03", true},
        {9, 0, "HRBigAddSp03", "RdRFGASp03", true},   {10, 1, "HRBigAddSp03", "RdRFGASp03", true},
        {11, 1, "HRBigAddSp03", "RdLFGBSp03", true},  {11, 0, "HRBigAddSp03", "RdLFGASp03", true},
        {12, 1, "HRBigAddSp03", "RdLFGASp03", true},  {1, 1, "HRRunSp01", "RdRunSp01", false},
        {0, 1, "HRRunSp01", "RdRunSp01", false},
        {6, 1, "HRTurnLBSp01", "RdTurnLBSp01", false}, {7, 1, "HRTurnRASp01", "RdTurnRASp01", false},
        {2, 0, "HRAddSp02", "RdAddSp02", false},      {7, 0, "HRTurnRASp01", "RdTurnRASp01", false},
        {10, 0, "HRBigAddSp03", "RdRFGASp03", true},  {12, 0, "HRBigAddSp03", "RdLFGASp03", true},
        {13, 1, "HRRunSp01", "RdRunSp01", false},     {-1, 0, "HRRunSp01", "RdRunSp01", false},
        {1000, 1, "HRRunSp01", "RdRunSp01", false},
    };
    RunV::gRacUserControlHorse = 2;
    RunV::gRacControlView = true;
    Place(2, 5000.0f, 300.0f);
    main.ChangeAnimationAction(2);
    EXPECT_EQ(1, recorder->stops[2]);
    for (const auto& r : running)
    {
        PubF::gDisplayLevel = r.level;
        (*RunV::gRacRunImageNo)[2] = r.image;
        recorder->calls.clear();
        main.ChangeAnimationAction(2);
        EXPECT_EQ(r.horse, recorder->horseClip[2]) << r.image << " at level " << r.level;
        EXPECT_EQ(r.rider, recorder->riderClip[2]) << r.image << " at level " << r.level;
        EXPECT_EQ(r.whip ? 1u : 0u, recorder->calls.size()) << r.image;
    }
    EXPECT_EQ(1, recorder->stops[2]);
    // Plain running on the home straight is the strong drive; more than
    // 20 m past the post, the plain run whatever the image.
    (*RunV::gRacRunImageNo)[2] = 1;
    Place(2, (*RunV::gRacRunDistance)[4] + 10.0f, 300.0f);
    main.ChangeAnimationAction(2);
    EXPECT_EQ("HRBigAddSp03", recorder->horseClip[2]);
    (*RunV::gRacRunImageNo)[2] = 9;
    Place(2, 122001.0f, 300.0f);
    main.ChangeAnimationAction(2);
    EXPECT_EQ("HRRunSp01", recorder->horseClip[2]);
    EXPECT_EQ("RdRunSp01", recorder->riderClip[2]);
    // Level 0, a computer horse in the last 400 m: the drive and a stroke,
    // no sound.
    PubF::gDisplayLevel = 0;
    (*RunV::gRacRunImageNo)[5] = 4;
    Place(5, (*RunV::gRacLastDistance)[4] + 10.0f, 300.0f);
    recorder->calls.clear();
    main.ChangeAnimationAction(5);
    main.ChangeAnimationAction(5);
    EXPECT_EQ("HRBigAddSp03", recorder->horseClip[5]);
    EXPECT_EQ("RdLFGASp03", recorder->riderClip[5]);
    EXPECT_TRUE(recorder->calls.empty());
}

// The frame step fades every running runner to the clips the checked call
// gives it: at the low level a computer runner past the last 400 m mark
// drives whatever its image, the player's runner keeps the clips of its
// image, and a runner past the pull-up runs plainly; at the high level all
// keep their images' clips. Whichever runner is the player's (none, the
// first, one inside, the last) and wherever the field stands.
TEST_F(RaceSceneStep, TheFrameStepFadesEveryRunnerAsTheCheckedCallDoesWhicheverRunnerIsThePlayers)
{
    const int32_t images[9] = {0, 2, 9, 4, 10, 1, 11, 12, 3};
    const struct
    {
        int32_t level, player;
        float from;
        bool pullUp;
    } cases[] = {{0, 0, -3000.0f, false},   {0, 1, -3000.0f, false}, {0, 4, -3000.0f, false},
                 {0, 8, -3000.0f, false},   {0, 4, -100000.0f, false}, {0, 5, -4500.0f, true},
                 {1, 4, -3000.0f, false},   {1, 0, -4500.0f, true}};
    for (const auto& c : cases)
    {
        PubF::gDisplayLevel = c.level;
        Running(1200, 1);
        RunV::gRacUserControlHorse = c.player;
        RunV::gRacControlView = false;
        // Runners 1 to 8 spread about the last mark (or far before it, or
        // about the pull-up).
        const float mark = (*RunV::gRacLastDistance)[4];
        const float pulledUp = RunV::gRacDistance * 100.0f + 2000.0f;
        for (int32_t g = 1; g <= 8; ++g)
        {
            Place(g, (c.pullUp ? pulledUp : mark) + c.from + 1000.0f * float(g), 300.0f * float(g));
            (*RunV::gRacRunImageNo)[g] = images[g];
            (*RunV::gHorseAnimationFirstTime)[g] = false;
        }
        main.DevedaScr_RenderAll();
        std::string framed[9][2];
        int32_t numbers[9][2];
        for (int32_t g = 1; g <= 8; ++g)
        {
            framed[g][0] = recorder->horseClip[size_t(g)], framed[g][1] = recorder->riderClip[size_t(g)];
            numbers[g][0] = (*RunV::gRacRunHorseActionNo)[g], numbers[g][1] = (*RunV::gRacRunJockeyActionNo)[g];
            recorder->horseClip[size_t(g)] = recorder->riderClip[size_t(g)] = "";
        }
        int32_t drives = 0;
        for (int32_t g = 1; g <= 8; ++g)
        {
            main.ChangeAnimationAction(g);
            EXPECT_EQ(recorder->horseClip[size_t(g)], framed[g][0]) << c.level << " " << c.player << " " << g;
            EXPECT_EQ(recorder->riderClip[size_t(g)], framed[g][1]) << c.level << " " << c.player << " " << g;
            EXPECT_EQ((*RunV::gRacRunHorseActionNo)[g], numbers[g][0]) << c.level << " " << c.player << " " << g;
            EXPECT_EQ((*RunV::gRacRunJockeyActionNo)[g], numbers[g][1]) << c.level << " " << c.player << " " << g;
            // The drive past the mark at the low level: the strong run, and
            // the rider's drive on the side its image whips (or the left).
            const bool past = (*RunV::gRacRunHor)[g] > mark && (*RunV::gRacRunHor)[g] <= pulledUp;
            const bool drive = c.level == 0 && past && g != c.player;
            if (drive)
            {
                ++drives;
                EXPECT_EQ("HRBigAddSp03", framed[g][0]) << c.player << " " << g;
                EXPECT_EQ(images[g] == 9 || images[g] == 10 ? "RdRFGASp03" : "RdLFGASp03", framed[g][1])
                    << c.player << " " << g;
            }
        }
        if (c.level == 0 && c.from == -3000.0f)
        {
            EXPECT_GT(drives, 0) << c.player;
        }
        if (c.pullUp)
        {
            EXPECT_EQ("HRRunSp01", framed[8][0]) << c.level;
            EXPECT_EQ("RdRunSp01", framed[8][1]) << c.level;
        }
    }
    // The player's runner past the mark at the low level keeps its image's
    // clips; the computer runners beside it drive.
    PubF::gDisplayLevel = 0;
    Running(1200, 1);
    RunV::gRacUserControlHorse = 2;
    for (int32_t g = 1; g <= 8; ++g)
    {
        Place(g, (*RunV::gRacLastDistance)[4] + 100.0f * float(g), 300.0f * float(g));
        (*RunV::gRacRunImageNo)[g] = 4;
        (*RunV::gHorseAnimationFirstTime)[g] = false;
    }
    main.DevedaScr_RenderAll();
    EXPECT_EQ("HRStopSp00", recorder->horseClip[2]);
    EXPECT_EQ("RdStopSp00", recorder->riderClip[2]);
    for (const size_t g : {1u, 3u, 8u})
    {
        EXPECT_EQ("HRBigAddSp03", recorder->horseClip[g]) << g;
        EXPECT_EQ("RdLFGASp03", recorder->riderClip[g]) << g;
    }
}

// The usual field's action numbers are worked for all eight runners at once
// on the plain recording scene: every runner, wherever it stands (NaN, zero,
// negative and infinite distances, about the marks and the pull-up), with
// any image, in its first frame or a later one, the player's or not, and
// with clips that may play, takes the clips, numbers, marks and whip the
// checked call gives it from the same state.
TEST_F(RaceSceneStep, TheUsualFieldsActionNumbersAreTheCheckedCallsWhereverEachRunnerStands)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const int32_t most = std::numeric_limits<int32_t>::max(), least = std::numeric_limits<int32_t>::min();
    const int32_t images[][8] = {
        {2, 3, 4, 5, 6, 7, 8, 9}, {10, 11, 12, 13, 1, 0, -1, least}, {9, 10, 11, 12, most, 14, 7, 3}};
    const bool firsts[][8] = {{false, false, false, false, false, false, false, false},
                              {true, false, true, false, false, true, false, true}};
    const struct
    {
        int32_t level, player;
        bool view, playing;
    } races[] = {{0, 0, false, false}, {0, 3, false, false}, {0, 8, true, false}, {1, 1, true, false},
                 {1, 0, false, true},  {0, 5, true, true},   {1, 9, true, false}};
    for (int32_t set = 0; set < 3; ++set)
        for (const auto& first : firsts)
            for (const auto& image : images)
                for (const auto& r : races)
                {
                    PubF::gDisplayLevel = r.level;
                    Running(1200, 1);
                    RunV::gRacUserControlHorse = r.player;
                    RunV::gRacControlView = r.view;
                    const float mark = (*RunV::gRacLastDistance)[4], run = (*RunV::gRacRunDistance)[4];
                    const float pulledUp = RunV::gRacDistance * 100.0f + 2000.0f;
                    const float places[3][8] = {
                        {nan, 0.0f, -0.0f, -5.0f, 1.0e-30f, mark + 10.0f, pulledUp + 1.0f, inf},
                        {mark - 10.0f, mark, run - 1.0f, run + 1.0f, pulledUp, pulledUp + 100.0f, -inf, 3000.0f},
                        {mark + 1.0f, run, -nan, run + 2000.0f, mark + 500.0f, 1.0f, pulledUp - 1.0f, mark}};
                    const std::string playing = (*RunV::gRunHorseAction)[1].ToUTF8();
                    recorder->clipsPlaying = r.playing;
                    const auto start = [&] {
                        recorder->calls.clear();
                        for (int32_t g = 1; g <= 8; ++g)
                        {
                            (*RunV::gRacRunImageNo)[g] = image[g - 1];
                            (*RunV::gHorseAnimationFirstTime)[g] = first[g - 1];
                            (*RunV::gRacRunHorseActionNo)[g] = 5;
                            (*RunV::gRacRunJockeyActionNo)[g] = 6;
                            // Every third runner's horse holds a clip that
                            // plays where clips may play.
                            recorder->horseClip[size_t(g)] = g % 3 == 0 ? playing : "";
                            recorder->riderClip[size_t(g)] = "";
                            recorder->stops[size_t(g)] = 0;
                        }
                    };
                    for (int32_t g = 1; g <= 8; ++g)
                        Place(g, places[set][g - 1], 300.0f * float(g));
                    start();
                    main.DevedaScr_RenderAll();
                    const auto whips = [&] {
                        return std::count_if(recorder->calls.begin(), recorder->calls.end(), [](const std::string& c) {
                            return c.find("whip1") != std::string::npos;
                        });
                    };
                    const auto framedWhips = whips();
                    std::string clips[9][2];
                    int32_t numbers[9][2], stops[9];
                    bool marks[9];
                    for (int32_t g = 1; g <= 8; ++g)
                    {
                        clips[g][0] = recorder->horseClip[size_t(g)], clips[g][1] = recorder->riderClip[size_t(g)];
                        numbers[g][0] = (*RunV::gRacRunHorseActionNo)[g];
                        numbers[g][1] = (*RunV::gRacRunJockeyActionNo)[g];
                        marks[g] = (*RunV::gHorseAnimationFirstTime)[g];
                        stops[g] = recorder->stops[size_t(g)];
                    }
                    start();
                    main.lPlayWhipInterval = 0.0f;
                    for (int32_t g = 1; g <= 8; ++g)
                    {
                        main.ChangeAnimationAction(g);
                        const auto at = [&] {
                            return testing::Message() << "set " << set << " level " << r.level << " player "
                                                      << r.player << " view " << r.view << " playing " << r.playing
                                                      << " image " << image[g - 1] << " first " << first[g - 1]
                                                      << " runner " << g;
                        };
                        EXPECT_EQ(clips[g][0], recorder->horseClip[size_t(g)]) << at();
                        EXPECT_EQ(clips[g][1], recorder->riderClip[size_t(g)]) << at();
                        EXPECT_EQ(numbers[g][0], (*RunV::gRacRunHorseActionNo)[g]) << at();
                        EXPECT_EQ(numbers[g][1], (*RunV::gRacRunJockeyActionNo)[g]) << at();
                        EXPECT_EQ(marks[g], (*RunV::gHorseAnimationFirstTime)[g]) << at();
                        EXPECT_EQ(stops[g], recorder->stops[size_t(g)]) << at();
                    }
                    EXPECT_EQ(framedWhips, whips()) << set << " " << r.level << " " << r.player << " " << r.view;
                }
}

// On the plain recording scene the usual field's runners whose scene holds
// the clips of their action numbers are animated at once, before the other
// runners' turns. Every runner, wherever it stands (NaN, zero, negative
// and infinite distances, about the marks and the pull-up), with any image,
// in its first frame or a later one, the player's or not, ends the frame
// with the clips, numbers, first-frame marks, stops, clip speeds and whips
// the checked calls give it runner by runner from the same state: also
// where a clip the scene held from the last frame was changed since by
// another path (written in place at its start or its end, the rider's faded
// alone, emptied, a script's new name for the action, a name too long for
// the in-line comparison), where clips may play and where the start's clip
// speeds take the scene's random value.
TEST_F(RaceSceneStep, RunnersHoldingTheirClipsAreAnimatedAsTheCheckedCallsAnimateThem)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    enum Change
    {
        kKept,
        kHorseInPlace,
        kRiderInPlace,
        kRiderFadedAlone,
        kEmptied,
        kScriptName,
        kLongName,
        kHorseLastInPlace,
        kRiderLastInPlace
    };
    const Change changes[][8] = {
        {kKept, kKept, kKept, kKept, kKept, kKept, kKept, kKept},
        {kKept, kHorseInPlace, kKept, kRiderInPlace, kRiderFadedAlone, kKept, kEmptied, kKept},
        {kScriptName, kKept, kLongName, kKept, kHorseInPlace, kKept, kKept, kRiderFadedAlone},
        {kHorseLastInPlace, kKept, kKept, kRiderLastInPlace, kKept, kHorseLastInPlace, kRiderLastInPlace, kKept}};
    const bool firsts[][8] = {{false, false, false, false, false, false, false, false},
                              {false, true, false, false, true, false, false, false}};
    const struct
    {
        int32_t level, player;
        bool view, playing;
        int32_t status;
    } races[] = {{1, 0, false, false, 8}, {0, 3, false, false, 8}, {1, 5, true, false, 8},
                 {0, 0, false, true, 8},  {1, 2, false, false, 6}, {0, 7, true, false, 5}};
    const int32_t images[8] = {2, 9, 4, 10, 1, 11, 12, 3};
    const auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    struct State
    {
        std::string clips[9][2];
        uint32_t speeds[9][2];
        int32_t numbers[9][2], stops[9];
        bool marks[9];
        std::ptrdiff_t whips;
    };
    for (int32_t set = 0; set < 2; ++set)
        for (const auto& change : changes)
            for (const auto& first : firsts)
                for (const bool renumbered : {false, true})
                    for (const auto& r : races)
                    {
                        PubF::gDisplayLevel = r.level;
                        Running(1200, 1);
                        MainF::FillActionTables();
                        RunV::gRacUserControlHorse = r.player;
                        RunV::gRacControlView = r.view;
                        const float mark = (*RunV::gRacLastDistance)[4], run = (*RunV::gRacRunDistance)[4];
                        const float pulledUp = RunV::gRacDistance * 100.0f + 2000.0f;
                        const float places[2][8] = {
                            {mark + 10.0f, run - 1.0f, run + 1.0f, 3000.0f, pulledUp + 1.0f, mark - 10.0f, 1.0f, run},
                            {nan, mark + 500.0f, 0.0f, -5.0f, inf, pulledUp, -0.0f, mark + 1.0f}};
                        for (int32_t g = 1; g <= 8; ++g)
                        {
                            Place(g, places[set][g - 1], 300.0f * float(g), 880.0f + 10.0f * float(g));
                            (*RunV::gRacRunImageNo)[g] = images[g - 1];
                            (*RunV::gHorseAnimationFirstTime)[g] = false;
                        }
                        // The last frame leaves the scene holding the clips.
                        recorder->clipsPlaying = false;
                        main.DevedaScr_RenderAll();
                        for (int32_t g = 1; g <= 8; ++g)
                        {
                            const size_t gate = size_t(g);
                            switch (change[g - 1])
                            {
                            case kKept: break;
                            case kHorseInPlace:
                                if (!recorder->horseClip[gate].empty())
                                    recorder->horseClip[gate][1] = 'x';
                                break;
                            case kRiderInPlace:
                                if (!recorder->riderClip[gate].empty())
                                    recorder->riderClip[gate][2] = 'x';
                                break;
                            case kRiderFadedAlone: recorder->CrossFadeRunner(g, true, "RdStandA", 0.02f); break;
                            case kHorseLastInPlace:
                                if (!recorder->horseClip[gate].empty())
                                    recorder->horseClip[gate].back() = 'x';
                                break;
                            case kRiderLastInPlace:
                                if (!recorder->riderClip[gate].empty())
                                    recorder->riderClip[gate].back() = 'x';
                                break;
                            case kEmptied: recorder->horseClip[gate] = ""; break;
                            case kScriptName:
                                (*RunV::gRunHorseAction)[(*RunV::gRacRunHorseActionNo)[g]] = "HRNewName1";
                                break;
                            case kLongName:
                            {
                                const std::string name = "RdAClipNameLongerThanSixteen";
                                (*RunV::gRunJockeyAction)[(*RunV::gRacRunJockeyActionNo)[g]] = name.c_str();
                                recorder->riderClip[gate] = name;
                                break;
                            }
                            }
                            (*RunV::gHorseAnimationFirstTime)[g] = first[g - 1];
                            // Action numbers a script set since, apart from the
                            // clips the scene holds.
                            if (renumbered)
                            {
                                (*RunV::gRacRunHorseActionNo)[g] = 5;
                                (*RunV::gRacRunJockeyActionNo)[g] = 6;
                            }
                            recorder->horseSpeed[gate] = recorder->riderSpeed[gate] = -7.0f;
                            recorder->stops[gate] = 0;
                        }
                        recorder->clipsPlaying = r.playing;
                        RunV::gRacStatus = r.status;
                        recorder->calls.clear();
                        main.lPlayWhipInterval = 0.0f;
                        const auto take = [&] {
                            State s;
                            for (int32_t g = 1; g <= 8; ++g)
                            {
                                const size_t gate = size_t(g);
                                s.clips[g][0] = recorder->horseClip[gate], s.clips[g][1] = recorder->riderClip[gate];
                                s.speeds[g][0] = bits(recorder->horseSpeed[gate]);
                                s.speeds[g][1] = bits(recorder->riderSpeed[gate]);
                                s.numbers[g][0] = (*RunV::gRacRunHorseActionNo)[g];
                                s.numbers[g][1] = (*RunV::gRacRunJockeyActionNo)[g];
                                s.marks[g] = (*RunV::gHorseAnimationFirstTime)[g];
                                s.stops[g] = recorder->stops[gate];
                            }
                            s.whips = std::count_if(
                                recorder->calls.begin(), recorder->calls.end(),
                                [](const std::string& c) { return c.find("whip1") != std::string::npos; });
                            return s;
                        };
                        const auto give = [&](const State& s) {
                            for (int32_t g = 1; g <= 8; ++g)
                            {
                                const size_t gate = size_t(g);
                                recorder->horseClip[gate] = s.clips[g][0], recorder->riderClip[gate] = s.clips[g][1];
                                std::memcpy(&recorder->horseSpeed[gate], &s.speeds[g][0], sizeof(float));
                                std::memcpy(&recorder->riderSpeed[gate], &s.speeds[g][1], sizeof(float));
                                (*RunV::gRacRunHorseActionNo)[g] = s.numbers[g][0];
                                (*RunV::gRacRunJockeyActionNo)[g] = s.numbers[g][1];
                                (*RunV::gHorseAnimationFirstTime)[g] = s.marks[g];
                                recorder->stops[gate] = s.stops[g];
                            }
                            recorder->calls.clear();
                            main.lPlayWhipInterval = 0.0f;
                        };
                        const State before = take();
                        main.DevedaScr_RenderAll();
                        const State framed = take();
                        give(before);
                        for (int32_t g = 1; g <= 8; ++g)
                        {
                            main.ChangeAnimationAction(g);
                            main.ChangeAnimationSpeed(g);
                        }
                        const State checked = take();
                        for (int32_t g = 1; g <= 8; ++g)
                        {
                            const auto at = [&] {
                                return testing::Message() << "set " << set << " level " << r.level << " player "
                                                          << r.player << " view " << r.view << " playing " << r.playing
                                                          << " status " << r.status << " renumbered " << renumbered
                                                          << " change " << change[g - 1]
                                                          << " first " << first[g - 1] << " runner " << g;
                            };
                            EXPECT_EQ(checked.clips[g][0], framed.clips[g][0]) << at();
                            EXPECT_EQ(checked.clips[g][1], framed.clips[g][1]) << at();
                            EXPECT_EQ(checked.speeds[g][0], framed.speeds[g][0]) << at();
                            EXPECT_EQ(checked.speeds[g][1], framed.speeds[g][1]) << at();
                            EXPECT_EQ(checked.numbers[g][0], framed.numbers[g][0]) << at();
                            EXPECT_EQ(checked.numbers[g][1], framed.numbers[g][1]) << at();
                            EXPECT_EQ(checked.marks[g], framed.marks[g]) << at();
                            EXPECT_EQ(checked.stops[g], framed.stops[g]) << at();
                        }
                        EXPECT_EQ(checked.whips, framed.whips) << set << " " << r.level << " " << r.player;
                        // Where the scene was changed, the frame gave the runner
                        // the clips of its numbers again.
                        for (int32_t g = 1; g <= 8; ++g)
                            if (change[g - 1] != kKept && change[g - 1] != kLongName && !r.playing && !first[g - 1] &&
                                places[set][g - 1] > 0.0f)
                            {
                                EXPECT_NE(before.clips[g][0] + " " + before.clips[g][1],
                                          framed.clips[g][0] + " " + framed.clips[g][1])
                                    << set << " " << change[g - 1] << " " << g;
                            }
                    }
    MainF::FillActionTables();
}

// Where an array the field's mapping stores is also the distances' array or
// holds a mark or the speeds the runners' animation reads (a script may make
// them one), the runners are animated as a scene that takes every runner's
// calls through its interface animates each runner, after its own mapping
// and before the next runner's: the shown distances in the distances near
// the finish, the kept distances in the last marks, the run marks in the
// kept lanes, the shown distances in the last marks, the speeds in the kept
// or the shown distances; and where the arrays are apart again, as before.
// One frame, and two, the second on the clips the first left the scene
// holding.
TEST_F(RaceSceneStep, TheFieldIsAnimatedFromWhatItsMappingLeavesWhereItsArraysAreOne)
{
    struct Derived : RecordingRaceScene
    {
    };
    const struct
    {
        const char* name;
        void (*alias)();
        int32_t level;
        bool laneChange;
    } cases[] = {
        {"apart, low level", nullptr, 0, false},
        {"shown distances in the distances", [] { RunV::gRacRunActualHor = RunV::gRacRunHor; }, 1, false},
        {"apart", nullptr, 1, true},
        {"kept distances in the last marks", [] { RunV::gRacRunTempHor = RunV::gRacLastDistance; }, 0, false},
        {"apart again, low level", nullptr, 0, true},
        {"run marks in the kept lanes",
         [] {
             const float run = (*RunV::gRacRunDistance)[4];
             RunV::gRacRunDistance = RunV::gRacRunTempVer;
             (*RunV::gRacRunDistance)[4] = run;
         },
         1, true},
        {"apart once more", nullptr, 1, true},
        {"speeds in the kept distances", [] { RunV::gRacRunCurSpeed = RunV::gRacRunTempHor; }, 1, false},
        {"speeds in the shown distances", [] { RunV::gRacRunCurSpeed = RunV::gRacRunActualHor; }, 0, false},
        {"shown distances in the last marks", [] { RunV::gRacRunActualHor = RunV::gRacLastDistance; }, 0, false},
        {"apart at last", nullptr, 1, false},
    };
    const auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    const auto start = [&](const auto& c, std::shared_ptr<RecordingRaceScene> scene) {
        RunV::ClassInit();
        MainF::FillActionTables();
        PubF::gDisplayLevel = c.level;
        Running(2400, 1);
        main.scene = scene;
        RunV::gRacUserControlHorse = 0;
        RunV::gRacControlView = false;
        RunV::gRacRunTheFastestHorseNo = 8;
        if (c.alias != nullptr)
            c.alias();
        const float mark = (*RunV::gRacLastDistance)[4], run = (*RunV::gRacRunDistance)[4];
        const float pulledUp = RunV::gRacDistance * 100.0f + 2000.0f;
        // Past the pull-up by less than a shown distance's offset, about
        // both marks, runner 4 a mark of its own, and runner 7 where, as
        // its speed, it paces its clips by the fastest runner's (runner
        // 8's, its distance as its speed), neither clamped.
        const float places[8] = {pulledUp + 100.0f, pulledUp + 150.0f, mark + 1000.0f, mark + 5000.0f,
                                 run - 1000.0f,     run - 2000.0f,     885.0f,         1000.0f};
        const int32_t images[8] = {9, 12, 3, 1, 1, 1, 4, 2};
        for (int32_t g = 1; g <= 8; ++g)
        {
            Place(g, places[g - 1], 150.0f * float(g));
            (*RunV::gRacRunImageNo)[g] = images[g - 1];
            (*RunV::gHorseAnimationFirstTime)[g] = false;
            // Every runner keeps its lane but runner 4 where it changes
            // lanes (its kept lane is then the one held there before).
            if (g != 4 || !c.laneChange)
                (*RunV::gRacRunTempVer)[g] = 150.0f * float(g);
            else if (c.alias == nullptr)
                (*RunV::gRacRunTempVer)[g] = 0.0f;
        }
    };
    const auto record = [&](const RecordingRaceScene& scene) {
        std::vector<std::string> values;
        for (int32_t g = 1; g <= 8; ++g)
        {
            const size_t k = size_t(g);
            values.push_back(scene.horseClip[k] + " " + scene.riderClip[k] + " " +
                             std::to_string(bits(scene.horseSpeed[k])) + " " +
                             std::to_string(bits(scene.riderSpeed[k])) + " " +
                             std::to_string((*RunV::gRacRunHorseActionNo)[g]) + " " +
                             std::to_string((*RunV::gRacRunJockeyActionNo)[g]) + " " +
                             std::to_string((*RunV::gHorseAnimationFirstTime)[g]) + " " +
                             std::to_string(scene.stops[k]) + " " + std::to_string(bits((*RunV::gRacRunHor)[g])));
        }
        values.push_back(std::to_string(bits((*RunV::gRacLastDistance)[4])) + " " +
                         std::to_string(bits((*RunV::gRacRunDistance)[4])));
        return values;
    };
    for (const auto& c : cases)
        for (int32_t frames = 1; frames <= 2; ++frames)
        {
            const auto byRunner = std::make_shared<Derived>();
            start(c, byRunner);
            for (int32_t f = 0; f < frames; ++f)
                main.DevedaScr_RenderAll();
            const std::vector<std::string> expected = record(*byRunner);
            const auto plain = std::make_shared<RecordingRaceScene>();
            start(c, plain);
            for (int32_t f = 0; f < frames; ++f)
                main.DevedaScr_RenderAll();
            EXPECT_EQ(expected, record(*plain)) << c.name << ", frames " << frames;
        }
    RunV::ClassInit();
    MainF::FillActionTables();
}

// A test may shorten one vector of the recording scene's pairs (place and
// yaw, horse and rider clips, horse and rider speeds): a gate is then kept
// only where both hold it, by the scene's own calls and by the frame step,
// and nothing is stored or read beyond the shorter one. The shortened
// float vector keeps its storage (the capacity stays), so a store beyond
// its end would show there.
TEST_F(RaceSceneStep, AGateIsKeptOnlyWhereBothVectorsOfAPairHoldIt)
{
    const float sentinel = -7.0f;
    enum Short
    {
        kPlace, kYaw, kHorseClip, kRiderClip, kHorseSpeed, kRiderSpeed
    };
    for (const Short shortened : {kPlace, kYaw, kHorseClip, kRiderClip, kHorseSpeed, kRiderSpeed})
    {
        auto scene = std::make_shared<RecordingRaceScene>();
        main.scene = scene;
        const size_t kept = 4;
        switch (shortened)
        {
        case kPlace: scene->runnerPosition.resize(kept); break;
        case kYaw: scene->runnerYaw.assign(9, sentinel), scene->runnerYaw.resize(kept); break;
        case kHorseClip: scene->horseClip.resize(kept); break;
        case kRiderClip: scene->riderClip.resize(kept); break;
        case kHorseSpeed: scene->horseSpeed.assign(9, sentinel), scene->horseSpeed.resize(kept); break;
        case kRiderSpeed: scene->riderSpeed.assign(9, sentinel), scene->riderSpeed.resize(kept); break;
        }
        const bool places = shortened != kPlace && shortened != kYaw;
        const bool clips = shortened != kHorseClip && shortened != kRiderClip;
        const bool speeds = shortened != kHorseSpeed && shortened != kRiderSpeed;
        // The scene's own calls on a gate beyond the shorter vector.
        const std::string horse = "HRRunSp01", rider = "RdRunSp01";
        scene->clipsPlaying = true;
        scene->PlaceRunner(6, Vector3(1, 2, 3), 45.0f);
        scene->CrossFadeRunners(6, horse, rider, 0.02f);
        scene->CrossFadeRunner(7, false, horse, 0.02f);
        scene->CrossFadeRunner(7, true, rider, 0.02f);
        scene->SetRunnerClipSpeeds(6, &horse, &rider, 1.25f);
        scene->SetRunnerClipSpeed(7, false, horse, 1.25f);
        scene->SetRunnerClipSpeed(7, true, rider, 1.25f);
        for (const int32_t gate : {6, 7})
            for (const bool ofRider : {false, true})
            {
                EXPECT_EQ(clips, scene->MayBePlaying(gate, ofRider)) << shortened << " " << gate << " " << ofRider;
                EXPECT_EQ(clips, scene->IsRunnerPlaying(gate, ofRider, ofRider ? rider : horse))
                    << shortened << " " << gate << " " << ofRider;
            }
        scene->clipsPlaying = false;
        EXPECT_EQ(places, scene->runnerPosition.size() > 6 && scene->runnerPosition[6].x == 1.0f) << shortened;
        EXPECT_EQ(speeds, scene->horseSpeed.size() > 7 && scene->horseSpeed[6] == 1.25f &&
                              scene->horseSpeed[7] == 1.25f)
            << shortened;

        // A frame step over the field: runners 1 to 3 are recorded, the
        // rest of the field is not.
        Running(1200, 1);
        RunV::gRacUserControlHorse = 0;
        for (int32_t g = 1; g <= 8; ++g)
        {
            Place(g, 5000.0f + 10.0f * float(g), 300.0f * float(g));
            (*RunV::gHorseAnimationFirstTime)[g] = false;
        }
        scene->runnerPosition.assign(scene->runnerPosition.size(), Vector3());
        main.DevedaScr_RenderAll();
        for (size_t g = 1; g < 9; ++g)
        {
            const bool stored = g < kept;
            if (g < scene->runnerPosition.size() && (places || stored))
            {
                EXPECT_NE(0.0f, scene->runnerPosition[g].x) << shortened << " " << g;
            }
            if (g < scene->horseClip.size() && (clips || stored))
            {
                EXPECT_FALSE(scene->horseClip[g].empty()) << shortened << " " << g;
            }
            if (!clips && !stored && g < scene->horseClip.size() && g != 6 && g != 7)
            {
                EXPECT_TRUE(scene->horseClip[g].empty()) << shortened << " " << g;
            }
        }
        // Nothing beyond the shortened vector's end.
        const std::vector<float>* probed = shortened == kYaw          ? &scene->runnerYaw
                                           : shortened == kHorseSpeed ? &scene->horseSpeed
                                           : shortened == kRiderSpeed ? &scene->riderSpeed
                                                                      : nullptr;
        if (probed != nullptr)
        {
            ASSERT_GE(probed->capacity(), 9u);
            for (size_t g = kept; g < 9; ++g)
                EXPECT_EQ(sentinel, probed->data()[g]) << shortened << " " << g;
        }
        EXPECT_EQ(kept, shortened == kPlace ? scene->runnerPosition.size()
                        : shortened == kYaw ? scene->runnerYaw.size()
                        : shortened == kHorseClip ? scene->horseClip.size()
                        : shortened == kRiderClip ? scene->riderClip.size()
                        : shortened == kHorseSpeed ? scene->horseSpeed.size()
                                                   : scene->riderSpeed.size());
    }
    main.scene = recorder;
}

TEST_F(RaceSceneStep, AClipNameAScriptChangesIsTheNameTheSceneGets)
{
    // By itself and in the frame step, which takes the tables once a frame.
    for (const bool frame : {false, true})
    {
        Running(1200, 1);
        MainF::FillActionTables();
        const auto fade = [&] {
            if (frame)
                main.DevedaScr_RenderAll();
            else
                main.ChangeAnimationAction(2);
        };
        Place(2, 5000.0f, 300.0f);
        (*RunV::gRacRunImageNo)[2] = 2;
        fade();
        EXPECT_EQ("HRAddSp02", recorder->horseClip[2]) << frame;
        // An element replaced in place, then one replaced by a null text.
        (*RunV::gRunHorseAction)[2] = "HRGallopNew";
        (*RunV::gRunJockeyAction)[2] = vx::String();
        fade();
        EXPECT_EQ("HRGallopNew", recorder->horseClip[2]) << frame;
        EXPECT_EQ("", recorder->riderClip[2]) << frame;
        // Whether a clip plays asks under the new name too.
        recorder->clipsPlaying = true;
        EXPECT_TRUE(main.CheckHorseAnimationIsPlay(2));
        recorder->horseClip[2] = "HRAddSp02";
        EXPECT_FALSE(main.CheckHorseAnimationIsPlay(2));
        recorder->clipsPlaying = false;
        // A whole new table, shorter than the action numbers: past its end
        // no clip; a longer one again has them all; none, no clip at all.
        RunV::gRunHorseAction = vx::New<vx::Array<vx::String>>(3);
        (*RunV::gRunHorseAction)[2] = "HRShort";
        fade();
        EXPECT_EQ("HRShort", recorder->horseClip[2]) << frame;
        (*RunV::gRacRunImageNo)[2] = 8;
        fade();
        EXPECT_EQ("", recorder->horseClip[2]) << frame;
        RunV::gRunHorseAction = vx::New<vx::Array<vx::String>>(12);
        MainF::FillActionTables();
        fade();
        EXPECT_EQ("HRTurnRBSp01", recorder->horseClip[2]) << frame;
        RunV::gRunHorseAction = nullptr;
        fade();
        EXPECT_EQ("", recorder->horseClip[2]) << frame;
        EXPECT_EQ("RdTurnRBSp01", recorder->riderClip[2]) << frame;
        RunV::gRunHorseAction = vx::New<vx::Array<vx::String>>(12);
    }
}

// The frame step sets each runner's clip speeds for the clips of its action
// numbers as they stand after the fade: those it has just faded to, those
// it kept while a clip played, and new ones when the scene changed the
// numbers while fading.
TEST_F(RaceSceneStep, TheFrameStepSetsTheSpeedsOfTheClipsTheActionNumbersNameAfterTheFade)
{
    struct Speeds : RecordingRaceScene
    {
        void CrossFadeRunners(int32_t gate, const std::string& horse, const std::string& rider, float fade) override
        {
            RecordingRaceScene::CrossFadeRunners(gate, horse, rider, fade);
            if (gate == renumbered)
                (*RunV::gRacRunHorseActionNo)[gate] = 4, (*RunV::gRacRunJockeyActionNo)[gate] = 0;
        }
        void SetRunnerClipSpeeds(int32_t gate, const std::string* horse, const std::string* rider, float speed) override
        {
            RecordingRaceScene::SetRunnerClipSpeeds(gate, horse, rider, speed);
            speedClips[size_t(gate)] = (horse ? *horse : "-") + " " + (rider ? *rider : "-");
        }
        int32_t renumbered = 0;
        std::vector<std::string> speedClips = std::vector<std::string>(9);
    };
    auto speeds = std::make_shared<Speeds>();
    main.scene = speeds;
    Running(1200, 1);
    const int32_t images[9] = {0, 2, 3, 4, 5, 6, 7, 8, 12};
    for (int32_t g = 1; g <= 8; ++g)
    {
        Place(g, 5000.0f + 10.0f * float(g), 300.0f * float(g));
        (*RunV::gRacRunImageNo)[g] = images[g];
        (*RunV::gHorseAnimationFirstTime)[g] = false;
    }
    main.DevedaScr_RenderAll();
    for (int32_t g = 1; g <= 8; ++g)
        EXPECT_EQ(speeds->horseClip[size_t(g)] + " " + speeds->riderClip[size_t(g)], speeds->speedClips[size_t(g)])
            << g;
    EXPECT_EQ("HRBigAddSp03 RdLFGASp03", speeds->speedClips[8]);

    // A clip playing: no fade, the speeds of the numbers the runner holds.
    speeds->clipsPlaying = true;
    (*RunV::gRacRunHorseActionNo)[3] = 2;
    (*RunV::gRacRunJockeyActionNo)[3] = 0;
    main.DevedaScr_RenderAll();
    EXPECT_EQ("HRStopSp00", speeds->horseClip[3]);
    EXPECT_EQ("HRAddSp02 -", speeds->speedClips[3]);
    speeds->clipsPlaying = false;

    // A scene that renumbers runner 5 while fading it: the speeds go to the
    // clips of the new numbers, not to those it was faded to.
    speeds->renumbered = 5;
    main.DevedaScr_RenderAll();
    EXPECT_EQ("HRTurnLBSp01", speeds->horseClip[5]);
    EXPECT_EQ("HRTurnLASp01 -", speeds->speedClips[5]);
    EXPECT_EQ(speeds->horseClip[4] + " " + speeds->riderClip[4], speeds->speedClips[4]);
    main.scene = recorder;
}

TEST_F(RaceSceneStep, ClipSpeedsFollowThePaceAndTheWhipSoundsOnlyForTheUsersHorse)
{
    Running(1200, 1);
    RunV::gRacUserControlHorse = 1;
    for (int32_t g = 1; g <= 8; ++g)
        (*RunV::gRacRunHorseActionNo)[g] = 1, (*RunV::gRacRunJockeyActionNo)[g] = 1;
    main.ChangeAnimationSpeed(1);
    EXPECT_FLOAT_EQ(1.15f, recorder->horseSpeed[1]);
    RunV::gRacMode = 0;
    main.ChangeAnimationSpeed(1);
    EXPECT_FLOAT_EQ(1.2f, recorder->horseSpeed[1]);
    RunV::gRacMode = 2;
    // At the gate: 1 to 1.3 by the random value.
    RunV::gRacStatus = 6;
    recorder->randomValue = 0.5f;
    main.ChangeAnimationSpeed(3);
    EXPECT_FLOAT_EQ(1.15f, recorder->horseSpeed[3]);
    EXPECT_FLOAT_EQ(1.15f, recorder->riderSpeed[3]);
    RunV::gRacStatus = 8;
    // Running: by the gap to the fastest horse, clamped.
    RunV::gRacRunTheFastestHorseNo = 2;
    const struct
    {
        float hor, fastest, own, speed;
    } paces[] = {{1000, 900, 900, 1.25f},   {1000, 900, 885, 1.15f},  {1000, 900, 600, 1.05f},
                 {100000, 900, 900, 1.35f}, {100000, 900, 860, 1.2f}, {100000, 900, 100, 1.05f},
                 {1000, 900, 0, 0.0f},      {1000, 900, std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& p : paces)
    {
        Place(2, 5000.0f, 300.0f, p.fastest);
        Place(3, p.hor, 300.0f, p.own);
        main.ChangeAnimationSpeed(3);
        EXPECT_NEAR(p.speed, recorder->horseSpeed[3], 1e-5f) << p.hor << " " << p.own;
    }

    // The whip: the user's horse with the user's view only; at once when
    // channel 0 has no clip, else once the interval passes channel 3's clip.
    recorder->calls.clear();
    RunV::gRacControlView = false;
    main.PlayWhip(vx::Variant(1).ToObject());
    RunV::gRacControlView = true;
    main.PlayWhip(vx::Variant(2).ToObject());
    EXPECT_TRUE(recorder->calls.empty());
    main.PlayWhip(vx::Variant(1).ToObject());
    ASSERT_EQ(1u, recorder->calls.size());
    EXPECT_EQ("SoundPlay 0 whip1 0.6 0", recorder->calls[0]);
    recorder->channelClipLengths = {0.4f, 1.0f, 1.0f, 0.5f};
    RunV::gTimeElapsed = 200.0f;
    main.lPlayWhipInterval = 0.0f;
    main.PlayWhip(vx::Variant(1).ToObject());
    main.PlayWhip(vx::Variant(1).ToObject());
    EXPECT_EQ(1u, recorder->calls.size());
    main.PlayWhip(vx::Variant(1).ToObject());
    EXPECT_EQ(2u, recorder->calls.size());
}

// Whether a horse clip plays: the recording scene says at once that none
// does when it plays none or the runner has none; a scene that cannot tell
// is asked clip by clip, in action order, up to the first that plays.
// The frame step on the recording scene reads the fastest runner's speed
// from the field it took; every runner gets the clip speed that the checked
// call gives it, whichever number the race names fastest: none, one of the
// field at either end, one beyond it, and the extremes.
TEST_F(RaceSceneStep, TheFrameStepSetsTheClipSpeedsTheCheckedCallSetsWhicheverRunnerIsNamedFastest)
{
    Running(1200, 1);
    RunV::gRacUserControlHorse = 0;
    for (int32_t g = 0; g <= 8; ++g)
        Place(g, 1000.0f * float(g + 1), 300.0f, 880.0f + 2.0f * float(g));
    // The element before the field, if read, would give a speed of its own
    // (the array ends with the field); runners faster than another get a
    // clip speed of their own, within the clamps.
    (*RunV::gRacRunCurSpeed)[0] = 899.0f;
    const int32_t named[] = {std::numeric_limits<int32_t>::min(), -1, 0, 1, 2, 7, 8, 9,
                             std::numeric_limits<int32_t>::max()};
    for (const int32_t fastest : named)
    {
        RunV::gRacRunTheFastestHorseNo = fastest;
        main.DevedaScr_RenderAll();
        ASSERT_EQ(fastest, RunV::gRacRunTheFastestHorseNo);
        float framed[9];
        for (int32_t g = 1; g <= 8; ++g)
            framed[g] = recorder->horseSpeed[size_t(g)];
        for (int32_t g = 1; g <= 8; ++g)
        {
            recorder->horseSpeed[size_t(g)] = -1.0f;
            main.ChangeAnimationSpeed(g);
            EXPECT_EQ(recorder->horseSpeed[size_t(g)], framed[g]) << fastest << " " << g;
            EXPECT_EQ(recorder->riderSpeed[size_t(g)], framed[g]) << fastest << " " << g;
        }
        // Every runner slower than a fastest one of the field is slowed.
        if (fastest >= 2 && fastest <= 8)
        {
            EXPECT_LT(framed[1], framed[fastest]) << fastest;
        }
    }
}

// The usual field's clip speeds, worked for all runners at once on the
// recording scene, are each runner's checked call's bit for bit: paces of
// every sign with NaN, infinities and zeros of both signs, the fastest
// runner's pace special too, runners before and after the last run mark,
// the player's runner inside the field or none, in a replay and before
// any race, and in the start's statuses (the frames of a live race that
// step the field are the whole races' test's).
TEST_F(RaceSceneStep, TheUsualFieldsClipSpeedsAreTheCheckedCallsBitForBit)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float paces[][8] = {{880.0f, 881.0f, 890.0f, 905.0f, 940.0f, 1000.0f, 870.0f, 900.0f},
                              {nan, 0.0f, -0.0f, -5.0f, inf, -inf, 1.0e30f, 1.0e-30f},
                              {900.0f, nan, 900.0f, 0.0f, 930.0f, 12.0f, 899.0f, inf}};
    const struct
    {
        int32_t player, mode, status, fastest;
    } races[] = {{0, 2, 8, 5}, {3, 2, 8, 5}, {8, 2, 8, 1}, {1, 0, 8, 8}, {0, 2, 8, 0},
                 {0, 2, 8, 9}, {4, 2, 6, 2}, {0, 0, 5, 3}, {2, 2, 9, 6}, {5, 0, 7, 4}};
    const auto bits = [](float v) {
        uint32_t b;
        std::memcpy(&b, &v, sizeof b);
        return b;
    };
    for (const auto& pace : paces)
        for (const auto& r : races)
        {
            Running(1200, 1);
            RunV::gRacUserControlHorse = r.player;
            RunV::gRacControlView = false;
            // Runners either side of the last run mark.
            const float mark = (*RunV::gRacRunDistance)[4];
            for (int32_t g = 1; g <= 8; ++g)
                Place(g, mark + (g % 2 == 0 ? 3000.0f : -3000.0f) * float(g), 300.0f, pace[g - 1]);
            RunV::gRacMode = r.mode;
            RunV::gRacStatus = r.status;
            RunV::gRacRunTheFastestHorseNo = r.fastest;
            main.DevedaScr_RenderAll();
            uint32_t framed[9][2];
            for (int32_t g = 1; g <= 8; ++g)
                framed[g][0] = bits(recorder->horseSpeed[size_t(g)]), framed[g][1] = bits(recorder->riderSpeed[size_t(g)]);
            for (int32_t g = 1; g <= 8; ++g)
            {
                recorder->horseSpeed[size_t(g)] = recorder->riderSpeed[size_t(g)] = -7.0f;
                main.ChangeAnimationSpeed(g);
                EXPECT_EQ(framed[g][0], bits(recorder->horseSpeed[size_t(g)]))
                    << r.player << " " << r.mode << " " << r.status << " " << r.fastest << " " << g;
                EXPECT_EQ(framed[g][1], bits(recorder->riderSpeed[size_t(g)]))
                    << r.player << " " << r.mode << " " << r.status << " " << r.fastest << " " << g;
            }
        }
}

// On the recording scene a runner faded this frame has both clip speeds
// set; one whose clip still plays is not faded, and its speeds are set for
// the clips its action numbers name (none for a number below 1).
TEST_F(RaceSceneStep, TheFrameStepSetsTheSpeedsOfAPlayingRunnersClipsByItsActionNumbers)
{
    Running(1200, 1);
    RunV::gRacUserControlHorse = 0;
    recorder->clipsPlaying = true;
    const std::string playing = (*RunV::gRunHorseAction)[1].ToUTF8();
    ASSERT_FALSE(playing.empty());
    const struct
    {
        int32_t horse, rider;
    } numbers[] = {{0, 3}, {2, 0}, {0, 0}, {-5, 4}, {5, -1}, {3, 6}};
    for (const auto& n : numbers)
    {
        recorder->horseClip[3] = playing;
        recorder->horseClip[4] = "";
        (*RunV::gRacRunHorseActionNo)[3] = n.horse, (*RunV::gRacRunJockeyActionNo)[3] = n.rider;
        for (int32_t g = 1; g <= 8; ++g)
            recorder->horseSpeed[size_t(g)] = recorder->riderSpeed[size_t(g)] = -1.0f;
        main.DevedaScr_RenderAll();
        // Runner 3 kept its clip and numbers; runner 4 was faded.
        EXPECT_EQ(playing, recorder->horseClip[3]);
        EXPECT_EQ(n.horse, (*RunV::gRacRunHorseActionNo)[3]);
        EXPECT_EQ(n.horse > 0, recorder->horseSpeed[3] > 0.0f) << n.horse << " " << n.rider;
        EXPECT_EQ(n.rider > 0, recorder->riderSpeed[3] > 0.0f) << n.horse << " " << n.rider;
        EXPECT_FALSE(recorder->horseClip[4].empty());
        EXPECT_GT(recorder->horseSpeed[4], 0.0f);
        EXPECT_GT(recorder->riderSpeed[4], 0.0f);
    }
    recorder->clipsPlaying = false;
}

TEST_F(RaceSceneStep, WhetherAHorseClipPlaysIsAskedClipByClipOnlyWhereSomethingMayPlay)
{
    Running(1200, 1);
    recorder->clipsPlaying = true;
    recorder->horseClip[3] = "";
    EXPECT_FALSE(recorder->MayBePlaying(3, false));
    EXPECT_FALSE(main.CheckHorseAnimationIsPlay(3));
    recorder->horseClip[3] = "HRStandB";
    EXPECT_TRUE(recorder->MayBePlaying(3, false));
    EXPECT_TRUE(main.CheckHorseAnimationIsPlay(3));
    EXPECT_FALSE(recorder->MayBePlaying(3, true));
    EXPECT_FALSE(recorder->MayBePlaying(9, false));
    EXPECT_FALSE(recorder->MayBePlaying(-1, false));
    recorder->clipsPlaying = false;
    EXPECT_FALSE(recorder->MayBePlaying(3, false));
    EXPECT_FALSE(main.CheckHorseAnimationIsPlay(3));

    struct ClipByClip : RecordingRaceScene
    {
        bool MayBePlaying(int32_t gate, bool rider) override { return RaceScene::MayBePlaying(gate, rider); }
        bool IsRunnerPlaying(int32_t, bool, const std::string& clip) override
        {
            asked.push_back(clip);
            return clip == playing;
        }
        std::string playing;
        std::vector<std::string> asked;
    };
    auto asking = std::make_shared<ClipByClip>();
    main.scene = asking;
    asking->playing = "HRStandB";
    EXPECT_TRUE(main.CheckHorseAnimationIsPlay(3));
    EXPECT_EQ((std::vector<std::string>{"HRRunSp01", "HRAddSp02", "HRStopSp00", "HRTurnLASp01", "HRTurnLBSp01",
                                        "HRTurnRASp01", "HRTurnRBSp01", "HRBigAddSp03", "HRStandA", "HRStandB"}),
              asking->asked);
    asking->asked.clear();
    asking->playing = "none of them";
    EXPECT_FALSE(main.CheckHorseAnimationIsPlay(3));
    EXPECT_EQ(11u, asking->asked.size());
    main.scene = recorder;
}
// The recorder holds the last name faded to, whatever its length and
// wherever two names of one length part, including a name a test wrote in
// its place; both paired calls keep to the gates it has.
TEST(RecordingRaceSceneClips, ThePairedFadeHoldsEachNameAndOnlyTheGivenSpeedsChange)
{
    RecordingRaceScene scene;
    const char* const names[] = {"", "A", "B", "HRRunSp", "HRRunSq", "HRRunSp0", "HRRunSp1", "IRRunSp0",
                                 "HRBigAddSp03", "HRBigAddSp04", "HRBigAddSp03X", "HRTurnRBSp01abcd",
                                 "HRTurnRBSp01abce", "GRTurnRBSp01abcd", "HRTurnRBSp01abcde", "HRTurnRBSp01abcdf",
                                 "a clip name far longer than any the tables hold", "a clip name far longer than any the tables holD"};
    // Neighbours in the list share a length and part at one end or the
    // other; walked both ways, every fade follows such a neighbour.
    const size_t n = std::size(names);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t k = 0; k < n; ++k)
        {
            const char* horse = names[pass == 0 ? k : n - 1 - k];
            const char* rider = names[pass == 0 ? n - 1 - k : k];
            scene.CrossFadeRunners(4, horse, rider, 0.02f);
            EXPECT_EQ(horse, scene.horseClip[4]) << pass;
            EXPECT_EQ(rider, scene.riderClip[4]) << pass;
            scene.CrossFadeRunner(5, true, horse, 0.02f);
            EXPECT_EQ(horse, scene.riderClip[5]) << pass;
        }
    scene.riderClip[5].clear();
    // A name written in the recorder's place is replaced by the next fade,
    // also by one of the same length.
    scene.horseClip[4] = "HRBigAddSp04";
    scene.CrossFadeRunners(4, "HRBigAddSp03", "RdRunSp01", 0.02f);
    EXPECT_EQ("HRBigAddSp03", scene.horseClip[4]);
    for (int32_t gate : {-1, 9, 1000})
    {
        scene.CrossFadeRunners(gate, "HRRunSp01", "RdRunSp01", 0.02f);
        scene.SetRunnerClipSpeeds(gate, &scene.horseClip[4], &scene.riderClip[4], 3.0f);
    }
    for (size_t gate = 0; gate < scene.horseClip.size(); ++gate)
    {
        EXPECT_EQ(gate == 4 ? "HRBigAddSp03" : "", scene.horseClip[gate]) << gate;
        EXPECT_EQ(gate == 4 ? "RdRunSp01" : "", scene.riderClip[gate]) << gate;
        EXPECT_EQ(0.0f, scene.horseSpeed[gate]) << gate;
        EXPECT_EQ(0.0f, scene.riderSpeed[gate]) << gate;
    }

    const std::string horse = "HRRunSp01", rider = "RdRunSp01";
    scene.SetRunnerClipSpeeds(2, &horse, &rider, 1.25f);
    EXPECT_EQ(1.25f, scene.horseSpeed[2]);
    EXPECT_EQ(1.25f, scene.riderSpeed[2]);
    scene.SetRunnerClipSpeeds(2, nullptr, &rider, 1.1f);
    EXPECT_EQ(1.25f, scene.horseSpeed[2]);
    EXPECT_EQ(1.1f, scene.riderSpeed[2]);
    scene.SetRunnerClipSpeeds(2, &horse, nullptr, 1.05f);
    EXPECT_EQ(1.05f, scene.horseSpeed[2]);
    EXPECT_EQ(1.1f, scene.riderSpeed[2]);
    EXPECT_EQ(0.0f, scene.horseSpeed[3]);
}

// A scene with nothing cheaper gets the paired calls as the single calls,
// horse first, a speed only for a clip given: the on-screen scene does
// what it did before the pairs.
// The recording scene holds the place of the gates it keeps (0 to 8 by
// default, or as many as a test gives it) and passes over any other.
TEST(RecordingRaceSceneClips, APlaceIsHeldOnlyForAGateTheSceneKeeps)
{
    const struct
    {
        int32_t gate;
        size_t gates;
        bool held;
    } places[] = {{0, 9, true},   {1, 9, true},    {8, 9, true},     {9, 9, false},
                  {-1, 9, false}, {100, 9, false}, {std::numeric_limits<int32_t>::max(), 9, false},
                  {std::numeric_limits<int32_t>::min(), 9, false}, {3, 4, true}, {4, 4, false}, {0, 0, false}};
    for (const auto& p : places)
    {
        RecordingRaceScene scene;
        scene.runnerPosition.assign(p.gates, Vector3(-1, -1, -1));
        scene.runnerYaw.assign(p.gates, -1.0f);
        scene.PlaceRunner(p.gate, Vector3(1, 2, 3), 45.0f);
        for (size_t k = 0; k < p.gates; ++k)
        {
            const bool here = p.held && k == size_t(p.gate);
            EXPECT_EQ(here ? 3.0f : -1.0f, scene.runnerPosition[k].z) << p.gate << " " << k;
            EXPECT_EQ(here ? 45.0f : -1.0f, scene.runnerYaw[k]) << p.gate << " " << k;
        }
    }
}

TEST(RecordingRaceSceneClips, ThePairsOfAPlainSceneAreTheSingleCallsInOrder)
{
    struct Single : RecordingRaceScene
    {
        void CrossFadeRunner(int32_t gate, bool rider, const std::string& clip, float fade) override
        {
            lines.push_back("fade " + std::to_string(gate) + (rider ? " rider " : " horse ") + clip + " " +
                            std::to_string(fade));
        }
        void SetRunnerClipSpeed(int32_t gate, bool rider, const std::string& clip, float speed) override
        {
            lines.push_back("speed " + std::to_string(gate) + (rider ? " rider " : " horse ") + clip + " " +
                            std::to_string(speed));
        }
        void CrossFadeRunners(int32_t gate, const std::string& horse, const std::string& rider, float fade) override
        {
            RaceScene::CrossFadeRunners(gate, horse, rider, fade);
        }
        void SetRunnerClipSpeeds(int32_t gate, const std::string* horse, const std::string* rider, float speed) override
        {
            RaceScene::SetRunnerClipSpeeds(gate, horse, rider, speed);
        }
        std::vector<std::string> lines;
    } scene;
    const std::string horse = "HRRunSp01", rider = "RdRunSp01";
    scene.CrossFadeRunners(3, horse, rider, 0.5f);
    scene.SetRunnerClipSpeeds(3, &horse, &rider, 1.25f);
    scene.SetRunnerClipSpeeds(5, nullptr, &rider, 2.0f);
    scene.SetRunnerClipSpeeds(6, &horse, nullptr, 3.0f);
    scene.SetRunnerClipSpeeds(7, nullptr, nullptr, 4.0f);
    EXPECT_EQ((std::vector<std::string>{"fade 3 horse HRRunSp01 0.500000", "fade 3 rider RdRunSp01 0.500000",
                                        "speed 3 horse HRRunSp01 1.250000", "speed 3 rider RdRunSp01 1.250000",
                                        "speed 5 rider RdRunSp01 2.000000", "speed 6 horse HRRunSp01 3.000000"}),
              scene.lines);
    EXPECT_EQ("", scene.horseClip[3]);
}
// The frame step makes the recording scene's calls in line, without a
// check of each gate, only where the scene keeps places, clips and speeds
// for every gate of the field (0 to last): both vectors of each pair hold
// it (a horse's vector longer than its rider's keeps no more gates).
TEST(RecordingRaceSceneClips, TheFrameStepCallsInLineOnlyWhereTheSceneKeepsEveryGate)
{
    const struct
    {
        size_t places, clips, speeds;
        int32_t last;
        bool held;
    } fields[] = {{9, 9, 9, 8, true},  {8, 9, 9, 8, false}, {9, 8, 9, 8, false}, {9, 9, 8, 8, false},
                  {9, 9, 9, 0, true},  {1, 1, 1, 0, true},  {0, 0, 0, 0, false}, {9, 9, 9, -1, false},
                  {20, 20, 20, 19, true}, {9, 9, 9, std::numeric_limits<int32_t>::max(), false},
                  {9, 9, 9, std::numeric_limits<int32_t>::min(), false}};
    for (const auto& f : fields)
    {
        RecordingRaceScene scene;
        scene.runnerPosition.resize(f.places);
        scene.runnerYaw.resize(f.places);
        scene.horseClip.resize(f.clips);
        scene.riderClip.resize(f.clips);
        scene.horseSpeed.resize(f.speeds);
        scene.riderSpeed.resize(f.speeds);
        EXPECT_EQ(f.held, recording::HoldsGates(scene, f.last))
            << f.places << " " << f.clips << " " << f.speeds << " " << f.last;
        // One vector of a pair shorter than the field: not every gate kept.
        if (f.held)
            for (std::vector<float>* one : {&scene.runnerYaw, &scene.riderSpeed})
            {
                const size_t length = one->size();
                one->resize(size_t(f.last));
                EXPECT_FALSE(recording::HoldsGates(scene, f.last)) << f.last;
                one->resize(length);
            }
        if (f.held)
        {
            scene.riderClip.resize(size_t(f.last));
            EXPECT_FALSE(recording::HoldsGates(scene, f.last)) << f.last;
        }
    }
}

// The plain recording scene gets a runner's calls of the frame step in
// line; any other scene, also one derived from it (which may do more),
// through the scene's interface. Whole races, frame by frame, leave the
// same record either way: every runner's place, yaw, clips, speeds and
// stops after every frame, and the scene's lines, also where clip names
// change between frames; a derived scene's own calls come for every runner
// of every frame, and the watching camera's pose is the same after every
// frame. A scene that keeps fewer gates than the field records the same
// either way too.
class RaceSceneRecord : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        racedriver::SetDefaultPlayerHorse();
    }
    void TearDown() override
    {
        PubF::gDisplayLevel = 0;
        HorseInfoF::ClassInit();
        RaceListF::ClassInit();
        RaceTest::TearDown();
    }
};

struct Counting : RecordingRaceScene
{
    void PlaceRunner(int32_t gate, const Vector3& position, float yaw) override
    {
        ++places;
        RecordingRaceScene::PlaceRunner(gate, position, yaw);
    }
    bool MayBePlaying(int32_t gate, bool rider) override
    {
        ++asked;
        return RecordingRaceScene::MayBePlaying(gate, rider);
    }
    int64_t places = 0, asked = 0;
};

std::string FloatBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return std::to_string(bits) + " ";
}

TEST_F(RaceSceneRecord, ThePlainRecordingSceneRecordsEveryFrameAsTheSceneInterfaceDoes)
{
    // Also scenes that keep fewer gates than the field: places, clips or
    // speeds of runners 1 to 4 only.
    const struct
    {
        int32_t race, jockey, level;
        bool playing;
        size_t places, clips, speeds;
    } races[] = {{56, 12, 1, false, 9, 9, 9}, {3, 0, 0, false, 9, 9, 9}, {41, 1, 1, true, 9, 9, 9},
                 {20, 12, 0, true, 9, 9, 9},  {56, 12, 1, false, 5, 9, 9}, {56, 12, 1, true, 9, 5, 9},
                 {56, 12, 0, false, 9, 9, 5}};
    for (const auto& r : races)
    {
        const auto run = [&](std::shared_ptr<RecordingRaceScene> scene, int64_t& frames) {
            scene->runnerPosition.resize(r.places);
            scene->runnerYaw.resize(r.places);
            scene->horseClip.resize(r.clips);
            scene->riderClip.resize(r.clips);
            scene->horseSpeed.resize(r.speeds);
            scene->riderSpeed.resize(r.speeds);
            racedriver::RaceSetup setup;
            setup.race = r.race;
            setup.seed = "2718";
            setup.jockey = r.jockey;
            racedriver::SetUp(setup);
            PubF::gDisplayLevel = r.level;
            MainF main;
            main.scene = scene;
            scene->clipsPlaying = r.playing;
            main.StartRace();
            std::vector<std::string> record;
            for (frames = 0; RunV::gRacMode == 1 && frames < 20000; ++frames)
            {
                // Between frames a script renames the running clips, and
                // once puts a longer horse table in place.
                if (frames % 97 == 50)
                {
                    const std::string suffix = std::to_string(frames);
                    (*RunV::gRunHorseAction)[1] = vx::String(("HRRunSp01-" + suffix).c_str());
                    (*RunV::gRunJockeyAction)[1] = vx::String(("RdRunSp01-" + suffix).c_str());
                    (*RunV::gRunHorseAction)[8] = vx::String(("HRBigAddSp03-" + suffix).c_str());
                }
                if (frames == 700)
                {
                    auto longer = vx::New<vx::Array<vx::String>>(20);
                    for (int32_t k = 0; k < 20; ++k)
                        (*longer)[k] = vx::String(("HRLonger" + std::to_string(k)).c_str());
                    RunV::gRunHorseAction = longer;
                }
                main.Step(45);
                std::string line;
                for (size_t g = 1; g <= 8; ++g)
                {
                    if (g < r.places)
                    {
                        const Vector3& at = scene->runnerPosition[g];
                        line += FloatBits(at.x) + FloatBits(at.y) + FloatBits(at.z) + FloatBits(scene->runnerYaw[g]);
                    }
                    if (g < r.clips)
                        line += scene->horseClip[g] + " " + scene->riderClip[g] + " ";
                    if (g < r.speeds)
                        line += FloatBits(scene->horseSpeed[g]) + FloatBits(scene->riderSpeed[g]);
                    line += std::to_string(scene->stops[g]) + "|";
                }
                // The watching camera's pose and placements, which the
                // in-line frame takes before the runners' animation.
                for (const Vector3* v : {&scene->cameraPosition, &scene->cameraLookAt})
                    line += FloatBits(v->x) + FloatBits(v->y) + FloatBits(v->z);
                line += FloatBits(scene->cameraFieldOfView) + std::to_string(scene->cameraPlacements) + " ";
                record.push_back(line + std::to_string(scene->calls.size()));
            }
            record.insert(record.end(), scene->calls.begin(), scene->calls.end());
            return record;
        };
        int64_t plainFrames = 0, countedFrames = 0;
        const std::vector<std::string> plain = run(std::make_shared<RecordingRaceScene>(), plainFrames);
        const auto counting = std::make_shared<Counting>();
        const std::vector<std::string> counted = run(counting, countedFrames);
        ASSERT_EQ(plainFrames, countedFrames) << r.race;
        EXPECT_GT(plainFrames, 500) << r.race;
        ASSERT_EQ(plain.size(), counted.size()) << r.race;
        for (size_t k = 0; k < plain.size(); ++k)
            ASSERT_EQ(plain[k], counted[k]) << r.race << " frame " << k;
        EXPECT_EQ(8 * countedFrames, counting->places) << r.race;
        EXPECT_EQ(8 * countedFrames, counting->asked) << r.race;
    }
}

// Every race start resets what the scene's last race left, the race's own
// class-level values among them, not only the runners' places.
TEST_F(RaceSceneStep, EveryRaceStartResetsWhatTheLastRaceLeft)
{
    RunV::gFirstLoad = false;
    RunV::gRunTempInterval = 7.0f;
    RunV::gRacStartTime = "12:00:00";
    RunV::gRacCountDown = 3;
    SoundF::gGateOpenSound = true;
    main.lControlHorseCamNo = 4;
    main.lRunCurCamMove = main.lRunCamMove = main.lRunCamRotY = 9.0f;
    for (auto* lane : {&main.lHorseLRRotY, &main.lHorseLRRotZ, &main.lHorseLRBoomMoveZ, &main.lHorseLRBoomZ})
        lane->assign(9, 5.0f);
    main.Init_Variable();
    EXPECT_TRUE(RunV::gFirstLoad);
    EXPECT_EQ(RunV::gRunTempInterval, 45.0f);
    EXPECT_EQ(U8(RunV::gRacStartTime), "");
    EXPECT_FALSE(RunV::gRacStartTime.IsNull());
    EXPECT_EQ(RunV::gRacCountDown, 0);
    EXPECT_FALSE(SoundF::gGateOpenSound);
    EXPECT_EQ(main.lControlHorseCamNo, 1);
    EXPECT_EQ(main.lRunCurCamMove, 0.0f);
    EXPECT_EQ(main.lRunCamMove, 0.0f);
    EXPECT_EQ(main.lRunCamRotY, 0.0f);
    for (const auto* lane : {&main.lHorseLRRotY, &main.lHorseLRRotZ, &main.lHorseLRBoomMoveZ, &main.lHorseLRBoomZ})
    {
        ASSERT_EQ(lane->size(), 9u);
        for (float value : *lane)
            EXPECT_EQ(value, 0.0f);
    }
}
}  // namespace
