// What the benchmarks that lay text out share: the object model started as
// a program without the player needs it, and a dynamic font over an
// installed face.
#pragma once

class Font;

namespace vexel::bench
{
// Strings, events, objects and every class, each class initialised.
void StartObjectModel();
// A 16-pixel dynamic font named "Arial" over the face at path (line
// spacing 18, ascent 14) with its atlas texture, awoken; fallback faces
// come from the font folders set before. The atlas may grow to 4096.
Font* MakeDynamicFont(const char* path);
}
