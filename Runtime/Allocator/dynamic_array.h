// dynamic_array: the engine's growable array. It allocates under the memory
// label it was given and can also wrap memory it does not own (the top bit
// of the capacity marks such storage) until it has to grow.
//
// Elements are moved as bytes when the storage grows, so they must be
// trivially copyable. A growth that cannot get memory throws std::bad_alloc
// after the memory manager's report.
#pragma once

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "Runtime/Allocator/MemoryMacros.h"

// Stores a pointer, a label, a size and a flagged capacity, and routes growth through reserve, the
// one place where an array enlarges its storage. The appending, resizing and inserting methods
// first secure room there and then write elements and size, so pointers, references and iterators
// into the array can go stale whenever capacity changes. Shrinking only lowers the size; clear
// gives the storage up. The default alignment is at least 4 except for one-byte elements: a
// two-byte type gets 4, a char gets 1.
template <class T, size_t align = (alignof(T) >= 4 ? alignof(T) : (sizeof(T) == 1 ? 1 : 4))>
class dynamic_array
{
    // Growth, insertion and erasure use realloc, memcpy and memmove, and removed elements get no
    // destructor call.
    static_assert(std::is_trivially_copyable_v<T>, "dynamic_array moves its elements as bytes");

public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;

    // On a 64-bit target this is bit 63. It shares a word with the element count, so capacity()
    // has to mask it out.
    static constexpr size_t kExternalBit = size_t(1) << (sizeof(size_t) * 8 - 1);

    dynamic_array() = default;
    explicit dynamic_array(MemLabelRef label) : m_Label(label) {}
    // The elements hold indeterminate values until the caller writes them.
    dynamic_array(size_t count, MemLabelRef label) : m_Label(label) { resize_uninitialized(count); }

    dynamic_array(const dynamic_array& other) : m_Label(other.m_Label)
    {
        reserve(other.m_Size);
        CopyIn(0, other.m_Data, other.m_Size);
        m_Size = other.m_Size;
    }

    // The target keeps its own label; only the copy constructor takes over the label of the
    // source.
    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }

    ~dynamic_array() { Release(); }

    // Never shrinks. The members change only after the allocation has succeeded, so a throw leaves
    // pointer, size and capacity as they were.
    void reserve(size_t count)
    {
        if (capacity() >= count)
            return;
        // A failed growth (already reported by the memory manager) must not
        // let callers write past the storage.
        if (count > std::numeric_limits<size_t>::max() / sizeof(T) || count >= kExternalBit)
            throw std::bad_alloc();
        T* data;
        if (owns_data())
        {
            // On the first growth m_Data is still null, so this call also makes the initial
            // allocation.
            data = static_cast<T*>(realloc_internal(m_Data, count * sizeof(T), align, m_Label, kAllocateOptionNone,
                                                    __FILE__, __LINE__));
            if (data == nullptr)
                throw std::bad_alloc();
        }
        else
        {
            data = static_cast<T*>(
                malloc_internal(count * sizeof(T), align, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
            if (data == nullptr)
                throw std::bad_alloc();
            // Wrapped memory is copied from but not freed, since it belongs to someone else.
            if (m_Size != 0)
                memcpy(static_cast<void*>(data), m_Data, m_Size * sizeof(T));
        }
        m_Data = data;
        // count is below kExternalBit here, so this store also clears the flag: from now on the
        // array owns its storage.
        m_Capacity = count;
    }

    // Returns the new slot unwritten. Capacity runs 0, 1, 2, 4, 8 under repeated appends.
    T& push_back()
    {
        if (m_Size + 1 > capacity())
            reserve(capacity() == 0 ? 1 : capacity() * 2);
        return m_Data[m_Size++];
    }

    void push_back(const T& value)
    {
        // value may refer to an element of this array, whose storage the growth can release; the
        // copy is taken first.
        const T copy = value;
        push_back() = copy;
    }

    T& emplace_back() { return push_back(); }
    // The array must not be empty: the unsigned size would wrap around.
    void pop_back() { --m_Size; }

    void resize_uninitialized(size_t count, bool doubleOnGrow = false)
    {
        Grow(count, doubleOnGrow);
        m_Size = count;
    }

    // Only elements past the old size receive value; existing ones stay. A smaller count skips the
    // loop and just lowers the size.
    void resize_initialized(size_t count, const T& value = T(), bool doubleOnGrow = false)
    {
        const T copy = value;
        Grow(count, doubleOnGrow);
        for (size_t i = m_Size; i < count; ++i)
            m_Data[i] = copy;
        m_Size = count;
    }

    iterator insert(iterator position, const T* first, const T* last)
    {
        // Kept as an index because reserve may move the storage and leave position dangling.
        const size_t index = position - begin();
        const size_t count = last - first;
        const size_t newSize = m_Size + count;
        if (newSize > capacity())
        {
            // The range may lie inside this array.
            dynamic_array copy(m_Label);
            copy.assign(first, last);
            // With 4 of 4 slots used, inserting one element reserves max(8, 5) = 8. The nested
            // call then finds enough room and takes the path below.
            reserve(std::max(capacity() * 2, newSize));
            return insert(begin() + index, copy.begin(), copy.end());
        }
        memmove(static_cast<void*>(m_Data + index + count), m_Data + index, (m_Size - index) * sizeof(T));
        memmove(static_cast<void*>(m_Data + index), first, count * sizeof(T));
        m_Size = newSize;
        return begin() + index;
    }

    iterator insert(iterator position, const T& value) { return insert(position, &value, &value + 1); }

    iterator erase(iterator first, iterator last)
    {
        const size_t index = first - begin();
        const size_t count = last - first;
        // Closes the gap by moving the tail down. Erasing [1, 3) from 6 elements moves 6 - 1 - 2 =
        // 3 of them from index 3 to index 1.
        memmove(static_cast<void*>(m_Data + index), m_Data + index + count, (m_Size - index - count) * sizeof(T));
        m_Size -= count;
        return begin() + index;
    }

    iterator erase(iterator position) { return erase(position, position + 1); }

    void assign(const T* first, const T* last)
    {
        const size_t count = last - first;
        if (count > capacity())
        {
            // The source may lie in the current storage, so that stays alive until the copy is
            // done; after the swap, the temporary's destructor releases it.
            dynamic_array copy(m_Label);
            copy.reserve(count);
            copy.CopyIn(0, first, count);
            copy.m_Size = count;
            swap(copy);
            return;
        }
        // An empty source may be a null range, which memmove must not see.
        if (count != 0)
            memmove(static_cast<void*>(m_Data), first, count * sizeof(T));
        m_Size = count;
    }

    // Wraps [first, last) without owning it; the array copies it once it
    // needs more room.
    void assign_external(T* first, T* last)
    {
        Release();
        m_Data = first;
        m_Size = last - first;
        // Capacity equals size, so the first append goes to reserve and moves to owned storage.
        // Until then, writes to elements reach the wrapped memory itself.
        m_Capacity = m_Size | kExternalBit;
    }

    void clear()
    {
        Release();
        m_Data = nullptr;
        m_Size = 0;
        m_Capacity = 0;
    }

    void swap(dynamic_array& other)
    {
        std::swap(m_Data, other.m_Data);
        // The label travels with the block, because Release passes it along when freeing.
        std::swap(m_Label, other.m_Label);
        std::swap(m_Size, other.m_Size);
        std::swap(m_Capacity, other.m_Capacity);
    }

    void set_memory_label(MemLabelRef label) { m_Label = label; }
    MemLabelId get_memory_label() const { return m_Label; }

    size_t size() const { return m_Size; }
    size_t capacity() const { return m_Capacity & ~kExternalBit; }
    bool owns_data() const { return (m_Capacity & kExternalBit) == 0; }
    bool empty() const { return m_Size == 0; }
    T* data() { return m_Data; }
    const T* data() const { return m_Data; }
    T& operator[](size_t index) { return m_Data[index]; }
    const T& operator[](size_t index) const { return m_Data[index]; }
    T& front() { return m_Data[0]; }
    T& back() { return m_Data[m_Size - 1]; }
    const T& back() const { return m_Data[m_Size - 1]; }
    iterator begin() { return m_Data; }
    iterator end() { return m_Data + m_Size; }
    const_iterator begin() const { return m_Data; }
    const_iterator end() const { return m_Data + m_Size; }

private:
    void Grow(size_t count, bool doubleOnGrow)
    {
        if (capacity() >= count)
            return;
        // With capacity 8 and doubling on, a count of 9 reserves 16 and a count of 20 reserves 20;
        // with doubling off, 9 reserves exactly 9.
        reserve(doubleOnGrow && count < capacity() * 2 ? capacity() * 2 : count);
    }

    void CopyIn(size_t index, const T* source, size_t count)
    {
        if (count != 0)
            memcpy(static_cast<void*>(m_Data + index), source, count * sizeof(T));
    }

    // Leaves the members untouched, so a caller that keeps using the array must overwrite them, as
    // clear and assign_external do.
    void Release()
    {
        if (owns_data() && m_Data != nullptr)
            free_alloc_internal(m_Data, m_Label);
    }

    T* m_Data = nullptr;
    MemLabelId m_Label = kMemDynamicArray;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
};
