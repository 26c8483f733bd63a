// IntermediateRenderers: renderers that exist for one frame, kept as scene
// nodes with their world bounds side by side so culling reads them like
// the scene's own; the scene holds one list and every camera another.
// Clearing deletes the renderers, whose kinds return themselves to their
// pools.
#pragma once

#include "Runtime/Allocator/dynamic_array.h"
#include "Runtime/Camera/SceneNode.h"
#include "Runtime/Geometry/AABB.h"

class BaseRenderer;

class IntermediateRenderers
{
public:
    IntermediateRenderers();
    ~IntermediateRenderers();
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Appends a node with the renderer and the layer and the renderer's
    // world bounds; returns its index.
    int Add(BaseRenderer* renderer, int layer);
    // Deletes every renderer from first on and shrinks both arrays to first.
    void Clear(size_t first = 0);

    const SceneNode* GetSceneNodes() const { return m_SceneNodes.data(); }
    const AABB* GetBoundingBoxes() const { return m_BoundingBoxes.data(); }
    size_t GetRendererCount() const { return m_SceneNodes.size(); }

private:
    dynamic_array<SceneNode> m_SceneNodes;
    dynamic_array<AABB> m_BoundingBoxes;
};
