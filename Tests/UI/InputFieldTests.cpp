// InputField over a stand-in text of fixed-width glyphs (10 wide, lines
// 20 high, the rectangle 0 to 100 by -20 to 0 in its own space, screen
// pixel (x, y) at local (x, y - 20)) and a stand-in platform that answers
// as a device without an on-screen keyboard unless a test gives it one:
// keys from the GUI event queue, activation a frame after the click,
// caret and selection quads as vertex tables, the window of a long
// string, the keyboard's read-back, and listeners that destroy the field.
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/TimeSinceStartup.h"
#include "Runtime/Misc/InputEvent.h"
#include "ScriptAPI/VexelEngine/Object.h"
#include "ScriptAPI/VexelEngine/TimeInput.h"
#include "Tests/UI/UIEventTestSupport.h"
#include "UI/Controls/InputField.h"

namespace UIEventTests
{
namespace UIC = VexelEngine::UI;

namespace
{
class StandInText : public VE::MonoBehaviour, public UIC::IInputFieldText
{
    VX_SCRIPT_CLASS(StandInText, VE::MonoBehaviour)

    std::u16string shown;
    bool font = true;
    VE::Rect rect = VE::Rect(0, -20, 100, 20);
    UIC::InputFieldGeneration displayed;
    VE::Color colour = VE::Color(1, 0, 0, 1);
    // Shrunk to fit: every layout reports this size.
    bool bestFit = false;
    int32_t bestFitSize = 0;

    bool HasFont() override { return font; }
    bool HasCharacter(char16_t c) override { return c != u'#'; }  // no glyph for '#'
    void SetText(const vx::String& text) override
    {
        shown = std::u16string(text.View());
        Populate(shown, displayed);
    }
    int32_t FontSize() override { return 20; }
    float PixelsPerUnit() override { return 1.0f; }
    VE::Color TextColor() override { return colour; }
    bool ResizeForBestFit() override { return bestFit; }
    VE::Rect TextRect() override { return rect; }
    VE::Vector2 AnchorPivot() override { return VE::Vector2(0, 1); }
    void Populate(const std::u16string& text, UIC::InputFieldGeneration& gen) override
    {
        gen = UIC::InputFieldGeneration();
        gen.rectExtents = rect;
        gen.lines.push_back({0, 20});
        int column = 0;
        int line = 0;
        for (size_t i = 0; i <= text.size(); ++i)
        {
            VE::UICharInfo info;
            info.cursorPos = VE::Vector2(rect.xMin() + 10.0f * float(column), rect.yMax() - 20.0f * float(line));
            info.charWidth = i < text.size() && text[i] != u'\n' ? 10.0f : 0.0f;
            gen.characters.push_back(info);
            ++column;
            if (i < text.size() && text[i] == u'\n')
            {
                column = 0;
                ++line;
                gen.lines.push_back({int32_t(i + 1), 20});
            }
        }
        gen.characterCountVisible = int32_t(text.size());
        gen.fontSizeUsedForBestFit = bestFitSize;
    }
    const UIC::InputFieldGeneration& Displayed() override { return displayed; }
    VE::Vector2 ScreenToLocal(VE::Vector2 screen) override { return VE::Vector2(screen.x, screen.y - 20.0f); }
    // A drag is mapped through the press's camera, noted here.
    VE::Vector2 DragPointToLocal(VE::Vector2 screen, const vx::Ref<VE::Component>& camera) override
    {
        dragCameras.push_back(camera);
        return ScreenToLocal(screen);
    }
    bool ContainsScreenPoint(VE::Vector2 s, const vx::Ref<VE::Component>& camera) override
    {
        dragCameras.push_back(camera);
        return s.x >= 0 && s.x <= 100 && s.y >= 0 && s.y <= 20;
    }
    std::vector<vx::Ref<VE::Component>> dragCameras;
};

class StandInKeyboard : public UIC::InputFieldKeyboard
{
    VX_SCRIPT_CLASS(StandInKeyboard, UIC::InputFieldKeyboard)

    vx::String text;
    bool active = true;
    bool done = false;
    bool canceled = false;
    vx::String get_text() override { return text; }
    void set_text(const vx::String& value) override { text = value; }
    bool get_active() override { return active; }
    void set_active(bool value) override { active = value; }
    bool get_done() override { return done; }
    bool get_wasCanceled() override { return canceled; }
};

class StandInPlatform final : public UIC::InputFieldPlatform
{
public:
    bool keyboard = false;
    std::u16string composition;
    std::u16string clip;
    std::vector<std::string> calls;
    vx::Ref<StandInKeyboard> opened;

    bool keyboardSupported() override { return keyboard; }
    bool touchSupported() override { return true; }
    void set_hideInput(bool value) override { calls.push_back(value ? "hide" : "show"); }
    vx::Ref<UIC::InputFieldKeyboard> Open(const vx::String& text, VE::TouchScreenKeyboardType type, bool autocorrection,
                                          bool multiline, bool secure) override
    {
        char note[96];
        std::snprintf(note, sizeof note, "open '%s' type %d%s%s%s", text.ToUTF8().c_str(), int(type),
                      autocorrection ? " autocorrect" : "", multiline ? " multiline" : "", secure ? " secure" : "");
        calls.push_back(note);
        opened = vx::New<StandInKeyboard>();
        opened->text = text;
        return opened;
    }
    vx::String compositionString() override { return vx::String(composition); }
    void set_imeCompositionMode(int32_t mode) override { calls.push_back("ime " + std::to_string(mode)); }
    void set_compositionCursorPos(VE::Vector2) override {}
    int32_t screenHeight() override { return 480; }
    vx::String clipboard() override { return vx::String(clip); }
    void set_clipboard(const vx::String& value) override { clip = std::u16string(value.View()); }
    int32_t platform() override { return 8; }
};

// Notes the field's events as "changed <text>" and "end <text>"; may
// destroy an object on the first change.
class FieldListener : public vx::ScriptObject
{
    VX_SCRIPT_CLASS(FieldListener, vx::ScriptObject)

    vx::Ref<VE::Object> destroyOnChange;
    void Changed(vx::String text)
    {
        Notes().push_back("changed " + text.ToUTF8());
        if (destroyOnChange)
        {
            vx::Ref<VE::Object> gone = std::move(destroyOnChange);
            VE::Object::DestroyImmediate(gone);
        }
    }
    void Ended(vx::String text) { Notes().push_back("end " + text.ToUTF8()); }
};
}
VX_REGISTER_CLASS(StandInText, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(StandInKeyboard, "UIEventTests", "UILibraryTests.dll") {}
VX_REGISTER_CLASS(FieldListener, "UIEventTests", "UILibraryTests.dll")
{
    VX_METHOD(Changed);
    VX_METHOD(Ended);
}

namespace
{
// A field's protected views, for the tables.
class ProbedInputField : public UIC::InputField
{
    VX_SCRIPT_CLASS(ProbedInputField, UIC::InputField)
    using InputField::CaretMesh;
    using InputField::caretVisible;
    using InputField::drawEnd;
    using InputField::drawStart;
    using InputField::GetCharacterIndexFromPosition;
    using InputField::processingEvent;
};
}
VX_REGISTER_CLASS(ProbedInputField, "UIEventTests", "UILibraryTests.dll") {}

namespace
{
class UIInputFieldTest : public UIEventTest
{
protected:
    void SetUp() override
    {
        UIEventTest::SetUp();
        if (GetGUIEventManagerPtr() == nullptr)
            InitGUIEventManager();
        GetGUIEventManager().ClearEvents();
        UIC::SetInputFieldPlatform(&platform);
    }
    void TearDown() override
    {
        UIC::CanvasUpdateRegistry::get_instance()->PerformUpdate();
        GetGUIEventManager().ClearEvents();
        UIC::Selectable::allSelectables().clear();
        field = nullptr;
        text = nullptr;
        listener = nullptr;
        UIEventTest::TearDown();
        UIC::SetInputFieldPlatform(nullptr);
    }

    // A field at screen x 0 to 100, y 0 to 20, its text on the same
    // object, the mouse module resting over it, and a listener.
    void MakeField(const char* initial = "")
    {
        vx::Ref<VE::GameObject> go = Make("Field");
        text = go->AddComponent<StandInText>();
        field = go->AddComponent<ProbedInputField>();
        field->set_textComponent(text);
        // The keyboard's own text line hidden, so the field draws its caret.
        field->set_shouldHideMobileInput(true);
        field->set_text(vx::String(initial));
        listener = vx::New<FieldListener>();
        field->get_onValueChange()->AddListener(vx::New<VE::Events::VexelAction<vx::String>>(
            vx::Ref<vx::ScriptObject>(listener), FieldListener::StaticScriptClass().FindMethod("Changed", 1)));
        field->get_onEndEdit()->AddListener(vx::New<VE::Events::VexelAction<vx::String>>(
            vx::Ref<vx::ScriptObject>(listener), FieldListener::StaticScriptClass().FindMethod("Ended", 1)));
        MakeEventSystem<ES::StandaloneInputModule>();
        Place(go, 50, 10, 0, 50);
        for (float x : {200.0f, 200.5f, 201.0f})
        {
            input.mouse = VE::Vector2(x, 10);
            Frame();
        }
        TakeNotes();
    }
    // A frame of 0.05 s: the event system, coroutines, the late update.
    void Frame()
    {
        ++clock->frame;
        clock->time += 0.05;
        input.time += 0.05f;
        GetBehaviourManager().Update();
        delayedCalls->Update(DelayedCallManager::kRunDynamicFrameRate);
        GetLateBehaviourManager().Update();
        delayedCalls->Update(DelayedCallManager::kEndOfFrame);
        input.EndFrame();
    }
    void ClickAt(float x, float y = 10)
    {
        input.mouse = VE::Vector2(x, y);
        Frame();
        input.Press(0);
        Frame();
        input.Release(0);
        Frame();
    }
    // Focused by a click, with what was there selected.
    void Focus()
    {
        ClickAt(50);
        ASSERT_TRUE(field->get_isFocused());
        TakeNotes();
    }
    void Key(int32_t keyCode, char16_t character = 0, int32_t modifiers = 0)
    {
        InputEvent event;
        event.type = InputEvent::kKeyDown;
        event.keyCode = uint16_t(keyCode);
        event.character = uint16_t(character);
        event.modifiers = modifiers;
        GetGUIEventManager().QueueEvent(event);
    }
    void Type(const char* keys)
    {
        for (const char* k = keys; *k != 0; ++k)
            Key(*k >= 'A' && *k <= 'Z' ? *k - 'A' + 'a' : *k, char16_t(*k));
    }
    std::string Shown() const { return vx::String(text->shown).ToUTF8(); }
    std::string Text() { return field->get_text().ToUTF8(); }
    // The caret or selection quads as "x0 y0 x1 y1" per quad.
    std::string Quads()
    {
        field->Rebuild(UIC::CanvasUpdate::LatePreRender);
        const std::vector<VE::UIVertex>& mesh = field->CaretMesh();
        std::string quads;
        for (size_t i = 0; i + 3 < mesh.size(); i += 4)
        {
            char q[64];
            std::snprintf(q, sizeof q, "%s%g %g %g %g", quads.empty() ? "" : ", ", mesh[i].position.x,
                          mesh[i].position.y, mesh[i + 2].position.x, mesh[i + 2].position.y);
            quads += q;
        }
        return mesh.size() % 4 == 0 ? quads : "not quads";
    }

    StandInPlatform platform;
    vx::Ref<ProbedInputField> field;
    vx::Ref<StandInText> text;
    vx::Ref<FieldListener> listener;
};

enum : int32_t
{
    kBackspace = 8,
    kReturn = 13,
    kEscape = 27,
    kDelete = 127,
    kRight = 275,
    kLeft = 276,
    kHome = 278,
    kEnd = 279,
    kShift = 1,
    kControl = 2,
};

TEST_F(UIInputFieldTest, ANewFieldAndItsContentTypeSetters)
{
    vx::Ref<UIC::InputField> fresh = Make("Fresh")->AddComponent<UIC::InputField>();
    EXPECT_EQ("", fresh->get_text().ToUTF8());
    EXPECT_FLOAT_EQ(1.7f, fresh->get_caretBlinkRate());
    EXPECT_EQ(u'*', fresh->get_asteriskChar());
    EXPECT_FLOAT_EQ(0.65882355f, fresh->get_selectionColor().r);
    EXPECT_FLOAT_EQ(0.7529412f, fresh->get_selectionColor().a);
    EXPECT_EQ(UIC::ContentType::Standard, fresh->get_contentType());
    EXPECT_EQ(UIC::LineType::SingleLine, fresh->get_lineType());
    EXPECT_FALSE(fresh->get_isFocused());
    // On the phone player the keyboard's own line shows unless hidden.
    EXPECT_FALSE(fresh->get_shouldHideMobileInput());
    // The key events' object comes with the field, before any key.
    EXPECT_FALSE(Make("Probe")->AddComponent<ProbedInputField>()->processingEvent().IsNull());

    struct Case
    {
        const char* name;
        void (*change)(UIC::InputField&);
        UIC::ContentType contentType;
        UIC::LineType lineType;
    };
    const Case cases[] = {
        {"multi-line on a standard field stays standard",
         [](UIC::InputField& f) { f.set_lineType(UIC::LineType::MultiLineNewline); }, UIC::ContentType::Standard,
         UIC::LineType::MultiLineNewline},
        {"multi-line on a number field makes it custom",
         [](UIC::InputField& f) {
             f.set_contentType(UIC::ContentType::IntegerNumber);
             f.set_lineType(UIC::LineType::MultiLineNewline);
         },
         UIC::ContentType::Custom, UIC::LineType::MultiLineNewline},
        {"the same validation again changes nothing",
         [](UIC::InputField& f) {
             f.set_contentType(UIC::ContentType::Pin);
             f.set_characterValidation(UIC::CharacterValidation::Integer);
         },
         UIC::ContentType::Pin, UIC::LineType::SingleLine},
        {"another input type makes it custom",
         [](UIC::InputField& f) { f.set_inputType(UIC::InputType::Password); }, UIC::ContentType::Custom,
         UIC::LineType::SingleLine},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        vx::Ref<UIC::InputField> f = Make("F")->AddComponent<UIC::InputField>();
        c.change(*f);
        EXPECT_EQ(c.contentType, f->get_contentType());
        EXPECT_EQ(c.lineType, f->get_lineType());
    }
}

TEST_F(UIInputFieldTest, AClickActivatesNextFrameAndASecondPlacesTheCaret)
{
    MakeField("hello");
    input.mouse = VE::Vector2(50, 10);
    Frame();
    input.Press(0);
    Frame();
    // The press selected it and asked for activation; the late update of
    // the same frame activated it, with all of the text selected.
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == field->get_gameObject());
    EXPECT_TRUE(field->get_isFocused());
    EXPECT_EQ(5, field->get_selectionAnchorPosition());
    EXPECT_EQ(0, field->get_selectionFocusPosition());
    EXPECT_EQ((std::vector<std::string>{"ime 1"}), platform.calls);
    input.Release(0);
    Frame();

    struct Case
    {
        float x;
        int32_t caret;
    };
    // Left of a glyph's middle goes before it, the middle itself after.
    const Case cases[] = {{0, 0}, {14, 1}, {15, 2}, {31, 3}, {49, 5}, {90, 5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        ClickAt(c.x);
        EXPECT_EQ(c.caret, field->get_selectionAnchorPosition());
        EXPECT_EQ(c.caret, field->get_selectionFocusPosition());
    }
    // The right button does nothing.
    input.mouse = VE::Vector2(10, 10);
    Frame();
    input.Press(1);
    Frame();
    input.Release(1);
    Frame();
    EXPECT_EQ(5, field->get_caretPosition());
    EXPECT_EQ("", TakeNotes());
}

TEST_F(UIInputFieldTest, KeysFromTheQueueEditAndReturnEnds)
{
    MakeField("");
    Focus();
    const auto processing = field->processingEvent();
    ASSERT_FALSE(processing.IsNull());
    struct Step
    {
        const char* name;
        std::vector<std::pair<int32_t, int32_t>> keys;  // key code, modifiers
        const char* typed;
        const char* text;
        const char* notes;
    };
    const Step steps[] = {
        {"typing", {}, "abc", "abc", "changed a, changed ab, changed abc"},
        {"a glyph the font lacks is not typed", {}, "#", "abc", ""},
        {"backspace", {{kBackspace, 0}}, "", "ab", "changed ab"},
        {"home then delete", {{kHome, 0}, {kDelete, 0}}, "", "b", "changed b"},
        {"end then typing", {{kEnd, 0}}, "cd", "bcd", "changed bc, changed bcd"},
        {"shift+left twice selects, typing replaces", {{kLeft, kShift}, {kLeft, kShift}}, "X", "bX", "changed bX"},
        {"ctrl+a then ctrl+c copies", {{'a', kControl}, {'c', kControl}}, "", "bX", ""},
        {"right, then ctrl+v pastes", {{kRight, 0}, {'v', kControl}}, "", "bXbX", "changed bXb, changed bXbX"},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.name);
        for (const auto& [code, modifiers] : s.keys)
            Key(code, 0, modifiers);
        Type(s.typed);
        Frame();
        EXPECT_EQ(s.text, Text());
        EXPECT_EQ(s.text, Shown());
        EXPECT_EQ(s.notes, TakeNotes());
        EXPECT_EQ(0, GetGUIEventManager().GetEventCount());
    }
    EXPECT_EQ(u"bX", platform.clip);
    // Every key went through the one object made with the field.
    EXPECT_TRUE(field->processingEvent() == processing);
    // Return ends the edit: the end event with the text, the caret back
    // at 0, the field still selected.
    Key(kReturn, u'\r');
    Type("z");
    Frame();
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ("end bXbX", TakeNotes());
    EXPECT_EQ(0, field->get_caretPosition());
    EXPECT_TRUE(eventSystem->get_currentSelectedGameObject() == field->get_gameObject());
    // Keys wait in the queue for nobody while it is not focused.
    Frame();
    EXPECT_EQ("bXbX", Text());
}

TEST_F(UIInputFieldTest, EscapeRestoresTheTextOfTheEditsStart)
{
    MakeField("keep");
    Focus();
    Type("new");
    Key(kEscape);
    Frame();
    EXPECT_TRUE(field->get_wasCanceled());
    EXPECT_EQ("keep", Text());
    EXPECT_EQ("changed n, changed ne, changed new, changed keep, end keep", TakeNotes());
}

TEST_F(UIInputFieldTest, APasswordShowsMasksAndAnEmptyFieldItsPlaceholder)
{
    MakeField("");
    vx::Ref<VE::GameObject> hint = Make("Hint");
    vx::Ref<UIC::Graphic> placeholder = hint->AddComponent<UIC::Graphic>();
    field->set_placeholder(placeholder);
    field->set_contentType(UIC::ContentType::Password);
    field->set_text(vx::String("abcde"));
    EXPECT_EQ("*****", Shown());
    EXPECT_FALSE(placeholder->get_enabled());
    field->set_asteriskChar(u'x');
    field->set_text(vx::String(""));
    EXPECT_EQ("", Shown());
    EXPECT_TRUE(placeholder->get_enabled());
    field->set_text(vx::String("ab"));
    EXPECT_EQ("xx", Shown());
    EXPECT_FALSE(placeholder->get_enabled());
}

TEST_F(UIInputFieldTest, TheWindowOfALongStringFollowsTheFocus)
{
    // Fifteen glyphs of 10 in a rectangle 100 wide: ten fit.
    MakeField("abcdefghijklmno");
    EXPECT_EQ("abcdefghij", Shown());
    Focus();
    struct Step
    {
        std::vector<std::pair<int32_t, int32_t>> keys;
        int32_t start;
        int32_t end;
        const char* shown;
    };
    const Step steps[] = {
        {{{kEnd, 0}}, 5, 15, "fghijklmno"},
        {{{kLeft, 0}, {kLeft, 0}}, 5, 15, "fghijklmno"},
        {{{kHome, 0}}, 0, 10, "abcdefghij"},
        {{{kRight, 0}, {kRight, 0}}, 0, 10, "abcdefghij"},
    };
    for (const Step& s : steps)
    {
        for (const auto& [code, modifiers] : s.keys)
            Key(code, 0, modifiers);
        Frame();
        EXPECT_EQ(s.start, field->drawStart());
        EXPECT_EQ(s.end, field->drawEnd());
        EXPECT_EQ(s.shown, Shown());
    }
}

TEST_F(UIInputFieldTest, CaretAndSelectionQuadsAsVertexTables)
{
    MakeField("abcd");
    // Unfocused: nothing is drawn.
    EXPECT_EQ("", Quads());
    Focus();
    struct Case
    {
        int32_t anchor;
        int32_t focus;
        const char* quads;
    };
    const Case cases[] = {
        {2, 2, "20 -20 21 0"},   // a caret: 1 wide, the font size high
        {0, 0, "0 -20 1 0"},
        {4, 4, "40 -20 41 0"},
        {1, 3, "10 -20 30 0"},   // a selection: one quad over its glyphs
        {3, 1, "10 -20 30 0"},
        {0, 4, "0 -20 40 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchor);
        SCOPED_TRACE(c.focus);
        field->set_selectionAnchorPosition(c.anchor);
        field->set_selectionFocusPosition(c.focus);
        EXPECT_EQ(c.quads, Quads());
    }
    // The caret quad takes the text's colour, the selection the field's.
    field->set_caretPosition(1);
    ASSERT_EQ("10 -20 11 0", Quads());
    EXPECT_EQ(255, field->CaretMesh()[0].color.r);
    EXPECT_EQ(0, field->CaretMesh()[0].color.g);
    // The caret keeps the colour of its first drawing; only it moves.
    text->colour = VE::Color(0, 1, 0, 1);
    field->set_caretPosition(2);
    ASSERT_EQ("20 -20 21 0", Quads());
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(255, field->CaretMesh()[i].color.r);
        EXPECT_EQ(0, field->CaretMesh()[i].color.g);
    }
    text->colour = VE::Color(1, 0, 0, 1);

    // With the keyboard's own line showing, the field draws nothing.
    field->set_shouldHideMobileInput(false);
    EXPECT_EQ("", Quads());
    field->set_shouldHideMobileInput(true);

    // A selection over three lines of a multi-line field: three quads.
    field->set_lineType(UIC::LineType::MultiLineNewline);
    text->rect = VE::Rect(0, -60, 100, 60);
    field->set_text(vx::String("ab\ncd\nef"));
    field->set_selectionAnchorPosition(1);
    field->set_selectionFocusPosition(7);
    EXPECT_EQ("10 -20 20 0, 0 -40 20 -20, 0 -60 10 -40", Quads());
}

TEST_F(UIInputFieldTest, AShrunkTextGivesTheCaretAndSelectionTheSizeItWasLaidOutAt)
{
    MakeField("abcd");
    text->bestFit = true;
    text->bestFitSize = 12;
    field->set_text(vx::String("abce"));
    Focus();
    field->set_caretPosition(2);
    EXPECT_EQ("20 -12 21 0", Quads());
    field->set_selectionAnchorPosition(1);
    field->set_selectionFocusPosition(3);
    EXPECT_EQ("10 -12 30 0", Quads());
    // Without shrinking, the font size and the line height count again.
    text->bestFit = false;
    EXPECT_EQ("10 -20 30 0", Quads());
}

double& BlinkClockNow()
{
    static double now = 0.0;
    return now;
}
double ReadBlinkClock() { return BlinkClockNow(); }

TEST_F(UIInputFieldTest, TheCaretBlinksOnUnscaledTime)
{
    // The unscaled clock on a hand-moved time line, past its held frames.
    BlinkClockNow() = 20.0;
    SetTimeSinceStartupFunction(&ReadBlinkClock);
    for (int i = 0; i < 3; ++i)
    {
        BlinkClockNow() += 0.5;
        clock->Update();
    }
    MakeField("ab");
    Focus();
    field->set_caretPosition(1);
    // A period of 1 / 1.7 s, visible for its first half, from activation.
    std::string seen;
    for (int i = 0; i < 9; ++i)
    {
        BlinkClockNow() += 0.1;
        clock->Update();
        Frame();
        seen += field->caretVisible() ? 'v' : '-';
        // Hidden, the caret has no quad; shown again, it has.
        if (i == 3)
        {
            EXPECT_EQ("", Quads());
        }
        if (i == 5)
        {
            EXPECT_EQ("10 -20 11 0", Quads());
        }
    }
    EXPECT_EQ("vv---vvv-", seen) << "from unscaled time " << VE::Time::unscaledTime();
    SetTimeSinceStartupFunction(nullptr);
}

TEST_F(UIInputFieldTest, AFocusedFieldShowsItsCaretAndARateOfZeroKeepsIt)
{
    MakeField("ab");
    EXPECT_FALSE(field->caretVisible());
    Focus();
    EXPECT_TRUE(field->caretVisible());
    field->set_caretBlinkRate(0.0f);
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_TRUE(field->caretVisible());
    field->set_caretPosition(2);
    EXPECT_EQ("20 -20 21 0", Quads());
}

TEST_F(UIInputFieldTest, DraggingMovesOnlyTheFocusAndPastTheEdgeKeepsGoing)
{
    MakeField("abcdefghijklmno");
    Focus();
    // Press at glyph 3, drag to glyph 6.
    input.mouse = VE::Vector2(31, 10);
    Frame();
    input.Press(0);
    Frame();
    EXPECT_EQ(3, field->get_selectionAnchorPosition());
    input.mouse = VE::Vector2(61, 10);
    Frame();
    EXPECT_EQ(3, field->get_selectionAnchorPosition());
    EXPECT_EQ(6, field->get_selectionFocusPosition());
    // Past the right edge the focus moves on by one each step.
    input.mouse = VE::Vector2(130, 10);
    Frame();
    const int32_t atEdge = field->get_selectionFocusPosition();
    EXPECT_GE(atEdge, 10);
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_GT(field->get_selectionFocusPosition(), atEdge);
    EXPECT_EQ(3, field->get_selectionAnchorPosition());
    input.Release(0);
    Frame();
    const int32_t released = field->get_selectionFocusPosition();
    Frame();
    EXPECT_EQ(released, field->get_selectionFocusPosition());
    // Every drag step saw the drag through the camera that took the press.
    ASSERT_FALSE(text->dragCameras.empty());
    for (const vx::Ref<VE::Component>& seen : text->dragCameras)
        EXPECT_EQ(camera.Get(), seen.Get());
}

TEST_F(UIInputFieldTest, TheOnScreenKeyboardIsReadBackEveryLateUpdate)
{
    platform.keyboard = true;
    MakeField("1");
    field->set_contentType(UIC::ContentType::IntegerNumber);
    field->set_characterLimit(3);
    field->set_shouldHideMobileInput(true);
    ClickAt(50);
    EXPECT_TRUE(field->get_isFocused());
    EXPECT_EQ((std::vector<std::string>{"hide", "open '1' type 4"}), platform.calls);
    ASSERT_TRUE(platform.opened);
    // Letters dropped, the limit applied, the caret at the end, the
    // filtered text written back.
    platform.opened->text = vx::String("12ab345");
    Frame();
    EXPECT_EQ("123", Text());
    EXPECT_EQ("123", platform.opened->text.ToUTF8());
    EXPECT_EQ(3, field->get_caretPosition());
    EXPECT_EQ("changed 123", TakeNotes());
    // While a keyboard is open no field takes presses.
    ClickAt(10);
    EXPECT_EQ(3, field->get_caretPosition());
    // Done: editing ends with the end event.
    platform.opened->done = true;
    Frame();
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ("end 123", TakeNotes());
    EXPECT_FALSE(UIC::InputField::keyboard());

    // Cancelled: the text of the edit's start comes back.
    ClickAt(50);
    ASSERT_TRUE(field->get_isFocused());
    platform.opened->text = vx::String("9");
    Frame();
    platform.opened->active = false;
    platform.opened->canceled = true;
    Frame();
    EXPECT_EQ("123", Text());
    EXPECT_EQ("changed 9, changed 123, end 123", TakeNotes());
}

TEST_F(UIInputFieldTest, TheKeyboardsTextCutAtTheLimitKeepsItsPairsWhole)
{
    platform.keyboard = true;
    MakeField("");
    field->set_characterLimit(3);
    ClickAt(50);
    ASSERT_TRUE(platform.opened);
    // The limit falls between the halves of U+1F40E: the pair goes whole.
    platform.opened->text = vx::String(u"ab\U0001F40Ec");
    Frame();
    EXPECT_EQ(u"ab", std::u16string(field->get_text().View()));
    EXPECT_EQ(u"ab", std::u16string(platform.opened->text.View()));
    EXPECT_EQ(2, field->get_caretPosition());
    // A pair that fits is kept.
    platform.opened->text = vx::String(u"a\U0001F40Ec");
    Frame();
    EXPECT_EQ(u"a\U0001F40E", std::u16string(field->get_text().View()));
    EXPECT_EQ(3, field->get_caretPosition());
}

TEST_F(UIInputFieldTest, AKeyboardLineBreakSubmitsAMultiLineSubmitField)
{
    platform.keyboard = true;
    MakeField("");
    field->set_lineType(UIC::LineType::MultiLineSubmit);
    ClickAt(50);
    ASSERT_TRUE(platform.opened);
    EXPECT_EQ("open '' type 0 multiline", platform.calls.back());
    platform.opened->text = vx::String("ab\ncd");
    Frame();
    EXPECT_EQ("ab", Text());
    EXPECT_EQ("end ab", TakeNotes());
    EXPECT_FALSE(field->get_isFocused());
}

TEST_F(UIInputFieldTest, AValueChangeListenerThatDestroysTheField)
{
    MakeField("");
    Focus();
    // The field goes, its text stays: the keys after the first are not
    // typed into a field that is no more.
    listener->destroyOnChange = vx::Ref<VE::Object>(field);
    Type("abc");
    Frame();
    EXPECT_FALSE(field);
    EXPECT_EQ("changed a, end a", TakeNotes());
    EXPECT_EQ(2, GetGUIEventManager().GetEventCount());
    EXPECT_EQ("a", Shown());

    // With its whole object, text and all.
    GetGUIEventManager().ClearEvents();
    physics.colliders.clear();
    MakeField("");
    Focus();
    listener->destroyOnChange = vx::Ref<VE::Object>(field->get_gameObject());
    Type("xy");
    Frame();
    EXPECT_FALSE(field);
    EXPECT_EQ("changed x, end x", TakeNotes());
    EXPECT_EQ(std::vector<std::string>{}, log.Lines());
    Frame();
    EXPECT_EQ("", TakeNotes());
}

TEST_F(UIInputFieldTest, DisablingAFocusedFieldEndsTheEditAndEmptiesTheCaret)
{
    MakeField("ab");
    Focus();
    EXPECT_NE("", Quads());
    field->set_enabled(false);
    EXPECT_FALSE(field->get_isFocused());
    EXPECT_EQ("end ab", TakeNotes());
    EXPECT_TRUE(field->CaretMesh().empty());
    // Without a font it does not activate at all.
    field->set_enabled(true);
    text->font = false;
    ClickAt(50);
    EXPECT_FALSE(field->get_isFocused());
}

// The stored string follows every edit: a field enabled again (which takes
// the stored string, as scene data sets it) keeps what was typed, and a
// rerun of the enable changes nothing.
TEST_F(UIInputFieldTest, TypedTextIsWhatIsStoredAndSurvivesAnotherEnable)
{
    MakeField("ab");
    const vx::FieldInfo* stored = UIC::InputField::StaticScriptClass().FindField("m_Text");
    ASSERT_NE(nullptr, stored);
    const auto storedText = [&] {
        return static_cast<vx::String*>(stored->address(static_cast<UIC::InputField*>(field.Get())))->ToUTF8();
    };
    EXPECT_EQ("ab", storedText());
    Focus();
    Key(kEnd);
    Type("cd");
    Key(kBackspace);
    Frame();
    EXPECT_EQ("abc", Text());
    EXPECT_EQ("abc", storedText());
    for (int run = 0; run < 2; ++run)
    {
        field->set_enabled(false);
        field->set_enabled(true);
        EXPECT_EQ("abc", Text());
        EXPECT_EQ("abc", Shown());
    }
}
}
}
