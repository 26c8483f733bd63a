// The lists culling fills for one camera or shadow light: one index list
// per renderer list (the scene's static block, its dynamic block, the
// scene's one-frame renderers, the camera's own, tree renderers); the
// indices are positions inside those lists.
#pragma once

namespace OcclusionKit
{
class Visibility;
}

enum CullingOutputList
{
    kStaticRenderers = 0,
    kDynamicRenderers = 1,
    kSceneIntermediate = 2,
    kCameraIntermediate = 3,
    kTreeRenderers = 4,
    kVisibleListCount = 5,
};

struct IndexList
{
    int* indices = nullptr;
    int size = 0;
    int reservedSize = 0;

    IndexList() = default;
    IndexList(int* array, int count, int capacity) : indices(array), size(count), reservedSize(capacity) {}
    int& operator[](int index) { return indices[index]; }
    int operator[](int index) const { return indices[index]; }
};

struct CullingOutput
{
    IndexList visible[kVisibleListCount];
    // The occlusion query's results (its visible objects share list 0's
    // indices); none when the camera culls without occlusion data.
    OcclusionKit::Visibility* umbraVisibility = nullptr;
};
