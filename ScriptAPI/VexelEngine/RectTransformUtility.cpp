// Screen points onto rect transforms and the flipping of layouts.
#include "ScriptAPI/VexelEngine/RectTransformUtility.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/UI/RectTransformBindings.h"
#include "ScriptAPI/VexelEngine/Plane.h"

namespace VexelEngine
{
// Tests and projects screen points against rect transforms, snaps points and rectangles to pixels,
// and mirrors or transposes layouts. The containment test and the pixel snapping are passed to
// native functions, while projection and flipping are worked out here. Projection runs in stages:
// a screen point becomes a ray, the ray is cut with the rectangle's plane to give a world point,
// and that point is taken into local space. Flipping rewrites the pivot, anchors, position and
// size through the RectTransform setters, visiting children before their parent when asked to
// recurse.
bool RectTransformUtility::RectangleContainsScreenPoint(vx::Ref<RectTransform> rect, Vector2 screenPoint,
                                                        vx::Ref<Camera> cam)
{
    return INTERNAL_CALL_RectangleContainsScreenPoint(rect, screenPoint, cam);
}

bool RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(vx::Ref<RectTransform> rect,
                                                                      Vector2& screenPoint, vx::Ref<Camera> cam)
{
    return VX_ICALL("VexelEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint("
                    "VexelEngine.RectTransform,VexelEngine.Vector2&,VexelEngine.Camera)",
                    decltype(&RectTransformUtility_CUSTOM_INTERNAL_CALL_RectangleContainsScreenPoint))(
        ScriptingObjectPtr(rect), reinterpret_cast<const Vector2f&>(screenPoint), ScriptingObjectPtr(cam));
}

Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, vx::Ref<Transform> elementTransform,
                                              vx::Ref<Canvas> canvas)
{
    // The point is converted into a native vector and the result comes back through the last
    // argument, so unlike the containment test this call needs no matching layout between the two
    // vector types.
    Vector2f value;
    VX_ICALL("VexelEngine.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(VexelEngine.Vector2&,"
             "VexelEngine.Transform,VexelEngine.Canvas,VexelEngine.Vector2&)",
             decltype(&RectTransformUtility_CUSTOM_INTERNAL_CALL_PixelAdjustPoint))(
        Vector2f(point.x, point.y), ScriptingObjectPtr(elementTransform), ScriptingObjectPtr(canvas), value);
    return Vector2(value.x, value.y);
}

Rect RectTransformUtility::PixelAdjustRect(vx::Ref<RectTransform> rectTransform, vx::Ref<Canvas> canvas)
{
    const Rectf r = VX_ICALL("VexelEngine.RectTransformUtility::PixelAdjustRect(VexelEngine.RectTransform,VexelEngine.Canvas)",
                             decltype(&RectTransformUtility_CUSTOM_PixelAdjustRect))(ScriptingObjectPtr(rectTransform),
                                                                                     ScriptingObjectPtr(canvas));
    return Rect(r.x, r.y, r.width, r.height);
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(vx::Ref<RectTransform> rect, Vector2 screenPoint,
                                                              vx::Ref<Camera> cam, Vector3& worldPoint)
{
    // The output is set before anything can fail, so a caller that ignores a false result reads
    // zero and not an old value.
    worldPoint = Vector3(0, 0, 0);
    const Ray ray = ScreenPointToRay(cam, screenPoint);
    // The plane passes through the rect's position and faces along its rotated back direction. It
    // is unbounded: a hit outside the rectangle's edges still counts as success.
    const Plane plane(rect->get_rotation() * Vector3::back(), rect->get_position());
    float distance = 0;
    if (!plane.Raycast(ray, distance))
        return false;
    worldPoint = ray.GetPoint(distance);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(vx::Ref<RectTransform> rect, Vector2 screenPoint,
                                                              vx::Ref<Camera> cam, Vector2& localPoint)
{
    localPoint = Vector2(0, 0);
    Vector3 worldPoint;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, cam, worldPoint))
        return false;
    // The hit lies on the rect's own plane, so its local z is zero apart from rounding and can be
    // dropped.
    const Vector3 local = rect->InverseTransformPoint(worldPoint);
    localPoint = Vector2(local.x, local.y);
    return true;
}

Ray RectTransformUtility::ScreenPointToRay(vx::Ref<Camera> cam, Vector2 screenPos)
{
    if (Object::op_Implicit(cam))
        return cam->ScreenPointToRay(Vector3(screenPos.x, screenPos.y, 0));
    // Without a camera, screen coordinates serve directly as world x and y. The ray starts at z
    // -100 and points forward, so an unrotated rect at z 0 is hit at distance 100, and screen
    // point (30, 40) becomes (30, 40, 0).
    return Ray(Vector3(screenPos.x, screenPos.y, -100), Vector3::forward());
}

void RectTransformUtility::FlipLayoutOnAxis(vx::Ref<RectTransform> rect, int32_t axis, bool keepPositioning,
                                            bool recursive)
{
    if (!Object::op_Implicit(rect))
        return;
    // Children are flipped with keepPositioning false whatever the caller passed, so that setting
    // affects the top rect alone. Children that aren't RectTransforms are skipped, along with
    // everything below them.
    if (recursive)
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
            if (vx::Ref<RectTransform> child = vx::RefCast<RectTransform>(rect->GetChild(i)))
                FlipLayoutOnAxis(child, axis, false, true);
    Vector2 pivot = rect->get_pivot();
    // Mirrors the pivot about the middle: 0.25 becomes 0.75. The axis is used as a vector index,
    // so it must be 0 or 1.
    pivot[axis] = 1 - pivot[axis];
    rect->set_pivot(pivot);
    if (keepPositioning)
        return;
    Vector2 position = rect->get_anchoredPosition();
    position[axis] = -position[axis];
    rect->set_anchoredPosition(position);
    Vector2 anchorMin = rect->get_anchorMin();
    Vector2 anchorMax = rect->get_anchorMax();
    // The old minimum is saved because the next line overwrites it. Mirroring also swaps the two
    // anchors, which keeps them in order: 0.1 and 0.4 become 0.6 and 0.9.
    const float oldMin = anchorMin[axis];
    anchorMin[axis] = 1 - anchorMax[axis];
    anchorMax[axis] = 1 - oldMin;
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

void RectTransformUtility::FlipLayoutAxes(vx::Ref<RectTransform> rect, bool keepPositioning, bool recursive)
{
    if (!Object::op_Implicit(rect))
        return;
    if (recursive)
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
            if (vx::Ref<RectTransform> child = vx::RefCast<RectTransform>(rect->GetChild(i)))
                FlipLayoutAxes(child, false, true);
    rect->set_pivot(GetTransposed(rect->get_pivot()));
    // The size is transposed together with the pivot even when positioning is kept; the position
    // and anchors below are what keepPositioning protects.
    rect->set_sizeDelta(GetTransposed(rect->get_sizeDelta()));
    if (keepPositioning)
        return;
    rect->set_anchoredPosition(GetTransposed(rect->get_anchoredPosition()));
    rect->set_anchorMin(GetTransposed(rect->get_anchorMin()));
    rect->set_anchorMax(GetTransposed(rect->get_anchorMax()));
}

VX_REGISTER_ENUM(DrivenTransformProperties, "VexelEngine", vx::kEngineAssemblyName)

VX_REGISTER_CLASS(DrivenRectTransformTracker, "VexelEngine", vx::kEngineAssemblyName)
{
    // Both methods have empty bodies, and registering them lets script calls resolve and do
    // nothing.
    VX_METHOD(Add);
    VX_METHOD(Clear);
}

VX_REGISTER_CLASS(RectTransformUtility, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(RectangleContainsScreenPoint);
    VX_METHOD(INTERNAL_CALL_RectangleContainsScreenPoint);
    VX_METHOD(ScreenPointToWorldPointInRectangle);
    VX_METHOD(ScreenPointToLocalPointInRectangle);
    VX_METHOD(ScreenPointToRay);
    VX_METHOD(PixelAdjustPoint);
    VX_METHOD(PixelAdjustRect);
    VX_METHOD(FlipLayoutOnAxis);
    VX_METHOD(FlipLayoutAxes);
}
}  // namespace VexelEngine
