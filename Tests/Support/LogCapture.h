// Test helpers around the log sink: collect console lines through the entry
// handler, and read what reaches standard output.
#pragma once

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Utilities/LogAssert.h"

struct CapturedLine
{
    LogType type;
    std::string text;
};

// Installs an entry handler that records every console line (and keeps it
// off standard output unless passThrough) until it goes out of scope.
// Lines may come from any thread; read them once the threads that log have
// ended (or through Lines and Count).
class ScopedLogCapture
{
public:
    explicit ScopedLogCapture(bool passThrough = false)
    {
        s_Current = this;
        s_PassThrough = passThrough;
        SetLogEntryHandler(&Record);
    }
    ~ScopedLogCapture()
    {
        SetLogEntryHandler(nullptr);
        std::lock_guard<std::mutex> lock(s_Mutex);
        s_Current = nullptr;
    }
    ScopedLogCapture(const ScopedLogCapture&) = delete;
    ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

    std::vector<CapturedLine> lines;

    std::vector<std::string> Lines() const
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        std::vector<std::string> texts;
        for (const CapturedLine& line : lines)
            texts.push_back(line.text);
        return texts;
    }
    // Number of captured lines that contain text.
    int Count(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        int count = 0;
        for (const CapturedLine& line : lines)
            count += line.text.find(text) != std::string::npos ? 1 : 0;
        return count;
    }
    // Number of captured lines of that kind that contain text and name
    // sourceLine as the line they were logged from.
    int CountAt(const std::string& text, long sourceLine, LogType type) const
    {
        const std::string at = "Line: " + std::to_string(sourceLine) + ")";
        std::lock_guard<std::mutex> lock(s_Mutex);
        int count = 0;
        for (const CapturedLine& line : lines)
            count += line.type == type && line.text.find(text) != std::string::npos &&
                             line.text.find(at) != std::string::npos
                         ? 1
                         : 0;
        return count;
    }

private:
    static bool Record(LogType type, const char* format, va_list args)
    {
        char buffer[16384];
        vsnprintf(buffer, sizeof(buffer), format, args);
        std::lock_guard<std::mutex> lock(s_Mutex);
        // A thread that logs while the capture ends prints as usual.
        if (s_Current == nullptr)
            return true;
        s_Current->lines.push_back({type, buffer});
        return s_PassThrough;
    }
    static inline ScopedLogCapture* s_Current = nullptr;
    static inline bool s_PassThrough = false;
    static inline std::mutex s_Mutex;
};

// Redirects the process's standard output into a temporary file until
// Finish, which returns what was written.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        fflush(stdout);
        m_Saved = dup(STDOUT_FILENO);
        m_File = tmpfile();
        dup2(fileno(m_File), STDOUT_FILENO);
    }
    ~StdoutCapture() { Finish(); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    std::string Finish()
    {
        if (m_File == nullptr)
            return std::string();
        fflush(stdout);
        dup2(m_Saved, STDOUT_FILENO);
        close(m_Saved);
        std::string text;
        rewind(m_File);
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof(buffer), m_File)) > 0)
            text.append(buffer, got);
        fclose(m_File);
        m_File = nullptr;
        return text;
    }

private:
    int m_Saved = -1;
    FILE* m_File = nullptr;
};
