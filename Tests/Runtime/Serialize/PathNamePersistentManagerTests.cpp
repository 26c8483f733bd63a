// Path-id assignment by path name: case folding of ASCII letters only, first
// spelling kept, one stream entry per new path.
#include <gtest/gtest.h>

#include "Runtime/Serialize/PathNamePersistentManager.h"

// IDs count up from 0 without gaps, and the stream count stays equal to the number of IDs given
// out.
TEST(PathNamePersistentManagerTest, PathsGetIdsInOrderOfFirstInsertion)
{
    PathNamePersistentManager manager(0, 2);
    EXPECT_EQ(manager.InsertPathNameInternal("mainData", true), 0);
    EXPECT_EQ(manager.InsertPathNameInternal("sharedassets0.assets", true), 1);
    EXPECT_EQ(manager.InsertPathNameInternal("level1", true), 2);
    EXPECT_EQ(manager.GetStreamCount(), 3);
    EXPECT_EQ(manager.PathIDToPathNameInternal(1), "sharedassets0.assets");
}

TEST(PathNamePersistentManagerTest, OtherLetterCaseFindsTheSameIdAndTheFirstSpellingStays)
{
    PathNamePersistentManager manager(0, 2);
    EXPECT_EQ(manager.InsertPathNameInternal("Data/SharedAssets0.Assets", true), 0);
    // Creation is allowed here, so only the case-insensitive match keeps a second entry from being
    // added.
    EXPECT_EQ(manager.InsertPathNameInternal("data/sharedASSETS0.assets", true), 0);
    EXPECT_EQ(manager.InsertPathNameInternal("DATA/SHAREDASSETS0.ASSETS", false), 0);
    EXPECT_EQ(manager.PathIDToPathNameInternal(0), "Data/SharedAssets0.Assets");
    EXPECT_EQ(manager.GetStreamCount(), 1);
}

TEST(PathNamePersistentManagerTest, UnknownPathWithoutCreateIsMinusOneAndAddsNothing)
{
    PathNamePersistentManager manager(0, 2);
    manager.InsertPathNameInternal("a", true);
    EXPECT_EQ(manager.InsertPathNameInternal("b", false), -1);
    EXPECT_EQ(manager.GetStreamCount(), 1);
    // The failed lookup reserved nothing, so "b" now gets the next ID, 1.
    EXPECT_EQ(manager.InsertPathNameInternal("b", true), 1);
    EXPECT_EQ(manager.GetStreamCount(), 2);
}

TEST(PathNamePersistentManagerTest, OnlyAsciiLettersAreFolded)
{
    PathNamePersistentManager manager(0, 2);
    // U+00C4 and U+00E4 in UTF-8 differ in a byte outside A-Z.
    const int upper = manager.InsertPathNameInternal("\xC3\x84.assets", true);
    const int lower = manager.InsertPathNameInternal("\xC3\xA4.assets", true);
    EXPECT_NE(upper, lower);
    // The extension is folded while the two bytes before it are compared as they are, so folding
    // works byte by byte within one path.
    EXPECT_EQ(manager.InsertPathNameInternal("\xC3\x84.ASSETS", false), upper);
    EXPECT_EQ(manager.InsertPathNameInternal("[X]_@", true), 2);
    // Each of these characters is its counterpart above plus 0x20, for example [ is 0x5B and { is
    // 0x7B. Folding that set this bit without checking for A to Z would wrongly find ID 2.
    EXPECT_EQ(manager.InsertPathNameInternal("{x}\x7F`", false), -1);
}

TEST(PathNamePersistentManagerTest, FileIdentifiersCountByPathAlone)
{
    PathNamePersistentManager manager(0, 2);
    FileIdentifier first;
    first.path = "Level2";
    first.type = 3;
    first.guid.data[0] = 0x12345678;
    FileIdentifier second = first;
    second.path = "level2";
    second.type = 0;
    second.guid.data[3] = 0xFFFFFFFF;
    EXPECT_EQ(manager.InsertFileIdentifierInternal(first, true), 0);
    // Type and GUID differ from the first identifier and the path differs only in case, so the
    // existing ID is returned.
    EXPECT_EQ(manager.InsertFileIdentifierInternal(second, true), 0);
    FileIdentifier unknown;
    unknown.path = "level3";
    EXPECT_EQ(manager.InsertFileIdentifierInternal(unknown, false), -1);

    const FileIdentifier named = manager.PathIDToFileIdentifierInternal(0);
    EXPECT_EQ(named.path, "Level2");
    // The first identifier went in with type 3 and a GUID, but only its path is kept; the one
    // handed back has zeros for the rest.
    EXPECT_EQ(named.type, 0);
    for (uint32_t word : named.guid.data)
        EXPECT_EQ(word, 0u);
}

TEST(PathNamePersistentManagerTest, IdsNeverHandedOutHaveNoName)
{
    PathNamePersistentManager manager(0, 2);
    manager.InsertPathNameInternal("a", true);
    // ID 1 is the first one past the end, the closest miss; -1 is what a failed insert returns, so
    // it can be passed on here without a check.
    EXPECT_EQ(manager.PathIDToPathNameInternal(1), "");
    EXPECT_EQ(manager.PathIDToPathNameInternal(-1), "");
    EXPECT_EQ(manager.PathIDToFileIdentifierInternal(7).path, "");
}

TEST(PathNamePersistentManagerTest, StartUpCreatesTheGlobalManagerWithTwoCacheBlocks)
{
    // Start-up is only meaningful from an empty state, so no earlier test may leave a global
    // manager behind; the clean-up at the end keeps to the same rule.
    ASSERT_EQ(GetPersistentManagerPtr(), nullptr);
    InitPathNamePersistentManager();
    ASSERT_NE(GetPersistentManagerPtr(), nullptr);
    PersistentManager& manager = GetPersistentManager();
    EXPECT_EQ(manager.GetReadCacheCount(), 2);
    EXPECT_EQ(manager.InsertPathNameInternal("mainData", true), 0);
    // Called through the base class reference, the lookup still ignores case, which shows that the
    // global object is the path-name manager.
    EXPECT_EQ(manager.InsertPathNameInternal("MAINDATA", false), 0);
    CleanupPersistentManager();
    EXPECT_EQ(GetPersistentManagerPtr(), nullptr);
}
