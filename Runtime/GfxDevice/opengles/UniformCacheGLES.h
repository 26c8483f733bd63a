// UniformCacheGLES: the last value uploaded to each uniform location of one
// GL program, so that an unchanged value costs no GL call. A fresh cache is
// filled with the byte 0xFF, which no real upload equals.
#pragma once

#include "Runtime/GfxDevice/GpuProgramParameters.h"

class UniformCacheGLES
{
public:
    UniformCacheGLES() = default;
    ~UniformCacheGLES() { Destroy(); }
    UniformCacheGLES(const UniformCacheGLES&) = delete;
    UniformCacheGLES& operator=(const UniformCacheGLES&) = delete;

    // Room for every single-vector location of params, its per-instance
    // vector and the two extra locations.
    void Create(const GpuProgramParameters* params, int extra1, int extra2);
    void Destroy();
    int GetCount() const { return m_Count; }
    float* Entry(int location) { return m_Values + location * 4; }

private:
    float* m_Values = nullptr;
    int m_Count = 0;
};

// Upload 1 to 4 components through the cache: nothing when the bytes equal
// the cached ones; integers and booleans are truncated toward zero.
void CachedUniform1(UniformCacheGLES* cache, ShaderParamType type, int location, const float* values);
void CachedUniform2(UniformCacheGLES* cache, ShaderParamType type, int location, const float* values);
void CachedUniform3(UniformCacheGLES* cache, ShaderParamType type, int location, const float* values);
void CachedUniform4(UniformCacheGLES* cache, ShaderParamType type, int location, const float* values);
// By component count (1 to 4; other counts do nothing).
void CachedUniform(UniformCacheGLES* cache, ShaderParamType type, int location, const float* values, int count);
