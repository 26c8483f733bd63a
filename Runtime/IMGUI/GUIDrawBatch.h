// The GUI's draws of one OnGUI call held back and sent in runs: the
// backgrounds, images and texts of a repaint that share material, texture
// and clip rectangle go into one vertex stream and one device draw, where
// each would otherwise set up its material and draw alone. A draw joins the
// latest run of its kind unless a draw of a later run overlaps it, so every
// pixel still sees its draws in the order they were made: the picture is
// the one of drawing each on its own. Draws made under another projection
// (a GUI matrix, a clip group) make runs of their own, each drawn under its
// projection, as long as it differs from the first held draw's only by a
// scale and an offset of x and y. Held draws go out when the OnGUI call
// ends, when the GUI's viewport changes, when the device's view or world
// matrix differs from the held ones or its projection cannot be mapped so,
// and before anything else draws or changes what they read (see
// Runtime/GfxDevice/DeferredDraws.h).
#pragma once

#include <cstdint>

#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Fonts/TextGlyphQuad.h"
#include "Runtime/Shaders/Material.h"

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"


namespace GUIDrawBatch
{
// Whether draws are held (on at start); off, each goes to the device as it
// is made.
void SetEnabled(bool enabled);
bool IsEnabled();

// Around one OnGUI call (the clip state's BeginOnGUI and EndOnGUI, which
// may nest): draws are held only inside, and the end sends them.
void BeginOnGUI();
void EndOnGUI();

// Holds a background or image rectangle drawn with the material and the
// texture as bound now, under the current GUI clip rectangle; false when it
// cannot be held (the caller draws it at once, after what is held). Its
// corners are written once, where the held draws go out.
bool AddRectangle(const GUITextureGridLines& lines, const GUITextureBinding& texture, Vexel::Material& material);
// Holds a text's corners (GUITextureVertex layout, spanning extent) moved by offset, drawn
// with the text material and the font texture (null: the material's own).
// The corners are read when the held draws go out: the text cache sends
// them before it changes or destroys an entry. False when it cannot be
// held.
bool AddText(const GUITextureVertex* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
             const Rectf& extent, const Vector2f& offset, const GUITextureBinding* texture,
             Vexel::Material& material);

// Holds a text kept as glyph rectangles (see TextGlyphQuad), spanning
// extent, moved by offset, as AddText holds its corners: its corners are
// written from the rectangles where the held draws go out, and the
// rectangles are read then (the text cache sends the held draws before it
// changes or destroys an entry). False when it cannot be held.
bool AddGlyphQuads(const TextGlyphQuads& quads, const Rectf& extent, const Vector2f& offset,
                   const GUITextureBinding* texture, Vexel::Material& material);

// Sends what is held.
void Flush();

// Sets the text material up as every GUI text draws with it (white, the
// font texture bound, or the material's own when null) and calls draw with
// each pass's channels; a texture bound through an unscaled copy is
// forgotten after.
template <class Draw>
void DrawTextPasses(Vexel::Material& material, const GUITextureBinding* texture, Draw draw);
// Whether anything is held.
bool HasHeldDraws();
}

namespace GUIDrawBatch
{
// The text material's sheet for a draw (DrawTextPasses); null when it has
// none. overridden: forget the sheet after the draw.
Facetry::PropertySheet* SetUpTextSheet(Vexel::Material& material, const GUITextureBinding* texture, bool& overridden);

template <class Draw>
void DrawTextPasses(Vexel::Material& material, const GUITextureBinding* texture, Draw draw)
{
    bool overridden = false;
    if (SetUpTextSheet(material, texture, overridden) == nullptr)
        return;
    const int passes = material.GetPassCount();
    for (int pass = 0; pass < passes; ++pass)
        if (const ChannelAssigns* channels = material.SetPass(pass, 0, true))
            draw(*channels);
    if (overridden)
        ForgetGUISheet(material);
}
}
