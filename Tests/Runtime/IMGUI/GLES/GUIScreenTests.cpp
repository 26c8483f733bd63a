// A screen of the game's own texts in English, Traditional Chinese, Japanese
// and Simplified Chinese, drawn by a script component with the built-in skin
// on an OpenGL ES 3 device: a window per language with its title, a label, a
// text field, two rows of buttons and a scroll view of rows. Each text is
// found in the drawn pixels by drawing the screen again without it: what
// changed is that text's ink, which must lie inside its own control (a
// title inside its window's title bar) and show every glyph where the style
// placed it (none blank, none a missing-glyph box). Each text also fits its
// control. The screen is kept as gui-screen.png in the test's folder.
#include <gtest/gtest.h>

#include "Game/TxtF.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Fonts/TextMeshGenerator2.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "ScriptAPI/VexelEngine/Event.h"
#include "ScriptAPI/VexelEngine/GUI.h"
#include "ScriptAPI/VexelEngine/GUIContent.h"
#include "Tests/Game/TxtFTestSupport.h"
#include "Tests/Runtime/Fonts/GLES/GlyphCoverage.h"
#include "Tests/Runtime/IMGUI/GLES/GUIScreenFixture.h"

namespace VE = VexelEngine;

namespace GUIScreenTests
{
using Language = txtftest::TextSet;
const auto& kLanguages = txtftest::kTextSets;

// One language's texts of the horse detail screen.
struct Texts
{
    std::string title, nameLabel, name;
    std::vector<std::string> buttons;
    std::vector<std::pair<std::string, std::string>> rows;
};

Texts LoadTexts(const Language& language)
{
    TxtF::ClassInit();
    language.load();
    const auto t = [](const vx::String& s) { return s.IsNull() ? std::string() : s.ToUTF8(); };
    Texts texts;
    texts.title = t(TxtF::Tag_HorseDetail);
    texts.nameLabel = t(TxtF::TXT_HorseName);
    texts.name = t(TxtF::TXT_JockeyName);
    texts.buttons = {t(TxtF::Tag_Race), t(TxtF::Tag_Train), t(TxtF::Tag_Item), t(TxtF::Tag_Purchase)};
    texts.rows = {{t(TxtF::TXT_Speed), t(TxtF::TXT_Rating)},   {t(TxtF::TXT_Stamina), t(TxtF::TXT_Age)},
                  {t(TxtF::TXT_Start), t(TxtF::TXT_Sex)},      {t(TxtF::TXT_Turn), t(TxtF::TXT_Weight)},
                  {t(TxtF::TXT_Temper), t(TxtF::TXT_Style)},   {t(TxtF::TXT_Distance), t(TxtF::TXT_Meter)},
                  {t(TxtF::TXT_Father), t(TxtF::TXT_Mother)}};
    return texts;
}

struct Box
{
    int x, y, width, height;
    VE::Rect Rect() const { return VE::Rect(float(x), float(y), float(width), float(height)); }
    Box Moved(int dx, int dy) const { return Box{x + dx, y + dy, width, height}; }
};

// A text drawn by a style, where it went on the screen.
struct Drawn
{
    std::string label;
    std::string text;
    Box box;     // the rectangle the style drew in, on the screen
    Box inside;  // where its ink must stay
    const ::GUIStyle* style;
};

constexpr int kScreenWidth = 960, kScreenHeight = 640;
constexpr int kRowHeight = 34;

Box WindowBox(int i)
{
    return Box{8 + (i % 2) * 476, 8 + (i / 2) * 316, 468, 308};
}

// The window's title bar: above its first control.
constexpr int kTitleBarHeight = 30;

class HorseScreen : public VE::MonoBehaviour
{
    VX_SCRIPT_CLASS(HorseScreen, VE::MonoBehaviour)
    void OnGUI()
    {
        VE::GUI::set_skin(ScreenSkin());
        if (windows.empty())
            for (int i = 0; i < 4; ++i)
                windows.push_back(vx::New<VE::GUIWindowFunction>([i](int32_t) { DrawPanel(i); }));
        for (int i = 0; i < 4; ++i)
        {
            const Box window = WindowBox(i);
            const std::string& title = texts[size_t(i)].title;
            VE::GUI::Window(10 + i, window.Rect(), windows[size_t(i)], vx::String(Shown(i, "title", title).c_str()));
            Text(i, "title", title, window, Box{window.x, window.y, window.width, kTitleBarHeight},
                 VE::GUI::skin()->window());
        }
    }

    static std::string Label(int panel, const std::string& label)
    {
        return std::string(kLanguages[panel].name) + " " + label;
    }
    // The text, or nothing when it is the one hidden.
    static std::string Shown(int panel, const std::string& label, const std::string& text)
    {
        return Label(panel, label) == hidden ? std::string() : text;
    }
    static void Text(int panel, const std::string& label, const std::string& text, const Box& box, const Box& inside,
                     const vx::Ref<VE::GUIStyle>& style)
    {
        if (recording && VE::Event::current()->type() == VE::EventType_Repaint)
            drawn.push_back({Label(panel, label), text, box, inside, reinterpret_cast<const ::GUIStyle*>(style->Ptr())});
    }
    static void Text(int panel, const std::string& label, const std::string& text, const Box& box,
                     const vx::Ref<VE::GUIStyle>& style, const Box& origin)
    {
        const Box onScreen = box.Moved(origin.x, origin.y);
        Text(panel, label, text, onScreen, onScreen, style);
    }

    static void DrawPanel(int i)
    {
        const Texts& t = texts[size_t(i)];
        const Box window = WindowBox(i);
        const vx::Ref<VE::GUISkin>& skin = VE::GUI::skin();
        const Box nameLabel{14, 32, 150, 30}, nameField{170, 32, 284, 30};
        VE::GUI::Label(nameLabel.Rect(), vx::String(Shown(i, "label", t.nameLabel).c_str()));
        Text(i, "label", t.nameLabel, nameLabel, skin->label(), window);
        VE::GUI::TextField(nameField.Rect(), vx::String(Shown(i, "text field", t.name).c_str()));
        Text(i, "text field", t.name, nameField, skin->textField(), window);
        for (size_t b = 0; b < t.buttons.size(); ++b)
        {
            const Box button{14 + int(b % 2) * 222, 70 + int(b / 2) * 40, 216, 34};
            const std::string label = "button " + std::to_string(b);
            VE::GUI::Button(button.Rect(), vx::String(Shown(i, label, t.buttons[b]).c_str()));
            Text(i, label, t.buttons[b], button, skin->button(), window);
        }
        const Box view{14, 152, 440, 146};
        const Box viewOnScreen = view.Moved(window.x, window.y);
        VE::GUI::BeginScrollView(view.Rect(), VE::Vector2(0, 0),
                                 VE::Rect(0, 0, 420, float(int(t.rows.size()) * kRowHeight)), false, true,
                                 skin->horizontalScrollbar(), skin->verticalScrollbar(), skin->scrollView());
        for (size_t r = 0; r < t.rows.size(); ++r)
        {
            const int y = int(r) * kRowHeight;
            const Box row{0, y, 420, kRowHeight - 4};
            VE::GUI::Box(row.Rect(), VE::GUIContent::none(), skin->box());
            const Box left{8, y + 1, 200, kRowHeight - 6}, right{216, y + 1, 196, kRowHeight - 6};
            const std::string leftLabel = "row " + std::to_string(r) + " left";
            const std::string rightLabel = "row " + std::to_string(r) + " right";
            VE::GUI::Label(left.Rect(), vx::String(Shown(i, leftLabel, t.rows[r].first).c_str()));
            VE::GUI::Label(right.Rect(), vx::String(Shown(i, rightLabel, t.rows[r].second).c_str()));
            // Only rows wholly inside the view are checked.
            if (y + kRowHeight - 4 <= view.height)
            {
                Text(i, leftLabel, t.rows[r].first, left, skin->label(), viewOnScreen);
                Text(i, rightLabel, t.rows[r].second, right, skin->label(), viewOnScreen);
            }
        }
        VE::GUI::EndScrollView(true);
    }

public:
    static inline std::vector<Texts> texts;
    static inline std::vector<vx::Ref<VE::GUIWindowFunction>> windows;
    static inline std::vector<Drawn> drawn;
    // Repaints record what they draw while set.
    static inline bool recording = true;
    // The label of the one text drawn as nothing (none when empty).
    static inline std::string hidden;
};

VX_REGISTER_CLASS(HorseScreen, "GUIScreenTests", "ScriptAPITests.dll") { VX_METHOD(OnGUI); }
}

// In a namespace of its own: a using-directive at file scope would reach
// the files compiled after this one in the same batch.
namespace file_Runtime_IMGUI_GLES_GUIScreenTests
{
namespace
{
using namespace GUIScreenTests;

class GUIScreenTextTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        GUIScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        StartScreen(kScreenWidth, kScreenHeight);
        for (const Language& language : kLanguages)
            HorseScreen::texts.push_back(LoadTexts(language));
        host->AddScript<HorseScreen>();
    }
    void TearDown() override
    {
        HorseScreen::texts.clear();
        HorseScreen::windows.clear();
        HorseScreen::drawn.clear();
        HorseScreen::recording = true;
        HorseScreen::hidden.clear();
        GUIScreenTest::TearDown();
    }

    // One text's ink: how far each pixel of the screen moved when that text
    // was drawn as nothing (the largest channel difference).
    static GreyImage InkOf(const ScreenImage& with, const ScreenImage& without)
    {
        GreyImage grey;
        grey.width = with.width;
        grey.height = with.height;
        grey.pixels.resize(size_t(with.width) * size_t(with.height));
        for (size_t i = 0; i < grey.pixels.size(); ++i)
        {
            int difference = 0;
            for (size_t c = 0; c < 3; ++c)
                difference = std::max(difference, std::abs(int(with.rgba[4 * i + c]) - int(without.rgba[4 * i + c])));
            grey.pixels[i] = uint8_t(std::min(255, difference * 2));
        }
        return grey;
    }

    // The glyph cells of a drawn text as the style placed them: the text
    // block in the padded rectangle by the style's anchor (whole pixels),
    // the glyph quads of its cached layout moved there.
    std::vector<GlyphCell> Cells(const Drawn& d)
    {
        const ::GUIStyle& style = *d.style;
        const UTF16String text(d.text.c_str());
        TextMeshGenerator2* entry = TextMeshGenerator2::Get(text, style.GetCurrentFont(), style.m_Alignment, 3, 0.0f,
                                                            16.0f, 1.0f, style.m_RichText, true,
                                                            ColorRGBA32(255, 255, 255, 255), style.m_FontSize,
                                                            style.m_FontStyle);
        const Rectf bounds = entry->GetBounds();
        const float px = float(d.box.x + style.m_Padding.m_Left), py = float(d.box.y + style.m_Padding.m_Top);
        const float pw = float(d.box.width - style.m_Padding.m_Left - style.m_Padding.m_Right);
        const float ph = float(d.box.height - style.m_Padding.m_Top - style.m_Padding.m_Bottom);
        const int a = style.m_Alignment;
        const float hf = float(a % 3) * 0.5f, vf = float(a / 3) * 0.5f;
        const float x0 = std::floor(px + hf * (pw - bounds.width) + style.m_ContentOffset.x + 0.5f);
        const float y0 = std::floor(py + vf * (ph - bounds.height) + style.m_ContentOffset.y + 0.5f);
        const Vector2f offset = entry->GetTextOffset(Rectf(x0, y0, bounds.width, bounds.height));
        Mesh& mesh = *entry->GetMesh();
        std::vector<Vector3f> positions(mesh.GetVertexCount());
        mesh.ExtractVertexArray(positions.data());
        std::vector<GlyphCell> cells;
        for (int k = 0; k < text.length; ++k)
        {
            if (IsBlankByDesign(text.text[k]))
                continue;
            GlyphCell cell;
            cell.unit = k;
            cell.code = text.text[k];
            cell.x0 = positions[size_t(4 * k)].x + offset.x;
            cell.y0 = positions[size_t(4 * k)].y + offset.y;
            cell.x1 = positions[size_t(4 * k + 2)].x + offset.x;
            cell.y1 = positions[size_t(4 * k + 2)].y + offset.y;
            cells.push_back(cell);
        }
        return cells;
    }
};

TEST_F(GUIScreenTextTest, TheFourLanguagesScreenShowsEveryGlyphInsideItsControl)
{
    // The layout pass, then a repaint on a settled screen.
    Frame();
    HorseScreen::drawn.clear();
    Frame();
    ASSERT_TRUE(CheckNoGLErrors());
    ExpectNothingLogged();
    const ScreenImage image = ReadScreen();
    ASSERT_TRUE(WriteRGBAImageAsPNGFile("gui-screen.png", image.BottomFirst().data(), image.width, image.height));

    const std::vector<Drawn> drawn = HorseScreen::drawn;
    // 4 languages x (title, label, field, 4 buttons, 4 visible rows of 2).
    ASSERT_EQ(4u * (1 + 2 + 4 + 8), drawn.size());
    HorseScreen::recording = false;
    for (const Drawn& d : drawn)
    {
        SCOPED_TRACE(d.label + " \"" + d.text + "\"");
        ASSERT_FALSE(d.text.empty());
        // The text fits the rectangle its style draws in.
        GUIContent content;
        content.m_Text = UTF16String(d.text.c_str());
        const Vector2f size = d.style->CalcSize(content);
        EXPECT_LE(size.x, float(d.box.width));
        EXPECT_LE(size.y, float(d.box.height));

        // The screen again without this text: what changed is its ink.
        HorseScreen::hidden = d.label;
        Frame();
        const GreyImage ink = InkOf(image, ReadScreen());
        int inside = 0, outside = 0;
        for (int y = 0; y < ink.height; ++y)
            for (int x = 0; x < ink.width; ++x)
                if (ink.pixels[size_t(y) * size_t(ink.width) + size_t(x)] > 48)
                {
                    const bool within = x >= d.inside.x && x < d.inside.x + d.inside.width && y >= d.inside.y &&
                                        y < d.inside.y + d.inside.height;
                    ++(within ? inside : outside);
                }
        EXPECT_GT(inside, 20);
        EXPECT_EQ(0, outside) << "pixels of the text outside its control";
        const std::vector<GlyphCell> cells = Cells(d);
        EXPECT_FALSE(cells.empty());
        for (const GlyphCell& cell : cells)
        {
            const GlyphProblem problem = InspectGlyph(ink, cell);
            EXPECT_EQ(GlyphProblem::kNone, problem)
                << "unit " << cell.unit << " U+" << std::hex << cell.code << std::dec
                << (problem == GlyphProblem::kBlank ? " has no glyph" : " is a missing-glyph box");
        }
    }
    HorseScreen::hidden.clear();
    ASSERT_TRUE(CheckNoGLErrors());
    ExpectNothingLogged();
    // Every window is drawn.
    for (int w = 0; w < 4; ++w)
    {
        const Box box = WindowBox(w);
        EXPECT_GT(image.CountLit(box.x, box.y, box.x + box.width, box.y + box.height), box.width * box.height / 2);
    }
    // The kept image reads back as drawn.
    std::vector<uint8_t> png;
    int width = 0, height = 0;
    ASSERT_TRUE(ReadPNGFileAsRGBA("gui-screen.png", png, width, height));
    EXPECT_EQ(kScreenWidth, width);
    EXPECT_EQ(kScreenHeight, height);
    EXPECT_EQ(image.BottomFirst().size(), png.size());
}
}  // namespace
}  // namespace file_Runtime_IMGUI_GLES_GUIScreenTests
