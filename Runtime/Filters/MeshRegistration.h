// The mesh library's classes: meshes, mesh filters and the renderers.
#pragma once

void RegisterMeshClasses();

// The frame's step that deforms every visible skinned mesh once, after the
// animations have moved the bones and before the cameras draw: without it
// a mesh keeps the pose it was first drawn in.
void InstallSkinnedMeshPlayerLoopServices();
void UninstallSkinnedMeshPlayerLoopServices();
