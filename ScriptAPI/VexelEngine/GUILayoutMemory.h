// Memory for the automatic layout's entries, groups, their entry lists and
// margins. Every Layout event makes a few hundred of them and drops those of
// the frame before, so a freed block is kept on a free list of its thread,
// one list per size, and handed to the next request of that size instead of
// going back to the heap. Only memory is reused: each object is still
// constructed new and destroyed when its last reference goes, so an entry a
// script still holds is never touched. Under AddressSanitizer every block
// comes from the heap, so that a use after free is still reported.
#pragma once

#include <cstddef>

namespace VexelEngine
{
namespace GUILayoutMemory
{
// False in a build under AddressSanitizer, where every block is the heap's.
bool Recycles();

void* Allocate(size_t size);
void Free(void* block, size_t size) noexcept;

// How many freed blocks the calling thread keeps for later requests.
size_t KeptBlockCount();

// A standard allocator over the same lists, for the groups' entry lists.
template <class T>
struct Allocator
{
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&)
    {
    }
    T* allocate(size_t count) { return static_cast<T*>(Allocate(count * sizeof(T))); }
    void deallocate(T* block, size_t count) noexcept { Free(block, count * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const
    {
        return true;
    }
};
}

// Class-level new and delete that route a class's objects (and those of
// its derived classes) through the lists. Delete receives the size of the
// most derived class through the virtual destructor.
#define VX_GUI_LAYOUT_MEMORY                                                                                         \
    static void* operator new(size_t size) { return ::VexelEngine::GUILayoutMemory::Allocate(size); }             \
    static void operator delete(void* block, size_t size) noexcept                                               \
    {                                                                                                                 \
        ::VexelEngine::GUILayoutMemory::Free(block, size);                                                          \
    }
}
