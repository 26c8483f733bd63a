// FontData and FontUpdateTracker: the font and text-layout settings a Text
// holds inline and stores, repaired after loading, and the class-level
// registry of which texts draw with which font, so that a font whose glyph
// texture was rebuilt makes each of its texts lay out again. Main thread
// only.
#pragma once

#include <cstdint>
#include <vector>

#include "ScriptAPI/VexelEngine/Font.h"

namespace VexelEngine::UI
{
class Text;

struct FontData
{
    VX_SCRIPT_STRUCT(FontData)

    // A new text's settings; a plain FontData is all zero.
    static FontData get_defaultFontData();

    vx::Ref<Font> get_font() const { return m_Font; }
    void set_font(vx::Ref<Font> value) { m_Font = value; }
    int32_t get_fontSize() const { return m_FontSize; }
    void set_fontSize(int32_t value) { m_FontSize = value; }
    FontStyle get_fontStyle() const { return m_FontStyle; }
    void set_fontStyle(FontStyle value) { m_FontStyle = value; }
    bool get_bestFit() const { return m_BestFit; }
    void set_bestFit(bool value) { m_BestFit = value; }
    int32_t get_minSize() const { return m_MinSize; }
    void set_minSize(int32_t value) { m_MinSize = value; }
    int32_t get_maxSize() const { return m_MaxSize; }
    void set_maxSize(int32_t value) { m_MaxSize = value; }
    TextAnchor get_alignment() const { return m_Alignment; }
    void set_alignment(TextAnchor value) { m_Alignment = value; }
    bool get_richText() const { return m_RichText; }
    void set_richText(bool value) { m_RichText = value; }
    HorizontalWrapMode get_horizontalOverflow() const { return m_HorizontalOverflow; }
    void set_horizontalOverflow(HorizontalWrapMode value) { m_HorizontalOverflow = value; }
    VerticalWrapMode get_verticalOverflow() const { return m_VerticalOverflow; }
    void set_verticalOverflow(VerticalWrapMode value) { m_VerticalOverflow = value; }
    float get_lineSpacing() const { return m_LineSpacing; }
    void set_lineSpacing(float value) { m_LineSpacing = value; }

    void OnBeforeSerialize() {}
    // Sizes from scene data held to 0..300 each (min may stay above max);
    // a style, alignment or overflow outside its values gets the default,
    // with an error.
    void OnAfterDeserialize();

    vx::Ref<Font> m_Font;
    int32_t m_FontSize = 0;
    FontStyle m_FontStyle = FontStyle_Normal;
    bool m_BestFit = false;
    int32_t m_MinSize = 0;
    int32_t m_MaxSize = 0;
    TextAnchor m_Alignment = TextAnchor_UpperLeft;
    bool m_RichText = false;
    HorizontalWrapMode m_HorizontalOverflow = HorizontalWrapMode_Wrap;
    VerticalWrapMode m_VerticalOverflow = VerticalWrapMode_Truncate;
    float m_LineSpacing = 0.0f;
};

class FontUpdateTracker : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(FontUpdateTracker, vx::ScriptObject)

    // Keyed by the text's font at the time of the call; a text without a
    // font is neither tracked nor untracked.
    static void TrackText(const vx::Ref<Text>& t);
    static void UntrackText(const vx::Ref<Text>& t);
    static vx::Ref<FontTextureRebuildCallback> RebuildForFont(const vx::Ref<Font>& f);

    // The texts listed under a font, in registration order (empty when none).
    static std::vector<vx::Ref<Text>> TrackedTexts(const vx::Ref<Font>& f);
    // Lets go of every font and text (the engine's clean-up: the scene
    // they belong to is swept).
    static void ResetStaticState();

private:
    struct Entry
    {
        vx::Ref<Font> font;
        std::vector<vx::Ref<Text>> texts;
    };
    static Entry* Find(const vx::Ref<Font>& f);
    static void Rebuilt(const vx::Ref<Font>& f);
    // Few fonts: a list searched by engine object equality.
    static std::vector<Entry>& Tracked();
};
}
