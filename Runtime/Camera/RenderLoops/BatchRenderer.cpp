// Batched draws of consecutive instances by renderer kind.
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"

#include "Runtime/Camera/ObjectMatrix.h"

namespace
{
RenderMultipleFunction gRenderMultiple[256] = {};
}

void BatchRenderer::RegisterRenderMultiple(RendererType type, RenderMultipleFunction function)
{
    gRenderMultiple[type] = function;
}

RenderMultipleFunction BatchRenderer::GetRenderMultiple(RendererType type)
{
    return gRenderMultiple[type];
}

void BatchRenderer::Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns& channels,
                        const Matrix4x4f& xform, TransformType xformType)
{
    if (!m_Instances.empty() && (renderer->GetRendererType() != m_Type || !(channels == m_Channels)))
        Flush();
    if (m_Instances.empty())
    {
        m_Type = renderer->GetRendererType();
        m_Channels = channels;
    }
    BatchInstanceData& instance = m_Instances.push_back();
    instance.xform = xform;
    instance.renderer = renderer;
    instance.subsetIndex = subsetIndex;
    instance.xformType = xformType;
}

void BatchRenderer::Flush()
{
    if (m_Instances.empty())
        return;
    if (RenderMultipleFunction function = gRenderMultiple[m_Type])
        function(m_Instances.data(), m_Instances.size(), m_Channels);
    else
    {
        for (const BatchInstanceData& instance : m_Instances)
        {
            SetupObjectMatrix(instance.xform, instance.xformType);
            instance.renderer->Render(instance.subsetIndex, m_Channels);
        }
    }
    m_Instances.resize_uninitialized(0);
}
