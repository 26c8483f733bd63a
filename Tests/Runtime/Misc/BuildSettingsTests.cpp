// Build settings: the file of each level, level lookup by name, the numeric
// data version and the stored form.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

namespace
{
// Installs fresh settings for each test and offers the way from memory to stored bytes and back.
// Level file names and the numeric version are derived when loaded settings awake, so most tests
// go through Write, Read and AwakeFromLoad instead of looking at the object they filled.
class BuildSettingsTest : public ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        settings = NewObject<BuildSettings>();
        // GetBuildSettings and GetBuildSettingsPtr find the object through this slot.
        SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);
    }

    // Transfer serves both directions; the stream passed in decides whether the fields are written
    // or filled.
    static std::vector<uint8_t> Write(BuildSettings& source)
    {
        MemoryBinaryWrite write;
        source.Transfer(write);
        return write.buffer;
    }
    BuildSettings& Read(const std::vector<uint8_t>& bytes)
    {
        // A new object, so a value missed by the read shows as its default and not as what the
        // source held.
        BuildSettings* target = NewObject<BuildSettings>();
        MemoryBinaryRead read(bytes);
        target->Transfer(read);
        // The read must consume the bytes exactly; a field read at the wrong size or left out
        // would stop at another position.
        EXPECT_EQ(bytes.size(), read.GetPosition());
        return *target;
    }
    // Settings loaded from data holding these levels.
    BuildSettings& Load(const std::vector<std::string>& levels)
    {
        settings->levels = levels;
        BuildSettings& loaded = Read(Write(*settings));
        // This step builds levelPathNames from levels; without it the list stays empty.
        loaded.AwakeFromLoad(kDidLoadFromDisk);
        return loaded;
    }

    BuildSettings* settings = nullptr;
};

TEST_F(BuildSettingsTest, EachLevelNamesItsFile)
{
    struct Case
    {
        std::vector<std::string> levels;
        std::vector<std::string> levelsAfter;
        std::vector<std::string> files;
    };
    // Index 0 maps to mainData and index i above it to level(i - 1), so the fourth level, index 3,
    // is level2. An empty list becomes one level with an empty name, which still gets mainData.
    const Case cases[] = {
        {{}, {""}, {"mainData"}},
        {{"Assets/Logo.unity"}, {"Assets/Logo.unity"}, {"mainData"}},
        {{"Assets/Logo.unity", "Assets/Scenes/Race.unity"},
         {"Assets/Logo.unity", "Assets/Scenes/Race.unity"},
         {"mainData", "level0"}},
        {{"a", "b", "c", "d"}, {"a", "b", "c", "d"}, {"mainData", "level0", "level1", "level2"}},
    };
    for (const Case& c : cases)
    {
        BuildSettings& loaded = Load(c.levels);
        EXPECT_EQ(c.levelsAfter, loaded.levels);
        EXPECT_EQ(c.files, loaded.levelPathNames);
    }
}

TEST_F(BuildSettingsTest, TwelveLevelsNumberTheirFilesFromZero)
{
    BuildSettings& loaded = Load(std::vector<std::string>(12, "x"));
    ASSERT_EQ(12u, loaded.levelPathNames.size());
    // Index 11 gives 11 - 1 = 10, a number of two digits. Equal level names do not matter, since
    // the file depends on the index alone.
    EXPECT_EQ("level10", loaded.levelPathNames[11]);
}

TEST_F(BuildSettingsTest, LevelIndexMatchesTheFileNameIgnoringCase)
{
    BuildSettings& loaded =
        Load({"Assets/Logo.unity", "Assets/Scenes/Race.unity", "HorseInfo", "Other/race.scene", "Assets/Win.Horse.unity"});
    struct Case
    {
        const char* name;
        int index;
    };
    // A name is compared with the part of the path after the last slash and before the last dot:
    // "Assets/Win.Horse.unity" gives "Win.Horse", so "Win" does not match. Levels 1 and 3 both
    // reduce to race, and the lower index wins.
    const Case cases[] = {{"race", 1},      {"RACE", 1},   {"Logo", 0},        {"horseinfo", 2},
                          {"Race.unity", -1}, {"Scenes/Race", -1}, {"Missing", -1}, {"", -1},
                          {"Win.Horse", 4},  {"Win", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(c.index, loaded.GetLevelIndex(c.name)) << c.name;
}

TEST_F(BuildSettingsTest, LevelPathNameOutOfRangeIsEmpty)
{
    BuildSettings& loaded = Load({"Assets/Logo.unity", "Assets/Race.unity"});
    EXPECT_EQ("mainData", loaded.GetLevelPathName(0));
    EXPECT_EQ("level0", loaded.GetLevelPathName(1));
    // The lookup gives 1, and 1 gives level0. A failed lookup gives -1, which the next line shows
    // to be harmless here.
    EXPECT_EQ("level0", loaded.GetLevelPathName(loaded.GetLevelIndex("race")));
    EXPECT_EQ("", loaded.GetLevelPathName(-1));
    EXPECT_EQ("", loaded.GetLevelPathName(2));
    EXPECT_EQ("", settings->GetLevelPathName(0));  // not awakened yet
}

TEST_F(BuildSettingsTest, NumericVersion)
{
    EXPECT_EQ("1.6.0", settings->m_Version);
    EXPECT_EQ(0x01608000u, settings->GetNumericVersion());

    struct Case
    {
        const char* version;
        uint32_t numeric;
    };
    // The number is built from hexadecimal digits: two for the first part, one each for the second
    // and third, one for the letter and three for the last. "4.6.2p3" becomes 04, 6, 2, a, 003.
    // Both f and R give 8, as does a version without a letter, such as "1.6.0" above. An empty
    // text gives 0.
    const Case cases[] = {{"4.6.2p3", 0x0462a003u}, {"2.6.1f3", 0x02618003u}, {"88.8.8R888", 0x88888888u}, {"", 0u}};
    for (const Case& c : cases)
    {
        settings->m_Version = c.version;
        BuildSettings& loaded = Read(Write(*settings));
        loaded.AwakeFromLoad(kDidLoadFromDisk);
        EXPECT_EQ(c.numeric, loaded.GetNumericVersion()) << c.version;
    }
}

TEST_F(BuildSettingsTest, DefaultsMadeFromCode)
{
    EXPECT_TRUE(settings->levels.empty());
    EXPECT_TRUE(settings->enableDynamicBatching);
    EXPECT_TRUE(settings->isDebugBuild);
    EXPECT_TRUE(settings->usesOnMouseEvents);
    EXPECT_FALSE(settings->hasOculusPlugin);
    EXPECT_EQ(settings, GetBuildSettingsPtr());
    EXPECT_EQ(settings, &GetBuildSettings());
    // Emptying the slot makes the pointer form return null; the reference form is not called in
    // that state.
    SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
    EXPECT_EQ(nullptr, GetBuildSettingsPtr());
}

TEST_F(BuildSettingsTest, StoredFormPlacesTheFlagsAfterElevenReservedBytes)
{
    // Four characters keep the level text free of padding, so the flags start at byte 12.
    settings->levels = {"abcd"};
    settings->usesOnMouseEvents = false;
    settings->runtimeClassHashes = {{4, 0x11223344u}};
    const std::vector<uint8_t> bytes = Write(*settings);
    // levels (4 + 4 + 4), 15 flag bytes from 12 padded to 28, version
    // "1.6.0" at 28, reserved text at 40, one hash pair after its count.
    ASSERT_EQ(56u, bytes.size());
    for (size_t i = 12; i < 23; ++i)
        EXPECT_EQ(0, bytes[i]) << i;
    EXPECT_EQ(1, bytes[23]);  // dynamic batching
    EXPECT_EQ(1, bytes[24]);  // debug build
    EXPECT_EQ(0, bytes[25]);  // mouse events
    EXPECT_EQ(0, bytes[26]);  // plug-in
    // The length of the version text; its five characters from byte 32 are padded to 40.
    EXPECT_EQ(5, bytes[28]);
    EXPECT_EQ(0, std::memcmp(bytes.data() + 32, "1.6.0", 5));
    EXPECT_EQ(1, bytes[44]);
    EXPECT_EQ(4, bytes[48]);
    // The lowest byte of 0x11223344 comes first.
    EXPECT_EQ(0x44, bytes[52]);
}

TEST_F(BuildSettingsTest, WriteThenReadRoundTripKeepsReservedBytes)
{
    settings->levels = {"Assets/Logo.unity", "Assets/HorseInfo.unity"};
    // This flag and the next are set against their defaults, so a read that skipped them would be
    // noticed.
    settings->enableDynamicBatching = false;
    settings->hasOculusPlugin = true;
    settings->m_Version = "4.6.2p3";
    settings->runtimeClassHashes = {{129, 7u}, {4, 0xFFFFFFFFu}, {47, 12345u}};
    std::vector<uint8_t> bytes = Write(*settings);
    // Set the first and the last reserved flag in the stored form; they
    // follow the levels.
    MemoryBinaryWrite levels;
    // Writing the levels on their own measures how many bytes precede the flags, so the offset
    // need not be worked out by hand.
    levels.Transfer(settings->levels, "levels");
    const size_t flags = levels.buffer.size();
    bytes[flags] = 1;
    bytes[flags + 10] = 1;

    BuildSettings& copy = Read(bytes);
    // Writing the copy again reproduces the two altered bytes only if the object carried the
    // reserved flags through.
    EXPECT_EQ(bytes, Write(copy));
    EXPECT_EQ(settings->levels, copy.levels);
    EXPECT_FALSE(copy.enableDynamicBatching);
    EXPECT_TRUE(copy.hasOculusPlugin);
    EXPECT_EQ("4.6.2p3", copy.m_Version);
    EXPECT_EQ(settings->runtimeClassHashes, copy.runtimeClassHashes);
}
}  // namespace
