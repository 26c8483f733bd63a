// The native functions behind VexelEngine.Renderer, entered by the
// registry under their "VexelEngine.Renderer::<member>" names.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

class Renderer;
namespace Vexel
{
class Material;
}

// The receiver: a null, destroyed or wrong-class renderer raises the
// null-reference exception before anything changes.
typedef ReadOnlyScriptingObjectOfType<Renderer> ICallRenderer;
// An argument: null, destroyed or of another class arrives as null.
typedef ReadOnlyScriptingObjectOfType<Vexel::Material> ICallMaterialArgument;

void Renderer_Set_Custom_PropEnabled(ICallRenderer self, bool value);
// The renderer's own copy of material 0, made on first request.
ScriptingObjectPtr Renderer_Get_Custom_PropMaterial(ICallRenderer self);
// Never shrinks the list: slot 0 is set, a renderer without slots gets one.
void Renderer_Set_Custom_PropSharedMaterial(ICallRenderer self, ICallMaterialArgument material);
// The list takes the array's length (0 for null); an element that is not a
// live material empties its slot.
void Renderer_Set_Custom_PropSharedMaterials(ICallRenderer self, ScriptingArrayPtr materials);
// A new array of Material, the renderer's own copy of every slot.
ScriptingArrayPtr Renderer_Get_Custom_PropMaterials(ICallRenderer self);
int32_t Renderer_Get_Custom_PropSortingLayerID(ICallRenderer self);
int32_t Renderer_Get_Custom_PropSortingOrder(ICallRenderer self);
