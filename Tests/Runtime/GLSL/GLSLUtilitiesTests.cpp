// The GLSL text helpers and the exact text that the fog patch produces.
#include "Runtime/Utilities/GLSLUtilities.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A source, the offset to begin reading at and the version expected from there. A version of 0
// means that no directive was read.
struct VersionCase
{
    const char* source;
    size_t start;
    int version;
};

TEST(ParseGLSLVersion, ReadsOnlyADirectiveThatComesFirst)
{
    // Blanks of any kind, line breaks included, may stand before the directive and between its
    // parts, and the number ends at the first character that is no digit, so "150core" reads as
    // 150. Any other text in front, even a comment or another directive, gives 0. The last two
    // cases show that "first" is counted from the start offset: from 3 the text begins with the
    // directive, from 0 it begins with "abc".
    const VersionCase cases[] = {
        {"#version 300 es\nvoid main(){}", 0, 300},
        {"// x\n#version 300 es", 0, 0},
        {"#  version 300 es", 0, 300},
        {" \t\r\n\v\f#version 100\n", 0, 100},
        {"#\vversion\f310", 0, 310},
        {"#version\n150", 0, 150},
        {"#version 150core", 0, 150},
        {"#version es", 0, 0},
        {"#version", 0, 0},
        {"#versio 100", 0, 0},
        {"#extension GL_OES_standard_derivatives : enable\n#version 100", 0, 0},
        {"version 100", 0, 0},
        {"", 0, 0},
        {"abc#version 120", 3, 120},
        {"abc#version 120", 0, 0},
    };
    for (const VersionCase& c : cases)
        EXPECT_EQ(c.version, ParseGLSLVersion(c.source, c.start)) << '"' << c.source << "\" from " << c.start;
}

// An empty stopsAt means that the position is the end of the source.
struct SkipCase
{
    const char* source;
    size_t start;
    const char* stopsAt;  // the text from the expected position on
};

TEST(SkipGLSLDirectives, StopsWhereTheFirstStatementBegins)
{
    // A lone carriage return ends a directive just as a line feed or the pair of them does, hence
    // "#a\r#b\r\nx" stops at x. In the case with start 2, the offset is the line break after "x;",
    // so the directive on the next line is stepped over and y is left. A # that is not the first
    // mark on its line, as in "a # b", begins no directive.
    const SkipCase cases[] = {
        {"#version 100\n#extension x : enable\n\nvoid main", 0, "void main"},
        {"#a\r#b\r\nx", 0, "x"},
        {"\f#define A 1\n  #define B\n\tuniform vec4 c;", 0, "uniform vec4 c;"},
        {"  precision mediump float;", 0, "precision mediump float;"},
        {"#version 100", 0, ""},
        {"#version 100\n  \n", 0, ""},
        {"", 0, ""},
        {"x;\n#define A\ny", 2, "y"},
        {"a # b", 0, "a # b"},
    };
    for (const SkipCase& c : cases)
    {
        const std::string source = c.source;
        const size_t pos = SkipGLSLDirectives(source, c.start);
        // Has to come before substr, which throws for a position past the end. It also catches
        // npos being returned for a source that holds nothing but directives.
        ASSERT_LE(pos, source.size()) << '"' << c.source << '"';
        // Comparing the remaining text and not an offset keeps the table readable and shows in a
        // failure where the position really landed.
        EXPECT_EQ(c.stopsAt, source.substr(pos)) << '"' << c.source << '"';
    }
}

// The start doubles as the in-out position of the call, and more is the expected return value:
// whether any text follows the statement.
struct StatementCase
{
    const char* source;
    size_t start;
    bool more;
    const char* stopsAt;
};

TEST(SkipUntilStatementEnd, StepsOverTheSemicolonAndLineBreaks)
{
    // Only line breaks are stepped over after the semicolon, so "x; y;" from 0 stops at the space
    // in front of y. From 2 the search finds the last semicolon, nothing follows it, and the
    // result is false. In every false case, also when there is no semicolon at all, the position
    // ends up at the end of the source.
    const StatementCase cases[] = {
        {"a = b;\n\r\nc = d;", 0, true, "c = d;"},
        {"x; y;", 0, true, " y;"},
        {"x; y;", 2, false, ""},
        {"a = b;", 0, false, ""},
        {"a = b;\n\r\n", 0, false, ""},
        {"no statement end", 0, false, ""},
        {"", 0, false, ""},
    };
    for (const StatementCase& c : cases)
    {
        const std::string source = c.source;
        size_t pos = c.start;
        EXPECT_EQ(c.more, SkipUntilStatementEnd(source, pos)) << '"' << c.source << '"';
        ASSERT_LE(pos, source.size());
        EXPECT_EQ(c.stopsAt, source.substr(pos)) << '"' << c.source << '"';
    }
}

// Builds a vertex source with the given number of varying vectors, named from v0 on; a count of 0
// leaves just the main function.
std::string Varyings(int count)
{
    std::string source;
    for (int i = 0; i < count; ++i)
        source += "varying vec4 v" + std::to_string(i) + ";\n";
    return source + "void main() { gl_Position = vec4(0.0); }\n";
}

TEST(CanUseOptimizedFogCodeGLES, NeedsTwoSpareVaryingVectors)
{
    // The rule is declared varyings + 2 <= limit: 6 + 2 fits into 8 while 7 + 2 does not, and
    // without any varyings a limit of 2 is just enough and 1 is too small.
    EXPECT_TRUE(CanUseOptimizedFogCodeGLES(Varyings(6), 8));
    EXPECT_FALSE(CanUseOptimizedFogCodeGLES(Varyings(7), 8));
    EXPECT_TRUE(CanUseOptimizedFogCodeGLES(Varyings(0), 2));
    EXPECT_FALSE(CanUseOptimizedFogCodeGLES(Varyings(0), 1));
    // Only the word followed by a space is counted.
    EXPECT_TRUE(CanUseOptimizedFogCodeGLES("varying\tvec4 a;\nvarying\nvec4 b;\n", 2));
    // The counterpart of the case above: with a space after the word the declaration counts, and 1
    // + 2 is over the limit of 2.
    EXPECT_FALSE(CanUseOptimizedFogCodeGLES("varying vec4 a;\n", 2));
}

// The length is given apart from the name, because the function judges only that many characters
// and the name may go on after them.
struct ArrayCase
{
    const char* name;
    size_t length;
    int arraySize;
    bool isArray;
    bool endsInZeroIndex;
};

TEST(IsShaderParameterArray, ArraySizeOrZeroIndexSuffix)
{
    // A parameter is an array if its size is above 1 or its name ends in "[0]", and the suffix
    // flag is reported independently of the size: "lights" with size 4 is an array without the
    // suffix. A bare "[0]" has no name in front and does not count, nor does another index such as
    // "[1]". With length 9, "lights[0].color" is judged as "lights[0]"; with 15 the suffix is no
    // longer at the end.
    const ArrayCase cases[] = {
        {"lights[0]", 9, 1, true, true},
        {"a[0]", 4, 1, true, true},
        {"[0]", 3, 1, false, false},
        {"lights", 6, 4, true, false},
        {"lights", 6, 1, false, false},
        {"lights[1]", 9, 1, false, false},
        {"lights[0]", 9, 8, true, true},
        {"lights[0].color", 9, 1, true, true},  // only the given length counts
        {"lights[0].color", 15, 1, false, false},
        {"", 0, 0, false, false},
    };
    for (const ArrayCase& c : cases)
    {
        // Starts as the opposite of the expected value, so the check below passes only if the
        // function writes the flag, in the false cases too.
        bool endsInZeroIndex = !c.endsInZeroIndex;
        EXPECT_EQ(c.isArray, IsShaderParameterArray(c.name, c.length, c.arraySize, &endsInZeroIndex))
            << c.name << " length " << c.length;
        EXPECT_EQ(c.endsInZeroIndex, endsInZeroIndex) << c.name << " length " << c.length;
        // The flag argument may be left out, and the answer must not depend on it.
        EXPECT_EQ(c.isArray, IsShaderParameterArray(c.name, c.length, c.arraySize)) << c.name;
    }
}

// The start is an offset into the target; text before it must come through unchanged.
struct ReplaceCase
{
    const char* target;
    const char* search;
    const char* replacement;
    size_t start;
    const char* result;
};

TEST(ReplaceString, ReplacesEveryOccurrenceFromTheStartOn)
{
    // In "abcabc" the b at 1 lies before the start of 2, so only the one at 4 is replaced. An
    // occurrence has to begin at or after the start, which is why "abab" searched from 1 keeps its
    // text. An empty search string matches nothing here; it would otherwise be found at every
    // position without end.
    const ReplaceCase cases[] = {
        {"one two one", "one", "three", 0, "three two three"},
        {"aaa", "a", "aa", 0, "aaaaaa"},  // a replacement is not searched again
        {"abcabc", "b", "X", 2, "abcaXc"},
        {"abcabc", "", "X", 0, "abcabc"},
        {"xx", "x", "", 0, ""},
        {"abab", "abab", "c", 1, "abab"},
        {"", "a", "b", 0, ""},
        {"gl_FragColor; gl_FragColor;", "gl_FragColor", "_patchFragColor", 0, "_patchFragColor; _patchFragColor;"},
    };
    for (const ReplaceCase& c : cases)
    {
        // The replacement is made in place, so each of the two overloads, one taking std::string
        // and one taking C strings, gets a fresh copy of the target.
        std::string fromString = c.target;
        replace_string(fromString, c.search, std::string(c.replacement), c.start);
        EXPECT_EQ(c.result, fromString) << c.target << " / " << c.search;
        std::string fromCString = c.target;
        replace_string(fromCString, c.search, c.replacement, c.start);
        EXPECT_EQ(c.result, fromCString) << c.target << " / " << c.search;
    }
}

// The fog interface texts, written out as the patch must produce them.
const char kVertexPlainVarying[] = "uniform highp vec4 _vexel_FogParams;\nvarying lowp float _vexel_FogVar;\n";
// The varying has to match the vertex text in name and type or the pair does not link. In the
// plain form the fragment stage does the blending, so the fog colour is declared here and the fog
// parameters only in the vertex stage.
const char kFragmentPlainVarying[] = "uniform lowp vec4 _vexel_FogColor;\nvarying lowp float _vexel_FogVar;\n";
// The same interface for the newer shading language, where the vertex stage writes an out and the
// fragment stage reads an in of the same name.
const char kVertexPlainInOut[] = "uniform highp vec4 _vexel_FogParams;\nout lowp float _vexel_FogVar;\n";
const char kFragmentPlainInOut[] = "uniform lowp vec4 _vexel_FogColor;\nin lowp float _vexel_FogVar;\n";
// The optimised form moves the fog colour into the vertex stage, which hands on the colour already
// multiplied by its share. That is why it needs two varying vectors where the plain form needs one
// float.
const char kVertexOptimizedVarying[] =
    "uniform highp vec4 _vexel_FogParams;\nuniform lowp vec4 _vexel_FogColor;\n"
    "varying lowp vec4 _vexel_FogColorPreMul;\nvarying lowp vec4 _vexel_FogVar;\n";
// No uniforms at all: everything the final write needs arrives through the two varyings.
const char kFragmentOptimizedVarying[] = "varying lowp vec4 _vexel_FogColorPreMul;\nvarying lowp vec4 _vexel_FogVar;\n";
const char kVertexOptimizedInOut[] =
    "uniform highp vec4 _vexel_FogParams;\nuniform lowp vec4 _vexel_FogColor;\n"
    "out lowp vec4 _vexel_FogColorPreMul;\nout lowp vec4 _vexel_FogVar;\n";
const char kFragmentOptimizedInOut[] = "in lowp vec4 _vexel_FogColorPreMul;\nin lowp vec4 _vexel_FogVar;\n";

const char kLinearPlain[] =
    "  _vexel_FogVar = clamp (_vexel_FogParams.z * gl_Position.z + _vexel_FogParams.w, 0.0, 1.0);\n";
// With _vexel_FogParams.y at 0.5, a gl_Position.z of 2 gives _patchFog = 1 and a factor of
// exp2(-1) = 0.5.
const char kExpPlain[] =
    "  float _patchFog = _vexel_FogParams.y * gl_Position.z;\n  _vexel_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n";
// Reads the x component where the simple exponential reads y, and squares the product: 0.5 * 4 =
// 2, squared 4, and exp2(-4) = 0.0625.
const char kExp2Plain[] =
    "  float _patchFog = _vexel_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n"
    "  _vexel_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n";
// Setting the factor's alpha to 1 protects the shader's own alpha: the fog colour's alpha is
// multiplied by 1 - 1 = 0, so the final write computes alpha * 1 + 0. For the colour channels a
// factor of 0.75 leaves a quarter of the fog colour in _vexel_FogColorPreMul.
const char kLinearOptimized[] =
    "  _vexel_FogVar = vec4(clamp (_vexel_FogParams.z * gl_Position.z + _vexel_FogParams.w, 0.0, 1.0)); "
    "_vexel_FogVar.a = 1.0;\n  _vexel_FogColorPreMul = _vexel_FogColor * (vec4(1.0)-_vexel_FogVar);\n";
const char kExpOptimized[] =
    "  float _patchFog = _vexel_FogParams.y * gl_Position.z;\n"
    "  _vexel_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _vexel_FogVar.a = 1.0;\n"
    "  _vexel_FogColorPreMul = _vexel_FogColor * (vec4(1.0)-_vexel_FogVar);\n";
const char kExp2Optimized[] =
    "  float _patchFog = _vexel_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n"
    "  _vexel_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _vexel_FogVar.a = 1.0;\n"
    "  _vexel_FogColorPreMul = _vexel_FogColor * (vec4(1.0)-_vexel_FogVar);\n";

// Goes directly behind the opening brace of main, hence the line break in front. The shader's own
// line break after the brace stays, which is why the expected texts show an empty line here.
const char kPatchDeclaration[] = "\nlowp vec4 _patchFragColor;\n";

// The single write that closes main in the plain form, with the real output's name passed in. Only
// rgb is mixed, so alpha reaches the output as the shader computed it. With a factor of 0.75, a
// colour of 0.4 and fog of 0.8 give 0.3 + 0.2 = 0.5.
std::string PlainWrite(const std::string& output)
{
    return "\n  _patchFragColor.rgb = mix (_vexel_FogColor.rgb, _patchFragColor.rgb, _vexel_FogVar); " + output +
           " = _patchFragColor;\n";
}

// The same blend as one multiplication and one addition, as the fog's share was worked out in the
// vertex stage. Alpha needs no special care here because the vertex text sets the factor's alpha
// to 1.
std::string OptimizedWrite(const std::string& output)
{
    return "\n  " + output + " = _patchFragColor * _vexel_FogVar + _vexel_FogColorPreMul;\n";
}

// The sources before patching and the full texts expected after it. They are std::string, unlike
// the fields of the other tables, since the cases join them from pieces.
struct PatchCase
{
    // Also becomes the test's name, so it must be unique among the cases and made of letters,
    // digits and underscores.
    const char* name;
    std::string vertex, fragment;
    int fogMode;
    bool optimized;
    std::string patchedVertex, patchedFragment;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PatchCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const PatchCase& c, std::ostream* os)
{
    *os << c.name;
}

// Needs no set-up; it exists to carry the parameter type.
class PatchShaderFogText : public testing::TestWithParam<PatchCase>
{
};

TEST_P(PatchShaderFogText, ProducesTheExactText)
{
    const PatchCase& c = GetParam();
    // The parameter is const and the patch edits in place, so it works on copies.
    std::string vertex = c.vertex, fragment = c.fragment;
    ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, c.fogMode, c.optimized));
    EXPECT_EQ(c.patchedVertex, vertex);
    EXPECT_EQ(c.patchedFragment, fragment);
}

// Left open on purpose: each case adds the closing brace, and the expected text can then put the
// fog computation between the gl_Position statement and whatever follows it.
const std::string kVertex100 = "#version 100\nattribute vec4 pos;\nvoid main() {\n  gl_Position = pos;\n";
const std::string kVertex300 = "#version 300 es\nin vec4 pos;\nvoid main() {\n  gl_Position = pos;\n";

// All expected texts share one layout. The interface goes after the leading directives, as
// #version has to stay in front of any declaration. The vertex stage gets its computation right
// after the gl_Position statement. In the fragment stage the writes to the chosen output go to
// _patchFragColor, and one final write at the end of main passes the fogged colour on.
INSTANTIATE_TEST_SUITE_P(
    Forms, PatchShaderFogText,
    testing::Values(
        PatchCase{"PlainVaryingLinear",
                  kVertex100 + "}\n",
                  "#version 100\nvoid main() {\n  gl_FragColor = vec4(1.0);\n}\n",
                  1, false,
                  "#version 100\n" + std::string(kVertexPlainVarying) +
                      "attribute vec4 pos;\nvoid main() {\n  gl_Position = pos;\n" + kLinearPlain + "}\n",
                  "#version 100\n" + std::string(kFragmentPlainVarying) + "void main() {" + kPatchDeclaration +
                      "\n  _patchFragColor = vec4(1.0);" + PlainWrite("gl_FragColor") + "\n}\n"},
        PatchCase{"PlainInOutExponential",
                  kVertex300 + "}\n",
                  "#version 300 es\nprecision mediump float;\nout vec4 _glesFragColor;\nvoid main()\n{\n"
                  "  _glesFragColor = vec4(1.0);\n}",
                  2, false,
                  "#version 300 es\n" + std::string(kVertexPlainInOut) +
                      "in vec4 pos;\nvoid main() {\n  gl_Position = pos;\n" + kExpPlain + "}\n",
                  "#version 300 es\n" + std::string(kFragmentPlainInOut) +
                      "precision mediump float;\nout vec4 _glesFragColor;\nvoid main()\n{" + kPatchDeclaration +
                      "\n  _patchFragColor = vec4(1.0);" + PlainWrite("_glesFragColor") + "\n}"},
        // A shading-language-3 output of the shader's own name: only whole
        // uses of the name are redirected, not names that begin with it,
        // and an input of another stage's name is left alone.
        PatchCase{"PlainInOutDeclaredOutput",
                  kVertex300 + "}\n",
                  "#version 300 es\nin lowp vec4 xlv_uv;\nlayout(location = 0) out lowp vec4 xlv_color;\n"
                  "void main() {\n  lowp vec4 xlv_color2 = xlv_uv;\n  xlv_color = xlv_color2;\n}\n",
                  1, false,
                  "#version 300 es\n" + std::string(kVertexPlainInOut) +
                      "in vec4 pos;\nvoid main() {\n  gl_Position = pos;\n" + kLinearPlain + "}\n",
                  "#version 300 es\n" + std::string(kFragmentPlainInOut) +
                      "in lowp vec4 xlv_uv;\nlayout(location = 0) out lowp vec4 xlv_color;\nvoid main() {" +
                      kPatchDeclaration + "\n  lowp vec4 xlv_color2 = xlv_uv;\n  _patchFragColor = xlv_color2;" +
                      PlainWrite("xlv_color") + "\n}\n"},
        PatchCase{"PlainVaryingSquaredExponential",
                  kVertex100 + "}\n",
                  "void main() {\n  gl_FragData[0] = vec4(1.0);\n}\n",
                  3, false,
                  "#version 100\n" + std::string(kVertexPlainVarying) +
                      "attribute vec4 pos;\nvoid main() {\n  gl_Position = pos;\n" + kExp2Plain + "}\n",
                  std::string(kFragmentPlainVarying) + "void main() {" + kPatchDeclaration +
                      "\n  _patchFragColor = vec4(1.0);" + PlainWrite("gl_FragData[0]") + "\n}\n"},
        PatchCase{"OptimizedVaryingLinear",
                  kVertex100 + "}\n",
                  "#version 100\nvoid main() {\n  gl_FragColor = vec4(1.0);\n}\n",
                  1, true,
                  "#version 100\n" + std::string(kVertexOptimizedVarying) +
                      "attribute vec4 pos;\nvoid main() {\n  gl_Position = pos;\n" + kLinearOptimized + "}\n",
                  "#version 100\n" + std::string(kFragmentOptimizedVarying) + "void main() {" + kPatchDeclaration +
                      "\n  _patchFragColor = vec4(1.0);" + OptimizedWrite("gl_FragColor") + "\n}\n"},
        PatchCase{"OptimizedVaryingExponential",
                  kVertex100 + "}\n",
                  "#version 100\nvoid main() {\n  gl_FragColor = vec4(1.0);\n}\n",
                  2, true,
                  "#version 100\n" + std::string(kVertexOptimizedVarying) +
                      "attribute vec4 pos;\nvoid main() {\n  gl_Position = pos;\n" + kExpOptimized + "}\n",
                  "#version 100\n" + std::string(kFragmentOptimizedVarying) + "void main() {" + kPatchDeclaration +
                      "\n  _patchFragColor = vec4(1.0);" + OptimizedWrite("gl_FragColor") + "\n}\n"},
        PatchCase{"OptimizedInOutSquaredExponential",
                  kVertex300 + "}\n",
                  "#version 300 es\nprecision mediump float;\nout vec4 _glesFragData[1];\nvoid main()\n{\n"
                  "  _glesFragData[0] = vec4(1.0);\n}\n",
                  3, true,
                  "#version 300 es\n" + std::string(kVertexOptimizedInOut) +
                      "in vec4 pos;\nvoid main() {\n  gl_Position = pos;\n" + kExp2Optimized + "}\n",
                  "#version 300 es\n" + std::string(kFragmentOptimizedInOut) +
                      "precision mediump float;\nout vec4 _glesFragData[1];\nvoid main()\n{" + kPatchDeclaration +
                      "\n  _patchFragColor = vec4(1.0);" + OptimizedWrite("_glesFragData[0]") + "\n}\n"},
        // Any other mode adds the interface but no computation.
        PatchCase{"NoFogMode",
                  kVertex100 + "}\n",
                  "void main() {\n  gl_FragColor = vec4(1.0);\n}\n",
                  0, false,
                  "#version 100\n" + std::string(kVertexPlainVarying) +
                      "attribute vec4 pos;\nvoid main() {\n  gl_Position = pos;\n}\n",
                  std::string(kFragmentPlainVarying) + "void main() {" + kPatchDeclaration +
                      "\n  _patchFragColor = vec4(1.0);" + PlainWrite("gl_FragColor") + "\n}\n"},
        // The plain form takes the version of the fragment source...
        PatchCase{"PlainReadsFragmentVersion",
                  kVertex300 + "}\n",
                  "#version 100\nvoid main() {\n  gl_FragColor = vec4(1.0);\n}\n",
                  1, false,
                  "#version 300 es\n" + std::string(kVertexPlainVarying) +
                      "in vec4 pos;\nvoid main() {\n  gl_Position = pos;\n" + kLinearPlain + "}\n",
                  "#version 100\n" + std::string(kFragmentPlainVarying) + "void main() {" + kPatchDeclaration +
                      "\n  _patchFragColor = vec4(1.0);" + PlainWrite("gl_FragColor") + "\n}\n"},
        // ...the optimised form that of the vertex source.
        PatchCase{"OptimizedReadsVertexVersion",
                  kVertex300 + "}\n",
                  "#version 100\nvoid main() {\n  gl_FragColor = vec4(1.0);\n}\n",
                  1, true,
                  "#version 300 es\n" + std::string(kVertexOptimizedInOut) +
                      "in vec4 pos;\nvoid main() {\n  gl_Position = pos;\n" + kLinearOptimized + "}\n",
                  "#version 100\n" + std::string(kFragmentOptimizedInOut) + "void main() {" + kPatchDeclaration +
                      "\n  _patchFragColor = vec4(1.0);" + OptimizedWrite("gl_FragColor") + "\n}\n"},
        // Both writes are redirected; the final write goes before the
        // character in front of the last closing brace.
        PatchCase{"TwoWritesInNestedBlocks",
                  kVertex100 + "  pos.x;\n}\n",
                  "varying lowp vec4 c;\nvoid main() {\n  gl_FragColor = c;\n  if (c.a < 0.5) {\n"
                  "    gl_FragColor = c * 0.5;\n  }\n}",
                  1, false,
                  "#version 100\n" + std::string(kVertexPlainVarying) +
                      "attribute vec4 pos;\nvoid main() {\n  gl_Position = pos;\n" + kLinearPlain + "  pos.x;\n}\n",
                  std::string(kFragmentPlainVarying) + "varying lowp vec4 c;\nvoid main() {" + kPatchDeclaration +
                      "\n  _patchFragColor = c;\n  if (c.a < 0.5) {\n    _patchFragColor = c * 0.5;\n  }" +
                      PlainWrite("gl_FragColor") + "\n}"},
        // "main" inside another name is not the main function.
        PatchCase{"MainIsFoundAsAWholeName",
                  kVertex100 + "}\n",
                  "lowp vec4 domainTint(lowp vec4 c) { return c; }\nvoid main () {\n  gl_FragColor = domainTint(vec4(1.0));\n}\n",
                  1, false,
                  "#version 100\n" + std::string(kVertexPlainVarying) +
                      "attribute vec4 pos;\nvoid main() {\n  gl_Position = pos;\n" + kLinearPlain + "}\n",
                  std::string(kFragmentPlainVarying) +
                      "lowp vec4 domainTint(lowp vec4 c) { return c; }\nvoid main () {" + kPatchDeclaration +
                      "\n  _patchFragColor = domainTint(vec4(1.0));" + PlainWrite("gl_FragColor") + "\n}\n"},
        // The output names are tried in a fixed order, not by position.
        PatchCase{"OutputNameOrder",
                  kVertex100 + "}\n",
                  "void main() {\n  gl_FragColor = vec4(0.0);\n  gl_FragData[0] = vec4(1.0);\n}\n",
                  1, false,
                  "#version 100\n" + std::string(kVertexPlainVarying) +
                      "attribute vec4 pos;\nvoid main() {\n  gl_Position = pos;\n" + kLinearPlain + "}\n",
                  std::string(kFragmentPlainVarying) + "void main() {" + kPatchDeclaration +
                      "\n  gl_FragColor = vec4(0.0);\n  _patchFragColor = vec4(1.0);" + PlainWrite("gl_FragData[0]") +
                      "\n}\n"}),
    [](const testing::TestParamInfo<PatchCase>& info) { return std::string(info.param.name); });

TEST(PatchShaderFog, VersionBoundaryIs150)
{
    // One version just below the boundary, the boundary itself and one well above it. Both stages
    // carry the same version, so it does not matter here which of them the patch reads.
    for (int version : {140, 150, 300})
    {
        std::string vertex = "#version " + std::to_string(version) + "\nvoid main() { gl_Position = vec4(0.0); }\n";
        std::string fragment = "#version " + std::to_string(version) + "\nvoid main() { gl_FragColor = vec4(1.0); }\n";
        ASSERT_TRUE(PatchShaderFogGLES(vertex, fragment, 1, false));
        const bool inOut = version >= 150;
        // Searching for the interface text is enough here, as the exact layout is covered by the
        // cases above. The two forms differ in the storage word, so finding the expected one shows
        // which was chosen.
        EXPECT_NE(std::string::npos, vertex.find(inOut ? kVertexPlainInOut : kVertexPlainVarying)) << version;
        EXPECT_NE(std::string::npos, fragment.find(inOut ? kFragmentPlainInOut : kFragmentPlainVarying)) << version;
    }
}

// The name only labels a failure message; the expected result is false for every entry.
struct FailureCase
{
    const char* name;
    const char* vertex;
    const char* fragment;
};

TEST(PatchShaderFog, FailsWhenTheSourcesCannotBePatched)
{
    // Sources that can be patched, paired with a faulty partner so that a failure can come from
    // one side only.
    const char* const goodVertex = "void main() {\n  gl_Position = vec4(0.0);\n}\n";
    const char* const goodFragment = "void main() {\n  gl_FragColor = vec4(1.0);\n}\n";
    // Some of the faults are easily taken for valid input. A gl_Position statement with nothing
    // but line breaks after it leaves no place for the computation, as SkipUntilStatementEnd
    // reports false there. "domain" contains main but is another name. In the last case the only
    // closing brace belongs to f and stands before main, so it must not be taken for the end of
    // main's body.
    const FailureCase cases[] = {
        {"no gl_Position", "void main() {\n  gl_PointSize = 1.0;\n}\n", goodFragment},
        {"gl_Position statement is the last text", "void main() {\n  gl_Position = p;", goodFragment},
        {"only line breaks after gl_Position", "gl_Position = p;\r\n\n", goodFragment},
        {"gl_Position statement never ends", "void main() {\n  gl_Position = p\n", goodFragment},
        {"no output name", goodVertex, "void main() {\n  gl_FragDepth = 1.0;\n}\n"},
        {"300 es without a colour output", "#version 300 es\nvoid main() {\n  gl_Position = vec4(0.0);\n}\n",
         "#version 300 es\nout highp float depthOut;\nvoid main() {\n  depthOut = 1.0;\n}\n"},
        {"an output declared in a function is no file-scope output",
         "#version 300 es\nvoid main() {\n  gl_Position = vec4(0.0);\n}\n",
         "#version 300 es\nvoid f() { out lowp vec4 c; }\nvoid main() {\n  f();\n}\n"},
        {"no main function", goodVertex, "void domain() {\n  gl_FragColor = vec4(1.0);\n}\n"},
        {"main without a body", goodVertex, "void main();\ngl_FragColor"},
        {"main body never closed", goodVertex, "void f() {}\nvoid main() {\n  gl_FragColor = vec4(1.0);\n"},
    };
    for (const FailureCase& c : cases)
    {
        // Both forms have to refuse, since they read the version from different stages and insert
        // different texts.
        for (bool optimized : {false, true})
        {
            // Fresh copies for each form, because a refused patch may already have changed one of
            // the texts. Nothing is checked about their contents after a failure, so callers
            // should not count on them being unchanged.
            std::string vertex = c.vertex, fragment = c.fragment;
            EXPECT_FALSE(PatchShaderFogGLES(vertex, fragment, 1, optimized)) << c.name;
        }
    }
}
} // namespace
