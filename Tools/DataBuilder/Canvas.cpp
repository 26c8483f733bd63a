// The painter of the generated pictures (see Canvas.h).
#include "Tools/DataBuilder/Canvas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "Tools/DataBuilder/FontAssets.h"
#include "Tools/DataBuilder/FileBytes.h"

namespace Art
{
namespace
{
float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }
float Coverage(float distance) { return Clamp01(0.5f - distance); }
}  // namespace

Color Hex(uint32_t rgb, float alpha)
{
    return Color{float((rgb >> 16) & 255) / 255.0f, float((rgb >> 8) & 255) / 255.0f, float(rgb & 255) / 255.0f, alpha};
}

// t is not clamped here, so callers that compute it must keep it in 0..1. Alpha is blended like
// the other channels, without weighting the colours by it.
Color Mix(const Color& a, const Color& b, float t)
{
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Color Lighter(const Color& c, float t) { return Color{c.r + (1 - c.r) * t, c.g + (1 - c.g) * t, c.b + (1 - c.b) * t, c.a}; }
Color Darker(const Color& c, float t) { return Color{c.r * (1 - t), c.g * (1 - t), c.b * (1 - t), c.a}; }
Color WithAlpha(const Color& c, float alpha) { return Color{c.r, c.g, c.b, alpha}; }

float RoundBoxDistance(float x, float y, float left, float top, float width, float height, float radius)
{
    // A radius over half the shorter side would make the inner box below negative, so large values
    // end as a pill or a circle.
    radius = std::min(radius, std::min(width, height) * 0.5f);
    const float cx = left + width * 0.5f, cy = top + height * 0.5f;
    // Folds the point into one quadrant around the centre and measures from the corner of the box
    // left after taking the radius off. For a 100 by 40 box at the origin with radius 10, the
    // point (100, 20) gives qx = 10 and qy = -10, and the result is 10 + 0 - 10 = 0, on the edge.
    const float qx = std::fabs(x - cx) - (width * 0.5f - radius), qy = std::fabs(y - cy) - (height * 0.5f - radius);
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float CircleDistance(float x, float y, float cx, float cy, float radius)
{
    return std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) - radius;
}

float EllipseDistance(float x, float y, float cx, float cy, float rx, float ry)
{
    // Distance in the stretched space scaled back by the smaller radius:
    // close enough at the edge, where coverage is decided.
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    // Neither radius may be zero, as both divide above. The centre gives minus the smaller radius.
    return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
}

float SegmentDistance(float x, float y, Point a, Point b, float halfWidth)
{
    const float px = x - a.x, py = y - a.y, bx = b.x - a.x, by = b.y - a.y;
    const float length2 = bx * bx + by * by;
    // The nearest point is held between a and b, which gives the line round ends. When a equals b
    // the length is zero and t stays 0, so the shape is a disc of radius halfWidth.
    const float t = length2 > 0 ? Clamp01((px * bx + py * by) / length2) : 0.0f;
    const float dx = px - bx * t, dy = py - by * t;
    return std::sqrt(dx * dx + dy * dy) - halfWidth;
}

// Keeps the smallest squared distance to an edge, and takes the sign from an even-odd crossing
// count, so areas that a self-crossing outline covers twice count as outside. With no corners the
// loop does not run and the result is a huge positive distance, which means no coverage.
float PolygonDistance(float x, float y, const std::vector<Point>& v)
{
    float best = 1e30f;
    bool inside = false;
    for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++)
    {
        const float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
        const float wx = x - v[i].x, wy = y - v[i].y;
        const float length2 = ex * ex + ey * ey;
        const float t = length2 > 0 ? Clamp01((wx * ex + wy * ey) / length2) : 0.0f;
        const float dx = wx - ex * t, dy = wy - ey * t;
        best = std::min(best, dx * dx + dy * dy);
        // One end must be strictly below y and the other not, so a corner lying exactly on the ray
        // is not counted twice, and a horizontal edge fails the first test before its zero height
        // could divide.
        if ((v[i].y > y) != (v[j].y > y) && x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    const float d = std::sqrt(best);
    return inside ? -d : d;
}

std::vector<Point> StarCorners(float cx, float cy, float outer, float inner, int points)
{
    std::vector<Point> corners;
    for (int i = 0; i < points * 2; ++i)
    {
        // Starts at minus a quarter turn, which is straight up because y grows downwards. Five
        // points give ten corners 36 degrees apart, outer and inner by turns.
        const float angle = -1.5707963f + 3.14159265f * float(i) / float(points);
        const float r = i % 2 == 0 ? outer : inner;
        corners.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
    }
    return corners;
}

std::vector<Point> ArrowCorners(float left, float top, float width, float height, int dx, int dy)
{
    // An arrow pointing right in unit space, turned to the direction.
    const Point unit[] = {{0.0f, 0.32f}, {0.52f, 0.32f}, {0.52f, 0.0f}, {1.0f, 0.5f},
                          {0.52f, 1.0f}, {0.52f, 0.68f}, {0.0f, 0.68f}};
    std::vector<Point> corners;
    for (const Point& p : unit)
    {
        float u = p.x, v = p.y;
        // A negative dx wins over dy; otherwise any dy turns the arrow vertical, and the rest stay
        // pointing right. For dy > 0 the tip (1, 0.5) becomes (0.5, 1), the middle of the bottom
        // edge; for dy < 0 it becomes (0.5, 0).
        if (dx < 0)
            u = 1.0f - u;
        else if (dy != 0)
        {
            const float along = dy > 0 ? u : 1.0f - u;
            u = v;
            v = along;
        }
        corners.push_back({left + u * width, top + v * height});
    }
    return corners;
}

// Samples the distance once per pixel, at the pixel's centre, hence the half added to each
// coordinate. The function must return pixels for the edge ramp to be one pixel wide.
Mask Shape(int width, int height, const Distance& distance)
{
    Mask mask(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask(x, y) = Coverage(distance(float(x) + 0.5f, float(y) + 0.5f));
    return mask;
}

Mask RoundBox(int width, int height, float left, float top, float w, float h, float radius)
{
    return Shape(width, height, [=](float x, float y) { return RoundBoxDistance(x, y, left, top, w, h, radius); });
}

Mask Circle(int width, int height, float cx, float cy, float radius)
{
    return Shape(width, height, [=](float x, float y) { return CircleDistance(x, y, cx, cy, radius); });
}

Mask Polygon(int width, int height, const std::vector<Point>& corners)
{
    // The corners can be captured by reference because Shape has finished calling the lambda when
    // it returns.
    return Shape(width, height, [&corners](float x, float y) { return PolygonDistance(x, y, corners); });
}

Mask Outline(int width, int height, const Distance& distance, float halfWidth)
{
    // Taking the absolute value turns the edge into the middle of a band reaching halfWidth to
    // both sides. With halfWidth 2, a point 1.5 inside the shape gives -0.5 and is fully covered.
    return Shape(width, height, [&](float x, float y) { return std::fabs(distance(x, y)) - halfWidth; });
}

namespace
{
template <class Op>
Mask Combine(const Mask& a, const Mask& b, Op op)
{
    // The result takes a's size. Values are paired by index and not by position, so the masks need
    // the same width to line up; where b runs out it counts as 0, which leaves a as it is in Union
    // and Subtract and clears it in Intersect.
    Mask out(a.width, a.height);
    for (size_t i = 0; i < out.values.size(); ++i)
        out.values[i] = op(a.values[i], i < b.values.size() ? b.values[i] : 0.0f);
    return out;
}
}  // namespace

Mask Union(const Mask& a, const Mask& b) { return Combine(a, b, [](float p, float q) { return std::max(p, q); }); }
// Multiplying by what b leaves free keeps soft edges soft: a full pixel under a half-covered one
// keeps 0.5.
Mask Subtract(const Mask& a, const Mask& b) { return Combine(a, b, [](float p, float q) { return p * (1.0f - q); }); }
Mask Intersect(const Mask& a, const Mask& b) { return Combine(a, b, [](float p, float q) { return std::min(p, q); }); }

// Each target pixel looks back to where it came from, so positive offsets move the shape right and
// down. Near the borders this asks At for positions outside the mask, as Grow and Blur do too.
Mask Shift(const Mask& mask, int dx, int dy)
{
    Mask out(mask.width, mask.height);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            out(x, y) = mask.At(x - dx, y - dy);
    return out;
}

Mask Grow(const Mask& mask, int radius)
{
    // A square pen, one pass each way: at the few pixels these rims are
    // wide it reads as round.
    Mask horizontal(mask.width, mask.height);
    // Taking the maximum along rows and then along columns equals the maximum over the whole
    // square, at 2 * (2r + 1) reads a pixel: 10 instead of 25 for radius 2. The second pass must
    // read this result and not the mask.
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
        {
            float best = 0.0f;
            for (int k = -radius; k <= radius; ++k)
                best = std::max(best, mask.At(x + k, y));
            horizontal(x, y) = best;
        }
    Mask out(mask.width, mask.height);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
        {
            float best = 0.0f;
            for (int k = -radius; k <= radius; ++k)
                best = std::max(best, horizontal.At(x, y + k));
            out(x, y) = best;
        }
    return out;
}

Mask Blur(const Mask& mask, int radius)
{
    if (radius <= 0)
        return mask;
    // Two box passes each way: near enough to a Gaussian for soft edges.
    Mask out = mask;
    // Each pass reads the result of the last one, so two passes of radius r carry coverage up to
    // 2r pixels away.
    for (int pass = 0; pass < 2; ++pass)
    {
        Mask horizontal(mask.width, mask.height);
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
            {
                float sum = 0.0f;
                for (int k = -radius; k <= radius; ++k)
                    sum += out.At(x + k, y);
                // Divides by the full window even at the border, so the weights do not change
                // there.
                horizontal(x, y) = sum / float(2 * radius + 1);
            }
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x)
            {
                float sum = 0.0f;
                for (int k = -radius; k <= radius; ++k)
                    sum += horizontal.At(x, y + k);
                out(x, y) = sum / float(2 * radius + 1);
            }
    }
    return out;
}

Mask Scaled(const Mask& mask, float factor)
{
    Mask out = mask;
    // A factor above 1 widens the solid core of a soft mask, and the clamp keeps the values valid
    // as coverage.
    for (float& v : out.values)
        v = Clamp01(v * factor);
    return out;
}

// ---- Text ------------------------------------------------------------------

namespace
{
struct Faces
{
    FT_Library library = nullptr;
    FT_Face latin = nullptr;
    FT_Face cjk = nullptr;
    // FreeType reads a memory face from the caller's buffer without copying it, so these must stay
    // alive and unchanged as long as the faces do.
    std::vector<uint8_t> latinBytes, cjkBytes;
    // Holds the last failure only: when both faces fail, the CJK one overwrites the message of the
    // Latin one.
    std::string error;

    Faces()
    {
        if (FT_Init_FreeType(&library) != 0)
        {
            error = "FreeType does not start";
            return;
        }
        latin = Open(kBuiltinFontFace, latinBytes);
        cjk = Open(kFallbackCJKFace, cjkBytes);
    }
    ~Faces()
    {
        // The faces go before the library, because closing the library also destroys the faces it
        // still holds.
        if (latin != nullptr)
            FT_Done_Face(latin);
        if (cjk != nullptr)
            FT_Done_Face(cjk);
        if (library != nullptr)
            FT_Done_FreeType(library);
    }
    // On failure leaves a message with the path and returns null, which FindGlyph passes over, so
    // one face can serve without the other.
    FT_Face Open(const char* path, std::vector<uint8_t>& bytes)
    {
        ReadFileBytes(path, bytes);
        FT_Face face = nullptr;
        if (bytes.empty() || FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face) != 0)
        {
            error = std::string(path) + ": cannot read the face for the pictures' words (scripts/setup installs it)";
            return nullptr;
        }
        return face;
    }
};

Faces& TheFaces()
{
    // Built at the first use and shared by all text calls. LoadGlyph changes the size and the
    // glyph slot of these faces, so text has to be measured and drawn by one thread at a time.
    static Faces faces;
    return faces;
}

std::vector<uint32_t> DecodeUtf8(const std::string& text)
{
    std::vector<uint32_t> out;
    for (size_t i = 0; i < text.size();)
    {
        const uint8_t c = uint8_t(text[i]);
        // The lead byte tells how many bytes follow and how many of its own bits count. 0xC3 0xA9
        // gives 3, then 3 * 64 + 41 = 233. Text that ends inside a character yields the bits read
        // so far.
        int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        uint32_t code = extra == 3 ? c & 7u : extra == 2 ? c & 15u : extra == 1 ? c & 31u : c;
        ++i;
        for (; extra > 0 && i < text.size(); --extra, ++i)
            code = (code << 6) | (uint8_t(text[i]) & 63u);
        out.push_back(code);
    }
    return out;
}

struct Glyph
{
    FT_Face face;
    FT_UInt index;
};

// The flag decides which face draws a character that both contain; the other face is the fallback.
// Index 0 is FreeType's missing glyph, so it counts as not found, and a character in neither face
// is skipped without moving the pen.
Glyph FindGlyph(uint32_t code, bool cjkFirst)
{
    Faces& faces = TheFaces();
    FT_Face order[2] = {cjkFirst ? faces.cjk : faces.latin, cjkFirst ? faces.latin : faces.cjk};
    for (FT_Face face : order)
        if (face != nullptr)
            if (FT_UInt index = FT_Get_Char_Index(face, code); index != 0)
                return {face, index};
    return {nullptr, 0};
}

// Loads the glyph at the size, thickened when bold; false when it has no
// outline.
bool LoadGlyph(const Glyph& glyph, float pixelSize, bool bold)
{
    // Set on every load, since the face keeps the size of its last use. It is rounded to whole
    // pixels, so 18.4 loads as 18. Bitmaps are refused below because only outlines can be
    // thickened and moved by a fraction.
    FT_Set_Pixel_Sizes(glyph.face, 0, FT_UInt(std::max(1.0f, std::round(pixelSize))));
    if (FT_Load_Glyph(glyph.face, glyph.index, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0)
        return false;
    FT_GlyphSlot slot = glyph.face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    if (bold)
    {
        // FreeType counts in 64ths of a pixel. The strength is a fourteenth of the size: 28 pixels
        // give 128, which is two pixels.
        const FT_Pos strength = FT_Pos(pixelSize * 64.0f / 14.0f);
        FT_Outline_Embolden(&slot->outline, strength);
        // Emboldening the outline does not change the slot's advance, so it is widened here, or
        // bold letters would crowd together.
        slot->advance.x += strength;
    }
    return true;
}

// Adds up advances through the same FindGlyph and LoadGlyph calls as DrawLine, so the measured
// width matches the pen's travel. A change to spacing in one must be made in the other.
float LineWidth(const std::vector<uint32_t>& line, const TextStyle& style)
{
    float width = 0.0f;
    for (uint32_t code : line)
    {
        const Glyph glyph = FindGlyph(code, style.cjk);
        if (glyph.face != nullptr && LoadGlyph(glyph, style.pixelSize, style.bold))
            width += float(glyph.face->glyph->advance.x) / 64.0f;
    }
    return width;
}

void DrawLine(Mask& mask, const std::vector<uint32_t>& line, float penX, float baseline, const TextStyle& style)
{
    for (uint32_t code : line)
    {
        const Glyph glyph = FindGlyph(code, style.cjk);
        if (glyph.face == nullptr || !LoadGlyph(glyph, style.pixelSize, style.bold))
            continue;
        FT_GlyphSlot slot = glyph.face->glyph;
        // Whole-pixel pen positions: the outline is moved by the fraction.
        const float startX = std::floor(penX);
        // A pen at 10.75 renders from pixel 10 with the outline moved by 48/64. This must come
        // before rendering, which turns the outline into a bitmap.
        FT_Outline_Translate(&slot->outline, FT_Pos((penX - startX) * 64.0f), 0);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0)
        {
            const FT_Bitmap& bitmap = slot->bitmap;
            // bitmap_top counts upwards from the baseline to the first row, so it is subtracted in
            // a picture whose y grows downwards.
            const int ox = int(startX) + slot->bitmap_left, oy = int(std::floor(baseline)) - slot->bitmap_top;
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned column = 0; column < bitmap.width; ++column)
                {
                    const int x = ox + int(column), y = oy + int(row);
                    if (x < 0 || y < 0 || x >= mask.width || y >= mask.height)
                        continue;
                    const float value = float(bitmap.buffer[row * unsigned(bitmap.pitch) + column]) / 255.0f;
                    // The maximum lets neighbouring glyph boxes overlap without one erasing the
                    // other's edge.
                    mask(x, y) = std::max(mask(x, y), value);
                }
        }
        penX += float(slot->advance.x) / 64.0f;
    }
}
}  // namespace

// Opens the faces if nothing has yet. A message does not always mean that no text is drawn: Text
// gives a blank mask only when the Latin face is missing.
std::string TextFacesError() { return TheFaces().error; }

Mask Text(int width, int height, const std::string& utf8, float left, float top, float boxWidth, float boxHeight,
          const TextStyle& requested)
{
    Mask mask(width, height);
    Faces& faces = TheFaces();
    if (faces.latin == nullptr)
        return mask;
    // Starts with one line, so even text without characters has a line and the size() - 1 further
    // down cannot wrap.
    std::vector<std::vector<uint32_t>> lines(1);
    for (uint32_t code : DecodeUtf8(utf8))
        if (code == '\n')
            lines.emplace_back();
        else
            lines.back().push_back(code);
    TextStyle style = requested;
    // Shrinks until the widest line fits with a little room, and the lines
    // fit the height.
    for (int attempt = 0; attempt < 40; ++attempt)
    {
        float widest = 0.0f;
        for (const auto& line : lines)
            widest = std::max(widest, LineWidth(line, style));
        const float lineHeight = style.pixelSize * 1.15f;
        // A box 200 wide accepts lines up to 188. At six pixels the loop stops whether or not the
        // text fits, and DrawLine then clips only at the mask's border, not at the box.
        if ((widest <= boxWidth * 0.94f && lineHeight * float(lines.size()) <= boxHeight) || style.pixelSize <= 6.0f)
            break;
        style.pixelSize = std::max(6.0f, style.pixelSize * 0.92f);
    }
    // Capitals and digits sit optically centred: the ascent above them is
    // mostly empty, so centre on cap height rather than ascent + descent.
    const float capHeight = style.pixelSize * 0.72f;
    const float lineHeight = style.pixelSize * 1.15f;
    const float blockHeight = lineHeight * float(lines.size() - 1) + capHeight;
    // With a box 100 high at top 0 and one line of 50 pixels, the cap height is 36 and the
    // baseline falls at 32 + 36 = 68, so capitals span 32 to 68 around the middle.
    float baseline = top + (boxHeight - blockHeight) * 0.5f + capHeight;
    for (const auto& line : lines)
    {
        // Measured again because the shrinking above changed the size.
        const float lineWidth = LineWidth(line, style);
        const float penX = style.align < 0   ? left + 2.0f
                           : style.align > 0 ? left + boxWidth - lineWidth - 2.0f
                                             : left + (boxWidth - lineWidth) * 0.5f;
        DrawLine(mask, line, penX, baseline, style);
        baseline += lineHeight;
    }
    return mask;
}

// ---- Paints ------------------------------------------------------------------

Paint Solid(const Color& c)
{
    return [c](float, float) { return c; };
}

Paint Vertical(const Color& top, const Color& bottom, float y0, float y1)
{
    // Captures copies, since the paint is used after this call's arguments are gone. A span under
    // one pixel counts as one, so equal ends give a sharp step and no division by zero.
    return [=](float, float y) { return Mix(top, bottom, Clamp01((y - y0) / std::max(1.0f, y1 - y0))); };
}

Paint Horizontal(const Color& left, const Color& right, float x0, float x1)
{
    return [=](float x, float) { return Mix(left, right, Clamp01((x - x0) / std::max(1.0f, x1 - x0))); };
}

Paint Radial(const Color& centre, const Color& edge, float cx, float cy, float radius)
{
    // The radius must be above zero, as nothing bounds the divisor here. At radius 50, a point 25
    // away gets an even mix.
    return [=](float x, float y) {
        return Mix(centre, edge, Clamp01(std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy)) / radius));
    };
}

namespace
{
float Hash(int x, int y, uint32_t seed)
{
    // Unsigned arithmetic wraps by definition, so negative cells work too, and the same cell and
    // seed give the same value in every run. The low 24 bits fit a float exactly, giving 0 to 1
    // with both ends possible.
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return float(h & 0xFFFFFFu) / float(0xFFFFFF);
}
}  // namespace

float Noise(float x, float y, float cell, uint32_t seed)
{
    const float fx = x / cell, fy = y / cell;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const float tx = fx - float(ix), ty = fy - float(iy);
    // Eases the position inside the cell so the slope is zero at the grid points, which hides the
    // cell borders: 0.25 becomes about 0.156. The four corner values are then blended along x and
    // along y.
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float a = Hash(ix, iy, seed), b = Hash(ix + 1, iy, seed), c = Hash(ix, iy + 1, seed),
                d = Hash(ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// ---- Canvas ----------------------------------------------------------------

Canvas::Canvas(int width, int height, const Color& fill)
    : m_Width(width), m_Height(height), m_Pixels(size_t(width) * size_t(height), fill)
{
}

void Canvas::Fill(const Mask& mask, const Paint& paint, float opacity)
{
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
        {
            const float coverage = mask.At(x, y) * opacity;
            if (coverage <= 0.0f)
                continue;
            const Color src = paint(float(x) + 0.5f, float(y) + 0.5f);
            const float sa = src.a * coverage;
            Color& dst = At(x, y);
            // Colours are stored without their alpha multiplied in, so the weighted sum is divided
            // by the new alpha. Half-opaque red on an empty pixel gives alpha 0.5 and red 0.5 /
            // 0.5 = 1, not a darkened red; the check below keeps that division from zero.
            const float outA = sa + dst.a * (1.0f - sa);
            if (outA <= 0.0f)
                continue;
            const float k = dst.a * (1.0f - sa);
            dst.r = (src.r * sa + dst.r * k) / outA;
            dst.g = (src.g * sa + dst.g * k) / outA;
            dst.b = (src.b * sa + dst.b * k) / outA;
            dst.a = outA;
        }
}

void Canvas::Fill(const Mask& mask, const Color& color, float opacity) { Fill(mask, Solid(color), opacity); }

void Canvas::Bevel(const Mask& mask, float depth, float strength)
{
    // Blur needs a radius of at least 1 here: at 0 it would return the mask unsoftened, and the
    // slope would be confined to the hard edge.
    const Mask soft = Blur(mask, std::max(1, int(depth * 0.5f)));
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
        {
            const float inside = mask.At(x, y);
            if (inside <= 0.0f)
                continue;
            // The slope of the softened edge, lit from the top left.
            const float gx = soft.At(x + 1, y) - soft.At(x - 1, y);
            const float gy = soft.At(x, y + 1) - soft.At(x, y - 1);
            // Coverage rises to the right at a left edge and downwards at a top edge, so both come
            // out positive and are lightened, while right and bottom edges are darkened. A gx of
            // 0.4 alone gives light 0.2. Colours change in place, so the shape must be painted
            // first.
            const float light = Clamp01(std::fabs(gx) + std::fabs(gy)) > 0.0f ? (gx + gy) * 0.5f : 0.0f;
            float amount = light * strength * 2.0f * inside;
            Color& c = At(x, y);
            if (amount > 0)
                c = WithAlpha(Lighter(c, Clamp01(amount)), c.a);
            else
                c = WithAlpha(Darker(c, Clamp01(-amount)), c.a);
        }
}

void Canvas::Gloss(const Mask& mask, float strength)
{
    // The upper half of the shape, slightly inset, fading downwards.
    int top = m_Height, bottom = 0;
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            if (mask.At(x, y) > 0.5f)
            {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // No row, or a single one, is more than half covered: there is no upper half to shine on.
    if (bottom <= top)
        return;
    const float middle = float(top) + float(bottom - top) * 0.5f;
    // The shape shrunk by two pixels, so the rim keeps its colour.
    Mask outside(m_Width, m_Height);
    for (size_t i = 0; i < outside.values.size(); ++i)
        outside.values[i] = 1.0f - mask.values[i];
    // Growing the outside by two and taking it away shrinks the shape by two. The loop above
    // indexes the mask by the canvas's pixel count, so the mask must be as large as the canvas.
    Mask gloss = Subtract(mask, Grow(outside, 2));
    // With top 10 and bottom 50 the middle is 30: row 10 keeps all of its gloss, row 29 about
    // 0.37, and row 30 none.
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            gloss(x, y) *= float(y) < middle ? 1.0f - (float(y) - float(top)) / (middle - float(top) + 1.0f) * 0.7f
                                             : 0.0f;
    Fill(gloss, Color{1, 1, 1, 1}, strength);
}

void Canvas::DropShadow(const Mask& mask, int dx, int dy, int blur, const Color& color)
{
    const Mask shadow = Blur(Shift(mask, dx, dy), blur);
    // Under: the shadow goes behind what is painted already.
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
        {
            const float sa = shadow.At(x, y) * color.a;
            Color& top = At(x, y);
            // The existing pixel keeps its full weight and the shadow fills only the transparency
            // left. An opaque pixel gives k = 0 and does not change, so this can follow the
            // painting of the shape but shows nothing on an opaque background.
            const float outA = top.a + sa * (1.0f - top.a);
            if (outA <= 0.0f)
                continue;
            const float k = sa * (1.0f - top.a);
            top.r = (top.r * top.a + color.r * k) / outA;
            top.g = (top.g * top.a + color.g * k) / outA;
            top.b = (top.b * top.a + color.b * k) / outA;
            top.a = outA;
        }
}

void Canvas::Glow(const Mask& mask, int radius, const Color& color)
{
    // Half the radius goes to growing and half to blurring. The scaling then strengthens the faded
    // edge, and DropShadow without shift or blur serves just to lay it underneath.
    Mask glow = Blur(Grow(mask, std::max(1, radius / 2)), std::max(1, radius / 2));
    DropShadow(Scaled(glow, 1.6f), 0, 0, 0, color);
}

void Canvas::Grain(float amount, float cell, uint32_t seed)
{
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
        {
            // The factor lies between 1 - amount and 1 + amount. All three channels share it, so
            // the grain changes brightness and not hue, except where a channel is clamped.
            const float n = 1.0f + (Noise(float(x), float(y), cell, seed) - 0.5f) * 2.0f * amount;
            Color& c = At(x, y);
            c.r = Clamp01(c.r * n);
            c.g = Clamp01(c.g * n);
            c.b = Clamp01(c.b * n);
        }
}

void Canvas::Desaturate(float amount, float darken)
{
    for (Color& c : m_Pixels)
    {
        // The weights add up to 1, so a grey pixel stays as it is until darken is applied. The
        // grey carries the pixel's own alpha, so mixing leaves that alone.
        const float grey = c.r * 0.3f + c.g * 0.59f + c.b * 0.11f;
        c = WithAlpha(Darker(Mix(c, Color{grey, grey, grey, c.a}, amount), darken), c.a);
    }
}

void Canvas::Cut(const Mask& keep)
{
    for (int y = 0; y < m_Height; ++y)
        for (int x = 0; x < m_Width; ++x)
            At(x, y).a *= keep.At(x, y);
}

std::vector<uint8_t> Canvas::Bytes() const
{
    std::vector<uint8_t> bytes(m_Pixels.size() * 4);
    for (size_t i = 0; i < m_Pixels.size(); ++i)
    {
        const Color& c = m_Pixels[i];
        // Clamped first because converting a float outside the byte's range is undefined; the
        // added half rounds to nearest, so 0.5 becomes 128.
        bytes[i * 4 + 0] = uint8_t(Clamp01(c.r) * 255.0f + 0.5f);
        bytes[i * 4 + 1] = uint8_t(Clamp01(c.g) * 255.0f + 0.5f);
        bytes[i * 4 + 2] = uint8_t(Clamp01(c.b) * 255.0f + 0.5f);
        bytes[i * 4 + 3] = uint8_t(Clamp01(c.a) * 255.0f + 0.5f);
    }
    return bytes;
}

std::vector<uint8_t> FlipRows(const std::vector<uint8_t>& rgba, int width, int height)
{
    std::vector<uint8_t> out(rgba.size());
    // Four bytes a pixel, so rgba must hold width * height * 4 bytes. Row 0 lands in row height -
    // 1, and flipping twice restores the picture.
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(rgba.begin() + std::ptrdiff_t(size_t(y) * row), row,
                    out.begin() + std::ptrdiff_t(size_t(height - 1 - y) * row));
    return out;
}
}  // namespace Art
