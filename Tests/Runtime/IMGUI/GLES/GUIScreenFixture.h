// The GUI on a real OpenGL ES 3 device, as the player has it: the object
// model with script components, the GUI shaders and the built-in font (the
// data builder's, the CJK face answering its fallback families) in the
// built-in resources, the GUI manager with the script GUI's native hooks,
// touches and the on-screen keyboard, and a render texture the size of the
// screen that the GUI draws on and the tests read back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Fonts/Font.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Math/Rect.h"
#include "ScriptAPI/VexelEngine/GUISkin.h"
#include "Tests/Platform/Host/TouchDriver.h"
#include "Tests/ScriptAPI/VexelEngine/BehaviourTestSupport.h"
#include "Tests/Support/GLES/GLESDeviceFixture.h"

class GUIStyle;
class MonoBehaviour;
class ShaderLibraryScope;

// The screen read back: RGBA, rows top first (GUI coordinates).
struct ScreenImage
{
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;

    PixelRGBA At(int x, int y) const;
    // Whether the pixel differs from the cleared background.
    bool Lit(int x, int y) const;
    // Lit pixels inside the rectangle (clipped to the image).
    int CountLit(int x0, int y0, int x1, int y1) const;
    // The first and last rows with a lit pixel; false when none is lit.
    bool LitRows(int& top, int& bottom) const;
    // Rows bottom first, as the PNG writer takes them.
    std::vector<uint8_t> BottomFirst() const;
};

// The script host: the behaviour fixture started and stopped by hand
// inside the device fixture.
class GUIScriptHost : public BehaviourApiTest::BehaviourFixture
{
public:
    using ObjectModelTest::NewObject;
    using ObjectModelTest::persistentManager;
    using BehaviourFixture::AddScript;
    using BehaviourFixture::log;
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    void TestBody() override {}
};

class GUIScreenTest : public GLES3DeviceTest
{
public:
    // The background the screen is cleared to before each repaint.
    static constexpr uint8_t kClear[4] = {46, 84, 120, 255};
    GUIScreenTest();
    ~GUIScreenTest() override;

protected:

    // width x height: the GUI's screen (the render texture).
    void StartScreen(int width, int height);
    void SetUp() override;
    void TearDown() override;

    // One player frame's input and GUI steps: the touch table's frame, the
    // queued GUI events, the repaint onto the cleared screen, the end of
    // the input frame.
    void Frame();
    void Touch(int phase, float x, float y);
    ScreenImage ReadScreen();
    // The screen cleared and the style's one repaint of the text in rect
    // (no control hot or active), read back; fails the test on a GL error.
    ScreenImage RepaintStyle(const GUIStyle& style, const Rectf& rect, const char* text);
    // Fails the test for each message logged since the last call (script
    // exceptions, errors, warnings).
    void ExpectNothingLogged();
    // A texture of one colour (point sampled), owned by the object model.
    Texture2D* SolidTexture(int size, uint8_t r, uint8_t g, uint8_t b);

    std::unique_ptr<GUIScriptHost> host;
    Font* font = nullptr;
    RenderTexture* screen = nullptr;
    InputManager* input = nullptr;
    TouchDriver touches;

private:
    std::unique_ptr<ShaderLibraryScope> m_Library;
    std::vector<std::string> m_SavedFontDirs;
    bool m_Started = false;
};

// The skin every screen of these tests draws with: the built-in skin as the
// data builder makes it, made by the fixture's set-up into builtin (the
// built-in resources' skin object, which the GUI finds as its default
// skin). Empty, or the reason of a failure.
std::string MakeScreenSkin(MonoBehaviour& builtin);
vx::Ref<VexelEngine::GUISkin> ScreenSkin();
// Drops the skin ScreenSkin keeps (its objects die with the object model).
void ForgetScreenSkin();
