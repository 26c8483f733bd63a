// The game server's bounds on what one address or account may cost it,
// each on its own: the queue of whole requests (served by address in turn,
// the largest address giving up its newest), each account's share of the
// store's time, and the log lines about requests by address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tests/Support/LogCapture.h"
#include "Tools/GameServer/RefusalLog.h"
#include "Tools/GameServer/RequestQueue.h"
#include "Tools/GameServer/StoreShares.h"

namespace gameserver
{
namespace
{
Job JobOf(uint32_t address, size_t bytes, int fd)
{
    return Job{fd, Service::Record, address, std::string(bytes, 'x')};
}

TEST(RequestQueueTest, ServesAddressesInTurnAndTheLargestGivesUpItsNewest)
{
    RequestQueue queue;
    queue.SetRoom(1000, 600);
    std::vector<Job> shed;
    // Address 1 queues five requests, then 2 and 3 one each.
    for (int k = 0; k < 5; ++k)
        ASSERT_TRUE(queue.Push(JobOf(1, 100, 10 + k), shed));
    ASSERT_TRUE(queue.Push(JobOf(2, 100, 20), shed));
    ASSERT_TRUE(queue.Push(JobOf(3, 100, 30), shed));
    EXPECT_TRUE(shed.empty());
    // Past its own share an address's newest is refused.
    EXPECT_TRUE(queue.Push(JobOf(1, 100, 15), shed));
    EXPECT_FALSE(queue.Push(JobOf(1, 100, 16), shed));
    ASSERT_EQ(shed.size(), 1u);
    EXPECT_EQ(shed[0].fd, 16);
    shed.clear();
    // Past the whole room the largest address gives up its newest, as many
    // as make room, and a quiet address's request is taken.
    EXPECT_TRUE(queue.Push(JobOf(4, 300, 40), shed));
    ASSERT_EQ(shed.size(), 1u);
    EXPECT_EQ(shed[0].fd, 15);
    EXPECT_EQ(queue.Bytes(), 1000u);
    EXPECT_EQ(queue.BytesOf(1), 500u);
    // A request larger than all the others cannot push them out.
    shed.clear();
    EXPECT_FALSE(queue.Push(JobOf(5, 900, 50), shed));
    EXPECT_EQ(shed.size(), 1u);
    // In turn: 1, 2, 3, 4, then 1's others.
    std::vector<int> order;
    for (Job job; queue.Jobs() > 0 && queue.Pop(job);)
        order.push_back(job.fd);
    EXPECT_EQ(order, (std::vector<int>{10, 20, 30, 40, 11, 12, 13, 14}));
    EXPECT_EQ(queue.Bytes(), 0u);
    EXPECT_LE(queue.PeakBytes(), 1000u);
    // Closed, it gives nothing more.
    ASSERT_TRUE(queue.Push(JobOf(1, 10, 60), shed));
    queue.Close();
    Job left;
    EXPECT_FALSE(queue.Pop(left));
    std::vector<Job> remaining;
    queue.Reopen(remaining);
    ASSERT_EQ(remaining.size(), 1u);
    EXPECT_EQ(remaining[0].fd, 60);
}

TEST(StoreSharesTest, AnAccountOverItsShareWaitsWhileOthersGoOn)
{
    StoreShares shares;
    shares.Reset(0.1, 250000);
    int64_t now = 1000000;
    // Requests that hold the store 50 ms each: the fifth is past the burst.
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_FALSE(shares.Over("7", now)) << k;
        shares.Charge("7", 50000, now);
    }
    EXPECT_FALSE(shares.Over("7", now));
    shares.Charge("7", 50000, now);
    EXPECT_TRUE(shares.Over("7", now));
    EXPECT_FALSE(shares.Over("8", now));
    // Paid back at a tenth of real time: 50 ms of debt in half a second.
    EXPECT_TRUE(shares.Over("7", now + 400000));
    EXPECT_FALSE(shares.Over("7", now + 600000));
    // The least charge bounds cheap requests too: 2 ms each, 126 at once.
    for (int k = 0; k < 126; ++k)
        shares.Charge("9", 1, now);
    EXPECT_TRUE(shares.Over("9", now));
    // Nothing stays but the debts of the accounts remembered: the paid
    // ones make room for new accounts, the one held to its share stays.
    for (int k = 0; k < int(StoreShares::kAccounts) + 10; ++k)
        shares.Charge("a" + std::to_string(k), 1, now + 10000000);
    shares.Charge("9", 10000000, now + 10000000);
    for (int k = 0; k < int(StoreShares::kAccounts); ++k)
        shares.Charge("b" + std::to_string(k), 1, now + 30000000);
    EXPECT_TRUE(shares.Over("9", now + 30000000));
}

TEST(RefusalLogTest, AnAddressHasAFewLinesAMinuteAndTheRestIsTold)
{
    ScopedLogCapture log;
    RefusalLog refusals;
    int64_t now = 0;
    for (int k = 0; k < 1000; ++k)
        refusals.Line("10.0.0.1", "Request refused: " + std::to_string(k), now + k);
    refusals.Line("10.0.0.2", "Request refused: other", now + 1000);
    EXPECT_EQ(log.Count("Request refused: "), RefusalLog::kLinesPerAddress + 1);
    // The minute over, what was not logged is told in one line.
    refusals.Flush(now + RefusalLog::kMinuteMilliseconds - 1);
    EXPECT_EQ(log.Count("more refused"), 0);
    refusals.Flush(now + RefusalLog::kMinuteMilliseconds + 1000);
    EXPECT_EQ(log.Count("980 more refused from 10.0.0.1 in the last minute"), 1);
    EXPECT_EQ(log.Count("more refused from 10.0.0.2"), 0);
    // All addresses together: a bound on full lines a minute too.
    now += 10 * RefusalLog::kMinuteMilliseconds;
    for (int a = 0; a < 100; ++a)
        for (int k = 0; k < 10; ++k)
            refusals.Line("10.1.0." + std::to_string(a), "Many: " + std::to_string(k), now);
    EXPECT_EQ(log.Count("Many: "), RefusalLog::kLinesPerMinute);
    // Past the addresses it remembers, the others are counted together.
    now += 10 * RefusalLog::kMinuteMilliseconds;
    refusals.Flush(now, true);
    for (int a = 0; a < int(RefusalLog::kAddresses) + 50; ++a)
        refusals.Line("10.2." + std::to_string(a / 256) + "." + std::to_string(a % 256), "Spread", now);
    refusals.Flush(now, true);
    EXPECT_EQ(log.Count("more refused from other addresses in the last minute"), 1);
    EXPECT_LE(refusals.Written(), uint64_t(log.Lines().size()));
}
}
}
