// Atlas layout: the free-rectangle tree, placement order, growth, scaling
// of oversized sources, shrink passes and block alignment of compressed
// sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Runtime/Geometry/TextureAtlas.h"

namespace
{
// Tests the packing on two levels: Node on its own, where successive Insert calls use up the free
// space of one tree, and LayoutTextureAtlas, which takes a maximum size and a list of sources and
// fills an AtlasLayout. Placements come back as fractions of the atlas in rects, while leaves give
// positions to check against blocks of 4. Where several arrangements are valid, the tests check
// properties such as separation and area instead of fixed positions.
constexpr int kRGBA32 = 4;
constexpr int kARGB4444 = 2;
constexpr int kDXT1 = 10;
constexpr int kDXT5 = 12;

// The defaults describe an uncompressed source without mipmaps, so the tests about size alone need
// not mention either.
AtlasSource Source(int w, int h, int format = kRGBA32, bool mips = false)
{
    AtlasSource s;
    s.width = w;
    s.height = h;
    s.format = format;
    s.hasMipmaps = mips;
    return s;
}

TEST(AtlasNode, SplitsAlongTheLargerFreeSideAndTakesNearFits)
{
    Node root;
    root.width = 128;
    root.height = 64;
    Node* a = root.Insert(32, 64, 0, false);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(0.0f, a->x);
    EXPECT_EQ(32.0f, a->width);
    // The right part starts at 32.
    Node* b = root.Insert(32, 32, 0, false);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(32.0f, b->x);
    EXPECT_EQ(0.0f, b->y);
    // Too big for what is left.
    EXPECT_EQ(nullptr, root.Insert(100, 10, 0, false));

    // Within twice the padding in both directions: taken without a split.
    Node leaf;
    leaf.width = 20;
    leaf.height = 21;
    // The slack is 20 - 18 = 2 and 21 - 18 = 3, both within 2 * 2 = 4, so the node itself is
    // returned and gets no children.
    Node* taken = leaf.Insert(18, 18, 2, false);
    EXPECT_EQ(&leaf, taken);
    EXPECT_EQ(nullptr, leaf.left);
    EXPECT_EQ(nullptr, leaf.Insert(1, 1, 0, false));  // taken leaves refuse
    leaf.Reset();
    EXPECT_FALSE(leaf.taken);
}

TEST(AtlasNode, AlignedPlacementsLandOnBlocks)
{
    Node root;
    root.width = 64;
    root.height = 64;
    for (int i = 0; i < 6; ++i)
    {
        // Neither 10 nor 6 is a multiple of 4, so tightly packed neighbours would start at 10 or
        // 6, both 2 past a block edge.
        Node* n = root.Insert(10, 6, 0, true);
        ASSERT_NE(nullptr, n) << i;
        EXPECT_EQ(0, static_cast<int>(n->x) % 4) << i;
        EXPECT_EQ(0, static_cast<int>(n->y) % 4) << i;
    }
}

TEST(AtlasLayout, FourSquaresFillTheQuadrants)
{
    AtlasLayout layout;
    ASSERT_TRUE(LayoutTextureAtlas(2048, {Source(64, 64), Source(64, 64), Source(64, 64), Source(64, 64)}, 0, layout));
    EXPECT_EQ(128, layout.width);
    EXPECT_EQ(128, layout.height);
    EXPECT_EQ(0, layout.compression);
    std::vector<std::pair<float, float>> corners;
    for (const AtlasRect& r : layout.rects)
    {
        EXPECT_FLOAT_EQ(0.5f, r.width);
        EXPECT_FLOAT_EQ(0.5f, r.height);
        corners.emplace_back(r.x, r.y);
    }
    // Equal sources may go to the quadrants in any order, so the corners are sorted before
    // comparing.
    std::sort(corners.begin(), corners.end());
    EXPECT_EQ((std::vector<std::pair<float, float>>{{0, 0}, {0, 0.5f}, {0.5f, 0}, {0.5f, 0.5f}}), corners);
}

TEST(AtlasLayout, LargestFirstAndTheAtlasGrows)
{
    AtlasLayout layout;
    ASSERT_TRUE(LayoutTextureAtlas(1024, {Source(16, 16), Source(200, 100), Source(64, 64), Source(64, 64), Source(64, 64),
                                          Source(64, 64), Source(64, 64)},
                                   0, layout));
    // The order lists source indices by falling size: the 200 x 100 source at index 1 leads and
    // the 16 x 16 one at index 0 ends it.
    EXPECT_EQ(1, layout.order[0]);
    EXPECT_EQ(0, layout.order.back());
    // Every pair of placements is apart.
    for (size_t i = 0; i < layout.leaves.size(); ++i)
        for (size_t j = i + 1; j < layout.leaves.size(); ++j)
        {
            const AtlasRect& a = layout.rects[i];
            const AtlasRect& b = layout.rects[j];
            // Two rectangles are apart when one ends before the other begins on either axis. The
            // small tolerance absorbs rounding in the fractions, so touching edges count as apart.
            const bool apart = a.x + a.width <= b.x + 1e-6f || b.x + b.width <= a.x + 1e-6f ||
                               a.y + a.height <= b.y + 1e-6f || b.y + b.height <= a.y + 1e-6f;
            EXPECT_TRUE(apart) << i << " " << j;
        }
    EXPECT_LE(layout.width, 1024);
    // The sources cover 20000 + 20480 + 256 = 40736 pixels, which no smaller atlas could hold
    // unscaled.
    EXPECT_GE(layout.width * layout.height, 200 * 100 + 5 * 64 * 64 + 256);
}

TEST(AtlasLayout, FormatsDecideCompression)
{
    struct Case
    {
        const char* name;
        int maxSize;
        std::vector<AtlasSource> sources;
        int compression;
        bool mipmaps;
        bool sixteen;
    };
    // Compression is 1 when all sources are DXT1 and 2 once a DXT5 joins them. It falls to 0 when
    // an uncompressed source, differing mipmap flags or scaling is involved. One source with
    // mipmaps is enough to give the atlas mipmaps. In the last case 64 exceeds the maximum of 32,
    // so the source is scaled.
    const Case cases[] = {
        {"all DXT1", 256, {Source(32, 32, kDXT1), Source(16, 16, kDXT1)}, 1, false, false},
        {"one DXT5", 256, {Source(32, 32, kDXT1), Source(16, 16, kDXT5), Source(8, 8, kDXT1)}, 2, false, false},
        {"one uncompressed", 256, {Source(32, 32, kDXT1), Source(16, 16, kRGBA32)}, 0, false, false},
        {"mixed mipmaps", 256, {Source(32, 32, kDXT1, true), Source(16, 16, kDXT1, false)}, 0, true, false},
        {"16-bit", 256, {Source(32, 32, kARGB4444), Source(16, 16, 13)}, 0, false, true},
        {"scaled DXT1", 32, {Source(64, 64, kDXT1), Source(16, 16, kDXT1)}, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        AtlasLayout layout;
        ASSERT_TRUE(LayoutTextureAtlas(c.maxSize, c.sources, 0, layout));
        EXPECT_EQ(c.compression, layout.compression);
        EXPECT_EQ(c.mipmaps, layout.mipmaps);
        EXPECT_EQ(c.sixteen, layout.allSixteenBit);
        // Alignment matters only while compression is kept, since DXT data is stored in blocks of
        // 4 x 4 pixels.
        if (layout.compression != 0)
            for (const AtlasRect& leaf : layout.leaves)
            {
                EXPECT_EQ(0, static_cast<int>(leaf.x) % 4);
                EXPECT_EQ(0, static_cast<int>(leaf.y) % 4);
            }
    }
}

TEST(AtlasLayout, OversizedSourcesHalveAndTinyMaximumsRise)
{
    AtlasLayout layout;
    ASSERT_TRUE(LayoutTextureAtlas(64, {Source(300, 40)}, 0, layout));
    // Each side is halved separately with integer division until it fits, so the height of 40
    // stays.
    EXPECT_EQ(37, layout.workingWidth[0]);  // 300 -> 150 -> 75 -> 37
    EXPECT_EQ(40, layout.workingHeight[0]);
    EXPECT_EQ(0, layout.compression);
    EXPECT_LE(layout.width, 64);

    // Reuses the filled layout, so nothing of the previous result may survive. A maximum of 2 is
    // raised far enough to hold the 8 x 8 source.
    ASSERT_TRUE(LayoutTextureAtlas(2, {Source(8, 8)}, 0, layout));
    EXPECT_EQ(8, layout.width);
    EXPECT_EQ(8, layout.height);
}

TEST(AtlasLayout, ShrinksAtTheMaximumAndGivesUpWhenNothingCanShrink)
{
    // Four 40 x 40 sources cannot share 64 x 64: they shrink by a quarter
    // (to 30 x 30) and fit.
    AtlasLayout layout;
    // Two sources side by side need 80 of 64 pixels; at 40 * 3 / 4 = 30 they need 60, and the four
    // fit in two rows.
    ASSERT_TRUE(LayoutTextureAtlas(64, {Source(40, 40), Source(40, 40), Source(40, 40), Source(40, 40)}, 0, layout));
    EXPECT_EQ(30, layout.workingWidth[0]);
    EXPECT_EQ(64, layout.width);

    // Five 4 x 4 sources never fit 8 x 8 and are too small to shrink.
    std::vector<AtlasSource> tiny(5, Source(4, 4));
    EXPECT_FALSE(LayoutTextureAtlas(8, tiny, 0, layout));

    AtlasLayout empty;
    // No sources is a success with no placements, not a failure.
    EXPECT_TRUE(LayoutTextureAtlas(64, {}, 0, empty));
    EXPECT_TRUE(empty.rects.empty());
}
} // namespace
