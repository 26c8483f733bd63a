// Fog-patched shader pairs must still compile and link on a real OpenGL ES
// driver (Mesa, headless), in every fog mode and both forms.
#include "HeadlessGLES.h"
#include "Runtime/Utilities/GLSLUtilities.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// One shader pair as it looks before patching. The sources point at string literals, so the table
// owns nothing, and a test has to copy them into strings before the patch can edit them.
struct ShaderPair
{
    const char* name;
    // Compared with the test parameter: a pair marked 3 is passed over in the client version 2
    // run, while a pair marked 2 runs under both, as an OpenGL ES 3 context still takes version
    // 100 shaders.
    int minClientVersion;  // 3 for sources in the OpenGL ES 3 shading language
    const char* vertex;
    const char* fragment;
};

// Each pair gives the patch another shape to find its way in: other output names, directives ahead
// of the first statement, code after the gl_Position write, or names that merely contain main or
// the output's name. A new pair must link by itself, since that is asserted before it is patched.
const ShaderPair kExamples[] = {
    {"no version, gl_FragColor", 2,
     "attribute vec4 _glesVertex;\nuniform mat4 vexel_MatrixMVP;\nvoid main ()\n{\n"
     "  gl_Position = vexel_MatrixMVP * _glesVertex;\n}\n",
     "void main ()\n{\n  gl_FragColor = vec4(1.0, 0.5, 0.25, 1.0);\n}\n"},
    {"directives, texture, statement after gl_Position", 2,
     "#version 100\n#define SCALE 0.0\nattribute vec4 _glesVertex;\nattribute vec4 _glesMultiTexCoord0;\n"
     "uniform mat4 vexel_MatrixMVP;\nvarying mediump vec2 uv;\nvoid main ()\n{\n"
     "  uv = _glesMultiTexCoord0.xy;\n  gl_Position = vexel_MatrixMVP * _glesVertex;\n"
     "  uv += gl_Position.xy * SCALE;\n}\n",
     "#version 100\n#extension GL_OES_standard_derivatives : enable\n\nprecision mediump float;\n"
     "varying mediump vec2 uv;\nuniform sampler2D _MainTex;\nvoid main ()\n{\n"
     "  vec4 c = texture2D(_MainTex, uv);\n  c.a = fwidth(uv.x);\n  gl_FragColor = c;\n}\n"},
    {"two writes, helper whose name contains main", 2,
     "attribute vec4 _glesVertex;\nattribute vec4 _glesColor;\nvarying lowp vec4 col;\nvoid main ()\n{\n"
     "  col = _glesColor;\n  gl_Position = _glesVertex;\n}\n",
     "precision mediump float;\nvarying lowp vec4 col;\nlowp vec4 domainTint (lowp vec4 c)\n{\n"
     "  return c * 0.5;\n}\nvoid main ()\n{\n  gl_FragColor = col;\n  if (col.a < 0.5)\n  {\n"
     "    gl_FragColor = domainTint(col);\n  }\n}\n"},
    {"gl_FragData", 2,
     "attribute vec4 _glesVertex;\nvoid main ()\n{\n  gl_Position = _glesVertex;\n}\n",
     "void main ()\n{\n  gl_FragData[0] = vec4(0.0, 1.0, 0.0, 1.0);\n}\n"},
    {"300 es, _glesFragColor", 3,
     "#version 300 es\nin vec4 _glesVertex;\nuniform mat4 vexel_MatrixMVP;\nout mediump vec2 uv;\n"
     "void main ()\n{\n  uv = _glesVertex.xy;\n  gl_Position = vexel_MatrixMVP * _glesVertex;\n}\n",
     "#version 300 es\nprecision mediump float;\nin mediump vec2 uv;\nout mediump vec4 _glesFragColor;\n"
     "void main ()\n{\n  _glesFragColor = vec4(uv, 0.0, 1.0);\n}\n"},
    {"300 es, an output of its own name, a variable whose name begins with it", 3,
     "#version 300 es\nin vec4 _glesVertex;\nout highp vec2 xlv_uv;\n"
     "void main ()\n{\n  gl_Position = _glesVertex;\n  xlv_uv = _glesVertex.xy;\n}\n",
     "#version 300 es\nuniform lowp sampler2D _MainTex;\nin highp vec2 xlv_uv;\nout lowp vec4 xlv_color;\n"
     "void main ()\n{\n  lowp vec4 xlv_colorScale = vec4(0.5);\n"
     "  xlv_color = texture(_MainTex, xlv_uv) * xlv_colorScale;\n}\n"},
    {"300 es, a located array output of its own name", 3,
     "#version 300 es\nin vec4 _glesVertex;\nvoid main ()\n{\n  gl_Position = _glesVertex;\n}\n",
     "#version 300 es\nprecision mediump float;\nlayout(location = 0) out mediump vec4 outColors[1];\n"
     "void main ()\n{\n  outColors[0] = vec4(1.0);\n}\n"},
    {"300 es, _glesFragData", 3,
     "#version 300 es\nin vec4 _glesVertex;\nvoid main ()\n{\n  gl_Position = _glesVertex;\n}\n",
     "#version 300 es\nprecision mediump float;\nlayout(location = 0) out mediump vec4 _glesFragData[1];\n"
     "void main ()\n{\n  _glesFragData[0] = vec4(1.0);\n}\n"},
};

// Joins both stages into one failure message, because a link error can come from either side of
// the interface between them.
std::string Describe(const std::string& vertex, const std::string& fragment)
{
    return "--- vertex ---\n" + vertex + "--- fragment ---\n" + fragment;
}

// The parameter is the OpenGL ES client version. Each test gets a fixture of its own, and with it
// a context of its own.
class FogPatchCompile : public testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // Made before anything else, as the test bodies call GL directly. A skip raised here in
        // SetUp also keeps the body from running, so a machine without a driver reports skipped
        // tests and not failed ones.
        m_GL = std::make_unique<HeadlessGLES>(GetParam());
        if (!m_GL->IsValid())
            GTEST_SKIP() << "no headless OpenGL ES " << GetParam() << " context: " << m_GL->Error()
                         << "; the shader compile tests need Mesa's EGL (libegl-mesa0, libgl1-mesa-dri)";
    }

    // Patches copies of the pair and checks that the result links and
    // exposes the fog uniforms the device looks up.
    void ExpectPatchedPairLinks(const std::string& vertexSource, const std::string& fragmentSource, int fogMode,
                                bool optimized)
    {
        // The patch rewrites its arguments in place. Copies keep the caller's sources unpatched
        // for the next mode and form.
        std::string vertex = vertexSource, fragment = fragmentSource;
        // A failed ASSERT returns from this helper only, so the calling loop still goes on to the
        // remaining modes and forms.
        ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, fogMode, optimized));
        std::string log;
        const unsigned program = m_GL->CompileAndLink(vertex, fragment, log);
        ASSERT_NE(0u, program) << log << Describe(vertex, fragment);
        // Mode 0 declares _vexel_FogParams but computes nothing from it. The linker may drop such
        // a uniform and its location is then -1, so the lookups are checked just for the modes
        // that compute fog.
        if (fogMode >= 1 && fogMode <= 3)
        {
            EXPECT_NE(-1, glGetUniformLocation(program, "_vexel_FogParams")) << Describe(vertex, fragment);
            EXPECT_NE(-1, glGetUniformLocation(program, "_vexel_FogColor")) << Describe(vertex, fragment);
        }
        m_GL->DeleteProgram(program);
    }

    std::unique_ptr<HeadlessGLES> m_GL;
};

TEST_P(FogPatchCompile, EveryExampleLinksInEveryModeAndForm)
{
    // Guards against a run in which every pair was passed over. Client version 2 takes four pairs
    // in 4 modes and 2 forms, which makes 32; version 3 takes all eight, which makes 64.
    int compiled = 0;
    for (const ShaderPair& pair : kExamples)
    {
        if (pair.minClientVersion > GetParam())
            continue;
        SCOPED_TRACE(pair.name);
        std::string log;
        // Linking the untouched pair first tells a broken example from a broken patch. This ASSERT
        // stands in the test body, so it ends the whole test.
        const unsigned unpatched = m_GL->CompileAndLink(pair.vertex, pair.fragment, log);
        ASSERT_NE(0u, unpatched) << "the example itself does not link: " << log;
        m_GL->DeleteProgram(unpatched);
        for (int fogMode = 0; fogMode <= 3; ++fogMode)
        {
            for (bool optimized : {false, true})
            {
                SCOPED_TRACE(testing::Message() << "fog mode " << fogMode << (optimized ? ", optimised" : ", plain"));
                ExpectPatchedPairLinks(pair.vertex, pair.fragment, fogMode, optimized);
                ++compiled;
            }
        }
    }
    EXPECT_GT(compiled, 0);
}

// The optimised form's two extra varying vectors fit exactly when the
// device's limit allows it.
TEST_P(FogPatchCompile, OptimizedFormFitsTheDeviceVaryingLimit)
{
    // Stays 0 if the query fails, which the check below then reports. OpenGL ES 2.0 requires at
    // least 8 varying vectors.
    GLint maxVaryings = 0;
    glGetIntegerv(GL_MAX_VARYING_VECTORS, &maxVaryings);
    ASSERT_GE(maxVaryings, 8);

    // The sum starts from a zero vector so that every varying can be appended in the same way,
    // with a plus sign in front.
    std::string declarations, writes, reads = "vec4(0.0)";
    // Leaves exactly two vectors free. With a limit of 8 this declares v0 to v5, and the two fog
    // vectors bring the total to 8.
    for (int i = 0; i < maxVaryings - 2; ++i)
    {
        const std::string name = "v" + std::to_string(i);
        declarations += "varying mediump vec4 " + name + ";\n";
        // Every varying is both written here and read in the fragment sum, since one that is never
        // read need not take up a vector and the limit would go untested.
        writes += "  " + name + " = _glesVertex * " + std::to_string(i + 1) + ".0;\n";
        reads += " + " + name;
    }
    const std::string vertex = "attribute vec4 _glesVertex;\n" + declarations + "void main ()\n{\n" + writes +
                               "  gl_Position = _glesVertex;\n}\n";
    const std::string fragment = "precision mediump float;\n" + declarations + "void main ()\n{\n  gl_FragColor = " +
                                 reads + ";\n}\n";

    // The text check and the driver have to agree at the limit: the check accepts the pair, and
    // the patched pair then really links.
    ASSERT_TRUE(CanUseOptimizedFogCodeGLES(vertex, maxVaryings));
    ExpectPatchedPairLinks(vertex, fragment, 1, true);

    // One declaration more makes limit - 1 of the shader's own, and the two fog vectors would pass
    // the limit by one. Only the check is asked here; nothing is compiled.
    const std::string oneMore = "varying mediump vec4 extra;\n" + vertex;
    EXPECT_FALSE(CanUseOptimizedFogCodeGLES(oneMore, maxVaryings));
}

// Runs both tests once for each client version. The suffix may hold only letters, digits and
// underscores, as it becomes part of the test name.
INSTANTIATE_TEST_SUITE_P(ClientVersions, FogPatchCompile, testing::Values(2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                             return "GLES" + std::to_string(info.param);
                         });
} // namespace
