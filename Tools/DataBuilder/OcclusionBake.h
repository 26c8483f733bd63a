// Occlusion baking: the occlusion data of a scene, written into its scene
// settings. The scene names its cells, the boxes its camera and objects
// stand in; its static renderers become the data's objects, by their world
// bounds, and each occlusion portal a gate between the two cells on either
// side of it, shaped as its transform makes the unit square of its local
// xy plane.
#pragma once

#include <string>
#include <vector>

#include "Runtime/Geometry/AABB.h"

class OcclusionPortal;
class Renderer;
class SceneSettings;

struct OcclusionBakeInput
{
    std::vector<AABB> cells;
    std::vector<Renderer*> staticRenderers;
    std::vector<OcclusionPortal*> portals;
};

// Fills the settings' data and tables: object i is static renderer i, the
// gates' user ids follow the objects'. An error (the settings unchanged)
// for a portal that stands between no two cells, or anything the occlusion
// kit would refuse to load.
std::string BakeOcclusion(const OcclusionBakeInput& input, SceneSettings& settings);
