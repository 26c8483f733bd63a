// Measuring with a native style (text measured by a fixed-pitch stand-in
// for the text generator): sizes with padding and fixed sizes, min and max
// widths with word wrap, and the placement of image and text in a content
// rectangle for every image position and anchor.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIRounding.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUITextGenerator.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Every unit 7 pixels wide and lines 16 high; a wrap width breaks lines.
class FixedPitchGenerator : public GUITextGenerator
{
public:
    Vector2f GetSize() const override { return size; }
    Vector2f GetTextOffset(const Rectf& rect) const override { return Vector2f(rect.x, rect.y); }
    // Positions run along one line at 7 pixels a unit, so index 3 is at x + 21. Wrapping is not
    // taken into account here, just in the size.
    Vector2f GetCursorPosition(const Rectf& rect, int index) const override
    {
        return Vector2f(rect.x + 7.0f * float(index), rect.y);
    }
    void RenderRaw(const ChannelAssigns&) override {}
    // Written by Generate just before it hands the generator out.
    Vector2f size;
};

// What a style asked of the generator in one call, kept for the tests that check the arguments and
// not the resulting size.
struct Request
{
    float wrapWidth;
    int fontSize;
    ColorRGBA32 color;
};
std::vector<Request> gRequests;
// One generator serves all calls, so a size read through the returned pointer holds until the next
// request overwrites it.
FixedPitchGenerator gGenerator;

// Stands in for the text generator source. It checks the arguments that must be the same for every
// style measured here, records those that vary, and works out a size from the text length alone.
GUITextGenerator* Generate(const UTF16String& text, Font*, int, int alignment, float wrapWidth, float tabSize,
                           float lineSpacing, bool, bool pixelCorrect, ColorRGBA32 color, int fontSize, int)
{
    EXPECT_EQ(3, alignment);
    EXPECT_EQ(16.0f, tabSize);
    EXPECT_EQ(1.0f, lineSpacing);
    EXPECT_TRUE(pixelCorrect);
    gRequests.push_back(Request{wrapWidth, fontSize, color});
    const float width = 7.0f * float(text.length);
    // A wrap width of 0 means no wrapping, and text that fits exactly stays on one line. "hello"
    // is 5 units, so it measures 35 by 16.
    if (wrapWidth > 0 && width > wrapWidth)
    {
        // At least one unit goes on a line, or a wrap width under 7 would lead to a division by
        // zero below.
        const int perLine = std::max(1, int(wrapWidth / 7.0f));
        // Rounds up, so a partly filled last line counts. Nine units at a wrap width of 21 give 3
        // per line and (9 + 2) / 3 = 3 lines, a size of 21 by 48.
        const int lines = (text.length + perLine - 1) / perLine;
        gGenerator.size = Vector2f(7.0f * float(perLine), 16.0f * float(lines));
    }
    else
        gGenerator.size = Vector2f(width, 16.0f);
    return &gGenerator;
}

// Fixture that puts the fixed-pitch source in place of the real one and starts with no recorded
// requests, so that a test can count the requests it causes.
class GUIStyleMeasureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CleanupGUIState();
        InitGUIState();
        SetGUITextGeneratorSource(&Generate);
        gRequests.clear();
    }
    void TearDown() override
    {
        // The source is set for the whole process, so it is taken out again before later tests
        // measure text.
        SetGUITextGeneratorSource(nullptr);
        CleanupGUIState();
    }
    // Without built-in resources there is no default font: measuring says
    // so and goes on with none.
    ScopedLogCapture log;

    // Content that has text and no image, so the sizes expected in these tests come from the text
    // and the style alone.
    static GUIContent Text(const char* text)
    {
        GUIContent content;
        content.m_Text = UTF16String(text);
        return content;
    }
};

TEST_F(GUIStyleMeasureTest, SizesAddPaddingAndFixedSizesWin)
{
    struct Case
    {
        const char* title;
        float fixedWidth, fixedHeight;
        int imagePosition;
        Vector2f expected;
    };
    // The padding below adds 4 + 6 = 10 across and 1 + 3 = 4 down, so "hello" goes from 35 by 16
    // to 45 by 20. A fixed size replaces the whole sum, padding included: 100 stays 100 and does
    // not become 110. It acts on its own axis and leaves the other one measured. For image only,
    // with no image given, just the padding remains.
    const Case cases[] = {
        {"measured", 0, 0, kImageLeft, Vector2f(35 + 10, 16 + 4)},
        {"fixed width only", 100, 0, kImageLeft, Vector2f(100, 20)},
        {"fixed height only", 0, 30, kImageLeft, Vector2f(45, 30)},
        {"both fixed", 100, 30, kImageLeft, Vector2f(100, 30)},
        {"image only has no text", 0, 0, kImageOnly, Vector2f(10, 4)},
        {"text only", 0, 0, kTextOnly, Vector2f(45, 20)},
    };
    for (const Case& test : cases)
    {
        GUIStyle style;
        style.m_Padding = RectOffset{4, 6, 1, 3};
        style.m_FixedWidth = test.fixedWidth;
        style.m_FixedHeight = test.fixedHeight;
        style.m_ImagePosition = test.imagePosition;
        const Vector2f size = style.CalcSize(Text("hello"));
        EXPECT_EQ(test.expected.x, size.x) << test.title;
        EXPECT_EQ(test.expected.y, size.y) << test.title;
    }
    EXPECT_GT(log.Count("Couldn't load default font or font material!"), 0);
}

TEST_F(GUIStyleMeasureTest, MeasuringUsesTheNormalTextColourUnderTheGUIColours)
{
    GUIStyle style;
    style.m_Normal.m_TextColor = ColorRGBAf(1, 1, 1, 1);
    // The colour and the enabled flag are written straight into the state, as if a script had set
    // them earlier in its run. The red of 1 times 0.5 gives 127.5, which becomes byte 128; green
    // stays 1 and gives 255.
    GetGUIState().m_OnGUIState.m_Color = ColorRGBAf(0.5f, 1, 1, 1);
    GetGUIState().m_OnGUIState.m_Enabled = 0;
    style.CalcSize(Text("a"));
    ASSERT_EQ(1u, gRequests.size());
    EXPECT_EQ(128, gRequests[0].color.r);
    EXPECT_EQ(128, gRequests[0].color.a);  // half alpha when disabled
    EXPECT_EQ(255, gRequests[0].color.g);
}

// Text colours one after another, as controls measure them: each request
// carries its own colour's bytes, also when one channel alone changes, when
// a colour comes back, and for zero's two signs and NaN.
TEST_F(GUIStyleMeasureTest, EachMeasuredTextCarriesItsOwnColourOneAfterAnother)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Neighbouring entries differ by little on purpose. The third repeats the second, the next
    // four change red, green, blue and alpha in turn, and the eighth goes back to the second.
    // Bytes carried over from the previous colour, because a change in one channel went unnoticed,
    // would show at that entry.
    const ColorRGBAf colours[] = {
        ColorRGBAf(0, 0, 0, 0),       ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f),
        ColorRGBAf(0.3f, 0.4f, 0.6f, 0.8f), ColorRGBAf(0.3f, 0.5f, 0.6f, 0.8f), ColorRGBAf(0.3f, 0.5f, 0.7f, 0.8f),
        ColorRGBAf(0.3f, 0.5f, 0.7f, 0.9f), ColorRGBAf(0.2f, 0.4f, 0.6f, 0.8f), ColorRGBAf(-0.0f, 1, 1, 1),
        ColorRGBAf(0, 1, 1, 1),       ColorRGBAf(nan, nan, 1, nan),       ColorRGBAf(1, 1, 1, 1),
        ColorRGBAf(0, 0, 0, 0),
    };
    GUIStyle style;
    for (const ColorRGBAf& colour : colours)
    {
        style.m_Normal.m_TextColor = colour;
        style.CalcSize(Text("a"));
    }
    // One request per measured text is what lets colour i be compared with request i below, so the
    // counts are checked first.
    ASSERT_EQ(std::size(colours), gRequests.size());
    for (size_t i = 0; i < gRequests.size(); ++i)
    {
        ColorRGBA32 expected;
        // The expected bytes come from the plain conversion of the colour alone; the GUI colour is
        // still its initial one and the GUI is enabled.
        expected.Set(colours[i]);
        EXPECT_EQ(expected, gRequests[i].color) << "colour " << i;
    }
}

TEST_F(GUIStyleMeasureTest, MinAndMaxWidthsWithWordWrapAndFixedWidth)
{
    GUIStyle style;
    style.m_Padding = RectOffset{2, 3, 0, 0};
    float low = 0, high = 0;
    style.CalcMinMaxWidth(Text("a long line of text"), &low, &high);
    // The text has 19 units, so it is 133 wide, and the padding of 2 + 3 makes that 138. Without
    // word wrap it cannot be narrowed, so the minimum equals the maximum.
    EXPECT_EQ(7.0f * 19 + 5, low);
    EXPECT_EQ(7.0f * 19 + 5, high);
    style.m_WordWrap = true;
    style.CalcMinMaxWidth(Text("a long line of text"), &low, &high);
    // With word wrap the minimum is 32 before padding, whatever the words are. Text narrower than
    // that keeps its own width: "ab" is 14 wide, so the next call gives 14 + 5 = 19 for both.
    EXPECT_EQ(32.0f + 5, low);
    EXPECT_EQ(7.0f * 19 + 5, high);
    style.CalcMinMaxWidth(Text("ab"), &low, &high);
    EXPECT_EQ(14.0f + 5, low);
    // A style without its own font measures at the font's own size.
    style.m_FontSize = 20;
    // Requests of the earlier calls are dropped so that the one left is this call's. Its font size
    // is 0 although the style asks for 20.
    gRequests.clear();
    style.CalcMinMaxWidth(Text("ab"), &low, &high);
    ASSERT_EQ(1u, gRequests.size());
    EXPECT_EQ(0, gRequests[0].fontSize);
    // The fixed width is the answer for both bounds, with neither the text nor the padding added
    // to it.
    style.m_FixedWidth = 60;
    style.CalcMinMaxWidth(Text("ab"), &low, &high);
    EXPECT_EQ(60.0f, low);
    EXPECT_EQ(60.0f, high);
}

TEST_F(GUIStyleMeasureTest, HeightsWrapAtTheGivenWidth)
{
    GUIStyle style;
    style.m_WordWrap = true;
    style.m_Padding = RectOffset{0, 0, 2, 2};
    // There is no padding across, so all 21 pixels are left for the text: 3 units a line and 3
    // lines, 48 high, plus 4 of padding. The three units of "abc" fit in 100 and take a single
    // line.
    EXPECT_EQ(16.0f * 3 + 4, style.CalcHeight(Text("abcdefghi"), 21));
    EXPECT_EQ(16.0f + 4, style.CalcHeight(Text("abc"), 100));
    // A fixed height wins even when it is less than one line of text, and here too the padding is
    // not added.
    style.m_FixedHeight = 9;
    EXPECT_EQ(9.0f, style.CalcHeight(Text("abc"), 100));
}

TEST(GUIStylePlacementTest, ContentRectsForEveryImagePositionAndAnchor)
{
    // One placement. The image and text fields are the sizes going in, imageRect and textRect are
    // where each must land, and cw and ch are the width and height reported for the content as a
    // whole.
    struct Case
    {
        const char* title;
        Rectf rect;
        Vector2f image, text;
        int position, anchor;
        Vector2f offset;
        Rectf imageRect, textRect;
        float cw, ch;
    };
    const Rectf none(0, 0, 0, 0);
    // Anchors from 0 to 8 read as a column, anchor % 3, and a row, anchor / 3: anchor 5 is right
    // and middle, so a text of 30 by 16 in a rectangle at 10,10 of 100 by 40 lands at 10 + 70 = 80
    // and 10 + 12 = 22. Any other anchor acts as 0. In the rounding row, 71 / 2 = 35.5 becomes 36
    // and 25 / 2 = 12.5 becomes 13. In the shrinking row a 40 by 20 image has 20 across, so it is
    // halved to 20 by 10.
    const Case cases[] = {
        {"image left, upper left", Rectf(0, 0, 100, 40), Vector2f(10, 10), Vector2f(30, 16), kImageLeft, 0,
         Vector2f(0, 0), Rectf(0, 3, 10, 10), Rectf(11, 0, 30, 16), 40, 16},
        {"image left too wide drops the image", Rectf(0, 0, 20, 40), Vector2f(10, 10), Vector2f(30, 16), kImageLeft,
         0, Vector2f(0, 0), none, Rectf(0, 0, 30, 16), 30, 16},
        {"middle centre rounds half up", Rectf(0, 0, 101, 41), Vector2f(0, 0), Vector2f(30, 16), kTextOnly, 4,
         Vector2f(0, 0), none, Rectf(36, 13, 30, 16), 30, 16},
        {"lower right with offset", Rectf(10, 10, 100, 40), Vector2f(0, 0), Vector2f(30, 16), kTextOnly, 8,
         Vector2f(2, -1), none, Rectf(82, 33, 30, 16), 30, 16},
        {"anchor above 8 is upper left", Rectf(10, 10, 100, 40), Vector2f(0, 0), Vector2f(30, 16), kTextOnly, 12,
         Vector2f(0, 0), none, Rectf(10, 10, 30, 16), 30, 16},
        {"anchor below 0 is upper left", Rectf(10, 10, 100, 40), Vector2f(0, 0), Vector2f(30, 16), kTextOnly, -1,
         Vector2f(0, 0), none, Rectf(10, 10, 30, 16), 30, 16},
        {"upper right", Rectf(10, 10, 100, 40), Vector2f(0, 0), Vector2f(30, 16), kTextOnly, 2, Vector2f(0, 0),
         none, Rectf(80, 10, 30, 16), 30, 16},
        {"middle left", Rectf(10, 10, 100, 40), Vector2f(0, 0), Vector2f(30, 16), kTextOnly, 3, Vector2f(0, 0),
         none, Rectf(10, 22, 30, 16), 30, 16},
        {"middle right", Rectf(10, 10, 100, 40), Vector2f(0, 0), Vector2f(30, 16), kTextOnly, 5, Vector2f(0, 0),
         none, Rectf(80, 22, 30, 16), 30, 16},
        {"lower left", Rectf(10, 10, 100, 40), Vector2f(0, 0), Vector2f(30, 16), kTextOnly, 6, Vector2f(0, 0),
         none, Rectf(10, 34, 30, 16), 30, 16},
        {"lower centre", Rectf(10, 10, 100, 40), Vector2f(0, 0), Vector2f(30, 16), kTextOnly, 7, Vector2f(0, 0),
         none, Rectf(45, 34, 30, 16), 30, 16},
        {"image above centred", Rectf(0, 0, 100, 100), Vector2f(20, 20), Vector2f(40, 16), kImageAbove, 1,
         Vector2f(0, 0), Rectf(40, 0, 20, 20), Rectf(30, 20, 40, 16), 40, 36},
        {"image only shrinks keeping its aspect", Rectf(0, 0, 20, 40), Vector2f(40, 20), Vector2f(0, 0), kImageOnly,
         0, Vector2f(0, 0), Rectf(0, 0, 20, 10), none, 20, 10},
        {"image only never grows", Rectf(0, 0, 200, 200), Vector2f(40, 20), Vector2f(0, 0), kImageOnly, 0,
         Vector2f(0, 0), Rectf(0, 0, 40, 20), none, 40, 20},
        {"unknown position writes nothing", Rectf(0, 0, 200, 200), Vector2f(40, 20), Vector2f(10, 10), 7, 0,
         Vector2f(0, 0), none, none, 0, 0},
    };
    for (const Case& test : cases)
    {
        Rectf imageRect = none, textRect = none;
        // The sizes start at -1, so the 0 by 0 expected for an unknown position must really be
        // written by the call, even though no rectangle is placed.
        float cw = -1, ch = -1;
        GUIStyle::CalcContentRects(test.rect, test.image, test.text, imageRect, textRect, cw, ch, test.position,
                                   test.anchor, test.offset);
        EXPECT_EQ(test.imageRect, imageRect) << test.title << " image " << imageRect.x << "," << imageRect.y << " "
                                             << imageRect.width << "x" << imageRect.height;
        EXPECT_EQ(test.textRect, textRect) << test.title << " text " << textRect.x << "," << textRect.y << " "
                                           << textRect.width << "x" << textRect.height;
        EXPECT_EQ(test.cw, cw) << test.title;
        EXPECT_EQ(test.ch, ch) << test.title;
    }
}

// The bits of a float, for comparisons where == is too lenient or too strict: it takes 0 and -0 as
// equal and a NaN as unequal to itself. Copying the bytes is the well-defined way to read a float
// as an integer.
uint32_t BitsOf(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// Four edges rounded at once give, in every lane, what the scalar floor of
// v + 0.5 gives: halves, both zeros, values just below a half, negatives,
// the magnitudes where floats stop having fractions, infinities and NaN.
TEST(GUIRoundingTest, FourAtOnceRoundEveryLaneLikeTheScalarFloor)
{
    // Some results are easy to get wrong. In single precision 0.49999997 + 0.5 rounds to 1, so the
    // expected value is 1 and not 0. The sum of -0.5 and 0.5 is a positive zero. From 8388608 on,
    // floats have no fraction left, and 3e9 lies beyond a signed 32-bit integer, so rounding by
    // way of such an integer would show there.
    const float values[] = {0.0f,
                            -0.0f,
                            0.5f,
                            -0.5f,
                            1.5f,
                            -1.5f,
                            2.5f,
                            -2.5f,
                            0.49999997f,
                            -0.49999997f,
                            -0.7f,
                            -1.2f,
                            3.25f,
                            -3.75f,
                            1e-30f,
                            -1e-30f,
                            8388607.5f,
                            -8388607.5f,
                            8388608.0f,
                            -8388609.0f,
                            16777217.0f,
                            3e9f,
                            -3e9f,
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    const size_t count = std::size(values);
    // Each value goes through every lane, beside three others.
    for (size_t first = 0; first < count; ++first)
        for (int lane = 0; lane < 4; ++lane)
        {
            float in[4];
            // Puts values[first] in the chosen lane and its successors in the lanes after it,
            // wrapping round; the added 4 keeps the remainder from going negative. For lane 2 the
            // four inputs are first + 2, first + 3, first and first + 1, taken modulo the number
            // of values.
            for (int i = 0; i < 4; ++i)
                in[i] = values[(first + size_t((i - lane + 4) % 4)) % count];
            // From an array and from four values at hand.
            float fromArray[4], fromValues[4];
            // Both overloads get the same input and must agree with the scalar result, since
            // callers may have an array or four separate values.
            IMGUI::RoundHalfUp4(in, fromArray);
            IMGUI::RoundHalfUp4(in[0], in[1], in[2], in[3], fromValues);
            for (const float* out : {fromArray, fromValues})
                for (int i = 0; i < 4; ++i)
                {
                    const float expected = std::floor(in[i] + 0.5f);
                    // A NaN is checked just for being one, because its sign and payload bits are
                    // not fixed. All other results are compared by bits, so a zero of the wrong
                    // sign fails.
                    if (std::isnan(expected))
                        EXPECT_TRUE(std::isnan(out[i])) << in[i] << " in lane " << i;
                    else
                        EXPECT_EQ(BitsOf(expected), BitsOf(out[i])) << in[i] << " in lane " << i << " gave " << out[i];
                }
        }
}

// The content's corner is rounded half up, also below zero and at halves,
// with the same value in both coordinates.
// The tint's four channels converted at once give the bytes the scalar
// conversion gives, on every edge: below 0, not a number, above 1,
// infinities, the halves between two bytes.
TEST(GUIRoundingTest, ATintsBytesAreThoseOfTheScalarConversion)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Along with the out-of-range values come inputs at the edge between two bytes: 0.5 / 255, 1.5
    // / 255 and 254.5 / 255 scale to a half, where a different way of rounding gives a different
    // byte.
    const float channels[] = {0.0f,  -0.0f, 1.0f,  -0.5f, 1.5f,         nan,         -nan,  inf,     -inf,
                              0.5f,  0.25f, 0.75f, 0.1f,  0.5f / 255.0f, 1.5f / 255.0f, 0.999f, 1e-30f, 254.5f / 255.0f,
                              0.33f, 0.66f};
    int checked = 0;
    for (float r : channels)
        for (float g : {0.0f, 0.5f, nan, 2.0f})
            for (float a : {1.0f, -1.0f, 0.2f})
            {
                // Blue runs opposite to red, so one list feeds two channels with different values
                // at the same time: a red of -0.5 comes with a blue of 1.5, and an infinite red
                // with a blue of the other infinity. A mix-up between channels then shows as well.
                const ColorRGBAf color(r, g, 1.0f - r, a);
                ColorRGBA32 scalar;
                scalar.Set(color);
                const ColorRGBA32 lanes = IMGUI::TintBytes(color);
                // The packed value holds all four bytes, so one comparison covers every channel
                // and the order they are packed in.
                EXPECT_EQ(scalar.GetUInt32(), lanes.GetUInt32()) << r << " " << g << " " << a;
                ++checked;
            }
    // The 20 channel values, 4 greens and 3 alphas make 240 colours; the count shows that the
    // loops covered them all.
    EXPECT_EQ(int(std::size(channels)) * 4 * 3, checked);
}

TEST(GUIStylePlacementTest, TheContentCornerRoundsHalvesUpOnBothAxes)
{
    // Floor of the value plus a half, so halves go up on both sides of zero: -2.5 gives -2 while
    // -2.7 gives -3, -0.5 gives 0, and 2.5 gives 3.
    const float corners[] = {-2.5f, -2.7f, -0.5f, -0.25f, 0.5f, 2.5f, 7.49f, 1e9f};
    for (const float at : corners)
    {
        Rectf imageRect(0, 0, 0, 0), textRect(0, 0, 0, 0);
        float cw = 0, ch = 0;
        // Upper left anchor, no offset and no image, so the text's corner is the rectangle's own
        // corner after rounding and nothing else enters into it.
        GUIStyle::CalcContentRects(Rectf(at, at, 100, 40), Vector2f(0, 0), Vector2f(30, 16), imageRect, textRect, cw,
                                   ch, kTextOnly, 0, Vector2f(0, 0));
        const float expected = std::floor(at + 0.5f);
        // Compared by bits so that the sign of zero counts: a corner at -0.5 must become 0 and not
        // -0.
        EXPECT_EQ(BitsOf(expected), BitsOf(textRect.x)) << at;
        EXPECT_EQ(BitsOf(expected), BitsOf(textRect.y)) << at;
    }
}

// Text without an image is placed in line by the draw; the in-line steps
// give, bit for bit (any NaN as NaN), what CalcContentRects gives: every anchor (and ones out
// of range), both places that take the text alone, offsets, halves, negative,
// huge, infinite and NaN sizes; any other content is left to it.
TEST(GUIStylePlacementTest, TextAloneIsPlacedAsCalcContentRectsPlacesIt)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The sizes include an empty rectangle and some smaller than their text, so the free space
    // that the anchors share out can also be zero or negative.
    const Rectf rects[] = {Rectf(10, 10, 100, 40), Rectf(-3.5f, 2.5f, 7, 9), Rectf(0.25f, -0.75f, 0, 0),
                           Rectf(1e9f, -1e9f, 3e9f, 5), Rectf(nan, 4, 10, nan), Rectf(0, 0, inf, 20)};
    const Vector2f texts[] = {Vector2f(30, 16), Vector2f(0, 16), Vector2f(31.5f, 15.5f), Vector2f(-4, -2),
                              Vector2f(nan, 12), Vector2f(8, nan), Vector2f(inf, 3)};
    const Vector2f offsets[] = {Vector2f(0, 0), Vector2f(0.5f, -0.5f), Vector2f(-2.25f, 3)};
    // Bits, with every NaN one NaN: which operand's NaN an addition passes
    // on (and so its sign) is the compiler's choice of operand order.
    const auto bitsOf = [](float v) { return std::isnan(v) ? 0x7FC00000u : BitsOf(v); };
    const auto bitsOfRect = [&](const Rectf& r) {
        return std::vector<uint32_t>{bitsOf(r.x), bitsOf(r.y), bitsOf(r.width), bitsOf(r.height)};
    };
    // A value that none of the placements here would produce. An output still holding it has not
    // been written, which 0 could not tell.
    const Rectf none(-7, -7, -7, -7);
    int placed = 0;
    for (const Rectf& rect : rects)
        for (const Vector2f& text : texts)
            for (const Vector2f& offset : offsets)
                for (int anchor = -1; anchor <= 10; ++anchor)
                    for (int position : {kImageLeft, kImageAbove, kImageOnly, kTextOnly})
                        for (const Vector2f image : {Vector2f(0, 0), Vector2f(0, 12)})
                        {
                            Rectf wholeImage = none, wholeText = none, aloneText = none;
                            float wholeW = -1, wholeH = -1, aloneW = -1, aloneH = -1;
                            // The full placement is the reference; PlaceTextAlone gets the same
                            // input and either matches it or declines by returning false.
                            GUIStyle::CalcContentRects(rect, image, text, wholeImage, wholeText, wholeW, wholeH,
                                                       position, anchor, offset);
                            const bool alone = GUIStyle::PlaceTextAlone(rect, image, text, aloneText, aloneW, aloneH,
                                                                        position, anchor, offset);
                            // It is the image's height that decides: the image of 0 by 12 has no
                            // width and is still left to the full placement. Image above is
                            // declined even with no image at all, and so is image only.
                            const bool expected =
                                image.y == 0 && (position == kImageLeft || position == kTextOnly);
                            ASSERT_EQ(expected, alone) << position << " " << image.y;
                            if (!alone)
                            {
                                // On declining it must leave its outputs alone, so that a caller
                                // can go on to the full placement with nothing half written.
                                EXPECT_EQ(bitsOfRect(none), bitsOfRect(aloneText));
                                EXPECT_EQ(-1.0f, aloneW);
                                continue;
                            }
                            ++placed;
                            // For text alone the full placement does not write the image rectangle
                            // either, so a caller sees the same outputs on both paths.
                            EXPECT_EQ(bitsOfRect(none), bitsOfRect(wholeImage));
                            EXPECT_EQ(bitsOfRect(wholeText), bitsOfRect(aloneText))
                                << "anchor " << anchor << " position " << position << " text " << text.x << "x"
                                << text.y << " at " << rect.x << "," << rect.y;
                            EXPECT_EQ(bitsOf(wholeW), bitsOf(aloneW));
                            EXPECT_EQ(bitsOf(wholeH), bitsOf(aloneH));
                        }
    // 6 rectangles, 7 text sizes, 3 offsets, 12 anchors from -1 to 10 and 2 positions, each taken
    // with the empty image alone: 3024 placements. The count keeps the comparisons above from
    // being skipped unnoticed.
    EXPECT_EQ(6 * 7 * 3 * 12 * 2, placed);
}

// A style without background leaves the clip at the visible rectangle after
// every draw: when its content shows, and when its padded rectangle is
// empty and a clipping style draws nothing of the content.
TEST_F(GUIStyleMeasureTest, ADrawWithoutBackgroundEndsWithTheVisibleClip)
{
    GUIState& state = GetGUIState();
    const Rectf& visible = state.GetClipState().GetVisibleRect();
    struct Case
    {
        const char* title;
        float width;
    };
    // The padding takes 4 + 6 = 10 across, so a width of 80 leaves 70 for the text and a width of
    // 10 leaves nothing.
    const Case cases[] = {{"content shows", 80.0f}, {"padding takes all the room", 10.0f}};
    for (const Case& test : cases)
    {
        GUIStyle style;
        style.m_Padding = RectOffset{4, 6, 1, 3};
        style.m_TextClipping = 1;
        // The clip is first set to a rectangle that cannot be the visible one. A draw that
        // returned early without touching the clip would leave it there and fail the check, which
        // matters most in the case where no content is drawn.
        SetGUIClipRect(Rectf(-100, -100, 1, 1));
        style.Draw(state, Rectf(visible.x, visible.y, test.width, 20), Text("hello"), false, false, false, false);
        EXPECT_EQ(visible, GetGUIClipRect()) << test.title;
    }
}
}  // namespace

namespace
{
// The looks and offsets reached by index are the named members, in the
// order the script side and the data builder number them.
TEST(GUIStyleIndexTest, LooksAndOffsetsByIndexAreTheNamedMembers)
{
    GUIStyle style;
    // The second half mirrors the first: the "on" variant of look i is at i + 4, so m_Hover is 1
    // and m_OnHover is 5.
    const GUIStyleState* looks[] = {&style.m_Normal,   &style.m_Hover,   &style.m_Active,   &style.m_Focused,
                                    &style.m_OnNormal, &style.m_OnHover, &style.m_OnActive, &style.m_OnFocused};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(looks[i], &style.GetStyleState(i)) << "look " << i;
    // The four offsets have the same type, so exchanging two of them would compile without
    // complaint; this order is what holds their numbers in place.
    const RectOffset* offsets[] = {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(offsets[i], &style.GetRectOffset(i)) << "offset " << i;
}
}  // namespace
