// The game server among crowds over loopback: an honest client beside
// hundreds of slow-loris sockets and a connect flood from its own address,
// and many honest clients behind one address (a home router, a campus, or
// every test on loopback).
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Tests/Tools/GameServer/Crowd.h"
#include "Tests/Tools/GameServer/ServerTestSupport.h"

namespace gameserver
{
namespace
{
TEST_F(ServerTest, AnHonestClientIsAnsweredBesideSlowLorisSocketsAndAConnectFloodFromItsAddress)
{
    DescriptorRoom room(4096);
    ASSERT_GE(room.Room(), 2048u) << "the process may not open enough descriptors";
    const int port = server.Ports().record;
    SlowLoris slow(port, 500);
    ConnectFlood flood(port);
    // Under way before the honest client starts.
    const auto warm = Clock::now();
    while (flood.Connections() < 2000 && SecondsSince(warm) < 5.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(flood.Connections(), 200u);
    // Bounds generous for a loaded machine and the sanitizers (the game
    // waits 30 s); how fast the answers come is the benchmark's to tell
    // (GameServerBenchmark, the honest client beside a crowd).
    constexpr int kRequests = 100;
    int inTime = 0, answered = 0;
    for (int k = 0; k < kRequests; ++k)
    {
        const auto start = Clock::now();
        const std::string reply = RoundTrip(port, Frame("R01", {"ab", "cd", "1"}, 4) + kEnd, 10000);
        const bool ok = StatusOf(reply) == "";
        answered += ok ? 1 : 0;
        inTime += ok && SecondsSince(start) < 5.0 ? 1 : 0;
    }
    EXPECT_GE(inTime, kRequests * 99 / 100) << answered << " answered, " << server.Evicted() << " evicted, "
                                            << flood.Connections() << " flood connections, " << slow.Open()
                                            << " slow sockets open";
    EXPECT_GT(server.Evicted(), 0u);
    // The crowd holds no more than the address's share.
    EXPECT_LE(server.OpenConnections(), options.maxConnectionsPerAddress + 64);
}

// The game connects, and writes its request at its next frame, a thirtieth
// of a second later: a flood of connections from its own address that
// never send a byte must not take its connection's room meanwhile.
TEST_F(ServerTest, AClientThatWritesAFrameAfterConnectingIsAnsweredBesideAConnectFloodFromItsAddress)
{
    DescriptorRoom room(4096);
    ASSERT_GE(room.Room(), 2048u) << "the process may not open enough descriptors";
    const int port = server.Ports().record;
    ConnectFlood flood(port);
    const auto warm = Clock::now();
    while (flood.Connections() < 2000 && SecondsSince(warm) < 5.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(flood.Connections(), 200u);
    constexpr int kRequests = 100;
    int answered = 0;
    for (int k = 0; k < kRequests; ++k)
    {
        const int fd = Connect(port);
        if (fd < 0)
            continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
        const std::string request = Frame("R01", {"ab", "cd", "1"}, 4) + kEnd;
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size()))
            answered += StatusOf(ReadReply(fd, 10000)) == "" ? 1 : 0;
        Reset(fd);
    }
    EXPECT_GE(answered, kRequests * 9 / 10) << server.Evicted() << " evicted, " << flood.Connections()
                                            << " flood connections";
}

TEST_F(ServerTest, SixtyFourClientsBehindOneAddressAreAllAnswered)
{
    DescriptorRoom room(2048);
    const int port = server.Ports().record;
    constexpr int kClients = 64, kEach = 6;
    std::vector<std::vector<std::string>> requests(kClients);
    for (auto& list : requests)
        for (int k = 0; k < kEach; ++k)
            list.push_back(Frame("R01", {"ab", "cd", "1"}, 4) + kEnd);
    std::atomic<int> answered{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            for (const std::string& request : requests[size_t(c)])
                answered.fetch_add(StatusOf(RoundTrip(port, request, 10000)) == "" ? 1 : 0);
        });
    for (std::thread& client : clients)
        client.join();
    EXPECT_EQ(answered.load(), kClients * kEach) << server.Evicted() << " evicted";
    EXPECT_EQ(server.Evicted(), 0u);
}
}
}
