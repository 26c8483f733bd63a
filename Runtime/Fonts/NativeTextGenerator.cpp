// Text layout (see NativeTextGenerator.h).
#include "Runtime/Fonts/NativeTextGenerator.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE4_1__)
#include <smmintrin.h>
#endif

#include "Runtime/Fonts/Font.h"
#include "Runtime/Fonts/GlyphRasterizer.h"
#include "Runtime/Utilities/LogAssert.h"

int SaturatingInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

namespace
{
// Sizes come from scripts and markup: anything outside what a glyph can be
// rasterised at is pulled into range before it reaches the font.
int ClampSize(double value)
{
    return std::clamp(SaturatingInt(value), 0, kMaxGlyphPixelSize);
}
}

TextVertexTarget TextVertexTarget::Of(TextVertices& vertices)
{
    TextVertexTarget target;
    target.count = vertices.size();
    if (vertices.empty())
        return target;
    UI::UIVertex* first = vertices.data();
    target.position = reinterpret_cast<uint8_t*>(&first->position);
    target.color = reinterpret_cast<uint8_t*>(&first->color);
    target.uv = reinterpret_cast<uint8_t*>(&first->uv0);
    target.positionStride = target.colorStride = target.uvStride = sizeof(UI::UIVertex);
    return target;
}

namespace
{
// The three channels of one vertex of a target.
struct VertexFields
{
    Vector3f& position;
    ColorRGBA32& color;
    Vector2f& uv0;
};

// The vertices of a target from one on, indexed as an array's.
class VerticesFrom
{
public:
    VerticesFrom(const TextVertexTarget& target, int first) : m_Target(target), m_First(size_t(first)) {}
    VertexFields operator[](int i) const
    {
        const size_t v = m_First + size_t(i);
        return VertexFields{*reinterpret_cast<Vector3f*>(m_Target.position + v * m_Target.positionStride),
                            *reinterpret_cast<ColorRGBA32*>(m_Target.color + v * m_Target.colorStride),
                            *reinterpret_cast<Vector2f*>(m_Target.uv + v * m_Target.uvStride)};
    }

private:
    const TextVertexTarget& m_Target;
    size_t m_First;
};

// The six indices of the quad from vertex first on, as the layout orders
// them: built in registers as a word and a half, as an array of 16-bit
// values stored and read back wider could not be forwarded and stalled
// every quad.
inline __attribute__((always_inline)) void WriteQuadIndices(uint16_t* out, int first)
{
    const uint64_t b = uint16_t(first), one = uint16_t(first + 1), two = uint16_t(first + 2),
                   three = uint16_t(first + 3);
    if constexpr (std::endian::native == std::endian::little)
    {
        const uint64_t head = one | (two << 16) | (b << 32) | (two << 48);
        const uint32_t tail = uint32_t(three | (b << 16));
        std::memcpy(out, &head, sizeof(head));
        std::memcpy(out + 4, &tail, sizeof(tail));
    }
    else
    {
        const uint16_t quad[6] = {uint16_t(one), uint16_t(two), uint16_t(b), uint16_t(two), uint16_t(three),
                                  uint16_t(b)};
        std::memcpy(out, quad, sizeof(quad));
    }
}

// A glyph's corners with the pen at (x, y, z), in the layout's quad order,
// from its rectangles; the uv corners swapped where the atlas holds the
// glyph flipped.
inline __attribute__((always_inline)) void GlyphCorners(float x, float y, float z, const Rectf& v, const Rectf& u,
                                                        bool flipped, Vector3f (&position)[4], Vector2f (&uv)[4])
{
    position[0] = Vector3f(x + v.x, y - v.y, z);
    position[1] = Vector3f(x + v.x + v.width, y - v.y, z);
    position[2] = Vector3f(x + v.x + v.width, y - (v.y + v.height), z);
    position[3] = Vector3f(x + v.x, y - (v.y + v.height), z);
    Vector2f corner0(u.x, u.y + u.height), corner2(u.x + u.width, u.y);
    if (flipped)
        std::swap(corner0, corner2);
    uv[0] = corner0;
    uv[1] = Vector2f(u.x + u.width, u.y + u.height);
    uv[2] = corner2;
    uv[3] = Vector2f(u.x, u.y);
}

// Writes one quad's corners from values held in registers: a colour is
// stored as bytes, which may alias anything, and stores made as the
// values were worked out made the compiler read the layout's state again
// after each one.
inline __attribute__((always_inline)) void StoreQuad(const TextVertexTarget& target, int first,
                                                     const Vector3f (&position)[4], const Vector2f (&uv)[4],
                                                     ColorRGBA32 color)
{
    uint8_t* p = target.position + size_t(first) * target.positionStride;
    uint8_t* c = target.color + size_t(first) * target.colorStride;
    uint8_t* u = target.uv + size_t(first) * target.uvStride;
    for (int i = 0; i < 4; ++i)
    {
        std::memcpy(p + size_t(i) * target.positionStride, &position[i], sizeof(Vector3f));
        std::memcpy(c + size_t(i) * target.colorStride, &color, sizeof(ColorRGBA32));
        std::memcpy(u + size_t(i) * target.uvStride, &uv[i], sizeof(Vector2f));
    }
}

// A mesh's vertex of position, colour and uv, one after the other.
constexpr size_t kInterleavedStride = 24;

// Two 32-bit values as the word they are stored as, first at the lower
// address.
inline __attribute__((always_inline)) uint64_t PairWord(uint32_t first, uint32_t second)
{
    const uint64_t low = first, high = second;
    if constexpr (std::endian::native == std::endian::little)
        return low | (high << 32);
    else
        return (low << 32) | high;
}

inline __attribute__((always_inline)) uint64_t PairWord(float first, float second)
{
    return PairWord(std::bit_cast<uint32_t>(first), std::bit_cast<uint32_t>(second));
}

// One such vertex as three words made in registers: the corners of a quad
// kept in arrays were stored and read back narrower for every vertex.
inline __attribute__((always_inline)) void StoreInterleavedVertex(uint8_t* out, uint64_t xy, uint64_t zColor,
                                                                  uint64_t uv)
{
    std::memcpy(out, &xy, sizeof(xy));
    std::memcpy(out + 8, &zColor, sizeof(zColor));
    std::memcpy(out + 16, &uv, sizeof(uv));
}

// The z of a vertex with its colour, as the second word.
inline __attribute__((always_inline)) uint64_t ZColorWord(float z, ColorRGBA32 color)
{
    return PairWord(std::bit_cast<uint32_t>(z), std::bit_cast<uint32_t>(color));
}

// Whether a target's vertices are such vertices.
inline bool IsInterleaved(const TextVertexTarget& target)
{
    return target.positionStride == kInterleavedStride && target.colorStride == kInterleavedStride &&
           target.uvStride == kInterleavedStride && target.color == target.position + 12 &&
           target.uv == target.position + 16;
}

// A glyph's quad as GlyphCorners and StoreQuad write it, into such
// vertices from first on.
inline __attribute__((always_inline)) void StoreInterleavedGlyph(uint8_t* first, float left, float right, float top,
                                                                 float bottom, uint64_t zColor, const Rectf& u,
                                                                 bool flipped)
{
    const float u0 = u.x, u1 = u.x + u.width, v0 = u.y, v1 = u.y + u.height;
    uint64_t corner0 = PairWord(u0, v1), corner2 = PairWord(u1, v0);
    if (flipped)
        std::swap(corner0, corner2);
    StoreInterleavedVertex(first, PairWord(left, top), zColor, corner0);
    StoreInterleavedVertex(first + kInterleavedStride, PairWord(right, top), zColor, PairWord(u1, v1));
    StoreInterleavedVertex(first + 2 * kInterleavedStride, PairWord(right, bottom), zColor, corner2);
    StoreInterleavedVertex(first + 3 * kInterleavedStride, PairWord(left, bottom), zColor, PairWord(u0, v0));
}

#if defined(__SSE2__)
// StoreInterleavedGlyph built in vector registers, for the plain pass: each
// vertex stored as its position, z and colour (16 bytes; zColor holds z
// and the colour's bits twice) and its uv (8), where the words were put
// together a few bits at a time. From the corners' positions two by two in
// quad order, (left, top, right, top) and (right, bottom, left, bottom);
// the corners' (left, top, right, bottom) go into the running minima and
// maxima low and high (a corner that is not a number leaves them).
inline __attribute__((always_inline)) void StoreInterleavedGlyphQuad(uint8_t* first, __m128 upper, __m128 lower,
                                                                     __m128 zColor, const Rectf& u, bool flipped,
                                                                     __m128& low, __m128& high)
{
    // (u.x, u.y, u.x + u.width, u.y + u.height), each sum as the scalar one.
    const __m128 rect = _mm_loadu_ps(&u.x);
    const __m128 sums = _mm_add_ps(_mm_movelh_ps(_mm_setzero_ps(), rect), rect);
    const __m128 w = _mm_shuffle_ps(rect, sums, _MM_SHUFFLE(3, 2, 1, 0));
    __m128 uv01 = _mm_shuffle_ps(w, w, _MM_SHUFFLE(3, 2, 3, 0)), uv23 = _mm_shuffle_ps(w, w, _MM_SHUFFLE(1, 0, 1, 2));
    // Flipped: the uv of corners 0 and 2 change places. A test, not a
    // mask made and applied to every glyph: an atlas holds its glyphs one
    // way nearly always.
    if (flipped)
    {
        const __m128 corner0 = uv23;
        uv23 = _mm_shuffle_ps(uv01, uv23, _MM_SHUFFLE(3, 2, 1, 0));
        uv01 = _mm_shuffle_ps(corner0, uv01, _MM_SHUFFLE(3, 2, 1, 0));
    }
    // The quad's 96 bytes as six whole vectors, (x0 y0 z c) (u0 v0 x1 y1)
    // (z c u1 v1) (x2 y2 z c) (u2 v2 x3 y3) (z c u3 v3). Each vertex
    // written as its 16 bytes and its 8 took eight stores, the odd
    // vertices' 16 on half a vector's alignment, some of them across two
    // cache lines; these six lie on 16 bytes in the mesh's vertices (whose
    // start is aligned to 32) and never cross a line. The layout on a miss
    // took a seventh less time.
    float* out = reinterpret_cast<float*>(first);
    _mm_storeu_ps(out, _mm_movelh_ps(upper, zColor));
    _mm_storeu_ps(out + 4, _mm_shuffle_ps(uv01, upper, _MM_SHUFFLE(3, 2, 1, 0)));
    _mm_storeu_ps(out + 8, _mm_shuffle_ps(zColor, uv01, _MM_SHUFFLE(3, 2, 1, 0)));
    _mm_storeu_ps(out + 12, _mm_movelh_ps(lower, zColor));
    _mm_storeu_ps(out + 16, _mm_shuffle_ps(uv23, lower, _MM_SHUFFLE(3, 2, 1, 0)));
    _mm_storeu_ps(out + 20, _mm_shuffle_ps(zColor, uv23, _MM_SHUFFLE(3, 2, 1, 0)));
    const __m128 box = _mm_movelh_ps(upper, lower);
    low = _mm_min_ps(box, low);
    high = _mm_max_ps(box, high);
}

// The same from the corners' x and y in quad order.
inline __attribute__((always_inline)) void StoreInterleavedGlyphCorners(uint8_t* first, __m128 xs, __m128 ys,
                                                                        __m128 zColor, const Rectf& u, bool flipped,
                                                                        __m128& low, __m128& high)
{
    StoreInterleavedGlyphQuad(first, _mm_unpacklo_ps(xs, ys), _mm_unpackhi_ps(xs, ys), zColor, u, flipped, low,
                              high);
}

inline __attribute__((always_inline)) void StoreInterleavedGlyphVector(uint8_t* first, float left, float right,
                                                                       float top, float bottom, __m128 zColor,
                                                                       const Rectf& u, bool flipped, __m128& low,
                                                                       __m128& high)
{
    StoreInterleavedGlyphCorners(first, _mm_setr_ps(left, right, right, left), _mm_setr_ps(top, top, bottom, bottom),
                                 zColor, u, flipped, low, high);
}

#if defined(__SSE4_1__)
// The glyph's (top, left, bottom, right) with the pen at (x, y), as the
// plain pass works them out one by one (top y - v.y, left x + v.x, bottom
// y - (v.y + v.height), right left + v.width), from v rounded to pixels
// first when kPixelCorrect: in one vector, where the scalar values were
// rounded, put together and spread again for every glyph; in this order so
// that one step adds and takes away lane by lane. Adding -0 changes no
// value, not a zero's sign, nor a NaN's bits.
template <bool kPixelCorrect>
inline __attribute__((always_inline)) __m128 GlyphEdgesVector(float x, float y, const Rectf& v)
{
    __m128 r = _mm_loadu_ps(&v.x);
    if constexpr (kPixelCorrect)
        r = _mm_floor_ps(_mm_add_ps(r, _mm_set1_ps(0.5f)));
    const __m128 negativeZero = _mm_set1_ps(-0.0f);
    // (v.y, v.x, v.y + v.height, v.x)
    const __m128 offsets = _mm_add_ps(_mm_shuffle_ps(r, r, _MM_SHUFFLE(0, 1, 0, 1)),
                                      _mm_blend_ps(negativeZero, _mm_shuffle_ps(r, r, _MM_SHUFFLE(3, 3, 3, 3)), 0x4));
    // Taken away from y for the top and the bottom, added to x for the
    // left and the right.
    const __m128 edges = _mm_addsub_ps(_mm_setr_ps(y, x, y, x), offsets);
    return _mm_add_ps(edges, _mm_blend_ps(negativeZero, _mm_shuffle_ps(r, r, _MM_SHUFFLE(2, 2, 2, 2)), 0x8));
}

// StoreInterleavedGlyphVector from such edges.
inline __attribute__((always_inline)) void StoreInterleavedGlyphEdges(uint8_t* first, __m128 edges, __m128 zColor,
                                                                      const Rectf& u, bool flipped, __m128& low,
                                                                      __m128& high)
{
    // (left, top, right, top) and (right, bottom, left, bottom), a shuffle
    // each.
    StoreInterleavedGlyphQuad(first, _mm_shuffle_ps(edges, edges, _MM_SHUFFLE(0, 3, 0, 1)),
                              _mm_shuffle_ps(edges, edges, _MM_SHUFFLE(2, 1, 2, 3)), zColor, u, flipped, low, high);
}
#endif

// WriteQuadIndices from a vector of (1, 2, 0, 2, 3, 0) raised by first.
inline __attribute__((always_inline)) void WriteQuadIndicesVector(uint16_t* out, int first)
{
    const __m128i quad = _mm_add_epi16(_mm_setr_epi16(1, 2, 0, 2, 3, 0, 0, 0), _mm_set1_epi16(int16_t(first)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), quad);
    const uint32_t tail = uint32_t(_mm_cvtsi128_si32(_mm_srli_si128(quad, 8)));
    std::memcpy(out + 4, &tail, sizeof(tail));
}
#endif

// A blank's quad (four corners at the pen, uv at 0) into such vertices.
inline __attribute__((always_inline)) void StoreInterleavedBlank(uint8_t* first, uint64_t xy, uint64_t zColor)
{
#if defined(__SSE2__)
    // Six vectors, as a glyph's quad is stored: (xy zColor) (0 xy)
    // (zColor 0), twice.
    const __m128i a = _mm_set_epi64x(int64_t(zColor), int64_t(xy)), b = _mm_set_epi64x(int64_t(xy), 0),
                  c = _mm_set_epi64x(0, int64_t(zColor));
    __m128i* out = reinterpret_cast<__m128i*>(first);
    for (int i = 0; i < 6; i += 3)
    {
        _mm_storeu_si128(out + i, a);
        _mm_storeu_si128(out + i + 1, b);
        _mm_storeu_si128(out + i + 2, c);
    }
#else
    for (int i = 0; i < 4; ++i)
        StoreInterleavedVertex(first + size_t(i) * kInterleavedStride, xy, zColor, 0);
#endif
}

// Whether units holds a '<' (markup), and a tab or a line feed (breaks):
// eight units at a time where the vector unit is there, as the scan was a
// third of Setup.
inline __attribute__((always_inline)) void ScanForMarkupAndBreaks(const uint16_t* units, int count, bool& markup,
                                                                  bool& breaks)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i less = _mm_set1_epi16('<'), tab = _mm_set1_epi16('\t'), feed = _mm_set1_epi16('\n');
    __m128i anyLess = _mm_setzero_si128(), anyBreak = _mm_setzero_si128();
    for (; i + 8 <= count; i += 8)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        anyLess = _mm_or_si128(anyLess, _mm_cmpeq_epi16(v, less));
        anyBreak = _mm_or_si128(anyBreak, _mm_or_si128(_mm_cmpeq_epi16(v, tab), _mm_cmpeq_epi16(v, feed)));
    }
    // The last units of a text of eight or more: the eight that end it, in
    // one step (the units tested twice change nothing).
    if (i < count && count >= 8)
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + count - 8));
        anyLess = _mm_or_si128(anyLess, _mm_cmpeq_epi16(v, less));
        anyBreak = _mm_or_si128(anyBreak, _mm_or_si128(_mm_cmpeq_epi16(v, tab), _mm_cmpeq_epi16(v, feed)));
        i = count;
    }
    markup = _mm_movemask_epi8(anyLess) != 0;
    breaks = _mm_movemask_epi8(anyBreak) != 0;
#endif
    for (; i < count; ++i)
    {
        const uint16_t c = units[i];
        markup |= c == '<';
        breaks |= c == '\t' || c == '\n';
    }
}

// OffsetCharacters over a target's quads from quad first on.
void OffsetQuads(Vector2f offset, const TextVertexTarget& target, int first, Vector2f* firstPosition, int count)
{
    const VerticesFrom quads(target, 4 * first);
    for (int i = 0; i < count; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            Vector3f& position = quads[4 * i + j].position;
            position.x += offset.x;
            position.y += offset.y;
        }
        if (firstPosition != nullptr)
            firstPosition[i] = firstPosition[i] + offset;
    }
}
}

NativeTextGenerator::NativeTextGenerator(const UTF16String& text, Font* font, ColorRGBA32 color, int fontSize,
                                         float scaleFactor, Vector2f extents, bool richText, int fontStyle,
                                         float lineSpacing, int alignment, int tabSize, bool pixelCorrect,
                                         float fontSizeScale, bool generateOutOfBounds,
                                         TextVertices& vertices, Buffers* buffers)
    : NativeTextGenerator(text, font, color, fontSize, scaleFactor, extents, richText, fontStyle, lineSpacing,
                          alignment, tabSize, pixelCorrect, fontSizeScale, generateOutOfBounds,
                          TextVertexTarget::Of(vertices), buffers)
{
}

NativeTextGenerator::NativeTextGenerator(const UTF16String& text, Font* font, ColorRGBA32 color, int fontSize,
                                         float scaleFactor, Vector2f extents, bool richText, int fontStyle,
                                         float lineSpacing, int alignment, int tabSize, bool pixelCorrect,
                                         float fontSizeScale, bool generateOutOfBounds,
                                         const TextVertexTarget& vertices, Buffers* buffers)
    : m_Text(text),
      m_Font(font),
      m_Color(color),
      m_FontSize(fontSize),
      m_ScaleFactor(std::isfinite(scaleFactor) ? scaleFactor : 1.0f),
      m_Extents(extents),
      m_RichText(richText),
      m_FontStyle(fontStyle & 3),
      m_LineSpacing(std::isfinite(lineSpacing) ? lineSpacing : 1.0f),
      m_Alignment(alignment),
      m_TabSize(tabSize),
      m_PixelCorrect(pixelCorrect),
      m_FontSizeScale(std::isfinite(fontSizeScale) ? fontSizeScale : 1.0f),
      m_GenerateOutOfBounds(generateOutOfBounds),
      m_Vertices(vertices),
      m_ScaledFontSize(ClampSize(
          std::floor(double(m_FontSizeScale) * double(fontSize != 0 || font == nullptr ? fontSize : font->m_FontSize) +
                     0.5))),
      m_Out(buffers != nullptr && !buffers->held ? *buffers : m_Own.emplace()),
      m_Cursor(0.0f, 0.0f, 0.0f),
      m_FormatStack(color, m_ScaledFontSize, m_FontStyle)
{
    if (m_Own)
        return;
    m_Out.held = true;
    m_Out.formats.clear();
    for (TextIndices& list : m_Out.indices)
        list.clear();
    // The cursor positions and advances are sized or filled by Setup (see
    // there), not emptied here.
    m_Out.lineStartIndices.clear();
    m_Out.lineHeights.clear();
    m_Out.charLineHeights.clear();
}

NativeTextGenerator::~NativeTextGenerator()
{
    if (!m_Own)
        m_Out.held = false;
}

int NativeTextGenerator::LaidOutUnits(const UTF16String& text)
{
    return std::clamp(text.length, 0, kMaxCharacters);
}

float NativeTextGenerator::Round(float v) const
{
    return m_PixelCorrect ? std::floor(v + 0.5f) : v;
}

namespace
{
// The line spacing and the ascent shift last worked out on this thread,
// with every input they follow from: nearly every text of a screen is in
// one font, size and spacing, and each layout paid a call and divisions for
// them. The inputs are compared bit for bit, so a font whose fields
// changed, or another font, is worked out again, and a value that is not a
// number is its own input.
struct SpacingMemo
{
    struct Key
    {
        float fontSpacing;
        int fontSize;
        int size;
        float lineSpacing;
        int pixelCorrect;
    } key;
    float spacing = 0.0f;
    bool valid = false;
};

struct AscentMemo
{
    struct Key
    {
        float fontSpacing;
        float ascent;
        int fontSize;
        float lineSpacing;
        float lineHeight;
        int pixelCorrect;
    } key;
    float shift = 0.0f;
    bool valid = false;
};

thread_local SpacingMemo t_SpacingMemo;
thread_local AscentMemo t_AscentMemo;

// A float input of a memo as its bits.
inline uint32_t MemoBits(float value)
{
    return std::bit_cast<uint32_t>(value);
}
}

namespace
{
// Round(font's spacing for size x lineSpacing), from the thread's memo when
// its inputs are the same.
inline __attribute__((always_inline)) float MemoLineSpacing(const Font& font, int size, float lineSpacing,
                                                            bool pixelCorrect)
{
    SpacingMemo& memo = t_SpacingMemo;
    const int pc = pixelCorrect ? 1 : 0;
    // Field by field against the inputs themselves: a key made on the
    // stack and compared as bytes was read back wider than it was
    // written, which waited for the stores to reach the cache.
    const SpacingMemo::Key& kept = memo.key;
    if (!memo.valid || MemoBits(kept.fontSpacing) != MemoBits(font.m_LineSpacing) || kept.fontSize != font.m_FontSize ||
        kept.size != size || MemoBits(kept.lineSpacing) != MemoBits(lineSpacing) || kept.pixelCorrect != pc)
    {
        const SpacingMemo::Key key{font.m_LineSpacing, font.m_FontSize, size, lineSpacing, pc};
        const float spacing = font.GetLineSpacing(size) * lineSpacing;
        memo.spacing = pixelCorrect ? std::floor(spacing + 0.5f) : spacing;
        memo.key = key;
        memo.valid = true;
    }
    return memo.spacing;
}

// The shift of a dynamic font's line of height lineHeight by its ascent
// (see GetFontAscentForSize), from the thread's memo when its inputs are
// the same.
inline __attribute__((always_inline)) float MemoAscentShift(const Font& font, float lineSpacing, float lineHeight,
                                                            bool pixelCorrect)
{
    if (font.m_FontSize == 0)
        return 0.0f;
    AscentMemo& memo = t_AscentMemo;
    const int pc = pixelCorrect ? 1 : 0;
    const AscentMemo::Key& kept = memo.key;
    if (memo.valid && MemoBits(kept.fontSpacing) == MemoBits(font.m_LineSpacing) &&
        MemoBits(kept.ascent) == MemoBits(font.m_Ascent) && kept.fontSize == font.m_FontSize &&
        MemoBits(kept.lineSpacing) == MemoBits(lineSpacing) && MemoBits(kept.lineHeight) == MemoBits(lineHeight) &&
        kept.pixelCorrect == pc)
        return memo.shift;
    const AscentMemo::Key key{font.m_LineSpacing, font.m_Ascent, font.m_FontSize, lineSpacing, lineHeight, pc};
    const float t = lineSpacing > 0.0f ? lineHeight / lineSpacing : lineHeight;
    const float size = font.GetFontSizeFromSpacing(t);
    const float shift = font.m_Ascent * (size / float(font.m_FontSize) - 1.0f);
    memo.shift = pixelCorrect ? std::floor(shift + 0.5f) : shift;
    memo.key = key;
    memo.valid = true;
    return memo.shift;
}

// A layout's bounds from its widest line and its height, by alignment.
inline __attribute__((always_inline)) Rectf LayoutBounds(int alignment, bool pixelCorrect, float maxLineWidth,
                                                         float height)
{
    const float width = pixelCorrect ? std::floor(maxLineWidth + 0.5f) : maxLineWidth;
    switch (alignment)
    {
    case 0:
        return Rectf(0.0f, 0.0f, width, height);
    case 1:
        return Rectf(pixelCorrect ? -std::floor(maxLineWidth * 0.5f + 0.5f) : -width / 2.0f, 0.0f, width, height);
    case 2:
        return Rectf(-width, 0.0f, width, height);
    default:
        return Rectf(0.0f, 0.0f, 0.0f, height);
    }
}
}

float NativeTextGenerator::LineSpacingFor(int size) const
{
    if (size != m_SpacingSize)
    {
        m_Spacing = MemoLineSpacing(*m_Font, size, m_LineSpacing, m_PixelCorrect);
        m_SpacingSize = size;
    }
    return m_Spacing;
}

bool NativeTextGenerator::Setup()
{
    if (m_Font == nullptr)
    {
        m_Out.cursorPositions.clear();
        m_Out.charWidths.clear();
        return false;
    }
    // Markup starts only at '<': a text without one has none, and most
    // texts have none. A text without a tab or a line feed, when it is not
    // wrapped, is laid out on one line by one run of the plain pass.
    bool markup = false, breaks = false;
    ScanForMarkupAndBreaks(m_Text.text, m_Text.length, markup, breaks);
    if (m_RichText && markup)
        GetFormatString(m_Text, m_Out.formats);

    m_MaterialCount = 1;
    int smallest = INT_MAX;
    for (TextFormatChange& change : m_Out.formats)
    {
        if (change.flags & kFormatSize)
        {
            change.format.size =
                change.format.size == 0
                    ? ClampSize(double(m_ScaledFontSize) * double(m_ScaleFactor))
                    : ClampSize(double(change.format.size) * double(m_ScaleFactor) * double(m_FontSizeScale));
            smallest = std::min(smallest, change.format.size);
        }
        if (change.flags & (kFormatMaterial | kFormatImage))
        {
            if (change.format.material < 0 || change.format.material >= kMaxMaterials)
            {
                char message[80];
                snprintf(message, sizeof(message), "Only %d materials are allowed per TextMesh.", kMaxMaterials);
                WarningString(message);
                change.format.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, change.format.material + 1);
        }
    }

    // The space first and then the text, as the full pass caches them; a
    // glyph not in the atlas yet sends the rest the full way.
    m_Plain = s_PlainPassEnabled && m_Out.formats.empty() && m_Font->m_KerningValues.empty() &&
              (m_Font->IsDynamic() ||
               ((m_ScaledFontSize == 0 || m_ScaledFontSize == m_Font->m_FontSize) && m_FontStyle == 0));
    const uint16_t space = ' ';
    int spaceGlyph = -1;
    // Such a run looks the text's units up as it places them: here only the
    // space. Else the space and the text in one look-up where all are in
    // the atlas (the blank's advance read from the entry found, as
    // GetCharacterWidth reads it); else one after the other, as the full
    // pass caches them.
    // Only where ProcessString runs that pass after a Setup that succeeds
    // (a caller stops at a first line that does not fit, or has no room
    // for a quad): the glyphs must be entered either way.
    m_LookUpAsPlaced = m_Plain && !breaks && !(m_Extents.x > 0.0f) && m_Vertices.count >= 4 &&
                       LineSpacingFor(std::min(m_ScaledFontSize, smallest)) <= m_Extents.y &&
                       m_Font->HasGlyphAtlas() &&
                       Font::TextGlyphFinder(*m_Font, m_ScaledFontSize, unsigned(m_FontStyle)).Find(' ', spaceGlyph);
    bool found = m_LookUpAsPlaced;
    if (!found && m_Plain)
    {
        m_Out.glyphs.resize(size_t(std::max(0, m_Text.length)));
        found = m_Font->FindTextGlyphs(m_Text.text, m_Text.length, m_ScaledFontSize, unsigned(m_FontStyle),
                                       m_Out.glyphs.data(), &spaceGlyph);
    }
    if (!found)
    {
        if (!m_Plain || !m_Font->FindTextGlyphs(&space, 1, m_ScaledFontSize, unsigned(m_FontStyle), &spaceGlyph))
            m_Font->CacheFontForText(&space, 1, m_ScaledFontSize, unsigned(m_FontStyle), TextFormatChanges());
        if (m_Plain)
            m_Plain = m_Font->FindTextGlyphs(m_Text.text, m_Text.length, m_ScaledFontSize, unsigned(m_FontStyle),
                                             m_Out.glyphs.data());
        if (!m_Plain)
            m_Font->CacheFontForText(m_Text.text, m_Text.length, m_ScaledFontSize, unsigned(m_FontStyle),
                                     m_Out.formats);
    }

    float spaceWidth = found ? (spaceGlyph >= 0 ? m_Font->m_CharacterRects[size_t(spaceGlyph)].width * m_Font->m_Kerning
                                                : 0.0f)
                             : m_Font->GetCharacterWidth(' ', m_ScaledFontSize, unsigned(m_FontStyle));
    if (spaceWidth == 0.0f)
        spaceWidth = 4.0f;
    m_TabSize = SaturatingInt(double(m_TabSize) * double(spaceWidth));

    m_BaseLineHeight = LineSpacingFor(std::min(m_ScaledFontSize, smallest));
    m_LineHeight = m_BaseLineHeight;
    m_Out.charLineHeights.clear();
    m_Cursor = Vector3f(0.0f, 0.0f, 0.0f);

    m_CharCount = std::max(0, std::min(int((int64_t(m_Vertices.count) - 4) / 4), m_Text.length));
    if (4 * int64_t(m_CharCount) + 4 > 65535)
        m_CharCount = kMaxCharacters;
    m_Out.charLineHeights.reserve(size_t(m_CharCount) + 1);
    // The plain pass of one line writes every unit's cursor position and
    // advance (and the full pass it may hand the text to fills them with
    // zeroes first): the arrays lent from layout to layout are sized for
    // it, not filled, keeping the values they held. Any other layout leaves
    // some at zero.
    if (m_LookUpAsPlaced)
    {
        m_Out.cursorPositions.resize(size_t(m_CharCount) + 1);
        m_Out.charWidths.resize(size_t(m_CharCount) + 1);
    }
    else
    {
        m_Out.cursorPositions.assign(size_t(m_CharCount) + 1, Vector2f(0.0f, 0.0f));
        m_Out.charWidths.assign(size_t(m_CharCount) + 1, 0.0f);
    }
    m_VertexCursor = 0;
    m_FitsInBounds = m_BaseLineHeight <= m_Extents.y;
    return m_FitsInBounds;
}

bool NativeTextGenerator::s_PlainPassEnabled = true;

bool NativeTextGenerator::ProcessString()
{
    m_CharIndex = 0;
    if (m_CharCount < 0 || m_Vertices.count < 4)
        return m_FitsInBounds;
    if (!m_Plain)
        return ProcessUnits<false>(0);
    // One size: every unit's line height is the base one, which the full
    // pass finds again at each unit. Only wrapping reads them as an array
    // (see UnitLineHeight).
    if (m_Extents.x > 0.0f)
        m_Out.charLineHeights.assign(size_t(m_CharCount) + 1, m_BaseLineHeight);
    TextIndices& list = m_Out.indices[0];
    list.resize(size_t(6) * size_t(m_CharCount));
    m_PlainIndices = list.data();
    const bool fits = ProcessPlainRun();
    // Laid out in full instead, the list is the full pass's own.
    if (m_PlainIndices != nullptr)
        list.resize(size_t(m_PlainIndices - list.data()));
    m_PlainIndices = nullptr;
    return fits;
}

template <bool kPlain>
bool NativeTextGenerator::ProcessUnits(int first)
{
    for (m_CharIndex = first; m_CharIndex <= m_CharCount; ++m_CharIndex)
    {
        if constexpr (!kPlain)
            ProcessFormatForPosition();
        const int c = m_CharIndex < m_CharCount ? m_Text.text[m_CharIndex] : '\n';
        m_Out.cursorPositions[size_t(m_CharIndex)] = Vector2f(m_Cursor.x, m_Cursor.y);
        if (c == '\t')
        {
            if (!InsertTab())
                return false;
        }
        else if (c == ' ')
            InsertSpace();
        else if (c == '\n')
        {
            if (!InsertLineBreak())
            {
                m_FitsInBounds = m_FitsInBounds && m_CharIndex == m_CharCount;
                if (!m_GenerateOutOfBounds)
                    return m_FitsInBounds;
            }
        }
        else if (!(kPlain ? InsertPlainCharacter(c) : InsertCharacter(c)))
            return false;
    }
    return m_FitsInBounds;
}

bool NativeTextGenerator::ProcessPlainRun()
{
    // Wrapping looks back over the line at every glyph: unit by unit.
    if (m_Extents.x > 0.0f)
        return ProcessUnits<true>(0);
    // A mesh's own arrays hold position, colour and uv one after the other
    // in a vertex of 24 bytes: written as such, not channel by channel a
    // stride apart (see IsInterleaved).
    const bool interleaved = IsInterleaved(m_Vertices);
    const int k = !m_LookUpAsPlaced     ? ProcessPlainLineAs<0>(interleaved)
                  : m_Font->IsDynamic() ? ProcessPlainLineAs<2>(interleaved)
                                        : ProcessPlainLineAs<1>(interleaved);
    if (k < 0)
        return LayOutInFull();
    if (k < m_CharCount)
        return ProcessUnits<true>(k);
    // The whole text on its line: what is left is the line feed that closes
    // it, as ProcessUnits places it, without the walk and the tests of a
    // unit around it.
    m_CharIndex = k;
    m_Out.cursorPositions[size_t(k)] = Vector2f(m_Cursor.x, m_Cursor.y);
    // A line that overflows there ends the layout either way: the text's
    // fit is what it was.
    InsertLineBreak();
    m_CharIndex = k + 1;
    return m_FitsInBounds;
}

template <int kLookUp>
int NativeTextGenerator::ProcessPlainLineAs(bool interleaved)
{
    if (m_PixelCorrect)
        return interleaved ? ProcessPlainLine<true, kLookUp, true>() : ProcessPlainLine<false, kLookUp, true>();
    return interleaved ? ProcessPlainLine<true, kLookUp, false>() : ProcessPlainLine<false, kLookUp, false>();
}

bool NativeTextGenerator::LayOutInFull()
{
    // What the plain run wrote goes (the full pass writes every vertex it
    // lays out again); its units are entered as the full pass enters them,
    // and laid out from the first.
    m_Plain = false;
    m_LookUpAsPlaced = false;
    m_Corners.valid = false;
    m_PlainIndices = nullptr;
    m_Out.indices[0].clear();
    m_Out.charLineHeights.clear();
    std::fill(m_Out.cursorPositions.begin(), m_Out.cursorPositions.end(), Vector2f(0.0f, 0.0f));
    std::fill(m_Out.charWidths.begin(), m_Out.charWidths.end(), 0.0f);
    m_Font->CacheFontForText(m_Text.text, m_Text.length, m_ScaledFontSize, unsigned(m_FontStyle), m_Out.formats);
    return ProcessUnits<false>(0);
}

namespace
{
// What a run of the plain pass over one line reads and leaves (see
// ProcessPlainLine): the text, its units' glyphs or the finder that looks
// them up as placed, where the cursor positions, advances (none: not
// kept), quads and indices go, the pen and the line's running widths; and
// after it, the drawn corners' box and the span of the blanks' pens.
struct PlainLineRun
{
    const uint16_t* text;
    const int* glyphs;
    const Font::TextGlyphFinder* finder;
    Vector2f* positions;
    float* widths;
    const Font::CharacterInfo* entries;
    float kerning;
    ColorRGBA32 color;
    TextVertexTarget target;
    int count;
    float y, z;
    int vertexStart;
    uint16_t* indices;
    float x, lineWidth, spaceRun;
    float blankX0 = 0.0f, blankX1 = 0.0f, boxX0 = 0.0f, boxY0 = 0.0f, boxX1 = 0.0f, boxY1 = 0.0f;
};

// The loop of ProcessPlainLine, its values in registers (read from the run
// first and written back after): the units done, or -1, with nothing of
// the run changed, at the first the atlas does not hold.
template <bool kInterleaved, int kLookUp, bool kPixelCorrect>
inline __attribute__((always_inline)) int RunPlainLine(PlainLineRun& run)
{
    const uint16_t* text = run.text;
    const int* glyphs = run.glyphs;
    const Font::TextGlyphFinder& finder = *run.finder;
    Vector2f* positions = run.positions;
    float* widths = run.widths;
    const Font::CharacterInfo* entries = run.entries;
    const float kerning = run.kerning;
    const ColorRGBA32 color = run.color;
    const TextVertexTarget target = run.target;
    const int count = run.count;
    const float y = run.y, z = run.z;
    const uint64_t zColor = ZColorWord(z, color);
    float x = run.x, lineWidth = run.lineWidth, spaceRun = run.spaceRun;
    const int vertexStart = run.vertexStart;
    uint16_t* indices = run.indices;
    // The corners' bounds as SetMeshData's walk finds them: the box of the
    // drawn quads' corners in the order their indices first name them (1,
    // 2, 0, 3); a value met again after a smaller one changes nothing, so
    // of a quad's corners (left, top), (right, top), (right, bottom),
    // (left, bottom) each coordinate is taken once, in the order first met.
    // The rectangle of every corner is that box grown by the blanks' pens
    // and the end of the line, in any order: on the first line from the
    // origin no coordinate is -0 (a sum or difference is -0 only of two -0,
    // and the pen starts at 0), so equal values are equal bits, and one
    // that is not a number is passed over either way.
    float blankX0 = INFINITY, blankX1 = -INFINITY;
    float boxX0 = INFINITY, boxY0 = INFINITY, boxX1 = -INFINITY, boxY1 = -INFINITY;
#if defined(__SSE2__)
    // Such vertices' second word twice; the minima and maxima of the drawn
    // corners' (left, top, right, bottom), each pair made one at the end.
    const __m128 zColorPair = _mm_castsi128_ps(_mm_set1_epi64x(int64_t(zColor)));
    __m128 boxLow = _mm_set1_ps(INFINITY), boxHigh = _mm_set1_ps(-INFINITY);
#endif
    const auto round = [](float v) __attribute__((always_inline)) { return std::floor(v + 0.5f); };
    uint8_t* interleavedQuad = kInterleaved ? target.position + size_t(vertexStart) * kInterleavedStride : nullptr;
    int k = 0;
    for (; k < count; ++k)
    {
        const int c = text[k];
        // A text looked up as placed has neither (see Setup).
        if (!kLookUp && (c == '\t' || c == '\n'))
            break;
        int glyph;
        if constexpr (kLookUp)
        {
            if (!finder.template FindAs<kLookUp == 2>(unsigned(c), glyph))
                return -1;
        }
        else
            glyph = glyphs[k];
        positions[k] = Vector2f(x, y);
        const int vertex = vertexStart + 4 * k;
        // The quad's first vertex in such vertices, a pointer that steps
        // with the units.
        uint8_t* const quad = interleavedQuad;
        if constexpr (kInterleaved)
            interleavedQuad += 4 * kInterleavedStride;
        if (c == ' ')
        {
            if constexpr (kInterleaved)
                StoreInterleavedBlank(quad, PairWord(x, y), zColor);
            else
            {
                const Vector3f p(x, y, z);
                const Vector3f corners[4] = {p, p, p, p};
                const Vector2f zero(0.0f, 0.0f);
                const Vector2f uv[4] = {zero, zero, zero, zero};
                StoreQuad(target, vertex, corners, uv, color);
            }
            blankX0 = std::min(blankX0, x);
            blankX1 = std::max(blankX1, x);
            const float w = glyph >= 0 ? entries[glyph].width * kerning : 0.0f;
            if (widths != nullptr)
                widths[k] = w;
            spaceRun += w;
            x += w;
            continue;
        }
        Rectf v, u;
        bool flipped = false;
        float a = 0.0f;
        if (glyph >= 0)
        {
            const Font::CharacterInfo& entry = entries[glyph];
            v = entry.vert;
            u = entry.uv;
            flipped = entry.flipped;
            a = entry.width * kerning;
        }
#if defined(__SSE4_1__)
        if constexpr (kInterleaved)
        {
            if constexpr (kPixelCorrect)
                a = round(a);
            if (widths != nullptr)
                widths[k] = a;
            StoreInterleavedGlyphEdges(quad,
                                       GlyphEdgesVector<kPixelCorrect>(x, y, v), zColorPair, u, flipped, boxLow,
                                       boxHigh);
            WriteQuadIndicesVector(indices, 4 * k);
            indices += 6;
            x += a;
            lineWidth += a + spaceRun;
            spaceRun = 0.0f;
            continue;
        }
#endif
        if constexpr (kPixelCorrect)
        {
            a = round(a);
            v = Rectf(round(v.x), round(v.y), round(v.width), round(v.height));
        }
        if (widths != nullptr)
            widths[k] = a;
        // As GlyphCorners places them.
        const float left = x + v.x, right = x + v.x + v.width, top = y - v.y, bottom = y - (v.y + v.height);
#if defined(__SSE2__)
        if constexpr (kInterleaved)
        {
            StoreInterleavedGlyphVector(quad, left, right, top,
                                        bottom, zColorPair, u, flipped, boxLow, boxHigh);
            WriteQuadIndicesVector(indices, 4 * k);
        }
        else
#endif
        {
            if constexpr (kInterleaved)
                StoreInterleavedGlyph(quad, left, right, top,
                                      bottom, zColor, u, flipped);
            else
            {
                Vector3f corners[4];
                Vector2f uv[4];
                GlyphCorners(x, y, z, v, u, flipped, corners, uv);
                StoreQuad(target, vertex, corners, uv, color);
            }
            boxX0 = std::min(std::min(boxX0, right), left);
            boxX1 = std::max(std::max(boxX1, right), left);
            boxY0 = std::min(std::min(boxY0, top), bottom);
            boxY1 = std::max(std::max(boxY1, top), bottom);
            WriteQuadIndices(indices, 4 * k);
        }
        indices += 6;
        x += a;
        lineWidth += a + spaceRun;
        spaceRun = 0.0f;
    }
#if defined(__SSE2__)
    if constexpr (kInterleaved)
    {
        // On the first line no coordinate is -0 and none that is not a
        // number was taken: the order the corners are met in is no matter.
        float lows[4], highs[4];
        _mm_storeu_ps(lows, boxLow);
        _mm_storeu_ps(highs, boxHigh);
        boxX0 = std::min(lows[0], lows[2]);
        boxY0 = std::min(lows[1], lows[3]);
        boxX1 = std::max(highs[0], highs[2]);
        boxY1 = std::max(highs[1], highs[3]);
    }
#endif
    run.x = x;
    run.lineWidth = lineWidth;
    run.spaceRun = spaceRun;
    run.indices = indices;
    run.blankX0 = blankX0;
    run.blankX1 = blankX1;
    run.boxX0 = boxX0;
    run.boxY0 = boxY0;
    run.boxX1 = boxX1;
    run.boxY1 = boxY1;
    return k;
}

// Whether the finder holds the units from first to the end as well (the
// units a short vertex array leaves out, looked up all the same).
template <int kLookUp>
inline bool LooksUpRest(const Font::TextGlyphFinder& finder, const uint16_t* text, int first, int length)
{
    int unused;
    for (int i = first; i < length; ++i)
        if (!finder.template FindAs<kLookUp == 2>(text[i], unused))
            return false;
    return true;
}
}

// The glyphs and spaces before the first tab or line feed, as PlaceGlyph
// and InsertSpace place them, with the layout's state in registers; the
// units done. Where they are the whole text, the corners' bounds too (see
// PlainCorners). kLookUp: each unit looked up as it is placed, as
// FindTextGlyphs would have (and the units past those laid out after); -1,
// with no state changed, at the first the atlas does not hold. Taken only
// for a text that is not wrapped, whose wrap state (where the word and the
// run of spaces began, the word's width, the spaces in the run) nothing
// reads: it is not kept, and the loop's values fit the registers.
template <bool kInterleaved, int kLookUp, bool kPixelCorrect>
int NativeTextGenerator::ProcessPlainLine()
{
    // Made either way (a few reads): in an optional, its fields were read
    // from the stack at every unit.
    const Font::TextGlyphFinder finder(*m_Font, m_ScaledFontSize, unsigned(m_FontStyle));
    PlainLineRun run{m_Text.text,
                     m_Out.glyphs.data(),
                     &finder,
                     m_Out.cursorPositions.data(),
                     m_Out.charWidths.data(),
                     m_Font->m_CharacterRects.data(),
                     m_Font->m_Kerning,
                     m_FormatStack.Top().color,
                     m_Vertices,
                     m_CharCount,
                     m_Cursor.y,
                     m_Cursor.z,
                     m_VertexCursor,
                     m_PlainIndices,
                     m_Cursor.x,
                     m_LineWidth,
                     m_SpaceRunWidth};
    const int k = RunPlainLine<kInterleaved, kLookUp, kPixelCorrect>(run);
    if (k < 0)
        return -1;
    if constexpr (kLookUp)
        if (!LooksUpRest<kLookUp>(finder, m_Text.text, m_CharCount, m_Text.length))
            return -1;
    const uint16_t* indices = run.indices;
    // The first and the last drawn unit, from their quads' indices (unit
    // k's third index is 4k), kept out of the loop's registers.
    int firstDrawn = -1, lastDrawn = -1;
    if (indices != m_PlainIndices)
    {
        firstDrawn = m_PlainIndices[2] / 4;
        lastDrawn = indices[-4] / 4;
    }
    // What each glyph did to them, once: the line is at least the base
    // height, and the last glyph is the one before what follows.
    if (lastDrawn >= 0)
    {
        m_LineHeight = std::max(m_LineHeight, m_BaseLineHeight);
        m_PrevChar = m_Text.text[lastDrawn];
    }
    m_Cursor.x = run.x;
    m_LineWidth = run.lineWidth;
    m_SpaceRunWidth = run.spaceRun;
    m_PlainIndices = run.indices;
    m_VertexCursor = run.vertexStart + 4 * k;
    if (k == m_CharCount)
    {
        // The whole text: the end of the line is the last corner, at the pen.
        const float x = run.x, y = run.y;
        PlainCorners& out = m_Corners;
        out.valid = true;
        out.x0 = std::min(std::min(run.boxX0, run.blankX0), x);
        out.x1 = std::max(std::max(run.boxX1, run.blankX1), x);
        out.y0 = std::min(run.boxY0, y);
        out.y1 = std::max(run.boxY1, y);
        out.boxX0 = run.boxX0;
        out.boxX1 = run.boxX1;
        out.boxY0 = run.boxY0;
        out.boxY1 = run.boxY1;
        out.z = run.z;
        out.firstDrawn = firstDrawn;
        out.lastDrawn = lastDrawn;
        out.shiftCount = 0;
    }
    return k;
}

bool NativeTextGenerator::LayOutLine(Line& line)
{
    Font* const font = line.font;
    const UTF16String& text = *line.text;
    if (!s_PlainPassEnabled || font == nullptr || !IsInterleaved(line.vertices) || !font->m_KerningValues.empty())
        return false;
    // The size and style as the generator makes them of the request.
    const int style = line.fontStyle & 3;
    const int size = ClampSize(std::floor(double(line.fontSize != 0 ? line.fontSize : font->m_FontSize) + 0.5));
    const bool dynamic = font->IsDynamic();
    if (!dynamic && !((size == 0 || size == font->m_FontSize) && style == 0))
        return false;
    bool markup = false, breaks = false;
    ScanForMarkupAndBreaks(text.text, text.length, markup, breaks);
    if ((line.richText && markup) || breaks)
        return false;
    const int count = LaidOutUnits(text);
    if (line.vertices.count != size_t(4) * size_t(count + 1))
        return false;
    const bool pixelCorrect = line.pixelCorrect;
    const float lineSpacing = std::isfinite(line.lineSpacing) ? line.lineSpacing : 1.0f;
    // The base line height, and the shift by the ascent the line gets when
    // it is closed (which is that height): Setup's tests in its order, the
    // space looked up last.
    const float base = MemoLineSpacing(*font, size, lineSpacing, pixelCorrect);
    if (!std::isfinite(base) || !font->HasGlyphAtlas())
        return false;
    const Font::TextGlyphFinder finder(*font, size, unsigned(style));
    int spaceGlyph = -1;
    if (!finder.Find(' ', spaceGlyph))
        return false;
    const float ascent = dynamic ? MemoAscentShift(*font, lineSpacing, base, pixelCorrect) : 0.0f;
    if (!std::isfinite(ascent))
        return false;

    PlainLineRun run{text.text,
                     nullptr,
                     &finder,
                     line.cursorPositions,
                     nullptr,
                     font->m_CharacterRects.data(),
                     font->m_Kerning,
                     line.color,
                     line.vertices,
                     count,
                     0.0f,
                     0.0f,
                     0,
                     line.indices,
                     0.0f,
                     0.0f,
                     0.0f};
    const int k = pixelCorrect ? (dynamic ? RunPlainLine<true, 2, true>(run) : RunPlainLine<true, 1, true>(run))
                               : (dynamic ? RunPlainLine<true, 2, false>(run) : RunPlainLine<true, 1, false>(run));
    if (k < 0 || !(dynamic ? LooksUpRest<2>(finder, text.text, count, text.length)
                           : LooksUpRest<1>(finder, text.text, count, text.length)))
        return false;
    const float x = run.x, lineWidth = run.lineWidth;
    // The line's alignment, as the line feed that closes it applies it.
    float dx = 0.0f;
    const bool aligned = line.alignment == 1 || line.alignment == 2;
    if (line.alignment == 1)
        dx = pixelCorrect ? std::floor(-lineWidth / 2.0f + 0.5f) : -lineWidth / 2.0f;
    else if (line.alignment == 2)
        dx = -lineWidth;
    if (!std::isfinite(dx))
        return false;

    // The line feed: its cursor position and blank quad at the pen; then
    // every quad and position moved by the alignment and by the ascent,
    // one addition after the other as each is applied (adding 0 makes a
    // -0 one 0).
    line.cursorPositions[k] = Vector2f(x, 0.0f);
    uint8_t* const first = line.vertices.position;
    StoreInterleavedBlank(first + size_t(4) * size_t(k) * kInterleavedStride, PairWord(x, 0.0f),
                          ZColorWord(0.0f, line.color));
    const bool ascends = ascent != 0.0f;
    if (aligned || ascends)
    {
        const int quads = k + 1;
        float* corner = reinterpret_cast<float*>(first);
        for (int v = 0; v < 4 * quads; ++v, corner += kInterleavedStride / sizeof(float))
        {
            if (aligned)
            {
                corner[0] += dx;
                corner[1] += 0.0f;
            }
            if (ascends)
            {
                corner[0] += 0.0f;
                corner[1] += ascent;
            }
        }
        for (int i = 0; i < quads; ++i)
        {
            if (aligned)
                line.cursorPositions[i] = line.cursorPositions[i] + Vector2f(dx, 0.0f);
            if (ascends)
                line.cursorPositions[i] = line.cursorPositions[i] + Vector2f(0.0f, ascent);
        }
    }

    // The corners' bounds as the plain pass finds them, moved as the
    // corners were.
    float x0 = std::min(std::min(run.boxX0, run.blankX0), x), x1 = std::max(std::max(run.boxX1, run.blankX1), x);
    float y0 = std::min(run.boxY0, 0.0f), y1 = std::max(run.boxY1, 0.0f);
    float boxX0 = run.boxX0, boxX1 = run.boxX1, boxY0 = run.boxY0, boxY1 = run.boxY1;
    // In line: called, its references to the eight values were made into
    // a block on the stack for every line, shifted or not.
    const auto shift = [&](Vector2f offset) __attribute__((always_inline))
    {
        x0 += offset.x;
        x1 += offset.x;
        boxX0 += offset.x;
        boxX1 += offset.x;
        y0 += offset.y;
        y1 += offset.y;
        boxY0 += offset.y;
        boxY1 += offset.y;
    };
    if (aligned)
        shift(Vector2f(dx, 0.0f));
    if (ascends)
        shift(Vector2f(0.0f, ascent));
    line.x0 = x0;
    line.y0 = y0;
    line.x1 = x1;
    line.y1 = y1;
    line.boxX0 = boxX0;
    line.boxY0 = boxY0;
    line.boxX1 = boxX1;
    line.boxY1 = boxY1;
    line.indexCount = uint32_t(run.indices - line.indices);
    line.firstDrawn = line.indexCount != 0 ? line.indices[2] / 4 : -1;
    line.lastDrawn = line.indexCount != 0 ? run.indices[-4] / 4 : -1;
    *line.bounds = LayoutBounds(line.alignment, pixelCorrect, std::max(0.0f, lineWidth), 0.0f + base);
    return true;
}

inline __attribute__((always_inline)) void NativeTextGenerator::WriteDegenerateQuad()
{
    const Vector3f p = m_Cursor;
    if (IsInterleaved(m_Vertices))
    {
        StoreInterleavedBlank(m_Vertices.position + size_t(m_VertexCursor) * kInterleavedStride, PairWord(p.x, p.y),
                              ZColorWord(p.z, m_FormatStack.Top().color));
        m_VertexCursor += 4;
        return;
    }
    const Vector3f position[4] = {p, p, p, p};
    const Vector2f uv[4] = {Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f)};
    StoreQuad(m_Vertices, m_VertexCursor, position, uv, m_FormatStack.Top().color);
    m_VertexCursor += 4;
}

inline __attribute__((always_inline)) void NativeTextGenerator::AddQuadIndices(int k, int material)
{
    if (m_PlainIndices != nullptr)
    {
        WriteQuadIndices(m_PlainIndices, 4 * k);
        m_PlainIndices += 6;
        return;
    }
    const uint16_t base = uint16_t(4 * k);
    const uint16_t quad[6] = {uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3),
                              base};
    TextIndices& list = m_Out.indices[std::clamp(material, 0, kMaxMaterials - 1)];
    list.insert(list.end(), quad, quad + 6);
}

void NativeTextGenerator::WithdrawQuadIndices(int material)
{
    if (m_PlainIndices != nullptr)
    {
        m_PlainIndices -= 6;
        return;
    }
    TextIndices& list = m_Out.indices[material];
    list.resize(list.size() - 6);
}

void NativeTextGenerator::ProcessFormatForPosition()
{
    while (m_FormatIndex < m_Out.formats.size() && m_CharIndex >= m_Out.formats[m_FormatIndex].startPosition)
    {
        const TextFormatChange& change = m_Out.formats[m_FormatIndex];
        const int first = m_CharIndex;
        const int64_t next = int64_t(m_CharIndex) + std::max(0, change.skipCharacters);
        m_CharIndex = int(std::min<int64_t>(next, m_CharCount));
        // Skipped units keep their quads and line heights, also when the
        // markup runs past the laid-out units: the closing line feed then
        // still finds its entries at its own index.
        for (int i = first; i < m_CharIndex; ++i)
        {
            m_Out.cursorPositions[size_t(i)] = Vector2f(m_Cursor.x, m_Cursor.y);
            WriteDegenerateQuad();
            m_Out.charLineHeights.push_back(m_LineHeight);
        }
        if (next > m_CharCount)
        {
            m_Out.charLineHeights.push_back(m_LineHeight);
            return;
        }
        m_FormatStack.PushFormat(change);
        if ((change.flags & (kFormatPop | kFormatImage)) == kFormatImage && m_CharIndex > first)
            EmitImage();
        ++m_FormatIndex;
    }
    m_Out.charLineHeights.push_back(LineSpacingFor(m_FormatStack.Top().size));
}

void NativeTextGenerator::EmitImage()
{
    const TextFormatChange& change = m_Out.formats[m_FormatIndex];
    const TextFormat& top = m_FormatStack.Top();
    m_VertexCursor -= 4;
    const float ascent = m_Font->m_Ascent;
    const int fontSize = m_Font->m_FontSize;
    float h = ascent;
    if (fontSize != 0 || m_Font->IsDynamic())
    {
        const int s = top.size != 0 ? top.size : fontSize;
        h = fontSize != 0 ? ascent * (float(s) / float(fontSize)) : ascent;
    }
    const Rectf& r = change.format.imageRect;
    // The image's aspect comes from markup: its width is held to the sizes a
    // size tag may give, so no ratio can push the line to infinity.
    const double ratio = r.height != 0.0f ? double(r.width) / double(r.height) : 0.0;
    const double width = double(h) * ratio;
    const float w = width > 0.0 ? float(std::min(width, double(kMaxGlyphPixelSize))) : 0.0f;
    const float x = m_Cursor.x, y = m_Cursor.y;
    const VerticesFrom quad(m_Vertices, m_VertexCursor);
    quad[0].position = Vector3f(x, y + ascent - h, m_Cursor.z);
    quad[1].position = Vector3f(x + w, y + ascent - h, m_Cursor.z);
    quad[2].position = Vector3f(x + w, y + ascent, m_Cursor.z);
    quad[3].position = Vector3f(x, y + ascent, m_Cursor.z);
    quad[0].uv0 = Vector2f(r.x, r.y + r.height);
    quad[1].uv0 = Vector2f(r.x + r.width, r.y + r.height);
    quad[2].uv0 = Vector2f(r.x + r.width, r.y);
    quad[3].uv0 = Vector2f(r.x, r.y);
    for (int i = 0; i < 4; ++i)
        quad[i].color = top.color;
    m_VertexCursor += 4;
    m_Cursor.x += Round(w);
    m_LineWidth = m_Cursor.x;
    if (m_LineHeight < w)
        m_LineHeight = w;
    AddQuadIndices(m_CharIndex - 1, top.material);
}

bool NativeTextGenerator::InsertCharacter(int character)
{
    const TextFormat& top = m_FormatStack.Top();
    Rectf v, u;
    bool flipped = false;
    float a = 0.0f;
    // One look-up where the font takes the request as it is; a static font
    // asked for a size or style refuses it in each call, as it reports.
    if (m_Font->IsDynamic() || ((top.size == 0 || top.size == m_Font->m_FontSize) && top.style == 0))
    {
        if (const Font::CharacterInfo* entry = m_Font->FindCharacterEntry(unsigned(character), top.size,
                                                                          unsigned(top.style)))
        {
            v = entry->vert;
            u = entry->uv;
            flipped = entry->flipped;
            a = entry->width * m_Font->m_Kerning;
        }
    }
    else
    {
        m_Font->GetCharacterRenderInfo(unsigned(character), top.size, unsigned(top.style), v, u, flipped);
        a = m_Font->GetCharacterWidth(unsigned(character), top.size, unsigned(top.style));
    }
    return PlaceGlyph<false>(character, v, u, flipped, a, top);
}

bool NativeTextGenerator::InsertPlainCharacter(int character)
{
    // The entry Setup found for the unit: the one the look-up above finds.
    const int glyph = m_Out.glyphs[size_t(m_CharIndex)];
    if (glyph < 0)
        return PlaceGlyph<true>(character, Rectf(), Rectf(), false, 0.0f, m_FormatStack.Top());
    const Font::CharacterInfo& entry = m_Font->m_CharacterRects[size_t(glyph)];
    return PlaceGlyph<true>(character, entry.vert, entry.uv, entry.flipped, entry.width * m_Font->m_Kerning,
                            m_FormatStack.Top());
}

inline float NativeTextGenerator::UnitLineHeight(int k) const
{
    return m_Plain && !(m_Extents.x > 0.0f) ? m_BaseLineHeight : m_Out.charLineHeights[size_t(k)];
}

float NativeTextGenerator::PlainWidth(int k) const
{
    const int glyph = m_Out.glyphs[size_t(k)];
    return glyph >= 0 ? m_Font->m_CharacterRects[size_t(glyph)].width * m_Font->m_Kerning : 0.0f;
}

template <bool kPlain>
inline __attribute__((always_inline)) bool NativeTextGenerator::PlaceGlyph(int character, Rectf v, const Rectf& u,
                                                                           bool flipped, float a,
                                                                           const TextFormat& top)
{
    const int k = m_CharIndex;
    if (m_PixelCorrect)
    {
        a = Round(a);
        v = Rectf(Round(v.x), Round(v.y), Round(v.width), Round(v.height));
    }
    m_Out.charWidths[size_t(k)] = a;

    // The plain pass is taken only without kerning pairs.
    if (!kPlain && !m_Font->m_KerningValues.empty() && m_PrevChar != -1)
    {
        auto found = m_Font->m_KerningValues.find(std::make_pair(uint16_t(m_PrevChar), uint16_t(character)));
        if (found != m_Font->m_KerningValues.end())
        {
            float kerning = found->second;
            if (m_ScaledFontSize != 0 && m_Font->m_FontSize != 0)
                kerning *= float(m_ScaledFontSize) / float(m_Font->m_FontSize);
            m_Cursor.x += Round(kerning);
        }
    }
    const float x = m_Cursor.x, y = m_Cursor.y, z = m_Cursor.z;
    Vector3f position[4];
    Vector2f uv[4];
    GlyphCorners(x, y, z, v, u, flipped, position, uv);
    StoreQuad(m_Vertices, m_VertexCursor, position, uv, top.color);
    m_VertexCursor += 4;
    AddQuadIndices(k, top.material);

    m_LineHeight = std::max(m_LineHeight, UnitLineHeight(k));
    if (m_Extents.x > 0.0f && m_Cursor.x + a > m_Extents.x && !WrapLine(k))
        return false;

    m_WordWidth += a;
    m_Cursor.x += a;
    m_LineWidth += a + m_SpaceRunWidth;
    m_SpaceRunWidth = 0.0f;
    m_SpaceRunCount = 0;
    m_PrevChar = character;
    return true;
}

bool NativeTextGenerator::WrapLine(int k)
{
    if (m_WordStart == m_LineStart)
    {
        m_WordStart = k;
        m_WordWidth = 0.0f;
        m_SpaceStartX = m_WordStartX = m_Cursor.x;
    }
    float closed = m_Out.charLineHeights[size_t(m_LineStart)];
    for (int i = m_LineStart; i < m_WordStart; ++i)
        closed = std::max(closed, m_Out.charLineHeights[size_t(i)]);
    m_LineHeight = m_BaseLineHeight;
    for (int i = m_WordStart; i <= k; ++i)
        m_LineHeight = std::max(m_LineHeight, m_Out.charLineHeights[size_t(i)]);

    bool stopping = false;
    if (m_Cursor.y + closed + m_LineHeight > m_Extents.y)
    {
        m_FitsInBounds = false;
        if (!m_GenerateOutOfBounds)
        {
            stopping = true;
            for (int i = m_WordStart; i < k; ++i)
                closed = std::max(closed, m_Out.charLineHeights[size_t(i)]);
        }
    }

    const float d = GetFontAscentForSize();
    const int closedEnd = stopping ? k : m_WordStart;
    if (d != 0.0f)
        ShiftQuads(Vector2f(0.0f, d), m_LineStart, closedEnd - m_LineStart);
    m_Out.lineStartIndices.push_back(m_LineStart);
    m_Out.lineHeights.push_back(closed);

    if (stopping)
    {
        // The overflowing character is withdrawn: its quad and its indices,
        // so a mesh built from the whole array does not draw it.
        m_VertexCursor -= 4;
        m_WithdrewQuad = true;
        WithdrawQuadIndices(m_FormatStack.Top().material);
        FixLineOffset(m_Cursor.x - m_SpaceRunWidth, m_LineStart, k - m_LineStart - m_SpaceRunCount);
        m_MaxLineWidth = std::max(m_MaxLineWidth, m_Cursor.x);
        m_Cursor.y += closed;
        return false;
    }

    FixLineOffset(m_SpaceStartX, m_LineStart, m_WordStart - m_LineStart);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_WordStartX);
    m_Cursor.y += closed;
    ShiftQuads(Vector2f(-m_WordStartX, closed), m_WordStart, k - m_WordStart + 1);
    m_Cursor.x -= m_WordStartX;
    m_LineWidth = m_WordWidth;
    m_LineStart = m_WordStart;
    m_WordStartX = 0.0f;
    return true;
}

void NativeTextGenerator::InsertSpace()
{
    const int k = m_CharIndex;
    WriteDegenerateQuad();
    const TextFormat& top = m_FormatStack.Top();
    const float w = m_Plain ? PlainWidth(k) : m_Font->GetCharacterWidth(' ', top.size, unsigned(top.style));
    m_Out.charWidths[size_t(k)] = w;
    if (m_SpaceRunWidth == 0.0f)
        m_SpaceStartX = m_Cursor.x;
    m_SpaceRunWidth += w;
    ++m_SpaceRunCount;
    m_WordStart = k + 1;
    m_WordWidth = 0.0f;
    m_Cursor.x += w;
    m_WordStartX = m_Cursor.x;
}

bool NativeTextGenerator::InsertTab()
{
    const int k = m_CharIndex;
    if (m_SpaceRunWidth == 0.0f)
        m_SpaceStartX = m_Cursor.x;
    m_SpaceRunWidth = 0.0f;
    m_SpaceRunCount = 0;
    // A tab width of zero has no stops: the tab keeps the pen where it is.
    const int64_t stop = m_TabSize > 0 ? int64_t(m_TabSize) *
                                             (int64_t(SaturatingInt(std::floor(m_Cursor.x / float(m_TabSize)))) + 1)
                                       : int64_t(SaturatingInt(m_Cursor.x));
    const float n = float(stop);
    if (m_Extents.x > 0.0f && n > m_Extents.x)
    {
        if (InsertLineBreak())
            return true;
        m_FitsInBounds = false;
        return m_GenerateOutOfBounds;
    }
    m_Cursor.x = n;
    m_LineWidth = n;
    WriteDegenerateQuad();
    m_WordStart = k + 1;
    m_WordWidth = 0.0f;
    m_WordStartX = n;
    return true;
}

inline __attribute__((always_inline)) bool NativeTextGenerator::InsertLineBreak()
{
    const int k = m_CharIndex;
    WriteDegenerateQuad();
    m_Out.charWidths[size_t(k)] = 0.0f;
    FixLineOffset(m_LineWidth, m_LineStart, k - m_LineStart + 1);
    const float d = GetFontAscentForSize();
    if (d != 0.0f)
        ShiftQuads(Vector2f(0.0f, d), m_LineStart, k - m_LineStart + 1);
    m_Out.lineStartIndices.push_back(m_LineStart);
    m_Out.lineHeights.push_back(m_LineHeight);
    m_MaxLineWidth = std::max(m_MaxLineWidth, m_LineWidth);
    m_Cursor.y += m_LineHeight;

    const bool overflows = m_Cursor.y + UnitLineHeight(k) > m_Extents.y;
    if (overflows && !m_GenerateOutOfBounds)
        return false;
    m_LineHeight = m_BaseLineHeight;
    m_Cursor.x = 0.0f;
    m_LineWidth = 0.0f;
    m_SpaceRunWidth = 0.0f;
    m_SpaceRunCount = 0;
    m_LineStart = m_WordStart = k + 1;
    return !overflows;
}

inline __attribute__((always_inline)) void NativeTextGenerator::FixLineOffset(float width, int first, int count)
{
    if (count <= 0)
        return;
    float dx = 0.0f;
    if (m_Alignment == 1)
        dx = Round(-width / 2.0f);
    else if (m_Alignment == 2)
        dx = -width;
    else
        return;
    ShiftQuads(Vector2f(dx, 0.0f), first, count);
}

void NativeTextGenerator::ShiftQuads(Vector2f offset, int first, int count)
{
    OffsetQuads(offset, m_Vertices, first, &m_Out.cursorPositions[size_t(first)], count);
    // An offset of every quad written moves each bound as it moves each
    // corner (an addition keeps the order of the values it is made to, and
    // -0 and 0 come out of it alike either way); an infinite one can make
    // a bound not a number where no corner is.
    PlainCorners& corners = m_Corners;
    if (!corners.valid)
        return;
    if (first != 0 || int64_t(4) * count != m_VertexCursor || corners.shiftCount == 2 || !std::isfinite(offset.x) ||
        !std::isfinite(offset.y))
    {
        corners.valid = false;
        return;
    }
    corners.shifts[corners.shiftCount++] = offset;
}

float NativeTextGenerator::GetFontAscentForSize() const
{
    if (!m_Font->IsDynamic())
        return m_LineHeight - m_BaseLineHeight;
    return MemoAscentShift(*m_Font, m_LineSpacing, m_LineHeight, m_PixelCorrect);
}

Rectf NativeTextGenerator::GetBounds() const
{
    return LayoutBounds(m_Alignment, m_PixelCorrect, m_MaxLineWidth, m_Cursor.y);
}

void OffsetCharacters(Vector2f offset, UI::UIVertex* first, Vector2f* firstPosition, int count)
{
    for (int i = 0; i < count; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            first[4 * i + j].position.x += offset.x;
            first[4 * i + j].position.y += offset.y;
        }
        if (firstPosition != nullptr)
            firstPosition[i] = firstPosition[i] + offset;
    }
}

Vector3f GetTextOffset(Vector2f extents, float heightDifference, int anchor, Vector2f pivot, bool pixelCorrect)
{
    const auto round = [pixelCorrect](float v) { return pixelCorrect ? std::floor(v + 0.5f) : v; };
    const int column = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
    const int row = anchor >= 0 && anchor <= 8 ? anchor / 3 : 0;
    float x = 0.0f;
    if (column == 1)
        x = round(extents.x / 2.0f);
    else if (column == 2)
        x = round(extents.x);
    float y = 0.0f;
    if (row == 1)
        y = round(heightDifference / 2.0f);
    else if (row == 2)
        y = round(heightDifference);
    return Vector3f(x - extents.x * pivot.x, y - extents.y * (1.0f - pivot.y), 0.0f);
}
