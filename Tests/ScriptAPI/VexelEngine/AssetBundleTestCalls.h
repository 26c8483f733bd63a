// The script-facing call of a bundle's Load for the resource tests: the
// bundle's script object, the name and the type, through the registered
// native function.
#pragma once

#include "Platform/ScriptRuntime/ScriptString.h"
#include "Platform/ScriptRuntime/SystemType.h"

namespace resourcestest
{
vx::Ref<vx::ScriptObject> CallAssetBundleLoad(const vx::Ref<vx::ScriptObject>& bundle, const vx::String& name,
                                              const vx::Ref<vx::SystemType>& type);
}
