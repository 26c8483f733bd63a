// Reads through the cached reader over 7,168-byte memory blocks, and writes
// through the cached writer, each beside its reference: the same values
// copied out of (or into) one flat buffer with memcpy. Three shapes: value
// by value through the reader's Read and the writer's Write (the call each
// field of a class makes); records of eight fields through the streamed
// transfer, each field read or written by its Transfer (what a class's
// fields cost in the engine); and one array of plain values through the
// streamed transfer, a count and then the values (how the engine reads and
// writes runs of values: one bulk copy). Both sides read the same values
// (0, 1, 2, ... as 32-bit integers) and check their sum (the arrays and
// records after the timed runs, so that the copy alone is timed); both
// sides' written bytes are checked after the runs.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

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

// The same values as one stored array: their count, then the values.
constexpr uint32_t kArrayLength = sizeof(int32_t) + kLength;
std::vector<uint8_t> FlatArray()
{
    std::vector<uint8_t> flat(sizeof(int32_t));
    const int32_t count = kValueCount;
    memcpy(flat.data(), &count, sizeof(count));
    const std::vector<uint8_t> values = FlatValues();
    flat.insert(flat.end(), values.begin(), values.end());
    return flat;
}

constexpr int64_t kValueSum = int64_t(kValueCount) * (kValueCount - 1) / 2;

template <class Values>
int64_t Sum(const Values& values)
{
    int64_t sum = 0;
    for (const int32_t value : values)
        sum += value;
    return sum;
}

// True when bytes [0, expected.size()) read through the block pointers are
// the expected bytes.
bool Holds(const std::vector<uint8_t*>& pointers, const std::vector<uint8_t>& expected)
{
    const uint32_t length = static_cast<uint32_t>(expected.size());
    for (uint32_t position = 0; position < length; position += kBlockSize)
    {
        const uint32_t size = std::min(kBlockSize, length - position);
        if (memcmp(pointers[position / kBlockSize], expected.data() + position, size) != 0)
            return false;
    }
    return true;
}

struct Blocks
{
    explicit Blocks(const std::vector<uint8_t>& flat = FlatValues())
    {
        const uint32_t length = static_cast<uint32_t>(flat.size());
        for (uint32_t position = 0; position <= length; position += kBlockSize)
        {
            storage.emplace_back(kBlockSize, uint8_t(0));
            const uint32_t size = position < length ? std::min(kBlockSize, length - position) : 0;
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
        if (reader.End() != kLength)
            sum = -1;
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
    bool completed = true;
    for (auto _ : state)
    {
        CachedWriter writer;
        writer.InitWrite(sink);
        for (int32_t i = 0; i < static_cast<int32_t>(kValueCount); ++i)
            writer.Write(i);
        completed = writer.GetPosition() == kLength && writer.CompleteWriting() && completed;
        benchmark::ClobberMemory();
    }
    if (!completed || !Holds(sink.Pointers(), FlatValues()))
        state.SkipWithError("the cached writer wrote other bytes");
    state.SetBytesProcessed(state.iterations() * kLength);
}
BENCHMARK(CachedWriterValueWrite);

// A record as a class stores its fields: eight 32-bit values, each its own
// field in Transfer (no plain-data mark, so arrays of it go field by field).
struct Record
{
    int32_t a, b, c, d;
    uint32_t e, f;
    int32_t g, h;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
        transfer.Transfer(d, "d");
        transfer.Transfer(e, "e");
        transfer.Transfer(f, "f");
        transfer.Transfer(g, "g");
        transfer.Transfer(h, "h");
    }
};
constexpr uint32_t kRecordCount = kValueCount / 8;
static_assert(sizeof(Record) == 8 * sizeof(int32_t));

int64_t RecordSum(const Record* records, size_t count)
{
    int64_t sum = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const Record& r = records[i];
        sum += int64_t(r.a) + r.b + r.c + r.d + int64_t(r.e) + int64_t(r.f) + r.g + r.h;
    }
    return sum;
}

// The stream stores the record count where the flat array has its value
// count: the same bytes after it.
std::vector<uint8_t> FlatRecords()
{
    std::vector<uint8_t> flat = FlatArray();
    const int32_t count = kRecordCount;
    memcpy(flat.data(), &count, sizeof(count));
    return flat;
}

// The reference reads the count, then each record's fields in turn from
// the flat bytes, into an array that keeps its capacity between passes.
void ReferenceFlatRecordRead(benchmark::State& state)
{
    const std::vector<uint8_t> flat = FlatRecords();
    std::vector<Record> records;
    for (auto _ : state)
    {
        const uint8_t* cursor = flat.data();
        int32_t count;
        memcpy(&count, cursor, sizeof(count));
        cursor += sizeof(count);
        records.resize(size_t(count));
        for (Record& r : records)
        {
            memcpy(&r.a, cursor + 0, 4);
            memcpy(&r.b, cursor + 4, 4);
            memcpy(&r.c, cursor + 8, 4);
            memcpy(&r.d, cursor + 12, 4);
            memcpy(&r.e, cursor + 16, 4);
            memcpy(&r.f, cursor + 20, 4);
            memcpy(&r.g, cursor + 24, 4);
            memcpy(&r.h, cursor + 28, 4);
            cursor += sizeof(Record);
        }
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    if (RecordSum(records.data(), records.size()) != kValueSum || records.size() != kRecordCount)
        state.SkipWithError("the flat record read summed other values");
    state.SetBytesProcessed(state.iterations() * kArrayLength);
}
BENCHMARK(ReferenceFlatRecordRead);

void CachedReaderRecordTransfer(benchmark::State& state)
{
    Blocks blocks(FlatRecords());
    MemoryCacherReadBlocks source(blocks.pointers.data(), kArrayLength, kBlockSize);
    dynamic_array<Record> records(kMemTempAlloc);
    uint32_t end = 0;
    for (auto _ : state)
    {
        StreamedBinaryRead<false> reader;
        reader.GetCachedReader().InitRead(source, 0, kArrayLength);
        reader.Transfer(records, "records");
        end = reader.GetCachedReader().End();
        benchmark::DoNotOptimize(records.data());
        benchmark::ClobberMemory();
    }
    if (RecordSum(records.data(), records.size()) != kValueSum || records.size() != kRecordCount ||
        end != kArrayLength)
        state.SkipWithError("the cached reader's records summed other values");
    state.SetBytesProcessed(state.iterations() * kArrayLength);
}
BENCHMARK(CachedReaderRecordTransfer);

std::vector<Record> RecordValues()
{
    std::vector<Record> records(kRecordCount);
    int32_t next = 0;
    for (Record& r : records)
    {
        r.a = next++, r.b = next++, r.c = next++, r.d = next++;
        r.e = uint32_t(next++), r.f = uint32_t(next++);
        r.g = next++, r.h = next++;
    }
    return records;
}

void ReferenceFlatRecordWrite(benchmark::State& state)
{
    const std::vector<Record> records = RecordValues();
    std::vector<uint8_t> flat(kArrayLength);
    for (auto _ : state)
    {
        uint8_t* cursor = flat.data();
        const int32_t count = static_cast<int32_t>(records.size());
        memcpy(cursor, &count, sizeof(count));
        cursor += sizeof(count);
        for (const Record& r : records)
        {
            memcpy(cursor + 0, &r.a, 4);
            memcpy(cursor + 4, &r.b, 4);
            memcpy(cursor + 8, &r.c, 4);
            memcpy(cursor + 12, &r.d, 4);
            memcpy(cursor + 16, &r.e, 4);
            memcpy(cursor + 20, &r.f, 4);
            memcpy(cursor + 24, &r.g, 4);
            memcpy(cursor + 28, &r.h, 4);
            cursor += sizeof(Record);
        }
        benchmark::DoNotOptimize(flat.data());
        benchmark::ClobberMemory();
    }
    if (flat != FlatRecords())
        state.SkipWithError("the flat record write wrote other bytes");
    state.SetBytesProcessed(state.iterations() * kArrayLength);
}
BENCHMARK(ReferenceFlatRecordWrite);

void CachedWriterRecordTransfer(benchmark::State& state)
{
    std::vector<Record> records = RecordValues();
    BlockSink sink;
    bool completed = true;
    for (auto _ : state)
    {
        StreamedBinaryWrite<false> writer;
        writer.GetCachedWriter().InitWrite(sink);
        writer.Transfer(records, "records");
        completed = writer.GetCachedWriter().GetPosition() == kArrayLength &&
                    writer.GetCachedWriter().CompleteWriting() && completed;
        benchmark::ClobberMemory();
    }
    if (!completed || !Holds(sink.Pointers(), FlatRecords()))
        state.SkipWithError("the cached writer's records wrote other bytes");
    state.SetBytesProcessed(state.iterations() * kArrayLength);
}
BENCHMARK(CachedWriterRecordTransfer);

// The reference reads the count and copies the values into an array that
// keeps its capacity between passes, as the engine's array does.
void ReferenceFlatArrayRead(benchmark::State& state)
{
    const std::vector<uint8_t> flat = FlatArray();
    std::vector<int32_t> values;
    for (auto _ : state)
    {
        int32_t count;
        memcpy(&count, flat.data(), sizeof(count));
        const int32_t* first = reinterpret_cast<const int32_t*>(flat.data() + sizeof(count));
        values.assign(first, first + count);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    const int64_t sum = Sum(values);
    if (sum != kValueSum || values.size() != kValueCount)
        state.SkipWithError("the flat array read summed other values");
    state.SetBytesProcessed(state.iterations() * kArrayLength);
}
BENCHMARK(ReferenceFlatArrayRead);

void CachedReaderArrayRead(benchmark::State& state)
{
    Blocks blocks(FlatArray());
    MemoryCacherReadBlocks source(blocks.pointers.data(), kArrayLength, kBlockSize);
    dynamic_array<int32_t> values(kMemTempAlloc);
    for (auto _ : state)
    {
        StreamedBinaryRead<false> reader;
        reader.GetCachedReader().InitRead(source, 0, kArrayLength);
        reader.Transfer(values, "values");
        reader.GetCachedReader().End();
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    const int64_t sum = Sum(values);
    if (sum != kValueSum || values.size() != kValueCount)
        state.SkipWithError("the cached reader's array summed other values");
    state.SetBytesProcessed(state.iterations() * kArrayLength);
}
BENCHMARK(CachedReaderArrayRead);

std::vector<int32_t> ArrayValues()
{
    std::vector<int32_t> values(kValueCount);
    for (uint32_t i = 0; i < kValueCount; ++i)
        values[i] = static_cast<int32_t>(i);
    return values;
}

void ReferenceFlatArrayWrite(benchmark::State& state)
{
    const std::vector<int32_t> values = ArrayValues();
    std::vector<uint8_t> flat(kArrayLength);
    for (auto _ : state)
    {
        const int32_t count = static_cast<int32_t>(values.size());
        memcpy(flat.data(), &count, sizeof(count));
        memcpy(flat.data() + sizeof(count), values.data(), values.size() * sizeof(int32_t));
        benchmark::DoNotOptimize(flat.data());
        benchmark::ClobberMemory();
    }
    if (flat != FlatArray())
        state.SkipWithError("the flat array write wrote other bytes");
    state.SetBytesProcessed(state.iterations() * kArrayLength);
}
BENCHMARK(ReferenceFlatArrayWrite);

void CachedWriterArrayWrite(benchmark::State& state)
{
    std::vector<int32_t> values = ArrayValues();
    BlockSink sink;
    bool completed = true;
    for (auto _ : state)
    {
        StreamedBinaryWrite<false> writer;
        writer.GetCachedWriter().InitWrite(sink);
        writer.Transfer(values, "values");
        completed = writer.GetCachedWriter().CompleteWriting() && completed;
        benchmark::ClobberMemory();
    }
    if (!completed || !Holds(sink.Pointers(), FlatArray()))
        state.SkipWithError("the cached writer's array wrote other bytes");
    state.SetBytesProcessed(state.iterations() * kArrayLength);
}
BENCHMARK(CachedWriterArrayWrite);
}

int main(int argc, char** argv)
{
    // The value-at-a-time rows are information, without a goal: the flat
    // copy they are set against is turned into vector loads and stores,
    // which a reader that checks every value against its block's end
    // cannot be. The records and arrays are what the engine's classes and
    // runs of values cost, and keep theirs. The repetitions run
    // interleaved, so that both sides of a ratio see the same load.
    return vexel::bench::RunInterleavedBenchmarks(
        argc, argv,
        {{"Cached reader value read / flat read", {"CachedReaderValueRead"}, {"ReferenceFlatRead"}},
         {"Cached writer value write / flat write", {"CachedWriterValueWrite"}, {"ReferenceFlatWrite"}},
         {"Streamed record read / flat record read", {"CachedReaderRecordTransfer"}, {"ReferenceFlatRecordRead"}, 1.5},
         {"Streamed record write / flat record write", {"CachedWriterRecordTransfer"}, {"ReferenceFlatRecordWrite"}, 1.5},
         {"Cached reader array read / flat array read", {"CachedReaderArrayRead"}, {"ReferenceFlatArrayRead"}, 1.5},
         {"Cached writer array write / flat array write", {"CachedWriterArrayWrite"}, {"ReferenceFlatArrayWrite"}, 1.5}});
}
