// A full-screen movie over the game: one context runs one movie. It
// records the settings (background colour, control style, scaling mode,
// whether a touch cancels), pauses the engine at once, presents the movie
// view controller over the root view controller on the next turn of the
// main run loop (with, when asked, a transparent view over the window that
// a touch ends the movie through), and tears everything down when the movie
// ends, the user leaves it, a touch cancels it or the application asks it
// to stop. The engine resumes when the movie's view has disappeared.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/Vexel/MoviePlayerViewController.h"
#include "Platform/Host/HostView.h"
#include "Runtime/Math/Color.h"

class MoviePlayerContext;

// A clear view over the window: a touch that ends on it stops the movie.
class CancelMovieView : public HostView
{
public:
    CancelMovieView(float x, float y, float width, float height);
    void touchesEnded();
    MoviePlayerContext* moviePlayerContext = nullptr;
};

// The movie view controller of the full-screen movie: it rotates the game
// view behind it with the device, keeps pinches off the movie and gives
// the engine back once its view has gone.
class VexelVideoViewController : public MoviePlayerViewController
{
public:
    using MoviePlayerViewController::MoviePlayerViewController;
    // Once per process: the default orientation support of the root view
    // controllers.
    static void Initialize();
    static bool IsInitialized();
    int supportedInterfaceOrientations() const;

    void viewDidDisappear() override;
    void willRotateToInterfaceOrientation(int orientation) override;
    void didRotateFromInterfaceOrientation(int orientation) override;
    void touchesBegan(const std::vector<PlatformTouch>& touches) override;
};

class MoviePlayerContext
{
public:
    // Starts a movie; the context stays alive (the process keeps it) until
    // it has finished.
    static MoviePlayerContext* initAndPlay(const std::string& url, ColorRGBAf backgroundColor, int movieControlMode,
                                           int scalingMode, bool cancelOnTouch);
    ~MoviePlayerContext();
    MoviePlayerContext(const MoviePlayerContext&) = delete;
    MoviePlayerContext& operator=(const MoviePlayerContext&) = delete;

    void stop();
    void finish();
    static bool isPlaying();
    static MoviePlayerContext* currentPlayingContext();

    void moviePlayBackDidFinish();
    void audioRouteChanged();
    void moviePreloadDidFinish() {}

    MoviePlayerController* moviePlayer() const { return m_MoviePlayer; }
    VexelVideoViewController* movieController() const { return m_MovieController.get(); }
    CancelMovieView* auxView() const { return m_AuxView.get(); }
    int movieControlMode() const { return m_MovieControlMode; }
    int scalingMode() const { return m_ScalingMode; }
    const ColorRGBAf& backgroundColor() const { return m_BackgroundColor; }
    bool cancelOnTouch() const { return m_CancelOnTouch; }

private:
    MoviePlayerContext() = default;
    void actuallyStartTheMovie(const std::string& url);
    void stopObserving();

    MoviePlayerController* m_MoviePlayer = nullptr;
    std::shared_ptr<VexelVideoViewController> m_MovieController;
    std::unique_ptr<CancelMovieView> m_AuxView;
    int m_MovieControlMode = 0;
    ColorRGBAf m_BackgroundColor{0, 0, 0, 1};
    int m_ScalingMode = 0;
    bool m_CancelOnTouch = false;
};

extern "C" void VexelStopVideoIfPlaying();

// The status bar as the application's settings want it after a movie
// (this host draws none: the wish is kept).
bool IsStatusBarHidden();
