// GUIContent: what a control shows (text, image, tooltip), with the shared
// empty content and the temporaries that controls given a bare string or
// texture fill instead of allocating a content per call.
#pragma once

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptString.h"
#include "ScriptAPI/VexelEngine/Object.h"

namespace VexelEngine
{
class GUIContent : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(GUIContent, vx::ScriptObject)

    GUIContent() = default;
    // A null text stays null.
    explicit GUIContent(const vx::String& text) : m_Text(text) {}
    // Copies text, image and tooltip; a null source raises the null-reference error.
    explicit GUIContent(const vx::Ref<GUIContent>& src);
    // Takes text, image and tooltip of src, as the copy would hold them; a
    // handle that already holds the same object keeps it uncounted again.
    void CopyFrom(const GUIContent& src);
    // The same, with text in place of src's text.
    void CopyFrom(const GUIContent& src, const vx::String& text);

    vx::String get_text() const { return m_Text; }
    void set_text(const vx::String& value) { m_Text = value; }
    const vx::Ref<Object>& image() const { return m_Image; }
    void set_image(const vx::Ref<Object>& value) { m_Image = value; }
    const vx::String& tooltip() const { return m_Tooltip; }
    void set_tooltip(const vx::String& value) { m_Tooltip = value; }

    // The shared empty content: the same object on every call.
    static const vx::Ref<GUIContent>& none();
    // The text temporary, refilled with the text; image and tooltip untouched.
    // Handed out by reference: every control given a bare string takes it,
    // and a handle made and dropped per control cost two count changes. The
    // text it gave up is kept counted aside (parked) and taken back without
    // count changes when asked for again, as the same screen does every event.
    static const vx::Ref<GUIContent>& Temp(const vx::String& text);
    // The image temporary, refilled with the texture.
    static const vx::Ref<GUIContent>& Temp(const vx::Ref<Object>& image);
    // Empties the temporaries' texts and images (tooltips stay); the text
    // temporary's string is parked.
    static void ClearStaticCache();
    // Whether the text temporary keeps this string parked, and letting go of
    // every parked string (for tests of their lifetimes).
    static bool IsTextParked(const vx::String& text);
    static void ReleaseParkedTexts();

    // The three temporaries, for tests of their contents.
    static const vx::Ref<GUIContent>& s_Text();
    static const vx::Ref<GUIContent>& s_Image();
    static const vx::Ref<GUIContent>& s_TextImage();

    vx::String m_Text = vx::String("");
    vx::Ref<Object> m_Image;
    vx::String m_Tooltip = vx::String("");
};
}
