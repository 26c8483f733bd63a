// Runs the Facetry scanner on its own over a text and collects its tokens
// with their values, for the scanner's tables.
#pragma once

#include <string>
#include <vector>

#include "External/facetry/Library/FacetryGrammar.hpp"
#include "External/facetry/Library/ParseDriver.h"
#include "External/facetry/Library/ShaderErrors.h"

struct ScannedToken
{
    int kind = 0;
    std::string text;   // identifiers, strings, bracketed names
    float number = 0;   // numbers
    int integer = 0;    // keyword operands
    int line = 0;       // the line counter after the token

    bool operator==(const ScannedToken& other) const
    {
        return kind == other.kind && text == other.text && number == other.number && integer == other.integer;
    }
};

inline ScannedToken Make(int kind, const std::string& text, float number, int integer)
{
    ScannedToken token;
    token.kind = kind;
    token.text = text;
    token.number = number;
    token.integer = integer;
    return token;
}
inline ScannedToken Tok(int kind) { return Make(kind, "", 0, 0); }
inline ScannedToken Text(int kind, const std::string& text) { return Make(kind, text, 0, 0); }
inline ScannedToken Num(float number) { return Make(TOK_NUMBER, "", number, 0); }
inline ScannedToken Int(int kind, int value) { return Make(kind, "", 0, value); }
inline ScannedToken Ident(const std::string& text) { return Text(TOK_IDENTIFIER, text); }
inline ScannedToken Char(char c) { return Tok(static_cast<unsigned char>(c)); }

inline bool HasTextValue(int kind)
{
    return kind == TOK_IDENTIFIER || kind == TOK_STRING || kind == TOK_BRACKETED;
}

inline bool HasIntegerValue(int kind)
{
    switch (kind)
    {
    case TOK_CULL_MODE: case TOK_BLEND_FACTOR: case TOK_BLEND_OPERATION: case TOK_COMPARE_FUNCTION:
    case TOK_STENCIL_OPERATION: case TOK_TEXGEN_MODE: case TOK_COLOR_MASK: case TOK_VERTEX_COMPONENT:
    case TOK_FOG_MODE: case TOK_COMBINER_SOURCE: case TOK_TEXTURE_DIMENSION: case TOK_COLOR_MATERIAL_MODE:
        return true;
    default:
        return false;
    }
}

// Every token up to the end token (not included); at most a bounded
// number, so a scanner fault cannot loop a test for ever.
inline std::vector<ScannedToken> Scan(const std::string& text, ShaderErrors* errors = nullptr, int* finalLine = nullptr)
{
    std::vector<ScannedToken> tokens;
    Facetry::g_ParserCurrentErrors = errors;
    Facetry::SetupLexer(text.data(), static_cast<int>(text.size()));
    for (int i = 0; i < 100000; ++i)
    {
        const int kind = yylex();
        if (kind == 0)
            break;
        ScannedToken token = Tok(kind);
        if (HasTextValue(kind))
        {
            token.text = yylval.text;
            Facetry::FreeParserText(yylval.text);
        }
        else if (kind == TOK_NUMBER)
            token.number = yylval.number;
        else if (HasIntegerValue(kind))
            token.integer = yylval.integer;
        token.line = yylineno;
        tokens.push_back(token);
    }
    if (finalLine != nullptr)
        *finalLine = yylineno;
    Facetry::TearDownLexer();
    Facetry::g_ParserCurrentErrors = nullptr;
    return tokens;
}
