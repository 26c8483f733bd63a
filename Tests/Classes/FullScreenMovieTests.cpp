// The full-screen movie on the headless host's clock: the engine's pause
// begins before the movie shows and ends only once its view has gone; the
// frames drawn over the game (the background around the picture the
// scaling mode placed, the movie's frame in it); the ends: the movie's
// end, a touch on the cancel view, the done control, the application
// resigning, a movie that cannot be loaded; a stop while the start is
// pending; the game view turning behind the movie; where the scaling modes
// put a picture.
#include <gtest/gtest.h>

#include <any>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "Classes/PluginBase/LifeCycleListener.h"
#include "Classes/UI/VexelView.h"
#include "Classes/Vexel/MoviePlayerContext.h"
#include "Classes/Vexel/MoviePresentation.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/NotificationCenter.h"
#include "Platform/Host/TouchInput.h"
#include "Platform/MediaKit/MovieDecoder.h"
#include "Tests/Classes/ForwardingPlayerLayer.h"
#include "Tests/Classes/HeadlessShellFixture.h"
#include "Tests/Support/Media/LoopbackTLSFront.h"
#include "Tests/Support/Media/MovieMaker.h"
#include "Tests/Support/PacedFileServer.h"
#include "Tests/Support/ScopedTempFolder.h"
#include "Tools/DataBuilder/MovieControls.h"

namespace
{
// The real player layer, with its resumes counted.
class PauseWatcher final : public ForwardingPlayerLayer
{
public:
    using ForwardingPlayerLayer::ForwardingPlayerLayer;
    void VexelPause(bool pause) override
    {
        resumes += pause ? 0 : 1;
        ForwardingPlayerLayer::VexelPause(pause);
    }
    int resumes = 0;
};

class FullScreenMovieTest : public HeadlessShellRunLoopTest
{
protected:
    FullScreenMovieTest() : HeadlessShellRunLoopTest(480, 240) {}

    void SetUp() override
    {
        HeadlessShellRunLoopTest::SetUp();
        if (HasFatalFailure())
            return;
        m_Watcher = std::make_unique<PauseWatcher>(GetIPlayerLayer());
        SetIPlayerLayer(m_Watcher.get());
        Record().allowScreenshot = 1;
        m_Controller->transitionToViewController(std::make_unique<VexelViewController>());
        SetKeepLastFrame(true);
        moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
        recipe.frames = 10;
        m_Path = m_Folder / "movie.mkv";
        ASSERT_EQ("", moviemaker::MakeMovie(m_Path, recipe));
    }
    void TearDown() override
    {
        VexelStopVideoIfPlaying();
        for (int i = 0; i < 4; ++i)
            RunPendingTurnWork();
        HostInput::Reset();
        SetKeepLastFrame(false);
        if (m_Watcher)
            SetIPlayerLayer(m_Watcher->Inner());
        HeadlessShellRunLoopTest::TearDown();
    }

    // Refreshes of the screen, each drawing the presented movie.
    void RefreshShowing(int count)
    {
        Refresh(count, [this] { DrawPresentedMovie(Record()); });
    }

    // The shown frame's pixel (x from the left, y from the top).
    std::vector<uint8_t> Shown(int x, int y)
    {
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        if (!GetLastFrame(rgba, width, height))
            return {};
        const uint8_t* p = &rgba[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
        return {p[0], p[1], p[2]};
    }

    MoviePlayerContext* Start(bool cancelOnTouch, int controlStyle = MPMovieControlStyleNone,
                              const std::string& url = std::string())
    {
        MoviePlayerContext* context = MoviePlayerContext::initAndPlay(
            url.empty() ? "file://" + m_Path : url, ColorRGBAf(0, 0, 1, 1), controlStyle,
            MPMovieScalingModeAspectFit, cancelOnTouch);
        return context;
    }

    // The engine was given back (its pause ended) this many times.
    int Resumes() const { return m_Watcher->resumes; }

    std::unique_ptr<PauseWatcher> m_Watcher;
    ScopedTempFolder m_Folder;
    ScopedEnvironment m_Preferences{"VEXEL_PERSISTENT_DATA_PATH", m_Folder.Path().c_str()};
    std::string m_Path;
};

TEST_F(FullScreenMovieTest, TheEnginePausesBeforeTheMovieShowsAndResumesOnceItsViewHasGone)
{
    MoviePlayerContext* context = Start(false);
    // Paused at once; nothing shown until the next turn.
    EXPECT_EQ(0, Resumes());
    EXPECT_TRUE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(context, MoviePlayerContext::currentPlayingContext());
    EXPECT_EQ(nullptr, PresentedMoviePlayerViewController());
    EXPECT_EQ(nullptr, context->moviePlayer());
    RunPendingTurnWork();
    ASSERT_NE(nullptr, PresentedMoviePlayerViewController());
    MoviePlayerController* player = context->moviePlayer();
    ASSERT_NE(nullptr, player);
    EXPECT_EQ(MPMovieControlStyleNone, player->controlStyle());
    EXPECT_EQ(MPMovieScalingModeAspectFit, player->scalingMode());
    EXPECT_EQ(nullptr, context->auxView());
    ASSERT_TRUE(TurnUntil([&] { return player->isPlaying(); }));

    // The 64 x 48 picture fits the 480 x 240 screen in its middle 320
    // pixels; blue on either side.
    RefreshShowing(19);  // 0.32 s: frame 3
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255}), Shown(40, 120));
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 255}), Shown(440, 120));
    const std::vector<uint8_t> middle = Shown(240, 200);
    ASSERT_EQ(3u, middle.size());
    EXPECT_EQ(3, moviemaker::FrameFromColour(middle[0], middle[1], middle[2]));
    EXPECT_EQ(0, Resumes());

    // Its end: everything goes, and the engine comes back a turn later.
    for (int i = 0; i < 100 && PresentedMoviePlayerViewController() != nullptr; ++i)
    {
        m_Host->WaitForNextRefresh();
        RefreshDisplayLinks();
    }
    EXPECT_EQ(nullptr, PresentedMoviePlayerViewController());
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(nullptr, MoviePlayerContext::currentPlayingContext());
    EXPECT_FALSE(IsStatusBarHidden());
    EXPECT_EQ(0, Resumes());
    RunPendingTurnWork();
    EXPECT_EQ(1, Resumes());
}

TEST_F(FullScreenMovieTest, ATouchThatEndsOnTheCancelViewStopsTheMovie)
{
    MoviePlayerContext* context = Start(true);
    RunPendingTurnWork();
    ASSERT_NE(nullptr, context->auxView());
    EXPECT_TRUE(IsWindowSubview(*context->auxView()));
    EXPECT_EQ(context, context->auxView()->moviePlayerContext);
    RefreshShowing(3);
    HostInput::PointerPress(0, Vector2f(10, 10));
    EXPECT_NE(nullptr, PresentedMoviePlayerViewController());
    HostInput::PointerRelease(0, Vector2f(10, 10));
    EXPECT_EQ(nullptr, PresentedMoviePlayerViewController());
    EXPECT_EQ(nullptr, context->auxView());
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(0, Resumes());
    RunPendingTurnWork();
    EXPECT_EQ(1, Resumes());
}

TEST_F(FullScreenMovieTest, TheDoneControlLeavesFullScreenAndEndsTheMovie)
{
    MoviePlayerContext* context = Start(false, MPMovieControlStyleFullscreen);
    RunPendingTurnWork();
    MoviePlayerController* player = context->moviePlayer();
    ASSERT_TRUE(TurnUntil([&] { return player->isPlaying(); }));
    EXPECT_FALSE(player->ControlsShown());
    // A tap on the movie shows the controls; a tap on the play button pauses.
    HostInput::PointerPress(0, Vector2f(240, 120));
    HostInput::PointerRelease(0, Vector2f(240, 120));
    ASSERT_TRUE(player->ControlsShown());
    const MovieRect done = player->DoneButton();
    const MovieRect playPause = player->PlayPauseButton();
    ASSERT_GT(done.width, 0);
    HostInput::PointerPress(0, Vector2f(playPause.x + 2, playPause.y + 2));
    HostInput::PointerRelease(0, Vector2f(playPause.x + 2, playPause.y + 2));
    EXPECT_FALSE(player->isPlaying());
    // The controls go after three seconds; a new tap brings them back.
    RefreshShowing(200);
    EXPECT_FALSE(player->ControlsShown());
    EXPECT_NE(nullptr, PresentedMoviePlayerViewController());
    HostInput::PointerPress(0, Vector2f(240, 120));
    HostInput::PointerRelease(0, Vector2f(240, 120));
    HostInput::PointerPress(0, Vector2f(done.x + 2, done.y + 2));
    HostInput::PointerRelease(0, Vector2f(done.x + 2, done.y + 2));
    EXPECT_EQ(nullptr, PresentedMoviePlayerViewController());
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    RunPendingTurnWork();
    EXPECT_EQ(1, Resumes());
}

namespace
{
bool IsLabelWhite(const std::vector<uint8_t>& p) { return p.size() == 3 && p[0] > 200 && p[1] > 200 && p[2] > 200; }
}  // namespace

// The controls carry their labels as the platform's do: "Done" on the done
// button, the pause sign on the play/pause button while playing and the
// play sign while paused, the time played and the time left ("-m:ss") on
// the top bar; every label white on its bar or button.
TEST_F(FullScreenMovieTest, TheControlsCarryTheirLabels)
{
    ASSERT_EQ("", WriteMovieControlsFile(m_Folder / "MovieControls.png"));
    m_Controller->setDataFolder(m_Folder.Path());
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    recipe.frames = 30;
    ASSERT_EQ("", moviemaker::MakeMovie(m_Path, recipe));
    MoviePlayerContext* context = Start(false, MPMovieControlStyleFullscreen);
    RunPendingTurnWork();
    MoviePlayerController* player = context->moviePlayer();
    ASSERT_TRUE(TurnUntil([&] { return player->isPlaying(); }));
    RefreshShowing(84);  // 1.4 s of 3
    HostInput::PointerPress(0, Vector2f(240, 120));
    HostInput::PointerRelease(0, Vector2f(240, 120));
    ASSERT_TRUE(player->ControlsShown());
    EXPECT_EQ("0:01", player->ElapsedTimeText());
    EXPECT_EQ("-0:01", player->RemainingTimeText());
    RefreshShowing(1);
    // White pixels of a label inside a rectangle, and none outside it on
    // the same bar.
    auto whiteIn = [&](const MovieRect& r) {
        int white = 0;
        for (int y = int(r.y); y < int(r.y + r.height); ++y)
            for (int x = int(r.x); x < int(r.x + r.width); ++x)
                white += IsLabelWhite(Shown(x, y)) ? 1 : 0;
        return white;
    };
    const MovieRect done = player->DoneButton();
    const MovieRect elapsed = player->ElapsedTimeLabel(), remaining = player->RemainingTimeLabel();
    EXPECT_GT(whiteIn(done), 20);
    EXPECT_LT(whiteIn(done), int(done.width * done.height) / 2);
    EXPECT_GT(whiteIn(elapsed), 20);
    EXPECT_GT(whiteIn(remaining), 20);
    EXPECT_GT(elapsed.x, done.x + done.width);
    EXPECT_NEAR(480 - 10, remaining.x + remaining.width, 0.01);
    EXPECT_LT(elapsed.y + elapsed.height, 44);
    const MovieRect between{elapsed.x + elapsed.width + 4, elapsed.y, remaining.x - elapsed.x - elapsed.width - 8,
                            elapsed.height};
    EXPECT_EQ(0, whiteIn(between));
    // Playing: the pause sign, two bars with the button between them.
    const MovieRect playPause = player->PlayPauseButton();
    const int cx = int(playPause.x + playPause.width / 2), cy = int(playPause.y + playPause.height / 2);
    EXPECT_FALSE(IsLabelWhite(Shown(cx, cy)));
    EXPECT_TRUE(IsLabelWhite(Shown(cx - 3, cy)) || IsLabelWhite(Shown(cx + 3, cy)));
    // Paused: the play sign, solid in its middle.
    HostInput::PointerPress(0, Vector2f(cx, cy));
    HostInput::PointerRelease(0, Vector2f(cx, cy));
    ASSERT_FALSE(player->isPlaying());
    RefreshShowing(1);
    EXPECT_TRUE(IsLabelWhite(Shown(cx, cy)));
    // Without the bundle's picture of the labels the controls are the same
    // bars and buttons, unlabelled.
    VexelStopVideoIfPlaying();
    RunPendingTurnWork();
    ASSERT_EQ(0, std::remove((m_Folder / "MovieControls.png").c_str()));
    context = Start(false, MPMovieControlStyleFullscreen);
    RunPendingTurnWork();
    player = context->moviePlayer();
    ASSERT_TRUE(TurnUntil([&] { return player->isPlaying(); }));
    HostInput::PointerPress(0, Vector2f(240, 120));
    HostInput::PointerRelease(0, Vector2f(240, 120));
    RefreshShowing(1);
    ASSERT_TRUE(player->ControlsShown());
    EXPECT_EQ(0, whiteIn(player->DoneButton()));
    EXPECT_EQ(0, whiteIn(player->ElapsedTimeLabel()));
}

TEST(MovieTimeTextTest, TimesReadAsTheControlsShowThem)
{
    struct Case
    {
        double seconds;
        const char* text;
    };
    const Case cases[] = {{0, "0:00"},        {0.99, "0:00"},     {1, "0:01"},       {59.5, "0:59"},
                          {61, "1:01"},       {3599, "59:59"},    {3600, "1:00:00"}, {3725, "1:02:05"},
                          {-3, "0:00"},       {std::nan(""), "0:00"}, {1e300, "99:59:59"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.text, MovieTimeText(c.seconds)) << c.seconds;
}

TEST_F(FullScreenMovieTest, WithoutAControlStyleATapDoesNothing)
{
    MoviePlayerContext* context = Start(false, MPMovieControlStyleNone);
    RunPendingTurnWork();
    HostInput::PointerPress(0, Vector2f(8, 8));
    HostInput::PointerRelease(0, Vector2f(8, 8));
    EXPECT_FALSE(context->moviePlayer()->ControlsShown());
    EXPECT_NE(nullptr, PresentedMoviePlayerViewController());
}

TEST_F(FullScreenMovieTest, TheApplicationResigningStopsTheMovie)
{
    VexelStopVideoIfPlaying();  // none: nothing
    Start(false);
    RunPendingTurnWork();
    ASSERT_NE(nullptr, PresentedMoviePlayerViewController());
    VexelStopVideoIfPlaying();
    EXPECT_EQ(nullptr, PresentedMoviePlayerViewController());
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    RunPendingTurnWork();
    EXPECT_EQ(1, Resumes());
}

// The game's main view goes out of sight when the movie is presented over
// it and is back once the movie's view has gone: its listeners hear of
// each, with the window's root view controller as object, the return in
// two steps (before and after the turn on which the movie's view goes).
TEST_F(FullScreenMovieTest, MainViewListenersHearTheGameViewGoAndComeBackAroundTheMovie)
{
    std::vector<std::string> heard;
    const void* root = m_Controller->rootViewController();
    const auto note = [&](const char* what) {
        return [&heard, root, what](const Notification& n) {
            EXPECT_EQ(root, n.object) << what;
            heard.push_back(what);
        };
    };
    MainViewControllerListener listener;
    listener.viewWillDisappear = note("will disappear");
    listener.viewDidDisappear = note("did disappear");
    listener.viewWillAppear = note("will appear");
    listener.viewDidAppear = note("did appear");
    VexelRegisterMainViewControllerListener(&listener);
    Start(false);
    EXPECT_TRUE(heard.empty());
    RunPendingTurnWork();
    ASSERT_NE(nullptr, PresentedMoviePlayerViewController());
    EXPECT_EQ((std::vector<std::string>{"will disappear", "did disappear"}), heard);
    heard.clear();
    VexelStopVideoIfPlaying();
    EXPECT_EQ((std::vector<std::string>{"will appear"}), heard);
    RunPendingTurnWork();
    EXPECT_EQ((std::vector<std::string>{"will appear", "did appear"}), heard);
    EXPECT_EQ(1, Resumes());
    VexelUnregisterMainViewControllerListener(&listener);
}

TEST_F(FullScreenMovieTest, AStopWhileTheStartIsPendingClearsTheContextAndTheStartStillRuns)
{
    Start(false);
    VexelStopVideoIfPlaying();
    EXPECT_EQ(nullptr, MoviePlayerContext::currentPlayingContext());
    EXPECT_FALSE(MoviePlayerContext::isPlaying());
    EXPECT_EQ(0, Resumes());
    RunPendingTurnWork();
    // Shown though stopped: it ends by itself, and the engine comes back.
    EXPECT_NE(nullptr, PresentedMoviePlayerViewController());
    ASSERT_TRUE(TurnUntil([] { return PresentedMoviePlayerViewController() == nullptr ||
                                      PresentedMoviePlayerViewController()->moviePlayer()->isPlaying(); }));
    RefreshShowing(80);
    EXPECT_EQ(nullptr, PresentedMoviePlayerViewController());
    RunPendingTurnWork();
    EXPECT_EQ(1, Resumes());
}

TEST_F(FullScreenMovieTest, AMovieThatCannotBeLoadedEndsAndGivesTheEngineBack)
{
    int expected = 0;
    for (const std::string& url : {"file://" + m_Folder / "missing.mkv", std::string("no movie here")})
    {
        SCOPED_TRACE(url);
        ++expected;
        Start(false, MPMovieControlStyleNone, url);
        RunPendingTurnWork();
        ASSERT_TRUE(TurnUntil([] { return PresentedMoviePlayerViewController() == nullptr; }));
        EXPECT_FALSE(MoviePlayerContext::isPlaying());
        RunPendingTurnWork();
        EXPECT_EQ(expected, Resumes());
    }
}

namespace
{
std::vector<uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int PortOf(const std::string& url) { return std::stoi(url.substr(url.rfind(':') + 1)); }
}  // namespace

// A movie URL of a server plays as a file does, over HTTP and HTTPS (an
// authority the decoder is told to trust): its frame in the middle of the
// screen, on to its end, and the engine comes back.
TEST_F(FullScreenMovieTest, AMovieFromAServerPlaysOverHTTPAndHTTPS)
{
    PacedFileServer server(FileBytes(m_Path), PacedFileServer::Options());
    const std::string authorities = m_Folder / "authority.pem";
    LoopbackTLSFront tls(PortOf(server.URL("")), authorities);
    ASSERT_TRUE(tls.Ready());
    MediaKit::SetMovieCertificateAuthorities(authorities);
    int expected = 0;
    for (const std::string& url : {server.URL("/movies/intro.mkv"), tls.URL("/movies/intro.mkv")})
    {
        SCOPED_TRACE(url);
        ++expected;
        MoviePlayerContext* context = Start(false, MPMovieControlStyleNone, url);
        RunPendingTurnWork();
        MoviePlayerController* player = context->moviePlayer();
        ASSERT_NE(nullptr, player);
        // Its clock runs once the movie has opened.
        ASSERT_TRUE(TurnUntil([&] { return player->isPlaying() && !player->view().player()->OpeningItem(); }));
        RefreshShowing(19);  // 0.32 s: frame 3
        const std::vector<uint8_t> middle = Shown(240, 200);
        ASSERT_EQ(3u, middle.size());
        EXPECT_EQ(3, moviemaker::FrameFromColour(middle[0], middle[1], middle[2]));
        EXPECT_EQ((std::vector<uint8_t>{0, 0, 255}), Shown(40, 120));
        for (int i = 0; i < 200 && PresentedMoviePlayerViewController() != nullptr; ++i)
            RefreshShowing(1);
        EXPECT_EQ(nullptr, PresentedMoviePlayerViewController());
        RunPendingTurnWork();
        EXPECT_EQ(expected, Resumes());
    }
    EXPECT_GE(tls.Handshakes(), 1);
    MediaKit::SetMovieCertificateAuthorities("");
}

// A server that stops halfway through the movie: the pictures that came
// are shown, then the movie ends as one that cannot be played on (before
// its length), and the engine comes back.
TEST_F(FullScreenMovieTest, AMovieWhoseServerStopsMidFileEndsAsAnErrorBeforeItsLength)
{
    moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
    // Longer than the decoder reads at its start to know the tracks.
    recipe.frames = 120;
    const std::string path = m_Folder / "long.mkv";
    ASSERT_EQ("", moviemaker::MakeMovie(path, recipe));
    const std::vector<uint8_t> bytes = FileBytes(path);
    PacedFileServer::Options options;
    options.cutAfter = bytes.size() * 2 / 3;
    PacedFileServer server(bytes, options);
    std::vector<int> reasons;
    NotificationCenter::Default().AddObserver(this, MPMoviePlayerPlaybackDidFinishNotification,
                                              [&](const Notification& notification) {
                                                  reasons.push_back(std::any_cast<int>(notification.userInfo));
                                              });
    MoviePlayerContext* context = Start(false, MPMovieControlStyleNone, server.URL("/movies/long.mkv"));
    RunPendingTurnWork();
    MoviePlayerController* player = context->moviePlayer();
    ASSERT_NE(nullptr, player);
    ASSERT_TRUE(TurnUntil([&] { return player->isPlaying() && !player->view().player()->OpeningItem(); }));
    RefreshShowing(19);
    const std::vector<uint8_t> middle = Shown(240, 200);
    ASSERT_EQ(3u, middle.size());
    EXPECT_EQ(3, moviemaker::FrameFromColour(middle[0], middle[1], middle[2]));
    // Twelve seconds long; it ends before that.
    int refreshes = 19;
    for (; refreshes < 12 * 60 && PresentedMoviePlayerViewController() != nullptr; ++refreshes)
        RefreshShowing(1);
    EXPECT_EQ(nullptr, PresentedMoviePlayerViewController());
    EXPECT_LT(refreshes, 11 * 60);
    EXPECT_EQ(std::vector<int>{MPMovieFinishReasonPlaybackError}, reasons);
    RunPendingTurnWork();
    EXPECT_EQ(1, Resumes());
    NotificationCenter::Default().RemoveObserver(this);
}

TEST_F(FullScreenMovieTest, TheGameViewTurnsBehindTheMovie)
{
    m_Controller->initVexelView();
    Start(false);
    RunPendingTurnWork();
    ASSERT_NE(nullptr, PresentedMoviePlayerViewController());
    VexelGetGLView()->SetContentOrientation(3);
    RotatePresentedMovie(3, 1);
    EXPECT_EQ(1, VexelGetGLView()->ContentOrientation());
}

TEST(MoviePlacementTest, TheScalingModesPlaceAPictureInAView)
{
    struct Case
    {
        int mode;
        float x, y, width, height;
    };
    // A 64 x 48 picture in a 128 x 48 view.
    const Case cases[] = {
        {MPMovieScalingModeNone, 32, 0, 64, 48},
        {MPMovieScalingModeAspectFit, 32, 0, 64, 48},
        {MPMovieScalingModeAspectFill, 0, -24, 128, 96},
        {MPMovieScalingModeFill, 0, 0, 128, 48},
        {99, 32, 0, 64, 48},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const MovieRect rect = PlaceMovie(c.mode, 64, 48, 128, 48);
        EXPECT_FLOAT_EQ(c.x, rect.x);
        EXPECT_FLOAT_EQ(c.y, rect.y);
        EXPECT_FLOAT_EQ(c.width, rect.width);
        EXPECT_FLOAT_EQ(c.height, rect.height);
    }
    EXPECT_EQ(0, PlaceMovie(MPMovieScalingModeFill, 0, 48, 128, 48).width);
    EXPECT_EQ(0, PlaceMovie(MPMovieScalingModeFill, 64, 48, -1, 48).width);
}
}  // namespace
