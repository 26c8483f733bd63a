// Set-up and clean-up of the shader library's shared state.
#include "External/facetry/Library/Facetry.h"

#include <climits>

#include "External/facetry/Library/FastPropertyName.h"
#include "External/facetry/Library/IShaderLookup.h"
#include "External/facetry/Library/ParseDriver.h"
#include "External/facetry/Library/ShaderTags.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/TexEnv.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Utilities/InitializeAndCleanup.h"

namespace Facetry
{
// Brings the shader library's shared state up and down. InitFacetry creates the global sheet and
// the default texture environments once, guarded by a flag; CleanupFacetry releases them and then
// drops the name, tag and keyword tables. StaticDestroyFacetry is reached both from there and
// through the registered run-time clean-up, so its steps have to bear being run twice.
int g_GlobalMaximumShaderLOD = INT_MAX;

namespace
{
IShaderLookup* s_ShaderLookup = nullptr;
bool s_Initialized = false;

RegisterRuntimeInitializeAndCleanup s_FacetryLifetime(StaticInitializeFacetry, StaticDestroyFacetry, 0);
} // namespace

void StaticInitializeFacetry() {}

void InitFacetry()
{
    if (s_Initialized)
        return;
    s_Initialized = true;
    g_GlobalMaximumShaderLOD = INT_MAX;
    g_GlobalProperties = new PropertySheet();
    CreateDefaultTexEnvs();
}

void CleanupFacetry()
{
    if (PropertySheet* sheet = g_GlobalProperties)
    {
        // The global is cleared first, so code that runs during Release cannot pick up the dying
        // sheet.
        g_GlobalProperties = nullptr;
        sheet->Release();
    }
    DestroyDefaultTexEnvs();
    StaticDestroyFacetry();
    g_LastParsedShaderName.clear();
    // Swapping with a temporary also frees the vector's storage, which clear() would keep.
    std::vector<ParserShaderState*>().swap(g_StateStack);
}

void StaticDestroyFacetry()
{
    CleanupFastPropertyNames();
    ClearShaderTagIDs();
    keywords::Cleanup();
}

IShaderLookup* GetIShaderLookup()
{
    return s_ShaderLookup;
}

void SetIShaderLookup(IShaderLookup* lookup)
{
    s_ShaderLookup = lookup;
}

} // namespace Facetry
