// The run's console and its log file: with a file open every line goes to
// the file, and the console keeps the start report, warnings, errors and
// the player's own lines (every line when told to keep them all); without
// a file the console shows everything.
#include <gtest/gtest.h>

#include <string>

#include "Classes/ConsoleLog.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
class ConsoleLogTest : public testing::Test
{
protected:
    void TearDown() override
    {
        CloseConsoleLogFile();
        SetConsoleKeepsEveryLine(false);
    }
    std::string Path() const { return m_Folder.Path() + "/run.log"; }
    std::string Written() const
    {
        std::string text;
        ReadStringFromFile(&text, Path());
        return text;
    }
    ScopedTempFolder m_Folder;
};

struct Line
{
    ConsoleSource source;
    LogType type;
    bool shownInStartReport;
    bool shownAfterIt;
};

const Line kLines[] = {
    {ConsoleSource::kEngine, LogType_Debug, true, false},
    {ConsoleSource::kEngine, LogType_Log, true, false},
    {ConsoleSource::kEngine, LogType_Warning, true, true},
    {ConsoleSource::kEngine, LogType_Error, true, true},
    {ConsoleSource::kEngine, LogType_Assert, true, true},
    {ConsoleSource::kEngine, LogType_Exception, true, true},
    {ConsoleSource::kShellTrace, LogType_Log, false, false},
    {ConsoleSource::kShellTrace, LogType_Warning, true, true},
    {ConsoleSource::kPlayer, LogType_Log, true, true},
};
}

TEST_F(ConsoleLogTest, WithoutALogFileTheConsoleShowsEveryLine)
{
    EXPECT_FALSE(IsConsoleLogFileOpen());
    for (const Line& line : kLines)
        EXPECT_TRUE(ConsoleLogTake(line.source, line.type, "x\n"));
    EndConsoleStartReport();
    for (const Line& line : kLines)
        EXPECT_TRUE(ConsoleLogTake(line.source, line.type, "x\n"));
}

TEST_F(ConsoleLogTest, WithALogFileTheConsoleKeepsTheStartReportWarningsErrorsAndThePlayersLines)
{
    std::string error;
    ASSERT_TRUE(OpenConsoleLogFile(Path(), error)) << error;
    std::string expected;
    for (int phase = 0; phase < 2; ++phase)
    {
        if (phase == 1)
            EndConsoleStartReport();
        for (size_t i = 0; i < std::size(kLines); ++i)
        {
            SCOPED_TRACE(testing::Message() << "phase " << phase << " line " << i);
            const std::string text = std::to_string(phase) + "-" + std::to_string(i) + "\n";
            expected += text;
            EXPECT_EQ(phase == 0 ? kLines[i].shownInStartReport : kLines[i].shownAfterIt,
                      ConsoleLogTake(kLines[i].source, kLines[i].type, text));
        }
    }
    // The file has every line in order, each as it was written.
    EXPECT_EQ(expected, Written());
}

TEST_F(ConsoleLogTest, AVerboseRunShowsEveryLineAndStillKeepsTheFile)
{
    std::string error;
    ASSERT_TRUE(OpenConsoleLogFile(Path(), error)) << error;
    SetConsoleKeepsEveryLine(true);
    EndConsoleStartReport();
    std::string all;
    for (const Line& line : kLines)
    {
        EXPECT_TRUE(ConsoleLogTake(line.source, line.type, "v\n"));
        all += "v\n";
    }
    EXPECT_EQ(all, Written());
}

TEST_F(ConsoleLogTest, OpeningTheFileAgainTruncatesItAndStartsANewStartReport)
{
    std::string error;
    ASSERT_TRUE(OpenConsoleLogFile(Path(), error)) << error;
    ConsoleLogTake(ConsoleSource::kEngine, LogType_Debug, "first run\n");
    EndConsoleStartReport();
    EXPECT_FALSE(ConsoleLogTake(ConsoleSource::kEngine, LogType_Debug, "chatter\n"));
    ASSERT_TRUE(OpenConsoleLogFile(Path(), error)) << error;
    EXPECT_TRUE(ConsoleLogTake(ConsoleSource::kEngine, LogType_Debug, "second run\n"));
    EXPECT_EQ("second run\n", Written());
    CloseConsoleLogFile();
    EXPECT_FALSE(IsConsoleLogFileOpen());
    // Closed: nothing more reaches the file, and the console shows all.
    EXPECT_TRUE(ConsoleLogTake(ConsoleSource::kShellTrace, LogType_Log, "after\n"));
    EXPECT_EQ("second run\n", Written());
}

TEST_F(ConsoleLogTest, AFileThatCannotBeWrittenIsRefusedWithTheReason)
{
    std::string error;
    EXPECT_FALSE(OpenConsoleLogFile(m_Folder.Path() + "/no/such/folder/run.log", error));
    EXPECT_NE(std::string::npos, error.find("No such file")) << error;
    EXPECT_FALSE(IsConsoleLogFileOpen());
}
