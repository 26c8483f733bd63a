// The per-thread stack of temporary memory.
#include "Runtime/Allocator/StackAllocator.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
// Offsets to the previous top and sizes within the block must fit the
// 32-bit header words.
constexpr size_t kMaxBlockSize = AllocationHeader::kMaxSize;
constexpr size_t kOneMegabyte = 0x100000;

// Works for powers of two only, since the mask clears the low bits: with 16, 0x1009 becomes 0x1010
// and 0x1010 stays.
char* AlignUp(char* p, size_t align)
{
    return reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(p) + align - 1) & ~(uintptr_t)(align - 1));
}

// Gives at least 16 and fills up to a multiple of 16: 0 and 4 give 16, 32 stays 32.
int OverflowAlignment(int align)
{
    return ((std::max(align, 1) - 1) | 15) + 1;
}
}

char* StackAllocator::NewBlock(size_t blockSize)
{
    return blockSize <= kMaxBlockSize
               ? static_cast<char*>(MemoryManager::LowLevelAllocate(blockSize + kBlockSlack))
               : nullptr;
}

char* StackAllocator::ResizedBlock(char* block, size_t blockSize)
{
    if (block == nullptr)
        return NewBlock(blockSize);
    return blockSize <= kMaxBlockSize
               ? static_cast<char*>(MemoryManager::LowLevelReallocate(block, blockSize + kBlockSlack))
               : nullptr;
}

StackAllocator::StackAllocator(size_t blockSize, const char* name, MemoryManager* manager)
    : BaseAllocator(name), m_Block(nullptr), m_BlockSize(0), m_Manager(manager)
{
    // A failed block is no error here: the block size becomes 0, so Allocate sends each request to
    // the overflow allocator.
    SetBlock(NewBlock(blockSize), blockSize);
}

StackAllocator::~StackAllocator()
{
    MemoryManager::LowLevelFree(m_Block);
}

BaseAllocator* StackAllocator::OverflowAllocator() const
{
    return (m_Manager ? *m_Manager : GetMemoryManager()).GetAllocator(kMemTempOverflow);
}

void* StackAllocator::Allocate(size_t size, int align)
{
    // The 8 header bytes rounded up to the alignment: 8 for an alignment of 4, 16 for 16, 32 for
    // 32.
    const size_t header = (kHeaderOverhead + align - 1) & ~(size_t)(align - 1);
    char* aligned = AlignUp(TopEnd(), align);
    const size_t offset = aligned - m_Block;
    // The offset is compared first, so that the subtraction after it cannot wrap. With an
    // alignment of 16, 20 bytes in an empty aligned block need 48: the user pointer lands at 16,
    // the data ends at 36, and the next user pointer is 64.
    if (size <= AllocationHeader::kMaxSize && offset < m_BlockSize &&
        m_BlockSize - offset >= ((size + header + align - 1) & ~(size_t)(align - 1)))
    {
        char* user = aligned + header;
        Push(user, size, AlignUp(user + size, 16) + 16, header == 16);
        return user;
    }

    BaseAllocator* overflow = OverflowAllocator();
    void* p = overflow->Allocate(size, OverflowAlignment(align));
    if (p == nullptr)
        return nullptr;
    // Counts what the overflow allocator reports, not the size asked for, because Deallocate can
    // only subtract the reported size. FrameMaintenance sizes the next block from the peak.
    m_OverflowSize += overflow->GetPtrSize(p);
    m_OverflowPeak = std::max(m_OverflowPeak, m_OverflowSize);
    return p;
}

void StackAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    char* user = static_cast<char*>(p);
    if (IsTop(user))
    {
        CountRelease(SizeWord(user) >> 1);
        char* top = PreviousTop(user);
        // With A, B and C pushed in that order, releasing B only marks it; releasing C then pops
        // both and stops at A. Marked blocks left the statistics when they were marked, so they
        // are not counted again. The block start has no header, hence the test for it first.
        while (top != m_Block && (SizeWord(top) & 1u))
        {
            top = PreviousTop(top);
            --m_MarkedCount;
        }
        SetTop(top);
        if (top == m_Block)
        {
            // SetTop has already made the stack empty, so this call resizes at once instead of
            // putting the size off again.
            if (m_PendingBlockSize != kNoPendingBlockSize)
                SetBlockSize(m_PendingBlockSize);
            // Empty: the inline paths are back (a new block has them on).
            if (!m_InlineRelease)
            {
                // Must be set before the two calls below: with the flag off, SetTop would store a
                // distance of 0 and the mark would stay null.
                m_InlineRelease = true;
                SetTop(m_Block);
                SetInlinePushMark();
            }
        }
        return;
    }
    if (InBlock(user))
    {
        CountRelease(SizeWord(user) >> 1);
        // The space comes back only when everything above is released. An inline release would pop
        // just one block and could leave this marked one as the top, so the inline paths go off.
        SetSizeWord(user, SizeWord(user) | 1u);
        ++m_MarkedCount;
        StopInlinePaths();
        return;
    }
    BaseAllocator* overflow = OverflowAllocator();
    // A block of the overflow allocator that this stack never handed out
    // must not drive the figure below zero.
    m_OverflowSize -= std::min<uint64_t>(m_OverflowSize, overflow->GetPtrSize(p));
    overflow->Deallocate(p);
}

void* StackAllocator::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    char* user = static_cast<char*>(p);
    if (!OnStack(user))
    {
        BaseAllocator* overflow = OverflowAllocator();
        // Read before the call, since p may no longer be valid after it.
        const size_t oldSize = overflow->GetPtrSize(p);
        void* moved = overflow->Reallocate(p, size, OverflowAlignment(align));
        if (moved == nullptr)
            return nullptr;
        m_OverflowSize -= std::min<uint64_t>(m_OverflowSize, oldSize);
        m_OverflowSize += overflow->GetPtrSize(moved);
        m_OverflowPeak = std::max(m_OverflowPeak, m_OverflowSize);
        return moved;
    }

    const uint32_t word = SizeWord(user);
    const size_t oldSize = word >> 1;
    const size_t offset = AlignUp(TopEnd(), align) - m_Block;
    // The size the top could grow to. In a block of 1024, a top of 100 bytes ending at 116 has its
    // end rounded up to 128, which leaves 100 + 1024 - 128 = 996. With the rounded end past the
    // block, only shrinking is possible.
    const size_t room = offset > m_BlockSize ? oldSize : oldSize + m_BlockSize - offset;
    const bool aligned = (reinterpret_cast<uintptr_t>(user) & (uintptr_t)(align - 1)) == 0;
    const bool top = IsTop(user);
    // Only the top can grow in place; a block below it has a neighbour after it and can at most
    // shrink.
    if ((top || oldSize >= size) && aligned && size < room)
    {
        // Written before SetTop, which reads the size to find where the next push goes.
        SetSizeWord(user, (uint32_t)(size << 1) | (word & 1u));
        if (top)
            SetTop(user);
        else
            StopInlinePaths();
        CountResize(oldSize, size);
        return user;
    }

    void* moved = Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    // The old block is still live while the new one is taken, so the two do not overlap, and a
    // failed allocation leaves the old one untouched.
    memcpy(moved, user, std::min(oldSize, size));
    Deallocate(user);
    return moved;
}

size_t StackAllocator::GetPeakAllocatedMemorySize() const
{
    return std::max(LiveBytes(m_PeakLive.load(std::memory_order_relaxed)), GetAllocatedMemorySize());
}

bool StackAllocator::Contains(const void* p)
{
    // In an empty stack no address of the block is live, so the range test counts only when
    // something is pushed. The top is tested apart for the case of no size at the block's very
    // end.
    return IsTop(p) || (!IsEmpty() && InBlock(p)) || IsOverflowAllocation(p);
}

bool StackAllocator::IsOverflowAllocation(const void* p)
{
    return OverflowAllocator()->Contains(p);
}

size_t StackAllocator::GetPtrSize(const void* p) const
{
    return OnStack(p) ? SizeWord(p) >> 1 : OverflowAllocator()->GetPtrSize(p);
}

// Doubles up to one megabyte, then adds whole megabytes: 256 KB with a peak of 100 KB gives 512
// KB, 1.5 MB with a peak of 1 MB gives 3 MB.
size_t StackAllocator::GrownBlockSize(size_t blockSize, uint64_t overflowPeak)
{
    const uint64_t wanted = blockSize + overflowPeak;
    uint64_t size = 1;
    while (size < wanted)
        size = size < kOneMegabyte ? size * 2 : size + kOneMegabyte;
    return (size_t)size;
}

void StackAllocator::FrameMaintenance(bool)
{
    if (!IsEmpty() || m_OverflowSize != 0 || m_OverflowPeak == 0)
        return;
    const size_t blockSize = GrownBlockSize(m_BlockSize, m_OverflowPeak);
    m_OverflowSize = 0;
    m_OverflowPeak = 0;
    // Nothing is live, so there is nothing to copy and the old block can go first. If the new one
    // fails, requests overflow and their peak lets a later call try again.
    MemoryManager::LowLevelFree(m_Block);
    SetBlock(NewBlock(blockSize), blockSize);
}

void StackAllocator::SetBlockSize(size_t blockSize)
{
    if (blockSize > kMaxBlockSize)
        return;
    // Moving the block under live allocations would leave them (and the
    // top) pointing into the released one: the new size waits until the
    // stack is empty.
    if (!IsEmpty())
    {
        // A later request replaces an earlier one. The inline paths go off because only Deallocate
        // applies the waiting size when the stack empties.
        m_PendingBlockSize = blockSize;
        StopInlinePaths();
        return;
    }
    // Cleared before the attempt, so a resize that fails is not repeated at the next empty stack.
    m_PendingBlockSize = kNoPendingBlockSize;
    char* block = ResizedBlock(m_Block, blockSize);
    if (block == nullptr)
        return;
    SetBlock(block, blockSize);
}
