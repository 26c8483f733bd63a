// Callback arrays: slots, duplicates, unregistering and the full array.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Callbacks.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// The callbacks take no argument, so they report through this string: each appends its own letter,
// which shows both who ran and in what order. It outlives a single test, so each test that invokes
// callbacks clears it first.
std::string gCalls;
void A() { gCalls += "A"; }
void B() { gCalls += "B"; }
void C() { gCalls += "C"; }
}

TEST(CallbackArray, InvokesInSlotOrderAndReusesTheFirstEmptySlot)
{
    gCalls.clear();
    CallbackArray callbacks;
    callbacks.Invoke();
    EXPECT_EQ(gCalls, "");
    callbacks.Register(A);
    callbacks.Register(B);
    callbacks.Register(C);
    callbacks.Invoke();
    EXPECT_EQ(gCalls, "ABC");
    callbacks.Unregister(A);
    callbacks.Register(C);  // takes slot 0 again
    gCalls.clear();
    callbacks.Invoke();
    // After the unregister, slot 0 is empty and slots 1 and 2 hold B and C. The new C goes into
    // slot 0, hence "CBC"; appending it at the end would give "BCC".
    EXPECT_EQ(gCalls, "CBC");
}

TEST(CallbackArray, SameFunctionTwiceFillsTwoSlotsAndOneUnregisterEmptiesBoth)
{
    gCalls.clear();
    CallbackArray callbacks;
    callbacks.Register(A);
    callbacks.Register(A);
    callbacks.Register(B);
    callbacks.Invoke();
    EXPECT_EQ(gCalls, "AAB");
    callbacks.Unregister(A);
    callbacks.Unregister(C);  // not there: nothing changes
    gCalls.clear();
    callbacks.Invoke();
    // Slots 0 and 1 are now empty while B still sits in slot 2, so an empty slot must be skipped
    // and not end the walk.
    EXPECT_EQ(gCalls, "B");
}

TEST(CallbackArray, SeventhRegistrationIsRefusedWithAnError)
{
    gCalls.clear();
    ScopedLogCapture log;
    CallbackArray callbacks;
    for (int i = 0; i < CallbackArray::kMaxCallbacks; ++i)
        callbacks.Register(A);
    EXPECT_EQ(log.Count("Callback array is full"), 0);
    callbacks.Register(B);
    EXPECT_EQ(log.Count("Callback array is full"), 1);
    callbacks.Invoke();
    EXPECT_EQ(gCalls, "AAAAAA");
}

TEST(GlobalCallbacks, OneTableForTheProcess)
{
    gCalls.clear();
    EXPECT_EQ(&GlobalCallbacks::Get(), &GlobalCallbacks::Get());
    GlobalCallbacks::Get().didUnloadScene.Register(C);
    // C is registered for the other event only, so this call must add nothing to the log.
    GlobalCallbacks::Get().afterLevelLoad.Invoke();
    GlobalCallbacks::Get().didUnloadScene.Invoke();
    // The table lasts as long as the process; a callback left in it would still be registered in
    // later tests.
    GlobalCallbacks::Get().didUnloadScene.Unregister(C);
    EXPECT_EQ(gCalls, "C");
}

// The table holds eight arrays; the events in use sit at positions 0, 1, 2
// and 5.
TEST(GlobalCallbacks, EightArraysWithTheEventsAtTheirPositions)
{
    const GlobalCallbacks& table = GlobalCallbacks::Get();
    // Turns an array's byte distance from the start of the table into an index. This works because
    // the table is exactly as large as eight arrays, which is checked first.
    const auto position = [&table](const CallbackArray& array) {
        return (reinterpret_cast<const char*>(&array) - reinterpret_cast<const char*>(&table)) /
               static_cast<long>(sizeof(CallbackArray));
    };
    EXPECT_EQ(8 * sizeof(CallbackArray), sizeof(GlobalCallbacks));
    EXPECT_EQ(0, position(table.afterLevelLoad));
    EXPECT_EQ(1, position(table.afterScriptDomainReload));
    EXPECT_EQ(2, position(table.didUnloadScene));
    EXPECT_EQ(5, position(table.afterEngineGraphicsInit));
}
