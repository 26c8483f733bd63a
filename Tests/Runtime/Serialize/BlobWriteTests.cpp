// The blob writer: byte layouts for 32- and 64-bit targets, the debug slot,
// swapped byte order, depth-first block order, and a deep copy of a tree in
// this program's own layout that reads back through its offset pointers.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "Runtime/Serialize/Blobification/BlobWrite.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

struct alignas(16) Float4
{
    float x, y, z, w;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

template <class T>
struct ValueAndPointer
{
    int32_t value = 0;
    OffsetPtr<T> ptr;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(ptr, "ptr");
    }
};

struct Node
{
    int32_t x = 0;
    OffsetPtr<int32_t> c;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(c, "c");
    }
};

struct TwoPointers
{
    OffsetPtr<Node> a;
    OffsetPtr<int32_t> b;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
    }
};

// Source trees are built in one buffer so that every offset fits.
class Arena
{
public:
    template <class T>
    T* New(size_t count = 1)
    {
        m_Used = (m_Used + alignof(T) - 1) / alignof(T) * alignof(T);
        T* objects = reinterpret_cast<T*>(m_Bytes + m_Used);
        for (size_t i = 0; i < count; ++i)
            new (objects + i) T();
        m_Used += sizeof(T) * count;
        EXPECT_LE(m_Used, sizeof(m_Bytes));
        return objects;
    }

private:
    alignas(16) unsigned char m_Bytes[8192] = {};
    size_t m_Used = 0;
};

// The root pushed at 16-byte alignment with the sizing pass's size, as a
// deep copy does.
template <class T>
Bytes WriteBlob(T& root, BuildTargetPlatform target, int flags = 0)
{
    Bytes output;
    BlobWrite writer(output, flags, target);
    writer.Push(writer.TargetSize(root), &root, 16);
    writer.AlignCursor(16);
    writer.Transfer(root, "Base");
    writer.Pop();
    return output;
}

uint32_t WordAt(const Bytes& bytes, size_t position)
{
    uint32_t value;
    memcpy(&value, bytes.data() + position, 4);
    return value;
}

Bytes Slice(const Bytes& bytes, size_t from, size_t count)
{
    return Bytes(bytes.begin() + from, bytes.begin() + from + count);
}
}

TEST(BlobWriteTest, NullPointerInThisProgramsLayoutIsAnOffsetAndAZeroDebugSlot)
{
    Arena arena;
    auto* root = arena.New<ValueAndPointer<Float4>>();
    root->value = 0x11223344;
    const Bytes blob = WriteBlob(*root, kBuildTargetThisProgram);
    ASSERT_EQ(blob.size(), 12u);
    EXPECT_EQ(WordAt(blob, 0), 0x11223344u);
    EXPECT_EQ(WordAt(blob, 4), 0u);
    EXPECT_EQ(WordAt(blob, 8), 0u);
}

TEST(BlobWriteTest, PointerTargetStartsAtItsAlignmentAfterTheRoot)
{
    Arena arena;
    auto* root = arena.New<ValueAndPointer<Float4>>();
    Float4* target = arena.New<Float4>();
    *target = {1.0f, 2.0f, 3.0f, 4.0f};
    root->value = 7;
    ASSERT_TRUE(root->ptr.Set(target));
    const Bytes blob = WriteBlob(*root, kBuildTargetThisProgram);
    ASSERT_EQ(blob.size(), 32u);
    EXPECT_EQ(WordAt(blob, 4), 16u - 4u);
    EXPECT_EQ(Slice(blob, 12, 4), Bytes(4, 0));  // alignment gap
    Float4 copy;
    memcpy(&copy, blob.data() + 16, 16);
    EXPECT_EQ(copy.x, 1.0f);
    EXPECT_EQ(copy.w, 4.0f);
}

TEST(BlobWriteTest, PointerWidthFollowsTheTarget)
{
    Arena arena;
    auto* root = arena.New<ValueAndPointer<int32_t>>();
    int32_t* target = arena.New<int32_t>();
    *target = 99;
    root->value = 5;
    ASSERT_TRUE(root->ptr.Set(target));

    const Bytes wide = WriteBlob(*root, 24);
    ASSERT_EQ(wide.size(), 16u);
    EXPECT_EQ(WordAt(wide, 4), 8u);  // low word: 12 − 4
    EXPECT_EQ(WordAt(wide, 8), 0u);  // high word
    EXPECT_EQ(WordAt(wide, 12), 99u);

    const Bytes narrow = WriteBlob(*root, 9);
    ASSERT_EQ(narrow.size(), 12u);
    EXPECT_EQ(WordAt(narrow, 4), 4u);
    EXPECT_EQ(WordAt(narrow, 8), 99u);
}

TEST(BlobWriteTest, OnlyTheNamedTargetsUse64BitOffsets)
{
    for (int target : {19, 22, 24, 25})
        EXPECT_TRUE(BlobWrite::IsBuildTarget64BitBlob(target)) << target;
    for (int target : {-2, 0, 9, 13, 20, 21, 23, 26})
        EXPECT_FALSE(BlobWrite::IsBuildTarget64BitBlob(target)) << target;
}

TEST(BlobWriteTest, SwappedByteOrderReversesValuesAndOffsets)
{
    Arena arena;
    auto* root = arena.New<ValueAndPointer<Float4>>();
    Float4* target = arena.New<Float4>();
    *target = {1.0f, 0.0f, 0.0f, 0.0f};
    root->value = 0x01020304;
    ASSERT_TRUE(root->ptr.Set(target));
    const Bytes blob = WriteBlob(*root, 9, BlobWrite::kSwapByteOrder);
    ASSERT_EQ(blob.size(), 32u);
    EXPECT_EQ(Slice(blob, 0, 4), Bytes({0x01, 0x02, 0x03, 0x04}));
    EXPECT_EQ(Slice(blob, 4, 4), Bytes({0x00, 0x00, 0x00, 0x0C}));
    EXPECT_EQ(Slice(blob, 16, 4), Bytes({0x3F, 0x80, 0x00, 0x00}));  // 1.0f
}

TEST(BlobWriteTest, SwappedByteOrderOn64BitTargetsWritesTheHighWordFirst)
{
    Arena arena;
    auto* root = arena.New<ValueAndPointer<int32_t>>();
    ASSERT_TRUE(root->ptr.Set(arena.New<int32_t>()));
    const Bytes blob = WriteBlob(*root, 19, BlobWrite::kSwapByteOrder);
    EXPECT_EQ(Slice(blob, 4, 8), Bytes({0, 0, 0, 0, 0, 0, 0, 0x08}));
}

TEST(BlobWriteTest, TargetsAreLaidOutDepthFirst)
{
    Arena arena;
    auto* root = arena.New<TwoPointers>();
    Node* node = arena.New<Node>();
    int32_t* deep = arena.New<int32_t>();
    int32_t* later = arena.New<int32_t>();
    node->x = 10;
    *deep = 20;
    *later = 30;
    ASSERT_TRUE(root->a.Set(node));
    ASSERT_TRUE(root->b.Set(later));
    ASSERT_TRUE(node->c.Set(deep));

    const Bytes blob = WriteBlob(*root, 9);
    ASSERT_EQ(blob.size(), 24u);
    const uint32_t nodeAt = 0 + WordAt(blob, 0);
    const uint32_t deepAt = 12 + WordAt(blob, 12);
    const uint32_t laterAt = 4 + WordAt(blob, 4);
    EXPECT_EQ(nodeAt, 8u);
    EXPECT_EQ(deepAt, 16u);  // the node's target before the root's next field's
    EXPECT_EQ(laterAt, 20u);
    EXPECT_EQ(WordAt(blob, nodeAt), 10u);
    EXPECT_EQ(WordAt(blob, deepAt), 20u);
    EXPECT_EQ(WordAt(blob, laterAt), 30u);
}

TEST(BlobWriteTest, ValueMetWhileABlockIsDueGetsABlockOfItsOwn)
{
    Arena arena;
    auto* root = arena.New<ValueAndPointer<Float4>>();
    root->value = 3;
    ASSERT_TRUE(root->ptr.Set(arena.New<Float4>()));
    Bytes output;
    BlobWrite writer(output, 0, kBuildTargetThisProgram);
    writer.Transfer(*root, "Base");
    EXPECT_EQ(output, WriteBlob(*root, kBuildTargetThisProgram));
}

namespace
{
struct Item
{
    float weight = 0;
    OffsetPtr<int32_t> index;
    uint8_t flag = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(weight, "weight");
        transfer.Transfer(index, "index");
        transfer.Transfer(flag, "flag");
    }
};

struct Tree
{
    uint32_t boolCount = 0;
    OffsetPtr<bool> bools;
    uint32_t itemCount = 0;
    OffsetPtr<Item> items;
    uint32_t vectorCount = 0;
    OffsetPtr<Float4> vectors;
    uint32_t pointerCount = 0;
    OffsetPtr<OffsetPtr<int32_t>> pointers;
    uint32_t emptyCount = 0;
    OffsetPtr<int32_t> empty;
    OffsetPtr<Item> single;
    double total = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferBlobArray(boolCount, bools, "bools");
        transfer.TransferBlobArray(itemCount, items, "items");
        transfer.TransferBlobArray(vectorCount, vectors, "vectors");
        transfer.TransferBlobArray(pointerCount, pointers, "pointers");
        transfer.TransferBlobArray(emptyCount, empty, "empty");
        transfer.Transfer(single, "single");
        transfer.Transfer(total, "total");
    }
};

Tree* BuildTree(Arena& arena)
{
    Tree* tree = arena.New<Tree>();
    tree->boolCount = 3;
    bool* bools = arena.New<bool>(3);
    bools[0] = true;
    bools[2] = true;
    tree->bools.Set(bools);

    tree->itemCount = 2;
    Item* items = arena.New<Item>(2);
    int32_t* indices = arena.New<int32_t>(2);
    for (int i = 0; i < 2; ++i)
    {
        items[i].weight = 0.5f + i;
        items[i].flag = static_cast<uint8_t>(0xF0 + i);
        indices[i] = 100 + i;
        items[i].index.Set(&indices[i]);
    }
    tree->items.Set(items);

    tree->vectorCount = 2;
    Float4* vectors = arena.New<Float4>(2);
    vectors[0] = {1, 2, 3, 4};
    vectors[1] = {5, 6, 7, 8};
    tree->vectors.Set(vectors);

    tree->pointerCount = 3;
    auto* pointers = arena.New<OffsetPtr<int32_t>>(3);
    int32_t* values = arena.New<int32_t>(2);
    values[0] = -1;
    values[1] = -2;
    pointers[0].Set(&values[1]);
    pointers[2].Set(&values[0]);  // pointers[1] stays null
    tree->pointers.Set(pointers);

    Item* single = arena.New<Item>();
    single->weight = 9.0f;
    tree->single.Set(single);
    tree->total = 1234.5;
    return tree;
}
}

TEST(BlobWriteTest, DeepCopyInThisProgramsLayoutReadsBackThroughItsOffsetPointers)
{
    Arena arena;
    Tree* source = BuildTree(arena);
    const Bytes blob = WriteBlob(*source, kBuildTargetThisProgram);
    EXPECT_EQ(BlobSize::CalculateSize(*source, false, true), sizeof(Tree));

    // The copy lives somewhere else entirely: its pointers must lead
    // inside it.
    void* storage = ::operator new(blob.size(), std::align_val_t(16));
    memcpy(storage, blob.data(), blob.size());
    const unsigned char* begin = static_cast<unsigned char*>(storage);
    auto inside = [&](const void* p, size_t size) {
        const unsigned char* at = static_cast<const unsigned char*>(p);
        return at >= begin && at + size <= begin + blob.size();
    };
    const Tree& copy = *static_cast<Tree*>(storage);

    ASSERT_EQ(copy.boolCount, 3u);
    ASSERT_TRUE(inside(copy.bools.Get(), 3));
    EXPECT_TRUE(copy.bools[0]);
    EXPECT_FALSE(copy.bools[1]);
    EXPECT_TRUE(copy.bools[2]);

    ASSERT_EQ(copy.itemCount, 2u);
    ASSERT_TRUE(inside(copy.items.Get(), 2 * sizeof(Item)));
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(copy.items[i].weight, 0.5f + i);
        EXPECT_EQ(copy.items[i].flag, 0xF0 + i);
        ASSERT_TRUE(inside(copy.items[i].index.Get(), 4));
        EXPECT_EQ(*copy.items[i].index, 100 + i);
    }

    ASSERT_EQ(copy.vectorCount, 2u);
    ASSERT_TRUE(inside(copy.vectors.Get(), 32));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(copy.vectors.Get()) % 16, 0u);
    EXPECT_EQ(copy.vectors[1].z, 7.0f);

    ASSERT_EQ(copy.pointerCount, 3u);
    ASSERT_TRUE(inside(copy.pointers.Get(), 3 * sizeof(OffsetPtr<int32_t>)));
    EXPECT_EQ(*copy.pointers[0], -2);
    EXPECT_TRUE(copy.pointers[1].IsNull());
    EXPECT_EQ(*copy.pointers[2], -1);

    EXPECT_EQ(copy.emptyCount, 0u);
    EXPECT_TRUE(copy.empty.IsNull());
    ASSERT_TRUE(inside(copy.single.Get(), sizeof(Item)));
    EXPECT_EQ(copy.single->weight, 9.0f);
    EXPECT_TRUE(copy.single->index.IsNull());
    EXPECT_EQ(copy.total, 1234.5);
    ::operator delete(storage, std::align_val_t(16));
}

TEST(BlobWriteTest, SizingPassCountsPointersForTheTarget)
{
    Arena arena;
    Tree* tree = BuildTree(arena);
    // Five (count, pointer) pairs, one more pointer, then the double at
    // the next multiple of 8.
    const struct
    {
        bool wide, debug;
        uint32_t pointer;
    } layouts[] = {{false, false, 4}, {true, false, 8}, {false, true, 8}, {true, true, 12}};
    for (const auto& layout : layouts)
    {
        const uint32_t beforeDouble = 5 * (4 + layout.pointer) + layout.pointer;
        EXPECT_EQ(BlobSize::CalculateSize(*tree, layout.wide, layout.debug), (beforeDouble + 7) / 8 * 8 + 8)
            << layout.pointer;
    }
}

TEST(BlobWriteTest, OffsetPointerRefusesDistancesItCannotHold)
{
    Arena arena;
    auto* pointer = arena.New<OffsetPtr<int32_t>>();
    EXPECT_FALSE(pointer->Set(reinterpret_cast<int32_t*>(pointer)));
    EXPECT_TRUE(pointer->IsNull());
    int32_t* far = reinterpret_cast<int32_t*>(reinterpret_cast<char*>(pointer) + (int64_t(1) << 33));
    EXPECT_FALSE(pointer->Set(far));
    EXPECT_TRUE(pointer->IsNull());
    EXPECT_TRUE(pointer->Set(nullptr));
}
