// The game server under a flood of whole requests over loopback: one
// account's heavy social-network registrations (60 KB each) sent from eight
// addresses as fast as they go, never reading a reply, and beside them a
// flood of junk frames from another address. An honest player on its own
// address is answered in time throughout, and the server keeps within its
// bounds of descriptors, memory, log lines and stored rows.
#include <poll.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Tests/Support/LogCapture.h"
#include "Tests/Tools/GameServer/ServerTestSupport.h"

// Under a sanitizer every step runs many times slower: the flood checks
// the server's bounds and that everyone is answered, and its time goal is
// the plain build's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VEXEL_FLOOD_INSTRUMENTED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VEXEL_FLOOD_INSTRUMENTED 1
#endif
#endif
#ifdef VEXEL_FLOOD_INSTRUMENTED
constexpr bool kInstrumented = true;
#else
constexpr bool kInstrumented = false;
#endif

// The address sanitizer's runtime, present when the server this test
// drives was built with it even though the test's own code was not.
extern "C" void __asan_init() __attribute__((weak));

namespace gameserver
{
namespace
{
// The process's resident memory in bytes (0 when it cannot be read).
size_t ResidentBytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return size_t(std::strtoull(line.c_str() + 6, nullptr, 10)) * 1024;
    return 0;
}

size_t FileBytes(const std::string& path)
{
    struct stat status{};
    return ::stat(path.c_str(), &status) == 0 ? size_t(status.st_size) : 0;
}

// Threads that connect from the addresses given, in turn, and send frames
// taken in turn from a list, reading no reply: each keeps a window of
// connections open and sends the next frame as soon as the server has
// answered or closed one of them, so that the server always has more
// than it may hold, however fast or slow the machine runs it.
class FrameFlood
{
public:
    FrameFlood(int port, std::vector<std::string> addresses, std::vector<std::string> frames, int threads,
               size_t window)
        : m_Port(port), m_Window(window), m_Addresses(std::move(addresses)), m_Frames(std::move(frames))
    {
        for (int k = 0; k < threads; ++k)
            m_Threads.emplace_back([this] { Run(); });
    }
    ~FrameFlood()
    {
        m_Stop.store(true);
        for (std::thread& thread : m_Threads)
            thread.join();
    }
    uint64_t Sent() const { return m_Sent.load(); }

private:
    void Run()
    {
        std::vector<pollfd> open;
        while (!m_Stop.load())
        {
            while (open.size() < m_Window && !m_Stop.load())
            {
                const std::string& address = m_Addresses[m_NextAddress.fetch_add(1) % m_Addresses.size()];
                const int fd = Connect(m_Port, address.c_str());
                if (fd < 0)
                    break;
                const std::string& frame = m_Frames[m_Next.fetch_add(1) % m_Frames.size()];
                // A send the server cuts short (it refused the connection)
                // ends that connection as a close would.
                if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == ssize_t(frame.size()))
                    m_Sent.fetch_add(1);
                open.push_back({fd, POLLIN, 0});
            }
            if (::poll(open.data(), nfds_t(open.size()), 10) <= 0)
                continue;
            for (size_t k = 0; k < open.size();)
            {
                if (open[k].revents != 0)
                {
                    Reset(open[k].fd);
                    open[k] = open.back();
                    open.pop_back();
                }
                else
                    ++k;
            }
        }
        for (const pollfd& entry : open)
            Reset(entry.fd);
    }

    int m_Port;
    size_t m_Window;
    std::vector<std::string> m_Addresses;
    std::vector<std::string> m_Frames;
    std::atomic<bool> m_Stop{false};
    std::atomic<uint64_t> m_NextAddress{0};
    std::atomic<uint64_t> m_Next{0};
    std::atomic<uint64_t> m_Sent{0};
    std::vector<std::thread> m_Threads;
};

TEST_F(ServerTest, AnHonestPlayerIsAnsweredInTimeBesideOneAccountsHeavyRequestsFromEightAddressesAndAJunkFlood)
{
    DescriptorRoom room(8192);
    ASSERT_GE(room.Room(), 4096u) << "the process may not open enough descriptors";
    // Fewer connections in all than the eight flooding addresses could each
    // hold: the total bound is met too. Each account has a tenth of the
    // store with a quarter second's burst, so that the flooder meets its
    // share within the seconds of the test.
    server.Stop();
    options.workers = 4;
    options.maxConnections = 256;
    options.storeShare = 0.1;
    options.storeBurstMicroseconds = 250000;
    std::string error;
    ASSERT_TRUE(server.Start(options, error)) << error;
    const int port = server.Ports().record;
    const NewPlayer flooder = LogIn("device-flood");
    const NewPlayer honest = LogIn("device-honest");
    ASSERT_GT(flooder.id, 0);
    ASSERT_GT(honest.id, 0);

    // The flooder's registrations: its social id and 5000 friends' ids,
    // about 60 KB, each frame a request of its own.
    std::vector<std::string> friendIds;
    for (int k = 0; k < 5000; ++k)
        friendIds.push_back(std::to_string(100000000000 + k));
    std::vector<std::string> heavy;
    for (int k = 0; k < (kInstrumented ? 24 : 192); ++k)
        heavy.push_back(FriendRegisterFrame(flooder.id, "device-flood", "flood-social-id", friendIds, "5000") + kEnd);
    ASSERT_GT(heavy.front().size(), size_t(60000));
    // Frames that do not unscramble, from an address of their own.
    std::vector<std::string> junk;
    for (int k = 0; k < 64; ++k)
        junk.push_back("R01" + std::string(1, kSep) + "M " + RandomText("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 200) + "0112345602" +
                       kEnd);

    ScopedLogCapture log;
    const size_t residentBefore = ResidentBytes();
    const size_t storeBefore = FileBytes(options.databasePath) + FileBytes(options.databasePath + "-wal");
    std::vector<std::string> floodAddresses;
    for (int k = 2; k <= 9; ++k)
        floodAddresses.push_back("127.0.0." + std::to_string(k));
    size_t residentMost = residentBefore;
    int inTime = 0, answered = 0;
    std::vector<double> seconds;
    constexpr int kRequests = kInstrumented ? 20 : 100;
    {
        // A quarter more heavy frames than the eight addresses' room, and
        // junk half again as many as its address's.
        FrameFlood flood(port, floodAddresses, heavy, 2, size_t(options.maxConnectionsPerAddress) * 8 * 5 / 8);
        FrameFlood junkFlood(port, {"127.0.0.20"}, junk, 1, size_t(options.maxConnectionsPerAddress) * 3 / 2);
        // Under way before the honest player starts: many times more than
        // the server may hold.
        const auto warm = Clock::now();
        while (flood.Sent() < 1000 && SecondsSince(warm) < 10.0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_GE(flood.Sent(), 200u);
        // The honest player asks for a ranking page and for its friends (its
        // own account), one request at a time as the game does, on the
        // flooded port.
        for (int k = 0; k < kRequests; ++k)
        {
            const std::string request =
                k % 2 == 0 ? FrameOf<msg::Ranking>(msg::Ranking::kTrainerCode, {{req::Ranking::kStart, "1"}}) + kEnd
                           : FrameOf<msg::FriendList>({{req::FriendList::kDevice, "device-honest"},
                                                       {req::FriendList::kUserId, std::to_string(honest.id)}}) +
                                 kEnd;
            const auto start = Clock::now();
            const bool ok = StatusOf(RoundTrip(port, request, 10000)) == "";
            answered += ok ? 1 : 0;
            inTime += ok && SecondsSince(start) < 1.0 ? 1 : 0;
            seconds.push_back(SecondsSince(start));
            residentMost = std::max(residentMost, ResidentBytes());
        }
        std::sort(seconds.begin(), seconds.end());
        std::printf("flood: %llu heavy frames sent, %llu junk; honest: %d answered, %d within 1 s (median %.3f s, "
                    "slowest %.3f s); peak %d connections, %zu bytes queued; %llu refused over the share\n",
                    (unsigned long long)flood.Sent(), (unsigned long long)junkFlood.Sent(), answered, inTime,
                    seconds[seconds.size() / 2], seconds.back(),
                    server.PeakConnections(), server.PeakQueuedBytes(), (unsigned long long)server.OverShare());
    }
    EXPECT_EQ(answered, kRequests);
    if (!kInstrumented)
    {
        EXPECT_GE(inTime, kRequests * 99 / 100) << answered << " answered";
    }
    // Descriptors and memory: never more connections than the bound, never
    // more bytes waiting than the queue's room.
    EXPECT_LE(server.PeakConnections(), options.maxConnections);
    EXPECT_LE(server.PeakQueuedBytes(), options.queueBytes);
    EXPECT_GT(server.OverShare(), 0u) << "the flooding account was never held to its share";
    // The flood's own frames take about 12 MB of it. A sanitizer's
    // allocator holds freed blocks back and adds its shadow, so the bound
    // is the plain build's.
    if (!kInstrumented && &__asan_init == nullptr)
    {
        EXPECT_LT(residentMost - std::min(residentMost, residentBefore), size_t(200) << 20);
    }
    // Log lines: a few a minute for each address, not one for every
    // refused request.
    EXPECT_LT(log.Lines().size(), size_t(12 * (RefusalLog::kLinesPerAddress + 1)));
    // Stored rows: the flooder's registrations were taken only within its
    // share of the store, and its friends stay within the game's table.
    const int64_t taken = *server.Store().QueryInt("SELECT COUNT(*) FROM taken_requests");
    EXPECT_LT(taken, 2000);
    EXPECT_LE(*server.Store().QueryInt("SELECT COUNT(*) FROM friends WHERE user_id = ?", flooder.id), 99);
    const size_t storeAfter = FileBytes(options.databasePath) + FileBytes(options.databasePath + "-wal");
    EXPECT_LT(storeAfter - std::min(storeAfter, storeBefore), size_t(32) << 20);
    // Once the flood has stopped the server is as it was: nothing held. It
    // first works off the heavy requests it had taken, which under a
    // sanitizer on two busy cores takes far longer.
    const auto drained = Clock::now();
    const double drainSeconds = kInstrumented ? 90.0 : 10.0;
    while (server.OpenConnections() > 0 && SecondsSince(drained) < drainSeconds)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(server.OpenConnections(), 0);
}
}
}
