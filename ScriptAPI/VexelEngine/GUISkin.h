// GUISkin: a stored asset bundling the styles of the standard controls,
// named custom styles, a font and the text-editing settings, with a
// case-insensitive cache of its styles by name; GUISettings: those
// settings.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptArray.h"
#include "ScriptAPI/VexelEngine/GUIStyle.h"
#include "ScriptAPI/VexelEngine/ScriptableObject.h"

namespace VexelEngine
{
class GUISettings : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(GUISettings, vx::ScriptObject)

    bool m_DoubleClickSelectsWord = true;
    bool m_TripleClickSelectsLine = true;
    Color m_CursorColor = Color(1.0f, 1.0f, 1.0f, 1.0f);
    float m_CursorFlashSpeed = -1.0f;
    Color m_SelectionColor = Color(0.5f, 0.5f, 1.0f, 1.0f);
};

typedef vx::Array<vx::Ref<GUIStyle>> GUIStyleArray;

class GUISkin : public ScriptableObject
{
    VX_SCRIPT_CLASS(GUISkin, ScriptableObject)

    GUISkin();

    void OnEnable();
    void Apply();
    void BuildStyleCache();

    const vx::Ref<Object>& font() const { return m_Font; }
    void set_font(const vx::Ref<Object>& value);

#define VX_SKIN_STYLE(field, property)                                  \
    const vx::Ref<GUIStyle>& property() const { return field; }         \
    void set_##property(const vx::Ref<GUIStyle>& value)                 \
    {                                                                   \
        field = value;                                                  \
        Apply();                                                        \
    }
    VX_SKIN_STYLE(m_box, box)
    VX_SKIN_STYLE(m_button, button)
    VX_SKIN_STYLE(m_toggle, toggle)
    VX_SKIN_STYLE(m_label, label)
    VX_SKIN_STYLE(m_textField, textField)
    VX_SKIN_STYLE(m_textArea, textArea)
    VX_SKIN_STYLE(m_window, window)
    VX_SKIN_STYLE(m_horizontalSlider, horizontalSlider)
    VX_SKIN_STYLE(m_horizontalSliderThumb, horizontalSliderThumb)
    VX_SKIN_STYLE(m_verticalSlider, verticalSlider)
    VX_SKIN_STYLE(m_verticalSliderThumb, verticalSliderThumb)
    VX_SKIN_STYLE(m_horizontalScrollbar, horizontalScrollbar)
    VX_SKIN_STYLE(m_horizontalScrollbarThumb, horizontalScrollbarThumb)
    VX_SKIN_STYLE(m_horizontalScrollbarLeftButton, horizontalScrollbarLeftButton)
    VX_SKIN_STYLE(m_horizontalScrollbarRightButton, horizontalScrollbarRightButton)
    VX_SKIN_STYLE(m_verticalScrollbar, verticalScrollbar)
    VX_SKIN_STYLE(m_verticalScrollbarThumb, verticalScrollbarThumb)
    VX_SKIN_STYLE(m_verticalScrollbarUpButton, verticalScrollbarUpButton)
    VX_SKIN_STYLE(m_verticalScrollbarDownButton, verticalScrollbarDownButton)
    VX_SKIN_STYLE(m_ScrollView, scrollView)
#undef VX_SKIN_STYLE

    const vx::Ref<GUIStyleArray>& customStyles() const { return m_CustomStyles; }
    void set_customStyles(const vx::Ref<GUIStyleArray>& value);
    const vx::Ref<GUISettings>& settings() const { return m_Settings; }

    // The shared error style: red text, stretching in height.
    static const vx::Ref<GUIStyle>& error();
    // The skin made current last (kept also after it is destroyed).
    static vx::Ref<GUISkin> current;

    // Null (and "GUISkin is NULL" logged) for a destroyed skin; null for a
    // name no style has.
    vx::Ref<GUIStyle> FindStyle(const vx::String& styleName);
    // FindStyle, or the error style with a warning naming the style, the
    // skin and the current event.
    vx::Ref<GUIStyle> GetStyle(const vx::String& styleName);
    void MakeCurrent();
    // The cache's styles: the standard ones, then custom ones with new names.
    std::vector<vx::Ref<GUIStyle>> GetEnumerator();

    vx::Ref<Object> m_Font;
    vx::Ref<GUIStyle> m_box, m_button, m_toggle, m_label, m_textField, m_textArea, m_window;
    vx::Ref<GUIStyle> m_horizontalSlider, m_horizontalSliderThumb, m_verticalSlider, m_verticalSliderThumb;
    vx::Ref<GUIStyle> m_horizontalScrollbar, m_horizontalScrollbarThumb, m_horizontalScrollbarLeftButton,
        m_horizontalScrollbarRightButton;
    vx::Ref<GUIStyle> m_verticalScrollbar, m_verticalScrollbarThumb, m_verticalScrollbarUpButton,
        m_verticalScrollbarDownButton;
    vx::Ref<GUIStyle> m_ScrollView;
    vx::Ref<GUIStyleArray> m_CustomStyles;
    vx::Ref<GUISettings> m_Settings;

private:
    // Keys folded to lower case (ordinal, case-insensitive), in the order
    // entered; a later entry under an existing key replaces it in place.
    struct StyleCache
    {
        std::map<std::u16string, size_t> index;
        std::vector<vx::Ref<GUIStyle>> styles;
        void Enter(const vx::String& name, const vx::Ref<GUIStyle>& style);
    };
    std::unique_ptr<StyleCache> styles;
};
}
