// The screen kit's test bench (see ScreenKitTestSupport.h).
#include "ScreenKitTestSupport.h"

#include "Platform/Host/WebPagePlugin.h"
#include "Game/FBF.h"
#include "Game/FBFResultLogger.h"
#include "Game/MsgBoxF.h"
#include "Game/PubF.h"
#include "Game/RunV.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Scripting/InternalCallTable.h"
#include "ScriptAPI/VexelEngine/GUISkin.h"
#include "ScriptAPI/VexelEngine/YieldInstructions.h"

namespace kit
{
namespace
{
std::map<const void*, std::pair<int32_t, int32_t>>& Sizes()
{
    static std::map<const void*, std::pair<int32_t, int32_t>> sizes;
    return sizes;
}
// Starts well above the ids SetUp gives its skins (1 and 11 to 15), so pictures and skins do not
// share one.
int32_t gNextInstanceID = 1000;

// Gives 0 for a null texture or one that Picture did not make, as neither is in the table.
int32_t Width(ScriptingObjectPtr texture)
{
    const auto found = Sizes().find(texture.Get());
    return found != Sizes().end() ? found->second.first : 0;
}
int32_t Height(ScriptingObjectPtr texture)
{
    const auto found = Sizes().find(texture.Get());
    return found != Sizes().end() ? found->second.second : 0;
}
bool MouseButton(int32_t button) { return button == 0 && ScriptedPointer().held; }
bool MouseButtonUp(int32_t button) { return button == 0 && ScriptedPointer().releasedThisFrame; }

// Records the group's rectangle and where its content starts: a group at (100, 50) scrolled by (0,
// -20) gives the offset (100, 30). The last two arguments play no part.
void ClipPush(VexelEngine::Rect& rect, VexelEngine::Vector2& scroll, VexelEngine::Vector2&, bool)
{
    Groups().push_back(rect);
    const VexelEngine::Vector2 offset(rect.m_XMin + scroll.x, rect.m_YMin + scroll.y);
    guitest::GUIState().clipOffsets.push_back(offset);
}

// Engine objects of these tests have no native object: an instance id
// makes one live.
bool Live(ScriptingObjectPtr object)
{
    // The cast gives null for a null reference, so that counts as not live without a check of its
    // own.
    const auto* wrapper = dynamic_cast<const vx::ScriptWrapper*>(object.Get());
    return wrapper != nullptr && wrapper->m_VexelRuntimeReferenceData.instanceID > 0;
}
bool CompareBaseObjects(ScriptingObjectPtr lhs, ScriptingObjectPtr rhs)
{
    // Two objects that are not live are equal, whatever they are, which is how a destroyed object
    // compares equal to null in the engine. A live and a dead one differ; two live ones are
    // compared by identity.
    if (!Live(lhs) || !Live(rhs))
        return !Live(lhs) && !Live(rhs);
    return lhs.Get() == rhs.Get();
}

void OpenURL(ScriptingStringPtr url) { OpenedURLs().push_back(vx::String(url).ToUTF8()); }
// The screens show their pages with the view's controls, always.
void ShowPage(const std::string& url, bool showControls)
{
    // The suffix makes a test that expects the plain address fail if the page came without
    // controls.
    OpenedURLs().push_back(showControls ? url : url + " (without controls)");
}

class FakeLoad : public ::AsyncOperation
{
public:
    // Reads the shared flag on each call, so changing loadsFinish also changes loads that were
    // started earlier.
    bool IsDone() override { return Scenes().loadsFinish; }
    float GetProgress() override { return Scenes().loadsFinish ? 1.0f : 0.0f; }
};

ScriptingObjectPtr LoadLevelAsync(ScriptingStringPtr name, int, bool, bool)
{
    const std::string scene = vx::String(name).ToUTF8();
    // Recorded before the name is looked up, so refused requests are counted as well.
    Scenes().names.push_back(scene);
    for (const std::string& known : Scenes().knownScenes)
        if (known == scene)
            return vx::New<VexelEngine::AsyncOperation>(new FakeLoad());
    // A null operation is the refusal that the loading bar answers with an error box.
    return nullptr;
}
}  // namespace

// This store and the ones below are built on first use and shared by all tests of the program.
Pointer& ScriptedPointer()
{
    static Pointer pointer;
    return pointer;
}

std::vector<std::string>& OpenedURLs()
{
    static std::vector<std::string> urls;
    return urls;
}

std::vector<VexelEngine::Rect>& Groups()
{
    static std::vector<VexelEngine::Rect> groups;
    return groups;
}

SceneRequests& Scenes()
{
    static SceneRequests scenes;
    return scenes;
}

float& FrameSeconds()
{
    // 0.02 seconds is 50 frames a second. A test that changes it has to put it back, as SetUp does
    // not.
    static float seconds = 0.02f;
    return seconds;
}

namespace
{
float DeltaTimeNative() { return FrameSeconds(); }
}  // namespace

vx::Ref<vx::ScriptObject> Picture(int32_t width, int32_t height)
{
    vx::Ref<VexelEngine::Object> picture = vx::New<VexelEngine::Object>();
    // Without an id above 0 Live would treat the picture as missing, and the screens would skip
    // it.
    picture->m_VexelRuntimeReferenceData.instanceID = gNextInstanceID++;
    // Sizes are keyed by address and stay in the table; a new picture at a reused address
    // overwrites the old entry.
    Sizes()[picture.Get()] = {width, height};
    return picture;
}

void Install()
{
    // Runs on every call, while the registrations below happen once per process.
    guitest::InstallFakeGUINatives();
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // Each string has to match the script method's full signature, and the function its
    // parameters: the casts to a plain pointer leave the compiler nothing to check.
    mono_add_internal_call("VexelEngine.Texture::Internal_GetWidth(VexelEngine.Texture)",
                           reinterpret_cast<const void *>(&Width));
    mono_add_internal_call("VexelEngine.Texture::Internal_GetHeight(VexelEngine.Texture)",
                           reinterpret_cast<const void *>(&Height));
    mono_add_internal_call("VexelEngine.GUIClip::INTERNAL_CALL_Push(VexelEngine.Rect&,VexelEngine.Vector2&,"
                           "VexelEngine.Vector2&,System.Boolean)",
                           reinterpret_cast<const void *>(&ClipPush));
    mono_add_internal_call("VexelEngine.Object::CompareBaseObjectsInternal(VexelEngine.Object,VexelEngine.Object)",
                           reinterpret_cast<const void *>(&CompareBaseObjects));
    mono_add_internal_call("VexelEngine.Application::OpenURL(System.String)", reinterpret_cast<const void*>(&OpenURL));
    SetWebPagePresenter(&ShowPage);
    mono_add_internal_call("VexelEngine.Input::GetMouseButton(System.Int32)",
                           reinterpret_cast<const void *>(&MouseButton));
    mono_add_internal_call("VexelEngine.Input::GetMouseButtonUp(System.Int32)",
                           reinterpret_cast<const void *>(&MouseButtonUp));
    mono_add_internal_call("VexelEngine.Time::get_deltaTime()", reinterpret_cast<const void*>(&DeltaTimeNative));
    mono_add_internal_call(
        "VexelEngine.Application::LoadLevelAsync(System.String,System.Int32,System.Boolean,System.Boolean)",
        reinterpret_cast<const void *>(&LoadLevelAsync));
}
} // namespace kit

void ScreenKitTest::SetUp()
{
    kit::Install();
    guitest::GUIState().draws.clear();
    guitest::GUIState().color = VexelEngine::Color(1, 1, 1, 1);
    // The default skin is made once and kept for later tests, unlike the language skins below,
    // which are new each time.
    if (!guitest::GUIState().defaultSkin)
    {
        vx::Ref<VexelEngine::GUISkin> skin = vx::New<VexelEngine::GUISkin>();
        skin->m_VexelRuntimeReferenceData.instanceID = 1;
        skin->BuildStyleCache();
        guitest::GUIState().defaultSkin = skin;
    }
    // One skin per language slot; slot 0 stays empty as in the game.
    for (int32_t i = 1; i <= 5; ++i)
    {
        vx::Ref<VexelEngine::GUISkin> skin = vx::New<VexelEngine::GUISkin>();
        skin->m_VexelRuntimeReferenceData.instanceID = 10 + i;
        skin->BuildStyleCache();
        (*PubF::MainSkin)[i] = skin;
    }
    PubF::gLang = 1;
    // Button state is static, so a press left over from one test could otherwise count in the
    // next.
    PubF::gButLastStr = "";
    PubF::gButUpLastStr = "";
    PubF::gButInterval = 0;
    PubF::gButStatus = 0;
    PubF::gDefaultColor = VexelEngine::Color(1, 1, 1, 1);
    MsgBoxF::ClassInit();
    // The social-network session's status gates every screen's input.
    FBF::ClassInit();
    New_ResultLogger::ClassInit();
    RunV::gTimeElapsed = 0;
    kit::ScriptedPointer() = kit::Pointer();
    kit::Scenes() = kit::SceneRequests();
    kit::Groups().clear();
    // The positions expected by the tests are worked out for this size; a test may call Screen
    // again to change it.
    Screen(960, 640);
}

void ScreenKitTest::TearDown()
{
    // Event lowers the depth only after its body returns, so a body that throws would leave it at
    // 1.
    guitest::GUIState().depth = 0;
    guitest::GUIState().draws.clear();
    MsgBoxF::ClassInit();
    FBF::ClassInit();
    New_ResultLogger::ClassInit();
}

void ScreenKitTest::Screen(int32_t width, int32_t height)
{
    guitest::GUIState().screenWidth = width;
    guitest::GUIState().screenHeight = height;
}

// Returns copies in drawing order, which stay valid after the recorder is cleared.
std::vector<guitest::FakeDraw> ScreenKitTest::Draws(const char* what) const
{
    std::vector<guitest::FakeDraw> draws;
    for (const guitest::FakeDraw& draw : guitest::GUIState().draws)
        if (draw.what == what)
            draws.push_back(draw);
    return draws;
}
