// The text editor and GUI's text fields, which take their text from the
// on-screen keyboard only.
#include "ScriptAPI/VexelEngine/TextEditor.h"

#include <algorithm>

#include "ScriptAPI/VexelEngine/Event.h"

namespace VexelEngine
{
namespace
{
std::u16string Units(const vx::String& text) { return std::u16string(text.View()); }

vx::String Cut(const vx::String& text, int32_t maxLength)
{
    if (maxLength >= 0 && text.Length() > maxLength)
        return vx::String(Units(text).substr(0, size_t(maxLength)));
    return text;
}
}

TextEditor::TextEditor() : content(vx::New<GUIContent>()), style(GUIStyle::none()), scrollOffset(0.0f, 0.0f) {}

vx::String TextEditor::text() const { return content->m_Text.IsNull() ? vx::String("") : content->m_Text; }
void TextEditor::set_text(const vx::String& value) { content->m_Text = value; }

void TextEditor::ClearCursorPos()
{
    hasHorizontalCursorPos = false;
    m_iAltCursorPos = -1;
}

void TextEditor::OnFocus()
{
    if (multiline)
        pos = selectPos = 0;
    else
        SelectAll();
    m_HasFocus = true;
}

void TextEditor::OnLostFocus()
{
    m_HasFocus = false;
    scrollOffset = Vector2(0.0f, 0.0f);
}

void TextEditor::SelectAll()
{
    pos = 0;
    selectPos = text().Length();
    ClearCursorPos();
}

bool TextEditor::DeleteSelection()
{
    const std::u16string units = Units(text());
    const int32_t length = int32_t(units.size());
    // Scripts may set both anywhere: outside the text they count as its
    // nearest end.
    pos = std::clamp(pos, 0, length);
    selectPos = std::clamp(selectPos, 0, length);
    if (pos == selectPos)
        return false;
    if (pos < selectPos)
    {
        set_text(vx::String(units.substr(0, size_t(pos)) + units.substr(size_t(selectPos))));
        selectPos = pos;
    }
    else
    {
        set_text(vx::String(units.substr(0, size_t(selectPos)) + units.substr(size_t(pos))));
        pos = selectPos;
    }
    ClearCursorPos();
    return true;
}

void TextEditor::ReplaceSelection(const vx::String& replace)
{
    DeleteSelection();
    std::u16string units = Units(text());
    const std::u16string inserted = Units(replace);
    units.insert(size_t(std::clamp(pos, 0, int32_t(units.size()))), inserted);
    set_text(vx::String(units));
    selectPos = pos = pos + int32_t(inserted.size());
    ClearCursorPos();
    UpdateScrollOffset();
    m_TextHeightPotentiallyChanged = true;
}

void TextEditor::UpdateScrollOffset()
{
    RectOffset& padding = *style->padding();
    const Rect inner = padding.Remove(position);
    graphicalCursorPos =
        style->GetCursorPixelPosition(Rect(0.0f, 0.0f, position.width(), position.height()), content, pos);
    const float contentWidth = style->CalcSize(content).x;
    const float contentHeight = style->CalcHeight(content, position.width());
    const Vector2 cursor = graphicalCursorPos;
    if (contentWidth < position.width())
        scrollOffset.x = 0.0f;
    else
    {
        if (cursor.x + 1.0f > scrollOffset.x + inner.width())
            scrollOffset.x = cursor.x - inner.width();
        if (cursor.x < scrollOffset.x + float(padding.left()))
            scrollOffset.x = cursor.x - float(padding.left());
    }
    if (contentHeight < inner.height())
        scrollOffset.y = 0.0f;
    else
    {
        const float lineHeight = style->lineHeight();
        if (cursor.y + lineHeight > scrollOffset.y + inner.height() + float(padding.top()))
            scrollOffset.y = cursor.y - inner.height() - float(padding.top()) + lineHeight;
        if (cursor.y < scrollOffset.y + float(padding.top()))
            scrollOffset.y = cursor.y - float(padding.top());
    }
    if (scrollOffset.y > 0.0f && contentHeight - scrollOffset.y < inner.height())
        scrollOffset.y = contentHeight - inner.height() - float(padding.top()) - float(padding.bottom());
    if (scrollOffset.y < 0.0f)
        scrollOffset.y = 0.0f;
}

void TextEditor::UpdateScrollOffsetIfNeeded()
{
    if (!m_TextHeightPotentiallyChanged)
        return;
    UpdateScrollOffset();
    m_TextHeightPotentiallyChanged = false;
}

void TextEditor::SaveBackup()
{
    oldText = text();
    oldPos = pos;
    oldSelectPos = selectPos;
}

void TextEditor::Copy()
{
    if (pos == selectPos || isPasswordField)
        return;
    const std::u16string units = Units(text());
    // The part of the selection inside the text, as DeleteSelection takes it.
    const int32_t length = int32_t(units.size());
    const int32_t from = std::clamp(std::min(pos, selectPos), 0, length);
    const int32_t to = std::clamp(std::max(pos, selectPos), 0, length);
    if (from == to)
        return;
    GUIUtility::set_systemCopyBuffer(vx::String(units.substr(size_t(from), size_t(to - from))));
}

bool TextEditor::Paste()
{
    const vx::String buffer = GUIUtility::systemCopyBuffer();
    if (buffer.Length() == 0)
        return false;
    ReplaceSelection(buffer);
    return true;
}

void TextEditor::ClampPos()
{
    const int32_t keyboard = GUIUtility::keyboardControl();
    if (m_HasFocus && controlID != keyboard)
        OnLostFocus();
    if (!m_HasFocus && controlID == keyboard)
        OnFocus();
    const int32_t length = text().Length();
    pos = std::clamp(pos, 0, length);
    selectPos = std::clamp(selectPos, 0, length);
    if (m_iAltCursorPos > length)
        m_iAltCursorPos = length;
}

// ---- GUI text fields -------------------------------------------------------------

vx::String GUI::TextField(Rect position, const vx::String& text)
{
    const vx::Ref<GUIContent> content = GUIContent::Temp(text);
    const int32_t id = GUIUtility::GetControlID(FocusType_Keyboard, position);
    DoTextField(position, id, content, false, -1, skin()->textField(), vx::String(), 0);
    return content->get_text();
}

namespace
{
void HandleTextFieldEventForTouchscreen(Rect position, int32_t id, const vx::Ref<GUIContent>& content,
                                        bool multiline, int32_t maxLength, const vx::Ref<GUIStyle>& style,
                                        const vx::String& secureText, char16_t maskChar,
                                        const vx::Ref<TextEditor>& editor)
{
    const vx::Ref<Event>& event = Event::current();
    switch (event->type())
    {
    case EventType_MouseDown:
        if (!position.Contains(event->mousePosition()))
            return;
        GUIUtility::set_hotControl(id);
        if (GUI::hotTextField != -1 && GUI::hotTextField != id)
            GUIStateObjects::GetStateObject<TextEditor>(GUI::hotTextField)->keyboardOnScreen = nullptr;
        GUI::hotTextField = id;
        if (GUIUtility::keyboardControl() != id)
            GUIUtility::set_keyboardControl(id);
        editor->keyboardOnScreen =
            TouchScreenKeyboard::Open(!secureText.IsNull() ? secureText : content->get_text(),
                                      TouchScreenKeyboardType_Default, true, multiline, !secureText.IsNull());
        event->Use();
        return;
    case EventType_Repaint:
    {
        if (!editor->keyboardOnScreen.IsNull())
        {
            content->set_text(Cut(editor->keyboardOnScreen->text(), maxLength));
            if (editor->keyboardOnScreen->done())
            {
                editor->keyboardOnScreen = nullptr;
                GUI::set_changed(true);
            }
        }
        const vx::String clear = content->get_text();
        if (!secureText.IsNull())
            content->set_text(GUI::PasswordFieldGetStrToShow(clear, maskChar));
        style->Draw(position, content, id, false);
        content->set_text(clear);
        return;
    }
    default:
        return;
    }
}
}

void GUI::DoTextField(Rect position, int32_t id, const vx::Ref<GUIContent>& content, bool multiline,
                      int32_t maxLength, const vx::Ref<GUIStyle>& style, const vx::String& secureText,
                      char16_t maskChar)
{
    // A null text reads as empty: the editor measures its length every call.
    if (content->m_Text.IsNull())
        content->m_Text = vx::String("");
    content->set_text(Cut(content->get_text(), maxLength));
    GUIUtility::CheckOnGUI();
    vx::Ref<TextEditor> editor = GUIStateObjects::GetStateObject<TextEditor>(id);
    editor->set_text(content->get_text());
    editor->SaveBackup();
    editor->position = position;
    editor->style = style;
    editor->multiline = multiline;
    editor->controlID = id;
    editor->ClampPos();
    if (GUIUtility::keyboardControl() == id && Event::CurrentType() != EventType_Layout)
        editor->UpdateScrollOffsetIfNeeded();
    HandleTextFieldEventForTouchscreen(position, id, content, multiline, maxLength, style, secureText, maskChar,
                                       editor);
}

vx::String GUI::PasswordFieldGetStrToShow(const vx::String& password, char16_t maskChar)
{
    const EventType type = Event::CurrentType();
    if (type == EventType_Repaint || type == EventType_MouseDown)
        return vx::String(std::u16string(size_t(password.Length()), maskChar));
    return password;
}

VX_REGISTER_CLASS(TextEditor, "VexelEngine", vx::kEngineAssemblyName)
{
    VX_FIELD(keyboardOnScreen);
    VX_FIELD(pos);
    VX_FIELD(selectPos);
    VX_FIELD(controlID);
    VX_FIELD(content);
    VX_FIELD(style);
    VX_FIELD(position);
    VX_FIELD(multiline);
    VX_FIELD(isPasswordField);
    VX_FIELD(scrollOffset);
    VX_FIELD(graphicalCursorPos);
    VX_METHOD(SelectAll);
    VX_METHOD(DeleteSelection);
    VX_METHOD(ReplaceSelection);
    VX_METHOD(Copy);
    VX_METHOD(Paste);
}
}
