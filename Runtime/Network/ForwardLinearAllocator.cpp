// The forward linear allocator over its chain of blocks.
#include "Runtime/Network/ForwardLinearAllocator.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// The bytes that bring position up to the next multiple of alignment.
size_t PaddingFor(const char* position, size_t alignment)
{
    return size_t(-reinterpret_cast<uintptr_t>(position)) & (alignment - 1);
}

// The allocation from block when it fits, else null.
void* TakeFrom(LinearAllocatorBase::Block& block, size_t size, size_t alignment)
{
    const size_t padding = PaddingFor(block.current, alignment);
    const size_t free = block.size - block.used();
    if (padding > free || size > free - padding)
        return nullptr;
    char* result = block.current + padding;
    block.current = result + size;
    return result;
}
}

void LinearAllocatorBase::add_block(size_t minimumSize)
{
    const size_t size = std::max<size_t>(m_BlockSize, minimumSize);
    char* memory = static_cast<char*>(VX_MALLOC_ALIGNED(m_Label, size, 16));
    m_Blocks.push_back(Block{memory, memory, size, m_Label});
}

void LinearAllocatorBase::purge(bool releaseAll)
{
    if (m_Blocks.empty())
        return;
    auto firstFreed = releaseAll ? m_Blocks.begin() : std::next(m_Blocks.begin());
    for (auto block = firstFreed; block != m_Blocks.end(); ++block)
        VX_FREE(block->label, block->start);
    m_Blocks.erase(firstFreed, m_Blocks.end());
    if (!releaseAll)
        m_Blocks.front().current = m_Blocks.front().start;
}

void* ForwardLinearAllocator::allocate(size_t size, size_t alignment)
{
    if (m_Blocks.empty())
        add_block(alignment > 16 ? size + alignment - 16 : size);
    if (void* result = TakeFrom(m_Blocks.back(), size, alignment))
        return result;
    // Block memory starts 16-aligned; a wider alignment may need padding
    // that a block of exactly the requested size would not hold.
    add_block(alignment > 16 ? size + alignment - 16 : size);
    return TakeFrom(m_Blocks.back(), size, alignment);
}
