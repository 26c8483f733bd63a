// Font: glyph lookups, dynamic faces, atlas packing and text caching.
#include "Runtime/Fonts/Font.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Fonts/GlyphRasterizer.h"
#include "Runtime/Fonts/TextMeshGenerator2.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Utilities/LogAssert.h"

static_assert(Font::kAtlasSizeCap == unsigned(kMaxGlyphAtlasSide), "the glyph size cap is taken from the atlas cap");

int Font::s_FrameCount = 0;
int s_RebuildNesting = 0;

namespace
{
FontRebuildHook* s_FlushTextMeshes = nullptr;
FontRebuildHook* s_ApplyToMeshes = nullptr;
// Constant-initialised: the script side installs it from a static
// initialiser, whatever the order of those.
IFontScriptCallbacks* s_FontScriptCallbacks = nullptr;

bool KeyLess(const Font::CacheKey& a, unsigned index, int size, unsigned style)
{
    if (a.index != index)
        return a.index < index;
    if (a.size != size)
        return a.size < size;
    return a.style < style;
}

// Fonts are made on loading threads too.
std::atomic<int> s_LastLayoutSerial{0};
}

void SetFontRebuildHooks(FontRebuildHook* flushTextMeshes, FontRebuildHook* applyToMeshes)
{
    s_FlushTextMeshes = flushTextMeshes;
    s_ApplyToMeshes = applyToMeshes;
}

void SetIFontScriptCallbacks(IFontScriptCallbacks* callbacks) { s_FontScriptCallbacks = callbacks; }
IFontScriptCallbacks* GetIFontScriptCallbacks() { return s_FontScriptCallbacks; }

Font::Font(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_LayoutSerial(s_LastLayoutSerial.fetch_add(1, std::memory_order_relaxed) + 1)
{
    m_LowGlyphTable.fill(-1);
    Reset();
    ResetPackingData();
}

Font::~Font() = default;

void Font::Reset()
{
    m_Kerning = 1.0f;
    m_LineSpacing = 0.1f;
    m_AsciiStartOffset = 0;
    m_ConvertCase = 0;
}

void Font::InitializeClass()
{
    FontInitializeClass();
    InstallTextMeshGeneratorHooks();
    PlayerLoopServices& services = GetPlayerLoopServices();
    services.AdvanceFontFrameCount = [] { ++s_FrameCount; };
    services.GarbageCollectTextMeshes = &TextMeshGenerator2::GarbageCollect;
}

void Font::CleanupClass()
{
    PlayerLoopServices& services = GetPlayerLoopServices();
    services.AdvanceFontFrameCount = nullptr;
    services.GarbageCollectTextMeshes = nullptr;
    TextMeshGenerator2::Release();
    SetFontRebuildHooks(nullptr, nullptr);
    SetTextMeshGeneratorSource(nullptr);
    FontCleanupClass();
}

// --- glyph lookups ---

void Font::NormalizeRequest(int& size, unsigned& style) const
{
    size = NormalizeSize(size);
    if (!IsDynamic() && (size != 0 || style != 0))
    {
        ErrorString("Font size and style overrides are only supported for dynamic fonts.");
        size = 0;
        style = 0;
    }
}

const Font::CharacterInfo* Font::FindEntry(unsigned glyph, int size, unsigned style, bool requireWidth) const
{
    if (glyph <= 255 && size == 0 && style == 0)
    {
        const int position = m_LowGlyphTable[glyph];
        if (position >= 0 && (!requireWidth || m_CharacterRects[size_t(position)].width != 0.0f))
            return &m_CharacterRects[size_t(position)];
        if (!requireWidth)
            return nullptr;
    }
    const int position = FindTablePosition(glyph, size, style);
    return position >= 0 ? &m_CharacterRects[size_t(position)] : nullptr;
}

void Font::AddGlyphSlot(const CacheKey& key)
{
    if ((m_GlyphTableCount + 1) * 2 > m_GlyphTable.size())
    {
        // Grown from the sorted keys, which hold the same entries.
        m_GlyphTable.assign(std::max<size_t>(64, m_GlyphTable.size() * 2), GlyphSlot{0, 0, 0, -1});
        m_GlyphTableCount = 0;
        for (const CacheKey& kept : m_GlyphCache)
            if (&kept != &key)
                AddGlyphSlot(kept);
    }
    const size_t mask = m_GlyphTable.size() - 1;
    size_t i = GlyphHome(key.index, key.size, key.style);
    while (m_GlyphTable[i].position >= 0)
        i = (i + 1) & mask;
    m_GlyphTable[i] = GlyphSlot{key.index, key.size, key.style, int(key.position)};
    ++m_GlyphTableCount;
}

void Font::GetCharacterRenderInfo(unsigned character, int size, unsigned style, Rectf& vert, Rectf& uv,
                                  bool& flipped) const
{
    NormalizeRequest(size, style);
    const CharacterInfo* entry = FindEntry(unsigned(GetGlyphNo(character)), size, style, false);
    vert = entry != nullptr ? entry->vert : Rectf();
    uv = entry != nullptr ? entry->uv : Rectf();
    flipped = entry != nullptr && entry->flipped;
}

bool Font::HasCharacterInTexture(unsigned character, int size, unsigned style)
{
    return StampGlyph(character, size, style, true);
}

bool Font::StampEnteredGlyph(unsigned character, int size, unsigned style)
{
    return StampGlyph(character, size, style, false);
}

bool Font::StampGlyph(unsigned character, int size, unsigned style, bool requireWidth)
{
    NormalizeRequest(size, style);
    const CharacterInfo* entry = FindEntry(unsigned(GetGlyphNo(character)), size, style, requireWidth);
    if (entry == nullptr)
        return false;
    const_cast<CharacterInfo*>(entry)->usedInFrame = s_FrameCount;
    return true;
}

bool Font::HasCharacter(unsigned character, int size, unsigned style)
{
    if (IsDynamic())
        return HasCharacterDynamic(character);
    return HasCharacterInTexture(character, size, style);
}

float Font::GetCharacterWidth(unsigned character, int size, unsigned style) const
{
    NormalizeRequest(size, style);
    const CharacterInfo* entry = FindEntry(unsigned(GetGlyphNo(character)), size, style, false);
    return entry != nullptr ? entry->width * m_Kerning : 0.0f;
}

float Font::GetLineSpacing(int size) const
{
    if (size != 0 && m_FontSize != 0)
        return m_LineSpacing * float(size) / float(m_FontSize);
    return m_LineSpacing;
}

float Font::GetFontSizeFromSpacing(float spacing) const
{
    // Without a line spacing (a face of height 0) every size spaces lines
    // by 0: no size follows from a spacing, and the font's own is given.
    if (m_LineSpacing == 0.0f)
        return float(m_FontSize);
    return spacing * float(m_FontSize) / m_LineSpacing;
}

void Font::CacheRects()
{
    m_LowGlyphTable.fill(-1);
    m_GlyphCache.clear();
    std::fill(m_GlyphTable.begin(), m_GlyphTable.end(), GlyphSlot{0, 0, 0, -1});
    m_GlyphTableCount = 0;
    for (size_t i = 0; i < m_CharacterRects.size(); ++i)
    {
        if (m_CharacterRects[i].index == 0xFFFFFFFFu)
            m_CharacterRects[i].index = unsigned(i);
        AddRectToCache(m_CharacterRects[i]);
    }
}

void Font::AddRectToCache(const CharacterInfo& entry)
{
    const size_t position = size_t(&entry - m_CharacterRects.data());
    if (entry.index <= 255 && entry.size == 0 && entry.style == 0)
    {
        m_LowGlyphTable[entry.index] = int(position);
        return;
    }
    auto at = std::lower_bound(m_GlyphCache.begin(), m_GlyphCache.end(), 0, [&](const CacheKey& key, int) {
        return KeyLess(key, entry.index, entry.size, entry.style);
    });
    if (at != m_GlyphCache.end() && at->index == entry.index && at->size == entry.size && at->style == entry.style)
        return;
    at = m_GlyphCache.insert(at, CacheKey{entry.index, entry.size, entry.style, position});
    AddGlyphSlot(*at);
}

void Font::AddCharacterInfoEntry(const Rectf& uv, const Rectf& vert, float width, unsigned character, bool flipped,
                                 int size, unsigned style)
{
    CharacterInfo entry;
    entry.index = unsigned(int(character) - m_AsciiStartOffset);
    entry.uv = uv;
    entry.vert = vert;
    entry.width = width;
    entry.flipped = flipped;
    entry.size = NormalizeSize(size);
    entry.style = style;
    entry.usedInFrame = s_FrameCount;
    m_CharacterRects.push_back(entry);
    AddRectToCache(m_CharacterRects.back());
}

void Font::AwakeFromLoad(AwakeFromLoadMode mode)
{
    NamedObject::AwakeFromLoad(mode);
    if (m_PixelScale < 0.0f)
    {
        Texture* texture = GetTexture();
        const float scale = texture != nullptr && texture->GetDataWidth() != 0
                                ? -m_PixelScale / float(texture->GetDataWidth())
                                : 1.0f;
        m_PixelScale = scale;
        for (CharacterInfo& entry : m_CharacterRects)
        {
            entry.vert = Rectf(0.0f, 0.0f, 1.0f / scale, -1.0f / scale);
            entry.width /= scale;
        }
        m_LineSpacing /= scale;
    }
    CacheRects();
    if (IsDynamic())
    {
        if (m_FontNames.empty())
        {
            ErrorString("Font does not contain font names!");
            m_FontNames.push_back("Arial");
        }
        SetupDynamicFont();
        ResetCachedTexture();
    }
    if (!(int(mode) & 1) && s_ApplyToMeshes != nullptr)
        s_ApplyToMeshes();
}

Texture* Font::GetTexture() const
{
    if (Texture* texture = m_Texture)
        return texture;
    if (Vexel::Material* material = m_DefaultMaterial)
    {
        const VexelPropertySheet::TexEnvMap& textures = material->GetSavedProperties().m_TexEnvs;
        auto found = textures.find(Facetry::FastPropertyName("_MainTex"));
        if (found != textures.end())
            return found->second.m_Texture;
    }
    return nullptr;
}

bool Font::HasGlyphAtlasAgain(int id) const
{
    m_ReachedTextureID = 0;
    if (id != 0 && static_cast<Texture*>(m_Texture) != nullptr)
    {
        // The epoch after the look-up: reading the texture in may have
        // moved it.
        m_ReachedTextureID = id;
        m_ReachedTextureEpoch = GetObjectTableEpoch();
        return true;
    }
    return GetTexture() != nullptr;
}

// --- dynamic faces ---

void Font::SetupDynamicFont()
{
    m_DynamicData.Clear();
    m_DynamicData.SetupFromMemory(m_FontData, m_FontNames);
}

FallbackFaceSets Font::ResolveFallbackFaces() const
{
    FallbackFaceSets faces;
    for (const PPtr<Font>& reference : m_FallbackFonts)
        if (Font* font = reference)
            faces.push_back(&font->m_DynamicData);
    return faces;
}

const uint8_t* Font::GetCharacterBitmap(unsigned& width, unsigned& height, unsigned& pitch, Rectf& placement,
                                        float& advance, unsigned character, int size, unsigned style)
{
    GlyphFontSource source;
    source.faces = &m_DynamicData;
    source.names = &m_FontNames;
    source.fallbacks = ResolveFallbackFaces();
    source.fontSize = m_FontSize;
    source.ascent = m_Ascent;
    source.renderingMode = m_FontRenderingMode;
    if (BuiltinResourceManager* manager = GetBuiltinResourceManagerPtr())
    {
        Object* resource = manager->GetResource(Font::kClassID, "Arial.ttf");
        if (Font* builtin = dynamic_cast<Font*>(resource))
        {
            source.builtinFaces = &builtin->m_DynamicData;
            source.builtinFallbacks = builtin->ResolveFallbackFaces();
        }
    }
    return ::GetCharacterBitmap(source, width, height, pitch, placement, advance, character, size, style);
}

// --- the glyph atlas ---

Texture2D* Font::GetAtlasTexture() const
{
    return dynamic_cast<Texture2D*>(static_cast<Texture*>(m_Texture));
}

void Font::ResetPackingData()
{
    m_BlockRects.clear();
    m_FreePositions.clear();
    m_FreePositions.insert(TexturePosition{0, 0});
    m_SearchStart = m_FreePositions.begin();
}

namespace
{
TextureColorSpace AtlasColorSpace(const Texture2D& texture)
{
    return GetActiveColorSpace() == 1 ? texture.GetStoredColorSpace() : TextureColorSpace(0);
}
}

bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    CacheRects();

    const unsigned limit = std::min<unsigned>(unsigned(std::max(gGraphicsCaps.maxTextureSize, 1)), kAtlasSizeCap);
    if (m_AtlasWidth > limit || m_AtlasHeight > limit)
    {
        ErrorString("Failed to generate dynamic font texture, because all the needed characters do not fit onto a "
                    "single texture. Try using less text or a smaller font size.");
        m_AtlasWidth = limit;
        m_AtlasHeight = limit;
        return false;
    }
    // A dynamic font's atlas must be a 2D texture; anything else is refused.
    Texture2D* texture = GetAtlasTexture();
    if (texture == nullptr)
        return false;
    texture->SetDeviceOnly();
    if (unsigned(texture->GetDataWidth()) != m_AtlasWidth || unsigned(texture->GetDataHeight()) != m_AtlasHeight ||
        !texture->IsUploaded())
    {
        if (!texture->InitTexture(int(m_AtlasWidth), int(m_AtlasHeight), kTexFormatAlpha8, 0, 1, 0))
            return false;
        texture->UpdateImageData();
    }
    // Without a graphics device (the tools read fonts too) there is nothing
    // to clear; the packing starts over all the same.
    if (IsGfxDevice())
    {
        std::vector<uint8_t> zeros(size_t(m_AtlasWidth) * m_AtlasHeight, 0);
        GetGfxDevice().UploadTextureSubData2D(texture->GetUnscaledTextureID(), zeros.data(), int(zeros.size()), 0, 0,
                                              0, int(m_AtlasWidth), int(m_AtlasHeight), kTexFormatAlpha8,
                                              AtlasColorSpace(*texture));
    }
    ResetPackingData();
    m_BlockIndex = 0;
    m_BlockSize = std::min(m_AtlasWidth,
                           std::max(m_BlockSize, NextPowerOfTwo(unsigned(std::max(0, m_FontSize)) * 8u)));
    return true;
}

bool Font::IsRectFree(const IntRect& rect) const
{
    if (rect.x < 0 || rect.y < 0 || rect.x + rect.width > int(m_BlockSize) || rect.y + rect.height > int(m_BlockSize))
        return false;
    for (const IntRect& cell : m_BlockRects)
        if (rect.x < cell.x + cell.width && cell.x < rect.x + rect.width && rect.y < cell.y + cell.height &&
            cell.y < rect.y + rect.height)
            return false;
    return true;
}

bool Font::AddCharacterToTexture(unsigned character, int size, unsigned style)
{
    unsigned w = 0, h = 0, p = 0;
    Rectf vert;
    float advance = 0.0f;
    const uint8_t* bitmap = GetCharacterBitmap(w, h, p, vert, advance, character, size, style | m_DefaultStyle);
    if (bitmap == nullptr && w * h != 0)
    {
        w = h = 0;
        advance = 0.0f;
    }

    std::vector<uint8_t> scratch;
    bool flipped = false;
    if (bitmap != nullptr && w > h)
    {
        // Stored transposed so that no stored bitmap is wider than tall.
        scratch.resize(size_t(w) * h);
        for (unsigned j = 0; j < h; ++j)
            for (unsigned i = 0; i < w; ++i)
                scratch[size_t(w - 1 - i) * h + (h - 1 - j)] = bitmap[size_t(j) * p + i];
        std::swap(w, h);
        p = w;
        flipped = true;
        bitmap = scratch.data();
    }
    else if (bitmap != nullptr && p > w)
    {
        scratch.resize(size_t(w) * h);
        for (unsigned j = 0; j < h; ++j)
            memcpy(&scratch[size_t(j) * w], bitmap + size_t(j) * p, w);
        p = w;
        bitmap = scratch.data();
    }
    else if (w > h)
    {
        std::swap(w, h);
        flipped = true;
    }

    const int pad = m_CharacterPadding;
    vert = Rectf(vert.x - float(pad), vert.y + float(pad), vert.width + float(2 * pad), vert.height - float(2 * pad));
    const int cw = int(w) + m_CharacterSpacing + 2 * pad;
    const int ch = int(h) + m_CharacterSpacing + 2 * pad;
    const unsigned blockCount = (m_AtlasWidth / std::max(m_BlockSize, 1u)) * (m_AtlasHeight / std::max(m_BlockSize, 1u));

    std::set<TexturePosition>::iterator chosen = m_FreePositions.end();
    for (;;)
    {
        for (auto it = m_SearchStart; it != m_FreePositions.end(); ++it)
            if (IsRectFree(IntRect{it->x, it->y, cw, ch}))
            {
                chosen = it;
                break;
            }
        if (chosen != m_FreePositions.end())
            break;
        if (m_SearchStart != m_FreePositions.begin())
        {
            m_SearchStart = m_FreePositions.begin();
            continue;
        }
        if (m_BlockIndex + 1 >= blockCount)
            return false;
        ++m_BlockIndex;
        ResetPackingData();
    }

    IntRect cell{chosen->x, chosen->y, cw, ch};
    while (cell.x - 1 >= 1 && IsRectFree(IntRect{cell.x - 1, cell.y, cw, ch}))
        --cell.x;
    while (cell.y - 1 >= 1 && IsRectFree(IntRect{cell.x, cell.y - 1, cw, ch}))
        --cell.y;
    m_BlockRects.push_back(cell);
    // Inserting keeps the iterator valid: the search resumes after the chosen one.
    m_SearchStart = m_FreePositions.erase(chosen);
    m_FreePositions.insert(TexturePosition{cell.x + cw, cell.y});
    m_FreePositions.insert(TexturePosition{cell.x, cell.y + ch});

    const unsigned blockOffset = m_BlockIndex * m_BlockSize;
    const int atlasX = int(blockOffset % m_AtlasWidth) + cell.x;
    const int atlasY = int(m_BlockSize * (blockOffset / m_AtlasWidth)) + cell.y;
    if (bitmap != nullptr && IsGfxDevice())
    {
        Texture2D* texture = GetAtlasTexture();
        if (texture != nullptr)
            GetGfxDevice().UploadTextureSubData2D(texture->GetUnscaledTextureID(), const_cast<uint8_t*>(bitmap),
                                                  int(p * h), 0, atlasX + pad, atlasY + pad, int(p), int(h),
                                                  kTexFormatAlpha8, AtlasColorSpace(*texture));
    }
    const Rectf uv(float(atlasX) / float(m_AtlasWidth), float(atlasY + int(h) + 2 * pad) / float(m_AtlasHeight),
                   float(int(w) + 2 * pad) / float(m_AtlasWidth), -float(int(h) + 2 * pad) / float(m_AtlasHeight));
    AddCharacterInfoEntry(uv, vert, advance, character, flipped, size, style);
    return true;
}

void Font::GrowTexture(int largestSize)
{
    if (m_AtlasWidth < m_AtlasHeight)
        m_AtlasWidth *= 2;
    else
        m_AtlasHeight *= 2;
    m_BlockSize = std::min(m_AtlasWidth, std::max(m_BlockSize, NextPowerOfTwo(unsigned(std::max(0, largestSize)) * 4u)));
}

uint16_t* Font::CollectAllUsedCharacters(const uint16_t* characters, int& count, int*& sizes, unsigned*& styles)
{
    size_t used = 0;
    for (const CharacterInfo& entry : m_CharacterRects)
        used += entry.usedInFrame == s_FrameCount;
    const size_t total = size_t(count) + used;
    uint16_t* collected = new uint16_t[total];
    sizes = new int[total];
    styles = new unsigned[total];
    for (int i = 0; i < count; ++i)
    {
        collected[i] = characters[i];
        sizes[i] = -1;
        styles[i] = 0;
    }
    for (const CharacterInfo& entry : m_CharacterRects)
        if (entry.usedInFrame == s_FrameCount)
        {
            // The entry's number is the code minus the start offset; add it back.
            collected[count] = uint16_t(int(entry.index) + m_AsciiStartOffset);
            sizes[count] = entry.size;
            styles[count] = entry.style;
            ++count;
        }
    return collected;
}

bool Font::CacheFontForText(const uint16_t* characters, int count, int size, unsigned style,
                            const TextFormatChanges& changes)
{
    if (!IsDynamic())
        return true;
    if (GetTexture() == nullptr && !ResetCachedTexture())
        return false;

    struct Arrays
    {
        uint16_t* chars = nullptr;
        int* sizes = nullptr;
        unsigned* styles = nullptr;
        ~Arrays()
        {
            delete[] chars;
            delete[] sizes;
            delete[] styles;
        }
    } arrays;
    int largest = 0;
    const uint16_t* text = characters;
    // The text's own units; the glyphs collected at a re-pack follow them,
    // those the atlas held before this call first.
    const int textCount = count;
    const size_t glyphsBefore = m_CharacterRects.size();
    int keptGlyphs = 0;
    bool fits = true;
    bool restart = true;
    while (restart && fits)
    {
        restart = false;
        FormatStack stack(ColorRGBA32(255, 255, 255, 255), size, int(style));
        size_t f = 0;
        for (int i = 0; i < count; ++i)
        {
            while (f < changes.size() && i >= changes[f].startPosition)
            {
                stack.PushFormat(changes[f]);
                i += changes[f].skipCharacters;
                ++f;
            }
            if (i >= count)
                break;
            int s = stack.Top().size;
            unsigned t = unsigned(stack.Top().style);
            if (arrays.sizes != nullptr && arrays.sizes[i] != -1)
            {
                s = arrays.sizes[i];
                t = arrays.styles[i];
            }
            if (s == 0)
                s = m_FontSize;
            largest = std::max(largest, s);
            const uint16_t c = text[i];
            // Entered is enough: a code no face has is entered without an
            // advance, and asked again it would take a new cell each time.
            if (!HasCharacterDynamic(c))
                continue;
            // StampEnteredGlyph in line (the font is dynamic: nothing to
            // refuse): every unit of every text laid out is stamped.
            if (const CharacterInfo* entry = FindEntry(unsigned(GetGlyphNo(c)), NormalizeSize(s), t, false))
            {
                const_cast<CharacterInfo*>(entry)->usedInFrame = s_FrameCount;
                continue;
            }
            if (AddCharacterToTexture(c, s, t))
                continue;
            if (arrays.sizes == nullptr)
            {
                for (size_t g = 0; g < glyphsBefore; ++g)
                    keptGlyphs += m_CharacterRects[g].usedInFrame == s_FrameCount;
                arrays.chars = CollectAllUsedCharacters(text, count, arrays.sizes, arrays.styles);
                text = arrays.chars;
            }
            else
                GrowTexture(largest);
            fits = ResetCachedTexture();
            restart = true;
            break;
        }
    }
    if (!fits)
        RepackGlyphsInUse(text + textCount, arrays.sizes + textCount, arrays.styles + textCount, keptGlyphs);
    if (arrays.sizes != nullptr)
        TellOfRebuiltAtlas(fits);
    return fits;
}

bool Font::FindTextGlyphs(const uint16_t* characters, int count, int size, unsigned style, int* positions,
                          int* spacePosition)
{
    if (!HasGlyphAtlas())
        return false;
    // A stamp already made stays right when CacheFontForText runs after a
    // miss, as it stamps the same units again first.
    const TextGlyphFinder finder(*this, size, style);
    if (spacePosition != nullptr && !finder.Find(unsigned(' '), *spacePosition))
        return false;
    for (int i = 0; i < count; ++i)
        if (!finder.Find(characters[i], positions[i]))
            return false;
    return true;
}

void Font::RepackGlyphsInUse(const uint16_t* characters, const int* sizes, const unsigned* styles, int count)
{
    // The largest atlas, which the text could not fit, holds again the
    // glyphs of the frame it held before the text asked for its own, in the
    // order they were packed: the other texts keep their glyphs, and keep
    // their cells when the same glyphs are packed so again; the text that
    // never fits takes no room from them. Left without their glyphs, those
    // texts re-packed the atlas when laid out again, re-applying the text
    // meshes, whose text that never fits then dropped them again.
    if (!ResetCachedTexture())
        return;
    for (int i = 0; i < count; ++i)
    {
        const int size = sizes[i] != 0 ? sizes[i] : m_FontSize;
        if (!StampEnteredGlyph(characters[i], size, styles[i]))
            AddCharacterToTexture(characters[i], size, styles[i]);
    }
}

void Font::TellOfRebuiltAtlas(bool fits)
{
    // A text that does not fit even the largest atlas has had the atlas
    // cleared and packed again on the way, and then only the glyphs in use
    // before it given back: what was laid out before holds cells that
    // moved, and is told as after any rebuild. Laid out again, such a text
    // fails again; so a failed rebuild tells only from the outermost call,
    // and tells the script side while it is still counted, so that nothing
    // the holders do in turn tells of a failure again.
    if (!fits && s_RebuildNesting != 0)
        return;
    ++s_RebuildNesting;
    if (s_FlushTextMeshes != nullptr)
        s_FlushTextMeshes();
    if (s_ApplyToMeshes != nullptr)
        s_ApplyToMeshes();
    if (!fits)
        InvokeFontTextureRebuildCallback();
    // Re-applied text meshes can rebuild this font or another one again
    // inside; only the outermost rebuild tells the script side, once.
    if (--s_RebuildNesting == 0 && fits)
        InvokeFontTextureRebuildCallback();
}

void Font::InvokeFontTextureRebuildCallback()
{
    // Only a font that scripts already hold can have a callback set.
    if (GetCachedScriptingObject() == nullptr || s_FontScriptCallbacks == nullptr)
        return;
    s_FontScriptCallbacks->TextureRebuilt(*this);
}
