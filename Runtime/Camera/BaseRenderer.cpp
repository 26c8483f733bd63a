// The shared part of every renderer (see BaseRenderer.h).
#include "Runtime/Camera/BaseRenderer.h"

#include "External/MurmurHash/MurmurHash2.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Utilities/LogAssert.h"

BaseRenderer::BaseRenderer(RendererType type) : m_LightmapTilingOffset(1.0f, 1.0f, 0.0f, 0.0f), m_RendererType(type)
{
}

BaseRenderer::~BaseRenderer() = default;

const AABB& BaseRenderer::GetWorldAABB()
{
    if (m_TransformDirty || m_BoundsDirty)
    {
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    return m_TransformInfo.worldAABB;
}

void BaseRenderer::SetLightmapIndexIntNoDirty(int index)
{
    if (index == -1)
        m_LightmapIndex = kNoLightmap;
    else if (index >= 0 && index <= 255)
        m_LightmapIndex = static_cast<uint8_t>(index);
    else
    {
        m_LightmapIndex = kNoLightmap;
        ErrorString("Lightmap index must be less than 256");
    }
}

uint32_t BaseRenderer::ComputeCustomPropertiesHash()
{
    m_CustomPropertiesHash = 0;
    if (m_CustomProperties != nullptr)
    {
        const dynamic_array<float>& values = m_CustomProperties->GetBufferBegin();
        m_CustomPropertiesHash = MurmurHash2A(values.data(), values.size() * sizeof(float), kCustomPropertiesSeed);
    }
    return m_CustomPropertiesHash;
}
