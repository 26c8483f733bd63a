// Test operations for the preload manager: each records, in one shared log,
// when it was performed and integrated and on which thread, and can hold
// back its scene activation or its Perform until the test lets it go.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Misc/PreloadManager.h"

// Events in the order they happened, from any thread.
class EventLog
{
public:
    void Add(const std::string& event)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.push_back(event);
    }
    std::vector<std::string> Events() const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Events;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Events.clear();
    }
    bool Contains(const std::string& event) const
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (const std::string& e : m_Events)
            if (e == event)
                return true;
        return false;
    }

private:
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Events;
};

class TestOperation : public PreloadManagerOperation
{
public:
    TestOperation(std::string name, EventLog& log, std::atomic<int>* deletions = nullptr)
        : m_Name(std::move(name)), m_Log(log), m_Deletions(deletions)
    {
    }
    ~TestOperation() override
    {
        if (m_Deletions != nullptr)
            m_Deletions->fetch_add(1);
    }

    void Perform() override
    {
        performedOnMainThread.store(Thread::CurrentThreadIsMainThread());
        {
            std::unique_lock<std::mutex> lock(m_GateMutex);
            // Bounded: a gate the test forgets to open ends after 10 s.
            m_Gate.wait_for(lock, std::chrono::seconds(10), [this] { return m_GateOpen; });
        }
        m_Log.Add("perform " + m_Name);
        SetProgress(1.0f);
        SetDone(true);
    }
    bool IntegrateMainThread() override
    {
        integratedOnMainThread.store(Thread::CurrentThreadIsMainThread());
        m_Log.Add("integrate " + m_Name);
        return true;
    }
    bool HasIntegrateMainThread() override { return hasIntegrateMainThread; }
    bool MustCompleteNextFrame() override { return mustCompleteNextFrame; }
    bool GetAllowSceneActivation() override { return allowSceneActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { allowSceneActivation.store(allow); }

    void CloseGate()
    {
        std::lock_guard<std::mutex> lock(m_GateMutex);
        m_GateOpen = false;
    }
    void OpenGate()
    {
        {
            std::lock_guard<std::mutex> lock(m_GateMutex);
            m_GateOpen = true;
        }
        m_Gate.notify_all();
    }

    bool hasIntegrateMainThread = false;
    bool mustCompleteNextFrame = false;
    std::atomic<bool> allowSceneActivation{true};
    std::atomic<bool> performedOnMainThread{true};
    std::atomic<bool> integratedOnMainThread{false};

private:
    std::string m_Name;
    EventLog& m_Log;
    std::atomic<int>* m_Deletions;
    std::mutex m_GateMutex;
    std::condition_variable m_Gate;
    bool m_GateOpen = true;
};

// Runs main-thread steps until the condition holds or the time is up.
template <class Condition>
bool StepUntil(PreloadManager& manager, Condition condition, double seconds = 10.0)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        manager.UpdatePreloadingSingleStep(false);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
