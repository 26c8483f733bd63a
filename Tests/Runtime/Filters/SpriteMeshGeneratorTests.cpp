// Sprite outlines from pixel alpha: masks and extrusion, tracing of outer
// outlines and holes with their orientation, the alpha threshold, the
// automatic level, simplification by area and by splitting, collinear
// removal, bounds and triangulation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Geometry/SpriteMeshGenerator.h"

namespace
{
// Drives the generator from small images and hand-made contours and checks invariants rather than
// exact vertex lists where smoothing decides the result. Most tests build an Image, hand it to
// Shape, whose constructor runs MakeShape, and then read the paths, bounds or triangles from the
// generator it holds. The simplification tests skip the image and construct a path directly, so
// that the number of input points is known. Orientation runs through all of it: outer outlines are
// counter-clockwise with sign '+', holes are clockwise with sign '-'. The tests share no state, so
// their order does not matter.
typedef SpriteMeshGenerator::vertex Vertex;

// An image of width x height transparent pixels with solid rectangles
// punched in or cut out.
struct Image
{
    int width, height;
    std::vector<ColorRGBA32> pixels;

    // The product is formed in size_t so that it cannot overflow int, and every pixel starts at
    // alpha 0, which is not solid even at tolerance 0.
    Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, ColorRGBA32(0, 0, 0, 0)) {}
    // Writes row by row without a range check, so the rectangle must lie inside the image. A later
    // call overwrites an earlier one, which is how a hole is cut: fill the block first, then fill
    // the hole with alpha 0. Returning the image lets calls be chained inside an initialiser.
    Image& Fill(int x0, int y0, int w, int h, uint8_t alpha)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                pixels[static_cast<size_t>(y) * width + x] = ColorRGBA32(255, 255, 255, alpha);
        return *this;
    }
};

// Shoelace sum, positive for counter-clockwise points with y up. The unit square (0,0), (1,0),
// (1,1), (0,1) adds 0 + 1 + 1 + 0 = 2 and gives 1; reversed it gives -1. The modulus joins the
// last point to the first, and an empty list gives 0 because the loop never reaches it.
float SignedArea(const std::vector<Vector2f>& points)
{
    float area = 0.0f;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const Vector2f& a = points[i];
        const Vector2f& b = points[(i + 1) % points.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area * 0.5f;
}

std::vector<Vector2f> Positions(const std::vector<Vertex>& vertices)
{
    std::vector<Vector2f> out;
    for (const Vertex& v : vertices)
        out.push_back(v.p);
    return out;
}

// Sets only the position; whatever else a vertex holds stays as its constructor leaves it.
std::vector<Vertex> Contour(const std::vector<Vector2f>& points)
{
    std::vector<Vertex> out;
    for (const Vector2f& p : points)
    {
        Vertex v;
        v.p = p;
        out.push_back(v);
    }
    return out;
}

// One generator run with keep-all detail and no bias unless given.
struct Shape
{
    SpriteMeshGenerator generator;
    // The argument order differs from MakeShape, which takes the tolerance before the hole flag.
    // Here it comes last so that most tests can omit it. A negative hull asks for the automatic
    // level.
    Shape(const Image& image, float hull = 0.0f, bool holes = true, unsigned extrude = 0, float bias = 0.0f,
          int mode = 1, uint8_t alphaTolerance = 0)
    {
        generator.MakeShape(image.pixels.data(), image.width, image.height, hull, alphaTolerance, holes, extrude, bias,
                            mode);
    }
};

TEST(SpriteMask, CornersOfSolidPixelsAndExtrusionDiamond)
{
    Image image(7, 7);
    image.Fill(3, 3, 1, 1, 255);
    const SpriteMeshGenerator::mask plain(image.pixels.data(), 7, 7, 0, 0);
    // The mask stores pixel corners, not pixels, so a 7 pixel row needs 8 entries. Pixel (3, 3)
    // sets the corners (3, 3), (4, 3), (3, 4) and (4, 4).
    EXPECT_EQ(8, plain.GetWidth());
    int set = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            set += plain.tst(x, y);
    EXPECT_EQ(4, set);
    EXPECT_TRUE(plain.tst(4, 4));
    // Reads outside the mask must answer false.
    EXPECT_FALSE(plain.tst(-1, 0));
    EXPECT_FALSE(plain.tst(8, 8));

    // Extrude 2: the 13 pixels within city-block distance 2 are solid.
    const SpriteMeshGenerator::mask grown(image.pixels.data(), 7, 7, 0, 2);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            bool expected = false;
            // A corner is expected when at least one of the up to four pixels around it is solid.
            // Corner (6, 3) touches pixel (5, 3) at distance 2 and is set; corner (6, 5) has (5,
            // 4) as its nearest pixel, at distance 3, and stays clear. The range test skips
            // neighbours that fall off the image at its border.
            for (int py = y - 1; py <= y; ++py)
                for (int px = x - 1; px <= x; ++px)
                    if (px >= 0 && py >= 0 && px < 7 && py < 7 && std::abs(px - 3) + std::abs(py - 3) <= 2)
                        expected = true;
            EXPECT_EQ(expected, grown.tst(x, y)) << x << "," << y;
        }
}

TEST(SpriteMask, OutsideWritesDoNothing)
{
    SpriteMeshGenerator::mask m(3, 2);
    m.set(5, 0);
    m.inv(-1, 1);
    m.set(2, 1);
    EXPECT_TRUE(m.tst(2, 1));
    // Inverting toggles, so the corner set just before must read clear again.
    m.inv(2, 1);
    EXPECT_FALSE(m.tst(2, 1));
    m.set(0, 0);
    m.rst(0, 0);
    EXPECT_FALSE(m.tst(0, 0));
}

TEST(SpriteOutline, NothingSolidMeansNoPath)
{
    struct Case
    {
        const char* name;
        Image image;
        uint8_t tolerance;
    };
    const Case cases[] = {
        {"transparent", Image(8, 8), 0},
        {"one pixel: area 1 below 4", Image(8, 8).Fill(2, 2, 1, 1, 255), 0},
        {"alpha equal to the tolerance", Image(8, 8).Fill(2, 2, 3, 3, 100), 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Shape shape(c.image, 0.0f, true, 0, 0.0f, 1, c.tolerance);
        EXPECT_EQ(0u, shape.generator.GetPathCount());
        // The rectangle and both vectors are filled with marker values first, so the checks below
        // show that a generator without paths leaves its outputs untouched instead of clearing
        // them.
        SpriteMeshGenerator::Rect rect{9, 9, 9, 9};
        EXPECT_FALSE(shape.generator.FindBounds(rect));
        EXPECT_EQ(9.0f, rect.x);
        std::vector<Vector2f> vertices(2);
        std::vector<int> indices(1, 7);
        shape.generator.Decompose(vertices, indices);
        EXPECT_EQ(2u, vertices.size());
        EXPECT_EQ(1u, indices.size());
    }
    // One above the tolerance counts.
    Shape justAbove(Image(8, 8).Fill(2, 2, 3, 3, 101), 0.0f, true, 0, 0.0f, 1, 100);
    EXPECT_EQ(1u, justAbove.generator.GetPathCount());
}

TEST(SpriteOutline, TwoByTwoBlockIsOneCounterClockwiseOutlineOfArea4)
{
    // Pixels 2 and 3 on each axis span the corners 2 to 4, so the outline encloses 2 x 2 = 4. That
    // is exactly the smallest area kept, which makes the limit inclusive.
    Shape shape(Image(6, 6).Fill(2, 2, 2, 2, 255));
    ASSERT_EQ(1u, shape.generator.GetPathCount());
    const SpriteMeshGenerator::path& path = shape.generator.GetPath(0);
    EXPECT_EQ('+', path.GetSign());
    EXPECT_FLOAT_EQ(4.0f, path.GetArea());
    const std::vector<Vector2f> outline = shape.generator.GetOptimizedPath(0);
    ASSERT_GE(outline.size(), 3u);
    EXPECT_GT(SignedArea(outline), 0.0f);
    SpriteMeshGenerator::Rect rect;
    ASSERT_TRUE(shape.generator.FindBounds(rect));
    EXPECT_FLOAT_EQ(2.0f, rect.x);
    EXPECT_FLOAT_EQ(2.0f, rect.y);
    EXPECT_FLOAT_EQ(2.0f, rect.width);
    EXPECT_FLOAT_EQ(2.0f, rect.height);
}

TEST(SpriteOutline, HolesNeedAtLeastThreeByThreeClearCorners)
{
    struct Case
    {
        int hole;  // side of the transparent square inside a 12 x 12 block
        size_t holePaths;
    };
    // A hole of k pixels leaves k - 1 clear corners a side: 1 and 2 give
    // no contour of area 4, 4 gives a 3 x 3 clear square.
    const Case cases[] = {{1, 0}, {3, 0}, {4, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hole);
        Image image(16, 16);
        image.Fill(2, 2, 12, 12, 255).Fill(6, 6, c.hole, c.hole, 0);
        Shape shape(image);
        size_t holes = 0, outers = 0;
        for (size_t i = 0; i < shape.generator.GetPathCount(); ++i)
        {
            const SpriteMeshGenerator::path& path = shape.generator.GetPath(i);
            // The sign is what the tracer recorded, while the area is measured on the final
            // points, so this also catches a later step that reverses the order.
            const float area = SignedArea(shape.generator.GetOptimizedPath(i));
            if (path.GetSign() == '-')
            {
                ++holes;
                EXPECT_LT(area, 0.0f);  // clockwise
            }
            else
            {
                ++outers;
                EXPECT_GT(area, 0.0f);
            }
        }
        EXPECT_EQ(1u, outers);
        EXPECT_EQ(c.holePaths, holes);
    }
}

TEST(SpriteOutline, HoleDetectionOffAndAutomaticLevelDropHoles)
{
    Image image(16, 16);
    image.Fill(2, 2, 12, 12, 255).Fill(6, 6, 4, 4, 0);
    Shape without(image, 0.0f, false);
    ASSERT_EQ(1u, without.generator.GetPathCount());
    EXPECT_EQ('+', without.generator.GetPath(0).GetSign());
    // The hole's 9 clear corners are far below a quarter of 16 x 16.
    Shape automatic(image, -1.0f, true);
    ASSERT_EQ(1u, automatic.generator.GetPathCount());
    EXPECT_EQ('+', automatic.generator.GetPath(0).GetSign());
    // A big hole (more than a quarter of the image) stays.
    Image ring(16, 16);
    // The 12 pixel hole leaves 11 x 11 = 121 clear corners, above 64.
    ring.Fill(0, 0, 16, 16, 255).Fill(2, 2, 12, 12, 0);
    Shape big(ring, -1.0f, true);
    EXPECT_EQ(2u, big.generator.GetPathCount());
}

TEST(SpriteOutline, BiasPushesTheOutlineOutwards)
{
    Shape tight(Image(12, 12).Fill(4, 4, 4, 4, 255), 0.0f, true, 0, 0.0f);
    Shape pushed(Image(12, 12).Fill(4, 4, 4, 4, 255), 0.0f, true, 0, 1.0f);
    SpriteMeshGenerator::Rect a, b;
    ASSERT_TRUE(tight.generator.FindBounds(a));
    ASSERT_TRUE(pushed.generator.FindBounds(b));
    EXPECT_LT(b.x, a.x);
    EXPECT_LT(b.y, a.y);
    EXPECT_GT(b.width, a.width);
    EXPECT_GT(b.height, a.height);
    // Bounds are clamped to the image.
    Shape edge(Image(4, 4).Fill(0, 0, 4, 4, 255), 0.0f, true, 0, 3.0f);
    SpriteMeshGenerator::Rect e;
    ASSERT_TRUE(edge.generator.FindBounds(e));
    EXPECT_FLOAT_EQ(0.0f, e.x);
    EXPECT_FLOAT_EQ(4.0f, e.width);
}

// An octagon-like outline of 12 points, as a hole (no clipping) so the
// vertex counts of simplification show directly.
std::vector<Vector2f> Dodecagon()
{
    std::vector<Vector2f> points;
    for (int i = 0; i < 12; ++i)
    {
        const float a = -2.0f * 3.14159265f * i / 12.0f;  // clockwise, as a hole
        points.push_back(Vector2f(20.0f + 10.0f * std::cos(a), 20.0f + 10.0f * std::sin(a)));
    }
    return points;
}

TEST(SpritePathSimplify, AreaModeKeepsAllButOneOrEndsWithFour)
{
    SpriteMeshGenerator::path base(Contour(Dodecagon()), 64, 64, '-', 300.0f, 0.0f);
    const size_t n = base.GetVertices().size();
    // With at least 5 smoothed points, n - 1 is not below the floor of 4 that full reduction ends
    // with.
    ASSERT_GE(n, 5u);
    struct Case
    {
        float detail;
        size_t expected;
    };
    // Detail is limited to 0 to 1, so -3 must act like 0 and 5 like 1.
    const Case cases[] = {{0.0f, n - 1}, {1.0f, 4}, {-3.0f, n - 1}, {5.0f, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.detail);
        SpriteMeshGenerator::path p = base;
        p.simplify(c.detail, 1);
        EXPECT_EQ(c.expected, p.GetVertices().size());
        // Simplifying again starts over from the smoothed outline.
        p.simplify(0.0f, 1);
        EXPECT_EQ(n - 1, p.GetVertices().size());
    }
}

TEST(SpritePathSimplify, SplitModeKeepsTheFarthestPoints)
{
    SpriteMeshGenerator::path base(Contour(Dodecagon()), 64, 64, '-', 300.0f, 0.0f);
    const std::vector<Vector2f> before = Positions(base.GetVertices());
    struct Case
    {
        float detail;
        size_t expected;
    };
    // Target 12 * (1 - t): keep two far points plus target - 2 (or 2).
    const Case cases[] = {{0.5f, 6}, {1.0f, 4}, {0.75f, 4}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.detail);
        SpriteMeshGenerator::path p = base;
        p.simplify(c.detail, 0);
        const std::vector<Vector2f> after = Positions(p.GetVertices());
        ASSERT_EQ(c.expected, after.size());
        // Kept points are points of the outline, in their order.
        size_t at = 0;
        for (const Vector2f& v : after)
        {
            // The position only moves forward, so a point that is out of order or was moved runs
            // the search to the end and fails. Exact comparison is right because this mode has to
            // pick points, not compute new ones.
            while (at < before.size() && !(before[at] == v))
                ++at;
            EXPECT_LT(at, before.size());
        }
    }
}

TEST(SpritePathSimplify, OuterOutlinesAreClippedToTheirBounds)
{
    Shape shape(Image(32, 32).Fill(4, 4, 20, 12, 255), 1.0f, true, 0, 1.0f);
    ASSERT_EQ(1u, shape.generator.GetPathCount());
    const SpriteMeshGenerator::path& path = shape.generator.GetPath(0);
    // The four values are minimum x, minimum y, maximum x and maximum y. Vertices are snapped to
    // whole units and can therefore land just outside fractional bounds, hence the floor and ceil:
    // a minimum of 3.3 admits a vertex at 3.
    const float* bounds = path.GetBounds();
    for (const Vertex& v : path.GetVertices())
    {
        EXPECT_GE(v.p.x, std::floor(bounds[0]));
        EXPECT_LE(v.p.x, std::ceil(bounds[2]));
        EXPECT_GE(v.p.y, std::floor(bounds[1]));
        EXPECT_LE(v.p.y, std::ceil(bounds[3]));
        // Snapped to whole units.
        EXPECT_EQ(std::floor(v.p.x), v.p.x);
        EXPECT_EQ(std::floor(v.p.y), v.p.y);
    }
}

TEST(SpriteOutline, CollinearPointsAreRemoved)
{
    // The points (1, 0), (2, 1) and (0, 1) lie in the middle of an edge. The last one has (0, 2)
    // and, by wrapping, (0, 0) as neighbours.
    std::vector<Vertex> square = Contour({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {0, 2}, {0, 1}});
    SpriteMeshGenerator::ProcessVertices(square);
    EXPECT_EQ((std::vector<Vector2f>{{0, 0}, {2, 0}, {2, 2}, {0, 2}}), Positions(square));
    // The first and the last point are tested against their wrapped
    // neighbours.
    std::vector<Vertex> wrapped = Contour({{1, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}});
    SpriteMeshGenerator::ProcessVertices(wrapped);
    EXPECT_EQ((std::vector<Vector2f>{{2, 0}, {2, 2}, {0, 2}, {0, 0}}), Positions(wrapped));
    // With two points each is trivially in line with its neighbours, so such a list must be left
    // alone rather than emptied.
    std::vector<Vertex> tiny = Contour({{0, 0}, {1, 0}});
    SpriteMeshGenerator::ProcessVertices(tiny);
    EXPECT_EQ(2u, tiny.size());
}

TEST(SpriteOutline, DecomposeCoversTheOutlineWithSharedCorners)
{
    Image image(16, 16);
    image.Fill(2, 2, 12, 12, 255).Fill(6, 6, 4, 4, 0);
    Shape shape(image);
    ASSERT_EQ(2u, shape.generator.GetPathCount());
    std::vector<Vector2f> vertices;
    std::vector<int> indices;
    shape.generator.Decompose(vertices, indices);
    // Without this the checks below would pass on an empty result.
    ASSERT_FALSE(indices.empty());
    ASSERT_EQ(0u, indices.size() % 3);
    float area = 0.0f;
    for (size_t t = 0; t < indices.size(); t += 3)
    {
        for (int k = 0; k < 3; ++k)
            ASSERT_LT(static_cast<size_t>(indices[t + k]), vertices.size());
        const Vector2f& a = vertices[indices[t]];
        const Vector2f& b = vertices[indices[t + 1]];
        const Vector2f& c = vertices[indices[t + 2]];
        // Half the absolute cross product, so the winding of a triangle does not matter. Since
        // nothing cancels, overlapping triangles push the sum above the expected area and gaps
        // leave it below.
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f;
    }
    // The ring: outer outline minus the hole, as the optimised paths say.
    const float expected =
        std::fabs(SignedArea(shape.generator.GetOptimizedPath(0))) - std::fabs(SignedArea(shape.generator.GetOptimizedPath(1)));
    EXPECT_NEAR(expected, area, 1e-3f);
    for (size_t i = 0; i < vertices.size(); ++i)
    {
        EXPECT_EQ(std::floor(vertices[i].x), vertices[i].x);
        // Triangles must share a corner through its index, so no position may appear twice.
        for (size_t j = i + 1; j < vertices.size(); ++j)
            EXPECT_FALSE(vertices[i] == vertices[j]) << i << " " << j;
    }
}

TEST(SpriteOutline, DamagedArgumentsGiveNothing)
{
    SpriteMeshGenerator generator;
    // The null pointer comes with a plausible size, and the empty size below with a real pixel, so
    // each guard is exercised on its own.
    generator.MakeShape(nullptr, 4, 4, 0.0f, 0, true, 0, 1.0f, 1);
    EXPECT_EQ(0u, generator.GetPathCount());
    const ColorRGBA32 pixel(0, 0, 0, 255);
    generator.MakeShape(&pixel, 0, -3, 0.0f, 0, true, 0, 1.0f, 1);
    EXPECT_EQ(0u, generator.GetPathCount());
    // A huge extrusion fills the whole image and no more.
    Image image(5, 5);
    image.Fill(2, 2, 1, 1, 255);
    // The farthest pixel from the centre of a 5 x 5 image is 4 steps away, so any larger extrusion
    // gives the same full image.
    Shape filled(image, 0.0f, true, 1000000u, 0.0f);
    SpriteMeshGenerator::Rect rect;
    ASSERT_TRUE(filled.generator.FindBounds(rect));
    EXPECT_FLOAT_EQ(0.0f, rect.x);
    EXPECT_FLOAT_EQ(5.0f, rect.width);
}
} // namespace

namespace
{
TEST(SpriteOutline, RandomImagesGiveOrientedOutlinesInsideTheImage)
{
    // Checkerboards, diagonal touches and noise, with a fixed seed.
    uint32_t state = 12345u;
    // A linear congruential generator; unsigned overflow wraps by definition. The low bits of such
    // a sequence repeat quickly, so the lowest 8 are dropped before callers take remainders.
    const auto next = [&state]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int run = 0; run < 300; ++run)
    {
        const int w = 1 + static_cast<int>(next() % 24), h = 1 + static_cast<int>(next() % 24);
        Image image(w, h);
        // The percentage of solid pixels, 0 to 99, so fully transparent images occur and must pass
        // with no paths.
        const uint32_t density = next() % 100;
        for (ColorRGBA32& p : image.pixels)
            p.a = (next() % 100) < density ? 255 : 0;
        const int mode = static_cast<int>(next() % 2);
        // About one run in three uses the automatic level; the others take a detail of 0 to 1 in
        // steps of 0.1.
        const float hull = (next() % 3 == 0) ? -1.0f : float(next() % 11) / 10.0f;
        Shape shape(image, hull, next() % 2 == 0, next() % 3, float(next() % 3) * 0.5f, mode);
        for (size_t i = 0; i < shape.generator.GetPathCount(); ++i)
        {
            const SpriteMeshGenerator::path& path = shape.generator.GetPath(i);
            EXPECT_GE(path.GetArea(), 4.0f);
            const float* b = path.GetBounds();
            EXPECT_GE(b[0], 0.0f);
            EXPECT_GE(b[1], 0.0f);
            EXPECT_LE(b[2], float(w));
            EXPECT_LE(b[3], float(h));
            for (const Vertex& v : path.GetVertices())
                ASSERT_TRUE(std::isfinite(v.p.x) && std::isfinite(v.p.y)) << "run " << run;
        }
        std::vector<Vector2f> vertices;
        std::vector<int> indices;
        shape.generator.Decompose(vertices, indices);
        ASSERT_EQ(0u, indices.size() % 3) << "run " << run;
        // The cast turns a negative index into a huge value, so one comparison covers both ends of
        // the range.
        for (int index : indices)
            ASSERT_LT(static_cast<size_t>(index), vertices.size()) << "run " << run;
    }
}
} // namespace
