// The field's hand-over from the race set-up to the race scene: every
// runner's values written into its scrambled hand-over text at the end of
// the set-up and taken back from it at the scene's start, so that values
// changed in memory in between are not raced; a damaged text (missing,
// changed, another gate's, of another shape, a number outside what the
// set-up gives, a change the scramble's code sum does not see) changes no
// gate at all; and whatever horses the set-up is given, its texts are
// taken over.
#include <algorithm>
#include <climits>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Game/MainF.h"
#include "Game/RaceListF.h"
#include "Game/WinHorseF.h"
#include "Tests/Game/RaceTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/Race/RaceDriver.h"

namespace
{
template <class A>
auto& At(A& array, int32_t g)
{
    return (*array)[g];
}

class FieldHandOver : public RaceTest
{
protected:
    void SetUp() override
    {
        RaceTest::SetUp();
        racedriver::SetDefaultPlayerHorse();
        RaceListF::ClassInit();
        WinHorseF::ClassInit();
        RunV::gRaceListSelectJockeyAI = 2;
        RunV::gRacNo = 20;
        RunV::gRacClass = int32_t(PubF::Val(ComHorseF::getRaceListValue(20, 6)));
        RunV::gRacINT = int32_t(PubF::Val(ComHorseF::getRaceListValue(20, 7)));
        PubF::gRndSeed = DigitSeed(160, "5772156649015328606");
        MainF::StartSinglePlayRun();
    }
    void TearDown() override
    {
        HorseInfoF::ClassInit();
        RaceListF::ClassInit();
        WinHorseF::ClassInit();
        RaceTest::TearDown();
    }
    // The texts of gates 0 to 8, to be put back after a damage.
    static std::vector<vx::String> Texts()
    {
        std::vector<vx::String> texts;
        for (int32_t g = 0; g <= 8; ++g)
            texts.push_back(At(RunV::gRacHORCheckStr, g));
        return texts;
    }
    static void PutBack(const std::vector<vx::String>& texts)
    {
        for (int32_t g = 0; g <= 8; ++g)
            At(RunV::gRacHORCheckStr, g) = texts[size_t(g)];
    }
    // One value of every kind the texts carry, gate by gate.
    static std::vector<std::string> Field()
    {
        std::vector<std::string> out;
        for (int32_t g = 1; g <= 8; ++g)
        {
            out.push_back(std::to_string(At(RunV::gRacComputerControl, g)));
            out.push_back(std::to_string(At(RunV::gRacUserID, g)));
            out.push_back(U8(At(RunV::gRacHORName, g)) + (At(RunV::gRacHORName, g).IsNull() ? "(unset)" : ""));
            out.push_back(std::to_string(At(RunV::gRacHORMaxSpeed, g)));
            out.push_back(std::to_string(At(RunV::gRacHORMaxPower, g)));
            out.push_back(std::to_string(At(RunV::gRacRunTopPower, g)));
            out.push_back(std::to_string(At(RunV::gRacRunLast100Click, g)));
        }
        return out;
    }
};

TEST_F(FieldHandOver, TheSceneRacesTheFieldAsTheSetUpLeftIt)
{
    const std::vector<std::string> setUp = Field();
    const int32_t player = RunV::gRacUserControlHorse;
    for (int32_t g = 1; g <= 8; ++g)
    {
        SCOPED_TRACE(g);
        // Scrambled: the text is not readable as it is kept.
        const vx::String& text = At(RunV::gRacHORCheckStr, g);
        ASSERT_GT(text.Length(), 0);
        EXPECT_EQ(U8(text).rfind("M ", 0), 0u);
        EXPECT_GT(PubF::DecodeStr(text).Length(), 0);
    }
    // What a memory editor would change between the set-up and the race.
    At(RunV::gRacHORMaxSpeed, player) = 2000;
    At(RunV::gRacHORMaxPower, player) = 1.0e9f;
    At(RunV::gRacRunTopPower, player) = 999;
    At(RunV::gRacHORName, player) = "Edited";
    At(RunV::gRacComputerControl, player) = true;
    At(RunV::gRacUserID, 2) = 123456789012345;
    At(RunV::gRacRunLast100Click, 7) = -3;
    ASSERT_NE(Field(), setUp);
    ScopedLogCapture log;
    EXPECT_TRUE(MainF::getRacingHorseFromCheckStr());
    EXPECT_EQ(Field(), setUp);
    EXPECT_TRUE(log.Lines().empty());
}

// Each damage is done to a field whose gate 1 was edited in memory: the
// edit stays, since no gate is taken over when any text is damaged.
TEST_F(FieldHandOver, ADamagedTextTakesNoGateOverAndNamesTheGate)
{
    const auto reEncoded = [](int32_t g, const std::function<std::string(std::string)>& edit) {
        const std::string plain = U8(PubF::DecodeStr(At(RunV::gRacHORCheckStr, g)));
        At(RunV::gRacHORCheckStr, g) = PubF::EncodeStr(vx::String(edit(plain)));
    };
    struct Case
    {
        const char* name;
        std::function<void()> damage;
        const char* logged;
    };
    const std::vector<Case> cases = {
        {"missing", [] { At(RunV::gRacHORCheckStr, 5) = ""; }, "gate 5 is missing"},
        {"one character changed",
         [] {
             std::u16string text(At(RunV::gRacHORCheckStr, 2).View());
             text[text.size() / 2] = char16_t(text[text.size() / 2] + 1);
             At(RunV::gRacHORCheckStr, 2) = vx::String(std::move(text));
         },
         "gate 2 does not unscramble"},
        {"two gates' texts swapped",
         [] { std::swap(At(RunV::gRacHORCheckStr, 3), At(RunV::gRacHORCheckStr, 4)); },
         "gate 3 is the text of another gate"},
        {"a field more", [&] { reEncoded(8, [](std::string p) { return p + "\x1F" "0"; }); }, "gate 8 holds"},
        {"a number that is none",
         [&] {
             reEncoded(6, [](std::string p) {
                 // The last field before the digest, the top power the
                 // race starts from.
                 const size_t digest = p.rfind('\x1F');
                 const size_t last = p.rfind('\x1F', digest - 1);
                 return p.substr(0, last + 1) + "12x" + p.substr(digest);
             });
         },
         "gate 6 holds no value of gRacRunTopPower"},
        {"a flag that is neither 0 nor 1",
         [&] {
             reEncoded(1, [](std::string p) {
                 const size_t flag = p.find('\x1F') + 1;
                 return p.substr(0, flag) + "2" + p.substr(flag + 1);
             });
         },
         "gate 1 holds no value of gRacComputerControl"},
        {"a text not in the digit form",
         [&] {
             reEncoded(4, [](std::string p) {
                 // The owner's name, the third field after the gate.
                 size_t at = 0;
                 for (int i = 0; i < 3; ++i)
                     at = p.find('\x1F', at) + 1;
                 return p.substr(0, at) + "Plain" + p.substr(p.find('\x1F', at));
             });
         },
         "gate 4 holds no value of gRacUserName"},
    };
    const vx::Ref<vx::Array<vx::String>> handedOver = RunV::gRacHORCheckStr;
    std::vector<vx::String> texts;
    for (int32_t g = 0; g <= 8; ++g)
        texts.push_back(At(RunV::gRacHORCheckStr, g));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int32_t g = 0; g <= 8; ++g)
            At(RunV::gRacHORCheckStr, g) = texts[size_t(g)];
        At(RunV::gRacHORMaxSpeed, 1) = 2000;
        c.damage();
        // (A text that does not unscramble is also reported by the
        // unscrambling, before the gate is named.)
        ScopedLogCapture log;
        EXPECT_FALSE(MainF::getRacingHorseFromCheckStr());
        EXPECT_EQ(At(RunV::gRacHORMaxSpeed, 1), 2000);
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_NE(log.Lines().back().find(c.logged), std::string::npos) << log.Lines().back();
    }
    // The undamaged texts still take the field over.
    for (int32_t g = 0; g <= 8; ++g)
        At(RunV::gRacHORCheckStr, g) = texts[size_t(g)];
    EXPECT_TRUE(MainF::getRacingHorseFromCheckStr());
    EXPECT_NE(At(RunV::gRacHORMaxSpeed, 1), 2000);
}

// The scramble's trailer holds the sum of the body's codes: raising one
// character and lowering another by as much leaves the sum, and the text
// unscrambles. Not one such change may be raced.
TEST_F(FieldHandOver, NoChangeThatKeepsTheCodeSumIsTakenOver)
{
    const std::vector<vx::String> texts = Texts();
    std::mt19937 random(2718);
    int edits = 0, unscrambled = 0;
    ScopedLogCapture log;
    for (int32_t g = 1; g <= 8 && edits < 1500; ++g)
    {
        const std::u16string text(texts[size_t(g)].View());
        // The body: after "M ", before the trailer's key number, sum,
        // digit count and start.
        const size_t digits = size_t(text[text.size() - 3] - u'0');
        const size_t bodyEnd = text.size() - 5 - digits;
        for (int k = 0; k < 200; ++k)
        {
            const size_t i = 2 + random() % (bodyEnd - 2), j = 2 + random() % (bodyEnd - 2);
            const int d = 1 + int(random() % 6);
            if (i == j || text[i] + d > 126 || text[j] - d < 28)
                continue;
            std::u16string edited = text;
            edited[i] = char16_t(edited[i] + d);
            edited[j] = char16_t(edited[j] - d);
            PutBack(texts);
            At(RunV::gRacHORCheckStr, g) = vx::String(edited);
            unscrambled += PubF::DecodeStr(vx::String(edited)).Length() > 0;
            At(RunV::gRacHORMaxSpeed, 1) = 2000;
            log.lines.clear();
            ++edits;
            ASSERT_FALSE(MainF::getRacingHorseFromCheckStr()) << "gate " << g << " characters " << i << ", " << j;
            ASSERT_EQ(At(RunV::gRacHORMaxSpeed, 1), 2000);
        }
    }
    EXPECT_GE(edits, 1000);
    EXPECT_EQ(unscrambled, edits) << "the code sum passes them all";
    PutBack(texts);
    EXPECT_TRUE(MainF::getRacingHorseFromCheckStr());
}

// Each number of the text, in the text's order (the gate number first).
std::vector<std::string> FieldNames()
{
#define VX_TEST_FIELD_NAME(type, name) #name,
    std::vector<std::string> names = {"gate", VX_RUNV_ENTRANTS(VX_TEST_FIELD_NAME) VX_RUNV_RIDING_PLAN(VX_TEST_FIELD_NAME)
                                                  "gRacRunTopPower"};
#undef VX_TEST_FIELD_NAME
    return names;
}

// A number outside what the set-up gives reaches no sum of the race, even
// in a text whose scramble and digest were made anew for it.
TEST_F(FieldHandOver, NumbersOutsideWhatTheSetUpGivesAreRefused)
{
    const std::vector<std::string> names = FieldNames();
    const auto with = [&](int32_t g, const std::string& name, const std::string& value) {
        std::string plain = U8(PubF::DecodeStr(At(RunV::gRacHORCheckStr, g)));
        const size_t index = size_t(std::find(names.begin(), names.end(), name) - names.begin());
        size_t at = 0;
        for (size_t k = 0; k < index; ++k)
            at = plain.find('\x1F', at) + 1;
        plain.replace(at, plain.find('\x1F', at) - at, value);
        At(RunV::gRacHORCheckStr, g) = PubF::EncodeStr(vx::String(plain));
    };
    struct Case
    {
        const char* field;
        std::string value;
    };
    const std::string nan = "nan", huge = std::to_string(INT_MAX), least = std::to_string(INT_MIN);
    const Case cases[] = {
        {"gRacHORMaxSpeed", huge},          {"gRacHORMaxSpeed", "993"},       {"gRacHORMaxSpeed", least},
        {"gRacHORTopPower", huge},          {"gRacRunTopPower", least},       {"gRacHORBTopPower", "-1"},
        {"gRacUserJockeyGrade", least},     {"gRacUserJockeyRM3", huge},      {"gRacHORStarting", "101"},
        {"gRacHORControl", huge},           {"gRacHORTurnRound", least},      {"gRacHORWeight", huge},
        {"gRacHORBWeight1", least},         {"gRacHORBWeight2", huge},        {"gRacHORWT", "115"},
        {"gRacHORRMPos", "0"},              {"gRacHORChance", "6"},           {"gRacHORRunningMethod", "5"},
        {"gRacHORAcceptHit", huge},         {"gRacHORNoofRace", least},       {"gRacHORAge", huge},
        {"gRacHORDistance", nan},           {"gRacHORDistance", "inf"},       {"gRacHORDistance", "999"},
        {"gRacHORMaxPower", "1e30"},        {"gRacHORMaxPower", "-inf"},      {"gRacHORMinDistance", huge},
        {"gRacUserBodyStyle", "1000001"},   {"gRacUserCapColour2", least},    {"gRacHORFoot", "2"},
        {"gRacRunLast100Click", huge},      {"gRacRunFirst400Pos", "-1"},     {"gRacHORHD", "6"},
    };
    const std::vector<vx::String> texts = Texts();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.field) + " " + c.value);
        PutBack(texts);
        At(RunV::gRacHORMaxSpeed, 1) = 2000;
        with(3, c.field, c.value);
        ScopedLogCapture log;
        EXPECT_FALSE(MainF::getRacingHorseFromCheckStr());
        EXPECT_EQ(At(RunV::gRacHORMaxSpeed, 1), 2000);
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_NE(log.Lines().back().find("gate 3 holds " + std::string(c.field) + " "), std::string::npos)
            << log.Lines().back();
    }
    // A number inside its range in a text made anew is caught by the
    // digest: the text is not the one the set-up wrote.
    PutBack(texts);
    with(3, "gRacHORMaxSpeed", "985");
    ScopedLogCapture log;
    EXPECT_FALSE(MainF::getRacingHorseFromCheckStr());
    EXPECT_EQ(log.Count("gate 3 does not match its digest"), 1);
}

// Whatever horses the set-up is given (a stable's horse or another
// player's at the limits of every field and past them, every race, hired
// or ridden, paid or not), what it writes is within the ranges the scene
// reads: its texts are always taken over.
TEST_F(FieldHandOver, EverySetUpIsTakenOverWhateverItsHorses)
{
    std::mt19937 random(31415);
    GetGameEngine().randomValue = [&random] { return float(random() >> 8) / 16777216.0f; };
    PubF::gRndSeed = "";
    using H = HorseInfoF;
    using Numbers = vx::Ref<vx::Array<int32_t>>;
    Numbers* const horseNumbers[] = {
        &H::gHORGrade,    &H::gHORPoint,      &H::gHORHR,         &H::gHORHair,       &H::gHORHA,
        &H::gHORHB,       &H::gHORHC,         &H::gHORHD,         &H::gHORMaxSpeed,   &H::gHORBMaxSpeed,
        &H::gHORAddMaxSpeed, &H::gHORTopPower, &H::gHORBTopPower, &H::gHORAddTopPower, &H::gHORStarting,
        &H::gHORControl,  &H::gHORTurnRound,  &H::gHORAge,        &H::gHORAgeRace,    &H::gHORWeight,
        &H::gHORBWeight1, &H::gHORBWeight2,   &H::gHORDistance,   &H::gHORMinDistance, &H::gHORMaxDistance,
        &H::gHORG1,       &H::gHORG2,         &H::gHORG3,         &H::gHORRunningMethod, &H::gHORRMPos,
        &H::gHORFoot};
    int32_t* const silks[] = {&H::gUserBodyStyle,   &H::gUserBodyColour0,   &H::gUserBodyColour1,
                              &H::gUserBodyColour2, &H::gUserSleeveStyle,   &H::gUserSleeveColour0,
                              &H::gUserSleeveColour1, &H::gUserSleeveColour2, &H::gUserCapStyle,
                              &H::gUserCapColour0,  &H::gUserCapColour1,    &H::gUserCapColour2};
    const int32_t extremes[] = {INT_MIN, -1, 0, 1, 7, 1000, INT_MAX};
    int setUps = 0;
    for (int32_t race = 1; race <= 60; ++race)
        for (int variant = 0; variant < 4; ++variant)
        {
            racedriver::SetDefaultPlayerHorse();
            if (variant > 0)
            {
                for (Numbers* field : horseNumbers)
                    At(*field, 1) = variant == 1 ? INT_MAX : variant == 2 ? INT_MIN : extremes[random() % 7];
                for (int32_t* silk : silks)
                    *silk = extremes[random() % 7];
            }
            H::gUserPayAmount = double(random() % 3) * 5.0;
            H::gUserFirst = int32_t(random() % 10);
            RunV::gRaceListSelectJockeyAI = 1 + int32_t(random() % 2);
            RunV::gRaceListJockeyID = variant == 3 ? INT_MAX : int32_t(random() % 140);
            RunV::gRacNo = race;
            RunV::gRacClass = int32_t(PubF::Val(ComHorseF::getRaceListValue(race, 6)));
            RunV::gRacINT = int32_t(PubF::Val(ComHorseF::getRaceListValue(race, 7)));
            MainF::StartSinglePlayRun();
            ScopedLogCapture log;
            ASSERT_TRUE(MainF::getRacingHorseFromCheckStr())
                << "race " << race << " variant " << variant << ": " << (log.lines.empty() ? "" : log.Lines().back());
            ++setUps;

            // The same field online: the other players' horse strings made
            // of the stable's, its numbers at the limits and past them.
            racedriver::SetDefaultPlayerHorse();
            const auto fields = PubF::getData2(H::getOnlineHorseStr(), "/");
            std::vector<vx::String> horses;
            std::vector<int64_t> users;
            for (int32_t k = 0; k < 8; ++k)
            {
                std::string text;
                for (int32_t f = 0; f < fields->Count(); ++f)
                {
                    std::string field = PubF::ArrayStr(fields, f, false).ToUTF8();
                    if (f != 0 && f != 14 && f != 32 && f != 44 && variant > 0)
                        field = variant == 1 ? "1e300" : variant == 2 ? "-1e300" : std::to_string(extremes[random() % 7]);
                    text += field + "/";
                }
                horses.push_back(vx::String(text));
                users.push_back(k == 3 ? 0 : 5000 + k);
            }
            MainF::StartOnlineRunFromCard(DigitSeed(160), 1 + int32_t(random() % 8), users, horses);
            ASSERT_TRUE(MainF::getRacingHorseFromCheckStr())
                << "online race " << race << " variant " << variant << ": "
                << (log.lines.empty() ? "" : log.Lines().back());
            ++setUps;
        }
    EXPECT_EQ(setUps, 480);
}

// The texts are scrambled without a draw of the race's random source: a
// seeded race draws the same numbers with the hand-over as it did without.
TEST_F(FieldHandOver, WritingTheTextsDrawsNothing)
{
    const int64_t before = draws();
    const vx::String seedLeft = PubF::gRndSeed;
    MainF::setRacingHorseToCheckStr();
    EXPECT_EQ(draws(), before);
    EXPECT_EQ(U8(PubF::gRndSeed), U8(seedLeft));
}

// A tournament field that could not be set up leaves no texts of an
// earlier race to be raced.
TEST_F(FieldHandOver, ATournamentThatCannotBeSetUpLeavesNoFieldToRace)
{
    // A tournament of no race of the race table.
    WinHorseF::gSelectWinHorse = 1;
    for (auto* values : {&WinHorseF::gWHSClass, &WinHorseF::gWHSINT, &WinHorseF::gWHSDistance, &WinHorseF::gWHSLand})
        *values = vx::New<vx::Array<int32_t>>(2);
    (*WinHorseF::gWHSDistance)[1] = 1234;
    ScopedLogCapture log;
    MainF::StartWinHorse();
    EXPECT_EQ(log.Count("Tournament race not set up"), 1);
    for (int32_t g = 1; g <= 8; ++g)
        EXPECT_EQ(At(RunV::gRacHORCheckStr, g).Length(), 0) << g;
    EXPECT_FALSE(MainF::getRacingHorseFromCheckStr());
}
}  // namespace
