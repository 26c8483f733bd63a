// The strip builder on hand-checked meshes and on generated ones: the joined
// strip, read with its alternating winding, must give back exactly the
// input triangles with their facing.
#include "External/Tristripper/Striper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <vector>

namespace
{
using Triangle = std::array<uint32_t, 3>;

// Runs the builder on a 32-bit index list; false when it refuses.
bool Stripify(const std::vector<uint32_t>& indices, std::vector<uint32_t>& strip)
{
    strip.clear();
    Striper striper;
    STRIPERCREATE create;
    create.numFaces = static_cast<uint32_t>(indices.size() / 3);
    create.faces32 = indices.data();
    STRIPERRESULT result;
    if (!striper.Init(create) || !striper.Compute(result))
        return false;
    EXPECT_EQ(1u, result.numStrips);
    strip.assign(result.stripIndices, result.stripIndices + result.stripLengths[0]);
    return true;
}

// The same triangle whichever vertex is named first, winding kept.
Triangle Canonical(Triangle t)
{
    std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
    return t;
}

// The real triangles of a strip: odd positions are read in reverse, and
// triangles with a repeated index (joins) are left out.
std::multiset<Triangle> Unroll(const std::vector<uint32_t>& strip)
{
    std::multiset<Triangle> triangles;
    for (size_t k = 0; k + 2 < strip.size(); ++k)
    {
        Triangle t = (k & 1) ? Triangle{strip[k + 1], strip[k], strip[k + 2]}
                             : Triangle{strip[k], strip[k + 1], strip[k + 2]};
        if (t[0] != t[1] && t[1] != t[2] && t[0] != t[2])
            triangles.insert(Canonical(t));
    }
    return triangles;
}

std::multiset<Triangle> Triangles(const std::vector<uint32_t>& indices)
{
    std::multiset<Triangle> triangles;
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
        triangles.insert(Canonical({indices[i], indices[i + 1], indices[i + 2]}));
    return triangles;
}

TEST(Striper, SingleTriangleKeepsItsWinding)
{
    std::vector<uint32_t> strip;
    ASSERT_TRUE(Stripify({0, 1, 2}, strip));
    EXPECT_EQ((std::vector<uint32_t>{2, 0, 1}), strip);
}

TEST(Striper, TwoTrianglesWithAgreeingWindingMakeOneStrip)
{
    std::vector<uint32_t> strip;
    ASSERT_TRUE(Stripify({0, 1, 2, 2, 1, 3}, strip));
    EXPECT_EQ((std::vector<uint32_t>{3, 2, 1, 0}), strip);
}

TEST(Striper, OppositeWindingsMakeTwoStripsJoinedByRepeats)
{
    // The second triangle runs along the shared edge 1-2 the same way as the
    // first, so it faces the other way and cannot continue the strip; after
    // the two bridge indices the total is odd, so the first index of the
    // second strip is repeated once more.
    std::vector<uint32_t> strip;
    ASSERT_TRUE(Stripify({0, 1, 2, 1, 2, 3}, strip));
    EXPECT_EQ((std::vector<uint32_t>{2, 0, 1, 1, 3, 3, 3, 1, 2}), strip);
    EXPECT_EQ(Triangles({0, 1, 2, 1, 2, 3}), Unroll(strip));
}

TEST(Striper, EdgeSharedByThreeFacesIsRefused)
{
    const std::vector<uint32_t> indices = {0, 1, 2, 1, 0, 3, 0, 1, 4};
    Striper striper;
    STRIPERCREATE create;
    create.numFaces = 3;
    create.faces32 = indices.data();
    EXPECT_FALSE(striper.Init(create));
    STRIPERRESULT result;
    EXPECT_FALSE(striper.Compute(result));
}

TEST(Striper, ComputeBeforeInitFails)
{
    Striper striper;
    STRIPERRESULT result;
    EXPECT_FALSE(striper.Compute(result));
    STRIPERCREATE noFaces;
    noFaces.numFaces = 2;
    EXPECT_FALSE(striper.Init(noFaces));
    EXPECT_FALSE(striper.Compute(result));
}

TEST(Striper, NoFacesGiveAnEmptyStrip)
{
    const uint32_t unused = 0;
    Striper striper;
    STRIPERCREATE create;
    create.numFaces = 0;
    create.faces32 = &unused;
    ASSERT_TRUE(striper.Init(create));
    STRIPERRESULT result;
    ASSERT_TRUE(striper.Compute(result));
    EXPECT_EQ(1u, result.numStrips);
    EXPECT_EQ(0u, result.stripLengths[0]);
}

TEST(Striper, SixteenBitIndicesGiveTheSameStrip)
{
    const std::vector<uint32_t> indices32 = {0, 1, 2, 2, 1, 3, 2, 3, 4, 0, 2, 5, 4, 3, 6};
    const std::vector<uint16_t> indices16(indices32.begin(), indices32.end());
    std::vector<uint32_t> expected;
    ASSERT_TRUE(Stripify(indices32, expected));

    Striper striper;
    STRIPERCREATE create;
    create.numFaces = 5;
    create.faces16 = indices16.data();
    const std::vector<uint32_t> ignored(15, 99);
    create.faces32 = ignored.data();
    STRIPERRESULT result;
    ASSERT_TRUE(striper.Init(create));
    ASSERT_TRUE(striper.Compute(result));
    EXPECT_EQ(expected, std::vector<uint32_t>(result.stripIndices, result.stripIndices + result.stripLengths[0]));
}

TEST(Striper, InitAgainReplacesThePreviousRun)
{
    const std::vector<uint32_t> first = {0, 1, 2, 2, 1, 3};
    const std::vector<uint32_t> second = {4, 5, 6};
    Striper striper;
    STRIPERCREATE create;
    create.numFaces = 2;
    create.faces32 = first.data();
    STRIPERRESULT result;
    ASSERT_TRUE(striper.Init(create));
    ASSERT_TRUE(striper.Compute(result));
    create.numFaces = 1;
    create.faces32 = second.data();
    ASSERT_TRUE(striper.Init(create));
    ASSERT_TRUE(striper.Compute(result));
    EXPECT_EQ((std::vector<uint32_t>{6, 4, 5}),
              std::vector<uint32_t>(result.stripIndices, result.stripIndices + result.stripLengths[0]));
}

// A grid of quads split along random diagonals, with holes, some triangles
// turned round, vertices renumbered, faces shuffled and each face's first
// vertex chosen at random. Every edge belongs to at most two faces.
std::vector<uint32_t> GenerateMesh(std::mt19937& random, uint32_t width, uint32_t height)
{
    std::vector<uint32_t> renumber((width + 1) * (height + 1));
    std::iota(renumber.begin(), renumber.end(), 0u);
    std::shuffle(renumber.begin(), renumber.end(), random);
    auto vertex = [&](uint32_t x, uint32_t y) { return renumber[y * (width + 1) + x]; };

    std::vector<Triangle> triangles;
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            const uint32_t a = vertex(x, y), b = vertex(x + 1, y), c = vertex(x + 1, y + 1), d = vertex(x, y + 1);
            const bool otherDiagonal = random() & 1;
            const Triangle halves[2] = {otherDiagonal ? Triangle{a, b, d} : Triangle{a, b, c},
                                        otherDiagonal ? Triangle{b, c, d} : Triangle{a, c, d}};
            for (Triangle t : halves)
            {
                const uint32_t roll = random() % 16;
                if (roll == 0)
                    continue;  // a hole
                if (roll <= 2)
                    std::swap(t[1], t[2]);  // facing the other way
                std::rotate(t.begin(), t.begin() + random() % 3, t.end());
                triangles.push_back(t);
            }
        }
    }
    std::shuffle(triangles.begin(), triangles.end(), random);
    std::vector<uint32_t> indices;
    for (const Triangle& t : triangles)
        indices.insert(indices.end(), t.begin(), t.end());
    return indices;
}

TEST(Striper, GeneratedMeshesComeBackWithTheirWinding)
{
    std::mt19937 random(20261217);
    for (int mesh = 0; mesh < 60; ++mesh)
    {
        const uint32_t width = 1 + random() % 12, height = 1 + random() % 12;
        const std::vector<uint32_t> indices = GenerateMesh(random, width, height);
        SCOPED_TRACE(testing::Message() << "mesh " << mesh << ", " << width << " x " << height << ", "
                                        << indices.size() / 3 << " faces");
        std::vector<uint32_t> strip;
        ASSERT_TRUE(Stripify(indices, strip));
        EXPECT_EQ(Triangles(indices), Unroll(strip));
    }
}

TEST(Striper, ConsistentGridNeedsFewJoins)
{
    // A closed grid with one winding strips into long runs: far fewer
    // indices than one strip per triangle (3 indices + up to 3 for joining).
    const uint32_t size = 16;
    std::vector<uint32_t> indices;
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
        {
            const uint32_t a = y * (size + 1) + x, b = a + 1, c = b + size + 1, d = a + size + 1;
            indices.insert(indices.end(), {a, b, c, a, c, d});
        }
    std::vector<uint32_t> strip;
    ASSERT_TRUE(Stripify(indices, strip));
    EXPECT_EQ(Triangles(indices), Unroll(strip));
    EXPECT_LT(strip.size(), 2 * indices.size() / 3);
}
} // namespace
