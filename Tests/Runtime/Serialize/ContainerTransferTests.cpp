// Fixed arrays and vector maps through the transfer visitors: their exact
// bytes, round trips, a fixed array's stored count above its capacity,
// counts the stream cannot hold, type-tree shapes and pointer remapping.
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Containers/FixedArray.h"
#include "Runtime/Containers/VectorMap.h"
#include "Tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "Tests/Runtime/Serialize/TransferTestHelpers.h"
#include "Tests/Support/FakeNeighbours/ObjectModelTest.h"
#include "Tests/Support/LogCapture.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Serialize_ContainerTransferTests
{
using namespace TransferTestHelpers;

namespace
{
const char* kContainerOutOfBounds = "[Position out of bounds!";

template <class T, size_t N>
FixedArray<T, N> MakeFixed(std::initializer_list<T> values)
{
    FixedArray<T, N> array;
    for (const T& value : values)
        array.push_back(value);
    return array;
}

template <class T, size_t N>
std::vector<T> Elements(const FixedArray<T, N>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

template <class K, class V>
std::vector<std::pair<K, V>> Pairs(const VectorMap<K, V>& map)
{
    return std::vector<std::pair<K, V>>(map.begin(), map.end());
}
}

TEST(ContainerTransferTest, FixedArrayIsCountThenElementsLikeAnyArray)
{
    FixedArray<int, 4> numbers = MakeFixed<int, 4>({1, 2, 3});
    EXPECT_EQ(WriteValue(numbers), Concat({Int32Bytes(3), Int32Bytes(1), Int32Bytes(2), Int32Bytes(3)}));

    // Bytes are followed by alignment, strings by alignment each.
    FixedArray<uint8_t, 8> bytes = MakeFixed<uint8_t, 8>({5, 6, 7});
    EXPECT_EQ(WriteValue(bytes), Concat({Int32Bytes(3), Bytes{5, 6, 7, 0}}));
    FixedArray<std::string, 4> strings = MakeFixed<std::string, 4>({"a", "bc"});
    EXPECT_EQ(WriteValue(strings),
              Concat({Int32Bytes(2), Int32Bytes(1), Chars("a"), Bytes{0, 0, 0}, Int32Bytes(2), Chars("bc"), Bytes{0, 0}}));

    FixedArray<int, 4> empty;
    EXPECT_EQ(WriteValue(empty), Int32Bytes(0));
}

TEST(ContainerTransferTest, VectorMapIsCountThenPairsInKeyOrderLikeAMap)
{
    VectorMap<int, int> map;
    map[2] = 20;
    map[1] = 10;
    const Bytes expected = Concat({Int32Bytes(2), Int32Bytes(1), Int32Bytes(10), Int32Bytes(2), Int32Bytes(20)});
    EXPECT_EQ(WriteValue(map), expected);
    std::map<int, int> same = {{2, 20}, {1, 10}};
    EXPECT_EQ(WriteValue(same), expected);

    VectorMap<std::string, int> named;
    named["ab"] = 5;
    EXPECT_EQ(WriteValue(named), Concat({Int32Bytes(1), Int32Bytes(2), Chars("ab"), Bytes{0, 0}, Int32Bytes(5)}));
}

TEST(ContainerTransferTest, CapacityFourWrittenWithCountThreeReadsBackThree)
{
    FixedArray<int, 4> numbers = MakeFixed<int, 4>({7, 8, 9});
    FixedArray<int, 4> back = MakeFixed<int, 4>({1, 1, 1, 1});
    const Bytes written = WriteValue(numbers);
    EXPECT_EQ(ReadValue(written, back), written.size());
    EXPECT_EQ(back.size(), 3u);
    EXPECT_EQ(Elements(back), std::vector<int>({7, 8, 9}));

    FixedArray<std::string, 4> strings = MakeFixed<std::string, 4>({"x", "", "yz"});
    FixedArray<std::string, 4> stringsBack;
    const Bytes writtenStrings = WriteValue(strings);
    EXPECT_EQ(ReadValue(writtenStrings, stringsBack), writtenStrings.size());
    EXPECT_EQ(Elements(stringsBack), Elements(strings));

    FixedArray<uint8_t, 8> bytes = MakeFixed<uint8_t, 8>({5, 6, 7});
    FixedArray<uint8_t, 8> bytesBack;
    EXPECT_EQ(ReadValue(WriteValue(bytes), bytesBack), 8u);
    EXPECT_EQ(Elements(bytesBack), Elements(bytes));
}

TEST(ContainerTransferTest, VectorMapRoundTripsAndReadingKeepsKeyOrderAndFirstOfEqualKeys)
{
    VectorMap<std::string, int> map;
    map["b"] = 2;
    map["a"] = 1;
    map["c"] = 3;
    VectorMap<std::string, int> back;
    back["z"] = 26;
    const Bytes written = WriteValue(map);
    EXPECT_EQ(ReadValue(written, back), written.size());
    EXPECT_EQ(back, map);

    // Out of order, with key 1 twice: stored sorted, the first 1 kept.
    const Bytes unordered = Concat({Int32Bytes(3), Int32Bytes(2), Int32Bytes(20), Int32Bytes(1), Int32Bytes(10),
                                    Int32Bytes(1), Int32Bytes(11)});
    VectorMap<int, int> numbers;
    ReadValue(unordered, numbers);
    EXPECT_EQ(Pairs(numbers), (std::vector<std::pair<int, int>>{{1, 10}, {2, 20}}));
    ASSERT_NE(numbers.find(2), numbers.end());
    EXPECT_EQ(numbers.find(2)->second, 20);
}

// A stored count above the capacity keeps the first N elements; the rest
// are consumed without being stored, so the field after the array reads
// its own value. The array lives alone on the heap, its storage last, so
// a write past it is a heap overflow under the address sanitizer.
TEST(ContainerTransferTest, StoredCountAboveCapacityKeepsCapacityAndSkipsTheRest)
{
    const int32_t kAfter = 0x77;
    {
        ScopedLogCapture log;
        const Bytes bytes = Concat({Int32Bytes(6), Int32Bytes(1), Int32Bytes(2), Int32Bytes(3), Int32Bytes(4),
                                    Int32Bytes(5), Int32Bytes(6), Int32Bytes(kAfter)});
        auto numbers = std::make_unique<FixedArray<int, 4>>();
        int after = 0;
        const uint32_t consumed = ReadStream(bytes, [&](StreamedBinaryRead<false>& transfer) {
            transfer.Transfer(*numbers, "numbers");
            transfer.Transfer(after, "after");
        });
        EXPECT_EQ(Elements(*numbers), std::vector<int>({1, 2, 3, 4}));
        EXPECT_EQ(after, kAfter);
        EXPECT_EQ(consumed, bytes.size());
        // Neither an out-of-bounds error nor a resize past the capacity.
        EXPECT_TRUE(log.Lines().empty());
    }
    {
        ScopedLogCapture log;
        FixedArray<std::string, 4> many;
        const std::vector<std::string> stored = {"a", "bb", "ccc", "dddd", "e", "ff"};
        Bytes bytes = Int32Bytes(static_cast<int32_t>(stored.size()));
        for (const std::string& text : stored)
        {
            std::string copy = text;
            const Bytes one = WriteStream([&](StreamedBinaryWrite<false>& transfer) {
                transfer.Transfer(copy, "text");
                transfer.Align();
            });
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        bytes = Concat({bytes, Int32Bytes(kAfter)});
        auto strings = std::make_unique<FixedArray<std::string, 4>>();
        int after = 0;
        const uint32_t consumed = ReadStream(bytes, [&](StreamedBinaryRead<false>& transfer) {
            transfer.Transfer(*strings, "strings");
            transfer.Transfer(after, "after");
        });
        EXPECT_EQ(Elements(*strings), std::vector<std::string>(stored.begin(), stored.begin() + 4));
        EXPECT_EQ(after, kAfter);
        EXPECT_EQ(consumed, bytes.size());
        // Neither an out-of-bounds error nor a resize past the capacity.
        EXPECT_TRUE(log.Lines().empty());
    }
}

// Counts come from the data: negative, huge, or one more than the bytes
// left can hold is one out-of-bounds error and an empty container, and
// what follows reads zeros.
TEST(ContainerTransferTest, CountsTheStreamCannotHoldYieldEmptyContainersAndOneError)
{
    struct Case
    {
        const char* what;
        int32_t fixedCount;  // two ints follow: room for two elements
        int32_t mapCount;    // ... and for one pair
    };
    for (const Case& c : {Case{"negative", -1, -1}, Case{"huge", 0x7FFFFFFF, 0x7FFFFFFF},
                          Case{"one too many", 3, 2}, Case{"above capacity and too many", 5, 3}})
    {
        const Bytes rest = Concat({Int32Bytes(41), Int32Bytes(42)});
        {
            ScopedLogCapture log;
            auto numbers = std::make_unique<FixedArray<int, 4>>(MakeFixed<int, 4>({9}));
            int after = -1;
            ReadStream(Concat({Int32Bytes(c.fixedCount), rest}), [&](StreamedBinaryRead<false>& transfer) {
                transfer.Transfer(*numbers, "numbers");
                transfer.Transfer(after, "after");
            });
            EXPECT_TRUE(numbers->empty()) << c.what;
            EXPECT_EQ(after, 0) << c.what;
            EXPECT_EQ(log.Count(kContainerOutOfBounds), 1) << c.what;
        }
        {
            ScopedLogCapture log;
            VectorMap<int, int> map;
            map[9] = 9;
            int after = -1;
            ReadStream(Concat({Int32Bytes(c.mapCount), rest}), [&](StreamedBinaryRead<false>& transfer) {
                transfer.Transfer(map, "map");
                transfer.Transfer(after, "after");
            });
            EXPECT_TRUE(map.empty()) << c.what;
            EXPECT_EQ(after, 0) << c.what;
            EXPECT_EQ(log.Count(kContainerOutOfBounds), 1) << c.what;
        }
    }
}

namespace
{
struct ContainerHolder
{
    static const char* GetTypeString() { return "ContainerHolder"; }
    FixedArray<int, 4> fixed;
    FixedArray<uint8_t, 8> fixedBytes;
    VectorMap<int, float> lookup;
    template <class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(fixed, "m_Fixed");
        transfer.Transfer(fixedBytes, "m_FixedBytes");
        transfer.Transfer(lookup, "m_Lookup");
    }
};
}

TEST(ContainerTransferTest, TypeTreeNamesFixedArraysStaticvectorAndVectorMapsMap)
{
    ContainerHolder holder;
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &holder, sizeof(holder));
    proxy.Transfer(holder, "Base");
    ASSERT_EQ(tree.m_Children.size(), 3u);
    auto child = tree.m_Children.begin();
    const TypeTree& fixed = *child++;
    const TypeTree& fixedBytes = *child++;
    const TypeTree& lookup = *child;
    EXPECT_EQ(Shape(fixed), "staticvector m_Fixed (Array Array (int size, int data))");
    EXPECT_EQ(fixed.m_Children.front().m_IsArray, 1);
    EXPECT_EQ(fixed.m_ByteSize, -1);
    EXPECT_EQ(fixed.m_DirectPtr, reinterpret_cast<char*>(&holder.fixed));
    EXPECT_EQ(Shape(fixedBytes), "staticvector m_FixedBytes (Array Array (int size, UInt8 data))");
    EXPECT_NE(fixedBytes.m_Children.front().m_MetaFlag & kAlignAfterField, 0u);
    EXPECT_EQ(Shape(lookup), "map m_Lookup (Array Array (int size, pair data (int first, float second)))");
    EXPECT_EQ(lookup.m_Children.front().m_IsArray, 1);
}

namespace
{
class ContainerRemapTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override { SerializeTestAsset::RegisterClass(); }
};
}

TEST_F(ContainerRemapTest, PointersInsideFixedArraysAndVectorMapsAreVisitedAndWrittenBack)
{
    typedef PPtr<SerializeTestAsset> Ptr;
    FixedArray<Ptr, 4> fixed = MakeFixed<Ptr, 4>({Ptr(2), Ptr(4)});
    VectorMap<int, Ptr> map;
    map[7] = Ptr(6);
    map[3] = Ptr(8);

    RecordingFunctor functor;
    RemapPPtrTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    transfer.Transfer(fixed, "fixed", kStrongReference);
    transfer.Transfer(map, "map");
    // Only the elements in use are visited; map values in key order.
    EXPECT_EQ(functor.calls, Calls({{2, kStrongReference}, {4, kStrongReference}, {8, 0u}, {6, 0u}}));
    EXPECT_EQ(fixed[0].GetInstanceID(), 1002);
    EXPECT_EQ(fixed[1].GetInstanceID(), 1004);
    EXPECT_EQ(map[3].GetInstanceID(), 1008);
    EXPECT_EQ(map[7].GetInstanceID(), 1006);
    EXPECT_EQ(transfer.GetMetaFlags(), 0u);
}
}  // namespace file_Runtime_Serialize_ContainerTransferTests
