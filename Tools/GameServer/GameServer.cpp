// The game server's ports, acceptor and workers, and the table of the
// messages it answers.
#include "Tools/GameServer/GameServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <utility>

#include "Game/SocketWrite.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/GameServer/Handlers.h"

namespace gameserver
{
namespace
{
constexpr unsigned Bit(Service service) { return 1u << unsigned(service); }

// A message the server answers: its send code, the services whose ports
// take it, its payload's field count (0: any) and check key position.
struct Message
{
    const char* sendCode;
    unsigned services;
    int fields;
    int keyAt;
    Reply (Handlers::*handle)(const Request&);
};

const Message kMessages[] = {
    {"U01L", Bit(Service::Login) | Bit(Service::Other), 38, 36, &Handlers::Login},
    {"U02F", Bit(Service::Other), 17, 15, &Handlers::Refresh},
    {"U03", Bit(Service::Other), 15, 13, &Handlers::RegisterName},
    {"U04", Bit(Service::Other), 12, 10, &Handlers::GiftList},
    {"U05", Bit(Service::Other), 16, 14, &Handlers::TransferGift},
    {"U06A", Bit(Service::Other), 12, 10, &Handlers::Location},
    {"E01", Bit(Service::Other), 6, 5, &Handlers::Events},
    {"M01", Bit(Service::Other), 5, 4, &Handlers::MessageCount},
    {"M02", Bit(Service::Other), 5, 4, &Handlers::MessageSend},
    {"H01", Bit(Service::Record), 13, 11, &Handlers::GroupOpen},
    {"B01F", Bit(Service::BuyHorse), 11, 9, &Handlers::BuyHorse},
    {"B02B", Bit(Service::BuyHorse), 15, 13, &Handlers::ClaimGift},
    {"B03", Bit(Service::BuyHorse), 14, 12, &Handlers::CardCode},
    {"D01B", Bit(Service::Racing), 22, 20, &Handlers::DataCheck},
    {"D02C", Bit(Service::Racing), 27, 25, &Handlers::RaceResult},
    {"R11A", Bit(Service::Racing), 10, 8, &Handlers::OnlineEntry},
    {"R12", Bit(Service::Racing), 8, 6, &Handlers::OnlineCard},
    {"R15", Bit(Service::Racing), 9, 7, &Handlers::SavePlan},
    {"R16", Bit(Service::Racing), 7, 5, &Handlers::GetPlans},
    {"R01", Bit(Service::Record), 5, 4, &Handlers::Ranking},
    {"R02", Bit(Service::Record), 5, 4, &Handlers::Ranking},
    {"R03A", Bit(Service::Record), 6, 5, &Handlers::ChampRanking},
    {"R04A", Bit(Service::Record), 6, 5, &Handlers::ChampRanking},
    {"R05", Bit(Service::Record), 7, 6, &Handlers::ChampHistory},
    {"R06A", Bit(Service::Record), 6, 5, &Handlers::CupRanking},
    {"R07A", Bit(Service::Record), 6, 5, &Handlers::CupRanking},
    {"R08", Bit(Service::Record), 7, 6, &Handlers::CupHistory},
    {"R09", Bit(Service::Record), 13, 11, &Handlers::StartCup},
    {"R10", Bit(Service::Record), 10, 8, &Handlers::CupRecord},
    {"R13B", Bit(Service::Record), 6, 5, &Handlers::HorseChampRanking},
    {"R14B", Bit(Service::Record), 6, 5, &Handlers::HorseChampRanking},
    {"G01B", Bit(Service::Record), 13, 12, &Handlers::FriendList},
    {"G02", Bit(Service::Record), 10, 8, &Handlers::FriendTimes},
    {"G03", Bit(Service::Record), 12, 10, &Handlers::FriendAdd},
    {"G04", Bit(Service::Record), 13, 11, &Handlers::FriendRemove},
    // The social-network friends follow the check: any count of fields.
    {"G05A", Bit(Service::Record), 0, 12, &Handlers::FriendRegister},
    {"W01A", Bit(Service::Record), 7, 5, &Handlers::Schedule},
    {"W02", Bit(Service::Record), 10, 8, &Handlers::Register},
    {"W03", Bit(Service::Record), 11, 9, &Handlers::KnockoutRace},
    {"W04", Bit(Service::Record), 13, 11, &Handlers::KnockoutResult},
    {"W05", Bit(Service::Record), 9, 7, &Handlers::SemiGroup1},
    {"W06", Bit(Service::Record), 9, 7, &Handlers::SemiGroup2},
};

// The message's answer; a payload of the wrong size is a system error, and
// so is a store that fails.
Reply Answer(Handlers& handlers, const Message& message, const Request& request)
{
    if (message.fields != 0 && int(request.fields.size()) != message.fields)
        return Reply::Error("1");
    try
    {
        return (handlers.*(message.handle))(request);
    }
    catch (const std::exception& failure)
    {
        LogString(std::string("Request of ") + message.sendCode + " failed: " + failure.what());
        return Reply::Error("1");
    }
}

const Message* FindMessage(const std::string& sendCode)
{
    for (const Message& message : kMessages)
        if (sendCode == message.sendCode)
            return &message;
    return nullptr;
}

void CloseSocket(int& fd)
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

}

GameServer::GameServer() = default;

GameServer::~GameServer() { Stop(); }

int64_t GameServer::Now() const { return int64_t(std::time(nullptr)) + m_ClockOffset.load(); }

bool GameServer::Listen(Service service, int port, std::string& error)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
    {
        error = std::string("cannot make a socket: ") + std::strerror(errno);
        return false;
    }
    const int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    if (::inet_pton(AF_INET, m_Options.bindAddress.c_str(), &address.sin_addr) != 1)
    {
        ::close(fd);
        error = "not an IPv4 address to listen on: " + m_Options.bindAddress;
        return false;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 128) != 0)
    {
        error = std::string("cannot listen for the ") + ServiceName(service) + " service on " +
                m_Options.bindAddress + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    const int bound = ntohs(address.sin_port);
    m_Listeners.push_back({fd, service});
    // A service's first port is the one the log-in reply names.
    auto first = [bound](int& port) {
        if (port == 0)
            port = bound;
    };
    switch (service)
    {
        case Service::Login: m_Ports.login.push_back(bound); break;
        case Service::BuyHorse: first(m_Ports.buyHorse); break;
        case Service::Record: first(m_Ports.record); break;
        case Service::Other: first(m_Ports.other); break;
        case Service::Racing: first(m_Ports.racing); break;
    }
    return true;
}

bool GameServer::Start(const ServerOptions& options, std::string& error)
{
    Stop();
    m_Options = options;
    m_Ports = ServicePorts();
    if (!m_Database.Open(options.databasePath, error))
        return false;
    const bool ephemeral = options.loginPort == 0;
    bool ok = true;
    const int loginPorts = ephemeral ? 1 : std::max(options.loginPortCount, 1);
    for (int i = 0; i < loginPorts && ok; ++i)
        ok = Listen(Service::Login, ephemeral ? 0 : options.loginPort + i, error);
    const int servicePorts = ephemeral ? 1 : std::max(options.servicePortCount, 1);
    const std::pair<Service, int> services[] = {{Service::BuyHorse, options.buyHorsePort},
                                                {Service::Record, options.recordPort},
                                                {Service::Other, options.otherPort},
                                                {Service::Racing, options.racingPort}};
    for (const auto& [service, base] : services)
        for (int i = 0; i < servicePorts && ok; ++i)
            ok = Listen(service, ephemeral ? 0 : base + i, error);
    if (!ok || ::pipe2(m_Wake, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        if (ok)
            error = "cannot make the stop signal";
        CloseListeners();
        m_Database.Close();
        return false;
    }
    m_Handlers = new Handlers(*this);
    m_Running.store(true);
    for (int i = 0; i < std::max(options.workers, 1); ++i)
        m_Workers.emplace_back(&GameServer::WorkerLoop, this);
    m_Acceptor = std::thread(&GameServer::AcceptLoop, this);
    return true;
}

void GameServer::Stop()
{
    if (!m_Running.exchange(false))
        return;
    const char wake = 1;
    (void)!::write(m_Wake[1], &wake, 1);
    m_Acceptor.join();
    m_QueueReady.notify_all();
    for (std::thread& worker : m_Workers)
        worker.join();
    m_Workers.clear();
    for (Connection& connection : m_Queue)
        CloseSocket(connection.fd);
    m_Queue.clear();
    CloseListeners();
    delete m_Handlers;
    m_Handlers = nullptr;
    m_Database.Close();
}

void GameServer::CloseListeners()
{
    for (Listener& listener : m_Listeners)
        CloseSocket(listener.fd);
    m_Listeners.clear();
    CloseSocket(m_Wake[0]);
    CloseSocket(m_Wake[1]);
}

void GameServer::AcceptLoop()
{
    std::vector<pollfd> watched;
    for (const Listener& listener : m_Listeners)
        watched.push_back({listener.fd, POLLIN, 0});
    watched.push_back({m_Wake[0], POLLIN, 0});
    while (m_Running.load())
    {
        if (::poll(watched.data(), watched.size(), 1000) <= 0)
            continue;
        for (size_t i = 0; i < m_Listeners.size(); ++i)
        {
            if ((watched[i].revents & POLLIN) == 0)
                continue;
            for (;;)
            {
                const int fd = ::accept4(m_Listeners[i].fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0)
                    break;
                std::lock_guard<std::mutex> lock(m_QueueLock);
                m_Queue.push_back({fd, m_Listeners[i].service});
                m_QueueReady.notify_one();
            }
        }
    }
}

void GameServer::WorkerLoop()
{
    for (;;)
    {
        Connection connection;
        {
            std::unique_lock<std::mutex> lock(m_QueueLock);
            m_QueueReady.wait(lock, [this] { return !m_Queue.empty() || !m_Running.load(); });
            if (m_Queue.empty())
                return;
            connection = m_Queue.front();
            m_Queue.pop_front();
        }
        Serve(connection);
    }
}

void GameServer::Serve(const Connection& connection)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(m_Options.requestTimeoutMilliseconds);
    std::string request;
    char buffer[4096];
    bool complete = false;
    while (!complete && m_Running.load())
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        pollfd entry{connection.fd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, int(std::min<int64_t>(left, 200)));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            continue;
        if (got <= 0)
            break;
        request.append(buffer, size_t(got));
        const size_t end = request.find(kEnd);
        if (end != std::string::npos)
        {
            request.resize(end);
            complete = true;
        }
        else if (request.size() > kMaxRequestBytes)
            break;
    }
    std::string reply;
    if (complete)
        reply = Handle(connection.service, request);
    else
    {
        m_Refused.fetch_add(1);
        LogString(std::string("Request refused on the ") + ServiceName(connection.service) +
                  " service: no complete request");
    }
    if (!reply.empty())
    {
        const int flags = ::fcntl(connection.fd, F_GETFL);
        ::fcntl(connection.fd, F_SETFL, flags & ~O_NONBLOCK);
        timeval limit{5, 0};
        ::setsockopt(connection.fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        WriteAllToSocket(connection.fd, reply);
    }
    ::shutdown(connection.fd, SHUT_RDWR);
    ::close(connection.fd);
}

std::string GameServer::Handle(Service service, const std::string& text)
{
    Request request;
    std::string why;
    const Message* message = nullptr;
    Reply reply = Reply::None();
    if (ParseRequest(text, request, why))
    {
        message = FindMessage(request.sendCode);
        if (message == nullptr)
            why = "an unknown send code";
        else if ((message->services & Bit(service)) == 0)
            why = "a message of another service";
        else if (TakeCheck(request, message->keyAt, why))
        {
            reply = Answer(*m_Handlers, *message, request);
            why = "no answer to give";
        }
    }
    if (reply.answer)
    {
        m_Answered.fetch_add(1);
        // The game takes a reply only when its time is not earlier than its
        // own clock when the reply arrives: a minute ahead covers the way.
        return FrameReply(request.sendCode, request.key, DateText(Now() + 60), reply);
    }
    m_Refused.fetch_add(1);
    // Only the code and the reason: a request's payload is never logged.
    LogString(std::string("Request refused on the ") + ServiceName(service) + " service (" +
              (message != nullptr ? message->sendCode : "?") + "): " + why);
    return "";
}
}
