// Cameras of recorded frames (see RecordedCamera.h).
#include "Tests/Support/Media/RecordedCamera.h"

// Plays prepared frames back as if a camera sent them, and builds such frames from one flat
// colour. Source pairs each camera with a Use record; OpenDevice hands out a RecordedDevice that
// holds its own copy of the camera but writes its counts into the shared record under that
// record's lock. Frame and JPEGFrame fill the buffers, through ToYUV for raw YUV layouts and
// through libavcodec for JPEG. A device refers to its Use by reference, so the Source must outlive
// the devices it opened.
extern "C"
{
#include <libavcodec/avcodec.h>
}

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace recordedcamera
{
namespace
{
using MediaKit::CaptureLayout::kBGR24;
using MediaKit::CaptureLayout::kMJPEG;
using MediaKit::CaptureLayout::kNV12;
using MediaKit::CaptureLayout::kRGB24;
using MediaKit::CaptureLayout::kUYVY;
using MediaKit::CaptureLayout::kYUV420;
using MediaKit::CaptureLayout::kYUYV;

class RecordedDevice final : public MediaKit::CaptureDevice
{
public:
    RecordedDevice(const recordedcamera::Camera& recorded, Use& use) : m_Recorded(recorded), m_Use(use) {}

    std::vector<MediaKit::CaptureMode> Modes() override { return m_Recorded.modes; }
    bool Configure(const MediaKit::CaptureMode& mode, double frameRate) override
    {
        std::lock_guard<std::mutex> guard(m_Use.lock);
        ++m_Use.configures;
        // A refused call is still counted, but leaves the recorded mode and rate as they were.
        if (m_Recorded.refuseModes)
        {
            m_Error = "The camera '" + m_Recorded.name + "' fails: the camera refuses the mode.";
            return false;
        }
        m_Use.mode = mode;
        m_Use.frameRate = frameRate;
        return true;
    }
    bool StartStreaming() override
    {
        std::lock_guard<std::mutex> guard(m_Use.lock);
        ++m_Use.starts;
        m_Streaming = true;
        return true;
    }
    void StopStreaming() override
    {
        std::lock_guard<std::mutex> guard(m_Use.lock);
        // Only a stop that ends streaming counts, so a second stop in a row leaves the number
        // unchanged, while starts counts every call.
        if (m_Streaming)
            ++m_Use.stops;
        m_Streaming = false;
    }
    bool NextFrame(MediaKit::RawFrame& frame, double timeoutSeconds) override
    {
        // Not started, or nothing to play: waits at most 10 ms, so that a polling reader does not
        // spin, and returns false without setting an error text.
        if (!m_Streaming || m_Recorded.frames.empty())
        {
            std::this_thread::sleep_for(std::chrono::duration<double>(std::min(timeoutSeconds, 0.01)));
            return false;
        }
        // The wait comes before the lock is taken, so a test can read the counts while a reader
        // waits. A timeout shorter than the interval only shortens the wait; the frame is still
        // given.
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(timeoutSeconds, m_Recorded.interval)));
        std::lock_guard<std::mutex> guard(m_Use.lock);
        // The count lives in the shared Use, so reopening the camera does not reset it. With
        // failAfter 2, two reads succeed and every later one fails, as a failed read does not
        // advance the count; 0 fails the first read.
        if (m_Recorded.failAfter >= 0 && m_Use.framesGiven >= m_Recorded.failAfter)
        {
            m_Error = "The camera '" + m_Recorded.name + "' fails: the camera is gone.";
            return false;
        }
        // With three frames, the fourth read gives frame 0 again. The modulo relies on the check
        // above that the list is not empty.
        frame = m_Recorded.frames[size_t(m_Use.framesGiven) % m_Recorded.frames.size()];
        ++m_Use.framesGiven;
        return true;
    }
    std::string Error() const override { return m_Error; }

private:
    recordedcamera::Camera m_Recorded;
    Use& m_Use;
    bool m_Streaming = false;
    std::string m_Error;
};

// Rounds to the nearest step of the limited range: white gives 235, 128, 128 and pure red 82, 90,
// 240.
void ToYUV(uint8_t r, uint8_t g, uint8_t b, uint8_t& y, uint8_t& u, uint8_t& v)
{
    // Limited-range coefficients, as cameras send.
    y = uint8_t(std::lround(16 + 0.257 * r + 0.504 * g + 0.098 * b));
    u = uint8_t(std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b));
    v = uint8_t(std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b));
}

// JPEG pictures hold full-range YUV.
std::vector<uint8_t> EncodeJPEG(int width, int height, uint8_t r, uint8_t g, uint8_t b, bool halfHeightColour)
{
    // Full range needs its own coefficients: white gives a luma of 255 here, against 235 from
    // ToYUV.
    const uint8_t y = uint8_t(std::lround(0.299 * r + 0.587 * g + 0.114 * b));
    const uint8_t u = uint8_t(std::lround(128 - 0.168736 * r - 0.331264 * g + 0.5 * b));
    const uint8_t v = uint8_t(std::lround(128 + 0.5 * r - 0.418688 * g - 0.081312 * b));
    std::vector<uint8_t> bytes;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->width = width;
    context->height = height;
    context->pix_fmt = halfHeightColour ? AV_PIX_FMT_YUVJ420P : AV_PIX_FMT_YUVJ422P;
    context->time_base = AVRational{1, 30};
    context->flags |= AV_CODEC_FLAG_QSCALE;
    // A fixed quantiser of 2, scaled to the coder's lambda units; the flag above makes the coder
    // use it instead of a bit rate, and the picture carries the same value below.
    context->global_quality = FF_QP2LAMBDA * 2;
    if (avcodec_open2(context, codec, nullptr) == 0)
    {
        AVFrame* picture = av_frame_alloc();
        // Format and size must be set before av_frame_get_buffer, which works out the planes from
        // them. Its rows may be wider than the picture, so the fills below step by linesize.
        picture->format = context->pix_fmt;
        picture->width = width;
        picture->height = height;
        av_frame_get_buffer(picture, 0);
        // An odd side keeps a colour sample for its last pixel.
        const int colourWidth = (width + 1) / 2;
        const int colourHeight = halfHeightColour ? (height + 1) / 2 : height;
        for (int row = 0; row < height; ++row)
            std::memset(picture->data[0] + row * picture->linesize[0], y, size_t(width));
        for (int row = 0; row < colourHeight; ++row)
        {
            std::memset(picture->data[1] + row * picture->linesize[1], u, size_t(colourWidth));
            std::memset(picture->data[2] + row * picture->linesize[2], v, size_t(colourWidth));
        }
        picture->quality = context->global_quality;
        AVPacket* packet = av_packet_alloc();
        // One picture in gives one packet out at once, as motion JPEG does not depend on later
        // pictures. If opening or coding fails, the result stays empty.
        if (avcodec_send_frame(context, picture) == 0 && avcodec_receive_packet(context, packet) == 0)
            bytes.assign(packet->data, packet->data + packet->size);
        av_packet_free(&packet);
        av_frame_free(&picture);
    }
    avcodec_free_context(&context);
    return bytes;
}
}  // namespace

Source::Source(std::vector<recordedcamera::Camera> cameras) : m_Cameras(std::move(cameras))
{
    // Each Use sits at its camera's index. It is held by pointer because its mutex cannot be
    // moved, and so that references to it stay valid as the list grows.
    for (size_t i = 0; i < m_Cameras.size(); ++i)
        m_Uses.push_back(std::make_unique<Use>());
}

std::vector<MediaKit::CaptureDeviceInfo> Source::ListDevices()
{
    std::vector<MediaKit::CaptureDeviceInfo> devices;
    for (const recordedcamera::Camera& camera : m_Cameras)
        devices.push_back({camera.name, camera.frontFacing});
    return devices;
}

std::unique_ptr<MediaKit::CaptureDevice> Source::OpenDevice(int index)
{
    if (index < 0 || size_t(index) >= m_Cameras.size())
    {
        m_Error = "No camera is listed at " + std::to_string(index) + ".";
        return nullptr;
    }
    Use& use = *m_Uses[size_t(index)];
    {
        std::lock_guard<std::mutex> guard(use.lock);
        // Devices opened at the same index share this record, so their counts add up.
        ++use.opens;
    }
    return std::make_unique<RecordedDevice>(m_Cameras[size_t(index)], use);
}

MediaKit::RawFrame Frame(uint32_t layout, int width, int height, uint8_t r, uint8_t g, uint8_t b, int bytesPerLine)
{
    MediaKit::RawFrame frame;
    frame.layout = layout;
    frame.width = width;
    frame.height = height;
    uint8_t y, u, v;
    ToYUV(r, g, b, y, u, v);
    const size_t w = size_t(width), h = size_t(height);
    // A given stride replaces the packed row size and must not be smaller, since whole rows are
    // written. Padding bytes stay 0.
    auto stride = [&](size_t packed) { return bytesPerLine > 0 ? size_t(bytesPerLine) : packed; };
    switch (layout)
    {
    case kYUYV:
    case kUYVY:
    {
        const size_t s = stride(w * 2);
        frame.bytesPerLine = int(s);
        frame.bytes.assign(s * h, 0);
        for (size_t row = 0; row < h; ++row)
            for (size_t x = 0; x + 1 < w; x += 2)
            {
                // Four bytes hold two pixels that share one u and v, so the pair at x = 2 starts
                // at byte 4 of its row.
                uint8_t* p = &frame.bytes[row * s + x * 2];
                const uint8_t quad[4] = {y, u, y, v};
                const uint8_t swapped[4] = {u, y, v, y};
                std::memcpy(p, layout == kYUYV ? quad : swapped, 4);
            }
        break;
    }
    case kNV12:
    case kYUV420:
    {
        const size_t s = stride(w);
        frame.bytesPerLine = int(s);
        frame.bytes.assign(s * h + s * (h / 2), 0);
        for (size_t row = 0; row < h; ++row)
            std::memset(&frame.bytes[row * s], y, w);
        // NV12 colour rows keep the full stride, with u and v alternating. YUV420 has two planes
        // at half the stride, u first: at 64x48, luma takes 3072 bytes, u starts at 3072, v at
        // 3840, and the buffer ends at 4608.
        uint8_t* chroma = frame.bytes.data() + s * h;
        if (layout == kNV12)
            for (size_t row = 0; row < h / 2; ++row)
                for (size_t x = 0; x + 1 < w; x += 2)
                {
                    chroma[row * s + x] = u;
                    chroma[row * s + x + 1] = v;
                }
        else
        {
            const size_t half = s / 2;
            for (size_t row = 0; row < h / 2; ++row)
            {
                std::memset(chroma + row * half, u, w / 2);
                std::memset(chroma + half * (h / 2) + row * half, v, w / 2);
            }
        }
        break;
    }
    case kRGB24:
    case kBGR24:
    {
        const size_t s = stride(w * 3);
        frame.bytesPerLine = int(s);
        frame.bytes.assign(s * h, 0);
        for (size_t row = 0; row < h; ++row)
            for (size_t x = 0; x < w; ++x)
            {
                uint8_t* p = &frame.bytes[row * s + x * 3];
                p[0] = layout == kRGB24 ? r : b;
                p[1] = g;
                p[2] = layout == kRGB24 ? b : r;
            }
        break;
    }
    case kMJPEG:
        // Compressed data has no rows, so a stride passed in is ignored.
        frame.bytesPerLine = 0;
        frame.bytes = EncodeJPEG(width, height, r, g, b, false);
        break;
    // An unknown layout gives a frame with its layout and size set but no bytes.
    default:
        break;
    }
    return frame;
}

MediaKit::RawFrame JPEGFrame(int width, int height, uint8_t r, uint8_t g, uint8_t b, bool halfHeightColour)
{
    MediaKit::RawFrame frame;
    frame.layout = kMJPEG;
    frame.width = width;
    frame.height = height;
    frame.bytes = EncodeJPEG(width, height, r, g, b, halfHeightColour);
    return frame;
}

std::vector<MediaKit::CaptureMode> UsualModes(uint32_t layout)
{
    std::vector<MediaKit::CaptureMode> modes;
    // The first pair names its type so that the bare braces after it convert to the same one.
    for (const auto& [w, h] : {std::pair<int, int>{352, 288}, {640, 480}, {1280, 720}})
        modes.push_back({layout, w, h, {{5, 30}}});
    return modes;
}
}  // namespace recordedcamera
