// Helpers shared by the thread tests: a capture of logged messages, and
// bounded waits so that no test can hang on a broken lock.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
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

// Ends the process with a message when the threads of a test that can block
// (on a lock or a semaphore) have not finished within the limit, instead of
// leaving it hanging.
class Watchdog
{
public:
    Watchdog(const char* what, double seconds = 60.0)
        : m_Thread([this, what, seconds] {
              std::unique_lock<std::mutex> lock(m_Mutex);
              if (!m_Finished.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_Done; }))
              {
                  fprintf(stderr, "%s did not finish within %g seconds\n", what, seconds);
                  std::abort();
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Done = true;
        }
        m_Finished.notify_one();
        m_Thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_Mutex;
    std::condition_variable m_Finished;
    bool m_Done = false;
    std::thread m_Thread;  // last: starts once the rest is built
};
