// The managed heap: the one address range where script objects and the
// frames of coroutines live, so that the runtime can see every counted
// reference they hold, also those it has no registration for (a
// coroutine's local variables and parameters, C++ members a class does not
// register, references inside values stored in either).
//
// A Ref constructed in the range marks its variable's word in a bit map and
// clears it when destroyed; a script object marks the word it starts at
// while it exists. What a block of the heap holds is then read exactly:
// the marked words of the block that hold the address of a live object.
// A variable outside the range (on a stack, in static storage, in a native
// container's buffer) is never marked: what it holds counts as held from
// outside, as it must.
//
// Blocks come from slabs of one size each (16-byte steps up to 256, four
// steps to each doubling above, up to 1 MiB), carved from the range in
// order, so that objects of one size made in a row are neighbours and a
// released block is the next one given out for its size. Larger blocks,
// and every block when the range could not be reserved, come from the
// global operator new and are not seen into. Under AddressSanitizer a
// released block is poisoned and waits before it is given out again, and
// the range is a root of the leak check.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vx
{
namespace managed
{
// The range and its map of reference variables, set once before any block
// is given out and never changed. Read by every Ref constructor and
// destructor: one subtraction and one comparison for a variable outside
// it. (In line, so that code holding Refs needs nothing linked for them.)
// The bounds are plain values, not atomics: they are written once while
// the program starts (ManagedHeap.cpp reserves the range during static
// initialisation, before any thread is made, and thread creation orders
// that write before every read on another thread), and a plain read lets
// the compiler keep a Ref in a register and merge the tests of the Refs
// made and dropped in one function, where an atomic read, however
// relaxed, makes it store and reload what surrounds each test.
struct Range
{
    uintptr_t begin = 0;
    uintptr_t size = 0;
    // One bit per word of eight bytes.
    std::atomic<uint64_t*> references{nullptr};
};
inline Range gRange;

inline bool Contains(const void* p)
{
    return uintptr_t(p) - gRange.begin < gRange.size;
}

// The word of the map that holds the variable's bit, and the bit.
inline std::atomic_ref<uint64_t> ReferenceMapWord(const void* slot, uint64_t& bit)
{
    const uintptr_t word = (uintptr_t(slot) - gRange.begin) >> 3;
    bit = uint64_t(1) << (word & 63);
    return std::atomic_ref<uint64_t>(gRange.references.load(std::memory_order_relaxed)[word >> 6]);
}

// A block of at least size bytes, aligned to 16; from the global operator
// new when the heap has none of that size (it throws when that fails).
void* Allocate(size_t size);
// Gives back a block of Allocate of that size.
void Free(void* block, size_t size) noexcept;
// The block of the heap that holds p; false when p is not in a block the
// heap gave out.
bool BlockOf(const void* p, const void*& begin, size_t& size);

// The words of the variables of counted references, and the words where
// script objects start. Marked only inside the range. The marks of Refs
// are out of line and cold: nearly every Ref lives on a stack or in a
// native container, and its constructor and destructor stay small enough
// to be inlined wherever it is made and dropped.
[[gnu::noinline, gnu::cold]] inline void MarkReference(const void* slot) noexcept
{
    uint64_t bit = 0;
    ReferenceMapWord(slot, bit).fetch_or(bit, std::memory_order_relaxed);
}
[[gnu::noinline, gnu::cold]] inline void UnmarkReference(const void* slot) noexcept
{
    uint64_t bit = 0;
    ReferenceMapWord(slot, bit).fetch_and(~bit, std::memory_order_relaxed);
}
void MarkObject(const void* object) noexcept;
void UnmarkObject(const void* object) noexcept;
// Whether a live script object starts at p (false outside the range).
bool IsObjectAt(const void* p);

// Each marked reference variable in [begin, begin + size), in address
// order.
typedef void (*ReferenceVisitor)(void* slot, void* userData);
void ForEachReference(const void* begin, size_t size, ReferenceVisitor visit, void* userData);
}
}
