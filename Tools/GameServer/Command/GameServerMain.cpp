// vexel-gameserver: the local game server.
//
//   vexel-gameserver --db FILE [--port P] [--social-port S] [--online-wait SECONDS] [--workers N]
//   vexel-gameserver admin --db FILE add-tournament|add-event|add-card ...
//
// Listens on loopback. Without --port the services take the game's own
// ports: the log-in service the ten ports from 18001, the record service
// five from 18011, buy-horse from 16001, other from 12001, racing from
// 6001. With --port P every service follows P: log-in P to P+9, record
// P+10 to P+14, buy-horse P+15 to P+19, other P+20 to P+24, racing P+25 to
// P+29, so servers on different bases do not collide. With --port 0 every
// service takes a port that the system picks. Every service's ports are
// printed ("port login 18001-18010", one line per service) before "ready".
// The social service (Tools/GameServer/SocialService.h) listens beside
// them: on 18031 by default, on P+30 with --port P, on a port the system
// picks with --port 0, or on S with --social-port S ("port social N"); it
// also serves the game's web pages (Tools/GameServer/WebPages.h), whose
// address the log-in replies give.
// Runs until interrupted. The admin command adds tournaments, events and
// card codes to a store (Tools/GameServer/ServerAdmin.h).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "Tools/GameServer/GameServer.h"
#include "Tools/GameServer/ServerAdmin.h"
#include "Tools/GameServer/SocialService.h"

namespace
{
void Usage()
{
    std::fprintf(stderr,
                 "usage: vexel-gameserver --db FILE [--port P] [--social-port S] [--online-wait SECONDS] [--workers N]\n"
                 "  --port P   the base port: every service on the 30 ports from P (default: the game's own\n"
                 "             ports); 0 picks free ports\n"
                 "  --social-port S   the social service's port (default 18031, or P+30 with --port P)\n"
                 "%s",
                 gameserver::AdminUsage());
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

// "port login 18001-18010": a service's ports.
void PrintPorts(const char* service, int first, int count)
{
    if (count > 1)
        std::printf("port %s %d-%d\n", service, first, first + count - 1);
    else
        std::printf("port %s %d\n", service, first);
}
}

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "admin") == 0)
    {
        std::string out, error;
        const int status =
            gameserver::RunAdmin(std::vector<std::string>(argv + 2, argv + argc), int64_t(std::time(nullptr)), out, error);
        if (status != 0)
        {
            std::fprintf(stderr, "vexel-gameserver: %s\n", error.c_str());
            if (status == 2)
                Usage();
            return status;
        }
        std::printf("%s\n", out.c_str());
        return 0;
    }
    gameserver::ServerOptions options;
    int socialPort = gameserver::SocialService::kDefaultPort;
    bool socialPortGiven = false;
    // Every flag takes a value: they come in pairs.
    for (int i = 1; i < argc; i += 2)
    {
        const std::string flag = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool ok = value != nullptr;
        if (flag == "--db" && ok)
            options.databasePath = value;
        else if (flag == "--port" && ok)
        {
            int base = 0;
            ok = Number(value, 0, 65535 - gameserver::ServerOptions::kBasePortSpan + 1, base);
            if (ok && base == 0)
                options.loginPort = 0;
            else if (ok)
                options.BasePorts(base);
            if (ok && !socialPortGiven)
                socialPort = base == 0 || base + gameserver::ServerOptions::kBasePortSpan > 65535
                                 ? 0
                                 : base + gameserver::ServerOptions::kBasePortSpan;
        }
        else if (flag == "--social-port" && ok)
        {
            ok = Number(value, 0, 65535, socialPort);
            socialPortGiven = true;
        }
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

    std::string error;
    gameserver::SocialService social;
    if (!social.Start(options.bindAddress, socialPort, error))
    {
        std::fprintf(stderr, "vexel-gameserver: %s\n", error.c_str());
        return 1;
    }
    // The game's web pages are served by the social service's HTTP; the
    // log-in replies name their address.
    options.infoLink = "http://" + options.advertisedAddress + ":" + std::to_string(social.Port()) + "/pages/";
    gameserver::GameServer server;
    if (!server.Start(options, error))
    {
        std::fprintf(stderr, "vexel-gameserver: %s\n", error.c_str());
        social.Stop();
        return 1;
    }
    const gameserver::ServicePorts& ports = server.Ports();
    using gameserver::Service;
    PrintPorts("login", ports.login.front(), ports.counts[int(Service::Login)]);
    PrintPorts("buy-horse", ports.buyHorse, ports.counts[int(Service::BuyHorse)]);
    PrintPorts("record", ports.record, ports.counts[int(Service::Record)]);
    PrintPorts("other", ports.other, ports.counts[int(Service::Other)]);
    PrintPorts("racing", ports.racing, ports.counts[int(Service::Racing)]);
    PrintPorts("social", social.Port(), 1);
    std::printf("ready\n");
    std::fflush(stdout);
    int received = 0;
    sigwait(&signals, &received);
    social.Stop();
    server.Stop();
    std::printf("stopped\n");
    return 0;
}
