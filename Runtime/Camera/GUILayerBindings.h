// The native function behind VexelEngine.GUILayer's hit test, which the
// registry enters under "VexelEngine.GUILayer::INTERNAL_CALL_HitTest".
#pragma once

#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

class GUILayer;

// The script wrapper of the element under the screen position (z is not
// used), null when none; a null or destroyed layer raises the script's
// null-reference exception.
ScriptingObjectPtr GUILayer_CUSTOM_INTERNAL_CALL_HitTest(ReadOnlyScriptingObjectOfType<GUILayer> self,
                                                         const Vector3f& position);
