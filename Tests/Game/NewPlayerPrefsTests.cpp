// The game's preferences text file: its table operations, its one-line
// format with escapes and type tags, its flush rules and its atomic write.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <map>
#include <mutex>

#include "Game/GameExceptions.h"
#include "Tests/Game/DataStoreTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Guards the list below, since fsync may be called from any thread.
std::mutex gSyncedFoldersMutex;
std::vector<std::string> gSyncedFolders;
}

// The test program's own fsync stands in for the C library's: it notes the
// folders that are synced, then syncs as the system call does.
extern "C" int fsync(int descriptor)
{
    struct stat status;
    // Only folders are noted; a sync of an ordinary file goes straight to the system call.
    if (fstat(descriptor, &status) == 0 && S_ISDIR(status.st_mode))
    {
        char target[4096];
        // A descriptor carries no path, but its link under /proc/self/fd does. readlink adds no
        // terminating zero, so the string is built from the returned length; a failed read is
        // noted as an empty name.
        const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
        const ssize_t length = readlink(link.c_str(), target, sizeof(target));
        std::lock_guard<std::mutex> lock(gSyncedFoldersMutex);
        gSyncedFolders.push_back(length > 0 ? std::string(target, size_t(length)) : std::string());
    }
    // Makes the system call directly, because calling fsync here would call this function again
    // without end.
    return int(syscall(SYS_fsync, descriptor));
}

namespace
{
using Prefs = NewPlayerPrefs;
using PrefsFileTest = DataStoreTest;

// Without the folder's sync a crash may forget the rename of a new file.
TEST_F(PrefsFileTest, TheFolderIsSyncedAfterTheNewFileIsRenamedIntoIt)
{
    {
        // The inner block releases the lock before Flush. Flush reaches the fsync above, which
        // takes the same mutex, and holding it here would block the test forever.
        std::lock_guard<std::mutex> lock(gSyncedFoldersMutex);
        gSyncedFolders.clear();
    }
    Prefs::SetString("k", "v");
    Prefs::Flush();
    std::lock_guard<std::mutex> lock(gSyncedFoldersMutex);
    // The link gives a path with symbolic links resolved, so the expected folder is made canonical
    // before comparing. Exactly one sync is expected for one flush.
    EXPECT_EQ(std::count(gSyncedFolders.begin(), gSyncedFolders.end(), std::filesystem::canonical(folder).string()), 1);
}

TEST_F(PrefsFileTest, WithoutAFileNoKeyExistsAndAPlainReadGivesNull)
{
    EXPECT_FALSE(Prefs::HasKey("UI"));
    EXPECT_TRUE(Prefs::GetString("UI").IsNull());
    EXPECT_EQ(Prefs::GetInt("n"), 0);
    EXPECT_EQ(Prefs::GetFloat("f"), 0.0f);
    EXPECT_FALSE(Prefs::GetBool("b"));
    // With nothing set, Flush must not create even an empty file.
    Prefs::Flush();
    EXPECT_EQ(FileText(), "<none>");
}

// Whichever operation comes first in a run, the store is made from the file
// before it does its work: a line built first holds what the file held.
TEST_F(PrefsFileTest, AnyFirstOperationLoadsTheFileBeforeItsOwnWork)
{
    // None of these operations needs the table for its own result, which makes them the ones most
    // likely to run without loading it.
    const std::function<void()> first[] = {
        [] { Prefs::Serialize(); },
        [] { Prefs::Deserialize(); },
        [] { Prefs::EscapeNonSeperators("a:b"); },
        [] { Prefs::DeEscapeNonSeperators("a\\:b"); },
        [] {
            Prefs::Value value;
            Prefs::GetTypeValue("System.Int32", "7", value);
        },
    };
    int n = 0;
    for (const auto& operation : first)
    {
        WriteFile("k : v : System.String\n");
        // Drops the loaded store, so that the operation under test is the first one again and has
        // to read the file just written.
        Prefs::Forget();
        operation();
        EXPECT_EQ(U8(Prefs::fileName), FilePath().string()) << n;
        // The input line is kept without its closing line break.
        EXPECT_EQ(U8(Prefs::serializedInput), "k : v : System.String") << n;
        ASSERT_EQ(Prefs::playerPrefsHashtable.size(), 1u) << n;
        EXPECT_EQ(Prefs::playerPrefsHashtable.count(u"k"), 1u) << n;
        ++n;
    }
    // Serialize as the first call builds the line of the loaded table.
    Prefs::Forget();
    Prefs::Serialize();
    EXPECT_EQ(U8(Prefs::serializedOutput), "k : v : System.String");
}

TEST_F(PrefsFileTest, AnEntryIsWrittenAsKeyValueAndTypeTag)
{
    Prefs::SetString("UI", "abc");
    Prefs::Flush();
    EXPECT_EQ(FileText(), "UI : abc : System.String\n");
}

TEST_F(PrefsFileTest, EveryKindIsWrittenWithItsTagAndReadsBackAfterARestart)
{
    Prefs::SetString("s", "text");
    Prefs::SetInt("i", -42);
    Prefs::SetFloat("f", 1.5f);
    Prefs::SetBool("b", true);
    Prefs::Flush();
    const std::string text = FileText();
    // Each entry is searched for by itself, because the order of entries in the line is not part
    // of the rule.
    for (const char* entry : {"s : text : System.String", "i : -42 : System.Int32", "f : 1.5 : System.Single",
                              "b : True : System.Boolean"})
        EXPECT_NE(text.find(entry), std::string::npos) << entry << " in " << text;
    // Separators stand between entries only, so four entries have three semicolons and none at the
    // end.
    EXPECT_EQ(std::count(text.begin(), text.end(), ';'), 3);

    Restart();
    EXPECT_EQ(U8(Prefs::GetString("s")), "text");
    EXPECT_EQ(Prefs::GetInt("i"), -42);
    EXPECT_EQ(Prefs::GetFloat("f"), 1.5f);
    EXPECT_TRUE(Prefs::GetBool("b"));
    // GetString also reads values of other kinds and gives their text form: the integer -42 as
    // "-42" and true as "True".
    EXPECT_EQ(U8(Prefs::GetString("i")), "-42");
    EXPECT_EQ(U8(Prefs::GetString("b")), "True");
}

TEST_F(PrefsFileTest, KeysAndValuesWithSeparatorsAndBackslashesReadBackUnchanged)
{
    // Texts that look like the format's own separators, or that end in or contain backslashes,
    // which an escape could confuse with its own.
    const char* const texts[] = {":", ";", " : ", " ; ", "\\", "\\:", "\\;", "a\\\\:b;;c", " ; x : y ; ", "\\ : \\ ; "};
    int n = 0;
    for (const char* text : texts)
    {
        Prefs::SetString(std::string("key") + std::to_string(n++), text);
        // The same text also serves as a key, since keys stand in the same line and need the same
        // escapes.
        Prefs::SetString(text, "value");
        EXPECT_EQ(U8(Prefs::DeEscapeNonSeperators(Prefs::EscapeNonSeperators(text))), text);
    }
    Prefs::Flush();
    Restart();
    // Counting starts again at 0, so that key0, key1 and so on meet the texts they were stored
    // with.
    n = 0;
    for (const char* text : texts)
    {
        EXPECT_EQ(U8(Prefs::GetString(std::string("key") + std::to_string(n++))), text);
        EXPECT_EQ(U8(Prefs::GetString(text)), "value") << text;
    }
}

TEST_F(PrefsFileTest, EscapingTurnsColonsThenSemicolons)
{
    // Each separator character gets one backslash before it: a:b;c becomes a\:b\;c, and the
    // reverse takes them away.
    EXPECT_EQ(U8(Prefs::EscapeNonSeperators("a:b;c")), "a\\:b\\;c");
    EXPECT_EQ(U8(Prefs::DeEscapeNonSeperators("a\\:b\\;c")), "a:b;c");
}

TEST_F(PrefsFileTest, EmptyKeyAndEmptyValueRoundTrip)
{
    Prefs::SetString("k", "");
    Prefs::Flush();
    // An empty value leaves the spaces of both separators side by side, so the two spaces between
    // the colons belong to the format.
    EXPECT_EQ(FileText(), "k :  : System.String\n");
    // Clears "k", so that the next line holds the entry with the empty key alone.
    Prefs::DeleteAll();
    Prefs::SetString("", "v");
    Prefs::Flush();
    EXPECT_EQ(FileText(), " : v : System.String\n");
    Restart();
    EXPECT_TRUE(Prefs::HasKey(""));
    EXPECT_EQ(U8(Prefs::GetString("")), "v");

    WriteFile("k :  : System.String\n");
    Restart();
    const vx::String value = Prefs::GetString("k");
    // A stored empty value comes back as an empty string; null is kept for a key that does not
    // exist.
    EXPECT_FALSE(value.IsNull());
    EXPECT_EQ(value.Length(), 0);
}

TEST_F(PrefsFileTest, AReadWithADefaultStoresTheDefault)
{
    // Reading an absent key with a default puts the default in the table and marks it changed, so
    // the next Flush writes it to the file.
    EXPECT_EQ(U8(Prefs::GetString("absent", "dflt")), "dflt");
    EXPECT_TRUE(Prefs::HasKey("absent"));
    EXPECT_TRUE(Prefs::hashTableChanged);
    EXPECT_EQ(Prefs::GetInt("n", 7), 7);
    // The plain read gives 0 for an absent key, so 7 shows that the read before it stored its
    // default.
    EXPECT_EQ(Prefs::GetInt("n"), 7);
    Prefs::Flush();
    Restart();
    EXPECT_EQ(U8(Prefs::GetString("absent")), "dflt");
    EXPECT_EQ(Prefs::GetInt("n"), 7);
}

TEST_F(PrefsFileTest, SettingAKeyAgainReplacesItsValue)
{
    Prefs::SetString("k", "one");
    Prefs::SetString("k", "two");
    Prefs::Flush();
    EXPECT_EQ(FileText(), "k : two : System.String\n");
}

TEST_F(PrefsFileTest, AfterOneChangeEveryFlushRewritesTheFile)
{
    Prefs::SetString("k", "v");
    Prefs::Flush();
    // With the file gone, only a real write can bring it back. Nothing was set since the first
    // Flush, so the second must write on the strength of the earlier change.
    std::filesystem::remove(FilePath());
    Prefs::Flush();
    EXPECT_EQ(FileText(), "k : v : System.String\n");
}

TEST_F(PrefsFileTest, DeletesAloneDoNotRewriteTheFile)
{
    WriteFile("k : v : System.String\n");
    // As the first operation this loads the file and then empties the table. A delete does not
    // mark the table changed, so the Flush below leaves the file with its old entry.
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("k"));
    Prefs::Flush();
    EXPECT_EQ(FileText(), "k : v : System.String\n");
    Prefs::DeleteKey("k");
    Prefs::Flush();
    EXPECT_EQ(FileText(), "k : v : System.String\n");

    // A set does mark the change, and Flush then writes the whole table. "k" was deleted in memory
    // before, so it now vanishes from the file too.
    Prefs::SetString("only", "1");
    Prefs::Flush();
    EXPECT_EQ(FileText(), "only : 1 : System.String\n");
}

TEST_F(PrefsFileTest, SetThenDeleteAllThenFlushWritesAnEmptyLine)
{
    Prefs::SetString("k", "v");
    // Unlike a delete alone, this one follows a set that already marked the table changed, so the
    // empty table is written as a bare line break.
    Prefs::DeleteAll();
    Prefs::Flush();
    EXPECT_EQ(FileText(), "\n");
    Restart();
    EXPECT_FALSE(Prefs::HasKey("k"));
    EXPECT_TRUE(Prefs::playerPrefsHashtable.empty());
}

// The store writes one line: a line break inside the file is a damaged
// character, and the entries after it still load.
TEST_F(PrefsFileTest, ALineBreakInsideTheFileLosesOnlyTheEntriesItDamages)
{
    // a and b tell whether each key must load. In the fourth case a line break stands where the
    // semicolon should be, so the second line does not form an entry of its own.
    const struct
    {
        const char* text;
        bool a, b;
    } cases[] = {
        {"a : 1 : System.String\n; b : 2 : System.String\n", true, true},   // in a separator
        {"a : 1 : System.String ;\rb : 2 : System.String\r\n", true, true},
        {"a : 1\n: System.String ; b : 2 : System.String\n", false, true},  // inside an entry
        {"a : 1 : System.String\nb : 2 : System.String\n", true, false},    // a second line
        {"a : 1 : System.String ; b : 2 : System.String\n\n\n", true, true}, // line ends only
    };
    for (const auto& c : cases)
    {
        Restart();
        // Removes the copy left by the case before, so that each case starts with that name free.
        std::filesystem::remove(folder / "PlayerPrefs.txt.damaged");
        WriteFile(c.text);
        EXPECT_EQ(Prefs::HasKey("a"), c.a) << c.text;
        EXPECT_EQ(Prefs::HasKey("b"), c.b) << c.text;
        if (c.b)
        {
            EXPECT_EQ(U8(Prefs::GetString("b")), "2") << c.text;
        }
    }
}

TEST_F(PrefsFileTest, AByteOrderMarkIsNoPartOfTheFirstKey)
{
    // The first three bytes are the UTF-8 byte order mark. Left in place they would become part of
    // the first key, and a read of "k" would find nothing.
    WriteFile("\xEF\xBB\xBFk : v : System.String ; m : w : System.String\n");
    EXPECT_EQ(U8(Prefs::GetString("k")), "v");
    EXPECT_EQ(U8(Prefs::GetString("m")), "w");
    EXPECT_EQ(Prefs::Keys().size(), 2u);
}

// A separator with one character changed still parts its two entries; a
// changed character inside an entry loses that entry alone.
TEST_F(PrefsFileTest, OneChangedCharacterLosesAtMostTheEntryThatHoldsIt)
{
    const std::string whole = "a : 1 : System.String ; b : 22 : System.Int32 ; c : 3 : System.String";
    std::map<std::string, std::string> expected = {{"a", "1"}, {"b", "22"}, {"c", "3"}};
    // Each entry's characters, separators between entries excluded.
    const size_t b = whole.find("b :"), c = whole.find("c :");
    // A separator is three characters long, so an entry ends three before the next begins: a
    // covers 0 to 20, b 24 to 44 and c 48 to 68, with the ends given one past the last.
    const std::pair<size_t, size_t> spans[] = {{0, b - 3}, {b, c - 3}, {c, whole.size()}};
    // An ordinary letter, both separator characters, a line break, a byte that no valid UTF-8
    // holds, and a space.
    const char replacements[] = {'X', ':', ';', '\n', '\xFF', ' '};
    UseMemoryFolder();  // each damaged file is copied
    for (size_t at = 0; at < whole.size(); ++at)
        for (char replacement : replacements)
        {
            // Replacing a character by itself damages nothing.
            if (whole[at] == replacement)
                continue;
            std::string damaged = whole;
            damaged[at] = replacement;
            Restart();
            WriteFile(damaged + "\n");
            const std::string label = "at " + std::to_string(at) + " '" + std::string(1, replacement) + "'";
            for (size_t entry = 0; entry < 3; ++entry)
            {
                // The entry that holds the change may be lost, so it is not checked. When the
                // change falls in a separator, as at 22, no entry is skipped and all three must
                // load.
                if (at >= spans[entry].first && at < spans[entry].second)
                    continue;
                const std::string key(1, char('a' + entry));
                EXPECT_EQ(U8(Prefs::GetString(vx::String(key))), expected[key]) << label << " entry " << key;
            }
        }
}

TEST_F(PrefsFileTest, ADamagedFileIsCopiedAsItWasBeforeAnythingWritesOverIt)
{
    // The first text has a misspelt type tag and the second a byte that is not UTF-8: two kinds of
    // damage that both call for a copy.
    const std::string first = "a : 1 : System.String ; b : 2 : Systen.String\n";
    const std::string second = "a : 1 : System.String ; c : \xFF : System.String\n";
    for (const std::string& text : {first, second})
    {
        Restart();
        WriteFile(text);
        ScopedLogCapture log;
        // The set loads the damaged file first, and the copy must be made by then, because the
        // Flush after it replaces the file.
        Prefs::SetString("new", "n");
        Prefs::Flush();
        EXPECT_EQ(log.Count("is damaged"), 1) << text;
    }
    auto read = [&](const char* name) {
        std::ifstream file(folder / name, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    };
    EXPECT_EQ(read("PlayerPrefs.txt.damaged"), first);
    // The second copy takes a new name, so the first is not overwritten.
    EXPECT_EQ(read("PlayerPrefs.txt.damaged-2"), second);
    Restart();
    // The entries that could be read go into the rewritten file next to the new one.
    EXPECT_EQ(U8(Prefs::GetString("a")), "1");
    EXPECT_EQ(U8(Prefs::GetString("new")), "n");
}

// Something at the file's path that cannot be read (here a link to a
// folder) may be the player's only copy: the store works in memory and
// never writes over it, so the data store goes on with the engine's store.
TEST_F(PrefsFileTest, AFileThatCannotBeReadIsKeptAndNeverWrittenOver)
{
    std::filesystem::create_directory(folder / "elsewhere");
    std::filesystem::create_directory_symlink(folder / "elsewhere", FilePath());
    ScopedLogCapture log;
    EXPECT_FALSE(Prefs::HasKey("k"));
    EXPECT_EQ(log.Count("exists but cannot be read"), 1);
    Prefs::SetString("k", "v");
    EXPECT_EQ(U8(Prefs::GetString("k")), "v");
    // Flush throws instead of returning quietly, so the caller learns that nothing was saved.
    EXPECT_THROW(Prefs::Flush(), vx::Exception);
    EXPECT_EQ(log.Count("PlayerPrefs::Flush() refused"), 1);
    // Renaming a new file to this path would have replaced the link, and writing through it would
    // have left something in the folder; neither happened.
    EXPECT_TRUE(std::filesystem::is_symlink(FilePath()));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "elsewhere"));
}

TEST_F(PrefsFileTest, AnEntryOfFourPartsLoadsItsFirstThreeAndWarns)
{
    WriteFile("a : 1 : System.String : extra ; b : 2 : System.String\n");
    ScopedLogCapture log;
    // The extra part is dropped and the entry still loads, so a surplus separator costs neither
    // this entry nor the next.
    EXPECT_EQ(U8(Prefs::GetString("a")), "1");
    EXPECT_EQ(U8(Prefs::GetString("b")), "2");
    EXPECT_EQ(log.Count("PlayerPrefs::Deserialize() parameterContent has 4 elements"), 1);
}

TEST_F(PrefsFileTest, AnUnknownTypeTagIsReportedAndLoadsNothing)
{
    WriteFile("a : 1 : System.Double ; b : 2 : System.String\n");
    ScopedLogCapture log;
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_EQ(U8(Prefs::GetString("b")), "2");
    EXPECT_EQ(log.Count("Unsupported type: System.Double"), 1);
}

TEST_F(PrefsFileTest, DamagedEntriesAreLeftOutAndTheRestLoads)
{
    // a lacks its type, b's value is no integer and c's is no boolean. d loads although its value
    // has extra spaces and a small t.
    WriteFile("a : 1 ; b : x : System.Int32 ; c : yes : System.Boolean ; d :  true  : System.Boolean ; e : 3 : System.String\n");
    ScopedLogCapture log;
    EXPECT_FALSE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("b"));
    EXPECT_FALSE(Prefs::HasKey("c"));
    EXPECT_TRUE(Prefs::GetBool("d"));
    EXPECT_EQ(U8(Prefs::GetString("e")), "3");
}

TEST_F(PrefsFileTest, TypedGettersRefuseAValueOfAnotherKind)
{
    // The text would parse as the number 12, yet GetInt must refuse it: the stored kind decides,
    // not what the text looks like.
    Prefs::SetString("s", "12");
    Prefs::SetInt("i", -5);
    EXPECT_THROW(Prefs::GetInt("s"), vx::InvalidCastException);
    // The default is for an absent key only and does not hide a value of the wrong kind.
    EXPECT_THROW(Prefs::GetInt("s", 1), vx::InvalidCastException);
    EXPECT_THROW(Prefs::GetFloat("i"), vx::InvalidCastException);
    EXPECT_THROW(Prefs::GetBool("i"), vx::InvalidCastException);
    EXPECT_EQ(U8(Prefs::GetString("s")), "12");
    EXPECT_EQ(U8(Prefs::GetString("i")), "-5");
}

// A persistent-data folder that is not there yet: no file can be opened.
TEST_F(PrefsFileTest, AFileThatCannotBeOpenedIsReportedAndKeepsTheTableForARetry)
{
    const std::filesystem::path later = folder / "later";
    // Set before the first use of the store, which takes its file path from this folder when it
    // loads.
    GetGameEngine().persistentDataPath = [later] { return vx::String(later.string()); };
    Prefs::SetString("k", "v");
    ScopedLogCapture log;
    EXPECT_THROW(Prefs::Flush(), vx::Exception);
    EXPECT_EQ(log.Count("PlayerPrefs::Flush() opening file for writing failed: " + (later / "PlayerPrefs.txt").string()), 1);
    // The change stays marked after the failure, so the Flush below writes without another set.
    EXPECT_TRUE(Prefs::hashTableChanged);
    EXPECT_EQ(Prefs::serializedOutput.Length(), 0);
    // Flush does not create the missing folder itself.
    EXPECT_FALSE(std::filesystem::exists(later));

    std::filesystem::create_directory(later);
    Prefs::Flush();
    std::ifstream file(later / "PlayerPrefs.txt", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    EXPECT_EQ(text.str(), "k : v : System.String\n");
}

// The file size limit makes the write fail after its first bytes, as a full
// disk would.
TEST_F(PrefsFileTest, AWriteThatFailsMidwayLeavesTheOldFileIntact)
{
    // This line is 24 bytes long and fits the limit of 100 set below; the 4096 characters of the
    // next value do not.
    Prefs::SetString("k", "old");
    Prefs::Flush();
    Prefs::SetString("k", std::string(4096, 'n'));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // A write past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error that Flush can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be restored
    // without special rights.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    {
        ScopedLogCapture log;
        try
        {
            Prefs::Flush();
        }
        catch (const vx::Exception&)
        {
            failed = true;
        }
        EXPECT_EQ(log.Count("PlayerPrefs::Flush() writing file failed"), 1);
    }
    // Limit and signal handling hold for the whole process, so both are restored before the last
    // Flush, which writes far more than 100 bytes.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(failed);
    EXPECT_EQ(FileText(), "k : old : System.String\n");
    // The old file is the only entry in the folder: the failed write left no partial file beside
    // it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);
    Prefs::Flush();
    // The retry writes the value kept in the table: 21 bytes of line around 4096 characters.
    EXPECT_EQ(FileText().size(), std::string("k :  : System.String\n").size() + 4096);
}
}
