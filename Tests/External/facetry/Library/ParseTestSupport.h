// Parses Facetry texts into parse records for the grammar's tests.
#pragma once

#include <memory>
#include <string>

#include "External/facetry/Library/ParseDriver.h"
#include "External/facetry/Library/ShaderErrors.h"

// The renderer kinds of the devices this system makes.
constexpr int kRendererGLES2 = 8;
constexpr int kRendererGLES3 = 11;

struct ParseResult
{
    std::unique_ptr<Facetry::ParserShader, Facetry::ParserShaderDeleter> shader;
    ShaderErrors errors;

    // The first record's text, or empty.
    std::string FirstMessage() const
    {
        return errors.GetErrors().empty() ? std::string() : errors.GetErrors().begin()->message;
    }
    int FirstLine() const { return errors.GetErrors().empty() ? -1 : errors.GetErrors().begin()->line; }
};

inline ParseResult ParseText(const std::string& text, int renderer = kRendererGLES3)
{
    ParseResult result;
    result.shader.reset(
        Facetry::PreParseShader(text.data(), static_cast<int>(text.size()), renderer, result.errors));
    return result;
}

// A shader with one sub-shader holding the given sub-shader text.
inline std::string InSubShader(const std::string& body)
{
    return "Shader \"Test\" { SubShader { " + body + " } }";
}

// The first pass of the first sub-shader as a normal pass, or null.
inline const Facetry::ParserPass* FirstPass(const ParseResult& result, size_t index = 0)
{
    if (!result.shader || result.shader->subShaders.empty() || result.shader->subShaders[0]->passes.size() <= index)
        return nullptr;
    const Facetry::ParserBasePass* pass = result.shader->subShaders[0]->passes[index];
    return pass->passType == Facetry::ParserBasePass::kPassNormal ? static_cast<const Facetry::ParserPass*>(pass)
                                                                  : nullptr;
}
