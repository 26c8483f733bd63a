// The headless host (see HeadlessHost.h).
#include "Platform/Host/HeadlessHost.h"

#include <cstdio>

#include "Platform/Host/HostGL.h"
#include "Platform/Host/MainRunLoop.h"
#include "Runtime/Input/TimeSinceStartup.h"

namespace
{
const double kRefreshSeconds = 1.0 / 60.0;
// Ten minutes of the virtual clock with no frame and no scripted input end
// the run: nothing outside can wake a headless player that stopped running
// frames. Input restarts the count (focus coming back is what ends an
// inactive stretch); an input far off is no reason to spin through every
// turn up to it while nothing runs.
const long kRefreshesWithoutFrame = 10 * 60 * 60;
// The run did not end as asked (by its frame count or a close).
const int kIdleExitStatus = 1;
long gVirtualRefreshes = 0;

double VirtualClock() { return double(gVirtualRefreshes) * kRefreshSeconds; }

void CloseApplication()
{
    if (HostApplication* application = HostApplication::Shared())
        application->Terminate("its input script ended");
}
}

std::unique_ptr<HeadlessHost> HeadlessHost::Create(float screenWidth, float screenHeight, std::string& error)
{
    std::unique_ptr<HostGLBackend> gl = CreateSurfacelessGLBackend(error);
    if (!gl)
        return nullptr;
    return std::unique_ptr<HeadlessHost>(new HeadlessHost(std::move(gl), screenWidth, screenHeight));
}

HeadlessHost::HeadlessHost(std::unique_ptr<HostGLBackend> gl, float width, float height)
    : m_GL(std::move(gl)), m_Width(width), m_Height(height)
{
    gVirtualRefreshes = 0;
    SetTimeSinceStartupFunction(&VirtualClock);
    KeyboardDelegate::SetPlatform(this);
}

HeadlessHost::~HeadlessHost()
{
    KeyboardDelegate::SetPlatform(nullptr);
    SetTimeSinceStartupFunction(nullptr);
}

double HeadlessHost::Now() const { return VirtualClock(); }

void HeadlessHost::SetInputScript(std::vector<InputScriptEvent> events)
{
    m_Script = std::make_unique<InputScriptPlayer>(std::move(events), &CloseApplication);
}

void HeadlessHost::WaitForNextRefresh()
{
    ++m_Refreshes;
    ++gVirtualRefreshes;
    // What happens before frame n is given before the frame runs.
    if (m_Script && m_Script->DeliverUpTo(GetScriptFrame() + 1) > 0)
        m_LastFrameRefresh = m_Refreshes;
    if (GetFramesRun() != m_LastFrames)
    {
        m_LastFrames = GetFramesRun();
        m_LastFrameRefresh = m_Refreshes;
    }
    else if (m_Refreshes - m_LastFrameRefresh >= kRefreshesWithoutFrame)
    {
        std::fprintf(stderr,
                     "vexel-player: no frame ran and no scripted input came for ten minutes of the virtual clock; "
                     "ending the run\n");
        m_LastFrameRefresh = m_Refreshes;
        // Terminated as a close would be (the application saves what it
        // keeps), but the run failed.
        RequestApplicationExit(kIdleExitStatus, "no frame ran for ten minutes of the virtual clock");
        CloseApplication();
    }
}

void HeadlessHost::InputFocusChanged(KeyboardInput&, bool focused)
{
    AnnounceKeyboardOnNextTurn(focused, m_Width, m_Height);
}
