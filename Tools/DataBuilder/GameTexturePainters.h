// The game pictures' painters that other builder files share: the raised
// button with its word, the highlight, the board, the name plate, the
// game's logo, rimmed words, stamping one canvas into another and a star.
#pragma once

#include <string>

#include "Tools/DataBuilder/Canvas.h"

namespace GamePainters
{
Art::Canvas Button(int w, int h, const std::string& label, const Art::Color& base);
Art::Canvas Light(int w, int h);
Art::Canvas Board(int w, int h, const std::string& title, int rowPitch, const Art::Color& body);
Art::Canvas Plate(int w, int h, const std::string& text, const Art::Color& base);
Art::Canvas Logo(int w, int h, bool square);
void Words(Art::Canvas& c, const std::string& text, float left, float top, float width, float height, float size,
           const Art::Color& fill);
void Stamp(Art::Canvas& into, const Art::Canvas& piece, int left, int top);
void Star(Art::Canvas& c, float cx, float cy, float r, const Art::Color& color);
}  // namespace GamePainters
