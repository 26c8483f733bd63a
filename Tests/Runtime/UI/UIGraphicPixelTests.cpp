// The UI library's graphics drawn by an overlay canvas on both OpenGL ES
// devices and read back: an image simple, nine-sliced without its centre and
// half filled; a raw image showing a texture's four texels; a plain graphic's
// colour through a canvas group's alpha; and a button whose tint changes when
// a scripted press reaches it; images under nested masks, clipped through
// the stencil buffer; a text's glyphs; and an input field's selection and
// caret under its text. Every graphic draws with the
// canvas's default material (the data folder's UI shader) unless it holds a
// texture, a text with the canvas's default text material.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/ScriptRuntime/CycleCollector.h"
#include "Runtime/Fonts/Font.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasBindings.h"
#include "Runtime/UI/CanvasGroup.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Tests/Runtime/Camera/RenderLoopDeviceFixture.h"
#include "Tests/Runtime/Scripting/BehaviourServices.h"
#include "Tests/Support/FakeNeighbours/MemoryTransferStreams.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/CanvasUpdateRegistry.h"
#include "UI/Controls/Image.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Mask.h"
#include "UI/Controls/Text.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"

namespace
{
namespace VE = VexelEngine;
namespace UIC = VexelEngine::UI;

// An image whose drawn sprite is given as its measures (no sprite asset:
// the white texture is drawn).
class PixelMeasuredImage : public UIC::Image
{
    VX_SCRIPT_CLASS(PixelMeasuredImage, UIC::Image)

    UIC::SpriteMeasures measures;
    UIC::SpriteMeasures OverrideSpriteMeasures() override { return measures; }
};
}  // namespace

VX_REGISTER_CLASS(PixelMeasuredImage, "UIPixelTests", "UITests.dll") {}

namespace
{
// A desktop without an on-screen keyboard or input method: fields edit in
// place and draw their caret.
class PixelDesktopPlatform final : public UIC::InputFieldPlatform
{
public:
    bool keyboardSupported() override { return false; }
    bool touchSupported() override { return false; }
    void set_hideInput(bool) override {}
    vx::String compositionString() override { return vx::String(u""); }
    void set_imeCompositionMode(int32_t) override {}
    void set_compositionCursorPos(VE::Vector2) override {}
    int32_t screenHeight() override { return 64; }
    vx::String clipboard() override { return vx::String(u""); }
    void set_clipboard(const vx::String&) override {}
    int32_t platform() override { return 7; }
};
}  // namespace

namespace
{
class UIPixelScreen : public ScreenManager
{
public:
    int GetWidth() const override { return GLESDeviceFixture::kBackBufferSize; }
    int GetHeight() const override { return GLESDeviceFixture::kBackBufferSize; }
};

class UIGraphicPixelTest : public RenderLoopDeviceTest
{
protected:
    void SetUp() override
    {
        RenderLoopDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Library->RegisterShader(FindDataFolderShader("UI/UI-Default.shader")->text);
        m_Library->RegisterShader(FindDataFolderShader("UI/UI-DefaultFont.shader")->text);
        ComponentRequirements::StaticInitialize();
        Vexel::GameObject::InitializeMessageIdentifiers();
        MonoManager* manager = m_Objects.Make<MonoManager>();
        manager->m_AssemblyNames = {"VexelEngine.dll", "VexelEngine.UI.dll"};
        manager->AwakeFromLoad(kDefaultAwakeFromLoad);
        StartBehaviourServices(m_Clock, m_DelayedCalls);
        // After the services: their start initialises every class again,
        // the render manager's window among them.
        GetRenderManager().SetWindowRect(Rectf(0, 0, kBackBufferSize, kBackBufferSize));
        previousScreen = GetScreenManagerPtr();
        SetScreenManager(&screen);
        // The rebuild registry lives for the process: what other tests left
        // queued goes first.
        UIC::CanvasUpdateRegistry::get_instance()->PerformUpdate();
        m_UIStarted = true;
    }
    void TearDown() override
    {
        if (m_UIStarted)
        {
            UIC::Selectable::allSelectables().clear();
            UIC::Graphic::ResetStaticState();
            UIC::Text::ResetStaticState();
            UI::ResetDefaultUIMaterials();
            SetScreenManager(previousScreen);
        }
        RenderLoopDeviceTest::TearDown();
        if (m_UIStarted)
        {
            vx::CollectCycles();
            ComponentRequirements::StaticDestroy();
            Scripting::UninstallScriptingWrapperHooks();
        }
    }

    Vexel::GameObject& NativeNode(const char* name, UI::RectTransform* parent, UI::RectTransform** rectOut)
    {
        Vexel::GameObject& go = *m_Objects.Make<Vexel::GameObject>();
        go.SetName(name);
        UI::RectTransform& rect = *m_Objects.Make<UI::RectTransform>();
        rect.Reset();
        go.AddComponentInternal(&rect);
        if (parent != nullptr)
            rect.SetParent(parent, 0);
        *rectOut = &rect;
        return go;
    }
    // An overlay canvas over the whole back buffer (its origin at the
    // screen's centre, one unit a pixel).
    UI::RectTransform& OverlayCanvas()
    {
        UI::RectTransform* rect = nullptr;
        Vexel::GameObject& go = NativeNode("Canvas", nullptr, &rect);
        canvas = m_Objects.Make<UI::Canvas>();
        canvas->Reset();
        canvas->SetStoredRenderMode(UI::Canvas::kScreenSpaceOverlay);
        go.AddComponentInternal(canvas);
        canvas->SetEnabled(true);
        go.Activate();
        canvas->UpdateCanvasRectTransform(true);
        return *rect;
    }
    // A graphic of class G at position (canvas units from the screen's
    // centre) of size, on an object with a canvas renderer.
    template <class G>
    vx::Ref<G> MakeGraphic(UI::RectTransform& parent, Vector2f position, Vector2f size)
    {
        UI::RectTransform* rect = nullptr;
        Vexel::GameObject& go = NativeNode("Graphic", &parent, &rect);
        go.AddComponentInternal(m_Objects.Make<UI::CanvasRenderer>());
        go.Activate();
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(position);
        vx::Ref<VE::GameObject> script = vx::RefCast<VE::GameObject>(Scripting::ScriptingWrapperFor(&go));
        return script->AddComponent<G>();
    }
    static UI::RectTransform& RectOf(const vx::Ref<UIC::Graphic>& graphic)
    {
        return *static_cast<UI::RectTransform*>(static_cast<Object*>(
            Scripting::GetCachedPtrFromScriptingWrapper(ScriptingObjectPtr(graphic->get_transform()))));
    }
    // The frame's UI work: the graphics rebuild, then the canvas draws over
    // a black back buffer.
    void DrawFrame()
    {
        Fill(nullptr, 0, 0, 0);
        UIC::CanvasUpdateRegistry::get_instance()->PerformUpdate();
        UI::GetCanvasManager()->RenderOverlays();
        EXPECT_TRUE(CheckNoGLErrors());
    }
    // A static font of 8 by 8 glyphs: each the texture's opaque left texel,
    // but 'o' and the space its clear right one.
    vx::Ref<VE::Font> BlockFont()
    {
        Texture2D* atlas = m_Objects.Make<Texture2D>();
        EXPECT_TRUE(atlas->InitTexture(2, 1, kTexFormatRGBA32, 0));
        const uint8_t texels[8] = {255, 255, 255, 255, 255, 255, 255, 0};
        std::memcpy(atlas->GetRawImageData(), texels, sizeof texels);
        atlas->GetSettings().m_FilterMode = kTexFilterNearest;
        atlas->ApplySettings();
        atlas->UpdateImageData();
        Vexel::Material* fontMaterial = Vexel::Material::CreateMaterial(
            m_Library->RegisterShader(FindDataFolderShader("UI/UI-DefaultFont.shader")->text), 0);
        fontMaterial->SetTexture(Facetry::FastPropertyName("_MainTex"), atlas);
        ::Font* native = m_Objects.Make<::Font>();
        native->m_FontSize = 8;
        native->m_LineSpacing = 10.0f;
        native->m_Ascent = 8.0f;
        for (unsigned c = 32; c < 128; ++c)
        {
            ::Font::CharacterInfo entry;
            entry.index = c;
            entry.width = 8.0f;
            entry.vert = Rectf(0.0f, 0.0f, 8.0f, -8.0f);
            entry.uv = c == 'o' || c == ' ' ? Rectf(0.5f, 0.0f, 0.5f, 1.0f) : Rectf(0.0f, 0.0f, 0.5f, 1.0f);
            native->m_CharacterRects.push_back(entry);
        }
        native->CacheRects();
        native->m_DefaultMaterial = fontMaterial;
        native->m_Texture = atlas;
        return vx::RefCast<VE::Font>(
            Scripting::ConnectScriptingWrapperToObject(ScriptingObjectPtr(vx::New<VE::Font>()), native));
    }
    PixelRGBA At(int x, int y) { return ReadTarget(nullptr, x, y); }
    // The colour only: what blending leaves in the back buffer's alpha is
    // not drawn.
    void ExpectNear(PixelRGBA expected, int x, int y)
    {
        PixelRGBA actual = At(x, y);
        actual.a = expected.a;
        EXPECT_TRUE(actual.Near(expected, 2)) << "at " << x << "," << y << ": " << actual << " wanted " << expected;
    }

    FakeGameClock* m_Clock = nullptr;
    DelayedCallManager* m_DelayedCalls = nullptr;
    UIPixelScreen screen;
    ScreenManager* previousScreen = nullptr;
    UI::Canvas* canvas = nullptr;
    bool m_UIStarted = false;
};

const PixelRGBA kBlack = Pixel(0, 0, 0, 255);

TEST_P(UIGraphicPixelTest, AnImageDrawsSimpleSlicedAndFilled)
{
    UI::RectTransform& root = OverlayCanvas();
    // Simple: the whole 16 by 16 square left of the centre, in its colour.
    vx::Ref<UIC::Image> simple = MakeGraphic<UIC::Image>(root, Vector2f(-20, 16), Vector2f(16, 16));
    simple->set_color(VE::Color(1, 0, 0, 1));
    // Sliced without its centre: a frame 4 wide round a 24 by 24 hole.
    vx::Ref<PixelMeasuredImage> sliced = MakeGraphic<PixelMeasuredImage>(root, Vector2f(12, 12), Vector2f(32, 32));
    sliced->set_color(VE::Color(0, 1, 0, 1));
    sliced->measures.present = true;
    sliced->measures.rect = VE::Rect(0, 0, 16, 16);
    sliced->measures.border = VE::Vector4(4, 4, 4, 4);
    sliced->measures.outerUV = VE::Vector4(0, 0, 1, 1);
    sliced->measures.innerUV = VE::Vector4(0.25f, 0.25f, 0.75f, 0.75f);
    sliced->set_type(UIC::ImageType::Sliced);
    sliced->set_fillCenter(false);
    // Filled: the left half of a 16 by 16 square.
    vx::Ref<PixelMeasuredImage> filled = MakeGraphic<PixelMeasuredImage>(root, Vector2f(-20, -20), Vector2f(16, 16));
    filled->set_color(VE::Color(0, 0, 1, 1));
    filled->measures.present = true;
    filled->measures.rect = VE::Rect(0, 0, 16, 16);
    filled->measures.outerUV = VE::Vector4(0, 0, 1, 1);
    filled->set_type(UIC::ImageType::Filled);
    filled->set_fillMethod(UIC::ImageFillMethod::Horizontal);
    filled->set_fillAmount(0.5f);
    DrawFrame();

    // Simple: x 4..20, y 40..56.
    ExpectNear(Pixel(255, 0, 0, 255), 5, 41);
    ExpectNear(Pixel(255, 0, 0, 255), 19, 55);
    ExpectNear(kBlack, 21, 48);
    // Sliced: x and y 28..60; the frame 28..32 and 56..60, the hole between.
    ExpectNear(Pixel(0, 255, 0, 255), 29, 44);
    ExpectNear(Pixel(0, 255, 0, 255), 44, 58);
    ExpectNear(Pixel(0, 255, 0, 255), 58, 30);
    ExpectNear(kBlack, 44, 44);
    ExpectNear(kBlack, 34, 34);
    // Filled: x 4..12 drawn of 4..20, y 4..20.
    ExpectNear(Pixel(0, 0, 255, 255), 5, 12);
    ExpectNear(Pixel(0, 0, 255, 255), 11, 12);
    ExpectNear(kBlack, 14, 12);
    ExpectNear(kBlack, 19, 12);

    // A rerun of the same frame draws the same pixels: nothing applied twice.
    DrawFrame();
    ExpectNear(Pixel(0, 0, 255, 255), 11, 12);
    ExpectNear(kBlack, 14, 12);
    ExpectNear(kBlack, 44, 44);
}

TEST_P(UIGraphicPixelTest, ARawImageShowsItsTexture)
{
    UI::RectTransform& root = OverlayCanvas();
    Texture2D* texture = m_Objects.Make<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0));
    const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::memcpy(texture->GetRawImageData(), texels, sizeof texels);
    texture->GetSettings().m_FilterMode = kTexFilterNearest;
    texture->ApplySettings();
    texture->UpdateImageData();
    vx::Ref<UIC::RawImage> raw = MakeGraphic<UIC::RawImage>(root, Vector2f(0, 0), Vector2f(32, 32));
    raw->set_texture(vx::RefCast<VE::Texture>(Scripting::ScriptingWrapperFor(texture)));
    DrawFrame();
    // x and y 16..48: the first row of texels at the bottom.
    ExpectNear(Pixel(255, 0, 0, 255), 20, 20);
    ExpectNear(Pixel(0, 255, 0, 255), 44, 20);
    ExpectNear(Pixel(0, 0, 255, 255), 20, 44);
    ExpectNear(Pixel(255, 255, 255, 255), 44, 44);
    ExpectNear(kBlack, 10, 10);

    // Only the right column of the texture, over the whole rectangle.
    raw->set_uvRect(VE::Rect(0.5f, 0, 0.5f, 1));
    DrawFrame();
    ExpectNear(Pixel(0, 255, 0, 255), 20, 20);
    ExpectNear(Pixel(255, 255, 255, 255), 20, 44);
}

TEST_P(UIGraphicPixelTest, AGraphicsColourThroughACanvasGroupsAlpha)
{
    UI::RectTransform& root = OverlayCanvas();
    UI::RectTransform* groupRect = nullptr;
    Vexel::GameObject& groupObject = NativeNode("Group", &root, &groupRect);
    groupObject.Activate();
    vx::Ref<UIC::Graphic> plain = MakeGraphic<UIC::Graphic>(root, Vector2f(-16, 0), Vector2f(16, 16));
    plain->set_color(VE::Color(0, 0, 1, 1));
    vx::Ref<UIC::Graphic> faded = MakeGraphic<UIC::Graphic>(*groupRect, Vector2f(16, 0), Vector2f(16, 16));
    faded->set_color(VE::Color(1, 1, 0, 1));
    DrawFrame();
    ExpectNear(Pixel(0, 0, 255, 255), 16, 32);
    ExpectNear(Pixel(255, 255, 0, 255), 48, 32);

    // Half the alpha from the group, as scene data stores it.
    UI::CanvasGroup& group = *m_Objects.Make<UI::CanvasGroup>();
    group.Reset();
    groupObject.AddComponentInternal(&group);
    MemoryBinaryWrite writer;
    group.Transfer(writer);
    const float half = 0.5f;
    std::memcpy(writer.buffer.data() + writer.buffer.size() - 8, &half, sizeof half);
    MemoryBinaryRead reader(writer.buffer);
    group.Transfer(reader);
    group.SetEnabled(true);
    group.SendCanvasGroupChanged();
    // The graphic's own colour changes too: both reach the pixels.
    plain->set_color(VE::Color(0, 1, 0, 1));
    DrawFrame();
    ExpectNear(Pixel(0, 255, 0, 255), 16, 32);
    ExpectNear(Pixel(128, 128, 0, 255), 48, 32);
}

TEST_P(UIGraphicPixelTest, AButtonsTintChangesOnAScriptedPress)
{
    UI::RectTransform& root = OverlayCanvas();
    vx::Ref<UIC::Image> image = MakeGraphic<UIC::Image>(root, Vector2f(0, 0), Vector2f(24, 24));
    vx::Ref<UIC::Button> button = image->get_gameObject()->AddComponent<UIC::Button>();
    UIC::ColorBlock colors = UIC::ColorBlock::defaultColorBlock();
    colors.m_PressedColor = VE::Color(1, 0, 0, 1);
    colors.m_FadeDuration = 0;
    button->set_colors(colors);
    button->set_targetGraphic(image);
    DrawFrame();
    ExpectNear(Pixel(255, 255, 255, 255), 32, 32);

    vx::Ref<VE::EventSystems::PointerEventData> press =
        vx::New<VE::EventSystems::PointerEventData>(vx::Ref<VE::EventSystems::EventSystem>());
    press->button = VE::EventSystems::InputButton::Left;
    button->OnPointerEnter(press);
    DrawFrame();
    ExpectNear(Pixel(245, 245, 245, 255), 32, 32);  // highlighted
    button->OnPointerDown(press);
    DrawFrame();
    ExpectNear(Pixel(255, 0, 0, 255), 32, 32);  // pressed: the tint only, the vertices stay white
    ExpectNear(kBlack, 4, 4);

    button->OnPointerUp(press);
    button->OnPointerExit(press);
    DrawFrame();
    ExpectNear(Pixel(255, 255, 255, 255), 32, 32);
}

TEST_P(UIGraphicPixelTest, NestedMasksClipTheirChildrenToTheirRectangles)
{
    UI::RectTransform& root = OverlayCanvas();
    // The outer mask, drawn blue: x 8..40, y 16..48.
    vx::Ref<UIC::Image> outer = MakeGraphic<UIC::Image>(root, Vector2f(-8, 0), Vector2f(32, 32));
    outer->set_color(VE::Color(0, 0, 1, 1));
    outer->get_gameObject()->AddComponent<UIC::Mask>();
    // A red strip under it, 60 wide: y 18..26, cut to x 8..40.
    vx::Ref<UIC::Image> strip = MakeGraphic<UIC::Image>(RectOf(outer), Vector2f(0, -10), Vector2f(60, 8));
    strip->set_color(VE::Color(1, 0, 0, 1));
    // The inner mask, drawn only into the stencil buffer: x 24..48, y 30..46.
    vx::Ref<UIC::Image> inner = MakeGraphic<UIC::Image>(RectOf(outer), Vector2f(12, 6), Vector2f(24, 16));
    vx::Ref<UIC::Mask> innerMask = inner->get_gameObject()->AddComponent<UIC::Mask>();
    innerMask->set_showMaskGraphic(false);
    // A green square under it, over everything: cut to the intersection,
    // x 24..40, y 30..46.
    vx::Ref<UIC::Image> deep = MakeGraphic<UIC::Image>(RectOf(inner), Vector2f(0, 0), Vector2f(60, 60));
    deep->set_color(VE::Color(0, 1, 0, 1));
    // Beside the masks, after them: not clipped.
    vx::Ref<UIC::Image> after = MakeGraphic<UIC::Image>(root, Vector2f(24, -24), Vector2f(8, 8));
    after->set_color(VE::Color(1, 1, 0, 1));
    DrawFrame();
    EXPECT_EQ(2, deep->GetStencilForGraphic());  // two masks above: it draws where the stencil holds 3

    const auto expectFrame = [this] {
        ExpectNear(Pixel(0, 0, 255, 255), 10, 45);  // the outer mask's own graphic
        ExpectNear(Pixel(0, 0, 255, 255), 22, 40);  // inside the outer, beside the inner
        ExpectNear(Pixel(0, 0, 255, 255), 38, 28);  // below the inner
        ExpectNear(Pixel(255, 0, 0, 255), 9, 22);
        ExpectNear(Pixel(255, 0, 0, 255), 39, 22);
        ExpectNear(kBlack, 6, 22);   // the strip beyond the outer mask
        ExpectNear(kBlack, 44, 22);
        ExpectNear(Pixel(0, 255, 0, 255), 25, 31);
        ExpectNear(Pixel(0, 255, 0, 255), 39, 45);
        ExpectNear(kBlack, 44, 40);  // inside the inner rectangle, outside the outer
        ExpectNear(kBlack, 30, 50);  // above both
        ExpectNear(kBlack, 30, 10);  // the green square's own rectangle goes on below
        ExpectNear(Pixel(255, 255, 0, 255), 57, 9);
    };
    expectFrame();
    // A rerun draws the same: the stencil is cleared and nothing is applied twice.
    DrawFrame();
    expectFrame();

    // The inner mask disabled: its graphic draws plain (white) and the green
    // square is clipped by the outer mask only.
    innerMask->set_enabled(false);
    DrawFrame();
    ExpectNear(Pixel(0, 255, 0, 255), 10, 45);
    ExpectNear(Pixel(0, 255, 0, 255), 9, 22);
    ExpectNear(kBlack, 44, 40);
    ExpectNear(kBlack, 6, 22);
    // And the outer one too: nothing is clipped.
    outer->get_gameObject()->GetComponent<UIC::Mask>()->set_enabled(false);
    DrawFrame();
    ExpectNear(Pixel(0, 255, 0, 255), 44, 40);
    ExpectNear(Pixel(0, 255, 0, 255), 30, 10);
    ExpectNear(Pixel(0, 255, 0, 255), 6, 22);
    ExpectNear(Pixel(255, 255, 0, 255), 57, 9);
    EXPECT_TRUE(CheckNoGLErrors());
}

TEST_P(UIGraphicPixelTest, ATextDrawsItsGlyphsWhereTheLayoutPutsThem)
{
    UI::RectTransform& root = OverlayCanvas();
    vx::Ref<VE::Font> font = BlockFont();

    // A 48 by 16 rectangle about the centre: x 8..56, y 24..40; the glyphs
    // hang from its top left, 8 apart.
    vx::Ref<UIC::Text> text = MakeGraphic<UIC::Text>(root, Vector2f(0, 0), Vector2f(48, 16));
    text->set_font(font);
    text->set_fontSize(8);
    text->set_color(VE::Color(1, 0, 0, 1));
    text->set_text(vx::String("ab oc"));
    DrawFrame();
    ExpectNear(Pixel(255, 0, 0, 255), 9, 33);   // a: x 8..16, y 32..40
    ExpectNear(Pixel(255, 0, 0, 255), 15, 39);
    ExpectNear(Pixel(255, 0, 0, 255), 17, 33);  // b: 16..24
    ExpectNear(Pixel(255, 0, 0, 255), 23, 39);
    ExpectNear(kBlack, 28, 36);                 // the space: 24..32
    ExpectNear(kBlack, 36, 36);                 // 'o', of clear texels: 32..40
    ExpectNear(Pixel(255, 0, 0, 255), 41, 33);  // c: 40..48
    ExpectNear(Pixel(255, 0, 0, 255), 47, 39);
    ExpectNear(kBlack, 50, 36);                 // after the last glyph
    ExpectNear(kBlack, 12, 30);                 // below the line
    ExpectNear(kBlack, 12, 42);                 // above the rectangle
    ExpectNear(kBlack, 6, 36);

    // Aligned to the lower right: the line's top 10 above the bottom, so the
    // glyphs span y 26..34 and end at x 56.
    text->set_alignment(VE::TextAnchor_LowerRight);
    DrawFrame();
    ExpectNear(Pixel(255, 0, 0, 255), 55, 27);  // c: 48..56
    ExpectNear(Pixel(255, 0, 0, 255), 49, 33);
    ExpectNear(kBlack, 44, 30);                 // 'o': 40..48
    ExpectNear(Pixel(255, 0, 0, 255), 17, 27);  // a: 16..24
    ExpectNear(kBlack, 12, 30);
    ExpectNear(kBlack, 20, 25);                 // below the glyphs
    ExpectNear(kBlack, 20, 36);                 // where the line was
}

TEST_P(UIGraphicPixelTest, AnInputFieldDrawsItsSelectionAndCaretUnderItsText)
{
    PixelDesktopPlatform platform;
    UIC::SetInputFieldPlatform(&platform);
    struct Restore
    {
        ~Restore() { UIC::SetInputFieldPlatform(nullptr); }
    } restore;
    UI::RectTransform& root = OverlayCanvas();
    // The label as above: x 8..56, y 24..40, glyphs 8 wide from the top left.
    vx::Ref<UIC::Text> label = MakeGraphic<UIC::Text>(root, Vector2f(0, 0), Vector2f(48, 16));
    label->set_font(BlockFont());
    label->set_fontSize(8);
    label->set_color(VE::Color(1, 0, 0, 1));
    UI::RectTransform* fieldRect = nullptr;
    Vexel::GameObject& fieldObject = NativeNode("Field", &root, &fieldRect);
    fieldObject.Activate();
    vx::Ref<UIC::InputField> field =
        vx::RefCast<VE::GameObject>(Scripting::ScriptingWrapperFor(&fieldObject))->AddComponent<UIC::InputField>();
    field->set_textComponent(label);
    field->set_selectionColor(VE::Color(0, 1, 0, 1));
    // Enabled again with its text, as a loaded scene enables it.
    field->set_enabled(false);
    field->set_enabled(true);
    field->set_text(vx::String("abc"));
    // Focused: everything selected.
    field->ActivateInputField();
    field->LateUpdate();
    ASSERT_TRUE(field->get_isFocused());
    DrawFrame();
    DrawFrame();
    // The selection: x 8..32, the line's 10 down from the top, y 30..40,
    // drawn first; the glyphs (y 32..40) over it.
    ExpectNear(Pixel(0, 255, 0, 255), 9, 31);
    ExpectNear(Pixel(0, 255, 0, 255), 31, 31);
    ExpectNear(Pixel(255, 0, 0, 255), 12, 36);
    ExpectNear(Pixel(255, 0, 0, 255), 28, 36);
    ExpectNear(kBlack, 34, 36);
    ExpectNear(kBlack, 12, 28);

    // The caret after the last glyph: one wide, the font's 8 high, in the
    // text's colour.
    field->MoveTextEnd(false);
    label->SetVerticesDirty();
    DrawFrame();
    ExpectNear(Pixel(255, 0, 0, 255), 32, 36);
    ExpectNear(kBlack, 34, 36);
    ExpectNear(kBlack, 9, 31);   // no selection now
    ExpectNear(kBlack, 32, 30);  // below the caret

    // Unfocused: neither is drawn, the glyphs stay.
    field->DeactivateInputField();
    label->SetVerticesDirty();
    DrawFrame();
    ExpectNear(kBlack, 32, 36);
    ExpectNear(Pixel(255, 0, 0, 255), 28, 36);
}

INSTANTIATE_TEST_SUITE_P(Devices, UIGraphicPixelTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
