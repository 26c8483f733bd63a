// The shell's video player on the headless host's clock, over movies the
// tests make: readiness once both notifications came; the texture of the
// frame that belongs to the player's clock (the first frame later than
// it, read back from the texture), no decoding while the clock stands, the
// end and its message; seeks in whole seconds; the sound's volume through
// the audio mix; the reports for URLs and files that cannot be played; an
// audio route change that resumes a paused texture player; playing into a
// view; unloading; a movie of a slow server, which opens while the frames
// go on.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Vexel/VideoPlayer.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/NotificationCenter.h"
#include "Tests/Classes/HeadlessShellFixture.h"
#include "Tests/Support/LoopbackHTTPServer.h"
#include "Tests/Support/Media/MovieMaker.h"
#include "Tests/Support/ScopedTempFolder.h"

namespace
{
struct CountingDelegate : VideoPlayerDelegate
{
    int ready = 0, finished = 0;
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
};

class VideoPlayerTest : public HeadlessShellRunLoopTest
{
protected:
    void SetUp() override
    {
        HeadlessShellRunLoopTest::SetUp();
        if (HasFatalFailure())
            return;
        moviemaker::MovieRecipe recipe = moviemaker::LosslessMovie();
        recipe.frames = 20;
        m_Path = m_Folder / "movie.mkv";
        ASSERT_EQ("", moviemaker::MakeMovie(m_Path, recipe));
        VideoPlayer::ResetAudioRouteWasChanged();
    }
    void TearDown() override
    {
        VideoPlayer::ResetAudioRouteWasChanged();
        HeadlessShellRunLoopTest::TearDown();
    }

    void Load(VideoPlayer& player, CountingDelegate& delegate)
    {
        player.setDelegate(&delegate);
        ASSERT_TRUE(player.loadVideo("file://" + m_Path));
        ASSERT_TRUE(TurnUntil([&] { return delegate.ready > 0; }));
    }

    // The picture number a texture shows (its lower rows).
    int Shown(NativeTextureHandle texture)
    {
        ScopedGLContext current(ShellGL(), main->surfaceGLES()->context);
        GLuint framebuffer = 0;
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, GLuint(texture), 0);
        uint8_t rgba[4] = {};
        glReadPixels(5, 40, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        return moviemaker::FrameFromColour(rgba[0], rgba[1], rgba[2]);
    }

    ScopedTempFolder m_Folder;
    std::string m_Path;
};

TEST_F(VideoPlayerTest, ItIsReadyOnceBothNotificationsCame)
{
    VideoPlayer player;
    CountingDelegate delegate;
    player.setDelegate(&delegate);
    EXPECT_FALSE(player.setAudioVolume(0.5f));
    EXPECT_FALSE(player.playToTexture());
    ASSERT_TRUE(player.loadVideo("file://" + m_Path));
    EXPECT_FALSE(player.readyToPlay());
    ASSERT_TRUE(TurnUntil([&] { return delegate.ready > 0; }));
    RunPendingTurnWork();
    EXPECT_EQ(1, delegate.ready);
    EXPECT_TRUE(player.readyToPlay());
    EXPECT_EQ(64, player.videoWidth());
    EXPECT_EQ(48, player.videoHeight());
    EXPECT_NEAR(2.0f, player.durationSeconds(), 0.01f);
    EXPECT_FALSE(player.player()->AllowsExternalPlayback());
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(VideoPlayerTest, TheTextureIsOfTheFirstFrameLaterThanThePlayersClock)
{
    VideoPlayer player;
    CountingDelegate delegate;
    Load(player, delegate);
    ASSERT_TRUE(player.playToTexture());
    EXPECT_TRUE(player.isPlaying());
    // The clock has not moved: nothing is read.
    EXPECT_EQ(0u, player.curFrameTexture());
    struct Step
    {
        int refreshes;
        int frame;  // the first frame later than the clock
    };
    // 1/60 s, then 0.35 s, then 1.0 s.
    for (const Step& step : {Step{1, 1}, Step{20, 4}, Step{39, 11}})
    {
        Refresh(step.refreshes);
        const NativeTextureHandle texture = player.curFrameTexture();
        ASSERT_NE(0u, texture);
        EXPECT_EQ(step.frame, Shown(texture));
        // The clock stands: the same texture, nothing decoded.
        EXPECT_EQ(texture, player.curFrameTexture());
    }
    EXPECT_EQ(0, delegate.finished);
    // Its end: the delegate hears of it, and the reader runs out.
    Refresh(75);
    EXPECT_EQ(1, delegate.finished);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(0u, player.curFrameTexture());
    EXPECT_EQ(0u, player.curFrameTexture());
    EXPECT_EQ(0, LiveCVTextureCacheTextureCount());
}

TEST_F(VideoPlayerTest, SeeksGoToWholeSecondsAndMoveThePlayerOnly)
{
    VideoPlayer player;
    CountingDelegate delegate;
    Load(player, delegate);
    ASSERT_TRUE(player.playToTexture());
    player.pause();
    EXPECT_FALSE(player.isPlaying());
    player.seekTo(1.4f);
    EXPECT_NEAR(1.0, player.player()->CurrentTime(), 1e-9);
    player.seekTo(0.7f);
    EXPECT_NEAR(1.0, player.player()->CurrentTime(), 1e-9);
    player.rewind();
    EXPECT_NEAR(0.0, player.player()->CurrentTime(), 1e-9);
    player.resume();
    EXPECT_TRUE(player.isPlaying());
    // The reader kept its place: after a seek to 1 s the next request at
    // 1 s + a refresh reads on from where it was.
    player.seekTo(1.0f);
    Refresh(1);
    const NativeTextureHandle texture = player.curFrameTexture();
    ASSERT_NE(0u, texture);
    EXPECT_EQ(11, Shown(texture));
}

TEST_F(VideoPlayerTest, ItsSoundPlaysThroughItsOutputAtTheMixesVolume)
{
    VideoPlayer player;
    CountingDelegate delegate;
    Load(player, delegate);
    ASSERT_TRUE(player.playToTexture());
    std::vector<float> mixed;
    player.player()->SetSoundRecorder(&mixed);
    Refresh(30);
    auto peak = [&](size_t from) {
        float most = 0;
        for (size_t i = from; i < mixed.size(); ++i)
            most = std::max(most, std::fabs(mixed[i]));
        return most;
    };
    // The tone at half of full scale; the mono track spread on two
    // channels at the same power (each at 1/sqrt 2).
    const float full = 0.5f * std::sqrt(0.5f);
    EXPECT_NEAR(full, peak(0), 0.01f);
    EXPECT_TRUE(player.setAudioVolume(0.25f));
    const size_t before = mixed.size();
    Refresh(30);
    EXPECT_GT(mixed.size(), before + 20000);
    // The new volume from its next block on: a quarter.
    EXPECT_NEAR(full / 4, peak(before + 4096), 0.005f);
    player.player()->SetSoundRecorder(nullptr);
}

TEST_F(VideoPlayerTest, WhatCannotBePlayedIsReportedAndNeverReady)
{
    VideoPlayer player;
    CountingDelegate delegate;
    player.setDelegate(&delegate);
    EXPECT_FALSE(player.loadVideo(""));
    EXPECT_FALSE(player.loadVideo("not a url"));
    struct Case
    {
        std::string url;
        std::string report;
    };
    const Case cases[] = {
        {"ftp://127.0.0.1/movie.mp4",
         "[prepareAsset]Error: The movie 'ftp://127.0.0.1/movie.mp4' cannot be loaded\nonly movie files and http "
         "or https URLs can be played on this host.\n"},
        {"file://" + m_Folder / "missing.mkv",
         "[prepareAsset]Error: The movie file '" + m_Folder / "missing.mkv" +
             "' cannot be played\nNo such file or directory.\n"},
        // Escapes of either case are undone in the path.
        {"file://" + m_Folder / "mis%73ing%2Emk%76",
         "[prepareAsset]Error: The movie file '" + m_Folder / "missing.mkv" +
             "' cannot be played\nNo such file or directory.\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(player.loadVideo(c.url));
        std::string printed;
        ASSERT_TRUE(TurnUntil([&] {
            printed += testing::internal::GetCapturedStdout();
            testing::internal::CaptureStdout();
            return !printed.empty();
        }));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(c.report, printed);
        EXPECT_FALSE(player.readyToPlay());
        EXPECT_EQ(0, delegate.ready);
    }
}

TEST_F(VideoPlayerTest, AnAudioRouteChangeResumesAPausedTexturePlayer)
{
    VideoPlayer player;
    CountingDelegate delegate;
    Load(player, delegate);
    ASSERT_TRUE(player.playToTexture());
    player.pause();
    player.curFrameTexture();
    EXPECT_FALSE(player.isPlaying());
    NotificationCenter::Default().Post(AVAudioSessionRouteChangeNotification, nullptr);
    EXPECT_TRUE(VideoPlayer::AudioRouteWasChanged());
    player.curFrameTexture();
    EXPECT_TRUE(player.isPlaying());
}

TEST_F(VideoPlayerTest, PlayingIntoAViewMakesItTheViewsPlayer)
{
    VideoPlayer player;
    CountingDelegate delegate;
    Load(player, delegate);
    VideoPlayerView view(0, 0, 64, 48);
    ASSERT_TRUE(player.playToView(&view));
    EXPECT_EQ(player.player(), view.player());
    EXPECT_EQ(0u, player.curFrameTexture());  // no reader
    Refresh(25);
    const MediaKit::VideoFrame* picture = view.player()->CurrentPicture();
    ASSERT_NE(nullptr, picture);
    const uint8_t* p = &picture->pixels[(40 * 64 + 5) * 4];
    EXPECT_EQ(4, moviemaker::FrameFromColour(p[2], p[1], p[0]));

    player.unloadPlayer();
    EXPECT_FALSE(player.readyToPlay());
    EXPECT_EQ(nullptr, player.player());
    EXPECT_EQ(0, player.videoWidth());
    EXPECT_EQ(0.0f, player.durationSeconds());
    EXPECT_FALSE(player.playToTexture());
}
// The server answers at once while the movie loads, then holds back its
// answer to the player (at most 3 s) until the test lets it go: the player
// plays at once and the frames keep coming while the movie opens, its clock
// waiting; once the server answers, the movie plays from its start.
TEST_F(VideoPlayerTest, AMovieFromASlowServerOpensWhileTheFramesGoOn)
{
    std::ifstream file(m_Path, std::ios::binary);
    const std::string body((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(body.empty());
    std::mutex lock;
    std::condition_variable changed;
    bool slow = false, answer = false;
    LoopbackHTTPServer server([&](const LoopbackRequest&, const LoopbackHTTPServer::Writer& write) {
        {
            std::unique_lock<std::mutex> guard(lock);
            changed.wait_for(guard, std::chrono::seconds(3), [&] { return !slow || answer; });
        }
        write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
              std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    });
    VideoPlayer player;
    CountingDelegate delegate;
    player.setDelegate(&delegate);
    ASSERT_TRUE(player.loadVideo(server.URL("/movies/intro.mkv")));
    ASSERT_TRUE(TurnUntil([&] { return delegate.ready > 0; }));
    {
        std::lock_guard<std::mutex> guard(lock);
        slow = true;
    }
    VideoPlayerView view(0, 0, 64, 48);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(player.playToView(&view));
    EXPECT_TRUE(player.isPlaying());
    Refresh(30);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(took, 1.5) << "the frames waited for the server";
    EXPECT_TRUE(player.player()->OpeningItem());
    EXPECT_EQ(nullptr, player.player()->CurrentPicture());
    EXPECT_EQ(0.0, player.player()->CurrentTime());

    {
        std::lock_guard<std::mutex> guard(lock);
        answer = true;
    }
    changed.notify_all();
    ASSERT_TRUE(TurnUntil([&] { return !player.player()->OpeningItem(); }));
    Refresh(25);
    const MediaKit::VideoFrame* picture = view.player()->CurrentPicture();
    ASSERT_NE(nullptr, picture);
    const uint8_t* p = &picture->pixels[(40 * 64 + 5) * 4];
    EXPECT_EQ(4, moviemaker::FrameFromColour(p[2], p[1], p[0]));
    player.unloadPlayer();
    view.setPlayer(nullptr);

    // A player let go while its movie opens: the opening ends unseen.
    {
        std::lock_guard<std::mutex> guard(lock);
        slow = answer = false;
    }
    {
        VideoPlayer gone;
        gone.setDelegate(&delegate);
        delegate.ready = 0;
        ASSERT_TRUE(gone.loadVideo(server.URL("/movies/intro.mkv")));
        ASSERT_TRUE(TurnUntil([&] { return delegate.ready > 0; }));
        {
            std::lock_guard<std::mutex> guard(lock);
            slow = true;
        }
        ASSERT_TRUE(gone.playToTexture());
        Refresh(3);
        EXPECT_TRUE(gone.player()->OpeningItem());
    }
    {
        std::lock_guard<std::mutex> guard(lock);
        answer = true;
    }
    changed.notify_all();
    for (int i = 0; i < 50; ++i)
        Refresh(1);
}
}  // namespace
