// ClientGPUSkinningInfo: the GPU skinning record the client hands out. The
// real device made its own record on the client's thread (making one only
// allocates); the engine fills the description here, and the client copies
// it over when the source data is loaded, at a point where the render
// thread has finished every earlier command on the real record.
#pragma once

#include "Runtime/GfxDevice/GPUSkinningInfo.h"

class GfxDevice;

class ClientGPUSkinningInfo final : public GPUSkinningInfo
{
public:
    ClientGPUSkinningInfo(GfxDevice& client, GPUSkinningInfo& real) : m_Client(client), m_Real(real)
    {
        m_VertexCount = real.GetVertexCount();
        m_ChannelMap = real.GetChannelMap();
        m_Stride = 0;
        m_DestVBO = nullptr;
        m_BonesPerVertex = 4;
    }

    GPUSkinningInfo& GetRealInfo() const { return m_Real; }
    // The description the real record skins with; not the destination,
    // which is the client's buffer and reaches the real record as the real
    // buffer when it skins.
    void CopyDescriptionToReal() const
    {
        m_Real.SetVertexCount(m_VertexCount);
        m_Real.SetChannelMap(m_ChannelMap);
        m_Real.SetStride(m_Stride);
        m_Real.SetBonesPerVertex(m_BonesPerVertex);
    }

    // Through the client, as the engine's calls of the device go.
    void UpdateSourceData(const void* vertices, const void* influences, bool dirty) override;
    void UpdateSourceBones(int boneCount, const Matrix4x4f* bones) override;
    void SkinMesh(bool flush) override;

private:
    GfxDevice& m_Client;
    GPUSkinningInfo& m_Real;
};
