// Value-by-value reads through the cached reader over 7,168-byte memory
// blocks, and writes through the cached writer, each beside its reference:
// the same values copied out of (or into) one flat buffer with memcpy. The
// fast path is meant to cost about the same as the reference. Both sides
// read the same values (0, 1, 2, ... as 32-bit integers) and check their
// sum; both sides' written bytes are checked after the runs.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"

namespace
{
constexpr uint32_t kBlockSize = 7168;
constexpr uint32_t kValueCount = 1 << 18;
constexpr uint32_t kLength = kValueCount * sizeof(int32_t);

// The values 0, 1, 2, ... laid out flat, as the readers see them.
std::vector<uint8_t> FlatValues()
{
    std::vector<uint8_t> flat(kLength);
    for (int32_t i = 0; i < static_cast<int32_t>(kValueCount); ++i)
        memcpy(flat.data() + size_t(i) * sizeof(i), &i, sizeof(i));
    return flat;
}

constexpr int64_t kValueSum = int64_t(kValueCount) * (kValueCount - 1) / 2;

// True when bytes [0, kLength) read through the block pointers are the
// flat values.
bool HoldsValues(const std::vector<uint8_t*>& pointers)
{
    const std::vector<uint8_t> flat = FlatValues();
    for (uint32_t position = 0; position < kLength; position += kBlockSize)
    {
        const uint32_t size = std::min(kBlockSize, kLength - position);
        if (memcmp(pointers[position / kBlockSize], flat.data() + position, size) != 0)
            return false;
    }
    return true;
}

struct Blocks
{
    Blocks()
    {
        const std::vector<uint8_t> flat = FlatValues();
        for (uint32_t position = 0; position <= kLength; position += kBlockSize)
        {
            storage.emplace_back(kBlockSize, uint8_t(0));
            const uint32_t size = position < kLength ? std::min(kBlockSize, kLength - position) : 0;
            memcpy(storage.back().data(), flat.data() + position, size);
            pointers.push_back(storage.back().data());
        }
    }
    std::vector<std::vector<uint8_t>> storage;
    std::vector<uint8_t*> pointers;
};

class BlockSink : public CacheWriterBase
{
public:
    bool CompleteWriting(uint32_t) override { return true; }
    void LockCacheBlock(int block, uint8_t** start, uint8_t** end) override
    {
        *start = m_Blocks.pointers[block];
        *end = *start + kBlockSize;
    }
    void UnlockCacheBlock(int) override {}
    uint32_t GetCacheSize() const override { return kBlockSize; }
    std::string GetPathName() const override { return "sink"; }
    uint32_t GetFileLength() const override { return 0; }
    const std::vector<uint8_t*>& Pointers() const { return m_Blocks.pointers; }

private:
    Blocks m_Blocks;
};

void ReferenceFlatRead(benchmark::State& state)
{
    const std::vector<uint8_t> flat = FlatValues();
    int64_t sum = 0;
    for (auto _ : state)
    {
        const uint8_t* cursor = flat.data();
        sum = 0;
        for (uint32_t i = 0; i < kValueCount; ++i)
        {
            int32_t value;
            memcpy(&value, cursor, sizeof(value));
            cursor += sizeof(value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    if (sum != kValueSum)
        state.SkipWithError("the flat read summed other values");
    state.SetBytesProcessed(state.iterations() * kLength);
}
BENCHMARK(ReferenceFlatRead);

void CachedReaderValueRead(benchmark::State& state)
{
    Blocks blocks;
    MemoryCacherReadBlocks source(blocks.pointers.data(), kLength, kBlockSize);
    int64_t sum = 0;
    for (auto _ : state)
    {
        CachedReader reader;
        reader.InitRead(source, 0, kLength);
        sum = 0;
        for (uint32_t i = 0; i < kValueCount; ++i)
        {
            int32_t value;
            reader.Read(value);
            sum += value;
        }
        reader.End();
        benchmark::DoNotOptimize(sum);
    }
    if (sum != kValueSum)
        state.SkipWithError("the cached reader summed other values");
    state.SetBytesProcessed(state.iterations() * kLength);
}
BENCHMARK(CachedReaderValueRead);

void ReferenceFlatWrite(benchmark::State& state)
{
    std::vector<uint8_t> flat(kLength);
    for (auto _ : state)
    {
        uint8_t* cursor = flat.data();
        for (int32_t i = 0; i < static_cast<int32_t>(kValueCount); ++i)
        {
            memcpy(cursor, &i, sizeof(i));
            cursor += sizeof(i);
        }
        benchmark::DoNotOptimize(flat.data());
        benchmark::ClobberMemory();
    }
    if (flat != FlatValues())
        state.SkipWithError("the flat write wrote other bytes");
    state.SetBytesProcessed(state.iterations() * kLength);
}
BENCHMARK(ReferenceFlatWrite);

void CachedWriterValueWrite(benchmark::State& state)
{
    BlockSink sink;
    for (auto _ : state)
    {
        CachedWriter writer;
        writer.InitWrite(sink);
        for (int32_t i = 0; i < static_cast<int32_t>(kValueCount); ++i)
            writer.Write(i);
        writer.CompleteWriting();
        benchmark::ClobberMemory();
    }
    if (!HoldsValues(sink.Pointers()))
        state.SkipWithError("the cached writer wrote other bytes");
    state.SetBytesProcessed(state.iterations() * kLength);
}
BENCHMARK(CachedWriterValueWrite);
}

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Cached reader value read / flat read", {"CachedReaderValueRead"}, {"ReferenceFlatRead"}, 2.0},
         {"Cached writer value write / flat write", {"CachedWriterValueWrite"}, {"ReferenceFlatWrite"}, 2.0}});
}
