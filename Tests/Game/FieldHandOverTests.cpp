// The field's hand-over from the race set-up to the race scene: every
// runner's values written into its scrambled hand-over text at the end of
// the set-up and taken back from it at the scene's start, so that values
// changed in memory in between are not raced; a damaged text (missing,
// changed, another gate's, of another shape) changes no gate at all.
#include <functional>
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
                 // The last field, the top power the race starts from.
                 return p.substr(0, p.rfind('\x1F') + 1) + "12x";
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
