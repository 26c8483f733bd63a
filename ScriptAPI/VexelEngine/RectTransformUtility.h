// The script side of the rect transform utilities: the screen-point test
// of the native module, screen points onto a rect transform's plane, and
// the flipping of layouts on an axis or between the axes. The tracker of
// driven properties is stateless: layout components only declare with it.
#pragma once

#include "ScriptAPI/VexelEngine/Camera.h"
#include "ScriptAPI/VexelEngine/Ray.h"
#include "ScriptAPI/VexelEngine/Canvas.h"
#include "ScriptAPI/VexelEngine/RectTransform.h"

namespace VexelEngine
{
enum class DrivenTransformProperties : int32_t
{
    None = 0x0,
    All = -1,
    AnchoredPositionX = 0x2,
    AnchoredPositionY = 0x4,
    AnchoredPositionZ = 0x8,
    Rotation = 0x10,
    ScaleX = 0x20,
    ScaleY = 0x40,
    ScaleZ = 0x80,
    AnchorMinX = 0x100,
    AnchorMinY = 0x200,
    AnchorMaxX = 0x400,
    AnchorMaxY = 0x800,
    SizeDeltaX = 0x1000,
    SizeDeltaY = 0x2000,
    PivotX = 0x4000,
    PivotY = 0x8000,
    AnchoredPosition = 0x6,
    AnchoredPosition3D = 0xE,
    Scale = 0xE0,
    AnchorMin = 0x300,
    AnchorMax = 0xC00,
    Anchors = 0xF00,
    SizeDelta = 0x3000,
    Pivot = 0xC000,
};
VX_SCRIPT_ENUM(DrivenTransformProperties)

struct DrivenRectTransformTracker
{
    VX_SCRIPT_STRUCT(DrivenRectTransformTracker)

    void Add(vx::Ref<Object>, vx::Ref<RectTransform>, DrivenTransformProperties) {}
    void Clear() {}
};

class RectTransformUtility : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(RectTransformUtility, vx::ScriptObject)
public:
    static bool RectangleContainsScreenPoint(vx::Ref<RectTransform> rect, Vector2 screenPoint, vx::Ref<Camera> cam);
    static bool INTERNAL_CALL_RectangleContainsScreenPoint(vx::Ref<RectTransform> rect, Vector2& screenPoint,
                                                           vx::Ref<Camera> cam);
    static bool ScreenPointToWorldPointInRectangle(vx::Ref<RectTransform> rect, Vector2 screenPoint,
                                                   vx::Ref<Camera> cam, Vector3& worldPoint);
    static bool ScreenPointToLocalPointInRectangle(vx::Ref<RectTransform> rect, Vector2 screenPoint,
                                                   vx::Ref<Camera> cam, Vector2& localPoint);
    static Ray ScreenPointToRay(vx::Ref<Camera> cam, Vector2 screenPos);
    // A point of the element snapped to the canvas's pixel grid.
    static Vector2 PixelAdjustPoint(Vector2 point, vx::Ref<Transform> elementTransform, vx::Ref<Canvas> canvas);
    // The rectangle snapped to the canvas's pixel grid.
    static Rect PixelAdjustRect(vx::Ref<RectTransform> rectTransform, vx::Ref<Canvas> canvas);
    static void FlipLayoutOnAxis(vx::Ref<RectTransform> rect, int32_t axis, bool keepPositioning, bool recursive);
    static void FlipLayoutAxes(vx::Ref<RectTransform> rect, bool keepPositioning, bool recursive);

private:
    static Vector2 GetTransposed(Vector2 input) { return Vector2(input.y, input.x); }
};
}  // namespace VexelEngine
