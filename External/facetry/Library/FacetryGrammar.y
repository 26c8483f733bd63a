/* The Facetry grammar: an LALR(1) parser over the scanner's tokens that
   fills the parse records of one shader. Render state nests: sub-shaders,
   categories, passes and the Material, Fog and Stencil blocks each work on
   a copy of the state in force (an explicit stack), and each pass keeps a
   full copy of the state where it closes. There is no error recovery: the
   first token that fits no rule ends the parse with "syntax error". */

%code requires {
#include <string>
#include <vector>

#include "External/facetry/Library/ParserRecords.h"

// A float operand as the rules pass it on: a literal (name -1) or a
// property reference.
struct GrammarFloat
{
    float val;
    int name;
};
}

%code {
#include <cmath>
#include <climits>

#include "External/facetry/Library/ParseDriver.h"
#include "External/facetry/Library/ShaderErrors.h"

using namespace Facetry;

namespace
{
// The programs of the pass being read, by stage; emptied when a pass opens.
ParserProgram* s_PendingPrograms[kShaderTypeCount] = {};
// The sub-program whose body is being read; null while a skipped one is.
ParserSubProgram* s_CurrentSubProgram = nullptr;
bool s_SkipSubProgram = false;

FloatVal ToFloatVal(const GrammarFloat& value) { return FloatVal(value.val, value.name); }

GrammarFloat Literal(float value) { return GrammarFloat{value, -1}; }

GrammarFloat Reference(char* text)
{
    GrammarFloat value{0.0f, InternPropertyName(text)};
    FreeParserText(text);
    return value;
}

std::string TakeText(char* text)
{
    std::string copy(text != nullptr ? text : "");
    FreeParserText(text);
    return copy;
}

std::string UpperCase(const std::string& text)
{
    std::string upper(text);
    for (char& c : upper)
    {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

void ClearPendingPrograms()
{
    for (ParserProgram*& program : s_PendingPrograms)
    {
        delete program;
        program = nullptr;
    }
}

// A tag block's pairs join a map; keys already there keep their values.
void MergeTags(ShaderTagMap& into, ShaderTagMap* block)
{
    into.insert(block->begin(), block->end());
    delete block;
}

void AddTagPair(ShaderTagMap* tags, char* key, char* value)
{
    const int valueID = GetShaderTagID(value);
    const int keyID = GetShaderTagID(key);
    (*tags)[keyID] = valueID;
    FreeParserText(key);
    FreeParserText(value);
}

// The state that a Material, Fog or Stencil block writes back into.
ParserShaderState& EnclosingShaderState() { return *g_StateStack[g_StateStack.size() - 2]; }

unsigned CombinerWord(int first, int operation, int second, int scale)
{
    return (unsigned(scale) << 24) | (unsigned(first) << 16) | (unsigned(operation) << 8) | unsigned(second);
}

void AddProgram(char* typeText, ParserProgram* program)
{
    static const char* const kProgramTypes[] = {"vp", "fp", "gp", "hp", "dp"};
    const std::string type = TakeText(typeText);
    int slot = 0;
    for (int i = 0; i < 5; ++i)
    {
        if (type == kProgramTypes[i])
            slot = i + 1;
    }
    if (slot == 0)
    {
        g_ParserCurrentErrors->AddShaderError("Shader program had errors", yylineno, false, false);
        delete program;
        return;
    }
    if (s_PendingPrograms[slot] != nullptr)
    {
        g_ParserCurrentErrors->AddShaderError("Shader program of type '" + type + "' already exists", yylineno,
                                              false, false);
        delete s_PendingPrograms[slot];
    }
    s_PendingPrograms[slot] = program;
}

void BeginSubProgram(const char* name)
{
    s_SkipSubProgram = name != nullptr && ComputeIgnoreCurrentSubProgram(g_ParserCurrentRendererType, name);
    s_CurrentSubProgram = s_SkipSubProgram ? nullptr : new ParserSubProgram();
}

void EndSubProgram(ParserProgram* program)
{
    if (s_CurrentSubProgram != nullptr)
        program->subPrograms.push_back(s_CurrentSubProgram);
    s_CurrentSubProgram = nullptr;
    s_SkipSubProgram = false;
}

void AddVectorParam(int type, float index, char* name, int dim)
{
    if (s_CurrentSubProgram != nullptr)
        s_CurrentSubProgram->AddVectorParam(type, TruncateToInt(index), dim, name);
    FreeParserText(name);
}

void AddMatrixParam(int type, float index, char* name, int rowCount)
{
    if (s_CurrentSubProgram != nullptr)
        s_CurrentSubProgram->AddMatrixParam(type, TruncateToInt(index), name, rowCount);
    FreeParserText(name);
}

void AddTextureParam(int index, char* name, int dim, int samplerIndex)
{
    if (s_CurrentSubProgram != nullptr)
        s_CurrentSubProgram->AddTextureParam(index, name, dim, samplerIndex);
    FreeParserText(name);
}

void AddProperty(ParserProperties* list, std::vector<std::string>* attributes, char* name, char* description,
                 ParserProperty::Type type, const float* value)
{
    if (type == ParserProperty::kColor)
        list->AddColorProperty(name, description, *attributes, value);
    else if (type == ParserProperty::kVector)
        list->AddVectorProperty(name, description, *attributes, value);
    else
        list->AddFloatProperty(name, description, *attributes, value[0]);
    delete attributes;
    FreeParserText(name);
    FreeParserText(description);
}
}  // namespace

namespace Facetry
{
void ResetGrammarState()
{
    ClearPendingPrograms();
    delete s_CurrentSubProgram;
    s_CurrentSubProgram = nullptr;
    s_SkipSubProgram = false;
}
}  // namespace Facetry
}

%define api.token.prefix {TOK_}

%union {
    char* text;
    float number;
    int integer;
    unsigned combiner;
    GrammarFloat floatValue;
    Facetry::ParserVectorValue* vectorValue;
    float* numberVector;
    std::vector<std::string>* textList;
    Facetry::ShaderTagMap* tagMap;
    Facetry::ParserBindChannels* bindings;
    std::vector<Facetry::ParserBasePass*>* passList;
    Facetry::ParserBasePass* pass;
    Facetry::ParserGrabPass* grabPass;
    std::vector<Facetry::ParserSetTexture>* stageList;
    Facetry::ParserSetTexture* stage;
    Facetry::ParserProgram* program;
    Facetry::ParserTextureProperty* textureProperty;
    Facetry::ParserProperties* properties;
}

%token SHADER PROPERTIES RANGE FLOAT VECTOR COLOR SUBSHADER CATEGORY FALLBACK DEPENDENCY CUSTOMEDITOR
%token PASS GRABPASS USEPASS TAGS LOD NAME ON OFF ZTEST ZWRITE ALPHATEST ALPHATOMASK CULL BLEND BLENDOP
%token COLORMASK OFFSET LIGHTING SEPARATESPECULAR MATERIAL AMBIENT DIFFUSE SPECULAR EMISSION SHININESS
%token COLORMATERIAL FOG MODE DENSITY STENCIL REF READMASK WRITEMASK COMP COMPFRONT COMPBACK
%token STENCIL_PASS STENCIL_FAIL STENCIL_ZFAIL PASSFRONT FAILFRONT ZFAILFRONT PASSBACK FAILBACK ZFAILBACK
%token BINDCHANNELS BIND SETTEXTURE CONSTANTCOLOR COMBINE ONE LERP DOT3 DOT3RGBA DOUBLE QUAD MATRIX
%token MATRIXHALF TEXGEN LIGHTMAPMODE PROGRAM SUBPROGRAM GPUPROGRAMID KEYWORDS CONSTBUFFER BINDCB SETBUFFER
%token VECTORINT SCALARINT VECTORBOOL SCALARBOOL VECTORHALF SCALARHALF VECTORSHORT SCALARSHORT

%token <text> IDENTIFIER STRING BRACKETED
%token <number> NUMBER
%token <integer> CULL_MODE BLEND_FACTOR BLEND_OPERATION COMPARE_FUNCTION STENCIL_OPERATION TEXGEN_MODE
%token <integer> COLOR_MASK VERTEX_COMPONENT FOG_MODE COMBINER_SOURCE TEXTURE_DIMENSION COLOR_MATERIAL_MODE

%type <floatValue> float_value blend_factor_value blend_op_value mask_value compare_value stencil_op_value
%type <floatValue> cull_value switch_value
%type <integer> on_off combine_source combine_scale combine_operator
%type <combiner> combine_expression
%type <vectorValue> vector_value
%type <numberVector> number_vector
%type <textList> attribute_list keyword_list
%type <tagMap> tag_list
%type <bindings> bind_list
%type <passList> subshader_body
%type <pass> pass
%type <grabPass> grabpass_body
%type <stageList> texture_stages
%type <stage> texture_stage stage_block stage_commands
%type <program> subprogram_list
%type <textureProperty> texture_options
%type <properties> property_list

%destructor { FreeParserText($$); } <text>
%destructor { delete $$; } <vectorValue> <textList> <tagMap> <bindings> <pass> <grabPass> <stageList> <stage>
%destructor { delete $$; } <program> <textureProperty> <properties>
%destructor { delete[] $$; } <numberVector>
%destructor {
    for (Facetry::ParserBasePass* pass : *$$)
        delete pass;
    delete $$;
} <passList>

%%

shader
    : SHADER STRING
        {
            g_LastParsedShaderName = $2;
            g_ParserCurrentShader->name = TakeText($2);
            $2 = nullptr;
        }
      '{' properties_opt shader_items '}'
    ;

shader_items
    : %empty
    | shader_items category
    | shader_items subshader
    | shader_items fallback_or_dependency
    | shader_items custom_editor
    ;

category
    : CATEGORY '{' { PushShaderState(); } state_commands shader_items '}' { PopShaderState(); }
    ;

subshader
    : SUBSHADER '{' { PushShaderState(); } subshader_body '}'
        {
            ParserSubShader* subShader = new ParserSubShader();
            subShader->tags = CurrentShaderState().tags;
            subShader->lod = CurrentShaderState().lod;
            subShader->passes.swap(*$4);
            delete $4;
            PopShaderState();
            g_ParserCurrentShader->subShaders.push_back(subShader);
        }
    ;

fallback_or_dependency
    : FALLBACK STRING { g_ParserCurrentShader->fallbackName = TakeText($2); }
    | FALLBACK STRING ',' NUMBER { g_ParserCurrentShader->fallbackName = TakeText($2); }
    | FALLBACK OFF { g_ParserCurrentShader->fallbackOff = true; }
    | DEPENDENCY STRING '=' STRING
        {
            std::string key = TakeText($2);
            g_ParserCurrentShader->dependencies.emplace_back(key, TakeText($4));
        }
    ;

custom_editor
    : CUSTOMEDITOR STRING { g_ParserCurrentShader->customEditorName = TakeText($2); }
    ;

subshader_body
    : state_commands pass { $$ = new std::vector<ParserBasePass*>(1, $2); }
    | subshader_body state_commands pass { $$ = $1; $$->push_back($3); }
    ;

pass
    : PASS '{' { PushShaderState(); ClearPendingPrograms(); } state_commands texture_stages '}'
        {
            ParserPass* pass = new ParserPass(CurrentShaderState());
            for (int i = 0; i < kShaderTypeCount; ++i)
            {
                pass->programs[i] = s_PendingPrograms[i];
                s_PendingPrograms[i] = nullptr;
            }
            pass->setTextures.swap(*$5);
            delete $5;
            PopShaderState();
            $$ = pass;
        }
    | GRABPASS '{' grabpass_body '}' { $$ = $3; }
    | USEPASS STRING { $$ = new ParserUsePass(TakeText($2)); }
    ;

grabpass_body
    : %empty { $$ = new ParserGrabPass(); }
    | grabpass_body TAGS '{' tag_list '}' { $$ = $1; MergeTags($$->tags, $4); }
    | grabpass_body NAME STRING { $$ = $1; $$->name = UpperCase(TakeText($3)); }
    | grabpass_body STRING { $$ = $1; $$->textureName = TakeText($2); }
    ;

properties_opt
    : %empty
    | PROPERTIES '{' property_list '}'
        {
            g_ParserCurrentShader->properties.swap($3->props);
            delete $3;
        }
    ;

property_list
    : %empty { $$ = new ParserProperties(); }
    | property_list attribute_list IDENTIFIER '(' STRING ',' COLOR ')' '=' number_vector
        { $$ = $1; AddProperty($$, $2, $3, $5, ParserProperty::kColor, $10); delete[] $10; }
    | property_list attribute_list IDENTIFIER '(' STRING ',' FLOAT ')' '=' number_vector
        { $$ = $1; AddProperty($$, $2, $3, $5, ParserProperty::kVector, $10); delete[] $10; }
    | property_list attribute_list IDENTIFIER '(' STRING ',' VECTOR ')' '=' number_vector
        { $$ = $1; AddProperty($$, $2, $3, $5, ParserProperty::kVector, $10); delete[] $10; }
    | property_list attribute_list IDENTIFIER '(' STRING ',' FLOAT ')' '=' NUMBER
        { $$ = $1; AddProperty($$, $2, $3, $5, ParserProperty::kFloat, &$10); }
    | property_list attribute_list IDENTIFIER '(' STRING ',' RANGE '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER
        {
            $$ = $1;
            $$->AddRangeProperty($3, $5, *$2, $15, $9, $11);
            delete $2;
            FreeParserText($3);
            FreeParserText($5);
        }
    | property_list attribute_list IDENTIFIER '(' STRING ',' TEXTURE_DIMENSION ')' '=' STRING
        {
            $$ = $1;
            ParserTextureProperty texture;
            texture.defaultTextureName = TakeText($10);
            texture.dimension = $7;
            $$->AddTextureProperty($3, $5, *$2, texture);
            delete $2;
            FreeParserText($3);
            FreeParserText($5);
        }
    | property_list attribute_list IDENTIFIER '(' STRING ',' TEXTURE_DIMENSION ')' '=' STRING '{' texture_options '}'
        {
            $$ = $1;
            $12->defaultTextureName = TakeText($10);
            $12->dimension = $7;
            $$->AddTextureProperty($3, $5, *$2, *$12);
            delete $12;
            delete $2;
            FreeParserText($3);
            FreeParserText($5);
        }
    ;

attribute_list
    : %empty { $$ = new std::vector<std::string>(); }
    | attribute_list BRACKETED { $$ = $1; $$->push_back(TakeText($2)); }
    ;

texture_options
    : %empty { $$ = new ParserTextureProperty(); }
    | texture_options TEXTURE_DIMENSION { $$ = $1; $$->dimension = $2; }
    | texture_options TEXGEN TEXGEN_MODE { $$ = $1; $$->texGen = $3; }
    | texture_options MATRIX BRACKETED { $$ = $1; $$->matrixName = TakeText($3); }
    | texture_options LIGHTMAPMODE { $$ = $1; }
    ;

tag_list
    : %empty { $$ = new ShaderTagMap(); }
    | tag_list IDENTIFIER '=' IDENTIFIER { $$ = $1; AddTagPair($$, $2, $4); }
    | tag_list STRING '=' STRING { $$ = $1; AddTagPair($$, $2, $4); }
    ;

bind_list
    : BIND STRING ',' VERTEX_COMPONENT
        {
            $$ = new ParserBindChannels();
            $$->Bind(GetShaderChannelFromName($2), $4, true, g_ParserCurrentErrors);
            FreeParserText($2);
        }
    | bind_list BIND STRING ',' VERTEX_COMPONENT
        {
            $$ = $1;
            $$->Bind(GetShaderChannelFromName($3), $5, true, g_ParserCurrentErrors);
            FreeParserText($3);
        }
    ;

state_commands
    : %empty
    | state_commands state_command
    ;

state_command
    : LOD NUMBER { CurrentShaderState().lod = TruncateToInt($2); }
    | NAME STRING { CurrentShaderState().name = UpperCase(TakeText($2)); }
    | TAGS '{' tag_list '}' { MergeTags(CurrentShaderState().tags, $3); }
    | BINDCHANNELS '{' bind_list '}' { CurrentShaderState().channels.MergeWith(*$3); delete $3; }
    | MATERIAL '{' { PushShaderState(); } material_commands '}'
        {
            const ParserShaderState& block = CurrentShaderState();
            ParserShaderState& into = EnclosingShaderState();
            into.ambient = block.ambient;
            into.diffuse = block.diffuse;
            into.specular = block.specular;
            into.emission = block.emission;
            into.shininess = block.shininess;
            PopShaderState();
        }
    | FOG '{' { PushShaderState(); } fog_commands '}'
        {
            const ParserShaderState& block = CurrentShaderState();
            ParserShaderState& into = EnclosingShaderState();
            into.fogColor = block.fogColor;
            into.fogMode = block.fogMode;
            into.fogDensity = block.fogDensity;
            into.fogStart = block.fogStart;
            into.fogEnd = block.fogEnd;
            PopShaderState();
        }
    | STENCIL '{' { PushShaderState(); } stencil_commands '}'
        {
            const ParserShaderState& block = CurrentShaderState();
            ParserShaderState& into = EnclosingShaderState();
            into.stencilRef = block.stencilRef;
            into.stencilReadMask = block.stencilReadMask;
            into.stencilWriteMask = block.stencilWriteMask;
            into.stencilOp = block.stencilOp;
            into.stencilOpFront = block.stencilOpFront;
            into.stencilOpBack = block.stencilOpBack;
            PopShaderState();
        }
    | COLOR vector_value { CurrentShaderState().color = *$2; delete $2; }
    | LIGHTING on_off { CurrentShaderState().lighting = $2 != 0; }
    | ALPHATOMASK switch_value { CurrentShaderState().alphaToMask = ToFloatVal($2); }
    | ZTEST compare_value { CurrentShaderState().zTest = ToFloatVal($2); }
    | ZTEST ON { CurrentShaderState().zTest = FloatVal(4, -1); }
    | ZTEST OFF { CurrentShaderState().zTest = FloatVal(0, -1); }
    | ZWRITE switch_value { CurrentShaderState().zWrite = ToFloatVal($2); }
    | COLORMATERIAL COLOR_MATERIAL_MODE { CurrentShaderState().colorMaterial = $2; }
    | COLORMASK mask_value { CurrentShaderState().colorMask = ToFloatVal($2); }
    | ALPHATEST compare_value float_value
        {
            CurrentShaderState().alphaTestFunction = ToFloatVal($2);
            CurrentShaderState().alphaTestValue = ToFloatVal($3);
        }
    | ALPHATEST ON float_value
        {
            CurrentShaderState().alphaTestFunction = FloatVal(4, -1);
            CurrentShaderState().alphaTestValue = ToFloatVal($3);
        }
    | ALPHATEST OFF { CurrentShaderState().alphaTestFunction = FloatVal(0, -1); }
    | CULL cull_value { CurrentShaderState().cull = ToFloatVal($2); }
    | CULL OFF { CurrentShaderState().cull = FloatVal(0, -1); }
    | BLEND blend_factor_value blend_factor_value ',' blend_factor_value blend_factor_value
        {
            ParserShaderState& state = CurrentShaderState();
            state.srcBlend = ToFloatVal($2);
            state.destBlend = ToFloatVal($3);
            state.srcBlendAlpha = ToFloatVal($5);
            state.destBlendAlpha = ToFloatVal($6);
        }
    | BLEND blend_factor_value blend_factor_value
        {
            ParserShaderState& state = CurrentShaderState();
            state.srcBlend = state.srcBlendAlpha = ToFloatVal($2);
            state.destBlend = state.destBlendAlpha = ToFloatVal($3);
        }
    | BLEND OFF
        {
            ParserShaderState& state = CurrentShaderState();
            state.srcBlend = state.srcBlendAlpha = FloatVal(1, -1);
            state.destBlend = state.destBlendAlpha = FloatVal(0, -1);
        }
    | BLENDOP blend_op_value ',' blend_op_value
        {
            CurrentShaderState().blendOp = ToFloatVal($2);
            CurrentShaderState().blendOpAlpha = ToFloatVal($4);
        }
    | BLENDOP blend_op_value { CurrentShaderState().blendOp = CurrentShaderState().blendOpAlpha = ToFloatVal($2); }
    | SEPARATESPECULAR on_off { CurrentShaderState().separateSpecular = $2 != 0; }
    | OFFSET float_value ',' float_value
        {
            CurrentShaderState().offsetFactor = ToFloatVal($2);
            CurrentShaderState().offsetUnits = ToFloatVal($4);
        }
    | GPUPROGRAMID NUMBER { CurrentShaderState().gpuProgramID = TruncateToInt($2); }
    | PROGRAM STRING '{' subprogram_list '}' { AddProgram($2, $4); }
    ;

fog_commands
    : %empty
    | fog_commands COLOR vector_value { CurrentShaderState().fogColor = *$3; delete $3; }
    | fog_commands MODE FOG_MODE { CurrentShaderState().fogMode = $3; }
    | fog_commands DENSITY float_value { CurrentShaderState().fogDensity = ToFloatVal($3); }
    | fog_commands RANGE float_value ',' float_value
        {
            CurrentShaderState().fogStart = ToFloatVal($3);
            CurrentShaderState().fogEnd = ToFloatVal($5);
        }
    ;

material_commands
    : %empty
    | material_commands AMBIENT vector_value { CurrentShaderState().ambient = *$3; delete $3; }
    | material_commands DIFFUSE vector_value { CurrentShaderState().diffuse = *$3; delete $3; }
    | material_commands SPECULAR vector_value { CurrentShaderState().specular = *$3; delete $3; }
    | material_commands EMISSION vector_value { CurrentShaderState().emission = *$3; delete $3; }
    | material_commands SHININESS float_value { CurrentShaderState().shininess = ToFloatVal($3); }
    ;

stencil_commands
    : %empty
    | stencil_commands stencil_command
    ;

stencil_command
    : REF float_value { CurrentShaderState().stencilRef = ToFloatVal($2); }
    | READMASK float_value { CurrentShaderState().stencilReadMask = ToFloatVal($2); }
    | WRITEMASK float_value { CurrentShaderState().stencilWriteMask = ToFloatVal($2); }
    | COMP compare_value { CurrentShaderState().stencilOp.comp = ToFloatVal($2); }
    | STENCIL_PASS stencil_op_value { CurrentShaderState().stencilOp.pass = ToFloatVal($2); }
    | STENCIL_FAIL stencil_op_value { CurrentShaderState().stencilOp.fail = ToFloatVal($2); }
    | STENCIL_ZFAIL stencil_op_value { CurrentShaderState().stencilOp.zFail = ToFloatVal($2); }
    | COMPFRONT compare_value { CurrentShaderState().stencilOpFront.comp = ToFloatVal($2); }
    | PASSFRONT stencil_op_value { CurrentShaderState().stencilOpFront.pass = ToFloatVal($2); }
    | FAILFRONT stencil_op_value { CurrentShaderState().stencilOpFront.fail = ToFloatVal($2); }
    | ZFAILFRONT stencil_op_value { CurrentShaderState().stencilOpFront.zFail = ToFloatVal($2); }
    | COMPBACK compare_value { CurrentShaderState().stencilOpBack.comp = ToFloatVal($2); }
    | PASSBACK stencil_op_value { CurrentShaderState().stencilOpBack.pass = ToFloatVal($2); }
    | FAILBACK stencil_op_value { CurrentShaderState().stencilOpBack.fail = ToFloatVal($2); }
    | ZFAILBACK stencil_op_value { CurrentShaderState().stencilOpBack.zFail = ToFloatVal($2); }
    ;

texture_stages
    : %empty { $$ = new std::vector<ParserSetTexture>(); }
    | texture_stages texture_stage { $$ = $1; $$->push_back(*$2); delete $2; }
    ;

texture_stage
    : SETTEXTURE BRACKETED stage_block { $$ = $3; $$->textureName = InternPropertyName($2); FreeParserText($2); }
    ;

stage_block
    : %empty { $$ = new ParserSetTexture(); }
    | '{' stage_commands '}' { $$ = $2; }
    ;

stage_commands
    : %empty { $$ = new ParserSetTexture(); }
    | stage_commands CONSTANTCOLOR vector_value
        {
            $$ = $1;
            $$->constantColor = *$3;
            $$->hasConstantColor = true;
            delete $3;
        }
    | stage_commands COMBINE combine_expression { $$ = $1; $$->colorCombiner = $$->alphaCombiner = $3; }
    | stage_commands COMBINE combine_expression ',' combine_expression
        {
            $$ = $1;
            $$->colorCombiner = $3;
            // Both sources of the alpha combiner read alpha.
            $$->alphaCombiner = $5 | 262148u;
        }
    | stage_commands MATRIX BRACKETED { $$ = $1; $$->matrixName = InternPropertyName($3); FreeParserText($3); }
    ;

combine_expression
    : combine_source combine_operator combine_source combine_scale { $$ = CombinerWord($1, $2, $3, $4); }
    | combine_source combine_scale { $$ = CombinerWord($1, 0, 0, $2); }
    | combine_source '*' combine_source combine_scale { $$ = CombinerWord($1, 1, $3, $4); }
    | combine_source '*' combine_source '+' combine_source combine_scale { $$ = CombinerWord($1, 160 + $3, $5, $6); }
    | combine_source '*' combine_source '+' '-' combine_source combine_scale
        { $$ = CombinerWord($1, 192 + $3, $6, $7); }
    | combine_source '*' combine_source '-' combine_source combine_scale { $$ = CombinerWord($1, 224 + $3, $5, $6); }
    ;

combine_source
    : ONE '-' COMBINER_SOURCE { $$ = $3 + 8; }
    | COMBINER_SOURCE { $$ = $1; }
    ;

combine_scale
    : %empty { $$ = 1; }
    | DOUBLE { $$ = 2; }
    | QUAD { $$ = 4; }
    ;

combine_operator
    : '+' { $$ = 2; }
    | '+' '-' { $$ = 3; }
    | '-' { $$ = 4; }
    | DOT3 { $$ = 6; }
    | DOT3RGBA { $$ = 7; }
    | LERP '(' COMBINER_SOURCE ')' { $$ = 128 + $3; }
    ;

subprogram_list
    : %empty { $$ = new ParserProgram(); }
    | subprogram_list SUBPROGRAM STRING { BeginSubProgram($3); } '{' subprogram_body '}'
        {
            $$ = $1;
            EndSubProgram($$);
            FreeParserText($3);
        }
    | subprogram_list SUBPROGRAM '{' { BeginSubProgram(nullptr); } subprogram_body '}'
        {
            $$ = $1;
            EndSubProgram($$);
        }
    ;

subprogram_body
    : %empty
    | subprogram_body subprogram_item
    ;

subprogram_item
    : STRING
        {
            if (s_CurrentSubProgram != nullptr)
                s_CurrentSubProgram->source = $1;
            FreeParserText($1);
        }
    | BIND STRING VERTEX_COMPONENT
        {
            if (s_CurrentSubProgram != nullptr)
                s_CurrentSubProgram->channels.Bind(GetShaderChannelFromName($2), $3, false, nullptr);
            FreeParserText($2);
        }
    | FLOAT NUMBER BRACKETED { AddVectorParam(kShaderParamFloat, $2, $3, 1); }
    | VECTOR NUMBER BRACKETED { AddVectorParam(kShaderParamFloat, $2, $3, 4); }
    | VECTOR NUMBER BRACKETED NUMBER { AddVectorParam(kShaderParamFloat, $2, $3, TruncateToInt($4)); }
    | SCALARINT NUMBER BRACKETED { AddVectorParam(kShaderParamInt, $2, $3, 1); }
    | VECTORINT NUMBER BRACKETED NUMBER { AddVectorParam(kShaderParamInt, $2, $3, TruncateToInt($4)); }
    | SCALARBOOL NUMBER BRACKETED { AddVectorParam(kShaderParamBool, $2, $3, 1); }
    | VECTORBOOL NUMBER BRACKETED NUMBER { AddVectorParam(kShaderParamBool, $2, $3, TruncateToInt($4)); }
    | SCALARHALF NUMBER BRACKETED { AddVectorParam(kShaderParamHalf, $2, $3, 1); }
    | VECTORHALF NUMBER BRACKETED NUMBER { AddVectorParam(kShaderParamHalf, $2, $3, TruncateToInt($4)); }
    | SCALARSHORT NUMBER BRACKETED { AddVectorParam(kShaderParamShort, $2, $3, 1); }
    | VECTORSHORT NUMBER BRACKETED NUMBER { AddVectorParam(kShaderParamShort, $2, $3, TruncateToInt($4)); }
    | MATRIX NUMBER BRACKETED { AddMatrixParam(kShaderParamFloat, $2, $3, 4); }
    | MATRIX NUMBER BRACKETED NUMBER { AddMatrixParam(kShaderParamFloat, $2, $3, TruncateToInt($4)); }
    | MATRIXHALF NUMBER BRACKETED { AddMatrixParam(kShaderParamHalf, $2, $3, 4); }
    | MATRIXHALF NUMBER BRACKETED NUMBER { AddMatrixParam(kShaderParamHalf, $2, $3, TruncateToInt($4)); }
    | SETTEXTURE NUMBER BRACKETED TEXTURE_DIMENSION NUMBER
        { AddTextureParam(TruncateToInt($2), $3, $4, TruncateToInt($5)); }
    | SETTEXTURE NUMBER BRACKETED TEXTURE_DIMENSION
        { AddTextureParam(TruncateToInt($2), $3, $4, TruncateToInt($2)); }
    | SETTEXTURE BRACKETED TEXTURE_DIMENSION
        {
            const int index = s_CurrentSubProgram != nullptr
                                  ? static_cast<int>(s_CurrentSubProgram->textureParams.size()) : 0;
            AddTextureParam(index, $2, $3, index);
        }
    | KEYWORDS '{' keyword_list '}'
        {
            if (s_CurrentSubProgram != nullptr)
                s_CurrentSubProgram->SetKeywords(*$3);
            delete $3;
        }
    | CONSTBUFFER STRING NUMBER
        {
            if (s_CurrentSubProgram != nullptr)
                s_CurrentSubProgram->SetConstBuffer($2, TruncateToInt($3));
            FreeParserText($2);
        }
    | BINDCB STRING NUMBER
        {
            if (s_CurrentSubProgram != nullptr)
                s_CurrentSubProgram->BindCB($2, TruncateToInt($3));
            FreeParserText($2);
        }
    | SETBUFFER NUMBER BRACKETED
        {
            if (s_CurrentSubProgram != nullptr)
                s_CurrentSubProgram->AddBufferParam(TruncateToInt($2), $3);
            FreeParserText($3);
        }
    ;

keyword_list
    : %empty { $$ = new std::vector<std::string>(); }
    | keyword_list STRING { $$ = $1; $$->push_back(TakeText($2)); }
    ;

float_value
    : NUMBER { $$ = Literal($1); }
    | BRACKETED { $$ = Reference($1); }
    ;

blend_factor_value
    : BRACKETED { $$ = Reference($1); }
    | BLEND_FACTOR { $$ = Literal(float($1)); }
    ;

blend_op_value
    : BRACKETED { $$ = Reference($1); }
    | BLEND_OPERATION { $$ = Literal(float($1)); }
    ;

mask_value
    : BRACKETED { $$ = Reference($1); }
    | COLOR_MASK { $$ = Literal(float($1)); }
    | OFF { $$ = Literal(0.0f); }
    ;

compare_value
    : BRACKETED { $$ = Reference($1); }
    | COMPARE_FUNCTION { $$ = Literal(float($1)); }
    ;

stencil_op_value
    : BRACKETED { $$ = Reference($1); }
    | STENCIL_OPERATION { $$ = Literal(float($1)); }
    ;

cull_value
    : BRACKETED { $$ = Reference($1); }
    | CULL_MODE { $$ = Literal(float($1)); }
    ;

switch_value
    : BRACKETED { $$ = Reference($1); }
    | ON { $$ = Literal(1.0f); }
    | OFF { $$ = Literal(0.0f); }
    ;

on_off
    : ON { $$ = 1; }
    | OFF { $$ = 0; }
    ;

vector_value
    : '(' float_value ',' float_value ',' float_value ',' float_value ')'
        {
            $$ = new ParserVectorValue();
            $$->x = ToFloatVal($2);
            $$->y = ToFloatVal($4);
            $$->z = ToFloatVal($6);
            $$->w = ToFloatVal($8);
        }
    | '(' float_value ',' float_value ',' float_value ')'
        {
            $$ = new ParserVectorValue();
            $$->x = ToFloatVal($2);
            $$->y = ToFloatVal($4);
            $$->z = ToFloatVal($6);
            $$->w = FloatVal(1, -1);
        }
    | BRACKETED
        {
            $$ = new ParserVectorValue();
            $$->vectorName = InternPropertyName($1);
            FreeParserText($1);
        }
    ;

number_vector
    : '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')' { $$ = new float[4]{$2, $4, $6, $8}; }
    | '(' NUMBER ',' NUMBER ',' NUMBER ')' { $$ = new float[4]{$2, $4, $6, 1.0f}; }
    ;

%%

void yyerror(const char* message)
{
    if (g_ParserCurrentErrors != nullptr)
        g_ParserCurrentErrors->AddShaderError(std::string("Parse error: ") + message, yylineno, false, false);
}
