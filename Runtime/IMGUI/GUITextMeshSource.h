// The text mesh cache as the source of the GUI's text generators, with the
// look-up in line for the GUI style: every control asks for its text in
// every event, and going through the installed source's function pointer
// and its argument passing cost as much as the look-up itself.
#pragma once

#include "Runtime/Fonts/Font.h"
#include "Runtime/Fonts/TextMeshGenerator2.h"
#include "Runtime/IMGUI/GUITextGenerator.h"

// The source function that UseTextMeshCacheForGUIText installs.
GUITextGenerator* GUITextFromTextMeshCache(const UTF16String& text, Font* font, int anchor, int alignment,
                                           float wrapWidth, float tabSize, float lineSpacing, bool richText,
                                           bool pixelCorrect, ColorRGBA32 color, int fontSize, int fontStyle);

namespace GUITextMeshSource
{
class CachedTextGenerator final : public GUITextGenerator
{
public:
    Vector2f GetSize() const override
    {
        const Rectf& bounds = m_Entry->GetBounds();
        return Vector2f(bounds.width, bounds.height);
    }
    Vector2f GetTextOffset(const Rectf& rect) const override { return m_Entry->GetTextOffset(rect); }
    Vector2f GetCursorPosition(const Rectf& rect, int index) const override
    {
        return m_Entry->GetCursorPosition(rect, index);
    }
    void RenderRaw(const ChannelAssigns& channels) override { m_Entry->RenderRaw(channels); }
    bool UseVertices(const void*& vertices, uint32_t& vertexCount, const uint16_t*& indices, uint32_t& indexCount,
                     Rectf& extent) override
    {
        return m_Entry->UseVertices(vertices, vertexCount, indices, indexCount, extent);
    }
    bool UseGlyphQuads(TextGlyphQuads& quads, Rectf& extent) override { return m_Entry->UseGlyphQuads(quads, extent); }

    TextMeshGenerator2* m_Entry = nullptr;
};

// A generator is used right after it is asked for (a measurement, or the
// draw that follows it within one style call); a ring of adapters keeps
// the few that are in use at once apart without growing.
constexpr int kAdapterCount = 32;
static_assert((kAdapterCount & (kAdapterCount - 1)) == 0, "the ring wraps by a mask");
extern CachedTextGenerator gAdapters[kAdapterCount];
extern int gNextAdapter;

inline GUITextGenerator* Adapt(TextMeshGenerator2* entry)
{
    if (entry == nullptr)
        return nullptr;
    CachedTextGenerator& adapter = gAdapters[gNextAdapter];
    gNextAdapter = (gNextAdapter + 1) & (kAdapterCount - 1);
    adapter.m_Entry = entry;
    return &adapter;
}

// The cache's answer for a request: the follower of the last entry given
// tested in line (the GUI's texts come in the same order every event),
// else the rest of the look-up, without the follower's test again. The
// source function and the style's own look-up both answer through here.
__attribute__((always_inline)) inline GUITextGenerator* Get(const UTF16String& text, Font* font, int anchor,
                                                            int alignment, float wrapWidth, float tabSize,
                                                            float lineSpacing, bool richText, bool pixelCorrect,
                                                            ColorRGBA32 color, int fontSize, int fontStyle)
{
    if (font != nullptr)
    {
        const bool dynamic = font->IsDynamic();
        if (TextMeshGenerator2* entry = TextMeshGenerator2::FollowerFor(
                text, font->GetLayoutSerial(), anchor, alignment, wrapWidth, tabSize, lineSpacing, richText,
                pixelCorrect, color, dynamic ? fontSize : 0, dynamic ? fontStyle : 0))
            return Adapt(TextMeshGenerator2::GiveFollower(entry));
    }
    return Adapt(TextMeshGenerator2::Find(text, font, anchor, alignment, wrapWidth, tabSize, lineSpacing, richText,
                                          pixelCorrect, color, fontSize, fontStyle));
}
}
