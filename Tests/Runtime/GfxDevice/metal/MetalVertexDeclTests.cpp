// Metal vertex descriptors from channel wiring and mesh layouts: formats,
// buffers, the constant stream for missing inputs, and the cache.
#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "Runtime/GfxDevice/metal/VertexDeclarationsMetal.h"

namespace
{
// Position (float3 at 0), normal (float3 at 12), texcoord0 (float2 at 24)
// in stream 0 of stride 32; no colour, no tangent.
void MeshLayoutMetal(ChannelInfoMetal out[6])
{
    // Zero components in the last field mark a channel the mesh lacks. All six are set to that
    // first, so the three filled in below are the only ones present.
    for (int c = 0; c < 6; ++c)
        out[c] = ChannelInfoMetal{0, 0, 0, 0};
    out[kShaderChannelVertex] = {0, 0, 0, 3};
    out[kShaderChannelNormal] = {0, 12, 0, 3};
    out[kShaderChannelTexCoord0] = {0, 24, 0, 2};
}

// Wiring as a pass binds it: every target unbound but those given.
VertexDeclarationsMetal::TargetSources WiringMetal(std::initializer_list<std::pair<int, int>> bound)
{
    VertexDeclarationsMetal::TargetSources sources;
    // Unbound has its own value, so every entry must be written before the given pairs are put in.
    for (int8_t& s : sources.source)
        s = kShaderChannelNone;
    // A pair reads channel, then target, and the array is indexed by target. If a target is given
    // twice, the later pair wins.
    for (const auto& b : bound)
        sources.source[b.second] = static_cast<int8_t>(b.first);
    return sources;
}
}  // namespace

TEST(MetalVertexDecl, FormatsForATableOfChannels)
{
    // The arguments are the channel's format and its component count. A colour (format 2) comes
    // out as four normalized bytes even for a count of 1, while halves and plain bytes have no
    // one-component form here. Counts of 0 and 5 and the unknown format 9 are invalid.
    EXPECT_EQ(MetalVertexFormatFor(0, 1), kMetalVertexFormatFloat);
    EXPECT_EQ(MetalVertexFormatFor(0, 4), kMetalVertexFormatFloat4);
    EXPECT_EQ(MetalVertexFormatFor(1, 1), kMetalVertexFormatInvalid);
    EXPECT_EQ(MetalVertexFormatFor(1, 3), kMetalVertexFormatHalf3);
    EXPECT_EQ(MetalVertexFormatFor(2, 1), kMetalVertexFormatUChar4Normalized);
    EXPECT_EQ(MetalVertexFormatFor(3, 2), kMetalVertexFormatUChar2);
    EXPECT_EQ(MetalVertexFormatFor(3, 1), kMetalVertexFormatInvalid);
    EXPECT_EQ(MetalVertexFormatFor(0, 0), kMetalVertexFormatInvalid);
    EXPECT_EQ(MetalVertexFormatFor(9, 4), kMetalVertexFormatInvalid);
    EXPECT_EQ(MetalVertexFormatFor(0, 5), kMetalVertexFormatInvalid);
}

TEST(MetalVertexDecl, AShaderInputTheMeshLacksReadsTheConstantStream)
{
    VertexDeclarationsMetal decls;
    ChannelInfoMetal layout[6];
    MeshLayoutMetal(layout);
    // The tangent is wired to attribute 3 although the layout has none, which is the case that
    // calls for the constant stream.
    const auto channels = WiringMetal({{kShaderChannelVertex, kVertexCompAttrib0}, {kShaderChannelTangent, kVertexCompAttrib0 + 3}});
    const MetalVertexDecl* decl = decls.GetVertexDecl(channels, layout, 32, 0, 0);
    ASSERT_NE(decl, nullptr);
    EXPECT_TRUE(decl->needsConstantStream);
    const mtlshim::VertexDescriptor& d = *decl->descriptor;
    EXPECT_EQ(d.attributes[0].format, kMetalVertexFormatFloat3);
    // Buffer 1 is the mesh's stream 0 and buffer 5 the constant stream, so one descriptor draws
    // from both.
    EXPECT_EQ(d.attributes[0].bufferIndex, 1);
    EXPECT_EQ(d.attributes[3].format, kMetalVertexFormatFloat4);
    EXPECT_EQ(d.attributes[3].bufferIndex, 5);
    // Attributes keep the number of their target: 1 and 2 stay empty between the two that are
    // wired.
    EXPECT_EQ(d.attributes[1].format, kMetalVertexFormatInvalid);
    EXPECT_EQ(d.layouts[1].stride, 32);
    // Sixteen bytes hold one float4. Step function 0 is Metal's constant step, which goes with a
    // step rate of 0, so all vertices read the same value.
    EXPECT_EQ(d.layouts[5].stride, 16);
    EXPECT_EQ(d.layouts[5].stepFunction, 0);
    EXPECT_EQ(d.layouts[5].stepRate, 0);
}

TEST(MetalVertexDecl, FixedFunctionTargetsAreNumberedInOrderAndTexGenReadsItsSource)
{
    VertexDeclarationsMetal decls;
    ChannelInfoMetal layout[6];
    MeshLayoutMetal(layout);
    // Fixed-function targets are packed: the bound ones take attributes 0, 1, 2 in target order,
    // whatever their target numbers are.
    const auto channels = WiringMetal({{kShaderChannelVertex, kVertexCompVertex},
                                       {kShaderChannelNormal, kVertexCompNormal},
                                       {kShaderChannelTexCoord0, kVertexCompTexCoord0}});
    const MetalVertexDecl* plain = decls.GetVertexDecl(channels, layout, 32, 0, 0);
    const mtlshim::VertexDescriptor& d = *plain->descriptor;
    EXPECT_FALSE(plain->needsConstantStream);
    EXPECT_EQ(d.attributes[0].offset, 0);
    EXPECT_EQ(d.attributes[1].offset, 12);  // normal, target 3, comes second
    EXPECT_EQ(d.attributes[2].offset, 24);
    EXPECT_EQ(d.attributes[2].format, kMetalVertexFormatFloat2);
    // The same layout again shares the descriptor; a texgen mask gives a new one.
    EXPECT_EQ(decls.GetVertexDecl(channels, layout, 32, 0, 0), plain);
    // Bit 0 of the last mask makes unit 0 read the normal, so its attribute changes from the
    // float2 at 24 to the float3 at 12.
    const MetalVertexDecl* fromNormal = decls.GetVertexDecl(channels, layout, 32, 0, 1);
    EXPECT_NE(fromNormal, plain);
    EXPECT_EQ(fromNormal->descriptor->attributes[2].offset, 12);
    EXPECT_EQ(fromNormal->descriptor->attributes[2].format, kMetalVertexFormatFloat3);
    // Unit 1 has no coordinates bound, but generates from the position.
    const MetalVertexDecl* generated = decls.GetVertexDecl(channels, layout, 32, 2, 0);
    EXPECT_EQ(generated->descriptor->attributes[3].offset, 0);
    EXPECT_EQ(generated->descriptor->attributes[3].format, kMetalVertexFormatFloat3);
    // Three for four requests, as the repeated one was found in the cache.
    EXPECT_EQ(decls.GetCount(), 3u);
}

TEST(MetalVertexDecl, ImmediateDeclarationsForATableOfMasks)
{
    VertexDeclarationsMetal decls;
    struct Row
    {
        int texCoords;
        uint32_t sourceMask;
        uint8_t positionMask, normalMask;
        int attributes;
        int lastOffset;
        bool constant;
    };
    // An immediate vertex has the position at 0, the normal at 12 and four coordinate sets of 12
    // bytes from 28 on, which makes 28 + 4 x 12 = 76 bytes. With three units the last is at 28 + 2
    // x 12 = 52. With eight, units 3 to 7 share the fourth set at 64, and the position makes nine
    // attributes.
    const Row rows[] = {
        {0, 1, 0, 0, 1, 0, false},                      // position only
        {0, 1 | 4 | 8, 0, 0, 3, 28, false},             // colour, texcoord0
        {0, 1, 0, 2, 2, 12, false},                     // unit 1 from the normal
        {3, 1, 0, 0, 4, 28 + 24, false},                // three units, all added
        {8, 1, 0, 0, 9, 28 + 36, false},                // units past the fourth set read the last one
        {0, 1 | 32, 0, 0, 2, 0, true},                  // tangent from the constant stream
    };
    for (const Row& row : rows)
    {
        const MetalVertexDecl* decl = decls.GetImmediateVertexDecl(row.texCoords, row.sourceMask, row.positionMask, row.normalMask);
        const mtlshim::VertexDescriptor& d = *decl->descriptor;
        int count = 0;
        // Attributes are numbered without gaps, so the first invalid one ends the count; 31 is the
        // number of attributes Metal allows and bounds the scan.
        while (count < 31 && d.attributes[count].format != kMetalVertexFormatInvalid)
            ++count;
        EXPECT_EQ(count, row.attributes) << row.sourceMask << " " << row.texCoords;
        EXPECT_EQ(d.attributes[count - 1].offset, row.lastOffset) << row.sourceMask << " " << row.texCoords;
        EXPECT_EQ(decl->needsConstantStream, row.constant);
        EXPECT_EQ(d.layouts[1].stride, 76);
        // Even a three-float attribute at the last offset must end within the vertex: 64 + 12 =
        // 76.
        EXPECT_LE(d.attributes[count - 1].offset + 12, 76);
        EXPECT_EQ(decls.GetImmediateVertexDecl(row.texCoords, row.sourceMask, row.positionMask, row.normalMask), decl);
    }
}
