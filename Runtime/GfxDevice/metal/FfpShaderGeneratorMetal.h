// Metal source for draws that have no program of their own: a vertex and
// a fragment program generated from the fixed-function state (lighting,
// material colours, texture combiners, texture-coordinate generation, fog,
// alpha test), and the uniform tables that say where each built-in value
// goes.
#pragma once

#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/opengles/FfpStateGLES.h"

class GpuProgramParameters;

namespace ffp
{
namespace metal
{
// Flag bit of the state: some input is fed from the normal channel.
constexpr uint16_t kFfpMetalNormals = 1 << 8;

struct UniformRow
{
    const char* type;  // "float4x4" or "float4"
    const char* name;
    int size;          // bytes
    int builtin;       // built-in matrix or vector index
};
// The rows of "ffpMtlVProgUniform" (53) and "ffpMtlFShaderUniform" (9), in
// layout order.
const UniformRow* VProgUniformRows(int& count);
const UniformRow* FShaderUniformRows(int& count);
// Declares the two tables as one constant buffer each, the rows at
// consecutive offsets under their built-in names, and makes both ready.
void FillProgramParams(GpuProgramParameters& vertex, GpuProgramParameters& fragment);

bool IsTextureUsed(const FfpState& state, int unit);
std::string BuildShaderSource(const FfpState& state);
std::string BuildVProgSource(const FfpState& state);
std::string BuildFShaderSource(const FfpState& state);
std::string GenerateVProgBody(const FfpState& state);
std::string GenerateFShaderBody(const FfpState& state);
// One combiner statement; channels 0 all, 1 colour, 2 alpha.
void AddTextureCombinerBody(std::string& out, int unit, uint32_t combiner, int channels);
void AddTexOperandSrc(std::string& out, int unit, int channels, int operand, int source);
}  // namespace metal
}  // namespace ffp
