// The native functions behind AssetBundleCreateRequest. Both read the
// engine's bundle-creation operation from the request's native pointer; a
// null request, or one whose native pointer is not such an operation,
// raises the null-reference exception.
#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The script object of the operation's bundle; null when the bundle's
// pointer resolves to nothing.
ScriptingObjectPtr AssetBundleCreateRequest_Get_Custom_PropAssetBundle(ScriptingObjectPtr self);
// Switches the operation's compatibility checks off.
void AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks(ScriptingObjectPtr self);
