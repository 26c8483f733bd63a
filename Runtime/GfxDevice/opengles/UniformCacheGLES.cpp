// The per-program uniform cache.
#include "Runtime/GfxDevice/opengles/UniformCacheGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/GLESDispatch.h"

namespace
{
// Bumped by ForgetAllUniformCaches; a cache filled under an older one is
// stale.
unsigned sGeneration = 0;
}

// No cache is visited here, so the cost does not grow with the number of programs: each cache
// compares its own generation with this counter at its next lookup and empties itself then.
void ForgetAllUniformCaches() { ++sGeneration; }

void UniformCacheGLES::ForgetIfStale()
{
    if (m_Generation == sGeneration)
        return;
    m_Generation = sGeneration;
    // A cache that was never created, or was destroyed, has no array to refill, though it may
    // still hold matrices.
    if (m_Values != nullptr)
        std::memset(m_Values, 0xFF, sizeof(float) * 4 * m_Count);
    m_Matrices.clear();
}

float* UniformCacheGLES::Entry(int location)
{
    ForgetIfStale();
    // Each location takes four floats whatever its component count, so location 3 starts at float
    // 12. There is no range check: the caller must keep location below GetCount(), as
    // CachedUniform does.
    return m_Values + location * 4;
}

bool UniformCacheGLES::MatrixUnchanged(int location, const float* matrix)
{
    ForgetIfStale();
    // A location has at most one entry, because one is appended only after this search finds none.
    for (MatrixEntry& entry : m_Matrices)
        if (entry.location == location)
        {
            if (std::memcmp(entry.values, matrix, sizeof(entry.values)) == 0)
                return true;
            // The new matrix is stored before GL has it, so a caller that gets false must upload
            // it or the cache will be wrong.
            std::memcpy(entry.values, matrix, sizeof(entry.values));
            return false;
        }
    MatrixEntry entry;
    entry.location = location;
    std::memcpy(entry.values, matrix, sizeof(entry.values));
    m_Matrices.push_back(entry);
    return false;
}

void CachedUniformMatrix4(UniformCacheGLES* cache, int location, const float* matrix)
{
    // GL reports -1 for a uniform the program does not use.
    if (location < 0)
        return;
    if (cache != nullptr && cache->MatrixUnchanged(location, matrix))
        return;
    gGL.glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
}

void UniformCacheGLES::Create(const GpuProgramParameters* params, int extra1, int extra2)
{
    Destroy();
    // Starting from 0 leaves room for at least one vector even when every location is -1. With
    // extras -1 and 5 and a highest parameter index of 7, m_Count becomes 8 and the array 128
    // bytes.
    int largest = std::max(std::max(extra1, extra2), 0);
    for (const GpuProgramParameters::ValueParameter& param : params->GetValueParams())
        if (param.m_RowCount == 1 && param.m_ArraySize == 1)
            largest = std::max(largest, param.m_Index);
    largest = std::max(largest, params->GetBuiltinParams().vec[kShaderInstanceVecScale].location);
    m_Count = largest + 1;
    m_Values = static_cast<float*>(VX_MALLOC(kMemShader, sizeof(float) * 4 * m_Count));
    std::memset(m_Values, 0xFF, sizeof(float) * 4 * m_Count);
    // Taking the current generation keeps the first lookup from wiping the new array again.
    m_Generation = sGeneration;
}

void UniformCacheGLES::Destroy()
{
    VX_FREE(kMemShader, m_Values);
    m_Values = nullptr;
    // With a count of 0, CachedUniform passes the cache by and uploads directly.
    m_Count = 0;
    m_Matrices.clear();
}

void CachedUniform(UniformCacheGLES* cache, ShaderParamType type, int location, const float* values, int count)
{
    if (count < 1 || count > 4 || location < 0)
        return;
    if (cache != nullptr && location < cache->GetCount())
    {
        float* entry = cache->Entry(location);
        // The comparison is of bytes, and only of the components being set: 0.0 after -0.0 is
        // uploaded again.
        if (std::memcmp(entry, values, sizeof(float) * count) == 0)
            return;
        std::memcpy(entry, values, sizeof(float) * count);
    }
    if (type == kShaderParamFloat)
    {
        switch (count)
        {
        case 1: gGL.glUniform1fv(location, 1, values); break;
        case 2: gGL.glUniform2fv(location, 1, values); break;
        case 3: gGL.glUniform3fv(location, 1, values); break;
        default: gGL.glUniform4fv(location, 1, values); break;
        }
        return;
    }
    GLint integers[4];
    // The cache holds the floats from before truncation, so 2.1 followed by 2.9 uploads the
    // integer 2 twice.
    for (int i = 0; i < count; ++i)
        integers[i] = static_cast<GLint>(values[i]);
    switch (count)
    {
    case 1: gGL.glUniform1iv(location, 1, integers); break;
    case 2: gGL.glUniform2iv(location, 1, integers); break;
    case 3: gGL.glUniform3iv(location, 1, integers); break;
    default: gGL.glUniform4iv(location, 1, integers); break;
    }
}

void CachedUniform1(UniformCacheGLES* cache, ShaderParamType type, int location, const float* values)
{
    CachedUniform(cache, type, location, values, 1);
}

void CachedUniform2(UniformCacheGLES* cache, ShaderParamType type, int location, const float* values)
{
    CachedUniform(cache, type, location, values, 2);
}

void CachedUniform3(UniformCacheGLES* cache, ShaderParamType type, int location, const float* values)
{
    CachedUniform(cache, type, location, values, 3);
}

void CachedUniform4(UniformCacheGLES* cache, ShaderParamType type, int location, const float* values)
{
    CachedUniform(cache, type, location, values, 4);
}
