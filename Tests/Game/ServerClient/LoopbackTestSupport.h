// Test helpers for the game server client over loopback: a fixture that
// runs the local game server in the test process on ports the system picks
// (its store in the test's folder) with the client pointed at it, a driver
// of whole exchanges through the connect bar with bounded waits, a log
// capture that worker threads may write to, and small raw servers for the
// transport's failures.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Game/DataProcF.h"
#include "Game/LangF.h"
#include "Game/NetF.h"
#include "Game/RunV.h"
#include "Tests/Game/ServerMessageTestSupport.h"
#include "Tools/GameServer/GameServer.h"

// Records every log line, from any thread, until it goes out of scope.
class ThreadSafeLog
{
public:
    ThreadSafeLog()
    {
        s_Current.store(this);
        SetLogEntryHandler(&Record);
    }
    ~ThreadSafeLog()
    {
        SetLogEntryHandler(nullptr);
        s_Current.store(nullptr);
    }
    ThreadSafeLog(const ThreadSafeLog&) = delete;
    ThreadSafeLog& operator=(const ThreadSafeLog&) = delete;

    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        return m_Lines;
    }
    int Count(const std::string& text)
    {
        int count = 0;
        for (const std::string& line : Lines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    // Whether any line holds text.
    bool Has(const std::string& text) { return Count(text) > 0; }

private:
    static bool Record(LogType, const char* format, va_list args)
    {
        char buffer[4096];
        vsnprintf(buffer, sizeof buffer, format, args);
        if (ThreadSafeLog* log = s_Current.load())
        {
            std::lock_guard<std::mutex> lock(log->m_Lock);
            log->m_Lines.push_back(buffer);
        }
        return false;
    }
    static inline std::atomic<ThreadSafeLog*> s_Current{nullptr};
    std::mutex m_Lock;
    std::vector<std::string> m_Lines;
};

// Polls condition every millisecond until it holds or the wall-clock limit
// runs out; whether it held.
inline bool WaitFor(const std::function<bool()>& condition, int milliseconds = 5000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The player's whole state in memory (every class-level field of the
// store's class, arrays copied), to put back later: a device that did not
// run in between.
class PlayerSnapshot
{
public:
    PlayerSnapshot()
    {
#define VX_SNAPSHOT_KEEP(name) Keep(HorseInfoF::name);
#define VX_SNAPSHOT_KEEP_TYPED(type, name, initial) Keep(HorseInfoF::name);
#define VX_SNAPSHOT_KEEP_ARRAY(element, name, length) KeepArray(HorseInfoF::name);
        VX_HORSEINFOF_FIELDS(VX_SNAPSHOT_KEEP, VX_SNAPSHOT_KEEP_TYPED, VX_SNAPSHOT_KEEP_ARRAY, VX_SNAPSHOT_KEEP_TYPED)
#define VX_SNAPSHOT_SKIP(index)
#define VX_SNAPSHOT_KEEP_HORSE(index, name) KeepArray(HorseInfoF::name);
        VX_HORSE_RECORD(VX_SNAPSHOT_SKIP, VX_SNAPSHOT_KEEP_HORSE, VX_SNAPSHOT_KEEP_HORSE, VX_SNAPSHOT_KEEP_HORSE)
    }
    void Restore() const
    {
        for (const auto& restore : m_Restore)
            restore();
    }

private:
    template <class T>
    void Keep(T& field)
    {
        m_Restore.push_back([&field, copy = field] { field = copy; });
    }
    template <class T>
    static vx::Ref<vx::Array<T>> Copy(const vx::Ref<vx::Array<T>>& array)
    {
        if (!array)
            return array;
        auto copy = vx::New<vx::Array<T>>(array->Length());
        for (int i = 0; i < array->Length(); ++i)
            (*copy)[i] = (*array)[i];
        return copy;
    }
    template <class T>
    void KeepArray(vx::Ref<vx::Array<T>>& field)
    {
        m_Restore.push_back([&field, copy = Copy(field)] { field = Copy(copy); });
    }
    std::vector<std::function<void()>> m_Restore;
};

class LoopbackTest : public ServerMessageTest
{
protected:
    void SetUp() override
    {
        ServerMessageTest::SetUp();
        NetF::Shutdown();
        m_Address = LangF::gSysIPAddress;
        LangF::gSysIPAddress = "127.0.0.1";
    }
    void TearDown() override
    {
        NetF::Shutdown();
        server.Stop();
        LangF::gSysIPAddress = m_Address;
        ServerMessageTest::TearDown();
    }

    // Starts the local server on ports of its own and points the client's
    // log-in at it.
    void StartServer(int onlineWaitSeconds = 1)
    {
        gameserver::ServerOptions options;
        options.databasePath = (folder / "server.db").string();
        options.loginPort = 0;
        options.onlineWaitSeconds = onlineWaitSeconds;
        options.workers = 4;
        // The tests send in a second what a player sends in hours, under the
        // sanitizers too: an account's share of the store is the server's
        // flood tests' to look at.
        options.storeBurstMicroseconds = int64_t(3600) * 1000000;
        std::string error;
        ASSERT_TRUE(server.Start(options, error)) << error;
        DataProcF::gLoginPort = server.Ports().login.front();
    }

    // One exchange through the connect bar: the screen starts it, then GUI
    // passes of frameMs run (the transport's step once a frame) until the
    // bar is hidden. False when it is still shown after the wall-clock
    // limit.
    bool Exchange(const char* code, float frameMs = 16.0f, int milliseconds = 15000)
    {
        DataProcF::gConnectType = code;
        DataProcF::gConnectBarInterval = 0;
        DataProcF::gShowConnectBar = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (DataProcF::gShowConnectBar)
        {
            const auto frameStart = std::chrono::steady_clock::now();
            if (frameStart > deadline)
                return false;
            RunV::gTimeElapsed = frameMs;
            NetF::Step(frameMs / 1000.0f);
            DataProcF::Draw_ConnectBar();
            // While a request is out, the game's clock runs at most eight
            // times as fast as the real one: the game's 30 s time-out is
            // then nearly 4 s of a server's real time, which a loaded
            // machine's sanitized server needs at times (at 200 us a frame
            // it was under a second).
            if (DataProcF::gTCPAlreadySend && NetF::gNetStatus.load() != 0)
                std::this_thread::sleep_until(frameStart + std::chrono::microseconds(int64_t(frameMs * 1000.0f / 8.0f)));
        }
        return true;
    }

    // Another device: its own store of the player's records and its own
    // identifier. Switching reads the player's state anew from the store
    // (an empty store is a new install); the device left keeps its store.
    struct Device
    {
        std::map<std::u16string, std::u16string> store;
        std::string id;
    };
    void SwitchDevice(Device& leaving, Device& coming)
    {
        LeaveDevice(leaving);
        Arrive(coming);
        HorseInfoF::ClassInit();
        PubF::gDeviceType = 1;
        HorseInfoF::getUIKey();
    }
    // The same, with the coming device's player as it was in memory when
    // it was left (its game kept running).
    void ResumeDevice(Device& leaving, Device& coming, const PlayerSnapshot& player)
    {
        LeaveDevice(leaving);
        Arrive(coming);
        player.Restore();
    }
    void LeaveDevice(Device& leaving)
    {
        leaving.store = enginePrefs.entries;
        leaving.id = m_DeviceID;
    }
    void Arrive(Device& coming)
    {
        enginePrefs.entries = coming.store;
        m_DeviceID = coming.id;
        GetGameEngine().deviceUniqueIdentifier = [id = m_DeviceID] { return vx::String(id); };
    }
    gameserver::GameServer server;

private:
    vx::String m_Address;
    std::string m_DeviceID = "device-0001";
};

// A raw loopback server for the transport's failures: it accepts one
// connection at a time and hands it to the behaviour given, on its own
// thread, until stopped.
class RawServer
{
public:
    explicit RawServer(std::function<void(int fd)> behaviour, int backlog = 8) : m_Behaviour(std::move(behaviour))
    {
        m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_Listener, backlog);
        socklen_t length = sizeof address;
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        if (m_Behaviour)
            m_Thread = std::thread([this] { Loop(); });
    }
    ~RawServer() { Stop(); }

    int Port() const { return m_Port; }
    void Stop()
    {
        m_Stop.store(true);
        if (m_Thread.joinable())
            m_Thread.join();
        if (m_Listener >= 0)
            ::close(m_Listener);
        m_Listener = -1;
    }
    // Reads from fd until the end character (or 2 seconds): the request.
    static std::string ReadRequest(int fd)
    {
        std::string text;
        char buffer[2048];
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (text.find('\x04') == std::string::npos && std::chrono::steady_clock::now() < deadline)
        {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            text.append(buffer, size_t(got));
        }
        return text;
    }
    static void Send(int fd, const std::string& bytes) { (void)!::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
    // Whether the stop was asked for; behaviours that hold a connection
    // poll it.
    bool Stopping() const { return m_Stop.load(); }

private:
    void Loop()
    {
        while (!m_Stop.load())
        {
            pollfd entry{m_Listener, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            const int fd = ::accept(m_Listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            m_Behaviour(fd);
            ::close(fd);
        }
    }

    std::function<void(int fd)> m_Behaviour;
    int m_Listener = -1;
    int m_Port = 0;
    std::thread m_Thread;
    std::atomic<bool> m_Stop{false};
};
