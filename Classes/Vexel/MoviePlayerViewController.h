// The full-screen movie player of this host, in the roles of the
// platform's movie classes: a movie player controller that plays a movie
// URL in its view with a background colour, a control style and a scaling
// mode, posts when playback finished (its end, or a movie that cannot be
// played) and when the user left full screen, and stops on request; and a
// view controller around it that is presented over the root view
// controller, shown over the game's frame (the application controller
// draws it while it is presented) and dismissed again, its view
// disappearing on the next turn.
//
// Controls: without a control style there are none; with one, a tap on the
// movie shows them (a bar at the bottom with the play/pause button, its
// sign the play sign while paused and the pause sign while playing; the
// full-screen style adds a bar at the top with the "Done" button, which
// leaves full screen) and another tap, or three seconds, hides them. The
// time played and the time left ("-m:ss") are on the top bar, or on the
// bottom one when there is no top bar. The labels come from the bundle's
// picture of them (MovieControlsSheet.h); without it the bars and buttons
// are shown unlabelled. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Classes/Vexel/CVTextureCache.h"
#include "Classes/Vexel/MovieDrawing.h"
#include "Classes/Vexel/VideoPlayer.h"

enum MovieControlStyle
{
    MPMovieControlStyleNone = 0,
    MPMovieControlStyleEmbedded = 1,
    MPMovieControlStyleFullscreen = 2,
    MPMovieControlStyleDefault = MPMovieControlStyleEmbedded,
};

// Why playback finished (the notification's user info).
enum MovieFinishReason
{
    MPMovieFinishReasonPlaybackEnded = 0,
    MPMovieFinishReasonPlaybackError = 1,
    MPMovieFinishReasonUserExited = 2,
};

// A time as the controls show it: "m:ss", or "h:mm:ss" from an hour; a
// time that is no number or below zero is 0.
std::string MovieTimeText(double seconds);

extern const char* const MPMoviePlayerPlaybackDidFinishNotification;
extern const char* const MPMoviePlayerDidExitFullscreenNotification;

class MoviePlayerController
{
public:
    explicit MoviePlayerController(const std::string& url);
    ~MoviePlayerController();
    MoviePlayerController(const MoviePlayerController&) = delete;
    MoviePlayerController& operator=(const MoviePlayerController&) = delete;

    // The colour behind the picture (r, g, b, a).
    void setBackgroundColor(const float color[4]);
    const float* backgroundColor() const { return m_Background; }
    void setControlStyle(int style) { m_ControlStyle = style; }
    int controlStyle() const { return m_ControlStyle; }
    void setScalingMode(int mode) { m_ScalingMode = mode; }
    int scalingMode() const { return m_ScalingMode; }

    // Plays as soon as the movie is loaded.
    void play();
    void pause();
    // Stops and goes back to the start; posts nothing.
    void stop();
    bool isPlaying() const;
    // The movie's time, seconds.
    double currentPlaybackTime() const;

    VideoPlayerView& view() { return m_View; }
    // The frame's picture, background and controls into the display's
    // colour buffer, shown; view size in the buffer's pixels.
    void Draw(VexelDisplaySurfaceGLES& surface);
    // A tap at a point of the view (points): the controls.
    void Tap(float x, float y);
    bool ControlsShown() const;
    // Where the controls are, in the view's points (empty when hidden).
    MovieRect DoneButton() const;
    MovieRect PlayPauseButton() const;
    MovieRect ElapsedTimeLabel() const;
    MovieRect RemainingTimeLabel() const;
    // The time played ("m:ss", "h:mm:ss" from an hour) and the time left
    // (the same with a minus before it).
    std::string ElapsedTimeText() const;
    std::string RemainingTimeText() const;

private:
    void Loaded();
    void PostFinished(int reason);
    std::vector<MovieOverlay> Controls(float scale) const;
    // The time texts' labels, each glyph's rectangle from its left end.
    static std::vector<MovieOverlay> TextLabels(const std::string& text, float left, float top);
    static float TextWidth(const std::string& text);

    std::shared_ptr<MovieAsset> m_Asset;
    std::shared_ptr<MoviePlayerItem> m_Item;
    std::shared_ptr<MediaPlayer> m_Player;
    VideoPlayerView m_View;
    float m_Background[4] = {0, 0, 0, 1};
    int m_ControlStyle = MPMovieControlStyleDefault;
    int m_ScalingMode = MPMovieScalingModeAspectFit;
    bool m_PlayWanted = false;
    bool m_Finished = false;
    double m_ControlsUntil = -1;
    int m_ItemObserver = 0;
    CMVideoSampling m_Sampling;
    bool m_SamplingMade = false;
    double m_SampledTime = -1;
    MovieDrawer m_Drawer;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

class MoviePlayerViewController
{
public:
    explicit MoviePlayerViewController(const std::string& url);
    virtual ~MoviePlayerViewController();
    MoviePlayerViewController(const MoviePlayerViewController&) = delete;
    MoviePlayerViewController& operator=(const MoviePlayerViewController&) = delete;

    MoviePlayerController* moviePlayer() { return m_Player.get(); }
    HostView& view() { return m_Player->view(); }

    virtual void viewDidAppear();
    virtual void viewDidDisappear();
    virtual void willRotateToInterfaceOrientation(int orientation);
    virtual void didRotateFromInterfaceOrientation(int orientation);
    // A touch began on the movie.
    virtual void touchesBegan(const std::vector<PlatformTouch>& touches);

protected:
    std::unique_ptr<MoviePlayerController> m_Player;
};
