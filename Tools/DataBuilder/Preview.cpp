// The preview pictures (see Preview.h).
#include "Tools/DataBuilder/Preview.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Tools/DataBuilder/Canvas.h"
#include "Tools/DataBuilder/GameClips.h"
#include "Tools/DataBuilder/GameModels.h"
#include "Tools/DataBuilder/GameTextures.h"

using namespace Art;

namespace
{
// Renders textures, models and clips to PNG files in software: a contact sheet, turntable views of
// bind poses, and strips of posed clips. WritePreview makes the pictures in the order of
// PreviewFileNames and passes an error string along, where an empty one means success and lets the
// next picture be saved. Composed coats and silks are painted first and handed by pointer to
// DrawModels, the depth-buffered triangle filler that turntables and strips share. The caller owns
// the image and its depth buffer, so several views can be drawn side by side into one picture.
std::string SavePng(const Canvas& canvas, const std::string& path)
{
    std::vector<uint8_t> bytes = canvas.Bytes();
    // The encoder takes rows bottom first, as textures hold them.
    bytes = FlipRows(bytes, canvas.Width(), canvas.Height());
    // The image is given a pointer into the byte vector and a row size of four bytes per pixel, so
    // the vector must stay alive and unchanged until the encoding is done.
    ImageReference image(canvas.Width(), canvas.Height(), canvas.Width() * 4, kTexFormatRGBA32, bytes.data());
    if (!ConvertImageToPNGFile(image, path))
        return path + ": cannot write the picture";
    return std::string();
}

// Paints afresh on each call. A name that is not found gives a small magenta square, so that a
// missing picture stands out in the preview instead of stopping it.
Canvas PaintNamed(const std::string& name)
{
    const GameTexture* entry = FindGameTexture(name);
    return entry != nullptr ? entry->paint() : Canvas(4, 4, Hex(0xFF00FF));
}

// ---- Contact sheet -------------------------------------------------------------

constexpr int kCell = 120, kThumb = 100, kLabel = 14, kColumns = 18;

// RGBA bytes, rows top first: the sheet is large, so it is kept in bytes
// rather than in a canvas of floats.
struct Sheet
{
    int width, height;
    // Four bytes per pixel; it must be sized to width x height x 4 before Set is called, which
    // does not check its coordinates.
    std::vector<uint8_t> bytes;

    void Set(int x, int y, const Color& c)
    {
        uint8_t* p = &bytes[(size_t(y) * size_t(width) + size_t(x)) * 4];
        // Adding 0.5 rounds to the nearest step, so 0.5 becomes 128. The clamp comes first,
        // because a value outside 0 to 1 would not fit the byte.
        p[0] = uint8_t(std::clamp(c.r, 0.0f, 1.0f) * 255.0f + 0.5f);
        p[1] = uint8_t(std::clamp(c.g, 0.0f, 1.0f) * 255.0f + 0.5f);
        p[2] = uint8_t(std::clamp(c.b, 0.0f, 1.0f) * 255.0f + 0.5f);
        p[3] = 255;
    }
};

std::string SaveContactSheet(const std::string& path)
{
    const std::vector<GameTexture>& entries = GameTextures();
    // Rounded up, so a row that is partly filled still counts: 19 entries make (19 + 17) / 18 = 2
    // rows.
    const int rows = int((entries.size() + kColumns - 1) / kColumns);
    // A row is 120 + 14 = 134 high. The 8 extra rows are the margin of 4 above the first row,
    // which cellY adds, and 4 below the last.
    Sheet sheet{kColumns * kCell, rows * (kCell + kLabel) + 8, {}};
    sheet.bytes.assign(size_t(sheet.width) * size_t(sheet.height) * 4, 0);
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x)
            sheet.Set(x, y, Hex(0x2A2E38));
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const GameTexture& entry = entries[i];
        const Canvas picture = entry.paint();
        const int cellX = int(i % kColumns) * kCell, cellY = int(i / kColumns) * (kCell + kLabel) + 4;
        // Shrunk to fit the cell, never enlarged past twice its size.
        const float scale = std::min({float(kThumb) / float(entry.width), float(kThumb) / float(entry.height), 2.0f});
        // A 400 x 200 picture has scale 0.25 and becomes 100 x 50; a 20 x 20 one stops at scale 2
        // and becomes 40 x 40. The lower limit of 1 keeps very thin pictures from vanishing: 300 x
        // 2 would otherwise get height 0.
        const int w = std::max(1, int(float(entry.width) * scale)), h = std::max(1, int(float(entry.height) * scale));
        const int left = cellX + (kCell - w) / 2, top = cellY + (kThumb - h) / 2 + 4;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                // A checkerboard shows through transparent pixels.
                const bool light = ((x / 8) + (y / 8)) % 2 == 0;
                Color back = light ? Hex(0x9AA0AA) : Hex(0x6A707A);
                // The mean of the picture's pixels under this one.
                const int x0 = int(float(x) / scale), x1 = std::max(x0 + 1, int(float(x + 1) / scale));
                const int y0 = int(float(y) / scale), y1 = std::max(y0 + 1, int(float(y + 1) / scale));
                Color sum;
                int n = 0;
                // Rounding can carry the far end past the picture, so it is cut to the picture's
                // size.
                for (int sy = y0; sy < std::min(y1, entry.height); ++sy)
                    for (int sx = x0; sx < std::min(x1, entry.width); ++sx)
                    {
                        // Colours are weighted by alpha, so that the hidden colour of transparent
                        // pixels does not leak into the mean. One opaque red and one clear pixel
                        // give pure red with alpha 0.5.
                        const Color& p = picture.At(sx, sy);
                        sum.r += p.r * p.a;
                        sum.g += p.g * p.a;
                        sum.b += p.b * p.a;
                        sum.a += p.a;
                        ++n;
                    }
                if (n > 0 && sum.a > 0)
                {
                    const Color mean{sum.r / sum.a, sum.g / sum.a, sum.b / sum.a, sum.a / float(n)};
                    // The coverage goes in as the mixing weight, while the colour itself is made
                    // opaque, so alpha is not applied twice.
                    back = Mix(back, WithAlpha(mean, 1.0f), mean.a);
                }
                sheet.Set(left + x, top + y, back);
            }
        TextStyle style;
        style.pixelSize = 10;
        style.bold = false;
        const std::string label = entry.name + " " + std::to_string(entry.width) + "x" + std::to_string(entry.height);
        // The label gets a mask as wide as one cell, so a long name cannot run into the next
        // column.
        const Mask text = Text(kCell, kLabel, label, 1, 0, float(kCell) - 2, float(kLabel), style);
        for (int y = 0; y < kLabel; ++y)
            for (int x = 0; x < kCell; ++x)
                if (const float a = text.At(x, y); a > 0)
                    sheet.Set(cellX + x, cellY + kThumb + 6 + y, Mix(Hex(0x2A2E38), Hex(0xE8ECF2), a));
    }
    std::vector<uint8_t> flipped = FlipRows(sheet.bytes, sheet.width, sheet.height);
    ImageReference image(sheet.width, sheet.height, sheet.width * 4, kTexFormatRGBA32, flipped.data());
    if (!ConvertImageToPNGFile(image, path))
        return path + ": cannot write the picture";
    return std::string();
}

// ---- Composition as the race does it ------------------------------------------------

// Lays over on target with over's lower-left pixel at (left, bottom),
// rows counted from the bottom; alpha 1 replaces, 0 leaves, else mixes.
void Combine(Canvas& target, const Canvas& over, int left, int bottom)
{
    // Turns the offset from the bottom into a first row from the top: a picture 64 high laid 64
    // above the bottom of a target 256 high starts at row 128.
    const int top = target.Height() - bottom - over.Height();
    for (int y = 0; y < over.Height(); ++y)
        for (int x = 0; x < over.Width(); ++x)
        {
            const int tx = left + x, ty = top + y;
            // Pixels that fall outside the target are skipped, so an overlay may hang over an
            // edge.
            if (tx < 0 || ty < 0 || tx >= target.Width() || ty >= target.Height())
                continue;
            const Color& o = over.At(x, y);
            if (o.a <= 0.0f)
                continue;
            Color& d = target.At(tx, ty);
            // The result is opaque in both cases, even where the target was clear before.
            d = o.a >= 1.0f ? o : WithAlpha(Mix(d, o, o.a), 1.0f);
        }
}

// Subtracts a colour from every pixel, as the silks are tinted.
Canvas Tinted(Canvas c, const Color& subtract)
{
    // The canvas came in by value, so the caller's picture keeps its colours. Channels stop at 0
    // and alpha is left as it was.
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
        {
            Color& p = c.At(x, y);
            p.r = std::max(0.0f, p.r - subtract.r);
            p.g = std::max(0.0f, p.g - subtract.g);
            p.b = std::max(0.0f, p.b - subtract.b);
        }
    return c;
}

Color SubtractFor(uint32_t rgb)
{
    const Color c = Hex(rgb);
    return Color{1 - c.r, 1 - c.g, 1 - c.b, 0};
}

// Later layers cover earlier ones, so the order of the calls is part of the result. The two cloth
// pictures share the offset 64 to land on the same place.
Canvas ComposedCoat()
{
    Canvas coat = PaintNamed("Horse001");
    Combine(coat, PaintNamed("Cloth_02"), 0, 64);
    Combine(coat, PaintNamed("Cloth_No3"), 0, 64);
    Combine(coat, PaintNamed("Object_002"), 0, 0);
    return coat;
}

Canvas ComposedSilks()
{
    Canvas silks = PaintNamed("Rd_Layer0");
    const SilkPatterns& patterns = SilkPatternStyles();
    // Takes the first style that has a second layer, to show as much of the pattern work as
    // possible, and falls back to style 1 when there is none.
    const int style = patterns.withSecond.empty() ? 1 : patterns.withSecond.front();
    const struct
    {
        const char* word;
        uint32_t ground, first, second;
    } parts[] = {{"Cap", 0xF2D22A, 0x1A3A9A, 0xE0302A}, {"Body", 0x1A3A9A, 0xF2D22A, 0xFFFFFF}, {"Sleeve", 0xE0302A, 0xF2D22A, 0x1A3A9A}};
    Canvas layers[3] = {Canvas(1, 1), Canvas(1, 1), Canvas(1, 1)};
    for (int i = 0; i < 3; ++i)
    {
        // The ground is named by the word and 0, the pattern layers by style and layer: for style
        // 5 the cap uses Cap0, Cap5-1 and Cap5-2.
        Canvas layer = Tinted(PaintNamed(std::string(parts[i].word) + "0"), SubtractFor(parts[i].ground));
        for (int n = 1; n <= 2; ++n)
            if (const GameTexture* entry = FindGameTexture(std::string(parts[i].word) + std::to_string(style) + "-" + std::to_string(n)))
                Combine(layer, Tinted(entry->paint(), SubtractFor(n == 1 ? parts[i].first : parts[i].second)), 0, 0);
        layers[i] = layer;
    }
    // The three parts go to their own places on the sheet, with offsets counted from its
    // lower-left corner.
    Combine(silks, layers[0], 0, 0);
    Combine(silks, layers[1], 0, 64);
    Combine(silks, layers[2], 36, 0);
    return silks;
}

// ---- Software drawing of models ---------------------------------------------------------

struct Drawn
{
    // Neither the model nor the canvases are owned; they must outlive the drawing.
    const Model* model;
    // Slot i colours sub-mesh i. A missing or null slot draws that sub-mesh in a plain pale grey.
    std::vector<const Canvas*> slots;
};

struct View
{
    float yaw;  // degrees about y
};

// Takes the nearest pixel without blending and clamps coordinates instead of repeating. v counts
// from the bottom and rows from the top, so v = 1 reads row 0 and v = 0 the last row.
Color Sample(const Canvas& picture, float u, float v)
{
    const float x = std::clamp(u, 0.0f, 0.9999f) * float(picture.Width());
    const float y = (1.0f - std::clamp(v, 0.0001f, 1.0f)) * float(picture.Height());
    return picture.At(std::min(picture.Width() - 1, int(x)), std::min(picture.Height() - 1, int(y)));
}

// Where a view looks from and the part of the picture it fills.
struct Camera
{
    float yaw;  // degrees the models are turned about y
    float pitch;  // radians the view looks down
    Vector3f target;
    // How far the eye stands from the target, in model units; a point at the target gets exactly
    // this depth.
    float distance;
    int left, top, width, height;

    // Pixels per unit at depth 1, set by the height alone so that a wider view shows more rather
    // than larger. At height 360 it is 576, and 2 units seen from 5.2 away cover about 222 rows.
    float Focal() const { return float(height) * 1.6f; }
    // The row the target falls on, a little below the middle: 198 for a view 360 high that starts
    // at row 0.
    float CentreY() const { return float(top) + float(height) * 0.55f; }
};

void DrawModels(Canvas& image, std::vector<float>& depth, const std::vector<Drawn>& models, float yaw, const Vector3f& target,
                float distance, int left, int width);

// Projects all vertices of a model once, then fills its triangles pixel by pixel inside the
// camera's rectangle. The depth buffer must match the image's size and hold large values where
// nothing is drawn yet; it settles what covers what, so the order of models does not matter for
// solid surfaces. Vertices must lie in front of the eye, as x and y are divided by their depth.
void DrawModels(Canvas& image, std::vector<float>& depth, const std::vector<Drawn>& models, const Camera& camera)
{
    const float yaw = camera.yaw, distance = camera.distance;
    const Vector3f target = camera.target;
    const int left = camera.left, width = camera.width;
    const int bottomRow = camera.top + camera.height - 1;
    const float radians = yaw * 3.14159265f / 180.0f;
    const float cy = std::cos(radians), sy = std::sin(radians);
    const float pitch = camera.pitch, cp = std::cos(pitch), sp = std::sin(pitch);
    const float focal = camera.Focal();
    // It is compared with the normals before they are turned by yaw, so the light is fixed to the
    // model and the same side stays lit in all views.
    const Vector3f light = Vector3f(-0.4f, 0.8f, 0.45f);
    const float lightLength = std::sqrt(light.x * light.x + light.y * light.y + light.z * light.z);
    struct Projected
    {
        float x, y, z;
    };
    for (const Drawn& drawn : models)
    {
        const Model& model = *drawn.model;
        std::vector<Projected> points(model.vertices.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            // Measured from the target, so the model turns about that point and it stays in place
            // on the picture at any yaw.
            const Vector3f p = model.vertices[i].position - target;
            // Turn the model by yaw, then tilt the view down by pitch.
            const float x = p.x * cy + p.z * sy, z0 = -p.x * sy + p.z * cy;
            const float y = p.y * cp - z0 * sp, z = p.y * sp + z0 * cp + distance;
            // The y part is subtracted because rows count downwards while model heights count
            // upwards.
            points[i] = {float(left) + float(width) * 0.5f + x / z * focal, camera.CentreY() - y / z * focal, z};
        }
        for (size_t s = 0; s < model.subMeshes.size(); ++s)
        {
            const Canvas* picture = s < drawn.slots.size() ? drawn.slots[s] : nullptr;
            const std::vector<uint16_t>& indices = model.subMeshes[s];
            for (size_t t = 0; t + 2 < indices.size(); t += 3)
            {
                const uint16_t ids[3] = {indices[t], indices[t + 1], indices[t + 2]};
                const Projected& a = points[ids[0]];
                const Projected& b = points[ids[1]];
                const Projected& c = points[ids[2]];
                // Twice the signed area on the picture. The weights are divided by it, sign
                // included, so triangles of either winding are filled; slivers near zero are
                // skipped to avoid that division.
                const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
                if (std::fabs(area) < 1e-6f)
                    continue;
                // The box is cut to the camera's rectangle, which keeps a model that reaches past
                // its view from painting over the neighbouring one.
                const int x0 = std::max(left, int(std::floor(std::min({a.x, b.x, c.x}))));
                const int x1 = std::min(left + width - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
                const int y0 = std::max(camera.top, int(std::floor(std::min({a.y, b.y, c.y}))));
                const int y1 = std::min(bottomRow, int(std::ceil(std::max({a.y, b.y, c.y}))));
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0; x <= x1; ++x)
                    {
                        // Tested at the pixel's middle. The weights add up to 1, and one below
                        // zero means that the point lies outside the triangle.
                        const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                        float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
                        float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
                        float w2 = 1.0f - w0 - w1;
                        if (w0 < 0 || w1 < 0 || w2 < 0)
                            continue;
                        // Perspective-correct weights.
                        const float i0 = w0 / a.z, i1 = w1 / b.z, i2 = w2 / c.z, sum = i0 + i1 + i2;
                        // Depth is not linear across the picture, but its reciprocal is. Halfway
                        // between depths 2 and 4 the sum is 0.25 + 0.125 = 0.375, so the depth is
                        // about 2.67 and not 3.
                        const float z = 1.0f / sum;
                        float& stored = depth[size_t(y) * image.Width() + x];
                        if (z >= stored)
                            continue;
                        const ModelVertex& va = model.vertices[ids[0]];
                        const ModelVertex& vb = model.vertices[ids[1]];
                        const ModelVertex& vc = model.vertices[ids[2]];
                        const float u = (va.uv.x * i0 + vb.uv.x * i1 + vc.uv.x * i2) / sum;
                        const float v = (va.uv.y * i0 + vb.uv.y * i1 + vc.uv.y * i2) / sum;
                        Color colour = picture != nullptr ? Sample(*picture, u, v) : Hex(0xD8DCE4);
                        // Mostly clear pixels are dropped before the depth is stored, so what lies
                        // behind a cut-out, such as the gaps in hair, can still be drawn.
                        if (colour.a < 0.5f)
                            continue;
                        const Vector3f n = (va.normal * i0 + vb.normal * i1 + vc.normal * i2) * (1.0f / sum);
                        const float nl = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                        // Two-sided lighting: the side facing the viewer.
                        float lambert = nl > 0 ? (n.x * light.x + n.y * light.y + n.z * light.z) / (nl * lightLength) : 0;
                        // The normal's part along the view after the turn, the pitch left out.
                        // Depth grows away from the eye, so above 0.3 the normal points away from
                        // the viewer and an unlit surface gets 30 percent of the opposite light:
                        // -0.5 becomes 0.15.
                        const float nz = nl > 0 ? (-n.x * sy + n.z * cy) / nl : 0;
                        if (nz > 0.3f && lambert < 0)
                            lambert = -lambert * 0.3f;
                        // Runs from 0.45 in shadow to 1.10 in full light, which is why the colours
                        // are capped at 1 below.
                        const float shade = 0.45f + 0.65f * std::max(0.0f, lambert);
                        stored = z;
                        image.At(x, y) = Color{std::min(1.0f, colour.r * shade), std::min(1.0f, colour.g * shade),
                                               std::min(1.0f, colour.b * shade), 1.0f};
                    }
            }
        }
    }
}

void DrawModels(Canvas& image, std::vector<float>& depth, const std::vector<Drawn>& models, float yaw, const Vector3f& target,
                float distance, int left, int width)
{
    DrawModels(image, depth, models, Camera{yaw, 0.22f, target, distance, left, 0, width, image.Height()});
}

Canvas Turntable(const std::vector<Drawn>& models, const Vector3f& target, float distance, const std::string& title)
{
    const int viewWidth = 420, height = 360, views = 3;
    Canvas image(viewWidth * views, height);
    // A sky over a turf ground.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < image.Width(); ++x)
            image.At(x, y) = y < height * 0.62f ? Mix(Hex(0x6FA8E8), Hex(0xD6E8F8), float(y) / (height * 0.62f))
                                                : Mix(Hex(0x4E9A42), Hex(0x2E6A28), (float(y) - height * 0.62f) / (height * 0.38f));
    // The grain goes on before the models, so it roughens the backdrop and leaves them smooth.
    image.Grain(0.05f, 3, 5);
    // One buffer serves the three views, as they fill separate columns. 1e30 is further than any
    // model, so the first surface to reach a pixel wins.
    std::vector<float> depth(size_t(image.Width()) * size_t(height), 1e30f);
    const float yaws[views] = {-90.0f, -35.0f, 150.0f};
    for (int v = 0; v < views; ++v)
        DrawModels(image, depth, models, yaws[v], target, distance, v * viewWidth, viewWidth);
    TextStyle style;
    style.pixelSize = 16;
    // The title is written last, so that no model covers it.
    image.Fill(Text(image.Width(), height, title, 10, 6, float(image.Width()) - 20, 22, style), Hex(0x1A2030));
    return image;
}
// ---- Clip strips ------------------------------------------------------------------

// One clip's row: its name and the models posed at a time of it.
struct StripEntry
{
    std::string label;
    float length;
    bool loops;
    // Poses the models at time t and returns what to draw. The posed models are stored in keep and
    // the result points into it, so keep must stay alive and must not grow until the drawing is
    // done.
    std::function<std::vector<Drawn>(float t, std::vector<Model>& keep)> pose;
};

constexpr int kStripLabel = 130, kStripCell = 170, kStripHeight = 140, kStripTimes = 5, kStripBlocks = 2, kStripTitle = 28;

// Lays a mask of words at (left, top) of the image in the colour.
void Stamp(Canvas& image, const Mask& words, int left, int top, const Color& colour)
{
    // Words that pass the right or lower edge are cut off; left and top must not be negative, as
    // that side is not tested.
    for (int y = 0; y < words.height; ++y)
        for (int x = 0; x < words.width; ++x)
            if (const float a = words.At(x, y); a > 0 && left + x < image.Width() && top + y < image.Height())
                image.At(left + x, top + y) = Mix(image.At(left + x, top + y), colour, a);
}

// Every clip at kStripTimes times (a looping clip over its cycle, a
// one-shot clip from its first to its last pose), side by side on a sky
// over the ground, two clips to a row.
Canvas ClipStrip(const std::vector<StripEntry>& entries, const Vector3f& target, float distance, float yaw,
                 const std::string& title)
{
    // 130 + 5 x 170 = 980 columns per clip, so 1960 for the two blocks side by side.
    const int blockWidth = kStripLabel + kStripTimes * kStripCell;
    const int rows = int((entries.size() + kStripBlocks - 1) / kStripBlocks);
    Canvas image(blockWidth * kStripBlocks, kStripTitle + rows * kStripHeight, Hex(0x2A2E38));
    std::vector<float> depth(size_t(image.Width()) * size_t(image.Height()), 1e30f);
    TextStyle titleStyle;
    titleStyle.pixelSize = 16;
    titleStyle.align = -1;
    Stamp(image, Text(image.Width(), kStripTitle, title, 10, 2, float(image.Width()) - 20, 24, titleStyle), 0, 0, Hex(0xE8ECF2));
    TextStyle labelStyle;
    labelStyle.pixelSize = 12;
    labelStyle.align = -1;
    TextStyle timeStyle;
    timeStyle.pixelSize = 10;
    timeStyle.bold = false;
    timeStyle.align = -1;
    for (size_t e = 0; e < entries.size(); ++e)
    {
        const StripEntry& entry = entries[e];
        // Clips fill a row before the next one starts: entry 5 goes to the second block of the
        // third row, at 28 + 2 x 140 = 308.
        const int blockLeft = int(e % kStripBlocks) * blockWidth;
        const int top = kStripTitle + int(e / kStripBlocks) * kStripHeight;
        char length[32];
        std::snprintf(length, sizeof(length), "%.2f s %s", double(entry.length), entry.loops ? "loop" : "once");
        Stamp(image, Text(kStripLabel, 20, entry.label, 6, 0, kStripLabel - 8, 20, labelStyle), blockLeft, top + 40,
              Hex(0xE8ECF2));
        Stamp(image, Text(kStripLabel, 16, length, 6, 0, kStripLabel - 8, 16, timeStyle), blockLeft, top + 62, Hex(0xA8B0C0));
        for (int k = 0; k < kStripTimes; ++k)
        {
            // A loop ends where it began, so its length is split in 5 and the end is left out: 0,
            // 0.2, 0.4, 0.6 and 0.8 of it. A one-shot clip is split in 4, so the fifth cell shows
            // its last pose.
            const float t = entry.length * float(k) / float(entry.loops ? kStripTimes : kStripTimes - 1);
            const Camera camera{yaw, 0.08f, target, distance, blockLeft + kStripLabel + k * kStripCell, top + 2, kStripCell - 4,
                                kStripHeight - 4};
            // The ground under the target, seen from the camera.
            const float gy = -target.y * std::cos(camera.pitch);
            const float gz = -target.y * std::sin(camera.pitch) + distance;
            const float horizon = camera.CentreY() - gy / gz * camera.Focal();
            for (int y = camera.top; y < camera.top + camera.height; ++y)
                for (int x = camera.left; x < camera.left + camera.width; ++x)
                    image.At(x, y) = float(y) < horizon ? Mix(Hex(0x7FB2EA), Hex(0xD6E8F8), (float(y) - float(camera.top)) / (horizon - float(camera.top)))
                                                        : Mix(Hex(0x5EA452), Hex(0x3E7A34), std::min(1.0f, (float(y) - horizon) / 40.0f));
            // Declared outside the call, because DrawModels reads the posed models through
            // pointers into it. A new one per cell frees them before the next pose.
            std::vector<Model> keep;
            DrawModels(image, depth, entry.pose(t, keep), camera);
            char when[16];
            std::snprintf(when, sizeof(when), "%.2f", double(t));
            Stamp(image, Text(40, 14, when, 2, 0, 38, 14, timeStyle), camera.left, camera.top, Hex(0x1A2030));
        }
    }
    return image;
}

// The horse clip the race plays with each rider clip.
std::string PairedHorseClip(const std::string& rider)
{
    // Tested first, so a name with these letters takes this clip whatever its beginning is.
    if (rider.find("FG") != std::string::npos)
        return "HRBigAddSp03";
    if (rider == "RdStandB")
        return "HRStandB";
    if (rider == "RdStandE")
        return "HRStandE";
    // Catches the remaining names that start this way, so the two exact matches above must come
    // before it.
    if (rider.rfind("RdStand", 0) == 0)
        return "HRStandA";
    // Swaps the first two letters, so RdXyz becomes HRXyz. The result may name no clip; the caller
    // checks for that.
    return "HR" + rider.substr(2);
}

// The gate with its sixteen leaves as bones named by their paths, the
// frame on a bone of its own.
Model GateWithLeaves()
{
    Model gate = GateModel();
    gate.bones.push_back({"StartPointGate_model", -1, Vector3f(0, 0, 0)});
    for (int g = 1; g <= 8; ++g)
        for (int side = 0; side < 2; ++side)
        {
            // The stalls are 1.5 apart along z: stall 1 is centred on -3.5 and stall 8 on -14.
            // Their middle, -8.75, is where the gate strip's camera looks.
            const Vector3f hinge = Vector3f(1.3f, 0, -2.75f - 1.5f * (float(g) - 0.5f)) + GateLeafHinge(side);
            // Read before the push, so it is the index that the new bone is about to get.
            const int bone = int(gate.bones.size());
            gate.bones.push_back({GateLeafPath(g, side), -1, hinge});
            const Model leaf = DoorModel(side);
            const uint16_t first = uint16_t(gate.vertices.size());
            for (ModelVertex v : leaf.vertices)
            {
                // The leaf is modelled about its hinge; moving it by the same offset as its bone
                // lets the bone swing it about that hinge.
                v.position += hinge;
                // Both bone entries name the same bone, so the whole leaf moves as one stiff
                // piece.
                v.bones[0] = v.bones[1] = bone;
                gate.vertices.push_back(v);
            }
            // The leaf's indices count from its own first vertex, so they are shifted past the
            // vertices already in the gate. They join sub-mesh 1, which the strip draws with the
            // second slot's colour.
            for (uint16_t index : leaf.subMeshes[0])
                gate.Sub(1).push_back(uint16_t(first + index));
        }
    return gate;
}

// Expects four names in the order horse, rider, stable horse, gate. After the first failure the
// remaining strips are skipped and its error is returned.
std::string SaveClipStrips(const std::string& base, const std::vector<std::string>& names)
{
    const Model horse = HorseModel(), rider = RiderModel(), stable = StableHorseModel(), gate = GateWithLeaves();
    // Painted on the first call and kept from then on, so the pointers that the poses hand out
    // stay good.
    static const Canvas coat = ComposedCoat(), hair = PaintNamed("HorseHair1"), silks = ComposedSilks();
    static const Canvas stableCoat = PaintNamed("IR_HPHorseBody1"), stableHair = PaintNamed("IR_HorseHair1");
    static const Canvas frame(4, 4, Hex(0xE8ECF0)), padding(4, 4, Hex(0x2E8A4A)), plates(4, 4, Hex(0x1A2A5A));
    const auto entries = [](const std::vector<GameClip>& clips,
                            const std::function<std::vector<Drawn>(const GameClip&, float, std::vector<Model>&)>&
                                draw) {
        // The inner function copies draw, which ends with this call, but refers to the clip where
        // it stands, so the clip lists must outlive the strip.
        std::vector<StripEntry> list;
        for (const GameClip& clip : clips)
            list.push_back({clip.name, clip.length, clip.wrapMode == kClipLoop,
                            [&clip, draw](float t, std::vector<Model>& keep) { return draw(clip, t, keep); }});
        return list;
    };
    std::string error = SavePng(
        ClipStrip(entries(HorseClips(),
                          [&](const GameClip& clip, float t, std::vector<Model>& keep) {
                              keep.reserve(2);
                              keep.push_back(PosedModel(horse, clip, t));
                              return std::vector<Drawn>{{&keep[0], {&coat, &hair}}};
                          }),
                  Vector3f(0, 0.9f, 0.1f), 5.0f, -90, "Horse_Model: the 11 race and training clips"),
        base + names[0]);
    if (error.empty())
        error = SavePng(
            ClipStrip(entries(RiderClips(),
                              [&](const GameClip& clip, float t, std::vector<Model>& keep) {
                                  keep.reserve(2);
                                  // A rider clip whose partner is not found is shown on the first
                                  // horse clip, so the strip is still complete. Horse and rider
                                  // are posed at the same time t.
                                  const GameClip* paired = FindClip(HorseClips(), PairedHorseClip(clip.name));
                                  keep.push_back(PosedModel(horse, paired != nullptr ? *paired : HorseClips().front(), t));
                                  keep.push_back(PosedModel(rider, clip, t));
                                  // The addresses are taken after the last push, when keep no
                                  // longer moves its models.
                                  return std::vector<Drawn>{{&keep[0], {&coat, &hair}}, {&keep[1], {&silks}}};
                              }),
                      Vector3f(0, 1.1f, 0.1f), 5.4f, -70, "Ridder_Model_LowPoly: the 17 rider clips, each on the horse clip it is played with"),
            base + names[1]);
    if (error.empty())
        error = SavePng(
            ClipStrip(entries(StableHorseClips(),
                              [&](const GameClip& clip, float t, std::vector<Model>& keep) {
                                  keep.reserve(1);
                                  keep.push_back(PosedModel(stable, clip, t));
                                  return std::vector<Drawn>{{&keep[0], {&stableCoat, &stableHair}}};
                              }),
                      Vector3f(0, 0.9f, 0.1f), 5.2f, -60, "StableHorseBody: the 41 stable clips by clip number"),
            base + names[2]);
    if (error.empty())
        error = SavePng(ClipStrip(entries(GateClips(),
                                          [&](const GameClip& clip, float t, std::vector<Model>& keep) {
                                              keep.reserve(1);
                                              keep.push_back(PosedModel(gate, clip, t));
                                              return std::vector<Drawn>{{&keep[0], {&frame, &padding, &plates}}};
                                          }),
                                  Vector3f(1.3f, 1.4f, -8.75f), 19.0f, -125, "PlayGround_HK_StartPointGate: idle and OpenGate"),
                        base + names[3]);
    return error;
}
}  // namespace

// The order is fixed by use: WritePreview saves the first three by index and hands the other four
// to SaveClipStrips.
const std::vector<std::string>& PreviewFileNames()
{
    static const std::vector<std::string> names = {"textures.png",     "horse.png",         "rider.png",
                                                   "clips-horse.png",  "clips-rider.png",   "clips-stable.png",
                                                   "clips-gate.png"};
    return names;
}

std::string WritePreview(const std::string& folder)
{
    std::error_code failure;
    // This form reports through the error code instead of throwing, and a folder that already
    // exists is no failure.
    std::filesystem::create_directories(folder, failure);
    if (failure)
        return folder + ": cannot create the folder: " + failure.message();
    // Checked before anything is painted, as the pictures carry labels or titles.
    if (const std::string error = TextFacesError(); !error.empty())
        return error;
    const std::string base = folder + "/";
    std::string error = SaveContactSheet(base + PreviewFileNames()[0]);
    // These models and the canvases below must live through the calls that follow, since the
    // turntables hold pointers to them.
    const Model horse = HorseModel(), rider = RiderModel();
    const Canvas coat = ComposedCoat(), hair = PaintNamed("HorseHair1"), silks = ComposedSilks();
    const Vector3f centre(0, 1.05f, 0.1f);
    if (error.empty())
        error = SavePng(Turntable({{&horse, {&coat, &hair}}}, centre, 5.2f, "Horse_Model (bind pose)"),
                        base + PreviewFileNames()[1]);
    // The rider makes the group taller, so the view's target rises from 1.05 to 1.35 and the eye
    // moves back from 5.2 to 5.6.
    if (error.empty())
        error = SavePng(Turntable({{&horse, {&coat, &hair}}, {&rider, {&silks}}}, centre + Vector3f(0, 0.3f, 0), 5.6f,
                                  "Ridder_Model_LowPoly on Horse_Model (bind pose)"),
                        base + PreviewFileNames()[2]);
    if (error.empty())
        error = SaveClipStrips(base, {PreviewFileNames().begin() + 3, PreviewFileNames().end()});
    return error;
}
