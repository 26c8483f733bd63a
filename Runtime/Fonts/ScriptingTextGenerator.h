// ScriptingTextGenerator: the native half of the script text generator. It
// keeps the last layout of one script generator (vertices, per-character
// and per-line records, the layout rectangle) and produces it with the
// native text generator, adding best-fit sizing, overflow modes, anchoring
// inside a rectangle with a pivot, and the flip of y that scripts expect.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Fonts/NativeTextGenerator.h"

class Font;

// Records shared byte for byte with the script value types.
struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth;
};
static_assert(sizeof(UICharInfo) == 12, "UICharInfo is shared with scripts byte for byte");

struct UILineInfo
{
    int32_t startCharIdx;
    int32_t height;
};
static_assert(sizeof(UILineInfo) == 8, "UILineInfo is shared with scripts byte for byte");

enum VerticalWrapMode
{
    kVerticalTruncate = 0,
    kVerticalOverflow = 1,
};
enum HorizontalWrapMode
{
    kHorizontalWrap = 0,
    kHorizontalOverflow = 1,
};

class ScriptingTextGenerator
{
public:
    // The largest size a population lays out at.
    static constexpr int kMaxFontSize = 1000;

    static void GetStringRenderInfo(ScriptingTextGenerator& generator, const char* utf8, Font* font,
                                    ColorRGBA32 color, int fontSize, float scaleFactor, float lineSpacing,
                                    int fontStyle, bool richText, bool resizeTextForBestFit, int resizeTextMinSize,
                                    int resizeTextMaxSize, VerticalWrapMode verticalOverflow,
                                    HorizontalWrapMode horizontalOverflow, bool updateBounds, int anchor,
                                    Vector2f extents, Vector2f pivot, bool generateOutOfBounds);
    // verts get 4 x n + 4 elements; new ones are the default vertex. Throws
    // std::bad_alloc when the memory cannot be had.
    void InitVerts(int n);
    void InitCharAndLineInfo(int lineCount, int charCount);

    static UI::UIVertex DefaultVertex();

    TextVertices verts;
    std::vector<UICharInfo> chars;
    std::vector<UILineInfo> lines;
    bool valid = false;
    Vector2f rectSize{0.0f, 0.0f};
    int vertexCount = 0;
    int fontSizeUsedForBestFit = 0;

private:
    // The layout itself; throws std::bad_alloc when memory runs out, which
    // GetStringRenderInfo reports as a failed layout.
    static void Populate(ScriptingTextGenerator& generator, const char* utf8, Font* font, ColorRGBA32 color,
                         int fontSize, float scaleFactor, float lineSpacing, int fontStyle, bool richText,
                         bool resizeTextForBestFit, int resizeTextMinSize, int resizeTextMaxSize,
                         VerticalWrapMode verticalOverflow, HorizontalWrapMode horizontalOverflow, bool updateBounds,
                         int anchor, Vector2f extents, Vector2f pivot, bool generateOutOfBounds);
};
