// The race finish: the section times settled to the winner's time, a
// knockout tournament race's result lists, the rating rule, and the finish
// processing over a real store (places and dead heats, rating, ageing,
// condition by career phase, equipment, offers, counters, best times, prize
// and the jockey's share, posting reward, the save order, a second finish of
// the same race); and a whole race run headless to its finish.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Game/ComHorseF.h"
#include "Game/DataProcF.h"
#include "Game/EngineRaceScene.h"
#include "Game/HorseInfoF.h"
#include "Game/MainF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Game/WinHorseF.h"
#include "Platform/ScriptRuntime/ScriptException.h"
#include "Tests/Game/DataStoreTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/Race/RaceDriver.h"

namespace racefinishtests
{
using H = HorseInfoF;

// A seed as the racing server sends one: every three-digit window of it is
// the same draw, "000" giving 0.001 (every r(n) 0) and "999" giving 0.999
// (every r(n) n - 1 for the small n of the rules).
vx::String RepeatedSeed(char digit) { return vx::String(std::string(120, digit)); }

// The race state every test starts from: eight runners home in gate order,
// a tenth of a second apart, the player's runner in gate 3 ridden by the
// computer with no hired jockey.
void ResetRace()
{
    RunV::ClassInit();
    for (int32_t p = 1; p <= 8; ++p)
    {
        (*RunV::gRacRunResult)[p] = p;
        (*RunV::gRacRunTime)[p] = 70000 + 100 * p;
        (*RunV::gRacUserID)[p] = 100 + p;
        (*RunV::gRacComputerControl)[p] = true;
        (*RunV::gRacRunTopPower)[p] = 400;
        (*RunV::gRacRunCurTopPower)[p] = 0.0f;
        (*RunV::gRacRunWinDistance)[p] = 200;
    }
    RunV::gRacUserControlHorse = 3;
}

// The race of the programme by number, with its class and international
// mark as the race set-up takes them from the table.
void Race(int32_t n)
{
    RunV::gRacNo = n;
    RunV::gRacClass = int32_t(PubF::Val(ComHorseF::getRaceListValue(n, 6)));
    RunV::gRacINT = int32_t(PubF::Val(ComHorseF::getRaceListValue(n, 7)));
}

// Places by gate (element 0 the winner's) and times by place.
void Finish(const std::vector<int32_t>& gates, const std::vector<int64_t>& times)
{
    for (size_t p = 0; p < gates.size(); ++p)
    {
        (*RunV::gRacRunResult)[int32_t(p) + 1] = gates[p];
        (*RunV::gRacRunTime)[gates[p]] = times[p];
    }
}

// The player's runner (gate 3) home in place, the others in gate order, a
// tenth of a second apart from 70 s on.
void PlayerPlaced(int32_t place)
{
    std::vector<int32_t> gates = {1, 2, 4, 5, 6, 7, 8};
    gates.insert(gates.begin() + (place - 1), 3);
    Finish(gates, {70000, 70100, 70200, 70300, 70400, 70500, 70600, 70700});
}

// The first computer jockey of the table whose share is percent.
int32_t JockeyWithShare(int32_t percent)
{
    for (int32_t j = 1; j < ComHorseF::kJockeySlots; ++j)
        if (int32_t(PubF::Val(ComHorseF::getJockeyValue(j, 5))) == percent)
            return j;
    return 0;
}

// --- Section times and tournament lists -------------------------------------

class RaceFinishStart : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ResetRace();
        WinHorseF::gWinHorseRun = true;
        MainF::gWinHorseResultList = "";
        MainF::gWinHorseResultTime = "";
    }
    void TearDown() override
    {
        WinHorseF::gWinHorseRun = false;
        MainF::gWinHorseResultList = "";
        MainF::gWinHorseResultTime = "";
        RunV::ClassInit();
        GameTest::TearDown();
    }
    MainF main;
};

struct SectionCase
{
    const char* name;
    int64_t winner;
    int64_t before[6];
    int64_t after[6];
};

TEST_F(RaceFinishStart, TheLastSectionRunTakesTheWinnersTimeLessTheOthersTo10Milliseconds)
{
    const SectionCase cases[] = {
        {"the example: case 2", 95238, {24567, 23456, 23999, 23300, 0, 0}, {24567, 23456, 23999, 23230, 0, 0}},
        {"case 1: three sections", 61234, {24567, 23456, 13000, 0, 0, 0}, {24567, 23456, 13220, 0, 0, 0}},
        {"case 2 with no third section", 70000, {24000, 23000, 0, 23300, 0, 0}, {24000, 23000, 0, 23000, 0, 0}},
        {"case 3: five sections", 120005, {24001, 23002, 23003, 23004, 25000, 0}, {24001, 23002, 23003, 23004, 27000, 0}},
        {"case 4: all six", 144009, {24009, 24008, 24007, 24006, 24005, 24004}, {24009, 24008, 24007, 24006, 24005, 24000}},
        {"none applies", 50000, {24000, 23000, 0, 0, 0, 0}, {24000, 23000, 0, 0, 0, 0}},
        // A race the time limit ended with nobody home: the winner's time
        // is below 0 and no section is made to add up to it.
        {"no winner's time", -1, {24000, 23000, 23300, 23400, 0, 0}, {24000, 23000, 23300, 23400, 0, 0}},
    };
    for (const SectionCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetRace();
        (*RunV::gRacRunResult)[1] = 5;
        (*RunV::gRacRunResult)[5] = 1;
        (*RunV::gRacRunTime)[5] = c.winner;
        for (int32_t k = 1; k <= 6; ++k)
            (*RunV::gRacTime)[k] = c.before[k - 1];
        main.RacingResult_Start();
        int64_t tenths = 0;
        for (int32_t k = 1; k <= 6; ++k)
        {
            EXPECT_EQ((*RunV::gRacTime)[k], c.after[k - 1]) << "section " << k;
            tenths += (*RunV::gRacTime)[k] / 10;
        }
        if (c.winner > 0 && c.before[2] + c.before[3] + c.before[4] + c.before[5] > 0)
        {
            EXPECT_EQ(tenths, c.winner / 10);
        }
    }
}

TEST_F(RaceFinishStart, ATournamentRaceWritesBothListsInPlaceOrderAndClearsTheSeed)
{
    Finish({4, 7, 1, 2, 3, 5, 6, 8}, {61234, 61410, 62000, 62100, 62200, 62300, 62400, 62500});
    (*RunV::gRacUserID)[4] = 1203;
    (*RunV::gRacUserID)[7] = 77;
    (*RunV::gRacUserID)[1] = 5;
    PubF::gRndSeed = RepeatedSeed('7');
    main.RacingResult_Start();
    EXPECT_EQ(U8(PubF::gRndSeed), "");
    EXPECT_EQ(U8(PubF::DecodeStr(MainF::gWinHorseResultList)), "1203/77/5/102/103/105/106/108/");
    EXPECT_EQ(U8(PubF::DecodeStr(MainF::gWinHorseResultTime)),
              "61234/61410/62000/62100/62200/62300/62400/62500/");
    // The finish processing did not run.
    EXPECT_FALSE(main.lRaceFinishDone);
    EXPECT_EQ(U8(main.lHorseChange), "");
    EXPECT_EQ(RunV::gResultRunNo, 0);
}

// --- The rating rule ----------------------------------------------------------

class RatingRule : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        RunV::ClassInit();
    }
    void TearDown() override
    {
        RunV::ClassInit();
        GameTest::TearDown();
    }
};

struct RatingCase
{
    const char* name;
    int32_t raceClass, place, rating, g1, g2, g3;
    int64_t margin;
    float left, start;
    int32_t lowDraws, highDraws;  // the new rating with every r(n) 0, and n - 1
};

TEST_F(RatingRule, PlaceMarginPowerLeftAndTheClassDeductionWithinTheLimits)
{
    const RatingCase cases[] = {
        {"win, widest margin, most power left", 6, 1, 100, 0, 0, 0, 1200, 280, 400, 115, 116},
        {"win by a nose, little power left", 6, 1, 100, 0, 0, 0, 30, 50, 400, 106, 105},
        {"win: margin 1100 gives 4", 6, 1, 100, 0, 0, 0, 1100, 0, 400, 111, 111},
        {"win: margin 851 gives 4", 6, 1, 100, 0, 0, 0, 851, 0, 400, 111, 111},
        {"win: margin 701 gives 3", 6, 1, 100, 0, 0, 0, 701, 0, 400, 110, 110},
        {"win: margin 551 gives 2", 6, 1, 100, 0, 0, 0, 551, 0, 400, 109, 109},
        {"win: margin 401 gives 1", 6, 1, 100, 0, 0, 0, 401, 0, 400, 108, 108},
        {"win: margin 400 gives 0", 6, 1, 100, 0, 0, 0, 400, 0, 400, 107, 107},
        {"win: margin 50 gives 0", 6, 1, 100, 0, 0, 0, 50, 0, 400, 107, 107},
        {"win: margin 49 loses", 6, 1, 100, 0, 0, 0, 49, 0, 400, 106, 105},
        {"win: over half the power left", 6, 1, 100, 0, 0, 0, 400, 220, 400, 109, 111},
        {"win: over 0.4", 6, 1, 100, 0, 0, 0, 400, 180, 400, 108, 110},
        {"win: over 0.3", 6, 1, 100, 0, 0, 0, 400, 140, 400, 107, 108},
        {"win: a quarter gives nothing", 6, 1, 100, 0, 0, 0, 400, 100, 400, 107, 107},
        // No top power at the start: no share of it is left.
        {"win: no top power at the start", 6, 1, 100, 0, 0, 0, 400, 100, 0, 107, 107},
        {"win: no top power at all", 6, 1, 100, 0, 0, 0, 400, 0, 0, 107, 107},
        {"win: power left not a number", 6, 1, 100, 0, 0, 0, 400, NAN, 400, 107, 107},
        {"second, class 6, proven", 6, 2, 100, 0, 0, 1, 0, 0, 400, 102, 104},
        {"second, class 6, unproven", 6, 2, 100, 0, 0, 0, 0, 0, 400, 101, 102},
        {"third, class 7 with one class-7 win", 7, 3, 100, 0, 1, 0, 0, 0, 400, 100, 100},
        {"third, class 7 with two", 7, 3, 100, 0, 2, 0, 0, 0, 400, 101, 102},
        {"fourth, class 8, proven", 8, 4, 100, 1, 0, 0, 0, 0, 400, 100, 99},
        {"fifth, class 8, unproven", 8, 5, 100, 0, 0, 0, 0, 0, 400, 99, 97},
        {"sixth, class 9: no deduction", 9, 6, 100, 0, 0, 0, 0, 0, 400, 98, 96},
        {"seventh, proven", 6, 7, 100, 0, 0, 1, 0, 0, 400, 97, 95},
        {"last, unproven: at most -7", 7, 8, 100, 0, 0, 0, 0, 0, 400, 95, 93},
        {"place 0 counts as last", 6, 0, 100, 0, 0, 1, 0, 0, 400, 96, 94},
        {"place 9 counts as last", 6, 9, 100, 0, 0, 1, 0, 0, 400, 96, 94},
        {"rated 200 wins", 6, 1, 200, 0, 0, 0, 1200, 400, 400, 200, 200},
        {"rated 60 comes last", 7, 8, 60, 0, 0, 0, 0, 0, 400, 60, 60},
        {"a rating above the range comes back into it", 6, 5, 250, 0, 0, 1, 0, 0, 400, 200, 200},
    };
    for (const RatingCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        RunV::gRacClass = c.raceClass;
        PubF::gRndSeed = RepeatedSeed('0');
        EXPECT_EQ(MainF::getAddPoint(c.place, c.rating, c.g1, c.g2, c.g3, c.margin, c.left, c.start), c.lowDraws);
        PubF::gRndSeed = RepeatedSeed('9');
        EXPECT_EQ(MainF::getAddPoint(c.place, c.rating, c.g1, c.g2, c.g3, c.margin, c.left, c.start), c.highDraws);
    }
}

TEST_F(RatingRule, NoRaceMovesTheRatingBeyondItsLimitsAndAWinAlwaysBeatsALoss)
{
    const int64_t margins[] = {-5, 0, 49, 50, 400, 401, 700, 1101, 5000};
    const float lefts[] = {0.0f, 100.0f, 130.0f, 250.0f, 400.0f};
    for (int32_t raceClass = 6; raceClass <= 9; ++raceClass)
        for (int32_t place = 1; place <= 8; ++place)
            for (int64_t margin : margins)
                for (float left : lefts)
                    for (const std::string pattern : {"0", "9", "5", "318", "907"})
                    {
                        RunV::gRacClass = raceClass;
                        std::string seed;
                        while (seed.size() < 120)
                            seed += pattern;
                        PubF::gRndSeed = vx::String(seed);
                        const int32_t rating = MainF::getAddPoint(place, 120, 0, 1, 0, margin, left, 400.0f);
                        const int32_t change = rating - 120;
                        EXPECT_GE(change, place == 1 ? 5 : -7) << "class " << raceClass << " place " << place;
                        EXPECT_LE(change, place == 1 ? 16 : 4) << "class " << raceClass << " place " << place;
                    }
}

TEST_F(RatingRule, TheSameSeedGivesTheSameRating)
{
    RunV::gRacClass = 7;
    const vx::String seed = "3141592653589793238462643383279502884197169399375105820974944592307816406286208998628034825342117067";
    std::vector<int32_t> first, second;
    for (std::vector<int32_t>* run : {&first, &second})
    {
        PubF::gRndSeed = seed;
        for (int32_t place = 1; place <= 8; ++place)
            run->push_back(MainF::getAddPoint(place, 110, 0, 0, 0, 30, 150.0f, 400.0f));
    }
    EXPECT_EQ(first, second);
}

// --- The finish processing over a store ---------------------------------------

// The engine's preferences store recording, in order, every record written
// (by the name of the key that holds it when the finish is over) and every
// commit; and the device's random source in three stretches: the finish's
// own draws until it first reads or writes the store (every rule's draw
// comes before the best-time record is read), the store's draws from then
// on (keys, fillers, scrambling), the draws after the commit.
class RaceFinishProcess : public DataStoreTest
{
protected:
    void SetUp() override
    {
        DataStoreTest::SetUp();
        RunV::ClassInit();
        ComHorseF::ClassInit();
        ComHorseF::LoadAll();
        PubF::gLang = 1;
        H::ChangeLang();
        WinHorseF::gWinHorseRun = false;
        ResetMainF();

        auto state = m_State;
        GameEngine& engine = GetGameEngine();
        engine.randomValue = [state] {
            if (!state->armed)
                return std::uniform_real_distribution<float>(0.0f, 1.0f)(state->stream);
            if (!state->touched)
            {
                const size_t i = state->drawn++;
                return i < state->script.size() ? state->script[i] : state->before;
            }
            return state->commits == 0 ? 0.25f : state->after;
        };
        auto set = engine.prefsSetString;
        engine.prefsSetString = [state, set](const vx::String& key, const vx::String& value) {
            if (state->armed)
            {
                state->written.push_back(key);
                state->creditsAtWrite.push_back(H::gCredits);
                state->touched = true;
            }
            set(key, value);
        };
        auto has = engine.prefsHasKey;
        engine.prefsHasKey = [state, has](const vx::String& key) {
            state->touched = state->touched || state->armed;
            return has(key);
        };
        auto get = engine.prefsGetString;
        engine.prefsGetString = [state, get](const vx::String& key, const vx::String& defaultValue) {
            state->touched = state->touched || state->armed;
            return get(key, defaultValue);
        };
        auto save = engine.prefsSave;
        engine.prefsSave = [state, save] {
            if (state->armed)
            {
                state->written.push_back("commit");
                ++state->commits;
            }
            save();
        };

        // The player's horse in slot 1, rising (race 5 of a period that
        // rises for 10 races and peaks for 5 more), then a fresh store
        // holding the player with 1000 credits.
        racedriver::SetDefaultPlayerHorse();
        H::gUserFirst = 0;
        const int32_t h = 1;
        (*H::gHORID)[h] = 4321;
        (*H::gHORPoint)[h] = 100;
        (*H::gHORWeight)[h] = 1100;
        (*H::gHORMaxSpeed)[h] = 950;
        (*H::gHORBMaxSpeed)[h] = 1000;
        (*H::gHORTopPower)[h] = 300;
        (*H::gHORBTopPower)[h] = 400;
        (*H::gHORAllowTrain)[h] = 20;
        (*H::gHORBAllowTrain)[h] = 30;
        (*H::gHORStarting)[h] = 40;
        (*H::gHORTurnRound)[h] = 40;
        (*H::gHORControl)[h] = 40;
        (*H::gHORAddMaxSpeed)[h] = 12;
        (*H::gHORAddTopPower)[h] = 8;
        (*H::gHORisRacing)[h] = 1;
        (*H::gHORSpecialTrain)[h] = PubF::EncodeStr("7");
        H::getUIKey();
        H::gCredits = 1000;
        H::SaveHorseInfo(h);
        H::SaveUserInfo();
        H::SaveSecurityInfo();
        H::SaveSystemInfo();
        H::DataSave();

        ResetRace();
        Race(7);
    }
    void TearDown() override
    {
        ResetMainF();
        WinHorseF::gWinHorseRun = false;
        RunV::ClassInit();
        H::ClassInit();
        PubF::gLang = 0;
        DataStoreTest::TearDown();
    }
    static void ResetMainF()
    {
        MainF::gWinActualCredits = 0;
        MainF::gHaveCreditsX2 = 0;
        MainF::gWinHorseResultList = "";
        MainF::gWinHorseResultTime = "";
    }

    // Every r(n) of the finish before its first write: 0 with 0, n - 1 with
    // 0.9999; the draws after the commit likewise.
    void Draws(float before, float after = 0.0f)
    {
        m_State->before = before;
        m_State->after = after;
        m_State->script.clear();
    }
    // The finish's own draws in order (then before for the rest of them,
    // until it first reads or writes the store).
    void ScriptDraws(std::vector<float> script, float before)
    {
        Draws(before);
        m_State->script = std::move(script);
    }
    // The draws the last finish made before it touched the store.
    size_t DrawsBeforeTheStore() const { return m_State->drawn; }
    // Runs the finish as the race state machine does.
    void RunFinish(MainF& main)
    {
        m_State->armed = true;
        m_State->written.clear();
        m_State->creditsAtWrite.clear();
        m_State->commits = 0;
        m_State->touched = false;
        m_State->drawn = 0;
        main.RacingResult_Start();
    }
    void RunFinish() { RunFinish(main); }

    // The records written since the last finish began, by name.
    std::vector<std::string> Written() const
    {
        std::vector<std::string> names;
        for (const vx::String& key : m_State->written)
        {
            const int32_t n = RunV::gRacNo;
            if (key == vx::String("commit"))
                names.push_back("commit");
            else if (key == (*H::gSaveHorseKey)[1])
                names.push_back("horse");
            else if (key == H::gSaveUserKey)
                names.push_back("user");
            else if (n >= 1 && n <= 60 && key == (*H::gSaveUserRecKey)[n])
                names.push_back("owner best time");
            else if (n >= 1 && n <= 60 && key == (*H::gSaveUserJRecKey)[n])
                names.push_back("jockey best time");
            else if (key == H::gSaveSecurityKey)
                names.push_back("security");
            else if (key == H::gSaveUIKey)
                names.push_back("directory");
            else
                names.push_back(U8(key));
        }
        return names;
    }
    int Commits() const { return m_State->commits; }

    // A number field of the stored record under key.
    int64_t StoredNumber(const vx::String& key, int32_t field) const
    {
        return int64_t(PubF::Val(vx::String(StoredFields(key).at(size_t(field)))));
    }
    // The credit copies of the user, security and directory records.
    std::vector<int64_t> StoredCredits() const
    {
        return {StoredNumber(H::gSaveUserKey, 4), StoredNumber(H::gSaveSecurityKey, 2),
                StoredNumber(H::gSaveUIKey, 185)};
    }

    // Sets the stored best time of race n on one side.
    static void StoreBestTime(int32_t n, bool jockeySide, int64_t time)
    {
        (*(jockeySide ? H::gUserJRaceTime : H::gUserRaceTime))[n] = time;
        (*(jockeySide ? H::gUserJHORID : H::gUserHORID))[n] = 77;
        if (jockeySide)
            H::SaveUserJRecord(n, false);
        else
            H::SaveUserRecord(n, false);
        H::DataSave();
        // The finish reads it back from the store.
        (*(jockeySide ? H::gUserJRaceTime : H::gUserRaceTime))[n] = 0;
    }

    static int32_t Horse(const vx::Ref<vx::Array<int32_t>>& field) { return (*field)[1]; }

    struct State
    {
        bool armed = false, touched = false;
        float before = 0.0f, after = 0.0f;
        std::vector<float> script;
        size_t drawn = 0;
        std::vector<vx::String> written;
        // The credits in memory as each record was written.
        std::vector<int64_t> creditsAtWrite;
        int commits = 0;
        std::mt19937 stream{20261219u};
    };
    std::shared_ptr<State> m_State = std::make_shared<State>();
    MainF main;
};

TEST_F(RaceFinishProcess, AWinAsOwnerAppliesEveryEffectAndSavesInOrder)
{
    Race(16);  // class 7, prize 150
    const int32_t jockey = JockeyWithShare(30);
    ASSERT_GT(jockey, 0);
    (*RunV::gRacUserJockeyID)[3] = jockey;
    Finish({3, 1, 2, 4, 5, 6, 7, 8}, {70123, 70200, 70300, 70400, 70500, 70600, 70700, 70800});
    (*RunV::gRacRunWinDistance)[3] = 600;
    (*RunV::gRacRunCurTopPower)[3] = 0.0f;
    H::gUserFirst = 10;
    H::gUserG2 = 3;
    H::SaveUserRecordStr();
    MainF::gHaveCreditsX2 = 1;
    PubF::gRndSeed = RepeatedSeed('9');
    Draws(0.0f);
    RunFinish();

    EXPECT_EQ(U8(PubF::gRndSeed), "");
    EXPECT_EQ(MainF::gHaveCreditsX2, 0);
    EXPECT_EQ(main.lOldHORPoint, 100);
    // +7, +2 for the margin, nothing for the power left.
    EXPECT_EQ(Horse(H::gHORPoint), 109);
    // The rising class-7 winner's speed loss with a draw of 0: the draws
    // came from the device, not from the race's seed of nines.
    EXPECT_EQ(Horse(H::gHORMaxSpeed), 944);
    EXPECT_EQ(Horse(H::gHORG2), 1);
    EXPECT_EQ(Horse(H::gHORFirst), 1);
    EXPECT_EQ(Horse(H::gHORLost), 0);
    EXPECT_EQ(Horse(H::gHORAgeRace), 6);
    EXPECT_EQ(Horse(H::gHORAgeTrain), 6);
    EXPECT_EQ(Horse(H::gHORAddMaxSpeed), 0);
    EXPECT_EQ(Horse(H::gHORAddTopPower), 0);
    EXPECT_EQ(Horse(H::gHORisRacing), 0);
    EXPECT_EQ(U8((*H::gHORWinCupRace)[1]), "16");
    // The owner's totals, not the jockey's.
    EXPECT_EQ(H::gUserFirst, 11);
    EXPECT_EQ(H::gUserG2, 4);
    EXPECT_EQ(H::gUserJFirst, 0);
    // The best time on the owner side, with the hired jockey.
    EXPECT_EQ(main.lSaveRecordTime, 2);
    EXPECT_EQ((*H::gUserRaceTime)[16], 70123);
    EXPECT_EQ((*H::gUserJockeyID)[16], jockey);
    EXPECT_EQ((*H::gUserHORID)[16], 4321);
    EXPECT_EQ((*H::gUserRaceTimeUpdate)[16], 1);
    // 150 less the jockey's 30 %.
    EXPECT_EQ(main.lWinCredits, 150);
    EXPECT_EQ(MainF::gWinActualCredits, 105);
    EXPECT_EQ(H::gCredits, 1105);
    EXPECT_EQ(StoredCredits(), (std::vector<int64_t>{1105, 1105, 1105}));
    EXPECT_EQ(StoredNumber((*H::gSaveHorseKey)[1], 3), 109);
    EXPECT_EQ(StoredNumber((*H::gSaveUserRecKey)[16], 3), 70123);
    // What the result request sends.
    EXPECT_EQ(RunV::gResultRunNo, 1);
    EXPECT_EQ(RunV::gResultHORID, 4321);
    EXPECT_EQ(RunV::gResultRaceTime, 70123);
    EXPECT_EQ(RunV::gResultJockeyID, jockey);

    EXPECT_EQ(Written(), (std::vector<std::string>{"horse", "user", "owner best time", "security", "directory",
                                                   "commit"}));
    // The prize is paid after the horse is saved and before every record
    // holding a copy of the credits.
    EXPECT_EQ(m_State->creditsAtWrite, (std::vector<int64_t>{1000, 1105, 1105, 1105, 1105}));
}

TEST_F(RaceFinishProcess, TheSaveOrderOfAJockeyWinAndOfARaceWithoutABestTime)
{
    // Ridden by the player: the jockey side.
    (*RunV::gRacComputerControl)[3] = false;
    PlayerPlaced(1);
    RunFinish();
    EXPECT_EQ(main.lSaveRecordTime, 1);
    EXPECT_EQ((*H::gUserJRaceTime)[7], 70000);
    EXPECT_EQ((*H::gUserJJockeyID)[7], 0);
    EXPECT_EQ((*H::gUserJHORID)[7], 4321);
    EXPECT_EQ(H::gUserJFirst, 1);
    EXPECT_EQ(H::gUserJG3, 1);
    EXPECT_EQ(H::gUserFirst, 0);
    EXPECT_EQ(RunV::gResultRaceTime, 70000);
    EXPECT_EQ(RunV::gResultJockeyID, 0);
    EXPECT_EQ(Written(), (std::vector<std::string>{"horse", "user", "jockey best time", "security", "directory",
                                                   "commit"}));
}

TEST_F(RaceFinishProcess, AnUnplacedRaceSavesNoBestTime)
{
    PlayerPlaced(5);
    RunFinish();
    EXPECT_EQ(Written(), (std::vector<std::string>{"horse", "user", "security", "directory", "commit"}));
}

TEST_F(RaceFinishProcess, DeadHeatsMoveThePlaceUpOneStepOnly)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> gates;
        std::vector<int64_t> times;
        int32_t place;
    };
    const Case cases[] = {
        {"listed second, same time as the winner", {1, 3, 2}, {70000, 70000, 70100}, 1},
        {"listed second, slower", {1, 3, 2}, {70000, 70010, 70100}, 2},
        {"three together, listed third", {1, 2, 3}, {70000, 70000, 70000}, 2},
        {"listed third, same time as the second", {1, 2, 3}, {70000, 70100, 70100}, 2},
        {"listed third, slower", {1, 2, 3}, {70000, 70100, 70110}, 3},
        {"listed fourth, same time as the third", {1, 2, 4, 3}, {70000, 70100, 70200, 70200}, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetRace();
        Race(7);
        std::vector<int32_t> gates = c.gates;
        std::vector<int64_t> times = c.times;
        for (int32_t g = 1; g <= 8; ++g)
            if (std::find(gates.begin(), gates.end(), g) == gates.end())
            {
                gates.push_back(g);
                times.push_back(71000 + g);
            }
        Finish(gates, times);
        (*H::gHORFirst)[1] = (*H::gHORSecond)[1] = (*H::gHORThird)[1] = (*H::gHORLost)[1] = 0;
        MainF finish;
        RunFinish(finish);
        EXPECT_EQ(RunV::gResultRunNo, c.place);
        EXPECT_EQ(Horse(H::gHORFirst), c.place == 1 ? 1 : 0);
        EXPECT_EQ(Horse(H::gHORSecond), c.place == 2 ? 1 : 0);
        EXPECT_EQ(Horse(H::gHORThird), c.place == 3 ? 1 : 0);
        EXPECT_EQ(Horse(H::gHORLost), c.place >= 4 ? 1 : 0);
        EXPECT_EQ(finish.lWinCredits, c.place == 1 ? 60 : c.place == 2 ? 12 : c.place == 3 ? 6 : 0);
    }
}

TEST_F(RaceFinishProcess, AWinInADeadHeatIsAWholeWinWithTheMarginOfTheGateListedFirst)
{
    Finish({1, 3, 2, 4, 5, 6, 7, 8}, {70000, 70000, 70100, 70200, 70300, 70400, 70500, 70600});
    (*RunV::gRacRunWinDistance)[1] = 0;
    (*RunV::gRacRunWinDistance)[3] = 1200;
    H::gPostFBGetCreditsTime = 2;
    Draws(0.0f, 0.5f);
    RunFinish();
    EXPECT_EQ(RunV::gResultRunNo, 1);
    // +7 and -1 for a margin below 50 (that of gate 1): not +5 of gate 3's.
    EXPECT_EQ(Horse(H::gHORPoint), 106);
    EXPECT_EQ(Horse(H::gHORG3), 1);
    EXPECT_EQ(U8((*H::gHORWinCupRace)[1]), "07");
    EXPECT_EQ(main.lWinCredits, 60);
    EXPECT_EQ(main.lSaveRecordTime, 2);
    EXPECT_EQ((*H::gUserRaceTime)[7], 70000);
    EXPECT_TRUE(H::gPostFBGetCredits);
}

TEST_F(RaceFinishProcess, FromFourthPlaceOnNothingIsWonAndAnOldOfferLapses)
{
    H::gPostFBGetCreditsTime = 3;
    StoreBestTime(7, false, 90000);
    for (int32_t place = 4; place <= 8; ++place)
    {
        SCOPED_TRACE("place " + std::to_string(place));
        ResetRace();
        Race(7);  // class 6
        PlayerPlaced(place);
        (*H::gHORPoint)[1] = 100;
        (*H::gHORG3)[1] = 0;
        (*H::gHORLost)[1] = 0;
        (*H::gHORSpecialTrain)[1] = PubF::EncodeStr("7");
        H::gCredits = 1000;
        Draws(0.9999f, 0.9999f);
        MainF finish;
        RunFinish(finish);
        EXPECT_EQ(finish.lWinCredits, 0);
        EXPECT_EQ(MainF::gWinActualCredits, 0);
        EXPECT_EQ(H::gCredits, 1000);
        EXPECT_EQ(Horse(H::gHORLost), 1);
        EXPECT_EQ(finish.lSaveRecordTime, 0);
        EXPECT_EQ(RunV::gResultRaceTime, 0);
        EXPECT_EQ(U8((*H::gHORSpecialTrain)[1]), "");
        EXPECT_FALSE(H::gPostFBGetCredits);
        EXPECT_EQ(H::gPostFBGetCreditsTime, 3);
        EXPECT_EQ(U8((*H::gHORWinCupRace)[1]), "");
        // The base change at its widest (-1, -1, -4, -5, -6) and the class
        // 6 deduction (-2), held at -7.
        const int32_t base[] = {0, 0, 0, 0, -1, -1, -4, -5, -6};
        EXPECT_EQ(Horse(H::gHORPoint), 100 + std::max(base[place] - 2, -7));
    }
    H::getUserRecord(7);
    EXPECT_EQ((*H::gUserRaceTime)[7], 90000);
}

TEST_F(RaceFinishProcess, TheBestTimeIsBeatenOnlyByAFasterTimeOrWhenNoneIsStored)
{
    struct Case
    {
        const char* name;
        bool jockeySide;
        int64_t stored, run;
        int32_t saved;
    };
    const Case cases[] = {
        {"owner: faster", false, 70500, 70400, 2},   {"owner: equal", false, 70400, 70400, 0},
        {"owner: slower", false, 70300, 70400, 0},   {"owner: none stored", false, 0, 99999, 2},
        {"jockey: faster", true, 70500, 70400, 1},   {"jockey: equal", true, 70400, 70400, 0},
        {"jockey: none stored", true, 0, 99999, 1},
        // A damaged record's time below 0 is no time run: it held the
        // race's best time for ever.
        {"owner: damaged, below 0", false, -5, 99999, 2}, {"jockey: damaged, below 0", true, -1, 99999, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetRace();
        Race(7);
        (*RunV::gRacComputerControl)[3] = !c.jockeySide;
        Finish({3, 1, 2, 4, 5, 6, 7, 8}, {c.run, c.run + 100, c.run + 200, c.run + 300, c.run + 400, c.run + 500,
                                          c.run + 600, c.run + 700});
        StoreBestTime(7, c.jockeySide, c.stored);
        MainF finish;
        RunFinish(finish);
        EXPECT_EQ(finish.lSaveRecordTime, c.saved);
        EXPECT_EQ(RunV::gResultRaceTime, c.saved != 0 ? c.run : 0);
        const int64_t best = (*(c.jockeySide ? H::gUserJRaceTime : H::gUserRaceTime))[7];
        EXPECT_EQ(best, c.saved != 0 ? c.run : c.stored);
    }
}

TEST_F(RaceFinishProcess, AWinnersTimeBelowZeroIsNoBestTime)
{
    // The time limit placed every runner: times -1, -2, ...
    Finish({3, 1, 2, 4, 5, 6, 7, 8}, {-1, -2, -3, -4, -5, -6, -7, -8});
    RunFinish();
    EXPECT_EQ(RunV::gResultRunNo, 1);
    EXPECT_EQ(main.lSaveRecordTime, 0);
    EXPECT_EQ((*H::gUserRaceTime)[7], 0);
    EXPECT_EQ(RunV::gResultRaceTime, 0);
}

TEST_F(RaceFinishProcess, PrizeByPlaceAndTheHiredJockeysShare)
{
    struct Case
    {
        const char* name;
        int32_t race, place, share;  // share -1: no hired jockey; -2: a number outside the table
        int32_t prize, paid;
    };
    const Case cases[] = {
        {"class 6 win", 7, 1, -1, 60, 60},
        {"class 6 second: twice the fee", 8, 2, -1, 16, 16},
        {"class 6 third: the fee", 8, 3, -1, 8, 8},
        {"class 7 win, 30 %", 16, 1, 30, 150, 105},
        {"class 7 third, 50 %", 16, 3, 50, 15, 7},
        {"class 8 second, 20 %", 45, 2, 20, 120, 96},
        {"international win, 10 %", 53, 1, 10, 800, 720},
        {"a jockey outside the table takes nothing", 16, 1, -2, 150, 150},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetRace();
        Race(c.race);
        PlayerPlaced(c.place);
        const int32_t jockey = c.share == -1 ? 0 : c.share == -2 ? 500 : JockeyWithShare(c.share);
        ASSERT_TRUE(c.share < 0 || jockey > 0);
        (*RunV::gRacUserJockeyID)[3] = jockey;
        H::getUserCredits();
        const int64_t before = H::gCredits;
        MainF finish;
        RunFinish(finish);
        EXPECT_EQ(finish.lWinCredits, c.prize);
        EXPECT_EQ(MainF::gWinActualCredits, c.paid);
        EXPECT_EQ(H::gCredits, before + c.paid);
        EXPECT_EQ(StoredCredits(), (std::vector<int64_t>(3, before + c.paid)));
    }
}

TEST_F(RaceFinishProcess, APrizeIsAddedToTheBalanceTheIntactCopiesAgreeOn)
{
    // The security record's copy of the credits is damaged: the user and
    // directory records still agree on 1000.
    enginePrefs.entries[std::u16string(H::gSaveSecurityKey.View())] = u"M damaged";
    PlayerPlaced(1);
    {
        ScopedLogCapture log;
        RunFinish();
    }
    EXPECT_EQ(H::gCredits, 1060);
    EXPECT_EQ(StoredCredits(), (std::vector<int64_t>{1060, 1060, 1060}));
}

struct ConditionCase
{
    const char* name;
    int32_t race, place, ageRace, rating, g1, g3, energy;
    // weight, speed, stamina, energy, start (cornering and temper alike)
    // with every r(n) 0, and with every r(n) n - 1
    int32_t low[5], high[5];
};

TEST_F(RaceFinishProcess, TheConditionChangesByCareerPhasePlaceAndClass)
{
    const ConditionCase cases[] = {
        {"rising, class-6 win", 7, 1, 5, 80, 0, 0, 20, {1094, 947, 280, 15, 40}, {1097, 945, 261, 15, 44}},
        {"rising, class-7 win", 16, 1, 5, 80, 0, 0, 20, {1094, 944, 260, 15, 40}, {1097, 942, 231, 15, 44}},
        {"rising, class-8 win", 33, 1, 5, 80, 0, 0, 20, {1094, 940, 250, 15, 40}, {1097, 938, 221, 15, 44}},
        {"rising, over-qualified class-6 win", 7, 1, 5, 80, 0, 2, 20, {1094, 938, 240, 15, 40}, {1097, 936, 211, 15, 44}},
        {"rising, not won", 7, 5, 5, 80, 0, 0, 20, {1094, 948, 285, 17, 40}, {1097, 946, 271, 17, 44}},
        {"peak, class-6 win", 7, 1, 12, 80, 0, 0, 20, {1092, 948, 285, 16, 40}, {1095, 946, 271, 16, 42}},
        {"peak, class-7 win", 16, 1, 12, 80, 0, 0, 20, {1092, 945, 270, 16, 40}, {1095, 943, 251, 16, 42}},
        {"peak, class-8 win", 33, 1, 12, 80, 0, 0, 20, {1092, 942, 260, 16, 40}, {1095, 940, 236, 16, 42}},
        {"peak, over-qualified class-8 win", 33, 1, 12, 131, 2, 0, 20, {1092, 940, 250, 16, 40}, {1095, 938, 221, 16, 42}},
        {"peak, not won", 7, 2, 12, 80, 0, 0, 20, {1092, 948, 288, 18, 40}, {1095, 946, 279, 18, 42}},
        {"declining, a win", 33, 1, 20, 80, 0, 0, 20, {1085, 939, 250, 12, 38}, {1090, 930, 200, 12, 35}},
        {"declining, last", 7, 8, 20, 80, 0, 0, 20, {1085, 939, 250, 12, 38}, {1090, 930, 200, 12, 35}},
        {"rising, international class-8 win rated 131: not over-qualified", 53, 1, 5, 131, 2, 0, 20,
         {1094, 940, 250, 15, 40}, {1097, 938, 221, 15, 44}},
        {"rising, over-trained win", 7, 1, 5, 80, 0, 0, -3, {1044, 927, 230, 0, 35}, {1067, 916, 161, 0, 30}},
    };
    for (const ConditionCase& c : cases)
        for (const bool high : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (high ? ", widest draws" : ", smallest draws"));
            ResetRace();
            Race(c.race);
            PlayerPlaced(c.place);
            (*H::gHORAgeRace)[1] = c.ageRace;
            (*H::gHORPoint)[1] = c.rating;
            (*H::gHORG1)[1] = c.g1;
            (*H::gHORG3)[1] = c.g3;
            (*H::gHORAllowTrain)[1] = c.energy;
            (*H::gHORWeight)[1] = 1100;
            (*H::gHORMaxSpeed)[1] = 950;
            (*H::gHORTopPower)[1] = 300;
            (*H::gHORStarting)[1] = (*H::gHORTurnRound)[1] = (*H::gHORControl)[1] = 40;
            Draws(high ? 0.9999f : 0.0f);
            MainF finish;
            RunFinish(finish);
            const int32_t* want = high ? c.high : c.low;
            EXPECT_EQ(Horse(H::gHORWeight), want[0]);
            EXPECT_EQ(Horse(H::gHORMaxSpeed), want[1]);
            EXPECT_EQ(Horse(H::gHORTopPower), want[2]);
            EXPECT_EQ(Horse(H::gHORAllowTrain), want[3]);
            EXPECT_EQ(Horse(H::gHORStarting), want[4]);
            EXPECT_EQ(Horse(H::gHORTurnRound), want[4]);
            EXPECT_EQ(Horse(H::gHORControl), want[4]);
            EXPECT_EQ(finish.lHorseChange.Length(), 14);
        }
}

TEST_F(RaceFinishProcess, AClass9WinCountsAsClass8ButTiresLikeAnyOtherClass)
{
    Race(7);
    RunV::gRacClass = 9;
    PlayerPlaced(1);
    H::gPostFBGetCreditsTime = 1;
    (*H::gHORPoint)[1] = 131;
    (*H::gHORG1)[1] = 2;
    (*H::gHORG3)[1] = 0;
    Draws(0.0f, 0.0f);
    RunFinish();
    EXPECT_EQ(Horse(H::gHORG1), 3);
    EXPECT_EQ(Horse(H::gHORG3), 0);
    EXPECT_EQ(H::gUserG1, 1);
    // Judged as any other class: 131 with no class-6 wins is not
    // over-qualified, and the row of any other class applies.
    EXPECT_EQ(Horse(H::gHORMaxSpeed), 947);
    EXPECT_EQ(Horse(H::gHORTopPower), 280);
    // The posting reward of a class-8 race needs no draw.
    EXPECT_TRUE(H::gPostFBGetCredits);
}

TEST_F(RaceFinishProcess, EveryValueStaysInItsRange)
{
    struct Case
    {
        const char* name;
        int32_t ageRace, weight, speed, stamina, energy, start, turn, control;
        float draws;
        int32_t want[7];  // weight, speed, stamina, energy, start, cornering, temper
    };
    const Case cases[] = {
        {"declining at the bottom", 20, 805, 901, 5, 2, 1, 79, 80, 0.9999f, {800, 900, 0, 0, 0, 74, 75}},
        {"rising at the top", 5, 1400, 1000, 400, 30, 78, 80, 77, 0.9999f, {1397, 996, 371, 27, 80, 80, 80}},
        {"over-trained at the bottom", 20, 1100, 920, 40, -50, 10, 5, 20, 0.9999f, {1060, 900, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetRace();
        Race(7);
        PlayerPlaced(5);
        (*H::gHORAgeRace)[1] = c.ageRace;
        (*H::gHORWeight)[1] = c.weight;
        (*H::gHORMaxSpeed)[1] = c.speed;
        (*H::gHORTopPower)[1] = c.stamina;
        (*H::gHORAllowTrain)[1] = c.energy;
        (*H::gHORStarting)[1] = c.start;
        (*H::gHORTurnRound)[1] = c.turn;
        (*H::gHORControl)[1] = c.control;
        Draws(c.draws);
        MainF finish;
        RunFinish(finish);
        EXPECT_EQ(Horse(H::gHORWeight), c.want[0]);
        EXPECT_EQ(Horse(H::gHORMaxSpeed), c.want[1]);
        EXPECT_EQ(Horse(H::gHORTopPower), c.want[2]);
        EXPECT_EQ(Horse(H::gHORAllowTrain), c.want[3]);
        EXPECT_EQ(Horse(H::gHORStarting), c.want[4]);
        EXPECT_EQ(Horse(H::gHORTurnRound), c.want[5]);
        EXPECT_EQ(Horse(H::gHORControl), c.want[6]);
    }
}

TEST_F(RaceFinishProcess, TheChangeMarksFollowTheValuesInTheirOrder)
{
    // Rising, won: speed, stamina and energy fall, start, cornering and
    // temper keep 40 with draws of 0, the weight falls.
    PlayerPlaced(1);
    Draws(0.0f);
    RunFinish();
    EXPECT_EQ(U8(main.lHorseChange), "2~2~0~0~0~2~2~");

    // Widest draws raise start, cornering and temper; a horse with no
    // energy left keeps 0.
    ResetRace();
    Race(7);
    PlayerPlaced(1);
    (*H::gHORAllowTrain)[1] = 0;
    (*H::gHORStarting)[1] = 40;
    (*H::gHORTurnRound)[1] = 80;
    Draws(0.9999f);
    MainF second;
    RunFinish(second);
    EXPECT_EQ(U8(second.lHorseChange), "2~2~1~0~1~0~2~");
}

TEST_F(RaceFinishProcess, AgeingATenthOfAYearARace)
{
    struct Case
    {
        int32_t ageTrain, age, wantTrain, wantAge;
    };
    const Case cases[] = {{0, 4, 6, 4}, {53, 4, 59, 4}, {54, 4, 0, 5}, {59, 4, 5, 5}, {54, 10, 0, 10}, {54, 9, 0, 10}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("training age " + std::to_string(c.ageTrain) + ", age " + std::to_string(c.age));
        ResetRace();
        Race(7);
        (*H::gHORAgeTrain)[1] = c.ageTrain;
        (*H::gHORAge)[1] = c.age;
        (*H::gHORAgeRace)[1] = 5;
        MainF finish;
        RunFinish(finish);
        EXPECT_EQ(Horse(H::gHORAgeTrain), c.wantTrain);
        EXPECT_EQ(Horse(H::gHORAge), c.wantAge);
        EXPECT_EQ(Horse(H::gHORAgeRace), 6);
    }
}

TEST_F(RaceFinishProcess, EquipmentLevelsRiseOnAnEvenDrawUpToFive)
{
    (*H::gHORItemALevel)[1] = 0;
    (*H::gHORItemBLevel)[1] = 4;
    (*H::gHORItemCLevel)[1] = 5;
    (*H::gHORItemDLevel)[1] = 2;
    Draws(0.9999f);
    RunFinish();
    EXPECT_EQ(Horse(H::gHORItemALevel), 1);
    EXPECT_EQ(Horse(H::gHORItemBLevel), 5);
    EXPECT_EQ(Horse(H::gHORItemCLevel), 5);
    EXPECT_EQ(Horse(H::gHORItemDLevel), 3);

    ResetRace();
    Race(7);
    Draws(0.0f);
    MainF second;
    RunFinish(second);
    EXPECT_EQ(Horse(H::gHORItemALevel), 1);
    EXPECT_EQ(Horse(H::gHORItemDLevel), 3);
}

TEST_F(RaceFinishProcess, ASpecialTrainingOfferOnlyAfterAWinThatIsNotOverQualified)
{
    struct Case
    {
        const char* name;
        int32_t race, place, rating, g1, g3;
        float draws;
        const char* offer;
    };
    const Case cases[] = {
        {"a win, r(3) = 1, r(20) = 8", 7, 1, 80, 0, 0, 0.42f, "1"},
        {"a win, r(3) = 1, r(20) = 9, j = 2", 7, 1, 80, 0, 0, 0.46f, "18"},
        {"a win, r(3) = 0", 7, 1, 80, 0, 0, 0.1f, ""},
        {"a win, r(3) = 2", 7, 1, 80, 0, 0, 0.9f, ""},
        {"an over-qualified class-6 win", 7, 1, 80, 0, 2, 0.42f, ""},
        {"an over-qualified class-8 win", 33, 1, 131, 2, 0, 0.42f, ""},
        {"rated 130: not over-qualified", 33, 1, 130, 2, 0, 0.42f, "1"},
        {"the same horse in an international race", 53, 1, 131, 2, 0, 0.42f, "1"},
        {"second", 7, 2, 80, 0, 0, 0.42f, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetRace();
        Race(c.race);
        PlayerPlaced(c.place);
        (*H::gHORPoint)[1] = c.rating;
        (*H::gHORG1)[1] = c.g1;
        (*H::gHORG3)[1] = c.g3;
        (*H::gHORSpecialTrain)[1] = PubF::EncodeStr("7");
        Draws(c.draws);
        MainF finish;
        RunFinish(finish);
        const vx::String stored = (*H::gHORSpecialTrain)[1];
        EXPECT_EQ(U8(stored.Length() == 0 ? vx::String("") : PubF::DecodeStr(stored)), c.offer);
    }
}

TEST_F(RaceFinishProcess, EverySpecialTrainingItemIsOfferedForTheDrawsThatGiveIt)
{
    // A class-6 win that is not over-qualified. The offer's draws are the
    // finish's last before the store: r(3), then r(20), then r(3) for the
    // item when r(20) picks none by itself, then the two of the item's
    // scrambling. With every draw 0.42, r(3) = 1 and r(20) = 8 give "1":
    // the draws before the offer are all but the last four.
    const auto win = [this](std::vector<float> script) {
        ResetRace();
        Race(7);
        PlayerPlaced(1);
        // Each case's win is the horse's first in its class.
        (*H::gHORPoint)[1] = 80;
        (*H::gHORG3)[1] = 0;
        (*H::gHORSpecialTrain)[1] = PubF::EncodeStr("7");
        ScriptDraws(std::move(script), 0.42f);
        MainF finish;
        RunFinish(finish);
        const vx::String stored = (*H::gHORSpecialTrain)[1];
        return U8(stored.Length() == 0 ? vx::String("") : PubF::DecodeStr(stored));
    };
    ASSERT_EQ(win({}), "1");
    ASSERT_GE(DrawsBeforeTheStore(), 4u);
    const size_t rules = DrawsBeforeTheStore() - 4;

    struct Case
    {
        const char* name;
        std::vector<float> offer;  // r(3), r(20), r(3)
        const char* item;
    };
    const float kOffer = 0.5f;  // r(3) = 1
    const Case cases[] = {
        {"r(20) = 2", {kOffer, 2.5f / 20}, "3"},
        {"r(20) = 3", {kOffer, 3.5f / 20}, "3"},
        {"r(20) = 4", {kOffer, 4.5f / 20}, "2"},
        {"r(20) = 5", {kOffer, 5.5f / 20}, "2"},
        {"r(20) = 8", {kOffer, 8.5f / 20}, "1"},
        {"r(20) = 0, item draw 0", {kOffer, 0.0f, 0.1f}, "5"},
        {"r(20) = 1, item draw 0", {kOffer, 1.5f / 20, 0.0f}, "5"},
        {"r(20) = 9, item draw 1", {kOffer, 9.5f / 20, 0.5f}, "18"},
        {"r(20) = 6, item draw 2", {kOffer, 6.5f / 20, 0.9f}, "13"},
        {"r(20) = 19, item draw 2", {kOffer, 0.99f, 0.99f}, "13"},
        // The engine's random value can be 1 exactly: still below the end
        // of every range, r(20) = 19 and the item draw 2.
        {"r(20) and the item draw from 1", {kOffer, 1.0f, 1.0f}, "13"},
        {"the chance just above a third", {0.33334f, 8.5f / 20}, "1"},
        {"r(3) = 0", {0.2f, 8.5f / 20}, ""},
        // At or above the chance's limit: no offer, whatever follows.
        {"r(3) = 2, just at two thirds", {0.6667f, 8.5f / 20}, ""},
        {"r(3) from 1", {1.0f, 8.5f / 20}, ""},
        {"r(3) from a value above 1", {1.5f, 8.5f / 20}, ""},
        {"r(3) from a value that is no number", {std::numeric_limits<float>::quiet_NaN(), 8.5f / 20}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<float> script(rules, 0.42f);
        script.insert(script.end(), c.offer.begin(), c.offer.end());
        EXPECT_EQ(win(script), c.item);
        // The offer's draws came where the script put them.
        EXPECT_EQ(DrawsBeforeTheStore(), rules + (c.item == std::string("") ? 1 : c.offer.size() + 2));
    }
}

TEST_F(RaceFinishProcess, RacesWonKeepTheLatestHundredAndRace45MarksTheDerbyForAnyPlace)
{
    std::string wins;
    for (int i = 0; i < 100; ++i)
        wins += i % 2 == 0 ? "12" : "34";
    (*H::gHORWinCupRace)[1] = vx::String(wins);
    PlayerPlaced(1);
    RunFinish();
    const std::string after = U8((*H::gHORWinCupRace)[1]);
    EXPECT_EQ(after.size(), 200u);
    EXPECT_EQ(after, wins.substr(2) + "07");
    EXPECT_EQ(Horse(H::gHORRunDerby), 0);

    ResetRace();
    Race(45);
    PlayerPlaced(8);
    MainF derby;
    RunFinish(derby);
    EXPECT_EQ(Horse(H::gHORRunDerby), 1);
    EXPECT_EQ(U8((*H::gHORWinCupRace)[1]), after);
}

TEST_F(RaceFinishProcess, APostingRewardAfterAWinByClass)
{
    struct Case
    {
        const char* name;
        int32_t race, place, left;
        float after;
        bool reward;
    };
    const Case cases[] = {
        {"class 8: always", 33, 1, 2, 0.0f, true},
        {"international: always", 53, 1, 2, 0.0f, true},
        {"class 7, r(2) = 1", 16, 1, 2, 0.5f, true},
        {"class 7, r(2) = 0", 16, 1, 2, 0.4f, false},
        {"class 6, r(3) = 1", 7, 1, 2, 0.5f, true},
        {"class 6, r(3) = 2", 7, 1, 2, 0.7f, false},
        {"no rewards left", 33, 1, 0, 0.5f, false},
        {"second", 33, 2, 2, 0.5f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetRace();
        Race(c.race);
        PlayerPlaced(c.place);
        H::gPostFBGetCredits = false;
        H::gPostFBGetCreditsTime = c.left;
        Draws(0.0f, c.after);
        MainF finish;
        RunFinish(finish);
        EXPECT_EQ(H::gPostFBGetCredits, c.reward);
        EXPECT_EQ(H::gPostFBGetCreditsTime, c.left - (c.reward ? 1 : 0));
    }
}

TEST_F(RaceFinishProcess, ASecondFinishOfTheSameRaceChangesAndSavesNothing)
{
    Race(16);
    PlayerPlaced(1);
    H::gPostFBGetCreditsTime = 5;
    Draws(0.0f, 0.5f);
    RunFinish();
    EXPECT_EQ(Commits(), 1);
    const std::u16string horse = enginePrefs.entries.at(std::u16string((*H::gSaveHorseKey)[1].View()));
    const int32_t rating = Horse(H::gHORPoint);
    RunFinish();
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(Commits(), 0);
    EXPECT_EQ(H::gCredits, 1150);
    EXPECT_EQ(StoredCredits(), (std::vector<int64_t>(3, 1150)));
    EXPECT_EQ(Horse(H::gHORPoint), rating);
    EXPECT_EQ(Horse(H::gHORAgeRace), 6);
    EXPECT_EQ(Horse(H::gHORFirst), 1);
    EXPECT_EQ(H::gUserFirst, 1);
    EXPECT_EQ(H::gPostFBGetCreditsTime, 4);
    EXPECT_EQ(enginePrefs.entries.at(std::u16string((*H::gSaveHorseKey)[1].View())), horse);
}

TEST_F(RaceFinishProcess, ACommitThatFailsStillLeavesTheResultForTheBoardAndTheRequest)
{
    // The file store cannot write: its commit throws. The race stays in the
    // store's memory for the next commit; the result board and the result
    // request still get what this race did, and the failure still reaches
    // the script call's boundary.
    GameEngine& engine = GetGameEngine();
    auto save = engine.prefsSave;
    bool failing = true;
    engine.prefsSave = [&failing, save] {
        if (failing)
            throw vx::Exception(vx::String("Could not write PlayerPrefs.txt"));
        save();
    };
    Race(16);
    PlayerPlaced(2);
    RunV::gResultRunNo = 7;
    RunV::gResultHORID = 99;
    Draws(0.0f);
    EXPECT_THROW(RunFinish(), vx::Exception);
    EXPECT_EQ(U8(main.lHorseChange).size(), 14u);
    EXPECT_EQ(RunV::gResultRunNo, 2);
    EXPECT_EQ(RunV::gResultHORID, 4321);
    EXPECT_EQ(RunV::gResultRaceTime, 0);
    EXPECT_EQ(Horse(H::gHORSecond), 1);
    // The next frame's finish applies nothing again; the next commit that
    // works writes the race as a whole.
    EXPECT_NO_THROW(RunFinish());
    EXPECT_EQ(Horse(H::gHORSecond), 1);
    failing = false;
    H::DataSave();
    EXPECT_EQ(StoredNumber((*H::gSaveHorseKey)[1], 3), Horse(H::gHORPoint));
    EXPECT_EQ(StoredCredits(), (std::vector<int64_t>(3, 1030)));
}

TEST_F(RaceFinishProcess, AGateOrHorseOutsideTheRecordsChangesAndSavesNothing)
{
    struct Case
    {
        const char* name;
        int32_t gate, horse;
    };
    const Case cases[] = {{"gate 0", 0, 1}, {"gate 9", 9, 1}, {"horse 0", 3, 0}, {"horse 51", 3, 51}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ResetRace();
        Race(7);
        RunV::gRacUserControlHorse = c.gate;
        H::gCurHORNo = c.horse;
        PubF::gRndSeed = RepeatedSeed('5');
        MainF finish;
        ScopedLogCapture log;
        RunFinish(finish);
        EXPECT_EQ(log.Count("Race finish"), 1);
        EXPECT_EQ(U8(PubF::gRndSeed), "");
        EXPECT_EQ(Commits(), 0);
        EXPECT_EQ(Horse(H::gHORAgeRace), 5);
        EXPECT_EQ(H::gCredits, 1000);
        EXPECT_EQ(RunV::gResultRunNo, 0);
    }
    EXPECT_TRUE(Written().empty());
}

TEST_F(RaceFinishProcess, AFinishThatAppliesNothingLeavesNoResultOrPrizeOfTheRaceBefore)
{
    // A race won, with the best time, pays its prize. The next race of the
    // process (the race record is not made anew), whose finish has no horse
    // to apply it to, kept that race's result and prize: its result request
    // reported the win again, its board showed the prize and the server's
    // doubling of it paid it a second time.
    Race(16);
    PlayerPlaced(1);
    Draws(0.0f);
    RunFinish();
    ASSERT_GT(MainF::gWinActualCredits, 0);
    ASSERT_EQ(RunV::gResultRunNo, 1);
    ASSERT_EQ(RunV::gResultHORID, 4321);
    ASSERT_GT(RunV::gResultRaceTime, 0);
    const int64_t credits = H::gCredits;

    H::gCurHORNo = 0;
    MainF next;
    ScopedLogCapture log;
    RunFinish(next);
    EXPECT_EQ(log.Count("Race finish"), 1);
    EXPECT_EQ(MainF::gWinActualCredits, 0);
    EXPECT_EQ(next.lWinCredits, 0);
    EXPECT_EQ(RunV::gResultRunNo, 0);
    EXPECT_EQ(RunV::gResultHORID, 0);
    EXPECT_EQ(RunV::gResultJockeyID, 0);
    EXPECT_EQ(RunV::gResultRaceTime, 0);
    EXPECT_EQ(H::gCredits, credits);
    // The server doubles the prize of the result it was sent.
    H::gCurHORNo = 1;
    DataProcF::Result_UserRaceResult(vx::String(std::string("\x1F\x1F\x1FlPX2\x1F")));
    EXPECT_EQ(MainF::gHaveCreditsX2, 1);
    EXPECT_EQ(H::gCredits, credits);
}

TEST_F(RaceFinishProcess, AnOrdinaryRaceLeavesTheTournamentListsAndIsAppliedOnce)
{
    MainF::gWinHorseResultList = "earlier list";
    MainF::gWinHorseResultTime = "earlier times";
    RunFinish();
    EXPECT_EQ(U8(MainF::gWinHorseResultList), "earlier list");
    EXPECT_EQ(U8(MainF::gWinHorseResultTime), "earlier times");
    EXPECT_TRUE(main.lRaceFinishDone);
    EXPECT_EQ(Commits(), 1);
}

TEST_F(RaceFinishProcess, TheEngineSceneHandsTheFinishToTheRaceScreen)
{
    PlayerPlaced(1);
    m_State->armed = true;
    EngineRaceScene scene(main);
    scene.RacingResult_Start();
    EXPECT_TRUE(main.lRaceFinishDone);
    EXPECT_EQ(RunV::gResultRunNo, 1);
    EXPECT_EQ(Commits(), 1);
}

// The recording seam of a headless race that, like the engine's scene,
// hands the finish to the race screen.
class FinishingScene : public RecordingRaceScene
{
public:
    explicit FinishingScene(MainF& main) : m_Main(main) {}
    void RacingResult_Start() override
    {
        RecordingRaceScene::RacingResult_Start();
        m_Main.RacingResult_Start();
    }

private:
    MainF& m_Main;
};

TEST_F(RaceFinishProcess, AFinishFrameWhoseCommitFailsIsFollowedByTheReplayOnTheNextFrameAndNothingTwice)
{
    GameEngine& engine = GetGameEngine();
    auto save = engine.prefsSave;
    engine.prefsSave = [] { throw vx::Exception(vx::String("Could not write PlayerPrefs.txt")); };
    Race(16);
    PlayerPlaced(2);
    for (int32_t k = 1; k <= 6; ++k)
        (*RunV::gRacTime)[k] = 0;
    (*RunV::gRacTime)[1] = 24567;
    (*RunV::gRacTime)[2] = 23456;
    (*RunV::gRacTime)[3] = 13000;
    auto scene = std::make_shared<FinishingScene>(main);
    main.scene = scene;
    RunV::gRacMode = 1;
    RunV::gRacStatus = 9;
    Draws(0.0f);
    m_State->armed = true;
    // The failure ends the frame's script call before the replay.
    EXPECT_THROW(main.Step(45), vx::Exception);
    EXPECT_EQ(RunV::gRacMode, 1);
    const int64_t section = (*RunV::gRacTime)[3];
    EXPECT_EQ(section, (70000 / 10 - (2456 + 2345)) * 10);
    engine.prefsSave = save;
    // The next frame: the finish is not applied again, the sections stay,
    // the replay starts.
    EXPECT_NO_THROW(main.Step(45));
    EXPECT_EQ(RunV::gRacMode, 2);
    EXPECT_EQ((*RunV::gRacTime)[3], section);
    EXPECT_EQ(Horse(H::gHORSecond), 1);
    EXPECT_EQ(Horse(H::gHORAgeRace), 6);
    EXPECT_EQ(H::gCredits, 1030);
    int finishes = 0;
    for (const std::string& call : scene->calls)
        finishes += call == "RacingResult_Start" ? 1 : 0;
    EXPECT_EQ(finishes, 2);
}

TEST_F(RaceFinishProcess, AWholeRaceRunToItsFinishIsAppliedOnceAndSaved)
{
    racedriver::RaceSetup setup;
    setup.race = 16;
    setup.seed = "race-finish";
    setup.jockey = 1;
    racedriver::SetUp(setup);
    EXPECT_GT(PubF::Len(PubF::gRndSeed), 99);
    const int32_t gate = RunV::gRacUserControlHorse;
    auto scene = std::make_shared<FinishingScene>(main);
    main.scene = scene;
    m_State->armed = true;
    const racedriver::RaceRun run = racedriver::Run(main);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(std::count(scene->calls.begin(), scene->calls.end(), "RacingResult_Start"), 1);
    int32_t place = 0;
    for (int32_t p = 1; p <= 8 && place == 0; ++p)
        if ((*RunV::gRacRunResult)[p] == gate)
            place = p;
    ASSERT_GT(place, 0);
    EXPECT_TRUE(main.lRaceFinishDone);
    EXPECT_EQ(RunV::gResultRunNo <= place && RunV::gResultRunNo >= place - 1, true);
    EXPECT_EQ(U8(PubF::gRndSeed), "");
    EXPECT_EQ(Horse(H::gHORAgeRace), 6);
    EXPECT_EQ(Horse(H::gHORisRacing), 0);
    EXPECT_EQ(main.lHorseChange.Length(), 14);
    EXPECT_EQ(Commits(), 1);
    EXPECT_EQ(StoredNumber((*H::gSaveHorseKey)[1], 5), 6);
    // The replay was readied after the finish, in the same frame.
    EXPECT_EQ(RunV::gRacMode, 2);
}

// A damaged or edited record may hold a counter at its limit: a race
// leaves it there, where adding to it would wrap round to a negative count
// of races or wins.
TEST_F(RaceFinishProcess, CountersAtTheirLimitStayThereAfterARace)
{
    vx::Ref<vx::Array<int32_t>>* const horseCounters[] = {&H::gHORAgeRace, &H::gHORINT,    &H::gHORG1,
                                                          &H::gHORG2,      &H::gHORG3,     &H::gHORFirst,
                                                          &H::gHORSecond,  &H::gHORThird,  &H::gHORLost};
    int64_t* const userTotals[] = {&H::gUserINT,    &H::gUserG1,     &H::gUserG2,    &H::gUserG3,
                                   &H::gUserFirst,  &H::gUserSecond, &H::gUserThird, &H::gUserLost,
                                   &H::gUserJINT,   &H::gUserJG1,    &H::gUserJG2,   &H::gUserJG3,
                                   &H::gUserJFirst, &H::gUserJSecond, &H::gUserJThird, &H::gUserJLost};
    for (const int32_t place : {1, 2, 3, 5})
    {
        SCOPED_TRACE("place " + std::to_string(place));
        ResetRace();
        Race(7);
        PlayerPlaced(place);
        for (auto* counter : horseCounters)
            (**counter)[1] = INT32_MAX;
        (*H::gHORAgeTrain)[1] = INT32_MAX;
        (*H::gHORAge)[1] = 9;
        for (int64_t* total : userTotals)
            *total = INT64_MAX;
        MainF finish;
        RunFinish(finish);
        for (auto* counter : horseCounters)
            EXPECT_EQ(Horse(*counter), INT32_MAX);
        // The training age passed a year: the horse is a year older.
        EXPECT_EQ(Horse(H::gHORAgeTrain), INT32_MAX - 60);
        EXPECT_EQ(Horse(H::gHORAge), 10);
        for (int64_t* total : userTotals)
            EXPECT_EQ(*total, INT64_MAX);
        EXPECT_EQ(StoredNumber((*H::gSaveHorseKey)[1], 5), INT32_MAX);
    }
}

}
