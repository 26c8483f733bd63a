// Text operations on GLSL shader sources used by the OpenGL ES devices:
// the #version number, skipping the leading preprocessor lines, stepping
// over a statement, telling uniform arrays apart, a replace-all, and the
// fog patch that rewrites a vertex/fragment pair to apply fixed-function fog.
//
// Sources are byte strings and positions are byte offsets. Whitespace is
// exactly space, tab, line feed, vertical tab, form feed and carriage return.
#pragma once

#include <cstddef>
#include <string>

// The number of a #version directive that is the first non-whitespace text
// from startPos on, else 0.
int ParseGLSLVersion(const std::string& src, size_t startPos = 0);

// The first position from startPos on that is neither whitespace nor inside
// a line beginning with '#': where the first real statement begins, or the
// end of the source.
size_t SkipGLSLDirectives(const std::string& src, size_t startPos = 0);

// Steps pos over the next ';' and the line feeds and carriage returns after
// it. False when that reaches the end of the source.
bool SkipUntilStatementEnd(const std::string& src, size_t& pos);

// Whether the optimised fog form fits the device: its two extra varying
// vectors plus those the vertex source declares ("varying ") must not exceed
// maxVaryingVectors, the device's GL_MAX_VARYING_VECTORS.
bool CanUseOptimizedFogCodeGLES(const std::string& vertexSource, int maxVaryingVectors);

// True when the uniform is an array: arraySize above 1, or a name of at least
// 4 bytes ending in "[0]" (then *endsInZeroIndex is set too, when given).
bool IsShaderParameterArray(const char* name, size_t nameLength, int arraySize,
                            bool* endsInZeroIndex = nullptr);

// Replaces every occurrence of search from startPos on, continuing after each
// inserted replacement; an empty search text changes nothing.
void replace_string(std::string& target, const std::string& search, const std::string& replacement,
                    size_t startPos = 0);
void replace_string(std::string& target, const std::string& search, const char* replacement,
                    size_t startPos = 0);

// Rewrites both sources in place so that the pair applies fog of the given
// mode (1 linear, 2 exponential, 3 exponential squared; any other value adds
// the fog interface without a fog computation). The optimised form computes
// the premultiplied fog colour per vertex. False when the sources cannot be
// patched; they are then left partly patched and must be dropped.
bool PatchShaderFogGLES(std::string& vertexSource, std::string& fragmentSource, int fogMode,
                        bool useOptimizedFogCode);
