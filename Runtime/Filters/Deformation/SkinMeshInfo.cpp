// CPU skinning kernels and the deform job.
#include "Runtime/Filters/Deformation/SkinMeshInfo.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Filters/Deformation/BlendShapes.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"

// Deforms a mesh on the CPU, blend shapes first and bones second. Allocate provides one block for
// the bone matrices and blend-shape weights, which must be filled before DeformSkinnedMesh reads
// them; call Release before allocating again, since the block pointer is overwritten.
// DeformSkinnedMesh picks the fixed-layout or the strided entry point, and both end in
// SkinGeneric, which blends one matrix per vertex and transforms the attributes with it.
// DeformSkinnedMeshJob wraps the same work behind a void pointer.
void SkinMeshInfo::Allocate()
{
    // A weight takes 4 bytes and a matrix 64: 20 bones and 10 blend shapes need 1280 + 40 = 1320
    // bytes.
    const size_t size = static_cast<size_t>(blendshapeCount) * 4 + static_cast<size_t>(boneCount) * 64;
    if (size == 0)
        return;
    allocatedBuffer = VX_MALLOC_ALIGNED(kMemSkinning, size, 64);
    uint8_t* bytes = static_cast<uint8_t*>(allocatedBuffer);
    if (boneCount > 0)
        cachedPose = reinterpret_cast<Matrix4x4f*>(bytes);
    // The matrices come first so that they sit on the 64-byte boundary; with 20 bones the weights
    // begin at byte 1280.
    if (blendshapeCount > 0)
        blendshapeWeights = reinterpret_cast<float*>(bytes + static_cast<size_t>(boneCount) * 64);
}

// Clears the pointers after freeing, so the destructor can follow an explicit call without a
// second free. The pose and weight pointers lie inside the block and are not freed separately.
void SkinMeshInfo::Release()
{
    if (allocatedBuffer != nullptr)
        VX_FREE(kMemSkinning, allocatedBuffer);
    allocatedBuffer = nullptr;
    cachedPose = nullptr;
    blendshapeWeights = nullptr;
}

namespace
{
// The blended matrix of one vertex, all sixteen elements.
struct Blended
{
    float m[16];
};

inline void BlendOne(const Matrix4x4f* poses, int32_t index, Blended& out)
{
    std::memcpy(out.m, poses[index].GetPtr(), sizeof(out.m));
}

inline void BlendTwo(const Matrix4x4f* poses, const BoneInfluence2& influence, Blended& out)
{
    const float* a = poses[influence.boneIndex[0]].GetPtr();
    const float* b = poses[influence.boneIndex[1]].GetPtr();
    // Weights are used as stored: a pair that sums to 0.9 also scales the translation by 0.9.
    for (int i = 0; i < 16; ++i)
        out.m[i] = a[i] * influence.weight[0] + b[i] * influence.weight[1];
}

inline void BlendFour(const Matrix4x4f* poses, const BoneInfluence& influence, Blended& out)
{
    const float* a = poses[influence.boneIndex[0]].GetPtr();
    const float* b = poses[influence.boneIndex[1]].GetPtr();
    const float* c = poses[influence.boneIndex[2]].GetPtr();
    const float* d = poses[influence.boneIndex[3]].GetPtr();
    for (int i = 0; i < 16; ++i)
        out.m[i] = a[i] * influence.weight[0] + b[i] * influence.weight[1] + c[i] * influence.weight[2] +
                   d[i] * influence.weight[3];
}

// Elements are stored by column, so 12 to 14 are the translation. The bottom row is not read and
// there is no perspective divide.
inline void MultiplyPoint(const Blended& b, const float* in, float* out)
{
    const float x = in[0], y = in[1], z = in[2];
    out[0] = b.m[0] * x + b.m[4] * y + b.m[8] * z + b.m[12];
    out[1] = b.m[1] * x + b.m[5] * y + b.m[9] * z + b.m[13];
    out[2] = b.m[2] * x + b.m[6] * y + b.m[10] * z + b.m[14];
}

// Leaves out the translation, since directions have no position. The result is not normalised and
// keeps any scale in the matrix.
inline void MultiplyVector(const Blended& b, const float* in, float* out)
{
    const float x = in[0], y = in[1], z = in[2];
    out[0] = b.m[0] * x + b.m[4] * y + b.m[8] * z;
    out[1] = b.m[1] * x + b.m[5] * y + b.m[9] * z;
    out[2] = b.m[2] * x + b.m[6] * y + b.m[10] * z;
}

// The bone count decides how compactSkin is read: one bone is a bare index with an implied weight
// of one, while two and four use records of indices and weights. A mismatch between bonesPerVertex
// and the array would misread it.
template <int kBones>
inline void BlendFor(const Matrix4x4f* poses, const void* influences, int vertex, Blended& out)
{
    if constexpr (kBones == 1)
        BlendOne(poses, static_cast<const int32_t*>(influences)[vertex], out);
    else if constexpr (kBones == 2)
        BlendTwo(poses, static_cast<const BoneInfluence2*>(influences)[vertex], out);
    else
        BlendFour(poses, static_cast<const BoneInfluence*>(influences)[vertex], out);
}

// One member of both families: the fixed layouts pass their own strides
// and offsets (12/24/40 bytes, normal at 12, tangent at 24).
template <int kBones, bool kNormals, bool kTangents>
void SkinGeneric(const SkinMeshInfo& info, int inStride, int outStride, int normalOffset, int tangentOffset)
{
    const Matrix4x4f* poses = info.cachedPose;
    const uint8_t* in = static_cast<const uint8_t*>(info.inVertices);
    uint8_t* out = static_cast<uint8_t*>(info.outVertices);
    Blended blended;
    for (int v = 0; v < info.vertexCount; ++v, in += inStride, out += outStride)
    {
        BlendFor<kBones>(poses, info.compactSkin, v, blended);
        float result[3];
        float source[4];
        // Copying through locals works for any alignment. Only 12 bytes are read here, so
        // source[3] stays unset until the tangent branch.
        std::memcpy(source, in, 12);
        MultiplyPoint(blended, source, result);
        std::memcpy(out, result, 12);
        if constexpr (kNormals)
        {
            std::memcpy(source, in + normalOffset, 12);
            MultiplyVector(blended, source, result);
            std::memcpy(out + normalOffset, result, 12);
        }
        if constexpr (kTangents)
        {
            // Sixteen bytes bring w along in source[3]; MultiplyVector ignores it and the last
            // copy passes it on.
            std::memcpy(source, in + tangentOffset, 16);
            MultiplyVector(blended, source, result);
            std::memcpy(out + tangentOffset, result, 12);
            std::memcpy(out + tangentOffset + 12, &source[3], 4);
        }
    }
}

template <int kBones>
void SkinFixed(const SkinMeshInfo& info)
{
    if (info.skinNormals && info.skinTangents)
        SkinGeneric<kBones, true, true>(info, 40, 40, 12, 24);
    else if (info.skinNormals)
        SkinGeneric<kBones, true, false>(info, 24, 24, 12, 0);
    else
        SkinGeneric<kBones, false, false>(info, 12, 12, 0, 0);
}

template <int kBones>
void SkinStrided(const SkinMeshInfo& info)
{
    // Without normals the tangents are not skinned either, and the output bytes outside the
    // position are left untouched.
    if (!info.skinNormals)
        SkinGeneric<kBones, false, false>(info, info.inStride, info.outStride, 0, 0);
    else if (info.skinTangents)
        SkinGeneric<kBones, true, true>(info, info.inStride, info.outStride, info.normalOffset, info.tangentOffset);
    else
        SkinGeneric<kBones, true, false>(info, info.inStride, info.outStride, info.normalOffset, 0);
}
}

bool SkinMeshOptimizedMobile(SkinMeshInfo& info)
{
    // A false result sends DeformSkinnedMesh to the strided kernels instead.
    if (info.skinTangents && !info.skinNormals)
        return false;
    switch (info.bonesPerVertex)
    {
    case 1: SkinFixed<1>(info); return true;
    case 2: SkinFixed<2>(info); return true;
    case 4: SkinFixed<4>(info); return true;
    default: return false;
    }
}

void SkinMesh(SkinMeshInfo& info)
{
    switch (info.bonesPerVertex)
    {
    case 1: SkinStrided<1>(info); break;
    case 2: SkinStrided<2>(info); break;
    case 4: SkinStrided<4>(info); break;
    // Any other bone count writes nothing, so the output keeps its former contents.
    default: break;
    }
}

void DeformSkinnedMesh(SkinMeshInfo& info)
{
    const size_t bytes = static_cast<size_t>(info.inStride) * static_cast<size_t>(info.vertexCount);
    if (info.boneCount == 0 && info.blendshapeCount == 0)
    {
        // The copy uses the input stride for both sides, so the output must have the same layout
        // when there are no bones.
        std::memcpy(info.outVertices, info.inVertices, bytes);
        return;
    }
    // The fixed layouts hold only the hot stream with its own strides.
    const bool fixedLayout = info.inStride == info.outStride &&
                             info.inStride == (info.skinNormals ? (info.skinTangents ? 40 : 24) : 12) &&
                             (!info.skinNormals || info.normalOffset == 12) &&
                             (!info.skinTangents || info.tangentOffset == 24);
    // Captures by reference, so inVertices is read at the time of the call. The blend-shape branch
    // depends on this when it swaps the pointer.
    auto skin = [&]() {
        if (!fixedLayout || !SkinMeshOptimizedMobile(info))
            SkinMesh(info);
    };
    if (info.blendshapeCount > 0)
    {
        // Blend shapes are added in a temporary copy, which leaves the source vertices unchanged
        // for the next deformation.
        void* block = VX_MALLOC_ALIGNED(kMemTempAlloc, bytes + 16, 16);
        ApplyBlendShapes(info, static_cast<uint8_t*>(block));
        if (info.boneCount > 0)
        {
            const void* source = info.inVertices;
            info.inVertices = block;
            skin();
            // The caller's pointer goes back before the block is freed, so the task does not keep
            // a dangling source.
            info.inVertices = source;
        }
        else
            std::memcpy(info.outVertices, block, bytes);
        VX_FREE(kMemTempAlloc, block);
        return;
    }
    skin();
}

// The task must point to a SkinMeshInfo that outlives the call; it is neither freed nor released
// here.
void* DeformSkinnedMeshJob(void* task)
{
    DeformSkinnedMesh(*static_cast<SkinMeshInfo*>(task));
    return nullptr;
}
