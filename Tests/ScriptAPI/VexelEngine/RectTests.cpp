// Rect: the half-open point test with its NaN rules, exact ==, the hash
// order and the derived properties.
#include <gtest/gtest.h>

#include "ScriptAPI/VexelEngine/Rect.h"
#include "Tests/ScriptAPI/VexelEngine/ValueTypeTestSupport.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_ScriptAPI_VexelEngine_RectTests
{
using namespace VexelEngine;
using namespace valuetypetest;

namespace
{
struct PointCase
{
    float x, y;
    bool inside;
};
}

// The edges at 0 belong to the rect and those at 10 do not. NaN is treated differently on the two
// axes: as x it counts as inside, as y it counts as outside.
TEST(Rect, ContainsIsHalfOpen)
{
    const Rect r(0, 0, 10, 10);
    for (const PointCase& c : {PointCase{0, 0, true}, PointCase{9.999f, 9.999f, true}, PointCase{10, 5, false},
                               PointCase{5, 10, false}, PointCase{-0.001f, 5, false}, PointCase{5, -0.001f, false},
                               PointCase{kNaN, 5, true}, PointCase{5, kNaN, false}})
        EXPECT_EQ(r.Contains(Vector2(c.x, c.y)), c.inside) << c.x << ", " << c.y;
}

TEST(Rect, EmptyOrNegativeSizeContainsNoPoint)
{
    // A negative size is not turned round. For width -10 the point x = -5 lies between the two
    // edges but fails the lower bound of 0, and x = 0 fails the upper bound of -10.
    for (const Rect& r : {Rect(0, 0, 0, 10), Rect(0, 0, 10, 0), Rect(0, 0, -10, 10), Rect(0, 0, 10, -10)})
        for (float x : {-5.0f, 0.0f, 5.0f})
            for (float y : {-5.0f, 0.0f, 5.0f})
                EXPECT_FALSE(r.Contains(Vector2(x, y))) << r.ToString().ToUTF8() << " " << x << ", " << y;
}

TEST(Rect, ContainsIgnoresZ)
{
    EXPECT_TRUE(Rect(0, 0, 10, 10).Contains(Vector3(5, 5, 100)));
    EXPECT_FALSE(Rect(0, 0, 10, 10).Contains(Vector3(15, 5, 0)));
}

TEST(Rect, MinMaxRectKeepsTheCornersAsGiven)
{
    // The corners are not sorted: the width is 5 - 10 = -5 and the height is 25 - 20 = 5.
    EXPECT_TRUE(Rect::MinMaxRect(10, 20, 5, 25).Equals(Rect(10, 20, -5, 5)));
}

TEST(Rect, PropertiesDeriveFromTheFourFields)
{
    Rect r(0, 0, 10, 10);
    // Setting x moves the rect and keeps its width, so xMax follows to 5 + 10 = 15.
    r.set_x(5);
    EXPECT_EQ(r.xMax(), 15.0f);
    EXPECT_EQ(r.width(), 10.0f);
    r.set_y(1);
    r.set_width(2);
    r.set_height(3);
    EXPECT_TRUE(r.Equals(Rect(5, 1, 2, 3)));
    EXPECT_EQ(r.yMax(), 4.0f);
    EXPECT_EQ(r.xMin(), 5.0f);
    EXPECT_EQ(r.yMin(), 1.0f);
    EXPECT_TRUE(r.position().Equals(Vector2(5, 1)));
    EXPECT_TRUE(r.size().Equals(Vector2(2, 3)));
    // The centre is the position plus half the size: 1 + 1.5 and 2 + 2.
    EXPECT_TRUE(Rect(1, 2, 3, 4).center().Equals(Vector2(2.5f, 4)));
    const Rect copy(r);
    EXPECT_TRUE(copy.Equals(r));
}

TEST(Rect, EqualityIsExactWithoutTolerance)
{
    const Rect nanRect(0, 0, kNaN, 1);
    EXPECT_FALSE(nanRect == nanRect);
    // Equals accepts NaN against NaN, whereas == follows the float rule and makes such a rect
    // differ from itself.
    EXPECT_TRUE(nanRect.Equals(Rect(nanRect)));
    EXPECT_FALSE(Rect(0, 0, 1, 1) == Rect(0, 0, 1, 1.000001f));
    EXPECT_TRUE(Rect(0, 0, 1, 1) == Rect(-0.0f, 0, 1, 1));
}

// The parts are combined by exclusive or: 0x3F800000 with 0x01000000 gives 0x3E800000, then
// 0x10000000 gives 0x2E800000, and 0x20400000 gives 0x0EC00000. The left shift of the width pushes
// its top set bit out of the 32-bit word.
TEST(Rect, HashShiftsWidthLeftAndYRight)
{
    // x 1.0 = 0x3F800000; width 3.0 = 0x40400000 << 2 = 0x01000000;
    // y 2.0 = 0x40000000 >> 2 = 0x10000000; height 4.0 = 0x40800000 >> 1 = 0x20400000.
    EXPECT_EQ(Rect(1, 2, 3, 4).GetHashCode(), 0x0EC00000);
}

TEST(Rect, TextHasTwoDecimals)
{
    EXPECT_EQ(Rect(10, 20, 30, 40).ToString(), "(x:10.00, y:20.00, width:30.00, height:40.00)");
    // 0.125 is exact in binary and lies midway between two results. It is rounded away from zero,
    // to 0.13.
    EXPECT_EQ(Rect(-1.5f, 0.125f, 0, 2).ToString(), "(x:-1.50, y:0.13, width:0.00, height:2.00)");
}
}  // namespace file_ScriptAPI_VexelEngine_RectTests
