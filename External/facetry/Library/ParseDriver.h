// The Facetry parse driver: runs the scanner and the grammar over one
// shader text (PreParseShader) into parse records, and owns the
// process-wide parse globals the grammar fills. One parse at a time.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "External/facetry/Library/ParserRecords.h"

class ShaderErrors;
class StackAllocator;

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
// The name in the header of the shader parsed last; kept after the parse
// for later messages. A parse nested inside another saves and restores it.
extern std::string g_LastParsedShaderName;

// Token texts come from the parse's allocator (or the shader memory label
// when the scanner runs on its own) and go back to it after use.
char* AllocateParserText(const char* text, size_t length);
void FreeParserText(char* text);

// Scanner entry points (the input is copied).
void SetupLexer(const char* text, int length);
void TearDownLexer();

// The interned id of a property name (bracketed names, fog defaults).
int InternPropertyName(const char* name);
// The vertex channel a binding names ("Vertex", "texcoord1", ...), any
// case; -1 for none.
int GetShaderChannelFromName(const char* name);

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
