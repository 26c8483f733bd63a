// Bodies of the canvas's and the canvas renderer's script-facing natives.
#include "Runtime/UI/CanvasBindings.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"

int32_t Canvas_Get_Custom_PropRenderMode(ICallCanvas self) { return self.GetReference().GetRenderMode(); }

bool Canvas_Get_Custom_PropIsRootCanvas(ICallCanvas self) { return self.GetReference().GetParentCanvas() == nullptr; }

ScriptingObjectPtr Canvas_Get_Custom_PropWorldCamera(ICallCanvas self)
{
    return Scripting::ScriptingWrapperFor(self.GetReference().GetRootCamera());
}

float Canvas_Get_Custom_PropScaleFactor(ICallCanvas self)
{
    return self.GetReference().GetRootCanvas().GetScaleFactor();
}

void Canvas_Set_Custom_PropScaleFactor(ICallCanvas self, float value) { self.GetReference().SetScaleFactor(value); }

float Canvas_Get_Custom_PropReferencePixelsPerUnit(ICallCanvas self)
{
    return self.GetReference().GetRootCanvas().GetReferencePixelsPerUnit();
}

void Canvas_Set_Custom_PropReferencePixelsPerUnit(ICallCanvas self, float value)
{
    self.GetReference().SetReferencePixelsPerUnit(value);
}

bool Canvas_Get_Custom_PropPixelPerfect(ICallCanvas self) { return self.GetReference().GetPixelPerfect(); }

int32_t Canvas_Get_Custom_PropRenderOrder(ICallCanvas self)
{
    UI::Canvas& canvas = self.GetReference();
    UI::CanvasManager* manager = UI::GetCanvasManager();
    return manager != nullptr ? manager->GetRenderOrder(&canvas) : 0;
}

int32_t Canvas_Get_Custom_PropSortingOrder(ICallCanvas self) { return self.GetReference().GetSortingOrder(); }

int32_t Canvas_Get_Custom_PropCachedSortingLayerValue(ICallCanvas self)
{
    return self.GetReference().GetCachedSortingLayerValue();
}

void CanvasRenderer_CUSTOM_INTERNAL_CALL_SetColor(ICallCanvasRenderer self, const ColorRGBAf& color)
{
    self.GetReference().SetColor(color);
}

ColorRGBAf CanvasRenderer_CUSTOM_GetColor(ICallCanvasRenderer self) { return self.GetReference().GetColor(); }

void CanvasRenderer_Set_Custom_PropIsMask(ICallCanvasRenderer self, bool value) { self.GetReference().SetIsMask(value); }

void CanvasRenderer_CUSTOM_SetMaterial(ICallCanvasRenderer self, ReadOnlyScriptingObjectOfType<Vexel::Material> material,
                                       ReadOnlyScriptingObjectOfType<Texture> texture)
{
    self.GetReference().SetMaterial(material.GetPtr(), texture.GetPtr());
}

void CanvasRenderer_CUSTOM_Clear(ICallCanvasRenderer self) { self.GetReference().Clear(); }

int32_t CanvasRenderer_Get_Custom_PropAbsoluteDepth(ICallCanvasRenderer self)
{
    return self.GetReference().GetAbsoluteDepth();
}
