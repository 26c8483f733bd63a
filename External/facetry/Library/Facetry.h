// The shader library's process-wide state: the global property sheet that
// every property lookup falls back on and one default texture environment
// per texture dimension. InitFacetry sets them up (the first call does the
// work); CleanupFacetry ends them, and the library stays down after it.
#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

namespace Facetry
{
class PropertySheet;
class TexEnv;

extern PropertySheet* g_GlobalProperties;

void InitFacetry();
void CleanupFacetry();

// The environment in the run-time default state whose bound and declared
// dimension are dimension (texture id 0); what a lookup that finds nothing
// answers. Valid between InitFacetry and CleanupFacetry.
TexEnv& GetDefaultTexEnv(TextureDimension dimension);
} // namespace Facetry
