// PlatformSemaphore over sem_t (see Semaphore.h).
#include "Runtime/Threads/Semaphore.h"

#include <cerrno>
#include <cstdio>

#include "Runtime/Utilities/LogAssert.h"

static void ReportSemaphoreError(const char* action, int error)
{
    char message[128];
    snprintf(message, sizeof(message), "Failed to %s a semaphore (errno:%d)\n", action, error);
    ErrorString(message);
}

void PlatformSemaphore::Create()
{
    // A second call keeps the existing semaphore and its count.
    if (m_Created)
        return;
    // The first 0 shares the semaphore between the threads of this process only; the second is the
    // starting count.
    if (sem_init(&m_Semaphore, 0, 0) != 0)
    {
        ReportSemaphoreError("open", errno);
        return;
    }
    m_Created = true;
}

void PlatformSemaphore::Destroy()
{
    if (!m_Created)
        return;
    if (sem_destroy(&m_Semaphore) != 0)
        ReportSemaphoreError("close", errno);
    m_Created = false;
}

void PlatformSemaphore::WaitForSignal()
{
    int result;
    // An interrupted wait has taken no count; returning then would let SimpleLock::Lock carry on
    // while another thread still holds the lock.
    do
        result = sem_wait(&m_Semaphore);
    while (result != 0 && errno == EINTR);
    if (result != 0)
        ReportSemaphoreError("wait on", errno);
}

void PlatformSemaphore::Signal()
{
    if (sem_post(&m_Semaphore) != 0)
        ReportSemaphoreError("post to", errno);
}
