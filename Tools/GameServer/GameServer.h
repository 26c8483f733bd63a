// The local game server: listens on loopback on one set of ports per
// service, reads each request of a connection up to its end character,
// answers it from its SQLite store and closes the connection. One thread
// reads every connection as its bytes arrive (so a client that sends
// nothing holds no worker) and finishes the replies a client does not read
// at once (so a client that reads nothing holds none either); workers
// answer complete requests in parallel, by address in turn; the store is
// used under one lock, each account held to its share of its time.
//
// Sections of the sources:
//   GameServer.cpp        ports, the acceptor and workers, the request table
//   ServerProtocol.cpp    the wire: requests, replies, dates, digit strings
//   ServerDatabase.cpp    the SQLite store and its schema
//   PasswordHash.cpp      issued passwords and their salted hashes
//   ServerHorses.cpp      horses drawn from the computer horse table
//   ServerRaces.cpp       the programme of races, and the race model's
//                         bounds on a result (fastest time, shortest race)
//   HandlersAccount.cpp   log-in, refresh, name, location, events, messages
//   HandlersHorse.cpp     horse purchase, gifts, transfer, card codes
//   HandlersRacing.cpp    data check, online races, riding plans, results
//   HandlersKnockout.cpp  knockout tournaments
//   ServerStandings.cpp   seasons, standings and cup records from results
//   HandlersRanking.cpp   rankings, championships and their histories, the
//                         player's cup championship
//   HandlersFriend.cpp    friend list, best times, adding, removing, and
//                         social-network friends
//   ReplayGuard.cpp       requests taken once (their names, the memory of
//                         them by address), and the exchange clock's date
//                         texts
//   RequestQueue.cpp      complete requests waiting for a worker, bounded,
//                         served by address in turn
//   StoreShares.cpp       each account's share of the store's time
//   RefusalLog.cpp        log lines about requests, bounded by address
//   ServerAdmin.cpp       the admin command: tournaments, events, card codes
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Tools/GameServer/RefusalLog.h"
#include "Tools/GameServer/ReplayGuard.h"
#include "Tools/GameServer/RequestQueue.h"
#include "Tools/GameServer/ServerDatabase.h"
#include "Tools/GameServer/ServerProtocol.h"
#include "Tools/GameServer/StoreShares.h"

namespace gameserver
{
struct ServerOptions
{
    std::string databasePath;
    // The address the services listen on and the one the server names in
    // its replies (the racing servers): loopback.
    std::string bindAddress = "127.0.0.1";
    std::string advertisedAddress = "127.0.0.1";
    // The base address of the game's web pages (the questions, rules and
    // news pages), named in the log-in replies with the player's language
    // after it; empty: none, and the game hides its page buttons.
    std::string infoLink;
    // The log-in service listens on loginPortCount ports from loginPort, the
    // other services on servicePortCount ports from theirs (the game picks
    // one port of a service at random before a log-in has named one). With
    // loginPort 0 every service takes one port that the system picks
    // (tests). The defaults are the game's own ports; BasePorts gives a
    // block of ports that all follow one base.
    int loginPort = 18001;
    int loginPortCount = 10;
    int buyHorsePort = 16001;
    int recordPort = 18011;
    int otherPort = 12001;
    int racingPort = 6001;
    int servicePortCount = 5;
    // How long an online race waits for its runners.
    int onlineWaitSeconds = 20;
    int workers = 8;
    // A game older than this version is refused.
    std::string minimumVersion = "2.09";
    // The longest a connection may take to send its request, and to send
    // its first byte (the game writes its request as soon as it is
    // connected).
    int requestTimeoutMilliseconds = 10000;
    int firstByteMilliseconds = 2000;
    // Connections open at once, in all and from one address, whether
    // still being read, waiting for a worker, answered or finishing their
    // reply; past either bound the connection still reading that paces
    // slowest in bytes per second of its age makes room, once what it sent
    // is read (never one accepted in the same batch, unless the newcomer's
    // request is already whole). A connection whose request is whole is
    // never closed to make room for one still reading. With no connection
    // being read to close, the newest waiting request of the address that
    // holds the most connections makes room, or else the newcomer is
    // refused. The total is also kept below the descriptors the process may
    // open.
    int maxConnections = 1024;
    int maxConnectionsPerAddress = 64;
    // The bytes of complete requests waiting for a worker, in all and from
    // one address (RequestQueue).
    size_t queueBytes = 16u << 20;
    size_t queueBytesPerAddress = 2u << 20;
    // An account's share of the store's time, and the burst of it (in
    // microseconds) it may take at once (StoreShares); an address has the
    // same for the requests it sent that did not prove the accounts they
    // name (Request::proven). The time a request
    // holds the store takes in its commit's wait for the disk, which a busy
    // machine can make long: a player's burst of requests stays far within
    // ten seconds of it, a flood does not.
    double storeShare = 0.25;
    int64_t storeBurstMicroseconds = 10000000;
    // The bytes of replies whose client has not read them yet, in all and
    // to one address, and how long such a client has to read the rest.
    size_t unreadReplyBytes = 32u << 20;
    size_t unreadReplyBytesPerAddress = 2u << 20;
    int replyMilliseconds = 5000;
    // New accounts made from one address within a window of seconds:
    // at most this many (a home router or a campus behind one address
    // signs up more than once, a script signing up thousands is refused).
    int signUpsPerAddress = 30;
    int64_t signUpWindowSeconds = 3600;
    // How far a request's time may lie from the server's clock (seconds);
    // a request is taken once within that window.
    int64_t clockSkewSeconds = 600;
    // The requests the replay guard remembers in memory, in all and from
    // one address (the requests that changed the store are also kept
    // there, without a bound).
    size_t replayMemory = 200000;
    size_t replayMemoryPerAddress = 20000;

    // The ports of a server whose services all follow one base port: the
    // log-in service on the ten ports from base, then the record, buy-horse,
    // other and racing services on five ports each (base + 10 to base + 29).
    void BasePorts(int base);
    // How many ports from the base BasePorts uses.
    static constexpr int kBasePortSpan = 30;
};

struct ServicePorts
{
    std::vector<int> login;
    int buyHorse = 0;
    int record = 0;
    int other = 0;
    int racing = 0;
    // How many ports from its first each service listens on, by service.
    int counts[kServiceCount] = {0, 0, 0, 0, 0};
};

class Handlers;
struct Message;

class GameServer
{
public:
    GameServer();
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Opens the store and the ports and starts serving; false with the
    // reason (nothing left open).
    bool Start(const ServerOptions& options, std::string& error);
    // Stops accepting, lets the workers finish what they serve and closes
    // everything. Start may follow again.
    void Stop();
    bool Running() const { return m_Running.load(); }

    const ServicePorts& Ports() const { return m_Ports; }
    const ServerOptions& Options() const { return m_Options; }
    Database& Store() { return m_Database; }

    // The server's clock: seconds since 1970, moved on by AdvanceClock.
    // HoldClock stops it at its reading (for tests that step it a second at
    // a time, which the system clock would otherwise step too).
    int64_t Now() const;
    void AdvanceClock(int64_t seconds) { m_ClockOffset.fetch_add(seconds); }
    void HoldClock();
    // The system clock set ahead (back, when negative) while no time
    // passes, as an operator mending its setting does.
    void ShiftSystemClock(int64_t seconds) { m_SystemShift.fetch_add(seconds); }
    // The server's clock no further than the time counted since the start
    // (the steady clock's): a system clock set ahead does not move it on.
    // What leaves the window is forgotten by this clock, so that a request
    // taken before the clock was set ahead and back is still known when
    // its time is within the window again.
    int64_t Lived() const;

    // The reply bytes for a request text (its end character dropped) that
    // arrived on a port of the service from the peer address; empty when
    // it gets no reply.
    std::string Handle(Service service, const std::string& request, const std::string& peer = "127.0.0.1");

    // Requests answered, and requests refused without an answer.
    uint64_t Answered() const { return m_Answered.load(); }
    uint64_t Refused() const { return m_Refused.load(); }
    // Connections closed to make room for others, and times the server
    // found no descriptor for a new connection.
    uint64_t Evicted() const { return m_Evicted.load(); }
    uint64_t DescriptorShortages() const { return m_DescriptorShortages.load(); }
    // Connections open now (reading, waiting, being answered or finishing
    // their reply), and the most that were open at once since Start.
    int OpenConnections() const { return m_Open.load(); }
    int PeakConnections() const { return m_PeakOpen.load(); }
    // The most bytes of requests that waited for a worker at once.
    size_t PeakQueuedBytes() { return m_Queue.PeakBytes(); }
    // Requests refused because their account was over its share of the
    // store.
    uint64_t OverShare() const { return m_OverShare.load(); }

    // Logs a line about a request from the peer, within the address's
    // bound (RefusalLog).
    void LogRequest(const std::string& peer, const std::string& text);

    // How far ahead of the clock a reply's time is.
    static constexpr int64_t kReplyLeadSeconds = 60;
    // The longest request the server reads.
    static constexpr size_t kMaxRequestBytes = 64 * 1024;

private:
    struct Listener
    {
        int fd = -1;
        Service service;
    };
    // A connection being read: its request so far, when it was accepted
    // and in which batch of accepts, and its deadlines.
    struct Connection
    {
        int fd = -1;
        Service service;
        uint32_t address = 0;
        uint64_t serial = 0;
        uint64_t batch = 0;
        int64_t acceptedAt = 0;
        int64_t firstByteBy = 0;
        int64_t completeBy = 0;
        std::string request;
    };
    enum class Progress
    {
        Waiting,
        Complete,
        Closed,
        TooLong
    };
    // A reply its client has not read at once: the rest, written as the
    // client reads, until its deadline.
    struct Unread
    {
        int fd = -1;
        uint32_t address = 0;
        std::string rest;
        int64_t by = 0;
    };

    static constexpr uint64_t kListenerTag = uint64_t(1) << 40;
    // Accepts per wake and listener; candidates read before one is closed.
    static constexpr int kAcceptBatch = 64;
    static constexpr int kReadsBeforeEvicting = 8;
    // A connection is taken from the system once its first bytes are there,
    // or after about this long without them: the game writes its request a
    // frame after it has connected, and a frame of a busy device can be
    // long, while a client that never writes costs the server nothing
    // meanwhile.
    static constexpr int kDeferAcceptSeconds = 3;

    bool Listen(Service service, int port, std::string& error);
    void ReadLoop();
    void AcceptFrom(const Listener& listener);
    void ReadFrom(int fd);
    // Reads what has arrived on a connection (without waiting).
    static Progress ReadInto(Connection& connection);
    // Hands a complete request to the workers (its room is held), or
    // refuses it when the queue has no room for it.
    void Queue(Connection& connection);
    // Closes a connection whose request will not be answered (counted as
    // refused, its room given back), and logs why.
    void Refuse(int fd, Service service, uint32_t address, const char* why);
    // Closes a connection being read (refused) and forgets it.
    void Drop(int fd, const char* why);
    void Forget(std::map<int, Connection>::iterator reading);
    // Makes room for a connection from the address accepted in the batch,
    // whose request is whole or not: false when none can be made.
    bool MakeRoom(uint32_t address, uint64_t batch, bool whole);
    // Gives up the newest waiting request of the address that holds the
    // most connections, when that is another than this one and it holds
    // more; false when there is none to give up.
    bool ShedForRoom(uint32_t address);
    // The connection being read that paces slowest (of the address, or of
    // any), outside the batch; and closing it once its bytes are read
    // (false when there is none).
    static int64_t Pace(const Connection& connection, int64_t now);
    const Connection* Slowest(bool ofAddress, uint32_t address, uint64_t batch) const;
    bool EvictSlowest(bool ofAddress, uint32_t address, uint64_t batch, const char* why);
    // Connections open from the address (reading or answered).
    int OpenFrom(uint32_t address);
    void ExpireConnections();
    void PauseListeners(bool paused);
    // A connection of the address holds room, and gives it back.
    void Hold(uint32_t address);
    void Release(uint32_t address);
    void WorkerLoop();
    void Serve(Job& job);
    // Leaves the rest of a reply its client has not read to the reading
    // thread (within the bounds of such bytes; else the connection closes).
    void LeaveUnread(int fd, uint32_t address, std::string rest);
    // The reading thread's side: takes the replies left to it, writes what
    // their clients read, and closes those done or out of time.
    void TakeUnread();
    void WriteUnread(int fd);
    void CloseUnread(std::map<int, Unread>::iterator unread);
    void CloseListeners();
    int ConnectionLimit() const;
    // The answer to a fresh request, given under the store's lock in one
    // transaction with the name of the request when it changed the store;
    // no answer when the store knows the request as taken.
    // heldMicroseconds is how long it held the store.
    Reply AnswerOnce(const Message& message, const Request& request, const std::string& identity,
                     int64_t requestTime, std::string& why, int64_t& heldMicroseconds);
    // Drops the kept names whose time has left the window (at most once a
    // minute; under the store's lock).
    void ForgetOldRequests();

    ServerOptions m_Options;
    ServicePorts m_Ports;
    Database m_Database;
    Handlers* m_Handlers = nullptr;
    std::vector<Listener> m_Listeners;
    int m_Wake[2] = {-1, -1};
    int m_Poll = -1;
    // Held open so that, out of descriptors, a waiting client can still be
    // accepted and closed at once instead of left waiting.
    int m_Spare = -1;
    bool m_ListenersPaused = false;
    int64_t m_ResumeListenersAt = 0;
    std::thread m_Reader;
    std::vector<std::thread> m_Workers;
    // The reading thread's connections, by descriptor, and how many of
    // them each address has.
    std::map<int, Connection> m_Reading;
    std::map<uint32_t, int> m_ReadingFrom;
    uint64_t m_Serial = 0;
    uint64_t m_Batch = 0;
    // Connections open per address, reading or answered.
    std::mutex m_CountLock;
    std::map<uint32_t, int> m_PerAddress;
    RequestQueue m_Queue;
    // Replies left unread: handed from the workers, then the reading
    // thread's; their bytes by address.
    std::mutex m_UnreadLock;
    std::vector<Unread> m_HandedUnread;
    std::map<uint32_t, size_t> m_UnreadBytes;
    size_t m_UnreadTotal = 0;
    std::map<int, Unread> m_Unread;
    std::atomic<bool> m_Running{false};
    int64_t m_LastForgetting = 0;
    static constexpr int64_t kForgetEverySeconds = 60;
    std::atomic<int64_t> m_ClockOffset{0};
    std::atomic<int64_t> m_HeldAt{0};  // the held clock's reading, 0 while it runs
    std::atomic<int64_t> m_SystemShift{0};
    // The clock's reading at the start, and the steady clock's then, in
    // milliseconds (Lived).
    std::atomic<int64_t> m_StartedAtMs{0};
    std::atomic<int64_t> m_StartedSteadyMs{0};
    // The workers' turns at the store, in the order they come to it (a
    // ticket each): the store's lock lets whoever asks last take it first,
    // which could leave one worker waiting behind every other's requests
    // in turn.
    std::mutex m_TurnLock;
    std::condition_variable m_TurnDone;
    uint64_t m_NextTurn = 0;
    uint64_t m_Turn = 0;
    ReplayGuard m_Replays;
    StoreShares m_Shares;
    RefusalLog m_Log;
    int64_t m_LastLogFlush = 0;
    std::atomic<uint64_t> m_Answered{0};
    std::atomic<uint64_t> m_OverShare{0};
    std::atomic<int> m_PeakOpen{0};
    std::atomic<uint64_t> m_Refused{0};
    std::atomic<uint64_t> m_Evicted{0};
    std::atomic<uint64_t> m_DescriptorShortages{0};
    std::atomic<int> m_Open{0};
};
}
