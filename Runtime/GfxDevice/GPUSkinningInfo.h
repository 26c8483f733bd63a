// GPUSkinningInfo: the device-independent description of one mesh skinned
// on the GPU: vertex count, the channels written (bit per ShaderChannel:
// position, normal, tangent), the destination vertex stride and buffer,
// and the bones per vertex (1, 2 or 4).
#pragma once

#include <cstdint>

class VBO;
class Matrix4x4f;

// Skin weights of one vertex: four weights then four bone indices, or two
// and two; with one bone per vertex only its 32-bit index.
struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];

    // A mesh stores its skin as these records (four weights, four indices).
    static constexpr bool kTransferAsPlainData = true;
    static const char* GetTypeString() { return "BoneInfluence"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const kIndices[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(weight[i], kWeights[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(boneIndex[i], kIndices[i]);
    }
};

struct BoneInfluence2
{
    float weight[2];
    int32_t boneIndex[2];
};

class GPUSkinningInfo
{
public:
    GPUSkinningInfo() = default;
    virtual ~GPUSkinningInfo() = default;
    GPUSkinningInfo(const GPUSkinningInfo&) = delete;
    GPUSkinningInfo& operator=(const GPUSkinningInfo&) = delete;

    int GetVertexCount() const { return m_VertexCount; }
    uint32_t GetChannelMap() const { return m_ChannelMap; }
    int GetStride() const { return m_Stride; }
    VBO* GetDestVBO() const { return m_DestVBO; }
    int GetBonesPerVertex() const { return m_BonesPerVertex; }
    void SetVertexCount(int count) { m_VertexCount = count; }
    void SetChannelMap(uint32_t channels) { m_ChannelMap = channels; }
    void SetStride(int stride) { m_Stride = stride; }
    void SetDestVBO(VBO* vbo) { m_DestVBO = vbo; }
    void SetBonesPerVertex(int bones) { m_BonesPerVertex = bones; }

    // The unskinned vertices (stride bytes each) and their influences.
    virtual void UpdateSourceData(const void* vertices, const void* influences, bool dirty) = 0;
    virtual void UpdateSourceBones(int boneCount, const Matrix4x4f* bones) = 0;
    // Queues the mesh; with flush, skins every queued mesh now.
    virtual void SkinMesh(bool flush) = 0;

protected:
    int m_VertexCount = 0;
    uint32_t m_ChannelMap = 0;
    int m_Stride = 0;
    VBO* m_DestVBO = nullptr;
    int m_BonesPerVertex = 4;
};
