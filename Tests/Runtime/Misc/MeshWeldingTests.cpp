// Vertex welding: the worked four-vertex case with and without bone
// influences, arrays without duplicates, the bucket hash and signed zeros,
// refused inputs, and random arrays against a quadratic search.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "Runtime/Misc/MeshWelding.h"

namespace
{
// Elements are pushed in order, so position i in the vector is position i in the array. Callers
// that pass a braced list must name T, as in Array<Vector3f>({...}), because a template argument
// can't be deduced from braces; the random test passes real vectors and lets T be deduced.
template <class T>
dynamic_array<T> Array(const std::vector<T>& values)
{
    dynamic_array<T> array(kMemDynamicArray);
    for (const T& value : values)
        array.push_back(value);
    return array;
}

// Copies back to std::vector so that one EXPECT_EQ compares length and elements together and a
// failure prints both sides.
template <class T>
std::vector<T> Vector(const dynamic_array<T>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

// Bones 1 to 3 and the last two weights are fixed, so two results can differ only in the first
// weight, the first bone and the second weight. The influence cases rely on this to change one
// thing at a time.
BoneInfluence Influence(float weight0, int bone0, float weight1 = 0.0f)
{
    return BoneInfluence{{weight0, weight1, 0.0f, 0.0f}, {bone0, 1, 2, 3}};
}

const Vector3f kA(1, 2, 3), kB(4, 5, 6), kC(7, 8, 9);

TEST(MeshWeldingTest, FirstAndThirdEqualLeaveThreeVerticesAndRewriteTheThirdsIndices)
{
    // kA sits at 0 and 2, so old vertex 2 maps to 0, and kC closes the gap by moving from 3 to 2.
    // That makes the remap {0, 1, 0, 2}, and sending each old index through it turns {0, 1, 2, 2,
    // 3, 0} into {0, 1, 0, 0, 2, 0}.
    dynamic_array<Vector3f> vertices = Array<Vector3f>({kA, kB, kA, kC});
    dynamic_array<uint16_t> indices = Array<uint16_t>({0, 1, 2, 2, 3, 0});
    dynamic_array<uint16_t> remap;
    ASSERT_TRUE(WeldVertexArray(vertices, indices, remap));
    EXPECT_EQ((std::vector<Vector3f>{kA, kB, kC}), Vector(vertices));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 0, 2}), Vector(remap));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 0, 0, 2, 0}), Vector(indices));
}

TEST(MeshWeldingTest, InfluencesWeldOnlyWhenFirstWeightAndAllBonesMatch)
{
    struct Case
    {
        const char* name;
        BoneInfluence third;
        bool welded;
    };
    // Floats just above 0.5 lie about 6e-8 apart, so 5e-7 survives the addition as a real
    // difference of some eight steps and still falls inside the tolerance. The rejected 1e-5 is
    // ten times the tolerance, well clear of rounding.
    const Case cases[] = {
        {"equal", Influence(0.5f, 7), true},
        {"first weight within 1e-6", Influence(0.5f + 5e-7f, 7), true},
        {"other weights are not compared", Influence(0.5f, 7, 0.25f), true},
        {"first weight apart", Influence(0.5f + 1e-5f, 7), false},
        {"another bone", Influence(0.5f, 8), false},
    };
    for (const Case& c : cases)
    {
        dynamic_array<Vector3f> vertices = Array<Vector3f>({kA, kB, kA, kC});
        dynamic_array<BoneInfluence> skin =
            Array<BoneInfluence>({Influence(0.5f, 7), Influence(1.0f, 0), c.third, Influence(1.0f, 4)});
        // These name the duplicate and the vertex behind it: after a weld 2 becomes 0 and 3
        // becomes 2.
        dynamic_array<uint16_t> indices = Array<uint16_t>({2, 3});
        dynamic_array<uint16_t> remap;
        EXPECT_EQ(c.welded, WeldVertexArray(vertices, skin, indices, remap)) << c.name;
        EXPECT_EQ(c.welded ? 3u : 4u, vertices.size()) << c.name;
        EXPECT_EQ(vertices.size(), skin.size()) << c.name;
        if (c.welded)
        {
            EXPECT_EQ(4, skin[2].boneIndex[0]) << c.name;  // the fourth influence moved with its vertex
            EXPECT_EQ((std::vector<uint16_t>{0, 2}), Vector(indices)) << c.name;
        }
    }
}

TEST(MeshWeldingTest, NoDuplicatesChangesNothingAndGivesTheIdentity)
{
    dynamic_array<Vector3f> vertices = Array<Vector3f>({kA, kB, kC, Vector3f(1, 2, 4), Vector3f(-1, 2, 3)});
    dynamic_array<uint16_t> indices = Array<uint16_t>({4, 3, 2, 1, 0, 4});
    // Starts with two stale entries, so the five-entry identity expected below also shows that the
    // call replaces the old contents instead of appending to them.
    dynamic_array<uint16_t> remap = Array<uint16_t>({9, 9});
    EXPECT_FALSE(WeldVertexArray(vertices, indices, remap));
    EXPECT_EQ(5u, vertices.size());
    EXPECT_EQ((std::vector<uint16_t>{4, 3, 2, 1, 0, 4}), Vector(indices));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 3, 4}), Vector(remap));

    // remap still holds five entries from the call above; an empty vertex array must leave it
    // empty, not merely untouched.
    dynamic_array<Vector3f> none;
    EXPECT_FALSE(WeldVertexArray(none, indices, remap));
    EXPECT_TRUE(remap.empty());
}

TEST(MeshWeldingTest, HashMixesTheCoordinateBitsAndDropsBit31)
{
    // The expected values below follow one pattern: the sum without bit 31, XORed with itself
    // shifted right by 12 and by 22. For 0x3F800000 the shifts give 0x0003F800 and 0x000000FE. A
    // zero sum therefore hashes to 0.
    EXPECT_EQ(0u, WeldVertexHash(Vector3f(0, 0, 0)));
    // 1.0f is 0x3F800000: 0x3F800000 ^ 0x0003F800 ^ 0x000000FE.
    EXPECT_EQ(0x3F83F8FEu, WeldVertexHash(Vector3f(1, 0, 0)));
    // 11 x 0x3F800000 wraps to 0xBA800000; without bit 31, 0x3A800000 mixed.
    EXPECT_EQ(0x3A800000u ^ 0x0003A800u ^ 0x000000EAu, WeldVertexHash(Vector3f(0, 1, 0)));
    // A negative zero only adds 0x80000000 to the sum, which bit 31 takes.
    EXPECT_EQ(WeldVertexHash(Vector3f(0, 1, 2)), WeldVertexHash(Vector3f(-0.0f, 1, 2)));
    EXPECT_EQ(WeldVertexHash(Vector3f(3, 0, 0)), WeldVertexHash(Vector3f(3, 0, -0.0f)));
}

TEST(MeshWeldingTest, SignedZerosCompareEqualAndShareABucketSoTheyWeld)
{
    // The two vertices are equal under == although their bits differ, so a hash that kept the sign
    // bit could put them in different buckets and they would never be compared.
    dynamic_array<Vector3f> vertices = Array<Vector3f>({Vector3f(0, 1, 2), Vector3f(-0.0f, 1, 2)});
    dynamic_array<uint16_t> indices = Array<uint16_t>({1});
    dynamic_array<uint16_t> remap;
    EXPECT_TRUE(WeldVertexArray(vertices, indices, remap));
    EXPECT_EQ(1u, vertices.size());
    // The survivor is the first occurrence, with its positive zero; the later vertex does not
    // overwrite it.
    EXPECT_FALSE(std::signbit(vertices[0].x));
    EXPECT_EQ(0, indices[0]);
}

TEST(MeshWeldingTest, InputsThatCannotBeWeldedSafelyAreLeftAlone)
{
    // More vertices than 16-bit indices reach.
    dynamic_array<Vector3f> many(65537, kMemDynamicArray);
    // With all vertices equal, a weld would shrink the array to one element, so the unchanged size
    // shows that the count is refused outright. Index 65535 reaches at most 65536 vertices, one
    // fewer than here.
    for (Vector3f& v : many)
        v = kA;
    dynamic_array<uint16_t> indices = Array<uint16_t>({0, 65535});
    dynamic_array<uint16_t> remap;
    EXPECT_FALSE(WeldVertexArray(many, indices, remap));
    EXPECT_EQ(65537u, many.size());
    EXPECT_EQ((std::vector<uint16_t>{0, 65535}), Vector(indices));
    EXPECT_TRUE(remap.empty());

    // Influences that are not one per vertex.
    dynamic_array<Vector3f> vertices = Array<Vector3f>({kA, kA, kB});
    // The two equal vertices would otherwise be candidates for welding; the single influence for
    // three vertices is what causes the refusal.
    dynamic_array<BoneInfluence> skin = Array<BoneInfluence>({Influence(1, 0)});
    EXPECT_FALSE(WeldVertexArray(vertices, skin, indices, remap));
    EXPECT_EQ(3u, vertices.size());

    // An index past the vertices is kept as it is.
    dynamic_array<uint16_t> stray = Array<uint16_t>({1, 40, 2});
    EXPECT_TRUE(WeldVertexArray(vertices, stray, remap));
    EXPECT_EQ((std::vector<uint16_t>{0, 40, 1}), Vector(stray));
}

TEST(MeshWeldingTest, RandomArraysMatchAQuadraticSearch)
{
    // The fixed seed makes each run draw the same arrays, so a round number printed by a failure
    // can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 50; ++round)
    {
        const int count = 1 + static_cast<int>(random() % 300);
        // At most 64 different values spread over up to 300 vertices make duplicates frequent,
        // while small counts can still give rounds without one.
        const int distinct = 1 + static_cast<int>(random() % 64);
        std::vector<Vector3f> original;
        for (int i = 0; i < count; ++i)
        {
            // The coordinates are small whole numbers and halves, which floats hold exactly, so
            // two vertices are equal exactly when their k is equal.
            const float k = static_cast<float>(random() % distinct);
            original.push_back(Vector3f(k, k * 0.5f, -k));
        }
        std::vector<uint16_t> originalIndices;
        for (int i = 0; i < 3 * count; ++i)
            originalIndices.push_back(static_cast<uint16_t>(random() % count));

        // The oracle: first occurrences in order, each vertex to its first.
        std::vector<Vector3f> kept;
        std::vector<uint16_t> expectedRemap;
        for (const Vector3f& v : original)
        {
            // k stops at the first match, or at kept.size(), which is the position the push_back
            // below then fills. Either way it is the vertex's new index.
            size_t k = 0;
            while (k < kept.size() && !(kept[k] == v))
                ++k;
            if (k == kept.size())
                kept.push_back(v);
            expectedRemap.push_back(static_cast<uint16_t>(k));
        }

        dynamic_array<Vector3f> vertices = Array(original);
        dynamic_array<uint16_t> indices = Array(originalIndices);
        dynamic_array<uint16_t> remap;
        EXPECT_EQ(kept.size() != original.size(), WeldVertexArray(vertices, indices, remap)) << round;
        EXPECT_EQ(kept, Vector(vertices)) << round;
        EXPECT_EQ(expectedRemap, Vector(remap)) << round;
        // Without duplicates nothing is rewritten, so the original indices are expected; the remap
        // would be the identity there, so both arms agree.
        for (size_t i = 0; i < indices.size(); ++i)
            EXPECT_EQ(kept.size() != original.size() ? expectedRemap[originalIndices[i]] : originalIndices[i],
                      indices[i]);
    }
}
}  // namespace
