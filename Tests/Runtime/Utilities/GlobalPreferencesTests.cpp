// Global preferences over a registered store: strings, yes/no booleans and
// the missing store.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Runtime/Utilities/CopyPaste.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// An in-memory map stands in as the registered preferences store, so the tests can see the exact
// text a typed setter writes and plant text for the getters to parse. Booleans and integers both
// travel through the store's string interface, and a getter falls back to the caller's default
// when the key is absent or its text does not parse. The registered store is a global pointer: the
// fixture sets it before each of its tests and clears it afterwards, before the map is destroyed.
class MapStore : public GlobalPreferencesStore
{
public:
    bool GetString(const std::string& key, std::string& value) override
    {
        auto found = values.find(key);
        // A missing key is reported by the return value and leaves value untouched, which keeps it
        // distinct from a stored empty string.
        if (found == values.end())
            return false;
        value = found->second;
        return true;
    }
    void SetString(const std::string& key, const std::string& value) override { values[key] = value; }
    std::map<std::string, std::string> values;
};

class GlobalPreferencesTest : public ::testing::Test
{
protected:
    void SetUp() override { SetGlobalPreferencesStore(&store); }
    void TearDown() override { SetGlobalPreferencesStore(nullptr); }
    MapStore store;
};
}

TEST_F(GlobalPreferencesTest, StringsGoToTheStore)
{
    EXPECT_EQ(GetGlobalPreference("absent"), "");
    SetGlobalPreference("k", "v");
    EXPECT_EQ(store.values["k"], "v");
    EXPECT_EQ(GetGlobalPreference("k"), "v");
}

TEST_F(GlobalPreferencesTest, BooleansAreYesAndNoAndAnythingElseGivesTheDefault)
{
    SetGlobalBoolPreference("StatsDone", true);
    EXPECT_EQ(store.values["StatsDone"], "yes");
    // The default is the opposite of the stored value, so the result can only come from the store.
    EXPECT_TRUE(GetGlobalBoolPreference("StatsDone", false));
    SetGlobalBoolPreference("StatsDone", false);
    EXPECT_EQ(store.values["StatsDone"], "no");
    EXPECT_FALSE(GetGlobalBoolPreference("StatsDone", true));

    struct Case { const char* stored; bool defaultValue; bool result; };
    // Matching is exact: "Yes" returns whichever default is passed, and "NO" with a default of
    // true stays true, where a case-insensitive match would give false.
    const Case cases[] = {{"Yes", false, false}, {"Yes", true, true}, {"NO", true, true}, {"", false, false}, {"1", true, true}};
    for (const Case& c : cases)
    {
        store.values["flag"] = c.stored;
        EXPECT_EQ(GetGlobalBoolPreference("flag", c.defaultValue), c.result) << c.stored;
    }
    EXPECT_TRUE(GetGlobalBoolPreference("absent", true));
    EXPECT_FALSE(GetGlobalBoolPreference("absent", false));
}

TEST_F(GlobalPreferencesTest, IntsInAStringStoreAreDecimalText)
{
    SetGlobalIntPreference("VexelGraphicsQuality", -7);
    EXPECT_EQ(store.values["VexelGraphicsQuality"], "-7");
    EXPECT_EQ(GetGlobalIntPreference("VexelGraphicsQuality", 3), -7);

    struct Case { const char* stored; int result; };
    // The whole text must be a number that fits an int: "4x" gives the default 3, not 4, and
    // 99999999999 is out of range, while 2147483647, the largest 32-bit value, is still accepted.
    const Case cases[] = {{"12", 12}, {"", 3}, {"4x", 3}, {"x", 3}, {"99999999999", 3}, {"2147483647", 2147483647}};
    for (const Case& c : cases)
    {
        store.values["n"] = c.stored;
        EXPECT_EQ(GetGlobalIntPreference("n", 3), c.result) << c.stored;
    }
    EXPECT_EQ(GetGlobalIntPreference("absent", 9), 9);
}

TEST(GlobalPreferences, WithoutAStoreReadsAreEmptyAndWritesAreRefusedWithAnError)
{
    ScopedLogCapture log;
    // This test runs without the fixture, so it clears the store itself.
    SetGlobalPreferencesStore(nullptr);
    EXPECT_EQ(GetGlobalPreference("k"), "");
    EXPECT_TRUE(GetGlobalBoolPreference("k", true));
    SetGlobalBoolPreference("k", true);
    EXPECT_EQ(log.Count("No preferences store: the global preference k is not saved"), 1);
    EXPECT_EQ(GetGlobalIntPreference("k", 4), 4);
    SetGlobalIntPreference("k", 1);
    // The count is cumulative: one error for the boolean write and one for the integer write, with
    // none added by the reads.
    EXPECT_EQ(log.Count("No preferences store: the global preference k is not saved"), 2);
}

TEST(CopyBuffer, HoldsTheLastTextSet)
{
    SetCopyBuffer("first");
    EXPECT_EQ(GetCopyBuffer(), "first");
    // The explicit length is needed because construction from the bare literal would stop at the
    // embedded null; all three characters must come back.
    SetCopyBuffer(std::string("a\0b", 3));
    EXPECT_EQ(GetCopyBuffer(), std::string("a\0b", 3));
    SetCopyBuffer("");
    EXPECT_EQ(GetCopyBuffer(), "");
}
