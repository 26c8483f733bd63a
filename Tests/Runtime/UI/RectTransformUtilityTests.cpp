// The point tests and the pixel snapping of canvas elements against hand
// values: segment and quadrilateral distances, edges counted inside, the
// 0.4999 rounding of inherited offsets, and snapped points and rectangles.
#include <gtest/gtest.h>

#include "Runtime/UI/RectTransformUtility.h"
#include "Tests/Runtime/UI/UITestSupport.h"

namespace
{
// Checks plain geometry first and then the functions that work on rect transforms in a scene. The
// segment and quadrilateral distances need no scene and use the bare TEST macro; point tests and
// pixel snapping use a fixture on UISceneTest for its nodes. The snapping cases use a scale factor
// of 2, so the grid lies at half units.
TEST(RectTransformGeometryTest, DistanceToASegmentAgainstHandValues)
{
    struct Case
    {
        const char* label;
        Vector3f p, a, b;
        float distance;
    };
    // The cases outside the segment use 3-4-5 triangles: (13, -4) is 3 past the end and 4 beside
    // it, giving 5. A segment of zero length has no direction to project on, so the distance to
    // its single point is expected.
    const Case cases[] = {
        {"degenerate segment", {3, 4, 0}, {0, 0, 0}, {0, 0, 0}, 5},
        {"before the start", {-3, 4, 0}, {0, 0, 0}, {10, 0, 0}, 5},
        {"past the end", {13, -4, 0}, {0, 0, 0}, {10, 0, 0}, 5},
        {"beside the middle", {5, 2, 0}, {0, 0, 0}, {10, 0, 0}, 2},
        {"on the segment", {5, 0, 0}, {0, 0, 0}, {10, 0, 0}, 0},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.distance, UI::DistancePointToLineSegment(c.p, c.a, c.b)) << c.label;
}

TEST(RectTransformGeometryTest, DistanceToAQuadIsZeroInsideAndOnItsEdges)
{
    // The corners run around the outline, and their depth of 7 must not count: (25, 5) is 5 from
    // the right edge, but would be about 8.6 away with the depth included.
    const Vector3f corners[4] = {Vector3f(0, 0, 7), Vector3f(0, 10, 7), Vector3f(20, 10, 7), Vector3f(20, 0, 7)};
    struct Case
    {
        Vector2f point;
        float distance;
    };
    const Case cases[] = {
        {{5, 5}, 0},  {{0, 5}, 0},  {{20, 5}, 0}, {{10, 0}, 0},
        {{25, 5}, 5}, {{10, -3}, 3}, {{23, 14}, 5},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(c.distance, UI::DistanceToRectangle(corners, c.point)) << c.point.x << "," << c.point.y;
}

class RectTransformUtilityTest : public UISceneTest
{
};

TEST_F(RectTransformUtilityTest, APointTestWithoutACameraReadsTheWorldOutline)
{
    EXPECT_TRUE(UI::PointInRectangle(Vector2f(1e9f, -1e9f), nullptr, nullptr));
    UI::RectTransform& rect = RectNode("R", nullptr, Vector2f(100, 50));
    // The rect is a root, so this local position is also its world position and places the outline
    // used by the cases.
    rect.SetLocalPosition(Vector3f(200, 100, 0));
    struct Case
    {
        Vector2f point;
        bool inside;
    };
    // The rectangle covers (150, 75) to (250, 125) in world space.
    const Case cases[] = {{{200, 100}, true}, {{150, 100}, true}, {{250, 125}, true},
                          {{149, 100}, false}, {{200, 126}, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, UI::PointInRectangle(c.point, &rect, nullptr)) << c.point.x << "," << c.point.y;
}

TEST_F(RectTransformUtilityTest, InheritedOffsetsRoundHalfPixelsDown)
{
    struct Case
    {
        float ancestorX;
        // Snapped offset minus original offset, in canvas units. For 10.3 that is 20.6 pixels,
        // rounded to 21, or 10.5 units, hence 0.2; 10.5 is already 21 whole pixels and needs
        // nothing.
        float adjustment;
    };
    // Scale factor 2: 10.25 is 20.5 pixels, which 0.4999 rounds down to 20.
    const Case cases[] = {{10.25f, -0.25f}, {10.3f, 0.2f}, {10.5f, 0}};
    for (const Case& c : cases)
    {
        UI::RectTransform& canvas = RectNode("Canvas", nullptr, Vector2f(960, 640));
        UI::RectTransform& ancestor = RectNode("A", &canvas);
        // The element stays at the ancestor's origin, so the adjustment comes from the ancestor's
        // offset.
        UI::RectTransform& element = RectNode("E", &ancestor);
        ancestor.SetLocalPosition(Vector3f(c.ancestorX, 0, 0));
        const Vector3f a = UI::GetInheritedPixelAdjustment(element, &canvas, 2);
        EXPECT_NEAR(c.adjustment, a.x, 1e-5f) << c.ancestorX;
        EXPECT_EQ(0, a.z);
    }
}

TEST_F(RectTransformUtilityTest, PointsAndRectanglesSnapToTheCanvasGrid)
{
    // The canvas rectangle starts at (-480, -320); two pixels per unit.
    UI::RectTransform& canvas = RectNode("Canvas", nullptr, Vector2f(960, 640));
    UI::RectTransform& element = RectNode("E", &canvas);
    const Vector2f point = UI::PixelAdjustPointToCanvas(Vector2f(10.3f, 4.2f), element, canvas, 2);
    // Measured from the canvas corner: (10.3 + 480) * 2 = 980.6 pixels rounds to 981, which is
    // 10.5 after going back. In y, 324.2 * 2 = 648.4 rounds to 648, giving 4.
    EXPECT_NEAR(10.5f, point.x, 1e-4f);
    EXPECT_NEAR(4.0f, point.y, 1e-4f);

    element.SetAnchoredPosition(Vector2f(0.3f, 0.2f));
    const Rectf r = UI::PixelAdjustRectToCanvas(element, canvas, 2);
    // The result is in the element's own space. The left edge is at -49.7 on the canvas and snaps
    // to -49.5; taking off the element's offset of 0.3 leaves -49.8. In y, -49.8 snaps to -50, and
    // less 0.2 that is -50.2.
    EXPECT_NEAR(-49.8f, r.x, 1e-4f);
    EXPECT_NEAR(-50.2f, r.y, 1e-4f);
    // The opposite corner moves by the same amounts, from (50.3, 50.2) to (50.5, 50), so the size
    // stays 100.
    EXPECT_NEAR(100, r.width, 1e-4f);
    EXPECT_NEAR(100, r.height, 1e-4f);
}
}  // namespace
