// The console of a player run and its log file (see ConsoleLog.h).
#include "Classes/ConsoleLog.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace
{
// The engine logs from its loading and network threads too.
std::mutex gMutex;
FILE* gFile = nullptr;
bool gKeepEveryLine = false;
bool gInStartReport = true;

bool ConsoleShows(ConsoleSource source, LogType type)
{
    if (gFile == nullptr || gKeepEveryLine)
        return true;
    const bool plain = type == LogType_Log || type == LogType_Debug;
    switch (source)
    {
        case ConsoleSource::kShellTrace: return !plain;
        case ConsoleSource::kPlayer: return true;
        case ConsoleSource::kEngine: break;
    }
    return !plain || gInStartReport;
}
}

bool OpenConsoleLogFile(const std::string& path, std::string& error)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gFile != nullptr)
        std::fclose(gFile);
    gFile = std::fopen(path.c_str(), "w");
    if (gFile == nullptr)
    {
        error = std::strerror(errno);
        return false;
    }
    gInStartReport = true;
    return true;
}

void CloseConsoleLogFile()
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gFile != nullptr)
        std::fclose(gFile);
    gFile = nullptr;
    gInStartReport = true;
}

bool IsConsoleLogFileOpen()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gFile != nullptr;
}

void SetConsoleKeepsEveryLine(bool keep)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gKeepEveryLine = keep;
}

void EndConsoleStartReport()
{
    std::lock_guard<std::mutex> lock(gMutex);
    gInStartReport = false;
}

bool ConsoleLogTake(ConsoleSource source, LogType type, const std::string& text)
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gFile != nullptr)
    {
        std::fputs(text.c_str(), gFile);
        // Kept line by line: a run that ends by a signal or a lost display
        // still leaves its last lines.
        std::fflush(gFile);
    }
    return ConsoleShows(source, type);
}

void ReportOnConsole(const std::string& line)
{
    const std::string text = line + "\n";
    ConsoleLogTake(ConsoleSource::kPlayer, LogType_Error, text);
    std::fputs(text.c_str(), stderr);
}
