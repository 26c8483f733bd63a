// The cached reader's block-crossing paths, its range check, and resource
// images.
#include "Runtime/Serialize/CachedReader.h"

#include <algorithm>
#include <limits>

#include "Runtime/Serialize/SerializeAllocation.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

ResourceImage::ResourceImage(const std::string& path, bool streamOnly)
{
    if (streamOnly)
    {
        m_Path = path;
        return;
    }
    const int length = GetFileLength(path);
    m_Size = length > 0 ? static_cast<uint32_t>(length) : 0;
    m_Data = static_cast<uint8_t*>(AllocateSerializeBytes(m_Size));
    if (!ReadFromFile(path, m_Data, 0, static_cast<int>(m_Size)))
    {
        ErrorString("Resource image couldn't be loaded completely");
        // Arrays served from the image then read as zeros, never as stale
        // heap bytes.
        memset(m_Data, 0, m_Size);
    }
}

ResourceImage::~ResourceImage()
{
    FreeSerializeBytes(m_Data);
}

void CachedReader::InitRead(CacheReaderBase& source, uint32_t position, uint32_t size, int)
{
    m_Source = &source;
    m_BlockSize = source.GetCacheSize();
    m_Block = static_cast<int>(position / m_BlockSize);
    m_RangeStart = position;
    // A range that would pass the end of the 32-bit position space ends
    // there; the wrapped sum would let the fast path run past the block.
    const uint64_t rangeEnd = static_cast<uint64_t>(position) + size;
    m_RangeEnd = static_cast<uint32_t>(std::min<uint64_t>(rangeEnd, std::numeric_limits<uint32_t>::max()));
    source.LockCacheBlock(m_Block, &m_BlockStart, &m_BlockEnd);
    const uint32_t rangeInBlock = m_RangeEnd - static_cast<uint32_t>(m_Block) * m_BlockSize;
    if (static_cast<uint64_t>(m_BlockEnd - m_BlockStart) > rangeInBlock)
        m_BlockEnd = m_BlockStart + rangeInBlock;
    // The read pointer stands at the range start even when the check below
    // refuses it and the position stops moving.
    SetReadPosition(m_BlockStart + (position - static_cast<uint32_t>(m_Block) * m_BlockSize));
    SetPosition(position);
}

void CachedReader::LockBlock(int block)
{
    m_Block = block;
    m_Source->LockCacheBlock(block, &m_BlockStart, &m_BlockEnd);
}

void CachedReader::SetPosition(uint32_t position)
{
    OutOfBoundsError(position, 0);
    if (m_OutOfBounds)
        return;
    const int block = static_cast<int>(position / m_BlockSize);
    if (block != m_Block)
    {
        m_Source->UnlockCacheBlock(m_Block);
        LockBlock(block);
    }
    SetReadPosition(m_BlockStart + (position - static_cast<uint32_t>(block) * m_BlockSize));
}

namespace
{
// Copies the part of [position, position + size) that lies in the block
// [blockPosition, blockPosition + (end − start)) to the matching part of dst.
void CopyOverlap(uint8_t* dst, uint32_t position, uint32_t size, const uint8_t* start, const uint8_t* end,
                 uint64_t blockPosition)
{
    const CacheBlockOverlap part = OverlapWithBlock(position, size, blockPosition, end - start);
    if (!part.IsEmpty())
        memcpy(dst + (part.from - position), start + (part.from - blockPosition), part.to - part.from);
}
}

void CachedReader::UpdateReadCache(void* dst, uint32_t size)
{
    const uint32_t position = GetPosition();
    OutOfBoundsError(position, size);
    if (m_OutOfBounds)
    {
        memset(dst, 0, size);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(dst);
    SetPosition(position);
    uint64_t blockPosition = static_cast<uint64_t>(m_Block) * m_BlockSize;
    CopyOverlap(out, position, size, m_BlockStart, m_BlockEnd, blockPosition);
    if (static_cast<uint64_t>(position) + size > blockPosition + (m_BlockEnd - m_BlockStart))
    {
        SetPosition(position + size);
        blockPosition = static_cast<uint64_t>(m_Block) * m_BlockSize;
        CopyOverlap(out, position, size, m_BlockStart, m_BlockEnd, blockPosition);
    }
    else
    {
        m_ReadOffset += size;
    }
}

CachedReader::Cursor CachedReader::ReadSlow(uint8_t* end, ptrdiff_t offset, void* dst, uint32_t size)
{
    m_BlockEnd = end;
    m_ReadOffset = offset;
    ReadAcrossBlocks(dst, size);
    return Cursor{m_BlockEnd, m_ReadOffset};
}

void CachedReader::ReadAcrossBlocks(void* dst, uint32_t size)
{
    uint32_t position = GetPosition();
    OutOfBoundsError(position, size);
    if (m_OutOfBounds)
    {
        memset(dst, 0, size);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(dst);
    const uint32_t offsetInBlock = position % m_BlockSize;
    if (offsetInBlock != 0)
    {
        const uint32_t head = std::min(m_BlockSize - offsetInBlock, size);
        UpdateReadCache(out, head);
        position += head;
        out += head;
        size -= head;
    }
    // Whole blocks go straight from the source and bypass the cache.
    const uint32_t last = std::min(position + size, m_Source->GetFileLength());
    const uint32_t wholeBlocks = last > position ? (last - position) / m_BlockSize : 0;
    if (wholeBlocks >= 1)
    {
        const uint32_t bytes = wholeBlocks * m_BlockSize;
        m_Source->DirectRead(out, position, bytes);
        m_ReadOffset += bytes;
        out += bytes;
        size -= bytes;
    }
    while (size > 0)
    {
        const uint32_t chunk = std::min(m_BlockSize, size);
        UpdateReadCache(out, chunk);
        out += chunk;
        size -= chunk;
    }
}

void CachedReader::Skip(int count)
{
    if (m_ReadOffset + count <= 0)
        m_ReadOffset += count;
    else
        SetPosition(GetPosition() + count);
}

void CachedReader::Align4Read()
{
    const uintptr_t offset = static_cast<uintptr_t>(ReadPosition() - m_BlockStart);
    SetReadPosition(m_BlockStart + ((offset + 3) & ~static_cast<uintptr_t>(3)));
}

uint32_t CachedReader::End()
{
    const uint32_t position = GetPosition();
    OutOfBoundsError(position, 0);
    if (m_Block != -1)
        m_Source->UnlockCacheBlock(m_Block);
    m_Block = -1;
    return position;
}

void CachedReader::OutOfBoundsError(uint32_t position, uint32_t size)
{
    if (m_OutOfBounds)
        return;
    const uint64_t end = static_cast<uint64_t>(position) + size;
    // The path is built only for a report: this runs on every block change.
    auto report = [&](uint64_t value, const char* sign, uint32_t limit) {
        ErrorString(Format("The file '%s' is corrupted! Remove it and launch vexel again!\n"
                           "[Position out of bounds! %zu %s %zu]",
                           m_Source->GetPathName().c_str(), static_cast<size_t>(value), sign,
                           static_cast<size_t>(limit)));
        m_OutOfBounds = true;
        // Every later read must take the slow path, which yields zeros: an
        // empty block window sends even reads inside the block there. The
        // position stays where it was.
        uint8_t* const readPosition = ReadPosition();
        m_BlockEnd = m_BlockStart;
        SetReadPosition(readPosition);
    };
    if (end > m_Source->GetFileLength())
        report(end, ">", m_Source->GetFileLength());
    if (end > m_RangeEnd)
        report(end, ">", m_RangeEnd);
    if (position < m_RangeStart)
        report(position, "<", m_RangeStart);
}

void CachedReader::ReportResourceImageError()
{
    ErrorString("Resource image for '" + m_Source->GetPathName() + "' couldn't be loaded!");
}

uint8_t* CachedReader::FetchResourceImageData(uint32_t offset, uint32_t size)
{
    // Offset and size come from the file: they must name bytes inside the
    // image.
    if (m_ActiveResourceImage == nullptr ||
        static_cast<uint64_t>(offset) + size > m_ActiveResourceImage->GetSize())
    {
        ReportResourceImageError();
        return nullptr;
    }
    uint8_t* data = m_ActiveResourceImage->GetData();
    return data != nullptr ? data + offset : nullptr;
}

void CachedReader::GetStreamingInfo(uint32_t offset, uint32_t size, StreamingInfo* info)
{
    info->offset = offset;
    info->size = size;
    if (m_ActiveResourceImage == nullptr)
    {
        ReportResourceImageError();
        info->path.clear();
        return;
    }
    info->path = m_ActiveResourceImage->GetPath();
}
