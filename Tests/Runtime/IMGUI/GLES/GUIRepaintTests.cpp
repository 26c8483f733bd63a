// The repaint pass end to end: a script component whose OnGUI draws
// buttons, a label, a texture, a window, a scroll view with rows and a text
// field (at given rectangles, and again through the automatic layout),
// driven by touches through the player's GUI steps on an OpenGL ES 3
// device. Each control is drawn where its rectangle puts it (background and
// text inside, nothing outside the controls), the pressed button shows its
// active look while the finger is down, and the text field shows what the
// on-screen keyboard took.
#include <gtest/gtest.h>

#include "Platform/Host/KeyboardDelegate.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/GUIContent.h"
#include "ScriptAPI/VexelEngine/GUIClip.h"
#include "ScriptAPI/VexelEngine/GUILayout.h"
#include "ScriptAPI/VexelEngine/GUILayoutUtility.h"
#include "ScriptAPI/VexelEngine/GUIUtility.h"
#include "Tests/Runtime/IMGUI/GLES/GUIScreenFixture.h"
#include "Tools/DataBuilder/GUISkinAssets.h"
#include "Tools/DataBuilder/TextureSources.h"

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_IMGUI_GLES_GUIRepaintTests
{
using namespace BehaviourApiTest;
namespace VE = VexelEngine;

namespace GUIRepaintTests
{
struct Box
{
    int x, y, width, height;
    VE::Rect Rect() const { return VE::Rect(float(x), float(y), float(width), float(height)); }
};

// Where the screen's controls go (the window's button is window-relative).
const Box kTitle{10, 10, 120, 24};
const Box kRace{10, 40, 100, 32};
const Box kTrain{120, 40, 100, 32};
const Box kPicture{240, 8, 32, 32};
const Box kName{10, 84, 200, 28};
const Box kWindow{260, 60, 200, 110};
const Box kEnter{10, 40, 100, 32};
const Box kList{10, 130, 200, 120};
constexpr int kRows = 10;
constexpr int kRowHeight = 30;

class StableScreen : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(StableScreen, VE::MonoBehaviour)
    void OnGUI()
    {
        VE::GUI::set_skin(ScreenSkin());
        if (!window)
            window = vx::New<VE::GUIWindowFunction>([](int32_t) {
                if (VE::GUI::Button(kEnter.Rect(), vx::String("Enter")))
                    Note("Enter");
            });
        VE::GUI::Label(kTitle.Rect(), vx::String("Stable"));
        if (VE::GUI::Button(kRace.Rect(), vx::String("Race")))
            Note("Race");
        if (VE::GUI::Button(kTrain.Rect(), vx::String("Train")))
            Note("Train");
        VE::GUI::DrawTexture(kPicture.Rect(), picture);
        name = VE::GUI::TextField(kName.Rect(), name);
        VE::GUI::Window(3, kWindow.Rect(), window, vx::String("Entry"));
        scroll = VE::GUI::BeginScrollView(kList.Rect(), scroll, VE::Rect(0, 0, 180, float(kRows * kRowHeight)), false,
                                          true, VE::GUI::skin()->horizontalScrollbar(),
                                          VE::GUI::skin()->verticalScrollbar(), VE::GUI::skin()->scrollView());
        for (int i = 0; i < kRows; ++i)
            VE::GUI::Box(VE::Rect(0, float(i * kRowHeight), 180, float(kRowHeight - 4)),
                         VE::GUIContent::Temp(vx::String(("Horse " + std::to_string(i + 1)).c_str())),
                         VE::GUI::skin()->box());
        VE::GUI::EndScrollView(true);
        hot = VE::GUIUtility::hotControl();
        keyboard = VE::GUIUtility::keyboardControl();
    }

public:
    static inline int32_t hot = 0, keyboard = 0;
    static inline vx::Ref<VE::GUIWindowFunction> window;
    static inline vx::Ref<VE::Object> picture;
    static inline vx::String name = vx::String("");
    static inline VE::Vector2 scroll;
};

VX_REGISTER_CLASS(StableScreen, "GUIRepaintTests", "ScriptAPITests.dll") { VX_METHOD(OnGUI); }

// A control laid out by the automatic layout, where the repaint put it on
// the screen.
struct Placed
{
    std::string name;
    Box box;
    bool hasText;
};

// The same kinds of controls placed by the automatic layout: an area with a
// label, a row of buttons, a picture, a text field and a scroll view of
// rows, and a layout window with a button.
class LayoutScreen : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(LayoutScreen, VE::MonoBehaviour)

    static VE::GUILayoutOptions Options(std::vector<vx::Ref<VE::GUILayoutOption>> list)
    {
        VE::GUILayoutOptions options = vx::New<VE::GUILayoutOptionArray>(int(list.size()));
        for (size_t i = 0; i < list.size(); ++i)
            (*options)[int(i)] = list[i];
        return options;
    }
    // A rectangle from the layout, drawn into and noted on the screen.
    static VE::Rect Place(const std::string& name, const vx::Ref<VE::GUIContent>& content,
                          const vx::Ref<VE::GUIStyle>& style, bool hasText)
    {
        const VE::Rect rect = VE::GUILayoutUtility::GetRect(content, style, Options({}));
        if (VE::Event::current()->type() == VE::EventType_Repaint)
        {
            const VE::Vector2 at = VE::GUIClip::Unclip(VE::Vector2(rect.x(), rect.y()));
            placed.push_back({name, Box{int(std::lround(at.x)), int(std::lround(at.y)), int(std::lround(rect.width())),
                                        int(std::lround(rect.height()))},
                              hasText});
        }
        return rect;
    }
    static vx::Ref<VE::GUIContent> Text(const char* text) { return vx::New<VE::GUIContent>(vx::String(text)); }

    void OnGUI()
    {
        VE::GUI::set_skin(ScreenSkin());
        const vx::Ref<VE::GUISkin>& skin = VE::GUI::skin();
        if (!window)
            window = vx::New<VE::GUIWindowFunction>([](int32_t) {
                VE::GUI::Button(Place("window button", Text("Enter"), VE::GUI::skin()->button(), true),
                                Text("Enter"), VE::GUI::skin()->button());
            });
        VE::GUILayout::BeginArea(kArea.Rect());
        VE::GUI::Label(Place("label", Text("Stable"), skin->label(), true), Text("Stable"), skin->label());
        VE::GUILayout::BeginHorizontal(Options({}));
        VE::GUI::Button(Place("Race", Text("Race"), skin->button(), true), Text("Race"), skin->button());
        VE::GUI::Button(Place("Train", Text("Train"), skin->button(), true), Text("Train"), skin->button());
        VE::GUILayout::EndHorizontal();
        const vx::Ref<VE::GUIContent> image = vx::New<VE::GUIContent>();
        image->set_image(StableScreen::picture);
        VE::GUI::Label(Place("picture", image, skin->label(), false), image, skin->label());
        name = VE::GUI::TextField(Place("text field", Text(name.ToUTF8().c_str()), skin->textField(), true), name);
        scroll = VE::GUILayout::BeginScrollView(scroll, false, true, skin->horizontalScrollbar(),
                                                skin->verticalScrollbar(), skin->scrollView(),
                                                Options({VE::GUILayout::Height(110)}));
        for (int i = 0; i < 6; ++i)
        {
            const std::string row = "Horse " + std::to_string(i + 1);
            VE::GUI::Box(Place(row, Text(row.c_str()), skin->box(), true), Text(row.c_str()), skin->box());
        }
        VE::GUILayout::EndScrollView();
        VE::GUILayout::EndArea();
        VE::GUILayout::Window(4, kLayoutWindow.Rect(), window, vx::String("Entry"), Options({}));
    }

public:
    static inline const Box kArea{10, 10, 220, 300};
    static inline const Box kLayoutWindow{260, 40, 160, 90};
    static inline vx::Ref<VE::GUIWindowFunction> window;
    static inline vx::String name = vx::String("Bay Colt");
    static inline VE::Vector2 scroll;
    static inline std::vector<Placed> placed;
};

VX_REGISTER_CLASS(LayoutScreen, "GUIRepaintTests", "ScriptAPITests.dll") { VX_METHOD(OnGUI); }
}

namespace
{
using GUIRepaintTests::Box;
using GUIRepaintTests::StableScreen;
using namespace GUIRepaintTests;

class GUIRepaintTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        GUIScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        KeyboardDelegate::Destroy();
        StartScreen(480, 320);
        StableScreen::picture = vx::RefCast<VE::Object>(Scripting::ScriptingWrapperFor(SolidTexture(24, 230, 40, 40)));
        TakeTrace();
    }
    void TearDown() override
    {
        StableScreen::window = nullptr;
        StableScreen::picture = nullptr;
        StableScreen::name = vx::String("");
        StableScreen::scroll = VE::Vector2(0, 0);
        StableScreen::hot = StableScreen::keyboard = 0;
        LayoutScreen::window = nullptr;
        LayoutScreen::placed.clear();
        LayoutScreen::scroll = VE::Vector2(0, 0);
        KeyboardDelegate::Destroy();
        GUIScreenTest::TearDown();
    }
    // A tap: finger down for a frame, up for a frame.
    void Tap(const Box& box)
    {
        Touch(kTouchBegan, float(box.x + box.width / 2), float(box.y + box.height / 2));
        Frame();
        Touch(kTouchEnded, float(box.x + box.width / 2), float(box.y + box.height / 2));
        Frame();
    }
};

Box Inside(const Box& outer, const Box& inner)
{
    return Box{outer.x + inner.x, outer.y + inner.y, inner.width, inner.height};
}

// The mean colour of a box's pixels.
PixelRGBA Mean(const ScreenImage& image, const Box& box)
{
    long sum[3] = {0, 0, 0};
    long n = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x, ++n)
        {
            const PixelRGBA p = image.At(x, y);
            sum[0] += p.r;
            sum[1] += p.g;
            sum[2] += p.b;
        }
    return Pixel(int(sum[0] / n), int(sum[1] / n), int(sum[2] / n), 255);
}

// Every frame's BeginGUI asks for the built-in skin, as the player's does:
// it is found in the built-in resources (the skin the screens draw with),
// and a run of frames logs nothing.
TEST_F(GUIRepaintTest, EachFrameFindsTheBuiltinSkinAndLogsNothing)
{
    host->AddScript<StableScreen>();
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    ExpectNothingLogged();
    const vx::Ref<VE::GUISkin> builtin = VE::GUIUtility::GetDefaultSkin();
    ASSERT_FALSE(builtin.IsNull());
    EXPECT_EQ(ScreenSkin().Get(), builtin.Get());
    EXPECT_EQ(kBuiltinSkinObjectName, std::string(GetBuiltinSkin(0)->GetName()));
}

TEST_F(GUIRepaintTest, EveryControlIsDrawnInItsRectangleAndNothingElsewhere)
{
    host->AddScript<StableScreen>();
    Frame();
    ExpectNothingLogged();
    ASSERT_TRUE(CheckNoGLErrors());
    const ScreenImage image = ReadScreen();
    const Box controls[] = {kTitle, kRace, kTrain, kPicture, kName, kWindow, kList};
    // Background and text: the middle band of each control holds both its
    // fill and lit text (more than one colour well apart).
    struct Probe
    {
        const char* name;
        Box box;
        int minimumLit;
    };
    const Probe probes[] = {
        {"label text", kTitle, 40},
        {"Race", kRace, kRace.width * kRace.height / 2},
        {"Train", kTrain, kTrain.width * kTrain.height / 2},
        {"picture", kPicture, kPicture.width * kPicture.height},
        {"text field", kName, kName.width * kName.height / 2},
        {"window", kWindow, kWindow.width * kWindow.height / 2},
        {"window button", Inside(kWindow, kEnter), kEnter.width * kEnter.height / 2},
        {"scroll view rows", kList, kList.width * kList.height / 3},
    };
    for (const Probe& probe : probes)
        EXPECT_GE(image.CountLit(probe.box.x, probe.box.y, probe.box.x + probe.box.width, probe.box.y + probe.box.height),
                  probe.minimumLit)
            << probe.name;
    // The picture is the red texture stretched over its rectangle.
    EXPECT_TRUE(Mean(image, kPicture).Near(Pixel(230, 40, 40, 255), 3)) << Mean(image, kPicture);
    EXPECT_EQ(kPicture.width * kPicture.height,
              image.CountLit(kPicture.x, kPicture.y, kPicture.x + kPicture.width, kPicture.y + kPicture.height));
    // Text: buttons and rows carry light glyph pixels over their darker fill.
    const auto lightPixels = [&](const Box& box) {
        int n = 0;
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                n += image.At(x, y).r > 180 && image.At(x, y).g > 180 ? 1 : 0;
        return n;
    };
    for (const Box& box : {kTitle, kRace, kTrain, Inside(kWindow, kEnter), Box{kList.x, kList.y, 180, 26}})
        EXPECT_GT(lightPixels(box), 20) << box.x << "," << box.y;
    // Rows below the view's bottom are cut: nothing under it.
    EXPECT_EQ(0, image.CountLit(kList.x, kList.y + kList.height, kList.x + kList.width, image.height));
    // Nothing lit outside the controls.
    int outside = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            bool in = false;
            for (const Box& box : controls)
                in = in || (x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height);
            outside += !in && image.Lit(x, y) ? 1 : 0;
        }
    EXPECT_EQ(0, outside);
}

TEST_F(GUIRepaintTest, AScrolledViewDrawsItsRowsMovedAndCutAtItsEdges)
{
    host->AddScript<StableScreen>();
    // Rows are 26 high with a gap of 4; the view shows 120 rows of pixels.
    for (const int scroll : {0, 45, 170})
    {
        SCOPED_TRACE("scrolled " + std::to_string(scroll));
        StableScreen::scroll = VE::Vector2(0, float(scroll));
        Frame();
        const ScreenImage image = ReadScreen();
        for (int y = kList.y; y < kList.y + kList.height; ++y)
        {
            // A row's fill, or the gap between rows, at this line of the view.
            const int content = y - kList.y + scroll;
            const bool inRow = content % kRowHeight < kRowHeight - 4 && content < kRows * kRowHeight;
            const int lit = image.CountLit(kList.x + 2, y, kList.x + 150, y + 1);
            if (inRow)
                EXPECT_GT(lit, 100) << "line " << y;
            else
                EXPECT_EQ(0, lit) << "line " << y;
        }
        // Nothing of the rows above or below the view.
        EXPECT_EQ(0, image.CountLit(kList.x, kList.y + kList.height, kList.x + kList.width, image.height));
        EXPECT_EQ(0, image.CountLit(kList.x, kName.y + kName.height, kList.x + kList.width, kList.y));
    }
    ExpectNothingLogged();
    ASSERT_TRUE(CheckNoGLErrors());
}

TEST_F(GUIRepaintTest, APressedButtonShowsItsActiveLookWhileHeldAndClicksOnRelease)
{
    host->AddScript<StableScreen>();
    Frame();
    const Box middle{kRace.x + 6, kRace.y + 2, kRace.width - 12, 4};
    const PixelRGBA normal = Mean(ReadScreen(), middle);
    const PixelRGBA otherBefore = Mean(ReadScreen(), Box{kTrain.x + 6, kTrain.y + 2, kTrain.width - 12, 4});
    Touch(kTouchBegan, 60, 56);
    Frame();
    Frame();
    const ScreenImage held = ReadScreen();
    const PixelRGBA active = Mean(held, middle);
    EXPECT_FALSE(active.Near(normal, 6)) << "held " << active << " normal " << normal;
    // The look of the skin's active state (its background's centre).
    std::string error;
    Texture2D* texture = host->NewObject<Texture2D>();
    ASSERT_TRUE(MakeBuiltinResourceTexture("GameSkin/button active.png", *texture, error)) << error;
    ColorRGBAf centre;
    ASSERT_TRUE(texture->GetPixels(6, 6, 1, 1, 0, &centre));
    EXPECT_TRUE(active.Near(Pixel(int(centre.r * 255.0f + 0.5f), int(centre.g * 255.0f + 0.5f),
                                  int(centre.b * 255.0f + 0.5f), 255),
                            12))
        << active;
    // The other button keeps its look; nothing clicked yet.
    EXPECT_TRUE(Mean(held, Box{kTrain.x + 6, kTrain.y + 2, kTrain.width - 12, 4}).Near(otherBefore, 3));
    EXPECT_EQ("", TakeTrace());
    // The finger holds the button: it is the hot control.
    EXPECT_NE(0, StableScreen::hot);
    Touch(kTouchEnded, 60, 56);
    Frame();
    EXPECT_EQ("Race", TakeTrace());
    EXPECT_EQ(0, StableScreen::hot);
    Frame();
    EXPECT_FALSE(Mean(ReadScreen(), middle).Near(active, 6)) << "released";
    ExpectNothingLogged();
    ASSERT_TRUE(CheckNoGLErrors());
}

TEST_F(GUIRepaintTest, TheTextFieldShowsWhatTheKeyboardTook)
{
    host->AddScript<StableScreen>();
    Frame();
    const int emptyLight = [&] {
        const ScreenImage image = ReadScreen();
        int n = 0;
        for (int y = kName.y; y < kName.y + kName.height; ++y)
            for (int x = kName.x; x < kName.x + kName.width; ++x)
                n += image.At(x, y).r > 180 ? 1 : 0;
        return n;
    }();
    EXPECT_EQ(0, StableScreen::keyboard);
    Tap(kName);
    // The field took the keyboard focus and opened the on-screen keyboard.
    EXPECT_NE(0, StableScreen::keyboard);
    EXPECT_EQ(StableScreen::keyboard, VE::GUI::hotTextField);
    ASSERT_NE(nullptr, KeyboardDelegate::InstancePtr());
    EXPECT_TRUE(VexelKeyboard_IsActive());
    KeyboardDelegate::Instance().TextField().text = "Bay Colt";
    Frame();
    KeyboardDelegate::Instance().textInputDone();
    Frame();
    Frame();
    EXPECT_EQ("Bay Colt", StableScreen::name.ToUTF8());
    const ScreenImage image = ReadScreen();
    int light = 0, left = image.width, right = -1;
    for (int y = kName.y; y < kName.y + kName.height; ++y)
        for (int x = kName.x; x < kName.x + kName.width; ++x)
            if (image.At(x, y).r > 180)
            {
                ++light;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    EXPECT_GT(light, emptyLight + 60);
    // The text starts at the field's padding and is about as wide as the
    // style measures it.
    const VE::Vector2 measured = ScreenSkin()->textField()->CalcSize(VE::GUIContent::Temp(vx::String("Bay Colt")));
    EXPECT_NEAR(float(left), float(kName.x) + 3.0f, 3.0f);
    EXPECT_NEAR(float(right - left + 1), measured.x - 6.0f, 6.0f);
    // Nothing of it leaves the field.
    EXPECT_EQ(0, image.CountLit(kName.x + kName.width, kName.y, kWindow.x, kName.y + kName.height));
    ExpectNothingLogged();
    ASSERT_TRUE(CheckNoGLErrors());
}

TEST_F(GUIRepaintTest, EveryLaidOutControlIsDrawnWhereTheLayoutPutIt)
{
    host->AddScript<LayoutScreen>();
    Frame();
    LayoutScreen::placed.clear();
    Frame();
    ExpectNothingLogged();
    ASSERT_TRUE(CheckNoGLErrors());
    const ScreenImage image = ReadScreen();
    const std::vector<Placed>& placed = LayoutScreen::placed;
    // Label, two buttons, picture, field, six rows, the window's button.
    ASSERT_EQ(12u, placed.size());
    const Box area = LayoutScreen::kArea, window = LayoutScreen::kLayoutWindow;
    const auto inside = [](const Box& outer, const Box& inner) {
        return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
               inner.y + inner.height <= outer.y + outer.height;
    };
    // The column runs down the area in order; the buttons share a row.
    const auto find = [&](const std::string& name) -> const Box& {
        for (const Placed& p : placed)
            if (p.name == name)
                return p.box;
        ADD_FAILURE() << name;
        return placed.front().box;
    };
    const Box label = find("label"), race = find("Race"), train = find("Train"), picture = find("picture"),
              field = find("text field");
    EXPECT_LE(label.y + label.height, race.y);
    EXPECT_EQ(race.y, train.y);
    EXPECT_LE(race.x + race.width, train.x);
    EXPECT_LE(race.y + race.height, picture.y);
    EXPECT_LE(picture.y + picture.height, field.y);
    // The 110 high view follows the field, the larger of the two margins
    // between them; the rows run down it.
    const int viewTop = field.y + field.height +
                        std::max(ScreenSkin()->textField()->margin()->bottom(), ScreenSkin()->scrollView()->margin()->top());
    int rowsShown = 0;
    for (const Placed& p : placed)
    {
        SCOPED_TRACE(p.name);
        EXPECT_GT(p.box.width, 0);
        EXPECT_GT(p.box.height, 0);
        const bool row = p.name.rfind("Horse", 0) == 0;
        EXPECT_TRUE(!row || p.box.y >= viewTop) << p.box.y << " above the view at " << viewTop;
        // Rows the view shows whole: their fill and their text inside.
        if (row && p.box.y + p.box.height > viewTop + 110)
            continue;
        rowsShown += row ? 1 : 0;
        EXPECT_TRUE(inside(p.name == "window button" ? window : area, p.box))
            << p.box.x << "," << p.box.y << " " << p.box.width << "x" << p.box.height;
        // Labels have no fill: their text is what is lit.
        const int minimumLit = p.name == "label" ? 40 : p.hasText ? p.box.width * p.box.height / 3 : 24 * 24;
        EXPECT_GE(image.CountLit(p.box.x, p.box.y, p.box.x + p.box.width, p.box.y + p.box.height), minimumLit);
        if (p.hasText)
        {
            int light = 0;
            for (int y = p.box.y; y < p.box.y + p.box.height; ++y)
                for (int x = p.box.x; x < p.box.x + p.box.width; ++x)
                    light += image.At(x, y).r > 180 && image.At(x, y).g > 180 ? 1 : 0;
            EXPECT_GT(light, 20);
        }
    }
    EXPECT_GE(rowsShown, 2);
    // Nothing lit outside the area and the window.
    int outside = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
        {
            const Box pixel{x, y, 1, 1};
            outside += !inside(area, pixel) && !inside(window, pixel) && image.Lit(x, y) ? 1 : 0;
        }
    EXPECT_EQ(0, outside);
}

// The repaint fixture as one run inside a test: the screen of StableScreen
// after two frames, drawn directly or through the threaded device.
class GUIRepaintRun : public GUIRepaintTest
{
public:
    explicit GUIRepaintRun(bool throughWorker) : m_ThroughWorker(throughWorker) {}
    void TestBody() override {}
    bool DrawsThroughWorker() const override { return m_ThroughWorker; }
    ScreenImage Draw()
    {
        SetUp();
        ScreenImage image;
        if (!HasFatalFailure())
        {
            EXPECT_EQ(IsThreaded(), m_ThroughWorker);
            host->AddScript<StableScreen>();
            Frame();
            Frame();
            image = ReadScreen();
        }
        TearDown();
        return image;
    }

private:
    bool m_ThroughWorker;
};

TEST(GUIRepaintThreadedTest, TheScreenThroughTheWorkerHasTheDirectPixels)
{
    const ScreenImage direct = GUIRepaintRun(false).Draw();
    const ScreenImage threaded = GUIRepaintRun(true).Draw();
    ASSERT_EQ(direct.rgba.size(), size_t(480 * 320 * 4));
    ASSERT_EQ(threaded.rgba.size(), direct.rgba.size());
    // Not an empty screen: the controls are there.
    EXPECT_GT(direct.CountLit(0, 0, 480, 320), 10000);
    size_t differing = 0;
    for (size_t i = 0; i < direct.rgba.size(); ++i)
        differing += direct.rgba[i] != threaded.rgba[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
}
}  // namespace
}  // namespace file_Runtime_IMGUI_GLES_GUIRepaintTests
