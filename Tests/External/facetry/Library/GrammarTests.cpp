// The Facetry grammar: what each construct builds in the parse records,
// state nesting, texture stages and combiner words, programs, and the
// syntax errors with their lines.
#include <gtest/gtest.h>

#include "Tests/External/facetry/Library/ParseTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_External_facetry_Library_GrammarTests
{
using namespace Facetry;

namespace
{
// Interns the name and returns its index, the same number that FloatVal::name.index holds, so a
// test can compare a parsed [_Name] reference with an int. References are compared by index, with
// -1 standing for no name.
int Id(const char* name) { return InternPropertyName(name); }

// The smallest accepted text: a quoted name and an empty body. It also pins that the parse leaves
// the shader's name in the global g_LastParsedShaderName, which outlives the parse, unlike the
// globals checked in the next test.
TEST(Grammar, MinimalShaderParses)
{
    ParseResult result = ParseText("Shader \"Minimal\" {}");
    ASSERT_TRUE(result.shader);
    EXPECT_TRUE(result.errors.IsEmpty());
    EXPECT_EQ(result.shader->name, "Minimal");
    EXPECT_TRUE(result.shader->properties.empty());
    EXPECT_TRUE(result.shader->subShaders.empty());
    EXPECT_EQ(g_LastParsedShaderName, "Minimal");
}

TEST(Grammar, GlobalsAreReleasedAfterEveryParse)
{
    // The first text parses to its end. The second breaks off at the ';' with a Category still
    // open, so the state stack is not empty when the error strikes and has to be emptied on the
    // failure path too. A leftover entry or pointer would leak into the next parse, since these
    // are globals.
    for (const char* text : {"Shader \"A\" { SubShader { Pass { Cull Off } } }", "Shader \"B\" { Category { Cull ;"})
    {
        ParseResult result = ParseText(text);
        EXPECT_TRUE(g_StateStack.empty()) << text;
        EXPECT_EQ(g_ParserCurrentShader, nullptr) << text;
        EXPECT_EQ(g_ParserCurrentErrors, nullptr) << text;
        EXPECT_EQ(g_ParserAllocator, nullptr) << text;
    }
}

// One pass body and the single field to look at afterwards. A command that writes several fields,
// such as Blend, appears in several rows with the same text. For a property reference the expected
// value is 0, because the number is unknown until the property is read.
struct StateCase
{
    const char* commands;
    // Pointer to member, so one test body can read whichever FloatVal field a row names.
    FloatVal ParserShaderState::*field;
    float value;
    const char* property;  // null: a literal
};

class GrammarStateCommands : public testing::TestWithParam<StateCase>
{
};

// Parses the row's commands as the whole body of a pass. Nothing outside that pass sets state, so
// a field the commands leave alone must show its default.
TEST_P(GrammarStateCommands, SetTheirField)
{
    const StateCase& state = GetParam();
    ParseResult result = ParseText(InSubShader(std::string("Pass { ") + state.commands + " }"));
    const ParserPass* pass = FirstPass(result);
    // Must be an ASSERT: the next line dereferences the pass, and a failed parse has none. The
    // first parser message is printed to show why.
    ASSERT_NE(pass, nullptr) << state.commands << ": " << result.FirstMessage();
    // Member access with -> binds tighter than .*, so this reads as (pass->state).*(state.field).
    const FloatVal& value = pass->state.*state.field;
    // The comparison is exact. It holds for 0.7 because the expected value is written as 0.7f and
    // must round to the same float as the parsed text.
    EXPECT_EQ(value.val, state.value) << state.commands;
    // Checks both directions: a reference must carry the index of its name, and a literal must
    // carry -1. A literal that kept an older name would fail here even with the right value.
    EXPECT_EQ(value.name.index, state.property != nullptr ? Id(state.property) : -1) << state.commands;
}

// Rows worth knowing before a change: "ZTest On" gives 4, the same as no command at all.
// "AlphaTest Off" resets the function to 0 but leaves the earlier value 0.5. "Blend Off" after
// "Blend SrcAlpha One" puts back source 1 and destination 0, for alpha too. A single Blend pair or
// BlendOp also fills the alpha fields, while a second one after a comma fills them separately:
// "BlendOp RevSub, Min" gives 3 for alpha. The empty text shows that fog start is a reference by
// default.
INSTANTIATE_TEST_SUITE_P(
    Commands, GrammarStateCommands,
    testing::Values(StateCase{"", &ParserShaderState::zTest, 4, nullptr},
                    StateCase{"ZTest On", &ParserShaderState::zTest, 4, nullptr},
                    StateCase{"ZTest Off", &ParserShaderState::zTest, 0, nullptr},
                    StateCase{"ZTest Greater", &ParserShaderState::zTest, 5, nullptr},
                    StateCase{"ZTest [_ZT]", &ParserShaderState::zTest, 0, "_ZT"},
                    StateCase{"ZWrite Off", &ParserShaderState::zWrite, 0, nullptr},
                    StateCase{"ZWrite [_ZW]", &ParserShaderState::zWrite, 0, "_ZW"},
                    StateCase{"AlphaToMask On", &ParserShaderState::alphaToMask, 1, nullptr},
                    StateCase{"Cull Front", &ParserShaderState::cull, 1, nullptr},
                    StateCase{"Cull Off", &ParserShaderState::cull, 0, nullptr},
                    StateCase{"ColorMask RGB", &ParserShaderState::colorMask, 14, nullptr},
                    StateCase{"ColorMask Off", &ParserShaderState::colorMask, 0, nullptr},
                    StateCase{"AlphaTest Greater 0.5", &ParserShaderState::alphaTestFunction, 5, nullptr},
                    StateCase{"AlphaTest On [_Cutoff]", &ParserShaderState::alphaTestFunction, 4, nullptr},
                    StateCase{"AlphaTest On [_Cutoff]", &ParserShaderState::alphaTestValue, 0, "_Cutoff"},
                    StateCase{"AlphaTest Greater 0.5 AlphaTest Off", &ParserShaderState::alphaTestFunction, 0, nullptr},
                    StateCase{"AlphaTest Greater 0.5 AlphaTest Off", &ParserShaderState::alphaTestValue, 0.5f, nullptr},
                    StateCase{"Blend SrcAlpha OneMinusSrcAlpha", &ParserShaderState::srcBlend, 5, nullptr},
                    StateCase{"Blend SrcAlpha OneMinusSrcAlpha", &ParserShaderState::destBlendAlpha, 10, nullptr},
                    StateCase{"Blend One Zero, DstColor SrcColor", &ParserShaderState::srcBlendAlpha, 2, nullptr},
                    StateCase{"Blend One Zero, DstColor SrcColor", &ParserShaderState::destBlend, 0, nullptr},
                    StateCase{"Blend SrcAlpha One Blend Off", &ParserShaderState::destBlend, 0, nullptr},
                    StateCase{"Blend SrcAlpha One Blend Off", &ParserShaderState::srcBlendAlpha, 1, nullptr},
                    StateCase{"Blend [_Src] [_Dst]", &ParserShaderState::destBlendAlpha, 0, "_Dst"},
                    StateCase{"BlendOp Max", &ParserShaderState::blendOpAlpha, 4, nullptr},
                    StateCase{"BlendOp RevSub, Min", &ParserShaderState::blendOpAlpha, 3, nullptr},
                    StateCase{"Offset 2, 3", &ParserShaderState::offsetFactor, 2, nullptr},
                    StateCase{"Offset 2, 3", &ParserShaderState::offsetUnits, 3, nullptr},
                    StateCase{"Stencil { Ref 2 ReadMask [_RM] }", &ParserShaderState::stencilRef, 2, nullptr},
                    StateCase{"Stencil { Ref 2 ReadMask [_RM] }", &ParserShaderState::stencilReadMask, 0, "_RM"},
                    StateCase{"Stencil { WriteMask 7 }", &ParserShaderState::stencilWriteMask, 7, nullptr},
                    StateCase{"Material { Shininess 0.7 }", &ParserShaderState::shininess, 0.7f, nullptr},
                    StateCase{"Fog { Density 0.25 }", &ParserShaderState::fogDensity, 0.25f, nullptr},
                    StateCase{"Fog { Range 1, 9 }", &ParserShaderState::fogEnd, 9, nullptr},
                    StateCase{"", &ParserShaderState::fogStart, 0, "vexel_FogStart"}));

// Every state a parse makes starts from the same defaults.
TEST(Grammar, AnEmptyPassHoldsEveryDefault)
{
    ParseResult result = ParseText(InSubShader("Pass { }"));
    const ParserPass* pass = FirstPass(result);
    ASSERT_NE(pass, nullptr) << result.FirstMessage();
    const ParserShaderState& state = pass->state;
    // Table of field and expected default, where the second FloatVal argument is the name index.
    // The three fog entries are references with value 0; the others are literals with index -1. A
    // new FloatVal field in the state needs a row here, or its default goes unchecked.
    const struct
    {
        FloatVal ParserShaderState::*field;
        FloatVal value;
    } literals[] = {{&ParserShaderState::zTest, FloatVal(4, -1)},
                    {&ParserShaderState::zWrite, FloatVal(1, -1)},
                    {&ParserShaderState::alphaTestFunction, FloatVal(0, -1)},
                    {&ParserShaderState::alphaTestValue, FloatVal(0, -1)},
                    {&ParserShaderState::shininess, FloatVal(0, -1)},
                    {&ParserShaderState::cull, FloatVal(2, -1)},
                    {&ParserShaderState::offsetFactor, FloatVal(0, -1)},
                    {&ParserShaderState::offsetUnits, FloatVal(0, -1)},
                    {&ParserShaderState::alphaToMask, FloatVal(0, -1)},
                    {&ParserShaderState::srcBlend, FloatVal(1, -1)},
                    {&ParserShaderState::destBlend, FloatVal(0, -1)},
                    {&ParserShaderState::srcBlendAlpha, FloatVal(1, -1)},
                    {&ParserShaderState::destBlendAlpha, FloatVal(0, -1)},
                    {&ParserShaderState::blendOp, FloatVal(0, -1)},
                    {&ParserShaderState::blendOpAlpha, FloatVal(0, -1)},
                    {&ParserShaderState::colorMask, FloatVal(15, -1)},
                    {&ParserShaderState::stencilReadMask, FloatVal(255, -1)},
                    {&ParserShaderState::stencilWriteMask, FloatVal(255, -1)},
                    {&ParserShaderState::stencilRef, FloatVal(0, -1)},
                    {&ParserShaderState::fogStart, FloatVal(0, Id("vexel_FogStart"))},
                    {&ParserShaderState::fogEnd, FloatVal(0, Id("vexel_FogEnd"))},
                    {&ParserShaderState::fogDensity, FloatVal(0, Id("vexel_FogDensity"))}};
    for (size_t i = 0; i < sizeof(literals) / sizeof(literals[0]); ++i)
    {
        // The parentheses are required: without them .val would be applied to the pointer to
        // member before .* is. The row number goes into the message because the pointer cannot be
        // printed usefully.
        EXPECT_EQ((state.*literals[i].field).val, literals[i].value.val) << "field " << i;
        EXPECT_EQ((state.*literals[i].field).name, literals[i].value.name) << "field " << i;
    }
    // The default fog names must be recognised as built-in vectors, not as ordinary properties.
    // One of the names is enough to catch a change in how they are classified.
    EXPECT_TRUE(FastPropertyName("vexel_FogStart").IsBuiltinVector());
    // The five plain colours default to (0, 0, 0, 1) with no vector name. The fog colour below
    // differs in both respects: it refers to vexel_FogColor and its own w is 0.
    for (const ParserVectorValue* colour :
         {&state.color, &state.diffuse, &state.ambient, &state.specular, &state.emission})
    {
        EXPECT_EQ(colour->x, FloatVal(0, -1));
        EXPECT_EQ(colour->z, FloatVal(0, -1));
        EXPECT_EQ(colour->w, FloatVal(1, -1));
        EXPECT_EQ(colour->vectorName, -1);
    }
    EXPECT_EQ(state.fogColor.vectorName, Id("vexel_FogColor"));
    EXPECT_EQ(state.fogColor.w, FloatVal(0, -1));
    for (const ParsedStencilOp* op : {&state.stencilOp, &state.stencilOpFront, &state.stencilOpBack})
    {
        EXPECT_EQ(op->pass, FloatVal(0, -1));
        EXPECT_EQ(op->fail, FloatVal(0, -1));
        EXPECT_EQ(op->zFail, FloatVal(0, -1));
        // The comparison defaults to 8 while the three operations default to 0, so zero-filling a
        // ParsedStencilOp would not give a valid default.
        EXPECT_EQ(op->comp, FloatVal(8, -1));
    }
    EXPECT_FALSE(state.lighting);
    EXPECT_FALSE(state.separateSpecular);
    // Here -1 marks a value that no command has set, whereas colorMaterial and lod use 0 for that.
    // A given fog mode is positive, as with Exp2, which gives 3 in the next test.
    EXPECT_EQ(state.fogMode, -1);
    EXPECT_EQ(state.gpuProgramID, -1);
    EXPECT_EQ(state.colorMaterial, 0);
    EXPECT_EQ(state.lod, 0);
    EXPECT_EQ(state.channels.targetMask, 0u);
    EXPECT_EQ(state.channels.sourceMask, 0u);
    EXPECT_TRUE(state.tags.empty());
    EXPECT_TRUE(state.name.empty());
}

// Covers the commands whose fields are not FloatVal and so cannot be rows of GrammarStateCommands.
TEST(Grammar, OtherStateCommandsSetTheirFields)
{
    ParseResult result = ParseText(InSubShader(
        "Pass { Name \"base pass\" LOD 250 Lighting On SeparateSpecular On ColorMaterial AmbientAndDiffuse "
        "GpuProgramID 12 Fog { Mode Exp2 Color (0.5, 0.5, 0.5, 1) } }"));
    const ParserPass* pass = FirstPass(result);
    ASSERT_NE(pass, nullptr) << result.FirstMessage();
    // Pass names are stored in upper case, so "base pass" becomes "BASE PASS". The name of a grab
    // pass is treated the same way.
    EXPECT_EQ(pass->state.name, "BASE PASS");
    EXPECT_EQ(pass->state.lod, 250);
    EXPECT_TRUE(pass->state.lighting);
    EXPECT_TRUE(pass->state.separateSpecular);
    EXPECT_EQ(pass->state.colorMaterial, 2);
    EXPECT_EQ(pass->state.gpuProgramID, 12);
    EXPECT_EQ(pass->state.fogMode, 3);
    EXPECT_EQ(pass->state.fogColor.x.val, 0.5f);
    // A literal fog colour must also clear the default reference to vexel_FogColor. If the name
    // stayed, it would still look as if the colour came from the built-in vector.
    EXPECT_EQ(pass->state.fogColor.vectorName, -1);
}

TEST(Grammar, ColorTakesLiteralsAndReferencesPerComponent)
{
    // Three components are enough: the missing fourth becomes 1. A bracketed component is stored
    // as value 0 with its name, so (1, [_Tint], 0) gives x = 1, y = a reference to _Tint, z = 0, w
    // = 1.
    ParseResult result = ParseText(InSubShader("Pass { Color (1, [_Tint], 0) }"));
    const ParserPass* pass = FirstPass(result);
    ASSERT_NE(pass, nullptr) << result.FirstMessage();
    const ParserVectorValue& color = pass->state.color;
    EXPECT_EQ(color.x, FloatVal(1, -1));
    EXPECT_EQ(color.y, FloatVal(0, Id("_Tint")));
    EXPECT_EQ(color.z, FloatVal(0, -1));
    EXPECT_EQ(color.w, FloatVal(1, -1));
    // A reference in one component does not make the whole colour a reference. Only the form
    // without parentheses, parsed below, sets vectorName.
    EXPECT_EQ(color.vectorName, -1);

    ParseResult whole = ParseText(InSubShader("Pass { Color [_Color] }"));
    ASSERT_NE(FirstPass(whole), nullptr);
    EXPECT_EQ(FirstPass(whole)->state.color.vectorName, Id("_Color"));
}

TEST(Grammar, BlocksWriteBackOnlyTheirOwnFields)
{
    // The Material block's state copy would carry a Cull it cannot write.
    ParseResult result = ParseText(InSubShader(
        "Pass { Cull Front Material { Diffuse (1, 0, 0, 1) Shininess 0.5 } Stencil { Comp Equal PassBack Invert } }"));
    const ParserPass* pass = FirstPass(result);
    ASSERT_NE(pass, nullptr) << result.FirstMessage();
    EXPECT_EQ(pass->state.diffuse.x.val, 1);
    // Ambient was not mentioned in the Material block and must keep its default (0, 0, 0, 1), so
    // writing the block back may not disturb it.
    EXPECT_EQ(pass->state.ambient.x.val, 0);
    EXPECT_EQ(pass->state.ambient.w.val, 1);
    // Cull Front was given before the blocks; 1 shows that neither the Material nor the Stencil
    // block put the default 2 back.
    EXPECT_EQ(pass->state.cull.val, 1);
    // Comp goes to the general operation alone and PassBack to the back one alone. The front
    // comparison therefore stays at its default 8, although the general one became 3.
    EXPECT_EQ(pass->state.stencilOp.comp.val, 3);
    EXPECT_EQ(pass->state.stencilOpBack.pass.val, 5);
    EXPECT_EQ(pass->state.stencilOpFront.comp.val, 8);
}

TEST(Grammar, StateNestsThroughSubShadersCategoriesAndPasses)
{
    // Commands between passes change the state for the passes that follow, and commands inside a
    // pass end with it. The three passes should thus see Cull Off, then their own Cull Front, then
    // the Cull Back that was set between them.
    ParseResult result = ParseText(
        "Shader \"N\" { Category { ZWrite Off SubShader { Cull Off Pass { } Cull Back Pass { Cull Front } Pass { } } }"
        " SubShader { Pass { } } }");
    ASSERT_TRUE(result.shader) << result.FirstMessage();
    // The category leaves no level of its own in the result: its sub-shader and the one after it
    // sit side by side in the shader's list.
    ASSERT_EQ(result.shader->subShaders.size(), 2u);
    const std::vector<ParserBasePass*>& passes = result.shader->subShaders[0]->passes;
    ASSERT_EQ(passes.size(), 3u);
    // The cast is unchecked, which is fine only because the text holds nothing but plain passes. A
    // text with GrabPass or UsePass must test passType first, as GrabAndUsePasses does.
    EXPECT_EQ(static_cast<ParserPass*>(passes[0])->state.cull.val, 0);
    EXPECT_EQ(static_cast<ParserPass*>(passes[1])->state.cull.val, 1);
    // 2 rather than 1 shows that the second pass's Cull Front was popped with its state.
    EXPECT_EQ(static_cast<ParserPass*>(passes[2])->state.cull.val, 2);
    // ZWrite Off was set two levels up, in the category, and still reaches the pass.
    EXPECT_EQ(static_cast<ParserPass*>(passes[2])->state.zWrite.val, 0);
    // The category's state ends with it.
    const ParserPass* outside = static_cast<ParserPass*>(result.shader->subShaders[1]->passes[0]);
    EXPECT_EQ(outside->state.zWrite.val, 1);
    EXPECT_EQ(outside->state.cull.val, 2);
}

TEST(Grammar, TagsMergeWithoutOverridingInheritedKeys)
{
    ParseResult result = ParseText(InSubShader(
        "Tags { \"Queue\" = \"Geometry\" \"RenderType\" = \"Opaque\" \"RenderType\" = \"Transparent\" } LOD 300 "
        "Pass { Tags { \"QUEUE\" = \"Overlay\" \"LightMode\" = \"ForwardBase\" } }"));
    ASSERT_TRUE(result.shader) << result.FirstMessage();
    const ParserSubShader& subShader = *result.shader->subShaders[0];
    EXPECT_EQ(subShader.lod, 300);
    // Within one Tags block a repeated key takes the last value, so Transparent replaces Opaque.
    // The rule is the opposite for keys that come from an outer level, as the check of Queue below
    // shows.
    EXPECT_EQ(subShader.tags.at(GetShaderTagID("RenderType")), GetShaderTagID("Transparent"));
    const ParserPass* pass = FirstPass(result);
    ASSERT_NE(pass, nullptr);
    // "QUEUE" and "Queue" give the same tag ID, so the pass's Overlay collides with the inherited
    // Geometry and loses. If IDs were case sensitive, both entries would exist side by side and
    // this check would not prove the rule.
    EXPECT_EQ(pass->state.tags.at(GetShaderTagID("Queue")), GetShaderTagID("Geometry"));
    EXPECT_EQ(pass->state.tags.at(GetShaderTagID("LIGHTMODE")), GetShaderTagID("forwardbase"));
    // The sub-shader's tags do not see what its pass added.
    EXPECT_EQ(subShader.tags.count(GetShaderTagID("LightMode")), 0u);
}

TEST(Grammar, PropertiesOfEveryKind)
{
    // One text for the kinds together, so that each property also has to end cleanly before the
    // next begins. _Cube has no braces after its default and is followed by a Float on purpose;
    // TextureWithoutBracesStillAllowsLaterFloatProperties covers that case by itself.
    ParseResult result = ParseText(
        "Shader \"P\" { Properties {"
        " [HideInInspector] [Header(x)] [perrendererdata] _Color (\"Main Color\", Color) = (1, 0.5, 0.25)"
        " _Vec (\"V\", Vector) = (1, 2, 3, 4) _Int (\"I\", Int) = (5, 6, 7, 8) _F (\"F\", Float) = 2.5"
        " _R (\"R\", Range(0.1, 3)) = 1 _MainTex (\"Base\", 2D) = \"white\" { TexGen EyeLinear Matrix [_M] Cube }"
        " _Bump (\"Bump\", Any) = \"bump\" {} _Cube (\"Cube\", Cube) = \"\" _F (\"again\", Float) = 3"
        "} }");
    ASSERT_TRUE(result.shader) << result.FirstMessage();
    const std::vector<ParserProperty>& props = result.shader->properties;
    // Nine, not eight: the second _F is kept as its own entry, and nothing merges or rejects a
    // repeated name.
    ASSERT_EQ(props.size(), 9u);
    EXPECT_EQ(props[0].type, ParserProperty::kColor);
    // Two of the three attributes turn into flag bits, together 1 | 2 = 3, and vanish from the
    // attribute list. Header(x) is not one of these and stays as text, which the next check relies
    // on.
    EXPECT_EQ(props[0].flags, 3u);
    EXPECT_EQ(props[0].attributes, std::vector<std::string>{"Header(x)"});
    EXPECT_EQ(props[0].description, "Main Color");
    EXPECT_EQ(props[0].defaultValue[2], 0.25f);
    // The colour was given three numbers, so its alpha is filled with 1.
    EXPECT_EQ(props[0].defaultValue[3], 1.0f);
    EXPECT_EQ(props[1].type, ParserProperty::kVector);
    // Declared as Int but given four numbers: the property comes out as a vector and keeps the
    // components up to the last, 8.
    EXPECT_EQ(props[2].type, ParserProperty::kVector);
    EXPECT_EQ(props[2].defaultValue[3], 8.0f);
    EXPECT_EQ(props[3].type, ParserProperty::kFloat);
    EXPECT_EQ(props[3].defaultValue[0], 2.5f);
    EXPECT_EQ(props[4].type, ParserProperty::kRange);
    // A range stores its default first, then its lower and upper limits, so Range(0.1, 3) = 1
    // becomes 1, 0.1, 3. Code reading defaultValue must look at the type first, as for vectors the
    // same slots are components.
    EXPECT_EQ(props[4].defaultValue[0], 1.0f);
    EXPECT_EQ(props[4].defaultValue[1], 0.1f);
    EXPECT_EQ(props[4].defaultValue[2], 3.0f);
    // The property's own dimension wins over one written among its options.
    EXPECT_EQ(props[5].type, ParserProperty::kTexture);
    // 2 is the dimension written as 2D in the declaration. Cube among the options would have given
    // 4, the number _Cube has below.
    EXPECT_EQ(props[5].texture.dimension, 2);
    EXPECT_EQ(props[5].texture.texGen, 3);
    EXPECT_EQ(props[5].texture.matrixName, "_M");
    EXPECT_EQ(props[5].texture.defaultTextureName, "white");
    EXPECT_EQ(props[6].texture.dimension, 5);
    EXPECT_EQ(props[7].texture.dimension, 4);
    EXPECT_EQ(props[8].name, "_F");
}

TEST(Grammar, FallbackDependencyAndEditor)
{
    // The number after the fallback name is accepted by the grammar; the checks look at the name
    // alone. Dependencies keep the order of the text as pairs of key and shader name.
    ParseResult result = ParseText(
        "Shader \"F\" { Fallback \"Diffuse\", 1 Dependency \"A\" = \"Sa\" Dependency \"B\" = \"Sb\" CustomEditor \"Ed\" }");
    ASSERT_TRUE(result.shader) << result.FirstMessage();
    EXPECT_EQ(result.shader->fallbackName, "Diffuse");
    EXPECT_FALSE(result.shader->fallbackOff);
    ASSERT_EQ(result.shader->dependencies.size(), 2u);
    EXPECT_EQ(result.shader->dependencies[1].first, "B");
    EXPECT_EQ(result.shader->dependencies[1].second, "Sb");
    EXPECT_EQ(result.shader->customEditorName, "Ed");

    ParseResult off = ParseText("Shader \"F\" { Fallback Off Fallback \"X\" }");
    ASSERT_TRUE(off.shader);
    // The two Fallback commands write separate fields: the later name is stored but does not clear
    // the flag set by Off. Code that uses fallbackName therefore has to consult fallbackOff as
    // well.
    EXPECT_TRUE(off.shader->fallbackOff);
    EXPECT_EQ(off.shader->fallbackName, "X");
}

TEST(Grammar, GrabAndUsePasses)
{
    ParseResult result = ParseText(InSubShader(
        "GrabPass { Name \"grab\" Tags { \"A\" = \"B\" } \"_GrabTex\" } UsePass \"Other/BASE\" GrabPass { }"));
    ASSERT_TRUE(result.shader) << result.FirstMessage();
    const std::vector<ParserBasePass*>& passes = result.shader->subShaders[0]->passes;
    ASSERT_EQ(passes.size(), 3u);
    // The kind is asserted before the cast, since the list holds base pointers and a wrong
    // static_cast would read another record's memory.
    ASSERT_EQ(passes[0]->passType, ParserBasePass::kPassGrab);
    const ParserGrabPass& grab = *static_cast<ParserGrabPass*>(passes[0]);
    EXPECT_EQ(grab.name, "GRAB");
    EXPECT_EQ(grab.textureName, "_GrabTex");
    EXPECT_EQ(grab.tags.at(GetShaderTagID("A")), GetShaderTagID("B"));
    ASSERT_EQ(passes[1]->passType, ParserBasePass::kPassUse);
    // The name in UsePass is kept as written, including the shader part before the slash, while
    // the grab pass's own name above was put in upper case.
    EXPECT_EQ(static_cast<ParserUsePass*>(passes[1])->passName, "Other/BASE");
    // A grab pass without a texture name is valid and is told apart by the empty string.
    EXPECT_TRUE(static_cast<ParserGrabPass*>(passes[2])->textureName.empty());
}

TEST(Grammar, BindChannelsMergeAndCheck)
{
    // The sub-shader binds vertex and texcoord, the pass binds color and again texcoord. The pass
    // must end up with the vertex binding it inherited, its own color binding, and one source for
    // texcoord.
    ParseResult result = ParseText(InSubShader(
        "BindChannels { Bind \"Vertex\", vertex Bind \"texcoord\", texcoord0 } "
        "Pass { BindChannels { Bind \"Color\", color Bind \"texcoord\", texcoord1 } }"));
    const ParserPass* pass = FirstPass(result);
    ASSERT_NE(pass, nullptr) << result.FirstMessage();
    EXPECT_TRUE(result.errors.IsEmpty());
    EXPECT_EQ(pass->state.channels.source[1], 0);
    // A texcoord binding fills two target slots, 5 and 6, with the same source. That is why
    // targetMask has four bits although three targets were named.
    EXPECT_EQ(pass->state.channels.source[5], 3);
    EXPECT_EQ(pass->state.channels.source[6], 3);
    EXPECT_EQ(pass->state.channels.source[2], 2);
    EXPECT_EQ(pass->state.channels.targetMask, (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6));
    // The bits are exactly the values found in the source slots: 0, 2 and 3. Both blocks bound
    // texcoord, so the binding that lost must leave no bit behind.
    EXPECT_EQ(pass->state.channels.sourceMask, (1u << 0) | (1u << 2) | (1u << 3));

    // A wrong binding is an error, but the tree is complete.
    ParseResult wrong = ParseText(InSubShader("Pass { BindChannels { Bind \"Normal\", texcoord3 } }"));
    ASSERT_TRUE(wrong.shader);
    ASSERT_TRUE(wrong.errors.HasErrors());
    EXPECT_EQ(wrong.FirstMessage(), "Invalid channel binding (1 to 8)");
    // The refused binding is not recorded at all, so later code sees no half-set channel.
    EXPECT_EQ(FirstPass(wrong)->state.channels.targetMask, 0u);
}

// The expected combiner words of one texture stage. Colour and alpha are separate words because a
// second part after the comma in a combine command describes alpha on its own.
struct CombineCase
{
    const char* stage;
    unsigned color;
    unsigned alpha;
};

class GrammarCombiners : public testing::TestWithParam<CombineCase>
{
};

TEST_P(GrammarCombiners, BuildTheirWords)
{
    // The row's text becomes the whole body of a single stage, so the empty row yields the words a
    // stage has when no combine command is given.
    ParseResult result = ParseText(InSubShader(std::string("Pass { SetTexture [_T] { ") + GetParam().stage + " } }"));
    const ParserPass* pass = FirstPass(result);
    ASSERT_NE(pass, nullptr) << GetParam().stage << ": " << result.FirstMessage();
    ASSERT_EQ(pass->setTextures.size(), 1u);
    EXPECT_EQ(pass->setTextures[0].colorCombiner, GetParam().color) << GetParam().stage;
    EXPECT_EQ(pass->setTextures[0].alphaCombiner, GetParam().alpha) << GetParam().stage;
}

// Packs a combiner word from four bytes: scale in the top one, then first operand, operation and
// second operand. Word(2, 1, 1, 3) is 33620227, the value for "texture * primary double". The
// arguments are not masked, so one above 255 would spill into the byte above it.
unsigned Word(unsigned scale, unsigned first, unsigned operation, unsigned second)
{
    return scale << 24 | first << 16 | operation << 8 | second;
}

// Without a comma both words are equal. With one, the alpha part gets its own sources and scale:
// in the last row texture is 1 for colour but 5 for alpha, and double scales alpha alone. The
// empty stage gives Word(1, 1, 0, 0) and Word(1, 5, 0, 4), so its alpha differs from that of
// "combine texture". Operations with three operands pack the middle one into the operation byte:
// 163 is 160 + 3, where 3 is primary, and 195 and 227 are 192 + 3 and 224 + 3.
INSTANTIATE_TEST_SUITE_P(
    Stages, GrammarCombiners,
    testing::Values(CombineCase{"", 16842752u, 17104900u},
                    CombineCase{"combine texture * primary double", 33620227u, 33620227u},
                    CombineCase{"combine texture * previous, previous", 16843008u, 17039364u},
                    CombineCase{"combine texture", Word(1, 1, 0, 0), Word(1, 1, 0, 0)},
                    CombineCase{"combine previous + texture quad", Word(4, 0, 2, 1), Word(4, 0, 2, 1)},
                    CombineCase{"combine previous +- texture", Word(1, 0, 3, 1), Word(1, 0, 3, 1)},
                    CombineCase{"combine previous - one - texture alpha", Word(1, 0, 4, 13), Word(1, 0, 4, 13)},
                    CombineCase{"combine texture dot3 primary", Word(1, 1, 6, 3), Word(1, 1, 6, 3)},
                    CombineCase{"combine texture dot3rgba primary", Word(1, 1, 7, 3), Word(1, 1, 7, 3)},
                    CombineCase{"combine texture lerp(constant alpha) previous", Word(1, 1, 134, 0),
                                Word(1, 1, 134, 0)},
                    CombineCase{"combine texture * primary + constant", Word(1, 1, 163, 2), Word(1, 1, 163, 2)},
                    CombineCase{"combine texture * primary +- constant", Word(1, 1, 195, 2), Word(1, 1, 195, 2)},
                    CombineCase{"combine texture * primary - constant double", Word(2, 1, 227, 2),
                                Word(2, 1, 227, 2)},
                    CombineCase{"combine texture, texture double", Word(1, 1, 0, 0), Word(2, 5, 0, 4)}));

// Every operand form of the three commands ends their operand words: the
// texture stage after them parses.
TEST(Grammar, EveryOperandOfZTestAlphaTestAndColorMaskEndsItsWords)
{
    // The list mixes keyword, number, letter and bracket operands, and the two-operand forms of
    // AlphaTest. If one of them left the scanner expecting more operand words, SetTexture would be
    // read wrongly and the parse would fail, with the command named in the message.
    for (const char* command :
         {"ZTest On", "ZTest Off", "ZTest [_ZT]", "ZTest LEqual", "AlphaTest Off", "AlphaTest On 0.5",
          "AlphaTest On [_Cutoff]", "AlphaTest [_Func] [_Cutoff]", "AlphaTest Greater 0.5", "ColorMask Off",
          "ColorMask [_Mask]", "ColorMask RGB", "ColorMask 0", "ZTest True", "ColorMask False"})
    {
        ParseResult result =
            ParseText(InSubShader(std::string("Pass { ") + command + " SetTexture [_MainTex] { combine texture } }"));
        const ParserPass* pass = FirstPass(result);
        ASSERT_NE(pass, nullptr) << command << ": " << result.FirstMessage();
        ASSERT_EQ(pass->setTextures.size(), 1u) << command;
        EXPECT_EQ(pass->setTextures[0].textureName, Id("_MainTex")) << command;
    }
}

TEST(Grammar, TextureStagesKeepTheirOrderAndValues)
{
    // Three shapes in a row: no braces, filled braces and empty braces. The first is the delicate
    // one, because only the next SetTexture shows that the stage has ended.
    ParseResult result = ParseText(InSubShader(
        "Pass { SetTexture [_A] SetTexture [_B] { constantColor (1, 0, 0, 1) matrix [_Mat] } SetTexture [_C] {} }"));
    const ParserPass* pass = FirstPass(result);
    ASSERT_NE(pass, nullptr) << result.FirstMessage();
    ASSERT_EQ(pass->setTextures.size(), 3u);
    EXPECT_EQ(pass->setTextures[0].textureName, Id("_A"));
    // The flag tells a stage without a constant colour from one whose colour happens to equal the
    // default. The values of _B must not reach the stages around it.
    EXPECT_FALSE(pass->setTextures[0].hasConstantColor);
    EXPECT_EQ(pass->setTextures[0].matrixName, -1);
    EXPECT_EQ(pass->setTextures[1].textureName, Id("_B"));
    EXPECT_TRUE(pass->setTextures[1].hasConstantColor);
    EXPECT_EQ(pass->setTextures[1].constantColor.x.val, 1);
    EXPECT_EQ(pass->setTextures[1].matrixName, Id("_Mat"));
    EXPECT_EQ(pass->setTextures[2].textureName, Id("_C"));
}

TEST(Grammar, ProgramsAndTheirSubPrograms)
{
    // Puts most parameter forms into one sub-program, with optional parts given in some places and
    // left out in others. The second sub-program has no name, so it also shows that the first one
    // closed properly.
    ParseResult result = ParseText(InSubShader(
        "Pass { Program \"vp\" { SubProgram \"gles3 \" { Keywords { \"A_ON\" \"B_ON\" \"A_ON\" } "
        "Bind \"vertex\" Vertex Vector 0 [_V] Float 1 [_F] VectorInt 2 [_I] 3 Matrix 3 [_M] MatrixHalf 4 [_H] 3 "
        "ConstBuffer \"CB\" 20 Vector 5 [_InCB] BindCB \"CB\" 1 SetBuffer 2 [_Buf] "
        "SetTexture 0 [_MainTex] 2D 1 SetTexture 3 [_Two] 3D SetTexture [_Three] Cube "
        "\"first\" \"!!GLES3 text\" } SubProgram { \"second\" } } }"));
    const ParserPass* pass = FirstPass(result);
    ASSERT_NE(pass, nullptr) << result.FirstMessage();
    ASSERT_NE(pass->programs[kShaderVertex], nullptr);
    EXPECT_EQ(pass->programs[kShaderFragment], nullptr);
    const std::vector<ParserSubProgram*>& subPrograms = pass->programs[kShaderVertex]->subPrograms;
    ASSERT_EQ(subPrograms.size(), 2u);
    const ParserSubProgram& sub = *subPrograms[0];
    // Two strings were given and the last one is the source.
    EXPECT_EQ(sub.source, "!!GLES3 text");
    // A_ON is listed twice; the repeat is harmless because keywords form a set that is asked by
    // name.
    EXPECT_TRUE(sub.keywords.IsEnabled(keywords::Create("A_ON")));
    EXPECT_TRUE(sub.keywords.IsEnabled(keywords::Create("B_ON")));
    EXPECT_EQ(sub.channels.source[1], 0);
    // _V, _F and _I. The fourth vector in the text, _InCB, is missing here because it follows
    // ConstBuffer. A Float is stored in the same list as a vector of dimension 1.
    ASSERT_EQ(sub.vectorParams.size(), 3u);
    EXPECT_EQ(sub.vectorParams[1].name, "_F");
    EXPECT_EQ(sub.vectorParams[1].dim, 1);
    EXPECT_EQ(sub.vectorParams[2].type, kShaderParamInt);
    EXPECT_EQ(sub.vectorParams[2].dim, 3);
    ASSERT_EQ(sub.matrixParams.size(), 2u);
    EXPECT_EQ(sub.matrixParams[1].type, kShaderParamHalf);
    EXPECT_EQ(sub.matrixParams[1].rowCount, 3);
    // Parameters after a constant buffer belong to it.
    ASSERT_EQ(sub.constantBuffers.size(), 1u);
    EXPECT_EQ(sub.constantBuffers[0].size, 20);
    ASSERT_EQ(sub.constantBuffers[0].vectorParams.size(), 1u);
    EXPECT_EQ(sub.constantBuffers[0].vectorParams[0].name, "_InCB");
    ASSERT_EQ(sub.constantBufferBindings.size(), 1u);
    EXPECT_EQ(sub.constantBufferBindings[0].index, 1);
    ASSERT_EQ(sub.bufferParams.size(), 1u);
    EXPECT_EQ(sub.bufferParams[0].name, "_Buf");
    ASSERT_EQ(sub.textureParams.size(), 3u);
    // The number after the dimension is the sampler, here 1 for texture index 0. When it is left
    // out, as for _Two, the sampler equals the texture index, 3.
    EXPECT_EQ(sub.textureParams[0].samplerIndex, 1);
    EXPECT_EQ(sub.textureParams[1].index, 3);
    EXPECT_EQ(sub.textureParams[1].samplerIndex, 3);
    EXPECT_EQ(sub.textureParams[1].dim, 3);
    // _Three gives no index and gets 2, the number of textures listed before it. It is neither the
    // lowest free index, which would be 1, nor one more than the highest, which would be 4.
    EXPECT_EQ(sub.textureParams[2].index, 2);
    EXPECT_EQ(sub.textureParams[2].samplerIndex, 2);
    EXPECT_EQ(sub.textureParams[2].dim, 4);
    EXPECT_EQ(subPrograms[1]->source, "second");
}

TEST(Grammar, ProgramTypesAreCheckedAndRepeatsReplaced)
{
    // A repeated program type is reported but does not stop the parse: the tree is returned, and
    // the later program takes the slot, so the source is "two".
    ParseResult repeated = ParseText(InSubShader(
        "Pass { Program \"vp\" { SubProgram { \"one\" } } Program \"vp\" { SubProgram { \"two\" } } }"));
    ASSERT_TRUE(repeated.shader);
    EXPECT_EQ(repeated.FirstMessage(), "Shader program of type 'vp' already exists");
    EXPECT_EQ(FirstPass(repeated)->programs[kShaderVertex]->subPrograms[0]->source, "two");

    ParseResult unknown = ParseText(InSubShader("Pass { Program \"xp\" { SubProgram { \"one\" } } }"));
    ASSERT_TRUE(unknown.shader);
    EXPECT_EQ(unknown.FirstMessage(), "Shader program had errors");
    // The unknown type must not land in some other slot, so the whole array is checked instead of
    // one entry.
    for (ParserProgram* program : FirstPass(unknown)->programs)
        EXPECT_EQ(program, nullptr);

    // A program outside any pass is dropped when the next pass opens.
    ParseResult outside = ParseText(InSubShader("Program \"fp\" { SubProgram { \"x\" } } Pass { }"));
    ASSERT_NE(FirstPass(outside), nullptr);
    EXPECT_EQ(FirstPass(outside)->programs[kShaderFragment], nullptr);
}

// A renderer number, a sub-program name, and whether a parse for that renderer keeps the
// sub-program.
struct FilterCase
{
    int renderer;
    const char* name;
    bool kept;
};

class GrammarRendererFilter : public testing::TestWithParam<FilterCase>
{
};

// Tests the rule twice, through a parse and through a direct call of
// ComputeIgnoreCurrentSubProgram, so the two cannot drift apart. The body holds a parameter and a
// source, which the parser must get past without error even when the sub-program is dropped.
TEST_P(GrammarRendererFilter, KeepsTheVariantsOfTheRenderer)
{
    const FilterCase& filter = GetParam();
    ParseResult result = ParseText(
        InSubShader(std::string("Pass { Program \"vp\" { SubProgram \"") + filter.name + "\" { Vector 0 [_V] \"t\" } } }"),
        filter.renderer);
    ASSERT_NE(FirstPass(result), nullptr) << result.FirstMessage();
    // The program record exists even if its one sub-program was dropped; the list is then empty.
    // Code that uses the first sub-program must check the size.
    EXPECT_EQ(FirstPass(result)->programs[kShaderVertex]->subPrograms.size(), filter.kept ? 1u : 0u)
        << filter.renderer << " " << filter.name;
    EXPECT_EQ(ComputeIgnoreCurrentSubProgram(filter.renderer, filter.name), !filter.kept);
}

// For kRendererGLES2 the space matters: "gles " and "gles and more" are kept, while "gles" and
// "gles3 " are dropped, which fits a match on "gles" plus a space. kRendererGLES3 keeps even d3d9.
// Renderers 0 and 1 differ on the same name, opengl.
INSTANTIATE_TEST_SUITE_P(
    Names, GrammarRendererFilter,
    testing::Values(FilterCase{kRendererGLES2, "d3d9", false}, FilterCase{kRendererGLES2, "opengl", false},
                    FilterCase{kRendererGLES2, "gles ", true}, FilterCase{kRendererGLES2, "gles", false},
                    FilterCase{kRendererGLES2, "gles and more", true}, FilterCase{kRendererGLES2, "gles3 ", false},
                    FilterCase{kRendererGLES3, "d3d9", true}, FilterCase{kRendererGLES3, "gles", true},
                    FilterCase{16, "metal", true}, FilterCase{4, "anything", true}, FilterCase{5, "d3d9", true},
                    FilterCase{7, "x", true}, FilterCase{0, "opengl", true}, FilterCase{1, "opengl", false}));

// A null name stands for a sub-program written without one. It is tried with kRendererGLES2, the
// renderer that drops the most names in the table above, and must be answered before the name is
// read.
TEST(Grammar, UnnamedSubProgramIsAlwaysKept)
{
    EXPECT_FALSE(ComputeIgnoreCurrentSubProgram(kRendererGLES2, nullptr));
}

// A text that must fail, with the line and the exact message of its first error.
struct SyntaxErrorCase
{
    const char* text;
    int line;
    const char* message;
};

class GrammarSyntaxErrors : public testing::TestWithParam<SyntaxErrorCase>
{
};

// Unlike a wrong binding or a repeated program, which leave a usable tree, a syntax error yields
// no shader at all.
TEST_P(GrammarSyntaxErrors, FailTheParseWithTheLine)
{
    ParseResult result = ParseText(GetParam().text);
    EXPECT_FALSE(result.shader) << GetParam().text;
    ASSERT_TRUE(result.errors.HasErrors()) << GetParam().text;
    EXPECT_EQ(result.FirstMessage(), GetParam().message) << GetParam().text;
    EXPECT_EQ(result.FirstLine(), GetParam().line) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, GrammarSyntaxErrors,
    testing::Values(
        SyntaxErrorCase{"Shader \"S\" { ; }", 1, "Parse error: syntax error"},
        SyntaxErrorCase{"Shader \"S\" {\n SubShader {\n }\n}", 3, "Parse error: syntax error"},
        SyntaxErrorCase{"Shader \"S\" { SubShader { Pass { } Cull Off } }", 1, "Parse error: syntax error"},
        SyntaxErrorCase{"Shader \"S\" { SubShader { Pass { SetTexture [_A] Cull Off } } }", 1,
                        "Parse error: syntax error"},
        // A texture property without its braces leaves the stage mode on.
        SyntaxErrorCase{"Shader \"S\" { Properties { _T (\"T\", 2D) = \"white\"\n _C (\"C\", Color) = (1,1,1,1) } }",
                        2, "Parse error: syntax error"},
        SyntaxErrorCase{"Shader \"S\" {", 1, "Parse error: syntax error"},
        SyntaxErrorCase{"", 1, "Parse error: syntax error"},
        SyntaxErrorCase{"\xEF\xBB\xBF", 1, "Parse error: syntax error"},
        SyntaxErrorCase{"Shader \"S\" { Tags { A = \"B\" } }", 1, "Parse error: syntax error"},
        SyntaxErrorCase{"Shader \"S\" { Fallback \"X\"\n\n /* open", 3,
                        "Parse error: Block comment not closed (EOF in comment)"},
        SyntaxErrorCase{"Shader \"S\" {\n\"unterminated }", 2, "Parse error: syntax error"},
        SyntaxErrorCase{"Shader \"S\" { Properties { _X (\"X\", Colour) = (1,1,1,1) } }", 1,
                        "Parse error: syntax error"},
        SyntaxErrorCase{"Shader \"S\" { SubShader { Pass { Program \"vp\" { SubProgram { \"a\" } } }", 1,
                        "Parse error: syntax error"}));

// The counterpart of the syntax error row where a Color property follows such a texture: Float and
// Vector properties still parse after it, so the leftover mode does not harm them.
TEST(Grammar, TextureWithoutBracesStillAllowsLaterFloatProperties)
{
    ParseResult result = ParseText(
        "Shader \"S\" { Properties { _T (\"T\", 2D) = \"white\" _F (\"F\", Float) = 1 _V (\"V\", Vector) = (1,1,1,1) } }");
    ASSERT_TRUE(result.shader) << result.FirstMessage();
    EXPECT_EQ(result.shader->properties.size(), 3u);
}

TEST(Grammar, ByteOrderMarkIsSkipped)
{
    // The escape \xBF ends at the S because S is not a hex digit. A text starting with a letter
    // from A to F would be swallowed into the escape and would need a split literal.
    ParseResult result = ParseText("\xEF\xBB\xBFShader \"Bom\" {}");
    ASSERT_TRUE(result.shader) << result.FirstMessage();
    EXPECT_EQ(result.shader->name, "Bom");
    // Two characters, fewer than the three bytes of the mark, so the test for the mark must cope
    // with a text that ends before it could.
    ParseResult shortText = ParseText("Sh");
    EXPECT_FALSE(shortText.shader);
}

TEST(Grammar, NestingBeyondTheParserStackIsRefused)
{
    // Far deeper than the parser's stack allows. The braces are balanced, so the text is not
    // refused for a missing one.
    const int depth = 4000;
    std::string text = "Shader \"Deep\" { ";
    for (int i = 0; i < depth; ++i)
        text += "Category { ";
    for (int i = 0; i < depth; ++i)
        text += "} ";
    text += "}";
    ParseResult result = ParseText(text);
    EXPECT_FALSE(result.shader);
    // The message matters here: a null shader alone would not tell the depth limit from an
    // ordinary syntax error.
    EXPECT_EQ(result.FirstMessage(), "Parse error: memory exhausted");
    // The parse is abandoned with many categories still open, and their states must be released
    // all the same.
    EXPECT_TRUE(g_StateStack.empty());

    std::string shallow = "Shader \"Shallow\" { ";
    // A hundred levels must still work, so a lower stack limit cannot slip in unnoticed. The
    // innermost category holds a real sub-shader, which has to reach the shader's list through all
    // of them.
    for (int i = 0; i < 100; ++i)
        shallow += "Category { ";
    shallow += "SubShader { Pass { } } ";
    for (int i = 0; i < 100; ++i)
        shallow += "} ";
    shallow += "}";
    ParseResult fine = ParseText(shallow);
    ASSERT_TRUE(fine.shader) << fine.FirstMessage();
    EXPECT_EQ(fine.shader->subShaders.size(), 1u);
}

TEST(Grammar, HugeNumbersSaturateWhereIntegersAreNeeded)
{
    // Sixty nines are far beyond an int, and four hundred are beyond a double as well, so the
    // number may become infinite before it is converted. Converting such a value to int directly
    // is undefined in C++, hence the need to clamp first.
    ParseResult result = ParseText(InSubShader("LOD " + std::string(60, '9') + " Pass { GpuProgramID -" +
                                               std::string(400, '9') + " }"));
    ASSERT_TRUE(result.shader) << result.FirstMessage();
    EXPECT_EQ(result.shader->subShaders[0]->lod, 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest value cannot
    // be spelled as a negated int literal.
    EXPECT_EQ(FirstPass(result)->state.gpuProgramID, -2147483647 - 1);
}

TEST(Grammar, WarningsAndLinesFromDirectivesSurviveTheParse)
{
    ParseResult result = ParseText("#warning Old style\nShader \"W\" {\n#LINE 100\n;\n}");
    EXPECT_FALSE(result.shader);
    // Copied into a vector so that the records can be picked by position.
    std::vector<ShaderErrors::ShaderError> records(result.errors.GetErrors().begin(), result.errors.GetErrors().end());
    ASSERT_EQ(records.size(), 2u);
    // The error comes first although the warning stands earlier in the text, so the order of the
    // records is not the order of the source.
    EXPECT_EQ(records[0].message, "Parse error: syntax error");
    EXPECT_EQ(records[0].line, 100);
    EXPECT_EQ(records[1].message, "Old style");
    EXPECT_TRUE(records[1].warning);
}
}  // namespace
}  // namespace file_External_facetry_Library_GrammarTests
