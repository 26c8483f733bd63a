// The generated fixed-function programs: one linked program per key, its
// uniform cache and parameters; and the caches that map keys to programs
// and to the vertex and fragment shaders shared between programs. Each
// OpenGL ES device has its own set of caches (GLSL 200 or 300).
#pragma once

#include <map>

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/FfpStateGLES.h"
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"

class ConstantBuffersGLES;

class FfpGpuProgramGLES
{
public:
    // Links the two compiled shaders; a program that does not link keeps
    // name 0 (and stays cached, so the failure is not repeated).
    FfpGpuProgramGLES(unsigned vertexShader, unsigned fragmentShader);
    ~FfpGpuProgramGLES();
    FfpGpuProgramGLES(const FfpGpuProgramGLES&) = delete;
    FfpGpuProgramGLES& operator=(const FfpGpuProgramGLES&) = delete;

    // Makes the program current and uploads its built-in values.
    void ApplyGpuProgramGLES(const BuiltinShaderParamValues& values, ConstantBuffersGLES& buffers);

    unsigned GetProgramName() const { return m_Program; }
    // Forgets the GL name without deleting it (the context is gone).
    void Disown() { m_Program = 0; }
    const GpuProgramParameters& GetParams() const { return m_Params; }
    UniformCacheGLES& GetUniformCache() { return m_UniformCache; }

private:
    UniformCacheGLES m_UniformCache;
    unsigned m_Program = 0;
    unsigned m_VertexShader;
    unsigned m_FragmentShader;
    GpuProgramParameters m_Params;
};

class FfpProgramCacheGLES
{
public:
    explicit FfpProgramCacheGLES(int glslVersion) : m_GlslVersion(glslVersion) {}
    ~FfpProgramCacheGLES() { Clear(); }
    FfpProgramCacheGLES(const FfpProgramCacheGLES&) = delete;
    FfpProgramCacheGLES& operator=(const FfpProgramCacheGLES&) = delete;

    // The program of a key, made (with any missing shader) on first use.
    FfpGpuProgramGLES& GetProgram(const FfpState& state);
    // Deletes every shader and program and empties the caches.
    void Clear();
    // Empties the caches without deleting a GL name (the context is gone).
    void Forget();

    size_t ProgramCount() const { return m_Programs.size(); }
    size_t VertexShaderCount() const { return m_VertexShaders.size(); }
    size_t FragmentShaderCount() const { return m_FragmentShaders.size(); }

private:
    int m_GlslVersion;
    std::map<FfpState, FfpGpuProgramGLES*, ffp::FullStateCompare> m_Programs;
    std::map<FfpState, unsigned, ffp::VertexStateCompare> m_VertexShaders;
    std::map<FfpState, unsigned, ffp::FragmentStateCompare> m_FragmentShaders;
};
