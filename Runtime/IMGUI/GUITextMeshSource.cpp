// The GUI's text generators from the text mesh cache: each entry the cache
// answers is handed out through a small adapter.
#include "Runtime/IMGUI/GUITextGenerator.h"

#include "Runtime/Fonts/TextMeshGenerator2.h"

namespace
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

    TextMeshGenerator2* m_Entry = nullptr;
};

// A generator is used right after it is asked for (a measurement, or the
// draw that follows it within one style call); a ring of adapters keeps
// the few that are in use at once apart without growing.
constexpr int kAdapterCount = 32;
static_assert((kAdapterCount & (kAdapterCount - 1)) == 0, "the ring wraps by a mask");
CachedTextGenerator sAdapters[kAdapterCount];
int sNextAdapter = 0;

GUITextGenerator* FromTextMeshCache(const UTF16String& text, Font* font, int anchor, int alignment, float wrapWidth,
                                    float tabSize, float lineSpacing, bool richText, bool pixelCorrect,
                                    ColorRGBA32 color, int fontSize, int fontStyle)
{
    TextMeshGenerator2* entry = TextMeshGenerator2::Get(text, font, anchor, alignment, wrapWidth, tabSize,
                                                        lineSpacing, richText, pixelCorrect, color, fontSize, fontStyle);
    if (entry == nullptr)
        return nullptr;
    CachedTextGenerator& adapter = sAdapters[sNextAdapter];
    sNextAdapter = (sNextAdapter + 1) & (kAdapterCount - 1);
    adapter.m_Entry = entry;
    return &adapter;
}
}

void UseTextMeshCacheForGUIText() { SetGUITextGeneratorSource(&FromTextMeshCache); }
