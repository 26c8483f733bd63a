// The application controller: the application's delegate. At launch it
// starts the engine without graphics, chooses the rendering interface and
// builds the display, the game view and the view hierarchy; on the first
// activation (on a later turn of the run loop) it starts the engine's
// graphics and first scene and the frame timer; from then on it turns the
// application's life cycle into engine calls: pause and resume, focus,
// surface recreation and clean-up. Each repaint it applies an orientation
// that the scripts requested.
//
// Its rendering part chooses the rendering interface once, answers the
// engine's rendering callbacks (graphics initialised, main-screen set-up,
// present) and drives the frames from a display link: one engine frame
// through the display manager's frame preparation and tear-down per tick,
// at most one frame pending at a time.
//
// Main thread only.
#pragma once

#include <any>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Classes/UI/SplashScreen.h"
#include "Classes/Vexel/DisplayManager.h"
#include "Platform/Host/HostApplication.h"

class HostGLContext;
class MoviePlayerViewController;
class RenderPluginDelegate;
class VexelView;
struct FrameStatisticsRecord;

// A root view controller: autorotating, or fixed to one engine
// orientation (1 to 4).
class VexelViewController
{
public:
    explicit VexelViewController(int fixedOrientation = 0) : m_FixedOrientation(fixedOrientation) {}
    bool IsAutorotating() const { return m_FixedOrientation == 0; }
    int FixedOrientation() const { return m_FixedOrientation; }
    // The interface-orientation mask it allows.
    int supportedInterfaceOrientations() const;
    // The engine orientation it shows (the screen's shape when it rotates).
    int interfaceOrientation() const;
    // The game's main view comes into sight or goes out of it (the game
    // is shown; a movie or a page is presented over it or dismissed): the
    // main-view listeners are told, with the window's root view controller
    // as object.
    void viewWillAppear() const;
    void viewDidAppear() const;
    void viewWillDisappear() const;
    void viewDidDisappear() const;
    // A movie view controller over it (one at a time), and its dismissal
    // (its view disappears on the next turn).
    void presentMoviePlayerViewControllerAnimated(std::shared_ptr<MoviePlayerViewController> controller);
    void dismissMoviePlayerViewControllerAnimated();

private:
    int m_FixedOrientation;
};

class VexelAppController final : public ApplicationDelegate
{
public:
    VexelAppController(HostPlatform& host, std::string bundlePath);
    ~VexelAppController() override;
    VexelAppController(const VexelAppController&) = delete;
    VexelAppController& operator=(const VexelAppController&) = delete;

    // Life cycle.
    bool didFinishLaunchingWithOptions(const LaunchOptions& options) override;
    void applicationDidBecomeActive() override;
    void applicationWillResignActive() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationDidReceiveMemoryWarning() override;
    void applicationWillTerminate() override;

    // What the system tells the application: each is posted to the
    // listeners (object: the controller, user info: the argument), then
    // handed to the engine's records. A registration error's description
    // may be missing (null).
    void didReceiveLocalNotification(const PlatformLocalNotification& notification);
    void didReceiveRemoteNotification(const PlatformValue& payload);
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::vector<unsigned char>& token);
    void didFailToRegisterForRemoteNotificationsWithError(const std::string* description);
    // An address the application was asked to open: the listeners get a
    // dictionary of the arguments given ("url", "sourceApplication",
    // "annotation", in that order; an absent one leaves its key out).
    bool openURL(const std::string* url, const std::string* sourceApplication, const PlatformValue* annotation);
    // Every interface orientation, for any window.
    int supportedInterfaceOrientationsForWindow() const { return 30; }

    void startVexel();
    void checkOrientationRequest();
    bool paused() const;
    void setPaused(bool paused);
    RenderPluginDelegate* renderDelegate() const { return m_RenderDelegate.get(); }
    void setRenderDelegate(std::shared_ptr<RenderPluginDelegate> delegate) { m_RenderDelegate = std::move(delegate); }

    // Rendering.
    void selectRenderingAPI();
    int renderingAPI() const;
    void createDisplayLink();
    void repaintDisplayLink();
    void repaint();
    void callbackGfxInited();
    void callbackPresent(const FrameStatisticsRecord* statistics);
    void callbackFramerateChange(int targetFrameRate);
    DisplayLink* displayLink() const { return m_DisplayLink.get(); }

    // Views.
    HostView* initVexelView();
    void createViewHierarchy();
    void releaseViewHierarchy();
    void showGameUI();
    void orientVexel(int orientation);
    void onForcedOrientation(int orientation);
    void transitionToViewController(std::unique_ptr<VexelViewController> controller);
    void updateOrientationFromController(int controllerOrientation);
    std::unique_ptr<VexelViewController> createRootViewController() const;

    VexelView* vexelView() const { return m_VexelView.get(); }
    VexelViewController* rootViewController() const { return m_RootController.get(); }
    DisplayConnection* mainDisplay() const { return m_MainDisplay; }
    HostPlatform& host() const { return m_Host; }
    const std::string& bundlePath() const { return m_BundlePath; }
    // The folder the engine reads its data from, when the run names one
    // other than the bundle's (empty: the bundle's own).
    const std::string& dataFolder() const { return m_DataFolder; }
    void setDataFolder(std::string folder) { m_DataFolder = std::move(folder); }
    HostScreen& mainScreen() { return m_MainScreen; }
    // The engine orientation of the screen's shape: landscape left when it
    // is wider than high, else portrait.
    int ScreenInterfaceOrientation() const;

    // State of the start and of presenting.
    bool IsAppReady() const { return m_VexelAppReady; }
    bool DidResignActive() const { return m_DidResignActive; }
    bool IsStartScheduled() const { return m_StartVexelScheduled; }
    bool IsAutorotating() const { return m_IsAutorotating; }
    bool IsGlesContextCreated() const { return m_GlesContextCreated; }
    HostGLContext* DataContext() const { return m_GlesContext.get(); }
    void SetSkipPresent(bool skip) { m_SkipPresent = skip; }
    int PresentCount() const { return m_PresentCount; }

    // One frame (the display link's, or forced).
    void RepaintImpl(bool forced);
    // A frame rendered but not shown (a new surface is filled first).
    void RepaintWithoutPresent();

private:
    bool IsGlesSupported(int api);
    void OnWindowResized(float width, float height);

    HostPlatform& m_Host;
    std::string m_BundlePath;
    std::string m_DataFolder;
    HostScreen m_MainScreen;
    std::unique_ptr<VexelView> m_VexelView;
    std::unique_ptr<VexelViewController> m_RootController;
    DisplayConnection* m_MainDisplay = nullptr;
    std::shared_ptr<RenderPluginDelegate> m_RenderDelegate;
    std::unique_ptr<DisplayLink> m_DisplayLink;
    std::unique_ptr<HostGLContext> m_GlesContext;
    int m_RenderingAPI = 0;
    bool m_VexelAppReady = false;
    bool m_DidResignActive = false;
    bool m_StartVexelScheduled = false;
    bool m_IsAutorotating = false;
    bool m_GlesContextCreated = false;
    bool m_SkipPresent = false;
    int m_PresentCount = 0;
};

// The display-link interval for a target frame rate: the integer part of
// 60 / rate in single precision, a rate of 0 or less counting as 60, at
// least 1.
int FrameIntervalFor(int targetFrameRate);

// Posts the notification on the default notification centre with the
// application controller as its object; the main-view one with the
// window's root view controller.
void AppController_SendMainViewControllerNotification(const char* name);
void AppController_SendNotificationWithArg(const char* name, std::any userInfo);

VexelAppController& GetAppController();
VexelAppController* GetAppControllerPtr();
bool IsVexelAppReady();
bool IsGlesContextCreated();
void RepaintWithoutPresent();

// Whether the system can make a Metal device (the framework's system-device
// function, found at run time). The player of this host carries no Metal
// device and installs none, so Metal is never chosen; a program that
// carries one installs its test. No probe, or a probe that makes no
// device, lets the choice fall through to OpenGL ES.
using MetalSupportProbe = bool (*)();
void SetMetalSupportProbe(MetalSupportProbe probe);

// The system-version flags, set once at process entry.
struct SystemVersionFlags
{
    bool ios60orNewer = false, ios70orNewer = false, ios80orNewer = false, ios81orNewer = false, ios82orNewer = false;
};
const SystemVersionFlags& GetSystemVersionFlags();
// Compares the system version with 6.0, 7.0, 8.0, 8.1 and 8.2.
void InitSystemVersionFlags();

// Process entry's first steps: the crash hook, the system-version flags,
// the engine log's route to the system log (when standard output is not a
// file; else to standard output) in the shell's form, the game controllers.
void VexelInitTrampoline();
// The shell's form of an engine console entry: an entry without stack trace
// is one line, "message (Filename: f Line: n)", where the engine's console
// form puts an empty trace line and the location on lines of their own.
// Any other text is kept as it is.
std::string ShellConsoleText(const std::string& text);
// The gyroscope may be used.
void RegisterFeatures();
