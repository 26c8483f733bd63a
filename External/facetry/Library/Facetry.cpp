// Set-up and clean-up of the shader library's shared state.
#include "External/facetry/Library/Facetry.h"

#include "External/facetry/Library/FastPropertyName.h"
#include "External/facetry/Library/PropertySheet.h"
#include "External/facetry/Library/TexEnv.h"

namespace Facetry
{
PropertySheet* g_GlobalProperties = nullptr;

namespace
{
bool s_Initialized = false;
TexEnv* s_DefaultTexEnvs = nullptr;
} // namespace

void InitFacetry()
{
    if (s_Initialized)
        return;
    s_Initialized = true;
    g_GlobalProperties = new PropertySheet();
    s_DefaultTexEnvs = static_cast<TexEnv*>(::operator new(sizeof(TexEnv) * kTexDimCount));
    for (int dimension = 0; dimension < kTexDimCount; ++dimension)
        new (&s_DefaultTexEnvs[dimension]) TexEnv(static_cast<TextureDimension>(dimension));
}

void CleanupFacetry()
{
    if (PropertySheet* sheet = g_GlobalProperties)
    {
        g_GlobalProperties = nullptr;
        sheet->Release();
    }
    if (s_DefaultTexEnvs != nullptr)
    {
        for (int dimension = 0; dimension < kTexDimCount; ++dimension)
            s_DefaultTexEnvs[dimension].~TexEnv();
        ::operator delete(s_DefaultTexEnvs);
        s_DefaultTexEnvs = nullptr;
    }
    CleanupFastPropertyNames();
}

TexEnv& GetDefaultTexEnv(TextureDimension dimension)
{
    return s_DefaultTexEnvs[dimension >= 0 && dimension < kTexDimCount ? dimension : kTexDimNone];
}
} // namespace Facetry
