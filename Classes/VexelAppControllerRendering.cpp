// The application controller's rendering part: the rendering-interface
// choice, the engine's rendering callbacks and the frame loop (see
// VexelAppController.h).
#include <cmath>

#include "Classes/IPlayerLayer.h"
#include "Classes/ShellEntryPoints.h"
#include "Classes/UI/VexelView.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Vexel/DeviceSettings.h"
#include "Classes/Vexel/GlesHelper.h"
#include "Classes/Vexel/MoviePresentation.h"
#include "Classes/Vexel/WebViewController.h"
#include "Classes/VexelAppController.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostGL.h"
#include "Platform/Host/MainRunLoop.h"
#include "Runtime/Utilities/LogAssert.h"

// Chooses the rendering interface once, then drives the frame loop from a display link. Each tick
// goes through repaintDisplayLink to repaint, which draws a movie or web page lying over the game,
// or else calls VexelRepaint and so RepaintImpl, which runs one player loop. The engine comes back
// in through the extern "C" functions at the end, which forward to the controller. m_SkipPresent
// and m_DidResignActive decide whether a finished frame reaches the screen. selectRenderingAPI has
// to run before anything asks for renderingAPI.
int FrameIntervalFor(int targetFrameRate)
{
    // Zero and negative targets mean no wish of their own and count as 60.
    const float rate = targetFrameRate <= 0 ? 60.0f : float(targetFrameRate);
    // The division is cut down, so the real rate is never below the target: 30 gives 2, 25 also
    // gives 2 (2.4), and 45 gives 1.
    const int interval = int(60.0f / rate);
    // Targets above 60 cut down to 0, as 120 does, and are raised to every refresh.
    return interval < 1 ? 1 : interval;
}

namespace
{
MetalSupportProbe s_MetalSupportProbe = nullptr;

bool IsMetalSupported()
{
    return s_MetalSupportProbe != nullptr && s_MetalSupportProbe();
}
} // namespace

// Metal counts as unsupported while no probe is set, so the probe must be in place before
// selectRenderingAPI runs.
void SetMetalSupportProbe(MetalSupportProbe probe)
{
    s_MetalSupportProbe = probe;
}

// The test is the creation itself: a context that could be made stays in m_GlesContext for later
// use, and a failed try leaves null there for the next row to replace.
bool VexelAppController::IsGlesSupported(int api)
{
    m_GlesContext = ShellGL().CreateContext(api, nullptr);
    return m_GlesContext != nullptr;
}

void VexelAppController::selectRenderingAPI()
{
    // 0 stands for "not chosen yet", so a choice once made is final, while a run that found
    // nothing leaves the value at 0.
    if (m_RenderingAPI != 0)
    {
        AssertString("[VexelAppController selectRenderingApi] called twice");
        return;
    }
    struct Row
    {
        int api;
        bool enabled;
        // The context version handed to IsGlesSupported; the Metal row does not use it.
        int testArgument;
    };
    const SystemVersionFlags& flags = GetSystemVersionFlags();
    // The order is the preference: the first row that passes wins. OpenGL ES 3 must stand before
    // 2, or a device with both would end up with 2.
    const Row rows[] = {
        {apiMetal, flags.ios80orNewer, 0},
        {apiOpenGLES3, flags.ios70orNewer, 3},
        {apiOpenGLES2, true, 2},
    };
    for (const Row& row : rows)
    {
        // The player is asked before the device, so no context is created for an interface the
        // player does not support.
        if (!row.enabled || !PlayerLayer().VexelIsRenderingAPISupported(row.api))
            continue;
        const bool supported = row.api == apiMetal ? IsMetalSupported() : IsGlesSupported(row.testArgument);
        if (supported)
        {
            m_RenderingAPI = row.api;
            break;
        }
    }
}

int VexelAppController::renderingAPI() const
{
    if (m_RenderingAPI == 0)
        AssertString("[VexelAppController renderingAPI] called before [VexelAppController selectRenderingApi]");
    return m_RenderingAPI;
}

void VexelAppController::createDisplayLink()
{
    const int interval = FrameIntervalFor(PlayerLayer().VexelGetTargetFPS());
    if (interval < 1)
        AssertString("animationFrameInterval >= 1");
    m_DisplayLink = std::make_unique<DisplayLink>([this] { repaintDisplayLink(); });
    // The interval is set before the link joins the run loop, so the first tick already comes at
    // the wanted pace.
    m_DisplayLink->SetFrameInterval(interval);
    m_DisplayLink->AddToRunLoop();
}

// Without a link there is nothing to change here, because createDisplayLink asks the player for
// its target when it makes one.
void VexelAppController::callbackFramerateChange(int targetFrameRate)
{
    if (m_DisplayLink)
        m_DisplayLink->SetFrameInterval(FrameIntervalFor(targetFrameRate));
}

void VexelAppController::repaintDisplayLink()
{
    // The link rests until the queued frame has run, so a slow frame cannot pile up further ticks
    // behind it.
    m_DisplayLink->SetPaused(true);
    // m_DidResignActive is read when the queued turn runs, not at the tick, so a resignation in
    // between still stops the frame.
    PerformOnNextTurn([this] {
        if (!m_DidResignActive)
            repaint();
        else
            CountFrameSkipped();
        // Tested again because the link may be gone by the time the frame has run.
        if (m_DisplayLink)
            m_DisplayLink->SetPaused(false);
    });
}

// Orientation and surface are settled first, since all the drawing paths below depend on them. A
// movie goes before a web page, and either one keeps the player loop from running in this tick.
void VexelAppController::repaint()
{
    checkOrientationRequest();
    m_VexelView->recreateGLESSurfaceIfNeeded();
    // A movie presented over the game is what the screen shows.
    DisplayConnection* main = DisplayManager::InstancePtr() != nullptr ? DisplayManager::Instance().mainDisplay() : nullptr;
    if (PresentedMoviePlayerViewController() != nullptr && main != nullptr && main->surfaceGLES() != nullptr)
    {
        DrawPresentedMovie(*main->surfaceGLES());
        CountFrameSkipped();
        return;
    }
    // So is a web page shown over it (the player waits under it).
    if (PresentedWebViewController() != nullptr && main != nullptr && main->surfaceGLES() != nullptr)
    {
        DrawPresentedWebView(*main->surfaceGLES());
        CountFrameSkipped();
        return;
    }
    if (!PlayerLayer().VexelIsPaused())
        VexelRepaint();
    else
        CountFrameSkipped();
}

void VexelAppController::RepaintImpl(bool forced)
{
    // A frame limit counts every player loop, the start-up's and a
    // re-orientation's extra ones included. A frame that is not presented
    // runs only while the limit leaves a presented one after it, so the
    // last frame of a limited run is the one shown.
    if (FramesLeftInRun() < (m_SkipPresent ? 2 : 1))
        return;
    // Input is taken in before the loop, so the frame works with the newest events.
    PlayerLayer().VexelInputProcess();
    DisplayManager::Instance().prepareFrameRendering();
    if (forced)
        PlayerLayer().VexelForcedPlayerLoop();
    else
        PlayerLayer().VexelPlayerLoop();
    // The frame may have ended the engine (a script's quit).
    if (PlayerLayer().VexelIsEngineRunning())
        DisplayManager::Instance().teardownRendering();
}

// Runs a player loop whose result stays off the screen: callbackPresent sees the flag and returns.
// It goes straight to VexelRepaint, without repaint's orientation, movie and web page steps.
void VexelAppController::RepaintWithoutPresent()
{
    m_SkipPresent = true;
    if (!PlayerLayer().VexelIsPaused())
        VexelRepaint();
    // Lowered again even when the player was paused, or later frames would never be presented.
    m_SkipPresent = false;
}

// The GLES side is set up first, then the delegate learns of the main surface, and only after that
// is the view's surface recreated.
void VexelAppController::callbackGfxInited()
{
    InitRenderingGLES();
    m_GlesContextCreated = true;
    if (m_RenderDelegate)
        m_RenderDelegate->mainDisplayInited(m_MainDisplay->surface());
    m_VexelView->recreateGLESSurface();
    m_MainDisplay->surface()->allowScreenshot = 1;
}

void VexelAppController::callbackPresent(const FrameStatisticsRecord*)
{
    if (m_SkipPresent || m_DidResignActive)
        return;
    DisplayManager::Instance().present();
    // Counts real presents only; skipped ones have returned above.
    ++m_PresentCount;
}

// Answers 0 without a controller; with one, renderingAPI reports a call that comes before the
// choice.
extern "C" int VexelSelectedRenderingAPI()
{
    VexelAppController* controller = GetAppControllerPtr();
    return controller != nullptr ? controller->renderingAPI() : 0;
}

extern "C" HostGLContext* VexelGetDataContextEAGL()
{
    VexelAppController* controller = GetAppControllerPtr();
    return controller != nullptr ? controller->DataContext() : nullptr;
}

extern "C" void GfxInited_VexelCallback() { GetAppController().callbackGfxInited(); }

extern "C" void PresentContext_VexelCallback(const FrameStatisticsRecord* statistics)
{
    GetAppController().callbackPresent(statistics);
}

// The resolution is requested before the main display sets up its rendering, and the same size
// goes back to the engine. Both pointers must be valid.
extern "C" void VexelInitMainScreenRenderingCallback(int* width, int* height)
{
    int targetWidth = 0, targetHeight = 0;
    QueryTargetResolution(&targetWidth, &targetHeight);
    PlayerLayer().VexelRequestRenderingResolution(unsigned(targetWidth), unsigned(targetHeight));
    // The application controller's main display is the display manager's.
    DisplayManager::Instance().mainDisplay()->initRendering();
    *width = targetWidth;
    *height = targetHeight;
    // Metal has no GLES context to make current.
    if (VexelSelectedRenderingAPI() != apiMetal)
        VexelMakeCurrentContextEAGL(VexelGetDataContextEAGL());
}

extern "C" void VexelMakeCurrentContextEAGL(HostGLContext* context) { ShellGL().MakeCurrent(context); }

extern "C" void VexelRepaint() { GetAppController().RepaintImpl(false); }

extern "C" void VexelForcedRepaint() { GetAppController().RepaintImpl(true); }
