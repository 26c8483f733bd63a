// Helpers shared by the thread tests: a capture of logged messages, and
// bounded waits so that no test can hang on a broken lock.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Threads/MonotonicTime.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"

// Collects every message logged from any thread while it lives, and keeps it
// off the console.
class LogCapture
{
public:
    LogCapture()
    {
        s_Current.store(this);
        RegisterLogCallback(&Collect, true);
        SetLogEntryHandler(&Silence);
    }
    ~LogCapture()
    {
        RegisterLogCallback(nullptr, false);
        SetLogEntryHandler(nullptr);
        s_Current.store(nullptr);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // How many logged messages contain `text`.
    int Count(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        int count = 0;
        for (const std::string& message : m_Messages)
            count += message.find(text) != std::string::npos;
        return count;
    }

    size_t Size() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Messages.size();
    }

private:
    static void Collect(const std::string& message, const std::string&, LogType)
    {
        LogCapture* capture = s_Current.load();
        std::lock_guard<std::mutex> lock(capture->m_Mutex);
        capture->m_Messages.push_back(message);
    }
    static bool Silence(LogType, const char*, va_list) { return false; }

    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Messages;
    static inline std::atomic<LogCapture*> s_Current{nullptr};
};

// Polls until `done` returns true or `seconds` have passed; true when done.
template<class Predicate>
bool WaitUntil(Predicate done, double seconds = 10.0)
{
    const double deadline = GetMonotonicTimeInSeconds() + seconds;
    while (!done())
    {
        if (GetMonotonicTimeInSeconds() > deadline)
            return false;
        Thread::Sleep(0.0005);
    }
    return true;
}
