// The GUI's text generators from the text mesh cache: each entry the cache
// answers is handed out through a small adapter.
#include "Runtime/IMGUI/GUITextGenerator.h"

#include "Runtime/Fonts/Font.h"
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
    // The GUI's texts come in the same order every event: the follower of
    // the last entry given is tested here, in line.
    TextMeshGenerator2* entry = nullptr;
    if (font != nullptr)
    {
        const bool dynamic = font->IsDynamic();
        entry = TextMeshGenerator2::FollowerFor(text, font->GetInstanceID(), anchor, alignment, wrapWidth, tabSize,
                                                lineSpacing, richText, pixelCorrect, color, dynamic ? fontSize : 0,
                                                dynamic ? fontStyle : 0);
        if (entry != nullptr)
            TextMeshGenerator2::GiveFollower(entry);
    }
    // Missed (or no font): the rest of the look-up, without the follower's
    // test again.
    if (entry == nullptr)
        entry = TextMeshGenerator2::Find(text, font, anchor, alignment, wrapWidth, tabSize, lineSpacing, richText,
                                         pixelCorrect, color, fontSize, fontStyle);
    if (entry == nullptr)
        return nullptr;
    CachedTextGenerator& adapter = sAdapters[sNextAdapter];
    sNextAdapter = (sNextAdapter + 1) & (kAdapterCount - 1);
    adapter.m_Entry = entry;
    return &adapter;
}
}

void UseTextMeshCacheForGUIText() { SetGUITextGeneratorSource(&FromTextMeshCache); }
