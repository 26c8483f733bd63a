// Mutex: the engine's general lock, a recursive POSIX mutex. The same thread
// may lock it again; it is free once every lock has been undone.
#pragma once

#include <pthread.h>

class PlatformMutex
{
public:
    PlatformMutex();
    ~PlatformMutex();
    PlatformMutex(const PlatformMutex&) = delete;
    PlatformMutex& operator=(const PlatformMutex&) = delete;

    void Lock();
    void Unlock();
    bool TryLock();

private:
    pthread_mutex_t m_Mutex;
};

class Mutex
{
public:
    void Lock() { m_Mutex.Lock(); }
    void Unlock() { m_Mutex.Unlock(); }
    // True when the lock was taken without waiting.
    bool TryLock() { return m_Mutex.TryLock(); }
    // Tries the lock: false when it could be taken (and undoes it), true
    // otherwise. The owning thread itself gets false.
    bool IsLocked();

    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

private:
    PlatformMutex m_Mutex;
};
