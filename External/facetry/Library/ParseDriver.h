// The Facetry parse driver: runs the scanner and the grammar over one
// shader text (PreParseShader) into parse records, and owns the
// process-wide parse globals the grammar fills. One parse at a time.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "External/facetry/Library/ParserRecords.h"
#include "Runtime/BaseClasses/BaseObject.h"

class Shader;
class ShaderErrors;
class StackAllocator;

extern std::string g_LastParsedShaderName;

namespace Facetry
{
// Renderer kinds whose program variants are picked by name (others keep
// every variant): 8 OpenGL ES 2 keeps names holding "gles ".
typedef int GfxDeviceRendererKind;

extern GfxDeviceRendererKind g_ParserCurrentRendererType;
extern ParserShader* g_ParserCurrentShader;
extern ShaderErrors* g_ParserCurrentErrors;
extern StackAllocator* g_ParserAllocator;
extern std::vector<ParserShaderState*> g_StateStack;
// The name in the header of the shader parsed last (the device's record of
// it, for its program messages); kept after the parse for later messages.
// A parse nested inside another saves and restores it.
using ::g_LastParsedShaderName;

// Token texts come from the parse's allocator (or the shader memory label
// when the scanner runs on its own) and go back to it after use.
char* AllocateParserText(const char* text, size_t length);
void FreeParserText(char* text);

// Scanner entry points (the input is copied).
void SetupLexer(const char* text, int length);
void TearDownLexer();

class IntShader;

// Parses the text and builds its run-time shader: null when the text does
// not parse, the parse recorded errors, or no sub-shader survives (then
// "No subshaders can run on this graphics card" is added unless the text
// says it has no fallback). The parse records, whenever made, go to
// parsed; the caller frees them (DestroyParserShader).
IntShader* ParseShader(const char* text, int length, std::vector<PPtr<Shader>>& dependencies, bool baked,
                       ParserShader*& parsed, ShaderErrors& errors, GfxDeviceRendererKind renderer, Shader* shader);

// The interned id of a property name (bracketed names, fog defaults).
int InternPropertyName(const char* name);

// Whether a named sub-program is skipped for the renderer.
bool ComputeIgnoreCurrentSubProgram(GfxDeviceRendererKind renderer, const char* name);

// Parses text into records; null (with the reasons in errors) when the
// text does not form a shader. The caller owns the result.
ParserShader* PreParseShader(const char* text, int length, GfxDeviceRendererKind renderer, ShaderErrors& errors);
// Frees a tree that PreParseShader made (it lives under the shader label).
void DestroyParserShader(ParserShader* shader);
struct ParserShaderDeleter
{
    void operator()(ParserShader* shader) const { DestroyParserShader(shader); }
};

// The state stack of the grammar: push copies the current state.
void PushShaderState();
void PopShaderState();
ParserShaderState& CurrentShaderState();

// Frees what a parse that stopped early left in the grammar's own state.
void ResetGrammarState();

// Raised by the scanner for conditions it cannot go on from (memory
// exhausted, internal faults); the driver turns it into a parse error.
class FacetryScannerFailure : public std::runtime_error
{
public:
    explicit FacetryScannerFailure(const char* message) : std::runtime_error(message) {}
};
}  // namespace Facetry

// The grammar's error routine: records "Parse error: <message>" at the
// current line.
void yyerror(const char* message);
int yylex();
int yyparse();
extern int yylineno;
