// The renderer script class: members and their native calls.
#include "ScriptAPI/VexelEngine/Renderer.h"

#include "Runtime/Filters/RendererBindings.h"
#include "Runtime/Scripting/InternalCallTable.h"

namespace VexelEngine
{
// Forwards a renderer's properties from scripts to native functions, handing over this object as a
// native script pointer each time. No value is cached here, so each read goes to the native side
// again. Materials come back as untyped script objects and are cast to Material, with extra work
// for arrays.
void Renderer::set_enabled(bool value)
{
    VX_ICALL("VexelEngine.Renderer::set_enabled(System.Boolean)",
             decltype(&Renderer_Set_Custom_PropEnabled))(ScriptingObjectPtr(this), value);
}

vx::Ref<Material> Renderer::get_material()
{
    return vx::RefCast<Material>(VX_ICALL("VexelEngine.Renderer::get_material()",
                                          decltype(&Renderer_Get_Custom_PropMaterial))(ScriptingObjectPtr(this)));
}

void Renderer::set_sharedMaterial(vx::Ref<Material> value)
{
    VX_ICALL("VexelEngine.Renderer::set_sharedMaterial(VexelEngine.Material)",
             decltype(&Renderer_Set_Custom_PropSharedMaterial))(ScriptingObjectPtr(this), ScriptingObjectPtr(value));
}

void Renderer::set_sharedMaterials(vx::Ref<vx::Array<vx::Ref<Material>>> value)
{
    VX_ICALL("VexelEngine.Renderer::set_sharedMaterials(VexelEngine.Material[])",
             decltype(&Renderer_Set_Custom_PropSharedMaterials))(ScriptingObjectPtr(this), ScriptingArrayPtr(value));
}

// Gives null when the native side has no array, the native array itself when it already is an
// array of Material, and otherwise a new array of the same length and order.
vx::Ref<vx::Array<vx::Ref<Material>>> Renderer::get_materials()
{
    ScriptingArrayPtr found = VX_ICALL("VexelEngine.Renderer::get_materials()",
                                       decltype(&Renderer_Get_Custom_PropMaterials))(ScriptingObjectPtr(this));
    if (!found)
        return nullptr;
    // In this case no copy is made, and the caller holds the very array that the native call
    // returned.
    if (vx::Ref<vx::Array<vx::Ref<Material>>> materials = vx::RefCast<vx::Array<vx::Ref<Material>>>(found))
        return materials;
    // Script arrays of references are covariant, native ones are not: the
    // elements move into an array of Material.
    vx::Ref<vx::Array<vx::Ref<Material>>> materials = vx::New<vx::Array<vx::Ref<Material>>>(found->Length());
    // Each element is cast on its own, because the cast of the array as a whole has just failed.
    for (int i = 0; i < found->Length(); ++i)
        (*materials)[i] = vx::RefCast<Material>(Scripting::GetScriptingArrayObjectElementNoRefImpl(found, i));
    return materials;
}

int32_t Renderer::get_sortingLayerID()
{
    return VX_ICALL("VexelEngine.Renderer::get_sortingLayerID()",
                    decltype(&Renderer_Get_Custom_PropSortingLayerID))(ScriptingObjectPtr(this));
}

int32_t Renderer::get_sortingOrder()
{
    return VX_ICALL("VexelEngine.Renderer::get_sortingOrder()",
                    decltype(&Renderer_Get_Custom_PropSortingOrder))(ScriptingObjectPtr(this));
}

// Lists the members that scripts can reach by name; a method added to the class needs a line here
// too.
VX_REGISTER_CLASS(Renderer, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(set_enabled);
    VX_METHOD(get_material);
    VX_METHOD(set_sharedMaterial);
    VX_METHOD(set_sharedMaterials);
    VX_METHOD(get_materials);
    VX_METHOD(get_sortingLayerID);
    VX_METHOD(get_sortingOrder);
}
}
