// The UI library's graphics drawn by an overlay canvas on both OpenGL ES
// devices and read back: an image simple, nine-sliced without its centre and
// half filled; a raw image showing a texture's four texels; a plain graphic's
// colour through a canvas group's alpha; and a button whose tint changes when
// a scripted press reaches it. Every graphic draws with the canvas's default
// material (the data folder's UI shader) unless it holds a texture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/ScriptRuntime/CycleCollector.h"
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
    // The frame's UI work: the graphics rebuild, then the canvas draws over
    // a black back buffer.
    void DrawFrame()
    {
        Fill(nullptr, 0, 0, 0);
        UIC::CanvasUpdateRegistry::get_instance()->PerformUpdate();
        UI::GetCanvasManager()->RenderOverlays();
        EXPECT_TRUE(CheckNoGLErrors());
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

INSTANTIATE_TEST_SUITE_P(Devices, UIGraphicPixelTest, ::testing::Values(2, 3), GLESVersionName);
}  // namespace
