// Shared set-up of the tests of the script-facing service classes: the
// native functions registered once per test program, as at start-up.
#pragma once

#include <gtest/gtest.h>

#include "Runtime/Engine/InternalCallRegistry.h"

class RegisteredInternalCalls : public ::testing::Environment
{
public:
    void SetUp() override { RegisterAllInternalCalls(); }
};

// Registers the native functions before the first test of any file that
// includes this header.
inline ::testing::Environment* const kRegisteredInternalCalls =
    ::testing::AddGlobalTestEnvironment(new RegisteredInternalCalls);
