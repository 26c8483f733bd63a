// GLSL source utilities and the fog patch of the OpenGL ES devices.
#include "Runtime/Utilities/GLSLUtilities.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{
// Scans and edits GLSL source as plain text by byte offset, without parsing it into a tree. Small
// scanners for whitespace, whole identifiers and statements carry the rest. The main path is
// PatchShaderFogGLES: it declares the fog interface in both sources, computes fog after the vertex
// position is written, redirects the fragment colour into a local variable and writes the fogged
// colour back near the end. Inserted text shifts everything behind it, so later offsets are
// searched for after the earlier insertions. No state is kept between calls; the two strings carry
// all of it.
const char kWhitespace[] = " \t\n\v\f\r";

bool IsWhitespace(char c)
{
    // strchr also matches the terminating zero of kWhitespace, so without the first test a zero
    // byte in the source would count as whitespace.
    return c != '\0' && std::strchr(kWhitespace, c) != nullptr;
}

bool IsIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

size_t SkipWhitespace(const std::string& src, size_t pos)
{
    while (pos < src.size() && IsWhitespace(src[pos]))
        ++pos;
    return pos;
}

// The first occurrence of token from pos on that is a whole identifier, so
// that "main" is not found inside "domain" or "mainColor".
size_t FindToken(const std::string& src, const char* token, size_t pos)
{
    // A rejected match resumes one byte further on. A match at the very start or end of the source
    // has no neighbour on that side and counts as bounded there.
    const size_t length = std::strlen(token);
    for (pos = src.find(token, pos); pos != std::string::npos; pos = src.find(token, pos + 1))
    {
        const bool startsToken = pos == 0 || !IsIdentifierChar(src[pos - 1]);
        const bool endsToken = pos + length >= src.size() || !IsIdentifierChar(src[pos + length]);
        if (startsToken && endsToken)
            return pos;
    }
    return std::string::npos;
}

// The name of the colour output a shading-language-3 fragment shader
// declares itself at file scope ("out lowp vec4 name;", after any layout
// qualifier; "name[0]" for an array); empty when it declares none.
std::string DeclaredFragmentOutput(const std::string& src)
{
    // Only statements at brace depth 0 are looked at, so locals and function bodies are passed
    // over. statement is the offset just after the last directive, body or ';', where the next
    // file-scope statement begins.
    int depth = 0;
    size_t statement = 0;
    for (size_t pos = 0; pos < src.size(); ++pos)
    {
        const char c = src[pos];
        if (c == '#')
        {
            // A directive runs to the end of its line.
            pos = src.find('\n', pos);
            if (pos == std::string::npos)
                break;
            // The next statement starts on the following line; otherwise the directive's text
            // would be read as the start of a declaration.
            statement = pos + 1;
            continue;
        }
        // A closing brace that returns to depth 0 ends a function body, which has no ';' of its
        // own, so the next statement starts right behind it.
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            statement = pos + 1;
        if (c != ';' || depth != 0)
            continue;
        // One file-scope statement: [layout(...)] out [precision] vec4 name [N]
        size_t at = SkipWhitespace(src, statement);
        // Moved on before the checks, because each of them leaves by continue and the next
        // statement must still start after this ';'.
        statement = pos + 1;
        if (FindToken(src, "layout", at) == at)
        {
            // For "layout(location = 0) out lowp vec4 color;" this finds the ')', and at then
            // lands on "out". A ')' beyond pos belongs to a later statement.
            const size_t close = src.find(')', at);
            if (close == std::string::npos || close > pos)
                continue;
            at = SkipWhitespace(src, close + 1);
        }
        // The qualifier must come first. This also passes over the fog declarations already
        // inserted in the fragment source, which start with uniform or in.
        if (FindToken(src, "out", at) != at)
            continue;
        // FindToken searches to the end of the source, so a vec4 found behind this statement's ';'
        // has to be rejected.
        const size_t type = FindToken(src, "vec4", at);
        if (type == std::string::npos || type > pos)
            continue;
        size_t nameStart = SkipWhitespace(src, type + 4), nameEnd = nameStart;
        while (nameEnd < pos && IsIdentifierChar(src[nameEnd]))
            ++nameEnd;
        if (nameEnd == nameStart)
            continue;
        // Any array size yields element 0: "out vec4 c[2];" gives "c[0]". Whitespace before the
        // bracket is allowed.
        const bool array = SkipWhitespace(src, nameEnd) < pos && src[SkipWhitespace(src, nameEnd)] == '[';
        return src.substr(nameStart, nameEnd - nameStart) + (array ? "[0]" : "");
    }
    return std::string();
}

// Replaces every whole-identifier occurrence of name from pos on.
void ReplaceToken(std::string& target, const std::string& name, const std::string& replacement, size_t pos)
{
    // The search resumes behind the inserted text, so a replacement that contains name is not
    // replaced again and the loop ends.
    for (pos = FindToken(target, name.c_str(), pos); pos != std::string::npos;
         pos = FindToken(target, name.c_str(), pos + replacement.size()))
        target.replace(pos, name.size(), replacement);
}

// Declarations of the fog interface, by form and by whether the shading
// language has in/out (version 150 and up) or varying.
const char* FogDeclarations(bool vertex, bool optimized, bool inOut)
{
    // The optimised form passes two vec4 varyings, the 2 that CanUseOptimizedFogCodeGLES adds, and
    // needs the fog colour only in the vertex shader. The plain form passes one float and needs
    // the colour in the fragment shader. Names and types must agree between the vertex and
    // fragment strings, or the program does not link.
    if (optimized)
    {
        if (vertex)
            return inOut ? "uniform highp vec4 _vexel_FogParams;\nuniform lowp vec4 _vexel_FogColor;\n"
                           "out lowp vec4 _vexel_FogColorPreMul;\nout lowp vec4 _vexel_FogVar;\n"
                         : "uniform highp vec4 _vexel_FogParams;\nuniform lowp vec4 _vexel_FogColor;\n"
                           "varying lowp vec4 _vexel_FogColorPreMul;\nvarying lowp vec4 _vexel_FogVar;\n";
        return inOut ? "in lowp vec4 _vexel_FogColorPreMul;\nin lowp vec4 _vexel_FogVar;\n"
                     : "varying lowp vec4 _vexel_FogColorPreMul;\nvarying lowp vec4 _vexel_FogVar;\n";
    }
    if (vertex)
        return inOut ? "uniform highp vec4 _vexel_FogParams;\nout lowp float _vexel_FogVar;\n"
                     : "uniform highp vec4 _vexel_FogParams;\nvarying lowp float _vexel_FogVar;\n";
    return inOut ? "uniform lowp vec4 _vexel_FogColor;\nin lowp float _vexel_FogVar;\n"
                 : "uniform lowp vec4 _vexel_FogColor;\nvarying lowp float _vexel_FogVar;\n";
}

// The per-vertex fog computation; empty for modes without fog.
const char* FogComputation(int fogMode, bool optimized)
{
    // The factor is 1 for no fog and 0 for full fog. In the optimised form its alpha is set to 1,
    // which makes the premultiplied colour's alpha 0, so the final sum leaves the fragment's alpha
    // unchanged.
    switch (fogMode)
    {
    // With _vexel_FogParams.z = -0.01 and w = 1, a gl_Position.z of 25 gives 0.75: three quarters
    // shader colour, one quarter fog.
    case 1:
        return optimized ? "  _vexel_FogVar = vec4(clamp (_vexel_FogParams.z * gl_Position.z + _vexel_FogParams.w, 0.0, 1.0)); _vexel_FogVar.a = 1.0;\n"
                           "  _vexel_FogColorPreMul = _vexel_FogColor * (vec4(1.0)-_vexel_FogVar);\n"
                         : "  _vexel_FogVar = clamp (_vexel_FogParams.z * gl_Position.z + _vexel_FogParams.w, 0.0, 1.0);\n";
    // A product of 2 gives exp2(-2) = 0.25. The clamp matters for a negative z, where exp2 would
    // exceed 1.
    case 2:
        return optimized ? "  float _patchFog = _vexel_FogParams.y * gl_Position.z;\n"
                           "  _vexel_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _vexel_FogVar.a = 1.0;\n"
                           "  _vexel_FogColorPreMul = _vexel_FogColor * (vec4(1.0)-_vexel_FogVar);\n"
                         : "  float _patchFog = _vexel_FogParams.y * gl_Position.z;\n"
                           "  _vexel_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n";
    // Squaring makes the falloff steeper: a product of 2 becomes 4, and exp2(-4) = 0.0625.
    case 3:
        return optimized ? "  float _patchFog = _vexel_FogParams.x * gl_Position.z;\n"
                           "  _patchFog = _patchFog * _patchFog;\n"
                           "  _vexel_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _vexel_FogVar.a = 1.0;\n"
                           "  _vexel_FogColorPreMul = _vexel_FogColor * (vec4(1.0)-_vexel_FogVar);\n"
                         : "  float _patchFog = _vexel_FogParams.x * gl_Position.z;\n"
                           "  _patchFog = _patchFog * _patchFog;\n"
                           "  _vexel_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n";
    default:
        return "";
    }
}
} // namespace

int ParseGLSLVersion(const std::string& src, size_t startPos)
{
    size_t pos = SkipWhitespace(src, startPos);
    if (pos >= src.size() || src[pos] != '#')
        return 0;
    // Whitespace between '#' and the word is legal, so "#  version 300 es" is read as well and
    // gives 300.
    pos = SkipWhitespace(src, pos + 1);
    if (src.compare(pos, 7, "version") != 0)
        return 0;
    pos = SkipWhitespace(src, pos + 7);
    // strtol stops at the first non-digit, so a suffix such as "es" is ignored, and it gives 0
    // when no number follows. Values outside the int range are clamped before the cast.
    const long version = std::strtol(src.c_str() + pos, nullptr, 10);
    if (version > INT_MAX)
        return INT_MAX;
    if (version < INT_MIN)
        return INT_MIN;
    return static_cast<int>(version);
}

size_t SkipGLSLDirectives(const std::string& src, size_t startPos)
{
    size_t pos = SkipWhitespace(src, startPos);
    while (pos < src.size() && src[pos] == '#')
    {
        pos = src.find_first_of("\n\r", pos);
        if (pos == std::string::npos)
            return src.size();
        // Skipping whitespace consumes the line end, blank lines and the next line's indentation,
        // so the loop test sees the first character of real text.
        pos = SkipWhitespace(src, pos);
    }
    return pos;
}

bool SkipUntilStatementEnd(const std::string& src, size_t& pos)
{
    pos = src.find(';', pos);
    if (pos == std::string::npos)
    {
        pos = src.size();
        return false;
    }
    ++pos;
    // Only line ends are skipped, so the indentation of the next line stays behind pos and text
    // inserted there begins on a line of its own.
    while (pos < src.size() && (src[pos] == '\n' || src[pos] == '\r'))
        ++pos;
    return pos < src.size();
}

bool CanUseOptimizedFogCodeGLES(const std::string& vertexSource, int maxVaryingVectors)
{
    int varyings = 0;
    for (size_t pos = vertexSource.find("varying "); pos != std::string::npos;
         pos = vertexSource.find("varying ", pos + 1))
        ++varyings;
    // With a limit of 8, a source with 6 varyings fits (2 + 6 = 8) and one with 7 does not.
    return 2 + varyings <= maxVaryingVectors;
}

bool IsShaderParameterArray(const char* name, size_t nameLength, int arraySize, bool* endsInZeroIndex)
{
    // The minimum of 4 keeps the comparison inside the name and demands at least one character
    // before "[0]".
    const bool zeroIndex = nameLength >= 4 && std::memcmp(name + nameLength - 3, "[0]", 3) == 0;
    if (endsInZeroIndex)
        *endsInZeroIndex = zeroIndex;
    // An array of one element has arraySize 1 and is recognised by its name alone, as in
    // "lights[0]".
    return arraySize > 1 || zeroIndex;
}

void replace_string(std::string& target, const std::string& search, const std::string& replacement,
                    size_t startPos)
{
    // An empty text is found at every position, so the loop below would never end.
    if (search.empty())
        return;
    for (size_t pos = target.find(search, startPos); pos != std::string::npos;
         pos = target.find(search, pos + replacement.size()))
        target.replace(pos, search.size(), replacement);
}

void replace_string(std::string& target, const std::string& search, const char* replacement,
                    size_t startPos)
{
    replace_string(target, search, std::string(replacement), startPos);
}

bool PatchShaderFogGLES(std::string& vertexSource, std::string& fragmentSource, int fogMode,
                        bool useOptimizedFogCode)
{
    // The declarations go behind the leading directives because GLSL requires #version to come
    // before everything but comments and whitespace.
    const size_t vertexStart = SkipGLSLDirectives(vertexSource);
    const size_t fragmentStart = SkipGLSLDirectives(fragmentSource);

    // One version decides the syntax for both sources, so the pair must be written in the same
    // language version: 300 selects in/out, 100 selects varying.
    const int version = ParseGLSLVersion(useOptimizedFogCode ? vertexSource : fragmentSource);
    const bool inOut = version >= 150;
    vertexSource.insert(vertexStart, FogDeclarations(true, useOptimizedFogCode, inOut));
    fragmentSource.insert(fragmentStart, FogDeclarations(false, useOptimizedFogCode, inOut));

    // The computation reads gl_Position, so it must follow the assignment. The first mention of
    // the name is taken as that statement.
    size_t pos = vertexSource.find("gl_Position");
    if (pos == std::string::npos || !SkipUntilStatementEnd(vertexSource, pos))
        return false;
    vertexSource.insert(pos, FogComputation(fogMode, useOptimizedFogCode));

    // The built-in and conventional names are tried first, in this order; the first one present
    // anywhere in the source is the output.
    static const char* const kOutputNames[] = {"gl_FragData[0]", "gl_FragColor", "_glesFragData[0]",
                                               "_glesFragColor"};
    std::string outputName;
    for (const char* name : kOutputNames)
    {
        if (fragmentSource.find(name) != std::string::npos)
        {
            outputName = name;
            break;
        }
    }
    // A shading-language-3 shader may name its colour output as it likes.
    const bool declaredOutput = outputName.empty() && inOut;
    if (declaredOutput)
        outputName = DeclaredFragmentOutput(fragmentSource);
    if (outputName.empty())
        return false;

    // Without a main function and its body there is no place for the
    // redirect and the final write; the pair would not compile either.
    const size_t mainPos = FindToken(fragmentSource, "main", 0);
    // An earlier function may also use the output, but only text from main's opening brace on is
    // redirected.
    const size_t bodyStart = mainPos == std::string::npos ? mainPos : fragmentSource.find('{', mainPos);
    if (bodyStart == std::string::npos)
        return false;
    const size_t declarationPos = bodyStart + 1;
    fragmentSource.insert(declarationPos, "\nlowp vec4 _patchFragColor;\n");
    // A freely chosen name may be part of a longer one: output "col" must not change a local
    // "color", so it is replaced as a whole identifier.
    if (declaredOutput && outputName.back() != ']')
        ReplaceToken(fragmentSource, outputName, "_patchFragColor", declarationPos);
    else
        replace_string(fragmentSource, outputName, "_patchFragColor", declarationPos);

    // The last closing brace is taken as the end of main, so main has to be the last braced block
    // of the source.
    const size_t lastBrace = fragmentSource.rfind('}');
    if (lastBrace == std::string::npos || lastBrace <= declarationPos)
        return false;
    // Built after the redirect, so the real output name in it is not replaced. Both forms compute
    // colour * factor + fog * (1 - factor); the plain one uses mix on rgb only and so keeps alpha.
    std::string finalWrite = "\n  ";
    if (useOptimizedFogCode)
        finalWrite += outputName + " = _patchFragColor * _vexel_FogVar + _vexel_FogColorPreMul;\n";
    else
        finalWrite += std::string("_patchFragColor.rgb = mix (_vexel_FogColor.rgb, _patchFragColor.rgb, _vexel_FogVar); ") +
                      outputName + " = _patchFragColor;\n";
    fragmentSource.insert(lastBrace - 1, finalWrite);
    return true;
}
