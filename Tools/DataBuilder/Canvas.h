// A small painter for the generated pictures of the data folder: shapes as
// coverage masks (from signed distances, anti-aliased over one pixel),
// words as masks rendered by FreeType from the data folder's faces, and a
// canvas that lays paints, bevels, glows and drop shadows through them.
// Everything is plain arithmetic on floats in a fixed order, so the same
// calls give the same bytes on every run.
//
// Coordinates are pixels with y growing downwards (rows top first, as one
// reads a picture); a texture made from a canvas stores its rows bottom
// first, as the engine's textures do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Art
{
struct Color
{
    float r = 0, g = 0, b = 0, a = 0;
};

// 0xRRGGBB.
Color Hex(uint32_t rgb, float alpha = 1.0f);
Color Mix(const Color& a, const Color& b, float t);
Color Lighter(const Color& c, float t);
Color Darker(const Color& c, float t);
Color WithAlpha(const Color& c, float alpha);

struct Point
{
    float x, y;
};

// Signed distances: negative inside, in pixels.
float RoundBoxDistance(float x, float y, float left, float top, float width, float height, float radius);
float CircleDistance(float x, float y, float cx, float cy, float radius);
float EllipseDistance(float x, float y, float cx, float cy, float rx, float ry);
float SegmentDistance(float x, float y, Point a, Point b, float halfWidth);
float PolygonDistance(float x, float y, const std::vector<Point>& corners);

// The corners of a star with points spikes, the first pointing up.
std::vector<Point> StarCorners(float cx, float cy, float outer, float inner, int points);
// An arrow pointing in the direction (dx, dy) (one of the four), filling
// the box: a head and a shaft.
std::vector<Point> ArrowCorners(float left, float top, float width, float height, int dx, int dy);

// Coverage of every pixel, 0 to 1.
struct Mask
{
    int width = 0, height = 0;
    std::vector<float> values;

    Mask() = default;
    Mask(int w, int h) : width(w), height(h), values(size_t(w) * size_t(h), 0.0f) {}
    float At(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f : values[size_t(y) * width + x];
    }
    float& operator()(int x, int y) { return values[size_t(y) * width + x]; }
};

using Distance = std::function<float(float x, float y)>;
Mask Shape(int width, int height, const Distance& distance);
Mask RoundBox(int width, int height, float left, float top, float w, float h, float radius);
Mask Circle(int width, int height, float cx, float cy, float radius);
Mask Polygon(int width, int height, const std::vector<Point>& corners);
// A ring around the shape's edge, halfWidth on either side.
Mask Outline(int width, int height, const Distance& distance, float halfWidth);

Mask Union(const Mask& a, const Mask& b);
Mask Subtract(const Mask& a, const Mask& b);
Mask Intersect(const Mask& a, const Mask& b);
Mask Shift(const Mask& mask, int dx, int dy);
// Grows the covered area by radius pixels.
Mask Grow(const Mask& mask, int radius);
Mask Blur(const Mask& mask, int radius);
Mask Scaled(const Mask& mask, float factor);

// Text in a box: one line (or lines split at '\n'), UTF-8, centred in the
// box at the largest size up to pixelSize that fits its width. bold
// thickens the strokes. cjk takes the data folder's CJK face.
struct TextStyle
{
    float pixelSize = 16;
    bool bold = true;
    bool cjk = false;
    // -1 left, 0 centre, 1 right.
    int align = 0;
};
Mask Text(int width, int height, const std::string& utf8, float left, float top, float boxWidth, float boxHeight,
          const TextStyle& style);
// Whether the faces were found (the data builder refuses to run without).
std::string TextFacesError();

using Paint = std::function<Color(float x, float y)>;
Paint Solid(const Color& c);
Paint Vertical(const Color& top, const Color& bottom, float y0, float y1);
Paint Horizontal(const Color& left, const Color& right, float x0, float x1);
Paint Radial(const Color& centre, const Color& edge, float cx, float cy, float radius);

// Value noise 0..1 from a seed; smooth at the given cell size.
float Noise(float x, float y, float cell, uint32_t seed);

class Canvas
{
public:
    Canvas(int width, int height, const Color& fill = Color());
    int Width() const { return m_Width; }
    int Height() const { return m_Height; }
    const Color& At(int x, int y) const { return m_Pixels[size_t(y) * m_Width + x]; }
    Color& At(int x, int y) { return m_Pixels[size_t(y) * m_Width + x]; }

    // Lays the paint over the canvas where the mask covers it ("over").
    void Fill(const Mask& mask, const Paint& paint, float opacity = 1.0f);
    void Fill(const Mask& mask, const Color& color, float opacity = 1.0f);
    // A raised edge inside the mask: light from the top left, shade at
    // the bottom right, depth pixels wide.
    void Bevel(const Mask& mask, float depth, float strength);
    // A glossy highlight over the upper part of the mask.
    void Gloss(const Mask& mask, float strength);
    // A soft shadow of the mask, offset and blurred, under what is there.
    void DropShadow(const Mask& mask, int dx, int dy, int blur, const Color& color);
    // A soft glow around the mask.
    void Glow(const Mask& mask, int radius, const Color& color);
    // Multiplies every pixel's colour (not alpha) by the noise texture.
    void Grain(float amount, float cell, uint32_t seed);
    // Greys the colours towards their lightness and darkens them.
    void Desaturate(float amount, float darken);
    // Alpha of every pixel times the mask.
    void Cut(const Mask& keep);

    // RGBA bytes, rows top first.
    std::vector<uint8_t> Bytes() const;

private:
    int m_Width, m_Height;
    std::vector<Color> m_Pixels;
};

// Bytes with rows top first turned bottom first (or back).
std::vector<uint8_t> FlipRows(const std::vector<uint8_t>& rgba, int width, int height);
}  // namespace Art
