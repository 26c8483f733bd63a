// The canvas group's script members and their native calls.
#include "ScriptAPI/VexelEngine/CanvasGroup.h"

#include "Runtime/Scripting/InternalCallTable.h"
#include "Runtime/UI/CanvasGroupBindings.h"

namespace VexelEngine
{
bool CanvasGroup::get_interactable()
{
    return VX_ICALL("VexelEngine.CanvasGroup::get_interactable()",
                    decltype(&CanvasGroup_Get_Custom_PropInteractable))(ScriptingObjectPtr(this));
}

bool CanvasGroup::get_blocksRaycasts()
{
    return VX_ICALL("VexelEngine.CanvasGroup::get_blocksRaycasts()",
                    decltype(&CanvasGroup_Get_Custom_PropBlocksRaycasts))(ScriptingObjectPtr(this));
}

bool CanvasGroup::get_ignoreParentGroups()
{
    return VX_ICALL("VexelEngine.CanvasGroup::get_ignoreParentGroups()",
                    decltype(&CanvasGroup_Get_Custom_PropIgnoreParentGroups))(ScriptingObjectPtr(this));
}

bool CanvasGroup::IsRaycastLocationValid(Vector2, const vx::Ref<Component>&) { return get_blocksRaycasts(); }

VX_REGISTER_CLASS(CanvasGroup, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_METHOD(get_interactable);
    VX_METHOD(get_blocksRaycasts);
    VX_METHOD(get_ignoreParentGroups);
    VX_METHOD(IsRaycastLocationValid);
}
}  // namespace VexelEngine
