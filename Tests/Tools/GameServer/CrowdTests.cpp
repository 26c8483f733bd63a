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
    ASSERT_GE(flood.WaitFor(2000, 5.0), 200u);
    // Bounds generous for a loaded machine and the sanitizers (the game
    // waits 30 s); how fast the answers come is the benchmark's to tell
    // (GameServerBenchmark, the honest client beside a crowd).
    constexpr int kRequests = 100;
    int inTime = 0, answered = 0;
    for (int k = 0; k < kRequests; ++k)
    {
        const auto start = Clock::now();
        const std::string reply = RoundTrip(port, FrameOf<msg::Ranking>(msg::Ranking::kTrainerCode, {{req::Ranking::kStart, "1"}}) + kEnd, 10000);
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
    ASSERT_GE(flood.WaitFor(2000, 5.0), 200u);
    constexpr int kRequests = 100;
    int answered = 0;
    for (int k = 0; k < kRequests; ++k)
    {
        const int fd = Connect(port);
        if (fd < 0)
            continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(33));
        const std::string request = FrameOf<msg::Ranking>(msg::Ranking::kTrainerCode, {{req::Ranking::kStart, "1"}}) + kEnd;
        if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size()))
            answered += StatusOf(ReadReply(fd, 10000)) == "" ? 1 : 0;
        Reset(fd);
    }
    EXPECT_GE(answered, kRequests * 9 / 10) << server.Evicted() << " evicted, " << flood.Connections()
                                            << " flood connections";
}

class UnreadReplyTest : public ServerTest
{
protected:
    // A ranking page of a hundred players with long names: about 6 MB,
    // more than the system takes in at once (about 3 MB) for a client that
    // does not read.
    void StoreALargePage()
    {
        Database::Transaction rows(server.Store());
        for (int k = 0; k < 100; ++k)
        {
            server.Store().Run("INSERT INTO users(pwd_salt, pwd_hash, name, login_id, created) VALUES('s', 'h', ?, ?, 0)",
                               std::string(60000, char('A' + k % 26)), "BIG." + std::to_string(k));
            server.Store().Run(
                "INSERT INTO race_results(result_no, user_id, race_no, race_int, race_class, side, place, horse_no, "
                "jockey_id, record_time, race_time, created) VALUES(?, ?, 5, 0, 6, 1, 1, 4, 2, 0, 9000, ?)",
                "BIG" + std::to_string(k), server.Store().LastInsertId(), server.Now());
        }
        rows.Commit();
    }
    // Clients with small receive buffers that ask for the page and read
    // nothing yet.
    std::vector<int> AskWithoutReading(int count)
    {
        std::vector<int> silent;
        for (int k = 0; k < count; ++k)
        {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const int small = 4096;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(uint16_t(server.Ports().record));
            EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            const std::string request = FrameOf<msg::Ranking>(msg::Ranking::kTrainerCode, {{req::Ranking::kStart, "1"}}) + kEnd;
            EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), ssize_t(request.size()));
            silent.push_back(fd);
        }
        return silent;
    }
    void Restart()
    {
        server.Stop();
        std::string error;
        ASSERT_TRUE(server.Start(options, error)) << error;
    }
};

// As many clients as there are workers ask for a large reply and read
// none of it: no worker waits for them, another client is answered at
// once, and each of them can still read its whole reply.
TEST_F(UnreadReplyTest, ClientsThatDoNotReadTheirRepliesHoldNoWorker)
{
    // The server has room for all that the clients leave unread, for long.
    options.unreadReplyBytes = 64u << 20;
    options.unreadReplyBytesPerAddress = 64u << 20;
    options.replyMilliseconds = 60000;
    ASSERT_NO_FATAL_FAILURE(Restart());
    StoreALargePage();
    const std::vector<int> silent = AskWithoutReading(options.workers);
    // Once every reply has begun to arrive (its worker has written what
    // the system takes), a small request of another client is answered at
    // once (a worker that waited for its reader would wait seconds).
    for (int fd : silent)
    {
        pollfd arriving{fd, POLLIN, 0};
        ASSERT_EQ(::poll(&arriving, 1, 60000), 1);
    }
    const int other = Connect(server.Ports().record, "127.0.0.2");
    ASSERT_GE(other, 0);
    const std::string schedule = FrameOf<msg::Schedule>({{req::Schedule::kLang, "1"}}) + kEnd;
    const auto start = Clock::now();
    ASSERT_EQ(::send(other, schedule.data(), schedule.size(), MSG_NOSIGNAL), ssize_t(schedule.size()));
    EXPECT_EQ(StatusOf(ReadReply(other, 10000)), "");
    EXPECT_LT(SecondsSince(start), 2.0);
    Reset(other);
    // The readers that come late get their whole replies.
    for (int fd : silent)
    {
        const std::string reply = ReadReply(fd, 30000);
        EXPECT_EQ(StatusOf(reply), "");
        EXPECT_GT(reply.size(), size_t(6000000));
        Reset(fd);
    }
    const auto drained = Clock::now();
    while (server.OpenConnections() > 0 && SecondsSince(drained) < 5.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.OpenConnections(), 0);
}

// What clients leave unread is bounded: past its address's room a reply
// is cut and its connection closed, and a client that never reads is
// closed at its deadline; either way nothing stays held.
TEST_F(UnreadReplyTest, RepliesLeftUnreadAreBoundedInBytesAndTime)
{
    // Room for one reply's rest: of three, one is held and two are cut.
    options.unreadReplyBytesPerAddress = 4u << 20;
    options.replyMilliseconds = 60000;
    ASSERT_NO_FATAL_FAILURE(Restart());
    StoreALargePage();
    std::vector<int> silent = AskWithoutReading(3);
    const auto start = Clock::now();
    while ((server.Answered() < uint64_t(silent.size()) || server.OpenConnections() > 1) && SecondsSince(start) < 60.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.OpenConnections(), 1);
    int whole = 0;
    for (int fd : silent)
    {
        whole += StatusOf(ReadReply(fd, 30000)) == "" ? 1 : 0;
        Reset(fd);
    }
    EXPECT_EQ(whole, 1);
    // With room for all of them, clients that never read are closed at
    // their deadline: what the system did not take of their replies is
    // not kept for them. The page is made three times as large first:
    // while the clients wait, a busy machine's loopback goes on taking in
    // up to about 9 MB for a client that does not read, so a reply of 6 MB
    // could reach its client whole before the deadline.
    {
        Database::Transaction rows(server.Store());
        server.Store().Run("UPDATE users SET name = name || name || name WHERE login_id LIKE 'BIG.%'");
        rows.Commit();
    }
    options.unreadReplyBytes = 128u << 20;
    options.unreadReplyBytesPerAddress = 128u << 20;
    options.replyMilliseconds = 300;
    ASSERT_NO_FATAL_FAILURE(Restart());
    silent = AskWithoutReading(3);
    const auto asked = Clock::now();
    while ((server.Answered() < uint64_t(silent.size()) || server.OpenConnections() > 0) && SecondsSince(asked) < 60.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(server.OpenConnections(), 0);
    whole = 0;
    for (int fd : silent)
    {
        whole += StatusOf(ReadReply(fd, 2000)) == "" ? 1 : 0;
        Reset(fd);
    }
    EXPECT_LT(whole, 3);
}

TEST_F(ServerTest, SixtyFourClientsBehindOneAddressAreAllAnswered)
{
    DescriptorRoom room(2048);
    const int port = server.Ports().record;
    constexpr int kClients = 64, kEach = 6;
    std::vector<std::vector<std::string>> requests(kClients);
    for (auto& list : requests)
        for (int k = 0; k < kEach; ++k)
            list.push_back(FrameOf<msg::Ranking>(msg::Ranking::kTrainerCode, {{req::Ranking::kStart, "1"}}) + kEnd);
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
