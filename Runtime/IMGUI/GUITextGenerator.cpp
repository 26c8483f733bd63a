// The source of the GUI's text generators.
#include "Runtime/IMGUI/GUITextGenerator.h"

// Holds one source function for the whole process and hands each text request to it with its
// arguments unchanged, so the source set last answers.
GUITextGeneratorSource GUITextSourceSlot::gSource = nullptr;

void SetGUITextGeneratorSource(GUITextGeneratorSource source) { GUITextSourceSlot::gSource = source; }

GUITextGenerator* GetGUITextGenerator(const UTF16String& text, Font* font, int anchor, int alignment, float wrapWidth,
                                      float tabSize, float lineSpacing, bool richText, bool pixelCorrect,
                                      ColorRGBA32 color, int fontSize, int fontStyle)
{
    // Read once, so the null test and the call use the same function.
    const GUITextGeneratorSource source = GUITextSourceSlot::gSource;
    if (source == nullptr)
        return nullptr;
    return source(text, font, anchor, alignment, wrapWidth, tabSize, lineSpacing, richText, pixelCorrect, color,
                   fontSize, fontStyle);
}
