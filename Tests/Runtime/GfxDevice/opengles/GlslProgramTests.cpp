// GLSL programs of shader texts on both devices: building and drawing,
// fog variants, the uniform cache, value conversion and the binary cache.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/ConstantBuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GLESRecorder.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramParamsGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

namespace
{
// Builds GLSL programs from shader texts and checks them by drawing quads, reading pixels and
// uniforms back and counting recorded GL calls. In the fixture, Build creates the program together
// with its parameter set, Use lays out a property sheet's values for that set and hands them to
// the device, and DrawImmediateQuad draws with them, so tests call them in that order and repeat
// Use when values change. Fog tests pass Use a parameter set of their own, because each fog mode
// has its own program variant. The plain TEST cases check text helpers and need no device.
struct SheetRelease
{
    // The sheet is given up through Release; a plain unique_ptr would call delete on it instead.
    void operator()(Facetry::PropertySheet* sheet) const { sheet->Release(); }
};
typedef std::unique_ptr<Facetry::PropertySheet, SheetRelease> SheetPtr;

SheetPtr NewSheet()
{
    return SheetPtr(new Facetry::PropertySheet());
}

// The pass text for a device version: vertex colour times a tint, with an
// integer that selects the tint's alpha.
std::string TintText(int version)
{
    // The version line follows the marker directly, outside both blocks, so it is shared by the
    // two stages and stays ahead of any other code.
    if (version == 3)
        return "!!GLES3#version 300 es\n"
               "#ifdef VERTEX\n"
               "in vec4 _glesVertex;\n"
               "in vec4 _glesColor;\n"
               "uniform mat4 glstate_matrix_mvp;\n"
               "out lowp vec4 v_color;\n"
               "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; v_color = _glesColor; }\n"
               "#endif\n"
               "#ifdef FRAGMENT\n"
               "precision mediump float;\n"
               "in lowp vec4 v_color;\n"
               "uniform lowp vec4 _Tint;\n"
               "uniform int _Count;\n"
               "out lowp vec4 _glesFragData[4];\n"
               "void main() { _glesFragData[0] = v_color * _Tint; if (_Count == 7) _glesFragData[0].a = 0.5; }\n"
               "#endif\n";
    return "!!GLES\n"
           "#ifdef VERTEX\n"
           "attribute vec4 _glesVertex;\n"
           "attribute vec4 _glesColor;\n"
           "uniform mat4 glstate_matrix_mvp;\n"
           "varying lowp vec4 v_color;\n"
           "void main() { gl_Position = glstate_matrix_mvp * _glesVertex; v_color = _glesColor; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "varying lowp vec4 v_color;\n"
           "uniform lowp vec4 _Tint;\n"
           "uniform int _Count;\n"
           "void main() { gl_FragColor = v_color * _Tint; if (_Count == 7) gl_FragColor.a = 0.5; }\n"
           "#endif\n";
}

// A tint pass whose fog variant cannot be built: its fragment stage's main
// declares a local of the name the fog patch declares there, so the patched
// pair does not compile. The shader itself is sound.
std::string FoglessTintText(int version)
{
    std::string text = TintText(version);
    // This must match the statement in TintText to the letter. If it does not, find returns npos
    // and replace throws std::out_of_range.
    const std::string write = version == 3 ? "_glesFragData[0] = v_color * _Tint;" : "gl_FragColor = v_color * _Tint;";
    const std::string local = version == 3 ? "lowp vec4 _patchFragColor = _Tint; _glesFragData[0] = v_color * _patchFragColor;"
                                           : "lowp vec4 _patchFragColor = _Tint; gl_FragColor = v_color * _patchFragColor;";
    text.replace(text.find(write), write.size(), local);
    return text;
}

// Owns one program at a time, along with the output it was created with and the values last sent
// to the device.
class GlslProgramTest : public InFrame<GLESDeviceTest>
{
protected:
    void TearDown() override
    {
        // The members would otherwise live until the fixture's destructor, which runs after
        // TearDown. Releasing them first lets the program go before the base class takes its own
        // things down.
        m_Program.reset();
        m_Output.reset();
        InFrame<GLESDeviceTest>::TearDown();
    }

    GlslGpuProgramGLES* Build() { return Build(TintText(Version())); }
    // The returned pointer belongs to m_Program, so another Build or the end of the test makes it
    // invalid. It is null when no program could be made, and callers test for that where it
    // matters.
    GlslGpuProgramGLES* Build(const std::string& text)
    {
        // A fresh output for each build keeps errors, parameters and channels of an earlier text
        // out of this one.
        m_Output = std::make_unique<CreateGpuProgramOutput>();
        m_Program.reset(CreateGpuProgram(text, *m_Output));
        return static_cast<GlslGpuProgramGLES*>(m_Program.get());
    }

    // The program with the sheet's values, as a material pass sets it.
    void Use(const Facetry::PropertySheet& sheet, GpuProgramParameters* fogParams = nullptr)
    {
        // The values are laid out for one parameter set. Under fog this must be the set filled by
        // GetGLProgram for the current mode, since a variant can have other uniforms and locations
        // than the program without fog.
        GpuProgramParameters& params = fogParams != nullptr ? *fogParams : *m_Output->GetParams();
        // Zeroed and filled anew on each call. As a member, the buffer outlives the call, so the
        // pointer given to the device stays valid until the next Use.
        m_Values.assign(static_cast<size_t>(params.GetValuesSize()) + 16, 0);
        params.PrepareValues(&sheet, m_Values.data(), m_Values.data(), nullptr, nullptr);
        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* allParams[kShaderTypeCount] = {};
        const uint8_t* buffers[kShaderTypeCount] = {};
        // One GLSL program holds both stages, so the vertex slot alone is filled and the other
        // slots stay null.
        programs[kShaderVertex] = m_Program.get();
        allParams[kShaderVertex] = &params;
        buffers[kShaderVertex] = m_Values.data();
        static_cast<GfxThreadableDevice&>(Device())
            .SetShadersThreadable(m_Output->GetChannelAssigns(), programs, allParams, buffers);
    }

    void DrawImmediateQuad(float r, float g, float b)
    {
        GfxDevice& device = Device();
        device.ImmediateBegin(kPrimitiveQuads);
        device.ImmediateColor(r, g, b, 1.0f);
        device.ImmediateVertex(0.0f, 0.0f, 0.0f);
        device.ImmediateVertex(0.0f, 1.0f, 0.0f);
        device.ImmediateVertex(1.0f, 1.0f, 0.0f);
        device.ImmediateVertex(1.0f, 0.0f, 0.0f);
        device.ImmediateEnd();
    }

    // Holds the parameter set and the channel assigns to which Use passes pointers, so it has to
    // stay alive as long as the program is drawn with.
    std::unique_ptr<CreateGpuProgramOutput> m_Output;
    std::unique_ptr<GpuProgram> m_Program;
    std::vector<uint8_t> m_Values;
};

TEST_P(GlslProgramTest, ATextBuildsAProgramThatDrawsWithItsValues)
{
    GlslGpuProgramGLES* program = Build();
    ASSERT_NE(program, nullptr);
    ASSERT_NE(program->GetProgramName(0), 0u);
    ASSERT_NE(m_Output->GetParams(), nullptr);
    EXPECT_NE(m_Output->GetParams()->FindParam(Facetry::FastPropertyName("_Tint")), nullptr);
    SheetPtr sheet = NewSheet();
    sheet->SetVector(Facetry::FastPropertyName("_Tint"), 0.5f, 1.0f, 0.0f, 1.0f);
    Use(*sheet);
    DrawImmediateQuad(1.0f, 1.0f, 1.0f);
    // Half of 255 is 127.5, which may be rounded either way; hence the tolerance of 1.
    EXPECT_TRUE(ReadBackBuffer(20, 20).Near(Pixel(128, 255, 0, 255), 1)) << ReadBackBuffer(20, 20);
}

TEST_P(GlslProgramTest, ARepeatedValueReachesGLOnce)
{
    Build();
    SheetPtr sheet = NewSheet();
    sheet->SetVector(Facetry::FastPropertyName("_Tint"), 1.0f, 0.0f, 0.0f, 1.0f);
    // The first round puts the tint into the uniform cache. The recorder is created after it, so
    // this upload is not counted.
    Use(*sheet);
    DrawImmediateQuad(1.0f, 1.0f, 1.0f);
    GLESRecorder recorder;
    Use(*sheet);
    DrawImmediateQuad(1.0f, 1.0f, 1.0f);
    // Setting the same sheet again and drawing must be answered from the cache.
    EXPECT_EQ(recorder.Count("glUniform4fv"), 0) << recorder.Describe();
    sheet->SetVector(Facetry::FastPropertyName("_Tint"), 0.0f, 1.0f, 0.0f, 1.0f);
    Use(*sheet);
    DrawImmediateQuad(1.0f, 1.0f, 1.0f);
    // The recorder was not cleared, so this 1 covers both rounds: none for the repeat and one for
    // the new colour.
    EXPECT_EQ(recorder.Count("glUniform4fv"), 1) << recorder.Describe();
    EXPECT_EQ(ReadBackBuffer(20, 20), Pixel(0, 255, 0, 255));
}

TEST_P(GlslProgramTest, IntegerUniformsTakeTheTruncatedFloat)
{
    GlslGpuProgramGLES* program = Build();
    const GLint location = gGL.glGetUniformLocation(program->GetProgramName(0), "_Count");
    ASSERT_GE(location, 0);
    // The values tell truncation from other conversions: -2.7 would give -3 when rounded down, and
    // 7.9 would give 8 when rounded to nearest.
    for (const auto& test : {std::make_pair(2.7f, 2), std::make_pair(-2.7f, -2), std::make_pair(7.9f, 7)})
    {
        SheetPtr sheet = NewSheet();
        sheet->SetVector(Facetry::FastPropertyName("_Tint"), 1.0f, 1.0f, 1.0f, 1.0f);
        sheet->SetFloat(Facetry::FastPropertyName("_Count"), test.first);
        Use(*sheet);
        DrawImmediateQuad(1.0f, 1.0f, 1.0f);
        GLint value = 0;
        // Read from GL itself and not from the device's cache, so it shows what the shader really
        // gets.
        gGL.glGetUniformiv(program->GetProgramName(0), location, &value);
        EXPECT_EQ(value, test.second) << test.first;
    }
    // The last round left _Count at 7, which makes the shader write an alpha of 0.5, read back as
    // about 128.
    EXPECT_TRUE(ReadBackBuffer(5, 5).Near(Pixel(255, 255, 255, 128), 1)) << ReadBackBuffer(5, 5);
}

TEST_P(GlslProgramTest, FogModesGetTheirOwnProgram)
{
    GlslGpuProgramGLES* program = Build();
    // The owner keeps one parameter record per fog mode.
    GpuProgramParameters linearParams, exp2Params;
    ChannelAssigns& channels = *m_Output->GetChannelAssigns();
    // The result is the fog mode whose program will be used, and 0 stands for the program without
    // fog.
    EXPECT_EQ(program->GetGLProgram(kFogDisabled, *m_Output->GetParams(), channels), 0);
    EXPECT_EQ(program->GetGLProgram(kFogLinear, linearParams, channels), kFogLinear);
    EXPECT_EQ(program->GetGLProgram(kFogExp2, exp2Params, channels), kFogExp2);
    // The call also fills the set it is given, so the variant's parameters can be used without
    // building it again.
    EXPECT_NE(linearParams.FindParam(Facetry::FastPropertyName("_Tint")), nullptr);
    EXPECT_NE(program->GetProgramName(kFogLinear), 0u);
    EXPECT_NE(program->GetProgramName(kFogLinear), program->GetProgramName(0));
    EXPECT_NE(program->GetProgramName(kFogExp2), program->GetProgramName(kFogLinear));
    EXPECT_EQ(program->GetProgramName(kFogExp), 0u);  // not asked for
    // A draw under linear fog uses the linear variant.
    GfxFogParams fog = {};
    fog.mode = kFogLinear;
    fog.start = 0.0f;
    fog.end = 10.0f;
    Device().EnableFog(fog);
    SheetPtr sheet = NewSheet();
    sheet->SetVector(Facetry::FastPropertyName("_Tint"), 1.0f, 1.0f, 1.0f, 1.0f);
    // The fog was enabled before this, and the values are laid out for the linear variant, so the
    // draw finds program and values in agreement.
    Use(*sheet, &linearParams);
    GLESRecorder recorder;
    DrawImmediateQuad(1.0f, 0.0f, 0.0f);
    const std::vector<GLESCall> uses = recorder.Calls("glUseProgram");
    ASSERT_FALSE(uses.empty());
    // The last glUseProgram before the draw is the one that counts; earlier ones may belong to
    // other work.
    EXPECT_EQ(uses.back().Int(0), program->GetProgramName(kFogLinear));
    Device().DisableFog();
}

// A pass draws with the parameter set of the current fog mode: when that
// mode's variant cannot be built, the set must describe the program without
// fog, or the draw runs without its matrix and values and shows nothing.
TEST_P(GlslProgramTest, AFogVariantThatCannotBeBuiltDrawsWithoutFogAndSaysSoOnce)
{
    GlslGpuProgramGLES* program = Build(FoglessTintText(Version()));
    ASSERT_NE(program, nullptr);
    ASSERT_NE(program->GetProgramName(0), 0u);
    GpuProgramParameters linearParams;
    ChannelAssigns& channels = *m_Output->GetChannelAssigns();
    ScopedLogCapture log;
    // The 0 says that the program without fog stands in for the variant.
    EXPECT_EQ(program->GetGLProgram(kFogLinear, linearParams, channels), 0);
    // The driver's compile error of the variant, and only that.
    for (const std::string& error : Context().TakeErrors())
        EXPECT_NE(error.find("_patchFragColor"), std::string::npos) << error;
    // The second request must come to the same answer without another compile; the log count below
    // proves it.
    EXPECT_EQ(program->GetGLProgram(kFogLinear, linearParams, channels), 0);
    EXPECT_EQ(program->GetProgramName(kFogLinear), 0u);
    // Although the variant failed, the set is ready and describes the program without fog. This is
    // what lets the draw further down find its matrix and tint.
    EXPECT_EQ(linearParams.GetStatus(), GpuProgramParameters::kStatusReady);
    EXPECT_NE(linearParams.FindParam(Facetry::FastPropertyName("_Tint")), nullptr);
    // The compile was tried once: its error was logged once.
    EXPECT_EQ(log.Count("-------- failed compiling fragment shader"), 1) << testing::PrintToString(log.Lines());
    GfxFogParams fog = {};
    fog.mode = kFogLinear;
    fog.start = 0.0f;
    fog.end = 10.0f;
    Device().EnableFog(fog);
    SheetPtr sheet = NewSheet();
    // A tint without red, drawn on a white quad: the expected pixel appears only if the matrix and
    // the tint both reached the program that was used.
    sheet->SetVector(Facetry::FastPropertyName("_Tint"), 0.0f, 1.0f, 1.0f, 1.0f);
    Use(*sheet, &linearParams);
    DrawImmediateQuad(1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(ReadBackBuffer(20, 20).Near(Pixel(0, 255, 255, 255), 1)) << ReadBackBuffer(20, 20);
    Device().DisableFog();
}

// Fog is patched in after the vertex program's position write: a program
// without one gets no fog variant, says so once and is never patched again.
TEST_P(GlslProgramTest, AProgramTheFogCannotBePatchedIntoSaysSoOnce)
{
    // The empty vertex main writes no position, so there is no place for the patch. In the version
    // 3 text, the version line sits inside each block and not ahead of both as in TintText, and
    // this form has to build too.
    const std::string text = Version() == 3 ? "!!GLES3\n#ifdef VERTEX\n#version 300 es\nvoid main() {}\n#endif\n"
                                              "#ifdef FRAGMENT\n#version 300 es\nout lowp vec4 _glesFragData[4];\n"
                                              "void main() { _glesFragData[0] = vec4(1.0); }\n#endif\n"
                                            : "!!GLES\n#ifdef VERTEX\nvoid main() {}\n#endif\n"
                                              "#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n";
    GlslGpuProgramGLES* program = Build(text);
    ASSERT_NE(program, nullptr);
    ASSERT_NE(program->GetProgramName(0), 0u);
    GpuProgramParameters linearParams;
    ChannelAssigns& channels = *m_Output->GetChannelAssigns();
    ScopedLogCapture log;
    EXPECT_EQ(program->GetGLProgram(kFogLinear, linearParams, channels), 0);
    EXPECT_EQ(program->GetGLProgram(kFogLinear, linearParams, channels), 0);
    EXPECT_EQ(program->GetProgramName(kFogLinear), 0u);
    // Both requests are inside the capture, so a count of 1 shows that the second did not try to
    // patch again.
    EXPECT_EQ(log.Count("failed to patch fog code into shader"), 1) << testing::PrintToString(log.Lines());
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("drawn without fog"), std::string::npos) << line;
}

// The per-draw built-ins a program declares, as the draw preparation
// computes them, read back from the program.
TEST_P(GlslProgramTest, DrawPreparationUploadsTheObjectsMatricesAndOneDrawsOverrides)
{
    const std::string uniforms =
        "uniform mat4 glstate_matrix_mvp;\nuniform mat4 _World2Object;\n"
        "uniform mat4 glstate_matrix_texture1;\n";
    // Each matrix adds to the position. The linker drops uniforms that have no effect, and their
    // locations could then not be read back below.
    const std::string body =
        "gl_Position = glstate_matrix_mvp * _glesVertex + _World2Object * _glesVertex"
        " + glstate_matrix_texture1 * _glesVertex;";
    const std::string text =
        Version() == 3
            ? "!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n" + uniforms + "void main() { " + body +
                  " }\n#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Tint;\nout lowp vec4 _glesFragData[4];\n"
                  "void main() { _glesFragData[0] = _Tint; }\n#endif\n"
            : "!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\n" + uniforms + "void main() { " + body +
                  " }\n#endif\n#ifdef FRAGMENT\nuniform lowp vec4 _Tint;\n"
                  "void main() { gl_FragColor = _Tint; }\n#endif\n";
    GlslGpuProgramGLES* program = Build(text);
    ASSERT_NE(program, nullptr);
    const unsigned name = program->GetProgramName(0);
    ASSERT_NE(name, 0u);
    // With fog off, the draw uses the program without fog, whose name was taken above and whose
    // uniforms are read below.
    Device().DisableFog();
    Matrix4x4f world;
    world.SetTRS(Vector3f(1.0f, 2.0f, 3.0f), Quaternionf::identity(), Vector3f(2.0f, 2.0f, 2.0f));
    Device().SetWorldMatrix(world.GetPtr());
    Device().SetNormalizationBackface(kNormalizationScale, false);
    // The factor of 0.5 undoes the world scale of 2. It must show up in _World2Object, which is
    // why the expected matrix below is built from a halved copy.
    Device().SetInverseScale(0.5f);
    // A matrix on texture unit 1, which no texture uses.
    Matrix4x4f textureMatrix;
    textureMatrix.SetScale(Vector3f(3.0f, 3.0f, 3.0f));
    Device().SetTextureTransform(1, kTexDim2D, kTexGenNone, false, textureMatrix.GetPtr());
    SheetPtr sheet = NewSheet();
    sheet->SetVector(Facetry::FastPropertyName("_Tint"), 0.0f, 0.0f, 1.0f, 1.0f);
    Use(*sheet);
    MaterialPropertyBlock block;
    // Red for one draw, against the blue of the sheet, so the two sources cannot be confused in
    // the check.
    block.AddPropertyVector(Facetry::FastPropertyName("_Tint"), Vector4f(1.0f, 0.0f, 0.0f, 1.0f));
    // Set after Use and right before the draw, as the block applies to the next draw and not to
    // the program's values.
    Device().SetMaterialProperties(block);
    DrawImmediateQuad(1.0f, 1.0f, 1.0f);

    float value[16];
    gGL.glGetUniformfv(name, gGL.glGetUniformLocation(name, "_World2Object"), value);
    // The rotation and scale part halved, then inverted: the inverse of
    // a translation by (1, 2, 3).
    Matrix4x4f halved = world;
    // Matrices are stored by column, so column * 4 + row touches the upper 3x3 part and leaves the
    // translation in elements 12 to 14 alone. Each 2 on the diagonal becomes 1, and the inverse is
    // then a translation by (-1, -2, -3).
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            halved[column * 4 + row] *= 0.5f;
    Matrix4x4f expected;
    ASSERT_TRUE(InvertMatrix4x4_Full(halved.GetPtr(), expected.GetPtr()));
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(value[i], expected[i], 1e-5f) << i;
    gGL.glGetUniformfv(name, gGL.glGetUniformLocation(name, "glstate_matrix_texture1"), value);
    // The unit has no texture, so the program gets the identity and not the scale of 3 that was
    // set.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(value[i], Matrix4x4f::identity[i]) << i;
    // The uniform is a vec4, so only the first four floats are rewritten.
    gGL.glGetUniformfv(name, gGL.glGetUniformLocation(name, "_Tint"), value);
    EXPECT_EQ(value[0], 1.0f);
    EXPECT_EQ(value[2], 0.0f);
    // The override was for that draw alone.
    Use(*sheet);
    DrawImmediateQuad(1.0f, 1.0f, 1.0f);
    gGL.glGetUniformfv(name, gGL.glGetUniformLocation(name, "_Tint"), value);
    EXPECT_EQ(value[0], 0.0f);
    EXPECT_EQ(value[2], 1.0f);
}

TEST_P(GlslProgramTest, AProgramOfOneMatrixGetsOneMatrixUpload)
{
    GlslGpuProgramGLES* program = Build();
    ASSERT_NE(program, nullptr);
    Device().DisableFog();
    SheetPtr sheet = NewSheet();
    sheet->SetVector(Facetry::FastPropertyName("_Tint"), 1.0f, 1.0f, 1.0f, 1.0f);
    Use(*sheet);
    GLESRecorder recorder;
    DrawImmediateQuad(1.0f, 0.0f, 0.0f);
    // The program declares just the combined matrix. Uploads happen at the draw, after the
    // recorder was created, so one that the program does not use would raise this count.
    EXPECT_EQ(recorder.Count("glUniformMatrix4fv"), 1) << recorder.Describe();
    EXPECT_EQ(recorder.Count("glUniformMatrix3fv"), 0);
}

TEST(GlslSourceTest, BlocksAreCutAtTheirMatchingEndif)
{
    const std::string text =
        "#version 300 es\nC1\n#ifdef VERTEX\nV1\n#if A\nV2\n#ifndef B\nV3\n#endif\n#endif\nV4\n"
        "#endif\nC2\n#ifdef FRAGMENT\nF1\n#endif\nC3";
    std::string rest = text;
    // The same string is the input and the place for the remainder, so the helper has to cope with
    // both being one object.
    const std::string vertex = ExtractDefineBock("VERTEX", rest, &rest);
    // The inner #if and #ifndef each claim an #endif, so the block ends at the third one. The
    // block keeps the newline after its name and the nested directives.
    EXPECT_EQ(vertex, "\nV1\n#if A\nV2\n#ifndef B\nV3\n#endif\n#endif\nV4\n");
    // The whole block goes, from its #ifdef through the newline after its #endif, so the lines
    // around it join without a gap.
    EXPECT_EQ(rest, "#version 300 es\nC1\nC2\n#ifdef FRAGMENT\nF1\n#endif\nC3");
    const std::string fragment = ExtractDefineBock("FRAGMENT", rest, &rest);
    EXPECT_EQ(fragment, "\nF1\n");
    EXPECT_EQ(rest, "#version 300 es\nC1\nC2\nC3");
    // No block, or no matching end: nothing, and the text stays.
    std::string untouched = "#ifdef VERTEXX\nV\n";
    // The text has another name and no end directive, so neither search may cut anything from it.
    EXPECT_EQ(ExtractDefineBock("FRAGMENT", untouched, &untouched), "");
    EXPECT_EQ(ExtractDefineBock("VERTEX", untouched, &untouched), "");
    EXPECT_EQ(untouched, "#ifdef VERTEXX\nV\n");
    // An end directive at the very end leaves nothing after it.
    std::string last = "A#ifdef VERTEX\nV\n#endif";
    EXPECT_EQ(ExtractDefineBock("VERTEX", last, &last), "\nV\n");
    EXPECT_EQ(last, "A");
}

TEST(GlslSourceTest, PrecisionGoesAfterTheLeadingDirectives)
{
    const struct
    {
        const char* source;
        bool high;
        // In the first row, the statement goes after the indented #define and its \r\n, because a
        // version directive has to stay in front. In the second, the leading blanks stay ahead of
        // it. An empty source yields the statement alone.
        const char* compiled;
    } cases[] = {
        {"#version 300 es\n  #define X 1\r\nvoid main(){}", false,
         "#version 300 es\n  #define X 1\r\nprecision mediump float;\nvoid main(){}"},
        {"  void main(){}", true, "  precision highp float;\nvoid main(){}"},
        {"", false, "precision mediump float;\n"},
        {"#extension A : enable", true, "#extension A : enableprecision highp float;\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(InsertDefaultPrecision(c.source, c.high), c.compiled) << c.source;
}

TEST(GlslSourceTest, TranslatedLightNamesStandForTheBuiltIns)
{
    // The index in brackets moves to the end of the built-in name. The field decides the rest, and
    // diffuse becomes the light's colour.
    EXPECT_STREQ(GetGLSLPropertyNameRemapGLES("_glesLightSource[2].position"), "vexel_LightPosition2");
    EXPECT_STREQ(GetGLSLPropertyNameRemapGLES("_glesLightSource[0].diffuse"), "vexel_LightColor0");
    EXPECT_STREQ(GetGLSLPropertyNameRemapGLES("_glesLightSource[3].spotDirection"), "vexel_SpotDirection3");
    EXPECT_STREQ(GetGLSLPropertyNameRemapGLES("_glesLightSource[1].atten"), "vexel_LightAtten1");
    EXPECT_STREQ(GetGLSLPropertyNameRemapGLES("_glesLightModel.ambient"), "glstate_lightmodel_ambient");
    // Only lights 0 to 3 have such names, and fields are compared with their case, so these two
    // names yield null.
    EXPECT_EQ(GetGLSLPropertyNameRemapGLES("_glesLightSource[4].position"), nullptr);
    EXPECT_EQ(GetGLSLPropertyNameRemapGLES("_glesLightSource[2].Position"), nullptr);
}

// Arrays become one parameter per element, named by the bare index; the
// translated light names become the built-ins; GL's own uniforms never
// become parameters.
TEST_P(GlslProgramTest, UniformArraysLightsAndGLUniformsBecomeTheirParameters)
{
    // Twelve elements take the indices into two digits. The shader reads the first and last of
    // them, the last light's position and gl_DepthRange, so that each of these uniforms stays
    // active in the linked program.
    const std::string text =
        Version() == 3 ? "!!GLES3#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nuniform vec4 _Arr[12];\n"
                         "struct L { vec4 position; };\nuniform L _glesLightSource[3];\n"
                         "void main() { gl_Position = _glesVertex + _Arr[0] + _Arr[11] + _glesLightSource[2].position"
                         " + vec4(gl_DepthRange.near); }\n#endif\n#ifdef FRAGMENT\nout lowp vec4 _glesFragData[4];\n"
                         "void main() { _glesFragData[0] = vec4(1.0); }\n#endif\n"
                       : "!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nuniform vec4 _Arr[12];\n"
                         "struct L { vec4 position; };\nuniform L _glesLightSource[3];\n"
                         "void main() { gl_Position = _glesVertex + _Arr[0] + _Arr[11] + _glesLightSource[2].position"
                         " + vec4(gl_DepthRange.near); }\n#endif\n#ifdef FRAGMENT\n"
                         "void main() { gl_FragColor = vec4(1.0); }\n#endif\n";
    GlslGpuProgramGLES* program = Build(text);
    ASSERT_NE(program, nullptr);
    ASSERT_NE(program->GetProgramName(0), 0u);
    const GpuProgramParameters& params = *m_Output->GetParams();
    const unsigned name = program->GetProgramName(0);
    // Both ends of the array and the step from one digit to two, where building a name from the
    // index could go wrong.
    for (int element : {0, 1, 9, 10, 11})
    {
        SCOPED_TRACE(element);
        const GpuProgramParameters::ValueParameter* param =
            params.FindParam(Facetry::FastPropertyName(("_Arr" + std::to_string(element)).c_str()));
        ASSERT_NE(param, nullptr);
        // The location is asked for by the element's full name, since GL does not promise
        // consecutive locations for array elements.
        EXPECT_EQ(param->m_Index, gGL.glGetUniformLocation(name, ("_Arr[" + std::to_string(element) + "]").c_str()));
    }
    // One past the end must not exist, and neither may a parameter for the array as a whole.
    EXPECT_EQ(params.FindParam(Facetry::FastPropertyName("_Arr12")), nullptr);
    EXPECT_EQ(params.FindParam(Facetry::FastPropertyName("_Arr")), nullptr);
    const GpuProgramParameters::ValueParameter* light =
        params.FindParam(Facetry::FastPropertyName("vexel_LightPosition2"));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->m_Index, gGL.glGetUniformLocation(name, "_glesLightSource[2].position"));
    for (const GpuProgramParameters::ValueParameter& param : params.GetValueParams())
    {
        const char* paramName = param.m_Name.GetName();
        // An assertion, because the next line builds a std::string from this pointer.
        ASSERT_NE(paramName, nullptr);
        EXPECT_NE(std::string(paramName).compare(0, 3, "gl_"), 0) << paramName;
    }
}

// A declared and used tangent takes the first free slot of texture
// coordinates 2 to 6, and none when all five are taken.
TEST_P(GlslProgramTest, ATangentTakesTheFirstFreeTextureCoordinateSlot)
{
    const std::string attribute = Version() == 3 ? "in" : "attribute";
    // Makes a vertex program that uses the given number of texture coordinates, counted from 2.
    // With 2, these are coordinates 2 and 3, so the first slot left for the tangent is 4. Each one
    // is added to the sum, because an attribute that is declared but unused does not take a slot.
    const auto vertexText = [&](int usedCoordinates) {
        std::string text = "uniform mat4 glstate_matrix_mvp;\n" + attribute + " vec4 _glesVertex;\n" + attribute +
                           " vec4 _glesTANGENT;\n";
        std::string sum = "_glesVertex + _glesTANGENT";
        for (int i = 2; i < 2 + usedCoordinates; ++i)
        {
            text += attribute + " vec4 _glesMultiTexCoord" + std::to_string(i) + ";\n";
            sum += " + _glesMultiTexCoord" + std::to_string(i);
        }
        return text + "void main() { gl_Position = glstate_matrix_mvp * (" + sum + "); }\n";
    };
    const std::string fragment = Version() == 3 ? "out lowp vec4 _glesFragData[4];\n"
                                                  "void main() { _glesFragData[0] = vec4(1.0); }\n"
                                                : "void main() { gl_FragColor = vec4(1.0); }\n";
    const std::string head = Version() == 3 ? "!!GLES3#version 300 es\n" : "!!GLES\n";
    const struct
    {
        int usedCoordinates;
        // kVertexCompNone says that the tangent must not be assigned at all, as five coordinates
        // fill slots 2 to 6.
        VertexComponent tangentSlot;
    } cases[] = {{0, kVertexCompTexCoord2}, {2, kVertexCompTexCoord4}, {5, kVertexCompNone}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.usedCoordinates);
        GlslGpuProgramGLES* program = Build(head + "#ifdef VERTEX\n" + vertexText(c.usedCoordinates) +
                                            "#endif\n#ifdef FRAGMENT\n" + fragment + "#endif\n");
        ASSERT_NE(program, nullptr);
        ASSERT_NE(program->GetProgramName(0), 0u);
        const ChannelAssigns& channels = *m_Output->GetChannelAssigns();
        int tangentTargets = 0;
        for (int target = kVertexCompTexCoord2; target <= kVertexCompTexCoord6; ++target)
            if (channels.GetSourceForTarget(static_cast<VertexComponent>(target)) == kShaderChannelTangent)
            {
                ++tangentTargets;
                EXPECT_EQ(target, c.tangentSlot);
                EXPECT_EQ(gGL.glGetAttribLocation(program->GetProgramName(0), "_glesTANGENT"), target - 2);
            }
        // Without this count, a tangent missing from every slot would pass, since the checks in
        // the loop run only when one is found.
        EXPECT_EQ(tangentTargets, c.tangentSlot == kVertexCompNone ? 0 : 1);
    }
}

// Uniform buffers came with OpenGL ES 3, so this runs on that device alone.
TEST_F(GLES3DeviceTest, UniformBuffersAreOnePerNameAndSize)
{
    ConstantBuffersGLES buffers;
    const int name = Facetry::FastPropertyName("_BlockOfTests").index;
    buffers.SetCBInfo(name, 64);
    // Same name and size as before, so no second buffer is made. The size of 128 below does make
    // one.
    buffers.SetCBInfo(name, 64);
    EXPECT_EQ(buffers.GetCount(), 1);
    buffers.SetCBInfo(name, 128);
    EXPECT_EQ(buffers.GetCount(), 2);
    // The result is the buffer's index: the second one has the matching size, and it notes bind
    // point 3.
    EXPECT_EQ(buffers.FindAndBindCB(name, 3, 128), 1);
    EXPECT_EQ(buffers.GetBuffer(1).bindIndex, 3);
    // The name is known but no buffer has 32 bytes, so the search fails with -1.
    EXPECT_EQ(buffers.FindAndBindCB(name, -1, 32), -1);
    const float value[4] = {1, 2, 3, 4};
    // Brings the buffers to a clean state first, so that the dirty flag checked next can come only
    // from the new constant.
    buffers.UpdateBuffers();
    buffers.SetCBConstant(0, 16, value, sizeof(value));
    EXPECT_EQ(buffers.GetBuffer(0).dirty, 1);
    buffers.UpdateBuffers();
    buffers.SetCBConstant(0, 16, value, sizeof(value));
    // Writing the values that are already there leaves the buffer clean, which saves an upload.
    EXPECT_EQ(buffers.GetBuffer(0).dirty, 0);
    buffers.ResetBinds();
    // Unbinding keeps the buffer itself; Clear below is what removes them.
    EXPECT_EQ(buffers.GetBuffer(1).bindIndex, -1);
    buffers.Clear();
    EXPECT_EQ(buffers.GetCount(), 0);
}

// The program texts of one version in a shader file: the quoted strings
// that open with the version's marker.
std::vector<std::string> ProgramTexts(const std::string& shader, int version)
{
    // The opening quote keeps markers inside other text from matching. The newline in the version
    // 2 marker is needed because !!GLES is also the start of !!GLES3.
    const std::string marker = version == 3 ? "\"!!GLES3" : "\"!!GLES\n";
    std::vector<std::string> texts;
    for (size_t at = shader.find(marker); at != std::string::npos; at = shader.find(marker, at + 1))
    {
        // The text runs to the next quote, so a program text cannot contain one itself. If the
        // closing quote is missing, the rest of the file is ignored.
        const size_t end = shader.find('"', at + 1);
        if (end == std::string::npos)
            break;
        texts.push_back(shader.substr(at + 1, end - at - 1));
    }
    return texts;
}

// Every program of the data folder's shaders has its variant for each fog
// mode: a scene with fog draws each of them fogged, none falls back.
TEST_P(GlslProgramTest, EveryDataFolderProgramHasItsFogVariants)
{
    int programs = 0;
    for (size_t i = 0; i < kDataFolderShaderCount; ++i)
    {
        for (const std::string& text : ProgramTexts(kDataFolderShaders[i].text, Version()))
        {
            SCOPED_TRACE(kDataFolderShaders[i].path);
            CreateGpuProgramOutput output;
            std::unique_ptr<GpuProgram> program(CreateGpuProgram(text, output));
            ASSERT_NE(program, nullptr) << text;
            auto& glsl = static_cast<GlslGpuProgramGLES&>(*program);
            for (FogMode mode : {kFogLinear, kFogExp, kFogExp2})
            {
                // A new set for each mode, as one set describes one variant.
                GpuProgramParameters params;
                // Getting back the mode that was asked for means that the variant was built; a
                // fallback would return 0.
                EXPECT_EQ(glsl.GetGLProgram(mode, params, *output.GetChannelAssigns()), mode) << text;
            }
            ++programs;
        }
    }
    // Guards against an empty run: if the marker search found nothing, the loops would pass
    // without checking a single program.
    EXPECT_GT(programs, 20);
}

TEST_P(GlslProgramTest, ASecondBuildLoadsTheCachedBinary)
{
    ASSERT_TRUE(gGraphicsCaps.gles.hasBinaryShaders);
    // The first build compiles from source and leaves its binary in the cache folder, where the
    // file count below looks for it.
    ASSERT_NE(Build(), nullptr);
    const char* cacheRoot = getenv("VEXEL_TEMPORARY_CACHE_PATH");
    ASSERT_NE(cacheRoot, nullptr);
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cacheRoot))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_GE(files, 1);
    // The program and its output belong to the device that is about to be replaced, so they have
    // to go before it does.
    m_Program.reset();
    m_Output.reset();
    // The frame is closed on the old device and opened again on the new one, which keeps begin and
    // end paired for the fixture's TearDown. The 2D setup is lost with the old device and has to
    // be repeated.
    Device().EndFrame();
    RecreateDevice();
    Device().BeginFrame();
    SetUp2D();
    // Created after the device, so it counts only the calls of the second build.
    GLESRecorder recorder;
    GlslGpuProgramGLES* again = Build();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(recorder.Count("glCompileShader"), 0) << recorder.Describe();
    // On OpenGL ES 2, program binaries come from an extension, hence the other function name.
    EXPECT_GE(recorder.Count(Version() == 3 ? "glProgramBinary" : "glProgramBinaryOES"), 1);
    // A binary that loads is not yet proof of a working program; the draw shows that its uniforms
    // can still be found and set.
    SheetPtr sheet = NewSheet();
    sheet->SetVector(Facetry::FastPropertyName("_Tint"), 0.0f, 0.0f, 1.0f, 1.0f);
    Use(*sheet);
    DrawImmediateQuad(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(ReadBackBuffer(30, 30), Pixel(0, 0, 255, 255));
}

TEST_P(GlslProgramTest, TextsOfTheOtherVersionMakeNoProgram)
{
    CreateGpuProgramOutput output;
    // The other version's text is sound in itself, so it is refused for its version and not for an
    // error in it.
    std::unique_ptr<GpuProgram> program(CreateGpuProgram(TintText(Version() == 3 ? 2 : 3), output));
    EXPECT_EQ(program, nullptr);
    // The check that needs no build must agree with what CreateGpuProgram does.
    EXPECT_FALSE(CheckGpuProgramUsable(TintText(Version() == 3 ? 2 : 3).c_str()));
    EXPECT_TRUE(CheckGpuProgramUsable(TintText(Version()).c_str()));
}

INSTANTIATE_TEST_SUITE_P(Versions, GlslProgramTest, ::testing::Values(2, 3), GLESVersionName);
} // namespace
