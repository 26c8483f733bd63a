// The replay and the race sound: the clips and the replay music chosen at
// the scene's start, the replay's steps over the stored frames with their
// read positions and the result trigger, and the per-frame galloping, crowd
// and replay music as the scene seam hears them over simulated frames.
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <set>
#include <sstream>

#include "Game/MainF.h"
#include "ScriptAPI/VexelEngine/Object.h"
#include "Tests/Game/RaceTestSupport.h"

namespace
{
// One sound request as the recording scene wrote it down.
struct Heard
{
    int32_t channel = -1;
    std::string clip;
    float volume = 0;
    bool continuous = false;
};

class RaceReplay : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        GetGameEngine().resourcesLoad = [this](const vx::String& name) -> vx::Ref<vx::ScriptObject> {
            requested.push_back(name.ToUTF8());
            if (missing.count(name.ToUTF8()))
                return nullptr;
            vx::Ref<vx::ScriptObject>& clip = clips[name.ToUTF8()];
            if (!clip)
                clip = vx::New<VexelEngine::Object>();
            return clip;
        };
        PubF::gDisplayLevel = 1;
        Course(1200, 1);
        recorder = std::static_pointer_cast<RecordingRaceScene>(main.scene);
    }
    void TearDown() override
    {
        PubF::gDisplayLevel = 0;
        RaceTest::TearDown();
    }

    // The sound requests since the last call, parsed.
    std::vector<Heard> TakeHeard()
    {
        std::vector<Heard> heard;
        for (const std::string& call : recorder->calls)
        {
            std::istringstream in(call);
            std::string verb;
            in >> verb;
            if (verb != "SoundPlay")
                continue;
            Heard h;
            int continuous = 0;
            in >> h.channel >> h.clip >> h.volume >> continuous;
            h.continuous = continuous == 1;
            heard.push_back(h);
        }
        recorder->calls.clear();
        return heard;
    }
    // The volumes heard on one channel.
    static std::vector<float> On(const std::vector<Heard>& heard, int32_t channel)
    {
        std::vector<float> volumes;
        for (const Heard& h : heard)
            if (h.channel == channel)
                volumes.push_back(h.volume);
        return volumes;
    }
    // One frame of the scene's sound with the followed runner (gate 1, the
    // ridden runner) at distance d.
    void SoundFrame(float milliseconds, float d)
    {
        (*RunV::gRacRunHor)[1] = d;
        RunV::gTimeElapsed = milliseconds;
        main.SoundControl();
    }
    void LiveRace()
    {
        RunV::gRacMode = 1;
        RunV::gRacStatus = 8;
        RunV::gRacControlView = true;
        RunV::gRacUserControlHorse = 1;
        for (int32_t g = 1; g <= 8; ++g)
            (*RunV::gRacRunSortHor)[g] = g;
    }
    // A store of frames: distance frame × 100 + gate (or what hor gives),
    // lane gate × 10, image frame % 12, speed 800 + gate (gate 5 the
    // fastest, by ten times the frame number).
    static void Store(int32_t frames, float (*hor)(int32_t, int32_t) = nullptr)
    {
        RunV::gRacReplayHorArr = vx::New<vx::List<float>>();
        RunV::gRacReplayVerArr = vx::New<vx::List<float>>();
        RunV::gRacReplayImageNoArr = vx::New<vx::List<int32_t>>();
        RunV::gRacReplayCurSpeedArr = vx::New<vx::List<float>>();
        for (int32_t f = 1; f <= frames; ++f)
            for (int32_t g = 1; g <= 8; ++g)
            {
                RunV::gRacReplayHorArr->Add(hor ? hor(f, g) : float(f * 100 + g));
                RunV::gRacReplayVerArr->Add(float(g * 10));
                RunV::gRacReplayImageNoArr->Add(f % 12);
                RunV::gRacReplayCurSpeedArr->Add(800.0f + float(g) + (g == 5 ? 10.0f * float(f) : 0.0f));
            }
    }
    // One frame of the replay's state machine.
    void ReplayFrame(float milliseconds)
    {
        RunV::gTimeElapsed = milliseconds;
        main.CalHorsePos();
    }
    int ResultScreenCalls() const
    {
        int n = 0;
        for (const std::string& call : recorder->calls)
            n += call == "ShowResultScreen";
        return n;
    }

    MainF main;
    std::shared_ptr<RecordingRaceScene> recorder;
    std::vector<std::string> requested;
    std::set<std::string> missing;
    std::map<std::string, vx::Ref<vx::ScriptObject>> clips;
};

// ---- Clips and music ------------------------------------------------------------

TEST_F(RaceReplay, TheClipsLoadInOrderAndTheCrowdOnlyAtTheHighDisplayLevel)
{
    RunV::gRacClass = 8;
    RunV::gRacINT = 1;
    main.Init_Sound();
    EXPECT_EQ(requested, (std::vector<std::string>{"Horse1", "RacingStart", "StandOpen", "PeopleBG", "Ding", "whip1",
                                                   "RunningBG1"}));
    EXPECT_EQ(main.AudHorseRun.Get(), clips["Horse1"].Get());
    EXPECT_EQ(main.AudPeopleBG.Get(), clips["PeopleBG"].Get());
    EXPECT_EQ(main.Audwhip1.Get(), clips["whip1"].Get());
    EXPECT_EQ(main.AudRunningBG.Get(), clips["RunningBG1"].Get());

    PubF::gDisplayLevel = 0;
    requested.clear();
    MainF low;
    low.Init_Sound();
    EXPECT_EQ(requested,
              (std::vector<std::string>{"Horse1", "RacingStart", "StandOpen", "Ding", "whip1", "RunningBG1"}));
    EXPECT_EQ(low.AudPeopleBG.Get(), nullptr);
}

TEST_F(RaceReplay, TheReplayMusicFollowsTheRaceClass)
{
    struct Case
    {
        int32_t raceClass, international;
        float draw;
        const char* music;
        int draws;
    };
    const Case cases[] = {
        {8, 1, 0.9f, "RunningBG1", 0}, {8, 0, 0.9f, "RunningBG4", 0}, {7, 1, 0.9f, "RunningBG5", 0},
        {7, 0, 0.1f, "RunningBG5", 0}, {3, 0, 0.5f, "RunningBG2", 1}, {3, 1, 0.9999f, "RunningBG2", 1},
        {6, 0, 0.4999f, "RunningBG3", 1}, {1, 0, 0.0f, "RunningBG3", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string("class ") + std::to_string(c.raceClass) + " draw " + std::to_string(c.draw));
        CountDraws(c.draw);
        RunV::gRacClass = c.raceClass;
        RunV::gRacINT = c.international;
        MainF race;
        race.PrepareReplayMusic();
        EXPECT_EQ(race.lRunningBGName, c.music);
        EXPECT_EQ(race.AudRunningBG.Get(), clips[c.music].Get());
        EXPECT_EQ(draws(), c.draws);
    }
}

// ---- The replay's steps -----------------------------------------------------------

TEST_F(RaceReplay, FourHundredStoredFramesTakeFourHundredStepsThenTheResult)
{
    Store(400);
    RunV::gRacControlView = true;
    RunV::gGateOpen = true;
    RunV::gRacCountDown = 3;
    main.lGateDelateOK = true;
    main.lGateHide = true;
    main.lGateHitPosX = 580;
    main.lRunInterval = 30;
    main.ReadyReplay();
    // The first frame is shown at once, in the live arrays by gate.
    EXPECT_FALSE(RunV::gRacControlView);
    EXPECT_FALSE(RunV::gGateOpen);
    EXPECT_FALSE(main.lGateDelateOK);
    EXPECT_FALSE(main.lGateHide);
    EXPECT_EQ(main.lGateHitPosX, 0.0f);
    EXPECT_EQ(RunV::gRacCountDown, 0);
    EXPECT_EQ(RunV::gRacMode, 2);
    EXPECT_EQ(RunV::gRacStatus, 8);
    EXPECT_EQ(main.lRunInterval, 0.0f);
    EXPECT_EQ(main.lRunReplyInterval, 45.0f);
    EXPECT_EQ(RunV::gRacReplayHorCount, 8);
    EXPECT_EQ((*RunV::gRacRunHor)[3], 103.0f);
    EXPECT_EQ((*RunV::gRacRunVer)[3], 30.0f);
    EXPECT_EQ((*RunV::gRacRunImageNo)[3], 1);
    EXPECT_EQ((*RunV::gRacRunCurSpeed)[8], 808.0f);
    EXPECT_EQ(RunV::gRacRunTheFastestHorseNo, 5);

    int steps = 1;
    for (int frame = 0; frame < 1000 && !main.lResultScreen; ++frame)
    {
        const int64_t before = RunV::gRacReplayHorCount;
        ReplayFrame(45);
        if (RunV::gRacReplayHorCount != before)
        {
            ++steps;
            // Every list is read in step, a whole frame at a time.
            EXPECT_EQ(RunV::gRacReplayHorCount, int64_t(steps) * 8);
            EXPECT_EQ(RunV::gRacReplayVerCount, RunV::gRacReplayHorCount);
            EXPECT_EQ(RunV::gRacReplayImageNoCount, RunV::gRacReplayHorCount);
            EXPECT_EQ(RunV::gRacReplayCurSpeedCount, RunV::gRacReplayHorCount);
            EXPECT_EQ((*RunV::gRacRunHor)[6], float(steps * 100 + 6));
            EXPECT_EQ((*RunV::gRacRunImageNo)[2], steps % 12);
        }
    }
    // 400 frames shown at 45 ms a step: the 401st step finds the store
    // used up, 18 seconds after the replay began.
    EXPECT_EQ(steps, 400);
    EXPECT_TRUE(main.lResultScreen);
    EXPECT_EQ(RunV::gRacReplayHorArr->Count(), 0);
    EXPECT_EQ(RunV::gRacReplayCurSpeedArr->Count(), 0);
    EXPECT_EQ(RunV::gRacReplayHorCount, 3200);
    EXPECT_EQ(ResultScreenCalls(), 1);
}

TEST_F(RaceReplay, AStepPerFrameAtMostAndTheRestCarriesOver)
{
    Store(10);
    main.ReadyReplay();
    ReplayFrame(44);
    EXPECT_EQ(RunV::gRacReplayHorCount, 8);
    ReplayFrame(100);
    EXPECT_EQ(RunV::gRacReplayHorCount, 16);
    EXPECT_EQ(main.lRunInterval, 99.0f);
    ReplayFrame(0);
    EXPECT_EQ(RunV::gRacReplayHorCount, 24);
    EXPECT_EQ(main.lRunInterval, 54.0f);
}

TEST_F(RaceReplay, AnEmptyStoreShowsTheResultAtOnce)
{
    Store(0);
    const auto before = RunV::gRacReplayHorArr.Get();
    main.ReadyReplay();
    EXPECT_TRUE(main.lResultScreen);
    EXPECT_EQ(RunV::gRacReplayHorCount, 0);
    EXPECT_NE(RunV::gRacReplayHorArr.Get(), before);
    EXPECT_EQ(ResultScreenCalls(), 1);
    // Later steps find the store used up again: nothing read, no second
    // result.
    for (int frame = 0; frame < 3; ++frame)
        ReplayFrame(45);
    EXPECT_EQ(RunV::gRacReplayHorCount, 0);
    EXPECT_TRUE(main.lResultScreen);
    EXPECT_EQ(ResultScreenCalls(), 1);
}

TEST_F(RaceReplay, TheThirdRunnerTwentyMetresPastTheLineRaisesTheResultAndTheReplayGoesOn)
{
    // Every runner 1 metre further each frame; the line is at 120000, 20
    // metres beyond it 122000, which gate 3 (third all the way) reaches
    // at frame 22.
    Store(30, [](int32_t f, int32_t g) { return 100000.0f + float(f) * 100.0f * 10.0f + float(9 - g); });
    main.ReadyReplay();
    int32_t frame = 1;
    while (!main.lResultScreen && frame < 30)
    {
        ReplayFrame(45);
        ++frame;
    }
    EXPECT_EQ(frame, 22);
    EXPECT_EQ((*RunV::gRacRunSortHor)[3], 3);
    // The replay keeps stepping behind the result until its store is used
    // up, and the result is not raised twice.
    while (RunV::gRacReplayHorArr->Count() > 0)
        ReplayFrame(45);
    EXPECT_EQ(RunV::gRacReplayHorCount, 240);
    EXPECT_EQ(ResultScreenCalls(), 1);
}

// ---- Sound of the live race --------------------------------------------------------

TEST_F(RaceReplay, BeforeTheCrowdZoneOnlyTheGallopingPlays)
{
    main.Init_Sound();
    LiveRace();
    TakeHeard();
    SoundFrame(33, 60000);
    const auto heard = TakeHeard();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].channel, 1);
    EXPECT_EQ(heard[0].clip, "Horse1");
    EXPECT_FLOAT_EQ(heard[0].volume, 0.2f);
    EXPECT_TRUE(heard[0].continuous);
    EXPECT_EQ(main.lLastPeopleSoundHorNo, 1);
    // Countdown and gate opening are silent here.
    for (int32_t status : {6, 7})
    {
        RunV::gRacStatus = status;
        SoundFrame(33, 80000);
        EXPECT_TRUE(TakeHeard().empty()) << status;
    }
}

TEST_F(RaceReplay, TheCrowdFadesInSwellsAndFadesOutAfterTheLine)
{
    main.Init_Sound();
    LiveRace();
    TakeHeard();
    // Turf: the zone starts 500 metres before the line (70000).
    EXPECT_FLOAT_EQ((*RunV::gRacRunDistance)[4] - 5000.0f, 70000.0f);
    std::vector<float> base, swell;
    for (int frame = 1; frame <= 40; ++frame)
    {
        SoundFrame(250, 70000.0f + float(frame));
        const auto heard = TakeHeard();
        ASSERT_FALSE(On(heard, 1).empty());
        const auto b = On(heard, 2), w = On(heard, 3);
        ASSERT_EQ(b.size(), 1u) << frame;
        base.push_back(b[0]);
        swell.push_back(w.empty() ? -1.0f : w[0]);
        for (const Heard& h : heard)
            EXPECT_TRUE(h.channel < 2 || h.clip == "PeopleBG") << h.channel << " " << h.clip;
    }
    // The base layer: 0.1 a second up to 0.2, in 2 seconds (8 frames).
    EXPECT_NEAR(base[0], 0.025f, 1e-6f);
    EXPECT_NEAR(base[3], 0.1f, 1e-6f);
    EXPECT_NEAR(base[7], 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(base[39], 0.2f);
    // The swelling layer waits the first second in the zone.
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_EQ(swell[size_t(frame)], -1.0f) << frame;
    EXPECT_NEAR(swell[4], 0.025f, 1e-6f);
    // Rises to 0.3 in 3 seconds, then swings between 0.2 and 0.3, a
    // second each way (a turn may overshoot by the one step it is found
    // on).
    int firstPeak = -1;
    for (int frame = 4; frame < 40; ++frame)
        if (firstPeak < 0 && swell[size_t(frame)] >= 0.3f - 1e-5f)
            firstPeak = frame;
    EXPECT_GE(firstPeak, 15);
    EXPECT_LE(firstPeak, 17);
    for (int frame = firstPeak; frame < 40; ++frame)
    {
        EXPECT_GE(swell[size_t(frame)], 0.2f - 0.025f - 1e-5f) << frame;
        EXPECT_LE(swell[size_t(frame)], 0.3f + 0.025f + 1e-5f) << frame;
    }
    int turns = 0;
    for (int frame = firstPeak + 1; frame + 1 < 40; ++frame)
    {
        const float a = swell[size_t(frame - 1)], b = swell[size_t(frame)], c = swell[size_t(frame + 1)];
        turns += (b - a) * (c - b) < 0 || (b == a && c != b);
    }
    EXPECT_GE(turns, 3);

    // Over the line: both layers at the swelling layer's volume, fading
    // 0.1 a second; silence once it reaches 0, no call after that.
    const float last = main.lLastPeopleSoundVolume;
    SoundFrame(250, 120001);
    auto heard = TakeHeard();
    ASSERT_EQ(On(heard, 2).size(), 1u);
    EXPECT_NEAR(On(heard, 2)[0], last - 0.025f, 1e-6f);
    EXPECT_EQ(On(heard, 2), On(heard, 3));
    int frames = 1;
    while (!On(heard, 3).empty() && frames < 100)
    {
        SoundFrame(250, 120001);
        heard = TakeHeard();
        ++frames;
    }
    EXPECT_LE(frames, 13);
    EXPECT_GE(frames, 8);
    EXPECT_EQ(On(heard, 1).size(), 1u);
    EXPECT_TRUE(On(heard, 2).empty());
}

TEST_F(RaceReplay, AtThirtyFramesASecondARampMovesAboutAThreeHundredthAFrame)
{
    main.Init_Sound();
    LiveRace();
    SoundFrame(1000.0f / 30.0f, 75000);
    EXPECT_NEAR(main.lLastPeopleSoundVolume2, 0.00333f, 1e-5f);
    for (int frame = 2; frame <= 30; ++frame)
        SoundFrame(1000.0f / 30.0f, 75000);
    EXPECT_NEAR(main.lLastPeopleSoundVolume2, 0.1f, 1e-4f);
    EXPECT_NEAR(main.lLastPeopleRandomInterval, 1.0f, 1e-4f);
}

TEST_F(RaceReplay, OnDirtTheCrowdStartsFiveAndAHalfMetresLater)
{
    Course(1200, 3);
    main.Init_Sound();
    LiveRace();
    const float zone = (*RunV::gRacRunDistance)[4] - 5000.0f;
    EXPECT_FLOAT_EQ(zone, 120000.0f - 49450.0f);
    SoundFrame(100, zone - 1);
    EXPECT_TRUE(On(TakeHeard(), 2).empty());
    SoundFrame(100, zone);
    EXPECT_EQ(On(TakeHeard(), 2).size(), 1u);
}

TEST_F(RaceReplay, AtTheLowDisplayLevelNoCrowdPlays)
{
    PubF::gDisplayLevel = 0;
    main.Init_Sound();
    LiveRace();
    for (float d : {75000.0f, 100000.0f, 125000.0f})
    {
        SoundFrame(250, d);
        const auto heard = TakeHeard();
        ASSERT_EQ(heard.size(), 1u) << d;
        EXPECT_EQ(heard[0].channel, 1);
    }
    EXPECT_EQ(main.lLastPeopleSoundVolume2, 0.0f);
}

TEST_F(RaceReplay, AWatchedRaceFollowsTheFocusedRunnerOrTheLeader)
{
    main.Init_Sound();
    LiveRace();
    RunV::gRacControlView = false;
    (*RunV::gRacRunHor)[4] = 100000;  // the leader, deep in the zone
    (*RunV::gRacRunHor)[7] = 20000;   // far behind
    (*RunV::gRacRunSortHor)[1] = 4;
    main.lRunViewerFocusHorse = 7;
    RunV::gTimeElapsed = 250;
    main.SoundControl();
    EXPECT_EQ(main.lLastPeopleSoundHorNo, 7);
    EXPECT_TRUE(On(TakeHeard(), 2).empty());
    main.lRunViewerFocusHorse = 0;
    main.SoundControl();
    EXPECT_EQ(main.lLastPeopleSoundHorNo, 4);
    EXPECT_EQ(On(TakeHeard(), 2).size(), 1u);
}

TEST_F(RaceReplay, AMissingClipOrAnUnknownRunnerPlaysNothing)
{
    missing = {"Horse1"};
    main.Init_Sound();
    LiveRace();
    SoundFrame(250, 80000);
    auto heard = TakeHeard();
    EXPECT_TRUE(On(heard, 1).empty());
    EXPECT_EQ(On(heard, 2).size(), 1u);
    // A ridden race without the player's runner follows nobody.
    RunV::gRacUserControlHorse = 0;
    RunV::gTimeElapsed = 250;
    main.SoundControl();
    EXPECT_TRUE(TakeHeard().empty());
    RunV::gRacUserControlHorse = 9;
    main.SoundControl();
    EXPECT_TRUE(TakeHeard().empty());
}

// The crowd's ramps count the frame time as it was before the scene was
// asked for the galloping: a scene that changes the time while it plays
// leaves this frame's ramps as a plain scene's.
TEST_F(RaceReplay, TheCrowdRampsCountTheFrameTimeReadBeforeTheGallopingPlays)
{
    struct Retiming : RecordingRaceScene
    {
        float to = 0.0f;
        void SoundPlay(int32_t channel, const std::string& clip, float volume, bool continuous) override
        {
            RecordingRaceScene::SoundPlay(channel, clip, volume, continuous);
            if (channel == 1)
                RunV::gTimeElapsed = to;
        }
    };
    main.Init_Sound();
    LiveRace();
    SoundFrame(250, 80000);
    const float plain = main.lLastPeopleSoundVolume2;
    ASSERT_GT(plain, 0.0f);
    for (const float to : {0.0f, 1000.0f, -250.0f, std::numeric_limits<float>::quiet_NaN()})
    {
        auto retiming = std::make_shared<Retiming>();
        retiming->to = to;
        main.scene = retiming;
        main.lLastPeopleSoundVolume2 = 0.0f;
        SoundFrame(250, 80000);
        EXPECT_TRUE(std::isnan(to) ? std::isnan(RunV::gTimeElapsed) : RunV::gTimeElapsed == to) << to;
        EXPECT_EQ(main.lLastPeopleSoundVolume2, plain) << to;
    }
    main.scene = recorder;
}

TEST_F(RaceReplay, AFrameTimeThatIsNoNumberOrHugeLeavesVolumesPlayable)
{
    main.Init_Sound();
    LiveRace();
    for (int frame = 0; frame < 6; ++frame)
        SoundFrame(250, 80000);
    const float base = main.lLastPeopleSoundVolume2, swell = main.lLastPeopleSoundVolume;
    TakeHeard();
    SoundFrame(std::numeric_limits<float>::quiet_NaN(), 80000);
    EXPECT_EQ(main.lLastPeopleSoundVolume2, base);
    EXPECT_EQ(main.lLastPeopleSoundVolume, swell);
    SoundFrame(-1000, 80000);
    EXPECT_EQ(main.lLastPeopleSoundVolume, swell);
    SoundFrame(1e30f, 80000);
    for (const Heard& h : TakeHeard())
    {
        EXPECT_FALSE(std::isnan(h.volume));
        EXPECT_GE(h.volume, 0.0f);
        EXPECT_LE(h.volume, 1.0f);
    }
    // The swell comes back into its range on the next frame.
    SoundFrame(250, 80000);
    EXPECT_FLOAT_EQ(main.lLastPeopleSoundVolume, 0.3f);
    EXPECT_EQ(main.lLastPeopleSoundUpDown, 1.0f);
}

// ---- Sound of the replay --------------------------------------------------------------

TEST_F(RaceReplay, TheReplayMusicPlaysAndFadesAfterTheLine)
{
    struct Case
    {
        int32_t raceClass;
        float before, floor;
    };
    for (const Case& c : {Case{3, 0.4f, 0.0f}, Case{7, 0.8f, 0.4f}, Case{8, 0.8f, 0.4f}})
    {
        SCOPED_TRACE("class " + std::to_string(c.raceClass));
        RunV::gRacClass = c.raceClass;
        MainF race;
        race.scene = recorder;
        race.Init_Sound();
        TakeHeard();
        RunV::gRacMode = 2;
        RunV::gRacStatus = 8;
        RunV::gRacControlView = false;
        (*RunV::gRacRunSortHor)[1] = 2;
        (*RunV::gRacRunHor)[2] = 110000;
        RunV::gTimeElapsed = 250;
        race.SoundControl();
        auto heard = TakeHeard();
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].channel, 0);
        EXPECT_EQ(heard[0].clip, race.lRunningBGName);
        EXPECT_TRUE(heard[0].continuous);
        EXPECT_FLOAT_EQ(heard[0].volume, c.before);
        // Past the line: 0.4 a second down to the floor, then no call.
        (*RunV::gRacRunHor)[2] = 120500;
        std::vector<float> fade;
        for (int frame = 0; frame < 10; ++frame)
        {
            race.SoundControl();
            for (float v : On(TakeHeard(), 0))
                fade.push_back(v);
        }
        ASSERT_GE(fade.size(), 3u);
        ASSERT_LE(fade.size(), 4u);
        EXPECT_NEAR(fade[0], c.before - 0.1f, 1e-5f);
        EXPECT_NEAR(fade.back(), c.floor + (fade.size() == 4 ? 0.0f : 0.1f), 1e-5f);
    }
}

TEST_F(RaceReplay, ARaceRunWithItsSoundsEndsInTheReplayMusic)
{
    ComputerFieldOfEight();
    RunV::gRacLastTime = 73000;
    RunV::gRacClass = 3;
    main.StartRace();
    main.Init_Sound();
    RunV::gRacControlView = false;
    std::set<std::string> live;
    int frames = 0;
    while (RunV::gRacMode == 1 && frames++ < 5000)
    {
        main.Step(45);
        // The frame of the finish already plays the replay's music.
        const bool stillLive = RunV::gRacMode == 1;
        for (const Heard& h : TakeHeard())
            if (h.continuous && stillLive)
                live.insert(std::to_string(h.channel) + " " + h.clip);
    }
    EXPECT_EQ(live, (std::set<std::string>{"1 Horse1", "2 PeopleBG", "3 PeopleBG"}));
    std::set<std::string> replay;
    for (int frame = 0; frame < 100; ++frame)
    {
        main.Step(45);
        for (const Heard& h : TakeHeard())
            replay.insert(std::to_string(h.channel) + " " + h.clip);
    }
    EXPECT_EQ(replay, (std::set<std::string>{"0 " + main.lRunningBGName}));
}
}  // namespace
