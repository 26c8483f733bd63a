// The full-screen movie's context, its cancel view and its view controller
// (see MoviePlayerContext.h).
#include "Classes/Vexel/MoviePlayerContext.h"

#include <algorithm>

#include "Classes/IPlayerLayer.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/VexelView.h"
#include "Classes/Vexel/MoviePresentation.h"
#include "Classes/VexelAppController.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/NotificationCenter.h"
#include "Runtime/Misc/Player.h"

namespace
{
bool gPlaying = false;
MoviePlayerContext* gCurrent = nullptr;
bool gStatusBarHidden = false;
bool gViewControllerInitialized = false;

// The contexts alive: each stays until it has finished and its scheduled
// start has run, then goes on a later turn (never inside its own call).
struct Kept
{
    std::unique_ptr<MoviePlayerContext> context;
    bool startRan = false;
};
// Never destroyed: a context alive at the process's end is not torn down
// after the run loop and the presentation it would use are gone.
std::vector<Kept>& gKept = *new std::vector<Kept>();
// Cancel views taken off while their own touch may still be delivered.
std::vector<std::unique_ptr<CancelMovieView>>& gRetiredViews = *new std::vector<std::unique_ptr<CancelMovieView>>();

Kept* KeptOf(const MoviePlayerContext* context)
{
    for (Kept& kept : gKept)
        if (kept.context.get() == context)
            return &kept;
    return nullptr;
}

void ReleaseIfDone(MoviePlayerContext* context)
{
    Kept* kept = KeptOf(context);
    if (kept == nullptr || !kept->startRan || context->movieController() != nullptr)
        return;
    PerformOnNextTurn([context] {
        gKept.erase(std::remove_if(gKept.begin(), gKept.end(),
                                   [context](const Kept& each) { return each.context.get() == context; }),
                    gKept.end());
    });
}

// What the application's settings say of the status bar after a movie:
// this host's application has no settings entry "UIStatusBarHidden", so
// it is shown.
bool StatusBarHiddenInSettings() { return false; }
}  // namespace

bool IsStatusBarHidden() { return gStatusBarHidden; }

// ---- the cancel view ---------------------------------------------------------------

CancelMovieView::CancelMovieView(float x, float y, float width, float height) : HostView(x, y, width, height)
{
    SetTouchHandler([this](int phase, const std::vector<PlatformTouch>&, const std::vector<PlatformTouch>&) {
        if (phase == 3)
            touchesEnded();
    });
}

void CancelMovieView::touchesEnded()
{
    RemoveWindowSubview(*this);
    if (moviePlayerContext != nullptr)
        moviePlayerContext->stop();
}

// ---- the view controller -------------------------------------------------------------

void VexelVideoViewController::Initialize() { gViewControllerInitialized = true; }

bool VexelVideoViewController::IsInitialized() { return gViewControllerInitialized; }

int VexelVideoViewController::supportedInterfaceOrientations() const
{
    return SupportedInterfaceOrientations_DefaultImpl();
}

void VexelVideoViewController::viewDidDisappear()
{
    MoviePlayerViewController::viewDidDisappear();
    // The engine resumes, and writes its preferences out.
    PlayerLayer().VexelPause(false);
}

void VexelVideoViewController::willRotateToInterfaceOrientation(int orientation)
{
    if (VexelAppController* app = GetAppControllerPtr())
        if (app->vexelView() != nullptr)
            app->vexelView()->willRotateTo(orientation);
}

void VexelVideoViewController::didRotateFromInterfaceOrientation(int)
{
    VexelAppController* app = GetAppControllerPtr();
    if (app == nullptr || app->vexelView() == nullptr)
        return;
    app->vexelView()->layoutSubviews(app->mainScreen().width, app->mainScreen().height);
    app->vexelView()->didRotate();
}

void VexelVideoViewController::touchesBegan(const std::vector<PlatformTouch>&)
{
    // This host has no pinch recognizers to switch off on a movie's touch.
}

// ---- the context ----------------------------------------------------------------------

MoviePlayerContext* MoviePlayerContext::initAndPlay(const std::string& url, ColorRGBAf backgroundColor,
                                                    int movieControlMode, int scalingMode, bool cancelOnTouch)
{
    gKept.push_back({std::unique_ptr<MoviePlayerContext>(new MoviePlayerContext()), false});
    MoviePlayerContext* context = gKept.back().context.get();
    gPlaying = true;
    gCurrent = context;
    // The engine stops at once: sound and time, and the scripts hear of it.
    SetPlayerPause(kPlayerPaused);
    context->m_MovieController.reset();
    context->m_MoviePlayer = nullptr;
    context->m_AuxView.reset();
    context->m_BackgroundColor = backgroundColor;
    context->m_MovieControlMode = movieControlMode;
    context->m_ScalingMode = scalingMode;
    context->m_CancelOnTouch = cancelOnTouch;
    PerformOnNextTurn([context, url] {
        Kept* kept = KeptOf(context);
        if (kept == nullptr)
            return;
        kept->startRan = true;
        context->actuallyStartTheMovie(url);
        ReleaseIfDone(context);
    });
    return context;
}

MoviePlayerContext::~MoviePlayerContext()
{
    if (m_MovieController)
        finish();
    stopObserving();
    if (gCurrent == this)
        gCurrent = nullptr;
}

void MoviePlayerContext::actuallyStartTheMovie(const std::string& url)
{
    VexelAppController* app = GetAppControllerPtr();
    if (app == nullptr || app->rootViewController() == nullptr)
        return;
    VexelVideoViewController::Initialize();
    m_MovieController = std::make_shared<VexelVideoViewController>(url);
    m_MoviePlayer = m_MovieController->moviePlayer();
    if (m_MoviePlayer == nullptr)
        return;
    const float color[4] = {m_BackgroundColor.r, m_BackgroundColor.g, m_BackgroundColor.b, m_BackgroundColor.a};
    m_MoviePlayer->setBackgroundColor(color);
    m_MoviePlayer->setControlStyle(m_MovieControlMode);
    m_MoviePlayer->setScalingMode(m_ScalingMode);
    const MoviePlayerController* player = m_MoviePlayer;
    auto finished = [this, player](const Notification& notification) {
        if (notification.object == player)
            moviePlayBackDidFinish();
    };
    NotificationCenter::Default().AddObserver(this, MPMoviePlayerPlaybackDidFinishNotification, finished);
    NotificationCenter::Default().AddObserver(this, MPMoviePlayerDidExitFullscreenNotification, finished);
    if (GetSystemVersionFlags().ios60orNewer)
        NotificationCenter::Default().AddObserver(this, AVAudioSessionRouteChangeNotification,
                                                  [this](const Notification&) { audioRouteChanged(); });
    app->rootViewController()->presentMoviePlayerViewControllerAnimated(m_MovieController);
    // The movie view controller plays its movie as soon as it can.
    m_MoviePlayer->play();
    if (m_CancelOnTouch)
    {
        m_AuxView = std::make_unique<CancelMovieView>(0, 0, app->mainScreen().width, app->mainScreen().height);
        m_AuxView->moviePlayerContext = this;
        AddWindowSubview(*m_AuxView);
    }
}

void MoviePlayerContext::stopObserving() { NotificationCenter::Default().RemoveObserver(this); }

void MoviePlayerContext::stop() { finish(); }

void MoviePlayerContext::finish()
{
    if (gCurrent == this)
        gCurrent = nullptr;
    if (m_AuxView)
    {
        RemoveWindowSubview(*m_AuxView);
        m_AuxView->moviePlayerContext = nullptr;
        // Its own touch may be what ends the movie: it goes on a later turn.
        gRetiredViews.push_back(std::move(m_AuxView));
        PerformOnNextTurn([] { gRetiredViews.clear(); });
    }
    if (m_MoviePlayer != nullptr)
    {
        m_MoviePlayer->pause();
        m_MoviePlayer->stop();
        stopObserving();
        m_MoviePlayer = nullptr;
    }
    if (m_MovieController)
    {
        if (VexelAppController* app = GetAppControllerPtr())
            if (app->rootViewController() != nullptr)
                app->rootViewController()->dismissMoviePlayerViewControllerAnimated();
        m_MovieController.reset();
    }
    gPlaying = false;
    ReleaseIfDone(this);
}

void MoviePlayerContext::moviePlayBackDidFinish()
{
    finish();
    gStatusBarHidden = StatusBarHiddenInSettings();
}

void MoviePlayerContext::audioRouteChanged()
{
    if (m_MoviePlayer != nullptr)
        m_MoviePlayer->play();
}

bool MoviePlayerContext::isPlaying() { return gPlaying; }

MoviePlayerContext* MoviePlayerContext::currentPlayingContext() { return gCurrent; }

extern "C" void VexelStopVideoIfPlaying()
{
    if (MoviePlayerContext* context = MoviePlayerContext::currentPlayingContext())
        context->stop();
}
