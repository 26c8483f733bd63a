// The Metal programs over the stand-in compiler: fog patches (exact text),
// lazily made fog variants, and compile errors surfaced with their message.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalSupport.h"
#include "Runtime/GfxDevice/metal/ShaderPatchingMetal.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Checks the fog patchers by comparing source text, and the program objects by counting compiled
// libraries and reading the log. The two shader bodies below are the common input: they hold the
// anchor strings the patchers look for, and ReplacedOnce edits copies of them, either to build the
// expected text or to break one anchor. The MetalFogPatch tests work on text alone and need no
// device. The tests on MetalShaderTest compile, so its SetUp first puts a new mtlshim::Device in
// metal::g_Device, which counts the libraries and can be told to fail a compile.
const char* const kMetalTestVertexBody =
    "#include <metal_stdlib>\n"
    "struct xlatMtlShaderInput {\n"
    "  float4 _glesVertex [[attribute(0)]];\n"
    "};\n"
    "struct xlatMtlShaderOutput {\n"
    "  float4 gl_Position [[position]];\n"
    "};\n"
    "vertex xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], "
    "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n"
    "{\n"
    "  xlatMtlShaderOutput _mtl_o;\n"
    "  _mtl_o.gl_Position = _mtl_i._glesVertex;\n"
    "  return _mtl_o;\n"
    "}\n";

// The entry point has the same name as in the vertex body; the qualifier, fragment or vertex, is
// what tells the two apart. Here the fog value is an input, so the patch extends
// xlatMtlShaderInput, where the vertex patch extends xlatMtlShaderOutput.
const char* const kMetalTestFragmentBody =
    "struct xlatMtlShaderInput {\n"
    "  half4 xlv_COLOR;\n"
    "};\n"
    "struct xlatMtlShaderOutput {\n"
    "  half4 _glesFragData_0 [[color(0)]];\n"
    "};\n"
    "fragment xlatMtlShaderOutput xlatMtlMain (xlatMtlShaderInput _mtl_i [[stage_in]], "
    "constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]])\n"
    "{\n"
    "  xlatMtlShaderOutput _mtl_o;\n"
    "  _mtl_o._glesFragData_0 = _mtl_i.xlv_COLOR;\n"
    "  return _mtl_o;\n"
    "}\n";

// Changes the first match only and returns the text as it was when there is none. A mistyped
// anchor therefore shows up as a failed comparison, not as an error here.
std::string ReplacedOnce(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

class MetalShaderTest : public ::testing::Test
{
protected:
    // A new device for each test starts its library count at zero, so the tests can compare with
    // exact numbers.
    void SetUp() override { metal::g_Device = std::make_shared<mtlshim::Device>(); }
    void TearDown() override { metal::g_Device.reset(); }
};
}  // namespace

TEST(MetalFogPatch, VertexPatchInsertsTheExactTextPerMode)
{
    const std::string head = "struct metalFogStruct { float4 fogParams; };\n";
    // The argument goes in front of the uniform argument, hence the comma at its end. Vertex fog
    // data sits in buffer 6, while the pixel patch uses buffer 1.
    const std::string argument = "constant metalFogStruct& _mtl_fog [[buffer(6)]], ";
    struct Case
    {
        int mode;
        std::string fog;
    };
    // The result is 1 for no fog and 0 for full fog. In mode 2, a fogParams.y of 0.5 at z 4 gives
    // exp2(-2) = 0.25; in mode 3, a fogParams.x of 0.5 at z 4 gives 2, squared 4, and exp2(-4) =
    // 0.0625. Mode 7 has no formula, yet the struct, argument and fogVar still go in and the patch
    // reports success.
    const Case cases[] = {
        {1, "  _mtl_o.fogVar = saturate (_mtl_fog.fogParams.z * _mtl_o.gl_Position.z + _mtl_fog.fogParams.w);\n"},
        {2, "  float _patchFog = _mtl_fog.fogParams.y * _mtl_o.gl_Position.z;\n"
            "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n"},
        {3, "  float _patchFog = _mtl_fog.fogParams.x * _mtl_o.gl_Position.z;\n"
            "  _patchFog = _patchFog * _patchFog;\n"
            "  _mtl_o.fogVar = saturate (exp2(-_patchFog));\n"},
        {7, ""},
    };
    for (const Case& c : cases)
    {
        std::string expected = kMetalTestVertexBody;
        expected = ReplacedOnce(expected, "vertex xlatMtlShaderOutput", head + "vertex xlatMtlShaderOutput");
        expected = ReplacedOnce(expected, "constant xlatMtlShaderUniform&", argument + "constant xlatMtlShaderUniform&");
        expected = ReplacedOnce(expected, "  float4 gl_Position [[position]];\n};",
                                "  float4 gl_Position [[position]];\n  half fogVar;\n};");
        // Inserted right before the statement, after its line's indent.
        expected = ReplacedOnce(expected, "return _mtl_o;", c.fog + "return _mtl_o;");
        std::string text = kMetalTestVertexBody;
        EXPECT_TRUE(PatchVertexShaderFogMetal(text, c.mode)) << c.mode;
        EXPECT_EQ(text, expected) << c.mode;
    }
}

TEST(MetalFogPatch, PixelPatchMixesTheFogColourIn)
{
    std::string expected = kMetalTestFragmentBody;
    expected = ReplacedOnce(expected, "fragment xlatMtlShaderOutput",
                            "struct metalFogStruct { half4 fogColor; };\nfragment xlatMtlShaderOutput");
    expected = ReplacedOnce(expected, "constant xlatMtlShaderUniform&",
                            "constant metalFogStruct& _mtl_fog [[buffer(1)]], constant xlatMtlShaderUniform&");
    expected = ReplacedOnce(expected, "  half4 xlv_COLOR;\n};", "  half4 xlv_COLOR;\n  half fogVar;\n};");
    // mix(a, b, t) gives a at t 0 and b at t 1, so a fogVar of 1 keeps the shader's colour and 0
    // replaces it with the fog's. Alpha is left as the shader wrote it.
    expected = ReplacedOnce(
        expected, "return _mtl_o;",
        "  _mtl_o._glesFragData_0.rgb = mix (_mtl_fog.fogColor.rgb, _mtl_o._glesFragData_0.rgb, _mtl_i.fogVar);\n"
        "return _mtl_o;");
    std::string text = kMetalTestFragmentBody;
    EXPECT_TRUE(PatchPixelShaderFogMetal(text));
    EXPECT_EQ(text, expected);
}

TEST(MetalFogPatch, AMissingAnchorFailsThePatch)
{
    const struct
    {
        const char* anchor;
        bool vertex;
    } cases[] = {
        {"vertex xlatMtlShaderOutput", true},
        {"constant xlatMtlShaderUniform& _mtl_u [[buffer(0)]]", true},
        {"struct xlatMtlShaderOutput {", true},
        {"float4 gl_Position [[position]]", true},
        {"return _mtl_o;", true},
        {"fragment xlatMtlShaderOutput", false},
        {"struct xlatMtlShaderInput {", false},
        {"half4 _glesFragData_0 [[color(0)]]", false},
        {"return _mtl_o;", false},
    };
    for (const auto& c : cases)
    {
        // One anchor is broken at a time, with the others intact, so the failure can be put down
        // to that anchor.
        std::string text = ReplacedOnce(c.vertex ? kMetalTestVertexBody : kMetalTestFragmentBody, c.anchor, "gone");
        const bool patched = c.vertex ? PatchVertexShaderFogMetal(text, 1) : PatchPixelShaderFogMetal(text);
        EXPECT_FALSE(patched) << c.anchor;
    }
}

TEST_F(MetalShaderTest, FogVariantsAreCompiledOnFirstUseAndKept)
{
    // The first line of the source names the kind of program, metal_vs or metal_fs. It is taken
    // off before compiling, as the search for it in the compiled source below confirms.
    auto program = CreateMetalShaderFacetry(std::string("metal_vs\n") + kMetalTestVertexBody);
    ASSERT_TRUE(program->IsSupported());
    EXPECT_EQ(program->GetType(), GpuProgramMetal::kProgramVertex);
    const mtlshim::Function* plain = program->GetShader(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->name, "xlatMtlMain");
    EXPECT_EQ(plain->librarySource->find("fogVar"), std::string::npos);
    // One library so far: making the program compiled the plain version, and asking for shader 0
    // added none.
    EXPECT_EQ(metal::g_Device->CreatedCount("LibraryWithSource"), 1);

    const mtlshim::Function* linear = program->GetShader(1);
    ASSERT_NE(linear, nullptr);
    EXPECT_NE(linear, plain);
    EXPECT_NE(linear->librarySource->find("_mtl_fog.fogParams.z * _mtl_o.gl_Position.z"), std::string::npos);
    EXPECT_EQ(linear->librarySource->find("metal_vs"), std::string::npos);
    EXPECT_EQ(program->GetShader(1), linear);
    // A mode outside the known range gets the plain function instead of null or a compile.
    EXPECT_EQ(program->GetShader(-3), plain);
    // Two libraries for five requests: the plain one and the one for mode 1, whose second request
    // returned the kept function.
    EXPECT_EQ(metal::g_Device->CreatedCount("LibraryWithSource"), 2);
}

TEST_F(MetalShaderTest, AProgramThatCannotBePatchedDrawsUnfoggedWithoutRetrying)
{
    auto program = CreateMetalShaderFacetry(
        "metal_fs\n" + ReplacedOnce(kMetalTestFragmentBody, "half4 _glesFragData_0 [[color(0)]]", "half4 c"));
    ASSERT_TRUE(program->IsSupported());
    EXPECT_EQ(program->GetType(), GpuProgramMetal::kProgramFragment);
    const mtlshim::Function* plain = program->GetShader(0);
    for (int draw = 0; draw < 3; ++draw)
        EXPECT_EQ(program->GetShader(2), plain);
    // Bit n stands for mode n. Mode 2 sets bit 2, giving a mask of 4, and that bit is what keeps
    // the later draws from trying the patch again.
    EXPECT_EQ(program->GetFailedFogMask(), 1 << 2);
    // Still the single plain library: the patch failed before anything was handed to the compiler.
    EXPECT_EQ(metal::g_Device->CreatedCount("LibraryWithSource"), 1);
}

TEST_F(MetalShaderTest, ACompileErrorIsLoggedWithItsMessageAndTheNumberedSource)
{
    // The arguments are the text that makes a source fail, then the error's description and its
    // reason.
    metal::g_Device->FailCompilesContaining("flaot4", "Compilation failed", "program_source:3:3: unknown type name 'flaot4'");
    ScopedLogCapture log;
    auto program = CreateMetalShaderFacetry(
        "metal_vs\n" + ReplacedOnce(kMetalTestVertexBody, "float4 _glesVertex", "flaot4 _glesVertex"));
    EXPECT_FALSE(program->IsSupported());
    EXPECT_EQ(program->GetShader(0), nullptr);
    // The description and the reason each get a line, followed by an empty one.
    EXPECT_EQ(log.Count("Compilation failed\nprogram_source:3:3: unknown type name 'flaot4'\n\n"), 1);
    // The error message holds flaot4 but not the variable after it, so a match here must come from
    // the logged source.
    EXPECT_GE(log.Count("flaot4 _glesVertex"), 1);
}

TEST_F(MetalShaderTest, AnErrorWithoutDescriptionNamesItUnknown)
{
    // An empty description with a reason: the log puts a placeholder on the first line and still
    // prints the reason.
    metal::g_Device->FailCompilesContaining("BROKEN", "", "reason only");
    ScopedLogCapture log;
    EXPECT_EQ(CreateMTLLibraryFromSource("BROKEN"), nullptr);
    EXPECT_EQ(log.Count("<unknown>\nreason only\n"), 1);
}

TEST_F(MetalShaderTest, AMissingEntryPointIsReportedAndNoProgramKept)
{
    ScopedLogCapture log;
    // The source itself compiles; the name asked for is not in it, so the lookup fails after the
    // library is made.
    EXPECT_EQ(CreateMetalShaderSource(GpuProgramMetal::kProgramVertex, kMetalTestVertexBody, "ffpMtlVProgMain"), nullptr);
    EXPECT_EQ(log.Count("Metal: Failed to get shader entry point 'ffpMtlVProgMain'\n"), 1);
    // The same source with the right name gives a program, which shows that the name alone caused
    // the failure above.
    auto program = CreateMetalShaderSource(GpuProgramMetal::kProgramVertex, kMetalTestVertexBody, "xlatMtlMain");
    ASSERT_NE(program, nullptr);
    EXPECT_NE(program->GetShader(0), nullptr);
}

TEST_F(MetalShaderTest, TheStandInCompilerRejectsEmptyAndUnbalancedSource)
{
    ScopedLogCapture log;
    EXPECT_EQ(CreateMTLLibraryFromSource(""), nullptr);
    EXPECT_EQ(CreateMTLLibraryFromSource("struct a {"), nullptr);
    // One message for two failures: the empty source is refused as well, but not with this text.
    EXPECT_EQ(log.Count("unbalanced braces"), 1);
}
