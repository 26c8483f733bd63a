// What vexel-shader-check prints: the parse records of a shader text, one
// item a line and indented by nesting, or its errors and warnings.
#pragma once

#include <string>

namespace Facetry
{
struct ParserShader;
}

// The records as text.
std::string DescribeParsedShader(const Facetry::ParserShader& shader);

// Parses text for the renderer (11, OpenGL ES 3, by default) and writes the
// records to out, or the records of the error set ("error", "warning",
// "line N: message") to diagnostics. Returns 0 when the text parsed without
// errors, else 1. Warnings are written either way.
int CheckShaderText(const std::string& text, int renderer, std::string& out, std::string& diagnostics);
