// stl_allocator: lets standard containers allocate under a memory label.
// TempString: a standard string in the calling thread's temporary memory.
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <string>

#include "Runtime/Allocator/MemoryMacros.h"

template <class T, MemLabelIdentifier label = kMemSTLId, int align = kDefaultMemoryAlignment>
class stl_allocator
{
public:
    typedef T value_type;
    // The older allocator names, which the open-addressing hash map asks for.
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    template <class U>
    struct rebind
    {
        typedef stl_allocator<U, label, align> other;
    };

    stl_allocator() noexcept = default;
    template <class U>
    stl_allocator(const stl_allocator<U, label, align>&) noexcept
    {
    }

    // Containers cannot take null: a failed allocation (reported by the
    // memory manager) throws.
    T* allocate(size_t count)
    {
        if (count > std::numeric_limits<size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        void* p = malloc_internal(count * sizeof(T), align, label, kAllocateOptionNone, __FILE__, __LINE__);
        if (p == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }

    void deallocate(T* p, size_t) { free_alloc_internal(p, label); }
    size_t max_size() const noexcept { return std::numeric_limits<size_t>::max() / sizeof(T); }

    template <class U>
    bool operator==(const stl_allocator<U, label, align>&) const noexcept { return true; }
    template <class U>
    bool operator!=(const stl_allocator<U, label, align>&) const noexcept { return false; }
};

typedef std::basic_string<char, std::char_traits<char>, stl_allocator<char, kMemTempAllocId, 16>> TempString;
