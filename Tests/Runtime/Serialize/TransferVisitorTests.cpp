// The byte format of the binary transfer visitors: exact bytes for basic
// values, alignment, strings, arrays, maps, persistent pointers and
// typeless data, and the handling of counts that the stream cannot hold.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <set>

#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "Tests/Runtime/Serialize/TransferTestHelpers.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Serialize_TransferVisitorTests
{
using namespace TransferTestHelpers;

namespace
{

const char* kVisitorOutOfBounds = "[Position out of bounds!";

struct BoolThenInt
{
    bool a = false;
    int b = 0;
    bool alignAfterA = false;

    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        if (alignAfterA)
            transfer.Align();
        transfer.Transfer(b, "b");
    }
};

// A string field the way classes transfer one: the string, then Align.
struct Text
{
    std::string text;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(text, "text");
        transfer.Align();
    }
};

// Plain data: arrays of it are copied as one block.
struct PlainPair
{
    static constexpr bool kTransferAsPlainData = true;
    int16_t x = 0;
    int16_t y = 0;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
    }
};

// Stored in another order than it lies in memory (as a matrix stored row
// by row): arrays of it must go element by element.
struct Swapped
{
    int16_t first = 0;
    int16_t second = 0;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(second, "second");
        transfer.Transfer(first, "first");
    }
};


// A structure with a bit of everything an element's transfer does: basic
// values, a bool with the alignment after it, an array of plain values, an
// array of structures (elements within elements) and a string.
struct Entry
{
    int32_t id = 0;
    bool flag = false;
    std::vector<int16_t> samples;
    std::vector<Swapped> pairs;
    std::string name;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(id, "id");
        transfer.Transfer(flag, "flag");
        transfer.Align();
        transfer.Transfer(samples, "samples");
        transfer.Transfer(pairs, "pairs");
        transfer.Transfer(name, "name");
        transfer.Align();
    }
    bool operator==(const Entry& other) const
    {
        auto same = [](const Swapped& a, const Swapped& b) { return a.first == b.first && a.second == b.second; };
        return id == other.id && flag == other.flag && samples == other.samples && name == other.name &&
               std::equal(pairs.begin(), pairs.end(), other.pairs.begin(), other.pairs.end(), same);
    }
};

// A pair whose transfer asks, as some classes do, whether the reader has
// run out by the end of its fields.
struct CheckedPair
{
    int16_t first = 0;
    int16_t second = 0;
    bool outOfBounds = false;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
        if constexpr (std::is_same_v<T, StreamedBinaryRead<false>>)
            outOfBounds = transfer.GetCachedReader().IsOutOfBounds();
    }
};

// The stored form of an entry, built by hand.
Bytes EntryBytes(const Entry& e)
{
    Bytes samples;
    for (int16_t v : e.samples)
        samples.insert(samples.end(), {uint8_t(v & 0xFF), uint8_t(uint16_t(v) >> 8)});
    Bytes pairs;
    for (const Swapped& p : e.pairs)
        pairs.insert(pairs.end(), {uint8_t(p.second), 0, uint8_t(p.first), 0});
    Bytes bytes = Concat({Int32Bytes(e.id), Bytes{uint8_t(e.flag), 0, 0, 0}, Int32Bytes(int32_t(e.samples.size())),
                          samples, Int32Bytes(int32_t(e.pairs.size())), pairs, Int32Bytes(int32_t(e.name.size())),
                          Chars(e.name.c_str())});
    // The alignment after the name pads the stream (which starts aligned).
    bytes.resize((bytes.size() + 3) & ~size_t(3), 0);
    return bytes;
}
}

TEST(TransferVisitorTest, BoolThenIntIsFiveBytesAndEightWithAlignAfterTheBool)
{
    BoolThenInt packed{true, 0x01020304, false};
    BoolThenInt aligned{true, 0x01020304, true};
    EXPECT_EQ(WriteValue(packed), Bytes({1, 4, 3, 2, 1}));
    EXPECT_EQ(WriteValue(aligned), Bytes({1, 0, 0, 0, 4, 3, 2, 1}));

    BoolThenInt back;
    back.alignAfterA = true;
    EXPECT_EQ(ReadValue(WriteValue(aligned), back), 8u);
    EXPECT_TRUE(back.a);
    EXPECT_EQ(back.b, 0x01020304);
}

// A stored bool byte other than 0 and 1 is no valid bool in memory: it is
// read as the truth of the byte.
struct BoolFields
{
    bool single = false;
    dynamic_array<bool> many;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(single, "single");
        transfer.Align();
        transfer.Transfer(many, "many");
    }
};

uint8_t StoredByte(const bool& value)
{
    uint8_t byte;
    memcpy(&byte, &value, 1);
    return byte;
}

TEST(TransferVisitorTest, StoredBoolBytesReadAsZeroOrOne)
{
    for (uint8_t stored : {0, 1, 2, 0x7F, 0x80, 0xFF})
    {
        SCOPED_TRACE(static_cast<int>(stored));
        const Bytes bytes = Concat({Bytes{stored, 0, 0, 0}, Int32Bytes(3), Bytes{stored, 1, stored, 0}});
        BoolFields back;
        EXPECT_EQ(ReadValue(bytes, back), bytes.size());
        EXPECT_EQ(stored != 0 ? 1 : 0, StoredByte(back.single));
        ASSERT_EQ(3u, back.many.size());
        EXPECT_EQ(stored != 0 ? 1 : 0, StoredByte(back.many[0]));
        EXPECT_EQ(1, StoredByte(back.many[1]));
        EXPECT_EQ(stored != 0 ? 1 : 0, StoredByte(back.many[2]));
    }
}

TEST(TransferVisitorTest, StringIsLengthThenBytesAndAlignPadsWithZeros)
{
    Text abc{"abc"};
    EXPECT_EQ(WriteValue(abc), Concat({Int32Bytes(3), Chars("abc"), Bytes{0}}));
    Text empty;
    EXPECT_EQ(WriteValue(empty), Int32Bytes(0));

    Text back;
    EXPECT_EQ(ReadValue(WriteValue(abc), back), 8u);
    EXPECT_EQ(back.text, "abc");
}

TEST(TransferVisitorTest, ArrayOfStringsAlignsAfterEachElement)
{
    std::vector<std::string> strings = {"a", "bc", "def"};
    const Bytes expected = Concat({Int32Bytes(3), Int32Bytes(1), Chars("a"), Bytes{0, 0, 0}, Int32Bytes(2), Chars("bc"),
                                   Bytes{0, 0}, Int32Bytes(3), Chars("def"), Bytes{0}});
    EXPECT_EQ(WriteValue(strings), expected);

    std::vector<std::string> back;
    EXPECT_EQ(ReadValue(expected, back), expected.size());
    EXPECT_EQ(back, strings);
}

TEST(TransferVisitorTest, ArraysOfPlainAndReorderedStructuresKeepTheirStoredLayout)
{
    std::vector<PlainPair> plain = {{1, 2}, {3, 4}};
    EXPECT_EQ(WriteValue(plain), Concat({Int32Bytes(2), Bytes{1, 0, 2, 0, 3, 0, 4, 0}}));
    std::vector<Swapped> swapped = {{1, 2}, {3, 4}};
    EXPECT_EQ(WriteValue(swapped), Concat({Int32Bytes(2), Bytes{2, 0, 1, 0, 4, 0, 3, 0}}));

    std::vector<PlainPair> plainBack;
    ReadValue(WriteValue(plain), plainBack);
    ASSERT_EQ(plainBack.size(), 2u);
    EXPECT_EQ(plainBack[1].y, 4);
    std::vector<Swapped> swappedBack;
    ReadValue(WriteValue(swapped), swappedBack);
    ASSERT_EQ(swappedBack.size(), 2u);
    EXPECT_EQ(swappedBack[1].first, 3);
    EXPECT_EQ(swappedBack[1].second, 4);
}

// Arrays of structures are read and written through a borrowed copy of
// the visitor, whose slow paths run on the visitor it came from: the
// elements must come out the same whatever blocks they cross (blocks are
// whole multiples of the alignment; the small ones split many values),
// elements within elements included, and the fields after the array must
// continue where the array ended.
TEST(TransferVisitorTest, ArraysOfStructuresCrossingBlocksRoundTripAndWhatFollowsContinues)
{
    std::vector<Entry> entries;
    for (int32_t i = 0; i < 40; ++i)
    {
        Entry e;
        e.id = 1000 + i * 37;
        e.flag = i % 3 == 0;
        for (int32_t k = 0; k < i % 5; ++k)
            e.samples.push_back(int16_t(-300 + i * 11 + k));
        for (int32_t k = 0; k < i % 3; ++k)
            e.pairs.push_back(Swapped{int16_t(i + k), int16_t(100 - i - k)});
        // Some names are longer than the stretch of an element the array
        // transfer reads without checks: what follows them is checked.
        e.name = std::string(size_t(i % 7) + (i % 10 == 9 ? 300 : 0), char('a' + i % 26));
        entries.push_back(e);
    }
    int32_t before = 0x11223344, after = 0x55667788;
    Bytes expected = Concat({Int32Bytes(before), Int32Bytes(int32_t(entries.size()))});
    for (const Entry& e : entries)
        expected = Concat({expected, EntryBytes(e)});
    expected = Concat({expected, Int32Bytes(after)});

    for (const uint32_t blockSize : {4u, 8u, 12u, 64u, 256u, 1024u, 4096u})
    {
        const Bytes bytes = WriteStream(
            [&](StreamedBinaryWrite<false>& transfer) {
                transfer.Transfer(before, "before");
                transfer.Transfer(entries, "entries");
                transfer.Transfer(after, "after");
                EXPECT_EQ(transfer.GetCachedWriter().GetPosition(), expected.size()) << blockSize;
            },
            0, blockSize);
        EXPECT_EQ(bytes, expected) << "block size " << blockSize;

        ScopedLogCapture log;
        std::vector<Entry> back(3);
        int32_t beforeBack = 0, afterBack = 0;
        const uint32_t end = ReadStream(
            expected,
            [&](StreamedBinaryRead<false>& transfer) {
                transfer.Transfer(beforeBack, "before");
                transfer.Transfer(back, "entries");
                EXPECT_EQ(transfer.GetCachedReader().GetPosition(), expected.size() - 4) << blockSize;
                transfer.Transfer(afterBack, "after");
            },
            0, blockSize);
        EXPECT_EQ(end, expected.size()) << "block size " << blockSize;
        EXPECT_TRUE(back == entries) << "block size " << blockSize;
        EXPECT_EQ(beforeBack, before);
        EXPECT_EQ(afterBack, after) << "block size " << blockSize;
        EXPECT_EQ(log.Count(kVisitorOutOfBounds), 0) << "block size " << blockSize;
    }
}

// A structure of fixed-size fields only: while the block has room for the
// first bytes of an element, the array transfer reads and writes its
// fields without a check each. Blocks of every size relative to the
// element's 12 bytes, so that elements start at every distance from a
// block's end.
struct FixedFields
{
    int32_t a = 0;
    uint16_t b = 0;
    uint16_t c = 0;
    int32_t d = 0;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
        transfer.Transfer(d, "d");
    }
    bool operator==(const FixedFields&) const = default;
};

TEST(TransferVisitorTest, ArraysOfFixedSizeStructuresRoundTripAtEveryDistanceFromABlockEnd)
{
    std::vector<FixedFields> records;
    Bytes expected = Int32Bytes(300);
    for (int32_t i = 0; i < 300; ++i)
    {
        const FixedFields r{-7 * i, uint16_t(3 * i), uint16_t(65535 - i), i * 1001};
        records.push_back(r);
        expected = Concat({expected, Int32Bytes(r.a), Bytes{uint8_t(r.b), uint8_t(r.b >> 8)},
                           Bytes{uint8_t(r.c), uint8_t(r.c >> 8)}, Int32Bytes(r.d)});
    }
    const int32_t after = 0x13579BDF;
    expected = Concat({expected, Int32Bytes(after)});
    for (const uint32_t blockSize : {4u, 8u, 20u, 52u, 256u, 260u, 1000u, 8192u})
    {
        const Bytes bytes = WriteStream(
            [&](StreamedBinaryWrite<false>& transfer) {
                transfer.Transfer(records, "records");
                int32_t value = after;
                transfer.Transfer(value, "after");
            },
            0, blockSize);
        EXPECT_EQ(bytes, expected) << "block size " << blockSize;

        ScopedLogCapture log;
        std::vector<FixedFields> back;
        int32_t afterBack = 0;
        const uint32_t end = ReadStream(
            expected,
            [&](StreamedBinaryRead<false>& transfer) {
                transfer.Transfer(back, "records");
                transfer.Transfer(afterBack, "after");
            },
            0, blockSize);
        EXPECT_EQ(end, expected.size()) << "block size " << blockSize;
        EXPECT_TRUE(back == records) << "block size " << blockSize;
        EXPECT_EQ(afterBack, after) << "block size " << blockSize;
        EXPECT_EQ(log.Count(kVisitorOutOfBounds), 0) << "block size " << blockSize;
    }
}

// An array of structures whose bytes stop before an element: the running
// out is reported once, is seen by the element's own transfer, and stays
// with the visitor after the array, so every field after it reads zeros.
TEST(TransferVisitorTest, ArrayOfStructuresCutShortReportsOnceAndWhatFollowsReadsZeros)
{
    std::vector<Swapped> pairs = {{1, 2}, {3, 4}, {5, 6}};
    const Bytes whole = WriteValue(pairs);
    // The count and the first pair: the range ends at a block's end.
    const Bytes cut(whole.begin(), whole.begin() + 4 + 4);
    for (const uint32_t blockSize : {4u, 256u})
    {
        ScopedLogCapture log;
        std::vector<CheckedPair> back;
        dynamic_array<Swapped> again(kMemTempAlloc);
        int32_t after = -1;
        bool outOfBounds = false;
        // A structure is at least one byte: three fit the count's check,
        // and the second's first stored field runs out.
        ReadStream(
            cut,
            [&](StreamedBinaryRead<false>& transfer) {
                transfer.Transfer(back, "pairs");
                transfer.Transfer(again, "again");
                transfer.Transfer(after, "after");
                outOfBounds = transfer.GetCachedReader().IsOutOfBounds();
            },
            0, blockSize);
        ASSERT_EQ(back.size(), 3u) << blockSize;
        EXPECT_EQ(back[0].first, 2);
        EXPECT_EQ(back[0].second, 1);
        EXPECT_FALSE(back[0].outOfBounds) << blockSize;
        for (const CheckedPair& pair : {back[1], back[2]})
        {
            EXPECT_EQ(pair.first, 0) << blockSize;
            EXPECT_EQ(pair.second, 0) << blockSize;
            EXPECT_TRUE(pair.outOfBounds) << blockSize;
        }
        EXPECT_TRUE(outOfBounds) << blockSize;
        EXPECT_EQ(log.Count(kVisitorOutOfBounds), 1) << blockSize;
        EXPECT_EQ(after, 0) << blockSize;
        EXPECT_TRUE(again.empty()) << blockSize;
    }
}

TEST(TransferVisitorTest, ByteArrayIsFollowedByAlignment)
{
    std::vector<uint8_t> bytes = {7, 8, 9, 10, 11};
    EXPECT_EQ(WriteValue(bytes), Concat({Int32Bytes(5), Bytes{7, 8, 9, 10, 11, 0, 0, 0}}));
    std::vector<uint8_t> back;
    EXPECT_EQ(ReadValue(WriteValue(bytes), back), 12u);
    EXPECT_EQ(back, bytes);
}

TEST(TransferVisitorTest, ValuesCrossingSmallBlocksRoundTrip)
{
    std::vector<int> numbers;
    for (int i = 0; i < 100; ++i)
        numbers.push_back(i * 7919);
    const Bytes bytes =
        WriteStream([&](StreamedBinaryWrite<false>& transfer) { transfer.Transfer(numbers, "numbers"); }, 0, 12);
    ASSERT_EQ(bytes.size(), 404u);
    std::vector<int> back;
    ReadStream(bytes, [&](StreamedBinaryRead<false>& transfer) { transfer.Transfer(back, "numbers"); }, 0, 12);
    EXPECT_EQ(back, numbers);
}

TEST(TransferVisitorTest, DynamicArrayRoundTripsWithValueInitialisedGrowth)
{
    dynamic_array<float> values;
    values.push_back(1.5f);
    values.push_back(-2.0f);
    dynamic_array<float> back;
    back.push_back(9.0f);
    EXPECT_EQ(ReadValue(WriteValue(values), back), 12u);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], 1.5f);
    EXPECT_EQ(back[1], -2.0f);
}

TEST(TransferVisitorTest, MapIsWrittenInKeyOrderAndRepeatedKeysDependOnTheContainer)
{
    std::map<int, int> map = {{2, 20}, {1, 10}};
    const Bytes written = WriteValue(map);
    EXPECT_EQ(written, Concat({Int32Bytes(2), Int32Bytes(1), Int32Bytes(10), Int32Bytes(2), Int32Bytes(20)}));
    std::map<int, int> back;
    ReadValue(written, back);
    EXPECT_EQ(back, map);

    const Bytes repeated = Concat({Int32Bytes(2), Int32Bytes(1), Int32Bytes(10), Int32Bytes(1), Int32Bytes(11)});
    std::map<int, int> single;
    std::multimap<int, int> multi;
    ReadValue(repeated, single);
    ReadValue(repeated, multi);
    EXPECT_EQ(single.size(), 1u);
    EXPECT_EQ(single[1], 10);
    EXPECT_EQ(multi.size(), 2u);
}

TEST(TransferVisitorTest, MapWithStringKeysAlignsAfterEachStringAndSetsReadBack)
{
    std::map<std::string, int> map = {{"ab", 5}};
    EXPECT_EQ(WriteValue(map), Concat({Int32Bytes(1), Int32Bytes(2), Chars("ab"), Bytes{0, 0}, Int32Bytes(5)}));
    std::set<int> set = {3, 1};
    std::set<int> back = {99};
    ReadValue(WriteValue(set), back);
    EXPECT_EQ(back, set);
}

TEST(TransferVisitorTest, MapCountOfZeroOrLessIsEmpty)
{
    for (int32_t count : {0, -1, -100000})
    {
        ScopedLogCapture log;
        std::map<int, int> back = {{5, 5}};
        ReadValue(Concat({Int32Bytes(count), Int32Bytes(1), Int32Bytes(2)}), back);
        EXPECT_TRUE(back.empty()) << count;
    }
}

TEST(TransferVisitorTest, TypelessDataIsLengthThenBytesThenAlignment)
{
    Bytes written = WriteStream([](StreamedBinaryWrite<false>& transfer) {
        unsigned size = 0;
        transfer.TransferTypeless(&size, "empty");
        transfer.TransferTypelessData(size, nullptr);
        uint8_t data[3] = {5, 6, 7};
        size = 3;
        transfer.TransferTypeless(&size, "data");
        transfer.TransferTypelessData(size, data);
    });
    EXPECT_EQ(written, Concat({Int32Bytes(0), Int32Bytes(3), Bytes{5, 6, 7, 0}}));

    uint8_t data[3] = {};
    unsigned emptySize = 99;
    unsigned dataSize = 0;
    const uint32_t consumed = ReadStream(written, [&](StreamedBinaryRead<false>& transfer) {
        transfer.TransferTypeless(&emptySize, "empty");
        transfer.TransferTypelessData(emptySize, nullptr);
        transfer.TransferTypeless(&dataSize, "data");
        transfer.TransferTypelessData(dataSize, data);
    });
    EXPECT_EQ(consumed, 12u);
    EXPECT_EQ(emptySize, 0u);
    EXPECT_EQ(dataSize, 3u);
    EXPECT_EQ(data[2], 7);
}

// Counts come from the data: one that the rest of the range cannot hold is
// one out-of-bounds error and an empty value, and what follows reads zeros.
TEST(TransferVisitorTest, CountsBeyondTheBytesLeftYieldEmptyValuesAndOneError)
{
    struct Case
    {
        const char* what;
        int32_t count;
    };
    for (const Case& c : {Case{"negative", -1}, Case{"huge", 0x7FFFFFFF}, Case{"one too many", 3}})
    {
        ScopedLogCapture log;
        // Two ints follow the count: room for two elements, not three.
        const Bytes bytes = Concat({Int32Bytes(c.count), Int32Bytes(41), Int32Bytes(42)});
        std::vector<int> numbers = {1};
        std::string text = "x";
        int after = -1;
        ReadStream(bytes, [&](StreamedBinaryRead<false>& transfer) {
            transfer.Transfer(numbers, "numbers");
            transfer.Transfer(after, "after");
        });
        EXPECT_TRUE(numbers.empty()) << c.what;
        EXPECT_EQ(after, 0) << c.what;
        EXPECT_EQ(log.Count(kVisitorOutOfBounds), 1) << c.what;

        ScopedLogCapture textLog;
        ReadValue(Concat({Int32Bytes(c.count), Bytes{'a', 'b'}}), text);
        EXPECT_TRUE(text.empty()) << c.what;
        EXPECT_EQ(textLog.Count(kVisitorOutOfBounds), 1) << c.what;
    }
}

TEST(TransferVisitorTest, CountThatExactlyFillsTheRangeIsRead)
{
    ScopedLogCapture log;
    std::vector<int> numbers;
    ReadValue(Concat({Int32Bytes(2), Int32Bytes(41), Int32Bytes(42)}), numbers);
    EXPECT_EQ(numbers, std::vector<int>({41, 42}));
    EXPECT_EQ(log.Count(kVisitorOutOfBounds), 0);
}

TEST(TransferVisitorTest, TypelessLengthBeyondTheBytesLeftReadsAsZero)
{
    ScopedLogCapture log;
    unsigned size = 1;
    ReadStream(Concat({Int32Bytes(1000), Bytes{1, 2, 3, 4}}),
               [&](StreamedBinaryRead<false>& transfer) { transfer.TransferTypeless(&size, "data"); });
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(log.Count(kVisitorOutOfBounds), 1);
}

// --- persistent pointers (need the object model's loader seam) ---

class PointerTransferTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { SerializeTestAsset::RegisterClass(); }
};

TEST_F(PointerTransferTest, PointerWithoutFileFlagIsInstanceIDThenFourZeroBytes)
{
    PPtr<SerializeTestAsset> pointer(0x01020304);
    EXPECT_EQ(WriteValue(pointer), Concat({Int32Bytes(0x01020304), Int32Bytes(0)}));
    PPtr<SerializeTestAsset> back;
    ReadValue(Concat({Int32Bytes(1234), Int32Bytes(99)}), back);
    EXPECT_EQ(back.GetInstanceID(), 1234);
}

TEST_F(PointerTransferTest, PointerWithFileFlagIsLocalFileIndexAndFileID)
{
    const int local = persistentManager.AddFileObject("here.assets", 17, SerializeTestAsset::kClassID);
    const int external = persistentManager.AddFileObject("other.assets", 23, SerializeTestAsset::kClassID);
    persistentManager.SetActiveFile("here.assets");
    std::vector<PPtr<SerializeTestAsset>> pointers = {PPtr<SerializeTestAsset>(local),
                                                      PPtr<SerializeTestAsset>(external)};
    const Bytes written = WriteValue(pointers, kReadFromSerializedFile);
    EXPECT_EQ(written, Concat({Int32Bytes(2), Int32Bytes(0), Int32Bytes(17), Int32Bytes(1), Int32Bytes(23)}));

    PPtr<SerializeTestAsset> back;
    ReadValue(Concat({Int32Bytes(0), Int32Bytes(17)}), back, kReadFromSerializedFile);
    EXPECT_EQ(back.GetInstanceID(), local);
}

TEST_F(PointerTransferTest, ImmediatePointerReadsBackWithBitZeroSet)
{
    ImmediatePtr<SerializeTestAsset> pointer;
    ReadValue(Concat({Int32Bytes(4242), Int32Bytes(0)}), pointer);
    EXPECT_FALSE(pointer.IsResolved());
    EXPECT_EQ(pointer.GetInstanceID(), 4242);

    SerializeTestAsset* asset = NewObject<SerializeTestAsset>();
    ImmediatePtr<SerializeTestAsset> resolved(asset);
    EXPECT_EQ(WriteValue(resolved), Concat({Int32Bytes(asset->GetInstanceID()), Int32Bytes(0)}));
}

TEST_F(PointerTransferTest, ObjectRoundTripsThroughItsRedirect)
{
    SerializeTestAsset* source = NewObject<SerializeTestAsset>();
    source->SetName("Horse");
    source->m_Value = -7;
    source->m_Flag = true;
    source->m_Numbers = {1, 2, 3};
    source->m_Label = "stable";
    source->m_Other = PPtr<SerializeTestAsset>(500);
    source->m_Links = {PPtr<SerializeTestAsset>(502), PPtr<SerializeTestAsset>(504)};
    source->m_Weak.SetInstanceID(506);
    const Bytes bytes = WriteObject(*source);

    SerializeTestAsset* copy = NewObject<SerializeTestAsset>();
    EXPECT_EQ(ReadStream(bytes, [&](StreamedBinaryRead<false>& transfer) { copy->VirtualRedirectTransfer(transfer); }),
              bytes.size());
    EXPECT_STREQ(copy->GetName(), "Horse");
    EXPECT_EQ(copy->m_Value, -7);
    EXPECT_TRUE(copy->m_Flag);
    EXPECT_EQ(copy->m_Numbers, source->m_Numbers);
    EXPECT_EQ(copy->m_Label, "stable");
    EXPECT_EQ(copy->m_Other.GetInstanceID(), 500);
    EXPECT_EQ(copy->m_Links, source->m_Links);
    EXPECT_EQ(copy->m_Weak.GetInstanceID(), 506);
}

// --- arrays held in a resource image ---

class ResourceImageTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Path = ::testing::TempDir() + "transfer_resource_image_" + std::to_string(getpid());
        float values[6] = {0.5f, 1.5f, 2.5f, 3.5f, 4.5f, 5.5f};
        ASSERT_TRUE(WriteBytesToFile(values, sizeof(values), m_Path));
        m_Image = std::make_unique<ResourceImage>(m_Path, false);
        m_Group.resourceImages[0] = m_Image.get();
    }
    void TearDown() override { unlink(m_Path.c_str()); }

    // Reads with slot 0 active before the first transfer.
    template <class Read>
    void ReadWithImage(const Bytes& bytes, Read read)
    {
        ReadStream(bytes, [&](StreamedBinaryRead<false>& transfer) {
            transfer.GetCachedReader().InitResourceImages(m_Group);
            transfer.GetCachedReader().SetActiveResourceImage(0);
            read(transfer);
            EXPECT_EQ(transfer.GetCachedReader().GetActiveResourceImage(), nullptr);
        });
    }

    std::string m_Path;
    std::unique_ptr<ResourceImage> m_Image;
    ResourceImageGroup m_Group;
    ScopedLogCapture log;
};

TEST_F(ResourceImageTransferTest, DynamicArrayPointsAtTheImageWithoutOwningIt)
{
    dynamic_array<float> values;
    int after = 0;
    ReadWithImage(Concat({Int32Bytes(2), Int32Bytes(8), Int32Bytes(77)}), [&](StreamedBinaryRead<false>& transfer) {
        transfer.Transfer(values, "values");
        transfer.Transfer(after, "after");
    });
    ASSERT_EQ(values.size(), 2u);
    EXPECT_FALSE(values.owns_data());
    EXPECT_EQ(values.data(), reinterpret_cast<float*>(m_Image->GetData() + 8));
    EXPECT_EQ(values[1], 3.5f);
    EXPECT_EQ(after, 77);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ResourceImageTransferTest, BytesOutsideTheImageOrMisalignedYieldAnEmptyArrayAndAnError)
{
    for (const Bytes& bytes : {Concat({Int32Bytes(4), Int32Bytes(16)}), Concat({Int32Bytes(1), Int32Bytes(2)}),
                               Concat({Int32Bytes(-1), Int32Bytes(0)})})
    {
        log.lines.clear();
        dynamic_array<float> values;
        values.push_back(1.0f);
        ReadWithImage(bytes, [&](StreamedBinaryRead<false>& transfer) { transfer.Transfer(values, "values"); });
        EXPECT_TRUE(values.empty());
        EXPECT_EQ(log.lines.size(), 1u);
    }
}

// Stored references are file-side names, no valid in-memory pointer words.
TEST_F(ResourceImageTransferTest, ArrayOfReferencesIsNeverServedFromTheImage)
{
    dynamic_array<ImmediatePtr<SerializeTestAsset>> pointers;
    ReadWithImage(Concat({Int32Bytes(1), Int32Bytes(0)}),
                  [&](StreamedBinaryRead<false>& transfer) { transfer.Transfer(pointers, "pointers"); });
    EXPECT_TRUE(pointers.empty());
    EXPECT_EQ(log.Count("An array of references can't be read from a resource image"), 1);
}

TEST_F(ResourceImageTransferTest, StreamingInfoNamesTheImageAndNeedsOne)
{
    StreamingInfo info;
    bool found = false;
    ReadStream(Concat({Int32Bytes(12), Int32Bytes(4)}), [&](StreamedBinaryRead<false>& transfer) {
        transfer.GetCachedReader().InitResourceImages(m_Group);
        EXPECT_FALSE(transfer.ReadStreamingInfo(&info));
        EXPECT_EQ(transfer.GetCachedReader().GetPosition(), 0u);
        transfer.GetCachedReader().SetActiveResourceImage(0);
        found = transfer.ReadStreamingInfo(&info);
    });
    EXPECT_TRUE(found);
    EXPECT_EQ(info.size, 12u);
    EXPECT_EQ(info.offset, 4u);
}
}  // namespace file_Runtime_Serialize_TransferVisitorTests
