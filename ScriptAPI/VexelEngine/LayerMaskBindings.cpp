// Bodies of the LayerMask native functions.
#include "ScriptAPI/VexelEngine/LayerMaskBindings.h"

#include "ScriptAPI/VexelEngine/LayerNames.h"

// Bridges script strings and the layer table's standard strings, converting the result one way and
// the argument the other.
ScriptingStringPtr LayerMask_CUSTOM_LayerToName(int32_t layer) { return vx::String(LayerNameOf(layer)).Object(); }

int32_t LayerMask_CUSTOM_NameToLayer(ICallString layerName) { return LayerNumberOf(layerName.AsUTF8()); }
