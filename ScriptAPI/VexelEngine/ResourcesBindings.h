// The native functions behind Resources and AssetBundle: objects found by
// path in the resource table, in the built-in resource table or in a
// bundle, handed to scripts as their script objects when those are of the
// requested script type (or, for a stored game object, as its component
// of that type).
#pragma once

#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

class AssetBundle;

// The first object stored under the path (letters A to Z lower-cased,
// nothing else normalised) that fits the type; null when none. A null type
// raises the null-reference exception "(null)".
ScriptingObjectPtr Resources_CUSTOM_Load(ICallString path, ScriptingObjectPtr systemTypeInstance);
// A null type raises the null-reference exception, an empty path the
// argument exception "Invalid path".
ScriptingObjectPtr Resources_CUSTOM_GetBuiltinResource(ScriptingObjectPtr type, ICallString path);
// A null type, or a destroyed or missing bundle, raises the null-reference
// exception.
ScriptingObjectPtr AssetBundle_CUSTOM_Load(ReadOnlyScriptingObjectOfType<AssetBundle> self, ICallString name,
                                           ScriptingObjectPtr type);
