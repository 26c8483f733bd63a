// The preferences store: byte-exact round trips, the file format, atomic
// writes and damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Platform/Prefs/PrefsStore.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
// Tests the preferences store from the single field up to whole files: escaping, typed values, the
// text format, saving, and loading of damaged files. Setters change entries in memory and mark the
// store dirty; Sync writes them out, and Load or Parse reads lines back, skipping those it cannot
// read. A load that meets damage first puts the original bytes into a copy beside the file, so a
// later Sync can replace the file without losing them. The fixture gives each test a fresh folder
// and captures the log, whose messages are part of what is checked.
std::string AllBytes()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

// A failed read marks the test as failed but still returns, normally with empty text, so the
// caller's own comparison runs too.
std::string ReadAll(const std::string& path)
{
    std::string text;
    EXPECT_TRUE(ReadStringFromFile(&text, path));
    return text;
}

void WriteAll(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a store opens it. Binary mode keeps line breaks as they are given.
    std::ofstream(path, std::ios::binary) << text;
}

// Looks only at the folder itself, not below it. A link to a folder does not count, as
// is_regular_file follows the link.
int FilesIn(const std::string& folder)
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        count += entry.is_regular_file() ? 1 : 0;
    return count;
}

class PrefsStoreTest : public ::testing::Test
{
protected:
    ScopedTempFolder folder;
    ScopedLogCapture log;
    std::string path = folder / "prefs";
};
}

TEST(PrefsEscaping, AnyBytesRoundTripAndFieldsHoldNoSeparators)
{
    // "\\x41" is four characters that look like an escape; they must come back as they are and not
    // as "A". The last text gives its length because a literal would end at its first zero byte.
    const std::string texts[] = {"", "plain", "a b", "line\nbreak", "back\\slash", "\\x41", AllBytes(), std::string(3, '\0')};
    for (const std::string& text : texts)
    {
        const std::string field = EscapePrefsField(text);
        // A space parts the fields of a line and a line break ends it, so a raw one inside a field
        // would split the entry.
        EXPECT_EQ(field.find_first_of(" \n\r\t"), std::string::npos) << field;
        std::string back;
        ASSERT_TRUE(UnescapePrefsField(field, back)) << field;
        EXPECT_EQ(back, text);
    }
    EXPECT_EQ(EscapePrefsField("a b\\"), "a\\x20b\\\\");
}

TEST(PrefsEscaping, MalformedEscapesAreRefused)
{
    std::string text;
    // In order: a backslash with nothing after it, one hex digit instead of two, two characters
    // that are no hex digits, an unknown escape letter, a raw space, and a bad second digit.
    for (const char* field : {"\\", "\\x4", "\\xZZ", "\\q", "a b", "\\x4g"})
        EXPECT_FALSE(UnescapePrefsField(field, text)) << field;
}

TEST_F(PrefsStoreTest, TypedValuesRoundTripThroughTheFile)
{
    PrefsStore store(path);
    store.SetString(AllBytes(), AllBytes());
    store.SetString("empty", "");
    store.SetInt("min", INT_MIN);
    store.SetInt("max", INT_MAX);
    // Values that decimal text easily loses: a fraction with no exact binary form, the sign of
    // zero, the smallest subnormal, the largest finite float and infinity.
    const float floats[] = {0.1f, -0.0f, 1e-45f, 3.4028235e38f, std::numeric_limits<float>::infinity()};
    for (int i = 0; i < 5; ++i)
        store.SetFloat("f" + std::to_string(i), floats[i]);
    // Kept out of the array because a NaN only has to come back as some NaN; its bits are not
    // compared.
    store.SetFloat("nan", std::nanf(""));
    ASSERT_TRUE(store.Sync());

    PrefsStore loaded(path);
    ASSERT_TRUE(loaded.Load());
    std::string text;
    ASSERT_TRUE(loaded.GetString(AllBytes(), text));
    EXPECT_EQ(text, AllBytes());
    ASSERT_TRUE(loaded.GetString("empty", text));
    EXPECT_EQ(text, "");
    int number = 0;
    ASSERT_TRUE(loaded.GetInt("min", number));
    EXPECT_EQ(number, INT_MIN);
    ASSERT_TRUE(loaded.GetInt("max", number));
    EXPECT_EQ(number, INT_MAX);
    for (int i = 0; i < 5; ++i)
    {
        float value = 0.0f;
        ASSERT_TRUE(loaded.GetFloat("f" + std::to_string(i), value));
        // Compares bits, since == would take -0.0f and 0.0f for equal.
        EXPECT_EQ(memcmp(&value, &floats[i], sizeof(float)), 0) << i;
    }
    float nan = 0.0f;
    ASSERT_TRUE(loaded.GetFloat("nan", nan));
    EXPECT_TRUE(std::isnan(nan));
    // Loading fills the store without making it dirty, so a Sync right after has nothing to write.
    EXPECT_FALSE(loaded.IsDirty());
}

TEST_F(PrefsStoreTest, FileFormatAndKindsAreKeptApart)
{
    PrefsStore store(path);
    store.SetInt("b", 7);
    store.SetString("a key", "x y");
    store.SetFloat("c", 0.5f);
    ASSERT_TRUE(store.Sync());
    // After the header comes one line per entry: a letter for the kind, the key and the value,
    // both escaped. Lines are sorted by key, so "a key" comes before "b" although "b" was set
    // first.
    EXPECT_EQ(ReadAll(path), "VexelPrefs 1\ns a\\x20key x\\x20y\ni b 7\nf c 0.5\n");

    std::string text;
    float value = 0.0f;
    int number = 0;
    EXPECT_FALSE(store.GetString("b", text));
    EXPECT_FALSE(store.GetFloat("b", value));
    EXPECT_FALSE(store.GetInt("a key", number));
    EXPECT_TRUE(store.HasKey("b"));
    // A key holds one entry, whatever its kind: setting text replaces the integer and does not
    // stand beside it.
    store.SetString("b", "now text");
    EXPECT_FALSE(store.GetInt("b", number));
    EXPECT_TRUE(store.GetString("b", text));
}

TEST_F(PrefsStoreTest, SyncWritesOnlyChangesAndLeavesNoTemporaryFiles)
{
    PrefsStore store(path);
    EXPECT_TRUE(store.Load());  // no file yet: empty
    EXPECT_TRUE(store.Sync());
    // Sync on a clean store succeeds without creating a file.
    EXPECT_FALSE(IsFileCreated(path));
    store.SetInt("n", 1);
    EXPECT_TRUE(store.IsDirty());
    ASSERT_TRUE(store.Sync());
    EXPECT_FALSE(store.IsDirty());
    store.SetInt("n", 1);  // same value: nothing to write
    EXPECT_FALSE(store.IsDirty());
    store.SetInt("n", 2);
    ASSERT_TRUE(store.Sync());
    EXPECT_EQ(ReadAll(path), "VexelPrefs 1\ni n 2\n");
    // Two writes went through temporary files, and only the preferences file itself remains.
    EXPECT_EQ(FilesIn(folder.Path()), 1);
}

TEST_F(PrefsStoreTest, FailedWriteIsReportedAndKeepsTheChanges)
{
    // The parent folder does not exist, and Sync does not create it.
    PrefsStore store(folder / "missing/prefs");
    store.SetInt("n", 1);
    EXPECT_FALSE(store.Sync());
    // The store stays dirty after a failed write, so a later Sync can try again.
    EXPECT_TRUE(store.IsDirty());
    EXPECT_EQ(log.Count("Preferences cannot be saved to " + (folder / "missing/prefs")), 1);

    // A store without a path works in memory, but it has nowhere to save and its Sync fails.
    PrefsStore nowhere;
    nowhere.SetInt("n", 1);
    EXPECT_FALSE(nowhere.Sync());
    EXPECT_EQ(log.Count("there is no persistent data folder"), 1);
}

TEST_F(PrefsStoreTest, DamagedLinesAreReportedAndEverythingReadableIsKept)
{
    const std::string damaged = "VexelPrefs 1\ni good 1\ni bad 12x\nwhat is this\ns ok v\\x\nf half";
    WriteAll(path, damaged);
    PrefsStore store(path);
    EXPECT_FALSE(store.Load());
    int number = 0;
    EXPECT_TRUE(store.GetInt("good", number));
    EXPECT_EQ(number, 1);
    EXPECT_FALSE(store.HasKey("bad"));
    EXPECT_FALSE(store.HasKey("ok"));
    EXPECT_FALSE(store.HasKey("half"));
    EXPECT_EQ(log.Count("Preferences file " + path + " is damaged: 4 unreadable line(s), the first at line 3"), 1);
    // The copy holds the damaged bytes exactly and is already there after Load, before any Sync
    // replaces the file.
    EXPECT_EQ(ReadAll(path + ".corrupt"), damaged);

    // The next sync writes the readable entries; the damaged copy stays.
    ASSERT_TRUE(store.Sync());
    EXPECT_EQ(ReadAll(path), "VexelPrefs 1\ni good 1\n");
    EXPECT_EQ(ReadAll(path + ".corrupt"), damaged);
}

TEST_F(PrefsStoreTest, TruncatedFilesLoseOnlyTheCutLine)
{
    // kept counts entries from the front: 1 means only "a" was read, 2 means "a" and "b".
    struct Case { std::string text; int kept; int badLines; };
    // A last line without its line break is refused even when it reads well: "i b 123" might be
    // the start of "i b 1234". An empty text counts one bad line, for the header it lacks.
    const Case cases[] = {
        {"VexelPrefs 1\ni a 1\ni b 123", 1, 1},    // digits may be missing
        {"VexelPrefs 1\ni a 1\ni b 123\n", 2, 0},  // whole
        {"VexelPrefs 1\ni a 1\ns b \\x4", 1, 1},
        {"VexelPr", 0, 1},
        {"", 0, 1},
        {"Other 2\ni a 1\n", 1, 1},                // wrong header, lines still read
    };
    for (const Case& c : cases)
    {
        PrefsStore store;
        const PrefsStore::ParseResult result = store.Parse(c.text);
        EXPECT_EQ(result.badLines, c.badLines) << c.text;
        EXPECT_EQ(store.HasKey("a"), c.kept >= 1) << c.text;
        EXPECT_EQ(store.HasKey("b"), c.kept >= 2) << c.text;
    }
}

TEST_F(PrefsStoreTest, LaterDuplicateKeysWin)
{
    PrefsStore store;
    // The repeated key is not damage, so badLines stays 0. The later line wins even though it
    // changes the kind from integer to text.
    EXPECT_EQ(store.Parse("VexelPrefs 1\ni a 1\ns a two\n").badLines, 0);
    std::string text;
    EXPECT_TRUE(store.GetString("a", text));
    EXPECT_EQ(text, "two");
}

// Something at the path that cannot be read as a file (here a link to a
// folder) may be the player's only copy: it is reported and never replaced.
TEST_F(PrefsStoreTest, AFileThatCannotBeReadIsNeverWrittenOver)
{
    std::filesystem::create_directory(folder / "elsewhere");
    // Something exists at the path but cannot be opened as a file, which the store must tell apart
    // from a path where nothing exists.
    std::filesystem::create_directory_symlink(folder / "elsewhere", path);
    PrefsStore store(path);
    EXPECT_FALSE(store.Load());
    EXPECT_EQ(log.Count("Preferences file " + path + " cannot be read; it is kept as it is"), 1);
    store.SetInt("n", 1);
    // The failed load blocks saving even though there is a change to write; a rename onto the path
    // would replace the link.
    EXPECT_FALSE(store.Sync());
    EXPECT_EQ(log.Count("Preferences are not saved: " + path + " could not be read"), 1);
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    // Neither a copy nor a temporary file was made. The link and the folder it points to are not
    // counted.
    EXPECT_EQ(FilesIn(folder.Path()), 0);

    // A missing file is no damage: the store starts empty and writes.
    std::filesystem::remove(path);
    // A load that succeeds lifts the block, so the same store can save again.
    EXPECT_TRUE(store.Load());
    store.SetInt("n", 2);
    EXPECT_TRUE(store.Sync());
    EXPECT_EQ(ReadAll(path), "VexelPrefs 1\ni n 2\n");
}

TEST_F(PrefsStoreTest, EachDamagedFileKeepsACopyOfItsOwn)
{
    const std::string first = "VexelPrefs 1\ni a 1\ni b 1x\n";
    const std::string second = "VexelPrefs 1\ni a 2\ns c \\q\n";
    // The second round damages the file anew while the first copy still exists. That copy must not
    // be overwritten, so the new one takes the name with "-2".
    for (const std::string& text : {first, second})
    {
        WriteAll(path, text);
        PrefsStore store(path);
        EXPECT_FALSE(store.Load());
        ASSERT_TRUE(store.Sync());
    }
    EXPECT_EQ(ReadAll(path + ".corrupt"), first);
    EXPECT_EQ(ReadAll(path + ".corrupt-2"), second);
    EXPECT_EQ(ReadAll(path), "VexelPrefs 1\ni a 2\n");
}

// The order depends on the key alone, not on the kind or on when it was set.
TEST_F(PrefsStoreTest, KeysAreListedInKeyOrder)
{
    PrefsStore store;
    EXPECT_TRUE(store.Keys().empty());
    store.SetInt("b", 1);
    store.SetString("a", "x");
    store.SetFloat("c", 1.0f);
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"a", "b", "c"}));
    store.DeleteKey("b");
    EXPECT_EQ(store.Keys(), (std::vector<std::string>{"a", "c"}));
}

// A file cut at any point, or with random bit flips, loses only the lines
// that hold damage: every other entry comes back with its value.
TEST_F(PrefsStoreTest, CutsAndBitFlipsLoseOnlyTheDamagedLines)
{
    PrefsStore original;
    // Keys as the game makes them (random, so a flip never turns one into
    // another) that sort in the order they are made: line i holds key i.
    std::mt19937 random(20240611);
    std::vector<std::string> keys;
    // The first two letters give the order: 0 is "Aa", 25 is "Az", 26 is "Ba" and 39 is "Bn". The
    // random number after them sets the keys far apart.
    for (int i = 0; i < 40; ++i)
        keys.push_back(std::string(1, char('A' + i / 26)) + char('a' + i % 26) + std::to_string(random()));
    auto keyOf = [&](size_t i) { return keys[i]; };
    // The values differ in length as well: entry 7 is "value 55433;;", from 7 * 7919 and 7 % 5
    // semicolons.
    for (int i = 0; i < 40; ++i)
        original.SetString(keyOf(size_t(i)), "value " + std::to_string(i * 7919) + std::string(i % 5, ';'));
    const std::string text = original.Serialize();
    // The byte range of each entry's line, its line break included.
    std::vector<std::pair<size_t, size_t>> lines;
    // Starts behind the header's line break. The text ends with a line break, so find succeeds for
    // the last entry too.
    for (size_t start = text.find('\n') + 1; start < text.size();)
    {
        const size_t end = text.find('\n', start) + 1;
        lines.push_back({start, end});
        start = end;
    }
    // The checks below pair lines[i] with keys[i], which needs exactly one line for each key.
    ASSERT_EQ(lines.size(), 40u);

    for (int trial = 0; trial < 400; ++trial)
    {
        std::string damaged = text;
        std::vector<size_t> touched;
        // Trials 0 to 99 cut the text, 100 to 299 flip one bit, and 300 to 399 flip four.
        if (trial < 100)
        {
            // Both ends are possible: 0 leaves nothing and text.size() leaves the text whole. The
            // removed bytes count as touched, so a line that lost only its line break is taken as
            // damaged.
            const size_t cut = std::uniform_int_distribution<size_t>(0, text.size())(random);
            damaged.resize(cut);
            for (size_t at = cut; at < text.size(); ++at)
                touched.push_back(at);
        }
        else
        {
            const int flips = trial < 300 ? 1 : 4;
            for (int f = 0; f < flips; ++f)
            {
                const size_t at = std::uniform_int_distribution<size_t>(0, text.size() - 1)(random);
                // A flip may also land in the header, which must not cost any entry. Two flips can
                // undo each other; the byte still counts as touched, so its line is merely not
                // checked.
                damaged[at] = char(damaged[at] ^ (1 << std::uniform_int_distribution<int>(0, 7)(random)));
                touched.push_back(at);
            }
        }
        PrefsStore store;
        // The count of bad lines is not compared, because a flip inside a value can leave a
        // readable line with another value. Only untouched entries have a known result.
        store.Parse(damaged);
        for (size_t i = 0; i < lines.size(); ++i)
        {
            // The range is half open: second is the first byte of the next line.
            const bool whole = std::none_of(touched.begin(), touched.end(), [&](size_t at) {
                return at >= lines[i].first && at < lines[i].second;
            });
            // A flip that joins a line to its neighbour (its line break
            // turned into another byte) damages the neighbour too.
            const bool previousBreakFlipped = std::count(touched.begin(), touched.end(), lines[i].first - 1) > 0;
            // The condition on the trial matters only for flips. In a cut, a lost line break means
            // that what follows is lost too, so whole is already false.
            if (!whole || (previousBreakFlipped && trial >= 100))
                continue;
            std::string value;
            const std::string key = keyOf(i);
            std::string expected;
            original.GetString(key, expected);
            ASSERT_TRUE(store.GetString(key, value)) << "trial " << trial << " line " << i;
            EXPECT_EQ(value, expected) << "trial " << trial << " line " << i;
        }
    }
}

TEST_F(PrefsStoreTest, TemporaryFilesOfAKilledWriteAreRemovedAtTheLoad)
{
    // A process killed between making its temporary file and renaming it
    // leaves the file; every later start used to add to them.
    const std::vector<std::string> stale = {"prefs.tmp-AbC123", "prefs.corrupt.tmp-xyzXYZ",
                                            "prefs.corrupt-2.tmp-000000", "prefs.damaged-14.tmp-Q1w2E3"};
    // These names each miss the pattern in one way: five or seven characters instead of six,
    // another base name, something after the six, an unknown middle part, "corrupt-" without a
    // number, a hyphen among the six, or no temporary part. They may belong to somebody else and
    // must stay.
    const std::vector<std::string> kept = {"prefs.tmp-short", "prefs.tmp-ABCDEFG", "other.tmp-ABCDEF",
                                           "prefs.tmp-ABCDEF.keep", "prefs.backup.tmp-ABCDEF",
                                           "prefs.corrupt-.tmp-ABCDEF", "prefs.tmp-AB-DEF", "prefs.corrupt"};
    WriteAll(path, "VexelPrefs 1\ni n 7\n");
    for (const std::string& name : stale)
        WriteAll(folder / name, "VexelPrefs 1\ni n 1\n");
    for (const std::string& name : kept)
        WriteAll(folder / name, "mine");
    // A folder of a temporary file's name is not a file a write left.
    std::filesystem::create_directory(folder / "prefs.tmp-DIR123");

    PrefsStore store(path);
    EXPECT_TRUE(store.Load());
    int n = 0;
    EXPECT_TRUE(store.GetInt("n", n));
    // The leftovers hold n as 1, so 7 shows that the value came from the real file.
    EXPECT_EQ(7, n);
    for (const std::string& name : stale)
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    for (const std::string& name : kept)
        EXPECT_EQ("mine", ReadAll(folder / name)) << name;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "prefs.tmp-DIR123"));

    // Without a preferences file the stale ones go too.
    std::filesystem::remove(path);
    WriteAll(folder / "prefs.tmp-zzzzzz", "x");
    // Called without a store, it returns how many files it removed. The result is 1 because the
    // folder with a matching name is still there and is not counted.
    EXPECT_EQ(1, RemoveStalePrefsTemporaries(path));
    EXPECT_FALSE(std::filesystem::exists(folder / "prefs.tmp-zzzzzz"));
}
