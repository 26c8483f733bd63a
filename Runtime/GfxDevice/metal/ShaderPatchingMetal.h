// Fog by source patching: a translated Metal program cannot switch fog on
// by state, so each fog mode gets its own text, made by inserting fixed
// lines at anchors of the translated source. A missing anchor fails the
// patch and leaves the text partly patched; the caller discards it.
#pragma once

#include <string>

bool PatchVertexShaderFogMetal(std::string& text, int fogMode);
bool PatchPixelShaderFogMetal(std::string& text);
