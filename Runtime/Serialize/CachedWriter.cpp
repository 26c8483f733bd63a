// The cached writer's block-crossing path.
#include "Runtime/Serialize/CachedWriter.h"

#include <algorithm>

#include "Runtime/Serialize/CacheBlock.h"

// Carries writes across block boundaries and moves the writer from block to block. The inline
// writes come to WriteSlow when a value would not leave at least one byte free in the locked
// block; it cuts the data into chunks that UpdateWriteCache stores, with SetPosition swapping the
// lock in between. InitWrite has to run first, because the rest works on the block it locks, and
// CompleteWriting last, because it gives that block up.
void CachedWriter::InitWrite(CacheWriterBase& destination)
{
    m_Destination = &destination;
    m_Block = 0;
    m_BlockSize = destination.GetCacheSize();
    destination.LockCacheBlock(0, &m_BlockStart, &m_BlockEnd);
    SetWritePosition(m_BlockStart);
}

void CachedWriter::WriteSlow(const void* src, uint32_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(src);
    while (size > 0)
    {
        // A chunk no longer than a block touches at most two blocks, which is as many as
        // UpdateWriteCache copies to.
        const uint32_t chunk = std::min(m_Destination->GetCacheSize(), size);
        UpdateWriteCache(in, chunk);
        in += chunk;
        size -= chunk;
    }
}

namespace
{
// Copies the part of [position, position + size) that lies in the block
// [blockPosition, blockPosition + (end − start)) from the matching part of src.
void CopyOverlap(const uint8_t* src, uint32_t position, uint32_t size, uint8_t* start, const uint8_t* end,
                 uint64_t blockPosition)
{
    const CacheBlockOverlap part = OverlapWithBlock(position, size, blockPosition, end - start);
    if (!part.IsEmpty())
        memcpy(start + (part.from - blockPosition), src + (part.from - position), part.to - part.from);
}
}

void CachedWriter::UpdateWriteCache(const void* src, uint32_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(src);
    const uint32_t position = GetPosition();
    // This part must be stored before SetPosition, which unlocks the block once the position
    // leaves it.
    CopyOverlap(in, position, size, m_BlockStart, m_BlockEnd, static_cast<uint64_t>(m_Block) * m_BlockSize);
    const int before = m_Block;
    SetPosition(position + size);
    if (m_Block != before)
        CopyOverlap(in, position, size, m_BlockStart, m_BlockEnd, static_cast<uint64_t>(m_Block) * m_BlockSize);
}

void CachedWriter::SetPosition(uint32_t position)
{
    m_BlockSize = m_Destination->GetCacheSize();
    // With blocks of 4096 bytes, position 10000 lies in block 2, at offset 1808.
    const int block = static_cast<int>(position / m_BlockSize);
    if (block != m_Block)
    {
        m_Destination->UnlockCacheBlock(m_Block);
        m_Block = block;
        m_Destination->LockCacheBlock(block, &m_BlockStart, &m_BlockEnd);
    }
    SetWritePosition(m_BlockStart + (position - static_cast<uint32_t>(block) * m_BlockSize));
}

bool CachedWriter::CompleteWriting()
{
    const uint32_t size = GetPosition();
    m_Destination->UnlockCacheBlock(m_Block);
    return m_Destination->CompleteWriting(size);
}

void CachedWriter::Align4Write()
{
    static const unsigned char zero = 0;
    // Alignment counts from the block's start. A padding byte that fills the block moves the
    // writer on to the next one, where the offset is 0 and the loop ends.
    while ((WritePosition() - m_BlockStart) % 4 != 0)
        Write<unsigned char>(zero);
}
