// The game server's ports, acceptor and workers, and the table of the
// messages it answers.
#include "Tools/GameServer/GameServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <utility>

#include "Game/LangF.h"
#include "Game/Messages/AccountMessages.h"
#include "Game/Messages/FriendMessages.h"
#include "Game/Messages/HorseMessages.h"
#include "Game/Messages/KnockoutMessages.h"
#include "Game/Messages/RacingMessages.h"
#include "Game/Messages/RankingMessages.h"
#include "Tools/GameServer/ConnectionPace.h"
#include "Tools/GameServer/Handlers.h"

namespace gameserver
{
// A message the server answers: its send code, the services whose ports
// take it, its payload's field count (0: any), check key position and the
// position of the account it acts for (its user id, or the log-in's member
// id; 0: none).
struct Message
{
    const char* sendCode;
    unsigned services;
    int fields;
    int keyAt;
    int accountAt;
    Reply (Handlers::*handle)(const Request&);
};

namespace
{
constexpr unsigned Bit(Service service) { return 1u << unsigned(service); }

// A message of the layouts: its payload's field count and check key
// position, and the account it acts for (the user id it names; 0: none).
namespace msg = messages;
template <class M>
constexpr Message Of(const char* sendCode, unsigned services, Reply (Handlers::*handle)(const Request&))
{
    int accountAt = 0;
    if constexpr (requires { M::Request::kUserId; })
        accountAt = M::Request::kUserId;
    return {sendCode, services, M::Request::kFields, M::Request::kCheck, accountAt, handle};
}

// The share of an address's requests that did not prove the accounts they
// name, kept beside the accounts' under a name no field can hold (a field
// never holds the separator).
const std::string kAddressShare = std::string(1, kSep) + "address ";

const Message kMessages[] = {
    // The log-in acts for the account of its member id.
    {msg::LogIn::kCode, Bit(Service::Login) | Bit(Service::Other), msg::LogIn::Request::kFields,
     msg::LogIn::Request::kCheck, msg::LogIn::Request::kMemberId, &Handlers::Login},
    Of<msg::Refresh>(msg::Refresh::kCode, Bit(Service::Other), &Handlers::Refresh),
    Of<msg::RegisterName>(msg::RegisterName::kCode, Bit(Service::Other), &Handlers::RegisterName),
    Of<msg::GiftList>(msg::GiftList::kCode, Bit(Service::Other), &Handlers::GiftList),
    Of<msg::TransferGift>(msg::TransferGift::kCode, Bit(Service::Other), &Handlers::TransferGift),
    Of<msg::Location>(msg::Location::kCode, Bit(Service::Other), &Handlers::Location),
    Of<msg::Events>(msg::Events::kCode, Bit(Service::Other), &Handlers::Events),
    Of<msg::Messages>(msg::Messages::kCountCode, Bit(Service::Other), &Handlers::MessageCount),
    Of<msg::Messages>(msg::Messages::kSendCode, Bit(Service::Other), &Handlers::MessageSend),
    Of<msg::GroupOpen>(msg::GroupOpen::kCode, Bit(Service::Record), &Handlers::GroupOpen),
    Of<msg::BuyHorse>(msg::BuyHorse::kCode, Bit(Service::BuyHorse), &Handlers::BuyHorse),
    Of<msg::ClaimGift>(msg::ClaimGift::kCode, Bit(Service::BuyHorse), &Handlers::ClaimGift),
    Of<msg::CardCode>(msg::CardCode::kCode, Bit(Service::BuyHorse), &Handlers::CardCode),
    Of<msg::DataCheck>(msg::DataCheck::kCode, Bit(Service::Racing), &Handlers::DataCheck),
    Of<msg::RaceResult>(msg::RaceResult::kCode, Bit(Service::Racing), &Handlers::RaceResult),
    Of<msg::OnlineEntry>(msg::OnlineEntry::kCode, Bit(Service::Racing), &Handlers::OnlineEntry),
    Of<msg::OnlineCard>(msg::OnlineCard::kCode, Bit(Service::Racing), &Handlers::OnlineCard),
    Of<msg::SavePlan>(msg::SavePlan::kCode, Bit(Service::Racing), &Handlers::SavePlan),
    Of<msg::GetPlans>(msg::GetPlans::kCode, Bit(Service::Racing), &Handlers::GetPlans),
    Of<msg::Ranking>(msg::Ranking::kTrainerCode, Bit(Service::Record), &Handlers::Ranking),
    Of<msg::Ranking>(msg::Ranking::kJockeyCode, Bit(Service::Record), &Handlers::Ranking),
    Of<msg::ChampRanking>(msg::ChampRanking::kTrainerCode, Bit(Service::Record), &Handlers::ChampRanking),
    Of<msg::ChampRanking>(msg::ChampRanking::kJockeyCode, Bit(Service::Record), &Handlers::ChampRanking),
    Of<msg::History>(msg::History::kChampCode, Bit(Service::Record), &Handlers::ChampHistory),
    Of<msg::CupRanking>(msg::CupRanking::kTrainerCode, Bit(Service::Record), &Handlers::CupRanking),
    Of<msg::CupRanking>(msg::CupRanking::kJockeyCode, Bit(Service::Record), &Handlers::CupRanking),
    Of<msg::History>(msg::History::kCupCode, Bit(Service::Record), &Handlers::CupHistory),
    Of<msg::StartCup>(msg::StartCup::kCode, Bit(Service::Record), &Handlers::StartCup),
    Of<msg::CupChampRecord>(msg::CupChampRecord::kCode, Bit(Service::Record), &Handlers::CupRecord),
    Of<msg::HorseChampRanking>(msg::HorseChampRanking::kTrainerCode, Bit(Service::Record),
                               &Handlers::HorseChampRanking),
    Of<msg::HorseChampRanking>(msg::HorseChampRanking::kJockeyCode, Bit(Service::Record), &Handlers::HorseChampRanking),
    Of<msg::FriendList>(msg::FriendList::kCode, Bit(Service::Record), &Handlers::FriendList),
    Of<msg::FriendTimes>(msg::FriendTimes::kCode, Bit(Service::Record), &Handlers::FriendTimes),
    Of<msg::FriendAdd>(msg::FriendAdd::kCode, Bit(Service::Record), &Handlers::FriendAdd),
    Of<msg::FriendRemove>(msg::FriendRemove::kCode, Bit(Service::Record), &Handlers::FriendRemove),
    // The social-network friends follow the check: any count of fields.
    {msg::FriendRegister::kCode, Bit(Service::Record), 0, msg::FriendRegister::Request::kCheck,
     msg::FriendRegister::Request::kUserId, &Handlers::FriendRegister},
    Of<msg::Schedule>(msg::Schedule::kCode, Bit(Service::Record), &Handlers::Schedule),
    Of<msg::Register>(msg::Register::kCode, Bit(Service::Record), &Handlers::Register),
    Of<msg::KnockoutRace>(msg::KnockoutRace::kCode, Bit(Service::Record), &Handlers::KnockoutRace),
    Of<msg::KnockoutResult>(msg::KnockoutResult::kCode, Bit(Service::Record), &Handlers::KnockoutResult),
    Of<msg::SemiGroup>(msg::SemiGroup::kFirstCode, Bit(Service::Record), &Handlers::SemiGroup1),
    Of<msg::SemiGroup>(msg::SemiGroup::kSecondCode, Bit(Service::Record), &Handlers::SemiGroup2),
};

// The message's answer; a payload of the wrong size is a system error. A
// store that fails throws (the caller's transaction then keeps nothing).
Reply Answer(Handlers& handlers, const Message& message, const Request& request)
{
    if (message.fields != 0 && int(request.fields.size()) != message.fields)
        return Reply::Error("1");
    return (handlers.*(message.handle))(request);
}

// Whom a request is named for in its identity: the account it acts for.
// A new account's log-in names no member yet, and two devices whose games
// were started within one second draw the same check keys (the script
// random numbers are seeded from the calendar second): the device it makes
// the account for tells their sign-ups apart.
std::string NamedFor(const Message& message, const Request& request, const std::string& account)
{
    if (!account.empty() || std::strcmp(message.sendCode, msg::LogIn::kCode) != 0)
        return account;
    // Under a name no member id can hold (a field never holds the separator).
    return std::string(1, kSep) + "device " + request.At(msg::LogIn::Request::kDevice);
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

int64_t GameServer::Now() const
{
    const int64_t held = m_HeldAt.load();
    return (held != 0 ? held : int64_t(std::time(nullptr))) + m_SystemShift.load() + m_ClockOffset.load();
}

void GameServer::HoldClock() { m_HeldAt.store(int64_t(std::time(nullptr))); }

int64_t GameServer::Lived() const
{
    const int64_t startedSteady = m_StartedSteadyMs.load();
    if (startedSteady == 0)
        return Now();
    const int64_t steady =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    const int64_t counted = (m_StartedAtMs.load() + steady - startedSteady) / 1000 + m_ClockOffset.load();
    return std::min(Now(), counted);
}

// The block the game's port setting lays out from the same base.
void ServerOptions::BasePorts(int base)
{
    loginPort = base + LangF::kLoginPortOffset;
    loginPortCount = LangF::kRecordPortOffset - LangF::kLoginPortOffset;
    recordPort = base + LangF::kRecordPortOffset;
    buyHorsePort = base + LangF::kBuyHorsePortOffset;
    otherPort = base + LangF::kOtherPortOffset;
    racingPort = base + LangF::kRacingPortOffset;
    servicePortCount = LangF::kBuyHorsePortOffset - LangF::kRecordPortOffset;
}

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
    const int defer = kDeferAcceptSeconds;
    ::setsockopt(fd, IPPROTO_TCP, TCP_DEFER_ACCEPT, &defer, sizeof defer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    if (::inet_pton(AF_INET, m_Options.bindAddress.c_str(), &address.sin_addr) != 1)
    {
        ::close(fd);
        error = "not an IPv4 address to listen on: " + m_Options.bindAddress;
        return false;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, SOMAXCONN) != 0)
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
    m_Ports.counts[int(service)] += 1;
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
    if (ok && ::pipe2(m_Wake, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        ok = false;
        error = "cannot make the stop signal";
    }
    if (ok && (m_Poll = ::epoll_create1(EPOLL_CLOEXEC)) < 0)
    {
        ok = false;
        error = std::string("cannot watch connections: ") + std::strerror(errno);
    }
    if (!ok)
    {
        CloseListeners();
        m_Database.Close();
        return false;
    }
    epoll_event wake{};
    wake.events = EPOLLIN;
    wake.data.fd = m_Wake[0];
    ::epoll_ctl(m_Poll, EPOLL_CTL_ADD, m_Wake[0], &wake);
    m_ListenersPaused = true;
    PauseListeners(false);
    m_Spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    m_Handlers = new Handlers(*this);
    m_Replays.Clear();
    m_Replays.SetRoom(options.replayMemory, options.replayMemoryPerAddress);
    m_StartedAtMs.store(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count() +
        m_SystemShift.load() * 1000);
    m_StartedSteadyMs.store(std::max<int64_t>(
        1, std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
               .count()));
    m_Shares.Reset(options.storeShare, options.storeBurstMicroseconds);
    std::vector<Job> left;
    m_Queue.Reopen(left);
    m_Queue.SetRoom(options.queueBytes, options.queueBytesPerAddress);
    m_PeakOpen.store(0);
    m_Running.store(true);
    for (int i = 0; i < std::max(options.workers, 1); ++i)
        m_Workers.emplace_back(&GameServer::WorkerLoop, this);
    m_Reader = std::thread(&GameServer::ReadLoop, this);
    return true;
}

void GameServer::Stop()
{
    if (!m_Running.exchange(false))
        return;
    const char wake = 1;
    (void)!::write(m_Wake[1], &wake, 1);
    m_Reader.join();
    // The workers finish what they serve; what waits is not served.
    m_Queue.Close();
    for (std::thread& worker : m_Workers)
        worker.join();
    m_Workers.clear();
    std::vector<Job> left;
    m_Queue.Reopen(left);
    for (Job& job : left)
        CloseSocket(job.fd);
    for (auto& [fd, connection] : m_Reading)
        ::close(fd);
    m_Reading.clear();
    m_ReadingFrom.clear();
    {
        std::lock_guard<std::mutex> lock(m_UnreadLock);
        for (Unread& unread : m_HandedUnread)
            CloseSocket(unread.fd);
        m_HandedUnread.clear();
        for (auto& [fd, unread] : m_Unread)
            ::close(fd);
        m_Unread.clear();
        m_UnreadBytes.clear();
        m_UnreadTotal = 0;
    }
    m_Log.Flush(0, true);
    m_PerAddress.clear();
    m_Open.store(0);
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
    CloseSocket(m_Poll);
    CloseSocket(m_Spare);
}

int GameServer::ConnectionLimit() const
{
    // Every connection takes a descriptor; the store, the listeners and the
    // workers' own files need some of what the process may open.
    rlimit limit{};
    int most = std::max(m_Options.maxConnections, 1);
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        most = std::min<int64_t>(most, std::max<int64_t>(int64_t(limit.rlim_cur) - 64 - int64_t(m_Listeners.size()), 1));
    return most;
}

namespace
{
int64_t MonotonicMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

int64_t MonotonicMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string AddressText(uint32_t address)
{
    in_addr in{};
    in.s_addr = htonl(address);
    char text[INET_ADDRSTRLEN] = "";
    ::inet_ntop(AF_INET, &in, text, sizeof text);
    return text;
}
}

void GameServer::PauseListeners(bool paused)
{
    if (paused == m_ListenersPaused)
        return;
    m_ListenersPaused = paused;
    for (size_t i = 0; i < m_Listeners.size(); ++i)
    {
        epoll_event event{};
        event.events = EPOLLIN;
        // Listeners are told from connections by their tag above every
        // descriptor.
        event.data.u64 = kListenerTag | i;
        ::epoll_ctl(m_Poll, paused ? EPOLL_CTL_DEL : EPOLL_CTL_ADD, m_Listeners[i].fd, &event);
    }
}

void GameServer::ReadLoop()
{
    std::vector<epoll_event> events(256);
    int64_t lastSweep = MonotonicMilliseconds();
    while (m_Running.load())
    {
        int64_t now = MonotonicMilliseconds();
        if (m_ListenersPaused && now >= m_ResumeListenersAt)
            PauseListeners(false);
        // Wake for the next deadline: the sweep runs at least ten times a
        // second so that deadlines are kept to within 100 ms.
        const int ready = ::epoll_wait(m_Poll, events.data(), int(events.size()), 100);
        // The bytes that arrived are read before anything is accepted: a
        // connection is judged for room by what it has sent, not by what
        // the server has not read yet.
        for (int i = 0; i < ready; ++i)
        {
            const uint64_t tag = events[size_t(i)].data.u64;
            if ((tag & kListenerTag) != 0)
                continue;
            if (int(tag) == m_Wake[0])
            {
                char drained[64];
                while (::read(m_Wake[0], drained, sizeof drained) > 0)
                {
                }
                TakeUnread();
            }
            else if (m_Unread.count(int(tag)) != 0)
                WriteUnread(int(tag));
            else
                ReadFrom(int(tag));
        }
        for (int i = 0; i < ready; ++i)
        {
            const uint64_t tag = events[size_t(i)].data.u64;
            const size_t listener = size_t(tag & ~kListenerTag);
            if ((tag & kListenerTag) != 0 && !m_ListenersPaused && listener < m_Listeners.size())
                AcceptFrom(m_Listeners[listener]);
        }
        now = MonotonicMilliseconds();
        if (now - lastSweep >= 50)
        {
            ExpireConnections();
            lastSweep = now;
        }
        if (now - m_LastLogFlush >= 1000)
        {
            m_Log.Flush(now);
            m_LastLogFlush = now;
        }
    }
}

int64_t GameServer::Pace(const Connection& connection, int64_t now)
{
    return ConnectionPace(connection.request.size(), now - connection.acceptedAt);
}

const GameServer::Connection* GameServer::Slowest(bool ofAddress, uint32_t address, uint64_t batch) const
{
    const int64_t now = MonotonicMilliseconds();
    const Connection* slowest = nullptr;
    int64_t slowestPace = 0;
    for (const auto& [fd, connection] : m_Reading)
    {
        // A connection of the batch being accepted is never the one: room
        // made for one newcomer by closing another would close honest
        // clients by the dozen under a connect flood.
        if ((ofAddress && connection.address != address) || connection.batch == batch)
            continue;
        const int64_t pace = Pace(connection, now);
        if (slowest == nullptr || pace < slowestPace || (pace == slowestPace && connection.serial < slowest->serial))
        {
            slowest = &connection;
            slowestPace = pace;
        }
    }
    return slowest;
}

bool GameServer::EvictSlowest(bool ofAddress, uint32_t address, uint64_t batch, const char* why)
{
    // Each candidate's bytes are read before it is closed: a request that
    // is all there now is served, a peer that left frees its room, and one
    // that sent more is judged again.
    for (int tries = 0; tries < kReadsBeforeEvicting; ++tries)
    {
        const Connection* victim = Slowest(ofAddress, address, batch);
        if (victim == nullptr)
            return false;
        const int fd = victim->fd;
        const size_t before = victim->request.size();
        ReadFrom(fd);
        const auto still = m_Reading.find(fd);
        if (still == m_Reading.end())
            return true;
        if (still->second.request.size() != before)
            continue;
        m_Evicted.fetch_add(1);
        Drop(fd, why);
        return true;
    }
    const Connection* victim = Slowest(ofAddress, address, batch);
    if (victim == nullptr)
        return false;
    m_Evicted.fetch_add(1);
    Drop(victim->fd, why);
    return true;
}

int GameServer::OpenFrom(uint32_t address)
{
    std::lock_guard<std::mutex> lock(m_CountLock);
    const auto found = m_PerAddress.find(address);
    return found == m_PerAddress.end() ? 0 : found->second;
}

bool GameServer::ShedForRoom(uint32_t address)
{
    uint32_t busiest = address;
    int most = 0, own = 0;
    {
        std::lock_guard<std::mutex> lock(m_CountLock);
        for (const auto& [holder, count] : m_PerAddress)
        {
            if (holder == address)
                own = count;
            if (count > most)
                busiest = holder, most = count;
        }
    }
    // Giving up a request of an address that holds no more than this one
    // would only move the bound from one address to another.
    Job shed;
    if (busiest == address || most <= own + 1 || !m_Queue.ShedNewestOf(busiest, shed))
        return false;
    Refuse(shed.fd, shed.service, shed.address, "a request given up to make room for another address");
    return true;
}

bool GameServer::MakeRoom(uint32_t address, uint64_t batch, bool whole)
{
    // A connection whose request is whole may take the room of any that is
    // still reading; one still reading never takes the room of another of
    // its batch (room made for one newcomer by closing another would close
    // honest clients by the dozen under a connect flood).
    const uint64_t spared = whole ? 0 : batch;
    // A bounded number of closes: a connection read on the way may leave
    // to be answered, which frees no room until its answer is sent.
    for (int closes = 0; closes < kReadsBeforeEvicting; ++closes)
    {
        const bool addressFull = OpenFrom(address) >= std::max(m_Options.maxConnectionsPerAddress, 1);
        const bool totalFull = m_Open.load() >= ConnectionLimit();
        if (!addressFull && !totalFull)
            return true;
        // Of that address when the address is at its bound, else of any.
        if (EvictSlowest(addressFull, address, spared, "closed to make room for another connection"))
            continue;
        // The address's room is all requests already whole: its newest is
        // the one that goes (this newcomer). The server's room is: the
        // address that holds the most gives up its newest waiting one.
        if (addressFull || !ShedForRoom(address))
            return false;
    }
    return OpenFrom(address) < std::max(m_Options.maxConnectionsPerAddress, 1) && m_Open.load() < ConnectionLimit();
}

void GameServer::AcceptFrom(const Listener& listener)
{
    const uint64_t batch = ++m_Batch;
    // A bounded number per wake, so that one busy port cannot starve the
    // reads of the others.
    for (int accepted = 0; accepted < kAcceptBatch; ++accepted)
    {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int fd = ::accept4(listener.fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0 && (errno == EMFILE || errno == ENFILE))
        {
            // Out of descriptors: close the connection that least deserves
            // its descriptor and try once more; failing that, take the
            // waiting client with the spare descriptor and close it at once
            // (it learns now instead of at its time-out), and stop accepting
            // for a moment instead of spinning on a listener that stays
            // readable.
            m_DescriptorShortages.fetch_add(1);
            if (EvictSlowest(false, 0, batch, "closed for want of descriptors"))
            {
                length = sizeof peer;
                fd = ::accept4(listener.fd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
            }
            if (fd < 0 && (errno == EMFILE || errno == ENFILE))
            {
                if (m_Spare >= 0)
                {
                    CloseSocket(m_Spare);
                    const int refused = ::accept4(listener.fd, nullptr, nullptr, SOCK_CLOEXEC);
                    if (refused >= 0)
                        ::close(refused);
                    m_Spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
                }
                if (!m_ListenersPaused)
                    LogRequest("every address", "No descriptor for a new connection: accepting again in 100 ms");
                m_ResumeListenersAt = MonotonicMilliseconds() + 100;
                PauseListeners(true);
                return;
            }
        }
        if (fd < 0)
            return;
        if (m_Spare < 0)
            m_Spare = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        // An address whose room is all taken by requests already whole has
        // no room for this one whatever it sent: it is not even read.
        const uint32_t from = ntohl(peer.sin_addr.s_addr);
        if (OpenFrom(from) >= std::max(m_Options.maxConnectionsPerAddress, 1) && m_ReadingFrom.count(from) == 0)
        {
            m_Refused.fetch_add(1);
            ::close(fd);
            continue;
        }
        const int64_t now = MonotonicMilliseconds();
        Connection connection;
        connection.fd = fd;
        connection.service = listener.service;
        connection.address = from;
        connection.serial = ++m_Serial;
        connection.batch = batch;
        connection.acceptedAt = now;
        connection.firstByteBy = now + std::max(m_Options.firstByteMilliseconds, 1);
        connection.completeBy = now + std::max(m_Options.requestTimeoutMilliseconds, 1);
        // Read before making room: the game writes its request as soon as
        // it is connected, so it is often all there; a client that closed
        // at once needs no room at all.
        const Progress first = ReadInto(connection);
        if (first == Progress::Closed || first == Progress::TooLong)
        {
            ::close(fd);
            m_Refused.fetch_add(1);
            continue;
        }
        // Every connection held counts against the bounds, a request that
        // is whole too: it waits for a worker with its descriptor and its
        // bytes, and a flood of them would otherwise hold every descriptor
        // and any amount of memory.
        if (!MakeRoom(connection.address, batch, first == Progress::Complete))
        {
            m_Refused.fetch_add(1);
            ::close(fd);
            continue;
        }
        Hold(connection.address);
        if (first == Progress::Complete)
        {
            Queue(connection);
            continue;
        }
        epoll_event event{};
        event.events = EPOLLIN | EPOLLRDHUP;
        event.data.u64 = uint64_t(fd);
        if (::epoll_ctl(m_Poll, EPOLL_CTL_ADD, fd, &event) != 0)
        {
            ::close(fd);
            Release(connection.address);
            continue;
        }
        m_ReadingFrom[connection.address] += 1;
        m_Reading.emplace(fd, std::move(connection));
    }
}

void GameServer::Hold(uint32_t address)
{
    const int open = m_Open.fetch_add(1) + 1;
    for (int peak = m_PeakOpen.load(); open > peak && !m_PeakOpen.compare_exchange_weak(peak, open);)
    {
    }
    std::lock_guard<std::mutex> lock(m_CountLock);
    m_PerAddress[address] += 1;
}

void GameServer::Release(uint32_t address)
{
    m_Open.fetch_sub(1);
    std::lock_guard<std::mutex> lock(m_CountLock);
    const auto found = m_PerAddress.find(address);
    if (found != m_PerAddress.end() && --found->second <= 0)
        m_PerAddress.erase(found);
}

void GameServer::Refuse(int fd, Service service, uint32_t address, const char* why)
{
    ::close(fd);
    Release(address);
    m_Refused.fetch_add(1);
    m_Log.Line(AddressText(address), std::string("Request refused on the ") + ServiceName(service) + " service: " + why,
               MonotonicMilliseconds());
}

void GameServer::LogRequest(const std::string& peer, const std::string& text)
{
    m_Log.Line(peer, text, MonotonicMilliseconds());
}

void GameServer::Drop(int fd, const char* why)
{
    const auto found = m_Reading.find(fd);
    if (found == m_Reading.end())
        return;
    const Service service = found->second.service;
    const uint32_t address = found->second.address;
    ::epoll_ctl(m_Poll, EPOLL_CTL_DEL, fd, nullptr);
    Forget(found);
    Refuse(fd, service, address, why);
}

void GameServer::Forget(std::map<int, Connection>::iterator reading)
{
    const auto from = m_ReadingFrom.find(reading->second.address);
    if (from != m_ReadingFrom.end() && --from->second <= 0)
        m_ReadingFrom.erase(from);
    m_Reading.erase(reading);
}

GameServer::Progress GameServer::ReadInto(Connection& connection)
{
    // The reading thread's: a whole request in one or two reads.
    static thread_local char buffer[64 * 1024];
    for (;;)
    {
        const ssize_t got = ::recv(connection.fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return Progress::Waiting;
        if (got <= 0)
            return Progress::Closed;
        connection.request.append(buffer, size_t(got));
        const size_t end = connection.request.find(kEnd);
        if (end != std::string::npos)
        {
            connection.request.resize(end);
            return Progress::Complete;
        }
        if (connection.request.size() > kMaxRequestBytes)
            return Progress::TooLong;
    }
}

void GameServer::Queue(Connection& connection)
{
    Job job{connection.fd, connection.service, connection.address, std::move(connection.request)};
    std::vector<Job> shed;
    m_Queue.Push(std::move(job), shed);
    for (Job& given : shed)
        Refuse(given.fd, given.service, given.address, "no room for the request among those waiting");
}

void GameServer::ReadFrom(int fd)
{
    const auto found = m_Reading.find(fd);
    if (found == m_Reading.end())
        return;
    switch (ReadInto(found->second))
    {
        case Progress::Waiting: return;
        case Progress::Closed: Drop(fd, "no complete request"); return;
        case Progress::TooLong: Drop(fd, "a request longer than the server reads"); return;
        case Progress::Complete:
            ::epoll_ctl(m_Poll, EPOLL_CTL_DEL, fd, nullptr);
            Queue(found->second);
            Forget(found);
            return;
    }
}

void GameServer::ExpireConnections()
{
    const int64_t now = MonotonicMilliseconds();
    std::vector<int> expired;
    for (const auto& [fd, connection] : m_Reading)
        if (now >= connection.completeBy || (connection.request.empty() && now >= connection.firstByteBy))
            expired.push_back(fd);
    for (int fd : expired)
        Drop(fd, "no complete request in time");
    for (auto unread = m_Unread.begin(); unread != m_Unread.end();)
    {
        const auto next = std::next(unread);
        if (now >= unread->second.by)
        {
            LogRequest(AddressText(unread->second.address), "Reply not read in time: the connection is closed");
            CloseUnread(unread);
        }
        unread = next;
    }
}

void GameServer::WorkerLoop()
{
    for (Job job; m_Queue.Pop(job);)
        Serve(job);
}

namespace
{
// Writes what the socket takes now; the bytes written, or -1 when the
// client is gone.
ssize_t WriteWhatFits(int fd, const char* bytes, size_t size)
{
    size_t sent = 0;
    while (sent < size)
    {
        const ssize_t n = ::send(fd, bytes + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
            sent += size_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        else
            return -1;
    }
    return ssize_t(sent);
}
}

void GameServer::Serve(Job& job)
{
    const std::string reply = Handle(job.service, job.request, AddressText(job.address));
    // The connection's room is given back before its reply goes out: a
    // client that connects again as soon as it has read its answer finds
    // it free (only the workers' own writes are past the count, a few).
    Release(job.address);
    if (!reply.empty())
    {
        // A worker never waits for a client to read: what the socket does
        // not take now is left to the reading thread.
        const ssize_t sent = WriteWhatFits(job.fd, reply.data(), reply.size());
        if (sent >= 0 && size_t(sent) < reply.size())
        {
            LeaveUnread(job.fd, job.address, reply.substr(size_t(sent)));
            return;
        }
    }
    ::shutdown(job.fd, SHUT_RDWR);
    ::close(job.fd);
}

void GameServer::LeaveUnread(int fd, uint32_t address, std::string rest)
{
    {
        std::lock_guard<std::mutex> lock(m_UnreadLock);
        size_t& own = m_UnreadBytes[address];
        if (m_UnreadTotal + rest.size() <= m_Options.unreadReplyBytes &&
            own + rest.size() <= m_Options.unreadReplyBytesPerAddress)
        {
            own += rest.size();
            m_UnreadTotal += rest.size();
            // It holds its room again while it waits for its client.
            Hold(address);
            m_HandedUnread.push_back({fd, address, std::move(rest), MonotonicMilliseconds() + m_Options.replyMilliseconds});
            const char wake = 1;
            (void)!::write(m_Wake[1], &wake, 1);
            return;
        }
        if (own == 0)
            m_UnreadBytes.erase(address);
    }
    LogRequest(AddressText(address), "Reply not read: no room for more unread replies, the connection is closed");
    ::close(fd);
}

void GameServer::TakeUnread()
{
    std::vector<Unread> handed;
    {
        std::lock_guard<std::mutex> lock(m_UnreadLock);
        handed.swap(m_HandedUnread);
    }
    for (Unread& unread : handed)
    {
        const int fd = unread.fd;
        epoll_event event{};
        event.events = EPOLLOUT;
        event.data.u64 = uint64_t(fd);
        const auto placed = m_Unread.emplace(fd, std::move(unread)).first;
        if (::epoll_ctl(m_Poll, EPOLL_CTL_ADD, fd, &event) != 0)
            CloseUnread(placed);
    }
}

void GameServer::WriteUnread(int fd)
{
    const auto unread = m_Unread.find(fd);
    if (unread == m_Unread.end())
        return;
    std::string& rest = unread->second.rest;
    const ssize_t sent = WriteWhatFits(fd, rest.data(), rest.size());
    if (sent > 0)
    {
        std::lock_guard<std::mutex> lock(m_UnreadLock);
        m_UnreadBytes[unread->second.address] -= size_t(sent);
        m_UnreadTotal -= size_t(sent);
        rest.erase(0, size_t(sent));
    }
    if (sent < 0 || rest.empty())
        CloseUnread(unread);
}

void GameServer::CloseUnread(std::map<int, Unread>::iterator unread)
{
    const int fd = unread->first;
    const uint32_t address = unread->second.address;
    {
        std::lock_guard<std::mutex> lock(m_UnreadLock);
        const auto own = m_UnreadBytes.find(address);
        if (own != m_UnreadBytes.end())
        {
            own->second -= std::min(own->second, unread->second.rest.size());
            if (own->second == 0)
                m_UnreadBytes.erase(own);
        }
        m_UnreadTotal -= std::min(m_UnreadTotal, unread->second.rest.size());
    }
    ::epoll_ctl(m_Poll, EPOLL_CTL_DEL, fd, nullptr);
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    m_Unread.erase(unread);
    Release(address);
}

Reply GameServer::AnswerOnce(const Message& message, const Request& request, const std::string& identity,
                             int64_t requestTime, std::string& why, int64_t& heldMicroseconds)
{
    Database& store = m_Database;
    // The turn is over once the lock is given back (it is taken first).
    struct Turn
    {
        GameServer& server;
        explicit Turn(GameServer& owner) : server(owner)
        {
            std::unique_lock<std::mutex> lock(server.m_TurnLock);
            const uint64_t mine = server.m_NextTurn++;
            server.m_TurnDone.wait(lock, [&] { return server.m_Turn == mine; });
        }
        ~Turn()
        {
            {
                std::lock_guard<std::mutex> lock(server.m_TurnLock);
                ++server.m_Turn;
            }
            server.m_TurnDone.notify_all();
        }
    } turn(*this);
    std::lock_guard lock(store.Lock());
    // How long the store was held, told as the lock is given back.
    struct Held
    {
        int64_t since;
        int64_t& into;
        ~Held() { into = MonotonicMicroseconds() - since; }
    } held{MonotonicMicroseconds(), heldMicroseconds};
    try
    {
        ForgetOldRequests();
        // The store knows every request that changed it while its time is
        // within the window, whatever became of the run that took it.
        if (store.QueryInt("SELECT 1 FROM taken_requests WHERE identity = ?", identity))
        {
            why = "a request taken before";
            return Reply::None();
        }
        Database::Transaction transaction(store);
        const int64_t before = store.TotalChanges();
        Reply reply = Answer(*m_Handlers, message, request);
        // Its name goes with its effect, before the reply is sent: once the
        // change is stored, the request is known as taken.
        if (store.TotalChanges() != before)
            store.Run("INSERT INTO taken_requests(identity, request_time) VALUES(?, ?)", identity, requestTime);
        transaction.Commit();
        why = "no answer to give";
        return reply;
    }
    catch (const std::exception& failure)
    {
        LogRequest(request.peer, std::string("Request of ") + message.sendCode + " failed: " + failure.what());
        return Reply::Error("1");
    }
}

void GameServer::ForgetOldRequests()
{
    // A name whose time has left the window can no longer be taken: a
    // frame of that time is refused by its time alone.
    const int64_t now = Lived();
    if (now - m_LastForgetting < kForgetEverySeconds && now >= m_LastForgetting)
        return;
    m_LastForgetting = now;
    m_Database.Run("DELETE FROM taken_requests WHERE request_time < ?", now - m_Options.clockSkewSeconds);
}

std::string GameServer::Handle(Service service, const std::string& text, const std::string& peer)
{
    Request request;
    std::string why;
    const Message* message = nullptr;
    Reply reply = Reply::None();
    int64_t requestTime = 0;
    if (ParseRequest(text, request, why))
    {
        request.peer = peer;
        message = FindMessage(request.sendCode);
        if (message == nullptr)
            why = "an unknown send code";
        else if ((message->services & Bit(service)) == 0)
            why = "a message of another service";
        else if (!TakeCheck(request, message->keyAt, why))
        {
        }
        else if (!ParseRequestTime(request.time, requestTime))
            why = "a request time that names no moment";
        else
        {
            // A request is taken once: its name is remembered with the
            // address it came from while its time is within the window,
            // and kept in the store with its effect (AnswerOnce).
            // An account over its share of the store is refused before it
            // is remembered, so that it may send the request again later;
            // so is an address over the share of the requests it sent in
            // accounts' names without proving them (a stranger who names a
            // player's public id spends its own share, not the player's).
            const std::string account = message->accountAt > 0 ? request.At(message->accountAt) : std::string();
            const std::string identity =
                RequestIdentity(request.sendCode, NamedFor(*message, request, account), request.key, request.time);
            const std::string address = kAddressShare + peer;
            if (!account.empty() && (m_Shares.Over(account, MonotonicMicroseconds()) ||
                                     m_Shares.Over(address, MonotonicMicroseconds())))
            {
                m_OverShare.fetch_add(1);
                why = "an account over its share of the server's time";
            }
            else
                switch (m_Replays.Take(identity, peer, requestTime, Now(), m_Options.clockSkewSeconds, Lived()))
                {
                    case ReplayGuard::Verdict::OutOfWindow: why = "a request time far from the server's clock"; break;
                    case ReplayGuard::Verdict::Repeated: why = "a request taken before"; break;
                    case ReplayGuard::Verdict::Fresh:
                    {
                        int64_t held = 0;
                        reply = AnswerOnce(*message, request, identity, requestTime, why, held);
                        if (!account.empty())
                            m_Shares.Charge(request.proven ? account : address, held, MonotonicMicroseconds());
                        break;
                    }
                }
        }
    }
    if (reply.answer)
    {
        m_Answered.fetch_add(1);
        // The game takes a reply only when its time is not earlier than its
        // own clock when the reply arrives: both sides tell the time in UTC,
        // and a minute ahead of the later of the two clocks covers the way
        // and a device clock that runs ahead within the window.
        return FrameReply(request.sendCode, request.key,
                          RequestTimeText(std::max(Now(), requestTime) + kReplyLeadSeconds), reply);
    }
    m_Refused.fetch_add(1);
    // Only the code and the reason: a request's payload is never logged.
    LogRequest(peer, std::string("Request refused on the ") + ServiceName(service) + " service (" +
                         (message != nullptr ? message->sendCode : "?") + "): " + why);
    return "";
}
}
