// The canvas group's script-facing natives, registered under
// "VexelEngine.CanvasGroup::get_...". A null or destroyed group raises the
// script's null-reference exception.
#pragma once

#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

namespace UI
{
class CanvasGroup;
}

typedef ReadOnlyScriptingObjectOfType<UI::CanvasGroup> ICallCanvasGroup;

bool CanvasGroup_Get_Custom_PropInteractable(ICallCanvasGroup self);
bool CanvasGroup_Get_Custom_PropBlocksRaycasts(ICallCanvasGroup self);
bool CanvasGroup_Get_Custom_PropIgnoreParentGroups(ICallCanvasGroup self);
