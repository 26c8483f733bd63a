// The source of the GUI's text generators.
#include "Runtime/IMGUI/GUITextGenerator.h"

namespace
{
GUITextGeneratorSource sSource = nullptr;
}

void SetGUITextGeneratorSource(GUITextGeneratorSource source) { sSource = source; }
GUITextGeneratorSource GetGUITextGeneratorSource() { return sSource; }

GUITextGenerator* GetGUITextGenerator(const UTF16String& text, Font* font, int anchor, int alignment, float wrapWidth,
                                      float tabSize, float lineSpacing, bool richText, bool pixelCorrect,
                                      ColorRGBA32 color, int fontSize, int fontStyle)
{
    if (sSource == nullptr)
        return nullptr;
    return sSource(text, font, anchor, alignment, wrapWidth, tabSize, lineSpacing, richText, pixelCorrect, color,
                   fontSize, fontStyle);
}
