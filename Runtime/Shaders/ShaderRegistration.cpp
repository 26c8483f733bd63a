/*
 * Ties the shader library to the engine's shader assets. A stateless adapter forwards the
 * library's name lookups, default shader requests and error marks to the asset side, and
 * registration installs it before it registers the classes.
 */
#include "Runtime/Shaders/ShaderRegistration.h"

#include "External/facetry/Library/IShaderLookup.h"
#include "Runtime/BaseClasses/ClassRegistration.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

namespace
{
// The shader assets for the shader library's parses and passes.
class ShaderAssetLookup : public Facetry::IShaderLookup
{
public:
    Shader* FindShader(const std::string& name, std::vector<PPtr<Shader>>& dependencies, bool baked) override
    {
        return FindFacetryShader(name, dependencies, baked);
    }
    Shader* GetDefaultShader() override { return Shader::GetDefault(); }
    void MarkShaderHasErrors(Shader* shader) override { Shader::MarkShaderHasErrors(shader); }
};
}  // namespace

void InstallShaderAssetLookup()
{
    // The library is handed the address of this object, so it has static storage and outlives the
    // call. Installing again passes the same object.
    static ShaderAssetLookup lookup;
    Facetry::SetIShaderLookup(&lookup);
}

void RegisterShaderClasses()
{
    InstallShaderAssetLookup();
    using Vexel::Material;
    VX_REGISTER_ENGINE_CLASS(Shader, nullptr, nullptr, nullptr);
    VX_REGISTER_ENGINE_CLASS(Material, nullptr, nullptr, &Material::CleanupClass);
    VX_REGISTER_ENGINE_CLASS(ScriptMapper, nullptr, nullptr, nullptr);
}
