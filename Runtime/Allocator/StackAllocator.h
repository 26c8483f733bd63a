// StackAllocator: temporary memory bumped from one block and popped on
// release; what does not fit overflows into the allocator of
// kMemTempOverflow. Used by one thread at a time, without a lock.
//
// Each allocation is preceded by a header of 8 bytes rounded up to its
// alignment; the 64-bit word just before the user pointer holds the
// distance back to the previous top (to the block start when there is
// none) in its low half and the size word (size << 1, bit 0 set once
// released) in its high half.
//
// The top is not kept in a field. What is kept is the place where the next
// push of a header of 16 bytes at 16 puts its user pointer (the top's end
// rounded up to 16, plus 16), and the distance word of that future header
// already holds the distance back to the top. A push writes the distance
// word of the header after it, so that the next push finds its own in
// place; a release of the top only moves the place back to the released
// pointer, whose header holds the distance to the top below it. The block
// has room past its end for the last such word.
//
// That holds while every live header is of 16 bytes at 16 and keeps the
// statistics word of its time. Anything else (a release or resize below
// the top, another alignment, a resize waiting for the stack to empty)
// turns the inline paths off until the stack is empty again: the top is
// then kept in a field, and the next push's distance word is 0, which
// leads to no top an inline release could match.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/BaseAllocator.h"

class MemoryManager;

class StackAllocator final : public BaseAllocator
{
public:
    // The overflow goes through `manager` (null: the process-wide one).
    StackAllocator(size_t blockSize, const char* name, MemoryManager* manager = nullptr);
    ~StackAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool Contains(const void* p) override;
    size_t GetPtrSize(const void* p) const override;
    // Grows the block after an overflow, once the stack is empty again.
    void FrameMaintenance(bool cleanup) override;

    // The common cases, inline for the memory manager's entry points: an
    // allocation aligned to 16 that fits the block, and the release of the
    // top when nothing below it waits to be reclaimed; anything else takes
    // the general path.
    __attribute__((always_inline)) void* AllocateInline(size_t size, int align)
    {
        if (void* p = TryAllocateInline(size, align))
            return p;
        return StackAllocator::Allocate(size, align);
    }
    // The same without the general path: null when it would be needed.
    __attribute__((always_inline)) void* TryAllocateInline(size_t size, int align)
    {
        if (align != 16 || size > AllocationHeader::kMaxSize)
            return nullptr;
        // (size + header) rounded up to 16: the room from the aligned start
        // to the next aligned start, and so from this user pointer to the
        // next one.
        // Without a block the limit is null, below any sum.
        // The header's distance word is in place (see above).
        char* const user = m_NextUser;
        const size_t span = (size + 16 + 15) & ~size_t(15);
        char* const next = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(user) + span);
        // Below the mark the push fits and cannot raise the peak; above
        // it, it may do either, or the inline paths are off.
        const bool aboveMark = next > m_InlinePushMark;
        if (aboveMark && (next > m_NextUserLimit || !m_InlineRelease))
            return nullptr;
        const uint64_t live = m_Live.load(std::memory_order_relaxed);
        // The whole header in one store: the statistics word, then the
        // distance word as it is with the size word above it.
        const uint64_t sizeAndDistance = uint64_t(size) << 33 | AllocationHeader::LoadWord(user - 8);
        StoreHeader(user, live, sizeAndDistance);
        AllocationHeader::StoreWord(next - 8, uint32_t(span));
        m_NextUser = next;
        const uint64_t after = live + (uint64_t(size) * kBytesUnit | kOneAllocation);
        m_Live.store(after, std::memory_order_relaxed);
        if (aboveMark)
            RaisePeak(after);
        return user;
    }
    // False when p is not such a top; nothing is released then. The
    // statistics go back to the word the top's header kept, so that a run
    // of releases does not wait on each other's counts, and the peak was
    // raised by the pushes.
    // Neither null nor the block start (the empty stack's top) is a user
    // pointer, nor the next push's place, the top while the inline paths
    // are off or there is no block (see above and SetBlock).
    __attribute__((always_inline)) bool ReleaseTopInline(void* p)
    {
        if (p != NextPushTop())
            return false;
        char* user = static_cast<char*>(p);
        // Every live header is of 16 bytes at 16 (or the inline release is
        // off): the top's place is where the next push goes, and its
        // distance word leads to the top below it.
        m_NextUser = user;
        m_Live.store(LiveBefore(user), std::memory_order_relaxed);
        return true;
    }
    size_t GetPeakAllocatedMemorySize() const override;

    size_t GetAllocatedMemorySize() const override { return LiveBytes(m_Live.load(std::memory_order_relaxed)); }
    size_t GetNumberOfAllocations() const override
    {
        return size_t(m_Live.load(std::memory_order_relaxed) & (kBytesUnit - 1));
    }
    size_t GetBookKeepingMemoryUsage() const override { return kHeaderOverhead * GetNumberOfAllocations(); }
    size_t GetAllocatorSizeTotalUsed() const override
    {
        return GetAllocatedMemorySize() + GetBookKeepingMemoryUsage();
    }

    // Resizes the block; while allocations are live, once the stack is empty.
    void SetBlockSize(size_t blockSize);
    bool IsOverflowAllocation(const void* p);

    bool IsEmpty() const { return Top() == m_Block; }
    bool IsTop(const void* p) const { return p != nullptr && p == Top() && p != m_Block; }
    bool InBlock(const void* p) const { return p >= m_Block && p < m_Block + m_BlockSize; }
    // In the block, or the top of no size at its very end, one past its
    // last byte: the stack's either way.
    bool OnStack(const void* p) const { return InBlock(p) || IsTop(p); }
    size_t GetBlockSize() const { return m_BlockSize; }
    uint64_t GetOverflowSize() const { return m_OverflowSize; }
    uint64_t GetOverflowPeak() const { return m_OverflowPeak; }

    // The block size FrameMaintenance picks for an overflow peak.
    static size_t GrownBlockSize(size_t blockSize, uint64_t overflowPeak);

private:
    static constexpr size_t kHeaderOverhead = 8;
    // Room past the block's end for the distance word of the header after
    // an allocation that ends there (16 bytes past the end at most), and
    // for the first one in a block of a few bytes.
    static constexpr size_t kBlockSlack = 32;

    BaseAllocator* OverflowAllocator() const;
    // The top as the next push's distance word gives it: the most recent
    // live allocation, the block start when empty.
    __attribute__((always_inline)) char* NextPushTop() const
    {
        return m_NextUser - AllocationHeader::LoadWord(m_NextUser - 8);
    }
    char* Top() const { return m_InlineRelease ? NextPushTop() : m_Top; }
    // The end of the top allocation (the block start when empty).
    static char* EndOf(char* top, char* block) { return top != block ? top + (SizeWord(top) >> 1) : block; }
    char* TopEnd() const { return EndOf(Top(), m_Block); }
    static char* AlignUp16(char* p)
    {
        return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + 15) & ~uintptr_t(15));
    }
    // Makes top the top: the next push goes to its end rounded up to 16,
    // plus 16, and finds there the distance back to it (0 while the inline
    // paths are off).
    void SetTop(char* top)
    {
        m_NextUser = AlignUp16(EndOf(top, m_Block)) + 16;
        SetNextPushDistance(top);
    }
    void SetNextPushDistance(char* top)
    {
        if (m_InlineRelease)
            AllocationHeader::StoreWord(m_NextUser - 8, uint32_t(m_NextUser - top));
        else
        {
            m_Top = top;
            AllocationHeader::StoreWord(m_NextUser - 8, 0);
        }
    }
    // Turns the inline paths off (see above) until the stack is empty.
    void StopInlinePaths()
    {
        if (!m_InlineRelease)
            return;
        char* const top = NextPushTop();
        m_InlineRelease = false;
        SetNextPushDistance(top);
        SetInlinePushMark();
    }
    // The highest next user pointer of an inline push that fits and leaves
    // the peak where it is: the live bytes of the block lie apart below
    // the next user pointer, so they are fewer than its distance from the
    // block start. Null while the inline paths are off.
    void SetInlinePushMark()
    {
        const uintptr_t peakEnd =
            reinterpret_cast<uintptr_t>(m_Block) + LiveBytes(m_PeakLive.load(std::memory_order_relaxed));
        m_InlinePushMark = m_InlineRelease ? reinterpret_cast<char*>(std::min(
                                                 peakEnd, reinterpret_cast<uintptr_t>(m_NextUserLimit)))
                                           : nullptr;
    }
    // Makes user the new top, its header written before it; nextUser is the
    // user pointer of a push after it (the new top's end rounded up to 16,
    // plus 16). A header of 16 bytes at 16 also keeps the statistics word
    // of the time before it (LiveBefore), which the release of the top
    // puts back; any other leaves the releases to the general path until
    // the stack is empty again.
    void Push(char* user, size_t size, char* nextUser, bool keepsLive)
    {
        const uint64_t live = m_Live.load(std::memory_order_relaxed);
        const uint64_t header = uint64_t(uint32_t(user - Top())) | uint64_t(size) * kBytesUnit;
        if (keepsLive)
            memcpy(user - 16, &live, sizeof(live));
        else
            StopInlinePaths();
        memcpy(user - 8, &header, sizeof(header));
        m_NextUser = nextUser;
        SetNextPushDistance(user);
        const uint64_t after = live + (uint64_t(size) * kBytesUnit | kOneAllocation);
        m_Live.store(after, std::memory_order_relaxed);
        RaisePeak(after);
    }
    // A push counts with one add: the size shifted into the size word's
    // place is also the size in the statistics word's units, plus one
    // allocation. The peak is kept as a whole statistics word: the bytes
    // are its high bits, so the largest word has the most bytes. It is
    // raised by the pushes, where the word is at hand; an inline push below
    // the mark leaves it.
    void RaisePeak(uint64_t live)
    {
        if (live > m_PeakLive.load(std::memory_order_relaxed))
        {
            m_PeakLive.store(live, std::memory_order_relaxed);
            SetInlinePushMark();
        }
    }
    // The 16 bytes before user as one store (a header of 16 bytes at 16):
    // the statistics word, then the distance and size words.
    __attribute__((always_inline)) static void StoreHeader(char* user, uint64_t live, uint64_t sizeAndDistance)
    {
        typedef uint64_t HeaderWords __attribute__((vector_size(16)));
        const HeaderWords words = {live, sizeAndDistance};
        memcpy(user - 16, &words, sizeof(words));
    }
    static uint64_t LiveBefore(const char* user)
    {
        uint64_t live;
        memcpy(&live, user - 16, sizeof(live));
        return live;
    }
    // The block and its end changed.
    void SetBlock(char* block, size_t blockSize)
    {
        m_Block = block;
        m_InlineRelease = block != nullptr;
        m_BlockSize = block != nullptr ? blockSize : 0;
        m_TotalReservedMemory.Set(m_BlockSize);
        if (block != nullptr)
        {
            m_NextUserLimit = block + blockSize + 16;
            SetTop(block);
        }
        else
        {
            // Without a block no push fits (the limit is below any next
            // user pointer), and the next push's place is past a distance
            // word of 0, the inline paths off.
            m_NextUserLimit = nullptr;
            m_Top = nullptr;
            m_NextUser = const_cast<char*>(kNoBlockWord) + 8;
        }
        SetInlinePushMark();
    }
    // A block of blockSize with the slack past it, new or resized (null when
    // the size is too large or the memory is not there).
    static char* NewBlock(size_t blockSize);
    static char* ResizedBlock(char* block, size_t blockSize);
    static constexpr char kNoBlockWord[8] = {};
    // The statistics of the allocations in the block live in one word: the
    // count in the low 33 bits and the requested bytes above them (both are
    // bounded by the block size, below 2^31), so that an allocation changes
    // one word; the header overhead follows from the count. Only this
    // thread writes it; other threads read it for the sums of all stacks.
    static constexpr uint64_t kOneAllocation = 1;
    static constexpr uint64_t kBytesUnit = uint64_t(1) << 33;
    static size_t LiveBytes(uint64_t live) { return size_t(live / kBytesUnit); }
    void CountRelease(size_t size)
    {
        const uint64_t live = m_Live.load(std::memory_order_relaxed);
        m_Live.store(live - kOneAllocation - uint64_t(size) * kBytesUnit, std::memory_order_relaxed);
    }
    void CountResize(size_t oldSize, size_t size)
    {
        const uint64_t before = m_Live.load(std::memory_order_relaxed);
        const uint64_t live = before - uint64_t(oldSize) * kBytesUnit + uint64_t(size) * kBytesUnit;
        m_Live.store(live, std::memory_order_relaxed);
        RaisePeak(live);
    }
    // The block start for none (the empty stack's top).
    static char* PreviousTop(char* user) { return user - AllocationHeader::LoadWord(user - 8); }
    static uint32_t SizeWord(const void* user) { return AllocationHeader::LoadWord(static_cast<const char*>(user) - 4); }
    static void SetSizeWord(void* user, uint32_t word) { AllocationHeader::StoreWord(static_cast<char*>(user) - 4, word); }

    char* m_Block;
    size_t m_BlockSize;
    // The block end plus 16: the highest next user pointer that fits.
    char* m_NextUserLimit = nullptr;
    char* m_InlinePushMark = nullptr;   // see SetInlinePushMark
    // Where the next push of a header of 16 bytes at 16 puts its user
    // pointer; the distance word before it leads back to the top.
    char* m_NextUser = nullptr;
    char* m_Top = nullptr;   // the top while the inline paths are off
    std::atomic<uint64_t> m_Live{0};
    std::atomic<uint64_t> m_PeakLive{0};   // the largest m_Live so far
    size_t m_MarkedCount = 0;   // released allocations still below the top
    // Whether the inline paths are on: every live header is of 16 bytes at
    // 16 and holds the statistics word of its time (see above).
    bool m_InlineRelease = true;
    uint64_t m_OverflowSize = 0;
    uint64_t m_OverflowPeak = 0;
    // A resize asked for while the stack was in use.
    static constexpr size_t kNoPendingBlockSize = ~size_t(0);
    size_t m_PendingBlockSize = kNoPendingBlockSize;
    MemoryManager* m_Manager;
};
