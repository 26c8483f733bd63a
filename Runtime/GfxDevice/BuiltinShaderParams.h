// The current values of the built-in shader parameters, and the record in
// which a GPU program says where it wants the per-instance built-ins.
//
// One value store exists per process; the device owns its contents (its
// construction resets them) and everything else reads and writes it
// through the device or GetBuiltinShaderParamValues. Property sheets keep
// pointers into it for companion vectors that are built-ins, so it outlives
// any one device.
#pragma once

#include <cstddef>
#include <cstdint>

#include "External/facetry/Library/TexEnv.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxMatrixStamp.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

class BuiltinShaderParamValues
{
public:
    BuiltinShaderParamValues() { Reset(); }
    ~BuiltinShaderParamValues();
    BuiltinShaderParamValues(const BuiltinShaderParamValues&) = delete;
    BuiltinShaderParamValues& operator=(const BuiltinShaderParamValues&) = delete;

    // Every vector and matrix zero except the x component of the light
    // positions (1); texture environments in their default state.
    void Reset();

    const Vector4f& GetVectorParam(int index) const { return m_Vectors[index]; }
    Vector4f& GetWritableVectorParam(int index) { return m_Vectors[index]; }
    void SetVectorParam(int index, const Vector4f& value) { m_Vectors[index] = value; }
    const Matrix4x4f& GetMatrixParam(int index) const { return m_Matrices[index]; }
    // The view and projection matrices are what devices hand back as
    // theirs: writing them moves the matrix stamp on (a writable one as it
    // is handed out, before it is written).
    Matrix4x4f& GetWritableMatrixParam(int index)
    {
        NoteMatrixWrite(index);
        return m_Matrices[index];
    }
    void SetMatrixParam(int index, const Matrix4x4f& value)
    {
        m_Matrices[index] = value;
        NoteMatrixWrite(index);
    }
    static void NoteMatrixWrite(int index)
    {
        if (index == kShaderMatView || index == kShaderMatProj)
            GfxMatricesChanged();
    }
    const Facetry::TexEnv& GetTexEnvParam(int index) const { return *TexEnvs()[index]; }
    Facetry::TexEnv& GetWritableTexEnvParam(int index) { return *TexEnvs()[index]; }
    const Vector4f& GetInstanceVectorParam(int index) const { return m_InstanceVectors[index]; }
    void SetInstanceVectorParam(int index, const Vector4f& value) { m_InstanceVectors[index] = value; }

    // The vectors, matrices and instance vectors as one block of bytes (the
    // texture environments stay: property sheets point at them).
    static constexpr size_t kValueBytes =
        sizeof(Vector4f) * (static_cast<size_t>(kShaderVecCount) + static_cast<size_t>(kShaderInstanceVecCount)) +
        sizeof(Matrix4x4f) * kShaderMatCount;
    void StoreValues(uint8_t* out) const;
    void LoadValues(const uint8_t* in);

private:
    Facetry::TexEnv* const* TexEnvs() const { return m_TexEnvs; }

    Vector4f m_Vectors[kShaderVecCount];
    Matrix4x4f m_Matrices[kShaderMatCount];
    Facetry::TexEnv* m_TexEnvs[kShaderTexEnvCount] = {};
    Vector4f m_InstanceVectors[kShaderInstanceVecCount];
};

// The process's built-in value store.
BuiltinShaderParamValues& GetBuiltinShaderParamValues();

// Where a program wants each per-instance built-in: per matrix its uniform
// location (-1 when unused), rows and columns (0 when unused) and constant
// buffer id (-1 for a plain uniform); the same for the per-instance vector.
struct BuiltinShaderParamIndices
{
    struct MatrixParamData
    {
        int location = -1;
        uint16_t rows = 0;
        uint16_t cols = 0;
        int cbID = -1;
    };
    struct VectorParamData
    {
        int location = -1;
        uint16_t dim = 0;
        int cbID = -1;
    };

    MatrixParamData mat[kShaderInstanceMatCount];
    VectorParamData vec[kShaderInstanceVecCount];

    // When name is a per-instance matrix (vector), records where it lives
    // and answers true; otherwise changes nothing.
    bool CheckMatrixParam(const char* name, int location, int rows, int cols, int cbID);
    bool CheckVectorParam(const char* name, int location, int dim, int cbID);
};
