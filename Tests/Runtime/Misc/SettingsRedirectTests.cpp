// The player, quality and build settings through the real binary and
// type-tree visitors, reached through the objects' virtual redirects:
// write-then-read round trips, the read fixes of old player settings, and
// the type trees' roots and fields.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Tests/Runtime/Serialize/RedirectRoundTripSupport.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

namespace
{
// Sends the three settings classes through the serialisation visitors by way of their virtual
// redirects. Round-trip tests fill a source object, write it, read the bytes into a second object
// and compare that one's fields. The type-tree tests generate a description from a new object and
// look fields up by dotted path, and one test runs the visitor that rewrites object pointers. The
// fixture adds nothing to its base and only groups the tests.
class SettingsRedirectTest : public ObjectModelTest
{
};

TEST_F(SettingsRedirectTest, PlayerSettingsSurviveAWriteThenRead)
{
    PlayerSettings& source = *NewObject<PlayerSettings>();
    source.AndroidProfiler = true;
    source.targetIOSGraphics = 3;
    source.targetResolution = 5;
    source.companyName = "Stable Works";
    source.productName = "Derby Day";
    source.defaultCursor.SetInstanceID(4242);
    source.cursorHotspot = Vector2f(3.5f, 7.25f);
    source.defaultScreenWidthWeb = 1280;
    source.m_ActiveColorSpace = 1;
    source.m_Stereoscopic3D = true;
    source.allowedAutorotateToLandscapeLeft = false;
    source.use24BitDepthBuffer = false;
    source.runInBackground = true;
    source.gpuSkinning = true;
    source.visibleInBackground = true;
    source.d3d11ForceExclusiveMode = true;
    // The top bit is set, so a detour through a signed or narrower type would be more likely to
    // show.
    source.xboxSpeechDB = 0xABCD1234u;
    source.xboxEnableGuest = true;
    source.videoMemoryForVertexBuffers = 64;
    // Only this ratio is switched off. The check that 16:9 is still on in the copy shows that the
    // flags are stored separately.
    source.m_SupportedAspectRatios.m_16_10 = false;
    source.iPhoneBundleIdentifier = "com.stable.derby";
    source.metroEnableLowLatencyPresentationAPI = true;

    PlayerSettings& copy = *NewObject<PlayerSettings>();
    WriteThenRead(source, copy);
    EXPECT_TRUE(copy.AndroidProfiler);
    EXPECT_EQ(3, copy.targetIOSGraphics);
    EXPECT_EQ(5, copy.targetResolution);
    EXPECT_EQ("Stable Works", copy.companyName);
    EXPECT_EQ("Derby Day", copy.productName);
    EXPECT_EQ(4242, copy.defaultCursor.GetInstanceID());
    EXPECT_EQ(3.5f, copy.cursorHotspot.x);
    EXPECT_EQ(7.25f, copy.cursorHotspot.y);
    EXPECT_EQ(1280, copy.defaultScreenWidthWeb);
    EXPECT_EQ(1, copy.m_ActiveColorSpace);
    EXPECT_TRUE(copy.m_Stereoscopic3D);
    EXPECT_FALSE(copy.allowedAutorotateToLandscapeLeft);
    EXPECT_FALSE(copy.use24BitDepthBuffer);
    EXPECT_TRUE(copy.runInBackground);
    EXPECT_TRUE(copy.gpuSkinning);
    EXPECT_TRUE(copy.visibleInBackground);
    EXPECT_TRUE(copy.d3d11ForceExclusiveMode);
    EXPECT_EQ(0xABCD1234u, copy.xboxSpeechDB);
    EXPECT_TRUE(copy.xboxEnableGuest);
    EXPECT_EQ(64, copy.videoMemoryForVertexBuffers);
    EXPECT_FALSE(copy.m_SupportedAspectRatios.m_16_10);
    EXPECT_TRUE(copy.m_SupportedAspectRatios.m_16_9);
    EXPECT_EQ("com.stable.derby", copy.iPhoneBundleIdentifier);
    EXPECT_TRUE(copy.metroEnableLowLatencyPresentationAPI);
}

TEST_F(SettingsRedirectTest, PlayerSettingsReadFixesOldRenderingAndResolutionCodes)
{
    struct Case
    {
        int storedGraphics, readGraphics, storedResolution, readResolution;
    };
    // Each row tests two independent codes at once. For graphics only 9000 is rewritten, to 4; its
    // neighbour 8999 and -1 stay, so the fix matches one exact value and not a range. For
    // resolution 1 becomes 6 and 2 becomes 0. The results 4, 6 and 0 are themselves read back
    // unchanged, so loading data that was already fixed and saved again does no further change.
    const Case cases[] = {{9000, 4, 1, 6}, {-1, -1, 2, 0}, {3, 3, 0, 0}, {8999, 8999, 6, 6}, {4, 4, 3, 3}};
    for (const Case& c : cases)
    {
        PlayerSettings& source = *NewObject<PlayerSettings>();
        source.targetIOSGraphics = c.storedGraphics;
        source.targetResolution = c.storedResolution;
        const std::vector<uint8_t> bytes = WriteObject(source);
        // Writing stores the codes as they are.
        EXPECT_EQ(c.storedGraphics, source.targetIOSGraphics);

        PlayerSettings& copy = *NewObject<PlayerSettings>();
        // The number of bytes consumed must equal the number written, or the fixes have disturbed
        // the reading position.
        EXPECT_EQ(bytes.size(), ReadObject(bytes, copy));
        EXPECT_EQ(c.readGraphics, copy.targetIOSGraphics) << c.storedGraphics;
        EXPECT_EQ(c.readResolution, copy.targetResolution) << c.storedResolution;
    }
}

// Hands every visited pointer to a fixed new id and records the old ones.
class ReplaceIDs : public GenerateIDFunctor
{
public:
    explicit ReplaceIDs(int replacement) : m_Replacement(replacement) {}
    int GenerateInstanceID(int oldInstanceID, TransferMetaFlags) override
    {
        visited.push_back(oldInstanceID);
        // The returned id is what the visitor puts into the pointer, which the test sees as 8888
        // in defaultCursor.
        return m_Replacement;
    }
    std::vector<int> visited;

private:
    int m_Replacement;
};

TEST_F(SettingsRedirectTest, PointerRemappingReachesOnlyTheCursorOfPlayerSettings)
{
    PlayerSettings& settings = *NewObject<PlayerSettings>();
    settings.defaultCursor.SetInstanceID(4242);
    ReplaceIDs replace(8888);
    RemapPPtrTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&replace);
    settings.VirtualRedirectTransfer(remap);
    // Comparing the whole list, not just looking for 4242, proves that no second pointer was
    // visited.
    EXPECT_EQ(std::vector<int>{4242}, replace.visited);
    EXPECT_EQ(8888, settings.defaultCursor.GetInstanceID());

    // The other settings hold no pointers.
    ReplaceIDs none(1);
    RemapPPtrTransfer other(0, true);
    other.SetGenerateIDFunctor(&none);
    NewObject<QualitySettings>()->VirtualRedirectTransfer(other);
    NewObject<BuildSettings>()->VirtualRedirectTransfer(other);
    // If one of these classes gained a pointer field, its old id would be listed here and the test
    // would fail.
    EXPECT_TRUE(none.visited.empty());
}

TEST_F(SettingsRedirectTest, PlayerSettingsTypeTreeDescribesTheStoredFields)
{
    const TypeTree tree = GenerateRootedTypeTree(*NewObject<PlayerSettings>(), "PlayerSettings");
    EXPECT_EQ(3, tree.m_Version);
    // Counts direct children only; parts of a nested value, such as cursorHotspot.y, are not
    // included. Adding or removing a stored field changes this number.
    EXPECT_EQ(62u, tree.m_Children.size());
    // First and last field together pin the ends of the stored order, which the binary form
    // depends on because its fields follow one another by position.
    EXPECT_EQ("AndroidProfiler", tree.m_Children.front().m_Name);
    EXPECT_EQ("metroEnableLowLatencyPresentationAPI", tree.m_Children.back().m_Name);
    EXPECT_EQ("PPtr<Texture2D>", TypeAt(tree, "defaultCursor"));
    EXPECT_EQ("int", TypeAt(tree, "defaultCursor.m_FileID"));
    EXPECT_EQ("Vector2f", TypeAt(tree, "cursorHotspot"));
    EXPECT_EQ("float", TypeAt(tree, "cursorHotspot.y"));
    EXPECT_EQ("AspectRatios", TypeAt(tree, "m_SupportedAspectRatios"));
    // Paths use the stored names, which can differ from the C++ members: this one is m_16_10 in
    // the class. The name with spaces further down is another that could not be a member name.
    EXPECT_EQ("bool", TypeAt(tree, "m_SupportedAspectRatios.16:10"));
    EXPECT_EQ("unsigned int", TypeAt(tree, "xboxSpeechDB"));
    EXPECT_EQ("string", TypeAt(tree, "iPhoneBundleIdentifier"));
    EXPECT_EQ("bool", TypeAt(tree, "Override IPod Music"));
}

TEST_F(SettingsRedirectTest, QualitySettingsSurviveAWriteThenRead)
{
    QualitySettings& source = *NewObject<QualitySettings>();
    std::vector<QualitySettings::QualitySetting>& levels = source.GetQualitySettings();
    // Five levels instead of the default six, so the reader has to take the count from the stream
    // and can't simply fill the levels a new object already has.
    levels.pop_back();
    levels[2].name = "Paddock";
    levels[2].antiAliasing = 4;
    levels[2].lodBias = 0.9f;
    levels[2].softParticles = true;
    levels[2].maximumLODLevel = 2;
    levels[4].particleRaycastBudget = 77;
    source.SetStrippedMaximumLODLevel(3);
    // The current index leads the stream; it is set there, as switching
    // levels would also store the choice in the preferences.
    std::vector<uint8_t> bytes = WriteObject(source);
    // Guards the memcpy below, which overwrites the first four bytes.
    ASSERT_GE(bytes.size(), 4u);
    const int32_t current = 1;
    memcpy(bytes.data(), &current, sizeof(current));

    QualitySettings& copy = *NewObject<QualitySettings>();
    EXPECT_EQ(bytes.size(), ReadObject(bytes, copy));
    EXPECT_EQ(bytes, WriteObject(copy));
    // The 1 can only come from the patched bytes, since a new object starts at level 3.
    EXPECT_EQ(1, copy.GetCurrentIndex());
    EXPECT_EQ(3, copy.GetStrippedMaximumLODLevel());
    const std::vector<QualitySettings::QualitySetting>& read = copy.GetQualitySettings();
    ASSERT_EQ(5u, read.size());
    EXPECT_EQ("Paddock", read[2].name);
    EXPECT_EQ(4, read[2].antiAliasing);
    EXPECT_EQ(0.9f, read[2].lodBias);
    EXPECT_TRUE(read[2].softParticles);
    EXPECT_EQ(2, read[2].maximumLODLevel);
    EXPECT_EQ(77, read[4].particleRaycastBudget);
    // Only the budget of this level was changed, so its default name must still be there, and at
    // the same index, as the removed level was the last.
    EXPECT_EQ("Beautiful", read[4].name);
}

TEST_F(SettingsRedirectTest, QualitySettingsTypeTreeHasTheLevelStructure)
{
    const TypeTree tree = GenerateRootedTypeTree(*NewObject<QualitySettings>(), "QualitySettings");
    EXPECT_EQ(5, tree.m_Version);
    EXPECT_EQ("int", TypeAt(tree, "m_CurrentQuality"));
    EXPECT_EQ("vector", TypeAt(tree, "m_QualitySettings"));
    // Elements of a vector are reached through Array.data, which describes one element for the
    // whole list; that is why no index appears in the path.
    EXPECT_EQ("QualitySetting", TypeAt(tree, "m_QualitySettings.Array.data"));
    EXPECT_EQ("float", TypeAt(tree, "m_QualitySettings.Array.data.lodBias"));
    EXPECT_EQ("int", TypeAt(tree, "m_StrippedMaximumLODLevel"));
}

TEST_F(SettingsRedirectTest, BuildSettingsSurviveAWriteThenRead)
{
    BuildSettings& source = *NewObject<BuildSettings>();
    source.levels = {"Assets/Scenes/Menu.scene", "Assets/Scenes/Race.scene", ""};
    // The keys include a negative one and the hashes one above the signed 32-bit range, so keys
    // must be kept signed and values unsigned.
    source.runtimeClassHashes = {{1, 0xDEADBEEFu}, {114, 7u}, {-3, 0u}};
    source.enableDynamicBatching = false;
    source.usesOnMouseEvents = false;
    source.hasOculusPlugin = true;
    source.m_Version = "2.4.1";

    BuildSettings& copy = *NewObject<BuildSettings>();
    WriteThenRead(source, copy);
    EXPECT_EQ(source.levels, copy.levels);
    EXPECT_EQ(source.runtimeClassHashes, copy.runtimeClassHashes);
    EXPECT_FALSE(copy.enableDynamicBatching);
    // Never set on the source, so this is the default of a new object, checked amid flags that
    // were changed.
    EXPECT_TRUE(copy.isDebugBuild);
    EXPECT_FALSE(copy.usesOnMouseEvents);
    EXPECT_TRUE(copy.hasOculusPlugin);
    EXPECT_EQ("2.4.1", copy.m_Version);
}

TEST_F(SettingsRedirectTest, BuildSettingsTypeTreeNamesTheLevelsAndHashes)
{
    const TypeTree tree = GenerateRootedTypeTree(*NewObject<BuildSettings>(), "BuildSettings");
    EXPECT_EQ(2, tree.m_Version);
    EXPECT_EQ("vector", TypeAt(tree, "levels"));
    EXPECT_EQ("string", TypeAt(tree, "levels.Array.data"));
    EXPECT_EQ("bool", TypeAt(tree, "usesOnMouseEvents"));
    EXPECT_EQ("string", TypeAt(tree, "m_Version"));
    EXPECT_EQ("map", TypeAt(tree, "runtimeClassHashes"));
    // A map is described as an array of pairs, where second is the value, here the class hash. Its
    // unsigned type fits the large hash used in the round trip above.
    EXPECT_EQ("unsigned int", TypeAt(tree, "runtimeClassHashes.Array.data.second"));
}
}  // namespace
