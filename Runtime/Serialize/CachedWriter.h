// CachedWriter appends a byte stream to the fixed-size blocks of a block
// sink, holding one block locked at a time. A write that fills a block to
// its last byte takes the slow path, so a full block goes back to the sink
// at once.
#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/CacheWriterBase.h"

class CachedWriter
{
public:
    CachedWriter() : m_Home(this) {}
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    // A borrowed writer, as the cached reader has borrowed readers: a copy
    // of another's whole state, written through in its place and handed
    // back with TakeBack; its slow paths run on the writer it was borrowed
    // from (its home), which is not written through meanwhile.
    struct BorrowTag
    {
    };
    CachedWriter(BorrowTag, const CachedWriter& from) : m_Home(from.m_Home) { CopyStateFrom(from); }
    void TakeBack(const CachedWriter& borrowed) { CopyStateFrom(borrowed); }

    void InitWrite(CacheWriterBase& destination);

    // The bounds are read before the copy: bytes stored through the block
    // pointer may alias this writer as far as the compiler knows, and
    // reading them after it would cost a reload per value.
    void Write(const void* src, uint32_t size)
    {
        uint8_t* const position = m_WritePos;
        if (position + size < m_BlockEnd)
        {
            memcpy(position, src, size);
            m_WritePos = position + size;
        }
        else
        {
            WriteSlowAtHome(src, size);
        }
    }
    // The slow path gets a copy: the caller's variable never has its
    // address taken, so a loop of writes keeps it in a register.
    template <class T>
    void Write(const T& value)
    {
        uint8_t* const position = m_WritePos;
        if (position + sizeof(T) < m_BlockEnd)
        {
            memcpy(position, &value, sizeof(T));
            m_WritePos = position + sizeof(T);
        }
        else
        {
            const T copy = value;
            WriteSlowAtHome(&copy, sizeof(T));
        }
    }

    // One write of at most one block: the part that crosses blocks.
    void UpdateWriteCache(const void* src, uint32_t size);
    void Align4Write();
    void SetPosition(uint32_t position);
    uint32_t GetPosition() const
    {
        return static_cast<uint32_t>(m_WritePos - m_BlockStart) + static_cast<uint32_t>(m_Block) * m_BlockSize;
    }
    // Releases the locked block and tells the sink the final length.
    bool CompleteWriting();

    int GetLockedBlock() const { return m_Block; }

private:
    void WriteSlow(const void* src, uint32_t size);
    // The slow write, run on the home writer (this one, unless borrowed).
    void WriteSlowAtHome(const void* src, uint32_t size)
    {
        CachedWriter& home = *m_Home;
        if (&home == this)
        {
            home.WriteSlow(src, size);
            return;
        }
        home.CopyStateFrom(*this);
        home.WriteSlow(src, size);
        CopyStateFrom(home);
    }
    // Every member but the home.
    void CopyStateFrom(const CachedWriter& other)
    {
        m_WritePos = other.m_WritePos;
        m_BlockStart = other.m_BlockStart;
        m_BlockEnd = other.m_BlockEnd;
        m_Block = other.m_Block;
        m_BlockSize = other.m_BlockSize;
        m_Destination = other.m_Destination;
    }

    // The state (CopyStateFrom copies each member of it).
    uint8_t* m_WritePos = nullptr;
    uint8_t* m_BlockStart = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    int m_Block = -1;
    // The sink's block size, asked again at every SetPosition.
    uint32_t m_BlockSize = 0;
    CacheWriterBase* m_Destination = nullptr;
    // Not state: the writer whose slow paths this one's run on.
    CachedWriter* m_Home;
};
