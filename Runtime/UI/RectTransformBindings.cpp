// Bodies of the rect transform's script-facing native functions.
#include "Runtime/UI/RectTransformBindings.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/RectTransformUtility.h"

void RectTransform_CUSTOM_INTERNAL_get_rect(ICallRectTransform self, Rectf& value)
{
    value = self.GetReference().GetRect();
}

void RectTransform_CUSTOM_INTERNAL_get_anchorMin(ICallRectTransform self, Vector2f& value)
{
    value = self.GetReference().GetAnchorMin();
}

void RectTransform_CUSTOM_INTERNAL_set_anchorMin(ICallRectTransform self, const Vector2f& value)
{
    self.GetReference().SetAnchorMin(value);
}

void RectTransform_CUSTOM_INTERNAL_get_anchorMax(ICallRectTransform self, Vector2f& value)
{
    value = self.GetReference().GetAnchorMax();
}

void RectTransform_CUSTOM_INTERNAL_set_anchorMax(ICallRectTransform self, const Vector2f& value)
{
    self.GetReference().SetAnchorMax(value);
}

void RectTransform_CUSTOM_INTERNAL_get_anchoredPosition(ICallRectTransform self, Vector2f& value)
{
    value = self.GetReference().GetAnchoredPosition();
}

void RectTransform_CUSTOM_INTERNAL_set_anchoredPosition(ICallRectTransform self, const Vector2f& value)
{
    self.GetReference().SetAnchoredPosition(value);
}

void RectTransform_CUSTOM_INTERNAL_get_sizeDelta(ICallRectTransform self, Vector2f& value)
{
    value = self.GetReference().GetSizeDelta();
}

void RectTransform_CUSTOM_INTERNAL_set_sizeDelta(ICallRectTransform self, const Vector2f& value)
{
    self.GetReference().SetSizeDelta(value);
}

void RectTransform_CUSTOM_INTERNAL_get_pivot(ICallRectTransform self, Vector2f& value)
{
    value = self.GetReference().GetPivot();
}

void RectTransform_CUSTOM_INTERNAL_set_pivot(ICallRectTransform self, const Vector2f& value)
{
    self.GetReference().SetPivot(value);
}

bool RectTransformUtility_CUSTOM_INTERNAL_CALL_RectangleContainsScreenPoint(ICallRectTransform rect,
                                                                             const Vector2f& screenPoint,
                                                                             ReadOnlyScriptingObjectOfType<Camera> cam)
{
    return UI::PointInRectangle(screenPoint, rect.GetPtr(), cam.GetPtr());
}

void RectTransformUtility_CUSTOM_INTERNAL_CALL_PixelAdjustPoint(const Vector2f& point,
                                                                ReadOnlyScriptingObjectOfType<Transform> elementTransform,
                                                                ReadOnlyScriptingObjectOfType<UI::Canvas> canvas,
                                                                Vector2f& value)
{
    value = UI::PixelAdjustPoint(point, elementTransform.GetPtr(), canvas.GetPtr());
}

Rectf RectTransformUtility_CUSTOM_PixelAdjustRect(ICallRectTransform rectTransform,
                                                  ReadOnlyScriptingObjectOfType<UI::Canvas> canvas)
{
    return UI::PixelAdjustRect(rectTransform.GetPtr(), canvas.GetPtr());
}
