// The GUI's held-back draws (see GUIDrawBatch.h): the runs, the grid that
// finds which held draws a new one overlaps, and the flush.
#include "Runtime/IMGUI/GUIDrawBatch.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__AVX__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "External/facetry/Library/CachedPropertyName.h"
#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/DeferredDraws.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxMatrixStamp.h"
#include "Runtime/IMGUI/GUIClipState.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/VBO.h"

namespace
{
// A draw's extent in the held draws' vertex space, edges included.
struct Bounds
{
    float x0, y0, x1, y1;
};

bool Overlap(const Bounds& a, const Bounds& b) { return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1; }

// One held draw: a text's corners, or its glyph rectangles, where its
// cache entry keeps them (the entry stays until the held draws go out:
// destroying or rebuilding one sends them first), moved by offset, or a
// rectangle kept here as its grid lines.
constexpr int kTextCorners = -1;
constexpr int kTextGlyphQuads = -2;
struct Segment
{
    // Made where it is kept (see Append): a constructor, as not every
    // compiler here builds an aggregate from parentheses.
    Segment(const void* source_, const uint16_t* indices_, uint32_t vertexCount_, uint32_t indexCount_,
            Vector2f offset_, int rectangle_, uint64_t depthAndColor_)
        : source(source_), indices(indices_), vertexCount(vertexCount_), indexCount(indexCount_), offset(offset_),
          rectangle(rectangle_), depthAndColor(depthAndColor_)
    {
    }
    // The corners (GUITextureVertex) or the rectangles (TextGlyphQuad).
    const void* source;
    const uint16_t* indices;
    uint32_t vertexCount, indexCount;
    Vector2f offset;
    // A rectangle's index in the held ones, or what a text holds.
    int rectangle;
    uint64_t depthAndColor;
    size_t SourceBytes() const
    {
        return rectangle == kTextGlyphQuads ? sizeof(TextGlyphQuad) * (vertexCount / 4)
                                            : sizeof(GUITextureVertex) * vertexCount;
    }
};

// The draws of one run, in the order they were made.
struct Run
{
    Vexel::Material* material = nullptr;
    GUITextureBinding texture;
    bool hasTexture = false;
    Rectf clip;
    bool text = false;
    std::vector<Segment> segments;
    uint32_t vertexCount = 0, indexCount = 0;
    // A later run of the same kind was made: no draw joins this one again.
    bool shadowed = false;
    // The projection its draws were made under (see Space).
    int space = 0;
};

// A projection the held draws were made under. The GUI's matrix goes into
// the projection, and a screen that scales its texts draws them under
// another one than its images: draws under each are runs of their own,
// each drawn under its projection, and their extents are compared in the
// first one's units, which a projection that differs from it only in the
// scale and the offset of x and y maps to (x' = sx x + tx, y' = sy y + ty).
struct Space
{
    Matrix4x4f projection;
    float sx = 1, sy = 1, tx = 0, ty = 0;
};
// Past this many projections the held draws go out.
constexpr size_t kMaxSpaces = 16;

// The held draws by where they lie: cells of 64 x 32 units (controls are
// wider than high) in a table of 64 x 64 that wraps (far-apart draws may
// share a cell; each is tested exactly).
constexpr int kCellShiftX = 6;
constexpr int kCellShiftY = 5;
constexpr int kGridSide = 64;
struct GridNode
{
    Bounds bounds;
    int run;
    int next;
};

// One index stream addresses at most this many corners.
constexpr size_t kMaxRunVertices = 65535;
// Past this many runs the held draws go out (the search for a run is linear).
constexpr size_t kMaxRuns = 64;

struct Held
{
    bool enabled = true;
    int depth = 0;
    std::vector<Run> runs;
    size_t runCount = 0;
    // The first run a draw may still join (every run before it is
    // shadowed). Only a run that can still be joined asks whether a later
    // run's draw overlaps the new one, so a draw is looked for only when
    // such a run lies before its own; runs are only ever shadowed, never
    // the reverse, so one skipped stays unneeded.
    size_t firstOpenRun = 0;
    std::vector<GUITextureGridLines> rectangles;
    // The device's matrices the held draws were made under, and whether a
    // text's corners may be moved under them (see RunFor).
    Matrix4x4f projection, view, world;
    // The projections of the held draws (the first is the projection
    // above) and the one the device holds now.
    std::vector<Space> spaces;
    int space = 0;
    // The matrix stamp when the device's matrices were last found to be
    // the held ones: while it stays, they still are.
    uint64_t matrixStamp = 0;
    bool textsMove = false;
    int heads[kGridSide * kGridSide];
    std::vector<int> touchedCells;
    std::vector<GridNode> nodes;
    bool flushing = false;

    Held() { std::fill(std::begin(heads), std::end(heads), -1); }
};

Held& GetHeld()
{
    // Never destroyed: a flush may be asked for during static destruction.
    static Held* held = new Held;
    return *held;
}

void FlushHook() { GUIDrawBatch::Flush(); }

// The held draws' records are written once a frame and by then have left
// the cache (a repaint walks far more memory than they take): the slots a
// few draws on are asked for while this one is written.
template <class T>
void PrefetchSlots(const std::vector<T>& records, size_t ahead)
{
    const uintptr_t slot = reinterpret_cast<uintptr_t>(records.data()) + sizeof(T) * (records.size() + ahead);
    __builtin_prefetch(reinterpret_cast<const void*>(slot), 1);
}

int CellOf(float v, int shift)
{
    const float cell = std::floor(v * (1.0f / float(1 << shift)));
    return int(std::clamp(cell, -1048576.0f, 1048576.0f));
}

// Calls visit(cellIndex) for each table cell the bounds cover, each once.
template <class Visit>
void ForEachCell(const Bounds& b, Visit visit)
{
    const int cx0 = CellOf(b.x0, kCellShiftX), cx1 = std::min(CellOf(b.x1, kCellShiftX), cx0 + kGridSide - 1);
    const int cy0 = CellOf(b.y0, kCellShiftY), cy1 = std::min(CellOf(b.y1, kCellShiftY), cy0 + kGridSide - 1);
    for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx)
            visit((cy & (kGridSide - 1)) * kGridSide + (cx & (kGridSide - 1)));
}

// Whether a draw of a run after `run` overlaps the bounds.
bool OverlapsLaterRun(const Held& held, const Bounds& bounds, int run)
{
    bool overlaps = false;
    ForEachCell(bounds, [&](int cell) {
        for (int node = held.heads[cell]; node >= 0 && !overlaps; node = held.nodes[size_t(node)].next)
        {
            const GridNode& n = held.nodes[size_t(node)];
            overlaps = n.run > run && Overlap(n.bounds, bounds);
        }
    });
    return overlaps;
}

void Remember(Held& held, const Bounds& bounds, int run)
{
    ForEachCell(bounds, [&](int cell) {
        if (held.heads[cell] < 0)
            held.touchedCells.push_back(cell);
        PrefetchSlots(held.nodes, 6);
        held.nodes.push_back(GridNode{bounds, run, held.heads[cell]});
        held.heads[cell] = int(held.nodes.size() - 1);
    });
}

// Bit for bit, as memcmp compares (every held draw compares three): four
// lanes of 32 bits at a time, in line.
bool SameMatrix(const Matrix4x4f& a, const float* b)
{
#if defined(__SSE2__)
    const __m128i* x = reinterpret_cast<const __m128i*>(a.GetPtr());
    const __m128i* y = reinterpret_cast<const __m128i*>(b);
    const __m128i same = _mm_and_si128(
        _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(x), _mm_loadu_si128(y)),
                      _mm_cmpeq_epi32(_mm_loadu_si128(x + 1), _mm_loadu_si128(y + 1))),
        _mm_and_si128(_mm_cmpeq_epi32(_mm_loadu_si128(x + 2), _mm_loadu_si128(y + 2)),
                      _mm_cmpeq_epi32(_mm_loadu_si128(x + 3), _mm_loadu_si128(y + 3))));
    return _mm_movemask_epi8(same) == 0xFFFF;
#else
    return std::memcmp(a.GetPtr(), b, sizeof(float) * 16) == 0;
#endif
}

bool IsIdentity(const float* m) { return SameMatrix(Matrix4x4f::identity, m); }

// How points under the projection map onto points under the held draws'
// first projection: false unless only x and y are scaled and moved, each
// on its own (z and w drawn as they are).
bool MapToFirstSpace(const Matrix4x4f& first, const float* projection, Space& space)
{
    Matrix4x4f map;
    if (!InvertMatrix4x4_Full(first.GetPtr(), map.GetPtr()))
        return false;
    map *= Matrix4x4f(projection);
    const auto near = [](float value, float expected) { return std::fabs(value - expected) <= 1e-5f; };
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            const bool free = (row == 0 && (column == 0 || column == 3)) || (row == 1 && (column == 1 || column == 3));
            if (!free && !near(map.Get(row, column), row == column ? 1.0f : 0.0f))
                return false;
        }
    space.sx = map.Get(0, 0);
    space.sy = map.Get(1, 1);
    space.tx = map.Get(0, 3);
    space.ty = map.Get(1, 3);
    std::memcpy(space.projection.GetPtr(), projection, sizeof(float) * 16);
    return std::isfinite(space.sx) && std::isfinite(space.sy) && std::isfinite(space.tx) && std::isfinite(space.ty) &&
           space.sx != 0.0f && space.sy != 0.0f;
}

// The held draws' space for the device's projection, added when none is
// its own; false when it cannot be one (the held draws must go out).
bool UseProjection(Held& held, const float* projection)
{
    for (size_t i = 0; i < held.spaces.size(); ++i)
        if (SameMatrix(held.spaces[i].projection, projection))
        {
            held.space = int(i);
            return true;
        }
    Space space;
    if (held.spaces.size() == kMaxSpaces || !MapToFirstSpace(held.projection, projection, space))
        return false;
    held.spaces.push_back(space);
    held.space = int(held.spaces.size() - 1);
    return true;
}

// A draw's extent in the first projection's units. Mapped from another
// one it is widened by a unit each way, so that rounding in the map never
// lets two draws that touch pass for apart.
Bounds InFirstSpace(const Held& held, const Bounds& bounds)
{
    if (held.space == 0)
        return bounds;
    const Space& space = held.spaces[size_t(held.space)];
    const float xa = space.sx * bounds.x0 + space.tx, xb = space.sx * bounds.x1 + space.tx;
    const float ya = space.sy * bounds.y0 + space.ty, yb = space.sy * bounds.y1 + space.ty;
    return Bounds{std::min(xa, xb) - 1.0f, std::min(ya, yb) - 1.0f, std::max(xa, xb) + 1.0f, std::max(ya, yb) + 1.0f};
}

// A matrix that only moves: identity but for its translation column.
bool OnlyMoves(const float* m)
{
    const float* i = Matrix4x4f::identity.GetPtr();
    return std::memcmp(m, i, sizeof(float) * 12) == 0 && m[15] == 1.0f;
}

// A text's extent moved by its offset; false when an edge is not finite
// (or not a number): the draw could cover anything.
bool MovedExtent(const Rectf& extent, const Vector2f& offset, Bounds& bounds)
{
#if defined(__SSE2__)
    static_assert(sizeof(Rectf) == 16 && sizeof(Bounds) == 16, "four lanes");
    // (x, y, x, y) + (0, 0, width, height) + offset twice, added in the
    // order the edges are written below; stored once (see BoundsOf).
    const __m128 rect = _mm_loadu_ps(&extent.x);
    const __m128 corner = _mm_movelh_ps(rect, rect);
    const __m128 size = _mm_movehl_ps(rect, _mm_setzero_ps());
    const __m128 moved = _mm_add_ps(_mm_add_ps(corner, size), _mm_setr_ps(offset.x, offset.y, offset.x, offset.y));
    if (_mm_movemask_ps(_mm_cmpeq_ps(_mm_sub_ps(moved, moved), _mm_setzero_ps())) != 0xF)
        return false;
    _mm_storeu_ps(&bounds.x0, moved);
    return true;
#else
    bounds = Bounds{extent.x + offset.x, extent.y + offset.y, extent.x + extent.width + offset.x,
                    extent.y + extent.height + offset.y};
    return std::isfinite(bounds.x0) && std::isfinite(bounds.x1) && std::isfinite(bounds.y0) &&
           std::isfinite(bounds.y1);
#endif
}

// The extent of the grid's corners: every column and row of a bordered
// grid, the outer ones of a plain quad. False when one is not finite.
bool BoundsOf(const GUITextureGridLines& lines, Bounds& bounds)
{
    const float* xs = lines.xs;
    const float* ys = lines.ys;
#if defined(__SSE2__)
    // Every held background asks: the four columns and the four rows at
    // once (a plain quad's outer ones twice), each lane's finiteness from
    // v - v, which is 0 only for a finite v.
    __m128 x = _mm_loadu_ps(xs);
    __m128 y = _mm_loadu_ps(ys);
    if (!lines.bordered)
    {
        x = _mm_shuffle_ps(x, x, _MM_SHUFFLE(3, 0, 3, 0));
        y = _mm_shuffle_ps(y, y, _MM_SHUFFLE(3, 0, 3, 0));
    }
    const __m128 zero = _mm_setzero_ps();
    const __m128 finite = _mm_and_ps(_mm_cmpeq_ps(_mm_sub_ps(x, x), zero), _mm_cmpeq_ps(_mm_sub_ps(y, y), zero));
    if (_mm_movemask_ps(finite) != 0xF)
        return false;
    // Lanes (x, x, y, y) paired so one minimum and one maximum cover both.
    const __m128 xy01 = _mm_shuffle_ps(x, y, _MM_SHUFFLE(1, 0, 1, 0));
    const __m128 xy23 = _mm_shuffle_ps(x, y, _MM_SHUFFLE(3, 2, 3, 2));
    const __m128 low = _mm_min_ps(xy01, xy23);
    const __m128 high = _mm_max_ps(xy01, xy23);
    const __m128 lowSwapped = _mm_shuffle_ps(low, low, _MM_SHUFFLE(2, 3, 0, 1));
    const __m128 highSwapped = _mm_shuffle_ps(high, high, _MM_SHUFFLE(2, 3, 0, 1));
    static_assert(sizeof(Bounds) == 16, "four lanes");
    const __m128 least = _mm_min_ps(low, lowSwapped);
    const __m128 most = _mm_max_ps(high, highSwapped);
    // One store: read back whole by the grid (a store per edge would not
    // reach that load in time).
    _mm_storeu_ps(&bounds.x0, _mm_shuffle_ps(least, most, _MM_SHUFFLE(2, 0, 2, 0)));
    return true;
#else
    const int step = lines.bordered ? 1 : 3;
    bounds = Bounds{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (int i = 0; i < 4; i += step)
    {
        if (!std::isfinite(xs[i]) || !std::isfinite(ys[i]))
            return false;
        bounds.x0 = std::min(bounds.x0, xs[i]);
        bounds.x1 = std::max(bounds.x1, xs[i]);
        bounds.y0 = std::min(bounds.y0, ys[i]);
        bounds.y1 = std::max(bounds.y1, ys[i]);
    }
    return true;
#endif
}

// The run the draw joins, made when it can join none; null when the draw
// cannot be held.
Run* RunFor(Held& held, Vexel::Material& material, const GUITextureBinding* texture, bool text, uint32_t vertexCount,
            Bounds& bounds)
{
    if (!held.enabled || held.depth == 0 || held.flushing || !IsGfxDevice() || vertexCount > kMaxRunVertices)
        return nullptr;
    // Most draws follow one another under the same matrices: the stamp
    // says so without asking the device. When it has moved on, the
    // matrices themselves say whether the held draws still fit.
    if (held.runCount != 0 && held.matrixStamp != GfxMatrixStamp())
    {
        const uint64_t stamp = GfxMatrixStamp();
        GfxDevice& device = GetGfxDevice();
        if (SameMatrix(held.view, device.GetViewMatrix()) && SameMatrix(held.world, device.GetWorldMatrix()) &&
            UseProjection(held, device.GetProjectionMatrix()))
            held.matrixStamp = stamp;
        else
            GUIDrawBatch::Flush();
    }
    if (held.runCount == 0)
    {
        // Taken before the matrices are read (the flush above may have set
        // and put back the device's).
        held.matrixStamp = GfxMatrixStamp();
        GfxDevice& device = GetGfxDevice();
        const float* projection = device.GetProjectionMatrix();
        const float* view = device.GetViewMatrix();
        const float* world = device.GetWorldMatrix();
        std::memcpy(held.projection.GetPtr(), projection, sizeof(float) * 16);
        std::memcpy(held.view.GetPtr(), view, sizeof(float) * 16);
        std::memcpy(held.world.GetPtr(), world, sizeof(float) * 16);
        held.spaces.resize(1);
        held.spaces[0] = Space();
        held.spaces[0].projection = held.projection;
        held.space = 0;
        // A text is drawn with its offset as the whole view matrix; moved
        // into its corners it draws the same only under no view and a
        // world matrix that only moves. Asked of the held matrices once:
        // every later draw is held under the same ones.
        held.textsMove = IsIdentity(view) && OnlyMoves(world);
    }
    if (text && !held.textsMove)
        return nullptr;
    bounds = InFirstSpace(held, bounds);
    const Rectf& clip = GetGUIClipRect();
    // The latest run of the draw's kind: the draw joins it or shadows it.
    Run* latest = nullptr;
    for (size_t i = held.runCount; i-- > 0;)
    {
        Run& run = held.runs[i];
        if (run.material != &material || run.text != text || run.hasTexture != (texture != nullptr) ||
            (texture != nullptr && !(run.texture == *texture)) || !(run.clip == clip) || run.space != held.space)
            continue;
        if (run.vertexCount + vertexCount <= kMaxRunVertices &&
            (i + 1 == held.runCount || !OverlapsLaterRun(held, bounds, int(i))))
            return &run;
        latest = &run;
        break;
    }
    // Passes would go out run by run instead of draw by draw. (A material
    // whose shader changes sends what is held first.)
    if (material.GetPassCount() != 1)
        return nullptr;
    if (held.runCount == kMaxRuns)
    {
        GUIDrawBatch::Flush();
        latest = nullptr;
    }
    // (A flush above forgot the runs.)
    if (latest != nullptr && held.runCount != 0)
    {
        latest->shadowed = true;
        while (held.firstOpenRun < held.runCount && held.runs[held.firstOpenRun].shadowed)
            ++held.firstOpenRun;
    }
    if (held.runCount == held.runs.size())
        held.runs.emplace_back();
    Run& run = held.runs[held.runCount++];
    run.material = &material;
    run.hasTexture = texture != nullptr;
    run.texture = texture != nullptr ? *texture : GUITextureBinding();
    run.clip = clip;
    run.text = text;
    run.shadowed = false;
    run.space = held.space;
    return &run;
}

// The run's material set up for its draws as the unheld draw sets it up.
void DrawRun(const Run& run, DynamicVBO& vbo)
{
    Vexel::Material& material = *run.material;
    if (!run.text)
    {
        DrawGUITextureChunk(run.texture, material);
        return;
    }
    GUIDrawBatch::DrawTextPasses(material, run.hasTexture ? &run.texture : nullptr,
                                 [&](const ChannelAssigns& channels) { vbo.DrawChunk(channels); });
}

void Forget(Held& held)
{
    for (size_t i = 0; i < held.runCount; ++i)
    {
        Run& run = held.runs[i];
        run.segments.clear();
        run.vertexCount = run.indexCount = 0;
        run.material = nullptr;
        run.shadowed = false;
    }
    held.runCount = 0;
    held.firstOpenRun = 0;
    held.rectangles.clear();
    for (int cell : held.touchedCells)
        held.heads[cell] = -1;
    held.touchedCells.clear();
    held.nodes.clear();
}

// The segment's fields are written where it is kept (copying one made on
// the stack read it back before its stores had landed).
void Append(Held& held, Run& run, const Bounds& bounds, const void* source, const uint16_t* indices,
            uint32_t vertexCount, uint32_t indexCount, Vector2f offset, int rectangle, uint64_t depthAndColor = 0)
{
    PrefetchSlots(run.segments, 4);
    run.segments.emplace_back(source, indices, vertexCount, indexCount, offset, rectangle, depthAndColor);
    run.vertexCount += vertexCount;
    run.indexCount += indexCount;
    // A draw is looked for only by draws joining an earlier run that can
    // still be joined (those of the first run never are).
    const size_t index = size_t(&run - held.runs.data());
    if (held.firstOpenRun < index)
        Remember(held, bounds, int(index));
    SetDeferredDrawsFlush(&FlushHook);
}

// Copies count corners moved by offset: the bulk of a flush, one text's
// corners after another, so several corners go at a time and only the
// position lanes are added to (the colour's bytes and z are copied bit for
// bit, as the plain loop copies them).
void CopyMovedCorners(const GUITextureVertex* __restrict from, uint32_t count, Vector2f offset,
                      GUITextureVertex* __restrict to)
{
    static_assert(sizeof(GUITextureVertex) == 24, "six lanes a corner");
    uint32_t i = 0;
#if defined(__AVX__)
    // Four corners (a text's glyph) are three lanes of eight: x and y lie
    // in lanes 0, 1, 6 and 7 of the first, 4 and 5 of the second, 2 and 3
    // of the third. Each is added to whole and the moved lanes blended in.
    const float* source = &from->x;
    float* target = &to->x;
    const float ox = offset.x, oy = offset.y;
    const __m256 firstAdd = _mm256_setr_ps(ox, oy, 0.0f, 0.0f, 0.0f, 0.0f, ox, oy);
    const __m256 secondAdd = _mm256_setr_ps(0.0f, 0.0f, 0.0f, 0.0f, ox, oy, 0.0f, 0.0f);
    const __m256 thirdAdd = _mm256_setr_ps(0.0f, 0.0f, ox, oy, 0.0f, 0.0f, 0.0f, 0.0f);
    for (; i + 4 <= count; i += 4, source += 24, target += 24)
    {
        const __m256 a = _mm256_loadu_ps(source);
        const __m256 b = _mm256_loadu_ps(source + 8);
        const __m256 c = _mm256_loadu_ps(source + 16);
        _mm256_storeu_ps(target, _mm256_blend_ps(a, _mm256_add_ps(a, firstAdd), 0xC3));
        _mm256_storeu_ps(target + 8, _mm256_blend_ps(b, _mm256_add_ps(b, secondAdd), 0x30));
        _mm256_storeu_ps(target + 16, _mm256_blend_ps(c, _mm256_add_ps(c, thirdAdd), 0x0C));
    }
#elif defined(__SSE2__)
    const float* source = &from->x;
    float* target = &to->x;
    const __m128 firstAdd = _mm_setr_ps(offset.x, offset.y, 0.0f, 0.0f);
    const __m128 secondAdd = _mm_setr_ps(0.0f, 0.0f, offset.x, offset.y);
    const __m128 firstMask = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, 0, 0));
    const __m128 secondMask = _mm_castsi128_ps(_mm_setr_epi32(0, 0, -1, -1));
    for (; i + 2 <= count; i += 2, source += 12, target += 12)
    {
        const __m128 a = _mm_loadu_ps(source);
        const __m128 b = _mm_loadu_ps(source + 4);
        const __m128 c = _mm_loadu_ps(source + 8);
        _mm_storeu_ps(target, _mm_or_ps(_mm_and_ps(firstMask, _mm_add_ps(a, firstAdd)), _mm_andnot_ps(firstMask, a)));
        _mm_storeu_ps(target + 4,
                      _mm_or_ps(_mm_and_ps(secondMask, _mm_add_ps(b, secondAdd)), _mm_andnot_ps(secondMask, b)));
        _mm_storeu_ps(target + 8, c);
    }
#endif
    for (; i < count; ++i)
    {
        GUITextureVertex v = from[i];
        v.x += offset.x;
        v.y += offset.y;
        to[i] = v;
    }
}

// Copies count indices moved by first.
void CopyMovedIndices(const uint16_t* __restrict from, uint32_t count, uint32_t first, uint16_t* __restrict to)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    const __m128i add = _mm_set1_epi16(short(uint16_t(first)));
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), add));
    // The last few of a stream of at least eight: its last eight again (the
    // ones already written get the same values), not one at a time.
    if (i < count && count >= 8)
    {
        i = count - 8;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_add_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), add));
        i = count;
    }
#endif
    for (; i < count; ++i)
        to[i] = uint16_t(from[i] + first);
}

// Writes the corners and triangles of count glyph rectangles (see
// TextGlyphQuad) moved by offset, the first corner numbered first: the
// corners the text's mesh holds for its drawn quads, bit for bit (an
// offset of 0 leaves them as they are, as a copy does), and its triangles.
template <bool kMoved>
void WriteGlyphQuadsMoved(const TextGlyphQuad* __restrict quads, uint32_t count, uint64_t depthAndColor,
                          Vector2f offset, uint32_t first, GUITextureVertex* __restrict vertices,
                          uint16_t* __restrict indices)
{
    static_assert(sizeof(GUITextureVertex) == 24, "six lanes a corner");
    float* out = &vertices->x;
#if defined(__SSE2__)
    // A glyph's four corners are six lanes of four: each made from the
    // edges, the texture coordinates and the shared depth and colour.
    const __m128 move = _mm_setr_ps(offset.x, offset.y, offset.x, offset.y);
    const __m128 depthColor = _mm_castsi128_ps(_mm_set1_epi64x(int64_t(depthAndColor)));
    const __m128 turnedBit = _mm_castsi128_ps(_mm_setr_epi32(int(TextGlyphQuad::kTurnedBit), 0, 0, 0));
    for (uint32_t i = 0; i < count; ++i, out += 24)
    {
        const float* q = &quads[i].left;
        __m128 edges = _mm_loadu_ps(q);
        if constexpr (kMoved)
            edges = _mm_add_ps(edges, move);
        const __m128 stored = _mm_loadu_ps(q + 4);
        const __m128 uv02 = _mm_andnot_ps(turnedBit, stored);
        // Corners 1 and 3: (u2, v0, u0, v2) upright, (u0, v2, u2, v0) turned.
        const __m128 turned = _mm_castsi128_ps(_mm_srai_epi32(_mm_shuffle_epi32(_mm_castps_si128(stored), 0), 31));
        const __m128 upright13 = _mm_shuffle_ps(uv02, uv02, _MM_SHUFFLE(3, 0, 1, 2));
        const __m128 turned13 = _mm_shuffle_ps(uv02, uv02, _MM_SHUFFLE(1, 2, 3, 0));
        const __m128 uv13 = _mm_or_ps(_mm_and_ps(turned, turned13), _mm_andnot_ps(turned, upright13));
        _mm_storeu_ps(out, _mm_shuffle_ps(edges, depthColor, _MM_SHUFFLE(1, 0, 1, 0)));
        _mm_storeu_ps(out + 4, _mm_shuffle_ps(uv02, edges, _MM_SHUFFLE(1, 2, 1, 0)));
        _mm_storeu_ps(out + 8, _mm_shuffle_ps(depthColor, uv13, _MM_SHUFFLE(1, 0, 1, 0)));
        _mm_storeu_ps(out + 12, _mm_shuffle_ps(edges, depthColor, _MM_SHUFFLE(1, 0, 3, 2)));
        _mm_storeu_ps(out + 16, _mm_shuffle_ps(uv02, edges, _MM_SHUFFLE(3, 0, 3, 2)));
        _mm_storeu_ps(out + 20, _mm_shuffle_ps(depthColor, uv13, _MM_SHUFFLE(3, 2, 1, 0)));
    }
#else
    // The depth and colour words are copied as bytes: the mesh's bits.
    for (uint32_t i = 0; i < count; ++i, out += 24)
    {
        const TextGlyphQuad& q = quads[i];
        float left = q.left, top = q.top, right = q.right, bottom = q.bottom;
        if constexpr (kMoved)
        {
            left += offset.x, right += offset.x;
            top += offset.y, bottom += offset.y;
        }
        const float xy[4][2] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        for (int c = 0; c < 4; ++c)
        {
            float* corner = out + 6 * c;
            corner[0] = xy[c][0];
            corner[1] = xy[c][1];
            std::memcpy(corner + 2, &depthAndColor, sizeof(depthAndColor));
            q.CornerUV(c, corner[4], corner[5]);
        }
    }
#endif
    uint32_t i = 0, corner = first;
#if defined(__SSE2__)
    // Four glyphs' triangles are three lanes of eight indices: the pattern
    // of quads 0 to 3 raised by the first one's corner.
    const __m128i pattern0 = _mm_setr_epi16(1, 2, 0, 2, 3, 0, 5, 6);
    const __m128i pattern1 = _mm_setr_epi16(4, 6, 7, 4, 9, 10, 8, 10);
    const __m128i pattern2 = _mm_setr_epi16(11, 8, 13, 14, 12, 14, 15, 12);
    for (; i + 4 <= count; i += 4, corner += 16, indices += 24)
    {
        const __m128i base = _mm_set1_epi16(short(uint16_t(corner)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(indices), _mm_add_epi16(pattern0, base));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(indices + 8), _mm_add_epi16(pattern1, base));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(indices + 16), _mm_add_epi16(pattern2, base));
    }
#endif
    for (; i < count; ++i, corner += 4, indices += 6)
    {
        indices[0] = uint16_t(corner + 1);
        indices[1] = uint16_t(corner + 2);
        indices[2] = uint16_t(corner);
        indices[3] = uint16_t(corner + 2);
        indices[4] = uint16_t(corner + 3);
        indices[5] = uint16_t(corner);
    }
}

void WriteGlyphQuads(const Segment& segment, uint32_t first, GUITextureVertex* vertices, uint16_t* indices)
{
    const TextGlyphQuad* quads = static_cast<const TextGlyphQuad*>(segment.source);
    const uint32_t count = segment.vertexCount / 4;
    if (segment.offset.x != 0 || segment.offset.y != 0)
        WriteGlyphQuadsMoved<true>(quads, count, segment.depthAndColor, segment.offset, first, vertices, indices);
    else
        WriteGlyphQuadsMoved<false>(quads, count, segment.depthAndColor, segment.offset, first, vertices, indices);
}

// Writes the run's draws into one chunk: corners moved by their offsets,
// indices moved to where each draw's corners start.
void WriteRun(const Held& held, const Run& run, GUITextureVertex* vertices, uint16_t* indices)
{
    uint32_t first = 0;
    const size_t count = run.segments.size();
    for (size_t k = 0; k < count; ++k)
    {
        const Segment& segment = run.segments[k];
        // A text's corners lie where its cache entry keeps them, rarely in
        // the cache after a frame: the next text's are asked for while this
        // one is copied.
        if (k + 1 < count && run.segments[k + 1].rectangle < 0)
        {
            const Segment& next = run.segments[k + 1];
            const char* from = static_cast<const char*>(next.source);
            const size_t bytes = next.SourceBytes();
            for (size_t line = 0; line < bytes; line += 64)
                __builtin_prefetch(from + line);
            if (next.indices != nullptr)
            {
                __builtin_prefetch(next.indices);
                __builtin_prefetch(reinterpret_cast<const char*>(next.indices) + 64);
            }
        }
        if (segment.rectangle >= 0)
            WriteGUITextureGrid(held.rectangles[size_t(segment.rectangle)], vertices, indices, uint16_t(first));
        else if (segment.rectangle == kTextGlyphQuads)
            WriteGlyphQuads(segment, first, vertices, indices);
        else
        {
            const GUITextureVertex* corners = static_cast<const GUITextureVertex*>(segment.source);
            if (segment.offset.x != 0 || segment.offset.y != 0)
                CopyMovedCorners(corners, segment.vertexCount, segment.offset, vertices);
            else
                std::memcpy(vertices, corners, sizeof(GUITextureVertex) * segment.vertexCount);
            CopyMovedIndices(segment.indices, segment.indexCount, first, indices);
        }
        vertices += segment.vertexCount;
        indices += segment.indexCount;
        first += segment.vertexCount;
    }
}
}

namespace GUIDrawBatch
{
void SetEnabled(bool enabled)
{
    Flush();
    GetHeld().enabled = enabled;
}

bool IsEnabled() { return GetHeld().enabled; }

Facetry::PropertySheet* SetUpTextSheet(Vexel::Material& material, const GUITextureBinding* texture, bool& overridden)
{
    static const Facetry::CachedPropertyName colorName("_Color");
    // Without a texture of its own the text draws with the material's
    // saved one, not the last text's.
    if (texture == nullptr)
        ForgetGUISheet(material);
    Facetry::PropertySheet* sheet = GUIMaterialSheet(material);
    if (sheet == nullptr)
        return nullptr;
    sheet->SetVector(colorName, 1, 1, 1, 1);
    overridden = texture != nullptr && ApplyGUITextureBinding(*sheet, *texture);
    return sheet;
}

void BeginOnGUI() { ++GetHeld().depth; }

void EndOnGUI()
{
    Held& held = GetHeld();
    Flush();
    if (held.depth > 0)
        --held.depth;
}

bool HasHeldDraws() { return GetHeld().runCount != 0; }

bool AddRectangle(const GUITextureGridLines& lines, const GUITextureBinding& texture, Vexel::Material& material)
{
    Held& held = GetHeld();
    Bounds bounds;
    if (!BoundsOf(lines, bounds))
        return false;
    Run* run = RunFor(held, material, &texture, false, lines.VertexCount(), bounds);
    if (run == nullptr)
        return false;
    PrefetchSlots(held.rectangles, 2);
    held.rectangles.push_back(lines);
    Append(held, *run, bounds, nullptr, nullptr, lines.VertexCount(), lines.IndexCount(), Vector2f(0, 0),
           int(held.rectangles.size() - 1));
    return true;
}

bool AddText(const GUITextureVertex* vertices, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
             const Rectf& extent, const Vector2f& offset, const GUITextureBinding* texture,
             Vexel::Material& material)
{
    Held& held = GetHeld();
    if (vertexCount == 0 || indexCount == 0)
        return true;
    Bounds bounds;
    if (!MovedExtent(extent, offset, bounds))
        return false;
    Run* run = RunFor(held, material, texture, true, vertexCount, bounds);
    if (run == nullptr)
        return false;
    Append(held, *run, bounds, vertices, indices, vertexCount, indexCount, offset, kTextCorners);
    return true;
}

bool AddGlyphQuads(const TextGlyphQuads& quads, const Rectf& extent, const Vector2f& offset,
                   const GUITextureBinding* texture, Vexel::Material& material)
{
    Held& held = GetHeld();
    if (quads.count == 0)
        return true;
    // Four corners a glyph; more than a run holds is not held.
    if (quads.count > kMaxRunVertices / 4)
        return false;
    Bounds bounds;
    if (!MovedExtent(extent, offset, bounds))
        return false;
    const uint32_t vertexCount = 4 * quads.count;
    Run* run = RunFor(held, material, texture, true, vertexCount, bounds);
    if (run == nullptr)
        return false;
    Append(held, *run, bounds, quads.quads, nullptr, vertexCount, 6 * quads.count, offset, kTextGlyphQuads,
           quads.depthAndColor);
    return true;
}

void Flush()
{
    Held& held = GetHeld();
    SetDeferredDrawsFlush(nullptr);
    if (held.runCount == 0 || held.flushing)
        return;
    if (!IsGfxDevice())
    {
        Forget(held);
        return;
    }
    held.flushing = true;
    GfxDevice& device = GetGfxDevice();
    // What the device holds now is put back after the runs; each run is
    // drawn under its own projection.
    const bool ownView = SameMatrix(held.view, device.GetViewMatrix()) && SameMatrix(held.world, device.GetWorldMatrix());
    Matrix4x4f projection, view, world;
    std::memcpy(projection.GetPtr(), device.GetProjectionMatrix(), sizeof(float) * 16);
    if (!ownView)
    {
        std::memcpy(view.GetPtr(), device.GetViewMatrix(), sizeof(float) * 16);
        std::memcpy(world.GetPtr(), device.GetWorldMatrix(), sizeof(float) * 16);
        device.SetViewMatrix(held.view.GetPtr());
        device.SetWorldMatrix(held.world.GetPtr());
    }
    bool projectionChanged = false;
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    const Matrix4x4f clip = builtins.GetMatrixParam(kShaderMatGUIClipTexture);
    DynamicVBO& vbo = device.GetDynamicVBO();
    for (size_t i = 0; i < held.runCount; ++i)
    {
        const Run& run = held.runs[i];
        void* vertexData = nullptr;
        void* indexData = nullptr;
        if (!vbo.GetChunk(kGUITextureChannels, run.vertexCount, run.indexCount, DynamicVBO::kDrawIndexedTriangles,
                          &vertexData, &indexData))
            continue;
        WriteRun(held, run, static_cast<GUITextureVertex*>(vertexData), static_cast<uint16_t*>(indexData));
        vbo.ReleaseChunk(run.vertexCount, run.indexCount);
        const Matrix4x4f& runProjection = held.spaces[size_t(run.space)].projection;
        if (!SameMatrix(runProjection, device.GetProjectionMatrix()))
        {
            device.SetProjectionMatrix(runProjection);
            projectionChanged = true;
        }
        builtins.SetMatrixParam(kShaderMatGUIClipTexture, CalculateGUIClipMatrix(run.clip));
        DrawRun(run, vbo);
    }
    builtins.SetMatrixParam(kShaderMatGUIClipTexture, clip);
    if (projectionChanged)
        device.SetProjectionMatrix(projection);
    if (!ownView)
    {
        device.SetViewMatrix(view.GetPtr());
        device.SetWorldMatrix(world.GetPtr());
    }
    Forget(held);
    held.flushing = false;
}
}
