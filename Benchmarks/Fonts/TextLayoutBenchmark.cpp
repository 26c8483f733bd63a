// One frame of a screen of 200 labels of mixed Latin and CJK text through
// the text mesh cache: every label found again (hit), and every label laid
// out and meshed anew (miss: the cache flushed first, as an atlas rebuild
// flushes it, which keeps the meshes of the entries that go for those made
// next; the glyphs are in the atlas already, so the cost is layout and
// mesh, not rasterisation).
//
// References, written here and fed the same labels:
//  - layout: per unit, the glyph from a hash map filled from the font
//    beforehand (rectangles and advance already pixel-correct), four
//    vertices (position, colour, uv) and six indices into plain arrays, one
//    pair per label kept from frame to frame: the least any left-to-right
//    layout that writes the same quads must do (no markup, wrapping or
//    alignment). Before timing, every label's engine mesh is checked
//    against it, vertex for vertex and index for index;
//  - lookup: the labels found in a std::unordered_map keyed by their text,
//    looked up by a view of the label's units (no string made per lookup).
// Ratios are printed as engine / reference; the two sides' repetitions
// (nine of each) run interleaved, so that both see the same load on a
// shared machine.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkFonts.h"
#include "Benchmarks/Support/MedianRatio.h"
#include "Benchmarks/Support/SteadyRepetitions.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Runtime/Engine/EngineRegistration.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Fonts/FontDiscovery.h"
#include "Runtime/Fonts/NativeTextGenerator.h"
#include "Runtime/Fonts/TextMeshGenerator2.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
const int kLabels = 200;

struct Screen
{
    Font* font = nullptr;
    std::vector<UTF16String> labels;
    std::vector<std::u16string> keys;

    Screen()
    {
        vexel::bench::StartObjectModel();
        SetFontDirs({"/usr/share/fonts/truetype/wqy"});
        Font::s_FrameCount = 1;
        font = vexel::bench::MakeDynamicFont("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");

        const char* const latin[] = {"Rating 130", "Win R16", "Stamina", "Speed", "Jockey",
                                     "Weight 480kg", "Turf 2400m", "Sire", "Knockout", "Ranking"};
        const char* const cjk[] = {"評分", "勝出預賽", "スタミナ", "速度", "騎師", "馬體重", "芝", "父系",
                                   "レーティング", "体力"};
        for (int i = 0; i < kLabels; ++i)
        {
            const std::string text = std::string(latin[i % 10]) + " " + cjk[(i / 10) % 10] + " " + std::to_string(i);
            labels.emplace_back(text.c_str());
            keys.emplace_back(reinterpret_cast<const char16_t*>(labels.back().text), size_t(labels.back().length));
        }
        // Warm the atlas: every glyph is placed before timing.
        for (const UTF16String& label : labels)
            Get(label);
    }
    TextMeshGenerator2* Get(const UTF16String& label)
    {
        return TextMeshGenerator2::Get(label, font, 0, 0, 0.0f, 4.0f, 1.0f, true, true,
                                       ColorRGBA32(255, 255, 255, 255), 0, 0);
    }
};

Screen& GetScreen()
{
    static Screen screen;
    return screen;
}

void BM_EngineCacheHit(benchmark::State& state)
{
    Screen& screen = GetScreen();
    std::vector<TextMeshGenerator2*> first;
    for (const UTF16String& label : screen.labels)
        first.push_back(screen.Get(label));
    const size_t cached = TextMeshGenerator2::GetCacheSize();
    for (auto _ : state)
        for (const UTF16String& label : screen.labels)
            benchmark::DoNotOptimize(screen.Get(label));
    // Every look-up found its label's entry: nothing was made again.
    for (size_t i = 0; i < screen.labels.size(); ++i)
        if (screen.Get(screen.labels[i]) != first[i] || first[i]->GetMesh() == nullptr)
            state.SkipWithError("a label did not find its own cached mesh");
    if (TextMeshGenerator2::GetCacheSize() != cached)
        state.SkipWithError("a hit made a new cache entry");
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_EngineCacheHit);

void BM_ReferenceLookup(benchmark::State& state)
{
    Screen& screen = GetScreen();
    struct ViewHash
    {
        using is_transparent = void;
        size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
    };
    std::unordered_map<std::u16string, int, ViewHash, std::equal_to<>> cache;
    for (int i = 0; i < kLabels; ++i)
        cache[screen.keys[size_t(i)]] = i;
    int64_t found = 0;
    for (auto _ : state)
        for (const UTF16String& label : screen.labels)
        {
            auto entry = cache.find(std::u16string_view(reinterpret_cast<const char16_t*>(label.text), size_t(label.length)));
            found += entry != cache.end();
            benchmark::DoNotOptimize(entry);
        }
    if (found != int64_t(state.iterations()) * kLabels)
        state.SkipWithError("a label was not found in the reference's map");
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_ReferenceLookup);

void BM_EngineCacheMiss(benchmark::State& state)
{
    Screen& screen = GetScreen();
    for (auto _ : state)
    {
        TextMeshGenerator2::Flush();
        for (const UTF16String& label : screen.labels)
            benchmark::DoNotOptimize(screen.Get(label)->GetMesh());
    }
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_EngineCacheMiss);

// What the plain layout keeps per unit, made from the font beforehand and
// already in the form the engine writes: pixel-correct rectangles and
// advances, the uv corners in quad order. A blank (the space) is a quad of
// four vertices at the pen with no triangles, as the engine keeps one quad
// per unit.
struct ReferenceGlyph
{
    float left = 0.0f, width = 0.0f, top = 0.0f, bottom = 0.0f;
    Vector2f uv[4];
    float advance = 0.0f;
    bool blank = false;
};

// The vertex the engine's text meshes hold: position, colour, uv.
struct ReferenceVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};

typedef std::unordered_map<uint16_t, ReferenceGlyph> ReferenceGlyphs;

float RoundToPixel(float v)
{
    return std::floor(v + 0.5f);
}

ReferenceGlyphs MakeReferenceGlyphs(const Screen& screen)
{
    ReferenceGlyphs glyphs;
    for (const UTF16String& label : screen.labels)
        for (int i = 0; i < label.length; ++i)
        {
            const uint16_t unit = label.text[i];
            ReferenceGlyph glyph;
            if (unit == ' ')
            {
                glyph.blank = true;
                glyph.advance = screen.font->GetCharacterWidth(unit, 0, 0);
                glyphs[unit] = glyph;
                continue;
            }
            Rectf v, u;
            bool flipped = false;
            screen.font->GetCharacterRenderInfo(unit, 0, 0, v, u, flipped);
            const float x = RoundToPixel(v.x), y = RoundToPixel(v.y);
            glyph.left = x;
            glyph.width = RoundToPixel(v.width);
            glyph.top = 0.0f - y;
            glyph.bottom = 0.0f - (y + RoundToPixel(v.height));
            glyph.uv[0] = Vector2f(u.x, u.y + u.height);
            glyph.uv[1] = Vector2f(u.x + u.width, u.y + u.height);
            glyph.uv[2] = Vector2f(u.x + u.width, u.y);
            glyph.uv[3] = Vector2f(u.x, u.y);
            if (flipped)
                std::swap(glyph.uv[0], glyph.uv[2]);
            glyph.advance = RoundToPixel(screen.font->GetCharacterWidth(unit, 0, 0));
            glyphs[unit] = glyph;
        }
    return glyphs;
}

// One label left to right from the origin: four vertices per unit and one
// for the end of the line, six indices per drawn unit.
void ReferenceLayout(const ReferenceGlyphs& glyphs, const UTF16String& label, std::vector<ReferenceVertex>& vertices,
                     std::vector<uint16_t>& indices)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    vertices.resize(size_t(4) * size_t(label.length + 1));
    indices.resize(size_t(6) * size_t(label.length));
    ReferenceVertex* quad = vertices.data();
    uint16_t* index = indices.data();
    float x = 0.0f;
    for (int i = 0; i < label.length; ++i, quad += 4)
    {
        const ReferenceGlyph& g = glyphs.find(label.text[i])->second;
        if (g.blank)
        {
            for (int v = 0; v < 4; ++v)
                quad[v] = ReferenceVertex{Vector3f(x, 0.0f, 0.0f), white, Vector2f(0.0f, 0.0f)};
            x += g.advance;
            continue;
        }
        const float left = x + g.left, right = left + g.width;
        quad[0] = ReferenceVertex{Vector3f(left, g.top, 0.0f), white, g.uv[0]};
        quad[1] = ReferenceVertex{Vector3f(right, g.top, 0.0f), white, g.uv[1]};
        quad[2] = ReferenceVertex{Vector3f(right, g.bottom, 0.0f), white, g.uv[2]};
        quad[3] = ReferenceVertex{Vector3f(left, g.bottom, 0.0f), white, g.uv[3]};
        const uint16_t base = uint16_t(4 * i);
        for (int o : {1, 2, 0, 2, 3, 0})
            *index++ = uint16_t(base + o);
        x += g.advance;
    }
    for (int v = 0; v < 4; ++v)
        quad[v] = ReferenceVertex{Vector3f(x, 0.0f, 0.0f), white, Vector2f(0.0f, 0.0f)};
    indices.resize(size_t(index - indices.data()));
}

void BM_ReferenceLayout(benchmark::State& state)
{
    Screen& screen = GetScreen();
    const ReferenceGlyphs glyphs = MakeReferenceGlyphs(screen);
    // Each label's layout outlives the next one's, as a cache's entries do;
    // the arrays keep their room from frame to frame.
    std::vector<std::vector<ReferenceVertex>> vertices(screen.labels.size());
    std::vector<std::vector<uint16_t>> indices(screen.labels.size());
    for (auto _ : state)
        for (size_t l = 0; l < screen.labels.size(); ++l)
        {
            ReferenceLayout(glyphs, screen.labels[l], vertices[l], indices[l]);
            benchmark::DoNotOptimize(vertices[l].data());
            benchmark::DoNotOptimize(indices[l].data());
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_ReferenceLayout);


bool SameBits(const void* a, const void* b, size_t bytes)
{
    return std::memcmp(a, b, bytes) == 0;
}

// Both sides lay every label out, the engine on a miss, and must give the
// same vertices (position, colour, uv, bit for bit) and the same indices.
bool LayoutsAgree()
{
    Screen& screen = GetScreen();
    if (!screen.font->m_KerningValues.empty())
    {
        std::printf("the font has kerning pairs, which the plain layout does not apply\n");
        return false;
    }
    const ReferenceGlyphs glyphs = MakeReferenceGlyphs(screen);
    std::vector<ReferenceVertex> vertices;
    std::vector<uint16_t> indices;
    TextMeshGenerator2::Flush();
    for (size_t l = 0; l < screen.labels.size(); ++l)
    {
        const UTF16String& label = screen.labels[l];
        ReferenceLayout(glyphs, label, vertices, indices);
        const Mesh* mesh = screen.Get(label)->GetMesh();
        if (mesh == nullptr || mesh->GetVertexCount() != vertices.size() || mesh->GetSubMeshCount() != 1 ||
            mesh->GetTotalndexCount() != indices.size() ||
            !SameBits(mesh->GetIndexBuffer().data(), indices.data(), indices.size() * sizeof(uint16_t)))
        {
            std::printf("label %zu: the engine's mesh has other counts or indices than the plain layout\n", l);
            return false;
        }
        const VertexData& data = mesh->GetVertexData();
        StrideIterator<Vector3f> position = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
        StrideIterator<ColorRGBA32> color = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
        StrideIterator<Vector2f> uv = data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0);
        for (size_t v = 0; v < vertices.size(); ++v, ++position, ++color, ++uv)
            if (!SameBits(&*position, &vertices[v].position, sizeof(Vector3f)) ||
                !SameBits(&*color, &vertices[v].color, sizeof(ColorRGBA32)) ||
                !SameBits(&*uv, &vertices[v].uv, sizeof(Vector2f)))
            {
                std::printf("label %zu, vertex %zu: engine (%g, %g, %g) uv (%g, %g), plain layout (%g, %g, %g) "
                            "uv (%g, %g)\n",
                            l, v, (*position).x, (*position).y, (*position).z, (*uv).x, (*uv).y,
                            vertices[v].position.x, vertices[v].position.y, vertices[v].position.z,
                            vertices[v].uv.x, vertices[v].uv.y);
                return false;
            }
    }
    return true;
}
}

int main(int argc, char** argv)
{
    return vexel::bench::RunInterleavedBenchmarks(
        argc, argv,
        {{"200 labels, cache hit, engine / hash-map lookup", {"BM_EngineCacheHit"}, {"BM_ReferenceLookup"}, 3.0},
         {"200 labels, cache miss (layout and mesh), engine / plain layout",
          {"BM_EngineCacheMiss"},
          {"BM_ReferenceLayout"},
          2.0}},
        LayoutsAgree, vexel::bench::kSteadyRepetitions);
}
