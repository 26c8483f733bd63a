// The local game server program run beside a player test: a process of
// its own on a block of loopback ports, its store in the test's folder,
// and the game pointed at it; and the frame held while a request is on the
// wire, so that an exchange takes as many frames however busy the machine
// is.
#pragma once

#include "Tests/Player/Screens/GameScreenFixture.h"

// The server program this build made (TourServerProcess.cpp, which the
// build tells where it is).
const char* GameServerCommand();

class TourServerProcess
{
public:
    ~TourServerProcess() { Stop(); }
    // Starts the server program on the base port's block; false when it
    // did not say it is ready within five seconds (the block may be taken).
    bool Start(const std::string& database, int base)
    {
        Stop();
        // What the server says goes to a file beside its store: a pipe
        // closed after "ready" would end it at its next line.
        const std::string said = database + ".log";
        const int out = ::open(said.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0)
            return false;
        const std::string port = std::to_string(base);
        const pid_t pid = fork();
        if (pid < 0)
        {
            ::close(out);
            return false;
        }
        if (pid == 0)
        {
            dup2(out, 1);
            dup2(out, 2);
            execl(GameServerCommand(), GameServerCommand(), "--db", database.c_str(), "--port", port.c_str(),
                  "--online-wait", "1", "--workers", "2", static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(out);
        m_Pid = pid;
        const auto ready = [&said] {
            return ReadWholeFile(said).find("ready\n") != std::string::npos;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        int status = 0;
        bool ended = false;
        while (!ready() && std::chrono::steady_clock::now() < deadline && !ended)
        {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (ended)
            m_Pid = -1;
        if (!ready())
        {
            Stop();
            return false;
        }
        m_Base = base;
        return true;
    }
    // A block of this process's own first (the pid spreads parallel
    // tests), then the next ones; the ports stay below the system's
    // ephemeral range and away from the game's own ports.
    bool StartSomewhere(const std::string& database)
    {
        for (int attempt = 0; attempt < 6; ++attempt)
            if (Start(database, 20000 + int((getpid() + attempt * 97) % 380) * 31))
                return true;
        return false;
    }
    void Stop()
    {
        if (m_Pid <= 0)
            return;
        kill(m_Pid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 500 && waitpid(m_Pid, &status, WNOHANG) == 0; ++i)
            usleep(2000);
        if (waitpid(m_Pid, &status, WNOHANG) == 0)
        {
            kill(m_Pid, SIGKILL);
            waitpid(m_Pid, &status, 0);
        }
        m_Pid = -1;
    }
    int Base() const { return m_Base; }
    // The game's default ports and the social network's address follow the
    // server's block (the social service listens just past it).
    void PointTheGameAtIt() const
    {
        LangF::gSysIPAddress = "127.0.0.1";
        LangF::gDefaultLoginPort = m_Base;
        LangF::gDefaultRecordPort = m_Base + 10;
        LangF::gDefaultBuyHorsePort = m_Base + 15;
        LangF::gDefaultOtherPort = m_Base + 20;
        LangF::gDefaultRacingPort = m_Base + 25;
        setenv("VEXEL_SOCIAL_SERVICE_ADDRESS", ("http://127.0.0.1:" + std::to_string(m_Base + 30)).c_str(), 1);
    }

private:
    pid_t m_Pid = -1;
    int m_Base = 0;
};

// Holds the frame while a request is connecting or waits for its reply
// (at most three seconds): an exchange then takes as many frames however
// busy the machine is, so the scripts' taps meet the screens they aim at.
inline void SteadyNetwork()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int32_t status = NetF::gNetStatus.load(); (status == 1 || status == 3) && std::chrono::steady_clock::now() < deadline;
         status = NetF::gNetStatus.load())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

