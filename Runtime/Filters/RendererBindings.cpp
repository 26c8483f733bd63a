// Bodies of the renderer's script natives.
#include "Runtime/Filters/RendererBindings.h"

#include <vector>

#include "Runtime/Filters/Renderer.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"

void Renderer_Set_Custom_PropEnabled(ICallRenderer self, bool value) { self.GetReference().SetEnabled(value); }

ScriptingObjectPtr Renderer_Get_Custom_PropMaterial(ICallRenderer self)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().GetAndAssignInstantiatedMaterial(0, false));
}

void Renderer_Set_Custom_PropSharedMaterial(ICallRenderer self, ICallMaterialArgument material)
{
    Renderer& renderer = self.GetReference();
    renderer.SetMaterialCount(std::max(renderer.GetMaterialCount(), 1));
    renderer.SetMaterial(PPtr<Vexel::Material>(material.GetPtr()), 0);
}

void Renderer_Set_Custom_PropSharedMaterials(ICallRenderer self, ScriptingArrayPtr materials)
{
    Renderer& renderer = self.GetReference();
    const int count = materials ? materials->Length() : 0;
    // The elements are read before the list changes: the array is the
    // script's and stays as it is.
    std::vector<Vexel::Material*> elements(static_cast<size_t>(count), nullptr);
    for (int i = 0; i < count; ++i)
        elements[static_cast<size_t>(i)] =
            ICallMaterialArgument(Scripting::GetScriptingArrayObjectElementNoRefImpl(materials, i)).GetPtr();
    renderer.SetMaterialCount(count);
    for (int i = 0; i < count; ++i)
        renderer.SetMaterial(PPtr<Vexel::Material>(elements[static_cast<size_t>(i)]), i);
}

ScriptingArrayPtr Renderer_Get_Custom_PropMaterials(ICallRenderer self)
{
    Renderer& renderer = self.GetReference();
    const int count = renderer.GetMaterialCount();
    std::vector<ScriptingObjectPtr> wrappers;
    wrappers.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        wrappers.push_back(Scripting::ScriptingWrapperFor(renderer.GetAndAssignInstantiatedMaterial(i, false)));
    return Scripting::CreateScriptingArrayFromScriptingObjects(wrappers.data(), count,
                                                               Scripting::ClassIDToScriptingClass(
                                                                   Vexel::Material::kClassID));
}

int32_t Renderer_Get_Custom_PropSortingLayerID(ICallRenderer self)
{
    return self.GetReference().GetSortingLayerUserID();
}

int32_t Renderer_Get_Custom_PropSortingOrder(ICallRenderer self) { return self.GetReference().GetSortingOrder(); }
