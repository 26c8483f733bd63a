// The shader library's process-wide state: the global property sheet that
// every property lookup falls back on, the global maximum level of detail
// and one default texture environment per texture dimension. InitFacetry sets them up (the first call does the
// work); CleanupFacetry ends them, and the library stays down after it.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace Facetry
{
class PropertySheet;
class TexEnv;

extern PropertySheet* g_GlobalProperties;
// The highest sub-shader level of detail that may be used.
extern int g_GlobalMaximumShaderLOD;

void InitFacetry();
// Also empties the last parsed shader name and the parser's state stack and
// runs StaticDestroyFacetry.
void CleanupFacetry();
// The run-time set-up of the library's statics: they are made on first use,
// so it has nothing to do.
void StaticInitializeFacetry();
// Frees the interned property names, the tag ids and the keyword registry;
// registered as a run-time clean-up as well.
void StaticDestroyFacetry();

// The environment in the run-time default state whose bound and declared
// dimension are dimension (texture id 0); what a lookup that finds nothing
// answers. Valid between InitFacetry and CleanupFacetry.
TexEnv& GetDefaultTexEnv(TextureDimension dimension);
// InitFacetry's and CleanupFacetry's share of the default environments.
void CreateDefaultTexEnvs();
void DestroyDefaultTexEnvs();
} // namespace Facetry
