// The script text generator's layouts (see ScriptingTextGenerator.h).
#include "Runtime/Fonts/ScriptingTextGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "Runtime/Fonts/Font.h"
#include "Runtime/Utilities/LogAssert.h"

// Lays out a text for a script generator and leaves the vertices, the character and line records
// and the rectangle in it. GetStringRenderInfo marks the generator invalid, hands the work to
// Populate and turns a lack of memory into an empty result. Populate works out sizes and limits,
// runs the native generator once, or repeatedly while it searches for the best size, and then
// moves and flips the result. The vertex array has to be sized before each run, because the native
// generator is given it to work on.
UI::UIVertex ScriptingTextGenerator::DefaultVertex()
{
    UI::UIVertex vertex;
    vertex.position = Vector3f(0.0f, 0.0f, 0.0f);
    vertex.normal = Vector3f(0.0f, 0.0f, -1.0f);
    vertex.color = ColorRGBA32(255, 255, 255, 255);
    vertex.uv0 = Vector2f(0.0f, 0.0f);
    vertex.uv1 = Vector2f(0.0f, 0.0f);
    vertex.tangent[0] = 1.0f;
    vertex.tangent[1] = 0.0f;
    vertex.tangent[2] = 0.0f;
    vertex.tangent[3] = -1.0f;
    return vertex;
}

void ScriptingTextGenerator::InitVerts(int n)
{
    // A count of 10 gives 44 vertices, and a negative one gives 4. Vertices already there keep
    // their values. The count is widened before it is multiplied, so the product cannot overflow
    // an int.
    verts.resize(size_t(4) * size_t(std::max(n, 0)) + 4, DefaultVertex());
}

void ScriptingTextGenerator::InitCharAndLineInfo(int lineCount, int charCount)
{
    lines.resize(size_t(std::max(lineCount, 0)));
    chars.resize(size_t(std::max(charCount, 0)));
}

namespace
{
int ScaledSize(int size, float scaleFactor)
{
    // Rounded down and then capped: 15 at scale 1.5 gives 22, and 900 at scale 2 gives 1000. There
    // is no lower limit here.
    return std::min(SaturatingInt(std::floor(double(size) * double(scaleFactor))), ScriptingTextGenerator::kMaxFontSize);
}
}

void ScriptingTextGenerator::GetStringRenderInfo(ScriptingTextGenerator& g, const char* utf8, Font* font,
                                                 ColorRGBA32 color, int fontSize, float scaleFactor,
                                                 float lineSpacing, int fontStyle, bool richText,
                                                 bool resizeTextForBestFit, int resizeTextMinSize,
                                                 int resizeTextMaxSize, VerticalWrapMode verticalOverflow,
                                                 HorizontalWrapMode horizontalOverflow, bool updateBounds,
                                                 int anchor, Vector2f extents, Vector2f pivot,
                                                 bool generateOutOfBounds)
{
    // Cleared before anything can return early. Without a font the arrays of the last layout stay
    // as they were, and only this flag tells the caller that they are not for this request.
    g.valid = false;
    if (font == nullptr)
        return;
    if (utf8 == nullptr)
        utf8 = "";
    try
    {
        Populate(g, utf8, font, color, fontSize, scaleFactor, lineSpacing, fontStyle, richText, resizeTextForBestFit,
                 resizeTextMinSize, resizeTextMaxSize, verticalOverflow, horizontalOverflow, updateBounds, anchor,
                 extents, pivot, generateOutOfBounds);
    }
    catch (const std::bad_alloc&)
    {
        // Nothing of the failed layout is kept: the caller sees no vertices,
        // characters or lines, and the memory goes back.
        g.valid = false;
        // Swapping with an empty vector gives the memory back, where clear() would keep the
        // capacity.
        TextVertices().swap(g.verts);
        std::vector<UICharInfo>().swap(g.chars);
        std::vector<UILineInfo>().swap(g.lines);
        g.vertexCount = 0;
        // The message is built on the stack, as the heap has just failed.
        char message[160];
        snprintf(message, sizeof(message),
                 "The text generator could not get the memory to lay out a text of %zu bytes; nothing was generated.",
                 strlen(utf8));
        ErrorString(message);
    }
}

void ScriptingTextGenerator::Populate(ScriptingTextGenerator& g, const char* utf8, Font* font, ColorRGBA32 color,
                                      int fontSize, float scaleFactor, float lineSpacing, int fontStyle,
                                      bool richText, bool resizeTextForBestFit, int resizeTextMinSize,
                                      int resizeTextMaxSize, VerticalWrapMode verticalOverflow,
                                      HorizontalWrapMode horizontalOverflow, bool updateBounds, int anchor,
                                      Vector2f extents, Vector2f pivot, bool generateOutOfBounds)
{
    const UTF16String text(utf8);
    // The units of a non-empty text found no memory (the manager reported it).
    if (text.text == nullptr && utf8[0] != '\0')
        throw std::bad_alloc();
    // Reversed limits collapse to the smaller size: 20 to 10 becomes 20 to 20.
    resizeTextMaxSize = std::max(resizeTextMaxSize, resizeTextMinSize);
    // Anchors 0 to 8 are three rows of three, so the remainder is the column: 5 gives 2. Another
    // value is laid out in column 0.
    const int alignment = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;

    // The limits lie slightly above the scaled extents: 100 at scale 2 gives about 200.0001. On an
    // axis that does not take the text's bounds, this value is also the reported size.
    const float W = extents.x * scaleFactor + 0.0001f;
    const float H = extents.y * scaleFactor + 0.0001f;
    const Vector2f layoutExtents(horizontalOverflow == kHorizontalOverflow ? FLT_MAX : W,
                                 verticalOverflow == kVerticalOverflow ? FLT_MAX : H);
    const float heightLimit = verticalOverflow == kVerticalOverflow ? FLT_MAX : H;

    int size = ScaledSize(fontSize, scaleFactor);
    const int minS = ScaledSize(resizeTextMinSize, scaleFactor);
    const int maxS = ScaledSize(resizeTextMaxSize, scaleFactor);
    // std::clamp needs its lower limit not above its upper one. A negative scale factor can
    // reverse the two scaled sizes, hence the inner max.
    if (resizeTextForBestFit)
        size = std::clamp(size, minS, std::max(minS, maxS));
    const int S0 = size;
    // A requested size of 0 lays out at the font's own size: the best-fit
    // ratio is then taken against that size.
    const int ratioBase = S0 != 0 ? S0 : (font->m_FontSize > 0 ? font->m_FontSize : 1);
    float M = 1.0f;

    // Sized by the units a layout can place, not by the text's length.
    const int units = NativeTextGenerator::LaidOutUnits(text);
    g.InitVerts(units);

    // The search first tries the requested size, then halves the range. With limits 10 and 40, a
    // request of 20 and 26 the largest that fits, it tries 20, 30, 25, 27 and 26, and then lays
    // out once more at 26 for the result.
    int low = minS, high = maxS, lastFit = S0, current = S0;
    bool final = !resizeTextForBestFit;
    // Each search step halves [low, high]; the bound only guards the loop.
    for (int pass = 0; pass < 64; ++pass)
    {
        NativeTextGenerator generator(text, font, color, S0, scaleFactor, layoutExtents, richText, fontStyle,
                                      lineSpacing, alignment, 4, true, M, generateOutOfBounds, g.verts);
        // The text is processed only when the setup succeeds. The answer steers the search alone;
        // the final pass keeps what was laid out either way.
        const bool fits = generator.Setup() && generator.ProcessString();
        if (!final && pass < 63)
        {
            if (fits)
            {
                low = current;
                lastFit = current;
            }
            else
                high = current - 1;
            // Reached when the smallest size was tried and did not fit, which puts high at minS -
            // 1; making both equal ends the search.
            if (high < low)
                high = low = minS;
            g.InitVerts(units);
            // Rounded up, so the next size is above low and the range shrinks whatever the answer.
            // Rounded down, a range of two sizes would try low again and again.
            if (high != low)
                current = low + (high - low + 1) / 2;
            else
            {
                current = lastFit;
                final = true;
            }
            // The generator is still given S0, and the tried size reaches it only as this ratio:
            // 15 against 20 is 0.75.
            M = float(current) / float(ratioBase);
            continue;
        }

        g.fontSizeUsedForBestFit = resizeTextForBestFit ? current : S0;
        int finalAnchor = anchor;
        // When the line height exceeds the limit, a middle or lower anchor becomes the upper one
        // of its column, 7 becoming 1. With vertical overflow the limit is FLT_MAX.
        if (generator.GetLineHeight() > heightLimit)
        {
            if (anchor >= 3 && anchor <= 8)
                finalAnchor = anchor % 3;
        }
        const Rectf bounds = generator.GetBounds();
        g.rectSize.x = horizontalOverflow == kHorizontalOverflow && updateBounds ? bounds.width : W;
        g.rectSize.y = verticalOverflow == kVerticalOverflow && updateBounds ? bounds.height : H;
        const Vector3f offset =
            GetTextOffset(g.rectSize, g.rectSize.y - bounds.height, finalAnchor, pivot, true);
        const int produced = generator.GetVertexCount();
        for (int i = 0; i < produced; ++i)
        {
            Vector3f& p = g.verts[size_t(i)].position;
            p.x += offset.x;
            // The offset is in the layout's direction of y, so it is added before the sign
            // changes: y 5 with offset -20 gives 15.
            p.y = -(p.y + offset.y);
            p.z += offset.z;
        }
        const std::vector<Vector2f>& positions = generator.GetCursorPositions();
        const std::vector<float>& widths = generator.GetCharWidths();
        const std::vector<int>& starts = generator.GetLineStartIndices();
        const std::vector<float>& heights = generator.GetLineHeights();
        g.InitCharAndLineInfo(int(starts.size()), int(positions.size()));
        // The same shift and flip as the vertices get, so cursors stay in line with the glyphs.
        // Widths are read by the position's index, so there must be at least one for each
        // position.
        for (size_t i = 0; i < positions.size(); ++i)
            g.chars[i] = UICharInfo{Vector2f(positions[i].x + offset.x, -(positions[i].y + offset.y)), widths[i]};
        for (size_t i = 0; i < starts.size(); ++i)
            g.lines[i] = UILineInfo{starts[i], SaturatingInt(heights[i])};
        g.vertexCount = produced;
        // Drops the vertices reserved but not produced, so the array's size agrees with
        // vertexCount.
        g.verts.resize(size_t(produced));
        g.valid = true;
        return;
    }
}
