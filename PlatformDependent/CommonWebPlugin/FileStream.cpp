// The directory, the CRC check, the LZMA layer and the in-memory kinds of
// the file streams.
#include "PlatformDependent/CommonWebPlugin/FileStream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Takes a payload piece by piece, keeps it in blocks and lists the files found in it. In the LZMA
// kind, Feed decodes into outputBuffer, ProcessDecompressedData copies that into the blocks, and
// only then is the byte count published; the plain kind copies straight from the input. LoadFiles
// reads the directory from the first block and refills files under filesMutex through AddFile.
// Finish does this a last time and then checks the CRC. Failures travel in the error string, not
// in return values of Feed.
const char* const kCantReadDirectory = "Invalid Vexel Web File (Can't read Directory).";

// The shared dictionary takes the decoder's request for the common 8 MB
// dictionary, which the library rounds up and pads by a little.
constexpr size_t kLzmaSharedDictionarySize = 8388608;
constexpr size_t kLzmaSharedBufferSize = kLzmaSharedDictionarySize + 4096;

// Guards the three variables below; decoders of several streams may allocate at the same time.
Mutex LZMABufferLock;
void* LZMABuffer = nullptr;
bool LZMABufferInUse = false;
int LZMABufferHandOuts = 0;

void* SzAlloc(const ISzAlloc*, size_t size)
{
    // Only sizes from 8388608 to 8392704 bytes use the shared buffer, so the decoder's small
    // tables and larger dictionaries fall through to the plain allocation.
    if (size >= kLzmaSharedDictionarySize && size <= kLzmaSharedBufferSize)
    {
        Mutex::AutoLock lock(LZMABufferLock);
        if (!LZMABufferInUse)
        {
            // Made on first use and kept for later streams. If this allocation fails, the request
            // still gets its chance below with the size really asked for.
            if (LZMABuffer == nullptr)
                LZMABuffer = VX_MALLOC(kMemFile, kLzmaSharedBufferSize);
            if (LZMABuffer != nullptr)
            {
                LZMABufferInUse = true;
                ++LZMABufferHandOuts;
                return LZMABuffer;
            }
        }
    }
    return VX_MALLOC(kMemFile, size);
}

void SzFree(const ISzAlloc*, void* address)
{
    // LZMABuffer is itself null until first use, so a null address would otherwise match it below.
    if (address == nullptr)
        return;
    {
        Mutex::AutoLock lock(LZMABufferLock);
        // The address alone tells the shared buffer from other memory. It is marked as free but
        // not released, which lets the next stream take it over.
        if (address == LZMABuffer)
        {
            LZMABufferInUse = false;
            return;
        }
    }
    VX_FREE(kMemFile, address);
}

}

// Memory obtained through this pair must go back through it, as only SzFree can recognise the
// shared buffer.
const ISzAlloc g_LzmaAlloc = {&SzAlloc, &SzFree};

bool FileStream_Static::ReadBigEndian(const uint8_t*& cursor, const uint8_t* end, uint32_t* value)
{
    // Comparing the distance avoids forming a pointer beyond end. On failure the cursor and the
    // value stay as they were; the bytes 00 00 01 02 give 258.
    if (end - cursor < 4)
        return false;
    *value = (uint32_t(cursor[0]) << 24) | (uint32_t(cursor[1]) << 16) | (uint32_t(cursor[2]) << 8) | cursor[3];
    cursor += 4;
    return true;
}

bool FileStream_Static::ReadString(const uint8_t*& cursor, const uint8_t* end, std::string* text)
{
    // The search stops at end, so a name whose zero byte has not arrived yet fails instead of
    // running on.
    const uint8_t* zero = static_cast<const uint8_t*>(memchr(cursor, 0, static_cast<size_t>(end - cursor)));
    if (zero == nullptr)
        return false;
    text->assign(reinterpret_cast<const char*>(cursor), static_cast<size_t>(zero - cursor));
    // Steps over the zero byte too; an empty name therefore still moves the cursor by one.
    cursor = zero + 1;
    return true;
}

int GetLZMASharedBufferHandOuts()
{
    Mutex::AutoLock lock(LZMABufferLock);
    return LZMABufferHandOuts;
}

void CleanupLZMASharedBuffer()
{
    Mutex::AutoLock lock(LZMABufferLock);
    // A buffer that a decoder still holds is left alone. After a release, SzAlloc makes a new one
    // on demand.
    if (LZMABuffer != nullptr && !LZMABufferInUse)
    {
        VX_FREE(kMemFile, LZMABuffer);
        LZMABuffer = nullptr;
    }
}

// --- CRC-32 ---

uint32_t CRCBegin()
{
    return 0xFFFFFFFFu;
}

uint32_t CRCFeed(uint32_t crc, const uint8_t* bytes, size_t count)
{
    // zlib's function takes and returns the complemented value.
    uLong value = ~crc & 0xFFFFFFFFu;
    while (count > 0)
    {
        // zlib counts in uInt, so a long range goes in steps of at most 1 GB, each continuing from
        // the last value.
        const uInt step = static_cast<uInt>(std::min<size_t>(count, 1u << 30));
        value = crc32(value, bytes, step);
        bytes += step;
        count -= step;
    }
    // Complemented back to the running form, so calls can be chained: CRCBegin's all ones become
    // zlib's starting value 0 on entry.
    return ~static_cast<uint32_t>(value);
}

uint32_t CRCDone(uint32_t crc)
{
    return ~crc;
}

// --- FileStream ---

bool FileStream::AcceptsEntry(const std::string&, uint32_t offset, uint64_t end, uint32_t) const
{
    // The end arrives as a 64-bit sum: offset 0xFFFFFFFF with size 2 gives 0x100000001, which
    // exceeds any 32-bit total instead of wrapping to 1.
    return end >= offset && end <= GetTotalSize();
}

bool FileStream::ReadDirectory(const uint8_t* bytes, uint32_t count)
{
    // Held for the whole reading, AddFile and AcceptsDirectory included, so GetFiles never copies
    // a half-built list.
    Mutex::AutoLock lock(filesMutex);
    // Each reading starts afresh, so repeated trial readings do not list an entry twice.
    files.clear();
    const uint8_t* cursor = bytes;
    const uint8_t* end = bytes + count;
    uint32_t entryCount = 0;
    if (!FileStream_Static::ReadBigEndian(cursor, end, &entryCount))
        return false;
    uint32_t previousEnd = 0;
    for (uint32_t i = 0; i < entryCount; ++i)
    {
        std::string name;
        uint32_t offset = 0;
        uint32_t size = 0;
        // Running out of bytes keeps the entries listed so far, whereas a refused entry empties
        // the list.
        if (!FileStream_Static::ReadString(cursor, end, &name) ||
            !FileStream_Static::ReadBigEndian(cursor, end, &offset) ||
            !FileStream_Static::ReadBigEndian(cursor, end, &size))
            return false;
        const uint64_t entryEnd = uint64_t(offset) + size;
        if (!AcceptsEntry(name, offset, entryEnd, previousEnd))
        {
            files.clear();
            return false;
        }
        // The narrowing loses nothing, because AcceptsEntry has held the end to the 32-bit total
        // size.
        previousEnd = static_cast<uint32_t>(entryEnd);
        AddFile(name, offset, static_cast<uint32_t>(entryEnd));
    }
    if (!AcceptsDirectory())
    {
        files.clear();
        return false;
    }
    return true;
}

bool FileStream::ParseDirectoryHeaders(const uint8_t* bytes, uint32_t count)
{
    if (ReadDirectory(bytes, count))
        return true;
    error = kCantReadDirectory;
    return false;
}

bool FileStream::LoadDirectoryFromBlocks(uint8_t** const& heldBlocks, bool trial)
{
    // The blocks are made by the thread that feeds the stream, before it
    // publishes the count of bytes stored: the pointer is read only after
    // the count says there are bytes, never before.
    const uint32_t available = GetAvailableBytes();
    if (available == 0)
        return true;
    // heldBlocks is a reference, so the pointer is loaded here, after the count. Passed by value,
    // it would have been read before the call.
    uint8_t** const blocks = heldBlocks;
    if (blocks == nullptr || blocks[0] == nullptr)
        return true;
    // Only the first block is looked at, so the whole directory must fit in the first 102400 bytes
    // of the payload.
    const uint32_t count = std::min(available, kBlockSize);
    return trial ? ReadDirectory(blocks[0], count) : ParseDirectoryHeaders(blocks[0], count);
}

// The copied entries still point at the stream's own block array, if it has one, and must not be
// used after the stream is destroyed.
std::vector<FileStream::Data> FileStream::GetFiles()
{
    Mutex::AutoLock lock(filesMutex);
    return files;
}

void FileStream::CheckCRCIfNeeded()
{
    // An expected value of zero means that no check is made.
    if (expectedCrc == 0)
        return;
    uint32_t crc = CRCBegin();
    {
        Mutex::AutoLock lock(filesMutex);
        // One CRC runs on through the files in listed order; the directory and gaps between files
        // do not count.
        for (const Data& file : files)
        {
            if (file.blocks == nullptr || file.offset >= file.end)
                continue;
            uint32_t position = file.offset;
            while (position < file.end)
            {
                // Stops at the file's end or the next block border: a file from 102300 to 205000
                // is fed as 100, 102400 and 200 bytes.
                const uint32_t blockEnd = std::min(file.end, (position / kBlockSize + 1) * kBlockSize);
                crc = CRCFeed(crc, file.blocks[position / kBlockSize] + position % kBlockSize, blockEnd - position);
                position = blockEnd;
            }
        }
    }
    crc = CRCDone(crc);
    if (crc != expectedCrc)
        error = Format("CRC Mismatch. Provided %x, calculated %x from downloaded data. Will not load AssetBundle",
                       expectedCrc, crc);
}

bool FileStream::AllocateBlockArray(uint8_t*** blocks, uint32_t blockCount)
{
    *blocks = static_cast<uint8_t**>(VX_MALLOC(kMemFile, sizeof(uint8_t*) * blockCount));
    if (*blocks == nullptr)
        return false;
    // A null entry means "not allocated yet" to CopyIntoBlocks, so the array must not be left
    // uninitialised.
    std::fill(*blocks, *blocks + blockCount, nullptr);
    return true;
}

void FileStream::FreeBlocks(uint8_t** blocks, uint32_t blockCount)
{
    if (blocks == nullptr)
        return;
    for (uint32_t i = 0; i < blockCount; ++i)
        VX_FREE(kMemFile, blocks[i]);
    VX_FREE(kMemFile, blocks);
}

bool FileStream::CopyIntoBlocks(uint8_t** blocks, uint32_t blockCount, uint32_t position, const uint8_t* bytes,
                                uint32_t count)
{
    while (count > 0)
    {
        const uint32_t index = position / kBlockSize;
        if (index >= blockCount)
            return false;
        if (blocks[index] == nullptr)
        {
            blocks[index] = static_cast<uint8_t*>(VX_MALLOC(kMemFile, kBlockSize));
            if (blocks[index] == nullptr)
            {
                // Going on would write through a missing block.
                printf_console("Could not allocate small decompress buffer block (size %d)\n", kBlockSize);
                error = Format("Could not allocate small decompress buffer block (size %d)", kBlockSize);
                return false;
            }
        }
        // Splits the copy at block borders: 1000 bytes at position 102000 put 400 into block 0 and
        // 600 at the start of block 1.
        const uint32_t within = position % kBlockSize;
        const uint32_t step = std::min(count, kBlockSize - within);
        memcpy(blocks[index] + within, bytes, step);
        position += step;
        bytes += step;
        count -= step;
    }
    return true;
}

// --- CompressedFileStream ---

CompressedFileStream::~CompressedFileStream()
{
    CleanupBuffers();
}

bool CompressedFileStream::Init(const uint8_t* bytes, uint32_t count)
{
    // The first piece must hold the whole 13-byte header, as it is not gathered over several
    // calls.
    if (count < kLzmaHeaderSize)
    {
        error = Format("Invalid Vexel Web File (LZMA header to short, got %d, needed %d).", count, kLzmaHeaderSize);
        return false;
    }
    const SRes result = LzmaDec_Allocate(&decoder, bytes, LZMA_PROPS_SIZE, &g_LzmaAlloc);
    if (result != SZ_OK)
    {
        error = Format("Invalid Vexel Web File (Couldn't Decode LZMA Header, Error %d, props: %02x%02x%02x%02x%02x)",
                       result, bytes[0], bytes[1], bytes[2], bytes[3], bytes[4]);
        return false;
    }
    // Allocating only provides the memory; the decoder state must be initialised before the first
    // decoding.
    LzmaDec_Init(&decoder);
    // Only the low half of the 64-bit size counts.
    totalSize = uint32_t(bytes[5]) | (uint32_t(bytes[6]) << 8) | (uint32_t(bytes[7]) << 16) |
                (uint32_t(bytes[8]) << 24);
    // The size is little-endian: header bytes 00 00 10 00 from index 5 give 1048576.
    if (totalSize > payloadLimit)
    {
        error = Format(
            "Invalid Vexel Web File (the payload of %u bytes is larger than the %u bytes a download may "
            "hold).",
            totalSize, payloadLimit);
        LzmaDec_Free(&decoder, &g_LzmaAlloc);
        return false;
    }
    outputBuffer = static_cast<uint8_t*>(VX_MALLOC(kMemFile, kOutputBufferSize));
    if (outputBuffer == nullptr)
    {
        LzmaDec_Free(&decoder, &g_LzmaAlloc);
        return false;
    }
    // Set last, so a failed Init never leaves the stream marked as ready.
    decoderReady = true;
    return true;
}

void CompressedFileStream::Feed(const uint8_t* bytes, uint32_t count)
{
    // An error is final: every later piece is ignored.
    if (!error.empty())
        return;
    if (!decoderReady)
    {
        if (!Init(bytes, count))
            return;
        // What follows the header in the same piece is already compressed data.
        bytes += kLzmaHeaderSize;
        count -= kLzmaHeaderSize;
    }
    Decompress(bytes, count);
}

void CompressedFileStream::Decompress(const uint8_t* bytes, uint32_t count)
{
    // One piece may expand to far more than the output buffer, so decoding repeats until a pass
    // yields no output.
    while (error.empty())
    {
        // Only this method stores the count, so its own read needs no ordering.
        const uint32_t processed = processedBytes.load(std::memory_order_relaxed);
        const uint32_t remaining = totalSize - std::min(processed, totalSize);
        size_t room = kOutputBufferSize;
        ELzmaFinishMode mode = LZMA_FINISH_ANY;
        // Near the end the room shrinks to what the header declared, and the decoder is told that
        // the output ends there. A payload of 300000 bytes whose first pass fills the buffer has
        // 37856 left for this case.
        if (remaining < kOutputBufferSize)
        {
            room = remaining;
            mode = LZMA_FINISH_END;
        }
        // Goes in as the input available and comes back as the input consumed; room does the same
        // for the output.
        size_t used = count;
        ELzmaStatus status;
        if (LzmaDec_DecodeToBuf(&decoder, outputBuffer, &room, bytes, &used, mode, &status) != SZ_OK)
        {
            error = "Invalid Vexel Web File (Decompression Failure).";
            return;
        }
        if (room == 0)
            return;
        ProcessDecompressedData(static_cast<uint32_t>(room));
        if (!error.empty())
            return;
        // Stored after the bytes are in place: the release pairs with the acquire in
        // GetProcessedBytes, so a thread that sees the count also sees the data. On an error the
        // count stays put.
        processedBytes.store(processed + static_cast<uint32_t>(room), std::memory_order_release);
        bytes += used;
        count -= static_cast<uint32_t>(used);
    }
}

void CompressedFileStream::CleanupBuffers()
{
    // Finish or Abort and then the destructor both come here, so the pointer is cleared to keep
    // the second call from freeing it again.
    VX_FREE(kMemFile, outputBuffer);
    outputBuffer = nullptr;
    LzmaDec_Free(&decoder, &g_LzmaAlloc);
    decoderReady = false;
}

// --- CompressedFileStreamMemory ---

CompressedFileStreamMemory::~CompressedFileStreamMemory()
{
    FreeBlocks(blocks, blockCount);
}

void CompressedFileStreamMemory::AddFile(const std::string& name, uint32_t offset, uint32_t end)
{
    // A file whose last byte is still to come is left out and picked up by a later reading.
    if (GetProcessedBytes() >= end)
        files.push_back({name, end, blocks, offset});
}

void CompressedFileStreamMemory::ProcessDecompressedData(uint32_t count)
{
    if (blocks == nullptr)
    {
        // The extra block holds the remainder: 250000 bytes need three. With exactly 102400 the
        // second entry simply stays null.
        if (!AllocateBlockArray(&blocks, totalSize / kBlockSize + 1))
        {
            error = Format("Could not allocate small decompress buffer block (size %d)", kBlockSize);
            return;
        }
        blockCount = totalSize / kBlockSize + 1;
    }
    // The count still holds the position before this piece, since Decompress advances it
    // afterwards; a failed block allocation reaches it through error.
    CopyIntoBlocks(blocks, blockCount, processedBytes.load(std::memory_order_relaxed), outputBuffer, count);
}

bool CompressedFileStreamMemory::LoadFiles(bool trial)
{
    return LoadDirectoryFromBlocks(blocks, trial);
}

void CompressedFileStreamMemory::Finish()
{
    // This reading reports its failure in error, and the CRC check is skipped then so that the
    // directory error is not replaced. The blocks outlive the cleanup, as the listed files point
    // into them.
    if (LoadFiles(false))
        CheckCRCIfNeeded();
    CleanupBuffers();
}

// --- UncompressedFileStream ---

UncompressedFileStream::~UncompressedFileStream()
{
    FreeBlocks(blocks, blockCount);
}

void UncompressedFileStream::SetTotalSize(uint32_t size)
{
    // Must be set before the first Feed, which sizes the block array by it; 500000 bytes give five
    // blocks.
    totalSize = size;
    blockCount = size / kBlockSize + 1;
}

void UncompressedFileStream::AddFile(const std::string& name, uint32_t offset, uint32_t end)
{
    // Dropped excess input advances the processed count without bytes: a
    // file is listed only when its bytes are really held.
    if (GetAvailableBytes() >= end)
        files.push_back({name, end, blocks, offset});
}

void UncompressedFileStream::Feed(const uint8_t* bytes, uint32_t count)
{
    if (blocks == nullptr && !AllocateBlockArray(&blocks, blockCount))
    {
        error = Format("Could not allocate small decompress buffer block (size %d)", kBlockSize);
        return;
    }
    const uint32_t processed = processedBytes.load(std::memory_order_relaxed);
    const uint64_t advanced = uint64_t(processed) + count;
    // The count saturates rather than wrap, so an over-long download still
    // fails the web stream's length check.
    const uint32_t next = static_cast<uint32_t>(std::min<uint64_t>(advanced, 0xFFFFFFFFu));
    // The piece is dropped whole, not cut to fit. With a total of 1000 and 900 processed, 200 more
    // bytes move the processed count to 1100 while the stored count stays at 900.
    if (advanced > totalSize)
    {
        DebugStringToFileLine(Format("Processing more than expected, %u < %u", next, totalSize).c_str(),
                              kLogModeError);
        processedBytes.store(next, std::memory_order_release);
        return;
    }
    // On failure neither count moves, so readers never count bytes that were not copied.
    if (!CopyIntoBlocks(blocks, blockCount, processed, bytes, count))
        return;
    // Stored goes first, so a thread that sees the new processed count finds the stored count at
    // least as far along.
    storedBytes.store(next, std::memory_order_release);
    processedBytes.store(next, std::memory_order_release);
}

bool UncompressedFileStream::LoadFiles(bool trial)
{
    return LoadDirectoryFromBlocks(blocks, trial);
}

void UncompressedFileStream::Finish()
{
    // The blocks are kept until the destructor because the listed files refer to them.
    if (LoadFiles(false))
        CheckCRCIfNeeded();
}
