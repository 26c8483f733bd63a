// Text: the graphic that draws a string in one font. Its glyph quads come
// from the engine's text generator, laid out in pixels and scaled back to
// rectangle units, the block snapped to the pixel grid at the corner its
// alignment hangs from. It answers layout queries with its preferred size
// through a second generator, so measuring never discards the drawn
// layout, and lays out again when its font's glyph texture is rebuilt.
// Main thread only.
#pragma once

#include "UI/Controls/FontData.h"
#include "UI/Controls/MaskableGraphic.h"
#include "UI/Controls/LayoutRebuilder.h"

namespace VexelEngine::UI
{
class Text : public MaskableGraphic, public ILayoutElement
{
    VX_SCRIPT_CLASS(Text, MaskableGraphic)

    Text();

    vx::Ref<TextGenerator> get_cachedTextGenerator();
    vx::Ref<TextGenerator> get_cachedTextGeneratorForLayout();
    vx::Ref<Material> get_defaultMaterial() override;
    // Forgets the shared text material, as Graphic::ResetStaticState does.
    static void ResetStaticState();
    vx::Ref<Texture> get_mainTexture() override;

    vx::Ref<Font> get_font() const { return m_FontData.m_Font; }
    void set_font(vx::Ref<Font> value);
    virtual vx::String get_text() { return m_Text; }
    virtual void set_text(vx::String value);

    bool get_supportRichText() const { return m_FontData.m_RichText; }
    void set_supportRichText(bool value) { SetFontDataProperty(m_FontData.m_RichText, value); }
    bool get_resizeTextForBestFit() const { return m_FontData.m_BestFit; }
    void set_resizeTextForBestFit(bool value) { SetFontDataProperty(m_FontData.m_BestFit, value); }
    int32_t get_resizeTextMinSize() const { return m_FontData.m_MinSize; }
    void set_resizeTextMinSize(int32_t value) { SetFontDataProperty(m_FontData.m_MinSize, value); }
    int32_t get_resizeTextMaxSize() const { return m_FontData.m_MaxSize; }
    void set_resizeTextMaxSize(int32_t value) { SetFontDataProperty(m_FontData.m_MaxSize, value); }
    TextAnchor get_alignment() const { return m_FontData.m_Alignment; }
    void set_alignment(TextAnchor value) { SetFontDataProperty(m_FontData.m_Alignment, value); }
    int32_t get_fontSize() const { return m_FontData.m_FontSize; }
    void set_fontSize(int32_t value) { SetFontDataProperty(m_FontData.m_FontSize, value); }
    HorizontalWrapMode get_horizontalOverflow() const { return m_FontData.m_HorizontalOverflow; }
    void set_horizontalOverflow(HorizontalWrapMode value) { SetFontDataProperty(m_FontData.m_HorizontalOverflow, value); }
    VerticalWrapMode get_verticalOverflow() const { return m_FontData.m_VerticalOverflow; }
    void set_verticalOverflow(VerticalWrapMode value) { SetFontDataProperty(m_FontData.m_VerticalOverflow, value); }
    float get_lineSpacing() const { return m_FontData.m_LineSpacing; }
    void set_lineSpacing(float value) { SetFontDataProperty(m_FontData.m_LineSpacing, value); }
    FontStyle get_fontStyle() const { return m_FontData.m_FontStyle; }
    void set_fontStyle(FontStyle value) { SetFontDataProperty(m_FontData.m_FontStyle, value); }

    float get_pixelsPerUnit();
    TextGenerationSettings GetGenerationSettings(Vector2 extents);
    static Vector2 GetTextAnchorPivot(TextAnchor anchor);
    // From the font update tracker: the font's glyph texture was rebuilt.
    void FontTextureChanged();
    // The stored layout settings are repaired once the text is read (the
    // settings are a struct, whose own callback would run on a copy).
    void OnBeforeSerialize() {}
    void OnAfterDeserialize() { m_FontData.OnAfterDeserialize(); }

    void OnEnable() override;
    void OnDisable() override;

    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float get_minWidth() override { return 0.0f; }
    float get_preferredWidth() override;
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return 0.0f; }
    float get_preferredHeight() override;
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }

protected:
    friend struct VxClassMembers_Text;

    void UpdateGeometry() override;
    void OnFillVBO(std::vector<UIVertex>& vbo) override;

    FontData m_FontData;
    vx::String m_Text;

private:
    template <class T>
    void SetFontDataProperty(T& field, T value)
    {
        if (field == value)
            return;
        field = value;
        SetVerticesDirty();
        SetLayoutDirty();
    }

    vx::Ref<TextGenerator> m_TextCache;
    vx::Ref<TextGenerator> m_TextCacheForLayout;
    bool m_DisableFontTextureChangedCallback = false;

protected:
    // Shared by every text, fetched from the canvas on first use.
    static vx::Ref<Material> s_DefaultText;
};
}
