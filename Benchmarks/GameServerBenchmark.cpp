// The local game server over loopback: log-in round trips of one client
// (a connection per request, as the game makes them), the throughput of 50
// clients at once, and a log-in with a ranking page against a store of
// 100,000 results and 10,000 players beside the same against an empty
// store (every reply checked). The reference beside each is an echo server with
// the same connection pattern and the same number of workers, which reads
// a request to its end character and answers at once: the ratio is what
// the game server's work (unscrambling, the store, the password hash, the
// reply) costs over the bare round trip. Last, an honest client beside 500
// slow-loris sockets and a connect flood from its own address, against a
// second's budget for its slowest answers and beside the same client alone.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <algorithm>
#include <memory>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Tests/Tools/GameServer/Crowd.h"
#include "Tests/Tools/GameServer/LoopbackClient.h"
#include "Tests/Tools/GameServer/RequestFrames.h"
#include "Tools/GameServer/GameServer.h"

namespace
{
using namespace gameserver;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 50;
constexpr int kRequestsPerClient = 8;

// One request over a new loopback connection: the reply up to its end.
std::string RoundTrip(int port, const std::string& request) { return gameserver::RoundTrip(port, request, 30000); }

// The reference: reads each request to its end character and answers "ok".
class EchoServer
{
public:
    explicit EchoServer(int workers)
    {
        // Non-blocking: the workers share the listener, and the one that
        // loses a connection to another must not wait in its accept.
        m_Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_Listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_Listener, 128);
        socklen_t length = sizeof address;
        ::getsockname(m_Listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
        for (int i = 0; i < workers; ++i)
            m_Workers.emplace_back([this] { Serve(); });
    }
    ~EchoServer()
    {
        m_Stop.store(true);
        for (std::thread& worker : m_Workers)
            worker.join();
        ::close(m_Listener);
    }
    int Port() const { return m_Port; }

private:
    void Serve()
    {
        while (!m_Stop.load())
        {
            pollfd entry{m_Listener, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            const int fd = ::accept4(m_Listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0)
                continue;
            std::string request;
            char buffer[4096];
            while (request.find(kEnd) == std::string::npos)
            {
                pollfd data{fd, POLLIN, 0};
                if (::poll(&data, 1, 1000) <= 0)
                    break;
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0)
                    break;
                request.append(buffer, size_t(got));
            }
            const std::string reply = std::string("ok") + kEnd;
            (void)!::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(fd);
        }
    }
    int m_Listener = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stop{false};
    std::vector<std::thread> m_Workers;
};

// A request of message M as the game frames it, with its end character, at
// the time now. The server takes each frame once.
template <class M>
std::string FramedRequest(const std::string& sendCode, const Named& named, const std::string& filler = "ab")
{
    return FrameRequest(sendCode, PayloadOf<M>(named, filler), M::Request::kCheck, int64_t(std::time(nullptr))) +
           kEnd;
}

// A log-in of the game (a known account, or a new one without a login id)
// as its frame.
std::string LogInRequest(const std::string& login, const std::string& password, const std::string& device)
{
    return FramedRequest<msg::LogIn>(msg::LogIn::kCode, LogInFields(device, login, password), kLogInFiller);
}

// A reply's body: key, time, status and the fields; empty when the reply
// is not whole.
constexpr size_t kStatusAt = 2;
constexpr size_t kFieldsAt = 3;
std::vector<std::string> ReplyBody(std::string reply)
{
    if (reply.empty() || reply.back() != kEnd)
        return {};
    reply.pop_back();
    const size_t sep = reply.find(kSep);
    return sep == std::string::npos ? std::vector<std::string>{} : SplitFields(Unscramble(reply.substr(sep + 1)));
}

// Whether a reply is the server's welcome: whole, with the status of a
// known account (none) and its fields, or for a log-in without an id
// (`known` false) the status of a new account ("N") with its login id and
// password. A refusal carries an error status.
bool LogInAccepted(const std::vector<std::string>& body, bool known)
{
    using New = msg::LogIn::NewReply;
    if (!known)
        return body.size() > kFieldsAt + New::kPassword && body[kStatusAt] == "N" &&
               !body[kFieldsAt + New::kMemberId].empty() && !body[kFieldsAt + New::kPassword].empty();
    return body.size() >= kFieldsAt + msg::LogIn::KnownReply::kFields && body[kStatusAt].empty();
}

bool EchoAnswered(const std::string& reply) { return reply == std::string("ok") + kEnd; }

// The local server on ports of its own, its store in a fresh folder, and
// one account per client.
struct Fixture
{
    explicit Fixture(const std::string& name = "server")
    {
        folder = std::filesystem::temp_directory_path() /
                 ("vexel-server-bench-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        ServerOptions options;
        options.databasePath = (folder / "server.db").string();
        options.loginPort = 0;
        // Every client signs up from loopback at once, and one account logs
        // in thousands of times a second: what is measured is the cost of
        // the work, not an account's share of the store.
        options.signUpsPerAddress = kClients;
        options.storeBurstMicroseconds = int64_t(3600) * 1000000;
        std::string error;
        if (!server.Start(options, error))
            throw std::runtime_error(error);
        for (int client = 0; client < kClients; ++client)
        {
            const std::string device = "device-" + std::to_string(client);
            const std::vector<std::string> body =
                ReplyBody(RoundTrip(server.Ports().login.front(), LogInRequest("", "", device)));
            // key, time, status, then the account's fields: login id at 17,
            // password at 18.
            if (!LogInAccepted(body, false))
                throw std::runtime_error("the server did not make the account of " + device);
            accounts.push_back({body[3 + 17], body[3 + 18], device});
        }
    }
    ~Fixture()
    {
        server.Stop();
        std::filesystem::remove_all(folder);
    }
    int Port() const { return server.Ports().other; }

    // The client's log-in request (a new frame each time).
    std::string LogIn(int client) const
    {
        const Account& account = accounts[size_t(client)];
        return LogInRequest(account.login, account.password, account.device);
    }
    // Every client's log-ins of one round.
    std::vector<std::vector<std::string>> LogIns() const
    {
        std::vector<std::vector<std::string>> requests(kClients);
        for (int client = 0; client < kClients; ++client)
            for (int k = 0; k < kRequestsPerClient; ++k)
                requests[size_t(client)].push_back(LogIn(client));
        return requests;
    }

    struct Account
    {
        std::string login, password, device;
    };
    std::filesystem::path folder;
    GameServer server;
    std::vector<Account> accounts;
};

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void BM_LogInRoundTrip(benchmark::State& state)
{
    Fixture fixture;
    EchoServer echo(fixture.server.Options().workers);
    double server = 0, reference = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::string request = fixture.LogIn(0);
        state.ResumeTiming();
        auto start = Clock::now();
        const std::string reply = RoundTrip(fixture.Port(), request);
        server += Seconds(start);
        start = Clock::now();
        const std::string echoed = RoundTrip(echo.Port(), request);
        reference += Seconds(start);
        if (!LogInAccepted(ReplyBody(reply), true))
        {
            state.SkipWithError("a log-in was refused or not answered");
            break;
        }
        if (!EchoAnswered(echoed))
        {
            state.SkipWithError("the echo server did not answer");
            break;
        }
    }
    const double n = double(state.iterations());
    state.counters["login_us"] = server / n * 1e6;
    state.counters["echo_us"] = reference / n * 1e6;
}

// Every client sends its requests one after another, all clients at once;
// the seconds until the last reply. Each reply is checked after the clock
// stops; failed counts the replies that were not the one expected.
double Concurrently(int port, const std::vector<std::vector<std::string>>& requests,
                    const std::function<bool(int client, const std::string& reply)>& expected, int& failed)
{
    std::vector<std::vector<std::string>> replies(kClients);
    std::vector<std::thread> clients;
    const auto start = Clock::now();
    for (int client = 0; client < kClients; ++client)
        clients.emplace_back([&, client] {
            for (const std::string& request : requests[size_t(client)])
                replies[size_t(client)].push_back(RoundTrip(port, request));
        });
    for (std::thread& client : clients)
        client.join();
    const double seconds = Seconds(start);
    failed = 0;
    for (int client = 0; client < kClients; ++client)
        for (const std::string& reply : replies[size_t(client)])
            failed += expected(client, reply) ? 0 : 1;
    return seconds;
}

void BM_FiftyClientsAtOnce(benchmark::State& state)
{
    Fixture fixture;
    EchoServer echo(fixture.server.Options().workers);
    double server = 0, reference = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::vector<std::vector<std::string>> requests = fixture.LogIns();
        state.ResumeTiming();
        int refused = 0, unanswered = 0;
        server += Concurrently(
            fixture.Port(), requests,
            [](int, const std::string& reply) { return LogInAccepted(ReplyBody(reply), true); },
            refused);
        reference += Concurrently(
            echo.Port(), requests, [](int, const std::string& reply) { return EchoAnswered(reply); }, unanswered);
        if (refused != 0 || unanswered != 0)
        {
            state.SkipWithError((std::to_string(refused) + " log-ins refused or unanswered, " +
                                 std::to_string(unanswered) + " echoes unanswered")
                                    .c_str());
            return;
        }
    }
    const double rounds = double(state.iterations());
    state.counters["requests_per_second"] = rounds * kClients * kRequestsPerClient / server;
    state.counters["server_ms"] = server / rounds * 1e3;
    state.counters["echo_ms"] = reference / rounds * 1e3;
}
}

// A store as a long season leaves it: players (stored without their
// log-ins) and results spread over them and the accounts already there,
// the sides, the races and the last thirty days, from a fixed seed.
void Populate(GameServer& server, int players, int results)
{
    Database& store = server.Store();
    std::lock_guard lock(store.Lock());
    Database::Transaction transaction(store);
    int64_t firstPlayer = 0;
    for (int p = 0; p < players; ++p)
    {
        store.Run("INSERT INTO users(pwd_salt, pwd_hash, name, login_id, coins, credits, created) "
                  "VALUES('s', 'h', ?, ?, 3, 40, 0)",
                  "Player " + std::to_string(p), "BENCH." + std::to_string(p));
        if (p == 0)
            firstPlayer = store.LastInsertId();
    }
    std::mt19937_64 random(7);
    auto draw = [&random](int64_t lowest, int64_t highest) {
        return std::uniform_int_distribution<int64_t>(lowest, highest)(random);
    };
    const int64_t now = server.Now();
    for (int r = 0; r < results && players > 0; ++r)
    {
        const std::string number = "BENCH" + std::to_string(r);
        const int64_t raceClass = draw(6, 8);
        store.Run("INSERT INTO race_results(result_no, user_id, race_no, race_int, race_class, side, place, "
                  "horse_no, jockey_id, record_time, race_time, created) VALUES(?, ?, ?, ?, ?, ?, ?, 7, 3, 0, ?, ?)",
                  number, draw(1, firstPlayer + players - 1), draw(1, 60), raceClass == 8 ? draw(0, 1) : int64_t(0),
                  raceClass, draw(1, 2), draw(1, 8), draw(80000, 120000), now - draw(0, 30 * 86400));
        store.Run("INSERT INTO result_horses(result_no, horse_name, champ_no) VALUES(?, 'Horse', ?)", number,
                  std::to_string(draw(1, 99999999)));
    }
    transaction.Commit();
}

// The first ranking page of the trainer side.
std::string RankingRequest()
{
    return FramedRequest<msg::Ranking>(msg::Ranking::kTrainerCode, {{req::Ranking::kStart, "1"}});
}

// Whether a ranking page is whole: rows of rank, user, name, four win
// counts and races, ranked from 1 in order, best first.
bool RankingPageHolds(const std::vector<std::string>& body, size_t rows)
{
    using Row = msg::Ranking::Row;
    if (body.size() != kFieldsAt + rows * Row::kFields || body[kStatusAt] != "")
        return false;
    std::vector<int64_t> previous;
    for (size_t row = 0; row < rows; ++row)
    {
        const size_t at = kFieldsAt + msg::Ranking::Reply::kRows + row * Row::kFields;
        int64_t rank = 0;
        // The four win counts and the races, in the row's order.
        std::vector<int64_t> wins(Row::kRaces - Row::kINT + 1, 0);
        if (!ParseInt64(body[at + Row::kRank], rank) || rank != int64_t(row + 1))
            return false;
        for (size_t k = 0; k < wins.size(); ++k)
            if (!ParseInt64(body[at + Row::kINT + k], wins[k]))
                return false;
        if (!previous.empty() && wins > previous)
            return false;
        previous = wins;
    }
    return true;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A log-in and the first ranking page against a store of 100,000 results
// and 10,000 players, beside the same two requests against an empty store
// (the reference): the ratio of the medians is what the size of the store
// costs.
void BM_LogInAndRankingAtScale(benchmark::State& state)
{
    Fixture large("large"), empty("empty");
    Populate(large.server, 10000, 100000);
    std::vector<double> largeTimes, emptyTimes;
    for (auto _ : state)
    {
        for (Fixture* fixture : {&large, &empty})
        {
            state.PauseTiming();
            const std::string logIn = fixture->LogIn(0), ranking = RankingRequest();
            state.ResumeTiming();
            const auto start = Clock::now();
            const std::vector<std::string> logInReply = ReplyBody(RoundTrip(fixture->Port(), logIn));
            const std::vector<std::string> rankingReply =
                ReplyBody(RoundTrip(fixture->server.Ports().record, ranking));
            (fixture == &large ? largeTimes : emptyTimes).push_back(Seconds(start));
            if (!LogInAccepted(logInReply, true) ||
                !RankingPageHolds(rankingReply, fixture == &large ? 100 : 0))
            {
                state.SkipWithError("a reply was not the one expected");
                return;
            }
        }
    }
    state.counters["large_store_ms"] = Median(largeTimes) * 1000;
    state.counters["empty_store_ms"] = Median(emptyTimes) * 1000;
}

// An honest client's ranking requests, a connection each as the game makes
// them, beside 500 slow-loris sockets and a connect flood from its own
// address (argument 1), and the same client alone (argument 0): the median
// and the 99th percentile of its answer times, and the share answered
// within a second. A request that gets no whole reply counts as answered
// never.
void BM_HonestClientBesideACrowd(benchmark::State& state)
{
    const bool crowded = state.range(0) != 0;
    Fixture fixture(crowded ? "crowd" : "alone");
    DescriptorRoom room(4096);
    const int port = fixture.server.Ports().record;
    std::unique_ptr<SlowLoris> slow;
    std::unique_ptr<ConnectFlood> flood;
    if (crowded)
    {
        slow = std::make_unique<SlowLoris>(port, 500);
        flood = std::make_unique<ConnectFlood>(port);
        flood->WaitFor(2000, 5.0);
    }
    constexpr double kNever = 60.0;
    std::vector<double> times;
    int unanswered = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        const std::string request = RankingRequest();
        state.ResumeTiming();
        const auto start = Clock::now();
        const std::string reply = RoundTrip(port, request);
        const double seconds = Seconds(start);
        const bool whole = RankingPageHolds(ReplyBody(reply), 0);
        unanswered += whole ? 0 : 1;
        times.push_back(whole ? seconds : kNever);
    }
    std::sort(times.begin(), times.end());
    const size_t n = times.size();
    state.counters["median_s"] = Median(times);
    state.counters["p99_s"] = n > 0 ? times[std::min(n - 1, (n * 99 + 99) / 100 - 1)] : kNever;
    state.counters["within_1s_percent"] =
        n > 0 ? 100.0 * double(std::count_if(times.begin(), times.end(), [](double t) { return t < 1.0; })) / double(n)
              : 0.0;
    state.counters["unanswered"] = unanswered;
}

BENCHMARK(BM_LogInRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FiftyClientsAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LogInAndRankingAtScale)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(50);
BENCHMARK(BM_HonestClientBesideACrowd)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

int main(int argc, char** argv)
{
    const std::string scale = "BM_LogInAndRankingAtScale/iterations:50/real_time";
    const std::string fifty = "BM_FiftyClientsAtOnce/iterations:5/real_time";
    const std::string crowd = "BM_HonestClientBesideACrowd/1/iterations:200/real_time";
    const std::string alone = "BM_HonestClientBesideACrowd/0/iterations:200/real_time";
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Log-in round trip, server / echo", {"BM_LogInRoundTrip/real_time", "login_us"}, {"BM_LogInRoundTrip/real_time", "echo_us"}},
         {"50 clients at once, server / echo", {fifty, "server_ms"}, {fifty, "echo_ms"}},
         {"Log-in and ranking, 100,000 results / empty store", {scale, "large_store_ms"}, {scale, "empty_store_ms"}},
         {"Honest client beside 500 slow-loris sockets and a connect flood, 99th percentile answer / 1 s",
          {crowd, "p99_s"}, {"", "", 1.0}, 1.0},
         {"Honest client beside the crowd / alone, median answer", {crowd, "median_s"}, {alone, "median_s"}}});
}
