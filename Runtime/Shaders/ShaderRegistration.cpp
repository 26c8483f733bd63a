#include "Runtime/Shaders/ShaderRegistration.h"

#include "Runtime/BaseClasses/ClassRegistration.h"

#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"

void RegisterShaderClasses()
{
    using Vexel::Material;
    VX_REGISTER_CLASS(Shader, nullptr, nullptr, nullptr);
    VX_REGISTER_CLASS(Material, nullptr, nullptr, &Material::CleanupClass);
    VX_REGISTER_CLASS(ScriptMapper, nullptr, nullptr, nullptr);
}
