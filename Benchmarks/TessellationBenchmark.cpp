// Speed of the polygon tessellator on 1000-vertex polygons, side by side
// with a plain ear-clipping triangulation of the same simple polygon.
//
// BM_Tessellate/StarShaped and BM_EarClip/StarShaped triangulate the same
// simple star-shaped polygon; BM_Tessellate/SelfIntersecting shows the cost
// of the crossings, which ear clipping cannot handle at all.
#include "External/libtess2/Tessellator.h"

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/MedianRatio.h"

#include <cmath>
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

void BM_Tessellate(benchmark::State& state, std::vector<Vec2> (*make)())
{
    const std::vector<Vec2> poly = make();
    size_t triangles = 0;
    for (auto _ : state)
    {
        TESStesselator* tess = tessNewTess(nullptr);
        tessAddContour(tess, 2, poly.data(), sizeof(Vec2), static_cast<int>(poly.size()));
        if (!tessTesselate(tess, TESS_WINDING_ODD, TESS_POLYGONS, 3, 2, nullptr))
            state.SkipWithError("tessellation failed");
        triangles = static_cast<size_t>(tessGetElementCount(tess));
        benchmark::DoNotOptimize(tessGetElements(tess));
        tessDeleteTess(tess);
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}

double Cross(const Vec2& a, const Vec2& b, const Vec2& c)
{
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

bool InTriangle(const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c)
{
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// The reference: clip convex corners that hold no other vertex, walking
// around a linked ring of the counter-clockwise polygon.
std::vector<int> EarClip(const std::vector<Vec2>& poly)
{
    const int n = static_cast<int>(poly.size());
    std::vector<int> prev(n), next(n), out;
    for (int i = 0; i < n; ++i)
    {
        prev[i] = (i + n - 1) % n;
        next[i] = (i + 1) % n;
    }
    int remaining = n;
    int v = 0;
    int sinceLastEar = 0;
    while (remaining > 3 && sinceLastEar < remaining)
    {
        const int p = prev[v], q = next[v];
        bool ear = Cross(poly[p], poly[v], poly[q]) > 0;
        for (int w = next[q]; ear && w != p; w = next[w])
            ear = !InTriangle(poly[w], poly[p], poly[v], poly[q]);
        if (!ear)
        {
            v = q;
            ++sinceLastEar;
            continue;
        }
        out.insert(out.end(), {p, v, q});
        next[p] = q;
        prev[q] = p;
        --remaining;
        sinceLastEar = 0;
        v = q;
    }
    if (remaining == 3)
        out.insert(out.end(), {prev[v], v, next[v]});
    return out;
}

void BM_EarClip(benchmark::State& state, std::vector<Vec2> (*make)())
{
    const std::vector<Vec2> poly = make();
    size_t triangles = 0;
    for (auto _ : state)
    {
        const std::vector<int> tris = EarClip(poly);
        triangles = tris.size() / 3;
        benchmark::DoNotOptimize(tris.data());
    }
    if (triangles != poly.size() - 2)
        state.SkipWithError("ear clipping did not finish");
    state.counters["triangles"] = static_cast<double>(triangles);
}
} // namespace

BENCHMARK_CAPTURE(BM_Tessellate, StarShaped, StarShaped)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_EarClip, StarShaped, StarShaped)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Tessellate, SelfIntersecting, SelfIntersecting)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"Star-shaped outline, tessellator / ear clipping", {"BM_Tessellate/StarShaped"}, {"BM_EarClip/StarShaped"}}});
}
