// The Facetry scanner: keywords of every scanner mode, numbers, bracketed
// names, strings, comments, line counting and the directives.
#include <gtest/gtest.h>

#include "Tests/External/facetry/Library/LexerTestSupport.h"

namespace
{
// Renders a token list for failure messages. A token prints as its kind, then ":text", ":number"
// and "=integer" where they apply, then a blank, so Num(1.5f) ends in ":1.500000 ". An empty text
// and a zero integer are left out: the operand of "ColorMask 0" prints as its bare kind. The line
// is not printed, just as the token comparison ignores it.
std::string Describe(const std::vector<ScannedToken>& tokens)
{
    std::string text;
    for (const ScannedToken& token : tokens)
        text += std::to_string(token.kind) + (token.text.empty() ? "" : ":" + token.text) +
                (token.kind == TOK_NUMBER ? ":" + std::to_string(token.number) : "") +
                (token.integer != 0 ? "=" + std::to_string(token.integer) : "") + " ";
    return text;
}

// One text and its full token sequence. The vectors are compared whole, so an extra or missing
// token fails the case as much as a wrong one.
struct TokenCase
{
    // Ends at its first zero byte when it is turned into a string for Scan, which is why the zero
    // byte has a test of its own further down.
    const char* text;
    // Leaves out the end token, which Scan drops. The line stays 0 in these tokens because
    // equality does not look at it.
    std::vector<ScannedToken> expected;
};

class ScannerTokens : public testing::TestWithParam<TokenCase>
{
};

// Kind, text, number and integer must match token by token. Numbers are compared exactly as
// floats.
TEST_P(ScannerTokens, GivesTheTokens)
{
    // Scan sets the lexer up and tears it down on each call, and the cases rely on that: every
    // text is expected to begin in the main mode, whatever mode the previous one ended in.
    const std::vector<ScannedToken> tokens = Scan(GetParam().text);
    EXPECT_EQ(tokens, GetParam().expected) << GetParam().text << " gave " << Describe(tokens);
}

// Many rows repeat a word to show that its token depends on what came before it. In "ZTest LEqual
// LEqual" the first LEqual is the operand with value 4 and ends the operand words, so the second
// is a plain identifier. Colour mask letters add up in any order: RGB is 14 and A is 1, so "gbAr"
// is 15. Attributes count from 13, so ATTR15 is 13 + 15 = 28, while ATTR16 is past the last one
// and stays an identifier.
INSTANTIATE_TEST_SUITE_P(
    Text, ScannerTokens,
    testing::Values(
        // Keywords ignore case; identifier characters after one make an identifier.
        TokenCase{"Shader SHADER sHaDeR", {Tok(TOK_SHADER), Tok(TOK_SHADER), Tok(TOK_SHADER)}},
        TokenCase{"Shaders Shader2 _Shader", {Ident("Shaders"), Ident("Shader2"), Ident("_Shader")}},
        TokenCase{"#pragma #LINEx", {Ident("#pragma"), Ident("#LINEx")}},
        // Numbers: optional minus, no exponent, no plus.
        TokenCase{"1.5e-3", {Num(1.5f), Ident("e"), Num(-3)}},
        TokenCase{"-.5 1. .25 007", {Num(-0.5f), Num(1), Num(0.25f), Num(7)}},
        TokenCase{"--1", {Char('-'), Num(-1)}},
        TokenCase{"+1", {Char('+'), Num(1)}},
        TokenCase{"1e5", {Num(1), Ident("e5")}},
        // Bracketed names.
        TokenCase{"[_MainTex] [Foo(1, 2).x] [#x]",
                  {Text(TOK_BRACKETED, "_MainTex"), Text(TOK_BRACKETED, "Foo(1, 2).x"), Text(TOK_BRACKETED, "#x")}},
        TokenCase{"[ _MainTex ]", {Char('['), Ident("_MainTex"), Char(']')}},
        TokenCase{"[]", {Char('['), Char(']')}},
        TokenCase{"[a-b]", {Char('['), Ident("a"), Char('-'), Ident("b"), Char(']')}},
        TokenCase{"[1a]", {Char('['), Num(1), Ident("a"), Char(']')}},
        // Strings keep everything between the quotes; an open quote is a character.
        TokenCase{"\"a // b\" \"\"", {Text(TOK_STRING, "a // b"), Text(TOK_STRING, "")}},
        TokenCase{"\"open", {Char('"'), Ident("open")}},
        // Comparisons are keywords only right after ZTest or AlphaTest.
        TokenCase{"ZTest LEqual LEqual", {Tok(TOK_ZTEST), Int(TOK_COMPARE_FUNCTION, 4), Ident("LEqual")}},
        TokenCase{"AlphaTest Greater 0.5", {Tok(TOK_ALPHATEST), Int(TOK_COMPARE_FUNCTION, 5), Num(0.5f)}},
        // Any operand ends the operand words: a property, On or Off too.
        TokenCase{"ZTest [_ZT] Less", {Tok(TOK_ZTEST), Text(TOK_BRACKETED, "_ZT"), Ident("Less")}},
        TokenCase{"AlphaTest Off Less", {Tok(TOK_ALPHATEST), Tok(TOK_OFF), Ident("Less")}},
        // Colour masks.
        TokenCase{"ColorMask RGB", {Tok(TOK_COLORMASK), Int(TOK_COLOR_MASK, 14)}},
        TokenCase{"ColorMask 0", {Tok(TOK_COLORMASK), Int(TOK_COLOR_MASK, 0)}},
        TokenCase{"ColorMask A", {Tok(TOK_COLORMASK), Int(TOK_COLOR_MASK, 1)}},
        TokenCase{"ColorMask gbAr", {Tok(TOK_COLORMASK), Int(TOK_COLOR_MASK, 15)}},
        TokenCase{"ColorMask [_M] RGB", {Tok(TOK_COLORMASK), Text(TOK_BRACKETED, "_M"), Ident("RGB")}},
        TokenCase{"ColorMask Off A", {Tok(TOK_COLORMASK), Tok(TOK_OFF), Ident("A")}},
        // Channels: "Color" is a channel right after Bind, a keyword after that.
        TokenCase{"Bind \"c\", Color Color",
                  {Tok(TOK_BIND), Text(TOK_STRING, "c"), Char(','), Int(TOK_VERTEX_COMPONENT, 2), Tok(TOK_COLOR)}},
        TokenCase{"Bind ATTR16 ATTR15", {Tok(TOK_BIND), Ident("ATTR16"), Int(TOK_VERTEX_COMPONENT, 28)}},
        // A texture dimension enters the stage mode until "}".
        TokenCase{"2D Color } Color", {Int(TOK_TEXTURE_DIMENSION, 2), Ident("Color"), Char('}'), Tok(TOK_COLOR)}},
        TokenCase{"Cull Back Cull Front Cull Off",
                  {Tok(TOK_CULL), Int(TOK_CULL_MODE, 2), Tok(TOK_CULL), Int(TOK_CULL_MODE, 1), Tok(TOK_CULL), Tok(TOK_OFF)}},
        // Combiner sources: two-word sources take exactly one blank.
        TokenCase{"SetTexture [_T] { combine previous alpha * texture Double }",
                  {Tok(TOK_SETTEXTURE), Text(TOK_BRACKETED, "_T"), Char('{'), Tok(TOK_COMBINE),
                   Int(TOK_COMBINER_SOURCE, 4), Char('*'), Int(TOK_COMBINER_SOURCE, 1), Tok(TOK_DOUBLE), Char('}')}},
        TokenCase{"SetTexture combine previous  alpha",
                  {Tok(TOK_SETTEXTURE), Tok(TOK_COMBINE), Int(TOK_COMBINER_SOURCE, 0), Ident("alpha")}},
        TokenCase{"SetTexture one - texture\talpha",
                  {Tok(TOK_SETTEXTURE), Tok(TOK_ONE), Char('-'), Int(TOK_COMBINER_SOURCE, 1), Ident("alpha")}},
        // Fog and stencil blocks end their mode at "}".
        TokenCase{"Fog { Mode Exp2 Cull } Cull",
                  {Tok(TOK_FOG), Char('{'), Tok(TOK_MODE), Int(TOK_FOG_MODE, 3), Ident("Cull"), Char('}'), Tok(TOK_CULL)}},
        TokenCase{"Stencil { Pass Replace } Pass",
                  {Tok(TOK_STENCIL), Char('{'), Tok(TOK_STENCIL_PASS), Int(TOK_STENCIL_OPERATION, 2), Char('}'),
                   Tok(TOK_PASS)}},
        // ColorMaterial drops everything up to its operand.
        TokenCase{"ColorMaterial foo } \"x\" Emission Cull",
                  {Tok(TOK_COLORMATERIAL), Int(TOK_COLOR_MATERIAL_MODE, 1), Tok(TOK_CULL)}},
        // Comments, nested.
        TokenCase{"/* a /* b */ c */ x", {Ident("x")}},
        TokenCase{"a// comment\nb", {Ident("a"), Ident("b")}},
        TokenCase{"a/**/b/***/c", {Ident("a"), Ident("b"), Ident("c")}}));

// A zero byte in the text must not look like the end of input. Scan stops at kind 0, so if the
// byte were reported that way, b would never be reached and there would be one token instead of
// three.
TEST(Scanner, ZeroByteInsideTheTextIsAnInvalidToken)
{
    // The explicit length 3 keeps the byte and the b after it; a string built from the literal
    // alone would stop after "a".
    const std::vector<ScannedToken> tokens = Scan(std::string("a\0b", 3));
    ASSERT_EQ(tokens.size(), 3u);
    // Only the kind is checked, since Scan copies no value for this kind. The following b shows
    // that scanning goes on after the invalid token.
    EXPECT_EQ(tokens[1].kind, TOK_YYUNDEF);
    EXPECT_EQ(tokens[2], Ident("b"));
}

// One keyword in each scanner mode: the text before it enters the mode.
struct ModeKeyword
{
    // Must be spelled exactly as in EnterMode, where any name that is not matched gets the
    // ColorMaterial prefix.
    const char* mode;
    // May hold two words, such as "texture alpha", as long as they scan to a single token, because
    // only the last token is checked.
    const char* word;
    // TOK_IDENTIFIER here states that the word is no keyword in that mode.
    int kind;
    // Stays 0 for kinds without an integer operand, as Scan fills the field just for the kinds in
    // HasIntegerValue. It can also be a real operand value, as with the blend factor Zero.
    int integer;
};

// Gives the text that brings the scanner into a mode. The prefixes end in a blank so that the word
// appended to them is scanned on its own and does not run together with the mode's keyword.
const char* EnterMode(const std::string& mode)
{
    // The main mode needs no prefix because scanning starts in it.
    if (mode == "Main") return "";
    if (mode == "Stage") return "SetTexture ";
    if (mode == "Fog") return "Fog ";
    if (mode == "Stencil") return "Stencil ";
    // Takes two words: TexGen is reached here by way of the stage mode, which SetTexture enters.
    if (mode == "TexGen") return "SetTexture TexGen ";
    if (mode == "Channel") return "Bind ";
    if (mode == "Compare") return "ZTest ";
    if (mode == "ColorMask") return "ColorMask ";
    // Serves the ColorMaterial rows and also any name not listed above.
    return "ColorMaterial ";
}

class ScannerModeKeywords : public testing::TestWithParam<ModeKeyword>
{
};

// Looks at the last token only, so the prefix may yield any number of tokens of its own. Its text
// is not compared: a row expecting an identifier checks just that the word was not taken as a
// keyword.
TEST_P(ScannerModeKeywords, ScanInTheirMode)
{
    const ModeKeyword& keyword = GetParam();
    // For the row TexGen and CubeNormal this scans "SetTexture TexGen CubeNormal", and the third
    // token must be the texgen mode with value 5.
    const std::vector<ScannedToken> tokens = Scan(std::string(EnterMode(keyword.mode)) + keyword.word);
    // Stops the test before back() is called on an empty vector.
    ASSERT_FALSE(tokens.empty());
    const ScannedToken& last = tokens.back();
    EXPECT_EQ(last.kind, keyword.kind) << keyword.mode << " " << keyword.word;
    EXPECT_EQ(last.integer, keyword.integer) << keyword.mode << " " << keyword.word;
}

// The same word can mean different things by mode. Zero is blend factor 0 in the main mode but
// stencil operation 1 in a stencil block; Never is an identifier in the main mode but comparison 1
// after ZTest; Off is fog mode 0 in a fog block but a plain keyword after ColorMask. Some words
// share a value: ConstantColor and ConstantAlpha give 1 like One, and their OneMinus forms give 0
// like Zero. A combiner source followed by alpha is 4 above the plain one, so texture goes from 1
// to 5. In BARG0 the 0 adds nothing to the four letters, leaving 15.
const ModeKeyword kModeKeywords[] = {
    {"Main", "Properties", TOK_PROPERTIES, 0}, {"Main", "Range", TOK_RANGE, 0}, {"Main", "SubShader", TOK_SUBSHADER, 0},
    {"Main", "Category", TOK_CATEGORY, 0}, {"Main", "Fallback", TOK_FALLBACK, 0},
    {"Main", "Dependency", TOK_DEPENDENCY, 0}, {"Main", "CustomEditor", TOK_CUSTOMEDITOR, 0},
    {"Main", "GrabPass", TOK_GRABPASS, 0}, {"Main", "UsePass", TOK_USEPASS, 0}, {"Main", "Tags", TOK_TAGS, 0},
    {"Main", "LOD", TOK_LOD, 0}, {"Main", "Name", TOK_NAME, 0}, {"Main", "True", TOK_ON, 0},
    {"Main", "False", TOK_OFF, 0}, {"Main", "ZWrite", TOK_ZWRITE, 0}, {"Main", "AlphaToMask", TOK_ALPHATOMASK, 0},
    {"Main", "BlendOp", TOK_BLENDOP, 0}, {"Main", "Offset", TOK_OFFSET, 0}, {"Main", "Lighting", TOK_LIGHTING, 0},
    {"Main", "SeparateSpecular", TOK_SEPARATESPECULAR, 0}, {"Main", "Material", TOK_MATERIAL, 0},
    {"Main", "Ambient", TOK_AMBIENT, 0}, {"Main", "Diffuse", TOK_DIFFUSE, 0}, {"Main", "Specular", TOK_SPECULAR, 0},
    {"Main", "Emission", TOK_EMISSION, 0}, {"Main", "Shininess", TOK_SHININESS, 0},
    {"Main", "BindChannels", TOK_BINDCHANNELS, 0}, {"Main", "Program", TOK_PROGRAM, 0},
    {"Main", "SubProgram", TOK_SUBPROGRAM, 0}, {"Main", "GpuProgramID", TOK_GPUPROGRAMID, 0},
    {"Main", "Zero", TOK_BLEND_FACTOR, 0}, {"Main", "One", TOK_BLEND_FACTOR, 1},
    {"Main", "DstColor", TOK_BLEND_FACTOR, 2}, {"Main", "SrcColor", TOK_BLEND_FACTOR, 3},
    {"Main", "OneMinusDstColor", TOK_BLEND_FACTOR, 4}, {"Main", "SrcAlpha", TOK_BLEND_FACTOR, 5},
    {"Main", "OneMinusSrcColor", TOK_BLEND_FACTOR, 6}, {"Main", "DstAlpha", TOK_BLEND_FACTOR, 7},
    {"Main", "OneMinusDstAlpha", TOK_BLEND_FACTOR, 8}, {"Main", "SrcAlphaSaturate", TOK_BLEND_FACTOR, 9},
    {"Main", "OneMinusSrcAlpha", TOK_BLEND_FACTOR, 10}, {"Main", "ConstantColor", TOK_BLEND_FACTOR, 1},
    {"Main", "ConstantAlpha", TOK_BLEND_FACTOR, 1}, {"Main", "OneMinusConstantColor", TOK_BLEND_FACTOR, 0},
    {"Main", "OneMinusConstantAlpha", TOK_BLEND_FACTOR, 0}, {"Main", "Add", TOK_BLEND_OPERATION, 0},
    {"Main", "Sub", TOK_BLEND_OPERATION, 1}, {"Main", "RevSub", TOK_BLEND_OPERATION, 2},
    {"Main", "Min", TOK_BLEND_OPERATION, 3}, {"Main", "Max", TOK_BLEND_OPERATION, 4},
    {"Main", "LogicalClear", TOK_BLEND_OPERATION, 5}, {"Main", "LogicalCopyInverted", TOK_BLEND_OPERATION, 8},
    {"Main", "LogicalEquiv", TOK_BLEND_OPERATION, 16}, {"Main", "LogicalOrInverted", TOK_BLEND_OPERATION, 20},
    {"Main", "Rect", TOK_TEXTURE_DIMENSION, 2}, {"Main", "3D", TOK_TEXTURE_DIMENSION, 3},
    {"Main", "Cube", TOK_TEXTURE_DIMENSION, 4}, {"Main", "Any", TOK_TEXTURE_DIMENSION, 5},
    {"Main", "Int", TOK_FLOAT, 0}, {"Main", "Vector", TOK_VECTOR, 0}, {"Main", "MatrixHalf", TOK_MATRIXHALF, 0},
    {"Main", "Keywords", TOK_KEYWORDS, 0}, {"Main", "ConstBuffer", TOK_CONSTBUFFER, 0},
    {"Main", "BindCB", TOK_BINDCB, 0}, {"Main", "SetBuffer", TOK_SETBUFFER, 0},
    {"Main", "VectorInt", TOK_VECTORINT, 0}, {"Main", "ScalarShort", TOK_SCALARSHORT, 0},
    {"Main", "Lerp", TOK_IDENTIFIER, 0}, {"Main", "Never", TOK_IDENTIFIER, 0},
    // The stage mode knows its own words and the program words, not the general ones.
    {"Stage", "Bind", TOK_BIND, 0}, {"Stage", "ConstantColor", TOK_CONSTANTCOLOR, 0},
    {"Stage", "One", TOK_ONE, 0}, {"Stage", "Lerp", TOK_LERP, 0}, {"Stage", "Dot3", TOK_DOT3, 0},
    {"Stage", "Dot3RGBA", TOK_DOT3RGBA, 0}, {"Stage", "Quad", TOK_QUAD, 0},
    {"Stage", "LightmapMode", TOK_LIGHTMAPMODE, 0}, {"Stage", "Matrix", TOK_MATRIX, 0},
    {"Stage", "Previous", TOK_COMBINER_SOURCE, 0}, {"Stage", "Constant", TOK_COMBINER_SOURCE, 2},
    {"Stage", "Primary", TOK_COMBINER_SOURCE, 3}, {"Stage", "texture alpha", TOK_COMBINER_SOURCE, 5},
    {"Stage", "constant alpha", TOK_COMBINER_SOURCE, 6}, {"Stage", "primary alpha", TOK_COMBINER_SOURCE, 7},
    {"Stage", "Cull", TOK_IDENTIFIER, 0}, {"Stage", "Float", TOK_FLOAT, 0},
    {"TexGen", "SphereMap", TOK_TEXGEN_MODE, 1}, {"TexGen", "ObjectLinear", TOK_TEXGEN_MODE, 2},
    {"TexGen", "EyeLinear", TOK_TEXGEN_MODE, 3}, {"TexGen", "CubeReflect", TOK_TEXGEN_MODE, 4},
    {"TexGen", "CubeNormal", TOK_TEXGEN_MODE, 5}, {"TexGen", "Cull", TOK_CULL, 0},
    {"Fog", "Color", TOK_COLOR, 0}, {"Fog", "Density", TOK_DENSITY, 0}, {"Fog", "Range", TOK_RANGE, 0},
    {"Fog", "Off", TOK_FOG_MODE, 0}, {"Fog", "Linear", TOK_FOG_MODE, 1}, {"Fog", "Exp", TOK_FOG_MODE, 2},
    {"Fog", "Global", TOK_FOG_MODE, -1}, {"Fog", "SetTexture", TOK_IDENTIFIER, 0},
    {"Stencil", "Ref", TOK_REF, 0}, {"Stencil", "ReadMask", TOK_READMASK, 0},
    {"Stencil", "WriteMask", TOK_WRITEMASK, 0}, {"Stencil", "Comp", TOK_COMP, 0},
    {"Stencil", "CompFront", TOK_COMPFRONT, 0}, {"Stencil", "CompBack", TOK_COMPBACK, 0},
    {"Stencil", "Fail", TOK_STENCIL_FAIL, 0}, {"Stencil", "ZFail", TOK_STENCIL_ZFAIL, 0},
    {"Stencil", "PassFront", TOK_PASSFRONT, 0}, {"Stencil", "FailFront", TOK_FAILFRONT, 0},
    {"Stencil", "ZFailFront", TOK_ZFAILFRONT, 0}, {"Stencil", "PassBack", TOK_PASSBACK, 0},
    {"Stencil", "FailBack", TOK_FAILBACK, 0}, {"Stencil", "ZFailBack", TOK_ZFAILBACK, 0},
    {"Stencil", "Never", TOK_COMPARE_FUNCTION, 1}, {"Stencil", "Always", TOK_COMPARE_FUNCTION, 8},
    {"Stencil", "Keep", TOK_STENCIL_OPERATION, 0}, {"Stencil", "Zero", TOK_STENCIL_OPERATION, 1},
    {"Stencil", "IncrSat", TOK_STENCIL_OPERATION, 3}, {"Stencil", "DecrSat", TOK_STENCIL_OPERATION, 4},
    {"Stencil", "Invert", TOK_STENCIL_OPERATION, 5}, {"Stencil", "IncrWrap", TOK_STENCIL_OPERATION, 6},
    {"Stencil", "DecrWrap", TOK_STENCIL_OPERATION, 7}, {"Stencil", "Cull", TOK_IDENTIFIER, 0},
    {"Channel", "Vertex", TOK_VERTEX_COMPONENT, 1}, {"Channel", "Color0", TOK_VERTEX_COMPONENT, 2},
    {"Channel", "Normal", TOK_VERTEX_COMPONENT, 3}, {"Channel", "TexCoord", TOK_VERTEX_COMPONENT, 4},
    {"Channel", "TexCoord0", TOK_VERTEX_COMPONENT, 5}, {"Channel", "TexCoord7", TOK_VERTEX_COMPONENT, 12},
    {"Channel", "Attr0", TOK_VERTEX_COMPONENT, 13}, {"Channel", "Shader", TOK_SHADER, 0},
    {"Compare", "Never", TOK_COMPARE_FUNCTION, 1}, {"Compare", "Equal", TOK_COMPARE_FUNCTION, 3},
    {"Compare", "NotEqual", TOK_COMPARE_FUNCTION, 6}, {"Compare", "GEqual", TOK_COMPARE_FUNCTION, 7},
    {"Compare", "Always", TOK_COMPARE_FUNCTION, 8}, {"Compare", "On", TOK_ON, 0},
    {"ColorMask", "Off", TOK_OFF, 0}, {"ColorMask", "BARG0", TOK_COLOR_MASK, 15},
    {"ColorMaterial", "AmbientAndDiffuse", TOK_COLOR_MATERIAL_MODE, 2},
};

// ValuesIn takes the length from the array itself, so a new row becomes a test without any count
// to update.
INSTANTIATE_TEST_SUITE_P(Modes, ScannerModeKeywords, testing::ValuesIn(kModeKeywords));

// The text must yield at least one token, since the line is read from the last one.
struct LineCase
{
    const char* text;
    int line;  // of the last token
};

class ScannerLines : public testing::TestWithParam<LineCase>
{
};

// Scan stores the line counter right after each token, so the last token's line covers every break
// counted before it. Comments and directives yield no token, which leaves x as the last one in
// these texts.
TEST_P(ScannerLines, CountLineBreaks)
{
    const std::vector<ScannedToken> tokens = Scan(GetParam().text);
    ASSERT_FALSE(tokens.empty()) << GetParam().text;
    EXPECT_EQ(tokens.back().line, GetParam().line) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Text, ScannerLines,
                         testing::Values(LineCase{"x", 1}, LineCase{"\nx", 2}, LineCase{"\r\n\r\nx", 3},
                                         LineCase{"\n\rx", 2}, LineCase{"\rx", 2}, LineCase{"\n\n\rx", 3},
                                         LineCase{"\"a\nb\" x", 2}, LineCase{"\"a\rb\" x", 1}, LineCase{"/*\n\n*/x", 3},
                                         LineCase{"/*\r\r*/x", 3}, LineCase{"/*\r\n*/x", 2}, LineCase{"// a\nx", 2},
                                         LineCase{"#LINE 40\nx", 40}, LineCase{"#line 4 2\nx", 42},
                                         LineCase{"#LINE\nx", 0}, LineCase{"#warning Upgrade\nx", 2},
                                         LineCase{"#warning Upgrade\r\nx", 2}, LineCase{"#error Old\n\rx", 2},
                                         LineCase{"#warning Upgrade\rx", 2},
                                         // Dropped text after ColorMaterial does not count its line breaks.
                                         LineCase{"ColorMaterial\n\nEmission x", 1}));

// 300 nines do not fit an int, so the number must stop at the largest one, 2147483647. The break
// that ends the directive must not add to it either, as one more would overflow.
TEST(Scanner, LineDirectiveSaturatesInsteadOfOverflowing)
{
    const std::vector<ScannedToken> tokens = Scan("#LINE " + std::string(300, '9') + "\nx");
    ASSERT_FALSE(tokens.empty());
    EXPECT_EQ(tokens.back().line, 2147483647);
}

// A text with the messages it must report and the number of tokens it must still yield.
struct RecordCase
{
    const char* text;
    // In the order in which the error set lists them. The values are message, line and whether it
    // is a warning; the fourth value is not compared.
    std::vector<ShaderErrors::ShaderError> records;
    // Directives add nothing to the count. In "a\n#error\nb" it is 1: after the unterminated
    // directive, b is not returned as a token.
    size_t tokens;  // scanned before the end
};

class ScannerRecords : public testing::TestWithParam<RecordCase>
{
};

// Scan makes the error set current for the length of the scan and clears the pointer before it
// returns, so the local set only has to outlive that call.
TEST_P(ScannerRecords, ReportThroughTheErrorSet)
{
    ShaderErrors errors;
    const std::vector<ScannedToken> tokens = Scan(GetParam().text, &errors);
    EXPECT_EQ(tokens.size(), GetParam().tokens) << GetParam().text;
    // Copied into a vector so that they can be indexed side by side with the expected ones.
    std::vector<ShaderErrors::ShaderError> records(errors.GetErrors().begin(), errors.GetErrors().end());
    // Must stop the test on a mismatch, because the loop below uses one index for both lists.
    ASSERT_EQ(records.size(), GetParam().records.size()) << GetParam().text;
    for (size_t i = 0; i < records.size(); ++i)
    {
        EXPECT_EQ(records[i].message, GetParam().records[i].message);
        EXPECT_EQ(records[i].line, GetParam().records[i].line);
        EXPECT_EQ(records[i].warning, GetParam().records[i].warning);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Text, ScannerRecords,
    testing::Values(
        RecordCase{"a\n#warning Upgrade now\nb", {{"Upgrade now", 2, true, false}}, 2},
        RecordCase{"#error  Broken\tbadly\r", {{"Broken\tbadly", 1, false, false}}, 0},
        RecordCase{"a\n#error\nb", {{"Parse error: #error not terminated", 2, false, false}}, 1},
        RecordCase{"#warning", {{"Parse error: #warning not terminated", 1, false, false}}, 0},
        RecordCase{"#warning no end", {{"Parse error: #warning not terminated", 1, false, false}}, 0},
        RecordCase{"a /* x\n /* y */", {{"Parse error: Block comment not closed (EOF in comment)", 2, false, false}}, 1},
        // "*/*" closes and opens again: the comment never ends.
        RecordCase{"/* /* */*/ x", {{"Parse error: Block comment not closed (EOF in comment)", 1, false, false}}, 0},
        RecordCase{"/* *", {{"Parse error: Block comment not closed (EOF in comment)", 1, false, false}}, 0},
        RecordCase{"#LINE 7", {}, 0}));
}  // namespace
