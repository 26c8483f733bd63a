// The script-facing natives of the canvas and the canvas renderer,
// registered under "VexelEngine.Canvas::..." and
// "VexelEngine.CanvasRenderer::...". A null or destroyed canvas or renderer
// raises the script's null-reference exception and changes nothing.
#pragma once

#include "Runtime/Math/Color.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

class Texture;
namespace Vexel
{
class Material;
}
namespace UI
{
class Canvas;
class CanvasRenderer;
}  // namespace UI

typedef ReadOnlyScriptingObjectOfType<UI::Canvas> ICallCanvas;
typedef ReadOnlyScriptingObjectOfType<UI::CanvasRenderer> ICallCanvasRenderer;

int32_t Canvas_Get_Custom_PropRenderMode(ICallCanvas self);
bool Canvas_Get_Custom_PropIsRootCanvas(ICallCanvas self);
ScriptingObjectPtr Canvas_Get_Custom_PropWorldCamera(ICallCanvas self);
float Canvas_Get_Custom_PropScaleFactor(ICallCanvas self);
void Canvas_Set_Custom_PropScaleFactor(ICallCanvas self, float value);
float Canvas_Get_Custom_PropReferencePixelsPerUnit(ICallCanvas self);
void Canvas_Set_Custom_PropReferencePixelsPerUnit(ICallCanvas self, float value);
bool Canvas_Get_Custom_PropPixelPerfect(ICallCanvas self);
int32_t Canvas_Get_Custom_PropRenderOrder(ICallCanvas self);
int32_t Canvas_Get_Custom_PropSortingOrder(ICallCanvas self);
int32_t Canvas_Get_Custom_PropCachedSortingLayerValue(ICallCanvas self);

void CanvasRenderer_CUSTOM_INTERNAL_CALL_SetColor(ICallCanvasRenderer self, const ColorRGBAf& color);
ColorRGBAf CanvasRenderer_CUSTOM_GetColor(ICallCanvasRenderer self);
void CanvasRenderer_Set_Custom_PropIsMask(ICallCanvasRenderer self, bool value);
// Null or destroyed material and texture are passed on as none.
void CanvasRenderer_CUSTOM_SetMaterial(ICallCanvasRenderer self, ReadOnlyScriptingObjectOfType<Vexel::Material> material,
                                       ReadOnlyScriptingObjectOfType<Texture> texture);
void CanvasRenderer_CUSTOM_Clear(ICallCanvasRenderer self);
int32_t CanvasRenderer_Get_Custom_PropAbsoluteDepth(ICallCanvasRenderer self);
