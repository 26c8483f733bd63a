// The native functions behind LayerMask's name lookups.
#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingArgumentWrappers.h"

ScriptingStringPtr LayerMask_CUSTOM_LayerToName(int32_t layer);
int32_t LayerMask_CUSTOM_NameToLayer(ICallString layerName);
