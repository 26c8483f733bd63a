// ThreadSharedObject: the base of objects shared by reference count (property
// sheets, programs). The count is atomic; the last Release destroys the
// object through its virtual destructor.
#pragma once

#include <atomic>

class ThreadSharedObject
{
public:
    ThreadSharedObject() = default;
    ThreadSharedObject(const ThreadSharedObject&) : m_RefCount(1) {}
    ThreadSharedObject& operator=(const ThreadSharedObject&) { return *this; }

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

protected:
    virtual ~ThreadSharedObject() = default;

private:
    std::atomic<int> m_RefCount{1};
};
