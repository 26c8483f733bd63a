// The delayed calls read the time manager's clock through the manager
// context.
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/GameClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"

namespace
{
class TimeManagerClockTest : public ObjectModelTest
{
};
}

TEST_F(TimeManagerClockTest, TimeManagerInItsSlotIsTheGameClock)
{
    EXPECT_EQ(GetGameClock(), nullptr);
    TimeManager* timeManager = NewObject<TimeManager>();
    SetManagerPtrInContext(ManagerContext::kTimeManager, timeManager);
    const IGameClock* clock = GetGameClock();
    ASSERT_NE(clock, nullptr);
    EXPECT_EQ(clock->GetFrameCount(), timeManager->GetFrameCount());
    EXPECT_EQ(clock->GetCurTime(), timeManager->GetCurTime());
    SetManagerPtrInContext(ManagerContext::kTimeManager, nullptr);
}
