// BatchRenderer: collects consecutive draws that share one pass set-up and
// hands them to their renderer kind's multiple-draw function, which
// batches what it can (static and dynamic batching). A renderer kind
// without such a function draws each instance on its own.
//
// Only mesh, sprite and particle-system renderers are collected, and only
// for a pass whose vertices carry positions and whose texture-coordinate
// generation needs neither positions nor normals (the fixed-function
// device would generate them from the batch's pre-transformed vertices);
// every other draw is made at once.
#pragma once

#include <cstddef>

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GfxDevice/BatchInstanceData.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"

typedef void (*RenderMultipleFunction)(const BatchInstanceData* instances, size_t count,
                                       const ChannelAssigns& channels);
// Whether one renderer of a collected kind may be collected (a particle
// system drawing meshes may not).
typedef bool (*CanBatchRendererFunction)(const BaseRenderer& renderer);

class BatchRenderer
{
public:
    // Renderer kinds register their multiple-draw function at start-up,
    // and, when some renderers of the kind cannot be batched, the test
    // that tells them.
    static void RegisterRenderMultiple(RendererType type, RenderMultipleFunction function,
                                       CanBatchRendererFunction canBatch = nullptr);
    static RenderMultipleFunction GetRenderMultiple(RendererType type);

    BatchRenderer() : m_Instances(kMemTempAlloc) { m_Instances.reserve(128); }
    ~BatchRenderer() { Flush(); }
    BatchRenderer(const BatchRenderer&) = delete;
    BatchRenderer& operator=(const BatchRenderer&) = delete;

    // Queues a draw, or makes it at once when it cannot be batched. A draw
    // with other channel assignments (another object, even of equal
    // content) or of another renderer kind flushes the queued ones first.
    // The assignments must live until the next flush.
    void Add(BaseRenderer* renderer, int subsetIndex, const ChannelAssigns* channels, const Matrix4x4f& xform,
             TransformType xformType);
    void Flush();
    size_t GetPendingCount() const { return m_Instances.size(); }

private:
    static bool CanBatch(const BaseRenderer& renderer, const ChannelAssigns& channels);

    dynamic_array<BatchInstanceData> m_Instances;
    const ChannelAssigns* m_Channels = nullptr;
    RendererType m_Type = kRendererUnknown;
};
