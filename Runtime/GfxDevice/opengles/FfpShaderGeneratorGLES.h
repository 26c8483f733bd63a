// The GLSL text of the fixed-function programs: a vertex program for
// lighting, texture-coordinate generation and fog, and a fragment program
// for the texture combiners, fog and alpha test, each declaring only what
// its key needs. Version 200 writes GLSL ES 1.00, 300 and above "#version
// 300 es" with in/out.
#pragma once

#include <cstdint>
#include <string>

struct FfpState;

namespace ffp
{
namespace gles
{
std::string BuildVProgSource(const FfpState& state, int glslVersion);
std::string BuildFShaderSource(const FfpState& state, int glslVersion);
} // namespace gles
} // namespace ffp

namespace combiner
{
enum Channels
{
    kChannelsRGBA = 0,
    kChannelsRGB = 1,
    kChannelsAlpha = 2,
};
}

// One combiner statement of a stage.
void AddTextureCombinerBody(std::string& out, int stage, uint32_t word, combiner::Channels channels);
// The text of one argument.
void AddTexOperandSrc(std::string& out, int stage, combiner::Channels channels, int operand, int source);
