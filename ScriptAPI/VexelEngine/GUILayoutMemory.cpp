// The per-thread free lists of the layout's memory.
#include "ScriptAPI/VexelEngine/GUILayoutMemory.h"

#include <new>

namespace VexelEngine
{
namespace GUILayoutMemory
{
namespace
{
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kRecycles = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kRecycles = false;
#else
constexpr bool kRecycles = true;
#endif
#else
constexpr bool kRecycles = true;
#endif

constexpr size_t kGranule = 16;
constexpr size_t kClasses = 32;  // lists for blocks of up to 512 bytes
// Enough for a few screens of controls; a thread that once laid out more
// returns the rest to the heap.
constexpr size_t kKeptPerClass = 2048;
// Blocks asked of the heap at once when a list is empty (see Allocate).
constexpr size_t kBatch = 16;

struct FreeBlock
{
    FreeBlock* next;
};

// Constant-initialised and trivially destructible, so the lists stay
// usable while the thread's other objects (and, on the main thread, the
// static ones holding the last layout trees) are destroyed.
struct Lists
{
    FreeBlock* heads[kClasses];
    size_t counts[kClasses];
    bool ending;  // the thread is ending: frees go to the heap
};
thread_local Lists tLists{};

// Gives the kept blocks back to the heap when the thread ends.
struct Drain
{
    bool armed = false;
    ~Drain()
    {
        tLists.ending = true;
        for (size_t i = 0; i < kClasses; ++i)
        {
            while (FreeBlock* block = tLists.heads[i])
            {
                tLists.heads[i] = block->next;
                ::operator delete(block);
            }
            tLists.counts[i] = 0;
        }
    }
};
thread_local Drain tDrain;

size_t ClassOf(size_t size) { return size == 0 ? 0 : (size - 1) / kGranule; }
}

void* Allocate(size_t size)
{
    const size_t index = ClassOf(size);
    if (!kRecycles || index >= kClasses)
        return ::operator new(size);
    if (FreeBlock* block = tLists.heads[index])
    {
        tLists.heads[index] = block->next;
        --tLists.counts[index];
        return block;
    }
    // A screen's first Layout event makes its objects one after the other,
    // and every later event walks them in that order: asked for together,
    // a batch of blocks mostly lies side by side, which the cache's
    // prefetching follows (asked for one at a time, between the text
    // cache's and the meshes' own, they lay kilobytes apart). The rest of
    // the batch goes on the list, to be handed out in the order it lies.
    const size_t bytes = (index + 1) * kGranule;
    // (A thread that is ending has drained its lists: nothing is kept.)
    if (tLists.ending)
        return ::operator new(bytes);
    void* first = ::operator new(bytes);
    // The rest are only a help: the first the heap refuses ends the batch.
    FreeBlock* rest = nullptr;
    FreeBlock** end = &rest;
    size_t count = 0;
    for (; count + 1 < kBatch; ++count)
    {
        FreeBlock* block = static_cast<FreeBlock*>(::operator new(bytes, std::nothrow));
        if (block == nullptr)
            break;
        block->next = nullptr;
        *end = block;
        end = &block->next;
    }
    if (rest != nullptr)
    {
        tDrain.armed = true;
        *end = tLists.heads[index];
        tLists.heads[index] = rest;
        tLists.counts[index] += count;
    }
    return first;
}

void Free(void* block, size_t size) noexcept
{
    if (block == nullptr)
        return;
    const size_t index = ClassOf(size);
    if (!kRecycles || index >= kClasses || tLists.ending || tLists.counts[index] >= kKeptPerClass)
    {
        ::operator delete(block);
        return;
    }
    tDrain.armed = true;
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = tLists.heads[index];
    tLists.heads[index] = freed;
    ++tLists.counts[index];
}

bool Recycles() { return kRecycles; }

size_t KeptBlockCount()
{
    size_t kept = 0;
    for (size_t count : tLists.counts)
        kept += count;
    return kept;
}
}
}
