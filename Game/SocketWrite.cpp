// Whole-message socket writes (see SocketWrite.h).
#include "Game/SocketWrite.h"

#include <sys/socket.h>

#include <cerrno>

// Sends from the first unsent byte until none is left, so an empty message succeeds at once and a
// failure may follow a partly sent message.
bool WriteAllToSocket(int fd, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size())
    {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += size_t(n);
    }
    return true;
}
