// CompressedMesh: the stored form of a mesh written with compression on,
// eleven packed arrays (positions, UVs, bind poses, normal and tangent x/y
// with their signs, skin weights in 31sts with their bone indices, the
// index buffer and colours). Compress fills it from a mesh; Decompress
// rebuilds the mesh, and refuses arrays that do not describe one mesh.
#pragma once

#include <string>

#include "Runtime/Filters/Mesh/PackedBitVector.h"

class Mesh;
struct QuaternionCurve;

class CompressedMesh
{
public:
    void Compress(Mesh& mesh, int compressionLevel);
    // False (with an error, the mesh left empty) when the arrays are
    // damaged or disagree about the vertex count.
    bool Decompress(Mesh& mesh) const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_BindPoses, "m_BindPoses");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_Colors, "m_Colors");
    }

    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_BindPoses;
    PackedFloatVector m_Normals;
    PackedFloatVector m_Tangents;
    PackedIntVector m_Weights;
    PackedIntVector m_NormalSigns;
    PackedIntVector m_TangentSigns;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    PackedIntVector m_Colors;
};

// The stored form of a rotation curve of a clip written compressed: key
// times in hundredths of a second (differences), rotations in 32 bits each
// and tangents in 6 bits per component; the out-tangents are stored only
// when some key's differ from its in-tangents.
class CompressedAnimationCurve
{
public:
    void CompressQuatCurve(const QuaternionCurve& source);
    void DecompressQuatCurve(QuaternionCurve& destination) const;
    // The counts agree with one another (times and values per key, 4 or 8
    // slopes per key) and each packed array holds the bytes its count needs.
    bool IsValid() const;

    const PackedIntVector& GetTimes() const { return m_Times; }
    const PackedQuatVector& GetValues() const { return m_Values; }
    const PackedFloatVector& GetSlopes() const { return m_Slopes; }

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Align();
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Align();
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }

private:
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int m_PreInfinity = 0;
    int m_PostInfinity = 0;
    std::string m_Path;
};
