// The shell on a headless host with a real surfaceless context and the
// engine's OpenGL ES 3 device: the application controller, the display
// manager's main display and the device over it. No test leaves a GL
// error behind, nor an "OpenGLES error" line in the log.
//
// HeadlessShellRunLoopTest adds the main display's surface and the
// application (whose host clock moves one refresh a turn), and drives the
// run loop: turns until something holds, refreshes of the screen.
#pragma once

#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "Classes/IPlayerLayer.h"
#include "Classes/ShellEntryPoints.h"
#include "Classes/Vexel/DisplayManager.h"
#include "Classes/Vexel/GlesHelper.h"
#include "Classes/VexelAppController.h"
#include "Platform/Host/HeadlessHost.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostGL.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/ScreenManagerIPhone.h"
#include "PlatformDependent/rEvudoVaveri/PlayerGfxDevice.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Tests/Support/LogCapture.h"

class HeadlessShellTest : public ::testing::Test
{
protected:
    HeadlessShellTest(float width = 64, float height = 32) : m_Width(width), m_Height(height) {}

    void SetUp() override
    {
        std::string error;
        m_Host = HeadlessHost::Create(m_Width, m_Height, error);
        ASSERT_TRUE(m_Host) << error;
        ResetViewInfo();
        InitScreenManager();
        InitSystemVersionFlags();
        m_Controller = std::make_unique<VexelAppController>(*m_Host, "");
        m_Controller->selectRenderingAPI();
        ASSERT_EQ(apiOpenGLES3, m_Controller->renderingAPI());
        DisplayManager::Initialize(&m_Controller->mainScreen());
        main = DisplayManager::Instance().mainDisplay();
        main->createView(true, false);
        m_Log = std::make_unique<ScopedLogCapture>();
        // The device sets up the main display's rendering and context.
        ASSERT_TRUE(InitializePlayerGfxDevice());
        ASSERT_TRUE(IsGfxDevice());
        InitRenderingGLES();
    }
    void TearDown() override
    {
        if (main != nullptr && main->surfaceGLES() != nullptr)
        {
            ScopedGLContext current(ShellGL(), main->surfaceGLES()->context);
            EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        }
        // The displays give their surfaces back before the device goes.
        VexelDestroyDisplayRenderBuffers();
        ShutdownPlayerGfxDevice();
        m_Controller.reset();
        ReleaseScreenManager();
        ResetViewInfo();
        m_Host.reset();
        if (m_Log)
        {
            EXPECT_EQ(0, m_Log->Count("OpenGLES error"));
        }
        m_Log.reset();
    }

    VexelDisplaySurfaceGLES& Record() { return *main->surfaceGLES(); }

    float m_Width, m_Height;
    std::unique_ptr<HeadlessHost> m_Host;
    std::unique_ptr<VexelAppController> m_Controller;
    std::unique_ptr<ScopedLogCapture> m_Log;
    DisplayConnection* main = nullptr;
};

class HeadlessShellRunLoopTest : public HeadlessShellTest
{
protected:
    using HeadlessShellTest::HeadlessShellTest;

    void SetUp() override
    {
        HeadlessShellTest::SetUp();
        if (HasFatalFailure())
            return;
        main->recreateSurface(RenderingSurfaceParams());
        m_Application = std::make_unique<HostApplication>(*m_Host, *m_Controller);
    }
    void TearDown() override
    {
        ClearPendingTurnWork();
        m_Application.reset();
        HeadlessShellTest::TearDown();
    }

    // Turns of the run loop until the test holds (at most a few seconds:
    // what loads on a thread of its own hands its results back to a turn).
    template <class Test>
    bool TurnUntil(Test test)
    {
        for (int i = 0; i < 2000 && !test(); ++i)
        {
            RunPendingTurnWork();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return test();
    }

    // Refreshes of the screen: the clock moves 1/60 s each, the display
    // links fire, the turn's work runs, then each.
    void Refresh(int count, const std::function<void()>& each = nullptr)
    {
        for (int i = 0; i < count; ++i)
        {
            m_Host->WaitForNextRefresh();
            RefreshDisplayLinks();
            RunPendingTurnWork();
            if (each)
                each();
        }
    }

    std::unique_ptr<HostApplication> m_Application;
};
