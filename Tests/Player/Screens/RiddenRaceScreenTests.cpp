// A race ridden from the race list through the card to the result board,
// saved, and ridden again the same way by the same touches.
#include "Tests/Player/Screens/GameScreenFixture.h"

#include "Tests/Game/StarterHorse.h"

// A race ridden in the player: the race list and the card through touches,
// the gate stop, the faster, slower, lane and whip buttons at set frames,
// the replay and the result board, the result request, and back to the
// stable; the finish saves the horse, which a new process reads back. The
// same touches with the same seed give the same race.
class RiddenRaceTest : public GameScreenTest
{
protected:
    // The script on a screen scale times the 960 x 640 layout: the first
    // race on the list (the horse's own, 1000 m), yes to registering, ride
    // it, start it from the card, stop the gate's marker, then ride: faster
    // through the race, a lane in and out, the whip in the final furlong;
    // close the result board.
    static std::string Touches(float scale)
    {
        const auto tap = [scale](int frame, int x, int y) {
            return Tap(frame, int(float(x) * scale), int(float(y) * scale));
        };
        std::string touches =
            tap(40, 400, 132) + tap(75, 600, 510) + tap(110, 360, 326) + tap(140, 730, 538) + tap(290, 799, 451);
        for (int frame = 480; frame < 1760; frame += 24)
            touches += tap(frame, 827, 450);
        touches += tap(861, 343, 375) + tap(1061, 621, 375);
        for (int frame = 1760; frame < 2060; frame += 12)
            touches += tap(frame, 827, 450);
        touches += tap(kCloseFrame, 887, 51);
        return touches;
    }
    static constexpr int kCloseFrame = 2500;
    static constexpr long kFrames = 2530;

    // One ridden race in a child process, its preferences in folder; the
    // race's result (every gate's place and time) written to resultFile.
    void RideOnce(const std::string& folder, const std::string& resultFile, bool shots, float scale)
    {
        // This process's preferences live in the folder from now on.
        setenv("VEXEL_PERSISTENT_DATA_PATH", folder.c_str(), 1);
        PlayerPrefs::StaticDestroy();
        m_ScreenWidth = int(960 * scale);
        m_ScreenHeight = int(640 * scale);
        int raceScene = 0, result = 0, requested = 0, stableAgain = 0;
        gScenario = [&](int frame) {
            if (frame == 1)
            {
                // A stable of one horse, saved as a player's is, whose best
                // distance is the first race's.
                SaveRacingStable();
                (*HorseInfoF::gHORDistance)[1] = 1000;
                HorseInfoF::SaveHorseInfo(1);
                Load("RaceList");
            }
            // The racing server accepts the entry; the field is drawn from
            // the seed it would send.
            if (DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("D01"))
            {
                DataProcF::gShowConnectBar = false;
                PubF::gRndSeed = vx::String(std::string(120, '7'));
                RaceListF::ConfirmCheckData();
            }
            if (raceScene == 0 && RunV::gRacStatus == 6 && FirstFrameWith("MainF") > 0)
                raceScene = frame;
            // The result request goes out once; no server answers here.
            if (DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("D02"))
            {
                DataProcF::gShowConnectBar = false;
                ++requested;
                if (result == 0)
                    result = frame;
            }
            if (shots && raceScene > 0)
            {
                const int after = frame - raceScene;
                const char* name = after == 150 ? "countdown" : after == 900 ? "mid-race" : nullptr;
                if (RunV::gRacMode == 1 && RunV::gRacStatus == 8 && (*RunV::gRacRunHor)[RunV::gRacUserControlHorse] > 97000 &&
                    (*RunV::gRacRunHor)[RunV::gRacUserControlHorse] < 98000)
                    name = "finish";
                if (result > 0 && frame == result + 20)
                    name = "result";
                if (name != nullptr)
                    QueueScreenshotPath(std::string("screen-race-") + name + ".png", 1);
            }
            if (stableAgain == 0 && frame > kCloseFrame && VexelEngine::GameObject::Find(vx::String("HorseInfoF")))
                stableAgain = frame;
            if (frame == int(kFrames) - 1 && result > 0)
            {
                std::ofstream out(resultFile);
                for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
                    out << g << " " << (*RunV::gRacRunTime)[g] << " " << RunF::SortHorseHOR(g) << "\n";
            }
        };
        ASSERT_NO_FATAL_FAILURE(Run(kFrames, Touches(scale)));
        std::printf("race scene at frame %d, result at %d, stable at %d\n", raceScene, result, stableAgain);
        EXPECT_GT(raceScene, 0) << "the card's start never loaded the race";
        EXPECT_GT(result, raceScene) << "the race never reached its result board";
        EXPECT_EQ(requested, 1) << "the result request";
        EXPECT_GT(stableAgain, kCloseFrame) << "closing the board did not lead back to the stable";
    }

    static std::string Read(const std::string& path) { return ReadWholeFile(path); }
};

TEST_F(RiddenRaceTest, ARaceRiddenFromTheCardIsSavedAndTheSameTouchesRideItAgain)
{
    ScopedTempFolder first, second;
    const std::string a = m_Files.Path() + "/first.txt", b = m_Files.Path() + "/second.txt";
    // Half the layout's size, with pictures of the race (the software
    // renderer's time grows with the pixels).
    InChild([&] { RideOnce(first.Path(), a, true, 0.5f); });
    {
        // The gate's timing bar shows its zones where they rate a stop:
        // red where a stop is bad, yellow from 572 (good), green from 587
        // (great) round the perfect 593 to 595 the pointer shows; the bar
        // lies in the layout's rows 214 to 246. Here at half size.
        ASSERT_TRUE(ReadPNGFileAsRGBA("screen-race-countdown.png", m_Pixels, m_Width, m_Height));
        const auto yellow = [](const Rgb& c) { return c.r > 170 && c.g > 150 && c.b < 120; };
        const auto green = [](const Rgb& c) { return c.g > c.r + 40 && c.g > c.b + 40; };
        const auto red = [](const Rgb& c) { return c.r > c.g + 60 && c.r > c.b + 60; };
        EXPECT_GT(Count(160, 110, 280, 120, red), 120 * 10 * 3 / 4) << "the bad zone";
        EXPECT_GT(Count(287, 110, 292, 120, yellow), 5 * 10 * 3 / 4) << "the good zone below 587";
        EXPECT_GT(Count(294, 110, 300, 120, green), 6 * 10 / 2) << "the great zone round the perfect stop";
    }
    {
        // The board's close button is drawn where it is pressed: a red
        // button in the layout's (829, 7, 120, 85), here at half size.
        ASSERT_TRUE(ReadPNGFileAsRGBA("screen-race-result.png", m_Pixels, m_Width, m_Height));
        const int red = Count(416, 5, 474, 45, [](const Rgb& c) { return c.r > 150 && c.g < 110 && c.b < 110; });
        EXPECT_GT(red, 58 * 40 / 4) << "no close button on the result board";
    }
    // Again on a screen of three eighths of the layout's size: the same race.
    InChild([&] { RideOnce(second.Path(), b, false, 0.375f); });
    const std::string resultA = Read(a);
    EXPECT_FALSE(resultA.empty());
    EXPECT_EQ(resultA, Read(b)) << "the same touches and seed rode another race";

    // A new process reads the first run's stable back: the horse has run
    // one race and still is the player's.
    const std::string record = m_Files.Path() + "/record.txt";
    InChild([&] {
        setenv("VEXEL_PERSISTENT_DATA_PATH", first.Path().c_str(), 1);
        PlayerPrefs::StaticDestroy();
        gScenario = [&](int frame) {
            if (frame == 1)
                Load("HorseInfo");
            if (frame == 10)
            {
                // The stable's start read the settings and the keys; the
                // log-in reads the records.
                using H = HorseInfoF;
                H::getSystemInfo();
                H::getSecurityInfo();
                H::getUserInfo();
                H::getUserCredits();
                H::getAllHorse();
                std::ofstream(record) << H::gUserNoofHorse << " " << (*H::gHORName)[1].ToUTF8() << " "
                                      << (*H::gHORFirst)[1] + (*H::gHORSecond)[1] + (*H::gHORThird)[1] +
                                             (*H::gHORFourth)[1] + (*H::gHORLost)[1]
                                      << "\n";
            }
        };
        ASSERT_NO_FATAL_FAILURE(Run(12));
    });
    EXPECT_EQ(Read(record), "1 1Thunder Bolt 1\n");
}

// The starter horse of a fresh stable ridden by a rider who only does what
// the race screen shows him: he stops the gate's marker as it passes its
// zone, presses faster while the speed bar says "too slow", slower while
// it says "too fast", and the whip while the whip buttons show, each press
// a touch on the button. He finishes within the race's time limit with a
// time on the result board, and places no worse than the hired jockey on
// the same horse and field.
class HintRiderTest : public GameScreenTest
{
protected:
    static constexpr float kScale = 0.375f;
    static constexpr long kFrames = 4200;
    static constexpr int32_t kRace = 6;  // National Day Cup, 1400 m turf

    struct Ride
    {
        int32_t place = 0;
        int64_t time = 0, limit = 0, marginAhead = 0;
        std::string timeShown;
        float stop = 0;                     // where the gate's marker stopped
        int32_t presses = 0, whips = 0;     // touches on the riding buttons
        int32_t tooSlowFrames = 0, runningFrames = 0;
    };

    // A fresh stable's horse of 1400 m, saved; then the card of the race,
    // ridden or with a jockey.
    static void StarterHorseOnTheCard(bool ride)
    {
        HorseInfoF::ClassInit();
        PubF::gDeviceType = 1;
        HorseInfoF::getUIKey();
        GiveHorse();
        using H = HorseInfoF;
        const int32_t n = 1;
        GiveStarterHorse(n, 1400);
        (*H::gHORName)[n] = "1Starter";
        (*H::gHORID)[n] = 13;
        (*H::gHORHR)[n] = 3;
        (*H::gHORHair)[n] = 2;
        H::gUserNoofHorse = 1;
        H::SaveHorseInfo(1);
        H::SaveUserInfo();
        PubF::gLang = 1;
        H::ChangeLang();
        ComHorseF::LoadAll();
        RunV::gRacNo = kRace;
        RaceListF::gRaceNoListValue = kRace;
        RunV::gRaceListSelectJockeyAI = ride ? 2 : 1;
        RunV::gRaceListJockeyID = 1;
        PubF::gRndSeed = vx::String(std::string(120, '3'));
        MainF::StartSinglePlayRun();
        Load("RaceCard");
    }

    static MainF* RaceScreen()
    {
        const auto object = VexelEngine::GameObject::Find(vx::String("MainF"));
        return object ? object->GetComponent<MainF>().Get() : nullptr;
    }

    // One race of the horse in a child process; the rider rides when ride.
    Ride RunRace(bool ride)
    {
        m_ScreenWidth = int(960 * kScale);
        m_ScreenHeight = int(640 * kScale);
        Ride out;
        const std::string file = m_Files.Path() + (ride ? "/ridden.txt" : "/jockey.txt");
        InChild([&] {
            int pressedAt = 0, lastPress = -1000;
            Vector2f pressedWhere(0, 0);
            float lastMarker = -1;
            bool recorded = false;
            const auto press = [&](int frame, float x, float y) {
                pressedWhere = Vector2f(x * kScale, y * kScale);
                HostInput::PointerPress(0, pressedWhere);
                pressedAt = frame;
                lastPress = frame;
            };
            gScenario = [&](int frame) {
                if (frame == 1)
                    StarterHorseOnTheCard(ride);
                if (pressedAt > 0 && frame > pressedAt)
                {
                    HostInput::PointerRelease(0, pressedWhere);
                    pressedAt = 0;
                    return;
                }
                // No server here: the result request is taken as sent.
                if (DataProcF::gShowConnectBar && DataProcF::gConnectType == vx::String("D02"))
                    DataProcF::gShowConnectBar = false;
                MainF* race = RaceScreen();
                if (race == nullptr || (RunV::gRacMode != 1 && !race->lResultScreen))
                    return;
                const int32_t g = RunV::gRacUserControlHorse;
                if (race->lResultScreen && !recorded)
                {
                    recorded = true;
                    for (int32_t p = 1; p <= RunV::gNoofRacingHorse; ++p)
                        if ((*RunV::gRacRunResult)[p] == g)
                        {
                            out.place = p;
                            if (p > 1)
                                out.marginAhead = (*RunV::gRacRunWinDistance)[(*RunV::gRacRunResult)[p - 1]];
                        }
                    out.time = (*RunV::gRacRunTime)[g];
                    out.limit = RunV::gRacLastTime;
                    out.timeShown = RunF::DispRacTime(out.time, 2).ToUTF8();
                    RequestApplicationExit(0);
                    return;
                }
                if (!ride || !RunV::gRacControlView)
                    return;
                // The gate: the marker moves as far in the next frame as
                // in this one, and the stop takes it where it is then.
                if (RunV::gRacStatus == 6 && !race->lGateDelateOK)
                {
                    const float marker = race->lGateMovePosX;
                    const float step = lastMarker >= 0 && marker > lastMarker ? marker - lastMarker : 0;
                    lastMarker = marker;
                    if (step > 0 && marker + step >= 587 && marker + step <= 601)
                        press(frame, 799, 451);
                    return;
                }
                if (RunV::gRacStatus == 6 && out.stop == 0)
                    out.stop = race->lGateHitPosX;
                if (RunV::gRacStatus != 8)
                    return;
                const float d = (*RunV::gRacRunHor)[g];
                const MainF::PaceHint hint = MainF::PaceHintOf(g);
                if (d <= RunV::gRacControlLFEnd)
                {
                    ++out.runningFrames;
                    out.tooSlowFrames += hint == MainF::PaceHint::kTooSlow ? 1 : 0;
                }
                // A press every 300 ms at the most, as a person taps.
                if (frame - lastPress < 9)
                    return;
                if (d > RunV::gRacControlLFEnd)
                {
                    press(frame, 827, 450);  // the right whip
                    ++out.whips;
                }
                else if (hint == MainF::PaceHint::kTooSlow)
                {
                    press(frame, 827, 450);  // faster
                    ++out.presses;
                }
                else if (hint == MainF::PaceHint::kTooFast)
                {
                    press(frame, 132, 450);  // slower
                    ++out.presses;
                }
            };
            // The card's start.
            ASSERT_NO_FATAL_FAILURE(Run(kFrames, Tap(5, int(730 * kScale), int(538 * kScale))));
            std::ofstream(file) << out.place << " " << out.time << " " << out.limit << " " << out.marginAhead << " "
                                << out.stop << " " << out.presses << " " << out.whips << " " << out.tooSlowFrames
                                << " " << out.runningFrames << " " << out.timeShown << "\n";
        });
        std::istringstream(ReadWholeFile(file)) >> out.place >> out.time >> out.limit >> out.marginAhead >> out.stop >>
            out.presses >> out.whips >> out.tooSlowFrames >> out.runningFrames >> out.timeShown;
        return out;
    }
};

TEST_F(HintRiderTest, TheStarterHorseRiddenAsTheScreenSaysFinishesAndPlacesAsTheJockey)
{
    const Ride ridden = RunRace(true);
    const Ride jockey = RunRace(false);
    std::printf("ridden: place %d time %s (limit %lld), gate stop at %.1f, %d presses, %d whips, too slow in %d of %d "
                "frames\njockey: place %d time %s\n",
                ridden.place, ridden.timeShown.c_str(), static_cast<long long>(ridden.limit), double(ridden.stop),
                ridden.presses, ridden.whips, ridden.tooSlowFrames, ridden.runningFrames, jockey.place,
                jockey.timeShown.c_str());
    ASSERT_GT(jockey.place, 0) << "the jockey's race never reached its result board";
    ASSERT_GT(ridden.place, 0) << "the ridden race never reached its result board";
    EXPECT_TRUE(ridden.stop >= 572 && ridden.stop <= 616) << "the gate's marker stopped outside its zone";
    EXPECT_GT(ridden.presses, 0);
    EXPECT_GT(ridden.whips, 0);
    EXPECT_GT(ridden.time, 0) << "no finishing time";
    EXPECT_LE(ridden.time, ridden.limit);
    EXPECT_FALSE(ridden.timeShown.empty()) << "the result board shows no time";
    EXPECT_NE(ridden.marginAhead, 9999) << "the board says Nil";
    EXPECT_LT(ridden.tooSlowFrames * 4, ridden.runningFrames) << "\"TOO SLOW!\" for a quarter of the race or more";
    EXPECT_LE(ridden.place, jockey.place);
}
