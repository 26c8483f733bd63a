// The game's preferences text file: its table operations, its one-line
// format with escapes and type tags, its flush rules and its atomic write.
#include <sys/resource.h>

#include <csignal>

#include "Game/GameExceptions.h"
#include "Tests/Game/DataStoreTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using Prefs = NewPlayerPrefs;
using PrefsFileTest = DataStoreTest;

TEST_F(PrefsFileTest, WithoutAFileNoKeyExistsAndAPlainReadGivesNull)
{
    EXPECT_FALSE(Prefs::HasKey("UI"));
    EXPECT_TRUE(Prefs::GetString("UI").IsNull());
    EXPECT_EQ(Prefs::GetInt("n"), 0);
    EXPECT_EQ(Prefs::GetFloat("f"), 0.0f);
    EXPECT_FALSE(Prefs::GetBool("b"));
    Prefs::Flush();
    EXPECT_EQ(FileText(), "<none>");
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
    for (const char* entry : {"s : text : System.String", "i : -42 : System.Int32", "f : 1.5 : System.Single",
                              "b : True : System.Boolean"})
        EXPECT_NE(text.find(entry), std::string::npos) << entry << " in " << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), ';'), 3);

    Restart();
    EXPECT_EQ(U8(Prefs::GetString("s")), "text");
    EXPECT_EQ(Prefs::GetInt("i"), -42);
    EXPECT_EQ(Prefs::GetFloat("f"), 1.5f);
    EXPECT_TRUE(Prefs::GetBool("b"));
    EXPECT_EQ(U8(Prefs::GetString("i")), "-42");
    EXPECT_EQ(U8(Prefs::GetString("b")), "True");
}

TEST_F(PrefsFileTest, KeysAndValuesWithSeparatorsAndBackslashesReadBackUnchanged)
{
    const char* const texts[] = {":", ";", " : ", " ; ", "\\", "\\:", "\\;", "a\\\\:b;;c", " ; x : y ; ", "\\ : \\ ; "};
    int n = 0;
    for (const char* text : texts)
    {
        Prefs::SetString(std::string("key") + std::to_string(n++), text);
        Prefs::SetString(text, "value");
        EXPECT_EQ(U8(Prefs::DeEscapeNonSeperators(Prefs::EscapeNonSeperators(text))), text);
    }
    Prefs::Flush();
    Restart();
    n = 0;
    for (const char* text : texts)
    {
        EXPECT_EQ(U8(Prefs::GetString(std::string("key") + std::to_string(n++))), text);
        EXPECT_EQ(U8(Prefs::GetString(text)), "value") << text;
    }
}

TEST_F(PrefsFileTest, EscapingTurnsColonsThenSemicolons)
{
    EXPECT_EQ(U8(Prefs::EscapeNonSeperators("a:b;c")), "a\\:b\\;c");
    EXPECT_EQ(U8(Prefs::DeEscapeNonSeperators("a\\:b\\;c")), "a:b;c");
}

TEST_F(PrefsFileTest, EmptyKeyAndEmptyValueRoundTrip)
{
    Prefs::SetString("k", "");
    Prefs::Flush();
    EXPECT_EQ(FileText(), "k :  : System.String\n");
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
    EXPECT_FALSE(value.IsNull());
    EXPECT_EQ(value.Length(), 0);
}

TEST_F(PrefsFileTest, AReadWithADefaultStoresTheDefault)
{
    EXPECT_EQ(U8(Prefs::GetString("absent", "dflt")), "dflt");
    EXPECT_TRUE(Prefs::HasKey("absent"));
    EXPECT_TRUE(Prefs::hashTableChanged);
    EXPECT_EQ(Prefs::GetInt("n", 7), 7);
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
    std::filesystem::remove(FilePath());
    Prefs::Flush();
    EXPECT_EQ(FileText(), "k : v : System.String\n");
}

TEST_F(PrefsFileTest, DeletesAloneDoNotRewriteTheFile)
{
    WriteFile("k : v : System.String\n");
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("k"));
    Prefs::Flush();
    EXPECT_EQ(FileText(), "k : v : System.String\n");
    Prefs::DeleteKey("k");
    Prefs::Flush();
    EXPECT_EQ(FileText(), "k : v : System.String\n");

    Prefs::SetString("only", "1");
    Prefs::Flush();
    EXPECT_EQ(FileText(), "only : 1 : System.String\n");
}

TEST_F(PrefsFileTest, SetThenDeleteAllThenFlushWritesAnEmptyLine)
{
    Prefs::SetString("k", "v");
    Prefs::DeleteAll();
    Prefs::Flush();
    EXPECT_EQ(FileText(), "\n");
    Restart();
    EXPECT_FALSE(Prefs::HasKey("k"));
    EXPECT_TRUE(Prefs::playerPrefsHashtable.empty());
}

TEST_F(PrefsFileTest, OnlyTheFirstLineIsRead)
{
    WriteFile("a : 1 : System.String\nb : 2 : System.String\n");
    EXPECT_TRUE(Prefs::HasKey("a"));
    EXPECT_FALSE(Prefs::HasKey("b"));
}

TEST_F(PrefsFileTest, AnEntryOfFourPartsLoadsItsFirstThreeAndWarns)
{
    WriteFile("a : 1 : System.String : extra ; b : 2 : System.String\n");
    ScopedLogCapture log;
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
    Prefs::SetString("s", "12");
    Prefs::SetInt("i", -5);
    EXPECT_THROW(Prefs::GetInt("s"), vx::InvalidCastException);
    EXPECT_THROW(Prefs::GetInt("s", 1), vx::InvalidCastException);
    EXPECT_THROW(Prefs::GetFloat("i"), vx::InvalidCastException);
    EXPECT_THROW(Prefs::GetBool("i"), vx::InvalidCastException);
    EXPECT_EQ(U8(Prefs::GetString("s")), "12");
    EXPECT_EQ(U8(Prefs::GetString("i")), "-5");
}

TEST_F(PrefsFileTest, AFileThatCannotBeOpenedIsReportedAndKeepsTheTableForARetry)
{
    Prefs::SetString("k", "v");
    std::filesystem::create_directory(folder / "PlayerPrefs.txt.tmp");
    ScopedLogCapture log;
    EXPECT_THROW(Prefs::Flush(), vx::Exception);
    EXPECT_EQ(log.Count("PlayerPrefs::Flush() opening file for writing failed: " + FilePath().string()), 1);
    EXPECT_TRUE(Prefs::hashTableChanged);
    EXPECT_EQ(Prefs::serializedOutput.Length(), 0);
    EXPECT_EQ(FileText(), "<none>");

    std::filesystem::remove(folder / "PlayerPrefs.txt.tmp");
    Prefs::Flush();
    EXPECT_EQ(FileText(), "k : v : System.String\n");
}

// The file size limit makes the write fail after its first bytes, as a full
// disk would.
TEST_F(PrefsFileTest, AWriteThatFailsMidwayLeavesTheOldFileIntact)
{
    Prefs::SetString("k", "old");
    Prefs::Flush();
    Prefs::SetString("k", std::string(4096, 'n'));

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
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
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(failed);
    EXPECT_EQ(FileText(), "k : old : System.String\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "PlayerPrefs.txt.tmp"));
    Prefs::Flush();
    EXPECT_EQ(FileText().size(), std::string("k :  : System.String\n").size() + 4096);
}
}
