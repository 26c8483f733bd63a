// Quality settings: the six default levels, the clamps of stored levels,
// the chosen level kept in the preferences, what applying a level pushes to
// textures, level-of-detail groups and the screen, and the stored form.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Tests/Runtime/Misc/RecordingSettingsServices.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

namespace
{
typedef QualitySettings::QualitySetting Level;

// Keeps ints as ints, the way the engine preferences store does.
class IntPreferences : public GlobalPreferencesStore
{
public:
    // Installs itself for its own lifetime. The destructor sets null instead of the previous
    // store, so two of these must not overlap.
    IntPreferences() { SetGlobalPreferencesStore(this); }
    ~IntPreferences() override { SetGlobalPreferencesStore(nullptr); }
    bool GetString(const std::string&, std::string&) override { return false; }
    void SetString(const std::string&, const std::string&) override {}
    bool GetInt(const std::string& key, int& value) override
    {
        // Uses find, as operator[] would create the key with 0 and make an absent preference look
        // like a stored level 0. On a miss the caller's value stays untouched.
        auto found = ints.find(key);
        if (found == ints.end())
            return false;
        value = found->second;
        return true;
    }
    void SetInt(const std::string& key, int value) override { ints[key] = value; }
    std::map<std::string, int> ints;
};

class QualitySettingsTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        settings = NewObject<QualitySettings>();
        // The global accessors look the manager up in this context;
        // ShadowDistanceForRenderingIsTheCurrentLevels checks that they return this very object.
        SetManagerPtrInContext(ManagerContext::kQualitySettings, settings);
    }

    static std::vector<uint8_t> Write(QualitySettings& source)
    {
        MemoryBinaryWrite write;
        source.Transfer(write);
        return write.buffer;
    }
    // Loads the bytes into a new object, so nothing can be left over from the one that wrote them.
    // The levels come back as stored: no consistency check runs here, and tests that want the
    // clamps call CheckConsistency themselves.
    QualitySettings& Read(const std::vector<uint8_t>& bytes)
    {
        QualitySettings* target = NewObject<QualitySettings>();
        MemoryBinaryRead read(bytes);
        target->Transfer(read);
        // A read that stops early or runs on means that the reading and writing sides disagree
        // about the layout.
        EXPECT_EQ(bytes.size(), read.GetPosition());
        return *target;
    }
    template <class T>
    struct ClampCase
    {
        const char* field;
        // A pointer to member lets one table cover many fields of the same type; ints and floats
        // need separate tables because T differs.
        T Level::*member;
        T stored, expected;
    };
    // Loads data whose only level has one field changed, then checks it.
    template <class T, size_t N>
    void ExpectClamped(const ClampCase<T> (&cases)[N])
    {
        for (const ClampCase<T>& c : cases)
        {
            // Each case starts from a single fresh level, so a bad value from the case before
            // can't influence this one.
            settings->GetQualitySettings().assign(1, Level());
            settings->GetQualitySettings()[0].*c.member = c.stored;
            // The bad value takes the way of real data, through the stream, and is corrected only
            // by the CheckConsistency call that follows.
            QualitySettings& loaded = Read(Write(*settings));
            loaded.CheckConsistency();
            EXPECT_EQ(c.expected, loaded.GetQualitySettings()[0].*c.member) << c.field << " " << c.stored;
        }
    }

    QualitySettings* settings = nullptr;
};

// Rows are initialised by position, so the member order here must match the column order of
// kDefaultLevels. Swapping two int members would still compile.
struct ExpectedLevel
{
    const char* name;
    int pixelLightCount, shadows, shadowResolution, shadowProjection, shadowCascades;
    float shadowDistance;
    int blendWeights, textureQuality, anisotropicTextures, antiAliasing;
    bool softParticles, softVegetation;
    int vSyncCount;
    float lodBias;
    int maximumLODLevel, particleRaycastBudget;
};

// The row number is the level index: 0 is Fastest, 3 is Good and 5 is Fantastic. Other tests rely
// on these numbers, for example the bias 0.7 of level 2 and the shadow distance 150 of level 5, so
// changing a default means changing them too.
const ExpectedLevel kDefaultLevels[] = {
    {"Fastest", 0, 0, 0, 1, 1, 15, 1, 1, 0, 0, false, false, 0, 0.3f, 0, 4},
    {"Fast", 0, 0, 0, 1, 1, 20, 2, 0, 0, 0, false, false, 0, 0.4f, 0, 16},
    {"Simple", 1, 1, 0, 1, 1, 20, 2, 0, 1, 0, false, false, 0, 0.7f, 0, 64},
    {"Good", 2, 2, 1, 1, 2, 40, 2, 0, 1, 0, false, true, 1, 1.0f, 0, 256},
    {"Beautiful", 3, 2, 2, 1, 2, 70, 4, 0, 2, 2, true, true, 1, 1.5f, 0, 1024},
    {"Fantastic", 4, 2, 2, 1, 4, 150, 4, 0, 2, 2, true, true, 1, 2.0f, 0, 4096},
};

void ExpectLevel(const ExpectedLevel& e, const Level& l)
{
    // Both callers run this in a loop over the levels; the trace adds the level's name to a
    // failure, which would otherwise only show the field.
    SCOPED_TRACE(e.name);
    EXPECT_EQ(e.name, l.name);
    EXPECT_EQ(e.pixelLightCount, l.pixelLightCount);
    EXPECT_EQ(e.shadows, l.shadows);
    EXPECT_EQ(e.shadowResolution, l.shadowResolution);
    EXPECT_EQ(e.shadowProjection, l.shadowProjection);
    EXPECT_EQ(e.shadowCascades, l.shadowCascades);
    EXPECT_EQ(e.shadowDistance, l.shadowDistance);
    EXPECT_EQ(e.blendWeights, l.blendWeights);
    EXPECT_EQ(e.textureQuality, l.textureQuality);
    EXPECT_EQ(e.anisotropicTextures, l.anisotropicTextures);
    EXPECT_EQ(e.antiAliasing, l.antiAliasing);
    EXPECT_EQ(e.softParticles, l.softParticles);
    EXPECT_EQ(e.softVegetation, l.softVegetation);
    EXPECT_EQ(e.vSyncCount, l.vSyncCount);
    EXPECT_EQ(e.lodBias, l.lodBias);
    EXPECT_EQ(e.maximumLODLevel, l.maximumLODLevel);
    EXPECT_EQ(e.particleRaycastBudget, l.particleRaycastBudget);
}

TEST_F(QualitySettingsTest, ResetGivesTheSixDefaultLevelsAndLevelThree)
{
    IntPreferences preferences;
    // Clears the levels and moves the index off 3 first, so that the checks below can pass only
    // through what Reset does, not through values left by construction.
    settings->GetQualitySettings().clear();
    settings->SetCurrentIndex(0, false);
    settings->Reset();
    // An ASSERT, not an EXPECT: with fewer than six levels the loop would index past the end of
    // the vector.
    ASSERT_EQ(6u, settings->GetQualitySettings().size());
    for (size_t i = 0; i < 6; ++i)
        ExpectLevel(kDefaultLevels[i], settings->GetQualitySettings()[i]);
    EXPECT_EQ(3, settings->GetCurrentIndex());
    EXPECT_EQ(0, settings->GetStrippedMaximumLODLevel());
}

TEST_F(QualitySettingsTest, DefaultLevelsPassTheConsistencyCheckUnchanged)
{
    settings->Reset();
    // The defaults have to lie inside the ranges that the clamp tests pin down. If a range were
    // narrowed below a default, this test would fail.
    settings->CheckConsistency();
    ASSERT_EQ(6u, settings->GetQualitySettings().size());
    for (size_t i = 0; i < 6; ++i)
        ExpectLevel(kDefaultLevels[i], settings->GetQualitySettings()[i]);
}

TEST_F(QualitySettingsTest, ConsistencyClampsIntFields)
{
    // Two kinds of correction appear. Anti-aliasing, cascades and blend weights go down to the
    // nearest supported value, so anti-aliasing 7 becomes 4 and 3 becomes 2, while too small a
    // value rises to the lowest one, as cascades 0 becomes 1. The others are cut to a range, such
    // as texture quality 11 to 10. Pixel lights have only a lower bound here, 40 being kept, and
    // the raycast budget passes unchanged even at -7.
    const ClampCase<int> cases[] = {
        {"antiAliasing", &Level::antiAliasing, 3, 2},
        {"antiAliasing", &Level::antiAliasing, 5, 4},
        {"antiAliasing", &Level::antiAliasing, 16, 8},
        {"antiAliasing", &Level::antiAliasing, 1, 0},
        {"antiAliasing", &Level::antiAliasing, -4, 0},
        {"antiAliasing", &Level::antiAliasing, 2, 2},
        {"antiAliasing", &Level::antiAliasing, 7, 4},
        {"antiAliasing", &Level::antiAliasing, 8, 8},
        {"shadowCascades", &Level::shadowCascades, 3, 2},
        {"shadowCascades", &Level::shadowCascades, 9, 4},
        {"shadowCascades", &Level::shadowCascades, 0, 1},
        {"shadowCascades", &Level::shadowCascades, 4, 4},
        {"blendWeights", &Level::blendWeights, 3, 2},
        {"blendWeights", &Level::blendWeights, 0, 1},
        {"blendWeights", &Level::blendWeights, 5, 4},
        {"pixelLightCount", &Level::pixelLightCount, -2, 0},
        {"pixelLightCount", &Level::pixelLightCount, 40, 40},
        {"shadows", &Level::shadows, 3, 2},
        {"shadows", &Level::shadows, -1, 0},
        {"shadowResolution", &Level::shadowResolution, 4, 3},
        {"shadowProjection", &Level::shadowProjection, 2, 1},
        {"shadowProjection", &Level::shadowProjection, -1, 0},
        {"textureQuality", &Level::textureQuality, 11, 10},
        {"textureQuality", &Level::textureQuality, -1, 0},
        {"anisotropicTextures", &Level::anisotropicTextures, 4, 3},
        {"vSyncCount", &Level::vSyncCount, 3, 2},
        {"vSyncCount", &Level::vSyncCount, -1, 0},
        {"maximumLODLevel", &Level::maximumLODLevel, 8, 7},
        {"maximumLODLevel", &Level::maximumLODLevel, -1, 0},
        {"particleRaycastBudget", &Level::particleRaycastBudget, -7, -7},
        {"particleRaycastBudget", &Level::particleRaycastBudget, 100000, 100000},
    };
    ExpectClamped(cases);
}

TEST_F(QualitySettingsTest, ConsistencyClampsFloatFields)
{
    // The NaN rows matter because every ordered comparison with NaN is false: a plain test for
    // "less than zero" would let it through. Large distances are kept, as 500 shows; only negative
    // values and NaN become 0.
    const ClampCase<float> cases[] = {
        {"shadowDistance", &Level::shadowDistance, -1.0f, 0.0f},
        {"shadowDistance", &Level::shadowDistance, 0.0f, 0.0f},
        {"shadowDistance", &Level::shadowDistance, 500.0f, 500.0f},
        {"shadowDistance", &Level::shadowDistance, NAN, 0.0f},
        {"shadowDistance", &Level::shadowDistance, -INFINITY, 0.0f},
        {"lodBias", &Level::lodBias, -0.5f, 0.0f},
        {"lodBias", &Level::lodBias, 0.0f, 0.0f},
        {"lodBias", &Level::lodBias, NAN, 0.0f},
        {"lodBias", &Level::lodBias, 0.25f, 0.25f},
    };
    ExpectClamped(cases);
}

TEST_F(QualitySettingsTest, ConsistencyClampsTheCurrentIndex)
{
    struct Case
    {
        int stored, expected;
    };
    // Reset leaves six levels, so 5 is the highest valid index. 6 tests the first value past the
    // end, 9 one further out, and 4 shows that a valid index is kept.
    const Case cases[] = {{9, 5}, {-2, 0}, {4, 4}, {6, 5}};
    for (const Case& c : cases)
    {
        settings->Reset();
        // The stored index is the stream's first field.
        std::vector<uint8_t> bytes = Write(*settings);
        // SetCurrentIndex clamps its argument, so an index out of range can only be brought in by
        // patching the stream.
        std::memcpy(bytes.data(), &c.stored, sizeof(int));
        QualitySettings& loaded = Read(bytes);
        loaded.CheckConsistency();
        EXPECT_EQ(c.expected, loaded.GetCurrentIndex()) << c.stored;
    }
}

TEST_F(QualitySettingsTest, EmptyLevelListBecomesOneGoodLevel)
{
    settings->GetQualitySettings().clear();
    std::vector<uint8_t> bytes = Write(*settings);  // current index 3, no levels
    QualitySettings& loaded = Read(bytes);
    // Reading alone must not invent a level; the replacement is made by CheckConsistency on the
    // next line.
    EXPECT_TRUE(loaded.GetQualitySettings().empty());
    loaded.CheckConsistency();
    ASSERT_EQ(1u, loaded.GetQualitySettings().size());
    ExpectLevel(kDefaultLevels[3], loaded.GetQualitySettings()[0]);
    // The stored index 3 was valid for six levels but not for one, so it has to drop to 0 along
    // with the repair.
    EXPECT_EQ(0, loaded.GetCurrentIndex());
}

TEST_F(QualitySettingsTest, LevelChangesOnAnEmptyListPushNothing)
{
    IntPreferences preferences;
    RecordingSettingsServices services;
    settings->GetQualitySettings().clear();
    // Asks for level 2 with expensive changes allowed, the call that would push the most. With no
    // level to read from, the index falls to 0 and nothing may reach the services.
    settings->SetCurrentIndex(2, true);
    EXPECT_EQ(0, settings->GetCurrentIndex());
    settings->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(0, settings->GetCurrentIndex());
    // Applying a level records an anisotropic limit, as ApplyingALevelPushesItsLimits shows, so an
    // empty list means that no level was applied by either call. The request list covers the
    // expensive part.
    EXPECT_TRUE(services.anisoLimits.empty());
    EXPECT_TRUE(services.requests.empty());
}

TEST_F(QualitySettingsTest, AwakeTakesTheStoredPreferenceWithinTheLevels)
{
    struct Case
    {
        bool stored;
        int preference, expected;
    };
    // The last two rows belong together: a stored 0 selects level 0, while no stored value leaves
    // the 3 set by Reset. The rest show clamping to the six levels, 9 to 5 and -2 to 0.
    const Case cases[] = {{true, 9, 5}, {true, -2, 0}, {true, 2, 2}, {true, 0, 0}, {false, 0, 3}};
    for (const Case& c : cases)
    {
        // A new store for each case, so that the last case really finds no key left by the earlier
        // ones.
        IntPreferences preferences;
        if (c.stored)
            preferences.ints[QualitySettings::kQualityPreferenceKey] = c.preference;
        settings->Reset();
        settings->AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(c.expected, settings->GetCurrentIndex()) << c.preference;
    }
}

TEST_F(QualitySettingsTest, PreferenceKeyIsTheEnginesName)
{
    // Compared as literal text on purpose: with another key, a choice saved under the old one
    // would no longer be found.
    EXPECT_STREQ("VexelGraphicsQuality", QualitySettings::kQualityPreferenceKey);
}

TEST_F(QualitySettingsTest, SetCurrentIndexClampsAndRemembersTheLevel)
{
    IntPreferences preferences;
    struct Case
    {
        int index, expected;
    };
    const Case cases[] = {{1, 1}, {10, 5}, {-3, 0}, {5, 5}};
    for (const Case& c : cases)
    {
        settings->SetCurrentIndex(c.index, false);
        EXPECT_EQ(c.expected, settings->GetCurrentIndex()) << c.index;
        // What is remembered is the clamped level, not the requested one: asking for 10 stores 5.
        EXPECT_EQ(c.expected, preferences.ints[QualitySettings::kQualityPreferenceKey]) << c.index;
    }
}

TEST_F(QualitySettingsTest, ApplyingALevelPushesItsLimits)
{
    IntPreferences preferences;
    RecordingSettingsServices services;
    settings->SetCurrentIndex(2, false);
    // The expected values are those of level 2 in kDefaultLevels: anisotropic 1, texture quality
    // 0, bias 0.7 and maximum LOD 0. Comparing whole vectors also proves that each service was
    // called just once.
    EXPECT_EQ(std::vector<int>{1}, services.anisoLimits);
    EXPECT_EQ(std::vector<int>{0}, services.textureLimits);
    EXPECT_EQ(std::vector<bool>{true}, services.textureReloads);
    EXPECT_EQ(std::vector<float>{0.7f}, services.lodBiases);
    EXPECT_EQ(std::vector<int>{0}, services.maximumLODLevels);

    // Without a detail-group manager the texture limit of level 0 still arrives as a second entry,
    // while both detail lists stay at the one entry from before.
    services.lodGroupManager = false;
    settings->SetCurrentIndex(0, false);
    EXPECT_EQ((std::vector<int>{0, 1}), services.textureLimits);
    EXPECT_EQ(1u, services.lodBiases.size());
    EXPECT_EQ(1u, services.maximumLODLevels.size());
}

TEST_F(QualitySettingsTest, StrippedLODLevelRaisesTheMaximumInEffect)
{
    RecordingSettingsServices services;
    struct Case
    {
        int stripped, levelMaximum, expected;
    };
    // The larger of the two limits wins: stripped 2 over level 0 gives 2, stripped 2 under level 5
    // gives 5, and with nothing stripped the level's own 3 stands.
    const Case cases[] = {{2, 0, 2}, {2, 5, 5}, {0, 3, 3}};
    for (const Case& c : cases)
    {
        settings->SetStrippedMaximumLODLevel(c.stripped);
        settings->GetQualitySettings()[settings->GetCurrentIndex()].maximumLODLevel = c.levelMaximum;
        EXPECT_EQ(c.expected, settings->GetMaximumLODLevelInEffect());
        // Earlier pushes are dropped so that the comparison below sees only this case's value.
        services.maximumLODLevels.clear();
        settings->ApplySettings(-1, false);
        EXPECT_EQ(std::vector<int>{c.expected}, services.maximumLODLevels);
    }
}

TEST_F(QualitySettingsTest, ExpensiveChangesReRequestTheResolution)
{
    IntPreferences preferences;
    RecordingSettingsServices services;
    struct Case
    {
        int from, to;
        bool expensive;
        size_t requests;
    };
    // In the rows that expect a request only one of the two settings differs, so each is shown to
    // be enough alone: 3 to 4 keeps vertical sync at 1, and 0 to 3 keeps anti-aliasing at 0.
    const Case cases[] = {
        {3, 4, true, 1},   // anti-aliasing 0 -> 2
        {4, 5, true, 0},   // nothing expensive differs
        {3, 4, false, 0},  // not asked to
        {0, 3, true, 1},   // vertical sync 0 -> 1
        {3, 3, true, 0},
    };
    for (const Case& c : cases)
    {
        settings->SetCurrentIndex(c.from, false);
        // The switch to the starting level is preparation; clearing here makes the count cover the
        // second switch alone.
        services.requests.clear();
        settings->SetCurrentIndex(c.to, c.expensive);
        EXPECT_EQ(c.requests, services.requests.size()) << c.from << " -> " << c.to;
    }
}

TEST_F(QualitySettingsTest, ResolutionRequestKeepsPendingValuesAndFillsTheRest)
{
    RecordingSettingsServices services;
    // -1 marks a value that nobody has requested. Width 800 is kept, height -1 is filled with the
    // current 640 and refresh rate -1 with 60. Full screen 0 is a real request for a window, so it
    // must survive although the current value is 1.
    services.requested = {800, -1, 0, -1};
    services.current = {1136, 640, 1, 60};
    settings->ApplyExpensiveSettings();
    ASSERT_EQ(1u, services.requests.size());
    EXPECT_EQ(800, services.requests[0].width);
    EXPECT_EQ(640, services.requests[0].height);
    EXPECT_EQ(0, services.requests[0].fullScreen);
    EXPECT_EQ(60, services.requests[0].refreshRate);

    services.screenManager = false;
    settings->ApplyExpensiveSettings();
    // Still the one request from the first call: with no screen manager, nothing is sent.
    EXPECT_EQ(1u, services.requests.size());
}

TEST_F(QualitySettingsTest, ShadowDistanceForRenderingIsTheCurrentLevels)
{
    IntPreferences preferences;
    settings->SetCurrentIndex(5, false);
    EXPECT_EQ(150.0f, settings->GetShadowDistanceForRendering());
    settings->SetCurrentIndex(1, false);
    EXPECT_EQ(20.0f, settings->GetShadowDistanceForRendering());
    EXPECT_EQ(settings, GetQualitySettingsPtr());
    EXPECT_EQ(settings, &GetQualitySettings());
}

TEST_F(QualitySettingsTest, StoredFormOfOneLevel)
{
    settings->GetQualitySettings().assign(1, Level());
    settings->GetQualitySettings()[0].name = "Hi";
    const std::vector<uint8_t> bytes = Write(*settings);
    // current, count, name (4 + 2, padded to 8), 10 ints and floats, two
    // flags padded to 4, four ints and floats, stripped LOD.
    ASSERT_EQ(4u + 4 + 8 + 40 + 4 + 16 + 4, bytes.size());
    // Only the first byte of each int is compared, which holds for a little-endian stream. The
    // index is still 3 although one level is left, as writing doesn't clamp it. Index and count
    // take bytes 0 to 7 and the name's length 8 to 11, so its text starts at 12.
    EXPECT_EQ(3, bytes[0]);
    EXPECT_EQ(1, bytes[4]);
    EXPECT_EQ('H', bytes[12]);
}

TEST_F(QualitySettingsTest, WriteThenReadRoundTrip)
{
    IntPreferences preferences;
    settings->SetCurrentIndex(4, false);
    settings->SetStrippedMaximumLODLevel(3);
    // Level 2 is edited while level 4 is current, so the test also covers data of a level not in
    // use. The reference stays valid because no level is added or removed before the write.
    Level& custom = settings->GetQualitySettings()[2];
    custom.name = "Race day";
    custom.maximumLODLevel = 2;
    custom.softParticles = true;
    custom.shadowDistance = 33.5f;
    const std::vector<uint8_t> bytes = Write(*settings);

    QualitySettings& copy = Read(bytes);
    // Writing the copy again compares every stored field at once. The single checks below are
    // still needed, since a field that both directions left out would not show up in the bytes.
    EXPECT_EQ(bytes, Write(copy));
    EXPECT_EQ(4, copy.GetCurrentIndex());
    EXPECT_EQ(3, copy.GetStrippedMaximumLODLevel());
    ASSERT_EQ(6u, copy.GetQualitySettings().size());
    const Level& read = copy.GetQualitySettings()[2];
    EXPECT_EQ("Race day", read.name);
    EXPECT_EQ(2, read.maximumLODLevel);
    EXPECT_TRUE(read.softParticles);
    EXPECT_EQ(33.5f, read.shadowDistance);
    // An untouched level after the edited one must come back as the default; a longer name or
    // misplaced padding in level 2 would shift it.
    ExpectLevel(kDefaultLevels[5], copy.GetQualitySettings()[5]);
}
}  // namespace
