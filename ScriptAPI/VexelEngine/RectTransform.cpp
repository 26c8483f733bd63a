// The rect transform's script members: native values, corners, layout
// operations and the reapply event.
#include "ScriptAPI/VexelEngine/RectTransform.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/UI/RectTransformBindings.h"
#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/ValueTypeSupport.h"

namespace VexelEngine
{
namespace
{
// Moves layout values between script-side vectors or rectangles and the native rect transform, and
// builds corner and sizing operations on top of them. A public getter hands a local to its
// INTERNAL_ counterpart, which makes the native call and fills it in; setters take the same route
// the other way. The layout operations hold no copies of their own: they read a whole vector,
// change one axis and write the vector back, so the other axis keeps its value. The reapply event
// is the one piece of state here, a single delegate shared by the whole class. Registration at the
// end exposes the members to scripts by name.
bool HasFourCorners(const vx::Ref<vx::Array<Vector3>>& corners) { return corners && corners->Length() >= 4; }
}  // namespace

// Defines four members for one layout value. The argument is pasted into the member names, the
// native binding names and the lookup string, so it must match all three exactly. The casts
// reinterpret memory without converting it, which requires Vector2 and Vector2f to have the same
// layout.
#define VX_RECT_TRANSFORM_VALUE(name)                                                                              \
    Vector2 RectTransform::get_##name()                                                                            \
    {                                                                                                              \
        Vector2 value;                                                                                             \
        INTERNAL_get_##name(value);                                                                                \
        return value;                                                                                              \
    }                                                                                                              \
    void RectTransform::set_##name(Vector2 value) { INTERNAL_set_##name(value); }                                  \
    void RectTransform::INTERNAL_get_##name(Vector2& value)                                                        \
    {                                                                                                              \
        VX_ICALL("VexelEngine.RectTransform::INTERNAL_get_" #name "(VexelEngine.Vector2&)",                        \
                 decltype(&RectTransform_CUSTOM_INTERNAL_get_##name))(ScriptingObjectPtr(this),                    \
                                                                      reinterpret_cast<Vector2f&>(value));         \
    }                                                                                                              \
    void RectTransform::INTERNAL_set_##name(Vector2& value)                                                        \
    {                                                                                                              \
        VX_ICALL("VexelEngine.RectTransform::INTERNAL_set_" #name "(VexelEngine.Vector2&)",                        \
                 decltype(&RectTransform_CUSTOM_INTERNAL_set_##name))(ScriptingObjectPtr(this),                    \
                                                                      reinterpret_cast<const Vector2f&>(value));   \
    }

// A value added to this list also needs its four declarations in the class and four VX_METHOD
// lines in the registration below.
VX_RECT_TRANSFORM_VALUE(anchorMin)
VX_RECT_TRANSFORM_VALUE(anchorMax)
VX_RECT_TRANSFORM_VALUE(anchoredPosition)
VX_RECT_TRANSFORM_VALUE(sizeDelta)
VX_RECT_TRANSFORM_VALUE(pivot)
#undef VX_RECT_TRANSFORM_VALUE

Rect RectTransform::get_rect()
{
    Rect value;
    INTERNAL_get_rect(value);
    return value;
}

void RectTransform::INTERNAL_get_rect(Rect& value)
{
    // The native side writes straight into the caller's Rect, so Rect and Rectf must agree in
    // field order and size.
    VX_ICALL("VexelEngine.RectTransform::INTERNAL_get_rect(VexelEngine.Rect&)",
             decltype(&RectTransform_CUSTOM_INTERNAL_get_rect))(ScriptingObjectPtr(this),
                                                                reinterpret_cast<Rectf&>(value));
}

// Returns the slot itself by reference so that add and remove can replace the delegate in it. As a
// function-local static it is created empty on first use and doesn't depend on initialization
// order between source files.
vx::Ref<RectTransformReapplyDrivenProperties>& RectTransform::reapplyDrivenProperties()
{
    static vx::Ref<RectTransformReapplyDrivenProperties> handlers;
    return handlers;
}

void RectTransform::add_reapplyDrivenProperties(const vx::Ref<RectTransformReapplyDrivenProperties>& handler)
{
    // The combined delegate has to be stored back, because the slot is what later sends read.
    reapplyDrivenProperties() = RectTransformReapplyDrivenProperties::Combine(reapplyDrivenProperties(), handler);
}

void RectTransform::remove_reapplyDrivenProperties(const vx::Ref<RectTransformReapplyDrivenProperties>& handler)
{
    reapplyDrivenProperties() = RectTransformReapplyDrivenProperties::Remove(reapplyDrivenProperties(), handler);
}

void RectTransform::SendReapplyDrivenProperties(vx::Ref<RectTransform> driven)
{
    // The local reference holds the delegate read at the start, so a handler that adds or removes
    // handlers while running replaces the slot and not the delegate being invoked. An empty slot
    // makes the send do nothing.
    if (vx::Ref<RectTransformReapplyDrivenProperties> handlers = reapplyDrivenProperties())
        handlers->Invoke(driven);
}

void RectTransform::GetLocalCorners(vx::Ref<vx::Array<Vector3>> fourCornersArray)
{
    if (!HasFourCorners(fourCornersArray))
    {
        // A bad array is logged rather than thrown, and its elements stay as they were.
        Debug::LogError(vx::String("Calling GetLocalCorners with an array that is null or has less than 4 elements."));
        return;
    }
    const Rect r = get_rect();
    const float x0 = r.m_XMin;
    const float y0 = r.m_YMin;
    const float x1 = r.m_XMin + r.m_Width;
    const float y1 = r.m_YMin + r.m_Height;
    vx::Array<Vector3>& corners = *fourCornersArray;
    // The order goes round the rectangle from the minimum corner: a minimum of (-50, -25) with
    // size 100 by 50 gives (-50, -25), (-50, 25), (50, 25), (50, -25). Elements past the fourth
    // aren't touched.
    corners[0] = Vector3(x0, y0, 0);
    corners[1] = Vector3(x0, y1, 0);
    corners[2] = Vector3(x1, y1, 0);
    corners[3] = Vector3(x1, y0, 0);
}

void RectTransform::GetWorldCorners(vx::Ref<vx::Array<Vector3>> fourCornersArray)
{
    // Checked here as well as in GetLocalCorners, which returns nothing to show that it refused
    // the array; without this test the loop below would go through a null or short array.
    if (!HasFourCorners(fourCornersArray))
    {
        Debug::LogError(vx::String("Calling GetWorldCorners with an array that is null or has less than 4 elements."));
        return;
    }
    GetLocalCorners(fourCornersArray);
    vx::Array<Vector3>& corners = *fourCornersArray;
    // Converts in place, each local corner being overwritten by its world position, and stops at
    // four even when the array is longer.
    for (int i = 0; i < 4; ++i)
        corners[i] = TransformPoint(corners[i]);
}

void RectTransform::SetInsetAndSizeFromParentEdge(int32_t edge, float inset, float size)
{
    // Vector index 1 is the vertical axis. An edge value other than Top, Bottom or Right is
    // handled as Left.
    const int axis = edge == Top || edge == Bottom ? 1 : 0;
    const bool end = edge == Top || edge == Right;
    // Both anchors go to the chosen edge, 1 for Top and Right and 0 otherwise. With no span left
    // between them, the parent's size drops out and sizeDelta on this axis is the size itself.
    const float anchorValue = end ? 1.0f : 0.0f;
    Vector2 anchor = get_anchorMin();
    anchor[axis] = anchorValue;
    set_anchorMin(anchor);
    anchor = get_anchorMax();
    anchor[axis] = anchorValue;
    set_anchorMax(anchor);
    Vector2 size2 = get_sizeDelta();
    size2[axis] = size;
    set_sizeDelta(size2);
    Vector2 position = get_anchoredPosition();
    const float pivot = get_pivot()[axis];
    // The position is that of the pivot, measured from the anchored edge. With inset 10, size 100
    // and pivot 0.25, Left gives 10 + 25 = 35, and Right gives -10 - 75 = -85, which leaves the
    // far side 10 inside the edge.
    position[axis] = end ? -inset - size * (1 - pivot) : inset + size * pivot;
    set_anchoredPosition(position);
}

void RectTransform::SetSizeWithCurrentAnchors(int32_t axis, float size)
{
    Vector2 sizeDelta = get_sizeDelta();
    const float parentSize = GetParentSize()[axis];
    const float span = get_anchorMax()[axis] - get_anchorMin()[axis];
    // sizeDelta is what the rectangle has beyond the part spanned by its anchors. For a parent of
    // 800 and anchors at 0.25 and 0.75, the span covers 400, so a size of 500 stores 100 and a
    // size of 300 stores -100.
    sizeDelta[axis] = size - parentSize * span;
    set_sizeDelta(sizeDelta);
}

Vector2 RectTransform::GetParentSize()
{
    vx::Ref<RectTransform> parent = vx::RefCast<RectTransform>(get_parent());
    // Without a usable RectTransform parent the size counts as zero, so SetSizeWithCurrentAnchors
    // stores the requested size unchanged.
    if (!Object::op_Implicit(parent))
        return Vector2(0, 0);
    const Rect r = parent->get_rect();
    return Vector2(r.m_Width, r.m_Height);
}

// Scripts know this delegate as a type nested in RectTransform, hence the slash in the name,
// although the C++ class stands at namespace level.
VX_REGISTER_CLASS_NAMED(RectTransformReapplyDrivenProperties, "RectTransform/ReapplyDrivenProperties", "VexelEngine",
                        vx::kEngineAssemblyName)
{
}

// GetParentSize and the accessor of the event slot are left out, so they remain helpers for C++
// code only.
VX_REGISTER_CLASS(RectTransform, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(get_rect);
    VX_METHOD(INTERNAL_get_rect);
    VX_METHOD(get_anchorMin);
    VX_METHOD(set_anchorMin);
    VX_METHOD(INTERNAL_get_anchorMin);
    VX_METHOD(INTERNAL_set_anchorMin);
    VX_METHOD(get_anchorMax);
    VX_METHOD(set_anchorMax);
    VX_METHOD(INTERNAL_get_anchorMax);
    VX_METHOD(INTERNAL_set_anchorMax);
    VX_METHOD(get_anchoredPosition);
    VX_METHOD(set_anchoredPosition);
    VX_METHOD(INTERNAL_get_anchoredPosition);
    VX_METHOD(INTERNAL_set_anchoredPosition);
    VX_METHOD(get_sizeDelta);
    VX_METHOD(set_sizeDelta);
    VX_METHOD(INTERNAL_get_sizeDelta);
    VX_METHOD(INTERNAL_set_sizeDelta);
    VX_METHOD(get_pivot);
    VX_METHOD(set_pivot);
    VX_METHOD(INTERNAL_get_pivot);
    VX_METHOD(INTERNAL_set_pivot);
    VX_METHOD(add_reapplyDrivenProperties);
    VX_METHOD(remove_reapplyDrivenProperties);
    VX_METHOD(SendReapplyDrivenProperties);
    VX_METHOD(GetLocalCorners);
    VX_METHOD(GetWorldCorners);
    VX_METHOD(SetInsetAndSizeFromParentEdge);
    VX_METHOD(SetSizeWithCurrentAnchors);
}
}  // namespace VexelEngine
