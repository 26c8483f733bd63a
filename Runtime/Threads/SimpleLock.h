// SimpleLock: a lock for short critical sections between worker threads. A
// counter says how many threads want the lock; the first takes it, the others
// block on a semaphore (no spinning). Not re-entrant.
#pragma once

#include <atomic>

#include "Runtime/Threads/Semaphore.h"

class SimpleLock
{
public:
    SimpleLock() { m_Semaphore.Create(); }
    ~SimpleLock() { m_Semaphore.Destroy(); }
    SimpleLock(const SimpleLock&) = delete;
    SimpleLock& operator=(const SimpleLock&) = delete;

    void Lock()
    {
        if (m_Count.fetch_add(1) + 1 != 1)
            m_Semaphore.WaitForSignal();
    }

    // Takes the lock only when it is free; false, and nothing changed, when
    // another thread holds it or waits for it.
    bool TryLock()
    {
        int expected = 0;
        return m_Count.compare_exchange_strong(expected, 1);
    }

    void Unlock()
    {
        // A count left above 0 means a thread waits: hand it the lock.
        if (m_Count.fetch_sub(1) - 1 != 0)
            m_Semaphore.Signal();
    }

    class AutoLock
    {
    public:
        explicit AutoLock(SimpleLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        SimpleLock& m_Lock;
    };

private:
    std::atomic<int> m_Count{0};
    PlatformSemaphore m_Semaphore;
};
