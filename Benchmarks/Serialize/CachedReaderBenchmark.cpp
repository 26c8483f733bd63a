// Value-by-value reads through the cached reader over 7,168-byte memory
// blocks, and writes through the cached writer, each beside its reference:
// the same values copied out of (or into) one flat buffer with memcpy. The
// fast path is meant to cost about the same as the reference.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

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

struct Blocks
{
    Blocks()
    {
        for (uint32_t position = 0; position <= kLength; position += kBlockSize)
        {
            storage.emplace_back(kBlockSize, static_cast<uint8_t>(position));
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

private:
    Blocks m_Blocks;
};

void ReferenceFlatRead(benchmark::State& state)
{
    std::vector<uint8_t> flat(kLength, 1);
    for (auto _ : state)
    {
        const uint8_t* cursor = flat.data();
        int64_t sum = 0;
        for (uint32_t i = 0; i < kValueCount; ++i)
        {
            int32_t value;
            memcpy(&value, cursor, sizeof(value));
            cursor += sizeof(value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kLength);
}
BENCHMARK(ReferenceFlatRead);

void CachedReaderValueRead(benchmark::State& state)
{
    Blocks blocks;
    MemoryCacherReadBlocks source(blocks.pointers.data(), kLength, kBlockSize);
    for (auto _ : state)
    {
        CachedReader reader;
        reader.InitRead(source, 0, kLength);
        int64_t sum = 0;
        for (uint32_t i = 0; i < kValueCount; ++i)
        {
            int32_t value;
            reader.Read(value);
            sum += value;
        }
        reader.End();
        benchmark::DoNotOptimize(sum);
    }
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
    state.SetBytesProcessed(state.iterations() * kLength);
}
BENCHMARK(CachedWriterValueWrite);
}

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Cached reader value read / flat read", {"CachedReaderValueRead"}, {"ReferenceFlatRead"}},
         {"Cached writer value write / flat write", {"CachedWriterValueWrite"}, {"ReferenceFlatWrite"}}});
}
