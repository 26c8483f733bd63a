// Test movies written with the system's media libraries (see MovieMaker.h).
#include "Tests/Support/Media/MovieMaker.h"

// Writes small test movies whose pictures carry their own frame number as a flat colour, and finds
// where the packets' bytes lie in a finished file. MakeMovie sets up container, encoders and
// scaler in an Output, then alternates sound and pictures by time and sends both through
// Output::Write. FrameColour and FrameFromColour are a pair, so a test can tell from a decoded
// pixel which frame it sees. PacketPayloads works on its own, from the file alone. The libraries
// are C, hence the linkage block around their headers.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace moviemaker
{
// FFV1 in an RGB pixel format avoids the conversion to YUV, so the colours survive exactly. Fields
// not set here keep the recipe's defaults.
MovieRecipe LosslessMovie()
{
    MovieRecipe recipe;
    recipe.videoCodec = "ffv1";
    recipe.videoOptions = "level=3:slicecrc=1:slices=1";
    recipe.pixelFormat = "bgr0";
    recipe.audioCodec = "flac";
    return recipe;
}

// Red holds the low four bits and green the next four, each at the middle of a band 16 wide. Frame
// 37 has low bits 5 and high bits 2, giving red 88, green 40 and blue 128. Frame 256 looks like
// frame 0 again.
Colour FrameColour(int n)
{
    Colour colour;
    colour.r = uint8_t(16 * (n & 15) + 8);
    colour.g = uint8_t(16 * ((n >> 4) & 15) + 8);
    colour.b = 128;
    return colour;
}

// Undoes FrameColour for a decoded pixel, giving the number modulo 256, or -1 for any other
// colour. Red 91, green 38, blue 130 gives bands 5 and 2, and 5 | 2 << 4 is 37.
int FrameFromColour(int r, int g, int b)
{
    if (std::abs(b - 128) > 6)
        return -1;
    const int low = r / 16, high = g / 16;
    if (low < 0 || low > 15 || high < 0 || high > 15)
        return -1;
    // An error of up to 6 around the middle is accepted. Between neighbouring bands a gap remains:
    // red 95 to 97 lies between 88 and 104 and is refused rather than guessed.
    if (std::abs(r - (16 * low + 8)) > 6 || std::abs(g - (16 * high + 8)) > 6)
        return -1;
    return low | (high << 4);
}

namespace
{
std::string Failed(const std::string& what, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return what + ": " + text;
}

// Owns what MakeMovie allocates for the whole movie, so that its early returns need no cleanup.
// The two streams belong to the format context and are not freed separately.
struct Output
{
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;

    ~Output()
    {
        sws_freeContext(scaler);
        av_packet_free(&packet);
        av_frame_free(&frame);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format != nullptr)
        {
            // The file handle is still null if the failure came before avio_open. It must be
            // closed before the context that holds it is freed.
            if (format->pb != nullptr)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // Sends one frame and writes out all packets the encoder has ready; a null frame tells the
    // encoder to drain. Returns an empty string on success.
    std::string Write(AVCodecContext* context, AVStream* stream, const AVFrame* sent)
    {
        int result = avcodec_send_frame(context, sent);
        if (result < 0)
            return Failed("encode", result);
        for (;;)
        {
            result = avcodec_receive_packet(context, packet);
            // EAGAIN means the encoder wants more input before it gives another packet, and EOF
            // that it is drained. Both are normal ends of the loop.
            if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
                return "";
            if (result < 0)
                return Failed("encode", result);
            // A picture lasts one frame: the containers that cut a movie
            // at its last packet's start would drop the last picture.
            if (packet->duration == 0 && context->codec_type == AVMEDIA_TYPE_VIDEO)
                packet->duration = 1;
            // Converts from the encoder's units to the stream's, which the muxer may have changed
            // when writing the header. With 25 frames a second and a stream in milliseconds, time
            // 3 becomes 120. The duration is converted too, so it has to be set before this.
            av_packet_rescale_ts(packet, context->time_base, stream->time_base);
            packet->stream_index = stream->index;
            // The muxer takes over the packet's data and leaves the packet blank, ready for the
            // next round.
            result = av_interleaved_write_frame(format, packet);
            if (result < 0)
                return Failed("write", result);
        }
    }
};
}  // namespace

// Returns an empty string on success, otherwise a text saying which step failed. A failure after
// the file was opened leaves a partial file behind.
std::string MakeMovie(const std::string& path, const MovieRecipe& recipe)
{
    Output out;
    int result = avformat_alloc_output_context2(&out.format, nullptr, recipe.container.c_str(), path.c_str());
    if (result < 0 || out.format == nullptr)
        return Failed("container", result);

    const AVCodec* videoCodec = avcodec_find_encoder_by_name(recipe.videoCodec.c_str());
    if (videoCodec == nullptr)
        return "no encoder " + recipe.videoCodec;
    out.video = avcodec_alloc_context3(videoCodec);
    out.video->width = recipe.width;
    out.video->height = recipe.height;
    // One tick is one frame, so a picture's time is simply its number.
    out.video->time_base = AVRational{1, recipe.framesPerSecond};
    out.video->framerate = AVRational{recipe.framesPerSecond, 1};
    out.video->pix_fmt = recipe.videoCodec == "mjpeg" ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUV420P;
    // The recipe's format replaces the default chosen above.
    if (!recipe.pixelFormat.empty())
        out.video->pix_fmt = av_get_pix_fmt(recipe.pixelFormat.c_str());
    out.video->gop_size = recipe.framesPerSecond;
    // Without B-frames the packets leave the encoder in the order the pictures are shown.
    out.video->max_b_frames = 0;
    // Near-lossless quantisers keep the flat colours readable.
    out.video->flags |= AV_CODEC_FLAG_QSCALE;
    // The quality is given in lambda units: quantiser 2 times 118 is 236.
    out.video->global_quality = FF_QP2LAMBDA * 2;
    // Such containers keep the codec's headers once, apart from the packets. The flag has to be
    // set before the encoder is opened, which is when the headers are made.
    if (out.format->oformat->flags & AVFMT_GLOBALHEADER)
        out.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* videoOptions = nullptr;
    if (!recipe.videoOptions.empty())
        av_dict_parse_string(&videoOptions, recipe.videoOptions.c_str(), "=", ":", 0);
    result = avcodec_open2(out.video, videoCodec, &videoOptions);
    // The dictionary comes back holding the options the encoder did not take, so it is freed after
    // a failed open as well.
    av_dict_free(&videoOptions);
    if (result < 0)
        return Failed("video encoder", result);
    out.videoStream = avformat_new_stream(out.format, nullptr);
    // Copied after opening, because the encoder fills in its headers only then.
    avcodec_parameters_from_context(out.videoStream->codecpar, out.video);
    out.videoStream->time_base = out.video->time_base;

    // Zero or less means the length of the pictures: 50 frames at 25 a second give 2 seconds. The
    // cast keeps the division from dropping the fraction.
    const double audioSeconds = recipe.audioSeconds > 0 ? recipe.audioSeconds : double(recipe.frames) / recipe.framesPerSecond;
    // Without a tone, out.audio stays null, and the later steps test that to leave sound out.
    if (recipe.toneHz > 0)
    {
        const AVCodec* audioCodec = avcodec_find_encoder_by_name(recipe.audioCodec.c_str());
        if (audioCodec == nullptr)
            return "no encoder " + recipe.audioCodec;
        out.audio = avcodec_alloc_context3(audioCodec);
        out.audio->sample_rate = recipe.audioRate;
        av_channel_layout_default(&out.audio->ch_layout, recipe.audioChannels);
        // Takes the first format the encoder lists. The sample loop below fills interleaved
        // 16-bit, planar 16-bit and planar float, and reports anything else as an error.
        out.audio->sample_fmt = audioCodec->sample_fmts != nullptr ? audioCodec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        out.audio->time_base = AVRational{1, recipe.audioRate};
        out.audio->bit_rate = 128000;
        if (out.format->oformat->flags & AVFMT_GLOBALHEADER)
            out.audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        result = avcodec_open2(out.audio, audioCodec, nullptr);
        if (result < 0)
            return Failed("audio encoder", result);
        out.audioStream = avformat_new_stream(out.format, nullptr);
        avcodec_parameters_from_context(out.audioStream->codecpar, out.audio);
        out.audioStream->time_base = out.audio->time_base;
    }

    result = avio_open(&out.format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (result < 0)
        return Failed("open " + path, result);
    // Both streams must have been added by now, as the header describes them.
    result = avformat_write_header(out.format, nullptr);
    if (result < 0)
        return Failed("header", result);

    out.frame = av_frame_alloc();
    out.packet = av_packet_alloc();
    out.scaler = sws_getContext(recipe.width, recipe.height, AV_PIX_FMT_RGB24, recipe.width, recipe.height,
                                out.video->pix_fmt, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // The converter reads past the end of a row for its colour planes (a
    // whole pixel at a width of 1): a spare row repeating the last keeps
    // those reads inside the buffer and the last rows their colour.
    std::vector<uint8_t> rgb(size_t(recipe.width) * size_t(recipe.height + 1) * 3);

    // Pictures and sound interleaved by time.
    const int audioChunk = out.audio != nullptr && out.audio->frame_size > 0 ? out.audio->frame_size : 1024;
    // Counted in samples per channel, like audioDone.
    const int64_t audioTotal = out.audio != nullptr ? int64_t(audioSeconds * recipe.audioRate) : 0;
    int64_t audioDone = 0;
    // One round more than there are pictures: the last has no picture and only brings the sound up
    // to the end of the final one.
    for (int n = 0; n <= recipe.frames; ++n)
    {
        const double until = double(n) / recipe.framesPerSecond;
        // Sound is written until it has passed the picture's time. At 25 frames and 44100 samples
        // a second with chunks of 1024, round 0 writes one chunk; round 1 writes another, since
        // 0.023 s is not past 0.04 s, and stops at 0.046 s.
        while (out.audio != nullptr && audioDone < audioTotal && double(audioDone) / recipe.audioRate <= until)
        {
            // The last chunk may be shorter than the encoder's frame size.
            const int count = int(std::min<int64_t>(audioChunk, audioTotal - audioDone));
            AVFrame* sound = av_frame_alloc();
            sound->nb_samples = count;
            sound->format = out.audio->sample_fmt;
            sound->sample_rate = recipe.audioRate;
            av_channel_layout_copy(&sound->ch_layout, &out.audio->ch_layout);
            // Allocates from the sample count, format and layout, so these have to be set first.
            av_frame_get_buffer(sound, 0);
            for (int i = 0; i < count; ++i)
            {
                // The phase follows from the position in the whole movie, so the tone runs on
                // without a click between chunks. Half amplitude peaks at about 16383 in 16 bits.
                const double value = 0.5 * std::sin(2 * M_PI * recipe.toneHz * double(audioDone + i) / recipe.audioRate);
                for (int c = 0; c < recipe.audioChannels; ++c)
                {
                    switch (out.audio->sample_fmt)
                    {
                    case AV_SAMPLE_FMT_S16:
                        // Interleaved samples share one plane: in stereo, sample 2 of channel 1 is
                        // at index 5. The planar formats below have one plane for each channel.
                        reinterpret_cast<int16_t*>(sound->data[0])[i * recipe.audioChannels + c] = int16_t(value * 32767);
                        break;
                    case AV_SAMPLE_FMT_S16P:
                        reinterpret_cast<int16_t*>(sound->data[c])[i] = int16_t(value * 32767);
                        break;
                    case AV_SAMPLE_FMT_FLTP:
                        reinterpret_cast<float*>(sound->data[c])[i] = float(value);
                        break;
                    default:
                        av_frame_free(&sound);
                        return "unexpected sample format";
                    }
                }
            }
            // The audio time base is one sample, so the count of samples already sent is the time.
            sound->pts = audioDone;
            audioDone += count;
            const std::string error = out.Write(out.audio, out.audioStream, sound);
            // Freed before the error is looked at, so both outcomes release it; the encoder keeps
            // its own reference if it needs one.
            av_frame_free(&sound);
            if (!error.empty())
                return error;
        }
        if (n == recipe.frames)
            break;
        const Colour colour = FrameColour(n);
        // Runs one row past the picture to fill the spare row too.
        for (int y = 0; y <= recipe.height; ++y)
            for (int x = 0; x < recipe.width; ++x)
            {
                uint8_t* p = &rgb[(size_t(y) * size_t(recipe.width) + size_t(x)) * 3];
                // The spare row is judged as the last real row, so it gets the same colour. At a
                // height of 64 the band is rows 0 to 7; below a height of 8 there is none.
                // FrameFromColour answers -1 for its white.
                const bool band = recipe.topBand && std::min(y, recipe.height - 1) < recipe.height / 8;
                p[0] = band ? 255 : colour.r;
                p[1] = band ? 255 : colour.g;
                p[2] = band ? 255 : colour.b;
            }
        // A new frame for each picture, because the encoder may still hold a reference to the
        // previous one's buffer.
        AVFrame* picture = av_frame_alloc();
        picture->format = out.video->pix_fmt;
        picture->width = recipe.width;
        picture->height = recipe.height;
        av_frame_get_buffer(picture, 0);
        const uint8_t* source[1] = {rgb.data()};
        const int sourceStride[1] = {recipe.width * 3};
        // The size stays the same and only the pixel format changes. The spare row is not part of
        // the height passed.
        sws_scale(out.scaler, source, sourceStride, 0, recipe.height, picture->data, picture->linesize);
        picture->pts = n;
        picture->quality = out.video->global_quality;
        const std::string error = out.Write(out.video, out.videoStream, picture);
        av_frame_free(&picture);
        if (!error.empty())
            return error;
    }
    // Encoders may hold frames back, so both are drained before the trailer is written; otherwise
    // the end of the movie would be missing.
    std::string error = out.Write(out.video, out.videoStream, nullptr);
    if (error.empty() && out.audio != nullptr)
        error = out.Write(out.audio, out.audioStream, nullptr);
    if (!error.empty())
        return error;
    result = av_write_trailer(out.format);
    return result < 0 ? Failed("trailer", result) : "";
}

// Ranges are byte offsets with an exclusive end. The list is empty when the file cannot be read or
// opened as a movie, and a packet whose bytes are not found is left out.
std::vector<ByteRange> PacketPayloads(const std::string& path)
{
    std::vector<ByteRange> payloads;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return payloads;
    std::vector<uint8_t> bytes;
    uint8_t chunk[4096];
    for (size_t read; (read = std::fread(chunk, 1, sizeof(chunk), file)) > 0;)
        bytes.insert(bytes.end(), chunk, chunk + read);
    std::fclose(file);

    AVFormatContext* format = nullptr;
    // On failure the library frees the context itself, so there is nothing to close here.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0)
        return payloads;
    if (avformat_find_stream_info(format, nullptr) >= 0)
    {
        AVPacket* packet = av_packet_alloc();
        while (av_read_frame(format, packet) >= 0)
        {
            // The container's framing lies just before the payload: the
            // packet's bytes are looked for a little after its position.
            if (packet->pos >= 0 && packet->size > 0)
                for (int64_t at = packet->pos; at <= packet->pos + 64; ++at)
                    if (at + packet->size <= int64_t(bytes.size()) &&
                        std::memcmp(bytes.data() + at, packet->data, size_t(packet->size)) == 0)
                    {
                        // The first match wins. A packet reported at 1000 whose 500 bytes start at
                        // 1006 gives 1006 to 1506.
                        payloads.push_back({at, at + packet->size});
                        break;
                    }
            // Each read hands over a new reference to the data, which must be dropped before the
            // packet is used again.
            av_packet_unref(packet);
        }
        av_packet_free(&packet);
    }
    avformat_close_input(&format);
    // Puts the ranges in file order, whatever order the demuxer delivered the packets in.
    std::sort(payloads.begin(), payloads.end(), [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
    return payloads;
}}  // namespace moviemaker
