// vexel-gameserver: the local game server.
//
//   vexel-gameserver --db FILE [--port P] [--online-wait SECONDS] [--workers N]
//
// Listens on loopback: the log-in service on the ten ports from P (18001,
// the game's default), the buy-horse, record, other and racing services on
// the five ports from each of the game's default ports. With --port 0 every service takes a port that
// the system picks, and the ports are printed ("port login 40123", one
// line per service) before "ready". Runs until interrupted.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Tools/GameServer/GameServer.h"

namespace
{
void Usage()
{
    std::fprintf(stderr,
                 "usage: vexel-gameserver --db FILE [--port P] [--online-wait SECONDS] [--workers N]\n"
                 "  --port P   the first log-in port (default 18001); 0 picks free ports and prints them\n");
}

bool Number(const char* text, int lowest, int highest, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < lowest || parsed > highest)
        return false;
    value = int(parsed);
    return true;
}
}

int main(int argc, char** argv)
{
    gameserver::ServerOptions options;
    // Every flag takes a value: they come in pairs.
    for (int i = 1; i < argc; i += 2)
    {
        const std::string flag = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = value != nullptr;
        if (flag == "--db" && ok)
            options.databasePath = value;
        else if (flag == "--port" && ok)
            ok = Number(value, 0, 65535 - options.loginPortCount, options.loginPort);
        else if (flag == "--online-wait" && ok)
            ok = Number(value, 1, 3600, options.onlineWaitSeconds);
        else if (flag == "--workers" && ok)
            ok = Number(value, 1, 64, options.workers);
        else
            ok = false;
        if (!ok)
        {
            std::fprintf(stderr, "vexel-gameserver: bad argument %s\n", argv[i]);
            Usage();
            return 2;
        }
    }
    if (options.databasePath.empty())
    {
        Usage();
        return 2;
    }

    // The signals that end the server are taken by sigwait below, on this
    // thread; the server's threads inherit the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    gameserver::GameServer server;
    std::string error;
    if (!server.Start(options, error))
    {
        std::fprintf(stderr, "vexel-gameserver: %s\n", error.c_str());
        return 1;
    }
    const gameserver::ServicePorts& ports = server.Ports();
    for (int port : ports.login)
        std::printf("port login %d\n", port);
    std::printf("port buy-horse %d\nport record %d\nport other %d\nport racing %d\nready\n", ports.buyHorse,
                ports.record, ports.other, ports.racing);
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    server.Stop();
    std::printf("stopped\n");
    return 0;
}
