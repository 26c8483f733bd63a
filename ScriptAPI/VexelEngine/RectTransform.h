// The script side of the UI's rect transform: its five layout values and
// rectangle through the native rect transform, its corners, two layout
// operations, the reapply-driven-properties event the engine raises, and
// the stateless tracker layout components declare what they drive with.
#pragma once

#include "ScriptAPI/VexelEngine/Rect.h"
#include "ScriptAPI/VexelEngine/ScriptDelegate.h"
#include "ScriptAPI/VexelEngine/Transform.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
class RectTransform;

class RectTransformReapplyDrivenProperties final
    : public ScriptDelegate<RectTransformReapplyDrivenProperties, vx::Ref<RectTransform>>
{
    VX_SCRIPT_CLASS(RectTransformReapplyDrivenProperties, vx::ScriptObject)
    using ScriptDelegate::ScriptDelegate;
};

class RectTransform : public Transform
{
    VX_SCRIPT_CLASS(RectTransform, Transform)
public:
    enum Edge
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
    };
    enum Axis
    {
        Horizontal = 0,
        Vertical = 1,
    };

    Rect get_rect();
    Vector2 get_anchorMin();
    void set_anchorMin(Vector2 value);
    Vector2 get_anchorMax();
    void set_anchorMax(Vector2 value);
    Vector2 get_anchoredPosition();
    void set_anchoredPosition(Vector2 value);
    Vector2 get_sizeDelta();
    void set_sizeDelta(Vector2 value);
    Vector2 get_pivot();
    void set_pivot(Vector2 value);

    static void add_reapplyDrivenProperties(const vx::Ref<RectTransformReapplyDrivenProperties>& handler);
    static void remove_reapplyDrivenProperties(const vx::Ref<RectTransformReapplyDrivenProperties>& handler);
    // Called by the engine with the rect transform whose driven values
    // must be applied again.
    static void SendReapplyDrivenProperties(vx::Ref<RectTransform> driven);

    void GetLocalCorners(vx::Ref<vx::Array<Vector3>> fourCornersArray);
    void GetWorldCorners(vx::Ref<vx::Array<Vector3>> fourCornersArray);
    void SetInsetAndSizeFromParentEdge(int32_t edge, float inset, float size);
    void SetSizeWithCurrentAnchors(int32_t axis, float size);

    void INTERNAL_get_rect(Rect& value);
    void INTERNAL_get_anchorMin(Vector2& value);
    void INTERNAL_set_anchorMin(Vector2& value);
    void INTERNAL_get_anchorMax(Vector2& value);
    void INTERNAL_set_anchorMax(Vector2& value);
    void INTERNAL_get_anchoredPosition(Vector2& value);
    void INTERNAL_set_anchoredPosition(Vector2& value);
    void INTERNAL_get_sizeDelta(Vector2& value);
    void INTERNAL_set_sizeDelta(Vector2& value);
    void INTERNAL_get_pivot(Vector2& value);
    void INTERNAL_set_pivot(Vector2& value);

private:
    Vector2 GetParentSize();
    static vx::Ref<RectTransformReapplyDrivenProperties>& reapplyDrivenProperties();
};
}  // namespace VexelEngine
