// PlayerPrefs as scripts see it: through the registered native functions
// into the process's preference store, with the store's key rule ('@'
// reads as '_'), defaults for missing and non-text values, and the file
// written by Save.
#include <gtest/gtest.h>

#include <string>

#include "Platform/Prefs/PlayerPrefs.h"
#include "Runtime/Engine/InternalCallRegistry.h"
#include "Runtime/Utilities/File.h"
#include "ScriptAPI/VexelEngine/PlayerPrefs.h"
#include "Tests/Support/ScopedTempFolder.h"

using ScriptPrefs = VexelEngine::PlayerPrefs;

namespace
{
// Each test gets its own data folder, so a preference file saved by one test is not there for the
// next to load.
class ScriptPlayerPrefsTest : public ::testing::Test
{
protected:
    // The script class reaches the store through registered natives, so they have to be in the
    // registry before the first test body runs.
    static void SetUpTestSuite() { RegisterAllStrippedInternalCalls(); }
    // Drops the in-process store so that the next test loads afresh. gtest calls TearDown before
    // it destroys the fixture's members, so the folder and the environment variable still stand at
    // this point.
    void TearDown() override { ::PlayerPrefs::StaticDestroy(); }

    // The visible "default" marker tells a missing entry apart from a stored empty string.
    static std::string Get(const char* key, const char* defaultValue = "default")
    {
        return ScriptPrefs::GetString(vx::String(key), vx::String(defaultValue)).ToUTF8();
    }

    ScopedTempFolder folder;
    // Has to stay below folder: its initialiser reads folder, and members are built in order of
    // declaration.
    ScopedEnvironment data{"VEXEL_PERSISTENT_DATA_PATH", (folder / "data").c_str()};
};
}

TEST_F(ScriptPlayerPrefsTest, AtSignsAndUnderscoresNameTheSameEntry)
{
    // Only '@' and '_' are interchangeable. Letter case, spaces and a trailing sign still make
    // separate entries: "coin@" is kept as "coin_", which is not "coin".
    const struct
    {
        const char* setKey;
        const char* getKey;
        bool same;
    } cases[] = {
        {"coin@total", "coin_total", true},
        {"coin_total", "coin@total", true},
        {"@@", "__", true},
        {"a@b@c", "a_b@c", true},
        {"Coin", "coin", false},
        {"coin total", "coin_total", false},
        {"coin@", "coin", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.setKey) + " / " + c.getKey);
        // Where same is false, the DeleteKey at the end of the case leaves the entry behind, so
        // each case has to begin with an empty store.
        ScriptPrefs::DeleteAll();
        ScriptPrefs::SetString(vx::String(c.setKey), vx::String("stored"));
        EXPECT_EQ(Get(c.getKey), c.same ? "stored" : "default");
        EXPECT_EQ(ScriptPrefs::HasKey(vx::String(c.getKey)), c.same);
        ScriptPrefs::DeleteKey(vx::String(c.getKey));
        // Deleting by the second spelling must remove the entry written by the first, but only if
        // both name the same one.
        EXPECT_EQ(ScriptPrefs::HasKey(vx::String(c.setKey)), !c.same);
    }
    // The store itself holds the rewritten key.
    ScriptPrefs::SetString(vx::String("name@1"), vx::String("x"));
    EXPECT_TRUE(::PlayerPrefs::HasKey("name_1"));
    ScriptPrefs::Save();
    std::string file;
    ASSERT_TRUE(ReadStringFromFile(&file, folder / "data" + "/" + ::PlayerPrefs::kFileName));
    // The file carries the rewritten key, so a later load finds the entry under either spelling.
    EXPECT_NE(std::string::npos, file.find("s name_1 x\n")) << file;
    EXPECT_EQ(std::string::npos, file.find("name@1")) << file;
}

TEST_F(ScriptPlayerPrefsTest, StringsRoundTripAndMissingOrNonTextValuesGiveTheDefault)
{
    // The third literal is split after \x9F because a hex escape takes in every hex digit that
    // follows, and the 'e' would be read as part of it. The line break and the backslash check
    // characters that a line-based file could confuse.
    const char* const values[] = {"", "plain", ("Gr\xC3\xB6\xC3\x9F" "e \xE6\x97\xA5\xE6\x9C\xAC"), "line\nbreak", "back\\slash"};
    for (const char* value : values)
    {
        SCOPED_TRACE(value);
        ScriptPrefs::SetString(vx::String("text"), vx::String(value));
        EXPECT_EQ(Get("text"), value);
    }

    ::PlayerPrefs::SetInt("number", 5);
    ::PlayerPrefs::SetFloat("ratio", 0.5f);
    // The entry exists but holds a number, so GetString falls back to the default while HasKey
    // still answers true.
    EXPECT_EQ(Get("number"), "default");
    EXPECT_TRUE(ScriptPrefs::HasKey(vx::String("number")));
    EXPECT_EQ(Get("ratio"), "default");
    EXPECT_TRUE(ScriptPrefs::HasKey(vx::String("ratio")));

    EXPECT_EQ(Get("missing"), "default");
    EXPECT_FALSE(ScriptPrefs::HasKey(vx::String("missing")));
    // A null default comes back as the empty text, not null.
    const vx::String fromNull = ScriptPrefs::GetString(vx::String("missing"), vx::String());
    EXPECT_FALSE(fromNull.IsNull());
    EXPECT_EQ(fromNull.Length(), 0);
    // Leaving the default out gives the empty text as well.
    EXPECT_EQ(ScriptPrefs::GetString(vx::String("missing")).ToUTF8(), "");
}

TEST_F(ScriptPlayerPrefsTest, DeleteAllRemovesEveryKindOfValue)
{
    ScriptPrefs::SetString(vx::String("a"), vx::String("1"));
    ::PlayerPrefs::SetInt("b", 2);
    ::PlayerPrefs::SetFloat("c", 3.0f);
    ScriptPrefs::DeleteAll();
    for (const char* key : {"a", "b", "c"})
        EXPECT_FALSE(ScriptPrefs::HasKey(vx::String(key))) << key;
    // Deleting a key that was never stored is harmless and does not create it.
    ScriptPrefs::DeleteKey(vx::String("never stored"));
    EXPECT_FALSE(ScriptPrefs::HasKey(vx::String("never stored")));
}

TEST_F(ScriptPlayerPrefsTest, SaveWritesTheStoreAndTheValuesComeBackAfterALoad)
{
    ScriptPrefs::SetString(vx::String("player@name"), vx::String("Ruby"));
    ScriptPrefs::Save();
    EXPECT_TRUE(IsFileCreated(folder / "data" + "/" + ::PlayerPrefs::kFileName));
    ::PlayerPrefs::StaticDestroy();  // the next use loads the file again
    // With the in-process store gone, the value can only come from the file, and it is found under
    // '_' although it was set with '@'.
    EXPECT_EQ(Get("player_name"), "Ruby");
}
