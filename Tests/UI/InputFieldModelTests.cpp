// The input field's editing rules as tables: the content-type presets, the
// character validation rules, the keys (limits, selection, multi-line,
// clipboard, surrogate pairs) and the caret moves, over a host that notes
// what the component would be told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UI/Controls/InputFieldModel.h"

namespace UIEventTests
{
namespace
{
namespace UIC = VexelEngine::UI;
using Model = UIC::InputFieldModel;

// Stands in for the component. Every answer is read from a plain field at the moment of the call,
// so a test can change the host after the model is built and the next call sees it. Each test
// declares the host before the model that is given it.
struct NotingHost : UIC::InputFieldHost
{
    int32_t compositionLength = 0;
    bool inPlace = true;
    bool enabled = true;
    // Null means no callback, so the character validation setting decides. As a plain function
    // pointer it takes only a lambda that captures nothing.
    char16_t (*callback)(const std::u16string&, int32_t, char16_t) = nullptr;
    std::u16string clipboard;
    // With 8 the key table expects control to drive the shortcuts and command+A to type its
    // character; the test that sets 1 expects the reverse.
    int32_t platform = 8;
    int valueChanges = 0;
    int labelUpdates = 0;
    // Not owned: the test's lines must outlive their use here. Null stands for a field whose lines
    // have not been generated yet.
    const UIC::InputFieldLines* lines = nullptr;

    int32_t CompositionLength() override { return compositionLength; }
    bool InPlaceEditing() override { return inPlace; }
    bool ValidationEnabled() override { return enabled; }
    bool HasValidateCallback() override { return callback != nullptr; }
    char16_t ValidateCallback(const std::u16string& text, int32_t index, char16_t added) override
    {
        return callback(text, index, added);
    }
    void SendOnValueChanged() override { ++valueChanges; }
    void UpdateLabel() override { ++labelUpdates; }
    std::u16string GetClipboard() override { return clipboard; }
    void SetClipboard(const std::u16string& value) override
    {
        // An empty value leaves the earlier clipboard content in place.
        if (!value.empty())
            clipboard = value;
    }
    int32_t Platform() override { return platform; }
    const UIC::InputFieldLines* GeneratedLines() override { return lines; }
};

// Makes text printable in failure messages. ASCII passes through and any other UTF-16 unit becomes
// its decimal value in angle brackets, so U+1F40E gives "<55357><56334>". Each half of a pair
// stays visible, and a lone half can still be compared.
std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
    {
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            out += "<" + std::to_string(static_cast<int>(c)) + ">";
    }
    return out;
}

// Checks which of the four dependent fields each content type overwrites and which it leaves
// alone. A field the preset does not touch shows its starting value: Standard and Autocorrected
// keep the multi-line type, and Custom keeps all four.
TEST(UIInputFieldModelTest, ContentTypesPresetTheirFields)
{
    struct Case
    {
        UIC::ContentType type;
        UIC::LineType line;
        UIC::InputType input;
        VexelEngine::TouchScreenKeyboardType keyboard;
        UIC::CharacterValidation validation;
    };
    using CT = UIC::ContentType;
    using LT = UIC::LineType;
    using IT = UIC::InputType;
    using CV = UIC::CharacterValidation;
    // From a multi-line, password, URL, e-mail-validated start.
    const Case cases[] = {
        {CT::Standard, LT::MultiLineNewline, IT::Standard, VexelEngine::TouchScreenKeyboardType_Default, CV::None},
        {CT::Autocorrected, LT::MultiLineNewline, IT::AutoCorrect, VexelEngine::TouchScreenKeyboardType_Default, CV::None},
        {CT::IntegerNumber, LT::SingleLine, IT::Standard, VexelEngine::TouchScreenKeyboardType_NumberPad, CV::Integer},
        {CT::DecimalNumber, LT::SingleLine, IT::Standard, VexelEngine::TouchScreenKeyboardType_NumbersAndPunctuation,
         CV::Decimal},
        {CT::Alphanumeric, LT::SingleLine, IT::Standard, VexelEngine::TouchScreenKeyboardType_ASCIICapable,
         CV::Alphanumeric},
        {CT::Name, LT::SingleLine, IT::Standard, VexelEngine::TouchScreenKeyboardType_Default, CV::Name},
        {CT::EmailAddress, LT::SingleLine, IT::Standard, VexelEngine::TouchScreenKeyboardType_EmailAddress,
         CV::EmailAddress},
        {CT::Password, LT::SingleLine, IT::Password, VexelEngine::TouchScreenKeyboardType_Default, CV::None},
        {CT::Pin, LT::SingleLine, IT::Password, VexelEngine::TouchScreenKeyboardType_NumberPad, CV::Integer},
        {CT::Custom, LT::MultiLineNewline, IT::Password, VexelEngine::TouchScreenKeyboardType_URL, CV::EmailAddress},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.type));
        // Fresh settings for each row, so no preset carries over into the next.
        UIC::InputFieldSettings s;
        s.lineType = LT::MultiLineNewline;
        s.inputType = IT::Password;
        s.keyboardType = VexelEngine::TouchScreenKeyboardType_URL;
        s.characterValidation = CV::EmailAddress;
        s.contentType = c.type;
        // Has to come last: it reads the content type and overwrites the fields set above.
        s.EnforceContentType();
        EXPECT_EQ(c.line, s.lineType);
        EXPECT_EQ(c.input, s.inputType);
        EXPECT_EQ(c.keyboard, s.keyboardType);
        EXPECT_EQ(c.validation, s.characterValidation);
    }
}

// Validate answers with the character to insert, which may differ from the one typed, or with 0 to
// refuse it. The text itself is passed in, so the model's own text plays no part in these rows.
TEST(UIInputFieldModelTest, ValidationRulesAsATable)
{
    using CV = UIC::CharacterValidation;
    struct Case
    {
        CV validation;
        const char16_t* text;
        // The index where the character would go, counted in UTF-16 units; equal to the length
        // when appending.
        int32_t pos;
        char16_t typed;
        char16_t expected;
    };
    // Position matters as much as the character. For Integer, "-5" refuses '1' at 0, which would
    // land before the minus, but takes it at 1. Decimal refuses a second point wherever it goes.
    // Name changes case by what comes before: 'j' after a space becomes 'J', 'K' after a letter
    // becomes 'k', and 'K' after an apostrophe stays. Name also refuses a second apostrophe or a
    // doubled space, and EmailAddress a second '@' or a doubled dot. A value outside the
    // enumeration refuses even a plain letter.
    const Case cases[] = {
        {CV::None, u"", 0, u'%', u'%'},
        {CV::Integer, u"", 0, u'-', u'-'},
        {CV::Integer, u"-5", 0, u'1', 0},
        {CV::Integer, u"-5", 1, u'1', u'1'},
        {CV::Integer, u"-5", 1, u'-', 0},
        {CV::Integer, u"5", 1, u'.', 0},
        {CV::Decimal, u"1.5", 3, u'.', 0},
        {CV::Decimal, u"1.5", 0, u'.', 0},
        {CV::Decimal, u"15", 2, u'.', u'.'},
        {CV::Decimal, u"15", 2, u'e', 0},
        {CV::Alphanumeric, u"", 0, u'z', u'z'},
        {CV::Alphanumeric, u"", 0, u'_', 0},
        {CV::Alphanumeric, u"", 0, 0xE9, 0},
        {CV::Name, u"Ann ", 4, u'j', u'J'},
        {CV::Name, u"Ann", 3, u'K', u'k'},
        {CV::Name, u"O'", 2, u'K', u'K'},
        {CV::Name, u"", 0, u'a', u'A'},
        {CV::Name, u"O'Ha", 4, u'\'', 0},
        {CV::Name, u"Ann", 3, u'\'', u'\''},
        {CV::Name, u"Ann ", 4, u' ', 0},
        {CV::Name, u"Ann", 3, u' ', u' '},
        {CV::Name, u"Ann", 3, u'1', 0},
        {CV::Name, u"Ren", 3, 0xC9, 0xE9},
        {CV::EmailAddress, u"a@b", 3, u'@', 0},
        {CV::EmailAddress, u"ab", 2, u'@', u'@'},
        {CV::EmailAddress, u"a.", 2, u'.', 0},
        {CV::EmailAddress, u"a", 1, u'.', u'.'},
        {CV::EmailAddress, u"a", 1, u'+', u'+'},
        {CV::EmailAddress, u"a", 1, u'~', u'~'},
        {CV::EmailAddress, u"a", 1, u' ', 0},
        {static_cast<CV>(42), u"", 0, u'a', 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Utf8(c.text) + " at " + std::to_string(c.pos) + " typed " + std::to_string(c.typed));
        NotingHost host;
        Model model(host);
        model.settings.characterValidation = c.validation;
        EXPECT_EQ(c.expected, model.Validate(c.text, c.pos, c.typed));
    }
    // With validation switched off in the host, a letter passes unchanged although the Integer
    // rule is set.
    NotingHost disabled;
    disabled.enabled = false;
    Model model(disabled);
    model.settings.characterValidation = CV::Integer;
    EXPECT_EQ(u'x', model.Validate(u"", 0, u'x'));
}

// One editing step: a key with its modifiers and character.
struct Key
{
    int32_t code;
    // A bit mask: modifiers are combined with |, as in ctrl | shift.
    int32_t modifiers;
    char16_t character;
};
// Carries a character without a key code, so the model can act only on the character.
constexpr Key Type(char16_t c) { return {0, 0, c}; }
// Carries a key code without a character, so nothing can be typed by accident. Rows that need
// both, such as return with its newline, spell the Key out.
constexpr Key Press(int32_t code, int32_t modifiers = 0) { return {code, modifiers, 0}; }

TEST(UIInputFieldModelTest, KeysAsATable)
{
    using LT = UIC::LineType;
    struct Case
    {
        const char* name;
        const char16_t* start;
        // UTF-16 offsets. Equal values mean a bare caret; the anchor may lie after the focus, as
        // in 3 and 1 for a selection made backwards.
        int32_t anchor, focus;
        LT line;
        // 0 means no limit. Otherwise it counts UTF-16 units, so a surrogate pair uses two.
        int32_t limit;
        std::vector<Key> keys;
        const char16_t* text;
        int32_t expectAnchor, expectFocus;
        // Expected change notices over all the row's keys. Moves and refused keys add none, and
        // typing over a selection adds one, not two. Cut and paste expects three: "bc" is cut from
        // "abcd", then its two characters go in after "ad".
        int valueChanges;
        bool finished;
    };
    const int32_t ctrl = Model::kModControl, shift = Model::kModShift, cmd = Model::kModCommand;
    // Two rows depend on the order of steps inside the model. Typing over "ab" in "abc" with a
    // limit of 3 works because the selection is removed before the limit is judged, giving "xc".
    // For a pair typed after "ab" with the same limit, the high half alone would fit, but it is
    // refused because its partner would not; the low half then has no high half before it and is
    // refused too, so no broken pair is left in the text.
    const Case cases[] = {
        {"typing appends", u"", 0, 0, LT::SingleLine, 0, {Type(u'h'), Type(u'i')}, u"hi", 2, 2, 2, false},
        {"backspace at 0 does nothing", u"ab", 0, 0, LT::SingleLine, 0, {Press(Model::kKeyBackspace)}, u"ab", 0, 0, 0, false},
        {"delete at the end does nothing", u"ab", 2, 2, LT::SingleLine, 0, {Press(Model::kKeyDelete)}, u"ab", 2, 2, 0, false},
        {"backspace removes one", u"abc", 2, 2, LT::SingleLine, 0, {Press(Model::kKeyBackspace)}, u"ac", 1, 1, 1, false},
        {"delete removes one", u"abc", 1, 1, LT::SingleLine, 0, {Press(Model::kKeyDelete)}, u"ac", 1, 1, 1, false},
        {"backspace removes the selection", u"abcd", 3, 1, LT::SingleLine, 0, {Press(Model::kKeyBackspace)}, u"ad", 1, 1, 1, false},
        {"ctrl+A selects all, anchor at the end", u"abc", 1, 1, LT::SingleLine, 0, {Press(Model::kKeyA, ctrl)}, u"abc", 3, 0, 0, false},
        {"ctrl+shift+A types", u"", 0, 0, LT::SingleLine, 0, {{Model::kKeyA, ctrl | shift, u'A'}}, u"A", 1, 1, 1, false},
        {"command is not control on iOS", u"abc", 0, 0, LT::SingleLine, 0, {{Model::kKeyA, cmd, u'a'}}, u"aabc", 1, 1, 1, false},
        {"return ends a single line", u"a", 1, 1, LT::SingleLine, 0, {{Model::kKeyReturn, 0, u'\n'}}, u"a", 1, 1, 0, true},
        {"return ends a multi-line submit", u"a", 1, 1, LT::MultiLineSubmit, 0, {{Model::kKeyReturn, 0, u'\n'}}, u"a", 1, 1, 0, true},
        {"return is a new line", u"a", 1, 1, LT::MultiLineNewline, 0, {{Model::kKeyReturn, 0, u'\r'}}, u"a\n", 2, 2, 1, false},
        {"tab ignored on one line", u"a", 1, 1, LT::SingleLine, 0, {Type(u'\t')}, u"a", 1, 1, 0, false},
        {"tab typed on several", u"a", 1, 1, LT::MultiLineNewline, 0, {Type(u'\t')}, u"a\t", 2, 2, 1, false},
        {"delete character refused", u"a", 1, 1, LT::SingleLine, 0, {Type(127)}, u"a", 1, 1, 0, false},
        {"the limit stops typing", u"ab", 2, 2, LT::SingleLine, 3, {Type(u'c'), Type(u'd')}, u"abc", 3, 3, 1, false},
        {"typing over a selection at the limit", u"abc", 0, 2, LT::SingleLine, 3, {Type(u'x')}, u"xc", 1, 1, 1, false},
        {"left collapses a selection", u"abcd", 3, 1, LT::SingleLine, 0, {Press(Model::kKeyLeftArrow)}, u"abcd", 1, 1, 0, false},
        {"shift+left extends the focus", u"abcd", 3, 3, LT::SingleLine, 0, {Press(Model::kKeyLeftArrow, shift)}, u"abcd", 3, 2, 0, false},
        {"right collapses to the end", u"abcd", 1, 3, LT::SingleLine, 0, {Press(Model::kKeyRightArrow)}, u"abcd", 3, 3, 0, false},
        {"ctrl+right after the space", u"ab cd", 1, 1, LT::SingleLine, 0, {Press(Model::kKeyRightArrow, ctrl)}, u"ab cd", 3, 3, 0, false},
        {"ctrl+right in the last word", u"ab cd", 4, 4, LT::SingleLine, 0, {Press(Model::kKeyRightArrow, ctrl)}, u"ab cd", 5, 5, 0, false},
        {"ctrl+left from 1", u"ab cd", 1, 1, LT::SingleLine, 0, {Press(Model::kKeyLeftArrow, ctrl)}, u"ab cd", 0, 0, 0, false},
        {"ctrl+left to the word start", u"ab cd", 5, 5, LT::SingleLine, 0, {Press(Model::kKeyLeftArrow, ctrl)}, u"ab cd", 3, 3, 0, false},
        {"up on one line", u"abc", 2, 2, LT::SingleLine, 0, {Press(Model::kKeyUpArrow)}, u"abc", 0, 0, 0, false},
        {"down on one line", u"abc", 1, 1, LT::SingleLine, 0, {Press(Model::kKeyDownArrow)}, u"abc", 3, 3, 0, false},
        {"home and shift+end", u"abc", 2, 2, LT::SingleLine, 0, {Press(Model::kKeyHome), Press(Model::kKeyEnd, shift)}, u"abc", 0, 3, 0, false},
        {"escape cancels", u"abc", 1, 1, LT::SingleLine, 0, {Press(Model::kKeyEscape)}, u"abc", 1, 1, 0, true},
        {"cut and paste", u"abcd", 1, 3, LT::SingleLine, 0, {Press(Model::kKeyX, ctrl), Press(Model::kKeyEnd), Press(Model::kKeyV, ctrl)}, u"adbc", 4, 4, 3, false},
        // A pair (U+1F40E) is one character to the edits and moves.
        {"backspace takes the whole pair", u"a\U0001F40E", 3, 3, LT::SingleLine, 0, {Press(Model::kKeyBackspace)}, u"a", 1, 1, 1, false},
        {"delete takes the whole pair", u"\U0001F40Eb", 0, 0, LT::SingleLine, 0, {Press(Model::kKeyDelete)}, u"b", 0, 0, 1, false},
        {"left steps over the pair", u"a\U0001F40E", 3, 3, LT::SingleLine, 0, {Press(Model::kKeyLeftArrow)}, u"a\U0001F40E", 1, 1, 0, false},
        {"right steps over the pair", u"\U0001F40Eb", 0, 0, LT::SingleLine, 0, {Press(Model::kKeyRightArrow)}, u"\U0001F40Eb", 2, 2, 0, false},
        {"typed pair", u"", 0, 0, LT::SingleLine, 0, {Type(0xD83D), Type(0xDC0E)}, u"\U0001F40E", 2, 2, 2, false},
        {"no room for the low half", u"ab", 2, 2, LT::SingleLine, 3, {Type(0xD83D), Type(0xDC0E)}, u"ab", 2, 2, 0, false},
        {"a lone low half", u"ab", 1, 1, LT::SingleLine, 0, {Type(0xDC0E)}, u"ab", 1, 1, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NotingHost host;
        Model model(host);
        // Writing the fields directly sets the start state without going through validation, the
        // limit or the change count.
        model.m_Text = c.start;
        model.m_CaretPosition = c.anchor;
        model.m_CaretSelectPosition = c.focus;
        model.settings.lineType = c.line;
        model.settings.characterLimit = c.limit;
        bool finished = false;
        // KeyPressed stands left of the || so that it still runs once finished is true; swapped,
        // the remaining keys would be skipped.
        for (const Key& key : c.keys)
            finished = model.KeyPressed(key.code, key.modifiers, key.character) == UIC::EditState::Finish || finished;
        EXPECT_EQ(Utf8(c.text), Utf8(model.m_Text));
        EXPECT_EQ(c.expectAnchor, model.get_selectionAnchorPosition());
        EXPECT_EQ(c.expectFocus, model.get_selectionFocusPosition());
        EXPECT_EQ(c.valueChanges, host.valueChanges);
        EXPECT_EQ(c.finished, finished);
    }
}

TEST(UIInputFieldModelTest, MacPlatformsTakeCommandForControl)
{
    NotingHost host;
    host.platform = 1;
    Model model(host);
    model.m_Text = u"abc";
    // Control+A is no shortcut here, so its character is typed and the text grows to four units.
    model.KeyPressed(Model::kKeyA, Model::kModControl, u'a');
    EXPECT_EQ("aabc", Utf8(model.m_Text));
    // Now the same key selects everything: the anchor goes to the end, 4, and the focus to 0, with
    // no second 'a' typed.
    model.KeyPressed(Model::kKeyA, Model::kModCommand, u'a');
    EXPECT_EQ(4, model.get_selectionAnchorPosition());
    EXPECT_EQ(0, model.get_selectionFocusPosition());
}

// Refused characters neither end the paste nor use up the limit. From the clipboard below, the
// newline, the 'a' and the tab drop out, 1, 2, 3 and 4 go in, and the limit of 4 stops 5 and 6.
TEST(UIInputFieldModelTest, PasteKeepsPrintableCharactersFilteredAsTypedUpToTheLimit)
{
    NotingHost host;
    host.clipboard = u"1\n2a\t3456";
    Model model(host);
    model.settings.characterValidation = UIC::CharacterValidation::Integer;
    model.settings.characterLimit = 4;
    model.KeyPressed(Model::kKeyV, Model::kModControl, 0);
    EXPECT_EQ("1234", Utf8(model.m_Text));
    EXPECT_EQ(4, model.get_caretPosition());
}

TEST(UIInputFieldModelTest, TheCallbackReplacesValidationAndAKeyboardStopsInPlaceTyping)
{
    NotingHost host;
    // Ignores the typed character and answers from the index, so "xyz" becomes "abc" only if each
    // character is offered at its own insertion position: 0, 1, then 2. Letters getting in also
    // shows that the Integer rule set below is not consulted.
    host.callback = [](const std::u16string&, int32_t index, char16_t) { return static_cast<char16_t>(u'a' + index); };
    Model model(host);
    model.settings.characterValidation = UIC::CharacterValidation::Integer;
    model.Append(u"xyz");
    EXPECT_EQ("abc", Utf8(model.m_Text));
    host.inPlace = false;
    // Covers both overloads, the single character and the string; each must leave the text alone
    // while in-place editing is off.
    model.Append(u'q');
    model.Append(u"qq");
    EXPECT_EQ("abc", Utf8(model.m_Text));
}

TEST(UIInputFieldModelTest, ACompositionShiftsThePublicPositionsAndFreezesTheirSetters)
{
    NotingHost host;
    Model model(host);
    model.m_Text = u"abcd";
    model.set_caretPosition(2);
    host.compositionLength = 3;
    // The stored caret 2 plus the composition length 3.
    EXPECT_EQ(5, model.get_caretPosition());
    model.set_caretPosition(0);
    // Reads the stored field, since the getter would add the composition length. It is still 2, so
    // the setter call was ignored.
    EXPECT_EQ(2, model.m_CaretSelectPosition);
    host.compositionLength = 0;
    // With the composition over the setter works again and clamps to the text, from 0 to its
    // length of 4.
    model.set_caretPosition(-4);
    EXPECT_EQ(0, model.get_caretPosition());
    model.set_caretPosition(99);
    EXPECT_EQ(4, model.get_caretPosition());
}

TEST(UIInputFieldModelTest, LineMovesOverTheGeneratedLines)
{
    // "abc\ndef\ng": three lines, each character 10 wide.
    UIC::InputFieldLines lines;
    // One entry per character, line breaks included, starting again from 0 on each line. Index 3
    // is the first line break, at x 30, and index 8 is the 'g'.
    lines.cursorX = {0, 10, 20, 30, 0, 10, 20, 30, 0};
    // The index of each line's first character, in the same numbering as cursorX.
    lines.lineStart = {0, 4, 8};
    // Equals the text length, so caret 9, after the 'g', has no entry in cursorX.
    lines.characterCountVisible = 9;
    NotingHost host;
    host.lines = &lines;
    Model model(host);
    model.m_Text = u"abc\ndef\ng";
    // Needed for the lines to count: on a single line, up and down go straight to the text's start
    // and end.
    model.settings.lineType = UIC::LineType::MultiLineNewline;
    struct Case
    {
        int32_t from;
        int32_t key;
        int32_t expected;
    };
    // Moves keep the horizontal position. From 5, at x 10 on the second line, up finds x 10 at
    // index 1. From 6, at x 20, the last line has only the 'g' at x 0, so the caret goes to the
    // end, 9.
    const Case cases[] = {
        {5, Model::kKeyUpArrow, 1},    // 'e' to 'b'
        {1, Model::kKeyUpArrow, 0},    // first line: to the start
        {1, Model::kKeyDownArrow, 5},  // 'b' to 'e'
        {6, Model::kKeyDownArrow, 9},  // no character that far right below: the line's end
        {8, Model::kKeyDownArrow, 9},  // last line: the text's end
        {9, Model::kKeyUpArrow, 0},    // past the visible characters
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.from) + " key " + std::to_string(c.key));
        // The rows share one model, so each sets its own start rather than going on from the last
        // result.
        model.set_caretPosition(c.from);
        model.KeyPressed(c.key, 0, 0);
        EXPECT_EQ(c.expected, model.get_caretPosition());
        // A move without shift must bring the anchor along, leaving no selection.
        EXPECT_EQ(c.expected, model.get_selectionAnchorPosition());
    }
    // Before the first generation a multi-line field has no lines to use.
    host.lines = nullptr;
    // The same start and key gave 1 in the table; without lines the caret falls back to the start
    // of the text.
    model.set_caretPosition(5);
    model.KeyPressed(Model::kKeyUpArrow, 0, 0);
    EXPECT_EQ(0, model.get_caretPosition());
}
}
}
