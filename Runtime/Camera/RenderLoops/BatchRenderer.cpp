// Batched draws of consecutive instances by renderer kind.
#include "Runtime/Camera/RenderLoops/BatchRenderer.h"

#include "Runtime/Camera/ObjectMatrix.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
// Both tables are indexed by the RendererType value, which must stay below 256. A null entry is
// valid: Flush then draws the instances one by one, and CanBatch takes the whole kind as
// batchable.
RenderMultipleFunction gRenderMultiple[256] = {};
CanBatchRendererFunction gCanBatch[256] = {};
}

void BatchRenderer::RegisterRenderMultiple(RendererType type, RenderMultipleFunction function,
                                           CanBatchRendererFunction canBatch)
{
    gRenderMultiple[type] = function;
    gCanBatch[type] = canBatch;
}

RenderMultipleFunction BatchRenderer::GetRenderMultiple(RendererType type)
{
    return gRenderMultiple[type];
}

bool BatchRenderer::CanBatch(const BaseRenderer& renderer, const ChannelAssigns& channels)
{
    if ((channels.GetSourceMap() & (1u << kShaderChannelVertex)) == 0)
        return false;
    const GfxDevice& device = GetGfxDevice();
    if (device.IsPositionRequiredForTexGen() || device.IsNormalRequiredForTexGen())
        return false;
    const RendererType type = renderer.GetRendererType();
    if (type != kRendererMesh && type != kRendererSprite && type != kRendererParticleSystem)
        return false;
    const CanBatchRendererFunction canBatch = gCanBatch[type];
    return canBatch == nullptr || canBatch(renderer);
}

void BatchRenderer::Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns* channels,
                        const Matrix4x4f& xform, TransformType xformType)
{
    // The queued instances still need the old channels and type, so Flush must run before the two
    // members change. After a flush m_Channels is null, so the next Add comes through here and
    // flushes an empty queue, which draws nothing.
    if (channels != m_Channels || renderer->GetRendererType() != m_Type)
    {
        Flush();
        m_Channels = channels;
        m_Type = renderer->GetRendererType();
    }
    if (!CanBatch(*renderer, *channels))
    {
        SetupObjectMatrix(xform, xformType);
        renderer->Render(subsetIndex, *channels);
        return;
    }
    BatchInstanceData& instance = m_Instances.push_back();
    instance.xform = xform;
    instance.renderer = renderer;
    instance.subsetIndex = subsetIndex;
    instance.xformType = xformType;
}

void BatchRenderer::Flush()
{
    const size_t count = m_Instances.size();
    // A lone instance gains nothing from batching and is drawn directly with its own matrix. This
    // is also how a caller that flushes between steps keeps an object out of the multiple-draw
    // function.
    if (count == 1)
    {
        const BatchInstanceData& instance = m_Instances[0];
        SetupObjectMatrix(instance.xform, instance.xformType);
        instance.renderer->Render(instance.subsetIndex, *m_Channels);
    }
    else if (count > 1)
    {
        if (RenderMultipleFunction function = gRenderMultiple[m_Type])
            function(m_Instances.data(), count, *m_Channels);
        else
        {
            for (const BatchInstanceData& instance : m_Instances)
            {
                SetupObjectMatrix(instance.xform, instance.xformType);
                instance.renderer->Render(instance.subsetIndex, *m_Channels);
            }
        }
    }
    // The reset also runs for an empty queue. Dropping the channel pointer ends the caller's duty
    // to keep the assignments alive and makes the next Add record its own channels and type.
    m_Instances.resize_uninitialized(0);
    m_Channels = nullptr;
    m_Type = kRendererUnknown;
}
