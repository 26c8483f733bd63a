// NativeTextGenerator: lays out one UTF-16 string in one font into glyph
// quads. It walks the text unit by unit, applies rich-text formats, places
// four vertices per unit (markup and spaces keep degenerate quads so vertex
// 4k always belongs to unit k), wraps at the wrap width, aligns every closed
// line and records per-unit cursor positions and advances and per-line
// start indices and heights. Short-lived: construct, Setup, ProcessString,
// GetBounds, read the outputs, destroy.
//
// Layout space: x grows right from the left edge of a left-aligned line,
// y grows downward line by line from 0. Callers translate (scripts also
// negate y) afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <optional>
#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Fonts/RichText.h"
#include "Runtime/Fonts/UIVertex.h"
#include "Runtime/Fonts/UTF16String.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class Font;
class TextMeshGenerator2;

// A layout's vertex array. Memory the engine cannot give is reported by the
// memory manager and thrown as std::bad_alloc, which a caller turns into a
// failed layout instead of the process ending.
typedef std::vector<UI::UIVertex, stl_allocator<UI::UIVertex, kMemFontId>> TextVertices;

// Where a layout writes its vertices: count vertices, each channel from its
// first vertex a stride apart. The UI's vertex array, or a mesh's own
// arrays, so that a cached text is laid out into its mesh in place.
struct TextVertexTarget
{
    size_t count = 0;
    uint8_t* position = nullptr;
    size_t positionStride = 0;
    uint8_t* color = nullptr;
    size_t colorStride = 0;
    uint8_t* uv = nullptr;
    size_t uvStride = 0;

    static TextVertexTarget Of(TextVertices& vertices);
};

// An allocator whose elements made without a value are left as they are:
// the plain pass sizes its index list for every unit and writes each index,
// and the zeroes a resize wrote first were a pass over the list of their
// own.
template <class T>
struct UnzeroedAllocator : std::allocator<T>
{
    template <class U>
    struct rebind
    {
        typedef UnzeroedAllocator<U> other;
    };
    UnzeroedAllocator() = default;
    template <class U>
    UnzeroedAllocator(const UnzeroedAllocator<U>&) noexcept
    {
    }
    template <class U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

// A layout's index list for one material.
typedef std::vector<uint16_t, UnzeroedAllocator<uint16_t>> TextIndices;

class NativeTextGenerator
{
public:
    static constexpr int kMaxMaterials = 8;
    // 4 x (units + 1) vertices must stay addressable by 16-bit indices.
    static constexpr int kMaxCharacters = 16382;
    // The units of text a layout can place: a caller sizes its vertex array
    // for these, 4 x (units + 1), whatever the length of the text.
    static int LaidOutUnits(const UTF16String& text);

    // The outputs' arrays. A generator lays out in its own, or in the
    // arrays a caller that lays out text after text lends it: emptied, and
    // left with the room they grew to when it goes. One made while another
    // works in the lent arrays works in its own.
    struct Buffers
    {
        TextFormatChanges formats;
        TextIndices indices[kMaxMaterials];
        std::vector<Vector2f> cursorPositions;
        std::vector<float> charWidths;
        std::vector<int> lineStartIndices;
        std::vector<float> lineHeights;
        std::vector<float> charLineHeights;
        // The plain pass's glyph of every unit (see Setup), as a position
        // in the font's entries; -1 for none.
        std::vector<int> glyphs;
        // Set by its constructor, not by an initializer of the member: a
        // nested struct's initializers are not usable inside the class
        // around it, and the optional below is declared there.
        bool held;
        Buffers() : held(false) {}
    };

    // text: must outlive the generator. vertices: the caller's array, at
    // least 4 x (text length + 1) long; a shorter array limits how many
    // units are laid out. buffers: none, or arrays to lay out in (see
    // Buffers).
    NativeTextGenerator(const UTF16String& text, Font* font, ColorRGBA32 color, int fontSize, float scaleFactor,
                        Vector2f extents, bool richText, int fontStyle, float lineSpacing, int alignment,
                        int tabSize, bool pixelCorrect, float fontSizeScale, bool generateOutOfBounds,
                        TextVertices& vertices, Buffers* buffers = nullptr);
    // The same into vertices given channel by channel, which the layout
    // writes the position, colour and uv of and nothing else.
    NativeTextGenerator(const UTF16String& text, Font* font, ColorRGBA32 color, int fontSize, float scaleFactor,
                        Vector2f extents, bool richText, int fontStyle, float lineSpacing, int alignment,
                        int tabSize, bool pixelCorrect, float fontSizeScale, bool generateOutOfBounds,
                        const TextVertexTarget& vertices, Buffers* buffers = nullptr);
    ~NativeTextGenerator();
    NativeTextGenerator(const NativeTextGenerator&) = delete;
    NativeTextGenerator& operator=(const NativeTextGenerator&) = delete;

    // Parses markup, caches glyphs, sizes the outputs. Whether the first line
    // fits the height limit. A plain text (no markup, so one size, style,
    // colour and material; no kerning pairs; a request the font takes as it
    // is) whose glyphs are all in the atlas already is laid out by the
    // plain pass: the glyph entries found to stamp them are the ones the
    // layout places, and no unit is looked up again or walked for formats.
    // Any other text takes the full pass; both give the same outputs. The
    // plain pass of a text on one line looks its units up as it places
    // them, in ProcessString, where a Setup that succeeds is followed by it.
    bool Setup();
    // Lays out the text; false when it was cut at the height limit.
    bool ProcessString();
    Rectf GetBounds() const;
    // A whole text laid out on one line the way Setup and ProcessString lay
    // it out in the plain pass (the units looked up as placed, the line
    // feed that closes it, the line aligned and moved by the ascent after),
    // with the same vertices, indices, cursor positions and bounds, in one
    // step of its own: for a cache's mesh laid out anew, where the
    // generator's set-up and arrays cost more than the layout. Only into
    // vertices of position, colour and uv one after the other, 4 x
    // (LaidOutUnits + 1) of them, with no wrap width, no height limit and
    // the rest as a cache asks (no scale, every unit laid out).
    struct Line
    {
        const UTF16String* text = nullptr;
        Font* font = nullptr;
        ColorRGBA32 color;
        int fontSize = 0;
        int fontStyle = 0;
        float lineSpacing = 1.0f;
        int alignment = 0;
        bool richText = true;
        bool pixelCorrect = false;
        TextVertexTarget vertices;
        // Room for 6 x LaidOutUnits indices and LaidOutUnits + 1 cursor
        // positions.
        uint16_t* indices = nullptr;
        Vector2f* cursorPositions = nullptr;

        // Where the layout's bounds go: written where they are read (a
        // rectangle returned here and copied on was read back wider than
        // it was written, which waited for the stores).
        Rectf* bounds = nullptr;

        // What the layout gave: the indices written; the rectangle of every
        // corner, the box of the drawn quads' corners and the first and
        // last drawn quad (-1 without one).
        uint32_t indexCount = 0;
        float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
        float boxX0 = 0.0f, boxY0 = 0.0f, boxX1 = 0.0f, boxY1 = 0.0f;
        int firstDrawn = -1, lastDrawn = -1;
    };
    // False where the text is no such line (markup, breaks, a glyph the
    // atlas does not hold yet, kerning pairs, a request the font does not
    // take as it is, values that are not numbers): the generator lays it
    // out then, and writes every output again.
    static bool LayOutLine(Line& line);
    // Finishes a cache entry's mesh, whose vertices the layout was given:
    // its triangles, bounds and the entry's cursor positions, which it
    // hands over (GetCursorPositions holds other values after).
    void SetMeshData(TextMeshGenerator2& target);

    // --- outputs ---
    const TextFormatChanges& GetFormats() const { return m_Out.formats; }
    const TextIndices& GetIndices(int material) const { return m_Out.indices[material]; }
    TextIndices& GetIndicesForWriting(int material) { return m_Out.indices[material]; }
    int GetMaterialCount() const { return m_MaterialCount; }
    int GetCharCount() const { return m_CharCount; }
    const std::vector<Vector2f>& GetCursorPositions() const { return m_Out.cursorPositions; }
    const std::vector<float>& GetCharWidths() const { return m_Out.charWidths; }
    const std::vector<int>& GetLineStartIndices() const { return m_Out.lineStartIndices; }
    const std::vector<float>& GetLineHeights() const { return m_Out.lineHeights; }
    // Vertices written from the start of the caller's array.
    int GetVertexCount() const { return m_VertexCursor; }
    // Vertices the layout wrote, from the first on: GetVertexCount and a
    // quad withdrawn at the height limit, whose corners stay written. A
    // caller that did not clear its array clears what lies past them.
    int GetWrittenVertexCount() const { return m_VertexCursor + (m_WithdrewQuad ? 4 : 0); }
    // Whether Setup chose the plain pass (and, after ProcessString,
    // whether it laid the text out: a unit the atlas does not hold yet
    // hands a text on one line to the full pass there).
    bool IsPlain() const { return m_Plain; }
    // Off, every text takes the full pass: for the tests that hold the
    // plain pass to it.
    static bool s_PlainPassEnabled;
    int GetScaledFontSize() const { return m_ScaledFontSize; }
    float GetBaseLineHeight() const { return m_BaseLineHeight; }
    // Height of the line in force: the base height after a complete layout,
    // the height of the line where it stopped otherwise.
    float GetLineHeight() const { return m_LineHeight; }
    int GetTabWidth() const { return m_TabSize; }

private:
    template <bool kPlain>
    bool ProcessUnits(int first);
    bool ProcessPlainRun();
    // kLookUp: 0 the units' glyphs found by Setup, else each unit looked
    // up as placed, in a static font (1) or a dynamic one (2).
    template <bool kInterleaved, int kLookUp, bool kPixelCorrect>
    int ProcessPlainLine();
    template <int kLookUp>
    int ProcessPlainLineAs(bool interleaved);
    bool LayOutInFull();
    bool InsertCharacter(int character);
    bool InsertPlainCharacter(int character);
    template <bool kPlain>
    bool PlaceGlyph(int character, Rectf v, const Rectf& u, bool flipped, float a, const TextFormat& top);
    float PlainWidth(int k) const;
    // Unit k's line height: the base one for a plain text that is not
    // wrapped, whose units' heights are not kept in an array.
    float UnitLineHeight(int k) const;
    bool WrapLine(int k);
    void InsertSpace();
    bool InsertTab();
    // In line (defined where they are used only): every text ends with the
    // line feed they place, which was a call and a frame of its own.
    inline bool InsertLineBreak();
    void ProcessFormatForPosition();
    void EmitImage();
    inline void FixLineOffset(float width, int first, int count);
    // OffsetQuads over the layout's own vertices and cursor positions,
    // kept in the plain pass's corners (see PlainCorners) while it can.
    void ShiftQuads(Vector2f offset, int first, int count);
    float GetFontAscentForSize() const;
    void WriteDegenerateQuad();
    void AddQuadIndices(int k, int material);
    void WithdrawQuadIndices(int material);
    float Round(float v) const;
    float LineSpacingFor(int size) const;

    // Settings.
    const UTF16String& m_Text;
    Font* m_Font;
    ColorRGBA32 m_Color;
    int m_FontSize;
    float m_ScaleFactor;
    Vector2f m_Extents;
    bool m_RichText;
    int m_FontStyle;
    float m_LineSpacing;
    int m_Alignment;
    int m_TabSize;
    bool m_PixelCorrect;
    float m_FontSizeScale;
    bool m_GenerateOutOfBounds;
    TextVertexTarget m_Vertices;
    int m_ScaledFontSize;

    // Outputs, in the lent arrays or in m_Own, made only when none are lent
    // (seventeen arrays made and destroyed for every cached text).
    std::optional<Buffers> m_Own;
    Buffers& m_Out;
    int m_VertexCursor = 0;

    // Layout state.
    int m_CharIndex = 0;
    int m_CharCount = -1;
    size_t m_FormatIndex = 0;
    int m_PrevChar = -1;
    int m_LineStart = 0;
    int m_WordStart = 0;
    Vector3f m_Cursor;
    float m_LineHeight = 0.0f;
    float m_BaseLineHeight = 0.0f;
    float m_LineWidth = 0.0f;
    float m_WordWidth = 0.0f;
    float m_WordStartX = 0.0f;
    float m_SpaceStartX = 0.0f;
    float m_SpaceRunWidth = 0.0f;
    int m_SpaceRunCount = 0;
    float m_MaxLineWidth = 0.0f;
    int m_MaterialCount = 1;
    bool m_FitsInBounds = true;
    bool m_Plain = false;
    // The plain pass of a text on one line looks its units up as it places
    // them (see Setup), and hands a unit the atlas does not hold yet to the
    // full pass, which starts over.
    bool m_LookUpAsPlaced = false;
    bool m_WithdrewQuad = false;
    // The plain pass writes its one index list through this pointer, into
    // the list sized for every unit before, and cuts it to size after.
    uint16_t* m_PlainIndices = nullptr;
    FormatStack m_FormatStack;
    // What the plain pass found of the corners of a text it laid out on
    // one line as it wrote them, in the order SetMeshData's walk meets
    // them: the rectangle of every corner, the box of the drawn quads'
    // corners (each quad's in the order its indices name them) and the
    // first and last drawn quad; then the whole-text offsets applied after
    // (alignment, ascent), which move each bound as they move each corner.
    // Not valid: SetMeshData walks the corners.
    struct PlainCorners
    {
        bool valid = false;
        float x0, y0, x1, y1;
        float boxX0, boxY0, boxX1, boxY1;
        float z;
        int firstDrawn, lastDrawn;
        int shiftCount;
        Vector2f shifts[2];
    };
    PlainCorners m_Corners;
    // The last size LineSpacingFor was asked for and its answer: it is
    // asked once a unit, nearly always for the same size.
    mutable int m_SpacingSize = -1;
    mutable float m_Spacing = 0.0f;
};

// Adds offset to the four vertices of count quads and, when given, to
// their cursor positions.
void OffsetCharacters(Vector2f offset, UI::UIVertex* first, Vector2f* firstPosition, int count);

// Where a block goes inside a rectangle of extents e for one of the nine
// anchors (0 upper-left to 8 lower-right, rows then columns), with pivot p.
Vector3f GetTextOffset(Vector2f extents, float heightDifference, int anchor, Vector2f pivot, bool pixelCorrect);

// Float to int without undefined behaviour: NaN gives 0, the rest saturates.
int SaturatingInt(double value);
