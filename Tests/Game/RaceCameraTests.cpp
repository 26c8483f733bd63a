// The race camera director: the shots a watched race passes through from
// the gate to the finish for every turf and dirt distance, the camera pose
// they give (easing, cuts, fixed cameras, the frozen finish), the lateral
// tracking of the last 400 m, and the replay's finish photo.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

#include "Game/MainF.h"
#include "Game/MainFCameraEase.h"
#include "Game/MainFTrackMap.h"
#include "Game/PubF.h"
#include "Game/RunF.h"
#include "Tests/Game/RaceTestSupport.h"

namespace
{
using VexelEngine::Vector3;

class RaceCamera : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        recorder = std::static_pointer_cast<RecordingRaceScene>(main.scene);
    }

    void Race(float distance, int32_t land, int32_t type = 0, int32_t mode = 1)
    {
        Course(distance, land);
        RunV::gRacType = type;
        RunV::gRacMode = mode;
        RunV::gRacStatus = 8;
        main.Init_Variable();
        main.lTakePhoto = false;
        for (int32_t g = 1; g <= 8; ++g)
            Place(g, 0.0f, 300.0f * float(g));
    }
    // One frame of ms with the leader (gate 3) at h; the others behind.
    void FrameAt(float h, float ms = 45.0f)
    {
        RunV::gTimeElapsed = ms;
        for (int32_t g = 1; g <= 8; ++g)
            (*RunV::gRacRunHor)[g] = g == 3 ? h : std::max(0.0f, h - 100.0f * float(g));
        main.getViewerCam();
    }
    // The distinct shots from the gate to 20 m past the finish, in half
    // metres.
    std::vector<int32_t> Shots()
    {
        std::vector<int32_t> shots;
        const float end = RunV::gRacDistance * 100.0f + 2000.0f;
        for (float h = 0.0f; h <= end; h += 50.0f)
        {
            FrameAt(h);
            if (shots.empty() || shots.back() != main.lCCStatus)
                shots.push_back(main.lCCStatus);
        }
        return shots;
    }
    int Photos() const
    {
        int count = 0;
        for (const std::string& call : recorder->calls)
            count += call == "TakeFinishPhoto" ? 1 : 0;
        return count;
    }

    MainF main;
    std::shared_ptr<RecordingRaceScene> recorder;
};

std::vector<int32_t> ShotRange(int32_t from, int32_t to)
{
    std::vector<int32_t> values;
    for (int32_t v = from; v <= to; ++v)
        values.push_back(v);
    return values;
}

std::vector<int32_t> operator+(std::vector<int32_t> a, const std::vector<int32_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(RaceCamera, EveryTurfAndDirtDistancePassesItsShotsInOrderToTheFrozenFinish)
{
    // Fixed cameras count as shot 0; the final stretch is 22 to 30, the
    // finish 31.
    const std::vector<int32_t> stretch = ShotRange(22, 31);
    const struct
    {
        float distance;
        int32_t land, type;
        std::vector<int32_t> shots;
    } races[] = {
        {1000, 1, 0, std::vector<int32_t>{1, 2} + ShotRange(27, 31)},
        {1200, 1, 0, std::vector<int32_t>{4, 21} + stretch},
        {1400, 1, 0, std::vector<int32_t>{5, 21} + stretch},
        {1600, 1, 0, std::vector<int32_t>{6, 20, 21} + stretch},
        {1600, 1, 1, std::vector<int32_t>{0, 6, 20, 21} + stretch},
        {1800, 1, 0, std::vector<int32_t>{7, 8, 20, 21} + stretch},
        {1800, 1, 1, std::vector<int32_t>{0, 7, 8, 20, 21} + stretch},
        {2000, 1, 0, std::vector<int32_t>{9} + ShotRange(14, 21) + stretch},
        {2000, 1, 1, std::vector<int32_t>{0} + ShotRange(14, 21) + stretch},
        {2200, 1, 0, std::vector<int32_t>{10} + ShotRange(13, 21) + stretch},
        {2400, 1, 0, std::vector<int32_t>{11} + ShotRange(12, 21) + stretch},
        {1200, 3, 0, std::vector<int32_t>{32, 43} + stretch},
        {1650, 3, 0, std::vector<int32_t>{33} + ShotRange(38, 43) + stretch},
        {1800, 3, 0, std::vector<int32_t>{34} + ShotRange(38, 43) + stretch},
        {2000, 3, 0, std::vector<int32_t>{35} + ShotRange(38, 43) + stretch},
    };
    for (const auto& race : races)
    {
        Race(race.distance, race.land, race.type);
        EXPECT_EQ(race.shots, Shots()) << race.distance << " m on surface " << race.land << ", type " << race.type;
        // Past the post the camera freezes on the plane z = 100000.
        EXPECT_EQ(31, main.lCCStatus);
        EXPECT_FLOAT_EQ(1000.0f, RunV::gMainCamPos.x);
        EXPECT_FLOAT_EQ(1000.0f, RunV::gMainCamLookAt.x);
        EXPECT_FLOAT_EQ(25.0f, recorder->cameraFieldOfView);
        // No photo in a live race.
        EXPECT_EQ(0, Photos());
    }
}

// Every moving shot of the race from the gate to the post aims with its
// row's anchor, distance, offset, view and time: each frame's targets are
// one of the rows of its shot (a shot of several rows by surface, distance
// or type), and every row is seen in some race, live or replayed.
TEST_F(RaceCamera, EveryMovingShotAimsWithTheTargetsOfOneOfItsRows)
{
    struct Aim
    {
        int32_t shot;
        Vector3 anchor;
        float distance;
        Vector3 adj;
        float view;
        std::vector<float> seconds;
    };
    const Vector3 a(-30000.0f, 8000.0f, 100000.0f);
    const std::vector<Aim> aims = {
        {1, Vector3(10000.0f, 5000.0f, 40000.0f), 4000.0f, Vector3(-2100.0f, 0.0f, 0.0f), 28.0f, {0.0f}},
        {2, a, 2400.0f, Vector3(-600.0f, 200.0f, 0.0f), 40.0f, {0.0f}},
        {4, a, 2200.0f, Vector3(-500.0f, 150.0f, -100.0f), 30.0f, {0.0f}},
        {5, a, 1500.0f, Vector3(0.0f, 150.0f, -500.0f), 50.0f, {0.0f}},
        {6, Vector3(40000.0f, 12000.0f, 60000.0f), 4000.0f, Vector3(800.0f, 0.0f, 0.0f), 30.0f, {0.0f}},
        {7, Vector3(40000.0f, 12000.0f, 60000.0f), 4000.0f, Vector3(900.0f, 0.0f, -200.0f), 30.0f, {0.0f}},
        {8, Vector3(40000.0f, 12000.0f, 60000.0f), 3000.0f, Vector3(500.0f, 0.0f, -200.0f), 30.0f, {3.0f}},
        {9, a, 3300.0f, Vector3(-1000.0f, 200.0f, 400.0f), 30.0f, {0.0f}},
        {10, a, 2000.0f, Vector3(-1200.0f, 200.0f, 0.0f), 40.0f, {0.0f}},
        {11, a, 4000.0f, Vector3(-1000.0f, 200.0f, 0.0f), 30.0f, {0.0f}},
        {12, a, 2000.0f, Vector3(-1300.0f, 200.0f, 300.0f), 40.0f, {5.0f}},
        {13, a, 2000.0f, Vector3(-1500.0f, 200.0f, 0.0f), 40.0f, {4.0f, 5.0f}},
        {14, a, 2000.0f, Vector3(-1800.0f, 200.0f, -200.0f), 40.0f, {0.0f, 5.0f}},
        {15, a, 2000.0f, Vector3(-1800.0f, 200.0f, -1000.0f), 40.0f, {4.0f}},
        {16, a, 2000.0f, Vector3(-2500.0f, 200.0f, -1000.0f), 40.0f, {3.0f}},
        {17, a, 2000.0f, Vector3(-2800.0f, 200.0f, -800.0f), 40.0f, {5.0f}},
        {18, a, 2000.0f, Vector3(-2100.0f, 200.0f, 200.0f), 40.0f, {5.0f}},
        {19, a, 2000.0f, Vector3(-1700.0f, 200.0f, 0.0f), 40.0f, {3.0f}},
        {20, a, 2800.0f, Vector3(-300.0f, 200.0f, 750.0f), 45.0f, {0.0f, 5.0f}},
        {21, a, 2800.0f, Vector3(-300.0f, 200.0f, 750.0f), 40.0f, {3.0f, 5.0f}},
        {21, Vector3(10000.0f, 4000.0f, 50000.0f), 1200.0f, Vector3(-300.0f, 180.0f, 0.0f), 30.0f, {0.0f}},
        {22, a, 2800.0f, Vector3(0.0f, 200.0f, 800.0f), 40.0f, {3.0f}},
        {22, a, 2800.0f, Vector3(-100.0f, 200.0f, 1000.0f), 40.0f, {0.0f, 3.0f}},
        {23, a, 2600.0f, Vector3(-200.0f, 200.0f, 1400.0f), 40.0f, {7.0f}},
        {23, a, 2600.0f, Vector3(-100.0f, 200.0f, 1700.0f), 40.0f, {7.0f}},
        {24, a, 2300.0f, Vector3(0.0f, 200.0f, 700.0f), 30.0f, {4.0f}},
        {24, a, 2300.0f, Vector3(-100.0f, 200.0f, 600.0f), 30.0f, {4.0f}},
        {25, a, 2000.0f, Vector3(-400.0f, 200.0f, 0.0f), 30.0f, {4.0f}},
        {26, a, 2200.0f, Vector3(-800.0f, 200.0f, 0.0f), 30.0f, {3.0f, 5.0f}},
        {27, a, 2400.0f, Vector3(-600.0f, 200.0f, 0.0f), 40.0f, {3.0f}},
        {27, a, 2400.0f, Vector3(-600.0f, 200.0f, -200.0f), 40.0f, {3.0f}},
        {28, a, 2800.0f, Vector3(-600.0f, 200.0f, -200.0f), 40.0f, {3.0f}},
        {29, Vector3(18000.0f, 1500.0f, 100000.0f), 1500.0f, Vector3(0.0f, 100.0f, -300.0f), 30.0f, {0.0f}},
        {29, a, 2800.0f, Vector3(-800.0f, 200.0f, 0.0f), 40.0f, {2.0f, 3.0f}},
        {30, a, 2800.0f, Vector3(0.0f, 0.0f, 0.0f), 50.0f, {2.0f}},
        {32, a, 2200.0f, Vector3(-500.0f, 150.0f, -300.0f), 30.0f, {0.0f}},
        {33, a, 3300.0f, Vector3(-1000.0f, 200.0f, 400.0f), 30.0f, {0.0f}},
        {34, a, 2000.0f, Vector3(-1200.0f, 200.0f, 250.0f), 40.0f, {0.0f}},
        {35, a, 2800.0f, Vector3(-1100.0f, 200.0f, 400.0f), 40.0f, {0.0f}},
        {38, a, 2000.0f, Vector3(-1500.0f, 200.0f, 200.0f), 40.0f, {3.0f}},
        {38, a, 2000.0f, Vector3(-1500.0f, 200.0f, -650.0f), 50.0f, {4.0f, 6.0f}},
        {39, a, 2000.0f, Vector3(-1800.0f, 200.0f, -800.0f), 40.0f, {4.0f}},
        {40, a, 2000.0f, Vector3(-1200.0f, 200.0f, -300.0f), 40.0f, {5.0f}},
        {41, a, 2000.0f, Vector3(-1500.0f, 200.0f, 200.0f), 40.0f, {5.0f}},
        {42, a, 2000.0f, Vector3(-1500.0f, 200.0f, 600.0f), 40.0f, {5.0f}},
        {43, a, 2800.0f, Vector3(-500.0f, 200.0f, 700.0f), 40.0f, {4.0f}},
        {43, a, 2800.0f, Vector3(0.0f, 200.0f, 700.0f), 40.0f, {4.0f}},
    };
    const auto same = [](const Vector3& p, const Vector3& q) { return p.x == q.x && p.y == q.y && p.z == q.z; };
    std::vector<int32_t> seen(aims.size(), 0);
    int32_t frames = 0;
    const struct
    {
        int32_t land;
        std::vector<float> distances;
    } courses[] = {{1, {1000, 1200, 1400, 1600, 1800, 2000, 2200, 2400}}, {3, {1200, 1650, 1800, 2000}}};
    for (const auto& course : courses)
        for (const float distance : course.distances)
            for (const int32_t type : {0, 1})
                for (const int32_t mode : {1, 2})
                {
                    Race(distance, course.land, type, mode);
                    const float end = distance * 100.0f;
                    for (float h = 0.0f; h < end; h += 50.0f)
                    {
                        FrameAt(h);
                        if (main.lCCCamStop)
                            continue;
                        bool found = false;
                        for (size_t k = 0; k < aims.size() && !found; ++k)
                        {
                            const Aim& aim = aims[k];
                            if (aim.shot == main.lCCStatus && same(aim.anchor, main.lCCCamPosVector) &&
                                aim.distance == main.lCCDistance && same(aim.adj, main.lCCAdj) &&
                                aim.view == main.lCCViewFrustum &&
                                std::find(aim.seconds.begin(), aim.seconds.end(), main.lCCSecond) !=
                                    aim.seconds.end())
                            {
                                found = true;
                                seen[k] += 1;
                            }
                        }
                        ASSERT_TRUE(found) << distance << " m on " << course.land << ", type " << type << ", mode "
                                           << mode << ", at " << h << ": shot " << main.lCCStatus << " distance "
                                           << main.lCCDistance << " view " << main.lCCViewFrustum << " time "
                                           << main.lCCSecond;
                        ++frames;
                    }
                }
    EXPECT_GT(frames, 50000);
    for (size_t k = 0; k < aims.size(); ++k)
        EXPECT_GT(seen[k], 0) << "row " << k << " of shot " << aims[k].shot;
}

TEST_F(RaceCamera, TheCameraStandsOnTheLineToTheAnchorAtTheShotsDistanceWithHalfItsView)
{
    // The standard anchor and shot 11's targets, all at once.
    Race(2400, 1);
    FrameAt(200.0f);
    ASSERT_EQ(11, main.lCCStatus);
    const Vector3 anchor(-30000.0f, 8000.0f, 100000.0f);
    const Vector3 look = main.lCCNewLookAt;
    const Vector3 camera = main.lCCNewPos;
    EXPECT_NEAR(4000.0f, Vector3::Distance(camera, look), 0.5f);
    EXPECT_NEAR(Vector3::Distance(anchor, look), Vector3::Distance(anchor, camera) + 4000.0f, 0.5f);
    // The offset moves both points; the scene has x = z / 100, z = -x / 100.
    EXPECT_NEAR((camera.z + 0.0f) / 100.0f, RunV::gMainCamPos.x, 1e-3f);
    EXPECT_NEAR((camera.y + 200.0f) / 100.0f, RunV::gMainCamPos.y, 1e-3f);
    EXPECT_NEAR(-(camera.x - 1000.0f) / 100.0f, RunV::gMainCamPos.z, 1e-3f);
    EXPECT_NEAR(-(look.x - 1000.0f) / 100.0f, RunV::gMainCamLookAt.z, 1e-3f);
    EXPECT_EQ(15.0f, recorder->cameraFieldOfView);
    EXPECT_EQ(RunV::gMainCamPos.x, recorder->cameraPosition.x);
    EXPECT_EQ(RunV::gMainCamLookAt.z, recorder->cameraLookAt.z);

    // The rig distance is used as a whole number: 2399.7 stands at 2399.
    main.lCCCurDistance = 2399.7f;
    main.lCCDistance = 2399.7f;
    main.lCCOldStatus = main.lCCStatus = 11;
    main.lCCSecond = 0.0f;
    RunV::gTimeElapsed = 45.0f;
    EXPECT_EQ(PubF::MovePointBetweenVector(anchor, look, 2399).x,
              PubF::MovePointBetweenVector(main.lCCCamPosVector, look, int64_t(2399.7f)).x);
}

TEST_F(RaceCamera, AShotChangeEasesLinearlyOverItsTimeAndTheSameValueKeepsTheRates)
{
    // Turf 2400: shot 19 (distance 2000) then shot 20 (2800 over 5 s): 160
    // units a second, 2400 after 2.5 s, 2800 from 5 s on.
    Race(2400, 1);
    const float in19 = (*RunV::gRacLastDistance)[10] - 52000.0f;
    for (int i = 0; i < 100; ++i)
        FrameAt(in19);
    ASSERT_EQ(19, main.lCCStatus);
    EXPECT_EQ(2000.0f, main.lCCCurDistance);
    const float in20 = (*RunV::gRacLastDistance)[10] - 45000.0f;
    for (int i = 0; i < 25; ++i)
        FrameAt(in20, 100.0f);
    ASSERT_EQ(20, main.lCCStatus);
    EXPECT_NEAR(160.0f, main.lCCFlagDistance, 1e-3f);
    EXPECT_NEAR(2400.0f, main.lCCCurDistance, 0.5f);
    EXPECT_NEAR(42.5f, main.lCCCurViewFrustum, 0.01f);
    for (int i = 0; i < 40; ++i)
        FrameAt(in20, 100.0f);
    EXPECT_EQ(2800.0f, main.lCCCurDistance);
    EXPECT_EQ(45.0f, main.lCCCurViewFrustum);

    // Dirt 2000: the two rows of 38 share the value, so the second keeps
    // the first's view rate (40 to 40: none) and the view stays at 40.
    Race(2000, 3);
    FrameAt(0.0f);
    for (float h = 600.0f; h < 40000.0f; h += 200.0f)
    {
        FrameAt(h, 100.0f);
        ASSERT_EQ(38, main.lCCStatus) << h;
        ASSERT_EQ(40.0f, main.lCCCurViewFrustum) << h;
    }
    EXPECT_EQ(50.0f, main.lCCViewFrustum);

    // A cut: turf 1600's shot 20 starts at its targets.
    Race(1600, 1);
    FrameAt(5000.0f);
    ASSERT_EQ(6, main.lCCStatus);
    FrameAt(15000.0f);
    ASSERT_EQ(20, main.lCCStatus);
    EXPECT_EQ(2800.0f, main.lCCCurDistance);
    EXPECT_EQ(45.0f, main.lCCCurViewFrustum);
    EXPECT_EQ(750.0f, main.lCCCurAdj.z);
}

TEST_F(RaceCamera, FixedCamerasStandWhereTheirRowsPutThemAndLeaveTheTransitionAlone)
{
    Race(1600, 1, 1);
    FrameAt(0.0f);
    EXPECT_TRUE(main.lCCCamStop);
    EXPECT_EQ(0, main.lCCStatus);
    EXPECT_NEAR(1211.959f, RunV::gMainCamPos.x, 1e-2f);
    EXPECT_NEAR(0.9454091f, RunV::gMainCamPos.y, 1e-5f);
    EXPECT_NEAR(-317.2989f, RunV::gMainCamPos.z, 1e-2f);
    // It looks along +z, a little to the side.
    EXPECT_NEAR(1.0f / 100.0f, RunV::gMainCamLookAt.x - RunV::gMainCamPos.x, 1e-3f);
    EXPECT_EQ(17.5f, recorder->cameraFieldOfView);
    // Past 30 m the moving shot 6 takes over, at its targets.
    FrameAt(3000.0f);
    EXPECT_EQ(6, main.lCCStatus);
    EXPECT_EQ(4000.0f, main.lCCCurDistance);

    // Turf 2000 with type 1: fixed camera C for the first 30 m, then shot
    // 14 cuts in.
    Race(2000, 1, 1);
    FrameAt(2999.0f);
    EXPECT_TRUE(main.lCCCamStop);
    EXPECT_NEAR(935.8647f, RunV::gMainCamPos.x, 1e-2f);
    FrameAt(3000.0f);
    EXPECT_EQ(14, main.lCCStatus);
    EXPECT_EQ(0.0f, main.lCCSecond);
    EXPECT_EQ(2000.0f, main.lCCCurDistance);
}

TEST_F(RaceCamera, TheLeaderIsFollowedAndItsLaneOnlyInTheLast400Metres)
{
    Race(1400, 1);
    // Nobody has moved: gate 1. Two level in front: the lower gate.
    main.getViewerCam();
    EXPECT_EQ(1, main.lCCHorSortNo);
    Place(5, 9000.0f, 100.0f);
    Place(7, 9000.0f, 100.0f);
    main.getViewerCam();
    EXPECT_EQ(5, main.lCCHorSortNo);

    // On the 400 m mark itself the track point stays on the rail.
    Place(5, (*RunV::gRacLastDistance)[4], 2000.0f);
    main.lCCHorVer = 500.0f;
    main.getViewerCam();
    EXPECT_EQ(0.0f, main.lCCHorVer);
    // Beyond it, 200 a second toward the leader's lane, never past it.
    Place(5, (*RunV::gRacLastDistance)[4] + 1000.0f, 2000.0f);
    main.lCCHorVer = 1900.0f;
    RunV::gTimeElapsed = 1000.0f;
    main.getViewerCam();
    EXPECT_EQ(27, main.lCCStatus);
    EXPECT_EQ(1100.0f, main.lCCHorVer);
    main.lCCHorVer = 900.0f;
    Place(5, (*RunV::gRacLastDistance)[4] + 1000.0f, 1000.0f);
    main.getViewerCam();
    EXPECT_EQ(1000.0f, main.lCCHorVer);
    // In shots 27 and 28 the cap holds however far out the leader runs.
    RunV::gTimeElapsed = 45.0f;
    for (float h = (*RunV::gRacRunDistance)[4]; h < (*RunV::gRacLastDistance)[2]; h += 100.0f)
    {
        Place(5, h, 2000.0f);
        main.getViewerCam();
        ASSERT_LE(main.lCCHorVer, main.lCCStatus == 27 ? 1100.0f : 1200.0f) << h;
    }

    // The 1000 m turf race holds the lateral at 1800 in shots 2 and 27 to 30.
    Race(1000, 1);
    FrameAt(40000.0f);
    EXPECT_EQ(2, main.lCCStatus);
    EXPECT_EQ(1800.0f, main.lCCHorVer);
    FrameAt(75000.0f);
    EXPECT_EQ(28, main.lCCStatus);
    EXPECT_EQ(1800.0f, main.lCCHorVer);
}

TEST_F(RaceCamera, AFieldLargerThanTheDistancesFailsAtTheFirstGateOutsideWithTheLeaderOfThoseHeld)
{
    Race(1400, 1);
    const int32_t held = (*RunV::gRacRunHor).Length() - 1;
    Place(held, 9000.0f, 100.0f);
    Place(2, 8000.0f, 100.0f);
    // A field of exactly the gates held walks them all.
    RunV::gNoofRacingHorse = held;
    main.getViewerCam();
    EXPECT_EQ(held, main.lCCHorSortNo);
    // One gate more: the walk stops at it, having found the leader so far.
    RunV::gNoofRacingHorse = held + 1;
    main.lCCHorSortNo = 0;
    EXPECT_THROW(main.getViewerCam(), vx::IndexOutOfRangeException);
    EXPECT_EQ(held, main.lCCHorSortNo);
    EXPECT_EQ(9000.0f, main.lCCTempHor);
}

// A row of marks too short for the 1000 m mark fails at the first frame
// that reads it, before any shot is taken, for a race whose opening shots
// hold by marks and for the others alike, and wherever the leader stands;
// one that holds it (and no more) places the camera. The marks are all the
// same, so that the shots' rows read them.
TEST_F(RaceCamera, MarksShortOfTheThousandMetreMarkFailBeforeAnyShot)
{
    const struct
    {
        float distance;
        int32_t land;
    } races[] = {{2400, 1}, {1600, 1}, {1800, 1}, {1000, 1}, {1200, 3}};
    const vx::Ref<vx::Array<float>> prepared = RunV::gRacLastDistance;
    for (const auto& race : races)
        for (const int32_t length : {5, 8, 10, 11})
            for (const float h : {0.0f, 400.0f, 20000.0f, 200000.0f})
            {
                RunV::gRacLastDistance = prepared;
                Race(race.distance, race.land);
                const vx::Ref<vx::Array<float>> marks = vx::New<vx::Array<float>>(length);
                for (int32_t k = 0; k < length; ++k)
                    (*marks)[k] = 50000.0f;
                RunV::gRacLastDistance = marks;
                main.lCCStatus = -1;
                const auto placed = recorder->cameraPlacements;
                if (length <= 10)
                {
                    EXPECT_THROW(FrameAt(h), vx::IndexOutOfRangeException)
                        << race.distance << " " << length << " " << h;
                    EXPECT_EQ(-1, main.lCCStatus) << race.distance << " " << length << " " << h;
                    EXPECT_EQ(placed, recorder->cameraPlacements) << race.distance << " " << length << " " << h;
                }
                else
                {
                    FrameAt(h);
                    EXPECT_EQ(placed + 1, recorder->cameraPlacements) << race.distance << " " << h;
                }
            }
}

// The leader of every frame against the walk that takes a gate only when it
// is further than the furthest so far: fields of every size the distances
// hold, with ties, NaN, infinities, zeros of both signs and negative
// distances at every gate, and random fields.
TEST_F(RaceCamera, TheLeaderIsTheFirstGateOfTheFurthestDistanceAboveZero)
{
    Race(2400, 1);
    const int32_t held = (*RunV::gRacRunHor).Length() - 1;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = {nan, inf, -inf, 0.0f, -0.0f, -5.0f, 7.0f, 7.0f, 1.0e-45f, 3.0e38f, 120000.5f};
    std::mt19937 random(76);
    std::uniform_int_distribution<size_t> pick(0, std::size(specials) - 1);
    std::uniform_real_distribution<float> spread(-1000.0f, 240000.0f);
    int32_t checked = 0, beyondFirst = 0;
    for (int round = 0; round < 600; ++round)
        for (int32_t field = 0; field <= held; field += 1 + round % 3)
        {
            for (int32_t g = 1; g <= held; ++g)
            {
                const int kind = int(random() % 4);
                (*RunV::gRacRunHor)[g] = kind == 0 ? specials[pick(random)] : kind == 1 ? float(random() % 4) * 100.0f
                                                                                        : spread(random);
            }
            int32_t leader = 1;
            float furthest = 0.0f;
            for (int32_t g = 1; g <= field; ++g)
                if ((*RunV::gRacRunHor)[g] > furthest)
                    furthest = (*RunV::gRacRunHor)[g], leader = g;
            RunV::gNoofRacingHorse = field;
            RunV::gTimeElapsed = 45.0f;
            main.getViewerCam();
            ASSERT_EQ(leader, main.lCCHorSortNo) << round << " " << field;
            ASSERT_EQ(std::bit_cast<uint32_t>(furthest), std::bit_cast<uint32_t>(main.lCCTempHor)) << round;
            ++checked;
            beyondFirst += leader > 4 ? 1 : 0;
        }
    EXPECT_GT(checked, 3000);
    EXPECT_GT(beyondFirst, 500);
}

// The rig eases its five values and stands the camera as RunF::CalNewCur
// and PubF::MovePointBetweenVector compute them, bit for bit: rates,
// current values and frame times at random and at NaN, infinities, zeros
// of both signs, tiny and huge values, in a shot that sets neither its
// current values nor its rates (shot 19 of the 2400 m turf race).
TEST_F(RaceCamera, TheRigEasesAndStandsAsTheCoursesRoutinesDo)
{
    Race(2400, 1);
    const float in19 = (*RunV::gRacLastDistance)[10] - 52000.0f;
    FrameAt(in19);
    ASSERT_EQ(19, main.lCCStatus);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float specials[] = {nan, inf, -inf, 0.0f, -0.0f, 1.0e-45f, -1.0e-45f, 3.0e38f, -3.0e38f,
                              1.0f, 2000.0f, 40.0f, 200.0f, 1999.99f, -1800.0f, 0.001f};
    std::mt19937 random(19);
    std::uniform_int_distribution<size_t> pick(0, std::size(specials) - 1);
    std::uniform_real_distribution<float> near(-3000.0f, 3000.0f);
    const auto any = [&] { return random() % 3 == 0 ? specials[pick(random)] : near(random); };
    const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    int32_t moved = 0;
    for (int round = 0; round < 4000; ++round)
    {
        // The shot's targets stand; the rig's state is anything.
        main.lCCOldStatus = 19;
        float* const current[] = {&main.lCCCurDistance, &main.lCCCurViewFrustum, &main.lCCCurAdj.x,
                                  &main.lCCCurAdj.y, &main.lCCCurAdj.z};
        float* const rates[] = {&main.lCCFlagDistance, &main.lCCFlagViewFrustum, &main.lCCFlagAdj.x,
                                &main.lCCFlagAdj.y, &main.lCCFlagAdj.z};
        const float* const targets[] = {&main.lCCDistance, &main.lCCViewFrustum, &main.lCCAdj.x, &main.lCCAdj.y,
                                        &main.lCCAdj.z};
        float before[5];
        for (int v = 0; v < 5; ++v)
        {
            *current[v] = round % 7 == 0 ? *targets[v] : any();
            *rates[v] = any();
            before[v] = *current[v];
        }
        const float elapsed = round % 5 == 0 ? any() : 45.0f;
        RunV::gTimeElapsed = elapsed;
        for (int32_t g = 1; g <= 8; ++g)
            (*RunV::gRacRunHor)[g] = g == 3 ? in19 : in19 - 100.0f * float(g);
        main.getViewerCam();
        ASSERT_EQ(19, main.lCCStatus);
        for (int v = 0; v < 5; ++v)
        {
            const float want = RunF::CalNewCur(*targets[v], before[v], *rates[v], main.lCCSecond, elapsed);
            ASSERT_EQ(bits(want), bits(*current[v])) << round << " " << v << " " << before[v] << " " << *rates[v];
            moved += bits(want) != bits(before[v]) && bits(want) != bits(*targets[v]) ? 1 : 0;
        }
        const float d = main.lCCCurDistance;
        const int64_t whole = std::isfinite(d) && std::fabs(d) < 9.0e18f ? int64_t(d) : 0;
        const Vector3 want = PubF::MovePointBetweenVector(main.lCCCamPosVector, main.lCCNewLookAt, whole);
        ASSERT_EQ(bits(want.x), bits(main.lCCNewPos.x)) << round;
        ASSERT_EQ(bits(want.y), bits(main.lCCNewPos.y)) << round;
        ASSERT_EQ(bits(want.z), bits(main.lCCNewPos.z)) << round;
    }
    EXPECT_GT(moved, 2000);
}

// The opening shots: the first row of the race's surface and distance
// whose condition holds, for every surface (and none), every distance with
// rows and some without, both types, the leader on either side of every
// edge, and the marks the rows read moved against each other (NaN among
// them). The bend and the final stretch are kept away (their marks NaN or
// far off): a frame without an opening shot is no special shot.
TEST_F(RaceCamera, AnOpeningShotIsTheFirstRowOfItsSurfaceAndDistanceThatHolds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row
    {
        int32_t land;
        float distance;
        int32_t shot;
        bool (*holds)(float h, float F1, float F3, float L4, float L10, bool special, int32_t type);
    };
    const Row rows[] = {
        {1, 1000, 1, [](float h, float, float F3, float, float, bool, int32_t) { return h < F3 + 5000.0f; }},
        {1, 1000, 2, [](float h, float, float, float L4, float, bool, int32_t) { return h <= L4; }},
        {1, 1200, 4, [](float h, float, float, float, float, bool, int32_t) { return h < 500.0f; }},
        {1, 1400, 5, [](float h, float, float, float, float, bool, int32_t) { return h < 500.0f; }},
        {1, 1600, 0,
         [](float h, float, float, float, float L10, bool special, int32_t) {
             return h <= L10 - 50000.0f && special && h < 3000.0f;
         }},
        {1, 1600, 6, [](float h, float, float, float, float L10, bool, int32_t) { return h <= L10 - 50000.0f; }},
        {1, 1800, 0,
         [](float h, float F1, float, float, float, bool special, int32_t) { return h < F1 && special && h < 3000.0f; }},
        {1, 1800, 7, [](float h, float F1, float, float, float, bool, int32_t) { return h < F1; }},
        {1, 1800, 8, [](float h, float, float, float, float L10, bool, int32_t) { return h <= L10 - 50000.0f; }},
        {1, 2000, 9, [](float h, float, float, float, float, bool, int32_t type) { return h < 500.0f && type == 0; }},
        {1, 2200, 10, [](float h, float, float, float, float, bool, int32_t) { return h < 500.0f; }},
        {1, 2400, 11, [](float h, float, float, float, float, bool, int32_t) { return h < 500.0f; }},
        {3, 1200, 32, [](float h, float, float, float, float, bool, int32_t) { return h < 500.0f; }},
        {3, 1650, 33, [](float h, float, float, float, float, bool, int32_t) { return h < 500.0f; }},
        {3, 1800, 34, [](float h, float, float, float, float, bool, int32_t) { return h < 500.0f; }},
        {3, 2000, 35, [](float h, float, float, float, float, bool, int32_t) { return h < 500.0f; }},
    };
    const struct
    {
        float F1, F3, L4, L10;
    } marks[] = {{2500.0f, -3000.0f, 4000.0f, 60000.0f},
                 {800.0f, -4600.0f, 300.0f, 52000.0f},
                 {nan, nan, nan, 40000.0f},
                 {5000.0f, 1000.0f, 2000.0f, 50400.0f}};
    int32_t checked = 0, chosen = 0, shots[36] = {};
    for (const int32_t land : {0, 1, 2, 3})
        for (const float distance : {1000.0f, 1200.0f, 1400.0f, 1600.0f, 1650.0f, 1800.0f, 2000.0f, 2200.0f, 2400.0f,
                                     1100.0f, nan})
            for (const int32_t type : {0, 1, 2})
                for (const auto& m : marks)
                {
                    Race(1200.0f, 1, type);
                    RunV::gRacLand = land;
                    RunV::gRacDistance = distance;
                    for (int32_t k = 1; k <= 10; ++k)
                        (*RunV::gRacLastDistance)[k] = nan;
                    (*RunV::gRacFirstDistance)[1] = m.F1;
                    (*RunV::gRacFirstDistance)[3] = m.F3;
                    (*RunV::gRacLastDistance)[4] = m.L4;
                    (*RunV::gRacLastDistance)[10] = m.L10;
                    (*RunV::gRacRoundDistance)[1] = nan;
                    (*RunV::gRacRunDistance)[4] = nan;
                    std::vector<float> at = {0.0f, 250.0f, 2999.0f, 6000.0f};
                    for (const float edge : {500.0f, 3000.0f, m.F1, m.F3 + 5000.0f, m.L4, m.L10 - 50000.0f})
                        if (edge > 0.0f && edge < 6000.0f)
                            for (const float h : {edge, std::nextafter(edge, 0.0f), std::nextafter(edge, 1.0e9f)})
                                at.push_back(h);
                    for (const float h : at)
                    {
                        int32_t want = -1;
                        for (const Row& row : rows)
                            if (row.land == land && row.distance == distance &&
                                row.holds(h, m.F1, m.F3, m.L4, m.L10, type > 0, type))
                            {
                                want = row.shot;
                                break;
                            }
                        main.lCCStatus = -1;
                        FrameAt(h);
                        ASSERT_EQ(want >= 0, main.lCCSpecialCam) << land << " " << distance << " " << type << " " << h;
                        if (want >= 0)
                        {
                            ASSERT_EQ(want, main.lCCStatus) << land << " " << distance << " " << type << " " << h;
                            ++chosen;
                            shots[want] += 1;
                        }
                        ++checked;
                    }
                }
    EXPECT_GT(checked, 2000);
    EXPECT_GT(checked - chosen, 1000);
    for (const Row& row : rows)
        EXPECT_GT(shots[row.shot], 0) << row.shot;
}

// The far bend of the long turf races holds each row to its own ends
// wherever the marks stand: the 1000 m mark (L10) and the bend (R) are
// moved against each other (either's rows first, overlapping, far apart,
// the bend's last rows past the middle's end) and the leader put on every
// row end, a float either side of it and between (and at the fixed
// camera's 30 m). The marks of the final stretch are NaN, so that none of
// its rows holds anyone: the shot is the far bend's first row that holds
// the leader, or the middle's.
TEST_F(RaceCamera, TheFarBendRowsHoldToTheirEndsWhereverTheMarksStand)
{
    const float far = 1.0e9f, nan = std::numeric_limits<float>::quiet_NaN();
    int32_t checked = 0, none = 0, shots[44] = {};
    for (const float distance : {2000.0f, 2200.0f, 2400.0f})
        for (const int32_t type : {0, 1})
            for (const float L10 : {180000.0f, 100500.0f})
                for (const float bendAfter :
                     {-160000.0f, -120000.0f, -95000.0f, -80000.0f, -60000.0f, -30000.0f, -15000.0f})
                {
                    Race(distance, 1, type);
                    const float R = L10 + bendAfter;
                    for (int32_t k = 1; k <= 9; ++k)
                        (*RunV::gRacLastDistance)[k] = nan;
                    (*RunV::gRacLastDistance)[10] = L10;
                    (*RunV::gRacRoundDistance)[1] = R;
                    (*RunV::gRacRunDistance)[4] = nan;
                    const float ends[] = {L10 - 140000.0f, L10 - 120001.0f, L10 - 100001.0f, R - 5000.0f,
                                          R + 13000.0f,    R + 16000.0f,    R + 20000.0f,    R + 28000.0f,
                                          L10 - 50001.0f,  L10 - 40000.0f,  2999.0f,         3000.0f};
                    std::vector<float> at;
                    for (const float end : ends)
                        for (const float h : {end, std::nextafter(end, 0.0f), std::nextafter(end, far), end - 700.0f,
                                              end + 700.0f})
                            if (h >= 500.0f && h < distance * 100.0f)
                                at.push_back(h);
                    const auto in = [](float from, float h, float to) { return from <= h && h <= to; };
                    for (const float h : at)
                    {
                        // Fixed camera C (shot 0) for the first 30 m of the 2000 m race of type 1.
                        const int32_t row14 = distance == 2000.0f && type > 0 && h < 3000.0f ? 0 : 14;
                        const struct
                        {
                            float from, to;
                            int32_t shot;
                        } rows[] = {{L10 - 140000.0f, L10 - 120001.0f, 12}, {L10 - 120001.0f, L10 - 100001.0f, 13},
                                    {L10 - 100001.0f, R - 5000.0f, row14},   {R - 5000.0f, R + 13000.0f, 15},
                                    {R + 13000.0f, R + 16000.0f, 16},        {R + 16000.0f, R + 20000.0f, 17},
                                    {R + 20000.0f, R + 28000.0f, 18},        {R + 28000.0f, L10 - 50001.0f, 19}};
                        int32_t want = -1;
                        for (const auto& row : rows)
                            if (in(row.from, h, row.to))
                            {
                                want = row.shot;
                                break;
                            }
                        if (in(L10 - 50001.0f, h, L10 - 40000.0f))
                            want = 20;
                        else if (in(L10 - 40000.0f, h, L10 - 10000.0f))
                            want = 21;
                        main.lCCStatus = -1;
                        FrameAt(h);
                        ASSERT_EQ(want, main.lCCStatus) << distance << " " << type << " " << bendAfter << " " << h;
                        ++checked;
                        none += want == -1 ? 1 : 0;
                        shots[want < 0 ? 43 : want] += 1;
                    }
                }
    EXPECT_GT(checked, 1000);
    EXPECT_GT(none, 20);
    for (const int32_t shot : {0, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21})
        EXPECT_GT(shots[shot], 0) << shot;
}

TEST_F(RaceCamera, AReplayTakesTheFinishPhotoOnceInTheFirstFramePastThePost)
{
    Race(1200, 1, 1, 2);
    const float finish = RunV::gRacDistance * 100.0f;
    float photoAt = -1.0f;
    for (float h = 0.0f; h <= finish + 3000.0f; h += 50.0f)
    {
        FrameAt(h);
        if (photoAt < 0.0f && Photos() == 1)
            photoAt = h;
    }
    EXPECT_EQ(1, Photos());
    EXPECT_EQ(finish + 50.0f, photoAt);
    EXPECT_TRUE(main.lTakePhoto);
    // Taken from the finish line's plane (scene x 1000), where the frame
    // has just placed the camera: the post and the runners at the line
    // stand in the picture's one column.
    for (const auto& [distance, land, type] :
         {std::tuple{1000.0f, 1, 0}, std::tuple{1200.0f, 1, 1}, std::tuple{1650.0f, 3, 0}, std::tuple{2400.0f, 1, 0}})
    {
        Race(distance, land, type, 2);
        recorder->calls.clear();
        const float line = RunV::gRacDistance * 100.0f;
        // Replay steps of a galloping leader, the last frame short of the
        // line.
        for (float h = 0.0f; h <= line + 500.0f && Photos() == 0; h += 91.0f)
            FrameAt(h);
        ASSERT_EQ(1, Photos()) << distance << " m on surface " << land;
        EXPECT_FLOAT_EQ(1000.0f, recorder->photoCameraPosition.x) << distance << " m on surface " << land;
        EXPECT_FLOAT_EQ(1000.0f, recorder->photoCameraLookAt.x) << distance << " m on surface " << land;
        EXPECT_EQ(recorder->cameraPosition, recorder->photoCameraPosition);
    }
    // Status other than 8: none, even in a replay.
    Race(1200, 1, 1, 2);
    recorder->calls.clear();
    RunV::gRacStatus = 9;
    FrameAt(finish + 500.0f);
    FrameAt(finish + 550.0f);
    EXPECT_EQ(0, Photos());

    // In a replay of a turf race with type 1 the last 200 m begin with a
    // cut to the close shot, then hold the camera 1300 from the track.
    Race(1200, 1, 1, 2);
    FrameAt((*RunV::gRacLastDistance)[2] + 100.0f);
    EXPECT_EQ(29, main.lCCStatus);
    EXPECT_EQ(1500.0f, main.lCCCurDistance);
    FrameAt((*RunV::gRacLastDistance)[1] + 3000.0f);
    EXPECT_EQ(29, main.lCCStatus);
    EXPECT_EQ(1300.0f, main.lCCCurDistance);
    EXPECT_NEAR(1300.0f, Vector3::Distance(main.lCCNewPos, main.lCCNewLookAt), 1.0f);
}

TEST_F(RaceCamera, DistancesAndTimesNoRaceHasMoveNothingOutOfBounds)
{
    Race(1800, 1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (float h : {nan, inf, -inf, -1.0e30f, 1.0e30f})
    {
        FrameAt(h, 45.0f);
        FrameAt(5000.0f, nan);
        FrameAt(5000.0f, inf);
        FrameAt(5000.0f, -1.0e9f);
    }
    main.lCCCurDistance = nan;
    FrameAt(5000.0f, 45.0f);
    RunV::gNoofRacingHorse = 0;
    main.getViewerCam();
    EXPECT_EQ(1, main.lCCHorSortNo);
}

// The frame step's camera reads the field through the rows taken for the
// frame where they hold it, and through the checked arrays otherwise: both
// must place the camera as the checked camera does, frame by frame from
// the gate to past the post, for the usual field, smaller ones, a field of
// one and of none, and a field the race counts beyond the rows taken.
TEST_F(RaceCamera, TheFrameRowsCameraIsTheCheckedCamera)
{
    const struct
    {
        float distance;
        int32_t land;
        int32_t field, taken;
    } cases[] = {
        {2400, 1, 8, 8}, {1200, 3, 8, 8}, {1000, 1, 5, 5}, {2000, 3, 3, 3},
        {1600, 1, 1, 1}, {1800, 3, 0, 0}, {2200, 1, 8, 5}, {1400, 1, 6, 2},
    };
    const auto pose = [](const MainF& m, const RecordingRaceScene& scene) {
        const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
        std::vector<uint32_t> values = {uint32_t(m.lCCHorSortNo), bits(m.lCCTempHor), bits(m.lCCHorVer),
                                        uint32_t(m.lCCStatus), bits(m.lCCCurDistance), bits(m.lCCCurViewFrustum)};
        for (const Vector3& v : {m.lCCNewPos, m.lCCNewLookAt, m.lCCCurAdj, scene.cameraPosition, scene.cameraLookAt})
            values.insert(values.end(), {bits(v.x), bits(v.y), bits(v.z)});
        for (int32_t g = 1; g <= 8; ++g)
            values.insert(values.end(), {bits(m.lHorseLRRotY[size_t(g)]), bits((*RunV::gRacRunTempVer)[g]),
                                         bits((*RunV::gRacRunTempHor)[g])});
        return values;
    };
    MainF twin;
    const auto twinScene = std::make_shared<RecordingRaceScene>();
    twin.scene = twinScene;
    for (const auto& c : cases)
    {
        Race(c.distance, c.land);
        twin.Init_Variable();
        twin.lTakePhoto = false;
        int32_t frames = 0;
        const float end = RunV::gRacDistance * 100.0f + 2000.0f;
        for (float h = 0.0f; h <= end; h += 50.0f, ++frames)
        {
            // The lanes drift, so that the lane-change yaw and the lateral
            // tracking move.
            for (int32_t g = 1; g <= 8; ++g)
                (*RunV::gRacRunVer)[g] = 300.0f * float(g) + float(frames % 7) * 40.0f;
            const std::vector<float> tempVer(RunV::gRacRunTempVer->begin(), RunV::gRacRunTempVer->end());
            const std::vector<float> tempHor(RunV::gRacRunTempHor->begin(), RunV::gRacRunTempHor->end());
            RunV::gNoofRacingHorse = c.field;
            FrameAt(h);
            const std::vector<uint32_t> checked = pose(main, *recorder);
            std::copy(tempVer.begin(), tempVer.end(), RunV::gRacRunTempVer->begin());
            std::copy(tempHor.begin(), tempHor.end(), RunV::gRacRunTempHor->begin());
            mainf::FrameRows rows;
            ASSERT_TRUE(rows.Take(c.taken, twin));
            twin.getViewerCamOn(rows);
            ASSERT_EQ(checked, pose(twin, *twinScene))
                << c.distance << " m, land " << c.land << ", field " << c.field << " of " << c.taken << " at " << h;
        }
        EXPECT_GT(frames, 400);
    }
}

// The rig's three offsets are eased at once: each lane must be the one
// value's easing, bit for bit, for targets above, below and at the current
// value, steps that overshoot and that do not, zeros of both signs, NaN
// and infinite values on either side, negative and NaN flags and frame
// times, and a shot of no transition time (or a NaN one).
TEST(RaceCameraEase, TheThreeOffsetsEaseAsEachOneDoes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {0.0f, -0.0f, 1.0f, -1.0f, 300.0f, -1500.0f, 299.9f, 1.0e30f, -inf, inf, nan};
    const float flags[] = {0.0f, 100.0f, -250.0f, 3.0e4f, nan};
    const float seconds[] = {0.0f, -0.0f, 3.0f, nan};
    const float times[] = {45.0f, 0.0f, -16.0f, inf, nan};
    const auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    int32_t compared = 0;
    for (const float second : seconds)
        for (const float elapsed : times)
            for (size_t t = 0; t < std::size(values); ++t)
                for (size_t c = 0; c < std::size(values); ++c)
                    for (size_t f = 0; f < std::size(flags); ++f)
                    {
                        // The three lanes take different values of the
                        // lists, so that no lane's result stands for
                        // another's.
                        const size_t n = std::size(values);
                        const Vector3 target(values[t], values[(t + 3) % n], values[(t + 7) % n]);
                        const Vector3 current(values[c], values[(c + 5) % n], values[(c + 2) % n]);
                        const Vector3 flag(flags[f], flags[(f + 1) % std::size(flags)],
                                           flags[(f + 3) % std::size(flags)]);
                        const Vector3 eased = mainf::EaseOffsets(target, current, flag, second, elapsed);
                        EXPECT_EQ(bits(RunF::CalNewCur(target.x, current.x, flag.x, second, elapsed)),
                                  bits(eased.x));
                        EXPECT_EQ(bits(RunF::CalNewCur(target.y, current.y, flag.y, second, elapsed)),
                                  bits(eased.y));
                        EXPECT_EQ(bits(RunF::CalNewCur(target.z, current.z, flag.z, second, elapsed)),
                                  bits(eased.z));
                        ++compared;
                    }
    EXPECT_EQ(4 * 5 * 11 * 11 * 5, compared);
}
}  // namespace
