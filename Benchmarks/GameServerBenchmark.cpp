// The local game server over loopback: log-in round trips of one client
// (a connection per request, as the game makes them), and the throughput
// of 50 clients at once. The reference beside each is an echo server with
// the same connection pattern and the same number of workers, which reads
// a request to its end character and answers at once: the ratio is what
// the game server's work (unscrambling, the store, the password hash, the
// reply) costs over the bare round trip.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Tools/GameServer/GameServer.h"

namespace
{
using namespace gameserver;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 50;
constexpr int kRequestsPerClient = 8;

// One request over a new loopback connection: the reply up to its end.
std::string RoundTrip(int port, const std::string& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size()))
    {
        char buffer[4096];
        while (reply.find(kEnd) == std::string::npos)
        {
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            reply.append(buffer, size_t(got));
        }
    }
    ::close(fd);
    return reply;
}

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

// A log-in of the game (a known account) as its frame.
std::string LogInRequest(const std::string& login, const std::string& password, const std::string& device)
{
    std::vector<std::string> fields(38, "0");
    fields[0] = "ab";
    fields[1] = "2.09";
    fields[3] = device;
    fields[6] = login;
    fields[7] = password;
    fields[8] = "Player";
    fields[10] = "Start";
    fields[34] = "End";
    fields[35] = "CheckKey";
    fields[36] = "2024/06/11 10:20:30";
    std::string payload;
    for (const std::string& field : fields)
        payload += field + kSep;
    return std::string("U01L") + kSep + Scramble(payload) + kEnd;
}

// The local server on ports of its own, its store in a fresh folder, and
// one account per client.
struct Fixture
{
    Fixture()
    {
        folder = std::filesystem::temp_directory_path() / ("vexel-server-bench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        ServerOptions options;
        options.databasePath = (folder / "server.db").string();
        options.loginPort = 0;
        std::string error;
        if (!server.Start(options, error))
            throw std::runtime_error(error);
        for (int client = 0; client < kClients; ++client)
        {
            const std::string device = "device-" + std::to_string(client);
            std::vector<std::string> fields(38, "0");
            fields[0] = "ab";
            fields[1] = "2.09";
            fields[3] = device;
            fields[6] = "";
            fields[7] = "";
            fields[10] = "Start";
            fields[34] = "End";
            fields[35] = "CheckKey";
            fields[36] = "2024/06/11 10:20:30";
            std::string payload;
            for (const std::string& field : fields)
                payload += field + kSep;
            std::string reply = RoundTrip(server.Ports().login.front(), std::string("U01L") + kSep + Scramble(payload) + kEnd);
            reply.pop_back();
            const std::vector<std::string> body = SplitFields(Unscramble(reply.substr(reply.find(kSep) + 1)));
            // key, time, status, then the account's fields: login id at 17,
            // password at 18.
            requests.push_back(LogInRequest(body.at(3 + 17), body.at(3 + 18), device));
        }
    }
    ~Fixture()
    {
        server.Stop();
        std::filesystem::remove_all(folder);
    }
    int Port() const { return server.Ports().other; }

    std::filesystem::path folder;
    GameServer server;
    std::vector<std::string> requests;
};

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

void BM_LogInRoundTrip(benchmark::State& state)
{
    Fixture fixture;
    EchoServer echo(fixture.server.Options().workers);
    double server = 0, reference = 0;
    for (auto _ : state)
    {
        auto start = Clock::now();
        benchmark::DoNotOptimize(RoundTrip(fixture.Port(), fixture.requests[0]));
        server += Seconds(start);
        start = Clock::now();
        benchmark::DoNotOptimize(RoundTrip(echo.Port(), fixture.requests[0]));
        reference += Seconds(start);
    }
    const double n = double(state.iterations());
    state.counters["logins_per_second"] = n / server;
    state.counters["echo_round_trips_per_second"] = n / reference;
    state.counters["ratio_to_echo"] = server / reference;
}

// Every client sends its requests one after another, all clients at once;
// the seconds until the last reply.
double Concurrently(int port, const std::vector<std::string>& requests)
{
    std::vector<std::thread> clients;
    const auto start = Clock::now();
    for (int client = 0; client < kClients; ++client)
        clients.emplace_back([&, client] {
            for (int k = 0; k < kRequestsPerClient; ++k)
                benchmark::DoNotOptimize(RoundTrip(port, requests[size_t(client)]));
        });
    for (std::thread& client : clients)
        client.join();
    return Seconds(start);
}

void BM_FiftyClientsAtOnce(benchmark::State& state)
{
    Fixture fixture;
    EchoServer echo(fixture.server.Options().workers);
    double server = 0, reference = 0;
    for (auto _ : state)
    {
        server += Concurrently(fixture.Port(), fixture.requests);
        reference += Concurrently(echo.Port(), fixture.requests);
    }
    const double requests = double(state.iterations()) * kClients * kRequestsPerClient;
    state.counters["requests_per_second"] = requests / server;
    state.counters["echo_requests_per_second"] = requests / reference;
    state.counters["ratio_to_echo"] = server / reference;
}
}

BENCHMARK(BM_LogInRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_FiftyClientsAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

BENCHMARK_MAIN();
