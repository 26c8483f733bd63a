// The fonts the data folder carries: the built-in "Arial.ttf" (a dynamic
// font over a metric-compatible free face, with its glyph atlas texture)
// and the CJK face that answers the device's fallback families, copied into
// the data folder's Fonts/ where the player's font discovery looks first.
#pragma once

#include <string>

class Font;
class Texture2D;

namespace Vexel
{
class Material;
}

// The faces taken from the system's font packages.
extern const char kBuiltinFontFace[];
extern const char kFallbackCJKFace[];

// Fills the built-in font from kBuiltinFontFace: the face's bytes, its
// family name, size 16 with the line spacing and ascent the face gives at
// that size. The error text, empty on success.
std::string MakeBuiltinFont(Font& font);
// The family of kFallbackCJKFace, which the CJK skins' font names first.
extern const char kCJKFamily[];
// Fills a dynamic font that names kCJKFamily (then the built-in family):
// the player finds the face among the data folder's Fonts/, so the font
// carries no bytes of its own; size 16 with the face's line spacing and
// ascent. The error text, empty on success.
std::string MakeCJKFont(Font& font);
// The font's glyph atlas as stored: an empty 256 x 256 single-channel
// texture; the font fills it at run time.
void MakeFontAtlasTexture(Texture2D& texture);
// Joins the built-in font, its atlas and its material.
void LinkBuiltinFont(Font& font, Texture2D& atlas, Vexel::Material& material);
// Copies kFallbackCJKFace into folder/Fonts/. The error text, empty on success.
std::string CopyFallbackFaces(const std::string& folder);
