// One frame of a screen of 200 labels of mixed Latin and CJK text through
// the text mesh cache: every label found again (hit), and every label laid
// out and meshed anew (miss: the cache flushed first; the glyphs are in the
// atlas already, so the cost is layout and mesh, not rasterisation).
//
// References, written here and fed the same labels:
//  - layout: per unit, the glyph's advance and rectangles from a hash map
//    filled from the font beforehand, four vertices (position, colour, uv)
//    and six indices into plain arrays: the least any left-to-right layout
//    that writes the same quads must do (no markup, wrapping or alignment);
//  - lookup: the labels found in a std::unordered_map keyed by their text,
//    looked up by a view of the label's units (no string made per lookup).
// Ratios are printed as engine / reference.
#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkFonts.h"
#include "Benchmarks/Support/MedianRatio.h"

#include <cstdio>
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

struct ReferenceGlyph
{
    Rectf vert, uv;
    float advance;
};

void BM_ReferenceLayout(benchmark::State& state)
{
    Screen& screen = GetScreen();
    std::unordered_map<uint16_t, ReferenceGlyph> glyphs;
    for (const UTF16String& label : screen.labels)
        for (int i = 0; i < label.length; ++i)
        {
            ReferenceGlyph glyph;
            bool flipped = false;
            screen.font->GetCharacterRenderInfo(label.text[i], 0, 0, glyph.vert, glyph.uv, flipped);
            glyph.advance = screen.font->GetCharacterWidth(label.text[i], 0, 0);
            glyphs[label.text[i]] = glyph;
        }
    std::vector<UI::UIVertex> vertices;
    std::vector<uint16_t> indices;
    for (auto _ : state)
        for (const UTF16String& label : screen.labels)
        {
            vertices.assign(size_t(4) * size_t(label.length + 1), UI::UIVertex());
            indices.clear();
            float x = 0.0f;
            for (int i = 0; i < label.length; ++i)
            {
                const ReferenceGlyph& g = glyphs.find(label.text[i])->second;
                UI::UIVertex* quad = &vertices[size_t(4 * i)];
                quad[0].position = Vector3f(x + g.vert.x, -g.vert.y, 0.0f);
                quad[1].position = Vector3f(x + g.vert.x + g.vert.width, -g.vert.y, 0.0f);
                quad[2].position = Vector3f(x + g.vert.x + g.vert.width, -(g.vert.y + g.vert.height), 0.0f);
                quad[3].position = Vector3f(x + g.vert.x, -(g.vert.y + g.vert.height), 0.0f);
                quad[0].uv0 = Vector2f(g.uv.x, g.uv.y + g.uv.height);
                quad[1].uv0 = Vector2f(g.uv.x + g.uv.width, g.uv.y + g.uv.height);
                quad[2].uv0 = Vector2f(g.uv.x + g.uv.width, g.uv.y);
                quad[3].uv0 = Vector2f(g.uv.x, g.uv.y);
                for (int v = 0; v < 4; ++v)
                    quad[v].color = ColorRGBA32(255, 255, 255, 255);
                for (int o : {1, 2, 0, 2, 3, 0})
                    indices.push_back(uint16_t(4 * i + o));
                x += g.advance;
            }
            benchmark::DoNotOptimize(vertices.data());
            benchmark::DoNotOptimize(indices.data());
            benchmark::ClobberMemory();
        }
    state.SetItemsProcessed(state.iterations() * kLabels);
}
BENCHMARK(BM_ReferenceLayout);

}

int main(int argc, char** argv)
{
    return vexel::bench::RunBenchmarks(
        argc, argv,
        {{"200 labels, cache hit, engine / hash-map lookup", {"BM_EngineCacheHit"}, {"BM_ReferenceLookup"}, 3.0},
         {"200 labels, cache miss (layout and mesh), engine / plain layout", {"BM_EngineCacheMiss"},
          {"BM_ReferenceLayout"}}});
}
