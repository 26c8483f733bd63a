// The native functions behind the script classes RectTransform (its five
// layout properties and its rectangle) and RectTransformUtility (the
// screen-point test), registered under "VexelEngine.RectTransform::..." and
// "VexelEngine.RectTransformUtility::...".
#pragma once

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

class Camera;
class Transform;
namespace UI
{
class Canvas;
class RectTransform;
}  // namespace UI

// A null or destroyed rect transform raises the script's null-reference
// exception and changes nothing.
typedef ReadOnlyScriptingObjectOfType<UI::RectTransform> ICallRectTransform;

void RectTransform_CUSTOM_INTERNAL_get_rect(ICallRectTransform self, Rectf& value);
void RectTransform_CUSTOM_INTERNAL_get_anchorMin(ICallRectTransform self, Vector2f& value);
void RectTransform_CUSTOM_INTERNAL_set_anchorMin(ICallRectTransform self, const Vector2f& value);
void RectTransform_CUSTOM_INTERNAL_get_anchorMax(ICallRectTransform self, Vector2f& value);
void RectTransform_CUSTOM_INTERNAL_set_anchorMax(ICallRectTransform self, const Vector2f& value);
void RectTransform_CUSTOM_INTERNAL_get_anchoredPosition(ICallRectTransform self, Vector2f& value);
void RectTransform_CUSTOM_INTERNAL_set_anchoredPosition(ICallRectTransform self, const Vector2f& value);
void RectTransform_CUSTOM_INTERNAL_get_sizeDelta(ICallRectTransform self, Vector2f& value);
void RectTransform_CUSTOM_INTERNAL_set_sizeDelta(ICallRectTransform self, const Vector2f& value);
void RectTransform_CUSTOM_INTERNAL_get_pivot(ICallRectTransform self, Vector2f& value);
void RectTransform_CUSTOM_INTERNAL_set_pivot(ICallRectTransform self, const Vector2f& value);

// Null rect transform or camera are passed on as null: a null rect
// transform contains every point.
bool RectTransformUtility_CUSTOM_INTERNAL_CALL_RectangleContainsScreenPoint(ICallRectTransform rect,
                                                                             const Vector2f& screenPoint,
                                                                             ReadOnlyScriptingObjectOfType<Camera> cam);

// The point or rectangle of an element snapped to its canvas's pixel grid;
// null arguments are passed on as null (see UI::PixelAdjustPoint).
void RectTransformUtility_CUSTOM_INTERNAL_CALL_PixelAdjustPoint(const Vector2f& point,
                                                                ReadOnlyScriptingObjectOfType<Transform> elementTransform,
                                                                ReadOnlyScriptingObjectOfType<UI::Canvas> canvas,
                                                                Vector2f& value);
Rectf RectTransformUtility_CUSTOM_PixelAdjustRect(ICallRectTransform rectTransform,
                                                  ReadOnlyScriptingObjectOfType<UI::Canvas> canvas);
