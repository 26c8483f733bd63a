// ThreadSpecificValue: one pointer per thread over a POSIX thread-specific
// key, created with the object and deleted with it.
#pragma once

#include <pthread.h>

class ThreadSpecificValue
{
public:
    ThreadSpecificValue() { pthread_key_create(&m_Key, nullptr); }
    ~ThreadSpecificValue() { pthread_key_delete(m_Key); }
    ThreadSpecificValue(const ThreadSpecificValue&) = delete;
    ThreadSpecificValue& operator=(const ThreadSpecificValue&) = delete;

    void* GetValue() const { return pthread_getspecific(m_Key); }
    void SetValue(void* value) { pthread_setspecific(m_Key, value); }

    operator void*() const { return GetValue(); }
    ThreadSpecificValue& operator=(void* value)
    {
        SetValue(value);
        return *this;
    }

private:
    pthread_key_t m_Key;
};
