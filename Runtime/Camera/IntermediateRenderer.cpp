// One-frame renderers (see IntermediateRenderer.h).
#include "Runtime/Camera/IntermediateRenderer.h"

#include "Runtime/Geometry/AABB.h"

// Holds transform data that is written once: Initialize stores matrix, scale and bounds and then
// reports the renderer visible, the destructor reports it invisible again, and news about the
// drawn asset arrives through a static callback that forwards it to the virtual handlers.
IntermediateRenderer::IntermediateRenderer() : BaseRenderer(kRendererIntermediate) {}

IntermediateRenderer::~IntermediateRenderer()
{
    RendererBecameInvisible();
}

void IntermediateRenderer::Initialize(const Matrix4x4f& matrix, const AABB& localBounds,
                                      PPtr<Vexel::Material> material, int layer, bool castShadows,
                                      bool receiveShadows)
{
    m_Material = material;
    m_Layer = layer >= 0 && layer < 32 ? layer : 0;
    m_CastShadows = castShadows;
    m_ReceiveShadows = receiveShadows;
    TransformInfo& info = GetTransformInfoForWriting();
    info.worldMatrix = matrix;
    float scale = 1.0f;
    info.transformType = ComputeTransformType(matrix, scale, 1e-5f);
    info.invScale = 1.0f / scale;
    info.localAABB = localBounds;
    TransformAABB(localBounds, matrix, info.worldAABB);
    RendererBecameVisible();
    // UpdateTransformInfo does nothing in this class, so the values written above must count as
    // current from here on.
    m_TransformDirty = false;
    m_BoundsDirty = false;
}

void IntermediateRenderer::NotifyIntermediateUser(void* renderer, int kind)
{
    // The pointer must have been made from an IntermediateRenderer pointer, since a cast from void
    // adjusts no base offset.
    IntermediateRenderer& self = *static_cast<IntermediateRenderer*>(renderer);
    if (kind == 0)
        self.OnAssetDeleted();
    else if (kind == 1)
        self.OnAssetBoundsChanged();
}
