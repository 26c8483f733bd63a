// The exchange clock over loopback: a device whose time zone lies far
// from the server's logs in and exchanges with it, as both sides tell the
// request and reply times in UTC.
#include <string>

#include "Tests/Game/ServerClient/LoopbackTestSupport.h"

namespace
{
using H = HorseInfoF;

class ExchangeClockTest : public LoopbackTest
{
protected:
    void SetUp() override
    {
        LoopbackTest::SetUp();
        StartServer();
    }
};

TEST_F(ExchangeClockTest, ADeviceInAnotherZoneThanTheServersExchangesWithIt)
{
    constexpr int64_t kHour = 3600 * DateTime::kTicksPerSecond;
    const auto local = GetGameEngine().localNowTicks;
    const auto offset = GetGameEngine().utcOffsetTicks;
    for (const int64_t hours : {int64_t(9), int64_t(-5), int64_t(14)})
    {
        ThreadSafeLog log;
        // The device's local time and offset in that zone; the same moment.
        GetGameEngine().localNowTicks = [local, hours] { return local() + hours * kHour; };
        GetGameEngine().utcOffsetTicks = [offset, hours] { return offset() + hours * kHour; };
        // A new account the first time, the known one after.
        ASSERT_TRUE(Exchange("U01")) << hours;
        EXPECT_GT(H::gUserID, 0) << hours;
        const int64_t user = H::gUserID;
        ASSERT_TRUE(Exchange("U01")) << hours;
        EXPECT_EQ(H::gUserID, user) << hours;
        EXPECT_FALSE(log.Has("Check Key Error")) << hours;
    }
}
}
