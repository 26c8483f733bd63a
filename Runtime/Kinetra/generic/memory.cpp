// The chained allocator's blocks.
#include "Runtime/Kinetra/generic/memory.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace Kinetra
{
namespace memory
{
namespace
{
// Header, then the data at the first 16-byte boundary after it.
constexpr size_t kBlockOverhead = sizeof(void*) * 3 + 15;
}

ChainedAllocator::Block* ChainedAllocator::NewBlock(size_t capacity)
{
    void* memory = VX_MALLOC_ALIGNED(kMemAnimation, capacity + kBlockOverhead, 16);
    if (memory == nullptr)
        return nullptr;
    Block* block = static_cast<Block*>(memory);
    block->next = nullptr;
    const uintptr_t start = reinterpret_cast<uintptr_t>(memory) + sizeof(Block);
    block->data = reinterpret_cast<uint8_t*>((start + 15) & ~uintptr_t(15));
    block->capacity = capacity;
    return block;
}

void ChainedAllocator::Append(Block* block)
{
    if (m_First == nullptr)
        m_First = block;
    else
        m_Last->next = block;
    m_Last = block;
    m_Cursor = block->data;
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    if (m_First == nullptr)
    {
        Block* first = NewBlock(m_BlockSize);
        if (first == nullptr)
            return nullptr;
        Append(first);
    }
    if (alignment == 0)
        alignment = 1;
    const uintptr_t end = reinterpret_cast<uintptr_t>(m_Last->data) + m_Last->capacity;
    if (reinterpret_cast<uintptr_t>(m_Cursor) + size + alignment - 1 > end)
    {
        Block* block = NewBlock(size > m_BlockSize ? size : m_BlockSize);
        if (block == nullptr)
            return nullptr;
        Append(block);
    }
    const uintptr_t aligned = (reinterpret_cast<uintptr_t>(m_Cursor) + alignment - 1) & ~(uintptr_t(alignment) - 1);
    m_Cursor = reinterpret_cast<uint8_t*>(aligned + size);
    return reinterpret_cast<void*>(aligned);
}

void ChainedAllocator::Reserve(size_t size)
{
    if (size == 0)
        return;
    if (Block* block = NewBlock(size))
        Append(block);
}

void ChainedAllocator::Reset()
{
    for (Block* block = m_First; block != nullptr;)
    {
        Block* next = block->next;
        VX_FREE(kMemAnimation, block);
        block = next;
    }
    m_First = m_Last = nullptr;
    m_Cursor = nullptr;
}

int ChainedAllocator::GetBlockCount() const
{
    int count = 0;
    for (Block* block = m_First; block != nullptr; block = block->next)
        ++count;
    return count;
}

size_t ChainedAllocator::GetBlockCapacity(int index) const
{
    Block* block = m_First;
    for (int i = 0; i < index && block != nullptr; ++i)
        block = block->next;
    return block != nullptr ? block->capacity : 0;
}

InPlaceAllocator::InPlaceAllocator(void* base, size_t size)
    : m_Cursor(reinterpret_cast<uintptr_t>(base)), m_Base(reinterpret_cast<uintptr_t>(base)), m_Size(size)
{
}

void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    if (alignment == 0)
        alignment = 1;
    const uintptr_t start = (m_Cursor + alignment - 1) & ~static_cast<uintptr_t>(alignment - 1);
    // Compared as distances from the base, so a huge size cannot wrap.
    const uintptr_t end = m_Base + m_Size;
    if (m_Base == 0 || start > end || size > end - start)
        return nullptr;
    m_Cursor = start + size;
    return reinterpret_cast<void*>(start);
}
}
}
