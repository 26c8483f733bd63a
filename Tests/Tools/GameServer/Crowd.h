// Hostile crowds for the game server's tests and benchmarks: sockets that
// begin a frame and trickle it (slow loris), and a flood of connections
// that send nothing, each on a thread of its own until it goes.
#pragma once

#include <atomic>
#include <cerrno>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "Tests/Tools/GameServer/LoopbackClient.h"

namespace gameserver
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
    // Waits until the flood has made count connections, at most the
    // seconds given; the connections made by then.
    uint64_t WaitFor(uint64_t count, double seconds) const
    {
        const auto start = Clock::now();
        while (Connections() < count && SecondsSince(start) < seconds)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return Connections();
    }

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

}
