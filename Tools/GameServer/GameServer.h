// The local game server: listens on loopback on one set of ports per
// service, reads each request of a connection up to its end character,
// answers it from its SQLite store and closes the connection. Workers
// serve connections in parallel; the store is used under one lock.
//
// Sections of the sources:
//   GameServer.cpp        ports, the acceptor and workers, the request table
//   ServerProtocol.cpp    the wire: requests, replies, dates, digit strings
//   ServerDatabase.cpp    the SQLite store and its schema
//   PasswordHash.cpp      issued passwords and their salted hashes
//   ServerHorses.cpp      horses drawn from the computer horse table
//   HandlersAccount.cpp   log-in, refresh, name, location, events, messages
//   HandlersHorse.cpp     horse purchase, gifts, transfer, card codes
//   HandlersRacing.cpp    data check, online races, riding plans, results
//   HandlersKnockout.cpp  knockout tournaments
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Tools/GameServer/ServerDatabase.h"
#include "Tools/GameServer/ServerProtocol.h"

namespace gameserver
{
struct ServerOptions
{
    std::string databasePath;
    // The address the services listen on and the one the server names in
    // its replies (the racing servers): loopback.
    std::string bindAddress = "127.0.0.1";
    std::string advertisedAddress = "127.0.0.1";
    // The log-in service listens on loginPortCount ports from loginPort (the
    // game picks one of them at random before its first log-in); the other
    // services on one port each. With loginPort 0 every service takes one
    // port that the system picks (tests).
    int loginPort = 18001;
    int loginPortCount = 10;
    int buyHorsePort = 16001;
    int recordPort = 18011;
    int otherPort = 12001;
    int racingPort = 6001;
    // How long an online race waits for its runners.
    int onlineWaitSeconds = 20;
    int workers = 8;
    // A game older than this version is refused.
    std::string minimumVersion = "2.09";
    // The longest a connection may take to send its request.
    int requestTimeoutMilliseconds = 10000;
};

struct ServicePorts
{
    std::vector<int> login;
    int buyHorse = 0;
    int record = 0;
    int other = 0;
    int racing = 0;
};

class Handlers;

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
    int64_t Now() const;
    void AdvanceClock(int64_t seconds) { m_ClockOffset.fetch_add(seconds); }

    // The reply bytes for a request text (its end character dropped) that
    // arrived on a port of the service; empty when it gets no reply.
    std::string Handle(Service service, const std::string& request);

    // Requests answered, and requests refused without an answer.
    uint64_t Answered() const { return m_Answered.load(); }
    uint64_t Refused() const { return m_Refused.load(); }

    // The longest request the server reads.
    static constexpr size_t kMaxRequestBytes = 64 * 1024;

private:
    struct Listener
    {
        int fd = -1;
        Service service;
    };
    struct Connection
    {
        int fd = -1;
        Service service;
    };

    bool Listen(Service service, int port, std::string& error);
    void AcceptLoop();
    void WorkerLoop();
    void Serve(const Connection& connection);
    void CloseListeners();

    ServerOptions m_Options;
    ServicePorts m_Ports;
    Database m_Database;
    Handlers* m_Handlers = nullptr;
    std::vector<Listener> m_Listeners;
    int m_Wake[2] = {-1, -1};
    std::thread m_Acceptor;
    std::vector<std::thread> m_Workers;
    std::mutex m_QueueLock;
    std::condition_variable m_QueueReady;
    std::deque<Connection> m_Queue;
    std::atomic<bool> m_Running{false};
    std::atomic<int64_t> m_ClockOffset{0};
    std::atomic<uint64_t> m_Answered{0};
    std::atomic<uint64_t> m_Refused{0};
};
}
