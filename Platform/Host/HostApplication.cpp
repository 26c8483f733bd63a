// The application, its run loop and the host's input (see
// HostApplication.h).
#include "Platform/Host/HostApplication.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "Platform/Host/HostView.h"
#include "Platform/Host/KeyboardDelegate.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/MotionSensors.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/TouchInput.h"
#include "Platform/Host/WebTransport.h"

namespace
{
// Runs the application's turn loop and routes the host's input to views, tilt and the on-screen
// keyboard. Each turn does pending work, waits for a refresh (during which input arrives), reports
// motion and then fires the display links, whose targets run the frames. The state is file-wide
// and unlocked, so everything here belongs to one thread. Handlers and targets may change the
// lists that are being walked, so deliveries check that their target is still listed and delay
// freeing it.
HostApplication* gShared = nullptr;
// Not owned: a link takes itself out when it is invalidated or destroyed.
std::vector<DisplayLink*> gDisplayLinks;
int gFramesRun = 0;
int gFramesSkipped = 0;

// The arrow keys held and the device's resting gravity.
struct TiltState
{
    // Each is 0 or 1, so opposite keys held together cancel out.
    int left = 0, right = 0, up = 0, down = 0;
    Vector3f rest{0.0f, 0.0f, -1.0f};
};
TiltState gTilt;

// The pointers of the host on the game view.
TouchEventSource& GameViewTouches()
{
    // Built on first use, so the game view must exist before the first pointer event or Reset.
    static TouchEventSource source(*VexelGetGLView());
    return source;
}

// The views over the window, bottom first. A view taken off keeps its
// touch source until no event is being delivered through it.
struct WindowSubview
{
    HostView* view;
    std::unique_ptr<TouchEventSource> touches;
};
std::vector<WindowSubview> gSubviews;
std::vector<std::unique_ptr<TouchEventSource>> gRetiredSources;
int gDelivering = 0;
// Where each live pointer's touch began (null: the game view's).
std::vector<std::pair<int, TouchEventSource*>> gPointerTargets;

// A pointer without an entry belongs to the game view. With forget set, the entry is dropped as
// the touch ends.
TouchEventSource* TargetOf(int pointer, bool forget)
{
    for (auto it = gPointerTargets.begin(); it != gPointerTargets.end(); ++it)
        if (it->first == pointer)
        {
            TouchEventSource* target = it->second;
            if (forget)
                gPointerTargets.erase(it);
            return target;
        }
    return &GameViewTouches();
}

// Compares addresses only, so it can be asked about a source that is already gone.
bool IsLiveSource(const TouchEventSource* source)
{
    if (source == &GameViewTouches())
        return true;
    for (const WindowSubview& subview : gSubviews)
        if (subview.touches.get() == source)
            return true;
    return false;
}

// Delivers through a source that a handler may take off the window.
template <class Deliver>
void DeliverThrough(TouchEventSource* source, Deliver deliver)
{
    if (source == nullptr || !IsLiveSource(source))
        return;
    ++gDelivering;
    deliver(*source);
    // Deliveries can nest when a handler causes another one. Only the outermost may free the
    // retired sources, since an inner one would destroy a source whose call is still on the stack.
    if (--gDelivering == 0)
        gRetiredSources.clear();
}

double Now() { return gShared != nullptr ? gShared->Host().Now() : 0.0; }

// The arrow keys tilt the device by 30 degrees about each of the screen's
// axes as the player sees them, whichever way the game's view is turned:
// the right arrow tilts the screen's right edge down.
Vector3f CurrentGravity()
{
    const float sideways = float(gTilt.right - gTilt.left) * 0.5f;
    const float forward = float(gTilt.up - gTilt.down) * 0.5f;
    if (sideways == 0.0f && forward == 0.0f)
        return gTilt.rest;
    // Keeps the vector at length 1. Right alone gives 0.5 sideways and 0.866 flat, which is 30
    // degrees; right and up together leave 0.707.
    const float flat = std::sqrt(std::max(0.0f, 1.0f - sideways * sideways - forward * forward));
    return VexelDeviceVector3(sideways, forward, -flat);
}
}

DisplayLink::DisplayLink(std::function<void()> target) : m_Target(std::move(target)) {}

DisplayLink::~DisplayLink() { Invalidate(); }

void DisplayLink::AddToRunLoop()
{
    if (!m_InRunLoop)
        gDisplayLinks.push_back(this);
    m_InRunLoop = true;
}

void DisplayLink::Invalidate()
{
    // Leaves the list as it is when the link is not in it, so the destructor can call this after
    // an earlier Invalidate.
    gDisplayLinks.erase(std::remove(gDisplayLinks.begin(), gDisplayLinks.end(), this), gDisplayLinks.end());
    m_InRunLoop = false;
}

void DisplayLink::ScreenRefreshed()
{
    if (m_Paused)
        return;
    // With an interval of 2 the first refresh only counts and the second fires. Paused refreshes
    // are not counted, and the count so far is kept.
    if (++m_Refreshes < m_Interval)
        return;
    m_Refreshes = 0;
    m_Target();
}

void RefreshDisplayLinks()
{
    // A copy: a target may add or invalidate links.
    const std::vector<DisplayLink*> links = gDisplayLinks;
    // The link is looked up again before it is touched, because an earlier target may have
    // destroyed it. Links added during this pass wait for the next refresh.
    for (DisplayLink* link : links)
        if (std::find(gDisplayLinks.begin(), gDisplayLinks.end(), link) != gDisplayLinks.end())
            link->ScreenRefreshed();
}

HostApplication* HostApplication::Shared() { return gShared; }

HostApplication::HostApplication(HostPlatform& host, ApplicationDelegate& delegate) : m_Host(host), m_Delegate(delegate)
{
    gShared = this;
}

HostApplication::~HostApplication()
{
    // A newer application may have taken the place, and it must stay reachable.
    if (gShared == this)
        gShared = nullptr;
}

void HostApplication::SetActive(bool active)
{
    if (m_Terminated || active == m_Active)
        return;
    // Set before the callbacks, so that they see the new state and a repeated call from inside
    // them returns at once.
    m_Active = active;
    NotificationCenter& center = NotificationCenter::Default();
    if (active)
    {
        m_Delegate.applicationDidBecomeActive();
        center.Post(UIApplicationDidBecomeActiveNotification, this);
    }
    else
    {
        m_Delegate.applicationWillResignActive();
        center.Post(UIApplicationWillResignActiveNotification, this);
    }
}

void HostApplication::Terminate(const char* reason)
{
    if (m_Terminated)
        return;
    // Set first, so a delegate that calls Terminate again does not run the shutdown twice.
    m_Terminated = true;
    if (reason != nullptr && m_EndReason.empty())
        m_EndReason = reason;
    m_Delegate.applicationWillTerminate();
    NotificationCenter::Default().Post(UIApplicationWillTerminateNotification, this);
    // Keeps an earlier status: after RequestExit(1) a Terminate still tells the delegate, but the
    // run ends with 1.
    RequestExit(0);
}

void HostApplication::MemoryWarning()
{
    m_Delegate.applicationDidReceiveMemoryWarning();
    NotificationCenter::Default().Post(UIApplicationDidReceiveMemoryWarningNotification, this);
}

void HostApplication::RequestExit(int status, const char* reason)
{
    if (m_ExitRequested)
        return;
    if (reason != nullptr && m_EndReason.empty())
        m_EndReason = reason;
    m_ExitRequested = true;
    m_ExitStatus = status;
}

int HostApplication::Run()
{
    // A refused launch ends with 1, unless the delegate asked for an exit itself; then its status
    // counts.
    if (!m_Delegate.didFinishLaunchingWithOptions(m_LaunchOptions) || m_ExitRequested)
        return m_ExitRequested ? m_ExitStatus : 1;
    NotificationCenter::Default().Post(UIApplicationDidFinishLaunchingNotification, this);
    SetActive(true);
    while (!m_ExitRequested)
    {
        RunPendingTurnWork();
        PumpWebTransport();
        // Checked before the wait, so a limit of 0 ends the run without a refresh. No reason is
        // given, which leaves EndReason empty for a run that used up its frames.
        if (!m_ExitRequested && FramesLeft() == 0)
            Terminate();
        if (m_ExitRequested)
            break;
        m_Host.WaitForNextRefresh();
        // Input handled during the wait may have ended the run; no further frame may start then.
        if (m_ExitRequested)
            break;
        // An application that is not in front gets no motion updates: the
        // samples would pile up, unread, for the first frame after it
        // comes back.
        if (m_Active)
            HostInput::ReportMotion();
        // Comes after the motion report, so that frames started here can use this refresh's
        // sample.
        RefreshDisplayLinks();
    }
    ClearPendingTurnWork();
    // Walks a copy, because Invalidate erases from the list itself.
    for (DisplayLink* link : std::vector<DisplayLink*>(gDisplayLinks))
        link->Invalidate();
    return m_ExitStatus;
}

long HostApplication::FramesLeft() const
{
    if (m_FrameLimit < 0)
        return std::numeric_limits<long>::max();
    // Never negative: a limit of 100 after 103 frames gives 0, which Run tests for.
    return std::max(0L, m_FrameLimit - GetFramesRun());
}

long FramesLeftInRun() { return gShared != nullptr ? gShared->FramesLeft() : std::numeric_limits<long>::max(); }

void RequestApplicationExit(int status, const char* reason)
{
    if (gShared != nullptr)
        gShared->RequestExit(status, reason);
}

void AddWindowSubview(HostView& view)
{
    // A second entry would give the view two touch sources.
    if (IsWindowSubview(view))
        return;
    gSubviews.push_back({&view, std::make_unique<TouchEventSource>(view)});
}

void RemoveWindowSubview(const HostView& view)
{
    for (auto it = gSubviews.begin(); it != gSubviews.end(); ++it)
        if (it->view == &view)
        {
            TouchEventSource* source = it->touches.get();
            // Pointers that began on this view lose their entries before the source can be freed,
            // so TargetOf cannot return it afterwards.
            gPointerTargets.erase(std::remove_if(gPointerTargets.begin(), gPointerTargets.end(),
                                                 [source](const auto& target) { return target.second == source; }),
                                  gPointerTargets.end());
            // The source may be running the very handler that removes its view. It is then kept
            // aside until the outermost delivery ends; otherwise the erase below frees it.
            if (gDelivering > 0)
                gRetiredSources.push_back(std::move(it->touches));
            gSubviews.erase(it);
            return;
        }
}

bool IsWindowSubview(const HostView& view)
{
    return std::any_of(gSubviews.begin(), gSubviews.end(),
                       [&view](const WindowSubview& subview) { return subview.view == &view; });
}

namespace
{
// The topmost view over the window that takes keys, if any.
const HostView* KeyboardFocusView()
{
    for (auto it = gSubviews.rbegin(); it != gSubviews.rend(); ++it)
        if (it->view->KeyHandlerOf())
            return it->view;
    return nullptr;
}
}  // namespace

namespace HostInput
{
void PointerPress(int pointer, Vector2f location, int tapCount)
{
    TouchEventSource* target = &GameViewTouches();
    Vector2f inView = location;
    for (auto it = gSubviews.rbegin(); it != gSubviews.rend(); ++it)
    {
        const HostView& view = *it->view;
        // The left and top edges belong to the view, the right and bottom ones do not: with X 100
        // and width 50, 100 hits and 150 misses. Views side by side thus never share a point.
        if (location.x >= view.X() && location.x < view.X() + view.Width() && location.y >= view.Y() &&
            location.y < view.Y() + view.Height())
        {
            target = it->touches.get();
            inView = Vector2f(location.x - view.X(), location.y - view.Y());
            break;
        }
    }
    // Drops an entry left by an earlier touch of this pointer that was never released; TargetOf
    // would find that one first.
    TargetOf(pointer, true);
    if (target != &GameViewTouches())
        gPointerTargets.emplace_back(pointer, target);
    // The entry is stored before this delivery, so a handler that removes its view also removes
    // the entry.
    DeliverThrough(target, [&](TouchEventSource& source) { source.Press(pointer, inView, Now(), tapCount); });
}

bool FinishOnScreenTyping()
{
    KeyboardDelegate* keyboard = KeyboardDelegate::InstancePtr();
    if (keyboard == nullptr || !keyboard->isInputViewStillEditing())
        return false;
    Key("return", true);
    return true;
}

namespace
{
Vector2f InViewOf(const TouchEventSource* source, Vector2f location)
{
    for (const WindowSubview& subview : gSubviews)
        if (subview.touches.get() == source)
            return Vector2f(location.x - subview.view->X(), location.y - subview.view->Y());
    // The game view gets the location unchanged, in window coordinates.
    return location;
}
}  // namespace

void PointerMove(int pointer, Vector2f location)
{
    TouchEventSource* target = TargetOf(pointer, false);
    DeliverThrough(target, [&](TouchEventSource& source) { source.Move(pointer, InViewOf(target, location), Now()); });
}

void PointerRelease(int pointer, Vector2f location)
{
    TouchEventSource* target = TargetOf(pointer, true);
    const Vector2f inView = InViewOf(target, location);
    DeliverThrough(target, [&](TouchEventSource& source) { source.Release(pointer, inView, Now()); });
}

void PointerCancel(int pointer)
{
    TouchEventSource* target = TargetOf(pointer, true);
    DeliverThrough(target, [&](TouchEventSource& source) { source.Cancel(pointer, Now()); });
}

void CancelAllPointers()
{
    gPointerTargets.clear();
    for (size_t i = 0; i < gSubviews.size(); ++i)
        DeliverThrough(gSubviews[i].touches.get(), [](TouchEventSource& source) { source.CancelAll(Now()); });
    DeliverThrough(&GameViewTouches(), [](TouchEventSource& source) { source.CancelAll(Now()); });
}

void Key(const std::string& name, bool down)
{
    // A view that takes keys gets presses and releases alike, and neither the tilt nor the
    // on-screen keyboard sees them.
    if (const HostView* focused = KeyboardFocusView())
    {
        // The handler may take its view off the window.
        const HostView::KeyHandler handler = focused->KeyHandlerOf();
        handler(name, down);
        return;
    }
    const int pressed = down ? 1 : 0;
    if (name == "left")
        gTilt.left = pressed;
    else if (name == "right")
        gTilt.right = pressed;
    else if (name == "up")
        gTilt.up = pressed;
    else if (name == "down")
        gTilt.down = pressed;
    KeyboardDelegate* keyboard = KeyboardDelegate::InstancePtr();
    // Releases matter only to the tilt above; the keyboard acts on presses.
    if (!down || keyboard == nullptr || !keyboard->isInputViewStillEditing())
        return;
    if (name == "return")
    {
        // Return ends multiline editing directly, while a single-line field goes through its own
        // return handling.
        if (keyboard->IsMultiline())
            keyboard->textInputDone();
        else
            keyboard->textFieldShouldReturn();
    }
    else if (name == "escape")
        keyboard->textInputCancel();
    else if (name == "backspace")
        keyboard->DeleteBackward();
}

void Text(const std::string& utf8)
{
    if (const HostView* focused = KeyboardFocusView())
    {
        const HostView::TextHandler handler = focused->TextHandlerOf();
        // Text for a focused view without a text handler is dropped, not passed on to the
        // keyboard.
        if (handler)
            handler(utf8);
        return;
    }
    if (KeyboardDelegate* keyboard = KeyboardDelegate::InstancePtr())
        keyboard->InsertText(utf8);
}

// A held arrow key overrides this until it is released, and then this value applies again.
void Tilt(const Vector3f& gravity) { gTilt.rest = gravity; }

void ReportMotion()
{
    if (HostMotionManager* manager = GetHostMotionManager())
    {
        DeviceMotion motion;
        motion.gravity = CurrentGravity();
        manager->ReportMotion(motion);
        // The device counts as otherwise at rest, so its acceleration is gravity alone.
        manager->ReportAcceleration(motion.gravity, Now());
    }
}

void Reset()
{
    CancelAllPointers();
    gTilt = TiltState();
}
}  // namespace HostInput

int GetFramesRun() { return gFramesRun; }
void CountFrameRun() { ++gFramesRun; }
int GetFramesSkipped() { return gFramesSkipped; }
void CountFrameSkipped() { ++gFramesSkipped; }
// Three frames run and two skipped give 5, so script time goes on while the engine is paused.
int GetScriptFrame() { return gFramesRun + gFramesSkipped; }
void ResetFramesRun()
{
    gFramesRun = 0;
    gFramesSkipped = 0;
}
