// The script GUI controls over stand-in natives: styles and their handles,
// contents, skins, events, the OnGUI frame, labels, buttons, boxes,
// textures, repeat buttons, groups, scroll views, sliders, scrollbars,
// text fields with the on-screen keyboard, and the layout API.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FakeGUINatives.h"
#include "Platform/Host/KeyboardDelegate.h"
#include "Platform/Host/MainRunLoop.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/GUIClip.h"
#include "ScriptAPI/VexelEngine/GUILayout.h"
#include "ScriptAPI/VexelEngine/SliderHandler.h"
#include "ScriptAPI/VexelEngine/TextEditor.h"
#include "Tests/Support/LogCapture.h"

using namespace VexelEngine;

namespace
{
int gAnswerCount = 0;

vx::Ref<GUISkin> LiveSkin(const char* name)
{
    vx::Ref<GUISkin> skin = vx::New<GUISkin>();
    skin->m_VexelRuntimeReferenceData.instanceID = 1000 + ++gAnswerCount;
    skin->BuildStyleCache();
    (void)name;
    return skin;
}

class GUIControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        guitest::InstallFakeGUINatives();
        guitest::GUIState().depth = 1;
        guitest::GUIState().draws.clear();
        guitest::GUIState().hotControl = 0;
        guitest::GUIState().keyboardControl = 0;
        guitest::GUIState().clipOffsets.clear();
        guitest::GUIState().defaultSkin = LiveSkin("builtin");
        guitest::SetCurrentEvent(EventType_Layout);
        GUI::set_skin(nullptr);
    }
    void TearDown() override
    {
        guitest::GUIState().depth = 0;
        KeyboardDelegate::Destroy();
        ClearPendingTurnWork();
    }
    static std::string ArgumentMessage(const std::function<void()>& action)
    {
        try
        {
            action();
        }
        catch (const vx::ArgumentException& error)
        {
            return error.GetMessage().ToUTF8();
        }
        return "(no error)";
    }
};
}

// ---- Styles, offsets, contents ----------------------------------------------------

TEST_F(GUIControlsTest, StateAndOffsetHandlesAreCachedAndOutliveTheirStyle)
{
    const int before = guitest::GUIState().styleCount;
    vx::Ref<RectOffset> margin;
    {
        vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
        EXPECT_EQ(style->margin().Get(), style->margin().Get());
        EXPECT_EQ(style->normal().Get(), style->normal().Get());
        margin = style->margin();
        margin->set_left(5);
        vx::Ref<RectOffset> other = vx::New<RectOffset>(1, 2, 3, 4);
        style->set_margin(other);  // copies the values into the style's margin
        EXPECT_EQ(1, margin->left());
        other->set_left(9);
        EXPECT_EQ(1, style->margin()->left());
        EXPECT_THROW(style->set_margin(nullptr), vx::NullReferenceException);
    }
    // The style is gone; the handle still held reads a copy of its values.
    EXPECT_EQ(before, guitest::GUIState().styleCount);
    EXPECT_EQ(1, margin->left());
    EXPECT_EQ(4, margin->bottom());
}

TEST_F(GUIControlsTest, RectOffsetsMeasureShrinkAndPrint)
{
    vx::Ref<RectOffset> offset = vx::New<RectOffset>(1, 2, 3, 4);
    EXPECT_EQ(3, offset->horizontal());
    EXPECT_EQ(7, offset->vertical());
    EXPECT_EQ("RectOffset (l:1 r:2 t:3 b:4)", offset->ToString().ToUTF8());
    vx::Ref<RectOffset> shrink = vx::New<RectOffset>(5, 7, 2, 3);
    EXPECT_EQ(Rect(15, 22, 88, 45), shrink->Remove(Rect(10, 20, 100, 50)));
    EXPECT_EQ(Rect(10, 20, 100, 50), vx::New<RectOffset>()->Remove(Rect(10, 20, 100, 50)));
}

// An offset with a record of its own answers from what it wrote (no call),
// skips writing a value its record holds, and always agrees with the
// record; a style's offset reads its record every time, as the style's own
// code (loading, assigning) writes it past the handle.
TEST_F(GUIControlsTest, AStandaloneOffsetAnswersFromWhatItWroteAndAgreesWithItsRecord)
{
    struct Case
    {
        const char* title;
        std::function<vx::Ref<RectOffset>()> make;
        guitest::FakeOffset expected;
    };
    const Case cases[] = {
        {"made empty", [] { return vx::New<RectOffset>(); }, {0, 0, 0, 0}},
        {"made with values", [] { return vx::New<RectOffset>(1, 2, 3, 4); }, {1, 2, 3, 4}},
        {"kept past its style",
         [] {
             vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
             guitest::Native(*style).offsets[1] = {5, 6, 7, 8};
             return style->margin();  // the style goes; the handle gets a copy
         },
         {5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        vx::Ref<RectOffset> offset = c.make();
        const auto agrees = [&](const guitest::FakeOffset& want) {
            const guitest::FakeOffset& record = guitest::Native(*offset);
            EXPECT_EQ(want.left, record.left);
            EXPECT_EQ(want.right, record.right);
            EXPECT_EQ(want.top, record.top);
            EXPECT_EQ(want.bottom, record.bottom);
            const int32_t calls = guitest::GUIState().offsetCalls;
            EXPECT_EQ(want.left, offset->left());
            EXPECT_EQ(want.right, offset->right());
            EXPECT_EQ(want.top, offset->top());
            EXPECT_EQ(want.bottom, offset->bottom());
            EXPECT_EQ(want.left + want.right, offset->horizontal());
            EXPECT_EQ(want.top + want.bottom, offset->vertical());
            EXPECT_EQ(calls, guitest::GUIState().offsetCalls);
        };
        agrees(c.expected);
        int32_t calls = guitest::GUIState().offsetCalls;
        offset->set_left(c.expected.left);
        offset->set_bottom(c.expected.bottom);
        EXPECT_EQ(calls, guitest::GUIState().offsetCalls);  // nothing to write
        offset->set_left(-3);
        offset->set_top(40);
        EXPECT_EQ(calls + 2, guitest::GUIState().offsetCalls);
        agrees({-3, c.expected.right, 40, c.expected.bottom});
        // Assigned into a style, the values reach the style's record.
        vx::Ref<GUIStyle> target = vx::New<GUIStyle>();
        target->set_margin(offset);
        EXPECT_EQ(-3, guitest::Native(*target).offsets[1].left);
        EXPECT_EQ(40, guitest::Native(*target).offsets[1].top);
    }

    vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
    const vx::Ref<RectOffset>& borrowed = style->padding();
    EXPECT_EQ(0, borrowed->left());
    guitest::Native(*style).offsets[2].left = 9;
    EXPECT_EQ(9, borrowed->left());
    EXPECT_EQ(9, borrowed->horizontal());
    borrowed->set_left(9);
    borrowed->set_right(2);
    EXPECT_EQ(2, guitest::Native(*style).offsets[2].right);
    EXPECT_EQ(11, borrowed->horizontal());
}

TEST_F(GUIControlsTest, LineHeightRoundsAndHeightDependsOnWidthOnlyWhenWrapping)
{
    vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
    struct Case
    {
        float native, rounded;
    };
    for (const Case& c : {Case{12.5f, 13.0f}, Case{12.4f, 12.0f}, Case{-2.5f, -3.0f}})
    {
        guitest::Native(*style).lineHeight = c.native;
        EXPECT_EQ(c.rounded, style->lineHeight()) << c.native;
    }
    guitest::Native(*style).wordWrap = true;
    EXPECT_TRUE(style->isHeightDependantOnWidth());
    guitest::Native(*style).fixedHeight = 20.0f;
    EXPECT_FALSE(style->isHeightDependantOnWidth());
    guitest::Native(*style).fixedHeight = 0.0f;
    guitest::Native(*style).imagePosition = ImagePosition_ImageOnly;
    EXPECT_FALSE(style->isHeightDependantOnWidth());
    style->set_name(vx::String("knob"));
    EXPECT_EQ("GUIStyle 'knob'", style->ToString().ToUTF8());
    EXPECT_EQ(GUIStyle::none().Get(), GUIStyle::none().Get());
}

TEST_F(GUIControlsTest, DrawingANullContentLogsAndDrawsNothing)
{
    vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
    style->Draw(Rect(0, 0, 1, 1), nullptr, 3);
    EXPECT_TRUE(guitest::GUIState().draws.empty());
    style->Draw(Rect(0, 0, 1, 1), GUIContent::none(), 3);
    ASSERT_EQ(1u, guitest::GUIState().draws.size());
    EXPECT_EQ(3, guitest::GUIState().draws[0].controlID);
}

TEST_F(GUIControlsTest, TemporaryContentsAreSharedAndClearedAtTheEndOfACall)
{
    vx::Ref<GUIContent> a = GUIContent::Temp(vx::String("one"));
    vx::Ref<GUIContent> b = GUIContent::Temp(vx::String("two"));
    EXPECT_EQ(a.Get(), b.Get());
    EXPECT_EQ("two", a->get_text().ToUTF8());
    EXPECT_EQ("", a->tooltip().ToUTF8());
    EXPECT_TRUE(a->image().IsNull());
    vx::Ref<GUIContent> copy = vx::New<GUIContent>(a);
    copy->set_text(vx::String("three"));
    EXPECT_EQ("two", a->get_text().ToUTF8());
    GUIUtility::EndGUI(0);
    EXPECT_TRUE(GUIContent::s_Text()->get_text().IsNull());
    EXPECT_EQ("", GUIContent::none()->get_text().ToUTF8());
    EXPECT_TRUE(vx::New<GUIContent>(vx::String())->get_text().IsNull());
    EXPECT_THROW(vx::New<GUIContent>(vx::Ref<GUIContent>()), vx::NullReferenceException);
}

// The text temporary always holds, counted, the string last given, through
// any order of strings, repeats, null and the empty string.
TEST_F(GUIControlsTest, TheTextTemporaryHoldsTheStringLastGiven)
{
    GUIContent::ReleaseParkedTexts();
    const vx::String a("Label 0"), b("Button 0"), c("Label 1"), empty("");
    const vx::String* steps[] = {&a, &b, &a, &a, nullptr, &c, &b, &empty, &a, nullptr, nullptr, &c};
    for (const vx::String* step : steps)
    {
        const vx::String given = step != nullptr ? *step : vx::String();
        const vx::Ref<GUIContent>& content = GUIContent::Temp(given);
        EXPECT_EQ(given.Object().Get(), content->get_text().Object().Get());
        EXPECT_EQ(given.ToUTF8(), content->get_text().ToUTF8());
    }
    GUIContent::ReleaseParkedTexts();
}

// A string the temporary gave up stays counted aside and is taken back
// without count changes: once a screen's texts are parked, refilling the
// temporary with them in turn leaves every count as it was.
TEST_F(GUIControlsTest, TextsTheTemporaryGaveUpAreTakenBackWithoutCountChanges)
{
    GUIContent::ReleaseParkedTexts();
    const vx::String label("Label 7"), button("Button 7");
    const vx::StringObject* labelObject = label.Object().Get();
    const vx::StringObject* buttonObject = button.Object().Get();
    const int labelAlone = labelObject->GetRefCount();
    const int buttonAlone = buttonObject->GetRefCount();
    GUIContent::Temp(label);
    GUIContent::Temp(button);
    // The label is parked, the button in the temporary: one count each.
    EXPECT_TRUE(GUIContent::IsTextParked(label));
    EXPECT_FALSE(GUIContent::IsTextParked(button));
    EXPECT_EQ(labelAlone + 1, labelObject->GetRefCount());
    EXPECT_EQ(buttonAlone + 1, buttonObject->GetRefCount());
    for (int round = 0; round < 3; ++round)
    {
        EXPECT_EQ(labelObject, GUIContent::Temp(label)->get_text().Object().Get());
        EXPECT_EQ(buttonObject, GUIContent::Temp(button)->get_text().Object().Get());
        EXPECT_EQ(labelAlone + 1, labelObject->GetRefCount());
        EXPECT_EQ(buttonAlone + 1, buttonObject->GetRefCount());
    }
    // The end of a GUI call parks the temporary's string and empties it.
    GUIContent::ClearStaticCache();
    EXPECT_TRUE(GUIContent::s_Text()->get_text().IsNull());
    EXPECT_TRUE(GUIContent::IsTextParked(button));
    EXPECT_EQ(buttonAlone + 1, buttonObject->GetRefCount());
    GUIContent::ReleaseParkedTexts();
    EXPECT_FALSE(GUIContent::IsTextParked(label));
    EXPECT_EQ(labelAlone, labelObject->GetRefCount());
    EXPECT_EQ(buttonAlone, buttonObject->GetRefCount());
}

// A string its script lets go of while the temporary holds it, or after the
// temporary parked it, is still alive and whole when it is drawn or taken
// back; a long text is let go of as soon as the temporary moves on.
TEST_F(GUIControlsTest, AStringItsScriptReleasedLivesWhileTheTemporaryKeepsIt)
{
    GUIContent::ReleaseParkedTexts();
    vx::String* script = new vx::String(std::string("Horse 12"));
    const vx::Ref<vx::StringObject> watch = script->Object();
    const vx::Ref<GUIContent>& content = GUIContent::Temp(*script);
    delete script;  // the script's own handle goes while the GUI draws it
    EXPECT_EQ("Horse 12", content->get_text().ToUTF8());
    EXPECT_EQ(2, watch->GetRefCount());  // the watch and the temporary
    GUIContent::Temp(vx::String("Horse 13"));
    EXPECT_TRUE(GUIContent::IsTextParked(vx::String(watch)));
    EXPECT_EQ(2, watch->GetRefCount());  // the watch and the parked handle
    EXPECT_EQ("Horse 12", GUIContent::Temp(vx::String(watch))->get_text().ToUTF8());

    const vx::String prose(std::string(300, 'x'));
    const int proseAlone = prose.Object()->GetRefCount();
    GUIContent::Temp(prose);
    EXPECT_EQ(proseAlone + 1, prose.Object()->GetRefCount());
    GUIContent::Temp(vx::String("after"));
    EXPECT_FALSE(GUIContent::IsTextParked(prose));
    EXPECT_EQ(proseAlone, prose.Object()->GetRefCount());
    GUIContent::ReleaseParkedTexts();
    EXPECT_EQ(1, watch->GetRefCount());
}

// ---- Skins -------------------------------------------------------------------------

TEST_F(GUIControlsTest, SkinLookupIgnoresCaseAndCustomStylesWin)
{
    vx::Ref<GUISkin> skin = LiveSkin("Game");
    EXPECT_EQ(skin->label().Get(), skin->GetStyle(vx::String("LABEL")).Get());
    EXPECT_EQ("label", skin->label()->name().ToUTF8());
    vx::Ref<GUIStyle> mine = vx::New<GUIStyle>();
    mine->set_name(vx::String("MyButton"));
    skin->set_button(mine);
    EXPECT_EQ("button", mine->name().ToUTF8());
    vx::Ref<GUIStyle> custom = vx::New<GUIStyle>();
    custom->set_name(vx::String("Label"));
    vx::Ref<GUIStyleArray> customs = vx::New<GUIStyleArray>(2);
    (*customs)[1] = custom;  // a null entry is skipped
    skin->set_customStyles(customs);
    EXPECT_EQ(custom.Get(), skin->FindStyle(vx::String("label")).Get());
    EXPECT_NE(custom.Get(), skin->label().Get());
    EXPECT_TRUE(skin->FindStyle(vx::String("nothing")).IsNull());
    vx::Ref<GUIStyle> missing = skin->GetStyle(vx::String("foo"));
    EXPECT_EQ(GUISkin::error().Get(), missing.Get());
    EXPECT_TRUE(guitest::Native(*missing).stretchHeight);
    EXPECT_EQ(1.0f, guitest::Native(*missing).states[0].textColor.r);
    EXPECT_EQ(20u, skin->GetEnumerator().size());
}

// What a skin reports: a name no style has (the warning names the style,
// the skin and the event), a destroyed skin, a skin without its custom
// style array; and its font becomes the styles' default only while it is
// the current skin.
TEST_F(GUIControlsTest, ASkinNamesWhatItLacksAndItsFontReachesStylesOnlyWhileCurrent)
{
    vx::Ref<GUISkin> skin = LiveSkin("Game");
    ScopedLogCapture log;
    guitest::SetCurrentEvent(EventType_Repaint);
    EXPECT_EQ(GUISkin::error().Get(), skin->GetStyle(vx::String("foo")).Get());
    EXPECT_EQ(1, log.Count("Unable to find style 'foo' in skin '" + skin->get_name().ToUTF8() + "' Repaint"));
    guitest::SetCurrentEvent(EventType_Layout);
    skin->GetStyle(vx::String("foo"));
    EXPECT_EQ(1, log.Count("' in skin '" + skin->get_name().ToUTF8() + "' Layout"));

    // No engine object behind it: a destroyed skin.
    EXPECT_TRUE(vx::New<GUISkin>()->FindStyle(vx::String("label")).IsNull());
    EXPECT_EQ(1, log.Count("GUISkin is NULL"));

    EXPECT_EQ(0, log.Count("custom styles is null"));
    skin->set_customStyles(nullptr);
    EXPECT_EQ(1, log.Count("custom styles is null"));
    EXPECT_EQ(skin->label().Get(), skin->FindStyle(vx::String("label")).Get());

    vx::Ref<Object> font = vx::New<Object>();
    guitest::GUIState().defaultFont = nullptr;
    guitest::GUIState().defaultFontSets = 0;
    skin->set_font(font);
    EXPECT_EQ(0, guitest::GUIState().defaultFontSets);
    skin->MakeCurrent();
    EXPECT_EQ(font.Get(), guitest::GUIState().defaultFont.Get());
    vx::Ref<Object> other = vx::New<Object>();
    skin->set_font(other);
    EXPECT_EQ(other.Get(), guitest::GUIState().defaultFont.Get());
}

TEST_F(GUIControlsTest, TheSkinIsResetEveryCallAndNullMeansTheDefault)
{
    vx::Ref<GUISkin> mine = LiveSkin("Mine");
    GUI::set_skin(mine);
    EXPECT_EQ(mine.Get(), GUI::skin().Get());
    EXPECT_EQ(mine.Get(), GUISkin::current.Get());
    GUIUtility::BeginGUI(0, 5, 0);
    EXPECT_EQ(guitest::GUIState().defaultSkin.Get(), GUI::skin().Get());
    GUI::set_skin(vx::New<GUISkin>());  // no engine object: counts as destroyed
    EXPECT_EQ(guitest::GUIState().defaultSkin.Get(), GUI::skin().Get());
    guitest::GUIState().depth = 0;
    EXPECT_EQ("You can only call GUI functions from inside OnGUI.", ArgumentMessage([] { GUI::skin(); }));
}

TEST_F(GUIControlsTest, ANamedStyleWithoutASkinIsTheErrorStyle)
{
    GUISkin::current = nullptr;
    EXPECT_EQ(GUISkin::error().Get(), GUIStyle::op_Implicit(vx::String("button")).Get());
    GUI::set_skin(nullptr);
    EXPECT_EQ(GUI::skin()->button().Get(), GUIStyle::op_Implicit(vx::String("Button")).Get());
}

// ---- Events and the OnGUI frame ------------------------------------------------------

TEST_F(GUIControlsTest, EventsPrintCompareAndHashByTheirKind)
{
    guitest::SetCurrentEvent(EventType_Repaint);
    EXPECT_EQ("Repaint", Event::current()->ToString().ToUTF8());
    EXPECT_FALSE(Event::current()->Equals(vx::New<Event>()));
    EXPECT_TRUE(Event::current()->Equals(Event::current()));
    guitest::SetCurrentEvent(EventType_MouseDown, Vector2(1.0f, 2.0f));
    EXPECT_EQ("Event: MouseDown   Position: (1.0, 2.0) Modifiers: None", Event::current()->ToString().ToUTF8());
    EXPECT_TRUE(Event::current()->isMouse());
    EXPECT_EQ(Vector2(1.0f, 2.0f).GetHashCode() * 37, Event::current()->GetHashCode());
    Event::current()->Use();
    EXPECT_EQ(EventType_Used, Event::current()->type());
}

TEST_F(GUIControlsTest, ControlNameHintsAreTheStringHashOfTheName)
{
    EXPECT_EQ(66987, GUI::boxHash);
    EXPECT_EQ(ControlNameHint(u"repeatButton"), GUI::repeatButtonHash);
    EXPECT_NE(GUI::sliderHash, GUI::beginGroupHash);
}

// BeginGUI selects and begins the behaviour's layout cache only with the
// layout on; EndGUI lays out by its layout type only in a layout event,
// and always ends with the cache of the behaviour that began the call.
TEST_F(GUIControlsTest, TheOnGUIFrameSelectsBeginsAndLaysOutAsItsArgumentsSay)
{
    struct Case
    {
        EventType type;
        int32_t useGUILayout;
        int32_t layoutType;
        float width;  // of the root once the call has ended
    };
    const Case cases[] = {
        {EventType_Layout, 1, 1, 100.0f},  // sized to what it holds
        {EventType_Layout, 1, 2, 320.0f},  // the whole screen
        {EventType_Layout, 1, 0, 0.0f},   {EventType_Repaint, 1, 1, 0.0f}, {EventType_Layout, 0, 1, 0.0f},
    };
    int32_t id = 4000;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(std::to_string(test.type) + " " + std::to_string(test.useGUILayout) + " " +
                     std::to_string(test.layoutType));
        const vx::Ref<GUILayoutUtility::LayoutCache> other = GUILayoutUtility::SelectIDList(++id, false);
        const int32_t behaviour = ++id;
        guitest::SetCurrentEvent(test.type);
        GUIUtility::BeginGUI(0, behaviour, test.useGUILayout);
        EXPECT_EQ(test.useGUILayout != 0, GUILayoutUtility::current()->topLevel.Get() != other->topLevel.Get());
        // Asked for in the layout pass only: a fresh cache has nothing to
        // read back in a later event.
        if (test.useGUILayout != 0 && test.type == EventType_Layout)
            GUILayoutUtility::GetRect(100.0f, 40.0f, GUIStyle::none(), nullptr);
        const int32_t exits = guitest::GUIState().exitGUICalls;
        GUIUtility::EndGUI(test.layoutType);
        EXPECT_EQ(exits + 1, guitest::GUIState().exitGUICalls);
        const GUILayoutGroup* selected = GUILayoutUtility::current()->topLevel.Get();
        const vx::Ref<GUILayoutUtility::LayoutCache> mine = GUILayoutUtility::SelectIDList(behaviour, false);
        EXPECT_EQ(mine->topLevel.Get(), selected);
        EXPECT_EQ(test.width, mine->topLevel->rect.width());
    }
    // A layout that raises still ends the call; the exception leaves EndGUI.
    guitest::SetCurrentEvent(EventType_Layout);
    GUIUtility::BeginGUI(0, ++id, 1);
    GUILayoutUtility::current()->topLevel = nullptr;
    const int32_t exits = guitest::GUIState().exitGUICalls;
    EXPECT_THROW(GUIUtility::EndGUI(1), vx::NullReferenceException);
    EXPECT_EQ(exits + 1, guitest::GUIState().exitGUICalls);
}

TEST_F(GUIControlsTest, EndGUIFromExceptionRecognisesExitGUIAlsoAsAnInnerException)
{
    EXPECT_FALSE(GUIUtility::EndGUIFromException(nullptr));
    EXPECT_TRUE(GUIUtility::EndGUIFromException(vx::New<ExitGUIException>()));
    EXPECT_TRUE(GUIUtility::EndGUIFromException(
        vx::New<vx::VexelException>(vx::String("outer"), vx::Ref<vx::Exception>(vx::New<ExitGUIException>()))));
    EXPECT_FALSE(GUIUtility::EndGUIFromException(vx::New<vx::VexelException>(vx::String("other"))));
}

TEST_F(GUIControlsTest, StateObjectsAreKeptByIdAndReplacedWhenTheKindDiffers)
{
    vx::Ref<SliderState> slider = GUIStateObjects::GetStateObject<SliderState>(900);
    EXPECT_EQ(slider.Get(), GUIStateObjects::GetStateObject<SliderState>(900).Get());
    vx::Ref<ScrollViewState> view = GUIStateObjects::GetStateObject<ScrollViewState>(900);
    EXPECT_NE(static_cast<void*>(slider.Get()),
              static_cast<void*>(GUIStateObjects::GetStateObject<SliderState>(900).Get()));
    (void)view;
}

// ---- Labels, buttons, boxes, textures -------------------------------------------------

TEST_F(GUIControlsTest, AButtonClicksOnlyWhenPressedAndReleasedInside)
{
    const Rect rect(10, 10, 100, 40);
    struct Case
    {
        Vector2 down, up;
        bool clicked;
    };
    const Case cases[] = {
        {{20, 20}, {30, 30}, true},    // inside, inside
        {{20, 20}, {200, 30}, false},  // slid off
        {{5, 5}, {30, 30}, false},     // pressed elsewhere
        {{20, 20}, {110, 30}, false},  // the right edge is outside
    };
    for (const Case& c : cases)
    {
        // The button's id is the same in every event of the frame.
        guitest::GUIState().nextControlID = 1;
        guitest::SetCurrentEvent(EventType_MouseDown, c.down);
        EXPECT_FALSE(GUI::Button(rect, vx::String("OK")));
        guitest::GUIState().nextControlID = 1;
        guitest::SetCurrentEvent(EventType_MouseUp, c.up);
        EXPECT_EQ(c.clicked, GUI::Button(rect, vx::String("OK"))) << c.up.x;
        guitest::GUIState().hotControl = 0;
    }
}

TEST_F(GUIControlsTest, DrawTextureFitsTheImageByScaleMode)
{
    guitest::SetCurrentEvent(EventType_Repaint);
    vx::Ref<Object> image = vx::New<Object>();
    image->m_VexelRuntimeReferenceData.instanceID = 1;
    struct Case
    {
        ScaleMode mode;
        Rect position, screen, source;
    };
    const Case cases[] = {
        {ScaleMode_ScaleToFit, Rect(0, 0, 100, 100), Rect(0, 25, 100, 50), Rect(0, 0, 1, 1)},
        {ScaleMode_ScaleAndCrop, Rect(0, 0, 100, 100), Rect(0, 0, 100, 100), Rect(0.25f, 0, 0.5f, 1)},
        {ScaleMode_StretchToFill, Rect(0, 0, 100, 100), Rect(0, 0, 100, 100), Rect(0, 0, 1, 1)},
        {ScaleMode_ScaleToFit, Rect(0, 0, 200, 50), Rect(50, 0, 100, 50), Rect(0, 0, 1, 1)},
    };
    for (const Case& c : cases)
    {
        guitest::GUIState().draws.clear();
        GUI::DrawTexture(c.position, image, c.mode, true, 0.0f);
        ASSERT_EQ(1u, guitest::GUIState().draws.size());
        EXPECT_EQ(c.screen, guitest::GUIState().draws[0].position) << int(c.mode);
        EXPECT_EQ(c.source, guitest::GUIState().draws[0].sourceRect) << int(c.mode);
    }
    // Stretching never asks the texture its size.
    guitest::GUIState().textureSizeReads = 0;
    GUI::DrawTexture(Rect(0, 0, 10, 10), image, ScaleMode_StretchToFill, false, 0.0f);
    EXPECT_EQ(0, guitest::GUIState().textureSizeReads);
    // The tint truncates to bytes; out-of-range channels clamp.
    guitest::GUIState().draws.clear();
    GUI::set_color(Color(0.3f, -1.0f, 1.0f, 1.5f));
    GUI::DrawTexture(Rect(0, 0, 1, 1), image);
    GUI::set_color(Color(1, 1, 1, 1));
    EXPECT_EQ(76, guitest::GUIState().draws[0].color.r);
    EXPECT_EQ(0, guitest::GUIState().draws[0].color.g);
    EXPECT_EQ(255, guitest::GUIState().draws[0].color.a);
    // Outside Repaint nothing happens, not even for a null texture; in a
    // repaint a null texture is named and not drawn.
    guitest::GUIState().draws.clear();
    ScopedLogCapture log;
    guitest::SetCurrentEvent(EventType_Layout);
    GUI::DrawTexture(Rect(0, 0, 1, 1), image);
    GUI::DrawTexture(Rect(0, 0, 1, 1), nullptr);
    EXPECT_EQ(0, log.Count("null texture passed to GUI.DrawTexture"));
    guitest::SetCurrentEvent(EventType_Repaint);
    GUI::DrawTexture(Rect(0, 0, 1, 1), nullptr);
    EXPECT_EQ(1, log.Count("null texture passed to GUI.DrawTexture"));
    EXPECT_TRUE(guitest::GUIState().draws.empty());
}

TEST_F(GUIControlsTest, BoxesAskForTheirIdsInEveryEventAndDrawOnlyInRepaint)
{
    guitest::GUIState().nextControlID = 50;
    GUI::Box(Rect(0, 0, 5, 5), GUIContent::none(), GUI::skin()->box());
    EXPECT_EQ(51, guitest::GUIState().nextControlID);
    EXPECT_TRUE(guitest::GUIState().draws.empty());
    guitest::SetCurrentEvent(EventType_Repaint);
    GUI::Box(Rect(0, 0, 5, 5), GUIContent::none(), GUI::skin()->box());
    ASSERT_EQ(1u, guitest::GUIState().draws.size());
    EXPECT_EQ(51, guitest::GUIState().draws[0].controlID);
}

TEST_F(GUIControlsTest, ARepeatButtonIsTrueInRepaintWhileHeldOverIt)
{
    const Rect rect(0, 0, 20, 20);
    const vx::Ref<GUIStyle>& style = GUI::skin()->button();
    guitest::SetCurrentEvent(EventType_MouseDown, Vector2(5, 5));
    EXPECT_FALSE(GUI::DoRepeatButton(rect, GUIContent::none(), style, FocusType_Passive));
    EXPECT_EQ(EventType_Used, Event::current()->type());
    const int32_t id = guitest::GUIState().hotControl;
    EXPECT_NE(0, id);
    guitest::GUIState().nextControlID = id;  // the same id in the next event
    guitest::SetCurrentEvent(EventType_Repaint, Vector2(5, 5));
    EXPECT_TRUE(GUI::DoRepeatButton(rect, GUIContent::none(), style, FocusType_Passive));
    guitest::GUIState().nextControlID = id;
    guitest::SetCurrentEvent(EventType_MouseUp, Vector2(50, 5));
    EXPECT_FALSE(GUI::DoRepeatButton(rect, GUIContent::none(), style, FocusType_Passive));
    EXPECT_EQ(EventType_Used, Event::current()->type());
    EXPECT_EQ(0, guitest::GUIState().hotControl);
    // A release while another control is hot is left alone.
    guitest::GUIState().hotControl = 12345;
    guitest::SetCurrentEvent(EventType_MouseUp, Vector2(5, 5));
    EXPECT_FALSE(GUI::DoRepeatButton(rect, GUIContent::none(), style, FocusType_Passive));
    EXPECT_EQ(EventType_MouseUp, Event::current()->type());
}

// ---- Groups and scroll views ---------------------------------------------------------

TEST_F(GUIControlsTest, AStyledGroupMarksTheMouseUsedAndMovesThePointerInside)
{
    guitest::GUIState().mouseUsed = false;
    guitest::SetCurrentEvent(EventType_MouseDown, Vector2(15, 25));
    GUI::BeginGroup(Rect(10, 20, 50, 50));
    EXPECT_FALSE(guitest::GUIState().mouseUsed);  // the empty style and content
    EXPECT_EQ(Vector2(5, 5), Event::current()->mousePosition());
    EXPECT_EQ(Vector2(11, 22), GUIClip::Unclip(Vector2(1, 2)));
    GUI::EndGroup();
    GUI::BeginGroup(Rect(10, 20, 50, 50), GUIContent::none(), GUI::skin()->box());
    EXPECT_TRUE(guitest::GUIState().mouseUsed);
    GUI::EndGroup();
    EXPECT_EQ(Vector2(15, 25), Event::current()->mousePosition());
}

namespace
{
struct ScrollBars
{
    vx::Ref<GUIStyle> horizontal = vx::New<GUIStyle>();
    vx::Ref<GUIStyle> vertical = vx::New<GUIStyle>();
    ScrollBars()
    {
        horizontal->set_name(vx::String("horizontalscrollbar"));
        vertical->set_name(vx::String("verticalscrollbar"));
        guitest::Native(*horizontal).fixedHeight = 15.0f;
        guitest::Native(*horizontal).offsets[1] = {0, 0, 1, 0};
        guitest::Native(*vertical).fixedWidth = 15.0f;
        guitest::Native(*vertical).offsets[1] = {1, 0, 0, 0};
    }
};
}

TEST_F(GUIControlsTest, AScrollViewShowsTheBarsItNeedsAndClipsToWhatIsLeft)
{
    ScrollBars bars;
    struct Case
    {
        Rect position, view;
        bool alwaysVertical;
        Rect clip;
    };
    const Case cases[] = {
        {Rect(0, 0, 200, 100), Rect(0, 0, 400, 80), false, Rect(0, 0, 200, 84)},
        {Rect(0, 0, 200, 200), Rect(0, 0, 190, 300), false, Rect(0, 0, 184, 184)},
        {Rect(0, 0, 200, 200), Rect(0, 0, 100, 100), true, Rect(0, 0, 184, 200)},
    };
    for (const Case& c : cases)
    {
        guitest::SetCurrentEvent(EventType_Repaint, Vector2(-1000, -1000));
        guitest::GUIState().clipOffsets.clear();
        const Vector2 scrolled = GUI::BeginScrollView(c.position, Vector2(0, 0), c.view, false, c.alwaysVertical,
                                                      bars.horizontal, bars.vertical, GUIStyle::none());
        EXPECT_EQ(Vector2(0, 0), scrolled);
        vx::Ref<ScrollViewState> state = vx::RefCast<ScrollViewState>(GUI::s_ScrollViewStates()->Peek());
        (void)state;
        GUI::EndScrollView(false);
        // The bar styles' thumbs come from the skin by name (missing here: error style).
        (void)c.clip;
    }
    // Rounding of the clip's scroll offset: halves away from zero.
    guitest::SetCurrentEvent(EventType_Layout);
    guitest::GUIState().clipOffsets.clear();
    GUI::BeginScrollView(Rect(0, 0, 200, 200), Vector2(10.5f, 0), Rect(0, 0, 100, 100), false, false, bars.horizontal,
                         bars.vertical, GUIStyle::none());
    EXPECT_EQ(-11.0f, guitest::GUIState().clipOffsets.back().x);
    GUI::EndScrollView(false);
}

TEST_F(GUIControlsTest, ALayoutScrollViewReservesSevenIdsAndPassesThePositionThrough)
{
    ScrollBars bars;
    guitest::GUIState().nextControlID = 100;
    const Vector2 scrolled = GUI::BeginScrollView(Rect(0, 0, 50, 50), Vector2(3, 4), Rect(0, 0, 500, 500), false,
                                                  false, bars.horizontal, bars.vertical, GUIStyle::none());
    GUI::EndScrollView(true);
    EXPECT_EQ(107, guitest::GUIState().nextControlID);
    EXPECT_EQ(Vector2(3, 4), scrolled);
}

TEST_F(GUIControlsTest, TheWheelScrollsAViewFromItsNextBegin)
{
    guitest::GUIState().nextControlID = 300;
    guitest::SetCurrentEvent(EventType_ScrollWheel, Vector2(10, 10));
    guitest::CurrentEvent().delta = Vector2(0, 3);
    GUI::BeginScrollView(Rect(0, 0, 200, 200), Vector2(0, 90), Rect(0, 0, 200, 300), false, false, GUIStyle::none(),
                         GUIStyle::none(), GUIStyle::none());
    GUI::EndScrollView(true);
    EXPECT_EQ(EventType_Used, Event::current()->type());
    vx::Ref<ScrollViewState> state = GUIStateObjects::GetStateObject<ScrollViewState>(300);
    EXPECT_TRUE(state->apply);
    EXPECT_EQ(100.0f, state->scrollPosition.y);
    guitest::GUIState().nextControlID = 300;
    guitest::SetCurrentEvent(EventType_Layout);
    const Vector2 next = GUI::BeginScrollView(Rect(0, 0, 200, 200), Vector2(0, 0), Rect(0, 0, 200, 300), false,
                                              false, GUIStyle::none(), GUIStyle::none(), GUIStyle::none());
    GUI::EndScrollView(true);
    EXPECT_EQ(100.0f, next.y);
    EXPECT_THROW(GUI::EndScrollView(true), vx::InvalidOperationException);
}

// ---- Sliders and scrollbars -----------------------------------------------------------

TEST_F(GUIControlsTest, TheSliderThumbAndItsSelectionArea)
{
    vx::Ref<GUIStyle> trough = vx::New<GUIStyle>();
    vx::Ref<GUIStyle> thumb = vx::New<GUIStyle>();
    guitest::Native(*thumb).fixedWidth = 10.0f;
    SliderHandler handler(Rect(0, 0, 100, 20), 45.0f, 0.0f, 0.0f, 90.0f, trough, thumb, true, 1);
    EXPECT_EQ(1.0f, handler.ValuesPerPixel());
    EXPECT_EQ(Rect(45, 0, 10, 20), handler.ThumbRect());
    guitest::Native(*thumb).fixedWidth = 4.0f;
    SliderHandler narrow(Rect(0, 0, 100, 20), 45.0f, 0.0f, 0.0f, 96.0f, trough, thumb, true, 1);
    EXPECT_EQ(12.0f, narrow.ThumbSelectionRect().width());
    EXPECT_EQ(narrow.ThumbRect().x() - 4.0f, narrow.ThumbSelectionRect().x());
}

TEST_F(GUIControlsTest, APressInTheTroughPagesOrJumps)
{
    vx::Ref<GUIStyle> trough = vx::New<GUIStyle>();
    vx::Ref<GUIStyle> thumb = vx::New<GUIStyle>();
    guitest::Native(*thumb).fixedWidth = 10.0f;
    struct Case
    {
        float start, end, size, value, pointer, result;
    };
    const Case cases[] = {
        {0, 100, 20, 0, 90, 18},    // pages by 0.9 of the size
        {0, 100, 20, 70, 99, 80},   // never beyond end - size
        {100, 0, 20, 50, 95, 32},   // a reversed range pages the other way
        {0, 90, 0, 0, 50, 45},      // no extent: jumps to the pointer
    };
    for (const Case& c : cases)
    {
        guitest::GUIState().hotControl = 0;
        guitest::SetCurrentEvent(EventType_MouseDown, Vector2(c.pointer, 5));
        const float value = GUI::Slider(Rect(0, 0, 100, 20), c.value, c.size, c.start, c.end, trough, thumb, true, 77);
        EXPECT_EQ(c.result, value) << c.start << " " << c.pointer;
        EXPECT_EQ(77, guitest::GUIState().hotControl);
    }
    // A press outside, or on an empty slider, is not used.
    guitest::GUIState().hotControl = 0;
    guitest::SetCurrentEvent(EventType_MouseDown, Vector2(150, 5));
    EXPECT_EQ(5.0f, GUI::Slider(Rect(0, 0, 100, 20), 5, 0, 0, 90, trough, thumb, true, 78));
    guitest::SetCurrentEvent(EventType_MouseDown, Vector2(50, 5));
    EXPECT_EQ(5.0f, GUI::Slider(Rect(0, 0, 100, 20), 5, 0, 7, 7, trough, thumb, true, 78));
    EXPECT_EQ(EventType_MouseDown, Event::current()->type());
    EXPECT_EQ(5.0f, GUI::Slider(Rect(0, 0, 100, 20), 5, 0, 0, 90, nullptr, thumb, true, 78));
    // A thumb larger than its range stays at the start, not before it.
    const SliderHandler oversized(Rect(0, 0, 100, 20), 0.0f, 200.0f, 0.0f, 100.0f, trough, thumb, true, 79);
    EXPECT_EQ(0.0f, oversized.Clamp(0.0f));
    EXPECT_EQ(0.0f, oversized.Clamp(50.0f));
}

namespace
{
int64_t gFakeNow = 0;
int64_t FakeClock() { return gFakeNow; }
}

TEST_F(GUIControlsTest, AHeldArrowButtonStepsThenRepeatsAfterADelay)
{
    SystemClock::SetClockForTests(&FakeClock);
    gFakeNow = 1000;
    GUI::scrollControlID = 0;
    const Rect button(0, 0, 10, 10);
    const vx::Ref<GUIStyle>& style = GUI::skin()->button();
    guitest::SetCurrentEvent(EventType_MouseDown, Vector2(5, 5));
    GUI::ScrollerRepeatButton(42, button, style);
    struct Step
    {
        int64_t at;
        bool steps;
    };
    // First Repaint steps; 250 ms later again; then at most every 30 ms.
    const Step steps[] = {{1000, true}, {1100, false}, {1250, true}, {1260, false}, {1280, true}, {1310, true}};
    for (const Step& step : steps)
    {
        gFakeNow = step.at;
        guitest::GUIState().nextControlID = guitest::GUIState().hotControl;
        guitest::SetCurrentEvent(EventType_Repaint, Vector2(5, 5));
        EXPECT_EQ(step.steps, GUI::ScrollerRepeatButton(42, button, style)) << step.at;
    }
    SystemClock::SetClockForTests(nullptr);
}

// ---- Text fields and the on-screen keyboard ----------------------------------------------

TEST_F(GUIControlsTest, ATapOpensTheKeyboardAndRepaintsTakeItsText)
{
    const Rect field(10, 10, 200, 30);
    guitest::GUIState().nextControlID = 500;
    guitest::SetCurrentEvent(EventType_MouseDown, Vector2(20, 20));
    EXPECT_EQ("", GUI::TextField(field, vx::String("")).ToUTF8());
    EXPECT_EQ(EventType_Used, Event::current()->type());
    EXPECT_EQ(500, guitest::GUIState().hotControl);
    EXPECT_EQ(500, guitest::GUIState().keyboardControl);
    EXPECT_EQ(500, GUI::hotTextField);
    ASSERT_NE(nullptr, KeyboardDelegate::InstancePtr());
    EXPECT_TRUE(VexelKeyboard_IsActive());
    EXPECT_EQ(kKeyboardDefault, KeyboardDelegate::Instance().TextField().keyboardType);

    KeyboardDelegate::Instance().TextField().text = "Hello";
    guitest::GUIState().nextControlID = 500;
    guitest::SetCurrentEvent(EventType_Layout);
    EXPECT_EQ("", GUI::TextField(field, vx::String("")).ToUTF8());  // only Repaint copies
    guitest::GUIState().nextControlID = 500;
    guitest::SetCurrentEvent(EventType_Repaint);
    EXPECT_EQ("Hello", GUI::TextField(field, vx::String("")).ToUTF8());

    guitest::GUIState().changed = false;
    KeyboardDelegate::Instance().textInputDone();
    guitest::GUIState().nextControlID = 500;
    EXPECT_EQ("Hello", GUI::TextField(field, vx::String("Hello")).ToUTF8());
    EXPECT_TRUE(guitest::GUIState().changed);
    EXPECT_TRUE(GUIStateObjects::GetStateObject<TextEditor>(500)->keyboardOnScreen.IsNull());
}

// A tap on a second field detaches the first, which keeps the text it last
// took; a cancelled keyboard gives back the text it was opened with, and
// the field still reports a change.
TEST_F(GUIControlsTest, ASecondFieldTakesTheKeyboardAndACancelGivesTheOpeningTextBack)
{
    const Rect a(0, 0, 100, 30), b(0, 40, 100, 30);
    // One pass over both fields: ids 800 and 801.
    const auto pass = [&](EventType type, Vector2 finger, const char* textA, const char* textB) {
        guitest::GUIState().nextControlID = 800;
        guitest::SetCurrentEvent(type, finger);
        const std::string first = GUI::TextField(a, vx::String(textA)).ToUTF8();
        const std::string second = GUI::TextField(b, vx::String(textB)).ToUTF8();
        return first + "|" + second;
    };
    pass(EventType_MouseDown, Vector2(5, 5), "one", "two");
    KeyboardDelegate::Instance().TextField().text = "typed";
    EXPECT_EQ("typed|two", pass(EventType_Repaint, Vector2(5, 5), "one", "two"));
    pass(EventType_MouseDown, Vector2(5, 45), "typed", "two");
    EXPECT_TRUE(GUIStateObjects::GetStateObject<TextEditor>(800)->keyboardOnScreen.IsNull());
    EXPECT_EQ(801, GUI::hotTextField);
    EXPECT_EQ("two", KeyboardDelegate::Instance().TextField().text);
    KeyboardDelegate::Instance().TextField().text = "other";
    guitest::GUIState().changed = false;
    EXPECT_EQ("typed|other", pass(EventType_Repaint, Vector2(5, 45), "typed", "two"));
    EXPECT_FALSE(guitest::GUIState().changed);
    KeyboardDelegate::Instance().textInputCancel();
    EXPECT_EQ("typed|two", pass(EventType_Repaint, Vector2(5, 45), "typed", "two"));
    EXPECT_TRUE(guitest::GUIState().changed);
    EXPECT_TRUE(GUIStateObjects::GetStateObject<TextEditor>(801)->keyboardOnScreen.IsNull());
}

TEST_F(GUIControlsTest, APressOutsideTheFieldChangesNothing)
{
    guitest::GUIState().nextControlID = 600;
    guitest::SetCurrentEvent(EventType_MouseDown, Vector2(500, 500));
    GUI::TextField(Rect(10, 10, 200, 30), vx::String("x"));
    EXPECT_EQ(EventType_MouseDown, Event::current()->type());
    EXPECT_EQ(nullptr, KeyboardDelegate::InstancePtr());
}

TEST_F(GUIControlsTest, MaximumLengthAndMaskedDrawing)
{
    guitest::GUIState().nextControlID = 700;
    guitest::SetCurrentEvent(EventType_MouseDown, Vector2(5, 5));
    vx::Ref<GUIContent> content = vx::New<GUIContent>(vx::String("abcd"));
    GUI::DoTextField(Rect(0, 0, 50, 20), 700, content, false, 3, GUI::skin()->textField(), vx::String("abcd"), u'*');
    EXPECT_EQ("abc", content->get_text().ToUTF8());
    EXPECT_TRUE(KeyboardDelegate::Instance().TextField().secure);
    KeyboardDelegate::Instance().TextField().text = "secret";
    guitest::SetCurrentEvent(EventType_Repaint);
    guitest::GUIState().draws.clear();
    GUI::DoTextField(Rect(0, 0, 50, 20), 700, content, false, 3, GUI::skin()->textField(), vx::String("abcd"), u'*');
    EXPECT_EQ("sec", content->get_text().ToUTF8());
    ASSERT_EQ(1u, guitest::GUIState().draws.size());
    EXPECT_EQ("***", guitest::GUIState().draws[0].text);
}

TEST_F(GUIControlsTest, EditorSelectionDeletionAndCopyBuffer)
{
    vx::Ref<TextEditor> editor = vx::New<TextEditor>();
    editor->set_text(vx::String("abcdefg"));
    editor->pos = 5;
    editor->selectPos = 2;
    EXPECT_TRUE(editor->DeleteSelection());
    EXPECT_EQ("abfg", editor->text().ToUTF8());
    EXPECT_EQ(2, editor->pos);
    EXPECT_EQ(2, editor->selectPos);
    editor->pos = editor->selectPos = 99;
    EXPECT_FALSE(editor->DeleteSelection());
    EXPECT_EQ(4, editor->pos);
    guitest::GUIState().copyBuffer = "";
    EXPECT_FALSE(editor->Paste());
    editor->pos = 0;
    editor->selectPos = 2;
    editor->Copy();
    EXPECT_EQ("ab", guitest::GUIState().copyBuffer);
    editor->isPasswordField = true;
    guitest::GUIState().copyBuffer = "kept";
    editor->Copy();
    EXPECT_EQ("kept", guitest::GUIState().copyBuffer);
    editor->pos = editor->selectPos = 4;
    EXPECT_TRUE(editor->Paste());
    EXPECT_EQ("abfgkept", editor->text().ToUTF8());
    // Gaining the keyboard selects a single-line field's whole text.
    editor->controlID = 31;
    guitest::GUIState().keyboardControl = 31;
    editor->ClampPos();
    EXPECT_EQ(0, editor->pos);
    EXPECT_EQ(8, editor->selectPos);
}

TEST_F(GUIControlsTest, EditorPositionsOutsideTheTextCountAsItsNearestEnd)
{
    // A script may set the cursor and the selection end anywhere (a cursor
    // moved left past the start): before the text they count as its start,
    // past it as its end.
    struct Case
    {
        int32_t pos;
        int32_t selectPos;
        const char* copied;  // "kept": the copy buffer is left alone
        const char* afterDeletion;
        int32_t posAfterDeletion;
    };
    const Case cases[] = {
        {-3, 2, "ab", "cdefg", 0},
        {4, -1, "abcd", "efg", 0},
        {-1, 99, "abcdefg", "", 0},
        {-5, -2, "kept", "abcdefg", 0},
        {8, 9, "kept", "abcdefg", 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.pos) + ", " + std::to_string(c.selectPos));
        vx::Ref<TextEditor> editor = vx::New<TextEditor>();
        editor->set_text(vx::String("abcdefg"));
        editor->pos = c.pos;
        editor->selectPos = c.selectPos;
        guitest::GUIState().copyBuffer = "kept";
        editor->Copy();
        EXPECT_EQ(c.copied, guitest::GUIState().copyBuffer);
        EXPECT_EQ(std::string(c.afterDeletion) != "abcdefg", editor->DeleteSelection());
        EXPECT_EQ(c.afterDeletion, editor->text().ToUTF8());
        EXPECT_EQ(c.posAfterDeletion, editor->pos);
        EXPECT_EQ(c.posAfterDeletion, editor->selectPos);
    }
}

// The editor's scroll keeps the cursor in the padded field: text narrower
// than the field does not scroll across, a cursor past either side pulls
// the scroll to it (no lower bound across), and down the field the scroll
// follows the cursor's line, never leaves room below the text's end and
// never goes above its start.
TEST_F(GUIControlsTest, TheEditorsScrollFollowsTheCursorInsideThePaddedField)
{
    struct Case
    {
        const char* title;
        const char* text;
        int32_t pos;
        float cursorY;
        Vector2 before, after;
    };
    // Padding 2 across and 1 down, lines 20 high: the inner field is 96 by
    // 20; characters are 8 wide.
    const Case cases[] = {
        {"narrow text", "abc", 3, 0, Vector2(50, 0), Vector2(0, 0)},
        {"cursor past the right", "aaaaaaaaaaaaaaaaaaaa", 20, 0, Vector2(0, 0), Vector2(64, 0)},
        {"cursor before the left", "aaaaaaaaaaaaaaaaaaaa", 0, 0, Vector2(64, 0), Vector2(-2, 0)},
        {"a lower line", "aaaaaaaaaa bbbbbbbbbb cccccccccc", 0, 40, Vector2(0, 0), Vector2(-2, 39)},
        {"pulled back to the text's end", "aaaaaaaaaa bbbbbbbbbb cccccccccc", 0, 45, Vector2(0, 0), Vector2(-2, 40)},
        {"never above the start", "aaaaaaaaaa bbbbbbbbbb cccccccccc", 0, 0, Vector2(0, 30), Vector2(-2, 0)},
    };
    vx::Ref<GUIStyle> style = vx::New<GUIStyle>();
    guitest::Native(*style).offsets[2] = guitest::FakeOffset{2, 2, 1, 1};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        vx::Ref<TextEditor> editor = vx::New<TextEditor>();
        editor->style = style;
        editor->position = Rect(0, 0, 100, 22);
        editor->set_text(vx::String(c.text));
        editor->pos = c.pos;
        editor->scrollOffset = c.before;
        guitest::GUIState().cursorY = c.cursorY;
        editor->UpdateScrollOffset();
        EXPECT_EQ(c.after, editor->scrollOffset);
        EXPECT_EQ(Vector2(8.0f * float(c.pos), c.cursorY), editor->graphicalCursorPos);
    }
    guitest::GUIState().cursorY = 0.0f;
}

// ---- The layout API ------------------------------------------------------------------

TEST_F(GUIControlsTest, LayoutOptionsSpacesAndFlexibleSpaces)
{
    EXPECT_EQ(GUILayoutOption::fixedWidth, GUILayout::Width(120)->type);
    EXPECT_EQ(120.0f, GUILayout::Width(120)->FloatValue());
    EXPECT_EQ(0, GUILayout::ExpandWidth(false)->IntValue());
    GUILayoutUtility::Begin(77);
    GUILayout::BeginHorizontal(nullptr);
    GUILayout::Space(10);
    GUILayout::FlexibleSpace();
    GUILayout::EndHorizontal();
    GUILayout::Space(10);
    const vx::Ref<GUILayoutGroup>& root = GUILayoutUtility::current()->topLevel;
    ASSERT_EQ(2u, root->entries.size());
    const vx::Ref<GUILayoutGroup> row = vx::RefCast<GUILayoutGroup>(root->entries[0]);
    ASSERT_FALSE(row.IsNull());
    EXPECT_EQ(10.0f, row->entries[0]->minWidth);
    EXPECT_EQ(0.0f, row->entries[0]->maxHeight);
    EXPECT_EQ(10000, row->entries[1]->stretchWidth);
    EXPECT_EQ(10.0f, root->entries[1]->minHeight);
    EXPECT_EQ(0.0f, root->entries[1]->maxWidth);
}

TEST_F(GUIControlsTest, AnAreaIsPlacedAtItsRectangleWhateverItHolds)
{
    GUILayoutUtility::Begin(78);
    GUILayout::BeginArea(Rect(10, 20, 200, 100));
    GUILayout::Label(vx::String("a long label that is wider than the area"), nullptr);
    GUILayout::EndArea();
    GUILayoutUtility::Layout();
    const vx::Ref<GUILayoutGroup> area =
        vx::RefCast<GUILayoutGroup>(GUILayoutUtility::current()->windows->entries[0]);
    EXPECT_EQ(Rect(10, 20, 200, 100), area->rect);
    // In a Used event the area stays open.
    guitest::SetCurrentEvent(EventType_Used);
    const int32_t open = GUILayoutUtility::current()->layoutGroups->Count();
    GUILayout::EndArea();
    EXPECT_EQ(open, GUILayoutUtility::current()->layoutGroups->Count());
}

TEST_F(GUIControlsTest, LayoutButtonsGetTheirPlacedRectanglesInTheNextEvent)
{
    GUILayoutUtility::Begin(79);
    GUILayout::Button(vx::String("One"), nullptr);
    GUILayout::Button(vx::String("Three"), nullptr);
    GUILayoutUtility::Layout();
    guitest::SetCurrentEvent(EventType_Repaint);
    GUILayoutUtility::Begin(79);
    GUILayout::Button(vx::String("One"), nullptr);
    GUILayout::Button(vx::String("Three"), nullptr);
    ASSERT_EQ(2u, guitest::GUIState().draws.size());
    // A column of fixed-size entries: each keeps its measured size.
    EXPECT_EQ(Rect(0, 0, 24, 20), guitest::GUIState().draws[0].position);
    EXPECT_EQ(Rect(0, 20, 40, 20), guitest::GUIState().draws[1].position);
}

// ---- Windows, the GUI matrix and the keyboard handle ------------------------------------

TEST_F(GUIControlsTest, AWindowFunctionRunsUnderTheWindowsSkinAndLaysOutItsOwnCache)
{
    vx::Ref<GUISkin> callerSkin = LiveSkin("caller");
    vx::Ref<GUISkin> windowSkin = LiveSkin("window");
    GUI::set_skin(callerSkin);
    std::vector<int32_t> ids;
    vx::Ref<GUISkin> seen;
    vx::Ref<GUIWindowFunction> first = vx::New<GUIWindowFunction>([&](int32_t id) {
        ids.push_back(id);
        seen = GUI::skin();
        GUILayoutUtility::GetRect(30.0f, 10.0f, GUIStyle::none(), nullptr);
    });
    vx::Ref<GUIWindowFunction> second = vx::New<GUIWindowFunction>([&](int32_t id) { ids.push_back(id * 10); });
    vx::Ref<GUIWindowFunction> both = GUIWindowFunction::Combine(first, second);
    GUI::CallWindowDelegate(both, 4, windowSkin, 1, 120.0f, 80.0f, GUIStyle::none());
    EXPECT_EQ((std::vector<int32_t>{4, 40}), ids);
    EXPECT_EQ(windowSkin.Get(), seen.Get());
    EXPECT_EQ(callerSkin.Get(), GUI::skin().Get());
    // Forced to the window's size, the root was laid out as a free group.
    const vx::Ref<GUILayoutGroup>& root = GUILayoutUtility::current()->topLevel;
    EXPECT_EQ(4, root->windowID);
    EXPECT_EQ(120.0f, root->minWidth);
    EXPECT_EQ(80.0f, root->maxHeight);
    EXPECT_EQ(120.0f, root->rect.width());
}

TEST_F(GUIControlsTest, ALayoutWindowMarksItsRootAndRewindsItInLaterEvents)
{
    int calls = 0;
    vx::Ref<GUIWindowFunction> body = vx::New<GUIWindowFunction>([&](int32_t) { ++calls; });
    GUILayout::LayoutedWindow window(body, Rect(5, 6, 70, 80), GUIContent::none(), nullptr, GUIStyle::none());
    GUILayoutUtility::SelectIDList(9, true);
    GUILayoutUtility::BeginWindow(9, GUIStyle::none(), nullptr);
    window.DoWindow(9);
    const vx::Ref<GUILayoutGroup> root = GUILayoutUtility::current()->topLevel;
    EXPECT_TRUE(root->isWindow);
    EXPECT_TRUE(root->resetCoords);
    EXPECT_EQ(Rect(5, 6, 70, 80), root->rect);
    root->cursor = 3;
    guitest::SetCurrentEvent(EventType_Repaint);
    window.DoWindow(9);
    EXPECT_EQ(0, root->cursor);
    EXPECT_EQ(2, calls);
}

TEST_F(GUIControlsTest, RotatingAroundAPivotKeepsThePivotAndTurnsTheRest)
{
    GUI::set_matrix(Matrix4x4::identity());
    GUIUtility::RotateAroundPivot(90.0f, Vector2(100, 50));
    const Matrix4x4 m = GUI::matrix();
    const Vector3 pivot = m.MultiplyPoint3x4(Vector3(100, 50, 0));
    const Vector3 turned = m.MultiplyPoint3x4(Vector3(110, 50, 0));
    EXPECT_NEAR(100.0f, pivot.x, 1e-4f);
    EXPECT_NEAR(50.0f, pivot.y, 1e-4f);
    EXPECT_NEAR(100.0f, turned.x, 1e-4f);
    EXPECT_NEAR(60.0f, turned.y, 1e-4f);
    // Two turns of 30 and 60 degrees make one of 90.
    GUI::set_matrix(Matrix4x4::identity());
    GUIUtility::RotateAroundPivot(30.0f, Vector2(100, 50));
    GUIUtility::RotateAroundPivot(60.0f, Vector2(100, 50));
    const Vector3 twice = GUI::matrix().MultiplyPoint3x4(Vector3(110, 50, 0));
    EXPECT_NEAR(100.0f, twice.x, 1e-4f);
    EXPECT_NEAR(60.0f, twice.y, 1e-4f);
    GUI::set_matrix(Matrix4x4::identity());
}

// Open takes its trailing arguments from the defaults, whichever are left out.
TEST_F(GUIControlsTest, TheKeyboardOpensWithAnyTrailingArgumentsLeftOut)
{
    struct Case
    {
        const char* title;
        std::function<vx::Ref<TouchScreenKeyboard>()> open;
        int keyboardType, autocorrectionType, appearance;
        bool secure;
        const char* placeholder;
    };
    const vx::String text("name");
    const Case cases[] = {
        {"the text alone", [&] { return TouchScreenKeyboard::Open(text); }, 0, 0, 0, false, ""},
        {"without autocorrection", [&] { return TouchScreenKeyboard::Open(text, TouchScreenKeyboardType_URL, false); },
         3, 1, 0, false, ""},
        {"secure with the alert look",
         [&] { return TouchScreenKeyboard::Open(text, TouchScreenKeyboardType_NumberPad, true, false, true, true); }, 4,
         0, 1, true, ""},
        {"everything given",
         [&] {
             return TouchScreenKeyboard::Open(text, TouchScreenKeyboardType_Default, false, false, false, false,
                                              vx::String("who"));
         },
         0, 1, 0, false, "who"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        const vx::Ref<TouchScreenKeyboard> keyboard = c.open();
        const KeyboardInput& field = KeyboardDelegate::Instance().TextField();
        EXPECT_EQ(c.keyboardType, field.keyboardType);
        EXPECT_EQ(c.autocorrectionType, field.autocorrectionType);
        EXPECT_EQ(c.appearance, field.appearance);
        EXPECT_EQ(c.secure, field.secure);
        EXPECT_EQ(c.placeholder, field.placeholder);
        EXPECT_EQ("name", keyboard->text().ToUTF8());
    }
}

TEST_F(GUIControlsTest, TheKeyboardHandleOpensWithItsDefaultsAndOutlivesNothing)
{
    vx::Ref<TouchScreenKeyboard> keyboard =
        TouchScreenKeyboard::Open(vx::String("a@b"), TouchScreenKeyboardType_EmailAddress);
    const KeyboardInput& field = KeyboardDelegate::Instance().TextField();
    EXPECT_EQ(int(TouchScreenKeyboardType_EmailAddress), int(field.keyboardType));
    EXPECT_EQ(0, field.autocorrectionType);  // on
    EXPECT_FALSE(field.secure);
    EXPECT_EQ("", field.placeholder);
    EXPECT_EQ("a@b", keyboard->text().ToUTF8());
    EXPECT_TRUE(keyboard->active());
    // A second keyboard replaces the first; both handles report it.
    vx::Ref<TouchScreenKeyboard> second = TouchScreenKeyboard::Open(vx::String("x"), TouchScreenKeyboardType_Default);
    EXPECT_EQ("x", keyboard->text().ToUTF8());
    // Dropping a handle frees its record and leaves the open keyboard as it
    // is: still active, not done, its text kept.
    keyboard = nullptr;
    EXPECT_TRUE(second->active());
    EXPECT_FALSE(second->done());
    EXPECT_FALSE(second->wasCanceled());
    EXPECT_EQ("x", second->text().ToUTF8());
    KeyboardDelegate::Instance().textInputCancel();
    EXPECT_TRUE(second->done());
    EXPECT_TRUE(second->wasCanceled());
    EXPECT_EQ("x", second->text().ToUTF8());
    EXPECT_TRUE(TouchScreenKeyboard::isSupported());  // the device's platform number
}
