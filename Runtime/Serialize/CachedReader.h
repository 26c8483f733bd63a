// CachedReader reads one byte range of a block source (an object's data in
// a serialized file, or a clone stream) through the source's blocks. It
// keeps its place in the locked block (as an offset from the block's end)
// so that most reads are a compare and a copy; the range is checked only
// when a read leaves the block, and reads outside the range yield zero
// bytes after one error report.
//
// Resource images are side files of a serialized file whose bytes back large
// arrays without copying, or are streamed later by path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "Runtime/Serialize/CacheReaderBase.h"

// The bytes of one resource-image file. A streamed image keeps only its
// path; the others hold the whole file, 16-byte aligned.
class ResourceImage
{
public:
    ResourceImage(const std::string& path, bool streamOnly);
    ~ResourceImage();
    ResourceImage(const ResourceImage&) = delete;
    ResourceImage& operator=(const ResourceImage&) = delete;

    uint8_t* GetData() const { return m_Data; }
    uint32_t GetSize() const { return m_Size; }
    const std::string& GetPath() const { return m_Path; }

private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
    std::string m_Path;
};

// The images beside one serialized file; any slot may be empty. Slot 2 is
// the streamed image.
enum
{
    kResourceImageSlotCount = 3,
    kStreamingResourceImage = 2
};

struct ResourceImageGroup
{
    ResourceImage* resourceImages[kResourceImageSlotCount] = {nullptr, nullptr, nullptr};
};

// Where streamed data lies in a resource-image file.
struct StreamingInfo
{
    uint32_t offset = 0;
    uint32_t size = 0;
    std::string path;
};

class CachedReader
{
public:
    CachedReader() : m_Home(this) {}
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    // A borrowed reader: a copy of another's whole state, read through in
    // its place (a loop's local, whose address is never handed out, so the
    // compiler keeps its cursor in registers), and handed back with
    // TakeBack. Its slow paths run on the reader it was borrowed from (its
    // home), with the state handed over and taken back around them: a call
    // given the borrowed reader's own address would make the compiler keep
    // it in memory and store the cursor after every value. The home is not
    // read through meanwhile.
    struct BorrowTag
    {
    };
    CachedReader(BorrowTag, const CachedReader& from) : m_Home(from.m_Home) { CopyStateFrom(from); }
    void TakeBack(const CachedReader& borrowed) { CopyStateFrom(borrowed); }

    // Starts reading size bytes at position. The label is kept for the
    // engine's labelled allocation and not used.
    void InitRead(CacheReaderBase& source, uint32_t position, uint32_t size, int label = 0);
    void InitResourceImages(const ResourceImageGroup& group) { m_ResourceImageGroup = group; }

    // Where the locked block's window ends, and where the next byte is read
    // as its distance from that end (at most 0 while reading inside the
    // window): what a read must know. The slow path takes it and returns it
    // in registers. Counted from the end, the room left is a plain number
    // that each read lowers by its size, so a compiler that has seen the
    // room for a whole record knows each of its fields fits and drops their
    // checks (see HasRoomFor); and the next byte is still one addressing
    // mode away.
    struct Cursor
    {
        uint8_t* end;
        ptrdiff_t offset;
    };

    // The slow path gets the cursor as two arguments and returns the new
    // one, and the inline code writes it back: the compiler then knows the
    // cursor after either branch and passes it on to the next read of a
    // Transfer in a register, instead of reloading it from the reader after
    // every value (the opaque call might have changed it). Two scalars, not
    // a Cursor: built before the branch, a Cursor argument is assembled in
    // a vector register and stored, and the fast path then reads its
    // position back from that store.
    void Read(void* dst, uint32_t size)
    {
        uint8_t* const end = m_BlockEnd;
        const ptrdiff_t offset = m_ReadOffset;
        if (offset <= -static_cast<ptrdiff_t>(size))
        {
            memcpy(dst, end + offset, size);
            m_ReadOffset = offset + static_cast<ptrdiff_t>(size);
        }
        else
        {
            const Cursor cursor = ReadSlowAtHome(end, offset, dst, size);
            m_BlockEnd = cursor.end;
            m_ReadOffset = cursor.offset;
        }
    }
    // The value goes through a copy: the store into the caller's variable
    // is then one of T, which (unless T is a byte type) the compiler knows
    // cannot change the reader's cursor, where a byte copy into it could;
    // and neither the variable nor the copy has its address taken (see
    // ReadSlowValue), so a loop of reads keeps them in registers.
    template <class T>
    void Read(T& value)
    {
        uint8_t* const end = m_BlockEnd;
        const ptrdiff_t offset = m_ReadOffset;
        T copy;
        if (offset <= -static_cast<ptrdiff_t>(sizeof(T)))
        {
            memcpy(&copy, end + offset, sizeof(T));
            m_ReadOffset = offset + static_cast<ptrdiff_t>(sizeof(T));
        }
        else
        {
            const Cursor cursor = ReadSlowValue(end, offset, copy);
            m_BlockEnd = cursor.end;
            m_ReadOffset = cursor.offset;
        }
        value = copy;
    }

    // True when the next size bytes lie in the locked block, so that reads
    // of them all take the fast path. Asked before a run of reads of at
    // most that many bytes, it lets the compiler drop their checks: see
    // Cursor.
    bool HasRoomFor(uint32_t size) const { return m_ReadOffset <= -static_cast<ptrdiff_t>(size); }

    // One read of at most one block: the part that crosses blocks.
    void UpdateReadCache(void* dst, uint32_t size);

    void Skip(int count);
    void Align4Read();
    void SetPosition(uint32_t position);
    uint32_t GetPosition() const
    {
        return static_cast<uint32_t>(ReadPosition() - m_BlockStart) + static_cast<uint32_t>(m_Block) * m_BlockSize;
    }
    // Stops reading and returns the final position; the caller compares it
    // with the expected end to detect a layout mismatch.
    uint32_t End();

    // Logs and latches the out-of-bounds state for an access of size bytes
    // at position outside the range or past the source.
    void OutOfBoundsError(uint32_t position, uint32_t size);
    bool IsOutOfBounds() const { return m_OutOfBounds; }
    // Bytes between the position and the end of the range: what a count
    // read from the stream may claim at most. 0 once out of bounds.
    uint32_t GetBytesLeft() const
    {
        const uint32_t position = GetPosition();
        return m_OutOfBounds || position >= m_RangeEnd ? 0 : m_RangeEnd - position;
    }

    // Address of size bytes at offset in the active image; null (with an
    // error) when no image is active or the bytes are not all inside it.
    uint8_t* FetchResourceImageData(uint32_t offset, uint32_t size);
    void GetStreamingInfo(uint32_t offset, uint32_t size, StreamingInfo* info);

    // The image that the next array transfer reads from.
    void SetActiveResourceImage(int slot) { m_ActiveResourceImage = m_ResourceImageGroup.resourceImages[slot]; }
    void ClearActiveResourceImage() { m_ActiveResourceImage = nullptr; }
    ResourceImage* GetActiveResourceImage() const { return m_ActiveResourceImage; }

    int GetLockedBlock() const { return m_Block; }

private:
    // A value that leaves the block is read into the reader's own bytes
    // when they can hold it: the caller's copy would otherwise have its
    // address taken, and live in memory even on the fast path.
    template <class T>
    Cursor ReadSlowValue(uint8_t* end, ptrdiff_t offset, T& copy)
    {
        if constexpr (sizeof(T) <= sizeof(m_SlowValue))
        {
            uint8_t* const slowValue = m_Home->m_SlowValue;
            const Cursor cursor = ReadSlowAtHome(end, offset, slowValue, sizeof(T));
            memcpy(&copy, slowValue, sizeof(T));
            return cursor;
        }
        else
            return ReadSlowAtHome(end, offset, &copy, sizeof(T));
    }

    // The slow read, run on the home reader (this one, unless borrowed).
    Cursor ReadSlowAtHome(uint8_t* end, ptrdiff_t offset, void* dst, uint32_t size)
    {
        CachedReader& home = *m_Home;
        if (&home == this)
            return home.ReadSlow(end, offset, dst, size);
        home.CopyStateFrom(*this);
        const Cursor cursor = home.ReadSlow(end, offset, dst, size);
        CopyStateFrom(home);
        return cursor;
    }

    // Every member but the home and the slow path's bytes.
    void CopyStateFrom(const CachedReader& other)
    {
        m_BlockStart = other.m_BlockStart;
        m_BlockEnd = other.m_BlockEnd;
        m_ReadOffset = other.m_ReadOffset;
        m_Source = other.m_Source;
        m_Block = other.m_Block;
        m_BlockSize = other.m_BlockSize;
        m_RangeStart = other.m_RangeStart;
        m_RangeEnd = other.m_RangeEnd;
        m_OutOfBounds = other.m_OutOfBounds;
        m_ActiveResourceImage = other.m_ActiveResourceImage;
        m_ResourceImageGroup = other.m_ResourceImageGroup;
    }

    // Takes the cursor of the caller, reads size bytes across blocks, and
    // returns the cursor after them.
    Cursor ReadSlow(uint8_t* end, ptrdiff_t offset, void* dst, uint32_t size);
    void ReadAcrossBlocks(void* dst, uint32_t size);
    void LockBlock(int block);
    void ReportResourceImageError();

    uint8_t* ReadPosition() const { return m_BlockEnd + m_ReadOffset; }
    void SetReadPosition(uint8_t* position) { m_ReadOffset = position - m_BlockEnd; }

    // The state (CopyStateFrom copies each member of it).
    uint8_t* m_BlockStart = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    ptrdiff_t m_ReadOffset = 0;
    CacheReaderBase* m_Source = nullptr;
    int m_Block = -1;
    uint32_t m_BlockSize = 0;
    uint32_t m_RangeStart = 0;
    uint32_t m_RangeEnd = 0;
    bool m_OutOfBounds = false;
    ResourceImage* m_ActiveResourceImage = nullptr;
    ResourceImageGroup m_ResourceImageGroup;
    // Not state: the reader whose slow paths this one's run on, and the
    // bytes a value crossing blocks is read into there.
    CachedReader* m_Home;
    uint8_t m_SlowValue[8];
};
