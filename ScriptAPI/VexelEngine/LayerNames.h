// The engine's layer table as the LayerMask natives read it, written with
// standard types only so that the scripting layer's sources can include it.
#pragma once

#include <cstdint>
#include <string>

// The layer's name (empty when it has none); outside 0 to 31 the engine log
// gets "Layer index out of bounds" and the name is empty.
std::string LayerNameOf(int32_t layer);
// The number of the layer with exactly that name, -1 when none.
int32_t LayerNumberOf(const std::string& name);
