// The shell's movie player: loads a movie from a URL, tells its delegate
// when the movie is ready and when it has played to its end, and plays it
// into a view (whose player it becomes) or into a texture: a reader
// decodes the movie's pictures to BGRA frames, and each frame request
// hands out the native texture of the frame that belongs to the player's
// clock (through CMVideoSampling). It also sets the sound's volume,
// pauses, resumes, seeks and rewinds. Reports go to standard output.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "Classes/Vexel/CVTextureCache.h"
#include "Classes/Vexel/MediaPlayer.h"
#include "Platform/Host/HostView.h"
#include "Platform/Host/NotificationCenter.h"

// A view whose layer shows a player.
class VideoPlayerView : public HostView
{
public:
    using HostView::HostView;
    ~VideoPlayerView();
    const std::shared_ptr<MediaPlayer>& player() const { return m_Player; }
    void setPlayer(std::shared_ptr<MediaPlayer> player) { m_Player = std::move(player); }

private:
    std::shared_ptr<MediaPlayer> m_Player;
};

class VideoPlayerDelegate
{
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
};

class VideoPlayer
{
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // File URLs only.
    static bool CanPlayToTexture(const std::string& url);

    bool loadVideo(const std::string& url);
    bool playToView(VideoPlayerView* view);
    bool playToTexture();
    NativeTextureHandle curFrameTexture();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    // Whole seconds.
    void seekTo(float seconds);
    void seekToTimestamp(double seconds);
    bool setAudioVolume(float volume);
    bool readyToPlay() const { return _playerReady; }
    float videoWidth() const { return _videoSize[0]; }
    float videoHeight() const { return _videoSize[1]; }
    double duration() const { return _duration; }
    float durationSeconds() const;
    void unloadPlayer();
    VideoPlayerDelegate* delegate() const { return _delegate; }
    void setDelegate(VideoPlayerDelegate* delegate) { _delegate = delegate; }

    // The steps, each also a method of the platform's player.
    void prepareAsset(std::shared_ptr<MovieAsset> asset, const std::vector<std::string>& keys);
    void prepareReader();
    void playerItemDidReachEnd();
    void audioRouteChanged();
    const std::shared_ptr<MediaPlayer>& player() const { return _player; }
    static bool AudioRouteWasChanged();
    // Back to the process's start (tests): no route change seen.
    static void ResetAudioRouteWasChanged();

private:
    bool _play(VideoPlayerView* view);
    void cleanupCVTextureCache();
    void cleanupAssetReader();
    void cleanupPlayer();
    void observeItemStatus(int status);
    void observePlayerItem(MoviePlayerItem* item);
    void becomeReadyIf(bool test);
    static void reportError(const std::string& error, const char* category);

    VideoPlayerDelegate* _delegate = nullptr;
    std::shared_ptr<MoviePlayerItem> _playerItem;
    std::shared_ptr<MediaPlayer> _player;
    std::unique_ptr<MovieAssetReader> _reader;
    bool _videoOut = false;
    CMSampleBuffer* _cmSampleBuffer = nullptr;
    CMVideoSampling _videoSampling;
    double _duration = 0;
    bool _durationValid = false;
    double _curTime = 0;
    double _curFrameTimestamp = 0;
    double _lastFrameTimestamp = 0;
    float _videoSize[2] = {0, 0};
    bool _playerReady = false;
    bool _assetReady = false;
    bool _itemReady = false;
    int _itemStatusObserver = 0;
    int _currentItemObserver = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
