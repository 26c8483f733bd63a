// Gradients: defaults, repair of read data and baking into the optimized
// table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Math/Gradient.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The tests fill a GradientNEW key by key, repair its counts where a case needs it, and bake it
// with InitializeOptimized into an OptimizedGradient whose times, packed colours and inverse spans
// are compared with values worked out by hand. Colour and alpha keys have separate times and
// counts but share the slots of m_Keys, so many cases check that changing one kind leaves the
// other alone. Errors logged during a test reach it through the global gErrors, which must point
// to a live vector while the callback is registered. The last test compares the field list that
// ProxyTransfer builds for serialization.
uint32_t Packed(int r, int g, int b, int a)
{
    // The casts keep only the low eight bits, so arguments must lie in 0 to 255. Red ends up
    // lowest: Packed(1, 2, 3, 40) is 0x28030201.
    return ColorRGBA32(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)).GetUInt32();
}

// Starts from a default gradient, so slots without a given key keep their default colour and time.
// Each list may hold at most eight entries, the size of the key arrays; nothing here checks that.
GradientNEW MakeGradient(std::vector<std::pair<uint16_t, ColorRGBA32>> colorKeys,
                         std::vector<std::pair<uint16_t, uint8_t>> alphaKeys)
{
    GradientNEW g;
    g.m_NumColorKeys = uint8_t(colorKeys.size());
    g.m_NumAlphaKeys = uint8_t(alphaKeys.size());
    for (size_t i = 0; i < colorKeys.size(); ++i)
    {
        g.m_ColorTimes[i] = colorKeys[i].first;
        // The alpha of the given colour is dropped on purpose: the alpha in slot i belongs to
        // alpha key i, which has its own time.
        g.m_Keys[i].r = colorKeys[i].second.r;
        g.m_Keys[i].g = colorKeys[i].second.g;
        g.m_Keys[i].b = colorKeys[i].second.b;
    }
    for (size_t i = 0; i < alphaKeys.size(); ++i)
    {
        g.m_AlphaTimes[i] = alphaKeys[i].first;
        g.m_Keys[i].a = alphaKeys[i].second;
    }
    return g;
}

// Null means that captured messages are discarded. The vector is a local of the test that sets
// this, so it must be reset before that test returns.
std::vector<std::string>* gErrors = nullptr;

// The callback's parameters carry no user pointer, so the target vector has to be a global.
// Warnings and plain messages are filtered out, which lets a test count errors alone.
void CaptureErrors(const std::string& message, const std::string&, LogType type)
{
    if (gErrors && type == LogType_Error)
        gErrors->push_back(message);
}
}

TEST(GradientNEW, NewGradientIsWhiteAndOpaqueOverTheRange)
{
    const GradientNEW g;
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.m_Keys[0], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(g.m_Keys[1], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.m_AlphaTimes[0], 0);
    EXPECT_EQ(g.m_AlphaTimes[1], 65535);
    // Slots past the two default keys must be zero, not left unset.
    for (int i = 2; i < GradientNEW::kMaxNumKeys; ++i)
    {
        EXPECT_EQ(g.m_Keys[i].GetUInt32(), 0u);
        EXPECT_EQ(g.m_ColorTimes[i], 0);
        EXPECT_EQ(g.m_AlphaTimes[i], 0);
    }

    OptimizedGradient baked;
    g.InitializeOptimized(baked);
    ASSERT_EQ(baked.count, 2u);
    EXPECT_EQ(baked.colors[0], 0xFFFFFFFFu);
    EXPECT_EQ(baked.colors[1], 0xFFFFFFFFu);
    // 16777216 / 65535 is 256 in integers, so the entry is 257. The added one makes up for the
    // truncation: 65535 * 256 falls short of 2^24, 65535 * 257 does not. Entry i belongs to the
    // span that ends at times[i].
    EXPECT_EQ(baked.inverseSpans[1], 16777216u / 65535 + 1);
}

TEST(GradientNEW, BakesRedToBlueWithAnEarlyFade)
{
    // The key times 0, 65535 and 0, 32768 merge to three. The last alpha key is at 32768, so its 0
    // is held up to 65535.
    const GradientNEW g =
        MakeGradient({{0, ColorRGBA32(255, 0, 0, 0)}, {65535, ColorRGBA32(0, 0, 255, 0)}}, {{0, 255}, {32768, 0}});
    OptimizedGradient baked;
    g.InitializeOptimized(baked);

    ASSERT_EQ(baked.count, 3u);
    const uint32_t times[] = {0, 32768, 65535};
    // Halfway the fraction is 128 of 256: 255 - 127.5 rounds down to 127.
    const uint32_t colors[] = {Packed(255, 0, 0, 255), Packed(127, 0, 127, 0), Packed(0, 0, 255, 0)};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(baked.times[i], times[i]);
        EXPECT_EQ(baked.colors[i], colors[i]) << i;
    }
    // The spans are 32768 and 32767 long; both divide 2^24 to 512 once truncated, plus one.
    EXPECT_EQ(baked.inverseSpans[1], 513u);
    EXPECT_EQ(baked.inverseSpans[2], 513u);
}

TEST(GradientNEW, SharedTimesBakeOnce)
{
    // Each time occurs once as a colour key and once as an alpha key, so six key times must bake
    // to three entries that take their values straight from the keys.
    const GradientNEW g = MakeGradient(
        {{0, ColorRGBA32(0, 0, 0, 0)}, {16384, ColorRGBA32(100, 50, 0, 0)}, {65535, ColorRGBA32(200, 0, 10, 0)}},
        {{0, 10}, {16384, 20}, {65535, 30}});
    OptimizedGradient baked;
    g.InitializeOptimized(baked);
    ASSERT_EQ(baked.count, 3u);
    EXPECT_EQ(baked.times[0], 0u);
    EXPECT_EQ(baked.times[1], 16384u);
    EXPECT_EQ(baked.times[2], 65535u);
    EXPECT_EQ(baked.colors[0], Packed(0, 0, 0, 10));
    EXPECT_EQ(baked.colors[1], Packed(100, 50, 0, 20));
    EXPECT_EQ(baked.colors[2], Packed(200, 0, 10, 30));
    EXPECT_EQ(baked.inverseSpans[1], 16777216u / 16384 + 1);
    EXPECT_EQ(baked.inverseSpans[2], 16777216u / 49151 + 1);
}

TEST(GradientNEW, RepeatedTimesWithinOneKindBakeOnce)
{
    // Both alpha keys at 0: the duplicate moved into a removed slot must be
    // looked at again.
    const GradientNEW g =
        MakeGradient({{0, ColorRGBA32(1, 2, 3, 0)}, {65535, ColorRGBA32(4, 5, 6, 0)}}, {{0, 40}, {0, 90}});
    OptimizedGradient baked;
    g.InitializeOptimized(baked);
    ASSERT_EQ(baked.count, 2u);
    EXPECT_EQ(baked.times[0], 0u);
    EXPECT_EQ(baked.times[1], 65535u);
    // Of the two alpha keys at 0 the first one counts: 40 appears at both baked times and 90 at
    // neither.
    EXPECT_EQ(baked.colors[0], Packed(1, 2, 3, 40));
    EXPECT_EQ(baked.colors[1], Packed(4, 5, 6, 40));
}

TEST(GradientNEW, InterleavedKeyTimesAreMergedInOrder)
{
    // Colour keys at 0, 20000, 65535; alpha keys at 0, 10000, 40000, 65535.
    const GradientNEW g = MakeGradient(
        {{0, ColorRGBA32(0, 0, 0, 0)}, {20000, ColorRGBA32(200, 100, 0, 0)}, {65535, ColorRGBA32(200, 100, 255, 0)}},
        {{0, 0}, {10000, 100}, {40000, 100}, {65535, 250}});
    OptimizedGradient baked;
    g.InitializeOptimized(baked);
    const uint32_t times[] = {0, 10000, 20000, 40000, 65535};
    ASSERT_EQ(baked.count, 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(baked.times[i], times[i]);

    // At 10000 the colour is halfway between keys 0 and 1:
    // fraction = (10000 * 65536 / 20000) / 256 = 128.
    EXPECT_EQ(baked.colors[1], Packed(100, 50, 0, 100));
    // At 40000 the colour is between keys 1 and 2:
    // fraction = (20000 * 65536 / 45535) / 256 = 28784 / 256 = 112;
    // blue = 255 * 112 / 256 = 111.5, rounded down.
    EXPECT_EQ(baked.colors[3], Packed(200, 100, 111, 100));
    // At 20000 the alpha is between 10000 and 40000: fraction
    // (10000 * 65536 / 30000) / 256 = 85; 100 + 0 = 100.
    EXPECT_EQ(baked.colors[2], Packed(200, 100, 0, 100));
    // The last span runs from 40000 to 65535: 16777216 / 25535 is 657, plus one.
    EXPECT_EQ(baked.inverseSpans[4], 16777216u / 25535 + 1);
}

TEST(GradientNEW, SixteenDistinctTimesFillTheTable)
{
    // Eight colour times and eight alpha times with none in common give 16 entries, the most that
    // two full sets of keys can produce. The spans alternate between 1000 and 7000, for inverse
    // spans of 16778 and 2397.
    GradientNEW g;
    g.m_NumColorKeys = g.m_NumAlphaKeys = 8;
    for (int i = 0; i < 8; ++i)
    {
        g.m_ColorTimes[i] = uint16_t(i * 8000);
        g.m_AlphaTimes[i] = uint16_t(i * 8000 + 1000);
        g.m_Keys[i] = ColorRGBA32(uint8_t(i * 30), 0, 0, uint8_t(255 - i * 30));
    }
    OptimizedGradient baked;
    g.InitializeOptimized(baked);
    ASSERT_EQ(baked.count, 16u);
    for (uint32_t i = 1; i < 16; ++i)
    {
        // Strictly rising times also mean that no span is zero, which the division on the next
        // line relies on.
        EXPECT_LT(baked.times[i - 1], baked.times[i]);
        EXPECT_EQ(baked.inverseSpans[i], 16777216u / (baked.times[i] - baked.times[i - 1]) + 1);
    }
    // Times before the first alpha key take the first alpha key's value.
    EXPECT_EQ(ColorRGBA32(baked.colors[0]).a, 255);
}

TEST(GradientNEW, ColourOutsideTheKeysIsHeldAtTheEnds)
{
    // The alpha keys at 0 and 65535 add baked times on both sides of the colour keys, where there
    // is no second colour key to blend with.
    const GradientNEW g = MakeGradient({{10000, ColorRGBA32(10, 20, 30, 0)}, {20000, ColorRGBA32(40, 50, 60, 0)}},
                                       {{0, 1}, {65535, 1}});
    OptimizedGradient baked;
    g.InitializeOptimized(baked);
    ASSERT_EQ(baked.count, 4u);
    EXPECT_EQ(baked.colors[0], Packed(10, 20, 30, 1));
    EXPECT_EQ(baked.colors[3], Packed(40, 50, 60, 1));
}

TEST(GradientNEW, ReadingOneColourKeyRepairsToAConstantPair)
{
    GradientNEW g =
        MakeGradient({{30000, ColorRGBA32(12, 34, 56, 0)}}, {{0, 200}, {65535, 100}});
    // Gives the unused slot a colour that must be overwritten and an alpha that must survive,
    // since alpha key 1 is valid.
    g.m_Keys[1] = ColorRGBA32(1, 2, 3, 100);
    g.RepairKeyCounts();
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_Keys[1], ColorRGBA32(12, 34, 56, 100));  // alpha of key 1 kept
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.m_AlphaTimes[1], 65535);

    OptimizedGradient baked;
    g.InitializeOptimized(baked);
    ASSERT_EQ(baked.count, 2u);
    EXPECT_EQ(baked.colors[0], Packed(12, 34, 56, 200));
    EXPECT_EQ(baked.colors[1], Packed(12, 34, 56, 100));
}

TEST(GradientNEW, ReadingNoAlphaKeysRepairsToAConstantPair)
{
    GradientNEW g = MakeGradient({{0, ColorRGBA32(0, 0, 0, 0)}, {65535, ColorRGBA32(255, 255, 255, 0)}}, {});
    // With a count of zero the repair still takes its constant from slot 0: 77 replaces the 5 in
    // slot 1, and the odd time 500 becomes 0.
    g.m_Keys[0].a = 77;
    g.m_Keys[1].a = 5;
    g.m_AlphaTimes[0] = 500;
    g.RepairKeyCounts();
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.m_Keys[1].a, 77);
    EXPECT_EQ(g.m_AlphaTimes[0], 0);
    EXPECT_EQ(g.m_AlphaTimes[1], 65535);
    EXPECT_EQ(g.m_Keys[1].r, 255);  // colour of key 1 untouched
}

TEST(GradientNEW, ValidCountsAreLeftAsRead)
{
    GradientNEW g = MakeGradient(
        {{5, ColorRGBA32(1, 1, 1, 0)}, {6, ColorRGBA32(2, 2, 2, 0)}, {7, ColorRGBA32(3, 3, 3, 0)}}, {{8, 9}, {10, 11}});
    const GradientNEW before = g;
    g.RepairKeyCounts();
    // Comparing the whole object byte by byte also catches a change to slots beyond the counts.
    // Times 5 to 7 must not be stretched to the full range.
    EXPECT_EQ(std::memcmp(&g, &before, sizeof(g)), 0);
}

TEST(GradientNEW, CountsAboveEightAreCutWithAnError)
{
    std::vector<std::string> errors;
    gErrors = &errors;
    // Registered before baking, so the two errors expected at the end cover baking and repair
    // together.
    RegisterLogCallback(CaptureErrors, false);

    GradientNEW g;
    g.m_NumColorKeys = 200;
    g.m_NumAlphaKeys = 9;
    for (int i = 0; i < 8; ++i)
        g.m_ColorTimes[i] = g.m_AlphaTimes[i] = uint16_t(i * 9000);

    // Baking before the repair stays inside the key arrays and the table.
    OptimizedGradient baked;
    // Both counts are too large here, yet only the eight real slots may be read. Colour and alpha
    // times are equal, so they merge to eight entries.
    g.InitializeOptimized(baked);
    EXPECT_EQ(baked.count, 8u);

    g.RepairKeyCounts();
    // Must be reached before the local vector dies. The check above is therefore an EXPECT: an
    // ASSERT would return early and leave the callback with a dangling gErrors.
    RegisterLogCallback(nullptr, false);
    gErrors = nullptr;

    EXPECT_EQ(g.m_NumColorKeys, 8);
    EXPECT_EQ(g.m_NumAlphaKeys, 8);
    EXPECT_EQ(errors.size(), 2u);
}

// The stored form's description: eight "ColorRGBA" keys (version 2, one
// word "rgba"), then the 16 times and the two counts, each with meta
// flag 1, and alignment after the counts.
TEST(GradientNEW, TypeTreeDescribesKeysAsColoursOfOneWord)
{
    GradientNEW gradient;
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &gradient, sizeof(gradient));
    proxy.Transfer(gradient, "m_Gradient");
    std::vector<std::string> fields;
    // Flattening the children to strings lets one comparison cover type, name, number and order of
    // all 26 fields.
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(child.m_Type + " " + child.m_Name);
    std::vector<std::string> expected;
    for (int i = 0; i < 8; ++i)
        expected.push_back("ColorRGBA key" + std::to_string(i));
    for (int i = 0; i < 8; ++i)
        expected.push_back("UInt16 ctime" + std::to_string(i));
    for (int i = 0; i < 8; ++i)
        expected.push_back("UInt16 atime" + std::to_string(i));
    expected.push_back("UInt8 m_NumColorKeys");
    expected.push_back("UInt8 m_NumAlphaKeys");
    EXPECT_EQ(expected, fields);
    // Only the lowest bit is tested, so other flags, such as one for alignment, do not matter
    // here.
    for (const TypeTree& child : tree.m_Children)
        EXPECT_EQ(1u, child.m_MetaFlag & 1u) << child.m_Name;
    const TypeTree& key = tree.m_Children.front();
    EXPECT_EQ(2, key.m_Version);
    ASSERT_EQ(1u, key.m_Children.size());
    EXPECT_EQ("rgba", key.m_Children.front().m_Name);
    EXPECT_EQ("unsigned int", key.m_Children.front().m_Type);
    EXPECT_EQ(4, key.m_Children.front().m_ByteSize);
}
