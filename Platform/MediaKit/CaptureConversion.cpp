// Camera frames into BGRA pictures (see CaptureConversion.h).
#include "Platform/MediaKit/CaptureConversion.h"
#include "Platform/MediaKit/LibraryReports.h"
#include "Platform/MediaKit/PackedPictures.h"

// Turns one raw camera frame at a time into a packed BGRA picture of the same size. Convert checks
// the size range first, then sends motion JPEG to DecodeJPEG and hands other layouts to LayOut,
// which works out plane addresses without copying. Both paths end in Impl::Scale, the one place
// that writes the output, so a refused frame leaves the caller's buffer untouched. The scaler,
// decoder, packet and picture in Impl are kept from frame to frame, so one converter must not be
// used by two threads at once.
extern "C"
{
#include <libavcodec/avcodec.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace MediaKit
{
namespace
{
// The planes of an uncompressed layout: the converter's pixel format, and
// the bytes the frame must hold for its size and stride.
struct Planes
{
    AVPixelFormat format = AV_PIX_FMT_NONE;
    const uint8_t* data[4] = {};
    int strides[4] = {};
    // Bytes from the start of the first plane to the end of the last, row padding included.
    size_t needed = 0;
};

// Where each plane starts in the frame's bytes; pointers are made from
// these only once the bytes are known to hold them all (a frame with no
// bytes has no buffer to point into).
struct PlaneOffsets
{
    size_t at[4] = {};
    // Packed layouts keep these defaults: a single plane at offset 0.
    int count = 1;
};

bool LayOut(const RawFrame& frame, Planes& planes, std::string& error)
{
    PlaneOffsets offsets;
    // Convert has already limited both sides to 1..kMaxCaptureSide; a negative side would wrap to
    // a huge number here.
    const size_t w = size_t(frame.width), h = size_t(frame.height);
    const bool evenSize = frame.width % 2 == 0 && frame.height % 2 == 0;
    auto packed = [&](AVPixelFormat format, size_t bytesPerPixel) {
        // A stride of 0 or less means rows without padding: YUYV at 640 x 480 gets 640 * 2 = 1280
        // bytes a row and needs 614400 in all.
        const size_t stride = frame.bytesPerLine > 0 ? size_t(frame.bytesPerLine) : w * bytesPerPixel;
        if (stride < w * bytesPerPixel)
            return false;
        planes.format = format;
        planes.strides[0] = int(stride);
        planes.needed = stride * h;
        return true;
    };
    bool laidOut = false;
    switch (frame.layout)
    {
    case CaptureLayout::kYUYV:
        // Two neighbouring pixels share one pair of colour samples, so an odd width would end in
        // half a group.
        laidOut = frame.width % 2 == 0 && packed(AV_PIX_FMT_YUYV422, 2);
        break;
    case CaptureLayout::kUYVY:
        laidOut = frame.width % 2 == 0 && packed(AV_PIX_FMT_UYVY422, 2);
        break;
    case CaptureLayout::kRGB24:
        laidOut = packed(AV_PIX_FMT_RGB24, 3);
        break;
    case CaptureLayout::kBGR24:
        laidOut = packed(AV_PIX_FMT_BGR24, 3);
        break;
    case CaptureLayout::kNV12:
    case CaptureLayout::kYUV420:
    {
        const size_t stride = frame.bytesPerLine > 0 ? size_t(frame.bytesPerLine) : w;
        // Colour is stored once per 2 x 2 pixels, hence the even sides. Leaving the switch here
        // keeps laidOut false and ends in the shared size error below.
        if (!evenSize || stride < w)
            break;
        const size_t luma = stride * h;
        planes.strides[0] = int(stride);
        if (frame.layout == CaptureLayout::kNV12)
        {
            planes.format = AV_PIX_FMT_NV12;
            // The interleaved colour plane follows the luma at the same stride and half the rows:
            // 640 x 480 puts it at 307200 and needs 460800 bytes.
            offsets.at[1] = luma;
            offsets.count = 2;
            planes.strides[1] = int(stride);
            planes.needed = luma + stride * (h / 2);
        }
        else
        {
            planes.format = AV_PIX_FMT_YUV420P;
            // Each colour plane has half the stride and half the rows. At 640 x 480 that is 320 *
            // 240 = 76800 bytes, so the planes start at 0, 307200 and 384000.
            const size_t chroma = (stride / 2) * (h / 2);
            offsets.at[1] = luma;
            offsets.at[2] = luma + chroma;
            offsets.count = 3;
            planes.strides[1] = planes.strides[2] = int(stride / 2);
            planes.needed = luma + 2 * chroma;
        }
        laidOut = true;
        break;
    }
    default:
        error = "the camera's pixel layout cannot be converted";
        return false;
    }
    if (!laidOut)
    {
        error = "the frame's size or stride does not fit its pixel layout";
        return false;
    }
    // Surplus bytes at the end are accepted; only a shortfall is refused.
    if (frame.bytes.size() < planes.needed)
    {
        error = "the frame holds " + std::to_string(frame.bytes.size()) + " bytes where its size needs " +
                std::to_string(planes.needed);
        return false;
    }
    // The pointers borrow the frame's bytes, so the frame must stay unchanged until Scale is done.
    // Planes past count stay null.
    for (int i = 0; i < offsets.count; ++i)
        planes.data[i] = frame.bytes.data() + offsets.at[i];
    return true;
}
// The picture size a JPEG's frame header states, read before anything is
// decoded; false when no frame header comes before the picture data.
bool JPEGPictureSize(const std::vector<uint8_t>& bytes, int& width, int& height)
{
    // Starts behind the two-byte start marker checked below.
    size_t at = 2;
    if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != 0xD8)
        return false;
    while (at + 4 <= bytes.size())
    {
        if (bytes[at] != 0xFF)
            return false;
        const uint8_t marker = bytes[at + 1];
        if (marker == 0xFF)
        {
            ++at;  // fill byte
            continue;
        }
        // The big-endian length counts its own two bytes but not the marker. A segment at offset 2
        // with length 16 therefore puts the next marker at 2 + 2 + 16 = 20.
        const size_t length = size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        // The frame headers (not the huffman and arithmetic table markers
        // between them) hold precision, height and width.
        const bool frameHeader = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 &&
                                 marker != 0xCC;
        if (frameHeader)
        {
            // The last byte read below is at + 8, which the loop's own check of four bytes does
            // not cover.
            if (length < 7 || at + 9 > bytes.size())
                return false;
            height = int(bytes[at + 5]) << 8 | bytes[at + 6];
            width = int(bytes[at + 7]) << 8 | bytes[at + 8];
            return true;
        }
        // Picture data or the end of the image came before a frame header, or the length is too
        // small to cover its own field.
        if (marker == 0xDA || marker == 0xD9 || length < 2)
            return false;
        at += 2 + length;
    }
    return false;
}
}  // namespace

struct CaptureConverter::Impl
{
    SwsContext* scaler = nullptr;
    PackedPictures rows;
    AVCodecContext* jpeg = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* picture = nullptr;

    ~Impl()
    {
        // The free calls accept null, so a converter that never met a JPEG frame goes through the
        // same path.
        sws_freeContext(scaler);
        avcodec_free_context(&jpeg);
        av_packet_free(&packet);
        av_frame_free(&picture);
    }

    bool Scale(int width, int height, AVPixelFormat format, const uint8_t* const data[], const int strides[],
               std::vector<uint8_t>& bgra, std::string& error)
    {
        // The call returns the old context when nothing changed, and otherwise frees it and makes
        // another. Its result must replace scaler even when null, or a freed context would be used
        // again.
        scaler = sws_getCachedContext(scaler, width, height, format, width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR,
                                      nullptr, nullptr, nullptr);
        if (scaler == nullptr)
        {
            error = "the frame cannot be converted";
            return false;
        }
        // The false asks for the top row first, as the header promises.
        rows.Scale(scaler, data, strides, width, height, false, bgra);
        return true;
    }

    bool DecodeJPEG(const RawFrame& frame, std::vector<uint8_t>& bgra, std::string& error)
    {
        // Set up at the first JPEG frame, so a camera with uncompressed frames never opens a
        // decoder.
        if (jpeg == nullptr)
        {
            const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
            jpeg = codec != nullptr ? avcodec_alloc_context3(codec) : nullptr;
            packet = av_packet_alloc();
            picture = av_frame_alloc();
            if (jpeg == nullptr || packet == nullptr || picture == nullptr)
            {
                error = "no JPEG decoder";
                return false;
            }
            // Frame threads would hold pictures back for later packets, while the code below
            // expects each picture right after its packet.
            jpeg->thread_count = 1;
            // Whatever a header says, no picture beyond the largest camera's
            // (with the decoder's own rounding up to whole blocks).
            jpeg->max_pixels = int64_t(kMaxCaptureSide + 16) * int64_t(kMaxCaptureSide + 16);
            if (avcodec_open2(jpeg, codec, nullptr) < 0)
            {
                avcodec_free_context(&jpeg);
                error = "no JPEG decoder";
                return false;
            }
        }
        // The 64 MiB limit also keeps the size within the int that packet->size takes.
        if (frame.bytes.empty() || frame.bytes.size() > size_t(64) << 20)
        {
            error = "the frame holds no JPEG picture";
            return false;
        }
        // The decoder makes its picture at the size the header states: a
        // header stating another size than the camera's is refused before
        // it.
        int statedWidth = 0, statedHeight = 0;
        if (!JPEGPictureSize(frame.bytes, statedWidth, statedHeight))
        {
            error = "the frame's JPEG picture is damaged";
            return false;
        }
        if (statedWidth != frame.width || statedHeight != frame.height)
        {
            error = "the frame's JPEG picture is not of the camera's size";
            return false;
        }
        // The decoder reads a little past the end of its input.
        std::vector<uint8_t> padded(frame.bytes.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
        std::memcpy(padded.data(), frame.bytes.data(), frame.bytes.size());
        packet->data = padded.data();
        packet->size = int(frame.bytes.size());
        const int sent = avcodec_send_packet(jpeg, packet);
        // The packet outlives padded, so it must not keep a pointer into it.
        packet->data = nullptr;
        packet->size = 0;
        if (sent < 0 || avcodec_receive_frame(jpeg, picture) < 0)
        {
            // A frame the decoder could not take leaves it needing a reset.
            avcodec_flush_buffers(jpeg);
            error = "the frame's JPEG picture is damaged";
            return false;
        }
        bool made = false;
        if (picture->width != frame.width || picture->height != frame.height)
            error = "the frame's JPEG picture is not of the camera's size";
        else if (sws_isSupportedInput(AVPixelFormat(picture->format)) <= 0)
            error = "the frame's JPEG picture has a pixel layout that cannot be converted";
        else
            made = Scale(picture->width, picture->height, AVPixelFormat(picture->format), picture->data,
                         picture->linesize, bgra, error);
        // Reached by the refusals above as well, so the picture's buffers are released before the
        // next frame.
        av_frame_unref(picture);
        return made;
    }
};

CaptureConverter::CaptureConverter() : m(std::make_unique<Impl>()) { QuietLibraries(); }
// Defined here because unique_ptr can delete Impl only where the type is complete.
CaptureConverter::~CaptureConverter() = default;

// Must agree with Convert: the layouts LayOut handles, plus motion JPEG, which Convert takes
// before LayOut sees it.
bool CaptureConverter::IsConvertible(uint32_t layout)
{
    switch (layout)
    {
    case CaptureLayout::kYUYV:
    case CaptureLayout::kUYVY:
    case CaptureLayout::kNV12:
    case CaptureLayout::kYUV420:
    case CaptureLayout::kRGB24:
    case CaptureLayout::kBGR24:
    case CaptureLayout::kMJPEG:
        return true;
    default:
        return false;
    }
}

bool CaptureConverter::Convert(const RawFrame& frame, std::vector<uint8_t>& bgra, std::string& error)
{
    // The size arithmetic further down relies on this range: a side of 4096 passes, 4097 does not.
    if (frame.width <= 0 || frame.height <= 0 || frame.width > kMaxCaptureSide || frame.height > kMaxCaptureSide)
    {
        error = "the frame's size of " + std::to_string(frame.width) + " x " + std::to_string(frame.height) +
                " pixels is out of range";
        return false;
    }
    if (frame.layout == CaptureLayout::kMJPEG)
        return m->DecodeJPEG(frame, bgra, error);
    Planes planes;
    if (!LayOut(frame, planes, error))
        return false;
    return m->Scale(frame.width, frame.height, planes.format, planes.data, planes.strides, bgra, error);
}
}  // namespace MediaKit
