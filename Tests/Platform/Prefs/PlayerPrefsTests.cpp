// The process's preferences: the file in the persistent-data folder, the
// defaults, and the global preferences of the core going through it.
#include <gtest/gtest.h>

#include <string>

#include "Platform/Prefs/PlayerPrefs.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
// Runs the static PlayerPrefs functions against a temporary folder that an environment variable
// names as the persistent-data folder. StaticDestroy stands in for a restart: it saves pending
// changes and drops the values in memory, so the next call has to load them from the file. The
// global preference functions reach the same entries once the store is registered with them.
// Member order matters, since the variable takes its value from the folder and must therefore be
// declared after it.
class PlayerPrefsTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // This may still write the file, so it has to run while the folder and the variable exist.
        // They do, because members are destroyed only after TearDown.
        PlayerPrefs::StaticDestroy();
        SetGlobalPreferencesStore(nullptr);
    }
    ScopedTempFolder folder;
    ScopedEnvironment data{"VEXEL_PERSISTENT_DATA_PATH", (folder / "data").c_str()};
};
}

TEST_F(PlayerPrefsTest, ValuesPersistAcrossLoadsInThePersistentFolder)
{
    // Nothing has been saved yet, so this first read finds no file and gives the default.
    EXPECT_EQ(PlayerPrefs::GetInt("score", -1), -1);
    EXPECT_TRUE(PlayerPrefs::SetInt("score", 42));
    // The lone byte 0xE4 is not valid UTF-8, so the text must be kept as plain bytes. The space
    // also ends the hexadecimal escape, which would otherwise take in a following hex digit.
    EXPECT_TRUE(PlayerPrefs::SetString("name", "Mi\xe4 r"));
    EXPECT_TRUE(PlayerPrefs::SetFloat("volume", 0.25f));
    EXPECT_FALSE(IsFileCreated(folder / "data/prefs"));  // only Sync writes
    EXPECT_TRUE(PlayerPrefs::Sync());
    EXPECT_TRUE(IsFileCreated(folder / "data/prefs"));

    // Without this the reads below would be answered from memory and prove nothing about the file.
    PlayerPrefs::StaticDestroy();
    EXPECT_EQ(PlayerPrefs::GetInt("score", -1), 42);
    EXPECT_EQ(PlayerPrefs::GetString("name", "none"), "Mi\xe4 r");
    EXPECT_EQ(PlayerPrefs::GetFloat("volume", 1.0f), 0.25f);
    // Another kind of value under the key gives the default.
    EXPECT_EQ(PlayerPrefs::GetString("score", "default"), "default");
    EXPECT_EQ(PlayerPrefs::GetInt("name", 5), 5);
}

TEST_F(PlayerPrefsTest, DeletedKeysAreGoneAfterTheNextLoad)
{
    PlayerPrefs::SetString("keep", "1");
    PlayerPrefs::SetString("drop", "2");
    EXPECT_TRUE(PlayerPrefs::Sync());
    EXPECT_TRUE(PlayerPrefs::HasKey("drop"));
    // The key is already in the file, so the deletion must itself count as a change that the next
    // Sync writes. Deleting an unknown key does no harm.
    PlayerPrefs::DeleteKey("drop");
    PlayerPrefs::DeleteKey("never there");
    EXPECT_FALSE(PlayerPrefs::HasKey("drop"));
    EXPECT_TRUE(PlayerPrefs::Sync());

    PlayerPrefs::StaticDestroy();
    EXPECT_TRUE(PlayerPrefs::HasKey("keep"));
    EXPECT_FALSE(PlayerPrefs::HasKey("drop"));
}

TEST_F(PlayerPrefsTest, ShutDownSavesUnsyncedChanges)
{
    PlayerPrefs::SetInt("late", 3);
    // There was no Sync, so the value can only come back as 3 if the shutdown itself wrote it.
    PlayerPrefs::StaticDestroy();
    EXPECT_EQ(PlayerPrefs::GetInt("late", 0), 3);
}

TEST_F(PlayerPrefsTest, GlobalPreferencesShareTheStore)
{
    PlayerPrefs::RegisterAsGlobalPreferencesStore();
    EXPECT_FALSE(GetGlobalBoolPreference("StatsDone", false));
    SetGlobalBoolPreference("StatsDone", true);
    // A true flag is stored as the text "yes", not as a number.
    EXPECT_EQ(PlayerPrefs::GetString("StatsDone"), "yes");
    // The registration outlives the shutdown: the global read below loads the file again without a
    // second registration.
    PlayerPrefs::StaticDestroy();
    EXPECT_TRUE(GetGlobalBoolPreference("StatsDone", false));
    EXPECT_EQ(GetGlobalPreference("StatsDone"), "yes");
}

TEST_F(PlayerPrefsTest, GlobalIntPreferencesAreTypedInts)
{
    PlayerPrefs::RegisterAsGlobalPreferencesStore();
    SetGlobalIntPreference("VexelGraphicsQuality", 4);
    EXPECT_EQ(PlayerPrefs::GetInt("VexelGraphicsQuality", -1), 4);
    EXPECT_EQ(PlayerPrefs::GetString("VexelGraphicsQuality", "none"), "none");
    PlayerPrefs::SetInt("VexelGraphicsQuality", 2);
    EXPECT_EQ(GetGlobalIntPreference("VexelGraphicsQuality", 0), 2);
    // The text "5" is not converted to a number, so the global read gives its default, 0.
    PlayerPrefs::SetString("VexelGraphicsQuality", "5");
    EXPECT_EQ(GetGlobalIntPreference("VexelGraphicsQuality", 0), 0);
}

// Keys that differ only in "@" and "_" cannot be held side by side: writing one overwrites the
// other.
TEST_F(PlayerPrefsTest, EveryOperationRewritesAtSignsSoBothSpellingsNameOneEntry)
{
    const struct
    {
        const char* given;
        const char* stored;
    } keys[] = {{"a@b", "a_b"}, {"@@", "__"}, {"plain", "plain"}, {"", ""}, {"x@y@z", "x_y_z"}};
    for (const auto& k : keys)
        EXPECT_EQ(k.stored, PlayerPrefs::GetPreferencesKey(k.given)) << k.given;

    EXPECT_TRUE(PlayerPrefs::SetInt("level@2", 7));
    EXPECT_EQ(PlayerPrefs::GetInt("level_2", 0), 7);
    EXPECT_TRUE(PlayerPrefs::HasKey("level_2"));
    // Here the stored spelling writes and the "@" spelling reads, the reverse of the case above.
    PlayerPrefs::SetString("name_x", "Kai");
    EXPECT_EQ(PlayerPrefs::GetString("name@x"), "Kai");
    PlayerPrefs::SetFloat("vol@", 0.5f);
    EXPECT_TRUE(PlayerPrefs::HasKey("vol_"));
    EXPECT_EQ(PlayerPrefs::GetFloat("vol_"), 0.5f);
    PlayerPrefs::DeleteKey("level_2");
    EXPECT_FALSE(PlayerPrefs::HasKey("level@2"));

    // The core's global preferences follow the same rule.
    PlayerPrefs::RegisterAsGlobalPreferencesStore();
    SetGlobalIntPreference("q@1", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("q_1", 0), 3);
    EXPECT_EQ(GetGlobalIntPreference("q_1", 0), 3);
}

TEST_F(PlayerPrefsTest, AnEmptyTextIsAValueAndAFloatIsNoInteger)
{
    PlayerPrefs::SetString("empty", "");
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    EXPECT_EQ(PlayerPrefs::GetString("empty", "default"), "");
    // The value is a whole number, yet GetInt gives its default: the kind under which it was set
    // decides, not the value.
    PlayerPrefs::SetFloat("ratio", 2.0f);
    EXPECT_TRUE(PlayerPrefs::HasKey("ratio"));
    EXPECT_EQ(PlayerPrefs::GetInt("ratio", -9), -9);
    EXPECT_EQ(PlayerPrefs::GetString("ratio", "d"), "d");
    PlayerPrefs::SetInt("a", 1);
    // One entry of the text, float and integer kinds is present, so the loop shows that no kind is
    // left behind.
    PlayerPrefs::DeleteAll();
    for (const char* key : {"empty", "ratio", "a"})
        EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
}
