// Scene culling: the per-node test every path ends with (layer mask,
// renderer present, removal pending, LOD level, per-layer cull distance),
// the frustum path over the five renderer lists, and the two paths over
// the level's baked occlusion data: a camera's (the static block from the
// occlusion query, every other list against its occlusion buffer) and a
// directional light's shadow casters (those whose shadow falls into what
// the camera sees).
#pragma once

#include <cstdint>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Camera/Culling/CullingParameters.h"

bool IsNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters);
// The level-of-detail part of that test: a node of a LOD group is drawn
// only when its level is among those the camera chose for the group (a
// group past the camera's masks has none).
bool IsNodeLODVisible(const SceneNode& node, const uint8_t* lodMasks, int lodGroupCount);
void ProcessIndexListIsNodeVisible(IndexList& list, const SceneNode* nodes, const AABB* bounds,
                                   const SceneCullingParameters& parameters);
void CullSceneWithoutUmbra(const SceneCullingParameters& parameters, CullingOutput& output);
// When the query cannot answer for the camera (it stands outside the
// data), both occlusion flags are switched off for the rest of this
// camera's culling and the frustum path runs instead.
void CullSceneWithUmbra(SceneCullingParameters& parameters, CullingOutput& output);
// The output's lists must have the capacities of the camera's culling
// output (the visible set for shadow culling).
void CullShadowCastersWithUmbra(const SceneCullingParameters& parameters, CullingOutput& output);
// The kit's camera: the world-to-clip matrix and position, and the
// culling planes past the frustum's six as user clip planes.
void ExtractUmbraCameraTransformFromCullingParameters(const CullingParameters& parameters,
                                                      OcclusionKit::CameraTransform& camera);
