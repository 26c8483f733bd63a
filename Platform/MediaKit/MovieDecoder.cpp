// The movie decoder over the system's media libraries (see MovieDecoder.h).
//
// Sections: the libraries' set-up and error texts; opening and checking;
// the decoding thread (demultiplexing, pictures, sound, the end); the
// reader's side.
#include "Platform/MediaKit/MovieDecoder.h"
#include "Platform/MediaKit/LibraryReports.h"
#include "Platform/MediaKit/PackedPictures.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace MediaKit
{
namespace
{
// ---- the libraries' set-up and error texts ----------------------------------

std::string ErrorText(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// Damage the libraries report is an error, not something to hide.
constexpr int kStrictChecks = AV_EF_CRCCHECK | AV_EF_BITSTREAM | AV_EF_BUFFER | AV_EF_EXPLODE;

// A movie from a server: read through the libraries' own web protocols,
// and nothing else a reply or a redirect could name; a server that sends
// nothing for this long has failed.
constexpr const char* kNetworkProtocols = "http,https,tcp,tls";
constexpr int64_t kNetworkWaitMicroseconds = 10 * AV_TIME_BASE;

std::mutex gAuthoritiesLock;
std::string gAuthorities;

bool IsNetworkURL(const std::string& source)
{
    auto starts = [&](const char* scheme) {
        const size_t n = std::strlen(scheme);
        if (source.size() < n)
            return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(source[i])) != scheme[i])
                return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

// The URL as it may be shown: without a user name or password.
std::string Shown(const std::string& source)
{
    const size_t scheme = source.find("://");
    if (scheme == std::string::npos)
        return source;
    const size_t hostStart = scheme + 3;
    const size_t hostEnd = source.find_first_of("/?#", hostStart);
    const size_t at = source.rfind('@', hostEnd == std::string::npos ? std::string::npos : hostEnd);
    if (at == std::string::npos || at < hostStart)
        return source;
    return source.substr(0, hostStart) + source.substr(at + 1);
}

// The most a damaged header may make the probing read.
constexpr int64_t kProbeBytes = 8 << 20;
constexpr int64_t kProbeMicroseconds = 5 * AV_TIME_BASE;

// Packets in a row that give no picture or sound before the file counts
// as damaged (a decoder that swallows everything would never end).
constexpr int kMostFruitlessPackets = 4096;

// Picture packets held while the sound is read ahead, and how far ahead.
constexpr size_t kMostHeldPackets = 256;
constexpr double kSoundAhead = 1.0;

// How far before a seek's time the file is entered.
constexpr double kSeekMargin = 1.0;
// The most pixels a decoder makes a picture of: the largest picture the
// decoder takes, with the coders' rounding up to whole blocks.
constexpr int64_t kMostDecodedPixels = int64_t(kMaxPictureSide + 64) * int64_t(kMaxPictureSide + 64);
// The latest time a seek goes to: about 31 years.
constexpr double kLatestSeekSeconds = 1e9;

// More than the resampler ever holds back, in seconds.
constexpr double kResamplerSlack = 0.02;

// The largest sound frame and the widest sound a movie may hold.
constexpr int kMostAudioFrameSamples = 1 << 20;
constexpr int kMostAudioChannels = 16;
constexpr int kMostAudioRate = 768000;

double Seconds(int64_t value, AVRational base) { return double(value) * av_q2d(base); }
}  // namespace

struct MovieDecoder::Impl
{
    std::string path;
    DecodeOptions options;
    MovieInfo info;

    // The libraries' state: the thread's alone while it runs.
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    double startTime = 0;
    SwsContext* scaler = nullptr;
    PackedPictures packed;
    SwrContext* resampler = nullptr;
    AVChannelLayout resamplerLayout{};
    int resamplerFormat = -1;
    int resamplerRate = 0;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    double lastPacketEnd = 0;
    double lastPictureTime = -1;
    int fruitlessPackets = 0;
    // Pictures and sound before this time are dropped (after a seek).
    double skipBefore = 0;
    LibraryReports reports;
    // Picture packets read while the sound was read ahead of them.
    std::deque<AVPacket*> held;

    // Shared by the thread and the reader.
    mutable std::mutex lock;
    std::condition_variable changed;
    std::deque<VideoFrame> pictures;
    std::vector<std::vector<uint8_t>> spare;
    std::vector<int16_t> sound;
    size_t soundRead = 0;
    double soundTime = 0;  // movie time of sound[soundRead]
    bool soundTimeKnown = false;
    bool ended = false;  // the thread is done (end of file or error)
    // How far the file has been read (the end of its latest packet), and
    // whether all of it was: the sound up to there is decoded.
    double readUpTo = 0;
    bool allRead = false;
    std::string error;
    std::atomic<bool> stop{false};
    std::thread thread;

    ~Impl() { Close(); }

    // ---- opening and checking ------------------------------------------------

    std::string Named() const
    {
        return IsNetworkURL(path) ? "The movie at '" + Shown(path) + "'" : "The movie file '" + path + "'";
    }

    bool Refuse(const std::string& why)
    {
        error = Named() + " cannot be played: " + why + ".";
        CloseLibraries();
        return false;
    }

    bool OpenCodec(int stream, AVCodecContext*& context)
    {
        const AVCodecParameters* parameters = format->streams[stream]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
        if (codec == nullptr)
            return false;
        context = avcodec_alloc_context3(codec);
        if (context == nullptr || avcodec_parameters_to_context(context, parameters) < 0)
            return false;
        context->err_recognition = kStrictChecks;
        // One thread per movie: the decoder's own is the one that decodes.
        context->thread_count = 1;
        // A damaged picture header may state any size: the decoder makes
        // no picture beyond the largest the file may have.
        context->max_pixels = kMostDecodedPixels;
        context->pkt_timebase = format->streams[stream]->time_base;
        return avcodec_open2(context, codec, nullptr) >= 0;
    }

    static int Interrupt(void* opaque) { return static_cast<Impl*>(opaque)->stop.load() ? 1 : 0; }

    bool OpenFile()
    {
        QuietLibraries();
        reports = LibraryReports();
        ReportsTo scope(reports);
        format = avformat_alloc_context();
        if (format == nullptr)
            return Refuse("out of memory");
        format->interrupt_callback.callback = &Impl::Interrupt;
        format->interrupt_callback.opaque = this;
        format->error_recognition = kStrictChecks;
        format->probesize = kProbeBytes;
        format->max_analyze_duration = kProbeMicroseconds;
        AVDictionary* opening = nullptr;
        if (IsNetworkURL(path))
        {
            av_dict_set(&opening, "protocol_whitelist", kNetworkProtocols, 0);
            av_dict_set_int(&opening, "rw_timeout", kNetworkWaitMicroseconds, 0);
            // A server is who it says it is, or nothing is read from it.
            av_dict_set(&opening, "tls_verify", "1", 0);
            const std::string authorities = MovieCertificateAuthorities();
            if (!authorities.empty())
                av_dict_set(&opening, "ca_file", authorities.c_str(), 0);
        }
        else
            av_dict_set(&opening, "protocol_whitelist", "file", 0);
        int result = avformat_open_input(&format, path.c_str(), nullptr, &opening);
        av_dict_free(&opening);
        if (result < 0)
        {
            format = nullptr;  // freed by the failed open
            // Of a server, what the libraries said (a certificate that does
            // not verify, a refused connection) tells more than the code.
            return Refuse(IsNetworkURL(path) && !reports.firstError.empty() ? Reported() : ErrorText(result));
        }
        // Reading the tracks' details decodes a few pictures, held to the
        // same size.
        std::vector<AVDictionary*> probing(format->nb_streams, nullptr);
        for (AVDictionary*& entry : probing)
            av_dict_set_int(&entry, "max_pixels", kMostDecodedPixels, 0);
        result = avformat_find_stream_info(format, probing.empty() ? nullptr : probing.data());
        for (AVDictionary*& entry : probing)
            av_dict_free(&entry);
        if (result < 0)
            return Refuse(ErrorText(result));

        videoStream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (videoStream < 0)
            return Refuse("it holds no picture track");
        const AVCodecParameters* picture = format->streams[videoStream]->codecpar;
        if (picture->width <= 0 || picture->height <= 0)
            return Refuse("its picture has no size");
        if (picture->width > kMaxPictureSide || picture->height > kMaxPictureSide)
            return Refuse("its picture of " + std::to_string(picture->width) + " x " +
                          std::to_string(picture->height) + " pixels is larger than " +
                          std::to_string(kMaxPictureSide) + " on a side");
        if (options.pictures && !OpenCodec(videoStream, video))
            return Refuse("its picture track cannot be decoded");

        info.width = picture->width;
        info.height = picture->height;
        const AVRational rate = av_guess_frame_rate(format, format->streams[videoStream], nullptr);
        info.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
        if (!std::isfinite(info.frameRate) || info.frameRate > 1000)
            info.frameRate = 0;
        info.duration = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0;
        if (!std::isfinite(info.duration) || info.duration > 48 * 3600.0)
            info.duration = 0;
        startTime = format->start_time != AV_NOPTS_VALUE ? double(format->start_time) / AV_TIME_BASE : 0;

        audioStream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, videoStream, nullptr, 0);
        info.hasAudio = audioStream >= 0;
        if (info.hasAudio && options.audioRate > 0)
        {
            const AVCodecParameters* track = format->streams[audioStream]->codecpar;
            if (track->sample_rate <= 0 || track->sample_rate > kMostAudioRate || track->ch_layout.nb_channels <= 0 ||
                track->ch_layout.nb_channels > kMostAudioChannels)
                return Refuse("its sound track has no usable rate or channels");
            if (!OpenCodec(audioStream, audio))
                return Refuse("its sound track cannot be decoded");
        }
        for (unsigned i = 0; i < format->nb_streams; ++i)
            if ((int(i) != videoStream || video == nullptr) && (int(i) != audioStream || audio == nullptr))
                format->streams[i]->discard = AVDISCARD_ALL;

        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (packet == nullptr || frame == nullptr)
            return Refuse("out of memory");
        if (!reports.firstError.empty())
            return Refuse(Reported());
        return true;
    }

    std::string Reported() const { return "the media libraries report \"" + reports.firstError + "\""; }

    // An error the libraries reported ends the decoding.
    bool LibrariesFailed()
    {
        if (reports.firstError.empty())
            return false;
        Fail(Reported());
        return true;
    }

    void CloseLibraries()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        sws_freeContext(scaler);
        scaler = nullptr;
        swr_free(&resampler);
        av_channel_layout_uninit(&resamplerLayout);
        resamplerFormat = -1;
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format != nullptr)
            avformat_close_input(&format);
        videoStream = audioStream = -1;
    }

    void StopThread()
    {
        if (thread.joinable())
        {
            // Set under the lock: the thread tests it under the lock and
            // then waits, and a flag set (and notified) between the two
            // would leave it waiting for good, and the join with it.
            {
                std::lock_guard<std::mutex> guard(lock);
                stop = true;
            }
            changed.notify_all();
            thread.join();
            stop = false;
        }
        FreeHeld();
    }

    void Close()
    {
        StopThread();
        CloseLibraries();
    }

    // ---- the decoding thread ---------------------------------------------------

    // Ends the decoding with the movie's one error (the first wins).
    void Fail(const std::string& why)
    {
        std::lock_guard<std::mutex> guard(lock);
        if (error.empty())
            error = Named() + " is damaged: " + why + ".";
        ended = true;
        changed.notify_all();
    }

    // Waits for room in the picture queue; false when asked to stop.
    bool WaitForRoom()
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return stop.load() || int(pictures.size()) < std::max(1, options.queuedFrames); });
        return !stop.load();
    }

    bool PushPicture(const AVFrame& decoded)
    {
        if (decoded.width != info.width || decoded.height != info.height)
        {
            Fail("its pictures change size");
            return false;
        }
        const AVPixelFormat source = AVPixelFormat(decoded.format);
        if (sws_isSupportedInput(source) <= 0)
        {
            Fail("its pictures have a pixel layout that cannot be converted");
            return false;
        }
        scaler = sws_getCachedContext(scaler, info.width, info.height, source, info.width, info.height,
                                      options.rgba ? AV_PIX_FMT_RGBA : AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr,
                                      nullptr, nullptr);
        if (scaler == nullptr)
        {
            Fail("its pictures cannot be converted");
            return false;
        }
        if (!WaitForRoom())
            return false;

        VideoFrame picture;
        picture.width = info.width;
        picture.height = info.height;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (!spare.empty())
            {
                picture.pixels.swap(spare.back());
                spare.pop_back();
            }
        }
        packed.Scale(scaler, decoded.data, decoded.linesize, info.width, info.height, options.bottomRowFirst,
                     picture.pixels);

        const AVRational base = format->streams[videoStream]->time_base;
        const int64_t stamp = decoded.best_effort_timestamp;
        const double frameLength = info.frameRate > 0 ? 1.0 / info.frameRate : 0;
        double time = stamp != AV_NOPTS_VALUE ? Seconds(stamp, base) - startTime : -1;
        if (time < 0 || !std::isfinite(time))
            time = lastPictureTime < 0 ? 0 : lastPictureTime + frameLength;
        lastPictureTime = time;
        picture.time = time;
        // After a seek: the pictures that end before the time are not shown.
        if (time + frameLength <= skipBefore && time < skipBefore)
        {
            std::lock_guard<std::mutex> guard(lock);
            spare.push_back(std::move(picture.pixels));
            return true;
        }

        std::lock_guard<std::mutex> guard(lock);
        pictures.push_back(std::move(picture));
        changed.notify_all();
        return true;
    }

    bool SetUpResampler(const AVFrame& decoded)
    {
        if (resampler != nullptr && decoded.format == resamplerFormat && decoded.sample_rate == resamplerRate &&
            av_channel_layout_compare(&decoded.ch_layout, &resamplerLayout) == 0)
            return true;
        swr_free(&resampler);
        av_channel_layout_uninit(&resamplerLayout);
        AVChannelLayout out{}, in{};
        av_channel_layout_default(&out, options.audioChannels);
        av_channel_layout_copy(&in, &decoded.ch_layout);
        const int result = swr_alloc_set_opts2(&resampler, &out, AV_SAMPLE_FMT_S16, options.audioRate, &in,
                                               AVSampleFormat(decoded.format), decoded.sample_rate, 0, nullptr);
        av_channel_layout_uninit(&out);
        av_channel_layout_uninit(&in);
        if (result < 0 || resampler == nullptr || swr_init(resampler) < 0)
            return false;
        av_channel_layout_copy(&resamplerLayout, &decoded.ch_layout);
        resamplerFormat = decoded.format;
        resamplerRate = decoded.sample_rate;
        return true;
    }

    bool PushSound(const AVFrame& decoded)
    {
        if (decoded.nb_samples < 0 || decoded.nb_samples > kMostAudioFrameSamples || decoded.sample_rate <= 0 ||
            decoded.sample_rate > kMostAudioRate || decoded.ch_layout.nb_channels <= 0 ||
            decoded.ch_layout.nb_channels > kMostAudioChannels)
        {
            Fail("its sound has an impossible size, rate or channel count");
            return false;
        }
        if (!SetUpResampler(decoded))
        {
            Fail("its sound cannot be converted");
            return false;
        }
        const int most = swr_get_out_samples(resampler, decoded.nb_samples);
        if (most < 0 || most > kMostAudioFrameSamples)
        {
            Fail("its sound has an impossible size");
            return false;
        }
        std::vector<int16_t> converted(size_t(most) * size_t(options.audioChannels));
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(converted.data())};
        const int made =
            swr_convert(resampler, out, most, const_cast<const uint8_t**>(decoded.extended_data), decoded.nb_samples);
        if (made < 0)
        {
            Fail("its sound cannot be converted");
            return false;
        }
        converted.resize(size_t(made) * size_t(options.audioChannels));

        const AVRational base = format->streams[audioStream]->time_base;
        std::lock_guard<std::mutex> guard(lock);
        if (!soundTimeKnown)
        {
            const int64_t stamp = decoded.best_effort_timestamp;
            double time = stamp != AV_NOPTS_VALUE ? Seconds(stamp, base) - startTime : 0;
            time = std::isfinite(time) && time > 0 ? time : 0;
            // After a seek: the sound before the time is cut off.
            if (time < skipBefore)
            {
                const size_t frames = converted.size() / size_t(options.audioChannels);
                const size_t cut = size_t(std::min(double(frames), (skipBefore - time) * options.audioRate));
                converted.erase(converted.begin(), converted.begin() + long(cut * size_t(options.audioChannels)));
                if (converted.empty())
                    return true;
                time += double(cut) / options.audioRate;
            }
            soundTime = time;
            soundTimeKnown = true;
        }
        if (soundRead > 0 && soundRead * 2 >= sound.size())
        {
            sound.erase(sound.begin(), sound.begin() + long(soundRead));
            soundRead = 0;
        }
        sound.insert(sound.end(), converted.begin(), converted.end());
        const size_t most_kept = size_t(kMaxQueuedAudioSeconds * options.audioRate) * size_t(options.audioChannels);
        const size_t queued = sound.size() - soundRead;
        if (queued > most_kept)
        {
            const size_t dropped = queued - most_kept;
            soundRead += dropped;
            soundTime += double(dropped / size_t(options.audioChannels)) / options.audioRate;
        }
        return true;
    }

    // The samples the resampler still holds, at the end of the sound.
    void FlushSound()
    {
        if (resampler == nullptr)
            return;
        const int64_t delay = swr_get_delay(resampler, options.audioRate);
        if (delay <= 0 || delay > kMostAudioFrameSamples)
            return;
        std::vector<int16_t> tail(size_t(delay + 16) * size_t(options.audioChannels));
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(tail.data())};
        const int made = swr_convert(resampler, out, int(delay + 16), nullptr, 0);
        if (made <= 0)
            return;
        std::lock_guard<std::mutex> guard(lock);
        // Sound that a seek cut off entirely leaves its held-back samples
        // before the time too.
        if (!soundTimeKnown)
            return;
        sound.insert(sound.end(), tail.begin(), tail.begin() + long(made) * options.audioChannels);
    }

    // Sends one packet (null: the end) to a decoder and hands on what
    // comes out; false when the decoding ends.
    bool Decode(AVCodecContext* context, const AVPacket* sent, bool isVideo)
    {
        int result = avcodec_send_packet(context, sent);
        if (result < 0 && result != AVERROR_EOF)
        {
            Fail(std::string(isVideo ? "its picture data" : "its sound data") + " cannot be decoded (" +
                 ErrorText(result) + ")");
            return false;
        }
        for (;;)
        {
            result = avcodec_receive_frame(context, frame);
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return true;
            if (result < 0)
            {
                Fail(std::string(isVideo ? "its picture data" : "its sound data") + " cannot be decoded (" +
                     ErrorText(result) + ")");
                return false;
            }
            fruitlessPackets = 0;
            if (LibrariesFailed())
            {
                av_frame_unref(frame);
                return false;
            }
            const bool damaged = frame->decode_error_flags != 0 || (frame->flags & AV_FRAME_FLAG_CORRUPT) != 0;
            bool kept = !damaged;
            if (damaged)
                Fail(std::string(isVideo ? "a picture" : "a sound frame") + " of it is damaged");
            else
                kept = isVideo ? PushPicture(*frame) : PushSound(*frame);
            av_frame_unref(frame);
            if (!kept)
                return false;
        }
    }

    void NotePacketEnd(const AVPacket& read)
    {
        const AVStream* stream = format->streams[read.stream_index];
        const int64_t start = read.pts != AV_NOPTS_VALUE ? read.pts : read.dts;
        if (start == AV_NOPTS_VALUE)
            return;
        const double end = Seconds(start + std::max<int64_t>(read.duration, 0), stream->time_base) - startTime;
        if (std::isfinite(end))
            lastPacketEnd = std::max(lastPacketEnd, end);
    }

    // A file that stops well before the length it states lost its end.
    bool EndsEarly() const
    {
        if (info.duration <= 0)
            return false;
        const double frame = info.frameRate > 0 ? 1.0 / info.frameRate : 0.1;
        return lastPacketEnd < info.duration - std::max(0.25, 2 * frame);
    }

    // Reads one packet and hands it on: a picture packet is decoded at
    // once when there is room for its picture, else held; a sound packet
    // is decoded. False when the decoding ends (error, stop); atEnd is
    // set at the end of the file.
    bool ReadPacket(bool& atEnd)
    {
        const int result = av_read_frame(format, packet);
        if (result == AVERROR_EXIT && stop.load())
            return false;
        if (LibrariesFailed())
        {
            av_packet_unref(packet);
            return false;
        }
        if (result == AVERROR_EOF)
        {
            atEnd = true;
            std::lock_guard<std::mutex> guard(lock);
            allRead = true;
            changed.notify_all();
            return true;
        }
        if (result < 0)
        {
            Fail("its data cannot be read (" + ErrorText(result) + ")");
            return false;
        }
        if (packet->flags & AV_PKT_FLAG_CORRUPT)
        {
            av_packet_unref(packet);
            Fail("a packet of it is marked damaged");
            return false;
        }
        bool going = true;
        if (packet->stream_index == videoStream || packet->stream_index == audioStream)
        {
            NotePacketEnd(*packet);
            if (++fruitlessPackets > kMostFruitlessPackets)
            {
                av_packet_unref(packet);
                Fail("its packets give no pictures");
                return false;
            }
            if (packet->stream_index == videoStream && video != nullptr)
            {
                if (held.empty() && HasRoom())
                    going = Decode(video, packet, true);
                else
                    held.push_back(av_packet_clone(packet));
            }
            else if (packet->stream_index == audioStream && audio != nullptr)
                going = Decode(audio, packet, false);
        }
        av_packet_unref(packet);
        if (!going || LibrariesFailed())
            return false;
        // Only now is the sound of the packet decoded.
        std::lock_guard<std::mutex> guard(lock);
        readUpTo = lastPacketEnd;
        changed.notify_all();
        return true;
    }

    bool HasRoom() const
    {
        std::lock_guard<std::mutex> guard(lock);
        return int(pictures.size()) < std::max(1, options.queuedFrames);
    }

    // The sound is read ahead of the pictures (their packets held
    // meanwhile) while less than kSoundAhead of it waits for its reader.
    bool WantsSound() const
    {
        if (audio == nullptr || held.size() >= kMostHeldPackets)
            return false;
        std::lock_guard<std::mutex> guard(lock);
        const size_t queued = (sound.size() - soundRead) / size_t(options.audioChannels);
        return double(queued) < kSoundAhead * options.audioRate;
    }

    // Waits until a held packet can be decoded, more sound is wanted (while
    // there is more to read), or the decoder is to stop.
    void WaitForWork(bool soundToo)
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] {
            if (stop.load() || int(pictures.size()) < std::max(1, options.queuedFrames))
                return true;
            if (!soundToo || audio == nullptr || held.size() >= kMostHeldPackets)
                return false;
            return double((sound.size() - soundRead) / size_t(options.audioChannels)) < kSoundAhead * options.audioRate;
        });
    }

    void FreeHeld()
    {
        for (AVPacket*& heldPacket : held)
            av_packet_free(&heldPacket);
        held.clear();
    }

    // The end of the file: what the decoders still hold, then the length
    // check.
    void Finish()
    {
        if (video != nullptr && !Decode(video, nullptr, true))
            return;
        if (audio != nullptr && !Decode(audio, nullptr, false))
            return;
        FlushSound();
        if (LibrariesFailed())
            return;
        if (EndsEarly())
        {
            Fail("it ends before the length it states (it is truncated)");
            return;
        }
        std::lock_guard<std::mutex> guard(lock);
        ended = true;
        changed.notify_all();
    }

    void Run()
    {
        ReportsTo scope(reports);
        bool atEnd = false;
        while (!stop.load())
        {
            if (!held.empty() && HasRoom())
            {
                AVPacket* next = held.front();
                held.pop_front();
                const bool going = Decode(video, next, true);
                av_packet_free(&next);
                if (!going || LibrariesFailed())
                    return;
                continue;
            }
            if (atEnd)
            {
                if (held.empty())
                {
                    Finish();
                    return;
                }
                WaitForWork(false);
                continue;
            }
            if (!(held.empty() && HasRoom()) && !WantsSound())
            {
                WaitForWork(true);
                continue;
            }
            if (!ReadPacket(atEnd))
                return;
        }
    }

    // ---- the reader's side -----------------------------------------------------

    // Waits for a picture; false at the end, after an error or a wait
    // that ran out.
    bool WaitForPicture(std::unique_lock<std::mutex>& guard, double timeoutSeconds)
    {
        const bool ready = changed.wait_for(guard, std::chrono::duration<double>(timeoutSeconds),
                                            [&] { return !pictures.empty() || ended || !thread.joinable(); });
        if (!pictures.empty())
            return true;
        if (!ready && error.empty())
        {
            error = Named() + " is damaged: its decoding stopped answering.";
            ended = true;
        }
        return false;
    }
};

MovieDecoder::MovieDecoder() : m(std::make_unique<Impl>()) {}
MovieDecoder::~MovieDecoder() = default;

void SetMovieCertificateAuthorities(const std::string& pemFile)
{
    std::lock_guard<std::mutex> guard(gAuthoritiesLock);
    gAuthorities = pemFile;
}

std::string MovieCertificateAuthorities()
{
    std::lock_guard<std::mutex> guard(gAuthoritiesLock);
    return gAuthorities;
}

bool MovieDecoder::IsPlayableSource(const std::string& source)
{
    return IsNetworkURL(source) || (!source.empty() && source[0] == '/');
}

bool MovieDecoder::Open(const std::string& path, const DecodeOptions& options)
{
    m->Close();
    m->path = path;
    m->options = options;
    m->options.audioChannels = std::clamp(options.audioChannels, 1, 8);
    if (m->options.audioRate < 0 || m->options.audioRate > kMostAudioRate)
        m->options.audioRate = 0;
    m->info = MovieInfo();
    m->pictures.clear();
    m->sound.clear();
    m->soundRead = 0;
    m->soundTimeKnown = false;
    m->soundTime = 0;
    m->ended = false;
    m->readUpTo = 0;
    m->allRead = false;
    m->error.clear();
    m->lastPacketEnd = 0;
    m->lastPictureTime = -1;
    m->fruitlessPackets = 0;
    m->skipBefore = 0;
    return m->OpenFile();
}

bool MovieDecoder::IsOpen() const { return m->format != nullptr; }
const MovieInfo& MovieDecoder::Info() const { return m->info; }
const std::string& MovieDecoder::Path() const { return m->path; }

void MovieDecoder::Start()
{
    if (m->format == nullptr || m->thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> guard(m->lock);
        if (m->ended)
            return;
    }
    m->thread = std::thread([impl = m.get()] { impl->Run(); });
}

bool MovieDecoder::NextFrame(VideoFrame& frame, double timeoutSeconds)
{
    std::unique_lock<std::mutex> guard(m->lock);
    if (!m->WaitForPicture(guard, timeoutSeconds))
        return false;
    if (!frame.pixels.empty())
        m->spare.push_back(std::move(frame.pixels));
    frame = std::move(m->pictures.front());
    m->pictures.pop_front();
    m->changed.notify_all();
    return true;
}

bool MovieDecoder::PeekFrameTime(double& time, double timeoutSeconds)
{
    std::unique_lock<std::mutex> guard(m->lock);
    if (!m->WaitForPicture(guard, timeoutSeconds))
        return false;
    time = m->pictures.front().time;
    return true;
}

size_t MovieDecoder::ReadAudio(int16_t* samples, size_t count)
{
    std::lock_guard<std::mutex> guard(m->lock);
    const size_t channels = size_t(m->options.audioChannels);
    const size_t available = (m->sound.size() - m->soundRead) / channels * channels;
    const size_t taken = std::min(available, count / channels * channels);
    if (taken == 0)
        return 0;
    std::memcpy(samples, m->sound.data() + m->soundRead, taken * sizeof(int16_t));
    m->soundRead += taken;
    if (m->options.audioRate > 0)
        m->soundTime += double(taken / channels) / m->options.audioRate;
    m->changed.notify_all();
    return taken;
}

size_t MovieDecoder::QueuedAudioSamples() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->sound.size() - m->soundRead;
}

bool MovieDecoder::WaitForAudio(double time, double timeoutSeconds)
{
    std::unique_lock<std::mutex> guard(m->lock);
    const double rate = m->options.audioRate;
    const size_t channels = size_t(m->options.audioChannels);
    auto reached = [&] {
        return rate > 0 && m->soundTime + double((m->sound.size() - m->soundRead) / channels) / rate >= time;
    };
    // Sound up to a time is decoded once the file is read a little past
    // it (the resampler holds back a few samples until the next packet).
    m->changed.wait_for(guard, std::chrono::duration<double>(timeoutSeconds), [&] {
        return reached() || m->readUpTo >= time + kResamplerSlack || m->allRead || m->ended ||
               m->audio == nullptr || !m->thread.joinable();
    });
    return reached();
}

double MovieDecoder::NextAudioTime() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->soundTime;
}

bool MovieDecoder::Rewind() { return Seek(0); }

bool MovieDecoder::Seek(double seconds)
{
    m->StopThread();
    // No time (NaN) or a time before the start is the start; a time past
    // every movie's end (infinity among them) is the end, within the
    // library's 64-bit microseconds.
    if (std::isnan(seconds) || seconds < 0)
        seconds = 0;
    seconds = std::min(seconds, kLatestSeekSeconds);
    {
        std::lock_guard<std::mutex> guard(m->lock);
        if (!m->error.empty())
            return false;
        for (VideoFrame& picture : m->pictures)
            m->spare.push_back(std::move(picture.pixels));
        m->pictures.clear();
        m->sound.clear();
        m->soundRead = 0;
        m->soundTime = seconds;
        m->soundTimeKnown = false;
        m->ended = false;
        m->readUpTo = 0;
        m->allRead = false;
    }
    m->lastPacketEnd = 0;
    m->lastPictureTime = -1;
    m->fruitlessPackets = 0;
    m->skipBefore = seconds;
    if (m->format == nullptr)
        return false;
    const int64_t start = m->format->start_time != AV_NOPTS_VALUE ? m->format->start_time : 0;
    // A little before the time: the sound packet that holds the time may
    // lie in the file before the picture shown then.
    // A damaged file's start time may lie anywhere: the sums saturate.
    int64_t target = 0;
    if (__builtin_add_overflow(start, int64_t(seconds * AV_TIME_BASE), &target))
        target = start < 0 ? INT64_MIN : INT64_MAX;
    int64_t early = 0;
    if (__builtin_sub_overflow(target, int64_t(kSeekMargin * AV_TIME_BASE), &early))
        early = INT64_MIN;
    early = std::max(start, early);
    ReportsTo scope(m->reports);
    if (avformat_seek_file(m->format, -1, INT64_MIN, early, target, 0) < 0 || !m->reports.firstError.empty())
    {
        // A file that cannot seek is read again from its first byte.
        const std::string path = m->path;
        const DecodeOptions options = m->options;
        if (!Open(path, options))
            return false;
        m->skipBefore = seconds;
        return true;
    }
    if (m->video != nullptr)
        avcodec_flush_buffers(m->video);
    if (m->audio != nullptr)
        avcodec_flush_buffers(m->audio);
    // The resampler's held-back samples belong to the time before the seek.
    swr_free(&m->resampler);
    m->resamplerFormat = -1;
    return true;
}

bool MovieDecoder::Finished() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->pictures.empty() && (m->ended || !m->error.empty());
}

std::string MovieDecoder::Error() const
{
    std::lock_guard<std::mutex> guard(m->lock);
    return m->error;
}
}  // namespace MediaKit
