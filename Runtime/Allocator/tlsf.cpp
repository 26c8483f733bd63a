// The two-level segregated-fit heap: size classes, free lists, split and
// merge, and the integrity walk.
#include "Runtime/Allocator/tlsf.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Serves a caller-supplied memory range as a heap: physically adjacent blocks tile the pool, and
// the free ones also hang in lists sorted by size, with bitmaps saying which lists hold a block.
// Allocation rounds the request up, finds a list through the bitmaps, takes its head and puts any
// surplus back. Freeing merges the block with free neighbours before listing it, so no two free
// blocks stand side by side. Both directions rely on the two flag bits in the size words agreeing
// with the lists. A used sentinel of size 0 ends the pool and stops merges and walks.
constexpr int kAlignSizeLog2 = 3;
constexpr int kSlIndexCountLog2 = 5;
constexpr int kSlIndexCount = 1 << kSlIndexCountLog2;
constexpr int kFlIndexMax = 31;
// 5 + 3 = 8, so sizes below 1 << 8 share class 0. Above that, a class spans one power of two, cut
// into 32 equal lists.
constexpr int kFlIndexShift = kSlIndexCountLog2 + kAlignSizeLog2;
constexpr int kFlIndexCount = kFlIndexMax - kFlIndexShift + 1;
constexpr size_t kSmallBlockSize = size_t(1) << kFlIndexShift;

constexpr size_t kFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;

// Headers overlap the memory around them. prevPhysical lies in the last 8 bytes of the block
// before, and the two links lie in the first 16 bytes of this block's own user memory. While a
// block is in use, just its size word belongs to the heap.
struct BlockHeader
{
    // Last word of the previous block, valid only while that block is free.
    BlockHeader* prevPhysical;
    size_t size;
    // Free-list links, present only while the block is free.
    BlockHeader* nextFree;
    BlockHeader* prevFree;
};

// User memory starts 16 bytes after the header address, right behind the size word.
constexpr size_t kBlockStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
static_assert(TlsfLimits::kBlockOverhead == sizeof(size_t), "used blocks carry only their size word");
static_assert(kBlockStartOffset - offsetof(BlockHeader, size) == TlsfLimits::kBlockOverhead &&
                  (kFreeBit | kPrevFreeBit) == 3,
              "tlsf_used_block_size reads the size word just before the block, its two low bits flags");
// 24 bytes hold nextFree, prevFree and, in the last 8, the prevPhysical of the following header.
// In a smaller block these would overwrite each other once it is freed.
static_assert(TlsfLimits::kSmallestBlock == sizeof(BlockHeader) - sizeof(BlockHeader*), "smallest block holds the free links");
static_assert(TlsfLimits::kLargestBlock == size_t(1) << kFlIndexMax, "largest block ends the first level");

struct Control
{
    // Ends the free lists in place of a null pointer. Unlinking and inserting may write to its
    // links without a test, so the values in them mean nothing.
    BlockHeader nullBlock;
    uint32_t flBitmap;
    uint32_t slBitmap[kFlIndexCount];
    // A list's head is read only while its bit in slBitmap is set (the list
    // holds a block): an empty list's head may be anything, so a new heap
    // need not write them all.
    BlockHeader* blocks[kFlIndexCount][kSlIndexCount];
};

int HighestBit(size_t value)
{
    // The builtin is undefined for 0, hence the -1. Example: 1000 gives 9, because 512 <= 1000 <
    // 1024.
    return value == 0 ? -1 : 63 - __builtin_clzll(value);
}

int LowestBit(uint32_t value)
{
    return value == 0 ? -1 : __builtin_ctz(value);
}

size_t AlignUp(size_t x, size_t align) { return (x + (align - 1)) & ~(align - 1); }
size_t AlignDown(size_t x, size_t align) { return x - (x & (align - 1)); }

size_t BlockSize(const BlockHeader* block) { return block->size & ~(kFreeBit | kPrevFreeBit); }
// Replaces the size but keeps the two flag bits already in the word. On fresh memory those bits
// are arbitrary and must be set explicitly afterwards.
void SetBlockSize(BlockHeader* block, size_t size) { block->size = size | (block->size & (kFreeBit | kPrevFreeBit)); }
bool IsLast(const BlockHeader* block) { return BlockSize(block) == 0; }
bool IsFree(const BlockHeader* block) { return (block->size & kFreeBit) != 0; }
void SetFree(BlockHeader* block) { block->size |= kFreeBit; }
void SetUsed(BlockHeader* block) { block->size &= ~kFreeBit; }
bool IsPrevFree(const BlockHeader* block) { return (block->size & kPrevFreeBit) != 0; }
void SetPrevFree(BlockHeader* block) { block->size |= kPrevFreeBit; }
void SetPrevUsed(BlockHeader* block) { block->size &= ~kPrevFreeBit; }

BlockHeader* FromPtr(const void* ptr)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) - kBlockStartOffset);
}

void* ToPtr(const BlockHeader* block)
{
    return const_cast<char*>(reinterpret_cast<const char*>(block)) + kBlockStartOffset;
}

BlockHeader* OffsetToBlock(const void* ptr, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(ptr)) + offset);
}

BlockHeader* NextPhysical(const BlockHeader* block)
{
    // The next size word lies BlockSize bytes past the user pointer, and its header starts 8 bytes
    // earlier. Must not be called on the sentinel, whose size 0 leads nowhere.
    return OffsetToBlock(ToPtr(block), (ptrdiff_t)BlockSize(block) - (ptrdiff_t)TlsfLimits::kBlockOverhead);
}

BlockHeader* LinkNext(BlockHeader* block)
{
    BlockHeader* next = NextPhysical(block);
    next->prevPhysical = block;
    return next;
}

// Records the free state in both places that hold it: the block's own bit and the next block's
// previous-free bit. The back pointer goes into the last 8 bytes of the block, which the user no
// longer owns.
void MarkAsFree(BlockHeader* block)
{
    BlockHeader* next = LinkNext(block);
    SetPrevFree(next);
    SetFree(block);
}

void MarkAsUsed(BlockHeader* block)
{
    SetPrevUsed(NextPhysical(block));
    SetUsed(block);
}

// 0 for a request that no block can serve.
size_t AdjustRequestSize(size_t size)
{
    if (size == 0 || size >= TlsfLimits::kLargestBlock)
        return 0;
    // Example: 13 is aligned to 16 and then raised to 24, while 100 becomes 104. Sizes stay
    // multiples of 8, which leaves the two low bits free for flags.
    const size_t aligned = AlignUp(size, TlsfLimits::kAlignSize);
    return aligned < TlsfLimits::kSmallestBlock ? TlsfLimits::kSmallestBlock : aligned;
}

// Finds the list whose range contains the size. Below 256 the lists step by 8, so 40 gives (0, 5).
// For 1000 the highest bit is 9: 1000 >> 4 is 62, and clearing the leading bit 32 gives sl = 30,
// with fl = 9 - 7 = 2.
void MappingInsert(size_t size, int* fl, int* sl)
{
    if (size < kSmallBlockSize)
    {
        *fl = 0;
        *sl = (int)(size / (kSmallBlockSize / kSlIndexCount));
        return;
    }
    const int highest = HighestBit(size);
    *sl = (int)(size >> (highest - kSlIndexCountLog2)) ^ (1 << kSlIndexCountLog2);
    *fl = highest - (kFlIndexShift - 1);
}

// Rounds the size up to the next list start so that any block of the chosen
// list serves it.
void MappingSearch(size_t size, int* fl, int* sl)
{
    // Example: 1000 becomes 1015 and maps to (2, 31), whose blocks start at 1008. Without the
    // rounding, list (2, 30) could offer a block of 992 bytes. Aligned sizes below 256 keep their
    // list, since there a list holds one exact size.
    if (size >= (size_t(1) << kSlIndexCountLog2))
        size += (size_t(1) << (HighestBit(size) - kSlIndexCountLog2)) - 1;
    MappingInsert(size, fl, sl);
}

BlockHeader* SearchSuitableBlock(Control* control, int* fl, int* sl)
{
    // Rounding up in MappingSearch can carry a request near the limit past the last class, where
    // no list exists.
    if (*fl >= kFlIndexCount)
        return nullptr;
    // Keeps the lists from sl upwards in this class.
    uint32_t slMap = control->slBitmap[*fl] & (~0u << *sl);
    if (slMap == 0)
    {
        // Nothing fits in this class, but a block of any higher class is large enough, so the
        // lowest non-empty class and its lowest list give the closest fit.
        const uint32_t flMap = *fl + 1 >= 32 ? 0 : control->flBitmap & (~0u << (*fl + 1));
        if (flMap == 0)
            return nullptr;
        *fl = LowestBit(flMap);
        slMap = control->slBitmap[*fl];
    }
    *sl = LowestBit(slMap);
    return control->blocks[*fl][*sl];
}

void RemoveFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    // Unlinks without testing for the list ends, as nullBlock absorbs the writes there. fl and sl
    // must name the list the block is in, or the head and bitmaps go stale.
    BlockHeader* prev = block->prevFree;
    BlockHeader* next = block->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (control->blocks[fl][sl] == block)
    {
        control->blocks[fl][sl] = next;
        if (next == &control->nullBlock)
        {
            // The list is now empty. The class bit may be cleared only once the whole class is
            // empty, because the search trusts a set class bit to find a list.
            control->slBitmap[fl] &= ~(1u << sl);
            if (control->slBitmap[fl] == 0)
                control->flBitmap &= ~(1u << fl);
        }
    }
}

void InsertFreeBlock(Control* control, BlockHeader* block, int fl, int sl)
{
    // The stored head of an empty list may be garbage, so the bitmap decides whether to read it.
    BlockHeader* current =
        (control->slBitmap[fl] & (1u << sl)) != 0 ? control->blocks[fl][sl] : &control->nullBlock;
    block->nextFree = current;
    block->prevFree = &control->nullBlock;
    current->prevFree = block;
    control->blocks[fl][sl] = block;
    control->flBitmap |= 1u << fl;
    control->slBitmap[fl] |= 1u << sl;
}

void RemoveBlock(Control* control, BlockHeader* block)
{
    int fl, sl;
    // The list follows from the present size, so a block must be removed before its size changes.
    MappingInsert(BlockSize(block), &fl, &sl);
    RemoveFreeBlock(control, block, fl, sl);
}

void InsertBlock(Control* control, BlockHeader* block)
{
    int fl, sl;
    MappingInsert(BlockSize(block), &fl, &sl);
    InsertFreeBlock(control, block, fl, sl);
}

bool CanSplit(const BlockHeader* block, size_t size)
{
    // The surplus must hold a size word and a smallest block, 32 bytes together. A request of 104
    // splits a block of 136 but takes one of 128 whole.
    return BlockSize(block) >= TlsfLimits::kSplitThreshold + size;
}

// Cuts the block after size bytes and returns the rest, marked free but in no list. Example: 1000
// bytes cut at 104 leave 1000 - 104 - 8 = 888. The rest's previous-free bit is still whatever the
// memory held, so the caller has to set or clear it.
BlockHeader* Split(BlockHeader* block, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(ToPtr(block), (ptrdiff_t)size - (ptrdiff_t)TlsfLimits::kBlockOverhead);
    const size_t remainingSize = BlockSize(block) - (size + TlsfLimits::kBlockOverhead);
    SetBlockSize(remaining, remainingSize);
    SetBlockSize(block, size);
    MarkAsFree(remaining);
    return remaining;
}

BlockHeader* Absorb(BlockHeader* prev, BlockHeader* block)
{
    // The swallowed size word becomes usable memory, hence the extra 8 bytes. Both summands are
    // multiples of 8, so prev keeps its flags. The block behind must then point back to prev.
    prev->size += BlockSize(block) + TlsfLimits::kBlockOverhead;
    LinkNext(prev);
    return prev;
}

BlockHeader* MergePrev(Control* control, BlockHeader* block)
{
    // prevPhysical is meaningful only under this flag; otherwise those bytes are user data of the
    // block before.
    if (IsPrevFree(block))
    {
        BlockHeader* prev = block->prevPhysical;
        RemoveBlock(control, prev);
        block = Absorb(prev, block);
    }
    return block;
}

BlockHeader* MergeNext(Control* control, BlockHeader* block)
{
    BlockHeader* next = NextPhysical(block);
    // The sentinel is marked used, so a merge never runs past the pool's end.
    if (IsFree(next))
    {
        RemoveBlock(control, next);
        block = Absorb(block, next);
    }
    return block;
}

// Returns the surplus of a block that is already off its list but still marked free. The rest
// needs no merge, because the block behind a free one is in use.
void TrimFree(Control* control, BlockHeader* block, size_t size)
{
    if (CanSplit(block, size))
    {
        BlockHeader* remaining = Split(block, size);
        LinkNext(block);
        SetPrevFree(remaining);
        InsertBlock(control, remaining);
    }
}

// Here the block stays in use, so what follows the cut may be a free block, and the rest must be
// merged with it before it is listed.
void TrimUsed(Control* control, BlockHeader* block, size_t size)
{
    if (CanSplit(block, size))
    {
        BlockHeader* remaining = Split(block, size);
        SetPrevUsed(remaining);
        remaining = MergeNext(control, remaining);
        InsertBlock(control, remaining);
    }
}

void* PrepareUsed(Control* control, BlockHeader* block, size_t size)
{
    if (block == nullptr)
        return nullptr;
    // Trimming comes first, so that MarkAsUsed clears the previous-free bit in the block that
    // finally follows.
    TrimFree(control, block, size);
    MarkAsUsed(block);
    return ToPtr(block);
}

Control* ToControl(tlsf_t tlsf) { return static_cast<Control*>(tlsf); }

// The first block of the pool that follows the control structure.
BlockHeader* FirstBlock(tlsf_t tlsf)
{
    // The header starts 8 bytes inside the control structure. Its prevPhysical therefore overlaps
    // that structure and must not be used, which the cleared previous-free bit ensures.
    return OffsetToBlock(static_cast<char*>(tlsf) + tlsf_size(), -(ptrdiff_t)TlsfLimits::kBlockOverhead);
}

void PrintBlock(void* ptr, size_t size, int used, void*)
{
    printf_console("\t%p %s size: %x (%p)\n", ptr, used ? "used" : "free", (unsigned)size, (void*)FromPtr(ptr));
}
}

size_t tlsf_size()
{
    return AlignUp(sizeof(Control), TlsfLimits::kAlignSize);
}

size_t tlsf_pool_overhead()
{
    // One size word for the first block and one for the sentinel.
    return 2 * TlsfLimits::kBlockOverhead;
}

tlsf_t tlsf_create(void* mem, size_t bytes)
{
    const size_t lowest = tlsf_size() + tlsf_pool_overhead() + TlsfLimits::kSmallestBlock;
    const size_t highest = tlsf_size() + tlsf_pool_overhead() + TlsfLimits::kLargestBlock;
    if (bytes < lowest || bytes > highest)
    {
        printf_console("tlsf_create: Pool size must be between %u and %u bytes.\n", (unsigned)lowest, (unsigned)highest);
        return nullptr;
    }

    Control* control = static_cast<Control*>(mem);
    // The list heads are left unwritten; clearing the bitmaps is enough to make the lists empty.
    control->nullBlock.nextFree = &control->nullBlock;
    control->nullBlock.prevFree = &control->nullBlock;
    control->flBitmap = 0;
    for (int fl = 0; fl < kFlIndexCount; ++fl)
        control->slBitmap[fl] = 0;

    // Up to 7 trailing bytes are dropped here to keep block sizes multiples of 8.
    const size_t poolBytes = AlignDown(bytes - tlsf_size() - tlsf_pool_overhead(), TlsfLimits::kAlignSize);
    BlockHeader* block = FirstBlock(control);
    block->size = poolBytes;
    SetFree(block);
    SetPrevUsed(block);
    InsertBlock(control, block);

    // The sentinel has just a size word. Its previous-free bit must match the free block before
    // it, or freeing and checking would disagree with the lists.
    BlockHeader* sentinel = LinkNext(block);
    sentinel->size = 0;
    SetUsed(sentinel);
    SetPrevFree(sentinel);
    return control;
}

// The heap lives wholly inside the caller's memory and owns nothing else to release.
void tlsf_destroy(tlsf_t)
{
}

namespace
{
// Puts replacement at the head of list (fl, sl) in the place of the head,
// which `after` followed, when both belong to that list: what removing the
// one and inserting the other at the head does, without touching the
// bitmaps.
void ReplaceHead(Control* control, BlockHeader* replacement, BlockHeader* after, int fl, int sl)
{
    // The list stays non-empty, which is why the bitmaps remain right. `after` may be nullBlock.
    replacement->nextFree = after;
    replacement->prevFree = &control->nullBlock;
    after->prevFree = replacement;
    control->blocks[fl][sl] = replacement;
}
}

void* tlsf_malloc(tlsf_t tlsf, size_t bytes)
{
    Control* control = ToControl(tlsf);
    const size_t adjusted = AdjustRequestSize(bytes);
    if (adjusted == 0)
        return nullptr;
    int fl = 0, sl = 0;
    MappingSearch(adjusted, &fl, &sl);
    BlockHeader* block = SearchSuitableBlock(control, &fl, &sl);
    if (block == nullptr || block == &control->nullBlock)
        return nullptr;
    // Carving a request off a large block mostly leaves a rest of the same
    // list: the rest then takes the block's place at the head.
    if (CanSplit(block, adjusted))
    {
        int restFl, restSl;
        // Example: 104 bytes from a block of 100000 leave 99888, and both sizes map to list (9,
        // 16). The block found is its list's head, as ReplaceHead requires.
        MappingInsert(BlockSize(block) - adjusted - TlsfLimits::kBlockOverhead, &restFl, &restSl);
        if (restFl == fl && restSl == sl)
        {
            BlockHeader* after = block->nextFree;
            BlockHeader* remaining = Split(block, adjusted);
            LinkNext(block);
            SetPrevFree(remaining);
            ReplaceHead(control, remaining, after, fl, sl);
            // Also clears the previous-free bit set on the rest just above.
            MarkAsUsed(block);
            return ToPtr(block);
        }
    }
    RemoveFreeBlock(control, block, fl, sl);
    return PrepareUsed(control, block, adjusted);
}

void tlsf_free(tlsf_t tlsf, void* ptr)
{
    if (ptr == nullptr)
        return;
    Control* control = ToControl(tlsf);
    BlockHeader* block = FromPtr(ptr);
    // The block is marked first and listed last: merging may change its size and start address,
    // and the list depends on the size.
    MarkAsFree(block);
    block = MergePrev(control, block);
    BlockHeader* next = NextPhysical(block);
    if (IsFree(next))
    {
        // A block freed before a large free one (the rest of its pool, say)
        // mostly joins it without leaving that one's list: the joined
        // block then takes its place when it heads the list.
        int fl, sl, joinedFl, joinedSl;
        MappingInsert(BlockSize(next), &fl, &sl);
        MappingInsert(BlockSize(block) + BlockSize(next) + TlsfLimits::kBlockOverhead, &joinedFl, &joinedSl);
        // The shortcut needs next to be the head, because ReplaceHead does not mend the links of a
        // predecessor.
        if (control->blocks[fl][sl] == next && joinedFl == fl && joinedSl == sl)
        {
            BlockHeader* after = next->nextFree;
            block = Absorb(block, next);
            ReplaceHead(control, block, after, fl, sl);
            return;
        }
        RemoveFreeBlock(control, next, fl, sl);
        block = Absorb(block, next);
    }
    InsertBlock(control, block);
}

void* tlsf_realloc(tlsf_t tlsf, void* ptr, size_t size)
{
    if (ptr != nullptr && size == 0)
    {
        tlsf_free(tlsf, ptr);
        return nullptr;
    }
    if (ptr == nullptr)
        return tlsf_malloc(tlsf, size);

    Control* control = ToControl(tlsf);
    const size_t adjusted = AdjustRequestSize(size);
    if (adjusted == 0)
        return nullptr;
    BlockHeader* block = FromPtr(ptr);
    BlockHeader* next = NextPhysical(block);
    const size_t current = BlockSize(block);
    // What the block would hold after swallowing its neighbour, size word included. It counts only
    // if that neighbour is free.
    const size_t combined = current + BlockSize(next) + TlsfLimits::kBlockOverhead;

    if (adjusted > current && (!IsFree(next) || adjusted > combined))
    {
        // Moves when the block cannot grow in place. If no new block is found, the old one stays
        // valid and untouched, and null is returned.
        void* moved = tlsf_malloc(tlsf, size);
        if (moved != nullptr)
        {
            memcpy(moved, ptr, current < size ? current : size);
            tlsf_free(tlsf, ptr);
        }
        return moved;
    }
    if (adjusted > current)
    {
        // The block behind the swallowed one still carries the previous-free bit, which MarkAsUsed
        // clears.
        MergeNext(control, block);
        MarkAsUsed(block);
    }
    // Serves growing and shrinking alike. Example: 104 bytes joined with a free 200 make 312; for
    // an adjusted size of 152 the other 152 go back to the lists.
    TrimUsed(control, block, adjusted);
    return ptr;
}

size_t tlsf_block_size(void* ptr)
{
    return ptr == nullptr ? 0 : BlockSize(FromPtr(ptr));
}

void tlsf_walk_heap(tlsf_t tlsf, tlsf_walker walker, void* user)
{
    if (walker == nullptr)
        walker = PrintBlock;
    BlockHeader* block = FirstBlock(tlsf);
    while (block != nullptr && !IsLast(block))
    {
        walker(ToPtr(block), BlockSize(block), !IsFree(block), user);
        // The size word is read again after the walker returns, so the walker must not free or
        // resize the block it is shown.
        block = NextPhysical(block);
    }
}

int tlsf_check_heap(tlsf_t tlsf)
{
    Control* control = ToControl(tlsf);
    int status = 0;
    auto check = [&status](bool sound) { if (!sound) --status; };

    for (int fl = 0; fl < kFlIndexCount; ++fl)
    {
        for (int sl = 0; sl < kSlIndexCount; ++sl)
        {
            const bool flBit = (control->flBitmap & (1u << fl)) != 0;
            const bool slBit = (control->slBitmap[fl] & (1u << sl)) != 0;
            BlockHeader* block = slBit ? control->blocks[fl][sl] : &control->nullBlock;
            check(flBit || !slBit);
            check(slBit == (block != &control->nullBlock));
            // First pass: a listed block must be free, have used neighbours, be known as free to
            // the next block, and sit in the list its size maps to.
            for (; block != &control->nullBlock; block = block->nextFree)
            {
                int blockFl, blockSl;
                check(IsFree(block));
                check(!IsPrevFree(block));
                check(!IsFree(NextPhysical(block)));
                check(IsPrevFree(NextPhysical(block)));
                check(BlockSize(block) >= TlsfLimits::kSmallestBlock);
                MappingInsert(BlockSize(block), &blockFl, &blockSl);
                check(blockFl == fl && blockSl == sl);
            }
        }
    }

    // Second pass, in address order: the previous-free bit must repeat the state of the block
    // before. The test precedes the exit, so the sentinel's bit is checked too.
    bool previousFree = false;
    for (BlockHeader* block = FirstBlock(tlsf);; block = NextPhysical(block))
    {
        check(IsPrevFree(block) == previousFree);
        if (IsLast(block))
            break;
        previousFree = IsFree(block);
    }
    return status;
}
