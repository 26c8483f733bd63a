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
#include "Runtime/GfxDevice/opengles/GLESRecorder.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"

namespace
{
struct SheetRelease
{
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
    const std::string write = version == 3 ? "_glesFragData[0] = v_color * _Tint;" : "gl_FragColor = v_color * _Tint;";
    const std::string local = version == 3 ? "lowp vec4 _patchFragColor = _Tint; _glesFragData[0] = v_color * _patchFragColor;"
                                           : "lowp vec4 _patchFragColor = _Tint; gl_FragColor = v_color * _patchFragColor;";
    text.replace(text.find(write), write.size(), local);
    return text;
}

class GlslProgramTest : public InFrame<GLESDeviceTest>
{
protected:
    void TearDown() override
    {
        m_Program.reset();
        m_Output.reset();
        InFrame<GLESDeviceTest>::TearDown();
    }

    GlslGpuProgramGLES* Build() { return Build(TintText(Version())); }
    GlslGpuProgramGLES* Build(const std::string& text)
    {
        m_Output = std::make_unique<CreateGpuProgramOutput>();
        m_Program.reset(CreateGpuProgram(text, *m_Output));
        return static_cast<GlslGpuProgramGLES*>(m_Program.get());
    }

    // The program with the sheet's values, as a material pass sets it.
    void Use(const Facetry::PropertySheet& sheet, GpuProgramParameters* fogParams = nullptr)
    {
        GpuProgramParameters& params = fogParams != nullptr ? *fogParams : *m_Output->GetParams();
        m_Values.assign(static_cast<size_t>(params.GetValuesSize()) + 16, 0);
        params.PrepareValues(&sheet, m_Values.data(), m_Values.data(), nullptr, nullptr);
        GpuProgram* programs[kShaderTypeCount] = {};
        const GpuProgramParameters* allParams[kShaderTypeCount] = {};
        const uint8_t* buffers[kShaderTypeCount] = {};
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
    EXPECT_TRUE(ReadBackBuffer(20, 20).Near(Pixel(128, 255, 0, 255), 1)) << ReadBackBuffer(20, 20);
}

TEST_P(GlslProgramTest, ARepeatedValueReachesGLOnce)
{
    Build();
    SheetPtr sheet = NewSheet();
    sheet->SetVector(Facetry::FastPropertyName("_Tint"), 1.0f, 0.0f, 0.0f, 1.0f);
    Use(*sheet);
    DrawImmediateQuad(1.0f, 1.0f, 1.0f);
    GLESRecorder recorder;
    Use(*sheet);
    DrawImmediateQuad(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(recorder.Count("glUniform4fv"), 0) << recorder.Describe();
    sheet->SetVector(Facetry::FastPropertyName("_Tint"), 0.0f, 1.0f, 0.0f, 1.0f);
    Use(*sheet);
    DrawImmediateQuad(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(recorder.Count("glUniform4fv"), 1) << recorder.Describe();
    EXPECT_EQ(ReadBackBuffer(20, 20), Pixel(0, 255, 0, 255));
}

TEST_P(GlslProgramTest, IntegerUniformsTakeTheTruncatedFloat)
{
    GlslGpuProgramGLES* program = Build();
    const GLint location = gGL.glGetUniformLocation(program->GetProgramName(0), "_Count");
    ASSERT_GE(location, 0);
    for (const auto& test : {std::make_pair(2.7f, 2), std::make_pair(-2.7f, -2), std::make_pair(7.9f, 7)})
    {
        SheetPtr sheet = NewSheet();
        sheet->SetVector(Facetry::FastPropertyName("_Tint"), 1.0f, 1.0f, 1.0f, 1.0f);
        sheet->SetFloat(Facetry::FastPropertyName("_Count"), test.first);
        Use(*sheet);
        DrawImmediateQuad(1.0f, 1.0f, 1.0f);
        GLint value = 0;
        gGL.glGetUniformiv(program->GetProgramName(0), location, &value);
        EXPECT_EQ(value, test.second) << test.first;
    }
    EXPECT_TRUE(ReadBackBuffer(5, 5).Near(Pixel(255, 255, 255, 128), 1)) << ReadBackBuffer(5, 5);
}

TEST_P(GlslProgramTest, FogModesGetTheirOwnProgram)
{
    GlslGpuProgramGLES* program = Build();
    // The owner keeps one parameter record per fog mode.
    GpuProgramParameters linearParams, exp2Params;
    ChannelAssigns& channels = *m_Output->GetChannelAssigns();
    EXPECT_EQ(program->GetGLProgram(kFogDisabled, *m_Output->GetParams(), channels), 0);
    EXPECT_EQ(program->GetGLProgram(kFogLinear, linearParams, channels), kFogLinear);
    EXPECT_EQ(program->GetGLProgram(kFogExp2, exp2Params, channels), kFogExp2);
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
    Use(*sheet, &linearParams);
    GLESRecorder recorder;
    DrawImmediateQuad(1.0f, 0.0f, 0.0f);
    const std::vector<GLESCall> uses = recorder.Calls("glUseProgram");
    ASSERT_FALSE(uses.empty());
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
    EXPECT_EQ(program->GetGLProgram(kFogLinear, linearParams, channels), 0);
    // The driver's compile error of the variant, and only that.
    for (const std::string& error : Context().TakeErrors())
        EXPECT_NE(error.find("_patchFragColor"), std::string::npos) << error;
    EXPECT_EQ(program->GetGLProgram(kFogLinear, linearParams, channels), 0);
    EXPECT_EQ(program->GetProgramName(kFogLinear), 0u);
    EXPECT_EQ(linearParams.GetStatus(), GpuProgramParameters::kStatusReady);
    EXPECT_NE(linearParams.FindParam(Facetry::FastPropertyName("_Tint")), nullptr);
    EXPECT_EQ(log.Count("drawn without fog"), 1) << testing::PrintToString(log.Lines());
    GfxFogParams fog = {};
    fog.mode = kFogLinear;
    fog.start = 0.0f;
    fog.end = 10.0f;
    Device().EnableFog(fog);
    SheetPtr sheet = NewSheet();
    sheet->SetVector(Facetry::FastPropertyName("_Tint"), 0.0f, 1.0f, 1.0f, 1.0f);
    Use(*sheet, &linearParams);
    DrawImmediateQuad(1.0f, 1.0f, 1.0f);
    EXPECT_TRUE(ReadBackBuffer(20, 20).Near(Pixel(0, 255, 255, 255), 1)) << ReadBackBuffer(20, 20);
    Device().DisableFog();
}

// The program texts of one version in a shader file: the quoted strings
// that open with the version's marker.
std::vector<std::string> ProgramTexts(const std::string& shader, int version)
{
    const std::string marker = version == 3 ? "\"!!GLES3" : "\"!!GLES\n";
    std::vector<std::string> texts;
    for (size_t at = shader.find(marker); at != std::string::npos; at = shader.find(marker, at + 1))
    {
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
                GpuProgramParameters params;
                EXPECT_EQ(glsl.GetGLProgram(mode, params, *output.GetChannelAssigns()), mode) << text;
            }
            ++programs;
        }
    }
    EXPECT_GT(programs, 20);
}

TEST_P(GlslProgramTest, ASecondBuildLoadsTheCachedBinary)
{
    ASSERT_TRUE(gGraphicsCaps.gles.hasBinaryShaders);
    ASSERT_NE(Build(), nullptr);
    const char* cacheRoot = getenv("VEXEL_TEMPORARY_CACHE_PATH");
    ASSERT_NE(cacheRoot, nullptr);
    int files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(cacheRoot))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_GE(files, 1);
    m_Program.reset();
    m_Output.reset();
    Device().EndFrame();
    RecreateDevice();
    Device().BeginFrame();
    SetUp2D();
    GLESRecorder recorder;
    GlslGpuProgramGLES* again = Build();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(recorder.Count("glCompileShader"), 0) << recorder.Describe();
    EXPECT_GE(recorder.Count(Version() == 3 ? "glProgramBinary" : "glProgramBinaryOES"), 1);
    SheetPtr sheet = NewSheet();
    sheet->SetVector(Facetry::FastPropertyName("_Tint"), 0.0f, 0.0f, 1.0f, 1.0f);
    Use(*sheet);
    DrawImmediateQuad(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(ReadBackBuffer(30, 30), Pixel(0, 0, 255, 255));
}

TEST_P(GlslProgramTest, TextsOfTheOtherVersionMakeNoProgram)
{
    CreateGpuProgramOutput output;
    std::unique_ptr<GpuProgram> program(CreateGpuProgram(TintText(Version() == 3 ? 2 : 3), output));
    EXPECT_EQ(program, nullptr);
    EXPECT_FALSE(CheckGpuProgramUsable(TintText(Version() == 3 ? 2 : 3).c_str()));
    EXPECT_TRUE(CheckGpuProgramUsable(TintText(Version()).c_str()));
}

INSTANTIATE_TEST_SUITE_P(Versions, GlslProgramTest, ::testing::Values(2, 3), GLESVersionName);
} // namespace
