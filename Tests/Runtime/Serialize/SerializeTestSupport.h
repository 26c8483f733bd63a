// Test helpers for the block caches: a block source over memory that logs
// every lock, unlock and direct read, and a block sink over memory that logs
// its locks. Block contents follow a byte pattern so expected bytes are
// computed, not written out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/CacheWriterBase.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

inline uint8_t PatternByte(size_t position)
{
    return static_cast<uint8_t>(position * 7 + 3);
}

inline std::vector<uint8_t> PatternBytes(size_t from, size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = PatternByte(from + i);
    return bytes;
}

// Blocks each in an allocation of their own (so a read past a block is a
// heap overflow under the address sanitizer), served by the memory block
// source and logged.
class RecordingBlockSource : public CacheReaderBase
{
public:
    RecordingBlockSource(uint32_t length, uint32_t blockSize)
    {
        const uint32_t count = length / blockSize + 1;
        for (uint32_t block = 0; block < count; ++block)
        {
            m_Storage.emplace_back(new uint8_t[blockSize]);
            for (uint32_t i = 0; i < blockSize; ++i)
                m_Storage.back()[i] = PatternByte(static_cast<size_t>(block) * blockSize + i);
            m_Blocks.push_back(m_Storage.back().get());
        }
        m_Memory = std::make_unique<MemoryCacherReadBlocks>(m_Blocks.data(), static_cast<int>(length), blockSize);
    }

    void DirectRead(void* dst, uint32_t position, uint32_t size) override
    {
        events.push_back("direct " + std::to_string(position) + " " + std::to_string(size));
        ReadFileCache(*m_Memory, dst, position, size);
    }
    void LockCacheBlock(int block, uint8_t** start, uint8_t** end) override
    {
        events.push_back("lock " + std::to_string(block));
        m_Memory->LockCacheBlock(block, start, end);
    }
    void UnlockCacheBlock(int block) override
    {
        events.push_back("unlock " + std::to_string(block));
    }
    uint32_t GetCacheSize() const override { return m_Memory->GetCacheSize(); }
    std::string GetPathName() const override { return "recorded"; }
    uint32_t GetFileLength() const override { return m_Memory->GetFileLength(); }

    std::vector<std::string> events;

private:
    std::vector<std::unique_ptr<uint8_t[]>> m_Storage;
    std::vector<uint8_t*> m_Blocks;
    std::unique_ptr<MemoryCacherReadBlocks> m_Memory;
};

// A sink of fixed-size memory blocks, prefilled with 0xCD so that bytes the
// writer did not write stand out. Keeps length / block size + 1 blocks
// when writing completes.
class RecordingBlockSink : public CacheWriterBase
{
public:
    explicit RecordingBlockSink(uint32_t blockSize) : m_BlockSize(blockSize) {}

    bool CompleteWriting(uint32_t size) override
    {
        m_Length = size;
        m_Storage.resize(size / m_BlockSize + 1);
        return true;
    }
    void LockCacheBlock(int block, uint8_t** start, uint8_t** end) override
    {
        events.push_back("lock " + std::to_string(block));
        while (m_Storage.size() <= static_cast<size_t>(block))
            m_Storage.emplace_back(m_BlockSize, 0xCD);
        *start = m_Storage[block].data();
        *end = *start + m_BlockSize;
    }
    void UnlockCacheBlock(int block) override { events.push_back("unlock " + std::to_string(block)); }
    uint32_t GetCacheSize() const override { return m_BlockSize; }
    std::string GetPathName() const override { return "sink"; }
    uint32_t GetFileLength() const override { return m_Length; }

    // The written stream, block after block.
    std::vector<uint8_t> Bytes() const
    {
        std::vector<uint8_t> bytes;
        for (const auto& block : m_Storage)
            bytes.insert(bytes.end(), block.begin(), block.end());
        bytes.resize(m_Length);
        return bytes;
    }
    // Block pointers for reading the stream back.
    std::vector<uint8_t*> BlockPointers()
    {
        std::vector<uint8_t*> pointers;
        for (auto& block : m_Storage)
            pointers.push_back(block.data());
        return pointers;
    }
    size_t BlockCount() const { return m_Storage.size(); }

    std::vector<std::string> events;

private:
    uint32_t m_BlockSize;
    uint32_t m_Length = 0;
    std::vector<std::vector<uint8_t>> m_Storage;
};
