// FixedArray: up to N elements stored inline, with a count of the ones in
// use. Nothing ever grows it past N: a push onto a full array or a resize
// beyond N asserts and keeps N, so no index past the storage is reached.
#pragma once

#include <cstddef>

#include "Runtime/Utilities/LogAssert.h"

template <class T, size_t N>
class FixedArray
{
    static_assert(N > 0, "a fixed array holds at least one element");

public:
    typedef T value_type;
    typedef size_t size_type;
    typedef T* iterator;
    typedef const T* const_iterator;

    size_t size() const { return m_Size; }
    static constexpr size_t capacity() { return N; }
    bool empty() const { return m_Size == 0; }

    void push_back(const T& value)
    {
        AssertMsg(m_Size < N, "FixedArray is full");
        if (m_Size < N)
            m_Data[m_Size++] = value;
    }

    // Elements that come into use are value-initialised.
    void resize(size_t count)
    {
        AssertMsg(count <= N, "FixedArray can't be resized beyond its capacity");
        if (count > N)
            count = N;
        for (size_t i = m_Size; i < count; ++i)
            m_Data[i] = T();
        m_Size = count;
    }

    void clear() { m_Size = 0; }

    T& operator[](size_t index) { return m_Data[index]; }
    const T& operator[](size_t index) const { return m_Data[index]; }

    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }

private:
    // The count comes first so that the storage ends the object.
    size_t m_Size = 0;
    T m_Data[N] = {};
};
