// Randomized check of the tessellator against independent references:
// for random simple and self-intersecting contours under every winding
// rule, the output's signed area equals the slab-decomposition area of the
// selected region, and sample points lie in exactly one output polygon
// where the winding rule selects them and in none elsewhere.
#include "External/libtess2/Tessellator.h"
#include "Tests/External/libtess2/TessTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_External_libtess2_TessellatorRandomTests
{
using namespace tesstest;

namespace
{
constexpr double kExtent = 50;

// Star-shaped around the origin, so simple: sorted angles, random radii.
Contour RandomStar(std::mt19937& rng, int n)
{
    std::uniform_real_distribution<double> angle(0, 2 * M_PI), radius(5, kExtent);
    std::vector<double> angles(n);
    for (double& a : angles)
        a = angle(rng);
    std::sort(angles.begin(), angles.end());
    Contour c;
    for (double a : angles)
    {
        const double r = radius(rng);
        c.push_back({r * std::cos(a), r * std::sin(a)});
    }
    return c;
}

// Random points: edges cross freely. On a coarse grid, vertices coincide
// and edges overlap, which exercises the degenerate paths.
Contour RandomTangle(std::mt19937& rng, int n, bool onGrid)
{
    std::uniform_real_distribution<double> coord(-kExtent, kExtent);
    std::uniform_int_distribution<int> grid(-4, 4);
    Contour c;
    for (int i = 0; i < n; ++i)
    {
        if (onGrid)
            c.push_back({grid(rng) * 10.0, grid(rng) * 10.0});
        else
            c.push_back({coord(rng), coord(rng)});
    }
    return c;
}

// The input as the tessellator sees it: float coordinates.
std::vector<Contour> AsFloats(std::vector<Contour> contours)
{
    for (Contour& c : contours)
        for (Point& p : c)
            p = {static_cast<float>(p.x), static_cast<float>(p.y)};
    return contours;
}

std::string Num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// The input and output of a failed case, to rerun it by hand.
std::string Describe(const std::vector<Contour>& contours, const std::vector<Contour>& shapes)
{
    std::string t;
    for (const auto* list : {&contours, &shapes})
    {
        t += list == &contours ? "\ninput:" : "\noutput:";
        for (const Contour& c : *list)
        {
            t += "\n";
            for (const Point& q : c)
                t += "{" + Num(q.x) + "," + Num(q.y) + "},";
        }
    }
    return t;
}

double DistanceToEdges(const std::vector<Contour>& contours, Point p)
{
    double d = INFINITY;
    for (const Contour& c : contours)
        for (size_t i = 0; i < c.size(); ++i)
            d = std::min(d, SegmentDistance(p, c[i], c[(i + 1) % c.size()]));
    return d;
}

struct Checked
{
    int samples = 0;
    int insideSamples = 0;
};

// Checks one tessellation of polygons (types 0 and 1) or contours (type 2).
void CheckAgainstReference(const std::vector<Contour>& contours, const Options& o, std::mt19937& rng,
                           Checked& checked, const std::string& label)
{
    const Result r = Tessellate(contours, o);
    ASSERT_EQ(r.rc, 1) << label;

    std::vector<Contour> shapes;
    for (int i = 0; i < r.elementCount; ++i)
        shapes.push_back(r.Shape(i));

    const double reference = ReferenceArea(contours, o.rule);
    EXPECT_NEAR(TotalSignedArea(r), reference, 1e-3 + 1e-6 * reference) << label << Describe(contours, shapes);

    if (o.elementType != TESS_BOUNDARY_CONTOURS)
    {
        for (size_t i = 0; i < shapes.size(); ++i)
        {
            ASSERT_LE(shapes[i].size(), static_cast<size_t>(r.polySize)) << label;
            EXPECT_TRUE(IsConvexCCW(shapes[i], 1e-4)) << label << " polygon " << i << " "
                << Describe({shapes[i]}, {});
        }
    }

    std::uniform_real_distribution<double> coord(-kExtent, kExtent);
    for (int k = 0; k < 300; ++k)
    {
        const Point p = {coord(rng), coord(rng)};
        // Points near any edge are ambiguous up to rounding: skip them.
        if (DistanceToEdges(contours, p) < 1e-3 || DistanceToEdges(shapes, p) < 1e-3)
            continue;
        const bool expected = IsInside(o.rule, WindingNumber(contours, p));
        ++checked.samples;
        checked.insideSamples += expected;
        if (o.elementType == TESS_BOUNDARY_CONTOURS)
        {
            // The inside lies left of every output contour.
            ASSERT_EQ(WindingNumber(shapes, p), expected ? 1 : 0)
                << label << " at " << p.x << "," << p.y << Describe(contours, shapes);
            continue;
        }
        // Every polygon runs counter-clockwise, so it winds once around the
        // points it covers; a point must be covered once or not at all.
        int covering = 0;
        for (const Contour& s : shapes)
            covering += WindingNumber({s}, p);
        ASSERT_EQ(covering, expected ? 1 : 0) << label << " at " << p.x << "," << p.y << Describe(contours, shapes);
    }
}

constexpr int kRules[] = {TESS_WINDING_ODD, TESS_WINDING_NONZERO, TESS_WINDING_POSITIVE, TESS_WINDING_NEGATIVE,
                          TESS_WINDING_ABS_GEQ_TWO};

void RunRandomCases(int seed, int cases, std::vector<Contour> (*make)(std::mt19937&))
{
    std::mt19937 rng(seed);
    Checked checked;
    const int polySizes[] = {3, 4, 6, 8};
    for (int c = 0; c < cases; ++c)
    {
        const std::vector<Contour> contours = AsFloats(make(rng));
        for (int rule : kRules)
        {
            Options o;
            o.rule = rule;
            o.polySize = polySizes[c % 4];
            o.elementType = c % 5 == 4 ? TESS_BOUNDARY_CONTOURS : TESS_POLYGONS;
            const std::string label = "case " + std::to_string(c) + " rule " + std::to_string(rule) + " type " +
                                      std::to_string(o.elementType) + " size " + std::to_string(o.polySize);
            CheckAgainstReference(contours, o, rng, checked, label);
            if (::testing::Test::HasFatalFailure())
                return;
        }
    }
    // The sampling must have tested both sides of the boundary.
    EXPECT_GT(checked.insideSamples, checked.samples / 50);
    EXPECT_LT(checked.insideSamples, checked.samples * 49 / 50);
}
} // namespace

TEST(TessellatorRandom, SimpleStarPolygonsAreFilledExactly)
{
    RunRandomCases(12345, 60, [](std::mt19937& rng) {
        Contour c = RandomStar(rng, std::uniform_int_distribution<int>(3, 40)(rng));
        if (rng() % 2)
            std::reverse(c.begin(), c.end());
        // A simple polygon: the shoelace area is the reference too.
        EXPECT_NEAR(std::fabs(ReferenceArea({c}, TESS_WINDING_NONZERO)), std::fabs(SignedArea(c)), 1e-6);
        return std::vector<Contour>{c};
    });
}

TEST(TessellatorRandom, SelfIntersectingContoursFollowTheWindingRule)
{
    RunRandomCases(777, 150, [](std::mt19937& rng) {
        std::vector<Contour> contours;
        const int count = std::uniform_int_distribution<int>(1, 3)(rng);
        for (int i = 0; i < count; ++i)
            contours.push_back(RandomTangle(rng, std::uniform_int_distribution<int>(3, 12)(rng), false));
        return contours;
    });
}

TEST(TessellatorRandom, GridContoursWithSharedVerticesAndOverlappingEdges)
{
    RunRandomCases(4242, 150, [](std::mt19937& rng) {
        std::vector<Contour> contours;
        const int count = std::uniform_int_distribution<int>(1, 3)(rng);
        for (int i = 0; i < count; ++i)
            contours.push_back(RandomTangle(rng, std::uniform_int_distribution<int>(3, 10)(rng), true));
        return contours;
    });
}

TEST(TessellatorRandom, StarsWithHolesAndOverlaps)
{
    RunRandomCases(99, 80, [](std::mt19937& rng) {
        std::vector<Contour> contours;
        for (int i = 0; i < 3; ++i)
        {
            Contour c = RandomStar(rng, std::uniform_int_distribution<int>(3, 15)(rng));
            const double scale = 1.0 / (i + 1);
            for (Point& p : c)
                p = {p.x * scale, p.y * scale};
            if (rng() % 2)
                std::reverse(c.begin(), c.end());
            contours.push_back(c);
        }
        return contours;
    });
}

// Grid cases that once went wrong, each with a vertex exactly on an edge
// whose other end is a rounded crossing point: once a vertex on two nearly
// coincident edges (an edge doubled back along another), and three times a
// vertex that the two sides of the dictionary order placed differently.
TEST(TessellatorRandom, VerticesOnEdgesBetweenRoundedCrossings)
{
    const std::vector<std::vector<Contour>> cases = {
        {{{-40, 20}, {10, -30}, {-10, -10}, {40, 30}, {0, -20}, {20, 30}},
         {{-20, -10}, {-10, 20}, {-40, 40}, {-30, -20}}},
        {{{0, -20}, {-40, 20}, {30, 40}}, {{-30, -20}, {40, 0}, {40, -10}}, {{30, 30}, {10, 40}, {-20, 0}}},
        {{{20, -20}, {-10, 0}, {0, 20}, {0, 0}}, {{-40, -30}, {-40, 20}, {10, 30}, {10, -10}, {-30, 30}}},
        {{{-10, 10}, {-20, 10}, {20, -20}, {20, 20}},
         {{10, 10}, {10, -10}, {-20, 20}},
         {{0, 0}, {20, 20}, {-20, 0}, {10, -20}}},
    };
    std::mt19937 rng(5);
    Checked checked;
    for (size_t c = 0; c < cases.size(); ++c)
    {
        for (int rule : kRules)
        {
            for (int type : {TESS_POLYGONS, TESS_BOUNDARY_CONTOURS})
            {
                Options o;
                o.rule = rule;
                o.elementType = type;
                CheckAgainstReference(cases[c], o, rng, checked,
                                      "case " + std::to_string(c) + " rule " + std::to_string(rule));
            }
        }
    }
}
}  // namespace file_External_libtess2_TessellatorRandomTests
