// The run-time shader built from texts: programs and their variants, render
// states and their device states, passes, sub-shaders and the shader's
// post-load choices, and construction from the parse records.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "External/MurmurHash/MurmurHash2.h"

#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/ShaderProgram.h"
#include "External/facetry/Library/ShaderProps.h"
#include "External/facetry/Library/SubProgram.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/Support/LogCapture.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_Shaders_RuntimeShaderTests
{
using namespace Facetry;

namespace
{
FastPropertyName ShaderProperty(const char* text) { return FastPropertyName(text); }

struct QueueCase
{
    const char* text;
    bool parsed;
    int queue;
};

// Each row gives a queue text, whether it parses and the value left in the output, so a new
// spelling is covered by a new row alone.
class QueueTexts : public testing::TestWithParam<QueueCase>
{
};

TEST_P(QueueTexts, ParseWithTheirOffsets)
{
    // No row that parses expects -7, so the rows that fail and still list -7 show that a failed
    // parse leaves the caller's variable untouched.
    int queue = -7;
    EXPECT_EQ(ParseQueueAndOffset(GetParam().text, queue), GetParam().parsed) << GetParam().text;
    EXPECT_EQ(queue, GetParam().queue) << GetParam().text;
}

// The rows fix the grammar. Names match in either case, and the offset may follow a plus, a minus,
// a space or nothing at all: "transparent-100" is 3000 - 100 = 2900, "AlphaTest 5" is 2450 + 5 =
// 2455, and "GEOMETRY1" equals "Geometry+1". Anything after the name that is not a number fails,
// as in "OVERLAYX", and so do unknown names and the empty text. An offset too large for an int
// ends at the int maximum, 2147483647, and does not wrap round.
INSTANTIATE_TEST_SUITE_P(Table, QueueTexts,
                         testing::Values(QueueCase{"BACKGROUND", true, 1000}, QueueCase{"Geometry+1", true, 2001},
                                         QueueCase{"transparent-100", true, 2900}, QueueCase{"AlphaTest 5", true, 2455},
                                         QueueCase{"OVERLAYX", false, -7}, QueueCase{"GEOMETRY1", true, 2001},
                                         QueueCase{"overlay", true, 4000}, QueueCase{"Transparent+10", true, 3010},
                                         QueueCase{"Opaque", false, -7}, QueueCase{"", false, -7},
                                         QueueCase{"Geometry+99999999999999", true, 2147483647}));

// Programs of hand-made variants (no device program: the null renderer
// keeps them).
class ProgramVariants : public ShaderRuntimeTest
{
protected:
    GfxDeviceRenderer Renderer() const override { return kGfxRendererNull; }

    // Makes one variant per inner list, in list order, so the index that Chosen returns is the
    // index into the argument. An empty inner list is a variant without keywords. The caller holds
    // the only reference and must call Release.
    Program* MakeProgram(const std::vector<std::vector<const char*>>& sets)
    {
        // The first argument creates no variants by itself; the count grows only as AddSubProgram
        // accepts them.
        Program* program = new Program(static_cast<int>(sets.size()), kShaderVertex);
        for (const std::vector<const char*>& names : sets)
        {
            ShaderKeywordSet set;
            for (const char* name : names)
                set.Enable(keywords::Create(name));
            PropertyNamesSet propertyNames;
            program->AddSubProgram(SubProgram::CreateFromParsedSubProgram(ParserSubProgram(), errors, propertyNames),
                                   set);
        }
        return program;
    }
    static ShaderKeywordSet Keys(const std::vector<const char*>& names)
    {
        ShaderKeywordSet set;
        for (const char* name : names)
            set.Enable(keywords::Create(name));
        return set;
    }
    // Turns the variant picked for a keyword set into its index by comparing pointers, so
    // equal-looking variants are still told apart. It gives -1 when the lookup returns null or a
    // variant the program does not hold. The status starts at -1, so the check for 0 also proves
    // that the lookup wrote it.
    int Chosen(Program& program, const std::vector<const char*>& names)
    {
        int result = -1;
        SubProgram* sub = program.GetMatchingSubProgram(nullptr, Keys(names), result);
        EXPECT_EQ(result, 0);
        for (int i = 0; i < program.GetSubProgramCount(); ++i)
        {
            if (program.GetSubProgram(i) == sub)
                return i;
        }
        return -1;
    }

    ShaderErrors errors;
};

// With the score in the test's name, the request {VAR_A} gives the three variants 0, 1 and 1 - 16
// = -15, so index 1 wins. For {VAR_A, VAR_B, VAR_C} the scores are 0, 1 and 2: VAR_C is in no
// variant and costs nothing. For the empty request they are 0, -16 and -32, so the variant without
// keywords wins.
TEST_F(ProgramVariants, BestMatchScoresMatchesMinusSixteenPerExtra)
{
    Program* program = MakeProgram({{}, {"VAR_A"}, {"VAR_A", "VAR_B"}});
    EXPECT_EQ(Chosen(*program, {"VAR_A"}), 1);
    EXPECT_EQ(Chosen(*program, {"VAR_A", "VAR_B", "VAR_C"}), 2);
    EXPECT_EQ(Chosen(*program, {}), 0);
    program->Release();

    // Equal scores go to the earliest variant. The empty request scores -16 three times and takes
    // index 0; {VAR_B} scores -16, 1 and 1 and takes index 1, not 2. The order in which variants
    // are added is therefore part of the result.
    Program* tie = MakeProgram({{"VAR_A"}, {"VAR_B"}, {"VAR_B"}});
    EXPECT_EQ(Chosen(*tie, {}), 0);
    EXPECT_EQ(Chosen(*tie, {"VAR_B"}), 1);
    tie->Release();
}

// The second request for {VAR_A} must find the first one's entry, so the count stays at 1 after
// two lookups.
TEST_F(ProgramVariants, ChoicesAreCachedPerKeywordSetAndTheFullSetBypassesTheCache)
{
    Program* program = MakeProgram({{}, {"VAR_A"}});
    EXPECT_EQ(Chosen(*program, {"VAR_A"}), 1);
    EXPECT_EQ(Chosen(*program, {"VAR_A"}), 1);
    EXPECT_EQ(program->GetCachedKeywordSetCount(), 1u);
    ShaderKeywordSet all;
    // Sets all 64 keyword bits. The lookup still has to return a variant, but it must leave no
    // entry behind, so the count below is the same as before.
    all.SetMask(~uint64_t(0));
    int result = -1;
    EXPECT_NE(program->GetMatchingSubProgram(nullptr, all, result), nullptr);
    EXPECT_EQ(program->GetCachedKeywordSetCount(), 1u);
    program->Release();
}

// A program with no variants is unsupported until it has a program id. Even then the lookup
// returns null, so code that has asked IsSupported must still check the variant it gets.
TEST_F(ProgramVariants, SupportFollowsVariantsAndTheProgramId)
{
    Program* empty = new Program(0, kShaderVertex);
    int result = -1;
    EXPECT_FALSE(empty->IsSupported(nullptr));
    EXPECT_EQ(empty->GetMatchingSubProgram(nullptr, ShaderKeywordSet(), result), nullptr);
    empty->SetGpuProgramID(3);
    EXPECT_TRUE(empty->IsSupported(nullptr));
    EXPECT_EQ(empty->GetMatchingSubProgram(nullptr, ShaderKeywordSet(), result), nullptr);
    empty->Release();

    // The variant was parsed from an empty record and names no channels, yet the mask holds the
    // vertex position bit and nothing else. The shadow support comes from the keyword
    // SHADOWS_CUBE, the only thing this variant has.
    Program* shadows = MakeProgram({{"SHADOWS_CUBE"}});
    EXPECT_EQ(shadows->ComputeMeshComponentsAndShadows(), 1u << kShaderChannelVertex);
    EXPECT_TRUE(shadows->GetSupportsShadows());
    shadows->Release();
}

// Programs built from parsed variants: per keyword set the variants the
// device runs, else the others; sets in order of first appearance.
class ParsedPrograms : public ShaderRuntimeTest
{
protected:
    // The parse records are raw pointers owned by this fixture. The list is cleared after the
    // deletes so that no dangling pointers remain in it when the member itself is destroyed.
    void TearDown() override
    {
        for (ParserSubProgram* sub : parsed.subPrograms)
            delete sub;
        parsed.subPrograms.clear();
        ShaderRuntimeTest::TearDown();
    }
    // Appends a parsed variant and hands back a reference to it for further set-up. The record
    // lives on the heap, so the reference stays valid when later calls make the vector grow. The
    // fixture deletes it in TearDown.
    ParserSubProgram& Add(const char* source, const std::vector<std::string>& keywordNames)
    {
        ParserSubProgram* sub = new ParserSubProgram();
        sub->source = source;
        sub->SetKeywords(keywordNames);
        parsed.subPrograms.push_back(sub);
        return *sub;
    }
    // The texts of the chosen variants, in the program's order.
    std::vector<std::string> Build(int gpuProgramID = -1)
    {
        PropertyNamesSet names;
        Program* program = Program::CreateFromParsedProgram(parsed, kShaderVertex, gpuProgramID, errors, names);
        std::vector<std::string> texts;
        // The cast holds because the recording device made these programs. A variant without a
        // device program would give a null pointer here, so Build suits only tests in which each
        // variant that is kept was also built.
        for (int i = 0; i < program->GetSubProgramCount(); ++i)
            texts.push_back(
                static_cast<const RecordingGpuProgram*>(program->GetSubProgram(i)->GetGpuProgram())->source);
        // The id and the texts are copied out before Release, since this is the only reference and
        // the program may not be used after it.
        builtID = program->GetGpuProgramID();
        program->Release();
        return texts;
    }

    ParserProgram parsed;
    ShaderErrors errors;
    // The program id seen by the last Build call, kept here because the program itself is gone
    // when Build returns.
    int builtID = 0;
};

// SET_B appears first, through a variant that is itself dropped because its set has others the
// device can run. The set keeps that first place all the same, so b1 and b2 come before a,
// although a was added between them.
TEST_F(ParsedPrograms, SupportedVariantsWinWithinTheirSetAndSetsKeepTheirFirstOrder)
{
    Add("no device program", {"SET_B"});
    Add("!!GLES3 b1", {"SET_B"});
    Add("!!GLES3 a", {"SET_A"});
    Add("!!GLES3 b2", {"SET_B"});
    EXPECT_EQ(Build(), (std::vector<std::string>{"!!GLES3 b1", "!!GLES3 b2", "!!GLES3 a"}));
}

// The capability is read at each build, not stored with the records: the same two records give one
// variant while it is off and two once it is on. It also shows that a build leaves the parsed
// records intact for the next one.
TEST_F(ParsedPrograms, NativeShadowVariantsNeedTheDeviceSupport)
{
    Add("!!GLES3 plain", {});
    Add("!!GLES3 native", {"SHADOWS_NATIVE"});
    gGraphicsCaps.hasNativeShadowMap = false;
    const int before = device->programsMade;
    EXPECT_EQ(Build(), std::vector<std::string>{"!!GLES3 plain"});
    EXPECT_EQ(device->programsMade, before + 1) << "the native variant is never built";
    gGraphicsCaps.hasNativeShadowMap = true;
    EXPECT_EQ(Build(), (std::vector<std::string>{"!!GLES3 plain", "!!GLES3 native"}));
}

// The text is marked for GLES while the test device takes GLES3, so no variant remains. The id
// given to Build must still reach the program, because an id is what makes a program without
// variants count as supported.
TEST_F(ParsedPrograms, AProgramWithEveryVariantSkippedKeepsThePassProgramId)
{
    Add("!!GLES only for the other device", {});
    EXPECT_TRUE(Build(7).empty());
    EXPECT_EQ(builtID, 7);
}

// Sizes go up to the next multiple of 16 bytes: 20 becomes 32, 32 stays and 4 becomes 16. CB20 is
// bound to 1 and then to 5, and the later call wins. A buffer that is never bound keeps -1. The
// buffers stay in the order of their declaration, whatever the order of the binds.
TEST_F(ParsedPrograms, ConstantBuffersRoundToRegistersAndTakeTheirLastBindPoint)
{
    ParserSubProgram& sub = Add("!!GLES3 cb", {});
    sub.SetConstBuffer("CB20", 20);
    sub.SetConstBuffer("CB32", 32);
    sub.SetConstBuffer("Unbound", 4);
    sub.BindCB("CB20", 1);
    sub.BindCB("CB32", 2);
    sub.BindCB("CB20", 5);
    PropertyNamesSet names;
    std::unique_ptr<SubProgram> built(SubProgram::CreateFromParsedSubProgram(sub, errors, names));
    const std::vector<GpuProgramParameters::ConstantBuffer>& buffers = built->GetParams(0).GetConstantBuffers();
    ASSERT_EQ(buffers.size(), 3u);
    EXPECT_EQ(buffers[0].m_Size, 32);
    EXPECT_EQ(buffers[0].m_BindIndex, 5);
    EXPECT_EQ(buffers[1].m_Size, 32);
    EXPECT_EQ(buffers[1].m_BindIndex, 2);
    EXPECT_EQ(buffers[2].m_Size, 16);
    EXPECT_EQ(buffers[2].m_BindIndex, -1);
    EXPECT_STREQ(buffers[0].m_Name.GetName(), "CB20");
}

// A variant whose program brings no channel wiring takes the parsed
// bindings whole, channels used without a slot included.
TEST_F(ParsedPrograms, ParsedChannelsAreTakenWhole)
{
    ParserSubProgram& sub = Add("!!GLES3 channels", {});
    sub.channels.Bind(kShaderChannelColor, kVertexCompColor, false, nullptr);
    sub.channels.Bind(kShaderChannelNormal, kVertexCompNone, false, nullptr);
    PropertyNamesSet names;
    std::unique_ptr<SubProgram> built(SubProgram::CreateFromParsedSubProgram(sub, errors, names));
    const ChannelAssigns& channels = built->GetChannels();
    EXPECT_EQ(channels.GetTargetMap(), 1u << kVertexCompColor);
    EXPECT_EQ(channels.GetSourceMap(), (1u << kShaderChannelColor) | (1u << kShaderChannelNormal));
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompColor), kShaderChannelColor);

    // A variant that binds no channels at all still gets the vertex position, so there is never a
    // variant here with an empty target map.
    ParserSubProgram& none = Add("!!GLES3 none", {});
    std::unique_ptr<SubProgram> positionOnly(SubProgram::CreateFromParsedSubProgram(none, errors, names));
    EXPECT_EQ(positionOnly->GetChannels().GetTargetMap(), 1u << kVertexCompVertex);
}

TEST_F(ShaderRuntimeTest, AVariantWithoutADeviceProgramIsRejectedAndMakesTheProgramUnsupported)
{
    ShaderErrors errors;
    Program* program = new Program(2, kShaderVertex);
    const int destroyedBefore = device->subProgramsDestroyed;
    // AddSubProgram takes over the variant even when it refuses it: the count stays 0 and the
    // device sees one destruction. The caller must not delete the variant or use its pointer
    // afterwards.
    program->AddSubProgram(new SubProgram("", errors, nullptr), ShaderKeywordSet());
    EXPECT_EQ(program->GetSubProgramCount(), 0);
    EXPECT_EQ(device->subProgramsDestroyed, destroyedBefore + 1);
    EXPECT_FALSE(program->IsSupported(nullptr));
    program->Release();
}

// A program that needs a uniform layout per fog mode gets four sets; else
// the four slots share one, and switching back and forth leaks nothing.
TEST_F(ShaderRuntimeTest, ParameterSetsArePerFogModeOrSharedByAllFourSlots)
{
    ShaderErrors errors;
    SubProgram sub("", errors, nullptr);
    // The sequence goes from separate sets to a shared one, back again and once more to shared, so
    // each direction of the switch runs at least once. Collecting the addresses in a std::set
    // shows how many different parameter sets the four fog slots refer to.
    for (bool perFogMode : {true, false, true, false})
    {
        sub.SetPerFogModeParamsEnabled(perFogMode);
        std::set<const GpuProgramParameters*> distinct;
        for (int fog = 0; fog < kFogModeCount; ++fog)
            distinct.insert(&sub.GetParams(fog));
        EXPECT_EQ(distinct.size(), perFogMode ? 4u : 1u);
    }
}

// With a GLES3 device the "gles" variant would be skipped. With no device both variants are kept,
// in text order, and neither has a device program, so code that walks the variants has to expect a
// null GetGpuProgram.
TEST_F(ShaderRuntimeTest, WithoutADeviceEveryVariantIsKeptUnbuiltAndTheShaderStaysSupported)
{
    // The device has to go before the shader is made, because the variants are chosen and built
    // while the text is parsed. The capture that follows then shows that this way of loading
    // prints nothing.
    device.reset();
    ASSERT_FALSE(IsGfxDevice());
    StdoutCapture out;
    Shader* shader = MakeShader(
        "Shader \"NoDevice\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { \"!!GLES a\" } "
        "SubProgram \"gles3 \" { Keywords { \"K\" } \"!!GLES3 b\" } } } } }");
    EXPECT_EQ(out.Finish(), "");
    ASSERT_TRUE(shader->IsSupported());
    const Program* program =
        shader->GetRuntimeShader()->GetSubShader(0).GetPass(0)->GetState().GetProgram(kShaderVertex);
    ASSERT_NE(program, nullptr);
    ASSERT_EQ(program->GetSubProgramCount(), 2);
    EXPECT_EQ(program->GetSubProgram(0)->GetGpuProgram(), nullptr);
    EXPECT_EQ(program->GetSubProgram(1)->GetGpuProgram(), nullptr);
}

// A pass's state from a text.
class ShaderStates : public ShaderRuntimeTest
{
protected:
    // Returns null when the shader has no runtime or no sub-shader survived, which is why the
    // callers assert on the result before using it. It does not check for an empty sub-shader, so
    // the first one must hold at least one pass.
    Pass* FirstPass(Shader* shader)
    {
        IntShader* runtime = shader->GetRuntimeShader();
        if (runtime == nullptr || runtime->GetSubShaders().empty())
            return nullptr;
        return runtime->GetSubShader(0).GetPass(0);
    }
    // Wraps a pass body in a whole shader. Fallback Off keeps sub-shaders of other shaders out, so
    // the first pass is the one from the text, and a rejected pass leaves the shader unsupported
    // without a substitute.
    Shader* OnePass(const std::string& passBody, const std::string& properties = "")
    {
        return MakeShader("Shader \"States\" { Properties { " + properties + " } SubShader { Pass { " + passBody +
                          " } } Fallback Off }");
    }
};

// Values are cut to whole numbers and then held to their range: 12.7 becomes 12 and then 10, -3
// becomes 0, and the mask 99 becomes 15. The text gives no separate alpha factors, so the alpha
// source follows the colour source to 10.
TEST_F(ShaderStates, BlendValuesFromPropertiesAreTruncatedAndClamped)
{
    Shader* shader = OnePass("Blend [_Src] [_Dst] ColorMask [_Mask]",
                             "_Src (\"S\", Float) = 1 _Dst (\"D\", Float) = 0 _Mask (\"M\", Float) = 15");
    Pass* pass = FirstPass(shader);
    ASSERT_NE(pass, nullptr);
    PropertySheet* sheet = new PropertySheet();
    sheet->SetFloat(ShaderProperty("_Src"), 12.7f);
    sheet->SetFloat(ShaderProperty("_Dst"), -3);
    sheet->SetFloat(ShaderProperty("_Mask"), 99);
    GfxBlendState blend;
    pass->GetState().m_Blend.ToGfxBlendState(sheet, blend);
    EXPECT_EQ(blend.srcBlend, 10);
    EXPECT_EQ(blend.dstBlend, 0);
    EXPECT_EQ(blend.srcBlendAlpha, 10);
    EXPECT_EQ(blend.renderTargetWriteMask, 15);
    // A NaN and a float far beyond the int range cannot be converted to int with a defined result
    // in C++, so both need handling before the conversion. NaN ends at the lower limit 0 and 1e30
    // at the upper limit 10.
    sheet->SetFloat(ShaderProperty("_Src"), std::numeric_limits<float>::quiet_NaN());
    sheet->SetFloat(ShaderProperty("_Dst"), 1e30f);
    pass->GetState().m_Blend.ToGfxBlendState(sheet, blend);
    EXPECT_EQ(blend.srcBlend, 0);
    EXPECT_EQ(blend.dstBlend, 10);
    sheet->Release();
}

// The first number of Offset is the slope scale and the second the constant bias, so 2 and 3 are
// checked in the opposite order below. Key 0 names the device states that exist as soon as the
// shader is loaded, before any apply.
TEST_F(ShaderStates, OffsetAndDepthGoToTheRasterAndDepthStates)
{
    Pass* pass = FirstPass(OnePass("Offset 2, 3 ZWrite Off ZTest Greater Cull Front"));
    ASSERT_NE(pass, nullptr);
    const ShaderState::DeviceStates* states = pass->GetState().FindDeviceStates(0);
    ASSERT_NE(states, nullptr);
    EXPECT_EQ(states->raster->sourceState.depthBias, 3);
    EXPECT_EQ(states->raster->sourceState.slopeScaledDepthBias, 2);
    EXPECT_EQ(states->raster->sourceState.cullMode, kCullFront);
    EXPECT_FALSE(states->depth->sourceState.depthWrite);
    EXPECT_EQ(states->depth->sourceState.depthFunc, kFuncGreater);
}

struct StencilCase
{
    const char* commands;
    bool enabled;
    int frontComp;
    int backComp;
    int backPass;
};

// Each row is a pass body with the comparison and pass operation expected on each face; the body
// goes into the failure messages because the rows differ in little else.
class StencilFaces : public ShaderStates, public testing::WithParamInterface<StencilCase>
{
};

TEST_P(StencilFaces, BothFacesOperationsServeTheDrawnFaces)
{
    Pass* pass = FirstPass(OnePass(GetParam().commands));
    ASSERT_NE(pass, nullptr) << GetParam().commands;
    const GfxStencilState& stencil = pass->GetState().FindDeviceStates(0)->stencil->sourceState;
    EXPECT_EQ(stencil.stencilEnable, GetParam().enabled) << GetParam().commands;
    EXPECT_EQ(stencil.stencilFuncFront, GetParam().frontComp) << GetParam().commands;
    EXPECT_EQ(stencil.stencilFuncBack, GetParam().backComp) << GetParam().commands;
    EXPECT_EQ(stencil.stencilPassOpBack, GetParam().backPass) << GetParam().commands;
}

// Comp and Pass without a face suffix go to the faces that are drawn. Cull Front draws back faces,
// so 3 and 2 land on the back while the front keeps the default 8; Cull Back is the mirror image
// and Cull Off sets both. The last row has no Cull command and behaves like Cull Back: the
// property that does not exist gives 0 on the front only. CompBack and PassBack name their face,
// so they leave the front at 8.
INSTANTIATE_TEST_SUITE_P(
    Table, StencilFaces,
    testing::Values(StencilCase{"", false, 8, 8, 0},
                    StencilCase{"Cull Front Stencil { Comp Equal Pass Replace }", true, 8, 3, 2},
                    StencilCase{"Cull Back Stencil { Comp Equal Pass Replace }", true, 3, 8, 0},
                    StencilCase{"Cull Off Stencil { Comp Equal Pass Replace }", true, 3, 3, 2},
                    StencilCase{"Stencil { CompBack Less PassBack Invert }", true, 8, 2, 5},
                    StencilCase{"Stencil { Comp [_NoSuchComp] }", true, 0, 8, 0}));

// _Tint is used by both Color and the fog colour but must be counted a single time, or the value
// size would be 44 and not 28.
TEST_F(ShaderStates, FixedFunctionValuesRecordTheirPropertiesOnce)
{
    Pass* pass = FirstPass(OnePass("Color [_Tint] Fog { Color [_Tint] } Material { Diffuse (1, [_Red], 0, 1) } "
                                   "AlphaTest Greater [_Cut] Stencil { Ref [_Ref] }"));
    ASSERT_NE(pass, nullptr);
    const PropertyNamesSet& names = pass->GetPropertyNames();
    EXPECT_TRUE(names.names.count(ShaderProperty("_Tint").index) != 0);
    EXPECT_TRUE(names.names.count(ShaderProperty("_Red").index) != 0);
    EXPECT_TRUE(names.names.count(ShaderProperty("_Cut").index) != 0);
    EXPECT_TRUE(names.names.count(ShaderProperty("_Ref").index) != 0);
    // Whole vector 16 once, then three floats of 4.
    EXPECT_EQ(names.valueSize, 16u + 4 + 4 + 4);
    // A vector bound as a whole carries the property on the vector, and its components stay
    // unnamed at -1. A vector with one bound component does the reverse: the second component of
    // Diffuse has the name _Red with a stored value of 0, while the first holds the constant 1
    // from the text.
    const VectorVal& tint = pass->GetState().m_Color;
    EXPECT_EQ(tint.name.index, ShaderProperty("_Tint").index);
    EXPECT_EQ(tint.val[0].name.index, -1);
    const VectorVal& diffuse = pass->GetState().m_MatDiffuse;
    EXPECT_EQ(diffuse.val[1].name.index, ShaderProperty("_Red").index);
    EXPECT_EQ(diffuse.val[1].val, 0);
    EXPECT_EQ(diffuse.val[0].val, 1);
}

// The fog start has a property name even though the pass lists no properties. A name on a value is
// therefore no proof that it appears in GetPropertyNames, which leaves out the built-in ones.
TEST_F(ShaderStates, DefaultFogBindingsAreBuiltinsAndRecordNothing)
{
    Pass* pass = FirstPass(OnePass(""));
    ASSERT_NE(pass, nullptr);
    EXPECT_TRUE(pass->GetPropertyNames().names.empty());
    EXPECT_NE(pass->GetState().m_FogStart.name.index, -1);
}

// _GlobalSrc is missing from the shader's Properties block, so its value can come only from the
// global sheet and may change between two applies without the shader or its material noticing.
TEST_F(ShaderStates, UndeclaredBlendPropertyBuildsDeviceStatesPerGlobalValue)
{
    Shader* shader = OnePass("Blend [_GlobalSrc] Zero");
    Pass* pass = FirstPass(shader);
    ASSERT_NE(pass, nullptr);
    EXPECT_TRUE(pass->GetState().NeedsPerApplyDeviceStates());
    PropertySheet* sheet = shader->MakeProperties();
    g_GlobalProperties->SetFloat(ShaderProperty("_GlobalSrc"), 5);
    // Both applies pass key 0, yet the bound blend state follows the global value, 5 and then 1. A
    // state that needs this must choose its entry during each apply and cannot simply use the one
    // stored for the key it was given.
    pass->ApplyPass(0, sheet, shader);
    EXPECT_EQ(device->currentBlend->sourceState.srcBlend, 5);
    g_GlobalProperties->SetFloat(ShaderProperty("_GlobalSrc"), 1);
    pass->ApplyPass(0, sheet, shader);
    EXPECT_EQ(device->currentBlend->sourceState.srcBlend, 1);
    // Key 0 plus one entry per global value.
    EXPECT_EQ(pass->GetState().GetDeviceStatesCount(), 3u);
    sheet->Release();
}

TEST_F(ShaderStates, ApplyingSetsTheDeviceInOrderAndFallsBackToKeyZero)
{
    Shader* shader = OnePass("Color (0.25, 0.5, 0.75, 1) ZWrite Off Stencil { Ref 3 }");
    Pass* pass = FirstPass(shader);
    ASSERT_NE(pass, nullptr);
    PropertySheet* sheet = shader->MakeProperties();
    // Loading the shader also calls the device. Clearing the record first leaves only the calls of
    // this one apply, so the whole list can be compared in order.
    device->calls.clear();
    // No states were ever built for key 12345. The apply must then use those of key 0, which the
    // pointer comparison below confirms. The returned channels are the pass's own object and not a
    // copy, so they live only as long as the pass.
    const ChannelAssigns* channels = pass->ApplyPass(12345, sheet, shader);
    EXPECT_EQ(device->calls, (std::vector<std::string>{"nofog", "shaders", "lighting", "color", "blend", "depth",
                                                       "raster", "stencil", "combiners"}));
    EXPECT_EQ(device->currentDepth, pass->GetState().FindDeviceStates(0)->depth);
    EXPECT_EQ(device->currentColor[1], 0.5f);
    EXPECT_EQ(device->currentStencilRef, 3);
    EXPECT_EQ(channels, &pass->GetChannels());

    // The switch is global, so it is turned on again directly after the apply, before anything
    // else can run with it off.
    g_GlobalAllowShaderStencil = false;
    device->calls.clear();
    pass->ApplyPass(0, sheet, shader);
    g_GlobalAllowShaderStencil = true;
    EXPECT_EQ(std::count(device->calls.begin(), device->calls.end(), "stencil"), 0);

    // With a fragment program active, the texture combiners have nothing left to do and must not
    // be set.
    device->fragmentActive = true;
    device->calls.clear();
    pass->ApplyPass(0, sheet, shader);
    EXPECT_EQ(std::count(device->calls.begin(), device->calls.end(), "combiners"), 0);
    sheet->Release();
}

struct BlendSupportCase
{
    const char* commands;
    // A pointer to member picks the one capability to switch off, so a single test body serves all
    // the rows.
    bool GraphicsCaps::*missing;
    bool supported;
};

class BlendSupport : public ShaderStates, public testing::WithParamInterface<BlendSupportCase>
{
};

// The support test reads the first device states' blend state against the
// device's blend abilities.
TEST_P(BlendSupport, FollowsTheDevicesBlendAbilities)
{
    // The pass is loaded with the capability present and asked again after it is taken away. The
    // answer has to change without a rebuild, so the support test must read the capabilities each
    // time it is called.
    Pass* pass = FirstPass(OnePass(GetParam().commands));
    ASSERT_NE(pass, nullptr) << GetParam().commands;
    EXPECT_TRUE(pass->GetState().IsShaderStateSupported()) << GetParam().commands;
    gGraphicsCaps.*GetParam().missing = false;
    EXPECT_EQ(pass->GetState().IsShaderStateSupported(), GetParam().supported) << GetParam().commands;
}

// Blend square is needed when a colour is multiplied by itself: a source colour factor on the
// source side, or a destination colour factor on the destination side, inverted forms included.
// Separate alpha matters only when the alpha factors are given and differ, as with ", One One".
// The two rows for Max show that it depends on the min/max ability alone and not on subtraction.
INSTANTIATE_TEST_SUITE_P(
    Table, BlendSupport,
    testing::Values(BlendSupportCase{"Blend SrcColor Zero", &GraphicsCaps::hasBlendSquare, false},
                    BlendSupportCase{"Blend One OneMinusDstColor", &GraphicsCaps::hasBlendSquare, false},
                    BlendSupportCase{"Blend OneMinusSrcColor One", &GraphicsCaps::hasBlendSquare, false},
                    // The destination's colour on the source side needs nothing.
                    BlendSupportCase{"Blend DstColor Zero", &GraphicsCaps::hasBlendSquare, true},
                    BlendSupportCase{"Blend SrcAlpha OneMinusSrcAlpha, One One", &GraphicsCaps::hasSeparateAlphaBlend,
                                     false},
                    BlendSupportCase{"Blend SrcAlpha OneMinusSrcAlpha", &GraphicsCaps::hasSeparateAlphaBlend, true},
                    BlendSupportCase{"BlendOp RevSub", &GraphicsCaps::hasBlendSub, false},
                    BlendSupportCase{"BlendOp Max", &GraphicsCaps::hasBlendMinMax, false},
                    BlendSupportCase{"BlendOp Max", &GraphicsCaps::hasBlendSub, true}));

TEST_F(ShaderStates, LogicalBlendOperationsAreNeverSupported)
{
    // Its only sub-shader is rejected.
    EXPECT_FALSE(OnePass("BlendOp LogicalCopy")->IsSupported());
    EXPECT_TRUE(OnePass("BlendOp Add")->IsSupported());
}

// A program of one stage carrying both (OpenGL ES) in the fragment slot
// cannot draw: the default shader's programs draw instead and the shader is
// marked as failed.
TEST_F(ShaderStates, AFragmentOnlyGLSLProgramDrawsWithTheDefaultShader)
{
    Shader* error = InstallErrorShader(
        "Shader \"Hidden/TestError\" { SubShader { Pass { Program \"vp\" { "
        "SubProgram \"gles3 \" { \"!!GLES3 error\" } } } } Fallback Off }");
    Shader* shader = OnePass("Program \"fp\" { SubProgram \"gles3 \" { \"!!GLES3 own\" } }");
    Pass* pass = FirstPass(shader);
    ASSERT_NE(pass, nullptr);
    ASSERT_NE(pass->GetState().GetProgram(kShaderFragment), nullptr);
    const Program* errorProgram = FirstPass(error)->GetState().GetProgram(kShaderVertex);
    ASSERT_NE(errorProgram, nullptr);
    device->calls.clear();
    // The shader's only program sits in the fragment slot, so during this apply the vertex slot
    // gets the error shader's program and the fragment slot gets null.
    pass->ApplyPass(0, g_GlobalProperties, shader);
    EXPECT_EQ(device->lastPrograms[kShaderVertex], errorProgram->GetSubProgram(0)->GetGpuProgram());
    EXPECT_EQ(device->lastPrograms[kShaderFragment], nullptr);
    // From this call on, the shader and the error shader return the same runtime object. The pass
    // fetched above came from the former runtime and must not be used any more.
    Shader::HandleShadersWithErrors();
    EXPECT_EQ(shader->GetRuntimeShader(), error->GetRuntimeShader());
}

// Material colours go to the device whenever the vertex stage has a
// program, even when no variant of it fits the keywords.
TEST_F(ShaderStates, AVertexProgramWithoutAVariantStillSetsTheMaterial)
{
    ShaderState state;
    Program* empty = new Program(0, kShaderVertex);
    empty->SetGpuProgramID(3);
    // The state has to hold a reference of its own: the test releases its reference on the next
    // line, and the program is still needed by the apply further down.
    EXPECT_EQ(state.SetProgram(kShaderVertex, empty, nullptr), 0u);
    empty->Release();
    ASSERT_NE(state.GetProgram(kShaderVertex), nullptr);
    // A state made by hand has no device states yet. Those for key 0 must be built before the
    // apply, since they are also what any other key falls back to.
    state.BuildDeviceStates(0, g_GlobalProperties);
    device->calls.clear();
    state.ApplyShaderState(0, g_GlobalProperties, nullptr);
    EXPECT_EQ(std::count(device->calls.begin(), device->calls.end(), "material"), 1);
    ShaderState unlit;
    unlit.BuildDeviceStates(0, g_GlobalProperties);
    device->calls.clear();
    unlit.ApplyShaderState(0, g_GlobalProperties, nullptr);
    EXPECT_EQ(std::count(device->calls.begin(), device->calls.end(), "material"), 0);
}

// A pass without a Fog command reads the global mode at every apply, so it goes from Exp2 to
// disabled with no reload. A pass that names a mode keeps it, with its range of 2 to 9, whatever
// the global mode is.
TEST_F(ShaderStates, FogModeComesFromTheStateOrTheGlobalMode)
{
    Pass* global = FirstPass(OnePass(""));
    Pass* linear = FirstPass(MakeShader("Shader \"F\" { SubShader { Pass { Fog { Mode Linear Range 2, 9 } } } }"));
    ASSERT_NE(global, nullptr);
    ASSERT_NE(linear, nullptr);
    g_GlobalFogMode = kFogExp2;
    global->ApplyPass(0, g_GlobalProperties, nullptr);
    EXPECT_EQ(device->fog().mode, kFogExp2);
    linear->ApplyPass(0, g_GlobalProperties, nullptr);
    EXPECT_EQ(device->fog().mode, kFogLinear);
    EXPECT_EQ(device->fog().start, 2);
    EXPECT_EQ(device->fog().end, 9);
    g_GlobalFogMode = kFogDisabled;
    global->ApplyPass(0, g_GlobalProperties, nullptr);
    EXPECT_EQ(device->fog().mode, kFogDisabled);
}

// The list holds property name indices, but the hash must cover the values behind them: the same
// single index gives a different hash when the value goes from 1 to 2. An empty list gives 0, the
// same number as the key of the states that exist after loading.
TEST_F(ShaderStates, AnEmptyStateListHashesToZero)
{
    dynamic_array<int> none(kMemDynamicArray);
    EXPECT_EQ(ComputeStateBlockValuesHash(none, g_GlobalProperties), 0u);
    dynamic_array<int> one(kMemDynamicArray);
    one.push_back(ShaderProperty("_HashProbe").index);
    g_GlobalProperties->SetFloat(ShaderProperty("_HashProbe"), 1);
    const uint32_t first = ComputeStateBlockValuesHash(one, g_GlobalProperties);
    g_GlobalProperties->SetFloat(ShaderProperty("_HashProbe"), 2);
    EXPECT_NE(ComputeStateBlockValuesHash(one, g_GlobalProperties), first);
}

struct LightModeCase
{
    const char* passBody;
    int lightMode;
    unsigned options;
    // A null text means that the log is not checked for this row; it does not claim that nothing
    // was logged.
    const char* logged;
};

class PassLightModes : public ShaderStates, public testing::WithParamInterface<LightModeCase>
{
};

TEST_P(PassLightModes, ComeFromTheTagOrTheLighting)
{
    // The capture has to start before the shader is made, because a bad light mode is reported
    // while the text is loaded and not when the pass is asked for its mode.
    ScopedLogCapture log;
    Pass* pass = FirstPass(OnePass(GetParam().passBody));
    ASSERT_NE(pass, nullptr) << GetParam().passBody;
    EXPECT_EQ(pass->GetLightMode(), GetParam().lightMode) << GetParam().passBody;
    // Only the low 16 bits are compared. Whatever the options hold above them is not part of this
    // test.
    EXPECT_EQ(pass->GetOptions() & 0xFFFF, GetParam().options) << GetParam().passBody;
    if (GetParam().logged != nullptr)
    {
        EXPECT_EQ(log.Count(GetParam().logged), 1) << GetParam().passBody;
    }
}

// Light mode names match in either case. A name that is unknown, such as "Forward", is logged once
// and the pass counts as Always. Without the tag the lighting decides: Lighting On makes a Vertex
// pass, anything else an Always pass. The option row shows that required options end up as bits,
// here bit 0.
INSTANTIATE_TEST_SUITE_P(
    Table, PassLightModes,
    testing::Values(LightModeCase{"Tags { \"LightMode\" = \"forwardbase\" }", kPassForwardBase, 0, nullptr},
                    LightModeCase{"Tags { \"LightMode\" = \"Forward\" }", kPassAlways, 0, "Invalid lightMode: Forward"},
                    LightModeCase{"Lighting On", kPassVertex, 0, nullptr},
                    LightModeCase{"", kPassAlways, 0, nullptr},
                    LightModeCase{"Tags { \"RequireOptions\" = \"softvegetation\" }", kPassAlways, 1, nullptr},
                    LightModeCase{"Tags { \"LightMode\" = \"ShadowCaster\" }", kPassShadowCaster, 0, nullptr}));

struct PathCase
{
    const char* passes;
    unsigned paths;
};

class SubShaderPaths : public ShaderStates, public testing::WithParamInterface<PathCase>
{
};

TEST_P(SubShaderPaths, FollowTheLightModesOfThePasses)
{
    Shader* shader = MakeShader(std::string("Shader \"P\" { SubShader { ") + GetParam().passes + " } }");
    ASSERT_NE(shader->GetRuntimeShader(), nullptr);
    EXPECT_EQ(shader->GetRuntimeShader()->GetSubShader(0).GetRenderingPaths(), GetParam().paths) << GetParam().passes;
}

// The result is a bit mask: 1 for vertex lit, 2 for lightmapped vertex lit, 4 for forward and 8
// for the pre-pass path. A plain pass serves vertex lit and forward, 1 + 4 = 5, the same as a
// Vertex and a ForwardBase pass together. A shadow caster serves no path, so a sub-shader with
// nothing else has 0.
INSTANTIATE_TEST_SUITE_P(
    Table, SubShaderPaths,
    testing::Values(PathCase{"Pass { }", 5u}, PathCase{"Pass { Lighting On }", 1u},
                    PathCase{"Pass { Tags { \"LightMode\" = \"Vertex\" } } Pass { Tags { \"LightMode\" = \"ForwardBase\" } }", 5u},
                    PathCase{"Pass { Tags { \"LightMode\" = \"PrePassFinal\" } }", 8u},
                    PathCase{"Pass { Tags { \"LightMode\" = \"VertexLM\" } }", 2u},
                    PathCase{"Pass { Tags { \"LightMode\" = \"ShadowCaster\" } }", 0u}));

// The value "x" of ShadowSupport shows that the presence of the tag is enough.
// ForceNoShadowCasting, in either case, stops the sub-shader from casting, but its caster pass is
// still found at index 1, so the two questions must be asked separately. The queue is 3000 + 10,
// for the sub-shader and for the whole shader.
TEST_F(ShaderStates, ForwardAddWithShadowSupportAndShadowCastingTags)
{
    Shader* shader = MakeShader(
        "Shader \"FA\" { SubShader { Tags { \"ForceNoShadowCasting\" = \"TRUE\" \"Queue\" = \"transparent+10\" } "
        "Pass { Tags { \"LightMode\" = \"ForwardAdd\" \"ShadowSupport\" = \"x\" } } "
        "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } } } }");
    const SubShader& sub = shader->GetRuntimeShader()->GetSubShader(0);
    EXPECT_TRUE(sub.GetHasForwardAddPass());
    EXPECT_TRUE(sub.GetSupportsFullForwardShadows());
    EXPECT_FALSE(sub.GetCastsShadows());
    EXPECT_EQ(sub.GetShadowCasterPassIndex(), 1);
    EXPECT_EQ(sub.GetRenderQueue(), 3010);
    EXPECT_EQ(shader->GetRuntimeShader()->GetRenderQueue(), 3010);
    EXPECT_EQ(FindLightModePass(&sub, kPassShadowCaster), 1);
    EXPECT_EQ(FindLightModePass(&sub, kPassShadowCollector), -1);
}

// The sub-shader reports -1 for a queue it could not read, while the shader as a whole reports
// 2000. Code that asks the sub-shader directly has to deal with the negative value. The single bad
// tag is logged twice during one load.
TEST_F(ShaderStates, AnUndefinedQueueIsLoggedAndLeavesTheDefault)
{
    ScopedLogCapture log;
    Shader* shader = MakeShader("Shader \"Q\" { SubShader { Tags { \"Queue\" = \"Somewhere\" } Pass { } } }");
    EXPECT_EQ(log.Count("Undefined Queue: 'Somewhere'"), 2);
    EXPECT_EQ(shader->GetRuntimeShader()->GetSubShader(0).GetRenderQueue(), -1);
    EXPECT_EQ(shader->GetRuntimeShader()->GetRenderQueue(), 2000);
}

// Support on a device without fixed-function passes: passes without
// programs are removed; only shadow passes left call for a default pass.
class NoFixedFunction : public ShaderStates
{
protected:
    GfxDeviceRenderer Renderer() const override { return kGfxRendererNull; }
    void SetUp() override
    {
        // The capability is cleared after the base set-up has run, so that nothing done there can
        // turn it on again before the test makes its shader.
        ShaderStates::SetUp();
        gGraphicsCaps.hasFixedFunction = false;
    }
    // As a member it is constructed before SetUp changes the capabilities and destroyed after the
    // test body, so its scope spans the change.
    ScopedGraphicsCaps caps;

    // A pass with both a vertex and a fragment program, which therefore does not depend on fixed
    // function. The tag text is pasted in as it stands, so the caller must supply the quotes round
    // the name and the value.
    static std::string ProgramPass(const char* tags)
    {
        return std::string("Pass { Tags { ") + tags +
               " } Program \"vp\" { SubProgram { \"!!GLES3 v\" } } Program \"fp\" { SubProgram { \"!!GLES3 f\" } } }";
    }
};

// The plain pass has no programs and is removed, and the message gives its name in upper case
// because pass names are stored that way. What is left is a shadow caster, which draws nothing
// visible by itself, so the sub-shader stays and asks for a default pass.
TEST_F(NoFixedFunction, OnlyShadowPassesLeftNeedTheDefaultPass)
{
    StdoutCapture out;
    Shader* shader = MakeShader("Shader \"NF\" { SubShader { Pass { Name \"plain\" } " +
                                ProgramPass("\"LightMode\" = \"ShadowCaster\"") + " } }");
    const std::string printed = out.Finish();
    EXPECT_NE(printed.find("Unsupported: 'NF' - Pass 'PLAIN' removed."), std::string::npos) << printed;
    ASSERT_NE(shader->GetRuntimeShader(), nullptr);
    const SubShader& sub = shader->GetRuntimeShader()->GetSubShader(0);
    EXPECT_EQ(sub.GetValidPassCount(), 1);
    EXPECT_TRUE(sub.GetNeedsDefaultPass());
}

// The pass that is left could run, but it is not a shadow pass. Drawing it without the removed one
// would give half an effect, so here the whole sub-shader is rejected.
TEST_F(NoFixedFunction, OtherPassesLeftMakeTheSubShaderUnsupported)
{
    StdoutCapture out;
    Shader* shader = MakeShader("Shader \"NF2\" { SubShader { Pass { } " + ProgramPass("\"A\" = \"B\"") + " } }");
    const std::string printed = out.Finish();
    EXPECT_NE(printed.find("Unsupported: 'NF2' - Has unsupported passes"), std::string::npos) << printed;
    EXPECT_FALSE(shader->IsSupported());
}

// Two messages are expected: the reason for the pass, printed with an empty name because it has
// none, and the result for the shader.
TEST_F(NoFixedFunction, NoPassLeftMeansAllPassesRemoved)
{
    StdoutCapture out;
    MakeShader("Shader \"NF3\" { SubShader { Pass { } } }");
    const std::string printed = out.Finish();
    EXPECT_NE(printed.find("Unsupported: 'NF3' - All passes removed"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Pass '' has no shader programs (Fixed-Function not supported)"), std::string::npos);
}

TEST_F(ShaderStates, WithFixedFunctionAnUnsupportedPassRejectsTheSubShaderExceptRGBMLightmaps)
{
    // From here on the device turns down texture combiners, so any pass with a SetTexture stage is
    // unsupported although fixed function itself is available.
    device->refuseCombiners = true;
    Shader* rejected = MakeShader("Shader \"R\" { SubShader { Pass { SetTexture [_A] } } Fallback Off }");
    EXPECT_FALSE(rejected->IsSupported());
    // The lightmap pass is refused as well, but it is only taken out and the sub-shader remains.
    // The grab pass moves from index 1 to index 0, so pass indices from the text do not hold after
    // loading.
    Shader* kept = MakeShader(
        "Shader \"K\" { SubShader { Pass { Tags { \"LightMode\" = \"VertexLMRGBM\" } SetTexture [_A] } "
        "GrabPass { } } Fallback Off }");
    ASSERT_TRUE(kept->IsSupported());
    EXPECT_EQ(kept->GetRuntimeShader()->GetSubShader(0).GetValidPassCount(), 1);
    EXPECT_EQ(kept->GetRuntimeShader()->GetSubShader(0).GetPass(0)->GetPassType(), Pass::kPassGrab);
}

// The active sub-shader and the rendering paths under a level-of-detail limit.
struct LODCase
{
    const char* subShaders;
    int limit;
    int active;
    int vertexLit;
    int forward;
};

class ShaderLOD : public ShaderStates, public testing::WithParamInterface<LODCase>
{
};

TEST_P(ShaderLOD, PicksTheActiveSubShaderAndPaths)
{
    Shader* shader = MakeShader(std::string("Shader \"L\" { ") + GetParam().subShaders + " }");
    IntShader* runtime = shader->GetRuntimeShader();
    ASSERT_NE(runtime, nullptr);
    // The shader was already loaded once, and that load made its choices. PostLoad has to run
    // again after the limit is set so that the active sub-shader and the index for each path are
    // chosen under the new limit.
    runtime->SetMaximumLOD(GetParam().limit);
    runtime->PostLoad();
    EXPECT_EQ(runtime->GetActiveSubShaderIndex(), GetParam().active) << GetParam().subShaders;
    EXPECT_EQ(runtime->GetSubShaderIndexForPath(0), GetParam().vertexLit) << GetParam().subShaders;
    EXPECT_EQ(runtime->GetSubShaderIndexForPath(2), GetParam().forward) << GetParam().subShaders;
}

// With a limit of 200, LOD 300 is out and 150 fits, so index 1 serves everything. If nothing fits,
// the active index is still 0 but no path has a sub-shader, so an active index alone does not mean
// that a path can draw. A limit of -1 excludes nothing. The last two rows show that order matters:
// a ForwardBase sub-shader is used ahead of a Vertex one, but when it comes after it, the forward
// path gets -1.
INSTANTIATE_TEST_SUITE_P(
    Table, ShaderLOD,
    testing::Values(
        LODCase{"SubShader { LOD 300 Pass { } } SubShader { LOD 150 Pass { } }", 200, 1, 1, 1},
        LODCase{"SubShader { LOD 300 Pass { } } SubShader { LOD 400 Pass { } }", 200, 0, -1, -1},
        LODCase{"SubShader { Pass { Tags { \"LightMode\" = \"ForwardBase\" } } } SubShader { Pass { Tags { "
                "\"LightMode\" = \"Vertex\" } } }",
                -1, 0, 1, 0},
        LODCase{"SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } } } SubShader { Pass { Tags { "
                "\"LightMode\" = \"ForwardBase\" } } }",
                -1, 0, 0, -1}));

// Path 1 is the lightmapped one and path 0 the plain vertex-lit one. They are served by different
// sub-shaders, 0 and 1, and the later Vertex sub-shader must not take the earlier one's path away.
TEST_F(ShaderStates, LightmappedVertexLitPathIsNeverCleared)
{
    Shader* shader = MakeShader(
        "Shader \"LM\" { SubShader { Pass { Tags { \"LightMode\" = \"VertexLM\" } } } "
        "SubShader { Pass { Tags { \"LightMode\" = \"Vertex\" } } } }");
    const IntShader& runtime = *shader->GetRuntimeShader();
    EXPECT_EQ(runtime.GetSubShaderIndexForPath(1), 0);
    EXPECT_EQ(runtime.GetSubShaderIndexForPath(0), 1);
}

// The active sub-shader is the first, while the tags stand on the third. The search over all
// sub-shaders finds "Only"; the one limited to the active sub-shader gives -1. IgnoreProjector is
// likewise read from the active sub-shader, so the third one's "True" has no effect.
TEST_F(ShaderStates, TagsOfTheActiveOrAnySubShader)
{
    Shader* shader = MakeShader(
        "Shader \"T\" { SubShader { Pass { } } SubShader { Pass { } } SubShader { Tags { \"Only\" = \"Third\" "
        "\"IgnoreProjector\" = \"True\" } Pass { } } }");
    const IntShader& runtime = *shader->GetRuntimeShader();
    EXPECT_EQ(runtime.GetTag(GetShaderTagID("Only"), false), GetShaderTagID("Third"));
    EXPECT_EQ(runtime.GetTag(GetShaderTagID("Only"), true), -1);
    EXPECT_FALSE(runtime.GetIgnoreProjector());
}

// Construction from the parse records.
TEST_F(ShaderStates, DefaultPropertiesFromTheDeclarations)
{
    // Two declarations of the same name and type leave the last value, so _F is 2. The same name
    // with two types keeps both, so _C2 can be read as the float 7 and as a colour. A texture also
    // brings the properties _T_ST and _T_TexelSize without declaring them.
    Shader* shader = MakeShader(
        "Shader \"D\" { Properties { _C (\"C\", Color) = (1, 0.5, 0, 1) _V (\"V\", Vector) = (1, 2, 3, 4) "
        "_R (\"R\", Range(0, 2)) = 1.5 _F (\"F\", Float) = 1 _F (\"F again\", Float) = 2 _C2 (\"c\", Float) = 7 "
        "_C2 (\"c\", Color) = (0, 0, 1, 1) _T (\"T\", Cube) = \"gray\" { TexGen CubeReflect } } "
        "SubShader { Pass { } } }");
    const PropertySheet& sheet = shader->GetRuntimeShader()->GetProperties();
    EXPECT_TRUE(sheet.GetColorTag(ShaderProperty("_C")));
    EXPECT_EQ(sheet.GetVector(ShaderProperty("_C")).y, 0.5f);
    EXPECT_FALSE(sheet.GetColorTag(ShaderProperty("_V")));
    EXPECT_EQ(sheet.GetFloat(ShaderProperty("_R")), 1.5f);
    EXPECT_EQ(sheet.GetFloat(ShaderProperty("_F")), 2);
    EXPECT_EQ(sheet.GetFloat(ShaderProperty("_C2")), 7);
    EXPECT_EQ(sheet.GetVector(ShaderProperty("_C2")).z, 1);
    const TexEnv* texture = sheet.GetTexEnv(ShaderProperty("_T"));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetDeclaredDimension(), kTexDimCUBE);
    EXPECT_EQ(texture->GetTexGen(), kTexGenCubeReflect);
    EXPECT_EQ(texture->GetDefaultTexture(), ShaderProperty("gray"));
    EXPECT_TRUE(sheet.HasProperty(ShaderProperty("_T_ST")));
    EXPECT_TRUE(sheet.HasProperty(ShaderProperty("_T_TexelSize")));
}

TEST_F(ShaderStates, TextureStagesBecomeBindings)
{
    // The stages become bindings in text order, and a stage without a block, like the third, still
    // counts. Bracketed names are stored as property names, so the constant colour and the matrix
    // can come from a sheet when the pass is applied.
    Pass* pass = FirstPass(OnePass(
        "SetTexture [_A] { combine texture } SetTexture [_B] { constantColor [_K] matrix [_M] combine previous * "
        "constant } SetTexture [_C]"));
    ASSERT_NE(pass, nullptr);
    ASSERT_EQ(pass->GetTextureBindingCount(), 3);
    const TextureBinding* bindings = pass->GetTextureBindings();
    EXPECT_EQ(bindings[0].texName.index, ShaderProperty("_A").index);
    EXPECT_FALSE(bindings[0].hasTexColor);
    EXPECT_TRUE(bindings[1].hasTexColor);
    EXPECT_EQ(bindings[1].texColor.name.index, ShaderProperty("_K").index);
    EXPECT_EQ(bindings[1].matrixName.index, ShaderProperty("_M").index);
    EXPECT_EQ(bindings[2].combColor, 16842752u);
    // Textures 80 bytes each, the matrix 64, the constant colour 16.
    EXPECT_EQ(pass->GetPropertyNames().valueSize, 80u * 3 + 64 + 16);
    EXPECT_TRUE(pass->HasTextureCombiners());
    EXPECT_EQ(device->combinerStageCounts.back(), 3);
}

// Without explicit bindings a texture stage reads the mesh's coordinates
// only when its property generates none or eye-linear ones; a property that
// no sheet holds asks for nothing, one that generates normals for normals.
TEST_F(ShaderStates, DefaultChannelsFollowTheTexGenOfEachStage)
{
    Pass* pass = FirstPass(OnePass("SetTexture [_Plain] SetTexture [_Nowhere] SetTexture [_Sphere] SetTexture [_Eye]",
                                   "_Plain (\"P\", 2D) = \"white\" {} _Sphere (\"S\", 2D) = \"white\" { TexGen "
                                   "SphereMap } _Eye (\"E\", 2D) = \"white\" { TexGen EyeLinear }"));
    ASSERT_NE(pass, nullptr);
    const ChannelAssigns& channels = pass->GetChannels();
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelTexCoord0);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord1), kShaderChannelNone) << "no property, no coordinates";
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord2), kShaderChannelNone);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompNormal), kShaderChannelNormal) << "the sphere map reads normals";
    // The fourth stage reads the mesh's first coordinate set, not a fourth one: the stage number
    // chooses the target, never the source.
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord3), kShaderChannelTexCoord0);
}

// Explicit bindings without a vertex program: the generic coordinate feeds
// every stage whose texture generates no coordinates, then goes; the vertex
// is bound whatever the text said. With a vertex program the generic
// coordinate only goes.
TEST_F(ShaderStates, ExplicitChannelsSpreadTheGenericCoordinateOverPlainStages)
{
    const std::string properties =
        "_Plain (\"P\", 2D) = \"white\" {} _Sphere (\"S\", 2D) = \"white\" { TexGen "
        "SphereMap }";
    Pass* pass =
        FirstPass(OnePass("BindChannels { Bind \"texcoord1\", texcoord Bind \"Color\", color } "
                          "SetTexture [_Plain] SetTexture [_Nowhere] SetTexture [_Sphere] SetTexture [_Plain]",
                          properties));
    ASSERT_NE(pass, nullptr);
    const ChannelAssigns& channels = pass->GetChannels();
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord), kShaderChannelNone);
    // The single bound coordinate set, texcoord1, goes to stages 0 and 3, which both use _Plain.
    // Stages 1 and 2 keep their numbers and stay empty, so skipping a stage does not move the
    // later ones down.
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord0), kShaderChannelTexCoord1);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord1), kShaderChannelNone) << "no property, no coordinates";
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord2), kShaderChannelNone) << "the sphere map makes its own";
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompTexCoord3), kShaderChannelTexCoord1);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompVertex), kShaderChannelVertex);
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompColor), kShaderChannelColor);
    // The normal is not asked for: the bindings are the text's, not the defaults.
    EXPECT_EQ(channels.GetSourceForTarget(kVertexCompNormal), kShaderChannelNone);
}

// Without programs the values hash covers the pass's identity and the
// keyword set only: MurmurHash2A of those twelve bytes.
TEST_F(ShaderStates, PassValuesHashOfAFixedFunctionPassIsItsIdentityAndKeywords)
{
    Pass* pass = FirstPass(OnePass("Color [_Tint]", "_Tint (\"T\", Color) = (1, 0, 0, 1)"));
    ASSERT_NE(pass, nullptr);
    ShaderKeywordSet keywords;
    keywords.Enable(3);
    keywords.Enable(40);
    unsigned char expected[12];
    // The pass is identified by the low 32 bits of its address. The hash therefore changes from
    // run to run and is of use only while the pass lives; it cannot be saved.
    const uint32_t identity = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pass));
    std::memcpy(expected, &identity, 4);
    // The 64-bit keyword mask is laid out as two words, the low one first. Keyword 3 is bit 3 of
    // the low word, and keyword 40 is bit 40 - 32 = 8 of the high word.
    const uint32_t low = 1u << 3, high = 1u << 8;
    std::memcpy(expected + 4, &low, 4);
    std::memcpy(expected + 8, &high, 4);
    EXPECT_EQ(pass->ComputePassValuesHash(keywords, g_GlobalProperties, nullptr),
              MurmurHash2A(expected, sizeof(expected), 0x9747B28C));
    // Removing the keyword from the upper half must change the hash, which shows that all eight
    // bytes of the mask take part and not just the first four.
    keywords.Disable(40);
    EXPECT_NE(pass->ComputePassValuesHash(keywords, g_GlobalProperties, nullptr),
              MurmurHash2A(expected, sizeof(expected), 0x9747B28C));
}

// A use-pass reference is never drawn.
TEST_F(ShaderStates, AUsePassReferenceIsUnsupportedAndDrawsNothing)
{
    // Made directly, since a UsePass in a text is replaced by the passes it names while the shader
    // is loaded. ApplyPass answers with null channels here, so a caller must test the result
    // before it draws.
    Pass* reference = new Pass(Pass::kPassUse);
    EXPECT_FALSE(reference->IsPassSupported(g_GlobalProperties));
    EXPECT_EQ(reference->ApplyPass(0, g_GlobalProperties, nullptr), nullptr);
    reference->Release();
}

// A grab pass without a texture name is valid and reports an invalid name, which callers have to
// check before using it. Pass names are stored in upper case, so "first" is read back as "FIRST",
// while tags keep their values.
TEST_F(ShaderStates, GrabPassesKeepNameTagsAndTextureName)
{
    Shader* shader = MakeShader(
        "Shader \"G\" { SubShader { GrabPass { } GrabPass { Name \"first\" Tags { \"A\" = \"B\" } \"_Grabbed\" } } }");
    const SubShader& sub = shader->GetRuntimeShader()->GetSubShader(0);
    ASSERT_EQ(sub.GetValidPassCount(), 2);
    EXPECT_FALSE(sub.GetPass(0)->GetGrabTextureName().IsValid());
    EXPECT_EQ(sub.GetPass(1)->GetName(), "FIRST");
    EXPECT_EQ(sub.GetPass(1)->GetGrabTextureName(), ShaderProperty("_Grabbed"));
    EXPECT_EQ(sub.GetPass(1)->GetTag(GetShaderTagID("A")), GetShaderTagID("B"));
}

// The other shader must be registered before the user is made, because the reference is resolved
// while parsing. The three names differ only in case and are all stored as BASE, so one UsePass
// brings in three passes. ONLYSECOND stands in the second sub-shader, which is not searched.
TEST_F(ShaderStates, UsePassBorrowsNamedPassesOfTheOtherShadersFirstSubShader)
{
    RegisterShader("Shader \"Other\" { SubShader { Pass { Name \"Base\" Cull Front } Pass { Name \"base\" } "
                   "Pass { Name \"BASE\" Cull Off } } SubShader { Pass { Name \"ONLYSECOND\" } } }");
    Shader* user = MakeShader("Shader \"User\" { SubShader { UsePass \"Other/BASE\" } SubShader { UsePass "
                              "\"Other/ONLYSECOND\" } SubShader { Pass { } } }");
    IntShader* runtime = user->GetRuntimeShader();
    ASSERT_NE(runtime, nullptr);
    // The second sub-shader found nothing and was dropped.
    ASSERT_EQ(runtime->GetSubShaders().size(), 2u);
    const SubShader& borrowed = runtime->GetSubShader(0);
    ASSERT_EQ(borrowed.GetValidPassCount(), 3);
    // The pass is shared and not copied: one reference belongs to each shader, so a change made
    // through one of them shows in both. The user names the other shader twice but lists it as a
    // dependency once.
    EXPECT_EQ(borrowed.GetPass(0)->GetRefCount(), 2);
    EXPECT_EQ(user->GetDependencies().size(), 1u);
}

struct UsePassErrorCase
{
    const char* text;
};

class UsePassErrors : public ShaderStates, public testing::WithParamInterface<UsePassErrorCase>
{
};

TEST_P(UsePassErrors, DropTheSubShaderWithTheMessage)
{
    // ParseShader fills this in apart from its return value. Even when it returns null, the caller
    // has to pass the record to DestroyParserShader.
    Facetry::ParserShader* parsed = nullptr;
    ShaderErrors errors;
    std::vector<PPtr<Shader>> dependencies;
    const std::string text = std::string("Shader \"U\" { SubShader { UsePass \"") + GetParam().text + "\" } }";
    IntShader* runtime = ParseShader(text.c_str(), static_cast<int>(text.size()), dependencies, false, parsed, errors,
                                     kGfxRendererOpenGLES30, nullptr);
    EXPECT_EQ(runtime, nullptr);
    DestroyParserShader(parsed);
    // Other errors may be recorded beside this one, so the whole list is searched and no position
    // is assumed.
    bool found = false;
    for (const ShaderErrors::ShaderError& record : errors.GetErrors())
        found = found || record.message == std::string("UsePass: unable to separate shader/passname part in '") +
                                               GetParam().text + "'";
    EXPECT_TRUE(found) << GetParam().text;
}

// The two ways to lack a part: a text with no slash, and a slash with nothing before it to name
// the shader.
INSTANTIATE_TEST_SUITE_P(Texts, UsePassErrors, testing::Values(UsePassErrorCase{"NoSlash"}, UsePassErrorCase{"/PASS"}));

TEST_F(ShaderStates, FallbackToSelfWarnsAndOtherwiseAppendsTheFallbackSubShaders)
{
    Facetry::ParserShader* parsed = nullptr;
    ShaderErrors errors;
    std::vector<PPtr<Shader>> dependencies;
    const std::string self = "Shader \"Self\" { SubShader { Pass { } } Fallback \"Self\" }";
    // A shader that names itself as its fallback still loads. Its fallback name is emptied and the
    // message is only a warning, so the caller gets a runtime shader that it must delete
    // separately from the parse record.
    IntShader* runtime =
        ParseShader(self.c_str(), static_cast<int>(self.size()), dependencies, false, parsed, errors, 11, nullptr);
    ASSERT_NE(runtime, nullptr);
    EXPECT_TRUE(runtime->GetFallbackName().empty());
    ASSERT_FALSE(errors.IsEmpty());
    EXPECT_EQ(errors.GetErrors().begin()->message, "can't fallback to the same shader name 'Self'");
    EXPECT_TRUE(errors.GetErrors().begin()->warning);
    delete runtime;
    DestroyParserShader(parsed);

    RegisterShader("Shader \"Base\" { SubShader { Pass { Cull Front } } SubShader { Pass { } } }");
    Shader* derived = MakeShader("Shader \"Derived\" { SubShader { LOD 900 Pass { } } Fallback \"base\" }");
    // A fallback that differs in case names another shader, which is missing.
    EXPECT_EQ(derived->GetRuntimeShader()->GetSubShaders().size(), 1u);
    // Started after the first derived shader, so the output searched below comes only from the two
    // that follow. Derived2 has its own sub-shader plus the two of "Base", which makes 3. The
    // missing fallback is reported, but Derived3 keeps its one sub-shader.
    StdoutCapture out;
    Shader* found = MakeShader("Shader \"Derived2\" { SubShader { Pass { } } Fallback \"Base\" }");
    EXPECT_EQ(found->GetRuntimeShader()->GetSubShaders().size(), 3u);
    Shader* missing = MakeShader("Shader \"Derived3\" { SubShader { Pass { } } Fallback \"Nowhere\" }");
    const std::string printed = out.Finish();
    EXPECT_NE(printed.find("Shader 'Derived3': fallback shader 'Nowhere' not found"), std::string::npos) << printed;
    EXPECT_EQ(missing->GetRuntimeShader()->GetSubShaders().size(), 1u);
}

TEST_F(ShaderStates, NoSurvivingSubShaderWarnsUnlessTheTextHasNoFallback)
{
    // With combiners refused, the only pass is unsupported and its sub-shader is dropped, so both
    // rounds end with no runtime shader and differ only in the fallback line.
    device->refuseCombiners = true;
    for (bool fallbackOff : {false, true})
    {
        Facetry::ParserShader* parsed = nullptr;
        ShaderErrors errors;
        std::vector<PPtr<Shader>> dependencies;
        const std::string text = std::string("Shader \"N\" { SubShader { Pass { SetTexture [_A] } } ") +
                                 (fallbackOff ? "Fallback Off" : "") + " }";
        EXPECT_EQ(ParseShader(text.c_str(), static_cast<int>(text.size()), dependencies, false, parsed, errors, 11,
                              nullptr),
                  nullptr);
        // The parse record exists although no runtime shader was made from it, so a null result
        // does not mean that the text failed to parse.
        ASSERT_NE(parsed, nullptr);
        DestroyParserShader(parsed);
        // The emptiness test must come first, because the last element of an empty list may not be
        // read. The warning is expected as the last record, after any messages about single
        // passes.
        const bool warned = !errors.IsEmpty() &&
                            errors.GetErrors().rbegin()->message == "No subshaders can run on this graphics card";
        EXPECT_EQ(warned, !fallbackOff);
    }
}
}  // namespace
}  // namespace file_Runtime_Shaders_RuntimeShaderTests
