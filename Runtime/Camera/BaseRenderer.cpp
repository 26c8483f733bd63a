// The shared part of every renderer (see BaseRenderer.h).
#include "Runtime/Camera/BaseRenderer.h"

#include <algorithm>

#include "External/MurmurHash/MurmurHash2.h"
#include "External/facetry/Library/IntShader.h"
#include "External/facetry/Library/SubShader.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/Shader.h"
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

void BaseRenderer::ApplyCustomProperties(Vexel::Material& material, Shader* shader, int subShaderIndex) const
{
    if (m_CustomProperties == nullptr || m_CustomProperties->IsEmpty() || shader == nullptr)
        return;
    const Facetry::IntShader* runtime = shader->GetRuntimeShader();
    if (runtime == nullptr || subShaderIndex < 0 || subShaderIndex >= static_cast<int>(runtime->GetSubShaders().size()))
        return;
    const dynamic_array<int>& names = runtime->GetSubShader(subShaderIndex).GetCollectedProperties();
    if (names.empty())
        return;
    const dynamic_array<float>& values = m_CustomProperties->GetBufferBegin();
    for (const MaterialPropertyBlock::Property& property : m_CustomProperties->GetPropertiesBegin())
    {
        // A texture's record holds its id, not a value of the state.
        if (property.texDim != kTexDimNone || std::find(names.begin(), names.end(), property.nameIndex) == names.end())
            continue;
        const Facetry::FastPropertyName name = Facetry::FastPropertyName::FromIndex(property.nameIndex);
        const float* value = values.data() + property.offset;
        if (property.rows == 1 && property.cols == 4)
            material.SetColor(name, ColorRGBAf(value[0], value[1], value[2], value[3]));
        else if (property.rows == 1 && property.cols == 1)
            material.SetFloat(name, value[0]);
        else if (property.rows == 4 && property.cols == 4)
            material.SetMatrix(name, Matrix4x4f(value));
    }
}
