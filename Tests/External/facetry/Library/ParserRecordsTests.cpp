// Fill operations of the parse records: channel bindings and their check,
// property attributes, sub-program parameters and keywords, tag ids.
#include <gtest/gtest.h>

#include "External/facetry/Library/ParseDriver.h"
#include "External/facetry/Library/ParserRecords.h"
#include "External/facetry/Library/ShaderErrors.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_External_facetry_Library_ParserRecordsTests
{
using namespace Facetry;

namespace
{
// One attempt to bind a source channel to a target slot, with the verdict of the slot check.
struct BindingCase
{
    int channel;
    int slot;
    bool accepted;
};

class ChannelBindingCheck : public testing::TestWithParam<BindingCase>
{
};

// A refused binding must leave exactly one kind of trace, its message, and change neither mask.
// For an accepted one only the source mask is tested, because slot 0 is accepted without setting a
// target bit.
TEST_P(ChannelBindingCheck, AcceptsOnlyMeaningfulSlots)
{
    const BindingCase& binding = GetParam();
    ShaderErrors errors;
    ParserBindChannels channels;
    // The third argument turns the slot check on; tests below pass false to bind without it.
    channels.Bind(binding.channel, binding.slot, true, &errors);
    EXPECT_EQ(errors.IsEmpty(), binding.accepted) << binding.channel << " to " << binding.slot;
    if (!binding.accepted)
    {
        EXPECT_EQ(errors.GetErrors().begin()->message, "Invalid channel binding (" + std::to_string(binding.channel) +
                                                           " to " + std::to_string(binding.slot) + ")");
        EXPECT_EQ(channels.sourceMask, 0u);
        EXPECT_EQ(channels.targetMask, 0u);
    }
    else
        EXPECT_NE(channels.sourceMask, 0u);
}

// The slot numbers line up with the channel values in the scanner's tests: 1 vertex, 2 colour, 3
// normal, 4 to 12 texture coordinates, 13 to 28 attributes. So colour is accepted at 2 and at
// attribute slot 28, but refused at 5.
INSTANTIATE_TEST_SUITE_P(
    Table, ChannelBindingCheck,
    testing::Values(BindingCase{kShaderChannelNormal, 8, false}, BindingCase{kShaderChannelTangent, 7, true},
                    BindingCase{kShaderChannelVertex, 13, true}, BindingCase{kShaderChannelColor, 28, true},
                    BindingCase{kShaderChannelVertex, 1, true}, BindingCase{kShaderChannelVertex, 3, false},
                    BindingCase{kShaderChannelNormal, 3, true}, BindingCase{kShaderChannelColor, 2, true},
                    BindingCase{kShaderChannelColor, 5, false}, BindingCase{kShaderChannelTexCoord0, 4, true},
                    BindingCase{kShaderChannelTexCoord1, 12, true}, BindingCase{kShaderChannelTexCoord0, 2, false},
                    BindingCase{kShaderChannelTangent, 1, false}, BindingCase{kShaderChannelNormal, 0, true},
                    BindingCase{-1, 1, false}));

// Slot 0 stands for no target: the channel is noted as a source, while source[0] keeps -1, the
// mark of an unbound slot.
TEST(ParserBindChannels, SlotZeroMarksTheChannelOnly)
{
    ParserBindChannels channels;
    channels.Bind(kShaderChannelNormal, 0, true, nullptr);
    EXPECT_EQ(channels.sourceMask, 1u << kShaderChannelNormal);
    EXPECT_EQ(channels.targetMask, 0u);
    EXPECT_EQ(channels.source[0], -1);
}

// With the check off, Bind still has to reject both out-of-range values itself. Shifting a 32-bit
// mask by -1 or by 40 is undefined, so neither may reach the bit masks.
TEST(ParserBindChannels, UnknownChannelWithoutCheckBindsNothing)
{
    ParserBindChannels channels;
    channels.Bind(-1, 13, false, nullptr);
    channels.Bind(kShaderChannelColor, 40, false, nullptr);
    EXPECT_EQ(channels.sourceMask, 0u);
    EXPECT_EQ(channels.targetMask, 0u);
}

// Slot 1 is bound only in the state and keeps its vertex channel; slot 2 is bound in both, and the
// merged block wins.
TEST(ParserBindChannels, MergeOverridesSlotBySlot)
{
    ParserBindChannels state;
    state.Bind(kShaderChannelVertex, 1, false, nullptr);
    state.Bind(kShaderChannelColor, 2, false, nullptr);
    ParserBindChannels block;
    block.Bind(kShaderChannelTangent, 2, false, nullptr);
    state.MergeWith(block);
    EXPECT_EQ(state.source[1], kShaderChannelVertex);
    EXPECT_EQ(state.source[2], kShaderChannelTangent);
    EXPECT_EQ(state.targetMask, (1u << 1) | (1u << 2));
    // The source masks are united and not rebuilt from the slots: the colour bit stays set
    // although tangent has taken over its slot.
    EXPECT_EQ(state.sourceMask, (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTangent));
}

// A recognised attribute becomes a flag bit, 1 or 2 here, and is taken out of the list; the rest
// stay as text.
TEST(ParserProperty, FlagAttributesIgnoreCaseOthersAreKept)
{
    const ParserProperty hidden("_A", "A", ParserProperty::kFloat, {"HideInInspector", "Unknown"});
    EXPECT_EQ(hidden.flags, 1u);
    EXPECT_EQ(hidden.attributes, std::vector<std::string>{"Unknown"});
    const ParserProperty perRenderer("_B", "B", ParserProperty::kFloat, {"perrendererdata"});
    EXPECT_EQ(perRenderer.flags, 2u);
    EXPECT_TRUE(perRenderer.attributes.empty());
}

// A repeated name neither replaces the earlier property nor is refused.
TEST(ParserProperties, KeepsDuplicatesInOrder)
{
    ParserProperties list;
    list.AddFloatProperty("_X", "first", {}, 1);
    list.AddRangeProperty("_X", "second", {}, 0.5f, 0, 2);
    ASSERT_EQ(list.props.size(), 2u);
    EXPECT_EQ(list.props[0].description, "first");
    // A range keeps its default, minimum and maximum in that order, so 0.5, 0 and 2 put the
    // maximum at index 2.
    EXPECT_EQ(list.props[1].defaultValue[2], 2.0f);
}

// Each vector or matrix goes into the buffer set most recently, so _InA lands in A and _InB in B.
// Textures stay with the sub-program even while a buffer is current.
TEST(ParserSubProgram, ParametersFollowTheLastConstantBuffer)
{
    ParserSubProgram sub;
    sub.SetConstBuffer("A", 16);
    sub.AddVectorParam(kShaderParamFloat, 0, 4, "_InA");
    sub.SetConstBuffer("B", 64);
    sub.AddMatrixParam(kShaderParamFloat, 0, "_InB", 4);
    sub.AddTextureParam(0, "_Tex", kTexDim2D, 0);
    EXPECT_TRUE(sub.vectorParams.empty());
    EXPECT_TRUE(sub.matrixParams.empty());
    ASSERT_EQ(sub.constantBuffers.size(), 2u);
    EXPECT_EQ(sub.constantBuffers[0].vectorParams.size(), 1u);
    EXPECT_EQ(sub.constantBuffers[1].matrixParams.size(), 1u);
    EXPECT_EQ(sub.textureParams.size(), 1u);
}

// SPOT is bit 0 and SHADOWS_SCREEN bit 7, so the first word is 1 + 128 = 129 however often SPOT is
// named.
TEST(ParserSubProgram, RepeatedKeywordsSetOneBit)
{
    ParserSubProgram sub;
    sub.SetKeywords({"SPOT", "SPOT", "SHADOWS_SCREEN"});
    EXPECT_EQ(sub.keywords.words[0], (1u << 0) | (1u << 7));
    EXPECT_EQ(sub.keywords.words[1], 0u);
    // A second call replaces the set: only bit 3 is left, and the SPOT bit is gone.
    sub.SetKeywords({"POINT"});
    EXPECT_EQ(sub.keywords.words[0], 1u << 3);
}

// Compares the ids with each other and not with fixed numbers, because the tag table is shared and
// other tests may have filled it already.
TEST(ShaderTags, IdsIgnoreCaseAndKeepTheFirstText)
{
    const int queue = GetShaderTagID("TagQueueProbe");
    const int renderType = GetShaderTagID("TagRenderTypeProbe");
    EXPECT_EQ(renderType, queue + 1);
    EXPECT_EQ(GetShaderTagID("tagqueueprobe"), queue);
    EXPECT_STREQ(GetShaderTagName(queue), "TagQueueProbe");
    EXPECT_STREQ(GetShaderTagName(renderType), "TagRenderTypeProbe");
    EXPECT_STREQ(GetShaderTagName(1 << 30), "<unknown tag>");
}

// Registers a tag first so that there is something to clear. Ids taken before the clear must not
// be used after it, since 0 now means Queue.
TEST(ShaderTags, ClearingStartsTheIdsAgain)
{
    GetShaderTagID("Before");
    ClearShaderTagIDs();
    EXPECT_EQ(GetShaderTagID("Queue"), 0);
    EXPECT_EQ(GetShaderTagID("RenderType"), 1);
    EXPECT_EQ(GetShaderTagID("queue"), 0);
    EXPECT_STREQ(GetShaderTagName(1), "RenderType");
    // Only ids 0 and 1 have been given out since the clear, so 7 has no name.
    EXPECT_STREQ(GetShaderTagName(7), "<unknown tag>");
}
}  // namespace
}  // namespace file_External_facetry_Library_ParserRecordsTests
