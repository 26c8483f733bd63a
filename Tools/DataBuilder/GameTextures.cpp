// The game's pictures (see GameTextures.h). The first half is the look:
// a handful of painters (buttons, lights, boards, bars, icons, words,
// flags, coats, silks) that share one palette, so the screens read as one
// game. The second half is the table of names and sizes.
#include "Tools/DataBuilder/GameTextures.h"
#include "Tools/DataBuilder/ScreenKitAssets.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"

#include "Game/Data/ComShirtRecords.inc"

using namespace Art;

namespace
{
// ---- Palette ------------------------------------------------------------------

const Color kNavy = Hex(0x1B2F57), kNavyDark = Hex(0x0C1630), kGold = Hex(0xF2C14E), kGoldDark = Hex(0x9A6B12);
const Color kGreen = Hex(0x3DB54A), kBlue = Hex(0x3A8EE6), kRed = Hex(0xE0453A), kOrange = Hex(0xF59E24);
const Color kPurple = Hex(0x8A55D6), kTeal = Hex(0x23A6A0), kGrey = Hex(0x8A94A6), kWhite = Hex(0xFFFFFF);
const Color kInk = Hex(0x101522), kLight = Hex(0xFFF3A8), kCream = Hex(0xFFF8E6);

constexpr float kTexturePi = 3.14159265f;

Mask Full(int w, int h) { return Shape(w, h, [](float, float) { return -10.0f; }); }

// Words with a dark rim and a soft shadow.
void Words(Canvas& c, const std::string& text, float left, float top, float width, float height, float size,
           const Color& fill, const Color& rim = kInk, bool cjk = false)
{
    TextStyle style;
    style.pixelSize = size;
    style.cjk = cjk;
    const Mask mask = Text(c.Width(), c.Height(), text, left, top, width, height, style);
    const Mask rimMask = Grow(mask, size >= 24 ? 2 : 1);
    c.DropShadow(rimMask, 1, 2, 1, WithAlpha(kInk, 0.6f));
    c.Fill(rimMask, rim);
    c.Fill(mask, Vertical(Lighter(fill, 0.25f), Darker(fill, 0.1f), top, top + height));
}

// ---- Buttons, lights, boards ------------------------------------------------------

// A raised rounded button with its word.
Canvas Button(int w, int h, const std::string& label, const Color& base, float radiusFactor = 0.28f)
{
    Canvas c(w, h);
    const float r = std::min(w, h) * radiusFactor;
    const Mask outer = RoundBox(w, h, 1, 1, float(w) - 2, float(h) - 3, r);
    const Mask inner = RoundBox(w, h, 3, 3, float(w) - 6, float(h) - 7, r - 2);
    c.DropShadow(outer, 0, 2, 1, WithAlpha(kInk, 0.5f));
    c.Fill(outer, Vertical(Darker(base, 0.45f), Darker(base, 0.7f), 0, float(h)));
    c.Fill(inner, Vertical(Lighter(base, 0.35f), Darker(base, 0.25f), 3, float(h) - 4));
    c.Bevel(inner, 4, 0.5f);
    c.Gloss(inner, 0.28f);
    if (!label.empty())
        Words(c, label, 4, 2, float(w) - 8, float(h) - 6, std::min(float(h) * 0.5f, 30.0f), kWhite);
    return c;
}

// A round button with a drawn face (icon painter) or word.
Canvas RoundButton(int w, int h, const Color& base, const std::function<void(Canvas&, float, float, float)>& face)
{
    Canvas c(w, h);
    const float cx = float(w) * 0.5f, cy = float(h) * 0.5f, r = std::min(w, h) * 0.5f - 3;
    const Mask outer = Circle(w, h, cx, cy, r);
    const Mask inner = Circle(w, h, cx, cy, r - std::max(3.0f, r * 0.08f));
    c.DropShadow(outer, 0, 3, 2, WithAlpha(kInk, 0.5f));
    c.Fill(outer, Vertical(Lighter(kGold, 0.3f), kGoldDark, cy - r, cy + r));
    c.Fill(inner, Radial(Lighter(base, 0.35f), Darker(base, 0.4f), cx - r * 0.3f, cy - r * 0.3f, r * 1.6f));
    c.Bevel(inner, std::max(3.0f, r * 0.1f), 0.5f);
    face(c, cx, cy, r * 0.8f);
    c.Gloss(inner, 0.22f);
    return c;
}

// The highlight laid over a pressed or chosen control: a bright rim that
// glows outwards and a faint veil inside.
Canvas Light(int w, int h, bool round = false, const Color& color = kLight)
{
    Canvas c(w, h);
    const float inset = std::max(3.0f, std::min(w, h) * 0.09f);
    const Distance edge = round ? Distance([=](float x, float y) {
        return CircleDistance(x, y, w * 0.5f, h * 0.5f, std::min(w, h) * 0.5f - inset);
    })
                                : Distance([=](float x, float y) {
                                      return RoundBoxDistance(x, y, inset, inset, float(w) - 2 * inset,
                                                              float(h) - 2 * inset, std::min(w, h) * 0.25f);
                                  });
    const Mask ring = Outline(w, h, edge, 1.5f);
    const Mask inside = Shape(w, h, edge);
    c.Fill(inside, WithAlpha(color, 0.18f));
    c.Fill(Blur(ring, int(inset * 0.6f) + 1), color, 0.9f);
    c.Fill(ring, kWhite, 0.9f);
    return c;
}

// A board: dark blue body, gold frame, an optional title band and rows.
Canvas Board(int w, int h, const std::string& title = "", int rowPitch = 0, const Color& body = kNavy)
{
    Canvas c(w, h);
    const float r = std::min(14.0f, std::min(w, h) * 0.2f);
    const Mask frame = RoundBox(w, h, 1, 1, float(w) - 2, float(h) - 2, r);
    const Mask inside = RoundBox(w, h, 5, 5, float(w) - 10, float(h) - 10, r - 3);
    c.Fill(frame, Vertical(Lighter(kGold, 0.35f), kGoldDark, 0, float(h)));
    c.Bevel(frame, 3, 0.5f);
    c.Fill(inside, Vertical(Lighter(body, 0.15f), Darker(body, 0.35f), 0, float(h)), 0.95f);
    c.Grain(0.05f, 3, 7);
    float top = 5;
    if (!title.empty())
    {
        const float band = std::min(36.0f, float(h) * 0.2f);
        const Mask strip = Intersect(inside, RoundBox(w, h, 5, 5, float(w) - 10, band, 4));
        c.Fill(strip, Vertical(Lighter(kGold, 0.2f), Darker(kGold, 0.35f), 5, 5 + band));
        c.Gloss(strip, 0.3f);
        Words(c, title, 10, 5, float(w) - 20, band, band * 0.62f, kWhite, kGoldDark);
        top += band + 4;
    }
    if (rowPitch > 0)
        for (float y = top + 4; y + rowPitch * 0.8f < float(h) - 8; y += float(rowPitch))
        {
            const Mask row = RoundBox(w, h, 12, y, float(w) - 24, float(rowPitch) - 6, 5);
            c.Fill(row, WithAlpha(kWhite, 0.08f));
            c.Fill(Outline(w, h, [=](float x, float yy) { return RoundBoxDistance(x, yy, 12, y, float(w) - 24, float(rowPitch) - 6, 5); }, 0.5f),
                   WithAlpha(kGold, 0.35f));
        }
    return c;
}

// The band across the top of a stable window that the screen writes the
// horse's name on (from 2 units in, 14 to 50 down, in yellow): dark, so the
// yellow reads, and from edge to edge, so the name's first letter stands on
// the band rather than on the board's gold frame; its foot stays above the
// window's first row (from 48 down).
void NameBand(Canvas& c)
{
    const int w = c.Width(), h = c.Height();
    constexpr float kFoot = 46;
    // Round at the top as the board is, square at its foot, where the
    // window's frame carries on below it.
    const Mask band = Union(RoundBox(w, h, 0, 0, float(w), kFoot, 14), RoundBox(w, h, 0, 20, float(w), kFoot - 20, 0));
    c.Fill(band, Vertical(Hex(0x2C3E6E), Hex(0x111C38), 0, kFoot));
    c.Gloss(band, 0.12f);
    const Mask rim =
        Outline(w, h, [=](float x, float y) { return RoundBoxDistance(x, y, 0.5f, 0.5f, float(w) - 1, kFoot, 14); }, 0.8f);
    c.Fill(Intersect(rim, RoundBox(w, h, 0, 0, float(w), 14, 0)), kGold);
    c.Fill(RoundBox(w, h, 0, kFoot - 2, float(w), 2, 0), kGold);
}

// The horse detail window's board. The window slides in from the screen's
// left edge and rests against it, so its frame there is a thin rim only:
// the pages write their labels 5 units in, and they stand clear of it.
constexpr float kDockedRim = 1.5f;
Canvas DockedBoard(int w, int h)
{
    Canvas c(w, h);
    const float r = 14;
    // The frame's left end lies beyond the picture's edge: only its rim shows.
    const Mask frame = RoundBox(w, h, -r, 1, float(w) - 1 + r, float(h) - 2, r);
    const Mask inside = Intersect(RoundBox(w, h, -r, 5, float(w) - 5 + r, float(h) - 10, r - 3),
                                  RoundBox(w, h, kDockedRim, 0, float(w), float(h), 0));
    c.Fill(frame, Vertical(Lighter(kGold, 0.35f), kGoldDark, 0, float(h)));
    c.Bevel(frame, 3, 0.5f);
    c.Fill(inside, Vertical(Lighter(kNavy, 0.15f), Darker(kNavy, 0.35f), 0, float(h)), 0.95f);
    c.Grain(0.05f, 3, 7);
    return c;
}

// The tops of the information page's label rows (each 29 high): every
// 36 units from 59 to 383, then 420 and 458.
constexpr int kDetailRowTops[] = {59, 95, 131, 167, 203, 239, 275, 311, 347, 383, 420, 458};

// One band behind each label row of the information page, 2 units above
// and below its label: from the window's rim (the band's left end lies
// beyond it) to short of the right frame.
void DetailRows(Canvas& c)
{
    const int w = c.Width(), h = c.Height();
    for (const int top : kDetailRowTops)
    {
        const float y = float(top) - 2, height = 33, left = -10, width = float(w) - 12 - left;
        c.Fill(RoundBox(w, h, left, y, width, height, 5), WithAlpha(kWhite, 0.08f));
        c.Fill(
            Intersect(
                Outline(
                    w, h, [=](float x, float yy) { return RoundBoxDistance(x, yy, left, y, width, height, 5); }, 0.5f),
                RoundBox(w, h, kDockedRim, 0, float(w), float(h), 0)),
            WithAlpha(kGold, 0.35f));
    }
}

// The stable's horse list. The board hangs at (353, 29) under the horse
// counter; the screen writes ten rows at (372, 59 + 40 k), 340 x 36 (the
// rectangles a row is pressed in, which its light covers), and puts its
// page and move buttons along y 460 to 502. So the title band stays above
// the first row, each row has its slot under it, and the board reaches
// below the buttons.
Canvas HorseListBoard(int w, int h)
{
    constexpr float kLeft = 372 - 353, kFirstTop = 59 - 29, kPitch = 40, kRowWidth = 340, kRowHeight = 36, kBand = 22;
    Canvas c = Board(w, h);
    const Mask inside = RoundBox(w, h, 5, 5, float(w) - 10, float(h) - 10, 11);
    const Mask strip = Intersect(inside, RoundBox(w, h, 5, 5, float(w) - 10, kBand, 4));
    c.Fill(strip, Vertical(Lighter(kGold, 0.2f), Darker(kGold, 0.35f), 5, 5 + kBand));
    c.Gloss(strip, 0.3f);
    Words(c, "MY HORSES", 10, 5, float(w) - 20, kBand, 15, kWhite, kGoldDark);
    for (int k = 0; k < 10; ++k)
    {
        const float top = kFirstTop + kPitch * float(k);
        c.Fill(RoundBox(w, h, kLeft, top, kRowWidth, kRowHeight, 6), WithAlpha(kWhite, 0.08f));
        c.Fill(Outline(w, h, [=](float x, float y) { return RoundBoxDistance(x, y, kLeft, top, kRowWidth, kRowHeight, 6); }, 0.5f),
               WithAlpha(kGold, 0.35f));
    }
    return c;
}

// A strip of a long board cut into top, middle and bottom pieces.
Canvas BoardCut(int w, int h, int part, const std::string& title = "")
{
    Canvas c(w, h);
    const float r = 14;
    // The piece of one tall board: the top has the upper corners, the
    // bottom the lower ones; the middle is straight.
    const float top = part == 1 ? 1.0f : -40.0f, bottom = part == 3 ? float(h) - 1 : float(h) + 40;
    const Mask frame = RoundBox(w, h, 1, top, float(w) - 2, bottom - top, r);
    const Mask inside = RoundBox(w, h, 5, top + 4, float(w) - 10, bottom - top - 8, r - 3);
    c.Fill(frame, Horizontal(kGoldDark, Lighter(kGold, 0.2f), 0, float(w) * 0.5f));
    c.Fill(inside, Vertical(Lighter(kNavy, 0.1f), Darker(kNavy, 0.3f), 0, float(h)), 0.95f);
    c.Grain(0.05f, 3, uint32_t(part));
    if (part == 1 && !title.empty())
        Words(c, title, 12, 8, float(w) - 24, 30, 20, kGold);
    return c;
}

// A field a name is typed in: dark inside, a pale rim.
Canvas NameField(int w, int h)
{
    Canvas c(w, h);
    const auto box = [=](float x, float y) {
        return RoundBoxDistance(x, y, 0.5f, 0.5f, float(w) - 1, float(h) - 1, 8);
    };
    c.Fill(RoundBox(w, h, 0.5f, 0.5f, float(w) - 1, float(h) - 1, 8), Vertical(Hex(0x050A18), Hex(0x162447), 0, float(h)));
    c.Fill(Outline(w, h, box, 1.0f), kLight);
    return c;
}

// The button beside a name that renames (a horse, the owner): a pencil on
// orange.
Canvas RenameButton()
{
    Canvas c = Button(40, 38, "", kOrange);
    const Mask pencil = Shape(40, 38, [](float x, float y) { return SegmentDistance(x, y, {12, 27}, {28, 11}, 3.5f); });
    c.Fill(Grow(pencil, 1), kInk);
    c.Fill(pencil, Hex(0xFFD84A));
    c.Fill(Polygon(40, 38, {{9, 30}, {11, 24}, {15, 28}}), kInk);
    return c;
}

// The plaque a page's red title is written on (the screens write it in
// 8, 8, 833, 37, centred): light, so the red reads, and short of the page
// arrows at either end.
void TitlePlaque(Canvas& c)
{
    const int w = c.Width(), h = c.Height();
    const Mask plaque = RoundBox(w, h, 130, 9, 589, 35, 10);
    c.DropShadow(plaque, 0, 2, 1, WithAlpha(kInk, 0.5f));
    c.Fill(plaque, Vertical(kCream, Darker(kCream, 0.1f), 9, 44));
    c.Fill(Outline(w, h, [](float x, float y) { return RoundBoxDistance(x, y, 130, 9, 589, 35, 10); }, 1.0f), kGold);
}

// A dark recess under a table cell written in grey (a count that matters
// less), so the grey reads on it.
void CellWell(Canvas& c, float x, float y, float width, float height)
{
    const int w = c.Width(), h = c.Height();
    c.Fill(RoundBox(w, h, x, y, width, height, 6), Vertical(Hex(0x0A1226), Hex(0x121E38), y, y + height));
    c.Fill(Outline(w, h, [=](float px, float py) { return RoundBoxDistance(px, py, x, y, width, height, 6); }, 0.6f),
           WithAlpha(kWhite, 0.08f));
}

// A horizontal fill bar: a glossy capsule.
Canvas Bar(int w, int h, const Color& base, bool segments = false)
{
    Canvas c(w, h);
    const Mask bar = RoundBox(w, h, 0.5f, 0.5f, float(w) - 1, float(h) - 1, float(h) * 0.5f);
    c.Fill(bar, Vertical(Lighter(base, 0.45f), Darker(base, 0.3f), 0, float(h)));
    if (segments)
        for (float x = 12; x < float(w) - 4; x += 12)
            c.Fill(Intersect(bar, RoundBox(w, h, x, 0, 1.5f, float(h), 0)), WithAlpha(kInk, 0.25f));
    c.Gloss(bar, 0.4f);
    c.Bevel(bar, 2, 0.3f);
    return c;
}

// A table row the page writes its texts on, white, yellow and (for a race
// without a time) grey: a dark recessed strip, lit only along its top edge,
// so every one of them reads on it from end to end.
Canvas TextRowBar(int w, int h)
{
    Canvas c(w, h);
    const Mask bar = RoundBox(w, h, 0.5f, 0.5f, float(w) - 1, float(h) - 1, float(h) * 0.5f);
    const Mask well = RoundBox(w, h, 2.5f, 2.5f, float(w) - 5, float(h) - 5, float(h) * 0.5f - 2);
    c.Fill(bar, Vertical(Lighter(kNavy, 0.3f), Darker(kNavy, 0.2f), 0, float(h)));
    c.Fill(well, Vertical(Darker(kNavy, 0.45f), Darker(kNavy, 0.15f), 2, float(h) - 2));
    c.Fill(Outline(w, h, [=](float x, float y) { return RoundBoxDistance(x, y, 0.5f, 0.5f, float(w) - 1, float(h) - 1, float(h) * 0.5f); }, 0.6f),
           WithAlpha(kGold, 0.45f));
    return c;
}

// The player's own row of a table: a soft gold band the row's texts stay
// readable on.
Canvas OwnRowVeil(int w, int h)
{
    Canvas c(w, h);
    const Mask band = RoundBox(w, h, 0.5f, 0.5f, float(w) - 1, float(h) - 1, 8);
    c.Fill(band, Vertical(WithAlpha(Lighter(kGold, 0.3f), 0.45f), WithAlpha(kGoldDark, 0.45f), 0, float(h)));
    c.Fill(Outline(w, h, [=](float x, float y) { return RoundBoxDistance(x, y, 0.5f, 0.5f, float(w) - 1, float(h) - 1, 8); }, 0.8f),
           kGold);
    return c;
}

// A race class tab of the best-time pages: 1 international, 2 to 4 G I
// to G III.
Canvas RaceClassTab(int k)
{
    static const char* const kClasses[] = {"INT", "G I", "G II", "G III"};
    return Button(199, 70, kClasses[(k - 1) & 3], k == 1 ? kPurple : kBlue);
}

// The trough a bar fills: recessed, dark, framed, with a caption at its left.
Canvas BarFrame(int w, int h, const std::string& caption = "", float captionWidth = 0)
{
    Canvas c(w, h);
    const Mask frame = RoundBox(w, h, 0.5f, 0.5f, float(w) - 1, float(h) - 1, float(h) * 0.5f);
    const Mask well = RoundBox(w, h, captionWidth + 3, 3, float(w) - captionWidth - 6, float(h) - 6, float(h) * 0.5f - 3);
    c.Fill(frame, Vertical(Lighter(kGrey, 0.4f), Darker(kGrey, 0.4f), 0, float(h)));
    c.Bevel(frame, 2, 0.5f);
    c.Fill(well, Vertical(Hex(0x05080F), Hex(0x26304A), 3, float(h) - 3));
    if (!caption.empty())
        Words(c, caption, 4, 0, captionWidth - 4, float(h), float(h) * 0.6f, kWhite);
    return c;
}

// ---- Icons ------------------------------------------------------------------------

void Arrow(Canvas& c, float left, float top, float w, float h, int dx, int dy, const Color& color)
{
    const Mask arrow = Polygon(c.Width(), c.Height(), ArrowCorners(left, top, w, h, dx, dy));
    c.DropShadow(Grow(arrow, 1), 1, 2, 1, WithAlpha(kInk, 0.5f));
    c.Fill(Grow(arrow, 1), kInk);
    c.Fill(arrow, Vertical(Lighter(color, 0.4f), Darker(color, 0.2f), top, top + h));
    c.Bevel(arrow, 2, 0.4f);
}

// A chevron (a triangle) pointing in a direction, for small pointers.
void Pointer(Canvas& c, float cx, float cy, float size, int dx, int dy, const Color& color)
{
    std::vector<Point> p;
    if (dy != 0)
        p = {{cx - size, cy - size * dy * 0.6f}, {cx + size, cy - size * dy * 0.6f}, {cx, cy + size * dy * 0.7f}};
    else
        p = {{cx - size * dx * 0.6f, cy - size}, {cx - size * dx * 0.6f, cy + size}, {cx + size * dx * 0.7f, cy}};
    const Mask m = Polygon(c.Width(), c.Height(), p);
    c.Fill(Grow(m, 1), kInk);
    c.Fill(m, Vertical(Lighter(color, 0.4f), Darker(color, 0.2f), cy - size, cy + size));
}

void Star(Canvas& c, float cx, float cy, float r, const Color& color)
{
    const Mask star = Polygon(c.Width(), c.Height(), StarCorners(cx, cy, r, r * 0.45f, 5));
    c.DropShadow(star, 1, 1, 1, WithAlpha(kInk, 0.5f));
    c.Fill(Grow(star, 1), Darker(color, 0.55f));
    c.Fill(star, Radial(Lighter(color, 0.5f), Darker(color, 0.15f), cx, cy - r * 0.3f, r));
    c.Bevel(star, 2, 0.35f);
}

void Heart(Canvas& c, float cx, float cy, float r, const Color& color)
{
    const Distance heart = [=](float x, float y) {
        const float lobes = std::min(CircleDistance(x, y, cx - r * 0.5f, cy - r * 0.25f, r * 0.55f),
                                     CircleDistance(x, y, cx + r * 0.5f, cy - r * 0.25f, r * 0.55f));
        const float point = PolygonDistance(x, y, {{cx - r * 1.02f, cy - r * 0.05f}, {cx + r * 1.02f, cy - r * 0.05f},
                                                   {cx, cy + r}});
        return std::min(lobes, point);
    };
    const Mask m = Shape(c.Width(), c.Height(), heart);
    c.DropShadow(m, 1, 2, 1, WithAlpha(kInk, 0.5f));
    c.Fill(Grow(m, 1), Darker(color, 0.5f));
    c.Fill(m, Radial(Lighter(color, 0.45f), Darker(color, 0.2f), cx - r * 0.35f, cy - r * 0.45f, r * 1.4f));
    c.Bevel(m, 3, 0.4f);
}

// A hand with the index finger pointing up.
void Hand(Canvas& c, float cx, float cy, float s, const Color& skin)
{
    const Distance hand = [=](float x, float y) {
        const float palm = RoundBoxDistance(x, y, cx - s * 0.42f, cy - s * 0.05f, s * 0.84f, s * 0.75f, s * 0.2f);
        const float index = RoundBoxDistance(x, y, cx - s * 0.42f, cy - s * 0.85f, s * 0.24f, s * 1.0f, s * 0.12f);
        const float thumb = SegmentDistance(x, y, {cx - s * 0.4f, cy + s * 0.3f}, {cx - s * 0.68f, cy + s * 0.02f},
                                            s * 0.11f);
        return std::min(std::min(palm, index), thumb);
    };
    const Mask m = Shape(c.Width(), c.Height(), hand);
    c.DropShadow(m, 1, 2, 1, WithAlpha(kInk, 0.5f));
    c.Fill(Grow(m, 1), Darker(skin, 0.55f));
    c.Fill(m, Vertical(Lighter(skin, 0.3f), Darker(skin, 0.15f), cy - s, cy + s));
    for (int k = 1; k <= 2; ++k)
    {
        const float x = cx - s * 0.42f + s * 0.28f * float(k);
        c.Fill(Shape(c.Width(), c.Height(), [=](float px, float py) {
                   return SegmentDistance(px, py, {x, cy + s * 0.02f}, {x, cy + s * 0.3f}, 0.6f);
               }),
               Darker(skin, 0.35f));
    }
    c.Bevel(m, 2, 0.3f);
}

// A horseshoe, open at the top.
void Horseshoe(Canvas& c, float cx, float cy, float r, const Color& color)
{
    const Distance shoe = [=](float x, float y) {
        const float ring = std::fabs(CircleDistance(x, y, cx, cy, r * 0.72f)) - r * 0.22f;
        const float gap = RoundBoxDistance(x, y, cx - r * 0.38f, cy - r * 1.2f, r * 0.76f, r * 1.0f, 0);
        return std::max(ring, -gap);
    };
    const Mask m = Shape(c.Width(), c.Height(), shoe);
    c.Fill(Grow(m, 1), kInk);
    c.Fill(m, Vertical(Lighter(color, 0.4f), Darker(color, 0.3f), cy - r, cy + r));
    c.Bevel(m, 2, 0.4f);
}

// A running style's sign: a gold horseshoe, or the half of one that marks
// a style a horse or a jockey is only fair in.
Canvas StyleSign(int size, bool half)
{
    Canvas c(size, size);
    const float middle = float(size) * 0.5f;
    Horseshoe(c, middle, middle, 11, kGold);
    if (half)
        c.Cut(RoundBox(size, size, 0, 0, middle, float(size), 0));
    return c;
}

void Stopwatch(Canvas& c, float cx, float cy, float r)
{
    c.Fill(Grow(Circle(c.Width(), c.Height(), cx, cy + r * 0.1f, r * 0.8f), 1), kInk);
    c.Fill(Circle(c.Width(), c.Height(), cx, cy + r * 0.1f, r * 0.8f), Vertical(kWhite, Hex(0xCCD6E6), cy - r, cy + r));
    c.Fill(RoundBox(c.Width(), c.Height(), cx - r * 0.15f, cy - r, r * 0.3f, r * 0.25f, 1), kGrey);
    c.Fill(Shape(c.Width(), c.Height(), [=](float x, float y) {
               return SegmentDistance(x, y, {cx, cy + r * 0.1f}, {cx + r * 0.35f, cy - r * 0.3f}, 1.0f);
           }),
           kRed);
}

// A carrot, an apple, a bucket of oats and the like, for the food icons.
void Food(Canvas& c, int kind, float cx, float cy, float r)
{
    const int w = c.Width(), h = c.Height();
    switch (kind % 8)
    {
    case 0:  // carrot
    {
        const Mask m = Polygon(w, h, {{cx - r * 0.9f, cy - r * 0.5f}, {cx - r * 0.4f, cy - r * 0.9f}, {cx + r * 0.9f, cy + r * 0.9f}});
        c.Fill(Grow(m, 1), Darker(kOrange, 0.6f));
        c.Fill(m, Vertical(Lighter(kOrange, 0.3f), Darker(kOrange, 0.2f), cy - r, cy + r));
        c.Fill(Polygon(w, h, {{cx - r * 0.7f, cy - r * 0.75f}, {cx - r, cy - r}, {cx - r * 0.45f, cy - r * 0.95f}}), kGreen);
        break;
    }
    case 1:  // apple
    case 5:
    {
        const Color skin = kind % 8 == 1 ? kRed : kGreen;
        const Mask m = Union(Circle(w, h, cx - r * 0.3f, cy + r * 0.1f, r * 0.6f), Circle(w, h, cx + r * 0.3f, cy + r * 0.1f, r * 0.6f));
        c.Fill(Grow(m, 1), Darker(skin, 0.6f));
        c.Fill(m, Radial(Lighter(skin, 0.4f), Darker(skin, 0.2f), cx - r * 0.3f, cy - r * 0.2f, r * 1.2f));
        c.Fill(RoundBox(w, h, cx - 1, cy - r * 0.8f, 2.5f, r * 0.4f, 1), Hex(0x6B4A22));
        break;
    }
    case 2:  // hay bale
    case 6:
    {
        const Mask m = RoundBox(w, h, cx - r, cy - r * 0.6f, 2 * r, r * 1.3f, 3);
        c.Fill(Grow(m, 1), Hex(0x7A5A1A));
        c.Fill(m, Vertical(Hex(0xF2D27A), Hex(0xC99A3A), cy - r, cy + r));
        c.Grain(0.2f, 1.5f, 11);
        c.Fill(RoundBox(w, h, cx - r * 0.5f, cy - r * 0.6f, 2.5f, r * 1.3f, 0), Hex(0x8A2A1A));
        c.Fill(RoundBox(w, h, cx + r * 0.4f, cy - r * 0.6f, 2.5f, r * 1.3f, 0), Hex(0x8A2A1A));
        break;
    }
    case 3:  // bucket of oats
    case 7:
    {
        const Mask m = Polygon(w, h, {{cx - r, cy - r * 0.3f}, {cx + r, cy - r * 0.3f}, {cx + r * 0.7f, cy + r}, {cx - r * 0.7f, cy + r}});
        c.Fill(Grow(m, 1), kInk);
        c.Fill(m, Horizontal(Hex(0x6F7F99), Hex(0xC5D0E0), cx - r, cx + r));
        c.Fill(Circle(w, h, cx, cy - r * 0.3f, r * 0.85f), kind % 8 == 3 ? Hex(0xE8D08A) : Hex(0x9BD16A));
        c.Fill(m, Horizontal(Hex(0x6F7F99), Hex(0xC5D0E0), cx - r, cx + r));
        break;
    }
    default:  // sugar cube
    {
        const Mask m = RoundBox(w, h, cx - r * 0.7f, cy - r * 0.7f, r * 1.4f, r * 1.4f, 3);
        c.Fill(Grow(m, 1), kGrey);
        c.Fill(m, Vertical(kWhite, Hex(0xD8E0EA), cy - r, cy + r));
        c.Bevel(m, 2, 0.4f);
        break;
    }
    }
}

// Training kinds: a horseshoe, a stopwatch, waves, a hurdle, a dumbbell,
// a sprint arrow.
void Training(Canvas& c, int kind, float cx, float cy, float r)
{
    const int w = c.Width(), h = c.Height();
    switch (kind % 6)
    {
    case 0: Horseshoe(c, cx, cy, r, kGrey); break;
    case 1: Stopwatch(c, cx, cy, r); break;
    case 2:
        for (int k = 0; k < 3; ++k)
        {
            const float y0 = cy - r * 0.5f + float(k) * r * 0.45f;
            c.Fill(Shape(w, h, [=](float x, float y) { return std::fabs(y - y0 - std::sin(x * 0.6f) * r * 0.12f) - 1.4f; }),
                   Lighter(kBlue, 0.2f * float(k)));
        }
        break;
    case 3:
        c.Fill(RoundBox(w, h, cx - r, cy - r * 0.5f, 2 * r, r * 0.35f, 2), kWhite);
        c.Fill(RoundBox(w, h, cx - r, cy - r * 0.05f, 2 * r, r * 0.35f, 2), kRed);
        c.Fill(RoundBox(w, h, cx - r * 0.9f, cy - r * 0.6f, 3, r * 1.6f, 1), Hex(0x6B4A22));
        c.Fill(RoundBox(w, h, cx + r * 0.8f, cy - r * 0.6f, 3, r * 1.6f, 1), Hex(0x6B4A22));
        break;
    case 4:
        c.Fill(RoundBox(w, h, cx - r * 0.8f, cy - 1.5f, r * 1.6f, 3, 1), kGrey);
        c.Fill(RoundBox(w, h, cx - r, cy - r * 0.6f, r * 0.4f, r * 1.2f, 2), kInk);
        c.Fill(RoundBox(w, h, cx + r * 0.6f, cy - r * 0.6f, r * 0.4f, r * 1.2f, 2), kInk);
        break;
    default: Arrow(c, cx - r, cy - r * 0.6f, 2 * r, r * 1.2f, 1, 0, kOrange); break;
    }
}

// ---- Words ------------------------------------------------------------------------

// A big word as games show them: thick dark rim, a bright two-tone fill
// and a glow.
Canvas BigWord(int w, int h, const std::string& text, const Color& top, const Color& bottom, const Color& glow)
{
    Canvas c(w, h);
    TextStyle style;
    style.pixelSize = float(h) * 0.8f;
    const Mask mask = Text(w, h, text, 3, 2, float(w) - 6, float(h) - 4, style);
    const int rim = std::max(1, h / 16);
    const Mask rimMask = Grow(mask, rim);
    c.Glow(rimMask, std::max(2, h / 8), WithAlpha(glow, 0.7f));
    c.Fill(rimMask, kInk);
    c.Fill(mask, Vertical(top, bottom, float(h) * 0.2f, float(h) * 0.8f));
    c.Bevel(mask, std::max(1.0f, float(h) / 24.0f), 0.45f);
    return c;
}

// A plate with a word (ratings, captions).
Canvas Plate(int w, int h, const std::string& text, const Color& base, const Color& ink = kWhite)
{
    Canvas c(w, h);
    const Mask plate = RoundBox(w, h, 2, 2, float(w) - 4, float(h) - 4, float(h) * 0.45f);
    c.DropShadow(plate, 0, 2, 1, WithAlpha(kInk, 0.5f));
    c.Fill(Grow(plate, 1), Darker(base, 0.6f));
    c.Fill(plate, Vertical(Lighter(base, 0.3f), Darker(base, 0.3f), 0, float(h)));
    c.Gloss(plate, 0.25f);
    Words(c, text, 6, 2, float(w) - 12, float(h) - 4, float(h) * 0.58f, ink);
    return c;
}

// A number-bar plate: the gate number's tile is laid over its left end
// (kNumberTileLeft to kNumberTileLeft + kNumberTileWidth, with a rim of 2),
// so the plate's word keeps to the right of it.
constexpr float kNumberTileLeft = 8, kNumberTileWidth = 46;
Canvas NumberBarPlate(const std::string& word, const Color& base, const Color& ink)
{
    constexpr int w = 110, h = 60;
    Canvas c = Plate(w, h, "", base);
    const float left = kNumberTileLeft + kNumberTileWidth + 4;
    Words(c, word, left, 6, float(w) - left - 8, float(h) - 12, 19, ink);
    return c;
}

// A number badge.
Canvas Badge(int w, int h, const std::string& text, const Color& base)
{
    Canvas c(w, h);
    const float r = std::min(w, h) * 0.5f - 1.5f;
    const Mask disc = Circle(w, h, float(w) * 0.5f, float(h) * 0.5f, r);
    c.Fill(Grow(disc, 1), kWhite);
    c.Fill(disc, Radial(Lighter(base, 0.35f), Darker(base, 0.25f), float(w) * 0.4f, float(h) * 0.35f, r * 1.5f));
    Words(c, text, 1, 1, float(w) - 2, float(h) - 2, float(h) * 0.62f, kWhite);
    return c;
}

// ---- Flags ------------------------------------------------------------------------

// The region picker's 24 flags, in the picker's order of countries (Hong
// Kong first, Uruguay last), simplified to what reads at 80 by 54 pixels,
// on a waving cloth with a pole-side shade.
namespace
{
class FlagCloth
{
public:
    FlagCloth(Canvas& c, const Mask& cloth) : m_C(c), m_Cloth(cloth) {}

    void Fill(const Mask& mask, uint32_t rgb) { m_C.Fill(Intersect(m_Cloth, mask), Hex(rgb)); }
    void Rect(float l, float t, float w, float h, uint32_t rgb)
    {
        Fill(RoundBox(m_C.Width(), m_C.Height(), l, t, w, h, 0), rgb);
    }
    // Bands of the given colours and relative sizes, across (rows) or
    // along (columns) the box.
    void Bands(float l, float t, float w, float h, bool rows, const std::vector<uint32_t>& colours,
               const std::vector<float>& weights = {})
    {
        float total = 0;
        for (size_t i = 0; i < colours.size(); ++i)
            total += weights.empty() ? 1.0f : weights[i];
        float at = 0;
        for (size_t i = 0; i < colours.size(); ++i)
        {
            const float size = (weights.empty() ? 1.0f : weights[i]) / total;
            if (rows)
                Rect(l, t + h * at, w, h * size + 0.5f, colours[i]);
            else
                Rect(l + w * at, t, w * size + 0.5f, h, colours[i]);
            at += size;
        }
    }
    void Disc(float cx, float cy, float r, uint32_t rgb) { Fill(Circle(m_C.Width(), m_C.Height(), cx, cy, r), rgb); }
    void Star(float cx, float cy, float r, uint32_t rgb, int points = 5)
    {
        Fill(Polygon(m_C.Width(), m_C.Height(), StarCorners(cx, cy, r, r * (points > 6 ? 0.6f : 0.42f), points)), rgb);
    }
    // A crescent: a disc less a disc shifted towards its opening.
    void Crescent(float cx, float cy, float r, float shift, float inner, uint32_t rgb)
    {
        const int w = m_C.Width(), h = m_C.Height();
        Fill(Subtract(Circle(w, h, cx, cy, r), Circle(w, h, cx + shift, cy, inner)), rgb);
    }
    void Line(float x0, float y0, float x1, float y1, float halfWidth, uint32_t rgb)
    {
        Fill(Shape(m_C.Width(), m_C.Height(),
                   [=](float x, float y) {
                       const float dx = x1 - x0, dy = y1 - y0;
                       const float along = std::clamp(((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
                       return std::hypot(x - (x0 + along * dx), y - (y0 + along * dy)) - halfWidth;
                   }),
             rgb);
    }
    // The union flag in a box: St Andrew's and St Patrick's saltires under
    // St George's cross.
    void Union(float l, float t, float w, float h)
    {
        FlagCloth box(m_C, Intersect(m_Cloth, RoundBox(m_C.Width(), m_C.Height(), l, t, w, h, 0)));
        box.Rect(l, t, w, h, 0x012169);
        box.Line(l, t, l + w, t + h, h * 0.1f, 0xFFFFFF);
        box.Line(l, t + h, l + w, t, h * 0.1f, 0xFFFFFF);
        box.Line(l, t, l + w, t + h, h * 0.035f, 0xC8102E);
        box.Line(l, t + h, l + w, t, h * 0.035f, 0xC8102E);
        box.Rect(l, t + h * 0.34f, w, h * 0.32f, 0xFFFFFF);
        box.Rect(l + w * 0.5f - h * 0.16f, t, h * 0.32f, h, 0xFFFFFF);
        box.Rect(l, t + h * 0.4f, w, h * 0.2f, 0xC8102E);
        box.Rect(l + w * 0.5f - h * 0.1f, t, h * 0.2f, h, 0xC8102E);
    }
    // Alternating stripes, the first of the first colour, with a canton.
    void Stripes(float l, float t, float w, float h, int count, uint32_t first, uint32_t second)
    {
        for (int k = 0; k < count; ++k)
            Rect(l, t + h * float(k) / float(count), w, h / float(count) + 0.5f, k % 2 == 0 ? first : second);
    }

private:
    Canvas& m_C;
    Mask m_Cloth;
};
}  // namespace

Canvas Flag(int w, int h, int index)
{
    Canvas c(w, h);
    const float fl = 4, ft = 4, fw = float(w) - 8, fh = float(h) - 8;
    const float cx = fl + fw * 0.5f, cy = ft + fh * 0.5f;
    const Mask cloth = RoundBox(w, h, fl, ft, fw, fh, 2);
    c.DropShadow(cloth, 1, 2, 1, WithAlpha(kInk, 0.5f));
    FlagCloth f(c, cloth);
    const auto rows = [&](const std::vector<uint32_t>& colours, const std::vector<float>& weights = {}) {
        f.Bands(fl, ft, fw, fh, true, colours, weights);
    };
    const auto columns = [&](const std::vector<uint32_t>& colours, const std::vector<float>& weights = {}) {
        f.Bands(fl, ft, fw, fh, false, colours, weights);
    };
    switch ((index - 1) % 24 + 1)
    {
    case 1:  // Hong Kong: a white five-petalled flower on red
        f.Rect(fl, ft, fw, fh, 0xDE2910);
        for (int k = 0; k < 5; ++k)
        {
            const float a = -kTexturePi * 0.5f + float(k) * 2.0f * kTexturePi / 5.0f;
            f.Disc(cx + std::cos(a) * fh * 0.15f, cy + std::sin(a) * fh * 0.15f, fh * 0.12f, 0xFFFFFF);
        }
        f.Disc(cx, cy, fh * 0.04f, 0xDE2910);
        break;
    case 2:  // Argentina
        rows({0x74ACDF, 0xFFFFFF, 0x74ACDF});
        f.Star(cx, cy, fh * 0.13f, 0xF6B40E, 16);
        f.Disc(cx, cy, fh * 0.07f, 0xF6B40E);
        break;
    case 3:  // Australia
        f.Rect(fl, ft, fw, fh, 0x012169);
        f.Union(fl, ft, fw * 0.5f, fh * 0.5f);
        f.Star(fl + fw * 0.25f, ft + fh * 0.76f, fh * 0.12f, 0xFFFFFF, 7);
        for (const Point& p : std::vector<Point>{{0.75f, 0.22f}, {0.62f, 0.45f}, {0.88f, 0.4f}, {0.75f, 0.8f}})
            f.Star(fl + fw * p.x, ft + fh * p.y, fh * 0.07f, 0xFFFFFF, 7);
        break;
    case 4:  // Brazil
        f.Rect(fl, ft, fw, fh, 0x009C3B);
        f.Fill(Polygon(w, h, {{fl + fw * 0.08f, cy}, {cx, ft + fh * 0.1f}, {fl + fw * 0.92f, cy}, {cx, ft + fh * 0.9f}}),
               0xFFDF00);
        f.Disc(cx, cy, fh * 0.22f, 0x002776);
        f.Fill(Intersect(Circle(w, h, cx, cy, fh * 0.22f), RoundBox(w, h, fl, cy - 1.5f, fw, 2.5f, 0)), 0xFFFFFF);
        break;
    case 5:  // China
        f.Rect(fl, ft, fw, fh, 0xDE2910);
        f.Star(fl + fw * 0.17f, ft + fh * 0.27f, fh * 0.17f, 0xFFDE00);
        for (const Point& p : std::vector<Point>{{0.33f, 0.1f}, {0.4f, 0.2f}, {0.4f, 0.35f}, {0.33f, 0.45f}})
            f.Star(fl + fw * p.x, ft + fh * p.y, fh * 0.06f, 0xFFDE00);
        break;
    case 6:  // Hungary
        rows({0xCE2939, 0xFFFFFF, 0x477050});
        break;
    case 7:  // India: the wheel on the white band
        rows({0xFF9933, 0xFFFFFF, 0x138808});
        f.Fill(Outline(w, h, [=](float x, float y) { return CircleDistance(x, y, cx, cy, fh * 0.13f); }, 0.8f),
               0x000080);
        f.Disc(cx, cy, 1.2f, 0x000080);
        break;
    case 8:  // Ireland
        columns({0x169B62, 0xFFFFFF, 0xFF883E});
        break;
    case 9:  // Israel: two blue stripes and the star of two triangles
        f.Rect(fl, ft, fw, fh, 0xFFFFFF);
        f.Rect(fl, ft + fh * 0.1f, fw, fh * 0.15f, 0x0038B8);
        f.Rect(fl, ft + fh * 0.75f, fw, fh * 0.15f, 0x0038B8);
        for (float turn : {-1.0f, 1.0f})
        {
            const float r = fh * 0.2f;
            const std::vector<Point> triangle = {{cx, cy + turn * r},
                                                 {cx - r * 0.866f, cy - turn * r * 0.5f},
                                                 {cx + r * 0.866f, cy - turn * r * 0.5f}};
            f.Fill(Outline(w, h, [=](float x, float y) { return PolygonDistance(x, y, triangle); }, 0.7f), 0x0038B8);
        }
        break;
    case 10:  // Italy
        columns({0x009246, 0xFFFFFF, 0xCE2B37});
        break;
    case 11:  // Japan
        f.Rect(fl, ft, fw, fh, 0xFFFFFF);
        f.Disc(cx, cy, fh * 0.3f, 0xBC002D);
        break;
    case 12:  // Malaysia: fourteen stripes, the crescent and star on blue
        f.Stripes(fl, ft, fw, fh, 14, 0xCC0001, 0xFFFFFF);
        f.Rect(fl, ft, fw * 0.5f, fh * 8.0f / 14.0f, 0x010066);
        f.Crescent(fl + fw * 0.17f, ft + fh * 0.29f, fh * 0.2f, fh * 0.06f, fh * 0.17f, 0xFFCC00);
        f.Star(fl + fw * 0.33f, ft + fh * 0.29f, fh * 0.13f, 0xFFCC00, 14);
        break;
    case 13:  // Portugal: green and red with the yellow sphere at the seam
        columns({0x006600, 0xFF0000}, {2, 3});
        f.Disc(fl + fw * 0.4f, cy, fh * 0.22f, 0xFFCC00);
        f.Rect(fl + fw * 0.4f - fh * 0.1f, cy - fh * 0.12f, fh * 0.2f, fh * 0.24f, 0xFFFFFF);
        f.Rect(fl + fw * 0.4f - fh * 0.06f, cy - fh * 0.08f, fh * 0.12f, fh * 0.16f, 0xFF0000);
        break;
    case 14:  // Romania
        columns({0x002B7F, 0xFCD116, 0xCE1126});
        break;
    case 15:  // Russia
        rows({0xFFFFFF, 0x0039A6, 0xD52B1E});
        break;
    case 16:  // Saudi Arabia: the white script over the sword, on green
        f.Rect(fl, ft, fw, fh, 0x006C35);
        for (int k = 0; k < 9; ++k)
        {
            const float x = fl + fw * (0.2f + 0.075f * float(k));
            f.Line(x, ft + fh * (0.25f + 0.06f * float(k % 3)), x, ft + fh * 0.52f, 0.7f, 0xFFFFFF);
        }
        f.Line(fl + fw * 0.2f, ft + fh * 0.52f, fl + fw * 0.8f, ft + fh * 0.52f, 0.7f, 0xFFFFFF);
        f.Line(fl + fw * 0.22f, ft + fh * 0.72f, fl + fw * 0.8f, ft + fh * 0.72f, 0.9f, 0xFFFFFF);
        f.Line(fl + fw * 0.72f, ft + fh * 0.65f, fl + fw * 0.72f, ft + fh * 0.8f, 0.9f, 0xFFFFFF);
        break;
    case 17:  // Singapore: the crescent and five stars on red over white
        rows({0xEF3340, 0xFFFFFF});
        f.Crescent(fl + fw * 0.17f, ft + fh * 0.25f, fh * 0.17f, fh * 0.06f, fh * 0.15f, 0xFFFFFF);
        for (int k = 0; k < 5; ++k)
        {
            const float a = -kTexturePi * 0.5f + float(k) * 2.0f * kTexturePi / 5.0f;
            f.Star(fl + fw * 0.3f + std::cos(a) * fh * 0.09f, ft + fh * 0.25f + std::sin(a) * fh * 0.09f, fh * 0.045f,
                   0xFFFFFF);
        }
        break;
    case 18:  // South Korea: the red and blue circle and four black trigrams
    {
        f.Rect(fl, ft, fw, fh, 0xFFFFFF);
        const float r = fh * 0.25f;
        f.Fill(Intersect(Circle(w, h, cx, cy, r), RoundBox(w, h, fl, ft, fw, cy - ft, 0)), 0xCD2E3A);
        f.Fill(Intersect(Circle(w, h, cx, cy, r), RoundBox(w, h, fl, cy, fw, fh, 0)), 0x0047A0);
        f.Disc(cx - r * 0.5f, cy, r * 0.5f, 0xCD2E3A);
        f.Disc(cx + r * 0.5f, cy, r * 0.5f, 0x0047A0);
        for (const Point& corner : std::vector<Point>{{-1, -1}, {1, -1}, {-1, 1}, {1, 1}})
        {
            // Three bars across the diagonal towards the corner.
            const float dx = corner.x * 0.8321f, dy = corner.y * 0.5547f;
            for (int k = 0; k < 3; ++k)
            {
                const float d = fh * (0.36f + 0.06f * float(k));
                const float px = cx + dx * d * 1.5f, py = cy + dy * d * 1.5f;
                f.Line(px - dy * fh * 0.08f, py + dx * fh * 0.08f, px + dy * fh * 0.08f, py - dx * fh * 0.08f, 0.7f,
                       0x000000);
            }
        }
        break;
    }
    case 19:  // Spain: the wide yellow band with the crest near the pole
        rows({0xAA151B, 0xF1BF00, 0xAA151B}, {1, 2, 1});
        f.Rect(fl + fw * 0.22f, cy - fh * 0.13f, fh * 0.2f, fh * 0.26f, 0xAA151B);
        f.Rect(fl + fw * 0.22f + 1.5f, cy - fh * 0.13f + 1.5f, fh * 0.2f - 3, fh * 0.1f, 0xF1BF00);
        break;
    case 20:  // Thailand
        rows({0xA51931, 0xF4F5F8, 0x2D2A4A, 0xF4F5F8, 0xA51931}, {1, 1, 2, 1, 1});
        break;
    case 21:  // Turkey: the white crescent and star on red
        f.Rect(fl, ft, fw, fh, 0xE30A17);
        f.Crescent(fl + fw * 0.36f, cy, fh * 0.25f, fh * 0.065f, fh * 0.2f, 0xFFFFFF);
        f.Star(fl + fw * 0.55f, cy, fh * 0.12f, 0xFFFFFF);
        break;
    case 22:  // United Kingdom
        f.Union(fl, ft, fw, fh);
        break;
    case 23:  // United States: thirteen stripes and the starred canton
        f.Stripes(fl, ft, fw, fh, 13, 0xB22234, 0xFFFFFF);
        f.Rect(fl, ft, fw * 0.4f, fh * 7.0f / 13.0f, 0x3C3B6E);
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 6; ++col)
                f.Disc(fl + fw * 0.4f * (float(col) + 0.5f + (row % 2 ? 0.25f : -0.1f)) / 6.2f,
                       ft + fh * 7.0f / 13.0f * (float(row) + 0.6f) / 5.2f, 0.75f, 0xFFFFFF);
        break;
    default:  // Uruguay: nine stripes and the sun
        f.Stripes(fl, ft, fw, fh, 9, 0xFFFFFF, 0x0038A8);
        f.Rect(fl, ft, fh * 5.0f / 9.0f, fh * 5.0f / 9.0f, 0xFFFFFF);
        f.Star(fl + fh * 2.5f / 9.0f, ft + fh * 2.5f / 9.0f, fh * 0.2f, 0xFCD116, 16);
        f.Disc(fl + fh * 2.5f / 9.0f, ft + fh * 2.5f / 9.0f, fh * 0.1f, 0xFCD116);
        break;
    }
    // Waving: shade along a sine across the cloth.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            Color& p = c.At(x, y);
            const float wave = std::sin(float(x) / fw * 2.0f * kTexturePi * 1.3f) * 0.12f;
            p = WithAlpha(wave > 0 ? Lighter(p, wave) : Darker(p, -wave), p.a);
        }
    c.Fill(Outline(w, h, [=](float x, float y) { return RoundBoxDistance(x, y, fl, ft, fw, fh, 2); }, 0.6f),
           WithAlpha(kInk, 0.7f));
    return c;
}

// ---- People -----------------------------------------------------------------------

// A bust for the message box: head, hair, shoulders in a jacket.
Canvas Person(int w, int h, int index, bool trainer)
{
    static const uint32_t kHair[] = {0x2B1B12, 0x6B3E1E, 0xC9A04A, 0x111111, 0x8A2C1A, 0x4A2A18};
    static const uint32_t kSkin[] = {0xF2C9A5, 0xE0AC84, 0xF5D5B8, 0xC68B62, 0xEBC19C, 0xD9A27A};
    static const uint32_t kJacket[] = {0xC8334A, 0x2E6FD8, 0x2E9E5B, 0x7A4FC8, 0xE08A1E, 0x1E8C9E};
    const Color hair = Hex(kHair[index % 6]), skin = Hex(kSkin[(index + 2) % 6]);
    const Color jacket = trainer ? Hex(index % 2 ? 0x3C4A2A : 0x2A3550) : Hex(kJacket[index % 6]);
    Canvas c(w, h);
    const float cx = float(w) * 0.5f, headY = float(h) * 0.34f, headR = float(w) * 0.2f;
    const Mask body = Shape(w, h, [=](float x, float y) {
        return RoundBoxDistance(x, y, cx - w * 0.42f, h * 0.62f, w * 0.84f, h * 0.5f, w * 0.25f);
    });
    const Mask neck = RoundBox(w, h, cx - headR * 0.4f, headY + headR * 0.7f, headR * 0.8f, headR * 0.9f, 3);
    const Mask head = Shape(w, h, [=](float x, float y) { return EllipseDistance(x, y, cx, headY, headR, headR * 1.18f); });
    const Mask backHair = trainer ? Mask(w, h)
                                  : Shape(w, h, [=](float x, float y) {
                                        return RoundBoxDistance(x, y, cx - headR * 1.25f, headY - headR * 1.1f,
                                                                headR * 2.5f, headR * (2.2f + 0.3f * float(index % 3)), headR);
                                    });
    const Mask fringe = Shape(w, h, [=](float x, float y) {
        return std::max(EllipseDistance(x, y, cx, headY - headR * 0.35f, headR * 1.08f, headR * 0.95f),
                        y - (headY - headR * (trainer ? 0.45f : 0.25f)));
    });
    c.Fill(backHair, Vertical(Lighter(hair, 0.2f), Darker(hair, 0.3f), headY - headR, float(h)));
    c.Fill(body, Vertical(Lighter(jacket, 0.25f), Darker(jacket, 0.35f), h * 0.6f, float(h)));
    c.Bevel(body, 4, 0.35f);
    // Collar and shirt.
    c.Fill(Polygon(w, h, {{cx - headR * 0.7f, h * 0.63f}, {cx + headR * 0.7f, h * 0.63f}, {cx, h * 0.8f}}), kWhite);
    if (trainer)
        c.Fill(Polygon(w, h, {{cx - 3, h * 0.66f}, {cx + 3, h * 0.66f}, {cx + 4, h * 0.85f}, {cx, h * 0.88f}, {cx - 4, h * 0.85f}}), kRed);
    c.Fill(neck, Darker(skin, 0.12f));
    c.Fill(head, Radial(Lighter(skin, 0.2f), Darker(skin, 0.12f), cx - headR * 0.3f, headY - headR * 0.3f, headR * 1.6f));
    c.Fill(fringe, Vertical(Lighter(hair, 0.25f), hair, headY - headR, headY));
    // Eyes, brows and a smile.
    for (int side = -1; side <= 1; side += 2)
    {
        const float ex = cx + float(side) * headR * 0.38f, ey = headY + headR * 0.12f;
        c.Fill(Shape(w, h, [=](float x, float y) { return EllipseDistance(x, y, ex, ey, headR * 0.12f, headR * 0.16f); }), Hex(0x2A1A10));
        c.Fill(Circle(w, h, ex + headR * 0.04f, ey - headR * 0.05f, headR * 0.04f), kWhite);
        c.Fill(Shape(w, h, [=](float x, float y) {
                   return SegmentDistance(x, y, {ex - headR * 0.15f, ey - headR * 0.28f}, {ex + headR * 0.15f, ey - headR * 0.3f}, 1.0f);
               }),
               Darker(hair, 0.2f));
    }
    c.Fill(Shape(w, h, [=](float x, float y) {
               return std::max(std::fabs(CircleDistance(x, y, cx, headY + headR * 0.3f, headR * 0.35f)) - 1.0f,
                               headY + headR * 0.5f - y);
           }),
           Hex(0xA0402A));
    c.Fill(Circle(w, h, cx - headR * 0.55f, headY + headR * 0.4f, headR * 0.14f), WithAlpha(Hex(0xFF7A7A), 0.35f));
    c.Fill(Circle(w, h, cx + headR * 0.55f, headY + headR * 0.4f, headR * 0.14f), WithAlpha(Hex(0xFF7A7A), 0.35f));
    if (trainer)  // a cap
    {
        c.Fill(Shape(w, h, [=](float x, float y) {
                   return std::max(EllipseDistance(x, y, cx, headY - headR * 0.45f, headR * 1.05f, headR * 0.75f),
                                   y - (headY - headR * 0.5f));
               }),
               Hex(index % 2 ? 0xB02020 : 0x204AB0));
        c.Fill(Shape(w, h, [=](float x, float y) { return EllipseDistance(x, y, cx + headR * 0.5f, headY - headR * 0.5f, headR * 0.8f, headR * 0.15f); }),
               Hex(index % 2 ? 0x801010 : 0x102A80));
    }
    return c;
}

// ---- Horses, cloths, silks --------------------------------------------------------

// The coat's layout on the horse model: the upper half of the picture is
// the body, the belly at its top row and the spine at its bottom row, the
// chest at the left and the rump at the right; the lower half holds the
// legs (left half, the hoof at the bottom) and the neck and head (right
// half: neck, then the head with the muzzle at the bottom).
struct CoatColours
{
    uint32_t body, points, muzzle;
    float dapple;
};
const CoatColours kCoats[12] = {
    {0x8B4A22, 0x1E120C, 0x2A1A12, 0.0f},   // bay
    {0x5A2E16, 0x140C08, 0x1A100A, 0.0f},   // dark bay
    {0xA8561E, 0x8A4418, 0x5A3018, 0.0f},   // chestnut
    {0x7A3414, 0x5A2410, 0x3A1A0C, 0.0f},   // liver chestnut
    {0x1C1A1A, 0x0E0C0C, 0x141212, 0.0f},   // black
    {0x9A9A9C, 0x3A3A3E, 0x4A4A4E, 0.35f},  // dapple grey
    {0xD8D6D2, 0x8A8A8A, 0x6A6A6A, 0.15f},  // light grey
    {0xC9A15A, 0x2A1A10, 0x3A2A1A, 0.0f},   // buckskin
    {0x6E4A3A, 0x2A1C16, 0x2A1C16, 0.25f},  // roan
    {0xB8742E, 0xE8D2A0, 0x6A4A2A, 0.0f},   // palomino-like chestnut with flaxen points
    {0x4A2C20, 0x100A08, 0x1A1210, 0.1f},   // brown
    {0x9C6A3C, 0x3A2414, 0x3A2414, 0.2f},   // mealy bay
};

Canvas Coat(int code)
{
    const CoatColours& coat = kCoats[(code - 1) % 12];
    const Color body = Hex(coat.body), points = Hex(coat.points), muzzle = Hex(coat.muzzle);
    Canvas c(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            Color p = body;
            if (y < 64)
            {
                // Body: darker along the spine (bottom rows), lighter belly.
                const float t = float(y) / 63.0f;
                p = Mix(Lighter(body, 0.12f), Darker(body, 0.18f), t);
                // Muscle shading at shoulder and quarters.
                const float shoulder = std::exp(-((x - 26) * (x - 26) + (y - 34) * (y - 34)) / 300.0f);
                const float quarter = std::exp(-((x - 104) * (x - 104) + (y - 36) * (y - 36)) / 360.0f);
                p = Lighter(p, 0.12f * (shoulder + quarter));
            }
            else if (x < 64)
            {
                // Legs: coat at the top, points below, the hoof at the bottom.
                const float t = float(y - 64) / 63.0f;
                p = t < 0.35f ? Mix(body, points, t / 0.35f) : points;
                if (y >= 118)
                    p = Hex(0x2E2A26);
            }
            else
            {
                const float t = float(y - 64) / 63.0f;
                if (x < 96)
                    p = Mix(body, Darker(body, 0.1f), t);  // neck
                else
                    p = t > 0.78f ? Mix(body, muzzle, (t - 0.78f) / 0.22f) : body;  // head
            }
            c.At(x, y) = WithAlpha(p, 1.0f);
        }
    if (coat.dapple > 0)
    {
        Mask dapples(128, 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x)
                dapples(x, y) = std::clamp((Noise(float(x), float(y), 5, uint32_t(code)) - 0.55f) * 6.0f, 0.0f, 1.0f);
        c.Fill(dapples, Lighter(body, 0.45f), coat.dapple * 1.6f);
    }
    // Hair: fine streaks along the body.
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const float n = Noise(float(x), float(y) * 6.0f, 2.0f, 17u + uint32_t(code)) - 0.5f;
            Color& p = c.At(x, y);
            p = WithAlpha(n > 0 ? Lighter(p, n * 0.12f) : Darker(p, -n * 0.2f), 1.0f);
        }
    return c;
}

// Pictures laid over the coat are drawn as the coat is seen on the horse
// and turned into its rows: on the body the spine is the picture's bottom
// row, so a word that reads upright on the horse is upside down here.
Canvas Upturned(const Canvas& seen)
{
    Canvas c(seen.Width(), seen.Height());
    for (int y = 0; y < seen.Height(); ++y)
        for (int x = 0; x < seen.Width(); ++x)
            c.At(x, y) = seen.At(x, seen.Height() - 1 - y);
    return c;
}

// The saddle cloth hangs from the spine over the middle of the body.
constexpr int kClothHeight = 40;
constexpr float kClothLeft = 44, kClothWidth = 40;

Canvas SaddleCloth()
{
    Canvas seen(128, kClothHeight);
    const Mask cloth = RoundBox(128, kClothHeight, kClothLeft, -8, kClothWidth, float(kClothHeight) + 4, 6);
    seen.Fill(cloth, Vertical(kWhite, Hex(0xE4E8EE), 0, float(kClothHeight)));
    seen.Fill(Outline(128, kClothHeight, [](float x, float y) {
                  return RoundBoxDistance(x, y, kClothLeft + 2.5f, -8, kClothWidth - 5, float(kClothHeight) + 1.5f, 5);
              }, 1.0f),
              kNavy);
    seen.Fill(RoundBox(128, kClothHeight, kClothLeft - 4, -2, kClothWidth + 8, 5, 2), Hex(0x3A2A1E));  // saddle edge
    return Upturned(seen);
}

Canvas NumberCloth(int number)
{
    static const uint32_t kGateColours[8] = {0xFFFFFF, 0x111111, 0xE0302A, 0x2A5AD8, 0xF2D22A, 0x2A9A4A, 0xF28A1A, 0xE860A8};
    const Color ground = Hex(kGateColours[(number - 1) % 8]);
    const Color ink = number == 1 || number == 5 ? kInk : kWhite;
    Canvas seen(128, kClothHeight);
    const Mask patch = RoundBox(128, kClothHeight, kClothLeft + 6, 6, kClothWidth - 12, float(kClothHeight) - 14, 4);
    seen.Fill(Grow(patch, 1), kInk);
    seen.Fill(patch, ground);
    TextStyle style;
    style.pixelSize = 22;
    const Mask digits = Text(128, kClothHeight, std::to_string(number), kClothLeft + 6, 6, kClothWidth - 12,
                             float(kClothHeight) - 14, style);
    seen.Fill(digits, ink);
    return Upturned(seen);
}

// Markings over the coat: a blaze or star on the face, socks, spots.
Canvas Overlay(int index)
{
    Canvas c(128, 128);
    const Color white = Hex(0xF4F2EE);
    switch ((index - 1) % 9)
    {
    case 0: break;  // no markings
    case 1: c.Fill(RoundBox(128, 128, 108, 70, 8, 52, 4), white); break;  // blaze
    case 2: c.Fill(Polygon(128, 128, StarCorners(112, 80, 7, 3, 5)), white); break;  // star
    case 3: c.Fill(RoundBox(128, 128, 0, 104, 64, 14, 0), white); break;  // four socks
    case 4:
        c.Fill(RoundBox(128, 128, 0, 92, 32, 26, 0), white);  // two stockings
        c.Fill(RoundBox(128, 128, 110, 74, 5, 44, 2), white);  // strip
        break;
    case 5:  // spots over the quarters
        for (int k = 0; k < 14; ++k)
            c.Fill(Circle(128, 128, 80 + float((k * 37) % 44), 6 + float((k * 23) % 52), 2.5f + float(k % 3)), white, 0.9f);
        break;
    case 6: c.Fill(RoundBox(128, 128, 104, 66, 16, 58, 6), white); break;  // bald face
    case 7:  // snip and one sock
        c.Fill(Circle(128, 128, 112, 118, 4), white);
        c.Fill(RoundBox(128, 128, 48, 106, 16, 12, 0), white);
        break;
    default:  // a white belly patch
        c.Fill(Shape(128, 128, [](float x, float y) { return EllipseDistance(x, y, 60, 4, 26, 12); }), white, 0.9f);
        break;
    }
    return c;
}

// Mane and tail: strands of hair on transparent, darker at the roots.
Canvas Hair(int style, bool stable)
{
    static const uint32_t kHairColours[6] = {0x141010, 0x3A2216, 0xE6D6A8, 0x6A3A1E, 0x8A8A8A, 0x2A1A10};
    const Color hair = Hex(kHairColours[(style - 1) % 6]);
    const int size = stable ? 128 : 64;
    Canvas c(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
        {
            const float strand = Noise(float(x) * 4.0f, float(y) * 0.3f, 3.0f, uint32_t(style) + 40u);
            const float t = float(y) / float(size - 1);
            Color p = Mix(Darker(hair, 0.3f), Lighter(hair, 0.2f), strand);
            p = Mix(p, Darker(hair, 0.4f), t * 0.4f);
            // Ragged ends at the bottom.
            const float end = 0.86f + 0.12f * Noise(float(x) * 3.0f, 0, 2.0f, uint32_t(style));
            p.a = t < end ? 1.0f : std::max(0.0f, 1.0f - (t - end) * 30.0f);
            c.At(x, y) = p;
        }
    return c;
}

Canvas ShadowBlob(int w, int h)
{
    Canvas c(w, h);
    const Mask blob = Shape(w, h, [=](float x, float y) {
        return EllipseDistance(x, y, float(w) * 0.5f, float(h) * 0.5f, float(w) * 0.36f, float(h) * 0.36f);
    });
    c.Fill(Blur(blob, std::max(2, w / 12)), Color{0, 0, 0, 0.75f});
    return c;
}

// ---- Silks ------------------------------------------------------------------------

// Ground layers are white (the silk colour is subtracted from them) with
// folds in grey, so the tint keeps the shading.
Canvas SilkGround(int w, int h, uint32_t seed)
{
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float fold = Noise(float(x), float(y) * 0.25f, 6.0f, seed);
            const float v = 1.0f - 0.14f * fold;
            c.At(x, y) = Color{v, v, v, 1.0f};
        }
    return c;
}

// The region of a part's picture that shows on the rider.
struct SilkArea
{
    float left, top, width, height;
};
SilkArea VisibleArea(char part, int w, int h)
{
    // The cap shows only in its lower-left 36 x 64 corner; the composed
    // picture covers the rest with the body and sleeve layers.
    if (part == 'C')
        return {0, 64, 36, 64};
    return {0, 0, float(w), float(h)};
}

// Pattern n of a part: hoops, stripes, chevrons, diamonds, spots, stars,
// cross-belts, a sash, halves, quarters, braces, epaulets, checks, a big
// diamond, a disc, seams or a collar and cuffs; the number picks the kind
// and its count. The second layer adds a trim of its own.
Canvas SilkPattern(char part, int w, int h, int style, int layer)
{
    Canvas c(w, h);
    const SilkArea a = VisibleArea(part, w, h);
    const int kind = (style - 1) % 17, variant = (style - 1) / 17;
    const float cx = a.left + a.width * 0.5f, cy = a.top + a.height * 0.5f;
    const int count = 2 + variant + (part == 'S' ? 1 : 0);
    Mask m(w, h);
    const auto inArea = [&](const Mask& shape) { return Intersect(shape, RoundBox(w, h, a.left, a.top, a.width, a.height, 0)); };
    if (layer == 2)
    {
        // A trim: a band at the lower edge (cuffs, collar, cap peak) with
        // a thin line above it, or small stars for the star kinds.
        if (kind == 5)
            for (int k = 0; k < 3; ++k)
                m = Union(m, Polygon(w, h, StarCorners(a.left + a.width * (0.25f + 0.25f * float(k)), a.top + a.height * 0.25f, a.width * 0.09f, a.width * 0.04f, 5)));
        else
        {
            m = RoundBox(w, h, a.left, a.top + a.height - a.height * 0.16f, a.width, a.height * 0.16f, 0);
            m = Union(m, RoundBox(w, h, a.left, a.top + a.height * 0.76f, a.width, 2, 0));
        }
        c.Fill(inArea(m), kWhite);
        return c;
    }
    switch (kind)
    {
    case 0:  // hoops
        for (int k = 0; k < count; ++k)
            m = Union(m, RoundBox(w, h, a.left, a.top + a.height * (float(k) + 0.3f) / float(count), a.width, a.height * 0.4f / float(count), 0));
        break;
    case 1:  // stripes
        for (int k = 0; k < count + 1; ++k)
            m = Union(m, RoundBox(w, h, a.left + a.width * (float(k) + 0.3f) / float(count + 1), a.top, a.width * 0.4f / float(count + 1), a.height, 0));
        break;
    case 2:  // chevrons
        for (int k = 0; k < count; ++k)
        {
            const float y0 = a.top + a.height * (float(k) + 0.2f) / float(count);
            m = Union(m, Shape(w, h, [=](float x, float y) {
                          return std::fabs(y - y0 - std::fabs(x - cx) * 0.5f) - a.height * 0.09f;
                      }));
        }
        break;
    case 3:  // diamonds in a row
        for (int k = 0; k < count; ++k)
        {
            const float x0 = a.left + a.width * (float(k) + 0.5f) / float(count), r = a.width * 0.45f / float(count);
            m = Union(m, Polygon(w, h, {{x0, cy - r * 1.4f}, {x0 + r, cy}, {x0, cy + r * 1.4f}, {x0 - r, cy}}));
        }
        break;
    case 4:  // spots
        for (int k = 0; k < 4 + 3 * variant; ++k)
            m = Union(m, Circle(w, h, a.left + a.width * (0.15f + 0.7f * float((k * 7) % 10) / 9.0f),
                                a.top + a.height * (0.15f + 0.7f * float((k * 3) % 7) / 6.0f), std::min(a.width, a.height) * 0.09f));
        break;
    case 5:  // a star
        m = Polygon(w, h, StarCorners(cx, cy, std::min(a.width, a.height) * 0.38f, std::min(a.width, a.height) * 0.16f, 5));
        break;
    case 6:  // cross-belts
        m = Union(Shape(w, h, [=](float x, float y) { return SegmentDistance(x, y, {a.left, a.top}, {a.left + a.width, a.top + a.height}, a.width * 0.07f); }),
                  Shape(w, h, [=](float x, float y) { return SegmentDistance(x, y, {a.left + a.width, a.top}, {a.left, a.top + a.height}, a.width * 0.07f); }));
        break;
    case 7:  // a sash
        m = Shape(w, h, [=](float x, float y) { return SegmentDistance(x, y, {a.left, a.top}, {a.left + a.width, a.top + a.height}, a.width * (0.08f + 0.03f * float(variant))); });
        break;
    case 8:  // halves
        m = RoundBox(w, h, a.left, a.top, a.width * 0.5f, a.height, 0);
        break;
    case 9:  // quarters
        m = Union(RoundBox(w, h, a.left, a.top, a.width * 0.5f, a.height * 0.5f, 0),
                  RoundBox(w, h, cx, cy, a.width * 0.5f, a.height * 0.5f, 0));
        break;
    case 10:  // braces
        m = Union(RoundBox(w, h, a.left + a.width * 0.22f, a.top, a.width * 0.1f, a.height, 0),
                  RoundBox(w, h, a.left + a.width * 0.68f, a.top, a.width * 0.1f, a.height, 0));
        break;
    case 11:  // epaulets
        m = RoundBox(w, h, a.left, a.top + a.height * 0.78f, a.width, a.height * 0.22f, 0);
        break;
    case 12:  // checks
    {
        const float cell = std::min(a.width, a.height) / float(3 + variant);
        m = Shape(w, h, [=](float x, float y) {
            const int ix = int(std::floor((x - a.left) / cell)), iy = int(std::floor((y - a.top) / cell));
            return (ix + iy) % 2 == 0 ? -1.0f : 1.0f;
        });
        break;
    }
    case 13:  // a big diamond
        m = Polygon(w, h, {{cx, a.top + a.height * 0.08f}, {a.left + a.width * 0.9f, cy}, {cx, a.top + a.height * 0.92f}, {a.left + a.width * 0.1f, cy}});
        break;
    case 14:  // a disc
        m = Circle(w, h, cx, cy, std::min(a.width, a.height) * 0.3f);
        break;
    case 15:  // seams
        for (int k = 0; k < count; ++k)
            m = Union(m, RoundBox(w, h, a.left + a.width * (float(k) + 0.5f) / float(count) - 1.5f, a.top, 3, a.height, 0));
        break;
    default:  // a collar band and a hoop
        m = Union(RoundBox(w, h, a.left, a.top, a.width, a.height * 0.18f, 0),
                  RoundBox(w, h, a.left, cy - a.height * 0.08f, a.width, a.height * 0.16f, 0));
        break;
    }
    c.Fill(inArea(m), kWhite);
    return c;
}

// The silks' background: the rider's breeches, boots and face in the
// strip at the right of the lower half, a pale ground elsewhere.
Canvas RiderLayer()
{
    Canvas c = SilkGround(128, 128, 99);
    c.Fill(RoundBox(128, 128, 100, 64, 28, 18, 0), Hex(0xF0C8A0));   // face and hands
    c.Fill(RoundBox(128, 128, 100, 82, 28, 26, 0), Hex(0xF4F4F0));   // breeches
    c.Fill(RoundBox(128, 128, 100, 108, 28, 20, 0), Hex(0x1A1412));  // boots
    c.Fill(RoundBox(128, 128, 100, 104, 28, 4, 0), Hex(0x8A5A2A));   // boot tops
    return c;
}

// The riders' training suit: a plain tracksuit on the same layout.
Canvas TrainerSuit()
{
    Canvas c = RiderLayer();
    c.Fill(RoundBox(128, 128, 0, 0, 128, 64, 0), Vertical(Hex(0x2A4A8A), Hex(0x1A3060), 0, 64));
    c.Fill(RoundBox(128, 128, 0, 28, 128, 4, 0), kWhite);
    c.Fill(RoundBox(128, 128, 0, 64, 100, 64, 0), Vertical(Hex(0x2A4A8A), Hex(0x1A3060), 64, 128));
    c.Fill(RoundBox(128, 128, 0, 64, 36, 64, 0), Hex(0x202020));
    c.Grain(0.08f, 2, 5);
    return c;
}

// ---- Screens' special pieces -------------------------------------------------------

Canvas MiniMapBackground(int w, int h)
{
    Canvas c(w, h);
    c.Fill(Full(w, h), Vertical(WithAlpha(kNavyDark, 0.85f), WithAlpha(kNavy, 0.85f), 0, float(h)));
    const Mask track = RoundBox(w, h, 8, 18, float(w) - 16, float(h) - 30, 6);
    c.Fill(track, Vertical(Hex(0x3F9A3A), Hex(0x2A7A2A), 18, float(h) - 12));
    c.Grain(0.1f, 2, 3);
    for (int k = 0; k < 2; ++k)
        c.Fill(RoundBox(w, h, 8, k == 0 ? 18.0f : float(h) - 14, float(w) - 16, 2, 0), kWhite);
    c.Fill(Outline(w, h, [=](float x, float y) { return RoundBoxDistance(x, y, 1, 1, float(w) - 2, float(h) - 2, 6); }, 1.0f), kGold);
    return c;
}

Canvas Flame(int w, int h, int level, int frame)
{
    static const uint32_t kCore[3] = {0xFFE066, 0xFFB020, 0x9AD8FF};
    static const uint32_t kOuter[3] = {0xF05A1A, 0xD0201A, 0x3A6AF0};
    Canvas c(w, h);
    const float phase = float(frame) * 0.8f;
    const Distance flame = [=](float x, float y) {
        // A tail streaming left from a head at the right.
        const float t = std::clamp((x - 8) / (float(w) - 30), 0.0f, 1.0f);
        const float radius = float(h) * (0.12f + 0.3f * t) * (1 + 0.15f * std::sin(x * 0.2f + phase));
        const float centre = float(h) * 0.5f + std::sin(x * 0.12f - phase) * float(h) * 0.08f * (1 - t);
        return std::max(std::fabs(y - centre) - radius, 8.0f - x);
    };
    const Mask outer = Shape(w, h, flame);
    c.Fill(Blur(outer, 2), Hex(kOuter[level % 3]), 0.95f);
    const Mask core = Shape(w, h, [&](float x, float y) { return flame(x, y) + float(h) * 0.12f; });
    c.Fill(Blur(core, 2), Hex(kCore[level % 3]));
    return c;
}

Canvas TouchRipple(int w, int h)
{
    Canvas c(w, h);
    for (int k = 0; k < 3; ++k)
    {
        const float r = std::min(w, h) * (0.2f + 0.14f * float(k));
        c.Fill(Blur(Outline(w, h, [=](float x, float y) { return CircleDistance(x, y, w * 0.5f, h * 0.5f, r); }, 1.5f), 1), kWhite,
               0.8f - 0.2f * float(k));
    }
    return c;
}

Canvas Phone(int w, int h)
{
    Canvas c(w, h);
    const Mask body = RoundBox(w, h, 4, 4, float(w) - 8, float(h) - 8, 8);
    c.DropShadow(body, 2, 3, 2, WithAlpha(kInk, 0.5f));
    c.Fill(body, Vertical(Hex(0x3A3F4A), Hex(0x15181E), 0, float(h)));
    c.Fill(RoundBox(w, h, 8, 14, float(w) - 16, float(h) - 30, 2), Vertical(Hex(0x5AC8FA), Hex(0x1A6AB0), 14, float(h) - 16));
    c.Fill(Circle(w, h, float(w) * 0.5f, float(h) - 9, 3), Hex(0x777C88));
    Arrow(c, 10, float(h) * 0.35f, float(w) - 20, float(h) * 0.22f, -1, 0, kWhite);
    return c;
}

Canvas PhotoCover(int w, int h, float wl, float wt, float ww, float wh)
{
    Canvas c(w, h);
    const Mask frame = RoundBox(w, h, 1, 1, float(w) - 2, float(h) - 2, 10);
    c.Fill(frame, Vertical(Lighter(kGold, 0.3f), kGoldDark, 0, float(h)));
    c.Bevel(frame, 4, 0.5f);
    c.Cut(Subtract(Full(w, h), RoundBox(w, h, wl, wt, ww, wh, 3)));
    c.Fill(Outline(w, h, [=](float x, float y) { return RoundBoxDistance(x, y, wl, wt, ww, wh, 3); }, 1.0f), kInk);
    Words(c, "PHOTO FINISH", wl, float(h) - 14, ww, 13, 11, kWhite);
    return c;
}

Canvas Spinner(int w, int h)
{
    Canvas c(w, h);
    const float cx = float(w) * 0.5f, cy = float(h) * 0.5f, r = std::min(w, h) * 0.36f;
    const Mask arc = Shape(w, h, [=](float x, float y) {
        const float angle = std::atan2(y - cy, x - cx);
        return std::max(std::fabs(CircleDistance(x, y, cx, cy, r)) - r * 0.18f, angle > 2.4f ? 1.0f : -1.0f);
    });
    c.Fill(Grow(arc, 1), kInk);
    c.Fill(arc, Vertical(Lighter(kGreen, 0.4f), kGreen, cy - r, cy + r));
    Pointer(c, cx - r * 0.75f, cy + r * 0.55f, r * 0.35f, 0, 1, kGreen);
    return c;
}

Canvas Logo(int w, int h, bool square)
{
    Canvas c(w, h);
    const float s = std::min(w, h);
    if (square)
    {
        const Mask tile = RoundBox(w, h, 0, 0, float(w), float(h), s * 0.18f);
        c.Fill(tile, Radial(Hex(0x2E7DDA), kNavyDark, float(w) * 0.4f, float(h) * 0.3f, s));
    }
    // A horse's head in profile, facing left, over a horseshoe.
    const float cx = square ? float(w) * 0.5f : s * 0.55f, cy = float(h) * (square ? 0.45f : 0.5f), k = s * (square ? 0.34f : 0.4f);
    Horseshoe(c, cx, cy + k * 0.15f, k * 1.05f, kGold);
    const std::vector<Point> head = {{cx + k * 0.35f, cy + k * 0.8f}, {cx + k * 0.45f, cy + k * 0.1f}, {cx + k * 0.3f, cy - k * 0.45f},
                                     {cx + k * 0.18f, cy - k * 0.8f}, {cx + k * 0.05f, cy - k * 0.55f}, {cx - k * 0.2f, cy - k * 0.45f},
                                     {cx - k * 0.6f, cy - k * 0.05f}, {cx - k * 0.62f, cy + k * 0.12f}, {cx - k * 0.45f, cy + k * 0.2f},
                                     {cx - k * 0.15f, cy + k * 0.1f}, {cx - k * 0.05f, cy + k * 0.8f}};
    const Mask horse = Polygon(w, h, head);
    c.DropShadow(horse, 2, 3, 2, WithAlpha(kInk, 0.6f));
    c.Fill(Grow(horse, std::max(1, int(s / 120))), kInk);
    c.Fill(horse, Vertical(Hex(0xB06A34), Hex(0x5A2E16), cy - k, cy + k));
    c.Fill(Circle(w, h, cx - k * 0.05f, cy - k * 0.3f, k * 0.05f), kInk);
    if (square)
        Words(c, "DERBY", 0, float(h) * 0.78f, float(w), float(h) * 0.18f, float(h) * 0.14f, kGold);
    else if (float(w) > s * 1.5f)  // a mark alone has no room for its words
        Words(c, "DERBY STABLE", s * 1.05f, 0, float(w) - s * 1.1f, float(h), float(h) * 0.45f, kGold);
    return c;
}

// Stamps one canvas into another at (left, top).
void Stamp(Canvas& into, const Canvas& piece, int left, int top)
{
    Mask cover(into.Width(), into.Height());
    for (int y = 0; y < piece.Height(); ++y)
        for (int x = 0; x < piece.Width(); ++x)
            if (left + x >= 0 && top + y >= 0 && left + x < into.Width() && top + y < into.Height())
                cover(left + x, top + y) = 1.0f;
    into.Fill(cover, [&](float x, float y) { return piece.At(int(x) - left, int(y) - top); });
}

// The card for another game of the maker. Its two buttons are drawn where
// the stable screen takes their presses, relative to the card's corner
// at (130, 125): the close mark over (558, 128, 54, 48), the download
// button over (134, 370, 119, 81).
Canvas Advert(int w, int h)
{
    Canvas c = Board(w, h, "MORE GAMES");
    Stamp(c, Logo(150, 150, true), 40, 70);
    Words(c, "DERBY STABLE", 205, 78, float(w) - 225, 44, 26, kGold);
    Words(c, "ALL STARS", 205, 118, float(w) - 225, 40, 24, kWhite);
    for (int k = 0; k < 5; ++k)
        Star(c, 232.0f + float(k) * 46.0f, 185.0f, 15.0f, kGold);
    const Canvas close = RoundButton(54, 48, kRed, [](Canvas& face, float cx, float cy, float r) {
        const float a = r * 0.45f;
        const Mask cross = Shape(face.Width(), face.Height(), [=](float x, float y) {
            const float u = std::fabs((x - cx) + (y - cy)) * 0.7071f, v = std::fabs((x - cx) - (y - cy)) * 0.7071f;
            const float along = std::max(std::fabs(x - cx), std::fabs(y - cy));
            return std::min(u, v) - r * 0.13f + (along > a ? along - a : 0.0f);
        });
        face.Fill(Grow(cross, 1), kInk);
        face.Fill(cross, kWhite);
    });
    Stamp(c, close, 428, 3);
    Stamp(c, Button(119, 81, "GET IT", kGreen), 4, 245);
    return c;
}

// ---- The table ----------------------------------------------------------------------

class Table
{
public:
    void Add(const std::string& name, int w, int h, std::function<Canvas()> paint, bool readable = false)
    {
        m_Entries.push_back({name, w, h, readable, std::move(paint)});
    }
    std::vector<GameTexture> Take() { return std::move(m_Entries); }

private:
    std::vector<GameTexture> m_Entries;
};

void AddButton(Table& t, const std::string& name, int w, int h, const std::string& label, const Color& base)
{
    t.Add(name, w, h, [=] { return Button(w, h, label, base); });
}
void AddLight(Table& t, const std::string& name, int w, int h, bool round = false)
{
    t.Add(name, w, h, [=] { return Light(w, h, round); });
}
void AddArrowButton(Table& t, const std::string& name, int w, int h, int dx, int dy, const Color& base)
{
    t.Add(name, w, h, [=] {
        Canvas c = Button(w, h, "", base);
        const float s = std::min(w, h) * 0.6f;
        Arrow(c, float(w) * 0.5f - s * 0.5f, float(h) * 0.5f - s * 0.45f, s, s * 0.9f, dx, dy, kWhite);
        return c;
    });
}
// A button with the same picture dimmed (the "_dark" copies).
Canvas Dark(Canvas c)
{
    c.Desaturate(0.85f, 0.35f);
    return c;
}

void AddRaceScreen(Table& t)
{
    // Riding controls.
    const auto bigRound = [](const Color& base, std::function<void(Canvas&, float, float, float)> face) {
        return [=] { return RoundButton(195, 195, base, face); };
    };
    t.Add("RA_btn_fast", 195, 195, bigRound(kGreen, [](Canvas& c, float cx, float cy, float r) {
              Arrow(c, cx - r * 0.45f, cy - r * 0.75f, r * 0.9f, r * 0.9f, 0, -1, kWhite);
              Words(c, "FAST", cx - r, cy + r * 0.2f, 2 * r, r * 0.5f, r * 0.4f, kWhite);
          }));
    t.Add("RA_btn_slow", 195, 195, bigRound(kOrange, [](Canvas& c, float cx, float cy, float r) {
              Arrow(c, cx - r * 0.45f, cy - r * 0.75f, r * 0.9f, r * 0.9f, 0, 1, kWhite);
              Words(c, "SLOW", cx - r, cy + r * 0.2f, 2 * r, r * 0.5f, r * 0.4f, kWhite);
          }));
    for (int side = 0; side < 2; ++side)
        t.Add(side == 0 ? "RA_btn_whip_L" : "RA_btn_whip_R", 195, 195, bigRound(kRed, [side](Canvas& c, float cx, float cy, float r) {
                  const float dir = side == 0 ? -1.0f : 1.0f;
                  const Mask whip = Shape(c.Width(), c.Height(), [=](float x, float y) {
                      return SegmentDistance(x, y, {cx - dir * r * 0.5f, cy + r * 0.5f}, {cx + dir * r * 0.55f, cy - r * 0.6f}, r * 0.06f);
                  });
                  c.Fill(Grow(whip, 1), kInk);
                  c.Fill(whip, Hex(0x6B4A22));
                  c.Fill(Circle(c.Width(), c.Height(), cx + dir * r * 0.55f, cy - r * 0.6f, r * 0.1f), kInk);
                  Words(c, "WHIP", cx - r, cy + r * 0.25f, 2 * r, r * 0.45f, r * 0.38f, kWhite);
              }));
    for (int side = 0; side < 2; ++side)
        t.Add(side == 0 ? "RA_btn_left" : "RA_btn_right", 105, 105,
              [side] {
                  return RoundButton(105, 105, kBlue, [side](Canvas& c, float cx, float cy, float r) {
                      Arrow(c, cx - r * 0.6f, cy - r * 0.45f, r * 1.2f, r * 0.9f, side == 0 ? -1 : 1, 0, kWhite);
                  });
              });
    t.Add("RA_touch_ripple01_s", 105, 105, [] { return TouchRipple(105, 105); });
    t.Add("RA_touch_ripple02", 195, 195, [] { return TouchRipple(195, 195); });
    t.Add("RA_iphone_icon", 60, 100, [] { return Phone(60, 100); });
    // Speed and stamina bars.
    t.Add("SP_SP_bg", 360, 25, [] { return BarFrame(360, 25, "SPEED", 66); });
    t.Add("SP_ST_bg", 360, 25, [] { return BarFrame(360, 25, "STAMINA", 66); });
    t.Add("SP_SP_bar", 280, 18, [] { return Bar(280, 18, kOrange, true); });
    t.Add("SP_ST_bar", 280, 18, [] { return Bar(280, 18, kGreen, true); });
    t.Add("SP_good", 40, 20, [] { return Plate(40, 20, "OK", kGreen); });
    t.Add("SP_good_light", 50, 36, [] { return Light(50, 36, false, Hex(0xA8FFB0)); });
    for (int k = 1; k <= 5; ++k)
    {
        const float pulse = 0.55f + 0.1f * float(k);
        t.Add("SP_TooFast_Animat" + std::to_string(k), 200, 40, [pulse] {
            Canvas c = Plate(200, 40, "TOO FAST!", Mix(kOrange, kRed, pulse));
            return c;
        });
        t.Add("SP_TooSlow_Animat" + std::to_string(k), 200, 40, [pulse] {
            return Plate(200, 40, "TOO SLOW!", Mix(kTeal, kBlue, pulse));
        });
    }
    // Gate start control.
    t.Add("GO_ReadyStartBG", 430, 96, [] {
        // The picture stands at (264, 200); the marker sweeps the layout's
        // 312 to 653, and the zones that rate a stop are painted where
        // they lie: good 572 to 616, great 587 to 601, perfect 593 to 595
        // (here 264 less). Under the bar, left of the target's bobbing
        // pointer and label, the hint: drawn at full strength with the bar
        // (the backing behind it is faint), and below the rows where the
        // rating of a stop shows.
        Canvas c(430, 96);
        const Mask bar = RoundBox(430, 96, 2, 14, 426, 32, 16);
        c.Fill(bar, Horizontal(Darker(kRed, 0.15f), kRed, 40, 300));
        c.Fill(RoundBox(430, 96, 308, 14, 44, 32, 0), Hex(0xFFE040));
        c.Fill(RoundBox(430, 96, 323, 14, 14, 32, 0), kGreen);
        c.Fill(RoundBox(430, 96, 329, 14, 2, 32, 0), kWhite);
        c.Gloss(bar, 0.35f);
        c.Fill(Outline(
                   430, 96, [](float x, float y) { return RoundBoxDistance(x, y, 2, 14, 426, 32, 16); }, 1.5f),
               kInk);
        Words(c, "TAP STOP IN THE ZONE", 8, 62, 250, 30, 18, kWhite);
        return c;
    });
    t.Add("GO_ReadyStartBG2", 400, 140, [] {
        Canvas c(400, 140);
        c.Fill(RoundBox(400, 140, 0, 0, 400, 140, 18), WithAlpha(kNavyDark, 0.6f));
        return c;
    });
    t.Add("GO_LogoBar_Light", 60, 60, [] { return Light(60, 60, true, Hex(0xFFFFFF)); });
    t.Add("GO_TragetHit_Bad", 150, 45, [] { return BigWord(150, 45, "BAD", Hex(0xB0B8C8), Hex(0x606878), kGrey); });
    t.Add("GO_TragetHit_Good", 150, 45, [] { return BigWord(150, 45, "GOOD", Hex(0x9AF08A), Hex(0x2A9A3A), kGreen); });
    t.Add("GO_TragetHit_Great", 150, 45, [] { return BigWord(150, 45, "GREAT", Hex(0x9AD8FF), Hex(0x2A6AD8), kBlue); });
    t.Add("GO_TragetHit_Perfect", 150, 45, [] { return BigWord(150, 45, "PERFECT", Hex(0xFFF2A0), Hex(0xF08A10), kGold); });
    for (int k = 1; k <= 4; ++k)
        t.Add("GO_TragetLine_Light0" + std::to_string(k), 16, 90, [k] {
            Canvas c(16, 90);
            const Mask line = RoundBox(16, 90, 6, 2, 4, 86, 2);
            c.Fill(Blur(Grow(line, k), k), kLight, 0.3f + 0.15f * float(k));
            c.Fill(line, kWhite);
            return c;
        });
    t.Add("GO_btn_stop", 195, 195, [] {
        return RoundButton(195, 195, kRed, [](Canvas& c, float cx, float cy, float r) {
            const Mask octagon = Polygon(c.Width(), c.Height(), [&] {
                std::vector<Point> p;
                for (int i = 0; i < 8; ++i)
                {
                    const float a = kTexturePi / 8 + float(i) * kTexturePi / 4;
                    p.push_back({cx + std::cos(a) * r * 0.7f, cy + std::sin(a) * r * 0.7f});
                }
                return p;
            }());
            c.Fill(Grow(octagon, 2), kWhite);
            c.Fill(octagon, Vertical(Lighter(kRed, 0.2f), Darker(kRed, 0.2f), cy - r, cy + r));
        });
    });
    t.Add("GO_btn_Stopword", 80, 30, [] { return BigWord(80, 30, "STOP", kWhite, Hex(0xDDE4F0), kRed); });
    t.Add("GO_Perfect", 110, 30, [] { return BigWord(110, 30, "PERFECT", Hex(0xFFF2A0), Hex(0xF08A10), kGold); });
    t.Add("GO_ReadyStart_up", 30, 30, [] {
        Canvas c(30, 30);
        Pointer(c, 15, 15, 11, 0, -1, kGold);
        return c;
    });
    t.Add("GO_ReadyStart_down", 30, 30, [] {
        Canvas c(30, 30);
        Pointer(c, 15, 15, 11, 0, 1, kGold);
        return c;
    });
    for (int k = 2; k <= 5; ++k)
        t.Add("CD_" + std::to_string(k), 120, 120, [k] {
            return BigWord(120, 120, std::to_string(k - 1), Hex(0xFFFFFF), Hex(0xFFC83A), kOrange);
        });
    t.Add("CD_go", 160, 120, [] { return BigWord(160, 120, "GO!", Hex(0xC8FF9A), Hex(0x2AB83A), kGreen); });
    // Watching a race.
    t.Add("GO_last_m_box", 150, 53, [] { return Button(150, 53, "LAST 400M", kPurple); });
    AddLight(t, "GO_last_m_box_light", 150, 53);
    // The number bar draws a runner's plate and then its gate number at the
    // same point: the number's tile takes the plate's left end, the plate
    // says whose runner it is in the rest.
    t.Add("RB_CPU", 110, 60, [] { return NumberBarPlate("CPU", kGrey, kWhite); });
    t.Add("RB_Me", 110, 60, [] { return NumberBarPlate("YOU", kGold, kInk); });
    t.Add("RB_Other", 110, 60, [] { return NumberBarPlate("RIVAL", kBlue, kWhite); });
    static const Color kGate[8] = {kWhite, kInk, kRed, kBlue, Hex(0xF2D22A), kGreen, kOrange, Hex(0xE860A8)};
    for (int k = 1; k <= 8; ++k)
        t.Add("RB_no" + std::to_string(k), 110, 60, [k] {
            Canvas c(110, 60);
            const Color base = kGate[k - 1];
            const Mask tile = RoundBox(110, 60, kNumberTileLeft, 6, kNumberTileWidth, 48, 8);
            c.Fill(Grow(tile, 2), kGold);
            c.Fill(tile, Vertical(Lighter(base, 0.15f), Darker(base, 0.15f), 6, 54));
            Words(c, std::to_string(k), kNumberTileLeft, 6, kNumberTileWidth, 48, 34, k == 1 || k == 5 ? kInk : kWhite,
                  k == 1 || k == 5 ? kWhite : kInk);
            return c;
        });
    // Result board and common pieces.
    AddLight(t, "RS_back_light", 120, 85);
    t.Add("RS_bar1", 260, 32, [] { return Bar(260, 32, kNavy); });
    t.Add("RS_photo_cover", 414, 278, [] { return PhotoCover(414, 278, 15, 11, 384, 256); });
    t.Add("RS_result_bg1", 960, 150, [] {
        // The title plate under the race's name.
        Canvas c = BoardCut(960, 150, 1);
        c.Fill(RoundBox(960, 150, 162, 10, 447, 43, 10), Hex(0x10203A));
        c.Fill(Outline(960, 150, [](float x, float y) { return RoundBoxDistance(x, y, 162, 10, 447, 43, 10); }, 1.0f), kGold);
        // The close button has no picture of its own: the board carries it,
        // under its pressed light "RS_back_light" (120 x 85 at (829, 7)).
        Stamp(c, Button(120, 85, "CLOSE", kRed), 829, 7);
        return c;
    });
    t.Add("RS_result_bg2", 960, 51, [] { return BoardCut(960, 51, 2); });
    t.Add("RS_result_bg3", 960, 286, [] { return BoardCut(960, 286, 3); });
    t.Add("RS_result_bar", 946, 48, [] { return Bar(946, 48, kGold); });
    t.Add("RS_result_bar_red", 946, 48, [] { return Bar(946, 48, kRed); });
    t.Add("RS_WIN_sign", 44, 44, [] { return Badge(44, 44, "WIN", kRed); });
    t.Add("RS_new_record", 150, 45, [] { return BigWord(150, 45, "NEW RECORD", Hex(0xFFF2A0), Hex(0xF05A1A), kRed); });
    AddLight(t, "RS_new_record_light", 150, 45);
    t.Add("TR_arrow_up", 24, 30, [] {
        Canvas c(24, 30);
        Arrow(c, 2, 2, 20, 26, 0, -1, kGreen);
        return c;
    });
    t.Add("TR_arrow_down", 24, 30, [] {
        Canvas c(24, 30);
        Arrow(c, 2, 2, 20, 26, 0, 1, kRed);
        return c;
    });
    t.Add("SH_x2", 80, 60, [] {
        Canvas c(80, 60);
        Star(c, 40, 30, 28, kGold);
        Words(c, "x2", 14, 12, 52, 36, 26, kWhite, kRed);
        return c;
    });
    t.Add("RD_change_btn", 40, 42, [] {
        Canvas c = Button(40, 42, "", kTeal);
        Arrow(c, 8, 6, 24, 14, 1, 0, kWhite);
        Arrow(c, 8, 22, 24, 14, -1, 0, kWhite);
        return c;
    });
    AddLight(t, "RD_change_btn_light", 40, 42);
    // The jockey choice's marks: a star for each grade point, and for each
    // running style the stable's sign, whole where the jockey is rated 2 in
    // it and half where 1.
    t.Add("RD_rider_star", 24, 24, [] {
        Canvas c(24, 24);
        Star(c, 12, 12.5f, 11, kGold);
        return c;
    });
    t.Add("RD_rider_style", 26, 26, [] { return StyleSign(26, false); });
    t.Add("RD_rider_style_half", 26, 26, [] { return StyleSign(26, true); });
    t.Add("MM_BG", 960, 90, [] { return MiniMapBackground(960, 90); });
    // A runner's marker and its gate number are drawn at one point, the
    // mark in the picture's left 24 columns: the map stands a runner far
    // behind at its right end 20 units further right than the picture's
    // width allows, so the picture's last 20 columns are clear.
    const auto onMarkerPicture = [](const Canvas& mark) {
        Canvas c(kMiniMapMarkerWidth, 24);
        Stamp(c, mark, 0, 0);
        return c;
    };
    const auto marker = [onMarkerPicture](const Color& base) {
        return [base, onMarkerPicture] {
            Canvas c(24, 24);
            Pointer(c, 12, 12, 10, -1, 0, base);
            return onMarkerPicture(c);
        };
    };
    t.Add("MM_CPU", kMiniMapMarkerWidth, 24, marker(kGrey));
    t.Add("MM_Mine", kMiniMapMarkerWidth, 24, marker(kGold));
    t.Add("MM_OtherP", kMiniMapMarkerWidth, 24, marker(kBlue));
    t.Add("MM_Line", 2, 60, [] {
        Canvas c(2, 60);
        c.Fill(Full(2, 60), WithAlpha(kWhite, 0.7f));
        return c;
    });
    static const int kMetres[13] = {100, 200, 400, 600, 800, 1000, 1200, 1400, 1600, 1800, 2000, 2200, 2400};
    for (int k = 1; k <= 13; ++k)
        t.Add("MM_Distance" + std::to_string(k), 36, 14, [k] {
            Canvas c(36, 14);
            c.Fill(RoundBox(36, 14, 0, 0, 36, 14, 4), WithAlpha(kNavyDark, 0.8f));
            TextStyle style;
            style.pixelSize = 11;
            c.Fill(Text(36, 14, std::to_string(kMetres[k - 1]), 0, 0, 36, 14, style), kWhite);
            return c;
        });
    for (int k = 1; k <= 8; ++k)
        t.Add("MM_No" + std::to_string(k), kMiniMapMarkerWidth, 24, [k, onMarkerPicture] {
            return onMarkerPicture(Badge(24, 24, std::to_string(k),
                                         kGate[k - 1].r > 0.9f && kGate[k - 1].g > 0.9f ? kGrey : kGate[k - 1]));
        });
    for (int level = 0; level < 3; ++level)
        for (int k = 1; k <= 8; ++k)
            t.Add(std::string("MM_OnFire") + char('A' + level) + "0" + std::to_string(k), 140, 48,
                  [level, k] { return Flame(140, 48, level, k); });
    static const char* const kGrades[4][2] = {{"RD_icon_GIII", "G III"}, {"RD_icon_GII", "G II"}, {"RD_icon_GI", "G I"}, {"RD_icon_INTER", "INTL"}};
    for (int k = 0; k < 4; ++k)
        t.Add(kGrades[k][0], 150, 45, [k] { return Plate(150, 45, kGrades[k][1], k == 3 ? kPurple : Mix(kGrey, kGold, float(k) / 2.0f), kWhite); });
    // Connect and loading bars.
    t.Add("TB_transfer", 400, 60, [] {
        Canvas c = Board(400, 60);
        Words(c, "CONNECTING...", 70, 6, 310, 48, 26, kWhite);
        return c;
    });
    t.Add("TB_transfer_arrow", 48, 48, [] { return Spinner(48, 48); });
    t.Add("LB_loading", 400, 60, [] {
        Canvas c = Board(400, 60);
        Words(c, "LOADING...", 20, 6, 360, 48, 26, kWhite);
        return c;
    });
}

void AddMessageBox(Table& t)
{
    t.Add("MB_box", 830, 170, [] { return Board(830, 170); });
    AddButton(t, "MB_Back_box", 125, 53, "CLOSE", kRed);
    AddButton(t, "MB_Next_box", 125, 53, "NEXT", kGreen);
    AddButton(t, "MB_Prev_box", 125, 53, "BACK", kBlue);
    t.Add("MB_YesNo_box", 287, 53, [] {
        Canvas c(287, 53);
        Stamp(c, Button(140, 53, "YES", kGreen), 3, 0);
        Stamp(c, Button(140, 53, "NO", kRed), 147, 0);
        return c;
    });
    AddLight(t, "MB_Back_Next_Prev_box_light", 125, 53);
    AddLight(t, "MB_YesNo_Yes_light", 140, 53);
    AddLight(t, "MB_YesNo_No_light", 140, 53);
    for (int k = 1; k <= 6; ++k)
        t.Add("MB_Girl" + std::to_string(k), 150, 200, [k] { return Person(150, 200, k, false); });
    for (int k = 1; k <= 5; ++k)
        t.Add("MB_Trainer" + std::to_string(k), 150, 200, [k] { return Person(150, 200, k, true); });
    t.Add("Logo2", 512, 160, [] { return Logo(512, 160, false); });
    t.Add("icon_512x512", 512, 512, [] { return Logo(512, 512, true); });
}

// The names of the two balances that the menu screens write in their
// right-hand column (the diamonds' number at (865, 460), the credits' at
// (865, 531), 83 x 26): a line above each, an icon and its word, in the
// picture of the column that lies at (columnLeft, 0).
void BalanceLabels(Canvas& c, int columnLeft)
{
    const int w = c.Width(), h = c.Height();
    const float left = 866 - float(columnLeft);
    const auto label = [&](float top, const char* word, bool diamond) {
        const float cx = left + 9, cy = top + 9;
        if (diamond)
        {
            const Mask gem = Polygon(w, h, {{cx, cy - 8}, {cx + 7, cy}, {cx, cy + 8}, {cx - 7, cy}});
            c.Fill(Grow(gem, 1), kInk);
            c.Fill(gem, Vertical(Hex(0xC8F4FF), Hex(0x3AB0E8), cy - 8, cy + 8));
        }
        else
        {
            c.Fill(Circle(w, h, cx, cy, 8), kGoldDark);
            c.Fill(Circle(w, h, cx, cy, 6.5f), Vertical(Lighter(kGold, 0.3f), kGold, cy - 7, cy + 7));
            c.Fill(Outline(
                       w, h, [=](float x, float y) { return CircleDistance(x, y, cx, cy, 4); }, 0.6f),
                   WithAlpha(kGoldDark, 0.8f));
        }
        Words(c, word, left + 20, top, 68, 18, 12, kGold);
    };
    label(440, "DIAMONDS", true);
    label(511, "CREDITS", false);
}

void AddStableScreen(Table& t)
{
    // The screens that draw these bars draw no Back button of their own:
    // its face is the bar's, in the column's top slot (866, 13) less the
    // bar's place (856, 0); the screens light it when pressed.
    t.Add("PU_list_bar", 104, 571, [] {
        Canvas c(104, 571);
        const Mask bar = RoundBox(104, 571, 0, -20, 104, 591, 16);
        c.Fill(bar, Horizontal(kNavyDark, kNavy, 0, 104));
        c.Fill(RoundBox(104, 571, 0, 0, 4, 571, 0), kGold);
        c.Grain(0.06f, 2, 21);
        Stamp(c, Button(90, 54, "BACK", kRed), 10, 13);
        BalanceLabels(c, 856);
        return c;
    });
    t.Add("PU_list_bar2", 104, 571, [] {
        Canvas c(104, 571);
        c.Fill(RoundBox(104, 571, 0, -20, 104, 591, 16), Horizontal(Hex(0x22385F), Hex(0x2E4A7A), 0, 104));
        c.Fill(RoundBox(104, 571, 0, 0, 4, 571, 0), kGold);
        Stamp(c, Button(90, 54, "BACK", kRed), 10, 13);
        return c;
    });
    t.Add("PU_logo_bar", 960, 69, [] {
        Canvas c(960, 69);
        c.Fill(Full(960, 69), Vertical(kNavy, kNavyDark, 0, 69));
        c.Fill(RoundBox(960, 69, 0, 0, 960, 4, 0), kGold);
        c.Grain(0.05f, 3, 22);
        // The ad banner covers the bar's middle from x 160 (it stands 640
        // wide at the bottom centre): the mark and its two words keep left
        // of it.
        Stamp(c, Logo(62, 62, false), 8, 5);
        Words(c, "DERBY", 70, 8, 84, 28, 22, kGold);
        Words(c, "STABLE", 70, 34, 84, 28, 20, kGold);
        return c;
    });
    // Both button columns' background, with the buttons' faces on it (the
    // screen draws only their lights and dark covers): the action column
    // at x 738, the right-hand column at x 866, in screen units less the
    // picture's place (739, 0).
    t.Add("HI_bg02", 221, 571, [] {
        Canvas c(221, 571);
        c.Fill(RoundBox(221, 571, 0, 0, 240, 571, 20), Horizontal(WithAlpha(kNavyDark, 0.7f), WithAlpha(kNavy, 0.9f), 0, 221));
        c.Fill(RoundBox(221, 571, 0, 0, 3, 571, 0), kGold);
        const struct
        {
            const char* label;
            int x, y, w, h;
            Color colour;
        } faces[] = {{"RACE", 738, 13, 112, 70, kRed},      {"DETAIL", 738, 106, 112, 70, kBlue},
                     {"TRAIN", 738, 199, 112, 70, kGreen},  {"EQUIP", 738, 291, 112, 70, kBlue},
                     {"BUY", 738, 384, 112, 70, kGold},     {"RETIRE", 738, 477, 112, 70, kBlue},
                     {"RECORD", 866, 13, 90, 54, kBlue},    {"SETUP", 866, 145, 90, 54, kBlue},
                     {"INFO", 866, 211, 90, 54, kBlue}};
        for (const auto& face : faces)
            Stamp(c, Button(face.w, face.h, face.label, face.colour), face.x - 739, face.y);
        BalanceLabels(c, 739);
        return c;
    });
    t.Add("SI_btn_QUESTION", 96, 60, [] { return Button(96, 60, "?", kBlue); });
    static const char* const kDarkButtons[] = {"HI_btn_dark02", "HI_btn_dark03", "HI_btn_dark04", "HI_btn_dark05", "HI_btn_dark06"};
    // The covers of the detail, train, equip, race and retire buttons.
    static const char* const kDarkLabels[] = {"DETAIL", "TRAIN", "EQUIP", "RACE", "RETIRE"};
    for (int k = 0; k < 5; ++k)
        t.Add(kDarkButtons[k], 108, 66, [k] { return Dark(Button(108, 66, kDarkLabels[k], kBlue)); });
    AddLight(t, "HI_btn_selecting_light", 122, 80);
    AddLight(t, "HI_btn_NOTICE_frame_light", 100, 62);
    t.Add("HI_tag", 150, 40, [] { return Plate(150, 40, "", kCream); });
    t.Add("HI_tag_arrow", 16, 16, [] {
        Canvas c(16, 16);
        c.Fill(Polygon(16, 16, {{2, 0}, {14, 0}, {8, 14}}), kCream);
        return c;
    });
    t.Add("ingame_ad", 500, 340, [] { return Advert(500, 340); });
    AddLight(t, "HI_bottom_button_light", 92, 56);
    AddLight(t, "HI_button_light", 110, 68);
    AddLight(t, "HI_button_name_light", 40, 38);
    t.Add("HI_diamond_refresh_bth", 96, 62, [] {
        Canvas c = Button(96, 62, "", kTeal);
        c.Fill(Polygon(96, 62, {{48, 10}, {66, 31}, {48, 52}, {30, 31}}), Vertical(Hex(0xC8F4FF), Hex(0x3AB0E8), 10, 52));
        return c;
    });
    AddLight(t, "HI_diamond_refresh_bth_light", 96, 62);
    t.Add("HI_diamond_refresh_frame", 102, 70, [] {
        Canvas c(102, 70);
        c.Fill(Outline(102, 70, [](float x, float y) { return RoundBoxDistance(x, y, 3, 3, 96, 64, 14); }, 2.0f), kGold);
        c.Glow(Outline(102, 70, [](float x, float y) { return RoundBoxDistance(x, y, 3, 3, 96, 64, 14); }, 1.0f), 3, kLight);
        return c;
    });
    for (const char* name : {"HL_open_board_light", "HL_left_btn_light", "HL_right_btn_light", "HL_L_btn_light",
                             "HL_R_btn_light", "HL_select_UP_btn_light", "HL_select_DOWN_btn_light"})
    {
        const std::string n = name;
        const int w = n.find("open") != std::string::npos ? 110 : n.find("select") != std::string::npos ? 75 : n.find("left") != std::string::npos || n.find("right") != std::string::npos ? 80 : 87;
        const int h = n.find("left") != std::string::npos || n.find("right") != std::string::npos ? 36 : n.find("open") != std::string::npos ? 68 : 42;
        AddLight(t, n, w, h);
    }
    AddLight(t, "LO_flag_arrow_L_light", 28, 106);
    AddLight(t, "LO_flag_arrow_R_light", 28, 106);
    AddLight(t, "LO_flag_confirm_btn_light", 98, 58);
    AddLight(t, "TR_train_button_light", 284, 63);
    AddLight(t, "EQ_train_button_light", 280, 104);
    // Horse list.
    t.Add("HL_board", 376, 484, [] { return HorseListBoard(376, 484); });
    AddLight(t, "HL_board_light", 340, 36);
    t.Add("HL_horse_box", 334, 42, [] {
        Canvas c(334, 42);
        const Mask row = RoundBox(334, 42, 1, 1, 332, 40, 8);
        // Light, for the screen writes the horse counter on it in dark blue.
        c.Fill(row, Vertical(Hex(0xEEF2FA), Hex(0xB8C6E0), 0, 42));
        c.Fill(Outline(334, 42, [](float x, float y) { return RoundBoxDistance(x, y, 1, 1, 332, 40, 8); }, 0.8f), kGold);
        c.Gloss(row, 0.2f);
        return c;
    });
    t.Add("HL_horse_box_arrow", 20, 30, [] {
        Canvas c(20, 30);
        Pointer(c, 10, 15, 9, 1, 0, kGold);
        return c;
    });
    t.Add("HL_horse_box_arrow2", 20, 30, [] {
        Canvas c(20, 30);
        Pointer(c, 10, 15, 9, 1, 0, kWhite);
        return c;
    });
    AddButton(t, "HL_L_btn", 87, 42, "PREV", kBlue);
    AddButton(t, "HL_R_btn", 87, 42, "NEXT", kBlue);
    AddArrowButton(t, "HL_left_btn", 80, 36, -1, 0, kTeal);
    AddArrowButton(t, "HL_right_btn", 80, 36, 1, 0, kTeal);
    AddArrowButton(t, "HL_select_UP_btn", 75, 42, 0, -1, kGreen);
    AddArrowButton(t, "HL_select_DOWN_btn", 75, 42, 0, 1, kOrange);
    for (int k = 1; k <= 8; ++k)
    {
        const auto icon = [k](int w, int h) {
            Canvas c(w, h);
            c.Fill(RoundBox(w, h, 1, 1, float(w) - 2, float(h) - 2, 6), Vertical(Hex(0x3A5A9A), Hex(0x1A2A50), 0, float(h)));
            Food(c, k - 1, float(w) * 0.5f, float(h) * 0.5f, std::min(w, h) * 0.36f);
            return c;
        };
        t.Add("TR_icon_food" + std::to_string(k), 34, 30, [icon] { return icon(34, 30); });
        t.Add("TR_icon_food" + std::to_string(k) + "_dark", 28, 26, [icon] { return Dark(icon(28, 26)); });
    }
    for (int k = 1; k <= 6; ++k)
    {
        const auto icon = [k](int w, int h) {
            Canvas c(w, h);
            c.Fill(RoundBox(w, h, 1, 1, float(w) - 2, float(h) - 2, 6), Vertical(Hex(0x4A7A3A), Hex(0x24501A), 0, float(h)));
            Training(c, k - 1, float(w) * 0.5f, float(h) * 0.5f, std::min(w, h) * 0.36f);
            return c;
        };
        t.Add("TR_icon_train" + std::to_string(k), 34, 30, [icon] { return icon(34, 30); });
        t.Add("TR_icon_train" + std::to_string(k) + "_dark", 28, 26, [icon] { return Dark(icon(28, 26)); });
    }
    // Detail window.
    // The windows' title bands are left blank: the screen writes the
    // horse's name across them. The detail pages carry the two page tabs
    // the screen switches on a press (122 and 210, 494; 86 x 37), the
    // shown one lit.
    const auto pageTabs = [](Canvas& c, int shown) {
        const char* const names[] = {"PROFILE", "RECORD"};
        for (int i = 0; i < 2; ++i)
        {
            const float left = 122 + 88 * float(i);
            const Mask tab = RoundBox(344, 540, left, 494, 86, 37, 7);
            c.Fill(tab, Vertical(Lighter(kTeal, i == shown ? 0.25f : -0.0f), Darker(kTeal, i == shown ? 0.1f : 0.5f), 494, 531));
            Words(c, names[i], left, 494, 86, 37, 14, i == shown ? kWhite : kGrey);
        }
    };
    t.Add("HI_info1_bg", 344, 540, [pageTabs] {
        Canvas c = DockedBoard(344, 540);
        DetailRows(c);
        NameBand(c);
        pageTabs(c, 0);
        return c;
    });
    t.Add("HI_info2_bg", 344, 540, [pageTabs] {
        // The record page's captions: the placings above their counts, the
        // class tabs (their counts at the right of each), the list's rows.
        Canvas c = DockedBoard(344, 540);
        NameBand(c);
        static const char* const kPlaces[] = {"1st", "2nd", "3rd", "Out"};
        static const char* const kTabs[] = {"INT", "GI", "GII", "GIII"};
        const float places[] = {4, 84, 159, 233};
        for (int i = 0; i < 4; ++i)
        {
            Words(c, kPlaces[i], places[i], 61, 34, 26, 15, kGold);
            const float left = 4 + 75 * float(i);
            const Mask tab = RoundBox(344, 540, left + 1, 93, 73, 47, 7);
            c.Fill(tab, Vertical(Lighter(kPurple, 0.2f), Darker(kPurple, 0.3f), 93, 140));
            c.Gloss(tab, 0.2f);
            Words(c, kTabs[i], left + 3, 93, 38, 47, 16, kWhite);
        }
        for (int row = 0; row < 9; ++row)
        {
            const float top = 140 + 33 * float(row);
            c.Fill(RoundBox(344, 540, 6, top + 1, 332, 31, 5), WithAlpha(kWhite, row % 2 == 0 ? 0.1f : 0.05f));
        }
        pageTabs(c, 1);
        return c;
    });
    t.Add("HI_info3_bg", 344, 540, [pageTabs] {
        // The championship page: the two version tabs, the five by four
        // cells the counts are written in, the total's box.
        Canvas c = DockedBoard(344, 540);
        NameBand(c);
        const char* const tabs[] = {"MY CUP", "AI CUP"};
        for (int i = 0; i < 2; ++i)
        {
            const Mask tab = RoundBox(344, 540, 5 + 150 * float(i), 61, 145, 68, 10);
            c.Fill(tab, Vertical(Lighter(kTeal, 0.2f), Darker(kTeal, 0.3f), 61, 129));
            c.Gloss(tab, 0.25f);
            Words(c, tabs[i], 5 + 150 * float(i), 61, 145, 68, 26, kWhite);
        }
        for (int col = 0; col < 5; ++col)
            for (int row = 0; row < 4; ++row)
                c.Fill(RoundBox(344, 540, 5 + 61 * float(col), 170 + 77 * float(row), 38, 52, 6),
                       WithAlpha(kWhite, 0.1f));
        c.Fill(RoundBox(344, 540, 6, 454, 124, 26, 6), WithAlpha(kWhite, 0.1f));
        pageTabs(c, 1);
        return c;
    });
    t.Add("HI_info1_bar1", 170, 20, [] { return Bar(170, 20, kOrange); });
    t.Add("HI_info1_bar2", 170, 20, [] { return Bar(170, 20, kGreen); });
    t.Add("HI_info1_bar3_5", 170, 20, [] { return Bar(170, 20, kBlue); });
    t.Add("HI_info1_bar4", 170, 20, [] { return Bar(170, 20, kPurple); });
    t.Add("HI_info1_style_sign", 25, 25, [] { return StyleSign(25, false); });
    t.Add("HI_info1_style_sign_half", 25, 25, [] { return StyleSign(25, true); });
    AddArrowButton(t, "HI_info2_left_btn", 57, 30, -1, 0, kBlue);
    AddArrowButton(t, "HI_info2_right_btn", 57, 30, 1, 0, kBlue);
    // A class tab not chosen is veiled: its caption (the board's) and its
    // count (drawn over the veil) stay readable.
    for (const char* name : {"HI_info2_NOT_GI", "HI_info2_NOT_GII", "HI_info2_NOT_GIII", "HI_info2_NOT_INT"})
        t.Add(name, 75, 50, [] {
            Canvas c(75, 50);
            c.Fill(RoundBox(75, 50, 1, 1, 73, 47, 7), WithAlpha(kInk, 0.55f));
            return c;
        });
    AddButton(t, "HI_info3_btn", 90, 35, "CUPS", kTeal);
    // The version tab not shown is veiled over the board's own tab.
    for (const char* name : {"HI_info3_NOT_AI", "HI_info3_NOT_self"})
        t.Add(name, 145, 68, [] {
            Canvas c(145, 68);
            c.Fill(RoundBox(145, 68, 0, 0, 145, 68, 10), WithAlpha(kInk, 0.55f));
            return c;
        });
    // Each switch is labelled with the page it leads to: the record page
    // shows info3_btn_info2, the championship page info2_btn_info3.
    AddButton(t, "HI_info2_btn_info3", 83, 30, "RECORD", kTeal);
    AddButton(t, "HI_info3_btn_info2", 83, 30, "CUPS", kTeal);
    AddLight(t, "HI_page2_btn_light", 83, 30);
    t.Add("HI_info_star", 20, 20, [] {
        Canvas c(20, 20);
        Star(c, 10, 10.5f, 9, kGold);
        return c;
    });
    // The field a new name is typed in, over the window's name band left
    // of the rename button (2 to 256, 14 to 50).
    t.Add("HI_name_field", 254, 36, [] { return NameField(254, 36); });
    t.Add("HI_button_name", 40, 38, RenameButton);
    // Training and equipment.
    // The training pages: the two tabs the screen writes on, and the rows
    // where its press light lies (16, 135 + 73 per row; 284 x 63), each
    // with its item's picture left of the label the screen writes. The
    // second page's fifth row (the special item) has its picture drawn by
    // the screen.
    const auto trainPage = [](int page) {
        Canvas c = Board(344, 570, " ");
        NameBand(c);
        for (int tab = 0; tab < 2; ++tab)
        {
            const Mask box = RoundBox(344, 570, 10 + 147 * float(tab), 60, 135, 48, 8);
            c.Fill(box, WithAlpha(kWhite, tab + 1 == page ? 0.22f : 0.08f));
            c.Fill(Outline(344, 570, [tab](float x, float y) { return RoundBoxDistance(x, y, 10 + 147 * float(tab), 60, 135, 48, 8); }, 0.6f),
                   WithAlpha(kGold, 0.6f));
        }
        // Page 1: carrot, gallop in pairs, grazing, barrier trial; page 2:
        // the four gallops and runs.
        const int kinds[2][4][2] = {{{0, 0}, {1, 0}, {0, 1}, {1, 5}}, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}};
        // The trainer's message is written in black below the first page's
        // rows: a light card under it.
        if (page == 1)
        {
            const Mask card = RoundBox(344, 570, 18, 440, 280, 104, 8);
            c.Fill(card, Vertical(kCream, Darker(kCream, 0.12f), 440, 544));
            c.Fill(Outline(344, 570, [](float x, float y) { return RoundBoxDistance(x, y, 18, 440, 280, 104, 8); }, 0.6f), kGold);
        }
        const int rows = page == 1 ? 4 : 5;
        for (int row = 0; row < rows; ++row)
        {
            const float top = 135 + 73 * float(row);
            const Mask box = RoundBox(344, 570, 16, top, 284, 63, 6);
            c.Fill(box, WithAlpha(kWhite, 0.08f));
            c.Fill(Outline(344, 570, [top](float x, float y) { return RoundBoxDistance(x, y, 16, top, 284, 63, 6); }, 0.5f),
                   WithAlpha(kGold, 0.35f));
            if (row == 4)
                continue;
            const int* kind = kinds[page - 1][row];
            if (kind[0] == 0)
                Food(c, kind[1], 70, top + 31.5f, 22);
            else
                Training(c, kind[1], 70, top + 31.5f, 22);
        }
        return c;
    };
    t.Add("TR_train_bg_P1", 344, 570, [trainPage] { return trainPage(1); });
    t.Add("TR_train_bg_P2", 344, 570, [trainPage] { return trainPage(2); });
    t.Add("TR_train_bar", 160, 32, [] { return Bar(160, 32, kGreen); });
    t.Add("TR_train_bar2", 240, 32, [] { return Bar(240, 32, kOrange); });
    t.Add("TR_train_bar3", 240, 32, [] { return Bar(240, 32, kBlue); });
    for (int k = 3; k <= 8; ++k)
        t.Add("TR_train_food" + std::to_string(k), 100, 70, [k] {
            Canvas c(100, 70);
            c.Fill(RoundBox(100, 70, 2, 2, 96, 66, 10), Vertical(Hex(0x6A4A2A), Hex(0x3A2614), 0, 70));
            c.Grain(0.15f, 2, uint32_t(k));
            Food(c, k - 1, 50, 36, 24);
            return c;
        });
    t.Add("TR_eating_bar_bg", 200, 24, [] { return BarFrame(200, 24); });
    t.Add("TR_eating_bar", 182, 20, [] { return Bar(182, 20, kGreen, true); });
    t.Add("EQ_item_bg", 344, 560, [] {
        // The four item rows where the screen lights a press (14, 84 /
        // 203 / 321 / 440; 280 x 104), each with its item's picture and
        // name at the left; the screen writes level and price at the right.
        Canvas c = Board(344, 560, " ");
        NameBand(c);
        static const char* const kItems[] = {"Shoes", "Saddle", "Bridle", "Blinkers"};
        const Color tints[] = {kGold, kOrange, kTeal, kPurple};
        const float tops[] = {84, 203, 321, 440};
        for (int i = 0; i < 4; ++i)
        {
            const float top = tops[i];
            c.Fill(RoundBox(344, 560, 14, top, 280, 104, 8), WithAlpha(kWhite, 0.08f));
            c.Fill(Outline(344, 560, [top](float x, float y) { return RoundBoxDistance(x, y, 14, top, 280, 104, 8); }, 0.5f),
                   WithAlpha(kGold, 0.35f));
            Horseshoe(c, 52, top + 52, 26, tints[i]);
            Words(c, kItems[i], 84, top, 100, 104, 18, kWhite);
        }
        return c;
    });
    // Flag picker.
    for (int side = 0; side < 2; ++side)
        t.Add(side == 0 ? "LO_flag_arrow_L" : "LO_flag_arrow_R", 28, 106, [side] {
            Canvas c = Button(28, 106, "", kBlue, 0.45f);
            Pointer(c, 14, 53, 9, side == 0 ? -1 : 1, 0, kWhite);
            return c;
        });
    // The band carries the screen's own "select your region" line.
    t.Add("LO_flag_box", 448, 260, [] { return Board(448, 260, " "); });
    // Blank: the screen writes its "OK" on it.
    AddButton(t, "LO_flag_confirm_btn", 98, 58, "", kGreen);
    // A frame holds a flag (at 24, 8 in it) and, under the flag, the
    // country's name (the screen writes it 64 to 92 down the frame): the
    // frame's foot runs below the name, not through it.
    t.Add("LO_flag_frame", 128, 100, [] {
        Canvas c(128, 100);
        c.Fill(Outline(128, 100, [](float x, float y) { return RoundBoxDistance(x, y, 4, 4, 120, 92, 8); }, 2.5f), kGold);
        return c;
    });
    AddLight(t, "LO_flag_selected_light", 128, 100);
    t.Add("HI_icon_hand", 64, 64, [] {
        Canvas c(64, 64);
        Hand(c, 34, 34, 26, Hex(0xF5CFA8));
        return c;
    });
    t.Add("HI_icon_love", 64, 64, [] {
        Canvas c(64, 64);
        Heart(c, 32, 32, 24, Hex(0xF0385A));
        return c;
    });
    static const Color kTags[4] = {kRed, kOrange, kGreen, kBlue};
    for (int k = 1; k <= 4; ++k)
        t.Add("HI_number_tag" + std::to_string(k), 28, 28, [k] { return Badge(28, 28, std::to_string(k), kTags[k - 1]); });
    for (int k = 1; k <= 24; ++k)
        t.Add("flag_" + std::to_string(k), 80, 54, [k] { return Flag(80, 54, k); });
}

void AddCoatsAndSilks(Table& t)
{
    for (int k = 1; k <= 12; ++k)
    {
        const std::string two = (k < 10 ? "0" : "") + std::to_string(k);
        t.Add("Horse0" + two, 128, 128, [k] { return Coat(k); }, true);
        t.Add("IR_HPHorseBody" + std::to_string(k), 128, 128, [k] { return Coat(k); }, true);
    }
    t.Add("Cloth_02", 128, kClothHeight, [] { return SaddleCloth(); }, true);
    for (int k = 1; k <= 8; ++k)
        t.Add("Cloth_No" + std::to_string(k), 128, kClothHeight, [k] { return NumberCloth(k); }, true);
    for (int k = 1; k <= 9; ++k)
        t.Add("Object_00" + std::to_string(k), 128, 128, [k] { return Overlay(k); }, true);
    for (int k = 1; k <= 6; ++k)
    {
        t.Add("HorseHair" + std::to_string(k), 64, 64, [k] { return Hair(k, false); }, true);
        t.Add("IR_HorseHair" + std::to_string(k), 128, 128, [k] { return Hair(k, true); }, true);
    }
    t.Add("Horse_Shadow1", 64, 64, [] { return ShadowBlob(64, 64); });
    t.Add("trainer", 128, 128, [] { return TrainerSuit(); }, true);
    t.Add("Rd_Layer0", 128, 128, [] { return RiderLayer(); }, true);
    t.Add("Cap0", 64, 128, [] { return SilkGround(64, 128, 1); }, true);
    t.Add("Body0", 128, 64, [] { return SilkGround(128, 64, 2); }, true);
    t.Add("Sleeve0", 64, 64, [] { return SilkGround(64, 64, 3); }, true);
    const SilkPatterns& patterns = SilkPatternStyles();
    const struct
    {
        char part;
        const char* word;
        int w, h;
    } kParts[] = {{'C', "Cap", 64, 128}, {'B', "Body", 128, 64}, {'S', "Sleeve", 64, 64}};
    for (const auto& part : kParts)
        for (int layer = 1; layer <= 2; ++layer)
            for (int style : layer == 1 ? patterns.withFirst : patterns.withSecond)
            {
                const char p = part.part;
                const int w = part.w, h = part.h;
                t.Add(std::string(part.word) + std::to_string(style) + "-" + std::to_string(layer), w, h,
                      [=] { return SilkPattern(p, w, h, style, layer); }, true);
            }
}

void AddProfileScreen(Table& t)
{
    t.Add("SH_back_button_light", 100, 62, [] { return Light(100, 62); });
    t.Add("UD_bg", 856, 571, [] {
        Canvas c(856, 571);
        c.Fill(Full(856, 571), Radial(Hex(0x2A4A80), kNavyDark, 420, 200, 700));
        c.Grain(0.04f, 4, 31);
        for (int k = 0; k < 8; ++k)
            c.Fill(Shape(856, 571, [k](float x, float y) { return std::fabs(y - 60 - float(k) * 70 - std::sin(x * 0.01f + float(k)) * 12) - 0.7f; }),
                   WithAlpha(kWhite, 0.05f));
        // The main page's buttons whose words the screen writes: the four
        // championship pages and the world ranking.
        for (int k = 0; k < 4; ++k)
            Stamp(c, Button(219, 59, "", kBlue), 603, 37 + 70 * k);
        Stamp(c, Button(186, 54, "", kPurple), 34, 341);
        // The heads of the two career rows' columns (the figures' cells from
        // x 222, 75 apart, the first row at y 407): wins by race class,
        // then the places.
        static const char* const kHeads[8] = {"INT", "G I", "G II", "G III", "1st", "2nd", "3rd", "Unplaced"};
        for (int k = 0; k < 8; ++k)
            Words(c, kHeads[k], 222.0f + 75.0f * float(k), 372, 70, 28, 15, kGold);
        return c;
    });
    // The friend box drawn at (542, 43): the screen writes its title and
    // label in the player's language, and its close, field and OK hit
    // areas lie at these places on it.
    t.Add("UD_add_fds_box", 290, 290, [] {
        Canvas c = Board(290, 290);
        Stamp(c, Button(40, 40, "X", kRed), 242, 28);
        Stamp(c, Bar(257, 38, kNavyDark), 25, 136);
        Stamp(c, Button(98, 58, "OK", kGreen), 75, 208);
        return c;
    });
    AddLight(t, "UD_add_fds_box_OK_light", 98, 58);
    t.Add("UD_button_name", 40, 38, RenameButton);
    // The field a new owner name is typed in (232 to 514, 43 to 79),
    // left of the name button.
    t.Add("UD_name_field", 282, 36, [] { return NameField(282, 36); });
    t.Add("UD_button_name_light_frame", 44, 42, [] { return Light(44, 42); });
    t.Add("UD_button_name_light", 40, 38, [] { return Light(40, 38); });
    // Two columns of race rows, 42 apart, from x 17 and 433.
    t.Add("UD_ranking2_bar", 398, 40, [] { return TextRowBar(398, 40); });
    // The race class tabs (international, G I, G II, G III), 205 apart from
    // x 18: lit on the board's top piece, these veil the ones not chosen.
    for (int k = 1; k <= 4; ++k)
        t.Add("UD_ranking2_btn" + std::to_string(k) + "_dark", 199, 70, [k] { return Dark(RaceClassTab(k)); });
    AddButton(t, "UD_btn_REFRESH", 96, 60, "REFRESH", kTeal);
    AddButton(t, "UD_btn_FB", 96, 60, "SHARE", kBlue);
    AddButton(t, "UD_btn_FB_logout", 96, 60, "LOG OUT", kGrey);
    AddLight(t, "UD_btn_light_frame", 102, 66);
    for (int k = 1; k <= 3; ++k)
        t.Add("UD_Friend_bg" + std::to_string(k), 856, k == 1 ? 92 : k == 2 ? 46 : 80, [k] {
            Canvas c = BoardCut(856, k == 1 ? 92 : k == 2 ? 46 : 80, k);
            if (k == 1)
                TitlePlaque(c);
            // The races column of a friend's row (684, 98 + 46 r) is grey.
            if (k == 2)
                CellWell(c, 686, 5, 76, 36);
            return c;
        });
    // Switches what a cup-win row's middle shows: race, horse or jockey.
    AddButton(t, "UD_btn_Exchange", 96, 60, "SWITCH", kOrange);
    AddButton(t, "UD_btn_Table", 96, 60, "TABLE", kBlue);
    AddButton(t, "UD_btn_Time", 96, 60, "TIMES", kBlue);
    AddButton(t, "UD_btn_add_fds", 96, 60, "ADD", kGreen);
    AddButton(t, "UD_btn_add_fds2", 96, 60, "INVITE", kGreen);
    AddButton(t, "UD_btn_AI", 96, 60, "AI", kPurple);
    AddButton(t, "UD_btn_Jockey", 96, 60, "JOCKEY", kPurple);
    AddButton(t, "UD_btn_Delete_Fds", 65, 39, "DELETE", kRed);
    AddLight(t, "UD_btn_Delete_Fds_light", 65, 39);
    AddButton(t, "UD_btn_HISTORY", 96, 60, "HISTORY", kBlue);
    AddButton(t, "UD_btn_jockey_AI_CUP", 96, 60, "AI CUPS", kPurple);
    AddButton(t, "UD_btn_jockey_myself_CUP", 96, 60, "MY CUPS", kGreen);
    AddButton(t, "UD_btn_organization", 96, 60, "CLUB", kTeal);
    AddButton(t, "UD_btn_jockey_AIxMyself", 96, 60, "AI x ME", kOrange);
    // The record modes' menu round its six buttons (463 to 844, 173 to 290).
    t.Add("UD_btn_jockey_AIxMyself_box", 414, 170, [] { return Board(414, 170); });
    AddButton(t, "UD_btn_jockey_AI_HORSE", 96, 60, "AI HORSES", kPurple);
    AddButton(t, "UD_btn_jockey_myself_HORSE", 96, 60, "MY HORSES", kGreen);
    AddButton(t, "UD_btn_jockey_AI_TIME", 96, 60, "AI TIMES", kPurple);
    AddButton(t, "UD_btn_jockey_myself_TIME", 96, 60, "MY TIMES", kGreen);
    // The jockey-or-owner switch of the best times: two faces (the screen
    // writes their words), the one not chosen veiled.
    t.Add("UD_ranking2_btn", 410, 85, [] {
        Canvas c = Board(410, 85);
        Stamp(c, Button(193, 66, "", kBlue), 10, 10);
        Stamp(c, Button(193, 66, "", kBlue), 208, 10);
        return c;
    });
    t.Add("UD_ranking2_btn_L_dark", 193, 66, [] { return Dark(Button(193, 66, "", kBlue)); });
    t.Add("UD_ranking2_btn_R_dark", 193, 66, [] { return Dark(Button(193, 66, "", kBlue)); });
    AddArrowButton(t, "UD_ranking_page_L", 57, 44, -1, 0, kBlue);
    AddArrowButton(t, "UD_ranking_page_R", 57, 44, 1, 0, kBlue);
    AddLight(t, "UD_ranking_page_L_light", 57, 44);
    AddLight(t, "UD_ranking_page_R_light", 57, 44);
    // The player's own row, under its texts: a light veil of gold.
    t.Add("UD_ranking_palyer_bar", 826, 44, [] { return OwnRowVeil(826, 44); });
    t.Add("UD_season_palyer_bar", 826, 40, [] { return OwnRowVeil(826, 40); });
    // The player's own G I to G III counts under the column's buttons.
    t.Add("UD_list_season_box", 96, 160, [] {
        Canvas c = Board(96, 160);
        static const char* const kGrades[] = {"G I", "G II", "G III"};
        for (int k = 0; k < 3; ++k)
            Words(c, kGrades[k], 8, 6 + 51.0f * float(k), 80, 18, 13, kGold);
        return c;
    });
    t.Add("UD_TP_PIC", 64, 64, [] {
        Canvas c(64, 64);
        c.Fill(RoundBox(64, 64, 0, 0, 64, 64, 8), Vertical(Hex(0x8AA0C0), Hex(0x4A6088), 0, 64));
        c.Fill(Circle(64, 64, 32, 24, 12), Hex(0xE8EEF6));
        c.Fill(RoundBox(64, 64, 12, 40, 40, 40, 18), Hex(0xE8EEF6));
        return c;
    });
    // The frame that pulses round the cup championship's status button
    // (630, 518, 202 x 37 on the page) from (624, 514).
    AddLight(t, "UD_season_data_btn_light_frame", 214, 46);
    // The cup championship's total under the race rows.
    t.Add("UD_ranking2_box", 410, 85, [] { return Board(410, 85); });
    // A row's gift-horse count button: the count is written over its middle,
    // the star stays at its left.
    t.Add("UD_btn_6star_select", 96, 38, [] {
        Canvas c = Button(96, 38, "", kPurple);
        Star(c, 14, 19, 8, kGold);
        return c;
    });
    AddLight(t, "UD_btn_6star_select_light", 102, 41);
    t.Add("UD_btn_6star_select_2", 62, 38, [] {
        Canvas c = Button(62, 38, "", kTeal);
        Star(c, 11, 19, 7, kWhite);
        return c;
    });
    AddLight(t, "UD_btn_6star_select_2_light", 66, 41);
    t.Add("UD_total_title", 300, 40, [] { return Plate(300, 40, "TOTAL", kGold, kInk); });
    t.Add("UD_btn_6star_select_box", 300, 260, [] { return Board(300, 260, "6 STAR", 42); });
    // The page drawers' boards, each in three pieces.
    // The page drawers' boards, each in three pieces across the page up to
    // the button column (x 856): the top down to the first row, a row, and
    // the bottom from the last row's end. The screen writes each page's
    // title over the top piece, so the board carries none. The best-times
    // board's top piece holds the race class tabs, lit.
    // The top pieces also head the number columns the screen fills (its
    // own heading is only the name column's): x, width and words, on the
    // heading line from y.
    struct Heading
    {
        int x, width;
        const char* words;
    };
    using Headings = std::vector<Heading>;
    const struct
    {
        const char* stem;
        int top, pitch, headingY;
        Headings headings;
    } kPages[] = {
        {"UD_ranking_bg", 92, 46, 52, {{395, 80, "INT"}, {484, 80, "G I"}, {573, 80, "G II"}, {662, 80, "G III"}, {751, 80, "RACES"}}},
        {"UD_ranking2_bg", 174, 42, 0, {}},
        {"UD_season6STAR_bg", 135, 42, 94,
         {{274, 83, "G I"}, {363, 83, "G II"}, {452, 83, "G III"}, {549, 80, "COINS"}, {642, 80, "CREDITS"}, {735, 96, "HORSES"}}},
        {"UD_season_data_bg_cut", 97, 42, 57,
         {{273, 71, "TOTAL"}, {352, 60, "INT"}, {420, 60, "G I"}, {488, 60, "G II"}, {555, 60, "G III"}, {630, 60, "COINS"},
          {695, 65, "CREDITS"}, {767, 60, "HORSES"}}},
        {"UD_6STAR_data_bg_cut_", 135, 42, 94, {{524, 103, "TOTAL"}, {635, 95, "RACES"}, {735, 96, "HORSES"}}},
        {"UD_history", 92, 46, 52, {{483, 83, "G I"}, {572, 83, "G II"}, {661, 83, "G III"}, {750, 80, "RACES"}}},
        {"UD_history_total_cut", 92, 46, 52,
         {{483, 73, "TOTAL"}, {562, 61, "INT"}, {632, 61, "G I"}, {701, 61, "G II"}, {770, 61, "G III"}}}};
    for (const auto& page : kPages)
        for (int k = 1; k <= 3; ++k)
        {
            const bool tabs = k == 1 && std::string(page.stem) == "UD_ranking2_bg";
            const int h = k == 1 ? page.top : k == 2 ? page.pitch : 80;
            t.Add(page.stem + std::to_string(k), 856, h, [k, h, tabs, page] {
                Canvas c = BoardCut(856, h, k);
                if (k == 1)
                    TitlePlaque(c);
                // The world ranking's races column (751, 98 + 46 r) is grey.
                if (k == 2 && std::string(page.stem) == "UD_ranking_bg")
                    CellWell(c, 753, 5, 76, 36);
                for (const Heading& heading : k == 1 ? page.headings : Headings())
                    Words(c, heading.words, float(heading.x), float(page.headingY), float(heading.width), 36, 15,
                          Lighter(kGold, 0.2f));
                for (int tab = 1; tabs && tab <= 4; ++tab)
                    Stamp(c, RaceClassTab(tab), 18 + 205 * (tab - 1), 50);
                // The cup championship's status button beside the player's
                // own counts (630, 518 on the page): the page writes what the
                // player's championship stands at on it, yellow or grey.
                if (k == 3 && std::string(page.stem) == "UD_season_data_bg_cut")
                    Stamp(c, Button(202, 37, "", kNavy), 630, 1);
                return c;
            });
        }
}

// A board piece of the tournament and information pages carrying the row
// panels (or group tiles) that the page's texts and buttons lie on: boxes
// given as (x, y, width, height) within the piece.
Canvas PanelCut(int w, int h, int part, const std::string& title, const std::vector<std::array<int, 4>>& boxes)
{
    Canvas c = BoardCut(w, h, part, title);
    for (const std::array<int, 4>& box : boxes)
    {
        const float x = float(box[0]), y = float(box[1]), bw = float(box[2]), bh = float(box[3]);
        const Mask panel = RoundBox(w, h, x, y, bw, bh, 8);
        c.Fill(panel, Vertical(Hex(0x3A5A9A), Hex(0x223A6A), y, y + bh));
        c.Fill(Outline(
                   w, h, [=](float px, float py) { return RoundBoxDistance(px, py, x, y, bw, bh, 8); },
                   0.8f),
               WithAlpha(kGold, 0.7f));
        c.Gloss(panel, 0.15f);
    }
    return c;
}

void AddTournamentAndInfo(Table& t)
{
    // The pages' pieces in design units: the top piece from y 0, the strip
    // repeated at its pitch, the bottom piece down to the screen's foot; all
    // as wide as the screen left of the right-hand bar.
    constexpr int kWide = 856;
    struct Page
    {
        int page;
        int top;     // height of the top piece
        int pitch;   // height of the strip
        int bottom;  // height of the bottom piece
        const char* title;
        std::vector<std::array<int, 4>> strip;
    };
    std::vector<Page> pages = {
        // Page 1's row plate keeps clear of its strip's first 6 rows: the
        // eleventh strip's top shows there, between the tenth row and the
        // bottom piece (drawn at 558, 6 rows into the eleventh strip).
        {1, 92, 46, 82, "", {{14, 7, 714, 37}}},
        {2, 89, 87, 116, "", {{74, 9, 714, 62}}},
        {3, 63, 61, 89, "", {}},
        {4, 226, 84, 247, "", {}},
    };
    for (int c = 0; c < 8; ++c)
        pages[2].strip.push_back({22 + 102 * c, 2, 100, 55});
    for (int c = 0; c < 4; ++c)
        pages[3].strip.push_back({22 + 203 * c, 2, 200, 74});
    for (const Page& page : pages)
    {
        const std::string stem = "WH_page" + std::to_string(page.page) + "_bg_cut_";
        const std::string title = page.title;
        const auto strip = page.strip;
        // Every page's red title (8, 8, 833, 37) stands on a pale plate:
        // red on the board's navy hardly reads. (The list's title, a
        // tournament's name or its registered horse, the semi-finals'
        // registered horse.)
        t.Add(stem + "1", kWide, page.top, [=] {
            Canvas c = BoardCut(kWide, page.top, 1, title);
            const Mask plate = RoundBox(kWide, page.top, 10, 9, 829, 35, 10);
            c.Fill(plate, Vertical(Hex(0xF8EFD8), Hex(0xE4D3A8), 9, 44));
            c.Fill(Outline(
                       kWide, page.top, [](float x, float y) { return RoundBoxDistance(x, y, 10, 9, 829, 35, 10); }, 0.9f),
                   kGoldDark);
            return c;
        });
        t.Add(stem + "2", kWide, page.pitch, [=] { return PanelCut(kWide, page.pitch, 2, "", strip); });
        t.Add(stem + "3", kWide, page.bottom, [=] { return BoardCut(kWide, page.bottom, 3, ""); });
    }
    // A list row's button opens the tournament's page (registering is a
    // stage row there).
    AddButton(t, "WH_page1_btn", 100, 40, "OPEN", kGreen);
    AddLight(t, "WH_page1_btn_light", 100, 40);
    // The face over a stage row that is not open: the row under a dark veil.
    t.Add("WH_page2_btn_dark", 714, 62, [] {
        Canvas c(714, 62);
        c.Fill(RoundBox(714, 62, 0, 0, 714, 62, 8), WithAlpha(kInk, 0.6f));
        return c;
    });
    AddLight(t, "WH_page2_btn_light", 714, 62);
    // The entry fee's frame: a small plate with a coin at its left.
    t.Add("WH_page2_box", 100, 40, [] {
        Canvas c(100, 40);
        c.Fill(RoundBox(100, 40, 1, 1, 98, 38, 8), Vertical(Hex(0x2A2F3A), Hex(0x12151C), 0, 40));
        c.Fill(Outline(100, 40, [](float x, float y) { return RoundBoxDistance(x, y, 1, 1, 98, 38, 8); }, 1.2f), kGold);
        c.Fill(Circle(100, 40, 20, 20, 11), Radial(Lighter(kGold, 0.4f), kGoldDark, 17, 16, 12));
        return c;
    });
    // The group tiles' marks: the frame of the last opened and the face of
    // the player's group, each 2 units left and 4 above its tile.
    for (const auto& [page, w, h] : {std::array{3, 104, 63}, std::array{4, 204, 82}})
    {
        const int tw = w, th = h;
        t.Add("WH_page" + std::to_string(page) + "_btn_frame", tw, th, [tw, th] {
            Canvas c(tw, th);
            c.Fill(Outline(
                       tw, th,
                       [=](float x, float y) {
                           return RoundBoxDistance(x, y, 2, 4, float(tw) - 4, float(th) - 8, 10);
                       },
                       2.0f),
                   kGold);
            return c;
        });
        AddLight(t, "WH_page" + std::to_string(page) + "_btn_light", tw, th);
    }
    t.Add("WH_btn_gift", 96, 60, [] {
        Canvas c = Button(96, 60, "", kRed);
        c.Fill(RoundBox(96, 60, 30, 18, 36, 28, 3), kGold);
        c.Fill(RoundBox(96, 60, 45, 14, 6, 32, 0), kRed);
        c.Fill(RoundBox(96, 60, 28, 16, 40, 7, 2), Lighter(kGold, 0.3f));
        return c;
    });
    // The event list's pieces: rows from y 135 at a pitch of 42, the lamp
    // at x 765 of each.
    t.Add("SI_event_bg1", kWide, 174, [] {
        Canvas c = PanelCut(kWide, 174, 1, "", {{14, 133, 816, 41}});
        TitlePlaque(c);
        return c;
    });
    t.Add("SI_event_bg2", kWide, 42, [] { return PanelCut(kWide, 42, 2, "", {{14, 1, 816, 41}}); });
    t.Add("SI_event_bg3", kWide, 91, [] { return BoardCut(kWide, 91, 3, ""); });
    t.Add("SI_event_bg_light_G", 24, 44, [] {
        // Drawn 4 units above its row: the lamp sits at the row's middle.
        Canvas c(24, 44);
        c.Glow(Circle(24, 44, 12, 22, 6), 4, kGreen);
        c.Fill(Circle(24, 44, 12, 22, 6), Radial(Hex(0xC8FFC8), kGreen, 10, 20, 7));
        return c;
    });
    t.Add("SI_event_bg_light_R", 24, 44, [] {
        // Drawn 4 units above its row: the lamp sits at the row's middle.
        Canvas c(24, 44);
        c.Glow(Circle(24, 44, 12, 22, 6), 4, kRed);
        c.Fill(Circle(24, 44, 12, 22, 6), Radial(Hex(0xFFC8C8), kRed, 10, 20, 7));
        return c;
    });
    AddButton(t, "UD_btn_NOTICE", 96, 60, "NEWS", kOrange);
}

std::vector<GameTexture> BuildTable()
{
    Table t;
    AddCoatsAndSilks(t);
    AddRaceScreen(t);
    AddMessageBox(t);
    AddStableScreen(t);
    AddProfileScreen(t);
    AddTournamentAndInfo(t);
    std::vector<GameTexture> entries = t.Take();
    for (GameTexture& entry : ScreenKitTextures())
        entries.push_back(std::move(entry));
    // A name shared by two screens is painted once (the first entry).
    std::set<std::string> seen;
    std::vector<GameTexture> unique;
    for (GameTexture& entry : entries)
        if (seen.insert(entry.name).second)
            unique.push_back(std::move(entry));
    return unique;
}
}  // namespace

const SilkPatterns& SilkPatternStyles()
{
    static const SilkPatterns patterns = [] {
        // Each record: cap, body and sleeve parts of four numbers, a style
        // and colour codes 0, 1, 2; a second colour means a second layer.
        std::set<int> first, second;
        for (const char* record : kComShirtRecords)
        {
            std::vector<int> fields;
            for (const char* p = record; *p != '\0';)
            {
                fields.push_back(std::atoi(p));
                while (*p != '\0' && *p != '\037')
                    ++p;
                if (*p == '\037')
                    ++p;
            }
            for (size_t part = 0; part + 3 < fields.size() && part < 12; part += 4)
                if (fields[part] > 0)
                {
                    first.insert(fields[part]);
                    if (fields[part + 3] > 0)
                        second.insert(fields[part]);
                }
        }
        return SilkPatterns{{first.begin(), first.end()}, {second.begin(), second.end()}};
    }();
    return patterns;
}

const std::vector<GameTexture>& GameTextures()
{
    static const std::vector<GameTexture> table = BuildTable();
    return table;
}

const GameTexture* FindGameTexture(const std::string& name)
{
    for (const GameTexture& entry : GameTextures())
        if (entry.name == name)
            return &entry;
    return nullptr;
}

void MakeGameTexture(const GameTexture& entry, Texture2D& texture)
{
    const Canvas canvas = entry.paint();
    texture.InitTexture(entry.width, entry.height, kTexFormatRGBA32, 0, 1);
    const std::vector<uint8_t> rows = FlipRows(canvas.Bytes(), entry.width, entry.height);
    std::memcpy(texture.GetRawImageData(), rows.data(), rows.size());
    texture.GetSettings().m_WrapMode = kTexWrapClamp;
    texture.SetIsReadable(entry.readable);
    texture.SetName(entry.name.c_str());
    texture.UpdateImageData();
}

// ---- Painters other builder files share (GameTexturePainters.h) ---------------------

namespace GamePainters
{
Art::Canvas Button(int w, int h, const std::string& label, const Art::Color& base) { return ::Button(w, h, label, base); }
Art::Canvas Light(int w, int h) { return ::Light(w, h); }
Art::Canvas Board(int w, int h, const std::string& title, int rowPitch, const Art::Color& body)
{
    return ::Board(w, h, title, rowPitch, body);
}
Art::Canvas Plate(int w, int h, const std::string& text, const Art::Color& base) { return ::Plate(w, h, text, base); }
Art::Canvas Logo(int w, int h, bool square) { return ::Logo(w, h, square); }
void Words(Art::Canvas& c, const std::string& text, float left, float top, float width, float height, float size,
           const Art::Color& fill)
{
    ::Words(c, text, left, top, width, height, size, fill);
}
void Stamp(Art::Canvas& into, const Art::Canvas& piece, int left, int top) { ::Stamp(into, piece, left, top); }
void Star(Art::Canvas& c, float cx, float cy, float r, const Art::Color& color) { ::Star(c, cx, cy, r, color); }
}  // namespace GamePainters
