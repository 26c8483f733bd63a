// The input field's editing rules: content types, validation, keys, edits
// and caret moves (see InputFieldModel.h for the surrogate-pair rule).
#include "UI/Controls/InputFieldModel.h"

#include <algorithm>

#include "UI/EventSystems/EventData.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

namespace VexelEngine::UI
{
namespace
{
constexpr char16_t kSeparators[] = {u' ', u'.', u','};
constexpr std::u16string_view kEmailSpecialCharacters = u"!#$%&'*+-/=?^_`{|}~";

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

// Letters and their cases for the name rule: ASCII and Latin-1's letters
// (the culture-independent mapping; ß and ÿ have no upper case there).
bool IsUpperLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7); }
bool IsLowerLetter(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7) || c == 0xAA || c == 0xB5 || c == 0xBA;
}
char16_t ToUpperLetter(char16_t c)
{
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char16_t>(c - 32);
    return c;
}
char16_t ToLowerLetter(char16_t c)
{
    if (IsUpperLetter(c))
        return static_cast<char16_t>(c + 32);
    return c;
}

bool IsSeparator(char16_t c) { return std::find(std::begin(kSeparators), std::end(kSeparators), c) != std::end(kSeparators); }

// The characters around pos that the name and e-mail rules look at.
void Neighbours(const std::u16string& text, int32_t pos, char16_t& reference, char16_t& following)
{
    if (text.empty())
    {
        reference = u' ';
        following = u'\n';
        return;
    }
    const int32_t last = static_cast<int32_t>(text.size()) - 1;
    reference = text[static_cast<size_t>(std::clamp(pos, 0, last))];
    following = text[static_cast<size_t>(std::clamp(pos + 1, 0, last))];
}
}

char16_t InputFieldHost::ValidateCallback(const std::u16string&, int32_t, char16_t addedChar) { return addedChar; }

void InputFieldSettings::EnforceContentType()
{
    struct Preset
    {
        bool setsLine;
        InputType input;
        TouchScreenKeyboardType keyboard;
        CharacterValidation validation;
    };
    using V = CharacterValidation;
    static constexpr Preset kPresets[] = {
        {false, InputType::Standard, TouchScreenKeyboardType_Default, V::None},                       // Standard
        {false, InputType::AutoCorrect, TouchScreenKeyboardType_Default, V::None},                    // Autocorrected
        {true, InputType::Standard, TouchScreenKeyboardType_NumberPad, V::Integer},                   // IntegerNumber
        {true, InputType::Standard, TouchScreenKeyboardType_NumbersAndPunctuation, V::Decimal},       // DecimalNumber
        {true, InputType::Standard, TouchScreenKeyboardType_ASCIICapable, V::Alphanumeric},           // Alphanumeric
        {true, InputType::Standard, TouchScreenKeyboardType_Default, V::Name},                        // Name
        {true, InputType::Standard, TouchScreenKeyboardType_EmailAddress, V::EmailAddress},           // EmailAddress
        {true, InputType::Password, TouchScreenKeyboardType_Default, V::None},                        // Password
        {true, InputType::Password, TouchScreenKeyboardType_NumberPad, V::Integer},                   // Pin
    };
    const int32_t index = static_cast<int32_t>(contentType);
    if (index < 0 || index >= static_cast<int32_t>(std::size(kPresets)))
        return;  // Custom (or a value no preset has) leaves everything
    const Preset& preset = kPresets[index];
    if (preset.setsLine)
        lineType = LineType::SingleLine;
    inputType = preset.input;
    keyboardType = preset.keyboard;
    characterValidation = preset.validation;
}

char16_t InputFieldModel::Validate(const std::u16string& text, int32_t pos, char16_t ch) const
{
    const CharacterValidation validation = settings.characterValidation;
    if (validation == CharacterValidation::None || !m_Host.ValidationEnabled())
        return ch;
    switch (validation)
    {
        case CharacterValidation::Integer:
        case CharacterValidation::Decimal:
        {
            if (pos == 0 && !text.empty() && text[0] == u'-')
                return 0;
            if (IsDigit(ch) || (ch == u'-' && pos == 0))
                return ch;
            if (validation == CharacterValidation::Decimal && ch == u'.' && text.find(u'.') == std::u16string::npos)
                return ch;
            return 0;
        }
        case CharacterValidation::Alphanumeric:
            return IsAsciiLetter(ch) || IsDigit(ch) ? ch : 0;
        case CharacterValidation::Name:
        {
            char16_t reference, following;
            Neighbours(text, pos, reference, following);
            if (IsUpperLetter(ch) || IsLowerLetter(ch))
            {
                if (IsLowerLetter(ch) && reference == u' ')
                    return ToUpperLetter(ch);
                if (IsUpperLetter(ch) && reference != u' ' && reference != u'\'')
                    return ToLowerLetter(ch);
                return ch;
            }
            if (ch == u'\'')
            {
                if (reference == u' ' || reference == u'\'' || following == u'\'' ||
                    text.find(u'\'') != std::u16string::npos)
                    return 0;
                return ch;
            }
            if (ch == u' ')
            {
                if (reference == u' ' || reference == u'\'' || following == u' ' || following == u'\'')
                    return 0;
                return ch;
            }
            return 0;
        }
        case CharacterValidation::EmailAddress:
        {
            if (IsAsciiLetter(ch) || IsDigit(ch))
                return ch;
            if (ch == u'@' && text.find(u'@') == std::u16string::npos)
                return ch;
            if (kEmailSpecialCharacters.find(ch) != std::u16string_view::npos)
                return ch;
            if (ch == u'.')
            {
                char16_t reference, following;
                Neighbours(text, pos, reference, following);
                return reference != u'.' && following != u'.' ? ch : 0;
            }
            return 0;
        }
        default:
            return 0;
    }
}

bool InputFieldModel::IsValidChar(char16_t c) const
{
    if (c == 127)
        return false;
    if (c == u'\t' || c == u'\n')
        return true;
    return m_Host.FontHasCharacter(c);
}

void InputFieldModel::ClampPos(int32_t& pos) const { pos = std::clamp(pos, 0, length()); }

void InputFieldModel::set_caretPositionInternal(int32_t value)
{
    m_CaretPosition = value;
    ClampPos(m_CaretPosition);
}

void InputFieldModel::set_caretSelectPositionInternal(int32_t value)
{
    m_CaretSelectPosition = value;
    ClampPos(m_CaretSelectPosition);
}

void InputFieldModel::set_caretPosition(int32_t value)
{
    set_selectionAnchorPosition(value);
    set_selectionFocusPosition(value);
}

void InputFieldModel::set_selectionAnchorPosition(int32_t value)
{
    if (m_Host.CompositionLength() != 0)
        return;
    set_caretPositionInternal(value);
}

void InputFieldModel::set_selectionFocusPosition(int32_t value)
{
    if (m_Host.CompositionLength() != 0)
        return;
    set_caretSelectPositionInternal(value);
}

void InputFieldModel::SendOnValueChangedAndUpdateLabel()
{
    m_Host.SendOnValueChanged();
    m_Host.UpdateLabel();
}

EditState InputFieldModel::KeyPressed(int32_t keyCode, int32_t modifiers, char16_t character)
{
    const int32_t platform = m_Host.Platform();
    const bool mac = platform == 0 || platform == 1 || platform == 3;
    const bool ctrl = (modifiers & (mac ? kModCommand : kModControl)) != 0;
    const bool shift = (modifiers & kModShift) != 0;
    const bool alt = (modifiers & kModAlt) != 0;
    const bool ctrlOnly = ctrl && !alt && !shift;

    switch (keyCode)
    {
        case kKeyBackspace: Backspace(); return EditState::Continue;
        case kKeyDelete: ForwardSpace(); return EditState::Continue;
        case kKeyHome: MoveTextStart(shift); return EditState::Continue;
        case kKeyEnd: MoveTextEnd(shift); return EditState::Continue;
        case kKeyLeftArrow: MoveLeft(shift, ctrl); return EditState::Continue;
        case kKeyRightArrow: MoveRight(shift, ctrl); return EditState::Continue;
        case kKeyUpArrow: MoveUp(shift); return EditState::Continue;
        case kKeyDownArrow: MoveDown(shift); return EditState::Continue;
        case kKeyEscape: m_WasCanceled = true; return EditState::Finish;
        case kKeyA:
            if (ctrlOnly)
            {
                SelectAll();
                return EditState::Continue;
            }
            break;
        case kKeyC:
            if (ctrlOnly)
            {
                m_Host.SetClipboard(GetSelectedString());
                return EditState::Continue;
            }
            break;
        case kKeyV:
            if (ctrlOnly)
            {
                Append(m_Host.GetClipboard());
                return EditState::Continue;
            }
            break;
        case kKeyX:
            if (ctrlOnly)
            {
                m_Host.SetClipboard(GetSelectedString());
                Delete();
                SendOnValueChangedAndUpdateLabel();
                return EditState::Continue;
            }
            break;
        case kKeyReturn:
        case kKeyKeypadEnter:
            if (settings.lineType != LineType::MultiLineNewline)
                return EditState::Finish;
            break;
        default: break;
    }

    if (!settings.multiLine() && character == u'\t')
        return EditState::Continue;
    char16_t c = character;
    if (c == u'\r' || c == 3)
        c = u'\n';
    if (IsValidChar(c))
        Append(c);
    if (c == 0 && m_Host.CompositionLength() != 0)
        m_Host.UpdateLabel();
    return EditState::Continue;
}

void InputFieldModel::SelectAll()
{
    set_caretPositionInternal(length());
    set_caretSelectPositionInternal(0);
}

void InputFieldModel::Append(const std::u16string& input)
{
    if (!m_Host.InPlaceEditing())
        return;
    for (char16_t c : input)
    {
        if (c >= u' ')
            Append(c);
    }
}

void InputFieldModel::Append(char16_t input)
{
    if (!m_Host.InPlaceEditing())
        return;
    if (m_Host.HasValidateCallback())
        input = m_Host.ValidateCallback(m_Text, caretPositionInternal(), input);
    else if (settings.characterValidation != CharacterValidation::None)
        input = Validate(m_Text, caretPositionInternal(), input);
    if (input == 0)
        return;
    Insert(input);
}

std::u16string InputFieldModel::GetSelectedString() const
{
    if (!hasSelection())
        return std::u16string();
    const int32_t from = std::min(caretPositionInternal(), caretSelectPositionInternal());
    const int32_t to = std::max(caretPositionInternal(), caretSelectPositionInternal());
    const int32_t start = std::clamp(from, 0, length());
    return m_Text.substr(static_cast<size_t>(start), static_cast<size_t>(std::clamp(to, start, length()) - start));
}

void InputFieldModel::Delete()
{
    if (caretPositionInternal() == caretSelectPositionInternal())
        return;
    const int32_t from = std::clamp(std::min(caretPositionInternal(), caretSelectPositionInternal()), 0, length());
    const int32_t to = std::clamp(std::max(caretPositionInternal(), caretSelectPositionInternal()), from, length());
    m_Text.erase(static_cast<size_t>(from), static_cast<size_t>(to - from));
    if (caretPositionInternal() < caretSelectPositionInternal())
        set_caretSelectPositionInternal(caretPositionInternal());
    else
        set_caretPositionInternal(caretSelectPositionInternal());
}

void InputFieldModel::Backspace()
{
    if (hasSelection())
    {
        Delete();
    }
    else
    {
        const int32_t caret = std::min(caretPositionInternal(), length());
        if (caret <= 0)
            return;
        const int32_t width =
            caret >= 2 && IsLowSurrogate(m_Text[static_cast<size_t>(caret - 1)]) &&
                    IsHighSurrogate(m_Text[static_cast<size_t>(caret - 2)])
                ? 2
                : 1;
        m_Text.erase(static_cast<size_t>(caret - width), static_cast<size_t>(width));
        set_caretSelectPositionInternal(caretPositionInternal() - width);
        set_caretPositionInternal(caretSelectPositionInternal());
    }
    SendOnValueChangedAndUpdateLabel();
}

void InputFieldModel::ForwardSpace()
{
    if (hasSelection())
    {
        Delete();
    }
    else
    {
        const int32_t caret = caretPositionInternal();
        if (caret < 0 || caret >= length())
            return;
        const int32_t width = caret + 1 < length() && IsHighSurrogate(m_Text[static_cast<size_t>(caret)]) &&
                                      IsLowSurrogate(m_Text[static_cast<size_t>(caret + 1)])
                                  ? 2
                                  : 1;
        m_Text.erase(static_cast<size_t>(caret), static_cast<size_t>(width));
    }
    SendOnValueChangedAndUpdateLabel();
}

void InputFieldModel::Insert(char16_t c)
{
    Delete();
    const int32_t limit = settings.characterLimit;
    if (limit > 0 && length() >= limit)
        return;
    const int32_t at = std::clamp(m_CaretPosition, 0, length());
    // Half a pair alone would be a damaged string.
    if (IsHighSurrogate(c) && limit > 0 && length() + 2 > limit)
        return;
    if (IsLowSurrogate(c) && (at == 0 || !IsHighSurrogate(m_Text[static_cast<size_t>(at - 1)]) ||
                              (at < length() && IsLowSurrogate(m_Text[static_cast<size_t>(at)]))))
        return;
    const int32_t previous = caretPositionInternal();
    m_Text.insert(static_cast<size_t>(at), 1, c);
    set_caretSelectPositionInternal(previous + 1);
    set_caretPositionInternal(previous + 1);
    m_Host.SendOnValueChanged();
}

void InputFieldModel::MoveTextStart(bool shift)
{
    if (shift)
    {
        set_caretSelectPositionInternal(0);
    }
    else
    {
        set_caretPositionInternal(0);
        set_caretSelectPositionInternal(caretPositionInternal());
    }
    m_Host.UpdateLabel();
}

void InputFieldModel::MoveTextEnd(bool shift)
{
    if (shift)
    {
        set_caretSelectPositionInternal(length());
    }
    else
    {
        set_caretPositionInternal(length());
        set_caretSelectPositionInternal(caretPositionInternal());
    }
    m_Host.UpdateLabel();
}

void InputFieldModel::MoveLeft(bool shift, bool ctrl)
{
    if (hasSelection() && !shift)
    {
        const int32_t start = std::min(caretPositionInternal(), caretSelectPositionInternal());
        set_caretPositionInternal(start);
        set_caretSelectPositionInternal(start);
        return;
    }
    int32_t target;
    if (ctrl)
    {
        target = FindtPrevWordBegin();
    }
    else
    {
        const int32_t focus = caretSelectPositionInternal();
        const bool pairBefore = focus >= 2 && focus <= length() &&
                                IsLowSurrogate(m_Text[static_cast<size_t>(focus - 1)]) &&
                                IsHighSurrogate(m_Text[static_cast<size_t>(focus - 2)]);
        target = focus - (pairBefore ? 2 : 1);
    }
    if (!shift)
        set_caretPositionInternal(target);
    set_caretSelectPositionInternal(target);
}

void InputFieldModel::MoveRight(bool shift, bool ctrl)
{
    if (hasSelection() && !shift)
    {
        const int32_t end = std::max(caretPositionInternal(), caretSelectPositionInternal());
        set_caretPositionInternal(end);
        set_caretSelectPositionInternal(end);
        return;
    }
    int32_t target;
    if (ctrl)
    {
        target = FindtNextWordBegin();
    }
    else
    {
        const int32_t focus = caretSelectPositionInternal();
        const bool pairAfter = focus >= 0 && focus + 1 < length() &&
                               IsHighSurrogate(m_Text[static_cast<size_t>(focus)]) &&
                               IsLowSurrogate(m_Text[static_cast<size_t>(focus + 1)]);
        target = focus + (pairAfter ? 2 : 1);
    }
    if (!shift)
        set_caretPositionInternal(target);
    set_caretSelectPositionInternal(target);
}

void InputFieldModel::MoveUp(bool shift, bool goToFirstChar)
{
    if (hasSelection() && !shift)
    {
        const int32_t start = std::min(caretPositionInternal(), caretSelectPositionInternal());
        set_caretPositionInternal(start);
        set_caretSelectPositionInternal(start);
    }
    const int32_t target =
        settings.multiLine() ? LineUpCharacterPosition(caretSelectPositionInternal(), goToFirstChar) : 0;
    if (!shift)
        set_caretPositionInternal(target);
    set_caretSelectPositionInternal(target);
}

void InputFieldModel::MoveDown(bool shift, bool goToLastChar)
{
    if (hasSelection() && !shift)
    {
        const int32_t end = std::max(caretPositionInternal(), caretSelectPositionInternal());
        set_caretPositionInternal(end);
        set_caretSelectPositionInternal(end);
    }
    const int32_t target =
        settings.multiLine() ? LineDownCharacterPosition(caretSelectPositionInternal(), goToLastChar) : length();
    set_caretSelectPositionInternal(target);
    if (!shift)
        set_caretPositionInternal(target);
}

int32_t InputFieldModel::FindtNextWordBegin() const
{
    const int32_t from = caretSelectPositionInternal() + 1;
    if (from >= length())
        return length();
    for (int32_t i = std::max(from, 0); i < length(); ++i)
        if (IsSeparator(m_Text[static_cast<size_t>(i)]))
            return i + 1;
    return length();
}

int32_t InputFieldModel::FindtPrevWordBegin() const
{
    const int32_t from = caretSelectPositionInternal() - 2;
    if (from < 0)
        return 0;
    for (int32_t i = std::min(from, length() - 1); i >= 0; --i)
        if (IsSeparator(m_Text[static_cast<size_t>(i)]))
            return i + 1;
    return 0;
}

int32_t InputFieldModel::GetLineStartPosition(const InputFieldLines& gen, int32_t line)
{
    if (gen.lineStart.empty())
        return 0;
    line = std::clamp(line, 0, static_cast<int32_t>(gen.lineStart.size()) - 1);
    return gen.lineStart[static_cast<size_t>(line)];
}

int32_t InputFieldModel::GetLineEndPosition(const InputFieldLines& gen, int32_t line)
{
    line = std::max(line, 0);
    if (line + 1 < static_cast<int32_t>(gen.lineStart.size()))
        return gen.lineStart[static_cast<size_t>(line + 1)];
    return gen.characterCountVisible;
}

int32_t InputFieldModel::DetermineCharacterLine(int32_t charPos, const InputFieldLines& generator) const
{
    if (!settings.multiLine())
        return 0;
    const int32_t lines = static_cast<int32_t>(generator.lineStart.size());
    for (int32_t i = 0; i < lines - 1; ++i)
        if (generator.lineStart[static_cast<size_t>(i + 1)] > charPos)
            return i;
    return std::max(lines - 1, 0);
}

int32_t InputFieldModel::LineUpCharacterPosition(int32_t originalPos, bool goToFirstChar) const
{
    const InputFieldLines* gen = m_Host.GeneratedLines();
    // Before the first generation there is no line to go to.
    if (gen == nullptr || originalPos < 0 || originalPos >= gen->characterCountVisible ||
        originalPos >= static_cast<int32_t>(gen->cursorX.size()))
        return 0;
    const float originX = gen->cursorX[static_cast<size_t>(originalPos)];
    const int32_t originLine = DetermineCharacterLine(originalPos, *gen);
    if (originLine <= 0)
        return goToFirstChar ? 0 : originalPos;
    const int32_t endIndex = gen->lineStart[static_cast<size_t>(originLine)] - 1;
    for (int32_t i = gen->lineStart[static_cast<size_t>(originLine - 1)]; i < endIndex; ++i)
        if (i < static_cast<int32_t>(gen->cursorX.size()) && gen->cursorX[static_cast<size_t>(i)] >= originX)
            return i;
    return endIndex;
}

int32_t InputFieldModel::LineDownCharacterPosition(int32_t originalPos, bool goToLastChar) const
{
    const InputFieldLines* gen = m_Host.GeneratedLines();
    if (gen == nullptr || originalPos >= gen->characterCountVisible ||
        originalPos >= static_cast<int32_t>(gen->cursorX.size()))
        return length();
    if (originalPos < 0)
        return 0;
    const float originX = gen->cursorX[static_cast<size_t>(originalPos)];
    const int32_t originLine = DetermineCharacterLine(originalPos, *gen);
    if (originLine + 1 >= static_cast<int32_t>(gen->lineStart.size()))
        return goToLastChar ? length() : originalPos;
    const int32_t endIndex = GetLineEndPosition(*gen, originLine + 1);
    for (int32_t i = gen->lineStart[static_cast<size_t>(originLine + 1)]; i < endIndex; ++i)
        if (i < static_cast<int32_t>(gen->cursorX.size()) && gen->cursorX[static_cast<size_t>(i)] >= originX)
            return i;
    return endIndex;
}

VX_REGISTER_ENUM(ContentType, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(InputType, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(CharacterValidation, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(LineType, "VexelEngine.UI", EventSystems::kUIAssembly)
VX_REGISTER_ENUM(EditState, "VexelEngine.UI", EventSystems::kUIAssembly)
}
