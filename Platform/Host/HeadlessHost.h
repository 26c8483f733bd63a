// The headless host: no window and no screen, OpenGL ES through EGL
// without surfaces (frames live in framebuffer objects and are read back),
// a virtual clock that moves one refresh (1/60 s) per turn of the run loop
// and is also the engine's clock, input from an input script, and an
// on-screen keyboard that appears as soon as an input has the focus.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Platform/Host/HostApplication.h"
#include "Platform/Host/InputScript.h"
#include "Platform/Host/KeyboardDelegate.h"

class HeadlessHost final : public HostPlatform, private KeyboardPlatform
{
public:
    // Null with a reason when the host cannot make OpenGL ES contexts.
    static std::unique_ptr<HeadlessHost> Create(float screenWidth, float screenHeight, std::string& error);
    ~HeadlessHost() override;

    const char* Kind() const override { return "headless"; }
    HostGLBackend& GL() override { return *m_GL; }
    float ScreenWidth() const override { return m_Width; }
    float ScreenHeight() const override { return m_Height; }
    float ScreenScale() const override { return 1.0f; }
    void WaitForNextRefresh() override;
    KeyboardPlatform& Keyboard() override { return *this; }
    double Now() const override;

    void SetInputScript(std::vector<InputScriptEvent> events);
    // Refreshes so far (the virtual clock's ticks).
    long Refreshes() const { return m_Refreshes; }

private:
    HeadlessHost(std::unique_ptr<HostGLBackend> gl, float width, float height);
    void InputFocusChanged(KeyboardInput& input, bool focused) override;
    float GameViewHeight() const override { return m_Height; }

    std::unique_ptr<HostGLBackend> m_GL;
    float m_Width;
    float m_Height;
    long m_Refreshes = 0;
    int m_LastFrames = 0;
    long m_LastFrameRefresh = 0;
    std::unique_ptr<InputScriptPlayer> m_Script;
};
