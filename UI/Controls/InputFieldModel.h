// The input field's string and selection and what edits them: the
// content-type presets, the per-character validation rules, one key's
// handling, insert, delete, backspace, paste and the caret moves by
// character, word and text end. What needs the component (its events, its
// label, the clipboard, the font, the on-screen keyboard, the platform)
// comes through InputFieldHost, so the rules run, and are tested, without
// a canvas.
//
// Indices are UTF-16 units. A surrogate pair is never split: backspace,
// forward delete and the one-character moves take a pair as one character,
// and a typed half that would stand alone (a high half with no room left
// for its low half, a low half with no high half before it) is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "ScriptAPI/VexelEngine/TouchScreenKeyboard.h"

namespace VexelEngine::UI
{
enum class ContentType : int32_t
{
    Standard = 0,
    Autocorrected = 1,
    IntegerNumber = 2,
    DecimalNumber = 3,
    Alphanumeric = 4,
    Name = 5,
    EmailAddress = 6,
    Password = 7,
    Pin = 8,
    Custom = 9,
};
enum class InputType : int32_t
{
    Standard = 0,
    AutoCorrect = 1,
    Password = 2,
};
enum class CharacterValidation : int32_t
{
    None = 0,
    Integer = 1,
    Decimal = 2,
    Alphanumeric = 3,
    Name = 4,
    EmailAddress = 5,
};
enum class LineType : int32_t
{
    SingleLine = 0,
    MultiLineSubmit = 1,
    MultiLineNewline = 2,
};
enum class EditState : int32_t
{
    Continue = 0,
    Finish = 1,
};
VX_SCRIPT_ENUM(ContentType)
VX_SCRIPT_ENUM(InputType)
VX_SCRIPT_ENUM(CharacterValidation)
VX_SCRIPT_ENUM(LineType)
VX_SCRIPT_ENUM(EditState)

// The field's own generated text, as the line moves read it: each
// character's cursor x and each line's first character index.
struct InputFieldLines
{
    std::vector<float> cursorX;
    std::vector<int32_t> lineStart;
    int32_t characterCountVisible = 0;
};

// What the editing rules ask of the component that owns them.
class InputFieldHost
{
public:
    virtual ~InputFieldHost() = default;
    // The length of the input method's composition string.
    virtual int32_t CompositionLength() { return 0; }
    // No on-screen keyboard: typed characters edit the string in place.
    virtual bool InPlaceEditing() { return true; }
    // The component is enabled (a disabled one validates nothing).
    virtual bool ValidationEnabled() { return true; }
    // The script filter, when one is set: replaces Validate.
    virtual bool HasValidateCallback() { return false; }
    virtual char16_t ValidateCallback(const std::u16string& text, int32_t charIndex, char16_t addedChar);
    // The font has a glyph for c (tab and line feed are always valid).
    virtual bool FontHasCharacter(char16_t) { return true; }
    virtual void SendOnValueChanged() {}
    virtual void UpdateLabel() {}
    virtual std::u16string GetClipboard() { return std::u16string(); }
    virtual void SetClipboard(const std::u16string&) {}
    // The whole (masked) string as generated for the label; null before
    // the first generation.
    virtual const InputFieldLines* GeneratedLines() { return nullptr; }
    // Application.platform: the Mac platforms take Command for Control.
    virtual int32_t Platform() { return 8; }
};

// The field's values that the rules read and the content types preset.
struct InputFieldSettings
{
    ContentType contentType = ContentType::Standard;
    InputType inputType = InputType::Standard;
    TouchScreenKeyboardType keyboardType = TouchScreenKeyboardType_Default;
    LineType lineType = LineType::SingleLine;
    CharacterValidation characterValidation = CharacterValidation::None;
    int32_t characterLimit = 0;

    bool multiLine() const { return lineType != LineType::SingleLine; }
    // Presets the four fields of contentType, leaving a dash's alone.
    void EnforceContentType();
};

class InputFieldModel
{
public:
    // Key codes and modifier bits of the GUI event layer.
    enum : int32_t
    {
        kKeyBackspace = 8,
        kKeyReturn = 13,
        kKeyEscape = 27,
        kKeyA = 97,
        kKeyC = 99,
        kKeyV = 118,
        kKeyX = 120,
        kKeyDelete = 127,
        kKeyKeypadEnter = 271,
        kKeyUpArrow = 273,
        kKeyDownArrow = 274,
        kKeyRightArrow = 275,
        kKeyLeftArrow = 276,
        kKeyHome = 278,
        kKeyEnd = 279,
        kModShift = 1,
        kModControl = 2,
        kModAlt = 4,
        kModCommand = 8,
    };

    explicit InputFieldModel(InputFieldHost& host) : settings(m_OwnSettings), m_Host(host) {}
    // Over settings the owner keeps, where they are stored with it.
    InputFieldModel(InputFieldHost& host, InputFieldSettings& ownerSettings) : settings(ownerSettings), m_Host(host) {}
    InputFieldModel(const InputFieldModel&) = delete;
    InputFieldModel& operator=(const InputFieldModel&) = delete;

    InputFieldSettings& settings;
    std::u16string m_Text;
    int32_t m_CaretPosition = 0;
    int32_t m_CaretSelectPosition = 0;
    bool m_WasCanceled = false;

    // The character to insert at pos of text, or 0 to refuse it.
    char16_t Validate(const std::u16string& text, int32_t pos, char16_t ch) const;
    bool IsValidChar(char16_t c) const;

    int32_t caretPositionInternal() const { return m_CaretPosition + m_Host.CompositionLength(); }
    void set_caretPositionInternal(int32_t value);
    int32_t caretSelectPositionInternal() const { return m_CaretSelectPosition + m_Host.CompositionLength(); }
    void set_caretSelectPositionInternal(int32_t value);
    int32_t get_caretPosition() const { return caretSelectPositionInternal(); }
    void set_caretPosition(int32_t value);
    int32_t get_selectionAnchorPosition() const { return caretPositionInternal(); }
    void set_selectionAnchorPosition(int32_t value);
    int32_t get_selectionFocusPosition() const { return caretSelectPositionInternal(); }
    void set_selectionFocusPosition(int32_t value);
    void ClampPos(int32_t& pos) const;

    // One key: the table of editing keys, else a typed character.
    EditState KeyPressed(int32_t keyCode, int32_t modifiers, char16_t character);
    void SelectAll();
    void Append(const std::u16string& input);
    void Append(char16_t input);
    std::u16string GetSelectedString() const;
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    void MoveLeft(bool shift, bool ctrl);
    void MoveRight(bool shift, bool ctrl);
    void MoveUp(bool shift) { MoveUp(shift, true); }
    void MoveDown(bool shift) { MoveDown(shift, true); }
    void MoveUp(bool shift, bool goToFirstChar);
    void MoveDown(bool shift, bool goToLastChar);
    int32_t DetermineCharacterLine(int32_t charPos, const InputFieldLines& generator) const;
    int32_t LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar) const;
    int32_t LineDownCharacterPosition(int32_t originalPos, bool goToLastChar) const;
    static int32_t GetLineStartPosition(const InputFieldLines& gen, int32_t line);
    static int32_t GetLineEndPosition(const InputFieldLines& gen, int32_t line);

    void Delete();
    void Backspace();
    void ForwardSpace();
    void Insert(char16_t c);
    int32_t FindtNextWordBegin() const;
    int32_t FindtPrevWordBegin() const;

private:
    bool hasSelection() const { return caretPositionInternal() != caretSelectPositionInternal(); }
    int32_t length() const { return static_cast<int32_t>(m_Text.size()); }
    void SendOnValueChangedAndUpdateLabel();

    InputFieldHost& m_Host;
    InputFieldSettings m_OwnSettings;
};
}
