// UniformCacheGLES: the last value uploaded to each uniform location of one
// GL program, so that an unchanged value costs no GL call. A fresh cache is
// filled with the byte 0xFF, which no real upload equals. Every cache
// forgets what it holds once the device is told its GL state may have been
// changed behind its back (ForgetAllUniformCaches, from InvalidateState).
#pragma once

#include <vector>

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
    // The cached vector of a location below GetCount(), emptied first when
    // the caches were told to forget since the last look.
    float* Entry(int location);
    // Whether the 4x4 matrix at location equals its last upload; when not,
    // it is remembered as uploaded (the caller uploads it).
    bool MatrixUnchanged(int location, const float* matrix);

private:
    struct MatrixEntry
    {
        int location;
        float values[16];
    };
    void ForgetIfStale();

    float* m_Values = nullptr;
    int m_Count = 0;
    unsigned m_Generation = 0;
    std::vector<MatrixEntry> m_Matrices;
};

// Every program's cache forgets its values (uniforms may have been set
// past the device).
void ForgetAllUniformCaches();

// A 4x4 matrix through the cache: nothing when it equals the cached one.
void CachedUniformMatrix4(UniformCacheGLES* cache, int location, const float* matrix);

// Upload 1 to 4 components through the cache: nothing when the bytes equal
// the cached ones; integers and booleans are truncated toward zero.
void CachedUniform1(UniformCacheGLES* cache, ShaderParamType type, int location, const float* values);
void CachedUniform2(UniformCacheGLES* cache, ShaderParamType type, int location, const float* values);
void CachedUniform3(UniformCacheGLES* cache, ShaderParamType type, int location, const float* values);
void CachedUniform4(UniformCacheGLES* cache, ShaderParamType type, int location, const float* values);
// By component count (1 to 4; other counts do nothing).
void CachedUniform(UniformCacheGLES* cache, ShaderParamType type, int location, const float* values, int count);
