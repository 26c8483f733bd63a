// PlatformSemaphore: a counting semaphore over a POSIX unnamed semaphore,
// count 0 at creation. Every failure is logged as "Failed to <action> a
// semaphore (errno:<n>)" and the caller carries on; a wait interrupted by a
// signal is retried.
#pragma once

#include <semaphore.h>

class PlatformSemaphore
{
public:
    PlatformSemaphore() = default;
    ~PlatformSemaphore() { Destroy(); }
    PlatformSemaphore(const PlatformSemaphore&) = delete;
    PlatformSemaphore& operator=(const PlatformSemaphore&) = delete;

    void Create();
    void Destroy();
    bool IsCreated() const { return m_Created; }

    // Blocks until the count is positive and takes one; a failed wait
    // returns as if woken.
    void WaitForSignal();
    void Signal();

private:
    sem_t m_Semaphore;
    bool m_Created = false;
};
