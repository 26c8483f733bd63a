// The game's area in a desktop window: the window itself from 4:3 to 16:9,
// the nearest of those shapes centred in a wider or taller one.
#include <gtest/gtest.h>

#include "Platform/Host/GameArea.h"

TEST(GameAreaTest, TheGameKeepsItsShapesAndIsCentredBeyondThem)
{
    struct Case
    {
        int width, height;
        GameArea area;
    };
    const Case cases[] = {
        // The game's shapes, ends included: the whole window.
        {1136, 640, {0, 0, 1136, 640}},
        {960, 640, {0, 0, 960, 640}},
        {1024, 768, {0, 0, 1024, 768}},
        {1280, 720, {0, 0, 1280, 720}},
        // Wider than 16:9: bars left and right.
        {1600, 640, {231, 0, 1138, 640}},
        {720, 320, {75, 0, 569, 320}},
        // Taller than 4:3 (a portrait window too): bars above and below.
        {700, 760, {0, 117, 700, 525}},
        {640, 1136, {0, 328, 640, 480}},
        // Degenerate windows.
        {1, 1000, {0, 499, 1, 1}},
        {1000, 1, {499, 0, 2, 1}},
        {0, 640, {0, 0, 0, 0}},
        {640, -5, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const GameArea area = GameAreaInWindow(c.width, c.height);
        EXPECT_EQ(c.area.x, area.x);
        EXPECT_EQ(c.area.y, area.y);
        EXPECT_EQ(c.area.width, area.width);
        EXPECT_EQ(c.area.height, area.height);
        if (area.width > 1 && area.height > 1)
        {
            const double shape = double(area.width) / double(area.height);
            EXPECT_GE(shape, kNarrowestGameShape - 0.01);
            EXPECT_LE(shape, kWidestGameShape + 0.01);
        }
    }
}
