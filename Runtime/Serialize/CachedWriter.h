// CachedWriter appends a byte stream to the fixed-size blocks of a block
// sink, holding one block locked at a time. A write that fills a block to
// its last byte takes the slow path, so a full block goes back to the sink
// at once.
#pragma once

#include <cstddef>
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

    // The cursor is read before the copy: bytes stored through the block
    // pointer may alias this writer as far as the compiler knows, and
    // reading it after them would cost a reload per value. The next byte
    // is written at its offset from the block's end, as the cached reader
    // reads (see its Cursor): the room left is then a plain number that
    // each write lowers by its size.
    void Write(const void* src, uint32_t size)
    {
        uint8_t* const end = m_BlockEnd;
        const ptrdiff_t offset = m_WriteOffset;
        if (offset < -static_cast<ptrdiff_t>(size))
        {
            memcpy(end + offset, src, size);
            m_WriteOffset = offset + static_cast<ptrdiff_t>(size);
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
        uint8_t* const end = m_BlockEnd;
        const ptrdiff_t offset = m_WriteOffset;
        if (offset < -static_cast<ptrdiff_t>(sizeof(T)))
        {
            memcpy(end + offset, &value, sizeof(T));
            m_WriteOffset = offset + static_cast<ptrdiff_t>(sizeof(T));
        }
        else
        {
            const T copy = value;
            WriteSlowAtHome(&copy, sizeof(T));
        }
    }

    // True when writes of size bytes from here all take the fast path:
    // asked before a run of writes of at most that many bytes, it lets the
    // compiler drop their checks.
    bool HasRoomFor(uint32_t size) const { return m_WriteOffset < -static_cast<ptrdiff_t>(size); }

    // One write of at most one block: the part that crosses blocks.
    void UpdateWriteCache(const void* src, uint32_t size);
    void Align4Write();
    void SetPosition(uint32_t position);
    uint32_t GetPosition() const
    {
        return static_cast<uint32_t>(WritePosition() - m_BlockStart) + static_cast<uint32_t>(m_Block) * m_BlockSize;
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
        m_BlockStart = other.m_BlockStart;
        m_BlockEnd = other.m_BlockEnd;
        m_WriteOffset = other.m_WriteOffset;
        m_Block = other.m_Block;
        m_BlockSize = other.m_BlockSize;
        m_Destination = other.m_Destination;
    }

    uint8_t* WritePosition() const { return m_BlockEnd + m_WriteOffset; }
    void SetWritePosition(uint8_t* position) { m_WriteOffset = position - m_BlockEnd; }

    // The state (CopyStateFrom copies each member of it).
    uint8_t* m_BlockStart = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    ptrdiff_t m_WriteOffset = 0;
    int m_Block = -1;
    // The sink's block size, asked again at every SetPosition.
    uint32_t m_BlockSize = 0;
    CacheWriterBase* m_Destination = nullptr;
    // Not state: the writer whose slow paths this one's run on.
    CachedWriter* m_Home;
};
