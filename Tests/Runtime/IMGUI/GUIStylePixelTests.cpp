// Styles drawn on the OpenGL ES 3 device with the built-in GUI shaders and
// read back: the look chosen per state (normal, hover, active, focused,
// on and off, disabled), the nine-sliced background with its overflow, the
// shader clip at the visible rectangle, and a style above the visible clip
// that draws nothing, and the same clip after the shader names are numbered
// anew (an engine started again). Every test fails on a GL error.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include "Platform/ScriptRuntime/ScriptException.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptWrapper.h"
#include "External/facetry/Library/FastPropertyName.h"
#include "External/facetry/Library/PropertySheet.h"
#include "Runtime/Camera/GUITexture.h"
#include "Runtime/Camera/GUITextureBindings.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Fonts/TextMeshGenerator2.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUITextGenerator.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Tests/Runtime/IMGUI/GUIShaderTestSupport.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"
#include "Tests/Support/ReadWholeFile.h"

namespace
{
const float kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr int kSize = GLESDeviceFixture::kBackBufferSize;

class ObjectModelHost : public ObjectModelTest
{
public:
    using ObjectModelTest::persistentManager;
    using ObjectModelTest::NewObject;
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    void TestBody() override {}
};

// A screen of the back buffer's size, which the GUI projects onto.
class TestScreen : public ScreenManager
{
public:
    int GetWidth() const override { return kSize; }
    int GetHeight() const override { return kSize; }
};

class GUIStylePixelTest : public GLES3DeviceTest
{
protected:
    void SetUp() override
    {
        GLES3DeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Objects = std::make_unique<ObjectModelHost>();
        m_Objects->Start();
        m_Library = std::make_unique<ShaderLibraryScope>();
        m_Library->InstallErrorShader(m_Objects->persistentManager,
                                      FindDataFolderShader("Internal-ErrorShader.shader")->text);
        ASSERT_TRUE(InstallGUIShaders(m_Objects->persistentManager));
        SetScreenManager(&m_Screen);
        Device().BeginFrame();
        SetUp2D();
        Device().Clear(kGfxClearAll, kBlack, 1.0f, 0);
        CleanupGUIState();
        InitGUIState();
        state = &GetGUIState();
        state->SetHotControl(0);
        state->SetKeyboardControl(0);
    }
    void TearDown() override
    {
        if (m_Objects != nullptr)
        {
            state->SetHotControl(0);
            CleanupGUIState();
            ForgetGUIResources();
            SetScreenManager(nullptr);
            Device().EndFrame();
            m_Library.reset();
            m_Objects->Stop();
        }
        GLESDeviceTest_TearDown();
    }
    void GLESDeviceTest_TearDown() { GLES3DeviceTest::TearDown(); }

    // A texture of one colour, or with a border of another colour.
    Texture2D* MakeTexture(int size, PixelRGBA inner, PixelRGBA border, int borderWidth = 0)
    {
        return FillTexture(nullptr, size, size, [&](int x, int y) {
            const bool edge = x < borderWidth || y < borderWidth || x >= size - borderWidth || y >= size - borderWidth;
            return edge ? border : inner;
        });
    }
    // A texture (new when null) of width x height texels of colourAt(x, y).
    Texture2D* FillTexture(Texture2D* texture, int width, int height,
                           const std::function<PixelRGBA(int, int)>& colourAt)
    {
        if (texture == nullptr)
            texture = m_Objects->NewObject<Texture2D>();
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0));
        uint8_t* data = texture->GetRawImageData();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const PixelRGBA p = colourAt(x, y);
                uint8_t* texel = data + 4 * (y * width + x);
                texel[0] = p.r;
                texel[1] = p.g;
                texel[2] = p.b;
                texel[3] = p.a;
            }
        // Point sampling keeps the edges sharp for the probes.
        texture->SetFilterMode(0);
        texture->UpdateImageData();
        return texture;
    }

    // Starts an OnGUI call in a repaint with the finger at (x, y).
    void BeginRepaint(float x, float y)
    {
        InputEvent& event = state->GetCurrentEvent();
        event.Init();
        event.type = InputEvent::kRepaint;
        event.mousePosition = Vector2f(x, y);
        state->GetClipState().BeginOnGUI(event);
        state->BeginOnGUI(list);
    }
    void EndRepaint()
    {
        state->EndOnGUI();
        state->GetClipState().EndOnGUI(state->GetCurrentEvent());
    }
    // The pixel at GUI coordinates (origin top left).
    PixelRGBA At(int x, int y) { return ReadBackBuffer(x, kSize - 1 - y); }

    struct Probe
    {
        int x, y;
        PixelRGBA expected;
    };
    // Every probe's pixel is its expected colour, give or take two.
    void ExpectProbes(std::initializer_list<Probe> probes)
    {
        for (const Probe& probe : probes)
            EXPECT_TRUE(At(probe.x, probe.y).Near(probe.expected, 2))
                << "(" << probe.x << ", " << probe.y << ") " << At(probe.x, probe.y);
    }

    std::unique_ptr<ObjectModelHost> m_Objects;
    std::unique_ptr<ShaderLibraryScope> m_Library;
    TestScreen m_Screen;
    GUIState* state = nullptr;
    ObjectGUIState list;
};

const PixelRGBA kRed = Pixel(255, 0, 0, 255);
const PixelRGBA kGreen = Pixel(0, 255, 0, 255);
const PixelRGBA kBlue = Pixel(0, 0, 255, 255);
const PixelRGBA kNone = Pixel(0, 0, 0, 255);

TEST_F(GUIStylePixelTest, TheBackgroundIsNineSlicedAndOverflowsTheControl)
{
    GUIStyle style;
    style.m_Normal.m_Background = MakeTexture(8, kGreen, kRed, 2);
    style.m_Border = RectOffset{2, 2, 2, 2};
    style.m_Overflow = RectOffset{2, 2, 2, 2};
    BeginRepaint(-100, -100);
    style.Draw(*state, Rectf(16, 16, 24, 24), GUIContent(), false, false, false, false);
    EndRepaint();
    ASSERT_TRUE(CheckNoGLErrors());
    // Drawn at (14, 14) to (42, 42): two-pixel red edges kept unstretched,
    // the green centre stretched over the rest.
    ExpectProbes({
        {13, 20, kNone}, {14, 20, kRed},  {15, 20, kRed},  {16, 20, kGreen}, {28, 28, kGreen},
        {39, 20, kGreen}, {40, 20, kRed}, {41, 20, kRed},  {42, 20, kNone},  {20, 13, kNone},
        {20, 14, kRed},   {20, 16, kGreen}, {20, 41, kRed}, {20, 42, kNone},  {14, 14, kRed},
    });
}

// The style keeps what its background reference and the GUI's materials
// led to between draws: a background destroyed, a background replaced, and
// the GUI material destroyed (made anew) between two frames are each seen
// by the next frame.
TEST_F(GUIStylePixelTest, ABackgroundOrMaterialChangedBetweenFramesIsSeenByTheNextFrame)
{
    GUIStyle style;
    Texture2D* green = MakeTexture(4, kGreen, kGreen);
    style.m_Normal.m_Background = green;
    const auto frame = [&] {
        Device().Clear(kGfxClearAll, kBlack, 1.0f, 0);
        BeginRepaint(-100, -100);
        style.Draw(*state, Rectf(16, 16, 24, 24), GUIContent(), false, false, false, false);
        EndRepaint();
        return At(28, 28);
    };
    EXPECT_TRUE(frame().Near(kGreen, 2));
    // The material goes: the next frame makes another and draws the same.
    Vexel::Material* material = GetGUIBlendMaterial();
    ASSERT_NE(nullptr, material);
    DestroySingleObject(material);
    EXPECT_TRUE(frame().Near(kGreen, 2));
    // Another background: drawn in its colour.
    style.m_Normal.m_Background = MakeTexture(4, kBlue, kBlue);
    EXPECT_TRUE(frame().Near(kBlue, 2));
    style.m_Normal.m_Background = green;
    EXPECT_TRUE(frame().Near(kGreen, 2));
    // The background destroyed: nothing is drawn.
    DestroySingleObject(green);
    EXPECT_TRUE(frame().Near(kNone, 2));
    ASSERT_TRUE(CheckNoGLErrors());
}

TEST_F(GUIStylePixelTest, TheLookFollowsTheStateOfTheControl)
{
    const PixelRGBA normal = Pixel(255, 0, 0, 255), hover = Pixel(0, 255, 0, 255), active = Pixel(0, 0, 255, 255),
                    focused = Pixel(255, 255, 0, 255), onNormal = Pixel(255, 0, 255, 255),
                    onHover = Pixel(0, 255, 255, 255), onActive = Pixel(128, 128, 128, 255),
                    onFocused = Pixel(255, 128, 0, 255);
    GUIStyle full;
    full.m_Normal.m_Background = MakeTexture(4, normal, normal);
    full.m_Hover.m_Background = MakeTexture(4, hover, hover);
    full.m_Active.m_Background = MakeTexture(4, active, active);
    full.m_Focused.m_Background = MakeTexture(4, focused, focused);
    full.m_OnNormal.m_Background = MakeTexture(4, onNormal, onNormal);
    full.m_OnHover.m_Background = MakeTexture(4, onHover, onHover);
    full.m_OnActive.m_Background = MakeTexture(4, onActive, onActive);
    full.m_OnFocused.m_Background = MakeTexture(4, onFocused, onFocused);
    // Only normal and hover have backgrounds.
    GUIStyle sparse;
    sparse.m_Normal.m_Background = full.m_Normal.m_Background;
    sparse.m_Hover.m_Background = full.m_Hover.m_Background;
    const int id = 77;
    struct Case
    {
        const char* title;
        const GUIStyle* style;
        bool fingerInside;
        int hot;
        int keyboard;
        bool on;
        bool enabled;
        PixelRGBA expected;
    };
    const Case cases[] = {
        {"normal", &full, false, 0, 0, false, true, normal},
        {"hover under the finger", &full, true, 0, 0, false, true, hover},
        {"another control holds the finger: no hover", &full, true, 5, 0, false, true, normal},
        {"pressed", &full, true, id, 0, false, true, active},
        {"pressed and dragged off: normal", &full, false, id, 0, false, true, normal},
        {"keyboard focus", &full, false, 0, id, false, true, focused},
        {"on", &full, false, 0, 0, true, true, onNormal},
        {"on and hover", &full, true, 0, 0, true, true, onHover},
        {"on and pressed", &full, true, id, 0, true, true, onActive},
        {"on with keyboard focus", &full, false, 0, id, true, true, onFocused},
        {"disabled under the finger", &full, true, 0, 0, false, false, normal},
        {"disabled and on", &full, true, 0, 0, true, false, onNormal},
        {"focus without a focused look shows hover", &sparse, false, 0, id, false, true, hover},
        {"pressed without an active look shows hover", &sparse, true, id, 0, false, true, hover},
        {"on without on looks shows normal, not the off hover", &sparse, true, 0, 0, true, true, normal},
    };
    for (const Case& test : cases)
    {
        Device().Clear(kGfxClearAll, kBlack, 1.0f, 0);
        state->SetHotControl(test.hot);
        state->SetKeyboardControl(test.keyboard);
        BeginRepaint(test.fingerInside ? 20.0f : 60.0f, 20.0f);
        state->m_OnGUIState.m_Enabled = test.enabled ? 1 : 0;
        test.style->Draw(*state, Rectf(10, 10, 20, 20), GUIContent(), id, test.on);
        EndRepaint();
        PixelRGBA expected = test.expected;
        if (!test.enabled)
        {
            // Half the alpha, blended over opaque black (the target's alpha
            // becomes 0.5 * 0.5 + 1 * 0.5).
            expected = Pixel(test.expected.r * 128 / 255, test.expected.g * 128 / 255, test.expected.b * 128 / 255, 191);
        }
        EXPECT_TRUE(At(20, 20).Near(expected, 3)) << test.title << ": " << At(20, 20);
    }
    ASSERT_TRUE(CheckNoGLErrors());
}

TEST_F(GUIStylePixelTest, TheVisibleClipCutsWhatIsDrawnAndSkipsRowsAboveIt)
{
    GUIStyle style;
    style.m_Normal.m_Background = MakeTexture(4, kBlue, kBlue);
    BeginRepaint(-100, -100);
    InputEvent& event = state->GetCurrentEvent();
    // A group at (8, 8, 32, 32): a control sticking out to the right and
    // below is cut at the group's edges by the clip texture.
    state->GetClipState().Push(event, Rectf(8, 8, 32, 32), Vector2f(0, 0), Vector2f(0, 0), false);
    style.Draw(*state, Rectf(16, 16, 40, 40), GUIContent(), false, false, false, false);
    // Entirely above the group: skipped. Entirely left of it: drawn, then
    // cut away by the shader.
    style.Draw(*state, Rectf(0, -50, 10, 10), GUIContent(), false, false, false, false);
    style.Draw(*state, Rectf(-40, 0, 10, 10), GUIContent(), false, false, false, false);
    state->GetClipState().Pop(event);
    EndRepaint();
    ASSERT_TRUE(CheckNoGLErrors());
    EXPECT_TRUE(At(30, 30).Near(kBlue, 2)) << At(30, 30);
    EXPECT_TRUE(At(38, 38).Near(kBlue, 2)) << At(38, 38);
    EXPECT_TRUE(At(41, 30).Near(kNone, 2)) << At(41, 30);
    EXPECT_TRUE(At(30, 41).Near(kNone, 2)) << At(30, 41);
    EXPECT_TRUE(At(10, 10).Near(kNone, 2)) << At(10, 10);
}

// The GUI keeps the clip texture's names in statics from its first use; an
// engine started again frees the name table and its shaders intern their
// names under new numbers. The clip still reaches the new shaders.
TEST_F(GUIStylePixelTest, TheClipReachesTheShadersAfterTheirNamesAreNumberedAnew)
{
    GUIStyle style;
    style.m_Normal.m_Background = MakeTexture(4, kBlue, kBlue);
    const auto drawClipped = [&] {
        Device().Clear(kGfxClearAll, kBlack, 1.0f, 0);
        BeginRepaint(-100, -100);
        InputEvent& event = state->GetCurrentEvent();
        state->GetClipState().Push(event, Rectf(8, 8, 32, 32), Vector2f(0, 0), Vector2f(0, 0), false);
        style.Draw(*state, Rectf(16, 16, 40, 40), GUIContent(), false, false, false, false);
        state->GetClipState().Pop(event);
        EndRepaint();
    };
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start == 0 ? "first start" : "started again");
        if (start == 1)
        {
            // What a restart does to the shaders and their names: the GUI
            // forgets its resources, the shaders go, the table is freed,
            // another name is interned first and the shaders come back.
            CleanupGUIState();
            ForgetGUIResources();
            m_Library.reset();
            Facetry::CleanupFastPropertyNames();
            (void)Facetry::FastPropertyName("_ClipTestInternedFirst");
            m_Library = std::make_unique<ShaderLibraryScope>();
            m_Library->InstallErrorShader(m_Objects->persistentManager,
                                          FindDataFolderShader("Internal-ErrorShader.shader")->text);
            ASSERT_TRUE(InstallGUIShaders(m_Objects->persistentManager));
            InitGUIState();
            state = &GetGUIState();
        }
        drawClipped();
        ASSERT_TRUE(CheckNoGLErrors());
        EXPECT_TRUE(At(30, 30).Near(kBlue, 2)) << At(30, 30);
        EXPECT_TRUE(At(41, 30).Near(kNone, 2)) << At(41, 30);
        EXPECT_TRUE(At(30, 41).Near(kNone, 2)) << At(30, 41);
    }
}

TEST_F(GUIStylePixelTest, AContentImageIsDrawnAtItsPlaceInThePaddedRectangle)
{
    GUIStyle style;
    style.m_Padding = RectOffset{4, 4, 4, 4};
    style.m_Alignment = 4;  // middle centre
    style.m_ImagePosition = kImageOnly;
    GUIContent content;
    content.m_Image = PPtr<Texture>(MakeTexture(8, kGreen, kGreen));
    BeginRepaint(-100, -100);
    style.Draw(*state, Rectf(0, 0, 40, 40), content, false, false, false, false);
    EndRepaint();
    ASSERT_TRUE(CheckNoGLErrors());
    // An 8 x 8 image centred: (16, 16) to (24, 24).
    EXPECT_TRUE(At(16, 16).Near(kGreen, 2)) << At(16, 16);
    EXPECT_TRUE(At(23, 23).Near(kGreen, 2)) << At(23, 23);
    EXPECT_TRUE(At(15, 20).Near(kNone, 2)) << At(15, 20);
    EXPECT_TRUE(At(24, 20).Near(kNone, 2)) << At(24, 20);
}
}  // namespace

namespace
{
// Text through the text mesh cache and the clip-text material, cut at the
// padded rectangle when the style clips and spilling over when it does not.
class GUIStyleTextPixelTest : public GUIStylePixelTest
{
protected:
    void SetUp() override
    {
        GUIStylePixelTest::SetUp();
        if (HasFatalFailure())
            return;
        Font::InitializeClass();
        Font::s_FrameCount = 1;
        UseTextMeshCacheForGUIText();
        font = NewDynamicFont("/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf");
    }
    // A dynamic font of size 16 read from the file at path.
    Font* NewDynamicFont(const char* path)
    {
        Font* made = m_Objects->NewObject<Font>();
        made->m_ConvertCase = Font::kDynamicFont;
        made->m_FontSize = 16;
        made->m_FontData = ReadFontFile(path);
        made->m_FontNames = {"Arial"};
        made->m_Texture = PPtr<Texture>(m_Objects->NewObject<Texture2D>());
        made->AwakeFromLoad(kDefaultAwakeFromLoad);
        return made;
    }
    void TearDown() override
    {
        const bool started = m_Objects != nullptr;
        // Cached text meshes and the font are engine objects: gone with the
        // object model, before the font library closes.
        if (started)
            TextMeshGenerator2::Flush();
        SetGUITextGeneratorSource(nullptr);
        GUIStylePixelTest::TearDown();
        if (started)
        {
            Font::CleanupClass();
            Font::s_FrameCount = 0;
        }
    }
    static std::vector<uint8_t> ReadFontFile(const char* path)
    {
        return ReadWholeFile<std::vector<uint8_t>>(path);
    }
    // The rightmost column with a lit pixel in the band, -1 for none.
    int RightmostLit(int x0, int x1, int y0, int y1)
    {
        int right = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y).g > 64)
                    right = std::max(right, x);
        return right;
    }
    Font* font = nullptr;
};

TEST_F(GUIStyleTextPixelTest, LongTextIsCutAtThePaddedRectangleOnlyWhenTheStyleClips)
{
    GUIContent content;
    content.m_Text = UTF16String("WWWWWWWWWWWW");
    for (int clipping : {1, 0})
    {
        Device().Clear(kGfxClearAll, kBlack, 1.0f, 0);
        GUIStyle style;
        style.m_Font = PPtr<Font>(font);
        style.m_Normal.m_TextColor = ColorRGBAf(0, 1, 0, 1);
        style.m_Padding = RectOffset{2, 2, 2, 2};
        style.m_TextClipping = clipping;
        ASSERT_EQ(font, style.GetCurrentFont());
        // Measured with the real font: twelve wide letters.
        EXPECT_GT(style.CalcSize(content).x, 30.0f + 4.0f);
        BeginRepaint(-100, -100);
        style.Draw(*state, Rectf(4, 4, 30, 24), content, false, false, false, false);
        EndRepaint();
        ASSERT_TRUE(CheckNoGLErrors());
        const int right = RightmostLit(0, kSize, 0, kSize);
        if (clipping != 0)
            EXPECT_LT(right, 32) << "cut at the padded right edge (x 32)";
        else
            EXPECT_GE(right, 40) << "spills over the control";
    }
}

// The GUI measures its controls' texts in the same order every event, and
// the text cache answers first from what came next the time before. A
// change of the style's font, size or style, or of the text in its buffer,
// between events measures as a cache that never saw the old request does.
TEST_F(GUIStyleTextPixelTest, AMeasureFollowsEveryChangeOfStyleFontAndText)
{
    Font* regular = NewDynamicFont("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    struct Case
    {
        const char* name;
        std::function<void(GUIStyle&, uint16_t*)> change;
        bool wider;  // whether the change must measure wider than before
    };
    const Case cases[] = {
        {"a larger font size", [](GUIStyle& s, uint16_t*) { s.m_FontSize = 32; }, true},
        {"a bold font style", [](GUIStyle& s, uint16_t*) { s.m_FontStyle = 1; }, false},
        {"another font", [&](GUIStyle& s, uint16_t*) { s.m_Font = PPtr<Font>(regular); }, false},
        {"the text rewritten in its buffer", [](GUIStyle&, uint16_t* units) { units[0] = 'W'; }, true},
        {"rich text off", [](GUIStyle& s, uint16_t*) { s.m_RichText = false; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextMeshGenerator2::Flush();
        uint16_t units[] = {'i', 'u', 't', 't', 'o', 'n', ' ', '1', '2'};
        GUIContent label;
        label.m_Text = UTF16String("Label 3");
        GUIContent button;  // borrows the units, as a script string is borrowed
        button.m_Text.text = units;
        button.m_Text.length = 9;
        GUIStyle labelStyle, buttonStyle;
        labelStyle.m_Font = buttonStyle.m_Font = PPtr<Font>(font);
        const Vector2f labelSize = labelStyle.CalcSize(label);
        const Vector2f before = buttonStyle.CalcSize(button);
        for (int event = 0; event < 3; ++event)
        {
            EXPECT_EQ(labelStyle.CalcSize(label), labelSize);
            EXPECT_EQ(buttonStyle.CalcSize(button), before);
        }
        EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 2u);
        c.change(buttonStyle, units);
        Vector2f after;
        for (int event = 0; event < 3; ++event)
        {
            EXPECT_EQ(labelStyle.CalcSize(label), labelSize);
            after = buttonStyle.CalcSize(button);
        }
        TextMeshGenerator2::Flush();
        const Vector2f fresh = buttonStyle.CalcSize(button);
        EXPECT_EQ(after, fresh);
        if (c.wider)
        {
            EXPECT_GT(after.x, before.x);
        }
        button.m_Text.text = nullptr;  // not owned: nothing to free
        button.m_Text.length = 0;
    }
}

// The repaint asks the text cache again for what the layout measured: a
// change of the style's font, size or style, or of the text in its buffer,
// made after the layout and before the repaint draws as a cache that never
// saw the layout's request does; a layout pass cut short (a script
// exception after the label) leaves the repaint drawing what it always did.
TEST_F(GUIStyleTextPixelTest, WhatTheRepaintDrawsFollowsAChangeMadeAfterTheLayout)
{
    Font* regular = NewDynamicFont("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf");
    struct Case
    {
        const char* name;
        std::function<void(GUIStyle&, uint16_t*)> change;
        int wider;  // 1: must draw wider than before, 0: as wide, -1: either
        bool layoutCut;  // the layout pass ends after the label
    };
    const Case cases[] = {
        {"a larger font size", [](GUIStyle& s, uint16_t*) { s.m_FontSize = 32; }, 1, false},
        {"a bold font style", [](GUIStyle& s, uint16_t*) { s.m_FontStyle = 1; }, -1, false},
        {"another font", [&](GUIStyle& s, uint16_t*) { s.m_Font = PPtr<Font>(regular); }, -1, false},
        {"the text rewritten in its buffer", [](GUIStyle&, uint16_t* units) { units[0] = 'W'; }, 1, false},
        {"no change, the layout cut short", [](GUIStyle&, uint16_t*) {}, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TextMeshGenerator2::Flush();
        uint16_t units[] = {'i', 'u', 't', 't', 'o', 'n', ' ', '1', '2'};
        GUIContent label;
        label.m_Text = UTF16String("L3");
        GUIContent button;  // borrows the units, as a script string is borrowed
        button.m_Text.text = units;
        button.m_Text.length = 3;  // "iut": narrow enough to stay inside the screen at either size
        GUIStyle labelStyle, buttonStyle;
        labelStyle.m_Font = buttonStyle.m_Font = PPtr<Font>(font);
        labelStyle.m_Normal.m_TextColor = buttonStyle.m_Normal.m_TextColor = ColorRGBAf(0, 1, 0, 1);
        // One frame: the layout measures both, the repaint draws both in the
        // same order (the button's text in the top band, the label's below).
        const auto frame = [&](bool cut, const std::function<void()>& betweenLayoutAndRepaint) {
            labelStyle.CalcSize(label);
            if (!cut)
                buttonStyle.CalcSize(button);
            betweenLayoutAndRepaint();
            Device().Clear(kGfxClearAll, kBlack, 1.0f, 0);
            BeginRepaint(-100, -100);
            labelStyle.Draw(*state, Rectf(2, 34, 60, 28), label, false, false, false, false);
            buttonStyle.Draw(*state, Rectf(2, 2, 60, 28), button, false, false, false, false);
            EndRepaint();
            EXPECT_TRUE(CheckNoGLErrors());
            return RightmostLit(0, kSize, 0, 30);
        };
        const int before = frame(false, [] {});
        EXPECT_EQ(frame(false, [] {}), before);
        ASSERT_GT(before, 4);
        ASSERT_LT(before, 40);
        EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), 2u);
        const int after = frame(c.layoutCut, [&] { c.change(buttonStyle, units); });
        // A changed request is a new entry; an unchanged one finds its own.
        EXPECT_EQ(TextMeshGenerator2::GetCacheSize(), c.layoutCut ? 2u : 3u);
        TextMeshGenerator2::Flush();
        EXPECT_EQ(frame(false, [] {}), after) << "drawn as a fresh cache draws it";
        if (c.wider > 0)
        {
            EXPECT_GT(after, before);
        }
        else if (c.wider == 0)
        {
            EXPECT_EQ(after, before);
        }
        button.m_Text.text = nullptr;  // not owned: nothing to free
        button.m_Text.length = 0;
    }
}

// A script wrapper for engine textures in these tests.
class TextureWrapper : public vx::ScriptWrapper
{
    VX_SCRIPT_CLASS(TextureWrapper, vx::ScriptWrapper)
};
VX_REGISTER_CLASS(TextureWrapper, "Tests", "IMGUITests.dll") {}

// The script's texture natives on engine textures: sizes, and the textured
// rectangle drawn nine-sliced through the GUI texture drawing.
class ScriptTextureNativesTest : public GUIStylePixelTest
{
protected:
    static ScriptingObjectPtr Wrap(Texture2D* texture)
    {
        return Scripting::ConnectScriptingWrapperToObject(ScriptingObjectPtr(vx::New<TextureWrapper>()), texture);
    }

    void SetUp() override
    {
        GUIStylePixelTest::SetUp();
        Scripting::InstallScriptingWrapperHooks();
    }
    void TearDown() override
    {
        Scripting::UninstallScriptingWrapperHooks();
        GUIStylePixelTest::TearDown();
    }
};

TEST_F(ScriptTextureNativesTest, ATexturesSizeIsItsPixelSizeAndANullTextureRaises)
{
    Texture2D* wide = m_Objects->NewObject<Texture2D>();
    wide->InitTexture(6, 3, kTexFormatRGBA32, 0);
    const struct
    {
        Texture2D* texture;
        int width, height;
    } cases[] = {{wide, 6, 3}, {MakeTexture(8, kRed, kRed), 8, 8}};
    for (const auto& c : cases)
    {
        const ScriptingObjectPtr wrapper = Wrap(c.texture);
        EXPECT_EQ(c.width, Texture_CUSTOM_Internal_GetWidth(wrapper));
        EXPECT_EQ(c.height, Texture_CUSTOM_Internal_GetHeight(wrapper));
    }
    int32_t (*const natives[])(ReadOnlyScriptingObjectOfType<Texture>) = {&Texture_CUSTOM_Internal_GetWidth,
                                                                          &Texture_CUSTOM_Internal_GetHeight};
    for (auto native : natives)
        EXPECT_THROW(native(ScriptingObjectPtr()), vx::NullReferenceException);
}

TEST_F(ScriptTextureNativesTest, TheTextureDrawIsNineSlicedTintedAndSkipsANullTexture)
{
    InternalDrawTextureArguments arguments;
    arguments.screenRect = Rectf(16, 16, 24, 24);
    arguments.texture = Wrap(MakeTexture(8, kGreen, kRed, 2));
    arguments.sourceRect = Rectf(0, 0, 1, 1);
    arguments.leftBorder = arguments.rightBorder = arguments.topBorder = arguments.bottomBorder = 2;
    arguments.color = ColorRGBA32(255, 255, 255, 255);
    // As GUI.DrawTexture calls it: in a repaint.
    BeginRepaint(-100, -100);
    Graphics_CUSTOM_DrawTexture(arguments);
    // The GUI texture material doubles the colour: a quarter grey halves
    // the second, unbordered draw beside it.
    arguments.screenRect = Rectf(48, 16, 8, 8);
    arguments.leftBorder = arguments.rightBorder = arguments.topBorder = arguments.bottomBorder = 0;
    arguments.texture = Wrap(MakeTexture(4, kGreen, kGreen));
    arguments.color = ColorRGBA32(64, 64, 64, 255);
    Graphics_CUSTOM_DrawTexture(arguments);
    EndRepaint();
    ASSERT_TRUE(CheckNoGLErrors());
    ExpectProbes({
        {15, 20, kNone}, {16, 20, kRed}, {17, 20, kRed}, {18, 20, kGreen}, {28, 28, kGreen},
        {37, 20, kGreen}, {38, 20, kRed}, {39, 20, kRed}, {40, 20, kNone}, {20, 16, kRed},
        {20, 18, kGreen}, {20, 39, kRed}, {20, 40, kNone}, {52, 20, Pixel(0, 128, 0, 255)}, {57, 20, kNone},
    });

    // A null texture (also a wrapper of no texture) is logged and draws nothing.
    Device().Clear(kGfxClearAll, kBlack, 1.0f, 0);
    ScopedLogCapture log;
    arguments.screenRect = Rectf(0, 0, kSize, kSize);
    arguments.texture = ScriptingObjectPtr();
    BeginRepaint(-100, -100);
    Graphics_CUSTOM_DrawTexture(arguments);
    EndRepaint();
    EXPECT_EQ(1, log.Count("DrawGUITexture: texture is null"));
    EXPECT_TRUE(At(kSize / 2, kSize / 2).Near(kNone, 0));
    ASSERT_TRUE(CheckNoGLErrors());
}
// A device that takes no texture sizes other than powers of two: a texture
// of another size is kept as a copy scaled to the next allowed size and, for
// the GUI, an unscaled copy padded to it. The GUI draws the unscaled pixels.
class NPOTTexturePixelTest : public ScriptTextureNativesTest
{
protected:
    void SetUp() override
    {
        m_SavedNPOTSupport = gGraphicsCaps.npotSupport;
        ScriptTextureNativesTest::SetUp();
        gGraphicsCaps.npotSupport = 0;
    }
    void TearDown() override
    {
        ScriptTextureNativesTest::TearDown();
        gGraphicsCaps.npotSupport = m_SavedNPOTSupport;
    }
    // width x 2 texels in columns of red, green, blue, green, red, ...
    Texture2D* MakeColumns(Texture2D* texture, int width)
    {
        return FillTexture(texture, width, 2, [](int x, int) { return ColumnColour(x); });
    }
    static PixelRGBA ColumnColour(int column)
    {
        const PixelRGBA colours[4] = {kRed, kGreen, kBlue, kGreen};
        return colours[column % 4];
    }
    // Each column of a draw of columns texels over width pixels from x0 has
    // its colour next to both of its edges; pixelAt reads a pixel of the
    // draw's middle row.
    void ExpectColumns(int x0, int width, int columns, const std::function<PixelRGBA(int)>& pixelAt)
    {
        const int step = width / columns;
        for (int c = 0; c < columns; ++c)
            for (int x : {x0 + c * step + 1, x0 + (c + 1) * step - 2})
                EXPECT_TRUE(pixelAt(x).Near(ColumnColour(c), 2)) << "column " << c << " x " << x << " " << pixelAt(x);
    }

    int m_SavedNPOTSupport = 0;
};

TEST_F(NPOTTexturePixelTest, TheTextureDrawShowsTheUnscaledPixels)
{
    Texture2D* texture = MakeColumns(nullptr, 5);
    ASSERT_EQ(8, texture->GetGLWidth());
    ASSERT_TRUE(texture->IsUnscaledUploaded());
    EXPECT_EQ(Vector2f(5.0f / 8.0f, 1.0f), GUITextureUnscaledShare(*texture));
    InternalDrawTextureArguments arguments;
    arguments.screenRect = Rectf(10, 10, 50, 10);
    arguments.texture = Wrap(texture);
    arguments.sourceRect = Rectf(0, 0, 1, 1);
    arguments.color = ColorRGBA32(255, 255, 255, 255);
    BeginRepaint(-100, -100);
    Graphics_CUSTOM_DrawTexture(arguments);
    EndRepaint();
    ASSERT_TRUE(CheckNoGLErrors());
    ExpectColumns(10, 50, 5, [this](int x) { return At(x, 15); });
    EXPECT_TRUE(At(9, 15).Near(kNone, 0));
    EXPECT_TRUE(At(60, 15).Near(kNone, 0));
    // A texture of power-of-two sides is drawn as it is.
    EXPECT_EQ(Vector2f(1.0f, 1.0f), GUITextureUnscaledShare(*MakeColumns(nullptr, 4)));
}

// The GUI materials keep their sheet from draw to draw; a draw from an
// unscaled copy must not leave the next draws pointing at that copy or its
// scale, in either order, and the same texture drawn twice shows twice.
TEST_F(NPOTTexturePixelTest, DrawsAfterAnUnscaledCopyShowTheirOwnTextures)
{
    Texture2D* odd = MakeColumns(nullptr, 5);
    Texture2D* even = MakeColumns(nullptr, 4);
    ASSERT_TRUE(odd->IsUnscaledUploaded());
    InternalDrawTextureArguments arguments;
    arguments.sourceRect = Rectf(0, 0, 1, 1);
    arguments.color = ColorRGBA32(255, 255, 255, 255);
    const struct
    {
        Texture2D* texture;
        int columns;
        int y;
    } draws[] = {{even, 4, 2}, {odd, 5, 14}, {even, 4, 26}, {even, 4, 38}, {odd, 5, 50}};
    BeginRepaint(-100, -100);
    for (const auto& draw : draws)
    {
        arguments.screenRect = Rectf(4, float(draw.y), 40, 8);
        arguments.texture = Wrap(draw.texture);
        Graphics_CUSTOM_DrawTexture(arguments);
    }
    EndRepaint();
    ASSERT_TRUE(CheckNoGLErrors());
    for (const auto& draw : draws)
    {
        SCOPED_TRACE(draw.y);
        ExpectColumns(4, 40, draw.columns, [this, &draw](int x) { return At(x, draw.y + 4); });
    }
}

TEST_F(NPOTTexturePixelTest, AnElementDrawsWithItsOwnSheetWhichFollowsTheTextureSize)
{
    const Facetry::FastPropertyName mainTex("_MainTex");
    Vexel::Material* material = GetGUITextureMaterial();
    ASSERT_NE(material, nullptr);
    material->BuildProperties();
    const Facetry::TexEnv* shared = material->GetProperties()->GetTexEnv(mainTex);
    ASSERT_NE(shared, nullptr);
    const TextureID sharedBefore = shared->GetEffectiveTextureID();

    Texture2D* texture = MakeColumns(nullptr, 5);
    GUITexture* element = m_Objects->NewObject<GUITexture>();
    element->Reset();
    element->m_Texture = PPtr<Texture>(texture);
    // No transform: position 0 and scale 1 put the box at the inset plus
    // half the camera rectangle each way.
    const Rectf camera(0, 0, kSize, kSize);
    const float half = kSize / 2.0f;
    element->m_PixelInset = Rectf(10 + half, 10 + half, 50 - kSize, 10 - kSize);
    ASSERT_EQ(Rectf(10, 10, 50, 10), element->CalculateDrawBox(camera));
    element->RenderGUIElement(camera);
    ASSERT_TRUE(CheckNoGLErrors());
    // The pixel matrix has y up, as the back buffer's rows.
    ExpectColumns(10, 50, 5, [this](int x) { return ReadBackBuffer(x, 15); });

    const Facetry::PropertySheet* sheet = element->GetSheet();
    ASSERT_NE(sheet, nullptr);
    const Facetry::TexEnv* own = sheet->GetTexEnv(mainTex);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(texture->GetUnscaledTextureID(), own->GetEffectiveTextureID());
    EXPECT_EQ(Vector2f(5.0f / 8.0f, 1.0f), own->GetUVScale());
    // The shared material's sheet was not written by the element.
    EXPECT_EQ(sharedBefore, material->GetProperties()->GetTexEnv(mainTex)->GetEffectiveTextureID());

    // The same texture at another size: the next draw builds the sheet again.
    MakeColumns(texture, 6);
    element->m_PixelInset.width = 48 - kSize;
    Device().Clear(kGfxClearAll, kBlack, 1.0f, 0);
    element->RenderGUIElement(camera);
    ASSERT_TRUE(CheckNoGLErrors());
    ASSERT_NE(element->GetSheet(), nullptr);
    EXPECT_EQ(Vector2f(6.0f / 8.0f, 1.0f), element->GetSheet()->GetTexEnv(mainTex)->GetUVScale());
    ExpectColumns(10, 48, 6, [this](int x) { return ReadBackBuffer(x, 15); });
}
}  // namespace
