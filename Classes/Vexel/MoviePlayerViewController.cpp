// The full-screen movie player controller and its view controller (see
// MoviePlayerViewController.h), and the presentation of one over the root
// view controller.
#include "Classes/Vexel/MoviePlayerViewController.h"

#include <cmath>

#include "Classes/Vexel/DisplayManager.h"
#include "Classes/Vexel/MoviePresentation.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/NotificationCenter.h"

const char* const MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const MPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";

namespace
{
// How long the controls stay after the tap that showed them.
constexpr double kControlsSeconds = 3.0;
// The bars and buttons, in points.
constexpr float kBarHeight = 44;
constexpr float kButtonWidth = 60, kButtonHeight = 32;

double Now()
{
    HostApplication* application = HostApplication::Shared();
    return application != nullptr ? application->Host().Now() : 0;
}
}  // namespace

// ---- the movie player controller -------------------------------------------------

MoviePlayerController::MoviePlayerController(const std::string& url)
{
    m_Asset = MovieAsset::AssetWithURL(url);
    std::weak_ptr<bool> alive = m_Alive;
    if (!m_Asset)
    {
        // No movie can be named by the text: it finishes at once, on the
        // next turn, when its observers are there.
        PerformOnNextTurn([this, alive] {
            if (!alive.expired())
                PostFinished(MPMovieFinishReasonPlaybackError);
        });
        return;
    }
    m_Asset->LoadValuesAsynchronouslyForKeys({"tracks", "playable"}, [this, alive] {
        PerformOnMainThread([this, alive] {
            if (!alive.expired())
                Loaded();
        });
    });
}

MoviePlayerController::~MoviePlayerController()
{
    *m_Alive = false;
    NotificationCenter::Default().RemoveObserver(this);
    if (m_Item)
        m_Item->RemoveStatusObserver(m_ItemObserver);
    m_View.setPlayer(nullptr);
    if (m_SamplingMade)
        CMVideoSampling_Uninitialize(&m_Sampling);
}

void MoviePlayerController::setBackgroundColor(const float color[4])
{
    for (int i = 0; i < 4; ++i)
        m_Background[i] = std::isfinite(color[i]) ? color[i] : 0;
}

void MoviePlayerController::Loaded()
{
    std::string error;
    if (m_Asset->StatusOfValueForKey("playable", &error) != kAssetKeyLoaded || !m_Asset->IsPlayable())
    {
        PostFinished(MPMovieFinishReasonPlaybackError);
        return;
    }
    m_Item = MoviePlayerItem::PlayerItemWithAsset(m_Asset);
    m_Player = MediaPlayer::PlayerWithPlayerItem(m_Item);
    m_Player->SetAllowsExternalPlayback(false);
    m_View.setPlayer(m_Player);
    const MoviePlayerItem* item = m_Item.get();
    NotificationCenter::Default().AddObserver(this, AVPlayerItemDidPlayToEndTimeNotification,
                                              [this, item](const Notification& notification) {
                                                  if (notification.object == item)
                                                      PostFinished(MPMovieFinishReasonPlaybackEnded);
                                              });
    std::weak_ptr<bool> alive = m_Alive;
    m_ItemObserver = m_Item->AddStatusObserver(
        [this, alive](int status) {
            if (alive.expired())
                return;
            if (status == kPlayerItemStatusFailed)
                PostFinished(MPMovieFinishReasonPlaybackError);
            else if (status == kPlayerItemStatusReadyToPlay && m_PlayWanted)
                m_Player->Play();
        },
        false);
}

void MoviePlayerController::PostFinished(int reason)
{
    if (m_Finished)
        return;
    m_Finished = true;
    if (m_Player)
        m_Player->Pause();
    NotificationCenter::Default().Post(MPMoviePlayerPlaybackDidFinishNotification, this, reason);
}

void MoviePlayerController::play()
{
    m_PlayWanted = true;
    if (m_Item && m_Item->Status() == kPlayerItemStatusReadyToPlay && !m_Finished)
        m_Player->Play();
}

void MoviePlayerController::pause()
{
    if (m_Player)
        m_Player->Pause();
}

void MoviePlayerController::stop()
{
    m_PlayWanted = false;
    if (m_Player)
    {
        m_Player->Pause();
        m_Player->SeekToTime(0);
    }
}

bool MoviePlayerController::isPlaying() const { return m_Player && m_Player->Rate() != 0; }

double MoviePlayerController::currentPlaybackTime() const { return m_Player ? m_Player->CurrentTime() : 0; }

bool MoviePlayerController::ControlsShown() const
{
    return m_ControlStyle != MPMovieControlStyleNone && Now() < m_ControlsUntil;
}

MovieRect MoviePlayerController::DoneButton() const
{
    if (!ControlsShown() || m_ControlStyle != MPMovieControlStyleFullscreen)
        return MovieRect();
    return MovieRect{8, (kBarHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight};
}

MovieRect MoviePlayerController::PlayPauseButton() const
{
    if (!ControlsShown())
        return MovieRect();
    const float width = m_View.Width(), height = m_View.Height();
    return MovieRect{(width - kButtonWidth) / 2, height - kBarHeight + (kBarHeight - kButtonHeight) / 2,
                     kButtonWidth, kButtonHeight};
}

void MoviePlayerController::Tap(float x, float y)
{
    if (m_ControlStyle == MPMovieControlStyleNone)
        return;
    if (!ControlsShown())
    {
        m_ControlsUntil = Now() + kControlsSeconds;
        return;
    }
    if (DoneButton().Contains(x, y))
    {
        m_ControlsUntil = -1;
        NotificationCenter::Default().Post(MPMoviePlayerDidExitFullscreenNotification, this);
        return;
    }
    if (PlayPauseButton().Contains(x, y))
    {
        if (isPlaying())
            pause();
        else
            play();
        m_ControlsUntil = Now() + kControlsSeconds;
        return;
    }
    m_ControlsUntil = -1;
}

std::vector<MovieOverlay> MoviePlayerController::Controls(float scale) const
{
    std::vector<MovieOverlay> overlays;
    if (!ControlsShown())
        return overlays;
    auto scaled = [scale](const MovieRect& r) { return MovieRect{r.x * scale, r.y * scale, r.width * scale, r.height * scale}; };
    const float width = m_View.Width(), height = m_View.Height();
    const MovieOverlay bottom = {scaled({0, height - kBarHeight, width, kBarHeight}), {0, 0, 0, 0.6f}};
    overlays.push_back(bottom);
    overlays.push_back({scaled(PlayPauseButton()), {1, 1, 1, 0.8f}});
    if (m_ControlStyle == MPMovieControlStyleFullscreen)
    {
        overlays.push_back({scaled({0, 0, width, kBarHeight}), {0, 0, 0, 0.6f}});
        overlays.push_back({scaled(DoneButton()), {1, 1, 1, 0.8f}});
    }
    return overlays;
}

void MoviePlayerController::Draw(VexelDisplaySurfaceGLES& surface)
{
    unsigned texture = 0;
    MovieRect picture;
    const float scale = m_View.Width() > 0 ? float(surface.systemWidth) / m_View.Width() : 1;
    if (m_Player)
        if (const MediaKit::VideoFrame* frame = m_Player->CurrentPicture())
        {
            if (!m_SamplingMade)
            {
                CMVideoSampling_Initialize(&m_Sampling);
                m_SamplingMade = true;
            }
            if (frame->time != m_SampledTime)
            {
                // The player keeps its picture: the buffer takes a copy.
                std::vector<uint8_t> pixels = frame->pixels;
                CVPixelBuffer* image =
                    CVPixelBufferCreateWithPixels(unsigned(frame->width), unsigned(frame->height), std::move(pixels));
                CMSampleBuffer* sample = CMSampleBufferCreateForImageBuffer(image, frame->time);
                CMVideoSampling_SampleBuffer(&m_Sampling, sample, nullptr, nullptr);
                CVRelease(sample);
                CVRelease(image);
                m_SampledTime = frame->time;
            }
            texture = unsigned(CMVideoSampling_LastSampledTexture(&m_Sampling));
            picture = PlaceMovie(m_ScalingMode, float(frame->width), float(frame->height), float(surface.systemWidth),
                                 float(surface.systemHeight));
        }
    m_Drawer.Draw(surface, m_Background, texture, picture, Controls(scale));
}

// ---- the view controller -------------------------------------------------------------

MoviePlayerViewController::MoviePlayerViewController(const std::string& url)
    : m_Player(std::make_unique<MoviePlayerController>(url))
{
    m_Player->setControlStyle(MPMovieControlStyleFullscreen);
    // The view's touches reach the controller: a begin, and a tap at the end.
    m_Player->view().SetTouchHandler([this](int phase, const std::vector<PlatformTouch>& changed,
                                            const std::vector<PlatformTouch>&) {
        if (phase == 0)
            touchesBegan(changed);
        else if (phase == 3 && !changed.empty())
            m_Player->Tap(changed[0].location.x, changed[0].location.y);
    });
}

MoviePlayerViewController::~MoviePlayerViewController()
{
    RemoveWindowSubview(m_Player->view());
    m_Player->view().SetTouchHandler(nullptr);
}

void MoviePlayerViewController::viewDidAppear() {}
void MoviePlayerViewController::viewDidDisappear() {}
void MoviePlayerViewController::willRotateToInterfaceOrientation(int) {}
void MoviePlayerViewController::didRotateFromInterfaceOrientation(int) {}
void MoviePlayerViewController::touchesBegan(const std::vector<PlatformTouch>&) {}
