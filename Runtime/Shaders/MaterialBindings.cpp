// Bodies of the material's and shader's script natives.
#include "Runtime/Shaders/MaterialBindings.h"

#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Misc/GraphicsScriptingUtility.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"

using Facetry::FastPropertyName;

namespace
{
// Scripts' property names are interned where the shaders' own are, so an id
// a script asks for is the one the shaders' passes look up. Installed when
// the program starts; before this nothing gave a script name an id.
int InternPropertyName(const char* name) { return FastPropertyName(name).index; }
[[maybe_unused]] const bool gPropertyNamesInstalled = (SetPropertyNameToIDFunction(&InternPropertyName), true);

// The name of an id that Shader.PropertyToID can have handed out; any other
// value a script passes (a made-up number, a built-in kind with an index
// past its table) names no property, and reading its name would index past
// the tables.
bool IsPropertyID(int32_t id, FastPropertyName& name)
{
    name = FastPropertyName::FromIndex(id);
    if (id == -1)
        return false;
    const int index = name.BuiltinIndex();
    switch (name.Kind())
    {
    case FastPropertyName::kBuiltinVectorKind: return index < kShaderVecCount;
    case FastPropertyName::kBuiltinMatrixKind: return index < kShaderMatCount;
    case FastPropertyName::kBuiltinTexEnvKind: return index < kShaderTexEnvCount;
    default: return std::strcmp(name.GetName(), FastPropertyName().GetName()) != 0;
    }
}
}

ScriptingObjectPtr Shader_CUSTOM_Find(ICallString name)
{
    const ScriptMapper* mapper = GetScriptMapperPtr();
    if (mapper == nullptr || name.IsNull())
        return nullptr;
    return Scripting::ScriptingWrapperFor(mapper->FindShader(name.AsUTF8()));
}

int32_t Shader_CUSTOM_PropertyToID(ICallString name) { return ScriptingStringToProperty(name); }

void Material_Set_Custom_PropShader(ICallMaterial self, ReadOnlyScriptingObjectOfType<Shader> shader)
{
    self.GetReference().SetShader(shader.GetPtr());
}

void Material_CUSTOM_SetTexture(ICallMaterial self, int32_t nameID, ReadOnlyScriptingObjectOfType<Texture> texture)
{
    Vexel::Material& material = self.GetReference();
    FastPropertyName name;
    if (IsPropertyID(nameID, name))
        material.SetTexture(name, texture.GetPtr());
}

ScriptingObjectPtr Material_CUSTOM_GetTexture(ICallMaterial self, int32_t nameID)
{
    Vexel::Material& material = self.GetReference();
    FastPropertyName name;
    return IsPropertyID(nameID, name) ? Scripting::ScriptingWrapperFor(material.GetTexture(name)) : nullptr;
}

void Material_CUSTOM_SetFloat(ICallMaterial self, int32_t nameID, float value)
{
    Vexel::Material& material = self.GetReference();
    FastPropertyName name;
    if (IsPropertyID(nameID, name))
        material.SetFloat(name, value);
}

bool Material_CUSTOM_HasProperty(ICallMaterial self, int32_t nameID)
{
    Vexel::Material& material = self.GetReference();
    FastPropertyName name;
    return IsPropertyID(nameID, name) && material.HasProperty(name);
}

void Material_CUSTOM_Internal_CreateWithMaterial(ScriptingObjectPtr self, ICallMaterial source)
{
    Vexel::Material& original = source.GetReference();
    Vexel::Material* material = Vexel::Material::CreateMaterial(original, 0, true);
    if (material == nullptr)
        return;
    Scripting::ConnectScriptingWrapperToObject(self, material);
    material->ApplyMaterialPropertyDrawers();
}
