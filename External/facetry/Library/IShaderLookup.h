// The shader assets as the shader library's run-time shaders see them: a
// parse looks up the shaders it names (fallback, dependency, used pass),
// and a pass whose programs fail falls back to the default shader and marks
// its own shader as failed. The shader assets live above this library
// (Runtime/Shaders), which implements the lookup and installs it when it
// registers its classes. Without one nothing is found: a parse reports the
// named shaders as missing and a failing pass keeps no programs.
#pragma once

#include <string>
#include <vector>

class Shader;
template <class T>
class PPtr;

namespace Facetry
{
class IShaderLookup
{
public:
    virtual ~IShaderLookup() = default;
    // The shader a parse names, recorded in the dependency list (from it
    // alone when baked); null when there is none.
    virtual Shader* FindShader(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked) = 0;
    // The shader that stands in for one whose programs fail; may be null.
    virtual Shader* GetDefaultShader() = 0;
    virtual void MarkShaderHasErrors(Shader* shader) = 0;
};

IShaderLookup* GetIShaderLookup();
void SetIShaderLookup(IShaderLookup* lookup);

// The installed lookup's answers; nothing without one.
inline Shader* FindNamedShader(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked)
{
    IShaderLookup* lookup = GetIShaderLookup();
    return lookup != nullptr ? lookup->FindShader(name, dependencies, baked) : nullptr;
}

inline Shader* GetDefaultShader()
{
    IShaderLookup* lookup = GetIShaderLookup();
    return lookup != nullptr ? lookup->GetDefaultShader() : nullptr;
}

inline void MarkShaderHasErrors(Shader* shader)
{
    if (IShaderLookup* lookup = GetIShaderLookup())
        lookup->MarkShaderHasErrors(shader);
}
}  // namespace Facetry
