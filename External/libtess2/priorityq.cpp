// Event queue: sorted array of the initial vertices plus a binary heap.
#include "External/libtess2/priorityq.h"

#include "External/libtess2/geom.h"

#include <utility>

namespace
{
// Hands out vertex pointers smallest first, in the order of tesvertLeq. Inserts made before pqInit
// are appended to a key array, over which pqInit sorts an array of indices; later inserts enter
// the heap, so pqInit must run before anything is extracted or deleted. The sign of a handle tells
// pqDelete which store holds the key. Handles survive reordering because the array sorts indices
// rather than keys, and the heap records each handle's new position whenever it moves. Deleted
// array entries stay as nulls until they reach the end of the sorted order, where they are
// trimmed.
struct PQnode
{
    PQhandle handle;
};

// For a handle h in the heap, nodes[handles[h].node].handle == h. For a freed one the key is null
// and node links to the next free handle, with 0 ending the list.
struct PQhandleElem
{
    TESSvertex* key;
    int node; // heap position, or the next free handle
};

struct PriorityQHeap
{
    PQnode* nodes;          // 1-based heap positions
    PQhandleElem* handles;  // 1-based
    int size;
    int max;
    PQhandle freeList;
    bool initialized;
};

bool Leq(const TESSvertex* a, const TESSvertex* b)
{
    return tesvertLeq(a, b);
}

// The memory is raw and no constructor runs, so callers set the fields themselves.
template <class T>
T* AllocArray(TESSalloc* alloc, size_t count)
{
    return static_cast<T*>(alloc->allocate(alloc->userData, count * sizeof(T)));
}

// Grows an array to count items; false (the array unchanged) when it cannot.
template <class T>
bool GrowArray(TESSalloc* alloc, T*& array, size_t count)
{
    // Without a reallocate callback the capacity is fixed, and an insert beyond it ends in
    // INV_HANDLE.
    if (!alloc->reallocate)
        return false;
    void* grown = alloc->reallocate(alloc->userData, array, count * sizeof(T));
    if (!grown)
        return false;
    array = static_cast<T*>(grown);
    return true;
}

// Sifts the entry at curr towards the leaves. Its handle is held aside while smaller children move
// up, and is written once, where neither child is smaller.
void FloatDown(PriorityQHeap* pq, int curr)
{
    PQnode* n = pq->nodes;
    PQhandleElem* h = pq->handles;
    const PQhandle hCurr = n[curr].handle;
    for (;;)
    {
        int child = curr << 1;
        if (child > pq->size)
            break;
        // Picks the smaller child: with keys 4 at position 2 and 3 at position 3, child becomes 3.
        // The size test keeps a lone left child from being compared with a stale slot.
        if (child < pq->size && Leq(h[n[child + 1].handle].key, h[n[child].handle].key))
            ++child;
        const PQhandle hChild = n[child].handle;
        if (Leq(h[hCurr].key, h[hChild].key))
            break;
        n[curr].handle = hChild;
        h[hChild].node = curr;
        curr = child;
    }
    n[curr].handle = hCurr;
    h[hCurr].node = curr;
}

// Sifts the entry at curr towards the root, for example from position 5 to 2 to 1, until its
// parent is not larger.
void FloatUp(PriorityQHeap* pq, int curr)
{
    PQnode* n = pq->nodes;
    PQhandleElem* h = pq->handles;
    const PQhandle hCurr = n[curr].handle;
    for (;;)
    {
        const int parent = curr >> 1;
        if (parent == 0)
            break;
        const PQhandle hParent = n[parent].handle;
        if (Leq(h[hParent].key, h[hCurr].key))
            break;
        n[curr].handle = hParent;
        h[hParent].node = curr;
        curr = parent;
    }
    n[curr].handle = hCurr;
    h[hCurr].node = curr;
}

PriorityQHeap* HeapNew(TESSalloc* alloc, int size)
{
    PriorityQHeap* pq = AllocArray<PriorityQHeap>(alloc, 1);
    if (!pq)
        return nullptr;
    pq->size = 0;
    pq->max = size;
    pq->nodes = AllocArray<PQnode>(alloc, static_cast<size_t>(size) + 1);
    pq->handles = AllocArray<PQhandleElem>(alloc, static_cast<size_t>(size) + 1);
    if (!pq->nodes || !pq->handles)
    {
        if (pq->nodes)
            alloc->free(alloc->userData, pq->nodes);
        if (pq->handles)
            alloc->free(alloc->userData, pq->handles);
        alloc->free(alloc->userData, pq);
        return nullptr;
    }
    pq->initialized = false;
    pq->freeList = 0;
    pq->nodes[1].handle = 1; // so that the minimum of an empty heap is null
    pq->handles[1].key = nullptr;
    return pq;
}

void HeapDelete(TESSalloc* alloc, PriorityQHeap* pq)
{
    alloc->free(alloc->userData, pq->handles);
    alloc->free(alloc->userData, pq->nodes);
    alloc->free(alloc->userData, pq);
}

// When pqInit calls this the heap is still empty, so the effect is to make HeapInsert sift from
// now on.
void HeapInit(PriorityQHeap* pq)
{
    for (int i = pq->size; i >= 1; --i)
        FloatDown(pq, i);
    pq->initialized = true;
}

PQhandle HeapInsert(TESSalloc* alloc, PriorityQHeap* pq, TESSvertex* keyNew)
{
    const int curr = pq->size + 1;
    if (curr > pq->max)
    {
        // Slot 0 is unused, so a max of 8 grows to 17 slots and a new max of 16.
        const size_t grown = static_cast<size_t>(pq->max) * 2 + 1;
        // If only the second array fails to grow, max and size stay as they were and the first
        // merely has spare room.
        if (!GrowArray(alloc, pq->nodes, grown) || !GrowArray(alloc, pq->handles, grown))
            return INV_HANDLE;
        pq->max = static_cast<int>(grown) - 1;
    }
    pq->size = curr;

    PQhandle free;
    if (pq->freeList == 0)
    {
        // An empty free list means that handles 1 to size - 1 are all in use, so curr is a new
        // one.
        free = curr;
    }
    else
    {
        free = pq->freeList;
        pq->freeList = pq->handles[free].node;
    }
    pq->nodes[curr].handle = free;
    pq->handles[free].node = curr;
    pq->handles[free].key = keyNew;
    if (pq->initialized)
        FloatUp(pq, curr);
    return free;
}

TESSvertex* HeapMinimum(const PriorityQHeap* pq)
{
    return pq->handles[pq->nodes[1].handle].key;
}

bool HeapIsEmpty(const PriorityQHeap* pq)
{
    return pq->size == 0;
}

TESSvertex* HeapExtractMin(PriorityQHeap* pq)
{
    PQnode* n = pq->nodes;
    PQhandleElem* h = pq->handles;
    const PQhandle hMin = n[1].handle;
    TESSvertex* min = h[hMin].key;
    if (pq->size > 0)
    {
        n[1].handle = n[pq->size].handle;
        h[n[1].handle].node = 1;
        h[hMin].key = nullptr;
        // Must follow the write of node above: when one entry is left, the moved handle is hMin
        // itself, and its free-list link has to win.
        h[hMin].node = pq->freeList;
        pq->freeList = hMin;
        if (--pq->size > 0)
            FloatDown(pq, 1);
    }
    return min;
}

// hCurr must still be in the heap, because the node of a freed handle is a link, not a position.
void HeapDelete(PriorityQHeap* pq, PQhandle hCurr)
{
    PQnode* n = pq->nodes;
    PQhandleElem* h = pq->handles;
    const int curr = h[hCurr].node;
    n[curr].handle = n[pq->size].handle;
    h[n[curr].handle].node = curr;
    if (curr <= --pq->size)
    {
        // The last leaf, moved into the gap, may come from another subtree and be smaller than its
        // new parent, so it can need to go either way.
        if (curr <= 1 || Leq(h[n[curr >> 1].handle].key, h[n[curr].handle].key))
            FloatDown(pq, curr);
        else
            FloatUp(pq, curr);
    }
    h[hCurr].key = nullptr;
    h[hCurr].node = pq->freeList;
    pq->freeList = hCurr;
}
} // namespace

struct PriorityQ
{
    PriorityQHeap* heap;
    TESSvertex** keys; // insertion order; deleted entries become null
    int* order;        // indices into keys, largest key first
    // After pqInit this counts the entries of order not yet given out.
    int size;
    int max;
    bool initialized;
};

PriorityQ* pqNewPriorityQ(TESSalloc* alloc, int size)
{
    // Growth doubles max, which would never leave zero.
    if (size < 1)
        size = 1;
    PriorityQ* pq = AllocArray<PriorityQ>(alloc, 1);
    if (!pq)
        return nullptr;
    pq->heap = HeapNew(alloc, size);
    pq->keys = AllocArray<TESSvertex*>(alloc, static_cast<size_t>(size));
    pq->order = nullptr;
    pq->size = 0;
    pq->max = size;
    pq->initialized = false;
    if (!pq->heap || !pq->keys)
    {
        // The fields are already set, so a half-built queue can be released the same way as a full
        // one.
        pqDeletePriorityQ(alloc, pq);
        return nullptr;
    }
    return pq;
}

void pqDeletePriorityQ(TESSalloc* alloc, PriorityQ* pq)
{
    if (pq->heap)
        HeapDelete(alloc, pq->heap);
    if (pq->order)
        alloc->free(alloc->userData, pq->order);
    if (pq->keys)
        alloc->free(alloc->userData, pq->keys);
    alloc->free(alloc->userData, pq);
}

bool pqInit(TESSalloc* alloc, PriorityQ* pq)
{
    pq->order = AllocArray<int>(alloc, static_cast<size_t>(pq->size) + 1);
    if (!pq->order)
        return false;
    int* order = pq->order;
    TESSvertex** keys = pq->keys;
    for (int i = 0; i < pq->size; ++i)
        order[i] = i;

    // Sort descending, so that the smallest key is last, by a quicksort
    // with reproducible pivots that leaves short ranges to insertion sort.
    const auto greater = [keys](int a, int b) { return !Leq(keys[a], keys[b]); };
    // Both tests are strict, so keys equal to the pivot stop both scans.
    const auto less = [keys](int a, int b) { return !Leq(keys[b], keys[a]); };
    struct Range
    {
        int p, r;
    };
    Range stack[64];
    int top = 0;
    unsigned int seed = 2016473283u;
    stack[top++] = {0, pq->size - 1};
    while (top > 0)
    {
        int p = stack[top - 1].p;
        int r = stack[top - 1].r;
        --top;
        // Ranges of 11 entries or fewer fall through to the insertion sort.
        while (r > p + 10)
        {
            seed = seed * 1539415821u + 1u;
            int i = p + static_cast<int>(seed % static_cast<unsigned int>(r - p + 1));
            const int piv = order[i];
            order[i] = order[p];
            order[p] = piv;
            i = p - 1;
            int j = r + 1;
            do
            {
                do
                    ++i;
                while (greater(order[i], piv));
                do
                    --j;
                while (less(order[j], piv));
                std::swap(order[i], order[j]);
            } while (i < j);
            // The loop swaps once more after the scans have met or crossed. Undoing that leaves p
            // to i - 1 and j + 1 to r as the parts still to sort.
            std::swap(order[i], order[j]); // undo the last swap
            // Push the larger part and go on with the smaller one, which
            // bounds the stack by the logarithm of the size.
            if (i - p < r - j)
            {
                stack[top++] = {j + 1, r};
                r = i - 1;
            }
            else
            {
                stack[top++] = {p, i - 1};
                p = j + 1;
            }
        }
        for (int i = p + 1; i <= r; ++i)
        {
            const int piv = order[i];
            int j = i;
            for (; j > p && less(order[j - 1], piv); --j)
                order[j] = order[j - 1];
            order[j] = piv;
        }
    }
    pq->max = pq->size;
    pq->initialized = true;
    HeapInit(pq->heap);
    return true;
}

PQhandle pqInsert(TESSalloc* alloc, PriorityQ* pq, TESSvertex* keyNew)
{
    if (pq->initialized)
        return HeapInsert(alloc, pq->heap, keyNew);
    const int curr = pq->size;
    if (curr >= pq->max)
    {
        const int grown = pq->max * 2;
        if (!GrowArray(alloc, pq->keys, static_cast<size_t>(grown)))
            return INV_HANDLE;
        pq->max = grown;
    }
    pq->keys[curr] = keyNew;
    pq->size = curr + 1;
    // Index 0 gives -1, so array handles are never zero; pqDelete turns -3 back into index 2.
    return -(curr + 1);
}

TESSvertex* pqExtractMin(PriorityQ* pq)
{
    if (pq->size == 0)
        return HeapExtractMin(pq->heap);
    TESSvertex* sortMin = pq->keys[pq->order[pq->size - 1]];
    // The heap wins ties. The last live array entry is never null here, since extraction and
    // deletion both trim trailing nulls.
    if (!HeapIsEmpty(pq->heap) && Leq(HeapMinimum(pq->heap), sortMin))
        return HeapExtractMin(pq->heap);
    do
    {
        --pq->size;
    } while (pq->size > 0 && pq->keys[pq->order[pq->size - 1]] == nullptr);
    return sortMin;
}

TESSvertex* pqMinimum(PriorityQ* pq)
{
    if (pq->size == 0)
        return HeapMinimum(pq->heap);
    TESSvertex* sortMin = pq->keys[pq->order[pq->size - 1]];
    if (!HeapIsEmpty(pq->heap))
    {
        TESSvertex* heapMin = HeapMinimum(pq->heap);
        if (Leq(heapMin, sortMin))
            return heapMin;
    }
    return sortMin;
}

void pqDelete(PriorityQ* pq, PQhandle handle)
{
    if (handle >= 0)
    {
        HeapDelete(pq->heap, handle);
        return;
    }
    // An entry in the middle of the order stays as a null and is skipped when extraction reaches
    // it.
    pq->keys[-(handle + 1)] = nullptr;
    while (pq->size > 0 && pq->keys[pq->order[pq->size - 1]] == nullptr)
        --pq->size;
}
