// The GUI's text generators from the text mesh cache: each entry the cache
// answers is handed out through a small adapter.
#include "Runtime/IMGUI/GUITextMeshSource.h"

GUITextMeshSource::CachedTextGenerator GUITextMeshSource::gAdapters[GUITextMeshSource::kAdapterCount];
int GUITextMeshSource::gNextAdapter = 0;

GUITextGenerator* GUITextFromTextMeshCache(const UTF16String& text, Font* font, int anchor, int alignment,
                                           float wrapWidth, float tabSize, float lineSpacing, bool richText,
                                           bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle)
{
    return GUITextMeshSource::Get(text, font, anchor, alignment, wrapWidth, tabSize, lineSpacing, richText,
                                  pixelCorrect, color, fontSize, fontStyle);
}

void UseTextMeshCacheForGUIText() { SetGUITextGeneratorSource(&GUITextFromTextMeshCache); }
