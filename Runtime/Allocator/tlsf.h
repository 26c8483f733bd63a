// Two-level segregated-fit heap in the single-pool form: the control
// structure sits at the start of the memory it manages and every operation
// is constant-time. Parameters for 64-bit addresses:
//
//   block sizes          multiples of 8 bytes
//   second-level lists   32 per first-level class
//   first-level classes  24; sizes below 256 bytes share the first class,
//                        32 lists of 8-byte steps
//   used-block overhead  8 bytes (the size word; the previous-block pointer
//                        lies in the previous block while that one is free)
//   smallest block       24 bytes
//   largest block        1 << 31 bytes
//
// Size words carry bit 0 "this block is free" and bit 1 "the previous block
// is free". Not thread-safe: the caller serialises all calls on one heap.
#pragma once

#include <cstddef>
#include <cstring>

typedef void* tlsf_t;
typedef void (*tlsf_walker)(void* ptr, size_t size, int used, void* user);

namespace TlsfLimits
{
constexpr size_t kAlignSize = 8;
constexpr size_t kBlockOverhead = 8;
constexpr size_t kSmallestBlock = 24;
constexpr size_t kLargestBlock = size_t(1) << 31;
// A free block is split when at least this much is left over.
constexpr size_t kSplitThreshold = kBlockOverhead + kSmallestBlock;
}

// Bytes of the control structure and of the pool's own bookkeeping.
size_t tlsf_size();
size_t tlsf_pool_overhead();

// Builds a heap over `bytes` bytes at `mem` (8-aligned). A size outside
// [control + pool overhead + smallest block, control + pool overhead +
// largest block] is refused with a console message and null.
tlsf_t tlsf_create(void* mem, size_t bytes);
void tlsf_destroy(tlsf_t tlsf);

void* tlsf_malloc(tlsf_t tlsf, size_t bytes);
void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size);
void tlsf_free(tlsf_t tlsf, void* ptr);
// The usable size of a block returned by this heap.
size_t tlsf_block_size(void* ptr);
// The same for a block known to be non-null and in use, read inline from the
// size word before it (its two low bits are flags).
inline size_t tlsf_used_block_size(const void* ptr)
{
    size_t word;
    memcpy(&word, static_cast<const char*>(ptr) - TlsfLimits::kBlockOverhead, sizeof(word));
    return word & ~size_t(3);
}

// 0 for a sound heap, else minus the number of inconsistencies found.
int tlsf_check_heap(tlsf_t tlsf);
// Visits every block in address order; a null walker prints each block.
void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user);
