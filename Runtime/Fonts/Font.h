// Font: the asset every text draws with. A static font is a ready texture
// with glyph rectangles; a dynamic font rasterises glyphs on demand from its
// font file into a growing single-channel atlas texture. This file holds the
// glyph lookups, the atlas packing and the caching of a text's glyphs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectTableEpoch.h"
#include "Runtime/Fonts/DynamicFontData.h"
#include "Runtime/Fonts/RichText.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"

#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/Material.h"

class Texture2D;

class Font : public NamedObject
{
    VX_DECLARE_OBJECT(Font, NamedObject, 128, false)
    VX_DECLARE_TRANSFER_REDIRECTS(Font)
public:
    struct CharacterInfo
    {
        unsigned index = 0xFFFFFFFFu;
        Rectf uv;
        Rectf vert;
        float width = 0.0f;
        int size = 0;
        unsigned style = 0;
        int usedInFrame = 0;
        bool flipped = false;

        static const char* GetTypeString() { return "CharacterInfo"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(2);
            transfer.Transfer(index, "index");
            transfer.Transfer(uv, "uv");
            transfer.Transfer(vert, "vert");
            transfer.Transfer(width, "width");
            transfer.Transfer(flipped, "flipped");
            transfer.Align();
        }
    };
    struct IntRect
    {
        int x, y, width, height;
    };
    struct TexturePosition
    {
        int x, y;
        bool operator<(const TexturePosition& other) const
        {
            const int sum = x + y, otherSum = other.x + other.y;
            return sum != otherSum ? sum < otherSum : x < other.x;
        }
        bool operator==(const TexturePosition& other) const { return x == other.x && y == other.y; }
    };
    // Order of the pairs of the kerning table: full 16-bit codes, first then
    // second (the stored data is sorted the same way).
    struct KerningCompare
    {
        bool operator()(const std::pair<uint16_t, uint16_t>& a, const std::pair<uint16_t, uint16_t>& b) const
        {
            return a.first != b.first ? a.first < b.first : a.second < b.second;
        }
    };
    typedef std::map<std::pair<uint16_t, uint16_t>, float, KerningCompare> KerningValues;

    Font(MemLabelId label, ObjectCreationMode mode);
    ~Font() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    static void InitializeClass();
    static void CleanupClass();
    static int s_FrameCount;

    // --- glyph lookups ---
    int GetGlyphNo(unsigned character) const { return GlyphNumber(character, m_ConvertCase, m_AsciiStartOffset); }
    // GetGlyphNo from the two fields it reads, for a loop that holds them.
    static int GlyphNumber(unsigned character, int convertCase, int asciiStartOffset)
    {
        // Case conversion applies to ASCII letters only; other codes pass
        // unchanged (cutting them to a byte would alias U+0141 with 'A').
        if (convertCase == 2 && character >= 'A' && character <= 'Z')
            character += 32;
        else if (convertCase == 1 && character >= 'a' && character <= 'z')
            character -= 32;
        return int(character) - asciiStartOffset;
    }
    // The entry a layout draws a unit with (rectangles, flip and advance,
    // the advance before m_Kerning), or null: what GetCharacterRenderInfo
    // and GetCharacterWidth read, found once. Only for a request the font
    // takes as it is: a dynamic font, or no size and no style.
    const CharacterInfo* FindCharacterEntry(unsigned character, int size, unsigned style) const
    {
        const unsigned glyph = unsigned(GetGlyphNo(character));
        size = NormalizeSize(size);
        // FindEntry's low table in line, for the Latin units of most texts.
        if (glyph <= 255 && size == 0 && style == 0)
        {
            const int position = m_LowGlyphTable[glyph];
            return position >= 0 ? &m_CharacterRects[size_t(position)] : nullptr;
        }
        return FindEntry(glyph, size, style, false);
    }
    void GetCharacterRenderInfo(unsigned character, int size, unsigned style, Rectf& vert, Rectf& uv,
                                bool& flipped) const;
    bool HasCharacterInTexture(unsigned character, int size, unsigned style);
    bool HasCharacter(unsigned character, int size = 0, unsigned style = 0);
    float GetCharacterWidth(unsigned character, int size = 0, unsigned style = 0) const;
    float GetLineSpacing(int size = 0) const;
    float GetFontSizeFromSpacing(float spacing) const;
    void CacheRects();
    void AddCharacterInfoEntry(const Rectf& uv, const Rectf& vert, float width, unsigned character, bool flipped,
                               int size, unsigned style);
    void AddRectToCache(const CharacterInfo& entry);

    // --- dynamic faces ---
    void SetupDynamicFont();
    const uint8_t* GetCharacterBitmap(unsigned& width, unsigned& height, unsigned& pitch, Rectf& placement,
                                      float& advance, unsigned character, int size, unsigned style);

    // --- the glyph atlas ---
    bool ResetCachedTexture();
    void ResetPackingData();
    bool IsRectFree(const IntRect& rect) const;
    bool AddCharacterToTexture(unsigned character, int size, unsigned style);
    void GrowTexture(int largestSize);
    bool CacheFontForText(const uint16_t* characters, int count, int size, unsigned style,
                          const TextFormatChanges& changes);
    // CacheFontForText for a text of one size and style whose glyphs are
    // all in the atlas: the same stamps, and each unit's entry (the one
    // FindCharacterEntry gives, as a position in m_CharacterRects; -1 for
    // none) in positions, so that a layout looks no unit up again. False
    // when a glyph is not entered yet (or a dynamic font has no atlas):
    // nothing is entered, and CacheFontForText must run. Only for a
    // request the font takes as it is (see FindCharacterEntry). With
    // spacePosition, the blank's entry first, there: the one a layout
    // asks the font for besides its text, found in the same call.
    bool FindTextGlyphs(const uint16_t* characters, int count, int size, unsigned style, int* positions,
                        int* spacePosition = nullptr);
private:
    // The glyph table's slot (see below), which the finder holds.
    struct GlyphSlot;

public:
    // FindTextGlyphs a unit at a time, for a layout that looks each unit up
    // as it places it: the look-up and stamp of one unit, with the fields
    // they read held (each stamp is a store the compiler cannot tell from
    // them). Made after the atlas check; valid while no glyph is entered.
    class TextGlyphFinder
    {
    public:
        // In line, as the look-ups: a layout makes one before its units.
        __attribute__((always_inline)) TextGlyphFinder(Font& font, int size, unsigned style)
            : m_Entries(font.m_CharacterRects.data()),
              m_Low(font.m_LowGlyphTable.data()),
              m_ConvertCase(font.m_ConvertCase),
              m_Offset(font.m_AsciiStartOffset),
              m_Frame(s_FrameCount),
              m_Size(font.NormalizeSize(size)),
              m_Style(style),
              m_LowLimit(m_Size == 0 && style == 0 ? 256u : 0u),
              m_Dynamic(font.IsDynamic()),
              m_Slots(font.m_GlyphTable.empty() ? nullptr : font.m_GlyphTable.data()),
              m_SlotMask(font.m_GlyphTable.size() - 1)
        {
        }
        // The unit's entry as a position (-1 for none) in found, stamped;
        // false when it is a unit the atlas must hold and is not entered.
        __attribute__((always_inline)) bool Find(unsigned c, int& found) const
        {
            return m_Dynamic ? FindAs<true>(c, found) : FindAs<false>(c, found);
        }
        // Find for a finder of a font that is dynamic (kDynamic) or not, as
        // IsDynamic tells: for a loop that knows which, and tests it no
        // more at each unit.
        bool IsDynamic() const { return m_Dynamic; }
        template <bool kDynamic>
        __attribute__((always_inline)) bool FindAs(unsigned c, int& found) const
        {
            // A dynamic font converts no case (its m_ConvertCase is
            // kDynamicFont): its units' glyph numbers are a subtraction,
            // not the two case tests each unit paid.
            const unsigned glyph =
                kDynamic ? c - unsigned(m_Offset) : unsigned(GlyphNumber(c, m_ConvertCase, m_Offset));
            const int position = glyph < m_LowLimit ? m_Low[glyph] : FindInTable(glyph);
            found = position;
            // What CacheFontForText stamps: an entered glyph of a dynamic
            // font (units below the first printable one are never entered).
            if (!kDynamic || !HasCharacterDynamic(c))
                return true;
            if (position < 0)
                return false;
            // Stamped once a frame: a glyph met again in the frame (most
            // are) leaves its entry's line clean, which the layout's
            // stream of vertices would otherwise push out dirty.
            int& used = m_Entries[position].usedInFrame;
            if (used != m_Frame)
                used = m_Frame;
            return true;
        }

    private:
        // FindTablePosition over the table as it was when the finder was
        // made (no glyph is entered while it is used): held, where read
        // through the font they were read again after every vertex the
        // layout stored, which the compiler cannot tell from them. In line:
        // called, it made the plain pass keep its values on the stack
        // around every unit out of the low table (every CJK unit).
        __attribute__((always_inline)) int FindInTable(unsigned glyph) const
        {
            return m_Slots == nullptr ? -1 : FindInSlots(m_Slots, m_SlotMask, glyph, m_Size, m_Style);
        }

        CharacterInfo* m_Entries;
        const int* m_Low;
        int m_ConvertCase, m_Offset, m_Frame, m_Size;
        unsigned m_Style;
        // The glyph numbers the low table answers: 256, or none (0) for a
        // size or style of its own, one test per unit where there were two.
        unsigned m_LowLimit;
        bool m_Dynamic;
        const GlyphSlot* m_Slots;
        size_t m_SlotMask;
    };
    // Whether the atlas can hold glyphs for a look-up: a dynamic font's
    // texture exists (a static font's glyphs need none). Every layout asks,
    // and the texture's look-up by id and class check were a tenth of a
    // cached text's miss: the texture reached is remembered with the
    // object table's epoch, and believed only for the same id at the same
    // epoch (a destroyed object moves it; another texture is another id).
    bool HasGlyphAtlas() const
    {
        if (!IsDynamic())
            return true;
        const int id = m_Texture.GetInstanceID();
        if (id != 0 && id == m_ReachedTextureID && GetObjectTableEpoch() == m_ReachedTextureEpoch)
            return true;
        return HasGlyphAtlasAgain(id);
    }
    // Runs the script side's texture-rebuilt callback, when scripts hold the font.
    void InvokeFontTextureRebuildCallback();
    // Tells the text mesh cache, the text meshes and the script side that
    // the atlas was cleared and packed again, whether or not the text that
    // asked for it fitted in the end.
    void TellOfRebuiltAtlas(bool fits);
    // Packs the glyphs a re-pack collected (sizes and styles as the entries
    // keep them) into the largest atlas again, after a text that did not fit.
    void RepackGlyphsInUse(const uint16_t* characters, const int* sizes, const unsigned* styles, int count);
    uint16_t* CollectAllUsedCharacters(const uint16_t* characters, int& count, int*& sizes, unsigned*& styles);

    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
    // A number no other font of the process had: the text mesh cache keys
    // its layouts by it, as the loader gives a font it reads again the id
    // of the one it unloaded. Never 0.
    int GetLayoutSerial() const { return m_LayoutSerial; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    Texture* GetTexture() const;

    static constexpr int kDynamicFont = -2;
    static constexpr unsigned kAtlasSizeCap = 4096;

    // Fields, as stored and as the text code reads them.
    KerningValues m_KerningValues;
    float m_Kerning;
    float m_LineSpacing;
    int m_CharacterSpacing = 1;
    int m_CharacterPadding = 0;
    int m_AsciiStartOffset;
    int m_FontSize = 0;
    int m_ConvertCase;
    PPtr<Vexel::Material> m_DefaultMaterial;
    PPtr<Texture> m_Texture;
    float m_PixelScale = 0.1f;
    std::vector<CharacterInfo> m_CharacterRects;
    std::vector<uint8_t> m_FontData;
    std::vector<std::string> m_FontNames;
    std::vector<PPtr<Font>> m_FallbackFonts;
    std::vector<IntRect> m_BlockRects;
    std::set<TexturePosition> m_FreePositions;
    unsigned m_AtlasWidth = 256;
    unsigned m_AtlasHeight = 256;
    unsigned m_BlockSize = 1;
    unsigned m_BlockIndex = 0;
    unsigned m_DefaultStyle = 0;
    float m_Ascent = 0.0f;
    int m_FontRenderingMode = 0;
    DynamicFontData m_DynamicData;

    // The lookups refer to entries of m_CharacterRects by position, so a
    // stamp made through them lands on the entry a re-pack reads.
    struct CacheKey
    {
        unsigned index;
        int size;
        unsigned style;
        size_t position;
    };
    std::vector<CacheKey> m_GlyphCache;
    std::array<int, 256> m_LowGlyphTable;

private:
    // The entries of m_GlyphCache again, by key in an open-addressed table
    // at most half full: a layout looks up every unit it places, and the
    // units of a CJK text or of a size other than the font's are all out of
    // the low table (a binary search of the sorted keys cost a third of a
    // layout's look-ups). Position -1 is an empty slot.
    struct GlyphSlot
    {
        unsigned index;
        int size;
        unsigned style;
        int position;
    };
    size_t GlyphHome(unsigned index, int size, unsigned style) const
    {
        return GlyphHome(index, size, style, m_GlyphTable.size() - 1);
    }
    static size_t GlyphHome(unsigned index, int size, unsigned style, size_t mask);
    // The probe from a glyph's home over a table of mask + 1 slots with at
    // least one free: the glyph's entry position, or -1.
    static int FindInSlots(const GlyphSlot* slots, size_t mask, unsigned glyph, int size, unsigned style);
    void AddGlyphSlot(const CacheKey& key);
    std::vector<GlyphSlot> m_GlyphTable;
    size_t m_GlyphTableCount = 0;

    const CharacterInfo* FindEntry(unsigned glyph, int size, unsigned style, bool requireWidth) const;
    // The position of the glyph table's entry for the key, or -1.
    int FindTablePosition(unsigned glyph, int size, unsigned style) const;
    // Whether the atlas has an entry for the glyph, with an advance or not
    // (a code no face has gets one without), stamping it as used.
    bool StampEnteredGlyph(unsigned character, int size, unsigned style);
    // Either lookup: requireWidth leaves out entries without an advance.
    bool StampGlyph(unsigned character, int size, unsigned style, bool requireWidth);
    int NormalizeSize(int size) const { return size == m_FontSize ? 0 : size; }
    void NormalizeRequest(int& size, unsigned& style) const;
    FallbackFaceSets ResolveFallbackFaces() const;
    Texture2D* GetAtlasTexture() const;

    std::set<TexturePosition>::iterator m_SearchStart;
    int m_LayoutSerial;
    // The texture id HasGlyphAtlas last reached an object for, and the
    // epoch then (0: none).
    bool HasGlyphAtlasAgain(int id) const;
    mutable int m_ReachedTextureID = 0;
    mutable uint64_t m_ReachedTextureEpoch = 0;
};

// In line: the plain pass looks up every unit it places, and a call there
// made the compiler keep the pass's values on the stack across it.
inline size_t Font::GlyphHome(unsigned index, int size, unsigned style, size_t mask)
{
    const uint64_t key = (uint64_t(index) << 32) ^ (uint64_t(uint32_t(size)) << 8) ^ uint64_t(style);
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
}

__attribute__((always_inline)) inline int Font::FindInSlots(const GlyphSlot* slots, size_t mask, unsigned glyph,
                                                            int size, unsigned style)
{
    static_assert(offsetof(GlyphSlot, style) == offsetof(GlyphSlot, size) + sizeof(int));
    GlyphSlot probe{};
    probe.size = size;
    probe.style = style;
    uint64_t want;
    std::memcpy(&want, &probe.size, sizeof(want));
    for (size_t i = GlyphHome(glyph, size, style, mask);; i = (i + 1) & mask)
    {
        const GlyphSlot& slot = slots[i];
        if (slot.position < 0)
            return -1;
        // The size and the style side by side, as one word: one test, and
        // one value the look-up holds for both.
        uint64_t sizeStyle;
        std::memcpy(&sizeStyle, &slot.size, sizeof(sizeStyle));
        if (slot.index == glyph && sizeStyle == want)
            return slot.position;
    }
}

inline int Font::FindTablePosition(unsigned glyph, int size, unsigned style) const
{
    if (m_GlyphTable.empty())
        return -1;
    return FindInSlots(m_GlyphTable.data(), m_GlyphTable.size() - 1, glyph, size, style);
}

template <class TransferFunction>
void Font::Transfer(TransferFunction& transfer)
{
    // Fields after the first group carry the hidden meta flag of the stored form.
    const TransferMetaFlags kHidden = 1;
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    transfer.Transfer(m_AsciiStartOffset, "m_AsciiStartOffset");
    transfer.Transfer(m_Kerning, "m_Kerning");
    transfer.Transfer(m_LineSpacing, "m_LineSpacing");
    transfer.Transfer(m_CharacterSpacing, "m_CharacterSpacing");
    transfer.Transfer(m_CharacterPadding, "m_CharacterPadding");
    transfer.Transfer(m_ConvertCase, "m_ConvertCase");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    // A dynamic font's glyph entries are made at run time: written empty,
    // read and dropped.
    if (IsDynamic())
    {
        std::vector<CharacterInfo> none;
        transfer.Transfer(none, "m_CharacterRects");
    }
    else
        transfer.Transfer(m_CharacterRects, "m_CharacterRects");
    transfer.Transfer(m_Texture, "m_Texture", kHidden);
    transfer.Transfer(m_KerningValues, "m_KerningValues", kHidden);
    transfer.Transfer(m_PixelScale, "m_PixelScale", kHidden);
    transfer.Align();
    transfer.Transfer(m_FontData, "m_FontData", kHidden);
    transfer.Align();
    float fontSize = float(m_FontSize);
    transfer.Transfer(fontSize, "m_FontSize", kHidden);
    if (transfer.IsReading())
    {
        // Truncated toward zero; sizes outside the integer range are refused.
        m_FontSize = fontSize > -2147483648.0f && fontSize < 2147483648.0f ? int(fontSize) : 0;
    }
    transfer.Transfer(m_Ascent, "m_Ascent", kHidden);
    transfer.Transfer(m_DefaultStyle, "m_DefaultStyle", kHidden);
    transfer.Transfer(m_FontNames, "m_FontNames", kHidden);
    transfer.Transfer(m_FallbackFonts, "m_FallbackFonts", kHidden);
    transfer.Align();
    transfer.Transfer(m_FontRenderingMode, "m_FontRenderingMode");
}

// Counts the rebuild notifications in progress, across all fonts.
extern int s_RebuildNesting;

// Hooks run after an atlas rebuild moved glyphs: the text mesh cache flush
// and the 3D text refresh. Null until the text code installs them.
typedef void FontRebuildHook();
void SetFontRebuildHooks(FontRebuildHook* flushTextMeshes, FontRebuildHook* applyToMeshes);

// What a font needs of the script side, which lies above it: telling a font
// that scripts hold that its atlas was rebuilt (the script method its
// handlers hang on). The script API implements it and installs it with the
// script Font class; without it no handler can be set, and none runs.
class IFontScriptCallbacks
{
public:
    virtual void TextureRebuilt(Font& font) = 0;

protected:
    ~IFontScriptCallbacks() = default;
};
void SetIFontScriptCallbacks(IFontScriptCallbacks* callbacks);
IFontScriptCallbacks* GetIFontScriptCallbacks();
