// The mesh library's classes: meshes, mesh filters and the renderers.
#pragma once

void RegisterMeshClasses();
