// The full-screen movie player controller and its view controller (see
// MoviePlayerViewController.h), and the presentation of one over the root
// view controller.
#include "Classes/Vexel/MoviePlayerViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Classes/UI/BundleImage.h"
#include "Classes/Vexel/DisplayManager.h"
#include "Classes/Vexel/MovieControlsSheet.h"
#include "Classes/Vexel/MoviePresentation.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/NotificationCenter.h"

// Plays one movie URL full screen: the controller loads the asset, builds an item and a player
// from it, and reports the end or an error by notification. A play() that comes before the movie
// is ready is remembered and carried out when the item reports ready. Each drawn frame takes the
// player's current picture, samples it when its time has changed, and passes it to the drawer with
// the control overlays. Taps are tested against the same rectangles the overlays are built from,
// so both follow one layout. The view controller owns the player and feeds it the view's touches.
const char* const MPMoviePlayerPlaybackDidFinishNotification = "MPMoviePlayerPlaybackDidFinishNotification";
const char* const MPMoviePlayerDidExitFullscreenNotification = "MPMoviePlayerDidExitFullscreenNotification";

namespace
{
// How long the controls stay after the tap that showed them.
constexpr double kControlsSeconds = 3.0;
// The bars and buttons, in points; labels are at half the label picture's
// pixels.
constexpr float kBarHeight = 44;
constexpr float kButtonWidth = 60, kButtonHeight = 32;
constexpr float kLabelScale = 0.5f;
constexpr float kLabelHeight = moviecontrols::kCellHeight * kLabelScale;
constexpr float kTimeMargin = 10;

float LabelWidth(int label) { return float(moviecontrols::CellOf(label).width) * kLabelScale; }

// Digits map by offset, so the ten digit labels must be consecutive: '7' gives kDigit0 + 7.
// Anything but a digit or a colon becomes the minus sign, which is enough for the time texts made
// here.
int GlyphLabel(char c)
{
    if (c >= '0' && c <= '9')
        return moviecontrols::kDigit0 + (c - '0');
    return c == ':' ? moviecontrols::kColon : moviecontrols::kMinus;
}

// A label centred in a rectangle.
MovieRect Centred(const MovieRect& around, float width, float height)
{
    // A label 20 wide in a button 60 wide at x 8 starts at 8 + (60 - 20) / 2 = 28. One larger than
    // the rectangle sticks out equally on both sides.
    return MovieRect{around.x + (around.width - width) / 2, around.y + (around.height - height) / 2, width, height};
}

// Without an application the time is 0, which is still later than the -1 that marks hidden
// controls.
double Now()
{
    HostApplication* application = HostApplication::Shared();
    return application != nullptr ? application->Host().Now() : 0;
}
}  // namespace

std::string MovieTimeText(double seconds)
{
    // The finite test comes before the cast because converting NaN or infinity to long is
    // undefined. Fractions are cut off, so 59.9 shows as 0:59, and the cap of 359999 is 99:59:59.
    const long total = std::isfinite(seconds) && seconds > 0 ? long(std::min(seconds, 359999.0)) : 0;
    char text[32];
    // 3725 seconds gives 1, 62 % 60 = 2 and 5, shown as "1:02:05"; 75 seconds gives "1:15".
    if (total >= 3600)
        std::snprintf(text, sizeof(text), "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(text, sizeof(text), "%ld:%02ld", total / 60, total % 60);
    return text;
}

// ---- the movie player controller -------------------------------------------------

MoviePlayerController::MoviePlayerController(const std::string& url)
{
    BundleImage labels = LoadBundleImage(moviecontrols::kSheetName);
    if (labels.width > 0)
        m_Drawer.SetLabels(std::move(labels.rgba), labels.width, labels.height);
    m_Asset = MovieAsset::AssetWithURL(url);
    // The callbacks below capture a bare this, so each tests this weak pointer before touching a
    // member. m_Alive is the last member declared and so the first destroyed: it has expired
    // before the item, player and view go.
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
    // The hop to the main thread is needed because Loaded() changes state that is used there. The
    // test for life is made after the hop, since the controller may be destroyed while the call is
    // waiting.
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
    // The notification centre and the item can both outlive the controller, and their observers
    // hold a bare this, so they are taken off here.
    NotificationCenter::Default().RemoveObserver(this);
    if (m_Item)
        m_Item->RemoveStatusObserver(m_ItemObserver);
    m_View.setPlayer(nullptr);
    // The sampler is set up by the first picture drawn; a movie that never showed one has nothing
    // to take down.
    if (m_SamplingMade)
        CMVideoSampling_Uninitialize(&m_Sampling);
}

void MoviePlayerController::setBackgroundColor(const float color[4])
{
    // A component that is NaN or infinite becomes 0, alpha included. Finite values are kept as
    // given, without clamping to 0 to 1.
    for (int i = 0; i < 4; ++i)
        m_Background[i] = std::isfinite(color[i]) ? color[i] : 0;
}

void MoviePlayerController::Loaded()
{
    std::string error;
    // Both tests are needed: the key must have loaded, and its value must be true. On failure
    // m_Item and m_Player stay null, which is why the other methods test them.
    if (m_Asset->StatusOfValueForKey("playable", &error) != kAssetKeyLoaded || !m_Asset->IsPlayable())
    {
        PostFinished(MPMovieFinishReasonPlaybackError);
        return;
    }
    m_Item = MoviePlayerItem::PlayerItemWithAsset(m_Asset);
    m_Player = MediaPlayer::PlayerWithPlayerItem(m_Item);
    m_Player->SetAllowsExternalPlayback(false);
    m_View.setPlayer(m_Player);
    // The bare pointer serves only as an identity to compare. The centre is shared, so the end of
    // another movie's item must not finish this one.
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
            // This is the second half of play(): a start asked for before the item was ready
            // happens here. A failure after loading ends the movie as an error.
            if (status == kPlayerItemStatusFailed)
                PostFinished(MPMovieFinishReasonPlaybackError);
            else if (status == kPlayerItemStatusReadyToPlay && m_PlayWanted)
                m_Player->Play();
        },
        false);
}

// The first reason wins: an item that fails after its end was posted reports nothing more.
// m_Finished is set before the post, so an observer whose reaction leads back here causes no
// second notification. The flag is not reset, so a finished controller does not play again through
// play().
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
    // Until the item is ready only the wish is recorded, and the status observer acts on it.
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
    // Dropping the wish keeps an item that becomes ready later from starting by itself.
    m_PlayWanted = false;
    if (m_Player)
    {
        m_Player->Pause();
        m_Player->SeekToTime(0);
    }
}

bool MoviePlayerController::isPlaying() const { return m_Player && m_Player->Rate() != 0; }

double MoviePlayerController::currentPlaybackTime() const { return m_Player ? m_Player->CurrentTime() : 0; }

// No timer hides the controls; they count as hidden once the clock reaches the deadline. After a
// tap at 10.0 they show until just before 13.0. The control rectangles ask this too and are empty
// while it is false.
bool MoviePlayerController::ControlsShown() const
{
    return m_ControlStyle != MPMovieControlStyleNone && Now() < m_ControlsUntil;
}

MovieRect MoviePlayerController::DoneButton() const
{
    if (!ControlsShown() || m_ControlStyle != MPMovieControlStyleFullscreen)
        return MovieRect();
    // The top offset is (44 - 32) / 2 = 6, so the button covers x 8 to 68 and y 6 to 38.
    return MovieRect{8, (kBarHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight};
}

MovieRect MoviePlayerController::PlayPauseButton() const
{
    if (!ControlsShown())
        return MovieRect();
    const float width = m_View.Width(), height = m_View.Height();
    // In a view of 480 by 320 the button lies at x (480 - 60) / 2 = 210 and y 320 - 44 + 6 = 282.
    return MovieRect{(width - kButtonWidth) / 2, height - kBarHeight + (kBarHeight - kButtonHeight) / 2,
                     kButtonWidth, kButtonHeight};
}

std::string MoviePlayerController::ElapsedTimeText() const { return MovieTimeText(currentPlaybackTime()); }

std::string MoviePlayerController::RemainingTimeText() const
{
    // An unknown duration counts as 0 and shows "-0:00". Both texts cut fractions: at 15.5 of 90
    // seconds they read "0:15" and "-1:14", one second short of the whole.
    const double duration = m_Item && m_Item->DurationIsValid() ? m_Item->Duration() : 0;
    return "-" + MovieTimeText(std::max(0.0, duration - currentPlaybackTime()));
}

float MoviePlayerController::TextWidth(const std::string& text)
{
    float width = 0;
    for (char c : text)
        width += LabelWidth(GlyphLabel(c));
    return width;
}

// Rectangles are in points, and Controls() scales them. Each glyph advances by the same LabelWidth
// that TextWidth() sums, so the text ends exactly where the right-aligned label expects.
std::vector<MovieOverlay> MoviePlayerController::TextLabels(const std::string& text, float left, float top)
{
    std::vector<MovieOverlay> glyphs;
    for (char c : text)
    {
        const int label = GlyphLabel(c);
        glyphs.push_back({MovieRect{left, top, LabelWidth(label), kLabelHeight}, {1, 1, 1, 1}, 0, label});
        left += LabelWidth(label);
    }
    return glyphs;
}

MovieRect MoviePlayerController::ElapsedTimeLabel() const
{
    if (!ControlsShown())
        return MovieRect();
    const bool top = m_ControlStyle == MPMovieControlStyleFullscreen;
    const MovieRect done = DoneButton();
    // Beside the "Done" button the text starts at 8 + 60 + 10 = 78; on the bottom bar it starts at
    // the margin, 10.
    const float left = top ? done.x + done.width + kTimeMargin : kTimeMargin;
    const float barTop = top ? 0 : m_View.Height() - kBarHeight;
    return MovieRect{left, barTop + (kBarHeight - kLabelHeight) / 2, TextWidth(ElapsedTimeText()), kLabelHeight};
}

MovieRect MoviePlayerController::RemainingTimeLabel() const
{
    if (!ControlsShown())
        return MovieRect();
    const bool top = m_ControlStyle == MPMovieControlStyleFullscreen;
    const float width = TextWidth(RemainingTimeText());
    const float barTop = top ? 0 : m_View.Height() - kBarHeight;
    // The right edge is fixed at the margin, so the left edge moves as the text's width changes.
    return MovieRect{m_View.Width() - kTimeMargin - width, barTop + (kBarHeight - kLabelHeight) / 2, width,
                     kLabelHeight};
}

void MoviePlayerController::Tap(float x, float y)
{
    if (m_ControlStyle == MPMovieControlStyleNone)
        return;
    // A tap while the controls are hidden only shows them; it cannot press a button the user did
    // not see.
    if (!ControlsShown())
    {
        m_ControlsUntil = Now() + kControlsSeconds;
        return;
    }
    if (DoneButton().Contains(x, y))
    {
        // The controls are hidden first and the post comes last, so no member is touched after
        // observers have heard of the exit. Playback is not stopped here; that is left to them.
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
        // Using the button restarts the three seconds, so the controls stay up while the user
        // works with them.
        m_ControlsUntil = Now() + kControlsSeconds;
        return;
    }
    m_ControlsUntil = -1;
}

// Each bar is listed before its button, and each button before its label, so drawing in list order
// leaves the labels on top.
std::vector<MovieOverlay> MoviePlayerController::Controls(float scale) const
{
    std::vector<MovieOverlay> overlays;
    if (!ControlsShown())
        return overlays;
    // Layout is in points and the overlays in buffer pixels: at scale 2 the "Done" button {8, 6,
    // 60, 32} becomes {16, 12, 120, 64}.
    auto scaled = [scale](const MovieRect& r) { return MovieRect{r.x * scale, r.y * scale, r.width * scale, r.height * scale}; };
    const float width = m_View.Width(), height = m_View.Height();
    const MovieOverlay bottom = {scaled({0, height - kBarHeight, width, kBarHeight}), {0, 0, 0, 0.6f}};
    overlays.push_back(bottom);
    const MovieRect playPause = PlayPauseButton();
    overlays.push_back({scaled(playPause), {0.25f, 0.25f, 0.25f, 0.9f}});
    const int sign = isPlaying() ? moviecontrols::kPause : moviecontrols::kPlay;
    overlays.push_back({scaled(Centred(playPause, LabelWidth(sign), kLabelHeight)), {1, 1, 1, 1}, 0, sign});
    if (m_ControlStyle == MPMovieControlStyleFullscreen)
    {
        overlays.push_back({scaled({0, 0, width, kBarHeight}), {0, 0, 0, 0.6f}});
        const MovieRect done = DoneButton();
        overlays.push_back({scaled(done), {0.3f, 0.4f, 0.6f, 0.9f}});
        overlays.push_back({scaled(Centred(done, LabelWidth(moviecontrols::kDone), kLabelHeight)),
                            {1, 1, 1, 1},
                            0,
                            moviecontrols::kDone});
    }
    const MovieRect elapsed = ElapsedTimeLabel(), remaining = RemainingTimeLabel();
    for (const MovieOverlay& glyph : TextLabels(ElapsedTimeText(), elapsed.x, elapsed.y))
        overlays.push_back({scaled(glyph.rect), {1, 1, 1, 1}, 0, glyph.label});
    for (const MovieOverlay& glyph : TextLabels(RemainingTimeText(), remaining.x, remaining.y))
        overlays.push_back({scaled(glyph.rect), {1, 1, 1, 1}, 0, glyph.label});
    return overlays;
}

void MoviePlayerController::Draw(VexelDisplaySurfaceGLES& surface)
{
    unsigned texture = 0;
    MovieRect picture;
    // The scale comes from the widths alone and serves both axes: a 960 pixel surface over a 480
    // point view gives 2. A view without width gets 1, which avoids dividing by zero.
    const float scale = m_View.Width() > 0 ? float(surface.systemWidth) / m_View.Width() : 1;
    if (m_Player)
        if (const MediaKit::VideoFrame* frame = m_Player->CurrentPicture())
        {
            if (!m_SamplingMade)
            {
                CMVideoSampling_Initialize(&m_Sampling);
                m_SamplingMade = true;
            }
            // The display may draw the same picture several times; it is copied and sampled only
            // when its time differs from the last one.
            if (frame->time != m_SampledTime)
            {
                // The player keeps its picture: the buffer takes a copy.
                std::vector<uint8_t> pixels = frame->pixels;
                CVPixelBuffer* image =
                    CVPixelBufferCreateWithPixels(unsigned(frame->width), unsigned(frame->height), std::move(pixels));
                CMSampleBuffer* sample = CMSampleBufferCreateForImageBuffer(image, frame->time);
                CMVideoSampling_SampleBuffer(&m_Sampling, sample, nullptr, nullptr);
                // The Create calls gave this code a reference to each object, and both are given
                // back once the sampling is done.
                CVRelease(sample);
                CVRelease(image);
                m_SampledTime = frame->time;
            }
            texture = unsigned(CMVideoSampling_LastSampledTexture(&m_Sampling));
            // Placement is worked out for each frame, so a new scaling mode or surface size takes
            // effect at the next draw.
            picture = PlaceMovie(m_ScalingMode, float(frame->width), float(frame->height), float(surface.systemWidth),
                                 float(surface.systemHeight));
        }
    // This runs without a picture too: while the movie loads, texture 0 goes with the background
    // and any controls.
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
        // Phase 0 is a begin and goes to the virtual touchesBegan(), so a subclass sees it; phase
        // 3 is an end and becomes a tap at the first changed touch. Other phases are ignored.
        if (phase == 0)
            touchesBegan(changed);
        else if (phase == 3 && !changed.empty())
            m_Player->Tap(changed[0].location.x, changed[0].location.y);
    });
}

MoviePlayerViewController::~MoviePlayerViewController()
{
    // The view belongs to m_Player, which is destroyed after this body, so it must leave the
    // window first. The handler captures this and is dropped as well.
    RemoveWindowSubview(m_Player->view());
    m_Player->view().SetTouchHandler(nullptr);
}

// These hooks do nothing here, so an override has no need to call the base.
void MoviePlayerViewController::viewDidAppear() {}
void MoviePlayerViewController::viewDidDisappear() {}
void MoviePlayerViewController::willRotateToInterfaceOrientation(int) {}
void MoviePlayerViewController::didRotateFromInterfaceOrientation(int) {}
void MoviePlayerViewController::touchesBegan(const std::vector<PlatformTouch>&) {}
