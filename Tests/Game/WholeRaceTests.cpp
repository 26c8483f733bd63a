// Whole races without a screen: every race of the programme, single-player
// and online, for several seeds, runs to a finish with eight placed runners
// and sane times and margins, no runner leaving the course or going below
// zero speed, stamina or top power; the same seed gives the same race bit
// for bit, also in two separate processes and on two clients of one card.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <set>

#include "Game/MainF.h"
#include "Game/RaceListF.h"
#include "Tests/Game/RaceTestSupport.h"
#include "Tools/Race/RaceDriver.h"

namespace
{
class WholeRace : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        racedriver::SetDefaultPlayerHorse();
    }
    void TearDown() override
    {
        HorseInfoF::ClassInit();
        RaceListF::ClassInit();
        RaceTest::TearDown();
    }

    // The default player's horse made a horse of the race's distance: a
    // horse of 1600 m runs out of stamina over 2000 m and more.
    static void FitPlayerHorse(int32_t race)
    {
        racedriver::SetDefaultPlayerHorse();
        (*HorseInfoF::gHORDistance)[1] = int32_t(PubF::Val(ComHorseF::getRaceListValue(race, 4)));
    }

    // Runs a set-up race frame by frame, checking every frame; gives the
    // number of frames.
    int64_t RunChecked(const racedriver::RaceSetup& setup)
    {
        racedriver::SetUp(setup);
        MainF main;
        main.StartRace();
        const float bottom = RunV::gRunRaceCourseBottom - RunV::gRunHorseActualHeight;
        int64_t frames = 0;
        while (RunV::gRacMode == 1 && frames < 20000)
        {
            main.Step(45);
            ++frames;
            for (int32_t g = 1; g <= 8; ++g)
            {
                const float ver = (*RunV::gRacRunVer)[g];
                EXPECT_TRUE(ver >= 0.0f && ver <= bottom) << "lane " << ver << " gate " << g;
                EXPECT_GE((*RunV::gRacRunCurSpeed)[g], 0.0f);
                EXPECT_GE((*RunV::gRacRunCurPower)[g], 0.0f);
                EXPECT_GE((*RunV::gRacRunCurTopPower)[g], 0.0f);
                EXPECT_TRUE(std::isfinite((*RunV::gRacRunHor)[g]));
            }
            if (::testing::Test::HasFailure())
                return frames;
        }
        return frames;
    }

    // Eight places, times that never fall, and margins for the runners;
    // in an undamaged race every runner is home within the time limit.
    void CheckResult(int32_t race)
    {
        std::set<int32_t> gates;
        int64_t previous = 0;
        int placedInTime = 0;
        for (int32_t p = 1; p <= 8; ++p)
        {
            const int32_t g = (*RunV::gRacRunResult)[p];
            gates.insert(g);
            const int64_t time = (*RunV::gRacRunTime)[g];
            if (time > 0)
            {
                ++placedInTime;
                EXPECT_GE(time, previous) << "race " << race << " place " << p;
                // Under 30 m/s: the distance in metres over 30, in milliseconds.
                EXPECT_GT(time, int64_t(RunV::gRacDistance * 1000 / 30)) << race;
                EXPECT_LT(time, RunV::gRacLastTime + 50) << race;
                previous = time;
            }
            else
                EXPECT_EQ(time, -p) << race;
            EXPECT_TRUE((*RunV::gRacRunFinish)[g]);
            const int64_t margin = (*RunV::gRacRunWinDistance)[g];
            EXPECT_TRUE(margin >= 0 && (margin < 20000 || margin == 9999)) << race << " " << margin;
        }
        EXPECT_EQ(gates, (std::set<int32_t>{1, 2, 3, 4, 5, 6, 7, 8})) << race;
        EXPECT_EQ(placedInTime, 8) << race;
    }
};

TEST_F(WholeRace, EveryRaceSinglePlayerAndOnlineForSeveralSeeds)
{
    for (int32_t race = 1; race <= 60; ++race)
        for (const char* seed : {"1", "20140611", "987654321"})
        {
            FitPlayerHorse(race);
            (*HorseInfoF::gHORName)[1] = "Rival";
            (*HorseInfoF::gHORMaxSpeed)[1] = 985;
            RunV::gRaceListJockeyID = 12;
            const std::string rival = HorseInfoF::getOnlineHorseStr().ToUTF8();
            FitPlayerHorse(race);

            racedriver::RaceSetup single;
            single.race = race;
            single.seed = seed;
            single.jockey = race % 2 ? 1 : 7;
            const int64_t frames = RunChecked(single);
            ASSERT_EQ(RunV::gRacMode, 2) << "race " << race << " seed " << seed << " after " << frames;
            CheckResult(race);

            racedriver::OnlineCard card;
            card.seed = std::string(seed) + "0";
            card.stand = 1 + race % 8;
            card.gates[size_t(race % 8 == 3 ? 0 : 3)] = {555, rival};
            racedriver::RaceSetup online;
            online.race = race;
            online.online = &card;
            RunChecked(online);
            ASSERT_EQ(RunV::gRacMode, 2) << "online race " << race << " seed " << seed;
            EXPECT_TRUE(RunV::gOnlineRun);
            CheckResult(race);
        }
}

TEST_F(WholeRace, PropertiesHoldOverManySeeds)
{
    for (int i = 0; i < 40; ++i)
    {
        racedriver::RaceSetup setup;
        setup.race = 1 + (i * 37) % 60;
        setup.seed = std::to_string(i * 7919);
        setup.jockey = 1 + i % 127;
        FitPlayerHorse(setup.race);
        RunChecked(setup);
        ASSERT_EQ(RunV::gRacMode, 2) << setup.race << " " << setup.seed;
        CheckResult(setup.race);
    }
}

TEST_F(WholeRace, APlayersHorseThatNobodySteersIsHomeOrPlacedByTheTimeLimit)
{
    // The player rides, and without a screen nobody steers: the race still
    // ends by its time limit at the latest, every other runner home.
    for (int32_t race : {3, 30, 57})
    {
        FitPlayerHorse(race);
        racedriver::RaceSetup setup;
        setup.race = race;
        setup.seed = "5";
        setup.jockey = 0;
        RunChecked(setup);
        ASSERT_EQ(RunV::gRacMode, 2) << race;
        EXPECT_FALSE((*RunV::gRacComputerControl)[RunV::gRacUserControlHorse]) << race;
        EXPECT_LE(RunV::gRacTotalTime, RunV::gRacLastTime + 100) << race;
        int32_t home = 0;
        for (int32_t p = 1; p <= 8; ++p)
        {
            const int32_t g = (*RunV::gRacRunResult)[p];
            home += (*RunV::gRacRunTime)[g] > 0 ? 1 : 0;
            if (g != RunV::gRacUserControlHorse)
            {
                EXPECT_GT((*RunV::gRacRunTime)[g], 0) << race << " gate " << g;
            }
        }
        EXPECT_GE(home, 7) << race;
    }
}

TEST_F(WholeRace, SameSeedSameTrackBitForBit)
{
    racedriver::RaceSetup setup;
    setup.race = 56;
    setup.seed = "31415";
    racedriver::SetUp(setup);
    MainF first;
    const auto a = racedriver::Run(first);
    racedriver::SetUp(setup);
    MainF second;
    const auto b = racedriver::Run(second);
    ASSERT_TRUE(a.finished);
    EXPECT_EQ(a.digest, b.digest);
    EXPECT_EQ(a.track, b.track);
    setup.seed = "31416";
    racedriver::SetUp(setup);
    MainF third;
    EXPECT_NE(racedriver::Run(third).digest, a.digest);
}

TEST_F(WholeRace, ARaceAfterOtherRacesIsTheRaceRunFirst)
{
    // What the race keeps from one race to the next (the record's arrays,
    // the clock's plan and texts, the running order a sort starts from)
    // must not reach the next race: the same race after races of other
    // distances, courses, riders and the skip gives the same track.
    racedriver::RaceSetup setup;
    setup.race = 56;
    setup.seed = "1618";
    setup.jockey = 12;
    racedriver::SetUp(setup);
    MainF first;
    const auto a = racedriver::Run(first);
    ASSERT_TRUE(a.finished);
    struct Other
    {
        int32_t race, jockey;
        bool fastForward;
    };
    for (const Other& other : {Other{14, 0, true}, Other{59, 12, false}})
    {
        FitPlayerHorse(other.race);
        racedriver::RaceSetup between;
        between.race = other.race;
        between.seed = "42";
        between.jockey = other.jockey;
        racedriver::SetUp(between);
        MainF main;
        ASSERT_TRUE(racedriver::Run(main, 45.0f, 400000, other.fastForward).finished) << other.race;
    }
    racedriver::SetDefaultPlayerHorse();
    racedriver::SetUp(setup);
    MainF again;
    const auto b = racedriver::Run(again);
    EXPECT_EQ(a.digest, b.digest);
    EXPECT_EQ(a.track, b.track);
    EXPECT_EQ(a.ticks, b.ticks);
}

TEST_F(WholeRace, TheDigestIsTheTrackAndResultsMixedInTheirOrderAndTheTicksTheClocks)
{
    // Races cut after a frame, before and after the first records, run to
    // the finish and skipped to the last 400 m (many ticks a frame): the
    // track and ticks are those of the race stepped frame by frame, the
    // digest mixes every value of the track in its order and then the
    // results, and the ticks are the race time over the tick's time.
    const auto mix = [](uint64_t hash, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * 1099511628211ull;
        return hash;
    };
    struct Case
    {
        int64_t frames;
        bool fastForward;
    };
    for (const Case c : {Case{1, false}, Case{9, false}, Case{250, false}, Case{251, false}, Case{400000, false},
                         Case{400000, true}, Case{30, true}})
    {
        racedriver::RaceSetup setup;
        setup.race = 56;
        setup.seed = "2718";
        setup.jockey = 12;
        // The same race stepped here, its ticks counted by a division every
        // frame and a record taken whenever they pass the next ten.
        racedriver::SetUp(setup);
        racedriver::Track expected;
        int64_t expectedTicks = 0, expectedFrames = 0;
        {
            MainF main;
            main.StartRace();
            int64_t recorded = 0;
            while (expectedFrames < c.frames)
            {
                if (c.fastForward && RunV::gRacStatus == 8)
                    main.lLast400 = true;
                main.Step(45.0f);
                ++expectedFrames;
                if (RunV::gRacMode == 2)
                    break;
                expectedTicks = RunV::gRacTotalTime / RunV::gRacTimeFlag;
                if (expectedTicks / 10 > recorded)
                {
                    recorded = expectedTicks / 10;
                    expected.Begin();
                    for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
                        expected.Add((*RunV::gRacRunHor)[g], (*RunV::gRacRunVer)[g]);
                }
            }
        }
        racedriver::SetUp(setup);
        MainF main;
        const auto run = racedriver::Run(main, 45.0f, c.frames, c.fastForward);
        EXPECT_EQ(run.finished, c.frames == 400000) << c.frames;
        EXPECT_EQ(run.frames, expectedFrames) << c.frames;
        EXPECT_EQ(run.ticks, expectedTicks) << c.frames << " " << c.fastForward;
        EXPECT_TRUE(run.track == expected) << c.frames << " " << c.fastForward;
        uint64_t hash = 1469598103934665603ull;
        size_t values = 0;
        for (const auto snapshot : run.track)
            for (const float value : snapshot)
            {
                uint32_t bits;
                std::memcpy(&bits, &value, sizeof bits);
                hash = mix(hash, bits);
                ++values;
            }
        for (int32_t g = 1; g <= RunV::gNoofRacingHorse; ++g)
        {
            hash = mix(hash, uint32_t((*RunV::gRacRunResult)[g]));
            hash = mix(hash, uint32_t((*RunV::gRacRunTime)[g]));
            hash = mix(hash, uint32_t((*RunV::gRacRunWinDistance)[g]));
        }
        EXPECT_EQ(run.digest, hash) << c.frames << " " << c.fastForward;
        EXPECT_EQ(values, run.track.size() * size_t(2 * RunV::gNoofRacingHorse)) << c.frames;
        if (!run.finished)
        {
            EXPECT_EQ(run.ticks, RunV::gRacTotalTime / RunV::gRacTimeFlag) << c.frames << " " << c.fastForward;
        }
    }
}

TEST_F(WholeRace, TwoProcessesComputeTheSameTrack)
{
    // Each child process runs the race alone and writes its whole track
    // to the parent, which compares them bit for bit.
    auto child = [](int32_t race) {
        int pipes[2];
        EXPECT_EQ(pipe(pipes), 0);
        const pid_t pid = fork();
        if (pid == 0)
        {
            close(pipes[0]);
            racedriver::RaceSetup setup;
            setup.race = race;
            setup.seed = "2718281828";
            racedriver::SetUp(setup);
            MainF main;
            const auto run = racedriver::Run(main);
            std::vector<float> all;
            for (const auto& frame : run.track)
                all.insert(all.end(), frame.begin(), frame.end());
            const uint64_t size = all.size();
            bool ok = write(pipes[1], &size, sizeof size) == ssize_t(sizeof size);
            ok = ok && write(pipes[1], all.data(), all.size() * sizeof(float)) == ssize_t(all.size() * sizeof(float));
            ok = ok && write(pipes[1], &run.digest, sizeof run.digest) == ssize_t(sizeof run.digest);
            _exit(ok && run.finished ? 0 : 1);
        }
        close(pipes[1]);
        std::vector<char> bytes;
        char buffer[65536];
        ssize_t got;
        while ((got = read(pipes[0], buffer, sizeof buffer)) > 0)
            bytes.insert(bytes.end(), buffer, buffer + got);
        close(pipes[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return bytes;
    };
    for (int32_t race : {14, 59})
    {
        const auto a = child(race), b = child(race);
        ASSERT_GT(a.size(), 1000u);
        EXPECT_TRUE(a == b) << race;
    }
}

// Races whose digests are committed: an online race is run by every
// client on its own machine and by builds for the machine's own processor,
// so a race's numbers must come out the same on any of them and in any
// later build. A changed digest is a changed race: when the race rules
// change on purpose, the new digests are pinned with the change.
TEST_F(WholeRace, PinnedRacesGiveTheirCommittedDigests)
{
    const std::string rival = [] {
        racedriver::SetDefaultPlayerHorse();
        (*HorseInfoF::gHORName)[1] = "Pinned Rival";
        (*HorseInfoF::gHORMaxSpeed)[1] = 985;
        RunV::gRaceListJockeyID = 12;
        return HorseInfoF::getOnlineHorseStr().ToUTF8();
    }();
    struct Case
    {
        int32_t race;
        const char* seed;
        int32_t jockey;  // 0: the player rides
        bool fastForward;
        int64_t pushEveryMs;
        bool online;
        uint64_t digest;
    };
    const Case cases[] = {
        {1, "1", 1, false, 0, false, 0x706de600959f8bbeull},
        {30, "20140611", 7, false, 0, false, 0xcccf254d4511a99full},
        {57, "987654321", 0, false, 700, false, 0x1d3952979f53cf1dull},
        {14, "42", 12, true, 0, false, 0x8b6a210c372d6819ull},
        {44, "3141592653", 0, false, 0, true, 0x879cb80f9567d32aull},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "race " << c.race << " seed " << c.seed << " jockey " << c.jockey
                                          << (c.online ? " online" : ""));
        FitPlayerHorse(c.race);
        racedriver::OnlineCard card;
        card.seed = racedriver::ServerSeed(c.seed);
        card.stand = 3;
        card.gates[5] = {555, rival};
        racedriver::RaceSetup setup;
        setup.race = c.race;
        setup.seed = c.seed;
        setup.jockey = c.jockey;
        setup.online = c.online ? &card : nullptr;
        racedriver::SetUp(setup);
        MainF main;
        const racedriver::RaceRun run = racedriver::Run(main, 45.0f, 400000, c.fastForward, c.pushEveryMs);
        ASSERT_TRUE(run.finished);
        EXPECT_EQ(c.digest, run.digest) << "0x" << std::hex << run.digest;
    }
}

TEST_F(WholeRace, TwoClientsOfOneOnlineCardAgree)
{
    const std::string rival = [] {
        racedriver::SetDefaultPlayerHorse();
        (*HorseInfoF::gHORName)[1] = "Client Two";
        HorseInfoF::gUserID = 2002;
        return HorseInfoF::getOnlineHorseStr().ToUTF8();
    }();
    const std::string own = [] {
        racedriver::SetDefaultPlayerHorse();
        return HorseInfoF::getOnlineHorseStr().ToUTF8();
    }();
    // Client one holds gate 2 and sees client two in gate 5; client two
    // holds gate 5 and sees client one in gate 2. Both compute the race.
    auto client = [](const std::string& mine, int32_t stand, int32_t otherGate, int64_t otherID,
                     const std::string& other, int64_t myID) {
        std::string error;
        EXPECT_TRUE(racedriver::SetPlayerHorse(mine, error)) << error;
        HorseInfoF::gUserID = myID;
        racedriver::OnlineCard card;
        card.seed = std::string(120, '7') + "1234567890";
        card.stand = stand;
        card.gates[size_t(stand - 1)] = {myID, ""};
        card.gates[size_t(otherGate - 1)] = {otherID, other};
        racedriver::RaceSetup setup;
        setup.race = 52;
        setup.online = &card;
        racedriver::SetUp(setup);
        MainF main;
        const auto run = racedriver::Run(main);
        EXPECT_TRUE(run.finished);
        return std::pair{racedriver::ResultLines(), run.digest};
    };
    const auto one = client(own, 2, 5, 2002, rival, 1001);
    const auto two = client(rival, 5, 2, 1001, own, 2002);
    EXPECT_EQ(one.first, two.first);
    EXPECT_EQ(one.second, two.second);
}
}

namespace
{
using RaceDriverInput = RaceTest;

TEST_F(RaceDriverInput, APlayersHorseStringRoundTripsAndABadOneIsRefused)
{
    racedriver::SetDefaultPlayerHorse();
    (*HorseInfoF::gHORName)[1] = "日の出";
    RunV::gRaceListJockeyID = 9;
    const std::string text = HorseInfoF::getOnlineHorseStr().ToUTF8();
    std::string error;
    ASSERT_TRUE(racedriver::SetPlayerHorse(text, error)) << error;
    EXPECT_EQ(HorseInfoF::getOnlineHorseStr().ToUTF8(), text);
    EXPECT_EQ(U8Text((*HorseInfoF::gHORName)[1]), "日の出");
    EXPECT_FALSE(racedriver::SetPlayerHorse("1/2/3/", error));
    EXPECT_NE(error.find("has 3"), std::string::npos);
    HorseInfoF::ClassInit();
}

TEST_F(RaceDriverInput, RaceCards)
{
    racedriver::OnlineCard card;
    std::string error;
    ASSERT_TRUE(racedriver::ParseOnlineCard("# a card\nseed 123\nstand 4\ngate 2 77 a b/c/ \r\n\n", card, error))
        << error;
    EXPECT_EQ(card.seed, "123");
    EXPECT_EQ(card.stand, 4);
    EXPECT_EQ(card.gates[1].userID, 77);
    EXPECT_EQ(card.gates[1].horseString, "a b/c/");
    for (const char* bad : {"gate 9 1 x/", "gate 0 1 x/", "stand x", "colour 3", "gate 2"})
    {
        racedriver::OnlineCard other;
        EXPECT_FALSE(racedriver::ParseOnlineCard(bad, other, error)) << bad;
        EXPECT_NE(error.find("line 1"), std::string::npos);
    }
    EXPECT_EQ(racedriver::ServerSeed("7"), racedriver::ServerSeed("7"));
    EXPECT_NE(racedriver::ServerSeed("7"), racedriver::ServerSeed("8"));
    EXPECT_EQ(racedriver::ServerSeed("7").size(), 211u);
    const std::string given(100, '5');
    EXPECT_EQ(racedriver::ServerSeed(given), given);
}

TEST(RaceTrack, SnapshotsReadBackAsWrittenWhateverTheirWidths)
{
    // Widths as a field of runners can give, none among them; every value
    // distinct, so a snapshot read from a neighbour's place shows.
    const std::vector<std::vector<float>> written = {{}, {1.5f, -2.0f}, {}, {3, 4, 5, 6}, {NAN}, {}};
    racedriver::Track track;
    EXPECT_TRUE(track.empty());
    for (const auto& snapshot : written)
    {
        track.Begin();
        for (float value : snapshot)
            track.Add(value);
    }
    ASSERT_EQ(track.size(), written.size());
    size_t k = 0;
    for (const auto snapshot : track)
    {
        ASSERT_LT(k, written.size());
        ASSERT_EQ(snapshot.size(), written[k].size()) << k;
        EXPECT_EQ(std::memcmp(snapshot.data(), written[k].data(), snapshot.size() * sizeof(float)), 0) << k;
        EXPECT_EQ(track[k].data(), snapshot.data());
        ++k;
    }
    EXPECT_EQ(k, written.size());

    // The same values cut into other snapshots are another track.
    racedriver::Track same, other;
    for (racedriver::Track* t : {&same, &other})
        t->Begin(), t->Add(1), t->Add(2);
    same.Begin(), same.Add(3);
    other.Add(3), other.Begin();
    EXPECT_FALSE(same == other);
    other = same;
    EXPECT_TRUE(same == other);
}

TEST(RaceTrack, APairAddedIsItsTwoValuesAddedOneByOne)
{
    // Pairs into empty and filled snapshots, NaN and a negative zero among
    // them: the same values, in the same order, in the same snapshots.
    const std::vector<std::vector<std::pair<float, float>>> written = {
        {{1.5f, -2.0f}}, {}, {{NAN, -0.0f}, {3, 4}}, {{5, 6}, {7, 8}, {9, 10}}};
    racedriver::Track pairs, single;
    for (const auto& snapshot : written)
    {
        pairs.Begin(), single.Begin();
        for (const auto& [first, second] : snapshot)
        {
            pairs.Add(first, second);
            single.Add(first);
            single.Add(second);
        }
    }
    ASSERT_EQ(pairs.size(), written.size());
    ASSERT_EQ(single.size(), written.size());
    for (size_t k = 0; k < written.size(); ++k)
    {
        ASSERT_EQ(pairs[k].size(), 2 * written[k].size()) << k;
        ASSERT_EQ(pairs[k].size(), single[k].size()) << k;
        EXPECT_EQ(std::memcmp(pairs[k].data(), single[k].data(), pairs[k].size() * sizeof(float)), 0) << k;
    }
}
}
