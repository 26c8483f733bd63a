// Every fixed-function program the emulation generates over a grid of
// states compiles and links on the driver, for GLSL ES 1.00 (the OpenGL
// ES 2 device) and GLSL ES 3.00 (the OpenGL ES 3 device); and a few keys
// give the expected text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "External/facetry/Library/TexEnv.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/FfpShaderGeneratorGLES.h"
#include "Runtime/GfxDevice/opengles/FfpStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"
#include "Tests/Support/LogCapture.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_GfxDevice_opengles_FixedFunctionProgramTests
{
namespace
{
using namespace Facetry::combiner;

// Checks the GLSL that is generated for fixed-function state. Word and Word3 pack one texture
// combiner, and MakeKey merges a lighting row, a stage row and a few single settings into an
// FfpState that starts from EmptyKey. The two source builders turn a finished key into a vertex
// and a fragment text, which the grid test hands to the driver through CompileAndLink. The tests
// declared with plain TEST compare text and key fields without the device fixture: they feed words
// straight to AddTextureCombinerBody, or fill a DeviceStateGLES and let ComputeFFPState derive the
// key from it.
uint32_t Word(int operation, int source0, int operand0, int source1, int operand1)
{
    // From the top, the word holds the scale in bits 24 and up, operand0 from bit 18, source0 from
    // 16, the operation from 8, operand1 from 2 and source1 from 0. A source has two bits, so a
    // value above 3 would run into its operand. The scale of 1 leaves the result as it is.
    return (1u << 24) | (static_cast<uint32_t>(operand0) << 18) | (static_cast<uint32_t>(source0) << 16) |
           (static_cast<uint32_t>(operation) << 8) | (static_cast<uint32_t>(operand1) << 2) |
           static_cast<uint32_t>(source1);
}

// The three-argument form: selector 0 interpolates, 1 multiply-adds, 3
// multiply-subtracts; source2's alpha (or one minus it) is the third.
uint32_t Word3(int selector, int source0, int source1, int source2, bool inverted)
{
    // Bit 15 marks the three-argument form, and the selector sits just below it in bits 13 and 14,
    // so it can be 0 to 3: selector 3 adds 0x6000. Bit 11 asks for one minus the third argument's
    // alpha. The operand bits that Word fills stay 0 here.
    return (1u << 24) | (static_cast<uint32_t>(source0) << 16) | 0x8000u | (static_cast<uint32_t>(selector) << 13) |
           (inverted ? 1u << 11 : 0u) | (static_cast<uint32_t>(source2) << 8) | static_cast<uint32_t>(source1);
}

// Gives a key without lights, stages, fog or alpha test. Light types and combiner words that
// nothing sets stay all ones; ComputeFFPState is expected to leave lightTypes the same way when
// there are no lights.
FfpState EmptyKey()
{
    FfpState key;
    std::memset(&key, 0xFF, sizeof(key));
    // MakeKey writes this field only for the stages a row has, so the rest must already say that
    // no coordinates are generated.
    std::memset(key.texGen, 0, sizeof(key.texGen));
    // MakeKey adds bits to this field and to the two flag fields below with |=, so they have to
    // start at 0 and not at the all-ones fill.
    key.cubeMapStages = 0;
    key.texCoordFlags = 0;
    key.ffpFlags = 0;
    key.stageCount = 0;
    key.lightCount = 0;
    key.fogMode = 0;
    key.alphaTest = 0;
    return key;
}

// One lighting row of the grid. The order of types is the order of the lights in the key, and the
// flags count only when lighting is set.
struct LightingConfig
{
    const char* name;
    bool lighting;
    std::vector<int> types;  // 0 spot, 1 directional, 2 point
    uint16_t flags;
};

// The last row has six lights, more than the four a generated program computes, so it also shows
// that surplus lights in the key do no harm to compiling.
const LightingConfig kLighting[] = {
    {"unlit", false, {}, 0},
    {"lit without lights", true, {}, 0},
    {"one directional", true, {1}, kFfpAllDirectional},
    {"point and spot, separate specular", true, {2, 0}, kFfpSeparateSpecular},
    {"four, colour material", true, {1, 2, 0, 1}, kFfpColorMaterialAmbientDiffuse},
    {"six, emission material", true, {2, 2, 0, 1, 0, 2}, kFfpColorMaterialEmission | kFfpSeparateSpecular},
};

// One texture row of the grid: a name for the failure message and the stages in unit order.
struct StageConfig
{
    const char* name;
    struct Stage
    {
        // Words packed by Word or Word3, one for the colour channels and one for alpha.
        uint32_t color, alpha;
        int texGen;
        // MakeKey turns cube into one bit per stage, and matrix and projected into a pair of bits
        // per stage.
        bool cube, matrix, projected;
    };
    std::vector<Stage> stages;
};

// The rows run from no stage to eight, which is the most that ComputeFFPState is expected to put
// into a key. Between them they mix two- and three-argument combiners with generated, cube and
// projected coordinates, so neighbouring stages have to share one program.
const StageConfig kStages[] = {
    {"no stage", {}},
    {"modulate", {{Word(kOpModulate, kSrcTexture, 0, kSrcPrimaryColor, 0), Word(kOpModulate, kSrcTexture, 1, kSrcPrimaryColor, 1), 0, false, false, false}}},
    {"cube reflection",
     {{Word(kOpReplace, kSrcTexture, 0, kSrcTexture, 0), Word(kOpReplace, kSrcPrimaryColor, 1, kSrcTexture, 1),
       kTexGenCubeReflect, true, true, false}}},
    {"replace then lerp, sphere map",
     {{Word(kOpReplace, kSrcTexture, 0, kSrcTexture, 0), Word(kOpReplace, kSrcTexture, 1, kSrcTexture, 1), 0, false,
       false, false},
      {Word3(0, kSrcTexture, kSrcPrevious, kSrcConstant, false), Word(kOpModulate, kSrcPrevious, 1, kSrcConstant, 1),
       kTexGenSphereMap, false, true, false}}},
    {"add, subtract, dot3, object and eye planes",
     {{Word(kOpAdd, kSrcTexture, 0, kSrcPrimaryColor, 2), Word(kOpAdd, kSrcTexture, 1, kSrcPrimaryColor, 3),
       kTexGenObject, false, true, false},
      {Word(kOpSubtract, kSrcPrevious, 0, kSrcTexture, 1), Word(kOpSubtract, kSrcPrevious, 1, kSrcTexture, 3),
       kTexGenEyeLinear, false, true, true},
      {Word(kOpDot3RGB, kSrcTexture, 0, kSrcPrevious, 0), Word(kOpDot3RGB, kSrcTexture, 1, kSrcPrevious, 1), 0,
       false, true, true}}},
    {"multiply-add, dot3 rgba, signed add, cube normal",
     {{Word3(1, kSrcTexture, kSrcPrimaryColor, kSrcConstant, true), Word(kOpReplace, kSrcTexture, 1, kSrcTexture, 1),
       0, false, false, false},
      {Word(kOpDot3RGBA, kSrcTexture, 0, kSrcPrevious, 0), Word(kOpDot3RGBA, kSrcTexture, 1, kSrcPrevious, 1), 0,
       false, false, false},
      {Word(kOpAddSigned, kSrcTexture, 2, kSrcPrevious, 0), Word(kOpAddSigned, kSrcTexture, 3, kSrcPrevious, 1),
       kTexGenCubeNormal, true, true, false},
      {Word3(3, kSrcPrevious, kSrcTexture, kSrcPrimaryColor, false),
       Word3(3, kSrcPrevious, kSrcTexture, kSrcPrimaryColor, false), 0, false, false, false}}},
    {"eight modulating stages",
     std::vector<StageConfig::Stage>(8, StageConfig::Stage{Word(kOpModulate, kSrcTexture, 0, kSrcPrevious, 0),
                                                          Word(kOpModulate, kSrcTexture, 1, kSrcPrevious, 1), 0,
                                                          false, false, false})},
};

// The grid picks from these five with index % 5, so the divisor there has to follow the length of
// this list. The 0 stands for no test.
const int kAlphaTests[] = {0, kFuncNever, kFuncGreater, kFuncLEqual, kFuncNotEqual};

FfpState MakeKey(const LightingConfig& lighting, const StageConfig& stages, int fog, int alphaTest, bool points,
                 bool constantColor)
{
    FfpState key = EmptyKey();
    if (lighting.lighting)
    {
        // An unlit row never reaches this line, so its flags would be ignored.
        key.ffpFlags |= kFfpLighting | lighting.flags;
        key.lightCount = static_cast<uint8_t>(lighting.types.size());
        for (size_t i = 0; i < lighting.types.size(); ++i)
        {
            // The four bits of a light start as ones and must be cleared before the type is put
            // in. For the types {2, 0} the field goes from 0xFFFFFFFF to 0xFFFFFFF2 and then to
            // 0xFFFFFF02.
            key.lightTypes &= ~(15u << (4 * i));
            key.lightTypes |= static_cast<uint32_t>(lighting.types[i]) << (4 * i);
        }
    }
    key.stageCount = static_cast<uint8_t>(stages.stages.size());
    for (size_t i = 0; i < stages.stages.size(); ++i)
    {
        const StageConfig::Stage& stage = stages.stages[i];
        key.colorCombiners[i] = stage.color;
        key.alphaCombiners[i] = stage.alpha;
        key.texGen[i] = stage.texGen;
        if (stage.cube)
            key.cubeMapStages |= static_cast<uint8_t>(1u << i);
        // Each stage owns two bits, the lower for the matrix and the upper for projection: stage 2
        // with both sets bits 4 and 5, which adds 0x30.
        if (stage.matrix)
            key.texCoordFlags |= 1u << (2 * i);
        if (stage.projected)
            key.texCoordFlags |= 1u << (2 * i + 1);
    }
    key.fogMode = static_cast<int8_t>(fog);
    key.alphaTest = static_cast<int8_t>(alphaTest);
    if (points)
        key.ffpFlags |= kFfpPoints;
    if (constantColor)
        key.ffpFlags |= kFfpConstantColor;
    return key;
}

std::string CompileLog(GLuint object, bool program)
{
    // Zeroed, so the result is an empty string when the driver writes no log. A log longer than
    // the buffer arrives cut off but still terminated.
    char log[2048] = {};
    if (program)
        gGL.glGetProgramInfoLog(object, sizeof(log), nullptr, log);
    else
        gGL.glGetShaderInfoLog(object, sizeof(log), nullptr, log);
    return log;
}

// Compiles and links the pair; the empty string on success, else what
// failed with the driver's log.
std::string CompileAndLink(const std::string& vertex, const std::string& fragment)
{
    GLuint shaders[2] = {gGL.glCreateShader(GL_VERTEX_SHADER), gGL.glCreateShader(GL_FRAGMENT_SHADER)};
    const std::string* sources[2] = {&vertex, &fragment};
    std::string failure;
    const GLuint program = gGL.glCreateProgram();
    for (int i = 0; i < 2; ++i)
    {
        const char* text = sources[i]->c_str();
        // The null length array tells GL that the text ends at its zero byte, which c_str
        // provides.
        gGL.glShaderSource(shaders[i], 1, &text, nullptr);
        gGL.glCompileShader(shaders[i]);
        GLint compiled = 0;
        gGL.glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &compiled);
        // Keeps the first failure only. The loop goes on after it, so the fragment shader is still
        // compiled and attached.
        if (!compiled && failure.empty())
            failure = (i == 0 ? "vertex: " : "fragment: ") + CompileLog(shaders[i], false);
        gGL.glAttachShader(program, shaders[i]);
    }
    // Linking after a failed compile would fail as well and would hide the real reason behind a
    // link log.
    if (failure.empty())
    {
        gGL.glLinkProgram(program);
        GLint linked = 0;
        gGL.glGetProgramiv(program, GL_LINK_STATUS, &linked);
        if (!linked)
            failure = "link: " + CompileLog(program, true);
    }
    // Deleting the program detaches both shaders, so the two deletes that follow can free them at
    // once. This part is reached on failure too, so no path leaks GL objects.
    gGL.glDeleteProgram(program);
    gGL.glDeleteShader(shaders[0]);
    gGL.glDeleteShader(shaders[1]);
    return failure;
}

class FixedFunctionProgramTest : public GLESDeviceTest
{
protected:
    // The 200 selects the output for the OpenGL ES 2 device, whose language is GLSL ES 1.00; it is
    // not a language version that appears in the text.
    int GlslVersion() const { return Version() == 3 ? 300 : 200; }
};

TEST_P(FixedFunctionProgramTest, EveryProgramOfTheGridCompilesAndLinks)
{
    // The index runs on through the whole grid and is not reset for a new row, so the settings
    // derived from it change from row to row.
    int index = 0, built = 0;
    for (const LightingConfig& lighting : kLighting)
        for (const StageConfig& stages : kStages)
            for (int fog = 0; fog < 4; ++fog, ++index)
            {
                // These three settings come from remainders instead of more loops. Index 10, for
                // example, has no alpha test (10 % 5 = 0), draws points (10 % 7 = 3) and uses a
                // constant colour (10 % 3 = 1). As 5, 7 and 3 share no factor, each of their 105
                // combinations turns up within the 168 programs.
                const int alphaTest = kAlphaTests[index % 5];
                const bool points = index % 7 == 3;
                const bool constantColor = index % 3 == 1;
                const FfpState key = MakeKey(lighting, stages, fog, alphaTest, points, constantColor);
                const std::string vertex = ffp::gles::BuildVProgSource(key, GlslVersion());
                const std::string fragment = ffp::gles::BuildFShaderSource(key, GlslVersion());
                const std::string failure = CompileAndLink(vertex, fragment);
                // A failure does not stop the grid, and its message carries both sources, so a
                // broken key can be studied without running the test again.
                EXPECT_EQ(failure, "") << lighting.name << " / " << stages.name << " / fog " << fog << " / alpha "
                                       << alphaTest << "\n--- vertex ---\n"
                                       << vertex << "\n--- fragment ---\n"
                                       << fragment;
                built += failure.empty() ? 1 : 0;
            }
    // Six lighting rows, seven stage rows and four fog modes. A new row in either table needs its
    // factor changed here.
    EXPECT_EQ(built, 6 * 7 * 4);
}

TEST_P(FixedFunctionProgramTest, SourcesStartWithTheirLanguageVersion)
{
    // The row with one modulating stage is used because it passes values between the stages, so
    // the varying keyword has to appear.
    const FfpState key = MakeKey(kLighting[0], kStages[1], 0, 0, false, false);
    const std::string vertex = ffp::gles::BuildVProgSource(key, GlslVersion());
    const std::string fragment = ffp::gles::BuildFShaderSource(key, GlslVersion());
    if (GlslVersion() == 300)
    {
        // rfind from position 0 can match only at the very start. GLSL ES 3.00 needs its version
        // directive there, before anything else.
        EXPECT_EQ(vertex.rfind("#version 300 es", 0), 0u) << vertex;
        EXPECT_EQ(fragment.rfind("#version 300 es", 0), 0u) << fragment;
    }
    else
    {
        // A text without the directive is taken as GLSL ES 1.00, where attribute and varying are
        // the keywords for what 3.00 writes as in and out.
        EXPECT_EQ(vertex.find("#version"), std::string::npos) << vertex;
        EXPECT_NE(vertex.find("attribute "), std::string::npos) << vertex;
        EXPECT_NE(fragment.find("varying "), std::string::npos) << fragment;
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, FixedFunctionProgramTest, ::testing::Values(2, 3), GLESVersionName);

// The generated text of single statements, without a context.
struct StatementCase
{
    const char* name;
    uint32_t word;
    // Decides which components the statement writes and reads: .rgb, .a or the whole vector.
    combiner::Channels channels;
    const char* expected;
};

// Operand 0 takes a source as it is, 1 takes its alpha and 2 takes one minus its colour. In the
// lerp row, source0 is the second argument of mix, so an alpha of 1 in the third source gives
// source0 and an alpha of 0 gives source1. The RGB dot product writes nothing for alpha.
const StatementCase kStatements[] = {
    {"modulate", Word(kOpModulate, kSrcTexture, 0, kSrcPrimaryColor, 0), combiner::kChannelsRGBA,
     "        color = (texture).rgba * (v_color).rgba;\n"},
    {"replace alpha", Word(kOpReplace, kSrcConstant, 1, kSrcTexture, 1), combiner::kChannelsAlpha,
     "        color.a = (_glesTextureEnvColor2).a;\n"},
    {"add with one minus", Word(kOpAdd, kSrcPrevious, 0, kSrcTexture, 2), combiner::kChannelsRGB,
     "        color.rgb = ((prev).rgb + (vec4(1.0) - texture).rgb);\n"},
    {"lerp", Word3(0, kSrcTexture, kSrcPrevious, kSrcPrimaryColor, false), combiner::kChannelsRGBA,
     "        color = mix((prev).rgba, (texture).rgba, (v_color).aaaa);\n"},
    {"dot3 alpha is left to the colour", Word(kOpDot3RGB, kSrcTexture, 0, kSrcPrevious, 0), combiner::kChannelsAlpha,
     ""},
};

TEST(FixedFunctionTextTest, CombinerStatements)
{
    for (const StatementCase& test : kStatements)
    {
        std::string text;
        // The 2 is the texture unit; it shows up in the name of the constant colour,
        // _glesTextureEnvColor2.
        AddTextureCombinerBody(text, 2, test.word, test.channels);
        EXPECT_EQ(text, test.expected) << test.name;
    }
}

TEST(FixedFunctionTextTest, ScaledCombinersMultiplyTheResult)
{
    std::string text;
    // The mask drops the scale of 1 that Word put into the top byte, and 4 takes its place. A
    // scale of 1 adds no factor to the text, as the statements above show.
    AddTextureCombinerBody(text, 0, (Word(kOpReplace, kSrcTexture, 0, kSrcTexture, 0) & 0x00FFFFFFu) | (4u << 24),
                           combiner::kChannelsRGBA);
    EXPECT_EQ(text, "        color = (texture).rgba * float(4.0);\n");
}

// The key of the device state, and what it makes the programs declare.
TEST(FixedFunctionKeyTest, LightsWithoutAnyAreAllDirectionalAndNeedNoEyePosition)
{
    DeviceStateGLES state;
    state.lighting = true;
    state.vertexLightCount = 0;
    state.colorMaterial = kColorMatDisabled;
    state.textureCount = 0;
    GfxFogParams fog = {};
    fog.mode = kFogUnknown;
    FfpState key;
    gles::ComputeFFPState(state, fog, &key);
    EXPECT_EQ(key.lightCount, 0);
    // With no lights, no light can be other than directional. The flag matters because point and
    // spot lights are the ones whose functions take the eye position.
    EXPECT_NE(key.ffpFlags & kFfpAllDirectional, 0);
    // No light has written its four bits.
    EXPECT_EQ(key.lightTypes, 0xFFFFFFFFu);
    EXPECT_EQ(key.fogMode, 0);
    const std::string vertex = ffp::gles::BuildVProgSource(key, 200);
    EXPECT_NE(vertex.find("struct MaterialParameters"), std::string::npos);
    EXPECT_EQ(vertex.find("LightSourceParameters"), std::string::npos);
    EXPECT_EQ(vertex.find("eyePosition"), std::string::npos);
    // What remains without lights is the emission plus the material's ambient times the light
    // model's ambient, with no light loop or light structure around it.
    EXPECT_NE(vertex.find("    vec3 color        = _glesFrontMaterial.emission.rgb + "
                          "_glesFrontMaterial.ambient.rgb * _glesLightModel.ambient.rgb;\n"),
              std::string::npos)
        << vertex;
}

TEST(FixedFunctionKeyTest, AllLightsEnterTheKeyButOnlyFourThePrograms)
{
    DeviceStateGLES state;
    state.lighting = true;
    state.vertexLightCount = 6;
    // The first three lights are of three different types, so each kind of light function has to
    // be called among the four lights the program keeps.
    const int types[6] = {1, 2, 0, 1, 2, 0};
    for (int i = 0; i < 6; ++i)
        state.lightType[i] = types[i];
    state.colorMaterial = kColorMatAmbientAndDiffuse;
    GfxFogParams fog = {};
    FfpState key;
    gles::ComputeFFPState(state, fog, &key);
    EXPECT_EQ(key.lightCount, 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(key.LightType(i), types[i]) << i;
    // One light of another type is enough to clear the flag.
    EXPECT_EQ(key.ffpFlags & kFfpAllDirectional, 0);
    EXPECT_NE(key.ffpFlags & kFfpColorMaterialAmbientDiffuse, 0);
    const std::string vertex = ffp::gles::BuildVProgSource(key, 200);
    // Lights are numbered from 0, so light3 is the fourth and last that the program declares,
    // although the key counts six.
    EXPECT_NE(vertex.find("    LightSourceParameters light3;\n"), std::string::npos);
    EXPECT_EQ(vertex.find("light4"), std::string::npos);
    // A directional light needs no eyePosition argument, unlike the point and spot calls checked
    // below.
    EXPECT_NE(vertex.find("    color += computeDirLight(light0, eyeNormal, vertexColor);\n"), std::string::npos);
    EXPECT_NE(vertex.find("    color += computePointLight(light1, eyePosition, eyeNormal, vertexColor);\n"),
              std::string::npos);
    EXPECT_NE(vertex.find("    color += computeSpotLight(light2, eyePosition, eyeNormal, vertexColor);\n"),
              std::string::npos);
    // With the colour material on ambient and diffuse, the alpha comes from the vertex colour.
    EXPECT_NE(vertex.find("    float alpha = vertexColor.a;\n"), std::string::npos);
}

TEST(FixedFunctionKeyTest, AlphaTestsThatCannotFailOrAreNativeLeaveNoTest)
{
    const struct
    {
        int function;
        bool native;
        // The function expected in the key. A 0 means that the fragment text must hold neither a
        // discard nor the reference value.
        int keyed;
        // The generated condition picks the fragments to drop, so it is the opposite of the
        // function: kFuncGreater keeps alpha above the reference and discards at <=. For
        // kFuncNever the discard has no condition at all.
        const char* test;
    } cases[] = {
        {kFuncUnknown, false, 0, nullptr},
        {kFuncDisabled, false, 0, nullptr},
        {kFuncAlways, false, 0, nullptr},
        {kFuncGreater, true, 0, nullptr},
        {kFuncNever, false, kFuncNever, "    gl_FragColor = color;\n        discard;\n}\n"},
        {kFuncGreater, false, kFuncGreater, "    if (color.a <=_glesAlphaTestReference)\n        discard;\n"},
        {kFuncLess, false, kFuncLess, "    if (color.a >=_glesAlphaTestReference)\n        discard;\n"},
    };
    // The capability is global and other tests read the same structure, so it is put back at the
    // end. The checks in the loop are EXPECTs, which do not return early, so the restore is
    // reached even when one fails.
    const bool savedNative = gGraphicsCaps.gles.hasAlphaTestQCOM;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.function);
        DeviceStateGLES state;
        state.alphaFunc = c.function;
        gGraphicsCaps.gles.hasAlphaTestQCOM = c.native;
        GfxFogParams fog = {};
        FfpState key;
        gles::ComputeFFPState(state, fog, &key);
        EXPECT_EQ(key.alphaTest, c.keyed);
        const std::string fragment = ffp::gles::BuildFShaderSource(key, 200);
        if (c.test == nullptr)
        {
            EXPECT_EQ(fragment.find("discard"), std::string::npos) << fragment;
            EXPECT_EQ(fragment.find("_glesAlphaTestReference"), std::string::npos) << fragment;
        }
        else
            EXPECT_NE(fragment.find(c.test), std::string::npos) << fragment;
    }
    gGraphicsCaps.gles.hasAlphaTestQCOM = savedNative;
}

TEST(FixedFunctionKeyTest, OnlyEightStagesEnterTheKeyAndTheirCombinersTheProgram)
{
    DeviceStateGLES state;
    // Two more than the key takes. The surplus must be dropped without touching the first eight.
    state.textureCount = 10;
    const uint32_t modulate = Word(kOpModulate, kSrcTexture, 0, kSrcPrevious, 0);
    const uint32_t replace = Word(kOpReplace, kSrcTexture, 1, kSrcTexture, 1);
    for (int i = 0; i < 10; ++i)
    {
        state.textures[i].combColor = modulate;
        // Stage 1 alone gets an alpha word that differs from its colour word, which forces
        // separate colour and alpha statements there.
        state.textures[i].combAlpha = i == 1 ? replace : modulate;
        state.textures[i].texDim = kTexDim2D;
        gles::SetTexGen(state.textures[i], i == 2 ? kTexGenObject : kTexGenNone);
    }
    GfxFogParams fog = {};
    FfpState key;
    gles::ComputeFFPState(state, fog, &key);
    EXPECT_EQ(key.stageCount, 8);
    // Stage 2 was given no matrix, only object-linear generation; that alone must make it use one.
    EXPECT_TRUE(key.StageUsesMatrix(2));
    EXPECT_FALSE(key.StageUsesMatrix(1));
    const std::string fragment = ffp::gles::BuildFShaderSource(key, 300);
    EXPECT_NE(fragment.find("u_sampler7"), std::string::npos);
    EXPECT_EQ(fragment.find("u_sampler8"), std::string::npos);
    // Equal words: one statement; different ones: colour and alpha apart.
    EXPECT_NE(fragment.find("/* Combiner 0 */\n        lowp vec4 texture = texture(u_sampler0, v_texCoord0);\n"
                            "        lowp vec4 prev = v_color;\n        color = (texture).rgba * (prev).rgba;\n"),
              std::string::npos)
        << fragment;
    EXPECT_NE(fragment.find("        color.rgb = (texture).rgb * (prev).rgb;\n        color.a = (texture).a;\n"),
              std::string::npos)
        << fragment;
    // Object-linear generation passes four coordinates, divided in the
    // fragment program.
    EXPECT_NE(fragment.find("\thighp vec2 v_texCoord2 = v_texGenObjCoord2.xy / v_texGenObjCoord2.w;\n"),
              std::string::npos)
        << fragment;
    // The vertex program applies the matrix but leaves w undivided. Dividing per vertex and
    // interpolating the quotient would bend projected coordinates across a triangle.
    EXPECT_NE(ffp::gles::BuildVProgSource(key, 300).find("    v_texGenObjCoord2 = (glstate_matrix_texture2 * "
                                                         "_glesMultiTexCoord2).xyzw;\n"),
              std::string::npos);
}

TEST(FixedFunctionTextTest, AnUnsupportedThreeArgumentFunctionIsDrawnAsLerp)
{
    ScopedLogCapture log;
    std::string text;
    // Selector 2 is the one value of the two-bit field that has no function of its own here.
    AddTextureCombinerBody(text, 0, Word3(2, kSrcTexture, kSrcPrevious, kSrcPrimaryColor, false),
                           combiner::kChannelsRGB);
    // The alpha of the third source is repeated three times, to match the three channels being
    // written.
    EXPECT_EQ(text, "        color.rgb = mix((prev).rgb, (texture).rgb, (v_color).aaa);\n");
    EXPECT_EQ(log.Count("Combiner function not supported by OpenGLES, defaulting to LERP!"), 1);
    text.clear();
    AddTextureCombinerBody(text, 0, Word(12, kSrcTexture, 0, kSrcPrevious, 0), combiner::kChannelsAlpha);
    // An operation that is not known gives the constant 1 and an error naming its number, so the
    // program still compiles.
    EXPECT_EQ(text, "        color.a = float(1.0);\n");
    EXPECT_EQ(log.Count("Error: Unsupported combiner operation 12"), 1);
}
} // namespace
}  // namespace file_Runtime_GfxDevice_opengles_FixedFunctionProgramTests
