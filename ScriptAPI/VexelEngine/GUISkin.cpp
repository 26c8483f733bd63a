// GUISkin's style cache, lookup and current skin; a style named by a string.
#include "ScriptAPI/VexelEngine/GUISkin.h"

#include "ScriptAPI/VexelEngine/Debug.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/ScriptAttributes.h"

namespace VexelEngine
{
// Gives each skin an index of its styles by folded name and answers name lookups from it. Apply
// rebuilds the index and is the last step of set_font and set_customStyles, so a change made
// through them shows in the next lookup; FindStyle and GetEnumerator build the index themselves
// when there is none yet. GetStyle falls back to one error style shared by all skins. A plain
// string becomes a style through the skin that MakeCurrent stored here, so that call has to come
// before any such conversion.
vx::Ref<GUISkin> GUISkin::current;

namespace
{
// Ordinal case-insensitive keys: each code unit folded to lower case in
// the ASCII and Latin-1 ranges, where style names live.
std::u16string Fold(std::u16string_view name)
{
    std::u16string key(name);
    // Adding 32 maps A-Z to a-z and 0xC0-0xDE to 0xE0-0xFE, so "Box" and "BOX" both give "box".
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower-case
    // partner; shifting it would turn it into the division sign at 0xF7.
    for (char16_t& unit : key)
        if ((unit >= u'A' && unit <= u'Z') || (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7))
            unit = char16_t(unit + 32);
    return key;
}

// Ties a skin member to the name it is cached under, so that one table drives the filling, naming
// and indexing of the standard styles.
struct StandardStyle
{
    // A pointer to member, not to a style: it is applied to whichever skin is being built.
    vx::Ref<GUIStyle> GUISkin::*field;
    const char* name;
};
// The order here is the order of the cache: box takes slot 0 and scrollview slot 19, and
// GetEnumerator returns them that way. The names are written in lower case and become the styles'
// own names too.
const StandardStyle kStandardStyles[] = {
    {&GUISkin::m_box, "box"},
    {&GUISkin::m_button, "button"},
    {&GUISkin::m_toggle, "toggle"},
    {&GUISkin::m_label, "label"},
    {&GUISkin::m_window, "window"},
    {&GUISkin::m_textField, "textfield"},
    {&GUISkin::m_textArea, "textarea"},
    {&GUISkin::m_horizontalSlider, "horizontalslider"},
    {&GUISkin::m_horizontalSliderThumb, "horizontalsliderthumb"},
    {&GUISkin::m_verticalSlider, "verticalslider"},
    {&GUISkin::m_verticalSliderThumb, "verticalsliderthumb"},
    {&GUISkin::m_horizontalScrollbar, "horizontalscrollbar"},
    {&GUISkin::m_horizontalScrollbarThumb, "horizontalscrollbarthumb"},
    {&GUISkin::m_horizontalScrollbarLeftButton, "horizontalscrollbarleftbutton"},
    {&GUISkin::m_horizontalScrollbarRightButton, "horizontalscrollbarrightbutton"},
    {&GUISkin::m_verticalScrollbar, "verticalscrollbar"},
    {&GUISkin::m_verticalScrollbarThumb, "verticalscrollbarthumb"},
    {&GUISkin::m_verticalScrollbarUpButton, "verticalscrollbarupbutton"},
    {&GUISkin::m_verticalScrollbarDownButton, "verticalscrollbardownbutton"},
    {&GUISkin::m_ScrollView, "scrollview"},
};

// A reference can outlast the skin it points to, so a non-null pointer alone does not prove that
// the skin still exists.
bool IsLive(const GUISkin* skin) { return skin != nullptr && vx::IsLiveWrapper(skin); }
}

// The index stores positions, not styles, so replacing a style leaves the order and the other
// positions alone. A custom style named "Button" lands in slot 1, where the standard button was,
// while a first custom style with a new name gets slot 20.
void GUISkin::StyleCache::Enter(const vx::String& name, const vx::Ref<GUIStyle>& style)
{
    const std::u16string key = Fold(name.View());
    auto found = index.find(key);
    if (found != index.end())
        styles[found->second] = style;
    else
    {
        // The size is read before the push, which makes it the position the new style is about to
        // take.
        index.emplace(key, styles.size());
        styles.push_back(style);
    }
}

GUISkin::GUISkin() : m_CustomStyles(vx::New<GUIStyleArray>(1)), m_Settings(vx::New<GUISettings>()) {}

// Apply has to run first: it fills null standard styles and creates the cache that the loop walks.
// Going over the cache reaches custom styles as well as standard ones.
void GUISkin::OnEnable()
{
    Apply();
    for (const vx::Ref<GUIStyle>& style : styles->styles)
        style->CreateObjectReferences();
}

void GUISkin::Apply()
{
    // A null array is only reported; BuildStyleCache then indexes the standard styles alone.
    if (m_CustomStyles.IsNull())
        Debug::Log(vx::String("custom styles is null"));
    BuildStyleCache();
}

void GUISkin::BuildStyleCache()
{
    // Empty members are filled before anything is indexed, because the second loop calls set_name
    // on each of them.
    for (const StandardStyle& standard : kStandardStyles)
        if ((this->*standard.field).IsNull())
            this->*standard.field = vx::New<GUIStyle>();
    // A fresh cache replaces the old one whole, so names that were removed or changed since the
    // last build no longer resolve.
    styles = std::make_unique<StyleCache>();
    for (const StandardStyle& standard : kStandardStyles)
    {
        const vx::String name(standard.name);
        // The style itself is renamed as well. One style object set as both box and button is
        // found under both names, but its own name ends as "button", the later table entry.
        styles->Enter(name, this->*standard.field);
        (this->*standard.field)->set_name(name);
    }
    // Custom styles go in after the standard ones, which is what lets them take over a standard
    // name. Null slots in the array are skipped.
    if (!m_CustomStyles.IsNull())
        for (int i = 0; i < m_CustomStyles->Length(); ++i)
        {
            const vx::Ref<GUIStyle>& custom = (*m_CustomStyles)[i];
            if (!custom.IsNull())
                styles->Enter(custom->name(), custom);
        }
    // The error style belongs to no single skin; each build sets the same values on it again.
    const vx::Ref<GUIStyle>& errorStyle = error();
    errorStyle->set_stretchHeight(true);
    errorStyle->normal()->set_textColor(Color(1.0f, 0.0f, 0.0f, 1.0f));
}

void GUISkin::set_font(const vx::Ref<Object>& value)
{
    m_Font = value;
    // Only the current skin's font is the default font. Any other skin just stores the value, and
    // MakeCurrent passes it on later.
    if (vx::Ref<GUISkin>(this) == current)
        GUIStyle::SetDefaultFont(m_Font);
    Apply();
}

void GUISkin::set_customStyles(const vx::Ref<GUIStyleArray>& value)
{
    // The cache holds the styles found in the array at this moment. Replacing an element inside
    // the array later goes unnoticed until the next Apply.
    m_CustomStyles = value;
    Apply();
}

const vx::Ref<GUIStyle>& GUISkin::error()
{
    // Created on the first request and kept from then on, so callers may hold the returned
    // reference.
    static vx::Ref<GUIStyle> ms_Error;
    if (ms_Error.IsNull())
        ms_Error = vx::New<GUIStyle>();
    return ms_Error;
}

vx::Ref<GUIStyle> GUISkin::FindStyle(const vx::String& styleName)
{
    if (!IsLive(this))
    {
        Debug::LogError(vx::String("GUISkin is NULL"));
        return nullptr;
    }
    // Covers a lookup on a skin that neither OnEnable nor a setter has built yet.
    if (styles == nullptr)
        BuildStyleCache();
    auto found = styles->index.find(Fold(styleName.View()));
    return found != styles->index.end() ? styles->styles[found->second] : nullptr;
}

// The cache never holds a null style, so a null from FindStyle means that nothing was found.
// Failures are not remembered: asking for the same missing name again warns again.
vx::Ref<GUIStyle> GUISkin::GetStyle(const vx::String& styleName)
{
    vx::Ref<GUIStyle> style = FindStyle(styleName);
    if (!style.IsNull())
        return style;
    Debug::LogWarning(vx::String("Unable to find style '") + styleName + vx::String("' in skin '") + get_name() +
                      vx::String("' ") + EventTypeName(Event::CurrentType()));
    return error();
}

// Sets the skin and the default font together, so that styles resolved by name and the default
// font come from the same skin.
void GUISkin::MakeCurrent()
{
    current = vx::Ref<GUISkin>(this);
    GUIStyle::SetDefaultFont(m_Font);
}

std::vector<vx::Ref<GUIStyle>> GUISkin::GetEnumerator()
{
    if (styles == nullptr)
        BuildStyleCache();
    // Returns a copy of the list, so a rebuild during the caller's loop does not disturb it; the
    // styles themselves are shared.
    return styles->styles;
}

// Each conversion is a fresh lookup in the skin that is current at that moment. The result is not
// tied to the string, so a style converted under one skin stays that skin's style after another is
// made current.
vx::Ref<GUIStyle> GUIStyle::op_Implicit(const vx::String& str)
{
    if (!IsLive(GUISkin::current.Get()))
    {
        Debug::LogError(vx::String("Unable to use a named GUIStyle without a current skin. Most likely you need to "
                                   "move your GUIStyle initialization code to OnGUI"));
        return GUISkin::error();
    }
    return GUISkin::current->GetStyle(str);
}

// The stored fields are private and carry SerializeField.
VX_REGISTER_CLASS(GUISettings, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_CLASS_FLAGS(vx::kClassSerializable);
    // An attribute line names no field and belongs to the field registered just above it, so the
    // two must stay together.
    VX_FIELD(m_DoubleClickSelectsWord, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_TripleClickSelectsLine, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_CursorColor, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_CursorFlashSpeed, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_SelectionColor, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
}

VX_REGISTER_CLASS(GUISkin, "VexelEngine", vx::kEngineAssemblyName)
{
    // The name cache is left out of the registration: it is derived from these fields, and Apply
    // can rebuild it at any time.
    VX_FIELD(m_Font, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_box, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_button, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_toggle, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_label, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_textField, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_textArea, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_window, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_horizontalSlider, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_horizontalSliderThumb, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_verticalSlider, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_verticalSliderThumb, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_horizontalScrollbar, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_horizontalScrollbarThumb, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_horizontalScrollbarLeftButton, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_horizontalScrollbarRightButton, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_verticalScrollbar, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_verticalScrollbarThumb, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_verticalScrollbarUpButton, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_verticalScrollbarDownButton, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_ScrollView, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_CustomStyles, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_FIELD(m_Settings, vx::kFieldPrivate);
    VX_FIELD_ATTRIBUTE(SerializeField);
    VX_METHOD(OnEnable);
    VX_METHOD(Apply);
    VX_METHOD(FindStyle);
    VX_METHOD(GetStyle);
    VX_METHOD(MakeCurrent);
}
}
