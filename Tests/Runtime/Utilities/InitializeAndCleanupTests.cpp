// The runtime's initialise-and-clean-up table: order, re-entrant
// registration, idempotent start and end, and the capacity limit. Each case
// runs in a child process so it starts from the program's own table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"
#include "Tests/Support/LogCapture.h"

namespace
{
std::string gTrace;

template <int N>
void Init() { gTrace += " i" + std::to_string(N); }
template <int N>
void Clean() { gTrace += " c" + std::to_string(N); }

void LateInit() { gTrace += " iLate"; }
void LateClean() { gTrace += " cLate"; }
void InitThatRegisters()
{
    gTrace += " iReg";
    static RegisterRuntimeInitializeAndCleanup late(LateInit, LateClean, -100);
}

[[noreturn]] void Report()
{
    fprintf(stderr, "trace:%s.\n", gTrace.c_str());
    exit(0);
}
}

TEST(RuntimeInitializeAndCleanupDeathTest, InitialiseByOrderAndCleanUpInReverse)
{
    EXPECT_EXIT(
        {
            RegisterRuntimeInitializeAndCleanup five(Init<5>, Clean<5>, 5);
            RegisterRuntimeInitializeAndCleanup minusOne(Init<-1>, Clean<-1>, -1);
            RegisterRuntimeInitializeAndCleanup zero(Init<0>, Clean<0>, 0);
            RuntimeInitialize();
            RuntimeInitialize();
            gTrace += " |";
            RuntimeCleanup();
            RuntimeCleanup();
            Report();
        },
        ::testing::ExitedWithCode(0), "trace: i-1 i0 i5 \\| c5 c0 c-1\\.");
}

namespace
{
// Registers N entries, every third of order 1 and the others of order 0,
// starts and ends the runtime, and exits 0 when they ran in registration
// order within each order (and cleaned up in reverse).
template <int... N>
[[noreturn]] void RunEntriesOfTwoOrders(std::integer_sequence<int, N...>)
{
    [[maybe_unused]] static RegisterRuntimeInitializeAndCleanup entries[] = {
        RegisterRuntimeInitializeAndCleanup(Init<N>, Clean<N>, N % 3 == 0 ? 1 : 0)...};
    std::string expectedInit, expectedClean;
    for (int order : {0, 1})
        for (int n : {N...})
            if ((n % 3 == 0) == (order == 1))
                expectedInit += " i" + std::to_string(n);
    for (size_t at = expectedInit.size(); at > 0;)
    {
        const size_t mark = expectedInit.rfind(" i", at - 1);
        expectedClean += " c" + expectedInit.substr(mark + 2, at - mark - 2);
        at = mark;
    }
    RuntimeInitialize();
    gTrace += " |";
    RuntimeCleanup();
    if (gTrace != expectedInit + " |" + expectedClean)
    {
        fprintf(stderr, "%s\n", gTrace.c_str());
        exit(1);
    }
    exit(0);
}
}

TEST(RuntimeInitializeAndCleanupDeathTest, EntriesOfOneOrderRunInTheirRegistrationOrder)
{
    // Enough entries of one order, among others, for a sort that does not
    // keep ties to reorder them: a file's later entry (a stream) would then
    // be cleaned up after the earlier one it uses (its buffers).
    EXPECT_EXIT(RunEntriesOfTwoOrders(std::make_integer_sequence<int, 24>()), ::testing::ExitedWithCode(0), "");
}

TEST(RuntimeInitializeAndCleanupDeathTest, CleanupWithoutInitialiseDoesNothing)
{
    EXPECT_EXIT(
        {
            RegisterRuntimeInitializeAndCleanup one(Init<1>, Clean<1>, 0);
            RuntimeCleanup();
            if (g_RuntimeInitialized)
                exit(2);
            Report();
        },
        ::testing::ExitedWithCode(0), "trace:\\.");
}

TEST(RuntimeInitializeAndCleanupDeathTest, EntryRegisteredDuringInitialiseRunsInTheSamePassAndCleansUpFirst)
{
    EXPECT_EXIT(
        {
            RegisterRuntimeInitializeAndCleanup reg(InitThatRegisters, nullptr, 0);
            RegisterRuntimeInitializeAndCleanup two(Init<2>, Clean<2>, 2);
            RegisterRuntimeInitializeAndCleanup onlyCleanup(nullptr, Clean<9>, 1);
            RuntimeInitialize();
            gTrace += " |";
            RuntimeCleanup();
            Report();
        },
        ::testing::ExitedWithCode(0), "trace: iReg i2 iLate \\| cLate c2 c9\\.");
}

TEST(RuntimeInitializeAndCleanupDeathTest, CleanupEmptiesTheCurrentDirectory)
{
    EXPECT_EXIT(
        {
            RuntimeInitialize();
            File::SetCurrentDirectory("/some/data");
            RuntimeCleanup();
            exit(File::GetCurrentDirectory().empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(RuntimeInitializeAndCleanupDeathTest, RegistrationsPastTheTableAreRefusedWithAnError)
{
    EXPECT_EXIT(
        {
            ScopedLogCapture log;
            const int start = RegisterRuntimeInitializeAndCleanup::GetEntryCount();
            for (int i = start; i < RegisterRuntimeInitializeAndCleanup::kMaxEntries; ++i)
                RegisterRuntimeInitializeAndCleanup fill(nullptr, Clean<0>, i);
            if (log.Count("Too many runtime initialise") != 0)
                exit(3);
            RegisterRuntimeInitializeAndCleanup over(Init<7>, Clean<7>, -5);
            if (RegisterRuntimeInitializeAndCleanup::GetEntryCount() != RegisterRuntimeInitializeAndCleanup::kMaxEntries ||
                log.Count("Too many runtime initialise and clean-up registrations") != 1)
                exit(4);
            RuntimeInitialize();  // the refused entry never runs
            exit(gTrace.find("i7") == std::string::npos ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}
