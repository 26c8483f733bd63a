// TextMeshGenerator2: a laid-out text block kept as a mesh in one
// process-wide cache, so the immediate-mode GUI and text meshes do not lay
// the same string out again every frame. An entry is found by every input
// that shapes the layout; entries not looked up or drawn for a few frames go
// at the per-frame collection, and the whole cache goes when a font atlas
// is rebuilt or the engine unloads.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Fonts/TextGlyphQuad.h"
#include "Runtime/Fonts/UTF16String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"

class ChannelAssigns;
class Font;
class Mesh;
struct TextVertexTarget;
struct TriangleList16Fill;

class TextMeshGenerator2
{
public:
    // Anchors 0 to 8 (upper-left to lower-right, rows then columns); 9 in a
    // request matches any anchor and alignment.
    typedef int TextAnchor;
    // 0 left, 1 center, 2 right; 3 in a request takes the anchor's column.
    typedef int TextAlignment;

    // The cached or new entry; valid until the next collection or flush.
    // A null font means the built-in font.
    static TextMeshGenerator2* Get(const UTF16String& text, Font* font, TextAnchor anchor, TextAlignment alignment,
                                   float wrapWidth, float tabSize, float lineSpacing, bool richText,
                                   bool pixelCorrect, ColorRGBA32 color, int fontSize = 0, int fontStyle = 0);
    // The entry that followed the last one given the time before, when it
    // answers a request of one anchor (not 9) exactly as given: the font by
    // its layout serial, size and style as the font takes them (none for a
    // static font), the layout floats by their bits; else null, and Get
    // answers. The GUI asks for its texts in the same order every event, so
    // this answers nearly every request; in line, with no call.
    static TextMeshGenerator2* FollowerFor(const UTF16String& text, int fontSerial, TextAnchor anchor,
                                           TextAlignment alignment, float wrapWidth, float tabSize,
                                           float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color,
                                           int fontSize, int fontStyle);
    // Takes the follower found: it is used in this frame and becomes the
    // last entry given.
    static TextMeshGenerator2* GiveFollower(TextMeshGenerator2* follower);
    // Get past the follower, for a caller that has tried it: by the text
    // buffer, then the index; makes the entry when none answers.
    __attribute__((noinline)) static TextMeshGenerator2* Find(const UTF16String& text, Font* font, TextAnchor anchor,
                                                              TextAlignment alignment, float wrapWidth, float tabSize,
                                                              float lineSpacing, bool richText, bool pixelCorrect,
                                                              ColorRGBA32 color, int fontSize, int fontStyle);
    // Destroys entries neither looked up nor drawn in the last 5 frames.
    static void GarbageCollect();
    // Destroys every entry. Both keep the meshes of the entries that go
    // (up to kSpareMeshes that no one else uses), hidden, for the entries
    // made next: after an atlas rebuild or on a new screen every text is
    // laid out again, and making and destroying a mesh object per text was
    // a fifth of a miss.
    static void Flush();
    // Flush, and the kept meshes destroyed (and the memory of entries gone
    // given back) too: for the unload paths, before the objects go.
    static void Release();
    static constexpr size_t kSpareMeshes = 1024;
    // An entry a collection takes is kept whole this many frames, to be
    // made again without a layout by a request of exactly its inputs.
    static constexpr int kRevivableFrames = 5;
    static size_t GetSpareMeshCount();
    static size_t GetCacheSize();
    // Layouts made since the start (a look-up that makes an entry again
    // from one kept whole makes none).
    static size_t GetLayoutCount();
    // Of those, the texts laid out on one line in one step (see
    // GenerateLine); and the switch that sends every layout the general
    // way, for the tests that hold the one to the other.
    static size_t GetOneStepLayoutCount();
    static bool s_OneStepLines;

    // Where the block's origin goes inside rect for the entry's anchor.
    Vector2f GetTextOffset(const Rectf& rect) const;
    // Pen position before character index (clamped), inside rect.
    Vector2f GetCursorPosition(const Rectf& rect, int index) const;
    // Draws the mesh through the device's dynamic vertex buffer.
    void RenderRaw(const ChannelAssigns& channels);
    // What RenderRaw would draw, for a caller that draws it itself: the
    // mesh's corners (position, colour and texture coordinate, 24 bytes
    // each), its triangles and the rectangle the corners span (not a
    // number when a corner is not), the entry marked drawn as RenderRaw
    // marks it. False without a mesh of that layout.
    bool UseVertices(const void*& vertices, uint32_t& vertexCount, const uint16_t*& indices, uint32_t& indexCount,
                     Rectf& extent);
    // The same drawn quads as rectangles (see TextGlyphQuad), made from the
    // mesh once a layout, and the rectangle UseVertices gives, the entry
    // marked drawn; false (nothing marked) when a drawn quad is no such
    // rectangle, or the corners differ in depth or colour (a rich text's
    // colours): the caller takes the vertices.
    bool UseGlyphQuads(TextGlyphQuads& quads, Rectf& extent);

    Mesh* GetMesh() const { return m_Mesh; }
    const Rectf& GetBounds() const { return m_Bounds; }
    const std::vector<Vector2f>& GetCursorPositions() const { return m_CursorPositions; }
    int GetLastUsedFrame() const { return m_Hot.lastUsedFrame; }
    Font* GetFont() const;

    ~TextMeshGenerator2();
    TextMeshGenerator2(const TextMeshGenerator2&) = delete;
    TextMeshGenerator2& operator=(const TextMeshGenerator2&) = delete;

private:
    friend class NativeTextGenerator;
    friend struct TextMeshRecentSlots;
    TextMeshGenerator2() = default;
    // Lays the entry out in font, the font the request named (null: none),
    // when its id still reaches it (what GetFont finds, without the cast).
    void Generate(Font* font);
    // The layout of a text on one line into the mesh's vertices in one
    // step, and the mesh finished (see NativeTextGenerator::LayOutLine);
    // false, with the entry's layout to be made the general way.
    bool GenerateLine(Font* font, const TextVertexTarget& target);
    // GenerateLine's layout: the vertices written, the entry's corner
    // extent set and what the mesh takes of it in fill; the mesh as it was.
    bool LayOutLineInto(Font* font, const TextVertexTarget& target, TriangleList16Fill& fill);
    // LayOutLineInto as a kept mesh's refill writes it (see
    // Mesh::RefillWithTriangleList16); context is a LineWrite.
    struct LineWrite;
    static bool WriteLine(void* context, Mesh& mesh, TriangleList16Fill& fill);
    // Destroys an entry, keeping its mesh and its memory for reuse when it
    // can; MakeEntry makes one, in kept memory when there is some.
    static void Retire(TextMeshGenerator2* entry);
    static TextMeshGenerator2* MakeEntry();
    // The entries a collection took stay whole for kRevivableFrames frames
    // (at most kSpareMeshes of them), to be made again by a request of
    // exactly their inputs: Revive takes the one for the key, and
    // DropRetired destroys those kept longer.
    struct LookupKey;
    static TextMeshGenerator2* Revive(uint64_t hash, const LookupKey& key, const UTF16String& text);
    static void DropRetired(int frame);
    static void CompactRetired();
    // The entry, its kept mesh no longer watched (see ForgetRetiredMesh).
    static TextMeshGenerator2* Unkept(TextMeshGenerator2* entry);
    static void ForgetRetiredMesh(void* user, int kind);
    static size_t s_LayoutCount;
    static size_t s_OneStepLayoutCount;
    // Every input a look-up compares, as one block compared word by word:
    // the three layout floats by their bits after -0 is made 0 and every
    // NaN one NaN, so that equal bits mean what the inputs' comparison
    // (equal, or both NaN) means.
    struct LookupKey
    {
        int32_t font = 0;
        int32_t anchor = 0;
        int32_t alignment = 0;
        uint32_t wrapWidth = 0;
        uint32_t tabSize = 0;
        uint32_t lineSpacing = 0;
        int32_t fontSize = 0;
        int32_t fontStyle = 0;
        uint32_t color = 0;
        uint8_t richText = 0;
        uint8_t pixelCorrect = 0;
        uint8_t unused[2] = {0, 0};
    };
    static constexpr int kShortUnits = 32;
    // What a look-up reads of an entry that answers it, in two cache lines
    // of their own: the key, the text's length and (when it is short) its
    // units, the last frame of use and the entry asked for after this one
    // the last time it was missed, and the one before it. The GUI asks for
    // its controls' texts in the same order every event, so that entry is
    // tried first; the other answers where two orders take turns (a layout
    // pass measures a wrapped label after all its row's controls, the
    // repaint draws it before the next control).
    struct alignas(64) Hot
    {
        LookupKey key;
        int32_t length = 0;
        int lastUsedFrame = 0;
        uint16_t units[kShortUnits] = {};
        TextMeshGenerator2* next = nullptr;
        TextMeshGenerator2* other = nullptr;
    };
    static LookupKey MakeKey(int font, int anchor, int alignment, float wrapWidth, float tabSize, float lineSpacing,
                             bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle);
    static void FillKey(LookupKey& key, int font, int anchor, int alignment, float wrapWidth, float tabSize,
                        float lineSpacing, bool richText, bool pixelCorrect, ColorRGBA32 color, int fontSize,
                        int fontStyle);
    bool Answers(const LookupKey& key, const UTF16String& text) const;
    // The entry's own copy of the text (its key is set first).
    void KeepHotCopy(const UTF16String& text);

    static bool SameUnitRuns(const uint16_t* a, const uint16_t* b, size_t count);
    // The last entry given (see FollowerFor); cleared with every entry that
    // goes.
    static TextMeshGenerator2* s_Previous;

    Hot m_Hot;
    bool m_Doomed = false;  // set only while a collection runs
    int m_RetiredFrame = 0;   // the frame of the collection that took it
    size_t m_RetiredSlot = 0;  // its place among the kept entries
    bool m_MeshLost = false;  // its kept mesh was destroyed from outside
    // The look-up's slots that may name this entry (see TextMeshRecentSlots).
    struct RecentSlots
    {
        int32_t slots[2] = {0, 0};
        int count = 0;
    };
    RecentSlots m_RecentSlots;

    float m_WrapWidth = 0.0f;
    TextAnchor m_Anchor = 0;
    TextAlignment m_Alignment = 0;
    float m_LineSpacing = 1.0f;
    float m_TabSize = 4.0f;
    bool m_RichText = true;
    int m_Font = 0;        // the font's instance id, to reach it
    int m_FontSerial = 0;  // its layout serial, which look-ups compare
    int m_FontSize = 0;
    int m_FontStyle = 0;
    ColorRGBA32 m_Color = ColorRGBA32(255, 255, 255, 255);
    bool m_PixelCorrect = false;
    // Whether the mesh's quads were made rectangles (see MakeGlyphQuads);
    // here, in the line the drawing reads for the text's place and extent.
    int8_t m_GlyphQuadState = 0;
    Rectf m_Bounds;
    // The rectangle the mesh's corners span.
    Rectf m_CornerExtent{NAN, NAN, NAN, NAN};
    UTF16String m_Text;
    Mesh* m_Mesh = nullptr;
    std::vector<Vector2f> m_CursorPositions;
    // The mesh's quads as rectangles, made at the first UseGlyphQuads after
    // a layout (m_GlyphQuadState: 0 not yet, 1 made, -1 the mesh has a quad
    // that is none).
    bool MakeGlyphQuads();
    std::vector<TextGlyphQuad> m_GlyphQuads;
    uint64_t m_GlyphDepthAndColor = 0;
};

// Whether two runs of units are the same, a word at a time; the last word
// of a run that is not a whole number of words overlaps the one before.
inline bool TextMeshGenerator2::SameUnitRuns(const uint16_t* a, const uint16_t* b, size_t count)
{
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b);
    const size_t bytes = count * sizeof(uint16_t);
    if (bytes >= 8)
    {
        uint64_t p, q;
        for (size_t i = 0; i + 8 < bytes; i += 8)
        {
            std::memcpy(&p, x + i, 8);
            std::memcpy(&q, y + i, 8);
            if (p != q)
                return false;
        }
        std::memcpy(&p, x + bytes - 8, 8);
        std::memcpy(&q, y + bytes - 8, 8);
        return p == q;
    }
    if (bytes >= 4)
    {
        uint32_t p0, q0, p1, q1;
        std::memcpy(&p0, x, 4);
        std::memcpy(&q0, y, 4);
        std::memcpy(&p1, x + bytes - 4, 4);
        std::memcpy(&q1, y + bytes - 4, 4);
        return p0 == q0 && p1 == q1;
    }
    if (bytes == 2)
    {
        uint16_t p, q;
        std::memcpy(&p, x, 2);
        std::memcpy(&q, y, 2);
        return p == q;
    }
    return true;
}

__attribute__((always_inline)) inline TextMeshGenerator2* TextMeshGenerator2::FollowerFor(const UTF16String& text, int fontSerial, TextAnchor anchor,
                                                           TextAlignment alignment, float wrapWidth, float tabSize,
                                                           float lineSpacing, bool richText, bool pixelCorrect,
                                                           ColorRGBA32 color, int fontSize, int fontStyle)
{
    if (s_Previous == nullptr || anchor == 9 || s_Previous->m_Hot.next == nullptr)
        return nullptr;
    // An anchor's column for alignment 3 (from a table, not a remainder);
    // an anchor out of range has none.
    static constexpr int8_t kColumn[9] = {0, 1, 2, 0, 1, 2, 0, 1, 2};
    if (alignment == 3)
        alignment = unsigned(anchor) <= 8u ? kColumn[anchor] : 0;
    // The entry's floats are kept with -0 as 0 and every NaN as one NaN:
    // equal bits are equal inputs (other bits go to Get, which compares
    // the values).
    uint32_t wrap, tab, spacing, rgba;
    std::memcpy(&wrap, &wrapWidth, 4);
    std::memcpy(&tab, &tabSize, 4);
    std::memcpy(&spacing, &lineSpacing, 4);
    std::memcpy(&rgba, &color, 4);
    const auto answers = [&](const TextMeshGenerator2* follower) __attribute__((always_inline)) {
        const Hot& hot = follower->m_Hot;
        const LookupKey& key = hot.key;
        if (((key.font ^ fontSerial) | (key.anchor ^ anchor) | (key.alignment ^ alignment)) != 0)
            return false;
        if (((key.wrapWidth ^ wrap) | (key.tabSize ^ tab) | (key.lineSpacing ^ spacing) | (key.color ^ rgba)) != 0)
            return false;
        if (((key.fontSize ^ fontSize) | (key.fontStyle ^ fontStyle)) != 0 || key.richText != uint8_t(richText) ||
            key.pixelCorrect != uint8_t(pixelCorrect))
            return false;
        if (hot.length != text.length)
            return false;
        const size_t count = size_t(text.length > 0 ? text.length : 0);
        const uint16_t* mine = count <= size_t(kShortUnits) ? hot.units : follower->m_Text.text;
        return SameUnitRuns(mine, text.text, count);
    };
    TextMeshGenerator2* follower = s_Previous->m_Hot.next;
    if (answers(follower))
        return follower;
    follower = s_Previous->m_Hot.other;
    return follower != nullptr && answers(follower) ? follower : nullptr;
}

// The drawing step: copies the mesh's vertices and 16-bit indices into a
// chunk of the device's dynamic vertex buffer and draws it; draws nothing
// when the chunk is refused.
void RenderMeshWithDynamicChunk(Mesh& mesh, const ChannelAssigns& channels, unsigned channelMask, unsigned stride);

// Installs the cache as the text meshes' generator source and as the font
// atlas rebuild hooks (flush, re-apply text meshes).
void InstallTextMeshGeneratorHooks();
