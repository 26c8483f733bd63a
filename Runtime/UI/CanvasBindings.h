// The script-facing natives of the canvas and the canvas renderer,
// registered under "VexelEngine.Canvas::..." and
// "VexelEngine.CanvasRenderer::...". A null or destroyed canvas or renderer
// raises the script's null-reference exception and changes nothing. The two
// built-in UI materials that graphics and texts fall back on are made here
// on first use and kept for the process.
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

// Made on first use from the built-in shaders "UI/Default" and
// "UI/Default Font"; a data folder without them gets the engine's default
// shader and an error in the log, so a graphic still draws.
Vexel::Material* GetDefaultUIMaterial();
Vexel::Material* GetDefaultUITextMaterial();
// Forgets both, for an object model started again from its first id.
void ResetDefaultUIMaterials();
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
ScriptingObjectPtr Canvas_CUSTOM_GetDefaultCanvasMaterial();
ScriptingObjectPtr Canvas_CUSTOM_GetDefaultCanvasTextMaterial();

void CanvasRenderer_CUSTOM_INTERNAL_CALL_SetColor(ICallCanvasRenderer self, const ColorRGBAf& color);
ColorRGBAf CanvasRenderer_CUSTOM_GetColor(ICallCanvasRenderer self);
void CanvasRenderer_Set_Custom_PropIsMask(ICallCanvasRenderer self, bool value);
// Null or destroyed material and texture are passed on as none.
void CanvasRenderer_CUSTOM_SetMaterial(ICallCanvasRenderer self, ReadOnlyScriptingObjectOfType<Vexel::Material> material,
                                       ReadOnlyScriptingObjectOfType<Texture> texture);
// The script's vertex list (its first count records) or array (its first
// min(size, length) records) copied as they are: the script record is the
// native one byte for byte. A null list or array sets no vertices; a list
// or array of another record raises the argument exception.
void CanvasRenderer_CUSTOM_SetVerticesInternal(ICallCanvasRenderer self, ScriptingObjectPtr vertices);
void CanvasRenderer_CUSTOM_SetVerticesInternalArray(ICallCanvasRenderer self, ScriptingObjectPtr vertices, int32_t size);
void CanvasRenderer_CUSTOM_Clear(ICallCanvasRenderer self);
int32_t CanvasRenderer_Get_Custom_PropAbsoluteDepth(ICallCanvasRenderer self);
