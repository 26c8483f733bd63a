// BatchRenderer: collects consecutive draws that share one pass set-up and
// hands them to their renderer kind's multiple-draw function, which
// batches what it can (static and dynamic batching). A renderer kind
// without such a function draws each instance on its own.
#pragma once

#include <cstddef>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GfxDevice/BatchInstanceData.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"

typedef void (*RenderMultipleFunction)(const BatchInstanceData* instances, size_t count,
                                       const ChannelAssigns& channels);

class BatchRenderer
{
public:
    // Renderer kinds register their multiple-draw function at start-up.
    static void RegisterRenderMultiple(RendererType type, RenderMultipleFunction function);
    static RenderMultipleFunction GetRenderMultiple(RendererType type);

    BatchRenderer() : m_Instances(kMemTempAlloc) {}
    ~BatchRenderer() { Flush(); }
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    // Queues a draw; a draw of another renderer kind or other channels
    // flushes the queued ones first.
    void Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns& channels, const Matrix4x4f& xform,
             TransformType xformType);
    void Flush();
    size_t GetPendingCount() const { return m_Instances.size(); }

private:
    dynamic_array<BatchInstanceData> m_Instances;
    ChannelAssigns m_Channels;
    RendererType m_Type = kRendererUnknown;
};
