// Bucket pools: items come from the free list, which a new bucket refills.
// Buckets go back to the allocator only when the pool is deleted.
#include "External/libtess2/bucketalloc.h"

#include <algorithm>
#include <cstddef>

namespace
{
struct Bucket
{
    Bucket* next;
};

// Items start this far into a bucket so that they keep the strictest
// alignment of the records kept in pools.
constexpr size_t kBucketHeader = (sizeof(Bucket) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) *
                                 alignof(std::max_align_t);
constexpr size_t kItemAlign = alignof(void*) > alignof(double) ? alignof(void*) : alignof(double);
} // namespace

struct BucketAlloc
{
    void* freelist;
    Bucket* buckets;
    size_t itemSize;
    size_t bucketSize;
    const char* name; // for diagnostics only
    TESSalloc* alloc;
};

static bool CreateBucket(BucketAlloc* ba)
{
    void* block = ba->alloc->allocate(ba->alloc->userData, kBucketHeader + ba->itemSize * ba->bucketSize);
    if (!block)
        return false;
    Bucket* bucket = static_cast<Bucket*>(block);
    bucket->next = ba->buckets;
    ba->buckets = bucket;

    // Chain the new items so that the first one is handed out first.
    unsigned char* head = static_cast<unsigned char*>(block) + kBucketHeader;
    unsigned char* it = head + ba->itemSize * ba->bucketSize;
    void* freelist = ba->freelist;
    do
    {
        it -= ba->itemSize;
        *reinterpret_cast<void**>(it) = freelist;
        freelist = it;
    } while (it != head);
    ba->freelist = freelist;
    return true;
}

BucketAlloc* createBucketAlloc(TESSalloc* alloc, const char* name, size_t itemSize, int bucketSize)
{
    void* block = alloc->allocate(alloc->userData, sizeof(BucketAlloc));
    if (!block)
        return nullptr;
    BucketAlloc* ba = static_cast<BucketAlloc*>(block);
    // A free item holds the free-list link, so it is at least a pointer wide.
    itemSize = std::max(itemSize, sizeof(void*));
    ba->itemSize = (itemSize + kItemAlign - 1) / kItemAlign * kItemAlign;
    ba->bucketSize = static_cast<size_t>(std::clamp(bucketSize, 16, 4096));
    ba->freelist = nullptr;
    ba->buckets = nullptr;
    ba->name = name;
    ba->alloc = alloc;
    return ba;
}

void* bucketAlloc(BucketAlloc* ba)
{
    if (!ba->freelist && !CreateBucket(ba))
        return nullptr;
    void* item = ba->freelist;
    ba->freelist = *static_cast<void**>(item);
    return item;
}

void bucketFree(BucketAlloc* ba, void* item)
{
    *static_cast<void**>(item) = ba->freelist;
    ba->freelist = item;
}

void deleteBucketAlloc(BucketAlloc* ba)
{
    TESSalloc* alloc = ba->alloc;
    Bucket* bucket = ba->buckets;
    while (bucket)
    {
        Bucket* next = bucket->next;
        alloc->free(alloc->userData, bucket);
        bucket = next;
    }
    alloc->free(alloc->userData, ba);
}
