// Display reports from the platform layer: the scripts' display list is
// replaced at once, and the displays-updated event reaches the script
// handlers once, in the next platform event delivery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Misc/PlayerLoop.h"
#include "ScriptAPI/VexelEngine/Display.h"
#include "ScriptAPI/VexelEngine/DisplayEvents.h"
#include "Tests/Support/LogCapture.h"

using VexelEngine::Display;
using VexelEngine::DisplaysUpdatedDelegate;

namespace
{
int gScreens[2];

// Display's class-level state lives for the process; each test puts back
// what it found.
class DisplayEventsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DeliverDisplaysUpdatedEvent();  // nothing left over from elsewhere
        Display::add_onDisplaysUpdated(m_Handler);
    }
    void TearDown() override
    {
        Display::remove_onDisplaysUpdated(m_Handler);
        Display::displays() = m_SavedDisplays;
        Display::_mainDisplay() = m_SavedMain;
        GetPlayerLoopServices().DeliverPlatformEvents = m_SavedDelivery;
    }

    int m_Fired = 0;
    vx::Ref<DisplaysUpdatedDelegate> m_Handler = vx::New<DisplaysUpdatedDelegate>([this] { ++m_Fired; });
    vx::Ref<vx::Array<vx::Ref<Display>>> m_SavedDisplays = Display::displays();
    vx::Ref<Display> m_SavedMain = Display::main();
    void (*m_SavedDelivery)() = GetPlayerLoopServices().DeliverPlatformEvents;
};

TEST_F(DisplayEventsTest, AReportReplacesTheListAtOnceAndFiresTheEventOnceInTheNextDelivery)
{
    UpdateScriptDisplayList({&gScreens[1], &gScreens[0]});
    ASSERT_EQ(2, Display::displays()->Length());
    EXPECT_EQ(&gScreens[1], (*Display::displays())[0]->nativeDisplay);
    EXPECT_EQ(&gScreens[0], (*Display::displays())[1]->nativeDisplay);
    EXPECT_EQ(&gScreens[1], Display::main()->nativeDisplay);
    EXPECT_EQ(0, m_Fired);

    DeliverDisplaysUpdatedEvent();
    EXPECT_EQ(1, m_Fired);
    DeliverDisplaysUpdatedEvent();
    EXPECT_EQ(1, m_Fired);

    // Two reports before a delivery give one event.
    UpdateScriptDisplayList({&gScreens[0]});
    ShouldFireDisplaysUpdated();
    DeliverDisplaysUpdatedEvent();
    DeliverDisplaysUpdatedEvent();
    EXPECT_EQ(2, m_Fired);
    EXPECT_EQ(&gScreens[0], Display::main()->nativeDisplay);
}

TEST_F(DisplayEventsTest, ThePlayerLoopsPlatformEventDeliveryFiresTheEvent)
{
    InstallDisplayEventDelivery();
    ASSERT_NE(nullptr, GetPlayerLoopServices().DeliverPlatformEvents);
    GetPlayerLoopServices().DeliverPlatformEvents();
    EXPECT_EQ(0, m_Fired);
    ShouldFireDisplaysUpdated();
    GetPlayerLoopServices().DeliverPlatformEvents();
    EXPECT_EQ(1, m_Fired);
}

TEST_F(DisplayEventsTest, AnEmptyReportEndsInALoggedScriptExceptionNotInTheCaller)
{
    // The script method's IndexOutOfRangeException ends only that call.
    ScopedLogCapture log;
    EXPECT_NO_THROW(UpdateScriptDisplayList({}));
    EXPECT_EQ(0, Display::displays()->Length());
    EXPECT_EQ(1u, log.lines.size());
    DeliverDisplaysUpdatedEvent();
    EXPECT_EQ(1, m_Fired);
}
}  // namespace
