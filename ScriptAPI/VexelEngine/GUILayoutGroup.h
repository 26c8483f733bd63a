// GUILayoutGroup: an inner node of the layout tree that measures its
// entries and places them in a row or a column (margins of neighbours
// collapse, padding merges with the children's outer margins, spare room
// goes by stretch weight, main-axis positions round to whole pixels).
// GUIScrollGroup: the group behind a layout scroll view, which reports a
// small minimum and lays out content that does not fit at its own minimum
// size, making room for scrollbars.
#pragma once

#include <vector>

#include "ScriptAPI/VexelEngine/GUILayoutEntry.h"

namespace VexelEngine
{
class GUILayoutGroup : public GUILayoutEntry
{
    VX_SCRIPT_CLASS(GUILayoutGroup, GUILayoutEntry)

    GUILayoutGroup();
    // Gives a group of this exact class that nothing else holds (its
    // entries already taken out) the state of a new group given the style
    // (margin object kept).
    void Reuse(const vx::Ref<GUIStyle>& style);

    void Add(const vx::Ref<GUILayoutEntry>& entry) { entries.push_back(entry); }
    void Add(vx::Ref<GUILayoutEntry>&& entry) { entries.push_back(std::move(entry)); }
    void ResetCursor() { cursor = 0; }
    // The entry at the cursor, which then advances; an argument error when
    // no entry is left. The handle stays valid until the entries change.
    // In line while entries are left: every control of a repaint takes one.
    // The entry after it is fetched meanwhile: the controls' entries lie
    // apart in memory, and each control's rectangle read waited for its
    // entry to come from memory.
    const vx::Ref<GUILayoutEntry>& GetNext()
    {
        const int32_t count = int32_t(entries.size());
        if (cursor < count)
        {
            const vx::Ref<GUILayoutEntry>& next = entries[size_t(cursor++)];
            if (cursor < count)
                if (const GUILayoutEntry* after = entries[size_t(cursor)].Get())
                    __builtin_prefetch(&after->rect);
            return next;
        }
        return NoNextEntry();
    }

    const vx::Ref<RectOffset>& margin() override { return m_Margin; }
    void ApplyOptions(const GUILayoutOptions& options) override;
    void ApplyStyleSettings(const vx::Ref<GUIStyle>& style) override;
    void CalcWidth() override;
    void SetHorizontal(float x, float width) override;
    void CalcHeight() override;
    void SetVertical(float y, float height) override;
    vx::String ToString() override;

    typedef std::vector<vx::Ref<GUILayoutEntry>, GUILayoutMemory::Allocator<vx::Ref<GUILayoutEntry>>> EntryList;
    EntryList entries;
    bool isVertical = true;
    bool resetCoords = false;
    float spacing = 0.0f;
    bool sameSize = true;
    bool isWindow = false;
    int32_t windowID = -1;
    int32_t cursor = 0;
    int32_t stretchableCountX = 100;
    int32_t stretchableCountY = 100;
    bool userSpecifiedWidth = false;
    bool userSpecifiedHeight = false;
    float childMinWidth = 100.0f;
    float childMaxWidth = 100.0f;
    float childMinHeight = 100.0f;
    float childMaxHeight = 100.0f;
    vx::Ref<RectOffset> m_Margin;

protected:
    const char* ClassName() const override { return "VexelEngine.GUILayoutGroup"; }

private:
    // Both axes share one procedure, made once per axis: the axis is a
    // constant in each, so every choice between the two axes' fields is
    // made when compiling, not for every entry of every pass.
    template <bool horizontalAxis>
    void Measure();
    template <bool horizontalAxis>
    void Place(float position, float size);
    // Throws: a control asked for more entries than the layout event made.
    [[noreturn]] const vx::Ref<GUILayoutEntry>& NoNextEntry();
};

class GUIScrollGroup : public GUILayoutGroup
{
    VX_SCRIPT_CLASS(GUIScrollGroup, GUILayoutGroup)

    GUIScrollGroup() = default;

    void CalcWidth() override;
    void SetHorizontal(float x, float width) override;
    void CalcHeight() override;
    void SetVertical(float y, float height) override;

    float calcMinWidth = 0.0f;
    float calcMaxWidth = 0.0f;
    float calcMinHeight = 0.0f;
    float calcMaxHeight = 0.0f;
    float clientWidth = 0.0f;
    float clientHeight = 0.0f;
    bool allowHorizontalScroll = true;
    bool allowVerticalScroll = true;
    bool needsHorizontalScrollbar = false;
    bool needsVerticalScrollbar = false;
    vx::Ref<GUIStyle> horizontalScrollbar;
    vx::Ref<GUIStyle> verticalScrollbar;

protected:
    const char* ClassName() const override { return "VexelEngine.GUIScrollGroup"; }

private:
    void MeasureScrolled(bool horizontalAxis);
    float HorizontalBarRoom();
    float VerticalBarRoom();
};
}
