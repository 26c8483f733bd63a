// Whole-message socket writes over a local socket pair: a message far
// larger than the send buffer arrives whole and in order while the reader
// takes it in pieces, an empty message writes nothing, and a peer that
// closed makes the write fail instead of ending the process.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "Game/SocketWrite.h"

namespace
{
struct SocketPair
{
    SocketPair() { EXPECT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds)); }
    ~SocketPair()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    void Close(int side)
    {
        ::close(fds[side]);
        fds[side] = -1;
    }
    int fds[2] = {-1, -1};
};

TEST(SocketWrite, ALargeMessageArrivesWholeThroughShortWrites)
{
    SocketPair pair;
    const int small = 4096;
    ASSERT_EQ(0, ::setsockopt(pair.fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof(small)));
    std::string message(1 << 20, '\0');
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = char(i * 131 + i / 7);
    std::string received;
    std::thread reader([&] {
        char buffer[1000];
        while (received.size() < message.size())
        {
            const ssize_t n = ::read(pair.fds[1], buffer, sizeof(buffer));
            if (n <= 0)
                break;
            received.append(buffer, size_t(n));
        }
    });
    const bool written = WriteAllToSocket(pair.fds[0], message);
    reader.join();
    EXPECT_TRUE(written);
    EXPECT_TRUE(received == message);
}

TEST(SocketWrite, EmptyMessagesAndClosedPeers)
{
    SocketPair pair;
    EXPECT_TRUE(WriteAllToSocket(pair.fds[0], std::string()));
    pair.Close(1);
    EXPECT_FALSE(WriteAllToSocket(pair.fds[0], std::string(100, 'x')));
    EXPECT_FALSE(WriteAllToSocket(-1, "x"));
}
} // namespace
