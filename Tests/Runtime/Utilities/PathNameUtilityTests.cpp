// Path-name string functions: joins, extensions, components, splitting and
// the check for names from outside.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Utilities/PathNameUtility.h"

// Tables of literal paths are run through the path functions, and each result is compared as exact
// text. The functions work on the string alone, so none of the named files has to exist. The cases
// centre on the edges: empty strings, leading, trailing and doubled separators, and dots in
// unusual places. Joining drops at most one separator from each side, so "a//" and "//b" keep one
// each around the new one and give "a///b".
TEST(PathNameUtility, AppendPathNameJoinsWithExactlyOneSeparator)
{
    struct Case { const char* base; const char* name; const char* joined; };
    const Case cases[] = {
        {"a/", "/b", "a/b"},
        {"a", "b", "a/b"},
        {"a/", "b", "a/b"},
        {"a", "/b", "a/b"},
        {"", "b", "b"},
        {"a", "", "a"},
        {"", "", ""},
        {"a//", "//b", "a///b"},  // only the join is normalised
        {"/", "/", "/"},
        {"x//y", "z", "x//y/z"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(AppendPathName(c.base, c.name), c.joined) << c.base << " + " << c.name;
        // Old text in the destination shows that the result replaces it and is not appended.
        std::string destination = "stale";
        AppendPathNameImpl(c.base, c.name, destination);
        EXPECT_EQ(destination, c.joined);
    }
}

// A dot counts only after the last separator, so "dir.x/file" has no extension. In "file." the
// extension is empty yet the dot is still removed, and ".hidden" is all extension.
TEST(PathNameUtility, ExtensionFunctions)
{
    struct Case { const char* path; const char* extension; const char* withoutExtension; };
    const Case cases[] = {
        {"dir.x/file", "", "dir.x/file"},
        {"a/b.tar.gz", "gz", "a/b.tar"},
        {"file.", "", "file"},
        {".hidden", "hidden", ""},
        {"noext", "", "noext"},
        {"a.b/", "", "a.b/"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetPathNameExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(DeletePathNameExtension(c.path), c.withoutExtension) << c.path;
    }
    EXPECT_EQ(AppendPathNameExtension("a/b", "png"), "a/b.png");
    EXPECT_EQ(AppendPathNameExtension("a/b", ""), "a/b");
}

// A trailing separator means an empty last component, so deleting it from "a/b/" takes away just
// the slash. For "/root" the leading slash goes too and nothing is left.
TEST(PathNameUtility, LastComponentFunctions)
{
    struct Case { const char* path; const char* last; const char* withoutLast; };
    const Case cases[] = {
        {"a/b/", "", "a/b"},
        {"name", "name", ""},
        {"a/b/c", "c", "a/b"},
        {"/root", "root", ""},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GetLastPathNameComponent(c.path), c.last) << c.path;
        EXPECT_EQ(DeleteLastPathNameComponent(c.path), c.withoutLast) << c.path;
    }
}

TEST(PathNameUtility, FindSeparatedPathComponentsDropsEmptyPieces)
{
    const char* text = "/a//b/";
    EXPECT_EQ(FindSeparatedPathComponents(text, 6, '/'), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(FindSeparatedPathComponents(text, 0, '/').empty());
    // Only the first length bytes count.
    EXPECT_EQ(FindSeparatedPathComponents("ab/cd/ef", 4, '/'), (std::vector<std::string>{"ab", "c"}));
    EXPECT_EQ(FindSeparatedPathComponents("a;b", 3, ';'), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(FindSeparatedPathComponents("abc", 3, '/'), (std::vector<std::string>{"abc"}));
}

// Whole components are judged, so "..a" passes while ".." is refused even in "a/..", which would
// not climb out. Empty components are refused as well, which rules out a leading, doubled or
// trailing slash.
TEST(PathNameUtility, SafeRelativeNamesStayInsideTheirFolder)
{
    const char* safe[] = {"shot.png", "a/b.png", "..a", "a..", "x/.y"};
    const char* unsafe[] = {"", "/etc/passwd", "../x", "a/../../x", "a/..", ".", "a//b", "a/", "./a"};
    for (const char* name : safe)
        EXPECT_TRUE(IsSafeRelativePathName(name)) << name;
    for (const char* name : unsafe)
        EXPECT_FALSE(IsSafeRelativePathName(name)) << name;
    // The explicit length keeps the zero byte in the string; built from the bare literal it would
    // end at "a", an accepted name.
    EXPECT_FALSE(IsSafeRelativePathName(std::string("a\0b", 3)));
}
