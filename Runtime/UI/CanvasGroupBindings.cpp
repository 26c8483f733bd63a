// Bodies of the canvas group's script-facing natives.
#include "Runtime/UI/CanvasGroupBindings.h"

#include "Runtime/UI/CanvasGroup.h"

// Hands three canvas group switches to scripts, each read straight from the native group that the
// script argument resolves to.
bool CanvasGroup_Get_Custom_PropInteractable(ICallCanvasGroup self) { return self.GetReference().GetInteractable(); }

bool CanvasGroup_Get_Custom_PropBlocksRaycasts(ICallCanvasGroup self)
{
    return self.GetReference().GetBlocksRaycasts();
}

bool CanvasGroup_Get_Custom_PropIgnoreParentGroups(ICallCanvasGroup self)
{
    return self.GetReference().GetIgnoreParentGroups();
}
