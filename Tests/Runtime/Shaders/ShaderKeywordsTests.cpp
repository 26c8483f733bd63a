// The keyword registry and keyword sets.
#include <gtest/gtest.h>

#include "Runtime/Shaders/CachedShaderKeyword.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
class ShaderKeywordsTest : public testing::Test
{
protected:
    void SetUp() override { keywords::Cleanup(); }
    void TearDown() override { keywords::Cleanup(); }
};

TEST_F(ShaderKeywordsTest, BuiltinsHoldTheirIndicesWhateverComesFirst)
{
    EXPECT_EQ(keywords::Create("MY_OWN"), 19);
    EXPECT_EQ(keywords::Create("SPOT"), 0);
    EXPECT_EQ(keywords::Create("SHADOWS_NATIVE"), 11);
    EXPECT_EQ(keywords::Create("HDR_LIGHT_PREPASS_ON"), 18);
    EXPECT_EQ(keywords::Create("MY_OWN"), 19);
    EXPECT_EQ(keywords::Create("my_own"), 20);
}

TEST_F(ShaderKeywordsTest, AFullRegistryAnswers64)
{
    for (int i = 19; i < 64; ++i)
        EXPECT_EQ(keywords::Create(("K" + std::to_string(i)).c_str()), i);
    EXPECT_EQ(keywords::Create("ONE_TOO_MANY"), 64);
    EXPECT_EQ(keywords::Create("ONE_TOO_MANY"), 64);
    EXPECT_EQ(keywords::GetKeywordCount(), 64);
    EXPECT_EQ(keywords::Create("K63"), 63);
}

TEST_F(ShaderKeywordsTest, CleanupStartsAgainFromTheBuiltins)
{
    keywords::Create("EXTRA");
    keywords::Cleanup();
    EXPECT_EQ(keywords::GetKeywordCount(), 0);
    EXPECT_EQ(keywords::Create("SPOT"), 0);
    EXPECT_EQ(keywords::Create("OTHER"), 19);
}

// A keyword kept in a static across a clean-up: the next start numbers the
// names anew (here another one comes first), and the kept keyword gives its
// new index, not the one that now names the other.
TEST_F(ShaderKeywordsTest, ACachedKeywordFollowsTheRegistryAcrossACleanUp)
{
    const keywords::CachedKeyword fade("KEPT_FADE");
    EXPECT_EQ(19, fade.Get());
    EXPECT_EQ(19, fade.Get());
    EXPECT_EQ(20, keywords::Create("LATER"));
    keywords::Cleanup();
    EXPECT_EQ(19, keywords::Create("FIRST_AFTER_THE_RESTART"));
    EXPECT_EQ(20, fade.Get());
    EXPECT_EQ(keywords::Create("KEPT_FADE"), fade.Get());
    EXPECT_EQ(21, keywords::GetKeywordCount()) << "registered once after the restart";
}

// The keywords in force are indices of the names the clean-up forgets: none
// is left on for whatever the next start numbers alike.
TEST_F(ShaderKeywordsTest, TheCleanUpSwitchesOffTheKeywordsInForce)
{
    g_ShaderKeywords.Enable(keywords::Create("LEFT_ON"));
    g_ShaderKeywords.Enable(keywords::Create("SPOT"));
    keywords::Cleanup();
    EXPECT_TRUE(g_ShaderKeywords.IsEmpty());
    EXPECT_FALSE(g_ShaderKeywords.IsEnabled(keywords::Create("SOMETHING_ELSE")));
}

TEST(ShaderKeywordSet, BitsOfBothWords)
{
    ShaderKeywordSet set;
    EXPECT_TRUE(set.IsEmpty());
    set.Enable(63);
    EXPECT_EQ(set.words[1], 0x80000000u);
    set.Enable(31);
    EXPECT_EQ(set.words[0], 0x80000000u);
    ShaderKeywordSet before = set;
    set.Enable(64);
    set.Enable(-1);
    EXPECT_EQ(set, before);
    EXPECT_TRUE(set.IsEnabled(63));
    EXPECT_FALSE(set.IsEnabled(64));
    set.Disable(63);
    EXPECT_FALSE(set.IsEnabled(63));
    EXPECT_NE(set, before);
}
}  // namespace
