// What the strip builder stands on: the block store, the radix sorter and
// the edge adjacency.
#include "External/Tristripper/VexelAdjacency.h"
#include "External/Tristripper/VexelCustomArray.h"
#include "External/Tristripper/VexelRevisitedRadix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

namespace
{
// Copies the collapsed block into a vector, so results can be compared after the store has
// changed. GetSize counts bytes, hence the division by four, and a null block from an empty store
// becomes an empty vector.
std::vector<uint32_t> Collapsed(CustomArray& store)
{
    const uint32_t* data = static_cast<const uint32_t*>(store.Collapse());
    return data ? std::vector<uint32_t>(data, data + store.GetSize() / 4) : std::vector<uint32_t>();
}

// The multiplier is odd, so the 5000 values are all different and a lost, repeated or swapped one
// shows up. They take 20000 bytes, and the result must not depend on the first block's size.
TEST(CustomArray, KeepsValuesInOrderAcrossBlocks)
{
    for (size_t firstBlock : {1, 6, 4096})
    {
        CustomArray store(firstBlock);
        std::vector<uint32_t> expected;
        for (uint32_t i = 0; i < 5000; ++i)
        {
            store.StoreU32(i * 2654435761u);
            expected.push_back(i * 2654435761u);
        }
        EXPECT_EQ(expected.size() * 4, store.GetSize());
        EXPECT_EQ(expected, Collapsed(store)) << "first block " << firstBlock;
    }
}

TEST(CustomArray, EmptyCollapsesToNothingAndCollapseCanBeRepeated)
{
    CustomArray store;
    EXPECT_EQ(nullptr, store.Collapse());
    // Collapsing must not close or empty the store: the 9 stored after the first collapse has to
    // follow the 7 and 8 already there.
    store.StoreU32(7).StoreU32(8);
    EXPECT_EQ((std::vector<uint32_t>{7, 8}), Collapsed(store));
    store.StoreU32(9);
    EXPECT_EQ((std::vector<uint32_t>{7, 8, 9}), Collapsed(store));
}

// Ranks are indices into the sorted input, smallest value first, not the position each value moved
// to. The count must be that of the latest sort.
std::vector<uint32_t> Ranks(const RadixSorter& sorter, size_t count)
{
    return std::vector<uint32_t>(sorter.GetRanks(), sorter.GetRanks() + count);
}

TEST(RadixSorter, SignedAndUnsignedOrders)
{
    // Read as signed, 0x80000000 is the lowest value and 0xFFFFFFFF is -1, so indices 2 and 0 come
    // first; read as unsigned they come last, in the order 2, 0. The two fives keep their input
    // order, 1 before 5.
    const uint32_t values[] = {0xFFFFFFFFu, 5, 0x80000000u, 3, 0x100, 5};
    RadixSorter signedSorter;
    EXPECT_EQ((std::vector<uint32_t>{2, 0, 3, 1, 5, 4}), Ranks(signedSorter.Sort(values, 6, true), 6));
    RadixSorter unsignedSorter;
    EXPECT_EQ((std::vector<uint32_t>{3, 1, 5, 4, 2, 0}), Ranks(unsignedSorter.Sort(values, 6, false), 6));
}

// A sort starts from the ranks the previous one left. With three equal values nothing moves, so 1,
// 2, 0 stays, where a fresh sorter would be expected to give 0, 1, 2.
TEST(RadixSorter, AlreadyOrderedValuesKeepThePreviousRanks)
{
    const uint32_t first[] = {3, 1, 2};
    const uint32_t allEqual[] = {4, 4, 4};
    RadixSorter sorter;
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 0}), Ranks(sorter.Sort(first, 3), 3));
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 0}), Ranks(sorter.Sort(allEqual, 3), 3));
}

TEST(RadixSorter, ChainedSortsAreStableMultiKeySorts)
{
    std::mt19937 random(7);
    for (uint32_t count : {1u, 2u, 50u, 3000u})
    {
        std::vector<uint32_t> minor(count), major(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            minor[i] = random() % 5 + (random() % 3) * 0x10000;  // two bytes differ
            // A quarter of the keys differ only in the top byte and the rest spread over the low
            // two bytes, so a pass wrongly skipped for one byte gives a wrong order.
            major[i] = random() % 4 == 0 ? 0x01000000u : random() % 300;
        }
        RadixSorter sorter;
        // The minor key has to be sorted first. The later sort by the major key keeps that order
        // among equals; the other way round, the minor key would dominate.
        sorter.Sort(minor.data(), count);
        const std::vector<uint32_t> ranks = Ranks(sorter.Sort(major.data(), count), count);

        std::vector<uint32_t> expected(count);
        std::iota(expected.begin(), expected.end(), 0u);
        // Starting from the identity order, the stable sort leaves entries equal in both keys in
        // input order, which the radix ranks must match too.
        std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
            return major[a] != major[b] ? major[a] < major[b] : minor[a] < minor[b];
        });
        EXPECT_EQ(expected, ranks) << count << " values";
    }
}

TEST(RadixSorter, ADifferentCountStartsFromTheIdentityOrder)
{
    // Ranks left from five values must not be used as the order of three.
    const uint32_t five[] = {9, 8, 7, 6, 5};
    // Besides giving a wrong order, the old ranks 4 and 3 would index past the end of these three
    // values.
    const uint32_t three[] = {2, 0, 1};
    RadixSorter sorter;
    EXPECT_EQ((std::vector<uint32_t>{4, 3, 2, 1, 0}), Ranks(sorter.Sort(five, 5), 5));
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 0}), Ranks(sorter.Sort(three, 3), 3));
}

TEST(AdjTriangle, EdgesOppositeVerticesAndDirections)
{
    // Edge 0 joins vertices 0 and 1, edge 1 joins 0 and 2, and edge 2 joins 1 and 2. FindEdge
    // ignores the direction in which the two are named.
    Vexel::AdjTriangle t = {{10, 20, 30}, {Vexel::kBoundary, Vexel::kBoundary, Vexel::kBoundary}};
    EXPECT_EQ(0, t.FindEdge(10, 20));
    EXPECT_EQ(0, t.FindEdge(20, 10));
    EXPECT_EQ(1, t.FindEdge(30, 10));
    EXPECT_EQ(2, t.FindEdge(20, 30));
    EXPECT_EQ(Vexel::kNoEdge, t.FindEdge(10, 40));

    EXPECT_EQ(30u, t.OppositeVertex(20, 10));
    EXPECT_EQ(20u, t.OppositeVertex(10, 30));
    EXPECT_EQ(10u, t.OppositeVertex(30, 20));
    // One vertex named twice is not an edge, so there is no opposite vertex and kBoundary comes
    // back.
    EXPECT_EQ(Vexel::kBoundary, t.OppositeVertex(10, 10));

    // With false, the edge must be named the way the winding runs: 10 to 20, 20 to 30, 30 to 10.
    // Edge 1 therefore runs from vertex 2 back to vertex 0. With true, only the reverse direction
    // matches.
    EXPECT_EQ(0, t.FindEdgeDirectional(10, 20, false));
    EXPECT_EQ(1, t.FindEdgeDirectional(30, 10, false));
    EXPECT_EQ(2, t.FindEdgeDirectional(20, 30, false));
    EXPECT_EQ(Vexel::kNoEdge, t.FindEdgeDirectional(20, 10, false));
    EXPECT_EQ(0, t.FindEdgeDirectional(20, 10, true));
    EXPECT_EQ(1, t.FindEdgeDirectional(10, 30, true));
    EXPECT_EQ(Vexel::kNoEdge, t.FindEdgeDirectional(10, 20, true));
}

TEST(Adjacencies, LinksNameTheNeighbourAndItsEdge)
{
    // Face 0 (0,1,2) and face 1 (2,1,3) share 1-2: edge 2 of face 0, edge 0
    // of face 1. Face 2 (4,0,2) shares 0-2 with face 0: edge 1 of face 0,
    // edge 2 of face 2.
    const uint32_t faces[] = {0, 1, 2, 2, 1, 3, 4, 0, 2};
    Vexel::Adjacencies adjacency;
    ASSERT_TRUE(adjacency.Init(nullptr, faces, 3));
    ASSERT_EQ(3u, adjacency.numFaces);
    const Vexel::AdjTriangle& f0 = adjacency.faces[0];
    const Vexel::AdjTriangle& f1 = adjacency.faces[1];
    const Vexel::AdjTriangle& f2 = adjacency.faces[2];
    EXPECT_EQ(Vexel::kBoundary, f0.link[0]);
    // A link holds the neighbour's face number in the low bits and the neighbour's edge number
    // from bit 30 up. Face 2 across its edge 2 gives 0x80000002. An edge without a neighbour holds
    // kBoundary instead.
    EXPECT_EQ(2u | (2u << 30), f0.link[1]);
    EXPECT_EQ(1u | (0u << 30), f0.link[2]);
    EXPECT_EQ(0u | (2u << 30), f1.link[0]);
    EXPECT_EQ(Vexel::kBoundary, f1.link[1]);
    EXPECT_EQ(Vexel::kBoundary, f1.link[2]);
    EXPECT_EQ(Vexel::kBoundary, f2.link[0]);
    EXPECT_EQ(Vexel::kBoundary, f2.link[1]);
    EXPECT_EQ(0u | (1u << 30), f2.link[2]);
    EXPECT_EQ((std::vector<uint32_t>{2, 1, 3}),
              std::vector<uint32_t>(f1.vertex, f1.vertex + 3));
}

TEST(Adjacencies, RefusesNonManifoldEdgesAndMissingFaces)
{
    // The edge 0-1 occurs in all three faces, in either direction, while a link can name only one
    // neighbour. The refusal also leaves the face count at zero.
    const uint32_t threeOnOneEdge[] = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    Vexel::Adjacencies adjacency;
    EXPECT_FALSE(adjacency.Init(nullptr, threeOnOneEdge, 3));
    EXPECT_EQ(0u, adjacency.numFaces);
    // The three edges of this face are all the pair 5-5, so a single face already repeats one edge
    // three times.
    const uint32_t allOnePoint[] = {5, 5, 5};
    EXPECT_FALSE(adjacency.Init(nullptr, allOnePoint, 1));
    EXPECT_FALSE(adjacency.Init(nullptr, nullptr, 1));
}
} // namespace
