// Scene culling: the per-node test every path ends with (layer mask,
// renderer present, removal pending, LOD level, per-layer cull distance)
// and the frustum path over the five renderer lists. The occlusion paths
// keep their entry points; without an occlusion kit they fall back to the
// frustum path as the kit's "no answer" result asks.
#pragma once

#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/Culling/CullingParameters.h"

bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters);
void ProcessIndexListIsNodeVisible(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                                   const SceneCullingParameters& parameters);
void CullSceneWithoutUmbra(const SceneCullingParameters& parameters, CullingOutput& output);
// Switches both occlusion flags off and runs the frustum path.
void CullSceneWithUmbra(SceneCullingParameters& parameters, CullingOutput& output);
// Without the kit: the frustum path over the parameters' own (caster)
// planes.
void CullShadowCastersWithUmbra(const SceneCullingParameters& parameters, CullingOutput& output);
