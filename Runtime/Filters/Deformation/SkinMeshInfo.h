// CPU skinning: the task record of one skinned mesh (SkinMeshInfo), the
// deform job (blend shapes first, then bones), the fixed-layout kernels for
// the hot stream (position, then normal, then tangent: 12, 24 or 40 bytes)
// and the generic strided family. Kernels blend the bone matrices by the
// weights and never renormalise; tangent w is copied.
#pragma once

#include <cstdint>

#include "Runtime/Math/Matrix4x4.h"

struct BlendShapeData;
class GPUSkinningInfo;

struct SkinMeshInfo
{
    int bonesPerVertex = 0;
    const void* compactSkin = nullptr;
    int boneCount = 0;
    const void* inVertices = nullptr;
    void* outVertices = nullptr;
    int inStride = 0;
    int outStride = 0;
    int normalOffset = 0;
    int tangentOffset = 0;
    bool skinNormals = false;
    bool skinTangents = false;
    int vertexCount = 0;
    void* allocatedBuffer = nullptr;
    Matrix4x4f* cachedPose = nullptr;
    float* blendshapeWeights = nullptr;
    int blendshapeCount = 0;
    const BlendShapeData* blendshapes = nullptr;
    bool skinOnGPU = false;
    GPUSkinningInfo* mmVertexInfo = nullptr;

    SkinMeshInfo() = default;
    ~SkinMeshInfo() { Release(); }
    SkinMeshInfo(const SkinMeshInfo&) = delete;
    SkinMeshInfo& operator=(const SkinMeshInfo&) = delete;

    // One 64-byte aligned block: the matrices, then the weights.
    void Allocate();
    void Release();
};

void* DeformSkinnedMeshJob(void* task);
void DeformSkinnedMesh(SkinMeshInfo& info);
// False when the fixed layouts cannot take the task (tangents without
// normals).
bool SkinMeshOptimizedMobile(SkinMeshInfo& info);
void SkinMesh(SkinMeshInfo& info);
