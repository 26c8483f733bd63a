// QualitySettings as scripts see it: switching the level through the
// registered native function (clamped, remembered in the engine
// preferences, applied) and the validated colour space.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/Prefs/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "ScriptAPI/VexelEngine/Application.h"
#include "Tests/Runtime/Misc/RecordingSettingsServices.h"
#include "Tests/ScriptAPI/VexelEngine/ServiceTestSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
using ScriptQuality = VexelEngine::QualitySettings;

constexpr const char* kQualityKey = "VexelGraphicsQuality";
// Lies outside the levels 0 to 2 used here, so a preference that was never written cannot pass for
// a clamped level.
constexpr int kUnset = -9;

class QualitySettingsScriptTest : public ObjectModelTest
{
protected:
    // The engine preferences live in the platform's store, in a folder of
    // the test's own.
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        ::PlayerPrefs::RegisterAsGlobalPreferencesStore();
        // Gives the key a known value, which lets a test tell "not written" from "written as level
        // 0".
        SetGlobalIntPreference(kQualityKey, kUnset);
    }
    void TearDown() override
    {
        // The engine preferences let go of the store before it is destroyed, so no later
        // preference call can reach it through the registration.
        SetGlobalPreferencesStore(nullptr);
        ::PlayerPrefs::StaticDestroy();
        // Both manager slots are emptied before the base class tears down, so neither goes on
        // pointing at an object of this test.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, nullptr);
        SetManagerPtrInContext(ManagerContext::kPlayerSettings, nullptr);
        ObjectModelTest::TearDown();
    }
    // Three levels, anisotropic filtering 0, 1 and 2 so that applying a
    // level shows which one it was.
    QualitySettings& ThreeLevels()
    {
        QualitySettings* settings = NewObject<QualitySettings>();
        settings->GetQualitySettings().resize(3);
        for (int i = 0; i < 3; ++i)
            settings->GetQualitySettings()[i].anisotropicTextures = i;
        settings->SetCurrentIndex(0, false);
        // The script call finds its settings through this slot. The test that leaves out
        // ThreeLevels shows that with an empty slot nothing is changed.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, settings);
        return *settings;
    }

    ScopedTempFolder folder;
    ScopedEnvironment data{"VEXEL_PERSISTENT_DATA_PATH", (folder / "data").c_str()};
    // Records the anisotropic limits that get applied, and its sRGB flag plays the device's
    // ability to do linear colour.
    RecordingSettingsServices services;
};

TEST_F(QualitySettingsScriptTest, SetQualityLevelClampsStoresAndAppliesTheLevel)
{
    QualitySettings& settings = ThreeLevels();
    // With three levels the valid range is 0 to 2: 99 and 3 come down to 2, and -7 comes up to 0.
    const struct
    {
        int requested;
        int selected;
    } cases[] = {{99, 2}, {1, 1}, {-7, 0}, {2, 2}, {3, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.requested);
        // The record and the preference are both reset for each case. The last two cases both
        // select 2, so without this the second could pass on what the first left behind.
        services.anisoLimits.clear();
        SetGlobalIntPreference(kQualityKey, kUnset);
        ScriptQuality::SetQualityLevel(c.requested, true);
        EXPECT_EQ(c.selected, settings.GetCurrentIndex());
        EXPECT_EQ(c.selected, GetGlobalIntPreference(kQualityKey, kUnset));
        // The braces build a vector with one element, so this demands that the level was applied
        // exactly once. The value identifies the level because level i was given anisotropic
        // filtering i.
        EXPECT_EQ(std::vector<int>{c.selected}, services.anisoLimits);
    }
}

TEST_F(QualitySettingsScriptTest, SetQualityLevelBeforeTheSettingsAreLoadedChangesNothing)
{
    // ThreeLevels is not called here, so the context has no quality settings.
    ScriptQuality::SetQualityLevel(1, true);
    // The fallback 0 differs from kUnset, so a deleted key would fail here just as an overwritten
    // one would.
    EXPECT_EQ(kUnset, GetGlobalIntPreference(kQualityKey, 0));
    EXPECT_TRUE(services.anisoLimits.empty());
}

TEST_F(QualitySettingsScriptTest, ActiveColorSpaceIsGammaUntilTheDeviceCanDoLinear)
{
    EXPECT_EQ(VexelEngine::ColorSpace::Gamma, ScriptQuality::activeColorSpace());  // no player settings
    PlayerSettings* player = NewObject<PlayerSettings>();
    SetManagerPtrInContext(ManagerContext::kPlayerSettings, player);
    const struct
    {
        int stored;
        bool sRGB;
        VexelEngine::ColorSpace expected;
    } cases[] = {
        {1, false, VexelEngine::ColorSpace::Gamma},
        {1, true, VexelEngine::ColorSpace::Linear},
        {0, true, VexelEngine::ColorSpace::Gamma},
    };
    for (const auto& c : cases)
    {
        // A stored 1 asks for linear and is honoured only while sRGB is true. A stored 0 stays
        // gamma even on a device that could do linear.
        player->m_ActiveColorSpace = c.stored;
        services.sRGB = c.sRGB;
        EXPECT_EQ(c.expected, ScriptQuality::activeColorSpace()) << c.stored << " " << c.sRGB;
    }
}
}  // namespace
