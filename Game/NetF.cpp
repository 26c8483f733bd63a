// NetF over POSIX sockets: the connect threads, the per-frame step, the
// receive thread and the close, with one lock for the hand-overs between
// them (never held across a connect, a write or a read).
#include "Game/NetF.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Game/SocketWrite.h"
#include "Runtime/Utilities/LogAssert.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"

namespace
{
// A connection: closing it shuts the socket down, which makes the next
// operation of any thread on it fail; the descriptor itself is closed when
// the last holder lets go, so no thread can ever use a reused descriptor.
struct Connection
{
    explicit Connection(int descriptor) : fd(descriptor) {}
    ~Connection() { ::close(fd); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Close()
    {
        if (!closed.exchange(true))
            ::shutdown(fd, SHUT_RDWR);
    }
    // Neither end has failed or shut it: what the stream's users take for
    // "connected".
    bool Connected() const
    {
        if (closed.load())
            return false;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
            return false;
        pollfd entry{fd, 0, 0};
        return ::poll(&entry, 1, 0) >= 0 && (entry.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0;
    }

    const int fd;
    std::atomic<bool> closed{false};
};
using ConnectionPtr = std::shared_ptr<Connection>;

struct Worker
{
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> running;

    bool Running() const { return running && running->load(); }
    void Join()
    {
        if (thread.joinable())
            thread.join();
        running.reset();
    }
};

// The transport's shared state. It is never destroyed: a worker still
// running when the process ends touches nothing that has gone.
struct Transport
{
    // The hand-over lock and what it guards.
    std::mutex lock;
    uint64_t request = 0;  // the current request's number
    ConnectionPtr socket;
    std::string received;
    // Main thread only.
    Worker slots[NetF::kSlots];
    std::vector<Worker> receivers;
    // Set by Shutdown: connects under way are abandoned.
    std::atomic<bool> stopping{false};
};
Transport& T()
{
    static Transport* transport = new Transport();
    return *transport;
}

constexpr char kEnd = 4;
constexpr int kPollMilliseconds = 10;

void Log(const std::string& line) { LogString(line); }

// Closes the current request; the lock held.
void CloseLocked()
{
    if (T().socket)
        T().socket->Close();
    NetF::gNetFinish.store(true);
    NetF::gNetStatus.store(0);
}

bool Current(uint64_t request) { return request == T().request; }

// Blocks until fd has connected or failed; false when it failed or the
// transport is shutting down.
bool AwaitConnect(int fd)
{
    for (;;)
    {
        if (T().stopping.load())
            return false;
        pollfd entry{fd, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, 50);
        if (ready < 0 && errno != EINTR)
            return false;
        if (ready > 0)
        {
            int error = 0;
            socklen_t length = sizeof error;
            return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
}

// Resolves the host and tries its addresses in turn; the descriptor of the
// first that connects, in blocking mode, else -1.
int OpenConnection(const std::string& host, int32_t port)
{
    if (port < 1 || port > 65535)
        return -1;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &addresses) != 0)
        return -1;
    int connected = -1;
    for (addrinfo* a = addresses; a != nullptr && connected < 0 && !T().stopping.load(); a = a->ai_next)
    {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        const bool ok = ::connect(fd, a->ai_addr, a->ai_addrlen) == 0 || (errno == EINPROGRESS && AwaitConnect(fd));
        if (ok)
        {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            // The write happens on the main thread: it must not hang there.
            timeval limit{5, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
            connected = fd;
        }
        else
            ::close(fd);
    }
    ::freeaddrinfo(addresses);
    return connected;
}

void NetTCPConnect(int32_t slot, uint64_t request, std::string host, int32_t port,
                   std::shared_ptr<std::atomic<bool>> running)
{
    Log("NetConnect 4=" + host + "/" + std::to_string(port));
    const int fd = OpenConnection(host, port);
    {
        std::lock_guard<std::mutex> lock(T().lock);
        const bool current = Current(request) && NetF::gThreadNo.load() == slot && NetF::gNetStatus.load() == 1;
        if (fd >= 0)
        {
            auto connection = std::make_shared<Connection>(fd);
            if (!current)
                connection->Close();
            else if (connection->Connected())
            {
                T().socket = connection;
                NetF::gNetStatus.store(2);
            }
            else
            {
                Log("Error 1");
                T().socket = connection;
                NetF::gNetError.store(1);
                CloseLocked();
            }
        }
        else
        {
            Log("Connection Error 2");
            if (current)
            {
                Log("Connection Error=" + std::to_string(slot));
                NetF::gNetError.store(1);
                CloseLocked();
            }
            else
                Log("Connection Err2=" + std::to_string(slot));
        }
    }
    running->store(false);
}

void NetReceiveData(uint64_t request, ConnectionPtr connection, std::shared_ptr<std::atomic<bool>> running)
{
    char buffer[1024];
    bool failed = false;
    for (;;)
    {
        {
            std::lock_guard<std::mutex> lock(T().lock);
            if (!Current(request) || NetF::gNetFinish.load())
                break;
        }
        pollfd entry{connection->fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, kPollMilliseconds);
        if (ready < 0 && errno != EINTR)
        {
            failed = true;
            break;
        }
        if (ready <= 0)
            continue;
        const ssize_t got = ::recv(connection->fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        // A peer that closes before the end character can send it no more.
        if (got <= 0)
        {
            failed = true;
            break;
        }
        std::lock_guard<std::mutex> lock(T().lock);
        if (!Current(request))
            break;
        const size_t before = T().received.size();
        for (ssize_t i = 0; i < got; ++i)
        {
            const unsigned char byte = static_cast<unsigned char>(buffer[i]);
            T().received += byte > 127 ? '?' : char(byte);
        }
        if (T().received.size() > NetF::kMaxReplyBytes)
        {
            failed = true;
            break;
        }
        if (T().received.find(kEnd, before) != std::string::npos)
        {
            CloseLocked();
            // The reply is the game's payload: its size is logged, never
            // its text.
            Log("Finish -" + std::to_string(NetF::gNetStatus.load()) + "/" + std::to_string(T().received.size()) +
                " characters");
            if (NetF::gNetFinish.load())
                Log("Finish - gNetFinish");
            break;
        }
    }
    if (failed)
    {
        std::lock_guard<std::mutex> lock(T().lock);
        if (Current(request) && NetF::gNetStatus.load() == 3)
        {
            Log("Receive Data Error!");
            NetF::gNetError.store(3);
            CloseLocked();
        }
    }
    if (!connection->closed.load())
    {
        std::lock_guard<std::mutex> lock(T().lock);
        if (!Current(request))
            connection->Close();
    }
    running->store(false);
}

void ReapReceivers()
{
    for (auto it = T().receivers.begin(); it != T().receivers.end();)
    {
        if (it->Running())
            ++it;
        else
        {
            it->Join();
            it = T().receivers.erase(it);
        }
    }
}

// The request text in 7-bit ASCII: every character above 127 is "?".
std::string AsciiBytes(const vx::String& text)
{
    std::string bytes;
    bytes.reserve(size_t(text.Length()));
    for (char16_t unit : text.View())
        bytes += unit > 127 ? '?' : char(unit);
    return bytes;
}

}

vx::String NetF::gNetReceiveStr()
{
    std::lock_guard<std::mutex> lock(T().lock);
    return vx::String(T().received);
}

bool NetF::SlotBusy(int32_t i) { return i >= 0 && i < kSlots && T().slots[i].Running(); }

void NetF::NetConnect(const vx::String& lIPAddress, int32_t lPort, const vx::String& lSendMsg, float lTimeout)
{
    uint64_t request;
    {
        std::lock_guard<std::mutex> lock(T().lock);
        request = ++T().request;
        gNetFinish.store(false);
        gNetStatus.store(1);
        gNetError.store(0);
        T().received.clear();
        // The previous request's connection stays with the workers that
        // hold it; they see they are no longer current and close it.
        T().socket.reset();
    }
    gNetIP = lIPAddress;
    gNetPort = lPort;
    gNetSendMsg = lSendMsg;
    gNetTimeout = lTimeout;
    gNetTimeInterval = 0;
    gThreadNo.store(-1);
    ReapReceivers();

    int32_t slot = -1;
    for (int32_t i = 0; i < kSlots; ++i)
    {
        if (!T().slots[i].Running())
        {
            slot = i;
            break;
        }
        gNetTimeout += 5.0f;
    }
    if (slot < 0)
        return;
    gThreadNo.store(slot);
    Worker& worker = T().slots[slot];
    worker.Join();
    worker.running = std::make_shared<std::atomic<bool>>(true);
    worker.thread = std::thread(NetTCPConnect, slot, request, lIPAddress.ToUTF8(), lPort, worker.running);
}

void NetF::Update() { Step(VexelEngine::Time::deltaTime()); }

void NetF::Step(float lDeltaTime)
{
    if (gNetStatus.load() == 0)
        return;
    if (std::isfinite(lDeltaTime) && lDeltaTime > 0)
        gNetTimeInterval += lDeltaTime;
    ConnectionPtr connection;
    uint64_t request;
    {
        std::lock_guard<std::mutex> lock(T().lock);
        const int32_t status = gNetStatus.load();
        if (status == 0)
            return;
        if (gNetTimeInterval > gNetTimeout)
        {
            if (status == 1)
            {
                Log("Error 3");
                gNetError.store(1);
            }
            else if (status == 2)
            {
                Log("Error 4");
                gNetError.store(2);
            }
            else
            {
                Log("Error 5");
                gNetError.store(3);
                Log("Receive Data Abort!");
            }
            CloseLocked();
            return;
        }
        if (status != 2)
            return;
        if (!T().socket || !T().socket->Connected())
        {
            gNetError.store(2);
            CloseLocked();
            return;
        }
        connection = T().socket;
        request = T().request;
    }
    gNetTimeInterval = 0;
    const std::string bytes = AsciiBytes(gNetSendMsg);
    const bool written = bytes.empty() || WriteAllToSocket(connection->fd, bytes);
    std::lock_guard<std::mutex> lock(T().lock);
    if (!Current(request) || gNetStatus.load() != 2)
        return;
    if (!written)
    {
        gNetError.store(2);
        CloseLocked();
        return;
    }
    gNetStatus.store(3);
    Worker receiver;
    receiver.running = std::make_shared<std::atomic<bool>>(true);
    receiver.thread = std::thread(NetReceiveData, request, connection, receiver.running);
    T().receivers.push_back(std::move(receiver));
}

void NetF::NetClose()
{
    std::lock_guard<std::mutex> lock(T().lock);
    CloseLocked();
}

void NetF::Shutdown()
{
    T().stopping.store(true);
    {
        std::lock_guard<std::mutex> lock(T().lock);
        ++T().request;
        CloseLocked();
        T().socket.reset();
    }
    for (Worker& worker : T().slots)
        worker.Join();
    for (Worker& worker : T().receivers)
        worker.Join();
    T().receivers.clear();
    T().stopping.store(false);
}

VX_REGISTER_CLASS(NetF, "", "Assembly-CSharp.dll")
{
    VX_METHOD(NetConnect);
    VX_METHOD(Update);
    VX_METHOD(NetClose);
    VX_FIELD(gNetIP);
    VX_FIELD(gNetPort);
    VX_FIELD(gNetSendMsg);
    VX_FIELD(gNetTimeout);
    VX_FIELD(gNetTimeInterval);
}
