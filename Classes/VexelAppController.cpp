// The application controller: life cycle and views (see
// VexelAppController.h; the rendering part is in
// VexelAppControllerRendering.cpp).
#include "Classes/VexelAppController.h"

#include <any>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "Classes/ConsoleLog.h"
#include "Classes/CrashReporter.h"
#include "Classes/IPlayerLayer.h"
#include "Classes/PluginBase/LifeCycleListener.h"
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/ShellEntryPoints.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/VexelView.h"
#include "Classes/Vexel/DeviceSettings.h"
#include "Classes/Vexel/GlesHelper.h"
#include "Classes/Vexel/MoviePlayerContext.h"
#include "Classes/Vexel/MoviePresentation.h"
#include "Classes/Vexel/WebViewController.h"
#include "Platform/Host/DeviceInfo.h"
#include "Platform/Host/GameControllers.h"
#include "Platform/Host/HostGL.h"
#include "Platform/Host/HostView.h"
#include "Platform/Host/KeyboardDelegate.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/MotionSensors.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/SDLHost.h"
#include "Platform/Host/TouchInput.h"
#include "Platform/Host/WebPagePlugin.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// The one live controller: the constructor sets it and the destructor clears it as its last step.
// The free functions below and ShellGL() reach the application through it.
VexelAppController* gController = nullptr;
// Every flag reads false until InitSystemVersionFlags() has run. createRootViewController()
// depends on the 8.0 flag, so the flags must be set before the first root controller is made.
SystemVersionFlags gVersionFlags;

// The controller's trace of the life cycle goes to standard output (and
// to the run's log file, which alone keeps it when the console is quiet).
void Print(const char* text, LogType type = LogType_Log)
{
    // A false answer means the console stays quiet for this line, so nothing is printed here.
    if (!ConsoleLogTake(ConsoleSource::kShellTrace, type, text))
        return;
    std::fputs(text, stdout);
    // Flushed at once: output redirected to a file is buffered in blocks, and the last trace lines
    // would be lost if a signal ended the process.
    std::fflush(stdout);
}

// Formats in two passes: the first measures the text, the second writes it into a string of
// exactly that length. An empty result and a formatting error both give an empty string.
std::string FormatEntry(const char* format, va_list args)
{
    va_list copy;
    // The measuring pass uses up the argument list it is given, so it works on a copy and leaves
    // args intact for the second pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0)
        return std::string();
    // One character more than the length, because vsnprintf also writes a terminating zero; the
    // resize below takes it off again.
    std::string text(size_t(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(size_t(length));
    return text;
}

// The engine's log goes to the system log (standard error) instead of the
// console file; false tells the log that the line was taken.
bool LogToNSLogHandler(LogType type, const char* format, va_list args)
{
    // The text is brought into the shell's form before ConsoleLogTake sees it, so the log record
    // and the console carry the same wording.
    const std::string text = ShellConsoleText(FormatEntry(format, args));
    if (ConsoleLogTake(ConsoleSource::kEngine, type, text))
        std::fputs(text.c_str(), stderr);
    return false;
}

// Standard output is a file: the engine's log goes there, as the console
// would write it, in the shell's form.
bool LogToStdoutHandler(LogType type, const char* format, va_list args)
{
    const std::string text = ShellConsoleText(FormatEntry(format, args));
    if (!ConsoleLogTake(ConsoleSource::kEngine, type, text))
        return false;
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return false;
}

// Does nothing on purpose of its own: orientation requests are picked up by
// checkOrientationRequest(), which asks the engine for the requested value.
void OnAutoOrientationChange() {}
}

int VexelViewController::supportedInterfaceOrientations() const
{
    // A mask with one bit per orientation: fixed orientation 3 gives 1 << 3 = 8. The four fixed
    // values 1 to 4 give 2, 4, 8 and 16, together the 30 that
    // supportedInterfaceOrientationsForWindow() returns.
    return IsAutorotating() ? SupportedInterfaceOrientations_DefaultImpl() : 1 << m_FixedOrientation;
}

int VexelViewController::interfaceOrientation() const
{
    return IsAutorotating() ? GetAppController().ScreenInterfaceOrientation() : m_FixedOrientation;
}

// The four appearance methods only post a notification. Its object is the application's root
// controller at that moment, which need not be the instance the method was called on.
void VexelViewController::viewWillAppear() const
{
    AppController_SendMainViewControllerNotification(kVexelMainViewWillAppear);
}
void VexelViewController::viewDidAppear() const
{
    AppController_SendMainViewControllerNotification(kVexelMainViewDidAppear);
}
void VexelViewController::viewWillDisappear() const
{
    AppController_SendMainViewControllerNotification(kVexelMainViewWillDisappear);
}
void VexelViewController::viewDidDisappear() const
{
    AppController_SendMainViewControllerNotification(kVexelMainViewDidDisappear);
}

void VexelViewController::presentMoviePlayerViewControllerAnimated(std::shared_ptr<MoviePlayerViewController> controller)
{
    PresentMoviePlayerViewController(std::move(controller));
}

void VexelViewController::dismissMoviePlayerViewControllerAnimated() { DismissMoviePlayerViewController(); }

std::string ShellConsoleText(const std::string& text)
{
    // "message\n \n(location)\n\n": the line of a single space is the empty
    // stack trace.
    static const std::string emptyTrace = "\n \n(";
    // Searched from the end, so a message that itself contains the same sequence keeps it and just
    // the last one is taken as the start of the location.
    const size_t at = text.rfind(emptyTrace);
    // The text must also end in ")\n\n" and the location must hold no line break of its own;
    // otherwise it carries a real trace or another form and is returned unchanged. Reading the
    // last three characters is within bounds, since the match alone is four long.
    if (at == std::string::npos || text.compare(text.size() - 3, 3, ")\n\n") != 0 ||
        text.find('\n', at + emptyTrace.size()) != text.size() - 2)
        return text;
    // Joins the two parts and drops one of the two final line breaks. "Hi\n \n(F)\n\n" has 10
    // characters with the match at 2, so 10 - 1 - 2 - 4 = 3 characters, "F)\n", are kept from
    // position 6, giving "Hi (F)\n".
    return text.substr(0, at) + " (" + text.substr(at + emptyTrace.size(), text.size() - 1 - at - emptyTrace.size());
}

// Needs a live controller, as it dereferences the pointer unchecked. Code that may run before
// construction or after destruction uses GetAppControllerPtr() or the null-checking functions
// below.
VexelAppController& GetAppController() { return *gController; }
VexelAppController* GetAppControllerPtr() { return gController; }
bool IsVexelAppReady() { return gController != nullptr && gController->IsAppReady(); }
bool IsGlesContextCreated() { return gController != nullptr && gController->IsGlesContextCreated(); }
void RepaintWithoutPresent()
{
    if (gController != nullptr)
        gController->RepaintWithoutPresent();
}

const SystemVersionFlags& GetSystemVersionFlags() { return gVersionFlags; }

void InitSystemVersionFlags()
{
    gVersionFlags.ios60orNewer = iphone::isIOSVersionOrNewerButBefore("6.0", "99999");
    gVersionFlags.ios70orNewer = iphone::isIOSVersionOrNewerButBefore("7.0", "99999");
    gVersionFlags.ios80orNewer = iphone::isIOSVersionOrNewerButBefore("8.0", "99999");
    gVersionFlags.ios81orNewer = iphone::isIOSVersionOrNewerButBefore("8.1", "99999");
    gVersionFlags.ios82orNewer = iphone::isIOSVersionOrNewerButBefore("8.2", "99999");
}

void VexelInitTrampoline()
{
    InitCrashHandling();
    InitSystemVersionFlags();
    Print("\n");
    // ftell fails with a negative value when standard output can't be positioned, as with a
    // terminal or a pipe; the engine's log then goes to standard error. For a regular file it
    // gives an offset, and the log goes to standard output.
    SetLogEntryHandler(std::ftell(stdout) < 0 ? &LogToNSLogHandler : &LogToStdoutHandler);
    VexelInitJoysticks();
}

void RegisterFeatures() { SetGyroscopeAllowed(true); }

VexelAppController::VexelAppController(HostPlatform& host, std::string bundlePath)
    : m_Host(host), m_BundlePath(std::move(bundlePath))
{
    gController = this;
    m_MainScreen.width = host.ScreenWidth();
    m_MainScreen.height = host.ScreenHeight();
    m_MainScreen.scale = host.ScreenScale();
    SetAutoOrientationChangeHandler(&OnAutoOrientationChange);
    InstallWebViewController();
    // The callback captures this, so the observer must be removed before the controller is gone;
    // the destructor does so with the same key. The pointer form of any_cast gives null for a
    // payload of another type instead of throwing, and such a notification is ignored.
    NotificationCenter::Default().AddObserver(this, kHostWindowDidResize, [this](const Notification& n) {
        const auto* size = std::any_cast<WindowSize>(&n.userInfo);
        if (size != nullptr)
            OnWindowResized(size->width, size->height);
    });
}

VexelAppController::~VexelAppController()
{
    // A movie or a page shown over the game goes with the application's views.
    ForgetPresentedMovie();
    ForgetPresentedWebView();
    SetWebPagePresenter(nullptr);
    NotificationCenter::Default().RemoveObserver(this);
    SetAutoOrientationChangeHandler(nullptr);
    // The frame timer stops before the display manager, the views and the context are taken down,
    // so no tick can reach them half destroyed.
    if (m_DisplayLink)
        m_DisplayLink->Invalidate();
    releaseViewHierarchy();
    DisplayManager::Destroy();
    m_RootController.reset();
    m_VexelView.reset();
    KeyboardDelegate::Destroy();
    SensorsCleanup();
    // The context is released from being current before it is deleted. ShellGL() goes through
    // gController, so this has to come before the pointer is cleared below.
    if (ShellGL().CurrentContext() == m_GlesContext.get())
        ShellGL().MakeCurrent(nullptr);
    m_GlesContext.reset();
    ResetRenderingGLES();
    // Cleared only if it still points here, so that a controller constructed later stays
    // registered.
    if (gController == this)
        gController = nullptr;
}

// Brings the engine up without graphics, then the display and the views. Graphics and the first
// scene wait for startVexel(), which the first activation schedules. False means the launch
// failed.
bool VexelAppController::didFinishLaunchingWithOptions(const LaunchOptions& options)
{
    Print("-> applicationDidFinishLaunching()\n");
    // The notification the application was opened with reaches the
    // engine's records only; nothing is posted for it.
    if (options.localNotification)
        PlayerLayer().VexelSendLocalNotification(&*options.localNotification);
    if (options.remoteNotification)
        PlayerLayer().VexelSendRemoteNotification(&*options.remoteNotification);
    if (!PlayerLayer().VexelInitApplicationNoGraphics(m_BundlePath.c_str()))
        return false;
    selectRenderingAPI();
    // 0 means that no rendering interface could be chosen; the launch ends here with exit code 1,
    // before a display or view is made.
    if (m_RenderingAPI == 0)
    {
        printf_console("   %s\n", "no OpenGL ES context can be made on this host");
        RequestApplicationExit(1);
        return false;
    }
    // The display manager gets the address of a member, which the destructor honours by destroying
    // the manager before the members go.
    DisplayManager::Initialize(&m_MainScreen);
    m_MainDisplay = DisplayManager::Instance().mainDisplay();
    // Comes before createViewHierarchy(), which asserts that the game view already exists.
    m_MainDisplay->createView(true, false);
    KeyboardDelegate::Initialize();
    createViewHierarchy();
    return true;
}

// Three cases: a started engine is resumed and given focus; before the start, the first activation
// schedules it; a further activation while the start is pending schedules nothing more.
void VexelAppController::applicationDidBecomeActive()
{
    Print("-> applicationDidBecomeActive()\n");
    if (m_VexelAppReady)
    {
        // A page shown over the game keeps the player paused until it closes.
        if (m_DidResignActive)
            PlayerLayer().VexelPause(PresentedWebViewController() != nullptr);
        // Focus returns even when a page keeps the player paused.
        PlayerLayer().VexelSetPlayerFocus(true);
    }
    else if (!m_StartVexelScheduled)
    {
        m_StartVexelScheduled = true;
        // The callback looks the controller up again instead of capturing this, because the
        // controller may be destroyed before the next turn runs.
        PerformOnNextTurn([] {
            if (gController != nullptr)
                gController->startVexel();
        });
    }
    m_DidResignActive = false;
}

void VexelAppController::applicationWillResignActive()
{
    Print("-> applicationWillResignActive()\n");
    if (m_VexelAppReady)
    {
        PlayerLayer().VexelSetPlayerFocus(false);
        PlayerLayer().VexelPause(true);
        VexelStopVideoIfPlaying();
        VexelForcedRepaint();
    }
    // Recorded even before the engine is ready. The next activation clears it, and unpauses the
    // player only if the engine was ready by then.
    m_DidResignActive = true;
}

void VexelAppController::applicationDidEnterBackground() { Print("-> applicationDidEnterBackground()\n"); }

void VexelAppController::applicationWillEnterForeground()
{
    Print("-> applicationWillEnterForeground()\n");
    if (m_VexelAppReady && m_VexelView)
        m_VexelView->recreateGLESSurfaceIfNeeded();
}

void VexelAppController::applicationDidReceiveMemoryWarning()
{
    Print("WARNING -> applicationDidReceiveMemoryWarning()\n", LogType_Warning);
}

void VexelAppController::applicationWillTerminate()
{
    Print("-> applicationWillTerminate()\n");
    PlayerLayer().VexelCleanup();
}

void VexelAppController::didReceiveLocalNotification(const PlatformLocalNotification& notification)
{
    AppController_SendNotificationWithArg(kVexelDidReceiveLocalNotification, notification);
    PlayerLayer().VexelSendLocalNotification(&notification);
}

void VexelAppController::didReceiveRemoteNotification(const PlatformValue& payload)
{
    AppController_SendNotificationWithArg(kVexelDidReceiveRemoteNotification, payload);
    PlayerLayer().VexelSendRemoteNotification(&payload);
}

void VexelAppController::didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<unsigned char>& token)
{
    AppController_SendNotificationWithArg(kVexelDidRegisterForRemoteNotificationsWithDeviceToken, token);
    PlayerLayer().VexelSendDeviceToken(&token);
}

void VexelAppController::didFailToRegisterForRemoteNotificationsWithError(const std::string* description)
{
    // A missing description is posted as an empty std::any, so listeners must check for a value
    // before casting it to a string.
    AppController_SendNotificationWithArg(kVexelDidFailToRegisterForRemoteNotificationsWithError,
                                          description != nullptr ? std::any(*description) : std::any());
    PlayerLayer().VexelSendRemoteNotificationError(description);
}

bool VexelAppController::openURL(const std::string* url, const std::string* sourceApplication,
                                 const PlatformValue* annotation)
{
    // Each argument is optional; with all three null the listeners still get a notification, with
    // an empty dictionary.
    PlatformValue arguments = PlatformValue::Dictionary();
    if (url != nullptr)
        arguments.entries.emplace_back("url", PlatformValue::Text(*url));
    if (sourceApplication != nullptr)
        arguments.entries.emplace_back("sourceApplication", PlatformValue::Text(*sourceApplication));
    if (annotation != nullptr)
        arguments.entries.emplace_back("annotation", *annotation);
    AppController_SendNotificationWithArg(kVexelOnOpenURL, std::move(arguments));
    return true;
}

void AppController_SendNotificationWithArg(const char* name, std::any userInfo)
{
    NotificationCenter::Default().Post(name, GetAppControllerPtr(), std::move(userInfo));
}

void AppController_SendMainViewControllerNotification(const char* name)
{
    const VexelAppController* controller = GetAppControllerPtr();
    NotificationCenter::Default().Post(name, controller != nullptr ? controller->rootViewController() : nullptr);
}

// Runs once, on the turn after the first activation. The steps build on each other: graphics,
// display list, orientation, first scene, game view, and last the frame timer.
void VexelAppController::startVexel()
{
    if (m_VexelAppReady)
    {
        AssertString("[VexelAppController startVexel:] called after Vexel has been initialized");
        return;
    }
    if (!PlayerLayer().VexelInitApplicationGraphics())
        return;
    // The engine's start report ends with its graphics: later plain lines
    // are the run's chatter, which a quiet console leaves to the log file.
    EndConsoleStartReport();
    DisplayManager::Instance().updateDisplayListInVexel();
    // The splash screen's orientation is applied before the first scene loads. The engine isn't
    // marked ready yet, so orientVexel() skips finishing a frame.
    if (SplashScreenController* splash = GetSplashScreenController())
        updateOrientationFromController(splash->interfaceOrientation());
    PlayerLayer().VexelLoadApplication();
    showGameUI();
    createDisplayLink();
    // The first activation came before the engine was ready and so gave it no focus; it is given
    // here.
    PlayerLayer().VexelSetPlayerFocus(true);
}

// 5 asks for autorotation, 1 to 4 for a fixed orientation. With content at 1, a request for 3
// turns the view; a second request for 3 matches the content and does nothing.
void VexelAppController::checkOrientationRequest()
{
    const int requested = PlayerLayer().VexelRequestedScreenOrientation();
    if (requested == 5)
    {
        // A new root controller is made only on the change to autorotation, not at each call while
        // it lasts.
        if (!m_IsAutorotating)
            transitionToViewController(createRootViewController());
        m_IsAutorotating = true;
        return;
    }
    if (requested >= 1 && requested <= 4 && m_VexelView && requested != m_VexelView->contentOrientation())
        orientVexel(requested);
    m_IsAutorotating = false;
}

bool VexelAppController::paused() const { return PlayerLayer().VexelIsPaused(); }

void VexelAppController::setPaused(bool paused)
{
    if (paused)
        PlayerLayer().VexelPause(true);
}

int VexelAppController::ScreenInterfaceOrientation() const
{
    // A square screen counts as portrait: 800 x 600 gives 3, 600 x 600 gives 1.
    return m_MainScreen.width > m_MainScreen.height ? 3 : 1;
}

HostView* VexelAppController::initVexelView()
{
    // Made once, with the screen size of the first call; later calls return the same view, which
    // the controller owns.
    if (!m_VexelView)
        m_VexelView = std::make_unique<VexelView>(*VexelGetGLView(), m_MainScreen.width, m_MainScreen.height,
                                                  VexelScreenScaleFactor(&m_MainScreen));
    return &m_VexelView->view();
}

std::unique_ptr<VexelViewController> VexelAppController::createRootViewController() const
{
    const int requested = PlayerLayer().VexelRequestedScreenOrientation();
    // Fixed only from version 8.0 on and for requests 1 to 4. A request of 3 gives a controller
    // fixed to 3 there, but an autorotating one on an older system.
    if (!gVersionFlags.ios80orNewer || requested == 5 || requested < 1 || requested > 4)
        return std::make_unique<VexelViewController>();
    return std::make_unique<VexelViewController>(requested);
}

void VexelAppController::createViewHierarchy()
{
    if (!m_VexelView)
        AssertString("_vexelView should be inited at this point");
    m_RootController = createRootViewController();
    m_Host.ShowWindow();
    ShowSplashScreen();
    // This host's bundle names no indicator style (its information key is
    // absent): the launch image shows without one.
    ShowActivityIndicator(-1);
}

void VexelAppController::releaseViewHierarchy()
{
    HideActivityIndicator();
    HideSplashScreen();
}

void VexelAppController::showGameUI()
{
    HideActivityIndicator();
    HideSplashScreen();
    if (m_RootController)
        updateOrientationFromController(m_RootController->interfaceOrientation());
    // The surface is rebuilt after the orientation has been applied, so that it follows the view's
    // final layout.
    m_VexelView->recreateGLESSurface();
    // The root view goes into the window and comes into sight.
    if (m_RootController)
    {
        m_RootController->viewWillAppear();
        m_RootController->viewDidAppear();
    }
    // Set only now: orientVexel() above must not ask the engine to finish a frame before the first
    // one, and listeners to the two appearance notifications still find IsVexelAppReady() false.
    m_VexelAppReady = true;
    if (!PlayerLayer().VexelIsPaused())
        RepaintWithoutPresent();
    repaint();
}

void VexelAppController::orientVexel(int orientation)
{
    // A frame in progress is finished before the view turns; before the first frame there is none
    // to finish.
    if (m_VexelAppReady)
        PlayerLayer().VexelFinishRendering();
    KeyboardDelegate::StartReorientation();
    onForcedOrientation(orientation);
    KeyboardDelegate::FinishReorientation();
}

void VexelAppController::onForcedOrientation(int orientation)
{
    m_VexelView->willRotateTo(orientation);
    transitionToViewController(createRootViewController());
    m_VexelView->didRotate();
}

void VexelAppController::transitionToViewController(std::unique_ptr<VexelViewController> controller)
{
    // Destroys the previous root controller, so a pointer taken earlier from rootViewController()
    // is no longer valid.
    m_RootController = std::move(controller);
    if (m_VexelView)
        m_VexelView->layoutSubviews(m_MainScreen.width, m_MainScreen.height);
}

void VexelAppController::updateOrientationFromController(int controllerOrientation)
{
    // The render plug-in delegate hears of the new orientation before the view turns.
    AppController_RenderPluginMethodWithArg(&RenderPluginDelegate::onOrientationChange, controllerOrientation);
    orientVexel(controllerOrientation);
}

void VexelAppController::OnWindowResized(float width, float height)
{
    // The rendering resolution the shell asked for at start is the target
    // resolution of the window's size then. A resized window is a screen of
    // another size: the shell asks for that size's target resolution, so
    // the frame is drawn in the window's shape instead of being stretched
    // to it. A resolution a script asked for is left as it is.
    // A movie shown over the game turns with the screen's new shape.
    const int fromOrientation = ScreenInterfaceOrientation();
    const int toOrientation = width > height ? 3 : 1;
    if (PresentedMoviePlayerViewController() != nullptr && fromOrientation != toOrientation)
        RotatePresentedMovie(fromOrientation, toOrientation);
    int oldWidth = 0, oldHeight = 0;
    // The old target resolution has to be read before m_MainScreen changes below, as does the old
    // orientation above.
    QueryTargetResolution(&oldWidth, &oldHeight);
    unsigned requestedWidth = 0, requestedHeight = 0;
    PlayerLayer().VexelGetRenderingResolution(&requestedWidth, &requestedHeight);
    // If the old target is 1024 x 768 and the engine's request is the same, the request is the
    // shell's and follows the window. A request of 800 x 600 is a script's: the views are laid out
    // again, but the resolution stays.
    const bool shellsRequest = int(requestedWidth) == oldWidth && int(requestedHeight) == oldHeight;
    m_MainScreen.width = width;
    m_MainScreen.height = height;
    if (m_VexelView)
        m_VexelView->layoutSubviews(width, height);
    // A page shown over the game is laid out for the new size.
    ResizePresentedWebView(width, height);
    // A resize can arrive before the launch has created the display manager; the new size is then
    // just stored for later.
    DisplayConnection* main = DisplayManager::InstancePtr() != nullptr ? DisplayManager::Instance().mainDisplay() : nullptr;
    if (main == nullptr || !shellsRequest)
        return;
    // The display takes the new size first, so that the query below gives the new target.
    main->updateScreenSize();
    int newWidth = 0, newHeight = 0;
    QueryTargetResolution(&newWidth, &newHeight);
    // An empty target or one equal to the old makes no request.
    if (newWidth > 0 && newHeight > 0 && (newWidth != oldWidth || newHeight != oldHeight))
        PlayerLayer().VexelRequestRenderingResolution(unsigned(newWidth), unsigned(newHeight));
}

extern "C" int VexelCurrentOrientation() { return VexelGetGLView()->ContentOrientation(); }

// Works only while a controller is registered, from its construction until the end of its
// destructor.
HostGLBackend& ShellGL() { return GetAppController().host().GL(); }
