// The game server among crowds over loopback: an honest client beside
// hundreds of slow-loris sockets and a connect flood from its own address,
// and many honest clients behind one address (a home router, a campus, or
// every test on loopback).
#include <fcntl.h>

#include <atomic>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "Tests/Tools/GameServer/ServerTestSupport.h"

namespace gameserver
{
namespace
{
// Sockets that each hold a frame begun and never finished, trickling a
// byte now and then; a socket the server closes is opened again.
class SlowLoris
{
public:
    SlowLoris(int port, int sockets) : m_Port(port), m_Sockets(sockets)
    {
        m_Thread = std::thread([this] { Run(); });
    }
    ~SlowLoris()
    {
        m_Stop.store(true);
        m_Thread.join();
    }
    int Open() const { return m_Open.load(); }

private:
    void Run()
    {
        std::vector<int> fds(size_t(m_Sockets), -1);
        const std::string start = std::string("R01") + kSep + "Aa";
        while (!m_Stop.load())
        {
            int open = 0;
            for (int& fd : fds)
            {
                if (m_Stop.load())
                    break;
                if (fd >= 0)
                {
                    // One more byte, or learn that the server closed it.
                    if (::send(fd, "x", 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1 && errno != EAGAIN)
                    {
                        Reset(fd);
                        fd = -1;
                    }
                }
                if (fd < 0 && (fd = Connect(m_Port)) >= 0)
                    (void)!::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
                open += fd >= 0 ? 1 : 0;
            }
            m_Open.store(open);
            for (int k = 0; k < 4 && !m_Stop.load(); ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        for (int fd : fds)
            if (fd >= 0)
                Reset(fd);
    }

    int m_Port;
    int m_Sockets;
    std::atomic<bool> m_Stop{false};
    std::atomic<int> m_Open{0};
    std::thread m_Thread;
};

// Connections opened as fast as the server lets them, holding a few
// hundred that send nothing, the oldest closed as new ones come; some are
// closed at once.
class ConnectFlood
{
public:
    explicit ConnectFlood(int port) : m_Port(port)
    {
        m_Thread = std::thread([this] { Run(); });
    }
    ~ConnectFlood()
    {
        m_Stop.store(true);
        m_Thread.join();
    }
    uint64_t Connections() const { return m_Connections.load(); }

private:
    void Run()
    {
        std::deque<int> held;
        while (!m_Stop.load())
        {
            const int fd = Connect(m_Port);
            if (fd < 0)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            m_Connections.fetch_add(1);
            if (m_Connections.load() % 4 == 0)
            {
                Reset(fd);
                continue;
            }
            held.push_back(fd);
            if (held.size() > 300)
            {
                Reset(held.front());
                held.pop_front();
            }
        }
        for (int fd : held)
            Reset(fd);
    }

    int m_Port;
    std::atomic<bool> m_Stop{false};
    std::atomic<uint64_t> m_Connections{0};
    std::thread m_Thread;
};

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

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
    constexpr int kRequests = 100;
    int inTime = 0, answered = 0;
    for (int k = 0; k < kRequests; ++k)
    {
        const auto start = Clock::now();
        const std::string reply = RoundTrip(port, Frame("R01", {"ab", "cd", "1"}, 4) + kEnd, 3000);
        const bool ok = StatusOf(reply) == "";
        answered += ok ? 1 : 0;
        inTime += ok && SecondsSince(start) < 1.0 ? 1 : 0;
    }
    EXPECT_GE(inTime, kRequests * 99 / 100) << answered << " answered, " << server.Evicted() << " evicted, "
                                            << flood.Connections() << " flood connections, " << slow.Open()
                                            << " slow sockets open";
    EXPECT_GT(server.Evicted(), 0u);
    // The crowd holds no more than the address's share.
    EXPECT_LE(server.OpenConnections(), options.maxConnectionsPerAddress + 64);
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
