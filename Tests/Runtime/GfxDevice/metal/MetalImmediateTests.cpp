// The Metal device's immediate-mode vertices: colour bytes, batches split
// only where a primitive ends, and an invalid texture unit.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/GfxDevice/metal/ImmediateModeMetal.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Keeps the first vertex's x because the tests number their vertices through x, which shows where
// each batch began.
struct ImmediateBatch
{
    int primitive;
    int count;
    float firstX;
};

class MetalImmediateTest : public ::testing::Test
{
protected:
    // The callback writes to batches, a member constructed after this one, so it must not run
    // during construction. Reading v[0] relies on a batch having at least one vertex.
    ImmediateModeMetal immediate{[this](int primitive, const ImmediateVertexMetal* v, int count) {
        batches.push_back({primitive, count, v[0].vertex[0]});
    }};
    std::vector<ImmediateBatch> batches;
};
}  // namespace

TEST_F(MetalImmediateTest, ColourComponentsAreClampedAndRounded)
{
    // Out-of-range values clamp to 0 or 255 and NaN becomes 0. Rounding shows in 0.5 * 255 =
    // 127.5, stored as 128, and below in 0.25 * 255 = 63.75, stored as 64; truncation would give
    // 127 and 63.
    immediate.ImmediateColor(2.0f, -1.0f, 0.5f, std::numeric_limits<float>::quiet_NaN());
    const ImmediateVertexMetal& v = immediate.GetCurrent();
    EXPECT_EQ(v.color[0], 255);
    EXPECT_EQ(v.color[1], 0);
    EXPECT_EQ(v.color[2], 128);
    EXPECT_EQ(v.color[3], 0);
    EXPECT_TRUE(immediate.HasColor());
    immediate.ImmediateColor(std::numeric_limits<float>::infinity(), 0.25f, 1.0f, 0.0f);
    EXPECT_EQ(immediate.GetCurrent().color[0], 255);
    EXPECT_EQ(immediate.GetCurrent().color[1], 64);
}

TEST_F(MetalImmediateTest, BatchesSplitOnlyWherePrimitivesEnd)
{
    struct Row
    {
        int primitive;
        int vertices;
        std::vector<int> batchCounts;
    };
    // The limits are whole primitives: 2046 is 682 triangles and 2044 is 511 quads, as 2046 does
    // not divide by 4. So 4100 quad vertices split into 2044 + 2044 + 12.
    const Row rows[] = {
        {0, 2046, {2046}},
        {0, 2047, {2046, 1}},        // the 2047th triangle vertex starts a new batch
        {1, 2044, {2044}},           // quads: nothing after the 2044th vertex yet
        {1, 2045, {2044, 1}},
        {1, 4100, {2044, 2044, 12}},
        {0, 0, {}},
    };
    for (const Row& row : rows)
    {
        batches.clear();
        immediate.ImmediateBegin(row.primitive);
        immediate.ImmediateColor(1, 1, 1, 1);
        for (int i = 0; i < row.vertices; ++i)
            immediate.ImmediateVertex(static_cast<float>(i), 0, 0);
        EXPECT_TRUE(immediate.HasColor());  // kept across a split
        immediate.ImmediateEnd();
        std::vector<int> counts;
        // Each batch must start where the previous one stopped; for 4100 vertices the first x
        // values are 0, 2044 and 4088.
        float expectedFirst = 0.0f;
        for (const ImmediateBatch& batch : batches)
        {
            counts.push_back(batch.count);
            EXPECT_EQ(batch.primitive, row.primitive);
            EXPECT_EQ(batch.firstX, expectedFirst);  // no vertex lost or drawn twice
            expectedFirst += static_cast<float>(batch.count);
        }
        EXPECT_EQ(counts, row.batchCounts) << row.primitive << " " << row.vertices;
        immediate.ImmediateEnd();  // a second end draws nothing more
        EXPECT_EQ(batches.size(), row.batchCounts.size());
    }
}

TEST_F(MetalImmediateTest, AnInvalidTextureUnitIsLoggedAndChangesNothing)
{
    // Fills the four units, then gives unit 3 its own values, so both ends of the valid range hold
    // known data. The value 5 appears just in the rejected calls, so finding it later would mean
    // one of them wrote.
    immediate.ImmediateTexCoordAll(1, 2, 3);
    immediate.ImmediateTexCoord(3, 7, 8, 9);
    ScopedLogCapture log;
    immediate.ImmediateTexCoord(4, 5, 5, 5);
    immediate.ImmediateTexCoord(-1, 5, 5, 5);
    EXPECT_EQ(log.Count("Invalid unit for GL texcoord (got 4 but only 0..3 valid)"), 1);
    EXPECT_EQ(log.Count("Invalid unit for GL texcoord (got -1 but only 0..3 valid)"), 1);
    const ImmediateVertexMetal& v = immediate.GetCurrent();
    EXPECT_EQ(v.texCoords[0][2], 3.0f);
    EXPECT_EQ(v.texCoords[3][0], 7.0f);
    for (const float* uv : v.texCoords)
        EXPECT_NE(uv[0], 5.0f);
}
