// Requests to the game server over loopback connections, as the game
// makes them (one connection each), for the server's tests and
// benchmarks: connecting from a loopback address, reading a reply to its
// end character within a time, closing without leaving the port waiting,
// and room for many descriptors.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Tools/GameServer/ServerProtocol.h"

namespace gameserver
{
using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A loopback connection to port (from the loopback address given, the
// usual one by default), or -1.
inline int Connect(int port, const char* from = nullptr)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0 && from != nullptr)
    {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
        return fd;
    if (fd >= 0)
        ::close(fd);
    return -1;
}

// What comes back on fd up to the end character, the peer's close or the
// time limit.
inline std::string ReadReply(int fd, int milliseconds)
{
    std::string reply;
    char buffer[4096];
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (reply.find(kEnd) == std::string::npos)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, int(left)) <= 0)
            break;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        reply.append(buffer, size_t(got));
    }
    return reply;
}

// Closes with a reset: the thousands of connections a test closes first
// would otherwise each hold a local port for a minute (TIME_WAIT), and the
// tests that look for a block of free ports would find none.
inline void Reset(int fd)
{
    const linger now{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(fd);
}

// One request over a new connection; the reply (empty when none came in
// time).
inline std::string RoundTrip(int port, const std::string& request, int milliseconds)
{
    const int fd = Connect(port);
    if (fd < 0)
        return "";
    std::string reply;
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size()))
        reply = ReadReply(fd, milliseconds);
    Reset(fd);
    return reply;
}

// The status of a framed reply, or "<none>".
inline std::string StatusOf(std::string reply)
{
    if (reply.empty() || reply.back() != kEnd)
        return "<none>";
    reply.pop_back();
    const std::vector<std::string> body = SplitFields(Unscramble(reply.substr(reply.find(kSep) + 1)));
    return body.size() >= 3 ? body[2] : "<none>";
}

// The process may open at least this many descriptors while it lives.
class DescriptorRoom
{
public:
    explicit DescriptorRoom(rlim_t wanted)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_Saved);
        rlimit raised = m_Saved;
        if (raised.rlim_cur < wanted)
            raised.rlim_cur = std::min(wanted, raised.rlim_max);
        ::setrlimit(RLIMIT_NOFILE, &raised);
        ::getrlimit(RLIMIT_NOFILE, &raised);
        m_Room = raised.rlim_cur;
    }
    ~DescriptorRoom() { ::setrlimit(RLIMIT_NOFILE, &m_Saved); }
    rlim_t Room() const { return m_Room; }

private:
    rlimit m_Saved{};
    rlim_t m_Room = 0;
};

}
