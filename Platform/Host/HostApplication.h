// The application around the engine on this host, in the roles the game's
// platform gives them: the application object that launches, activates,
// resigns and terminates its delegate and posts the matching
// notifications; the main run loop with its display links (frame timers
// firing on every n-th refresh of the screen, 60 per second); and the
// host's input, turned into touches on the game view, keys, tilt, text for
// the on-screen keyboard, focus changes and the person's request to close.
//
// The host itself (a desktop window, or headless with a virtual clock) is
// a HostPlatform; RunApplication drives it until the application ends.
// Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Host/PlatformValue.h"

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class HostGLBackend;
class HostView;
class KeyboardPlatform;
class GameControllerSource;

// What the system hands the application at launch: a local or a remote
// notification that the person opened the application with.
struct LaunchOptions
{
    std::optional<PlatformLocalNotification> localNotification;
    std::optional<PlatformValue> remoteNotification;
};

class ApplicationDelegate
{
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunchingWithOptions(const LaunchOptions& options) = 0;
    virtual void applicationDidBecomeActive() = 0;
    virtual void applicationWillResignActive() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void applicationDidReceiveMemoryWarning() = 0;
    virtual void applicationWillTerminate() = 0;
};

// A frame timer on the main run loop: fires its target on every
// frameInterval-th refresh of the screen while it is not paused.
class DisplayLink
{
public:
    explicit DisplayLink(std::function<void()> target);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    void SetFrameInterval(int interval) { m_Interval = interval < 1 ? 1 : interval; }
    int FrameInterval() const { return m_Interval; }
    void SetPaused(bool paused) { m_Paused = paused; }
    bool IsPaused() const { return m_Paused; }
    // Adds the link to the main run loop (refreshes reach it from then on).
    void AddToRunLoop();
    void Invalidate();

    // One refresh of the screen.
    void ScreenRefreshed();

private:
    std::function<void()> m_Target;
    int m_Interval = 1;
    int m_Refreshes = 0;
    bool m_Paused = false;
    bool m_InRunLoop = false;
};

// Every refresh of the screen reaches the display links in the run loop.
void RefreshDisplayLinks();

// The host the application runs on.
class HostPlatform
{
public:
    virtual ~HostPlatform() = default;
    // "window" or "headless".
    virtual const char* Kind() const = 0;
    virtual HostGLBackend& GL() = 0;
    // The main screen's bounds in points, and pixels per point.
    virtual float ScreenWidth() const = 0;
    virtual float ScreenHeight() const = 0;
    virtual float ScreenScale() const = 0;
    // Shows the application's window (nothing headless).
    virtual void ShowWindow() {}
    // Waits for the next refresh of the screen, handing the host's input
    // to the application's events meanwhile.
    virtual void WaitForNextRefresh() = 0;
    virtual KeyboardPlatform& Keyboard() = 0;
    // Seconds on the host's clock (the virtual one when headless).
    virtual double Now() const = 0;
};

// The application: its host, its delegate, its state.
class HostApplication
{
public:
    static HostApplication* Shared();

    HostApplication(HostPlatform& host, ApplicationDelegate& delegate);
    ~HostApplication();
    HostApplication(const HostApplication&) = delete;
    HostApplication& operator=(const HostApplication&) = delete;

    HostPlatform& Host() { return m_Host; }
    ApplicationDelegate& Delegate() { return m_Delegate; }
    // The options the launch hands the delegate (none unless set before
    // Run).
    void SetLaunchOptions(LaunchOptions options) { m_LaunchOptions = std::move(options); }
    bool IsActive() const { return m_Active; }

    // Focus lost or regained: resign or become active (each only once).
    void SetActive(bool active);
    // The person asked to close the application: terminate it. The
    // reason, when given, says what ended the run (its window closed, a
    // signal); the first reason given is kept.
    void Terminate(const char* reason = nullptr);
    void MemoryWarning();

    // Ends the run loop with this exit status after the current turn.
    void RequestExit(int status, const char* reason = nullptr);
    bool ExitRequested() const { return m_ExitRequested; }
    int ExitStatus() const { return m_ExitStatus; }
    // What ended the run, as the console's closing line says it; empty
    // while it runs, and for a run that ran out of frames.
    const std::string& EndReason() const { return m_EndReason; }

    // The application terminates once this many engine frames ran
    // (negative: no limit).
    void SetFrameLimit(long frames) { m_FrameLimit = frames; }
    // The engine frames the limit still allows (the largest long without
    // a limit).
    long FramesLeft() const;

    // Launches, activates and runs turns until an exit is requested;
    // returns the exit status.
    int Run();

private:
    HostPlatform& m_Host;
    ApplicationDelegate& m_Delegate;
    bool m_Active = false;
    bool m_Terminated = false;
    bool m_ExitRequested = false;
    int m_ExitStatus = 0;
    std::string m_EndReason;
    long m_FrameLimit = -1;
    LaunchOptions m_LaunchOptions;
};

// Ends the running application with the status (the process's exit).
void RequestApplicationExit(int status, const char* reason = nullptr);
// The engine frames the running application's limit still allows (the
// largest long without a limit or an application).
long FramesLeftInRun();

// Views laid over the window, above the game view (a presented view, a
// view that catches touches): a press goes to the topmost one whose frame
// holds the point, else to the game view, and the rest of that touch goes
// where it began. A view may take itself off the window from inside its
// own touch handler; its touches then end with it.
void AddWindowSubview(HostView& view);
void RemoveWindowSubview(const HostView& view);
bool IsWindowSubview(const HostView& view);

// The host's input, routed as the game's platform routes it: pointers
// become touches on the game view (or a view over the window, above), the
// arrow keys tilt the device, Return,
// Escape and Backspace and typed text go to the on-screen keyboard while
// it is shown.
namespace HostInput
{
void PointerPress(int pointer, Vector2f location, int tapCount = 1);
// Ends the on-screen keyboard as Return does (the text kept) when one is
// being typed in; true when it did. A desktop window draws no keyboard, so
// a player who clicks while one is open means to leave the text: the
// window host finishes it and hands the click on a turn later, once the
// screen has taken the text and takes touches again.
bool FinishOnScreenTyping();
void PointerMove(int pointer, Vector2f location);
void PointerRelease(int pointer, Vector2f location);
void PointerCancel(int pointer);
void CancelAllPointers();
// Key names: "left", "right", "up", "down", "return", "escape",
// "backspace"; other keys are ignored.
void Key(const std::string& name, bool down);
void Text(const std::string& utf8);
// The device's gravity from now on (the arrow keys' tilt replaces it).
void Tilt(const Vector3f& gravity);
// Reports the current gravity to the motion sensors (every refresh).
void ReportMotion();
// Back to no pointer and no tilt (tests and a restart).
void Reset();
}

// Engine frames that ran the player loop, counted by the player layer, and
// turns of the frame loop that ran none (the application inactive or the
// engine paused). Input scripts count both: their frame n is the n-th turn.
int GetFramesRun();
void CountFrameRun();
int GetFramesSkipped();
void CountFrameSkipped();
int GetScriptFrame();
void ResetFramesRun();
