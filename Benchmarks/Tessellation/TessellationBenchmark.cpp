// Speed of the polygon tessellator on 1000-vertex polygons, side by side
// with the system's GLU tessellator on the same polygons, both with the
// odd winding rule and triangles out: a simple star-shaped polygon, and
// one whose neighbouring edges cross all around. Before timing, both sides
// must give the same number of triangles covering the same area.
#include "External/libtess2/Tessellator.h"

#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <random>
#include <vector>

namespace
{
constexpr int kVertices = 1000;

struct Vec2
{
    float x, y;
};

// Simple: angles strictly increasing, radii random.
std::vector<Vec2> StarShaped()
{
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> radius(50, 100);
    std::vector<Vec2> poly;
    for (int i = 0; i < kVertices; ++i)
    {
        const double a = 2 * M_PI * i / kVertices;
        const float r = radius(rng);
        poly.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
    }
    return poly;
}

// Every pair of vertices swaps its angular order, so that neighbouring
// edges cross all around the polygon.
std::vector<Vec2> SelfIntersecting()
{
    std::vector<Vec2> poly;
    for (int i = 0; i < kVertices; ++i)
    {
        const double step = 2 * M_PI / kVertices;
        const double a = step * i + (i % 2 ? -0.8 : 0.8) * step;
        const double r = i % 4 < 2 ? 100 : 90;
        poly.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
    }
    return poly;
}

// Triangles as corner coordinates, three per triangle.
typedef std::vector<Vec2> Triangles;

// The tessellator's triangles; false when it failed.
bool Tessellate(const std::vector<Vec2>& poly, Triangles* out)
{
    TESStesselator* tess = tessNewTess(nullptr);
    tessAddContour(tess, 2, poly.data(), sizeof(Vec2), static_cast<int>(poly.size()));
    const bool done = tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 3, 2, nullptr) != 0;
    const TESSindex* elements = tessGetElements(tess);
    const int count = tessGetElementCount(tess);
    benchmark::DoNotOptimize(elements);
    if (out != nullptr)
    {
        const TESSreal* vertices = tessGetVertices(tess);
        for (int i = 0; i < 3 * count; ++i)
            out->push_back({vertices[2 * elements[i]], vertices[2 * elements[i] + 1]});
    }
    tessDeleteTess(tess);
    return done && count > 0;
}

// The reference's input, in the doubles GLU takes, and its output: the
// index of every triangle corner, among the input vertices and then the
// vertices the crossings made.
struct GluRun
{
    explicit GluRun(const std::vector<Vec2>& poly)
    {
        for (const Vec2& v : poly)
            coordinates.push_back({{double(v.x), double(v.y), 0.0}, 0});
    }

    struct Vertex
    {
        GLdouble xyz[3];
        int index;
    };

    std::vector<Vertex> coordinates;
    std::deque<Vertex> crossings;
    std::vector<int> corners;
    bool failed = false;
};

void GLAPIENTRY GluBegin(GLenum, void*) {}
void GLAPIENTRY GluEnd(void*) {}
// Given, this keeps GLU to separate triangles (no fans or strips).
void GLAPIENTRY GluEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY GluVertex(void* vertex, void* run)
{
    static_cast<GluRun*>(run)->corners.push_back(static_cast<GluRun::Vertex*>(vertex)->index);
}
void GLAPIENTRY GluCombine(GLdouble xyz[3], void*[4], GLfloat[4], void** out, void* data)
{
    GluRun& run = *static_cast<GluRun*>(data);
    const int index = static_cast<int>(run.coordinates.size() + run.crossings.size());
    run.crossings.push_back({{xyz[0], xyz[1], xyz[2]}, index});
    *out = &run.crossings.back();
}
void GLAPIENTRY GluError(GLenum, void* run) { static_cast<GluRun*>(run)->failed = true; }

// GLU's triangles of the run's polygon; false when it failed.
bool GluTessellate(GluRun& run, Triangles* out)
{
    run.crossings.clear();
    run.corners.clear();
    run.failed = false;
    for (size_t i = 0; i < run.coordinates.size(); ++i)
        run.coordinates[i].index = static_cast<int>(i);
    GLUtesselator* tess = gluNewTess();
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(GluBegin));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(GluEnd));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(GluEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(GluVertex));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(GluCombine));
    gluTessCallback(tess, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(GluError));
    gluTessBeginPolygon(tess, &run);
    gluTessBeginContour(tess);
    for (GluRun::Vertex& vertex : run.coordinates)
        gluTessVertex(tess, vertex.xyz, &vertex);
    gluTessEndContour(tess);
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    benchmark::DoNotOptimize(run.corners.data());
    if (out != nullptr)
    {
        for (int corner : run.corners)
        {
            const int inputs = static_cast<int>(run.coordinates.size());
            const GLdouble* xyz = corner < inputs ? run.coordinates[corner].xyz : run.crossings[corner - inputs].xyz;
            out->push_back({static_cast<float>(xyz[0]), static_cast<float>(xyz[1])});
        }
    }
    return !run.failed && !run.corners.empty() && run.corners.size() % 3 == 0;
}

double Area(const Triangles& triangles)
{
    double area = 0;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3)
    {
        const Vec2 &a = triangles[i], &b = triangles[i + 1], &c = triangles[i + 2];
        area += 0.5 * std::fabs((double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x));
    }
    return area;
}

bool SameTriangles(const char* name, const std::vector<Vec2>& poly)
{
    Triangles ours, glu;
    GluRun run(poly);
    if (!Tessellate(poly, &ours) || !GluTessellate(run, &glu))
    {
        std::printf("%s: a tessellation failed\n", name);
        return false;
    }
    const double oursArea = Area(ours), gluArea = Area(glu);
    if (ours.size() != glu.size() || std::fabs(oursArea - gluArea) > 1e-4 * gluArea)
    {
        std::printf("%s: %zu triangles of area %.3f against GLU's %zu of area %.3f\n", name, ours.size() / 3,
                    oursArea, glu.size() / 3, gluArea);
        return false;
    }
    return true;
}

bool TrianglesMatch()
{
    return SameTriangles("star-shaped", StarShaped()) && SameTriangles("self-intersecting", SelfIntersecting());
}

void BM_Tessellate(benchmark::State& state, std::vector<Vec2> (*make)())
{
    const std::vector<Vec2> poly = make();
    for (auto _ : state)
        if (!Tessellate(poly, nullptr))
            state.SkipWithError("tessellation failed");
}

void BM_GluTessellate(benchmark::State& state, std::vector<Vec2> (*make)())
{
    GluRun run(make());
    for (auto _ : state)
        if (!GluTessellate(run, nullptr))
            state.SkipWithError("GLU's tessellation failed");
}
} // namespace

BENCHMARK_CAPTURE(BM_Tessellate, StarShaped, StarShaped)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GluTessellate, StarShaped, StarShaped)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Tessellate, SelfIntersecting, SelfIntersecting)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GluTessellate, SelfIntersecting, SelfIntersecting)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Star-shaped outline, tessellator / GLU", {"BM_Tessellate/StarShaped"}, {"BM_GluTessellate/StarShaped"}},
         {"Self-intersecting outline, tessellator / GLU", {"BM_Tessellate/SelfIntersecting"}, {"BM_GluTessellate/SelfIntersecting"}}},
        TrianglesMatch);
}
