// Layer names from the engine's tag and layer tables.
#include "ScriptAPI/VexelEngine/LayerNames.h"

#include "Runtime/BaseClasses/Tags.h"

std::string LayerNameOf(int32_t layer) { return LayerToString(static_cast<uint32_t>(layer)); }

int32_t LayerNumberOf(const std::string& name) { return StringToLayer(name); }
