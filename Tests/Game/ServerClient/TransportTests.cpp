// The transport over loopback against small raw servers: time-outs counted
// in frame time per phase, refused and dropped connections, a server that
// never answers, replies in pieces or with bytes after their end, 7-bit
// text both ways, the ten connect slots, a reply too long to keep, a
// request replaced while its workers still run, and a restart after the
// transport was shut down.
#include <cmath>
#include <limits>
#include <string>

#include "Tests/Game/ServerClient/LoopbackTestSupport.h"

namespace
{
class TransportTest : public LoopbackTest
{
protected:
    // Runs steps of 0 seconds until the request is written (status 3).
    static bool Written()
    {
        return WaitFor([] {
            NetF::Step(0.0f);
            return NetF::gNetStatus.load() == 3 || NetF::gNetStatus.load() == 0;
        }) && NetF::gNetStatus.load() == 3;
    }
    // Runs steps of 0 seconds until the request has ended (status 0).
    static bool Ended()
    {
        return WaitFor([] {
            NetF::Step(0.0f);
            return NetF::gNetStatus.load() == 0;
        });
    }
    // A port on loopback that nothing listens on.
    static int ClosedPort()
    {
        RawServer probe(nullptr);
        const int port = probe.Port();
        probe.Stop();
        return port;
    }
};

// A server that reads the request and then waits, silent, until stopped.
void Silent(RawServer* server, int fd)
{
    RawServer::ReadRequest(fd);
    while (!server->Stopping())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    (void)fd;
}

TEST_F(TransportTest, ASilentServerTimesOutInThe121stFrameOfAQuarterSecond)
{
    RawServer* self = nullptr;
    RawServer silent([&self](int fd) { Silent(self, fd); });
    self = &silent;
    ThreadSafeLog log;
    NetF::NetConnect("127.0.0.1", silent.Port(), "X\x04", 30.0f);
    ASSERT_TRUE(Written());
    for (int frame = 1; frame <= 120; ++frame)
        NetF::Step(0.25f);
    EXPECT_EQ(NetF::gNetStatus.load(), 3);
    NetF::Step(0.25f);
    EXPECT_EQ(NetF::gNetStatus.load(), 0);
    EXPECT_EQ(NetF::gNetError.load(), 3);
    EXPECT_TRUE(NetF::gNetFinish.load());
    EXPECT_TRUE(log.Has("Error 5"));
    EXPECT_TRUE(log.Has("Receive Data Abort!"));
    NetF::Shutdown();
    silent.Stop();
}

TEST_F(TransportTest, ARefusedConnectionEndsAtOnceWithError1)
{
    ThreadSafeLog log;
    const int port = ClosedPort();
    NetF::NetConnect("127.0.0.1", port, "X\x04", 30.0f);
    // The refusal can end the request before NetConnect's caller looks at
    // the status: only its end is certain.
    ASSERT_TRUE(WaitFor([] { return NetF::gNetStatus.load() == 0; }));
    EXPECT_EQ(NetF::gNetError.load(), 1);
    EXPECT_TRUE(log.Has("NetConnect 4=127.0.0.1/" + std::to_string(port)));
    EXPECT_TRUE(log.Has("Connection Error 2"));
    EXPECT_TRUE(log.Has("Connection Error=0"));
}

TEST_F(TransportTest, AReplyInPiecesIsKeptWholeWithWhatFollowsItsEnd)
{
    std::string request;
    RawServer server([&request](int fd) {
        request = RawServer::ReadRequest(fd);
        RawServer::Send(fd, std::string(1024, 'a'));
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        RawServer::Send(fd, std::string(296, 'b') + "\x04" + "\xC8" "zz");
    });
    NetF::NetConnect("127.0.0.1", server.Port(), vx::String(u"Q\u00E9R\x04"), 30.0f);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(NetF::gNetError.load(), 0);
    const std::string received = NetF::gNetReceiveStr().ToUTF8();
    EXPECT_EQ(received, std::string(1024, 'a') + std::string(296, 'b') + "\x04" + "?zz");
    // The request's character above 127 went as byte 63.
    EXPECT_EQ(request, std::string("Q?R\x04"));
}

TEST_F(TransportTest, AConnectionClosedBeforeTheEndEndsWithError3AtOnce)
{
    RawServer server([](int fd) {
        RawServer::ReadRequest(fd);
        RawServer::Send(fd, "U04\x1Fhalf a rep");
    });
    ThreadSafeLog log;
    NetF::NetConnect("127.0.0.1", server.Port(), "X\x04", 30.0f);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(NetF::gNetError.load(), 3);
    EXPECT_TRUE(log.Has("Receive Data Error!"));
    EXPECT_EQ(NetF::gNetReceiveStr().ToUTF8(), "U04\x1Fhalf a rep");
}

// A frame time that is no time (not a number, negative, infinite) from a
// broken clock counts as none: added, it would keep the phase clock from
// ever passing the time-out.
TEST_F(TransportTest, AFrameTimeThatIsNoTimeLeavesThePhaseClockAndTheTimeOutStillComes)
{
    RawServer* self = nullptr;
    RawServer silent([&self](int fd) { Silent(self, fd); });
    self = &silent;
    NetF::NetConnect("127.0.0.1", silent.Port(), "X\x04", 2.0f);
    ASSERT_TRUE(Written());
    NetF::Step(1.0f);
    for (float none : {std::nanf(""), -5.0f, std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()})
    {
        NetF::Step(none);
        EXPECT_EQ(NetF::gNetTimeInterval, 1.0f) << none;
        EXPECT_EQ(NetF::gNetStatus.load(), 3) << none;
    }
    NetF::Step(1.5f);
    EXPECT_EQ(NetF::gNetStatus.load(), 0);
    EXPECT_EQ(NetF::gNetError.load(), 3);
    NetF::Shutdown();
    silent.Stop();
}

TEST_F(TransportTest, AReplyLongerThanTheTransportKeepsEndsWithError3)
{
    RawServer server([](int fd) {
        RawServer::ReadRequest(fd);
        const std::string block(64 * 1024, 'x');
        for (size_t sent = 0; sent <= NetF::kMaxReplyBytes; sent += block.size())
            RawServer::Send(fd, block);
    });
    NetF::NetConnect("127.0.0.1", server.Port(), "X\x04", 30.0f);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(NetF::gNetError.load(), 3);
}

TEST_F(TransportTest, AnEmptyRequestWritesNothingAndWaitsForItsTimeOut)
{
    std::atomic<int> bytes{-1};
    RawServer* self = nullptr;
    RawServer server([&](int fd) {
        char buffer[16];
        int got = 0;
        while (!self->Stopping())
        {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 5) > 0)
            {
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                got += int(n);
            }
        }
        bytes.store(got);
    });
    self = &server;
    NetF::NetConnect("127.0.0.1", server.Port(), "", 2.0f);
    ASSERT_TRUE(Written());
    NetF::Step(1.0f);
    EXPECT_EQ(NetF::gNetStatus.load(), 3);
    NetF::Step(1.5f);
    EXPECT_EQ(NetF::gNetStatus.load(), 0);
    EXPECT_EQ(NetF::gNetError.load(), 3);
    NetF::Shutdown();
    // The closed connection ends the behaviour once it has been accepted.
    EXPECT_TRUE(WaitFor([&] { return bytes.load() >= 0; }, 3000));
    server.Stop();
    EXPECT_EQ(bytes.load(), 0);
}

// A listener that never accepts: its queue holds one connection, and every
// later connect waits, as a server that does not answer its door.
class DoorShut
{
public:
    DoorShut() : m_Server(nullptr, 0)
    {
        m_First = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(m_Server.Port()));
        ::connect(m_First, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~DoorShut() { ::close(m_First); }
    int Port() const { return m_Server.Port(); }

private:
    RawServer m_Server;
    int m_First = -1;
};

TEST_F(TransportTest, BusySlotsLengthenTheTimeOutAndTenOfThemStartNoThread)
{
    DoorShut door;
    // A connect that waits keeps its slot after its request timed out.
    for (int slot = 0; slot < 3; ++slot)
    {
        NetF::NetConnect("127.0.0.1", door.Port(), "X\x04", 1.0f);
        EXPECT_EQ(NetF::gThreadNo.load(), slot);
        EXPECT_EQ(NetF::gNetTimeout, 1.0f + 5.0f * float(slot));
        NetF::Step(100.0f);
        ASSERT_EQ(NetF::gNetStatus.load(), 0);
        ASSERT_EQ(NetF::gNetError.load(), 1);
    }
    if (!NetF::SlotBusy(0))
        GTEST_SKIP() << "this system completed a connect to a full queue";
    ThreadSafeLog log;
    NetF::NetConnect("127.0.0.1", door.Port(), "X\x04", 1.0f);
    EXPECT_EQ(NetF::gThreadNo.load(), 3);
    EXPECT_EQ(NetF::gNetTimeout, 16.0f);
    NetF::Step(15.9f);
    EXPECT_EQ(NetF::gNetStatus.load(), 1);
    NetF::Step(0.2f);
    EXPECT_EQ(NetF::gNetStatus.load(), 0);
    EXPECT_EQ(NetF::gNetError.load(), 1);
    EXPECT_TRUE(log.Has("Error 3"));

    for (int slot = 4; slot < NetF::kSlots; ++slot)
    {
        NetF::NetConnect("127.0.0.1", door.Port(), "X\x04", 1.0f);
        NetF::Step(100.0f);
    }
    NetF::NetConnect("127.0.0.1", door.Port(), "X\x04", 30.0f);
    EXPECT_EQ(NetF::gThreadNo.load(), -1);
    EXPECT_EQ(NetF::gNetTimeout, 80.0f);
    NetF::Step(80.0f);
    EXPECT_EQ(NetF::gNetStatus.load(), 1);
    NetF::Step(0.5f);
    EXPECT_EQ(NetF::gNetStatus.load(), 0);
    EXPECT_EQ(NetF::gNetError.load(), 1);

    // Shut down, the waiting connects are abandoned and every slot is free:
    // the transport works again.
    NetF::Shutdown();
    for (int slot = 0; slot < NetF::kSlots; ++slot)
        EXPECT_FALSE(NetF::SlotBusy(slot));
    RawServer echo([](int fd) {
        RawServer::ReadRequest(fd);
        RawServer::Send(fd, "ok\x04");
    });
    NetF::NetConnect("127.0.0.1", echo.Port(), "X\x04", 5.0f);
    EXPECT_EQ(NetF::gThreadNo.load(), 0);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(NetF::gNetError.load(), 0);
    EXPECT_EQ(NetF::gNetReceiveStr().ToUTF8(), "ok\x04");
}

TEST_F(TransportTest, ARequestReplacedWhileItsWorkersRunIsLeftAlone)
{
    RawServer* self = nullptr;
    RawServer silent([&self](int fd) { Silent(self, fd); });
    self = &silent;
    RawServer slow([](int fd) {
        RawServer::ReadRequest(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        RawServer::Send(fd, "second\x04");
    });
    NetF::NetConnect("127.0.0.1", silent.Port(), "first\x04", 30.0f);
    ASSERT_TRUE(Written());
    // A second request while the first's receive thread still polls: the
    // transport does not refuse it, and the old workers touch nothing of it.
    NetF::NetConnect("127.0.0.1", slow.Port(), "second\x04", 30.0f);
    ASSERT_TRUE(Ended());
    EXPECT_EQ(NetF::gNetError.load(), 0);
    EXPECT_EQ(NetF::gNetReceiveStr().ToUTF8(), "second\x04");
    NetF::Shutdown();
    silent.Stop();
}

// Through the connect bar: a server that never answers, a dropped
// connection and a refused one each end as a failed exchange that the
// parser shows, and the next exchange works.
TEST_F(TransportTest, TheConnectBarRecoversFromEveryFailure)
{
    RawServer* self = nullptr;
    RawServer silent([&self](int fd) { Silent(self, fd); });
    self = &silent;
    RawServer dropping([](int fd) { RawServer::ReadRequest(fd); });
    StartServer();
    for (int port : {silent.Port(), dropping.Port(), ClosedPort()})
    {
        DataProcF::gOtherPort = port;
        MsgBoxF::ClassInit();
        // Frames of a second: the silent server's 20 s pass in 20 frames.
        ASSERT_TRUE(Exchange("U04", 1000.0f));
        EXPECT_EQ(Shown(), "Connection failed, please check network status.") << port;
        EXPECT_FALSE(DataProcF::gShowConnectBar);
    }
    DataProcF::gOtherPort = 0;
    ASSERT_TRUE(Exchange("U01"));
    EXPECT_GT(HorseInfoF::gUserID, 0);
    ASSERT_TRUE(Exchange("U04"));
    EXPECT_EQ(BuyHorseF::gGiftID->Length(), 1);
    NetF::Shutdown();
    silent.Stop();
}
}
