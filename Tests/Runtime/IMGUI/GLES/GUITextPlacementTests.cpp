// Where the GUI puts a line of text, with the built-in font: the laid-out
// block of one line is one line spacing high (also for an empty text), and
// a style draws the line inside its rectangle with the baseline one ascent
// below the top of the block, for every row of anchors and for a size
// override of the dynamic font.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Fonts/TextMeshGenerator2.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Tests/Runtime/IMGUI/GLES/GUIScreenFixture.h"

namespace
{
class GUITextPlacementTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        GUIScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        StartScreen(320, 200);
    }
};

TEST_F(GUITextPlacementTest, AOneLineBlockIsOneLineSpacingHigh)
{
    struct Case
    {
        const char* text;
        int size;
        float wrapWidth;
        bool pixelCorrect;
        int lines;
    };
    const Case cases[] = {
        {"Race", 0, 0.0f, true, 1},      {"Race", 0, 0.0f, false, 1},  {"", 0, 0.0f, true, 1},
        {"Race", 24, 0.0f, true, 1},     {"Race", 0, 300.0f, true, 1}, {"Race\nTrain", 0, 0.0f, true, 2},
        {"Stable", 11, 0.0f, false, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " size " + std::to_string(c.size));
        TextMeshGenerator2* entry = TextMeshGenerator2::Get(UTF16String(c.text), font, 0, 0, c.wrapWidth, 16.0f, 1.0f,
                                                            true, c.pixelCorrect, ColorRGBA32(255, 255, 255, 255),
                                                            c.size, 0);
        ASSERT_NE(nullptr, entry);
        float spacing = font->GetLineSpacing(c.size);
        if (c.pixelCorrect)
            spacing = std::floor(spacing + 0.5f);
        ASSERT_GT(spacing, 10.0f);
        const Rectf bounds = entry->GetBounds();
        EXPECT_FLOAT_EQ(float(c.lines) * spacing, bounds.height);
        EXPECT_EQ(0.0f, bounds.y);
        EXPECT_EQ(*c.text == '\0', bounds.width == 0.0f) << bounds.width;
        // The mesh's bounds hold the block.
        ASSERT_NE(nullptr, entry->GetMesh());
        const AABB& box = entry->GetMesh()->GetLocalAABB();
        EXPECT_NEAR(bounds.height, 2.0f * box.m_Extent.y, 1e-3f);
        // A style measures the same height, plus its padding.
        GUIStyle style;
        style.m_FontSize = c.size;
        style.m_Padding = RectOffset{2, 2, 3, 5};
        if (c.wrapWidth == 0.0f && c.pixelCorrect && *c.text != '\0')
        {
            GUIContent content;
            content.m_Text = UTF16String(c.text);
            EXPECT_FLOAT_EQ(float(c.lines) * spacing + 8.0f, style.CalcSize(content).y);
        }
    }
}

TEST_F(GUITextPlacementTest, ALineIsDrawnInsideItsRectangleWithItsBaselineOneAscentDown)
{
    const Rectf rect(20, 40, 240, 80);
    struct Case
    {
        int anchor;
        int size;
    };
    const Case cases[] = {{0, 0}, {3, 0}, {6, 0}, {0, 32}, {4, 32}, {8, 24}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("anchor " + std::to_string(c.anchor) + " size " + std::to_string(c.size));
        GUIStyle style;
        style.m_Normal.m_TextColor = ColorRGBAf(1, 1, 1, 1);
        style.m_Alignment = c.anchor;
        style.m_FontSize = c.size;
        ASSERT_EQ(font, style.GetCurrentFont());
        const ScreenImage image = RepaintStyle(style, rect, "HHHH");
        int top = -1, bottom = -1;
        image.LitRows(top, bottom);
        ASSERT_GE(top, 0) << "nothing drawn";
        const int size = c.size != 0 ? c.size : font->m_FontSize;
        const float spacing = font->GetLineSpacing(c.size);
        const int row = c.anchor / 3;
        const float blockTop = row == 0 ? rect.y : row == 1 ? rect.y + (rect.height - spacing) / 2.0f
                                                             : rect.y + rect.height - spacing;
        const float baseline = blockTop + font->m_Ascent * float(size) / float(font->m_FontSize);
        // The capital H stands on the baseline and reaches about 0.7 of the
        // size above it; all of it lies in the block and in the rectangle.
        EXPECT_NEAR(baseline, float(bottom + 1), 1.5f);
        EXPECT_NEAR(baseline - 0.73f * float(size), float(top), 2.0f);
        EXPECT_GE(float(top), blockTop);
        EXPECT_LE(float(bottom), blockTop + spacing);
        EXPECT_GE(float(top), rect.y);
        EXPECT_LT(float(bottom), rect.y + rect.height);
    }
}
}  // namespace
