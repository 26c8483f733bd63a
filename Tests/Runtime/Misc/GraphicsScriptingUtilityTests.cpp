// Property ids for script strings: the null string, and names passed to the
// property-name registry that the shader area installs.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Runtime/Misc/GraphicsScriptingUtility.h"

namespace
{
struct FakeScriptString
{
    bool isNull;
    std::string text;
    bool IsNull() const { return isNull; }
    std::string AsUTF8() const { return text; }
};

std::map<std::string, int> gRegistered;
int RegisteringRegistry(const char* name)
{
    return gRegistered.emplace(name, static_cast<int>(gRegistered.size()) + 100).first->second;
}

TEST(GraphicsScriptingUtilityTest, NullStringGivesMinusOneAndEqualNamesEqualIds)
{
    gRegistered.clear();
    SetPropertyNameToIDFunction(RegisteringRegistry);
    EXPECT_EQ(-1, ScriptingStringToProperty(FakeScriptString{true, "_MainTex"}));
    EXPECT_TRUE(gRegistered.empty());
    const int mainTex = ScriptingStringToProperty(FakeScriptString{false, "_MainTex"});
    const int color = ScriptingStringToProperty(FakeScriptString{false, "_Color"});
    EXPECT_NE(mainTex, color);
    EXPECT_EQ(mainTex, ScriptingStringToProperty(FakeScriptString{false, "_MainTex"}));
    EXPECT_EQ(2u, gRegistered.size());

    SetPropertyNameToIDFunction(nullptr);
    EXPECT_EQ(-1, ScriptingStringToProperty(FakeScriptString{false, "_MainTex"}));
}
}  // namespace
