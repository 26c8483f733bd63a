// Assets, player items, the player and the reader over the media kit (see
// MediaPlayer.h).
//
// Sections: URLs and the clock; assets; player items; the player (its
// clock, its pictures, its sound output); the reader.
#include "Classes/Vexel/MediaPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "Classes/Vexel/CVTextureCache.h"
#include "Platform/AudioKit/AudioKit.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/MainRunLoop.h"
#include "Platform/Host/NotificationCenter.h"
#include "Runtime/Utilities/HexDigit.h"

const char* const AVPlayerItemDidPlayToEndTimeNotification = "AVPlayerItemDidPlayToEndTimeNotification";

namespace
{
// ---- URLs and the clock -------------------------------------------------------

// The path of a file URL, its escapes undone; empty when it has none.
std::string FilePathOf(const std::string& url)
{
    std::string rest = url.substr(5);  // after "file:"
    if (rest.rfind("//", 0) == 0)
    {
        // Only the local host: "file:///path" or "file://localhost/path".
        rest = rest.substr(2);
        const size_t slash = rest.find('/');
        const std::string host = slash == std::string::npos ? rest : rest.substr(0, slash);
        if (!host.empty() && host != "localhost")
            return std::string();
        rest = slash == std::string::npos ? std::string() : rest.substr(slash);
    }
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i)
    {
        const int escaped = rest[i] == '%' && i + 2 < rest.size() ? HexByteValue(rest[i + 1], rest[i + 2]) : -1;
        if (escaped >= 0)
        {
            const char decoded = char(escaped);
            if (decoded == '\0')
                return std::string();
            path += decoded;
            i += 2;
        }
        else if (rest[i] == '?' || rest[i] == '#')
            break;
        else
            path += rest[i];
    }
    return path.empty() || path[0] != '/' ? std::string() : path;
}

bool HasScheme(const std::string& url)
{
    const size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    for (size_t i = 0; i < colon; ++i)
        if (!std::isalnum(static_cast<unsigned char>(url[i])) && url[i] != '+' && url[i] != '-' && url[i] != '.')
            return false;
    return std::isalpha(static_cast<unsigned char>(url[0])) != 0;
}

// The host's clock (the virtual one when headless).
double HostNow()
{
    if (HostApplication* application = HostApplication::Shared())
        return application->Host().Now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// ---- assets ---------------------------------------------------------------------

std::shared_ptr<MovieAsset> MovieAsset::AssetWithURL(const std::string& url)
{
    if (url.empty())
        return nullptr;
    auto asset = std::shared_ptr<MovieAsset>(new MovieAsset());
    asset->m_URL = url;
    if (url.rfind("file:", 0) == 0)
    {
        asset->m_IsFile = true;
        asset->m_Path = FilePathOf(url);
    }
    else if (url[0] == '/')
    {
        asset->m_IsFile = true;
        asset->m_Path = url;
    }
    else if (!HasScheme(url))
        return nullptr;
    if (asset->m_IsFile)
        asset->m_Source = asset->m_Path;
    else if (MediaKit::MovieDecoder::IsPlayableSource(url))
        asset->m_Source = url;
    return asset;
}

void MovieAsset::LoadValuesAsynchronouslyForKeys(const std::vector<std::string>&, std::function<void()> done)
{
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        if (m_Status == kAssetKeyUnknown)
            m_Status = kAssetKeyLoading;
    }
    std::thread([asset = shared_from_this(), done = std::move(done)] {
        asset->Load();
        if (done)
            done();
    }).detach();
}

void MovieAsset::Load()
{
    std::string error;
    MediaKit::MovieInfo info;
    bool playable = false;
    if (m_Source.empty())
        error = "The movie '" + m_URL +
                "' cannot be loaded: only movie files and http or https URLs can be played on this host.";
    else
    {
        MediaKit::MovieDecoder probe;
        MediaKit::DecodeOptions options;
        options.pictures = false;
        if (probe.Open(m_Source, options))
        {
            info = probe.Info();
            playable = true;
        }
        else
            error = probe.Error();
    }
    std::lock_guard<std::mutex> guard(m_Lock);
    m_Info = info;
    m_Playable = playable;
    m_Error = error;
    m_Status = error.empty() ? kAssetKeyLoaded : kAssetKeyFailed;
}

AssetKeyStatus MovieAsset::StatusOfValueForKey(const std::string& key, std::string* error) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (key != "tracks" && key != "playable")
    {
        if (error != nullptr)
            *error = "The asset has no value named '" + key + "'.";
        return kAssetKeyFailed;
    }
    if (error != nullptr)
        *error = m_Error;
    return m_Status;
}

bool MovieAsset::IsPlayable() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Playable;
}

bool MovieAsset::HasVideoTracks() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Info.width > 0;
}

bool MovieAsset::HasAudioTracks() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Info.hasAudio;
}

int MovieAsset::NaturalWidth() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Info.width;
}

int MovieAsset::NaturalHeight() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Info.height;
}

double MovieAsset::Duration() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Info.duration;
}

// ---- player items ---------------------------------------------------------------

std::shared_ptr<MoviePlayerItem> MoviePlayerItem::PlayerItemWithAsset(std::shared_ptr<MovieAsset> asset)
{
    auto item = std::shared_ptr<MoviePlayerItem>(new MoviePlayerItem());
    item->m_Asset = std::move(asset);
    std::weak_ptr<MoviePlayerItem> weak = item;
    PerformOnNextTurn([weak] {
        std::shared_ptr<MoviePlayerItem> made = weak.lock();
        if (!made)
            return;
        std::string error;
        const AssetKeyStatus status = made->m_Asset->StatusOfValueForKey("playable", &error);
        if (status == kAssetKeyLoaded && made->m_Asset->IsPlayable())
        {
            made->m_Duration = made->m_Asset->Duration();
            made->SetStatus(kPlayerItemStatusReadyToPlay, "");
        }
        else
            made->SetStatus(kPlayerItemStatusFailed, error.empty() ? "The item cannot be played." : error);
    });
    return item;
}

MoviePlayerItem::~MoviePlayerItem() { *m_Alive = false; }

float MoviePlayerItem::SoundVolume() const
{
    for (const MovieAudioMix::Input& input : m_AudioMix.inputParameters)
        if (input.trackID == 1)
            return std::isfinite(input.volume) ? std::clamp(input.volume, 0.0f, 1.0f) : 1.0f;
    return 1.0f;
}

int MoviePlayerItem::AddStatusObserver(std::function<void(int)> handler, bool initial)
{
    const int id = m_NextObserver++;
    m_Observers.emplace_back(id, handler);
    if (initial && handler)
        handler(m_Status);
    return id;
}

void MoviePlayerItem::RemoveStatusObserver(int id)
{
    m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(),
                                     [id](const auto& observer) { return observer.first == id; }),
                      m_Observers.end());
}

void MoviePlayerItem::SetStatus(int status, const std::string& error)
{
    m_Status = status;
    m_Error = error;
    // An observer may remove itself or others, or let the item go.
    const std::shared_ptr<bool> alive = m_Alive;
    const auto observers = m_Observers;
    for (const auto& [id, handler] : observers)
    {
        if (!*alive)
            return;
        const bool stillThere = std::any_of(m_Observers.begin(), m_Observers.end(),
                                            [id = id](const auto& observer) { return observer.first == id; });
        if (stillThere && handler)
            handler(status);
    }
}

// ---- the player ---------------------------------------------------------------------

std::shared_ptr<MediaPlayer> MediaPlayer::PlayerWithPlayerItem(std::shared_ptr<MoviePlayerItem> item)
{
    auto player = std::shared_ptr<MediaPlayer>(new MediaPlayer());
    player->m_Item = std::move(item);
    return player;
}

MediaPlayer::~MediaPlayer()
{
    *m_Alive = false;
    CloseItem();
    if (m_Sound != nullptr)
        m_Sound->release();
}

void MediaPlayer::ReplaceCurrentItemWithPlayerItem(std::shared_ptr<MoviePlayerItem> item)
{
    CloseItem();
    m_Item = std::move(item);
    m_TimeAtMark = 0;
    m_ClockAtMark = HostNow();
    m_EndPosted = false;
    const std::shared_ptr<bool> alive = m_Alive;
    const auto observers = m_ItemObservers;
    for (const auto& [id, handler] : observers)
        if (*alive && handler)
            handler(m_Item.get());
}

int MediaPlayer::AddCurrentItemObserver(std::function<void(MoviePlayerItem*)> handler, bool initial)
{
    const int id = m_NextObserver++;
    m_ItemObservers.emplace_back(id, handler);
    if (initial && handler)
        handler(m_Item.get());
    return id;
}

void MediaPlayer::RemoveCurrentItemObserver(int id)
{
    m_ItemObservers.erase(std::remove_if(m_ItemObservers.begin(), m_ItemObservers.end(),
                                         [id](const auto& observer) { return observer.first == id; }),
                          m_ItemObservers.end());
}

double MediaPlayer::CurrentTime() const
{
    if (!m_Item)
        return 0;
    const bool running = m_Rate != 0 && !m_Opening;
    double time = m_TimeAtMark + (running ? (HostNow() - m_ClockAtMark) * m_Rate : 0);
    if (m_Item->DurationIsValid() && m_Item->Duration() > 0)
        time = std::min(time, m_Item->Duration());
    return std::max(0.0, time);
}

void MediaPlayer::SetRate(float rate)
{
    if (!std::isfinite(rate) || rate < 0)
        rate = 0;
    m_TimeAtMark = CurrentTime();
    m_ClockAtMark = HostNow();
    m_Rate = rate;
    if (rate != 0)
    {
        OpenItem();
        if (!m_Ticks)
        {
            std::weak_ptr<bool> alive = m_Alive;
            m_Ticks = std::make_unique<DisplayLink>([this, alive] {
                if (!alive.expired())
                    Tick();
            });
            m_Ticks->AddToRunLoop();
        }
        m_Ticks->SetPaused(false);
    }
    else if (m_Ticks)
        m_Ticks->SetPaused(true);
    PauseSound(rate == 0);
}

// The stream's one voice pauses and plays with the player.
void MediaPlayer::PauseSound(bool paused)
{
    if (m_Sound == nullptr)
        return;
    AudioKit::ChannelGroup* master = nullptr;
    m_Sound->getMasterChannelGroup(&master);
    if (master != nullptr)
        master->setPaused(paused);
}

void MediaPlayer::SeekToTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    m_TimeAtMark = seconds;
    m_ClockAtMark = HostNow();
    m_EndPosted = false;
    if (m_Decoder && m_DecoderStarted)
    {
        m_Decoder->Seek(seconds);
        m_Decoder->Start();
        m_HasPicture = false;
        if (m_Stream != nullptr && m_Sound != nullptr)
        {
            // The stream starts again on the sound from the new time.
            m_Sound->playSound(-1, m_Stream, false, &m_Channel);
            m_Channel.setVolume(m_Item ? m_Item->SoundVolume() : 1.0f);
        }
    }
}

// A decoder opening on its own thread; the main thread takes it once it
// has opened, when the player still waits for this one.
struct MediaPlayer::PendingOpen
{
    std::unique_ptr<MediaKit::MovieDecoder> decoder = std::make_unique<MediaKit::MovieDecoder>();
    double from = 0;
    bool opened = false;
};

void MediaPlayer::OpenItem()
{
    if (m_Decoder || m_Opening || !m_Item || !m_Item->Asset() || m_Item->Asset()->Source().empty())
        return;
    MediaKit::DecodeOptions options;
    options.audioRate = 44100;
    options.audioChannels = 2;
    const std::string source = m_Item->Asset()->Source();
    if (m_Item->Asset()->IsFileURL())
    {
        auto decoder = std::make_unique<MediaKit::MovieDecoder>();
        if (decoder->Open(source, options))
            StartDecoder(std::move(decoder), 0);
        return;
    }
    auto job = std::make_shared<PendingOpen>();
    job->from = m_TimeAtMark;
    m_Opening = job;
    std::weak_ptr<bool> alive = m_Alive;
    // The thread touches only the job: the player may be gone, or have
    // another item, when it is done.
    std::thread([this, alive, job, source, options] {
        job->opened = job->decoder->Open(source, options) && (job->from <= 0 || job->decoder->Seek(job->from));
        PerformOnMainThread([this, alive, job] {
            if (alive.expired() || m_Opening != job)
                return;
            m_Opening.reset();
            // The clock goes on from where it waited.
            m_ClockAtMark = HostNow();
            if (job->opened)
                StartDecoder(std::move(job->decoder), job->from);
        });
    }).detach();
}

void MediaPlayer::StartDecoder(std::unique_ptr<MediaKit::MovieDecoder> decoder, double openedAt)
{
    m_Decoder = std::move(decoder);
    if (m_TimeAtMark != openedAt)
        m_Decoder->Seek(m_TimeAtMark);
    m_Decoder->Start();
    m_DecoderStarted = true;
    m_HasPicture = false;
    if (m_Decoder->Info().hasAudio && StartSound())
        PauseSound(m_Rate == 0);
}

void MediaPlayer::CloseItem()
{
    if (m_Stream != nullptr)
    {
        m_Stream->release();
        m_Stream = nullptr;
    }
    m_Decoder.reset();
    m_Opening.reset();
    m_DecoderStarted = false;
    m_HasPicture = false;
    m_Ticks.reset();
}

AudioKit::Result MediaPlayer::ReadSound(AudioKit::Sound* sound, void* data, unsigned int length)
{
    void* user = nullptr;
    sound->getUserData(&user);
    MediaKit::MovieDecoder* decoder = static_cast<MediaKit::MovieDecoder*>(user);
    const size_t wanted = length / sizeof(int16_t);
    if (decoder->QueuedAudioSamples() < wanted)
    {
        if (!decoder->Finished())
            return AudioKit::kErrNotReady;
        // The end of the sound: what is left, then silence.
        std::memset(data, 0, length);
    }
    decoder->ReadAudio(static_cast<int16_t*>(data), wanted);
    return AudioKit::kOK;
}

bool MediaPlayer::StartSound()
{
    if (m_Sound == nullptr)
    {
        if (AudioKit::System_Create(&m_Sound) != AudioKit::kOK)
            return false;
        // A sound device only where the kit may open one (a window run).
        if (!AudioKit::System::IsDeviceOutputAllowed())
            m_Sound->setOutput(AudioKit::kOutputNoSound);
        if (m_Sound->init(8, 0, nullptr) != AudioKit::kOK)
        {
            m_Sound->setOutput(AudioKit::kOutputNoSound);
            if (m_Sound->init(8, 0, nullptr) != AudioKit::kOK)
            {
                m_Sound->release();
                m_Sound = nullptr;
                return false;
            }
        }
        m_Sound->SetPumpClock([] { return HostNow(); });
        m_Sound->SetRecorder(m_Recorder);
    }
    AudioKit::CreateSoundExInfo info;
    info.format = AudioKit::kFormatPCM16;
    info.numchannels = 2;
    info.defaultfrequency = 44100;
    // Bytes: reads of 1024 frames.
    info.decodebuffersize = 1024 * 2 * sizeof(int16_t);
    info.pcmreadcallback = &MediaPlayer::ReadSound;
    info.userdata = m_Decoder.get();
    if (m_Sound->createSound(nullptr, AudioKit::kOpenUser | AudioKit::kCreateStream | AudioKit::kMode2D, &info,
                             &m_Stream) != AudioKit::kOK)
        return false;
    m_Sound->playSound(-1, m_Stream, false, &m_Channel);
    m_Channel.setVolume(m_Item ? m_Item->SoundVolume() : 1.0f);
    return true;
}

void MediaPlayer::SetSoundRecorder(std::vector<float>* interleaved)
{
    m_Recorder = interleaved;
    if (m_Sound != nullptr)
        m_Sound->SetRecorder(interleaved);
}

const MediaKit::VideoFrame* MediaPlayer::CurrentPicture()
{
    if (m_Decoder && m_DecoderStarted)
    {
        const double time = CurrentTime();
        double next = 0;
        // The latest picture due; no wait for one that is not.
        while (m_Decoder->PeekFrameTime(next, 0.5) && next <= time + 1e-6)
            m_HasPicture = m_Decoder->NextFrame(m_Picture) || m_HasPicture;
    }
    return m_HasPicture ? &m_Picture : nullptr;
}

void MediaPlayer::Tick()
{
    if (!m_Item || m_Rate == 0)
        return;
    CurrentPicture();
    // Decoding that failed on the way (damage, a server that stopped) ends
    // the item once its last picture is shown; nothing of the player is
    // touched after, its observers may let it go.
    if (m_Decoder && m_Decoder->Finished() && !m_Decoder->Error().empty() && !m_EndPosted)
    {
        m_EndPosted = true;
        SetRate(0);
        const std::shared_ptr<MoviePlayerItem> item = m_Item;
        item->FailPlayback(m_Decoder->Error());
        return;
    }
    if (m_Sound != nullptr)
    {
        // The item's audio mix may have changed since the last turn.
        m_Channel.setVolume(m_Item->SoundVolume());
        m_Sound->update();
    }
    if (m_Item->DurationIsValid() && m_Item->Duration() > 0 && CurrentTime() >= m_Item->Duration() && !m_EndPosted)
    {
        m_EndPosted = true;
        SetRate(0);
        // Observers may let the player go: nothing of it is touched after.
        NotificationCenter::Default().Post(AVPlayerItemDidPlayToEndTimeNotification, m_Item.get());
    }
}

// ---- the reader ---------------------------------------------------------------------

std::unique_ptr<MovieAssetReader> MovieAssetReader::AssetReaderWithAsset(std::shared_ptr<MovieAsset> asset,
                                                                         std::string* error)
{
    if (!asset || !asset->IsFileURL() || asset->Path().empty())
    {
        if (error != nullptr)
            *error = "The asset is not a movie file.";
        return nullptr;
    }
    auto reader = std::unique_ptr<MovieAssetReader>(new MovieAssetReader());
    reader->m_Asset = std::move(asset);
    return reader;
}

void MovieAssetReader::SetTimeRange(double start, double duration)
{
    m_Start = std::isfinite(start) && start > 0 ? start : 0;
    m_Duration = std::isfinite(duration) && duration > 0 ? duration : -1;
}

bool MovieAssetReader::CanAddOutput(uint32_t pixelFormat) const
{
    return !m_HasOutput && pixelFormat == kCVPixelFormatType_32BGRA && m_Asset->HasVideoTracks();
}

void MovieAssetReader::AddOutput(uint32_t pixelFormat) { m_HasOutput = CanAddOutput(pixelFormat) || m_HasOutput; }

bool MovieAssetReader::StartReading()
{
    if (!m_HasOutput || m_Status != kAssetReaderStatusUnknown)
    {
        m_Status = kAssetReaderStatusFailed;
        m_Error = "The reader has no output to read into.";
        return false;
    }
    MediaKit::DecodeOptions options;
    if (!m_Decoder.Open(m_Asset->Path(), options) || (m_Start > 0 && !m_Decoder.Seek(m_Start)))
    {
        m_Status = kAssetReaderStatusFailed;
        m_Error = m_Decoder.Error();
        return false;
    }
    m_Decoder.Start();
    m_Status = kAssetReaderStatusReading;
    return true;
}

CMSampleBuffer* MovieAssetReader::CopyNextSampleBuffer()
{
    if (m_Status != kAssetReaderStatusReading)
        return nullptr;
    MediaKit::VideoFrame frame;
    if (!m_Decoder.NextFrame(frame) || (m_Duration > 0 && frame.time >= m_Start + m_Duration))
    {
        m_Error = m_Decoder.Error();
        m_Status = m_Error.empty() ? kAssetReaderStatusCompleted : kAssetReaderStatusFailed;
        return nullptr;
    }
    // The decoded pixels become the sample's buffer: nothing is copied.
    CVPixelBuffer* image = CVPixelBufferCreateWithPixels(unsigned(frame.width), unsigned(frame.height),
                                                         std::move(frame.pixels));
    if (image == nullptr)
    {
        m_Status = kAssetReaderStatusFailed;
        m_Error = "The movie's picture has an impossible size.";
        return nullptr;
    }
    CMSampleBuffer* sample = CMSampleBufferCreateForImageBuffer(image, frame.time);
    CVRelease(image);
    return sample;
}

void MovieAssetReader::CancelReading()
{
    if (m_Status == kAssetReaderStatusReading)
        m_Status = kAssetReaderStatusCancelled;
}
