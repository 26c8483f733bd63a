// Pools of fixed-size items carved from chained buckets, so that the mesh
// and the sweep allocate per bucket rather than per element.
#pragma once

#include "External/libtess2/Tessellator.h"

struct BucketAlloc;

// bucketSize is clamped to 16..4096 items. Returns null when out of memory.
BucketAlloc* createBucketAlloc(TESSalloc* alloc, const char* name, size_t itemSize, int bucketSize);
// Returns an uninitialised item, or null when a new bucket cannot be had.
void* bucketAlloc(BucketAlloc* ba);
// Puts an item back on the free list for reuse.
void bucketFree(BucketAlloc* ba, void* item);
// Returns every bucket to the allocator.
void deleteBucketAlloc(BucketAlloc* ba);
