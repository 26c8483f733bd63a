// Uniform discovery and upload of OpenGL ES programs: a linked program's
// active uniforms become a GpuProgramParameters record (built-ins and
// desktop-style names mapped to the engine's names, arrays one parameter per
// element, uniform blocks as constant buffers on OpenGL ES 3), and values
// reach GL through the per-program uniform cache.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"

class GpuProgram;
class UniformCacheGLES;
class GfxDevice;
struct PropertyNamesSet;

void FillParamsBaseGLES(unsigned program, GpuProgramParameters& params, PropertyNamesSet* names, bool isGlslProgram);

// Uploads the value parameters from a value stream (advanced past what was
// read) or, without one, from the built-in values by each parameter's
// name index. Vectors go through the cache, matrices always to GL.
void ApplyValuesBaseGLES(UniformCacheGLES* cache, const GpuProgramParameters& params,
                         const BuiltinShaderParamValues* builtins, const uint8_t** stream);

// The setters through which material property blocks reach GL.
class SetValuesFunctorGLES
{
public:
    SetValuesFunctorGLES(GfxDevice& device, UniformCacheGLES* cache) : m_Device(device), m_Cache(cache) {}
    void SetVectorVal(ShaderParamType type, int location, const float* values, int count);
    void SetMatrixVal(int location, const Matrix4x4f* matrix, int count);
    void SetTextureVal(ShaderType shaderType, int unit, int samplerUnit, TextureDimension dimension, TextureID texture);

private:
    GfxDevice& m_Device;
    UniformCacheGLES* m_Cache;
};

// Applies a block's properties that the program declares (with the same
// kind) and empties the block: overrides serve exactly one draw.
void ApplyMaterialPropertyBlockValuesES(dynamic_array<MaterialPropertyBlock::Property>& properties,
                                        dynamic_array<float>& values, const GpuProgram* program,
                                        const GpuProgramParameters* params, SetValuesFunctorGLES& functor);
