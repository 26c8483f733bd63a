// The parse driver: the parse globals, the default render state, the
// renderer filter for program variants, and PreParseShader.
#include "External/facetry/Library/ParseDriver.h"

#include <cstring>

#include "External/facetry/Library/FastPropertyName.h"
#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/ShaderErrors.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Utilities/Word.h"

namespace Facetry
{
// Turns one shader text into parse records and, through ParseShader, into a run-time shader.
// PreParseShader publishes the record tree, the error list, a text allocator and a state stack
// through the globals below, runs the scanner and yyparse against them, then resets those pointers
// and empties the stack on success and on parse failure alike. ParseShader builds from the records
// only when none of the checks in between found errors. There is one set of globals, so a second
// PreParseShader must not start before the first returns.
GfxDeviceRendererKind g_ParserCurrentRendererType = 0;
ParserShader* g_ParserCurrentShader = nullptr;
ShaderErrors* g_ParserCurrentErrors = nullptr;
StackAllocator* g_ParserAllocator = nullptr;
std::vector<ParserShaderState*> g_StateStack;

namespace
{
const size_t kParserAllocatorSize = 32768;

// Renderers that pick program variants by name, with the text the name
// must hold; the trailing blanks belong to the texts.
struct RendererFilter
{
    GfxDeviceRendererKind renderer;
    // The blank matters: "gles " is not found inside "glesdesktop ", where a d follows the s.
    const char* text;
};
const RendererFilter kRendererFilters[] = {
    {0, "opengl"}, {1, "d3d9"},  {2, "d3d11"},         {3, "ps3"},   {6, "xbox360"}, {8, "gles "},
    {9, "flash"},  {10, "glesdesktop "}, {12, "psp2"}, {13, "ps4"}, {14, "xboxone"},
};
}  // namespace

// The text need not be terminated, since length decides what is copied and one extra byte takes
// the terminator.
char* AllocateParserText(const char* text, size_t length)
{
    char* copy = g_ParserAllocator != nullptr ? static_cast<char*>(g_ParserAllocator->Allocate(length + 1, 1))
                                              : static_cast<char*>(VX_MALLOC(kMemShader, length + 1));
    // PreParseShader catches this and reports it through yyerror; a scanner run on its own has to
    // catch it itself.
    if (copy == nullptr)
        throw FacetryScannerFailure("out of memory for a token text");
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// The heap is chosen by the same test as in AllocateParserText, so a text made during a parse must
// come back before g_ParserAllocator is cleared.
void FreeParserText(char* text)
{
    if (text == nullptr)
        return;
    if (g_ParserAllocator != nullptr)
        g_ParserAllocator->Deallocate(text);
    else
        VX_FREE(kMemShader, text);
}

int InternPropertyName(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// The search is case-sensitive and true means skip: renderer 2 keeps a name holding "d3d11" and
// skips one that holds only "d3d9". A null name or a renderer outside the table skips nothing.
bool ComputeIgnoreCurrentSubProgram(GfxDeviceRendererKind renderer, const char* name)
{
    if (name == nullptr)
        return false;
    for (const RendererFilter& filter : kRendererFilters)
    {
        if (filter.renderer == renderer)
            return std::strstr(name, filter.text) == nullptr;
    }
    return false;
}

// The second FloatVal argument is a property id, -1 for a plain number. Name, channels and tags
// are not touched, so pass a freshly built state.
void CreateDefaultShaderState(ParserShaderState& state)
{
    state.zTest = FloatVal(4, -1);
    state.zWrite = FloatVal(1, -1);
    state.alphaTestFunction = FloatVal(0, -1);
    state.alphaTestValue = FloatVal(0, -1);
    state.shininess = FloatVal(0, -1);
    state.cull = FloatVal(2, -1);
    state.offsetFactor = FloatVal(0, -1);
    state.offsetUnits = FloatVal(0, -1);
    state.lighting = false;
    state.alphaToMask = FloatVal(0, -1);
    state.srcBlend = FloatVal(1, -1);
    state.destBlend = FloatVal(0, -1);
    state.srcBlendAlpha = FloatVal(1, -1);
    state.destBlendAlpha = FloatVal(0, -1);
    state.blendOp = FloatVal(0, -1);
    state.blendOpAlpha = FloatVal(0, -1);
    state.colorMask = FloatVal(15, -1);
    state.color = ParserVectorValue(0, 0, 0, 1);
    state.diffuse = ParserVectorValue(0, 0, 0, 1);
    state.ambient = ParserVectorValue(0, 0, 0, 1);
    state.specular = ParserVectorValue(0, 0, 0, 1);
    state.emission = ParserVectorValue(0, 0, 0, 1);
    state.separateSpecular = false;
    state.stencilOp = ParsedStencilOp();
    state.stencilOpFront = ParsedStencilOp();
    state.stencilOpBack = ParsedStencilOp();
    state.stencilReadMask = FloatVal(255, -1);
    state.stencilWriteMask = FloatVal(255, -1);
    state.stencilRef = FloatVal(0, -1);
    // Unlike the plain numbers above, the fog values carry property ids.
    state.fogStart = FloatVal(0, InternPropertyName("vexel_FogStart"));
    state.fogEnd = FloatVal(0, InternPropertyName("vexel_FogEnd"));
    state.fogDensity = FloatVal(0, InternPropertyName("vexel_FogDensity"));
    state.fogColor = ParserVectorValue(0, 0, 0, 0);
    state.fogColor.vectorName = InternPropertyName("vexel_FogColor");
    state.fogMode = -1;
    state.gpuProgramID = -1;
    state.colorMaterial = 0;
    state.lod = 0;
}

// Needs a non-empty stack, which PreParseShader provides. The stack holds pointers, so references
// to outer states survive its growth.
void PushShaderState()
{
    g_StateStack.push_back(new ParserShaderState(CurrentShaderState()));
}

// Only for entries made by PushShaderState: the bottom entry is a local of PreParseShader and must
// not be deleted.
void PopShaderState()
{
    delete g_StateStack.back();
    g_StateStack.pop_back();
}

ParserShaderState& CurrentShaderState() { return *g_StateStack.back(); }

ParserShader* PreParseShader(const char* text, int length, GfxDeviceRendererKind renderer, ShaderErrors& errors)
{
    static const unsigned char kByteOrderMark[3] = {0xEF, 0xBB, 0xBF};
    if (text == nullptr || length < 0)
        length = 0;
    // The length is tested first so that memcmp stays inside the text. A text of just these three
    // bytes ends up with length 0 and is scanned as "".
    if (length >= 3 && std::memcmp(text, kByteOrderMark, 3) == 0)
    {
        text += 3;
        length -= 3;
    }
    g_ParserCurrentRendererType = renderer;

    ParserShaderState defaultState;
    CreateDefaultShaderState(defaultState);
    g_LastParsedShaderName.clear();
    g_LastParsedShaderName.reserve(99);
    g_StateStack.push_back(&defaultState);
    g_ParserCurrentErrors = &errors;
    ParserShader* shader = VX_NEW(ParserShader, kMemShader)();
    g_ParserCurrentShader = shader;
    StackAllocator* allocator = VX_NEW(StackAllocator, kMemShader)(kParserAllocatorSize, "ALLOC_TEMP_STRINGS");
    g_ParserAllocator = allocator;

    int result = 1;
    try
    {
        SetupLexer(length > 0 ? text : "", length);
        result = yyparse();
    }
    catch (const FacetryScannerFailure& failure)
    {
        yyerror(failure.what());
        result = 1;
    }
    // Both calls come before the allocator goes, because FreeParserText would send a token text to
    // the other heap once g_ParserAllocator is null.
    TearDownLexer();
    ResetGrammarState();

    VX_DELETE(allocator, kMemShader);
    g_ParserAllocator = nullptr;
    g_ParserCurrentShader = nullptr;
    g_ParserCurrentErrors = nullptr;
    // Stops at one entry because the last is &defaultState: after three unmatched pushes the size
    // falls from 4 to 1.
    while (g_StateStack.size() > 1)
        PopShaderState();
    g_StateStack.clear();
    g_StateStack.shrink_to_fit();

    // Zero means the grammar accepted the text, though errors may still have been recorded;
    // ParseShader tests for those separately.
    if (result == 0)
        return shader;
    DestroyParserShader(shader);
    return nullptr;
}

void DestroyParserShader(ParserShader* shader) { VX_DELETE(shader, kMemShader); }

IntShader* ParseShader(const char* text, int length, std::vector<PPtr<Shader>>& dependencies, bool baked,
                       ParserShader*& parsed, ShaderErrors& errors, GfxDeviceRendererKind renderer, Shader* shader)
{
    // Done before parsing so that the HasErrors test below does not trip over messages this call
    // clears.
    errors.ClearNonProgramErrors();
    parsed = PreParseShader(text, length, renderer, errors);
    if (parsed == nullptr || errors.HasErrors())
        return nullptr;
    IntShader* runtime = IntShader::CreateFromParsedShader(*parsed, dependencies, baked, errors, shader);
    if (runtime == nullptr)
        return nullptr;
    if (!runtime->GetSubShaders().empty())
        return runtime;
    // With the fallback switched off this step adds no error, so a null result alone does not tell
    // the caller that a message exists.
    if (!parsed->fallbackOff)
        errors.AddShaderError("No subshaders can run on this graphics card", -1, true, false);
    delete runtime;
    return nullptr;
}
}  // namespace Facetry
