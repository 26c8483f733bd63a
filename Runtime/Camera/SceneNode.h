// SceneNode: one drawable renderer as culling reads it, kept in an array
// parallel to the renderers' world bounds.
#pragma once

#include <cstdint>

class BaseRenderer;

struct SceneNode
{
    // Null for an emptied static slot or a placeholder.
    BaseRenderer* renderer = nullptr;
    uint32_t layer = 0;
    // The occlusion-data object this node stands for, -1 for none.
    int32_t occlusionObjectIndex = -1;
    // Index of the renderer's level-of-detail group, 0 for none, and the
    // levels of that group it belongs to (bit i = level i).
    uint32_t lodGroupIndex = 0;
    uint32_t lodLevelMask = 0;
    bool wantsWillRenderCallback = false;
    bool boundsDirty = false;
    // Its removal waits for the scene to unlock; it is never visible.
    bool removalPending = false;

    SceneNode() = default;
    SceneNode(BaseRenderer* r, uint32_t l) : renderer(r), layer(l) {}
};
