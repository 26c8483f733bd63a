// The shell's movie player (see VideoPlayer.h): loading and readiness,
// playing into a view or a texture, the frame-request timing rule, and the
// reports.
#include "Classes/Vexel/VideoPlayer.h"

#include <cmath>
#include <cstdio>

#include "Classes/VexelAppController.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/NotificationCenter.h"

namespace
{
// One flag shared by every player in the process: a route change seen by one of them stays visible
// to curFrameTexture in all of them until ResetAudioRouteWasChanged clears it.
bool gAudioRouteWasChanged = false;

// The same list is asked for in loadVideo and checked in prepareAsset, so no key's status is read
// that was not requested first.
const std::vector<std::string> kAssetKeys = {"tracks", "playable"};
}  // namespace

VideoPlayerView::~VideoPlayerView() { setPlayer(nullptr); }

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer()
{
    *_alive = false;
    unloadPlayer();
}

bool VideoPlayer::CanPlayToTexture(const std::string& url)
{
    const std::shared_ptr<MovieAsset> asset = MovieAsset::AssetWithURL(url);
    return asset != nullptr && asset->IsFileURL();
}

bool VideoPlayer::AudioRouteWasChanged() { return gAudioRouteWasChanged; }
void VideoPlayer::ResetAudioRouteWasChanged() { gAudioRouteWasChanged = false; }

void VideoPlayer::reportError(const std::string& error, const char* category)
{
    // The description, then the reason (the part after the first ": ").
    const size_t split = error.find(": ");
    // "Cannot open: bad header" prints "Cannot open" and then "bad header". Text without ": " is
    // all description, and the reason line reads "(null)".
    const std::string description = split == std::string::npos ? error : error.substr(0, split);
    const std::string reason = split == std::string::npos ? std::string("(null)") : error.substr(split + 2);
    std::printf("[%s]Error: %s\n", category, description.c_str());
    std::printf("%s\n", reason.c_str());
    std::fflush(stdout);
}

namespace
{
void ReportErrorWithString(const char* text, const char* category)
{
    std::printf("[%s]Error: %s\n", category, text);
    std::fflush(stdout);
}
}  // namespace

// True means only that loading has begun. Later failures are printed and do not reach the
// delegate, so a caller learns of success through onPlayerReady.
bool VideoPlayer::loadVideo(const std::string& url)
{
    std::shared_ptr<MovieAsset> asset = MovieAsset::AssetWithURL(url);
    if (!asset)
        return false;
    // The callbacks hold this weak pointer beside the raw this. It expires when the player is
    // destroyed, so a block still waiting in the main queue then does nothing instead of touching
    // freed memory.
    std::weak_ptr<bool> alive = _alive;
    asset->LoadValuesAsynchronouslyForKeys(kAssetKeys, [this, alive, asset] {
        // Loading completes on its own thread; the player goes on in the
        // main queue.
        PerformOnMainThread([this, alive, asset] {
            if (!alive.expired())
                prepareAsset(asset, kAssetKeys);
        });
    });
    return true;
}

void VideoPlayer::prepareAsset(std::shared_ptr<MovieAsset> asset, const std::vector<std::string>& keys)
{
    for (const std::string& key : keys)
    {
        std::string error;
        if (asset->StatusOfValueForKey(key, &error) == kAssetKeyFailed)
        {
            reportError(error, "prepareAsset");
            return;
        }
    }
    if (!asset->IsPlayable())
    {
        ReportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    // The old item's observers must go before the new item is made: _itemStatusObserver holds a
    // single id and is overwritten below, after which the old registration could no longer be
    // removed.
    if (_playerItem)
    {
        _playerItem->RemoveStatusObserver(_itemStatusObserver);
        NotificationCenter::Default().RemoveObserver(this, AVPlayerItemDidPlayToEndTimeNotification);
        _playerItem.reset();
    }
    _playerItem = MoviePlayerItem::PlayerItemWithAsset(asset);
    // Kept as a bare address for comparison and never dereferenced, so an end notice posted for
    // some other item is ignored.
    const MoviePlayerItem* item = _playerItem.get();
    std::weak_ptr<bool> alive = _alive;
    _itemStatusObserver = _playerItem->AddStatusObserver(
        [this, alive](int status) {
            if (!alive.expired())
                observeItemStatus(status);
        },
        true);
    NotificationCenter::Default().AddObserver(this, AVPlayerItemDidPlayToEndTimeNotification,
                                              [this, item](const Notification& notification) {
                                                  if (notification.object == item)
                                                      playerItemDidReachEnd();
                                              });
    // The player is made once and reused until unloadPlayer, so its current-item and route
    // observers are added once, while the item's observers are renewed with each movie.
    if (!_player)
    {
        _player = MediaPlayer::PlayerWithPlayerItem(_playerItem);
        _currentItemObserver = _player->AddCurrentItemObserver(
            [this, alive](MoviePlayerItem* current) {
                if (!alive.expired())
                    observePlayerItem(current);
            },
            true);
        // No external playback: the movie stays on this screen.
        _player->SetAllowsExternalPlayback(false);
        if (GetSystemVersionFlags().ios60orNewer)
            NotificationCenter::Default().AddObserver(this, AVAudioSessionRouteChangeNotification,
                                                      [this](const Notification&) { audioRouteChanged(); });
    }
    if (_player->CurrentItem() != _playerItem)
        _player->ReplaceCurrentItemWithPlayerItem(_playerItem);
    else
        _player->SeekToTime(0);
}

void VideoPlayer::observeItemStatus(int status)
{
    if (status == kPlayerItemStatusFailed)
    {
        reportError(_playerItem ? _playerItem->Error() : std::string(), "prepareAsset");
        return;
    }
    if (status != kPlayerItemStatusReadyToPlay || !_playerItem)
        return;
    const std::shared_ptr<MovieAsset>& asset = _playerItem->Asset();
    if (asset->HasVideoTracks())
    {
        // This size holds until frames are sampled to a texture; from then on curFrameTexture
        // replaces it with the size of the decoded frame. A movie without video tracks leaves it
        // untouched.
        _videoSize[0] = float(asset->NaturalWidth());
        _videoSize[1] = float(asset->NaturalHeight());
    }
    _duration = _playerItem->Duration();
    _durationValid = _playerItem->DurationIsValid();
    _assetReady = true;
    becomeReadyIf(_itemReady);
}

void VideoPlayer::observePlayerItem(MoviePlayerItem* item)
{
    if (item == nullptr)
        return;
    _itemReady = true;
    becomeReadyIf(_assetReady);
}

// Two events make a fresh player ready, the item's status and the player's current item, in either
// order. Each sets its own flag and passes the other's as the test: if the status comes first,
// _itemReady is still false and nothing happens, then observePlayerItem passes a true _assetReady
// and the delegate is told.
void VideoPlayer::becomeReadyIf(bool test)
{
    if (!test)
        return;
    _playerReady = true;
    if (_delegate != nullptr)
        _delegate->onPlayerReady();
}

void VideoPlayer::playerItemDidReachEnd()
{
    if (_delegate != nullptr)
        _delegate->onPlayerDidFinishPlayingVideo();
}

void VideoPlayer::audioRouteChanged() { gAudioRouteWasChanged = true; }

bool VideoPlayer::playToView(VideoPlayerView* view) { return view != nullptr && _play(view); }

bool VideoPlayer::playToTexture() { return _play(nullptr); }

// Refused until the player is ready, because prepareReader needs the duration that
// observeItemStatus stores. True says that playback was started; trouble in opening the reader is
// only printed.
bool VideoPlayer::_play(VideoPlayerView* view)
{
    if (!_playerReady)
        return false;
    if (view != nullptr)
        view->setPlayer(_player);
    else
        prepareReader();
    _lastFrameTimestamp = 0;
    _curFrameTimestamp = 0;
    _player->Play();
    return true;
}

void VideoPlayer::prepareReader()
{
    if (!_playerReady || !_playerItem)
        return;
    // Dropped before the URL is checked, so a movie that cannot be read into textures leaves no
    // earlier reader behind and curFrameTexture returns 0.
    cleanupAssetReader();
    const std::shared_ptr<MovieAsset>& asset = _playerItem->Asset();
    if (!asset->IsFileURL())
    {
        ReportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return;
    }
    std::string error;
    _reader = MovieAssetReader::AssetReaderWithAsset(asset, &error);
    if (!_reader)
        reportError(error, "prepareReader");
    // A reader that could not be made takes no output: set-up ends below.
    if (_reader)
        _reader->SetTimeRange(0, _duration);
    _videoOut = true;
    if (!_reader || !_reader->CanAddOutput(kCVPixelFormatType_32BGRA))
    {
        ReportErrorWithString("canAddOutput returned false", "prepareReader");
        return;
    }
    _reader->AddOutput(kCVPixelFormatType_32BGRA);
    if (!_reader->StartReading())
    {
        reportError(_reader->Error(), "prepareReader");
        return;
    }
    // Any sample and textures left from an earlier run are released before the sampling state is
    // set up again.
    cleanupCVTextureCache();
    CMVideoSampling_Initialize(&_videoSampling);
}

NativeTextureHandle VideoPlayer::curFrameTexture()
{
    if (!_reader)
        return 0;
    const NativeTextureHandle shown = CMVideoSampling_LastSampledTexture(&_videoSampling);
    const double now = _player ? _player->CurrentTime() : 0;
    if (gAudioRouteWasChanged && _player && _player->Rate() == 0)
        _player->SetRate(1.0f);
    // The clock has not moved since the last request, so no further frame is due and the reader is
    // left alone.
    if (now == _curTime)
        return shown;
    if (_reader->Status() != kAssetReaderStatusReading)
        return shown;
    _curTime = now;
    // Decodes until a frame is stamped later than the clock, dropping those passed over. With the
    // clock at 0.10 and frames at 0, 0.04, 0.08 and 0.12, the first call stops at 0.12 and shows
    // it. A call at 0.11 reads nothing, since 0.12 is still ahead.
    while (_reader->Status() == kAssetReaderStatusReading && _curFrameTimestamp <= _curTime)
    {
        // Each copied sample is owned here, so the previous one is released before its pointer is
        // overwritten.
        if (_cmSampleBuffer != nullptr)
        {
            CVRelease(_cmSampleBuffer);
            _cmSampleBuffer = nullptr;
        }
        _cmSampleBuffer = _reader->CopyNextSampleBuffer();
        if (_cmSampleBuffer == nullptr)
        {
            cleanupCVTextureCache();
            return 0;
        }
        _curFrameTimestamp = CMSampleBufferGetPresentationTimeStamp(_cmSampleBuffer);
    }
    // Only a frame newer than the last one shown is turned into a texture; otherwise the earlier
    // texture is handed out again.
    if (_lastFrameTimestamp < _curFrameTimestamp)
    {
        _lastFrameTimestamp = _curFrameTimestamp;
        unsigned long width = 0, height = 0;
        const NativeTextureHandle texture =
            CMVideoSampling_SampleBuffer(&_videoSampling, _cmSampleBuffer, &width, &height);
        _videoSize[0] = float(width);
        _videoSize[1] = float(height);
        return texture;
    }
    return shown;
}

bool VideoPlayer::isPlaying() const { return _playerReady && _player && _player->Rate() != 0; }

void VideoPlayer::pause()
{
    if (_playerReady && _player && _player->Rate() != 0)
        _player->Pause();
}

void VideoPlayer::resume()
{
    if (_playerReady && _player && _player->Rate() == 0)
        _player->Play();
}

void VideoPlayer::rewind() { seekToTimestamp(0); }

// Rounds to whole seconds, halves away from zero: 2.4 seeks to 2 and 2.5 to 3. NaN and infinity
// seek to 0.
void VideoPlayer::seekTo(float seconds) { seekToTimestamp(std::isfinite(seconds) ? std::round(double(seconds)) : 0); }

void VideoPlayer::seekToTimestamp(double seconds)
{
    if (_player)
        _player->SeekToTime(seconds);
    // Both stamps move with the clock. After a jump ahead to 10, the frame loop decodes past the
    // skipped pictures, and the first one stamped later than 10 counts as new.
    _lastFrameTimestamp = _curFrameTimestamp = seconds;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!_playerReady || !_playerItem)
        return false;
    MovieAudioMix mix;
    // A movie without sound gets an empty mix, and the call still returns true.
    if (_playerItem->Asset()->HasAudioTracks())
        mix.inputParameters.push_back({1, volume});
    _playerItem->SetAudioMix(mix);
    return true;
}

float VideoPlayer::durationSeconds() const { return _durationValid ? float(_duration) : 0.0f; }

void VideoPlayer::cleanupCVTextureCache()
{
    if (_cmSampleBuffer != nullptr)
    {
        CVRelease(_cmSampleBuffer);
        _cmSampleBuffer = nullptr;
    }
    CMVideoSampling_Uninitialize(&_videoSampling);
}

void VideoPlayer::cleanupAssetReader()
{
    if (_reader)
    {
        _reader->CancelReading();
        _reader.reset();
    }
    _videoOut = false;
}

void VideoPlayer::cleanupPlayer()
{
    // The observers capture this, so they are removed while the player and item still exist; the
    // item is released last because its status observer is removed through it.
    if (_player)
    {
        if (GetSystemVersionFlags().ios60orNewer)
            NotificationCenter::Default().RemoveObserver(this, AVAudioSessionRouteChangeNotification);
        if (_playerItem)
            _playerItem->RemoveStatusObserver(_itemStatusObserver);
        _player->RemoveCurrentItemObserver(_currentItemObserver);
        _player->Pause();
        _player.reset();
    }
    if (_playerItem)
    {
        NotificationCenter::Default().RemoveObserver(this, AVPlayerItemDidPlayToEndTimeNotification);
        _playerItem.reset();
    }
}

// Also run by the destructor. Clearing the three ready flags makes playing, pausing and volume
// calls do nothing until another movie has loaded; the delegate is kept.
void VideoPlayer::unloadPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    _videoSize[0] = _videoSize[1] = 0;
    _duration = _curTime = _curFrameTimestamp = _lastFrameTimestamp = 0;
    _durationValid = false;
    _playerReady = _assetReady = _itemReady = false;
}
