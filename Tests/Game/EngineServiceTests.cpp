// The engine table's start-up entries answer through the script-facing
// engine API: the game's random draws follow the engine generator (still
// never 1.0), the game's preferences are the engine's PlayerPrefs under the
// same key rule, and the game's multi-touch switch reaches the host.
#include <algorithm>
#include <string>
#include <vector>

#include "Game/HorseInfoF.h"
#include "Platform/Host/TouchInput.h"
#include "Platform/Prefs/PlayerPrefs.h"
#include "Runtime/Utilities/File.h"
#include "ScriptAPI/VexelEngine/PlayerPrefs.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "ScriptAPI/VexelEngine/TimeInputBindings.h"
#include "Tests/Game/GameTestSupport.h"
#include "Tests/Support/ScopedTempFolder.h"

using ScriptPrefs = VexelEngine::PlayerPrefs;

namespace
{
// The largest float below 1, that is 1 - 2^-24.
constexpr float kBelowOne = 0.99999994f;

using EngineRandom = GameTest;

TEST_F(EngineRandom, GameDrawsFollowTheEngineSequenceOfTheSeed)
{
    for (const uint32_t seed : {1u, 12345u, 1700000000u, 0xFFFFFFFFu})
    {
        SCOPED_TRACE(seed);
        SeedRandomGenerator(seed);
        // The engine's draws are recorded first, then the same seed is set again and the game has
        // to repeat them. A draw of exactly 1.0 is the one value where the two may differ, hence
        // the min below.
        std::vector<float> engine;
        for (int i = 0; i < 32; ++i)
            engine.push_back(VexelEngine::Random::value());
        const RandomState afterEngine = GetRandomState();

        SeedRandomGenerator(seed);
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(PubF::Rnd(), std::min(engine[size_t(i)], kBelowOne)) << "draw " << i;
        // The game drew from the engine generator itself, one step per draw.
        const RandomState afterGame = GetRandomState();
        // Equal states after 32 draws on both sides show that the game neither skips a step nor
        // takes an extra one, which equal values alone would not show for the last draw.
        EXPECT_EQ(afterGame.x, afterEngine.x);
        EXPECT_EQ(afterGame.y, afterEngine.y);
        EXPECT_EQ(afterGame.z, afterEngine.z);
        EXPECT_EQ(afterGame.w, afterEngine.w);
    }
}

TEST_F(EngineRandom, AnEngineValueOfExactlyOneStaysBelowOneInTheGame)
{
    uint32_t seed = 0;
    bool found = false;
    // Searches for a seed whose first draw is exactly 1.0, trying up to 2^28 seeds and stopping at
    // the first hit. The generator is seeded anew for each candidate, so the seed found reproduces
    // the value at once.
    for (uint32_t candidate = 0; candidate < (1u << 28) && !found; ++candidate)
    {
        SeedRandomGenerator(candidate);
        if (VexelEngine::Random::value() == 1.0f)
        {
            seed = candidate;
            found = true;
        }
    }
    ASSERT_TRUE(found);
    SeedRandomGenerator(seed);
    const float drawn = PubF::Rnd();
    EXPECT_EQ(drawn, kBelowOne);
    SeedRandomGenerator(seed);
    // Why the limit matters: 0.99999994 * 62 is just under 62, so Int gives 61 and the pick is 62,
    // the last of 62 choices. A draw of 1.0 would pick 63.
    EXPECT_EQ(PubF::Int(PubF::Rnd() * 62.0f) + 1.0f, 62.0f);
}

// Runs the game's store calls against the real engine preferences, kept in a temporary folder.
// StaticDestroy drops the loaded preferences before and after a test, so that the next use loads
// from the folder then in force and no entries carry over.
class EnginePrefs : public GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        ::PlayerPrefs::StaticDestroy();
        PubF::gNewSave = false;
    }
    void TearDown() override
    {
        ::PlayerPrefs::StaticDestroy();
        PubF::gNewSave = false;
        GameTest::TearDown();
    }

    static std::string EngineGet(const char* key)
    {
        // The default "absent" tells a missing key from one stored with an empty text.
        return ScriptPrefs::GetString(vx::String(key), vx::String("absent")).ToUTF8();
    }

    // Must stay declared before data, whose initializer uses it. Members are built before SetUp
    // runs, so the path is already set when the preferences are first used.
    ScopedTempFolder folder;
    ScopedEnvironment data{"VEXEL_PERSISTENT_DATA_PATH", (folder / "data").c_str()};
};

TEST_F(EnginePrefs, WhatTheGameStoresTheEngineReadsUnderItsKeyRule)
{
    // '@' and '_' count as the same character in a key, in both directions, while letter case and
    // a trailing space keep keys apart.
    const struct
    {
        const char* gameKey;
        const char* engineKey;
        bool same;
    } cases[] = {
        {"OWN4", "OWN4", true},
        {"Horse@1", "Horse_1", true},
        {"Horse_1", "Horse@1", true},
        {"own4", "OWN4", false},
        {"OWN4 ", "OWN4", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.gameKey) + " / " + c.engineKey);
        // The cases share keys such as OWN4, so a leftover entry would spoil the ones expecting
        // "absent".
        ScriptPrefs::DeleteAll();
        HorseInfoF::StoreSetString(vx::String(c.gameKey), vx::String("record"));
        EXPECT_EQ(EngineGet(c.engineKey), c.same ? "record" : "absent");
        EXPECT_EQ(ScriptPrefs::HasKey(vx::String(c.engineKey)), c.same);
        HorseInfoF::StoreDeleteKey(vx::String(c.gameKey));
        EXPECT_FALSE(ScriptPrefs::HasKey(vx::String(c.gameKey)));
        EXPECT_EQ(EngineGet(c.engineKey), "absent");
    }
}

TEST_F(EnginePrefs, WhatTheEngineStoresTheGameReads)
{
    ScriptPrefs::SetString(vx::String("SEC@1"), vx::String("secure"));
    EXPECT_TRUE(HorseInfoF::StoreHasKey(vx::String("SEC_1")));
    EXPECT_EQ(U8(HorseInfoF::StoreGetString(vx::String("SEC@1"))), "secure");
    // The game's getter gives an empty text for a missing key, so StoreHasKey is needed to tell
    // the two apart.
    EXPECT_EQ(U8(HorseInfoF::StoreGetString(vx::String("missing"))), "");
    EXPECT_FALSE(HorseInfoF::StoreHasKey(vx::String("missing")));
    // Reading an absent key does not create it.
    EXPECT_FALSE(ScriptPrefs::HasKey(vx::String("missing")));
}

TEST_F(EnginePrefs, TheGamesSaveWritesTheEngineStore)
{
    const std::string file = folder / "data" + "/" + ::PlayerPrefs::kFileName;
    HorseInfoF::StoreSetString(vx::String("DIR"), vx::String("directory"));
    GetGameEngine().prefsSetInt(vx::String("count@all"), 7);
    // Setting values changes only the preferences in memory; the file appears with DataSave.
    EXPECT_FALSE(IsFileCreated(file));
    HorseInfoF::DataSave();
    EXPECT_TRUE(IsFileCreated(file));
    ::PlayerPrefs::StaticDestroy();  // the next use loads the saved file
    EXPECT_EQ(EngineGet("DIR"), "directory");
    // Stored as "count@all" and read as "count_all": the key rule holds for ints too and survives
    // the trip through the file.
    EXPECT_EQ(GetGameEngine().prefsGetInt(vx::String("count_all"), -1), 7);
    EXPECT_EQ(::PlayerPrefs::GetInt("count_all", -1), 7);
}

using EngineInput = GameTest;

TEST_F(EngineInput, TheGamesMultiTouchSwitchReachesTheHost)
{
    for (const bool value : {false, true, false})
    {
        // Sets the opposite first, so a switch that did nothing would fail the check.
        SetMultiTouchEnabled(!value);
        GetGameEngine().setMultiTouchEnabled(value);
        EXPECT_EQ(IsMultiTouchEnabled(), value);
    }
    // The setting belongs to the host and outlives the test, so it is left switched on.
    SetMultiTouchEnabled(true);
}
}
