// Scratch memory of one animation update, blend or merge: on the stack
// while it holds at most StackCount elements, then in the temporary
// allocator.
#pragma once

#include <cstddef>

#include "Runtime/Allocator/dynamic_array.h"

template <class T, size_t StackCount>
class ScratchArray
{
public:
    ScratchArray() : m_Array(kMemTempAlloc)
    {
        T* stack = reinterpret_cast<T*>(m_Stack);
        m_Array.assign_external(stack, stack + StackCount);
        m_Array.resize_uninitialized(0);
    }
    // count elements of value: on the stack when they fit, else exactly
    // count elements from the temporary allocator.
    explicit ScratchArray(size_t count, const T& value = T()) : ScratchArray()
    {
        m_Array.resize_initialized(count, value);
    }
    ScratchArray(const ScratchArray&) = delete;
    ScratchArray& operator=(const ScratchArray&) = delete;

    T& operator[](size_t i) { return m_Array[i]; }
    dynamic_array<T>& operator*() { return m_Array; }
    dynamic_array<T>* operator->() { return &m_Array; }

private:
    alignas(16) alignas(T) unsigned char m_Stack[StackCount * sizeof(T)];
    dynamic_array<T> m_Array;
};
