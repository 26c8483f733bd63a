// What the shell's movie players stand on, in place of the platform's media
// frameworks, over the media kit's decoder: an asset named by a URL whose
// keys ("tracks", "playable") load asynchronously with a status each; a
// player item over an asset, with a status that becomes known on a later
// turn of the main run loop, a duration and an audio mix; a player with a
// clock and a rate that plays its current item's sound through an output
// of its own and keeps the picture due for the views that show it, posts
// the item's end, and lets observers follow its current item; and a reader
// that hands out an asset's pictures in order as BGRA sample buffers with
// their presentation times.
//
// Movie files, and movies of http and https URLs (read by the media kit's
// decoder as they come), can be loaded on this host: an asset of another
// URL fails to load its keys. Only a file is read to a texture. Main
// thread only, but for what an asset's loading runs on its own thread.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/AudioKit/AudioKit.h"
#include "Platform/MediaKit/MovieDecoder.h"

class DisplayLink;
struct CMSampleBuffer;

// ---- assets ----
enum AssetKeyStatus
{
    kAssetKeyUnknown = 0,
    kAssetKeyLoading = 1,
    kAssetKeyLoaded = 2,
    kAssetKeyFailed = 3,
    kAssetKeyCancelled = 4,
};

class MovieAsset : public std::enable_shared_from_this<MovieAsset>
{
public:
    // Null when the text names nothing: empty, or neither a URL with a
    // scheme nor an absolute path.
    static std::shared_ptr<MovieAsset> AssetWithURL(const std::string& url);

    const std::string& URL() const { return m_URL; }
    bool IsFileURL() const { return m_IsFile; }
    const std::string& Path() const { return m_Path; }
    // What the decoder opens: the file's path, or the http or https URL;
    // empty when it opens nothing of this asset.
    const std::string& Source() const { return m_Source; }

    // Loads the keys on a thread of its own; done runs on that thread once
    // every key is loaded or has failed.
    void LoadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, std::function<void()> done);
    AssetKeyStatus StatusOfValueForKey(const std::string& key, std::string* error) const;
    // Once "tracks" and "playable" are loaded.
    bool IsPlayable() const;
    bool HasVideoTracks() const;
    bool HasAudioTracks() const;
    int NaturalWidth() const;
    int NaturalHeight() const;
    double Duration() const;

private:
    void Load();

    std::string m_URL;
    std::string m_Path;
    std::string m_Source;
    bool m_IsFile = false;
    mutable std::mutex m_Lock;
    AssetKeyStatus m_Status = kAssetKeyUnknown;
    std::string m_Error;
    MediaKit::MovieInfo m_Info;
    bool m_Playable = false;
};

// ---- player items ----
enum PlayerItemStatus
{
    kPlayerItemStatusUnknown = 0,
    kPlayerItemStatusReadyToPlay = 1,
    kPlayerItemStatusFailed = 2,
};

// The volume of each sound track (the asset's one sound track is track 1).
struct MovieAudioMix
{
    struct Input
    {
        int trackID = 0;
        float volume = 1;
    };
    std::vector<Input> inputParameters;
};

extern const char* const AVPlayerItemDidPlayToEndTimeNotification;

class MoviePlayerItem
{
public:
    // Its status becomes known on the next turn of the main run loop.
    static std::shared_ptr<MoviePlayerItem> PlayerItemWithAsset(std::shared_ptr<MovieAsset> asset);
    ~MoviePlayerItem();

    const std::shared_ptr<MovieAsset>& Asset() const { return m_Asset; }
    int Status() const { return m_Status; }
    const std::string& Error() const { return m_Error; }
    // Seconds; valid once ready.
    double Duration() const { return m_Duration; }
    bool DurationIsValid() const { return m_Status == kPlayerItemStatusReadyToPlay; }
    void SetAudioMix(const MovieAudioMix& mix) { m_AudioMix = mix; }
    const MovieAudioMix& AudioMix() const { return m_AudioMix; }
    // The volume the mix gives the asset's sound track.
    float SoundVolume() const;

    // The movie failed while it played (a server that stopped mid-file):
    // the status becomes failed, with the reason.
    void FailPlayback(const std::string& error) { SetStatus(kPlayerItemStatusFailed, error); }
    // "status": the handler gets the new status; with initial, once at
    // once with the current one. The id removes it.
    int AddStatusObserver(std::function<void(int)> handler, bool initial);
    void RemoveStatusObserver(int id);

private:
    MoviePlayerItem() = default;
    void SetStatus(int status, const std::string& error);

    std::shared_ptr<MovieAsset> m_Asset;
    int m_Status = kPlayerItemStatusUnknown;
    std::string m_Error;
    double m_Duration = 0;
    MovieAudioMix m_AudioMix;
    std::vector<std::pair<int, std::function<void(int)>>> m_Observers;
    int m_NextObserver = 1;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

// ---- the player ----
class MediaPlayer
{
public:
    static std::shared_ptr<MediaPlayer> PlayerWithPlayerItem(std::shared_ptr<MoviePlayerItem> item);
    ~MediaPlayer();

    const std::shared_ptr<MoviePlayerItem>& CurrentItem() const { return m_Item; }
    void ReplaceCurrentItemWithPlayerItem(std::shared_ptr<MoviePlayerItem> item);
    // "currentItem": the handler gets the new item (null: none); with
    // initial, once at once.
    int AddCurrentItemObserver(std::function<void(MoviePlayerItem*)> handler, bool initial);
    void RemoveCurrentItemObserver(int id);

    void Play() { SetRate(1); }
    void Pause() { SetRate(0); }
    float Rate() const { return m_Rate; }
    void SetRate(float rate);
    // Seconds of the current item's time line (0 without an item). It
    // stands still while the item opens.
    double CurrentTime() const;
    // A movie of a network address opens on a thread of its own once the
    // player first plays it (a slow server would stall the main thread for
    // as long as it takes): until it has opened (or failed to), the player
    // has no picture or sound of it and its clock waits.
    bool OpeningItem() const { return m_Opening != nullptr; }
    void SeekToTime(double seconds);
    void SetAllowsExternalPlayback(bool allows) { m_AllowsExternalPlayback = allows; }
    bool AllowsExternalPlayback() const { return m_AllowsExternalPlayback; }

    // The current item's picture due now, for the views that show the
    // player (rows top first); null before its first one.
    const MediaKit::VideoFrame* CurrentPicture();
    // One turn of the player's clock: pictures due, the sound output, the
    // end of the item (the display link's work while it plays).
    void Tick();
    // Everything its output has mixed goes here too (tests).
    void SetSoundRecorder(std::vector<float>* interleaved);

private:
    MediaPlayer() = default;
    struct PendingOpen;
    void OpenItem();
    // The opened decoder becomes the item's: it starts at the item's time
    // (the time it was opened at, else a seek), and so does its sound.
    void StartDecoder(std::unique_ptr<MediaKit::MovieDecoder> decoder, double openedAt);
    void PauseSound(bool paused);
    void CloseItem();
    bool StartSound();
    static AudioKit::Result ReadSound(AudioKit::Sound* sound, void* data, unsigned int length);

    std::shared_ptr<MoviePlayerItem> m_Item;
    std::vector<std::pair<int, std::function<void(MoviePlayerItem*)>>> m_ItemObservers;
    int m_NextObserver = 1;
    float m_Rate = 0;
    bool m_AllowsExternalPlayback = true;
    // The item's time at the last rate change or seek, and the clock then.
    double m_TimeAtMark = 0;
    double m_ClockAtMark = 0;
    bool m_EndPosted = false;
    std::unique_ptr<MediaKit::MovieDecoder> m_Decoder;
    bool m_DecoderStarted = false;
    std::shared_ptr<PendingOpen> m_Opening;
    MediaKit::VideoFrame m_Picture;
    bool m_HasPicture = false;
    std::unique_ptr<DisplayLink> m_Ticks;
    AudioKit::System* m_Sound = nullptr;
    AudioKit::Sound* m_Stream = nullptr;
    AudioKit::Channel m_Channel;
    std::vector<float>* m_Recorder = nullptr;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
};

// ---- the reader ----
enum AssetReaderStatus
{
    kAssetReaderStatusUnknown = 0,
    kAssetReaderStatusReading = 1,
    kAssetReaderStatusCompleted = 2,
    kAssetReaderStatusFailed = 3,
    kAssetReaderStatusCancelled = 4,
};

// 'BGRA' as a pixel format code.
constexpr uint32_t kCVPixelFormatType_32BGRA = 0x42475241;

class MovieAssetReader
{
public:
    // Null (error set) when the asset is not a file that can be read.
    static std::unique_ptr<MovieAssetReader> AssetReaderWithAsset(std::shared_ptr<MovieAsset> asset,
                                                                  std::string* error);
    void SetTimeRange(double start, double duration);
    // An output of the first picture track in the pixel format.
    bool CanAddOutput(uint32_t pixelFormat) const;
    void AddOutput(uint32_t pixelFormat);
    bool StartReading();
    int Status() const { return m_Status; }
    const std::string& Error() const { return m_Error; }
    // The next picture as a sample buffer (made: the caller releases it),
    // or null at the end of the range or after a failure.
    CMSampleBuffer* CopyNextSampleBuffer();
    void CancelReading();

private:
    MovieAssetReader() = default;

    std::shared_ptr<MovieAsset> m_Asset;
    MediaKit::MovieDecoder m_Decoder;
    double m_Start = 0;
    double m_Duration = -1;
    bool m_HasOutput = false;
    int m_Status = kAssetReaderStatusUnknown;
    std::string m_Error;
};
