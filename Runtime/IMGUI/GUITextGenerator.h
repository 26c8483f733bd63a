// What the GUI style needs of laid-out text, and where it gets it: the text
// mesh cache answers through a source function that the GUI manager's start
// installs (tests install stand-ins). Without a source, text measures as
// nothing and is not drawn; images, backgrounds and clipping work alone.
#pragma once

#include <cstdint>

#include "Runtime/Fonts/TextGlyphQuad.h"
#include "Runtime/Fonts/UTF16String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class ChannelAssigns;
class Font;

class GUITextGenerator
{
public:
    // The laid-out text's width and height.
    virtual Vector2f GetSize() const = 0;
    // Where the text mesh must move to sit in rect.
    virtual Vector2f GetTextOffset(const Rectf& rect) const = 0;
    virtual Vector2f GetCursorPosition(const Rectf& rect, int index) const = 0;
    virtual void RenderRaw(const ChannelAssigns& channels) = 0;
    // What RenderRaw draws, handed over to be drawn with other draws: the
    // corners in the GUI's vertex layout (GUITextureVertex), the triangles
    // and the rectangle the corners span, the text counted as drawn. False
    // when the generator cannot hand them over (it is drawn through
    // RenderRaw).
    virtual bool UseVertices(const void*&, uint32_t&, const uint16_t*&, uint32_t&, Rectf&) { return false; }
    // The same as rectangles (see TextGlyphQuad) and the corners' rectangle,
    // the text counted as drawn; false when the generator cannot hand them
    // over so (the caller asks for the vertices).
    virtual bool UseGlyphQuads(TextGlyphQuads&, Rectf&) { return false; }

protected:
    ~GUITextGenerator() = default;
};

// A cached generator for exactly these inputs (the cache owns it; valid
// within the frame); null when none can be made.
typedef GUITextGenerator* (*GUITextGeneratorSource)(const UTF16String& text, Font* font, int anchor, int alignment,
                                                     float wrapWidth, float tabSize, float lineSpacing, bool richText,
                                                     bool pixelCorrect, ColorRGBA32 color, int fontSize,
                                                     int fontStyle);
void SetGUITextGeneratorSource(GUITextGeneratorSource source);
// Read in line: the style asks which source is installed for every text.
namespace GUITextSourceSlot
{
extern GUITextGeneratorSource gSource;
}
inline GUITextGeneratorSource GetGUITextGeneratorSource() { return GUITextSourceSlot::gSource; }
// Installs the text mesh cache as the source.
void UseTextMeshCacheForGUIText();
GUITextGenerator* GetGUITextGenerator(const UTF16String& text, Font* font, int anchor, int alignment, float wrapWidth,
                                      float tabSize, float lineSpacing, bool richText, bool pixelCorrect,
                                      ColorRGBA32 color, int fontSize, int fontStyle);
