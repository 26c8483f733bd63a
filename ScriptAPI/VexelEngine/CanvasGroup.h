// The script side of the canvas group, and the filter interface the UI
// library's graphic ray cast asks of the components on a graphic and its
// parents (cameras are components there, as in the event layer).
#pragma once

#include "ScriptAPI/VexelEngine/Component.h"
#include "ScriptAPI/VexelEngine/Vector.h"

namespace VexelEngine
{
class ICanvasRaycastFilter
{
public:
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 sp, const vx::Ref<Component>& eventCamera) = 0;
};

class CanvasGroup : public Component, public ICanvasRaycastFilter
{
    VX_SCRIPT_CLASS(CanvasGroup, Component)
public:
    bool get_interactable();
    bool get_blocksRaycasts();
    bool get_ignoreParentGroups();
    // The group's blocks-raycasts switch, wherever the point and whatever the camera.
    bool IsRaycastLocationValid(Vector2 sp, const vx::Ref<Component>& eventCamera) override;
};
}  // namespace VexelEngine
