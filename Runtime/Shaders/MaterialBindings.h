// The native functions behind VexelEngine.Material and VexelEngine.Shader,
// entered by the registry under their "VexelEngine.<Class>::<member>" names.
// Property ids are those Shader.PropertyToID hands out.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

class Shader;
class Texture;
namespace Vexel
{
class Material;
}

// The receiver: null, destroyed or of another class raises the
// null-reference exception before anything changes.
typedef ReadOnlyScriptingObjectOfType<Vexel::Material> ICallMaterial;

// The shader registered under the name, else under the current name of a
// legacy name; null when neither is (also for a null name).
ScriptingObjectPtr Shader_CUSTOM_Find(ICallString name);
// -1 for a null name; equal names give equal ids.
int32_t Shader_CUSTOM_PropertyToID(ICallString name);

// A null or destroyed shader clears the material's shader and does no more.
void Material_Set_Custom_PropShader(ICallMaterial self, ReadOnlyScriptingObjectOfType<Shader> shader);
void Material_CUSTOM_SetTexture(ICallMaterial self, int32_t nameID, ReadOnlyScriptingObjectOfType<Texture> texture);
ScriptingObjectPtr Material_CUSTOM_GetTexture(ICallMaterial self, int32_t nameID);
void Material_CUSTOM_SetFloat(ICallMaterial self, int32_t nameID, float value);
bool Material_CUSTOM_HasProperty(ICallMaterial self, int32_t nameID);
// Binds the script object being constructed to a new material copied from
// the source; a null source raises the null-reference exception.
void Material_CUSTOM_Internal_CreateWithMaterial(ScriptingObjectPtr self, ICallMaterial source);
