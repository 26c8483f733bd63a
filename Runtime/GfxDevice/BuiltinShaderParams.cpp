// The built-in value store and the per-program built-in index records.
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <cstring>

void BuiltinShaderParamValues::Reset()
{
    std::memset(static_cast<void*>(m_Vectors), 0, sizeof(m_Vectors));
    std::memset(static_cast<void*>(m_Matrices), 0, sizeof(m_Matrices));
    GfxMatricesChanged();
    std::memset(static_cast<void*>(m_InstanceVectors), 0, sizeof(m_InstanceVectors));
    for (int i = 0; i < 8; ++i)
        m_Vectors[kShaderVecLightPosition0 + i].x = 1.0f;
    for (int i = 0; i < kShaderTexEnvCount; ++i)
    {
        delete m_TexEnvs[i];
        m_TexEnvs[i] = new Facetry::TexEnv();
    }
}

BuiltinShaderParamValues::~BuiltinShaderParamValues()
{
    for (Facetry::TexEnv* texEnv : m_TexEnvs)
        delete texEnv;
}

void BuiltinShaderParamValues::StoreValues(uint8_t* out) const
{
    std::memcpy(out, static_cast<const void*>(m_Vectors), sizeof(m_Vectors));
    out += sizeof(m_Vectors);
    std::memcpy(out, static_cast<const void*>(m_Matrices), sizeof(m_Matrices));
    out += sizeof(m_Matrices);
    std::memcpy(out, static_cast<const void*>(m_InstanceVectors), sizeof(m_InstanceVectors));
}

void BuiltinShaderParamValues::LoadValues(const uint8_t* in)
{
    std::memcpy(static_cast<void*>(m_Vectors), in, sizeof(m_Vectors));
    in += sizeof(m_Vectors);
    std::memcpy(static_cast<void*>(m_Matrices), in, sizeof(m_Matrices));
    in += sizeof(m_Matrices);
    std::memcpy(static_cast<void*>(m_InstanceVectors), in, sizeof(m_InstanceVectors));
}

BuiltinShaderParamValues& GetBuiltinShaderParamValues()
{
    // Never destroyed: sheets destroyed at exit may still point into it.
    static BuiltinShaderParamValues* s_Values = new BuiltinShaderParamValues();
    return *s_Values;
}

bool BuiltinShaderParamIndices::CheckMatrixParam(const char* name, int location, int rows, int cols, int cbID)
{
    InitializeBuiltinShaderParamNames();
    int index = -1;
    if (!IsShaderInstanceMatrixParam(name, &index))
        return false;
    mat[index].location = location;
    mat[index].rows = static_cast<uint16_t>(rows);
    mat[index].cols = static_cast<uint16_t>(cols);
    mat[index].cbID = cbID;
    return true;
}

bool BuiltinShaderParamIndices::CheckVectorParam(const char* name, int location, int dim, int cbID)
{
    InitializeBuiltinShaderParamNames();
    int index = -1;
    if (!IsShaderInstanceVectorParam(name, &index))
        return false;
    vec[index].location = location;
    vec[index].dim = static_cast<uint16_t>(dim);
    vec[index].cbID = cbID;
    return true;
}
