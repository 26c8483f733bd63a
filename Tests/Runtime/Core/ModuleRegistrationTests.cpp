// The module table: order of records and its capacity. Each case runs in a
// child process so it starts from an empty table.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Runtime/Modules/ModuleRegistration.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Empty on purpose: the tests compare only the addresses, to tell which record sits in which
// place.
void ICallsA() {}
void ICallsB() {}
}

TEST(ModuleRegistrationDeathTest, RecordsKeepTheirOrder)
{
    // The block runs in the child process, where a failed expectation would not be counted by the
    // parent. The result therefore travels back as the exit code, with 0 for success.
    EXPECT_EXIT(
        {
            RegisterModuleInfo({nullptr, ICallsA});
            RegisterModuleInfo({nullptr, ICallsB});
            const bool ok = GetRegisteredModuleCount() == 2 && GetRegisteredModule(0).registerIcallsCallback == ICallsA &&
                            GetRegisteredModule(1).registerIcallsCallback == ICallsB;
            exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(ModuleRegistrationDeathTest, EleventhModuleIsRefusedWithAnError)
{
    // Exit code 1 means the error came while there was still room, 2 that the refusal itself went
    // wrong. The last place must still hold ICallsA, so the extra record may not overwrite it.
    EXPECT_EXIT(
        {
            ScopedLogCapture log;
            for (int i = 0; i < kMaxRegisteredModules; ++i)
                RegisterModuleInfo({nullptr, ICallsA});
            if (log.Count("Too many engine modules") != 0)
                exit(1);
            RegisterModuleInfo({nullptr, ICallsB});
            const bool ok = GetRegisteredModuleCount() == kMaxRegisteredModules &&
                            GetRegisteredModule(kMaxRegisteredModules - 1).registerIcallsCallback == ICallsA &&
                            log.Count("Too many engine modules") == 1;
            exit(ok ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "");
}
