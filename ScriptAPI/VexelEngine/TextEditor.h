// TextEditor: a text field's state, kept by its control id: the field's
// copy of the text, cursor and selection, focus, scroll offset and the
// on-screen keyboard it follows; with selection, deletion, insertion and
// copy and paste against the engine's copy buffer.
#pragma once

#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/TouchScreenKeyboard.h"

namespace VexelEngine
{
class TextEditor : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(TextEditor, vx::ScriptObject)

    TextEditor();

    void ClearCursorPos();
    void OnFocus();
    void OnLostFocus();
    void SelectAll();
    bool DeleteSelection();
    void ReplaceSelection(const vx::String& replace);
    void UpdateScrollOffset();
    void UpdateScrollOffsetIfNeeded();
    void SaveBackup();
    void Copy();
    bool Paste();
    void ClampPos();

    // The editor's text (its content's); null reads as empty.
    vx::String text() const;
    void set_text(const vx::String& value);

    vx::Ref<TouchScreenKeyboard> keyboardOnScreen;
    int32_t pos = 0;
    int32_t selectPos = 0;
    int32_t controlID = 0;
    vx::Ref<GUIContent> content;
    vx::Ref<GUIStyle> style;
    Rect position;
    bool multiline = false;
    bool hasHorizontalCursorPos = false;
    bool isPasswordField = false;
    bool m_HasFocus = false;
    Vector2 scrollOffset;
    bool m_TextHeightPotentiallyChanged = false;
    Vector2 graphicalCursorPos;
    int32_t m_iAltCursorPos = -1;
    vx::String oldText;
    int32_t oldPos = 0;
    int32_t oldSelectPos = 0;
};
}
