// The widths and heights the automatic layout gives a word-wrapped label,
// frame after frame, with the engine's own natives and the built-in font: a
// sizer taken again by the next layout keeps its last measures only while
// nothing they depend on changed. The label's text, the style's padding and
// fixed width, its own font (set, resized, replaced, destroyed) and the
// default font changed between two frames each give the next frame what
// fresh measures give. The same holds for a control whose style does not
// wrap (a button), whose entry keeps its last size: its text, the style
// object, its padding, fixed sizes, font, font size and style, image
// position and the content's image, changed between two frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Fonts/Font.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/GUIContent.h"
#include "ScriptAPI/VexelEngine/GUILayout.h"
#include "ScriptAPI/VexelEngine/GUILayoutUtility.h"
#include "ScriptAPI/VexelEngine/GUIStyle.h"
#include "Tests/Runtime/IMGUI/GLES/GUIScreenFixture.h"
#include "Tools/DataBuilder/FontAssets.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_IMGUI_GLES_GUILayoutMeasureTests
{
using namespace BehaviourApiTest;
namespace VE = VexelEngine;

namespace GUILayoutMeasureTests
{
// One word-wrapped label in a row, its laid-out width noted in the repaint.
class MeasuredLabel : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(MeasuredLabel, VE::MonoBehaviour)
    void OnGUI()
    {
        VE::GUILayout::BeginHorizontal(VE::GUILayoutOptions());
        vx::Ref<VE::GUIContent> content = VE::GUIContent::Temp(text);
        if (!image.IsNull())
        {
            content = vx::New<VE::GUIContent>(text);
            content->set_image(image);
        }
        VE::GUILayoutOptions options;
        if (maxWidth != 0.0f)
        {
            options = vx::New<VE::GUILayoutOptionArray>(1);
            (*options)[0] = vx::New<VE::GUILayoutOption>(VE::GUILayoutOption::maxWidth, maxWidth);
        }
        // A bare text goes the road GUILayout.Label and Button take it.
        const VE::Rect rect = bareText && image.IsNull()
                                  ? VE::GUILayoutUtility::DoGetRectForText(text, style, options)
                                  : VE::GUILayoutUtility::GetRect(content, style, options);
        if (VE::Event::current()->type() == VE::EventType_Repaint)
        {
            width = rect.width();
            height = rect.height();
        }
        VE::GUILayout::EndHorizontal();
    }

public:
    static inline vx::Ref<VE::GUIStyle> style;
    static inline vx::String text;
    // Shown with the text when set.
    static inline vx::Ref<VE::Object> image;
    // Asked for as a bare text (without an image), not as a content.
    static inline bool bareText = false;
    static inline float width = -1.0f;
    static inline float height = -1.0f;
    // A layout option's width limit (none when 0).
    static inline float maxWidth = 0.0f;
};

VX_REGISTER_CLASS(MeasuredLabel, "GUILayoutMeasureTests", "ScriptAPITests.dll") { VX_METHOD(OnGUI); }
}

namespace
{
using GUILayoutMeasureTests::MeasuredLabel;

class GUILayoutMeasureTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        GUIScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        StartScreen(400, 200);
        MeasuredLabel::style = vx::New<VE::GUIStyle>();
        MeasuredLabel::style->set_wordWrap(true);
        MeasuredLabel::text = vx::String("Paddock");
        host->AddScript<MeasuredLabel>();
    }
    void TearDown() override
    {
        MeasuredLabel::style = nullptr;
        MeasuredLabel::text = vx::String();
        MeasuredLabel::image = nullptr;
        MeasuredLabel::bareText = false;
        MeasuredLabel::maxWidth = 0.0f;
        GUIStyle::SetDefaultFont(nullptr);
        GUIScreenTest::TearDown();
    }
    GUIStyle& Native() { return *reinterpret_cast<GUIStyle*>(MeasuredLabel::style->Ptr()); }
    // A font of its own, laid out like the built-in one, with its atlas.
    Font* NewFont()
    {
        Font* font = host->NewObject<Font>();
        EXPECT_EQ("", MakeBuiltinFont(*font));
        Texture2D* atlas = host->NewObject<Texture2D>();
        MakeFontAtlasTexture(*atlas);
        font->m_Texture = atlas;
        font->AwakeFromLoad(kDefaultAwakeFromLoad);
        return font;
    }
    // The width a fresh measure of the label gives now (the row gives a
    // wrapped label its widest).
    float Fresh()
    {
        float minimum = 0.0f, maximum = 0.0f;
        MeasuredLabel::style->CalcMinMaxWidth(vx::New<VE::GUIContent>(MeasuredLabel::text), minimum, maximum);
        return maximum;
    }
    // The label's height at the width the layout gave it.
    float FreshHeight(float width)
    {
        return MeasuredLabel::style->CalcHeight(vx::New<VE::GUIContent>(MeasuredLabel::text), width);
    }
    // The button steps' table, run as the current settings ask.
    void ButtonSteps();
    // Two frames (the second lays out with the sizers of the first): the
    // label's width in the second.
    float Frames()
    {
        Frame();
        MeasuredLabel::width = MeasuredLabel::height = -1.0f;
        Frame();
        return MeasuredLabel::width;
    }
};

TEST_F(GUILayoutMeasureTest, ALabelsSizeFollowsEveryChangeMadeBetweenFrames)
{
    const float first = Frames();
    ASSERT_GT(first, 10.0f);
    EXPECT_FLOAT_EQ(Fresh(), first);
    EXPECT_FLOAT_EQ(FreshHeight(first), MeasuredLabel::height);
    Font* own = nullptr;
    Font* other = nullptr;
    const struct Step
    {
        const char* what;
        std::function<void()> change;
        bool wider;  // than before the change; else narrower, or the same when neither
        bool same;
        bool taller = false;
    } steps[] = {
        {"the same text in another string", [] { MeasuredLabel::text = vx::String("Paddock"); }, false, true},
        {"a longer text", [] { MeasuredLabel::text = vx::String("Paddock and stands"); }, true, false},
        {"more padding", [&] { Native().m_Padding.m_Left += 12; }, true, false},
        {"more padding above", [&] { Native().m_Padding.m_Top += 9; }, false, true, true},
        {"a layout option's narrower limit (the style as it was)", [] { MeasuredLabel::maxWidth = 45.0f; }, false,
         false, true},
        {"no limit", [] { MeasuredLabel::maxWidth = 0.0f; }, true, false},
        {"a font of its own at a larger size", [&] {
             own = NewFont();
             Native().m_Font = PPtr<Font>(own);
             Native().m_FontSize = 40;
         },
         true, false},
        {"its font's size back to the font's own", [&] { Native().m_FontSize = 0; }, false, false},
        {"its font's size again", [&] { Native().m_FontSize = 40; }, true, false},
        {"its font replaced by another (the size stays)", [&] {
             other = NewFont();
             Native().m_Font = PPtr<Font>(other);
         },
         false, true},
        {"its font destroyed (the default font, whose own size is smaller)", [&] { DestroySingleObject(other); },
         false, false},
        {"a fixed width", [&] { Native().m_FixedWidth = 300.0f; }, true, false},
        {"a fixed width too narrow for one line", [&] { Native().m_FixedWidth = 40.0f; }, false, false, true},
        {"no fixed width", [&] { Native().m_FixedWidth = 0.0f; }, true, false},
        {"another default font", [&] { GUIStyle::SetDefaultFont(own); }, false, true},
    };
    float before = first;
    float beforeHeight = MeasuredLabel::height;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        const float now = Frames();
        // A limit narrower than the text gives the label the limit.
        EXPECT_FLOAT_EQ(MeasuredLabel::maxWidth != 0.0f ? std::min(Fresh(), MeasuredLabel::maxWidth) : Fresh(), now);
        EXPECT_FLOAT_EQ(FreshHeight(now), MeasuredLabel::height);
        if (step.taller)
        {
            EXPECT_GT(MeasuredLabel::height, beforeHeight);
        }
        beforeHeight = MeasuredLabel::height;
        if (step.same)
            EXPECT_FLOAT_EQ(before, now);
        else if (step.wider)
            EXPECT_GT(now, before);
        else
            EXPECT_LT(now, before);
        before = now;
    }
    ExpectNothingLogged();
}

// A style that does not wrap: the layout asks CalcSize, and the entry the
// next layout takes again at the same place keeps its last answer.
TEST_F(GUILayoutMeasureTest, AButtonsSizeFollowsEveryChangeMadeBetweenFrames) { ButtonSteps(); }

// The same for a bare text, which does not refill the text temporary.
TEST_F(GUILayoutMeasureTest, ABareTextButtonsSizeFollowsEveryChangeMadeBetweenFrames)
{
    MeasuredLabel::bareText = true;
    ButtonSteps();
}

// A word-wrapped label given as a bare text.
TEST_F(GUILayoutMeasureTest, ABareTextLabelIsMeasuredAsItsContentIs)
{
    MeasuredLabel::bareText = true;
    const float first = Frames();
    ASSERT_GT(first, 10.0f);
    EXPECT_FLOAT_EQ(Fresh(), first);
    EXPECT_FLOAT_EQ(FreshHeight(first), MeasuredLabel::height);
    MeasuredLabel::text = vx::String("Paddock and stands");
    Native().m_Padding.m_Top += 9;
    const float wider = Frames();
    EXPECT_GT(wider, first);
    EXPECT_FLOAT_EQ(Fresh(), wider);
    EXPECT_FLOAT_EQ(FreshHeight(wider), MeasuredLabel::height);
    ExpectNothingLogged();
}

// An entry stretches along an axis only where its style stretches and gives
// it no fixed size, read from the style's record as the engine's natives
// keep it; a word-wrapped style that keeps its height free wraps.
TEST_F(GUILayoutMeasureTest, AnEntryStretchesOnlyAlongAnAxisItsStyleStretchesWithoutAFixedSize)
{
    struct Case
    {
        bool stretchWidth;
        float fixedWidth;
        bool stretchHeight;
        float fixedHeight;
        int32_t expectedWidth;
        int32_t expectedHeight;
    };
    const Case cases[] = {
        {true, 0.0f, false, 0.0f, 1, 0},    {true, 120.0f, false, 0.0f, 0, 0}, {false, 120.0f, false, 0.0f, 0, 0},
        {false, 0.0f, true, 0.0f, 0, 1},    {false, 0.0f, true, 30.0f, 0, 0},  {true, 0.0f, true, 0.0f, 1, 1},
        {true, 120.0f, true, 30.0f, 0, 0}, {true, 0.0f, true, 30.0f, 1, 0},   {true, 120.0f, true, 0.0f, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stretch " << c.stretchWidth << " " << c.stretchHeight << ", fixed "
                                        << c.fixedWidth << " x " << c.fixedHeight);
        MeasuredLabel::style = vx::New<VE::GUIStyle>();
        GUIStyle& native = Native();
        native.m_StretchWidth = c.stretchWidth;
        native.m_StretchHeight = c.stretchHeight;
        native.m_FixedWidth = c.fixedWidth;
        native.m_FixedHeight = c.fixedHeight;
        const vx::Ref<VE::GUILayoutEntry> entry =
            vx::New<VE::GUILayoutEntry>(0.0f, 0.0f, 0.0f, 0.0f, MeasuredLabel::style);
        EXPECT_EQ(c.expectedWidth, entry->stretchWidth);
        EXPECT_EQ(c.expectedHeight, entry->stretchHeight);
        // Wrapping: the style wraps, and its height is not fixed.
        native.m_WordWrap = true;
        EXPECT_EQ(c.fixedHeight == 0.0f, MeasuredLabel::style->isHeightDependantOnWidth());
        native.m_ImagePosition = VE::ImagePosition_ImageOnly;
        EXPECT_FALSE(MeasuredLabel::style->isHeightDependantOnWidth());
        native.m_ImagePosition = VE::ImagePosition_ImageLeft;
        native.m_WordWrap = false;
        EXPECT_FALSE(MeasuredLabel::style->isHeightDependantOnWidth());
    }
    ExpectNothingLogged();
}

void GUILayoutMeasureTest::ButtonSteps()
{
    MeasuredLabel::style->set_wordWrap(false);
    const auto fresh = [] {
        vx::Ref<VE::GUIContent> content = vx::New<VE::GUIContent>(MeasuredLabel::text);
        content->set_image(MeasuredLabel::image);
        return MeasuredLabel::style->CalcSize(content);
    };
    Frames();
    ASSERT_GT(MeasuredLabel::width, 10.0f);
    Font* own = nullptr;
    Font* other = nullptr;
    const struct Step
    {
        const char* what;
        std::function<void()> change;
        int wider;  // 1: wider than before, -1: narrower, 0: the same, 2: either
        int taller;
    } steps[] = {
        {"the same text in another string", [] { MeasuredLabel::text = vx::String("Paddock"); }, 0, 0},
        {"a longer text", [] { MeasuredLabel::text = vx::String("Paddock and stands"); }, 1, 0},
        {"more padding", [&] { Native().m_Padding.m_Right += 12; }, 1, 0},
        {"more padding below", [&] { Native().m_Padding.m_Bottom += 9; }, 0, 1},
        {"another style of the same settings but less padding", [&] {
             vx::Ref<VE::GUIStyle> copy = vx::New<VE::GUIStyle>();
             copy->set_wordWrap(false);
             MeasuredLabel::style = copy;
         },
         -1, -1},
        {"a font of its own at a larger size", [&] {
             own = NewFont();
             Native().m_Font = PPtr<Font>(own);
             Native().m_FontSize = 40;
         },
         1, 1},
        {"its font's size back to the font's own", [&] { Native().m_FontSize = 0; }, -1, -1},
        {"a bold face", [&] { Native().m_FontStyle = 1; }, 2, 2},
        {"its font replaced by another", [&] {
             other = NewFont();
             Native().m_Font = PPtr<Font>(other);
         },
         0, 0},
        {"its font destroyed (the default font, at the same size)", [&] { DestroySingleObject(other); }, 0, 0},
        {"a fixed width", [&] { Native().m_FixedWidth = 300.0f; }, 1, 0},
        {"a fixed height too", [&] { Native().m_FixedHeight = 70.0f; }, 0, 1},
        {"no fixed sizes", [&] { Native().m_FixedWidth = Native().m_FixedHeight = 0.0f; }, -1, -1},
        {"an image beside the text", [&] {
             MeasuredLabel::image = vx::RefCast<VE::Object>(Scripting::ScriptingWrapperFor(SolidTexture(48, 200, 40, 40)));
         },
         1, 1},
        {"the image only", [&] { Native().m_ImagePosition = kImageOnly; }, -1, 0},
        {"text only again, without the image", [&] {
             Native().m_ImagePosition = kImageLeft;
             MeasuredLabel::image = nullptr;
         },
         1, -1},
        {"another default font", [&] { GUIStyle::SetDefaultFont(own); }, 0, 0},
        {"rich text (the text has no tags)", [&] { Native().m_RichText = true; }, 0, 0},
    };
    float before = MeasuredLabel::width;
    float beforeHeight = MeasuredLabel::height;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.change();
        Frames();
        const VE::Vector2 size = fresh();
        EXPECT_FLOAT_EQ(size.x, MeasuredLabel::width);
        EXPECT_FLOAT_EQ(size.y, MeasuredLabel::height);
        // 1: grew, -1: shrank, 0: stayed, 2: either.
        const auto expectChange = [](int change, float before, float now) {
            if (change == 0)
            {
                EXPECT_FLOAT_EQ(before, now);
            }
            else if (change == 1)
            {
                EXPECT_GT(now, before);
            }
            else if (change == -1)
            {
                EXPECT_LT(now, before);
            }
        };
        expectChange(step.wider, before, MeasuredLabel::width);
        expectChange(step.taller, beforeHeight, MeasuredLabel::height);
        before = MeasuredLabel::width;
        beforeHeight = MeasuredLabel::height;
    }
    ExpectNothingLogged();
}
}
}
