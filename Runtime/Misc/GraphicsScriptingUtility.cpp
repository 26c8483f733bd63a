// The seam to the shader area's property-name registry.
#include "Runtime/Misc/GraphicsScriptingUtility.h"

namespace
{
PropertyNameToIDFunction* gPropertyNameToID = nullptr;
}

void SetPropertyNameToIDFunction(PropertyNameToIDFunction* function)
{
    gPropertyNameToID = function;
}

int PropertyNameToID(const std::string& name)
{
    return gPropertyNameToID != nullptr ? gPropertyNameToID(name.c_str()) : -1;
}
