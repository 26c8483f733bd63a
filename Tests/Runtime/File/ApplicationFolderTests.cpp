// The persistent-data and temporary-cache folders: overrides, XDG bases,
// creation of missing folders and the empty result.
#include <gtest/gtest.h>

#include <fstream>

#include "Runtime/File/ApplicationSpecificPersistentDataPath.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Support/ScopedTempFolder.h"

// Checks how the two folder lookups pick a path when the inputs are environment variables, set for
// one test at a time through ScopedEnvironment objects. A variable that names the folder outright
// comes first, then the XDG base, then HOME, and the last two get a vexel sub-folder. A lookup
// that finds no usable folder returns an empty string.
TEST(ApplicationFolders, OverrideNamesTheFolderAndItIsCreated)
{
    ScopedTempFolder folder;
    // The test makes neither data nor data/deep, so the lookup has to create the missing parent as
    // well as the folder itself.
    ScopedEnvironment data("VEXEL_PERSISTENT_DATA_PATH", (folder / "data/deep").c_str());
    ScopedEnvironment cache("VEXEL_TEMPORARY_CACHE_PATH", (folder / "cache").c_str());
    EXPECT_EQ(GetPersistentDataPathApplicationSpecific(), folder / "data/deep");
    EXPECT_TRUE(IsDirectoryCreated(folder / "data/deep"));
    EXPECT_EQ(GetTemporaryCachePathApplicationSpecific(), folder / "cache");
    EXPECT_TRUE(IsDirectoryCreated(folder / "cache"));
}

TEST(ApplicationFolders, XdgBasesGetTheApplicationSubFolder)
{
    ScopedTempFolder folder;
    ScopedEnvironment data("VEXEL_PERSISTENT_DATA_PATH", nullptr);
    ScopedEnvironment cache("VEXEL_TEMPORARY_CACHE_PATH", nullptr);
    ScopedEnvironment xdgData("XDG_DATA_HOME", (folder / "share").c_str());
    ScopedEnvironment xdgCache("XDG_CACHE_HOME", (folder / "cache").c_str());
    EXPECT_EQ(GetPersistentDataPathApplicationSpecific(), folder / "share/vexel");
    EXPECT_EQ(GetTemporaryCachePathApplicationSpecific(), folder / "cache/vexel");
    EXPECT_TRUE(IsDirectoryCreated(folder / "share/vexel"));
}

TEST(ApplicationFolders, HomeIsTheFallbackAndRelativeValuesAreIgnored)
{
    ScopedTempFolder folder;
    // A relative override is passed over, not resolved against the current directory. With
    // XDG_DATA_HOME empty too, the data folder comes from HOME.
    ScopedEnvironment data("VEXEL_PERSISTENT_DATA_PATH", "relative/data");
    ScopedEnvironment cache("VEXEL_TEMPORARY_CACHE_PATH", nullptr);
    ScopedEnvironment xdgData("XDG_DATA_HOME", "");
    ScopedEnvironment xdgCache("XDG_CACHE_HOME", nullptr);
    ScopedEnvironment home("HOME", folder.Path().c_str());
    EXPECT_EQ(GetPersistentDataPathApplicationSpecific(), folder / ".local/share/vexel");
    EXPECT_EQ(GetTemporaryCachePathApplicationSpecific(), folder / ".cache/vexel");
}

TEST(ApplicationFolders, NoBaseOrAnUncreatableFolderGivesEmpty)
{
    ScopedTempFolder folder;
    // All three sources of the data folder are cleared, since any one left over from the user's
    // environment would give a path.
    ScopedEnvironment data("VEXEL_PERSISTENT_DATA_PATH", nullptr);
    ScopedEnvironment xdgData("XDG_DATA_HOME", nullptr);
    ScopedEnvironment home("HOME", nullptr);
    EXPECT_EQ(GetPersistentDataPathApplicationSpecific(), "");

    std::ofstream(folder / "file") << "x";
    // A regular file stands where the parent folder should be, so sub can't be created below it.
    ScopedEnvironment cache("VEXEL_TEMPORARY_CACHE_PATH", (folder / "file/sub").c_str());
    EXPECT_EQ(GetTemporaryCachePathApplicationSpecific(), "");
    // This time the path exists but is a file, so existence alone must not be enough.
    ScopedEnvironment cache2("VEXEL_TEMPORARY_CACHE_PATH", (folder / "file").c_str());
    EXPECT_EQ(GetTemporaryCachePathApplicationSpecific(), "");
}
