// The crash hook: one log line with name, reason and stack, then the
// handler that was installed before.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "Classes/CrashReporter.h"

namespace
{
std::vector<std::string> gPassedOn;

void EarlierHandler(const std::exception_ptr& exception)
{
    try
    {
        std::rethrow_exception(exception);
    }
    catch (const std::exception& caught)
    {
        gPassedOn.push_back(caught.what());
    }
}
}

TEST(CrashReporterTest, TheLineNamesTheExceptionItsReasonAndTheStackInThatOrder)
{
    const std::string line =
        DescribeUncaughtException(std::make_exception_ptr(std::runtime_error("disk gone")), "frame 1\nframe 2\n");
    EXPECT_EQ("Uncaught exception: std::runtime_error: disk gone\nframe 1\nframe 2\n", line);

    // Something that is not a standard exception still has a name.
    const std::string other = DescribeUncaughtException(std::make_exception_ptr(42), "");
    EXPECT_EQ("Uncaught exception: int: \n", other);
}

TEST(CrashReporterTest, TheShellHandlerLogsAndPassesTheExceptionToTheOneInstalledBefore)
{
    gPassedOn.clear();
    SetUncaughtExceptionHandler(&EarlierHandler);
    InitCrashHandling();
    EXPECT_EQ(&UncaughtExceptionHandler, GetUncaughtExceptionHandler());

    testing::internal::CaptureStderr();
    GetUncaughtExceptionHandler()(std::make_exception_ptr(std::logic_error("bad state")));
    const std::string logged = testing::internal::GetCapturedStderr();
    EXPECT_EQ(0u, logged.find("Uncaught exception: std::logic_error: bad state\n"));
    EXPECT_FALSE(CurrentCallStackSymbols().empty());
    EXPECT_EQ(std::vector<std::string>{"bad state"}, gPassedOn);

    // With nothing installed before, the shell's handler only logs.
    gPassedOn.clear();
    SetUncaughtExceptionHandler(nullptr);
    InitObjCUEHandler();
    testing::internal::CaptureStderr();
    UncaughtExceptionHandler(std::make_exception_ptr(std::runtime_error("alone")));
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("alone"));
    EXPECT_TRUE(gPassedOn.empty());
}
