// The GUI screen fixture (see GUIScreenFixture.h).
#include "Tests/Runtime/IMGUI/GLES/GUIScreenFixture.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Fonts/FontDiscovery.h"
#include "Runtime/Fonts/TextMeshGenerator2.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptAPI/VexelEngine/GUINativeHooks.h"
#include "Tests/Runtime/Fonts/FontTestSupport.h"
#include "Tests/Runtime/IMGUI/GUIShaderTestSupport.h"
#include "Tests/Runtime/Shaders/ShaderTestSupport.h"
#include "Tools/DataBuilder/FontAssets.h"
#include "Tools/DataBuilder/Shaders/DataFolderShaders.h"
#include "Tools/DataBuilder/TextureSources.h"

namespace VE = VexelEngine;

namespace
{
// Where the built-in resources file keeps the GUI shaders, the font and
// the skin.
const char kBuiltinFile[] = "Library/vexel default resources";
// SetUp registers the font, its atlas and the skin under these ids in the one file above, so the
// three have to stay distinct.
constexpr int kBuiltinFontFileID = 10102;
constexpr int kBuiltinFontTextureFileID = 10103;
constexpr int kBuiltinSkinFileID = 11000;
}

// Row 0 is the top of the screen, because ReadScreen turns the rows over. There is no bounds
// check, so callers keep x and y inside the image. In a 480 wide image, (10, 40) reads from byte
// (40 * 480 + 10) * 4 = 76840.
PixelRGBA ScreenImage::At(int x, int y) const
{
    const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
    return Pixel(p[0], p[1], p[2], p[3]);
}

// A pixel counts as lit when its red, green and blue differences from the clear colour add up to
// more than 24; alpha plays no part. Differences of 8, 8 and 8 are still background, 9, 8 and 8
// are lit.
bool ScreenImage::Lit(int x, int y) const
{
    const PixelRGBA p = At(x, y);
    return std::abs(p.r - GUIScreenTest::kClear[0]) + std::abs(p.g - GUIScreenTest::kClear[1]) +
               std::abs(p.b - GUIScreenTest::kClear[2]) >
           24;
}

// The rectangle is half-open: x1 and y1 are not counted, so (0, y, width, y + 1) is exactly one
// row. Edges beyond the image are clamped, and an empty or inverted rectangle gives 0.
int ScreenImage::CountLit(int x0, int y0, int x1, int y1) const
{
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
            count += Lit(x, y) ? 1 : 0;
    return count;
}

// Both results are inclusive row numbers, and unlit rows may lie between them. With nothing lit,
// both stay -1 and the result is false.
bool ScreenImage::LitRows(int& top, int& bottom) const
{
    top = bottom = -1;
    for (int y = 0; y < height; ++y)
        if (CountLit(0, y, width, y + 1) > 0)
        {
            if (top < 0)
                top = y;
            bottom = y;
        }
    return top >= 0;
}

// Gives the rows in the order glReadPixels delivers them, undoing the flip in ReadScreen: in a 320
// high image, row 0 goes to row 319.
std::vector<uint8_t> ScreenImage::BottomFirst() const
{
    std::vector<uint8_t> out(rgba.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy(rgba.begin() + std::ptrdiff_t(size_t(y) * row), rgba.begin() + std::ptrdiff_t(size_t(y + 1) * row),
                  out.begin() + std::ptrdiff_t(size_t(height - 1 - y) * row));
    return out;
}

GUIScreenTest::GUIScreenTest() = default;
GUIScreenTest::~GUIScreenTest() = default;

void GUIScreenTest::SetUp()
{
    GLES3DeviceTest::SetUp();
    if (HasFatalFailure())
        return;
    // This device frame stays open for the whole test. Frame() opens none of its own, and TearDown
    // ends it.
    Device().BeginFrame();
    host = std::make_unique<GUIScriptHost>();
    host->Start();
    // Set as soon as the host runs, so that TearDown also undoes a set-up that a later assertion
    // cut short.
    m_Started = true;
    // The text mesh cache reads the frame count of the real time manager.
    SetManagerPtrInContext(ManagerContext::kTimeManager, host->NewObject<TimeManager>());
    m_Library = std::make_unique<ShaderLibraryScope>();
    m_Library->InstallErrorShader(host->persistentManager, FindDataFolderShader("Internal-ErrorShader.shader")->text);
    ASSERT_TRUE(InstallGUIShaders(host->persistentManager));

    // The built-in font as the data builder makes it; CJK text reaches the
    // installed CJK face through the font's fallback families.
    m_SavedFontDirs = GetFontDirs();
    Font::InitializeClass();
    SetFontDirs({kCJKFolder});
    // Frame() raises this count before it draws, so the first frame of a test runs with 2.
    Font::s_FrameCount = 1;
    font = PPtr<Font>(host->persistentManager.AddFileObject(kBuiltinFile, kBuiltinFontFileID, Font::kClassID));
    ASSERT_NE(nullptr, font);
    ASSERT_EQ("", MakeBuiltinFont(*font));
    Texture2D* atlas =
        PPtr<Texture2D>(host->persistentManager.AddFileObject(kBuiltinFile, kBuiltinFontTextureFileID, Texture2D::kClassID));
    ASSERT_NE(nullptr, atlas);
    MakeFontAtlasTexture(*atlas);
    // The atlas is filled and attached before the font awakes, so the font wakes up complete.
    font->m_Texture = atlas;
    font->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Every frame's BeginGUI asks for the built-in skin, as the player's
    // does; the player finds it in this file once and keeps it.
    MonoBehaviour* skin = PPtr<MonoBehaviour>(
        host->persistentManager.AddFileObject(kBuiltinFile, kBuiltinSkinFileID, MonoBehaviour::kClassID));
    ASSERT_NE(nullptr, skin);
    // The maker returns an error text, and an empty one means success; comparing with "" prints
    // the reason on failure.
    ASSERT_EQ("", MakeScreenSkin(*skin));

    CleanupGUIManager();
    InitGUIManager();
    // As the graphics start-up does: styles without a font use the built-in one.
    GUIStyle::SetDefaultFont(nullptr);
    // The hot control lives in state that outlasts a fixture. Left over from another test, it
    // would make a control look held before any touch.
    GetPersistentGUIState().m_HotControl = 0;
    input = host->NewObject<InputManager>();
    SetManagerPtrInContext(ManagerContext::kInputManager, input);
    GetGUIEventManager().ClearEvents();
    VE::InstallGUINativeHooks();
}

// View and render target get the same size, so a touch at (60, 56) hits the pixel that At(60, 56)
// returns. Needs a finished SetUp, and comes before Frame, RepaintStyle or ReadScreen, which all
// use the screen made here.
void GUIScreenTest::StartScreen(int width, int height)
{
    touches.Start();
    ViewInfo_OnViewResized(width, height, 3);
    VexelGetGLView()->SetFrame(0, 0, float(width), float(height));
    screen = host->NewObject<RenderTexture>();
    screen->SetWidth(width);
    screen->SetHeight(height);
    screen->SetColorFormat(kRTFormatARGB32);
    screen->SetDepthFormat(kDepthFormatNone);
    ASSERT_TRUE(RenderTexture::SetActive(screen));
}

void GUIScreenTest::TearDown()
{
    if (m_Started)
    {
        // Cached skin, text meshes and GUI resources are let go while the host still runs, since
        // the objects behind them were made through it.
        ForgetScreenSkin();
        TextMeshGenerator2::Flush();
        RenderTexture::SetActive(nullptr);
        // Touches are started in StartScreen, so a test that never made a screen has none to stop.
        if (screen != nullptr)
            touches.Stop();
        SetManagerPtrInContext(ManagerContext::kInputManager, nullptr);
        GetPersistentGUIState().m_HotControl = 0;
        CleanupGUIManager();
        ForgetGUIResources();
        GUIStyle::SetDefaultFont(nullptr);
        m_Library.reset();
        host->Stop();
        Font::CleanupClass();
        SetFontDirs(m_SavedFontDirs);
        Font::s_FrameCount = 0;
        Device().EndFrame();
    }
    GLES3DeviceTest::TearDown();
}

// One player frame: input becomes GUI events, the scripts handle them, and the repaint then draws
// the state they left. A press therefore shows in the same frame's picture.
void GUIScreenTest::Frame()
{
    ++Font::s_FrameCount;
    InputProcess();
    const PlayerLoopServices& services = GetPlayerLoopServices();
    services.SendQueuedGUIEvents();
    RenderTexture::SetActive(screen);
    const float clear[4] = {kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1.0f};
    Device().Clear(kGfxClearAll, clear, 1.0f, 0);
    services.RepaintGUI();
    // Input is closed after both passes, so scripts see the same input while handling events and
    // while repainting.
    input->InputEndFrame();
    services.ClearGUIEvents();
    TextMeshGenerator2::GarbageCollect();
}

// Shows no effect until the next Frame() processes input. A press and its release need a Frame()
// each, as a tap does.
void GUIScreenTest::Touch(int phase, float x, float y)
{
    touches.Send({{1, phase, x, y}});
}

// Lines are cleared once reported, so a second call in the same test fails just for newer ones.
void GUIScreenTest::ExpectNothingLogged()
{
    for (const auto& line : host->log.lines)
        ADD_FAILURE() << line.text;
    host->log.lines.clear();
}

// Draws one style without any script or event queue, using a local control list so that nothing
// carries over between calls.
ScreenImage GUIScreenTest::RepaintStyle(const GUIStyle& style, const Rectf& rect, const char* text)
{
    RenderTexture::SetActive(screen);
    const float clear[4] = {kClear[0] / 255.0f, kClear[1] / 255.0f, kClear[2] / 255.0f, 1.0f};
    Device().Clear(kGfxClearAll, clear, 1.0f, 0);
    GUIState& state = GetGUIState();
    ObjectGUIState list;
    GUIContent content;
    content.m_Text = UTF16String(text);
    // A reference to the state's own event, so the changes below are what the clip state and the
    // style see.
    InputEvent& event = state.GetCurrentEvent();
    event.Init();
    event.type = InputEvent::kRepaint;
    // Far off the screen, so the pointer is over no rectangle on it.
    event.mousePosition = Vector2f(-100, -100);
    state.GetClipState().BeginOnGUI(event);
    state.BeginOnGUI(list);
    style.Draw(state, rect, content, false, false, false, false);
    state.EndOnGUI();
    state.GetClipState().EndOnGUI(state.GetCurrentEvent());
    EXPECT_TRUE(CheckNoGLErrors());
    return ReadScreen();
}

ScreenImage GUIScreenTest::ReadScreen()
{
    RenderTexture::SetActive(screen);
    ScreenImage image;
    image.width = screen->GetWidth();
    image.height = screen->GetHeight();
    std::vector<uint8_t> rows(size_t(image.width) * size_t(image.height) * 4);
    // Through the worker, the context is taken back for the read.
    if (IsThreaded())
        Device().AcquireThreadOwnership();
    // Rows are packed without padding, matching the width * height * 4 buffer.
    gGL.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gGL.glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    if (IsThreaded())
        Device().ReleaseThreadOwnership();
    image.rgba.resize(rows.size());
    // GL hands over the bottom row first. With a height of 320, image row 0 is copied from row 319
    // and row 319 from row 0.
    const size_t row = size_t(image.width) * 4;
    for (int y = 0; y < image.height; ++y)
        std::copy(rows.begin() + std::ptrdiff_t(size_t(image.height - 1 - y) * row),
                  rows.begin() + std::ptrdiff_t(size_t(image.height - y) * row),
                  image.rgba.begin() + std::ptrdiff_t(size_t(y) * row));
    return image;
}

// The raw data is written at 4 bytes a pixel, which ties the loop to the RGBA32 format: size 24
// fills 24 * 24 * 4 = 2304 bytes.
Texture2D* GUIScreenTest::SolidTexture(int size, uint8_t r, uint8_t g, uint8_t b)
{
    Texture2D* texture = host->NewObject<Texture2D>();
    texture->InitTexture(size, size, kTexFormatRGBA32, 0);
    uint8_t* data = texture->GetRawImageData();
    for (int i = 0; i < size * size; ++i)
    {
        data[4 * i + 0] = r;
        data[4 * i + 1] = g;
        data[4 * i + 2] = b;
        data[4 * i + 3] = 255;
    }
    texture->SetFilterMode(0);
    // Has to follow the loop, as it passes on the pixels written there.
    texture->UpdateImageData();
    return texture;
}
