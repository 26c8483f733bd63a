// The screen kit's test bench: the GUI stand-ins, pictures of chosen pixel
// sizes, a scripted pointer (held, released this frame, its position), a
// recorder of scene requests whose loads finish when the test says, and a
// fixture that runs code as one GUI event of a given type on a screen of a
// given size.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ScriptAPI/VexelEngine/Object.h"
#include "Tests/ScriptAPI/VexelEngine/GUI/FakeGUINatives.h"

namespace kit
{
struct Pointer
{
    bool held = false;
    bool releasedThisFrame = false;
};
Pointer& ScriptedPointer();

// Scene requests in order; scenes not listed in knownScenes are refused as
// the engine refuses a name that is not in the build.
struct SceneRequests
{
    std::vector<std::string> names;
    std::vector<std::string> knownScenes = {"HorseInfo", "RaceList", "RaceCard", "Setting", "SysInfo"};
    bool loadsFinish = false;
};
SceneRequests& Scenes();

// The addresses opened (Application.OpenURL) or shown in the web-page
// view, in order; a page shown without the view's controls is marked so.
std::vector<std::string>& OpenedURLs();

// The rectangles of the groups opened, in order.
std::vector<VexelEngine::Rect>& Groups();

// Time.deltaTime as the screens read it, in seconds: one stand-in for
// every test of the program (a native's call site keeps the function it
// found first, so tests cannot each install their own).
float& FrameSeconds();

// A live picture of the given pixel size.
vx::Ref<vx::ScriptObject> Picture(int32_t width, int32_t height);
// Installs the stand-ins and the kit's own (pictures, pointer, scenes).
void Install();
}  // namespace kit

class ScreenKitTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    void Screen(int32_t width, int32_t height);
    // Runs body as one GUI event of the type at the pointer position.
    template <class Body>
    void Event(VexelEngine::EventType type, VexelEngine::Vector2 mouse, Body body)
    {
        guitest::SetCurrentEvent(type, mouse);
        guitest::GUIState().depth = 1;
        body();
        guitest::GUIState().depth = 0;
    }
    template <class Body>
    void Repaint(Body body)
    {
        Event(VexelEngine::EventType_Repaint, VexelEngine::Vector2(0, 0), body);
    }
    // The recorded draws of one kind.
    std::vector<guitest::FakeDraw> Draws(const char* what) const;
};
