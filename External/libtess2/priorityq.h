// The sweep's event queue: the initial vertices sorted once into an array,
// plus a binary heap for the vertices that the sweep creates. Extracting
// takes the smaller of the array's next and the heap's top.
#pragma once

#include "External/libtess2/Tessellator.h"

struct TESSvertex;
struct PriorityQ;

// Handles of array entries are negative, heap handles positive.
typedef int PQhandle;
constexpr PQhandle INV_HANDLE = 0x0fffffff;

// Room for size keys in each part; both grow through the reallocate
// callback when they run out. Null when out of memory.
PriorityQ* pqNewPriorityQ(TESSalloc* alloc, int size);
void pqDeletePriorityQ(TESSalloc* alloc, PriorityQ* pq);

// Sorts the keys inserted so far; later inserts go to the heap.
bool pqInit(TESSalloc* alloc, PriorityQ* pq);
// INV_HANDLE when out of memory.
PQhandle pqInsert(TESSalloc* alloc, PriorityQ* pq, TESSvertex* key);
// Null when empty.
TESSvertex* pqExtractMin(PriorityQ* pq);
TESSvertex* pqMinimum(PriorityQ* pq);
void pqDelete(PriorityQ* pq, PQhandle handle);
